// Section chain: headers with their records behind them, little-endian.
#include "SectionChain.h"

#include <set>

#include "core/LittleEndian.h"

namespace prm {

namespace {
// Byte positions within a header: the identifier is at 0, and ten 2-byte record offsets from 6 on
// end at 26, which is kHeaderBytes.
constexpr uint32_t kNextField = 2;
constexpr uint32_t kOffsetsField = 6;

// Neither helper checks bounds; both bytes at `at` must already exist.
void Put16(Bytes& b, size_t at, uint16_t v) { vrx::StoreLE16(&b[at], v); }
uint16_t Get16(const Bytes& b, size_t at) { return vrx::LoadLE16(&b[at]); }
}  // namespace

Layout LayOut(const std::vector<SectionRecords>& sections, const Bytes& trailer) {
    Layout layout;
    Bytes& file = layout.file;
    size_t previousHeader = 0;
    for (size_t s = 0; s < sections.size(); ++s) {
        const size_t header = file.size();
        // Layout carries on after an item out of reach, so one pass collects them all. The 16-bit
        // offsets written for such items are cut short, so the bytes are usable only when
        // `misplaced` is empty.
        if (header >= kNowhere) layout.misplaced.push_back({s, std::nullopt, static_cast<uint32_t>(header)});
        // A header's offset is known only now, so it is patched into the header before; the last
        // one keeps kNowhere.
        if (s > 0) Put16(file, previousHeader + kNextField, static_cast<uint16_t>(header));
        previousHeader = header;
        file.resize(header + kHeaderBytes, 0);
        Put16(file, header, sections[s].id);
        Put16(file, header + kNextField, kNowhere);
        for (uint32_t slot = 0; slot < kRecordSlots; ++slot) Put16(file, header + kOffsetsField + 2 * slot, kNowhere);
        for (size_t r = 0; r < sections[s].records.size(); ++r) {
            const auto& [index, bytes] = sections[s].records[r];
            if (file.size() >= kNowhere) layout.misplaced.push_back({s, r, static_cast<uint32_t>(file.size())});
            // `index` must be below kRecordSlots, or this writes past the header's offset table.
            Put16(file, header + kOffsetsField + 2 * index, static_cast<uint16_t>(file.size()));
            file.insert(file.end(), bytes.begin(), bytes.end());
        }
    }
    file.insert(file.end(), trailer.begin(), trailer.end());
    layout.fits = file.size() <= kOffsetLimit;
    return layout;
}

std::vector<ChainSection> ReadChain(const Bytes& file) {
    std::vector<ChainSection> chain;
    std::set<uint32_t> seen;
    uint32_t at = 0;
    // The set of visited offsets stops a chain that loops, and the size test stops one whose next
    // header would not fit whole.
    while (at + kHeaderBytes <= file.size() && seen.insert(at).second) {
        ChainSection section;
        section.id = Get16(file, at);
        section.headerOffset = at;
        for (uint32_t slot = 0; slot < kRecordSlots; ++slot)
            section.recordOffsets[slot] = Get16(file, at + kOffsetsField + 2 * slot);
        chain.push_back(section);
        at = Get16(file, at + kNextField);
    }
    return chain;
}

}  // namespace prm
