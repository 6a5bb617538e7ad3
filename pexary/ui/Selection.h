#pragma once

#include "ui/ViewState.h"

struct Session;

// Where the selection draws while the button is held: straight onto the
// window, not into any surface. A headless run passes none.
class SelectionScreen {
public:
    virtual ~SelectionScreen() = default;
    // Copies the w x h block of `from` at (srcX, srcY) to client point
    // (destX, destY).
    virtual void copyBlock(const ImageSurface& from, int srcX, int srcY, int w, int h, int destX,
                           int destY) = 0;
    // Draws the inverting 1-pixel frame `rect`; with `previous`, removes that
    // frame in the same step. Drawing a frame twice removes it.
    virtual void drawDragRect(const DragRect& rect, const DragRect* previous) = 0;
};

// The mouse selection works only in select mode, with a picture fitted and
// the zone surfaces valid.
bool selectionPossible(const Session& session);

// Left button pressed, moved and released at client point (x, y) with the
// view scrolled to (scrollX, scrollY). A press starts the drag whatever the
// mode; in select mode it places the frame, previews zone B and marks zone B
// as holding a picture. The release places the selection and returns true
// when there is one to take: the caller takes it into picture B through the
// command gate (ID_TAKE_SELECTION), which records it.
void selectionPress(Session& session, int x, int y, int scrollX, int scrollY,
                    SelectionScreen* screen);
void selectionMove(Session& session, int x, int y, int scrollX, int scrollY,
                   SelectionScreen* screen);
bool selectionRelease(Session& session, int x, int y, int scrollX, int scrollY,
                      SelectionScreen* screen);

// Puts the selection's top-left at column `column`, row `row` of picture A,
// clamped as a mouse selection is (to 0 first, then to the far edge). False,
// changing nothing, while no picture is fitted.
bool placeSelectionAt(Session& session, int column, int row);
// Fills picture B from the selection as it is placed. False, changing
// nothing, while no picture is fitted.
bool takeSelection(Session& session);
// placeSelectionAt, then takeSelection, without the gate.
bool selectAtPicture(Session& session, int column, int row);
