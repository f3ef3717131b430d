// Decoder of records 3 and 4: the shared preset block, then each record's
// own fields, both read through their declarations.
#include "filters/colorfilter/CVRX_ParamCF.h"

#include "params/RecordReader.h"

namespace vrx {

namespace {

constexpr int32_t kFullCircle = 360;

// Reads fields through `in` and counts those read whole.
class CountingReader {
public:
    explicit CountingReader(RecordReader& in) : in_(in) {}
    template <class E>
    void operator()(const Field& field, E& stored, Decoded<E>& value) {
        in_(field, stored, value);
        if (in_.result() == kOk) ++read_;
    }
    size_t read() const { return read_; }

private:
    RecordReader& in_;
    size_t read_ = 0;
};

// The preset block into the filter's presets; a wrapping preset's end is
// raised only when its pair was read whole.
void ReadPresets(RecordReader& in, CFPreset (&presets)[kPresets]) {
    CFPresetFields<Raw> stored;
    CFPresetFields<Decoded> block;
    CountingReader counting(in);
    Visit(counting, stored, block);
    for (uint32_t p = 0; p < kPresets; ++p) {
        CFPreset& preset = presets[p];
        preset.hueFrom = block.hues[2 * p];
        preset.hueTo = block.hues[2 * p + 1];
        if (2 * p + 1 < counting.read() && preset.hueTo < preset.hueFrom) preset.hueTo += kFullCircle;
        preset.weightR = block.weights[kChannels * p];
        preset.weightG = block.weights[kChannels * p + 1];
        preset.weightB = block.weights[kChannels * p + 2];
    }
}

template <class Record, class Fields>
Result LoadFrom(CVRX_ParamCF& file, uint32_t sectionId, uint32_t index, Record& record) {
    return file.LoadRecord(sectionId, index, [&]() {
        RecordReader in(file, 0);
        ReadPresets(in, record.presets);
        return in.Read(static_cast<Fields&>(record));
    });
}

}  // namespace

Result CVRX_ParamCF::LoadRecord3(uint32_t sectionId, CFRecord3& r) {
    return LoadFrom<CFRecord3, CFRecord3Fields<Decoded>>(*this, sectionId, kCFRecord3Index, r);
}

Result CVRX_ParamCF::LoadRecord4(uint32_t sectionId, CFRecord4& r) {
    return LoadFrom<CFRecord4, CFRecord4Fields<Decoded>>(*this, sectionId, kCFRecord4Index, r);
}

}  // namespace vrx
