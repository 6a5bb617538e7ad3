#pragma once

// Helpers shared by the window tests: pictures written as BMP files byte by
// byte, settings kept out of the user's own, and a scripted file prompt.

#include "ui/CPexaryDocManager.h"

#include "support/TestFiles.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

using PixelFn = std::function<QColor(int x, int y)>;

// A 24-bit bottom-up BMP, as testfiles::bmpFile builds it.
inline QByteArray bmpBytes(int width, int height, const PixelFn& pixel) {
    const testfiles::Bytes bytes = testfiles::bmpFile(width, height, [&pixel](int x, int y) {
        const QColor c = pixel(x, y);
        return testfiles::Rgb{c.red(), c.green(), c.blue()};
    });
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The 1000 x 500 test picture: every pixel tells its own position.
inline QColor positionColour(int x, int y) {
    return QColor(x & 0xff, y & 0xff, (x >> 8) + 4 * (y >> 8));
}

// Keeps QSettings away from the user's real settings for the whole run.
inline void isolateSettings(const QTemporaryDir& dir) {
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
}

inline void clearSettings() {
    QSettings("Local AppWizard-Generated Applications", "Pexary").clear();
}

// Answers the file prompts from a list; an empty answer is a Cancel.
class ScriptedDocManager : public CPexaryDocManager {
public:
    std::deque<QString> answers;
    std::vector<bool> prompts; // true for an open prompt

    bool DoPromptFileName(QString& fileName, bool openFileDialog, QWidget*) override {
        prompts.push_back(openFileDialog);
        if (answers.empty())
            return false;
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isEmpty())
            return false;
        fileName = answer;
        return true;
    }

    // The open dialog of "Open config file" takes its answers from the
    // same list.
    int configPrompts = 0;
    bool PromptConfigFileName(QString& fileName, QWidget*) override {
        ++configPrompts;
        if (answers.empty())
            return false;
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isEmpty())
            return false;
        fileName = answer;
        return true;
    }
};

} // namespace testsupport
