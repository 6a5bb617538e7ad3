#pragma once

#include "ui/CorvaneSession.h"
#include "ui/ViewDC.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QRegion>

#include <cstdint>
#include <vector>

// The three zones and the transfer-function graphs, the selection by mouse,
// and the screen behind the session's ViewWindow calls. What the window shows
// lives in a surface image in logical pixels that behaves like the window's
// own pixels: repaints draw into it only where it was invalidated, and the
// selection frame is drawn into it at once by exclusive-or. Each paint event
// scales the whole surface to the screen without smoothing.
class CCorvaneView : public QAbstractScrollArea, public ViewWindow {
    Q_OBJECT
public:
    explicit CCorvaneView(CorvaneSession& session, QWidget* parent = nullptr);
    ~CCorvaneView() override;

    CorvaneSession& GetSession() const { return m_session; }
    CCorvaneDoc& GetDocument() const { return m_session.GetDocument(); }

    // The paint procedure, into any device context.
    void OnDraw(ViewDC& dc);
    // Throws InvalidArgumentError for a Raster wider or taller than a zone.
    void DrawRaster(ViewDC& dc, const Raster& raster, int x, int y);
    static void DrawGraphAxes(ViewDC& dc, const ViewRect& rect);
    static void DrawGraph(ViewDC& dc, const ViewRect& rect,
                          const std::vector<CCorvaneDoc::GraphPoint>& points);
    // Exclusive-or outline: drawing the same frame twice restores the pixels.
    void DrawSelectionFrame(ViewDC& dc, int row, int column);

    ViewPoint GetScrollPosition() const;
    ViewSize GetTotalSize() const { return m_totalSize; }

    // ViewWindow
    void DrawSelectionFrameNow(int row, int column) override;
    void InvalidateViewRect(const ViewRect& rect, bool erase) override;
    void InvalidateAll(bool erase) override;
    void SetScrollSizes(ViewSize total) override;
    void SetCapture() override;
    void ReleaseCapture() override;

    // Pens and brushes of the paint.
    static constexpr QRgb kFrameGrey = qRgb(128, 128, 128);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ViewPoint ToLogical(const QPointF& clientPosition) const;
    void UpdateScrollBars();
    void RepaintInvalidated();

    CorvaneSession& m_session;
    // Pixel buffer of the zone bitmaps: the largest zone, allocated once.
    std::vector<std::uint8_t> m_dibBuffer;
    QImage m_surface;
    QRegion m_invalid; // client pixels waiting for the paint procedure
    bool m_eraseInvalid = false;
    ViewSize m_totalSize;
};
