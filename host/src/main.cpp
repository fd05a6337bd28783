// qbhost: plays the CAD host of one release. It loads the applications of its
// start-up list or demand-load keys (or a bridge given on the command line),
// runs a script of command lines and answers, sends the unload message,
// saves the drawing as DXF and model space as PNG when asked, and prints the
// transcript. Usage: qbhost --help.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "HostScript.h"
#include "Startup.h"
#include "cad/cad.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/message_box.h"
#include "ui/Menu.h"
#include "ui/Script.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: qbhost [--release 15|16] [--bridge FILE | --install FOLDER | --product KEY]\n"
    "              [--open FILE.dxf] [--script FILE] [--dxf FILE] [--png FILE] [--transcript FILE]\n"
    "              [--png-size WxH] [--png-window X0,Y0,X1,Y1] [--png-background black|white]\n"
    "              [--dialog-png FOLDER]\n"
    "  --release N      the host release to play (default 16)\n"
    "  --bridge FILE    load this application instead of the registered ones\n"
    "  --install FOLDER load FOLDER/R<N>.x/Dunvale.so\n"
    "  --product KEY    the product key (below the machine root) whose registration\n"
    "                   is read; default: the first product of the release\n"
    "  --open FILE.dxf  start from this drawing (read as the bridge reads drawings)\n"
    "  --script FILE    the script to run (format: host/README.md)\n"
    "  --dxf FILE       save the drawing as DXF after the unload message\n"
    "  --png FILE       render model space into a PNG picture\n"
    "  --png-size WxH   the picture's size in pixels (default 1024x768)\n"
    "  --png-window X0,Y0,X1,Y1  picture only this window of model space\n"
    "                   (drawing units, two opposite corners)\n"
    "  --png-background black|white  model space's black (default) or paper white\n"
    "  --transcript FILE  also write the transcript there (UTF-8)\n"
    "  --dialog-png FOLDER  write a picture of every dialog run into FOLDER\n";

struct Options {
  int release = 16;
  fs::path bridge;
  fs::path install;
  std::wstring product;
  fs::path open, script, dxf, png, transcript, dialogPng;
  int pngWidth = 1024, pngHeight = 768;
  cad::Extents3d pngWindow;  // empty: the extents
  cad::Database::PngBackground pngBackground = cad::Database::PngBackground::Black;
};

// "WxH" with both sides from 16 to 16384 pixels.
bool parseSize(const std::string& v, int& width, int& height) {
  const std::size_t x = v.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 >= v.size()) return false;
  const std::string a = v.substr(0, x), b = v.substr(x + 1);
  if (a.find_first_not_of("0123456789") != std::string::npos ||
      b.find_first_not_of("0123456789") != std::string::npos || a.size() > 5 || b.size() > 5)
    return false;
  const int w = std::stoi(a), h = std::stoi(b);
  if (w < 16 || h < 16 || w > 16384 || h > 16384) return false;
  width = w;
  height = h;
  return true;
}

// "x0,y0,x1,y1": two opposite corners of a window of finite, distinct
// coordinates, in drawing units.
bool parseWindow(const std::string& v, cad::Extents3d& window) {
  double c[4];
  std::size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t end = i < 3 ? v.find(',', at) : v.size();
    if (end == std::string::npos || end == at) return false;
    const std::string part = v.substr(at, end - at);
    char* stop = nullptr;
    c[i] = std::strtod(part.c_str(), &stop);
    if (stop != part.c_str() + part.size() || !std::isfinite(c[i])) return false;
    at = end + 1;
  }
  if (c[0] == c[2] || c[1] == c[3]) return false;
  window = cad::Extents3d();
  window.add(cad::Point3(c[0], c[1], 0));
  window.add(cad::Point3(c[2], c[3], 0));
  return true;
}

bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return false;
    if (i + 1 >= argc) {
      std::cerr << "qbhost: " << a << " needs a value\n";
      return false;
    }
    const std::string v = argv[++i];
    if (a == "--release") {
      if (v != "15" && v != "16") {
        std::cerr << "qbhost: release must be 15 or 16\n";
        return false;
      }
      o.release = std::stoi(v);
    } else if (a == "--bridge") o.bridge = v;
    else if (a == "--install") o.install = v;
    else if (a == "--product") o.product = os::from_utf8(v);
    else if (a == "--open") o.open = v;
    else if (a == "--script") o.script = v;
    else if (a == "--dxf") o.dxf = v;
    else if (a == "--png") o.png = v;
    else if (a == "--png-size") {
      if (!parseSize(v, o.pngWidth, o.pngHeight)) {
        std::cerr << "qbhost: --png-size takes WxH, each side 16 to 16384 pixels\n";
        return false;
      }
    }
    else if (a == "--png-window") {
      if (!parseWindow(v, o.pngWindow)) {
        std::cerr << "qbhost: --png-window takes X0,Y0,X1,Y1, two distinct corners\n";
        return false;
      }
    }
    else if (a == "--png-background") {
      if (v != "black" && v != "white") {
        std::cerr << "qbhost: --png-background takes black or white\n";
        return false;
      }
      o.pngBackground = v == "white" ? cad::Database::PngBackground::White : cad::Database::PngBackground::Black;
    }
    else if (a == "--transcript") o.transcript = v;
    else if (a == "--dialog-png") o.dialogPng = v;
    else {
      std::cerr << "qbhost: unknown option " << a << "\n";
      return false;
    }
  }
  return true;
}

// Message-box answers of the current script block; the default button once
// they are used up. Every box goes into the transcript.
std::deque<int> boxAnswers;

int answerBox(const os::MessageBoxCall& call) {
  int answer = os::default_answer(call.style);
  if (!boxAnswers.empty()) {
    if (boxAnswers.front() != 0) answer = boxAnswers.front();
    boxAnswers.pop_front();
  }
  cad::host().transcript().add(cad::Transcript::Kind::MessageBox,
                               os::to_gbk(L"[" + call.caption + L"] " + call.text + L" -> " +
                                          std::to_wstring(answer)));
  return answer;
}

// Chooses an item (by texts "a/b" or by id) on a menu bar docked in the main
// window, as a person's click would.
bool chooseMenu(const std::string& item) {
  std::vector<ui::Window*> todo{&ui::mainWindow()};
  const std::wstring path = os::from_utf8(item);
  std::vector<std::wstring> texts;
  std::size_t start = 0;
  for (std::size_t slash; (slash = path.find(L'/', start)) != std::wstring::npos; start = slash + 1)
    texts.push_back(path.substr(start, slash - start));
  texts.push_back(path.substr(start));
  const bool byId = !path.empty() && path.find_first_not_of(L"0123456789") == std::wstring::npos;
  while (!todo.empty()) {
    ui::Window* w = todo.back();
    todo.pop_back();
    if (!w->isShown()) continue;
    if (auto* bar = dynamic_cast<ui::MenuBar*>(w)) {
      const int id = byId && path.size() < 10 ? std::stoi(path) : 0;
      const ui::MenuItem* found = byId ? bar->menu().find(id) : bar->menu().findPath(texts);
      if (found && found->enabled && found->items.empty()) {
        ui::writeTranscript(L"menu " + path);
        // With a picture folder: the main window with the item's drop-down
        // open, as the user sees it just before the click.
        if (!byId && texts.size() > 1 && !ui::pictureFolder().empty() &&
            bar->userOpenPath(std::vector<std::wstring>(texts.begin(), texts.end() - 1)))
          ui::writeNumberedPicture(ui::mainWindow(), 0, ui::mainWindow().text());
        return byId ? bar->userChoose(found->id) : bar->userChoosePath(texts);
      }
    }
    for (ui::Window* c : w->children()) todo.push_back(c);
  }
  return false;
}

std::vector<fs::path> applicationsToLoad(const Options& o) {
  if (!o.bridge.empty()) return {o.bridge};
  if (!o.install.empty()) {
    // Built piece by piece: "literal" + std::string trips a false -Wrestrict
    // of GCC 12 at -O3.
    std::string release = "R";
    release += std::to_string(o.release);
    release += ".x";
    return {o.install / release / "Dunvale.so"};
  }
  const qbhost::HostProduct product =
      o.product.empty() ? qbhost::findProduct(o.release) : qbhost::productAt(o.product);
  return qbhost::startupApplications(o.release, product);
}

// The bytes of a path as the file system takes them. File names on Linux are
// UTF-8 and the options hold them as given; a GBK form would write a file
// whose name no one asked for (every Chinese character garbled).
std::string fileSystemPath(const fs::path& p) { return p.string(); }

bool prepareFolder(const fs::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  return !ec;
}

// The same, saying why it failed.
bool prepareFolder(const fs::path& file, std::string& why) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) why = "cannot create the folder " + file.parent_path().string() + ": " + ec.message();
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parseOptions(argc, argv, o)) {
    std::cerr << kUsage;
    return 2;
  }
  int status = 0;
  cad::Host& host = cad::host();
  host.reset();
  os::set_message_box_responder(answerBox);
  // Dialog runs, the scripted user's actions and their errors go into the
  // transcript as dialog lines.
  ui::resetDialogLayer();
  ui::setTranscriptSink([&host](const std::wstring& line) {
    host.transcript().add(cad::Transcript::Kind::Dialog, os::to_gbk(line));
  });
  if (!o.dialogPng.empty()) {
    std::error_code ec;
    fs::create_directories(o.dialogPng, ec);
    if (ec) {
      std::cerr << "qbhost: cannot create " << o.dialogPng.string() << "\n";
      status = 1;
    } else {
      ui::setPictureFolder(o.dialogPng.string());
    }
  }

  // The drawing to start from, read as the bridge reads a drawing (texts
  // converted from the file's code page). A file that cannot be read ends
  // the run: the script is not run on some other drawing.
  if (!o.open.empty()) {
    cad::Database* db = host.workingDatabase();
    if (!db || !db->readDxf(fileSystemPath(o.open), true)) {
      std::cerr << "qbhost: cannot open " << o.open.string() << ": "
                << (db ? db->readError() : std::string("no drawing")) << "\n";
      return 1;
    }
    // Read, but not all of it kept as the file had it: the user is told.
    for (const std::string& note : db->readNotes())
      std::cerr << "qbhost: " << o.open.string() << ": " << os::to_utf8(os::from_gbk(note)) << "\n";
  }

  for (const fs::path& app : applicationsToLoad(o)) {
    std::error_code ec;
    fs::path full = fs::absolute(app, ec);
    if (ec) full = app;
    if (!host.applications().load(full.string())) {
      std::cerr << "qbhost: cannot load " << full.string() << "\n";
      status = 1;
    }
  }

  if (!o.script.empty()) {
    auto text = os::read_file(o.script);
    if (!text) {
      std::cerr << "qbhost: cannot read the script " << o.script.string() << "\n";
      status = 1;
    } else {
      const qbhost::Script script = qbhost::parseScript(*text);
      for (const std::string& e : script.errors) std::cerr << "qbhost: " << e << "\n";
      if (!script.errors.empty()) status = 1;
      for (const qbhost::ScriptBlock& block : script.blocks) {
        host.editor().clearScript();
        for (const std::string& a : block.answers) host.editor().addAnswerText(a);
        boxAnswers.assign(block.messageBoxes.begin(), block.messageBoxes.end());
        ui::scriptedUser().clear();
        for (const std::string& d : block.dialogs) ui::scriptedUser().add(os::from_utf8(d));
        if (!block.menu.empty()) {
          if (!chooseMenu(block.menu)) {
            std::cerr << "qbhost: line " << block.line << ": no menu item " << block.menu << "\n";
            status = 1;
          }
          host.pump();
        }
        if (!block.command.empty()) host.execute(block.command);
        if (host.editor().pendingAnswers() > 0)
          std::cerr << "qbhost: line " << block.line << ": " << host.editor().pendingAnswers()
                    << " answer(s) left unused\n";
        if (ui::scriptedUser().pending() > 0)
          std::cerr << "qbhost: line " << block.line << ": " << ui::scriptedUser().pending()
                    << " dialog action(s) left unused\n";
      }
      host.editor().clearScript();
      ui::scriptedUser().clear();
    }
  }

  // The unload message, last loaded first.
  host.applications().unloadAll();

  cad::Database* db = host.workingDatabase();
  if (!o.dxf.empty()) {
    std::string why;
    if (!db) why = "no drawing";
    else if (!prepareFolder(o.dxf, why)) {
    } else if (!db->saveDxf(fileSystemPath(o.dxf))) {
      why = db->saveError();
    }
    if (!why.empty()) {
      std::cerr << "qbhost: cannot save " << o.dxf.string() << ": " << why << "\n";
      status = 1;
    }
  }
  if (!o.png.empty()) {
    if (!db || !prepareFolder(o.png) || !db->renderPng(fileSystemPath(o.png), o.pngWidth, o.pngHeight, o.pngWindow, o.pngBackground)) {
      std::cerr << "qbhost: cannot render " << o.png.string() << "\n";
      status = 1;
    }
  }

  const std::string transcript = host.transcript().toUtf8();
  std::fwrite(transcript.data(), 1, transcript.size(), stdout);
  std::fflush(stdout);
  if (!o.transcript.empty() && (!prepareFolder(o.transcript) ||
                                !os::write_file(o.transcript, transcript))) {
    std::cerr << "qbhost: cannot write " << o.transcript.string() << "\n";
    status = 1;
  }
  if (ui::scriptedUser().errorCount() > 0) {
    for (const std::wstring& e : ui::scriptedUser().errors())
      std::cerr << "qbhost: " << os::to_utf8(e) << "\n";
    status = 1;
  }
  if (!host.errors().empty()) {
    for (const std::string& e : host.errors())
      std::cerr << "qbhost: discipline error: " << os::to_utf8(os::from_gbk(e)) << "\n";
    if (status == 0) status = 3;
  }
  os::set_message_box_responder(nullptr);
  ui::setTranscriptSink(nullptr);
  return status;
}
