// The installer tests' temporary machine.
#include "InstallerFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "FileBytes.h"
#include "os/codepage.h"
#include "os/message_box.h"
#include "os/registry.h"
#include "ui/Script.h"

void InstallerTest::SetUp() {
  // The root is temp/kestrum_<pid>/<suite>_<test>, so each test has a folder of its own.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  // Parameterized suite and test names contain '/', which would otherwise nest folders.
  for (char& c : name)
    if (c == '/') c = '_';
  root_ = fs::temp_directory_path() / ("kestrum_" + std::to_string(::getpid())) / name;
  // Clears what an earlier run with the same process id left.
  fs::remove_all(root_);
  exe_ = root_ / "exe";
  hosts_ = root_ / "hosts";
  fs::create_directories(exe_);
  fs::create_directories(hosts_);
  setenv("QB_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
  setenv("QB_SHELL_ROOT", (root_ / "shell").c_str(), 1);
  // Dialog layer, message-box record and responder, and installer state are shared by every test,
  // so each is reset here. Without this, one test's queued actions or boxes would reach the next.
  ui::resetDialogLayer();
  os::clear_message_box_record();
  os::set_message_box_responder(nullptr);
  kestrum::resetState();
  // Zero pauses keep runs from waiting. fileWritten is cleared because a test may set it to kill
  // its process.
  kestrum::state().entryPause = std::chrono::milliseconds(0);
  kestrum::state().finishPause = std::chrono::milliseconds(0);
  kestrum::state().fileWritten = nullptr;
}

void InstallerTest::TearDown() {
  ui::resetDialogLayer();
  std::error_code ec;
  fs::remove_all(root_, ec);
  // fs::remove fails on a non-empty folder and the error is ignored, so the process folder goes
  // only when no other test folder is left.
  fs::remove(root_.parent_path(), ec);  // the process's folder, once empty
}

std::map<std::wstring, std::wstring> InstallerTest::registryKeys() {
  std::map<std::wstring, std::wstring> keys;
  // Depth first from the machine root, each key gets an entry even with no values, since keys[]
  // inserts one. Numbers are written in decimal, and subkeys that fail to open are skipped.
  const std::function<void(const os::RegistryKey&)> walk = [&](const os::RegistryKey& key) {
    std::wstring& values = keys[key.path()];
    for (const os::RegistryValue& v : key.values())
      values += v.name + L"=" + (v.type == os::RegistryType::text ? v.text : std::to_wstring(v.number)) + L"\n";
    for (const std::wstring& name : key.subkeys())
      if (const auto sub = key.open_subkey(name)) walk(*sub);
  };
  if (const auto root = os::RegistryKey::open(os::RegistryRoot::machine, L"")) walk(*root);
  return keys;
}

fs::path InstallerTest::addProduct(const std::wstring& releaseKey, const std::wstring& key,
                                   const std::wstring& name) {
  // The host folder is named by the key, converted to UTF-8.
  const fs::path host = hosts_ / os::to_utf8(key);
  fs::create_directories(host);
  auto k = os::RegistryKey::create(os::RegistryRoot::machine,
                                   std::wstring(kestrum::kAcadRootKey) + L"\\" + releaseKey + L"\\" + key);
  EXPECT_TRUE(k);
  // An empty name leaves ProductName out, so tests can make nameless products.
  if (!name.empty()) k->set_text(L"ProductName", name);
  k->set_text(L"AcadLocation", wide(host));
  return host;
}

void InstallerTest::writePayload(const std::vector<kestrum::PackEntry>& entries, int level) {
  ASSERT_TRUE(kestrum::packEntries(entries, exe_ / "data.bin", level));
}

void InstallerTest::writeToolboxPayload() {
  // Names ending in '/' with no bytes stand for folders. Level 6 is handed to packEntries.
  writePayload({{"Morvask.so", "library"},
                {"Sections/", ""},
                {"Sections/型钢库.xml", "<sections/>"},
                {"R15.x/", ""},
                {"R15.x/Dunvale.so", "bridge 15"},
                {"R15.x/acgex15.so", "geometry 15"},
                {"R16.x/", ""},
                {"R16.x/Dunvale.so", "bridge 16"}},
               6);
}

void InstallerTest::script(const std::vector<std::wstring>& actions) {
  // A refused action fails the test and prints that action in UTF-8.
  for (const std::wstring& a : actions) ASSERT_TRUE(ui::scriptedUser().add(a)) << os::to_utf8(a);
}

std::vector<std::wstring> InstallerTest::installActions(const fs::path& folder, const std::vector<int>& products) {
  // The wizard order is licence, then products, then folder, then install. Products are checked by
  // list index, so {0, 1} gives "check 1005 #0" and "check 1005 #1". Callers append the final
  // click.
  std::vector<std::wstring> a{L"click 接受"};
  for (int p : products) a.push_back(L"check 1005 #" + std::to_wstring(p));
  a.push_back(L"click 下一步");
  a.push_back(L"type 1004 " + wide(folder));
  a.push_back(L"click 安装");
  return a;
}

kestrum::RunResult InstallerTest::runInstaller() {
  // Both pauses are saved and restored around initInstance, so whatever the run sets them to, the
  // next run starts with the test's values.
  const auto pauses = std::make_pair(kestrum::state().entryPause, kestrum::state().finishPause);
  const kestrum::RunResult r = kestrum::initInstance(wide(exe_));
  kestrum::state().entryPause = pauses.first;
  kestrum::state().finishPause = pauses.second;
  return r;
}

std::vector<std::wstring> InstallerTest::messages() {
  std::vector<std::wstring> out;
  for (const auto& call : os::message_box_record()) out.push_back(L"[" + call.caption + L"] " + call.text);
  return out;
}

bool InstallerTest::shown(const std::wstring& text) {
  // True when any recorded box contains the text anywhere.
  for (const auto& call : os::message_box_record())
    if (call.text.find(text) != std::wstring::npos) return true;
  return false;
}

std::string InstallerTest::slurp(const fs::path& file) { return qb_test::readBytes(file); }

void InstallerTest::spit(const fs::path& file, const std::string& bytes) { qb_test::writeBytes(file, bytes); }

// Takes the narrow path string to be UTF-8.
std::wstring InstallerTest::wide(const fs::path& path) { return os::from_utf8(path.string()); }
