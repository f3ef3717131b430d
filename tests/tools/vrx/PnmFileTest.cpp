// vrx's PNM reader on headers that promise more pixels than the file holds:
// refused as truncated before any page is allocated, whatever the sizes
// multiply to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageFile.h"

namespace {

std::vector<uint8_t> BytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(PnmFile, HeadersBeyondTheFileAreRefusedBeforeAllocating) {
    const std::string headers[] = {
        "P5\n100000 100000\n255\nabc",        // 10^10 gray pixels
        "P6\n1431655766 1\n255\n\x01\x02",    // width x 3 beyond 32 bits
        "P4\n4294967295 1\n\xFF",             // packed row of a width near 2^32
        "P5\n65536 65536\n65535\n\x01\x02",  // two bytes a sample
        "P2\n70000 70000\n255\n1 2 3",
        "P1\n100000 100000\n0 1",
    };
    for (const std::string& header : headers) {
        try {
            vrxtool::ReadPnm(BytesOf(header));
            ADD_FAILURE() << header << ": read";
        } catch (const vrxtool::ImageError& e) {
            EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos) << header << ": " << e.what();
        }
    }
}

TEST(PnmFile, ExactFilesStillRead) {
    const vrxtool::Document gray = vrxtool::ReadPnm(BytesOf(std::string("P5\n3 1\n255\n\x10\x80\xF0")));
    ASSERT_EQ(gray.pages.size(), 1u);
    EXPECT_EQ(gray.pages[0].pixels, (std::vector<uint8_t>{0x10, 0x80, 0xF0}));
    const vrxtool::Document bits = vrxtool::ReadPnm(BytesOf(std::string("P4\n9 1\n\x80\x80")));
    EXPECT_EQ(bits.pages[0].pixels, (std::vector<uint8_t>{0, 255, 255, 255, 255, 255, 255, 255, 0}));
    const vrxtool::Document plain = vrxtool::ReadPnm(BytesOf(std::string("P2\n2 1\n255\n7 9\n")));
    EXPECT_EQ(plain.pages[0].pixels, (std::vector<uint8_t>{7, 9}));
}

}  // namespace
