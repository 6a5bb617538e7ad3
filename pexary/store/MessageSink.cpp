#include "store/MessageSink.h"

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
    std::fprintf(stderr, "%s\n", text.c_str());
}
