// Helpers of the prmtool tests: compiling and dumping text in memory.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "Compiler.h"
#include "Dumper.h"

namespace prmtest {

// The compiled file, or nothing; `problems` gets one "line: message" per line.
inline std::optional<prm::Bytes> CompileString(const std::string& text, std::string* problems = nullptr) {
    std::istringstream in(text);
    prm::Diagnostics d("source");
    std::optional<prm::Bytes> file = prm::CompileText(in, d);
    if (problems != nullptr) {
        std::ostringstream out;
        for (const prm::Problem& p : d.problems()) out << p.line << ": " << p.message << '\n';
        *problems = out.str();
    }
    return file;
}

inline std::string DumpBytes(const prm::Bytes& file, std::optional<uint32_t> dpi = std::nullopt) {
    std::ostringstream out;
    prm::Diagnostics d("file");
    EXPECT_TRUE(prm::Dump(file, prm::DumpOptions{dpi}, out, d));
    std::ostringstream problems;
    d.Print(problems);
    EXPECT_EQ(problems.str(), "");
    return out.str();
}

}  // namespace prmtest
