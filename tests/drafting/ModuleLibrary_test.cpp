// The module library: archive conversion, load order, pack categories, bad
// files skipped with a message, lookup by category and name, reloading.
#include <gtest/gtest.h>
#include <zlib.h>

#include <minizip/zip.h>

#include "DamagedFile.h"
#include "DraftingTestSupport.h"
#include "DrawCommands.h"
#include "ModuleLibrary.h"
#include "os/codepage.h"

namespace {

using drafting_test::PluginTest;
using drafting_test::moduleFile;
using drafting_test::readBytes;
using drafting_test::writeText;
using qb_test::Damage;

std::string complemented(std::string bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 2) bytes[i] = static_cast<char>(~bytes[i]);
    return bytes;
}

struct ZipEntry {
    std::string name;  // GBK bytes, as a ZIP tool on a Chinese system writes them
    std::string content;
};

// A ZIP archive of the entries, written with minizip.
std::string zipOf(const std::filesystem::path& scratch, const std::vector<ZipEntry>& entries) {
    const std::filesystem::path path = scratch / "scratch.zip";
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        if (!entry.content.empty())
            zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    std::string bytes = readBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

std::vector<std::wstring> categories() {
    std::vector<std::wstring> out;
    for (const auto& file : tessary::moduleLibrary()) out.push_back(file->GetProperty(L"TypeName"));
    return out;
}

const std::string kModuleA = moduleFile("A", "<Module Name=\"m\"><Input/><Output/></Module>");
const std::string kModuleB = moduleFile("B", "<Module Name=\"m\"><Input/><Output/></Module>");

using ModuleLibraryTest = PluginTest;

TEST_F(ModuleLibraryTest, ZipBecomesAModuleArchiveWithEvenBytesComplemented) {
    const std::string zip = zipOf(folder_.path(), {{"a.xml", kModuleA}});
    writeText(modules() / "a.zip", zip);
    writeText(modules() / "short.zip", std::string("PK\x03\x04" "012345", 10));
    writeText(modules() / "b.qbb", "stale");
    writeText(modules() / "b.zip", zip);
    tessary::startUp();
    const std::string qbb = readBytes(modules() / "a.qbb");
    ASSERT_EQ(qbb.size(), zip.size());
    EXPECT_EQ(qbb, complemented(zip));
    EXPECT_EQ(complemented(qbb), zip) << "scrambling twice gives the ZIP back";
    EXPECT_EQ(readBytes(modules() / "b.qbb"), complemented(zip)) << "an earlier archive is overwritten";
    EXPECT_FALSE(std::filesystem::exists(modules() / "short.qbb")) << "10 bytes are not converted";
    EXPECT_EQ(readBytes(modules() / "a.zip"), zip) << "the ZIP stays";
}

TEST_F(ModuleLibraryTest, LooseFilesComeFirstThenArchiveEntriesInIndexOrder) {
    writeText(modules() / "y.qbb",
              complemented(zipOf(folder_.path(), {{"b.xml", kModuleB}, {"a.xml", kModuleA}})));
    addModuleFile("x.xml", moduleFile("X", ""));
    tessary::loadModules();
    EXPECT_EQ(categories(), (std::vector<std::wstring>{L"X", L"B", L"A"}));
    EXPECT_TRUE(tessary::packCategories().empty()) << "no folder entry, no pack";
}

TEST_F(ModuleLibraryTest, AFolderEntryMakesEveryCategoryOfTheArchiveAPack) {
    writeText(modules() / "pack.qbb", complemented(zipOf(folder_.path(), {{"dir/", ""},
                                                                          {"dir/a.xml", kModuleA},
                                                                          {"dir/b.xml", kModuleB}})));
    addModuleFile("c.xml", moduleFile("C", ""));
    tessary::loadModules();
    EXPECT_EQ(tessary::packCategories(), (std::set<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(categories().size(), 3u);
}

TEST_F(ModuleLibraryTest, ArchiveEntryReadsLikeTheSameLooseFile) {
    const std::string chinese = moduleFile("钢结构", "<Module Name=\"柱脚\" blockScale=\"20\"><Input>"
                                                     "<real name=\"t\" caption=\"底板厚度\"/></Input><Output/></Module>");
    writeText(modules() / "z.qbb",
              complemented(zipOf(folder_.path(), {{os::to_gbk(L"钢结构.xml"), chinese}})));
    addModuleFile("loose.xml", chinese);
    tessary::loadModules();
    ASSERT_EQ(tessary::moduleLibrary().size(), 2u);
    EXPECT_EQ(tessary::moduleLibrary()[0]->GetContent(), tessary::moduleLibrary()[1]->GetContent());
    ASSERT_NE(tessary::findModule(L"钢结构", L"柱脚"), nullptr);
}

// A damaged or malformed file is named on the command line and the rest of
// the library loads.
TEST_F(ModuleLibraryTest, BadFilesAreSkippedWithTheirNamesAndTheRestLoads) {
    addModuleFile("good.xml", kModuleA);
    addModuleFile("broken.xml", "<Modules TypeName=\"X\"><Module>");
    writeText(modules() / "notzip.qbb", complemented("this is no zip archive"));
    std::string zip = zipOf(folder_.path(), {{"ok.xml", kModuleB}, {"bad.xml", "<Modules"}});
    writeText(modules() / "mixed.qbb", complemented(zip));
    tessary::loadModules();
    EXPECT_EQ(categories(), (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_TRUE(printed(L"broken.xml"));
    EXPECT_TRUE(printed(L"notzip.qbb"));
    EXPECT_TRUE(printed(L"mixed.qbb:bad.xml"));
    EXPECT_FALSE(printed(L"good.xml"));
}

// A module file nested deeper than the reader takes is named with the reason
// and the depth allowed, loose or in an archive; one at the depth allowed loads.
TEST_F(ModuleLibraryTest, AFileNestedTooDeepIsToldSo) {
    auto nested = [](const std::string& category, int depth) {
        std::string inner;
        for (int i = 1; i < depth; ++i) inner += "<if condition=\"1\">";
        for (int i = 1; i < depth; ++i) inner += "</if>";
        return moduleFile(category, inner);
    };
    addModuleFile("deep.xml", nested("D", XmlNode::kMaxDepth + 1));
    addModuleFile("full.xml", nested("F", XmlNode::kMaxDepth));
    writeText(modules() / "p.qbb", complemented(zipOf(folder_.path(), {{"deep.xml", nested("E", 300)}})));
    tessary::loadModules();
    EXPECT_EQ(categories(), (std::vector<std::wstring>{L"F"}));
    EXPECT_TRUE(printed(L"模块文件无法读取（元素嵌套超过 256 层），已跳过: deep.xml"));
    EXPECT_TRUE(printed(L"模块文件无法读取（元素嵌套超过 256 层），已跳过: p.qbb:deep.xml"));
    EXPECT_FALSE(printed(L"full.xml"));
}

// An entry whose declared size its data cannot give is skipped without a
// buffer of the declared size being made.
TEST_F(ModuleLibraryTest, EntryWithAnInflatedDeclaredSizeIsSkipped) {
    std::string zip = zipOf(folder_.path(), {{"big.xml", kModuleA}, {"ok.xml", kModuleB}});
    // Declare 3 GB for the first entry in its local header and in the central directory.
    const std::string huge("\x00\x00\x00\xc0", 4);
    zip.replace(22, 4, huge);
    const std::size_t central = zip.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    zip.replace(central + 24, 4, huge);
    writeText(modules() / "big.qbb", complemented(zip));
    tessary::loadModules();
    EXPECT_EQ(categories(), (std::vector<std::wstring>{L"B"}));
    EXPECT_TRUE(printed(L"big.qbb:big.xml"));
}

// However the entries are sized, one archive never inflates to more than the
// ceiling: the entries past it are skipped and named.
TEST_F(ModuleLibraryTest, ArchiveInflatesToItsCeilingAtMost) {
    const std::string padding(5u << 20, ' ');
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 14; ++i)
        entries.push_back({"m" + std::to_string(i + 10) + ".xml",
                           moduleFile("P" + std::to_string(i + 10), padding)});
    writeText(modules() / "huge.qbb", complemented(zipOf(folder_.path(), entries)));
    tessary::loadModules();
    const std::size_t loaded = tessary::moduleLibrary().size();
    EXPECT_GE(loaded, 1u);
    EXPECT_LT(loaded, entries.size());
    EXPECT_TRUE(printed(L"huge.qbb:m23.xml")) << "the last entry is past the ceiling";
}

// An archive's modules share the memory its inflated bytes allow: entries of
// dense elements that would each read alone (in the allowance every file
// has) do not all read from one archive; the ones past it are skipped and
// named, those before stay.
TEST_F(ModuleLibraryTest, AnArchivesEntriesShareOneMemoryBound) {
    std::string dense;
    for (int i = 0; i < 60'000; ++i) dense += "<a/>";
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 30; ++i)
        entries.push_back({"d" + std::to_string(i + 10) + ".xml", moduleFile("D" + std::to_string(i + 10), dense)});
    addModuleFile("alone.xml", entries.front().content);
    writeText(modules() / "dense.qbb", complemented(zipOf(folder_.path(), entries)));
    tessary::loadModules();
    const std::vector<std::wstring> read = categories();
    ASSERT_GE(read.size(), 3u);
    EXPECT_EQ(read[0], L"D10") << "the same as a file of its own reads";
    EXPECT_EQ(read[1], L"D10") << "the archive's first entry reads";
    EXPECT_LT(read.size(), 1 + entries.size());
    EXPECT_TRUE(printed(L"dense.qbb:d39.xml")) << "the last entry is past the bound";
    EXPECT_FALSE(printed(L"dense.qbb:d10.xml"));
}

TEST_F(ModuleLibraryTest, FindsAModuleInAnyFileOfItsCategory) {
    addModuleFile("1.xml", moduleFile("楼梯", "<Module Name=\"甲\"><Input/><Output/></Module>"));
    addModuleFile("2.xml", moduleFile("楼梯", "<Module Name=\"乙\"><Input/><Output/></Module>"
                                             "<Module Name=\"\"><Input/><Output/></Module>"));
    tessary::loadModules();
    const XmlNode* second = tessary::findModule(L"楼梯", L"乙");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetProperty(L"Name"), L"乙");
    EXPECT_NE(tessary::findModule(L"楼梯", L"甲"), nullptr);
    EXPECT_EQ(tessary::findModule(L"楼梯", L""), nullptr) << "a module without a name is never found";
    EXPECT_EQ(tessary::findModule(L"门窗", L"甲"), nullptr);
}

TEST_F(ModuleLibraryTest, ReloadingTwiceGivesTheSameLibraryAsOnce) {
    addModuleFile("a.xml", kModuleA);
    writeText(modules() / "p.qbb", complemented(zipOf(folder_.path(), {{"d/", ""}, {"d/b.xml", kModuleB}})));
    auto reload = [] {
        tessary::clearModules();
        tessary::loadModules();
        return categories();
    };
    const std::vector<std::wstring> once = reload();
    EXPECT_EQ(reload(), once);
    EXPECT_EQ(tessary::packCategories(), (std::set<std::wstring>{L"B"}));
}

TEST_F(ModuleLibraryTest, ReloadCommandReadsTheFolderAgainButConvertsNoZip) {
    addModuleFile("a.xml", kModuleA);
    tessary::startUp();
    addModuleFile("b.xml", kModuleB);
    std::filesystem::remove(modules() / "a.xml");
    writeText(modules() / "late.zip", zipOf(folder_.path(), {{"c.xml", moduleFile("C", "")}}));
    tessary::cmdReloadModules();
    EXPECT_EQ(categories(), (std::vector<std::wstring>{L"B"}));
    EXPECT_FALSE(std::filesystem::exists(modules() / "late.qbb")) << "ZIP archives are converted at start-up only";
    EXPECT_TRUE(prints().empty()) << "the reload writes nothing";
}

TEST_F(ModuleLibraryTest, MissingModulesFolderLoadsNothingSilently) {
    std::filesystem::remove_all(modules());
    tessary::startUp();
    EXPECT_TRUE(tessary::moduleLibrary().empty());
    EXPECT_TRUE(prints().empty());
}

// ---- ZIP archives and module archives that cannot be read --------------------

// A ZIP archive in each form a user's file takes when it cannot be read,
// beside the module archive an earlier start made of it: the start neither
// hangs nor reads without end, the earlier archive stays as it was and is
// loaded, the ZIP archive is named once, and a good ZIP archive beside it is
// still converted.
class DamagedZipTest : public PluginTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedZipTest, KeepsTheEarlierModuleArchiveAndNamesTheZip) {
    const std::string good = zipOf(folder_.path(), {{"b.xml", kModuleB}});
    const std::string earlier = complemented(zipOf(folder_.path(), {{"a.xml", kModuleA}}));
    writeText(modules() / "a.qbb", earlier);
    qb_test::makeDamaged(modules() / "a.zip", GetParam(), good, "this is no zip archive at all");
    writeText(modules() / "c.zip", zipOf(folder_.path(), {{"c.xml", moduleFile("C", "")}}));
    {
        qb_test::FifoWatchdog watchdog(modules() / "a.zip");
        tessary::startUp();
    }
    EXPECT_EQ(qb_test::whatStandsAt(modules() / "a.qbb"), earlier);
    EXPECT_EQ(categories(), (std::vector<std::wstring>{L"A", L"C"}));
    std::size_t named = 0;
    for (const std::wstring& line : prints())
        if (line.find(L"a.zip") != std::wstring::npos) {
            ++named;
            EXPECT_NE(line.find(L"模块文件无法读取，已跳过: a.zip"), std::wstring::npos) << os::to_utf8(line);
        }
    EXPECT_EQ(named, 1u);
    EXPECT_FALSE(printed(L"a.qbb"));
}

INSTANTIATE_TEST_SUITE_P(Forms, DamagedZipTest, ::testing::ValuesIn(qb_test::allDamages()),
                         [](const auto& info) { return qb_test::damageName(info.param); });

// An archive whose directory reads but one of whose entries does not inflate
// (its data changed) is not converted: no module archive is made of it, and
// an earlier one is not replaced.
TEST_F(ModuleLibraryTest, ZipWithAnEntryThatDoesNotInflateIsNotConverted) {
    std::string zip = zipOf(folder_.path(), {{"a.xml", kModuleA}, {"b.xml", kModuleB}});
    // The first entry's data starts after its 30-byte local header and name.
    zip[30 + 5 + 3] = static_cast<char>(~zip[30 + 5 + 3]);
    writeText(modules() / "new.zip", zip);
    writeText(modules() / "old.zip", zip);
    const std::string earlier = complemented(zipOf(folder_.path(), {{"c.xml", moduleFile("C", "")}}));
    writeText(modules() / "old.qbb", earlier);
    tessary::startUp();
    EXPECT_FALSE(std::filesystem::exists(modules() / "new.qbb"));
    EXPECT_EQ(readBytes(modules() / "old.qbb"), earlier);
    EXPECT_TRUE(printed(L"模块文件无法读取，已跳过: new.zip"));
    EXPECT_TRUE(printed(L"模块文件无法读取，已跳过: old.zip"));
    EXPECT_EQ(categories(), (std::vector<std::wstring>{L"C"}));
}

// A module archive that is no regular file is named and skipped at load: the
// start neither waits for a FIFO's writer nor reads a device, nor writes the
// conversion of a good ZIP archive into a FIFO at the archive's name.
class UnreadableModuleArchiveTest : public PluginTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(UnreadableModuleArchiveTest, IsNamedAndTheRestLoads) {
    const std::string zip = zipOf(folder_.path(), {{"a.xml", kModuleA}});
    qb_test::makeDamaged(modules() / "a.qbb", GetParam(), complemented(zip), "");
    writeText(modules() / "a.zip", zip);
    writeText(modules() / "b.qbb", complemented(zipOf(folder_.path(), {{"b.xml", kModuleB}})));
    const std::string before = qb_test::whatStandsAt(modules() / "a.qbb");
    {
        qb_test::FifoWatchdog watchdog(modules() / "a.qbb");
        tessary::startUp();
    }
    EXPECT_EQ(qb_test::whatStandsAt(modules() / "a.qbb"), before);
    EXPECT_EQ(categories(), (std::vector<std::wstring>{L"B"}));
    EXPECT_TRUE(printed(L"模块文件无法读取，已跳过: a.qbb"));
}

INSTANTIATE_TEST_SUITE_P(Forms, UnreadableModuleArchiveTest,
                         ::testing::Values(Damage::fifo, Damage::dev_zero_link, Damage::folder),
                         [](const auto& info) { return qb_test::damageName(info.param); });

}  // namespace
