// Frames, run lists and frame packs: merge, copies, splices, the free chain
// and the stable top-left sort.
#include <gtest/gtest.h>

#include <vector>

#include "LabelingImages.h"
#include "toolkit/labeling/CFramePack.h"
#include "toolkit/labeling/CRunList.h"

namespace {

using namespace vrx;
using Frame = TImgRect<unsigned int>;

// Copies the list into a plain vector, so that a test can compare all runs and their order at
// once.
std::vector<RunSpan> Runs(const RunSpanList& list) { return {list.begin(), list.end()}; }

// The count is stored as given and not derived from the runs, so a caller must pass a number that
// suits its test.
Frame MakeFrame(uint32_t top, uint32_t bottom, uint32_t left, uint32_t right, uint32_t count,
                std::vector<RunSpan> runs) {
    Frame f = test::Rect(top, bottom, left, right);
    f.count = count;
    for (const RunSpan& r : runs) f.runs.push_back(r);
    return f;
}

// Bounds are inclusive on both sides: columns 9 to 9 give 9 - 9 + 1 = 1.
TEST(FrameTypes, WidthAndHeightOfOnePixelAreOne) {
    const Frame f = MakeFrame(4, 4, 9, 9, 1, {{9, 9, 4}});
    EXPECT_EQ(f.Width(), 1u);
    EXPECT_EQ(f.Height(), 1u);
}

TEST(FrameTypes, MergeWidensAddsAndMovesTheRunsAsOneBlock) {
    Frame outer = MakeFrame(0, 5, 0, 5, 3, {{0, 1, 0}, {4, 5, 5}});
    Frame inner = MakeFrame(1, 2, 1, 2, 2, {{1, 1, 1}, {2, 2, 2}});
    EXPECT_FALSE(outer.Merge(inner));  // inside: bounds unchanged
    // The counts are added, 3 + 2 = 5, even though the bounds stay as they were.
    EXPECT_EQ(outer.count, 5u);
    EXPECT_TRUE(inner.runs.empty());
    // The moved runs follow the existing ones in their old order. They are not sorted by row: row
    // 1 stands after row 5.
    EXPECT_EQ(Runs(outer.runs), (std::vector<RunSpan>{{0, 1, 0}, {4, 5, 5}, {1, 1, 1}, {2, 2, 2}}));
    Frame wider = MakeFrame(3, 9, 2, 7, 1, {{7, 7, 9}});
    // True reports that the bounds grew. Bottom goes from 5 to 9 and right from 5 to 7, while top
    // keeps the smaller 0 instead of 3.
    EXPECT_TRUE(outer.Merge(wider));
    EXPECT_EQ(outer.bottom, 9u);
    EXPECT_EQ(outer.right, 7u);
    EXPECT_EQ(outer.top, 0u);
    EXPECT_EQ(outer.runs.size(), 5u);
    EXPECT_EQ(outer.runs.back(), (RunSpan{7, 7, 9}));
}

TEST(FrameTypes, CopiesAreDeepAndKeepEveryField) {
    Frame region = MakeFrame(1, 2, 3, 4, 2, {{3, 4, 1}});
    Frame other;
    region.next = &other;
    Frame copy = region;
    copy.runs.push_back({9, 9, 9});
    EXPECT_EQ(Runs(region.runs), (std::vector<RunSpan>{{3, 4, 1}}));  // untouched
    EXPECT_EQ(Runs(copy.runs), (std::vector<RunSpan>{{3, 4, 1}, {9, 9, 9}}));
    // Only the runs are duplicated; the link is copied as a pointer and still names the same
    // frame.
    EXPECT_EQ(copy.next, &other);
    EXPECT_EQ(copy.count, 2u);
    // Assignment replaces the old run instead of adding to it, which would give three.
    region = copy;
    EXPECT_EQ(region.runs.size(), 2u);
}

TEST(FrameTypes, SpliceRelinksWithinAnArenaAndCopiesAcrossArenas) {
    auto arena = std::make_shared<RunSpanArena>();
    RunSpanList a(arena), b(arena);
    a.push_back({1, 1, 1});
    b.push_back({2, 2, 2});
    b.push_back({3, 3, 3});
    a.splice(a.end(), b);
    EXPECT_TRUE(b.empty());
    // One node from the first list and two from the second; copying would have raised the number
    // to five.
    EXPECT_EQ(arena->Nodes(), 3u);  // relinked, not copied
    RunSpanList other;  // no arena yet: takes over the chain
    other.splice(other.end(), a);
    EXPECT_EQ(arena->Nodes(), 3u);
    EXPECT_EQ(Runs(other), (std::vector<RunSpan>{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}));
    auto separateArena = std::make_shared<RunSpanArena>();
    RunSpanList separate(separateArena);
    separate.push_back({0, 0, 0});
    separate.splice(separate.end(), other);
    EXPECT_TRUE(other.empty());
    // The separate arena held one node and receives three copies, because a list cannot link to
    // nodes of another arena.
    EXPECT_EQ(separateArena->Nodes(), 4u);  // copied in
    EXPECT_EQ(Runs(separate), (std::vector<RunSpan>{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}));

    // Columns up to the widest page's last one and rows of any size come back.
    RunSpanList wide;
    wide.push_back({0, 65534, 0xFFFFFFFE});
    EXPECT_EQ(wide.front(), (RunSpan{0, 65534, 0xFFFFFFFE}));
}

TEST(FramePack, FreeChainIsLastInFirstOutAndReusedFramesKeepTheirPlace) {
    CFramePack pack;
    Frame* a = pack.Acquire(0, 0, 0, 0, 1, 1);
    Frame* b = pack.Acquire(0, 0, 2, 2, 1, 1);
    Frame* c = pack.Acquire(0, 0, 4, 4, 1, 1);
    b->runs.push_back({2, 2, 0});
    // The merge must come before b is retired: it moves b's run to a, and retiring b first would
    // already have made its bounds invalid.
    a->Merge(*b);
    pack.Retire(b);
    pack.Retire(c);
    // Retiring b and then c gives the chain c, b, null. A null link therefore does not mean that a
    // frame is live, and liveness is read from the bounds instead.
    EXPECT_EQ(b->next, nullptr);            // last of the chain
    EXPECT_FALSE(CFramePack::IsLive(*b));   // but retired: left > right
    EXPECT_FALSE(CFramePack::IsLive(*c));
    EXPECT_TRUE(CFramePack::IsLive(*a));
    EXPECT_EQ(pack.Acquire(5, 5, 1, 1, 0, 1), c);
    Frame* again = pack.Acquire(6, 6, 3, 3, 0, 1);
    EXPECT_EQ(again, b);
    EXPECT_TRUE(again->runs.empty());
    EXPECT_EQ(again->top, 6u);
    Frame* fresh = pack.Acquire(7, 7, 0, 0, 0, 1);  // chain empty: appended
    // Retired frames stay in the vector, so b and c come back at their old places 1 and 2, and
    // only the fourth frame is appended.
    EXPECT_EQ(pack.frames, (vrx::CountedVector<Frame*>{a, b, c, fresh}));
}

TEST(FramePack, SortIsStableOnTheTopLeftCorner) {
    CFramePack pack;
    Frame* first = pack.Acquire(3, 3, 5, 5, 0, 1);
    Frame* second = pack.Acquire(1, 1, 9, 9, 0, 1);
    Frame* third = pack.Acquire(3, 4, 5, 6, 1, 2);  // same corner as `first`
    Frame* fourth = pack.Acquire(1, 1, 2, 2, 1, 1);
    pack.Sort();
    // Top decides before left: (1,2), (1,9), then the two frames at (3,5) in the order they were
    // acquired. The differing bottom and right of the third frame play no part.
    EXPECT_EQ(pack.frames, (vrx::CountedVector<Frame*>{fourth, second, first, third}));
}

TEST(RunListTest, CapacityZeroAllocatesNothing) {
    CRunList none(0);
    EXPECT_EQ(none.edges.get(), nullptr);
    EXPECT_EQ(none.owners.get(), nullptr);
    CRunList some(5);
    EXPECT_EQ(some.count, 0u);
    EXPECT_EQ(some.firstValue, 0u);
    // Index 4 is the last of the five places; owners start out null although no run has been
    // counted yet.
    EXPECT_EQ(some.owners[4], nullptr);
}

}  // namespace
