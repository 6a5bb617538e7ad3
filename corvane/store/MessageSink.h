#pragma once

#include <string>

enum class MessageIcon { Warning, Stop, Information };

// Where every message box of the program goes. The main window installs one
// that shows a box with an OK button; tests install one that records.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const std::string& text, MessageIcon icon) = 0;
};

// Installs the process-wide sink; nullptr restores the default, which prints
// to stderr. Returns the sink that was installed before.
MessageSink* setMessageSink(MessageSink* sink);

// The installed sink (never null).
MessageSink& messageSink();

// Sends text to the installed sink.
void showMessage(const std::string& text, MessageIcon icon);
