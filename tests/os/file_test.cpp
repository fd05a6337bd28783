/*
 * Checks the os file layer. write_file and AtomicFile replace a file's contents, read_file gives
 * the bytes or nothing, and commit_together puts several files in place as one step. StoreFile and
 * keep_aside decide whether a store's file may be read or overwritten, and keep damaged copies
 * under a new name. The WriteTarget cases cover every kind of thing that may stand at the target's
 * name. Existing::follow writes through links, devices and fifos, while Existing::replace puts a
 * regular file in place of what stands there. After each write, the tests check that no name
 * holding ".tmp" is left.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <thread>

#include "DamagedFile.h"
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "TestFolders.h"
#include "os/file.h"
#include "os/folder.h"
#include "os/notice.h"
#include "os/shell_folder.h"

namespace fs = std::filesystem;

namespace {

// Gives an empty folder under QB_CONFIG_DIR, or under /tmp when that is unset. It first removes
// whatever an earlier run left, so results never depend on a previous run.
fs::path scratch(const char* name) {
  fs::path dir = fs::path(std::getenv("QB_CONFIG_DIR") ? std::getenv("QB_CONFIG_DIR") : "/tmp") /
                 "file_test" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(File, WriteReplacesAtomicallyAndReadGivesTheBytes) {
  fs::path dir = scratch("write");
  fs::path f = dir / "a.bin";
  // The length is given so the embedded NUL and the 0xFF byte are kept; from a plain literal the
  // string would stop at the NUL.
  std::string bytes("x\0y\xff\n", 5);
  ASSERT_TRUE(os::write_file(f, bytes));
  EXPECT_EQ(os::read_file(f), bytes);
  ASSERT_TRUE(os::write_file(f, "second"));
  EXPECT_EQ(os::read_file(f), "second");
  // Only the target is left: no temporary files.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(File, FailuresGiveNothingAndKeepTheOldFile) {
  fs::path dir = scratch("fail");
  EXPECT_FALSE(os::read_file(dir / "missing"));
  EXPECT_FALSE(os::read_file(dir));  // a folder
  EXPECT_FALSE(os::write_file(dir / "no" / "such" / "folder.txt", "x"));
  EXPECT_FALSE(os::write_file(dir, "x"));  // the target is a folder
  EXPECT_TRUE(os::is_folder(dir));
  // A missing file reads as nullopt and an empty file as an empty string, so the two stay apart.
  EXPECT_EQ(os::read_file(dir / "empty"), std::nullopt);
  ASSERT_TRUE(os::write_file(dir / "empty", ""));
  EXPECT_EQ(os::read_file(dir / "empty"), "");
}

// What a write leaves behind, for every kind of target.

const std::string kOld = "old content\n";
// Longer than the 8-byte limit of the full-disk case, so that write is always cut short.
const std::string kNew = "new content, longer than the old\n";

// lstat by default describes a link itself rather than its target; follow switches to stat. A
// failed call is reported with the path and gives a zeroed stat.
struct stat statOf(const fs::path& p, bool follow = false) {
  struct stat st {};
  EXPECT_EQ(follow ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st), 0) << p;
  return st;
}

// Temporary files left anywhere under `dir`.
std::vector<fs::path> leftovers(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path());
  return found;
}

// chmod runs after the write, so the mode is exactly the one given, whatever the umask.
fs::path oldFile(const fs::path& file, mode_t mode) {
  fs::create_directories(file.parent_path());
  EXPECT_TRUE(os::write_file(file, kOld));
  EXPECT_EQ(::chmod(file.c_str(), mode), 0);
  return file;
}

struct TargetCase {
  const char* name;
  // Sets the scene in `dir`; gives the path written to.
  std::function<fs::path(const fs::path& dir)> make;
  // Compared with write_file's result; check then runs whether the write failed or not.
  bool written;  // the write reports success
  // What must hold afterwards.
  std::function<void(const fs::path& dir, const fs::path& target)> check;
  // Bytes a file may grow to during the write (0: no limit), as on a full disk.
  rlim_t fileSizeLimit = 0;
  // follow writes through links, devices and fifos; the OwnFile cases set replace.
  os::Existing existing = os::Existing::follow;
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

class WriteTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(WriteTarget, LeavesTheRightFileAndNoTemporary) {
  qb_test::TempFolder folder;
  const fs::path dir = folder.path();
  const fs::path target = GetParam().make(dir);
  {
    // The limit applies only around the write, so check and leftovers can read and list files
    // without it.
    std::optional<qb_test::FileSizeLimit> limit;
    if (GetParam().fileSizeLimit > 0) limit.emplace(GetParam().fileSizeLimit);
    EXPECT_EQ(os::write_file(target, kNew, GetParam().existing), GetParam().written);
  }
  GetParam().check(dir, target);
  EXPECT_EQ(leftovers(dir), std::vector<fs::path>{});
}

const TargetCase kTargets[] = {
    {"NewFile", [](const fs::path& dir) { return dir / "new.txt"; }, true,
     [](const fs::path&, const fs::path& t) {
       EXPECT_EQ(os::read_file(t), kNew);
       EXPECT_TRUE(S_ISREG(statOf(t).st_mode));
     }},
    {"ExistingFileKeepsModeAndOwner",
     [](const fs::path& dir) {
       const fs::path f = oldFile(dir / "mine.txt", 0640);
       // As root the file is given to someone else, whose it must stay.
       if (::geteuid() == 0) {
         EXPECT_EQ(::chown(f.c_str(), 4321, 4322), 0);
       }
       return f;
     },
     true,
     [](const fs::path&, const fs::path& t) {
       EXPECT_EQ(os::read_file(t), kNew);
       const struct stat st = statOf(t);
       // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
       // file-type bits.
       EXPECT_EQ(st.st_mode & 07777, 0640u);
       if (::geteuid() == 0) {
         EXPECT_EQ(st.st_uid, 4321u);
         EXPECT_EQ(st.st_gid, 4322u);
       }
     }},
    {"ReadOnlyExecutableFileKeepsItsBits", [](const fs::path& dir) { return oldFile(dir / "run.sh", 0555); },
     true,
     [](const fs::path&, const fs::path& t) {
       EXPECT_EQ(os::read_file(t), kNew);
       // The write succeeds although 0555 gives no write permission, and the bits come through
       // unchanged.
       EXPECT_EQ(statOf(t).st_mode & 07777, 0555u);
     }},
    {"LinkToAFileInAnotherFolder",
     [](const fs::path& dir) {
       oldFile(dir / "elsewhere" / "real.txt", 0600);
       fs::create_directories(dir / "here");
       fs::create_symlink(dir / "elsewhere" / "real.txt", dir / "here" / "link.txt");
       return dir / "here" / "link.txt";
     },
     true,
     [](const fs::path& dir, const fs::path& t) {
       EXPECT_TRUE(fs::is_symlink(t));
       // The link itself stays and points where it did; the new bytes land in the real file, which
       // keeps its 0600 mode.
       EXPECT_EQ(fs::read_symlink(t), dir / "elsewhere" / "real.txt");
       EXPECT_EQ(os::read_file(dir / "elsewhere" / "real.txt"), kNew);
       EXPECT_EQ(statOf(dir / "elsewhere" / "real.txt").st_mode & 07777, 0600u);
       // Only the link is left in its folder: nothing was made beside it.
       EXPECT_EQ(std::distance(fs::directory_iterator(dir / "here"), {}), 1);
     }},
    {"ChainOfRelativeLinks",
     [](const fs::path& dir) {
       oldFile(dir / "b" / "real.txt", 0644);
       fs::create_directories(dir / "a");
       // Each relative link resolves against its own folder: a/first leads to ../b/second, which
       // leads to b/real.txt. Both links must survive the write.
       fs::create_symlink("real.txt", dir / "b" / "second");
       fs::create_symlink("../b/second", dir / "a" / "first");
       return dir / "a" / "first";
     },
     true,
     [](const fs::path& dir, const fs::path& t) {
       EXPECT_TRUE(fs::is_symlink(t));
       EXPECT_TRUE(fs::is_symlink(dir / "b" / "second"));
       EXPECT_EQ(os::read_file(dir / "b" / "real.txt"), kNew);
     }},
    {"DanglingLinkMakesItsTarget",
     [](const fs::path& dir) {
       fs::create_directories(dir / "to");
       // The target's folder exists but the file does not; the write makes to/missing.txt and
       // leaves the link standing.
       fs::create_symlink(dir / "to" / "missing.txt", dir / "link.txt");
       return dir / "link.txt";
     },
     true,
     [](const fs::path& dir, const fs::path& t) {
       EXPECT_TRUE(fs::is_symlink(t));
       EXPECT_EQ(os::read_file(dir / "to" / "missing.txt"), kNew);
     }},
    {"LinkLoop",
     [](const fs::path& dir) {
       // a and b point at each other, so resolving them never ends. The write must fail and leave
       // the link as it was.
       fs::create_symlink("b", dir / "a");
       fs::create_symlink("a", dir / "b");
       return dir / "a";
     },
     false,
     [](const fs::path&, const fs::path& t) { EXPECT_TRUE(fs::is_symlink(t)); }},
    {"DevNullStaysADevice", [](const fs::path&) { return fs::path("/dev/null"); }, true,
     [](const fs::path&, const fs::path& t) { EXPECT_TRUE(S_ISCHR(statOf(t).st_mode)); }},
    // Every byte is refused there: a failure, and still the device.
    {"DevFullFailsAndStaysADevice", [](const fs::path&) { return fs::path("/dev/full"); }, false,
     [](const fs::path&, const fs::path& t) { EXPECT_TRUE(S_ISCHR(statOf(t).st_mode)); }},
    {"LinkToADeviceWritesThrough",
     [](const fs::path& dir) {
       fs::create_symlink("/dev/null", dir / "sink");
       return dir / "sink";
     },
     true,
     [](const fs::path&, const fs::path& t) {
       EXPECT_TRUE(fs::is_symlink(t));
       // stat follows the link to confirm that /dev/null is still a character device.
       EXPECT_TRUE(S_ISCHR(statOf(t, true).st_mode));
     }},
    {"FolderRefused",
     [](const fs::path& dir) {
       fs::create_directories(dir / "folder");
       return dir / "folder";
     },
     false, [](const fs::path&, const fs::path& t) { EXPECT_TRUE(fs::is_directory(t)); }},
    {"LinkToAFolderRefused",
     [](const fs::path& dir) {
       fs::create_directories(dir / "folder");
       fs::create_symlink(dir / "folder", dir / "link");
       return dir / "link";
     },
     false,
     [](const fs::path& dir, const fs::path& t) {
       EXPECT_TRUE(fs::is_symlink(t));
       // The folder stays empty: nothing was made inside it through the link.
       EXPECT_TRUE(fs::is_empty(dir / "folder"));
     }},
    {"MissingFolderRefused", [](const fs::path& dir) { return dir / "no" / "such" / "file.txt"; }, false,
     [](const fs::path& dir, const fs::path&) { EXPECT_FALSE(fs::exists(dir / "no")); }},
    // A write cut short (as on a full disk) leaves the old file whole.
    {"FullDiskKeepsTheOldFile", [](const fs::path& dir) { return oldFile(dir / "big.txt", 0644); }, false,
     [](const fs::path&, const fs::path& t) { EXPECT_EQ(os::read_file(t), kOld); }, 8},
    // A program's own file: what stands at the name is replaced, never
    // written through.
    {"OwnFileReplacesALink",
     [](const fs::path& dir) {
       // With replace, the link named list gives way to a regular file, and victim.txt behind it
       // keeps kOld.
       oldFile(dir / "victim.txt", 0644);
       fs::create_symlink(dir / "victim.txt", dir / "list");
       return dir / "list";
     },
     true,
     [](const fs::path& dir, const fs::path& t) {
       EXPECT_FALSE(fs::is_symlink(t));
       EXPECT_EQ(os::read_file(t), kNew);
       EXPECT_EQ(os::read_file(dir / "victim.txt"), kOld);
     },
     0, os::Existing::replace},
    {"OwnFileReplacesAFifo",
     [](const fs::path& dir) {
       // Written through, a fifo would need a reader. With replace it becomes a regular file, so
       // no reader is needed.
       EXPECT_EQ(::mkfifo((dir / "list").c_str(), 0600), 0);
       return dir / "list";
     },
     true,
     [](const fs::path&, const fs::path& t) {
       EXPECT_TRUE(S_ISREG(statOf(t).st_mode));
       EXPECT_EQ(os::read_file(t), kNew);
     },
     0, os::Existing::replace},
    {"OwnFileRefusesAFolder",
     [](const fs::path& dir) {
       // Even replace refuses to put a file where a folder stands.
       fs::create_directories(dir / "folder");
       return dir / "folder";
     },
     false, [](const fs::path&, const fs::path& t) { EXPECT_TRUE(fs::is_directory(t)); }, 0,
     os::Existing::replace},
};

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(File, WriteTarget, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<TargetCase>& i) { return std::string(i.param.name); });

// Bytes written through the stream, unchecked, and refused by a full disk:
// the commit fails even though its own flush finds nothing left to write.
TEST(File, AStreamCutShortLeavesTheOldFileWholeAndNoTemporary) {
  qb_test::TempFolder folder;
  const fs::path f = oldFile(folder.path() / "big.txt", 0644);
  // Four writes of 64 KiB, 256 KiB in all, meet a 4096-byte limit. The fwrite results go
  // unchecked, so only commit can notice the loss.
  const std::string big(64 * 1024, 'x');
  {
    qb_test::FileSizeLimit full(4096);
    os::AtomicFile out(f);
    ASSERT_TRUE(out.is_open());
    for (int i = 0; i < 4; ++i) std::fwrite(big.data(), 1, big.size(), out.stream());
    // The failure is reported twice: commit gives false and error() holds a nonzero error number.
    EXPECT_FALSE(out.commit());
    EXPECT_NE(out.error(), 0);
  }
  EXPECT_EQ(os::read_file(f), kOld);
  EXPECT_EQ(leftovers(folder.path()), std::vector<fs::path>{});
}

TEST(File, AFifoIsWrittenIntoAndStaysAFifo) {
  qb_test::TempFolder folder;
  const fs::path fifo = folder.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::optional<std::string> received;
  // The reader runs on its own thread because a fifo passes bytes only while both of its ends are
  // open.
  std::thread reader([&] { received = os::read_file(fifo); });
  EXPECT_TRUE(os::write_file(fifo, kNew));
  reader.join();
  EXPECT_EQ(received, kNew);
  EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
  EXPECT_EQ(leftovers(folder.path()), std::vector<fs::path>{});
}

TEST(File, AnAbandonedFileLeavesTheTargetAsItWas) {
  qb_test::TempFolder folder;
  const fs::path f = oldFile(folder.path() / "kept.txt", 0644);
  {
    os::AtomicFile out(f);
    // Destroying an AtomicFile that was never committed leaves the target with kOld and leaves no
    // temporary.
    ASSERT_TRUE(out.write(kNew));
  }  // never committed
  {
    os::AtomicFile out(f);
    ASSERT_TRUE(out.write(kNew));
    out.discard();
    // Once discarded, the file can no longer be committed.
    EXPECT_FALSE(out.commit());
  }
  EXPECT_EQ(os::read_file(f), kOld);
  EXPECT_EQ(leftovers(folder.path()), std::vector<fs::path>{});
}

TEST(File, SeveralFilesAreCommittedTogetherFirstOneLast) {
  qb_test::TempFolder folder;
  const fs::path a = oldFile(folder.path() / "a.txt", 0644), b = oldFile(folder.path() / "b.txt", 0644);
  // AtomicFile objects sit in a vector here, so they must be movable when it grows.
  std::vector<os::AtomicFile> out;
  out.emplace_back(a);
  out.emplace_back(b);
  ASSERT_TRUE(out[0].write("A") && out[1].write("B"));
  ASSERT_TRUE(os::commit_together(out));
  EXPECT_EQ(os::read_file(a), "A");
  EXPECT_EQ(os::read_file(b), "B");

  // The second cannot be put in place (a folder took its name): the first
  // is not changed either.
  out.clear();
  out.emplace_back(a);
  out.emplace_back(b);
  ASSERT_TRUE(out[0].write("A2") && out[1].write("B2"));
  // b becomes a folder with something inside, so b cannot be put in place. failed gets b's index
  // 1, and a still holds "A" from the first round, so a's replacement waits for b's.
  fs::remove(b);
  fs::create_directories(b / "inside");
  // 99 lies outside the range of indexes, so the check shows that commit_together wrote the index.
  std::size_t failed = 99;
  EXPECT_FALSE(os::commit_together(out, &failed));
  EXPECT_EQ(failed, 1u);
  EXPECT_EQ(os::read_file(a), "A");
  EXPECT_EQ(leftovers(folder.path()), std::vector<fs::path>{});
}

// A store's file in each form a store cannot read: looked at without
// hanging, a refused one never written, a damaged one kept aside before it
// is replaced; each said once, through the store's own message too.
class StoreFileDamage : public ::testing::TestWithParam<qb_test::Damage> {};

TEST_P(StoreFileDamage, IsRefusedOrKeptAsideAndSaidOnce) {
  using qb_test::Damage;
  qb_test::TempFolder folder;
  const fs::path f = folder.path() / "store.xml";
  const std::string good = "<store><value key=\"a\" text=\"1\"/></store>\n";
  // makeDamaged puts the given kind of damage at f, built from the good text and "<other/>".
  // before records what stands there, for comparison afterwards.
  qb_test::makeDamaged(f, GetParam(), good, "<other/>\n");
  const std::string before = qb_test::whatStandsAt(f);
  os::clear_notice_record();
  std::vector<os::StoreFile::Event> said;
  fs::path keptSaid;
  // The callback records each event and the kept path. 1 << 20 is the byte limit the store
  // accepts.
  os::StoreFile store(f, "test store", 1 << 20, [&](os::StoreFile::Event e, const fs::path&, const fs::path& kept) {
    said.push_back(e);
    keptSaid = kept;
  });

  // Damage kinds that still leave bytes at f are readable and get kept aside; the others are
  // refused and never written.
  const bool bytes = qb_test::holdsBytes(GetParam());
  EXPECT_EQ(store.look(), bytes ? os::StoreFile::State::readable : os::StoreFile::State::refused);
  // Marking the store damaged is what makes prepare_write keep the file aside before allowing the
  // write.
  if (bytes) store.damaged();
  for (int i = 0; i < 2; ++i) {  // said once, however often it is tried
    const bool allowed = store.prepare_write();
    EXPECT_EQ(allowed, bytes);
    if (allowed) {
      // The write happens only when prepare_write allowed it, as a store's caller would do.
      ASSERT_TRUE(os::write_file(f, "<store/>\n"));
    }
  }

  if (bytes) {
    EXPECT_EQ(store.kept(), fs::path(f.string() + ".damaged"));
    EXPECT_EQ(qb_test::readBytes(store.kept()), before);
    EXPECT_EQ(qb_test::readBytes(f), "<store/>\n");
    EXPECT_EQ(said, std::vector{os::StoreFile::Event::kept_aside});
    EXPECT_EQ(keptSaid, store.kept());
  } else {
    EXPECT_EQ(qb_test::whatStandsAt(f), before);
    EXPECT_EQ(said, std::vector{os::StoreFile::Event::refused});
    EXPECT_FALSE(fs::exists(f.string() + ".damaged"));
  }
  // One notice in all, naming the file, however many rounds tried to write.
  ASSERT_EQ(os::notice_record().size(), 1u);
  EXPECT_NE(os::notice_record()[0].find(f.string()), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(File, StoreFileDamage, ::testing::ValuesIn(qb_test::allDamages()),
                         [](const auto& i) { return qb_test::damageName(i.param); });

// A damaged file whose replacement failed (a full disk) stays damaged; every
// later run keeps it aside again before its write: it is kept once.
TEST(File, ADamagedFileIsKeptAsideOnceHoweverOftenItsWriteFails) {
  qb_test::TempFolder folder;
  const fs::path f = folder.path() / "settings.xml";
  qb_test::writeBytes(f, "<settings><cut");
  // Four StoreFile objects stand for four runs. With no write following, f stays damaged, yet each
  // run finds the same .damaged copy.
  for (int run = 0; run < 4; ++run) {
    os::StoreFile store(f, "test store", 1 << 20);
    ASSERT_EQ(store.look(), os::StoreFile::State::readable);
    store.damaged();
    ASSERT_TRUE(store.prepare_write());
    EXPECT_EQ(store.kept(), fs::path(f.string() + ".damaged"));
    // The write fails: the damaged file stays.
  }
  EXPECT_FALSE(fs::exists(f.string() + ".damaged-2"));

  // A kept copy (where no second name could be made) counts as kept when it
  // holds the same bytes; one of other bytes is another file's.
  fs::remove(f.string() + ".damaged");
  qb_test::writeBytes(f.string() + ".damaged", "<settings><cut");
  // An existing .damaged copy holding f's bytes counts as kept, and its name is given back. Once
  // it holds other bytes, .damaged-2 is made, and a later call finds that one again.
  EXPECT_EQ(os::keep_aside(f), fs::path(f.string() + ".damaged"));
  qb_test::writeBytes(f.string() + ".damaged", "<settings><other");
  EXPECT_EQ(os::keep_aside(f), fs::path(f.string() + ".damaged-2"));
  EXPECT_EQ(os::keep_aside(f), fs::path(f.string() + ".damaged-2"));
  EXPECT_EQ(qb_test::readBytes(f.string() + ".damaged"), "<settings><other");
  EXPECT_FALSE(fs::exists(f.string() + ".damaged-3"));
}

TEST(File, AStoreFileOfTheRightKindIsReadAndReplacedWithoutKeepingAnything) {
  qb_test::TempFolder folder;
  const fs::path f = folder.path() / "store.xml";
  // The limit is 16 bytes, so the 17 bytes written further down are refused.
  os::StoreFile store(f, "test store", 16);
  // A missing file is not refused: writing it is allowed.
  EXPECT_EQ(store.look(), os::StoreFile::State::missing);
  EXPECT_TRUE(store.prepare_write());
  qb_test::writeBytes(f, "");
  EXPECT_EQ(store.look(), os::StoreFile::State::readable);
  store.damaged();  // an empty file holds nothing to keep
  EXPECT_FALSE(store.is_damaged());
  qb_test::writeBytes(f, std::string(17, 'x'));
  // Being refused, the file stays as it was and nothing is kept aside.
  EXPECT_EQ(store.look(), os::StoreFile::State::refused);  // beyond the limit
  EXPECT_FALSE(store.prepare_write());
  EXPECT_EQ(qb_test::readBytes(f), std::string(17, 'x'));
  EXPECT_TRUE(store.kept().empty());
}

TEST(ShellFolder, DocumentsFolderIsCreatedUnderTheShellRoot) {
  // The environment must give QB_SHELL_ROOT. Removing Documents first makes documents_folder
  // create it.
  const char* root = std::getenv("QB_SHELL_ROOT");
  ASSERT_NE(root, nullptr);
  fs::remove_all(fs::path(root) / "Documents");
  fs::path docs = os::documents_folder();
  EXPECT_EQ(docs, fs::path(root) / "Documents");
  EXPECT_TRUE(fs::is_directory(docs));
}

}  // namespace
