// Loading the section library does not depend on the order its objects were
// linked in: a build with the load hook linked first loads and fills the
// library like the shipped one.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The collections behind section_manager's members, reached by their symbols
// (each member refers to its collection).
template <class Collection>
const Collection* memberOf(void* library, const char* symbol)
{
    void* address = dlsym(library, symbol);
    return address ? *static_cast<Collection* const*>(address) : nullptr;
}

// Runs in a child process: 0 when the library loads and its standard
// sections and templates are there, another code for each kind of failure.
int loadAndCount(const fs::path& file)
{
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return 2;
    using Library = std::map<std::wstring, std::vector<char>>;  // only its size is read
    const auto* sections = memberOf<Library>(library, "_ZN15section_manager10gbSectionsB5cxx11E");
    const auto* templates = memberOf<Library>(library, "_ZN15section_manager16sectionTemplatesB5cxx11E");
    if (!sections || !templates) return 3;
    if (sections->empty() || templates->empty()) return 4;
    return 0;
}

TEST(SectionLoadOrder, LoadHookLinkedFirst)
{
    const fs::path folder =
        fs::temp_directory_path() / ("section_load_order_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path data = QB_SOURCE_DIR "/data";
    fs::copy(data / "Sections", folder / "Sections", fs::copy_options::recursive);
    fs::copy(data / "Templates", folder / "Templates", fs::copy_options::recursive);
    const fs::path library = folder / "Section.so";
    fs::copy_file(QB_LOAD_FIRST_LIB, library);

    EXPECT_EXIT(_exit(loadAndCount(library)), ::testing::ExitedWithCode(0), "");
    fs::remove_all(folder);
}

}  // namespace
