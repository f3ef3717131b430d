// Reader of the binary parameter file "TqVRX.prm".
//
// The file is a chain of 26-byte section headers starting at offset 0; each
// section names ten records by absolute 16-bit offsets.  A record is a packed
// run of plain 16/32-bit values and resolution tables (five ascending 16-bit
// resolution keys, then five values).  A table is read at the caller's
// resolution either interpolated between the bracketing keys or stepped (the
// value at the upper bracket).  All numbers are little-endian.
//
// Every filter's decoder derives from this class and adds only a load
// operation; the file is open only for the duration of one load.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/Result.h"
#include "filters/base/BaseParamBlock.h"
#include "params/RecordForm.h"

namespace vrx {

constexpr const char* kParamFileName = "TqVRX.prm";
constexpr uint32_t kRecordsPerSection = 10;

class CVRX_ParamBase {
public:
    CVRX_ParamBase() = default;
    CVRX_ParamBase(const CVRX_ParamBase&) = delete;
    CVRX_ParamBase& operator=(const CVRX_ParamBase&) = delete;

    virtual ~CVRX_ParamBase();
    virtual Result Open();
    virtual void Close();
    virtual bool Read(void* destination, uint32_t byteCount);
    virtual bool Seek(uint32_t offset);
    virtual Result SeekRecord(uint32_t sectionId, uint32_t recordIndex);
    virtual Result ReadWords4(uint16_t (&words)[4]);
    virtual Result ReadCommonRecord(uint32_t resolution, BaseParamBlock& record);
    virtual Result FindBracket(uint32_t resolution, int16_t (&keys)[kTableEntries],
                               uint16_t& lower, uint16_t& upper);
    virtual Result Interpolate(uint32_t resolution, const int16_t (&keys)[kTableEntries],
                               uint16_t lower, uint16_t upper, int16_t& value,
                               int16_t (*values)[kTableEntries] = nullptr);
    virtual Result Interpolate32(uint32_t resolution, const int16_t (&keys)[kTableEntries],
                                 uint16_t lower, uint16_t upper, int32_t& value,
                                 int32_t (*values)[kTableEntries] = nullptr);

    // Little-endian plain values; false at end of file.
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);

    // Open, seek to the record, run `decode`, close whatever happened.
    template <typename Decode>
    Result LoadRecord(uint32_t sectionId, uint32_t recordIndex, Decode&& decode) {
        Result result = Open();
        if (result != kOk) return result;
        result = SeekRecord(sectionId, recordIndex);
        if (result == kOk) result = decode();
        Close();
        return result;
    }

private:
    std::FILE* stream_ = nullptr;
};

// A decoder load's result as the filters see it: read and range failures both
// become kInvalid; anything unexpected becomes kInternal.
Result MapLoadResult(Result loadResult);

}  // namespace vrx
