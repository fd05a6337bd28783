// Drawings as other programs read them: layer states, line weights and
// units, a clean audit by an independent reader (ezdxf, when installed), and
// saves that replace a file whole or not at all.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "FileSizeLimit.h"
#include "os/codepage.h"
#include "fixture.h"

using namespace cad;
using cadtest::CadTest;
using cadtest::pythonWithEzdxf;
using cadtest::readAll;
using cadtest::gbk;
namespace fs = std::filesystem;

namespace {

// Fixture for every test below: SetUp gives each test its own empty temporary folder, and TearDown
// removes it. addLayer and ezdxfReport work on the database and on that folder. Tests that count
// the folder's entries rely on nothing else writing there.
class DxfExchange : public CadTest {
 protected:
  void SetUp() override {
    // The base SetUp runs before the folder is made, and the base TearDown runs after the folder
    // is gone, so the database outlives every file use.
    CadTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised suite and test names hold '/', for example "Cases/LayerStates" and "…/Shown";
    // replacing it keeps the folder one level deep.
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id and the full test name together keep concurrent runs and different cases from
    // sharing a folder.
    dir = fs::temp_directory_path() / ("qbcad_exchange_" + std::to_string(::getpid()) + "_" + name);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The error_code overload of remove_all reports failure through ec instead of throwing inside
    // TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
    CadTest::TearDown();
  }

  // Adds an empty named layer record to the layer table and returns its id. EXPECT rather than
  // ASSERT is used because gtest's ASSERT macros only work in functions returning void.
  ObjectId addLayer(Database& d, const std::string& name) {
    LayerTable* layers = open<LayerTable>(d.layerTableId(), OpenMode::Write);
    auto* rec = new LayerTableRecord;
    rec->setName(name);
    ObjectId id;
    // On failure id stays default, and callers get a null id.
    EXPECT_EQ(layers->add(rec, &id), Status::Ok);
    rec->close();
    layers->close();
    return id;
  }

  // ezdxf's report on the files (tests/cad/data/ezdxf_report.py); empty
  // with a note in `skip` when ezdxf is not installed.
  std::string ezdxfReport(const std::vector<fs::path>& files, std::string& skip) {
    const std::string python = pythonWithEzdxf();
    if (python.empty()) {
      skip = "python3 with ezdxf is not available";
      return {};
    }
    const fs::path out = dir / "report.txt";
    // QB_TEST_DATA is joined to the neighbouring string literals at compile time, so it must
    // expand to a string literal. Paths are wrapped in single quotes so spaces survive the shell.
    std::string cmd = python + " " QB_TEST_DATA "/ezdxf_report.py '" + out.string() + "'";
    for (const fs::path& f : files) cmd += " '" + f.string() + "'";
    // stderr goes to a file so that a failing exit status can show ezdxf's message in the
    // expectation below.
    cmd += " 2>'" + (dir / "report.err").string() + "'";
    // Even after a failed run the report file is still read; a missing or partial report then also
    // fails the finds that follow.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << readAll(dir / "report.err");
    return readAll(out);
  }

  // Set in SetUp; every file the test writes, and ezdxf's report, live here.
  fs::path dir;
};

// Layer states, each alone and together.
struct LayerCase {
  // Used both as the layer's name and as the test-name suffix, so it must be unique and valid as a
  // gtest name.
  const char* name;
  bool off, frozen, locked, plotted;
  // Written as the layer's line weight and compared unchanged after the read and in ezdxf's
  // report.
  int weight;
};

// Each LayerCase runs the same save, read-back and ezdxf check.
class LayerStates : public DxfExchange, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerStates, SurviveASaveAndAreWhatOtherReadersSee) {
  const LayerCase& c = GetParam();
  const ObjectId layer = addLayer(*db(), c.name);
  auto* rec = open<LayerTableRecord>(layer, OpenMode::Write);
  // Colour index 3 is set on every layer so that the read-back can check colour alongside the
  // flags.
  EXPECT_EQ(rec->setColor(Color::fromIndex(3)), Status::Ok);
  rec->setOff(c.off);
  rec->setFrozen(c.frozen);
  rec->setLocked(c.locked);
  rec->setPlottable(c.plotted);
  EXPECT_EQ(rec->setLineWeight(c.weight), Status::Ok);
  rec->close();
  auto* line = new Line({0, 0, 0}, {10, 0, 0});
  line->setLayer(layer);
  append(line);
  const fs::path file = dir / "layers.dxf";
  ASSERT_TRUE(db()->saveDxf(file.string()));

  // A second database reads the saved file, so nothing checked below comes from the objects built
  // above.
  Database back(false, true);
  ASSERT_TRUE(back.readDxf(file.string()));
  // Found by name in the read database; a null record means the layer did not survive the save.
  auto* r = open<LayerTableRecord>(back.layerId(c.name));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->isOff(), c.off);
  EXPECT_EQ(r->isFrozen(), c.frozen);
  EXPECT_EQ(r->isLocked(), c.locked);
  EXPECT_EQ(r->isPlottable(), c.plotted);
  EXPECT_EQ(r->lineWeight(), c.weight);
  EXPECT_EQ(r->color().index(), 3);
  r->close();

  std::string skip;
  const std::string report = ezdxfReport({file}, skip);
  // The skip comes only after the host's own read-back has been checked, so those checks count
  // even without ezdxf.
  if (!skip.empty()) GTEST_SKIP() << skip;
  std::ostringstream want;
  // Booleans stream as 0 or 1, and "on" is the negation of off. For the "Off" case this gives
  // "LAYER Off on=0 frozen=0 locked=0 plot=1 lw=-3".
  want << "LAYER " << c.name << " on=" << !c.off << " frozen=" << c.frozen << " locked=" << c.locked
       << " plot=" << c.plotted << " lw=" << c.weight << "\n";
  // The trailing newline in want keeps a short weight from matching the start of a longer one in
  // the report.
  EXPECT_NE(report.find(want.str()), std::string::npos) << report;
  EXPECT_NE(report.find("AUDIT 0 0\n"), std::string::npos) << report;
}

// One case per state alone, one thicker weight, and one with every state combined; the name lambda
// turns each case's name into its test suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerStates,
    ::testing::Values(LayerCase{"Shown", false, false, false, true, -3},
                      LayerCase{"Off", true, false, false, true, -3},
                      LayerCase{"Frozen", false, true, false, true, -3},
                      LayerCase{"Locked", false, false, true, true, -3},
                      LayerCase{"NotPlotted", false, false, false, false, -3},
                      LayerCase{"Heavy", false, false, false, true, 50},
                      LayerCase{"OffFrozenLockedThin", true, true, true, false, 13}),
    [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

TEST_F(DxfExchange, EntityLineWeightsAndUnitsSurvive) {
  // Each pair is a y position and a weight; the line at y=i gets weights[i], and the read-back
  // matches them by index.
  const std::pair<double, int> weights[] = {{0, kLnWtByLayer}, {1, kLnWtByBlock}, {2, 0}, {3, 50}, {4, 211}};
  for (auto [y, w] : weights) {
    auto* l = new Line({0, y, 0}, {10, y, 0});
    EXPECT_EQ(l->setLineWeight(w), Status::Ok);
    append(l);
  }
  auto* bad = new Line({0, 9, 0}, {1, 9, 0});
  // Each of these weights is refused and leaves the line unchanged. The line was never appended,
  // so it has no owner and is deleted here.
  for (int w : {-4, 7, 212, 1000}) EXPECT_EQ(bad->setLineWeight(w), Status::InvalidInput) << w;
  delete bad;
  // 6 is accepted and must come back from the read and appear in ezdxf's report; 25 is refused.
  EXPECT_EQ(db()->setInsunits(6), Status::Ok);
  EXPECT_EQ(db()->setInsunits(25), Status::InvalidInput);
  const fs::path file = dir / "weights.dxf";
  ASSERT_TRUE(db()->saveDxf(file.string()));

  Database back(false, true);
  ASSERT_TRUE(back.readDxf(file.string()));
  EXPECT_EQ(back.insunits(), 6);
  auto* ms = open<BlockTableRecord>(back.modelSpaceId());
  std::vector<ObjectId> ids = ms->entityIds();
  ms->close();
  // The count is asserted before the loop so that ids[i] and weights[i] always pair up.
  ASSERT_EQ(ids.size(), std::size(weights));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto* e = open<Entity>(ids[i]);
    // Relies on model space keeping append order through the save and the read.
    EXPECT_EQ(e->lineWeight(), weights[i].second) << i;
    e->close();
  }

  std::string skip;
  const std::string report = ezdxfReport({file}, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  EXPECT_NE(report.find("INSUNITS 6\n"), std::string::npos) << report;
  // The y value is unused here; every weight, including the by-layer and by-block values, must
  // appear on a report line of its own.
  for (auto [y, w] : weights)
    EXPECT_NE(report.find("ENTITY LINE 0 lw=" + std::to_string(w) + "\n"), std::string::npos) << w << report;
  EXPECT_NE(report.find("AUDIT 0 0\n"), std::string::npos) << report;
}

// Texts the toolbox makes with characters GBK lacks, line breaks and a typed
// escape are held and written as escapes: saved, read and saved again they
// are the same texts, and every file stays readable.
TEST_F(DxfExchange, EscapedTextsSurviveRepeatedSaves) {
  // The first text mixes characters that need escapes, including one outside the Basic
  // Multilingual Plane. The second holds a newline and a carriage return. The third is a backslash
  // sequence typed by hand, which must come back as typed rather than as the character it looks
  // like.
  const std::wstring texts[] = {L"\u00d820 \u00b15\u00b0 \U0001F600", L"first\nsecond\r", L"\\U+0041 C:\\U+1"};
  for (std::size_t i = 0; i < std::size(texts); ++i)
    append(new Text({0, 10.0 * static_cast<double>(i), 0}, os::to_host_text(texts[i]), db()->textStyleId("Standard"), 2.5, 0));
  // from starts as the fixture's database and then becomes the database read in the previous
  // round, so round 1 saves a save.
  Database* from = db();
  std::unique_ptr<Database> back;
  for (int round = 0; round < 2; ++round) {
    const fs::path file = dir / ("round" + std::to_string(round) + ".dxf");
    ASSERT_TRUE(from->saveDxf(file.string()));
    // A raw "first" followed by a newline in the file would mean a line break was written inside a
    // group value, which splits the DXF code/value line pairs.
    EXPECT_EQ(readAll(file).find("first\n"), std::string::npos) << "a line break inside a value";
    // Replacing back frees the database read in the previous round; from is used only at 310
    // before this point and is re-pointed at 323.
    back = std::make_unique<Database>(false, true);
    ASSERT_TRUE(back->readDxf(file.string())) << back->readError();
    auto* ms = open<BlockTableRecord>(back->modelSpaceId());
    const std::vector<ObjectId> ids = ms->entityIds();
    ms->close();
    ASSERT_EQ(ids.size(), std::size(texts));
    for (std::size_t i = 0; i < ids.size(); ++i) {
      auto* t = open<Text>(ids[i]);
      // Compared as wide strings after converting back from host text, so every round must give
      // exactly the original texts.
      EXPECT_EQ(os::from_host_text(t->textString()), texts[i]) << round << " " << i;
      t->close();
    }
    from = back.get();
  }

  std::string skip;
  // round1.dxf is the save of what was read from the first save.
  const std::string report = ezdxfReport({dir / "round1.dxf"}, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  EXPECT_NE(report.find("TEXT Ø20 ±5° 😀\n"), std::string::npos) << report;
  EXPECT_NE(report.find("TEXT \\U+0041 C:\\U+1\n"), std::string::npos) << report;
  EXPECT_NE(report.find("AUDIT 0 0\n"), std::string::npos) << report;
}

// A save that fails half-way (a full disk) leaves the old file as it was
// and nothing beside it: DXF drawings, STL solids and PNG pictures.
struct SaveCase {
  const char* name;
  // Writes the database to the file in one format and returns whether the write succeeded.
  bool (*save)(Database& db, const std::string& file);
};

class AtomicSaves : public DxfExchange, public ::testing::WithParamInterface<SaveCase> {};

// The same save is run twice: first under a file-size limit that makes it fail, then without one.
TEST_P(AtomicSaves, AFailedSaveLeavesTheOldFileWhole) {
  // Enough entities that the file outgrows the limit below.
  for (int i = 0; i < 400; ++i) appendLine({0, i * 1.0, 0}, {100, i * 1.5, 0});
  // The sphere gives saveStl a solid to write; the 400 lines give the DXF and PNG saves their
  // bulk.
  auto* box = new Solid3d;
  ASSERT_EQ(box->createSphere(50), Status::Ok);
  append(box);
  // The file's extension is the case name: dxf, stl or png.
  const fs::path file = dir / (std::string("drawing.") + GetParam().name);
  const std::string old = "the old file, kept whole\n";
  // The temporary ofstream is flushed and closed at the end of this statement, before any save
  // runs.
  std::ofstream(file, std::ios::binary) << old;
  {
    // The 2048-byte limit holds only inside this block; the save below it must fail.
    qb_test::FileSizeLimit full(2048);
    EXPECT_FALSE(GetParam().save(*db(), file.string()));
  }
  EXPECT_EQ(readAll(file), old);
  // Exactly one entry in the test's folder means the failed save left no partial or temporary file
  // beside the old one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // Without the limit the same save replaces the file.
  EXPECT_TRUE(GetParam().save(*db(), file.string()));
  EXPECT_NE(readAll(file), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Finds the first 3D solid in model space and writes it as STL. It returns false when model space
// cannot be read, the solid cannot be opened, or there is no solid at all.
bool saveStl(Database& db, const std::string& file) {
  // peek gives the object without opening it; dynamic_cast turns any other type into null.
  auto* ms = dynamic_cast<BlockTableRecord*>(db.peek(db.modelSpaceId()));
  if (!ms) return false;
  for (const ObjectId& id : ms->entityIds())
    if (dynamic_cast<Solid3d*>(db.peek(id))) {
      Solid3d* solid = nullptr;
      if (db.openAs(id, OpenMode::Read, solid) != Status::Ok) return false;
      const bool ok = solid->stlOut(file, true) == Status::Ok;
      solid->close();
      // Returns after the first solid, so at most one solid is written.
      return ok;
    }
  return false;
}

// One case per output kind; the PNG is rendered at 800 by 600.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AtomicSaves,
    ::testing::Values(SaveCase{"dxf", [](Database& d, const std::string& f) { return d.saveDxf(f); }},
                      SaveCase{"stl", saveStl},
                      SaveCase{"png", [](Database& d, const std::string& f) { return d.renderPng(f, 800, 600); }}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Drawings made by ezdxf in other encodings (tests/cad/data/
// make_coded_drawings.py) are read into GBK texts: what GBK holds as GBK,
// the rest as \U+XXXX escapes, which other readers show as the characters.
// Saved again, every text is what the maker wrote.
struct CodedCase {
  const char* file;
  // Wide strings turned into host bytes with gbk() before comparing; \U+XXXX marks a character
  // held as an escape.
  const wchar_t *text, *layer, *mtext;  // as the host holds them (GBK with escapes)
  // UTF-8 forms that ezdxf's report must show for the host's save.
  const char *shownText, *shownLayer, *shownMtext;  // as the maker wrote them (UTF-8)
};

// Adds to DxfExchange a way to make the encoded drawings in the test's folder and to list a
// database's model-space entities.
class CodedDrawings : public DxfExchange, public ::testing::WithParamInterface<CodedCase> {
 protected:
  // The drawings made by ezdxf into the test's folder; false when ezdxf is
  // not installed.
  bool make() {
    const std::string python = pythonWithEzdxf();
    if (python.empty()) return false;
    // Built the same way as the report command: literal concatenation with QB_TEST_DATA, and the
    // folder in single quotes.
    const std::string cmd = python + " " QB_TEST_DATA "/make_coded_drawings.py '" + dir.string() + "'";
    // A script failure is recorded but still returns true, so the read that follows fails on a
    // missing file.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return true;
  }
  // Opens every model-space entity for read, in model-space order; the caller closes them.
  std::vector<Entity*> entities(Database& d) {
    auto* ms = open<BlockTableRecord>(d.modelSpaceId());
    std::vector<Entity*> r;
    for (const ObjectId& id : ms->entityIds()) r.push_back(open<Entity>(id));
    ms->close();
    return r;
  }
};

TEST_P(CodedDrawings, TextsAreReadAsTheFileMeansThemAndSurviveASave) {
  const CodedCase& c = GetParam();
  if (!make()) GTEST_SKIP() << "python3 with ezdxf is not available";
  const fs::path file = dir / c.file;
  Database d(false, true);
  ASSERT_TRUE(d.readDxf(file.string())) << d.readError();
  // The layer must be found under its GBK name, escapes included.
  EXPECT_FALSE(d.layerId(gbk(c.layer)).isNull());
  auto ents = entities(d);
  // Each maker drawing holds one TEXT followed by one MTEXT, in that order.
  ASSERT_EQ(ents.size(), 2u);
  auto* text = dynamic_cast<Text*>(ents[0]);
  auto* mtext = dynamic_cast<MText*>(ents[1]);
  ASSERT_TRUE(text && mtext);
  // In every case the table keeps ±, ° and ü as characters and holds Ø as \U+00D8; the MTEXT of
  // the 1252 file also escapes ö and ß.
  EXPECT_EQ(text->textString(), gbk(c.text));
  EXPECT_EQ(mtext->contents(), gbk(c.mtext));
  EXPECT_EQ(text->layerName(), gbk(c.layer));
  for (Entity* e : ents) e->close();

  const fs::path saved = dir / "saved.dxf";
  ASSERT_TRUE(d.saveDxf(saved.string()));
  const std::string bytes = readAll(saved);
  // The saved file must name the ANSI_936 code page somewhere.
  EXPECT_NE(bytes.find("ANSI_936"), std::string::npos);
  std::string skip;
  const std::string report = ezdxfReport({saved}, skip);
  EXPECT_NE(report.find(std::string("TEXT ") + c.shownText + "\n"), std::string::npos) << report;
  EXPECT_NE(report.find(std::string("TEXT ") + c.shownMtext + "\n"), std::string::npos) << report;
  // The layer's report line carries more fields after the name, hence the trailing space rather
  // than a newline.
  EXPECT_NE(report.find(std::string("LAYER ") + c.shownLayer + " "), std::string::npos) << report;
  EXPECT_NE(report.find("AUDIT 0 0\n"), std::string::npos) << report;
}

// The cases are one Windows-1252 file, one ANSI_936 file, and one UTF-8 file from an R2018
// drawing. Each maps its text, layer and MTEXT to host form and to the shown UTF-8 form.
INSTANTIATE_TEST_SUITE_P(
    Files, CodedDrawings,
    ::testing::Values(
        CodedCase{"ansi_1252.dxf", L"\\U+00D820 ±5° Müller", L"Stütze", L"Gr\\U+00F6\\U+00DFe \\U+00D812",
                  "Ø20 ±5° Müller", "Stütze", "Größe Ø12"},
        CodedCase{"ansi_936.dxf", L"钢梁 \\U+00D820 ±5°", L"图层一", L"柱脚 \\U+00D830", "钢梁 Ø20 ±5°", "图层一",
                  "柱脚 Ø30"},
        CodedCase{"utf8_2018.dxf", L"钢梁 \\U+00D820 Müller \\U+20AC", L"图层一", L"第一行 \\U+00D812",
                  "钢梁 Ø20 Müller €", "图层一", "第一行 Ø12"}),
    [](const ::testing::TestParamInfo<CodedCase>& info) {
      std::string n = info.param.file;
      // The test suffix is the file name up to its first dot, for example "ansi_1252".
      return n.substr(0, n.find('.'));
    });

// Without code-page conversion the texts are taken as the file's bytes.
TEST_F(CodedDrawings, WithoutConversionTextsAreTheFilesBytes) {
  if (!make()) GTEST_SKIP() << "python3 with ezdxf is not available";
  Database d(false, true);
  // The second argument turns conversion off, so the UTF-8 bytes come through unchanged and match
  // the UTF-8 source literal below.
  ASSERT_TRUE(d.readDxf((dir / "utf8_2018.dxf").string(), false));
  auto ents = entities(d);
  ASSERT_EQ(ents.size(), 2u);
  auto* text = dynamic_cast<Text*>(ents[0]);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->textString(), "钢梁 Ø20 Müller €");
  for (Entity* e : ents) e->close();
}

}  // namespace

namespace {

// Built-in arrow blocks named by a dimension style, a dimension and a leader
// are written as blocks with their geometry, referenced by handle; radial
// and diametric dimensions show their R and diameter prefixes.
TEST_F(DxfExchange, ArrowBlocksAreWrittenAndRadiiKeepTheirPrefix) {
  // Three different arrow names are set through three paths: the current style gets _OBLIQUE, the
  // dimension overrides with _ARCHTICK, and the leader uses _DOTSMALL. The report must then hold
  // one block for each.
  auto* style = open<DimStyleTableRecord>(db()->dimstyle(), OpenMode::Write);
  EXPECT_EQ(style->setText(DimVar::DIMBLK, "_OBLIQUE"), Status::Ok);
  style->close();
  auto* dim = new RotatedDimension(0, {0, 0, 0}, {100, 0, 0}, {50, 20, 0});
  EXPECT_EQ(dim->setOverrideText(DimVar::DIMBLK, "_ARCHTICK"), Status::Ok);
  append(dim);
  auto* leader = new Leader;
  leader->setPlane({0, 0, 0}, {0, 0, 1});
  leader->appendVertex({0, 50, 0});
  leader->appendVertex({30, 80, 0});
  EXPECT_EQ(leader->setArrowBlock("_DOTSMALL"), Status::Ok);
  append(leader);
  // Centre (200,0,0) and point (210,0,0) give radius 10, so the display text starts with "R10".
  const ObjectId radial = append(new RadialDimension({200, 0, 0}, {210, 0, 0}, 5));
  // The points 290 and 310 give diameter 20, so the text starts "%%c20", the DXF diameter code;
  // only the prefix is checked.
  const ObjectId diametric = append(new DiametricDimension({290, 0, 0}, {310, 0, 0}, 5));
  auto* r = open<RadialDimension>(radial);
  EXPECT_EQ(r->displayText().substr(0, 3), "R10");
  r->close();
  auto* d = open<DiametricDimension>(diametric);
  EXPECT_EQ(d->displayText().substr(0, 5), "%%c20");
  d->close();
  const fs::path file = dir / "arrows.dxf";
  ASSERT_TRUE(db()->saveDxf(file.string()));

  // Read back, the dimension keeps its arrow by name.
  Database back(false, true);
  ASSERT_TRUE(back.readDxf(file.string()));
  auto* ms = open<BlockTableRecord>(back.modelSpaceId());
  // The rotated dimension was appended first, so it heads model space after the read.
  const ObjectId first = ms->entityIds().front();
  ms->close();
  auto* backDim = open<Dimension>(first);
  // The effective value resolves the override over the style, so it must be the dimension's
  // _ARCHTICK rather than the style's _OBLIQUE.
  EXPECT_EQ(backDim->effectiveValues().text(DimVar::DIMBLK), "_ARCHTICK");
  backDim->close();

  std::string skip;
  const std::string report = ezdxfReport({file}, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  EXPECT_NE(report.find("AUDIT 0 0\n"), std::string::npos) << report;
  for (const char* block : {"BLOCK _ARCHTICK 1\n", "BLOCK _DOTSMALL 1\n", "BLOCK _OBLIQUE 1\n"})
    EXPECT_NE(report.find(block), std::string::npos) << block << report;
  // ezdxf names built-in arrows without their underscore.
  EXPECT_NE(report.find("DIMBLK ARCHTICK\n"), std::string::npos) << report;
}

}  // namespace

namespace {

// A region (a pipe section: a ring with its hole) is written as its two
// closed loops on its layer, never as a dust of short lines, and comes back
// as one region of the same area.
TEST_F(DxfExchange, RegionsAreWrittenAsTheirLoopsAndReadBackAsRegions) {
  const ObjectId layer = addLayer(*db(), gbk(L"截面"));
  // Same centre, radii 50 and 45: the ring's area is π(50²−45²) = 475π, about 1492.3.
  Circle outer({100, 50, 0}, {0, 0, 1}, 50), inner({100, 50, 0}, {0, 0, 1}, 45);
  std::vector<std::unique_ptr<Region>> a, b;
  ASSERT_EQ(Region::fromCurves({&outer}, a), Status::Ok);
  ASSERT_EQ(Region::fromCurves({&inner}, b), Status::Ok);
  // Subtracting the inner region leaves the ring with its hole in a.front().
  ASSERT_EQ(a.front()->booleanOper(Region::Subtract, *b.front()), Status::Ok);
  double area = 0;
  ASSERT_EQ(a.front()->area(area), Status::Ok);
  // Ownership leaves the unique_ptr here; append takes the raw pointer.
  Region* pipe = a.front().release();
  pipe->setLayer(layer);
  append(pipe);
  // A plain line after the region checks that the region's writing leaves later entities and their
  // order intact.
  appendLine({0, 0, 0}, {10, 0, 0});
  const fs::path file = dir / "region.dxf";
  ASSERT_TRUE(db()->saveDxf(file.string()));

  Database back(false, true);
  ASSERT_TRUE(back.readDxf(file.string()));
  auto* ms = open<BlockTableRecord>(back.modelSpaceId());
  const std::vector<ObjectId> ids = ms->entityIds();
  ms->close();
  ASSERT_EQ(ids.size(), 2u);
  auto* region = open<Region>(ids[0]);
  ASSERT_NE(region, nullptr);
  double backArea = 0;
  EXPECT_EQ(region->area(backArea), Status::Ok);
  // The tolerance is relative: 1e-9 of the area, about 1.5e-6 here.
  EXPECT_NEAR(backArea, area, area * 1e-9);
  // Two rings are expected: the outer boundary and the hole.
  EXPECT_EQ(region->rings().size(), 2u);
  EXPECT_EQ(region->layerName(), gbk(L"截面"));
  region->close();
  auto* line = open<Line>(ids[1]);
  EXPECT_NE(line, nullptr);
  if (line) line->close();

  std::string skip;
  const std::string report = ezdxfReport({file}, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  EXPECT_NE(report.find("AUDIT 0 0\n"), std::string::npos) << report;
  // Counts occurrences of a substring; restarting at p + 1 also counts overlapping matches.
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = report.find(what); p != std::string::npos; p = report.find(what, p + 1)) ++n;
    return n;
  };
  // Two LWPOLYLINEs on the region's layer, one per loop.
  EXPECT_EQ(count("ENTITY LWPOLYLINE 截面"), 2u) << report;
  EXPECT_EQ(count("ENTITY LINE"), 1u) << report;
}

}  // namespace

namespace {

// The header's value of a variable (the raw value line), "" when absent.
std::string headerValue(const std::string& dxf, const std::string& variable) {
  // Reads the text as code/value line pairs and, at a group-9 value equal to the variable, returns
  // the value line of the next pair. The first ENDSEC ends the search, and so does a code line
  // that is empty or only spaces.
  std::istringstream in(dxf);
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value)) {
    // This also keeps std::stoi from being given a blank code line, such as one past the end of
    // the file.
    if (code.find_first_not_of(' ') == std::string::npos) return {};
    if (std::stoi(code) == 0 && value == "ENDSEC") return {};
    if (std::stoi(code) == 9 && value == variable) {
      // The pair after the variable's name holds its value; that pair's code line is read and
      // dropped.
      std::getline(in, code);
      std::getline(in, value);
      return value;
    }
  }
  return {};
}

// Dimensions drawn at several view scales (DIMLFAC overrides; NaN: the
// style's value) and the scale the header names for the drawing.
struct HeaderCase {
  const char* name;
  // One entry per dimension: its DIMLFAC override, or NaN for none.
  std::vector<double> lfac;
  // The $DIMLFAC the header must name.
  double expected;
};

class DimensionHeader : public DxfExchange, public ::testing::WithParamInterface<HeaderCase> {};

// The header names the current dimension style and, for readers that draw
// every dimension from the header's variables, the values most dimensions
// use; the styles and each dimension's overrides read back unchanged.
TEST_P(DimensionHeader, NamesTheCurrentStyleAndTheValuesMostDimensionsUse) {
  const HeaderCase& c = GetParam();
  const std::string styleName = gbk(L"钢结构标注");
  DimStyleTable* table = open<DimStyleTable>(db()->dimStyleTableId(), OpenMode::Write);
  auto* style = new DimStyleTableRecord;
  style->setName(styleName);
  // The style's own DIMTXT of 3 and DIMLFAC of 0.5 are what the header falls back on and what the
  // style must keep.
  EXPECT_EQ(style->setReal(DimVar::DIMTXT, 3.0), Status::Ok);
  EXPECT_EQ(style->setReal(DimVar::DIMLFAC, 0.5), Status::Ok);
  ObjectId styleId;
  ASSERT_EQ(table->add(style, &styleId), Status::Ok);
  style->close();
  table->close();
  ASSERT_EQ(db()->setDimstyle(styleId), Status::Ok);
  for (std::size_t i = 0; i < c.lfac.size(); ++i) {
    // Dimensions are spaced 1000 units apart in x.
    const double x = 1000.0 * static_cast<double>(i);
    auto* dim = new RotatedDimension(0, {x, 0, 0}, {x + 500, 0, 0}, {x + 250, -100, 0}, "", styleId);
    // Only overridden dimensions also get a DIMSCALE of 100, which ties $DIMSCALE to how many are
    // overridden.
    if (!std::isnan(c.lfac[i])) {
      EXPECT_EQ(dim->setOverride(DimVar::DIMLFAC, c.lfac[i]), Status::Ok);
      EXPECT_EQ(dim->setOverride(DimVar::DIMSCALE, 100.0), Status::Ok);
    }
    append(dim);
  }
  const fs::path file = dir / "dimensions.dxf";
  ASSERT_TRUE(db()->saveDxf(file.string()));

  const std::string dxf = readAll(file);
  EXPECT_EQ(headerValue(dxf, "$DIMSTYLE"), styleName);
  EXPECT_DOUBLE_EQ(std::stod(headerValue(dxf, "$DIMLFAC")), c.expected);
  EXPECT_DOUBLE_EQ(std::stod(headerValue(dxf, "$DIMTXT")), 3.0);
  // Strict majority test. With {0.1, 0.2} it is 2·2 > 2, so 100. With {NaN, 0.2, NaN} it is 1·2 >
  // 3, false, so 1. With no dimensions it is 0 > 0, false, so 1.
  const bool mostScaled =
      std::count_if(c.lfac.begin(), c.lfac.end(), [](double v) { return !std::isnan(v); }) * 2 >
      static_cast<std::ptrdiff_t>(c.lfac.size());
  EXPECT_DOUBLE_EQ(std::stod(headerValue(dxf, "$DIMSCALE")), mostScaled ? 100.0 : 1.0);

  // Read back: the current style and its values, each dimension's own.
  Database back(false, true);
  ASSERT_TRUE(back.readDxf(file.string()));
  EXPECT_EQ(back.recordName(back.dimstyle()), styleName);
  auto* backStyle = open<DimStyleTableRecord>(back.dimstyle());
  // The style keeps 0.5 and a DIMSCALE of 1 after the read, so the header's values never flow back
  // into the style.
  EXPECT_DOUBLE_EQ(backStyle->real(DimVar::DIMLFAC), 0.5);
  EXPECT_DOUBLE_EQ(backStyle->real(DimVar::DIMSCALE), 1.0);
  backStyle->close();
  auto* ms = open<BlockTableRecord>(back.modelSpaceId());
  const std::vector<ObjectId> ids = ms->entityIds();
  ms->close();
  ASSERT_EQ(ids.size(), c.lfac.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto* d = open<Dimension>(ids[i]);
    EXPECT_EQ(d->isOverridden(DimVar::DIMLFAC), !std::isnan(c.lfac[i])) << i;
    // The effective DIMLFAC is the dimension's override, or the style's 0.5 where there is none.
    EXPECT_DOUBLE_EQ(d->effectiveValues().real(DimVar::DIMLFAC), std::isnan(c.lfac[i]) ? 0.5 : c.lfac[i]) << i;
    d->close();
  }

  std::string skip;
  const std::string report = ezdxfReport({file}, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  EXPECT_NE(report.find("AUDIT 0 0\n"), std::string::npos) << report;
}

// Marks a dimension drawn with the style's DIMLFAC and no override.
constexpr double kStyle = std::numeric_limits<double>::quiet_NaN();

// NoDimensions falls back to the style's 0.5. {0.1, 0.2, 0.2} names 0.2 because two of three use
// it. The tie {0.1, 0.2} names the first, 0.1. {NaN, 0.2, NaN} names the style's 0.5 because two
// of three use the style.
INSTANTIATE_TEST_SUITE_P(
    Cases, DimensionHeader,
    ::testing::Values(HeaderCase{"NoDimensions", {}, 0.5}, HeaderCase{"AllAtOneScale", {0.2, 0.2}, 0.2},
                      HeaderCase{"MostAtOneScale", {0.1, 0.2, 0.2}, 0.2},
                      HeaderCase{"FirstOfEquals", {0.1, 0.2}, 0.1},
                      HeaderCase{"MostWithTheStyle", {kStyle, 0.2, kStyle}, 0.5}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Drawings made by ezdxf with what a reader easily loses
// (tests/cad/data/make_kept_drawings.py): each is read, checked, saved, and
// the save read and audited by ezdxf.
struct KeptCase {
  const char* name;
  const char* file;
  // Checks the read drawing's model-space entities, given in model-space order.
  void (*check)(Database& d, const std::vector<Entity*>& modelSpace);
  std::vector<std::string> notes;   // what the read says it left out or changed
  std::vector<std::string> report;  // lines ezdxf's report of the save holds
};

// Fixture whose make() writes the "kept" drawings into the test's folder; it returns false only
// when there is no Python with ezdxf.
class EzdxfDrawings : public DxfExchange {
 protected:
  bool make() {
    const std::string python = pythonWithEzdxf();
    if (python.empty()) return false;
    const std::string cmd = python + " " QB_TEST_DATA "/make_kept_drawings.py '" + dir.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return true;
  }
};

// gtest uses this overload to print a case in messages, showing its name instead of raw struct
// bytes.
void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class KeptDrawings : public EzdxfDrawings, public ::testing::WithParamInterface<KeptCase> {};

// The entities of a drawing's model space, open for read (closed by the caller).
std::vector<Entity*> modelSpaceOf(Database& d) {
  BlockTableRecord* ms = nullptr;
  std::vector<Entity*> r;
  if (d.openAs(d.modelSpaceId(), OpenMode::Read, ms) != Status::Ok) return r;
  for (const ObjectId& id : ms->entityIds()) {
    Entity* e = nullptr;
    if (d.openAs(id, OpenMode::Read, e) == Status::Ok) r.push_back(e);
  }
  ms->close();
  return r;
}

// Returns null when i is out of range or the entity is of another type, so checks can chain casts
// inside one assertion.
template <class T>
T* as(const std::vector<Entity*>& all, std::size_t i) {
  return i < all.size() ? dynamic_cast<T*>(all[i]) : nullptr;
}

std::vector<double> dashesOf(Database& d, const std::string& name) {
  std::vector<double> r;
  LinetypeTableRecord* lt = nullptr;
  // An empty list comes back when the linetype cannot be opened.
  if (d.openAs(d.linetypeId(name), OpenMode::Read, lt) != Status::Ok) return r;
  for (int i = 0; i < lt->numDashes(); ++i) r.push_back(lt->dashLengthAt(i));
  lt->close();
  return r;
}

// Eight entities in a fixed order: line, circle, arc, point, text, polyline, solid, and a second
// line.
void checkThickness(Database&, const std::vector<Entity*>& all) {
  ASSERT_EQ(all.size(), 8u);
  // No 370: by layer, whatever the thickness; the last line has 370 = 50.
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(all[i]->lineWeight(), kLnWtByLayer) << i;
  EXPECT_EQ(all[7]->lineWeight(), 50);
  // All casts are asserted together, because the dereferences below assume each one succeeded.
  ASSERT_TRUE(as<Line>(all, 0) && as<Circle>(all, 1) && as<Arc>(all, 2) && as<PointEntity>(all, 3) &&
              as<Text>(all, 4) && as<Polyline>(all, 5) && as<Solid2d>(all, 6) && as<Line>(all, 7));
  EXPECT_EQ(as<Line>(all, 0)->thickness(), 5);
  EXPECT_EQ(as<Circle>(all, 1)->thickness(), 50);
  EXPECT_EQ(as<Arc>(all, 2)->thickness(), 5);
  EXPECT_EQ(as<PointEntity>(all, 3)->thickness(), 5);
  EXPECT_EQ(as<Text>(all, 4)->thickness(), 5);
  EXPECT_EQ(as<Polyline>(all, 5)->thickness(), 5);
  EXPECT_EQ(as<Solid2d>(all, 6)->thickness(), 50);
  EXPECT_EQ(as<Line>(all, 7)->thickness(), 5);
}

void checkUnmodelled(Database& d, const std::vector<Entity*>& all) {
  ASSERT_EQ(all.size(), 6u);
  auto* solid = as<Solid2d>(all, 0);
  // The SOLID must not come back as a Trace kind; the TRACE at index 1 must.
  ASSERT_TRUE(solid && !solid->isKindOf(Trace::desc()));
  Point3 p;
  // Corner index 3 must be (10,10,0), and colour index 1 must be kept.
  EXPECT_EQ(solid->pointAt(3, p), Status::Ok);
  EXPECT_TRUE(p.isEqualTo({10, 10, 0}, 1e-12));
  EXPECT_EQ(solid->colorIndex(), 1);
  EXPECT_NE(as<Trace>(all, 1), nullptr);
  // Entities 2 to 4 are kept as foreign entities carrying their DXF type names.
  const char* foreign[] = {"MLINE", "WIPEOUT", "TOLERANCE"};
  for (std::size_t i = 0; i < 3; ++i) {
    auto* f = as<ForeignEntity>(all, 2 + i);
    ASSERT_NE(f, nullptr) << i;
    EXPECT_EQ(f->dxfType(), foreign[i]);
    // Its own groups only: no handle, owner or reactors of the file it came from.
    for (const auto& [code, value] : f->groups()) EXPECT_TRUE(code != 5 && code != 330 && code != 102) << code;
  }
  Extents3d box;
  ASSERT_EQ(as<ForeignEntity>(all, 2)->geomExtents(box), Status::Ok);
  // The MLINE's extents must reach (40,50,0), taken from its own groups.
  EXPECT_TRUE(box.max.isEqualTo({40, 50, 0}, 1e-9));
  // Index 5 references a block that must hold exactly one SOLID.
  auto* ref = as<BlockReference>(all, 5);
  ASSERT_NE(ref, nullptr);
  BlockTableRecord* plate = nullptr;
  ASSERT_EQ(d.openAs(ref->blockTableRecord(), OpenMode::Read, plate), Status::Ok);
  const std::vector<ObjectId> inBlock = plate->entityIds();
  plate->close();
  ASSERT_EQ(inBlock.size(), 1u);
  // peek is enough here because only the type is checked.
  EXPECT_NE(dynamic_cast<Solid2d*>(d.peek(inBlock[0])), nullptr);
}

void checkLinetypes(Database& d, const std::vector<Entity*>&) {
  EXPECT_EQ(dashesOf(d, "DASH2"), (std::vector<double>{0.5, -0.25}));
  // GASLINE keeps only its three dash lengths; its text and shape elements go, as the case's note
  // says.
  EXPECT_EQ(dashesOf(d, "GASLINE"), (std::vector<double>{0.5, -0.2, -0.25}));
}

void checkHatches(Database&, const std::vector<Entity*>& all) {
  ASSERT_EQ(all.size(), 2u);
  auto* user = as<Hatch>(all, 0);
  auto* steel = as<Hatch>(all, 1);
  ASSERT_TRUE(user && steel);
  EXPECT_EQ(user->patternType(), Hatch::UserDefined);
  // Pattern space 3 is kept as read, while the line spacing comes from the file's pattern line
  // offset of (0,21,0).
  EXPECT_EQ(user->patternSpace(), 3);
  ASSERT_EQ(user->numPatternDefinitions(), 1);
  PatternLine line;
  user->patternDefinitionAt(0, line);
  EXPECT_TRUE(line.offset.isEqualTo({0, 21, 0}, 1e-12));
  // Lines 21 apart across 50: three of them, not those 3 apart.
  EXPECT_EQ(user->numHatchLines(), 3);
  // Line i of the eight: angle 45°, base (0, 0.5·i), offset (-0.5, 0.5 + i), dashes 1.5 and -0.25.
  // For i = 7 that gives the reported "0,3.5 -0.5,7.5".
  ASSERT_EQ(steel->numPatternDefinitions(), 8);
  for (int i = 0; i < 8; ++i) {
    steel->patternDefinitionAt(i, line);
    EXPECT_NEAR(line.angle, kPi / 4, 1e-12) << i;
    EXPECT_TRUE(line.base.isEqualTo({0, i * 0.5, 0}, 1e-12)) << i;
    EXPECT_TRUE(line.offset.isEqualTo({-0.5, 0.5 + i, 0}, 1e-12)) << i;
    EXPECT_EQ(line.dashes, (std::vector<double>{1.5, -0.25})) << i;
  }
}

void checkByteOrderMark(Database&, const std::vector<Entity*>& all) {
  ASSERT_EQ(all.size(), 2u);
  // The text is the second entity, and Ø comes back held as an escape.
  auto* text = as<Text>(all, 1);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->textString(), gbk(L"钢梁 \\U+00D820"));
}

void checkLongText(Database&, const std::vector<Entity*>& all) {
  ASSERT_EQ(all.size(), 2u);
  auto* text = as<Text>(all, 0);
  ASSERT_NE(text, nullptr);
  std::string want;
  // 2^17 copies of 16 characters gives 2,097,152 characters, the count the case's report line
  // names.
  for (int i = 0; i < (1 << 17); ++i) want += "0123456789abcdef";
  // EXPECT_TRUE on == prints only the size on failure, not two strings of two million characters.
  EXPECT_TRUE(text->textString() == want) << text->textString().size();
  EXPECT_NE(as<Line>(all, 1), nullptr);
}

TEST_P(KeptDrawings, ComeBackAsTheFileHasThemAndSurviveASave) {
  const KeptCase& c = GetParam();
  if (!make()) GTEST_SKIP() << "python3 with ezdxf is not available";
  Database d(false, true);
  ASSERT_TRUE(d.readDxf((dir / c.file).string())) << d.readError();
  // The read's notes must match the case's notes exactly and in order.
  EXPECT_EQ(d.readNotes(), c.notes);
  // Each note must also appear inside some error entry of the host's transcript.
  const std::vector<std::string> errors = host().transcript().texts(TranscriptEntry::Kind::Error);
  for (const std::string& note : c.notes)
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                            [&](const std::string& e) { return e.find(note) != std::string::npos; }))
        << note;
  std::vector<Entity*> all = modelSpaceOf(d);
  // An ASSERT inside a check ends only that check, so the entities are still closed afterwards.
  c.check(d, all);
  for (Entity* e : all) e->close();

  const fs::path saved = dir / "saved.dxf";
  ASSERT_TRUE(d.saveDxf(saved.string())) << d.saveError();
  std::string skip;
  const std::string report = ezdxfReport({saved}, skip);
  // Messages are cut to 4000 characters because the long-text report is very large.
  EXPECT_NE(report.find("AUDIT 0 0\n"), std::string::npos) << report.substr(0, 4000);
  for (const std::string& line : c.report)
    EXPECT_NE(report.find(line + "\n"), std::string::npos) << line << "\n" << report.substr(0, 4000);
}

// Adjacent expected lines are joined with "\n", so one find checks their order. For example, a
// THICKNESS line must follow the ENTITY line of the same entity.
INSTANTIATE_TEST_SUITE_P(
    Files, KeptDrawings,
    ::testing::Values(
        KeptCase{"Thickness", "thickness.dxf", checkThickness, {},
                 {"ENTITY LINE 0 lw=-1\nTHICKNESS LINE 5", "THICKNESS CIRCLE 50", "THICKNESS ARC 5",
                  "THICKNESS POINT 5", "THICKNESS TEXT 5", "THICKNESS LWPOLYLINE 5",
                  "ENTITY SOLID 0 lw=-1\nTHICKNESS SOLID 50", "ENTITY LINE 0 lw=50\nTHICKNESS LINE 5"}},
        KeptCase{"Unmodelled", "unmodelled.dxf", checkUnmodelled, {},
                 {"ENTITY SOLID 0 lw=-1", "ENTITY TRACE 0 lw=-1", "ENTITY MLINE 0 lw=-1",
                  "ENTITY WIPEOUT 0 lw=-1", "ENTITY TOLERANCE 0 lw=-1", "BLOCKENTITY PLATE SOLID",
                  "ENTITY INSERT 0 lw=-1"}},
        KeptCase{"ComplexLinetype", "linetypes.dxf", checkLinetypes,
                 {"linetype \"GASLINE\": its text and shape elements were left out, its dashes kept"},
                 {"LTYPE DASH2 0.5 -0.25", "LTYPE GASLINE 0.5 -0.2 -0.25"}},
        KeptCase{"HatchPatterns", "hatches.dxf", checkHatches, {},
                 {"HATCH _USER type=0 lines=1\nPATTERNLINE 0 0,0 0,21 ", "HATCH STEEL type=1 lines=8",
                  "PATTERNLINE 45 0,3.5 -0.5,7.5 1.5 -0.25"}},
        KeptCase{"ByteOrderMark", "bom.dxf", checkByteOrderMark, {}, {"TEXT 钢梁 Ø20"}},
        KeptCase{"LongTextAndMissingBlock", "long_text.dxf", checkLongText,
                 {"1 INSERT left out: the block \"MISSING\" is not in the file"},
                 {"TEXT 2097152 characters"}}),
    [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// The entities of a block (open for read; closed by the caller).
std::vector<Entity*> entitiesOf(Database& d, const ObjectId& block) {
  BlockTableRecord* b = nullptr;
  std::vector<Entity*> r;
  if (d.openAs(block, OpenMode::Read, b) != Status::Ok) return r;
  for (const ObjectId& id : b->entityIds()) {
    Entity* e = nullptr;
    if (d.openAs(id, OpenMode::Read, e) == Status::Ok) r.push_back(e);
  }
  b->close();
  return r;
}

// Each entity's class and layer ("Line MODEL"), and a reference's block.
std::vector<std::string> describe(Database& d, const std::vector<Entity*>& all) {
  // Builds each description from the entity's class name and layer, adding the block's name for
  // references.
  std::vector<std::string> r;
  for (Entity* e : all) {
    std::string s = std::string(e->isA()->name) + " " + e->layerName();
    if (auto* ref = dynamic_cast<BlockReference*>(e)) s += " " + d.recordName(ref->blockTableRecord());
    r.push_back(s);
  }
  return r;
}

// Paper space and an anonymous block placed in both spaces come through an
// open and a save, ours and read again by us; a second layout, which the
// drawing cannot hold, is said to be left out with its number of entities.
TEST_F(EzdxfDrawings, PaperSpaceAndAnonymousBlocksSurviveOpenAndSave) {
  if (!make()) GTEST_SKIP() << "python3 with ezdxf is not available";
  // The anonymous block *U1 is referenced from both model space and paper space.
  const std::vector<std::string> model = {"Line MODEL", "BlockReference MODEL *U1"};
  const std::vector<std::string> paper = {"Line PAPER", "Text PAPER", "Polyline PAPER",
                                          "BlockReference PAPER *U1"};
  const std::vector<std::string> anonymous = {"Line INBLOCK", "Circle INBLOCK"};
  // SCOPED_TRACE labels failures with which read produced them. An ASSERT inside the lambda leaves
  // only the lambda.
  auto expectSpaces = [&](Database& d, const std::string& where) {
    SCOPED_TRACE(where);
    for (auto [block, want] : {std::pair{d.modelSpaceId(), model}, std::pair{d.paperSpaceId(), paper},
                               std::pair{d.blockId("*U1"), anonymous}}) {
      ASSERT_FALSE(block.isNull());
      std::vector<Entity*> all = entitiesOf(d, block);
      EXPECT_EQ(describe(d, all), want) << d.recordName(block);
      for (Entity* e : all) e->close();
    }
  };

  Database d(false, true);
  ASSERT_TRUE(d.readDxf((dir / "spaces.dxf").string())) << d.readError();
  // The second layout's two entities are dropped, and the note gives that count.
  const std::string leftOut =
      "2 entities of the layout block \"*Paper_Space0\" left out: the drawing keeps model space and one paper space";
  EXPECT_EQ(d.readNotes(), std::vector<std::string>{leftOut});
  const std::vector<std::string> errors = host().transcript().texts(TranscriptEntry::Kind::Error);
  EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(leftOut) != std::string::npos; }));
  expectSpaces(d, "read from ezdxf's file");

  const fs::path saved = dir / "saved.dxf";
  ASSERT_TRUE(d.saveDxf(saved.string())) << d.saveError();
  std::string skip;
  const std::string report = ezdxfReport({saved}, skip);
  EXPECT_NE(report.find("AUDIT 0 0\n"), std::string::npos) << report;
  for (const char* line : {"BLOCKENTITY *U1 LINE\nBLOCKENTITY *U1 CIRCLE\n",
                           "PAPERENTITY LINE PAPER\nPAPERENTITY TEXT PAPER\nPAPERENTITY LWPOLYLINE PAPER\n"
                           "PAPERENTITY INSERT PAPER\n",
                           "REF model MODEL *U1\nREF paper PAPER *U1\n", "ENTITY LINE MODEL lw=-1\nENTITY INSERT MODEL lw=-1\n"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  // No paper-space line may show up among the report's model-space ENTITY lines.
  EXPECT_EQ(report.find("\nENTITY LINE PAPER"), std::string::npos) << report;

  Database back(false, true);
  ASSERT_TRUE(back.readDxf(saved.string())) << back.readError();
  // The streamed message is built only when the expectation fails, that is, when the notes are not
  // empty, so front() has an element.
  EXPECT_TRUE(back.readNotes().empty()) << back.readNotes().front();
  expectSpaces(back, "read back from our save");
}

// A value of a numeric group that is not a finite number refuses the file,
// naming its line; nothing of it is taken as 0 or as the number it starts
// with.
struct BadNumberCase {
  const char* name;
  // The exact line that the maker script wrote into the value of a numeric group.
  const char* value;
  // Ending of the expected error message.
  const char* says;
};

void PrintTo(const BadNumberCase& c, std::ostream* os) { *os << c.name; }

class BadNumbers : public EzdxfDrawings, public ::testing::WithParamInterface<BadNumberCase> {};

TEST_P(BadNumbers, RefuseTheFileNamingTheLine) {
  const BadNumberCase& c = GetParam();
  if (!make()) GTEST_SKIP() << "python3 with ezdxf is not available";
  const fs::path file = dir / (std::string("bad_") + c.name + ".dxf");
  // Counts lines from 1. `++line &&` always holds, so every line is counted, and the last line
  // equal to the value sets at.
  std::istringstream lines(readAll(file));
  int line = 0, at = 0;
  for (std::string l; std::getline(lines, l);)
    if (++line && l == c.value) at = line;
  // The bad value must be in the file, or the expected message could not name its line.
  ASSERT_GT(at, 0);
  Database d(false, true);
  EXPECT_FALSE(d.readDxf(file.string()));
  // The message must be exactly "line N: \"value\" is " followed by the case's ending, with N the
  // line found above.
  EXPECT_EQ(d.readError(), "line " + std::to_string(at) + ": \"" + c.value + "\" is " + c.says);
}

// Letters, a number followed by letters, nan, and 1e400, which is too large for a double.
INSTANTIATE_TEST_SUITE_P(Values, BadNumbers,
                         ::testing::Values(BadNumberCase{"letters", "abc", "not a finite number"},
                                           BadNumberCase{"trailing", "1.5xyz", "not a finite number"},
                                           BadNumberCase{"nan", "nan", "not a finite number"},
                                           BadNumberCase{"huge", "1e400", "not a finite number"}),
                         [](const ::testing::TestParamInfo<BadNumberCase>& info) { return std::string(info.param.name); });

TEST_F(DxfExchange, AFolderIsNotOpenedAsAnEmptyFile) {
  Database d(false, true);
  EXPECT_FALSE(d.readDxf(dir.string()));
  // Reading a folder fails with this exact message instead of reading as an empty drawing.
  EXPECT_EQ(d.readError(), "it is a folder, not a file");
}

// A save that fails says why, as the system says it.
TEST_F(DxfExchange, AFailedSaveSaysWhy) {
  // 400 lines make the DXF outgrow the 2048-byte limit below.
  for (int i = 0; i < 400; ++i) appendLine({0, i * 1.0, 0}, {100, i * 1.5, 0});
  const fs::path file = dir / "full.dxf";
  {
    qb_test::FileSizeLimit full(2048);
    EXPECT_FALSE(db()->saveDxf(file.string()));
  }
  // saveError keeps the system's text for the error, here the one for a file that is too large.
  EXPECT_EQ(db()->saveError(), std::strerror(EFBIG));
  // A path through folders that do not exist fails, and the message becomes the one for a missing
  // file.
  EXPECT_FALSE(db()->saveDxf((dir / "no" / "such" / "folder.dxf").string()));
  EXPECT_EQ(db()->saveError(), std::strerror(ENOENT));
  EXPECT_TRUE(db()->saveDxf(file.string()));
  // A successful save clears the previous error to an empty string.
  EXPECT_EQ(db()->saveError(), "");
}

}  // namespace
