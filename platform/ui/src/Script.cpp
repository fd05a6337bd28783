// The scripted user: reading actions, the queue, applying an action to a
// dialog as a person's act; the transcript, the run records and pictures.
#include "ui/Script.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <deque>
#include <functional>
#include <mutex>

#include "DialogInternal.h"
#include "os/codepage.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/Dialog.h"
#include "ui/DropDown.h"
#include "ui/Lists.h"
#include "ui/Menu.h"
#include "ui/Picture.h"
#include "ui/PropertyGrid.h"
#include "ui/Wizard.h"

namespace ui {

namespace {

// All the scripted user's shared data lives here, and every public function below locks `mutex`
// before it touches any field.
struct State {
  std::mutex mutex;
  std::deque<Action> queue;
  std::vector<std::wstring> errors;
  std::vector<std::wstring> log;
  std::vector<DialogRun> runs;
  std::function<void(const std::wstring&)> sink;
  std::string pictureFolder;
  int pictureNumber = 0;
};

// Allocated on first use and never freed, so the state stays valid even while other static objects
// are being destroyed.
State& state() {
  static State* s = new State;
  return *s;
}

// Drops leading and trailing wide whitespace; for example "  ok go \t" becomes "ok go", and an
// all-blank input becomes empty.
std::wstring trim(std::wstring_view t) {
  std::size_t b = 0, e = t.size();
  while (b < e && std::iswspace(t[b])) ++b;
  while (e > b && std::iswspace(t[e - 1])) --e;
  return std::wstring(t.substr(b, e - b));
}

std::wstring lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

// Takes one word (or a "quoted text") off the front of `rest`.
bool takeWord(std::wstring& rest, std::wstring& word) {
  // Leading blanks are dropped first, so a word can be taken straight after the previous one
  // without trimming by the caller.
  rest = trim(rest);
  if (rest.empty()) return false;
  // A quoted word runs to the next quote and may hold spaces; `"Save As" now` gives the word "Save
  // As" and leaves " now". A quote with no closing quote fails, and `""` gives an empty word.
  if (rest[0] == L'"') {
    const std::size_t close = rest.find(L'"', 1);
    if (close == std::wstring::npos) return false;
    word = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
    return true;
  }
  std::size_t end = 0;
  while (end < rest.size() && !std::iswspace(rest[end])) ++end;
  word = rest.substr(0, end);
  rest = rest.substr(end);
  return true;
}

// Accepts only an optional sign followed by decimal digits, so "+", "12a" and " 3" are rejected. A
// value outside int makes std::stoi throw, and that is also reported as not a number.
bool isNumber(const std::wstring& t, int& out) {
  if (t.empty()) return false;
  std::size_t i = (t[0] == L'-' || t[0] == L'+') ? 1 : 0;
  if (i == t.size()) return false;
  for (std::size_t k = i; k < t.size(); ++k)
    if (t[k] < L'0' || t[k] > L'9') return false;
  try {
    out = std::stoi(t);
  } catch (...) {
    return false;
  }
  return true;
}

// Splits "NAME = VALUE" at the first "=".
bool splitAssign(const std::wstring& rest, std::wstring& name, std::wstring& value) {
  // Only the first "=" splits, so the value may itself hold "="; "Width = 10" gives "Width" and
  // "10". The value may be empty, but an empty name fails.
  const std::size_t eq = rest.find(L'=');
  if (eq == std::wstring::npos) return false;
  name = trim(std::wstring_view(rest).substr(0, eq));
  value = trim(std::wstring_view(rest).substr(eq + 1));
  if (name.size() >= 2 && name.front() == L'"' && name.back() == L'"') name = name.substr(1, name.size() - 2);
  return !name.empty();
}

// "File/Open" gives {"File", "Open"}. Text without a slash gives a single part, and "a//b" or a
// trailing slash yields empty parts.
std::vector<std::wstring> splitPath(const std::wstring& t) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  for (std::size_t slash; (slash = t.find(L'/', start)) != std::wstring::npos; start = slash + 1)
    parts.push_back(t.substr(start, slash - start));
  parts.push_back(t.substr(start));
  return parts;
}

// Verbs that act on the dialog as a whole; Action::parse reads no control reference after them.
const std::vector<std::wstring> kNoControl = {L"ok", L"cancel", L"close", L"next", L"back",
                                              L"finish", L"end", L"key", L"menu", L"path", L"drop"};
// Verbs whose next word names a control by caption or numeric id; that name is resolved later by
// findControl.
const std::vector<std::wstring> kWithControl = {L"click", L"check", L"uncheck", L"type", L"choose",
                                                L"select", L"dblclick", L"prop", L"button", L"cell",
                                                L"cellbutton", L"spin", L"mouse", L"dropdown",
                                                L"clickvalue", L"hover"};

bool contains(const std::vector<std::wstring>& v, const std::wstring& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// --- Applying ------------------------------------------------------------------

bool fail(Dialog& d, const Action& a, const std::wstring& why) {
  // Each script error is tagged with the dialog label and the action's own text. The function
  // always returns false, so callers can write `return fail(...)`.
  scriptedUser().reportError(L"[" + d.label() + L"] script error: " + why + L" (" + a.text + L")");
  return false;
}

// Depth-first pre-order walk of every descendant of `w`; `w` itself is not added.
void collect(Window* w, std::vector<Window*>& out) {
  for (Window* c : w->children()) {
    out.push_back(c);
    collect(c, out);
  }
}

// A purely numeric reference matches the control id, and anything else matches the caption through
// captionMatches.
Window* findControl(Dialog& d, const std::wstring& ref) {
  std::vector<Window*> all;
  collect(&d, all);
  int id = 0;
  const bool byId = isNumber(ref, id);
  auto match = [&](Window* w) {
    if (byId) return w->id() == id;
    return captionMatches(w->text(), ref);
  };
  // The first shown match wins. Otherwise the first hidden match is returned, so applyToControl
  // can report "hidden" rather than "no control".
  Window* hidden = nullptr;
  for (Window* w : all) {
    if (!match(w)) continue;
    if (w->isShown()) return w;
    if (!hidden) hidden = w;
  }
  return hidden;
}

int listIndex(const ItemList& list, const std::wstring& item) {
  // "#3" picks position 3 directly, while "#x" gives -1. A lone "#" is too short for this form and
  // is looked up as literal item text.
  if (item.size() > 1 && item[0] == L'#') {
    int i = -1;
    return isNumber(item.substr(1), i) ? i : -1;
  }
  return list.findStringExact(item);
}

int viewIndex(const ListView& view, const std::wstring& item) {
  if (item.size() > 1 && item[0] == L'#') {
    int i = -1;
    return isNumber(item.substr(1), i) ? i : -1;
  }
  return view.findItem(item);
}

int tabIndex(const Tab& tab, const std::wstring& item) {
  if (item.size() > 1 && item[0] == L'#') {
    int i = -1;
    return isNumber(item.substr(1), i) ? i : -1;
  }
  // A tab matches either on its raw text or on its text with the mnemonic stripped.
  for (int i = 0; i < tab.count(); ++i)
    if (tab.itemText(i) == item || stripMnemonic(tab.itemText(i)) == item) return i;
  return -1;
}

// Used only to word "wrong control kind" errors; any value the switch does not list reads as
// "control".
std::wstring kindName(Kind k) {
  switch (k) {
    case Kind::Button: return L"button";
    case Kind::DefaultButton: return L"default button";
    case Kind::CheckBox: return L"check box";
    case Kind::RadioButton: return L"radio button";
    case Kind::GroupBox: return L"group box";
    case Kind::Static: return L"static";
    case Kind::Picture: return L"picture";
    case Kind::Link: return L"link";
    case Kind::Edit: return L"edit";
    case Kind::ComboBox: return L"combo box";
    case Kind::ListBox: return L"list box";
    case Kind::ListView: return L"list view";
    case Kind::Tree: return L"tree";
    case Kind::Tab: return L"tab";
    case Kind::Spin: return L"spin button";
    case Kind::Progress: return L"progress bar";
    case Kind::Custom: return L"custom control";
    case Kind::PropertyGrid: return L"property grid";
    case Kind::DataGrid: return L"data grid";
    case Kind::MenuBar: return L"menu bar";
    case Kind::Dialog: return L"dialog";
    case Kind::Window: return L"window";
  }
  return L"control";
}

bool applyToControl(Dialog& d, const Action& a) {
  // Lookup, visibility and enabled state are checked in that order before any verb runs, so no
  // verb below acts on a hidden or disabled control.
  Window* w = findControl(d, a.control);
  if (!w) return fail(d, a, L"no control " + a.control);
  if (!w->isShown()) return fail(d, a, L"control " + a.control + L" is hidden");
  if (!w->isUsable()) return fail(d, a, L"control " + a.control + L" is disabled");
  const std::wstring& v = a.verb;
  // Action::parse leaves the free text in args[0] for most verbs; it is empty when nothing
  // followed the control.
  const std::wstring item = a.args.empty() ? std::wstring() : a.args[0];
  auto wrongKind = [&] { return fail(d, a, L"wrong control kind: " + kindName(w->kind())); };
  auto noItem = [&] { return fail(d, a, L"no item " + item); };

  if (v == L"click") {
    if (auto* b = dynamic_cast<Button*>(w)) {
      b->userClick();
      return true;
    }
    // A static control counts as clickable only when it is a link or has the notify style.
    if (auto* s = dynamic_cast<Static*>(w); s && (w->kind() == Kind::Link || w->hasStyle(style_notify))) {
      s->userClick();
      return true;
    }
    if (w->kind() == Kind::Custom || w->kind() == Kind::Picture || w->kind() == Kind::Window) {
      // Other clickable kinds get a synthetic left press and release at their centre; an 80×20
      // control is clicked at (40, 10).
      const Point c{w->width() / 2, w->height() / 2};
      w->userMouse(MouseEvent{MouseAction::Down, MouseButton::Left, c, 0});
      w->userMouse(MouseEvent{MouseAction::Up, MouseButton::Left, c, 0});
      return true;
    }
    return wrongKind();
  }
  if (v == L"check" || v == L"uncheck") {
    const bool on = v == L"check";
    if (auto* b = dynamic_cast<Button*>(w)) {
      if (!item.empty()) return fail(d, a, L"a button has no items");
      if (w->kind() == Kind::CheckBox) {
        // A check box is clicked only when its state differs from the wanted one, so repeating
        // "check" leaves it checked.
        if (b->isChecked() != on) b->userClick();
        return true;
      }
      if (w->kind() == Kind::RadioButton) {
        // A radio button cannot be cleared directly; the script has to check another button in its
        // group instead.
        if (!on) return fail(d, a, L"a radio button is cleared by checking another");
        if (!b->isChecked()) b->userClick();
        return true;
      }
      return wrongKind();
    }
    // List, list view and tree checks all need an item, and the control must have the check-box
    // style.
    if (item.empty()) return fail(d, a, L"which item?");
    if (auto* l = dynamic_cast<ListBox*>(w)) {
      if (!l->hasStyle(style_checks)) return fail(d, a, L"the list has no check boxes");
      const int i = listIndex(*l, item);
      // A missing item reaches the control as index -1, and whatever the control's user call
      // returns decides whether "no item" is reported.
      return l->userCheck(i, on) ? true : noItem();
    }
    if (auto* lv = dynamic_cast<ListView*>(w)) {
      if (!lv->hasStyle(style_checks)) return fail(d, a, L"the list has no check boxes");
      return lv->userCheck(viewIndex(*lv, item), on) ? true : noItem();
    }
    if (auto* t = dynamic_cast<Tree*>(w)) {
      if (!t->hasStyle(style_checks)) return fail(d, a, L"the tree has no check boxes");
      return t->userCheck(t->findPath(splitPath(item)), on) ? true : noItem();
    }
    return wrongKind();
  }
  if (v == L"type") {
    if (auto* e = dynamic_cast<Edit*>(w)) {
      if (e->isReadOnly()) return fail(d, a, L"the edit is read-only");
      e->userType(item);
      return true;
    }
    if (auto* c = dynamic_cast<ComboBox*>(w)) {
      if (!c->isEditable()) return fail(d, a, L"a drop-down list takes no typing");
      c->userType(item);
      return true;
    }
    return wrongKind();
  }
  if (v == L"choose" || v == L"select") {
    // These verbs share one spelling for each kind of control. Tree items are named by a slash
    // path, and property rows are named by name.
    if (auto* c = dynamic_cast<ComboBox*>(w)) return c->userChoose(listIndex(*c, item)) ? true : noItem();
    if (auto* l = dynamic_cast<ListBox*>(w)) return l->userChoose(listIndex(*l, item)) ? true : noItem();
    if (auto* lv = dynamic_cast<ListView*>(w)) return lv->userSelect(viewIndex(*lv, item)) ? true : noItem();
    if (auto* t = dynamic_cast<Tree*>(w)) return t->userSelect(t->findPath(splitPath(item))) ? true : noItem();
    if (auto* t = dynamic_cast<Tab*>(w)) return t->userSelect(tabIndex(*t, item)) ? true : noItem();
    if (auto* g = dynamic_cast<PropertyGrid*>(w)) return g->userSelect(g->find(item)) ? true : noItem();
    return wrongKind();
  }
  if (v == L"dblclick") {
    if (auto* l = dynamic_cast<ListBox*>(w)) return l->userDoubleClick(listIndex(*l, item)) ? true : noItem();
    if (auto* lv = dynamic_cast<ListView*>(w)) return lv->userActivate(viewIndex(*lv, item)) ? true : noItem();
    // Without a list to aim at, an item is refused, and the double click goes to the control's
    // centre.
    if (!item.empty()) return wrongKind();
    const Point c{w->width() / 2, w->height() / 2};
    w->userMouse(MouseEvent{MouseAction::DoubleClick, MouseButton::Left, c, 0});
    // Custom controls handle the raw double click themselves; every other control also gets a
    // DoubleClicked notice sent to its parent.
    if (dynamic_cast<CustomControl*>(w) == nullptr) w->notifyParent(Notify::DoubleClicked);
    return true;
  }
  if (v == L"dropdown") {
    if (auto* c = dynamic_cast<ComboBox*>(w)) {
      if (!item.empty()) return fail(d, a, L"a combo box opens without an item");
      // A combo box that is already open counts as success and is not opened again.
      return c->isDroppedDown() || c->userDropDown();
    }
    if (auto* g = dynamic_cast<PropertyGrid*>(w)) {
      if (item.empty()) return fail(d, a, L"which property?");
      PropertyItem* p = g->find(item);
      if (!p) return fail(d, a, L"no property " + item);
      return g->userDropDown(p) ? true : fail(d, a, L"property " + item + L" has no drop-down");
    }
    return wrongKind();
  }
  if (v == L"prop" || v == L"button") {
    auto* g = dynamic_cast<PropertyGrid*>(w);
    if (!g) return wrongKind();
    PropertyItem* p = g->find(item);
    if (!p) return fail(d, a, L"no property " + item);
    if (v == L"button") {
      if (!p->hasButton()) return fail(d, a, L"property " + item + L" has no button");
      return g->userButton(p) ? true : fail(d, a, L"property " + item + L" is hidden or disabled");
    }
    if (p->isGroup()) return fail(d, a, L"property " + item + L" is a group");
    // For "prop", args[1] holds the value that Action::parse split off after the "=".
    return g->userEdit(p, a.args[1]) ? true : fail(d, a, L"property " + item + L" refused the value");
  }
  if (v == L"clickvalue" || v == L"hover") {
    auto* g = dynamic_cast<PropertyGrid*>(w);
    if (!g) return wrongKind();
    PropertyItem* p = g->find(item);
    if (!p) return fail(d, a, L"no property " + item);
    if (p->isGroup()) return fail(d, a, L"property " + item + L" is a group");
    if (v == L"hover") {
      // Hovering always succeeds whatever the grid shows, because whether a tooltip appears
      // depends on the value's width.
      g->userHover(p);  // a tooltip shows only for a value cut at its cell
      return true;
    }
    return g->userClickValue(p) ? true : fail(d, a, L"property " + item + L" is hidden or disabled");
  }
  if (v == L"cell" || v == L"cellbutton") {
    auto* g = dynamic_cast<DataGrid*>(w);
    if (!g) return wrongKind();
    int row = -1, col = -1;
    // Action::parse has already checked both numbers, so row and col stay -1 only for an action
    // built by hand; cell() then rejects it.
    isNumber(a.args[0], row);
    isNumber(a.args[1], col);
    if (!g->cell(row, col)) return fail(d, a, L"no cell " + a.args[0] + L"," + a.args[1]);
    if (v == L"cellbutton") return g->userButton(row, col) ? true : fail(d, a, L"the cell has no button");
    return g->userEdit(row, col, a.args[2]) ? true : fail(d, a, L"the cell refused the text");
  }
  if (v == L"spin") {
    auto* s = dynamic_cast<Spin*>(w);
    if (!s) return wrongKind();
    int n = 0;
    // Action::parse rejects a zero step, so the only failure left is the control's own refusal.
    isNumber(item, n);
    return s->userSpin(n) ? true : fail(d, a, L"a spin needs a step");
  }
  if (v == L"mouse") {
    static const std::vector<std::pair<std::wstring, MouseAction>> actions = {
        {L"down", MouseAction::Down}, {L"up", MouseAction::Up}, {L"move", MouseAction::Move},
        {L"dblclick", MouseAction::DoubleClick}, {L"wheel", MouseAction::Wheel}};
    MouseEvent e;
    bool known = false;
    // args[0] must exactly equal one of the action names; Action::parse has already lowercased it.
    for (const auto& [name, act] : actions)
      if (a.args[0] == name) {
        e.action = act;
        known = true;
      }
    if (!known) return fail(d, a, L"unknown mouse action " + a.args[0]);
    isNumber(a.args[1], e.point.x);
    isNumber(a.args[2], e.point.y);
    // Words after X and Y set the button or the wheel delta, and unknown words are ignored. In
    // "mouse wheel 5 5 -120" the number -120 becomes the wheel delta.
    for (std::size_t i = 3; i < a.args.size(); ++i) {
      int delta = 0;
      if (a.args[i] == L"middle") e.button = MouseButton::Middle;
      else if (a.args[i] == L"right") e.button = MouseButton::Right;
      else if (a.args[i] == L"left") e.button = MouseButton::Left;
      else if (isNumber(a.args[i], delta)) e.wheelDelta = delta;
    }
    w->userMouse(e);
    return true;
  }
  return fail(d, a, L"unknown action");
}

}  // namespace

// --- Action ------------------------------------------------------------------------

bool Action::parse(std::wstring_view line, Action& out, std::wstring* error) {
  auto bad = [&](const std::wstring& why) {
    if (error) *error = why;
    return false;
  };
  Action a;
  // `text` keeps the line without its dialog prefix. It is what error messages quote and what
  // pendingTexts lists.
  std::wstring rest = trim(line);
  a.text = rest;
  // An optional "[dialog]" prefix ties the action to one dialog. ScriptedUser::take compares it
  // against the dialog's template id when it is numeric, and against the caption otherwise.
  if (!rest.empty() && rest[0] == L'[') {
    const std::size_t close = rest.find(L']');
    if (close == std::wstring::npos) return bad(L"no closing ] after the dialog");
    a.target = trim(std::wstring_view(rest).substr(1, close - 1));
    rest = trim(std::wstring_view(rest).substr(close + 1));
    a.text = rest;
  }
  std::wstring verb;
  if (!takeWord(rest, verb)) return bad(L"no action");
  // Verbs are matched without regard to case, but controls and items keep the case they were
  // written in.
  a.verb = lower(verb);
  if (contains(kNoControl, a.verb)) {
    rest = trim(rest);
    if (a.verb == L"key") {
      static const std::vector<std::wstring> keys = {L"enter", L"escape", L"esc", L"space", L"tab",
                                                     L"delete", L"up", L"down", L"left", L"right"};
      // The key name is stored in lowercase, so applyAction can match it directly against its own
      // lowercase table.
      if (!contains(keys, lower(rest))) return bad(L"unknown key: " + rest);
      a.args.push_back(lower(rest));
    } else if (a.verb == L"menu" || a.verb == L"path" || a.verb == L"drop") {
      // "menu" and "drop" need an item, while "path" may be empty so that an empty path can be
      // typed.
      if (rest.empty() && a.verb != L"path") return bad(a.verb + L" needs an item");
      a.args.push_back(rest);
    } else if (!rest.empty()) {
      return bad(a.verb + L" takes nothing more");
    }
    out = a;
    return true;
  }
  if (!contains(kWithControl, a.verb)) return bad(L"unknown action: " + verb);
  if (!takeWord(rest, a.control)) return bad(a.verb + L" needs a control");
  rest = trim(rest);
  // One pair of quotes around the whole remainder is removed. "prop" and "cell" keep theirs,
  // because their quotes belong to the NAME or TEXT part of "NAME = VALUE" and "ROW COLUMN =
  // TEXT".
  if (!rest.empty() && rest.front() == L'"' && rest.back() == L'"' && rest.size() >= 2 && a.verb != L"prop" &&
      a.verb != L"cell")
    rest = rest.substr(1, rest.size() - 2);
  if (a.verb == L"prop") {
    std::wstring name, value;
    if (!splitAssign(rest, name, value)) return bad(L"prop needs NAME = VALUE");
    a.args = {name, value};
  } else if (a.verb == L"cell" || a.verb == L"cellbutton") {
    std::wstring r, c;
    int n = 0;
    // Both words must be integers; `n` is only scratch, since the words themselves are stored as
    // text.
    if (!takeWord(rest, r) || !takeWord(rest, c) || !isNumber(r, n) || !isNumber(c, n))
      return bad(a.verb + L" needs ROW COLUMN");
    a.args = {r, c};
    if (a.verb == L"cell") {
      rest = trim(rest);
      if (rest.empty() || rest[0] != L'=') return bad(L"cell needs ROW COLUMN = TEXT");
      a.args.push_back(trim(std::wstring_view(rest).substr(1)));
    }
  } else if (a.verb == L"mouse") {
    std::wstring word;
    while (takeWord(rest, word)) a.args.push_back(lower(word));
    int n = 0;
    if (a.args.size() < 3 || !isNumber(a.args[1], n) || !isNumber(a.args[2], n))
      return bad(L"mouse needs ACTION X Y");
  } else if (a.verb == L"spin") {
    int n = 0;
    if (!isNumber(rest, n) || n == 0) return bad(L"spin needs a non-zero step");
    a.args.push_back(rest);
  } else if (a.verb == L"click" && !rest.empty()) {
    return bad(L"click takes only a control");
  } else if ((a.verb == L"choose" || a.verb == L"select" || a.verb == L"button" || a.verb == L"clickvalue" ||
              a.verb == L"hover") &&
             rest.empty()) {
    return bad(a.verb + L" needs an item");
  } else {
    // Any other verb keeps the rest as a single item, which may be empty; args[0] therefore always
    // exists for applyToControl.
    a.args.push_back(rest);
  }
  out = a;
  return true;
}

// --- ScriptedUser --------------------------------------------------------------------

ScriptedUser& ScriptedUser::instance() {
  // Like the state, the single instance is created on first use and never freed.
  static ScriptedUser* u = new ScriptedUser;
  return *u;
}

bool ScriptedUser::add(std::wstring_view line, std::wstring* error) {
  Action a;
  // On a bad line the action is not queued, and `error` receives the reason when it is non-null.
  if (!Action::parse(line, a, error)) return false;
  add(a);
  return true;
}

void ScriptedUser::add(const Action& action) {
  std::lock_guard lock(state().mutex);
  state().queue.push_back(action);
}

// Valid lines are queued even when others fail; the return value counts only the rejected lines.
int ScriptedUser::addLines(const std::vector<std::wstring>& lines) {
  int bad = 0;
  for (const auto& l : lines)
    if (!add(l)) ++bad;
  return bad;
}

std::size_t ScriptedUser::pending() const {
  std::lock_guard lock(state().mutex);
  return state().queue.size();
}

void ScriptedUser::clear() {
  std::lock_guard lock(state().mutex);
  state().queue.clear();
}

std::vector<std::wstring> ScriptedUser::pendingTexts() const {
  std::lock_guard lock(state().mutex);
  std::vector<std::wstring> out;
  for (const auto& a : state().queue) out.push_back(a.text);
  return out;
}

int ScriptedUser::errorCount() const {
  std::lock_guard lock(state().mutex);
  return static_cast<int>(state().errors.size());
}

std::vector<std::wstring> ScriptedUser::errors() const {
  std::lock_guard lock(state().mutex);
  return state().errors;
}

void ScriptedUser::clearErrors() {
  std::lock_guard lock(state().mutex);
  state().errors.clear();
}

// Only the front action can be taken. If it names another dialog, nothing is handed out, and every
// later action waits behind it in script order.
bool ScriptedUser::take(const Dialog& dialog, Action& out) {
  std::lock_guard lock(state().mutex);
  if (state().queue.empty()) return false;
  const Action& a = state().queue.front();
  if (!a.target.empty()) {
    int id = 0;
    // A numeric target is compared with the template id and any other target with the dialog text
    // exactly; actions without a target go to whichever dialog asks first.
    const bool mine = isNumber(a.target, id) ? id == dialog.templateId() : a.target == dialog.text();
    if (!mine) return false;
  }
  out = a;
  state().queue.pop_front();
  return true;
}

void ScriptedUser::reportError(const std::wstring& text) {
  {
    // The lock is released before writeTranscript runs, because writeTranscript locks the same
    // non-recursive mutex.
    std::lock_guard lock(state().mutex);
    state().errors.push_back(text);
  }
  writeTranscript(text);
}

namespace {

// The open drop-down when its owner lies in the dialog.
DropDown* openDropDownIn(Dialog& d) {
  // There is at most one active drop-down, and it belongs to this dialog only if the dialog
  // appears in the owner's parent chain.
  DropDown* open = DropDown::active();
  if (!open) return nullptr;
  // The walk stops at the first window that is no longer live, so an owner that has been destroyed
  // is never followed further.
  for (Window* w = open->owner(); w && Window::isLive(w); w = w->parent())
    if (w == &d) return open;
  return nullptr;
}

int dropRowIndex(const DropDown& drop, const std::wstring& item) {
  if (item.size() > 1 && item[0] == L'#') {
    int i = -1;
    return isNumber(item.substr(1), i) ? i : -1;
  }
  // A "#n" index counts separators as rows, whereas a name never matches a separator.
  for (int i = 0; i < drop.rowCount(); ++i)
    if (!drop.rows()[static_cast<std::size_t>(i)].separator && captionMatches(drop.rows()[static_cast<std::size_t>(i)].text, item))
      return i;
  return -1;
}

}  // namespace

bool applyAction(Dialog& d, const Action& a) {
  const std::wstring& v = a.verb;
  DropDown* open = openDropDownIn(d);
  if (v == L"drop") {
    if (!open) return fail(d, a, L"no drop-down is open");
    const int row = dropRowIndex(*open, a.args[0]);
    if (row < 0) return fail(d, a, L"no item " + a.args[0]);
    // Check-box rows toggle and stay open, while other rows are chosen. A false result is reported
    // as the item being disabled.
    const bool ok = open->rows()[static_cast<std::size_t>(row)].checkBox ? open->userToggle(row) : open->userChoose(row);
    return ok ? true : fail(d, a, L"item " + a.args[0] + L" is disabled");
  }
  // While a list is open, only Enter, Escape, Space, Up and Down go to it. Tab, Delete, Left and
  // Right fall through, close the list and reach the dialog.
  if (open && v == L"key") {
    for (const auto& [name, key] : std::vector<std::pair<std::wstring, Key>>{
             {L"enter", Key::Enter}, {L"escape", Key::Escape}, {L"esc", Key::Escape}, {L"space", Key::Space},
             {L"up", Key::Up}, {L"down", Key::Down}})
      if (a.args[0] == name) {
        open->onKey(key);
        return true;
      }
  }
  // Acting anywhere else closes the open list first, as a click elsewhere
  // would; choosing from the list's own combo box takes it.
  // `end` leaves it open for the run's picture.
  if (open && v != L"end" &&
      !((v == L"choose" || v == L"select" || v == L"dropdown") && findControl(d, a.control) == open->owner()))
    open->dismiss();
  if (v == L"ok") {
    // With no OK control at all, a Clicked notice for kIdOk is sent straight to the dialog, as if
    // an unseen OK button had been pressed.
    Window* ok = d.item(kIdOk);
    if (!ok) {
      d.dispatchNotification(Notification{nullptr, kIdOk, Notify::Clicked, -1, -1});
      return true;
    }
    auto* b = dynamic_cast<Button*>(ok);
    if (!b) return fail(d, a, L"control 1 is not a button");
    if (!b->isShown() || !b->isUsable()) return fail(d, a, L"the OK button is hidden or disabled");
    b->userClick();
    return true;
  }
  if (v == L"cancel") {
    // "cancel" is pressing Escape, so the dialog's own Escape handling decides what happens.
    d.onKey(Key::Escape);
    return true;
  }
  if (v == L"close") {
    d.userClose();
    return true;
  }
  if (v == L"end") {
    // "end" closes the dialog with kIdCancel at once and does not go through any button or key.
    d.endDialog(kIdCancel);
    return true;
  }
  if (v == L"next" || v == L"back" || v == L"finish") {
    auto* sheet = dynamic_cast<WizardSheet*>(&d);
    if (!sheet) return fail(d, a, L"the dialog is not a wizard");
    // Each wizard step reports false when its button is disabled, and that becomes a script error.
    const bool ok = v == L"next" ? sheet->userNext() : v == L"back" ? sheet->userBack() : sheet->userFinish();
    return ok ? true : fail(d, a, L"the " + v + L" button is disabled");
  }
  if (v == L"key") {
    static const std::vector<std::pair<std::wstring, Key>> keys = {
        {L"enter", Key::Enter}, {L"escape", Key::Escape}, {L"esc", Key::Escape}, {L"space", Key::Space},
        {L"tab", Key::Tab},     {L"delete", Key::Delete}, {L"up", Key::Up},      {L"down", Key::Down},
        {L"left", Key::Left},   {L"right", Key::Right}};
    for (const auto& [name, key] : keys)
      if (a.args[0] == name) {
        d.userKey(key);
        return true;
      }
    return fail(d, a, L"unknown key");
  }
  if (v == L"menu") {
    std::vector<Window*> all;
    collect(&d, all);
    // The first shown menu bar found in pre-order handles the action. A numeric item is treated as
    // a command id, and anything else as a slash path of captions.
    for (Window* w : all) {
      auto* bar = dynamic_cast<MenuBar*>(w);
      if (!bar || !bar->isShown()) continue;
      int id = 0;
      const bool ok = isNumber(a.args[0], id) ? bar->userChoose(id) : bar->userChoosePath(splitPath(a.args[0]));
      return ok ? true : fail(d, a, L"no menu item " + a.args[0]);
    }
    return fail(d, a, L"the dialog has no menu bar");
  }
  if (v == L"path") {
    auto* e = d.control<Edit>(kPathEditId);
    // This only works in the path chooser template that has the path edit; the path is typed first
    // and OK is then clicked if the button exists.
    if (d.templateId() != kPathDialogId || !e) return fail(d, a, L"the dialog is not a path chooser");
    e->userType(a.args[0]);
    if (auto* b = d.control<Button>(kIdOk)) b->userClick();
    return true;
  }
  // Everything else takes a control; Action::parse guarantees the verb is one of kWithControl.
  return applyToControl(d, a);
}

// --- Transcript, runs, pictures ---------------------------------------------------------

void setTranscriptSink(std::function<void(const std::wstring&)> sink) {
  std::lock_guard lock(state().mutex);
  state().sink = std::move(sink);
}

void writeTranscript(const std::wstring& line) {
  // The sink is copied under the lock and called outside it. A sink may therefore call dialogLog
  // or writeTranscript itself without deadlock, and any exception it throws is swallowed.
  std::function<void(const std::wstring&)> sink;
  {
    std::lock_guard lock(state().mutex);
    // Lines are always kept in the log, whether or not a sink is set.
    state().log.push_back(line);
    sink = state().sink;
  }
  if (sink) {
    try {
      sink(line);
    } catch (...) {
    }
  }
}

std::vector<std::wstring> dialogLog() {
  std::lock_guard lock(state().mutex);
  return state().log;
}

void clearDialogLog() {
  std::lock_guard lock(state().mutex);
  state().log.clear();
}

std::vector<DialogRun> dialogRuns() {
  std::lock_guard lock(state().mutex);
  return state().runs;
}

void clearDialogRuns() {
  std::lock_guard lock(state().mutex);
  state().runs.clear();
}

void setPictureFolder(const std::string& folder) {
  std::lock_guard lock(state().mutex);
  state().pictureFolder = folder;
}

std::string pictureFolder() {
  std::lock_guard lock(state().mutex);
  return state().pictureFolder;
}

// Returns every part of the shared state to its starting point, including the sink, the folder and
// the picture numbering.
void resetDialogLayer() {
  std::lock_guard lock(state().mutex);
  state().queue.clear();
  state().errors.clear();
  state().log.clear();
  state().runs.clear();
  state().sink = nullptr;
  state().pictureFolder.clear();
  state().pictureNumber = 0;
}

void dialogOpened(Dialog& dialog) { writeTranscript(L"[" + dialog.label() + L"] open"); }

std::string writeNumberedPicture(Window& window, int id, const std::wstring& caption) {
  std::string folder;
  int number = 0;
  {
    std::lock_guard lock(state().mutex);
    folder = state().pictureFolder;
    // Numbers are handed out only while a folder is set, and a failed write still uses up its
    // number.
    if (!folder.empty()) number = ++state().pictureNumber;
  }
  if (folder.empty()) return {};
  std::wstring name = caption;
  // Control characters, path separators, characters that file systems reject and spaces become
  // '_'. Picture 7 of dialog 101 titled "Save As" is saved as "<folder>/007_101_Save_As.png".
  for (auto& c : name)
    if (c < 0x20 || std::wstring_view(L"/\\:*?\"<>| ").find(c) != std::wstring_view::npos) c = L'_';
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%03d_%d_", number, id);
  const std::string path = folder + "/" + prefix + os::to_utf8(name) + ".png";
  // On failure the problem is written to the transcript and an empty path is returned, so callers
  // record no picture.
  if (writePicture(window, path)) return path;
  writeTranscript(L"[" + caption + L"#" + std::to_wstring(id) + L"] cannot write the picture " + os::from_utf8(path));
  return {};
}

void dialogEnded(Dialog& dialog) {
  // The run is recorded even when the picture fails, in which case its picture path is empty. The
  // picture is taken before the "end" transcript line.
  DialogRun run{dialog.templateId(), dialog.text(), dialog.endCode(), {}};
  run.picture = writeNumberedPicture(dialog, dialog.templateId(), dialog.text());
  writeTranscript(L"[" + dialog.label() + L"] end " + std::to_wstring(dialog.endCode()));
  std::lock_guard lock(state().mutex);
  state().runs.push_back(std::move(run));
}

}  // namespace ui
