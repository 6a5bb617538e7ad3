#pragma once

#include "ui/Selection.h"

#include <QAbstractScrollArea>
#include <QImage>

struct Session;

// The three-zone view: a scrolling page of 1090 x 480 content pixels with
// the zones A, B and C side by side. Pictures come from the session's
// surfaces and are copied 1:1, never smoothed; all geometry is in logical
// pixels, so a click selects the same picture pixels at any screen scaling.
//
// The window's picture is kept in `screen_`: a full repaint (Invalidate)
// composes it from the back buffer and the zone surfaces, while the
// selection draws straight onto it (preview, inverting frame) the way it
// would draw onto the window, and only those pixels are flushed.
class CPexaryView : public QAbstractScrollArea, private SelectionScreen {
    Q_OBJECT

public:
    explicit CPexaryView(Session& session, QWidget* parent = nullptr);

    // After start-up, File New and every open: select mode off, scroll sizes.
    void OnInitialUpdate();
    // Repaint the whole client area without erasing.
    void Invalidate();

    QPoint GetScrollPosition() const;
    // The page and the scroll steps, from the document's layout constants.
    QSize pageSize() const;
    QSize lineSize() const;

signals:
    // A mouse action changed the session (a press marks zone B as filled).
    void selectionChanged();
    // The button was released on a selection, which the command gate is to
    // take into zone B (ID_TAKE_SELECTION).
    void selectionReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnDraw();
    void updateScrollBars();
    QPoint clientPoint(const QMouseEvent* event) const;

    void copyBlock(const ImageSurface& from, int srcX, int srcY, int w, int h, int destX,
                   int destY) override;
    void drawDragRect(const DragRect& rect, const DragRect* previous) override;
    void invertFrame(const DragRect& rect);

    Session& session_;
    QImage dcBack;
    QImage screen_;
    bool composePending_ = true;
};
