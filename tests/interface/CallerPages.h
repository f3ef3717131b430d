// Records and pages shared by the tests of what a process call may touch in
// the caller's buffers: one parameter file holding a section of every
// family, handles of every family in every mode, and pages drawn like a
// scanned document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../filters/aas/AasRecord.h"
#include "../filters/ade/AdeRecord.h"
#include "../filters/colorfilter/CFRecordFile.h"
#include "../filters/hdbin/HDbinRecords.h"
#include "FilesBesideLibrary.h"
#include "TqVRX.h"

namespace callertest {

constexpr uint16_t kAdeSection = 0x4144;
constexpr uint16_t kColorSection = 0x4346;
constexpr uint16_t kAasSection = 0x4141;
constexpr uint32_t kResolution = 300;

// A parameter file with a section of every family.
inline vrxtest::Bytes EveryFamilyFile() {
    hdbintest::MainValues main;
    return vrxtest::ParamFileBuilder()
        .Section(hdbintest::kSection, {{9, hdbintest::MainRecord(main).bytes()},
                                       {5, hdbintest::CurveRecord(hdbintest::CurveValues{}).bytes()}})
        .Section(kAdeSection, vrxtest::kAdeRecordIndex, vrxtest::AdeRecord(vrxtest::ScanLikeAdeFields()))
        .Section(kColorSection, {{cftest::kRecord3Index, cftest::Record3(cftest::Record3Words())},
                                 {cftest::kRecord4Index, cftest::Record4(cftest::Record4Words())}})
        .Section(kAasSection, {{static_cast<int>(vrx::kAasRecordIndex),
                                vrxtest::AasRecordBytes(vrxtest::AasRawRecord())}})
        .Build();
}

inline void WriteBothSections() { vrxtest::WriteParamFile(EveryFamilyFile()); }

// One family and mode: the HD binarization in process mode 0 to 3 (speck
// removal of both colours), ADE on 8- or 24-bit pages with classification,
// the colour filter to an 8-bit page (three hue ranges, record 3) or a
// 1-bit page (one preset, record 4), or AAS.
struct Filter {
    enum Family { kBin, kAde, kColor, kAas } family;
    uint32_t mode;  // Bin: process mode; ADE: bits per pixel; colour filter: destination bits

    uint16_t SrcBits() const {
        return family == kBin || family == kAas ? 8 : family == kColor ? 24 : static_cast<uint16_t>(mode);
    }
    uint16_t DstBits() const { return family == kBin || family == kAas ? 1 : static_cast<uint16_t>(mode); }
    std::string Name() const {
        if (family == kAas) return "AAS";
        const char* names[] = {"HD binarization mode ", "ADE ", "ColorFilter to "};
        return names[family] + std::to_string(mode) + (family == kBin ? "" : "-bit");
    }
};

inline const Filter kEveryFilter[] = {{Filter::kBin, 0},   {Filter::kBin, 1}, {Filter::kBin, 2},
                                      {Filter::kBin, 3},   {Filter::kAde, 8}, {Filter::kAde, 24},
                                      {Filter::kColor, 8}, {Filter::kColor, 1}, {Filter::kAas, 0}};

// A live handle of `filter`, created from WriteBothSections' file.
class Handle {
public:
    explicit Handle(const Filter& filter) : filter_(filter) {
        if (filter.family == Filter::kBin) {
            vrxtest::WriteBesideLibrary("TqVRX.ini", "TqVRX.HDBIN2.ProcessMode=" + std::to_string(filter.mode) +
                                                         "\nTqVRX.HDBIN2.NoiseReductionMode=3\n");
            const uint32_t cfg[2] = {hdbintest::kSection, kResolution};
            created_ = VRXBinNew2(cfg, nullptr, &handle_);
            vrxtest::RemoveBesideLibrary("TqVRX.ini");
        } else if (filter.family == Filter::kAde) {
            const uint32_t cfg[5] = {kAdeSection, kResolution, 1, 0, 0};
            created_ = VRXADENew2(cfg, nullptr, &handle_);
        } else if (filter.family == Filter::kColor) {
            const uint32_t cfg[5] = {kColorSection, kResolution, 0, 0, 0};
            cftest::Settings settings;
            settings.recordSelect = filter.mode == 1 ? 1 : 0;
            settings.mode = filter.mode == 1 ? 8 : 3;
            settings.from = {300, 60, 200, 0, 0};
            settings.to = {30, 140, 260, 0, 0};
            const auto block = settings.Block();
            const auto tables = cftest::IdentityTables();
            created_ = VRXColorFilterNew2(cfg, block.data(), tables.data(), nullptr, &handle_);
        } else {
            const uint32_t cfg[2] = {kAasSection, kResolution};
            created_ = VRXAASNew2(cfg, nullptr, &handle_);
        }
    }
    ~Handle() {
        if (handle_ == nullptr) return;
        if (filter_.family == Filter::kBin)
            VRXBinDelete2(handle_);
        else if (filter_.family == Filter::kAde)
            VRXADEDelete2(handle_);
        else if (filter_.family == Filter::kColor)
            VRXColorFilterDelete2(handle_);
        else
            VRXAASDelete2(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    uint32_t Created() const { return created_; }
    uint32_t Process(uint8_t* src, uint8_t* dst, const VRXImageDesc& desc) const {
        if (filter_.family == Filter::kBin) return VRXBinDo2(src, dst, &desc, handle_);
        if (filter_.family == Filter::kColor) return VRXColorFilterDo2(src, dst, &desc, 128, handle_);
        if (filter_.family == Filter::kAas) return VRXAASDo2(src, dst, &desc, 0, 0, handle_);
        return VRXADEDo2(src, dst, &desc, 10, 20, 0, handle_);
    }

private:
    Filter filter_;
    VRXHandle handle_ = nullptr;
    uint32_t created_ = 0;
};

// Gray level of pixel (x, y), channel c, of a document-like page: light
// uneven paper with dark strokes and a few specks.
inline uint8_t DocumentPixel(uint32_t x, uint32_t y, uint32_t c) {
    const bool stroke = (x % 13 < 2 && y % 29 > 4) || (y % 17 < 2 && x % 23 > 5) || (x * 7 + y * 11) % 97 == 0;
    const uint32_t paper = 205 + (x * 3 + y * 5) % 29;
    return static_cast<uint8_t>(stroke ? 30 + 40 * c : paper - 15 * c);
}

// A source page for `filter` of DocumentPixel's drawing moved by `shift`
// pixels, rows `rowBytes` apart (the bytes after a row's pixels are 0).
inline std::vector<uint8_t> DocumentSource(const Filter& filter, uint32_t width, uint32_t height, uint32_t rowBytes,
                                           uint32_t shift = 0) {
    const uint32_t channels = filter.SrcBits() / 8;
    std::vector<uint8_t> src(static_cast<size_t>(rowBytes) * height, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width * channels; ++x)
            src[static_cast<size_t>(y) * rowBytes + x] = DocumentPixel(x / channels + shift, y + shift, x % channels);
    return src;
}

}  // namespace callertest
