// The library's reader of one parameter record: a visitor of the record's
// declaration (RecordForm.h) that reads each field from the open parameter
// file in file order and decodes it at the caller's resolution.
//
// Tables go through the file's FindBracket and Interpolate operations; the
// keys and bracket of the last table read serve the shared-keys rows after
// it.  The first failed read makes the reader sticky: later fields read
// nothing and keep the values they had, and result() reports the failure.
// A decoder may end the record early after a named field (FailAfter) or at
// any point (Fail) with its own result.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "params/AreaScale.h"
#include "params/CVRX_ParamBase.h"
#include "params/RecordForm.h"

namespace vrx {

class RecordReader {
public:
    RecordReader(CVRX_ParamBase& file, uint32_t resolution) : file_(file), resolution_(resolution) {}

    // Decodes `record` from the file; `stored` receives what the file holds.
    template <template <template <class> class> class Fields>
    Result Read(Fields<Raw>& stored, Fields<Decoded>& record) {
        Visit(*this, stored, record);
        return result_;
    }
    template <template <template <class> class> class Fields>
    Result Read(Fields<Decoded>& record) {
        Fields<Raw> stored;
        return Read(stored, record);
    }

    // Ends the record with `code` once the field `name` has been read.
    void FailAfter(const char* name, Result code) {
        failAfter_ = name;
        failAfterCode_ = code;
    }
    // Ends the record with `code` now, unless it has already failed.
    void Fail(Result code) {
        if (result_ == kOk) result_ = code;
    }
    Result result() const { return result_; }

    // One field: its stored form from the file, then its decoded value.
    template <class E>
    void operator()(const Field& field, E& stored, Decoded<E>& value) {
        if (result_ == kOk && ReadStored(stored)) value = DecodeStored(stored);
        if (failAfter_ != nullptr && std::strcmp(field.name, failAfter_) == 0) Fail(failAfterCode_);
    }

private:
    template <class S>
    bool ReadWord(S& word) {
        bool read = false;
        if constexpr (sizeof(S) == 2) {
            uint16_t raw = 0;
            read = file_.ReadU16(raw);
            if (read) word = static_cast<S>(raw);
        } else {
            uint32_t raw = 0;
            read = file_.ReadU32(raw);
            if (read) word = static_cast<S>(raw);
        }
        if (!read) result_ = kReadFailure;
        return read;
    }

    template <class S>
    bool ReadTable(StoredTable<S>& table) {
        int16_t keys[kTableEntries];
        result_ = file_.FindBracket(resolution_, keys, lower_, upper_);
        if (result_ != kOk) return false;
        std::memcpy(keys_, keys, sizeof keys_);
        for (uint32_t i = 0; i < kTableEntries; ++i) table.keys[i] = keys[i];
        return ReadValues(table.values);
    }

    bool ReadValues(std::array<int16_t, kTableEntries>& values) {
        int16_t read[kTableEntries] = {};
        result_ = file_.Interpolate(resolution_, keys_, lower_, upper_, interpolated16_, &read);
        for (uint32_t i = 0; i < kTableEntries; ++i) values[i] = read[i];
        return result_ == kOk;
    }
    bool ReadValues(std::array<int32_t, kTableEntries>& values) {
        int32_t read[kTableEntries] = {};
        result_ = file_.Interpolate32(resolution_, keys_, lower_, upper_, interpolated32_, &read);
        for (uint32_t i = 0; i < kTableEntries; ++i) values[i] = read[i];
        return result_ == kOk;
    }

    template <class E>
    bool ReadStored(E& stored) {
        if constexpr (E::kEncoding == Encoding::kSharedKeys) {
            return ReadValues(stored.values);
        } else if constexpr (E::kEncoding == Encoding::kInterpolated || E::kEncoding == Encoding::kStepped) {
            return ReadTable(stored);
        } else {
            return ReadWord(stored.stored);
        }
    }

    template <class E>
    Decoded<E> DecodeStored(const E& stored) const {
        using T = Decoded<E>;
        if constexpr (E::kEncoding == Encoding::kScaled) {
            return stored.stored / E::kDivisor;
        } else if constexpr (E::kEncoding == Encoding::kArea) {
            return ScaleArea(stored.stored, resolution_);
        } else if constexpr (E::kEncoding == Encoding::kInterpolated) {
            const auto value = E::kBits == 16 ? interpolated16_ : interpolated32_;
            if constexpr (E::kDivisor != 1) {
                return static_cast<int16_t>(value) / E::kDivisor;
            } else {
                return static_cast<T>(value);
            }
        } else if constexpr (E::kEncoding == Encoding::kStepped || E::kEncoding == Encoding::kSharedKeys) {
            return static_cast<T>(stored.values[upper_]);
        } else {
            return static_cast<T>(stored.stored);
        }
    }

    CVRX_ParamBase& file_;
    uint32_t resolution_;
    Result result_ = kOk;
    int16_t keys_[kTableEntries] = {};
    uint16_t lower_ = 0;
    uint16_t upper_ = 0;
    int16_t interpolated16_ = 0;
    int32_t interpolated32_ = 0;
    const char* failAfter_ = nullptr;
    Result failAfterCode_ = kOk;
};

// Allocates a decoder, runs its load and maps the result; a decoder that
// cannot be allocated gives kOutOfMemory.
template <class Decoder, typename Load>
Result LoadWithDecoder(Load&& load) {
    std::unique_ptr<Decoder> decoder(new (std::nothrow) Decoder());
    if (!decoder) return kOutOfMemory;
    return MapLoadResult(load(*decoder));
}

}  // namespace vrx
