// Peak memory of one process call, through the C interface: the rise of the
// process's resident-set high-water mark during the call, beyond the
// caller's source and destination pages (allocated and touched before), in
// bytes per page pixel.  One family and mode a run, so that no earlier call
// has left its memory with the allocator.
//
//   vrx_peak_memory FILTER WIDTH HEIGHT
//     FILTER: 0-3 HD binarization modes 0-3, 4 ADE 8-bit, 5 ADE 24-bit,
//             6 colour filter to 8-bit, 7 to 1-bit, 8 AAS
// The page is the tests' document drawing; the records are the interface
// tests' (written beside the library, 300 dpi values).  A2 at 600 dpi is
// 9921 x 14031.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/interface/CallerPages.h"
#include "../common/ResidentMemory.h"

int main(int argc, char** argv) {
    using namespace callertest;
    if (argc != 4) {
        std::fprintf(stderr, "usage: vrx_peak_memory FILTER WIDTH HEIGHT\n");
        return 2;
    }
    const size_t index = std::strtoul(argv[1], nullptr, 10);
    const uint32_t width = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const uint32_t height = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    if (index >= std::size(kEveryFilter) || width == 0 || height == 0) return 2;
    const Filter& filter = kEveryFilter[index];
    WriteBothSections();
    const Handle handle(filter);
    vrxtest::RemoveBesideLibrary("TqVRX.prm");
    if (handle.Created() != VRX_OK) return 1;

    const uint32_t srcRowBytes = width * (filter.SrcBits() / 8), dstRowBytes = (width * filter.DstBits() + 7) / 8;
    std::vector<uint8_t> src = DocumentSource(filter, width, height, srcRowBytes);
    std::vector<uint8_t> dst(static_cast<size_t>(dstRowBytes) * height, 0);
    const VRXImageDesc desc{width, height, srcRowBytes, filter.SrcBits(), width, height, dstRowBytes, filter.DstBits()};

    const double before = vrx::bench::ResetPeakResident();
    const uint32_t result = handle.Process(src.data(), dst.data(), desc);
    const double peak = vrx::bench::PeakBytesPerPixelAbove(before, static_cast<double>(width) * height);
    std::printf("%s, %u x %u: result %u, peak %.2f bytes a pixel beyond the caller's pages\n", filter.Name().c_str(),
                width, height, result, peak);
    return result == VRX_OK ? 0 : 1;
}
