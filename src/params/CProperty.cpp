// Settings-file reader: line parsing and typed lookups.
#include "params/CProperty.h"

#include <fstream>
#include <locale>
#include <sstream>

namespace vrx {

namespace {
// The carriage return is in the set because getline removes only the newline, so a line ending in
// both would otherwise keep it in its value.
constexpr const char* kBlanks = " \t\r\n";
}  // namespace

CProperty::CProperty(const std::string& path) {
    std::ifstream file(path);
    if (file.is_open()) Parse(file);
}

CProperty::~CProperty() { entries_.clear(); }

void CProperty::Parse(std::istream& in) {
    std::string line;
    std::string key;
    std::string value;
    while (std::getline(in, line))
        if (ParseLine(line, key, value) == LineKind::kAssignment) entries_[key] = value;
}

// Only the very first character marks a comment, so a line with a blank before '#' is parsed like
// any other. "a = b = c" gives key "a" and value "b = c". For every kind but kAssignment, key and
// value keep their old contents.
CProperty::LineKind CProperty::ParseLine(const std::string& line, std::string& key, std::string& value) {
    if (line.empty()) return LineKind::kEmpty;
    if (line[0] == '#' || line[0] == ';') return LineKind::kComment;
    const std::string::size_type equals = line.find('=');
    if (equals == std::string::npos) return LineKind::kNoAssignment;
    key = Trim(line.substr(0, equals), kBlanks);
    value = Trim(line.substr(equals + 1), kBlanks);
    return LineKind::kAssignment;
}

std::string CProperty::Trim(const std::string& text, const std::string& set) {
    const std::string::size_type first = text.find_first_not_of(set);
    // Text made up only of characters of the set ends here, so the search from the end is sure to
    // find one.
    if (first == std::string::npos) return std::string();
    const std::string::size_type last = text.find_last_not_of(set);
    return text.substr(first, last - first + 1);
}

// Extraction into a temporary: a failed or out-of-range read keeps `out`.
template <typename T>
size_t CProperty::ReadNumber(const std::string& text, T& out) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    // A failed extraction may itself store 0 or the type's limit in its target, which is why it
    // does not go straight into out.
    T value{};
    if (!(in >> value)) return 0;
    out = value;
    // Once the end of the text is reached, tellg would report failure instead of a position, so
    // the full length is returned. For an integer, "12px" gives 2 through tellg and "12" gives 2
    // through size; skipped leading blanks count too.
    return in.eof() ? text.size() : static_cast<size_t>(in.tellg());
}

// The template body is visible only in this source file, so other callers can link only against
// the types instantiated here.
template size_t CProperty::ReadNumber(const std::string&, uint32_t&);
template size_t CProperty::ReadNumber(const std::string&, int32_t&);
template size_t CProperty::ReadNumber(const std::string&, double&);

template <typename T>
void CProperty::GetNumber(const std::string& key, T& out) const {
    const auto entry = entries_.find(key);
    // The count is ignored, so trailing text does not matter: "3.7" looked up as an integer gives
    // 3.
    if (entry != entries_.end()) ReadNumber(entry->second, out);
}

void CProperty::Get(const std::string& key, uint32_t& out) const { GetNumber(key, out); }
void CProperty::Get(const std::string& key, int32_t& out) const { GetNumber(key, out); }
void CProperty::Get(const std::string& key, double& out) const { GetNumber(key, out); }

}  // namespace vrx
