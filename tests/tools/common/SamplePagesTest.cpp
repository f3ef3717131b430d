// The default parameter file on the sample pages, through the public
// interface: what the sets are for must show on pages made for them.  The
// form's red print lies on known rectangles (data/samples/make-samples.sh).
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AutoSet.h"
#include "FilesBesideLibrary.h"
#include "ImageFile.h"
#include "PageConvert.h"
#include "TqVRX.h"

namespace {

constexpr uint32_t kDpi = 300;
constexpr uint8_t kLightFrom = 200, kDarkBelow = 100;

class SamplePages : public vrxtest::FilesBesideLibraryTest {
protected:
    void SetUp() override {
        FilesBesideLibraryTest::SetUp();
        std::ifstream in(VRX_DEFAULT_PARAM_FILE, std::ios::binary);
        ASSERT_TRUE(in) << VRX_DEFAULT_PARAM_FILE;
        const vrxtest::Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        vrxtest::WriteParamFile(file);
    }
    static vrxtool::Page Read(const std::string& name) {
        return vrxtool::ReadImageFile(std::string(VRX_SAMPLES_DIR) + "/" + name).pages.at(0);
    }
};

// The colour filter's gray output of a 24-bit page with set `set`, every hue
// selected (mode 1023) from record 3, identity output tone table.
std::vector<uint8_t> ColorFilterGray(const vrxtool::Page& rgb, uint32_t set) {
    const uint32_t cfg[5] = {set, kDpi, 0, 0, 0};
    uint32_t settings[22] = {0, 1023};
    uint8_t tables[768] = {};
    for (int i = 0; i < 256; ++i) tables[256 + i] = static_cast<uint8_t>(i);
    VRXHandle handle = nullptr;
    std::vector<uint8_t> gray(size_t(rgb.width) * rgb.height, 0);
    EXPECT_EQ(VRXColorFilterNew2(cfg, settings, tables, nullptr, &handle), VRX_OK);
    VRXImageDesc desc{rgb.width, rgb.height, rgb.rowBytes, 24, rgb.width, rgb.height, rgb.width, 8};
    EXPECT_EQ(VRXColorFilterDo2(rgb.pixels.data(), gray.data(), &desc, 0, handle), VRX_OK);
    if (handle != nullptr) VRXColorFilterDelete2(handle);
    return gray;
}

// Share of the pixels of column x, rows y0..y1-1, that satisfy `test`.
template <class Test>
double ShareOfColumn(const std::vector<uint8_t>& gray, uint32_t width, uint32_t x, uint32_t y0, uint32_t y1,
                     Test test) {
    uint32_t n = 0;
    for (uint32_t y = y0; y < y1; ++y) n += test(gray[size_t(y) * width + x]) ? 1 : 0;
    return double(n) / double(y1 - y0);
}

TEST_F(SamplePages, FormSetDropsTheRedPrintAndKeepsTheFillIn) {
    const vrxtool::Page form = Read("form-colour.png");
    ASSERT_EQ(form.bitCount, 24);
    // The left edge of the first box, column 30, rows 50 to 120; the fill-in
    // "Jane Smith" from column 60, rows 85 to 120.
    const auto light = [](uint8_t v) { return v >= kLightFrom; };
    const auto dark = [](uint8_t v) { return v < kDarkBelow; };
    const std::vector<uint8_t> standard = ColorFilterGray(form, 1);
    const std::vector<uint8_t> dropping = ColorFilterGray(form, 4);
    EXPECT_LT(ShareOfColumn(standard, form.width, 30, 50, 120, light), 0.5);
    EXPECT_EQ(ShareOfColumn(dropping, form.width, 30, 50, 120, light), 1.0);
    uint32_t fillInDark = 0;
    for (uint32_t x = 60; x < 300; ++x) fillInDark += ShareOfColumn(dropping, form.width, x, 85, 120, dark) > 0 ? 1 : 0;
    EXPECT_GT(fillInDark, 100u);
}

TEST_F(SamplePages, AutomaticChoiceBinarizesEveryGraySample) {
    for (const char* name : {"office-gray.png", "faint-gray.png", "shaded-dense.png"}) {
        const vrxtool::Page page = Read(name);
        ASSERT_EQ(page.bitCount, 8) << name;
        const vrxtools::BinChoice c =
            vrxtools::ChooseBinSet(page.pixels.data(), page.width, page.height, page.rowBytes, kDpi);
        const uint32_t cfg[5] = {c.parameterSet, kDpi, 0, 0, 0};
        VRXHandle handle = nullptr;
        ASSERT_EQ(VRXBinNew2(cfg, nullptr, &handle), VRX_OK) << name;
        std::vector<uint8_t> src = page.pixels;
        const uint32_t dstRowBytes = (page.width + 7) / 8;
        std::vector<uint8_t> bits(size_t(dstRowBytes) * page.height, 0);
        const VRXImageDesc desc{page.width, page.height, page.rowBytes, 8, page.width, page.height, dstRowBytes, 1};
        const VRXBinOverride o = vrxtools::BinOverrideFor(c);
        EXPECT_EQ(VRXBinDo2Ex(src.data(), bits.data(), &desc, &o, handle), VRX_OK) << name;
        VRXBinDelete2(handle);
        // Text covers a few percent of these pages: neither lost nor grown into blobs.
        uint64_t dark = 0;
        for (uint32_t y = 0; y < page.height; ++y)
            for (uint32_t x = 0; x < page.width; ++x) {
                const bool light = (bits[size_t(y) * dstRowBytes + x / 8] >> (7 - x % 8)) & 1;
                dark += light ? 0 : 1;
            }
        const double share = double(dark) / (double(page.width) * page.height);
        EXPECT_GT(share, 0.03) << name;
        EXPECT_LT(share, 0.20) << name;
    }
}

}  // namespace
