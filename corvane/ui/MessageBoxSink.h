#pragma once

#include "store/MessageSink.h"

class QWidget;

// Shows each message in a modal box with an OK button, titled with the
// program's name, over the main window.
class MessageBoxSink : public MessageSink {
public:
    explicit MessageBoxSink(QWidget* parent) : m_parent(parent) {}
    void showMessage(const std::string& text, MessageIcon icon) override;

private:
    QWidget* m_parent;
};
