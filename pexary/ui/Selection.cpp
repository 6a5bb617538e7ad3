/*
 * Turns a pointer press, its moves and the release into a frame around the pointer and a selection
 * placed in the document's zones, previewed at zone B when a screen is given. The view's dragging
 * flag links the three: a press sets it, a move needs it and a release clears it. The functions at
 * the end place and extract a selection by column and row, without pointer or screen.
 */
#include "ui/Selection.h"

#include "ui/Session.h"

namespace {

DragRect frameAround(const FramePoint& centre, const ImageZones& zones) {
    return {centre.x - zones.frameHalfWidth, centre.y - zones.frameHalfHeight,
            centre.x + zones.frameHalfWidth, centre.y + zones.frameHalfHeight};
}

// Zone B's top-left in client coordinates.
FramePoint zoneBPosition(const CPexaryDoc& doc, int scrollX, int scrollY) {
    // Zone B lies one zone width and two gaps from the left: width 300, gap 10 and scroll 50 give
    // x = 270.
    return {doc.zoneWidth + 2 * doc.gap - scrollX, doc.gap - scrollY};
}

// Centres the frame on the pointer (clamped) and places the selection there.
void placeFrame(Session& session, int x, int y, int scrollX, int scrollY) {
    // The frame is built from the clamped centre, so near an edge it stops while the pointer goes
    // on.
    ImageZones& zones = session.doc.zones;
    const FramePoint centre = zones.clampFrameCenter(x, y, scrollX, scrollY, session.doc.gap);
    session.view.dragRect = frameAround(centre, zones);
    zones.placeSelection(centre.x, centre.y, scrollX, scrollY, session.doc.gap);
}

void previewSelection(Session& session, int scrollX, int scrollY, SelectionScreen& screen) {
    const ImageZones& zones = session.doc.zones;
    const FramePoint b = zoneBPosition(session.doc, scrollX, scrollY);
    screen.copyBlock(session.view.dcSource, zones.selX, zones.selY, zones.selWidth, zones.selHeight,
                     b.x, b.y);
}

} // namespace

// All three flags must hold; select mode is what pictureFitted() below leaves out.
bool selectionPossible(const Session& session) {
    return session.view.selectMode == 1 && session.doc.zones.hasA == 1 &&
           session.doc.zones.zonesShown == 1;
}

void selectionPress(Session& session, int x, int y, int scrollX, int scrollY,
                    SelectionScreen* screen) {
    ViewState& view = session.view;
    ImageZones& zones = session.doc.zones;
    view.dragging = 1;
    if (!selectionPossible(session))
        return;
    placeFrame(session, x, y, scrollX, scrollY);
    if (screen) {
        const FramePoint b = zoneBPosition(session.doc, scrollX, scrollY);
        // The whole maximum area is blanked first, because the preview covers only the selection's
        // own width and height.
        screen->copyBlock(view.dcBlank, 0, 0, zones.maxWidth, zones.maxHeight, b.x, b.y);
        previewSelection(session, scrollX, scrollY, *screen);
        screen->drawDragRect(view.dragRect, nullptr);
    }
    // Kept even without a screen; the next move hands it to drawDragRect as the previous frame.
    view.lastDragRect = view.dragRect;
    // Zone B counts as holding a picture from the press on, so the filters
    // are enabled at once.
    zones.hasB = 1;
}

void selectionMove(Session& session, int x, int y, int scrollX, int scrollY,
                   SelectionScreen* screen) {
    ViewState& view = session.view;
    if (!selectionPossible(session) || view.dragging != 1)
        return;
    placeFrame(session, x, y, scrollX, scrollY);
    if (screen) {
        screen->drawDragRect(view.dragRect, &view.lastDragRect);
        previewSelection(session, scrollX, scrollY, *screen);
    }
    view.lastDragRect = view.dragRect;
}

bool selectionRelease(Session& session, int x, int y, int scrollX, int scrollY,
                      SelectionScreen* screen) {
    ViewState& view = session.view;
    ImageZones& zones = session.doc.zones;
    // Cleared before the check, so the drag ends even if a selection is no longer possible.
    view.dragging = 0;
    if (!selectionPossible(session))
        return false;
    // The raw point: placeSelection clamps it the same way, so the result
    // equals the last preview.
    zones.placeSelection(x, y, scrollX, scrollY, session.doc.gap);
    if (screen) {
        // dragRect is not recomputed here, so the frame passed is the one from the last press or
        // move.
        screen->drawDragRect(view.lastDragRect, nullptr);
        previewSelection(session, scrollX, scrollY, *screen);
    }
    return true;
}

namespace {

bool pictureFitted(const Session& session) {
    return session.doc.zones.hasA == 1 && session.doc.zones.zonesShown == 1;
}

} // namespace

bool placeSelectionAt(Session& session, int column, int row) {
    if (!pictureFitted(session))
        return false;
    session.doc.zones.moveSelectionTo(column, row);
    return true;
}

bool takeSelection(Session& session) {
    if (!pictureFitted(session))
        return false;
    session.doc.zones.extractSelection(session.view.dcZoneB);
    return true;
}

bool selectAtPicture(Session& session, int column, int row) {
    // The selection is placed before it is extracted; without a fitted picture the first call
    // fails and nothing is extracted.
    return placeSelectionAt(session, column, row) && takeSelection(session);
}
