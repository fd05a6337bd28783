// Drawings another program (ezdxf) wrote, one for each entity kind and for
// each thing a user's open and save must keep (tests/cad/data/
// make_kind_drawings.py: mirrored inserts, multi-line attributes, xrefs,
// colour numbers beside true colours, toleranced and limit dimensions,
// MTEXT background fills, tiny MTEXT heights, unused APPIDs, block flags,
// fit splines, a header variable named with a NUL byte), opened and saved
// as a user does. ezdxf compares
// every attribute it reports of the drawing with our save's and audits the
// save (tests/cad/data/ezdxf_as_read_report.py); what the host cannot keep
// is said once for each kind; our save opens again with nothing left out,
// and saving that gives the same file.
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "fixture.h"

using namespace cad;
using cadtest::gbk;
using cadtest::readAll;
namespace fs = std::filesystem;

namespace {

// The drawings, made once for all cases.
struct Made {
  std::string python, skip, failure;
  fs::path dir;
  ~Made() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

const Made& made() {
  static const Made m = [] {
    Made x;
    x.python = cadtest::pythonWithEzdxf();
    if (x.python.empty()) {
      x.skip = "python3 with ezdxf is not available";
      return x;
    }
    x.dir = fs::temp_directory_path() / ("qbcad_as_read_" + std::to_string(::getpid()));
    fs::create_directories(x.dir);
    x.failure = cadtest::runEzdxfScript(x.python, "make_kind_drawings.py", {x.dir.string()}, x.dir,
                                        "the drawings were not made");
    return x;
  }();
  return m;
}

// Entities of a block, open for read while the object lives.
class Opened {
 public:
  Opened(Database& d, const ObjectId& block) {
    BlockTableRecord* b = nullptr;
    if (d.openAs(block, OpenMode::Read, b) != Status::Ok) return;
    for (const ObjectId& id : b->entityIds()) {
      Entity* e = nullptr;
      if (d.openAs(id, OpenMode::Read, e) == Status::Ok) all.push_back(e);
    }
    b->close();
  }
  ~Opened() {
    for (Entity* e : all) e->close();
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  template <class T>
  T* at(std::size_t i) const {
    return i < all.size() ? dynamic_cast<T*>(all[i]) : nullptr;
  }
  std::vector<Entity*> all;
};

// What an entity draws: the points of its lines and its texts.
struct Capture : DrawContext {
  void polyline(const std::vector<Point3>& pts, bool) override { points.insert(points.end(), pts.begin(), pts.end()); }
  void text(const Point3& at, const Vec3&, double height, double widthFactor, const std::string& s) override {
    texts.push_back({at, height, widthFactor, s});
  }
  struct Text {
    Point3 at;
    double height, widthFactor;
    std::string text;
  };
  std::vector<Point3> points;
  std::vector<Text> texts;
};

struct AsReadCase {
  const char* name = "";                 // the drawing (name.dxf) and the case
  std::vector<std::string> notes = {};   // what the open says the host did not keep
  std::vector<std::string> skip = {};    // ezdxf attributes the save writes its own way
  std::vector<std::string> report = {};  // lines the report of the save holds besides
  // Checks of the drawing read, for ezdxf's file and for our save read again.
  std::function<void(Database&)> check = {};
};

void PrintTo(const AsReadCase& c, std::ostream* os) { *os << c.name; }

std::string joined(const std::vector<std::string>& v) {
  std::string r;
  for (const std::string& s : v) r += (r.empty() ? "" : ",") + s;
  return r;
}

class AsRead : public cadtest::CadTest, public ::testing::WithParamInterface<AsReadCase> {};

TEST_P(AsRead, OpenAndSaveKeepEveryAttributeOrSayWhich) {
  const AsReadCase& c = GetParam();
  if (!made().skip.empty()) GTEST_SKIP() << made().skip;
  ASSERT_EQ(made().failure, "");
  const fs::path dir = made().dir, drawing = dir / (std::string(c.name) + ".dxf");
  const fs::path saved = dir / (std::string(c.name) + ".saved.dxf"), again = dir / (std::string(c.name) + ".again.dxf");
  {
    SCOPED_TRACE("read from ezdxf's file");
    Database d(false, true);
    ASSERT_TRUE(d.readDxf(drawing.string())) << d.readError();
    EXPECT_EQ(d.readNotes(), c.notes);
    if (c.check) c.check(d);
    ASSERT_TRUE(d.saveDxf(saved.string())) << d.saveError();
  }
  const fs::path out = dir / (std::string(c.name) + ".report.txt");
  ASSERT_EQ(cadtest::runEzdxfScript(made().python, "ezdxf_as_read_report.py",
                                    {out.string(), drawing.string(), saved.string(), joined(c.skip)}, dir,
                                    "ezdxf's report"),
            "");
  const std::string report = readAll(out);
  std::istringstream lines(report);
  bool audited = false;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(line.rfind("DIFF ", 0) != 0 && line.rfind("ISSUE ", 0) != 0) << line;
    audited = audited || line == "AUDIT 0 0";
  }
  EXPECT_TRUE(audited) << report;
  for (const std::string& line : c.report) EXPECT_NE(report.find(line + "\n"), std::string::npos) << line << "\n" << report;
  {
    SCOPED_TRACE("read back from our save");
    Database back(false, true);
    ASSERT_TRUE(back.readDxf(saved.string())) << back.readError();
    // What the first open said once more, for what the save keeps anew.
    std::vector<std::string> expected;
    for (const std::string& n : c.notes)
      if (n.find("external references") != std::string::npos) expected.push_back(n);
    EXPECT_EQ(back.readNotes(), expected);
    if (c.check) c.check(back);
    ASSERT_TRUE(back.saveDxf(again.string())) << back.saveError();
  }
  // Saved once and saved twice, the same file; no discipline error on the way.
  EXPECT_TRUE(readAll(saved) == readAll(again)) << c.name;
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// A mirrored detail: the arrow lies at x -500..-400, the bolt's circle
// round (-100,0), as references with extrusion (0,0,-1), in the picture too.
void mirrored(Database& d) {
  Opened ms(d, d.modelSpaceId());
  ASSERT_EQ(ms.all.size(), 2u);
  auto* arrow = ms.at<BlockReference>(0);
  auto* bolt = ms.at<BlockReference>(1);
  ASSERT_NE(arrow, nullptr);
  ASSERT_NE(bolt, nullptr);
  for (auto* r : {arrow, bolt}) cadtest::expectNear(r->normal(), {0, 0, -1});
  Extents3d box;
  ASSERT_EQ(arrow->geomExtents(box), Status::Ok);
  EXPECT_NEAR(box.min.x, -500, 1e-9);
  EXPECT_NEAR(box.max.x, -400, 1e-9);
  Capture picture;
  arrow->draw(picture);
  ASSERT_FALSE(picture.points.empty());
  for (const Point3& p : picture.points) EXPECT_TRUE(p.x >= -500 - 1e-9 && p.x <= -400 + 1e-9) << p.x;
  std::vector<std::unique_ptr<Entity>> parts;
  ASSERT_EQ(bolt->explode(parts), Status::Ok);
  ASSERT_EQ(parts.size(), 2u);
  auto* circle = dynamic_cast<Circle*>(parts[0].get());
  ASSERT_NE(circle, nullptr);
  cadtest::expectNear(circle->center(), {-100, 0, 0});
}

// The title block: multi-line attributes keep their texts, the single line
// its own width factor and direction, and draw their lines.
void titleBlock(Database& d) {
  Opened ms(d, d.modelSpaceId());
  ASSERT_EQ(ms.all.size(), 1u);
  auto* ref = ms.at<BlockReference>(0);
  ASSERT_NE(ref, nullptr);
  const std::vector<ObjectId> ids = ref->attributeIds();
  ASSERT_EQ(ids.size(), 2u);
  Attribute* note = nullptr;
  Attribute* number = nullptr;
  ASSERT_EQ(d.openAs(ids[0], OpenMode::Read, note), Status::Ok);
  ASSERT_EQ(d.openAs(ids[1], OpenMode::Read, number), Status::Ok);
  EXPECT_EQ(note->textString(), "Zeile eins");
  EXPECT_EQ(note->widthFactor(), 1);
  EXPECT_FALSE(note->isMirroredInX());
  EXPECT_FALSE(note->isMirroredInY());
  const MText* m = note->multilineText();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->contents(), gbk(L"Zeile eins\\PZeile zwei 钢梁"));
  EXPECT_EQ(m->width(), 80);
  EXPECT_EQ(m->textHeight(), 3.5);
  Capture picture;
  note->draw(picture);
  ASSERT_EQ(picture.texts.size(), 2u);
  EXPECT_EQ(picture.texts[0].text, "Zeile eins");
  EXPECT_EQ(picture.texts[1].text, gbk(L"Zeile zwei 钢梁"));
  for (const auto& t : picture.texts) EXPECT_EQ(t.widthFactor, 1);
  EXPECT_EQ(number->multilineText(), nullptr);
  EXPECT_EQ(number->textString(), "A-101");
  note->close();
  number->close();

  Opened block(d, d.blockId("TITLE"));
  ASSERT_EQ(block.all.size(), 6u);
  auto* def = block.at<AttributeDefinition>(4);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->widthFactor(), 1);
  EXPECT_FALSE(def->isMirroredInY());
  ASSERT_NE(def->multilineText(), nullptr);
  EXPECT_EQ(def->multilineText()->width(), 60);
  EXPECT_EQ(def->multilineText()->contents(), "first line\\Psecond line\\Pthird line");
  ASSERT_NE(block.at<AttributeDefinition>(5), nullptr);
  EXPECT_EQ(block.at<AttributeDefinition>(5)->multilineText(), nullptr);
}

void blockRecord(Database& d, const char* name, int flags, const std::string& path) {
  BlockTableRecord* b = nullptr;
  ASSERT_EQ(d.openAs(d.blockId(name), OpenMode::Read, b), Status::Ok) << name;
  EXPECT_EQ(b->blockFlags(), flags) << name;
  EXPECT_EQ(b->pathName(), path) << name;
  b->close();
}

void xrefs(Database& d) {
  blockRecord(d, "GRID", 4 | 16, gbk(L"..\\xref\\轴网_GRID.dwg"));
  blockRecord(d, "COLUMNS", 4 | 8, "..\\xref\\COLUMNS.dwg");
}

void blockFlags(Database& d) { blockRecord(d, "TAGGED", 2, ""); }

// Colour numbers beside true colours, and a colour-book name, as read.
void colours(Database& d) {
  LayerTableRecord* layer = nullptr;
  ASSERT_EQ(d.openAs(d.layerId("TC"), OpenMode::Read, layer), Status::Ok);
  EXPECT_EQ(layer->color().number(), 4);
  EXPECT_EQ(layer->color().method(), Color::Method::Rgb);
  layer->close();
  Opened ms(d, d.modelSpaceId());
  ASSERT_EQ(ms.all.size(), 2u);
  const Color named = ms.all[0]->color(), plain = ms.all[1]->color();
  EXPECT_EQ(named.method(), Color::Method::Rgb);
  EXPECT_EQ(named.number(), 5);
  EXPECT_EQ(named.index(), 5);
  EXPECT_EQ(named.name(), "RAL CLASSIC$RAL 3020");
  std::uint8_t r, g, b;
  named.rgb(r, g, b);
  EXPECT_EQ(r, 200);
  EXPECT_EQ(g, 30);
  EXPECT_EQ(b, 40);
  EXPECT_EQ(plain.number(), 256);
  EXPECT_EQ(plain.name(), "");
}

// The tolerance and the text around the value show in the dimension's
// picture: "500 mm", "+0,20" above "-0,10" after it, smaller.
void tolerance(Database& d) {
  Opened ms(d, d.modelSpaceId());
  ASSERT_EQ(ms.all.size(), 1u);
  auto* dim = ms.at<Dimension>(0);
  ASSERT_NE(dim, nullptr);
  Capture picture;
  dim->draw(picture);
  ASSERT_EQ(picture.texts.size(), 3u);
  EXPECT_EQ(picture.texts[0].text, "500 mm");
  EXPECT_EQ(picture.texts[1].text, "+0,20");
  EXPECT_EQ(picture.texts[2].text, "-0,10");
  EXPECT_GT(picture.texts[1].at.y, picture.texts[2].at.y);
  EXPECT_GT(picture.texts[1].at.x, picture.texts[0].at.x);
  EXPECT_EQ(picture.texts[1].height, picture.texts[0].height / 2);
}

void tinyMText(Database& d) {
  Opened ms(d, d.modelSpaceId());
  ASSERT_EQ(ms.all.size(), 1u);
  auto* m = ms.at<MText>(0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->textHeight(), 1e-300);
}

// The host writes a fit spline's exact B-spline form (its curve through
// the fit points, which the drawing left to each reader) and marks it
// planar; its normal stays the drawing's.
const std::vector<std::string> kSplineForm = {"knots", "control_points", "flags"};

// A dimension gets the measurement and line spacing it shows, and the
// middle of its text where the host places it (the drawing leaves a text
// in its default place to each reader).
const std::vector<std::string> kDimensionShown = {"actual_measurement", "line_spacing_factor", "text_midpoint"};

INSTANTIATE_TEST_SUITE_P(
    Drawings, AsRead,
    ::testing::Values(
        AsReadCase{"line"}, AsReadCase{"circle"}, AsReadCase{"arc"}, AsReadCase{"text"}, AsReadCase{"mtext"},
        AsReadCase{"lwpolyline"}, AsReadCase{"polyline2d"}, AsReadCase{"polyline3d"}, AsReadCase{"ellipse"},
        AsReadCase{"point"}, AsReadCase{"face"}, AsReadCase{"solid"}, AsReadCase{"trace"}, AsReadCase{"xline"},
        AsReadCase{"ray"}, AsReadCase{"insert"}, AsReadCase{"minsert"}, AsReadCase{"hatch"}, AsReadCase{"leader"},
        AsReadCase{"spline_fit", {}, kSplineForm},
        AsReadCase{"mirrored_insert", {}, {}, {}, mirrored},
        AsReadCase{"title_block", {}, {}, {}, titleBlock},
        AsReadCase{"xrefs", {"2 external references kept as their paths: the host does not load the drawings they name"},
                   {}, {}, xrefs},
        AsReadCase{"colours", {}, {}, {}, colours},
        AsReadCase{"dimension_tolerance", {}, kDimensionShown, {"DIMTEXT 500 mm", "DIMTEXT +0,20", "DIMTEXT -0,10"}, tolerance},
        AsReadCase{"dimension_limits", {}, kDimensionShown, {"DIMTEXT 500.2", "DIMTEXT 499.9"}},
        AsReadCase{"mtext_tiny", {}, {}, {}, tinyMText},
        AsReadCase{"appid"},
        AsReadCase{"block_flags", {}, {}, {}, blockFlags},
        AsReadCase{"header_nul", {"header variable $QB\\0NOTE left out: its name holds a NUL byte"}}),
    [](const ::testing::TestParamInfo<AsReadCase>& info) { return std::string(info.param.name); });

}  // namespace
