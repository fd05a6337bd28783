// The install worker: payload, Installed list, product key, fonts and host
// registration.
#include "InstallWorker.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "InstallPaths.h"
#include "Kestrum.h"
#include "Payload.h"
#include "Registration.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/folder.h"
#include "os/message_box.h"
#include "os/registry.h"

namespace kestrum {

namespace {

constexpr const wchar_t* kCaption = L"砺衡安装";
constexpr const wchar_t* kWriteFailed =
    L"写文件失败，请关闭其他程序,并确认是对目录是否有写入权限，然后再重新安装!";

// The worker's view of the wizard: every change is posted to the wizard's
// thread.
class WizardPoster {
 public:
  explicit WizardPoster(CKestrumDlg& wizard) : wizard_(wizard) {}
  void status(const std::wstring& text) {
    wizard_.post([w = &wizard_, text] { w->folderPage().setItemText(kIdStatus, text); });
  }
  void currentFile(const std::wstring& text) {
    wizard_.post([w = &wizard_, text] { w->folderPage().setItemText(kIdCurrentFile, text); });
  }
  void range(int high) {
    wizard_.post([w = &wizard_, high] {
      if (auto* bar = w->folderPage().control<ui::Progress>(kIdProgress)) bar->setRange(0, high);
    });
  }
  void position(int pos) {
    wizard_.post([w = &wizard_, pos] {
      if (auto* bar = w->folderPage().control<ui::Progress>(kIdProgress)) bar->setPos(pos);
    });
  }
  void error(const std::wstring& text) {
    wizard_.post([w = &wizard_, text] {
      os::message_box(w, text, kCaption, os::box_ok | os::box_icon_error);
    });
  }
  // An early end: the folder page comes back for another try.
  void stop() {
    wizard_.post([w = &wizard_] { w->restoreInstallPage(); });
    wizard_.endWork();
  }
  // The install is in place; `hostsFailed` when a chosen host could not be
  // registered (the message named it).
  void finish(bool hostsFailed) {
    wizard_.post([w = &wizard_, hostsFailed] { w->installFinished(hostsFailed); });
    wizard_.endWork();
  }
  // Ends without a change: nothing is taken back (another installer holds
  // the folder and may be using what this run would take back).
  void refuse(const std::wstring& text) {
    error(text);
    stop();
  }

 private:
  CKestrumDlg& wizard_;
};

void pause(std::chrono::milliseconds ms) {
  if (ms.count() > 0) std::this_thread::sleep_for(ms);
}

// A message of many lines, cut after the first `shown` of them.
std::wstring listText(std::wstring head, const std::vector<std::wstring>& lines, std::size_t shown = 20) {
  const std::size_t n = std::min(lines.size(), shown);
  for (std::size_t i = 0; i < n; ++i) head += L"\n" + lines[i];
  if (lines.size() > n) head += L"\n……共 " + std::to_wstring(lines.size()) + L" 项";
  return head;
}

// Where a registration wrote, as a message names it.
std::wstring registrationPlace(const RegistrationRecord& r) {
  if (!r.demandKey.empty()) return L"HKEY_LOCAL_MACHINE\\" + r.demandKey;
  return fromPath(r.startupList.empty() ? r.geometryCopy : r.startupList);
}

// Everything this install wrote, so a failure can take it back: files and
// folders it made, the files it replaced (moved aside, put back), the
// Installed list (with what it replaced), the product key, fonts and host
// registrations.
class Undo {
 public:
  void file(const std::filesystem::path& p) { files_.push_back(p); }
  void kept(const std::filesystem::path& place, const std::filesystem::path& copy) { kept_.push_back({place, copy}); }
  void folder(const std::filesystem::path& p) { folders_.push_back(p); }
  void list(const std::filesystem::path& p, std::optional<std::string> before) {
    list_ = p;
    listBefore_ = std::move(before);
  }
  void productKey() { productKey_ = true; }
  void registration(const RegistrationRecord& r) { registrations_.push_back(r); }

  // Takes everything back, newest first; the paths of what stayed.
  std::vector<std::wstring> run() {
    std::vector<std::wstring> stayed;
    std::error_code ec;
    for (auto r = registrations_.rbegin(); r != registrations_.rend(); ++r)
      if (!undoRegistration(*r)) stayed.push_back(registrationPlace(*r));
    if (productKey_ && !os::RegistryKey::remove(os::RegistryRoot::machine, kProductKey) &&
        os::RegistryKey::open(os::RegistryRoot::machine, kProductKey))
      stayed.push_back(kProductKey);
    for (auto f = files_.rbegin(); f != files_.rend(); ++f) {
      std::filesystem::remove(*f, ec);
      if (ec) stayed.push_back(fromPath(*f));
    }
    // What the install replaced goes back to its place.
    for (auto k = kept_.rbegin(); k != kept_.rend(); ++k)
      if (!moveBack(k->copy, k->place))
        stayed.push_back(fromPath(k->place) + L"（原文件保存为 " + fromPath(k->copy.filename()) + L"）");
    kept_.clear();
    if (!list_.empty()) {
      const bool ok = listBefore_ ? os::write_file(list_, *listBefore_, os::Existing::replace)
                                  : (std::filesystem::remove(list_, ec), !ec);
      if (!ok) stayed.push_back(fromPath(list_));
    }
    for (auto f = folders_.rbegin(); f != folders_.rend(); ++f) std::filesystem::remove(*f, ec);
    return stayed;
  }

  // After a successful install: the kept copies of replaced files go.
  void dropKept() {
    std::error_code ec;
    for (const Kept& k : kept_) std::filesystem::remove(k.copy, ec);
    kept_.clear();
  }

 private:
  struct Kept {
    std::filesystem::path place, copy;
  };
  std::vector<std::filesystem::path> files_, folders_;
  std::vector<Kept> kept_;
  std::filesystem::path list_;
  std::optional<std::string> listBefore_;
  bool productKey_ = false;
  std::vector<RegistrationRecord> registrations_;
};

// Copies the exe folder's *.shx fonts into the host's Fonts folder, keeping
// fonts the host already has. A font that cannot be copied is left out (the
// host has fonts of its own); no partial copy stays.
void copyFonts(const std::wstring& exeFolder, const AcadProductEntry& product, Undo& undo) {
  const std::filesystem::path fonts = toPath(withSlash(product.hostFolder) + L"Fonts/");
  for (const auto& font : os::list_folder(toPath(exeFolder), L"*.shx")) {
    if (os::is_folder(font)) continue;
    std::error_code ec;
    if (!std::filesystem::is_directory(fonts, ec)) {
      std::vector<std::filesystem::path> missing;  // outermost first
      std::filesystem::path start = fonts.lexically_normal();
      if (!start.has_filename()) start = start.parent_path();
      for (auto up = start; !up.empty() && !std::filesystem::exists(up, ec); up = up.parent_path()) {
        missing.insert(missing.begin(), up);
        if (up == up.parent_path()) break;
      }
      if (!std::filesystem::create_directories(fonts, ec) || ec) continue;
      for (const auto& made : missing) undo.folder(made);
    }
    const std::filesystem::path target = fonts / font.filename();
    if (os::file_exists(target)) continue;
    auto bytes = os::read_file(font);
    if (bytes && os::write_file(target, *bytes, os::Existing::replace)) undo.file(target);
  }
}

// The folders of `path` below `base` that do not exist yet, outermost first.
std::vector<std::filesystem::path> missingFolders(const std::filesystem::path& base, const std::filesystem::path& path) {
  std::vector<std::filesystem::path> missing;
  std::error_code ec;
  for (auto up = path.parent_path(); liesInside(base, up); up = up.parent_path()) {
    if (std::filesystem::exists(std::filesystem::symlink_status(up, ec))) break;
    missing.insert(missing.begin(), up);
  }
  return missing;
}

}  // namespace

void installWorker(CKestrumDlg& wizard, const InstallJob& job) {
  WizardPoster ui(wizard);
  const KestrumState& s = state();
  const std::wstring folder = job.installFolder;
  // One installer at a time in a folder: a second one stops before it reads
  // or writes anything, and takes nothing back (the folders the wizard made
  // may already hold the other one's files).
  FolderLock lock;
  if (lock.lock(toPath(folder)) == FolderLock::Result::busy) {
    ui.refuse(L"另一个安装或卸载程序正在使用安装文件夹:\n" + folder + L"\n请等它结束后再安装!");
    return;
  }
  Undo undo;
  for (const std::filesystem::path& made : job.madeFolders) undo.folder(made);
  // An end before anything was written: only the folders the wizard made go.
  auto stop = [&](const std::wstring& why) {
    undo.run();
    ui.error(why);
    ui.stop();
  };

  auto bytes = os::read_file(toPath(job.exeFolder + L"data.bin"));
  if (!bytes || bytes->size() <= 1) {
    // A missing payload installs nothing: say so, never "安装完成!".
    stop(L"找不到数据文件，或数据文件为空，安装未完成!");
    return;
  }
  Payload payload;
  if (!payload.open(std::move(*bytes))) {
    stop(L"打开数据文件失败!");
    return;
  }
  int entries = 0;
  if (!payload.count(entries)) {
    stop(L"获取数据文件信息失败!");
    return;
  }
  ui.status(L"检查数据文件");
  // The whole payload is checked before anything is written: names, sizes,
  // bytes, the room on the disk, and where each file would really land.
  const std::filesystem::path base = toPath(folder).lexically_normal();
  const std::filesystem::path resolved = resolvedFolder(base);
  std::error_code ec;
  const std::filesystem::space_info space = std::filesystem::space(resolved, ec);
  const std::uint64_t available = ec ? std::numeric_limits<std::uint64_t>::max() : space.available;
  PayloadPlan plan = checkPayload(payload, available);
  struct Target {
    int index;
    std::wstring listed;              // the path as the Installed list gives it
    std::filesystem::path place;      // where it lands, links of its parent followed
  };
  std::vector<Target> targets;
  // A path the system cannot reach for its length is said to be too long,
  // the install folder once when no file fits below it.
  const bool folderTooLong = !resolved.empty() && pathTooLong(resolved / kInstalledList);
  if (folderTooLong) {
    plan.problems.push_back(folder + L": 安装文件夹的路径过长");
    plan.folders.clear();
    plan.files.clear();
  }
  for (const std::wstring& name : plan.folders) {
    if (pathTooLong(resolved / toPath(name)))
      plan.problems.push_back(name + L": 路径过长");
    else if (!reachInside(resolved, base / toPath(name)))
      plan.problems.push_back(name + L": 经链接指向安装文件夹以外");
  }
  for (const PayloadPlan::File& f : plan.files) {
    if (pathTooLong(resolved / toPath(f.name))) {
      plan.problems.push_back(f.name + L": 路径过长");
      continue;
    }
    const auto place = reachInside(resolved, base / toPath(f.name));
    if (!place) {
      plan.problems.push_back(f.name + L": 经链接指向安装文件夹以外");
      continue;
    }
    if (std::filesystem::is_directory(std::filesystem::symlink_status(*place, ec))) {
      plan.problems.push_back(f.name + L": 安装文件夹中已有同名文件夹");
      continue;
    }
    targets.push_back({f.index, folder + f.name, *place});
  }
  if (resolved.empty()) plan.problems.push_back(folder + L": 无法访问安装文件夹");
  if (!plan.problems.empty()) {
    payload.close();
    stop(listText(L"安装前检查未通过，未安装任何文件:", plan.problems));
    return;
  }

  // Stops the install: everything written is taken back, and the message
  // says so (and names what could not be taken back).
  auto fail = [&](const std::wstring& why) {
    payload.close();
    const std::vector<std::wstring> stayed = undo.run();
    std::wstring text = why + L"\n已撤销本次安装写入的文件和注册信息。";
    if (!stayed.empty()) text = listText(why + L"\n以下内容未能撤销，请手工删除:", stayed);
    ui.error(text);
    ui.stop();
  };

  ui.status(L"复制文件");
  ui.range(static_cast<int>(targets.size()));
  // The list first, complete, through a temporary file: an install stopped
  // by force still leaves the uninstaller every file it may have written.
  const std::filesystem::path listFile = resolved / kInstalledList;
  {
    // Each path once: an entry the payload holds twice is one file.
    std::string text;
    std::set<std::wstring> listed;
    for (const Target& t : targets)
      if (listed.insert(t.listed).second) text += os::to_gbk(t.listed) + '\n';
    std::optional<std::string> before;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(listFile, ec))) before = os::read_file(listFile);
    if (!os::write_file(listFile, text, os::Existing::replace)) {
      fail(kWriteFailed);
      return;
    }
    undo.list(listFile, std::move(before));
  }
  std::set<std::filesystem::path> written;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const Target& t = targets[i];
    pause(s.entryPause);
    ui.position(static_cast<int>(i));
    ui.currentFile(t.listed.substr(folder.size()));
    // An existing file is replaced (also a read-only one): it is moved aside
    // in its folder, put back should the install fail and deleted once it
    // succeeded. A link there is moved itself, never followed. A file this
    // install wrote (an entry the payload holds twice) is simply replaced.
    const std::filesystem::file_status old = std::filesystem::symlink_status(t.place, ec);
    if (std::filesystem::exists(old)) {
      if (written.count(t.place)) {
        if (!std::filesystem::remove(t.place, ec) || ec) {
          fail(kWriteFailed);
          return;
        }
      } else if (const auto copy = moveAside(t.place)) {
        undo.kept(t.place, *copy);
      } else {
        fail(kWriteFailed);
        return;
      }
    }
    for (const auto& made : missingFolders(resolved, t.place)) {
      if (!std::filesystem::create_directory(made, ec) || ec) {
        fail(kWriteFailed);
        return;
      }
      undo.folder(made);
    }
    // Checked again just before writing: a folder on the way may have been
    // replaced by a link since the check.
    if (reachInside(resolved, t.place) != t.place) {
      fail(t.listed.substr(folder.size()) + L": 经链接指向安装文件夹以外");
      return;
    }
    const ReadStatus read = payload.extract(t.index, t.place);
    if (read == ReadStatus::ok) {
      undo.file(t.place);
      written.insert(t.place);
      continue;
    }
    if (read == ReadStatus::sinkFailed) {
      fail(kWriteFailed);
    } else {
      fail(L"数据文件未通过检查: " + t.listed.substr(folder.size()) +
           (read == ReadStatus::longer ? L": 解压出的数据多于记录的大小" : L": 数据已损坏"));
    }
    return;
  }
  // Folder entries of the payload are made too (empty folders it ships).
  for (const std::wstring& name : plan.folders) {
    const auto place = reachInside(resolved, base / toPath(name));
    if (!place) {
      fail(kWriteFailed);
      return;
    }
    for (const auto& made : missingFolders(resolved, *place / "x")) {
      if (!std::filesystem::create_directory(made, ec) || ec) {
        fail(kWriteFailed);
        return;
      }
      undo.folder(made);
    }
  }
  payload.close();
  if (!writeInstallInfo(folder)) {
    undo.productKey();
    fail(L"写入注册表失败，安装未完成!");
    return;
  }
  undo.productKey();
  // A host that cannot be registered does not stop the install: the next
  // chosen host is registered all the same, and the end names those that
  // failed. What a failed registration wrote on its way is taken back.
  std::wstring failed;
  for (int j : job.chosen) {
    if (j < 0 || j >= static_cast<int>(s.products.size())) continue;
    const AcadProductEntry& product = s.products[static_cast<std::size_t>(j)];
    copyFonts(job.exeFolder, product, undo);
    RegistrationRecord record;
    if (registerBridge(folder, product, &record)) {
      undo.registration(record);
      continue;
    }
    failed += L"\n" + product.productName;
    if (!undoRegistration(record))
      failed += L"（未能撤销: " + registrationPlace(record) + L"）";
  }
  undo.dropKept();
  ui.position(static_cast<int>(targets.size()));
  ui.status(failed.empty() ? L"完成" : L"完成，部分AutoCAD版本未能加载绘匠宝");
  ui.currentFile(L"");
  if (!failed.empty())
    ui.error(L"以下AutoCAD版本未能加载绘匠宝:" + failed + L"\n绘匠宝的文件和其余AutoCAD版本的加载项已安装。");
  pause(s.finishPause);
  ui.finish(!failed.empty());
}

}  // namespace kestrum
