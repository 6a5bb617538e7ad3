#include "store/Document.h"

#include "store/Archive.h"
#include "store/MessageSink.h"

#include <exception>
#include <filesystem>
#include <new>
#include <stdexcept>

// Serializes through `ar`; when that fails, shows the out-of-memory message if
// memory ran out (a size too large for a container counts too), else
// `failure`.
bool CDocument::serializeOrSay(Archive& ar, const char* failure) {
    try {
        Serialize(ar);
        return true;
    } catch (const std::bad_alloc&) {
        showMessage(kNotEnoughMemory);
    } catch (const std::length_error&) {
        showMessage(kNotEnoughMemory);
    } catch (const std::exception&) {
        showMessage(failure);
    }
    return false;
}

void CDocument::SetPathName(const std::string& path) {
    pathName_ = path;
    title_ = std::filesystem::path(path).filename().string();
}

void CDocument::OnNewDocument() {
    pathName_.clear();
    title_ = "Untitled";
}

OpenStatus CDocument::OpenDocumentFile(const std::string& path) {
    FileArchive ar(path);
    if (!ar.isOpen()) {
        showMessage(kFailedToOpenDocument);
        return OpenStatus::unreadable;
    }
    if (!serializeOrSay(ar, kFailedToOpenDocument))
        return OpenStatus::unreadable;
    if (ar.abandoned())
        return OpenStatus::refused;
    SetPathName(path);
    return OpenStatus::opened;
}

bool CDocument::OnOpenDocument(const std::string& path) {
    return OpenDocumentFile(path) != OpenStatus::unreadable;
}

bool CDocument::ReadDocument(Archive& ar) {
    // Serialize commits nothing before it has read everything, so after a
    // failure the document is intact.
    return serializeOrSay(ar, kFailedToOpenDocument) && !ar.abandoned();
}

bool CDocument::OnSaveDocument(const std::string& path) {
    SaveFileArchive ar(path);
    if (!ar.isOpen()) {
        showMessage(kFailedToSaveDocument);
        return false;
    }
    // After a failure the archive removes its temporary file; a file to be
    // written in place has not been touched yet.
    if (!serializeOrSay(ar, kFailedToSaveDocument))
        return false;
    if (ar.abandoned())
        return false; // Serialize has said why
    if (!ar.commit()) {
        showMessage(kFailedToSaveDocument);
        return false;
    }
    SetPathName(path);
    return true;
}
