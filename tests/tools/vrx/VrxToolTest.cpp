// The vrx binary as a user runs it: its filters give the C interface's bytes,
// its outputs read back to the same pixels with the resolution kept, a batch
// goes on past broken files, and each kind of failure has its exit status.
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <jpeglib.h>

#include "AutoSet.h"
#include "ExitCodes.h"
#include "FilterOptions.h"
#include "FilterWorker.h"
#include "ImageFile.h"
#include "PageConvert.h"
#include "VrxFixture.h"

namespace vrxtooltest {
namespace {

namespace fs = std::filesystem;
using vrxtool::Describe;
using vrxtool::Document;
using vrxtool::ReadImageFile;

// What the C interface makes of `source` with the test's parameter set.
Page Expected(const std::string& family, Page source, uint32_t dpi) {
    const vrxtool::LibraryApi& api = Interface();
    // The handle lives for this one call, so no state passes from one expected page to the next.
    VRXHandle handle = nullptr;
    if (family == "bin") {
        Page dst = Page::Blank(source.width, source.height, 1);
        const uint32_t cfg[2] = {kTestSet, dpi};
        // A function that returns a Page cannot use ASSERT, which returns nothing. A failing call
        // marks the test as failed and the function still runs on to its return.
        EXPECT_EQ(api.binNew2(cfg, nullptr, &handle), VRX_OK);
        const VRXImageDesc desc = Describe(source, dst);
        EXPECT_EQ(api.binDo2(source.pixels.data(), dst.pixels.data(), &desc, handle), VRX_OK);
        api.binDelete2(handle);
        return dst;
    }
    // The ADE filter keeps the depth of its input, 8 bits to 8 and 24 to 24, while the branch
    // above always ends in 1 bit.
    Page dst = Page::Blank(source.width, source.height, source.bitCount);
    // The same five words that vrx is expected to pass when no option changes them;
    // FilterArgumentsReachTheInterface shows which of them the options move.
    const uint32_t cfg[5] = {kTestSet, dpi, 1, 0, 0};
    EXPECT_EQ(api.adeNew2(cfg, nullptr, &handle), VRX_OK);
    const VRXImageDesc desc = Describe(source, dst);
    EXPECT_EQ(api.adeDo2(source.pixels.data(), dst.pixels.data(), &desc, 0, 0, 0, handle), VRX_OK);
    api.adeDelete2(handle);
    return dst;
}

// A raw PNM as the file holds it: for P4 the bits as stored (1 black).
Page ReadPnmByHand(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    uint32_t width = 0, height = 0, maxValue = 1;
    in >> magic >> width >> height;
    // A P4 header has no maximum value. Reading one anyway would eat into the pixel bytes.
    if (magic != "P4") in >> maxValue;
    // Exactly one whitespace byte separates the header from the pixels. Left unread, it would
    // shift the whole page by one byte.
    in.get();
    const uint16_t bits = magic == "P4" ? 1 : magic == "P5" ? 8 : 24;
    Page page = Page::Blank(width, height, bits);
    // One read fills all rows, which relies on Blank laying them out as a raw PNM does, without
    // extra bytes between them.
    in.read(reinterpret_cast<char*>(page.pixels.data()), static_cast<std::streamsize>(page.pixels.size()));
    // A short read sets the stream's fail bit, so a file with too few pixels is caught here;
    // surplus bytes at the end would go unnoticed.
    EXPECT_TRUE(in.good()) << path << " is short";
    return page;
}

// The pixels of a 1-bit page, without the bits after each row's last pixel.
std::vector<bool> BitsOf(const Page& page, bool invert) {
    std::vector<bool> bits;
    // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, shifted right by 7 -
    // 2 = 5. Callers pass invert as true for PBM files, where 1 is black, and false for library
    // pages, where 1 is white, so that both lists hold true for white.
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x) bits.push_back((((page.Row(y)[x / 8] >> (7 - x % 8)) & 1) != 0) != invert);
    return bits;
}

// Compares row by row through each page's own Row, so the two may differ in row length. Whole
// bytes are compared, including unused bits at the end of a 1-bit row, which is why callers widen
// such pages first or go through BitsOf. A fatal failure leaves only this function; the calling
// test goes on.
void ExpectSamePixels(const Page& actual, const Page& expected, const std::string& what) {
    ASSERT_EQ(actual.width, expected.width) << what;
    ASSERT_EQ(actual.height, expected.height) << what;
    ASSERT_EQ(actual.bitCount, expected.bitCount) << what;
    const uint32_t used = Page::RowBytesFor(actual.width, actual.bitCount);
    for (uint32_t y = 0; y < actual.height; ++y)
        ASSERT_TRUE(std::equal(actual.Row(y), actual.Row(y) + used, expected.Row(y))) << what << ": row " << y;
}

// Writes the JPEG with libjpeg directly, so that the density in the header does not depend on the
// tool's own code. The density comes from dpi alone; the resolution stored in page is not looked
// at.
void WriteJpegWithDensity(const std::string& path, const Page& page, uint16_t dpi) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The error manager has to be in place before jpeg_create_compress, which already reports
    // through it. The standard one ends the process on a fatal error, so no call below returns a
    // status to check.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&info, file);
    info.image_width = page.width;
    info.image_height = page.height;
    info.input_components = page.bitCount / 8;
    info.in_color_space = page.bitCount == 8 ? JCS_GRAYSCALE : JCS_RGB;
    // Needs in_color_space, and resets the density fields, so it must stand after the first and
    // before the second.
    jpeg_set_defaults(&info);
    // Unit 1 means dots per inch. With unit 0 the two densities would only give a pixel aspect
    // ratio.
    info.density_unit = 1;
    info.X_density = info.Y_density = dpi;
    jpeg_start_compress(&info, TRUE);
    for (uint32_t y = 0; y < page.height; ++y) {
        // libjpeg takes rows through a non-const pointer but only reads them when compressing.
        JSAMPROW row = const_cast<uint8_t*>(page.Row(y));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// A PNG of `page`'s gray levels in another colour type or depth: a gray
// palette, 16-bit gray (each level times 257) or gray with alpha.
void WritePngAs(const std::string& path, const Page& gray, int colourType, int bitDepth) {
    FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, gray.width, gray.height, bitDepth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(256);
    // Entry i is the gray i, so a row of gray levels serves unchanged as a row of palette indices.
    for (int i = 0; i < 256; ++i) palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(i), static_cast<png_byte>(i)};
    // PNG does not allow a palette chunk in gray images, so it is set for the palette type alone.
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), 256);
    png_write_info(png, info);
    const size_t samples = colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    // A 90-pixel row takes 90 bytes as palette and 180 as 16-bit gray or as gray with alpha.
    // bitDepth has to be 8 or 16, since a smaller one would make the row empty.
    std::vector<png_byte> row(gray.width * samples * (bitDepth / 8));
    for (uint32_t y = 0; y < gray.height; ++y) {
        for (uint32_t x = 0; x < gray.width; ++x) {
            const uint8_t v = gray.Row(y)[x];
            if (bitDepth == 16) {
                // The level 200 becomes 0xC8C8, or 51400. Its high byte is 200 again, so a
                // reduction to 8 bits can give back the exact level.
                row[2 * x] = row[2 * x + 1] = v;  // v * 257, big-endian
            } else if (samples == 2) {
                row[2 * x] = v;
                // The alpha changes from column to column, so a reader that blended with it
                // instead of dropping it would alter the levels and fail the comparison.
                row[2 * x + 1] = static_cast<png_byte>(x);  // some alpha
            } else {
                row[x] = v;
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

using VrxTool = VrxTest;

TEST_F(VrxTool, PalettesWideSamplesAndAlphaAreConvertedWithANote) {
    const Page gray = DocumentPage(90, 60, 8, 12);
    // All the cases encode the same gray levels, so one result, computed from the original page,
    // serves for each of them.
    const std::vector<bool> expected = BitsOf(Expected("bin", gray, 300), false);
    struct Case {
        int colourType, bitDepth;
        std::string note;
    };
    for (const Case& c : {Case{PNG_COLOR_TYPE_PALETTE, 8, "palette page expanded"},
                          Case{PNG_COLOR_TYPE_GRAY, 16, "16-bit samples reduced to 8 bits"},
                          Case{PNG_COLOR_TYPE_GRAY_ALPHA, 8, "alpha channel dropped"}}) {
        SCOPED_TRACE(c.note);
        WritePngAs(Path("in.png"), gray, c.colourType, c.bitDepth);
        // WritePngAs stores no resolution, so --dpi states the 300 that the expected page was made
        // with.
        const VrxRun run = Run({"bin", Path("in.png"), "-o", Path("out.pbm"), "--dpi", "300", "--params", ParamFile()});
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.errors.find(c.note), std::string::npos) << run.errors;
        EXPECT_EQ(BitsOf(ReadPnmByHand(Path("out.pbm")), true), expected) << "the levels survive the conversion";
    }
}

TEST_F(VrxTool, FiltersGiveTheInterfaceBytes) {
    struct Case {
        std::string family;
        uint16_t inputBits;
        std::string output;
    };
    for (const Case& c : {Case{"bin", 8, "out.pbm"}, Case{"bin", 24, "out.pbm"}, Case{"ade", 8, "out.pgm"},
                          Case{"ade", 24, "out.ppm"}}) {
        SCOPED_TRACE(c.family + " on " + std::to_string(c.inputBits) + "-bit");
        // A width of 203 is no multiple of 8: a 1-bit row takes 26 bytes and leaves 5 bits unused.
        // Those bits may differ between file and library, so the 1-bit results are compared
        // through BitsOf.
        const Page page = DocumentPage(203, 77, c.inputBits, 5);
        WritePnmByHand(Path("in.pnm"), page);
        // A PNM carries no resolution and no --dpi is given, so the tool falls back to 300, the
        // value passed to Expected below.
        const VrxRun run = Run({c.family, Path("in.pnm"), "-o", Path(c.output), "--params", ParamFile(), "-q"});
        ASSERT_EQ(run.status, vrxtool::kExitOk) << run.errors;
        // Colour pages reach the HD binarization as luma.
        const Page source = c.family == "bin" && c.inputBits == 24 ? vrxtool::ToGray(page) : page;
        const Page expected = Expected(c.family, source, 300);
        const Page written = ReadPnmByHand(Path(c.output));
        if (expected.bitCount == 1) {
            EXPECT_EQ(BitsOf(written, true), BitsOf(expected, false)) << "a PBM's 1 is black, the library's white";
        } else {
            ExpectSamePixels(written, expected, c.output);
        }
    }
}

#ifdef VRX_DEFAULT_PARAM_FILE
// What the C interface makes of a colour page with the default parameter
// file and vrx's defaults for each family (set 1, no adjustments; the colour
// filter over every hue with an identity tone table).
Page ExpectedWithDefaults(const std::string& family, const Page& colour, uint32_t dpi) {
    const vrxtool::LibraryApi& api = DefaultInterface(VRX_DEFAULT_PARAM_FILE);
    // The bin and aas branches work on this gray version, the other two on the colour page itself.
    Page gray = vrxtool::ToGray(colour);
    // The output depth is fixed by the family: 24 bits for ade, 8 for color, 1 for bin and aas.
    Page dst = Page::Blank(colour.width, colour.height, family == "ade" ? 24 : family == "color" ? 8 : 1);
    // One array serves three families. For bin the first two words are enough, as Expected passes
    // just those.
    const uint32_t cfg[5] = {1, dpi, 1, 0, 0};
    VRXHandle h = nullptr;
    uint32_t rc = VRX_OK;
    if (family == "bin") {
        const VRXImageDesc desc = Describe(gray, dst);
        // The processing call runs only if creation succeeded, so rc keeps the first failure and
        // the check at the end reports it. The other branches follow the same pattern.
        if ((rc = api.binNew2(cfg, nullptr, &h)) == VRX_OK) rc = api.binDo2(gray.pixels.data(), dst.pixels.data(), &desc, h);
        api.binDelete2(h);
    } else if (family == "aas") {
        const VRXImageDesc desc = Describe(gray, dst);
        if ((rc = api.aasNew2(cfg, nullptr, &h)) == VRX_OK)
            rc = api.aasDo2(gray.pixels.data(), dst.pixels.data(), &desc, 0, 0, h);
        api.aasDelete2(h);
    } else if (family == "ade") {
        const VRXImageDesc desc = Describe(colour, dst);
        if ((rc = api.adeNew2(cfg, nullptr, &h)) == VRX_OK)
            rc = api.adeDo2(colour.pixels.data(), dst.pixels.data(), &desc, 0, 0, 0, h);
        api.adeDelete2(h);
    } else {
        // The color family gets its own words: the third is 0 here, where the array above has 1.
        const uint32_t colorCfg[5] = {1, dpi, 0, 0, 0};
        vrxtool::ColorSettingsBlock settings;
        settings.mode = 1023;  // every hue
        uint8_t table[768] = {};
        // The tone table is the middle third of the 768 bytes, 256 to 511; the outer thirds stay
        // 0.
        for (int i = 0; i < 256; ++i) table[256 + i] = static_cast<uint8_t>(i);
        const VRXImageDesc desc = Describe(colour, dst);
        // 128 is the threshold that vrx uses when --threshold is not given; the output here is
        // 8-bit.
        if ((rc = api.colorNew2(colorCfg, &settings, table, nullptr, &h)) == VRX_OK)
            rc = api.colorDo2(colour.pixels.data(), dst.pixels.data(), &desc, 128, h);
        api.colorDelete2(h);
    }
    EXPECT_EQ(rc, VRX_OK) << family;
    return dst;
}

TEST_F(VrxTool, EveryFilterWithTheDefaultParametersGivesTheInterfaceBytes) {
    const std::string sample = VRX_SAMPLE_PAGE;
    // Stands in when the sample page is not on disk, so the test runs either way.
    Page page = DocumentPage(301, 211, 24, 11);
    if (fs::exists(sample)) {
        const Page read = ReadImageFile(sample).pages.at(0);
        // ExpectedWithDefaults wants a colour page, so a gray or 1-bit sample is expanded to 24
        // bits.
        page = read.bitCount == 24 ? read : vrxtool::ToRgb(read);
    }
    // Replaces whatever resolution the sample had. The tool reads 300 from the PNG, and the
    // interface is called with the same number.
    page.dpi = 300;
    vrxtool::WritePng(Path("sample.png"), page);
    const vrxtool::LibraryApi& api = DefaultInterface(VRX_DEFAULT_PARAM_FILE);
    for (const std::string family : {"bin", "aas", "ade", "color"}) {
        SCOPED_TRACE(family);
        // An entry point that the library does not export is null here, and calling it would
        // crash. bin and ade are taken to be present.
        const bool exported = family == "aas" ? api.aasNew2 != nullptr : family == "color" ? api.colorNew2 != nullptr : true;
        if (!exported) continue;  // not in this library yet
        const VrxRun run = Run({family, Path("sample.png"), "-o", Path(family + ".png"), "--params",
                                VRX_DEFAULT_PARAM_FILE, "-q"});
        ASSERT_EQ(run.status, 0) << run.errors;
        Page expected = ExpectedWithDefaults(family, page, 300);
        // The library returns 1 bit per pixel, while ReadImageFile gives such a page as 0 and 255.
        if (expected.bitCount == 1) expected = Widened(expected);
        ExpectSamePixels(ReadImageFile(Path(family + ".png")).pages.at(0), expected, family);
    }
    // The text form of the same file, compiled on the fly, gives the same page.
    const VrxRun text = Run({"bin", Path("sample.png"), "-o", Path("text.png"), "--params", VRX_DEFAULT_PARAM_SOURCE});
    ASSERT_EQ(text.status, 0) << text.errors;
    // bin.png was written by the first round of the loop above, so this comparison has to come
    // after it.
    ExpectSamePixels(ReadImageFile(Path("text.png")).pages.at(0), ReadImageFile(Path("bin.png")).pages.at(0),
                     "--params with the text form");
}
// One create-and-process call of the C interface with the default
// parameter file, as a test case spells it out.
struct InterfaceCall {
    std::string family;
    // The defaults are set 1 at 300 dpi with no options given, as in ExpectedWithDefaults. The
    // color cases replace them, since their third word is 0.
    std::array<uint32_t, 5> cfg{1, 300, 1, 0, 0};
    // The meaning depends on the family: aas takes brightness and contrast, ade adds the gamma
    // switch as a2, and color uses a0 alone, as its threshold.
    int32_t a0 = 0, a1 = 0, a2 = 0;
    // Must match what the filter writes, because the destination page is allocated and described
    // from it.
    uint16_t dstBits = 1;
    vrxtool::ColorSettingsBlock settings{};
    // Starts as all zeros and is copied as it is, so a color case has to fill it, also when the
    // command line names no tone file.
    std::array<uint8_t, 256> tone{};
};

// Makes the call that a command line should lead to, on a fresh handle. Any family other than aas
// and ade is taken as color; bin is not handled here.
Page CallInterface(const InterfaceCall& call, Page src) {
    const vrxtool::LibraryApi& api = DefaultInterface(VRX_DEFAULT_PARAM_FILE);
    Page dst = Page::Blank(src.width, src.height, call.dstBits);
    const VRXImageDesc desc = Describe(src, dst);
    VRXHandle h = nullptr;
    uint32_t rc = VRX_OK;
    if (call.family == "aas") {
        if ((rc = api.aasNew2(call.cfg.data(), nullptr, &h)) == VRX_OK)
            rc = api.aasDo2(src.pixels.data(), dst.pixels.data(), &desc, call.a0, call.a1, h);
        api.aasDelete2(h);
    } else if (call.family == "ade") {
        if ((rc = api.adeNew2(call.cfg.data(), nullptr, &h)) == VRX_OK)
            rc = api.adeDo2(src.pixels.data(), dst.pixels.data(), &desc, call.a0, call.a1, call.a2, h);
        api.adeDelete2(h);
    } else {
        uint8_t table[768] = {};
        // Same place as in ExpectedWithDefaults: the tone curve goes to bytes 256 to 511 and the
        // rest stays 0.
        std::copy(call.tone.begin(), call.tone.end(), table + 256);
        if ((rc = api.colorNew2(call.cfg.data(), &call.settings, table, nullptr, &h)) == VRX_OK)
            rc = api.colorDo2(src.pixels.data(), dst.pixels.data(), &desc, call.a0, h);
        api.colorDelete2(h);
    }
    EXPECT_EQ(rc, VRX_OK);
    return dst;
}

// Each case pairs a command line with the interface call it should become. Comparing pixels shows
// that a value arrived in the right argument, since vrx and CallInterface start from the same page
// and parameter file.
TEST_F(VrxTool, FilterArgumentsReachTheInterface) {
    Page colour = DocumentPage(240, 160, 24, 31);
    colour.dpi = 300;
    vrxtool::WritePng(Path("in.png"), colour);
    std::ofstream tone(Path("tone.txt"));
    tone << "# an inverted ramp\n";
    // The minus binds tighter than the shift, so this writes 255 down to 0, sixteen values to a
    // line.
    for (int i = 0; i < 256; ++i) tone << 255 - i << (i % 16 == 15 ? "\n" : " ");
    // Closing flushes the file before another process reads it; the stream would otherwise stay
    // open until the end of the test.
    tone.close();
    std::array<uint8_t, 256> identity{}, inverted{};
    for (int i = 0; i < 256; ++i) {
        identity[i] = static_cast<uint8_t>(i);
        inverted[i] = static_cast<uint8_t>(255 - i);
    }
    struct Case {
        std::vector<std::string> args;
        InterfaceCall call;
    };
    std::vector<Case> cases;
    {
        InterfaceCall c{"aas"};
        // The options use both spellings, a separate value and one joined with =, and both must
        // reach the call.
        c.a0 = 20;
        c.a1 = -30;
        cases.push_back({{"aas", "--brightness", "20", "--contrast=-30"}, c});
    }
    {
        InterfaceCall c{"ade"};
        // --no-classify and --bgr together turn the default 1, 0, 0 at the end into 0, 0, 1.
        c.cfg = {1, 300, 0, 0, 1};
        c.a0 = -15;
        c.a1 = 25;
        c.a2 = 1;
        c.dstBits = 24;
        cases.push_back({{"ade", "--brightness=-15", "--contrast", "25", "--gamma", "--no-classify", "--bgr"}, c});
    }
    {
        InterfaceCall c{"color"};
        // --weights 1 and --bgr account for the two ones at the end. --depth 1 shows up in
        // dstBits, which keeps its default of 1.
        c.cfg = {1, 300, 0, 1, 1};
        // The option's number is not the field's: --record 4 has to arrive as recordSelect 1.
        c.settings.recordSelect = 1;
        c.settings.mode = 31;  // the ranges
        // The lists pair up by index. The range 0-40 becomes from 0 and to 40 with offset -10 and
        // strength 50; 300-360 sits at index 1 with 5 and 20.
        c.settings.rangeFrom = {0, 300};
        c.settings.rangeTo = {40, 360};
        c.settings.rangeOffset = {-10, 5};
        c.settings.rangeStrength = {50, 20};
        // The same ramp that was written to tone.txt, so the file has to be parsed into exactly
        // these 256 values.
        c.tone = inverted;
        c.a0 = 100;
        cases.push_back({{"color", "--record", "4", "--ranges", "0-40,300-360", "--offsets=-10,5", "--strengths",
                          "50,20", "--depth", "1", "--threshold", "100", "--tone", Path("tone.txt"), "--weights", "1",
                          "--bgr"},
                         c});
    }
    {
        InterfaceCall c{"color"};
        c.cfg = {1, 300, 0, 0, 0};
        c.settings.mode = 32767;  // outside the ranges
        c.settings.rangeFrom = {100};
        c.settings.rangeTo = {200};
        // This command line gives no tone, threshold or depth, so the identity table, 128 and 8
        // bits are the defaults it checks.
        c.tone = identity;
        c.a0 = 128;
        c.dstBits = 8;
        cases.push_back({{"color", "--mode", "outside", "--ranges", "100-200"}, c});
        // Drops the ranges of the case just stored, which keeps its own copy. The tone, threshold
        // and depth carry over, as the next command line leaves them at their defaults too.
        c.settings = {};
        c.settings.mode = 8;  // one preset colour
        cases.push_back({{"color", "--mode", "8"}, c});
    }
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        std::vector<std::string> args = c.args;
        // Inserted after the first word, so that the family name stays in front as the subcommand
        // and the case's own options come last.
        args.insert(args.begin() + 1, {Path("in.png"), "-o", Path("out.png"), "--params", VRX_DEFAULT_PARAM_FILE, "-q"});
        const VrxRun run = Run(args);
        ASSERT_EQ(run.status, 0) << run.errors;
        // aas works on gray, so the reference call gets the converted page while the tool is
        // handed the colour file and has to convert it itself.
        const Page source = c.call.family == "aas" ? vrxtool::ToGray(colour) : colour;
        Page expected = CallInterface(c.call, source);
        if (expected.bitCount == 1) expected = Widened(expected);
        ExpectSamePixels(ReadImageFile(Path("out.png")).pages.at(0), expected, line);
    }
}
// Runs the chooser here on the same pixels and resolution as the tool, then checks both the set
// that the tool names and the page it writes.
TEST_F(VrxTool, AutomaticSetChoiceIsThatOfTheSharedChooser) {
    Page page = vrxtool::ToGray(DocumentPage(400, 300, 24, 41));
    page.dpi = 300;
    vrxtool::WritePng(Path("in.png"), page);
    const VrxRun run = Run({"bin", Path("in.png"), "-o", Path("auto.png"), "--set", "auto", "--params",
                            VRX_DEFAULT_PARAM_FILE});
    ASSERT_EQ(run.status, 0) << run.errors;
    const vrxtools::BinChoice choice = vrxtools::ChooseBinSet(page.pixels.data(), page.width, page.height,
                                                              page.rowBytes, 300);
    // The message is looked for on stderr, so this run does not pass -q.
    EXPECT_NE(run.errors.find("chose parameter set " + std::to_string(choice.parameterSet)), std::string::npos)
        << run.errors;
    const vrxtool::LibraryApi& api = DefaultInterface(VRX_DEFAULT_PARAM_FILE);
    Page dst = Page::Blank(page.width, page.height, 1);
    const uint32_t cfg[2] = {choice.parameterSet, 300};
    // The chooser's answer is a set and an override that goes with it, hence binDo2Ex; calling
    // with the set number alone would leave part of the choice out.
    const VRXBinOverride record = vrxtools::BinOverrideFor(choice);
    const VRXImageDesc desc = Describe(page, dst);
    VRXHandle h = nullptr;
    Page src = page;
    ASSERT_EQ(api.binNew2(cfg, nullptr, &h), VRX_OK);
    EXPECT_EQ(api.binDo2Ex(src.pixels.data(), dst.pixels.data(), &desc, &record, h), VRX_OK);
    api.binDelete2(h);
    ExpectSamePixels(ReadImageFile(Path("auto.png")).pages.at(0), Widened(dst), "--set auto");
}
#endif

TEST_F(VrxTool, BinOptionsReachTheInterface) {
    Page first = DocumentPage(150, 90, 8, 21), second = DocumentPage(150, 90, 8, 22);
    first.dpi = second.dpi = 300;
    vrxtool::WriteTiff(Path("two.tif"), {first, second});
    // The override's changes stay in a handle and add up call after call;
    // every page must come out as from one call on a fresh handle.
    const VRXBinOverride record{20, 30, 5, 3, 0};
    // Takes the page by value and opens a new handle each time, which gives the single-call result
    // that every page of the tool's output is held against.
    auto withOverride = [&](Page page) {
        const vrxtool::LibraryApi& api = Interface();
        Page dst = Page::Blank(page.width, page.height, 1);
        const uint32_t cfg[2] = {kTestSet, 300};
        VRXHandle h = nullptr;
        EXPECT_EQ(api.binNew2(cfg, nullptr, &h), VRX_OK);
        const VRXImageDesc desc = Describe(page, dst);
        EXPECT_EQ(api.binDo2Ex(page.pixels.data(), dst.pixels.data(), &desc, &record, h), VRX_OK);
        api.binDelete2(h);
        return Widened(dst);
    };
    // The options' 30, 5 and 3 are the record's second to fourth values. Two pages go through one
    // run, so changes piling up in a shared handle would show on the second page.
    ASSERT_EQ(Run({"bin", Path("two.tif"), "-o", Path("over.tif"), "--params", ParamFile(), "--edge-sensitivity-down",
                   "30", "--background-down", "5", "--noise-level", "3", "--no-levelling"})
                  .status,
              0);
    const Document over = ReadImageFile(Path("over.tif"));
    ExpectSamePixels(over.pages.at(0), withOverride(first), "first page");
    ExpectSamePixels(over.pages.at(1), withOverride(second), "second page");

    // --mode local is the settings file's process mode 3, and wins over --ini.
    std::ofstream(Path("mode3.ini")) << "TqVRX.HDBIN2.ProcessMode = 3\n";
    // Set against --mode local below: the run with both can match mode 3 only if the command line
    // wins. The temporary stream closes at the end of the statement, so the file is complete
    // before vrx starts.
    std::ofstream(Path("mode1.ini")) << "TqVRX.HDBIN2.ProcessMode = 1\n";
    const std::vector<std::string> common = {"--params", ParamFile(), "-q"};
    auto run = [&](const std::string& out, std::vector<std::string> extra) {
        std::vector<std::string> args = {"bin", Path("two.tif"), "-o", Path(out)};
        args.insert(args.end(), common.begin(), common.end());
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_EQ(Run(args).status, 0) << out;
        return ReadImageFile(Path(out)).pages;
    };
    const auto local = run("local.tif", {"--mode", "local"});
    const auto viaIni = run("ini.tif", {"--ini", Path("mode3.ini")});
    const auto both = run("both.tif", {"--ini", Path("mode1.ini"), "--mode", "local"});
    const auto plain = run("plain.tif", {});
    for (size_t i = 0; i < 2; ++i) {
        ExpectSamePixels(local[i], viaIni[i], "--mode local and --ini");
        ExpectSamePixels(both[i], viaIni[i], "--mode over --ini");
        // Without this check the comparisons above would also pass if the mode were ignored
        // everywhere.
        EXPECT_NE(local[i].pixels, plain[i].pixels) << "process mode 3 thresholds differently";
    }
}

TEST_F(VrxTool, TiffAndPngOutputsReadBackToTheSamePixels) {
    // The pages differ in size, so swapped pages, or a size carried over from the first, cannot go
    // unnoticed.
    Page first = DocumentPage(150, 90, 8, 1), second = DocumentPage(97, 60, 8, 2);
    first.dpi = second.dpi = 300;
    vrxtool::WriteTiff(Path("two.tif"), {first, second});
    const std::vector<Page> expected = {Widened(Expected("bin", first, 300)), Widened(Expected("bin", second, 300))};

    ASSERT_EQ(Run({"bin", Path("two.tif"), "-o", Path("out.tif"), "--params", ParamFile()}).status, 0);
    const Document tiff = ReadImageFile(Path("out.tif"));
    ASSERT_EQ(tiff.pages.size(), 2u) << "multi-page in, multi-page out";
    for (size_t i = 0; i < 2; ++i) ExpectSamePixels(tiff.pages[i], expected[i], "TIFF page " + std::to_string(i + 1));
    // Opened with libtiff directly, because ReadImageFile hands back pixels and the comparison
    // above cannot tell how they were stored.
    TIFF* t = TIFFOpen(Path("out.tif").c_str(), "r");
    ASSERT_NE(t, nullptr);
    // TIFFOpen has already loaded the first directory, so the body runs before the first advance.
    // TIFFReadDirectory returns 0 after the last page.
    do {
        uint16_t compression = 0, photometric = 0;
        TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
        EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
        EXPECT_EQ(photometric, PHOTOMETRIC_MINISWHITE);
    } while (TIFFReadDirectory(t));
    TIFFClose(t);

    // A single-page format takes one file per page.
    ASSERT_EQ(Run({"bin", Path("two.tif"), "-o", Path("out.png"), "--params", ParamFile()}).status, 0);
    for (size_t i = 0; i < 2; ++i) {
        // The page number goes before the extension and counts from 1: out-p1.png and out-p2.png.
        const Document png = ReadImageFile(Path("out-p" + std::to_string(i + 1) + ".png"));
        // The pixels come back widened to 8 bits, so the page kind is what shows that the file
        // really holds 1 bit per pixel.
        EXPECT_EQ(png.pageKinds[0], "1-bit gray");
        ExpectSamePixels(png.pages[0], expected[i], "PNG page " + std::to_string(i + 1));
    }

    // Gray and colour pages: deflate TIFF and PNG.
    for (uint16_t bits : {8, 24}) {
        const Page page = DocumentPage(120, 70, bits, 3);
        WritePnmByHand(Path("in.pnm"), page);
        // The PNM has no resolution, so the expected page is made with the tool's fallback of 300.
        const Page enhanced = Expected("ade", page, 300);
        for (const std::string out : {"ade.tif", "ade.png"}) {
            ASSERT_EQ(Run({"ade", Path("in.pnm"), "-o", Path(out), "--params", ParamFile()}).status, 0);
            ExpectSamePixels(ReadImageFile(Path(out)).pages.at(0), enhanced, out);
        }
    }
}

TEST_F(VrxTool, ResolutionIsReadFromTheFileAndWrittenBack) {
    Page page = DocumentPage(180, 120, 8, 4);
    page.dpi = 200;
    vrxtool::WriteTiff(Path("in.tif"), {page});
    // Each file gets a different resolution, so a fixed default or a value left from another file
    // would be caught.
    page.dpi = 400;
    vrxtool::WritePng(Path("in.png"), page);
    WriteJpegWithDensity(Path("in.jpg"), page, 150);
    struct Case {
        std::string input;
        double dpi;
    };
    for (const Case& c : {Case{"in.tif", 200}, Case{"in.png", 400}, Case{"in.jpg", 150}}) {
        SCOPED_TRACE(c.input);
        const VrxRun info = Run({"info", Path(c.input)});
        // The cast gives "200 dpi"; to_string on the double would give "200.000000".
        EXPECT_NE(info.output.find(std::to_string(static_cast<int>(c.dpi)) + " dpi"), std::string::npos) << info.output;
        // Read back from the file, not taken from page, because JPEG is lossy and the filter sees
        // the decoded pixels.
        const Page source = ReadImageFile(Path(c.input)).pages.at(0);
        for (const std::string out : {"out.tif", "out.png"}) {
            ASSERT_EQ(Run({"bin", Path(c.input), "-o", Path(out), "--params", ParamFile()}).status, 0);
            const Page written = ReadImageFile(Path(out)).pages.at(0);
            ASSERT_TRUE(written.dpi.has_value()) << out;
            // PNG stores whole pixels per metre, so the value can shift slightly: 150 dpi is
            // 5905.5 per metre, and 5906 reads back as about 150.012.
            EXPECT_NEAR(*written.dpi, c.dpi, 0.02) << out;
            // The HD binarization's windows follow the resolution, so the pixels show it too.
            ExpectSamePixels(written, Widened(Expected("bin", source, static_cast<uint32_t>(c.dpi))), out);
        }
    }
    // --dpi wins over the file; a file without one gets 300 and a note.
    ASSERT_EQ(Run({"bin", Path("in.png"), "-o", Path("over.png"), "--dpi", "600", "--params", ParamFile()}).status, 0);
    const Page over = ReadImageFile(Path("over.png")).pages.at(0);
    // value_or(0) turns a missing resolution into an ordinary failed comparison.
    EXPECT_NEAR(over.dpi.value_or(0), 600, 0.02);
    ExpectSamePixels(over, Widened(Expected("bin", ReadImageFile(Path("in.png")).pages.at(0), 600)), "--dpi 600");
    // page.dpi is still 400 here, but the PNM has no field for it, so the tool sees a file without
    // a resolution.
    WritePnmByHand(Path("plain.pgm"), page);
    const VrxRun plain = Run({"ade", Path("plain.pgm"), "-o", Path("plain.png"), "--params", ParamFile()});
    EXPECT_EQ(plain.status, 0);
    EXPECT_NE(plain.errors.find("no resolution; using 300 dpi"), std::string::npos) << plain.errors;
    EXPECT_NEAR(ReadImageFile(Path("plain.png")).pages.at(0).dpi.value_or(0), 300, 0.02);
}

TEST_F(VrxTool, BatchReportsBrokenAndTruncatedFilesAndProcessesTheRest) {
    fs::create_directory(Path("in"));
    const Page a = DocumentPage(100, 50, 8, 7), b = DocumentPage(64, 64, 8, 8);
    WritePnmByHand(Path("in/a.pgm"), a);
    WritePnmByHand(Path("in/b.pgm"), b);
    vrxtool::WritePng(Path("whole.png"), DocumentPage(300, 200, 8, 9));
    {
        std::ifstream whole(Path("whole.png"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        // Half of the bytes keep the signature and header intact, so the file starts as a valid
        // PNG and breaks off later.
        std::ofstream(Path("in/truncated.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        // The first 16 bytes are the PNG signature and the header chunk's length and type; the x's
        // take the place of the dimensions.
        std::ofstream(Path("in/broken.png"), std::ios::binary) << bytes.substr(0, 16) << std::string(400, 'x');
    }
    // The failing inputs stand between the two good ones, so the result for b.pgm shows that the
    // batch went on past them. The test does not create the output folder; the tool has to.
    const VrxRun run = Run({"bin", Path("in/a.pgm"), Path("in/broken.png"), Path("in/truncated.png"),
                            Path("in/missing.tif"), Path("in/b.pgm"), "--out-dir", Path("out"), "--jobs", "3",
                            "--params", ParamFile()});
    // Failed inputs decide the exit status even though other pages were written.
    EXPECT_EQ(run.status, vrxtool::kExitInput);
    for (const std::string name : {"broken.png", "truncated.png", "missing.tif"})
        EXPECT_NE(run.errors.find(name + ": error:"), std::string::npos) << name << " not reported:\n" << run.errors;
    EXPECT_NE(run.errors.find("truncated"), std::string::npos) << run.errors;
    // The output takes the input's base name with the .pbm extension.
    EXPECT_EQ(BitsOf(ReadPnmByHand(Path("out/a.pbm")), true), BitsOf(Expected("bin", a, 300), false));
    EXPECT_EQ(BitsOf(ReadPnmByHand(Path("out/b.pbm")), true), BitsOf(Expected("bin", b, 300), false));
    EXPECT_FALSE(fs::exists(Path("out/broken.pbm")));
}

// Each row is one command line with the status it must end in and a text that stderr must contain.
// The options are otherwise valid, so a row fails for the one reason it is about.
TEST_F(VrxTool, EachKindOfFailureHasItsExitStatus) {
    WritePnmByHand(Path("in.pgm"), DocumentPage(40, 30, 8, 1));
    std::ofstream(Path("bad.txt")) << "[set 1]\n[hdbin]\nnoSuchField = 3\n";
    const std::string in = Path("in.pgm"), prm = ParamFile();
    // The test set with its AAS record slot pointing nowhere, as prmtool
    // writes a block that a set does not have.
    vrxtest::Bytes noAas = TestParamFile();
    // Comes to 22, so bytes 22 and 23 are overwritten. The number has to follow the layout that
    // ParamFileBuilder writes.
    constexpr size_t kAasSlot = 6 + 2 * 8;
    noAas[kAasSlot] = noAas[kAasSlot + 1] = 0xFF;
    std::ofstream(Path("noaas.prm"), std::ios::binary).write(reinterpret_cast<const char*>(noAas.data()), noAas.size());
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    // The input is 40 x 30, or 1200 pixels: a limit of 1199 rejects it and 1200 lets it through,
    // so the limit itself is still allowed, while 0 is refused as an option value. The ade row
    // fails at the output because the filter keeps 8 bits and a .pbm holds 1. Set 7 and the absent
    // aas block come up only once a valid parameter file is in use, hence the processing status.
    const std::vector<Case> cases = {
        {{}, vrxtool::kExitUsage, ""},
        {{"bin"}, vrxtool::kExitUsage, "INPUT"},
        {{"bin", in, in, "-o", Path("x.pbm")}, vrxtool::kExitUsage, "-o takes one input"},
        {{"bin", in}, vrxtool::kExitUsage, "--out-dir"},
        {{"bin", in, "-o", Path("x.jpg")}, vrxtool::kExitUsage, "unknown output format"},
        {{"bin", in, "-o", Path("x.pbm"), "--bogus"}, vrxtool::kExitUsage, "bogus"},
        {{"bin", in, "-o", Path("x.pbm"), "--set", "seven"}, vrxtool::kExitUsage, "not a whole number"},
        {{"bin", in, "-o", Path("x.pbm"), "--params", Path("none.prm")}, vrxtool::kExitUsage, "none.prm"},
        {{"bin", in, "-o", in}, vrxtool::kExitUsage, "overwrite the input"},
        {{"bin", in, "-o", Path("x.pbm"), "--params", Path("bad.txt")}, vrxtool::kExitSetup, "bad.txt"},
        {{"bin", Path("missing.pgm"), "-o", Path("x.pbm"), "--params", prm}, vrxtool::kExitInput, "missing.pgm"},
        {{"bin", in, "-o", Path("x.pbm"), "--params", prm, "--max-pixels", "1199"}, vrxtool::kExitInput,
         "40 x 30 pixels is above the limit of 1199 pixels"},
        {{"info", in, "--max-pixels", "1199"}, vrxtool::kExitInput, "--max-pixels raises it"},
        {{"info", in, "--max-pixels", "1200"}, vrxtool::kExitOk, ""},
        {{"bin", in, "-o", Path("x.pbm"), "--max-pixels", "0"}, vrxtool::kExitUsage, "max-pixels"},
        {{"bin", in, "-o", Path("x.pbm"), "--params", prm, "--set", "7"}, vrxtool::kExitProcessing,
         "parameter set 7 not found in"},
        {{"aas", in, "-o", Path("x.pbm"), "--params", Path("noaas.prm")}, vrxtool::kExitProcessing,
         "parameter set 1 in " + Path("noaas.prm") + " has no [aas] block"},
        {{"ade", in, "-o", Path("x.pbm"), "--params", prm}, vrxtool::kExitOutput, "cannot hold a 8-bit page"},
        {{"--version"}, vrxtool::kExitOk, ""},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const VrxRun run = Run(c.args);
        // EXPECT lets the remaining rows run after a mismatch, and the trace above names the
        // command line at fault.
        EXPECT_EQ(run.status, c.status) << run.errors;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    }
    // Help is looked for on stdout, unlike the error texts above, which must be on stderr.
    const VrxRun help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Exit status"), std::string::npos) << "the statuses are documented in --help";
}

}  // namespace
}  // namespace vrxtooltest
