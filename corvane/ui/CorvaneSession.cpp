/*
 * Carries out commands and mouse actions on one document and keeps its title, the selection state
 * and the dialogs' remembered values. A mouse drag fills zone B at once through MoveSelection, but
 * passes the command gate only when CommitSelection runs. The frame is drawn in exclusive-or mode,
 * so m_frameShown, m_selRow and m_selCol must match what was last drawn. Without a window the
 * screen calls are skipped and the document changes all the same.
 */
#include "ui/CorvaneSession.h"

#include "store/ArchiveError.h"
#include "store/FileByteStream.h"
#include "store/InvalidArgument.h"
#include "store/MessageSink.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

#include <optional>
#include <stdexcept>

namespace {

constexpr const char* kUntitled = "Untitled";

// "/data/head.bmp" gives "head.bmp"; a path without a slash comes back whole, and one ending in a
// slash gives an empty name.
std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string CannotOpenFileText(const std::string& path) {
    return "Cannot open the file " + path + ".";
}

CorvaneSession::CorvaneSession(CCorvaneDoc& doc) : m_doc(doc), m_title(kUntitled) {
    ResetRememberedValues();
}

const Raster& CorvaneSession::GetZoneRaster(int zone) const {
    switch (zone) {
    case 0:
        return m_doc.m_zoneA;
    case 1:
        return m_doc.m_zoneB;
    case 2:
        return m_doc.m_zoneC;
    default:
        throw InvalidArgumentError("zone index");
    }
}

void CorvaneSession::OnFileNew() {
    m_doc.ClearAll();
    m_title = kUntitled;
    OnInitialUpdate();
}

OpenStatus CorvaneSession::OpenPictureFile(const std::string& path) {
    // The file is opened before the document is touched: a name that cannot
    // be opened leaves the current picture in place.
    std::optional<FileByteStream> in;
    // Only the opening is inside the try block, so an ArchiveError thrown while the picture loads
    // is not taken for a file that cannot be opened.
    try {
        in.emplace(FileByteStream::OpenRead(path));
    } catch (const ArchiveError&) {
        showMessage(CannotOpenFileText(path), MessageIcon::Warning);
        return OpenStatus::Unreadable;
    }
    const bool loaded = m_doc.LoadImage(*in);
    in.reset();
    // The load entry clears the document before it reads: a refused file
    // leaves it empty, and its name must not stay on it as if it held it.
    m_title = loaded ? FileNameOf(path) : kUntitled;
    OnInitialUpdate();
    if (!loaded) {
        return OpenStatus::Refused;
    }
    return OpenStatus::Opened;
}

bool CorvaneSession::OpenDocumentFile(const std::string& path) {
    return OpenPictureFile(path) == OpenStatus::Opened;
}

bool CorvaneSession::OpenConvertedPicture(const std::string& path, ByteStream& bmp) {
    const bool loaded = m_doc.LoadImage(bmp);
    m_title = loaded ? FileNameOf(path) : kUntitled;
    OnInitialUpdate();
    return loaded;
}

bool CorvaneSession::OnSaveImage(const std::string& path) {
    return m_doc.SaveImage(path);
}

void CorvaneSession::OnUpdate() {
    if (m_window) {
        m_window->InvalidateAll(true);
        m_window->SetScrollSizes(GetScrollSize(m_doc.m_configLoaded));
    }
}

void CorvaneSession::OnInitialUpdate() {
    OnUpdate();
    EndSelectMode();
    ResetRememberedValues();
}

void CorvaneSession::ResetRememberedValues() {
    m_remembered.clear();
    for (const CommandRow& row : CommandTable()) {
        // A row that shares another's values gets no entry of its own. The row it names must have
        // parameters and a remembersAs of 0, or RememberedValues throws.
        if (!row.params.empty() && row.remembersAs == 0) {
            std::vector<int>& values = m_remembered[row.id];
            for (const IntParam& param : row.params) {
                values.push_back(param.initial);
            }
        }
    }
}

// The reference points into m_remembered and dies at the next ResetRememberedValues, so it must
// not be kept across New or an Open.
std::vector<int>& CorvaneSession::RememberedValues(int id) {
    const CommandRow* row = FindCommand(id);
    if (!row || row->params.empty()) {
        throw std::logic_error("command " + std::to_string(id) + " remembers no values");
    }
    const auto found = m_remembered.find(row->remembersAs ? row->remembersAs : id);
    if (found == m_remembered.end()) {
        throw std::logic_error("command " + std::to_string(id) + " has no remembered values");
    }
    return found->second;
}

void CorvaneSession::InvalidateZone(int zone) {
    const ViewRect rect = GetZoneRect(zone);
    if (m_window) {
        m_window->InvalidateViewRect(rect, false);
    }
}

void CorvaneSession::OnSelect() {
    if (m_selectMode) {
        EndSelectMode();
    } else {
        m_selectMode = true;
    }
}

void CorvaneSession::OnLButtonDown(ViewPoint p) {
    if (!m_selectMode) {
        return;
    }
    // The whole square counts, also where it is white.
    if (!GetZoneRect(0).Contains(p)) {
        return;
    }
    if (m_window) {
        m_window->SetCapture();
    }
    m_dragging = true;
    MoveSelection(p);
}

// A move without the button ends a drag whose release never arrived; after a normal release
// nothing is pending and CommitSelection returns at once.
void CorvaneSession::OnMouseMove(ViewPoint p, bool leftButtonHeld) {
    if (!leftButtonHeld) {
        m_dragging = false;
        if (m_window) {
            m_window->ReleaseCapture();
        }
        CommitSelection();
    }
    if (m_dragging) {
        MoveSelection(p);
    }
}

void CorvaneSession::OnLButtonUp() {
    if (m_selectMode) {
        m_dragging = false;
        if (m_window) {
            m_window->ReleaseCapture();
        }
        CommitSelection();
    }
}

void CorvaneSession::MoveSelection(ViewPoint p) {
    ShowSelection(SelectionAtPoint(m_doc, p));
    m_selectionPending = true;
}

void CorvaneSession::CommitSelection() {
    if (!m_selectionPending) {
        return;
    }
    // Cleared before the command runs, so that an EndSelectMode inside it finds nothing pending
    // and does not run the command again.
    m_selectionPending = false;
    // Through the gate, as the --select step: it records the selection.
    ExecuteCommand(cmd::kPlaceSelection, *this);
}

void CorvaneSession::PlaceSelection(int row, int column) {
    ShowSelection(ClampSelection(m_doc, row, column));
}

// Moving from (10, 20) to (12, 20) draws the frame at (10, 20) again, which erases it, then at
// (12, 20). The new place is stored only afterwards, because the erase needs the old one.
void CorvaneSession::ShowSelection(SelectionPlace place) {
    if (m_frameShown) {
        DrawFrameOnWindow(m_selRow, m_selCol);
    }
    DrawFrameOnWindow(place.row, place.column);
    m_frameShown = true;
    m_selRow = place.row;
    m_selCol = place.column;
    m_doc.ExtractSelection(place.row, place.column);
    InvalidateZone(1);
}

// The commit comes first because its command may move the frame; the erase below then uses the
// place drawn last.
void CorvaneSession::EndSelectMode() {
    CommitSelection();
    if (m_frameShown) {
        DrawFrameOnWindow(m_selRow, m_selCol);
    }
    m_frameShown = false;
    m_selectMode = false;
    m_dragging = false;
}

void CorvaneSession::DrawFrameOnWindow(int row, int column) {
    if (m_window) {
        m_window->DrawSelectionFrameNow(row, column);
    }
}

// Ending select mode first commits a pending selection before its picture is copied.
void CorvaneSession::OnCopyRight() {
    EndSelectMode();
    m_doc.CopyToRight();
    InvalidateZone(2);
}

void CorvaneSession::OnCopyLeft() {
    EndSelectMode();
    m_doc.CopyToLeft();
    InvalidateZone(1);
}

// The switches take effect at the next render; nothing is repainted and
// select mode stays as it is.
void CorvaneSession::OnEnableAbsorption() {
    m_doc.SetAbsorptionEnabled(!m_doc.IsAbsorptionEnabled());
}

void CorvaneSession::OnEnableEmission() {
    m_doc.SetEmissionEnabled(!m_doc.IsEmissionEnabled());
}

// Calls OnUpdate and not OnInitialUpdate, so select mode and the remembered values survive. It
// runs after a failure too, since the scroll size follows m_configLoaded.
bool CorvaneSession::OnOpenConfiguration(const std::string& path) {
    const bool loaded = m_doc.OpenConfiguration(path);
    OnUpdate();
    return loaded;
}
