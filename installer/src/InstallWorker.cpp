// The install worker: payload, Installed list, product key, fonts and host
// registration.
#include "InstallWorker.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "InstallPaths.h"
#include "Journal.h"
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
  void note(const std::wstring& text) {
    wizard_.post([w = &wizard_, text] {
      os::message_box(w, text, kCaption, os::box_ok | os::box_icon_information);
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

// The *.shx fonts beside the installer, read once: only regular files (a
// FIFO or a device is never waited on or read); the others are named.
struct Fonts {
  std::vector<std::pair<std::filesystem::path, std::string>> files;  // name, bytes
  std::vector<std::wstring> skipped;
};

Fonts readFonts(const std::wstring& exeFolder) {
  Fonts fonts;
  for (const auto& font : os::list_folder(toPath(exeFolder), L"*.shx")) {
    std::string bytes;
    const os::RegularRead read = os::read_regular_file(font, bytes, static_cast<std::size_t>(kEntryCeiling));
    if (read == os::RegularRead::ok)
      fonts.files.push_back({font.filename(), std::move(bytes)});
    else
      fonts.skipped.push_back(fromPath(font.filename()) +
                              (read == os::RegularRead::not_regular ? L": 不是普通文件" : L": 无法读取"));
  }
  return fonts;
}

// Copies the fonts into the Fonts folder of the host folder `host` (which
// exists), keeping fonts the host already has. A font that cannot be copied
// is left out (the host has fonts of its own); no partial copy stays.
void copyFonts(const Fonts& fonts, const std::filesystem::path& host, Journal& journal) {
  const std::filesystem::path folder = host / "Fonts";
  std::error_code ec;
  for (const auto& [name, bytes] : fonts.files) {
    if (!std::filesystem::is_directory(folder, ec)) {
      if (!journal.add({Step::Kind::folder, folder}) || !std::filesystem::create_directory(folder, ec) || ec) return;
    }
    const std::filesystem::path target = folder / name;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) continue;
    if (journal.add({Step::Kind::file, target})) os::write_file(target, bytes, os::Existing::replace);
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
  // Every step is recorded before it is taken (in the install folder's
  // journal once the payload passed its checks), so a failure here or a
  // later run after a kill takes it back.
  Journal journal;
  for (const std::filesystem::path& made : job.madeFolders) journal.add({Step::Kind::folder, made});
  // An end before anything was written: only the folders the wizard made go.
  auto stop = [&](const std::wstring& why) {
    journal.takeBack();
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
    FileSum sum;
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
    targets.push_back({f.index, folder + f.name, *place, {f.size, f.crc}});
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
    const std::vector<std::wstring> stayed = journal.takeBack();
    std::wstring text = why + L"\n已撤销本次安装写入的文件和注册信息。";
    if (!stayed.empty()) text = listText(why + L"\n以下内容未能撤销，请手工删除:", stayed);
    ui.error(text);
    ui.stop();
  };

  const std::filesystem::path listFile = resolved / kInstalledList;
  // Files of an earlier install that the user changed since (they differ
  // from what its list recorded) are the user's now: they stay as they are.
  std::map<std::filesystem::path, FileSum> earlier;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(listFile, ec))) {
    std::string old;
    if (os::read_regular_file(listFile, old, static_cast<std::size_t>(kEntryCeiling)) == os::RegularRead::ok)
      for (const ListedFile& l : parseInstalled(old))
        if (l.sum) earlier[toPath(l.path).lexically_normal()] = *l.sum;
  }
  std::set<std::wstring> preserved;
  for (const Target& t : targets) {
    const auto e = earlier.find(toPath(t.listed).lexically_normal());
    if (e != earlier.end() && compareFile(t.place, e->second) == FileMatch::differs) preserved.insert(t.listed);
  }

  if (!journal.open(folder, resolved)) {
    fail(kWriteFailed);
    return;
  }
  // Replaces what stands at `place` (moved aside, recorded first), or
  // clears a file this install wrote itself.
  std::set<std::filesystem::path> written;
  auto clearPlace = [&](const std::filesystem::path& place) {
    if (!std::filesystem::exists(std::filesystem::symlink_status(place, ec))) return true;
    if (written.count(place)) return std::filesystem::remove(place, ec) && !ec;
    bool recorded = false;
    const auto copy = moveAside(place, [&](const std::filesystem::path& kept, bool retry) {
      if (retry) journal.dropLast();  // that name was taken: the record goes
      return recorded = journal.add({Step::Kind::kept, place, kept});
    });
    if (!copy && recorded) journal.dropLast();
    return copy.has_value();
  };

  ui.status(L"复制文件");
  ui.range(static_cast<int>(targets.size()));
  // The list first, complete, through a temporary file: an install stopped
  // by force still leaves the uninstaller every file it may have written.
  // Each file is listed with its size and CRC-32 as installed.
  {
    // Each path once: an entry the payload holds twice is one file.
    std::map<std::wstring, FileSum> sums;
    std::vector<std::wstring> order;
    for (const Target& t : targets)
      if (sums.insert_or_assign(t.listed, t.sum).second) order.push_back(t.listed);
    std::string text;
    for (const std::wstring& listed : order) text += installedLine(listed, sums[listed]);
    if (std::filesystem::is_directory(std::filesystem::symlink_status(listFile, ec)) || !clearPlace(listFile) ||
        !journal.add({Step::Kind::file, listFile}) || !os::write_file(listFile, text, os::Existing::replace)) {
      fail(kWriteFailed);
      return;
    }
  }
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const Target& t = targets[i];
    pause(s.entryPause);
    ui.position(static_cast<int>(i));
    ui.currentFile(t.listed.substr(folder.size()));
    if (preserved.count(t.listed)) continue;
    // An existing file is replaced (also a read-only one): it is moved aside
    // in its folder, put back should the install fail and deleted once it
    // succeeded. A link there is moved itself, never followed. A file this
    // install wrote (an entry the payload holds twice) is simply replaced.
    if (!clearPlace(t.place)) {
      fail(kWriteFailed);
      return;
    }
    for (const auto& made : missingFolders(resolved, t.place)) {
      if (!journal.add({Step::Kind::folder, made}) || !std::filesystem::create_directory(made, ec) || ec) {
        fail(kWriteFailed);
        return;
      }
    }
    // Checked again just before writing: a folder on the way may have been
    // replaced by a link since the check.
    if (reachInside(resolved, t.place) != t.place) {
      fail(t.listed.substr(folder.size()) + L": 经链接指向安装文件夹以外");
      return;
    }
    if (!written.count(t.place) && !journal.add({Step::Kind::file, t.place})) {
      fail(kWriteFailed);
      return;
    }
    const ReadStatus read = payload.extract(t.index, t.place);
    if (read == ReadStatus::ok) {
      written.insert(t.place);
      if (s.fileWritten) s.fileWritten(i);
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
      if (!journal.add({Step::Kind::folder, made}) || !std::filesystem::create_directory(made, ec) || ec) {
        fail(kWriteFailed);
        return;
      }
    }
  }
  payload.close();
  if (!journal.addKeysAbove(kProductKey) || !journal.add({Step::Kind::productKey, {}}) || !writeInstallInfo(folder)) {
    fail(L"写入注册表失败，安装未完成!");
    return;
  }
  // A host that cannot be registered does not stop the install: the next
  // chosen host is registered all the same, and the end names those that
  // failed. What a failed registration wrote on its way is taken back. A
  // host folder that is not there is never made: that host fails.
  const Fonts fonts = readFonts(job.exeFolder);
  std::wstring failed;
  for (int j : job.chosen) {
    if (j < 0 || j >= static_cast<int>(s.products.size())) continue;
    const AcadProductEntry& product = s.products[static_cast<std::size_t>(j)];
    const std::size_t mark = journal.size();
    const auto host = hostFolder(product);
    if (host) copyFonts(fonts, *host, journal);
    if (host && registerBridge(folder, product, &journal)) continue;
    failed += L"\n" + product.productName;
    if (!host) failed += L"（文件夹不存在: " + trimText(product.hostFolder) + L"）";
    const std::vector<std::wstring> stayed = journal.takeBack(mark);
    if (!stayed.empty()) failed += L"（未能撤销: " + stayed.front() + L"）";
  }
  // The keys made on the way stay the install's: the uninstall takes them
  // out when nothing else is in them. Should they not be remembered, they
  // only stay behind, empty, after an uninstall: the install goes on.
  rememberMadeKeys(journal.madeKeys());
  journal.finish();
  ui.position(static_cast<int>(targets.size()));
  ui.status(failed.empty() ? L"完成" : L"完成，部分AutoCAD版本未能加载绘匠宝");
  ui.currentFile(L"");
  if (!failed.empty())
    ui.error(L"以下AutoCAD版本未能加载绘匠宝:" + failed + L"\n绘匠宝的文件和其余AutoCAD版本的加载项已安装。");
  if (!preserved.empty())
    ui.note(listText(L"以下文件已被修改过，保留原文件，未用新版本替换:",
                     std::vector<std::wstring>(preserved.begin(), preserved.end())));
  if (!fonts.skipped.empty() && !job.chosen.empty())
    ui.note(listText(L"以下字体文件未复制:", fonts.skipped));
  pause(s.finishPause);
  ui.finish(!failed.empty());
}

}  // namespace kestrum
