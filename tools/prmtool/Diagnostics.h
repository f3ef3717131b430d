// Problems found in an input, each with the file and line it concerns.
#pragma once

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace prm {

struct Problem {
    int line = 0;  // 0 when the problem concerns the whole input
    std::string message;
    bool warning = false;  // the input is still valid
};

class Diagnostics {
public:
    explicit Diagnostics(std::string fileName) : fileName_(std::move(fileName)) {}

    void Report(int line, std::string message) {
        problems_.push_back({line, std::move(message), false});
        ++errors_;
    }
    void Warn(int line, std::string message) { problems_.push_back({line, std::move(message), true}); }
    // No errors (there may be warnings).
    bool empty() const { return errors_ == 0; }
    const std::vector<Problem>& problems() const { return problems_; }
    const std::string& fileName() const { return fileName_; }

    // One "FILE:LINE: message" line per problem, in line order.
    void Print(std::ostream& out) const {
        std::vector<Problem> sorted = problems_;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Problem& a, const Problem& b) { return a.line < b.line; });
        for (const Problem& p : sorted) {
            out << fileName_;
            if (p.line > 0) out << ':' << p.line;
            out << ": " << (p.warning ? "warning: " : "") << p.message << '\n';
        }
    }

private:
    std::string fileName_;
    std::vector<Problem> problems_;
    size_t errors_ = 0;
};

}  // namespace prm
