// prmtool: compiles the text form of the parameter file, writes it back out,
// lists the record fields and checks settings files.
//
// Exit codes: 0 success, 1 invalid input (every problem is listed with its
// file and line), 2 usage.
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "Compiler.h"
#include "Dumper.h"
#include "FieldList.h"
#include "IniCheck.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kInvalidInput = 1;
constexpr int kUsage = 2;

// Nothing means the file could not be opened; an empty file gives empty bytes, which is a
// different answer.
std::optional<prm::Bytes> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return prm::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Messages are printed on success too, since warnings do not make a run fail. They go to stderr,
// apart from what a command writes to stdout.
int Finish(const prm::Diagnostics& d, bool ok) {
    d.Print(std::cerr);
    return ok ? kSuccess : kInvalidInput;
}

int CannotRead(const std::string& path) {
    std::cerr << path << ": cannot be read\n";
    return kInvalidInput;
}

int Compile(const std::string& source, const std::string& output) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return CannotRead(source);
    prm::Diagnostics d(source);
    const std::optional<prm::Bytes> file = prm::CompileText(in, d);
    if (!file) return Finish(d, false);
    // Opened only after the source has compiled, because opening truncates: a source with errors
    // leaves an earlier output file as it was.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file->data()), static_cast<std::streamsize>(file->size()));
    if (!out.good()) {
        std::cerr << output << ": cannot be written\n";
        return kInvalidInput;
    }
    return Finish(d, true);  // with its warnings
}

int Dump(const std::string& path, const prm::DumpOptions& options) {
    const std::optional<prm::Bytes> file = ReadFile(path);
    if (!file) return CannotRead(path);
    prm::Diagnostics d(path);
    // The text goes to stdout and the messages to stderr, so redirecting the dump to a file keeps
    // the two apart.
    const bool ok = prm::Dump(*file, options, std::cout, d);
    return Finish(d, ok);
}

int CheckIni(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return CannotRead(path);
    prm::Diagnostics d(path);
    prm::CheckIni(in, d);
    // Any message at all makes the check fail, unlike Compile, where warnings still end in
    // success.
    return Finish(d, d.empty());
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"prmtool: the TqVRX parameter file (TqVRX.prm) and its text form"};
    // Paths such as /home/... are files, not /option switches, on Windows too
    // (set before the subcommands, which inherit it).
    app.allow_windows_style_options(false);
    // Exactly one subcommand must be given; none at all is a parse error and ends as a usage error
    // below.
    app.require_subcommand(1);
    app.footer("Exit codes: 0 success, 1 invalid input, 2 usage.");

    std::string source, output, binary, ini, record;
    // Stays empty unless --dpi is given, which is how the dump knows whether decoded values were
    // asked for.
    std::optional<uint32_t> dpi;

    CLI::App* compile = app.add_subcommand("compile", "compile a text source into a parameter file");
    compile->add_option("SOURCE", source, "text source, such as data/TqVRX.prm.txt")->required();
    compile->add_option("-o,--output", output, "parameter file to write, such as TqVRX.prm")->required();

    CLI::App* dump = app.add_subcommand("dump", "write a parameter file out in the text form");
    dump->add_option("FILE", binary, "parameter file")->required();
    dump->add_option("--dpi", dpi, "also show what the library decodes at this resolution")
        ->check(CLI::Range(1u, 65535u));

    CLI::App* fields = app.add_subcommand("fields", "list the fields of every record block, or of one");
    // Not required: an empty RECORD asks for the fields of every block.
    fields->add_option("RECORD", record, "block name (such as ade) or record index");

    bool listKeys = false;
    CLI::App* checkIni = app.add_subcommand("check-ini", "report the lines of a settings file the library ignores");
    // FILE is not marked as required because --keys works without it; the test after parsing
    // demands it in the other case.
    checkIni->add_option("FILE", ini, "settings file, such as TqVRX.ini");
    checkIni->add_flag("--keys", listKeys, "list the keys the HD binarization reads instead");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help or the error text. It returns 0 for --help, and the library's
        // various error codes are folded into kUsage.
        const int code = app.exit(e);
        return code == 0 ? kSuccess : kUsage;
    }

    // A subcommand converts to true when it was the one parsed.
    if (*compile) return Compile(source, output);
    if (*dump) return Dump(binary, prm::DumpOptions{dpi});
    // In the failing branch the comma operator prints the message first and then yields kUsage, so
    // an unknown record counts as a usage error.
    if (*fields) return prm::PrintFields(std::cout, record) ? kSuccess : (std::cerr << "unknown record '" << record
                                                                                     << "'; see prmtool fields\n",
                                                                           kUsage);
    // Has to come before the test for an empty FILE, or --keys alone would be rejected. With both
    // given, --keys wins and the file is not read.
    if (*checkIni && listKeys) {
        prm::PrintIniKeys(std::cout);
        return kSuccess;
    }
    if (*checkIni && ini.empty()) {
        std::cerr << "check-ini: FILE is required (or --keys)\n";
        return kUsage;
    }
    if (*checkIni) return CheckIni(ini);
    // Parsing has already insisted on a subcommand, so this return only completes the function.
    return kUsage;
}
