// Writing DXF files through dxflib: AutoCAD 2000 text DXF, code page ANSI_936
// (names and texts are GBK bytes, written as they are held). DxfWriter walks
// the tables, blocks and entities; Database::saveDxf runs it. The reader is
// in dxf_read.cpp, what both use in dxf_common.h.
#include <dl_dxf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <map>
#include <memory>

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
#include "arrows.h"
#include "dxf_common.h"
#include "dxf_stream.h"
#include "geom_internal.h"
#include "internal.h"

namespace cad {

using detail::DimCode;
using detail::isPointerCode;
using detail::kAppName;
using detail::kDimCodes;
using detail::records;
using detail::upper;
using detail::ReadScope;

namespace {

double deg(double rad) { return rad * 180.0 / kPi; }

template <class T>
T* peekAs(Database& db, const ObjectId& id) {
  return dynamic_cast<T*>(db.peek(id));
}

// Reals beyond this (or not finite) are not written: the writer formats
// with sixteen decimals into a fixed buffer, and such values are no
// drawing's coordinates.
constexpr double kMaxWritable = 1e100;

// Takes an entity's groups without writing them and notes whether every
// real could be written.
class RangeCheck : public DL_WriterA {
 public:
  RangeCheck() : DL_WriterA("/dev/null", DL_Codes::AC1015) {}
  void dxfReal(int, double value) const override {
    if (!std::isfinite(value) || std::fabs(value) > kMaxWritable) bad = true;
  }
  void dxfInt(int, int) const override {}
  void dxfHex(int, int) const override {}
  void dxfString(int, const char*) const override {}
  void dxfString(int, const std::string&) const override {}
  mutable bool bad = false;
};

// A real of a table record, left out (the reader keeps its default) when
// the writer could not format it.
void writableReal(DL_WriterA& dw, int code, double value) {
  if (std::isfinite(value) && std::fabs(value) <= kMaxWritable) dw.dxfReal(code, value);
}

// Attribute flags: 1 invisible, 2 constant, 4 verify, 8 preset.
template <class A>
int attributeFlags(const A& a) {
  return (a.isInvisible() ? 1 : 0) | (a.isConstant() ? 2 : 0) | (a.isVerifiable() ? 4 : 0) |
         (a.isPreset() ? 8 : 0);
}

class Capture;

}  // namespace

class DxfWriter {
 public:
  explicit DxfWriter(Database& db) : db_(db) {}

  // Writes the file; with firstPass, writes nothing but learns the handle
  // each object gets (given()), for a second pass that refers to them.
  bool write(const std::string& path, bool firstPass = false) {
    DL_Dxf dxf;
    auto dw = firstPass ? std::make_unique<detail::DxfFileStream>(DL_Codes::AC1015)
                        : std::make_unique<detail::DxfFileStream>(path, DL_Codes::AC1015);
    if (!dw->isOpen()) {
      error_ = dw->error();
      return false;
    }
    // Objects are read inside a ReadScope: opened for read, or read as they
    // stand while a caller holds them open for write.
    // User blocks (model and paper space are written by dxflib itself).
    std::vector<BlockTableRecord*> blocks;
    for (auto* b : records<BlockTableRecord>(db_, db_.blockTableId()))
      if (!b->isLayout()) blocks.push_back(b);
    const std::vector<ObjectId> dimensions = writableDimensions(blocks);
    // The header as dxflib writes it, but with room for the real handle
    // seed, which is known only at the end (patched in then).
    dw->dxfString(999, "dxflib " DL_VERSION);
    dw->sectionHeader();
    dw->dxfString(9, "$ACADVER");
    dw->dxfString(1, "AC1015");
    dw->dxfString(9, "$HANDSEED");
    const std::size_t seedAt = dw->offset() + 4;  // after the group code "  5\n"
    dw->dxfString(5, kSeedPlaceholder);
    dw->dxfString(9, "$DWGCODEPAGE");
    dw->dxfString(3, db_.codePage());
    dw->dxfString(9, "$CLAYER");
    dw->dxfString(8, db_.recordName(db_.clayer()));
    dw->dxfString(9, "$CELTYPE");
    dw->dxfString(6, db_.recordName(db_.celtype()));
    dw->dxfString(9, "$TEXTSTYLE");
    dw->dxfString(7, db_.recordName(db_.textstyle()));
    for (auto [name, value] : {std::pair{"$CELTSCALE", db_.celtscale()}, std::pair{"$LTSCALE", db_.ltscale()},
                               std::pair{"$TEXTSIZE", db_.textsize()}})
      if (std::isfinite(value) && std::fabs(value) <= kMaxWritable) {
        dw->dxfString(9, name);
        dw->dxfReal(40, value);
      }
    writeDimHeader(*dw, dimensions);
    dw->dxfString(9, "$TILEMODE");
    dw->dxfInt(70, db_.tilemode());
    dw->dxfString(9, "$INSUNITS");
    dw->dxfInt(70, db_.insunits());
    writeCarriedHeader(*dw);
    dw->sectionEnd();

    dw->sectionTables();
    writeViewports(*dw);

    auto lts = records<LinetypeTableRecord>(db_, db_.linetypeTableId());
    dw->tableLinetypes(static_cast<int>(lts.size()));
    for (auto* lt : lts) writeLinetype(dxf, *dw, *lt);
    dw->tableEnd();

    auto layers = records<LayerTableRecord>(db_, db_.layerTableId());
    dw->tableLayers(static_cast<int>(layers.size()));
    for (auto* l : layers) writeLayer(dxf, *dw, *l);
    dw->tableEnd();

    auto styles = records<TextStyleTableRecord>(db_, db_.textStyleTableId());
    dw->tableStyle(static_cast<int>(styles.size()));
    for (auto* s : styles) writeTextStyle(*dw, *s);
    dw->tableEnd();

    writeCarriedTable(*dw, "VIEW", kViewTable);
    writeCarriedTable(*dw, "UCS", kUcsTable);
    // ACAD, the host's own, those extended data names, then the records a
    // read carried (applications no object names stay too).
    const std::vector<std::string> apps = foreignApps(blocks);
    std::vector<const Database::DxfGroups*> carriedApps;
    for (const auto& [table, groups] : db_.carriedRecords_) {
      if (table != "APPID") continue;
      std::string name;
      for (const auto& [c, v] : groups)
        if (c == 2) name = v;
      const auto same = [&](const std::string& a) { return detail::equalNoCase(a, name); };
      if (!same("ACAD") && !same(kAppName) && std::none_of(apps.begin(), apps.end(), same))
        carriedApps.push_back(&groups);
    }
    dw->tableAppid(2 + static_cast<int>(apps.size() + carriedApps.size()));
    dxf.writeAppid(*dw, "ACAD");
    dxf.writeAppid(*dw, kAppName);
    for (const std::string& app : apps) dxf.writeAppid(*dw, app);
    for (const Database::DxfGroups* groups : carriedApps) writeCarriedRecord(*dw, "APPID", kAppidTable, *groups);
    dw->tableEnd();
    auto dimStyles = records<DimStyleTableRecord>(db_, db_.dimStyleTableId());
    // Dimension styles point at arrow blocks by the handles of their block
    // records, which follow in the next table: one handle for each style,
    // then one for each user block (dxflib's own records have fixed ones).
    unsigned long next = dw->getNextHandle() + dimStyles.size();
    for (auto* b : blocks) blockHandles_[b->id().handle] = next++;
    // Built-in arrow blocks named by styles, dimensions and leaders but
    // without a record here get one (with their geometry) after the user
    // blocks, so that every arrow is referenced by handle.
    const std::vector<std::string> arrows = arrowNames(dimStyles, blocks);
    for (const std::string& name : arrows) arrowHandles_[upper(name)] = next++;
    writeDimStyles(*dw, dimStyles);
    // Each dimension's picture goes into an anonymous block of its own
    // (*D1, *D2 ...; numbers the drawing's own blocks take are passed by),
    // in the order the dimensions are written.
    int number = 0;
    for (const ObjectId& id : dimensions) {
      std::string name;
      do name = "*D" + std::to_string(++number);
      while (!db_.blockId(name).isNull());
      dimBlocks_[id.handle] = name;
    }
    dxf.writeBlockRecord(*dw);
    for (auto* b : blocks) {
      keepXData(*dw, *b);
      dxf.writeBlockRecord(*dw, nameOf(*b));
      flushXData(*dw);
    }
    for (const std::string& name : arrows) dxf.writeBlockRecord(*dw, name);
    for (const ObjectId& id : dimensions) dxf.writeBlockRecord(*dw, dimBlocks_[id.handle]);
    dw->tableEnd();
    dw->sectionEnd();

    dw->sectionBlocks();
    dxf.writeBlock(*dw, DL_BlockData("*Model_Space", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(*dw, "*Model_Space");
    dxf.writeBlock(*dw, DL_BlockData("*Paper_Space", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(*dw, "*Paper_Space");
    dxf.writeBlock(*dw, DL_BlockData("*Paper_Space0", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(*dw, "*Paper_Space0");
    for (auto* b : blocks) {
      std::vector<ObjectId> ids;
      Point3 o;
      int flags = 0;
      std::string path;
      {
        ReadScope scope(db_, b->id());
        ids = b->entityIds(true);
        o = b->origin();
        flags = b->blockFlags();
        path = b->pathName();
      }
      std::string name = nameOf(*b);
      if (!(std::isfinite(o.x + o.y + o.z) && std::fabs(o.x) <= kMaxWritable &&
            std::fabs(o.y) <= kMaxWritable && std::fabs(o.z) <= kMaxWritable)) {
        skipped_.push_back("base point of " + detail::describe(b));
        o = Point3();
      }
      beginBlock(dxf, *dw, name, o, flags, path);
      // Entities of a block name its record as their owner (readers link
      // a polyline's vertices and sequence end through it).
      owner_ = blockHandles_[b->id().handle];
      for (const ObjectId& id : ids)
        if (auto* e = dynamic_cast<Entity*>(db_.peek(id))) {
          ReadScope scope(db_, id);
          writeChecked(dxf, *dw, *e);
        }
      owner_ = 0;
      dxf.writeEndBlock(*dw, name);
    }
    for (const std::string& name : arrows) {
      dxf.writeBlock(*dw, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
      writeArrowBlock(*dw, name);
      dxf.writeEndBlock(*dw, name);
    }
    for (const ObjectId& id : dimensions)
      if (auto* d = dynamic_cast<Dimension*>(db_.peek(id))) {
        ReadScope scope(db_, id);
        const std::string& name = dimBlocks_[id.handle];
        beginBlock(dxf, *dw, name, Point3());
        writeDimensionPicture(*dw, *d);
        dxf.writeEndBlock(*dw, name);
      }
    dw->sectionEnd();

    dw->sectionEntities();
    std::vector<ObjectId> ids;
    if (auto* ms = peekAs<BlockTableRecord>(db_, db_.modelSpaceId())) {
      ReadScope scope(db_, ms->id());
      ids = ms->entityIds(true);
    }
    for (const ObjectId& id : ids)
      if (auto* e = dynamic_cast<Entity*>(db_.peek(id))) {
        ReadScope scope(db_, id);
        writeChecked(dxf, *dw, *e);
      }
    // Paper space's entities follow, marked as its own (group 67).
    ids.clear();
    if (auto* ps = peekAs<BlockTableRecord>(db_, db_.paperSpaceId())) {
      ReadScope scope(db_, ps->id());
      ids = ps->entityIds(true);
    }
    dw->markPaperSpace(true);
    for (const ObjectId& id : ids)
      if (auto* e = dynamic_cast<Entity*>(db_.peek(id))) {
        ReadScope scope(db_, id);
        writeChecked(dxf, *dw, *e);
      }
    dw->markPaperSpace(false);
    dw->sectionEnd();

    dw->trackOwners(true);
    dxf.writeObjects(*dw);
    dxf.writeObjectsEnd(*dw);
    dw->trackOwners(false);
    dw->dxfEOF();
    char seed[16];
    std::snprintf(seed, sizeof seed, "%08lX", dw->getNextHandle());
    if (std::strlen(seed) != std::strlen(kSeedPlaceholder)) {
      error_ = EOVERFLOW;  // more handles than the header has room for
      return false;
    }
    dw->patch(seedAt, seed);
    if (dw->close()) return true;
    error_ = dw->error();
    return false;
  }

  // The errno of a failed write (0 when not known).
  int error() const { return error_; }

  // Whether an object refers to others by handle (1005 groups of extended
  // data, pointers of a kept entity): then a first pass learns the handles
  // the file gives them.
  bool refersToObjects() const {
    for (const auto& [handle, object] : db_.objects_) {
      const Object* o = object.get();
      const XData* xdata = nullptr;
      if (auto* f = dynamic_cast<const ForeignEntity*>(o)) {
        for (const auto& [c, v] : f->groups_)
          if (isPointerCode(c)) return true;
      } else if (auto* e = dynamic_cast<const Entity*>(o)) {
        xdata = e->xdata_.get();
      } else if (auto* r = dynamic_cast<const SymbolTableRecord*>(o)) {
        xdata = &r->xdata_;
      }
      if (xdata)
        for (const auto& [c, v] : *xdata)
          if (c == 1005) return true;
    }
    return false;
  }
  // Database handle -> the handle the file gives the object.
  const std::map<Handle, std::string>& given() const { return given_; }
  // The handles of a first pass: references are written as them.
  void referTo(std::map<Handle, std::string> handles) { handles_ = std::move(handles); }

  // Entities left out because a value could not be written.
  const std::vector<std::string>& skipped() const { return skipped_; }

 private:
  std::string nameOf(const SymbolTableRecord& r) { return db_.recordName(r.id()); }

  std::map<Handle, std::string> given_, handles_;
  static void markHandle(DL_WriterA& dw) {
    if (auto* stream = dynamic_cast<detail::DxfFileStream*>(&dw)) stream->markHandle();
  }
  // The handle the object just written (since markHandle) got.
  void noteHandle(DL_WriterA& dw, const ObjectId& id) {
    auto* stream = dynamic_cast<detail::DxfFileStream*>(&dw);
    if (stream && !id.isNull() && !stream->markedHandle().empty()) given_[id.handle] = stream->markedHandle();
  }
  // A reference (a handle of the database) as the handle its object has in
  // this file; "0" when the file holds no such object.
  std::string refer(const std::string& value) {
    const Handle h = std::strtoull(value.c_str(), nullptr, 16);
    if (auto it = handles_.find(h); h != 0 && it != handles_.end()) return it->second;
    return "0";
  }
  XData referred(const XData& data) {
    XData out = data;
    for (auto& [c, v] : out)
      if (c == 1005) v = refer(v);
    return out;
  }

  // The handle dxflib's OBJECTS section gives the multiline style Standard.
  static constexpr int kStandardMlineStyle = 0x18;
  // Eight hex digits in the header, replaced by the handle seed at the end.
  static constexpr const char* kSeedPlaceholder = "0000FFFF";

  void writeTextStyle(DL_WriterA& dw, const TextStyleTableRecord& s);
  // BLOCK of a block of the drawing: as dxflib writes it, but with the
  // block's flags (dxflib writes every block's as 0) and an xref's path;
  // anonymous blocks (names starting with "*": *U1, *D1 ...) flagged as
  // such.
  static void beginBlock(DL_Dxf& dxf, DL_WriterA& dw, const std::string& name, const Point3& base,
                         int flags = 0, const std::string& path = std::string()) {
    if (!name.empty() && name[0] == '*') flags |= 1;
    if (flags == 0 && path.empty()) {
      dxf.writeBlock(dw, DL_BlockData(name, 0, base.x, base.y, base.z));
      return;
    }
    dw.sectionBlockEntry();
    dw.dxfString(2, name);
    dw.dxfInt(70, flags);
    dw.coord(10, base.x, base.y, base.z);
    dw.dxfString(3, name);
    dw.dxfString(1, path);
  }
  void writeDimStyles(DL_WriterA& dw, const std::vector<DimStyleTableRecord*>& styles);
  // The current dimension style and the drawing's dimension variables.
  void writeDimHeader(DL_WriterA& dw, const std::vector<ObjectId>& dimensions);
  // What a read carried as the file had it: header variables, records of
  // the VPORT, VIEW and UCS tables (handles of dxflib's tables).
  static constexpr int kViewTable = 6, kUcsTable = 7, kViewportTable = 8, kAppidTable = 9;
  void writeCarriedHeader(DL_WriterA& dw);
  void writeViewports(DL_WriterA& dw);
  void writeCarriedTable(DL_WriterA& dw, const std::string& table, int tableHandle);
  void writeCarriedRecord(DL_WriterA& dw, const std::string& table, int tableHandle,
                          const Database::DxfGroups& groups);
  // Text, attribute definition or attribute (kind "TEXT", "ATTDEF", "ATTRIB").
  void writeText(DL_WriterA& dw, const Text& t, const DL_Attributes& a);
  // A multiline text's own groups: an MTEXT's after its subclass marker, or
  // those a multi-line attribute embeds.
  void writeMTextGroups(DL_WriterA& dw, const MText& mt, bool embedded = false);
  void writeSolid(DL_WriterA& dw, const Solid3d& s, const DL_Attributes& a);
  void writeHatch(DL_WriterA& dw, const Hatch& h, const DL_Attributes& a);
  // A region as its boundary: one closed lightweight polyline per ring,
  // marked as the region's (so that it is read back as one).
  void writeRegion(DL_WriterA& dw, const Region& r, const DL_Attributes& a);
  int regions_ = 0;
  int error_ = 0;
  void writeDimension(DL_WriterA& dw, const Dimension& d, const DL_Attributes& a);
  // An entity kept as its groups: references to objects of the file it came
  // from point at what this file holds (a multiline's style at the standard
  // one) or at nothing.
  void writeForeign(DL_WriterA& dw, const ForeignEntity& f, const DL_Attributes& a);
  // Applications named by the extended data of kept entities, beside ACAD
  // and the host's own (each needs an APPID record).
  std::vector<std::string> foreignApps(const std::vector<BlockTableRecord*>& blocks);
  void writeLeader(DL_WriterA& dw, const Leader& l, const DL_Attributes& a);
  // What a dimension draws, as the entities of its anonymous block.
  void writeDimensionPicture(DL_WriterA& dw, const Dimension& d);
  // The lines and texts an entity drew, with the given text style.
  void writePicture(DL_WriterA& dw, const Capture& cap, const DL_Attributes& a, const std::string& textStyle);
  // Dimensions among the entities of the block (those that can be written).
  // The entities of a block; of model space, paper space and the blocks
  // given, block by block.
  std::vector<ObjectId> entityIdsOf(const ObjectId& block);
  std::vector<ObjectId> entityIdsOf(const std::vector<BlockTableRecord*>& blocks);
  // The dimensions of those entities whose pictures can be written.
  std::vector<ObjectId> writableDimensions(const std::vector<BlockTableRecord*>& blocks);
  std::map<Handle, std::string> dimBlocks_;  // dimension handle -> its block's name
  // Writes the entity unless one of its values is not finite or too large
  // for the writer; then it is left out and noted.
  void writeChecked(DL_Dxf& dxf, DL_WriterA& dw, const Entity& e);

  std::map<Handle, unsigned long> styleHandles_, blockHandles_;  // object handle -> file handle
  std::map<std::string, unsigned long> arrowHandles_;  // built-in arrow (upper case) -> file handle
  // Arrow blocks named where a block of the name is not in the drawing.
  std::vector<std::string> arrowNames(const std::vector<DimStyleTableRecord*>& styles,
                                      const std::vector<BlockTableRecord*>& blocks);
  // The file handle of an arrow block by record or name; 0 when none.
  unsigned long arrowHandle(const ObjectId& id, const std::string& name) const;
  // The geometry of a built-in arrow block (unit size, tip at the origin,
  // pointing along +x), on layer 0 by block.
  void writeArrowBlock(DL_WriterA& dw, const std::string& name);
  std::vector<std::string> skipped_;
  std::unique_ptr<RangeCheck> check_;

  void writeLinetype(DL_Dxf& dxf, DL_WriterA& dw, const LinetypeTableRecord& lt);
  // A table record's kept extended data, written after its own groups:
  // keepXData before the record, flushXData after it.
  void keepXData(DL_WriterA& dw, const SymbolTableRecord& r) {
    recordXData_ = referred(r.xdata_);
    record_ = r.id();
    markHandle(dw);
    if (auto* stream = dynamic_cast<detail::DxfFileStream*>(&dw); stream && !recordXData_.empty())
      stream->keepXData(&recordXData_);
  }
  void flushXData(DL_WriterA& dw) {
    if (auto* stream = dynamic_cast<detail::DxfFileStream*>(&dw)) stream->flushXData();
    noteHandle(dw, record_);
    record_ = ObjectId();
  }
  XData recordXData_;
  ObjectId record_;

  void writeLayer(DL_Dxf& dxf, DL_WriterA& dw, const LayerTableRecord& l);

  DL_Attributes attributes(const Entity& e) {
    // A true colour keeps the number read beside it (programs that plot by
    // number use it); one made here gets the nearest.
    Color c = HostPeek::color(e);
    int index = c.number();
    int c24 = -1;
    if (c.method() == Color::Method::Rgb) {
      std::uint8_t r, g, b;
      c.rgb(r, g, b);
      c24 = (r << 16) | (g << 8) | b;
    }
    std::string lt = db_.recordName(HostPeek::linetype(e));
    DL_Attributes a(db_.recordName(HostPeek::layer(e)), index, c24, HostPeek::lineWeight(e),
                    lt.empty() ? "BYLAYER" : lt);
    a.setLinetypeScale(HostPeek::linetypeScale(e));
    return a;
  }

  void writeEntity(DL_Dxf& dxf, DL_WriterA& dw, const Entity& e);
  bool writeBasic(DL_Dxf& dxf, DL_WriterA& dw, const Entity& e, const DL_Attributes& a);
  void begin(DL_WriterA& dw, const char* kind, const DL_Attributes& a);
  bool visible_ = true;  // of the entity being written
  int transparency_ = 0;  // of the entity being written (group 440), until written
  std::string colorName_;  // its colour-book name (group 430), until written
  unsigned long owner_ = 0;  // the block record of the block being written (0: none written)

  Database& db_;
};


std::vector<std::string> DxfWriter::arrowNames(const std::vector<DimStyleTableRecord*>& styles,
                                               const std::vector<BlockTableRecord*>& blocks) {
  std::vector<std::string> names;
  auto note = [&](const ObjectId& id, const std::string& name) {
    if (!id.isNull() || name.empty() || !db_.blockId(name).isNull()) return;
    for (const std::string& n : names)
      if (detail::equalNoCase(n, name)) return;
    names.push_back(name);
  };
  constexpr DimVar kArrows[] = {DimVar::DIMBLK, DimVar::DIMBLK1, DimVar::DIMBLK2, DimVar::DIMLDRBLK};
  for (auto* st : styles) {
    ReadScope scope(db_, st->id());
    for (DimVar var : kArrows) note(st->values().id(var), st->values().text(var));
  }
  for (const ObjectId& id : entityIdsOf(blocks)) {
    Object* o = db_.peek(id);
    if (auto* d = dynamic_cast<Dimension*>(o)) {
      ReadScope scope(db_, id);
      const DimValues v = d->effectiveValues();
      for (DimVar var : kArrows)
        if (d->isOverridden(var)) note(v.id(var), v.text(var));
    } else if (auto* l = dynamic_cast<Leader*>(o)) {
      ReadScope scope(db_, id);
      note(ObjectId(), l->arrowBlock());
    }
  }
  return names;
}

unsigned long DxfWriter::arrowHandle(const ObjectId& id, const std::string& name) const {
  ObjectId block = id;
  if (block.isNull() && !name.empty()) block = db_.blockId(name);
  if (block.db == &db_)
    if (auto it = blockHandles_.find(block.handle); it != blockHandles_.end()) return it->second;
  if (auto it = arrowHandles_.find(upper(name)); !name.empty() && it != arrowHandles_.end()) return it->second;
  return 0;
}

void DxfWriter::writeArrowBlock(DL_WriterA& dw, const std::string& name) {
  // The pieces the pictures draw the arrow from, each as the entity other
  // programs draw alike: lines and outlines as lines and polylines, filled
  // polygons as SOLIDs, circles and arcs as themselves, a filled dot as a
  // closed polyline of two half circles as wide as the dot's radius, a
  // stroke as a polyline of its width.
  const DL_Attributes a("0", 0, -1, kLnWtByBlock, "ByBlock");
  using K = detail::ArrowPart::Kind;
  auto polyline = [&](const std::vector<std::pair<double, double>>& pts, bool closed, double width,
                      double bulge) {
    begin(dw, "LWPOLYLINE", a);
    dw.subClass("AcDbPolyline");
    dw.dxfInt(90, static_cast<int>(pts.size()));
    dw.dxfInt(70, closed ? 1 : 0);
    // One width for all: the constant width, as other polylines are written.
    if (width > 0) dw.dxfReal(43, width);
    for (const auto& [x, y] : pts) {
      dw.dxfReal(10, x);
      dw.dxfReal(20, y);
      if (bulge != 0) dw.dxfReal(42, bulge);
    }
  };
  for (const detail::ArrowPart& p : detail::arrowParts(name)) {
    switch (p.kind) {
      case K::Lines:
        if (p.pts.size() == 2) {
          begin(dw, "LINE", a);
          dw.subClass("AcDbLine");
          dw.coord(10, p.pts[0].first, p.pts[0].second, 0);
          dw.coord(11, p.pts[1].first, p.pts[1].second, 0);
        } else {
          polyline(p.pts, false, 0, 0);
        }
        break;
      case K::Outline: polyline(p.pts, true, 0, 0); break;
      case K::Stroke: polyline(p.pts, false, p.width, 0); break;
      case K::Fill: {
        // Corners in the SOLID's order: 1, 2, 4, 3 around (a triangle
        // repeats its last corner).
        if (p.pts.size() < 3) break;
        const auto& q = p.pts;
        const std::pair<double, double> fourth = q.size() > 3 ? q[3] : q[2];
        begin(dw, "SOLID", a);
        dw.subClass("AcDbTrace");
        dw.coord(10, q[0].first, q[0].second, 0);
        dw.coord(11, q[1].first, q[1].second, 0);
        dw.coord(12, fourth.first, fourth.second, 0);
        dw.coord(13, q[2].first, q[2].second, 0);
        break;
      }
      case K::Circle:
        begin(dw, "CIRCLE", a);
        dw.subClass("AcDbCircle");
        dw.coord(10, p.cx, 0, 0);
        dw.dxfReal(40, p.r);
        break;
      case K::Disc: polyline({{p.cx - p.r / 2, 0}, {p.cx + p.r / 2, 0}}, true, p.r, 1.0); break;
      case K::Arc:
        begin(dw, "ARC", a);
        dw.subClass("AcDbCircle");
        dw.coord(10, p.cx, 0, 0);
        dw.dxfReal(40, p.r);
        dw.subClass("AcDbArc");
        // Angles in degrees, from 0 up to 360.
        for (auto [code, angle] : {std::pair{50, p.a0}, std::pair{51, p.a0 + p.sweep}}) {
          const double d = std::fmod(deg(angle) + 720, 360.0);
          dw.dxfReal(code, d);
        }
        break;
    }
  }
}

void DxfWriter::writeLinetype(DL_Dxf& dxf, DL_WriterA& dw, const LinetypeTableRecord& lt) {
  ReadScope scope(db_, lt.id());
  std::vector<double> dashes;
  for (int i = 0; i < lt.numDashes(); ++i) dashes.push_back(lt.dashLengthAt(i));
  double length = lt.patternLength();
  // A pattern the writer could not format is left out (the linetype is
  // saved continuous) and reported.
  bool writable = std::isfinite(length) && std::fabs(length) <= kMaxWritable;
  for (double d : dashes) writable = writable && std::isfinite(d) && std::fabs(d) <= kMaxWritable;
  if (!writable) {
    dashes.clear();
    length = 0;
    skipped_.push_back("pattern of " + detail::describe(&lt));
  }
  DL_LinetypeData d(nameOf(lt), lt.description(), 0, static_cast<int>(dashes.size()),
                    length, dashes.empty() ? nullptr : dashes.data());
  keepXData(dw, lt);
  dxf.writeLinetype(dw, d);
  flushXData(dw);
}

void DxfWriter::writeLayer(DL_Dxf&, DL_WriterA& dw, const LayerTableRecord& l) {
  ReadScope scope(db_, l.id());
  // The record in full (dxflib's own drops the weight and a true colour):
  // frozen and locked in the flags, off as a negative colour.
  const std::string name = nameOf(l);
  int flags = (l.isFrozen() ? 1 : 0) | (l.isLocked() ? 4 : 0);
  int index = l.color().number();
  if (index < 1 || index > 255) index = 7;
  if (l.isOff()) index = -index;
  std::string lt = db_.recordName(l.linetypeId());
  keepXData(dw, l);
  dw.dxfString(0, "LAYER");
  if (name == "0") dw.dxfHex(5, 0x10);  // dxflib's fixed handle of layer 0
  else dw.handle();
  dw.dxfHex(330, 2);
  dw.dxfString(100, "AcDbSymbolTableRecord");
  dw.dxfString(100, "AcDbLayerTableRecord");
  dw.dxfString(2, name);
  dw.dxfInt(70, flags);
  dw.dxfInt(62, index);
  if (l.color().method() == Color::Method::Rgb) {
    std::uint8_t r, g, b;
    l.color().rgb(r, g, b);
    dw.dxfInt(420, (r << 16) | (g << 8) | b);
  }
  dw.dxfString(6, lt.empty() ? "Continuous" : lt);
  if (!l.isPlottable() || detail::equalNoCase(name, "defpoints")) dw.dxfInt(290, 0);
  dw.dxfInt(370, l.lineWeight());
  dw.dxfHex(390, 0xF);
  flushXData(dw);
}

void DxfWriter::writeTextStyle(DL_WriterA& dw, const TextStyleTableRecord& s) {
  ReadScope scope(db_, s.id());
  styleHandles_[s.id().handle] = dw.getNextHandle();
  keepXData(dw, s);
  dw.dxfString(0, "STYLE");
  dw.handle();
  dw.dxfString(100, "AcDbSymbolTableRecord");
  dw.dxfString(100, "AcDbTextStyleTableRecord");
  dw.dxfString(2, nameOf(s));
  dw.dxfInt(70, (s.isShapeFile() ? 1 : 0) | (s.isVertical() ? 4 : 0));
  writableReal(dw, 40, s.textSize());
  writableReal(dw, 41, s.xScale());
  writableReal(dw, 50, deg(s.obliquingAngle()));
  dw.dxfInt(71, s.flagBits());
  writableReal(dw, 42, s.priorSize());
  dw.dxfString(3, s.fileName());
  dw.dxfString(4, s.bigFontFileName());
  FontDesc font = s.font();
  if (!font.typeface.empty()) {
    // A TrueType face as the host keeps it: name and the packed font flags.
    dw.dxfString(1001, "ACAD");
    dw.dxfString(1000, font.typeface);
    int flags = (font.pitchAndFamily & 0xFF) | ((font.charset & 0xFF) << 8) |
                (font.italic ? 0x1000000 : 0) | (font.bold ? 0x2000000 : 0);
    dw.dxfInt(1071, flags);
  }
  flushXData(dw);
}

void DxfWriter::writeDimStyles(DL_WriterA& dw, const std::vector<DimStyleTableRecord*>& styles) {
  dw.dxfString(0, "TABLE");
  dw.dxfString(2, "DIMSTYLE");
  dw.dxfHex(5, 0xA);
  dw.dxfString(100, "AcDbSymbolTable");
  dw.dxfInt(70, static_cast<int>(styles.size()));
  dw.dxfString(100, "AcDbDimStyleTable");
  dw.dxfInt(71, 0);
  for (auto* st : styles) {
    ReadScope scope(db_, st->id());
    const DimValues& v = st->values();
    keepXData(dw, *st);
    dw.dxfString(0, "DIMSTYLE");
    dw.handle(105);
    dw.dxfString(100, "AcDbSymbolTableRecord");
    dw.dxfString(100, "AcDbDimStyleTableRecord");
    dw.dxfString(2, nameOf(*st));
    dw.dxfInt(70, 0);
    for (const DimCode& c : kDimCodes) {
      switch (dimVarKind(c.var)) {
        case DimVarKind::Real: writableReal(dw, c.code, v.real(c.var)); break;
        case DimVarKind::Int:
        case DimVarKind::Bool:
        case DimVarKind::Color: dw.dxfInt(c.code, v.integer(c.var)); break;
        case DimVarKind::Text: dw.dxfString(c.code, v.text(c.var)); break;
        case DimVarKind::Id: {
          // The text style or the arrow block's record, when it is written.
          ObjectId id = v.id(c.var);
          if (c.var != DimVar::DIMTXSTY) {
            if (unsigned long h = arrowHandle(id, v.text(c.var))) dw.dxfHex(c.code, static_cast<int>(h));
            break;
          }
          auto it = id.db == &db_ ? styleHandles_.find(id.handle) : styleHandles_.end();
          if (it != styleHandles_.end()) dw.dxfHex(c.code, static_cast<int>(it->second));
          break;
        }
      }
    }
    flushXData(dw);
  }
  dw.tableEnd();
}

void DxfWriter::writeDimHeader(DL_WriterA& dw, const std::vector<ObjectId>& dimensions) {
  auto* current = peekAs<DimStyleTableRecord>(db_, db_.dimstyle());
  if (!current) return;
  DimValues base;
  {
    ReadScope scope(db_, current->id());
    base = current->values();
  }
  dw.dxfString(9, "$DIMSTYLE");
  dw.dxfString(2, nameOf(*current));
  // Readers that draw every dimension from these variables alone (not from
  // its own style and overrides) show the dimensions as they are drawn here
  // when each variable has the value most of the drawing's dimensions use;
  // without dimensions, the current style's. Readers that honour styles and
  // overrides take neither from here.
  std::vector<DimValues> used;
  used.reserve(dimensions.size());
  for (const ObjectId& id : dimensions)
    if (auto* d = dynamic_cast<Dimension*>(db_.peek(id))) {
      ReadScope scope(db_, id);
      used.push_back(d->effectiveValues());
    }
  // The most used of the values `of` gives, the first of equals; `fallback`
  // without dimensions.
  auto mostUsed = [&used](auto of, auto fallback) {
    std::vector<std::pair<decltype(fallback), int>> counts;
    for (const DimValues& v : used) {
      auto value = of(v);
      auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == value; });
      if (it == counts.end()) counts.emplace_back(value, 1);
      else ++it->second;
    }
    auto best = std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    return best == counts.end() ? fallback : best->first;
  };
  for (const DimCode& c : kDimCodes) {
    const std::string name = std::string("$") + dimVarName(c.var);
    switch (dimVarKind(c.var)) {
      case DimVarKind::Real: {
        double value = mostUsed([&](const DimValues& v) { return v.real(c.var); }, base.real(c.var));
        if (std::isfinite(value) && std::fabs(value) <= kMaxWritable) {
          dw.dxfString(9, name);
          dw.dxfReal(40, value);
        }
        break;
      }
      case DimVarKind::Int:
      case DimVarKind::Bool:
      case DimVarKind::Color:
        dw.dxfString(9, name);
        dw.dxfInt(70, mostUsed([&](const DimValues& v) { return v.integer(c.var); }, base.integer(c.var)));
        break;
      case DimVarKind::Text:
        dw.dxfString(9, name);
        dw.dxfString(1, mostUsed([&](const DimValues& v) { return v.text(c.var); }, base.text(c.var)));
        break;
      case DimVarKind::Id:
        // Arrow blocks and the text style are the styles' own (by handle).
        break;
    }
  }
}

void DxfWriter::writeCarriedHeader(DL_WriterA& dw) {
  for (const auto& [name, groups] : db_.carriedHeader_) {
    dw.dxfString(9, name);
    for (const auto& [c, v] : groups) dw.dxfString(c, v);
  }
}

// The active viewport as dxflib writes it, then the named ones carried.
void DxfWriter::writeViewports(DL_WriterA& dw) {
  int carried = 0;
  for (const auto& [table, groups] : db_.carriedRecords_) carried += table == "VPORT";
  if (carried == 0) {
    DL_Dxf().writeVPort(dw);
    return;
  }
  dw.table("VPORT", 1 + carried, kViewportTable);
  dw.dxfString(0, "VPORT");
  dw.handle();
  dw.dxfHex(330, kViewportTable);
  dw.subClass("AcDbSymbolTableRecord");
  dw.subClass("AcDbViewportTableRecord");
  dw.dxfString(2, "*Active");
  dw.dxfInt(70, 0);
  struct Value {
    int code;
    double value;
    bool integer;
  };
  static constexpr Value active[] = {
      {10, 0, false},   {20, 0, false},   {11, 1, false},   {21, 1, false},  {12, 286.3055555555555, false},
      {22, 148.5, false}, {13, 0, false}, {23, 0, false},   {14, 10, false}, {24, 10, false},
      {15, 10, false},  {25, 10, false},  {16, 0, false},   {26, 0, false},  {36, 1, false},
      {17, 0, false},   {27, 0, false},   {37, 0, false},   {40, 297, false}, {41, 1.92798353909465, false},
      {42, 50, false},  {43, 0, false},   {44, 0, false},   {50, 0, false},  {51, 0, false},
      {71, 0, true},    {72, 100, true},  {73, 1, true},    {74, 3, true},   {75, 1, true},
      {76, 1, true},    {77, 0, true},    {78, 0, true},    {281, 0, true},  {65, 1, true},
      {110, 0, false},  {120, 0, false},  {130, 0, false},  {111, 1, false}, {121, 0, false},
      {131, 0, false},  {112, 0, false},  {122, 1, false},  {132, 0, false}, {79, 0, true},
      {146, 0, false}};
  for (const Value& v : active) {
    if (v.integer) dw.dxfInt(v.code, static_cast<int>(v.value));
    else dw.dxfReal(v.code, v.value);
  }
  for (const auto& [table, groups] : db_.carriedRecords_)
    if (table == "VPORT") writeCarriedRecord(dw, table, kViewportTable, groups);
  dw.tableEnd();
}

void DxfWriter::writeCarriedTable(DL_WriterA& dw, const std::string& table, int tableHandle) {
  int count = 0;
  for (const auto& [t, groups] : db_.carriedRecords_) count += t == table;
  dw.table(table.c_str(), count, tableHandle);
  for (const auto& [t, groups] : db_.carriedRecords_)
    if (t == table) writeCarriedRecord(dw, table, tableHandle, groups);
  dw.tableEnd();
}

// A record as read, with a handle and owner of this file; a record of a
// file without subclass markers (R12) gets them.
void DxfWriter::writeCarriedRecord(DL_WriterA& dw, const std::string& table, int tableHandle,
                                   const Database::DxfGroups& groups) {
  dw.dxfString(0, table);
  dw.handle();
  dw.dxfHex(330, tableHandle);
  if (groups.empty() || groups.front().first != 100) {
    dw.subClass("AcDbSymbolTableRecord");
    dw.subClass(table == "UCS"     ? "AcDbUCSTableRecord"
                : table == "VIEW"  ? "AcDbViewTableRecord"
                : table == "APPID" ? "AcDbRegAppTableRecord"
                                   : "AcDbViewportTableRecord");
  }
  for (const auto& [c, v] : groups) dw.dxfString(c, v);
}

void DxfWriter::writeText(DL_WriterA& dw, const Text& t, const DL_Attributes& a) {
  auto* def = dynamic_cast<const AttributeDefinition*>(&t);
  auto* att = dynamic_cast<const Attribute*>(&t);
  Vec3 n = t.normal();
  Matrix3d toOcs = Matrix3d::worldToPlane(n);
  Point3 ip = toOcs.apply(t.position()), ap = toOcs.apply(t.alignmentPoint());
  int hmode = t.horizontalMode(), vmode = t.verticalMode();
  begin(dw, def ? "ATTDEF" : att ? "ATTRIB" : "TEXT", a);
  dw.subClass("AcDbText");
  if (t.thickness() != 0) dw.dxfReal(39, t.thickness());
  dw.coord(10, ip.x, ip.y, ip.z);
  dw.dxfReal(40, t.height());
  dw.dxfString(1, t.textString());
  if (t.rotation() != 0) dw.dxfReal(50, deg(t.rotation()));
  if (t.widthFactor() != 1) dw.dxfReal(41, t.widthFactor());
  if (t.oblique() != 0) dw.dxfReal(51, deg(t.oblique()));
  std::string style = db_.recordName(t.textStyle());
  dw.dxfString(7, style.empty() ? "Standard" : style);
  int gen = (t.isMirroredInX() ? 2 : 0) | (t.isMirroredInY() ? 4 : 0);
  if (gen) dw.dxfInt(71, gen);
  if (hmode) dw.dxfInt(72, hmode);
  const bool aligned = hmode || vmode || t.hasAlignmentPoint();
  if (aligned) dw.coord(11, ap.x, ap.y, ap.z);
  if (!n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
  if (def) {
    dw.subClass("AcDbAttributeDefinition");
    dw.dxfString(3, def->prompt());
    dw.dxfString(2, def->tag());
    dw.dxfInt(70, attributeFlags(*def));
    if (def->fieldLength()) dw.dxfInt(73, def->fieldLength());
    if (vmode) dw.dxfInt(74, vmode);
  } else if (att) {
    dw.subClass("AcDbAttribute");
    dw.dxfString(2, att->tag());
    dw.dxfInt(70, attributeFlags(*att));
    if (att->fieldLength()) dw.dxfInt(73, att->fieldLength());
    if (vmode) dw.dxfInt(74, vmode);
  }
  if (const MText* m = def || att ? t.multilineText() : nullptr) {
    // A multi-line one: its kind (4 a definition, 2 an attribute), then the
    // multiline text embedded as R2018 files hold it; the text above keeps
    // the first line for readers that show only that.
    dw.dxfInt(71, def ? 4 : 2);
    dw.dxfInt(72, 0);
    if (aligned) dw.coord(11, ap.x, ap.y, ap.z);
    dw.dxfString(101, "Embedded Object");
    writeMTextGroups(dw, *m, true);
  }
  if (!def && !att) {
    dw.subClass("AcDbText");
    if (vmode) dw.dxfInt(73, vmode);
  }
}

void DxfWriter::writeSolid(DL_WriterA& dw, const Solid3d& s, const DL_Attributes& a) {
  // Triangles of the surface as faces; edges inside a face of the solid are
  // invisible, so that readers show the solid's own edges.
  // Chords within half a percent of the solid's size: faces enough to show
  // curved surfaces smoothly without swelling the file.
  Extents3d box;
  if (s.geomExtents(box) != Status::Ok) return;
  std::vector<SolidFacet> facets;
  if (s.facets(facets, (box.max - box.min).length() * 0.005) != Status::Ok) return;
  for (const SolidFacet& f : facets) {
    begin(dw, "3DFACE", a);
    dw.subClass("AcDbFace");
    for (int i = 0; i < 4; ++i) {
      const Point3& p = f.v[std::min(i, 2)];
      dw.coord(10 + i, p.x, p.y, p.z);
    }
    // Edges: 1 first to second, 2 second to third, 4 third to fourth (the
    // same point), 8 fourth to first.
    int hidden = 4 | (f.edgeVisible[0] ? 0 : 1) | (f.edgeVisible[1] ? 0 : 2) | (f.edgeVisible[2] ? 0 : 8);
    dw.dxfInt(70, hidden);
  }
}

void DxfWriter::writeChecked(DL_Dxf& dxf, DL_WriterA& dw, const Entity& e) {
  if (!check_) check_ = std::make_unique<RangeCheck>();
  check_->bad = false;
  writeEntity(dxf, *check_, e);
  if (check_->bad) {
    skipped_.push_back(detail::describe(&e));
    return;
  }
  const XData xdata = referred(e.xdata_);
  auto* stream = dynamic_cast<detail::DxfFileStream*>(&dw);
  if (stream && !xdata.empty()) stream->keepXData(&xdata);
  markHandle(dw);
  writeEntity(dxf, dw, e);
  if (stream) stream->flushXData();
  noteHandle(dw, e.id());
}

bool DxfWriter::writeBasic(DL_Dxf&, DL_WriterA& dw, const Entity& e, const DL_Attributes& a) {
  if (auto* l = dynamic_cast<const Line*>(&e)) {
    Point3 p0 = l->startPointValue(), p1 = l->endPointValue();
    Vec3 n = l->normal();
    begin(dw, "LINE", a);
    dw.subClass("AcDbLine");
    if (l->thickness() != 0) dw.dxfReal(39, l->thickness());
    dw.coord(10, p0.x, p0.y, p0.z);
    dw.coord(11, p1.x, p1.y, p1.z);
    if (!n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
  } else if (auto* c = dynamic_cast<const Circle*>(&e)) {
    Vec3 n = c->normal();
    Point3 center = c->center();
    {
      // Centre in the entity coordinate system, with the extrusion direction.
      Point3 oc = Matrix3d::worldToPlane(n).apply(center);
      begin(dw, "CIRCLE", a);
      dw.subClass("AcDbCircle");
      if (c->thickness() != 0) dw.dxfReal(39, c->thickness());
      dw.coord(10, oc.x, oc.y, oc.z);
      dw.dxfReal(40, c->radius());
      if (!n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
    }
  } else if (auto* ar = dynamic_cast<const Arc*>(&e)) {
    Vec3 n = ar->normal();
    Point3 oc = Matrix3d::worldToPlane(n).apply(ar->center());
    begin(dw, "ARC", a);
    dw.subClass("AcDbCircle");
    if (ar->thickness() != 0) dw.dxfReal(39, ar->thickness());
    dw.coord(10, oc.x, oc.y, oc.z);
    dw.dxfReal(40, ar->radius());
    if (!n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
    dw.subClass("AcDbArc");
    dw.dxfReal(50, deg(ar->startAngle()));
    dw.dxfReal(51, deg(ar->endAngle()));
  } else if (auto* p = dynamic_cast<const Polyline*>(&e)) {
    const auto& vs = p->vertices();
    Vec3 n = p->normal();
    begin(dw, "LWPOLYLINE", a);
    dw.subClass("AcDbPolyline");
    dw.dxfInt(90, static_cast<int>(vs.size()));
    dw.dxfInt(70, (p->isClosed() ? 1 : 0) | (p->hasPlinegen() ? 128 : 0));
    if (p->elevation() != 0) dw.dxfReal(38, p->elevation());
    if (p->thickness() != 0) dw.dxfReal(39, p->thickness());
    // One width for every segment as the constant width (43), as files
    // hold it, else each vertex's.
    double constant = 0;
    const bool uniform = p->constantWidth(constant) && constant != 0;
    if (uniform) dw.dxfReal(43, constant);
    for (const auto& v : vs) {
      dw.dxfReal(10, v.x);
      dw.dxfReal(20, v.y);
      if (!uniform && (v.startWidth != 0 || v.endWidth != 0)) {
        dw.dxfReal(40, v.startWidth);
        dw.dxfReal(41, v.endWidth);
      }
      if (v.bulge != 0) dw.dxfReal(42, v.bulge);
    }
    if (!n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
  } else if (auto* t = dynamic_cast<const Text*>(&e)) {
    writeText(dw, *t, a);
  } else {
    return false;
  }
  return true;
}


namespace {

// Points and texts that an entity draws, for the families written as their
// picture (lines and texts).
class Capture : public DrawContext {
 public:
  void polyline(const std::vector<Point3>& pts, bool closed) override {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) segments.push_back({pts[i], pts[i + 1]});
    if (closed && pts.size() > 2) segments.push_back({pts.back(), pts.front()});
  }
  void polygon(const std::vector<Point3>& pts) override {
    if (keepPolygons) polygons.push_back(pts);
    else polyline(pts, true);
  }
  void text(const Point3& position, const Vec3& direction, double height, double widthFactor,
            const std::string& gbk) override {
    texts.push_back({position, direction, height, widthFactor, gbk});
  }
  bool keepPolygons = false;  // filled areas apart (else their outlines)
  std::vector<std::vector<Point3>> polygons;
  struct TextItem {
    Point3 position;
    Vec3 direction;
    double height, widthFactor;
    std::string text;
  };
  std::vector<std::pair<Point3, Point3>> segments;
  std::vector<TextItem> texts;
};


// A spline through its fit points as a B-spline: each segment's Bezier
// points, joined with triple inner knots.
void bezierForm(const Spline& sp, const std::vector<Point3>& fit, std::vector<Point3>& ctrl,
            std::vector<double>& knots) {
  knots.assign(4, 0.0);
  ctrl.clear();
  double start, end;
  sp.startParam(start);
  sp.endParam(end);
  std::vector<double> params;
  for (const Point3& f : fit) {
    double t;
    params.push_back(sp.paramAtPoint(f, t) == Status::Ok ? t : 0);
  }
  params.front() = start;
  params.back() = end;
  for (std::size_t i = 0; i + 1 < fit.size(); ++i) {
    double h = params[i + 1] - params[i];
    Vec3 d0, d1;
    sp.firstDeriv(params[i], d0);
    sp.firstDeriv(params[i + 1], d1);
    if (i == 0) ctrl.push_back(fit[i]);
    ctrl.push_back(fit[i] + d0 * (h / 3));
    ctrl.push_back(fit[i + 1] - d1 * (h / 3));
    ctrl.push_back(fit[i + 1]);
    for (int k = 0; k < 3; ++k) knots.push_back(params[i + 1]);
  }
  knots.push_back(end);
}

// A point inside the area the rings enclose (even-odd): the middle of the
// widest span of a line across the first ring half-way up. False when the
// rings enclose nothing.
bool seedPoint(const std::vector<std::vector<Point3>>& rings, Point3& out) {
  if (rings.empty() || rings[0].size() < 3) return false;
  double lo = 1e300, hi = -1e300;
  for (const Point3& p : rings[0]) {
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  if (!(hi > lo)) return false;
  double y = (lo + hi) / 2;
  std::vector<double> xs;
  for (const auto& r : rings)
    for (std::size_t i = 0; i < r.size(); ++i) {
      const Point3& a = r[i];
      const Point3& b = r[(i + 1) % r.size()];
      if ((a.y > y) == (b.y > y)) continue;  // half-open: a vertex on the line counts once
      xs.push_back(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
    }
  std::sort(xs.begin(), xs.end());
  double best = 0;
  for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
    if (xs[i + 1] - xs[i] > best) {
      best = xs[i + 1] - xs[i];
      out = {(xs[i] + xs[i + 1]) / 2, y, 0};
    }
  return best > 0;
}

// GBK text cut into chunks of at most 250 bytes at character boundaries.
std::vector<std::string> chunks(const std::string& s) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = i;
    while (j < s.size() && j - i < 248) j += static_cast<unsigned char>(s[j]) >= 0x80 ? 2 : 1;
    j = std::min(j, s.size());
    r.push_back(s.substr(i, j - i));
    i = j;
  }
  if (r.empty()) r.push_back("");
  return r;
}

}  // namespace

void DxfWriter::writeMTextGroups(DL_WriterA& dw, const MText& mt, bool embedded) {
  const Point3 p = mt.location();
  const Vec3 d = mt.direction(), n = mt.normal();
  dw.coord(10, p.x, p.y, p.z);
  dw.dxfReal(40, mt.textHeight());
  // The reference width when it has one; an embedded text has its width
  // and defined height always, as CAD programs write them.
  if (embedded || mt.width() != 0) dw.dxfReal(41, mt.width());
  if (embedded || mt.definedHeight() != 0) dw.dxfReal(46, mt.definedHeight());
  dw.dxfInt(71, mt.attachment());
  dw.dxfInt(72, mt.flowDirection());
  auto parts = chunks(mt.contents());
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) dw.dxfString(3, parts[i]);
  dw.dxfString(1, parts.back());
  std::string style = db_.recordName(mt.textStyle());
  dw.dxfString(7, style.empty() ? "Standard" : style);
  if (!n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
  dw.coord(11, d.x, d.y, d.z);
  dw.dxfInt(73, mt.lineSpacingStyle());
  dw.dxfReal(44, mt.lineSpacingFactor());
  const MText::Background& b = mt.background();
  if (b.fill >= 0) dw.dxfInt(90, b.fill);
  if (b.colorNumber >= 0) dw.dxfInt(63, b.colorNumber);
  if (b.trueColor >= 0) dw.dxfInt(421, b.trueColor);
  if (!b.colorName.empty()) dw.dxfString(431, b.colorName);
  if (b.scale > 0) dw.dxfReal(45, b.scale);
  if (b.transparency >= 0) dw.dxfInt(441, b.transparency);
}

void DxfWriter::writeHatch(DL_WriterA& dw, const Hatch& h, const DL_Attributes& a) {
  // The boundary and the pattern's definition, not the lines it gives: a
  // reader fills or hatches the loops itself and the hatch stays editable.
  Vec3 n = h.normal();
  bool solid = h.isSolidFill();
  begin(dw, "HATCH", a);
  dw.subClass("AcDbHatch");
  dw.coord(10, 0, 0, h.elevation());
  dw.coord(210, n.x, n.y, n.z);
  dw.dxfString(2, h.patternName());
  dw.dxfInt(70, solid ? 1 : 0);
  dw.dxfInt(71, 0);  // not associative: the file keeps no boundary objects
  dw.dxfInt(91, h.numLoops());
  for (int i = 0; i < h.numLoops(); ++i) {
    HatchLoop l;
    h.loopAt(i, l);
    if (l.isPolyline) {
      bool bulged = std::any_of(l.bulges.begin(), l.bulges.end(), [](double b) { return b != 0; });
      dw.dxfInt(92, l.type | 2);
      dw.dxfInt(72, bulged ? 1 : 0);
      dw.dxfInt(73, 1);
      dw.dxfInt(93, static_cast<int>(l.vertices.size()));
      for (std::size_t k = 0; k < l.vertices.size(); ++k) {
        dw.dxfReal(10, l.vertices[k].x);
        dw.dxfReal(20, l.vertices[k].y);
        if (bulged) dw.dxfReal(42, k < l.bulges.size() ? l.bulges[k] : 0.0);
      }
    } else {
      dw.dxfInt(92, l.type & ~2);
      dw.dxfInt(93, static_cast<int>(l.edges.size()));
      for (const HatchEdge& e : l.edges) {
        dw.dxfInt(72, e.kind);
        switch (e.kind) {
          case HatchEdge::LineEdge:
            dw.dxfReal(10, e.start.x);
            dw.dxfReal(20, e.start.y);
            dw.dxfReal(11, e.end.x);
            dw.dxfReal(21, e.end.y);
            break;
          case HatchEdge::CircularArc:
            dw.dxfReal(10, e.center.x);
            dw.dxfReal(20, e.center.y);
            dw.dxfReal(40, e.radius);
            dw.dxfReal(50, deg(e.startAngle));
            dw.dxfReal(51, deg(e.endAngle));
            dw.dxfInt(73, e.counterClockwise ? 1 : 0);
            break;
          case HatchEdge::EllipticArc:
            dw.dxfReal(10, e.center.x);
            dw.dxfReal(20, e.center.y);
            dw.dxfReal(11, e.majorAxis.x);
            dw.dxfReal(21, e.majorAxis.y);
            dw.dxfReal(40, e.ratio);
            dw.dxfReal(50, deg(e.startAngle));
            dw.dxfReal(51, deg(e.endAngle));
            dw.dxfInt(73, e.counterClockwise ? 1 : 0);
            break;
          case HatchEdge::SplineEdge: {
            // The cubic through the fit points in its exact B-spline form,
            // the fit points after it.
            std::vector<Point3> ctrl;
            std::vector<double> knots;
            if (e.fitPoints.size() >= 2) bezierForm(Spline(e.fitPoints), e.fitPoints, ctrl, knots);
            else knots.clear();
            dw.dxfInt(94, 3);
            dw.dxfInt(73, 0);
            dw.dxfInt(74, 0);
            dw.dxfInt(95, static_cast<int>(knots.size()));
            dw.dxfInt(96, static_cast<int>(ctrl.size()));
            for (double k : knots) dw.dxfReal(40, k);
            for (const Point3& c : ctrl) {
              dw.dxfReal(10, c.x);
              dw.dxfReal(20, c.y);
            }
            dw.dxfInt(97, static_cast<int>(e.fitPoints.size()));
            for (const Point3& f : e.fitPoints) {
              dw.dxfReal(11, f.x);
              dw.dxfReal(21, f.y);
            }
            break;
          }
        }
      }
    }
    dw.dxfInt(97, 0);  // no source boundary objects
  }
  dw.dxfInt(75, h.hatchStyle());
  dw.dxfInt(76, h.patternType());
  if (!solid) {
    // 41 is the scale of a predefined or custom pattern, the spacing of a
    // user-defined one.
    dw.dxfReal(52, deg(h.patternAngle()));
    dw.dxfReal(41, h.patternType() == Hatch::UserDefined ? h.patternSpace() : h.patternScale());
    dw.dxfInt(77, h.patternDouble() ? 1 : 0);
    dw.dxfInt(78, h.numPatternDefinitions());
    for (int i = 0; i < h.numPatternDefinitions(); ++i) {
      PatternLine p;
      h.patternDefinitionAt(i, p);
      dw.dxfReal(53, deg(p.angle));
      dw.dxfReal(43, p.base.x);
      dw.dxfReal(44, p.base.y);
      dw.dxfReal(45, p.offset.x);
      dw.dxfReal(46, p.offset.y);
      dw.dxfInt(79, static_cast<int>(p.dashes.size()));
      for (double d : p.dashes) dw.dxfReal(49, d);
    }
  }
  // One seed point: inside the hatched area (even-odd over the loops).
  Point3 seed;
  if (seedPoint(h.loopRings(), seed)) {
    dw.dxfInt(98, 1);
    dw.dxfReal(10, seed.x);
    dw.dxfReal(20, seed.y);
  } else {
    dw.dxfInt(98, 0);
  }
}

void DxfWriter::writeRegion(DL_WriterA& dw, const Region& r, const DL_Attributes& a) {
  const Vec3 n = r.normal();
  const Matrix3d toOcs = Matrix3d::worldToPlane(n);
  const int number = ++regions_;
  for (const std::vector<Point3>& ring : r.rings()) {
    if (ring.size() < 3) continue;
    const double elevation = toOcs.apply(ring.front()).z;
    begin(dw, "LWPOLYLINE", a);
    dw.subClass("AcDbPolyline");
    dw.dxfInt(90, static_cast<int>(ring.size()));
    dw.dxfInt(70, 1);
    if (elevation != 0) dw.dxfReal(38, elevation);
    for (const Point3& p : ring) {
      const Point3 q = toOcs.apply(p);
      dw.dxfReal(10, q.x);
      dw.dxfReal(20, q.y);
    }
    if (!n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
    dw.dxfString(1001, kAppName);
    dw.dxfString(1000, "REGION");
    dw.dxfInt(1071, number);
  }
}

std::vector<ObjectId> DxfWriter::entityIdsOf(const ObjectId& block) {
  auto* b = peekAs<BlockTableRecord>(db_, block);
  if (!b) return {};
  ReadScope scope(db_, block);
  return b->entityIds(true);
}

std::vector<ObjectId> DxfWriter::entityIdsOf(const std::vector<BlockTableRecord*>& blocks) {
  std::vector<ObjectId> ids = entityIdsOf(db_.modelSpaceId());
  std::vector<ObjectId> more = entityIdsOf(db_.paperSpaceId());
  ids.insert(ids.end(), more.begin(), more.end());
  for (auto* b : blocks) {
    more = entityIdsOf(b->id());
    ids.insert(ids.end(), more.begin(), more.end());
  }
  return ids;
}

std::vector<ObjectId> DxfWriter::writableDimensions(const std::vector<BlockTableRecord*>& blocks) {
  std::vector<ObjectId> out;
  for (const ObjectId& id : entityIdsOf(blocks))
    if (auto* d = dynamic_cast<Dimension*>(db_.peek(id))) {
      // One that cannot be written is left out with its block.
      ReadScope scope(db_, id);
      if (!check_) check_ = std::make_unique<RangeCheck>();
      check_->bad = false;
      writeDimensionPicture(*check_, *d);
      if (!check_->bad) out.push_back(id);
    }
  return out;
}

void DxfWriter::writeDimensionPicture(DL_WriterA& dw, const Dimension& d) {
  // On layer 0 by block: the dimension's own layer and colour show.
  DL_Attributes a("0", 0, -1, -1, "BYBLOCK");
  bool shown = visible_;
  visible_ = true;
  Capture cap;
  cap.keepPolygons = true;
  d.draw(cap);
  // Filled arrows as SOLIDs: a triangle (the third and fourth corner
  // alike) or a four-cornered one; a dot's many corners as a fan of
  // triangles (the arrows' filled shapes are convex).
  auto solid = [&](const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3) {
    begin(dw, "SOLID", a);
    dw.subClass("AcDbTrace");
    const Point3* c[4] = {&p0, &p1, &p3, &p2};  // a SOLID's corners go 1, 2, 4, 3 around
    for (int i = 0; i < 4; ++i) dw.coord(10 + i, c[i]->x, c[i]->y, c[i]->z);
  };
  for (const auto& poly : cap.polygons) {
    if (poly.size() == 4) solid(poly[0], poly[1], poly[2], poly[3]);
    else
      for (std::size_t i = 1; i + 1 < poly.size(); ++i) solid(poly[0], poly[i], poly[i + 1], poly[i + 1]);
  }
  ObjectId styleId = d.effectiveValues().id(DimVar::DIMTXSTY);
  std::string style = styleId.isNull() ? std::string() : db_.recordName(styleId);
  writePicture(dw, cap, a, style.empty() ? "Standard" : style);
  visible_ = shown;
}

void DxfWriter::writePicture(DL_WriterA& dw, const Capture& cap, const DL_Attributes& a,
                             const std::string& textStyle) {
  for (auto& [p, q] : cap.segments) {
    if (p.isEqualTo(q, 1e-12)) continue;
    begin(dw, "LINE", a);
    dw.subClass("AcDbLine");
    dw.coord(10, p.x, p.y, p.z);
    dw.coord(11, q.x, q.y, q.z);
  }
  for (const auto& t : cap.texts) {
    begin(dw, "TEXT", a);
    dw.subClass("AcDbText");
    dw.coord(10, t.position.x, t.position.y, t.position.z);
    dw.dxfReal(40, t.height);
    dw.dxfString(1, t.text);
    double r = std::atan2(t.direction.y, t.direction.x);
    if (r != 0) dw.dxfReal(50, deg(r));
    if (t.widthFactor != 1) dw.dxfReal(41, t.widthFactor);
    dw.dxfString(7, textStyle);
    dw.subClass("AcDbText");
  }
}

void DxfWriter::writeDimension(DL_WriterA& dw, const Dimension& d, const DL_Attributes& a) {
  // Definition points by type (DXF): 10 the dimension line's point (or an
  // angle's last line end, a diameter's far point, an ordinate's origin),
  // 13 and 14 the extension lines' points, 15 a centre or chord point, 16
  // an angle's arc point.
  struct Point {
    int code;
    Point3 p;
  };
  std::vector<Point> points;
  const char* subclass = nullptr;
  const char* subclass2 = nullptr;
  int type = 0;
  double leader = 0, rotation = 0, oblique = 0;
  bool hasLeader = false, hasRotation = false;
  Point3 dimPoint;
  if (auto* r = dynamic_cast<const RotatedDimension*>(&d)) {
    type = 0;
    dimPoint = r->dimLinePoint();
    points = {{13, r->xLine1Point()}, {14, r->xLine2Point()}};
    subclass = "AcDbAlignedDimension";
    subclass2 = "AcDbRotatedDimension";
    rotation = r->rotation();
    hasRotation = true;
    oblique = r->oblique();
  } else if (auto* al = dynamic_cast<const AlignedDimension*>(&d)) {
    type = 1;
    dimPoint = al->dimLinePoint();
    points = {{13, al->xLine1Point()}, {14, al->xLine2Point()}};
    subclass = "AcDbAlignedDimension";
    oblique = al->oblique();
  } else if (auto* a2 = dynamic_cast<const Angular2LineDimension*>(&d)) {
    type = 2;
    dimPoint = a2->xLine2End();
    points = {{13, a2->xLine1Start()}, {14, a2->xLine1End()}, {15, a2->xLine2Start()}, {16, a2->arcPoint()}};
    subclass = "AcDb2LineAngularDimension";
  } else if (auto* di = dynamic_cast<const DiametricDimension*>(&d)) {
    type = 3;
    dimPoint = di->farChordPoint();
    points = {{15, di->chordPoint()}};
    subclass = "AcDbDiametricDimension";
    leader = di->leaderLength();
    hasLeader = true;
  } else if (auto* ra = dynamic_cast<const RadialDimension*>(&d)) {
    type = 4;
    dimPoint = ra->center();
    points = {{15, ra->chordPoint()}};
    subclass = "AcDbRadialDimension";
    leader = ra->leaderLength();
    hasLeader = true;
  } else if (auto* a3 = dynamic_cast<const Angular3PointDimension*>(&d)) {
    type = 5;
    dimPoint = a3->arcPoint();
    points = {{13, a3->xLine1Point()}, {14, a3->xLine2Point()}, {15, a3->centerPoint()}};
    subclass = "AcDb3PointAngularDimension";
  } else if (auto* o = dynamic_cast<const OrdinateDimension*>(&d)) {
    type = 6 | (o->isUsingXAxis() ? 64 : 0);
    dimPoint = o->origin();
    points = {{13, o->definingPoint()}, {14, o->leaderEndPoint()}};
    subclass = "AcDbOrdinateDimension";
  } else {
    return;
  }
  Vec3 n = d.normal();
  Point3 text = Matrix3d::worldToPlane(n).apply(d.textPosition());
  double measurement = 0;
  d.measurement(measurement);
  std::string style = db_.recordName(d.dimensionStyle());
  begin(dw, "DIMENSION", a);
  dw.subClass("AcDbDimension");
  dw.dxfString(2, dimBlocks_[d.id().handle]);
  dw.coord(10, dimPoint.x, dimPoint.y, dimPoint.z);
  dw.coord(11, text.x, text.y, text.z);
  // 32: the block is this dimension's alone; 128: the text was placed.
  dw.dxfInt(70, type | 32 | (d.isUsingDefaultTextPosition() ? 0 : 128));
  dw.dxfInt(71, d.textAttachment());
  dw.dxfInt(72, d.textLineSpacingStyle());
  dw.dxfReal(41, d.textLineSpacingFactor());
  if (std::isfinite(measurement)) dw.dxfReal(42, measurement);
  if (!d.dimensionText().empty()) dw.dxfString(1, d.dimensionText());
  if (d.textRotation() != 0) dw.dxfReal(53, deg(d.textRotation()));
  if (d.horizontalRotation() != 0) dw.dxfReal(51, deg(d.horizontalRotation()));
  if (!n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
  dw.dxfString(3, style.empty() ? "Standard" : style);
  dw.subClass(subclass);
  for (const Point& p : points) dw.coord(p.code, p.p.x, p.p.y, p.p.z);
  if (hasLeader) dw.dxfReal(40, leader);
  if (hasRotation) dw.dxfReal(50, deg(rotation));
  if (oblique != 0) dw.dxfReal(52, deg(oblique));
  if (subclass2) dw.subClass(subclass2);
  // Variables the dimension overrides, as ACAD's DSTYLE extended data.
  bool any = false;
  DimValues v = d.effectiveValues();
  for (const DimCode& c : kDimCodes) {
    if (!d.isOverridden(c.var)) continue;
    if (!any) {
      dw.dxfString(1001, "ACAD");
      dw.dxfString(1000, "DSTYLE");
      dw.dxfString(1002, "{");
      any = true;
    }
    switch (dimVarKind(c.var)) {
      case DimVarKind::Real:
        dw.dxfInt(1070, c.code);
        dw.dxfReal(1040, v.real(c.var));
        break;
      case DimVarKind::Int:
      case DimVarKind::Bool:
      case DimVarKind::Color:
        dw.dxfInt(1070, c.code);
        dw.dxfInt(1070, v.integer(c.var));
        break;
      case DimVarKind::Text:
        dw.dxfInt(1070, c.code);
        dw.dxfString(1000, v.text(c.var));
        break;
      case DimVarKind::Id: {
        ObjectId id = v.id(c.var);
        unsigned long handle = 0;
        if (c.var == DimVar::DIMTXSTY) {
          if (id.isNull() && !v.text(c.var).empty()) id = db_.textStyleId(v.text(c.var));
          auto it = id.db == &db_ ? styleHandles_.find(id.handle) : styleHandles_.end();
          if (it != styleHandles_.end()) handle = it->second;
        } else {
          handle = arrowHandle(id, v.text(c.var));
        }
        if (handle) {
          dw.dxfInt(1070, c.code);
          dw.dxfHex(1005, static_cast<int>(handle));
        } else if (!v.text(c.var).empty()) {
          // A name without a record here (a built-in arrow): kept by name.
          dw.dxfInt(1070, c.code);
          dw.dxfString(1000, v.text(c.var));
        }
        break;
      }
    }
  }
  if (any) dw.dxfString(1002, "}");
}

std::vector<std::string> DxfWriter::foreignApps(const std::vector<BlockTableRecord*>& blocks) {
  std::vector<std::string> apps;
  auto collect = [&](const std::vector<std::pair<int, std::string>>& groups) {
    for (const auto& group : groups) {
      const std::string& v = group.second;
      if (group.first != 1001 || detail::equalNoCase(v, "ACAD") || detail::equalNoCase(v, kAppName)) continue;
      if (std::none_of(apps.begin(), apps.end(), [&](const std::string& a) { return detail::equalNoCase(a, v); }))
        apps.push_back(v);
    }
  };
  for (const ObjectId& table : {db_.layerTableId(), db_.linetypeTableId(), db_.textStyleTableId(),
                                db_.dimStyleTableId(), db_.blockTableId()})
    for (auto* r : records<SymbolTableRecord>(db_, table)) collect(r->xdata_);
  for (const ObjectId& id : entityIdsOf(blocks)) {
    auto* e = dynamic_cast<Entity*>(db_.peek(id));
    if (!e) continue;
    collect(e->xdata_);
    if (auto* f = dynamic_cast<ForeignEntity*>(e)) {
      ReadScope scope(db_, id);
      collect(f->groups());
    }
  }
  return apps;
}

void DxfWriter::writeForeign(DL_WriterA& dw, const ForeignEntity& f, const DL_Attributes& a) {
  const std::string type = f.dxfType();
  begin(dw, type.c_str(), a);
  for (const auto& [c, v] : f.groups()) {
    if (!isPointerCode(c)) {
      dw.dxfString(c, v);
      continue;
    }
    // A multiline whose style is not kept takes the standard one.
    const std::string to = refer(v);
    if (type == "MLINE" && c == 340 && to == "0") dw.dxfHex(c, kStandardMlineStyle);
    else dw.dxfString(c, to);
  }
}

void DxfWriter::writeLeader(DL_WriterA& dw, const Leader& l, const DL_Attributes& a) {
  Vec3 n = l.normal();
  std::string style = db_.recordName(l.dimensionStyle());
  begin(dw, "LEADER", a);
  dw.subClass("AcDbLeader");
  dw.dxfString(3, style.empty() ? "Standard" : style);
  dw.dxfInt(71, l.hasArrowHead() ? 1 : 0);
  dw.dxfInt(72, l.isSplined() ? 1 : 0);
  dw.dxfInt(73, 3);  // no annotation
  dw.dxfInt(74, l.fileHookDirection_ ? 1 : 0);
  dw.dxfInt(75, l.fileHookLine_ ? 1 : 0);
  dw.dxfInt(76, l.numVertices());
  for (int i = 0; i < l.numVertices(); ++i) {
    Point3 p;
    l.vertexAt(i, p);
    dw.coord(10, p.x, p.y, p.z);
  }
  dw.coord(210, n.x, n.y, n.z);
  // The arrow's size and block, as the leader draws them.
  dw.dxfString(1001, "ACAD");
  dw.dxfString(1000, "DSTYLE");
  dw.dxfString(1002, "{");
  dw.dxfInt(1070, 41);
  dw.dxfReal(1040, l.arrowSize());
  if (l.isOverridden(DimVar::DIMSCALE)) {
    DimStyleTableRecord values;
    l.getDimstyleData(values);
    dw.dxfInt(1070, 40);
    dw.dxfReal(1040, values.values().real(DimVar::DIMSCALE));
  }
  if (!l.arrowBlock().empty()) {
    dw.dxfInt(1070, 341);
    if (unsigned long h = arrowHandle(ObjectId(), l.arrowBlock())) dw.dxfHex(1005, static_cast<int>(h));
    else dw.dxfString(1000, l.arrowBlock());
  }
  dw.dxfString(1002, "}");
}

void DxfWriter::begin(DL_WriterA& dw, const char* kind, const DL_Attributes& a) {
  dw.entity(kind);
  if (owner_) dw.dxfHex(330, static_cast<int>(owner_));
  dw.subClass("AcDbEntity");
  dw.entityAttributes(a);
  // The colour-book name of the entity's true colour, and its own
  // transparency, neither passed on to its vertices.
  if (!colorName_.empty() && a.getColor24() >= 0) dw.dxfString(430, colorName_);
  colorName_.clear();
  if (transparency_ != 0) dw.dxfInt(440, transparency_);
  transparency_ = 0;
  if (!visible_) dw.dxfInt(60, 1);
}

void DxfWriter::writeEntity(DL_Dxf& dxf, DL_WriterA& dw, const Entity& e) {
  DL_Attributes a = attributes(e);
  visible_ = HostPeek::visible(e);
  transparency_ = e.transparency_;
  colorName_ = HostPeek::color(e).name();
  if (auto* ins = dynamic_cast<const BlockReference*>(&e)) {
    std::string name = db_.recordName(ins->blockTableRecord());
    Vec3 n = ins->normal();
    if (!name.empty()) {
      // The insertion point in the plane of the extrusion, which follows
      // (a mirrored detail keeps its (0,0,-1)).
      Point3 p = Matrix3d::worldToPlane(n).apply(ins->position());
      Vec3 sc = ins->scaleFactors();
      int cols = 1, rows = 1;
      double cs = 0, rs = 0;
      if (auto* mi = dynamic_cast<const MInsertBlock*>(ins)) {
        cols = mi->columns();
        rows = mi->rows();
        cs = mi->columnSpacing();
        rs = mi->rowSpacing();
      }
      std::vector<ObjectId> attributes = ins->attributeIds();
      begin(dw, "INSERT", a);
      dw.subClass(cols > 1 || rows > 1 ? "AcDbMInsertBlock" : "AcDbBlockReference");
      if (!attributes.empty()) dw.dxfInt(66, 1);
      dw.dxfString(2, name);
      dw.coord(10, p.x, p.y, p.z);
      if (sc.x != 1) dw.dxfReal(41, sc.x);
      if (sc.y != 1) dw.dxfReal(42, sc.y);
      if (sc.z != 1) dw.dxfReal(43, sc.z);
      if (ins->rotation() != 0) dw.dxfReal(50, deg(ins->rotation()));
      if (cols > 1 || rows > 1) {
        dw.dxfInt(70, cols);
        dw.dxfInt(71, rows);
        dw.dxfReal(44, cs);
        dw.dxfReal(45, rs);
      }
      if (!n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
      // The attributes follow, closed by a sequence end.
      if (!attributes.empty()) {
        for (const ObjectId& id : attributes)
          if (auto* at = dynamic_cast<Attribute*>(db_.peek(id))) {
            ReadScope scope(db_, id);
            visible_ = HostPeek::visible(*at);
            transparency_ = at->transparency_;
            colorName_ = HostPeek::color(*at).name();
            writeText(dw, *at, this->attributes(*at));
          }
        visible_ = true;
        begin(dw, "SEQEND", a);
      }
      return;
    }
  } else if (auto* ch = dynamic_cast<const PolylineChain*>(&e)) {
    bool is3d = e.isKindOf(Polyline3d::desc());
    begin(dw, "POLYLINE", a);
    dw.subClass(is3d ? "AcDb3dPolyline" : "AcDb2dPolyline");
    dw.dxfInt(66, 1);
    double elevation = 0, thickness = 0, startWidth = 0, endWidth = 0;
    Vec3 n(0, 0, 1);
    int flags = (ch->isClosed() ? 1 : 0) | (is3d ? 8 : 0);
    // Fit: curve fit (flag 2) or spline fit (flag 4 with the curve type, 5
    // quadratic, 6 cubic).
    int curveType = 0;
    if (auto* p2 = dynamic_cast<const Polyline2d*>(ch)) {
      elevation = p2->elevation();
      thickness = p2->thickness();
      startWidth = p2->defaultStartWidth();
      endWidth = p2->defaultEndWidth();
      n = p2->normal();
      if (p2->isLinetypeGenerationOn()) flags |= 128;
      int t = p2->polyType();
      if (t == Polyline2d::FitCurve) flags |= 2;
      if (t == Polyline2d::QuadSpline || t == Polyline2d::CubicSpline) {
        flags |= 4;
        curveType = t == Polyline2d::QuadSpline ? 5 : 6;
      }
    } else if (auto* p3 = dynamic_cast<const Polyline3d*>(ch)) {
      int t = p3->polyType();
      if (t == Polyline3d::QuadSpline || t == Polyline3d::CubicSpline) {
        flags |= 4;
        curveType = t == Polyline3d::QuadSpline ? 5 : 6;
      }
    }
    dw.coord(10, 0, 0, elevation);
    if (thickness != 0) dw.dxfReal(39, thickness);
    dw.dxfInt(70, flags);
    if (startWidth != 0) dw.dxfReal(40, startWidth);
    if (endWidth != 0) dw.dxfReal(41, endWidth);
    if (curveType) dw.dxfInt(75, curveType);
    if (!is3d && !n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
    Matrix3d toOcs = Matrix3d::worldToPlane(n);
    std::vector<ObjectId> ids = ch->vertexIds();
    // Vertices and the sequence end on the polyline's layer, with no
    // colour, weight or linetype of their own (the polyline's show).
    const DL_Attributes part(a.getLayer(), 256, -1, kLnWtByLayer, "BYLAYER");
    for (unsigned i = 0; i < ch->numVerts(); ++i) {
      Point3 p;
      ch->vertexAt(i, p);
      double bulge = 0, sw = startWidth, ew = endWidth;
      if (i < ids.size() && !ids[i].isNull())
        if (auto* v = dynamic_cast<PolylineVertex*>(db_.peek(ids[i]))) {
          ReadScope scope(db_, ids[i]);
          bulge = v->bulge();
          v->widths(sw, ew);
        }
      if (!is3d) p = toOcs.apply(p);
      begin(dw, "VERTEX", part);
      dw.subClass("AcDbVertex");
      dw.subClass(is3d ? "AcDb3dPolylineVertex" : "AcDb2dVertex");
      dw.coord(10, p.x, p.y, p.z);
      if (!is3d && (sw != startWidth || ew != endWidth)) {
        dw.dxfReal(40, sw);
        dw.dxfReal(41, ew);
      }
      if (bulge != 0) dw.dxfReal(42, bulge);
      dw.dxfInt(70, is3d ? 32 : 0);
    }
    begin(dw, "SEQEND", part);
    return;
  } else if (auto* el = dynamic_cast<const Ellipse*>(&e)) {
    Point3 c = el->center();
    Vec3 m = el->majorAxis(), n = el->normal();
    double sp, ep;
    el->startParam(sp);
    el->endParam(ep);
    begin(dw, "ELLIPSE", a);
    dw.subClass("AcDbEllipse");
    dw.coord(10, c.x, c.y, c.z);
    dw.coord(11, m.x, m.y, m.z);
    dw.coord(210, n.x, n.y, n.z);
    dw.dxfReal(40, el->radiusRatio());
    dw.dxfReal(41, sp);
    dw.dxfReal(42, ep);
    return;
  } else if (auto* sp = dynamic_cast<const Spline*>(&e)) {
    std::vector<Point3> fit = sp->fitPoints();
    if (fit.size() >= 2) {
      std::vector<Point3> ctrl;
      std::vector<double> knots;
      bezierForm(*sp, fit, ctrl, knots);
      Plane pl;
      bool planar = sp->getPlane(pl) == Status::Ok;
      // A planar one's normal: the one the file gave, when it still is
      // the plane's, else facing +z (what a file without one means).
      Vec3 n = pl.normal;
      if (const Vec3 kept = sp->normal(); planar && !kept.isZero() && std::fabs(kept.dot(n)) > 1 - 1e-9) n = kept;
      else if (n.z < 0) n = -n;
      begin(dw, "SPLINE", a);
      dw.subClass("AcDbSpline");
      if (planar) dw.coord(210, n.x, n.y, n.z);
      dw.dxfInt(70, planar ? 8 : 0);
      dw.dxfInt(71, 3);
      dw.dxfInt(72, static_cast<int>(knots.size()));
      dw.dxfInt(73, static_cast<int>(ctrl.size()));
      dw.dxfInt(74, static_cast<int>(fit.size()));
      dw.dxfReal(42, 1e-10);
      dw.dxfReal(43, 1e-10);
      dw.dxfReal(44, sp->fitTolerance() > 0 ? sp->fitTolerance() : 1e-10);
      Vec3 t0, t1;
      if (sp->hasTangents(t0, t1)) {
        dw.coord(12, t0.x, t0.y, t0.z);
        dw.coord(13, t1.x, t1.y, t1.z);
      }
      for (double k : knots) dw.dxfReal(40, k);
      for (const Point3& c : ctrl) dw.coord(10, c.x, c.y, c.z);
      for (const Point3& f : fit) dw.coord(11, f.x, f.y, f.z);
      return;
    }
  } else if (auto* pt = dynamic_cast<const PointEntity*>(&e)) {
    Point3 p = pt->position();
    begin(dw, "POINT", a);
    dw.subClass("AcDbPoint");
    dw.coord(10, p.x, p.y, p.z);
    if (pt->thickness() != 0) dw.dxfReal(39, pt->thickness());
    return;
  } else if (auto* f = dynamic_cast<const Face*>(&e)) {
    Point3 v[4];
    int invisible = 0;
    for (int i = 0; i < 4; ++i) {
      f->vertexAt(i, v[i]);
      bool vis = true;
      f->isEdgeVisibleAt(i, vis);
      if (!vis) invisible |= 1 << i;
    }
    begin(dw, "3DFACE", a);
    dw.subClass("AcDbFace");
    for (int i = 0; i < 4; ++i) dw.coord(10 + i, v[i].x, v[i].y, v[i].z);
    dw.dxfInt(70, invisible);
    return;
  } else if (auto* mt = dynamic_cast<const MText*>(&e)) {
    begin(dw, "MTEXT", a);
    dw.subClass("AcDbMText");
    writeMTextGroups(dw, *mt);
    return;
  } else if (auto* x = dynamic_cast<const Xline*>(&e)) {
    Point3 b = x->basePoint();
    Vec3 d = x->unitDir();
    begin(dw, x->isRay() ? "RAY" : "XLINE", a);
    dw.subClass(x->isRay() ? "AcDbRay" : "AcDbXline");
    dw.coord(10, b.x, b.y, b.z);
    dw.coord(11, d.x, d.y, d.z);
    return;
  } else if (dynamic_cast<const PolylineVertex*>(&e)) {
    return;
  } else if (auto* fill = dynamic_cast<const Solid2d*>(&e)) {
    const Vec3 n = fill->normal();
    const Matrix3d toOcs = Matrix3d::worldToPlane(n);
    begin(dw, e.isKindOf(Trace::desc()) ? "TRACE" : "SOLID", a);
    dw.subClass("AcDbTrace");
    if (fill->thickness() != 0) dw.dxfReal(39, fill->thickness());
    for (int i = 0; i < 4; ++i) {
      Point3 p;
      fill->pointAt(i, p);
      p = toOcs.apply(p);
      dw.coord(10 + i, p.x, p.y, p.z);
    }
    if (!n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
    return;
  } else if (auto* foreign = dynamic_cast<const ForeignEntity*>(&e)) {
    writeForeign(dw, *foreign, a);
    return;
  } else if (auto* solid = dynamic_cast<const Solid3d*>(&e)) {
    writeSolid(dw, *solid, a);
    return;
  } else if (auto* hatch = dynamic_cast<const Hatch*>(&e)) {
    writeHatch(dw, *hatch, a);
    return;
  } else if (auto* region = dynamic_cast<const Region*>(&e)) {
    writeRegion(dw, *region, a);
    return;
  } else if (auto* leader = dynamic_cast<const Leader*>(&e); leader && leader->numVertices() >= 2) {
    writeLeader(dw, *leader, a);
    return;
  } else if (auto* dim = dynamic_cast<const Dimension*>(&e); dim && dimBlocks_.count(e.id().handle)) {
    writeDimension(dw, *dim, a);
    return;
  }
  if (writeBasic(dxf, dw, e, a)) return;
  // Everything else (multilines, inserts of blocks without a name) is
  // written as the picture it draws, so that any reader shows it.
  Capture cap;
  e.draw(cap);
  writePicture(dw, cap, a, "Standard");
}

bool Database::saveDxf(const std::string& path) {
  saveError_.clear();
  try {
    // References to other objects are written as the handles this file
    // gives them, which a first pass that writes nothing learns.
    std::map<Handle, std::string> handles;
    if (DxfWriter probe(*this); probe.refersToObjects()) {
      if (!probe.write(path, true)) {
        saveError_ = "the file could not be written";
        return false;
      }
      handles = probe.given();
    }
    DxfWriter writer(*this);
    writer.referTo(std::move(handles));
    if (!writer.write(path)) {
      saveError_ = writer.error() != 0 ? std::strerror(writer.error()) : "the file could not be written";
      return false;
    }
    // Entities with values no file can hold were left out; say which.
    if (!writer.skipped().empty() && detail::hostAvailable())
      for (const std::string& what : writer.skipped())
        host().transcript().add(TranscriptEntry::Kind::Error,
                                "\n" + what + " not saved: a value is not finite or out of range");
  } catch (const std::bad_alloc&) {
    saveError_ = std::strerror(ENOMEM);
    return false;
  } catch (...) {
    saveError_ = "the file could not be written";
    return false;
  }
  fileName_ = path;
  return true;
}

}  // namespace cad
