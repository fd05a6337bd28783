// The machine as a whole: one installer at a time, and an install stopped
// by force (killed) taken back by the next run from its journal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <ostream>
#include <thread>

#include "CommandRun.h"
#include "FileBytes.h"
#include "InstallerFixture.h"
#include "InstallPaths.h"
#include "Journal.h"
#include "os/codepage.h"
#include "os/message_box.h"
#include "os/registry.h"
#include "ui/Script.h"

namespace {

using kestrum::RunResult;

// Every name below the folders, with a file's bytes or a link's target.
std::map<std::string, std::string> snapshot(const std::vector<fs::path>& folders) {
  std::map<std::string, std::string> seen;
  for (const fs::path& folder : folders) {
    if (!fs::exists(folder)) continue;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_symlink())
        seen[it->path().string()] = "-> " + fs::read_symlink(it->path()).string();
      else
        seen[it->path().string()] = it->is_regular_file() ? qb_test::readBytes(it->path()) : "/";
    }
  }
  return seen;
}

bool productKey() { return os::RegistryKey::open(os::RegistryRoot::machine, kestrum::kProductKey).has_value(); }

class Machine : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    host15_ = addProduct(L"R15.0", L"ACAD-1", L"AutoCAD 2002");
    host16_ = addProduct(L"R16.2", L"ACAD-2", L"AutoCAD 2006");
    spit(host15_ / "acad.rx", "/opt/other/app.so\n");
    spit(exe_ / "hz.shx", "font");
    writeToolboxPayload();
    folder_ = root_ / "inst";
  }
  fs::path host15_, host16_, folder_;
};

TEST_F(Machine, ASecondInstallerWaitsForTheFirstToEnd) {
  const fs::path store = os::registry_file().parent_path();
  const auto before = snapshot({root_});
  const int held = ::open(store.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  script(installActions(folder_, {0, 1}));
  EXPECT_EQ(runInstaller(), RunResult::stopped);
  ::close(held);
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"[Kestrum] 另一个安装或卸载程序正在运行，请等它结束后再运行本程序!"});
  EXPECT_TRUE(ui::dialogRuns().empty());
  EXPECT_EQ(snapshot({root_}), before);

  script({L"click 完成"});
  EXPECT_EQ(runInstaller(), RunResult::installed);
}

// Two installer programs started together into two folders: never both
// installed with the product key naming one of them; the one that installed
// has its bridge line in the release-15 start-up list.
TEST_F(Machine, TwoInstallersStartedTogetherNeverBothInstall) {
  const std::string env = qb_test::hostEnvironment(root_);
  fs::create_directories(root_ / "config");
  auto scriptFor = [&](const fs::path& folder, const std::string& name) {
    const fs::path file = root_ / (name + ".scr");
    spit(file, "dialog click 接受\ndialog check 1005 AutoCAD 2002\ndialog check 1005 AutoCAD 2006\n"
               "dialog click 下一步\ndialog type 1004 " + folder.string() + "\ndialog click 安装\ndialog click 完成\n");
    return env + qb_test::shellQuote(KESTRUM_FILE) + " --script " + qb_test::shellQuote(file.string());
  };
  const fs::path a = root_ / "A", b = root_ / "B";
  qb_test::CommandResult ra, rb;
  std::thread first([&] { ra = qb_test::runCommand(scriptFor(a, "a") + " 2>&1"); });
  std::thread second([&] { rb = qb_test::runCommand(scriptFor(b, "b") + " 2>&1"); });
  first.join();
  second.join();
  EXPECT_FALSE(ra.status == 0 && rb.status == 0) << ra.out << rb.out;
  EXPECT_TRUE(ra.status == 0 || rb.status == 0) << ra.out << rb.out;
  const fs::path winner = ra.status == 0 ? a : b, loser = ra.status == 0 ? b : a;
  auto key = os::RegistryKey::open(os::RegistryRoot::machine, kestrum::kProductKey);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->get_text(L"InstallPath"), wide(winner) + L"/");
  EXPECT_EQ(slurp(host15_ / "acad.rx"),
            "/opt/other/app.so\n" + os::to_gbk(wide(winner) + L"/R15.x/Dunvale.so") + "\n");
  EXPECT_FALSE(fs::exists(loser / "Installed"));
}

// An install killed after some of its files: the process ends at once, as
// with kill -9, leaving its journal, the kept copies and the new files.
struct KillCase {
  const char* label;
  std::size_t killedAfter;  // the file after which the process is killed
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.label; }

class KilledInstall : public Machine, public ::testing::WithParamInterface<KillCase> {
 protected:
  // Runs the install in a child process killed after the given file.
  void installKilled(std::size_t after) {
    script(installActions(folder_, {0, 1}));
    script({L"click 完成"});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      kestrum::state().fileWritten = [after](std::size_t i) {
        if (i == after) ::kill(::getpid(), SIGKILL);
      };
      runInstaller();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ui::scriptedUser().clear();
  }
};

TEST_P(KilledInstall, IsTakenBackByTheNextRun) {
  fs::create_directories(folder_);
  spit(folder_ / "Morvask.so", "the user's own build");
  spit(folder_ / "Installed", "the old list\n");
  spit(folder_ / "notes.txt", "the user's notes");
  const auto before = snapshot({folder_, hosts_});
  const auto keysBefore = registryKeys();
  installKilled(GetParam().killedAfter);
  // As the kill left it: the replaced files under kept names, the journal.
  bool keptCopies = false;
  for (const auto& [name, bytes] : snapshot({folder_}))
    keptCopies = keptCopies || name.find(kestrum::kKeptPrefix) != std::string::npos;
  EXPECT_TRUE(keptCopies);
  EXPECT_TRUE(fs::exists(folder_ / kestrum::kJournalName));

  // The next run takes it back first and says so; the user then cancels.
  script({L"click 取消"});
  EXPECT_EQ(runInstaller(), RunResult::stopped);
  EXPECT_TRUE(shown(L"上次安装未能完成（安装程序被中止）: " + wide(folder_) + L"/\n已撤销其写入的文件和注册信息"))
      << os::to_utf8(messages().empty() ? L"" : messages()[0]);
  EXPECT_EQ(snapshot({folder_, hosts_}), before);
  EXPECT_FALSE(productKey());
  EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine, kestrum::kJournalKey));
  EXPECT_EQ(registryKeys(), keysBefore) << "the vendor key the install made goes too";

  // And a whole install works after it.
  os::clear_message_box_record();
  script(installActions(folder_, {0, 1}));
  script({L"click 完成"});
  EXPECT_EQ(runInstaller(), RunResult::installed);
  EXPECT_EQ(slurp(folder_ / "Morvask.so"), "library");
  EXPECT_FALSE(fs::exists(folder_ / kestrum::kJournalName));
  EXPECT_TRUE(messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Installer, KilledInstall,
                         ::testing::Values(KillCase{"AfterTheFirstFile", 0}, KillCase{"AfterTheLastFile", 4}),
                         [](const auto& info) { return std::string(info.param.label); });

// A journal left by an install killed while it registered the hosts (as the
// kill would leave it): the next run, an uninstall of an earlier install
// here, takes that install back first, and the uninstall then runs.
TEST_F(Machine, AJournalOfRegistrationsIsTakenBackBeforeTheUninstall) {
  script(installActions(folder_, {0, 1}));
  script({L"click 完成"});
  ASSERT_EQ(runInstaller(), RunResult::installed);
  const std::string listed = slurp(host15_ / "acad.rx");
  // A later install into another folder, killed after it wrote a font, a
  // start-up line and a demand-load key.
  const fs::path other = root_ / "other";
  const std::wstring line = wide(other) + L"/R15.x/Dunvale.so";
  kestrum::Journal journal;
  fs::create_directories(other);
  ASSERT_TRUE(journal.open(wide(other) + L"/", other));
  ASSERT_TRUE(journal.add({kestrum::Step::Kind::file, host16_ / "Fonts" / "new.shx"}));
  spit(host16_ / "Fonts" / "new.shx", "font");
  kestrum::Step step{kestrum::Step::Kind::startupLine, host15_ / "acad.rx"};
  step.text = os::to_gbk(line) + "\n";
  step.before = static_cast<std::int64_t>(listed.size());
  ASSERT_TRUE(journal.add(step));
  spit(host15_ / "acad.rx", listed + step.text);
  // Steps an install into that folder could never have taken are refused.
  spit(root_ / "victim.txt", "keep");
  ASSERT_TRUE(journal.add({kestrum::Step::Kind::file, root_ / "victim.txt"}));
  ASSERT_TRUE(journal.add({kestrum::Step::Kind::kept, folder_ / "Morvask.so", root_ / "victim.txt"}));
  // Left as a kill leaves it: not closed.
  const std::string text = journal.text();
  spit(other / kestrum::kJournalName, text);

  script({L"click 卸载", L"click 关闭"});
  EXPECT_EQ(runInstaller(), RunResult::uninstalled);
  EXPECT_TRUE(shown(L"以下内容未能撤销，请手工处理:\n" + wide(root_) + L"/victim.txt\n" + wide(folder_) +
                    L"/Morvask.so"))
      << os::to_utf8(messages().empty() ? L"" : messages()[0]);
  EXPECT_EQ(slurp(root_ / "victim.txt"), "keep");
  EXPECT_FALSE(fs::exists(host16_ / "Fonts" / "new.shx"));
  EXPECT_EQ(slurp(host15_ / "acad.rx"), "/opt/other/app.so\n");
  EXPECT_FALSE(fs::exists(other / kestrum::kJournalName));
  EXPECT_FALSE(fs::exists(folder_));
  EXPECT_FALSE(productKey());
}

TEST(JournalText, ReadsBackWhatItWroteAndRefusesDamage) {
  kestrum::Journal j;
  kestrum::Step s{kestrum::Step::Kind::startupLine, "/h/acad.rx"};
  s.text = "\r\n/x/R15.x/Dunvale.so\r\n";
  s.before = 12;
  ASSERT_TRUE(j.add(s));
  ASSERT_TRUE(j.add({kestrum::Step::Kind::kept, "/i/a b", "/i/.kestrum-kept-1-2"}));
  ASSERT_TRUE(j.add(kestrum::Step::demand(L"SOFTWARE\\键")));
  const std::string text = j.text();
  const auto back = kestrum::Journal::parse(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text(), text);
  ASSERT_EQ(back->steps().size(), 3u);
  EXPECT_EQ(back->steps()[0].text, s.text);
  EXPECT_EQ(back->steps()[0].before, 12);
  EXPECT_EQ(back->steps()[2].key, L"SOFTWARE\\键");
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    const auto part = kestrum::Journal::parse(text.substr(0, cut));
    EXPECT_TRUE(!part || part->steps().size() < 3) << cut;
  }
  EXPECT_FALSE(kestrum::Journal::parse("junk"));
  std::string badNumber = text;
  badNumber.replace(badNumber.find(std::string("\0" "12\0", 4)), 4, std::string("\0" "1x\0", 4));
  EXPECT_FALSE(kestrum::Journal::parse(badNumber));
}

}  // namespace
