// One filter of the Python module: vrx's filter command (its options, read
// by vrx's own parser), the library it loads (a private copy when the
// filter brings its own parameter or settings file) and vrx's filter worker
// holding the handle.  The handle is created in the constructor, so a bad
// parameter set fails there and not at the first page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "FileRunner.h"
#include "FilterCommand.h"
#include "FilterWorker.h"

namespace tqvrxpy {

namespace py = pybind11;

class PyFilter {
public:
    // `args`: "bin|aas|ade|color [options]" as vrx takes them, with --set and
    // --dpi; `params` / `ini`: paths, or empty.
    PyFilter(const std::string& library, const std::vector<std::string>& args, const std::string& params,
             const std::string& ini);

    // Filters one page (a C-contiguous uint8 array checked by the caller);
    // the GIL is released while the library works.  A colour page given to a
    // gray filter (or the reverse) is converted as vrx converts it, with a
    // Python warning.
    py::array Process(const py::array_t<uint8_t, py::array::c_style>& page);
    void Close();
    bool closed() const { return !worker_; }

private:
    vrxtool::FilterCommand command_;
    vrxtool::LoadedFilter loaded_;
    std::unique_ptr<vrxtool::FilterWorker> worker_;
    uint32_t set_ = 0;
    uint32_t dpi_ = 0;
};

// vrx's run of one file, kept per Dask worker process: one parse, one
// library, one set of handles for every file the worker is given.
class PyFileRunner {
public:
    PyFileRunner(const std::string& library, const std::vector<std::string>& args);

    // (input, output) jobs of a full vrx command line, outputs named as vrx
    // names them; raises ValueError for a bad command line.
    static std::vector<std::pair<std::string, std::string>> Plan(const std::vector<std::string>& args);

    // (exit status, pages written, notes, errors) of one file.
    py::tuple Run(const std::string& input, const std::string& output);

private:
    vrxtool::FilterCommand command_;
    vrxtool::LoadedFilter loaded_;
    vrxtool::ReportLog log_;  // emptied before each file
    vrxtool::Reporter reporter_{log_};
    std::unique_ptr<vrxtool::FileRunner> runner_;  // its handles serve every file
};

}  // namespace tqvrxpy
