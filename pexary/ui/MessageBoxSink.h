#pragma once

#include "store/MessageSink.h"

class QWidget;

// Shows every message of the program in a modal box: warning icon, the
// application title and an OK button; Enter and Esc both close it.
class MessageBoxSink : public MessageSink {
public:
    explicit MessageBoxSink(QWidget* parent) : parent_(parent) {}
    void showMessage(const std::string& text) override;

private:
    QWidget* parent_;
};
