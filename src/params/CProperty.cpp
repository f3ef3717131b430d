// Settings-file reader: line parsing and typed lookups.
#include "params/CProperty.h"

#include <fstream>
#include <locale>
#include <sstream>

namespace vrx {

namespace {
constexpr const char* kBlanks = " \t\r\n";
}  // namespace

CProperty::CProperty(const std::string& path) {
    std::ifstream file(path);
    if (file.is_open()) Parse(file);
}

CProperty::~CProperty() { entries_.clear(); }

void CProperty::Parse(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        const std::string::size_type equals = line.find('=');
        if (equals == std::string::npos) continue;
        entries_[Trim(line.substr(0, equals), kBlanks)] = Trim(line.substr(equals + 1), kBlanks);
    }
}

std::string CProperty::Trim(const std::string& text, const std::string& set) {
    const std::string::size_type first = text.find_first_not_of(set);
    if (first == std::string::npos) return std::string();
    const std::string::size_type last = text.find_last_not_of(set);
    return text.substr(first, last - first + 1);
}

// Extraction into a temporary: a failed or out-of-range read keeps `out`.
template <typename T>
void CProperty::GetNumber(const std::string& key, T& out) const {
    const auto entry = entries_.find(key);
    if (entry == entries_.end()) return;
    std::istringstream in(entry->second);
    in.imbue(std::locale::classic());
    T value{};
    if (in >> value) out = value;
}

void CProperty::Get(const std::string& key, uint32_t& out) const { GetNumber(key, out); }
void CProperty::Get(const std::string& key, int32_t& out) const { GetNumber(key, out); }
void CProperty::Get(const std::string& key, double& out) const { GetNumber(key, out); }

}  // namespace vrx
