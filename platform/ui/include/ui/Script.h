#pragma once
// The scripted user: a process-wide queue of actions that modal runs consume
// in order, the transcript of dialog runs, and their pictures.
//
// Action text (one action per line; grammar in platform/ui/README.md):
//   [TARGET] VERB ARGUMENTS
// TARGET (optional, in brackets) binds the action to a dialog by template id
// or caption; a dialog whose next action names another dialog ends as
// cancelled and leaves the action for it. Controls are named by id or by
// caption; list items by text or by #index.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "QbuiApi.h"

namespace ui {

class Dialog;
class Window;

struct QBUI_API Action {
  std::wstring target;   // dialog id or caption; empty: any dialog
  std::wstring verb;     // click, check, uncheck, type, choose, select, prop, ...
  std::wstring control;  // id or caption; empty when the verb needs none
  std::vector<std::wstring> args;
  std::wstring text;     // the action as written, without its target (for the transcript)

  // Reads an action; false (with a reason in `error`) when it is malformed.
  static bool parse(std::wstring_view line, Action& out, std::wstring* error = nullptr);
};

class QBUI_API ScriptedUser {
 public:
  static ScriptedUser& instance();
  // Queues one action; false (nothing queued) when it is malformed.
  bool add(std::wstring_view line, std::wstring* error = nullptr);
  void add(const Action& action);
  // Queues several lines; the number of malformed ones (not queued).
  int addLines(const std::vector<std::wstring>& lines);
  std::size_t pending() const;
  void clear();
  // The actions left, as written.
  std::vector<std::wstring> pendingTexts() const;

  // Script errors met while applying actions (a control that does not exist,
  // an action of the wrong kind for it, a disabled control ...). Each is
  // also a transcript line.
  int errorCount() const;
  std::vector<std::wstring> errors() const;
  void clearErrors();

  // Used by the modal loop: the next action for `dialog`, if any. An action
  // whose target names another dialog is left in the queue.
  bool take(const Dialog& dialog, Action& out);
  void reportError(const std::wstring& text);

 private:
  ScriptedUser() = default;
};

inline ScriptedUser& scriptedUser() { return ScriptedUser::instance(); }

// Applies one action to a dialog (as the modal loop does); false when it was
// a script error (reported).
QBUI_API bool applyAction(Dialog& dialog, const Action& action);

// --- Transcript and pictures ------------------------------------------------

// Receives every transcript line of the layer (dialog opened, action,
// script error, dialog ended with its code, link opened). The host program
// forwards them to its transcript. An empty sink keeps the lines only in the
// dialog log.
QBUI_API void setTranscriptSink(std::function<void(const std::wstring&)> sink);
QBUI_API void writeTranscript(const std::wstring& line);
// The lines written since the last clear.
QBUI_API std::vector<std::wstring> dialogLog();
QBUI_API void clearDialogLog();

// One finished modal run.
struct DialogRun {
  int id = 0;
  std::wstring caption;
  int endCode = 0;
  std::string picture;  // the PNG written for it; empty when none
};
QBUI_API std::vector<DialogRun> dialogRuns();
QBUI_API void clearDialogRuns();

// When set, every modal run writes its picture at its end into the folder as
// NNN_<id>_<caption>.png (NNN: 001, 002 ... in run order). Empty: none.
QBUI_API void setPictureFolder(const std::string& folder);
QBUI_API std::string pictureFolder();
// Writes the next numbered picture of any window (the main window with an
// open menu, say) into the picture folder as NNN_<id>_<caption>.png; its
// path, empty when no folder is set or writing failed.
QBUI_API std::string writeNumberedPicture(Window& window, int id, const std::wstring& caption);

// Back to a fresh state: script, errors, log, runs, picture folder, sink.
QBUI_API void resetDialogLayer();

}  // namespace ui
