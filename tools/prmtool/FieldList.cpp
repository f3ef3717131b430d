// Field list: one aligned line per field; resolution tables are shown with
// the text syntax they take.
#include "FieldList.h"

#include <algorithm>
#include <vector>

#include "NaturalValue.h"
#include "RecordKinds.h"

namespace prm {

namespace {
// Prints the record declarations as an aligned text table, followed once by the legend.
// PrintFields walks the catalogue and picks the kinds that match the request; PrintKind gathers a
// kind's cells as strings first, because column widths are known only after the last row. Numbers
// go through FormatNatural, so limits appear in the same canonical notation that the text form
// uses.
constexpr size_t kGap = 2;

// How to read the encodings, once under the list.
constexpr const char* kLegend = R"(
Each field is one line of its block, `name = value`, in natural units (the
stored integer divided by the divisor after '/'; a value that is not a whole
number of steps is refused).
  value               one number: `darkening = 30`, `cbFactor = 1.3`
  area                a pixel area given for 600 dpi; the filter scales it by (dpi / 600)^2
  interpolated table  `name = 150:3 200:3 300:5 400:7 600:9`: exactly five resolution:value
                      entries, resolutions ascending; read linearly between the two
                      resolutions around the scan's, rounded half away from zero
                      (the first value below the first key, the last above the last)
  stepped table       the same form; read as the value of the first key at or above
                      the scan's resolution (the last value above the last key)
  stepped row         a table on the keys of the table before it (written with the
                      same keys), read stepped
  reserved            read and not used; may be left out (0)
Words: i16/u16 signed/unsigned 16-bit, i32/u32 32-bit.)";

// The step is one stored unit: limits 0 and 400 with divisor 100 print as "0 to 4 by 0.01". With
// divisor 1 the step is left out.
std::string Range(const FieldKind& f) {
    return FormatNatural(f.lowest, f.divisor) + " to " + FormatNatural(f.highest, f.divisor) +
           (f.divisor > 1 ? " by " + FormatNatural(1, f.divisor) : std::string());
}

// A row on shared keys has no keys of its own, so the text names the table it borrows them from.
std::string Form(const FieldKind& f, const std::string& sharedTable) {
    return f.shape == Shape::kSharedKeys ? f.encoding + " on " + sharedTable + "'s keys" : f.encoding;
}

struct Row {
    std::string name, form, range, meaning;
};

void PrintKind(std::ostream& out, const RecordKind& kind) {
    out << '[' << kind.block << "]  record " << kind.index << ": " << kind.title << '\n';
    std::vector<Row> rows{{"field", "form", "range", "meaning"}};
    std::string lastTable;
    for (const FieldKind& f : kind.fields) {
        rows.push_back({f.name, Form(f, lastTable), Range(f), f.meaning});
        // Updated after the row is built and only by full tables, so several shared rows in
        // succession all name the same table. This makes the declaration order of the fields
        // matter.
        if (f.shape == Shape::kTable) lastTable = f.name;
    }
    size_t nameWidth = 0, formWidth = 0, rangeWidth = 0;
    for (const Row& r : rows) {
        nameWidth = std::max(nameWidth, r.name.size());
        formWidth = std::max(formWidth, r.form.size());
        rangeWidth = std::max(rangeWidth, r.range.size());
    }
    // The subtraction cannot wrap, because each width is the maximum over all rows, the heading
    // row included.
    auto pad = [](const std::string& text, size_t width) { return text + std::string(width - text.size() + kGap, ' '); };
    for (const Row& r : rows)
        out << "  " << pad(r.name, nameWidth) << pad(r.form, formWidth) << pad(r.range, rangeWidth) << r.meaning
            << '\n';
}
}  // namespace

bool PrintFields(std::ostream& out, const std::string& record) {
    bool found = false;
    for (const RecordKind& kind : Catalogue()) {
        // An empty request selects all kinds. The index is compared as text, so "7" matches record
        // 7 but "07" does not.
        if (!record.empty() && record != kind.block && record != std::to_string(kind.index)) continue;
        // Before the first match found is still false, so blank lines appear only between blocks.
        if (found) out << '\n';
        PrintKind(out, kind);
        found = true;
    }
    if (found) out << kLegend << '\n';
    return found;
}

}  // namespace prm
