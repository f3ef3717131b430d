// vrx's TIFF reader on a page whose stored data cannot hold it: a 340-byte
// file that declares a page of 65,524 x 9,736 pixels in 136 bytes of
// Deflate data (found by fuzzing) is refused before the page is allocated;
// the corpus's valid TIFFs (Deflate colour, G4 bilevel) still read.  A page
// whose bits a sample times samples a pixel (65,332 x 52,799) pass 2^31 is
// named without overflow (the sanitizer build sees it).
#include <gtest/gtest.h>

#include <string>

#include "ImageFile.h"

namespace {

const std::string kCorpus = VRX_IMAGE_CORPUS;

TEST(TiffFile, PageBeyondItsStoredDataIsRefusedBeforeAllocating) {
    try {
        vrxtool::ReadTiff(kCorpus + "/crash-tiff-page-beyond-its-data.tif");
        ADD_FAILURE() << "read";
    } catch (const vrxtool::ImageError& e) {
        EXPECT_NE(std::string(e.what()).find("stored data cannot hold the page"), std::string::npos) << e.what();
    }
    for (const char* name : {"colour.tif", "bin.tif"}) {
        const vrxtool::Document doc = vrxtool::ReadTiff(kCorpus + "/" + name);
        ASSERT_EQ(doc.pages.size(), 1u) << name;
        EXPECT_GT(doc.pages[0].width, 0u) << name;
    }
}

TEST(TiffFile, ExtremeSampleCountsAreNamedWithoutOverflow) {
    try {
        const vrxtool::Document doc = vrxtool::ReadTiff(kCorpus + "/crash-tiff-bits-times-samples-overflow.tif");
        ASSERT_FALSE(doc.pageKinds.empty());
    } catch (const vrxtool::ImageError&) {
    }
}

}  // namespace
