// Kestrum: the toolbox's installer. Finds the host products in the registry
// store, runs the setup wizard (or the uninstaller for a registered install)
// against a script of dialog actions and message-box answers, and prints the
// transcript. Usage: Kestrum --help.
#include <cstdio>
#include <deque>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "Kestrum.h"
#include "KestrumApp.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/message_box.h"
#include "scriptfile/ScriptFile.h"
#include "ui/Script.h"

namespace fs = std::filesystem;

namespace {

// Printed to standard error whenever parseOptions returns false. That includes --help, so asking
// for help also ends with status 2.
const char kUsage[] =
    "usage: Kestrum [--script FILE] [--dialog-png FOLDER] [--transcript FILE]\n"
    "  --script FILE        dialog actions and message-box answers (host/README.md)\n"
    "  --dialog-png FOLDER  write a picture of every dialog run into FOLDER\n"
    "  --transcript FILE    also write the transcript there (UTF-8)\n"
    "The payload data.bin, license.txt and the fonts (*.shx) are read from the\n"
    "program's own folder. Exit status: 0 installed or uninstalled, 1 script\n"
    "errors, 2 bad command line, 3 uninstalled but the reinstall did not\n"
    "install, 4 nothing was installed or removed, 5 an install failed and was\n"
    "taken back, 6 the uninstall left files of the install behind, 7 installed\n"
    "but a chosen host could not be registered.\n";

// Each path stays empty when its option is not given, and main checks for emptiness before using
// it.
struct Options {
  fs::path script, dialogPng, transcript;
};

// Every option takes exactly one value, the next argument. It returns false for --help or -h, for
// a missing value or for an unknown name. A repeated option keeps its last value: `--script a
// --script b` leaves script as b.
bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return false;
    // A last argument with nothing after it is refused here, before argv[++i] could read past
    // argc. An unknown name in that position is therefore reported as needing a value.
    if (i + 1 >= argc) {
      std::cerr << "Kestrum: " << a << " needs a value\n";
      return false;
    }
    const std::string v = argv[++i];
    if (a == "--script") o.script = v;
    else if (a == "--dialog-png") o.dialogPng = v;
    else if (a == "--transcript") o.transcript = v;
    else {
      std::cerr << "Kestrum: unknown option " << a << "\n";
      return false;
    }
  }
  return true;
}

// Uses the target of /proc/self/exe when it can be read. Otherwise it falls back to argv0 made
// absolute against the current directory. withSlash makes the folder end in a separator.
std::wstring programFolder(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv0, ec);
  return kestrum::withSlash(kestrum::fromPath(self.parent_path()));
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parseOptions(argc, argv, o)) {
    std::cerr << kUsage;
    return 2;
  }
  int status = 0;
  std::string transcript;
  // Each transcript line reads `kind: text` in UTF-8. Dialog lines and message-box calls are
  // interleaved in the order they happen.
  auto record = [&transcript](const std::string& kind, const std::wstring& text) {
    transcript += kind + ": " + os::to_utf8(text) + "\n";
  };

  ui::resetDialogLayer();
  ui::setTranscriptSink([&](const std::wstring& line) { record("dialog", line); });
  std::deque<int> boxAnswers;
  // Scripted answers are consumed in order. A scripted 0 uses up a slot but keeps the style's
  // default answer. Once the queue is empty, every box gets its default.
  os::set_message_box_responder([&](const os::MessageBoxCall& call) {
    int answer = os::default_answer(call.style);
    if (!boxAnswers.empty()) {
      if (boxAnswers.front() != 0) answer = boxAnswers.front();
      boxAnswers.pop_front();
    }
    record("msgbox", L"[" + call.caption + L"] " + call.text + L" -> " + std::to_wstring(answer));
    return answer;
  });
  if (!o.dialogPng.empty()) {
    std::error_code ec;
    fs::create_directories(o.dialogPng, ec);
    // A picture folder that cannot be made sets status 1, but the run goes on without pictures.
    if (ec) {
      std::cerr << "Kestrum: cannot create " << o.dialogPng.string() << "\n";
      status = 1;
    } else {
      ui::setPictureFolder(o.dialogPng.string());
    }
  }
  if (!o.script.empty()) {
    auto text = os::read_file(o.script);
    // An unreadable script ends the program at once, before the installer runs.
    if (!text) {
      std::cerr << "Kestrum: cannot read the script " << o.script.string() << "\n";
      return 1;
    }
    // The installer asks no prompts and runs no commands: only dialog actions
    // and message-box answers belong in its script.
    const scriptfile::Script script = scriptfile::parseScript(*text, nullptr);
    for (const std::string& e : script.errors) std::cerr << "Kestrum: " << e << "\n";
    // Parse errors do not stop the run: whatever did parse is still queued. The status of 1 later
    // takes the place of the installer's own result.
    if (!script.errors.empty()) status = 1;
    for (const scriptfile::ScriptBlock& block : script.blocks) {
      // Such a block is reported, but its dialog actions and message-box answers are still queued
      // below.
      if (!block.command.empty() || !block.menu.empty()) {
        std::cerr << "Kestrum: line " << block.line << ": not a dialog or msgbox line\n";
        status = 1;
      }
      boxAnswers.insert(boxAnswers.end(), block.messageBoxes.begin(), block.messageBoxes.end());
      for (const std::string& d : block.dialogs) ui::scriptedUser().add(os::from_utf8(d));
    }
  }

  const kestrum::RunResult result = kestrum::initInstance(programFolder(argv[0]));

  // The transcript reaches stdout only after the whole run has finished.
  std::fwrite(transcript.data(), 1, transcript.size(), stdout);
  std::fflush(stdout);
  if (!o.transcript.empty()) {
    std::error_code ec;
    if (o.transcript.has_parent_path()) fs::create_directories(o.transcript.parent_path(), ec);
    if (!os::write_file(o.transcript, transcript)) {
      std::cerr << "Kestrum: cannot write " << o.transcript.string() << "\n";
      status = 1;
    }
  }
  // Unused actions and answers only produce warnings and leave the status unchanged. Errors
  // counted by the scripted user set status 1.
  if (ui::scriptedUser().pending() > 0)
    std::cerr << "Kestrum: " << ui::scriptedUser().pending() << " dialog action(s) left unused\n";
  if (!boxAnswers.empty()) std::cerr << "Kestrum: " << boxAnswers.size() << " message-box answer(s) left unused\n";
  if (ui::scriptedUser().errorCount() > 0) {
    for (const std::wstring& e : ui::scriptedUser().errors()) std::cerr << "Kestrum: " << os::to_utf8(e) << "\n";
    status = 1;
  }
  // Both callbacks capture main's locals by reference, so they are cleared before those locals go
  // out of scope.
  os::set_message_box_responder(nullptr);
  ui::setTranscriptSink(nullptr);
  // Any earlier status 1 takes precedence. Otherwise exitStatus turns the installer's result into
  // the process exit status.
  if (status == 0) status = kestrum::exitStatus(result);
  return status;
}
