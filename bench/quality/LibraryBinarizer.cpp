/*
 * Wraps three kinds of library calls so that each takes a GrayPage and cleans up after itself.
 * Every run follows the same path: create a handle from a five-word configuration, describe the
 * buffers, process the page, delete the handle. The two binarizers write packed one-bit rows,
 * which are unpacked into an InkMap only on success, while the third writes an 8-bit gray page.
 * The library's result code goes back to the caller in each case.
 */
#include "LibraryBinarizer.h"

#include <vector>

namespace vrxquality {
namespace {

// Source rows are tightly packed 8-bit gray, so their stride equals the width; output keeps the
// page's size.
VRXImageDesc Desc(const GrayPage& page, uint32_t dstRowBytes, uint16_t dstBits) {
    VRXImageDesc d{};
    d.srcWidth = d.dstWidth = page.width;
    d.srcHeight = d.dstHeight = page.height;
    d.srcRowBytes = page.width;
    d.srcBitCount = 8;
    d.dstRowBytes = dstRowBytes;
    d.dstBitCount = dstBits;
    return d;
}

// Rounds up to whole bytes: a width of 17 needs 3 bytes per row.
uint32_t BitRowBytes(uint32_t width) { return (width + 7) / 8; }

InkMap Unpack(const std::vector<uint8_t>& bits, uint32_t width, uint32_t height) {
    InkMap map{width, height, std::vector<uint8_t>(size_t(width) * height)};
    const uint32_t rowBytes = BitRowBytes(width);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit, and a set bit means light. Pixel x = 10 is
            // read from byte 1 of its row, shifted right by 5.
            const bool light = (bits[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
            map.ink[size_t(y) * width + x] = light ? 0 : 1;
        }
    return map;
}

}  // namespace

LibraryRun RunHDbin(const GrayPage& page, uint32_t set, uint32_t dpi, const VRXBinOverride* override) {
    LibraryRun run;
    const uint32_t cfg[5] = {set, dpi, 0, 0, 0};
    VRXHandle handle = nullptr;
    run.result = VRXBinNew2(cfg, nullptr, &handle);
    if (run.result == VRX_OK) {
        // The call gets a copy, so the caller's const page stays intact whatever happens to the
        // source buffer.
        std::vector<uint8_t> src = page.pixels;
        std::vector<uint8_t> dst(size_t(BitRowBytes(page.width)) * page.height, 0);
        const VRXImageDesc desc = Desc(page, BitRowBytes(page.width), 1);
        run.result = override ? VRXBinDo2Ex(src.data(), dst.data(), &desc, override, handle)
                              : VRXBinDo2(src.data(), dst.data(), &desc, handle);
        if (run.result == VRX_OK) run.ink = Unpack(dst, page.width, page.height);
    }
    // Outside the success branch, so a handle is released after a failed run too; the null start
    // value skips this if none was set.
    if (handle != nullptr) VRXBinDelete2(handle);
    return run;
}

LibraryRun RunAAS(const GrayPage& page, uint32_t set, uint32_t dpi) {
    LibraryRun run;
    const uint32_t cfg[5] = {set, dpi, 0, 0, 0};
    VRXHandle handle = nullptr;
    run.result = VRXAASNew2(cfg, nullptr, &handle);
    if (run.result == VRX_OK) {
        std::vector<uint8_t> dst(size_t(BitRowBytes(page.width)) * page.height, 0);
        const VRXImageDesc desc = Desc(page, BitRowBytes(page.width), 1);
        run.result = VRXAASDo2(page.pixels.data(), dst.data(), &desc, 0, 0, handle);
        if (run.result == VRX_OK) run.ink = Unpack(dst, page.width, page.height);
    }
    if (handle != nullptr) VRXAASDelete2(handle);
    return run;
}

uint32_t RunADE(const GrayPage& page, uint32_t set, uint32_t dpi, bool classify, GrayPage& out) {
    const uint32_t cfg[5] = {set, dpi, classify ? 1u : 0u, 0, 0};
    VRXHandle handle = nullptr;
    uint32_t rc = VRXADENew2(cfg, nullptr, &handle);
    if (rc == VRX_OK) {
        // Gives the output its dimensions and a full-size buffer before the call writes into it.
        // If creating the handle fails, out is left as the caller passed it.
        out = page;
        const VRXImageDesc desc = Desc(page, page.width, 8);
        rc = VRXADEDo2(page.pixels.data(), out.pixels.data(), &desc, 0, 0, 0, handle);
    }
    if (handle != nullptr) VRXADEDelete2(handle);
    return rc;
}

}  // namespace vrxquality
