#include "res/ToolbarImages.h"

#include "ui/CommandIds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

constexpr int W = kToolbarImageWidth;
constexpr int H = kToolbarImageHeight;

using Grid = std::array<std::string_view, H>;

constexpr bool GridShapeOk(const Grid& g) {
    for (std::string_view row : g) {
        if (row.size() != W) {
            return false;
        }
    }
    return true;
}

// Palette of the hand-drawn grids; '.' is transparent.
QRgb PaletteColor(char c) {
    switch (c) {
    case 'k':
        return qRgb(0, 0, 0);
    case 'w':
        return qRgb(255, 255, 255);
    case 'd':
        return qRgb(64, 64, 64);
    case 'g':
        return qRgb(128, 128, 128);
    case 'G':
        return qRgb(192, 192, 192);
    case 'r':
        return qRgb(224, 0, 0);
    case 'y':
        return qRgb(255, 230, 0);
    case 'Y':
        return qRgb(200, 150, 0);
    case 'o':
        return qRgb(255, 160, 0);
    case 'b':
        return qRgb(0, 80, 255);
    case 'B':
        return qRgb(0, 0, 128);
    case 'c':
        return qRgb(150, 210, 255);
    case 'e':
        return qRgb(0, 150, 0);
    case 'n':
        return qRgb(140, 80, 20);
    default:
        return qRgba(0, 0, 0, 0);
    }
}

QImage Blank() {
    QImage img(W, H, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

QImage FromGrid(const Grid& g) {
    QImage img = Blank();
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            img.setPixel(x, y, PaletteColor(g[y][x]));
        }
    }
    return img;
}

// A dark rim around light shapes keeps them visible on a light toolbar.
QImage WithRim(QImage img, QRgb rim) {
    const QImage src = img;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (qAlpha(src.pixel(x, y)) != 0) {
                continue;
            }
            const bool touches = (x > 0 && qAlpha(src.pixel(x - 1, y))) ||
                                 (x < W - 1 && qAlpha(src.pixel(x + 1, y))) ||
                                 (y > 0 && qAlpha(src.pixel(x, y - 1))) ||
                                 (y < H - 1 && qAlpha(src.pixel(x, y + 1)));
            if (touches) {
                img.setPixel(x, y, rim);
            }
        }
    }
    return img;
}

QImage Mirrored(const Grid& g) {
    QImage img = FromGrid(g);
    return img.mirrored(true, false);
}

// --- hand-drawn images ------------------------------------------------------------

constexpr Grid kNew{"..kkkkkkkk......", "..kwwwwwwkk.....", "..kwwwwwwkwk....", "..kwwwwwwkkkk...",
                    "..kwwwwwwwwwk...", "..kwwwwwwwwwk...", "..kwwwwwwwwwk...", "..kwwwwwwwwwk...",
                    "..kwwwwwwwwwk...", "..kwwwwwwwwwk...", "..kwwwwwwwwwk...", "..kwwwwwwwwwk...",
                    "..kwwwwwwwwwk...", "..kkkkkkkkkkk...", "................"};

constexpr Grid kOpen{"................", "...........kkk..", "..........k...kk", "...............k",
                     ".kkkk......kkkkk", "kyyyyk..........", "kyyyyykkkkkkk...", "kyyyyyyyyyyyk...",
                     "kyyykkkkkkkkkkkk", "kyykYYYYYYYYYYk.", "kykYYYYYYYYYYk..", "kkYYYYYYYYYYk...",
                     "kYYYYYYYYYYk....", "kkkkkkkkkkk.....", "................"};

constexpr Grid kSaveImage{"kkkkkkkkkkkkkkk.", "kBwwwwwwwwwwwBk.", "kBwcccccccyywBk.",
                          "kBwccccccyyywBk.", "kBwcccecccccwBk.", "kBwcceeeccccwBk.",
                          "kBweeeeeeeeewBk.", "kBwwwwwwwwwwwBk.", "kBBBBBBBBBBBBBk.",
                          "kBBGGGGGGGGBBBk.", "kBBGGkkGGGGBBBk.", "kBBGGkkGGGGBBBk.",
                          "kBBGGGGGGGGBBBk.", ".kkkkkkkkkkkkkk.", "................"};

constexpr Grid kDouble{"................", "................", "..........kkkk..",
                       ".........kk..kk.", ".............kk.", "kk....kk.....kk.",
                       ".kk..kk.....kk..", "..kkkk.....kk...", "...kk.....kk....",
                       "..kkkk...kk.....", ".kk..kk.kk......", "kk....kk.kkkkkk.",
                       "................", "................", "................"};

constexpr Grid kRoberts{"kkkkkkkkkkkkkkkk", "kkkkkkkkkkkkkkkw", "kkkkkkkkkkkkkwwk",
                        "kkkkkkkkkkkwwkkk", "kkkkkkkkkwwkkkkk", "kkkkkkkwwkkkkkkk",
                        "kkkkkwwkkkkkkkkk", "kkkwwkkkkkkkkkkk", "kwwkkkkrrrrkkkkk",
                        "wkkkkkkrkkkrkkkk", "kkkkkkkrkkkrkkkk", "kkkkkkkrrrrkkkkk",
                        "kkkkkkkrkkrkkkkk", "kkkkkkkrkkkrkkkk", "kkkkkkkrkkkkrkkk"};

constexpr Grid kSobel{"kkkkkkkkkkkkkkkk", "kkkkkkkkkkkkkkkw", "kkkkkkkkkkkkkwwk",
                      "kkkkkkkkkkkwwkkk", "kkkkkkkkkwwkkkkk", "kkkkkkkwwkkkkkkk",
                      "kkkkkwwkkkkkkkkk", "kkkwwkkkkkkkkkkk", "kwwkkkkkrrrrkkkk",
                      "wkkkkkkrkkkkkkkk", "kkkkkkkrkkkkkkkk", "kkkkkkkkrrrkkkkk",
                      "kkkkkkkkkkkrkkkk", "kkkkkkkkkkkrkkkk", "kkkkkkkrrrrkkkkk"};

constexpr Grid kBlur{"................", ".......B........", ".......B........", "......BbB.......",
                     "......BbB.......", ".....BbbbB......", ".....BcbbB......", "....BbcbbbB.....",
                     "....BcbbbbB.....", "...BbcbbbbbB....", "...BbcbbbbbB....", "...BbbbbbbbB....",
                     "....BbbbbbB.....", ".....BBBBB......", "................"};

constexpr Grid kSharpen{"..........y.....", "..........y.....", "........y.y.y...",
                        ".........yyy....", "......yyyywyyyy.", ".........yyy....",
                        "........wy.y.y..", ".......kkw.y....", "......kkk..y....",
                        ".....kkk........", "....kkk.........", "...kkk..........",
                        "..kkk...........", ".kkk............", ".kk............."};

constexpr Grid kEmboss{"................", "wwwwwwk.wwwwwwk.", "wGGGGdk.wGGGGdk.",
                       "wGGGGdk.wGGGGdk.", "wGGGGdk.wGGGGdk.", "wGGGGdk.wGGGGdk.",
                       "wddddddkwddddddk", ".kkkkkkk.kkkkkkk", "wwwwwwk.wwwwwwk.",
                       "wGGGGdk.wGGGGdk.", "wGGGGdk.wGGGGdk.", "wGGGGdk.wGGGGdk.",
                       "wGGGGdk.wGGGGdk.", "wddddddkwddddddk", ".kkkkkkk.kkkkkkk"};

constexpr Grid kWatercolor{"..............nn", ".............nnn", "............nnn.",
                           "...........nnn..", "..........nnn...", ".........nnn....",
                           "........GGG.....", ".......GGG......", "......bbG.......",
                           ".....bbbb.......", "....bbbb........", "...bbbb.........",
                           "..bbbb..........", ".cbbb...........", "ccc............."};

constexpr Grid kArrowRight{"................", "................", "........r.......",
                           "........rr......", "........rrr.....", "........rrrr....",
                           ".rrrrrrrrrrrr...", ".rrrrrrrrrrrrr..", ".rrrrrrrrrrrr...",
                           "........rrrr....", "........rrr.....", "........rr......",
                           "........r.......", "................", "................"};

constexpr Grid kOpenConfiguration{"....kkkkkkk.....", "....kwwwwwkk....", "....kwkkkwwwk...",
                                  "....kwwwwwwwk...", ".kkkkwkkkkkwk...", "kyyyykwwwwwwkkk.",
                                  "kyyyyykkkkkkkyk.", "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.",
                                  "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.",
                                  "kyyyyyyyyyyyyyk.", "kkkkkkkkkkkkkkk.", "................"};

constexpr Grid kAbsorption{"...........ddd..", "...........ddd..", ".......yy..ddd..",
                           "yyyyyyyyyy.ddd..", ".......yy..ddd..", "...........ddd..",
                           ".......yy..ddd..", "yyyyyyyyyy.ddd..", ".......yy..ddd..",
                           "...........ddd..", ".......yy..ddd..", "yyyyyyyyyy.ddd..",
                           ".......yy..ddd..", "...........ddd..", "...........ddd.."};

constexpr Grid kEmission{".......o........", ".......o........", "..o....o....o...",
                         "...o.......o....", "......yyy.......", ".....yyyyy......",
                         "....yyyyyyy.....", "ooo.yyyyyyy.ooo.", "....yyyyyyy.....",
                         ".....yyyyy......", "......yyy.......", "...o.......o....",
                         "..o....o....o...", ".......o........", ".......o........"};

constexpr Grid kAbout{"................", ".....yyyyy......", "....yyyyyyy.....",
                      "...yyy...yyy....", "...yyy...yyy....", "........yyy.....",
                      ".......yyy......", "......yyy.......", "......yyy.......",
                      "......yyy.......", "................", "......yyy.......",
                      "......yyy.......", "................", "................"};

static_assert(GridShapeOk(kNew) && GridShapeOk(kOpen) && GridShapeOk(kSaveImage) &&
              GridShapeOk(kDouble) && GridShapeOk(kRoberts) && GridShapeOk(kSobel) &&
              GridShapeOk(kBlur) && GridShapeOk(kSharpen) && GridShapeOk(kEmboss) &&
              GridShapeOk(kWatercolor) && GridShapeOk(kArrowRight) &&
              GridShapeOk(kOpenConfiguration) && GridShapeOk(kAbsorption) &&
              GridShapeOk(kEmission) && GridShapeOk(kAbout));

// --- computed images ----------------------------------------------------------------

void FramedArea(QImage& img, int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const bool edge = x == left || x == right || y == top || y == bottom;
            img.setPixel(x, y, edge ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
}

QImage GreyGradient() {
    QImage img = Blank();
    FramedArea(img, 0, 1, 15, 13);
    for (int y = 2; y <= 12; ++y) {
        for (int x = 1; x <= 14; ++x) {
            const int v = (x - 1) * 255 / 13;
            img.setPixel(x, y, qRgb(v, v, v));
        }
    }
    return img;
}

QImage HalfDisc() {
    QImage img = Blank();
    const double cx = 7.5;
    const double cy = 7.0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d <= 7.0) {
                const bool rim = d > 6.0;
                img.setPixel(x, y, rim || x < 8 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
        }
    }
    return img;
}

QImage RegularDots() {
    QImage img = Blank();
    FramedArea(img, 0, 1, 15, 13);
    for (int y = 3; y <= 11; y += 2) {
        for (int x = 2; x <= 13; x += 2) {
            img.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return img;
}

QImage IrregularDots() {
    QImage img = Blank();
    FramedArea(img, 0, 1, 15, 13);
    std::uint32_t state = 0x2545f491u;
    for (int y = 2; y <= 12; ++y) {
        for (int x = 1; x <= 14; ++x) {
            state = state * 1664525u + 1013904223u;
            if ((state >> 24) < 80) {
                img.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
    }
    return img;
}

QImage DottedRectangle() {
    QImage img = Blank();
    const int l = 1, t = 2, r = 14, b = 12;
    int step = 0;
    auto dot = [&](int x, int y) {
        if (step++ % 2 == 0) {
            img.setPixel(x, y, qRgb(0, 0, 0));
        }
    };
    for (int x = l; x <= r; ++x) {
        dot(x, t);
    }
    for (int y = t + 1; y <= b; ++y) {
        dot(r, y);
    }
    for (int x = r - 1; x >= l; --x) {
        dot(x, b);
    }
    for (int y = b - 1; y > t; --y) {
        dot(l, y);
    }
    return img;
}

QImage ShadedSphere() {
    QImage img = Blank();
    const double cx = 7.5, cy = 7.5, radius = 6.8;
    // Light from the upper left, a little towards the viewer.
    const double lx = -0.5, ly = -0.6, lz = 0.62;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double nx = (x + 0.5 - cx) / radius;
            const double ny = (y + 0.5 - cy) / radius;
            const double rr = nx * nx + ny * ny;
            if (rr > 1.0) {
                continue;
            }
            const double nz = std::sqrt(1.0 - rr);
            const double lambert = std::max(0.0, nx * lx + ny * ly + nz * lz);
            const int v = std::clamp(static_cast<int>(50 + 200 * lambert), 0, 255);
            img.setPixel(x, y, qRgb(v, v, v));
        }
    }
    return img;
}

// Three small zone squares: the whole picture, the window, the result.
QImage ZonesPicture(int size, bool page) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    auto fill = [&](int l, int t, int r, int b, QRgb c) {
        for (int y = std::max(0, t); y < std::min(size, b); ++y) {
            for (int x = std::max(0, l); x < std::min(size, r); ++x) {
                img.setPixel(x, y, c);
            }
        }
    };
    const int u = std::max(1, size / 16);
    if (page) {
        fill(3 * u, u, 13 * u, 15 * u, qRgb(0, 0, 0));
        fill(3 * u + 1, u + 1, 13 * u - 1, 15 * u - 1, qRgb(255, 255, 255));
        fill(5 * u, 5 * u, 11 * u, 11 * u, qRgb(70, 110, 200));
        fill(5 * u, 8 * u, 11 * u, 11 * u, qRgb(40, 150, 60));
        return img;
    }
    fill(0, 3 * u, 16 * u, 13 * u, qRgb(0, 0, 0));
    const QRgb colours[3] = {qRgb(70, 110, 200), qRgb(230, 170, 40), qRgb(160, 160, 160)};
    for (int i = 0; i < 3; ++i) {
        const int l = u + i * 5 * u;
        fill(l, 4 * u, l + 4 * u, 12 * u, colours[i]);
    }
    return img;
}

} // namespace

QImage ToolbarImage(int commandId) {
    switch (commandId) {
    case cmd::kFileNew:
        return FromGrid(kNew);
    case cmd::kFileOpen:
        return FromGrid(kOpen);
    case cmd::kSaveImage:
        return FromGrid(kSaveImage);
    case cmd::kDesaturate:
        return GreyGradient();
    case cmd::kInvert:
        return HalfDisc();
    case cmd::kOrderedDithering:
        return RegularDots();
    case cmd::kFloydSteinberg:
        return IrregularDots();
    case cmd::kDouble:
        return FromGrid(kDouble);
    case cmd::kRoberts:
        return FromGrid(kRoberts);
    case cmd::kSobel:
        return FromGrid(kSobel);
    case cmd::kBlur:
        return FromGrid(kBlur);
    case cmd::kSharpen:
        return FromGrid(kSharpen);
    case cmd::kEmboss:
        return FromGrid(kEmboss);
    case cmd::kWatercolor:
        return FromGrid(kWatercolor);
    case cmd::kCopyRight:
        return FromGrid(kArrowRight);
    case cmd::kCopyLeft:
        return Mirrored(kArrowRight);
    case cmd::kSelect:
        return DottedRectangle();
    case cmd::kOpenConfiguration:
        return FromGrid(kOpenConfiguration);
    case cmd::kEnableAbsorption:
        return WithRim(FromGrid(kAbsorption), PaletteColor('Y'));
    case cmd::kEnableEmission:
        return WithRim(FromGrid(kEmission), PaletteColor('Y'));
    case cmd::kRenderVolume:
        return ShadedSphere();
    case cmd::kAppAbout:
        return WithRim(FromGrid(kAbout), PaletteColor('Y'));
    default:
        return {};
    }
}

QImage MainIconImage(int size) {
    return ZonesPicture(size, false);
}

QImage DocumentIconImage(int size) {
    return ZonesPicture(size, true);
}
