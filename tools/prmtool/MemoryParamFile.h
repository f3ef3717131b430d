// The library's parameter-file reader over bytes in memory instead of the
// file beside the library, so that prmtool runs the library's own section
// walk and record reads on any file it is given.
#pragma once

#include <cstring>

#include "Notes.h"
#include "params/CVRX_ParamBase.h"

namespace prm {

class MemoryParamFile : public vrx::CVRX_ParamBase {
public:
    explicit MemoryParamFile(const Bytes& file) : file_(file) {}

    vrx::Result Open() override {
        open_ = true;
        at_ = 0;
        return vrx::kOk;
    }
    void Close() override { open_ = false; }
    bool Read(void* destination, uint32_t byteCount) override {
        if (!open_ || destination == nullptr || at_ > file_.size() || file_.size() - at_ < byteCount) return false;
        std::memcpy(destination, file_.data() + at_, byteCount);
        at_ += byteCount;
        return true;
    }
    bool Seek(uint32_t offset) override {
        if (!open_) return false;
        at_ = offset;  // like a file: positioning past the end succeeds, reading there fails
        return true;
    }

private:
    const Bytes& file_;
    size_t at_ = 0;
    bool open_ = false;
};

}  // namespace prm
