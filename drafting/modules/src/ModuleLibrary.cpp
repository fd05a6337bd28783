// The module library, its start-up and the conversion of ZIP archives into
// module archives.
#include "ModuleLibrary.h"

#include <sys/stat.h>

#include <iterator>

#include "Dunvale.h"
#include "ModuleArchive.h"
#include "SectionManager.h"
#include "os/codepage.h"
#include "os/dynamic_library.h"
#include "os/file.h"
#include "os/folder.h"
#include "os/zip_in_memory.h"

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

// A module file that reads as XML but for its nesting: says why, and how deep
// elements may nest.
void reportSkipped(const std::wstring& what, bool nestedTooDeep) {
    if (!nestedTooDeep) return reportSkipped(what);
    qbPrintf(L"\n模块文件无法读取（元素嵌套超过 %d 层），已跳过: %ls", XmlNode::kMaxDepth, what.c_str());
}

void complementEvenBytes(std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 2) bytes[i] = static_cast<char>(~bytes[i]);
}

// A ZIP archive or module archive larger than this is not read: a module
// archive is read whole into memory, and the interpreter takes at most a few
// MB of module files from one archive.
constexpr std::size_t kMaxArchiveBytes = std::size_t(64) << 20;

// Inflating stops checking an archive's entries past this many bytes: the
// rest is converted unchecked (the reader of module archives skips what is
// past its own ceiling anyway).
constexpr unsigned long long kMaxCheckedBytes = 256ull << 20;

// Looked at without reading or waiting (stat does not open the file): only a
// regular file within the size limit is read, so a FIFO never blocks the
// start and a device is never read.
bool isReadableArchive(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
           static_cast<std::uintmax_t>(st.st_size) <= kMaxArchiveBytes;
}

// True when the ZIP archive in `bytes` opens and every entry inflates to its
// declared size with the right checksum.
bool zipReadsWhole(const std::string& bytes) {
    unzFile archive = os::openZipInMemory(bytes);
    if (!archive) return false;
    bool whole = true;
    unsigned long long inflated = 0;
    std::string buffer(1 << 16, '\0');
    int status = unzGoToFirstFile(archive);
    for (; status == UNZ_OK && whole && inflated < kMaxCheckedBytes; status = unzGoToNextFile(archive)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(archive) != UNZ_OK) {
            whole = false;
            break;
        }
        unsigned long long read = 0;
        int n = 0;
        while ((n = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
            read += static_cast<unsigned>(n);
            inflated += static_cast<unsigned>(n);
            if (read > info.uncompressed_size || inflated >= kMaxCheckedBytes) break;
        }
        const bool checkedToEnd = inflated < kMaxCheckedBytes;
        // Closing after the last byte checks the CRC.
        const int closed = unzCloseCurrentFile(archive);
        if (checkedToEnd && (n < 0 || read != info.uncompressed_size || closed != UNZ_OK)) whole = false;
    }
    if (whole && inflated < kMaxCheckedBytes && status != UNZ_END_OF_LIST_OF_FILE) whole = false;
    unzClose(archive);
    return whole;
}

void loadArchive(const std::filesystem::path& file) {
    std::vector<ModuleArchiveEntry> entries;
    if (!isReadableArchive(file)) {
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) reportSkipped(displayName(file));
        return;
    }
    if (!ReadModuleArchive(file, entries)) {
        // A file of 0 or 1 byte holds nothing to report.
        std::error_code ec;
        if (std::filesystem::file_size(file, ec) > 1 || ec) reportSkipped(displayName(file));
        return;
    }
    bool pack = false;
    std::vector<std::wstring> categories;
    // The archive's modules share the memory its inflated bytes allow, as
    // one file of them would: no entry brings an allowance of its own.
    std::size_t inflated = 0, taken = 0;
    for (const ModuleArchiveEntry& entry : entries) inflated += entry.bytes.size();
    const std::size_t allowed = XmlNode::MemoryAllowed(inflated);
    for (ModuleArchiveEntry& entry : entries) {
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
        // The entry's bytes are parsed as they are (no wide copy) and let go
        // once read: no copy of them stays beside the modules read before.
        bool nestedTooDeep = false;
        bool read = false;
        {
            std::string bytes = std::move(entry.bytes);
            bytes.resize(std::min(bytes.size(), bytes.find('\0')));
            read = taken < allowed && node->ReadUtf8(bytes, allowed - taken, nestedTooDeep);
        }
        if (read) taken += node->MemoryBytes();
        if (!read) {
            reportSkipped(where, nestedTooDeep);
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
    std::string bytes;
    switch (os::read_regular_file(zip, bytes, kMaxArchiveBytes)) {
        case os::RegularRead::ok: break;
        case os::RegularRead::missing: return;  // gone since the folder was listed
        default:
            // A FIFO, a device, a folder or an oversized file: nothing is read.
            reportSkipped(displayName(zip));
            return;
    }
    if (bytes.size() <= 10) return;
    // A damaged archive (cut short, an entry that does not inflate) is not
    // converted: the module archive made from it at an earlier start stays.
    if (!zipReadsWhole(bytes)) {
        reportSkipped(displayName(zip));
        return;
    }
    complementEvenBytes(bytes);
    std::filesystem::path target = zip;
    target.replace_extension(".qbb");
    // Whatever stands at the archive's name that is no regular file (a FIFO
    // would block the write) is left alone; the loader names it.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return;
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
        bool nestedTooDeep = false;
        if (!node->ReadFile(os::from_utf8(file.string()), nestedTooDeep)) {
            reportSkipped(displayName(file), nestedTooDeep);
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
