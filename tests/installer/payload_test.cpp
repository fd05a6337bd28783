// The payload: entry names that stay inside the install folder, the archive
// read from memory, and what the install worker makes of it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>

#include "DamagedFile.h"
#include "FileBytes.h"
#include "InstallerFixture.h"
#include "Journal.h"
#include "os/codepage.h"
#include "os/registry.h"
#include "ui/Script.h"

namespace {

struct EntryCase {
  const char* label;
  const wchar_t* name;
  const wchar_t* safe;  // null: refused
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.label; }


class EntryNames : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryNames, StayInsideTheInstallFolder) {
  // The result is tested for truth and then dereferenced, so it holds either nothing (refused) or
  // the cleaned name; the table below pins which names get which.
  const auto safe = kestrum::safeEntryName(GetParam().name);
  if (!GetParam().safe) {
    // The streamed message is built only when the expectation fails, that is, when a name meant to
    // be refused came back; only then is `*safe` read, and it prints what was let through.
    EXPECT_FALSE(safe) << os::to_utf8(*safe);
  } else {
    ASSERT_TRUE(safe);
    EXPECT_EQ(*safe, GetParam().safe);
  }
}

// Refusal is by whole parts, not by staying inside. "a/../x" would end inside the folder yet is
// refused, while "a/..b/c.." passes because ".." there is only part of a name. "./a/./b" shows
// lone "." parts dropped, giving "a/b". Backslashes count as separators, and both "C:/x" and "c:x"
// are refused.
INSTANTIATE_TEST_SUITE_P(
    Installer, EntryNames,
    ::testing::Values(EntryCase{"Plain", L"a/b.dll", L"a/b.dll"}, EntryCase{"Folder", L"a/", L"a/"},
                      EntryCase{"DotParts", L"./a/./b", L"a/b"},
                      EntryCase{"InnerDots", L"a/..b/c..", L"a/..b/c.."},
                      EntryCase{"Parent", L"../x", nullptr}, EntryCase{"DeepParent", L"a/../../x", nullptr},
                      EntryCase{"ParentInside", L"a/../x", nullptr},
                      EntryCase{"BackslashParent", L"a\\..\\..\\x", nullptr},
                      EntryCase{"Absolute", L"/etc/passwd", nullptr},
                      EntryCase{"Unc", L"\\\\server\\share\\x", nullptr},
                      EntryCase{"Drive", L"C:/x", nullptr}, EntryCase{"DriveRelative", L"c:x", nullptr},
                      EntryCase{"Empty", L"", nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

// Round-trips the same two entries through level 0 and level 6, so both a stored and a deflated
// entry are read back, including a non-ASCII name.
TEST_F(InstallerTest, PayloadEntriesReadBackStoredAndDeflated) {
  for (int level : {0, 6}) {
    // Entry 0 is the folder "a/" and entry 1 the 5000-byte file, which is why index 1 is used
    // below and index 2 is out of range.
    writePayload({{"a/", ""}, {"a/钢.xml", std::string(5000, 'x')}}, level);
    kestrum::Payload p;
    // The archive is opened from bytes already in memory, the whole data.bin read by slurp, not
    // from a path.
    ASSERT_TRUE(p.open(slurp(exe_ / "data.bin")));
    int n = 0;
    ASSERT_TRUE(p.count(n));
    ASSERT_EQ(n, 2);
    std::wstring name;
    ASSERT_TRUE(p.entryName(1, name));
    EXPECT_EQ(name, L"a/钢.xml");
    // Each level writes to its own name, "0.xml" or "6.xml", so the first extract of each pass
    // lands on a fresh path and must succeed.
    const fs::path out = root_ / "out" / (std::to_string(level) + ".xml");
    ASSERT_EQ(p.extract(1, out), kestrum::ReadStatus::ok);
    EXPECT_EQ(slurp(out), std::string(5000, 'x'));
    // Never written through what is already there, file or link.
    spit(root_ / "victim.txt", "keep");
    fs::create_symlink(root_ / "victim.txt", root_ / "out" / "link.xml");
    // Extracting again onto the file just written is refused with sinkFailed, and the next check
    // confirms its 5000 bytes stay intact.
    EXPECT_EQ(p.extract(1, out), kestrum::ReadStatus::sinkFailed);
    EXPECT_EQ(p.extract(1, root_ / "out" / "link.xml"), kestrum::ReadStatus::sinkFailed);
    EXPECT_EQ(slurp(out), std::string(5000, 'x'));
    EXPECT_EQ(slurp(root_ / "victim.txt"), "keep");
    // The link is removed so the second pass can create it again; create_symlink reports an error
    // when the name already exists.
    fs::remove(root_ / "out" / "link.xml");
    // With n == 2, index 2 is one past the last entry and must be refused.
    EXPECT_FALSE(p.entryName(2, name));
  }
  kestrum::Payload junk;
  EXPECT_FALSE(junk.open("not a zip archive"));
}

// A line of the Installed list for a file holding `bytes`.
std::string listed(const std::wstring& path, const std::string& bytes) {
  // crc32(0L, Z_NULL, 0) yields zlib's starting value, so this is the plain CRC-32 of `bytes`. It
  // is paired with the byte count in the FileSum that installedLine formats.
  const auto crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  return kestrum::installedLine(path, {bytes.size(), static_cast<std::uint32_t>(crc)});
}

// Only file entries get a line in Installed; the folder entries "R16.x/" and "a/" add none. The
// lines follow archive order, not name order.
TEST_F(InstallerTest, InstallUnpacksFilesAndListsThemInArchiveOrder) {
  addProduct(L"R16.2", L"ACAD-1", L"AutoCAD 2006");
  writePayload({{"R16.x/", ""}, {"R16.x/Dunvale.so", "b"}, {"a/", ""}, {"a/b.dll", "bb"}, {"c.xml", "c"}});
  // The folder name holds a space and non-ASCII characters, so paths and list lines must survive
  // both.
  const fs::path folder = root_ / "安装 目录";
  fs::create_directories(folder);
  spit(folder / "c.xml", "old");
  // Owner-read only. The test still expects "c" in place of "old" afterwards, so read-only files
  // are replaced, not skipped.
  fs::permissions(folder / "c.xml", fs::perms::owner_read);  // read-only: still replaced
  script(installActions(folder, {0}));
  script({L"click 完成"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::installed);
  EXPECT_EQ(slurp(folder / "a" / "b.dll"), "bb");
  EXPECT_EQ(slurp(folder / "c.xml"), "c");
  // Each line with the file's size and CRC-32 as installed.
  const std::wstring f = wide(folder);
  // The expected list is built with the same installedLine call, joining the folder path, a "/"
  // and the entry name.
  EXPECT_EQ(slurp(folder / "Installed"), listed(f + L"/R16.x/Dunvale.so", "b") + listed(f + L"/a/b.dll", "bb") +
                                             listed(f + L"/c.xml", "c"));
  // Element [1] is the line for a/b.dll. Its sum must hold size 2 and the CRC-32 of "bb" as
  // written in the list, so parseInstalled reads back what installedLine wrote.
  EXPECT_EQ(kestrum::parseInstalled(slurp(folder / "Installed"))[1].sum, (kestrum::FileSum{2, 0xb5ae1baeu}));
  auto key = os::RegistryKey::open(os::RegistryRoot::machine, kestrum::kProductKey);
  ASSERT_TRUE(key);
  // The stored InstallPath carries a trailing "/" after the folder path.
  EXPECT_EQ(key->get_text(L"InstallPath"), wide(folder) + L"/");
  EXPECT_EQ(key->get_text(L"Version"), L"V2011.09.20");
  // messages()[0] is read only when the expectation fails, that is, when the list is not empty.
  EXPECT_TRUE(messages().empty()) << os::to_utf8(messages()[0]);
}

// A payload as bytes, and its headers changed as a hostile packer would.
std::string zipBytes(const std::vector<kestrum::PackEntry>& entries, const fs::path& scratch, int level) {
  // The archive goes through a scratch file because packEntries writes to a path. Its bytes are
  // then read back so the tamper steps can edit them in memory.
  EXPECT_TRUE(kestrum::packEntries(entries, scratch, level));
  return qb_test::readBytes(scratch);
}

// Writes `value` little-endian, as ZIP headers store numbers. 0x80000000 becomes the bytes 00 00
// 00 80. The caller must keep `at + 3` inside `bytes`.
void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads a little-endian 16-bit field, the low byte first.
std::uint32_t get16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Sets the inflated size the local and the central header give for `name`.
void claimSize(std::string& zip, const std::string& name, std::uint32_t size) {
  // In a local file header the name length sits at offset 26, the name at 30 and the uncompressed
  // size at 22. The length check keeps "big.bin" from matching a longer name that merely starts
  // with it.
  for (std::size_t at = zip.find("PK\x03\x04"); at != std::string::npos; at = zip.find("PK\x03\x04", at + 1))
    if (zip.compare(at + 30, name.size(), name) == 0 && get16(zip, at + 26) == name.size()) put32(zip, at + 22, size);
  // In a central directory record the name length is at 28, the name at 46 and the uncompressed
  // size at 24. Both headers are patched so a reader that trusts either sees the same claim.
  for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 1))
    if (zip.compare(at + 46, name.size(), name) == 0 && get16(zip, at + 28) == name.size()) put32(zip, at + 24, size);
}

// Flips bytes in the middle of the packed data of `name`.
void damage(std::string& zip, const std::string& name) {
  const std::size_t at = zip.find(std::string("PK\x03\x04", 4));
  for (std::size_t h = at; h != std::string::npos; h = zip.find("PK\x03\x04", h + 1)) {
    if (zip.compare(h + 30, name.size(), name) != 0) continue;
    // The packed data starts after the 30-byte fixed header, the name and the extra field, whose
    // length is the 16-bit field at offset 28.
    const std::size_t data = h + 30 + get16(zip, h + 26) + get16(zip, h + 28);
    // The packed size is read from offset 18, using its three low bytes. That is enough for the
    // payloads here, which pack to well under 16 MiB.
    const std::uint32_t packed = static_cast<unsigned char>(zip[h + 18]) | (static_cast<unsigned char>(zip[h + 19]) << 8) |
                                 (static_cast<unsigned char>(zip[h + 20]) << 16);
    // Eight bytes starting a third of the way into the packed data are XORed with 0x5A. For
    // noise(20000), which barely compresses, that is roughly 6 600 bytes in, well inside the
    // stream.
    for (std::size_t i = data + packed / 3; i < data + packed / 3 + 8; ++i) zip[i] = static_cast<char>(zip[i] ^ 0x5A);
  }
}

// Bytes that do not compress away, so the packed stream is long.
std::string noise(std::size_t n) {
  // The bytes come from a fixed seed, so every run packs the same archive.
  std::string s(n, '\0');
  std::uint32_t x = 12345;
  for (char& c : s) {
    // A 32-bit linear congruential step wrapping mod 2^32. Only the top byte is kept because the
    // low bits of such a step repeat after short cycles.
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

struct HostileCase {
  const char* label;
  // The hostile part of the payload (beside good entries) and how it is
  // made worse after packing.
  std::function<std::vector<kestrum::PackEntry>(const fs::path& root)> entries;
  // Left null when the packed archive needs no change; the test calls it only when set.
  std::function<void(std::string& zip)> tamper;
  const wchar_t* named;  // what the message names
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.label; }

// Combines the installer fixture with a parameter, so each HostileCase runs the full wizard
// against a fresh root.
class HostilePayloads : public InstallerTest, public ::testing::WithParamInterface<HostileCase> {};

// Nothing of a payload with one bad entry is installed: not its good
// entries, not the list, not the product key, not a registration.
TEST_P(HostilePayloads, InstallNothingAndSaySo) {
  // ACAD-1 has its own acad.rx and ACAD-2 gets fonts only if the install gets that far. The checks
  // at the end can thus show that neither host was touched.
  addProduct(L"R15.0", L"ACAD-1", L"AutoCAD 2002");
  const fs::path host16 = addProduct(L"R16.2", L"ACAD-2", L"AutoCAD 2006");
  spit(hosts_ / "ACAD-1" / "acad.rx", "/opt/other/app.so\n");
  std::vector<kestrum::PackEntry> entries{{"R15.x/Dunvale.so", "b15"}, {"R15.x/acgex15.so", "g"},
                                          {"R16.x/Dunvale.so", "b16"}, {"ok.txt", "ok"}};
  // The hostile entries sit after the good ones and before z/last.txt. An installer that wrote
  // entries as it checked them would leave files on both sides, which the checks below would
  // catch.
  for (auto& e : GetParam().entries(root_)) entries.push_back(e);
  entries.push_back({"z/last.txt", "last"});
  std::string zip = zipBytes(entries, root_ / "scratch.zip", 6);
  if (GetParam().tamper) GetParam().tamper(zip);
  spit(exe_ / "data.bin", zip);
  // A font beside the installer, so an install that went on would create host16/Fonts.
  spit(exe_ / "hz.shx", "font");
  // Neither "deep" nor "inst" exists yet. The wizard makes them, and the test expects "deep" gone
  // afterwards.
  const fs::path folder = root_ / "deep" / "inst";
  script(installActions(folder, {0, 1}));
  script({L"end"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::installFailed);
  EXPECT_TRUE(shown(L"安装前检查未通过，未安装任何文件")) << os::to_utf8(messages().empty() ? L"" : messages()[0]);
  EXPECT_TRUE(shown(GetParam().named)) << os::to_utf8(messages().empty() ? L"" : messages()[0]);
  EXPECT_FALSE(fs::exists(root_ / "deep")) << "the folder the wizard made is taken back";
  // Names the traversal and absolute cases would reach if they were written outside the folder.
  for (const char* outside : {"escape.txt", "escape2.txt", "absolute.txt"}) EXPECT_FALSE(fs::exists(root_ / outside));
  EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine, kestrum::kProductKey));
  EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine, std::wstring(kestrum::kAcadRootKey) +
                                                                     L"\\R16.2\\ACAD-2\\Applications\\qbKestrum"));
  EXPECT_EQ(slurp(hosts_ / "ACAD-1" / "acad.rx"), "/opt/other/app.so\n");
  EXPECT_FALSE(fs::exists(hosts_ / "ACAD-1" / "acgex15.so"));
  EXPECT_FALSE(fs::exists(host16 / "Fonts"));
}

INSTANTIATE_TEST_SUITE_P(
    Installer, HostilePayloads,
    ::testing::Values(
        HostileCase{"Traversal", [](const fs::path&) { return std::vector<kestrum::PackEntry>{{"../escape.txt", "x"}}; },
                    nullptr, L"../escape.txt"},
        HostileCase{"DeepTraversal",
                    [](const fs::path&) { return std::vector<kestrum::PackEntry>{{"a/../../../escape2.txt", "x"}}; },
                    nullptr, L"a/../../../escape2.txt"},
        HostileCase{"Absolute",
                    [](const fs::path& root) {
                      // A full path under the test root, so a write that honoured it would land at
                      // root_/absolute.txt, which the test checks is absent.
                      return std::vector<kestrum::PackEntry>{{(root / "absolute.txt").string(), "x"}};
                    },
                    nullptr, L"absolute.txt"},
        HostileCase{"Drive", [](const fs::path&) { return std::vector<kestrum::PackEntry>{{"C:/drive.txt", "x"}}; },
                    nullptr, L"C:/drive.txt"},
        HostileCase{"InstalledList",
                    [](const fs::path&) { return std::vector<kestrum::PackEntry>{{"Installed", "/etc/passwd\n"}}; },
                    nullptr, L"Installed: 与安装程序自己的文件同名"},
        HostileCase{"InstalledListOtherCase",
                    [](const fs::path&) { return std::vector<kestrum::PackEntry>{{"./INSTALLED", "x"}}; }, nullptr,
                    L"./INSTALLED"},
        HostileCase{"InstalledAsFolder",
                    [](const fs::path&) { return std::vector<kestrum::PackEntry>{{"Installed/x", "x"}}; }, nullptr,
                    L"Installed/x"},
        HostileCase{"ListTemporary",
                    [](const fs::path&) { return std::vector<kestrum::PackEntry>{{".Installed.tmp1-2", "x"}}; },
                    nullptr, L".Installed.tmp1-2"},
        // The header says 2 GiB: refused before a byte is inflated.
        HostileCase{"Oversized", [](const fs::path&) { return std::vector<kestrum::PackEntry>{{"big.bin", "x"}}; },
                    [](std::string& zip) { claimSize(zip, "big.bin", 0x80000000u); }, L"big.bin: 大小超过上限 64 MB"},
        // The header says 10 bytes; the stream yields 100 000.
        HostileCase{"Lying",
                    [](const fs::path&) {
                      // 100 000 equal bytes deflate to a short stream, yet claimSize below records
                      // only 10 bytes. The reader must stop when output passes the recorded size.
                      return std::vector<kestrum::PackEntry>{{"lying.bin", std::string(100000, 'a')}};
                    },
                    [](std::string& zip) { claimSize(zip, "lying.bin", 10); }, L"lying.bin: 解压出的数据多于记录的大小"},
        HostileCase{"Damaged",
                    [](const fs::path&) { return std::vector<kestrum::PackEntry>{{"noise.bin", noise(20000)}}; },
                    [](std::string& zip) { damage(zip, "noise.bin"); }, L"noise.bin: 数据已损坏"},
        // Names the Installed list (code page 936) cannot hold.
        HostileCase{"NameOutsideGbk",
                    [](const fs::path&) { return std::vector<kestrum::PackEntry>{{"한글.txt", "x"}}; }, nullptr,
                    L"한글.txt: 名称含有GBK以外的字符"},
        HostileCase{"FolderOutsideGbk",
                    [](const fs::path&) {
                      // Both the folder and the file inside it have a name outside code page 936;
                      // the expected message names the file entry.
                      return std::vector<kestrum::PackEntry>{{"工具😀/", ""}, {"工具😀/a.txt", "x"}};
                    },
                    nullptr, L"工具😀/a.txt: 名称含有GBK以外的字符"},
        // The name replaced files are kept under while an install runs.
        // The journal an install keeps in its folder while it runs.
        HostileCase{"JournalName",
                    [](const fs::path&) { return std::vector<kestrum::PackEntry>{{".Kestrum-Journal", "x"}}; },
                    nullptr, L".Kestrum-Journal: 与安装程序自己的文件同名"},
        HostileCase{"KeptCopyName",
                    [](const fs::path&) { return std::vector<kestrum::PackEntry>{{"sub/.Kestrum-Kept-1-1", "x"}}; },
                    nullptr, L"sub/.Kestrum-Kept-1-1: 与安装程序自己的文件同名"},
        HostileCase{"ShortStream",
                    [](const fs::path&) { return std::vector<kestrum::PackEntry>{{"short.bin", noise(3000)}}; },
                    [](std::string& zip) { claimSize(zip, "short.bin", 5000); }, L"short.bin: 数据已损坏"}),
    [](const auto& info) { return std::string(info.param.label); });

struct PlanCase {
  const char* label;
  // Free bytes on the target disk, compared with the sum of the file sizes.
  std::uint64_t available;
  // Per-file limit in bytes. In the messages it appears in whole MB, so 599 shows as "0 MB".
  std::uint64_t ceiling;
  const wchar_t* problem;  // null: no problem
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.label; }

class PayloadPlans : public InstallerTest, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(PayloadPlans, SizesAgainstTheCeilingAndTheFreeSpace) {
  // File sizes 600 and 400 sum to 1000. The folder entry "a/" adds nothing to the total.
  writePayload({{"a/", ""}, {"a/one.bin", std::string(600, 'x')}, {"two.bin", std::string(400, 'y')}}, 6);
  kestrum::Payload p;
  ASSERT_TRUE(p.open(slurp(exe_ / "data.bin")));
  const kestrum::PayloadPlan plan = kestrum::checkPayload(p, GetParam().available, GetParam().ceiling);
  // Fits and NoRoom count both files, 600 + 400 = 1000. Above the ceiling, a/one.bin (600 > 599)
  // is left out and only two.bin's 400 is counted. The ceiling case is told apart from the others
  // by the "上限" its message carries.
  EXPECT_EQ(plan.total, GetParam().problem && std::wstring(GetParam().problem).find(L"上限") != std::wstring::npos
                            ? 400u
                            : 1000u);
  if (!GetParam().problem) {
    EXPECT_TRUE(plan.problems.empty()) << os::to_utf8(plan.problems[0]);
    ASSERT_EQ(plan.files.size(), 2u);
    EXPECT_EQ(plan.files[0].name, L"a/one.bin");
    // Folder entries go to plan.folders and file entries to plan.files, each kept in archive
    // order.
    EXPECT_EQ(plan.folders, std::vector<std::wstring>{L"a/"});
  } else {
    ASSERT_EQ(plan.problems.size(), 1u);
    EXPECT_EQ(plan.problems[0], GetParam().problem);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Installer, PayloadPlans,
    ::testing::Values(PlanCase{"Fits", 1000, 600, nullptr},
                      PlanCase{"AboveTheCeiling", 1000, 599, L"a/one.bin: 大小超过上限 0 MB"},
                      PlanCase{"NoRoom", 999, 600, L"共需 1000 字节，目标磁盘只有 999 字节可用"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(InstallerTest, TheCeilingIsSixtyFourMegabytes) {
  writePayload({{"at.bin", "x"}, {"above.bin", "y"}});
  std::string zip = slurp(exe_ / "data.bin");
  // 64u << 20 is 67 108 864 bytes, exactly the ceiling; above.bin claims one byte more.
  claimSize(zip, "at.bin", 64u << 20);
  claimSize(zip, "above.bin", (64u << 20) + 1);
  kestrum::Payload p;
  ASSERT_TRUE(p.open(zip));
  // 2^40 bytes of free space rules out the disk check, leaving only the default ceiling and the
  // data to judge.
  const kestrum::PayloadPlan plan = kestrum::checkPayload(p, std::uint64_t{1} << 40);
  // Within the ceiling the header passes and the short stream is what is wrong.
  EXPECT_EQ(plan.problems, (std::vector<std::wstring>{L"above.bin: 大小超过上限 64 MB", L"at.bin: 数据已损坏"}));
}

// Links in the install folder: one leading out refuses the install, one
// leading to another place inside is followed, one at a file's own place is
// replaced (never written through).
TEST_F(InstallerTest, ALinkLeadingOutOfTheFolderRefusesTheInstall) {
  addProduct(L"R16.2", L"ACAD-1", L"AutoCAD 2006");
  writePayload({{"R16.x/Dunvale.so", "b"}, {"ok.txt", "ok"}, {"sub/deep/f.txt", "f"}});
  const fs::path folder = root_ / "inst", elsewhere = root_ / "elsewhere" / "o";
  fs::create_directories(folder);
  fs::create_directories(elsewhere);
  // "sub" inside the folder is a link to a folder outside, so sub/deep/f.txt would be created
  // under "elsewhere".
  fs::create_directory_symlink(elsewhere, folder / "sub");
  script(installActions(folder, {0}));
  script({L"end"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::installFailed);
  EXPECT_TRUE(shown(L"sub/deep/f.txt: 经链接指向安装文件夹以外"));
  EXPECT_FALSE(fs::exists(elsewhere / "deep"));
  // ok.txt, a harmless entry, is absent too, so the link check runs over all entries before any is
  // written.
  EXPECT_FALSE(fs::exists(folder / "ok.txt"));
  EXPECT_FALSE(fs::exists(folder / "Installed"));
  EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine, kestrum::kProductKey));
}

TEST_F(InstallerTest, LinksInsideTheFolderAreFollowedAndLinksAtFilesReplaced) {
  addProduct(L"R16.2", L"ACAD-1", L"AutoCAD 2006");
  // "Installed.txt" is a different name from the list "Installed", so it is installed like any
  // file and listed.
  writePayload({{"R16.x/Dunvale.so", "b"}, {"lib/a.so", "a"}, {"c.xml", "new"}, {"Installed.txt", "not the list"}});
  const fs::path folder = root_ / "inst";
  fs::create_directories(folder / "real");
  // "lib" links to "real" inside the folder. lib/a.so is written through it, and its list line
  // keeps the name "lib".
  fs::create_directory_symlink(folder / "real", folder / "lib");
  spit(root_ / "victim.txt", "keep");
  spit(root_ / "old-list.txt", "keep");
  // Links where c.xml and the list will go, pointing outside. Each is replaced by a plain file and
  // the link's target keeps its bytes.
  fs::create_symlink(root_ / "victim.txt", folder / "c.xml");
  fs::create_symlink(root_ / "old-list.txt", folder / "Installed");
  script(installActions(folder, {0}));
  script({L"click 完成"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::installed) << (messages().empty() ? "" : os::to_utf8(messages()[0]));
  EXPECT_EQ(slurp(folder / "real" / "a.so"), "a");
  EXPECT_EQ(slurp(folder / "c.xml"), "new");
  EXPECT_FALSE(fs::is_symlink(folder / "c.xml"));
  EXPECT_EQ(slurp(root_ / "victim.txt"), "keep");
  EXPECT_EQ(slurp(root_ / "old-list.txt"), "keep");
  EXPECT_FALSE(fs::is_symlink(folder / "Installed"));
  EXPECT_EQ(slurp(folder / "Installed.txt"), "not the list");
  const std::wstring f = wide(folder);
  EXPECT_EQ(slurp(folder / "Installed"), listed(f + L"/R16.x/Dunvale.so", "b") + listed(f + L"/lib/a.so", "a") +
                                             listed(f + L"/c.xml", "new") + listed(f + L"/Installed.txt", "not the list"));
}

// A write that fails half-way (a file of the user's stands where the payload
// needs a folder) takes back everything the install wrote.
TEST_F(InstallerTest, AFailedWriteTakesTheInstallBack) {
  addProduct(L"R16.2", L"ACAD-1", L"AutoCAD 2006");
  writePayload({{"R16.x/Dunvale.so", "b"}, {"first.txt", "1"}, {"new/x.txt", "x"}, {"a/b.txt", "b"}});
  const fs::path folder = root_ / "inst";
  spit(folder / "a", "the user's");
  // An earlier list in the folder must come back unchanged after the failed install.
  spit(folder / "Installed", "the old list\n");
  script(installActions(folder, {0}));
  script({L"end"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::installFailed);
  EXPECT_TRUE(shown(L"写文件失败"));
  EXPECT_TRUE(shown(L"已撤销本次安装写入的文件和注册信息"));
  EXPECT_FALSE(fs::exists(folder / "R16.x"));
  EXPECT_FALSE(fs::exists(folder / "first.txt"));
  EXPECT_FALSE(fs::exists(folder / "new"));
  EXPECT_EQ(slurp(folder / "a"), "the user's");
  EXPECT_EQ(slurp(folder / "Installed"), "the old list\n");
  EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine, kestrum::kProductKey));
}

// What an install replaces is kept: moved aside in its own folder while the
// install runs, put back when it fails, deleted once it succeeded.
struct ReplacedCase {
  const char* label;
  // When set, the file "zz" blocks zz/last.txt, the last entry, so the failure comes after every
  // other replacement.
  bool failsAtTheEnd;  // a file of the user's stands where the last entry needs a folder
};

void PrintTo(const ReplacedCase& c, std::ostream* os) { *os << c.label; }

class ReplacedFiles : public InstallerTest, public ::testing::WithParamInterface<ReplacedCase> {};

// Every name in the folder tree, with a file's bytes or a link's target.
std::map<std::string, std::string> tree(const fs::path& folder) {
  // A std::map keeps names sorted, so two snapshots compare equal however the directory was
  // walked.
  std::map<std::string, std::string> seen;
  // The default iterator options do not descend into linked folders. A link is recorded by its
  // target, not its contents.
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), folder).string();
    if (it->is_symlink())
      seen[name] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file())
      seen[name] = qb_test::readBytes(it->path());
    else
      seen[name] = "/";
  }
  return seen;
}

TEST_P(ReplacedFiles, AreKeptUntilTheInstallSucceeds) {
  addProduct(L"R16.2", L"ACAD-1", L"AutoCAD 2006");
  // good.txt twice: the second copy replaces the install's own first one,
  // never the user's file kept aside.
  writePayload({{"good.txt", "payload good 1"},
                {"R16.x/Dunvale.so", "bridge 16"},
                {"lib.so", "library"},
                {"good.txt", "payload good 2"},
                {"zz/last.txt", "last"}});
  const fs::path folder = root_ / "inst";
  spit(folder / "good.txt", "the user's good");
  spit(folder / "R16.x" / "Dunvale.so", "older bridge");
  // Read-only for owner and group. A failed install must restore these permissions along with the
  // bytes.
  fs::permissions(folder / "R16.x" / "Dunvale.so", fs::perms::owner_read | fs::perms::group_read);
  spit(root_ / "victim.txt", "outside");
  // lib.so is a link out of the folder. Success replaces the link with a file and failure restores
  // the link, and in both cases victim.txt keeps "outside".
  fs::create_symlink(root_ / "victim.txt", folder / "lib.so");
  if (GetParam().failsAtTheEnd) spit(folder / "zz", "the user's zz");
  const auto before = tree(folder);
  script(installActions(folder, {0}));
  script({GetParam().failsAtTheEnd ? L"end" : L"click 完成"});
  const kestrum::RunResult result = runInstaller();
  EXPECT_EQ(slurp(root_ / "victim.txt"), "outside");
  if (GetParam().failsAtTheEnd) {
    EXPECT_EQ(result, kestrum::RunResult::installFailed);
    EXPECT_TRUE(shown(L"已撤销本次安装写入的文件和注册信息")) << os::to_utf8(messages().empty() ? L"" : messages()[0]);
    // The whole tree, with file bytes and link targets, must match the snapshot taken before the
    // run.
    EXPECT_EQ(tree(folder), before);
    EXPECT_EQ(fs::status(folder / "R16.x" / "Dunvale.so").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read);
    EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine, kestrum::kProductKey));
  } else {
    EXPECT_EQ(result, kestrum::RunResult::installed) << os::to_utf8(messages().empty() ? L"" : messages()[0]);
    EXPECT_EQ(slurp(folder / "good.txt"), "payload good 2");
    EXPECT_EQ(slurp(folder / "R16.x" / "Dunvale.so"), "bridge 16");
    EXPECT_FALSE(fs::is_symlink(folder / "lib.so"));
    EXPECT_EQ(slurp(folder / "lib.so"), "library");
  }
  // Runs after either outcome: no name left in the folder may carry the kept-copy mark searched
  // for here.
  for (const auto& [name, bytes] : tree(folder))
    EXPECT_EQ(name.find(".kestrum-kept-"), std::string::npos) << "a kept copy stayed: " << name;
}

INSTANTIATE_TEST_SUITE_P(Installer, ReplacedFiles,
                         ::testing::Values(ReplacedCase{"FailsAtTheEnd", true}, ReplacedCase{"Succeeds", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// A host folder is never made, font or no font: a host whose folder is gone
// or whose AcadLocation is no valid text is not registered and is named;
// the other host is registered with its fonts.
TEST_F(InstallerTest, AHostFolderThatIsGoneIsNamedNotMade) {
  const fs::path gone = addProduct(L"R15.0", L"ACAD-1", L"AutoCAD 2002");
  const fs::path host16 = addProduct(L"R16.2", L"ACAD-2", L"AutoCAD 2006");
  addProduct(L"R16.2", L"ACAD-3", L"AutoCAD 2006 SP1");
  // ACAD-1's folder is removed, while its product entry is left in place.
  fs::remove_all(gone);
  // Bytes that are no UTF-8 text in the store, read back with replacement characters.
  auto broken = os::RegistryKey::open(os::RegistryRoot::machine, std::wstring(kestrum::kAcadRootKey) + L"\\R16.2\\ACAD-3");
  ASSERT_TRUE(broken);
  // The stored location ends in U+FFFD, the replacement character, standing for bytes that were no
  // valid UTF-8.
  broken->set_text(L"AcadLocation", wide(hosts_) + L"/ACAD-3\uFFFD");
  writeToolboxPayload();
  spit(exe_ / "x.shx", "font");
  const fs::path folder = root_ / "inst";
  script(installActions(folder, {0, 1, 2}));
  script({L"click 完成"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::installedHostsFailed);
  // Only the gone host carries its folder path in the message. ACAD-3 is named without a reason.
  EXPECT_TRUE(shown(L"以下AutoCAD版本未能加载绘匠宝:\nAutoCAD 2002（文件夹不存在: " + wide(gone) + L"/）\nAutoCAD 2006 SP1"))
      << os::to_utf8(messages().empty() ? L"" : messages()[0]);
  // The missing host folder is named but not created again.
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_EQ(slurp(host16 / "Fonts" / "x.shx"), "font");
  EXPECT_TRUE(os::RegistryKey::open(os::RegistryRoot::machine,
                                    std::wstring(kestrum::kAcadRootKey) + L"\\R16.2\\ACAD-2\\Applications\\qbKestrum"));
  EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine,
                                     std::wstring(kestrum::kAcadRootKey) + L"\\R16.2\\ACAD-3\\Applications\\qbKestrum"));
}

// Fonts are read only when they are regular files: a FIFO named as a font
// is never waited on; it is skipped and named, the other fonts are copied.
TEST_F(InstallerTest, AFontThatIsNoRegularFileIsSkippedAndNamed) {
  const fs::path host = addProduct(L"R16.2", L"ACAD-2", L"AutoCAD 2006");
  writeToolboxPayload();
  // Opening a FIFO for reading blocks until a writer appears, so an installer that opened a.shx
  // would hang. The watchdog on a.shx must report that it never fired.
  ASSERT_EQ(::mkfifo((exe_ / "a.shx").c_str(), 0600), 0);
  // A directory named like a font, the second kind of non-regular file that must be skipped.
  fs::create_directories(exe_ / "c.shx");
  spit(exe_ / "b.shx", "font b");
  const fs::path folder = root_ / "inst";
  script(installActions(folder, {0}));
  script({L"click 完成"});
  {
    // The watchdog's scope covers only the run; fired() is read before it closes.
    qb_test::FifoWatchdog watchdog(exe_ / "a.shx");
    EXPECT_EQ(runInstaller(), kestrum::RunResult::installed);
    EXPECT_FALSE(watchdog.fired());
  }
  EXPECT_EQ(slurp(host / "Fonts" / "b.shx"), "font b");
  EXPECT_FALSE(fs::exists(host / "Fonts" / "a.shx"));
  EXPECT_FALSE(fs::exists(host / "Fonts" / "c.shx"));
  EXPECT_TRUE(shown(L"以下字体文件未复制:\na.shx: 不是普通文件\nc.shx: 不是普通文件"))
      << os::to_utf8(messages().empty() ? L"" : messages()[0]);
}

// Paths the system cannot reach for their length are refused before
// anything is written, as too long (not as leading out of the folder).
struct LengthCase {
  const char* label;
  // The folder path is grown to this many bytes by appending components of 'd'.
  std::size_t folderBytes;  // the install folder's path, made this long (0: as it is)
  std::string entry;        // the payload entry beside the bridge
  const wchar_t* said;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.label; }

class PathLengths : public InstallerTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(PathLengths, AreRefusedAsTooLong) {
  addProduct(L"R16.2", L"ACAD-1", L"AutoCAD 2006");
  writePayload({{"R16.x/Dunvale.so", "b"}, {"ok.txt", "ok"}, {GetParam().entry, "x"}});
  fs::path folder = root_ / "inst";
  // Each step appends at most 200 'd's, one byte less than the remaining room to leave space for
  // the separator. With a 30-byte root and a target of 100, room is 69, giving 30 + 1 + 69 = 100.
  // When the root is one byte short, room is 0 and one 'd' is added, ending one byte past the
  // target.
  while (GetParam().folderBytes > folder.native().size()) {
    const std::size_t room = GetParam().folderBytes - folder.native().size() - 1;
    folder /= std::string(std::min<std::size_t>(room ? room : 1, 200), 'd');
  }
  script(installActions(folder, {0}));
  script({L"end"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::installFailed);
  EXPECT_TRUE(shown(L"安装前检查未通过，未安装任何文件")) << os::to_utf8(messages().empty() ? L"" : messages()[0]);
  EXPECT_TRUE(shown(GetParam().said)) << os::to_utf8(messages().empty() ? L"" : messages()[0]);
  EXPECT_FALSE(shown(L"经链接指向安装文件夹以外"));
  // Whatever part of the long folder chain the wizard made must be removed, back to "inst" itself.
  EXPECT_FALSE(fs::exists(root_ / "inst")) << "the folders the wizard made are taken back";
  EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine, kestrum::kProductKey));
}

INSTANTIATE_TEST_SUITE_P(
    Installer, PathLengths,
    ::testing::Values(LengthCase{"Folder", PATH_MAX - 40, "a.txt", L": 安装文件夹的路径过长"},
                      LengthCase{"EntryName", 0, "sub/" + std::string(300, 'n') + ".txt", L"n.txt: 路径过长"},
                      LengthCase{"EntryPath", PATH_MAX - 300, "sub/" + std::string(250, 'n') + "/x.txt",
                                 L"nnn/x.txt: 路径过长"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
