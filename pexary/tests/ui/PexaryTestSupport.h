#pragma once

// Helpers shared by the window tests: pictures written as BMP files byte by
// byte, settings kept out of the user's own, and a scripted file prompt.

#include "ui/CPexaryDocManager.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

using PixelFn = std::function<QColor(int x, int y)>;

inline void putLe32(QByteArray& bytes, int offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((v >> (8 * i)) & 0xff);
}

// A 24-bit bottom-up BMP: 54-byte header, rows of 3W bytes padded with
// W mod 4 zero bytes.
inline QByteArray bmpBytes(int width, int height, const PixelFn& pixel) {
    const int row = 3 * width + width % 4;
    QByteArray bytes(54 + row * height, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    putLe32(bytes, 2, std::uint32_t(bytes.size()));
    putLe32(bytes, 10, 54);
    putLe32(bytes, 14, 40);
    putLe32(bytes, 18, std::uint32_t(width));
    putLe32(bytes, 22, std::uint32_t(height));
    bytes[26] = 1;
    bytes[28] = 24;
    for (int i = 0; i < height; ++i) {
        const int y = height - 1 - i;
        for (int x = 0; x < width; ++x) {
            const QColor c = pixel(x, y);
            const int at = 54 + i * row + 3 * x;
            bytes[at] = char(c.blue());
            bytes[at + 1] = char(c.green());
            bytes[at + 2] = char(c.red());
        }
    }
    return bytes;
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
};

} // namespace testsupport
