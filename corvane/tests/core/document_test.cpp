/*
 * Tests the state a CCorvaneDoc holds and how its pictures move between members. Dirty and
 * ExpectClearState work as a pair: one spoils the members, the other describes the empty state
 * that construction and ClearAll must both produce. Further tests follow a picture from m_source
 * through ExtractSelection into m_zoneB, and between m_zoneB and m_zoneC in both directions. The
 * last one runs the filters through a single table to check how they size zone C.
 */
#include "raster_of.h"

#include "store/CCorvaneDoc.h"
#include "store/InvalidArgument.h"

#include <gtest/gtest.h>

using Color = CCorvaneDoc::Color;

namespace {

// Colours depend on both row and column, so a shifted or transposed copy is noticed. The casts
// wrap modulo 256: row 100 gives red 300 - 256 = 44.
Raster Patterned(int width, int height) {
    return RasterOf(width, height, [](int i, int j) {
        return Color(static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(j),
                     static_cast<std::uint8_t>(i ^ j));
    });
}

void ExpectClearState(const CCorvaneDoc& doc) {
    EXPECT_EQ(doc.m_source, Raster());
    EXPECT_EQ(doc.m_zoneA, Raster());
    EXPECT_EQ(doc.m_zoneB, Raster());
    EXPECT_EQ(doc.m_zoneC, Raster());
    EXPECT_EQ(doc.m_scratch, Raster());
    EXPECT_TRUE(doc.m_charges.empty());
    // The four tables are not empty in the cleared state: they keep 102 entries of zero or black,
    // whereas the charges and the graphs have no entries at all.
    EXPECT_EQ(doc.m_absorptionAfter, std::vector<double>(102, 0.0));
    EXPECT_EQ(doc.m_absorptionBefore, std::vector<double>(102, 0.0));
    const std::vector<CCorvaneDoc::FloatColor> black(102, CCorvaneDoc::FloatColor(0, 0, 0));
    EXPECT_EQ(doc.m_emissionAfter, black);
    EXPECT_EQ(doc.m_emissionBefore, black);
    EXPECT_TRUE(doc.m_absorptionGraph.empty());
    EXPECT_TRUE(doc.m_emissionGraphRed.empty());
    EXPECT_TRUE(doc.m_emissionGraphGreen.empty());
    EXPECT_TRUE(doc.m_emissionGraphBlue.empty());
    EXPECT_FALSE(doc.m_configLoaded);
    EXPECT_TRUE(doc.IsAbsorptionEnabled());
    EXPECT_TRUE(doc.IsEmissionEnabled());
}

// Puts something into every member that ClearAll resets.
void Dirty(CCorvaneDoc& doc) {
    // Needs a document whose tables still have their 102 entries, since some are changed by index.
    // Others get a wrong length, 7 or 3, so a reset that only zeroed the existing entries would
    // fail.
    doc.m_source = Patterned(5, 5);
    doc.m_zoneA = Patterned(5, 5);
    doc.m_zoneB = Patterned(2, 2);
    doc.m_zoneC = Patterned(2, 3);
    doc.m_scratch = Patterned(1, 1);
    doc.m_charges.push_back({0.5, 0.5, 0.5, 1.0});
    doc.m_absorptionAfter.assign(7, 1.0);
    doc.m_absorptionBefore[3] = 2.0;
    doc.m_emissionAfter[0] = CCorvaneDoc::FloatColor(1, 1, 1);
    doc.m_emissionBefore.resize(3);
    doc.m_absorptionGraph.push_back({0.0, 1.0});
    doc.m_emissionGraphRed.push_back({1.0, 1.0});
    doc.m_emissionGraphGreen.push_back({1.0, 1.0});
    doc.m_emissionGraphBlue.push_back({1.0, 1.0});
    doc.m_configLoaded = true;
    doc.SetAbsorptionEnabled(false);
    doc.SetEmissionEnabled(false);
}

} // namespace

TEST(CorvaneDocument, NewDocumentAndClearAllGiveTheEmptyState) {
    CCorvaneDoc doc;
    ExpectClearState(doc);
    // An empty initialiser must give zeros and not leave the fields undefined.
    EXPECT_EQ(CCorvaneDoc::Charge{}.q, 0.0);
    EXPECT_EQ(CCorvaneDoc::GraphPoint{}.y, 0.0);

    Dirty(doc);
    doc.ClearAll();
    ExpectClearState(doc);
}

TEST(CorvaneDocument, ResetVolumeDataLeavesPicturesAndSwitches) {
    CCorvaneDoc doc;
    Dirty(doc);
    // Only the charges, the tables, the graphs and the loaded flag go back to their empty state.
    // Pictures and the two switches must keep what Dirty gave them.
    doc.ResetVolumeData();
    EXPECT_EQ(doc.m_source, Patterned(5, 5));
    EXPECT_EQ(doc.m_zoneC, Patterned(2, 3));
    EXPECT_FALSE(doc.IsAbsorptionEnabled());
    EXPECT_FALSE(doc.IsEmissionEnabled());
    EXPECT_FALSE(doc.m_configLoaded);
    EXPECT_TRUE(doc.m_charges.empty());
    EXPECT_EQ(doc.m_absorptionAfter, std::vector<double>(102, 0.0));
    EXPECT_EQ(doc.m_emissionBefore.size(), 102u);
    EXPECT_TRUE(doc.m_emissionGraphBlue.empty());
}

TEST(CorvaneDocument, SelectionSizeAndFitScale) {
    struct Case {
        int width, height, selWidth, selHeight;
        double scale;
    };
    // Each selection side is limited to 350 by itself, while the scale is 350 over the longer side
    // and never above 1. So 1000 x 800 selects 350 x 350 but scales by 350 / 1000 = 0.35, and 100
    // x 1400 by 350 / 1400 = 0.25. The empty picture gives 1.
    const Case cases[] = {
        {700, 350, 350, 350, 0.5}, {351, 100, 350, 100, 350.0 / 351.0}, {350, 350, 350, 350, 1.0},
        {200, 100, 200, 100, 1.0}, {1000, 800, 350, 350, 0.35},         {100, 1400, 100, 350, 0.25},
        {0, 0, 0, 0, 1.0},
    };
    for (const Case& c : cases) {
        CCorvaneDoc doc;
        doc.m_source.Resize(c.width, c.height);
        EXPECT_EQ(doc.GetSelectionWidth(), c.selWidth) << c.width << "x" << c.height;
        EXPECT_EQ(doc.GetSelectionHeight(), c.selHeight) << c.width << "x" << c.height;
        EXPECT_EQ(doc.GetFitScale(), c.scale) << c.width << "x" << c.height;
    }
}

TEST(CorvaneDocument, ExtractSelectionCopiesTheWindow) {
    CCorvaneDoc doc;
    doc.m_source = Patterned(200, 100);
    // This source is smaller than 350 both ways, so the window is the whole picture and zone B
    // equals it.
    doc.ExtractSelection(0, 0);
    EXPECT_EQ(doc.m_zoneB, doc.m_source);

    doc.m_source = Patterned(1000, 800);
    // Corners are row first, then column. In 1000 x 800 the last one that fits is row 800 - 350 =
    // 450, column 1000 - 350 = 650.
    const std::pair<int, int> corners[] = {{0, 0}, {450, 650}, {17, 301}};
    for (auto [row, column] : corners) {
        doc.ExtractSelection(row, column);
        ASSERT_EQ(doc.m_zoneB.GetWidth(), 350);
        ASSERT_EQ(doc.m_zoneB.GetHeight(), 350);
        // The samples include the first and last row and column of the window, where an error of
        // one would show.
        for (int i : {0, 1, 200, 349}) {
            for (int j : {0, 5, 349}) {
                EXPECT_EQ(doc.m_zoneB.GetPixel(i, j), doc.m_source.GetPixel(row + i, column + j));
            }
        }
    }
}

TEST(CorvaneDocument, ExtractSelectionOutsideIsRefusedBeforeAnyChange) {
    CCorvaneDoc doc;
    doc.m_source = Patterned(1000, 400);
    doc.m_zoneB = Patterned(3, 3);
    // For 1000 x 400 the valid rows are 0..50 and the valid columns 0..650, so 51 and 651 are just
    // outside. Adding 350 to 2147483647 would overflow an int, so the range check must not depend
    // on such a sum.
    const std::pair<int, int> outside[] = {{-1, 0},  {0, -1},         {51, 0},
                                           {0, 651}, {2147483647, 0}, {0, 2147483647}};
    for (auto [row, column] : outside) {
        EXPECT_THROW(doc.ExtractSelection(row, column), InvalidArgumentError)
            << row << "," << column;
        EXPECT_EQ(doc.m_zoneB, Patterned(3, 3));
    }
    doc.ExtractSelection(50, 650); // the last valid corner
    // The window's last pixel is the source's last one: 50 + 349 = 399 and 650 + 349 = 999.
    EXPECT_EQ(doc.m_zoneB.GetPixel(349, 349), doc.m_source.GetPixel(399, 999));
}

TEST(CorvaneDocument, CopiesBetweenZonesBAndC) {
    CCorvaneDoc doc;
    doc.m_zoneC = Patterned(4, 4);
    // Copying an empty zone is allowed and empties the target as well; the old 4 x 4 picture must
    // not survive.
    doc.CopyToRight(); // zone B is empty
    EXPECT_EQ(doc.m_zoneC, Raster());

    doc.m_zoneB = Patterned(3, 2);
    doc.CopyToRight();
    EXPECT_EQ(doc.m_zoneC, Patterned(3, 2));
    doc.m_zoneC.SetPixel(0, 0, Color(1, 1, 1));
    EXPECT_EQ(doc.m_zoneB, Patterned(3, 2)); // a copy, not shared

    doc.CopyToLeft();
    EXPECT_EQ(doc.m_zoneB.GetPixel(0, 0), Color(1, 1, 1));
}

// The zone C protocol of every filter, in one table: zone C is sized from
// zone B (twice it for Double), and an empty zone B gives an empty zone C
// (and an empty intermediate picture), whatever zone C held before.
TEST(ZoneCProtocol, EveryFilterSizesZoneCFromZoneB) {
    // Lambdas without captures convert to a plain function pointer, so filters with and without
    // arguments fit into the same table.
    struct Filter {
        const char* name;
        void (*run)(CCorvaneDoc&);
        int scale;
        bool usesScratch;
    };
    const Filter filters[] = {
        {"Desaturate", [](CCorvaneDoc& d) { d.Desaturate(); }, 1, false},
        {"Invert", [](CCorvaneDoc& d) { d.Invert(); }, 1, false},
        {"OrderedDither", [](CCorvaneDoc& d) { d.OrderedDither(); }, 1, false},
        {"FloydSteinbergDither", [](CCorvaneDoc& d) { d.FloydSteinbergDither(2, 3, 4); }, 1, false},
        {"DoubleSize", [](CCorvaneDoc& d) { d.DoubleSize(); }, 2, false},
        {"FindEdgesRoberts", [](CCorvaneDoc& d) { d.FindEdgesRoberts(15); }, 1, false},
        {"FindEdgesSobel", [](CCorvaneDoc& d) { d.FindEdgesSobel(15); }, 1, false},
        {"Blur", [](CCorvaneDoc& d) { d.Blur(); }, 1, false},
        {"Sharpen", [](CCorvaneDoc& d) { d.Sharpen(); }, 1, false},
        {"Emboss", [](CCorvaneDoc& d) { d.Emboss(); }, 1, true},
        {"Watercolor", [](CCorvaneDoc& d) { d.Watercolor(); }, 1, true},
    };
    for (const Filter& filter : filters) {
        SCOPED_TRACE(filter.name);
        CCorvaneDoc doc;
        doc.m_zoneB = NoiseOf(7, 5, 3);
        // Zone C starts with a size that matches neither 7 x 5 nor its double, so a filter that
        // forgot to resize cannot pass by chance.
        doc.m_zoneC = NoiseOf(3, 2, 1);
        filter.run(doc);
        EXPECT_EQ(doc.m_zoneC.GetWidth(), 7 * filter.scale);
        EXPECT_EQ(doc.m_zoneC.GetHeight(), 5 * filter.scale);

        // The second run empties zone B but refills zone C and the scratch picture, so finding
        // them empty afterwards is the work of the filter and not left over.
        doc.m_zoneB = Raster();
        doc.m_zoneC = NoiseOf(3, 2, 1);
        doc.m_scratch = NoiseOf(2, 3, 2);
        filter.run(doc);
        EXPECT_EQ(doc.m_zoneC, Raster());
        // For the other filters nothing is asserted about m_scratch, which they may leave as it
        // was.
        if (filter.usesScratch) {
            EXPECT_EQ(doc.m_scratch, Raster());
        }
    }
}
