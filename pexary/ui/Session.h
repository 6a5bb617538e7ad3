#pragma once

#include "store/CPexaryDoc.h"
#include "ui/CommandIds.h"
#include "ui/RecentFileList.h"
#include "ui/ViewState.h"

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
};
