// Shared helpers of the slicing tests: host reset, answers, messages, model space.
#include "SlicingTestSupport.h"

#include <unistd.h>

#include <atomic>

#include "Bridge.h"
#include "FileBytes.h"
#include "HostTranscript.h"
#include "DunvaleCurveEntities.h"
#include "DunvaleDatabase.h"
#include "DunvaleEditor.h"
#include "DunvaleEntityCurve.h"
#include "DunvaleMatrix.h"
#include "DunvaleObjects.h"
#include "DunvalePolylines.h"
#include "DunvaleSymbolTables.h"
#include "DunvaleTextsBlocks.h"
#include "ScaleSettings.h"
#include "SkarnetState.h"
#include "cad/cad.h"
#include "os/codepage.h"
#include "os/message_box.h"
#include "os/registry.h"
#include "ui/Script.h"

// The plug-in's entry point; CommandTest sends it message 1 after the host is set up and message 2
// before the base teardown runs its checks.
DUNVALE_EXTERN_C int DunvaleEntry(int message, int reserved);

namespace slicing_test {

// The base set up runs first, so the host is reset and the slice folder exists before the plug-in
// gets message 1.
void CommandTest::SetUp() {
  SlicingTest::SetUp();
  DunvaleEntry(1, 0);
}

// Message 2 goes to the plug-in before the base teardown, so anything it frees on that message is
// already gone when the leak checks run.
void CommandTest::TearDown() {
  DunvaleEntry(2, 0);
  SlicingTest::TearDown();
}

// A failed ASSERT here returns only from this helper, not from the calling test; the failing
// command is streamed into the message.
void CommandTest::run(const char* command) { ASSERT_TRUE(cad::host().runCommand(command)) << command; }

// The registry key is removed so no setting from an earlier test carries over.
void SlicingTest::SetUp() {
  cad::host().reset();
  dunvale::initGlobals();
  os::clear_message_box_record();
  ui::resetDialogLayer();
  os::RegistryKey::remove(os::RegistryRoot::user, L"Software\\SKARNET");
  // Process id plus a per-process counter gives each test its own folder, e.g. pid 4120 and the
  // third test make slicing_test_4120_2; remove_all clears a leftover folder of the same name.
  static std::atomic<int> counter{0};
  folder_ = std::filesystem::temp_directory_path() /
            ("slicing_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  skarnet::sliceFolder = folder_.wstring();
  skarnet::setScaleSettingsFolder(folder_);
}

void SlicingTest::TearDown() {
  // The streamed message is evaluated only when the expectation fails, so front() is reached only
  // on a non-empty list.
  EXPECT_TRUE(cad::host().errors().empty()) << "discipline error: " << cad::host().errors().front();
  EXPECT_EQ(cad::host().editor().liveSelectionSets(), 0u) << "a selection set was not freed";
  EXPECT_EQ(cad::host().liveIdCells(), 0u) << "an id cell was not freed";
  EXPECT_EQ(ui::scriptedUser().errorCount(), 0) << "dialog script error";
  os::RegistryKey::remove(os::RegistryRoot::user, L"Software\\SKARNET");
  // The error_code overload keeps a failed removal from throwing out of teardown.
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void SlicingTest::answer(const std::vector<std::wstring>& answers) { qb_test::queueAnswers(answers); }

// Stops at the first action the scripted user refuses; the refused action is shown in UTF-8.
void SlicingTest::act(const std::vector<std::wstring>& actions) {
  for (const std::wstring& a : actions) ASSERT_TRUE(ui::scriptedUser().add(a)) << os::to_utf8(a);
}

std::vector<std::wstring> SlicingTest::messages() {
  std::vector<std::wstring> out;
  for (const os::MessageBoxCall& c : os::message_box_record()) out.push_back(c.caption + L"|" + c.text);
  return out;
}

std::vector<std::wstring> SlicingTest::prints() { return qb_test::transcriptTexts(cad::Transcript::Kind::Print); }
std::vector<std::wstring> SlicingTest::prompts() { return qb_test::transcriptTexts(cad::Transcript::Kind::Prompt); }

// The block table is closed as soon as the model space record is opened; a missing table or record
// gives an empty list.
std::vector<Shape> SlicingTest::modelSpace() {
  std::vector<Shape> out;
  void* table = nullptr;
  if (!BlockTable(CurrentDataBase(), &table, false)) return out;
  void* ms = nullptr;
  const bool opened = BlockTableRecordAt(table, L"*Model_Space", &ms, false);
  CloseDbObject(table);
  if (!opened) return out;
  void* it = BlockTableRecordIteratorNew(ms);
  for (BlockTableRecordIteratorStart(it); !BlockTableRecordIteratorDone(it); BlockTableRecordIteratorStep(it)) {
    // Each entity is closed after it is read, and the iterator and record are released after the
    // loop.
    DbObjectHandle e = BlockTableRecordIteratorEntity(it, false);
    if (!e) continue;
    Shape s;
    wchar_t buffer[512] = {0};
    // Layer and text are kept only when the call reports a positive length into the 512-character
    // buffer.
    if (EntityLayerName(e, buffer, 512) > 0) s.layer = buffer;
    s.color = EntityColorIndex(e);
    if (IsKindOf(e, typeDbLine)) {
      s.kind = Shape::Line;
      LineStartPoint(e, s.a);
      LineEndPoint(e, s.b);
    } else if (IsKindOf(e, typeDbText)) {
      s.kind = Shape::Text;
      TextPosition(e, s.a);
      TextAlignmentPoint(e, s.b);
      if (TextString(e, buffer, 512) > 0) s.text = buffer;
      s.height = TextHeight(e);
      s.rotation = TextRotation(e);
      s.horizontalMode = TextHorizontalMode(e);
    } else if (IsKindOf(e, typeDbArc)) {
      s.kind = Shape::Arc;
      ArcCenter(e, s.a);
      s.radius = ArcRadius(e);
    } else if (IsKindOf(e, typeDbCircle)) {
      s.kind = Shape::Circle;
      CircleCenter(e, s.a);
      s.radius = CircleRadius(e);
    } else if (IsKindOf(e, typeDbPolyline)) {
      s.kind = Shape::Polyline;
    }
    CloseDbObject(e);
    out.push_back(s);
  }
  BlockTableRecordIteratorDelete(it);
  CloseDbObject(ms);
  return out;
}

// Each call reads model space afresh through modelSpace.
std::vector<Shape> SlicingTest::shapesOf(Shape::Kind kind) {
  std::vector<Shape> out;
  for (const Shape& s : modelSpace())
    if (s.kind == kind) out.push_back(s);
  return out;
}

std::vector<Shape> SlicingTest::textsWith(const std::wstring& text) {
  std::vector<Shape> out;
  for (const Shape& s : shapesOf(Shape::Text))
    if (s.text == text) out.push_back(s);
  return out;
}

// Returns -1 both when the layer table cannot be opened and when the name is absent.
int SlicingTest::layerColor(const std::wstring& name) {
  DbObjectHandle table = nullptr;
  if (!LayerTable(CurrentDataBase(), &table, false)) return -1;
  DbObjectHandle record = nullptr;
  int color = -1;
  if (LayerTableRecordAt(table, name.c_str(), &record, false)) {
    color = LayerTableRecordColorIndex(record);
    CloseDbObject(record);
  }
  CloseDbObject(table);
  return color;
}

std::string SlicingTest::readBytes(const std::filesystem::path& file) { return qb_test::readBytes(file); }

void SlicingTest::writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  qb_test::writeBytes(file, bytes);
}

}  // namespace slicing_test
