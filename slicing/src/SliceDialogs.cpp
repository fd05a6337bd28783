// The new-slice dialog (template 7000), the slice-number dialog (template
// 7001) and the open-file dialog of qbLoad3D3S, on the dialog layer.
#include "PathText.h"
#include "SliceDialogs.h"

#include <cstdio>
#include <memory>

#include "BridgeHandles.h"
#include "DrawingLayers.h"
#include "SkarnetState.h"
#include "SliceFiles.h"
#include "os/codepage.h"
#include "os/folder.h"
#include "os/registry.h"
#include "ui/ui.h"

namespace skarnet {

namespace {

// Control ids of the new-slice dialog; they only need to differ within their own template.
constexpr int kBarLayerList = 7000, kBarLayers = 7001, kSlice = 7002, kSphereLayerList = 7003,
              kSphereLayers = 7004, kFolder = 7005, kBrowse = 7006;
// The edit of the other template, so sharing 7001 with kBarLayers does not clash.
constexpr int kSliceNumber = 7001;

// Each combo box feeds the edit beside it: a selection is appended to that edit's ';' list by
// appendLayer.
const ui::DialogTemplate kNewSliceTemplate{
    7000, L"网架分片工具：新建分片", 264, 136,
    {
        {-1, ui::Kind::Static, {10, 12, 62, 8}, L"杆编号所在图层"},
        {kBarLayerList, ui::Kind::ComboBox, {76, 10, 80, 100}, L"", ui::style_sorted},
        {kBarLayers, ui::Kind::Edit, {162, 10, 92, 14}, L"", ui::style_border},
        {-1, ui::Kind::Static, {10, 34, 62, 8}, L"球编号所在图层"},
        {kSphereLayerList, ui::Kind::ComboBox, {76, 32, 80, 100}, L"", ui::style_sorted},
        {kSphereLayers, ui::Kind::Edit, {162, 32, 92, 14}, L"", ui::style_border},
        {-1, ui::Kind::Static, {10, 56, 62, 8}, L"当前分片号"},
        {kSlice, ui::Kind::Edit, {76, 54, 80, 14}, L"", ui::style_border},
        {kFolder, ui::Kind::Edit, {10, 80, 180, 14}, L"", ui::style_border},
        {kBrowse, ui::Kind::Button, {196, 80, 58, 14}, L"设置存放目录"},
        {ui::kIdOk, ui::Kind::DefaultButton, {140, 112, 50, 14}, L"确定"},
        {ui::kIdCancel, ui::Kind::Button, {204, 112, 50, 14}, L"取消"},
    }};

const ui::DialogTemplate kSliceNumberTemplate{
    7001, L"", 162, 59,
    {
        {-1, ui::Kind::Static, {8, 12, 60, 8}, L"输入分片号名:"},
        {kSliceNumber, ui::Kind::Edit, {70, 10, 84, 14}, L"", ui::style_border | ui::style_number},
        {ui::kIdOk, ui::Kind::DefaultButton, {56, 36, 50, 14}, L"确定"},
    }};

// Closes only when a file was opened, so File can hold the null result of a failed fopen.
struct FileCloser {
  void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The fallback slice folder when the registry holds none, cut to 255 characters: a 300-character
// working directory shows only its first 255.
std::wstring currentFolder() {
  std::wstring folder = pathText(os::current_directory());
  if (folder.size() > 255) folder.resize(255);
  return folder;
}

class CGetLayerNames : public ui::Dialog {
 public:
  // Handlers are bound before the dialog runs, so list selections and the browse button act from
  // the first message on.
  CGetLayerNames() : Dialog(kNewSliceTemplate) {
    handleCommand(kBarLayerList, ui::Notify::SelChange, [this] { appendLayer(kBarLayerList, kBarLayers); });
    handleCommand(kSphereLayerList, ui::Notify::SelChange,
                  [this] { appendLayer(kSphereLayerList, kSphereLayers); });
    handleCommand(kBrowse, ui::Notify::Clicked, [this] { browse(); });
  }

 protected:
  bool onInit() override {
    // The owner window is kept for other code; a folder stored in the registry wins over the
    // working directory.
    hostMainWindow = owner();
    if (auto folder = readSliceFolderValue()) sliceFolder = *folder;
    else sliceFolder = currentFolder();
    control<ui::Edit>(kFolder)->setText(sliceFolder);
    std::vector<std::wstring> layers;
    drawingLayers(layers);  // none listed when the table cannot be opened
    // Every layer name goes into both lists, so bar and sphere layers are chosen from the same
    // set.
    for (const std::wstring& name : layers) {
      control<ui::ComboBox>(kBarLayerList)->addString(name);
      control<ui::ComboBox>(kSphereLayerList)->addString(name);
    }
    // Defaults in the ';'-ended form splitLayerList reads: slice 1, bar layers 4, 5, 6 and sphere
    // layers 7, 8.
    control<ui::Edit>(kSlice)->setText(L"1");
    control<ui::Edit>(kSphereLayers)->setText(L"7;8;");
    control<ui::Edit>(kBarLayers)->setText(L"4;5;6;");
    return true;
  }

  void onOk() override {
    const std::wstring sphereLayers = control<ui::Edit>(kSphereLayers)->text();
    const std::wstring barLayers = control<ui::Edit>(kBarLayers)->text();
    const std::wstring slice = control<ui::Edit>(kSlice)->text();
    // An empty slice number keeps the dialog open for another try.
    if (slice.empty()) {
      showMessage(L"当前分片号不能为空");
      return;
    }
    // The folder shown (typed or browsed) is the folder used.
    sliceFolder = control<ui::Edit>(kFolder)->text();
    // The slice number names files: one that is no plain file name, or too
    // long for name.txt, is refused before anything is written.
    const auto namePath = slicePath(sliceFolder, L"name.txt");
    // Checked here before writing because the slice number becomes part of four file names.
    const auto layerPath = slicePath(sliceFolder, slice + L".txt");
    // All four names are checked, also bar.<slice> and sphere.<slice> written by other commands; a
    // slice such as "a/b" fails here, as does one over 255 UTF-16 units that name.txt's first 512
    // bytes could not return.
    if (!namePath || !layerPath || !slicePath(sliceFolder, L"bar." + slice) ||
        !slicePath(sliceFolder, L"sphere." + slice) || os::to_utf16(slice).size() > kMaxSliceChars) {
      // The marks tell the files apart: a single '!' for name.txt, a double one for the others, as
      // with the write failures below.
      showMessage(!namePath ? L"创建文件出错!" : L"创建文件出错!!");
      endDialog(ui::kIdCancel);
      return;
    }
    // Both files replace the old ones together once both are written whole,
    // so name.txt names a slice only when the slice's layer file was made.
    // A failure is shown with the texts of the file that failed and cancels.
    const SaveOutcome saved = replaceFiles(
        {{*namePath, nameFileBytes(slice)},
         {*layerPath, utf16Block(barLayers, kLayerBlockBytes) + utf16Block(sphereLayers, kLayerBlockBytes)}});
    if (!saved) {
      // Index 0 is name.txt and index 1 the layer file, the order of the list passed to
      // replaceFiles.
      const bool create = saved.failure == SaveOutcome::cannotCreate;
      if (saved.file == 0) showMessage(create ? L"创建文件出错!" : L"写入文件出错");
      else showMessage(create ? L"创建文件出错!!" : L"写入文件出错!");
      endDialog(ui::kIdCancel);
      return;
    }
    // The folder is stored only after both files are in place; a registry failure then keeps the
    // dialog open with the new files already written.
    const wchar_t key[] = L"Software\\SKARNET";
    auto opened = os::RegistryKey::open(os::RegistryRoot::user, key);
    if (!opened) opened = os::RegistryKey::create(os::RegistryRoot::user, key);
    if (!opened) {
      showMessage(L"信息错误", L"信息错误");
      return;
    }
    // The empty name sets the key's default value, the one readSliceFolderValue reads.
    if (!opened->set_text(L"", sliceFolder)) {
      showMessage(L"注册表错误", L"注册表错误");
      return;
    }
    endDialog(ui::kIdOk);
  }

 private:
  // Does nothing without a selection; otherwise appends the chosen name and ';', so "4;5;" plus
  // layer 6 gives "4;5;6;".
  void appendLayer(int list, int edit) {
    auto* combo = control<ui::ComboBox>(list);
    if (combo->curSel() < 0) return;
    auto* e = control<ui::Edit>(edit);
    e->setText(e->text() + combo->itemText(combo->curSel()) + L";");
  }

  // A cancelled or empty choice leaves both the edit and sliceFolder as they were.
  void browse() {
    auto chosen = ui::choosePath(this, ui::PathKind::Folder, L"选择目录..", sliceFolder);
    if (!chosen || chosen->empty()) return;
    control<ui::Edit>(kFolder)->setText(*chosen);
    sliceFolder = *chosen;
  }
};

class CBarProcess : public ui::Dialog {
 public:
  CBarProcess() : Dialog(kSliceNumberTemplate) {}

 protected:
  // Without a stored folder the message is shown and the dialog still opens, with an empty number
  // and no caption set.
  bool onInit() override {
    auto folder = readSliceFolderValue();
    if (!folder) {
      showMessage(L"信息错误", L"信息错误");
      return true;
    }
    sliceFolder = *folder;
    // The caption comes from runSliceNumberDialog; a null one shows as empty.
    setText(sliceDialogCaption ? sliceDialogCaption : L"");
    hostMainWindow = owner();
    auto path = slicePath(sliceFolder, L"name.txt");
    File f(path ? std::fopen(path->c_str(), "rb") : nullptr);
    if (!f) {
      showMessage(L"没有读取到分片名");
      endDialog(ui::kIdCancel);
      return true;
    }
    // Exactly 512 bytes are read: a shorter file is reported as unreadable content, and the last 8
    // of name.txt's 520 bytes are ignored.
    std::string bytes(512, '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
      showMessage(L"没有读取到分片名内容");
      endDialog(ui::kIdCancel);
      return true;
    }
    // bytes holds 512 bytes here, which is what sliceOfNameFile needs to return a value.
    control<ui::Edit>(kSliceNumber)->setText(*sliceOfNameFile(bytes));
    return true;
  }

  void onOk() override {
    // Taken as typed; nothing checks that files of this slice exist.
    currentSliceNumber = control<ui::Edit>(kSliceNumber)->text();
    endDialog(ui::kIdOk);
  }
};

}  // namespace

bool runNewSliceDialog() {
  CGetLayerNames dialog;
  return dialog.runModal() == ui::kIdOk;
}

// The pointer is stored, not copied, since onInit reads it while the dialog runs.
bool runSliceNumberDialog(const wchar_t* caption) {
  sliceDialogCaption = caption;
  CBarProcess dialog;
  return dialog.runModal() == ui::kIdOk;
}

bool chooseExportFile(std::wstring& path) {
  auto chosen = ui::choosePath(nullptr, ui::PathKind::OpenFile, L"打开", L"*.txt");
  if (!chosen || chosen->empty()) return false;
  std::filesystem::path p = toPath(*chosen);
  // A name with no extension gets ".txt" unless it names an existing file: "model" becomes
  // "model.txt" unless "model" exists.
  if (!p.has_extension() && !os::file_exists(p)) p += ".txt";
  path = pathText(p);
  return true;
}

}  // namespace skarnet
