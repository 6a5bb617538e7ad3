/*
 * Routes each message text through one process-wide sink pointer and, while that pointer is null,
 * prints it to stderr with control characters escaped.
 */
#include "store/MessageSink.h"

#include "store/TerminalText.h"

#include <cstdio>

namespace {
MessageSink* installedSink = nullptr;
} // namespace

MessageSink* setMessageSink(MessageSink* sink) {
    MessageSink* previous = installedSink;
    installedSink = sink;
    return previous;
}

void showMessage(const std::string& text) {
    if (installedSink) {
        installedSink->showMessage(text);
        return;
    }
    std::fprintf(stderr, "%s\n", escapeControls(text).c_str());
}
