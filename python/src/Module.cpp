// The extension module tqvrx._tqvrx: the filter and file-runner classes
// that tqvrx.filters and tqvrx.batch wrap.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "ParamSource.h"
#include "PyFilter.h"

namespace py = pybind11;
using tqvrxpy::PyFileRunner;
using tqvrxpy::PyFilter;

// The name here must equal the extension's file name, since the interpreter looks up an init
// function named after it at import.
PYBIND11_MODULE(_tqvrx, m) {
    m.doc() = "TqVRX filters over numpy pages (see the tqvrx package)";
    py::class_<PyFilter>(m, "Filter")
        .def(py::init<const std::string&, const std::vector<std::string>&, const std::string&, const std::string&>(),
             py::arg("library"), py::arg("args"), py::arg("params"), py::arg("ini"))
        .def("process", &PyFilter::Process, py::arg("page"))
        .def("close", &PyFilter::Close)
        .def_property_readonly("closed", &PyFilter::closed);
    // plan is static, so a caller can pair inputs with outputs without constructing a runner,
    // which would load the library.
    py::class_<PyFileRunner>(m, "FileRunner")
        .def(py::init<const std::string&, const std::vector<std::string>&>(), py::arg("library"), py::arg("args"))
        .def_static("plan", &PyFileRunner::Plan, py::arg("args"))
        .def("run", &PyFileRunner::Run, py::arg("input"), py::arg("output"));
    m.def(
        "load_parameters",
        [](const std::string& path) {
            try {
                const std::vector<unsigned char> prm = vrxtool::LoadParameterFile(path);
                // The bytes object copies the data before prm is destroyed, and the explicit size
                // keeps zero bytes that would end a C string.
                return py::bytes(reinterpret_cast<const char*>(prm.data()), prm.size());
            } catch (const std::runtime_error& e) {
                // Without this catch pybind11 would turn the runtime_error into a Python
                // RuntimeError.
                throw py::value_error(e.what());
            }
        },
        py::arg("path"), "The binary parameter file of a TqVRX.prm or of its text source");
}
