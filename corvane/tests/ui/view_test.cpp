// What the view paints: zone frames, pictures with their white remainder,
// graphs, the scrollable area, and a repaint cut short by a bad raster.

#include "TestSupport.h"

#include "ui/CommandIds.h"
#include "ui/ViewDC.h"
#include "ui/ViewGeometry.h"

#include <QScrollBar>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <tuple>

using namespace testsupport;

namespace {

const Rgb kWhite{255, 255, 255};
const Rgb kGrey{128, 128, 128};

// The one-pixel ring around zone i: every pixel grey or white, neighbours
// along an edge alternating, and the pixels just outside and inside it as
// expected.
void CheckZoneRing(const QImage& img, int zone) {
    const ViewRect z = GetZoneRect(zone);
    const int l = z.left - 1, t = z.top - 1, r = z.right, b = z.bottom;
    auto checkEdge = [&](QPoint from, QPoint step, int count) {
        int greys = 0;
        for (int k = 0; k < count; ++k) {
            const QPoint p = from + step * k;
            const Rgb c = RgbAt(img, p.x(), p.y());
            QVERIFY2(c == kGrey || c == kWhite,
                     qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
            greys += c == kGrey;
            if (k > 0) {
                const QPoint q = p - step;
                QVERIFY(!(RgbAt(img, q.x(), q.y()) == c));
            }
        }
        QVERIFY(greys >= count / 2 - 1);
    };
    checkEdge({l, t}, {1, 0}, r - l + 1);
    checkEdge({l, b}, {1, 0}, r - l + 1);
    checkEdge({l, t + 1}, {0, 1}, b - t - 1);
    checkEdge({r, t + 1}, {0, 1}, b - t - 1);
    // Background outside, nothing drawn over the ring's neighbours.
    QCOMPARE(RgbAt(img, l - 1, t - 1), kWhite);
    QCOMPARE(RgbAt(img, r + 1, b + 1), kWhite);
}

// The line as the plain Bresenham walk draws it, pixel after pixel from the
// start toward the end point, end point excluded, in 64 bits. Only the first
// maxSteps pixels are walked: enough for any part of a small surface when
// the start is near it, however far away the end point is.
void ReferenceLine(QImage& surface, ViewPoint origin, const QRegion& clip, ViewDC::Pen pen,
                   ViewPoint from, ViewPoint to, int& styleStep, long long maxSteps) {
    long long x = from.x, y = from.y;
    const long long dx = std::llabs(static_cast<long long>(to.x) - x);
    const long long dy = -std::llabs(static_cast<long long>(to.y) - y);
    const int sx = x < to.x ? 1 : -1;
    const int sy = y < to.y ? 1 : -1;
    long long err = dx + dy;
    for (long long n = 0; (x != to.x || y != to.y) && n < maxSteps; ++n) {
        const QRgb color = pen.style == ViewDC::PenStyle::Dot && styleStep++ % 2 != 0
                               ? ViewDC::kBackground
                               : pen.color;
        const QPoint at(static_cast<int>(x - origin.x), static_cast<int>(y - origin.y));
        if (surface.rect().contains(at) && clip.contains(at)) {
            surface.setPixel(at, color | 0xff000000u);
        }
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

class ViewTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { UseTemporarySettings(m_dir); }

    void emptyViewShowsThreeFramedWhiteSquares() {
        Program p;
        const QImage img = p.Grab();
        for (int zone = 0; zone < 3; ++zone) {
            CheckZoneRing(img, zone);
            const ViewRect z = GetZoneRect(zone);
            for (QPoint at : {QPoint(z.left, z.top), QPoint(z.right - 1, z.bottom - 1),
                              QPoint(z.left + 175, z.top + 100)}) {
                QCOMPARE(RgbAt(img, at.x(), at.y()), kWhite);
            }
        }
        // No graphs: the axis places stay white.
        QCOMPARE(RgbAt(img, 16, 400), kWhite);
        QCOMPARE(RgbAt(img, 100, 510), kWhite);
        QCOMPARE(p.view().GetTotalSize(), (ViewSize{1114, 382}));
    }

    void zoneBOf200x100() {
        Program p;
        OpenPattern(p, m_dir, 200, 100);
        p.frame().RunCommand(cmd::kSelect);
        p.Click({20, 20});
        const QImage img = p.Grab();
        for (int row = 0; row < 100; ++row) {
            for (int column = 0; column < 200; ++column) {
                if (!(RgbAt(img, 382 + column, 16 + row) == Pattern(row, column))) {
                    QFAIL(qPrintable(QStringLiteral("zone B pixel %1,%2").arg(row).arg(column)));
                }
            }
        }
        // White to the right up to x = 731 and below down to y = 365.
        for (QPoint at : {QPoint(582, 16), QPoint(731, 16), QPoint(731, 365), QPoint(382, 116),
                          QPoint(581, 365), QPoint(600, 200)}) {
            QCOMPARE(RgbAt(img, at.x(), at.y()), kWhite);
        }
        CheckZoneRing(img, 1);
        // Zone A shows the same picture, unscaled.
        QCOMPARE(RgbAt(img, 16 + 199, 16 + 99), Pattern(99, 199));
    }

    void graphsWhileAConfigurationIsLoaded() {
        Program p;
        CCorvaneDoc& doc = p.doc();
        doc.m_configLoaded = true;
        doc.m_absorptionGraph = {{0.0, 0.5}, {1.0, 0.5}};
        doc.m_emissionGraphRed = {{0.0, 0.25}, {1.0, 0.25}};
        doc.m_emissionGraphGreen = {{0.0, 0.25}, {1.0, 0.25}};
        doc.m_emissionGraphBlue = {{0.0, 0.25}, {1.0, 0.25}};
        p.session().OnUpdate();
        QCOMPARE(p.view().GetTotalSize(), (ViewSize{1114, 526}));
        const QImage img = p.Grab();

        // Knots map to y = top + trunc(128 (1 - y) + 0.5); the last pixel of
        // a line is left out.
        QCOMPARE(RgbAt(img, 100, 446), (Rgb{0, 0, 0}));
        QCOMPARE(RgbAt(img, 548, 446), (Rgb{0, 0, 0}));
        QCOMPARE(RgbAt(img, 549, 446), kWhite);
        QCOMPARE(RgbAt(img, 700, 478), (Rgb{255, 0, 0}));
        QCOMPARE(RgbAt(img, 700, 476), (Rgb{0, 255, 0}));
        QCOMPARE(RgbAt(img, 700, 474), (Rgb{0, 0, 255}));
        QCOMPARE(RgbAt(img, 1101, 474), (Rgb{0, 0, 255}));

        // Axes of graphs 0 and 1 only: dotted grey on the left side and the
        // bottom, each pixel grey or white.
        for (const ViewRect& g : {GetGraphRect(0), GetGraphRect(1)}) {
            int greys = 0;
            for (int y = g.top; y < g.bottom; ++y) {
                if (y == 446 || y == 478) {
                    continue; // where the curves start on the axis
                }
                const Rgb c = RgbAt(img, g.left, y);
                QVERIFY(c == kGrey || c == kWhite);
                greys += c == kGrey;
            }
            for (int x = g.left; x < g.right; ++x) {
                const Rgb c = RgbAt(img, x, g.bottom);
                QVERIFY(c == kGrey || c == kWhite);
                greys += c == kGrey;
            }
            QVERIFY(greys > (g.Height() + g.Width()) / 3);
        }
        QCOMPARE(RgbAt(img, 567 + 1, 508), kWhite); // graph 2 has no axis
        QCOMPARE(RgbAt(img, 567, 450), kWhite);

        // A picture opened discards the configuration and the graphs.
        OpenPattern(p, m_dir, 20, 20);
        QCOMPARE(p.view().GetTotalSize(), (ViewSize{1114, 382}));
        const QImage after = p.Grab();
        QCOMPARE(RgbAt(after, 100, 446), kWhite);
    }

    void graphPointMapping() {
        QCOMPARE(MapGraphPoint(GetGraphRect(0), {0.5, 0.25}), (ViewPoint{283, 478}));
        QCOMPARE(MapGraphPoint(GetGraphRect(3), {0.5, 0.25}), (ViewPoint{836, 474}));
        // Outside 0..1 lands outside the rectangle; -63.5 rounds toward zero.
        QCOMPARE(MapGraphPoint(GetGraphRect(0), {-0.5, 1.5}), (ViewPoint{16 - 266, 382 - 63}));
        QCOMPARE(GetGraphRect(2), (ViewRect{567, 380, 1100, 508}));
    }

    // Polylines over a small surface scrolled to (-10, 5), clipped to two
    // rectangles, against the plain walk: every pixel the same, whichever the
    // pen, the octant, or how far outside the surface an end point lies.
    void linesMatchThePlainWalk() {
        const ViewPoint origin{-10, 5};
        const QRegion clip = QRegion(2, 3, 40, 30) + QRegion(30, 20, 30, 25);
        // End points the plain walk reaches in some 100000 steps, and end
        // points at the int limits, which it cannot: those end a polyline,
        // where its first few thousand pixels are all the surface can show.
        const ViewPoint distant[] = {{-200003, 7}, {5, 199989}, {-100000, -150001}, {200000, 120}};
        const ViewPoint extreme[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX},
                                     {INT_MIN, INT_MAX}, {20, INT_MIN},      {INT_MAX, 30}};
        std::mt19937 random(17);
        std::uniform_int_distribution<int> near(-80, 120);
        for (const ViewDC::PenStyle style : {ViewDC::PenStyle::Solid, ViewDC::PenStyle::Dot}) {
            const ViewDC::Pen pen{style, qRgb(0, 0, 255)};
            for (int polyline = 0; polyline < 200; ++polyline) {
                QImage drawn(64, 48, QImage::Format_RGB32);
                drawn.fill(qRgb(255, 255, 0));
                QImage expected = drawn;
                ViewDC dc(drawn, origin, clip);
                dc.SelectPen(pen);
                std::vector<ViewPoint> points;
                for (int i = 0; i < 4; ++i) {
                    points.push_back({near(random), near(random)});
                }
                if (polyline % 4 == 1) {
                    points.insert(points.begin() + 2, distant[polyline / 4 % std::size(distant)]);
                } else if (polyline % 4 == 2) {
                    points.push_back(extreme[polyline / 4 % std::size(extreme)]);
                }
                dc.MoveTo(points.front());
                int styleStep = 0;
                for (std::size_t i = 1; i < points.size(); ++i) {
                    dc.LineTo(points[i]);
                    const bool toExtreme = polyline % 4 == 2 && i + 1 == points.size();
                    ReferenceLine(expected, origin, clip, pen, points[i - 1], points[i], styleStep,
                                  toExtreme ? 4096 : 1 << 20);
                }
                if (drawn != expected) {
                    QFAIL(qPrintable(QStringLiteral("polyline %1, pen %2")
                                         .arg(polyline)
                                         .arg(static_cast<int>(style))));
                }
            }
        }
    }

    // Knots that map far outside the window, or to no number at all, draw
    // what can be seen of their lines and let the rest of the picture be.
    // (The plain walk cannot follow a line back from such a knot in time, so
    // the far knot ends each curve here.)
    void extremeKnotsAreDrawnClipped() {
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (const double value : {nan, inf, -inf, 1e7, -1e300, 1e300}) {
            Program p;
            CCorvaneDoc& doc = p.doc();
            doc.m_configLoaded = true;
            doc.m_absorptionGraph = {{0.5, 0.5}, {0.0, 0.0}, {1.0, value}};
            doc.m_emissionGraphRed = {{0.0, 0.25}, {1.0, 0.25}};
            doc.m_emissionGraphGreen = {{0.0, 0.25}, {0.7, value}};
            doc.m_emissionGraphBlue = {{0.0, 0.25}, {1.0, 0.25}};
            p.session().OnUpdate();
            const QImage img = p.Grab();

            // The same window without curves, then the curves drawn by the
            // plain walk, each line cut off once it is past anything the
            // window shows.
            const auto graphs = std::make_tuple(doc.m_absorptionGraph, doc.m_emissionGraphRed,
                                                doc.m_emissionGraphGreen, doc.m_emissionGraphBlue);
            doc.m_absorptionGraph.clear();
            doc.m_emissionGraphRed.clear();
            doc.m_emissionGraphGreen.clear();
            doc.m_emissionGraphBlue.clear();
            p.session().OnUpdate();
            QImage expected = p.Grab();
            const QRegion all(expected.rect());
            const ViewPoint origin = p.view().GetScrollPosition();
            const auto drawGraph = [&](int rect, QRgb color,
                                       const std::vector<CCorvaneDoc::GraphPoint>& graph) {
                int styleStep = 0;
                for (std::size_t i = 1; i < graph.size(); ++i) {
                    ReferenceLine(expected, origin, all, {ViewDC::PenStyle::Solid, color},
                                  MapGraphPoint(GetGraphRect(rect), graph[i - 1]),
                                  MapGraphPoint(GetGraphRect(rect), graph[i]), styleStep, 4096);
                }
            };
            drawGraph(0, qRgb(0, 0, 0), std::get<0>(graphs));
            drawGraph(1, qRgb(255, 0, 0), std::get<1>(graphs));
            drawGraph(2, qRgb(0, 255, 0), std::get<2>(graphs));
            drawGraph(3, qRgb(0, 0, 255), std::get<3>(graphs));
            QVERIFY2(img == expected, qPrintable(QString::number(value)));
            QCOMPARE(RgbAt(img, 700, 478), (Rgb{255, 0, 0}));
        }
    }

    void singleKnotDrawsNothing() {
        Program p;
        p.doc().m_configLoaded = true;
        p.doc().m_absorptionGraph = {{0.5, 0.5}};
        p.session().OnUpdate();
        QCOMPARE(RgbAt(p.Grab(), 283, 446), kWhite);
    }

    void oversizedRasterEndsTheRepaintSilently() {
        Program p;
        OpenPattern(p, m_dir, 200, 100);
        p.frame().RunCommand(cmd::kSelect);
        p.Click({20, 20});
        p.frame().RunCommand(cmd::kSelect);
        p.doc().m_zoneC.Resize(400, 10);
        p.session().OnUpdate();
        const QImage img = p.Grab();
        QVERIFY(p.sink.messages.empty());
        // Zones A and B were drawn before zone C stopped the paint.
        QCOMPARE(RgbAt(img, 382 + 5, 16 + 5), Pattern(5, 5));
        CheckZoneRing(img, 2);
        QCOMPARE(RgbAt(img, 748, 16), kWhite);
    }

    void scrolledViewUsesLogicalCoordinates() {
        Program p;
        OpenPattern(p, m_dir, 700, 700);
        p.frame().resize(500, 350);
        QCoreApplication::processEvents();
        p.view().horizontalScrollBar()->setValue(50);
        p.view().verticalScrollBar()->setValue(10);
        QCOMPARE(p.view().GetScrollPosition(), (ViewPoint{50, 10}));
        p.frame().RunCommand(cmd::kSelect);
        p.Click({66, 106});
        QCOMPARE(p.session().m_selRow, 25);
        QCOMPARE(p.session().m_selCol, 25);
        // Zone B pixel (60, 10) sits at view (392, 76), client (342, 66).
        QCOMPARE(RgbAt(p.Grab(), 342, 66), Pattern(25 + 60, 25 + 10));
    }

    void zoneIndexOutOfRangeIsRefused() {
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentError, GetZoneRect(3));
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentError, GetGraphRect(-1));
        CCorvaneDoc doc;
        const CorvaneSession session(doc);
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentError, session.GetZoneRaster(3));
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentError, session.GetZoneRaster(-1));
    }
};

} // namespace

QTEST_MAIN(ViewTest)
#include "view_test.moc"
