#pragma once
// The uninstall dialog: deletes the files of the Installed list, the folders
// they left empty, the host registrations and the product key; may hand
// over to the setup wizard afterwards.
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Journal.h"
#include "ui/ui.h"

namespace kestrum {

enum UninstallId : int {
  kIdUninstall = 1000,
  kIdClose = 1001,
  kIdInstalledPath = 1004,
  kIdUninstallStatus = 1005,
  kIdUpdateLink = 1006,
  kIdReinstall = 1007,
  kIdVersion = 1008,
  kIdUninstallBanner = 1009,
};

class CKestrumUnInstallDlg : public ui::Dialog {
 public:
  CKestrumUnInstallDlg();
  ~CKestrumUnInstallDlg() override;
  // Check 1007 as it was when the dialog closed.
  bool reinstall() const { return reinstall_; }
  // Whether the uninstall ran, and whether it found and deleted every file
  // of the install (the list was read and each of its files deleted).
  bool uninstalled() const { return uninstalled_; }
  bool complete() const { return complete_; }
  // The worker's end (from the dialog's thread).
  void finished(bool complete, bool reinstall);
  // The worker did not start its work (another installer holds the folder):
  // the dialog is ready for another try (from the dialog's thread).
  void notStarted();
  bool onKey(ui::Key key) override;
  // The status line (from the dialog's thread).
  void setStatus(const std::wstring& text);

 protected:
  bool onInit() override;
  void onClose() override;
  void onDestroy() override;

 private:
  void uninstall();
  void closeButton();
  bool reinstall_ = false;
  bool uninstalled_ = false;
  bool complete_ = false;
  std::thread worker_;
};

// The worker: runs on its own thread and posts every change to the dialog;
// `folder` is the installed path, `reinstall` the check as the uninstall
// started.
void uninstallWorker(CKestrumUnInstallDlg& dialog, const std::wstring& folder, bool reinstall);

// Removes the folders that held the recorded files, deepest first, and then
// the install folder, each only when it is empty and a real folder (never a
// link). Only folders that lie inside `folder` with links followed are
// touched; leading separators of `folder` are kept.
bool removeFolderTree(const std::wstring& folder, const std::vector<std::filesystem::path>& recorded);

// The path of a line of the Installed list when it lies inside the install
// folder (lexically, after "." and ".." are resolved); empty otherwise.
std::filesystem::path recordedPath(const std::wstring& folder, const std::wstring& line);

// What deleting one listed file came to.
enum class DeleteResult { deleted, missing, refused, failed, changed };
// Deletes the file of a listed line: only a plain file whose place, with the
// links of its parent followed, lies inside the install folder; a link there
// is not the installer's and is left, as are folders. A file that differs
// from `sum` (as the install wrote it) was changed since: it is the user's
// and stays.
DeleteResult deleteRecorded(const std::wstring& folder, const std::wstring& line,
                            const std::optional<FileSum>& sum = std::nullopt);

}  // namespace kestrum
