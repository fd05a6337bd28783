// The module library, its start-up and the conversion of ZIP archives into
// module archives.
#include "ModuleLibrary.h"

#include <fstream>
#include <iterator>

#include "Dunvale.h"
#include "ModuleArchive.h"
#include "SectionManager.h"
#include "os/codepage.h"
#include "os/dynamic_library.h"
#include "os/file.h"
#include "os/folder.h"

namespace tessary {

namespace {

std::filesystem::path g_pluginFolder;
bool g_pluginFolderSet = false;

ModuleFiles& library() {
    static ModuleFiles files;
    return files;
}

std::set<std::wstring>& packs() {
    static std::set<std::wstring> categories;
    return categories;
}

void anchor() {}

std::wstring displayName(const std::filesystem::path& file) {
    return os::from_utf8(file.filename().string());
}

// Files are skipped with a line on the command line, so the user learns which
// one was left out while the rest of the library still loads.
void reportSkipped(const std::wstring& what) {
    qbPrintf(L"\n模块文件无法读取，已跳过: %ls", what.c_str());
}

void complementEvenBytes(std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 2) bytes[i] = static_cast<char>(~bytes[i]);
}

void loadArchive(const std::filesystem::path& file) {
    std::vector<ModuleArchiveEntry> entries;
    if (!ReadModuleArchive(file, entries)) {
        // A file of 0 or 1 byte holds nothing to report.
        std::error_code ec;
        if (std::filesystem::file_size(file, ec) > 1 || ec) reportSkipped(displayName(file));
        return;
    }
    bool pack = false;
    std::vector<std::wstring> categories;
    for (const ModuleArchiveEntry& entry : entries) {
        if (entry.empty) {
            pack = true;
            continue;
        }
        if (entry.folder) continue;
        const std::wstring where = displayName(file) + L":" + entry.name;
        if (entry.damaged) {
            reportSkipped(where);
            continue;
        }
        auto node = std::make_unique<XmlNode>();
        std::string bytes = entry.bytes;
        bytes.resize(std::min(bytes.size(), bytes.find('\0')));
        if (!node->ReadMemory(os::from_utf8(bytes))) {
            reportSkipped(where);
            continue;
        }
        categories.push_back(node->GetProperty(L"TypeName"));
        library().push_back(std::move(node));
    }
    if (pack)
        for (const std::wstring& category : categories) packs().insert(category);
}

}  // namespace

std::filesystem::path pluginFolder() {
    if (!g_pluginFolderSet) {
        g_pluginFolder = os::library_path_of(&anchor).parent_path();
        g_pluginFolderSet = true;
    }
    return g_pluginFolder;
}

void setPluginFolder(const std::filesystem::path& folder) {
    g_pluginFolder = folder;
    g_pluginFolderSet = true;
}

const ModuleFiles& moduleLibrary() { return library(); }

const std::set<std::wstring>& packCategories() { return packs(); }

void convertZipToArchive(const std::filesystem::path& zip) {
    std::ifstream in(zip, std::ios::binary);
    if (!in) return;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length <= 10) return;
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (!in.read(bytes.data(), length)) return;
    in.close();
    complementEvenBytes(bytes);
    std::filesystem::path target = zip;
    target.replace_extension(".qbb");
    // Replaced as a whole, so a reader (the interpreter, another process of
    // the host) never sees a half-written archive.
    os::write_file(target, bytes);
}

namespace {
unsigned long g_libraryGeneration = 0;
}  // namespace

unsigned long libraryGeneration() { return g_libraryGeneration; }

void loadModules() {
    ++g_libraryGeneration;
    packs().clear();
    const std::filesystem::path modules = pluginFolder() / "Modules";
    for (const std::filesystem::path& file : os::list_folder(modules, L"*.xml")) {
        auto node = std::make_unique<XmlNode>();
        if (!node->ReadFile(os::from_utf8(file.string()))) {
            reportSkipped(displayName(file));
            continue;
        }
        library().push_back(std::move(node));
    }
    for (const std::filesystem::path& file : os::list_folder(modules, L"*.qbb")) loadArchive(file);
}

void clearModules() {
    ++g_libraryGeneration;
    library().clear();
}

void startUp() {
    try {
        for (const std::filesystem::path& zip : os::list_folder(pluginFolder() / "Modules", L"*.zip"))
            convertZipToArchive(zip);
        section_manager::init();
        if (library().empty()) loadModules();
    } catch (...) {
        // Start-up always succeeds; whatever could not be read stays out.
    }
}

XmlNode* findModule(const std::wstring& category, const std::wstring& name) {
    for (const auto& file : library()) {
        if (file->GetProperty(L"TypeName") != category) continue;
        for (XmlNode& module : file->children)
            if (!name.empty() && module.GetProperty(L"Name") == name) return &module;
    }
    return nullptr;
}

XmlNode* childNamed(XmlNode& node, const wchar_t* name) {
    XmlNode* found = nullptr;
    for (XmlNode& child : node.children)
        if (child.name == name) found = &child;
    return found;
}

}  // namespace tessary
