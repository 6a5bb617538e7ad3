#pragma once

#include "store/CPexaryDoc.h"
#include "ui/CommandIds.h"
#include "ui/RecentFileList.h"
#include "ui/ViewState.h"

class ScriptRecorder;

// Switches of the main frame that the View menu shows checked.
struct FrameFlags {
    int toolbarShown = 1;
    int statusBarShown = 1;
};

// Everything Pexary's commands act on: the document, the view's state, the
// recent-file list and the frame's switches. Needs no running application,
// so the window and a headless runner drive the same commands on it.
struct Session {
    CPexaryDoc doc;
    ViewState view;
    RecentFileList recentFiles{kRecentFileCount};
    FrameFlags frame;
    // Writes what the user does as a batch script (--record), or nullptr. It
    // hears of every command at the gate, which every picture goes through
    // however it arrives, and of every selection once the button is released.
    ScriptRecorder* recorder = nullptr;
};
