#pragma once

#include "store/CCorvaneDoc.h"
#include "ui/ViewGeometry.h"

#include <map>
#include <string>
#include <vector>

class ByteStream;
class ScriptRecorder;

// How an open ended: the picture was loaded; the load entry refused the
// file's content after saying why; or the file could not be opened at all.
enum class OpenStatus { Opened, Refused, Unreadable };

// What the view's state needs from the window that shows it. A session run
// without a window has none, and every call is skipped.
class ViewWindow {
public:
    virtual ~ViewWindow() = default;
    // Draws the selection frame of (row, column) on the window at once, in
    // exclusive-or mode, so that drawing the same frame again restores the
    // screen.
    virtual void DrawSelectionFrameNow(int row, int column) = 0;
    // Marks a rectangle in logical view coordinates for repainting; erase
    // clears it to the background first.
    virtual void InvalidateViewRect(const ViewRect& rect, bool erase) = 0;
    virtual void InvalidateAll(bool erase) = 0;
    virtual void SetScrollSizes(ViewSize total) = 0;
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
};

// The state that the commands act on: the document, the view's selection
// state and the last accepted values of the parameter dialogs, plus the
// document title. It needs no application object, so the window and a
// headless run drive the very same steps; the window only adds dialogs that
// gather parameters and the screen behind ViewWindow.
class CorvaneSession {
public:
    explicit CorvaneSession(CCorvaneDoc& doc);

    CCorvaneDoc& GetDocument() const { return m_doc; }
    void SetWindow(ViewWindow* window) { m_window = window; }
    ViewWindow* GetWindow() const { return m_window; }
    // The recorder that writes what the user does as a batch script, or
    // nullptr. It is told of every command at the gate, which every picture
    // goes through however it arrives, and every selection once it is made.
    void SetRecorder(ScriptRecorder* recorder) { m_recorder = recorder; }
    ScriptRecorder* GetRecorder() const { return m_recorder; }

    // Zone A, B or C of the document; another index throws
    // InvalidArgumentError.
    const Raster& GetZoneRaster(int zone) const;

    // --- document template ---------------------------------------------
    // File > New: ClearAll, title "Untitled", initial update.
    void OnFileNew();
    // File > Open of path. Unreadable: the file cannot be opened, the
    // framework's message is shown and nothing changes. Otherwise the
    // document's load entry runs and the initial update follows. Opened: the
    // file becomes the document (its title). Refused: the
    // load entry said why and left the document empty, and it is "Untitled"
    // again; a file that did not load never names the document.
    OpenStatus OpenPictureFile(const std::string& path);
    // OpenPictureFile, true when the picture was opened.
    bool OpenDocumentFile(const std::string& path);
    // A picture of another format at path, given as the bytes of a 24-bit
    // BMP of its pixels: the document's load entry reads them as Open reads
    // a file, then the file's name becomes the title and the initial update
    // runs. False, with everything cleared and the title "Untitled", when
    // the load entry refused them.
    bool OpenConvertedPicture(const std::string& path, ByteStream& bmp);
    // "Untitled" or the opened file's name.
    const std::string& GetTitle() const { return m_title; }

    // "&Save Image...", carried out on a chosen file name; false when the
    // save failed (and said so).
    bool OnSaveImage(const std::string& path);

    // --- view updates -----------------------------------------------------
    // Repaint everything and size the scrollable area.
    void OnUpdate();
    // After New and every Open: OnUpdate, EndSelectMode, dialog defaults.
    void OnInitialUpdate();
    void InvalidateZone(int zone);

    // --- selection ----------------------------------------------------------
    // "Selec&t": switches select mode on, or ends it.
    void OnSelect();
    // Mouse entries at a logical view point (client point + scroll position).
    void OnLButtonDown(ViewPoint p);
    void OnMouseMove(ViewPoint p, bool leftButtonHeld);
    void OnLButtonUp();
    // Places the window centred under p, redraws the frame, fills zone B.
    void MoveSelection(ViewPoint p);
    // Places the window's top-left corner at (row, column) of the source,
    // clamped as a mouse selection is, redraws the frame, fills zone B.
    void PlaceSelection(int row, int column);
    // Removes the frame and leaves select mode; zone B keeps its picture.
    void EndSelectMode();
    // A selection moved by the mouse is made once the button is released (or
    // select mode ends first): its final place passes the gate as the
    // selection command (cmd::kPlaceSelection), which records it.
    void CommitSelection();

    // --- commands of the view ---------------------------------------------
    void OnCopyRight();
    void OnCopyLeft();
    void OnEnableAbsorption();
    void OnEnableEmission();
    // "&Open Configuration..." on a chosen file: the document loads it (and
    // shows its message on a failure), then everything is repainted, the
    // graphs with it. False when the load failed.
    bool OnOpenConfiguration(const std::string& path);

    // The last accepted values of the dialog of the command id (or of the
    // command it shares them with, CommandRow::remembersAs), one per declared
    // parameter; the initial update resets them all to the rows' initial
    // values.
    std::vector<int>& RememberedValues(int id);

    // What the window around the session shows, for the rules of its own
    // commands (the bars' check marks, the recent-file item); the window
    // keeps it current. A session without a window shows nothing.
    struct WindowState {
        bool toolbarShown = false;
        bool statusBarShown = false;
        int recentFiles = 0;
    };
    WindowState m_windowState;

    bool m_dragging = false;
    bool m_frameShown = false;
    bool m_selectMode = false;
    // The mouse moved the selection and it is not committed yet.
    bool m_selectionPending = false;
    int m_selRow = 0;
    int m_selCol = 0;

private:
    void ResetRememberedValues();
    // Moves the frame to an already clamped place and fills zone B from it.
    void ShowSelection(SelectionPlace place);
    void DrawFrameOnWindow(int row, int column);

    CCorvaneDoc& m_doc;
    ViewWindow* m_window = nullptr;
    ScriptRecorder* m_recorder = nullptr;
    std::string m_title;
    std::map<int, std::vector<int>> m_remembered;
};

// Text shown for a file the framework cannot open.
std::string CannotOpenFileText(const std::string& path);
