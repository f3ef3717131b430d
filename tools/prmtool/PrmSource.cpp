// Line-by-line reading of the text form.  A line is split into its content
// (before a '#' that is not inside a quoted title) and its comment; the
// content is a set header, a block header or an assignment.
#include "PrmSource.h"

#include <cctype>
#include <map>

namespace prm {

namespace {
// Parses the text form into sets, blocks and fields, and keeps comments and blank lines as notes
// beside them. Each line with content yields an anchor, the path of the thing it defines, or an
// empty string if it was rejected or skipped. Comment and blank lines wait until the next anchor
// and are attached to it, or to the end anchor if none follows. Blocks and fields are added to the
// last set and block accepted, so line order carries the nesting. Errors go to the diagnostics and
// parsing goes on, so one run can report several.
constexpr char kComment = '#';
constexpr char kQuote = '"';
constexpr const char* kBlanks = " \t";
constexpr const char* kSetWord = "set";
constexpr uint32_t kLargestSetId = 65535;

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Position of the comment sign, or npos.
size_t CommentStart(const std::string& line) {
    // A '#' between quotes is part of the title: in `[set 1 "a # b"] # c` the second one starts
    // the comment. After an unclosed quote, no '#' counts.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == kQuote) quoted = !quoted;
        if (line[i] == kComment && !quoted) return i;
    }
    return std::string::npos;
}

// The '/' that joins the parts of an anchor is not allowed in names, so different paths cannot
// yield the same anchor.
bool IsName(const std::string& text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

bool ParseSetId(const std::string& text, uint32_t& id) {
    // Five digits give at most 99999, so the sum cannot overflow before the range check. Leading
    // zeros are accepted: "00007" is 7.
    if (text.empty() || text.size() > 5) return false;
    uint32_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value > kLargestSetId) return false;
    id = value;
    return true;
}

class Parser {
public:
    explicit Parser(Diagnostics& diagnostics) : diagnostics_(diagnostics) {}

    void Line(std::string text, int number) {
        // Lines of a CRLF file keep their "\r" after getline; it would otherwise end up in the
        // notes.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const size_t comment = CommentStart(text);
        const std::string content = Trim(text.substr(0, comment));
        if (content.empty()) {
            // The line is kept untrimmed, so that its indentation survives.
            pending_.push_back(text);
            return;
        }
        std::string suffix;
        if (comment != std::string::npos) {
            // There is content before the sign, so comment is at least 1 here. The suffix starts
            // right after the content and keeps the blanks: `a = 5  # x` gives "  # x".
            const size_t contentEnd = text.find_last_not_of(kBlanks, comment - 1) + 1;
            suffix = text.substr(contentEnd);
        }
        // Headers are looked at even while skipping, because a good one is what ends it.
        const std::string anchor = content[0] == '[' ? Header(content, number)
                                   : skipping_ == Skip::kNone ? Assignment(content, number)
                                                              : std::string();
        if (anchor.empty()) return;  // reported; its notes go to the next good line
        Anchor(anchor, suffix);
    }

    // Moves the result out, so it can be called only once, after the last line.
    Source Finish() {
        if (!pending_.empty()) Anchor(kEndAnchor, std::string());
        return std::move(source_);
    }

private:
    void Anchor(const std::string& anchor, const std::string& suffix) {
        if (!pending_.empty()) source_.notes.before[anchor] = std::move(pending_);
        // A vector that was moved from has unspecified content, so it is emptied explicitly before
        // it collects again.
        pending_.clear();
        if (!suffix.empty()) source_.notes.after[anchor] = suffix;
    }

    std::string Header(const std::string& content, int number) {
        if (content.back() != ']') {
            diagnostics_.Report(number, "a header must end with ']'");
            return std::string();
        }
        // The content has at least two characters here: a lone "[" has already failed the test for
        // ']'.
        const std::string inside = Trim(content.substr(1, content.size() - 2));
        const size_t space = inside.find_first_of(kBlanks);
        if (inside.substr(0, space) == kSetWord) {
            // For a bare `[set]` space is npos, and npos + 1 wraps to 0, so substr stays valid.
            // SetHeader gets space as well and rejects that case by it.
            std::string anchor = SetHeader(Trim(inside.substr(space + 1)), number, space);
            skipping_ = anchor.empty() ? Skip::kSet : Skip::kNone;
            return anchor;
        }
        // Blocks of a rejected set must not land in the set before it, which is still the last one
        // stored. Only a good set header ends this state.
        if (skipping_ == Skip::kSet) return std::string();
        std::string anchor = BlockHeader(inside, number);
        // A rejected block is left at the next good block or set header.
        skipping_ = anchor.empty() ? Skip::kBlock : Skip::kNone;
        return anchor;
    }

    std::string BlockHeader(const std::string& inside, int number) {
        if (!IsName(inside)) {
            diagnostics_.Report(number, "'[" + inside + "]' is not a block header: a block is named like [ade]");
            return std::string();
        }
        if (source_.sets.empty()) {
            diagnostics_.Report(number, "block [" + inside + "] before the first [set N \"title\"]");
            return std::string();
        }
        SourceSet& set = source_.sets.back();
        // A block name may occur once in a set; the same name in another set is fine.
        for (const SourceBlock& block : set.blocks)
            if (block.name == inside) {
                diagnostics_.Report(number, "block [" + inside + "] appears twice in set " +
                                                std::to_string(set.id) + " (first at line " +
                                                std::to_string(block.line) + ")");
                return std::string();
            }
        set.blocks.push_back({inside, number, {}});
        return BlockAnchor(set.id, inside);
    }

    // For `3 "Fine"` the quote is at 2, which leaves "3" as the id, and the closing quote at 7
    // must be the last character. The title is optional.
    std::string SetHeader(const std::string& rest, int number, size_t space) {
        SourceSet set;
        set.line = number;
        const size_t quote = rest.find(kQuote);
        const std::string idText = Trim(rest.substr(0, quote));
        if (space == std::string::npos || !ParseSetId(idText, set.id)) {
            diagnostics_.Report(number, "a set header is [set N \"title\"] with N from 0 to 65535");
            return std::string();
        }
        if (quote != std::string::npos) {
            const size_t close = rest.find(kQuote, quote + 1);
            // There is no escape for quotes: a third one in the header means the second is not at
            // the end, and the header is refused.
            if (close == std::string::npos || close + 1 != rest.size()) {
                diagnostics_.Report(number, "the set title must be one quoted text at the end of the header");
                return std::string();
            }
            set.title = rest.substr(quote + 1, close - quote - 1);
        }
        const auto earlier = setLines_.find(set.id);
        if (earlier != setLines_.end()) {
            diagnostics_.Report(number, "set " + std::to_string(set.id) + " is already defined at line " +
                                            std::to_string(earlier->second));
            return std::string();
        }
        // Recorded only after all checks, so a rejected header does not occupy its id and a
        // corrected one further down is accepted.
        setLines_[set.id] = number;
        if (!set.title.empty()) source_.notes.titles[set.id] = set.title;
        source_.sets.push_back(std::move(set));
        // The id is read from the stored set, because the local one has been moved from.
        return SetAnchor(source_.sets.back().id);
    }

    std::string Assignment(const std::string& content, int number) {
        // Split at the first '='; further ones stay in the value, which is kept as text and not
        // interpreted here.
        const size_t equals = content.find('=');
        if (equals == std::string::npos) {
            diagnostics_.Report(number, "expected 'field = value', a [block] or a [set N \"title\"] header");
            return std::string();
        }
        SourceField field{Trim(content.substr(0, equals)), Trim(content.substr(equals + 1)), number};
        if (!IsName(field.name)) {
            diagnostics_.Report(number, "'" + field.name + "' is not a field name");
            return std::string();
        }
        if (source_.sets.empty() || source_.sets.back().blocks.empty()) {
            diagnostics_.Report(number, "field '" + field.name + "' outside a record block such as [ade]");
            return std::string();
        }
        SourceSet& set = source_.sets.back();
        SourceBlock& block = set.blocks.back();
        // The first value stays and the repeated line is dropped. Unlike a bad header, a bad
        // assignment does not start skipping, so the next field is read normally.
        for (const SourceField& other : block.fields)
            if (other.name == field.name) {
                diagnostics_.Report(number, "field '" + field.name + "' is given twice in [" + block.name +
                                                "] (first at line " + std::to_string(other.line) + ")");
                return std::string();
            }
        if (field.value.empty()) {
            diagnostics_.Report(number, "field '" + field.name + "' has no value");
            return std::string();
        }
        block.fields.push_back(field);
        return FieldAnchor(set.id, block.name, field.name);
    }

    // After a rejected header, the lines that belong to it are skipped
    // unreported, so that one mistake gives one message.
    enum class Skip { kNone, kSet, kBlock };

    Diagnostics& diagnostics_;
    Skip skipping_ = Skip::kNone;
    Source source_;
    // Comment and blank lines seen since the last anchor; they also stay here across rejected
    // lines.
    std::vector<std::string> pending_;
    // Set id to the line that defined it, for the whole file.
    std::map<uint32_t, int> setLines_;
};
}  // namespace

// Anchors look like "3", "3/ade" and "3/ade/darkening". They start with a digit, so none can equal
// the end anchor.
std::string SetAnchor(uint32_t setId) { return std::to_string(setId); }
std::string BlockAnchor(uint32_t setId, const std::string& block) { return SetAnchor(setId) + "/" + block; }
std::string FieldAnchor(uint32_t setId, const std::string& block, const std::string& field) {
    return BlockAnchor(setId, block) + "/" + field;
}

// The result holds just the accepted lines, so a caller has to look at the diagnostics to learn
// whether the source was complete.
Source ParseSource(std::istream& in, Diagnostics& diagnostics) {
    Parser parser(diagnostics);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) parser.Line(line, number);
    return parser.Finish();
}

}  // namespace prm
