// A library loaded by a relative path still finds its parameter file beside
// itself after the process changed its working folder.  The test loads a
// private copy of the library, with TqVRX.prm beside it, as
// "./libTqVRX.so" from the copy's folder, moves to "/" and creates a filter.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "../filters/ade/AdeRecord.h"
#include "TqVRX.h"

namespace {

void CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    ASSERT_TRUE(in.good() && out.good()) << from << " -> " << to;
}

TEST(RelativeLoad, CreateAfterChdirFindsTheParameterFile) {
    char folderTemplate[] = "/tmp/vrx_relative_load_XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    CopyFile(VRX_TEST_LIBRARY_FILE, folder + "/libTqVRX.so");
    {
        const vrxtest::Bytes file = vrxtest::AdeParamFile(vrxtest::AdeFields());
        std::ofstream prm(folder + "/TqVRX.prm", std::ios::binary);
        prm.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);

    ASSERT_EQ(chdir(folder.c_str()), 0);
    void* library = dlopen("./libTqVRX.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    ASSERT_EQ(chdir("/"), 0);
    using New2 = uint32_t (*)(const uint32_t*, void*, VRXHandle*);
    using Delete2 = uint32_t (*)(VRXHandle);
    const auto create = reinterpret_cast<New2>(dlsym(library, "VRXADENew2"));
    const auto destroy = reinterpret_cast<Delete2>(dlsym(library, "VRXADEDelete2"));
    ASSERT_TRUE(create != nullptr && destroy != nullptr);
    const uint32_t cfg[5] = {1, 300, 0, 0, 0};
    VRXHandle handle = nullptr;
    EXPECT_EQ(create(cfg, nullptr, &handle), VRX_OK);
    EXPECT_EQ(destroy(handle), VRX_OK);
    dlclose(library);

    ASSERT_EQ(chdir(previous), 0);
    std::remove((folder + "/TqVRX.prm").c_str());
    std::remove((folder + "/libTqVRX.so").c_str());
    rmdir(folder.c_str());
}

}  // namespace
