// Settings-file check: every line classified by CProperty::ParseLine, every
// value read by CProperty::ReadNumber as the filter's Get would read it into
// its field's type.
#include "IniCheck.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "Spelling.h"
#include "filters/hdbin/HDbinSettings.h"
#include "params/CProperty.h"

namespace prm {

namespace {

using vrx::CProperty;
using vrx::SettingKey;

// Checks a settings file line by line and lists the keys it may hold. Both jobs run on
// VisitSettingKeys, which hands a visitor each key together with its field in HDbinSettings; the
// field's type decides how a value is read and named. CheckIni first settles what concerns the
// line and the key, then passes a known key's value to ValueCheck. The settings objects here serve
// only as a source of types and defaults; no value from the file is stored in them.
std::string FullKey(const SettingKey& key) { return vrx::kSettingsKeyPrefix + std::string(key.name); }

// Types other than double are named by signedness alone, so a field of another width or a float
// needs a branch of its own.
template <typename T>
const char* TypeName() {
    if constexpr (std::is_same_v<T, double>) return "decimal number";
    else if constexpr (std::is_signed_v<T>) return "signed 32-bit integer";
    else return "unsigned 32-bit integer";
}

// Default stream formatting keeps six significant digits: 0.5 stays "0.5", while 1234567 becomes
// "1.23457e+06".
std::string Number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string RangeText(const SettingKey& key) {
    // An infinite limit means no limit on that side. Both sides are tested first, otherwise an
    // unlimited key would read "up to inf".
    if (std::isinf(key.lowest) && std::isinf(key.highest)) return "any";
    if (std::isinf(key.lowest)) return "up to " + Number(key.highest);
    if (std::isinf(key.highest)) return "from " + Number(key.lowest);
    return Number(key.lowest) + " to " + Number(key.highest);
}

// Checks one value of a known key.
class ValueCheck {
public:
    ValueCheck(const std::string& key, const std::string& value, int line, Diagnostics& d)
        : key_(key), value_(value), line_(line), d_(d) {}

    template <typename T>
    void operator()(const SettingKey& key, T&) {
        // The visitor is called for all keys, and this test lets just the matching one through.
        if (FullKey(key) != key_) return;
        // The value goes into a local, so the visited field lends only its type.
        T read{};
        const size_t used = CProperty::ReadNumber(value_, read);
        if (used == 0) {
            Report("value '" + value_ + "' is not a " + TypeName<T>() + "; the filter keeps its default");
            return;
        }
        // No return here: the number that was read still gets the checks below, so one value can
        // produce two messages.
        if (used < value_.size())
            Report("only '" + value_.substr(0, used) + "' of '" + value_ + "' is read; the rest is ignored");
        if constexpr (std::is_unsigned_v<T>) {
            // Indexing is valid because a non-zero used means the value is not empty. The return
            // avoids a second message about the range of the converted number.
            if (value_[0] == '-') {
                Report("a negative value of an unsigned key reads as " + std::to_string(read));
                return;
            }
        }
        const double v = static_cast<double>(read);
        if (v < key.lowest || v > key.highest)
            Report("value " + Number(v) + " is outside what the filter acts on (" + RangeText(key) + ": " +
                   key.meaning + ")");
    }

private:
    void Report(const std::string& message) { d_.Report(line_, key_ + ": " + message); }

    // Held by reference, so the key and value strings must outlive the checker; in CheckIni all
    // three live for one loop pass.
    const std::string& key_;
    const std::string& value_;
    int line_;
    Diagnostics& d_;
};

std::vector<std::string> KnownKeys() {
    std::vector<std::string> keys;
    vrx::HDbinSettings settings;
    auto collect = [&keys](const SettingKey& key, auto&) { keys.push_back(FullKey(key)); };
    vrx::VisitSettingKeys(collect, settings);
    return keys;
}

}  // namespace

void CheckIni(std::istream& in, Diagnostics& d) {
    const std::vector<std::string> known = KnownKeys();
    std::map<std::string, int> lastLine;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string key;
        std::string value;
        const CProperty::LineKind kind = CProperty::ParseLine(line, key, value);
        if (kind == CProperty::LineKind::kNoAssignment) {
            // Blank lines also arrive as kNoAssignment and are passed over without a message; "\r"
            // is trimmed so that blank lines with CRLF endings count too.
            if (!CProperty::Trim(line, " \t\r\n").empty())
                d.Report(number, "no '=' on this line; it is ignored");
            continue;
        }
        if (kind != CProperty::LineKind::kAssignment) continue;
        const auto earlier = lastLine.find(key);
        if (earlier != lastLine.end())
            d.Report(earlier->second, key + ": replaced by line " + std::to_string(number) + "; this line is ignored");
        lastLine[key] = number;
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            const std::string closest = ClosestName(key, known);
            d.Report(number, "unknown key '" + key + "' is ignored" +
                                 (closest.empty() ? std::string() : " (did you mean " + closest + "?)"));
            continue;
        }
        vrx::HDbinSettings settings;
        ValueCheck check(key, value, number, d);
        vrx::VisitSettingKeys(check, settings);
    }
}

void PrintIniKeys(std::ostream& out) {
    vrx::HDbinSettings settings;
    // Here the field's content matters: a freshly constructed settings object holds the defaults.
    auto print = [&out](const SettingKey& key, auto& field) {
        using T = std::remove_reference_t<decltype(field)>;
        out << FullKey(key) << "  (" << TypeName<T>() << ", default " << Number(static_cast<double>(field))
            << ", acted on: " << RangeText(key) << ")\n    " << key.meaning << '\n';
    };
    vrx::VisitSettingKeys(print, settings);
}

}  // namespace prm
