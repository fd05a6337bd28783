// Referenced modules (refNode) and module archives, with the process-wide
// caches that make every module file, archive entry and input default be read
// once per process.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "DeclareVariable.h"
#include "EntityContainer.h"
#include "InterpreterState.h"
#include "ModuleArchive.h"
#include "ScriptDeclarations.h"
#include "StatementAttributes.h"
#include "entityOutput.h"
#include "os/codepage.h"
#include "os/dynamic_library.h"
#include "os/file.h"
#include "os/zip_in_memory.h"
#include "os/folder.h"
#include "os/message_box.h"

using statement::attr;

namespace {

// How deep refNode statements may nest. A module that refers to itself,
// directly or through others, stops here instead of exhausting the stack.
constexpr int kMaxRefDepth = 16;
// What setting up one referenced module costs against the run's statement
// budget (copying the settings node and the inputs), besides its inputs.
constexpr long long kRefNodeCost = 100;
// Archive entries beyond this size are no module files; they are skipped.
// Shipped module files are tens of kilobytes.
constexpr unsigned long long kMaxEntrySize = 8ull << 20;
// What one archive may inflate to in all, and all archives of the cache
// together: an archive of many entries just under the entry limit would
// otherwise take minutes and gigabytes. Reading stops at the ceiling.
constexpr unsigned long long kMaxArchiveTotal = 8ull << 20;
constexpr unsigned long long kMaxCacheTotal = 16ull << 20;
// An archive file larger than this is not read (the plug-in's module library
// keeps the same bound); a FIFO or device standing at its name is never read.
constexpr std::size_t kMaxArchiveBytes = std::size_t(64) << 20;

// Why a refNode statement failed (the plug-in's ScriptErrors translates them;
// the names follow the colon, the module's before the file's, on two lines).
const std::wstring kNoNamesMessage = L"refNode needs fileName and moduleName";
const std::wstring kTooDeepMessage = L"referenced modules nested deeper than: ";
const std::wstring kNoFileMessage = L"referenced module file not found: ";
const std::wstring kUnreadableMessage = L"referenced module file cannot be read: ";
const std::wstring kNestedFileMessage = L"referenced module file nested too deep: ";
const std::wstring kNoModuleMessage = L"referenced module not in its file: ";
const std::wstring kIncompleteMessage = L"referenced module without Input or Output: ";

std::filesystem::path g_libraryFolder;
bool g_libraryFolderSet = false;
bool g_archivesLoaded = false;
int g_refDepth = 0;
// Inflated bytes of every archive entry read into the module cache.
unsigned long long g_cacheTotal = 0;

// Archive entry name -> parsed module file.
std::map<std::wstring, XmlNode>& moduleCache() {
    static std::map<std::wstring, XmlNode> cache;
    return cache;
}
// Module path -> parsed module file.
std::map<std::wstring, std::unique_ptr<XmlNode>>& moduleFileCache() {
    static std::map<std::wstring, std::unique_ptr<XmlNode>> cache;
    return cache;
}
using VariableList = std::vector<std::unique_ptr<xVariant>>;
// Module key -> the module's inputs with their defaults.
std::map<std::wstring, VariableList>& inputCache() {
    static std::map<std::wstring, VariableList> cache;
    return cache;
}

// Module archives are ZIP archives with every byte at an even offset
// complemented; the operation is its own inverse.
void unscramble(std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 2) bytes[i] = static_cast<char>(~bytes[i]);
}

// Whether the entry's declared size is one its data could give: never more
// than the module size limit, the stored size for a stored entry, and at most
// what deflate can expand its compressed data to. Anything else is skipped
// without making a buffer of the declared size.
bool plausibleSize(const unz_file_info64& entry, std::size_t archiveSize) {
    if (entry.uncompressed_size > kMaxEntrySize || entry.compressed_size > archiveSize) return false;
    if (entry.compression_method == 0) return entry.uncompressed_size == entry.compressed_size;
    return entry.uncompressed_size <= entry.compressed_size * 1032 + 1024;
}

// An entry's name as wide text: UTF-8 when the entry says so (general-purpose
// flag bit 11, set by archivers for names beyond ASCII), else the system's
// code page (GBK), as older archivers store them.
std::wstring entryName(const unz_file_info64& entry, const char* name, std::size_t length) {
    constexpr unsigned long kUtf8Names = 1ul << 11;
    const std::string_view bytes(name, length);
    return (entry.flag & kUtf8Names) ? os::from_utf8(bytes) : os::from_gbk(bytes);
}

void showArchiveError() { os::message_box(nullptr, L"获取文件信息出错", L"提示", os::box_ok); }

// Reads the current entry; false when it cannot be extracted.
bool readEntry(unzFile archive, unsigned long long size, std::string& out) {
    if (unzOpenCurrentFile(archive) != UNZ_OK) return false;
    out.assign(static_cast<std::size_t>(size) + 2, '\0');
    std::size_t done = 0;
    bool ok = true;
    while (done < size) {
        const int got = unzReadCurrentFile(archive, out.data() + done,
                                           static_cast<unsigned>(std::min<unsigned long long>(size - done, 1u << 20)));
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    if (unzCloseCurrentFile(archive) != UNZ_OK) ok = false;
    if (done < size) ok = false;  // shorter than declared: damaged
    out.resize(done);
    return ok;
}

// The bytes of an archive file that is a regular file within the bound.
std::optional<std::string> readArchiveFile(const std::filesystem::path& file) {
    std::string bytes;
    if (os::read_regular_file(file, bytes, kMaxArchiveBytes) != os::RegularRead::ok) return std::nullopt;
    return bytes;
}

void readArchive(const std::filesystem::path& file) {
    std::optional<std::string> bytes = readArchiveFile(file);
    if (!bytes || bytes->size() <= 9) return;
    unscramble(*bytes);

    unzFile archive = os::openZipInMemory(*bytes);
    if (!archive) {
        showArchiveError();
        return;
    }
    // The archive's modules share the memory their inflated bytes allow, as
    // one file of them would: no entry brings an allowance of its own.
    unsigned long long inflated = 0;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        unz_file_info64 entry{};
        if (unzGetCurrentFileInfo64(archive, &entry, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        if (plausibleSize(entry, bytes->size())) inflated += entry.uncompressed_size;
    }
    const std::size_t allowed = XmlNode::MemoryAllowed(std::min(inflated, kMaxArchiveTotal));
    std::size_t taken = 0;
    unsigned long long archiveTotal = 0;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        unz_file_info64 entry{};
        char name[1024] = {};
        if (unzGetCurrentFileInfo64(archive, &entry, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            break;
        const std::size_t nameLength = std::strlen(name);
        const bool folder = nameLength > 0 && (name[nameLength - 1] == '/' || name[nameLength - 1] == '\\');
        if (entry.uncompressed_size == 0 || folder || !plausibleSize(entry, bytes->size())) continue;
        if (archiveTotal + entry.uncompressed_size > kMaxArchiveTotal ||
            g_cacheTotal + entry.uncompressed_size > kMaxCacheTotal) {
            showArchiveError();
            break;
        }
        archiveTotal += entry.uncompressed_size;
        g_cacheTotal += entry.uncompressed_size;
        std::string text;
        if (!readEntry(archive, entry.uncompressed_size, text)) continue;
        XmlNode node;
        bool nestedTooDeep = false;
        // A failed parse is stored as it is left: an empty node.
        if (taken < allowed && node.ReadUtf8(text, allowed - taken, nestedTooDeep)) taken += node.MemoryBytes();
        std::string().swap(text);
        moduleCache()[entryName(entry, name, nameLength)] = std::move(node);
    }
    unzClose(archive);
}

void anchor() {}

std::filesystem::path modulesFolder() { return interpreter::libraryFolder() / "Modules"; }

// Counts the nesting of running refNode statements.
class DepthGuard {
public:
    DepthGuard() { ++g_refDepth; }
    ~DepthGuard() { --g_refDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

const XmlNode* lastChildNamed(const XmlNode& node, const wchar_t* name) {
    const XmlNode* found = nullptr;
    for (const XmlNode& child : node.children)
        if (child.name == name) found = &child;
    return found;
}

}  // namespace

namespace interpreter {

std::filesystem::path libraryFolder() {
    if (!g_libraryFolderSet) {
        g_libraryFolder = os::library_path_of(&anchor).parent_path();
        g_libraryFolderSet = true;
    }
    return g_libraryFolder;
}

void setLibraryFolder(const std::filesystem::path& folder) {
    g_libraryFolder = folder;
    g_libraryFolderSet = true;
}

void loadArchivesOnce() {
    if (g_archivesLoaded) return;
    g_archivesLoaded = true;
    moduleCache().clear();
    g_cacheTotal = 0;
    try {
        for (const std::filesystem::path& file : os::list_folder(modulesFolder(), L"*.qbb"))
            readArchive(file);
    } catch (...) {
        // An archive that cannot be read (or memory running out on a huge one)
        // leaves the entries read so far.
    }
}

}  // namespace interpreter

void entityOutput::ClearRefModuleInfo() {
    moduleFileCache().clear();
    inputCache().clear();
    g_archivesLoaded = false;
}

ParserResult entityOutput::ParserRefNode(XmlNode& statement) {
    return interpreter::guarded([&] {
        const std::wstring& fileName = attr(statement, L"fileName");
        const std::wstring& moduleName = attr(statement, L"moduleName");
        if (fileName.empty() || moduleName.empty()) throw xExpressionError(kNoNamesMessage);
        if (g_refDepth >= kMaxRefDepth) {
            // The deeper references are left out and the rest is drawn; the run
            // says that its drawing is not whole.
            if (container) {
                interpreter::addMessageOnce(*container, interpreter::kDepthMessage);
                container->cutShort = true;
            }
            throw xExpressionError(kTooDeepMessage + std::to_wstring(kMaxRefDepth));
        }
        DepthGuard depth;

        // Module file names may use either separator. Paths are UTF-8 on disk; the
        // conversion is explicit since std::filesystem would use the C locale.
        std::wstring relative = fileName;
        std::replace(relative.begin(), relative.end(), L'\\', L'/');
        const std::wstring modulePath = os::from_utf8(modulesFolder().string()) + L"/" + relative;
        const bool fromArchive = moduleCache().count(fileName) != 0;
        if (!fromArchive && !os::file_exists(std::filesystem::path(os::to_utf8(modulePath))))
            throw xExpressionError(kNoFileMessage + fileName);
        const std::wstring moduleKey =
            fromArchive ? L"zip\\" + fileName + moduleName : modulePath + moduleName;

        xExpression& caller = *expression;
        xExpression moduleExpression;
        if (const xVariant* blockScale = caller.Find(L"blockScale"))
            moduleExpression.AddVariant(blockScale->Clone());
        moduleExpression.AddVariant(new xReal(L"M_PI", std::numbers::pi));
        const std::wstring& settingsScale = attr(settings, L"drawingScale");
        if (!settingsScale.empty()) {
            try {
                moduleExpression.AddVariant(
                    new xReal(L"drawingScale", lexical_cast<double>(settingsScale)));
            } catch (const xBadLexicalCast&) {
                // A drawing scale that is no number is not passed on.
            }
        }
        XmlNode moduleSettings = settings;
        if (const std::wstring& text = attr(statement, L"drawingScale"); !text.empty()) {
            moduleExpression.AddVariant(new xReal(L"drawingScale", statement::evalDouble(caller, text)));
            moduleSettings.SetProperty(L"drawingScale", text);
        }
        if (const std::wstring& text = attr(statement, L"blockScale"); !text.empty())
            moduleExpression.AddVariant(new xReal(L"blockScale", statement::evalDouble(caller, text)));

        auto& files = moduleFileCache();
        auto cached = files.find(modulePath);
        if (cached == files.end()) {
            auto node = std::make_unique<XmlNode>();
            if (fromArchive) {
                *node = moduleCache()[fileName];
            } else if (bool nestedTooDeep = false; !node->ReadFile(modulePath, nestedTooDeep)) {
                throw xExpressionError((nestedTooDeep ? kNestedFileMessage : kUnreadableMessage) + fileName);
            }
            cached = files.emplace(modulePath, std::move(node)).first;
        }
        const XmlNode& moduleFile = *cached->second;

        const XmlNode* module = nullptr;
        for (const XmlNode& child : moduleFile.children) {
            if (child.name == L"Module" && attr(child, L"Name") == moduleName) {
                module = &child;
                break;
            }
        }
        if (!module) throw xExpressionError(kNoModuleMessage + moduleName + L"\n" + fileName);
        const XmlNode* output = lastChildNamed(*module, L"Output");
        const XmlNode* input = lastChildNamed(*module, L"Input");
        if (!output || !input) throw xExpressionError(kIncompleteMessage + moduleName + L"\n" + fileName);

        auto& inputs = inputCache();
        auto defaults = inputs.find(moduleKey);
        if (defaults == inputs.end()) {
            defaults = inputs.emplace(moduleKey, VariableList()).first;
            for (const XmlNode& declaration : input->children) {
                std::unique_ptr<xVariant> variable(ProcessXmlInput(const_cast<XmlNode&>(declaration)));
                if (!variable) continue;
                defaults->second.emplace_back(variable->Clone());
                moduleExpression.AddVariant(variable->Clone());
            }
        } else {
            for (const auto& variable : defaults->second) moduleExpression.AddVariant(variable->Clone());
        }
        // Setting up the module costs like running its declarations; a module
        // that refers to itself over and over spends the run's budget.
        if (container && !interpreter::chargeStatements(
                             *container, kRefNodeCost + static_cast<long long>(defaults->second.size())))
            return prTerminate;

        for (const XmlNode& child : statement.children) {
            if (child.name == L"property" && !attr(child, L"name").empty())
                interpreter::applyProperty(moduleSettings, child);
            else
                interpreter::declareVariable(moduleExpression, moduleExpression, child, caller);
        }

        {
            interpreter::ReferencedModuleScope scope(fileName, moduleName);
            entityOutput child(moduleExpression, moduleSettings, container);
            // The module's statements are read from the cache, which no statement changes.
            for (XmlNode& statementOfModule : const_cast<XmlNode*>(output)->children)
                if (child.Parse(statementOfModule) == prTerminate) return prTerminate;
        }

        for (const XmlNode& child : statement.children) {
            if (child.name != L"outParam") continue;
            std::wstring from = attr(child, L"from");
            std::wstring to = attr(child, L"to");
            if (trim(from).empty() || trim(to).empty()) continue;
            const xVariant* value = moduleExpression.Find(from);
            if (!value) continue;
            xVariant* copy = value->Clone();
            copy->SetName(to);
            caller.AddVariant(copy);
        }
        return prDone;
    });
}

// ---- module archives read for the module library of a plug-in --------------

bool ReadModuleArchive(const std::filesystem::path& file, std::vector<ModuleArchiveEntry>& entries) {
    try {
        std::optional<std::string> bytes = readArchiveFile(file);
        if (!bytes || bytes->size() <= 1) return false;
        unscramble(*bytes);
        unzFile archive = os::openZipInMemory(*bytes);
        if (!archive) return false;
        // All entries of one archive together stay within the size limit of
        // one module file; past it the remaining entries count as damaged.
        unsigned long long total = 0;
        for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
            unz_file_info64 info64{};
            char name[1024] = {};
            if (unzGetCurrentFileInfo64(archive, &info64, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) !=
                UNZ_OK)
                break;
            const std::size_t nameLength = std::strlen(name);
            ModuleArchiveEntry entry;
            entry.name = entryName(info64, name, nameLength);
            entry.empty = info64.uncompressed_size == 0;
            entry.folder = nameLength > 0 && (name[nameLength - 1] == '/' || name[nameLength - 1] == '\\');
            if (!entry.empty && !entry.folder) {
                if (!plausibleSize(info64, bytes->size()) || total + info64.uncompressed_size > kMaxEntrySize ||
                    !readEntry(archive, info64.uncompressed_size, entry.bytes)) {
                    entry.damaged = true;
                    entry.bytes.clear();
                } else {
                    total += info64.uncompressed_size;
                }
            }
            entries.push_back(std::move(entry));
        }
        unzClose(archive);
        return true;
    } catch (...) {
        // Memory running out on a huge archive: what was read stays.
        return false;
    }
}
