#pragma once

#include <QString>
#include <QStringList>

// The recent-file list: newest first, at most a fixed number of entries,
// kept in the per-user settings under "Local AppWizard-Generated
// Applications" / "Corvane".
class RecentFileList {
public:
    static constexpr const char* kOrganization = "Local AppWizard-Generated Applications";
    static constexpr const char* kApplication = "Corvane";

    explicit RecentFileList(int size = 4) : m_size(size) {}

    void ReadList();
    void WriteList() const;

    // Moves path to the top, adding it if new and dropping the oldest entry
    // beyond the size.
    void Add(const QString& path);
    void Remove(int index);

    const QStringList& Files() const { return m_files; }

private:
    int m_size;
    QStringList m_files;
};
