// Loading the section library files and templates.
#include <gtest/gtest.h>

#include <filesystem>

#include "SectionInternal.h"
#include "SectionManager.h"
#include "os/message_box.h"
#include "SectionTestSupport.h"
#include "DamagedFile.h"
#include "FileBytes.h"
#include "TestFolders.h"
#include "os/codepage.h"
#include "os/notice.h"

namespace {

namespace fs = std::filesystem;

fs::path fixture(const char* name) { return fs::path(QB_TEST_DATA) / name; }

std::vector<std::wstring> namesOf(const std::vector<section>& records)
{
    std::vector<std::wstring> names;
    for (const section& record : records) names.push_back(record.name);
    return names;
}

class SectionLibraryLoad : public ::testing::Test {
protected:
    void SetUp() override { section_library::reset(); }
    void TearDown() override { section_library::reset(); }
};

TEST_F(SectionLibraryLoad, FilesRecordsUnderTheirOwnTypeInFileOrder)
{
    section_library::loadFrom(fixture("library"));
    const auto& gb = section_manager::gbSections;
    // The group name is not read: the I-beam in group "misfiled" is filed as 工字钢.
    ASSERT_EQ(gb.count(L"工字钢"), 1u);
    EXPECT_EQ(namesOf(gb.at(L"工字钢")), std::vector<std::wstring>{L"200x100x7x11.4x9x4.5"});
    // Any child of a group is a section; one without a type goes under the empty type.
    ASSERT_EQ(gb.count(L""), 1u);
    EXPECT_EQ(gb.at(L"")[0].name, L"untyped");
    // Library records carry parameters but no properties: templates load later.
    const section& first = gb.at(L"矩形截面")[0];
    EXPECT_EQ(std::get<double>(first.params.at(L"h")), 200);
    EXPECT_TRUE(first.props.empty());

    ASSERT_EQ(section_manager::userSections.count(L"矩形截面"), 1u);
    EXPECT_EQ(section_manager::userSections.at(L"矩形截面")[0].name, L"mine");
}

// A section with a parameter that is not a finite number, its own or one of
// an attached section, is not taken; one message names the file, the first
// such section and their count.
TEST_F(SectionLibraryLoad, SectionWithANumberThatIsNotANumberIsSkipped)
{
    os::clear_message_box_record();
    section_library::loadFrom(fixture("library"));
    EXPECT_EQ(namesOf(section_manager::gbSections.at(L"矩形截面")),
              (std::vector<std::wstring>{L"100x200", L"50x80"}));
    const auto boxes = os::message_box_record();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(L"截面库_GB.xml"), std::wstring::npos);
    EXPECT_NE(boxes[0].text.find(L" 3 "), std::wstring::npos);
    EXPECT_NE(boxes[0].text.find(L"bad"), std::wstring::npos);
}

TEST_F(SectionLibraryLoad, TemplatesByTypeLaterFileWinsOddFilesIgnored)
{
    section_library::loadFrom(fixture("library"));
    const auto& templates = section_manager::sectionTemplates;
    // Other root names, an empty type, malformed XML and other extensions are skipped.
    std::vector<std::wstring> types;
    for (const auto& entry : templates) types.push_back(entry.first);
    EXPECT_EQ(types, (std::vector<std::wstring>{L"工字钢", L"矩形截面"}));
    // Two templates of one type: the one listed last wins.
    XmlNode tmpl = templates.at(L"矩形截面");
    ReportedProps props;
    XmlNode element(L"section");
    FreeSection(CreateSection(tmpl, element, props.callback()));
    EXPECT_EQ(std::get<std::wstring>(props.byIndex[0][L"source"].value), L"second");
    // Base types in the fixed order, whatever the order of the files.
    EXPECT_EQ(section_manager::baseSectionTypes,
              (std::vector<std::wstring>{L"矩形截面", L"工字钢"}));
    EXPECT_TRUE(section_manager::isBaseSectionType(L"工字钢"));
    EXPECT_FALSE(section_manager::isBaseSectionType(L"圆钢"));
}

TEST_F(SectionLibraryLoad, MissingFilesLeaveTheirMapsEmpty)
{
    section_library::loadFrom(fixture("gbonly"));
    EXPECT_FALSE(section_manager::gbSections.empty());
    EXPECT_TRUE(section_manager::userSections.empty());
    EXPECT_TRUE(section_manager::sectionTemplates.empty());
    EXPECT_TRUE(section_manager::baseSectionTypes.empty());
    EXPECT_FALSE(section_manager::isBaseSectionType(L"矩形截面"));

    section_library::reset();
    section_library::loadFrom(fixture("no such folder"));
    EXPECT_TRUE(section_manager::gbSections.empty());
}

TEST_F(SectionLibraryLoad, MalformedLibraryFileIsSkippedTheOtherStillLoads)
{
    section_library::loadFrom(fixture("broken"));
    EXPECT_TRUE(section_manager::gbSections.empty());
    EXPECT_EQ(section_manager::userSections.size(), 1u);
}

TEST_F(SectionLibraryLoad, BaseTypeSetIsTakenAtTheFirstQuestion)
{
    section_library::loadFrom(fixture("library"));
    EXPECT_TRUE(section_manager::isBaseSectionType(L"矩形截面"));
    section_manager::baseSectionTypes.push_back(L"圆钢");
    EXPECT_FALSE(section_manager::isBaseSectionType(L"圆钢"));
}

TEST_F(SectionLibraryLoad, InitLoadsOnceBesideTheLibrary)
{
    section_manager::init();
    section record;
    record.name = L"added";
    record.type = L"圆钢";
    section_manager::addSection(record, section_manager::userSections);
    section_manager::init();  // a second call reads nothing and changes nothing
    ASSERT_EQ(section_manager::userSections.count(L"圆钢"), 1u);
    EXPECT_EQ(section_manager::userSections.at(L"圆钢").size(), 1u);
}

TEST_F(SectionLibraryLoad, SavedUserSectionsReadBackTheSame)
{
    const fs::path folder = section_library::libraryFolder();
    const fs::path sections = folder / "Sections";
    fs::create_directories(sections);

    section a;
    a.name = L"100x200";
    a.type = L"矩形截面";
    a.params[L"w"] = 100.0;
    a.params[L"h"] = 200.0;
    section b = a;
    b.name = L"tube";
    b.type = L"圆管";
    b.params = {{L"d", 60.0}, {L"t", 3.5}};
    section_manager::addSection(a, section_manager::userSections);
    section_manager::addSection(b, section_manager::userSections);
    section_manager::addSection(a, section_manager::userSections);
    section_manager::saveUserSections();
    const SectionLibrary saved = section_manager::userSections;

    section_library::reset();
    section_library::loadFrom(folder);
    const SectionLibrary& read = section_manager::userSections;
    ASSERT_EQ(read.size(), saved.size());
    for (const auto& [type, records] : saved) {
        ASSERT_EQ(read.at(type).size(), records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(read.at(type)[i].name, records[i].name);
            EXPECT_EQ(read.at(type)[i].params, records[i].params);
        }
    }
    XmlNode document;
    ASSERT_TRUE(document.ReadFile(os::from_utf8((sections / "截面库_自定义.xml").string())));
    EXPECT_EQ(document.name, L"自定义");
    fs::remove_all(sections);
}

// The user library in each form it cannot be read in: loading neither hangs
// nor takes anything from it, and saving never replaces it with less: a
// file that holds bytes is kept aside first, a FIFO, a device or a folder
// is not written at all.
class UserLibraryDamage : public SectionLibraryLoad, public ::testing::WithParamInterface<qb_test::Damage> {};

TEST_P(UserLibraryDamage, IsKeptAsideOrLeftAloneAtSave)
{
    qb_test::TempFolder folder;
    const fs::path file = folder.path() / "Sections" / "截面库_自定义.xml";
    const std::string good =
        "<自定义><矩形截面><section name=\"mine\" type=\"矩形截面\"><w>1</w><h>2</h></section></矩形截面></自定义>\n";
    const std::string otherRoot =
        "<其它><矩形截面><section name=\"mine\" type=\"矩形截面\"><w>1</w><h>2</h></section></矩形截面></其它>\n";
    qb_test::makeDamaged(file, GetParam(), good, otherRoot);
    const std::string before = qb_test::whatStandsAt(file);

    section_library::loadFrom(folder.path());
    const bool otherKind = GetParam() == qb_test::Damage::wrong_root;
    EXPECT_EQ(section_manager::userSections.count(L"矩形截面"), otherKind ? 1u : 0u);
    section added;
    added.name = L"added";
    added.type = L"圆钢";
    added.params[L"d"] = 20.0;
    section_manager::addSection(added, section_manager::userSections);
    section_library::saveUserSectionsTo(folder.path());

    const fs::path kept = file.string() + ".damaged";
    if (qb_test::holdsBytes(GetParam())) {
        EXPECT_EQ(qb_test::readBytes(kept), before);
        section_library::reset();
        section_library::loadFrom(folder.path());
        EXPECT_EQ(section_manager::userSections.count(L"圆钢"), 1u);
        EXPECT_EQ(section_manager::userSections.count(L"矩形截面"), otherKind ? 1u : 0u);
    } else {
        EXPECT_EQ(qb_test::whatStandsAt(file), before);
        EXPECT_FALSE(fs::exists(kept));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, UserLibraryDamage, ::testing::ValuesIn(qb_test::allDamages()),
                         [](const auto& i) { return qb_test::damageName(i.param); });

// Sections refused at load are still in the file: it is kept aside before
// the save writes the others.
TEST_F(SectionLibraryLoad, AUserLibraryWithRefusedSectionsIsKeptAsideAtSave)
{
    qb_test::TempFolder folder;
    const fs::path file = folder.path() / "Sections" / "截面库_自定义.xml";
    const std::string bytes =
        "<自定义><矩形截面><section name=\"ok\" type=\"矩形截面\"><w>1</w><h>2</h></section>"
        "<section name=\"endless\" type=\"矩形截面\"><w>inf</w><h>2</h></section></矩形截面></自定义>\n";
    qb_test::writeBytes(file, bytes);
    section_library::loadFrom(folder.path());
    ASSERT_EQ(section_manager::userSections.at(L"矩形截面").size(), 1u);
    section_library::saveUserSectionsTo(folder.path());
    EXPECT_EQ(qb_test::readBytes(file.string() + ".damaged"), bytes);
    // A second save has nothing more to keep.
    section_library::saveUserSectionsTo(folder.path());
    EXPECT_FALSE(fs::exists(file.string() + ".damaged-2"));
}

// The user library is written one record at a time, byte for byte as
// XmlNode::Save writes the whole document of the same records.
class UserLibraryWrite : public SectionLibraryLoad, public ::testing::WithParamInterface<int> {};

SectionLibrary userLibraryCase(int which)
{
    SectionLibrary library;
    if (which == 0) return library;  // nothing: the root alone
    section inner;
    inner.name = L"圆30 & <x>";
    inner.type = L"圆钢";
    inner.params[L"d"] = 30.0;
    section deeper = inner;
    deeper.name = L"deeper";
    inner.params[L"core"] = deeper;
    section a;
    a.name = L"100x200";
    a.type = L"矩形截面";
    a.detailType = L"quote \" apostrophe ' tab\t cr\r lf\n";
    a.libName = L"GB/T 706";
    a.params = {{L"w", 100.0}, {L"h", 0.1 + 0.2}, {L"inner", inner}, {L"tiny", 1e-300}};
    section bare;
    bare.name = L"bare";
    section untyped;
    untyped.name = L"untyped";
    untyped.params[L""] = 1.0;  // a nameless parameter is written as it stands
    library[L"矩形截面"] = {a, bare, a};
    library[L"圆管"] = {};       // an emptied type
    library[L""] = {untyped};
    return library;
}

TEST_P(UserLibraryWrite, SameBytesAsTheWholeDocumentSaved)
{
    qb_test::TempFolder folder;
    fs::create_directories(folder.path() / "Sections");
    section_manager::userSections = userLibraryCase(GetParam());
    section_library::saveUserSectionsTo(folder.path());

    XmlNode root(L"自定义");
    for (const auto& [type, records] : section_manager::userSections) {
        XmlNode group(type);
        for (const section& record : records) group.children.push_back(record.toXml());
        root.children.push_back(std::move(group));
    }
    const fs::path expected = folder.path() / "expected.xml";
    ASSERT_TRUE(root.Save(os::from_utf8(expected.string())));
    EXPECT_EQ(qb_test::readBytes(folder.path() / "Sections" / "截面库_自定义.xml"), qb_test::readBytes(expected));
}

INSTANTIATE_TEST_SUITE_P(Libraries, UserLibraryWrite, ::testing::Values(0, 1));

// A library whose records would take more memory than the XML reader allows
// for the file's size (empty elements, each a whole record) is refused as
// the reader refuses a file, and a refused user library is kept aside
// before a save writes less; a smaller one of the same kind loads.
struct DenseCase {
    int elements;
    bool refused;
};

class DenseUserLibrary : public SectionLibraryLoad, public ::testing::WithParamInterface<DenseCase> {};

TEST_P(DenseUserLibrary, IsRefusedBeyondItsSizeAndThenKeptAsideAtSave)
{
    qb_test::TempFolder folder;
    const fs::path file = folder.path() / "Sections" / "截面库_自定义.xml";
    std::string bytes = "<自定义><g>";
    for (int i = 0; i < GetParam().elements; ++i) bytes += "<s/>";
    bytes += "</g></自定义>";
    qb_test::writeBytes(file, bytes);
    os::clear_notice_record();
    section_library::loadFrom(folder.path());
    const std::vector<std::string> notices = os::notice_record();
    if (!GetParam().refused) {
        ASSERT_EQ(section_manager::userSections.count(L""), 1u);
        EXPECT_EQ(section_manager::userSections.at(L"").size(), static_cast<std::size_t>(GetParam().elements));
        EXPECT_TRUE(notices.empty());
        return;
    }
    EXPECT_TRUE(section_manager::userSections.empty());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("Section library file " + file.string() + " holds more sections than its size allows"),
              std::string::npos);

    section added;
    added.name = L"added";
    added.type = L"圆钢";
    section_manager::addSection(added, section_manager::userSections);
    section_library::saveUserSectionsTo(folder.path());
    EXPECT_EQ(qb_test::readBytes(file.string() + ".damaged"), bytes);
    section_library::reset();
    section_library::loadFrom(folder.path());
    EXPECT_EQ(section_manager::userSections.count(L"圆钢"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DenseUserLibrary,
                         ::testing::Values(DenseCase{2'000, false}, DenseCase{20'000, true}),
                         [](const auto& i) { return std::to_string(i.param.elements); });

// What the user library file was at load decides at the save only while the
// file is unchanged: one changed since is looked at as it is now.
TEST_F(SectionLibraryLoad, AUserLibraryChangedSinceLoadIsJudgedAsItIsNow)
{
    qb_test::TempFolder folder;
    const fs::path file = folder.path() / "Sections" / "截面库_自定义.xml";
    const fs::path kept = file.string() + ".damaged";
    const std::string good =
        "<自定义><矩形截面><section name=\"mine\" type=\"矩形截面\"><w>1</w><h>2</h></section></矩形截面></自定义>\n";

    // Read whole, then cut short by another program: kept aside.
    qb_test::writeBytes(file, good);
    section_library::loadFrom(folder.path());
    const std::string cut = good.substr(0, good.size() - 9);
    qb_test::writeBytes(file, cut);
    section_library::saveUserSectionsTo(folder.path());
    EXPECT_EQ(qb_test::readBytes(kept), cut);
    // What this save wrote is known: the next save keeps nothing more.
    section_library::saveUserSectionsTo(folder.path());
    EXPECT_FALSE(fs::exists(kept.string() + "-2"));

    // Cut short at load, then mended by another program: written over.
    fs::remove(kept);
    section_library::reset();
    qb_test::writeBytes(file, cut);
    section_library::loadFrom(folder.path());
    EXPECT_TRUE(section_manager::userSections.empty());
    qb_test::writeBytes(file, good + "<!-- mended -->\n");
    section_library::saveUserSectionsTo(folder.path());
    EXPECT_FALSE(fs::exists(kept));

    // Replaced since by one whose sections a load would refuse for their
    // memory: kept aside.
    std::string dense = "<自定义><g>";
    for (int i = 0; i < 20'000; ++i) dense += "<s/>";
    dense += "</g></自定义>";
    qb_test::writeBytes(file, dense);
    section_library::saveUserSectionsTo(folder.path());
    EXPECT_EQ(qb_test::readBytes(kept), dense);
}

}  // namespace
