// Page frame search on hand-drawn pages: the frame test's boundary, margins,
// an emptied working rectangle and the marking of dark frame edges.
#include <gtest/gtest.h>

#include "BasePage.h"

namespace vrx {
namespace {

using vrxtest::Draw;
using vrxtest::Drawing;
using vrxtest::PutDrawing;

// Frame foreground: 1 to 60 and 250 to 254; white paper 255 and gray 100
// are not in it.
void Prepare(CVRX_Base& base, const Drawing& d, int16_t margin) {
    base.baseParams.frameSkip = 0;
    base.baseParams.darkLimit = 60;
    base.baseParams.lightLimit = 250;
    base.baseParams.frameMargin = margin;
    base.baseParams.frameDarkLevel = 30;
    PutDrawing(base, d);
}

void Prepare(CVRX_Base& base, const Drawing&& d, int16_t margin) = delete;

// 8 x 8 page with a ring of `ringRows` rows from (1,1), 6 columns wide.
Drawing Ring(uint32_t ringRows) {
    const char* full[8] = {"wwwwwwww", "wddddddw", "wd....dw", "wd....dw",
                           "wd....dw", "wd....dw", "wddddddw", "wwwwwwww"};
    const char* shortRing[8] = {"wwwwwwww", "wddddddw", "wd....dw", "wd....dw",
                                "wd....dw", "wddddddw", "wwwwwwww", "wwwwwwww"};
    const char* const* rows = ringRows == 6 ? full : shortRing;
    return Draw({rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7]});
}

TEST(FindPageFrame, FrameTestAndMargins) {
    struct Case {
        const char* what;
        uint32_t ringRows;
        int16_t margin;
        uint8_t found;
        ScanRect rect;
    };
    // A 6 x 6 box gives 4 * (6 + 6) = 3 * (8 + 8): a frame.  A 6 x 5 box
    // falls short, and the page less the margin is the working rectangle.
    const Case cases[] = {
        {"equality is a frame", 6, 1, 1, {2, 2, 5, 5}},
        {"one row short", 5, 1, 0, {1, 1, 6, 6}},
        {"negative margin on a frame", 6, -3, 1, {1, 1, 6, 6}},
        {"negative margin on the page", 5, -3, 0, {0, 0, 7, 7}},
        {"margin emptying the frame", 6, 4, 1, {5, 5, 2, 2}},
        {"margin emptying the page", 5, 100, 0, {7, 7, 0, 0}},
    };
    for (const Case& c : cases) {
        CVRX_Base base;
        const Drawing d = Ring(c.ringRows);
        Prepare(base, d, c.margin);
        ASSERT_EQ(base.FindPageFrame(), kOk) << c.what;
        EXPECT_EQ(base.frameFound, c.found) << c.what;
        EXPECT_EQ(base.scanRect.left, c.rect.left) << c.what;
        EXPECT_EQ(base.scanRect.top, c.rect.top) << c.what;
        EXPECT_EQ(base.scanRect.right, c.rect.right) << c.what;
        EXPECT_EQ(base.scanRect.bottom, c.rect.bottom) << c.what;
        EXPECT_EQ(base.step, 1u);
        EXPECT_EQ(base.perimeterLimit, 48u);
    }
}

TEST(MarkFrameEdge, DarkPixelsOnTheNarrowedEdgesBecomeDetail) {
    // A 10 x 10 frame; with margin 1 the working rectangle is (2,2)-(7,7).
    // Inside it, flat gray 100 and three dark, not detailed pixels on its
    // edges.
    const Drawing d = Draw({"wwwwwwwwww",
                            "wddddddddw",
                            "wddgggggdw",
                            "wdggggggdw",
                            "wdggggggdw",
                            "wdgggggddw",
                            "wdggggggdw",
                            "wdggdgggdw",
                            "wddddddddw",
                            "wwwwwwwwww"});
    const uint32_t darkOnEdges[3][2] = {{2, 2}, {7, 5}, {4, 7}};
    struct Case {
        uint16_t level;
        bool marked;
    };
    // The flat mean is exactly 100: a level of 100 marks nothing, 99 marks
    // the dark pixels; only the level's low byte counts.
    const Case cases[] = {{100, false}, {99, true}, {0x164, false}, {0x163, true}};
    for (const Case& c : cases) {
        CVRX_Base base;
        Prepare(base, d, 1);
        base.baseParams.frameDarkLevel = c.level;
        ASSERT_EQ(base.FindPageFrame(), kOk);
        ASSERT_EQ(base.frameFound, 1);
        ASSERT_EQ(base.scanRect.left, 2u);
        ASSERT_EQ(base.scanRect.bottom, 7u);
        for (const auto& p : darkOnEdges)
            EXPECT_EQ(base.ClassAt(p[0], p[1]), c.marked ? kClassFrameEdge : kClassMediumDark)
                << c.level << " at " << p[0] << "," << p[1];
        EXPECT_EQ(base.ClassAt(3, 2), kClassFlat);
    }
}

TEST(MarkFrameEdge, FlatMeanCoversExactlyTheWorkingRectangle) {
    // Flat pixels inside the rectangle, lighter on its left and right
    // columns, and darker flat pixels round it, so that a column too many or
    // too few moves the mean; the corner of the rectangle is dark, not
    // flat.  The corner is marked at one level below the flat mean and not
    // at it, for rectangles with odd and even edges.
    const ScanRect rects[] = {{3, 2, 8, 5}, {2, 1, 7, 6}, {3, 3, 3, 4}, {1, 1, 10, 6}, {4, 2, 9, 2}};
    for (const ScanRect& rect : rects) {
        Drawing d = Draw({"............", "............", "............", "............",
                          "............", "............", "............", "............"});
        uint64_t sum = 0, count = 0;
        for (uint32_t y = 0; y < d.page.height; ++y)
            for (uint32_t x = 0; x < d.page.width; ++x) {
                const bool inside = x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
                const bool side = x == rect.left || x == rect.right;
                d.page.at(x, y) = inside ? (side ? 200 : 100) : 10;
                if (x == rect.left && y == rect.top) {
                    d.page.at(x, y) = 20;
                    d.codes[y * d.page.width + x] = kClassMediumDark;
                } else if (inside) {
                    sum += d.page.at(x, y);
                    ++count;
                }
            }
        const auto mean = static_cast<uint16_t>(sum / count);
        for (uint16_t level : {mean, static_cast<uint16_t>(mean - 1)}) {
            CVRX_Base base;
            Prepare(base, d, 0);
            base.baseParams.frameDarkLevel = level;
            base.frameFound = 1;
            base.scanRect = rect;
            ASSERT_EQ(base.MarkFrameEdge(), kOk);
            EXPECT_EQ(base.ClassAt(rect.left, rect.top), level < mean ? kClassFrameEdge : kClassMediumDark)
                << rect.left << "," << rect.top << "-" << rect.right << "," << rect.bottom << " level " << level;
        }
    }
}

}  // namespace
}  // namespace vrx
