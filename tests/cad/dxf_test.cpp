// DXF round trip, a check by an independent reader, damaged files, PNG.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "fixture.h"

using namespace cad;
using cadtest::CadTest;
using cadtest::gbk;
using cadtest::expectNear;
namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary folder, which is removed afterwards. The fixture also holds the
// beam layer's id for buildDrawing.
class DxfTest : public CadTest {
 protected:
  void SetUp() override {
    CadTest::SetUp();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Names of parameterized tests contain '/', for example "EntityIsSkippedAndTheRestSaved/Huge",
    // which would otherwise make a subfolder.
    std::replace(name.begin(), name.end(), '/', '_');
    dir = fs::temp_directory_path() / ("qbcad_dxf_" + std::to_string(::getpid()) + "_" + name);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
    CadTest::TearDown();
  }

  // A drawing with a Chinese layer, a line, an arc, a circle, a polyline
  // with a bulge and a Chinese text.
  void buildDrawing() {
    // The layer is added first, so beamLayer holds a valid id before the line and the text are put
    // on it.
    LayerTable* layers = open<LayerTable>(db()->layerTableId(), OpenMode::Write);
    auto* rec = new LayerTableRecord;
    rec->setName(gbk(L"钢梁"));
    rec->setColor(Color::fromIndex(1));
    layers->add(rec, &beamLayer);
    rec->close();
    layers->close();

    auto* l = new Line({0, 0, 0}, {100, 50, 0});
    l->setLayer(beamLayer);
    l->setColorIndex(3);
    // This unlayered line is appended before l, so model space reads back in the order line, beam
    // line, arc, circle, polyline, text. RoundTripKeepsLayersGeometryAndChineseText indexes
    // entities by these positions.
    appendLine({0, 0}, {1, 1});
    append(l);
    append(new Arc({10, 10, 0}, {0, 0, 1}, 5, 0, kPi / 2));
    append(new Circle({-10, 0, 0}, {0, 0, 1}, 2));
    auto* p = new Polyline;
    p->addVertexAt(0, 0, 0);
    // Vertex 1 gets bulge 1, and the read-back test expects exactly 1 at that vertex.
    p->addVertexAt(1, 10, 0, 1);
    p->addVertexAt(2, 10, 10);
    // Closed, so a last segment runs from (10,10) back to (0,0).
    p->setClosed(true);
    append(p);
    // Null style id, height 3.5, rotation π/6 (30°). The read-back test checks both of these
    // values.
    auto* t = new Text({5, 5, 0}, gbk(L"中文标注 A1"), ObjectId(), 3.5, kPi / 6);
    t->setLayer(beamLayer);
    append(t);
  }

  // Opens every model-space entity of d, in model space's order. The caller closes each one.
  std::vector<Entity*> openAll(Database& d) {
    auto* ms = open<BlockTableRecord>(d.modelSpaceId());
    std::vector<Entity*> r;
    for (const ObjectId& id : ms->entityIds()) r.push_back(open<Entity>(id));
    ms->close();
    return r;
  }

  // The first Python 3 that has ezdxf (a user's own interpreter may shadow
  // the system one); "" when there is none.
  static std::string pythonWithEzdxf() {
    for (const char* candidate : {"python3", "/usr/bin/python3"})
      if (std::system((std::string(candidate) + " -c 'import ezdxf' >/dev/null 2>&1").c_str()) == 0)
        return candidate;
    return {};
  }

  // Reads the file with ezdxf: layer names, texts and entity kinds of model
  // space, one line each ('|'-separated); on failure lines[0] is the error.
  bool ezdxfSummary(const std::string& python, const std::string& file, std::vector<std::string>& lines) {
    std::string out = (dir / "ezdxf.txt").string();
    std::string script =
        "import ezdxf,sys\n"
        "doc=ezdxf.readfile(sys.argv[1])\n"
        "names=sorted(l.dxf.name for l in doc.layers)\n"
        "texts=[e.dxf.text for e in doc.modelspace() if e.dxftype()=='TEXT']\n"
        "kinds=sorted(e.dxftype() for e in doc.modelspace())\n"
        "open(sys.argv[2],'w',encoding='utf-8').write('|'.join(names)+'\\n'+'|'.join(texts)+'\\n'+'|'.join(kinds)+'\\n')\n";
    std::string py = (dir / "check.py").string();
    std::ofstream(py) << script;
    int rc = std::system((python + " " + py + " " + file + " " + out + " 2>" + out + ".err").c_str());
    lines.clear();
    // On failure the error file is read instead, so lines[0] carries the first line of the Python
    // error.
    std::ifstream in(rc == 0 ? out : out + ".err");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Guarantees that lines[0] exists even when the output is empty.
    if (lines.empty()) lines.push_back("");
    return rc == 0;
  }

  fs::path dir;
  ObjectId beamLayer;
};

TEST_F(DxfTest, RoundTripKeepsLayersGeometryAndChineseText) {
  buildDrawing();
  std::string file = (dir / "round.dxf").string();
  ASSERT_TRUE(db()->saveDxf(file));
  std::ifstream in(file);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file names its code page, and the Chinese text is stored as its GBK bytes rather than
  // converted.
  EXPECT_NE(all.find("ANSI_936"), std::string::npos);
  EXPECT_NE(all.find(gbk(L"中文标注")), std::string::npos);  // GBK bytes in the file

  // Read into a database made without its default drawing, as drawings are
  // read by the toolbox.
  Database back(false, true);
  // Made without a default drawing, this database has no model space until readDxf creates one.
  EXPECT_TRUE(back.modelSpaceId().isNull());
  ASSERT_TRUE(back.readDxf(file));
  EXPECT_FALSE(back.modelSpaceId().isNull());
  EXPECT_FALSE(back.layerId(gbk(L"钢梁")).isNull());
  auto ents = openAll(back);
  // Six entities, in the order buildDrawing appended them. Index 1 is the line on the beam layer
  // with color 3.
  ASSERT_EQ(ents.size(), 6u);
  auto* line = dynamic_cast<Line*>(ents[1]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->endPointValue(), Point3(100, 50, 0));
  EXPECT_EQ(line->layerName(), gbk(L"钢梁"));
  EXPECT_EQ(line->colorIndex(), 3);
  auto* arc = dynamic_cast<Arc*>(ents[2]);
  ASSERT_NE(arc, nullptr);
  EXPECT_NEAR(arc->endAngle(), kPi / 2, 1e-9);
  auto* pl = dynamic_cast<Polyline*>(ents[4]);
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pl->numVerts(), 3u);
  EXPECT_TRUE(pl->isClosed());
  double bulge;
  // Vertex 1's bulge comes back as exactly 1.
  pl->bulgeAt(1, bulge);
  EXPECT_DOUBLE_EQ(bulge, 1);
  auto* text = dynamic_cast<Text*>(ents[5]);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->textString(), gbk(L"中文标注 A1"));
  EXPECT_NEAR(text->rotation(), kPi / 6, 1e-9);
  EXPECT_DOUBLE_EQ(text->height(), 3.5);
  for (Entity* e : ents) e->close();
  EXPECT_TRUE(errors().empty());
}

// Fills a stretch of the stack with `value`, as earlier calls may leave it.
[[gnu::noinline]] void soilStack(int value) {
  volatile int ints[1 << 15];
  for (volatile int& v : ints) v = value;
}

// A read begins with no record in hand, whatever the memory it is made in
// held: nothing but the file's line comes in, also when the stack holds the
// number dxflib gives a TEXT.
TEST_F(DxfTest, ReadAddsNothingTheFileLacks) {
  const fs::path file = dir / "line.dxf";
  // A minimal file with only an ENTITIES section holding one LINE on layer BEAM: no header and no
  // tables, and unpadded group codes.
  std::ofstream(file, std::ios::binary) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nBEAM\n10\n0\n20\n0\n30\n0\n"
                                           "11\n10\n21\n0\n31\n0\n0\nENDSEC\n0\nEOF\n";
  // Each value soils the stack before a fresh database reads the file, so a reader that used
  // uninitialised memory could pick up that value.
  for (int value : {112, 0, -1, 0x7070}) {
    SCOPED_TRACE(value);
    Database d(false, true);
    soilStack(value);
    ASSERT_TRUE(d.readDxf(file.string())) << d.readError();
    BlockTableRecord* ms = open<BlockTableRecord>(d.modelSpaceId());
    ASSERT_NE(ms, nullptr);
    std::vector<std::string> kinds;
    for (const ObjectId& id : ms->entityIds()) {
      Entity* e = open<Entity>(id);
      // The class name and layer of every entity. An extra entity or a wrong layer changes the
      // vector.
      kinds.push_back(std::string(e->isA()->name) + " " + e->layerName());
      e->close();
    }
    ms->close();
    EXPECT_EQ(kinds, std::vector<std::string>{"Line BEAM"});
  }
}

TEST_F(DxfTest, AnIndependentReaderOpensTheFile) {
  std::string python = pythonWithEzdxf();
  if (python.empty()) GTEST_SKIP() << "python3 with ezdxf is not available";
  buildDrawing();
  std::string file = (dir / "ezdxf.dxf").string();
  ASSERT_TRUE(db()->saveDxf(file));
  std::vector<std::string> lines;
  ASSERT_TRUE(ezdxfSummary(python, file, lines)) << lines[0];
  ASSERT_EQ(lines.size(), 3u);
  // Layer names are joined with '|'. "0" is the default layer and 钢梁 is the one buildDrawing made.
  EXPECT_NE(lines[0].find("0"), std::string::npos);
  EXPECT_NE(lines[0].find("钢梁"), std::string::npos);
  EXPECT_EQ(lines[1], "中文标注 A1");
  // The two lines appear twice as LINE, and the lightweight Polyline is written as LWPOLYLINE.
  EXPECT_EQ(lines[2], "ARC|CIRCLE|LINE|LINE|LWPOLYLINE|TEXT");
}

TEST_F(DxfTest, OtherFamiliesRoundTrip) {
  // Block 节点 holds one line from (0,0) to (1,0). The reference places it at (5,5), turned 90°.
  BlockTable* bt = open<BlockTable>(db()->blockTableId(), OpenMode::Write);
  auto* rec = new BlockTableRecord;
  rec->setName(gbk(L"节点"));
  ObjectId block;
  bt->add(rec, &block);
  auto* inner = new Line({0, 0, 0}, {1, 0, 0});
  rec->append(inner);
  inner->close();
  rec->close();
  bt->close();
  auto* ref = new BlockReference({5, 5, 0}, block);
  ref->setRotation(kPi / 2);
  append(ref);
  // Half an ellipse from 0 to π, centered at the origin, with a major axis of 4 and a ratio of
  // 0.5.
  append(new Ellipse({0, 0, 0}, {0, 0, 1}, {4, 0, 0}, 0.5, 0, kPi));
  std::vector<Point3> fit{{0, 0, 0}, {2, 3, 0}, {5, 1, 0}};
  append(new Spline(fit));
  std::vector<double> bulges{0.5, 0, 0};
  // A closed simple 2-D polyline with bulge 0.5 on its first segment. The length check below
  // rebuilds it identically.
  append(new Polyline2d(Polyline2d::Simple, {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}, 1, true, 0, 0, &bulges));
  append(new Polyline3d(Polyline3d::Simple, {{0, 0, 0}, {0, 0, 3}, {4, 0, 3}}, false));
  append(new PointEntity({7, 8, 9}));
  append(new Face({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}));
  auto* mt = new MText;
  mt->setContents(gbk(L"第一行\\P第二行"));
  mt->setLocation({20, 20, 0});
  append(mt);
  append(new AlignedDimension({0, 0, 0}, {10, 0, 0}, {0, 5, 0}));
  auto* hidden = new Line({0, 0, 0}, {0, 9, 0});
  hidden->setVisibility(false);
  append(hidden);

  std::string file = (dir / "families.dxf").string();
  ASSERT_TRUE(db()->saveDxf(file));
  // The ezdxf check runs only when it is available; the rest of the test runs either way.
  if (std::string python = pythonWithEzdxf(); !python.empty()) {
    std::vector<std::string> lines;
    ASSERT_TRUE(ezdxfSummary(python, file, lines)) << lines.back();
    for (const char* kind : {"INSERT", "ELLIPSE", "SPLINE", "POLYLINE", "POINT", "3DFACE", "MTEXT"})
      EXPECT_NE(lines[2].find(kind), std::string::npos) << kind;
  }
  // Read into a database that does have its default drawing.
  Database back(true, true);
  ASSERT_TRUE(back.readDxf(file));
  std::map<std::string, int> kinds;
  auto ents = openAll(back);
  for (Entity* e : ents) ++kinds[e->isA()->name];
  EXPECT_EQ(kinds["BlockReference"], 1);
  EXPECT_EQ(kinds["Ellipse"], 1);
  EXPECT_EQ(kinds["Spline"], 1);
  EXPECT_EQ(kinds["Polyline2d"], 1);
  EXPECT_EQ(kinds["Polyline3d"], 1);
  EXPECT_EQ(kinds["PointEntity"], 1);
  EXPECT_EQ(kinds["Face"], 1);
  EXPECT_EQ(kinds["MText"], 1);
  EXPECT_EQ(kinds["Line"], 1);  // the hidden line; the dimension's picture stays in its block
  EXPECT_EQ(std::count_if(ents.begin(), ents.end(), [](Entity* e) { return !e->isVisible(); }), 1);
  EXPECT_EQ(kinds["AlignedDimension"], 1);
  // MText stays MText, and the dimension's text stays in its block.
  EXPECT_EQ(kinds["Text"], 0);
  for (Entity* e : ents) {
    if (auto* r = dynamic_cast<BlockReference*>(e)) {
      std::vector<std::unique_ptr<Entity>> parts;
      // Exploding gives the block's line in drawing coordinates. (1,0) turned by π/2 is (0,1), and
      // adding the insertion point (5,5) gives (5,6).
      r->explode(parts);
      ASSERT_EQ(parts.size(), 1u);
      Point3 q;
      static_cast<Line*>(parts[0].get())->endPoint(q);
      EXPECT_NEAR(q.x, 5, 1e-9);
      EXPECT_NEAR(q.y, 6, 1e-9);
    } else if (auto* s = dynamic_cast<Spline*>(e)) {
      for (const Point3& f : fit) {
        double t;
        // Every fit point lies on the spline read back.
        EXPECT_EQ(s->paramAtPoint(f, t), Status::Ok);
      }
    } else if (auto* el = dynamic_cast<Ellipse*>(e)) {
      double len;
      el->length(len);
      // An identical ellipse built here gives the expected length. The 1e-6 tolerance allows for
      // numeric length evaluation.
      Ellipse orig({0, 0, 0}, {0, 0, 1}, {4, 0, 0}, 0.5, 0, kPi);
      double want;
      orig.length(want);
      EXPECT_NEAR(len, want, 1e-6);
    } else if (auto* p2 = dynamic_cast<Polyline2d*>(e)) {
      EXPECT_EQ(p2->numVerts(), 3u);
      EXPECT_TRUE(p2->isClosed());
      double len, want;
      p2->length(len);
      Polyline2d orig(Polyline2d::Simple, {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}, 1, true, 0, 0, &bulges);
      orig.length(want);
      EXPECT_NEAR(len, want, 1e-9);
    } else if (auto* m = dynamic_cast<MText*>(e)) {
      // The \P paragraph mark and the GBK text come back unchanged.
      EXPECT_EQ(m->contents(), gbk(L"第一行\\P第二行"));
    }
  }
  for (Entity* e : ents) e->close();
  EXPECT_TRUE(errors().empty());
}

// A file's groups without the handles that number its objects (5, 105,
// 330) and the writer's comment.
std::vector<std::pair<int, std::string>> groupsOf(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::pair<int, std::string>> r;
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value)) {
    int c = std::stoi(code);
    if (c == 5 || c == 105 || c == 330 || c == 999) continue;
    r.emplace_back(c, value);
  }
  return r;
}

// Values equal as texts, or as numbers to 1e-9.
bool sameValue(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char *ea = nullptr, *eb = nullptr;
  double x = std::strtod(a.c_str(), &ea), y = std::strtod(b.c_str(), &eb);
  // Rejects text that is not a number, for example "abc" against "abd", and a numeric prefix with
  // trailing characters.
  if (ea == a.c_str() || eb == b.c_str() || *ea || *eb) return false;
  return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
}

// Handles of a file (groups 5 and 105) and its handle seed.
void handlesOf(const std::string& path, std::vector<unsigned long>& handles, unsigned long& seed) {
  std::ifstream in(path);
  std::string code, value, last;
  seed = 0;
  while (std::getline(in, code) && std::getline(in, value)) {
    int c = std::stoi(code);
    if (last == "$HANDSEED" && c == 5) seed = std::stoul(value, nullptr, 16);
    else if (c == 5 || c == 105) handles.push_back(std::stoul(value, nullptr, 16));
    if (c == 9) last = value;
  }
}

// Hatches of every kind the writer knows: solid, user-defined (double),
// predefined patterns, a hole, bulges, arcs both ways, an elliptic arc and a
// spline in edge loops, a turned and scaled pattern off the origin.
std::vector<std::unique_ptr<Hatch>> sampleHatches() {
  std::vector<std::unique_ptr<Hatch>> r;
  auto square = [](double x, double y, double s) {
    return std::vector<Point3>{{x, y, 0}, {x + s, y, 0}, {x + s, y + s, 0}, {x, y + s, 0}};
  };
  auto solid = std::make_unique<Hatch>();
  solid->setPattern(Hatch::PreDefined, "SOLID");
  // Outer loop of type 1 is a 10×10 square, and the type 0 loop is a 2×2 square at (3,3) inside
  // it, so the fill has a hole. Both have no bulges.
  solid->appendLoop(1, square(0, 0, 10), {});
  solid->appendLoop(0, square(3, 3, 2), {});
  r.push_back(std::move(solid));

  auto user = std::make_unique<Hatch>();
  user->setPattern(Hatch::UserDefined, "_USER");
  user->setPatternSpace(1.5);
  user->setPatternAngle(kPi / 6);
  user->setPatternDouble(true);
  user->setPatternOrigin({0.5, 0.25, 0});
  user->appendLoop(1, square(20, 0, 8), {0, 0.4142135623730951, 0, 0});
  r.push_back(std::move(user));

  auto steel = std::make_unique<Hatch>();
  steel->setPattern(Hatch::PreDefined, "STEEL");
  steel->setPatternScale(2.5);
  steel->setPatternAngle(kPi / 4);
  steel->setPatternOrigin({1, 2, 0});
  steel->setElevation(1.5);
  steel->setHatchStyle(Hatch::Outer);
  HatchLoop edges;
  edges.type = 1;
  edges.isPolyline = false;
  HatchEdge e;
  e.kind = HatchEdge::LineEdge;
  e.start = {40, 0, 0};
  e.end = {50, 0, 0};
  edges.edges.push_back(e);
  e = HatchEdge();
  e.kind = HatchEdge::CircularArc;
  e.center = {50, 5, 0};
  e.radius = 5;
  // The four edges chain into one loop. The line runs from (40,0) to (50,0). The arc (center
  // (50,5), radius 5, from -π/2 to π/2) runs from (50,0) to (50,10). The elliptic arc (center
  // (45,10), major axis 5, from 0 to π) runs from (50,10) to (40,10). The spline comes back to
  // (40,0).
  e.startAngle = -kPi / 2;
  e.endAngle = kPi / 2;
  edges.edges.push_back(e);
  e = HatchEdge();
  e.kind = HatchEdge::EllipticArc;
  e.center = {45, 10, 0};
  e.majorAxis = {5, 0, 0};
  e.ratio = 0.4;
  e.startAngle = 0;
  e.endAngle = kPi;
  edges.edges.push_back(e);
  e = HatchEdge();
  e.kind = HatchEdge::SplineEdge;
  e.fitPoints = {{40, 10, 0}, {39, 5, 0}, {40, 0, 0}};
  edges.edges.push_back(e);
  steel->appendLoop(edges);
  HatchLoop hole;
  // Type 0, a full circle of radius 2 at (45,5), drawn clockwise, lying inside the edge loop.
  hole.type = 0;
  hole.isPolyline = false;
  e = HatchEdge();
  e.kind = HatchEdge::CircularArc;
  e.center = {45, 5, 0};
  e.radius = 2;
  e.startAngle = 0;
  e.endAngle = 2 * kPi;
  e.counterClockwise = false;
  hole.edges.push_back(e);
  steel->appendLoop(hole);
  r.push_back(std::move(steel));

  auto ansi = std::make_unique<Hatch>();
  ansi->setPattern(Hatch::PreDefined, "ANSI31");
  ansi->appendLoop(1, square(60, 0, 6), {});
  r.push_back(std::move(ansi));
  // Evaluated here, so the comparison hatches hold the hatch lines that the read-back ones are
  // checked against.
  for (auto& h : r) h->evaluate();
  return r;
}

// One dimension of each class, with a user text, a placed text, a turned
// text and overridden variables among them.
std::vector<std::unique_ptr<Dimension>> sampleDimensions(const ObjectId& style, const ObjectId& textStyle) {
  std::vector<std::unique_ptr<Dimension>> r;
  // Turned π/2, it measures along y, between 30 and 60, giving 30.
  r.push_back(std::make_unique<RotatedDimension>(kPi / 2, Point3{0, 30, 0}, Point3{0, 60, 0}, Point3{-8, 40, 0}));
  // "<>" in the user text stands for the measured value.
  r.push_back(std::make_unique<AlignedDimension>(Point3{0, 0, 0}, Point3{30, 10, 0}, Point3{0, 8, 0},
                                                 "L=<>", style));
  r.push_back(std::make_unique<Angular2LineDimension>(Point3{50, 0, 0}, Point3{60, 0, 0}, Point3{50, 0, 0},
                                                      Point3{58, 6, 0}, Point3{58, 3, 0}));
  r.push_back(std::make_unique<Angular3PointDimension>(Point3{80, 0, 0}, Point3{90, 0, 0}, Point3{80, 10, 0},
                                                       Point3{87, 7, 0}, "", style));
  r.push_back(std::make_unique<RadialDimension>(Point3{100, 0, 0}, Point3{105, 5, 0}, 4));
  r.push_back(std::make_unique<DiametricDimension>(Point3{120, 0, 0}, Point3{130, 0, 0}, 3));
  r.push_back(std::make_unique<OrdinateDimension>(true, Point3{140, 5, 0}, Point3{140, 15, 0}));
  r[0]->setOverride(DimVar::DIMTXT, 5.0);
  r[0]->setOverride(DimVar::DIMTAD, 1);
  // A placed text, so isUsingDefaultTextPosition is false for this one.
  r[0]->setTextPosition({-12, 45, 0});
  r[1]->setTextRotation(kPi / 12);
  r[3]->setOverrideText(DimVar::DIMPOST, "<> deg");
  r[4]->setOverrideId(DimVar::DIMTXSTY, textStyle);
  r[5]->setOverrideText(DimVar::DIMBLK, "_OBLIQUE");
  return r;
}

// Leaders: a plain one, one with a named arrow and size, one splined
// without an arrow with the arrow of a block of the drawing.
std::vector<std::unique_ptr<Leader>> sampleLeaders(const std::string& block) {
  std::vector<std::unique_ptr<Leader>> r;
  for (int i = 0; i < 3; ++i) {
    auto l = std::make_unique<Leader>();
    for (const Point3& p : {Point3{0, 100.0 + 10 * i, 0}, Point3{10, 110.0 + 10 * i, 0}, Point3{25, 110.0 + 10 * i, 0}})
      l->appendVertex(p);
    r.push_back(std::move(l));
  }
  r[1]->setArrowBlock("_DOT");
  r[1]->setArrowSize(3.5);
  // The third leader has no arrow and is splined, yet it still names the block as its arrow. The
  // leader test checks that the name comes back.
  r[2]->enableArrowHead(false);
  r[2]->setToSplineLeader();
  r[2]->setArrowBlock(block);
  return r;
}

class DxfKeepTest : public DxfTest {
 protected:
  // Styles with fonts, a second dimension style, a block with attribute
  // definitions and a reference with attributes, 2-D polylines with widths
  // and fit, a fitted 3-D polyline and a solid.
  void buildRichDrawing() {
    // The text style is made first, because the attributes, the dimension style and the text all
    // use styleId.
    auto* ts = open<TextStyleTable>(db()->textStyleTableId(), OpenMode::Write);
    auto* style = new TextStyleTableRecord;
    style->setName(gbk(L"仿宋"));
    style->setFileName("romans.shx");
    style->setBigFontFileName("gbcbig.shx");
    style->setXScale(0.7);
    style->setTextSize(3);
    FontDesc font;
    font.typeface = gbk(L"宋体");
    font.charset = 134;
    font.bold = true;
    style->setFont(font);
    ts->add(style, &styleId);
    style->close();
    ts->close();

    auto* bt = open<BlockTable>(db()->blockTableId(), OpenMode::Write);
    auto* rec = new BlockTableRecord;
    rec->setName(gbk(L"节点"));
    // The block holds, in append order, a line, the MARK definition and the hidden NOTE
    // definition. The read-back test opens inBlock[1] and inBlock[2] by this order.
    bt->add(rec, &blockId);
    auto* inner = new Line({0, 0, 0}, {1, 0, 0});
    rec->append(inner);
    inner->close();
    auto* def = new AttributeDefinition({0, 1, 0}, gbk(L"默认"), "MARK", gbk(L"请输入编号"), styleId);
    def->setHeight(2);
    def->setVerifiable(true);
    rec->append(def);
    def->close();
    auto* hiddenDef = new AttributeDefinition({0, 2, 0}, "x", "NOTE", "Note", styleId);
    hiddenDef->setInvisible(true);
    rec->append(hiddenDef);
    hiddenDef->close();
    rec->close();
    bt->close();

    auto* ds = open<DimStyleTable>(db()->dimStyleTableId(), OpenMode::Write);
    auto* dim = new DimStyleTableRecord;
    dim->setName(gbk(L"钢结构"));
    dim->setReal(DimVar::DIMASZ, 3.5);
    dim->setReal(DimVar::DIMTXT, 4);
    dim->setInteger(DimVar::DIMTAD, 1);
    dim->setInteger(DimVar::DIMCLRT, 3);
    dim->setText(DimVar::DIMPOST, "<> mm");
    dim->setIdValue(DimVar::DIMTXSTY, styleId);
    // Given as a block name here, DIMLDRBLK reads back as the id of that block.
    dim->setText(DimVar::DIMLDRBLK, gbk(L"节点"));
    ds->add(dim, &dimId);
    dim->close();
    ds->close();

    auto* ref = new BlockReference({10, 10, 0}, blockId);
    auto* a1 = new Attribute({10, 11, 0}, gbk(L"甲1"), "MARK", styleId);
    auto* a2 = new Attribute({10, 12, 0}, "hidden", "NOTE", styleId);
    a2->setInvisible(true);
    // The read-back test expects this attribute visible, verifiable and preset.
    a1->setFlags(false, true, true);
    ref->appendAttribute(a1);
    ref->appendAttribute(a2);
    append(ref);

    std::vector<double> bulges{0, 0.3, 0};
    auto* p2 = new Polyline2d(Polyline2d::CubicSpline, {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0}}, 1.5,
                              false, 0.5, 0.8, &bulges);
    // Vertex 1 gets widths 1 and 2, while vertex 2 keeps the defaults 0.5 and 0.8, as the
    // read-back test checks.
    p2->setWidthsAt(1, 1, 2);
    p2->setThickness(2);
    append(p2);
    append(new Polyline2d(Polyline2d::FitCurve, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 0, true));
    append(new Polyline3d(Polyline3d::QuadSpline, {{0, 0, 0}, {1, 0, 2}, {2, 3, 4}}, false));
    auto* lw = new Polyline;
    lw->addVertexAt(0, 0, 0, 0, 0.25, 0.5);
    lw->addVertexAt(1, 4, 0, 0.5, 1, 1);
    lw->addVertexAt(2, 4, 4);
    append(lw);
    auto* solid = new Solid3d;
    // Read back as faces, which the read-back test counts.
    solid->createBox(2, 2, 2);
    append(solid);
    auto* t = new Text({0, -5, 0}, gbk(L"说明"), styleId, 3, 0);
    t->setOblique(0.25);
    t->setThickness(0.5);
    append(t);
    auto* thick = new Line({0, 0, 0}, {3, 0, 0});
    thick->setThickness(2);
    append(thick);
    auto* ring = new Circle({9, 9, 0}, {0, 0, 1}, 2);
    ring->setThickness(1.5);
    append(ring);
    auto* layers = open<LayerTable>(db()->layerTableId(), OpenMode::Write);
    auto* locked = new LayerTableRecord;
    locked->setName("LOCKED");
    locked->setLocked(true);
    locked->setPlottable(false);
    locked->setColor(Color::fromRgb(10, 120, 230));
    layers->add(locked);
    locked->close();
    layers->close();
    // release hands each object to append, leaving the unique_ptr empty.
    for (auto& h : sampleHatches()) append(h.release());
    for (auto& d : sampleDimensions(dimId, styleId)) append(d.release());
    for (auto& l : sampleLeaders(gbk(L"节点"))) append(l.release());
    // Linetypes of different dash counts, one after the other.
    auto* lts = open<LinetypeTable>(db()->linetypeTableId(), OpenMode::Write);
    // The pattern length is the sum of absolute dash lengths: 5 + 2.5 + 0.2 + 2.5 = 10.2 for
    // CENTER2, and 3 + 1.5 = 4.5 for DASHED2.
    for (const auto& [name, dashes] : {std::pair<const char*, std::vector<double>>{"CENTER2", {5, -2.5, 0.2, -2.5}},
                                       std::pair<const char*, std::vector<double>>{"DASHED2", {3, -1.5}}}) {
      auto* lt = new LinetypeTableRecord;
      lt->setName(name);
      lt->setNumDashes(static_cast<int>(dashes.size()));
      double length = 0;
      for (std::size_t i = 0; i < dashes.size(); ++i) {
        lt->setDashLengthAt(static_cast<int>(i), dashes[i]);
        length += std::fabs(dashes[i]);
      }
      lt->setPatternLength(length);
      lts->add(lt);
      lt->close();
    }
    lts->close();
  }

  ObjectId styleId, blockId, dimId;
};

TEST_F(DxfKeepTest, WriteReadWriteGivesTheSameFile) {
  buildRichDrawing();
  std::string first = (dir / "first.dxf").string(), second = (dir / "second.dxf").string();
  ASSERT_TRUE(db()->saveDxf(first));
  Database back(false, true);
  ASSERT_TRUE(back.readDxf(first));
  ASSERT_TRUE(back.saveDxf(second));
  // groupsOf drops handles, owners and comments, so the two saves line up group for group.
  auto a = groupsOf(first), b = groupsOf(second);
  std::size_t n = std::min(a.size(), b.size());
  std::string kind;
  for (std::size_t i = 0; i < n; ++i) {
    // kind follows the latest group 0, so a failure names the entity or table entry it occurred
    // in.
    if (a[i].first == 0) kind = a[i].second;
    ASSERT_TRUE(a[i].first == b[i].first && sameValue(a[i].second, b[i].second))
        << "in " << kind << " at group " << i << ": " << a[i].first << " '" << a[i].second
        << "' then " << b[i].first << " '" << b[i].second << "'";
  }
  // The loop covers only the shorter file, so a file with extra groups at its end is caught here.
  EXPECT_EQ(a.size(), b.size());
  EXPECT_TRUE(errors().empty());
}

TEST_F(DxfKeepTest, HatchesComeBackWithTheirPatternLoopsAndLines) {
  // A second set built the same way. Those appended below are released into the drawing, so these
  // stay for the comparison.
  auto want = sampleHatches();
  for (auto& h : sampleHatches()) append(h.release());
  std::string file = (dir / "hatches.dxf").string();
  ASSERT_TRUE(db()->saveDxf(file));
  // The pattern's definition is written, not the lines it gives.
  auto groups = groupsOf(file);
  EXPECT_EQ(std::count_if(groups.begin(), groups.end(),
                          [](const auto& g) { return g.first == 0 && g.second == "LINE"; }),
            0);
  // Each hatch has one seed point, inside its area (even-odd over its loops).
  std::vector<Point3> seeds;
  // A seed count of 1 (group 98) is followed by the seed's 10 and 20 values. Handles are filtered
  // out, so these groups sit next to each other.
  for (std::size_t i = 0; i + 2 < groups.size(); ++i)
    if (groups[i].first == 98 && groups[i].second == "1" && groups[i + 1].first == 10)
      seeds.push_back({std::stod(groups[i + 1].second), std::stod(groups[i + 2].second), 0});
  ASSERT_EQ(seeds.size(), want.size());
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    bool inside = false;
    // Even-odd ray casting over every loop: each edge crossing the horizontal ray to the right of
    // the seed flips inside. k starts at the last vertex, so the closing edge is counted. For the
    // solid hatch, a seed inside the 2×2 hole crosses both squares and ends outside.
    for (const auto& r : want[i]->loopRings())
      for (std::size_t j = 0, k = r.size() - 1; j < r.size(); k = j++)
        if ((r[j].y > seeds[i].y) != (r[k].y > seeds[i].y) &&
            seeds[i].x < (r[k].x - r[j].x) * (seeds[i].y - r[j].y) / (r[k].y - r[j].y) + r[j].x)
          inside = !inside;
    EXPECT_TRUE(inside) << want[i]->patternName() << " seed " << seeds[i].x << "," << seeds[i].y;
  }
  Database back(false, true);
  ASSERT_TRUE(back.readDxf(file));
  auto ents = openAll(back);
  // Model space holds only the four hatches, so each position matches the same position in want.
  ASSERT_EQ(ents.size(), want.size());
  for (std::size_t i = 0; i < ents.size(); ++i) {
    SCOPED_TRACE(want[i]->patternName());
    auto* h = dynamic_cast<Hatch*>(ents[i]);
    ASSERT_NE(h, nullptr);
    const Hatch& w = *want[i];
    EXPECT_EQ(h->patternType(), w.patternType());
    EXPECT_EQ(h->patternName(), w.patternName());
    EXPECT_EQ(h->isSolidFill(), w.isSolidFill());
    EXPECT_EQ(h->hatchStyle(), w.hatchStyle());
    EXPECT_DOUBLE_EQ(h->elevation(), w.elevation());
    ASSERT_EQ(h->numLoops(), w.numLoops());
    for (int k = 0; k < h->numLoops(); ++k) {
      HatchLoop a, b;
      h->loopAt(k, a);
      w.loopAt(k, b);
      EXPECT_EQ(a.isPolyline, b.isPolyline);
      EXPECT_EQ(a.type, b.type);
      EXPECT_EQ(a.vertices.size(), b.vertices.size());
      EXPECT_EQ(a.bulges.size(), b.bulges.size());
      ASSERT_EQ(a.edges.size(), b.edges.size());
      for (std::size_t j = 0; j < a.edges.size(); ++j) {
        EXPECT_EQ(a.edges[j].kind, b.edges[j].kind);
        EXPECT_EQ(a.edges[j].counterClockwise, b.edges[j].counterClockwise);
        EXPECT_EQ(a.edges[j].fitPoints.size(), b.edges[j].fitPoints.size());
      }
    }
    double areaA, areaB;
    h->area(areaA);
    w.area(areaB);
    EXPECT_NEAR(areaA, areaB, 1e-9);
    ASSERT_EQ(h->numPatternDefinitions(), w.numPatternDefinitions());
    for (int k = 0; k < h->numPatternDefinitions(); ++k) {
      PatternLine a, b;
      h->patternDefinitionAt(k, a);
      w.patternDefinitionAt(k, b);
      EXPECT_NEAR(a.angle, b.angle, 1e-12);
      expectNear(a.base, b.base, 1e-12);
      // The offsets are vectors; adding them to the origin lets the point comparison check them.
      expectNear(Point3() + a.offset, Point3() + b.offset, 1e-12);
    }
    // Evaluated again on reading, the pattern gives the same lines.
    ASSERT_EQ(h->numHatchLines(), w.numHatchLines());
    for (int k = 0; k < h->numHatchLines(); ++k) {
      Point3 a0, a1, b0, b1;
      h->hatchLineAt(k, a0, a1);
      w.hatchLineAt(k, b0, b1);
      expectNear(a0, b0, 1e-9);
      expectNear(a1, b1, 1e-9);
    }
  }
  for (Entity* e : ents) e->close();
  EXPECT_TRUE(errors().empty());
}

// An independent reader's audit finds nothing to mend in the files the host
// writes: the rich drawing, the same read back and saved again, and a
// drawing of hatches, dimensions and leaders read from a file and saved.
TEST_F(DxfKeepTest, AnIndependentAuditFindsNothingToMend) {
  std::string python = pythonWithEzdxf();
  if (python.empty()) GTEST_SKIP() << "python3 with ezdxf is not available";
  buildRichDrawing();
  const std::string rich = (dir / "rich.dxf").string(), again = (dir / "again.dxf").string(),
                    other = (dir / "other.dxf").string();
  ASSERT_TRUE(db()->saveDxf(rich));
  Database back(false, true);
  ASSERT_TRUE(back.readDxf(rich));
  ASSERT_TRUE(back.saveDxf(again));
  Database fixture(false, true);
  // Built from a file, these objects are made by the reader rather than in code, and then saved.
  ASSERT_TRUE(fixture.readDxf(QB_TEST_DATA "/hatch_dimension_leader.dxf"));
  ASSERT_TRUE(fixture.saveDxf(other));
  const std::string out = (dir / "audit.txt").string();
  // QB_TEST_DATA is a string literal, joined at compile time with the literals on either side of
  // it.
  const std::string cmd = python + " " QB_TEST_DATA "/ezdxf_report.py " + out + " " + rich + " " + again + " " +
                          other + " 2>" + out + ".err";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(out);
  std::string file;
  int audited = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("FILE ", 0) == 0) file = line;
    if (line.rfind("AUDIT ", 0) == 0) {
      ++audited;
      // Each AUDIT line must read exactly "AUDIT 0 0". file holds the most recent FILE line, so a
      // failure names the file.
      EXPECT_EQ(line, "AUDIT 0 0") << file;
    }
    EXPECT_NE(line.rfind("ISSUE ", 0), 0u) << file << ": " << line;
  }
  // One AUDIT line per file written, and three files were written.
  EXPECT_EQ(audited, 3);
}

TEST_F(DxfKeepTest, DimensionsComeBackAsTheirClassWithTheirPicturesInBlocks) {
  buildRichDrawing();
  // buildRichDrawing has already appended an identical set, so want serves as the expected values
  // in model space order.
  auto want = sampleDimensions(dimId, styleId);
  std::string file = (dir / "dims.dxf").string();
  ASSERT_TRUE(db()->saveDxf(file));
  auto groups = groupsOf(file);
  EXPECT_EQ(std::count_if(groups.begin(), groups.end(),
                          [](const auto& g) { return g.first == 0 && g.second == "DIMENSION"; }),
            static_cast<long>(want.size()));
  Database back(false, true);
  ASSERT_TRUE(back.readDxf(file));
  std::vector<Dimension*> dims;
  auto ents = openAll(back);
  for (Entity* e : ents)
    if (auto* d = dynamic_cast<Dimension*>(e)) dims.push_back(d);
  ASSERT_EQ(dims.size(), want.size());
  for (std::size_t i = 0; i < dims.size(); ++i) {
    Dimension& w = *want[i];
    Dimension& d = *dims[i];
    SCOPED_TRACE(w.isA()->name);
    EXPECT_EQ(d.isA(), w.isA());
    double a, b;
    ASSERT_EQ(d.measurement(a), Status::Ok);
    ASSERT_EQ(w.measurement(b), Status::Ok);
    EXPECT_NEAR(a, b, 1e-9);
    EXPECT_EQ(d.dimensionText(), w.dimensionText());
    // Styles are compared by name, because ids differ between databases. A null style reads back
    // as "Standard".
    EXPECT_EQ(back.recordName(d.dimensionStyle()),
              w.dimensionStyle().isNull() ? std::string("Standard") : db()->recordName(w.dimensionStyle()));
    EXPECT_EQ(d.isUsingDefaultTextPosition(), w.isUsingDefaultTextPosition());
    EXPECT_NEAR(d.textRotation(), w.textRotation(), 1e-12);
    for (DimVar v : {DimVar::DIMTXT, DimVar::DIMTAD, DimVar::DIMPOST, DimVar::DIMTXSTY, DimVar::DIMBLK})
      EXPECT_EQ(d.isOverridden(v), w.isOverridden(v));
    DimValues va = d.effectiveValues(), vb = w.effectiveValues();
    // The effective text style and DIMBLK combine overrides with the style, so the overrides of
    // index 4 and index 5 are checked through them.
    EXPECT_EQ(back.recordName(va.id(DimVar::DIMTXSTY)), db()->recordName(vb.id(DimVar::DIMTXSTY)));
    EXPECT_EQ(va.text(DimVar::DIMBLK), vb.text(DimVar::DIMBLK));
    EXPECT_DOUBLE_EQ(va.real(DimVar::DIMTXT), vb.real(DimVar::DIMTXT));
    // Drawn alike: the same extents and the same text.
    Extents3d ea, eb;
    ASSERT_EQ(d.geomExtents(ea), Status::Ok);
    ASSERT_EQ(w.geomExtents(eb), Status::Ok);
    expectNear(ea.min, eb.min, 1e-9);
    expectNear(ea.max, eb.max, 1e-9);
    EXPECT_EQ(d.displayText(), w.displayText());
  }
  for (Entity* e : ents) e->close();
  EXPECT_TRUE(errors().empty());
}

TEST_F(DxfKeepTest, LeadersComeBackWithTheirVerticesAndArrows) {
  buildRichDrawing();
  // A separate identical set for comparison with the leaders buildRichDrawing appended.
  auto want = sampleLeaders(gbk(L"节点"));
  std::string file = (dir / "leaders.dxf").string();
  ASSERT_TRUE(db()->saveDxf(file));
  Database back(false, true);
  ASSERT_TRUE(back.readDxf(file));
  std::vector<Leader*> leaders;
  auto ents = openAll(back);
  for (Entity* e : ents)
    if (auto* l = dynamic_cast<Leader*>(e)) leaders.push_back(l);
  ASSERT_EQ(leaders.size(), want.size());
  for (std::size_t i = 0; i < leaders.size(); ++i) {
    SCOPED_TRACE(i);
    const Leader& w = *want[i];
    const Leader& l = *leaders[i];
    ASSERT_EQ(l.numVertices(), w.numVertices());
    for (int k = 0; k < l.numVertices(); ++k) {
      Point3 a, b;
      l.vertexAt(k, a);
      w.vertexAt(k, b);
      expectNear(a, b, 1e-12);
    }
    EXPECT_EQ(l.hasArrowHead(), w.hasArrowHead());
    EXPECT_EQ(l.isSplined(), w.isSplined());
    EXPECT_EQ(l.arrowBlock(), w.arrowBlock());
    EXPECT_DOUBLE_EQ(l.arrowSize(), w.arrowSize());
  }
  for (Entity* e : ents) e->close();
  EXPECT_TRUE(errors().empty());
}

TEST_F(DxfKeepTest, ReadBackHoldsStylesAttributesAndWidths) {
  buildRichDrawing();
  std::string file = (dir / "rich.dxf").string();
  ASSERT_TRUE(db()->saveDxf(file));
  Database back(false, true);
  ASSERT_TRUE(back.readDxf(file));

  auto* style = open<TextStyleTableRecord>(back.textStyleId(gbk(L"仿宋")));
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->fileName(), "romans.shx");
  EXPECT_EQ(style->bigFontFileName(), "gbcbig.shx");
  EXPECT_DOUBLE_EQ(style->xScale(), 0.7);
  EXPECT_EQ(style->font().typeface, gbk(L"宋体"));
  EXPECT_EQ(style->font().charset, 134);
  EXPECT_TRUE(style->font().bold);
  style->close();

  auto* dim = open<DimStyleTableRecord>(back.dimStyleId(gbk(L"钢结构")));
  ASSERT_NE(dim, nullptr);
  EXPECT_DOUBLE_EQ(dim->real(DimVar::DIMASZ), 3.5);
  EXPECT_DOUBLE_EQ(dim->real(DimVar::DIMTXT), 4);
  EXPECT_EQ(dim->integer(DimVar::DIMTAD), 1);
  EXPECT_EQ(dim->integer(DimVar::DIMCLRT), 3);
  EXPECT_EQ(dim->text(DimVar::DIMPOST), "<> mm");
  EXPECT_EQ(dim->idValue(DimVar::DIMTXSTY), back.textStyleId(gbk(L"仿宋")));
  EXPECT_EQ(dim->idValue(DimVar::DIMLDRBLK), back.blockId(gbk(L"节点")));
  dim->close();

  auto* block = open<BlockTableRecord>(back.blockId(gbk(L"节点")));
  std::vector<ObjectId> inBlock = block->entityIds();
  block->close();
  // The line, the MARK definition and the NOTE definition, in the order they were appended.
  ASSERT_EQ(inBlock.size(), 3u);
  auto* def = open<AttributeDefinition>(inBlock[1]);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->tag(), "MARK");
  EXPECT_EQ(def->prompt(), gbk(L"请输入编号"));
  EXPECT_EQ(def->textString(), gbk(L"默认"));
  EXPECT_TRUE(def->isVerifiable());
  EXPECT_DOUBLE_EQ(def->height(), 2);
  def->close();
  auto* hiddenDef = open<AttributeDefinition>(inBlock[2]);
  EXPECT_TRUE(hiddenDef->isInvisible());
  hiddenDef->close();

  auto ents = openAll(back);
  std::map<std::string, int> kinds;
  for (Entity* e : ents) ++kinds[e->isA()->name];
  EXPECT_GT(kinds["Face"], 0);  // the solid as faces
  for (Entity* e : ents) {
    if (auto* r = dynamic_cast<BlockReference*>(e)) {
      auto ids = r->attributeIds();
      ASSERT_EQ(ids.size(), 2u);
      auto* a1 = open<Attribute>(ids[0]);
      EXPECT_EQ(a1->tag(), "MARK");
      EXPECT_EQ(a1->textString(), gbk(L"甲1"));
      EXPECT_FALSE(a1->isInvisible());
      EXPECT_TRUE(a1->isVerifiable());
      EXPECT_TRUE(a1->isPreset());
      a1->close();
      auto* a2 = open<Attribute>(ids[1]);
      EXPECT_TRUE(a2->isInvisible());
      a2->close();
    } else if (auto* p2 = dynamic_cast<Polyline2d*>(e)) {
      // The FitCurve polyline has no widths to check.
      if (p2->polyType() == Polyline2d::FitCurve) continue;
      EXPECT_EQ(p2->polyType(), Polyline2d::CubicSpline);
      EXPECT_DOUBLE_EQ(p2->defaultStartWidth(), 0.5);
      EXPECT_DOUBLE_EQ(p2->defaultEndWidth(), 0.8);
      EXPECT_DOUBLE_EQ(p2->thickness(), 2);
      auto ids = p2->vertexIds();
      ASSERT_EQ(ids.size(), 4u);
      double sw, ew;
      auto* v = open<PolylineVertex>(ids[1]);
      v->widths(sw, ew);
      v->close();
      EXPECT_DOUBLE_EQ(sw, 1);
      EXPECT_DOUBLE_EQ(ew, 2);
      v = open<PolylineVertex>(ids[2]);
      v->widths(sw, ew);
      v->close();
      EXPECT_DOUBLE_EQ(sw, 0.5);
      EXPECT_DOUBLE_EQ(ew, 0.8);
    } else if (auto* p3 = dynamic_cast<Polyline3d*>(e)) {
      EXPECT_EQ(p3->polyType(), Polyline3d::QuadSpline);
    } else if (auto* t = dynamic_cast<Text*>(e)) {
      EXPECT_NEAR(t->oblique(), 0.25, 1e-12);
      EXPECT_DOUBLE_EQ(t->thickness(), 0.5);
    } else if (auto* l = dynamic_cast<Line*>(e)) {
      EXPECT_DOUBLE_EQ(l->thickness(), 2);
    } else if (auto* c = dynamic_cast<Circle*>(e)) {
      EXPECT_DOUBLE_EQ(c->thickness(), 1.5);
    } else if (auto* lw = dynamic_cast<Polyline*>(e)) {
      double sw, ew;
      lw->widthsAt(0, sw, ew);
      EXPECT_DOUBLE_EQ(sw, 0.25);
      EXPECT_DOUBLE_EQ(ew, 0.5);
      lw->widthsAt(1, sw, ew);
      EXPECT_DOUBLE_EQ(sw, 1);
    }
  }
  for (Entity* e : ents) e->close();

  auto* locked = open<LayerTableRecord>(back.layerId("LOCKED"));
  ASSERT_NE(locked, nullptr);
  EXPECT_TRUE(locked->isLocked());
  EXPECT_FALSE(locked->isPlottable());
  EXPECT_EQ(locked->color().value(), Color::fromRgb(10, 120, 230).value());
  locked->close();

  // The handle seed lies above every handle of the file.
  std::vector<unsigned long> handles;
  unsigned long seed = 0;
  handlesOf(file, handles, seed);
  ASSERT_FALSE(handles.empty());
  // The seed lies above every handle, so objects made after reading get handles the file does not
  // already use.
  EXPECT_GT(seed, *std::max_element(handles.begin(), handles.end()));
  EXPECT_TRUE(errors().empty());
}

TEST_F(DxfKeepTest, AnIndependentReaderAuditsTheFileClean) {
  std::string python = pythonWithEzdxf();
  if (python.empty()) GTEST_SKIP() << "python3 with ezdxf is not available";
  buildRichDrawing();
  std::string file = (dir / "audit.dxf").string(), out = (dir / "audit.txt").string();
  ASSERT_TRUE(db()->saveDxf(file));
  std::string py = (dir / "audit.py").string();
  std::ofstream(py) << "import ezdxf,sys\n"
                       "doc=ezdxf.readfile(sys.argv[1])\n"
                       "a=doc.audit()\n"
                       "st=doc.styles.get(sys.argv[3])\n"
                       "msp=doc.modelspace()\n"
                       "ins=[e for e in msp if e.dxftype()=='INSERT'][0]\n"
                       "open(sys.argv[2],'w',encoding='utf-8').write('\\n'.join([\n"
                       "  str(len(a.errors)), st.dxf.font+'|'+st.dxf.bigfont,\n"
                       "  '|'.join(sorted(d.dxf.name for d in doc.dimstyles)),\n"
                       "  '|'.join(a.dxf.tag+'='+a.dxf.text for a in ins.attribs),\n"
                       "  '|'.join(e.dxf.tag for e in doc.blocks.get(sys.argv[4]) if e.dxftype()=='ATTDEF'),\n"
                       "  '|'.join(sorted(set(t.dxf.style for d in msp.query('DIMENSION') if d.dxf.dimstyle==sys.argv[5]\n"
                       "    for t in doc.blocks.get(d.dxf.geometry) if t.dxftype()=='TEXT'))),\n"
                       "  '|'.join(sorted(e.dxftype() for e in msp if e.dxftype() in ('HATCH','DIMENSION','LEADER')))])+'\\n')\n";
  // The names as UTF-8 arguments: ezdxf reads the file's GBK names as text.
  std::string cmd = python + " " + py + " " + file + " " + out + " 仿宋 节点 钢结构 2>" + out + ".err";
  // On failure, the lambda reads the script's stderr into the message.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << [&] {
    std::ifstream e(out + ".err");
    return std::string((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
  }();
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "0");  // no audit errors
  EXPECT_EQ(lines[1], "romans.shx|gbcbig.shx");
  EXPECT_EQ(lines[2], "Standard|钢结构");
  EXPECT_EQ(lines[3], "MARK=甲1|NOTE=hidden");
  EXPECT_EQ(lines[4], "MARK|NOTE");
  // A dimension's texts carry its style's text style.
  EXPECT_EQ(lines[5], "仿宋");
  // 7 dimensions, 4 hatches and 3 leaders, matching the counts of sampleDimensions, sampleHatches
  // and sampleLeaders.
  EXPECT_EQ(lines[6], "DIMENSION|DIMENSION|DIMENSION|DIMENSION|DIMENSION|DIMENSION|DIMENSION|HATCH|HATCH|HATCH|HATCH|LEADER|LEADER|LEADER");
}

TEST_F(DxfTest, AttributesJoinOnlyTheReferenceTheyFollow) {
  // Block B with an attribute definition; a reference to B with one
  // attribute, then a reference to a missing block with another.
  const char* pairs[] = {
      "0", "SECTION", "2", "BLOCKS",
      "0", "BLOCK", "8", "0", "2", "B", "70", "2", "10", "0", "20", "0", "30", "0",
      "0", "ATTDEF", "8", "0", "10", "1", "20", "2", "30", "0", "40", "2.5", "1", "d", "3", "Ask", "2", "T", "70", "0",
      "0", "ENDBLK", "8", "0",
      "0", "ENDSEC",
      "0", "SECTION", "2", "ENTITIES",
      "0", "INSERT", "8", "0", "66", "1", "2", "B", "10", "5", "20", "5", "30", "0",
      "0", "ATTRIB", "8", "0", "10", "6", "20", "7", "30", "0", "40", "2.5", "1", "v1", "2", "T", "70", "0",
      "0", "SEQEND", "8", "0",
      "0", "INSERT", "8", "0", "66", "1", "2", "NOPE", "10", "9", "20", "9", "30", "0",
      "0", "ATTRIB", "8", "0", "10", "9", "20", "9", "30", "0", "40", "2.5", "1", "stray", "2", "T", "70", "0",
      "0", "SEQEND", "8", "0",
      "0", "ENDSEC", "0", "EOF"};
  // Each pair of entries becomes a group code line and a value line, with codes unpadded.
  std::string file = (dir / "attribs.dxf").string();
  {
    std::ofstream out(file);
    for (const char* p : pairs) out << p << "\n";
  }
  Database back(true, true);
  ASSERT_TRUE(back.readDxf(file));
  auto* block = open<BlockTableRecord>(back.blockId("B"));
  std::vector<ObjectId> inBlock = block->entityIds();
  block->close();
  ASSERT_EQ(inBlock.size(), 1u);
  auto* def = open<AttributeDefinition>(inBlock[0]);
  EXPECT_EQ(def->prompt(), "Ask");
  cadtest::expectNear(def->position(), {1, 2, 0});
  def->close();
  auto ents = openAll(back);
  // The reference to the missing block NOPE is not kept, and its stray attribute does not join the
  // reference before it.
  ASSERT_EQ(ents.size(), 1u);
  auto* ref = dynamic_cast<BlockReference*>(ents[0]);
  ASSERT_NE(ref, nullptr);
  auto ids = ref->attributeIds();
  // B's reference carries only its own attribute "v1".
  ASSERT_EQ(ids.size(), 1u);
  auto* a = open<Attribute>(ids[0]);
  EXPECT_EQ(a->textString(), "v1");
  a->close();
  ref->close();
  EXPECT_TRUE(errors().empty());
}

// Values that no file can hold: the entity is left out and reported, the
// rest of the drawing is saved.
struct BadValue {
  const char* name;
  double value;
};

// Each case puts one value that cannot be saved into three entities.
class DxfBadValueTest : public DxfTest, public ::testing::WithParamInterface<BadValue> {};

TEST_P(DxfBadValueTest, EntityIsSkippedAndTheRestSaved) {
  const double v = GetParam().value;
  appendLine({0, 0, 0}, {1, 2, 0});
  // The line, the first circle and the text carry v. The first line and the last circle have
  // finite values and are saved.
  ObjectId bad = appendLine({0, 0, 0}, {v, 1, 0});
  append(new Circle({v, 0, 0}, {0, 0, 1}, 1));
  auto* text = new Text({0, 0, 0}, "far", ObjectId(), 2.5, 0);
  text->setPosition({0, v, 0});
  append(text);
  append(new Circle({3, 3, 0}, {0, 0, 1}, 1));
  std::string file = (dir / "bad.dxf").string();
  ASSERT_TRUE(db()->saveDxf(file));
  auto reports = host().transcript().texts(Transcript::Kind::Error);
  // One report for each entity left out.
  ASSERT_EQ(reports.size(), 3u);  // the line, the circle and the text
  EXPECT_NE(reports[0].find("not saved"), std::string::npos);
  (void)bad;
  Database back(true, true);
  ASSERT_TRUE(back.readDxf(file));
  auto ents = openAll(back);
  // Only the two good entities are saved, in their order.
  ASSERT_EQ(ents.size(), 2u);
  EXPECT_TRUE(ents[0]->isKindOf(Line::desc()));
  EXPECT_TRUE(ents[1]->isKindOf(Circle::desc()));
  for (Entity* e : ents) e->close();
}

// Values near and above the double range (1e238 to 1e300), negative, infinite and NaN. Each case
// is named so it appears as Values/DxfBadValueTest...
INSTANTIATE_TEST_SUITE_P(Values, DxfBadValueTest,
                         ::testing::Values(BadValue{"Huge", 1e238}, BadValue{"Enormous", 1e300},
                                           BadValue{"NegativeHuge", -1e250},
                                           BadValue{"Infinite", INFINITY}, BadValue{"NotANumber", NAN}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DxfTest, HugeTableValuesDoNotBreakTheFile) {
  auto* lts = open<LinetypeTable>(db()->linetypeTableId(), OpenMode::Write);
  auto* lt = new LinetypeTableRecord;
  lt->setName("FAR");
  lt->setNumDashes(2);
  lt->setDashLengthAt(0, 1e238);
  lt->setDashLengthAt(1, -1);
  // NaN is refused, so dash 1 keeps -1.
  EXPECT_EQ(lt->setDashLengthAt(1, NAN), Status::InvalidInput);
  lts->add(lt);
  lt->close();
  lts->close();
  auto* ds = open<DimStyleTable>(db()->dimStyleTableId(), OpenMode::Write);
  auto* dim = new DimStyleTableRecord;
  dim->setName("BIG");
  // Accepted in memory, but left out of the file (see the check below), so it reads back as the
  // default.
  dim->setReal(DimVar::DIMSCALE, 1e238);
  // Infinity is refused at once.
  EXPECT_EQ(dim->setReal(DimVar::DIMASZ, INFINITY), Status::InvalidInput);
  dim->setReal(DimVar::DIMTXT, 7);
  ds->add(dim);
  dim->close();
  ds->close();
  ASSERT_EQ(db()->setTextsize(1e300), Status::Ok);
  auto* bt = open<BlockTable>(db()->blockTableId(), OpenMode::Write);
  auto* far = new BlockTableRecord;
  far->setName("FARBLOCK");
  // A block whose origin is 1e250 in x.
  far->setOrigin({1e250, 0, 0});
  bt->add(far);
  far->close();
  bt->close();
  appendLine({0, 0, 0}, {1, 1, 0});
  std::string file = (dir / "tables.dxf").string();
  ASSERT_TRUE(db()->saveDxf(file));
  Database back(true, true);
  // The file still reads, and the table entries with finite values survive.
  ASSERT_TRUE(back.readDxf(file));
  EXPECT_FALSE(back.linetypeId("FAR").isNull());
  auto* rec = open<DimStyleTableRecord>(back.dimStyleId("BIG"));
  ASSERT_NE(rec, nullptr);
  EXPECT_DOUBLE_EQ(rec->real(DimVar::DIMTXT), 7);
  EXPECT_DOUBLE_EQ(rec->real(DimVar::DIMSCALE), DimValues().real(DimVar::DIMSCALE));  // left out
  rec->close();
  auto ents = openAll(back);
  // Model space holds only the one ordinary line.
  EXPECT_EQ(ents.size(), 1u);
  for (Entity* e : ents) e->close();
}

TEST_F(DxfTest, DamagedFilesGiveFalse) {
  buildDrawing();
  std::string good = (dir / "good.dxf").string();
  ASSERT_TRUE(db()->saveDxf(good));
  std::ifstream in(good, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each says what is wrong (the reason a user is shown).
  struct Case {
    const char* name;
    std::string content;
    const char* says;
  };
  // Each says a substring that the read error must contain. The truncated file is cut at half its
  // length. The missing-EOF file is cut just before "EOF", so it ends after a code with no value.
  // The binary junk is 13 bytes, with explicit length so its bytes are kept.
  const Case cases[] = {
      {"empty", "", "empty"},
      {"truncated", all.substr(0, all.size() / 2), "ends"},
      {"not a group code", "  0\nSECTION\nabc\nHEADER\n  0\nEOF\n", "line 3 is not a group code"},
      {"binary junk", std::string("\x01\x02\xff\xfe garbage\n", 13), "line 1 is not a group code"},
      {"odd line count", "  0\nSECTION\n  2\n", "ends inside a group"},
      {"missing EOF", all.substr(0, all.rfind("EOF")), "ends"},
      {"absurd knot count", "  0\nSECTION\n  2\nENTITIES\n  0\nSPLINE\n 72\n2147483647\n  0\nENDSEC\n  0\nEOF\n",
       "count exceeds"},
      {"negative vertex count", "  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n 90\n-4\n  0\nENDSEC\n  0\nEOF\n",
       "count"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string f = (dir / "bad.dxf").string();
    // Binary mode keeps the bytes as written. Each case overwrites the same file.
    std::ofstream(f, std::ios::binary) << c.content;
    Database d(true, true);
    EXPECT_FALSE(d.readDxf(f));
    EXPECT_NE(d.readError().find(c.says), std::string::npos) << d.readError();
  }
  Database d(true, true);
  EXPECT_FALSE(d.readDxf((dir / "missing.dxf").string()));
  EXPECT_NE(d.readError().find("cannot be opened"), std::string::npos) << d.readError();
  EXPECT_TRUE(errors().empty());
  // Saving into a folder that does not exist fails.
  EXPECT_FALSE(db()->saveDxf((dir / "no/such/folder/x.dxf").string()));
}

TEST_F(DxfTest, ModelSpaceRendersToPng) {
  buildDrawing();
  std::string file = (dir / "picture.png").string();
  ASSERT_TRUE(db()->renderPng(file, 200, 150));
  std::ifstream in(file, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  // A PNG signature starts with one byte and then "PNG".
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_TRUE(errors().empty());
}

// Blocks that insert themselves, directly or through another block: the read
// leaves the closing insert out and reports the file (false, and an error);
// what was read is measured, drawn and saved without end.
TEST_F(DxfTest, BlocksInsertingThemselvesAreRefusedWhenRead) {
  for (const char* name : {"self_insert.dxf", "mutual_insert.dxf"}) {
    SCOPED_TRACE(name);
    // The host is reset per file, so errors reported for the previous file do not count for this
    // one.
    host().reset();
    Database d(true, true);
    EXPECT_FALSE(d.readDxf(std::string(QB_TEST_DATA "/") + name));
    // The user's file is at fault: a plain error, not a discipline error.
    EXPECT_TRUE(errors().empty());
    EXPECT_NE(d.readError().find("inserts itself"), std::string::npos) << d.readError();
    EXPECT_FALSE(host().transcript().texts(TranscriptEntry::Kind::Error).empty());
    // In each file, the name of a block on the loop.
    const ObjectId loop = d.blockId(std::string(name) == "self_insert.dxf" ? "LOOP" : "A");
    ASSERT_FALSE(loop.isNull());
    EXPECT_FALSE(BlockReference::blockReaches(loop, ObjectId()));
    BlockTableRecord* ms = nullptr;
    ASSERT_EQ(d.openAs(d.modelSpaceId(), OpenMode::Read, ms), Status::Ok);
    const std::vector<ObjectId> ids = ms->entityIds();
    ms->close();
    // Every kept entity can be measured, so the read left no cycle for the measurement to follow
    // without end.
    for (const ObjectId& id : ids) {
      Entity* e = nullptr;
      ASSERT_EQ(d.openAs(id, OpenMode::Read, e), Status::Ok);
      Extents3d box;
      EXPECT_EQ(e->geomExtents(box), Status::Ok);
      e->close();
    }
    EXPECT_TRUE(d.renderPng((dir / "loop.png").string(), 100, 80));
    EXPECT_TRUE(d.saveDxf((dir / "loop.dxf").string()));
  }
}

// Thirty blocks, each inserting the previous one twice: 2^30 lines when
// expanded. Measuring and drawing use each block's cached box and picture.
TEST_F(DxfTest, DeeplyNestedInsertsAreMeasuredAndDrawnFromTheBlockCaches) {
  Database d(true, true);
  ASSERT_TRUE(d.readDxf(QB_TEST_DATA "/nested_doubling.dxf"));
  BlockTableRecord* ms = nullptr;
  ASSERT_EQ(d.openAs(d.modelSpaceId(), OpenMode::Read, ms), Status::Ok);
  const std::vector<ObjectId> ids = ms->entityIds();
  ms->close();
  ASSERT_EQ(ids.size(), 1u);
  BlockReference* ref = nullptr;
  ASSERT_EQ(d.openAs(ids[0], OpenMode::Read, ref), Status::Ok);
  Extents3d box;
  // Measured from the block caches. Expanding would mean 2^30 lines.
  ASSERT_EQ(ref->geomExtents(box), Status::Ok);
  ref->close();
  expectNear(box.min, {0, 0, 0});
  expectNear(box.max, {1, 30, 0});
  EXPECT_TRUE(d.renderPng((dir / "nested.png").string(), 100, 80));
  EXPECT_TRUE(d.saveDxf((dir / "nested.dxf").string()));
  EXPECT_TRUE(errors().empty());
}

// Made in code: a reference that would make a block reach itself is refused
// by append and by setBlockTableRecord; the cached extents follow changes of
// the block's entities.
TEST_F(DxfTest, BlocksInsertingThemselvesAreRefusedWhenMade) {
  BlockTable* blocks = open<BlockTable>(db()->blockTableId(), OpenMode::Write);
  ObjectId a, b;
  auto* recA = new BlockTableRecord;
  recA->setName("A");
  ASSERT_EQ(blocks->add(recA, &a), Status::Ok);
  auto* recB = new BlockTableRecord;
  recB->setName("B");
  ASSERT_EQ(blocks->add(recB, &b), Status::Ok);
  blocks->close();
  ObjectId lineId;
  auto* line = new Line({0, 0, 0}, {2, 0, 0});
  ASSERT_EQ(recA->append(line, &lineId), Status::Ok);
  line->close();
  auto* self = new BlockReference({0, 0, 0}, a);
  // A refused append leaves self with the caller, hence the delete.
  EXPECT_EQ(recA->append(self), Status::InvalidInput);
  delete self;
  ObjectId inB;
  auto* toA = new BlockReference({0, 0, 0}, a);
  ASSERT_EQ(recB->append(toA, &inB), Status::Ok);
  toA->close();
  auto* back = new BlockReference({0, 0, 0}, b);
  // B already references A, so a reference to B inside A would make A reach itself through B.
  EXPECT_EQ(recA->append(back), Status::InvalidInput);
  delete back;
  // A reference in A first pointing elsewhere, then turned towards B.
  ObjectId other;
  blocks = open<BlockTable>(db()->blockTableId(), OpenMode::Write);
  auto* recC = new BlockTableRecord;
  recC->setName("C");
  ASSERT_EQ(blocks->add(recC, &other), Status::Ok);
  recC->close();
  blocks->close();
  ObjectId turned;
  auto* toC = new BlockReference({0, 0, 0}, other);
  ASSERT_EQ(recA->append(toC, &turned), Status::Ok);
  // Refused, and the reference keeps its old target C.
  EXPECT_EQ(toC->setBlockTableRecord(b), Status::InvalidInput);
  EXPECT_EQ(toC->blockTableRecord(), other);
  toC->close();
  recA->close();
  recB->close();

  ObjectId placed = append(new BlockReference({10, 0, 0}, b));
  auto extentsOf = [&] {
    BlockReference* r = open<BlockReference>(placed);
    Extents3d box;
    EXPECT_EQ(r->geomExtents(box), Status::Ok);
    r->close();
    return box;
  };
  // B holds a reference to A, whose line runs to (2,0). Placed at (10,0), this gives a maximum of
  // (12,0,0).
  expectNear(extentsOf().max, {12, 0, 0});
  Line* l = open<Line>(lineId, OpenMode::Write);
  l->setEndPoint({5, 1, 0});
  l->close();
  // The line's end moves to (5,1), so the cached extents follow: 10 + 5 = 15 in x, and 1 in y.
  expectNear(extentsOf().max, {15, 1, 0});
  EXPECT_TRUE(errors().empty());
}

// A reference draws what its fully exploded entities draw: nested blocks go
// through their cached pictures, turned and scaled by both placements.
TEST_F(DxfTest, NestedPicturesDrawWhatTheExplodedEntitiesDraw) {
  // Keeps every polyline drawn, so the two drawings can be compared point for point.
  struct Collect : DrawContext {
    std::vector<std::vector<Point3>> lines;
    void polyline(const std::vector<Point3>& points, bool) override { lines.push_back(points); }
  };
  BlockTable* blocks = open<BlockTable>(db()->blockTableId(), OpenMode::Write);
  ObjectId inner, outer;
  auto* recInner = new BlockTableRecord;
  recInner->setName("INNER");
  ASSERT_EQ(blocks->add(recInner, &inner), Status::Ok);
  auto* recOuter = new BlockTableRecord;
  recOuter->setName("OUTER");
  ASSERT_EQ(blocks->add(recOuter, &outer), Status::Ok);
  blocks->close();
  for (Entity* e : {static_cast<Entity*>(new Line({0, 0, 0}, {4, 0, 0})),
                    static_cast<Entity*>(new Line({4, 0, 0}, {0, 3, 0}))}) {
    ASSERT_EQ(recInner->append(e), Status::Ok);
    e->close();
  }
  recInner->close();
  auto* nested = new BlockReference({10, 0, 0}, inner);
  nested->setRotation(kPi / 6);
  nested->setScaleFactors({2, 2, 2});
  ASSERT_EQ(recOuter->append(nested), Status::Ok);
  nested->close();
  auto* own = new Line({0, -1, 0}, {12, -1, 0});
  ASSERT_EQ(recOuter->append(own), Status::Ok);
  own->close();
  recOuter->close();
  auto* top = new BlockReference({5, 5, 0}, outer);
  top->setRotation(kPi / 4);
  const ObjectId topId = append(top);

  BlockReference* ref = open<BlockReference>(topId);
  Collect drawn;
  ref->draw(drawn);
  std::vector<std::unique_ptr<Entity>> level1, flat;
  // Exploding one level gives the nested reference, turned and scaled by both placements, and
  // OUTER's own line. The nested reference is exploded again, so flat holds only lines.
  ASSERT_EQ(ref->explode(level1), Status::Ok);
  ref->close();
  for (auto& e : level1) {
    if (auto* r = dynamic_cast<BlockReference*>(e.get())) {
      std::vector<std::unique_ptr<Entity>> level2;
      ASSERT_EQ(r->explode(level2), Status::Ok);
      for (auto& x : level2) flat.push_back(std::move(x));
    } else {
      flat.push_back(std::move(e));
    }
  }
  Collect expected;
  for (auto& e : flat) e->draw(expected);
  ASSERT_EQ(drawn.lines.size(), expected.lines.size());
  // Both lists are sorted by their first point, rounded to 1e-6, so the order of drawing does not
  // matter.
  auto key = [](const std::vector<Point3>& l) {
    return std::make_pair(std::round(l.front().x * 1e6), std::round(l.front().y * 1e6));
  };
  std::sort(drawn.lines.begin(), drawn.lines.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
  std::sort(expected.lines.begin(), expected.lines.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
  for (std::size_t i = 0; i < drawn.lines.size(); ++i) {
    ASSERT_EQ(drawn.lines[i].size(), expected.lines[i].size());
    for (std::size_t j = 0; j < drawn.lines[i].size(); ++j) expectNear(drawn.lines[i][j], expected.lines[i][j], 1e-9);
  }
  EXPECT_TRUE(errors().empty());
}

}  // namespace
