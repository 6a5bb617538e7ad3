#include "res/ToolbarImages.h"

#include "ui/CommandIds.h"

#include <QPainter>

#include <array>

// Toolbar button images as pixel art: one character per pixel, 16 per row,
// 15 rows. Drawn here so the buttons stay crisp and need no image files.

namespace {

using Art = std::array<const char*, 15>;

QRgb paletteColour(char c) {
    switch (c) {
    case 'k':
        return qRgb(0, 0, 0);
    case 'w':
        return qRgb(255, 255, 255);
    case 'L':
        return qRgb(192, 192, 192);
    case 'G':
        return qRgb(128, 128, 128);
    case 'D':
        return qRgb(64, 64, 64);
    case 'r':
        return qRgb(255, 0, 0);
    case 'R':
        return qRgb(128, 0, 0);
    case 'g':
        return qRgb(0, 255, 0);
    case 'E':
        return qRgb(0, 128, 0);
    case 'b':
        return qRgb(0, 0, 255);
    case 'B':
        return qRgb(0, 0, 128);
    case 'y':
        return qRgb(255, 255, 0);
    case 'Y':
        return qRgb(192, 160, 0);
    case 'c':
        return qRgb(0, 255, 255);
    case 'm':
        return qRgb(255, 0, 255);
    case 'o':
        return qRgb(255, 128, 0);
    case 'n':
        return qRgb(128, 64, 0);
    case 's':
        return qRgb(128, 192, 255);
    case 'p':
        return qRgb(255, 192, 192);
    // The grey levels black and white gives pure red, green and blue.
    case '1':
        return qRgb(76, 76, 76);
    case '2':
        return qRgb(150, 150, 150);
    case '3':
        return qRgb(29, 29, 29);
    default:
        return qRgba(0, 0, 0, 0);
    }
}

constexpr Art kNew = {{
    "................",
    "..kkkkkkkk......",
    "..kwwwwwwkk.....",
    "..kwwwwwwkwk....",
    "..kwwwwwwkwwk...",
    "..kwwwwwwkkkkk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kkkkkkkkkkkk..",
    "................",
}};

constexpr Art kOpen = {{
    "................",
    "................",
    ".kkkk...........",
    "kYYYYk..........",
    "kYYYYYkkkkkkk...",
    "kYYYYYYYYYYYk...",
    "kYYYkkkkkkkkkkk.",
    "kYYkyyyyyyyyyyk.",
    "kYYkyyyyyyyyyk..",
    "kYkyyyyyyyyyyk..",
    "kYkyyyyyyyyyk...",
    "kkyyyyyyyyyyk...",
    "kkkkkkkkkkkk....",
    "................",
    "................",
}};

constexpr Art kSaveAs = {{
    "................",
    ".kkkkkkkkkkkkk..",
    ".kBBwwwwwwwwBk..",
    ".kBBwwwwwwwwBk..",
    ".kBBwwwwwwwwBk..",
    ".kBBwwwwwwwwBk..",
    ".kBBBBBBBBBBBk..",
    ".kBBBBBBBBBBBk..",
    ".kBBLLLLLLLBBk..",
    ".kBBLLLLkLLBBk..",
    ".kBBLLLLkLLBBk..",
    ".kBBLLLLkLLBBk..",
    ".kkkkkkkkkkkkk..",
    "................",
    "................",
}};

constexpr Art kSelect = {{
    "kk.kk.kk.kk.kk..",
    "k............k..",
    "................",
    "k............k..",
    "k............k..",
    "................",
    "k............k..",
    "k......k.....k..",
    ".......kk.......",
    "k......kwk...k..",
    "kk.kk.kkwwkk.k..",
    ".......kwwwk....",
    ".......kwwwwk...",
    ".......kwkkk....",
    ".......kk.......",
}};

constexpr Art kCopyBC = {{
    "................",
    "................",
    "................",
    "BBB..........BBB",
    "B..B........B...",
    "B..B....r...B...",
    "B..B.rrrrr..B...",
    "BBB..rrrrrr.B...",
    "B..B.rrrrr..B...",
    "B..B....r...B...",
    "B..B........B...",
    "BBB..........BBB",
    "................",
    "................",
    "................",
}};

constexpr Art kCopyCB = {{
    "................",
    "................",
    "................",
    "BBB..........BBB",
    "B..B........B...",
    "B..B...r....B...",
    "B..B..rrrrr.B...",
    "BBB..rrrrrr.B...",
    "B..B..rrrrr.B...",
    "B..B...r....B...",
    "B..B........B...",
    "BBB..........BBB",
    "................",
    "................",
    "................",
}};

constexpr Art kBW = {{
    "................",
    ".kkkkkkkkkkkkkk.",
    ".krrrrrr222222k.",
    ".krrrrrr222222k.",
    ".krrrrrr222222k.",
    ".krrrrrr222222k.",
    ".kgggggg111111k.",
    ".kgggggg111111k.",
    ".kgggggg111111k.",
    ".kgggggg111111k.",
    ".kbbbbbb333333k.",
    ".kbbbbbb333333k.",
    ".kbbbbbb333333k.",
    ".kkkkkkkkkkkkkk.",
    "................",
}};

constexpr Art kNegative = {{
    "................",
    ".kkkkkkkkkkkkkk.",
    ".krrrrrrcccccck.",
    ".krrrrrrcccccck.",
    ".krrrrrrcccccck.",
    ".krrrrrrcccccck.",
    ".kggggggmmmmmmk.",
    ".kggggggmmmmmmk.",
    ".kggggggmmmmmmk.",
    ".kggggggmmmmmmk.",
    ".kbbbbbbyyyyyyk.",
    ".kbbbbbbyyyyyyk.",
    ".kbbbbbbyyyyyyk.",
    ".kkkkkkkkkkkkkk.",
    "................",
}};

constexpr Art kDelR = {{
    "................",
    "..kk.rrrrrr.kk..",
    "...kkrrrrrrkk...",
    "..rrkkrrrrkkrr..",
    "..rrrkkrrkkrrr..",
    ".rrrrrkkkkrrrrr.",
    ".rrrrrrkkrrrrrr.",
    ".rrrrrkkkkrrrrr.",
    ".rrrrkkrrkkrrrr.",
    ".rrrkkrrrrkkrrr.",
    "..rkkrrrrrrkkr..",
    "..kkrrrrrrrrkk..",
    ".kkrrrrrrrrrrkk.",
    ".....rrrrrr.....",
    "................",
}};

constexpr Art kDelG = {{
    "................",
    "..kk.gggggg.kk..",
    "...kkggggggkk...",
    "..ggkkggggkkgg..",
    "..gggkkggkkggg..",
    ".gggggkkkkggggg.",
    ".ggggggkkgggggg.",
    ".gggggkkkkggggg.",
    ".ggggkkggkkgggg.",
    ".gggkkggggkkggg.",
    "..gkkggggggkkg..",
    "..kkggggggggkk..",
    ".kkggggggggggkk.",
    ".....gggggg.....",
    "................",
}};

constexpr Art kDelB = {{
    "................",
    "..kk.bbbbbb.kk..",
    "...kkbbbbbbkk...",
    "..bbkkbbbbkkbb..",
    "..bbbkkbbkkbbb..",
    ".bbbbbkkkkbbbbb.",
    ".bbbbbbkkbbbbbb.",
    ".bbbbbkkkkbbbbb.",
    ".bbbbkkbbkkbbbb.",
    ".bbbkkbbbbkkbbb.",
    "..bkkbbbbbbkkb..",
    "..kkbbbbbbbbkk..",
    ".kkbbbbbbbbbbkk.",
    ".....bbbbbb.....",
    "................",
}};

constexpr Art kThreshold = {{
    ".kkkkkkkkkkkkkk.",
    ".kkkDDD1GG2LLwwk",
    ".kkkDDD1GG2LLwwk",
    ".kkkDDD1GG2LLwwk",
    ".kkkDDD1GG2LLwwk",
    ".kkkkkkkkkkkkkkk",
    ".k..............",
    ".kkkkkkkkkkkkkkk",
    ".kkkkkkkwwwwwwwk",
    ".kkkkkkkwwwwwwwk",
    ".kkkkkkkwwwwwwwk",
    ".kkkkkkkwwwwwwwk",
    ".kkkkkkkkkkkkkkk",
    "................",
    "................",
}};

constexpr Art kFloyd = {{
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kkkkwkwwwwwwwk.",
    ".kkkwwkkkwkwwwk.",
    ".kkwkkwkkwwwwwk.",
    ".kkkkkkwkkwwwwk.",
    ".kkkkwkkwwwwwwk.",
    ".kkkkkkwkkwwwwk.",
    ".kkkkwkkwwwwwwk.",
    ".kkkkkwwkkkkwwk.",
    ".kkkkwwwwwwwwwk.",
    ".kkkkkkkkwkwwwk.",
    ".kkkwkwwwwwwwwk.",
    ".kkkkkkkkkkkkkk.",
    "................",
}};

constexpr Art kOrdered = {{
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kwkwkwkwkwwwwk.",
    ".kkkkkkwkwkwkwk.",
    ".kkkwkwkwwwwwwk.",
    ".kkkkkkwkwkwwwk.",
    ".kwkwkwkwkwwwwk.",
    ".kkkkkkwkwkwkwk.",
    ".kkkwkwkwwwwwwk.",
    ".kkkkkkwkwkwwwk.",
    ".kwkwkwkwkwwwwk.",
    ".kkkkkkwkwkwkwk.",
    ".kkkwkwkwwwwwwk.",
    ".kkkkkkkkkkkkkk.",
    "................",
}};

constexpr Art kZoom = {{
    "....kkkk........",
    "..kkwwwwkk......",
    ".kwwssssswk.....",
    ".kwssssssswk....",
    "kwssssssssswk...",
    "kwssssssssswk...",
    "kwssssssssswk...",
    "kwssssssssswk...",
    ".kwssssssswk....",
    ".kwwssssswwk....",
    "..kkwwwwkkkkk...",
    "....kkkk..kkkk..",
    "...........kkkk.",
    "............kkkk",
    ".............kk.",
}};

constexpr Art kBlur = {{
    "................",
    ".....LLLLLL.....",
    "...LLGGGGGGLL...",
    "..LGGGDDDDGGGL..",
    "..LGGDDDDDDGGL..",
    ".LGGDDkkkkDDGGL.",
    ".LGDDkkkkkkDDGL.",
    ".LGDDkkkkkkDDGL.",
    ".LGDDkkkkkkDDGL.",
    ".LGGDDkkkkDDGGL.",
    "..LGGDDDDDDGGL..",
    "..LGGGDDDDGGGL..",
    "...LLGGGGGGLL...",
    ".....LLLLLL.....",
    "................",
}};

constexpr Art kSharp = {{
    "................",
    ".......kk.......",
    ".......kk.......",
    "......kwwk......",
    "......kwwk......",
    ".....kwkkwk.....",
    ".....kwkkwk.....",
    "....kwkkkkwk....",
    "....kwkkkkwk....",
    "...kwkkkkkkwk...",
    "...kwkkkkkkwk...",
    "..kwkkkkkkkkwk..",
    "..kwwwwwwwwwwk..",
    ".kkkkkkkkkkkkkk.",
    "................",
}};

constexpr Art kSpecial = {{
    "................",
    ".kk..........kk.",
    ".k............k.",
    ".k.bb.bb.bb...k.",
    ".k.bb.bb.bb...k.",
    ".k............k.",
    ".k.bb.rr.bb...k.",
    ".k.bb.rr.bb...k.",
    ".k............k.",
    ".k.bb.bb.bb...k.",
    ".k.bb.bb.bb...k.",
    ".k............k.",
    ".kk..........kk.",
    "................",
    "................",
}};

constexpr Art kEmboss1 = {{
    "wwwwwwwwwwwwwww.",
    "wwwwwwwwwwwwwwD.",
    "wwLLLLLLLLLLLDD.",
    "wwLLL..G.LLLLDD.",
    "wwLLL.GG.LLLLDD.",
    "wwLLL..G.LLLLDD.",
    "wwLLL..G.LLLLDD.",
    "wwLLL..G.LLLLDD.",
    "wwLLL..G.LLLLDD.",
    "wwLLL.GGGLLLLDD.",
    "wwLLLLLLLLLLLDD.",
    "wwLLLLLLLLLLLDD.",
    "wDDDDDDDDDDDDDD.",
    "DDDDDDDDDDDDDDD.",
    "................",
}};

constexpr Art kEmboss2 = {{
    "wwwwwwwwwwwwwww.",
    "wwwwwwwwwwwwwwD.",
    "wwLLLLLLLLLLLDD.",
    "wwLLL.GG.LLLLDD.",
    "wwLLLG..GLLLLDD.",
    "wwLLL...GLLLLDD.",
    "wwLLL..G.LLLLDD.",
    "wwLLL.G..LLLLDD.",
    "wwLLLG...LLLLDD.",
    "wwLLLGGGGLLLLDD.",
    "wwLLLLLLLLLLLDD.",
    "wwLLLLLLLLLLLDD.",
    "wDDDDDDDDDDDDDD.",
    "DDDDDDDDDDDDDDD.",
    "................",
}};

constexpr Art kWater = {{
    "...........nn...",
    "..........nnn...",
    ".........nnn....",
    "........nnn.....",
    ".......nnn......",
    "......LLL.......",
    ".....kkL........",
    "....kbbk........",
    "...kbbbk........",
    "..kbbbk.........",
    "..bbbk..........",
    ".bsbb...........",
    "bsssbb..rr.yy...",
    ".bbbb..rrrryyyy.",
    ".......rrr..yy..",
}};

constexpr Art kGamma = {{
    "................",
    ".k..............",
    ".k............r.",
    ".k............r.",
    ".k...........r..",
    ".k...........r..",
    ".k..........r...",
    ".k.........r....",
    ".k........r.....",
    ".k.......r......",
    ".k......r.......",
    ".k....rr........",
    ".krrrr..........",
    ".kkkkkkkkkkkkkk.",
    "................",
}};

constexpr Art kBright = {{
    ".......o........",
    "..o....o....o...",
    "...o...o...o....",
    "....o.kkk.o.....",
    ".....kyyyk......",
    "....kyyyyyk.....",
    "ooo.kyyyyyk.ooo.",
    "....kyyyyyk.....",
    ".....kyyyk......",
    "....o.kkk.o.....",
    "...o...o...o....",
    "..o....o....o...",
    ".......o........",
    "................",
    "................",
}};

constexpr Art kContrast = {{
    "................",
    ".....kkkkkk.....",
    "...kkwwwkkkkk...",
    "..kwwwwwkkkkkk..",
    "..kwwwwwkkkkkk..",
    ".kwwwwwwkkkkkkk.",
    ".kwwwwwwkkkkkkk.",
    ".kwwwwwwkkkkkkk.",
    ".kwwwwwwkkkkkkk.",
    ".kwwwwwwkkkkkkk.",
    "..kwwwwwkkkkkk..",
    "..kwwwwwkkkkkk..",
    "...kkwwwkkkkk...",
    ".....kkkkkk.....",
    "................",
}};

constexpr Art kEdgeM = {{
    "kkkkkkkkkkkkkkkk",
    "kkkkkkkkkkkkkkkk",
    "kkwwwwwwwwkkkkkk",
    "kkwkkkkkkwkkkkkk",
    "kkwkkkkkkwkkkkkk",
    "kkwkkkkkkwwwwkkk",
    "kkwkkkkkkkkkwkkk",
    "kkwkkkkkkkkkwkkk",
    "kkwkkkkkkkkkwkkk",
    "kkwwwwwkkkkkykyk",
    "kkkkkkwkkkkkyyyk",
    "kkkkkkwwwwwwykyk",
    "kkkkkkkkkkkkykyk",
    "kkkkkkkkkkkkykyk",
    "kkkkkkkkkkkkkkkk",
}};

constexpr Art kEdgeR = {{
    "kkkkkkkkkkkkkkkk",
    "kkkkkkkkkkkkkkkk",
    "kkwwwwwwwwkkkkkk",
    "kkwkkkkkkwkkkkkk",
    "kkwkkkkkkwkkkkkk",
    "kkwkkkkkkwwwwkkk",
    "kkwkkkkkkkkkwkkk",
    "kkwkkkkkkkkkwkkk",
    "kkwkkkkkkkkkwkkk",
    "kkwwwwwkkkkkyykk",
    "kkkkkkwkkkkkykyk",
    "kkkkkkwwwwwwyykk",
    "kkkkkkkkkkkkykyk",
    "kkkkkkkkkkkkykyk",
    "kkkkkkkkkkkkkkkk",
}};

constexpr Art kEdgeS = {{
    "kkkkkkkkkkkkkkkk",
    "kkkkkkkkkkkkkkkk",
    "kkwwwwwwwwkkkkkk",
    "kkwkkkkkkwkkkkkk",
    "kkwkkkkkkwkkkkkk",
    "kkwkkkkkkwwwwkkk",
    "kkwkkkkkkkkkwkkk",
    "kkwkkkkkkkkkwkkk",
    "kkwkkkkkkkkkwkkk",
    "kkwwwwwkkkkkkyyk",
    "kkkkkkwkkkkkykkk",
    "kkkkkkwwwwwwkykk",
    "kkkkkkkkkkkkkkyk",
    "kkkkkkkkkkkkyykk",
    "kkkkkkkkkkkkkkkk",
}};

constexpr Art kConfig = {{
    "................",
    "..kkkkkkkkk.....",
    "..kwwwwwwwkk....",
    "..kwrrrrwwkwk...",
    "..kwwwwwwwkkkk..",
    "..kwggggggwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwbbbbbbbwwk..",
    "..kwwwwwwwwwwk..",
    "..kwGGGGGwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwGGGGGGGwwk..",
    "..kwwwwwwwwwwk..",
    "..kkkkkkkkkkkk..",
    "................",
}};

constexpr Art kAbsorb = {{
    "................",
    "......BBBBBBBB..",
    ".....BssssssBB..",
    "....BssssssBsB..",
    "...BBBBBBBBssB..",
    "...BssssssBssB..",
    "yyyBssssssBssB..",
    "yyyyyyYYYYYYYYY.",
    "yyyBssssssBssB..",
    "...BssssssBsB...",
    "...BssssssBB....",
    "...BBBBBBBB.....",
    "................",
    "................",
    "................",
}};

constexpr Art kEmission = {{
    "......r.........",
    "..b...r...g.....",
    "...b..r..g......",
    "....b.r.g.......",
    ".....kkk........",
    "gggg.kwk.bbbb...",
    ".....kkk........",
    "....r.b.r.......",
    "...r..b..r......",
    "..r...b...g.....",
    "......b....g....",
    "................",
    "................",
    "................",
    "................",
}};

constexpr Art kRun = {{
    "................",
    "...kk...........",
    "...kEk..........",
    "...kgEk.........",
    "...kggEk........",
    "...kgggEk.......",
    "...kggggEk......",
    "...kgggggEk.....",
    "...kggggEk......",
    "...kgggEk.......",
    "...kggEk........",
    "...kgEk.........",
    "...kEk..........",
    "...kk...........",
    "................",
}};

constexpr Art kAbout = {{
    "................",
    ".....BBBBBB.....",
    "....BBBBBBBB....",
    "...BBB....BBB...",
    "...BBB....BBB...",
    "..........BBB...",
    ".........BBB....",
    "........BBB.....",
    ".......BBB......",
    ".......BBB......",
    "................",
    ".......BBB......",
    ".......BBB......",
    "................",
    "................",
}};
const Art* artFor(int commandId) {
    switch (commandId) {
    case ID_FILE_NEW:
        return &kNew;
    case ID_FILE_OPEN:
        return &kOpen;
    case ID_FILE_SAVE_AS:
        return &kSaveAs;
    case ID_SELECT:
        return &kSelect;
    case ID_COPY_B_TO_C:
        return &kCopyBC;
    case ID_COPY_C_TO_B:
        return &kCopyCB;
    case ID_BLACK_AND_WHITE:
        return &kBW;
    case ID_NEGATIVE:
        return &kNegative;
    case ID_DELETE_R_CANAL:
        return &kDelR;
    case ID_DELETE_G_CANAL:
        return &kDelG;
    case ID_DELETE_B_CANAL:
        return &kDelB;
    case ID_THRESHOLD_DITHERING:
        return &kThreshold;
    case ID_FLOYD_STEINBERG:
        return &kFloyd;
    case ID_ORDERED_DITHERING:
        return &kOrdered;
    case ID_ZOOM:
        return &kZoom;
    case ID_BLUR:
        return &kBlur;
    case ID_SHARPNESS:
        return &kSharp;
    case ID_SPECIAL:
        return &kSpecial;
    case ID_EMBOSS_1:
        return &kEmboss1;
    case ID_EMBOSS_2:
        return &kEmboss2;
    case ID_WATERCOLOR:
        return &kWater;
    case ID_GAMMA_CORRECTION:
        return &kGamma;
    case ID_BRIGHTNESS:
        return &kBright;
    case ID_CONTRAST:
        return &kContrast;
    case ID_MATRIX_EDGES:
        return &kEdgeM;
    case ID_ROBERTS_EDGES:
        return &kEdgeR;
    case ID_SOBEL_EDGES:
        return &kEdgeS;
    case ID_OPEN_CONFIG_FILE:
        return &kConfig;
    case ID_ABSORPTION:
        return &kAbsorb;
    case ID_EMISSION:
        return &kEmission;
    case ID_RUN:
        return &kRun;
    case ID_APP_ABOUT:
        return &kAbout;
    default:
        return nullptr;
    }
}

} // namespace

QImage toolbarImage(int commandId) {
    const Art* art = artFor(commandId);
    if (!art)
        return {};
    QImage image(16, 15, QImage::Format_ARGB32);
    for (int y = 0; y < 15; ++y) {
        const char* row = (*art)[y];
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, paletteColour(row[x]));
    }
    return image;
}

QImage applicationIcon() {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    const QColor sky(128, 192, 255), grass(0, 160, 0), sun(255, 208, 0);
    // A grey version of a colour, for the filtered zone.
    auto grey = [](const QColor& c) {
        const int y = int(0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() + 0.5);
        return QColor(y, y, y);
    };
    p.fillRect(QRect(0, 6, 32, 20), QColor(255, 255, 255));
    p.setPen(QColor(0, 0, 0));
    p.drawRect(QRect(0, 6, 31, 19));
    // Zone A: the whole landscape, small sun.
    const QRect a(2, 10, 8, 12);
    p.fillRect(a, sky);
    p.fillRect(QRect(a.left(), a.top() + 8, a.width(), 4), grass);
    p.fillRect(QRect(a.left() + 5, a.top() + 2, 2, 2), sun);
    // Zone B: the sun at full size; zone C: the same in grey.
    for (int i = 0; i < 2; ++i) {
        const QRect z(12 + i * 10, 10, 8, 12);
        p.fillRect(z, i == 0 ? sky : grey(sky));
        p.fillRect(QRect(z.left() + 2, z.top() + 3, 4, 4), i == 0 ? sun : grey(sun));
        p.fillRect(QRect(z.left(), z.top() + 10, z.width(), 2), i == 0 ? grass : grey(grass));
    }
    // The selection frame over zone A.
    p.setPen(QColor(0, 0, 0));
    p.drawRect(QRect(a.left() + 3, a.top() + 1, 4, 4));
    return icon;
}
