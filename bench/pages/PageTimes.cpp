// Page times through the public interface, for comparing builds of the
// library on the same pages: the Linux shared library and the Windows DLL
// (run under wine) time the same two calls on the same synthetic A4 page at
// 300 dpi, ADE 8-bit with classification and the HD binarization in process
// mode 0.  Prints the fastest and the median of the repetitions in
// milliseconds.  Usage: vrx_page_times [repetitions [ade|bin]], the second
// argument naming the one call to time (both when absent).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "../../tests/filters/ade/AdeRecord.h"
#include "../../tests/filters/hdbin/HDbinRecords.h"
#include "../hdbin/ScanPage.h"
#include "FilesBesideLibrary.h"
#include "TqVRX.h"

namespace {

constexpr uint32_t kResolution = 300;
constexpr uint16_t kAdeSection = 1;

// The HD binarization record holding what its internal benchmark sets.
hdbintest::MainValues HDbinScanRecord() {
    hdbintest::MainValues v;
    v.edgeVariance = 300;
    v.edgeRatio = 500;
    v.flatVariance = 600;
    v.minChildArea = 400;
    v.misfitRatio = 500;
    v.minRegionSize.values = {16, 16, 16, 16, 16};
    v.noiseArea.values = {4, 4, 4, 4, 4};
    return v;
}

void WriteFiles() {
    vrxtest::WriteParamFile(
        vrxtest::ParamFileBuilder()
            .Section(kAdeSection, vrxtest::kAdeRecordIndex, vrxtest::AdeRecord(vrxtest::ScanLikeAdeFields()))
            .Section(hdbintest::kSection,
                     {{static_cast<int>(vrx::kHDbinMainRecordIndex), hdbintest::MainRecord(HDbinScanRecord()).bytes()},
                      {static_cast<int>(vrx::kHDbinCurveRecordIndex),
                       hdbintest::CurveRecord(hdbintest::CurveValues()).bytes()}})
            .Build());
    vrxtest::WriteBesideLibrary("TqVRX.ini", std::string("TqVRX.HDBIN2.ProcessMode=0\n"));
}

// Milliseconds of `call` over `repetitions` runs, each after `prepare`.
void Report(const char* what, int repetitions, const std::function<void()>& prepare,
            const std::function<uint32_t()>& call) {
    std::vector<double> ms;
    for (int i = 0; i <= repetitions; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        const uint32_t result = call();
        const auto end = std::chrono::steady_clock::now();
        if (result != VRX_OK) {
            std::printf("%s: result %u\n", what, result);
            std::exit(1);
        }
        if (i > 0) ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());  // first run warms up
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-40s fastest %7.1f ms   median %7.1f ms\n", what, ms.front(), ms[ms.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const char* only = argc > 2 ? argv[2] : "";
    const bool timeAde = std::strcmp(only, "bin") != 0;
    const bool timeBin = std::strcmp(only, "ade") != 0;
    WriteFiles();
    const vrx::bench::ScanPage page = vrx::bench::MakeScanPage(kResolution);
    std::vector<uint8_t> src(page.pixels.size());
    VRXImageDesc desc{};
    desc.srcWidth = desc.dstWidth = page.width;
    desc.srcHeight = desc.dstHeight = page.height;
    desc.srcRowBytes = page.width;
    desc.srcBitCount = 8;

    if (timeAde) {
        const uint32_t cfg[5] = {kAdeSection, kResolution, 1, 0, 0};
        VRXHandle ade = nullptr;
        if (VRXADENew2(cfg, nullptr, &ade) != VRX_OK) return 1;
        desc.dstRowBytes = page.width;
        desc.dstBitCount = 8;
        std::vector<uint8_t> dst(page.pixels.size());
        Report(
            "ADE, 8-bit A4, classification on", repetitions, [&] { src = page.pixels; },
            [&] { return VRXADEDo2(src.data(), dst.data(), &desc, 0, 0, 0, ade); });
        VRXADEDelete2(ade);
    }
    if (timeBin) {
        const uint32_t cfg[2] = {hdbintest::kSection, kResolution};
        VRXHandle bin = nullptr;
        if (VRXBinNew2(cfg, nullptr, &bin) != VRX_OK) return 1;
        desc.dstRowBytes = (page.width + 7) / 8;
        desc.dstBitCount = 1;
        std::vector<uint8_t> dst(static_cast<size_t>(desc.dstRowBytes) * page.height);
        Report(
            "HD binarization, A4 300 dpi, mode 0", repetitions, [&] { src = page.pixels; },
            [&] { return VRXBinDo2(src.data(), dst.data(), &desc, bin); });
        VRXBinDelete2(bin);
    }
    vrxtest::RemoveBesideLibrary("TqVRX.prm");
    vrxtest::RemoveBesideLibrary("TqVRX.ini");
    return 0;
}
