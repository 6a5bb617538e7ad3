#pragma once

#include "store/MessageSink.h"

#include <string>
#include <vector>

// Collects the texts shown while it exists, instead of showing them; the
// sink installed before comes back when it is destroyed.
class ScopedMessageCapture : public MessageSink {
public:
    void showMessage(const std::string& text) override { messages.push_back(text); }

    std::vector<std::string> messages;

private:
    ScopedMessageSink installed_{this};
};
