// DataBaseShow: the side database's model space fitted to the view, pan,
// zoom, its drawing in device pixels and its painting into the window's
// surface.

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <filesystem>
#include <vector>

#include "BridgeTestSupport.h"
#include "Dunvale.h"
#include "cad/cad.h"
#include "gfx/CairoSurface.h"
#include "gfx/RecordingSurface.h"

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

// A window is the gfx surface it paints into, handed over as void*.
gfx::RecordingSurface someWindow(100, 100);
void* const kWindow = static_cast<gfx::Surface*>(&someWindow);
void* windowOf(gfx::Surface& surface) { return &surface; }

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

  show.MoveView(20, 10);  // 10 units right, 5 up (the offset's y runs up)
  Preview::View v = show.params();
  EXPECT_NEAR(v.target[0], 60, 1e-9);
  EXPECT_NEAR(v.target[1], 30, 1e-9);
  EXPECT_NEAR(v.camera[0], 60, 1e-9);
  EXPECT_NEAR(v.camera[1], 30, 1e-9);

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

// The offsets the preview window gives: a drag with the middle button keeps
// the drawing under the hand, and a wheel turn keeps the point under the
// pointer in place (to a pixel: the window's offsets are whole pixels).
TEST_F(DataBaseShowTest, TheDrawingFollowsTheHandAndZoomsAboutThePointer) {
  const int width = 210, height = 105;
  // The pixel (x right, y down) a point of the drawing shows at.
  auto pixelOf = [&](const Preview::View& v, double x, double y) {
    const double s = std::min(width / v.width, height / v.height);
    return std::pair<double, double>{width / 2.0 + (x - v.target[0]) * s, height / 2.0 - (y - v.target[1]) * s};
  };
  struct Case {
    const char* name;
    int fromX, fromY, toX, toY;  // a drag from and to; a wheel turn at `from`
  };
  const Case cases[] = {{"UpAndRight", 100, 50, 130, 20}, {"DownAndLeft", 150, 30, 90, 80}, {"Corner", 200, 100, 5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Preview show;
    show.Init(sideDatabase({0, 0, 0}, {100, 50, 0}), kWindow);
    show.View_OnSize(width, height);
    Preview::View v = show.params();
    const double s = std::min(width / v.width, height / v.height);
    // The point under the pointer at `from`.
    const double x = v.target[0] + (c.fromX - width / 2.0) / s;
    const double y = v.target[1] - (c.fromY - height / 2.0) / s;

    show.MoveView(c.fromX - c.toX, c.toY - c.fromY);  // as the preview drags
    auto [px, py] = pixelOf(show.params(), x, y);
    EXPECT_NEAR(px, c.toX, 1e-9);
    EXPECT_NEAR(py, c.toY, 1e-9);

    show.ZoomE();
    for (const double f : {1.25, 0.8}) {
      v = show.params();
      const double sBefore = std::min(width / v.width, height / v.height);
      const double wx = v.target[0] + (c.fromX - width / 2.0) / sBefore;
      const double wy = v.target[1] - (c.fromY - height / 2.0) / sBefore;
      // As the preview turns the wheel.
      const int dx0 = c.fromX - width / 2, dy0 = c.fromY - height / 2;
      show.ZoomView(f, dx0 - std::trunc(dx0 / f), std::trunc(dy0 / f) - dy0);
      std::tie(px, py) = pixelOf(show.params(), wx, wy);
      EXPECT_NEAR(px, c.fromX, 1.5) << f;
      EXPECT_NEAR(py, c.fromY, 1.5) << f;
    }
  }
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

TEST_F(DataBaseShowTest, PaintsTheViewIntoTheWindowSurface) {
  DataBaseHandle db = sideDatabase({0, 0, 0}, {100, 50, 0});
  auto* red = new cad::Line(cad::Point3(0, 50, 0), cad::Point3(100, 0, 0));
  ASSERT_EQ(red->setColorIndex(1), cad::Status::Ok);
  ASSERT_EQ(AppendEntityToDbs1(db, red), 0);
  ASSERT_EQ(AppendEntityToDbs1(db, new cad::Text(cad::Point3(10, 10, 0), "AB", cad::ObjectId(),
                                                  5, 0)),
            0);

  gfx::RecordingSurface window(210, 105);  // the device takes its size: 2 pixels a unit
  ASSERT_TRUE(window.TranslateTransform(7, 3));
  const gfx::Matrix windowTransform = window.GetTransform();
  Preview show;
  show.Init(db, windowOf(window));
  window.ClearRecords();
  show.View_OnPaint();

  const std::vector<gfx::Record>& records = window.Records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0].kind, gfx::RecordKind::Clear);
  EXPECT_EQ(records[0].brush.color.argb, gfx::Color::FromRgb(255, 255, 255).argb);
  const std::vector<gfx::Record> lines = window.RecordsOf(gfx::RecordKind::Lines);
  ASSERT_EQ(lines.size(), 2u);
  struct Expected {
    double x0, y0, x1, y1;
    gfx::Color color;
  } expected[] = {{5, 102.5, 205, 2.5, gfx::Color::FromRgb(0, 0, 0)},  // colour 7: black
                  {5, 2.5, 205, 102.5, gfx::Color::FromRgb(255, 0, 0)}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const gfx::Record& r = lines[i];
    EXPECT_TRUE(r.transform.IsIdentity());  // the window's transform set aside
    EXPECT_EQ(r.pen.color.argb, expected[i].color.argb);
    EXPECT_DOUBLE_EQ(r.pen.width, 1.0);
    ASSERT_EQ(r.points.size(), 2u);
    EXPECT_NEAR(r.points[0].x, expected[i].x0, 1e-9);
    EXPECT_NEAR(r.points[0].y, expected[i].y0, 1e-9);
    EXPECT_NEAR(r.points[1].x, expected[i].x1, 1e-9);
    EXPECT_NEAR(r.points[1].y, expected[i].y1, 1e-9);
  }
  // The text: 5 units high is 10 pixels, its base line starting at the
  // device point of (10, 10).
  const std::vector<gfx::Record> texts = window.RecordsOf(gfx::RecordKind::String);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, L"AB");
  EXPECT_NEAR(texts[0].font.size, 10, 1e-9);
  const gfx::PointF base = texts[0].transform.Apply({0, 0});
  EXPECT_NEAR(base.x, 25, 1e-9);
  EXPECT_NEAR(base.y, 82.5, 1e-9);
  EXPECT_TRUE(window.GetTransform() == windowTransform);  // given back

  // A new client size is painted at the new scale (4 pixels a unit).
  show.View_OnSize(420, 210);
  window.ClearRecords();
  show.View_OnPaint();
  const std::vector<gfx::Record> bigger = window.RecordsOf(gfx::RecordKind::Lines);
  ASSERT_EQ(bigger.size(), 2u);
  EXPECT_NEAR(bigger[0].points[0].x, 10, 1e-9);
  EXPECT_NEAR(bigger[0].points[0].y, 205, 1e-9);

  // Without drawables only the background is painted; once cleared, nothing.
  show.EraseAllDrawable();
  window.ClearRecords();
  show.View_OnPaint();
  EXPECT_EQ(window.Records().size(), 1u);
  EXPECT_EQ(window.Count(gfx::RecordKind::Clear), 1u);
  show.Clear();
  window.ClearRecords();
  show.View_OnPaint();
  EXPECT_TRUE(window.Records().empty());
}

// A picture to look at: build/testenv/bridge_tests/databaseshow.png.
TEST_F(DataBaseShowTest, PaintsAPictureIntoACairoSurface) {
  DataBaseHandle db = sideDatabase({0, 0, 0}, {100, 50, 0});
  auto* frame = new cad::Polyline(4);
  const double corners[4][2] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  for (unsigned i = 0; i < 4; ++i)
    ASSERT_EQ(frame->addVertexAt(i, corners[i][0], corners[i][1]), cad::Status::Ok);
  ASSERT_EQ(frame->setClosed(true), cad::Status::Ok);
  ASSERT_EQ(AppendEntityToDbs1(db, frame), 0);
  auto* circle = new cad::Circle(cad::Point3(50, 25, 0), cad::Vec3(0, 0, 1), 20);
  ASSERT_EQ(circle->setColorIndex(1), cad::Status::Ok);
  ASSERT_EQ(AppendEntityToDbs1(db, circle), 0);
  ASSERT_EQ(AppendEntityToDbs1(db, new cad::Text(cad::Point3(5, 40, 0), "Preview",
                                                  cad::ObjectId(), 6, 0)),
            0);

  gfx::CairoSurface window(420, 210);  // 4 pixels a unit
  ASSERT_TRUE(window.IsValid());
  Preview show;
  show.Init(db, windowOf(window));
  show.View_OnPaint();

  const std::filesystem::path dir(QB_TEST_ENV_DIR);
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(window.WritePng((dir / "databaseshow.png").string()));

  // Of the pixels around a device point, the one with the least green (lines
  // are anti-aliased: one pixel wide on a pixel border covers two half pixels).
  auto darkest = [&](double x, double y) {
    gfx::Color best = window.Pixel(static_cast<int>(x), static_cast<int>(y));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const gfx::Color c = window.Pixel(static_cast<int>(x) + dx, static_cast<int>(y) + dy);
        if (c.G() < best.G()) best = c;
      }
    return best;
  };
  // World (x, y) is pixel (10 + 4x, 205 - 4y).
  EXPECT_EQ(window.Pixel(1, 1).argb, gfx::Color::FromRgb(255, 255, 255).argb);  // background
  const gfx::Color edge = darkest(10 + 4 * 50, 205);  // the frame's bottom edge: black
  EXPECT_LT(edge.R(), 160);
  EXPECT_LT(edge.G(), 160);
  const gfx::Color ring = darkest(10 + 4 * 70, 205 - 4 * 25);  // the circle's right end: red
  EXPECT_EQ(ring.R(), 255);
  EXPECT_LT(ring.G(), 160);
  EXPECT_EQ(ring.G(), ring.B());
  EXPECT_EQ(darkest(10 + 4 * 50, 205 - 4 * 10).argb,  // inside the circle: empty
            gfx::Color::FromRgb(255, 255, 255).argb);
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
  bridge_test::expectBothBuildsExport(names);
}

}  // namespace
