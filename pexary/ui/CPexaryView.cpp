#include "ui/CPexaryView.h"

#include "ui/Session.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A dashed pen like the system's dash style: 18 pixels drawn, 6 left out.
QPen dashedPen() {
    QPen pen(QColor(0, 0, 0));
    pen.setWidth(1);
    pen.setDashPattern({18.0, 6.0});
    return pen;
}

// A click in the scroll bar's trough (or Page Up / Page Down) moves by the
// view's page step, while the bar's own page step stays the visible size so
// that the thumb shows how much of the page is in view.
void stepByPage(QScrollBar* bar, int action, int step) {
    if (action == QAbstractSlider::SliderPageStepAdd)
        bar->setSliderPosition(bar->value() + step);
    else if (action == QAbstractSlider::SliderPageStepSub)
        bar->setSliderPosition(bar->value() - step);
}

// The transfer functions as polylines in table order, one solid pen of
// width 1 per pass; a table of fewer than two points draws nothing. Level L
// lies trunc(L * graphWidth / 100) to the right of the origin; the emission
// passes (red, green, blue) are shifted by 1, 3 and 5 pixels so that equal
// curves stay apart.
// A graph offset in pixels: truncated toward zero like any int conversion,
// but held within +-2^24 and 0 for a NaN. The loader keeps every table
// within the graph's box; a table it would refuse must still give points
// whose sums with an origin cannot overflow. The painter clips each line to
// the surface before it rasterises it, so a far point costs no more than a
// near one.
int graphOffset(double value) {
    constexpr double kFar = 1 << 24;
    if (std::isnan(value))
        return 0;
    return int(std::clamp(value, -kFar, kFar));
}

void drawGraphs(QPainter& painter, const ViewState& view, int absOrigin, int emOrigin,
                int baseline) {
    const double perLevel = view.graphWidth / 100.0;
    auto xOf = [perLevel](int level) { return graphOffset(level * perLevel); };
    auto polyline = [&painter](const QColor& colour, const std::vector<QPoint>& points) {
        painter.setPen(QPen(colour, 1));
        for (std::size_t k = 0; k + 1 < points.size(); ++k)
            painter.drawLine(points[k], points[k + 1]);
    };
    const VRConfig& config = view.vrConfig;
    std::vector<QPoint> points;
    for (const CPexaryAbs& p : config.absTable)
        points.emplace_back(absOrigin + xOf(p.level) + 1,
                            baseline - (graphOffset(view.graphHeight * p.absorption) + 1));
    polyline(QColor(0, 0, 0), points);

    struct Pass {
        QColor colour;
        int CPexaryEm::*component;
        int shift;
    };
    const Pass passes[] = {{QColor(255, 0, 0), &CPexaryEm::r, 1},
                           {QColor(0, 255, 0), &CPexaryEm::g, 3},
                           {QColor(0, 0, 255), &CPexaryEm::b, 5}};
    for (const Pass& pass : passes) {
        points.clear();
        for (const CPexaryEm& p : config.emTable)
            points.emplace_back(
                emOrigin + xOf(p.level) + pass.shift,
                baseline -
                    (graphOffset(p.*pass.component * (view.graphHeight / 255.0)) + pass.shift));
        polyline(pass.colour, points);
    }
}

QImage whiteImage(const QSize& size) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    return image;
}

} // namespace

CPexaryView::CPexaryView(Session& session, QWidget* parent)
    : QAbstractScrollArea(parent), session_(session) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // The paint covers the whole client area: nothing to erase first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    dcBack = whiteImage(viewport()->size());
    screen_ = dcBack;
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { stepByPage(horizontalScrollBar(), action, lineSize().width()); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { stepByPage(verticalScrollBar(), action, lineSize().height()); });
    updateScrollBars();
}

QSize CPexaryView::pageSize() const {
    const CPexaryDoc& doc = session_.doc;
    return {3 * doc.zoneWidth + 4 * doc.gap,
            3 * doc.gap + doc.zoneHeight + session_.view.graphHeight};
}

QSize CPexaryView::lineSize() const {
    const QSize page = pageSize();
    return {page.width() / 50, page.height() / 50};
}

QPoint CPexaryView::GetScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CPexaryView::OnInitialUpdate() {
    session_.view.OnInitialUpdate();
    updateScrollBars();
    Invalidate();
}

void CPexaryView::Invalidate() {
    composePending_ = true;
    viewport()->update();
}

void CPexaryView::updateScrollBars() {
    const QSize page = pageSize();
    const QSize line = lineSize();
    const QSize client = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, std::max(0, page.width() - client.width()));
    v->setRange(0, std::max(0, page.height() - client.height()));
    h->setSingleStep(line.width());
    h->setPageStep(std::max(1, client.width()));
    v->setSingleStep(line.height());
    v->setPageStep(std::max(1, client.height()));
}

void CPexaryView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    Invalidate();
}

void CPexaryView::scrollContentsBy(int, int) {
    Invalidate();
}

void CPexaryView::paintEvent(QPaintEvent* event) {
    if (composePending_ || screen_.size() != viewport()->size().expandedTo(QSize(1, 1))) {
        OnDraw();
        composePending_ = false;
    }
    QPainter painter(viewport());
    painter.drawImage(event->rect(), screen_, event->rect());
}

void CPexaryView::OnDraw() {
    CPexaryDoc& doc = session_.doc;
    ViewState& view = session_.view;
    ImageZones& zones = doc.zones;
    const int gap = doc.gap;
    const int zw = doc.zoneWidth;
    const int zh = doc.zoneHeight;
    const QPoint scroll = GetScrollPosition();

    if (dcBack.size() != viewport()->size().expandedTo(QSize(1, 1)))
        dcBack = whiteImage(viewport()->size());
    dcBack.fill(qRgb(255, 255, 255));
    {
        QPainter back(&dcBack);
        back.translate(-scroll);
        back.setPen(dashedPen());
        back.setBrush(QColor(255, 255, 255));
        for (int i = 0; i < 3; ++i) {
            const int left = gap + i * (gap + zw);
            const QPoint frame[4] = {{left - 1, gap - 1},
                                     {left + zw, gap - 1},
                                     {left + zw, gap + zh},
                                     {left - 1, gap + zh}};
            back.drawPolygon(frame, 4);
        }
        const int baseline = zh + 2 * gap + view.graphHeight;
        const int top = zh + 2 * gap;
        const int absOrigin = zw * 3 / 2 - view.graphWidth;
        const int emOrigin = 3 * gap + zw * 3 / 2;
        back.drawLine(absOrigin, baseline, absOrigin, top);
        back.drawLine(absOrigin, baseline, zw * 3 / 2, baseline);
        back.drawLine(emOrigin, baseline, emOrigin, top);
        back.drawLine(emOrigin, baseline, emOrigin + view.graphWidth, baseline);
    }

    view.paintPending(doc);
    if (view.configLoaded == 1) {
        QPainter back(&dcBack);
        back.translate(-scroll);
        drawGraphs(back, view, zw * 3 / 2 - view.graphWidth, 3 * gap + zw * 3 / 2,
                   zh + 2 * gap + view.graphHeight);
    }

    screen_ = dcBack.copy();
    if (zones.zonesShown == 1) {
        QPainter window(&screen_);
        window.setCompositionMode(QPainter::CompositionMode_Source);
        window.translate(-scroll);
        if (zones.hasA == 1)
            window.drawImage(QPoint(gap, gap), view.dcZoneA.image(),
                             QRect(0, 0, zones.dispWidth, zones.dispHeight));
        if (zones.hasB == 1)
            window.drawImage(QPoint(zw + 2 * gap, gap), view.dcZoneB.image(),
                             QRect(0, 0, zones.bWidth, zones.bHeight));
        if (zones.hasC == 1)
            window.drawImage(QPoint(2 * zw + 3 * gap, gap), view.dcZoneC.image(),
                             QRect(0, 0, zones.cWidth, zones.cHeight));
    }
}

QPoint CPexaryView::clientPoint(const QMouseEvent* event) const {
    // Logical pixels: at a fractional screen scale the point lies in the
    // logical pixel that contains it.
    const QPointF p = event->position();
    return {int(std::floor(p.x())), int(std::floor(p.y()))};
}

void CPexaryView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint p = clientPoint(event);
    const QPoint scroll = GetScrollPosition();
    selectionPress(session_, p.x(), p.y(), scroll.x(), scroll.y(), this);
    emit selectionChanged();
}

void CPexaryView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = clientPoint(event);
    const QPoint scroll = GetScrollPosition();
    selectionMove(session_, p.x(), p.y(), scroll.x(), scroll.y(), this);
}

void CPexaryView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const QPoint p = clientPoint(event);
    const QPoint scroll = GetScrollPosition();
    if (selectionRelease(session_, p.x(), p.y(), scroll.x(), scroll.y(), this)) {
        Invalidate();
        emit selectionReleased();
    }
    emit selectionChanged();
}

void CPexaryView::copyBlock(const ImageSurface& from, int srcX, int srcY, int w, int h, int destX,
                            int destY) {
    if (from.isNull() || w <= 0 || h <= 0)
        return;
    {
        QPainter window(&screen_);
        window.setCompositionMode(QPainter::CompositionMode_Source);
        window.drawImage(QPoint(destX, destY), from.image(), QRect(srcX, srcY, w, h));
    }
    viewport()->update(QRect(destX, destY, w, h));
}

void CPexaryView::drawDragRect(const DragRect& rect, const DragRect* previous) {
    // Inverting twice restores a pixel, so removing the old frame and drawing
    // the new one leave the pixels they share as they were.
    if (previous)
        invertFrame(*previous);
    invertFrame(rect);
}

void CPexaryView::invertFrame(const DragRect& rect) {
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const int w = screen_.width();
    const int h = screen_.height();
    auto invert = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        QRgb& px = reinterpret_cast<QRgb*>(screen_.scanLine(y))[x];
        px = px ^ 0x00ffffffu;
    };
    const int right = rect.right - 1;
    const int bottom = rect.bottom - 1;
    for (int x = rect.left; x <= right; ++x) {
        invert(x, rect.top);
        if (bottom != rect.top)
            invert(x, bottom);
    }
    for (int y = rect.top + 1; y < bottom; ++y) {
        invert(rect.left, y);
        if (right != rect.left)
            invert(right, y);
    }
    viewport()->update(QRect(QPoint(rect.left, rect.top), QPoint(right, bottom)));
}
