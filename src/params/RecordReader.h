// Front-to-back reader of one parameter record.
//
// Decoders list their fields once, in file order, as a chain of calls such as
// `in.Plain16(r.mode).Interpolated16(r.level)`.  The first failed read makes
// the reader sticky: later calls read nothing and leave their fields as they
// were, and result() reports the failure.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "params/CVRX_ParamBase.h"

namespace vrx {

constexpr double kHundredths = 100.0;
constexpr double kThousandths = 1000.0;
constexpr double kTenThousandths = 10000.0;

class RecordReader {
public:
    RecordReader(CVRX_ParamBase& file, uint32_t resolution) : file_(file), resolution_(resolution) {}

    // Plain 16-bit value, kept as the field's own 16-bit type.
    template <typename T>
    RecordReader& Plain16(T& field) {
        static_assert(sizeof(T) == 2 && std::is_integral_v<T>, "16-bit field");
        uint16_t raw = 0;
        if (Ok(file_.ReadU16(raw))) field = static_cast<T>(raw);
        return *this;
    }

    // Plain 32-bit value.
    template <typename T>
    RecordReader& Plain32(T& field) {
        static_assert(sizeof(T) == 4 && std::is_integral_v<T>, "32-bit field");
        uint32_t raw = 0;
        if (Ok(file_.ReadU32(raw))) field = static_cast<T>(raw);
        return *this;
    }

    // Plain signed 16-bit value divided by `divisor`.
    RecordReader& Scaled16(double& field, double divisor) {
        uint16_t raw = 0;
        if (Ok(file_.ReadU16(raw))) field = static_cast<int16_t>(raw) / divisor;
        return *this;
    }

    // 16-bit resolution table, interpolated at the resolution.
    template <typename T>
    RecordReader& Interpolated16(T& field) {
        static_assert(sizeof(T) == 2 && std::is_integral_v<T>, "16-bit field");
        int16_t value = 0;
        if (Table16(value)) field = static_cast<T>(value);
        return *this;
    }

    // 16-bit resolution table, interpolated, divided by `divisor`.
    RecordReader& InterpolatedScaled16(double& field, double divisor) {
        int16_t value = 0;
        if (Table16(value)) field = value / divisor;
        return *this;
    }

    // 16-bit resolution table, the value at the upper bracket.
    template <typename T>
    RecordReader& Stepped16(T& field) {
        static_assert(sizeof(T) == 2 && std::is_integral_v<T>, "16-bit field");
        if (Bracket()) SteppedSharedKeys16(field);
        return *this;
    }

    // Five 16-bit values with no keys of their own, taken at the upper
    // bracket of the 16-bit table read last (they share its keys).
    template <typename T>
    RecordReader& SteppedSharedKeys16(T& field) {
        int16_t interpolated = 0;
        int16_t values[kTableEntries] = {};
        if (Values16(interpolated, &values)) field = static_cast<T>(values[upper_]);
        return *this;
    }

    // 32-bit resolution table, interpolated.
    template <typename T>
    RecordReader& Interpolated32(T& field) {
        static_assert(sizeof(T) == 4 && std::is_integral_v<T>, "32-bit field");
        int32_t value = 0;
        if (Table32(value, nullptr)) field = static_cast<T>(value);
        return *this;
    }

    // 32-bit resolution table, the value at the upper bracket.
    template <typename T>
    RecordReader& Stepped32(T& field) {
        static_assert(sizeof(T) == 4 && std::is_integral_v<T>, "32-bit field");
        int32_t interpolated = 0;
        int32_t values[kTableEntries] = {};
        if (Table32(interpolated, &values)) field = static_cast<T>(values[upper_]);
        return *this;
    }

    // Ends the record early with `code` (a decoder's own range check).
    RecordReader& Fail(Result code) {
        if (result_ == kOk) result_ = code;
        return *this;
    }

    bool ok() const { return result_ == kOk; }
    Result result() const { return result_; }

private:
    bool Ok(bool readSucceeded) {
        if (result_ != kOk) return false;
        if (!readSucceeded) result_ = kReadFailure;
        return readSucceeded;
    }

    bool Bracket() {
        if (result_ != kOk) return false;
        result_ = file_.FindBracket(resolution_, keys_, lower_, upper_);
        return result_ == kOk;
    }

    // The five values of a table at the bracket found last.
    bool Values16(int16_t& value, int16_t (*values)[kTableEntries]) {
        if (result_ != kOk) return false;
        result_ = file_.Interpolate(resolution_, keys_, lower_, upper_, value, values);
        return result_ == kOk;
    }

    bool Table16(int16_t& value) { return Bracket() && Values16(value, nullptr); }

    bool Table32(int32_t& value, int32_t (*values)[kTableEntries]) {
        if (!Bracket()) return false;
        result_ = file_.Interpolate32(resolution_, keys_, lower_, upper_, value, values);
        return result_ == kOk;
    }

    CVRX_ParamBase& file_;
    uint32_t resolution_;
    Result result_ = kOk;
    int16_t keys_[kTableEntries] = {};
    uint16_t lower_ = 0;
    uint16_t upper_ = 0;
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
