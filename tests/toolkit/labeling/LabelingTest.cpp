// Labeling: row scans, connectivity of both classes, merges and the free
// chain, delivery order, size groups and repeated labeling.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "LabelingImages.h"

namespace {

using namespace vrx;
using namespace vrx::test;
using Frame = TImgRect<unsigned int>;

std::vector<RunSpan> Runs(const RunSpanList& list) { return {list.begin(), list.end()}; }
// The count is of edges, not runs: the closing edge, one past the last scanned column, is
// included, so n runs give n + 1 entries.
std::vector<uint32_t> Edges(const CRunList& runs) { return {runs.edges.get(), runs.edges.get() + runs.count}; }

// Holds one result vector per size group and class. The vectors stay between calls, so labeling
// twice with the same Split shows whether old results are cleared.
struct Split {
    ResultVector large0, large1, small0, small1;
    // The index in each array is the class value. Components with more than `threshold` pixels go
    // to the large sinks, the rest to the small ones; the null area means the whole image.
    bool Label(const CLabeling& labeling, uint32_t threshold, bool sort = true) {
        CFrameSink* large[2] = {&large0, &large1};
        CFrameSink* small[2] = {&small0, &small1};
        return labeling.LabelSplit(large, small, sort, threshold, nullptr);
    }
};

TEST(Labeling, RowOfOneClassIsOneRun) {
    const BitPage bits({"...................."});
    CRunList runs(20);
    // The column limits are inclusive while edges are half-open: columns 3 to 13 give the edges 3
    // and 14. The return value is the number of edges, so one run returns 2.
    EXPECT_EQ(bits.Labeling().ScanRow(bits.bytes.data(), 3, 13, &runs), 2u);
    EXPECT_EQ(Edges(runs), (std::vector<uint32_t>{3, 14}));
    EXPECT_EQ(runs.firstValue, 0u);
    const FlagPage flags({"####################"});
    // The run list still holds the bit scan's result, so this also checks that a scan replaces the
    // edges and the first class.
    EXPECT_EQ(flags.Labeling().ScanRow(flags.bytes.data(), 3, 13, &runs), 2u);
    EXPECT_EQ(Edges(runs), (std::vector<uint32_t>{3, 14}));
    EXPECT_EQ(runs.firstValue, 1u);
}

TEST(Labeling, BitRowScanRecordsEveryChangeWithinTheColumns) {
    // With padding set, the bit after the last dark pixel (column 22) is class 0. The closing edge
    // 23 must still appear just once. Columns 8 to 15 are a whole byte without a change, inside
    // the run from 7 to 16.
    const BitPage bits({"#..##.#.........##.#.##"}, true);
    CRunList runs(25);
    bits.Labeling().ScanRow(bits.bytes.data(), 0, 22, &runs);
    EXPECT_EQ(Edges(runs), (std::vector<uint32_t>{0, 1, 3, 5, 6, 7, 16, 18, 19, 20, 21, 23}));
    EXPECT_EQ(runs.firstValue, 1u);
    // Both limits cut the row: column 2 is the second pixel of a light run, so the first edge is 2
    // and not 1, and column 17 ends the scan with edge 18.
    bits.Labeling().ScanRow(bits.bytes.data(), 2, 17, &runs);
    EXPECT_EQ(Edges(runs), (std::vector<uint32_t>{2, 3, 5, 6, 7, 16, 18}));
    EXPECT_EQ(runs.firstValue, 0u);
}

TEST(Labeling, FlagMaskTwoExpectedZero) {
    // Under mask 2 only bit 1 decides: 3 & 2 = 2, 1 & 2 = 0, 2 & 2 = 2 and 0 & 2 = 0. With 0
    // expected, the classes are 0, 1, 0, 1, which makes four runs of one pixel and five edges.
    const uint8_t row[4] = {3, 1, 2, 0};
    CLabelingFlag labeling(4, 1, 4, 2, 0, row);
    CRunList runs(6);
    labeling.ScanRow(row, 0, 3, &runs);
    EXPECT_EQ(Edges(runs), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(runs.firstValue, 0u);  // flag 3: class 0; flag 1: class 1
    EXPECT_TRUE(labeling.IsFlagged(&row[1], 2, 0));
    EXPECT_FALSE(labeling.IsFlagged(&row[0], 2, 0));
}

// Pixels of one class touch only at corners here, so each class holds together only if both are
// 8-connected. Of the 9 * 11 = 99 pixels, 50 have an even x + y (class 0) and 49 an odd one.
TEST(Labeling, CornerTouchingPixelsAndTheCheckerboardAreOneComponentPerClass) {
    std::vector<std::string> board;
    for (int y = 0; y < 9; ++y) {
        std::string row;
        for (int x = 0; x < 11; ++x) row += (x + y) % 2 ? '#' : '.';
        board.push_back(row);
    }
    const BitPage bits(board);
    const FlagPage flags(board);
    Split fromBits, fromFlags;
    CLabelingBW bw = bits.Labeling();
    CLabelingFlag flag = flags.Labeling();
    // Every component has at least one pixel, so threshold 0 sends them all to the large group.
    ASSERT_TRUE(fromBits.Label(bw, 0));
    ASSERT_TRUE(fromFlags.Label(flag, 0));
    for (Split* split : {&fromBits, &fromFlags}) {
        ASSERT_EQ(split->large0.size(), 1u);
        ASSERT_EQ(split->large1.size(), 1u);
        EXPECT_EQ(split->large0[0].count, 50u);
        EXPECT_EQ(split->large1[0].count, 49u);
        EXPECT_EQ(split->large1[0].right, 10u);
        EXPECT_EQ(split->large1[0].bottom, 8u);
        EXPECT_TRUE(split->small0.empty() && split->small1.empty());
    }
}

TEST(Labeling, MergeRetiresTheFrameAboveReusesItAndDeliversInPackOrder) {
    // Row 1 joins three class-1 frames of row 0 (two merges); row 3 starts
    // two new ones, which reuse the retired frames, most recent first.
    const std::vector<std::string> picture = {
        "#.#.#..",
        "#####..",
        ".......",
        "#.#....",
    };
    const FlagPage flags(picture);
    CLabelingFlag labeling = flags.Labeling();
    CFramePack pack;
    ASSERT_TRUE(labeling.LabelFrames(&pack, nullptr));
    // Created in row 0 in column order: A D B E C F.
    ASSERT_EQ(pack.frames.size(), 6u);
    const Frame& a = *pack.frames[0];
    EXPECT_EQ(a.count, 8u);
    // A merge appends the absorbed frame's runs to the end, so the list is not in row order: A's
    // own run, the row 1 run that joined it, then B's and C's runs.
    EXPECT_EQ(Runs(a.runs), (std::vector<RunSpan>{{0, 0, 0}, {0, 4, 1}, {2, 2, 0}, {4, 4, 0}}));
    EXPECT_EQ(pack.frames[4]->top, 3u);   // C retired last, reused first (column 0)
    EXPECT_EQ(pack.frames[4]->left, 0u);
    EXPECT_EQ(pack.frames[2]->top, 3u);   // then B (column 2)
    EXPECT_EQ(pack.frames[2]->left, 2u);
    // Both retired frames were handed out again, so the chain is empty and eight components
    // started in the course of the pass fit into six frames.
    EXPECT_EQ(pack.freeHead, nullptr);

    ResultVector all;
    // The limit of 1000 is above the 28 pixels of the picture, so all six live frames of both
    // classes are delivered.
    ASSERT_TRUE(labeling.LabelSmall(&all, false, 1000, nullptr));
    std::vector<std::pair<uint32_t, uint32_t>> corners;
    for (const auto& r : all) corners.emplace_back(r.top, r.left);
    using Corners = std::vector<std::pair<uint32_t, uint32_t>>;
    // F starts at column 5 of row 0, but the light row 2 widens it to column 0. Its corner becomes
    // (0, 0), the same as A's, though no pixel of F lies there.
    EXPECT_EQ(corners, (Corners{{0, 0}, {0, 1}, {3, 2}, {0, 3}, {3, 0}, {0, 0}}));
    // Sorted: A and F share their corner and keep pack order.
    ASSERT_TRUE(labeling.LabelSmall(&all, true, 1000, nullptr));
    corners.clear();
    for (const auto& r : all) corners.emplace_back(r.top, r.left);
    EXPECT_EQ(corners, (Corners{{0, 0}, {0, 0}, {0, 1}, {0, 3}, {3, 0}, {3, 2}}));
    EXPECT_EQ(all[0].count, 8u);
    EXPECT_EQ(Runs(all[0].runs), Runs(a.runs));
}

TEST(Labeling, UShapeIsMergedWithOneFrameRetired) {
    const std::vector<std::string> picture = {
        "#...#",
        "#...#",
        "#...#",
        "#####",
    };
    for (bool useBits : {true, false}) {
        // The padding is class 0. Read as pixels, it would form a second light component to the
        // right of the U and break the count of large0 below.
        const BitPage bits(picture, true);
        const FlagPage flags(picture);
        CLabelingBW bw = bits.Labeling();
        CLabelingFlag flag = flags.Labeling();
        const CLabeling& labeling = useBits ? static_cast<const CLabeling&>(bw) : flag;
        CFramePack pack;
        ASSERT_TRUE(labeling.LabelFrames(&pack, nullptr));
        size_t retired = 0;
        // The pack also keeps retired frames. The right arm's frame is absorbed in the last row
        // and no component starts after that, so it is still retired at the end.
        for (const Frame* f : pack.frames) retired += !CFramePack::IsLive(*f);
        EXPECT_EQ(retired, 1u);
        Split split;
        ASSERT_TRUE(split.Label(labeling, 0));
        ASSERT_EQ(split.large1.size(), 1u);
        const auto& u = split.large1[0];
        EXPECT_EQ(u.count, 11u);
        EXPECT_EQ(u.left, 0u);
        EXPECT_EQ(u.right, 4u);
        EXPECT_EQ(u.bottom, 3u);
        // The left arm's frame survives: its three runs come first, then the bar that joined it,
        // then the runs spliced in from the right arm. The pixels add up to 3 + 5 + 3 = 11.
        EXPECT_EQ(Runs(u.runs), (std::vector<RunSpan>{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 4, 3},
                                                      {4, 4, 0}, {4, 4, 1}, {4, 4, 2}}));
        ASSERT_EQ(split.large0.size(), 1u);  // the inside of the U
        EXPECT_EQ(split.large0[0].count, 9u);
    }
}

// A row connected on its own, above it a row whose owners were set by hand:
// the two runs of A above (an arch) are one component, and the last run
// below absorbs A after the first run below has joined it, so that run's
// owner must move to B as well.
TEST(Labeling, ConnectRowOnAHandMadeRowAbove) {
    const BitPage bits({"..........."});
    const CLabelingBW labeling = bits.Labeling();
    CFramePack pack;
    // A covers columns 0-1 and 8-9, so its box spans 0 to 9 with only 4 pixels, around Z (2-3 and
    // 6-7) and B (4-5). The frames get no runs, so the lists checked below hold row 1 only.
    Frame* a = pack.Acquire(0, 0, 0, 9, 1, 4);
    Frame* z = pack.Acquire(0, 0, 2, 7, 0, 4);
    Frame* b = pack.Acquire(0, 0, 4, 5, 1, 2);
    CRunList above(12), below(12);
    const uint32_t aboveEdges[] = {0, 2, 4, 6, 8, 10};  // A Z B Z A
    std::copy(std::begin(aboveEdges), std::end(aboveEdges), above.edges.get());
    // Six edges bound five runs. The classes alternate from firstValue, which gives A, Z, B, Z, A
    // the classes 1, 0, 1, 0, 1.
    above.count = 6;
    above.firstValue = 1;
    Frame* const aboveOwners[] = {a, z, b, z, a};
    std::copy(std::begin(aboveOwners), std::end(aboveOwners), above.owners.get());
    const uint32_t belowEdges[] = {0, 3, 4, 10};  // joins A, joins Z, joins B and meets A
    std::copy(std::begin(belowEdges), std::end(belowEdges), below.edges.get());
    below.count = 4;
    below.firstValue = 1;

    // Run 0-2 joins A (4 + 3 = 7) and run 3 joins Z (4 + 1 = 5). Run 4-9 meets B first (2 + 6 =
    // 8), then A, so B absorbs A and ends with 15 pixels.
    ASSERT_TRUE(labeling.ConnectRow(&pack, &above, &below, 1));
    // This owner was A when the run was connected. If the merge left it unchanged, the next row
    // would attach to a retired frame.
    EXPECT_EQ(below.owners[0], b);
    EXPECT_EQ(below.owners[1], z);
    EXPECT_EQ(below.owners[2], b);
    EXPECT_FALSE(CFramePack::IsLive(*a));
    EXPECT_EQ(pack.freeHead, a);
    EXPECT_EQ(b->count, 2u + 6u + 4u + 3u);
    EXPECT_EQ(b->left, 0u);
    EXPECT_EQ(b->right, 9u);
    EXPECT_EQ(b->bottom, 1u);
    // B's own run precedes the one taken over from A, although it lies further right.
    EXPECT_EQ(Runs(b->runs), (std::vector<RunSpan>{{4, 9, 1}, {0, 2, 1}}));
    EXPECT_EQ(z->count, 5u);
}

TEST(Labeling, RightBorderComponentsDoNotDependOnTheWidthModulo8) {
    for (uint32_t width = 1; width <= 24; ++width) {
        // A dark column at the right border and a light pixel left of it.
        std::vector<std::string> picture(3, std::string(width, '.'));
        for (auto& row : picture) row[width - 1] = '#';
        // Clear padding is class 1 like the border column, so reading past the row would widen
        // that component. Set padding is class 0 and would add a light component beyond the
        // border.
        for (bool padding : {false, true}) {
            const BitPage bits(picture, padding);
            Split split;
            ASSERT_TRUE(split.Label(bits.Labeling(), 0));
            SCOPED_TRACE(testing::Message() << "width " << width << " padding " << padding);
            ASSERT_EQ(split.large1.size(), 1u);
            EXPECT_EQ(split.large1[0].left, width - 1);
            EXPECT_EQ(split.large1[0].right, width - 1);
            EXPECT_EQ(split.large1[0].count, 3u);
            // At width 1 the dark column is the whole picture, so there is no light component.
            EXPECT_EQ(split.large0.size(), width > 1 ? 1u : 0u);
            for (const auto& r : split.large0) EXPECT_EQ(r.right, width - 2);
        }
    }
}

TEST(Labeling, CountEqualToTheLimitIsSmall) {
    const std::vector<std::string> picture = {
        "##....#",
        "#.....#",
        ".....##",
    };
    const BitPage bits(picture);
    Split split;
    // The left component has 3 pixels, the right one 4 and the background 14, so threshold 3 parts
    // the first from the other two.
    ASSERT_TRUE(split.Label(bits.Labeling(), 3));
    ASSERT_EQ(split.small1.size(), 1u);  // three pixels: threshold 3 keeps it small
    EXPECT_EQ(split.small1[0].count, 3u);
    ASSERT_EQ(split.large1.size(), 1u);
    EXPECT_EQ(split.large1[0].count, 4u);
    EXPECT_EQ(split.large0.size(), 1u);
    ResultVector out;
    // LabelSmall puts both classes into one sink; the background is left out for its size, not its
    // class.
    ASSERT_TRUE(bits.Labeling().LabelSmall(&out, false, 3, nullptr));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].count, 3u);
    EXPECT_EQ(out[0].value, 1u);
}

TEST(Labeling, RelabellingWithTheSameVectorsDeliversOnlyTheSecondResult) {
    const BitPage first({"#.#.#", ".....", "#.#.#"});
    const BitPage second({"##...", "##..."});
    Split split;
    // The limit of 100 exceeds both pictures, so everything lands in the small vectors: six single
    // dots here, then one block of four.
    ASSERT_TRUE(split.Label(first.Labeling(), 100));
    EXPECT_EQ(split.small1.size(), 6u);
    ASSERT_TRUE(split.Label(second.Labeling(), 100));
    ASSERT_EQ(split.small1.size(), 1u);
    EXPECT_EQ(split.small1[0].count, 4u);
    EXPECT_EQ(split.small0.size(), 1u);
    EXPECT_TRUE(split.large0.empty() && split.large1.empty());
    ResultVector out;
    // Threshold 1 admits the six dots but not the background of 9 pixels. In the second picture
    // threshold 4 admits the block of 4 but not the background of 6.
    ASSERT_TRUE(first.Labeling().LabelSmall(&out, false, 1, nullptr));
    EXPECT_EQ(out.size(), 6u);
    ASSERT_TRUE(second.Labeling().LabelSmall(&out, false, 4, nullptr));
    EXPECT_EQ(out.size(), 1u);
}

// A caller's record with a field of its own.
struct TaggedFrame : Frame {
    // The default differs from the 5 written into an old record below, so a leftover value would
    // show.
    uint32_t tag = 77;
};

TEST(Labeling, DeliversIntoRecordsOfTheCallersTypeWithTheirOwnFieldsAtTheirDefaults) {
    const FlagPage flags({"#..", ".#.", "..#"});
    TResultVector<TaggedFrame> large0, large1, small0, small1;
    // Threshold 0 delivers nothing to small0, so its two old records disappear only if the call
    // empties sinks that receive no component.
    small0.resize(2);
    small0[0].tag = 5;
    CFrameSink* const large[2] = {&large0, &large1};
    CFrameSink* const small[2] = {&small0, &small1};
    ASSERT_TRUE(flags.Labeling().LabelSplit(large, small, true, 0, nullptr));
    ASSERT_EQ(large1.size(), 1u) << "the diagonal is one 8-connected component";
    EXPECT_EQ(large1[0].count, 3u);
    EXPECT_EQ(large1[0].runs.size(), 3u);
    EXPECT_TRUE(small0.empty()) << "emptied first";
    for (const auto* v : {&large0, &large1})
        for (const TaggedFrame& r : *v) {
            EXPECT_EQ(r.next, nullptr);
            EXPECT_EQ(r.tag, 77u);
        }
}

TEST(Labeling, WholeRectAndRowAddress) {
    // The stride is 1 + 2 = 3 bytes, so row 2 starts at byte 6. An address computed from the width
    // alone would be wrong.
    const BitPage bits({"....", "....", "...."}, false, 2);
    const CLabelingBW labeling = bits.Labeling();
    // The bounds are inclusive, so 3 rows of 4 pixels end at bottom 2 and right 3.
    const Frame whole = labeling.WholeRect();
    EXPECT_EQ(whole.top, 0u);
    EXPECT_EQ(whole.bottom, 2u);
    EXPECT_EQ(whole.left, 0u);
    EXPECT_EQ(whole.right, 3u);
    EXPECT_EQ(whole.value | whole.count, 0u);
    EXPECT_TRUE(whole.runs.empty());
    // The address lies in the page's own buffer, not in a copy, so the page must outlive its
    // labeling.
    EXPECT_EQ(labeling.RowAddress(2), bits.bytes.data() + 2 * bits.stride);
}

TEST(Labeling, AreasOutsideTheImageAndEmptyImagesAreRefused) {
    const BitPage bits({"#..", ".#."});
    const CLabelingBW labeling = bits.Labeling();
    ResultVector out(3);
    // The last valid row is 1 and the last valid column 2. The four areas break one rule each:
    // bottom too large, right too large, top below bottom, left beyond right.
    for (const auto& bad : {Rect(0, 2, 0, 2), Rect(0, 1, 0, 3), Rect(1, 0, 0, 2), Rect(0, 1, 2, 1)}) {
        EXPECT_FALSE(labeling.LabelSmall(&out, false, 100, &bad));
        EXPECT_TRUE(out.empty());
        for (uint32_t classes = 0; classes <= CLabeling::kBothClasses; ++classes) {
            // The previous call emptied the vector, so it is filled again to show that each
            // refusal clears old results, whatever `classes` is, 0 included.
            out.resize(3);
            EXPECT_FALSE(labeling.LabelSmallInPassing(&out, 100, classes, &bad)) << "classes " << classes;
            EXPECT_TRUE(out.empty());
        }
    }
    // The stride and the buffer are usable, so the refusal comes from the size. The 4 by 0 image
    // below shows that one zero dimension is enough.
    const CLabelingBW empty(0, 0, 1, bits.bytes.data());
    EXPECT_FALSE(empty.LabelSmall(&out, false, 100, nullptr));
    EXPECT_FALSE(empty.LabelSmallInPassing(&out, 100, CLabeling::kClassOne, nullptr));
    Split split;
    EXPECT_FALSE(split.Label(CLabelingBW(4, 0, 1, bits.bytes.data()), 100));
    // Row 1, columns 1 and 2, holds one dark and one light pixel: two components. It also shows
    // that the labeling still works after the refused calls.
    const auto inside = Rect(1, 1, 1, 2);
    ASSERT_TRUE(labeling.LabelSmall(&out, false, 100, &inside));
    EXPECT_EQ(out.size(), 2u);
}

}  // namespace
