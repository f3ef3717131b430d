// Handles are created lazily, one per (parameter set, resolution), and kept
// for the worker's life.  The one exception is the HD binarization with an
// override record: the library keeps an override's changes in the handle and
// applies them again on top at every later call (the edge sensitivity goes
// down again, the speck size grows again), so each such page gets a fresh
// handle and its result is that of one call, whatever page came before.
#include "FilterWorker.h"

#include <utility>

#include "PageConvert.h"

namespace vrxtool {

namespace {

constexpr uint32_t kColorTableBytes = 768;
// The 256 tone entries fill bytes 256 to 511 of the 768-byte table; Create leaves the rest zero.
constexpr uint32_t kColorToneOffset = 256;

// Expects the page as it goes into the filter, after any conversion: ADE gives a 24-bit page a
// 24-bit result and an 8-bit page an 8-bit one, while the two binarizing families give 1 bit
// whatever the source.
uint16_t DestinationDepth(const FilterOptions& options, const Page& source) {
    switch (options.family) {
        case Family::Bin:
        case Family::Aas: return 1;
        case Family::Ade: return source.bitCount;
        case Family::Color: return options.color.depth;
    }
    return 0;
}

}  // namespace

// Copies the geometry of both pages for a process call. It must be built from the same two pages
// whose pixel pointers are passed along, or the row sizes would not match the buffers.
VRXImageDesc Describe(const Page& source, const Page& destination) {
    VRXImageDesc desc{};
    desc.srcWidth = source.width;
    desc.srcHeight = source.height;
    desc.srcRowBytes = source.rowBytes;
    desc.srcBitCount = source.bitCount;
    desc.dstWidth = destination.width;
    desc.dstHeight = destination.height;
    desc.dstRowBytes = destination.rowBytes;
    desc.dstBitCount = destination.bitCount;
    return desc;
}

const char* FamilyName(Family family) {
    switch (family) {
        case Family::Bin: return "HD binarization filter";
        case Family::Aas: return "AAS filter";
        case Family::Ade: return "ADE filter";
        case Family::Color: return "colour filter";
    }
    return "";
}

const char* CreateCallName(Family family) {
    switch (family) {
        case Family::Bin: return "VRXBinNew2";
        case Family::Aas: return "VRXAASNew2";
        case Family::Ade: return "VRXADENew2";
        case Family::Color: return "VRXColorFilterNew2";
    }
    return "";
}

// Converts 24-bit pages to gray for HD binarization and AAS, and 8-bit pages to RGB for the colour
// filter. Anything else, including every ADE page, is moved through unchanged with an empty note,
// so a non-empty note means the pixels were converted.
PreparedPage PrepareForFamily(Page page, Family family) {
    const bool takesGray = family == Family::Bin || family == Family::Aas;
    if (takesGray && page.bitCount == 24)
        return {ToGray(page), "colour page converted to gray (luma 0.299 R + 0.587 G + 0.114 B)"};
    if (family == Family::Color && page.bitCount == 8)
        return {ToRgb(page), "gray page given to the colour filter as RGB"};
    return {std::move(page), ""};
}

FilterWorker::FilterWorker(const LibraryApi& api, const FilterOptions& options) : api_(api), options_(options) {}

// Frees the cached handles. Handles made for override pages never enter the map; Run deletes those
// itself.
FilterWorker::~FilterWorker() {
    for (auto& entry : handles_) Delete(entry.second);
}

// All calls of a family must be present. For HD binarization that includes binDo2Ex even when no
// override is asked for, so Process can choose between the two calls without testing pointers.
bool FilterWorker::Available(const LibraryApi& api, Family family) {
    switch (family) {
        case Family::Bin: return api.binNew2 && api.binDo2 && api.binDo2Ex && api.binDelete2;
        case Family::Aas: return api.aasNew2 && api.aasDo2 && api.aasDelete2;
        case Family::Ade: return api.adeNew2 && api.adeDo2 && api.adeDelete2;
        case Family::Color: return api.colorNew2 && api.colorDo2 && api.colorDelete2;
    }
    return false;
}

// Every family gets the set and resolution as its first two configuration words; ADE and the
// colour filter add three more. Returns a handle the caller must delete or cache, or throws
// FilterFailure with the library's code.
VRXHandle FilterWorker::Create(uint32_t set, uint32_t dpi) {
    VRXHandle handle = nullptr;
    uint32_t rc = VRX_OK;
    switch (options_.family) {
        case Family::Bin: {
            const uint32_t cfg[2] = {set, dpi};
            rc = api_.binNew2(cfg, nullptr, &handle);
            break;
        }
        case Family::Aas: {
            const uint32_t cfg[2] = {set, dpi};
            rc = api_.aasNew2(cfg, nullptr, &handle);
            break;
        }
        case Family::Ade: {
            const AdeOptions& ade = options_.ade;
            const uint32_t cfg[5] = {set, dpi, ade.classify ? 1u : 0u, 0, ade.bgr ? 1u : 0u};
            rc = api_.adeNew2(cfg, nullptr, &handle);
            break;
        }
        case Family::Color: {
            const ColorOptions& color = options_.color;
            const uint32_t cfg[5] = {set, dpi, 0, color.weightSelect, color.bgr ? 1u : 0u};
            uint8_t table[kColorTableBytes] = {};
            // The tone array has exactly the 256 entries this part of the table holds, so the copy
            // ends at byte 512.
            std::copy(color.tone.begin(), color.tone.end(), table + kColorToneOffset);
            rc = api_.colorNew2(cfg, &color.settings, table, nullptr, &handle);
            break;
        }
    }
    if (rc != VRX_OK) {
        if (handle != nullptr) Delete(handle);  // a failed set-up still leaves a live object
        // The second argument separates a failed create call (true) from a failed process call,
        // for which Run passes false.
        throw FilterFailure(rc, true, CreateCallName(options_.family));
    }
    return handle;
}

void FilterWorker::Delete(VRXHandle handle) {
    switch (options_.family) {
        case Family::Bin: api_.binDelete2(handle); break;
        case Family::Aas: api_.aasDelete2(handle); break;
        case Family::Ade: api_.adeDelete2(handle); break;
        case Family::Color: api_.colorDelete2(handle); break;
    }
}

// The resolution is part of the key because it goes into the configuration at creation: pages of
// 300 and 600 dpi with the same set use two handles. If Create throws, nothing is stored, and a
// later page with the same key tries again.
VRXHandle FilterWorker::Handle(uint32_t set, uint32_t dpi) {
    const auto key = std::make_pair(set, dpi);
    const auto found = handles_.find(key);
    if (found != handles_.end()) return found->second;
    VRXHandle handle = Create(set, dpi);
    handles_.emplace(key, handle);
    return handle;
}

// Returns the library's code instead of throwing, so that Run can free a one-page handle before it
// reports the failure.
uint32_t FilterWorker::Process(Page& source, Page& destination, VRXHandle handle) {
    const VRXImageDesc desc = Describe(source, destination);
    uint8_t* src = source.pixels.data();
    uint8_t* dst = destination.pixels.data();
    switch (options_.family) {
        case Family::Bin: {
            const BinOptions& bin = options_.bin;
            if (!bin.UsesOverride()) return api_.binDo2(src, dst, &desc, handle);
            // The record starts with its own size, and its last field is the reverse of the
            // option: noLevelling true is sent as 0.
            const VRXBinOverride record{sizeof(VRXBinOverride), bin.edgeSensitivityDown, bin.backgroundDown,
                                        bin.noiseLevel, bin.noLevelling ? 0u : 1u};
            return api_.binDo2Ex(src, dst, &desc, &record, handle);
        }
        case Family::Aas: return api_.aasDo2(src, dst, &desc, options_.aas.brightness, options_.aas.contrast, handle);
        case Family::Ade: {
            const AdeOptions& ade = options_.ade;
            return api_.adeDo2(src, dst, &desc, ade.brightness, ade.contrast, ade.gamma ? 1 : 0, handle);
        }
        case Family::Color: return api_.colorDo2(src, dst, &desc, options_.color.threshold, handle);
    }
    return VRX_ERR_OTHER;
}

// Filters one page into a new page of the same width and height. The `dpi` argument selects the
// handle, while the result keeps the resolution recorded in the source page. The source must
// already suit the family, as PrepareForFamily leaves it.
Page FilterWorker::Run(Page source, uint32_t set, uint32_t dpi) {
    Page destination = Page::Blank(source.width, source.height, DestinationDepth(options_, source));
    destination.dpi = source.dpi;
    const bool freshHandle = options_.family == Family::Bin && options_.bin.UsesOverride();
    VRXHandle handle = freshHandle ? Create(set, dpi) : Handle(set, dpi);
    const uint32_t rc = Process(source, destination, handle);
    // Deleted before the code is examined, so a failed override page does not leak its handle. A
    // cached handle stays in the map even after a failure and is used again for the next page with
    // its key.
    if (freshHandle) Delete(handle);
    if (rc != VRX_OK) throw FilterFailure(rc, false, "process call");
    return destination;
}

}  // namespace vrxtool
