#include "SectionManager.h"

#include <set>

#include "SectionInternal.h"
#include "os/dynamic_library.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/folder.h"
#include "os/message_box.h"

namespace section_library {

namespace {
struct Collections {
    SectionLibrary gbSections;
    SectionLibrary userSections;
    std::map<std::wstring, XmlNode> sectionTemplates;
    std::vector<std::wstring> baseSectionTypes;
    // The user library file whose sections were not all taken at load
    // (some refused): it holds more than a save would write.
    std::filesystem::path userFileRefused;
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

// Reads every section of a library file into the map: each child of each
// group of the root is one section. A section with a parameter that is not a
// finite number (its own or an attached section's) is not taken: one message
// names the file, the first such section and how many there were. An
// unreadable file leaves the map as it was; so does one that is no regular
// file (a FIFO, a device, a folder), which is not even read. False when
// sections were refused.
bool loadLibraryFile(const std::filesystem::path& file, SectionLibrary& library)
{
    if (libraryFile(file).look() != os::StoreFile::State::readable) return true;
    XmlNode document;
    if (!document.ReadFile(wideOf(file))) return true;
    int refused = 0;
    std::wstring firstRefused;
    // Each type's list is made room for at once, to its size; each element
    // is let go once its record is made, so that the document and the
    // records are never held whole at once.
    std::map<std::wstring, std::size_t> counts;
    for (const XmlNode& group : document.children)
        for (const XmlNode& element : group.children) ++counts[attributeOf(element, L"type")];
    for (const auto& [type, count] : counts) {
        std::vector<section>& list = library[type];
        list.reserve(list.size() + count);
    }
    for (XmlNode& group : document.children) {
        for (XmlNode& element : group.children) {
            try {
                section record;
                const bool read = readSectionElement(record, element);
                element = XmlNode();
                if (!read) {
                    if (refused++ == 0) firstRefused = record.name;
                    continue;
                }
                section_manager::addSection(record, library);
            } catch (...) {
                // An allocation failure: skip this section and go on.
            }
        }
        std::vector<XmlNode>().swap(group.children);
    }
    if (refused > 0)
        os::message_box(nullptr,
                        L"截面库文件 " + wideOf(file.filename()) + L" 中有 " +
                            std::to_wstring(refused) + L" 个截面的参数不是数字，未读入（第一个：" +
                            firstRefused + L"）",
                        L"提示", os::box_ok);
    return refused == 0;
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
    collections().userFileRefused.clear();
    if (!loadLibraryFile(userFile, section_library::userSections()))
        collections().userFileRefused = userFile;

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
    collections().userFileRefused.clear();
    g_initDone = false;
}

void saveUserSectionsTo(const std::filesystem::path& folder)
{
    XmlNode root(kUserLibraryRoot);
    for (const auto& [type, records] : userSections()) {
        XmlNode group(type);
        for (const section& record : records) group.children.push_back(record.toXml());
        root.children.push_back(std::move(group));
    }
    const std::filesystem::path path = folder / pathOf(kUserLibraryFile);
    // What stands there is kept aside first when it holds more than the
    // sections now written: it did not read, is of another kind, or had
    // sections refused at load.
    os::StoreFile file = libraryFile(path);
    if (file.look() == os::StoreFile::State::readable) {
        XmlNode old;
        if (!old.ReadFile(wideOf(path)) || old.name != kUserLibraryRoot || collections().userFileRefused == path)
            file.damaged();
    }
    if (file.prepare_write() && root.Save(wideOf(path))) collections().userFileRefused.clear();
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
