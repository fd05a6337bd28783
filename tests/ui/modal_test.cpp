// Modal runs: end codes, running out of actions, keys, nested dialogs and
// how actions are bound to them, messages posted from another thread, idle
// painting of invalidated windows, the path chooser and the wizard.
#include <cstdint>
#include <functional>
#include <new>
#include <thread>

#include "ProbeDialog.h"

namespace uitest {
namespace {

struct EndCase {
  const char* name;
  std::vector<std::wstring> actions;
  int code;
  std::size_t left;  // actions left in the queue
};

std::ostream& operator<<(std::ostream& os, const EndCase& c) { return os << c.name; }

// A dialog whose button 118 ends it with code 7 and whose Escape is
// swallowed while it is "busy".
class EndingDialog : public ProbeDialog {
 public:
  EndingDialog() {
    handleCommand(kApply, ui::Notify::Clicked, [this] { endDialog(7); });
    handleCommand(kCheck, ui::Notify::Clicked, [this] { busy = !busy; });
  }
  bool busy = false;
  bool onKey(ui::Key key) override { return busy && key == ui::Key::Escape ? true : ProbeDialog::onKey(key); }
};

class EndCodeTest : public UiTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndCodeTest, EndsAsTheScriptSays) {
  script(GetParam().actions);
  EndingDialog dlg;
  EXPECT_EQ(dlg.runModal(), GetParam().code);
  EXPECT_EQ(ui::scriptedUser().pending(), GetParam().left);
  const auto runs = ui::dialogRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].endCode, GetParam().code);
  EXPECT_EQ(runs[0].id, 900);
}

const EndCase kEnds[] = {
    {"NoScriptCancels", {}, ui::kIdCancel, 0},
    {"OkButton", {L"ok"}, ui::kIdOk, 0},
    {"OkByCaption", {L"click 确定"}, ui::kIdOk, 0},
    {"Cancel", {L"cancel"}, ui::kIdCancel, 0},
    {"CloseBox", {L"close"}, ui::kIdCancel, 0},
    {"EnterPressesDefaultButton", {L"key enter"}, ui::kIdOk, 0},
    {"HandlerEndsWithOwnCode", {L"click 118", L"ok"}, 7, 1},
    {"SwallowedEscapeKeepsItOpen", {L"uncheck 101", L"key escape", L"check 101", L"ok"}, ui::kIdOk, 0},
    {"ActionForAnotherDialogEndsThisOne", {L"[其它] ok"}, ui::kIdCancel, 1},
    {"EndMarker", {L"end", L"ok"}, ui::kIdCancel, 1},
    {"ActionsAfterTheEndStay", {L"ok", L"ok"}, ui::kIdOk, 1},
};

INSTANTIATE_TEST_SUITE_P(Modal, EndCodeTest, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

// Opens a nested dialog from a handler; the nested run takes the next actions.
class OuterDialog : public ProbeDialog {
 public:
  OuterDialog() {
    handleCommand(kApply, ui::Notify::Clicked, [this] {
      ProbeDialog inner;
      inner.setText(L"内层");
      innerCodes.push_back(inner.runModal(this));
      innerEvents = inner.events;
    });
  }
  std::vector<int> innerCodes;
  std::vector<std::string> innerEvents;
};

TEST_F(UiTest, NestedDialogTakesTheFollowingActions) {
  script({L"click 118", L"type 104 5", L"ok", L"type 104 6", L"ok"});
  OuterDialog outer;
  EXPECT_EQ(outer.runModal(), ui::kIdOk);
  EXPECT_EQ(outer.innerCodes, std::vector<int>{ui::kIdOk});
  EXPECT_EQ(outer.control<ui::Edit>(kEdit)->text(), L"6");
  EXPECT_EQ(outer.innerEvents, (std::vector<std::string>{"104 text changed", "1 clicked"}));
  const auto runs = ui::dialogRuns();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].caption, L"内层");
  EXPECT_EQ(runs[1].caption, L"探针对话框");
}

TEST_F(UiTest, TargetedActionClosesTheNestedDialogAsCancelled) {
  // The nested dialog gets no action of its own: the next one names the outer.
  script({L"click 118", L"[探针对话框] type 104 9", L"[探针对话框] ok"});
  OuterDialog outer;
  EXPECT_EQ(outer.runModal(), ui::kIdOk);
  EXPECT_EQ(outer.innerCodes, std::vector<int>{ui::kIdCancel});
  EXPECT_EQ(outer.control<ui::Edit>(kEdit)->text(), L"9");
  EXPECT_EQ(ui::scriptedUser().errorCount(), 0);
}

TEST_F(UiTest, TranscriptNamesOpenActionsErrorsAndEnd) {
  script({L"click 4242", L"ok"});
  ProbeDialog dlg;
  dlg.runModal();
  const std::vector<std::wstring> expected = {
      L"[探针对话框#900] open", L"[探针对话框#900] click 4242",
      L"[探针对话框#900] script error: no control 4242 (click 4242)", L"[探针对话框#900] ok",
      L"[探针对话框#900] end 1"};
  EXPECT_EQ(ui::dialogLog(), expected);
}

// A worker thread posts progress while the dialog waits for it; the next
// action is taken only after the worker finished.
class WorkerDialog : public ProbeDialog {
 public:
  WorkerDialog() {
    handleCommand(kApply, ui::Notify::Clicked, [this] {
      beginWork();
      worker = std::thread([this] {
        for (int i = 1; i <= 50; ++i) post(kProgress, i, 0);
        post([this] { control<ui::Edit>(kReadOnly)->setText(L"完成"); });
        endWork();
      });
    });
    handleMessage(kProgress, [this](ui::Param w, ui::Param) {
      seen.push_back(static_cast<int>(w));
      return 0;
    });
    handleCommand(ui::kIdOk, ui::Notify::Clicked, [this] {
      textAtOk = control<ui::Edit>(kReadOnly)->text();
      endDialog(ui::kIdOk);
    });
  }
  ~WorkerDialog() override {
    if (worker.joinable()) worker.join();
  }
  static constexpr unsigned kProgress = ui::kUserMessage + 1;
  std::thread worker;
  std::vector<int> seen;
  std::wstring textAtOk;
};

TEST_F(UiTest, MessagesPostedFromAWorkerArriveInOrderBeforeTheNextAction) {
  script({L"click 118", L"ok"});
  WorkerDialog dlg;
  EXPECT_EQ(dlg.runModal(), ui::kIdOk);
  std::vector<int> expected(50);
  for (int i = 0; i < 50; ++i) expected[static_cast<std::size_t>(i)] = i + 1;
  EXPECT_EQ(dlg.seen, expected);
  EXPECT_EQ(dlg.textAtOk, L"完成");
}

TEST_F(UiTest, MessageToADestroyedWindowIsDropped) {
  auto* target = new ui::Window;
  int calls = 0;
  target->handleMessage(5, [&](ui::Param, ui::Param) { return ++calls; });
  target->post(5);
  delete target;
  EXPECT_EQ(ui::pumpMessages(), 1);
  EXPECT_EQ(calls, 0);
}

// A window made at the address of a destroyed one is another window: what was
// posted to the first never reaches it.
TEST_F(UiTest, MessageToADestroyedWindowSkipsANewWindowAtTheSameAddress) {
  alignas(ui::Window) unsigned char storage[sizeof(ui::Window)];
  auto* first = new (storage) ui::Window;
  first->post(5);
  first->post([] { ADD_FAILURE() << "a task of the destroyed window ran"; });
  const std::uint64_t firstSerial = first->serial();
  first->~Window();
  auto* second = new (storage) ui::Window;
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(storage));
  EXPECT_NE(second->serial(), firstSerial);
  int calls = 0;
  second->handleMessage(5, [&](ui::Param, ui::Param) { return ++calls; });
  EXPECT_EQ(ui::pumpMessages(), 2);
  EXPECT_EQ(calls, 0);
  second->post(5);
  EXPECT_EQ(ui::pumpMessages(), 1);
  EXPECT_EQ(calls, 1);
  second->~Window();
}

// What a worker thread does to a dialog's window instead of posting.
struct ForeignCallCase {
  const char* name;
  std::function<void(ProbeDialog&)> call;
};

std::ostream& operator<<(std::ostream& os, const ForeignCallCase& c) { return os << c.name; }

class ForeignThreadTest : public UiTest, public ::testing::WithParamInterface<ForeignCallCase> {};

TEST_P(ForeignThreadTest, AbortsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ProbeDialog dlg;
  EXPECT_DEATH(
      {
        std::thread worker([&] { GetParam().call(dlg); });
        worker.join();
      },
      "from a thread that did not make it");
}

TEST_P(ForeignThreadTest, IsFineOnTheWindowsOwnThread) {
  ProbeDialog dlg;
  GetParam().call(dlg);
  EXPECT_TRUE(dlg.onOwnThread());
}

INSTANTIATE_TEST_SUITE_P(
    Ui, ForeignThreadTest,
    ::testing::Values(
        ForeignCallCase{"Send", [](ProbeDialog& d) { d.send(ui::kUserMessage + 7); }},
        ForeignCallCase{"SetText", [](ProbeDialog& d) { d.control<ui::Edit>(kEdit)->setText(L"x"); }},
        ForeignCallCase{"Enable", [](ProbeDialog& d) { d.enableItem(kEdit, false); }},
        ForeignCallCase{"Show", [](ProbeDialog& d) { d.showItem(kEdit, false); }},
        ForeignCallCase{"SetCheck", [](ProbeDialog& d) { d.setItemChecked(kCheck, true); }},
        ForeignCallCase{"SetStyle", [](ProbeDialog& d) { d.control<ui::Edit>(kEdit)->setReadOnly(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A canvas that reports each paint to its parent, as a preview that computes
// on paint does.
TEST_F(UiTest, InvalidatedCanvasIsPaintedBeforeTheNextAction) {
  script({L"click 118", L"ok"});
  ProbeDialog dlg;
  auto* canvas = dlg.control<ui::CustomControl>(kCanvas);
  int paints = 0;
  canvas->setPainter([&](gfx::Surface&, int w, int h) {
    ++paints;
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
  });
  int paintsAtClick = -1;
  dlg.handleCommand(kApply, ui::Notify::Clicked, [&] {
    paintsAtClick = paints;
    canvas->invalidate();
  });
  int paintsAtOk = -1;
  dlg.handleCommand(ui::kIdOk, ui::Notify::Clicked, [&] {
    paintsAtOk = paints;
    dlg.endDialog(ui::kIdOk);
  });
  dlg.runModal();
  EXPECT_EQ(paintsAtClick, 1);  // the first paint when the dialog showed
  EXPECT_EQ(paintsAtOk, 2);     // repainted after the invalidation
}

// Work that ends while the dialog paints (as a worker thread may end while
// the loop is past its pump): what it posted before it ended still arrives
// before the next action.
TEST_F(UiTest, MessagesPostedAsTheWorkEndsArriveBeforeTheNextAction) {
  script({L"click 118", L"ok"});
  ProbeDialog dlg;
  auto* canvas = dlg.control<ui::CustomControl>(kCanvas);
  bool working = false;
  bool delivered = false;
  canvas->setPainter([&](gfx::Surface&, int, int) {
    if (!working) return;
    working = false;
    dlg.post([&] { delivered = true; });
    dlg.endWork();
  });
  dlg.handleCommand(kApply, ui::Notify::Clicked, [&] {
    dlg.beginWork();
    working = true;
    canvas->invalidate();
  });
  bool deliveredAtOk = false;
  dlg.handleCommand(ui::kIdOk, ui::Notify::Clicked, [&] {
    deliveredAtOk = delivered;
    dlg.endDialog(ui::kIdOk);
  });
  EXPECT_EQ(dlg.runModal(), ui::kIdOk);
  EXPECT_TRUE(deliveredAtOk);
}

TEST_F(UiTest, HandlerExceptionIsCaughtAndReported) {
  script({L"click 118", L"ok"});
  ProbeDialog dlg;
  dlg.handleCommand(kApply, ui::Notify::Clicked, [] { throw std::runtime_error("boom"); });
  EXPECT_EQ(dlg.runModal(), ui::kIdOk);
  const auto log = ui::dialogLog();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::wstring& l) { return l.find(L"boom") != std::wstring::npos; }));
}

TEST_F(UiTest, PathChooserTakesThePathAction) {
  script({L"path /data/截面", L"cancel"});
  EXPECT_EQ(ui::choosePath(nullptr, ui::PathKind::Folder, L"选择目录..", L"/tmp"), std::wstring(L"/data/截面"));
  EXPECT_EQ(ui::choosePath(nullptr, ui::PathKind::OpenFile, L"打开"), std::nullopt);
}

class Page : public ui::WizardPage {
 public:
  Page(int id, std::wstring caption, bool* allowNext)
      : WizardPage(ui::DialogTemplate{id, caption, 200, 100, {{401, Kind::Edit, {10, 10, 100, 12}, L""}}}),
        allowNext_(allowNext) {}
  bool onNext() override { return !allowNext_ || *allowNext_; }
  void onSetActive() override { ++activations; }
  int activations = 0;

 private:
  using Kind = ui::Kind;
  bool* allowNext_;
};

TEST_F(UiTest, WizardMovesBetweenPagesAndFinishes) {
  bool allow = false;
  Page first(1, L"第一页", &allow), second(2, L"第二页", nullptr);
  ui::WizardSheet sheet(102, L"安装", 200, 130);
  sheet.addPage(&first);
  sheet.addPage(&second);
  script({L"back", L"next", L"type 401 x", L"check 101"});
  // back is disabled on the first page; next is refused by the page.
  script({L"next"});
  EXPECT_EQ(sheet.runModal(), ui::kIdCancel);
  EXPECT_EQ(sheet.currentPage(), 0);
  EXPECT_GE(ui::scriptedUser().errorCount(), 2);

  ui::resetDialogLayer();
  allow = true;
  script({L"next", L"type 401 二", L"finish"});
  EXPECT_EQ(sheet.runModal(), ui::kIdOk);
  EXPECT_EQ(sheet.currentPage(), 1);
  EXPECT_EQ(second.control<ui::Edit>(401)->text(), L"二");
  EXPECT_EQ(ui::scriptedUser().errorCount(), 0);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// A dialog that sees mouse events before its canvas does, as a dialog that
// watches its previews.
class WatchingDialog : public ProbeDialog {
 public:
  bool onPreMouse(ui::Window& target, const ui::MouseEvent& e) override {
    seen.push_back(target.id());
    cursor = ui::Window::cursorPos();
    return e.action == ui::MouseAction::Down;  // swallows button presses
  }
  std::vector<int> seen;
  ui::Point cursor;
};

TEST_F(UiTest, AncestorsSeeMouseEventsFirstAndMayConsumeThem) {
  script({L"mouse 114 down 3 4", L"mouse 114 wheel 5 6 -120", L"ok"});
  WatchingDialog dlg;
  std::vector<ui::MouseAction> reached;
  int delta = 0;
  dlg.control<ui::CustomControl>(kCanvas)->setMouseHandler([&](const ui::MouseEvent& e) {
    reached.push_back(e.action);
    delta = e.wheelDelta;
  });
  EXPECT_EQ(dlg.runModal(), ui::kIdOk);
  EXPECT_EQ(dlg.seen, (std::vector<int>{kCanvas, kCanvas}));
  EXPECT_EQ(reached, std::vector<ui::MouseAction>{ui::MouseAction::Wheel});
  EXPECT_EQ(delta, -120);
  const ui::Rect r = dlg.control<ui::CustomControl>(kCanvas)->rect();
  EXPECT_EQ(dlg.cursor, (ui::Point{r.x + 5, r.y + 6}));
}

}  // namespace
}  // namespace uitest
