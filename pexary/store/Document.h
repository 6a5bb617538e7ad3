#pragma once

#include <string>

class Archive;

// How an open ended: the picture was read; the reader refused the file's
// content after saying why; or the file could not be read at all.
enum class OpenStatus { opened, refused, unreadable };

// Minimal document base: a path name and a title, the File New / Open / Save
// hooks, and serialization through an Archive. Failures to open or create a
// file are reported through showMessage (store/MessageSink.h).
class CDocument {
public:
    virtual ~CDocument() = default;

    const std::string& GetPathName() const { return pathName_; }
    const std::string& GetTitle() const { return title_; }
    // Sets the path and makes the file's name (without folders) the title.
    void SetPathName(const std::string& path);
    // A title of its own, for a picture read from a file that is not the
    // document's (an import).
    void SetTitle(const std::string& title) { title_ = title; }

    // File New: no path, title "Untitled".
    virtual void OnNewDocument();
    // Reads `path` through Serialize (loading). Unreadable, after a message,
    // when the file cannot be opened, the picture does not fit in memory
    // (kNotEnoughMemory) or reading failed outright; refused when Serialize
    // refused the content (it said why and abandoned the archive). Only an
    // opened file gives the document its path and name: after a failure the
    // document keeps the name it had, so Save never writes over a file whose
    // picture it does not hold.
    OpenStatus OpenDocumentFile(const std::string& path);
    // OpenDocumentFile, true unless the file was unreadable: a refused
    // content counts as opened, as the framework takes it.
    virtual bool OnOpenDocument(const std::string& path);
    // The reading part of OnOpenDocument, from a stream already open: the
    // same messages; true only when the picture was taken. The path name and
    // title are left as they are.
    bool ReadDocument(Archive& ar);
    // Writes `path` through Serialize (storing) via a temporary file that
    // replaces `path` only when complete. Returns false, leaving the old file
    // intact, when the file cannot be created or written (with a message) or
    // Serialize abandoned the save (it reported why). On success the
    // document takes the file's path and name.
    virtual bool OnSaveDocument(const std::string& path);

    virtual void Serialize(Archive& ar) = 0;

private:
    bool serializeOrSay(Archive& ar, const char* failure);

    std::string pathName_;
    std::string title_ = "Untitled";
};

// Framework texts for files that cannot be read or written at all.
inline constexpr const char* kFailedToOpenDocument = "Failed to open document.";
inline constexpr const char* kFailedToSaveDocument = "Failed to save document.";
// Shown when an open, a save or a command cannot get the memory it needs.
inline constexpr const char* kNotEnoughMemory = "Not enough memory to complete the operation.";
