// The settings store: reading Vantrel.xml into the node, the rows the dialog
// shows, and the write-back (what it rewrites, what it keeps, when it saves).
#include "VantrelStore.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include <gtest/gtest.h>
#include <morvask/TextFunctions.h>
#include <os/codepage.h>
#include <os/notice.h>

#include "DamagedFile.h"
#include "TempFolder.h"

namespace fs = std::filesystem;
using vantrel::CategoryRow;

namespace {

std::wstring Wide(const fs::path& p) { return os::from_utf8(p.string()); }

fs::path Fixture(const char* name) { return fs::path(QB_TEST_DATA) / name; }

// The fixture file copied to <temp>/Vantrel.xml.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.path().empty());
    file = temp.path() / "Vantrel.xml";
    fs::copy_file(Fixture("settings.xml"), file);
  }

  XmlNode ReadBack() const {
    XmlNode read;
    EXPECT_TRUE(read.ReadFile(Wide(file)));
    return read;
  }

  // The names in the folder: no write leaves a temporary file behind.
  std::set<std::string> Beside() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp.path())) names.insert(entry.path().filename().string());
    return names;
  }

  TempFolder temp;
  fs::path file;
};

}  // namespace

// ---- loading -------------------------------------------------------------

TEST_F(SettingsFileTest, LoadsRootAndCategoriesInDocumentOrder) {
  XmlNode node;
  vantrel::LoadIfEmpty(node, Wide(file));

  EXPECT_EQ(node.name, L"settings");
  EXPECT_EQ(node.GetProperty(L"drawingScale"), L"50");
  ASSERT_EQ(node.children.size(), 3u);
  EXPECT_EQ(node.children[0].GetProperty(L"name"), L"构件轮廓");
  EXPECT_EQ(node.children[1].GetProperty(L"name"), L"螺栓孔");
  EXPECT_EQ(node.children[2].GetProperty(L"name"), L"尺寸标注");
  EXPECT_EQ(node.children[2].name, L"item");  // element names are not looked at
}

TEST_F(SettingsFileTest, NodeWithCategoriesIsNotReadAgain) {
  XmlNode node;
  vantrel::LoadIfEmpty(node, Wide(file));
  WriteBytes(file, "<other drawingScale=\"7\"><c name=\"x\"/></other>");

  vantrel::LoadIfEmpty(node, Wide(file));

  EXPECT_EQ(node.name, L"settings");
  EXPECT_EQ(node.GetProperty(L"drawingScale"), L"50");
  EXPECT_EQ(node.children.size(), 3u);
}

TEST_F(SettingsFileTest, EmptyNodeIsReadAgainUntilItHasCategories) {
  XmlNode node;
  fs::remove(file);
  vantrel::LoadIfEmpty(node, Wide(file));  // missing: stays empty, no throw
  EXPECT_TRUE(node.name.empty());
  EXPECT_TRUE(node.children.empty());
  EXPECT_EQ(node.GetProperty(L"drawingScale"), L"");

  WriteBytes(file, "<settings drawingScale=\"10\"/>");
  vantrel::LoadIfEmpty(node, Wide(file));  // a root without categories ...
  EXPECT_EQ(node.GetProperty(L"drawingScale"), L"10");
  EXPECT_TRUE(node.children.empty());

  WriteBytes(file, "<settings drawingScale=\"20\"><c name=\"x\"/></settings>");
  vantrel::LoadIfEmpty(node, Wide(file));  // ... is read again at the next call
  EXPECT_EQ(node.GetProperty(L"drawingScale"), L"20");
  EXPECT_EQ(node.children.size(), 1u);
}

TEST_F(SettingsFileTest, MalformedOrUnreadableFileGivesEmptyNode) {
  XmlNode node;
  fs::copy_file(Fixture("broken.xml"), file, fs::copy_options::overwrite_existing);
  vantrel::LoadIfEmpty(node, Wide(file));
  EXPECT_TRUE(node.name.empty());
  EXPECT_TRUE(node.children.empty());

  vantrel::LoadIfEmpty(node, Wide(temp.path()));  // a folder, not a file
  EXPECT_TRUE(node.name.empty());
  EXPECT_TRUE(node.children.empty());
}

TEST(SettingsPath, IsVantrelXmlBesideTheLibraryFile) {
  fs::path path = vantrel::SettingsFilePath();
  EXPECT_EQ(path.filename(), "Vantrel.xml");
  // This code is linked into the test program, so "beside the library" is
  // the program's own folder.
  EXPECT_EQ(path.parent_path(), fs::canonical("/proc/self/exe").parent_path());
}

// ---- rows ----------------------------------------------------------------

TEST_F(SettingsFileTest, RowsTakeTextsAsWrittenAndNumbersWhereTheyParse) {
  XmlNode node;
  vantrel::LoadIfEmpty(node, Wide(file));
  std::vector<CategoryRow> rows = vantrel::ReadCategoryRows(node);

  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, L"构件轮廓");
  EXPECT_EQ(rows[0].layer, L"钢构件");
  EXPECT_EQ(rows[0].color, 4);
  EXPECT_EQ(rows[0].lineStyle, L"实线");
  EXPECT_DOUBLE_EQ(rows[0].lineWidthBase, 0.5);
  EXPECT_EQ(rows[0].lineWidthType, L"粗");
  EXPECT_DOUBLE_EQ(rows[0].textHeight, 3.5);
  EXPECT_DOUBLE_EQ(rows[0].textWidthFactor, 0.7);
  EXPECT_EQ(rows[1].color, 0);  // "255,0,0" is no colour index
  EXPECT_EQ(rows[2].lineStyle, L"");
  EXPECT_DOUBLE_EQ(rows[2].textHeight, 0);
  // Reading leaves absent attributes absent.
  EXPECT_FALSE(node.children[2].HasProperty(L"lineStyle"));
}

// ---- write-back ----------------------------------------------------------

TEST_F(SettingsFileTest, WriteBackRewritesEditedValuesAndKeepsEverythingElse) {
  XmlNode node;
  vantrel::LoadIfEmpty(node, Wide(file));
  const XmlNode original = node;
  std::vector<CategoryRow> rows = vantrel::ReadCategoryRows(node);
  rows[0].name = L"改名";  // never written
  rows[0].layer = L"A-1.2 (x)";
  rows[0].color = 30;
  rows[0].lineStyle = L"虚线";
  rows[0].lineWidthBase = 0.25;
  rows[0].lineWidthType = L"中粗";
  rows[0].textHeight = 5;
  rows[0].textWidthFactor = 0.8;
  rows[2].textHeight = 2.5;

  ASSERT_TRUE(vantrel::WriteBack(node, Wide(file), 200, rows));

  XmlNode read = ReadBack();
  EXPECT_EQ(read.GetContent(), node.GetContent());  // the file holds the node
  EXPECT_EQ(read.name, L"settings");
  EXPECT_EQ(read.GetProperty(L"drawingScale"), L"200");
  EXPECT_EQ(read.GetProperty(L"version"), L"2");
  ASSERT_EQ(read.children.size(), 3u);

  const XmlNode& member = read.children[0];
  EXPECT_EQ(member.GetProperty(L"name"), L"构件轮廓");
  EXPECT_EQ(member.GetProperty(L"layer"), L"A12x");
  EXPECT_EQ(member.GetProperty(L"color"), L"30");
  EXPECT_EQ(member.GetProperty(L"lineStyle"), L"虚线");
  EXPECT_EQ(member.GetProperty(L"lineWidthBase"), L"0.25");
  EXPECT_EQ(member.GetProperty(L"lineWidthType"), L"中粗");
  EXPECT_EQ(member.GetProperty(L"textHeight"), L"5");
  EXPECT_EQ(member.GetProperty(L"textWidthFactor"), L"0.8");
  EXPECT_EQ(member.GetProperty(L"note"), L"主结构");

  // A category the user did not edit stays as read: a true colour (shown
  // as 0) stays, the point settings too.
  EXPECT_EQ(read.children[1].properties, original.children[1].properties);
  EXPECT_EQ(read.children[1].GetProperty(L"color"), L"255,0,0");

  // A category lacking attributes gets the edited one added, no other; its
  // element name and child elements stay.
  const XmlNode& dims = read.children[2];
  EXPECT_EQ(dims.name, L"item");
  EXPECT_EQ(dims.GetProperty(L"name"), L"尺寸标注");
  EXPECT_EQ(dims.GetProperty(L"layer"), L"尺寸");
  EXPECT_EQ(dims.GetProperty(L"textHeight"), L"2.5");
  EXPECT_FALSE(dims.HasProperty(L"lineStyle"));
  ASSERT_EQ(dims.children.size(), 1u);
  EXPECT_EQ(dims.children[0].GetProperty(L"kind"), L"kept");
}

TEST_F(SettingsFileTest, WriteBackPairsRowsWithCategoriesAndAddsNone) {
  XmlNode node;
  vantrel::LoadIfEmpty(node, Wide(file));
  const XmlNode original = node;
  std::vector<CategoryRow> rows = vantrel::ReadCategoryRows(node);

  // Fewer rows than categories: the rest stay exactly as read.
  std::vector<CategoryRow> one(rows.begin(), rows.begin() + 1);
  one[0].layer = L"新层";
  ASSERT_TRUE(vantrel::WriteBack(node, Wide(file), 100, one));
  XmlNode read = ReadBack();
  EXPECT_EQ(read.children[0].GetProperty(L"layer"), L"新层");
  EXPECT_EQ(read.children[1].properties, original.children[1].properties);
  EXPECT_EQ(read.children[2].properties, original.children[2].properties);

  // More rows than categories: nothing is added.
  rows.resize(5);
  ASSERT_TRUE(vantrel::WriteBack(node, Wide(file), 100, rows));
  EXPECT_EQ(ReadBack().children.size(), 3u);
}

TEST_F(SettingsFileTest, ScaleIsStoredOnlyInsideTheOpenRange) {
  struct Case {
    double scale;
    const wchar_t* stored;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0, L"50"},          {-5, L"50"},   {100000, L"50"}, {1e9, L"50"},
      {inf, L"50"},        {nan, L"50"},  {99999.5, L"99999.5"},
      {0.001, L"0.001"},   {1, L"1"},     {150, L"150"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    fs::copy_file(Fixture("settings.xml"), file, fs::copy_options::overwrite_existing);
    XmlNode node;
    vantrel::LoadIfEmpty(node, Wide(file));
    std::vector<CategoryRow> rows = vantrel::ReadCategoryRows(node);
    rows[0].layer = L"改过";

    // The categories are saved whether or not the scale is taken.
    EXPECT_TRUE(vantrel::WriteBack(node, Wide(file), c.scale, rows));
    XmlNode read = ReadBack();
    EXPECT_EQ(read.GetProperty(L"drawingScale"), c.stored);
    EXPECT_EQ(read.children[0].GetProperty(L"layer"), L"改过");
  }
}

TEST(StripLayerName, RemovesExactlyTheListedCharacters) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"A-1.2 (x)", L"A12x"},
      {L"a,#@$ %^&*()?/.'\"+-{}[];b", L"ab"},
      {L"S_梁:1\\（甲）!~=<>|`", L"S_梁:1\\（甲）!~=<>|`"},
      {L"钢构件", L"钢构件"},
      {L"", L""},
  };
  for (const auto& [typed, stored] : cases) EXPECT_EQ(vantrel::StripLayerName(typed), stored) << typed;
}

// A node that was never read from the file must not replace it: a broken,
// empty or unreadable file keeps its bytes, a missing one is not created.
TEST_F(SettingsFileTest, WriteBackNeverReplacesAFileItCouldNotRead) {
  const std::string broken = ReadBytes(Fixture("broken.xml"));
  const std::pair<const char*, std::string> files[] = {
      {"malformed", broken},
      {"empty", ""},
      {"not XML", "drawingScale=100\n"},
  };
  CategoryRow row;
  row.layer = L"图层";
  for (const auto& [what, bytes] : files) {
    SCOPED_TRACE(what);
    WriteBytes(file, bytes);
    XmlNode node;
    vantrel::LoadIfEmpty(node, Wide(file));
    EXPECT_FALSE(vantrel::WriteBack(node, Wide(file), 100, {row}));
    EXPECT_EQ(ReadBytes(file), bytes);
  }

  fs::remove(file);
  XmlNode node;
  vantrel::LoadIfEmpty(node, Wide(file));
  EXPECT_FALSE(vantrel::WriteBack(node, Wide(file), 100, {row}));
  EXPECT_FALSE(fs::exists(file));
}

// Vantrel.xml in each form it cannot be read in, found at the start (the
// node stays empty) or after a good read (the node holds the settings): it
// never hangs the reader, a file that holds bytes is never replaced with
// less, and a FIFO, a device or a folder is never written into; said once.
class SettingsFileDamage : public SettingsFileTest, public ::testing::WithParamInterface<qb_test::Damage> {};

TEST_P(SettingsFileDamage, IsNeitherHungOnNorReplacedWithLess) {
  using qb_test::Damage;
  const std::string good = ReadBytes(file);
  const std::string otherRoot = "<other keep=\"yes\"><part name=\"p\"/></other>\n";
  CategoryRow row;
  row.layer = L"图层";
  os::clear_notice_record();
  qb_test::makeDamaged(file, GetParam(), good, otherRoot);
  const std::string before = qb_test::whatStandsAt(file);

  XmlNode fresh;
  vantrel::LoadIfEmpty(fresh, Wide(file));
  if (GetParam() == Damage::wrong_root) {
    // Read as it is; written back with the row's values, all else kept.
    ASSERT_EQ(fresh.children.size(), 1u);
    EXPECT_TRUE(vantrel::WriteBack(fresh, Wide(file), 100, {row}));
    const XmlNode read = ReadBack();
    EXPECT_EQ(read.GetProperty(L"keep"), L"yes");
    EXPECT_EQ(read.children.at(0).GetProperty(L"name"), L"p");
    EXPECT_EQ(read.children.at(0).GetProperty(L"layer"), L"图层");
    return;
  }
  EXPECT_TRUE(fresh.children.empty());
  EXPECT_FALSE(vantrel::WriteBack(fresh, Wide(file), 100, {row}));
  EXPECT_EQ(qb_test::whatStandsAt(file), before);
  ASSERT_EQ(os::notice_record().size(), 1u);
  EXPECT_NE(os::notice_record()[0].find(file.string()), std::string::npos);

  // Read while it was good: the settings go to a file, never into a FIFO,
  // a device or a folder.
  fs::remove_all(file);
  WriteBytes(file, good);
  XmlNode node;
  vantrel::LoadIfEmpty(node, Wide(file));
  ASSERT_FALSE(node.children.empty());
  qb_test::makeDamaged(file, GetParam(), good, otherRoot);
  EXPECT_EQ(vantrel::WriteBack(node, Wide(file), 100, {row}), qb_test::holdsBytes(GetParam()));
  if (!qb_test::holdsBytes(GetParam())) {
    EXPECT_EQ(qb_test::whatStandsAt(file), before);
  } else {
    EXPECT_EQ(ReadBack().children.at(0).GetProperty(L"layer"), L"图层");
    EXPECT_EQ(node.GetContent(), ReadBack().GetContent());
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, SettingsFileDamage, ::testing::ValuesIn(qb_test::allDamages()),
                         [](const auto& i) { return qb_test::damageName(i.param); });

// Categories of a few bytes each in the file (empty elements, names of up
// to four letters) and a comment of `padding` bytes: the XML reader reads
// them all, but their dialog rows beside the tree fit in the memory the
// file's size allows only with enough padding.
std::string manyCategories(std::size_t count, std::size_t padding, const std::string& name = "") {
  std::string text = "<drawingSettings drawingScale=\"100\"><!--" + std::string(padding, ' ') + "-->";
  for (std::size_t i = 0; i < count; ++i) text += name.empty() ? "<c/>" : "<c name=\"" + name + "\"/>";
  return text + "</drawingSettings>";
}

// A file of more categories than its size allows rows for is refused like
// one the reader refuses: the node stays empty, the notice names the file
// and the limit, and the file is never written; the same categories in a
// larger file read, and so do the shipped file's categories enlarged.
TEST_F(SettingsFileTest, CategoriesAreReadOnlyAsManyAsTheFileSizeAllowsRowsFor) {
  struct Case {
    const char* what;
    std::string text;
    bool reads;
  };
  const Case cases[] = {
      {"empty categories", manyCategories(30'000, 0), false},
      {"named categories", manyCategories(30'000, 0, "abcd"), false},
      {"empty categories, padded", manyCategories(30'000, 500'000), true},
      {"a few empty categories", manyCategories(2'000, 0), true},
  };
  CategoryRow row;
  row.layer = L"图层";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(file, c.text);
    XmlNode tree;
    ASSERT_TRUE(tree.ReadFile(Wide(file)));  // the reader alone reads it
    os::clear_notice_record();
    XmlNode node;
    vantrel::LoadIfEmpty(node, Wide(file));
    if (c.reads) {
      EXPECT_EQ(node.children.size(), tree.children.size());
      EXPECT_EQ(vantrel::ReadCategoryRows(node).size(), tree.children.size());
      continue;
    }
    EXPECT_TRUE(node.children.empty());
    EXPECT_TRUE(node.name.empty());
    const std::vector<std::string> notices = os::notice_record();
    ASSERT_FALSE(notices.empty());
    EXPECT_NE(notices[0].find(file.string()), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("categories"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find(" MB of memory"), std::string::npos) << notices[0];
    EXPECT_FALSE(vantrel::WriteBack(node, Wide(file), 250, {row}));
    EXPECT_EQ(ReadBytes(file), c.text);
  }

  // The shipped categories over and over, as large as the store reads.
  const std::string shipped = ReadBytes(VANTREL_DATA_FILE);
  const std::size_t from = shipped.find('>', shipped.find("<drawingSettings")) + 1;
  const std::size_t to = shipped.rfind("</drawingSettings>");
  std::string large = shipped.substr(0, from);
  while (large.size() < (std::size_t(8) << 20)) large += shipped.substr(from, to - from);
  WriteBytes(file, large + shipped.substr(to));
  XmlNode node;
  vantrel::LoadIfEmpty(node, Wide(file));
  EXPECT_GT(node.children.size(), 50'000u);
  EXPECT_EQ(vantrel::ReadCategoryRows(node).size(), node.children.size());
}

// The file as it is at the write-back is held to the same bound: one of
// more categories than its size allows is kept aside like one that no
// longer reads, and the run's settings take its place.
TEST_F(SettingsFileTest, WriteBackKeepsAsideAFileOfTooManyCategories) {
  XmlNode node;
  vantrel::LoadIfEmpty(node, Wide(file));
  ASSERT_FALSE(node.children.empty());
  std::vector<CategoryRow> rows = vantrel::ReadCategoryRows(node);
  rows[0].layer = L"新图层";
  const std::string dense = manyCategories(30'000, 0);
  WriteBytes(file, dense);
  EXPECT_TRUE(vantrel::WriteBack(node, Wide(file), 100, rows));
  EXPECT_EQ(ReadBytes(fs::path(file.string() + ".damaged")), dense);
  const XmlNode read = ReadBack();
  EXPECT_EQ(read.children.size(), rows.size());
  EXPECT_EQ(read.children.at(0).GetProperty(L"layer"), L"新图层");
  // The node, let go while the file was read, holds what was written.
  EXPECT_EQ(node.GetContent(), read.GetContent());
  EXPECT_EQ(Beside(), (std::set<std::string>{"Vantrel.xml", "Vantrel.xml.damaged", "Vantrel.xml.lock"}));

  // It is the file's version now: a later write-back goes into it as well.
  rows = vantrel::ReadCategoryRows(node);
  rows[1].layer = L"第二层";
  EXPECT_TRUE(vantrel::WriteBack(node, Wide(file), 100, rows));
  EXPECT_EQ(ReadBack().children.at(1).GetProperty(L"layer"), L"第二层");
  EXPECT_EQ(ReadBack().children.at(0).GetProperty(L"layer"), L"新图层");
}

// Two runs of the host, each with the settings read at its start: each
// write-back puts only its own changes into the file as it is then, so both
// runs' changes stay; a value both changed holds the last one written.
TEST_F(SettingsFileTest, TwoRunsKeepEachOthersChanges) {
  XmlNode first, second;
  vantrel::LoadIfEmpty(first, Wide(file));
  vantrel::LoadIfEmpty(second, Wide(file));
  std::vector<CategoryRow> firstRows = vantrel::ReadCategoryRows(first);
  std::vector<CategoryRow> secondRows = vantrel::ReadCategoryRows(second);
  firstRows[0].layer = L"甲层";
  firstRows[1].textHeight = 4;
  secondRows[1].color = 7;
  secondRows[2].lineStyle = L"虚线";

  ASSERT_TRUE(vantrel::WriteBack(first, Wide(file), 200, firstRows));
  ASSERT_TRUE(vantrel::WriteBack(second, Wide(file), 300, secondRows));
  XmlNode read = ReadBack();
  EXPECT_EQ(read.GetProperty(L"drawingScale"), L"300");  // both changed it: the last stays
  EXPECT_EQ(read.children[0].GetProperty(L"layer"), L"甲层");
  EXPECT_EQ(read.children[1].GetProperty(L"textHeight"), L"4");
  EXPECT_EQ(read.children[1].GetProperty(L"color"), L"7");
  EXPECT_EQ(read.children[2].GetProperty(L"lineStyle"), L"虚线");
  EXPECT_EQ(read.GetContent(), second.GetContent()) << "the later run now holds the file";
  EXPECT_EQ(Beside(), (std::set<std::string>{"Vantrel.xml", "Vantrel.xml.lock"}));

  // The earlier run writes again, its dialog showing what it wrote (scale
  // 200), changing one value that both changed: only that value changes.
  firstRows = vantrel::ReadCategoryRows(first);
  firstRows[1].color = 9;
  ASSERT_TRUE(vantrel::WriteBack(first, Wide(file), 200, firstRows));
  read = ReadBack();
  EXPECT_EQ(read.children[1].GetProperty(L"color"), L"9");
  EXPECT_EQ(read.GetProperty(L"drawingScale"), L"300");
  EXPECT_EQ(read.children[2].GetProperty(L"lineStyle"), L"虚线");
  EXPECT_EQ(read.children[0].GetProperty(L"layer"), L"甲层");
}

// Another program rewrote Vantrel.xml while the dialog was open (an editor,
// a newer shipped copy): each change lands on the category it was made on,
// found by its name, wherever that category stands now; categories the
// other program put in or took out change nothing else.
struct ReorderCase {
  const char* name;
  const char* categories;  // the file's categories as the other program wrote them
  // Expected per category name in the result: layer of 构件轮廓, colour of
  // 尺寸标注, layer of 螺栓孔 ("" when the category is not there).
  const wchar_t* outlineLayer;
  const wchar_t* dimensionColor;
  const wchar_t* boltLayer;
};

class WriteBackAfterReorder : public SettingsFileTest, public ::testing::WithParamInterface<ReorderCase> {};

TEST_P(WriteBackAfterReorder, ChangesLandOnTheCategoryTheyWereMadeOn) {
  const ReorderCase& c = GetParam();
  XmlNode node;
  vantrel::LoadIfEmpty(node, Wide(file));
  std::vector<CategoryRow> rows = vantrel::ReadCategoryRows(node);
  ASSERT_EQ(rows.size(), 3u);
  rows[0].layer = L"甲层";  // 构件轮廓
  rows[2].color = 7;       // 尺寸标注

  WriteBytes(file, std::string("<settings drawingScale=\"50\">") + c.categories + "</settings>");
  ASSERT_TRUE(vantrel::WriteBack(node, Wide(file), 50, rows));

  const XmlNode read = ReadBack();
  std::map<std::wstring, const XmlNode*> byName;
  for (const XmlNode& category : read.children) byName[category.GetProperty(L"name")] = &category;
  auto value = [&](const wchar_t* name, const wchar_t* attribute) {
    const auto it = byName.find(name);
    return it == byName.end() ? std::wstring() : it->second->GetProperty(attribute);
  };
  EXPECT_EQ(value(L"构件轮廓", L"layer"), c.outlineLayer);
  EXPECT_EQ(value(L"尺寸标注", L"color"), c.dimensionColor);
  EXPECT_EQ(value(L"螺栓孔", L"layer"), c.boltLayer);
  // Categories the change was not made on keep what the other program wrote.
  EXPECT_EQ(value(L"轴线", L"layer"), byName.count(L"轴线") ? L"轴线层" : L"");
  EXPECT_EQ(value(L"中心线", L"layer"), byName.count(L"中心线") ? L"中心线层" : L"");
  EXPECT_EQ(node.GetContent(), read.GetContent()) << "the node holds the file as written";
}

const char kOutline[] = "<category name=\"构件轮廓\" layer=\"钢构件\" color=\"4\"/>";
const char kBolts[] = "<category name=\"螺栓孔\" layer=\"螺栓\" color=\"1\"/>";
const char kDimensions[] = "<item name=\"尺寸标注\" layer=\"尺寸\" color=\"3\"/>";
const char kAxis[] = "<category name=\"轴线\" layer=\"轴线层\" color=\"1\"/>";
const char kCentre[] = "<category name=\"中心线\" layer=\"中心线层\" color=\"1\"/>";

std::string Join(std::initializer_list<const char*> parts) {
  std::string out;
  for (const char* p : parts) out += p;
  return out;
}

const std::string kReordered = Join({kDimensions, kBolts, kOutline});
const std::string kInsertedFirst = Join({kAxis, kOutline, kBolts, kDimensions});
const std::string kInsertedBetween = Join({kOutline, kCentre, kBolts, kAxis, kDimensions});
const std::string kFirstRemoved = Join({kBolts, kDimensions});
const std::string kRemovedAndInserted = Join({kCentre, kDimensions, kAxis});
const std::string kEditedRemoved = Join({kOutline, kBolts});

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteBackAfterReorder,
    ::testing::Values(ReorderCase{"Reordered", kReordered.c_str(), L"甲层", L"7", L"螺栓"},
                      ReorderCase{"InsertedFirst", kInsertedFirst.c_str(), L"甲层", L"7", L"螺栓"},
                      ReorderCase{"InsertedBetween", kInsertedBetween.c_str(), L"甲层", L"7", L"螺栓"},
                      ReorderCase{"FirstRemoved", kFirstRemoved.c_str(), L"", L"7", L"螺栓"},
                      ReorderCase{"RemovedAndInserted", kRemovedAndInserted.c_str(), L"", L"7", L""},
                      ReorderCase{"EditedCategoryRemoved", kEditedRemoved.c_str(), L"甲层", L"", L"螺栓"}),
    [](const ::testing::TestParamInfo<ReorderCase>& info) { return std::string(info.param.name); });

// Categories of one name are told apart by their order among that name.
TEST_F(SettingsFileTest, RepeatedNamesAreToldApartByTheirOrder) {
  WriteBytes(file,
             "<settings drawingScale=\"50\"><c name=\"线\" layer=\"一\"/><c name=\"面\" layer=\"面\"/>"
             "<c name=\"线\" layer=\"二\"/></settings>");
  XmlNode node;
  vantrel::LoadIfEmpty(node, Wide(file));
  std::vector<CategoryRow> rows = vantrel::ReadCategoryRows(node);
  rows[2].layer = L"新二";  // the second 线
  WriteBytes(file,
             "<settings drawingScale=\"50\"><c name=\"面\" layer=\"面\"/><c name=\"线\" layer=\"一\"/>"
             "<c name=\"线\" layer=\"二\"/></settings>");
  ASSERT_TRUE(vantrel::WriteBack(node, Wide(file), 50, rows));
  const XmlNode read = ReadBack();
  EXPECT_EQ(read.children[0].GetProperty(L"layer"), L"面");
  EXPECT_EQ(read.children[1].GetProperty(L"layer"), L"一");
  EXPECT_EQ(read.children[2].GetProperty(L"layer"), L"新二");
}

// The lock file beside Vantrel.xml that is a link (dangling, out of the
// folder) is not followed and the file is not written without the lock.
TEST_F(SettingsFileTest, ALockFileThatIsALinkStopsTheWriteBack) {
  const fs::path outside = temp.path() / "outside";
  fs::create_directory(outside);
  fs::create_symlink(outside / "made.lock", temp.path() / "Vantrel.xml.lock");
  os::clear_notice_record();
  XmlNode node;
  vantrel::LoadIfEmpty(node, Wide(file));
  std::vector<CategoryRow> rows = vantrel::ReadCategoryRows(node);
  rows[0].layer = L"新层";
  const std::string before = ReadBytes(file);
  EXPECT_FALSE(vantrel::WriteBack(node, Wide(file), 100, rows));
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_TRUE(fs::is_empty(outside));
  ASSERT_EQ(os::notice_record().size(), 1u);
  EXPECT_NE(os::notice_record()[0].find("Vantrel.xml.lock"), std::string::npos);
  EXPECT_EQ(node.children[0].GetProperty(L"layer"), L"新层");

  // Written with the next write-back that can take the lock, though the
  // dialog then shows it as it is.
  fs::remove(temp.path() / "Vantrel.xml.lock");
  EXPECT_TRUE(vantrel::WriteBack(node, Wide(file), 100, vantrel::ReadCategoryRows(node)));
  EXPECT_EQ(ReadBack().children[0].GetProperty(L"layer"), L"新层");
}

TEST_F(SettingsFileTest, FailedSaveKeepsTheNewValuesInTheNode) {
  XmlNode node;
  vantrel::LoadIfEmpty(node, Wide(file));
  std::vector<CategoryRow> rows = vantrel::ReadCategoryRows(node);
  rows[0].layer = L"新层";

  EXPECT_FALSE(vantrel::WriteBack(node, Wide(temp.path() / "no" / "Vantrel.xml"), 300, rows));
  EXPECT_EQ(node.GetProperty(L"drawingScale"), L"300");
  EXPECT_EQ(node.children[0].GetProperty(L"layer"), L"新层");
  EXPECT_EQ(ReadBack().GetProperty(L"drawingScale"), L"50");
}

// ---- the shipped file ----------------------------------------------------

TEST(ShippedSettings, CategoriesHoldValuesTheDialogAndEntityModelAccept) {
  const std::string bytes = ReadBytes(VANTREL_DATA_FILE);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  EXPECT_EQ(os::from_utf8(bytes).find(L'\uFFFD'), std::wstring::npos);  // valid UTF-8

  XmlNode node;
  ASSERT_TRUE(node.ReadFile(Wide(VANTREL_DATA_FILE)));
  const double scale = lexical_cast<double>(node.GetProperty(L"drawingScale"), 0.0);
  EXPECT_GT(scale, 0);
  EXPECT_LT(scale, 100000);
  ASSERT_GE(node.children.size(), 10u);

  const std::set<std::wstring> styles = {L"根据层", L"实线", L"虚线", L"点划线", L"双点划线"};
  const std::set<std::wstring> widths = {L"根据层", L"粗", L"中粗", L"细"};
  std::set<std::wstring> names;
  for (const XmlNode& c : node.children) {
    const std::wstring& name = c.GetProperty(L"name");
    SCOPED_TRACE(os::to_utf8(name));
    EXPECT_TRUE(names.insert(name).second) << "duplicate name";
    EXPECT_FALSE(name.empty());
    const std::wstring& layer = c.GetProperty(L"layer");
    EXPECT_FALSE(layer.empty());
    EXPECT_EQ(vantrel::StripLayerName(layer), layer);  // the dialog would change it
    const int color = lexical_cast<int>(c.GetProperty(L"color"), -1);
    EXPECT_GE(color, 1);
    EXPECT_LE(color, 255);
    EXPECT_TRUE(styles.count(c.GetProperty(L"lineStyle")));
    EXPECT_TRUE(widths.count(c.GetProperty(L"lineWidthType")));
    EXPECT_GE(lexical_cast<double>(c.GetProperty(L"lineWidthBase"), -1.0), 0);
    EXPECT_GT(lexical_cast<double>(c.GetProperty(L"textHeight"), 0.0), 0);
    EXPECT_GT(lexical_cast<double>(c.GetProperty(L"textWidthFactor"), 0.0), 0);
    if (c.HasProperty(L"pointSize")) {
      EXPECT_GT(lexical_cast<double>(c.GetProperty(L"pointSize"), 0.0), 0);
    }
    if (c.HasProperty(L"pointStyle")) {
      EXPECT_TRUE(c.GetProperty(L"pointStyle") == L"十字" || c.GetProperty(L"pointStyle") == L"X字");
    }
  }
}

TEST(ShippedSettings, SurviveAWriteBackWithoutEdits) {
  TempFolder temp;
  const fs::path file = temp.path() / "Vantrel.xml";
  fs::copy_file(VANTREL_DATA_FILE, file);
  XmlNode original;
  ASSERT_TRUE(original.ReadFile(Wide(file)));

  XmlNode node;
  vantrel::LoadIfEmpty(node, Wide(file));
  const double scale = lexical_cast<double>(node.GetProperty(L"drawingScale"), 0.0);
  ASSERT_TRUE(vantrel::WriteBack(node, Wide(file), scale, vantrel::ReadCategoryRows(node)));

  XmlNode read;
  ASSERT_TRUE(read.ReadFile(Wide(file)));
  EXPECT_EQ(read.GetContent(), original.GetContent());
}
