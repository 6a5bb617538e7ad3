/*
 * Routes messages through one process-wide sink pointer, which starts at a built-in sink that
 * prints escaped text to stderr until another is installed.
 */
#include "store/MessageSink.h"
#include "store/TerminalText.h"

#include <cstdio>

namespace {

class StderrSink : public MessageSink {
public:
    void showMessage(const std::string& text, MessageIcon icon) override {
        const char* kind = icon == MessageIcon::Stop      ? "error"
                           : icon == MessageIcon::Warning ? "warning"
                                                          : "note";
        std::fprintf(stderr, "%s: %s\n", kind, EscapeControls(text).c_str());
    }
};

StderrSink g_defaultSink;
MessageSink* g_sink = &g_defaultSink;

} // namespace

MessageSink* setMessageSink(MessageSink* sink) {
    MessageSink* previous = g_sink;
    // Null maps back to the default, so g_sink can be used without a check; the pointer is not
    // owned here.
    g_sink = sink ? sink : &g_defaultSink;
    return previous;
}

MessageSink& messageSink() {
    return *g_sink;
}

void showMessage(const std::string& text, MessageIcon icon) {
    g_sink->showMessage(text, icon);
}
