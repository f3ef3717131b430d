// Loads TqVRX.dll at run time, as imaging software does, and drives it through
// entry points looked up by their plain names.
//
// The DLL is copied into a folder of its own, away from this program and from
// the working folder, and TqVRX.prm is written only there: a filter can then
// be created only if the DLL takes the file's place from its own module path.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "../../filters/ade/AdePage.h"
#include "../../filters/ade/AdeRecord.h"
#include "TqVRX.h"

namespace {

using vrxtest::AdeFields;
using vrxtest::Bytes;
using vrxtest::TestPage;

constexpr char kLoadFolder[] = "loaded";

std::string ProgramFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

void WriteFile(const std::string& path, const Bytes& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

class DynamicLoad : public testing::Test {
protected:
    void SetUp() override {
        folder_ = ProgramFolder() + kLoadFolder + "\\";
        CreateDirectoryA(folder_.c_str(), nullptr);
        DeleteFileA(ParamPath().c_str());
        ASSERT_TRUE(CopyFileA((ProgramFolder() + "TqVRX.dll").c_str(), (folder_ + "TqVRX.dll").c_str(), FALSE))
            << "cannot copy TqVRX.dll into " << folder_;
        module_ = LoadLibraryA((folder_ + "TqVRX.dll").c_str());
        ASSERT_NE(module_, nullptr) << "LoadLibrary failed: " << GetLastError();
    }
    void TearDown() override {
        if (module_ != nullptr) FreeLibrary(module_);
        DeleteFileA(ParamPath().c_str());
        DeleteFileA((folder_ + "TqVRX.dll").c_str());
    }

    std::string ParamPath() const { return folder_ + "TqVRX.prm"; }

    // The entry point `name`, typed like the header's declaration.
    template <typename Function>
    Function* Entry(const char* name) const {
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

    std::string folder_;
    HMODULE module_ = nullptr;
};

TEST_F(DynamicLoad, FindsTheParamFileBesideItself) {
    const auto adeNew2 = Entry<decltype(VRXADENew2)>("VRXADENew2");
    const auto adeDo2 = Entry<decltype(VRXADEDo2)>("VRXADEDo2");
    const auto adeDelete2 = Entry<decltype(VRXADEDelete2)>("VRXADEDelete2");
    ASSERT_TRUE(adeNew2 && adeDo2 && adeDelete2);
    const uint32_t cfg[5] = {1, 300, 0, 0, 0};
    VRXHandle handle = nullptr;

    EXPECT_EQ(adeNew2(cfg, nullptr, &handle), VRX_ERR_PARAM) << "no TqVRX.prm yet";

    WriteFile(ParamPath(), vrxtest::AdeParamFile(AdeFields{}));
    ASSERT_EQ(adeNew2(cfg, nullptr, &handle), VRX_OK);
    ASSERT_NE(handle, nullptr);

    // The default record is a neutral filter on a small page: the output
    // equals the input, and the row padding is left as it was.
    TestPage src(7, 5, 8, 0, 2);
    for (uint32_t y = 0; y < src.height; ++y)
        for (uint32_t x = 0; x < src.width; ++x) src.Gray(x, y) = static_cast<uint8_t>(40 + 30 * x + y);
    TestPage dst(7, 5, 8, 0xEE, 2);
    const VRXImageDesc desc = vrxtest::DescOf(src, dst);
    EXPECT_EQ(adeDo2(src.bytes.data(), dst.bytes.data(), &desc, 0, 0, 0, handle), VRX_OK);
    for (uint32_t y = 0; y < src.height; ++y) {
        for (uint32_t x = 0; x < src.width; ++x) EXPECT_EQ(dst.Gray(x, y), src.Gray(x, y)) << x << "," << y;
        EXPECT_EQ(*dst.Pixel(src.width, y), 0xEE);
    }
    EXPECT_EQ(adeDelete2(handle), VRX_OK);
}

}  // namespace
