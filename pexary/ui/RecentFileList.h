#pragma once

#include <string>
#include <vector>

// The most recently opened or saved files, newest first, at most `capacity`.
class RecentFileList {
public:
    explicit RecentFileList(int capacity = 4) : capacity_(capacity) {}

    int capacity() const { return capacity_; }
    int size() const { return int(entries_.size()); }
    const std::vector<std::string>& entries() const { return entries_; }

    // Puts `path` (made absolute) at the top; an entry for the same file
    // moves up instead of appearing twice; the oldest falls off.
    void add(const std::string& path);
    void remove(int index);
    // Replaces the list (as loaded from the settings): empty names are
    // skipped, duplicates and entries beyond the capacity dropped.
    void assign(const std::vector<std::string>& paths);

    bool operator==(const RecentFileList&) const = default;

private:
    int capacity_;
    std::vector<std::string> entries_;
};

// `path` made absolute and lexically normal ("a/../b.bmp" gives ".../b.bmp").
std::string absoluteFilePath(const std::string& path);
