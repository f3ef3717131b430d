// Run-based 8-connected labeling: row pass and delivery (see CLabeling.h).
#include "toolkit/labeling/CLabeling.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>

#include "core/PageView.h"

namespace vrx {

namespace {

using Frame = CLabeling::Frame;

// The bounds of the area to label, taken before any result vector is touched
// (the area may point into one of them).
struct Area {
    uint32_t top;
    uint32_t bottom;
    int32_t left;
    int32_t right;
};

Area AreaOf(const Frame& rect) {
    return Area{rect.top, rect.bottom, static_cast<int32_t>(rect.left), static_cast<int32_t>(rect.right)};
}


// An image and an area that the pass can label: a non-empty image no wider
// than the run records allow, and a non-empty area inside it.
bool Labelable(const Area& area, uint32_t width, uint32_t height, const uint8_t* image) {
    if (width == 0 || height == 0 || width > kMaxLabelWidth || image == nullptr) return false;
    return area.top <= area.bottom && area.bottom < height && area.left >= 0 && area.left <= area.right &&
           static_cast<uint32_t>(area.right) < width;
}

// Class of run i of a row whose run 0 has class firstValue.
inline uint32_t ClassOfRun(uint32_t firstValue, int32_t i) { return (firstValue ^ static_cast<uint32_t>(i)) & 1u; }

// First run that a pass over runs of class `only` (Stride 2) or of both
// classes (Stride 1) visits in a row whose run 0 has class firstValue.
template <int32_t Stride>
inline int32_t FirstRunOf(uint32_t firstValue, uint32_t only) {
    return Stride == 1 ? 0 : static_cast<int32_t>((firstValue ^ only) & 1u);
}

// Run [s, e) of row y joins frame F; a frame grown beyond the pack's run
// limit forgets its runs and records nothing more (see CFramePack).
inline void JoinFrame(uint32_t runLimit, Frame* frame, int32_t s, int32_t e, uint32_t y) {
    if (frame->count > runLimit) return;
    if (s < static_cast<int32_t>(frame->left)) frame->left = static_cast<uint16_t>(s);
    if (e - 1 > static_cast<int32_t>(frame->right)) frame->right = static_cast<uint16_t>(e - 1);
    if (y > frame->bottom) frame->bottom = y;
    frame->count += static_cast<uint32_t>(e - s);
    if (frame->count <= runLimit)
        frame->runs.push_back(RunSpan{static_cast<uint16_t>(s), static_cast<uint16_t>(e - 1), y});
    else
        frame->runs.clear();
}

// Frame `owner` absorbs frame `absorbed`, which the pack retires; an owner
// already beyond the run limit takes nothing from it.
inline void Absorb(CFramePack& pack, uint32_t runLimit, Frame* owner, Frame* absorbed) {
    if (owner->count <= runLimit) {
        owner->Merge(*absorbed);
        if (owner->count > runLimit) owner->runs.clear();
    }
    pack.Retire(absorbed);
}

// Links the sets of a row whose owners were filled in by other means than
// ConnectRow: runs with the same owner form one set, rooted at the first of
// them.
void LinkSetsByOwner(CRunList& row) {
    const uint32_t runs = row.count - 1;
    Frame** owners = row.owners.get();
    RunSet* sets = row.sets.get();
    CountedVector<uint32_t> order(runs);
    for (uint32_t i = 0; i < runs; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [owners](uint32_t a, uint32_t b) {
        return std::less<Frame*>()(owners[a], owners[b]) || (owners[a] == owners[b] && a < b);
    });
    RunSet* root = nullptr;
    for (uint32_t k = 0; k < runs; ++k) {
        const uint32_t i = order[k];
        if (root == nullptr || root->frame != owners[i]) root = &sets[i];
        sets[i] = RunSet{root, owners[i], row.generation};
    }
    row.setsLinked = true;
}

// One frame delivered as a region of `target`: its fields copied, its runs
// moved as the selection says.
template <typename Select>
void DeliverFrame(Frame& frame, CFrameSink* target, const Select& select) {
    Frame& region = target->Append();
    region.top = frame.top;
    region.bottom = frame.bottom;
    region.left = frame.left;
    region.right = frame.right;
    region.value = frame.value;
    region.count = frame.count;
    select.MoveRuns(frame, region);
}

// Frames of `pack` delivered as regions: count the group sizes, reserve, then
// move every selected live frame.
template <typename Select>
void Deliver(CFramePack& pack, Select&& select) {
    for (Frame* frame : pack.frames)
        if (CFramePack::IsLive(*frame)) select.Count(*frame);
    select.Reserve();
    for (Frame* frame : pack.frames) {
        if (!CFramePack::IsLive(*frame)) continue;
        CFrameSink* target = select.Target(*frame);
        if (target != nullptr) DeliverFrame(*frame, target, select);
    }
}

// Generation of the root of a finished component once it has been handed on.
constexpr uint32_t kHandedOn = UINT32_MAX;

// The components of `above` that no run of the row connected below it
// continues are finished: only a run touching a component's last row could
// still reach it.  Each is handed to `finish` once (its root is marked) and
// its frame retired for reuse; nothing leads to it from the row below.
template <int32_t Stride, typename Finish>
void RetireFinished(CFramePack& pack, CRunList& above, uint32_t belowGeneration, uint32_t only, Finish finish) {
    const int32_t runs = static_cast<int32_t>(above.count) - 1;
    RunSet* sets = above.sets.get();
    for (int32_t j = FirstRunOf<Stride>(above.firstValue, only); j < runs; j += Stride) {
        RunSet* root = FindRoot(&sets[j]);
        if (root->generation == belowGeneration || root->generation == kHandedOn) continue;
        root->generation = kHandedOn;
        finish(*root->frame);
        pack.Retire(root->frame);
    }
}

// LabelSplit: class and size decide among four vectors.
class SplitBySize {
public:
    SplitBySize(CFrameSink* const large[2], CFrameSink* const small[2], uint32_t threshold)
        : groups{{small[0], large[0]}, {small[1], large[1]}}, limit(threshold) {}
    void Count(const Frame& frame) { ++counts[frame.value & 1u][frame.count > limit]; }
    void Reserve() {
        for (int v = 0; v < 2; ++v)
            for (int big = 0; big < 2; ++big) groups[v][big]->Reserve(counts[v][big]);
    }
    CFrameSink* Target(const Frame& frame) const { return groups[frame.value & 1u][frame.count > limit]; }
    static void MoveRuns(Frame& frame, Frame& region) {
        region.runs.splice(region.runs.end(), frame.runs);
    }

private:
    CFrameSink* groups[2][2];  // [value][count > threshold]
    size_t counts[2][2] = {};
    uint32_t limit;
};

// LabelSmall: only components of at most maxCount pixels, either class.  For
// a sink that keeps its records the runs are copied into an arena of their
// own, so the delivered regions do not keep the runs of the whole pass alive;
// a sink that keeps nothing shares the pass's arena, and its records take
// over the frames' run chains.
class SmallOnly {
public:
    SmallOnly(CFrameSink* out, uint32_t maxCount, const std::shared_ptr<RunSpanArena>& passArena)
        : target(out), limit(maxCount),
          arena(out->KeepsRecords() ? MakeCountedShared<RunSpanArena>() : passArena) {}
    void Count(const Frame& frame) { total += frame.count <= limit; }
    void Reserve() { target->Reserve(total); }
    CFrameSink* Target(const Frame& frame) const { return frame.count <= limit ? target : nullptr; }
    void MoveRuns(Frame& frame, Frame& region) const {
        region.runs = RunSpanList(arena);
        region.runs.splice(region.runs.end(), frame.runs);
    }
    // A finished frame, delivered when it is small.
    void HandOn(Frame& frame) const {
        if (CFrameSink* const to = Target(frame)) DeliverFrame(frame, to, *this);
    }

private:
    CFrameSink* target;
    uint32_t limit;
    size_t total = 0;
    std::shared_ptr<RunSpanArena> arena;
};

}  // namespace

CLabeling::CLabeling(uint32_t imageWidth, uint32_t imageHeight, size_t rowStride,
                     const uint8_t* firstRow)
    : width(imageWidth), height(imageHeight), stride(rowStride), image(firstRow) {}

CLabeling::~CLabeling() = default;

CLabeling::Frame CLabeling::WholeRect() const {
    Frame rect;
    rect.top = 0;
    rect.bottom = height - 1;
    rect.left = 0;
    rect.right = width - 1;
    return rect;
}

const uint8_t* CLabeling::RowAddress(uint32_t y) const {
    return RowAt(image, stride, y);
}

bool CLabeling::LabelFrames(CFramePack* pack, const Frame* area) const {
    const auto connect = [this, pack](CRunList* previous, CRunList* current, uint32_t y) {
        return ConnectRow(pack, previous, current, y);
    };
    return PassRows(pack, area != nullptr ? *area : WholeRect(), connect, [](CRunList&, CRunList&) {});
}

template <typename Connect, typename AfterRow>
bool CLabeling::PassRows(CFramePack* pack, const Frame& area, Connect connect, AfterRow afterRow) const {
    const Area bounds = AreaOf(area);
    if (!Labelable(bounds, width, height, image)) {
        // Nothing that the pass could read safely or record exactly.
        pack->Clear();
        return false;
    }
    // Room for every run of the row plus the end marker.
    const int32_t entries = bounds.right - bounds.left + 3;
    CRunList first(static_cast<uint32_t>(entries));
    CRunList second(static_cast<uint32_t>(entries));
    CRunList* previous = &first;  // count 0: the first row finds nothing above
    CRunList* current = &second;
    pack->Clear();
    for (uint32_t y = bounds.top; y <= bounds.bottom; ++y) {
        current->count = 0;
        current->firstValue = kRowNotScanned;
        ScanRow(RowAddress(y), bounds.left, bounds.right, current);
        if (!connect(previous, current, y)) return false;
        afterRow(*previous, *current);
        std::swap(previous, current);
        if (y == bounds.bottom) break;  // bottom may be the largest row number
    }
    return true;
}

namespace {

// ConnectRow over the runs of both classes (Stride 1) or of class `only`
// alone (Stride 2, neighbouring runs alternating in class): the components
// of one class do not depend on the runs of the other, which are then left
// without owner or set.
template <int32_t Stride>
bool ConnectRuns(CFramePack* pack, CRunList* previous, CRunList* current, uint32_t y, uint32_t only) {
    static_assert(Stride == 1 || Stride == 2, "every run, or every other run");
    const int32_t currentRuns = static_cast<int32_t>(current->count) - 1;
    const int32_t previousRuns = static_cast<int32_t>(previous->count) - 1;
    const uint32_t* edges = current->edges.get();
    const uint32_t* aboveEdges = previous->edges.get();
    Frame** owners = current->owners.get();
    RunSet* sets = current->sets.get();
    RunSet* aboveSets = previous->sets.get();
    if (previousRuns > 0 && !previous->setsLinked) LinkSetsByOwner(*previous);
    const uint32_t generation = previous->generation + 1;
    current->generation = generation;
    current->setsLinked = false;
    const uint32_t firstValue = current->firstValue;
    const uint32_t aboveFirstValue = previous->firstValue;
    const uint32_t runLimit = pack->runLimit;  // read once: frame stores could alias it
    const int32_t firstRun = FirstRunOf<Stride>(firstValue, only);
    bool ownersMoved = false;  // a component of this row's earlier runs was absorbed
    // Runs of the row above before it lie left of every later run.
    int32_t firstCandidate = FirstRunOf<Stride>(aboveFirstValue, only);
    for (int32_t i = firstRun; i < currentRuns; i += Stride) {
        const int32_t s = static_cast<int32_t>(edges[i]);
        const int32_t e = static_cast<int32_t>(edges[i + 1]);
        const uint32_t v = ClassOfRun(firstValue, i);
        RunSet* here = &sets[i];
        RunSet* mine = nullptr;  // root of the component that run i has joined
        Frame* mineFrame = nullptr;
        for (int32_t j = firstCandidate; j < previousRuns; j += Stride) {
            const int32_t ps = static_cast<int32_t>(aboveEdges[j]);
            const int32_t pe = static_cast<int32_t>(aboveEdges[j + 1]);
            if (ps > e) break;
            if (pe < s) {
                firstCandidate = j + Stride;
                continue;
            }
            if (Stride == 1 && ClassOfRun(aboveFirstValue, j) != v) continue;
            RunSet* node = &aboveSets[j];
            RunSet* above = FindRoot(node);
            if (mine == nullptr) {
                mineFrame = node->frame;  // that of its root once FindRoot has run
                JoinFrame(runLimit, mineFrame, s, e, y);
                if (above->generation == generation) {
                    mine = above;
                } else {
                    // The first run of this row on that component becomes its root.
                    *here = RunSet{here, mineFrame, generation};
                    HangUnder(above, here);
                    mine = here;
                }
            } else if (mine != above) {
                // The frame of this row's run absorbs the one above; every
                // run of the absorbed component now leads to `mine`.
                Absorb(*pack, runLimit, mineFrame, above->frame);
                ownersMoved |= above->generation == generation;
                HangUnder(above, mine);
            }
            if (pe > e) break;  // run j may still touch run i + 1
        }
        if (mine == nullptr) {
            mineFrame = pack->Acquire(y, y, static_cast<uint16_t>(s), static_cast<uint16_t>(e - 1), v,
                                      static_cast<uint32_t>(e - s));
            if (mineFrame == nullptr) return false;
            if (mineFrame->count <= runLimit)
                mineFrame->runs.push_back(RunSpan{static_cast<uint16_t>(s), static_cast<uint16_t>(e - 1), y});
            *here = RunSet{here, mineFrame, generation};
        } else if (mine != here) {
            *here = RunSet{mine, mineFrame, generation};
        }
        owners[i] = mineFrame;
    }
    // Owners taken before a later merge in this row name absorbed frames.
    if (ownersMoved)
        for (int32_t i = firstRun; i < currentRuns; i += Stride) owners[i] = FindRoot(&sets[i])->frame;
    current->setsLinked = true;
    return true;
}

}  // namespace

bool CLabeling::ConnectRow(CFramePack* pack, CRunList* previous, CRunList* current, uint32_t y) const {
    return ConnectRuns<1>(pack, previous, current, y, 0);
}

bool CLabeling::LabelSplit(CFrameSink* const large[2], CFrameSink* const small[2], bool sort,
                           uint32_t threshold, const Frame* area) const {
    const Frame bounds = area != nullptr ? *area : WholeRect();
    for (int v = 0; v < 2; ++v) {
        large[v]->Clear();
        small[v]->Clear();
    }
    CFramePack pack;
    if (!LabelFrames(&pack, &bounds)) return false;
    if (sort) pack.Sort();
    Deliver(pack, SplitBySize(large, small, threshold));
    return true;
}

bool CLabeling::LabelSmall(CFrameSink* out, bool sort, uint32_t maxCount, const Frame* area) const {
    const Frame bounds = area != nullptr ? *area : WholeRect();
    out->Clear();
    CFramePack pack;
    pack.runLimit = maxCount;  // larger components are never delivered
    if (!LabelFrames(&pack, &bounds)) return false;
    if (sort) pack.Sort();
    Deliver(pack, SmallOnly(out, maxCount, pack.Arena()));
    return true;
}

bool CLabeling::LabelSmallInPassing(CFrameSink* out, uint32_t maxCount, uint32_t classes,
                                    const Frame* area) const {
    switch (classes & kBothClasses) {
        case kBothClasses:
            return SmallInPassing<1>(out, maxCount, 0, area);
        case kClassOne:
            return SmallInPassing<2>(out, maxCount, 1, area);
        case kClassZero:
            return SmallInPassing<2>(out, maxCount, 0, area);
        default:  // no class: nothing to deliver, but the area is checked as always
            out->Clear();
            return Labelable(AreaOf(area != nullptr ? *area : WholeRect()), width, height, image);
    }
}

template <int32_t Stride>
bool CLabeling::SmallInPassing(CFrameSink* out, uint32_t maxCount, uint32_t only, const Frame* area) const {
    const Frame bounds = area != nullptr ? *area : WholeRect();
    out->Clear();
    CFramePack pack;  // empty: the pass keeps its arena
    pack.runLimit = maxCount;  // larger components are never delivered
    SmallOnly select(out, maxCount, pack.Arena());
    const auto connect = [&pack, only](CRunList* previous, CRunList* current, uint32_t y) {
        return ConnectRuns<Stride>(&pack, previous, current, y, only);
    };
    const auto retireFinished = [&pack, &select, only](CRunList& above, CRunList& below) {
        RetireFinished<Stride>(pack, above, below.generation, only, [&select](Frame& frame) { select.HandOn(frame); });
    };
    if (!PassRows(&pack, bounds, connect, retireFinished)) {
        out->Clear();
        return false;
    }
    // The components of the last row, handed on like the earlier ones (the
    // sink already holds those, so there is nothing to reserve ahead).
    for (Frame* frame : pack.frames)
        if (CFramePack::IsLive(*frame)) select.HandOn(*frame);
    return true;
}

}  // namespace vrx
