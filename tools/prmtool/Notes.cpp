// The notes block: tag, length, then one note per line, "T id<TAB>title",
// "B anchor<TAB>line" (in file order), "A anchor<TAB>text" or "S anchor<TAB>".
#include "Notes.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/LittleEndian.h"

namespace prm {

namespace {
// Turns Notes into a self-describing byte block and back. EncodeNotes writes the lines first, then
// puts the tag and their total length in front. DecodeNotes checks those two before it reads a
// line, and gives up on the whole block at the first malformed one, so a caller gets complete
// notes or nothing.
constexpr char kTag[] = "TqVRXtxt";
// Leaves out the string's terminating zero.
constexpr size_t kTagBytes = sizeof kTag - 1;
constexpr size_t kLengthBytes = 4;
constexpr char kTitle = 'T';
constexpr char kBefore = 'B';
constexpr char kAfter = 'A';
constexpr char kShown = 'S';

// Nothing is escaped: a key must hold no tab and neither part a newline. Tabs in the value are
// fine, as the decoder splits at the first one.
void Line(std::string& text, char kind, const std::string& key, const std::string& value) {
    text += kind;
    text += ' ';
    text += key;
    text += '\t';
    text += value;
    text += '\n';
}
}  // namespace

// Maps and sets iterate in sorted order, so equal notes give equal bytes. A single title "x" for
// set 3 makes 6 bytes of text and a block of 18.
Bytes EncodeNotes(const Notes& notes) {
    std::string text;
    for (const auto& [id, title] : notes.titles) Line(text, kTitle, std::to_string(id), title);
    for (const auto& [anchor, lines] : notes.before)
        for (const std::string& line : lines) Line(text, kBefore, anchor, line);
    for (const auto& [anchor, suffix] : notes.after) Line(text, kAfter, anchor, suffix);
    for (const std::string& anchor : notes.shown) Line(text, kShown, anchor, std::string());

    Bytes block(kTag, kTag + kTagBytes);
    block.resize(kTagBytes + kLengthBytes);
    vrx::StoreLE32(&block[kTagBytes], static_cast<uint32_t>(text.size()));
    block.insert(block.end(), text.begin(), text.end());
    return block;
}

std::optional<Notes> DecodeNotes(const Bytes& file, size_t offset) {
    // The offset is compared first, so the subtraction cannot wrap.
    if (offset > file.size() || file.size() - offset < kTagBytes + kLengthBytes) return std::nullopt;
    if (std::memcmp(file.data() + offset, kTag, kTagBytes) != 0) return std::nullopt;
    const uint32_t length = vrx::LoadLE32(&file[offset + kTagBytes]);
    const size_t textStart = offset + kTagBytes + kLengthBytes;
    // Bytes after the stated length are ignored. A length of 0 is valid and gives empty notes,
    // which differ from no result.
    if (file.size() - textStart < length) return std::nullopt;

    Notes notes;
    std::istringstream in(std::string(file.begin() + static_cast<std::ptrdiff_t>(textStart),
                                      file.begin() + static_cast<std::ptrdiff_t>(textStart + length)));
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        const size_t tab = line.find('\t');
        if (line.size() < 2 || space != 1 || tab == std::string::npos) return std::nullopt;
        const std::string key = line.substr(2, tab - 2);
        const std::string value = line.substr(tab + 1);
        switch (line[0]) {
            case kTitle: {
                char* end = nullptr;
                const unsigned long id = std::strtoul(key.c_str(), &end, 10);
                // The whole key must be a number; a leftover character rejects the block.
                if (key.empty() || *end != '\0') return std::nullopt;
                notes.titles[static_cast<uint32_t>(id)] = value;
                break;
            }
            // Appending keeps the lines of an anchor in file order; an empty value is a blank
            // line.
            case kBefore: notes.before[key].push_back(value); break;
            case kAfter: notes.after[key] = value; break;
            case kShown: notes.shown.insert(key); break;
            default: return std::nullopt;
        }
    }
    return notes;
}

}  // namespace prm
