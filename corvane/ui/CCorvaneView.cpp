/*
 * Draws the view into an off-screen image and copies that image to the viewport on each paint
 * event. Invalidation calls collect client pixels in m_invalid; the next paintEvent has
 * RepaintInvalidated run OnDraw clipped to them, then copies the surface. DrawSelectionFrameNow
 * goes round this queue and changes the surface at once. Mouse events are turned into logical
 * positions and handed to the session, which reaches the window through the pointer set in the
 * constructor. Drawing code works in logical coordinates, while m_invalid and the surface are in
 * client pixels, so the scroll position is added or subtracted wherever the two meet.
 */
#include "ui/CCorvaneView.h"

#include "store/InvalidArgument.h"
#include "ui/CommandTable.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {

constexpr ViewDC::Pen kFramePen{ViewDC::PenStyle::Dot, CCorvaneView::kFrameGrey};
constexpr ViewDC::Pen kWhitePen{ViewDC::PenStyle::Solid, qRgb(255, 255, 255)};
constexpr ViewDC::Brush kWhiteBrush{false, qRgb(255, 255, 255)};
constexpr ViewDC::Brush kNullBrush{true, 0};
constexpr ViewDC::Pen kSelectionPen{ViewDC::PenStyle::Dot, qRgb(0, 0, 0)};

// Four-byte pixels need no row padding, so this holds a full zone exactly. The first factor is
// std::size_t, so the product is not computed in int.
constexpr std::size_t kDibBufferSize = std::size_t{kZoneSize} * kZoneSize * 4;

} // namespace

CCorvaneView::CCorvaneView(CorvaneSession& session, QWidget* parent)
    : QAbstractScrollArea(parent), m_session(session), m_dibBuffer(kDibBufferSize, 0) {
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    // The surface covers every pixel; nothing needs clearing behind it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_session.SetWindow(this);
    SetScrollSizes(GetScrollSize(false));
}

CCorvaneView::~CCorvaneView() {
    // Another view may have registered itself since; its pointer must not be cleared here.
    if (m_session.GetWindow() == this) {
        m_session.SetWindow(nullptr);
    }
}

ViewPoint CCorvaneView::GetScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

ViewPoint CCorvaneView::ToLogical(const QPointF& clientPosition) const {
    // A scaled screen reports fractions of a logical pixel; the pixel under
    // the pointer is the one the fraction lies in.
    const ViewPoint scroll = GetScrollPosition();
    // Floor rather than a plain cast, because a drag can leave the viewport and give negative
    // positions. With a scroll of 40, x = 12.75 gives 52 and x = -0.25 gives 39; a cast would give
    // 40 for the latter.
    return {static_cast<int>(std::floor(clientPosition.x())) + scroll.x,
            static_cast<int>(std::floor(clientPosition.y())) + scroll.y};
}

// --- paint ---------------------------------------------------------------------

void CCorvaneView::OnDraw(ViewDC& dc) {
    const CCorvaneDoc& doc = GetDocument();
    const ViewDC::Pen oldPen = dc.SelectPen(kFramePen);
    const ViewDC::Brush oldBrush = dc.SelectBrush(kNullBrush);
    for (int i = 0; i < 3; ++i) {
        const ViewRect z = GetZoneRect(i);
        // One pixel is added on each side so that the dotted outline lies around the zone instead
        // of on its picture.
        dc.Rectangle({z.left - 1, z.top - 1, z.right + 1, z.bottom + 1});
    }
    for (int i = 0; i < 3; ++i) {
        const ViewRect z = GetZoneRect(i);
        const Raster& raster = m_session.GetZoneRaster(i);
        const int w = raster.GetWidth();
        const int h = raster.GetHeight();
        DrawRaster(dc, raster, z.left, z.top);
        dc.SelectPen(kWhitePen);
        dc.SelectBrush(kWhiteBrush);
        // A raster smaller than its zone leaves an L-shaped rest, painted white in two parts that
        // do not overlap. For a 100 by 60 raster, the first strip starts at left + 100 and runs
        // the full height; the second starts at top + 60 and is 100 wide.
        dc.Rectangle({z.left + w, z.top, z.right, z.bottom});
        dc.Rectangle({z.left, z.top + h, z.left + w, z.bottom});
    }
    if (doc.m_configLoaded) {
        // The zone loop leaves the white pen selected, so the dotted one has to be chosen again
        // for the axes.
        dc.SelectPen(kFramePen);
        DrawGraphAxes(dc, GetGraphRect(0));
        DrawGraphAxes(dc, GetGraphRect(1));
        const ViewDC::Pen beforeCurves = dc.SelectPen({ViewDC::PenStyle::Solid, qRgb(0, 0, 0)});
        DrawGraph(dc, GetGraphRect(0), doc.m_absorptionGraph);
        dc.SelectPen({ViewDC::PenStyle::Solid, qRgb(255, 0, 0)});
        DrawGraph(dc, GetGraphRect(1), doc.m_emissionGraphRed);
        dc.SelectPen({ViewDC::PenStyle::Solid, qRgb(0, 255, 0)});
        DrawGraph(dc, GetGraphRect(2), doc.m_emissionGraphGreen);
        dc.SelectPen({ViewDC::PenStyle::Solid, qRgb(0, 0, 255)});
        DrawGraph(dc, GetGraphRect(3), doc.m_emissionGraphBlue);
        dc.SelectPen(beforeCurves);
    }
    // The frame goes last because it inverts what is already there. Anything painted over it later
    // would keep a second drawing from restoring the pixels.
    if (m_session.m_frameShown) {
        DrawSelectionFrame(dc, m_session.m_selRow, m_session.m_selCol);
    }
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
}

void CCorvaneView::DrawRaster(ViewDC& dc, const Raster& raster, int x, int y) {
    const int width = raster.GetWidth();
    const int height = raster.GetHeight();
    // Checked before any byte is written: m_dibBuffer has a fixed size, and only these two limits
    // keep the loop below inside it.
    if (width > kZoneSize || height > kZoneSize) {
        throw InvalidArgumentError("raster larger than a zone");
    }
    // Bottom-up rows of 4-byte pixels b, g, r; the fourth byte is ignored.
    std::uint8_t* out = m_dibBuffer.data();
    // Rows are packed at width * 4 bytes, whatever the zone size. In a 2 by 2 raster, row 1 fills
    // bytes 0 to 7 and row 0 bytes 8 to 15.
    for (int row = height - 1; row >= 0; --row) {
        for (const CCorvaneDoc::Color& c : raster.Row(row)) {
            out[0] = c.b;
            out[1] = c.g;
            out[2] = c.r;
            out += 4;
        }
    }
    dc.SetDIBitsToDevice(x, y, width, height, m_dibBuffer.data());
}

void CCorvaneView::DrawGraphAxes(ViewDC& dc, const ViewRect& rect) {
    const ViewPoint old = dc.MoveTo({rect.left, rect.top});
    dc.LineTo({rect.left, rect.bottom});
    dc.LineTo({rect.right, rect.bottom});
    dc.MoveTo(old);
}

void CCorvaneView::DrawGraph(ViewDC& dc, const ViewRect& rect,
                             const std::vector<CCorvaneDoc::GraphPoint>& points) {
    // front() below needs at least one point.
    if (points.empty()) {
        return;
    }
    const ViewPoint old = dc.MoveTo(MapGraphPoint(rect, points.front()));
    for (const CCorvaneDoc::GraphPoint& p : points) {
        dc.LineTo(MapGraphPoint(rect, p));
    }
    dc.MoveTo(old);
}

void CCorvaneView::DrawSelectionFrame(ViewDC& dc, int row, int column) {
    const CCorvaneDoc& doc = GetDocument();
    const ViewRect frame = SelectionFrameRect(doc, row, column);
    // Black dots leave the screen as it is and the white gaps invert it.
    const ViewDC::Pen oldPen = dc.SelectPen(kSelectionPen);
    // Without the null brush the exclusive-or would also change the inside of the frame.
    const ViewDC::Brush oldBrush = dc.SelectBrush(kNullBrush);
    const ViewDC::Mix oldMix = dc.SetMix(ViewDC::Mix::XorPen);
    dc.Rectangle(frame);
    dc.SetMix(oldMix);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

void CCorvaneView::RepaintInvalidated() {
    // Both are taken and cleared before drawing, so an invalidation made during OnDraw waits for
    // the next paint, and a repaint that throws is not tried again with the same region.
    const QRegion region = m_invalid;
    const bool erase = m_eraseInvalid;
    m_invalid = QRegion();
    m_eraseInvalid = false;
    // The block ends the painter's life before ViewDC starts on the same image.
    if (erase) {
        QPainter painter(&m_surface);
        painter.setClipRegion(region);
        painter.fillRect(m_surface.rect(), QColor::fromRgb(ViewDC::kBackground));
    }
    ViewDC dc(m_surface, GetScrollPosition(), region);
    try {
        OnDraw(dc);
    } catch (const InvalidArgumentError&) {
        // An error during a repaint ends that repaint without a message.
    } catch (const std::bad_alloc&) {
        // So does memory running out: no box can be shown from a paint.
    }
}

void CCorvaneView::paintEvent(QPaintEvent*) {
    // With nothing invalid the surface is already current, for instance after
    // DrawSelectionFrameNow, and copying it is enough.
    if (!m_invalid.isEmpty()) {
        RepaintInvalidated();
    }
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(QPoint(0, 0), m_surface.size()), m_surface);
}

// --- the window behind the session ----------------------------------------------

void CCorvaneView::DrawSelectionFrameNow(int row, int column) {
    const CCorvaneDoc& doc = GetDocument();
    const ViewPoint scroll = GetScrollPosition();
    ViewDC dc(m_surface, scroll, QRegion(m_surface.rect()));
    DrawSelectionFrame(dc, row, column);
    const ViewRect f = SelectionFrameRect(doc, row, column).Offset(-scroll.x, -scroll.y);
    // Only a copy to the screen is requested. m_invalid stays as it is, since the surface already
    // holds the change.
    viewport()->update(QRect(f.left, f.top, f.Width(), f.Height()));
}

void CCorvaneView::InvalidateViewRect(const ViewRect& rect, bool erase) {
    const ViewPoint scroll = GetScrollPosition();
    const ViewRect r = rect.Offset(-scroll.x, -scroll.y);
    const QRect client(r.left, r.top, r.Width(), r.Height());
    // Parts outside the surface are dropped; scrolling to them later invalidates everything
    // anyway. Before the first resize the surface is empty, so nothing is recorded.
    m_invalid += client & m_surface.rect();
    // The flag covers the whole collected region: one request with erase clears the areas of the
    // others too.
    m_eraseInvalid = m_eraseInvalid || erase;
    viewport()->update(client);
}

void CCorvaneView::InvalidateAll(bool erase) {
    m_invalid = QRegion(m_surface.rect());
    m_eraseInvalid = m_eraseInvalid || erase;
    viewport()->update();
}

void CCorvaneView::SetScrollSizes(ViewSize total) {
    m_totalSize = total;
    UpdateScrollBars();
}

void CCorvaneView::UpdateScrollBars() {
    const QSize page = viewport()->size();
    horizontalScrollBar()->setPageStep(page.width());
    horizontalScrollBar()->setSingleStep(std::max(1, page.width() / 10));
    // The range is what does not fit: a total of 1200 on a page of 800 scrolls from 0 to 400, and
    // a page larger than the total gives 0.
    horizontalScrollBar()->setRange(0, std::max(0, m_totalSize.width - page.width()));
    verticalScrollBar()->setPageStep(page.height());
    verticalScrollBar()->setSingleStep(std::max(1, page.height() / 10));
    verticalScrollBar()->setRange(0, std::max(0, m_totalSize.height - page.height()));
}

// Qt keeps sending the moves and the release to the widget the button went
// down in, also outside it, until the button is released: that is the
// capture the selection needs, so there is nothing to take or give back.
void CCorvaneView::SetCapture() {}

void CCorvaneView::ReleaseCapture() {}

void CCorvaneView::resizeEvent(QResizeEvent*) {
    // The new image must exist before the calls below, because InvalidateAll takes its region from
    // m_surface, also when a changed scroll range moves the bars and leads to scrollContentsBy.
    m_surface = QImage(viewport()->size(), QImage::Format_RGB32);
    m_surface.fill(QColor::fromRgb(ViewDC::kBackground));
    UpdateScrollBars();
    InvalidateAll(true);
}

void CCorvaneView::scrollContentsBy(int, int) {
    // Everything moved: repaint all of it rather than shifting pixels.
    InvalidateAll(true);
}

// --- mouse ------------------------------------------------------------------------

void CCorvaneView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const ViewPoint p = ToLogical(event->position());
    RunGuarded([&] { m_session.OnLButtonDown(p); });
}

void CCorvaneView::mouseMoveEvent(QMouseEvent* event) {
    const ViewPoint p = ToLogical(event->position());
    // Mouse tracking also delivers moves with no button down. button() is NoButton for a move, so
    // the held state has to come from buttons().
    const bool held = event->buttons().testFlag(Qt::LeftButton);
    RunGuarded([&] { m_session.OnMouseMove(p, held); });
}

void CCorvaneView::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button while the left one is held must not end the selection.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    RunGuarded([&] { m_session.OnLButtonUp(); });
}
