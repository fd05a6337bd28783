// The standard sections plug-in's custom section library: read as the file
// of the user's documents folder, then written back. A library the user did
// not change is never written; after one section is removed and one added,
// the file reads back as every other section as it was read, plus the new
// one.
#include <algorithm>
#include <map>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "SectionLibraries.h"
#include "os/codepage.h"

namespace {

std::wstring folderText(const std::filesystem::path& folder) { return os::from_utf8(folder.string()) + L"/"; }

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t count(const SectionMap& map) {
    std::size_t n = 0;
    for (const auto& [type, list] : map) n += list.size();
    return n;
}

std::map<std::wstring, std::vector<std::wstring>> markup(const SectionMap& map) {
    std::map<std::wstring, std::vector<std::wstring>> out;
    for (const auto& [type, list] : map) {
        if (list.empty()) continue;
        std::vector<std::wstring>& texts = out[type];
        for (const LibrarySection& s : list) texts.push_back(sectionToXml(s).GetContent());
        std::sort(texts.begin(), texts.end());
    }
    return out;
}

void load(const std::wstring& lib, const std::wstring& data) {
    standardSections.clear();
    customSections.clear();
    templatesByType.clear();
    loadSectionLibrariesFrom(lib, data);
}

}  // namespace

QB_FUZZ_TARGET(stdsections_library) {
    const std::filesystem::path root = fuzz::scratchFolder() / "stdsections";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "lib");
    const std::filesystem::path file = root / "data" / "Sections" / "截面库_自定义.xml";
    fuzz::writeInput(file, data, size);
    const std::string input = bytesOf(file);
    const std::wstring lib = folderText(root / "lib"), folder = folderText(root / "data");

    load(lib, folder);
    // Looked at only: never written.
    fuzz::require(!saveCustomSectionsTo(folder), "an unchanged library was written");
    fuzz::require(bytesOf(file) == input, "an unchanged library changed");
    if (!customLibraryWritable) return 0;

    // The first section removed, one added: the rest stays as read.
    SectionMap expected = customSections;
    for (auto& [type, list] : expected)
        if (!list.empty()) {
            list.erase(list.begin());
            break;
        }
    LibrarySection added;
    added.type = L"矩形";
    added.name = L"70x80";
    added.libName = L"自定义";
    added.params = {{L"b", 70}, {L"h", 80}};
    addLibrarySection(expected, added);
    customSections = expected;
    fuzz::require(saveCustomSectionsTo(folder), "a changed library was not written");

    load(lib, folder);
    fuzz::require(count(customSections) == count(expected), "a section was lost or made up");
    // Within a type the new section may stand before sections of a later
    // group: compared as sets of their markup.
    fuzz::require(markup(customSections) == markup(expected), "a section did not read back as it was");
    return 0;
}
