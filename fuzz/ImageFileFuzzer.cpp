// Fuzz target: vrx's page readers (PNG, TIFF, JPEG, PNM, told apart by the
// first bytes as vrx does) on arbitrary files.  A file is either refused
// with an ImageError or gives pages whose pixels fill their rows exactly.
// Each process writes its inputs to a file of its own in the temporary
// folder (the TIFF reader reads from a path).
//
// Compressed pages (fax codes, JPEG) may declare pages of gigabytes in a few
// bytes: the readers refuse pages above their limit from the header, before
// allocating, and the target sets that limit to kMostPixels.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "FuzzTarget.h"
#include "ImageFile.h"
#include "PrivateLibraryFolder.h"

namespace {

// The process's input file, removed when the process ends.
class InputFile {
public:
    InputFile() : path_(vrxtool::PrivateLibraryFolder::Places().front() + "/vrx-fuzz-image-XXXXXX") {
        const int fd = mkstemp(path_.data());
        if (fd < 0) std::abort();
        close(fd);
    }
    ~InputFile() { std::remove(path_.c_str()); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const std::string& InputPath() {
    static const InputFile file;
    return file.path();
}

// Far below vrx's own limit, so that a file of many such pages stays within
// the run's memory limit; the readers' limit check is the same at any value.
constexpr uint64_t kMostPixels = uint64_t{1} << 20;

void CheckPage(const vrxtool::Page& page) {
    const bool depth = page.bitCount == 1 || page.bitCount == 8 || page.bitCount == 24;
    if (!depth || page.rowBytes < vrxtool::Page::RowBytesFor(page.width, page.bitCount) ||
        page.pixels.size() != static_cast<size_t>(page.rowBytes) * page.height) {
        std::fprintf(stderr, "a page of %u x %u, %u bits, %u row bytes holds %zu bytes\n", page.width, page.height,
                     page.bitCount, page.rowBytes, page.pixels.size());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        const vrxtool::Document document = vrxtool::ReadImageFile(InputPath(), kMostPixels);
        for (const vrxtool::Page& page : document.pages) CheckPage(page);
    } catch (const vrxtool::ImageError&) {
    }
    return 0;
}

namespace vrxfuzz {

std::vector<std::vector<uint8_t>> Seeds() {
    // The corpus holds files of every format that vrx wrote; a small gray
    // PNM starts a bare run.
    const std::string pgm = "P5\n3 2\n255\n\x10\x80\xF0\x00\x7F\xFF";
    return {std::vector<uint8_t>(pgm.begin(), pgm.end())};
}

}  // namespace vrxfuzz
