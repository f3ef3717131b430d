// Visiting the marked pixels of a selection map.
//
// The maps are mostly 0: only coloured pixels are marked.  The scan reads
// eight map bytes at a time and steps over a group that is all 0, so the
// stages that touch marked pixels only cost a pass at memory speed plus
// their marks.  Marks are visited in index order; a visit may change the
// byte it is given, never a later one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vrx {

// Calls visit(i) for every i in [begin, end) with map[i] != 0.
template <typename Visit>
void EachMark(const uint8_t* map, size_t begin, size_t end, Visit&& visit) {
    constexpr size_t kGroup = sizeof(uint64_t);
    size_t i = begin;
    for (; i + kGroup <= end; i += kGroup) {
        uint64_t group;
        std::memcpy(&group, map + i, kGroup);
        if (group == 0) continue;
        for (size_t j = i; j < i + kGroup; ++j)
            if (map[j] != 0) visit(j);
    }
    for (; i < end; ++i)
        if (map[i] != 0) visit(i);
}

// True when some map[i] with i in [begin, end) is not 0.
inline bool AnyMark(const uint8_t* map, size_t begin, size_t end) {
    constexpr size_t kGroup = sizeof(uint64_t);
    size_t i = begin;
    for (; i + kGroup <= end; i += kGroup) {
        uint64_t group;
        std::memcpy(&group, map + i, kGroup);
        if (group != 0) return true;
    }
    for (; i < end; ++i)
        if (map[i] != 0) return true;
    return false;
}

}  // namespace vrx
