// Field list: one aligned line per field; resolution tables are shown with
// the text syntax they take.
#include "FieldList.h"

#include <algorithm>

#include "NaturalValue.h"
#include "RecordKinds.h"

namespace prm {

namespace {
constexpr size_t kGap = 2;

std::string Range(const FieldKind& f) {
    return FormatNatural(f.lowest, f.divisor) + " to " + FormatNatural(f.highest, f.divisor) +
           (f.divisor > 1 ? " in steps of " + FormatNatural(1, f.divisor) : std::string());
}

std::string ShapeText(const FieldKind& f) {
    switch (f.shape) {
        case Shape::kWord: return f.reserved ? "value (reserved: may be left out, 0)" : "value";
        case Shape::kTable: return "table: key:value x5";
        case Shape::kSharedKeys: return "table: key:value x5, keys of the table before";
    }
    return std::string();
}

void PrintKind(std::ostream& out, const RecordKind& kind) {
    out << '[' << kind.block << "]  record " << kind.index << ": " << kind.title << '\n';
    size_t nameWidth = 0, rangeWidth = 0;
    for (const FieldKind& f : kind.fields) {
        nameWidth = std::max(nameWidth, f.name.size());
        rangeWidth = std::max(rangeWidth, Range(f).size());
    }
    for (const FieldKind& f : kind.fields) {
        const std::string range = Range(f);
        out << "  " << f.name << std::string(nameWidth - f.name.size() + kGap, ' ') << range
            << std::string(rangeWidth - range.size() + kGap, ' ') << f.meaning << '\n'
            << "  " << std::string(nameWidth + kGap, ' ') << ShapeText(f) << "; " << f.encoding << '\n';
    }
}
}  // namespace

bool PrintFields(std::ostream& out, const std::string& record) {
    bool found = false;
    for (const RecordKind& kind : Catalogue()) {
        if (!record.empty() && record != kind.block && record != std::to_string(kind.index)) continue;
        if (found) out << '\n';
        PrintKind(out, kind);
        found = true;
    }
    return found;
}

}  // namespace prm
