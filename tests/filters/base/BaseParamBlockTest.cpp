// The common block as the front of a longer record: a record that derives
// its declaration from the block lists the block's fields first and its own
// after them, and copies back into the block by slicing.
#include <gtest/gtest.h>

#include <string>

#include "filters/base/BaseParamBlock.h"
#include "params/RawRecord.h"

namespace vrx {
namespace {

template <template <class> class F>
struct WithTailFields : BaseParamFields<F> {
    F<Plain<uint16_t>> tail{};
};

template <class V, template <class> class... F>
void Visit(V& v, WithTailFields<F>&... r) {
    VisitBaseParams(v, r...);
    v(Field("tail", "a field after the common block"), r.tail...);
}

TEST(BaseParamBlock, IsThePrefixOfARecordThatBeginsWithIt) {
    const std::vector<FieldDesc> block = FieldsOf<BaseParamFields>();
    const std::vector<FieldDesc> longer = FieldsOf<WithTailFields>();
    ASSERT_EQ(block.size(), 23u);
    ASSERT_EQ(longer.size(), 24u);
    for (size_t i = 0; i < block.size(); ++i) EXPECT_EQ(std::string(longer[i].name), block[i].name) << i;
    EXPECT_EQ(std::string(block.front().name), "varianceWindow");
    EXPECT_EQ(std::string(block.back().name), "blackShift");
    EXPECT_EQ(std::string(longer.back().name), "tail");

    WithTailFields<Decoded> record;
    record.regionSkip = 3;
    record.percentileHigh = 0.75;
    record.tail = 9;
    BaseParamBlock copy;
    copy = record;
    EXPECT_EQ(copy.regionSkip, 3);
    EXPECT_EQ(copy.percentileHigh, 0.75);
}

}  // namespace
}  // namespace vrx
