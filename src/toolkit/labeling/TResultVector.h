// Where a labeling pass delivers its components.
//
// The labeling knows components only as frames (TImgRect): it asks its sink
// for a new record at the end and fills the frame part.  It fills a record
// completely before it asks for the next one, and once it has delivered a
// record it reads none of that record's rows again, so a sink may also act
// on (even rewrite the pixels of) each record as it comes instead of keeping
// them all.  A filter that keeps
// more per component (a region tree, say) delivers into a TResultVector of
// its own record type derived from TImgRect; the extra fields start as that
// type's default-constructed values.  Records are held by value, in
// delivery order, and memory comes from the counted heap.
#pragma once

#include <cstddef>

#include "platform/CountedHeap.h"
#include "toolkit/labeling/TImgRect.h"

namespace vrx {

class CFrameSink {
public:
    virtual ~CFrameSink() = default;
    virtual void Clear() = 0;
    virtual void Reserve(size_t records) = 0;
    // A default-constructed record at the end; throws std::bad_alloc.
    virtual TImgRect<unsigned int>& Append() = 0;
    // False for a sink that is done with each record before it asks for the
    // next one and keeps none: its records may share the pass's run nodes
    // instead of getting copies that outlive the pass.
    virtual bool KeepsRecords() const { return true; }
};

template <class Record>
class TResultVector : public CFrameSink, public CountedVector<Record> {
public:
    using CountedVector<Record>::CountedVector;

    void Clear() override { this->clear(); }
    void Reserve(size_t records) override { this->reserve(records); }
    TImgRect<unsigned int>& Append() override { return this->emplace_back(); }
};

// A labeling result of plain frames.
using ResultVector = TResultVector<TImgRect<unsigned int>>;

}  // namespace vrx
