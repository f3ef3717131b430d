// Runs of one scanned row (see CRunList.h).
#include "toolkit/labeling/CRunList.h"

namespace vrx {

CRunList::CRunList(uint32_t entries) : capacity(entries), count(0), firstValue(0) {
    if (entries < 1) return;
    edges = CountedArray<uint32_t>(static_cast<size_t>(entries) + kScanSlack);
    owners = CountedArray<TImgRect<unsigned int>*>(entries, CountedArray<TImgRect<unsigned int>*>::kZeroed);
    sets = CountedArray<RunSet>(entries);
}

CRunList::~CRunList() = default;

}  // namespace vrx
