// Every filter family the library exports creates a filter from every set of
// the default parameter file, at the usual resolutions.  Families are found by
// their exported names, so that each is covered as soon as it is exported.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "FilesBesideLibrary.h"
#include "TqVRX.h"

namespace {

using NewFunction = uint32_t(const uint32_t*, void*, VRXHandle*);
using ColorNewFunction = uint32_t(const uint32_t*, const void*, const void*, void*, VRXHandle*);
using DeleteFunction = uint32_t(VRXHandle);

// The library as an application loads it, and its entry points by name.
class Library {
public:
#ifdef _WIN32
    Library() : module_(LoadLibraryA(VRX_TEST_LIBRARY_FILE)) {}
    ~Library() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    void* Exported(const char* name) const {
        return reinterpret_cast<void*>(GetProcAddress(module_, name));
    }
#else
    Library() : module_(dlopen(VRX_TEST_LIBRARY_FILE, RTLD_NOW)) {}
    ~Library() {
        if (module_ != nullptr) dlclose(module_);
    }
    // Null for a name the library does not export; the test uses that to tell which families to
    // skip.
    void* Exported(const char* name) const { return dlsym(module_, name); }
#endif
    bool loaded() const { return module_ != nullptr; }

private:
#ifdef _WIN32
    HMODULE module_;
#else
    void* module_;
#endif
};

// The set identifiers of a parameter file, from its section chain.
std::vector<uint16_t> SetIds(const vrxtest::Bytes& file) {
    constexpr size_t kHeaderBytes = 26;
    std::vector<uint16_t> ids;
    // Indexed by file offset. The link is 16 bits wide, so an offset never exceeds 65535 and this
    // size covers every one.
    std::vector<bool> seen(65536, false);
    // Each section starts with its set number and the offset of the next section, both low byte
    // first: 02 00 1A 00 means set 2, next section at 26. A link back to a visited offset, such as
    // 0, ends the walk, and so does a header that would not fit in the file, so a damaged chain
    // can neither loop forever nor read past the end.
    for (size_t at = 0; at + kHeaderBytes <= file.size() && !seen[at]; at = file[at + 2] | (file[at + 3] << 8)) {
        seen[at] = true;
        ids.push_back(static_cast<uint16_t>(file[at] | (file[at + 1] << 8)));
    }
    return ids;
}

class DefaultSets : public vrxtest::FilesBesideLibraryTest {};

TEST_F(DefaultSets, EveryExportedFamilyCreatesAFilterFromEverySet) {
    // Must outlive the function pointers taken from it below, which are valid only while the
    // module stays loaded.
    const Library library;
    ASSERT_TRUE(library.loaded()) << VRX_TEST_LIBRARY_FILE;
    std::ifstream in(VRX_DEFAULT_PARAM_FILE, std::ios::binary);
    ASSERT_TRUE(in) << VRX_DEFAULT_PARAM_FILE;
    const vrxtest::Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Has to come before the first create call, which receives a set number and a resolution but
    // no file path or contents.
    vrxtest::WriteParamFile(file);
    const std::vector<uint16_t> sets = SetIds(file);
    ASSERT_FALSE(sets.empty());

    struct Family {
        const char* name;
        const char* create;
        const char* destroy;
        std::vector<uint32_t> switches;  // configuration element 2 (ADE classification) or settings word 0
    } families[] = {
        {"Bin", "VRXBinNew2", "VRXBinDelete2", {0}},
        {"AAS", "VRXAASNew2", "VRXAASDelete2", {0}},
        {"ADE", "VRXADENew2", "VRXADEDelete2", {0, 1}},
        {"ColorFilter", "VRXColorFilterNew2", "VRXColorFilterDelete2", {0, 1}},  // record 3, record 4
    };
    size_t exported = 0;
    for (const Family& family : families) {
        void* create = library.Exported(family.create);
        auto destroy = reinterpret_cast<DeleteFunction*>(library.Exported(family.destroy));
        // A family that is not exported is skipped, but one that can create must also export its
        // delete function, or the assertion below stops the test.
        if (create == nullptr) continue;
        ++exported;
        ASSERT_NE(destroy, nullptr) << family.destroy;
        // The colour filter's create function takes two more pointers, so the cast must follow the
        // family; a call through the wrong signature is undefined behaviour.
        const bool color = std::string(family.name) == "ColorFilter";
        for (uint16_t set : sets)
            for (uint32_t dpi : {150u, 200u, 250u, 300u, 400u, 600u})
                for (uint32_t value : family.switches) {
                    // The switch goes into element 2 here or, for the colour filter, into settings
                    // word 0 below; the other families are not passed the settings.
                    uint32_t cfg[5] = {set, dpi, color ? 0 : value, 0, 0};
                    uint32_t settings[22] = {value, 1};
                    const uint8_t tables[768] = {};
                    VRXHandle handle = nullptr;
                    const uint32_t result =
                        color ? reinterpret_cast<ColorNewFunction*>(create)(cfg, settings, tables, nullptr, &handle)
                              : reinterpret_cast<NewFunction*>(create)(cfg, nullptr, &handle);
                    EXPECT_EQ(result, VRX_OK) << family.name << " set " << set << " at " << dpi << " dpi, switch "
                                              << value;
                    // Tested separately from the result, so a handle returned along with an error
                    // is released too.
                    if (handle != nullptr) {
                        EXPECT_EQ(destroy(handle), VRX_OK);
                    }
                }
    }
    // Without this, a library that exports none of the names would have every family skipped and
    // still pass.
    EXPECT_GE(exported, 2u) << "at least the HD binarization and ADE are exported";
}

}  // namespace
