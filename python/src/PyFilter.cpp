// Usage errors of vrx's parser become ValueError and set-up errors
// tqvrx.Error-free ValueErrors too (nothing was called); a result code of
// the library becomes tqvrx.Error(code, sentence).
#include "PyFilter.h"

#include <pybind11/stl.h>

#include "ExitCodes.h"
#include "PyPages.h"
#include "TqVRXText.h"

namespace tqvrxpy {

namespace {

// The constructors pass false because their pages or paths come with later calls; Plan passes
// true, as it works from the inputs in args.
vrxtool::FilterCommand Parse(const std::vector<std::string>& args, bool inputsRequired) {
    try {
        return vrxtool::ParseFilterArguments(args, inputsRequired);
    } catch (const vrxtool::UsageError& e) {
        throw py::value_error(e.what());
    }
}

vrxtool::LoadedFilter Load(const vrxtool::FilterCommand& command, const std::string& library) {
    try {
        // Python keeps its own signal handling; a private folder left by a
        // killed interpreter is only a file in the temporary folder.
        return vrxtool::LoadFilter(command, library, false);
    } catch (const vrxtool::SetupError& e) {
        throw py::value_error(e.what());
    }
}

// Needs the GIL. Python unpacks the tuple into the arguments of Error (code, sentence, where), and
// error_already_set then carries the pending exception through the C++ frames to pybind11.
[[noreturn]] void RaiseError(uint32_t code, const std::string& where) {
    py::object error = py::module_::import("tqvrx._error").attr("Error");
    PyErr_SetObject(error.ptr(), py::make_tuple(code, VRXResultText(code), where).ptr());
    throw py::error_already_set();
}

}  // namespace

PyFilter::PyFilter(const std::string& library, const std::vector<std::string>& args, const std::string& params,
                   const std::string& ini)
    : command_(Parse(args, false)) {
    // Both fields must be in place before Load, which is handed the whole command.
    command_.params = params;
    command_.ini = ini;
    // An empty result means the set is to be chosen per file, which cannot work here: set_ is
    // fixed once and reused for Open and each page.
    const std::optional<uint32_t> set = vrxtool::ParseSet(command_);
    if (!set) throw py::value_error("set='auto' is a choice per file: use tqvrx.batch or vrx --set auto");
    set_ = *set;
    // A dpi of 0 counts as not given.
    dpi_ = command_.dpi != 0 ? command_.dpi : vrxtool::kFallbackDpi;
    loaded_ = Load(command_, library);
    worker_ = std::make_unique<vrxtool::FilterWorker>(loaded_.library->api(), loaded_.settings.filter);
    try {
        worker_->Open(set_, dpi_);
    } catch (const vrxtool::FilterFailure& e) {
        // RaiseError leaves the constructor by a throw, so Python never receives a Filter whose
        // Open failed.
        worker_.reset();
        RaiseError(e.code(), e.what());
    }
}

// A strided view arrives as a contiguous copy. The flags lack forcecast, so a float64 page is
// refused with a TypeError instead of being truncated.
py::array PyFilter::Process(const py::array_t<uint8_t, py::array::c_style>& page) {
    if (!worker_) throw py::value_error("the filter is closed");
    vrxtool::PreparedPage prepared = vrxtool::PrepareForFamily(PageFromArray(page), command_.filter.family);
    if (!prepared.note.empty()) PyErr_WarnEx(PyExc_UserWarning, prepared.note.c_str(), 1);
    vrxtool::Page result;
    uint32_t failed = VRX_OK;
    {
        // Other Python threads run during the filter call, so nothing in this block may touch a
        // Python object. The failure is only noted as a code here and raised after the block, when
        // the GIL is held again.
        py::gil_scoped_release unlocked;
        try {
            result = worker_->Run(std::move(prepared.page), set_, dpi_);
        } catch (const vrxtool::FilterFailure& e) {
            failed = e.code();
        }
    }
    if (failed != VRX_OK) RaiseError(failed, "process call");
    return ArrayFromPage(result);
}

// Closing twice is harmless, as resetting an empty pointer does nothing; a later Process raises
// ValueError.
void PyFilter::Close() { worker_.reset(); }

// Load reads command_, so the class must declare command_ before loaded_: members are initialised
// in declaration order.
PyFileRunner::PyFileRunner(const std::string& library, const std::vector<std::string>& args)
    : command_(Parse(args, false)), loaded_(Load(command_, library)) {
    loaded_.settings.jobs = 1;
    loaded_.settings.quiet = command_.quiet;
    runner_ = std::make_unique<vrxtool::FileRunner>(*loaded_.library, loaded_.settings, reporter_);
}

std::vector<std::pair<std::string, std::string>> PyFileRunner::Plan(const std::vector<std::string>& args) {
    const vrxtool::FilterCommand command = Parse(args, true);
    std::vector<std::pair<std::string, std::string>> jobs;
    try {
        for (const vrxtool::FileJob& job : vrxtool::PlanJobs(command)) jobs.emplace_back(job.input, job.output);
    } catch (const vrxtool::UsageError& e) {
        throw py::value_error(e.what());
    }
    return jobs;
}

py::tuple PyFileRunner::Run(const std::string& input, const std::string& output) {
    // Starting from an empty log makes the returned pages, notes and errors cover this job alone.
    log_ = vrxtool::ReportLog();
    int status = vrxtool::kExitOk;
    {
        py::gil_scoped_release unlocked;
        status = runner_->Process(vrxtool::FileJob{input, output});
    }
    return py::make_tuple(status, log_.pages, log_.notes, log_.errors);
}

}  // namespace tqvrxpy
