// Runs of one scanned row (see CRunList.h).
#include "toolkit/labeling/CRunList.h"

namespace vrx {

CRunList::CRunList(uint32_t entries) : capacity(entries), count(0), firstValue(0) {
    if (entries < 1) return;
    edges.reset(new uint32_t[static_cast<size_t>(entries) + kScanSlack]);
    owners.reset(new TImgRect<unsigned int>*[entries]());
}

CRunList::~CRunList() = default;

}  // namespace vrx
