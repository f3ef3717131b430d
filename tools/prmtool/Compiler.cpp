// Compilation: values checked field by field against the declaration, records
// encoded by it, sections laid out by the chain writer, and the compiled
// records read back by the library's reader and put to the filters' own
// checks.
#include "Compiler.h"

#include <algorithm>
#include <sstream>

#include "NaturalValue.h"
#include "RecordKinds.h"
#include "SectionChain.h"
#include "Spelling.h"

namespace prm {

namespace {
constexpr int64_t kLowestKey = 1;
constexpr int64_t kHighestKey = 32767;  // keys are signed 16-bit resolutions
constexpr char kKeySeparator = ':';

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

std::string RangeText(const FieldKind& f) {
    return FormatNatural(f.lowest, f.divisor) + " to " + FormatNatural(f.highest, f.divisor);
}

std::string Suggestion(const std::string& name, const RecordKind& kind) {
    std::vector<std::string> names;
    for (const FieldKind& f : kind.fields) names.push_back(f.name);
    const std::string closest = ClosestName(name, names);
    return closest.empty() ? std::string() : " (did you mean " + Quoted(closest) + "?)";
}

std::string KnownBlocks() {
    std::string text;
    for (const RecordKind& kind : Catalogue()) text += (text.empty() ? "[" : ", [") + kind.block + "]";
    return text;
}

// Checks and converts the value of one field; reports with the field's line.
class FieldReader {
public:
    FieldReader(const FieldKind& kind, const SourceField& source, Diagnostics& d)
        : kind_(kind), source_(source), d_(d) {}

    bool Word(FieldValue& out) { return Value(source_.value, out.values[0]); }

    bool Table(FieldValue& out, const FieldValue* sharedKeys, const std::string& sharedName) {
        std::istringstream in(source_.value);
        std::vector<std::string> entries;
        for (std::string entry; in >> entry;) entries.push_back(entry);
        if (entries.size() != kTableEntries) {
            Fail("a resolution table is exactly five key:value entries, such as "
                 "150:3 200:3 300:5 400:7 600:9; found " + std::to_string(entries.size()));
            return false;
        }
        bool ok = true;
        for (size_t i = 0; i < kTableEntries; ++i) {
            const size_t colon = entries[i].find(kKeySeparator);
            if (colon == std::string::npos) {
                Fail("entry " + Quoted(entries[i]) + " is not key:value");
                ok = false;
                continue;
            }
            ok = Key(entries[i].substr(0, colon), out.keys[i]) && ok;
            ok = Value(entries[i].substr(colon + 1), out.values[i]) && ok;
        }
        if (!ok) return false;
        for (size_t i = 1; i < kTableEntries; ++i)
            if (out.keys[i] <= out.keys[i - 1]) {
                Fail("the resolution keys must ascend; " + std::to_string(out.keys[i]) + " follows " +
                     std::to_string(out.keys[i - 1]));
                return false;
            }
        if (sharedKeys != nullptr && out.keys != sharedKeys->keys) {
            std::string keys;
            for (int64_t k : sharedKeys->keys) keys += (keys.empty() ? "" : " ") + std::to_string(k);
            Fail("shares the keys of " + Quoted(sharedName) + " and must use them: " + keys);
            return false;
        }
        return true;
    }

private:
    void Fail(const std::string& message) { d_.Report(source_.line, "field " + Quoted(kind_.name) + ": " + message); }

    bool Key(const std::string& text, int64_t& key) {
        if (ParseNatural(text, 1, key) != NaturalParse::kOk || key < kLowestKey || key > kHighestKey) {
            Fail("resolution key " + Quoted(text) + " is not a whole number from 1 to 32767");
            return false;
        }
        return true;
    }

    bool Value(const std::string& text, int64_t& stored) {
        switch (ParseNatural(text, kind_.divisor, stored)) {
            case NaturalParse::kOk: break;
            case NaturalParse::kNotRepresentable:
                Fail(text + " is not representable: the field holds steps of " + FormatNatural(1, kind_.divisor));
                return false;
            case NaturalParse::kTooLarge:
            case NaturalParse::kSyntax:
                Fail(Quoted(text) + " is not a number" +
                     (kind_.divisor > 1 ? " (a decimal such as " + FormatNatural(kind_.divisor * 3 / 2, kind_.divisor) + ")"
                                        : std::string(" (a whole number)")));
                return false;
        }
        if (stored < kind_.lowest || stored > kind_.highest) {
            Fail(text + " is out of range " + RangeText(kind_));
            return false;
        }
        return true;
    }

    const FieldKind& kind_;
    const SourceField& source_;
    Diagnostics& d_;
};

// The record of one block, or nothing after reporting why.  Reserved fields
// the block writes out are noted, so that a dump writes them too.
std::optional<Bytes> CompileBlock(const SourceSet& set, const SourceBlock& block, const RecordKind& kind,
                                  Diagnostics& d, Notes& notes) {
    bool ok = true;
    for (const SourceField& field : block.fields) {
        const bool known = std::any_of(kind.fields.begin(), kind.fields.end(),
                                       [&](const FieldKind& f) { return f.name == field.name; });
        if (!known) {
            d.Report(field.line, "unknown field " + Quoted(field.name) + " in [" + kind.block + "]" +
                                     Suggestion(field.name, kind));
            ok = false;
        }
    }
    RecordValues values(kind.fields.size());
    std::vector<std::string> missing;
    const FieldValue* lastTable = nullptr;
    std::string lastTableName;
    for (size_t i = 0; i < kind.fields.size(); ++i) {
        const FieldKind& f = kind.fields[i];
        const auto given = std::find_if(block.fields.begin(), block.fields.end(),
                                        [&](const SourceField& s) { return s.name == f.name; });
        if (given == block.fields.end()) {
            if (!f.reserved) missing.push_back(Quoted(f.name));
        } else {
            if (f.reserved) notes.shown.insert(FieldAnchor(set.id, kind.block, f.name));
            FieldReader reader(f, *given, d);
            switch (f.shape) {
                case Shape::kWord: ok = reader.Word(values[i]) && ok; break;
                case Shape::kTable: ok = reader.Table(values[i], nullptr, std::string()) && ok; break;
                case Shape::kSharedKeys:
                    ok = reader.Table(values[i], lastTable, lastTableName) && ok;
                    values[i].keys = {};
                    break;
            }
        }
        if (f.shape == Shape::kTable) lastTable = &values[i], lastTableName = f.name;
    }
    if (!missing.empty()) {
        std::string list;
        for (const std::string& name : missing) list += (list.empty() ? "" : ", ") + name;
        d.Report(block.line, "[" + kind.block + "] of set " + std::to_string(set.id) + " lacks field" +
                                 (missing.size() > 1 ? "s " : " ") + list);
        ok = false;
    }
    if (!ok) return std::nullopt;
    return kind.encode(values);
}
// The resolutions at which a record's values change their course: every key
// of its tables (between two keys every value is linear, so an ordering that
// holds at both holds between them), or one resolution when it has none.
std::vector<uint32_t> Resolutions(const RecordKind& kind, const RecordValues& values) {
    constexpr uint32_t kAnyResolution = 300;
    std::vector<uint32_t> at;
    for (size_t i = 0; i < kind.fields.size(); ++i)
        if (kind.fields[i].shape == Shape::kTable)
            for (int64_t key : values[i].keys) at.push_back(static_cast<uint32_t>(key));
    if (at.empty()) at.push_back(kAnyResolution);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    return at;
}

// Runs the filters' own checks of the decoded values, which a create call
// applies, on the compiled records; a refusal is a warning at its block (the
// file itself is sound, but that family cannot use the set).
void CheckWithFilters(const Source& source, const std::vector<SectionRecords>& sections, const Bytes& file,
                      Diagnostics& d) {
    for (size_t s = 0; s < sections.size(); ++s) {
        const SourceSet& set = source.sets[s];
        for (size_t r = 0; r < sections[s].records.size(); ++r) {
            const RecordKind& kind = *FindKind(sections[s].records[r].first);
            const auto values = kind.decode(sections[s].records[r].second, 0);
            for (uint32_t dpi : Resolutions(kind, *values)) {
                const auto decoded = kind.decodeAt(file, sections[s].id, dpi);
                if (decoded && !decoded->refused) continue;
                d.Warn(set.blocks[r].line, "[" + kind.block + "] of set " + std::to_string(set.id) +
                                                 ": the filter's own checks refuse these values at " +
                                                 std::to_string(dpi) + " dpi (its create call would give 512)");
                break;
            }
        }
    }
}

}  // namespace

std::optional<Bytes> Compile(const Source& source, Diagnostics& d) {
    // A file is a chain of sections: without one it would be no parameter
    // file at all, one that neither the library nor the printer reads.
    if (source.sets.empty()) d.Report(0, "no [set N \"title\"] header: a parameter file holds at least one set");
    Notes notes = source.notes;
    std::vector<SectionRecords> sections;
    for (const SourceSet& set : source.sets) {
        SectionRecords section;
        section.id = static_cast<uint16_t>(set.id);
        for (const SourceBlock& block : set.blocks) {
            const RecordKind* kind = FindKind(block.name);
            if (kind == nullptr) {
                d.Report(block.line, "unknown block [" + block.name + "]; the record blocks are " + KnownBlocks());
                continue;
            }
            if (auto bytes = CompileBlock(set, block, *kind, d, notes))
                section.records.emplace_back(kind->index, *bytes);
        }
        sections.push_back(std::move(section));
    }
    if (!d.empty()) return std::nullopt;

    const Layout layout = LayOut(sections, EncodeNotes(notes));
    for (const Misplaced& m : layout.misplaced) {
        const SourceSet& set = source.sets[m.section];
        const std::string where = " would start at offset " + std::to_string(m.offset) +
                                  ", past the first 64 KiB that the file's 16-bit offsets reach";
        if (m.record)
            d.Report(set.blocks[*m.record].line,
                     "record [" + set.blocks[*m.record].name + "] of set " + std::to_string(set.id) + where);
        else
            d.Report(set.line, "set " + std::to_string(set.id) + where);
    }
    if (d.empty() && layout.misplaced.empty()) CheckWithFilters(source, sections, layout.file, d);
    if (layout.misplaced.empty() && !layout.fits)
        d.Report(0, "the file would be " + std::to_string(layout.file.size()) +
                        " bytes with its comments; it must end within the first 64 KiB (65536 bytes)");
    if (!d.empty()) return std::nullopt;
    return layout.file;
}

std::optional<Bytes> CompileText(std::istream& in, Diagnostics& d) {
    // Lines that did not parse are left out; the rest is still checked, so
    // that one run reports every mistake.
    const Source source = ParseSource(in, d);
    const bool parsed = d.empty();
    std::optional<Bytes> file = Compile(source, d);
    if (!parsed) return std::nullopt;
    return file;
}

}  // namespace prm
