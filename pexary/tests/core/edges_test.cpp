#include "filters/EdgeParams.h"
#include "support/FilterPictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace filtertest;

namespace {

Filter sobel(int level) {
    return [level](ImageZones& z, ZoneSurface& s) { z.setPictureC(SobelEdges(z, level), s); };
}
Filter roberts(int level) {
    return [level](ImageZones& z, ZoneSurface& s) { z.setPictureC(RobertsEdges(z, level), s); };
}
Filter matrix(int level) {
    return [level](ImageZones& z, ZoneSurface& s) { z.setPictureC(MatrixEdges(z, level), s); };
}

const Color white = grey(255);
const Color black = grey(0);

// The picture C as text, one character per pixel ('#' white, '.' black,
// '?' anything else), rows top to bottom separated by '/'.
std::string shape(const Grid& c) {
    std::string out;
    for (int y = 0; y < c.height(); ++y) {
        if (y > 0)
            out += '/';
        for (int x = 0; x < c.width(); ++x)
            out += c[x][y] == white ? '#' : c[x][y] == black ? '.' : '?';
    }
    return out;
}

ImageZones verticalStep(int w, int h, int stepAt, Color right) {
    return zonesWithB(w, h, [=](int x, int) { return x < stepAt ? black : right; });
}

ImageZones dot(int w, int h, int dx, int dy) {
    return zonesWithB(w, h, [=](int x, int y) { return x == dx && y == dy ? white : black; });
}

TEST(EdgeDetection, Shapes) {
    struct Case {
        const char* name;
        std::function<ImageZones()> picture;
        Filter filter;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"sobel flat, level 0", [] { return flatB(4, 3, rgb(10, 200, 30)); }, sobel(0),
         "..../..../...."},
        {"roberts flat, level 0", [] { return flatB(4, 3, rgb(10, 200, 30)); }, roberts(0),
         "..../..../...."},
        // |Gx| = 4 * 255 = 1020 in the two columns beside the step, not in
        // the first and last rows.
        {"sobel step 0 -> 255, level 200", [] { return verticalStep(6, 4, 3, white); }, sobel(200),
         "....../..##../..##../......"},
        {"sobel step, level 1019", [] { return verticalStep(6, 4, 3, white); }, sobel(1019),
         "....../..##../..##../......"},
        {"sobel step, equal to the level is black", [] { return verticalStep(6, 4, 3, white); },
         sobel(1020), "....../....../....../......"},
        // The grey of pure red is 76, so |Gx| = 304.
        {"sobel step to red, level 303", [] { return verticalStep(5, 3, 2, rgb(255, 0, 0)); },
         sobel(303), "...../.##../....."},
        {"sobel step to red, level 304", [] { return verticalStep(5, 3, 2, rgb(255, 0, 0)); },
         sobel(304), "...../...../....."},
        // A step of 200 gives 800: the Enter path can put the level above 500.
        {"sobel step 0 -> 200, level 900", [] { return verticalStep(5, 3, 2, grey(200)); },
         sobel(900), "...../...../....."},
        {"sobel narrower than 3", [] { return verticalStep(2, 4, 1, white); }, sobel(0),
         "../../../.."},
        // v = 255 at the dot and at its neighbours up, left and up-left.
        {"roberts dot, level 254", [] { return dot(5, 4, 2, 2); }, roberts(254),
         "...../.##../.##../....."},
        {"roberts dot, level 255", [] { return dot(5, 4, 2, 2); }, roberts(255),
         "...../...../...../....."},
        {"roberts dot in the corner", [] { return dot(3, 3, 0, 0); }, roberts(0), "#../.../..."},
        {"roberts one column", [] { return verticalStep(1, 3, 0, white); }, roberts(0), "././."},
        // Flat grey c: 4 inside, c + 3 along the sides, c + 1 in the corners.
        {"matrix flat 45, level 45: a full frame", [] { return flatB(5, 4, grey(45)); }, matrix(45),
         "#####/#...#/#...#/#####"},
        {"matrix flat 43, level 45: sides without corners", [] { return flatB(5, 4, grey(43)); },
         matrix(45), ".###./#...#/#...#/.###."},
        {"matrix flat 44, level 45: sides without corners", [] { return flatB(5, 4, grey(44)); },
         matrix(45), ".###./#...#/#...#/.###."},
        {"matrix flat 42, level 45", [] { return flatB(5, 4, grey(42)); }, matrix(45),
         "...../...../...../....."},
        {"matrix flat 100, level 3: the inside gives 4", [] { return flatB(3, 3, grey(100)); },
         matrix(3), "###/###/###"},
        {"matrix flat 100, level 4", [] { return flatB(3, 3, grey(100)); }, matrix(4),
         "###/#.#/###"},
        {"matrix flat 0, level 0", [] { return flatB(3, 3, grey(0)); }, matrix(0), ".../.../..."},
        // Signed, no absolute value: a dark pixel among bright ones gives a
        // negative response and stays black even at level 0.
        {"matrix dark dot, level 0",
         [] {
             return zonesWithB(3, 3, [](int x, int y) { return x == 1 && y == 1 ? black : white; });
         },
         matrix(0), "###/#.#/###"},
        // Unclamped: a flat 254 gives 257 along the sides.
        {"matrix flat 254, level 256", [] { return flatB(4, 4, grey(254)); }, matrix(256),
         ".##./#..#/#..#/.##."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageZones zones = c.picture();
        EXPECT_EQ(shape(run(zones, c.filter)), std::string(c.expected));
    }
}

} // namespace
