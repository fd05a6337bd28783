// The section libraries: reading the standard and custom files and the
// templates, writing the custom library back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "DamagedFile.h"
#include "SectionLibraries.h"
#include "StdSectionsTestSupport.h"
#include "os/codepage.h"
#include "os/notice.h"

namespace fs = std::filesystem;

namespace {

class LibrariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = rostemi_test::scratchFolder("libraries");
    fs::create_directories(root_ / "lib" / "Sections");
    fs::create_directories(root_ / "lib" / "Templates" / "V2");
    fs::create_directories(root_ / "data");
    standardSections.clear();
    customSections.clear();
    templatesByType.clear();
  }
  void TearDown() override { fs::remove_all(root_); }
  std::wstring lib() const { return os::from_utf8((root_ / "lib").string()) + L"/"; }
  std::wstring data() const { return os::from_utf8((root_ / "data").string()) + L"/"; }
  fs::path customFile() const { return root_ / "data" / "Sections" / "截面库_自定义.xml"; }
  void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path root_;
};

}  // namespace

TEST_F(LibrariesTest, ReadsSectionsByTheirTypeWhateverTheirGroup) {
  write(root_ / "lib" / "Sections" / "截面库_GB.xml",
        "<?xml version='1.0' encoding='UTF-8'?><lib><其它><section name='a' type='工字钢' detailType='I10' "
        "libName='GB'><h>100</h><b>x</b></section></其它><工字钢><section name='b' type='工字钢'/></工字钢></lib>");
  loadSectionLibrariesFrom(lib(), data());
  ASSERT_EQ(standardSections.size(), 1u);
  const auto& list = standardSections[L"工字钢"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, L"a");
  EXPECT_EQ(list[0].detailType, L"I10");
  ASSERT_EQ(list[0].params.size(), 2u);
  EXPECT_EQ(list[0].params[0].name, L"h");
  EXPECT_EQ(list[0].params[0].value, 100);
  EXPECT_EQ(list[0].params[1].value, 0) << "text that is not a number";
  // The first run leaves an empty custom library behind.
  EXPECT_TRUE(fs::exists(customFile()));
  EXPECT_TRUE(customSections.empty());
}

TEST_F(LibrariesTest, TemplatesNeedTheirRootAndTypeAndTheLaterFileWins) {
  const fs::path v2 = root_ / "lib" / "Templates" / "V2";
  write(v2 / "a.xml", "<section type='T1'><input/><composition/><mark>a</mark></section>");
  write(v2 / "b.xml", "<section type='T1'><input/><composition/><mark>b</mark></section>");
  write(v2 / "c.xml", "<other type='T2'/>");
  write(v2 / "d.xml", "<section type=''/>");
  write(v2 / "e.xml", "<section type='T3'");
  write(v2 / "f.txt", "<section type='T4'/>");
  loadSectionLibrariesFrom(lib(), data());
  ASSERT_EQ(templatesByType.size(), 1u);
  EXPECT_EQ(templatesByType[L"T1"].GetNode(L"section/mark")->text, L"b");
}

TEST_F(LibrariesTest, CustomSectionsRoundTripWithAnyTypeText) {
  loadSectionLibrariesFrom(lib(), data());
  // "2x" and "a b" cannot be element names; they must still read back.
  for (const std::wstring type : {L"工字钢", L"2x", L"a b", L"xmlish"}) {
    LibrarySection s;
    s.type = type;
    s.name = L"10x20";
    s.libName = L"自定义";
    s.params = {{L"h", 10}, {L"b", 20.5}};
    addLibrarySection(customSections, s);
  }
  ASSERT_TRUE(saveCustomSectionsTo(data()));
  const SectionMap saved = customSections;
  customSections.clear();
  loadSectionLibrariesFrom(lib(), data());
  ASSERT_EQ(customSections.size(), saved.size());
  for (const auto& [type, list] : saved) {
    ASSERT_EQ(customSections[type].size(), 1u);
    EXPECT_EQ(customSections[type][0].params[1].value, 20.5);
    EXPECT_EQ(customSections[type][0].libName, L"自定义");
  }
}

TEST_F(LibrariesTest, EmptyCustomLibraryIsWrittenAsItsRootAlone) {
  write(customFile(), "<自定义><圆钢><section name='20' type='圆钢'><d>20</d></section></圆钢></自定义>");
  loadSectionLibrariesFrom(lib(), data());
  customSections[L"圆钢"].clear();
  ASSERT_TRUE(saveCustomSectionsTo(data()));
  XmlNode node;
  ASSERT_TRUE(node.ReadFile(os::from_utf8(customFile().string())));
  EXPECT_EQ(node.name, L"自定义");
  ASSERT_EQ(node.children.size(), 1u) << "the group element stays";
  EXPECT_TRUE(node.children[0].children.empty());
}

// A library read and left as it was is never written, whatever its layout:
// the empty file of the first start stays empty too.
TEST_F(LibrariesTest, AnUnchangedCustomLibraryIsNotWritten) {
  loadSectionLibrariesFrom(lib(), data());
  EXPECT_FALSE(saveCustomSectionsTo(data()));
  EXPECT_EQ(read(customFile()), "");
  const std::string mine = read(fs::path(QB_TEST_DATA) / "custom_under_root.xml");
  write(customFile(), mine);
  customSections.clear();
  loadSectionLibrariesFrom(lib(), data());
  EXPECT_EQ(customSections[L"矩形"].size(), 3u);
  EXPECT_FALSE(saveCustomSectionsTo(data()));
  EXPECT_EQ(read(customFile()), mine);
}

TEST_F(LibrariesTest, ACustomLibraryThatDoesNotReadIsNeverOverwritten) {
  const std::string damaged = "<自定义><工字钢><section name='mine' type='工字钢'><h>1</h></sec";
  write(customFile(), damaged);
  loadSectionLibrariesFrom(lib(), data());
  EXPECT_TRUE(customSections.empty());
  EXPECT_FALSE(saveCustomSectionsTo(data()));
  EXPECT_EQ(read(customFile()), damaged);
}

TEST_F(LibrariesTest, ABlankCustomLibraryIsWrittenOver) {
  write(customFile(), "\xEF\xBB\xBF  \n");
  loadSectionLibrariesFrom(lib(), data());
  LibrarySection s;
  s.type = L"圆钢";
  s.name = L"20";
  addLibrarySection(customSections, s);
  EXPECT_TRUE(saveCustomSectionsTo(data()));
  EXPECT_NE(read(customFile()).find("name=\"20\""), std::string::npos);
}

namespace {

struct DamagedCase {
    const char* name;
    std::string bytes;
    const wchar_t* reason = L"文件已损坏";
};

class DamagedCustomLibrary : public LibrariesTest, public ::testing::WithParamInterface<DamagedCase> {
 protected:
    fs::path sideFile() const { return root_ / "data" / "Sections" / "截面库_自定义_新增.xml"; }
    static LibrarySection section(const std::wstring& name) {
        LibrarySection s;
        s.type = L"圆钢";
        s.name = name;
        s.libName = L"自定义";
        s.params = {{L"d", 20}};
        return s;
    }
};

const std::string kMine = "<自定义><工字钢><section name='mine' type='工字钢'><h>1</h></section></工字钢></自定义>";

// Elements the XML reader reads within its limit whose sections would take
// more than the file's size allows (a record is 160 bytes or more), after a
// comment of `padding` bytes.
std::string denseSections(std::size_t count, std::size_t padding = 0) {
    std::string text = "<自定义><!--" + std::string(padding, ' ') + "--><g>";
    for (std::size_t i = 0; i < count; ++i) text += "<s/>";
    return text + "</g></自定义>";
}

}  // namespace

// A custom library that does not read is the user's: kept byte for byte,
// named with its reason, and what this run adds goes to the side file, which
// the next start reads back, so no section is lost either way.
TEST_P(DamagedCustomLibrary, IsKeptAndNewSectionsGoToTheSideFile) {
    write(customFile(), GetParam().bytes);
    loadSectionLibrariesFrom(lib(), data());
    EXPECT_FALSE(customLibraryWritable);
    const std::wstring notice = customLibraryNotice();
    EXPECT_NE(notice.find(os::from_utf8(customFile().string())), std::wstring::npos) << os::to_utf8(notice);
    EXPECT_NE(notice.find(GetParam().reason), std::wstring::npos) << os::to_utf8(notice);
    EXPECT_NE(notice.find(os::from_utf8(sideFile().string())), std::wstring::npos) << os::to_utf8(notice);

    // Nothing added: no side file is left behind.
    EXPECT_FALSE(saveCustomSectionsTo(data()));
    EXPECT_FALSE(fs::exists(sideFile()));

    addLibrarySection(customSections, section(L"20"));
    EXPECT_TRUE(saveCustomSectionsTo(data()));
    EXPECT_EQ(read(customFile()), GetParam().bytes);

    // The next start reads the side file and keeps adding to it.
    customSections.clear();
    loadSectionLibrariesFrom(lib(), data());
    ASSERT_EQ(customSections[L"圆钢"].size(), 1u);
    addLibrarySection(customSections, section(L"30"));
    EXPECT_TRUE(saveCustomSectionsTo(data()));
    EXPECT_EQ(read(customFile()), GetParam().bytes);
    customSections.clear();
    loadSectionLibrariesFrom(lib(), data());
    EXPECT_EQ(customSections[L"圆钢"].size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedCustomLibrary,
    ::testing::Values(DamagedCase{"Truncated", kMine.substr(0, kMine.size() - 20)},
                      DamagedCase{"Garbage", std::string("\x01\x02garbage\xff\xfe", 12)},
                      DamagedCase{"MissingEndTag", kMine.substr(0, kMine.size() - std::string("</自定义>").size())},
                      DamagedCase{"GarbageAppended", kMine + "garbage<"},
                      DamagedCase{"TooManySectionsForItsSize", denseSections(50'000), L"截面过多"},
                      DamagedCase{"TooManyElementsForTheReader", denseSections(2'000'000), L"截面过多"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// The refusal for memory is said in the XML reader's words, before any
// record is made. (A file of another size than the one above: its notice
// differs, so it is said whatever the order of the tests.)
TEST_F(LibrariesTest, ACustomLibraryWhoseSectionsWouldTakeTooMuchMemoryIsSaid) {
    write(customFile(), denseSections(50'000, 100'000));
    XmlNode tree;
    ASSERT_TRUE(tree.ReadFile(os::from_utf8(customFile().string()))) << "the XML reader reads it";
    os::clear_notice_record();
    loadSectionLibrariesFrom(lib(), data());
    EXPECT_FALSE(customLibraryWritable);
    EXPECT_TRUE(customSections.empty());
    ASSERT_EQ(os::notice_record().size(), 1u);
    EXPECT_NE(os::notice_record()[0].find("Custom section library file " + customFile().string() +
                                          " holds more sections than its size allows"),
              std::string::npos)
        << os::notice_record()[0];
}

// A custom library that is no regular file (a folder, a FIFO, a link to a
// device) is not taken for an empty one: not read (a FIFO never blocks the
// start, a device is never read to its end), never written, and named with
// its reason; what this run adds goes to the side file.
class UnreadableCustomLibrary : public LibrariesTest, public ::testing::WithParamInterface<qb_test::Damage> {};

TEST_P(UnreadableCustomLibrary, IsNeitherReadNorWritten) {
    qb_test::makeDamaged(customFile(), GetParam(), "", "");
    const std::string before = qb_test::whatStandsAt(customFile());
    loadSectionLibrariesFrom(lib(), data());
    EXPECT_FALSE(customLibraryWritable);
    EXPECT_NE(customLibraryNotice().find(os::from_utf8(customFile().string()) + L"”无法读取（不是文件）"),
              std::wstring::npos)
        << os::to_utf8(customLibraryNotice());
    LibrarySection s;
    s.type = L"圆钢";
    s.name = L"20";
    addLibrarySection(customSections, s);
    EXPECT_TRUE(saveCustomSectionsTo(data()));
    EXPECT_EQ(qb_test::whatStandsAt(customFile()), before);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableCustomLibrary,
                         ::testing::Values(qb_test::Damage::folder, qb_test::Damage::fifo,
                                           qb_test::Damage::dev_zero_link),
                         [](const auto& i) { return qb_test::damageName(i.param); });

// Without read permission (not testable as the superuser, who reads
// anything): the file, its mode and its bytes stay.
TEST_F(LibrariesTest, ACustomLibraryWithoutReadPermissionIsNeverWritten) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
    write(customFile(), kMine);
    fs::permissions(customFile(), fs::perms::owner_write);
    loadSectionLibrariesFrom(lib(), data());
    EXPECT_FALSE(customLibraryWritable);
    EXPECT_NE(customLibraryNotice().find(L"没有读取权限"), std::wstring::npos);
    saveCustomSectionsTo(data());
    EXPECT_EQ(fs::status(customFile()).permissions() & fs::perms::all, fs::perms::owner_write);
    fs::permissions(customFile(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read(customFile()), kMine);
}

// A library that reads, or a blank one, says nothing.
TEST_F(LibrariesTest, AReadableCustomLibraryHasNoNotice) {
    write(customFile(), kMine);
    loadSectionLibrariesFrom(lib(), data());
    EXPECT_TRUE(customLibraryWritable);
    EXPECT_TRUE(customLibraryNotice().empty());
}

namespace {

// Two runs of the host with the custom library as both read it at their
// start: the earlier run is a forked child, which saves first.
class TwoRunsOfTheCustomLibrary : public LibrariesTest {
 protected:
  static LibrarySection section(const std::wstring& name, double d) {
    LibrarySection s;
    s.type = L"圆钢";
    s.name = name;
    s.libName = L"自定义";
    s.params = {{L"d", d}};
    return s;
  }
  static LibrarySection* find(const std::wstring& name) {
    for (LibrarySection& s : customSections[L"圆钢"])
      if (s.name == name) return &s;
    return nullptr;
  }
  static void remove(const std::wstring& name) {
    std::erase_if(customSections[L"圆钢"], [&](const LibrarySection& s) { return s.name == name; });
  }
  // Runs `change` and the save in a child process with the state as read.
  void earlierRun(const std::function<void()>& change) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      change();
      ::_exit(saveCustomSectionsTo(data()) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The sections of the file: name and d.
  std::map<std::wstring, double> saved() {
    SectionMap before = customSections;
    customSections.clear();
    loadSectionLibrariesFrom(lib(), data());
    std::map<std::wstring, double> out;
    for (const LibrarySection& s : customSections[L"圆钢"]) {
      EXPECT_FALSE(out.count(s.name)) << os::to_utf8(s.name) << " twice";
      out[s.name] = s.params.at(0).value;
    }
    customSections = before;
    return out;
  }
};

}  // namespace

TEST_F(TwoRunsOfTheCustomLibrary, KeepEachOthersSections) {
  write(customFile(),
        "<自定义 note='kept'><圆钢><section name='a' type='圆钢' libName='自定义'><d>10</d></section>"
        "<section name='b' type='圆钢' libName='自定义'><d>20</d></section>"
        "<section name='c' type='圆钢' libName='自定义'><d>30</d></section></圆钢></自定义>");
  loadSectionLibrariesFrom(lib(), data());
  earlierRun([] {
    addLibrarySection(customSections, section(L"x", 1));
    find(L"a")->params[0].value = 11;
    addLibrarySection(customSections, section(L"both", 2));
  });
  addLibrarySection(customSections, section(L"y", 3));
  remove(L"b");
  find(L"c")->params[0].value = 33;
  addLibrarySection(customSections, section(L"both", 4));  // added by both: the later stays
  ASSERT_TRUE(saveCustomSectionsTo(data()));
  const std::map<std::wstring, double> expected = {{L"a", 11}, {L"c", 33}, {L"x", 1}, {L"y", 3}, {L"both", 4}};
  EXPECT_EQ(saved(), expected);
  XmlNode root;
  ASSERT_TRUE(root.ReadFile(os::from_utf8(customFile().string())));
  EXPECT_EQ(root.GetProperty(L"note"), L"kept");
}

TEST_F(TwoRunsOfTheCustomLibrary, ASectionBothChangedHoldsTheLaterChange) {
  write(customFile(),
        "<自定义><圆钢><section name='a' type='圆钢' libName='自定义'><d>10</d></section>"
        "<section name='b' type='圆钢' libName='自定义'><d>20</d></section></圆钢></自定义>");
  loadSectionLibrariesFrom(lib(), data());
  earlierRun([] {
    find(L"a")->params[0].value = 11;
    remove(L"b");
  });
  find(L"a")->params[0].value = 12;
  find(L"b")->params[0].value = 22;  // removed by the earlier run: the later change brings it back
  ASSERT_TRUE(saveCustomSectionsTo(data()));
  const std::map<std::wstring, double> expected = {{L"a", 12}, {L"b", 22}};
  EXPECT_EQ(saved(), expected);
}

// The library's lock file that is a link (dangling, out of the folder) is
// not followed and the library is not written without the lock.
TEST_F(TwoRunsOfTheCustomLibrary, ALockFileThatIsALinkStopsTheWrite) {
  const std::string before = "<自定义><圆钢><section name='a' type='圆钢'><d>10</d></section></圆钢></自定义>";
  write(customFile(), before);
  loadSectionLibrariesFrom(lib(), data());
  fs::create_directories(root_ / "outside");
  fs::create_symlink(root_ / "outside" / "made.lock", customFile().string() + ".lock");
  addLibrarySection(customSections, section(L"x", 1));
  os::clear_notice_record();
  EXPECT_FALSE(saveCustomSectionsTo(data()));
  EXPECT_EQ(read(customFile()), before);
  EXPECT_TRUE(fs::is_empty(root_ / "outside"));
  ASSERT_EQ(os::notice_record().size(), 1u);
  EXPECT_NE(os::notice_record()[0].find("截面库_自定义.xml.lock"), std::string::npos);
}

// The file damaged since this run read it: kept aside, and the library as
// this run read it (its root, its sections in the groups of their types),
// with this run's changes, takes its place.
TEST_F(TwoRunsOfTheCustomLibrary, AFileDamagedSinceTheStartIsRebuiltFromTheSectionsRead) {
  write(customFile(),
        "<自定义 note='kept'><圆钢><section name='a' type='圆钢' libName='自定义'><d>10</d></section>"
        "<section name='b' type='圆钢' libName='自定义'><d>20</d></section></圆钢>"
        "<其它><section name='c' type='圆钢' libName='自定义'><d>30</d></section></其它></自定义>");
  loadSectionLibrariesFrom(lib(), data());
  const std::string damaged = "<自定义><圆钢><section name='x' type='圆钢'><d>1</d></sec";
  write(customFile(), damaged);
  remove(L"b");
  find(L"a")->params[0].value = 11;
  addLibrarySection(customSections, section(L"y", 3));
  ASSERT_TRUE(saveCustomSectionsTo(data()));
  EXPECT_EQ(read(customFile().string() + ".damaged"), damaged);
  const std::map<std::wstring, double> expected = {{L"a", 11}, {L"c", 30}, {L"y", 3}};
  EXPECT_EQ(saved(), expected);
  XmlNode root;
  ASSERT_TRUE(root.ReadFile(os::from_utf8(customFile().string())));
  EXPECT_EQ(root.name, L"自定义");
  EXPECT_EQ(root.GetProperty(L"note"), L"kept");
}

// A write that fails (here: the damaged file cannot be kept aside, every
// name for it is taken) leaves the file and the sections in use as they
// were; the next write writes this run's changes.
TEST_F(TwoRunsOfTheCustomLibrary, AWriteThatFailsKeepsTheSectionsInUse) {
  write(customFile(),
        "<自定义><圆钢><section name='a' type='圆钢' libName='自定义'><d>10</d></section>"
        "<section name='b' type='圆钢' libName='自定义'><d>20</d></section>"
        "<section name='c' type='圆钢' libName='自定义'><d>30</d></section></圆钢></自定义>");
  loadSectionLibrariesFrom(lib(), data());
  const std::string damaged = "<自定义><圆钢><sec";
  write(customFile(), damaged);
  std::vector<fs::path> taken;
  for (int n = 1; n <= 1000; ++n) {
    taken.push_back(customFile().string() + (n == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(n)));
    write(taken.back(), "another file");
  }
  remove(L"b");
  find(L"a")->params[0].value = 11;
  addLibrarySection(customSections, section(L"y", 3));
  const SectionMap inUse = customSections;
  EXPECT_FALSE(saveCustomSectionsTo(data()));
  EXPECT_EQ(customSections, inUse);
  EXPECT_EQ(read(customFile()), damaged);

  for (const fs::path& file : taken) fs::remove(file);
  ASSERT_TRUE(saveCustomSectionsTo(data()));
  const std::map<std::wstring, double> expected = {{L"a", 11}, {L"c", 30}, {L"y", 3}};
  EXPECT_EQ(saved(), expected);
}
