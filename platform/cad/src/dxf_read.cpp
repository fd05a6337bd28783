// Reading DXF files through dxflib: a checking pass over the groups first
// (wellFormed), then DxfReader turns the tables, blocks and entities into the
// database's records; Database::readDxf runs both. Texts are decoded to GBK
// from the file's code page. The writer is in dxf_write.cpp, what both use in
// dxf_common.h.
#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <cstdio>
#include <locale>
#include <map>
#include <memory>
#include <new>
#include <set>

#include "cad/blocks.h"
#include "cad/curve.h"
#include "cad/dimension.h"
#include "cad/entities.h"
#include "cad/hatch.h"
#include "cad/kept.h"
#include "cad/polylines.h"
#include "cad/database.h"
#include "cad/host.h"
#include "cad/symbols.h"
#include "cad/text.h"
#include "cad/transcript.h"
#include "dxf_common.h"
#include "dxf_text.h"
#include "region_access.h"
#include "internal.h"

namespace cad {

using detail::DimCode;
using detail::isPointerCode;
using detail::kAppName;
using detail::kDimCodes;
using detail::records;
using detail::upper;

namespace {

// A handle as a file writes it: hex digits, no leading zeros.
std::string hexText(unsigned long long h) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", h);
  return text;
}

double rad(double deg) { return deg * kPi / 180.0; }

// What the checking pass learns of a file: handles of invisible entities,
// the version and code page its texts are written in, whether it began with
// a UTF-8 byte-order mark, and what is wrong with it ("" when it is well
// formed).
struct FileFacts {
  std::set<long> invisible;
  // Blocks (upper case) named by entities other than dimensions, such as
  // an arc dimension's picture "*D3": kept, as nothing draws them again.
  std::set<std::string> namedBlocks;
  // Blocks the file defines (upper case): an insert may come before its block.
  std::set<std::string> definedBlocks;
  // Handles the file's references name (pointer groups and extended data's
  // database handles), sorted: the read remembers the database handle of
  // only these of its entities, as nothing else is looked up.
  std::vector<unsigned long long> referenced;
  std::string acadver, codePage;
  // Header variables whose names hold NUL bytes (which the reader's lines
  // end at): their place among the header's variables, and the name.
  std::vector<std::pair<std::size_t, std::string>> nulNamedVariables;
  bool byteOrderMark = false;
  std::string problem;
};

// What a group code's value must be: a real, an integer, or anything else
// (texts, handles, binary data). Ranges as DXF defines them.
enum class ValueKind { Real, Integer, Other };

ValueKind valueKind(long c) {
  if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) || (c >= 460 && c <= 469) ||
      (c >= 1010 && c <= 1059))
    return ValueKind::Real;
  if ((c >= 60 && c <= 99) || (c >= 160 && c <= 179) || (c >= 270 && c <= 299) || (c >= 370 && c <= 389) ||
      (c >= 400 && c <= 409) || (c >= 420 && c <= 429) || (c >= 440 && c <= 459) || (c >= 1060 && c <= 1071))
    return ValueKind::Integer;
  return ValueKind::Other;
}

// Whether the value is a whole number of its kind (blanks around it
// allowed): a finite real, an integer within 64 bits.
bool isNumber(const std::string& value, ValueKind kind) {
  const char* s = value.c_str();
  char* end = nullptr;
  errno = 0;
  if (kind == ValueKind::Real) {
    const double d = std::strtod(s, &end);
    if (end == s || !std::isfinite(d)) return false;
  } else {
    std::strtoll(s, &end, 10);
    if (end == s || errno == ERANGE) return false;
  }
  while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
  return *end == 0;
}

// A value as a message shows it: cut after 40 characters.
std::string shownValue(const std::string& value) {
  return "\"" + (value.size() > 40 ? value.substr(0, 40) + "..." : value) + "\"";
}

// A DXF file is a sequence of (group code, value) line pairs ending with the
// pair (0, EOF). Anything else is damaged, and so is a value of a numeric
// group that is not a finite number of its kind. Counts that the reader
// allocates by (vertices, knots, control and fit points, loops and edges)
// must be sensible: none can exceed the number of pairs in the file. The
// file is checked as it streams past: only the largest count is kept,
// compared with the number of pairs at the end.
bool wellFormed(const std::string& path, FileFacts& facts) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    facts.problem = "it is a folder, not a file";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    facts.problem = "the file cannot be opened";
    return false;
  }
  detail::DecodingLineBuf buf(file, nullptr);
  std::istream in(&buf);
  auto isCount = [](const std::string& type, long c) {
    if (type == "LWPOLYLINE") return c == 90;
    if (type == "SPLINE") return c == 72 || c == 73 || c == 74;
    if (type == "LEADER") return c == 76;
    if (type == "HATCH") return c >= 91 && c <= 98 && c != 92;
    return false;
  };
  std::string code, value, type, variable, section;
  long handle = -1, pairs = 0, largestCount = 0, line = 0;
  std::size_t headerVariables = 0;
  bool inHeader = false, firstOfRecord = false;
  bool sawEof = false;
  auto fail = [&](const std::string& why) {
    facts.problem = why;
    std::fclose(file);
    return false;
  };
  while (std::getline(in, code)) {
    ++line;
    if (!code.empty() && code.back() == '\r') code.pop_back();
    std::size_t a = code.find_first_not_of(' ');
    char* end = nullptr;
    long c = a == std::string::npos ? -100 : std::strtol(code.c_str() + a, &end, 10);
    while (end && *end == ' ') ++end;
    if (!end || *end != 0 || c < -5 || c > 1071)
      return fail("line " + std::to_string(line) + " is not a group code");
    if (!std::getline(in, value)) return fail("the file ends inside a group");
    ++line;
    if (!value.empty() && value.back() == '\r') value.pop_back();
    ++pairs;
    if (c == 0) {
      if (value == "EOF") {
        sawEof = true;
        break;
      }
      type = value;
      handle = -1;
      firstOfRecord = true;
      if (type != "SECTION") inHeader = false;
      continue;
    }
    // The section's name is the group right after "0 SECTION" (a header
    // variable's value may be a group 2 too).
    if (firstOfRecord && type == "SECTION" && c == 2) inHeader = value == "HEADER";
    firstOfRecord = false;
    if (const ValueKind kind = valueKind(c); kind != ValueKind::Other && !isNumber(value, kind))
      return fail("line " + std::to_string(line) + ": " + shownValue(value) + " is not " +
                  (kind == ValueKind::Real ? "a finite number" : "a whole number"));
    if (type == "SECTION" && c == 2) section = value;
    else if (c == 2 && (section == "ENTITIES" || section == "BLOCKS") && type != "DIMENSION" && type != "BLOCK")
      facts.namedBlocks.insert(upper(value));
    if (c == 2 && section == "BLOCKS" && type == "BLOCK") facts.definedBlocks.insert(upper(value));
    if (c == 9) {
      variable = value;
      if (inHeader && value.find('\0') != std::string::npos)
        facts.nulNamedVariables.emplace_back(headerVariables, value);
      if (inHeader) ++headerVariables;
    }
    else if (variable == "$ACADVER" && c == 1) facts.acadver = value;
    else if (variable == "$DWGCODEPAGE" && c == 3) facts.codePage = value;
    // Handles of invisible entities (group 60), which the reader applies.
    if (c == 5) handle = std::strtol(value.c_str(), nullptr, 16);
    if (c == 60 && handle >= 0 && std::strtol(value.c_str(), nullptr, 10) != 0) facts.invisible.insert(handle);
    if (isPointerCode(c)) {
      // Blanks around the digits allowed, so that no reference the reader
      // may take is missed; runs of the same handle kept once.
      const std::size_t from = value.find_first_not_of(" \t");
      const char* digits = value.c_str() + (from == std::string::npos ? value.size() : from);
      const unsigned long long h = std::strtoull(digits, nullptr, 16);
      if (h != 0 && (facts.referenced.empty() || facts.referenced.back() != h)) facts.referenced.push_back(h);
    }
    if (!isCount(type, c)) continue;
    long v = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || v < 0) return fail("line " + std::to_string(line) + ": a count is not a number");
    largestCount = std::max(largestCount, v);
  }
  facts.byteOrderMark = buf.hadByteOrderMark();
  std::fclose(file);
  std::sort(facts.referenced.begin(), facts.referenced.end());
  facts.referenced.erase(std::unique(facts.referenced.begin(), facts.referenced.end()), facts.referenced.end());
  facts.referenced.shrink_to_fit();
  if (!sawEof) {
    facts.problem = pairs == 0 ? "the file is empty" : "the file ends without EOF";
    return false;
  }
  if (largestCount > pairs) {
    facts.problem = "a count exceeds the size of the file";
    return false;
  }
  return true;
}

}  // namespace

namespace {

// The groups of one entity or table record, in file order.
struct Groups {
  std::string type;
  std::vector<std::pair<int, std::string>> pairs;

  const std::string* find(int code) const {
    for (const auto& [c, v] : pairs)
      if (c == code) return &v;
    return nullptr;
  }
  bool has(int code) const { return find(code) != nullptr; }
  std::string text(int code) const {
    const std::string* v = find(code);
    return v ? *v : std::string();
  }
  double real(int code, double otherwise = 0) const {
    const std::string* v = find(code);
    if (!v) return otherwise;
    char* end = nullptr;
    double d = std::strtod(v->c_str(), &end);
    return end != v->c_str() && std::isfinite(d) ? d : otherwise;
  }
  int integer(int code, int otherwise = 0) const {
    const std::string* v = find(code);
    if (!v) return otherwise;
    char* end = nullptr;
    long i = std::strtol(v->c_str(), &end, 10);
    return end != v->c_str() && i >= INT_MIN && i <= INT_MAX ? static_cast<int>(i) : otherwise;
  }
  Point3 point(int code, const Point3& otherwise = Point3()) const {
    if (!has(code)) return otherwise;
    return {real(code), real(code + 10), real(code + 20)};
  }
};

// Reads an entity's groups in order, for entities whose groups repeat
// (loops, edges, pattern lines): each take consumes the next group when it
// has the code asked for, else gives the default and consumes nothing.
class GroupCursor {
 public:
  GroupCursor(const Groups& g, std::size_t from) : g_(g), i_(from) {}
  bool at(int code) const { return i_ < g_.pairs.size() && g_.pairs[i_].first == code; }
  bool done() const { return i_ >= g_.pairs.size(); }
  void skip() { ++i_; }
  void rewind() { i_ = 0; }
  std::size_t left() const { return g_.pairs.size() - std::min(i_, g_.pairs.size()); }
  double real(int code, double otherwise = 0) {
    if (!at(code)) return otherwise;
    const std::string& v = g_.pairs[i_++].second;
    char* end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    return end != v.c_str() && std::isfinite(d) ? d : otherwise;
  }
  int integer(int code, int otherwise = 0) {
    if (!at(code)) return otherwise;
    const std::string& v = g_.pairs[i_++].second;
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    return end != v.c_str() && n >= INT_MIN && n <= INT_MAX ? static_cast<int>(n) : otherwise;
  }
  // A count, never more than the groups that are left.
  std::size_t count(int code) {
    int n = integer(code);
    return n > 0 ? std::min(static_cast<std::size_t>(n), left()) : 0;
  }
  // Skips to the group with the code (and the value, when given).
  bool seek(int code, const char* value = nullptr) {
    while (i_ < g_.pairs.size() && !(g_.pairs[i_].first == code && (!value || g_.pairs[i_].second == value))) ++i_;
    return i_ < g_.pairs.size();
  }

 private:
  const Groups& g_;
  std::size_t i_;
};

// dxflib's reader made in zeroed memory. Its constructor leaves the kind of
// the record being read unset, and the first group 0 ends a record of that
// kind: left as the memory held it, a read could begin with an entity that
// is not in the file (a TEXT of nothing on layer 0, say). Zeroed, it begins
// with no record.
class ZeroedDxf {
 public:
  ZeroedDxf() : dxf_(new (storage_) DL_Dxf) {}
  ~ZeroedDxf() { dxf_->~DL_Dxf(); }
  ZeroedDxf(const ZeroedDxf&) = delete;
  ZeroedDxf& operator=(const ZeroedDxf&) = delete;
  DL_Dxf& get() { return *dxf_; }

 private:
  alignas(DL_Dxf) unsigned char storage_[sizeof(DL_Dxf)] = {};
  DL_Dxf* dxf_;
};

}  // namespace

class DxfReader : public DL_CreationAdapter {
 public:
  DxfReader(Database& db, std::set<long> invisible, std::set<std::string> namedBlocks,
            std::set<std::string> fileBlocks, std::vector<unsigned long long> referenced)
      : db_(db),
        invisible_(std::move(invisible)),
        namedBlocks_(std::move(namedBlocks)),
        fileBlocks_(std::move(fileBlocks)),
        referenced_(std::move(referenced)),
        firstNew_(db.nextHandle_) {}

  // Every group passes here before dxflib acts on it. The groups that the
  // last group 0 began collect in cur_; the next group 0 moves them to
  // done_, where the callbacks that dxflib then makes for that entity or
  // record find what dxflib does not hand over (widths, fit, fonts). The
  // families dxflib does not read (attribute definitions and attributes,
  // dimension styles) are made here.
  void processCodeValuePair(unsigned int code, const std::string& value) override {
    if (ended_) return;
    if (code == 0 && value == "EOF") ended_ = true;
    if (code == 0) {
      done_ = std::move(cur_);
      cur_ = Groups{value, {}};
      finishOwn(done_);
      // Attributes belong to the reference they directly follow.
      if (value != "ATTRIB" && value != "SEQEND") lastInsert_ = {};
    } else if (lines_ && value == detail::DecodingLineBuf::kLongMarker) {
      // A value longer than dxflib's lines, whole.
      cur_.pairs.emplace_back(static_cast<int>(code), lines_->takeLongValue());
    } else {
      cur_.pairs.emplace_back(static_cast<int>(code), value);
    }
  }

  // The stream the file's lines come through (long values are taken from it).
  void setLines(detail::DecodingLineBuf* lines) { lines_ = lines; }
  // FileFacts::nulNamedVariables.
  void setNulNamedVariables(std::vector<std::pair<std::size_t, std::string>> v) { nulNamedVariables_ = std::move(v); }

  // What was left out of the drawing or changed on reading, one line for
  // each kind ("2 INSERT left out: ..."), in the order first met.
  std::vector<std::string> notes() const {
    std::vector<std::string> r;
    for (const std::string& what : noteOrder_)
      r.push_back(what.rfind("%n ", 0) == 0 ? std::to_string(notes_.at(what)) + what.substr(2) : what);
    return r;
  }

  void addLayer(const DL_LayerData& d) override {
    if (d.name.empty()) return;
    ObjectId id = db_.layerId(d.name);
    LayerTableRecord* rec = nullptr;
    bool added = false;
    if (id.isNull()) {
      rec = new LayerTableRecord;
      static_cast<SymbolTableRecord*>(rec)->setNameUnchecked(d.name);
      if (!addRecord(db_.layerTableId(), rec, id)) return;
      added = true;
    } else if (db_.openAs<LayerTableRecord>(id, OpenMode::Write, rec) != Status::Ok) {
      return;
    }
    // Off is a negative colour in the record's own group (dxflib keeps only
    // the colour's size).
    int color = done_.type == "LAYER" && done_.has(62) ? done_.integer(62) : attributes.getColor();
    rec->setOff(color < 0 || d.off);
    color = std::abs(color);
    if (color >= 1 && color <= 255) rec->setColor(Color::fromIndex(color));
    if (done_.type == "LAYER") {
      if (done_.has(420)) {
        // The colour number stays beside the true colour.
        int v = done_.integer(420);
        rec->setColor(Color::fromRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, color));
      }
      rec->setPlottable(done_.integer(290, 1) != 0);
      const int weight = done_.integer(370, kLnWtDefault);
      if (isValidLineWeight(weight)) rec->setLineWeight(weight);
      rec->xdata_ = readXData(done_);
    }
    rec->setFrozen((d.flags & 1) != 0);
    rec->setLocked((d.flags & 4) != 0);
    ObjectId lt = db_.linetypeId(attributes.getLinetype());
    if (!lt.isNull()) rec->setLinetypeId(lt);
    rec->close();
    (void)added;
  }

  // Linetypes are read from their records' own groups (readLinetype):
  // dxflib hands a record's dashes over before it names the linetype, and
  // those of a complex one (with text or shape elements) not at all.
  void addLinetype(const DL_LinetypeData&) override {}
  void addLinetypeDash(double) override {}

  void addTextStyle(const DL_StyleData& d) override {
    if (d.name.empty()) return;
    ObjectId id = db_.textStyleId(d.name);
    TextStyleTableRecord* rec = nullptr;
    if (id.isNull()) {
      rec = new TextStyleTableRecord;
      static_cast<SymbolTableRecord*>(rec)->setNameUnchecked(d.name);
      if (!addRecord(db_.textStyleTableId(), rec, id)) return;
    } else if (db_.openAs<TextStyleTableRecord>(id, OpenMode::Write, rec) != Status::Ok) {
      return;
    }
    rec->setFileName(d.primaryFontFile);
    rec->setBigFontFileName(d.bigFontFile);
    if (d.fixedTextHeight >= 0) rec->setTextSize(d.fixedTextHeight);
    if (d.widthFactor > 0) rec->setXScale(d.widthFactor);
    rec->setObliquingAngle(rad(d.obliqueAngle));
    rec->setFlagBits(d.textGenerationFlags);
    if (done_.type == "STYLE") {
      rec->xdata_ = readXData(done_);
      rec->setIsShapeFile((done_.integer(70) & 1) != 0);
      rec->setIsVertical((done_.integer(70) & 4) != 0);
      if (done_.has(42)) rec->setPriorSize(done_.real(42));
      // A TrueType face: ACAD extended data, the name then the packed flags.
      for (std::size_t i = 0; i + 1 < done_.pairs.size(); ++i)
        if (done_.pairs[i].first == 1001 && done_.pairs[i].second == "ACAD" &&
            done_.pairs[i + 1].first == 1000) {
          FontDesc font;
          font.typeface = done_.pairs[i + 1].second;
          int flags = 0;
          if (i + 2 < done_.pairs.size() && done_.pairs[i + 2].first == 1071)
            flags = static_cast<int>(std::strtol(done_.pairs[i + 2].second.c_str(), nullptr, 10));
          font.pitchAndFamily = flags & 0xFF;
          font.charset = (flags >> 8) & 0xFF;
          font.italic = (flags & 0x1000000) != 0;
          font.bold = (flags & 0x2000000) != 0;
          rec->setFont(font);
        }
    }
    rec->close();
  }

  void addBlock(const DL_BlockData& d) override {
    flushPending();
    inBlock_ = true;
    target_ = {};
    // The layouts' records (written as dxflib writes them) keep none.
    if (blockXData_.count(upper(d.name)) &&
        (detail::equalNoCase(d.name, "*Model_Space") || detail::equalNoCase(d.name, "*Paper_Space") ||
         isOtherLayout(d.name)))
      note("%n BLOCK_RECORD: extended data left out: the host keeps none for a layout's block");
    if (detail::equalNoCase(d.name, "*Model_Space")) {
      target_ = db_.modelSpaceId();
      return;
    }
    if (detail::equalNoCase(d.name, "*Paper_Space")) {
      target_ = db_.paperSpaceId();
      return;
    }
    // Further layouts are left out (counted as their entities are met);
    // anonymous blocks (*U1 ...) are kept as blocks of their names.
    if (d.name.empty() || isOtherLayout(d.name) || (isDimensionPicture(d.name) && !namedBlocks_.count(upper(d.name))))
      return;
    ObjectId id = db_.blockId(d.name);
    auto xdata = blockXData_.find(upper(d.name));
    // Its flags (xref, overlay, attribute definitions ...) and an xref's
    // path, kept for the save.
    const int flags = (done_.type == "BLOCK" ? done_.integer(70, d.flags) : d.flags) & 127;
    const std::string path = done_.type == "BLOCK" ? done_.text(1) : std::string();
    if (flags & 4) note("%n external references kept as their paths: the host does not load the drawings they name");
    if (id.isNull()) {
      auto* rec = new BlockTableRecord;
      static_cast<SymbolTableRecord*>(rec)->setNameUnchecked(d.name);
      rec->setOrigin({d.bpx, d.bpy, d.bpz});
      rec->setBlockFlags(flags);
      rec->setPathName(path);
      if (xdata != blockXData_.end()) static_cast<SymbolTableRecord*>(rec)->xdata_ = xdata->second;
      if (!addRecord(db_.blockTableId(), rec, id)) return;
      rec->close();
    } else if (BlockTableRecord* rec = nullptr; (xdata != blockXData_.end() || madeAhead_.count(upper(d.name))) &&
               db_.openAs<BlockTableRecord>(id, OpenMode::Write, rec) == Status::Ok) {
      if (xdata != blockXData_.end()) static_cast<SymbolTableRecord*>(rec)->xdata_ = xdata->second;
      // Made when an earlier block inserted it: its base point, flags and
      // path now.
      if (madeAhead_.erase(upper(d.name))) {
        rec->setOrigin({d.bpx, d.bpy, d.bpz});
        rec->setBlockFlags(flags);
        rec->setPathName(path);
      }
      rec->close();
    }
    target_ = id;
  }
  void endBlock() override {
    flushPending();
    inBlock_ = false;
    target_ = db_.modelSpaceId();
  }

  void addPoint(const DL_PointData& d) override {
    flushPending();
    if (!takeEntity()) return;
    auto* p = new PointEntity({d.x, d.y, d.z});
    if (done_.type == "POINT" && done_.has(39)) p->setThickness(done_.real(39));
    append(p);
  }

  void addEllipse(const DL_EllipseData& d) override {
    flushPending();
    if (!takeEntity()) return;
    Vec3 n = extrusion();
    auto* e = new Ellipse;
    double ratio = d.ratio > 0 && d.ratio <= 1 ? d.ratio : 1;
    if (e->set({d.cx, d.cy, d.cz}, n, {d.mx, d.my, d.mz}, ratio) != Status::Ok) {
      delete e;
      return;
    }
    e->setStartParam(d.angle1);
    e->setEndParam(d.angle2);
    append(e);
  }

  void add3dFace(const DL_3dFaceData& d) override {
    flushPending();
    if (!takeEntity()) return;
    auto* f = new Face({d.x[0], d.y[0], d.z[0]}, {d.x[1], d.y[1], d.z[1]}, {d.x[2], d.y[2], d.z[2]},
                       {d.x[3], d.y[3], d.z[3]});
    int hidden = done_.type == "3DFACE" ? done_.integer(70) : 0;
    for (int i = 0; i < 4; ++i)
      if (hidden & (1 << i)) f->makeEdgeVisibleAt(i, false);
    append(f);
  }

  void addMTextChunk(const std::string& text) override { mtextChunks_ += text; }

  void addMText(const DL_MTextData& d) override {
    flushPending();
    // The text from the groups (3 the leading chunks, 1 the last): dxflib
    // cuts long values.
    std::string text;
    if (done_.type == "MTEXT") {
      for (const auto& [c, v] : done_.pairs)
        if (c == 3) text += v;
      text += done_.text(1);
    } else {
      text = mtextChunks_ + d.text;
    }
    mtextChunks_.clear();
    if (!takeEntity()) return;
    // The text's own groups: those of its columns (R2018, after "101
    // Embedded Object") use the same codes for other values.
    Groups own{done_.type, {}};
    if (done_.type == "MTEXT")
      for (const auto& pair : done_.pairs) {
        if (pair.first == 101) {
          note("%n MTEXT: columns left out: the text is kept in one column");
          break;
        }
        if (pair.first != 1 && pair.first != 3) own.pairs.push_back(pair);
      }
    auto* m = new MText;
    if (done_.type == "MTEXT") {
      readMText(*m, own, text);
      append(m);
      return;
    }
    Vec3 n = extrusion();
    m->setNormal(n);
    m->setLocation(Point3(d.ipx, d.ipy, d.ipz));
    const Vec3 dir(d.dirx, d.diry, d.dirz);
    if (!dir.isZero()) m->setDirection(dir);
    if (d.height > 0) m->setTextHeight(d.height);
    if (d.width >= 0) m->setWidth(d.width);
    m->setAttachment(d.attachmentPoint >= 1 && d.attachmentPoint <= 9 ? d.attachmentPoint : 1);
    m->setFlowDirection(d.drawingDirection);
    m->setLineSpacingStyle(d.lineSpacingStyle);
    if (d.lineSpacingFactor >= 0.25 && d.lineSpacingFactor <= 4) m->setLineSpacingFactor(d.lineSpacingFactor);
    m->setContents(text);
    ObjectId style = db_.textStyleId(d.style);
    if (!style.isNull()) m->setTextStyle(style);
    append(m);
  }

  // A multiline text from its own groups (an MTEXT's, or those of the text
  // a multi-line attribute embeds) and its contents: insertion point,
  // direction (else the rotation, in degrees as CAD programs write it),
  // height, reference width, attachment, flow, line spacing, text style,
  // normal.
  void readMText(MText& m, const Groups& g, const std::string& text) {
    Vec3 n = g.point(210, {0, 0, 1});
    m.setNormal(n.isZero() ? Vec3(0, 0, 1) : n.normal());
    m.setLocation(g.point(10));
    const Vec3 dir = g.point(11);
    if (!dir.isZero()) m.setDirection(dir);
    else m.setRotation(rad(g.real(50)));
    const double height = g.real(40), width = g.real(41);
    if (height > 0) m.setTextHeight(height);
    if (width >= 0) m.setWidth(width);
    const int attachment = g.integer(71);
    m.setAttachment(attachment >= 1 && attachment <= 9 ? attachment : 1);
    // Without them: left to right, at least the spacing (as DXF has it).
    m.setFlowDirection(g.integer(72, 1));
    m.setLineSpacingStyle(g.integer(73, 1));
    const double factor = g.real(44);
    if (factor >= 0.25 && factor <= 4) m.setLineSpacingFactor(factor);
    m.setContents(text);
    ObjectId style = db_.textStyleId(g.text(7));
    if (!style.isNull()) m.setTextStyle(style);
    if (g.has(46)) m.setDefinedHeight(g.real(46));
    // The fill behind the text, as given; out-of-range values are left out
    // one by one.
    MText::Background b;
    auto within = [&](int code, long lo, long hi) {
      const long v = g.integer(code, -1);
      return g.has(code) && v >= lo && v <= hi ? static_cast<int>(v) : -1;
    };
    b.fill = within(90, 0, 31);
    b.colorNumber = within(63, 0, 256);
    b.trueColor = within(421, 0, 0xFFFFFF);
    b.colorName = g.text(431);
    if (const double scale = g.real(45); g.has(45) && scale >= 0) b.scale = scale;
    b.transparency = within(441, 0, 0x7FFFFFFF);
    if (m.setBackground(b) != Status::Ok) m.setBackground({});
    if ((g.has(90) && b.fill < 0) || (g.has(63) && b.colorNumber < 0) || (g.has(421) && b.trueColor < 0) ||
        (g.has(45) && b.scale == 0 && g.real(45) != 0) || (g.has(441) && b.transparency < 0))
      note("%n MTEXT: a value of the background fill left out: not within its range");
  }

  void addInsert(const DL_InsertData& d) override {
    lastInsert_ = {};
    flushPending();
    if (!takeEntity()) return;
    ObjectId block = db_.blockId(d.name);
    if (block.isNull() && fileBlocks_.count(upper(d.name)) && !isOtherLayout(d.name)) {
      // A block the file defines further on: its record now, its base
      // point and entities when it comes.
      auto* rec = new BlockTableRecord;
      static_cast<SymbolTableRecord*>(rec)->setNameUnchecked(d.name);
      if (addRecord(db_.blockTableId(), rec, block)) {
        rec->close();
        madeAhead_.insert(upper(d.name));
      }
    }
    if (block.isNull()) {
      note("%n INSERT left out: the block \"" + d.name + "\" is not in the file");
      return;
    }
    // The insertion point is in the plane of the extrusion (a mirrored
    // detail's (0,0,-1) turns x about): the reference holds it in world
    // coordinates.
    const Vec3 n = extrusion();
    const Point3 at = Matrix3d::planeToWorld(n).apply({d.ipx, d.ipy, d.ipz});
    BlockReference* r;
    if (d.cols > 1 || d.rows > 1) r = new MInsertBlock(at, block, d.cols, d.rows, d.colSp, d.rowSp);
    else r = new BlockReference(at, block);
    if (d.sx != 0 && d.sy != 0 && d.sz != 0) r->setScaleFactors({d.sx, d.sy, d.sz});
    r->setRotation(rad(d.angle));
    r->setNormal(n);
    // An insert that makes a block insert itself is left out, and the read
    // reports the file as not fully understood.
    lastInsert_ = append(r);
    if (lastInsert_.isNull()) refused_ = true;
  }

  // Whether an entity of the file was refused (a block inserting itself).
  bool refusedSome() const { return refused_; }
  // Whether the file's end (0, EOF) was read: what follows it is not read,
  // as the checking pass stops there too.
  bool ended() const { return ended_; }

  void addXLine(const DL_XLineData& d) override {
    flushPending();
    if (!takeEntity()) return;
    append(new Xline({d.bx, d.by, d.bz}, {d.dx, d.dy, d.dz}, false));
  }

  void addRay(const DL_RayData& d) override {
    flushPending();
    if (!takeEntity()) return;
    append(new Xline({d.bx, d.by, d.bz}, {d.dx, d.dy, d.dz}, true));
  }

  void addSpline(const DL_SplineData& d) override {
    flushPending();
    if (!takeEntity()) return;
    spline_ = std::make_unique<PendingSpline>();
    spline_->degree = static_cast<int>(d.degree);
    spline_->attributes = current();
    spline_->xdata = readXData(done_);
    spline_->transparency = transparency(done_);
    if (done_.type == "SPLINE" && done_.has(210)) spline_->normal = done_.point(210);
    // A rational spline's weights (41, one for each control point).
    for (const auto& [c, v] : done_.pairs)
      if (c == 41) spline_->weights.push_back(std::strtod(v.c_str(), nullptr));
    Vec3 t0(d.tangentStartX, d.tangentStartY, d.tangentStartZ), t1(d.tangentEndX, d.tangentEndY, d.tangentEndZ);
    if (!t0.isZero() && !t1.isZero() && std::isfinite(t0.x) && std::isfinite(t1.x)) {
      spline_->hasTangents = true;
      spline_->t0 = t0;
      spline_->t1 = t1;
    }
  }
  void addFitPoint(const DL_FitPointData& d) override {
    if (spline_) spline_->fit.push_back({d.x, d.y, d.z});
  }
  void addControlPoint(const DL_ControlPointData& d) override {
    if (spline_) spline_->control.push_back({d.x, d.y, d.z});
  }
  void addKnot(const DL_KnotData& d) override {
    if (spline_) spline_->knots.push_back(d.k);
  }

  void setVariableString(const std::string& key, const std::string& value, int) override {
    strings_[key] = value;
  }
  void setVariableDouble(const std::string& key, double value, int) override {
    doubles_[key] = value;
  }
  void setVariableInt(const std::string& key, int value, int) override { ints_[key] = value; }

  void addLine(const DL_LineData& d) override {
    flushPending();
    if (!takeEntity()) return;
    auto* l = new Line({d.x1, d.y1, d.z1}, {d.x2, d.y2, d.z2});
    if (done_.type == "LINE") {
      if (done_.has(39)) l->setThickness(done_.real(39));
      if (done_.has(210)) l->setNormal(extrusion());
    }
    append(l);
  }

  void addCircle(const DL_CircleData& d) override {
    flushPending();
    if (!takeEntity()) return;
    Vec3 n = extrusion();
    Point3 c = Matrix3d::planeToWorld(n).apply({d.cx, d.cy, d.cz});
    if (!(d.radius > 0)) return;
    auto* circle = new Circle(c, n, d.radius);
    if (done_.type == "CIRCLE" && done_.has(39)) circle->setThickness(done_.real(39));
    append(circle);
  }

  void addArc(const DL_ArcData& d) override {
    flushPending();
    if (!takeEntity()) return;
    Vec3 n = extrusion();
    Point3 c = Matrix3d::planeToWorld(n).apply({d.cx, d.cy, d.cz});
    if (!(d.radius > 0)) return;
    auto* arc = new Arc(c, n, d.radius, rad(d.angle1), rad(d.angle2));
    if (done_.type == "ARC" && done_.has(39)) arc->setThickness(done_.real(39));
    append(arc);
  }

  void addPolyline(const DL_PolylineData& d) override {
    // A loop of a region written by the host: the loops of one region are
    // gathered and become the region again.
    const int region = done_.type == "LWPOLYLINE" ? regionNumber(done_) : -1;
    ringFollows_ = region >= 0;
    flushPending();
    ringFollows_ = false;
    pendingRegion_ = region;
    if (!takeEntity()) return;
    if (d.flags & (16 | 64)) {
      note("%n POLYLINE left out: polygon and polyface meshes are not read");
      return;
    }
    pending_ = std::make_unique<Polyline>();
    pending_->setClosed((d.flags & 1) != 0);
    pending_->setPlinegen((d.flags & 128) != 0);
    pending_->setElevation(d.elevation);
    pendingFlags_ = d.flags;
    Vec3 n = extrusion();
    pending_->setNormal(n);
    pendingAttributes_ = current();
    pendingHeader_ = done_;
    pendingXData_ = readXData(done_);
    pendingTransparency_ = transparency(done_);
    pendingWidths_.clear();
    // An old-style polyline keeps its elevation in the z of its point.
    if (done_.type == "POLYLINE") pending_->setElevation(done_.real(30, d.elevation));
    if (done_.type == "LWPOLYLINE") {
      // Widths follow each vertex's coordinates; 43 is a constant width.
      double constant = done_.real(43, 0);
      for (const auto& [c, v] : done_.pairs) {
        double value = std::strtod(v.c_str(), nullptr);
        if (c == 10) pendingWidths_.push_back({constant, constant});
        else if (c == 40 && !pendingWidths_.empty()) pendingWidths_.back().first = value;
        else if (c == 41 && !pendingWidths_.empty()) pendingWidths_.back().second = value;
      }
      if (done_.has(39)) pending_->setThickness(done_.real(39));
    }
  }

  void addVertex(const DL_VertexData& d) override {
    if (!pending_) return;
    if (done_.type == "VERTEX") noteXDataLeftOut(done_);
    unsigned i = pending_->numVerts();
    double sw = 0, ew = 0;
    if (pendingHeader_.type == "LWPOLYLINE") {
      if (i < pendingWidths_.size()) std::tie(sw, ew) = pendingWidths_[i];
    } else {
      // A vertex without widths takes the polyline's default ones.
      sw = done_.type == "VERTEX" ? done_.real(40, pendingHeader_.real(40)) : pendingHeader_.real(40);
      ew = done_.type == "VERTEX" ? done_.real(41, pendingHeader_.real(41)) : pendingHeader_.real(41);
      pendingWidths_.push_back({sw, ew});
    }
    if (!(sw >= 0 && ew >= 0)) sw = ew = 0;
    pending_->addVertexAt(i, d.x, d.y, d.bulge, sw, ew);
    pendingZ_.push_back(d.z);
  }

  // A sequence end closes an old-style POLYLINE: a 2-D or 3-D polyline.
  void endSequence() override {
    if (!pending_) return;
    std::unique_ptr<Polyline> lw = std::move(pending_);
    std::vector<double> zs = std::move(pendingZ_);
    pendingZ_.clear();
    std::vector<Point3> pts;
    std::vector<double> bulges;
    for (unsigned i = 0; i < lw->numVerts(); ++i) {
      Point3 p;
      lw->pointAt(i, p, false);
      double b = 0;
      lw->bulgeAt(i, b);
      pts.push_back({p.x, p.y, i < zs.size() ? zs[i] : 0});
      bulges.push_back(b);
    }
    // Fit: 2 curve fit; 4 spline fit, quadratic (75 = 5) or cubic.
    bool curveFit = (pendingFlags_ & 2) != 0, splineFit = (pendingFlags_ & 4) != 0;
    bool quadratic = pendingHeader_.integer(75) == 5;
    Entity* e;
    if (pendingFlags_ & 8) {
      int type = splineFit ? (quadratic ? Polyline3d::QuadSpline : Polyline3d::CubicSpline) : Polyline3d::Simple;
      e = new Polyline3d(type, pts, lw->isClosed());
    } else {
      int type = splineFit  ? (quadratic ? Polyline2d::QuadSpline : Polyline2d::CubicSpline)
                 : curveFit ? Polyline2d::FitCurve
                            : Polyline2d::Simple;
      double sw = pendingHeader_.real(40), ew = pendingHeader_.real(41);
      if (!(sw >= 0 && ew >= 0)) sw = ew = 0;
      auto* p2 = new Polyline2d(type, pts, lw->elevation(), lw->isClosed(), sw, ew, &bulges);
      p2->setNormal(lw->normal());
      for (unsigned i = 0; i < pendingWidths_.size() && i < p2->numVerts(); ++i)
        p2->setWidthsAt(i, pendingWidths_[i].first, pendingWidths_[i].second);
      if (pendingHeader_.has(39)) p2->setThickness(pendingHeader_.real(39));
      p2->setLinetypeGeneration((pendingFlags_ & 128) != 0);
      e = p2;
    }
    e->transparency_ = pendingTransparency_;
    append(e, &pendingAttributes_, &pendingXData_);
  }

  void addText(const DL_TextData& d) override {
    flushPending();
    if (!takeEntity()) return;
    Vec3 n = extrusion();
    Matrix3d toWorld = Matrix3d::planeToWorld(n);
    ObjectId style = db_.textStyleId(d.style);
    auto* t = new Text(toWorld.apply({d.ipx, d.ipy, d.ipz}), done_.type == "TEXT" ? done_.text(1) : d.text, style,
                       d.height > 0 ? d.height : 2.5, d.angle);
    t->setNormal(n);
    if (done_.type != "TEXT" || done_.has(11)) t->setAlignmentPoint(toWorld.apply({d.apx, d.apy, d.apz}));
    if (d.xScaleFactor > 0) t->setWidthFactor(d.xScaleFactor);
    t->mirrorInX((d.textGenerationFlags & 2) != 0);
    t->mirrorInY((d.textGenerationFlags & 4) != 0);
    if (d.hJustification >= 0 && d.hJustification <= 5) t->setHorizontalMode(d.hJustification);
    if (d.vJustification >= 0 && d.vJustification <= 3) t->setVerticalMode(d.vJustification);
    if (done_.type == "TEXT") {
      t->setOblique(rad(done_.real(51)));
      if (done_.has(39)) t->setThickness(done_.real(39));
    }
    append(t);
  }

  void finish() {
    flushPending();
    noteNamingHeader();
    for (const Groups& g : dimStyles_) readDimStyle(g);
    referToDatabase();
    auto s = [&](const char* k) { auto it = strings_.find(k); return it == strings_.end() ? std::string() : it->second; };
    if (ObjectId id = db_.layerId(s("$CLAYER")); !id.isNull()) db_.setClayer(id);
    if (ObjectId id = db_.linetypeId(s("$CELTYPE")); !id.isNull()) db_.setCeltype(id);
    if (ObjectId id = db_.textStyleId(s("$TEXTSTYLE")); !id.isNull()) db_.setTextstyle(id);
    if (ObjectId id = db_.dimStyleId(s("$DIMSTYLE")); !id.isNull()) db_.setDimstyle(id);
    if (auto it = doubles_.find("$CELTSCALE"); it != doubles_.end()) db_.setCeltscale(it->second);
    if (auto it = doubles_.find("$LTSCALE"); it != doubles_.end()) db_.setLtscale(it->second);
    if (auto it = doubles_.find("$TEXTSIZE"); it != doubles_.end()) db_.setTextsize(it->second);
    if (auto it = ints_.find("$TILEMODE"); it != ints_.end()) db_.setTilemode(it->second);
    if (auto it = ints_.find("$INSUNITS"); it != ints_.end()) db_.setInsunits(it->second);
  }

 private:
  bool takeEntity() const { return !target_.isNull(); }

  // Whether a block of the file is a layout other than model space and the
  // first paper space ("*Paper_Space0", "*Paper_Space1" ...).
  static bool isOtherLayout(const std::string& name) {
    const std::string n = upper(name);
    return n.size() > 12 && n.compare(0, 12, "*PAPER_SPACE") == 0 &&
           n.find_first_not_of("0123456789", 12) == std::string::npos;
  }

  // Whether a block of the file is a dimension's picture ("*D1" ...), which
  // the host draws again from the dimension.
  static bool isDimensionPicture(const std::string& name) {
    const std::string n = upper(name);
    return n.size() > 2 && n.compare(0, 2, "*D") == 0 && n.find_first_not_of("0123456789", 2) == std::string::npos;
  }

  // Records and entities that dxflib does not read, once all their groups
  // are in.
  void finishOwn(const Groups& g) {
    if (g.type == "SECTION") {
      section_ = g.text(2);
      if (section_ == "HEADER") carryHeader(g);
      return;
    }
    if (carried(g)) return;
    // A colour-book name (430) beside an entity's true colour, found by the
    // entity's handle when its colour is applied.
    if ((section_ == "ENTITIES" || section_ == "BLOCKS") && g.has(430) && g.has(420) && g.has(5))
      colorNames_[std::strtol(g.text(5).c_str(), nullptr, 16)] = g.text(430);
    if (g.type == "BLOCK") fileBlock_ = g.text(2);
    else if (g.type == "ENDBLK") fileBlock_.clear();
    else if (section_ == "BLOCKS" && isOtherLayout(fileBlock_) && g.type != "VERTEX" && g.type != "SEQEND" &&
             g.type != "ATTRIB" && g.type != "ENDSEC")
      note("%n entities of the layout block \"" + fileBlock_ +
           "\" left out: the drawing keeps model space and one paper space");
    if (section_ == "ENTITIES" || section_ == "BLOCKS") {
      if (g.type == "SOLID" || g.type == "TRACE") return readFill(g);
      if (isForeign(g.type)) return readForeign(g);
    }
    if (section_ == "TABLES") rememberRecord(g);
    if (g.type == "LTYPE") readLinetype(g);
    else if (g.type == "STYLE" && g.has(5)) styleNames_[upper(g.text(5))] = g.text(2);
    else if (g.type == "BLOCK_RECORD") {
      if (g.has(5)) blockNames_[upper(g.text(5))] = g.text(2);
      // Kept for the block, which the blocks section makes.
      if (XData x = readXData(g); !x.empty()) blockXData_[upper(g.text(2))] = std::move(x);
    }
    else if (g.type == "DIMSTYLE") {
      // The record now, for the dimensions that name it; its values once
      // the blocks its arrows name are known.
      dimStyles_.push_back(g);
      std::string name = g.text(2);
      if (!name.empty() && db_.dimStyleId(name).isNull()) {
        auto* rec = new DimStyleTableRecord;
        static_cast<SymbolTableRecord*>(rec)->setNameUnchecked(name);
        ObjectId id;
        if (addRecord(db_.dimStyleTableId(), rec, id)) rec->close();
      }
    }
    else if (g.type == "DIMENSION") readDimension(g);
    else if (g.type == "LEADER") readLeader(g);
    else if (g.type == "ATTDEF") readAttributeDefinition(g);
    else if (g.type == "ATTRIB") readAttribute(g);
    else if (g.type == "HATCH") readHatch(g);
  }

  // What the host does not model but carries as read (header variables,
  // records of the UCS, VIEW, VPORT and APPID tables, those of APPID whether
  // or not an object names the application), and what it can neither
  // model nor carry, said: groups, extended records, extension dictionaries
  // of entities, R2013+ ACIS data. True when the groups are dealt with.
  bool carried(const Groups& g) {
    if (section_ == "TABLES" && (g.type == "UCS" || g.type == "VIEW" || g.type == "VPORT" || g.type == "APPID")) {
      carryRecord(g);
      return true;
    }
    if ((section_ == "ENTITIES" || section_ == "BLOCKS") && !g.pairs.empty())
      for (const auto& [c, v] : g.pairs)
        if (c == 102 && v == "{ACAD_XDICTIONARY") {
          note("%n extension dictionaries of entities left out: the host keeps no objects for entities");
          break;
        }
    if (section_ == "OBJECTS") {
      if (g.type == "MATERIAL") materials_[fileHandleValue(g.text(5))] = upper(g.text(1));
      if (g.type == "GROUP") note("%n GROUP left out: the host keeps no groups");
      else if (g.type == "XRECORD") note("%n XRECORD left out: the host keeps no extended records");
      return false;
    }
    if (section_ == "ACDSDATA") {
      if (g.type == "ACDSRECORD") noteAcisData(g);
      return true;
    }
    return false;
  }

  // The header variables the writer does not set itself, carried as read
  // (the file's values are checked as all its groups are). Those that name
  // objects of the file are left out and said; the extents, which readers
  // work out again, are not carried.
  void carryHeader(const Groups& g) {
    std::string name;
    Database::DxfGroups value;
    std::size_t index = 0;
    bool nulNamed = false;
    auto keep = [&] {
      if (nulNamed) return;
      const std::string key = upper(name);
      if (key.size() < 2 || key[0] != '$' || value.empty() || detail::isWrittenHeaderVariable(key) ||
          key == "$EXTMIN" || key == "$EXTMAX")
        return;
      for (const auto& [c, v] : value)
        if (isPointerCode(c) || c == 5 || c == 105) {
          namingHeader_.emplace_back(name, v);
          return;
        }
      auto& all = db_.carriedHeader_;
      auto it = std::find_if(all.begin(), all.end(), [&](const auto& h) { return upper(h.first) == key; });
      if (it == all.end()) all.emplace_back(name, std::move(value));
      else it->second = std::move(value);
    };
    for (std::size_t i = 1; i < g.pairs.size(); ++i) {
      const auto& [c, v] = g.pairs[i];
      if (c == 9) {
        keep();
        name = v;
        value.clear();
        // A name that holds a NUL byte reaches here cut short: left out, said.
        nulNamed = false;
        for (const auto& [at, full] : nulNamedVariables_)
          if (at == index) {
            nulNamed = true;
            std::string shown;
            for (char ch : full) shown += ch == '\0' ? std::string("\\0") : std::string(1, ch);
            note("header variable " + shown + " left out: its name holds a NUL byte");
          }
        ++index;
      } else if (c > 0 && c != 999) {  // not a comment, nor an application-defined code
        value.emplace_back(c, v);
      }
    }
    keep();
  }

  // Header variables naming objects of the file are left out: said, unless
  // the object is the material every drawing has and readers take without
  // the variable (ByLayer, ByBlock, Global).
  void noteNamingHeader() {
    for (const auto& [name, handle] : namingHeader_) {
      auto it = materials_.find(fileHandleValue(handle));
      if (upper(name) == "$CMATERIAL" && it != materials_.end() &&
          (it->second == "BYLAYER" || it->second == "BYBLOCK" || it->second == "GLOBAL"))
        continue;
      note("header variable " + name + " left out: it names an object the host does not keep");
    }
  }

  // A record of the UCS, VIEW or VPORT table (not the active viewport,
  // which the writer sets), carried as its groups after the handle and
  // owner. Records of a name the drawing has already stay as they are.
  // Its references to other objects (UCS, visual style, background) and
  // its extended data are left out and said.
  void carryRecord(const Groups& g) {
    const std::string name = g.text(2);
    if (name.empty() || (g.type == "VPORT" && detail::equalNoCase(name, "*Active"))) return;
    auto& all = db_.carriedRecords_;
    for (const auto& [table, groups] : all)
      if (table == g.type)
        for (const auto& [c, v] : groups)
          if (c == 2) {
            if (detail::equalNoCase(v, name)) return;
            break;
          }
    Database::DxfGroups kept;
    bool pointers = false, xdata = false;
    for (std::size_t i = 0; i < g.pairs.size(); ++i) {
      const auto& [c, v] = g.pairs[i];
      if (c == 102 && !v.empty() && v[0] == '{') {
        // An application's group (reactors, extension dictionary).
        while (i < g.pairs.size() && !(g.pairs[i].first == 102 && g.pairs[i].second == "}")) ++i;
        pointers = true;
      } else if (c >= 1000) {
        xdata = true;
      } else if (c == 330) {
        // The owner: the table this file writes it in.
      } else if (isPointerCode(c)) {
        pointers = true;
      } else if (c > 0 && c != 5 && c != 9 && c != 105 && c != 999) {
        kept.emplace_back(c, v);
      }
    }
    if (pointers) note("%n " + g.type + ": references to other objects left out: the host keeps none for these records");
    if (xdata) note("%n " + g.type + ": extended data left out: the host keeps none for these records");
    all.emplace_back(g.type, std::move(kept));
  }

  // R2013+ files hold the ACIS data of solids, regions, bodies and surfaces
  // in a section of binary records, which a saved file cannot hold: the
  // entity is kept without its data, and that is said.
  void noteAcisData(const Groups& g) {
    bool data = false;
    std::string type = "ACIS entity";
    for (const auto& [c, v] : g.pairs) {
      if (c == 2 && v == "ASM_Data") data = true;
      if (c == 320) {
        auto it = fromFile_.find(fileHandleValue(v));
        if (auto* f = it == fromFile_.end() ? nullptr : dynamic_cast<ForeignEntity*>(db_.peek(it->second)))
          type = f->type_;
      }
    }
    if (data) note("%n " + type + ": ACIS data left out: the file holds it in binary, which a saved file cannot hold");
  }

  // A linetype from its record: name, description, pattern length and one
  // dash for each group 49. Text and shape elements of a complex linetype
  // are not kept (the host's linetypes are dashes): said on reading.
  void readLinetype(const Groups& g) {
    const std::string name = g.text(2);
    if (name.empty()) return;
    if (ObjectId id = db_.linetypeId(name); !id.isNull()) {
      // One of the host's own (ByLayer, Continuous ...): only its extended data.
      LinetypeTableRecord* own = nullptr;
      if (db_.openAs<LinetypeTableRecord>(id, OpenMode::Write, own) == Status::Ok) {
        own->xdata_ = readXData(g);
        own->close();
      }
      return;
    }
    auto* rec = new LinetypeTableRecord;
    rec->xdata_ = readXData(g);
    static_cast<SymbolTableRecord*>(rec)->setNameUnchecked(name);
    rec->setDescription(g.text(3));
    rec->setPatternLength(g.real(40));
    std::vector<double> dashes;
    bool complex = false;
    for (const auto& [c, v] : g.pairs) {
      if (c == 49) dashes.push_back(std::strtod(v.c_str(), nullptr));
      else if (c == 74 && std::strtol(v.c_str(), nullptr, 10) != 0) complex = true;
    }
    if (rec->setNumDashes(static_cast<int>(dashes.size())) == Status::Ok)
      for (std::size_t i = 0; i < dashes.size(); ++i) rec->setDashLengthAt(static_cast<int>(i), dashes[i]);
    ObjectId id;
    if (!addRecord(db_.linetypeTableId(), rec, id)) return;
    rec->close();
    if (complex) note("linetype \"" + name + "\": its text and shape elements were left out, its dashes kept");
  }

  // SOLID and TRACE: four corners in the plane of the extrusion (the fourth
  // the third when missing), thickness.
  void readFill(const Groups& g) {
    flushPending();
    if (target_.isNull()) return;
    Vec3 n = g.point(210, {0, 0, 1});
    n = n.isZero() ? Vec3(0, 0, 1) : n.normal();
    const Matrix3d toWorld = Matrix3d::planeToWorld(n);
    const Point3 p2 = g.point(12);
    const Point3 p[4] = {g.point(10), g.point(11), p2, g.point(13, p2)};
    std::unique_ptr<Solid2d> f;
    if (g.type == "TRACE") f = std::make_unique<Trace>(toWorld.apply(p[0]), toWorld.apply(p[1]), toWorld.apply(p[2]), toWorld.apply(p[3]), n);
    else f = std::make_unique<Solid2d>(toWorld.apply(p[0]), toWorld.apply(p[1]), toWorld.apply(p[2]), toWorld.apply(p[3]), n);
    if (g.has(39)) f->setThickness(g.real(39));
    readProperties(*f, g);
    appendOwn(f.release(), g.integer(67) != 0, g.text(5));
  }

  // Entity kinds neither dxflib nor this reader makes into the host's own.
  static bool isForeign(const std::string& type) {
    static const std::set<std::string> known = {
        "LINE", "CIRCLE", "ARC", "POINT", "ELLIPSE", "3DFACE", "MTEXT", "TEXT", "INSERT", "XLINE", "RAY",
        "SPLINE", "LWPOLYLINE", "POLYLINE", "VERTEX", "SEQEND", "ATTDEF", "ATTRIB", "HATCH", "DIMENSION",
        "LEADER", "SOLID", "TRACE", "BLOCK", "ENDBLK", "ENDSEC", "SECTION", "EOF", ""};
    return !known.count(type);
  }

  // An entity of a kind the host does not model, kept as its groups after
  // the common properties (those it holds as every entity does). Its
  // handle, owner and the reactors and dictionary it names are the file's
  // and are left behind; a save gives it new ones. Kinds that stand on
  // objects the host does not keep (images, underlays, tables, multileader
  // styles, proxies) or on paper space (viewports) are left out and said.
  void readForeign(const Groups& g) {
    flushPending();
    if (target_.isNull()) return;
    static const std::set<std::string> needObjects = {
        "IMAGE", "PDFUNDERLAY", "DWFUNDERLAY", "DGNUNDERLAY", "ACAD_TABLE", "MULTILEADER", "MLEADER",
        "ACAD_PROXY_ENTITY", "VIEWPORT"};
    if (needObjects.count(g.type)) {
      note("%n " + g.type + " left out: it needs objects the host does not keep");
      return;
    }
    // What is kept is written again as read: its type must be a name and
    // each number one of its kind, as the checking pass wants them.
    static const std::set<std::string> structure = {"TABLE", "ENDTAB", "CLASS"};
    if (g.type.size() > 64 || structure.count(g.type) ||
        !std::all_of(g.type.begin(), g.type.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; })) {
      note("%n entities left out: " + shownValue(g.type) + " is not an entity type");
      return;
    }
    for (const auto& [c, v] : g.pairs)
      if (const ValueKind kind = valueKind(c); kind != ValueKind::Other && !isNumber(v, kind)) {
        note("%n " + g.type + " left out: a value is not a number of its kind");
        return;
      }
    // The common part runs up to the first subclass marker after
    // AcDbEntity; a file without markers (R12) has only common groups of
    // the codes below before the entity's own.
    static const std::set<int> common = {5, 330, 360, 8, 6, 62, 370, 48, 60, 420, 430, 440, 67, 410, 347, 390, 284};
    std::vector<ForeignEntity::Group> own;
    std::size_t from = 0;
    bool markers = false;
    for (std::size_t i = 0; i < g.pairs.size(); ++i)
      if (g.pairs[i].first == 100) {
        markers = true;
        if (g.pairs[i].second != "AcDbEntity") {
          from = i;
          break;
        }
        from = g.pairs.size();
      }
    for (std::size_t i = markers ? from : 0; i < g.pairs.size(); ++i) {
      const auto& [c, v] = g.pairs[i];
      if (c == 102 && !v.empty() && v[0] == '{') {
        // An application's group ({ACAD_REACTORS ... }): handles of this file.
        while (i < g.pairs.size() && !(g.pairs[i].first == 102 && g.pairs[i].second == "}")) ++i;
        continue;
      }
      if (!markers && common.count(c)) continue;
      own.emplace_back(c, v);
    }
    auto e = std::make_unique<ForeignEntity>(g.type, std::move(own));
    readProperties(*e, g);
    appendOwn(e.release(), g.integer(67) != 0, g.text(5));
  }

  // The text part of a text, attribute definition or attribute.
  void readText(Text& t, const Groups& g) {
    Vec3 n = g.point(210, {0, 0, 1});
    n = n.isZero() ? Vec3(0, 0, 1) : n.normal();
    Matrix3d toWorld = Matrix3d::planeToWorld(n);
    t.setNormal(n);
    t.setPosition(toWorld.apply(g.point(10)));
    t.setTextString(g.text(1));
    if (g.real(40) > 0) t.setHeight(g.real(40));
    t.setRotation(rad(g.real(50)));
    if (g.real(41, 1) > 0) t.setWidthFactor(g.real(41, 1));
    t.setOblique(rad(g.real(51)));
    if (g.has(39)) t.setThickness(g.real(39));
    ObjectId style = db_.textStyleId(g.text(7));
    if (!style.isNull()) t.setTextStyle(style);
    t.mirrorInX((g.integer(71) & 2) != 0);
    t.mirrorInY((g.integer(71) & 4) != 0);
    int h = g.integer(72), v = g.integer(74);
    if (h >= 0 && h <= 5) t.setHorizontalMode(h);
    if (v >= 0 && v <= 3) t.setVerticalMode(v);
    if (g.has(11)) t.setAlignmentPoint(toWorld.apply(g.point(11)));
  }

  // Layer, linetype, colour, linetype scale, visibility and other
  // applications' extended data from the groups (a kept entity holds the
  // latter among its own groups; an attribute holds none).
  void readProperties(Entity& e, const Groups& g) {
    DL_Attributes a(g.text(8), g.integer(62, 256), g.has(420) ? g.integer(420) : -1, g.integer(370, -1),
                    g.has(6) ? g.text(6) : "BYLAYER");
    a.setLinetypeScale(g.real(48, 1));
    if (g.has(5)) a.setHandle(static_cast<int>(std::strtol(g.text(5).c_str(), nullptr, 16)));
    applyAttributes(e, a);
    if (g.integer(60) != 0) e.setVisibility(false);
    e.transparency_ = transparency(g);
    if (g.type == "ATTRIB") noteXDataLeftOut(g);
    else if (!e.isKindOf(ForeignEntity::desc())) e.xdata_ = readXData(g);
  }

  // The extended data of other applications among an object's groups (from
  // its first 1001 on), each application's part whole. The host's own is
  // passed by (a save writes it again), and so is ACAD's where the reader
  // takes it as the object's values (dimension overrides, a text style's
  // font). A part that is not well formed, names an application twice or
  // would take the object beyond kMaxXDataBytes is left out and said.
  XData readXData(const Groups& g) {
    XData out;
    const bool acadIsOurs = g.type == "DIMENSION" || g.type == "LEADER" || g.type == "STYLE";
    std::size_t i = 0;
    while (i < g.pairs.size() && g.pairs[i].first != 1001) ++i;
    while (i < g.pairs.size() && g.pairs[i].first == 1001) {
      std::size_t end = i + 1;
      while (end < g.pairs.size() && g.pairs[end].first >= 1000 && g.pairs[end].first != 1001 &&
             g.pairs[end].first <= 1071) ++end;
      const std::string app = g.pairs[i].second;
      XData part(g.pairs.begin() + static_cast<std::ptrdiff_t>(i), g.pairs.begin() + static_cast<std::ptrdiff_t>(end));
      i = end;
      if (detail::equalNoCase(app, kAppName) || (acadIsOurs && detail::equalNoCase(app, "ACAD"))) continue;
      const std::string what = g.type + ": extended data of \"" + app + "\" left out: ";
      bool twice = false;
      for (const XDataGroup& group : out) twice = twice || (group.first == 1001 && detail::equalNoCase(group.second, app));
      if (twice) {
        note("%n " + what + "the application's data came twice on one object");
      } else if (!isValidXData(part)) {
        note("%n " + what + (xDataSize(part) > kMaxXDataBytes ? "more than 16 KB" : "not well formed"));
      } else if (xDataSize(out) + xDataSize(part) > kMaxXDataBytes) {
        note("%n " + what + "an object keeps at most 16 KB");
      } else {
        out.insert(out.end(), part.begin(), part.end());
      }
    }
    // Groups after the extended data (not where a file puts them) are not
    // read as such.
    if (i < g.pairs.size() && std::any_of(g.pairs.begin() + static_cast<std::ptrdiff_t>(i), g.pairs.end(),
                                          [](const auto& p) { return p.first >= 1000; }))
      note("%n " + g.type + ": extended data after groups of other kinds left out");
    return out;
  }

  // An entity's own transparency (group 440; 0 by layer). A value that is
  // none is left out and said.
  int transparency(const Groups& g) {
    if (!g.has(440)) return 0;
    const int v = g.integer(440, -1);
    if (v == 0x1000000 || (v & ~0xFF) == 0x2000000) return v;
    note("%n " + g.type + ": transparency left out: not a transparency value");
    return 0;
  }

  // Extended data of an object that cannot hold it, said.
  void noteXDataLeftOut(const Groups& g) {
    for (const auto& [c, v] : g.pairs)
      if (c == 1001 && !detail::equalNoCase(v, kAppName)) {
        note("%n " + g.type + ": extended data left out: the host keeps none for this kind");
        return;
      }
  }

  // An attribute's (or definition's) own groups, and apart from them those
  // of the multiline text an R2018 file embeds in a multi-line one (from
  // "101 Embedded Object" on, an MTEXT's groups whose codes the text's own
  // use for other values). The attribute's subclass gives its multi-line
  // kind, lock and a copy of the alignment point in codes of the text's
  // part (71, 72, 11): those are not the text's. Extended data stays its own.
  static Groups attributeGroups(const Groups& g, Groups& embedded) {
    Groups own{g.type, {}};
    embedded = Groups{"MTEXT", {}};
    bool attribute = false, inEmbedded = false;
    for (const auto& pair : g.pairs) {
      const int c = pair.first;
      if (c == 100) attribute = pair.second == "AcDbAttribute" || pair.second == "AcDbAttributeDefinition";
      if (c == 101) {
        inEmbedded = true;
        continue;
      }
      if (c >= 1000) inEmbedded = false;
      if (inEmbedded) embedded.pairs.push_back(pair);
      else if (!(attribute && (c == 71 || c == 72 || c == 11 || c == 21 || c == 31))) own.pairs.push_back(pair);
    }
    return own;
  }

  // The multiline text an attribute embeds, when it has one.
  void readEmbeddedText(Text& t, const Groups& embedded) {
    if (embedded.pairs.empty()) return;
    std::string text;
    for (const auto& [c, v] : embedded.pairs)
      if (c == 3) text += v;
    text += embedded.text(1);
    MText m;
    readMText(m, embedded, text);
    t.setMultilineText(&m);
  }

  void readAttributeDefinition(const Groups& all) {
    flushPending();
    if (target_.isNull()) return;
    Groups embedded;
    const Groups g = attributeGroups(all, embedded);
    auto* def = new AttributeDefinition;
    readText(*def, g);
    readEmbeddedText(*def, embedded);
    def->setTag(g.text(2));
    def->setPrompt(g.text(3));
    int flags = g.integer(70);
    def->setInvisible((flags & 1) != 0);
    def->setConstant((flags & 2) != 0);
    def->setVerifiable((flags & 4) != 0);
    def->setPreset((flags & 8) != 0);
    if (g.integer(73) > 0) def->setFieldLength(g.integer(73));
    readProperties(*def, g);
    appendOwn(def, g.integer(67) != 0, g.text(5));
  }

  // An attribute joins the block reference it follows.
  void readAttribute(const Groups& all) {
    flushPending();
    if (lastInsert_.isNull()) return;
    Groups embedded;
    const Groups g = attributeGroups(all, embedded);
    auto att = std::make_unique<Attribute>();
    readText(*att, g);
    readEmbeddedText(*att, embedded);
    att->setTag(g.text(2));
    int flags = g.integer(70);
    att->setInvisible((flags & 1) != 0);
    att->setFlags((flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0);
    if (g.integer(73) > 0) att->setFieldLength(g.integer(73));
    readProperties(*att, g);
    BlockReference* ref = nullptr;
    if (db_.openAs<BlockReference>(lastInsert_, OpenMode::Write, ref) != Status::Ok) return;
    ObjectId id;
    if (ref->appendAttribute(att.get(), &id) == Status::Ok) {
      Attribute* a = att.release();
      if (!id.isNull()) a->close();
    }
    ref->close();
  }

  // A hatch from its groups: the loops as they were written (polyline loops
  // with bulges, or edges), the pattern by name, angle, scale or spacing,
  // and its origin from the base point of its first line.
  void readHatch(const Groups& g) {
    flushPending();
    if (target_.isNull()) return;
    auto h = std::make_unique<Hatch>();
    GroupCursor c(g, 0);
    if (!c.seek(100, "AcDbHatch")) c.rewind();
    c.seek(10);
    double elevation = 0;
    if (c.at(10)) {
      c.skip();
      c.real(20);
      elevation = c.real(30);
    }
    Vec3 n(0, 0, 1);
    std::string name = g.text(2);
    int solid = g.integer(70);
    if (c.seek(91)) {
      std::size_t loops = c.count(91);
      for (std::size_t i = 0; i < loops && c.at(92); ++i) {
        HatchLoop l;
        l.type = c.integer(92, 1);
        l.isPolyline = (l.type & 2) != 0;
        if (l.isPolyline) {
          bool bulged = c.integer(72) != 0;
          c.integer(73);
          std::size_t k = c.count(93);
          for (std::size_t j = 0; j < k && c.at(10); ++j) {
            double x = c.real(10), y = c.real(20);
            l.vertices.push_back({x, y, 0});
            l.bulges.push_back(bulged ? c.real(42) : 0.0);
          }
          if (!bulged) l.bulges.clear();
        } else {
          std::size_t k = c.count(93);
          for (std::size_t j = 0; j < k && c.at(72); ++j) {
            HatchEdge e;
            int kind = c.integer(72);
            if (kind < HatchEdge::LineEdge || kind > HatchEdge::SplineEdge) break;
            e.kind = static_cast<HatchEdge::Kind>(kind);
            if (e.kind == HatchEdge::LineEdge) {
              e.start = {c.real(10), c.real(20), 0};
              e.end = {c.real(11), c.real(21), 0};
            } else if (e.kind == HatchEdge::SplineEdge) {
              c.integer(94);
              c.integer(73);
              c.integer(74);
              std::size_t knots = c.count(95), ctrl = c.count(96);
              for (std::size_t m = 0; m < knots && c.at(40); ++m) c.real(40);
              for (std::size_t m = 0; m < ctrl && c.at(10); ++m) {
                c.real(10);
                c.real(20);
                c.real(42);
              }
              std::size_t fit = c.count(97);
              for (std::size_t m = 0; m < fit && c.at(11); ++m) {
                double x = c.real(11), y = c.real(21);
                e.fitPoints.push_back({x, y, 0});
              }
              while (c.at(12) || c.at(22) || c.at(13) || c.at(23)) c.skip();
              // A spline given only by its control points runs through them.
              if (e.fitPoints.size() < 2) continue;
            } else {
              e.center = {c.real(10), c.real(20), 0};
              if (e.kind == HatchEdge::EllipticArc) e.majorAxis = {c.real(11), c.real(21), 0};
              double r = c.real(40, 1);
              if (e.kind == HatchEdge::CircularArc) e.radius = r;
              else e.ratio = r;
              e.startAngle = rad(c.real(50));
              e.endAngle = rad(c.real(51));
              e.counterClockwise = c.integer(73, 1) != 0;
              bool bad = e.kind == HatchEdge::CircularArc ? !(e.radius > 0) : !(e.ratio > 0) || e.majorAxis.isZero();
              if (bad) continue;
            }
            l.edges.push_back(e);
          }
        }
        for (std::size_t k = c.count(97); k > 0 && c.at(330); --k) c.skip();
        h->appendLoop(l);
      }
    }
    int style = c.integer(75), type = c.integer(76, Hatch::PreDefined);
    double angle = c.real(52), scale = c.real(41, 1);
    bool twice = c.integer(77) != 0;
    Point3 origin;
    bool hasOrigin = false;
    double firstSpacing = 0;
    std::vector<PatternLine> lines;
    for (std::size_t k = c.count(78), i = 0; i < k && c.at(53); ++i) {
      PatternLine line;
      line.angle = rad(c.real(53));
      line.base = {c.real(43), c.real(44), 0};
      double ox = c.real(45), oy = c.real(46);
      line.offset = {ox, oy, 0};
      for (std::size_t d = c.count(79); d > 0 && c.at(49); --d) line.dashes.push_back(c.real(49));
      if (!hasOrigin) {
        origin = line.base;
        firstSpacing = std::hypot(ox, oy);
        hasOrigin = true;
      }
      lines.push_back(std::move(line));
    }
    // The pattern: a known predefined one, else its lines as user-defined
    // ones of the name and spacing.
    if (solid || detail::equalNoCase(name, "SOLID")) {
      h->setPattern(Hatch::PreDefined, "SOLID");
    } else if (type != Hatch::PreDefined || h->setPattern(Hatch::PreDefined, name) != Status::Ok) {
      h->setPattern(type == Hatch::UserDefined ? Hatch::UserDefined : Hatch::CustomDefined, name);
      double space = type == Hatch::UserDefined ? scale : firstSpacing;
      if (space > 0) h->setPatternSpace(space);
    } else if (scale > 0) {
      h->setPatternScale(scale);
    }
    if (!h->isSolidFill()) {
      h->setPatternAngle(rad(angle));
      h->setPatternDouble(twice);
      if (hasOrigin) h->setPatternOrigin(origin);
      // The file's own lines, not those the name gives here.
      if (!lines.empty()) h->setPatternDefinitions(lines);
    }
    if (g.integer(450) != 0) note("%n HATCH: gradient left out: the hatch is kept as a solid fill");
    if (style >= Hatch::Normal && style <= Hatch::Ignore) h->setHatchStyle(style);
    n = g.point(210, {0, 0, 1});
    if (!n.isZero()) h->setNormal(n);
    h->setElevation(elevation);
    h->evaluate();
    readProperties(*h, g);
    appendOwn(h.release(), g.integer(67) != 0, g.text(5));
  }

  // A dimension from its groups, of the class its type and subclass name
  // (the picture in its anonymous block is not read).
  void readDimension(const Groups& g) {
    flushPending();
    if (target_.isNull()) return;
    int flags = g.integer(70);
    bool rotated = false;
    for (const auto& [c, v] : g.pairs)
      if (c == 100 && v == "AcDbRotatedDimension") rotated = true;
    Vec3 n = g.point(210, {0, 0, 1});
    n = n.isZero() ? Vec3(0, 0, 1) : n.normal();
    Point3 p10 = g.point(10), p13 = g.point(13), p14 = g.point(14), p15 = g.point(15), p16 = g.point(16);
    std::unique_ptr<Dimension> d;
    switch (flags & 7) {
      case 0:
      case 1:
        if (rotated || (flags & 7) == 0) d = std::make_unique<RotatedDimension>(rad(g.real(50)), p13, p14, p10);
        else d = std::make_unique<AlignedDimension>(p13, p14, p10);
        if (g.has(52)) static_cast<TwoPointDimension*>(d.get())->setOblique(rad(g.real(52)));
        break;
      case 2: d = std::make_unique<Angular2LineDimension>(p13, p14, p15, p10, p16); break;
      case 3: d = std::make_unique<DiametricDimension>(p15, p10, g.real(40)); break;
      case 4: d = std::make_unique<RadialDimension>(p10, p15, g.real(40)); break;
      case 5: d = std::make_unique<Angular3PointDimension>(p15, p13, p14, p10); break;
      case 6: {
        auto o = std::make_unique<OrdinateDimension>((flags & 64) != 0, p13, p14);
        o->setOrigin(p10);
        d = std::move(o);
        break;
      }
      default: return;
    }
    d->setNormal(n);
    d->setDimensionText(g.text(1));
    ObjectId style = db_.dimStyleId(g.text(3));
    if (!style.isNull()) d->setDimensionStyle(style);
    if (flags & 128) d->setTextPosition(Matrix3d::planeToWorld(n).apply(g.point(11)));
    d->setTextRotation(rad(g.real(53)));
    d->setHorizontalRotation(rad(g.real(51)));
    int attachment = g.integer(71, 5);
    if (attachment >= 1 && attachment <= 9) d->setTextAttachment(attachment);
    d->setTextLineSpacingStyle(g.integer(72, 1));
    double factor = g.real(41, 1);
    if (factor >= 0.25 && factor <= 4) d->setTextLineSpacingFactor(factor);
    // Overridden variables: ACAD's DSTYLE extended data, pairs of a
    // variable's code and its value.
    std::size_t i = 0;
    while (i < g.pairs.size() && !(g.pairs[i].first == 1000 && g.pairs[i].second == "DSTYLE")) ++i;
    for (i += 2; i + 1 < g.pairs.size() && g.pairs[i].first == 1070; i += 2) {
      int code = static_cast<int>(std::strtol(g.pairs[i].second.c_str(), nullptr, 10));
      const std::string& value = g.pairs[i + 1].second;
      for (const DimCode& c : kDimCodes) {
        if (c.code != code) continue;
        switch (dimVarKind(c.var)) {
          case DimVarKind::Real: {
            double r = std::strtod(value.c_str(), nullptr);
            if (std::isfinite(r)) d->setOverride(c.var, r);
            break;
          }
          case DimVarKind::Int:
          case DimVarKind::Bool:
          case DimVarKind::Color:
            d->setOverride(c.var, static_cast<int>(std::strtol(value.c_str(), nullptr, 10)));
            break;
          case DimVarKind::Text: d->setOverrideText(c.var, value); break;
          case DimVarKind::Id: {
            // A record by its handle (1005) or a name (1000); a text
            // style is held by its record, arrows by name.
            const auto& names = c.var == DimVar::DIMTXSTY ? styleNames_ : blockNames_;
            std::string name = value;
            if (g.pairs[i + 1].first != 1000) {
              auto it = names.find(upper(value));
              if (it == names.end()) break;
              name = it->second;
            }
            ObjectId style = c.var == DimVar::DIMTXSTY ? db_.textStyleId(name) : ObjectId();
            if (!style.isNull()) d->setOverrideId(c.var, style);
            else d->setOverrideText(c.var, name);
            break;
          }
        }
      }
    }
    readProperties(*d, g);
    appendOwn(d.release(), g.integer(67) != 0, g.text(5));
  }

  // A leader: its vertices in its plane, arrow flag, straight or spline,
  // style, and the arrow's size and block from ACAD's DSTYLE data.
  void readLeader(const Groups& g) {
    flushPending();
    if (target_.isNull()) return;
    auto l = std::make_unique<Leader>();
    std::vector<Point3> pts;
    GroupCursor c(g, 0);
    if (!c.seek(100, "AcDbLeader")) c.rewind();
    if (c.seek(76)) {
      std::size_t n = c.count(76);
      for (std::size_t i = 0; i < n && c.at(10); ++i) {
        double x = c.real(10), y = c.real(20), z = c.real(30);
        pts.push_back({x, y, z});
      }
    }
    if (pts.size() < 2) return;
    Vec3 n = g.point(210, {0, 0, 1});
    l->setPlane(pts[0], n.isZero() ? Vec3(0, 0, 1) : n);
    for (const Point3& p : pts) l->appendVertex(p);
    l->enableArrowHead(g.integer(71, 1) != 0);
    // Hook-line flags, set when a file leaves them out (as DXF readers take them).
    l->fileHookLine_ = g.integer(75, 1) != 0;
    l->fileHookDirection_ = g.integer(74, 1) != 0;
    if (g.integer(72) == 1) l->setToSplineLeader();
    ObjectId style = db_.dimStyleId(g.text(3));
    if (!style.isNull()) l->setDimensionStyle(style);
    std::size_t i = 0;
    while (i < g.pairs.size() && !(g.pairs[i].first == 1000 && g.pairs[i].second == "DSTYLE")) ++i;
    for (i += 2; i + 1 < g.pairs.size() && g.pairs[i].first == 1070; i += 2) {
      int code = static_cast<int>(std::strtol(g.pairs[i].second.c_str(), nullptr, 10));
      const auto& [valueCode, value] = g.pairs[i + 1];
      if (code == 41) {
        double size = std::strtod(value.c_str(), nullptr);
        if (std::isfinite(size) && size >= 0) l->setArrowSize(size);
      } else if (code == 40) {
        double scale = std::strtod(value.c_str(), nullptr);
        if (std::isfinite(scale) && scale >= 0) l->setOverride(DimVar::DIMSCALE, scale);
      } else if (code == 341) {
        if (valueCode == 1000) l->setArrowBlock(value);
        else if (auto it = blockNames_.find(upper(value)); it != blockNames_.end()) l->setArrowBlock(it->second);
      }
    }
    readProperties(*l, g);
    appendOwn(l.release(), g.integer(67) != 0, g.text(5));
  }

  void readDimStyle(const Groups& g) {
    std::string name = g.text(2);
    if (name.empty()) return;
    ObjectId id = db_.dimStyleId(name);
    DimStyleTableRecord* rec = nullptr;
    if (id.isNull()) {
      rec = new DimStyleTableRecord;
      static_cast<SymbolTableRecord*>(rec)->setNameUnchecked(name);
      if (!addRecord(db_.dimStyleTableId(), rec, id)) return;
    } else if (db_.openAs<DimStyleTableRecord>(id, OpenMode::Write, rec) != Status::Ok) {
      return;
    }
    static_cast<SymbolTableRecord*>(rec)->xdata_ = readXData(g);
    for (const DimCode& c : kDimCodes) {
      if (!g.has(c.code)) continue;
      switch (dimVarKind(c.var)) {
        case DimVarKind::Real: rec->setReal(c.var, g.real(c.code)); break;
        case DimVarKind::Int:
        case DimVarKind::Bool:
        case DimVarKind::Color: rec->setInteger(c.var, g.integer(c.code)); break;
        case DimVarKind::Text: rec->setText(c.var, g.text(c.code)); break;
        case DimVarKind::Id: {
          std::string handle = upper(g.text(c.code));
          if (c.var == DimVar::DIMTXSTY) {
            auto it = styleNames_.find(handle);
            ObjectId style = it == styleNames_.end() ? ObjectId{} : db_.textStyleId(it->second);
            if (!style.isNull()) rec->setIdValue(c.var, style);
          } else if (auto it = blockNames_.find(handle); it != blockNames_.end()) {
            rec->setText(c.var, it->second);
          }
          break;
        }
      }
    }
    // Files before R2000 name the arrow blocks (groups 5, 6, 7) where later
    // ones give their records' handles.
    for (auto [var, handleCode, nameCode] : {std::tuple{DimVar::DIMBLK, 342, 5}, std::tuple{DimVar::DIMBLK1, 343, 6},
                                             std::tuple{DimVar::DIMBLK2, 344, 7}})
      if (!g.has(handleCode) && !g.text(nameCode).empty()) rec->setText(var, g.text(nameCode));
    rec->close();
  }

  Vec3 extrusion() {
    if (!getExtrusion()) return {0, 0, 1};
    Vec3 n = Vec3::from(getExtrusion()->getDirection());
    return n.isZero() ? Vec3(0, 0, 1) : n.normal();
  }

  bool addRecord(const ObjectId& tableId, SymbolTableRecord* rec, ObjectId& id) {
    SymbolTable* table = nullptr;
    if (db_.openAs<SymbolTable>(tableId, OpenMode::Write, table) != Status::Ok) {
      delete rec;
      return false;
    }
    Status s = table->add(rec, &id);
    table->close();
    if (s != Status::Ok) {
      delete rec;
      return false;
    }
    return true;
  }

  void applyAttributes(Entity& e, const DL_Attributes& a) {
    ObjectId layer = db_.layerId(a.getLayer());
    if (layer.isNull() && !a.getLayer().empty()) {
      auto* rec = new LayerTableRecord;
      static_cast<SymbolTableRecord*>(rec)->setNameUnchecked(a.getLayer());
      if (addRecord(db_.layerTableId(), rec, layer)) rec->close();
    }
    if (!layer.isNull()) e.setLayer(layer);
    ObjectId lt = db_.linetypeId(a.getLinetype());
    if (!lt.isNull()) e.setLinetype(lt);
    int c = a.getColor();
    if (a.getColor24() >= 0) {
      // The colour number beside it and its colour-book name are kept.
      int v = a.getColor24();
      Color rgb = Color::fromRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, c);
      if (auto it = colorNames_.find(a.getHandle()); a.getHandle() >= 0 && it != colorNames_.end())
        rgb = rgb.withName(it->second);
      e.setColor(rgb);
    } else if (c >= 0 && c <= 256) {
      e.setColorIndex(c);
    }
    if (a.getLinetypeScale() > 0) e.setLinetypeScale(a.getLinetypeScale());
    if (isValidLineWeight(a.getWidth())) e.setLineWeight(a.getWidth());
    if (a.getHandle() >= 0 && invisible_.count(a.getHandle())) e.setVisibility(false);
  }

  // Appends an entity dxflib made: its attributes and extended data those
  // of the groups just read, or those kept for it (a polyline or spline
  // complete only once the groups after it are read).
  ObjectId append(Entity* e, const DL_Attributes* attrs = nullptr, const XData* xdata = nullptr) {
    const DL_Attributes a = attrs ? *attrs : current();
    applyAttributes(*e, a);
    if (xdata) e->xdata_ = *xdata;
    else if (!attrs) e->xdata_ = readXData(done_);
    if (!attrs) e->transparency_ = transparency(done_);
    return appendOwn(e, a.isInPaperSpace(), a.getHandle() > 0 ? hexText(static_cast<unsigned long long>(a.getHandle())) : "");
  }

  // dxflib's attributes of the entity being read, its line weight from group
  // 370 alone: dxflib takes the thickness (39) for it when 370 is missing.
  DL_Attributes current() const {
    DL_Attributes a = attributes;
    a.setWidth(done_.integer(370, kLnWtByLayer));
    return a;
  }

  // Counts one more of what a note says (its count in place of a leading
  // "%n").
  void note(const std::string& what) {
    if (notes_[what]++ == 0) noteOrder_.push_back(what);
  }

  // Appends the entity (its properties set) to the current block; an
  // entity of the entities section marked as paper space's (group 67) to
  // paper space.
  ObjectId appendOwn(Entity* e, bool paperSpace, const std::string& fileHandle = "") {
    std::unique_ptr<Entity> owned(e);
    BlockTableRecord* ms = nullptr;
    ObjectId id;
    const ObjectId target = paperSpace && target_ == db_.modelSpaceId() ? db_.paperSpaceId() : target_;
    if (db_.openAs<BlockTableRecord>(target, OpenMode::Write, ms) != Status::Ok) return id;
    if (ms->append(e, &id) == Status::Ok) {
      owned.release();
      e->close();
      const unsigned long long h = fileHandleValue(fileHandle);
      if (h && std::binary_search(referenced_.begin(), referenced_.end(), h)) fromFile_[h] = id.handle;
    }
    ms->close();
    return id;
  }

  // A handle as the file writes it (hex digits), 0 when it is none.
  static unsigned long long fileHandleValue(const std::string& text) {
    if (text.empty() || text.size() > 16 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return 0;
    return std::strtoull(text.c_str(), nullptr, 16);
  }

  // The file's handle of a table record, found by name once the tables are
  // read (records of the file are merged into the database's by name).
  void rememberRecord(const Groups& g) {
    static const std::map<std::string, int> tables = {
        {"LAYER", 0}, {"LTYPE", 1}, {"STYLE", 2}, {"DIMSTYLE", 3}, {"BLOCK_RECORD", 4}};
    auto it = tables.find(g.type);
    if (it == tables.end() || g.text(2).empty()) return;
    const unsigned long long h = fileHandleValue(g.text(g.type == "DIMSTYLE" && g.has(105) ? 105 : 5));
    if (h) recordHandles_.push_back({it->second, g.text(2), h});
  }

  // References of what this read brought (1005 groups of extended data, a
  // kept entity's pointers) name objects by the file's handles; they are
  // made to name the same objects by the database's handles ("0" when the
  // file's object is not kept), which a save turns into that file's.
  void referToDatabase() {
    const Handle firstNew = firstNew_;
    std::set<const Object*> records;
    for (const RecordHandle& r : recordHandles_) {
      ObjectId id;
      switch (r.table) {
        case 0: id = db_.layerId(r.name); break;
        case 1: id = db_.linetypeId(r.name); break;
        case 2: id = db_.textStyleId(r.name); break;
        case 3: id = db_.dimStyleId(r.name); break;
        default: id = db_.blockId(r.name); break;
      }
      if (id.isNull()) continue;
      fromFile_[r.handle] = id.handle;
      if (const Object* o = db_.peek(id)) records.insert(o);
    }
    auto refer = [&](std::string& value) {
      const unsigned long long h = fileHandleValue(value);
      auto it = h ? fromFile_.find(h) : fromFile_.end();
      char text[24] = "0";
      if (it != fromFile_.end()) std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(it->second));
      value = text;
    };
    for (auto& [handle, object] : db_.objects_) {
      Object* o = object.get();
      if (handle < firstNew && !records.count(o)) continue;
      XData* xdata = nullptr;
      if (auto* f = dynamic_cast<ForeignEntity*>(o)) {
        for (auto& [c, v] : f->groups_)
          if (isPointerCode(c)) refer(v);
      } else if (auto* e = dynamic_cast<Entity*>(o)) {
        xdata = e->xdata_.get();
      } else if (auto* r = dynamic_cast<SymbolTableRecord*>(o)) {
        xdata = &r->xdata_;
      }
      if (xdata)
        for (auto& [c, v] : *xdata)
          if (c == 1005) refer(v);
    }
  }

  void flushPending() {
    flushSpline();
    if (pending_) {
      pendingZ_.clear();
      std::unique_ptr<Polyline> p = std::move(pending_);
      if (pendingRegion_ >= 0 && p->isClosed()) {
        addRing(*p, pendingRegion_);
      } else {
        flushRegion();
        p->transparency_ = pendingTransparency_;
        append(p.release(), &pendingAttributes_, &pendingXData_);
      }
    }
    if (!ringFollows_) flushRegion();
  }

  // The number of the region a polyline is a loop of (the host's extended
  // data), or -1.
  static int regionNumber(const Groups& g) {
    for (std::size_t i = 0; i + 2 < g.pairs.size(); ++i)
      if (g.pairs[i].first == 1001 && g.pairs[i].second == kAppName && g.pairs[i + 1].second == "REGION" &&
          g.pairs[i + 2].first == 1071) {
        const long n = std::strtol(g.pairs[i + 2].second.c_str(), nullptr, 10);
        return n >= 0 && n < INT_MAX ? static_cast<int>(n) : -1;
      }
    return -1;
  }

  void addRing(const Polyline& p, int number) {
    if (number != regionNumber_) flushRegion();
    if (rings_.empty()) {
      regionNumber_ = number;
      regionAttributes_ = pendingAttributes_;
      regionXData_ = pendingXData_;
      regionNormal_ = p.normal();
    }
    const Matrix3d toWorld = Matrix3d::planeToWorld(regionNormal_);
    std::vector<Point3> ring;
    for (unsigned i = 0; i < p.numVerts(); ++i) {
      Point3 q;
      p.pointAt(i, q, false);
      ring.push_back(toWorld.apply({q.x, q.y, p.elevation()}));
    }
    rings_.push_back(std::move(ring));
  }

  // The region of the loops gathered; loops that enclose nothing are left
  // out, and a region left empty is not made.
  void flushRegion() {
    if (rings_.empty()) return;
    std::vector<std::vector<Point3>> rings = std::move(rings_);
    rings_.clear();
    regionNumber_ = -1;
    auto region = std::make_unique<Region>();
    detail::RegionAccess::assign(*region, Matrix3d::planeToWorld(regionNormal_, rings.front().front()), rings);
    if (region->isNull()) return;
    append(region.release(), &regionAttributes_, &regionXData_);
  }

  struct PendingSpline {
    int degree = 3;
    std::vector<Point3> fit, control;
    std::vector<double> knots;
    bool hasTangents = false;
    Vec3 t0, t1;
    std::vector<double> weights;
    DL_Attributes attributes;
    XData xdata;
    int transparency = 0;
    Vec3 normal;  // group 210, zero when none
  };

  // A spline from its fit points, or else points of its B-spline (de Boor;
  // a rational one in homogeneous coordinates, its weights then left out).
  void flushSpline() {
    if (!spline_) return;
    std::unique_ptr<PendingSpline> s = std::move(spline_);
    std::vector<Point3> pts = s->fit;
    int p = s->degree;
    std::size_t n = s->control.size();
    std::vector<double>& w = s->weights;
    const bool rational = w.size() == n && std::any_of(w.begin(), w.end(), [](double x) { return x != 1; }) &&
                          std::all_of(w.begin(), w.end(), [](double x) { return x > 0 && std::isfinite(x); });
    if (!rational) w.assign(n, 1.0);
    if (pts.size() < 2 && n >= 2 && p >= 1 && s->knots.size() == n + p + 1) {
      if (rational) note("%n SPLINE: weights left out: the spline is kept through points of its curve");
      const auto& U = s->knots;
      double a = U[p], b = U[n];
      const int samples = static_cast<int>(n) * 4;
      for (int k = 0; k <= samples; ++k) {
        double u = a + (b - a) * k / samples;
        std::size_t span = p;
        while (span + 1 < n && u >= U[span + 1]) ++span;
        std::vector<Point3> d(s->control.begin() + (span - p), s->control.begin() + span + 1);
        std::vector<double> dw(w.begin() + (span - p), w.begin() + span + 1);
        for (int j = 0; j <= p; ++j) d[j] = d[j] * dw[j];
        for (int r = 1; r <= p; ++r)
          for (int j = p; j >= r; --j) {
            double den = U[span + 1 + j - r] - U[span - p + j];
            double alpha = den == 0 ? 0 : (u - U[span - p + j]) / den;
            d[j] = d[j - 1] * (1 - alpha) + d[j] * alpha;
            dw[j] = dw[j - 1] * (1 - alpha) + dw[j] * alpha;
          }
        pts.push_back(dw[p] > 0 ? d[p] * (1 / dw[p]) : d[p]);
      }
    }
    if (pts.size() < 2) return;
    auto* spline = new Spline(pts, p + 1, 0, s->hasTangents ? &s->t0 : nullptr, s->hasTangents ? &s->t1 : nullptr);
    spline->transparency_ = s->transparency;
    spline->setNormal(s->normal);
    append(spline, &s->attributes, &s->xdata);
  }

  Database& db_;
  std::set<long> invisible_;
  std::set<std::string> namedBlocks_;  // see FileFacts::namedBlocks
  std::set<std::string> fileBlocks_;   // FileFacts::definedBlocks
  std::set<std::string> madeAhead_;    // blocks made for an insert before their definition
  bool inBlock_ = false;
  ObjectId target_ = db_.modelSpaceId();
  int pendingFlags_ = 0;
  std::vector<double> pendingZ_;
  std::string mtextChunks_;
  std::unique_ptr<PendingSpline> spline_;
  ObjectId currentLinetype_;
  std::unique_ptr<Polyline> pending_;
  int pendingRegion_ = -1;  // the region the pending polyline is a loop of
  bool ringFollows_ = false;  // a region loop is about to start
  std::vector<std::vector<Point3>> rings_;  // loops of the region being gathered (world)
  int regionNumber_ = -1;
  Vec3 regionNormal_{0, 0, 1};
  DL_Attributes regionAttributes_;
  XData regionXData_;
  std::vector<unsigned long long> referenced_;  // FileFacts::referenced
  // The file's handle of each object kept that the file refers to (its
  // handle in the database).
  std::map<unsigned long long, Handle> fromFile_;
  struct RecordHandle {
    int table;  // layers, linetypes, text styles, dimension styles, blocks
    std::string name;
    unsigned long long handle;
  };
  std::vector<RecordHandle> recordHandles_;
  Handle firstNew_;  // objects from this handle on are the read's
  DL_Attributes pendingAttributes_;
  XData pendingXData_;
  int pendingTransparency_ = 0;
  Groups cur_, done_, pendingHeader_;
  std::vector<std::pair<double, double>> pendingWidths_;
  ObjectId lastInsert_;
  std::map<std::string, std::string> styleNames_, blockNames_;  // file handle -> name
  std::vector<std::pair<std::size_t, std::string>> nulNamedVariables_;  // FileFacts::nulNamedVariables
  std::map<long, std::string> colorNames_;  // entity's file handle -> its colour-book name
  std::map<std::string, XData> blockXData_;  // block name (upper case) -> its record's extended data
  std::vector<Groups> dimStyles_;
  std::map<std::string, std::string> strings_;
  std::map<std::string, double> doubles_;
  std::map<std::string, int> ints_;
  bool refused_ = false;
  bool ended_ = false;
  std::string section_;  // the section being read
  std::vector<std::pair<std::string, std::string>> namingHeader_;  // header variables naming objects: name, handle
  std::map<unsigned long long, std::string> materials_;  // the file's materials by handle: upper-case name
  std::string fileBlock_;  // the block of the file being read ("" outside blocks)
  detail::DecodingLineBuf* lines_ = nullptr;
  std::map<std::string, int> notes_;
  std::vector<std::string> noteOrder_;
};

bool Database::readDxf(const std::string& path, bool allowCodePageConversion) {
  readError_.clear();
  readNotes_.clear();
  FileFacts facts;
  if (!wellFormed(path, facts)) {
    readError_ = facts.problem.empty() ? "not a DXF file" : facts.problem;
    return false;
  }
  // Texts become the host's GBK: from UTF-8 in 2007 files and later, else
  // from the file's code page; without conversion they are taken as bytes.
  std::unique_ptr<detail::DxfTextDecoder> decoder;
  if (allowCodePageConversion) {
    // A byte-order mark says the texts are UTF-8 whatever the header says.
    decoder = std::make_unique<detail::DxfTextDecoder>(
        facts.byteOrderMark ? std::string("UTF-8") : detail::charsetOfFile(facts.acadver, facts.codePage));
    if (!decoder->valid()) decoder.reset();
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    readError_ = "the file cannot be opened";
    return false;
  }
  bool ok = true;
  try {
    // A database made without its default drawing gets the default records
    // first: the file's records and entities join them.
    if (!modelSpace_) buildDefaults();
    DxfReader reader(*this, std::move(facts.invisible), std::move(facts.namedBlocks),
                     std::move(facts.definedBlocks), std::move(facts.referenced));
    // dxflib reads a C stream (its stream reader skips the groups' hook);
    // this one gives the decoded lines.
    detail::DecodingLineBuf buf(file, decoder.get(), true);
    reader.setLines(&buf);
    reader.setNulNamedVariables(std::move(facts.nulNamedVariables));
    cookie_io_functions_t io{};
    io.read = [](void* cookie, char* out, std::size_t size) -> ssize_t {
      return static_cast<std::streambuf*>(cookie)->sgetn(out, static_cast<std::streamsize>(size));
    };
    std::FILE* decoded = fopencookie(&buf, "r", io);
    if (!decoded) {
      readError_ = "the file cannot be read";
      ok = false;
    } else {
      std::locale previous = std::locale::global(std::locale::classic());
      ZeroedDxf dxf;
      while (!reader.ended() && dxf.get().readDxfGroups(decoded, &reader)) {
      }
      std::locale::global(previous);
      std::fclose(decoded);

      reader.finish();
      // What was left out or not kept whole is said, the rest read.
      readNotes_ = reader.notes();
      if (detail::hostAvailable())
        for (const std::string& n : readNotes_)
          host().transcript().add(TranscriptEntry::Kind::Error, "\n" + path + ": " + n);
      if (reader.refusedSome()) {
        // The user's file is at fault, not the program: a plain error for
        // the user, the rest of the drawing kept.
        readError_ = "a block inserts itself; the insert was left out";
        if (detail::hostAvailable())
          host().transcript().add(TranscriptEntry::Kind::Error, "\n" + path + ": " + readError_);
        ok = false;
      }
    }
  } catch (...) {
    // Whatever was read stays; the file was not fully understood.
    for (const ObjectId& id : openObjects())
      if (Object* o = peek(id)) o->close();
    readError_ = "the file cannot be read";
    ok = false;
  }
  std::fclose(file);
  if (ok) fileName_ = path;
  return ok;
}

}  // namespace cad
