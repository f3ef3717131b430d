// The section chain is read with prmtool's reader and the blocks are found
// through the library's record catalogue, so nothing here restates the file
// format or the record indices.  Without prmtool's library the sentence
// names the possible causes together.
#include "ParamDiagnosis.h"

#include <fstream>
#include <iterator>
#include <vector>

#if __has_include("SectionChain.h") && __has_include("filters/RecordCatalogue.h")
#include "SectionChain.h"
#include "filters/RecordCatalogue.h"
#define VRX_HAVE_SECTION_CHAIN 1
#endif

namespace vrxtool {

namespace {

// The blocks of the text form that a family's create call reads.
std::vector<const char*> BlocksOf(const FilterOptions& filter) {
    switch (filter.family) {
        case Family::Bin: return {"hdbin", "hdbin-curve"};
        case Family::Aas: return {"aas"};
        case Family::Ade: return {"ade"};
        case Family::Color: return {filter.color.settings.recordSelect == 0 ? "color-single" : "color-multi"};
    }
    return {};
}

}  // namespace

std::string DiagnoseParameterFailure(const std::string& prmPath, const std::string& shownAs, uint32_t set,
                                     const FilterOptions& filter) {
    std::ifstream in(prmPath, std::ios::binary);
    if (!in) return "TqVRX.prm not found beside the library (" + prmPath + ")";
    const std::string setName = "parameter set " + std::to_string(set);
#ifdef VRX_HAVE_SECTION_CHAIN
    const prm::Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const prm::ChainSection& section : prm::ReadChain(file)) {
        if (section.id != set) continue;
        for (const char* block : BlocksOf(filter)) {
            const vrx::RecordKind* kind = vrx::FindRecordKind(block);
            if (kind != nullptr && section.recordOffsets[kind->index] == prm::kNowhere)
                return setName + " in " + shownAs + " has no [" + block + "] block";
        }
        return "the [" + std::string(BlocksOf(filter).front()) + "] block of " + setName + " in " + shownAs +
               " is short or holds a value the " + FamilyName(filter.family) + " refuses";
    }
    return setName + " not found in " + shownAs;
#else
    return setName + " not found in " + shownAs + ", or its " + FamilyName(filter.family) +
           " record is missing or invalid";
#endif
}

}  // namespace vrxtool
