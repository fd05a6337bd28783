#pragma once
// The common dialogs the toolbox asks the system for: a file or folder
// chooser. It runs modally like any dialog ("选择" / "取消"); the scripted
// user answers it with `path TEXT` (or cancel).
#include <optional>
#include <string>

#include "QbuiApi.h"

namespace ui {

class Window;

enum class PathKind { OpenFile, SaveFile, Folder };

// Template id and the id of its path edit.
constexpr int kPathDialogId = 29000;
constexpr int kPathEditId = 1152;

// The chosen path, or nothing when cancelled.
QBUI_API std::optional<std::wstring> choosePath(Window* owner, PathKind kind,
                                                const std::wstring& title,
                                                const std::wstring& initial = {});

}  // namespace ui
