// Peak resident memory of one call, as the benchmarks report it.
//
// Linux keeps a process's resident high-water mark (VmHWM in
// /proc/self/status) and resets it to the present resident size when "5" is
// written to /proc/self/clear_refs.  Resetting it just before a call and
// reading it just after gives the most the call held at once beyond what
// was already resident, whatever it freed before returning.
#pragma once

#include <cstring>
#include <fstream>
#include <string>

namespace vrx::bench {

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"), 0 when missing.
inline double StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field)));
    return 0.0;
}

// Resets the high-water mark and returns the resident size at that moment.
inline double ResetPeakResident() {
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    return StatusKiB("VmRSS:");
}

// The rise of the high-water mark above `baseKiB`, in bytes a pixel.
inline double PeakBytesPerPixelAbove(double baseKiB, double pixels) {
    return (StatusKiB("VmHWM:") - baseKiB) * 1024.0 / pixels;
}

}  // namespace vrx::bench
