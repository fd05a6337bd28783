// DataBaseShow: the side database's model space fitted to the view, pan,
// zoom and its drawing in device pixels.
#include <dlfcn.h>

#include <vector>

#include "BridgeTestSupport.h"
#include "Dunvale.h"
#include "cad/cad.h"

using bridge_test::HostTest;

namespace {

// The preview window derives from DataBaseShow and reads `initialised`.
class Preview : public DataBaseShow {
 public:
  int isInitialised() const { return initialised; }
  struct View {
    double camera[3], target[3], up[3], width, height;
  };
  View params() const {
    View v{};
    EXPECT_TRUE(GetViewParameters(v.camera, v.target, v.up, &v.width, &v.height));
    return v;
  }
};

// Records the device-pixel polylines it is given.
class Recorder : public cad::DrawContext {
 public:
  void polyline(const std::vector<cad::Point3>& points, bool) override { lines.push_back(points); }
  std::vector<std::vector<cad::Point3>> lines;
};

int someWindow = 0;
void* const kWindow = &someWindow;

class DataBaseShowTest : public HostTest {
 protected:
  void TearDown() override {
    for (DataBaseHandle db : dbs_) FreeDataBase(db);
    HostTest::TearDown();
  }
  // A side database with a line in model space.
  DataBaseHandle sideDatabase(cad::Point3 a, cad::Point3 b) {
    DataBaseHandle db = CreateDataBase(true, true);
    dbs_.push_back(db);
    EXPECT_EQ(AppendEntityToDbs1(db, new cad::Line(a, b)), 0);
    return db;
  }

 private:
  std::vector<DataBaseHandle> dbs_;
};

TEST_F(DataBaseShowTest, ZoomToExtentsFitsModelSpace) {
  struct Case {
    const char* what;
    cad::Point3 a, b;
    double cx, cy, width, height;
  } cases[] = {
      {"a line", {0, 0, 0}, {100, 50, 0}, 50, 25, 105, 52.5},
      {"a vertical line: width 0 becomes 1", {0, 0, 0}, {0, 10, 0}, 0, 5, 1.05, 10.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Preview show;
    show.Init(sideDatabase(c.a, c.b), kWindow);
    EXPECT_EQ(show.isInitialised(), 1);
    const Preview::View v = show.params();
    EXPECT_DOUBLE_EQ(v.target[0], c.cx);
    EXPECT_DOUBLE_EQ(v.target[1], c.cy);
    EXPECT_DOUBLE_EQ(v.camera[0], c.cx);
    EXPECT_DOUBLE_EQ(v.camera[1], c.cy);
    EXPECT_DOUBLE_EQ(v.camera[2], v.target[2] + 1);
    EXPECT_DOUBLE_EQ(v.up[1], 1);
    EXPECT_DOUBLE_EQ(v.width, c.width);
    EXPECT_DOUBLE_EQ(v.height, c.height);
  }
}

TEST_F(DataBaseShowTest, EmptyModelSpaceGivesAUnitField) {
  DataBaseHandle db = CreateDataBase(true, true);
  Preview show;
  show.Init(db, kWindow);
  const Preview::View v = show.params();
  EXPECT_DOUBLE_EQ(v.width, 1.05);
  EXPECT_DOUBLE_EQ(v.height, 1.05);
  EXPECT_DOUBLE_EQ(v.target[0], 0);
  show.Clear();
  FreeDataBase(db);
}

TEST_F(DataBaseShowTest, NothingHappensBeforeInit) {
  Preview show;
  show.MoveView(5, 5);
  show.ZoomView(2, 1, 1);
  show.View_OnPaint();
  show.View_OnSize(100, 100);
  show.ZoomE();
  show.EraseAllDrawable();
  show.ResetDatabase(sideDatabase({0, 0, 0}, {1, 1, 0}));
  EXPECT_EQ(show.isInitialised(), 0);
  EXPECT_FALSE(show.GetViewParameters(nullptr, nullptr, nullptr, nullptr, nullptr));

  show.Init(nullptr, kWindow);
  EXPECT_EQ(show.isInitialised(), 0);
  show.Init(sideDatabase({0, 0, 0}, {1, 1, 0}), nullptr);
  EXPECT_EQ(show.isInitialised(), 0);
}

TEST_F(DataBaseShowTest, PanAndZoomInPixels) {
  Preview show;
  show.Init(sideDatabase({0, 0, 0}, {100, 50, 0}), kWindow);
  show.View_OnSize(210, 105);  // 2 pixels a drawing unit

  show.MoveView(20, 10);  // 10 units right, 5 down (the screen's y runs down)
  Preview::View v = show.params();
  EXPECT_NEAR(v.target[0], 60, 1e-9);
  EXPECT_NEAR(v.target[1], 20, 1e-9);
  EXPECT_NEAR(v.camera[0], 60, 1e-9);
  EXPECT_NEAR(v.camera[1], 20, 1e-9);

  show.ZoomView(2, -20, 0);  // offset converted before the zoom
  v = show.params();
  EXPECT_NEAR(v.width, 52.5, 1e-9);
  EXPECT_NEAR(v.height, 26.25, 1e-9);
  EXPECT_NEAR(v.target[0], 50, 1e-9);

  show.ZoomE();
  v = show.params();
  EXPECT_DOUBLE_EQ(v.target[0], 50);
  EXPECT_DOUBLE_EQ(v.width, 105);
}

TEST_F(DataBaseShowTest, DrawsShownEntitiesInDevicePixels) {
  DataBaseHandle db = sideDatabase({0, 0, 0}, {100, 50, 0});
  // A second line on a layer that is off is not drawn.
  auto* hidden = new cad::Line(cad::Point3(0, 0, 0), cad::Point3(1, 1, 0));
  DbObjectHandle table = nullptr;
  ASSERT_TRUE(LayerTable(db, &table, true));
  DbObjectHandle layer = CreateLayerTableRecord();
  ASSERT_TRUE(LayerTableRecordSetName(layer, L"off"));
  LayerTableRecordSetOff(layer, true);
  ASSERT_TRUE(LayerTableAdd1(table, layer));
  EXPECT_EQ(CloseDbObject(layer), 0);
  EXPECT_EQ(CloseDbObject(table), 0);
  cad::host().setWorkingDatabase(static_cast<cad::Database*>(db));
  ASSERT_EQ(hidden->setLayer(std::string("off")), cad::Status::Ok);
  cad::host().setWorkingDatabase(nullptr);
  ASSERT_EQ(AppendEntityToDbs1(db, hidden), 0);

  Preview show;
  Recorder before;
  EXPECT_FALSE(show.DrawView(before));
  show.Init(db, kWindow);
  show.View_OnSize(210, 105);
  show.View_OnPaint();
  Recorder out;
  ASSERT_TRUE(show.DrawView(out));
  ASSERT_EQ(out.lines.size(), 1u);
  ASSERT_EQ(out.lines[0].size(), 2u);
  EXPECT_NEAR(out.lines[0][0].x, 5, 1e-9);
  EXPECT_NEAR(out.lines[0][0].y, 102.5, 1e-9);
  EXPECT_NEAR(out.lines[0][1].x, 205, 1e-9);
  EXPECT_NEAR(out.lines[0][1].y, 2.5, 1e-9);

  show.EraseAllDrawable();
  Recorder none;
  EXPECT_TRUE(show.DrawView(none));
  EXPECT_TRUE(none.lines.empty());
}

TEST_F(DataBaseShowTest, ResetShowsTheOtherDatabase) {
  Preview show;
  show.Init(sideDatabase({0, 0, 0}, {100, 50, 0}), kWindow);
  show.View_OnSize(100, 100);
  show.ResetDatabase(sideDatabase({10, 10, 0}, {20, 30, 0}));
  const Preview::View v = show.params();
  EXPECT_DOUBLE_EQ(v.target[0], 15);
  EXPECT_DOUBLE_EQ(v.target[1], 20);
  EXPECT_DOUBLE_EQ(v.height, 21);
  Recorder out;
  ASSERT_TRUE(show.DrawView(out));
  EXPECT_EQ(out.lines.size(), 1u);
}

TEST_F(DataBaseShowTest, DocumentLockIsReleased) {
  DataBaseHandle current = CurrentDataBase();
  cad::Document* doc = cad::host().documents().documentOf(static_cast<cad::Database*>(current));
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(AppendEntityToDbs1(current, new cad::Line(cad::Point3(), cad::Point3(4, 2, 0))), 0);
  Preview show;
  show.Init(current, kWindow);
  EXPECT_EQ(show.isInitialised(), 1);
  EXPECT_EQ(doc->lockCount(), 0);
  show.ZoomE();
  show.ResetDatabase(current);
  EXPECT_EQ(doc->lockCount(), 0);
  EXPECT_DOUBLE_EQ(show.params().width, 4.2);
}

TEST_F(DataBaseShowTest, ClearReleasesButKeepsTheFlag) {
  Preview show;
  show.Init(sideDatabase({0, 0, 0}, {1, 1, 0}), kWindow);
  show.Clear();
  EXPECT_EQ(show.isInitialised(), 1);
  EXPECT_FALSE(show.GetViewParameters(nullptr, nullptr, nullptr, nullptr, nullptr));
  show.MoveView(1, 1);
  show.ZoomE();
  show.View_OnPaint();
  show.View_OnSize(10, 10);
  show.Clear();
}

TEST(DataBaseShowExports, ReleaseBuildsExportTheClass) {
  const char* const names[] = {
      "_ZN12DataBaseShowC1Ev",         "_ZN12DataBaseShowD1Ev",
      "_ZN12DataBaseShowD0Ev",         "_ZN12DataBaseShow4InitEPvS0_",
      "_ZN12DataBaseShow13ResetDatabaseEPv", "_ZN12DataBaseShow5ZoomEEv",
      "_ZN12DataBaseShow8ZoomViewEddd", "_ZN12DataBaseShow8MoveViewEdd",
      "_ZN12DataBaseShow11View_OnSizeEii", "_ZN12DataBaseShow12View_OnPaintEv",
      "_ZN12DataBaseShow16EraseAllDrawableEv", "_ZN12DataBaseShow5ClearEv",
      "_ZTV12DataBaseShow"};
  for (const char* file : {DUNVALE16_FILE, DUNVALE15_FILE}) {
    SCOPED_TRACE(file);
    void* library = dlopen(file, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : names) EXPECT_NE(dlsym(library, name), nullptr) << name;
    dlclose(library);
  }
}

}  // namespace
