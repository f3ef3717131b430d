// Labeling against an independent flood fill on random images: the same
// components with the same class, bounds and count, runs that cover every
// pixel of their component exactly once, and a sorted delivery order.  The
// delivery in passing is also checked with a sink that inverts each record's
// pixels in the page while the pass is still running.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "EveryCpuLevel.h"
#include "LabelingImages.h"

namespace {

using namespace vrx;
using namespace vrx::test;

struct Area {
    uint32_t top, bottom, left, right;
};

// Classes of the pixels of an area, row-major over the area.
struct ClassGrid {
    Area area;
    std::vector<int> cls;
    uint32_t Width() const { return area.right - area.left + 1; }
    uint32_t Height() const { return area.bottom - area.top + 1; }
    int At(uint32_t x, uint32_t y) const { return cls[(y - area.top) * Width() + (x - area.left)]; }
};

struct Component {
    int cls = 0;
    uint32_t count = 0, top = ~0u, bottom = 0, left = ~0u, right = 0;
};

// 8-connected flood fill; labels[] gets the component index of every pixel.
std::vector<Component> FloodFill(const ClassGrid& grid, std::vector<int>& labels) {
    const int w = static_cast<int>(grid.Width()), h = static_cast<int>(grid.Height());
    labels.assign(static_cast<size_t>(w * h), -1);
    std::vector<Component> components;
    std::vector<std::pair<int, int>> stack;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (labels[y0 * w + x0] >= 0) continue;
            const int id = static_cast<int>(components.size());
            Component c;
            c.cls = grid.cls[y0 * w + x0];
            stack.assign(1, {x0, y0});
            labels[y0 * w + x0] = id;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                ++c.count;
                c.top = std::min(c.top, grid.area.top + y);
                c.bottom = std::max(c.bottom, grid.area.top + y);
                c.left = std::min(c.left, grid.area.left + x);
                c.right = std::max(c.right, grid.area.left + x);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        if (labels[ny * w + nx] >= 0 || grid.cls[ny * w + nx] != c.cls) continue;
                        labels[ny * w + nx] = id;
                        stack.emplace_back(nx, ny);
                    }
            }
            components.push_back(c);
        }
    return components;
}

// Checks the delivered regions against the flood fill: every component once,
// exact fields, runs covering its pixels exactly once.
void CheckRegions(const std::vector<const ResultVector*>& vectors, const ClassGrid& grid,
                  const std::vector<Component>& components, const std::vector<int>& labels,
                  uint32_t expectedRegions) {
    std::vector<int> covered(labels.size(), 0);
    std::vector<int> seen(components.size(), 0);
    uint32_t delivered = 0;
    for (const ResultVector* v : vectors) {
        for (const auto& region : *v) {
            ++delivered;
            ASSERT_FALSE(region.runs.empty());
            const RunSpan& first = region.runs.front();
            ASSERT_TRUE(first.row >= grid.area.top && first.row <= grid.area.bottom);
            const int id = labels[(first.row - grid.area.top) * grid.Width() + (first.left - grid.area.left)];
            const Component& c = components[static_cast<size_t>(id)];
            ++seen[static_cast<size_t>(id)];
            EXPECT_EQ(region.value, static_cast<uint32_t>(c.cls));
            EXPECT_EQ(region.count, c.count);
            EXPECT_EQ(region.top, c.top);
            EXPECT_EQ(region.bottom, c.bottom);
            EXPECT_EQ(region.left, c.left);
            EXPECT_EQ(region.right, c.right);
            uint32_t pixels = 0;
            for (const RunSpan& run : region.runs) {
                ASSERT_LE(run.left, run.right);
                ASSERT_GE(run.left, grid.area.left);
                ASSERT_LE(run.right, grid.area.right);
                for (uint32_t x = run.left; x <= run.right; ++x) {
                    const size_t at = (run.row - grid.area.top) * grid.Width() + (x - grid.area.left);
                    ASSERT_EQ(labels[at], id) << "run pixel outside its component";
                    ASSERT_EQ(covered[at]++, 0) << "pixel covered twice";
                    ++pixels;
                }
            }
            EXPECT_EQ(pixels, c.count);
        }
    }
    EXPECT_EQ(delivered, expectedRegions);
    for (size_t i = 0; i < components.size(); ++i)
        if (seen[i] > 1) ADD_FAILURE() << "component delivered twice";
}

void ExpectSorted(const ResultVector& v) {
    for (size_t i = 1; i < v.size(); ++i)
        EXPECT_FALSE(v[i] < v[i - 1]) << "out of top-left order at " << i;
}

// A sink that keeps nothing of its own: like a speck removal it inverts the
// pixels of each record in the page being labeled when the next record is
// asked for, and keeps a copy of the record for the check.
class InvertingSink : public CFrameSink {
public:
    explicit InvertingSink(BitPage* page) : page_(page) {}
    void Clear() override { kept.clear(), pending_ = false; }
    void Reserve(size_t) override {}
    bool KeepsRecords() const override { return false; }
    TImgRect<unsigned int>& Append() override {
        Finish();
        record_ = TImgRect<unsigned int>();
        pending_ = true;
        return record_;
    }
    void Finish() {
        if (!pending_) return;
        pending_ = false;
        kept.push_back(record_);
        for (const RunSpan& run : record_.runs)
            for (uint32_t x = run.left; x <= run.right; ++x) page_->Set(x, run.row, record_.value == 0);
    }
    ResultVector kept;

private:
    BitPage* page_;
    TImgRect<unsigned int> record_;
    bool pending_ = false;
};

// Whether `classes` (the labeling's class bits) selects class cls.
bool Selects(uint32_t classes, int cls) {
    return (classes & (cls == 1 ? CLabeling::kClassOne : CLabeling::kClassZero)) != 0;
}

// Labels one random image in every way (split, small, small in passing) and
// compares.
void CheckImage(const CLabeling& labeling, const ClassGrid& grid, const TImgRect<unsigned int>* area,
                std::mt19937& random) {
    std::vector<int> labels;
    const std::vector<Component> components = FloodFill(grid, labels);
    const uint32_t threshold = random() % 6;
    ResultVector large0, large1, small0, small1;
    CFrameSink* large[2] = {&large0, &large1};
    CFrameSink* small[2] = {&small0, &small1};
    ASSERT_TRUE(labeling.LabelSplit(large, small, true, threshold, area));
    CheckRegions({&large0, &large1, &small0, &small1}, grid, components, labels,
                 static_cast<uint32_t>(components.size()));
    for (const ResultVector* v : {&large0, &large1, &small0, &small1}) ExpectSorted(*v);
    for (const auto& r : large0) EXPECT_TRUE(r.value == 0 && r.count > threshold);
    for (const auto& r : large1) EXPECT_TRUE(r.value == 1 && r.count > threshold);
    for (const auto& r : small0) EXPECT_TRUE(r.value == 0 && r.count <= threshold);
    for (const auto& r : small1) EXPECT_TRUE(r.value == 1 && r.count <= threshold);

    const uint32_t maxCount = random() % 8;
    ResultVector out;
    ASSERT_TRUE(labeling.LabelSmall(&out, false, maxCount, area));
    const auto smallOnes = static_cast<uint32_t>(std::count_if(
        components.begin(), components.end(), [&](const Component& c) { return c.count <= maxCount; }));
    CheckRegions({&out}, grid, components, labels, smallOnes);
    const uint32_t classes = 1 + random() % 3;
    ASSERT_TRUE(labeling.LabelSmallInPassing(&out, maxCount, classes, area));
    const auto selected = static_cast<uint32_t>(std::count_if(components.begin(), components.end(), [&](const Component& c) {
        return c.count <= maxCount && Selects(classes, c.cls);
    }));
    CheckRegions({&out}, grid, components, labels, selected);
}

Area RandomArea(std::mt19937& random, uint32_t width, uint32_t height, bool whole) {
    if (whole) return {0, height - 1, 0, width - 1};
    const uint32_t left = random() % width, top = random() % height;
    return {top, top + static_cast<uint32_t>(random() % (height - top)), left,
            left + static_cast<uint32_t>(random() % (width - left))};
}

TEST(LabelingFloodFill, BitImagesOfEveryWidthModulo8) {
    std::mt19937 random(2024);
    for (int trial = 0; trial < 400; ++trial) {
        // Every fourth image wide enough for whole words of row bytes.
        const uint32_t width = 1 + trial % 40 + (trial % 4 == 1 ? 120 : 0), height = 1 + random() % 12;
        const uint32_t darkPercent = random() % 100;
        std::vector<std::string> picture(height, std::string(width, '.'));
        for (auto& row : picture)
            for (char& p : row) p = random() % 100 < darkPercent ? '#' : '.';
        BitPage bits(picture, false, random() % 3);
        // Random bits after each row's last pixel: never part of the image.
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = width; x < bits.stride * 8; ++x) bits.Set(x, y, random() % 2);
        const Area a = RandomArea(random, width, height, trial % 3 == 0);
        ClassGrid grid{a, {}};
        for (uint32_t y = a.top; y <= a.bottom; ++y)
            for (uint32_t x = a.left; x <= a.right; ++x) grid.cls.push_back(picture[y][x] == '#');
        const TImgRect<unsigned int> area = Rect(a.top, a.bottom, a.left, a.right);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " " << width << "x" << height);
        CheckImage(bits.Labeling(), grid, trial % 3 == 0 ? nullptr : &area, random);

        // Inverting the components of one class or both as they are
        // delivered changes nothing the pass finds, and every one of them
        // ends up inverted.
        const uint32_t maxCount = random() % 8;
        const uint32_t classes = 1 + (trial / 3) % 3;
        const std::vector<uint8_t> before = bits.bytes;
        InvertingSink sink(&bits);
        ASSERT_TRUE(bits.Labeling().LabelSmallInPassing(&sink, maxCount, classes, trial % 3 == 0 ? nullptr : &area));
        sink.Finish();
        std::vector<int> labels;
        const std::vector<Component> components = FloodFill(grid, labels);
        const auto removed = [&](const Component& c) { return c.count <= maxCount && Selects(classes, c.cls); };
        const auto smallOnes = static_cast<uint32_t>(std::count_if(components.begin(), components.end(), removed));
        CheckRegions({&sink.kept}, grid, components, labels, smallOnes);
        BitPage model = bits;
        model.bytes = before;
        for (uint32_t y = a.top; y <= a.bottom; ++y)
            for (uint32_t x = a.left; x <= a.right; ++x) {
                const Component& c = components[static_cast<size_t>(labels[(y - a.top) * grid.Width() + (x - a.left)])];
                if (removed(c)) model.Set(x, y, c.cls == 0);
            }
        EXPECT_EQ(bits.bytes, model.bytes);
    }
}

TEST(LabelingFloodFill, FlagImagesUnderRandomMasksAtEveryProcessorLevel) {
    vrxtest::ForEveryCpuLevel([](CpuLevel) {
        std::mt19937 random(99);
        for (int trial = 0; trial < 300; ++trial) {
            // Every fourth image wide enough for whole words of class bytes.
            const uint32_t width = 1 + random() % 70 + (trial % 4 == 1 ? 130 : 0), height = 1 + random() % 12;
            // Mostly the two-bit flags of the HD binarization, sometimes any byte.
            const bool anyByte = trial % 4 == 3;
            const uint32_t range = anyByte ? 256 : 4;
            const auto mask = static_cast<uint8_t>(random() % range);
            const auto expected = static_cast<uint8_t>(random() % range & mask);
            const auto randomFlag = [&] {
                return static_cast<uint8_t>(random() % 2 ? (expected | (random() & ~uint32_t{mask})) : random() % range);
            };
            std::vector<uint8_t> bytes(width * height);
            // Half the images in stretches of one byte, multiples of eight
            // long, so that whole groups of sixteen can be stepped over.
            const bool stretches = trial % 4 >= 2;
            for (size_t at = 0; at < bytes.size();) {
                const uint8_t flag = randomFlag();
                const uint32_t length = stretches ? 8 * (1 + random() % 4) : 1;
                for (uint32_t n = length; n > 0 && at < bytes.size(); --n) bytes[at++] = flag;
            }
            const Area a = RandomArea(random, width, height, trial % 2 == 0);
            ClassGrid grid{a, {}};
            for (uint32_t y = a.top; y <= a.bottom; ++y)
                for (uint32_t x = a.left; x <= a.right; ++x)
                    grid.cls.push_back((bytes[y * width + x] & mask) == expected);
            const TImgRect<unsigned int> area = Rect(a.top, a.bottom, a.left, a.right);
            SCOPED_TRACE(testing::Message() << "trial " << trial << " " << width << "x" << height);
            const CLabelingFlag labeling(width, height, width, mask, expected, bytes.data());
            CheckImage(labeling, grid, trial % 2 == 0 ? nullptr : &area, random);
        }
    });
}

}  // namespace
