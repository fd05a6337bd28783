#include "SectionManager.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

#include "SectionInternal.h"
#include "os/dynamic_library.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/folder.h"
#include "os/message_box.h"

namespace section_library {

namespace {

// What the user library file was when it was last read or written here.
struct UserFileSeen {
    std::filesystem::path path;      // empty: none yet
    std::optional<os::FileStamp> stamp;  // just before it was read, or as written
    // It read whole as a user library (root 自定义), or was written here.
    bool whole = false;
    // Not all its sections were taken at load (some refused, or all for
    // their memory): it holds more than a save writes, whatever it holds now.
    bool refused = false;
};

struct Collections {
    SectionLibrary gbSections;
    SectionLibrary userSections;
    std::map<std::wstring, XmlNode> sectionTemplates;
    std::vector<std::wstring> baseSectionTypes;
    UserFileSeen userFile;
};
Collections& collections()
{
    static Collections all;
    return all;
}
}  // namespace

SectionLibrary& gbSections() { return collections().gbSections; }
SectionLibrary& userSections() { return collections().userSections; }
std::map<std::wstring, XmlNode>& sectionTemplates() { return collections().sectionTemplates; }
std::vector<std::wstring>& baseSectionTypes() { return collections().baseSectionTypes; }

}  // namespace section_library

SectionLibrary& section_manager::gbSections = section_library::gbSections();
SectionLibrary& section_manager::userSections = section_library::userSections();
std::map<std::wstring, XmlNode>& section_manager::sectionTemplates =
    section_library::sectionTemplates();
std::vector<std::wstring>& section_manager::baseSectionTypes = section_library::baseSectionTypes();

namespace {

const wchar_t* const kGbLibraryFile = L"Sections/截面库_GB.xml";
const wchar_t* const kUserLibraryFile = L"Sections/截面库_自定义.xml";
const wchar_t* const kUserLibraryRoot = L"自定义";

// The fourteen base section types, in their fixed order.
const wchar_t* const kBaseSectionTypes[] = {
    L"矩形截面", L"矩形管",   L"圆管",   L"圆钢",       L"热轧H型钢",
    L"焊接H型钢", L"工字钢",   L"角钢",   L"槽钢",       L"热轧T型钢",
    L"C型钢",    L"卷边C型钢", L"卷边Z型钢", L"斜卷边Z型钢",
};

bool g_initDone = false;

// Paths hold UTF-8 bytes: converting wide texts through the C library's
// locale would fail for the Chinese file names.
std::filesystem::path pathOf(const std::wstring& text)
{
    return std::filesystem::path(os::to_utf8(text));
}

std::wstring wideOf(const std::filesystem::path& path) { return os::from_utf8(path.string()); }

struct BaseTypeSet {
    bool filled = false;
    std::set<std::wstring> types;
};
BaseTypeSet& baseTypeSet()
{
    static BaseTypeSet set;
    return set;
}

os::StoreFile libraryFile(const std::filesystem::path& file)
{
    return os::StoreFile(file, "section library file", std::size_t(64) << 20);
}


std::size_t heapBlock(std::size_t n) { return XmlNode::HeapBlockBytes(n); }

// A node of a std::map: its colour and three links, then its value.
template <typename Map>
std::size_t mapNodeBytes()
{
    return heapBlock(4 * sizeof(void*) + sizeof(typename Map::value_type));
}

// A text copied into a record.
std::size_t textBytes(const std::wstring& text) { return XmlNode::CopiedTextBytes(text.size()); }

// The heap memory of the record read from a section element (its place in
// a list aside).
std::size_t recordHeapBytes(const XmlNode& element)
{
    const std::size_t paramBytes = mapNodeBytes<std::map<std::wstring, section::Param>>();
    std::size_t bytes = textBytes(attributeOf(element, L"name")) + textBytes(attributeOf(element, L"type")) +
                        textBytes(attributeOf(element, L"detailType")) +
                        textBytes(attributeOf(element, L"libName"));
    for (const XmlNode& child : element.children) {
        if (child.name == L"section") {
            const std::wstring& innerName = attributeOf(child, L"innerName");
            if (innerName.empty()) continue;
            bytes += paramBytes + textBytes(innerName) + heapBlock(sizeof(section)) + recordHeapBytes(child);
        } else if (child.name != L"property") {
            bytes += paramBytes + textBytes(child.name);
        }
    }
    return bytes;
}

// The memory the records of a library document take, estimated from the
// document before they are made, with what is kept of the document beside
// them. An upper bound: every numeric child counts as a parameter, every
// run of sections of one type as a list of its own. Library records carry
// no computed properties.
std::size_t recordMemoryOf(const XmlNode& document)
{
    std::size_t bytes = 0;
    std::size_t largestGroup = 0;
    const std::wstring* runType = nullptr;
    for (const XmlNode& group : document.children) {
        largestGroup = std::max(largestGroup, heapBlock(group.children.capacity() * sizeof(XmlNode)));
        for (const XmlNode& element : group.children) {
            const std::wstring& type = attributeOf(element, L"type");
            if (!runType || *runType != type) bytes += mapNodeBytes<SectionLibrary>() + textBytes(type);
            runType = &type;
            bytes += sizeof(section) + recordHeapBytes(element);
        }
    }
    // The elements of a group are let go one by one, the group's list of
    // them once all are read.
    return bytes + largestGroup;
}

// How a library file was read.
struct LibraryRead {
    std::optional<os::FileStamp> stamp;  // the file just before it was read
    bool read = false;      // the document read and its records were made
    std::wstring root;      // the document's root element
    bool refused = false;   // some or all of its sections were not taken
};

// Reads every section of a library file into the map: each child of each
// group of the root is one section. A section with a parameter that is not a
// finite number (its own or an attached section's) is not taken: one message
// names the file, the first such section and how many there were. An
// unreadable file leaves the map as it was; so does one that is no regular
// file (a FIFO, a device, a folder), which is not even read, and one whose
// records would take more memory than the XML reader allows for its size,
// which is said as the reader says it.
LibraryRead loadLibraryFile(const std::filesystem::path& file, SectionLibrary& library)
{
    LibraryRead result;
    if (libraryFile(file).look() != os::StoreFile::State::readable) return result;
    result.stamp = os::file_stamp(file);
    XmlNode document;
    if (!document.ReadFile(wideOf(file))) return result;
    result.root = document.name;
    const std::size_t allowed = XmlNode::MemoryAllowed(result.stamp ? result.stamp->size : 0);
    if (recordMemoryOf(document) > allowed) {
        XmlNode::SayTooMuchMemory("Section library file", wideOf(file), "sections", allowed);
        result.refused = true;
        return result;
    }
    result.read = true;
    int refused = 0;
    std::wstring firstRefused;
    // Each type's list is made room for at once, to its size; each element
    // is let go once its record is made, so that the document and the
    // records are never held whole at once.
    {
        std::map<std::wstring, std::size_t> counts;
        for (const XmlNode& group : document.children)
            for (const XmlNode& element : group.children) ++counts[attributeOf(element, L"type")];
        for (const auto& [type, count] : counts) {
            std::vector<section>& list = library[type];
            list.reserve(list.size() + count);
        }
    }
    for (XmlNode& group : document.children) {
        for (XmlNode& element : group.children) {
            try {
                section record;
                const bool read = readSectionElement(record, element, false);
                element = XmlNode();
                if (!read) {
                    if (refused++ == 0) firstRefused = record.name;
                    continue;
                }
                std::vector<section>& list = library[record.type];
                list.push_back(std::move(record));
            } catch (...) {
                // An allocation failure: skip this section and go on.
            }
        }
        std::vector<XmlNode>().swap(group.children);
    }
    if (refused > 0) {
        result.refused = true;
        os::message_box(nullptr,
                        L"截面库文件 " + wideOf(file.filename()) + L" 中有 " +
                            std::to_wstring(refused) + L" 个截面的参数不是数字，未读入（第一个：" +
                            firstRefused + L"）",
                        L"提示", os::box_ok);
    }
    return result;
}

}  // namespace

namespace section_library {

std::filesystem::path libraryFolder()
{
    return os::library_path_of(reinterpret_cast<const void*>(&section_manager::init))
        .parent_path();
}

void loadFrom(const std::filesystem::path& folder)
{
    loadLibraryFile(folder / pathOf(kGbLibraryFile), section_library::gbSections());
    const std::filesystem::path userFile = folder / pathOf(kUserLibraryFile);
    collections().userFile = UserFileSeen{};
    const LibraryRead user = loadLibraryFile(userFile, section_library::userSections());
    collections().userFile =
        UserFileSeen{userFile, user.stamp, user.read && user.root == kUserLibraryRoot, user.refused};

    for (const auto& file : os::list_folder(folder / "Templates", L"*.xml")) {
        try {
            XmlNode document;
            if (!document.ReadFile(wideOf(file))) continue;
            if (document.name != L"section") continue;
            const std::wstring type = attributeOf(document, L"type");
            if (type.empty()) continue;
            section_library::sectionTemplates()[type] = std::move(document);
        } catch (...) {
            // An allocation failure: skip this template and go on.
        }
    }

    for (const wchar_t* type : kBaseSectionTypes)
        if (section_library::sectionTemplates().count(type))
            section_library::baseSectionTypes().push_back(type);
}

void reset()
{
    section_library::gbSections().clear();
    section_library::userSections().clear();
    section_library::sectionTemplates().clear();
    section_library::baseSectionTypes().clear();
    baseTypeSet() = BaseTypeSet();
    collections().userFile = UserFileSeen{};
    g_initDone = false;
}

namespace {

// Whether the user library file at `path` holds more than a save writes:
// what was seen when it was last read or written here while it is unchanged
// since, else what it holds now (read again).
bool holdsMoreThanWritten(const std::filesystem::path& path)
{
    const UserFileSeen& seen = collections().userFile;
    if (seen.path == path) {
        if (seen.refused) return true;
        if (seen.stamp && seen.stamp == os::file_stamp(path)) return !seen.whole;
    }
    XmlNode old;
    if (!old.ReadFile(wideOf(path)) || old.name != kUserLibraryRoot) return true;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return recordMemoryOf(old) > XmlNode::MemoryAllowed(error ? 0 : size);
}

// Writes the user sections as XmlNode::Save writes the document of them
// (root 自定义, one group per type named by it, each record's element form
// in it), one record at a time, so that no document of them all is made.
bool writeUserLibrary(os::AtomicFile& out)
{
    XmlWriter writer(out);
    writer.Open(XmlNode(kUserLibraryRoot));
    for (const auto& [type, records] : userSections()) {
        writer.Open(XmlNode(type));
        for (const section& record : records) writer.Write(record.toXml());
        writer.Close();
    }
    return writer.Finish();
}

}  // namespace

void saveUserSectionsTo(const std::filesystem::path& folder)
{
    const std::filesystem::path path = folder / pathOf(kUserLibraryFile);
    // What stands there is kept aside first when it holds more than the
    // sections now written: it did not read, is of another kind, or had
    // sections refused at load.
    os::StoreFile file = libraryFile(path);
    if (file.look() == os::StoreFile::State::readable && holdsMoreThanWritten(path)) file.damaged();
    if (!file.prepare_write()) return;
    os::AtomicFile out(path);
    if (!writeUserLibrary(out)) return;
    // The file as written, seen before it is put in place (nothing changes
    // it then), so that the next save knows it without reading it.
    const std::optional<os::FileStamp> written = os::file_stamp(out.stream());
    if (out.commit()) collections().userFile = UserFileSeen{path, written, true, false};
}

}  // namespace section_library

section_manager& section_manager::operator=(const section_manager&) { return *this; }

void section_manager::init()
{
    if (g_initDone) return;
    g_initDone = true;
    try {
        section_library::loadFrom(section_library::libraryFolder());
    } catch (...) {
        // Nothing leaves the library; what was loaded stays.
    }
}

void section_manager::saveUserSections()
{
    try {
        section_library::saveUserSectionsTo(section_library::libraryFolder());
    } catch (...) {
        // Reports nothing, as for a file that cannot be written.
    }
}

void section_manager::addSection(const section& record, SectionLibrary& library)
{
    library[record.type].push_back(record);
}

bool section_manager::isBaseSectionType(const std::wstring& type)
{
    BaseTypeSet& set = baseTypeSet();
    if (!set.filled) {
        const std::vector<std::wstring>& types = section_library::baseSectionTypes();
        set.types.insert(types.begin(), types.end());
        set.filled = true;
    }
    return set.types.count(type) != 0;
}
