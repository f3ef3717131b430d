// Runs the filters through the public header on fixed synthetic pages and
// prints one line per case: the case, the result code and 64-bit FNV-1a
// digests of the whole page buffers that the filter writes, padding included.
//
// Outputs are defined to the bit, so the Linux and the Windows build of this
// program must print the same lines; the cross build's tests compare them.
// The exit status is non-zero when a case that must succeed did not.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "../filters/aas/AasPages.h"
#include "../filters/aas/AasRecord.h"
#include "../filters/aas/DocumentPage.h"
#include "../filters/ade/AdePage.h"
#include "../filters/ade/AdeRecord.h"
#include "../filters/colorfilter/CFRecordFile.h"
#include "../filters/colorfilter/CFTestPages.h"
#include "../filters/hdbin/HDbinRecords.h"
#include "FilesBesideLibrary.h"
#include "TqVRX.h"

namespace {

using vrxtest::AdeFields;
using vrxtest::AdeTable;
using vrxtest::Bytes;
using vrxtest::TestPage;

constexpr uint32_t kWidth = 161;
constexpr uint32_t kHeight = 123;
constexpr uint32_t kRowPadding = 3;   // bytes after each row that the filter must keep
constexpr uint8_t kPaddingByte = 0x5A;
constexpr int16_t kModeCount = 4;
constexpr uint32_t kBinWidth = 211;
constexpr uint32_t kBinHeight = 157;
constexpr int kBinMainRecord = 9;
constexpr int kBinCurveRecord = 5;
constexpr uint32_t kAasWidth = 233;
constexpr uint32_t kAasHeight = 171;
constexpr uint16_t kAasFirstSection = 30;  // one section per AAS record
constexpr uint16_t kColorSection = 0x4346;

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
    constexpr uint64_t kPrime = 1099511628211ull;
    uint64_t h = kOffsetBasis;
    for (uint8_t b : bytes) h = (h ^ b) * kPrime;
    return h;
}

// A page that looks like a scan: an uneven light background with noise, dark
// strokes, and a coloured patch so that colour pages have chroma to work on.
// Row padding holds kPaddingByte.
TestPage SyntheticPage(uint16_t bitCount) {
    TestPage page(kWidth, kHeight, bitCount, kPaddingByte, kRowPadding);
    const uint32_t channels = bitCount / 8u;
    uint32_t noise = 12345u;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            noise = noise * 1103515245u + 12345u;  // LCG: the same on every platform
            const int32_t jitter = static_cast<int32_t>((noise >> 16) % 21u) - 10;
            int32_t base = 200 + static_cast<int32_t>((x + 2 * y) % 40u) + jitter;
            const bool stroke = (x % 23u) < 2u || (y % 17u) == 5u;
            if (stroke) base = 30 + jitter;
            const bool patch = x > 100 && x < 140 && y > 20 && y < 60;
            uint8_t* pixel = page.Pixel(x, y);
            for (uint32_t c = 0; c < channels; ++c) {
                const int32_t shift = patch && channels == 3 ? 40 * static_cast<int32_t>(c) - 90 : 0;
                pixel[c] = static_cast<uint8_t>(std::clamp(base + shift, 0, 255));
            }
        }
    }
    return page;
}

AdeTable Table(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e) {
    return AdeTable{vrxtest::kStandardKeys, {a, b, c, d, e}};
}

// A record that switches every stage on, with the resolution tables varying.
AdeFields WorkingRecord(int16_t mode) {
    AdeFields f;
    f.mode = mode;
    f.chromaGain = 64;
    f.varianceThreshold = 200;
    f.lineThreshold = 40;
    f.alongLineMin = -20;
    f.alongLineMax = 60;
    f.neutralCb = 24;
    f.neutralCr = 24;
    f.smoothingLevel = Table(4, 9, 12, 15, 20);
    f.cbFactor = 130;
    f.crFactor = 120;
    f.darkening = 30;
    f.neighbourOffset = 10;
    f.bgCbTolerance = 12;
    f.bgCrTolerance = 12;
    f.colourBgGammaRef = 180;
    f.whiteMargin = 8;
    f.meanLimit = 200;
    f.whiteMin = 180;
    f.gammaFactor = 110;
    f.colourBgGammaFactor = 120;
    f.sharpenStrength = Table(100, 200, 300, 400, 600);
    f.sharpenKernel = Table(0, 1, 2, 2, 1);
    return f;
}

// AAS: the test suite's record, and one with another window, finer grids,
// smaller cores and a score that favours diffusion, its tables varying
// with the resolution.
std::vector<vrx::AASParamRaw> AasRecords() {
    vrx::AASParamRaw other = vrxtest::AasRawRecord();
    other.varianceWindow = vrxtest::Flat16(2);
    other.detailVariance = 250;
    other.regionSkip = {vrxtest::kStandardKeys, {1, 2, 2, 3, 5}};
    other.frameSkip = {vrxtest::kStandardKeys, {3, 4, 5, 7, 11}};
    other.corePercent = 60;
    other.whiteShift = 25;
    other.blackShift = 5;
    other.minGroupPixels = {vrxtest::kStandardKeys, {300, 400, 800, 1500, 3000}};
    other.thresholdScore = 12;
    other.mixedScore = 6;
    return {vrxtest::AasRawRecord(), other};
}

// Colour records whose every stage changes pixels: red, blue and green
// presets with their own weights, limits that keep the paper out, a cut
// level that is automatic for the larger colours, and curves that bend.
std::array<cftest::PresetWords, 10> ColorPresets() {
    std::array<cftest::PresetWords, 10> p = cftest::SlicePresets();
    p[0] = {300, 30, 90, 5, 5};
    p[1] = {60, 140, 10, 20, 70};
    p[2] = {180, 260, 15, 75, 10};
    p[3] = {30, 60, 50, 10, 40};
    p[6] = {200, 250, 20, 20, 60};
    return p;
}

// The fields both colour records share.
template <class Words>
Words ColorShared(uint16_t speckLimit, std::array<int16_t, 3> weights1) {
    Words r;
    r.presets = ColorPresets();
    r.minChroma = 20;
    r.minLuma = 15;
    r.speckLimit = speckLimit;
    r.weights0 = {3, 6, 1};
    r.weights1 = {weights1[0], weights1[1], weights1[2]};
    return r;
}

cftest::Record3Words ColorRecord3() {
    auto r = ColorShared<cftest::Record3Words>(2, {4, 5, 1});
    r.colorRatio = 15;
    r.fixedCut = 190;
    r.kneeGamma = 22;
    r.kneeA = 1;
    r.kneeB = 2;
    r.kneeC = 12;
    return r;
}

cftest::Record4Words ColorRecord4() {
    auto r = ColorShared<cftest::Record4Words>(1, {2, 7, 1});
    r.knee = 70;
    r.floor = 35;
    r.gamma1 = 7;
    r.gamma2 = 14;
    return r;
}

// ADE: one section per mode, identifier = mode + 1.  HD binarization: its
// two records in a section of its own.
Bytes ParamFile() {
    vrxtest::ParamFileBuilder file;
    for (int16_t mode = 0; mode < kModeCount; ++mode)
        file.Section(static_cast<uint16_t>(mode + 1), vrxtest::kAdeRecordIndex,
                     vrxtest::AdeRecord(WorkingRecord(mode)));
    hdbintest::CurveValues curve;
    curve.curveX1 = 20;
    curve.curveX2 = 235;
    curve.curveGamma = 120;
    file.Section(hdbintest::kSection, {{kBinMainRecord, hdbintest::MainRecord({}).bytes()},
                                       {kBinCurveRecord, hdbintest::CurveRecord(curve).bytes()}});
    const std::vector<vrx::AASParamRaw> aas = AasRecords();
    for (size_t i = 0; i < aas.size(); ++i)
        file.Section(static_cast<uint16_t>(kAasFirstSection + i),
                     {{static_cast<int>(vrx::kAasRecordIndex), vrxtest::AasRecordBytes(aas[i])}});
    file.Section(kColorSection, {{cftest::kRecord3Index, cftest::Record3(ColorRecord3())},
                                 {cftest::kRecord4Index, cftest::Record4(ColorRecord4())}});
    return file.Build();
}

struct ToneArgs {
    int32_t brightness, contrast, gammaSwitch;
};

// Runs one ADE page; false when a call failed.
bool AdeCase(uint16_t bitCount, int16_t mode, uint32_t classify, uint32_t bgrOrder,
             uint32_t resolution, const ToneArgs& tone) {
    const TestPage src = SyntheticPage(bitCount);
    TestPage dst(kWidth, kHeight, bitCount, kPaddingByte, kRowPadding);
    const VRXImageDesc desc = vrxtest::DescOf(src, dst);
    const uint32_t cfg[5] = {static_cast<uint32_t>(mode + 1), resolution, classify, 0, bgrOrder};

    VRXHandle handle = nullptr;
    const uint32_t created = VRXADENew2(cfg, nullptr, &handle);
    uint32_t processed = created;
    if (created == VRX_OK) {
        processed = VRXADEDo2(src.bytes.data(), dst.bytes.data(), &desc, tone.brightness, tone.contrast,
                              tone.gammaSwitch, handle);
        VRXADEDelete2(handle);
    }
    std::printf("ADE bits=%u mode=%d classify=%u bgr=%u dpi=%u tone=%d,%d,%d -> %u %016llx\n",
                static_cast<unsigned>(bitCount), mode, classify, bgrOrder, resolution,
                tone.brightness, tone.contrast, tone.gammaSwitch, processed,
                static_cast<unsigned long long>(Fnv1a(dst.bytes)));
    return processed == VRX_OK;
}

bool AdeCases() {
    const uint32_t resolutions[] = {200, 300, 600};
    const ToneArgs tones[] = {{0, 0, 0}, {20, -30, 1}, {-15, 60, 0}};
    bool ok = true;
    for (uint16_t bitCount : {uint16_t{8}, uint16_t{24}})
        for (int16_t mode = 0; mode < kModeCount; ++mode)
            for (uint32_t classify : {0u, 1u})
                for (uint32_t bgrOrder : {0u, 1u}) {
                    if (bitCount == 8 && bgrOrder != 0) continue;  // no byte order on gray pages
                    for (uint32_t resolution : resolutions)
                        for (const ToneArgs& tone : tones)
                            ok = AdeCase(bitCount, mode, classify, bgrOrder, resolution, tone) && ok;
                }
    return ok;
}

// Runs one HD binarization page, through VRXBinDo2 or, with an override,
// VRXBinDo2Ex; the digests are of the levelled source and the 1-bit page.
bool BinCase(uint32_t seed, uint32_t resolution, const VRXBinOverride* override) {
    hdbintest::Page page(kBinWidth, kBinHeight, 255, kRowPadding, kRowPadding);
    hdbintest::DrawDocument(page, seed);
    std::fill(page.dst.begin(), page.dst.end(), kPaddingByte);
    const VRXImageDesc desc = page.Desc();
    const uint32_t cfg[5] = {hdbintest::kSection, resolution, 0, 0, 0};

    VRXHandle handle = nullptr;
    const uint32_t created = VRXBinNew2(cfg, nullptr, &handle);
    uint32_t processed = created;
    if (created == VRX_OK) {
        processed = override == nullptr
                        ? VRXBinDo2(page.src.data(), page.dst.data(), &desc, handle)
                        : VRXBinDo2Ex(page.src.data(), page.dst.data(), &desc, override, handle);
        VRXBinDelete2(handle);
    }
    std::printf("Bin seed=%u dpi=%u override=", seed, resolution);
    if (override == nullptr)
        std::printf("none");
    else
        std::printf("%d,%d,%d,%u", override->edgeSensitivityDown, override->thresholdBGDown,
                    override->noiseLevel, override->levelBackground);
    std::printf(" -> %u %016llx %016llx\n", processed, static_cast<unsigned long long>(Fnv1a(page.src)),
                static_cast<unsigned long long>(Fnv1a(page.dst)));
    return processed == VRX_OK;
}

bool BinCases() {
    constexpr uint32_t kOverrideBytes = sizeof(VRXBinOverride);
    const VRXBinOverride stronger{kOverrideBytes, 5, 3, 3, 1};
    const VRXBinOverride unlevelled{kOverrideBytes, 0, 0, 1, 0};
    bool ok = true;
    for (uint32_t seed : {1u, 2u})
        for (uint32_t resolution : {200u, 300u, 600u})
            for (const VRXBinOverride* override : {static_cast<const VRXBinOverride*>(nullptr), &stronger, &unlevelled})
                ok = BinCase(seed, resolution, override) && ok;
    return ok;
}

// Runs `pages` AAS pages on one handle; one line per page.
bool AasCase(uint16_t section, uint32_t resolution, uint32_t seed, uint32_t pages, const ToneArgs& tone) {
    const uint32_t cfg[2] = {section, resolution};
    VRXHandle handle = nullptr;
    const uint32_t created = VRXAASNew2(cfg, nullptr, &handle);
    bool ok = created == VRX_OK;
    for (uint32_t p = 0; p < pages; ++p) {
        const uint32_t width = kAasWidth - 17 * p, height = kAasHeight + 9 * p;
        vrxtest::AasPages page(width, height, 0, kRowPadding);
        page.src = vrxtest::DocumentPage(width, height, page.srcRowBytes, seed + p, kPaddingByte);
        std::fill(page.dst.begin(), page.dst.end(), kPaddingByte);
        const VRXImageDesc desc = vrxtest::DescOf(page);
        uint32_t processed = created;
        if (created == VRX_OK)
            processed = VRXAASDo2(page.src.data(), page.dst.data(), &desc, tone.brightness, tone.contrast, handle);
        std::printf("AAS section=%u dpi=%u seed=%u page=%u tone=%d,%d -> %u %016llx\n", section, resolution,
                    seed, p, tone.brightness, tone.contrast, processed, static_cast<unsigned long long>(Fnv1a(page.dst)));
        ok = ok && processed == VRX_OK;
    }
    if (handle != nullptr) VRXAASDelete2(handle);
    return ok;
}

bool AasCases() {
    const ToneArgs tones[] = {{0, 0, 0}, {25, -40, 0}, {-30, 70, 0}};
    bool ok = true;
    for (uint16_t record = 0; record < 2; ++record)
        for (uint32_t resolution : {200u, 300u, 600u})
            for (uint32_t seed : {1u, 2u})
                for (const ToneArgs& tone : tones)
                    ok = AasCase(static_cast<uint16_t>(kAasFirstSection + record), resolution, seed, 2, tone) && ok;
    return ok;
}

// Runs `pages` colour pages on one handle; the digest covers every page.
bool ColorCase(uint32_t recordSelect, uint32_t mode, uint16_t dstBits, uint32_t weightSelect, uint32_t byteOrder,
               int pages) {
    const auto block = cftest::MixedRanges(recordSelect, mode).Block();
    std::array<uint8_t, 768> tables = cftest::IdentityTables(0x77);
    for (int i = 0; i < 256; ++i) tables[256 + i] = static_cast<uint8_t>(i < 40 ? 0 : i > 230 ? 255 : (i - 40) * 255 / 190);
    const uint32_t cfg[5] = {kColorSection, 300, 0, weightSelect, byteOrder};

    VRXHandle handle = nullptr;
    uint32_t result = VRXColorFilterNew2(cfg, block.data(), tables.data(), nullptr, &handle);
    uint64_t digest = 0;
    for (int page = 0; page < pages && result == VRX_OK; ++page) {
        const TestPage src = cftest::ColourPage(kWidth, kHeight, static_cast<uint32_t>(page + 1), kRowPadding, kPaddingByte);
        TestPage dst(kWidth, kHeight, dstBits, kPaddingByte, kRowPadding + 1);
        const VRXImageDesc desc = vrxtest::DescOf(src, dst);
        result = VRXColorFilterDo2(src.bytes.data(), dst.bytes.data(), &desc, 100 + 40 * page, handle);
        digest = digest * 31 + Fnv1a(dst.bytes);
    }
    if (handle != nullptr) VRXColorFilterDelete2(handle);
    std::printf("ColorFilter record=%u mode=%u bits=%u weights=%u bgr=%u pages=%d -> %u %016llx\n", recordSelect, mode,
                static_cast<unsigned>(dstBits), weightSelect, byteOrder, pages, result,
                static_cast<unsigned long long>(digest));
    return result == VRX_OK;
}

bool ColorCases() {
    bool ok = true;
    for (uint32_t recordSelect : {0u, 1u})
        for (uint32_t mode : {64u, 1u, 8u, 3u, 1023u, 32767u})
            for (uint16_t dstBits : {uint16_t{8}, uint16_t{1}})
                for (uint32_t byteOrder : {0u, 1u})
                    ok = ColorCase(recordSelect, mode, dstBits, byteOrder, byteOrder, 3) && ok;
    return ok;
}

}  // namespace

int main() {
    vrxtest::WriteParamFile(ParamFile());
    bool ok = AdeCases();
    ok = BinCases() && ok;
    ok = AasCases() && ok;
    ok = ColorCases() && ok;
    vrxtest::RemoveBesideLibrary("TqVRX.prm");
    return ok ? 0 : 1;
}
