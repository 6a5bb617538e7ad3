/*
 * Keeps a list of file names in which two names count as the same only when their text matches, so
 * add() first brings each one to a single absolute form.
 */
#include "ui/RecentFileList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

std::string absoluteFilePath(const std::string& path) {
    if (path.empty())
        return path;
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec)
        return path;
    // Works on the text alone, so a symbolic link and its target stay two entries.
    return full.lexically_normal().string();
}

void RecentFileList::add(const std::string& path) {
    const std::string full = absoluteFilePath(path);
    if (full.empty())
        return;
    entries_.erase(std::remove(entries_.begin(), entries_.end(), full), entries_.end());
    entries_.insert(entries_.begin(), full);
    // With capacity 4, a fifth name makes five entries and the last is cut.
    if (int(entries_.size()) > capacity_)
        entries_.resize(std::size_t(capacity_));
}

void RecentFileList::remove(int index) {
    if (index >= 0 && index < size())
        entries_.erase(entries_.begin() + index);
}

// Names are compared as given, not made absolute; the first of two equals keeps its place.
void RecentFileList::assign(const std::vector<std::string>& paths) {
    entries_.clear();
    for (const std::string& path : paths) {
        if (path.empty() || std::find(entries_.begin(), entries_.end(), path) != entries_.end())
            continue;
        if (int(entries_.size()) == capacity_)
            break;
        entries_.push_back(path);
    }
}
