// Fuzz target: the parameter file and the settings file as every family's
// create call reads them, through a handle or the single-slot form; a filter
// that is created then processes one small document page.
//
// Input: the family and form, section and resolution, configuration
// elements 2 to 4, the length of the settings text, the settings text, and
// the rest as TqVRX.prm.  The colour filter gets a valid settings block and
// table.  Whatever the bytes, every call must return a result code without
// touching memory outside its buffers.
#include "../tests/interface/CallerPages.h"
#include "FuzzPage.h"
#include "FuzzTarget.h"

using namespace vrxfuzz;

namespace {

constexpr size_t kHeaderBytes = 9;
constexpr uint32_t kSide = 23;
enum Family : uint8_t { kBin, kAas, kAde, kColor, kFamilies };
constexpr uint8_t kSingleSlotBit = 0x80;
constexpr uint8_t kGrayAdeBit = 0x40;  // ADE on an 8-bit page, else 24-bit

// Creates the family's filter from the files, processes a page when it was
// created (also with a refusal), and deletes it.
void CreateAndProcess(Family family, bool singleSlot, bool grayAde, const uint32_t (&cfg)[5]) {
    const vrxtool::LibraryApi& api = Api();
    const uint16_t srcBits = family == kBin || family == kAas || (family == kAde && grayAde) ? 8 : 24;
    const uint16_t dstBits = family == kBin || family == kAas ? 1 : family == kColor ? 8 : srcBits;
    Geometry g;
    g.width = kSide;
    g.height = kSide;
    g.srcBits = srcBits;
    g.dstBits = dstBits;
    const cftest::Settings settings = cftest::MixedRanges(0, 3);
    const auto block = settings.Block();
    const auto tables = cftest::IdentityTables();
    VRXHandle handle = nullptr;
    switch (family) {
        case kBin: singleSlot ? api.binNew(cfg, nullptr) : api.binNew2(cfg, nullptr, &handle); break;
        case kAas: singleSlot ? api.aasNew(cfg, nullptr) : api.aasNew2(cfg, nullptr, &handle); break;
        case kAde: singleSlot ? api.adeNew(cfg, nullptr) : api.adeNew2(cfg, nullptr, &handle); break;
        default:
            singleSlot ? api.colorNew(cfg, block.data(), tables.data(), nullptr)
                       : api.colorNew2(cfg, block.data(), tables.data(), nullptr, &handle);
    }
    RemoveLibraryFile("TqVRX.ini");
    // A handle may come back with a refusal (a record the filter refused):
    // it must still process a page safely, and be deleted.  The single slot
    // is emptied whatever its create call gave.
    if (!singleSlot && handle == nullptr) return;
    RunPage(g, "", [&](uint8_t* src, uint8_t* dst, const VRXImageDesc* desc) {
        switch (family) {
            case kBin: singleSlot ? api.binDo(src, dst, desc) : api.binDo2(src, dst, desc, handle); break;
            case kAas: singleSlot ? api.aasDo(src, dst, desc, 0, 0) : api.aasDo2(src, dst, desc, 0, 0, handle); break;
            case kAde:
                singleSlot ? api.adeDo(src, dst, desc, 0, 0, 0) : api.adeDo2(src, dst, desc, 0, 0, 0, handle);
                break;
            default: singleSlot ? api.colorDo(src, dst, desc, 128) : api.colorDo2(src, dst, desc, 128, handle);
        }
    });
    switch (family) {
        case kBin: singleSlot ? api.binDelete() : api.binDelete2(handle); break;
        case kAas: singleSlot ? api.aasDelete() : api.aasDelete2(handle); break;
        case kAde: singleSlot ? api.adeDelete() : api.adeDelete2(handle); break;
        default: singleSlot ? api.colorDelete() : api.colorDelete2(handle);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    ByteReader in(data, size);
    const uint8_t choice = in.U8();
    uint32_t cfg[5] = {};
    ReadSectionAndResolution(in, cfg);
    cfg[2] = in.U8();
    cfg[3] = in.U8();
    cfg[4] = in.U8();
    const std::string settings = in.Text(in.U8());
    WriteLibraryFile("TqVRX.ini", reinterpret_cast<const uint8_t*>(settings.data()), settings.size());
    WriteLibraryFile("TqVRX.prm", in.Rest(), in.RestSize());
    const auto family = static_cast<Family>((choice & ~(kSingleSlotBit | kGrayAdeBit)) % kFamilies);
    CreateAndProcess(family, (choice & kSingleSlotBit) != 0, (choice & kGrayAdeBit) != 0, cfg);
    return 0;
}

namespace vrxfuzz {

std::vector<std::vector<uint8_t>> Seeds() {
    const vrxtest::Bytes file = callertest::EveryFamilyFile();
    const uint16_t sections[kFamilies] = {hdbintest::kSection, callertest::kAasSection, callertest::kAdeSection,
                                          callertest::kColorSection};
    const std::string settingsText[kFamilies] = {"TqVRX.HDBIN2.ProcessMode=3\nTqVRX.HDBIN2.NoiseReductionMode=2\n", "",
                                                 "", ""};
    std::vector<std::vector<uint8_t>> seeds;
    for (uint8_t family = 0; family < kFamilies; ++family)
        for (uint8_t form = 0; form < 2; ++form) {
            const uint16_t section = sections[family];
            const uint16_t dpi = form == 0 ? 300 : 200;
            std::vector<uint8_t> input = {static_cast<uint8_t>(family | (form ? kSingleSlotBit : 0)),
                                          static_cast<uint8_t>(section), static_cast<uint8_t>(section >> 8),
                                          static_cast<uint8_t>(dpi), static_cast<uint8_t>(dpi >> 8),
                                          1, 0, form};
            input.push_back(static_cast<uint8_t>(settingsText[family].size()));
            input.insert(input.end(), settingsText[family].begin(), settingsText[family].end());
            input.insert(input.end(), file.begin(), file.end());
            seeds.push_back(input);
        }
    return seeds;
}

}  // namespace vrxfuzz
