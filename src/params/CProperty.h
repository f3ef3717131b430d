// Reader of the key/value settings file "TqVRX.ini".
//
// The whole file is read into an ordered dictionary when the reader is
// constructed.  A line is skipped when it is empty, starts with '#' or ';',
// or holds no '='; otherwise the text before the first '=' is the key and
// the rest the value, both trimmed of blanks, tabs and line ends.  The last
// assignment of a key wins.  Lookups read the value as a number the way
// formatted stream extraction does in the classic locale, whatever locale
// the process uses, and leave the caller's default when that fails.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <string>

namespace vrx {

constexpr const char* kSettingsFileName = "TqVRX.ini";

class CProperty {
public:
    // Reads the file at `path`; a file that cannot be opened leaves the
    // dictionary empty.
    explicit CProperty(const std::string& path);
    CProperty() = default;
    virtual ~CProperty();

    // Adds every assignment line of `in` to the dictionary.
    void Parse(std::istream& in);

    // What one line of the file is; for an assignment, its trimmed key and
    // value.
    enum class LineKind { kEmpty, kComment, kNoAssignment, kAssignment };
    static LineKind ParseLine(const std::string& line, std::string& key, std::string& value);

    // Reads the number that `text` begins with into `out` the way Get does
    // and returns how many characters of `text` it took, or 0 (leaving `out`)
    // when the text does not begin with such a number.  For uint32_t,
    // int32_t and double.
    template <typename T>
    static size_t ReadNumber(const std::string& text, T& out);

    // `text` without the leading and trailing characters of `set`.
    static std::string Trim(const std::string& text, const std::string& set);

    // Store the value of `key` in `out` when the key is present and its
    // value begins with a number of that type; otherwise `out` is unchanged.
    void Get(const std::string& key, uint32_t& out) const;
    void Get(const std::string& key, int32_t& out) const;
    void Get(const std::string& key, double& out) const;

private:
    template <typename T>
    void GetNumber(const std::string& key, T& out) const;

    std::map<std::string, std::string> entries_;
};

}  // namespace vrx
