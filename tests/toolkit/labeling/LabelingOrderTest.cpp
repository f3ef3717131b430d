// Delivery order against a literal model of the row pass: frames held by
// value in a list, runs in std::list, owner arrays cleared in full every row
// and rewritten in full at every merge.  The delivered vectors must match
// element for element and run for run, sorted and unsorted, on random images
// with many merges and reused frames.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <random>
#include <vector>

#include "LabelingImages.h"

namespace {

using namespace vrx;
using namespace vrx::test;

struct ModelFrame {
    uint32_t top, bottom, left, right, value, count;
    ModelFrame* next;
    std::list<RunSpan> runs;
};

struct ModelRow {
    std::vector<uint32_t> edges;
    std::vector<ModelFrame*> owners;
    uint32_t firstValue = 0;
    int32_t Runs() const { return static_cast<int32_t>(edges.size()) - 1; }
    uint32_t ClassOf(int32_t i) const { return (firstValue ^ static_cast<uint32_t>(i)) & 1u; }
};

class ModelPack {
public:
    std::list<ModelFrame> frames;
    ModelFrame* freeHead = nullptr;

    ModelFrame* Acquire(uint32_t y, uint32_t s, uint32_t e, uint32_t v) {
        if (freeHead != nullptr) {
            ModelFrame* f = freeHead;
            freeHead = f->next;
            *f = ModelFrame{y, y, s, e - 1, v, e - s, nullptr, {}};
            return f;
        }
        frames.push_back(ModelFrame{y, y, s, e - 1, v, e - s, nullptr, {}});
        return &frames.back();
    }
    void Retire(ModelFrame* f) {
        f->next = freeHead;
        freeHead = f;
        f->left = 65535;
        f->right = 0;
    }
};

// One row of classes -> edges, as the row scan defines them.
ModelRow ScanModel(const std::vector<uint32_t>& classes, uint32_t capacity) {
    ModelRow row;
    row.owners.assign(capacity, nullptr);
    row.firstValue = classes[0];
    row.edges.push_back(0);
    for (uint32_t c = 1; c < classes.size(); ++c)
        if (classes[c] != classes[c - 1]) row.edges.push_back(c);
    row.edges.push_back(static_cast<uint32_t>(classes.size()));
    return row;
}

void ConnectModel(ModelPack& pack, ModelRow& p, ModelRow& c, uint32_t y) {
    int32_t k = 0;
    for (int32_t i = 0; i < c.Runs(); ++i) {
        const auto s = static_cast<int32_t>(c.edges[i]), e = static_cast<int32_t>(c.edges[i + 1]);
        const uint32_t v = c.ClassOf(i);
        for (int32_t j = k; j < p.Runs(); ++j) {
            const auto ps = static_cast<int32_t>(p.edges[j]), pe = static_cast<int32_t>(p.edges[j + 1]);
            if (ps > e) break;
            if (pe < s) {
                k = j + 1;
                continue;
            }
            if (p.ClassOf(j) != v) continue;
            if (c.owners[i] == nullptr) {
                ModelFrame* f = p.owners[j];
                if (s < static_cast<int32_t>(f->left)) f->left = static_cast<uint32_t>(s);
                if (e - 1 > static_cast<int32_t>(f->right)) f->right = static_cast<uint32_t>(e - 1);
                if (y > f->bottom) f->bottom = y;
                f->count += static_cast<uint32_t>(e - s);
                c.owners[i] = f;
                f->runs.push_back(RunSpan{static_cast<uint32_t>(s), static_cast<uint32_t>(e - 1), y});
            } else if (c.owners[i] != p.owners[j]) {
                ModelFrame* o = c.owners[i];
                ModelFrame* q = p.owners[j];
                o->left = std::min(o->left, q->left);
                o->top = std::min(o->top, q->top);
                o->right = std::max(o->right, q->right);
                o->bottom = std::max(o->bottom, q->bottom);
                o->count += q->count;
                o->runs.splice(o->runs.end(), q->runs);
                pack.Retire(q);
                for (int32_t t = 0; t < p.Runs(); ++t)
                    if (p.owners[t] == q) p.owners[t] = o;
                for (int32_t t = 0; t < c.Runs(); ++t)
                    if (c.owners[t] == q) c.owners[t] = o;
            }
            if (pe > e) break;
        }
        if (c.owners[i] == nullptr) {
            ModelFrame* f = pack.Acquire(y, static_cast<uint32_t>(s), static_cast<uint32_t>(e), v);
            c.owners[i] = f;
            f->runs.push_back(RunSpan{static_cast<uint32_t>(s), static_cast<uint32_t>(e - 1), y});
        }
    }
}

struct Delivered {
    uint32_t top, bottom, left, right, value, count;
    std::vector<RunSpan> runs;
    bool operator==(const Delivered& o) const {
        return top == o.top && bottom == o.bottom && left == o.left && right == o.right && value == o.value &&
               count == o.count && runs == o.runs;
    }
};

// Live frames of the whole image in model delivery order.
std::vector<Delivered> ModelLabel(const std::vector<std::vector<uint32_t>>& classes, bool sort) {
    ModelPack pack;
    const auto capacity = static_cast<uint32_t>(classes[0].size() + 2);
    ModelRow previous;
    for (uint32_t y = 0; y < classes.size(); ++y) {
        ModelRow current = ScanModel(classes[y], capacity);
        ConnectModel(pack, previous, current, y);
        previous = std::move(current);
    }
    if (sort)
        pack.frames.sort([](const ModelFrame& a, const ModelFrame& b) {
            return a.top < b.top || (a.top == b.top && a.left < b.left);
        });
    std::vector<Delivered> out;
    for (const ModelFrame& f : pack.frames)
        if (f.next == nullptr && f.left <= f.right)
            out.push_back({f.top, f.bottom, f.left, f.right, f.value, f.count, {f.runs.begin(), f.runs.end()}});
    return out;
}

std::vector<Delivered> AsDelivered(const ResultVector& v) {
    std::vector<Delivered> out;
    for (const auto& r : v)
        out.push_back({r.top, r.bottom, r.left, r.right, r.value, r.count, {r.runs.begin(), r.runs.end()}});
    return out;
}

std::vector<Delivered> Only(const std::vector<Delivered>& all, uint32_t value, bool large, uint32_t threshold) {
    std::vector<Delivered> out;
    for (const Delivered& d : all)
        if (d.value == value && (d.count > threshold) == large) out.push_back(d);
    return out;
}

// Blobs on a background: rings, U shapes and touching blobs make merges.
std::vector<std::string> DocumentLike(std::mt19937& random, uint32_t width, uint32_t height) {
    std::vector<std::string> picture(height, std::string(width, '.'));
    const uint32_t blobs = 1 + random() % 8;
    for (uint32_t b = 0; b < blobs; ++b) {
        const uint32_t x0 = random() % width, y0 = random() % height;
        const uint32_t w = 1 + random() % 9, h = 1 + random() % 7;
        const bool hollow = random() % 2;
        for (uint32_t y = y0; y < std::min(height, y0 + h); ++y)
            for (uint32_t x = x0; x < std::min(width, x0 + w); ++x) {
                const bool edge = y == y0 || x == x0 || x + 1 == x0 + w || y + 1 == y0 + h;
                if (!hollow || edge) picture[y][x] = '#';
            }
    }
    for (uint32_t k = 0; k < width * height / 30; ++k) picture[random() % height][random() % width] = '#';
    return picture;
}

// Both labelings of `picture`, sorted and unsorted, split and small, against
// the model, element for element and run for run.
void ExpectModelDelivery(const std::vector<std::string>& picture, std::mt19937& random) {
    const auto width = static_cast<uint32_t>(picture[0].size());
    const auto height = static_cast<uint32_t>(picture.size());
    std::vector<std::vector<uint32_t>> classes(height, std::vector<uint32_t>(width));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) classes[y][x] = picture[y][x] == '#';
    const BitPage bits(picture, random() % 2, random() % 2);
    const FlagPage flags(picture);
    const CLabelingBW bw = bits.Labeling();
    const CLabelingFlag flag = flags.Labeling();
    for (const CLabeling* labeling : {static_cast<const CLabeling*>(&bw), static_cast<const CLabeling*>(&flag)}) {
        for (bool sort : {false, true}) {
            const std::vector<Delivered> model = ModelLabel(classes, sort);
            const uint32_t threshold = random() % 5;
            ResultVector large0, large1, small0, small1;
            CFrameSink* large[2] = {&large0, &large1};
            CFrameSink* small[2] = {&small0, &small1};
            ASSERT_TRUE(labeling->LabelSplit(large, small, sort, threshold, nullptr));
            EXPECT_TRUE(AsDelivered(large0) == Only(model, 0, true, threshold));
            EXPECT_TRUE(AsDelivered(large1) == Only(model, 1, true, threshold));
            EXPECT_TRUE(AsDelivered(small0) == Only(model, 0, false, threshold));
            EXPECT_TRUE(AsDelivered(small1) == Only(model, 1, false, threshold));
            ResultVector out;
            ASSERT_TRUE(labeling->LabelSmall(&out, sort, threshold, nullptr));
            std::vector<Delivered> expected;
            for (const Delivered& d : model)
                if (d.count <= threshold) expected.push_back(d);
            EXPECT_TRUE(AsDelivered(out) == expected);
        }
    }
}

TEST(LabelingOrder, MatchesTheLiteralModelSortedAndUnsorted) {
    std::mt19937 random(31337);
    for (int trial = 0; trial < 300; ++trial) {
        const uint32_t width = 1 + random() % 40, height = 1 + random() % 15;
        std::vector<std::string> picture = DocumentLike(random, width, height);
        if (trial % 3 == 0)
            for (auto& row : picture)
                for (char& p : row) p = random() % 2 ? '#' : '.';
        SCOPED_TRACE(testing::Message() << "trial " << trial << " " << width << "x" << height);
        ExpectModelDelivery(picture, random);
    }
}

// Teeth hanging from nothing, joined only by a bar in the last row: every
// tooth is its own frame until the bar absorbs them one after the other,
// and the gaps between the teeth merge with the background below the bar.
std::vector<std::string> Comb(uint32_t teeth, uint32_t toothHeight, uint32_t gap) {
    const uint32_t width = teeth * (gap + 1) + 1;
    std::vector<std::string> picture(toothHeight, std::string(width, '.'));
    for (auto& row : picture)
        for (uint32_t t = 0; t < teeth; ++t) row[1 + t * (gap + 1)] = '#';
    picture.push_back(std::string(width, '#'));
    picture.push_back(std::string(width, '.'));
    return picture;
}

// A square spiral of one-pixel walls: each turn meets the arm drawn before
// it several rows later.
std::vector<std::string> Spiral(uint32_t size) {
    std::vector<std::string> picture(size, std::string(size, '.'));
    int32_t top = 0, left = 0, bottom = static_cast<int32_t>(size) - 1, right = bottom;
    while (top <= bottom && left <= right) {
        for (int32_t x = left; x <= right; ++x) picture[top][x] = '#';
        for (int32_t y = top; y <= bottom; ++y) picture[y][right] = '#';
        for (int32_t x = right; x >= left && bottom > top; --x) picture[bottom][x] = '#';
        for (int32_t y = bottom; y >= top + 2 && right > left; --y) picture[y][left] = '#';
        top += 2;
        left += 2;
        bottom -= 2;
        right -= 2;
        if (left <= right) picture[top - 1][left] = '#';  // the wall turns inwards
    }
    return picture;
}

// U shapes inside U shapes, open at the top: every ring of both classes is
// two frames until its bottom row joins them.
std::vector<std::string> NestedUs(uint32_t depth) {
    const uint32_t size = 4 * depth + 1;
    std::vector<std::string> picture(size, std::string(size, '.'));
    for (uint32_t d = 0; d < depth; ++d) {
        const uint32_t left = 2 * d, right = size - 1 - 2 * d, bottom = size - 1 - 2 * d;
        for (uint32_t y = 2 * d; y <= bottom; ++y) picture[y][left] = picture[y][right] = '#';
        for (uint32_t x = left; x <= right; ++x) picture[bottom][x] = '#';
    }
    return picture;
}

TEST(LabelingOrder, MergePatternsMatchTheModel) {
    // The right arm of the cap reaches the row below only after the left arm
    // has been absorbed into the bar and its frame handed out again to the
    // dot between them; the arm must still join the bar, not the dot.
    const std::vector<std::string> reuseAfterMerge = {
        ".....#######",
        ".....#.....#",
        "#....#.....#",
        "######..#..#",
    };
    // A staircase whose steps each join the step before one row later.
    std::vector<std::string> staircase(24, std::string(48, '.'));
    for (uint32_t y = 0; y < 24; ++y)
        for (uint32_t x = 0; x < 48; ++x) staircase[y][x] = (x + 2 * y) % 6 < 2 || (x % 12 == 0) ? '#' : '.';
    const struct {
        const char* name;
        std::vector<std::string> picture;
    } patterns[] = {
        {"comb", Comb(40, 6, 1)},
        {"wide comb", Comb(12, 3, 4)},
        {"spiral", Spiral(31)},
        {"nested U shapes", NestedUs(7)},
        {"reuse after merge", reuseAfterMerge},
        {"staircase", staircase},
    };
    std::mt19937 random(7);
    for (const auto& pattern : patterns) {
        SCOPED_TRACE(pattern.name);
        ExpectModelDelivery(pattern.picture, random);
    }
}

}  // namespace
