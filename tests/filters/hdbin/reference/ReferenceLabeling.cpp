// Row-by-row labeling with immediate merges; see ReferenceLabeling.h.
#include "ReferenceLabeling.h"

#include <algorithm>

namespace vrxtest {

namespace {

// Labels components of equal value by carrying one row of runs to the next. RefLabel cuts a row
// into runs and compares each with the runs of the row above, while Pack holds the frames and
// recycles their slots. A run refers to its frame by index through owner, so a merge must rewrite
// the owners in both rows before the freed slot is handed out again.
struct RowRun {
    uint32_t start;  // first column
    uint32_t end;    // one past the last column
    uint32_t value;
    int owner;  // frame index, -1 while unattached
};

std::vector<RowRun> RunsOfRow(uint32_t width, uint32_t y, const std::function<uint32_t(uint32_t, uint32_t)>& classOf) {
    std::vector<RowRun> runs;
    for (uint32_t x = 0; x < width; ++x) {
        const uint32_t v = classOf(x, y);
        if (runs.empty() || runs.back().value != v)
            runs.push_back({x, x + 1, v, -1});
        else
            runs.back().end = x + 1;
    }
    return runs;
}

class Pack {
public:
    int Acquire(const RowRun& r, uint32_t y) {
        int index;
        if (!freed_.empty()) {
            index = freed_.back();
            freed_.pop_back();
            // A fresh frame clears the retired mark and the old bounds of the reused slot.
            frames_[static_cast<size_t>(index)] = RefFrame();
        } else {
            index = static_cast<int>(frames_.size());
            frames_.emplace_back();
        }
        RefFrame& f = frames_[static_cast<size_t>(index)];
        f.top = f.bottom = y;
        f.left = r.start;
        f.right = r.end - 1;
        f.value = r.value;
        f.count = r.end - r.start;
        f.runs.push_back({r.start, r.end - 1, y});
        return index;
    }

    // Leaves top alone, since rows arrive in increasing order and a later run can't raise it.
    void Attach(int index, const RowRun& r, uint32_t y) {
        RefFrame& f = frames_[static_cast<size_t>(index)];
        f.left = std::min(f.left, r.start);
        f.right = std::max(f.right, r.end - 1);
        f.bottom = std::max(f.bottom, y);
        f.count += r.end - r.start;
        f.runs.push_back({r.start, r.end - 1, y});
    }

    // `into` absorbs `from`, which is freed for reuse.
    void Merge(int into, int from) {
        // Both references stay valid because nothing is added to frames_ here. The runs of `from`
        // go at the end, so a merged frame's runs need not be in row order.
        RefFrame& o = frames_[static_cast<size_t>(into)];
        RefFrame& q = frames_[static_cast<size_t>(from)];
        o.left = std::min(o.left, q.left);
        o.top = std::min(o.top, q.top);
        o.right = std::max(o.right, q.right);
        o.bottom = std::max(o.bottom, q.bottom);
        o.count += q.count;
        o.runs.insert(o.runs.end(), q.runs.begin(), q.runs.end());
        q.runs.clear();
        q.retired = true;
        freed_.push_back(from);
    }

    std::vector<RefFrame>& frames() { return frames_; }

private:
    std::vector<RefFrame> frames_;
    std::vector<int> freed_;
};

// Because end is one past the last column, equality lets diagonal neighbours touch: a run over
// columns 0 to 2 has end 3 and touches a run starting at 3, but not one starting at 4.
bool Touch(const RowRun& above, const RowRun& r) { return above.start <= r.end && above.end >= r.start; }

}  // namespace

std::vector<RefFrame> RefLabel(uint32_t width, uint32_t height, const std::function<uint32_t(uint32_t, uint32_t)>& classOf,
                               bool sorted) {
    Pack pack;
    std::vector<RowRun> previous;
    for (uint32_t y = 0; y < height; ++y) {
        std::vector<RowRun> current = RunsOfRow(width, y, classOf);
        for (RowRun& run : current) {
            for (const RowRun& above : previous) {
                if (!Touch(above, run) || above.value != run.value) continue;
                if (run.owner < 0) {
                    run.owner = above.owner;
                    pack.Attach(run.owner, run, y);
                } else if (above.owner != run.owner) {
                    // Copied first, because `above` refers into previous and the loop below
                    // rewrites its owner; comparing with above.owner would stop matching halfway.
                    const int freed = above.owner;
                    pack.Merge(run.owner, freed);
                    for (RowRun& p : previous)
                        if (p.owner == freed) p.owner = run.owner;
                    // Runs further left in this row may already belong to the freed frame.
                    for (RowRun& c : current)
                        if (c.owner == freed) c.owner = run.owner;
                }
            }
            // Acquired only after the whole row above was checked, so a slot freed by an earlier
            // run of this row can be reused here.
            if (run.owner < 0) run.owner = pack.Acquire(run, y);
        }
        previous = std::move(current);
    }
    std::vector<RefFrame> live;
    for (RefFrame& f : pack.frames())
        if (!f.retired) live.push_back(std::move(f));
    if (sorted)
        std::stable_sort(live.begin(), live.end(), [](const RefFrame& a, const RefFrame& b) {
            // Frames with the same top and left keep their list order, as the sort is stable.
            return a.top < b.top || (a.top == b.top && a.left < b.left);
        });
    return live;
}

}  // namespace vrxtest
