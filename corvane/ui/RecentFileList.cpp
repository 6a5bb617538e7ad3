/*
 * Holds the list in memory between ReadList and WriteList. Add and Remove change only memory, so a
 * change reaches the settings only with the next WriteList.
 */
#include "ui/RecentFileList.h"

#include <QFileInfo>
#include <QSettings>

namespace {

constexpr const char* kSection = "Recent File List";

QString EntryKey(int i) {
    return QStringLiteral("File%1").arg(i + 1);
}

} // namespace

void RecentFileList::ReadList() {
    QSettings settings(kOrganization, kApplication);
    settings.beginGroup(kSection);
    m_files.clear();
    for (int i = 0; i < m_size; ++i) {
        const QString path = settings.value(EntryKey(i)).toString();
        // Gaps close up: with File2 missing, File3 becomes the second entry.
        if (!path.isEmpty()) {
            m_files.append(path);
        }
    }
}

void RecentFileList::WriteList() const {
    QSettings settings(kOrganization, kApplication);
    settings.beginGroup(kSection);
    for (int i = 0; i < m_size; ++i) {
        if (i < m_files.size()) {
            settings.setValue(EntryKey(i), m_files[i]);
        } else {
            // Without this, entries dropped from a shortened list would come back at the next
            // ReadList.
            settings.remove(EntryKey(i));
        }
    }
}

void RecentFileList::Add(const QString& path) {
    // Made absolute first, so that a relative name matches its earlier entry and moves up instead
    // of appearing twice.
    const QString full = QFileInfo(path).absoluteFilePath();
    m_files.removeAll(full);
    m_files.prepend(full);
    while (m_files.size() > m_size) {
        m_files.removeLast();
    }
}

void RecentFileList::Remove(int index) {
    if (index >= 0 && index < m_files.size()) {
        m_files.removeAt(index);
    }
}
