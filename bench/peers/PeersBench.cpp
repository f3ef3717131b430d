// The four families side by side with the libraries users would pick
// instead (Leptonica, OpenCV), same page, same process, one thread.
//
// Each row is one call on one page: its time (Google Benchmark; take
// repetitions and read the minimum) and its peak memory, the rise of the
// resident-set high-water mark during one untimed call, in bytes per page
// pixel beyond the caller's pages (a peer's output pages count as its
// memory; ours are the caller's).  At the end one table pairs each of our
// rows with its peer: minimum times, the ratio and the target ratio.
//
// Our filters run through the C interface of a private copy of the library
// with the build's default parameter file (set 1) beside it; the process
// mode of the HD binarization comes from a settings file written there
// before each create call.  Speck removal alone has no entry point: it runs
// the filter object's own stage on a copy of our finished mode 0 page.
//
// Pages: A4 scan-like, dense print and handwriting at 300 and 600 dpi, the
// scan with red and blue stamps for the colour rows, and every file named on
// the command line tiled to A4 at 300 dpi (read at run time); a colour file
// also runs the colour rows on its own colours.
//   peers_bench [benchmark flags] [page files...]
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../colorfilter/StampedPage.h"
#include "../common/RealPage.h"
#include "../common/ResidentMemory.h"
#include "../../tests/filters/colorfilter/CFRecordFile.h"
#include "LibraryApi.h"
#include "PeerPages.h"
#include "PrivateLibraryFolder.h"
#include "filters/hdbin/CVRX_HDbin2.h"

namespace {

using vrx::bench::GrayPage;

constexpr uint32_t kParamSet = 1;
constexpr uint32_t kRealPageResolution = 300;

// ---- pages ---------------------------------------------------------------

struct PageKind {
    std::string name;
    uint32_t resolution;
    std::function<GrayPage()> make;
    // The page in colour, RGB at the gray page's size, for a colour file;
    // the generated scans are stamped instead, the other kinds have none.
    std::function<std::vector<uint8_t>(uint32_t width, uint32_t height)> colour;
    bool HasColour() const { return colour || name.rfind("scan", 0) == 0; }
};

struct Pages {
    GrayPage gray;
    std::vector<uint8_t> rgb;  // the colour version: the file's own, or stamped
    Pix* pix8 = nullptr;
    cv::Mat mat8, matRgb;
    std::vector<uint8_t> bits;  // our mode 0 result, 1 = light
    Pix* pix1 = nullptr;        // the same, Leptonica's sense (1 = ink)
    cv::Mat ink8;               // the same, 255 = ink
    ~Pages() {
        pixDestroy(&pix8);
        pixDestroy(&pix1);
    }
    double Pixels() const { return static_cast<double>(gray.width) * gray.height; }
    uint32_t BitRowBytes() const { return (gray.width + 7) / 8; }
};

Pix* ToPix8(const GrayPage& page) {
    Pix* pix = pixCreate(static_cast<l_int32>(page.width), static_cast<l_int32>(page.height), 8);
    const l_int32 wpl = pixGetWpl(pix);
    l_uint32* data = pixGetData(pix);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            SET_DATA_BYTE(data + y * wpl, x, page.pixels[static_cast<size_t>(y) * page.width + x]);
    return pix;
}

// ---- our library ---------------------------------------------------------

// A private copy of the library with the default parameter file and a
// settings file giving the HD binarization's process mode (read when a
// handle is created; one copy per mode, each written once).
struct Library {
    vrxtool::PrivateLibraryFolder folder;
    std::unique_ptr<vrxtool::LoadedLibrary> loaded;
    explicit Library(uint32_t processMode)
        : folder(VRX_LIBRARY_PATH, vrxtool::PrivateLibraryFolder::Places().front()) {
        std::ifstream in(VRX_DEFAULT_PARAM_FILE, std::ios::binary);
        folder.Write("TqVRX.prm", std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
        const std::string text = "TqVRX.HDBIN2.ProcessMode=" + std::to_string(processMode) + "\n";
        folder.Write("TqVRX.ini", std::vector<unsigned char>(text.begin(), text.end()));
        loaded = std::make_unique<vrxtool::LoadedLibrary>(folder.libraryPath());
    }
    const vrxtool::LibraryApi& api() const { return loaded->api(); }
};

// The copy whose HD binarization runs in `processMode` (0 or 3); the other
// families run in the mode 0 copy.
std::unique_ptr<Library>& LibrarySlot(uint32_t processMode) {
    static std::unique_ptr<Library> mode0, mode3;
    return processMode == 3 ? mode3 : mode0;
}
Library& Lib(uint32_t processMode = 0) {
    std::unique_ptr<Library>& slot = LibrarySlot(processMode);
    if (!slot) slot = std::make_unique<Library>(processMode == 3 ? 3 : 0);
    return *slot;
}

// A measuring child's own copies, loaded from fresh folders: a copy keeps
// the pages of its freed work buffers for its next page, so a copy that has
// run earlier rows would serve the measured call from pages already
// resident.  The parent's copies stay loaded and their folders untouched
// (their owners are let go of, never destroyed, in the child).
void LoadFreshLibraries() {
    for (const uint32_t mode : {0u, 3u}) {
        (void)LibrarySlot(mode).release();
        Lib(mode);
    }
}

// Unloads the child's own copies and removes their folders.
void UnloadFreshLibraries() {
    for (const uint32_t mode : {0u, 3u}) LibrarySlot(mode).reset();
}

VRXImageDesc Desc(uint32_t width, uint32_t height, uint16_t srcBits, uint16_t dstBits) {
    VRXImageDesc d{};
    d.srcWidth = d.dstWidth = width;
    d.srcHeight = d.dstHeight = height;
    d.srcRowBytes = width * (srcBits / 8);
    d.srcBitCount = srcBits;
    d.dstRowBytes = (width * dstBits + 7) / 8;
    d.dstBitCount = dstBits;
    return d;
}

// A handle of one family, deleted with it.
struct Handle {
    VRXHandle handle = nullptr;
    uint32_t (*remove)(VRXHandle) = nullptr;
    ~Handle() {
        if (handle != nullptr) remove(handle);
    }
};

std::unique_ptr<Handle> BinHandle(uint32_t resolution, uint32_t mode) {
    auto h = std::make_unique<Handle>();
    h->remove = Lib(mode).api().binDelete2;
    const uint32_t cfg[5] = {kParamSet, resolution, 0, 0, 0};
    if (Lib(mode).api().binNew2(cfg, nullptr, &h->handle) != VRX_OK) h->handle = nullptr;
    return h;
}

// The colour filter's settings block: one preset (red), as in its own benchmark.
std::unique_ptr<Handle> ColorHandle(uint32_t resolution) {
    cftest::Settings settings;
    settings.mode = 64;
    settings.from = {300, 60, 180, 0, 0};
    settings.to = {30, 140, 260, 0, 0};
    settings.strength = {50, 30, 0, 0, 0};
    const auto block = settings.Block();
    const auto tables = cftest::IdentityTables();
    auto h = std::make_unique<Handle>();
    h->remove = Lib().api().colorDelete2;
    const uint32_t cfg[5] = {kParamSet, resolution, 0, 0, 0};
    if (Lib().api().colorNew2(cfg, block.data(), tables.data(), nullptr, &h->handle) != VRX_OK) h->handle = nullptr;
    return h;
}

// ---- the page set, made on first use ---------------------------------

std::vector<PageKind>& Kinds() {
    static std::vector<PageKind> kinds;
    return kinds;
}

Pages& PagesOf(const PageKind& kind) {
    static std::map<std::string, std::unique_ptr<Pages>> made;
    auto& slot = made[kind.name];
    if (slot) return *slot;
    slot = std::make_unique<Pages>();
    Pages& p = *slot;
    p.gray = kind.make();
    const uint32_t w = p.gray.width, h = p.gray.height;
    p.rgb = kind.colour ? kind.colour(w, h) : vrx::bench::StampedPage(p.gray.pixels, w, h);
    p.pix8 = ToPix8(p.gray);
    p.mat8 = cv::Mat(static_cast<int>(h), static_cast<int>(w), CV_8UC1, p.gray.pixels.data());
    p.matRgb = cv::Mat(static_cast<int>(h), static_cast<int>(w), CV_8UC3, p.rgb.data());
    // Our mode 0 page, the input of the speck rows.
    const auto bin = BinHandle(kind.resolution, 0);
    std::vector<uint8_t> src = p.gray.pixels;
    p.bits.assign(static_cast<size_t>(p.BitRowBytes()) * h, 0);
    const VRXImageDesc desc = Desc(w, h, 8, 1);
    Lib().api().binDo2(src.data(), p.bits.data(), &desc, bin->handle);
    p.pix1 = pixCreate(static_cast<l_int32>(w), static_cast<l_int32>(h), 1);
    p.ink8 = cv::Mat::zeros(static_cast<int>(h), static_cast<int>(w), CV_8UC1);
    const l_int32 wpl = pixGetWpl(p.pix1);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (((p.bits[static_cast<size_t>(y) * p.BitRowBytes() + x / 8] >> (7 - x % 8)) & 1) == 0) {
                SET_DATA_BIT(pixGetData(p.pix1) + y * wpl, x);
                p.ink8.at<uint8_t>(static_cast<int>(y), static_cast<int>(x)) = 255;
            }
    return p;
}

// ---- rows ------------------------------------------------------------------

// One row: `prepare` runs untimed before each call (a source the call
// changes is put back there), `call` is timed.
struct Row {
    std::function<void()> prepare;
    std::function<bool()> call;
    std::shared_ptr<std::vector<uint8_t>> output = nullptr;  // our rows: the caller's destination page
};

// Every large block is mapped and unmapped on its own (no dynamic rise of
// the threshold) where memory is measured.
constexpr int kMapThreshold = 256 * 1024;

// Bytes per pixel that one call adds to the resident set at its peak,
// measured in a child process: there every large block is mapped on its own,
// and the row is made afresh against fresh copies of the library, so the
// figure shows the call's own pages (as on a handle's first page in a new
// process) and not what this process's heap or the library kept from
// earlier rows.  The caller's pages are written before the mark is reset,
// so their copy-on-write pages are not counted.
double PeakBytesPerPixel(const std::function<Row()>& makeRow, double pixels) {
    int channel[2];
    if (pipe(channel) != 0) return -1.0;
    const pid_t child = fork();
    if (child == 0) {
        mallopt(M_MMAP_THRESHOLD, kMapThreshold);
        LoadFreshLibraries();
        double peak = -1.0;
        {
            Row row = makeRow();
            malloc_trim(0);  // the heap's free pages are given back, so reusing them counts
            if (row.prepare) row.prepare();
            if (row.output) std::memset(row.output->data(), 0, row.output->size());
            const double before = vrx::bench::ResetPeakResident();
            row.call();
            peak = vrx::bench::PeakBytesPerPixelAbove(before, pixels);
        }
        UnloadFreshLibraries();
        const ssize_t written = write(channel[1], &peak, sizeof peak);
        _exit(written == sizeof peak ? 0 : 1);
    }
    close(channel[1]);
    double peak = -1.0;
    if (child < 0 || read(channel[0], &peak, sizeof peak) != sizeof peak) peak = -1.0;
    close(channel[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return peak;
}

using RowMaker = std::function<Row(const PageKind&, Pages&)>;

Row LeptonicaRow(std::function<Pix*(Pages&)> call, Pages& p) {
    return {nullptr, [call, &p] {
                Pix* out = call(p);
                const bool made = out != nullptr;
                pixDestroy(&out);
                return made;
            }};
}

// The HD binarization in `mode`; the source, levelled in place, is put back
// before each call.
Row BinRow(const PageKind& kind, Pages& p, uint32_t mode) {
    auto h = std::shared_ptr<Handle>(BinHandle(kind.resolution, mode));
    auto src = std::make_shared<std::vector<uint8_t>>(p.gray.pixels);
    auto dst = std::make_shared<std::vector<uint8_t>>(p.bits.size(), 0);
    return Row{[src, &p] { std::memcpy(src->data(), p.gray.pixels.data(), src->size()); },
               [h, src, dst, &p, mode] {
                   const VRXImageDesc d = Desc(p.gray.width, p.gray.height, 8, 1);
                   return Lib(mode).api().binDo2(src->data(), dst->data(), &d, h->handle) == VRX_OK;
               },
               dst};
}

struct RowKind {
    const char* name;
    const char* label;
    bool colour;  // runs on the colour pages only
    RowMaker make;
};

const std::vector<RowKind>& RowKinds() {
    static const std::vector<RowKind> kinds = {
        {"copy", "page copy", false,
         [](const PageKind&, Pages& p) {
             return Row{nullptr, [&p] {
                            std::vector<uint8_t> copy(p.gray.pixels);
                            benchmark::DoNotOptimize(copy.data());
                            return true;
                        }};
         }},
        {"bin0", "HD binarization mode 0", false, [](const PageKind& k, Pages& p) { return BinRow(k, p, 0); }},
        {"bin3", "HD binarization mode 3", false, [](const PageKind& k, Pages& p) { return BinRow(k, p, 3); }},
        {"specks", "speck removal", false,
         [](const PageKind& k, Pages& p) {
             // The filter object's stage, with the noise area the default set
             // gives this resolution (read back from a created object).
             auto bin = std::make_shared<vrx::CVRX_HDbin2>();
             const uint32_t cfg[5] = {kParamSet, k.resolution, 0, 0, 0};
             const bool ready = bin->Init(cfg) == vrx::kOk;
             auto page = std::make_shared<std::vector<uint8_t>>(p.bits);
             bin->width = p.gray.width;
             bin->height = p.gray.height;
             bin->dstRowBytes = p.BitRowBytes();
             bin->dstPixels = page->data();
             bin->noiseArea = bin->params.noiseArea;
             return Row{[page, &p] { std::memcpy(page->data(), p.bits.data(), page->size()); },
                        [bin, ready] { return ready && bin->ReduceNoise() == vrx::kOk; }};
         }},
        {"aas", "AAS", false,
         [](const PageKind& k, Pages& p) {
             auto h = std::make_shared<Handle>();
             h->remove = Lib().api().aasDelete2;
             const uint32_t cfg[5] = {kParamSet, k.resolution, 0, 0, 0};
             Lib().api().aasNew2(cfg, nullptr, &h->handle);
             auto dst = std::make_shared<std::vector<uint8_t>>(p.bits.size(), 0);
             return Row{nullptr, [h, dst, &p] {
                            const VRXImageDesc d = Desc(p.gray.width, p.gray.height, 8, 1);
                            return Lib().api().aasDo2(p.gray.pixels.data(), dst->data(), &d, 0, 0, h->handle) == VRX_OK;
                        },
                        dst};
         }},
        {"ade", "ADE 8-bit, classification", false,
         [](const PageKind& k, Pages& p) {
             auto h = std::make_shared<Handle>();
             h->remove = Lib().api().adeDelete2;
             const uint32_t cfg[5] = {kParamSet, k.resolution, 1, 0, 0};
             Lib().api().adeNew2(cfg, nullptr, &h->handle);
             auto dst = std::make_shared<std::vector<uint8_t>>(p.gray.pixels.size(), 0);
             return Row{nullptr, [h, dst, &p] {
                            const VRXImageDesc d = Desc(p.gray.width, p.gray.height, 8, 8);
                            return Lib().api().adeDo2(p.gray.pixels.data(), dst->data(), &d, 0, 0, 0, h->handle) == VRX_OK;
                        },
                        dst};
         }},
        {"colour", "colour filter, one preset", true,
         [](const PageKind& k, Pages& p) {
             auto h = std::shared_ptr<Handle>(ColorHandle(k.resolution));
             auto dst = std::make_shared<std::vector<uint8_t>>(p.gray.pixels.size(), 0);
             return Row{nullptr, [h, dst, &p] {
                            const VRXImageDesc d = Desc(p.gray.width, p.gray.height, 24, 8);
                            return Lib().api().colorDo2(p.rgb.data(), dst->data(), &d, 128, h->handle) == VRX_OK;
                        },
                        dst};
         }},
        // Peers.
        {"lept_bgnorm_otsu", "pixBackgroundNormSimple + pixOtsuAdaptiveThreshold, one tile", false,
         [](const PageKind&, Pages& p) {
             return LeptonicaRow(
                 [](Pages& q) {
                     Pix* norm = pixBackgroundNormSimple(q.pix8, nullptr, nullptr);
                     Pix* out = nullptr;
                     pixOtsuAdaptiveThreshold(norm, pixGetWidth(norm), pixGetHeight(norm), 0, 0, 0.1f, nullptr, &out);
                     pixDestroy(&norm);
                     return out;
                 },
                 p);
         }},
        {"lept_sauvola", "pixSauvolaBinarize, window 15, k 0.35", false,
         [](const PageKind&, Pages& p) {
             return LeptonicaRow(
                 [](Pages& q) {
                     Pix* out = nullptr;
                     constexpr l_int32 kHalfWidth = 7;  // a 15 x 15 window
                     pixSauvolaBinarize(q.pix8, kHalfWidth, 0.35f, 1, nullptr, nullptr, nullptr, &out);
                     return out;
                 },
                 p);
         }},
        {"lept_sauvola_cn", "pixSauvolaOnContrastNorm, mindiff 100", false,
         [](const PageKind&, Pages& p) {
             return LeptonicaRow([](Pages& q) { return pixSauvolaOnContrastNorm(q.pix8, 100, nullptr, nullptr); }, p);
         }},
        {"cv_adaptive", "cv::adaptiveThreshold, mean, block 31", false,
         [](const PageKind&, Pages& p) {
             return Row{nullptr, [&p] {
                            cv::Mat out;
                            cv::adaptiveThreshold(p.mat8, out, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 31, 10);
                            return !out.empty();
                        }};
         }},
        {"lept_select", "pixSelectBySize, 8-connected, either side > speck", false,
         [](const PageKind& k, Pages& p) {
             const l_int32 side = k.resolution >= 600 ? 5 : 3;  // a speck's side in the default set
             return LeptonicaRow(
                 [side](Pages& q) {
                     return pixSelectBySize(q.pix1, side, side, 8, L_SELECT_IF_EITHER, L_SELECT_IF_GT, nullptr);
                 },
                 p);
         }},
        {"cv_components", "cv::connectedComponentsWithStats, 8-connected", false,
         [](const PageKind&, Pages& p) {
             return Row{nullptr, [&p] {
                            cv::Mat labels, stats, centroids;
                            return cv::connectedComponentsWithStats(p.ink8, labels, stats, centroids, 8, CV_32S) > 0;
                        }};
         }},
        {"lept_dither", "pixDitherToBinary", false,
         [](const PageKind&, Pages& p) { return LeptonicaRow([](Pages& q) { return pixDitherToBinary(q.pix8); }, p); }},
        {"lept_unsharp_gamma", "pixUnsharpMaskingGray (3, 0.5) + pixGammaTRC (1.4, 40..220)", false,
         [](const PageKind& k, Pages& p) {
             const l_int32 halfWidth = k.resolution >= 600 ? 6 : 3;
             return LeptonicaRow(
                 [halfWidth](Pages& q) {
                     Pix* sharp = pixUnsharpMaskingGray(q.pix8, halfWidth, 0.5f);
                     return pixGammaTRC(sharp, sharp, 1.4f, 40, 220);  // in place
                 },
                 p);
         }},
        {"cv_colour", "cv::cvtColor HSV + inRange (red) + weighted gray", true,
         [](const PageKind&, Pages& p) {
             return Row{nullptr, [&p] {
                            cv::Mat hsv, red, gray;
                            cv::cvtColor(p.matRgb, hsv, cv::COLOR_RGB2HSV);
                            cv::inRange(hsv, cv::Scalar(0, 60, 40), cv::Scalar(10, 255, 255), red);
                            cv::cvtColor(p.matRgb, gray, cv::COLOR_RGB2GRAY);
                            gray.setTo(255, red);
                            return !gray.empty();
                        }};
         }},
    };
    return kinds;
}

// Our row, the peer it is compared with, the target ratio (0: none).
struct Pairing {
    const char* ours;
    const char* peer;
    double target;
};

const std::vector<Pairing> kPairings = {
    {"copy", nullptr, 0.0},
    {"bin0", "lept_bgnorm_otsu", 1.0},
    {"bin0", "lept_sauvola", 0.4},
    {"bin0", "lept_sauvola_cn", 0.0},
    {"bin3", "cv_adaptive", 2.5},
    {"specks", "lept_select", 1.0},
    {"specks", "cv_components", 0.0},
    {"aas", "lept_dither", 1.5},
    {"ade", "lept_unsharp_gamma", 0.8},
    {"colour", "cv_colour", 3.0},
};

// ---- running and the table ------------------------------------------------

struct Measured {
    double minMs = 0.0;
    double peak = 0.0;
};
std::map<std::string, Measured>& Results() {
    static std::map<std::string, Measured> results;
    return results;
}

void RunRow(benchmark::State& state, const PageKind& kind, const RowKind& rowKind) {
    Pages& p = PagesOf(kind);
    Row row = rowKind.make(kind, p);
    if (row.prepare) row.prepare();
    const double peak = PeakBytesPerPixel([&] { return rowKind.make(kind, p); }, p.Pixels());
    for (auto _ : state) {
        if (row.prepare) {
            state.PauseTiming();
            row.prepare();
            state.ResumeTiming();
        }
        if (!row.call()) {
            state.SkipWithError("call failed");
            break;
        }
    }
    state.counters["peak_B_px"] = peak;
}

// Keeps the fastest repetition of each row for the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const double ms = run.GetAdjustedRealTime();
            Measured& m = Results()[run.run_name.function_name];
            if (m.minMs == 0.0 || ms < m.minMs) m.minMs = ms;
            const auto peak = run.counters.find("peak_B_px");
            if (peak != run.counters.end()) m.peak = std::max(m.peak, peak->second.value);
        }
    }
};

const char* LabelOf(const std::string& name) {
    for (const RowKind& r : RowKinds())
        if (name == r.name) return r.label;
    return "";
}

void PrintTable() {
    std::printf("\n%u cores (std::thread::hardware_concurrency), one thread; fastest repetition of each row; "
                "peak = bytes per pixel beyond the caller's pages\n\n",
                std::thread::hardware_concurrency());
    std::printf("| page | ours | ms | peak B/px | peer | ms | peak B/px | ratio | target |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const PageKind& kind : Kinds())
        for (const Pairing& pair : kPairings) {
            const auto ours = Results().find(kind.name + "/" + pair.ours);
            if (ours == Results().end()) continue;
            const auto peer = pair.peer ? Results().find(kind.name + "/" + pair.peer) : Results().end();
            if (pair.peer != nullptr && peer == Results().end()) continue;  // the peer's row was not run
            std::printf("| %s | %s | %.1f | %.2f |", kind.name.c_str(), LabelOf(pair.ours), ours->second.minMs,
                        ours->second.peak);
            if (pair.peer == nullptr) {
                std::printf(" | | | | |\n");
                continue;
            }
            const double ratio = ours->second.minMs / peer->second.minMs;
            std::printf(" %s | %.1f | %.2f | %.2f |", LabelOf(pair.peer), peer->second.minMs, peer->second.peak, ratio);
            if (pair.target > 0.0)
                std::printf(" <= %.1f %s |\n", pair.target, ratio <= pair.target ? "met" : "**missed**");
            else
                std::printf(" |\n");
        }
}

std::string FileStem(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(0);  // one thread, as every row
    benchmark::Initialize(&argc, argv);
    auto& kinds = Kinds();
    for (uint32_t dpi : {300u, 600u}) {
        const std::string d = std::to_string(dpi);
        kinds.push_back({"scan" + d, dpi, [dpi] { return vrx::bench::ScanLikePage(dpi); }, {}});
        kinds.push_back({"dense" + d, dpi, [dpi] { return vrx::bench::DensePrintPage(dpi); }, {}});
        kinds.push_back({"hand" + d, dpi, [dpi] { return vrx::bench::HandwritingPage(dpi); }, {}});
    }
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        PageKind kind{"file-" + FileStem(path), kRealPageResolution,
                      [path] { return vrx::bench::TiledRealPage(path, kRealPageResolution); }, {}};
        if (vrx::bench::IsColourPage(path))
            kind.colour = [path](uint32_t w, uint32_t h) { return vrx::bench::TiledRealColourPage(path, w, h); };
        kinds.push_back(kind);
    }
    for (const PageKind& kind : kinds)
        for (const RowKind& row : RowKinds()) {
            // Colour rows run on the 300 and 600 dpi scans (their stamped
            // versions) and on colour files.
            if (row.colour && !kind.HasColour()) continue;
            benchmark::RegisterBenchmark((kind.name + "/" + row.name).c_str(),
                                         [&kind, &row](benchmark::State& s) { RunRow(s, kind, row); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable();
    benchmark::Shutdown();
    return 0;
}
