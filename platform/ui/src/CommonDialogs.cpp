// The path chooser: a small modal dialog with the path in an edit field.
#include "ui/CommonDialogs.h"

#include "ui/Dialog.h"

namespace ui {

namespace {

// Sizes are in dialog units; an empty title picks a caption by kind, and the label text also
// depends on kind.
DialogTemplate pathTemplate(PathKind kind, const std::wstring& title) {
  const std::wstring label = kind == PathKind::Folder ? L"文件夹:" : L"文件名:";
  return DialogTemplate{kPathDialogId,
                        title.empty() ? (kind == PathKind::Folder ? L"选择文件夹" : L"选择文件") : title,
                        260,
                        50,
                        {
                            {-1, Kind::Static, {7, 9, 36, 8}, label},
                            {kPathEditId, Kind::Edit, {45, 7, 208, 12}, L""},
                            {kIdOk, Kind::DefaultButton, {149, 29, 50, 14}, L"选择"},
                            {kIdCancel, Kind::Button, {203, 29, 50, 14}, L"取消"},
                        }};
}

class PathDialog : public Dialog {
 public:
  PathDialog(PathKind kind, const std::wstring& title, const std::wstring& initial)
      : Dialog(pathTemplate(kind, title)) {
    // When no Edit is found under kPathEditId, the initial path is simply not shown.
    if (auto* e = control<Edit>(kPathEditId)) e->setText(initial);
  }
  std::wstring path() const {
    auto* e = control<Edit>(kPathEditId);
    return e ? e->text() : std::wstring();
  }
};

}  // namespace

// Only a run that ends with kIdOk gives a path; Cancel, a refused re-entry (-1) or an init failure
// give nullopt. The text is not checked, so an empty field yields an empty path.
std::optional<std::wstring> choosePath(Window* owner, PathKind kind, const std::wstring& title,
                                       const std::wstring& initial) {
  PathDialog dialog(kind, title, initial);
  if (dialog.runModal(owner) != kIdOk) return std::nullopt;
  return dialog.path();
}

}  // namespace ui
