#pragma once

#include <string>

// Where every message box text of Pexary goes. The window installs a sink
// that shows a box with an OK button; without one, texts go to stderr.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const std::string& text) = 0;
};

// Installs `sink` for the whole process (nullptr restores the default) and
// returns the sink that was installed before. The sink is not owned.
MessageSink* setMessageSink(MessageSink* sink);

// Shows `text` through the installed sink.
void showMessage(const std::string& text);

// Installs `sink` while it exists; the sink installed before comes back
// when it is destroyed.
class ScopedMessageSink {
public:
    explicit ScopedMessageSink(MessageSink* sink) : previous_(setMessageSink(sink)) {}
    ~ScopedMessageSink() { setMessageSink(previous_); }
    ScopedMessageSink(const ScopedMessageSink&) = delete;
    ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

private:
    MessageSink* previous_;
};
