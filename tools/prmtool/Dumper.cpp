// Dump: walk the chain, decode each known record's stored form, print it.
#include "Dumper.h"

#include <algorithm>
#include <set>

#include "NaturalValue.h"
#include "PrmSource.h"
#include "RecordKinds.h"
#include "SectionChain.h"

namespace prm {

namespace {

// Keys and values come from separate arguments because a row with shared keys has none of its own
// to print. The entries come out as blank-separated key:value pairs, such as 150:3 200:3 300:5
// 400:7 600:9, the form that FieldReader::Table splits again.
std::string TableText(const FieldKind& f, const FieldValue& value, const FieldValue& keys) {
    std::string text;
    for (size_t i = 0; i < kTableEntries; ++i)
        text += (i == 0 ? "" : " ") + std::to_string(keys.keys[i]) + ":" + FormatNatural(value.values[i], f.divisor);
    return text;
}

// The offset is kept beside the kind so that Dump can sort a set's records by their place in the
// file.
struct PresentRecord {
    const RecordKind* kind;
    uint16_t offset;
};

class Printer {
public:
    Printer(std::ostream& out, const std::optional<Notes>& notes) : out_(out), notes_(notes) {}

    // One line that carries record data, with the notes anchored to it.
    void Line(const std::string& anchor, const std::string& text) {
        // Noted lines go out above the text and the trailing note on the same line, before the
        // line break. No space is put in front of the trailing note, so it has to bring its own.
        Before(anchor);
        out_ << text;
        if (notes_) {
            const auto after = notes_->after.find(anchor);
            if (after != notes_->after.end()) out_ << after->second;
        }
        out_ << '\n';
    }

    void Before(const std::string& anchor) {
        if (!notes_) return;
        const auto before = notes_->before.find(anchor);
        if (before == notes_->before.end()) return;
        for (const std::string& line : before->second) out_ << line << '\n';
    }

    void Comment(const std::string& text) { out_ << "# " << text << '\n'; }
    void Blank() { out_ << '\n'; }

private:
    std::ostream& out_;
    // Held by reference: the caller's notes must outlive the printer.
    const std::optional<Notes>& notes_;
};

void PrintRecord(Printer& p, uint16_t setId, const RecordKind& kind, const RecordValues& values,
                 const std::optional<Notes>& notes) {
    p.Line(BlockAnchor(setId, kind.block), "[" + kind.block + "]");
    const FieldValue* lastTable = nullptr;
    for (size_t i = 0; i < kind.fields.size(); ++i) {
        const FieldKind& f = kind.fields[i];
        const FieldValue& v = values[i];
        // Set before the reserved-field test below, so that a row of shared keys still finds its
        // table's keys when that table itself is not printed.
        if (f.shape == Shape::kTable) lastTable = &v;
        const std::string anchor = FieldAnchor(setId, kind.block, f.name);
        // A reserved word holding 0 can be dropped because compiling fills an omitted one with 0.
        // It is still printed if the notes record that the source wrote it out.
        if (f.reserved && v.values[0] == 0 && !(notes && notes->shown.count(anchor) > 0)) continue;
        std::string text;
        switch (f.shape) {
            case Shape::kWord: text = FormatNatural(v.values[0], f.divisor); break;
            case Shape::kTable: text = TableText(f, v, v); break;
            case Shape::kSharedKeys: text = TableText(f, v, lastTable != nullptr ? *lastTable : FieldValue{}); break;
        }
        p.Line(anchor, f.name + " = " + text);
    }
}

}  // namespace

// Decodes and checks the whole chain before printing, so a false return leaves nothing in the
// output stream. Repeated sets only give a warning, and the dump goes on.
bool Dump(const Bytes& file, const DumpOptions& options, std::ostream& out, Diagnostics& d) {
    const std::vector<ChainSection> chain = ReadChain(file);
    if (chain.empty()) {
        d.Report(0, "not a parameter file: shorter than one section header");
        return false;
    }

    // Offsets of our files and of the library's tests point into the file, at
    // the first header (0) or at the end of the offset space; anything else
    // is no parameter file.
    for (const ChainSection& section : chain)
        for (uint16_t offset : section.recordOffsets)
            if (offset != 0 && offset != kNowhere && offset >= file.size()) {
                d.Report(0, "not a parameter file: set " + std::to_string(section.id) + " names offset " +
                                std::to_string(offset) + ", past the end of the file");
                return false;
            }

    // The notes block, if any, starts where the last header or record ends.
    size_t recordsEnd = 0;
    struct DecodedSection {
        // Points into the chain, which stays unchanged until Dump returns.
        const ChainSection* section;
        std::vector<std::pair<PresentRecord, RecordValues>> records;
    };
    std::vector<DecodedSection> sections;
    std::set<uint16_t> seenIds;
    for (const ChainSection& section : chain) {
        // Taken before the duplicate test, so the header of a set that is left out still pushes
        // the end forward.
        recordsEnd = std::max<size_t>(recordsEnd, section.headerOffset + kHeaderBytes);
        if (!seenIds.insert(section.id).second) {
            d.Warn(0, "a second set " + std::to_string(section.id) + " at offset " +
                            std::to_string(section.headerOffset) + " is left out: the library reaches only the first");
            continue;
        }
        DecodedSection decoded{&section, {}};
        for (const RecordKind& kind : Catalogue()) {
            const uint16_t offset = section.recordOffsets[kind.index];
            // Offset 0 is the first header and past the end is nothing: no record.
            if (offset == 0 || offset >= file.size()) continue;
            std::optional<RecordValues> values = kind.decode(file, offset);
            if (!values) {
                d.Report(0, "record [" + kind.block + "] of set " + std::to_string(section.id) + " at offset " +
                                std::to_string(offset) + " runs past the end of the file");
                return false;
            }
            // Decoding yields values but no length, so the record is encoded again to learn its
            // size: 40 bytes at offset 100 move the end to 140. The maximum is needed because
            // catalogue order need not be file order. This must come before the values are moved
            // away below.
            recordsEnd = std::max(recordsEnd, offset + kind.encode(*values).size());
            decoded.records.push_back({{&kind, offset}, std::move(*values)});
        }
        // Changes catalogue order to file order; records at the same offset keep their catalogue
        // order.
        std::stable_sort(decoded.records.begin(), decoded.records.end(),
                         [](const auto& a, const auto& b) { return a.first.offset < b.first.offset; });
        sections.push_back(std::move(decoded));
    }

    // Needs the final end of the records, hence after the loop over all sections.
    const std::optional<Notes> notes = DecodeNotes(file, recordsEnd);
    Printer p(out, notes);
    for (size_t s = 0; s < sections.size(); ++s) {
        const uint16_t id = sections[s].section->id;
        // With notes, no separator is added and the spacing between sets is whatever the notes
        // hold.
        if (!notes && s > 0) p.Blank();
        std::string header = "[set " + std::to_string(id);
        if (notes) {
            const auto title = notes->titles.find(id);
            if (title != notes->titles.end()) header += " \"" + title->second + "\"";
        }
        p.Line(SetAnchor(id), header + "]");
        for (const auto& [present, values] : sections[s].records) {
            PrintRecord(p, id, *present.kind, values, notes);
            if (!options.dpi) continue;
            const std::string at = std::to_string(*options.dpi) + " dpi";
            // Looks the record up by set id and resolution, not by the offset found above. A
            // failure here becomes a comment in the dump, since the stored values are already
            // printed.
            const auto decoded = present.kind->decodeAt(file, id, *options.dpi);
            if (!decoded) {
                p.Comment("the library cannot read this record at " + at);
                continue;
            }
            p.Comment("decoded at " + at + ":");
            for (const auto& [name, value] : decoded->fields) p.Comment("  " + name + " = " + value);
            if (decoded->refused) p.Comment("the filter refuses these values at " + at + ": its create call gives 512");
        }
    }
    // Closing notes have no data line to attach to, so they are printed on their own after the
    // last set.
    p.Before(kEndAnchor);
    return true;
}

}  // namespace prm
