// Dimensions and leaders of a drawing another program wrote (ezdxf, from
// tests/cad/data/make_dimension_drawings.py): measurement texts formatted as
// their styles and overrides ask (zero suppression, decimal separator) and
// arrowheads in the shape of their arrow blocks, DIMASZ x DIMSCALE long, in
// the picture, in the dimension blocks our save writes (as ezdxf reads them)
// and in the picture of our save read back.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <unistd.h>

#include "fixture.h"

using namespace cad;
using cadtest::CadTest;
using cadtest::openAndSave;
using cadtest::runEzdxfScript;
using cadtest::pythonWithEzdxf;
using cadtest::readAll;
namespace fs = std::filesystem;

namespace {

// Arrowhead shapes and what can be measured of them, per unit of the arrow
// size: the filled area, the filled part's centroid along the direction the
// arrow points (from its tip), and the farthest end of its lines from the
// tip (0: the shape has no lines to check).
enum class Shape { ClosedFilled, DotSmall, Dot, BoxFilled, Open, Oblique };

struct ShapeFacts {
  double area, centroid, reach;
};

ShapeFacts expected(Shape s) {
  // A filled dot is a 24-sided polygon: its area is 3.1058 r^2.
  const double disc = 12 * std::sin(2 * kPi / 24);
  switch (s) {
    case Shape::ClosedFilled: return {1.0 / 6, -2.0 / 3, 0};
    case Shape::DotSmall: return {disc * 0.125 * 0.125, 0, 0};
    case Shape::Dot: return {disc * 0.25, 0, 0};
    case Shape::BoxFilled: return {1, 0, 0};
    case Shape::Open: return {0, 0, std::sqrt(1 + 1.0 / 36)};
    case Shape::Oblique: return {0, 0, std::sqrt(0.5)};
  }
  return {};
}

struct ExchangeCase {
  std::string name;       // also the layer of the case's entity
  std::string kind;       // linear, radius, diameter, angular3, angular2, leader
  std::string style;      // a dimension style of the script
  std::string overrides;  // the entity's own variables
  double size;            // length of a linear dimension, radius of the others
  std::string text;       // the measurement text shown ("" for a leader)
  double arrow;           // the arrow's size in the drawing
  Shape shape;
  std::string version = "R2010";  // of the drawing the case is in
};

std::ostream& operator<<(std::ostream& os, const ExchangeCase& c) { return os << c.name; }

const std::vector<ExchangeCase>& exchangeCases() {
  static const std::vector<ExchangeCase> cases = {
      // Zero suppression and separators, from the style and from overrides.
      {"lin_trailing_zeros", "linear", "Z8", "", 1000, "1000", 2.5, Shape::ClosedFilled},
      {"lin_separator", "linear", "SEP", "", 1000.5, "1000,5", 2.5, Shape::ClosedFilled},
      {"lin_separator_override", "linear", "FULL", "dimdsep=44", 1000.25, "1000,25", 2.5, Shape::ClosedFilled},
      {"lin_leading_zero", "linear", "FULL", "dimzin=12,dimdec=3,dimblk=DOTSMALL,dimasz=0.1", 0.5, ".5", 0.1,
       Shape::DotSmall},
      {"rad_trailing_zeros", "radius", "Z8", "", 400, "R400", 2.5, Shape::ClosedFilled},
      {"dia_all_zeros", "diameter", "FULL", "", 400, "%%c800.00", 2.5, Shape::ClosedFilled},
      {"ang3_trailing_zeros", "angular3", "FULL", "dimazin=2", 400, "90%%d", 2.5, Shape::ClosedFilled},
      {"ang2_separator", "angular2", "FULL", "dimdsep=44,dimadec=1", 400, "90,0%%d", 2.5, Shape::ClosedFilled},
      // The text around the value (DIMPOST), from the style (R2000: ezdxf
      // writes no style's DIMPOST into later files) and from an override.
      {"lin_post_style", "linear", "POST", "", 1000, "1000 mm", 2.5, Shape::ClosedFilled, "R2000"},
      {"rad_post_style", "radius", "POST", "", 400, "R400 mm", 2.5, Shape::ClosedFilled, "R2000"},
      {"ang3_post_style", "angular3", "POST", "dimadec=0", 400, "90%%d mm", 2.5, Shape::ClosedFilled, "R2000"},
      {"dia_post_override", "diameter", "Z8", "dimpost=<>mm", 400, "%%c800mm", 2.5, Shape::ClosedFilled},
      // Arrow blocks by their shape, sized by DIMASZ x DIMSCALE.
      {"rad_dotsmall_scale20", "radius", "S20", "dimblk=DOTSMALL", 400, "R400", 50, Shape::DotSmall},
      {"dia_open", "diameter", "Z8", "dimblk=OPEN,dimasz=10", 400, "%%c800", 10, Shape::Open},
      {"ang3_dot", "angular3", "Z8", "dimblk=DOT,dimasz=10,dimadec=0", 400, "90%%d", 10, Shape::Dot},
      {"ang2_boxfilled_scale20", "angular2", "S20", "dimblk=BOXFILLED,dimadec=0", 400, "90%%d", 50,
       Shape::BoxFilled},
      {"lin_oblique", "linear", "Z8", "dimblk=OBLIQUE,dimasz=5", 1000, "1000", 5, Shape::Oblique},
      {"ldr_dotsmall_scale20", "leader", "S20", "dimldrblk=DOTSMALL", 0, "", 50, Shape::DotSmall},
      {"ldr_closed_scale20", "leader", "S20", "", 0, "", 50, Shape::ClosedFilled},
      {"ldr_open_own_scale", "leader", "Z8", "dimscale=10,dimldrblk=OPEN", 0, "", 25, Shape::Open},
  };
  return cases;
}

// Where each case lies: side by side.
Point3 originOf(const ExchangeCase& c) {
  const auto& all = exchangeCases();
  const auto at = std::find_if(all.begin(), all.end(), [&](const ExchangeCase& o) { return o.name == c.name; });
  return {3000.0 * static_cast<double>(at - all.begin()), 0, 0};
}

// The arrow tips of a case and the directions the arrows point in.
struct Tip {
  Point3 at;
  Vec3 dir;
};

std::vector<Tip> tipsOf(const ExchangeCase& c) {
  const Point3 o = originOf(c);
  const Vec3 diag = Vec3(1, 1, 0).normal();
  if (c.kind == "linear") return {{o + Vec3(0, 100, 0), {-1, 0, 0}}, {o + Vec3(c.size, 100, 0), {1, 0, 0}}};
  if (c.kind == "radius") return {{o + diag * c.size, diag}};
  if (c.kind == "diameter") return {{o + diag * c.size, diag}, {o - diag * c.size, -diag}};
  if (c.kind == "leader") return {{o, -diag}};
  // Angular: the ends of a quarter arc of the radius, arrows pointing out of it.
  return {{o + Vec3(c.size, 0, 0), {0, -1, 0}}, {o + Vec3(0, c.size, 0), {-1, 0, 0}}};
}

// What a case's entity draws, or the entities of its saved block.
struct Marks : DrawContext {
  std::vector<std::vector<Point3>> filled;
  std::vector<std::pair<Point3, Point3>> lines;
  std::vector<std::string> texts;
  void polyline(const std::vector<Point3>& pts, bool closed) override {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) lines.push_back({pts[i], pts[i + 1]});
    if (closed && pts.size() > 2) lines.push_back({pts.back(), pts.front()});
  }
  void polygon(const std::vector<Point3>& pts) override { filled.push_back(pts); }
  void text(const Point3&, const Vec3&, double, double, const std::string& gbk) override { texts.push_back(gbk); }
};

// The facts of what is drawn about a tip: filled polygons and lines wholly
// within 1.2 arrow sizes of it.
ShapeFacts measured(const Marks& m, const Tip& tip, double size) {
  const double near = 1.2 * size;
  double area = 0, cx = 0, cy = 0, reach = 0;
  for (const auto& poly : m.filled) {
    if (!std::all_of(poly.begin(), poly.end(), [&](const Point3& p) { return p.distanceTo(tip.at) <= near; }))
      continue;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const Point3& a = poly[i];
      const Point3& b = poly[(i + 1) % poly.size()];
      const double cross = a.x * b.y - b.x * a.y;
      area += cross / 2;
      cx += (a.x + b.x) * cross / 6;
      cy += (a.y + b.y) * cross / 6;
    }
  }
  double centroid = 0;
  if (std::fabs(area) > 1e-12) centroid = (Point3(cx / area, cy / area, 0) - tip.at).dot(tip.dir.normal()) / size;
  for (const auto& [a, b] : m.lines)
    if (a.distanceTo(tip.at) <= near && b.distanceTo(tip.at) <= near && !a.isEqualTo(b, 1e-9))
      reach = std::max({reach, a.distanceTo(tip.at), b.distanceTo(tip.at)});
  return {std::fabs(area) / (size * size), centroid, reach / size};
}

void expectShape(const Marks& m, const ExchangeCase& c, const std::string& where) {
  const ShapeFacts want = expected(c.shape);
  for (const Tip& tip : tipsOf(c)) {
    SCOPED_TRACE(where + " at (" + std::to_string(tip.at.x) + ", " + std::to_string(tip.at.y) + ")");
    const ShapeFacts got = measured(m, tip, c.arrow);
    EXPECT_NEAR(got.area, want.area, 0.01 * want.area + 1e-9) << "filled area / size^2";
    if (want.area > 0) {
      EXPECT_NEAR(got.centroid, want.centroid, 0.02) << "filled centroid / size";
    }
    if (want.reach > 0) {
      EXPECT_NEAR(got.reach, want.reach, 0.01) << "reach of the lines / size";
    }
  }
}

// The marks of the entity on the case's layer in a drawing.
bool drawCase(Database& d, const std::string& layer, Marks& out) {
  BlockTableRecord* ms = nullptr;
  if (d.openAs(d.modelSpaceId(), OpenMode::Read, ms) != Status::Ok) return false;
  const std::vector<ObjectId> ids = ms->entityIds(false);
  ms->close();
  bool found = false;
  for (const ObjectId& id : ids) {
    Entity* e = nullptr;
    if (d.openAs(id, OpenMode::Read, e) != Status::Ok) continue;
    if (e->layerName() == layer) {
      e->draw(out);
      found = true;
    }
    e->close();
  }
  return found;
}

// The drawing made once for all cases of a DXF version: ezdxf's file, our
// save of it, and ezdxf's report on that save.
struct Exchange {
  std::string skip;     // no ezdxf on this machine
  std::string failure;  // a drawing was not made, read, saved or read back by ezdxf
  fs::path dir, drawing, saved;
  std::string report;
};

Exchange makeExchange(const std::string& version) {
  Exchange x;
  const std::string python = pythonWithEzdxf();
  if (python.empty()) {
    x.skip = "python3 with ezdxf is not available";
    return x;
  }
  x.dir = fs::temp_directory_path() / ("qbcad_dimension_exchange_" + std::to_string(::getpid())) / version;
  fs::create_directories(x.dir);
  std::ofstream cases(x.dir / "cases.txt");
  for (const ExchangeCase& c : exchangeCases()) {
    if (c.version != version) continue;
    const Point3 o = originOf(c);
    cases << c.name << '\t' << c.kind << '\t' << c.style << '\t' << c.overrides << '\t' << o.x << '\t'
          << o.y << '\t' << c.size << '\n';
  }
  cases.close();
  x.drawing = x.dir / "ezdxf.dxf";
  x.saved = x.dir / "saved.dxf";
  x.failure = runEzdxfScript(python, "make_dimension_drawings.py",
                             {(x.dir / "cases.txt").string(), x.drawing.string(), version}, x.dir,
                             "the drawing was not made");
  if (!x.failure.empty()) return x;
  if (!openAndSave(x.drawing, x.saved)) {
    x.failure = "the drawing was not read and saved";
    return x;
  }
  host().reset();
  x.failure = runEzdxfScript(python, "ezdxf_dimension_report.py", {(x.dir / "report.txt").string(), x.saved.string()},
                             x.dir, "ezdxf did not read our save");
  x.report = readAll(x.dir / "report.txt");
  return x;
}

const Exchange& exchange(const std::string& version) {
  static std::map<std::string, Exchange> made;
  auto at = made.find(version);
  if (at == made.end()) at = made.emplace(version, makeExchange(version)).first;
  return at->second;
}

// The drawings' folder goes when the tests end.
class ExchangeCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / ("qbcad_dimension_exchange_" + std::to_string(::getpid())), ec);
  }
};
[[maybe_unused]] const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new ExchangeCleanup);

// The entities of the case's saved block as ezdxf read them (a SOLID's
// corners go 1, 2, 4, 3 around), and the report's LEADER line.
Marks savedBlock(const std::string& report, const std::string& layer, std::string& leaderLine) {
  Marks m;
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, name;
    words >> kind >> name;
    if (name != layer) continue;
    if (kind == "TEXT") {
      std::string text;
      std::getline(words >> std::ws, text);
      m.texts.push_back(text);
    } else if (kind == "SOLID") {
      double v[8];
      for (double& d : v) words >> d;
      std::vector<Point3> ring = {{v[0], v[1], 0}, {v[2], v[3], 0}, {v[6], v[7], 0}, {v[4], v[5], 0}};
      if (ring[2].isEqualTo(ring[3], 1e-9)) ring.pop_back();
      m.filled.push_back(ring);
    } else if (kind == "LINE") {
      double v[4];
      for (double& d : v) words >> d;
      m.lines.push_back({{v[0], v[1], 0}, {v[2], v[3], 0}});
    } else if (kind == "LEADER") {
      leaderLine = line;
    }
  }
  return m;
}

class DimensionExchange : public CadTest, public ::testing::WithParamInterface<ExchangeCase> {
 protected:
  void SetUp() override {
    CadTest::SetUp();
    const Exchange& x = exchange(GetParam().version);
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;
  }
};

TEST_P(DimensionExchange, TextsAndArrowsAsTheStyleSays) {
  const ExchangeCase& c = GetParam();
  const Exchange& x = exchange(c.version);

  // As read from ezdxf's drawing.
  Database read(false, true);
  ASSERT_TRUE(read.readDxf(x.drawing.string())) << read.readError();
  Marks picture;
  ASSERT_TRUE(drawCase(read, c.name, picture));
  if (!c.text.empty()) {
    EXPECT_EQ(picture.texts, std::vector<std::string>{c.text});
  }
  expectShape(picture, c, "picture");
  EXPECT_TRUE(read.renderPng((x.dir / (c.name + ".png")).string(), 400, 300));

  // Our save as ezdxf reads it: a clean audit; a dimension's block holds
  // the same text and arrows; a leader keeps its arrow's size and scale.
  EXPECT_NE(x.report.find("AUDIT 0 0\n"), std::string::npos) << x.report.substr(0, 200);
  std::string leader;
  const Marks block = savedBlock(x.report, c.name, leader);
  if (c.kind == "leader") {
    std::istringstream words(leader);
    std::string word;
    double asz = 0, scale = 0;
    while (words >> word) {
      if (word.rfind("dimasz=", 0) == 0) asz = std::atof(word.c_str() + 7);
      if (word.rfind("dimscale=", 0) == 0) scale = std::atof(word.c_str() + 9);
    }
    EXPECT_NEAR(asz * scale, c.arrow, 1e-9) << leader;
  } else {
    EXPECT_EQ(block.texts, std::vector<std::string>{c.text});
    expectShape(block, c, "saved block");
  }

  // Our save read back by us draws the same.
  Database back(false, true);
  ASSERT_TRUE(back.readDxf(x.saved.string())) << back.readError();
  Marks again;
  ASSERT_TRUE(drawCase(back, c.name, again));
  EXPECT_EQ(again.texts, picture.texts);
  expectShape(again, c, "read back");
}

INSTANTIATE_TEST_SUITE_P(FromEzdxf, DimensionExchange, ::testing::ValuesIn(exchangeCases()),
                         [](const ::testing::TestParamInfo<ExchangeCase>& info) { return info.param.name; });

// Measurement texts at the edges of the variables: decimals held to 0..8,
// DIMADEC -1 taking DIMDEC, a separator that is no character, zeros that
// leave nothing but a zero, a user text around "<>", DIMPOST.
struct FormatCase {
  std::string name;
  bool angular;
  double length;  // of a linear dimension (an angular one measures 90 degrees)
  std::vector<std::pair<DimVar, int>> overrides;
  std::string post;  // DIMPOST
  std::string userText;
  std::string shown;
};

std::ostream& operator<<(std::ostream& os, const FormatCase& c) { return os << c.name; }

class DimensionTextFormat : public CadTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(DimensionTextFormat, ShowsTheValueAsTheVariablesSay) {
  const FormatCase& c = GetParam();
  Dimension* d = nullptr;
  if (c.angular) d = new Angular3PointDimension({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {7, 7, 0}, c.userText);
  else d = new RotatedDimension(0, {0, 0, 0}, {c.length, 0, 0}, {0, 10, 0}, c.userText);
  for (const auto& [var, value] : c.overrides) ASSERT_EQ(d->setOverride(var, value), Status::Ok);
  ASSERT_EQ(d->setOverrideText(DimVar::DIMPOST, c.post), Status::Ok);
  const ObjectId id = append(d);
  auto* back = open<Dimension>(id);
  EXPECT_EQ(back->displayText(), c.shown);
  back->close();
}

INSTANTIATE_TEST_SUITE_P(
    Edges, DimensionTextFormat,
    ::testing::Values(
        FormatCase{"decimals_held_to_eight", false, 1.0 / 3, {{DimVar::DIMDEC, 20}}, "", "", "0.33333333"},
        FormatCase{"negative_decimals_none", false, 12.6, {{DimVar::DIMDEC, -3}}, "", "", "13"},
        FormatCase{"angle_decimals_from_dimdec", true, 0, {{DimVar::DIMADEC, -1}, {DimVar::DIMDEC, 1}}, "", "",
                   "90.0%%d"},
        FormatCase{"separator_no_character", false, 1.5, {{DimVar::DIMDEC, 2}, {DimVar::DIMDSEP, 200}}, "", "",
                   "1.50"},
        FormatCase{"zero_stays_zero", false, 0, {{DimVar::DIMDEC, 2}, {DimVar::DIMZIN, 12}}, "", "", "0"},
        FormatCase{"leading_and_trailing", false, 0.25, {{DimVar::DIMDEC, 4}, {DimVar::DIMZIN, 12}}, "", "",
                   ".25"},
        FormatCase{"user_text_around", false, 1000, {{DimVar::DIMDEC, 2}, {DimVar::DIMZIN, 8}, {DimVar::DIMDSEP, ','}},
                   "", "L=<> mm", "L=1000 mm"},
        // DIMPOST: "<>" stands for the value, a text without it follows the
        // value, a prefix replaces the radius sign; a user text's "<>" takes
        // the value with its DIMPOST.
        FormatCase{"post_around", false, 1000, {{DimVar::DIMDEC, 0}}, "(<> mm)", "", "(1000 mm)"},
        FormatCase{"post_suffix", false, 1000, {{DimVar::DIMDEC, 0}}, " mm", "", "1000 mm"},
        FormatCase{"post_angle", true, 0, {{DimVar::DIMADEC, 0}}, "<> deg", "", "90%%d deg"},
        FormatCase{"post_in_user_text", false, 12.5, {{DimVar::DIMDEC, 1}}, "<>m", "L=<>", "L=12.5m"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// A DIMPOST prefix takes the place of a radius's R and a diameter's sign; a
// text after the value keeps them.
TEST_F(CadTest, DimpostPrefixReplacesTheRadiusAndDiameterSigns) {
  struct SignCase {
    bool diameter;
    std::string post, shown;
  };
  for (const SignCase& c : {SignCase{false, "r=<>", "r=10"}, SignCase{false, "<> mm", "R10 mm"},
                            SignCase{true, "D<>", "D20"}, SignCase{true, "mm", "%%c20mm"}}) {
    SCOPED_TRACE(c.post);
    Dimension* d = c.diameter ? static_cast<Dimension*>(new DiametricDimension({-10, 0, 0}, {10, 0, 0}, 5))
                              : new RadialDimension({0, 0, 0}, {10, 0, 0}, 5);
    ASSERT_EQ(d->setOverride(DimVar::DIMDEC, 0), Status::Ok);
    ASSERT_EQ(d->setOverrideText(DimVar::DIMPOST, c.post), Status::Ok);
    const ObjectId id = append(d);
    auto* back = open<Dimension>(id);
    EXPECT_EQ(back->displayText(), c.shown);
    back->close();
  }
}

}  // namespace
