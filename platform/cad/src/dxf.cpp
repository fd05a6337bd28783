// DXF files through dxflib: AutoCAD 2000 text DXF, code page ANSI_936 (names
// and texts are GBK bytes, written as they are held).
#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "cad/blocks.h"
#include "cad/curve.h"
#include "cad/dimension.h"
#include "cad/entities.h"
#include "cad/hatch.h"
#include "cad/polylines.h"
#include "cad/database.h"
#include "cad/host.h"
#include "cad/symbols.h"
#include "cad/text.h"
#include "geom_internal.h"
#include "internal.h"

namespace cad {

namespace {

// Angles are held in radians and written to DXF in degrees; for example kPi/2 becomes 90.
double deg(double rad) { return rad * 180.0 / kPi; }
double rad(double deg) { return deg * kPi / 180.0; }

// Null when the id resolves to nothing or to an object of another type.
template <class T>
T* peekAs(Database& db, const ObjectId& id) {
  return dynamic_cast<T*>(db.peek(id));
}

// Non-erased records of one symbol table, in recordHandles order; records of another type are
// skipped, and a missing table gives an empty list.
template <class T>
std::vector<T*> records(Database& db, const ObjectId& tableId) {
  std::vector<T*> r;
  auto* t = dynamic_cast<SymbolTable*>(db.peek(tableId));
  if (!t) return r;
  for (Handle h : t->recordHandles())
    if (auto* rec = dynamic_cast<T*>(db.peek(h)); rec && !rec->isErased()) r.push_back(rec);
  return r;
}

}  // namespace

using detail::ReadScope;

// Writing ---------------------------------------------------------------------------------------

class DxfWriter {
 public:
  explicit DxfWriter(Database& db) : db_(db) {}

  // Sections go out in DXF order: header, tables, blocks, entities, objects, then EOF. The only
  // false return is an output file that cannot be opened; anything the writer throws is caught in
  // saveDxf.
  bool write(const std::string& path) {
    DL_Dxf dxf;
    std::unique_ptr<DL_WriterA> dw(dxf.out(path.c_str(), DL_Codes::AC1015));
    if (!dw) return false;
    // Objects are read inside a ReadScope: opened for read, or read as they
    // stand while a caller holds them open for write.
    dxf.writeHeader(*dw);
    // Each header variable is a group 9 name followed by its value under the group code of its
    // type; the current layer, linetype and style are written by record name.
    dw->dxfString(9, "$DWGCODEPAGE");
    dw->dxfString(3, db_.codePage());
    dw->dxfString(9, "$CLAYER");
    dw->dxfString(8, db_.recordName(db_.clayer()));
    dw->dxfString(9, "$CELTYPE");
    dw->dxfString(6, db_.recordName(db_.celtype()));
    dw->dxfString(9, "$TEXTSTYLE");
    dw->dxfString(7, db_.recordName(db_.textstyle()));
    dw->dxfString(9, "$CELTSCALE");
    dw->dxfReal(40, db_.celtscale());
    dw->dxfString(9, "$LTSCALE");
    dw->dxfReal(40, db_.ltscale());
    dw->dxfString(9, "$TEXTSIZE");
    dw->dxfReal(40, db_.textsize());
    dw->dxfString(9, "$TILEMODE");
    dw->dxfInt(70, db_.tilemode());
    dw->sectionEnd();

    dw->sectionTables();
    dxf.writeVPort(*dw);

    // Each table's count is the number of non-erased records returned by records().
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
    for (auto* s : styles) {
      ReadScope scope(db_, s->id());
      // The style's values are read under the record's scope; generation flags are written as 0
      // and the last height used as 2.5 whatever the record holds.
      TextStyleSpec spec = HostPeek::textStyle(*s);
      DL_StyleData d(nameOf(*s), 0, spec.textSize, spec.xScale, deg(spec.obliquingAngle), 0,
                     2.5, spec.fontFile, spec.bigFontFile);
      dxf.writeStyle(*dw, d);
    }
    dw->tableEnd();

    dxf.writeView(*dw);
    dxf.writeUcs(*dw);
    // Only the ACAD application id is registered.
    dw->tableAppid(1);
    dxf.writeAppid(*dw, "ACAD");
    dw->tableEnd();
    {
      // Dimension values come from the Standard record when it exists, else from a default
      // DimValues.
      DimValues dv;
      if (auto* st = peekAs<DimStyleTableRecord>(db_, db_.dimStyleId("Standard"))) {
        ReadScope scope(db_, st->id());
        dv = st->values();
      }
      dxf.writeDimStyle(*dw, dv.real(DimVar::DIMASZ), dv.real(DimVar::DIMEXE),
                        dv.real(DimVar::DIMEXO), dv.real(DimVar::DIMGAP), dv.real(DimVar::DIMTXT));
    }
    // User blocks (model and paper space are written by dxflib itself).
    std::vector<BlockTableRecord*> blocks;
    // Layout records are left out here because dxflib writes them; their contents are handled
    // below.
    for (auto* b : records<BlockTableRecord>(db_, db_.blockTableId()))
      if (!b->isLayout()) blocks.push_back(b);
    // The call without a name writes dxflib's standard block records ahead of the user ones.
    dxf.writeBlockRecord(*dw);
    for (auto* b : blocks) dxf.writeBlockRecord(*dw, nameOf(*b));
    dw->tableEnd();
    dw->sectionEnd();

    dw->sectionBlocks();
    // The layout blocks are written empty: model-space entities go to the ENTITIES section, and
    // paper-space entities are not written at all.
    dxf.writeBlock(*dw, DL_BlockData("*Model_Space", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(*dw, "*Model_Space");
    dxf.writeBlock(*dw, DL_BlockData("*Paper_Space", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(*dw, "*Paper_Space");
    dxf.writeBlock(*dw, DL_BlockData("*Paper_Space0", 0, 0.0, 0.0, 0.0));
    dxf.writeEndBlock(*dw, "*Paper_Space0");
    for (auto* b : blocks) {
      std::vector<ObjectId> ids;
      Point3 o;
      {
        // Ids and origin are copied under the block's scope, and that scope ends before the
        // entities are written, each under its own scope.
        ReadScope scope(db_, b->id());
        ids = b->entityIds(true);
        o = b->origin();
      }
      std::string name = nameOf(*b);
      dxf.writeBlock(*dw, DL_BlockData(name, 0, o.x, o.y, o.z));
      for (const ObjectId& id : ids)
        if (auto* e = dynamic_cast<Entity*>(db_.peek(id))) {
          ReadScope scope(db_, id);
          writeEntity(dxf, *dw, *e);
        }
      dxf.writeEndBlock(*dw, name);
    }
    dw->sectionEnd();

    dw->sectionEntities();
    std::vector<ObjectId> ids;
    // Model-space entity ids are gathered the same way as a block's.
    if (auto* ms = peekAs<BlockTableRecord>(db_, db_.modelSpaceId())) {
      ReadScope scope(db_, ms->id());
      ids = ms->entityIds(true);
    }
    for (const ObjectId& id : ids)
      if (auto* e = dynamic_cast<Entity*>(db_.peek(id))) {
        ReadScope scope(db_, id);
        writeEntity(dxf, *dw, *e);
      }
    dw->sectionEnd();

    // The OBJECTS section is left empty apart from dxflib's own part.
    dxf.writeObjects(*dw);
    dxf.writeObjectsEnd(*dw);
    dw->dxfEOF();
    dw->close();
    return true;
  }

 private:
  std::string nameOf(const SymbolTableRecord& r) { return db_.recordName(r.id()); }

  void writeLinetype(DL_Dxf& dxf, DL_WriterA& dw, const LinetypeTableRecord& lt);
  void writeLayer(DL_Dxf& dxf, DL_WriterA& dw, const LayerTableRecord& l);

  // The index colour is always written. For an RGB colour the 24-bit value packs red, green and
  // blue as 0xRRGGBB, so (255, 128, 0) gives 16744448; -1 means no true colour. An entity with no
  // linetype name is written BYLAYER.
  DL_Attributes attributes(const Entity& e) {
    Color c = HostPeek::color(e);
    int index = c.index();
    int c24 = -1;
    if (c.method() == Color::Method::Rgb) {
      std::uint8_t r, g, b;
      c.rgb(r, g, b);
      c24 = (r << 16) | (g << 8) | b;
    }
    std::string lt = db_.recordName(HostPeek::linetype(e));
    DL_Attributes a(db_.recordName(HostPeek::layer(e)), index, c24, -1, lt.empty() ? "BYLAYER" : lt);
    a.setLinetypeScale(HostPeek::linetypeScale(e));
    return a;
  }

  void writeEntity(DL_Dxf& dxf, DL_WriterA& dw, const Entity& e);
  bool writeBasic(DL_Dxf& dxf, DL_WriterA& dw, const Entity& e, const DL_Attributes& a);
  void begin(DL_WriterA& dw, const char* kind, const DL_Attributes& a);
  // Set by writeEntity before any record starts, read by begin to emit group 60.
  bool visible_ = true;  // of the entity being written

  Database& db_;
};


void DxfWriter::writeLinetype(DL_Dxf& dxf, DL_WriterA& dw, const LinetypeTableRecord& lt) {
  ReadScope scope(db_, lt.id());
  std::vector<double> dashes;
  // DL_LinetypeData receives a pointer into this vector, which stays alive until writeLinetype
  // returns; a linetype without dashes passes nullptr.
  for (int i = 0; i < lt.numDashes(); ++i) dashes.push_back(lt.dashLengthAt(i));
  DL_LinetypeData d(nameOf(lt), lt.description(), 0, static_cast<int>(dashes.size()),
                    lt.patternLength(), dashes.empty() ? nullptr : dashes.data());
  dxf.writeLinetype(dw, d);
}

void DxfWriter::writeLayer(DL_Dxf& dxf, DL_WriterA& dw, const LayerTableRecord& l) {
  ReadScope scope(db_, l.id());
  // Frozen sets flag bit 1, and a layer that is off is written with its colour index negated, so
  // an off layer of colour 3 goes out as -3; the reader's addLayer reverses this.
  int flags = l.isFrozen() ? 1 : 0;
  int index = l.color().index();
  if (l.isOff()) index = -index;
  std::string lt = db_.recordName(l.linetypeId());
  // A layer without a linetype name gets CONTINUOUS.
  DL_Attributes a("", index, -1, -1, lt.empty() ? "CONTINUOUS" : lt);
  dxf.writeLayer(dw, DL_LayerData(nameOf(l), flags, l.isOff()), a);
}

// Writes the families that have a direct DXF form: line, circle, arc, lightweight polyline and
// text, with insert attributes passing through here too. Any other type gives false, so
// writeEntity can fall back to the drawn picture.
bool DxfWriter::writeBasic(DL_Dxf&, DL_WriterA& dw, const Entity& e, const DL_Attributes& a) {
  if (auto* l = dynamic_cast<const Line*>(&e)) {
    Point3 p0 = l->startPointValue(), p1 = l->endPointValue();
    begin(dw, "LINE", a);
    dw.subClass("AcDbLine");
    dw.coord(10, p0.x, p0.y, p0.z);
    dw.coord(11, p1.x, p1.y, p1.z);
  } else if (auto* c = dynamic_cast<const Circle*>(&e)) {
    Vec3 n = c->normal();
    Point3 center = c->center();
    {
      // Centre in the entity coordinate system, with the extrusion direction.
      Point3 oc = Matrix3d::worldToPlane(n).apply(center);
      begin(dw, "CIRCLE", a);
      dw.subClass("AcDbCircle");
      dw.coord(10, oc.x, oc.y, oc.z);
      dw.dxfReal(40, c->radius());
      // Group 210 is written only when the normal differs from +Z beyond 1e-12, +Z being the DXF
      // default.
      if (!n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
    }
  } else if (auto* ar = dynamic_cast<const Arc*>(&e)) {
    Vec3 n = ar->normal();
    // The centre goes into the entity coordinate system of the normal, and the angles go out in
    // degrees under the AcDbArc subclass.
    Point3 oc = Matrix3d::worldToPlane(n).apply(ar->center());
    begin(dw, "ARC", a);
    dw.subClass("AcDbCircle");
    dw.coord(10, oc.x, oc.y, oc.z);
    dw.dxfReal(40, ar->radius());
    if (!n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
    dw.subClass("AcDbArc");
    dw.dxfReal(50, deg(ar->startAngle()));
    dw.dxfReal(51, deg(ar->endAngle()));
  } else if (auto* p = dynamic_cast<const Polyline*>(&e)) {
    // Vertices are 2-D points with the plane's elevation in group 38. Widths are written as a pair
    // only when either one is non-zero, and bulges only when non-zero. Flag 1 means closed and 128
    // means linetype generation.
    const auto& vs = p->vertices();
    Vec3 n = p->normal();
    begin(dw, "LWPOLYLINE", a);
    dw.subClass("AcDbPolyline");
    dw.dxfInt(90, static_cast<int>(vs.size()));
    dw.dxfInt(70, (p->isClosed() ? 1 : 0) | (p->hasPlinegen() ? 128 : 0));
    if (p->elevation() != 0) dw.dxfReal(38, p->elevation());
    if (p->thickness() != 0) dw.dxfReal(39, p->thickness());
    for (const auto& v : vs) {
      dw.dxfReal(10, v.x);
      dw.dxfReal(20, v.y);
      if (v.startWidth != 0 || v.endWidth != 0) {
        dw.dxfReal(40, v.startWidth);
        dw.dxfReal(41, v.endWidth);
      }
      if (v.bulge != 0) dw.dxfReal(42, v.bulge);
    }
    if (!n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
  } else if (auto* t = dynamic_cast<const Text*>(&e)) {
    Vec3 n = t->normal();
    Matrix3d toOcs = Matrix3d::worldToPlane(n);
    // Insertion and alignment points are taken into the entity coordinate system of the text's
    // normal.
    Point3 ip = toOcs.apply(t->position()), ap = toOcs.apply(t->alignmentPoint());
    int hmode = t->horizontalMode(), vmode = t->verticalMode();
    begin(dw, "TEXT", a);
    dw.subClass("AcDbText");
    dw.coord(10, ip.x, ip.y, ip.z);
    dw.dxfReal(40, t->height());
    dw.dxfString(1, t->textString());
    if (t->rotation() != 0) dw.dxfReal(50, deg(t->rotation()));
    if (t->widthFactor() != 1) dw.dxfReal(41, t->widthFactor());
    if (t->oblique() != 0) dw.dxfReal(51, deg(t->oblique()));
    std::string style = db_.recordName(t->textStyle());
    dw.dxfString(7, style.empty() ? "Standard" : style);
    // Generation flags are 2 for mirrored in X and 4 for mirrored in Y, so both give 6; nothing is
    // written when neither is set.
    int gen = (t->isMirroredInX() ? 2 : 0) | (t->isMirroredInY() ? 4 : 0);
    if (gen) dw.dxfInt(71, gen);
    if (hmode) dw.dxfInt(72, hmode);
    // The alignment point is written only when some justification is set, and group 73 comes after
    // the second AcDbText marker.
    if (hmode || vmode) dw.coord(11, ap.x, ap.y, ap.z);
    if (!n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
    dw.subClass("AcDbText");
    if (vmode) dw.dxfInt(73, vmode);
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
  // Each polyline becomes consecutive segments, so 4 points give 3 segments. A closed one with
  // more than two points gets a closing segment from the last point to the first, making 4.
  void polyline(const std::vector<Point3>& pts, bool closed) override {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) segments.push_back({pts[i], pts[i + 1]});
    if (closed && pts.size() > 2) segments.push_back({pts.back(), pts.front()});
  }
  void text(const Point3& position, const Vec3& direction, double height, double widthFactor,
            const std::string& gbk) override {
    texts.push_back({position, direction, height, widthFactor, gbk});
  }
  struct TextItem {
    Point3 position;
    Vec3 direction;
    double height, widthFactor;
    std::string text;
  };
  std::vector<std::pair<Point3, Point3>> segments;
  std::vector<TextItem> texts;
};

// GBK text cut into chunks of at most 250 bytes at character boundaries.
std::vector<std::string> chunks(const std::string& s) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i < s.size()) {
    // Advances by whole characters, a byte of 0x80 or above starting a two-byte character. A chunk
    // stops once it reaches 248 bytes, so a final two-byte character can bring it to 249.
    std::size_t j = i;
    while (j < s.size() && j - i < 248) j += static_cast<unsigned char>(s[j]) >= 0x80 ? 2 : 1;
    // Clamps when a lead byte is the last byte, where the two-byte step would pass the end of the
    // string.
    j = std::min(j, s.size());
    r.push_back(s.substr(i, j - i));
    i = j;
  }
  // An empty string still yields one empty chunk, so MTEXT always has a group 1 value.
  if (r.empty()) r.push_back("");
  return r;
}

}  // namespace

// Starts an entity record with its common attributes; group 60 set to 1 marks it invisible, going
// by visible_.
void DxfWriter::begin(DL_WriterA& dw, const char* kind, const DL_Attributes& a) {
  dw.entity(kind);
  dw.subClass("AcDbEntity");
  dw.entityAttributes(a);
  if (!visible_) dw.dxfInt(60, 1);
}

// Dispatches on the entity's dynamic type, and families with their own DXF form return after
// writing. A block reference with no name or with a tilted normal, and a spline with fewer than
// two fit points, fall through to writeBasic and then to the captured picture.
void DxfWriter::writeEntity(DL_Dxf& dxf, DL_WriterA& dw, const Entity& e) {
  DL_Attributes a = attributes(e);
  visible_ = HostPeek::visible(e);
  if (auto* ins = dynamic_cast<const BlockReference*>(&e)) {
    std::string name = db_.recordName(ins->blockTableRecord());
    Vec3 n = ins->normal();
    // Only a named block with a +Z normal becomes an INSERT, so the record carries no extrusion.
    if (!name.empty() && n.isEqualTo({0, 0, 1}, 1e-12)) {
      Point3 p = ins->position();
      Vec3 sc = ins->scaleFactors();
      int cols = 1, rows = 1;
      double cs = 0, rs = 0;
      if (auto* mi = dynamic_cast<const MInsertBlock*>(ins)) {
        cols = mi->columns();
        rows = mi->rows();
        cs = mi->columnSpacing();
        rs = mi->rowSpacing();
      }
      begin(dw, "INSERT", a);
      // Only more than one column or row makes a multiple insert; a 1 by 1 MInsertBlock goes out
      // as a plain block reference.
      dw.subClass(cols > 1 || rows > 1 ? "AcDbMInsertBlock" : "AcDbBlockReference");
      dw.dxfString(2, name);
      dw.coord(10, p.x, p.y, p.z);
      // Scale factors of 1 and a zero rotation are left to the DXF defaults.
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
      // Attributes follow as plain texts.
      for (const ObjectId& id : ins->attributeIds())
        if (auto* at = dynamic_cast<Attribute*>(db_.peek(id))) {
          ReadScope scope(db_, id);
          // Invisible attributes are dropped; visible ones are written as TEXT records right after
          // the INSERT, each with its own layer, colour and linetype.
          if (!at->isInvisible()) writeBasic(dxf, dw, *at, attributes(*at));
        }
      return;
    }
  } else if (auto* ch = dynamic_cast<const PolylineChain*>(&e)) {
    // Written as an old-style POLYLINE: a header, VERTEX records, then SEQEND. The header point
    // carries only the elevation, and flag 8 marks a 3-D polyline.
    bool is3d = e.isKindOf(Polyline3d::desc());
    begin(dw, "POLYLINE", a);
    dw.subClass(is3d ? "AcDb3dPolyline" : "AcDb2dPolyline");
    // Group 66 set to 1 announces that vertices follow.
    dw.dxfInt(66, 1);
    double elevation = 0;
    Vec3 n(0, 0, 1);
    if (auto* p2 = dynamic_cast<const Polyline2d*>(ch)) {
      elevation = p2->elevation();
      n = p2->normal();
    }
    dw.coord(10, 0, 0, elevation);
    dw.dxfInt(70, (ch->isClosed() ? 1 : 0) | (is3d ? 8 : 0));
    if (!is3d && !n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
    Matrix3d toOcs = Matrix3d::worldToPlane(n);
    // Bulges come from the vertex objects; a missing or null vertex id leaves the bulge at 0.
    std::vector<ObjectId> ids = ch->vertexIds();
    for (unsigned i = 0; i < ch->numVerts(); ++i) {
      Point3 p;
      ch->vertexAt(i, p);
      double bulge = 0;
      if (i < ids.size() && !ids[i].isNull())
        if (auto* v = dynamic_cast<PolylineVertex*>(db_.peek(ids[i]))) {
          ReadScope scope(db_, ids[i]);
          bulge = v->bulge();
        }
      // 2-D vertices go into the entity coordinate system of the normal, while 3-D vertices stay
      // in world coordinates and carry vertex flag 32.
      if (!is3d) p = toOcs.apply(p);
      begin(dw, "VERTEX", a);
      dw.subClass("AcDbVertex");
      dw.subClass(is3d ? "AcDb3dPolylineVertex" : "AcDb2dVertex");
      dw.coord(10, p.x, p.y, p.z);
      if (bulge != 0) dw.dxfReal(42, bulge);
      dw.dxfInt(70, is3d ? 32 : 0);
    }
    // SEQEND closes the vertex list, and the reader's endSequence turns it back into a polyline.
    begin(dw, "SEQEND", a);
    return;
  } else if (auto* el = dynamic_cast<const Ellipse*>(&e)) {
    // Written in world coordinates with the normal always present; the start and end parameters go
    // out unconverted, unlike arc angles.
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
      // The piecewise cubic as a B-spline: each segment's Bezier points,
      // joined with triple inner knots.
      std::vector<Point3> ctrl;
      std::vector<double> knots{0, 0, 0, 0};
      double start, end;
      sp->startParam(start);
      sp->endParam(end);
      std::vector<double> params;
      for (const Point3& f : fit) {
        double t;
        // A fit point whose parameter lookup fails gets 0. The ends are then forced to the curve's
        // start and end parameters.
        params.push_back(sp->paramAtPoint(f, t) == Status::Ok ? t : 0);
      }
      params.front() = start;
      params.back() = end;
      // Each span from fit[i] to fit[i+1] adds fit[i] + d0*h/3, fit[i+1] - d1*h/3 and fit[i+1],
      // and the first span also adds fit[0]. With 3 fit points that gives 7 control points and 4 +
      // 6 + 1 = 11 knots, which is the control count plus 4 that a cubic needs.
      for (std::size_t i = 0; i + 1 < fit.size(); ++i) {
        double h = params[i + 1] - params[i];
        Vec3 d0, d1;
        sp->firstDeriv(params[i], d0);
        sp->firstDeriv(params[i + 1], d1);
        if (i == 0) ctrl.push_back(fit[i]);
        ctrl.push_back(fit[i] + d0 * (h / 3));
        ctrl.push_back(fit[i + 1] - d1 * (h / 3));
        ctrl.push_back(fit[i + 1]);
        for (int k = 0; k < 3; ++k) knots.push_back(params[i + 1]);
      }
      knots.push_back(end);
      Plane pl;
      // A planar spline gets flag 8 and its plane normal; otherwise flag 70 is 0. The degree is
      // always 3.
      bool planar = sp->getPlane(pl) == Status::Ok;
      begin(dw, "SPLINE", a);
      dw.subClass("AcDbSpline");
      if (planar) dw.coord(210, pl.normal.x, pl.normal.y, pl.normal.z);
      dw.dxfInt(70, planar ? 8 : 0);
      dw.dxfInt(71, 3);
      dw.dxfInt(72, static_cast<int>(knots.size()));
      dw.dxfInt(73, static_cast<int>(ctrl.size()));
      dw.dxfInt(74, static_cast<int>(fit.size()));
      dw.dxfReal(42, 1e-10);
      dw.dxfReal(43, 1e-10);
      // A fit tolerance of 0 or less is written as 1e-10.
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
    return;
  } else if (auto* f = dynamic_cast<const Face*>(&e)) {
    Point3 v[4];
    int invisible = 0;
    // Bit i is set when edge i is hidden, so hidden edges 0 and 2 give 5. The four corners use
    // groups 10 to 13.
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
    Point3 p = mt->location();
    Vec3 d = mt->direction(), n = mt->normal();
    begin(dw, "MTEXT", a);
    dw.subClass("AcDbMText");
    dw.coord(10, p.x, p.y, p.z);
    dw.dxfReal(40, mt->textHeight());
    dw.dxfReal(41, mt->width());
    dw.dxfInt(71, mt->attachment());
    dw.dxfInt(72, mt->flowDirection());
    // Contents longer than one chunk go out as group 3 chunks, with the last part in group 1.
    auto parts = chunks(mt->contents());
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) dw.dxfString(3, parts[i]);
    dw.dxfString(1, parts.back());
    std::string style = db_.recordName(mt->textStyle());
    dw.dxfString(7, style.empty() ? "Standard" : style);
    if (!n.isEqualTo({0, 0, 1}, 1e-12)) dw.coord(210, n.x, n.y, n.z);
    dw.coord(11, d.x, d.y, d.z);
    dw.dxfInt(73, mt->lineSpacingStyle());
    dw.dxfReal(44, mt->lineSpacingFactor());
    return;
  } else if (auto* x = dynamic_cast<const Xline*>(&e)) {
    Point3 b = x->basePoint();
    Vec3 d = x->unitDir();
    // Rays and infinite lines share one class and differ only in isRay.
    begin(dw, x->isRay() ? "RAY" : "XLINE", a);
    dw.subClass(x->isRay() ? "AcDbRay" : "AcDbXline");
    dw.coord(10, b.x, b.y, b.z);
    dw.coord(11, d.x, d.y, d.z);
    return;
  } else if (dynamic_cast<const PolylineVertex*>(&e)) {
    return;
  }
  if (writeBasic(dxf, dw, e, a)) return;
  // Everything else (dimensions, leaders, hatches, regions, solids, inserts
  // of unnamed or tilted blocks) is written as the picture it draws, so that
  // any reader shows it.
  Capture cap;
  // The entity draws itself into the capture, and its segments and texts are written as LINE and
  // TEXT records with the entity's attributes. Segments whose ends coincide within 1e-12 are
  // skipped.
  e.draw(cap);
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
    // The rotation comes from the text's direction, so a direction of (0, 1) gives 90 degrees.
    double r = std::atan2(t.direction.y, t.direction.x);
    if (r != 0) dw.dxfReal(50, deg(r));
    if (t.widthFactor != 1) dw.dxfReal(41, t.widthFactor);
    dw.dxfString(7, "Standard");
    dw.subClass("AcDbText");
  }
}

// Anything the writer throws becomes a false return, and the file name changes only on success.
bool Database::saveDxf(const std::string& path) {
  try {
    if (!DxfWriter(*this).write(path)) return false;
  } catch (...) {
    return false;
  }
  fileName_ = path;
  return true;
}

// Reading ------------------------------------------------------------------------------------

namespace {

// A DXF file is a sequence of (group code, value) line pairs ending with the
// pair (0, EOF). Anything else is damaged. Counts that the reader allocates
// by (vertices, knots, control and fit points, loops and edges) must be
// sensible: none can exceed the number of pairs in the file.
bool wellFormed(const std::string& path, std::set<long>& invisible) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  struct Pair {
    long code;
    std::string value;
  };
  std::vector<Pair> pairs;
  std::string code, value;
  bool sawEof = false;
  // A trailing CR is dropped, so CRLF files pass. A code line may carry spaces around the number;
  // a blank line, non-numeric text or a code outside -5 to 1071 fails the check.
  while (std::getline(in, code)) {
    if (!code.empty() && code.back() == '\r') code.pop_back();
    std::size_t a = code.find_first_not_of(' ');
    if (a == std::string::npos) return false;
    char* end = nullptr;
    long c = std::strtol(code.c_str() + a, &end, 10);
    while (end && *end == ' ') ++end;
    if (!end || *end != 0 || c < -5 || c > 1071) return false;
    // A code line without a value line after it fails.
    if (!std::getline(in, value)) return false;
    if (!value.empty() && value.back() == '\r') value.pop_back();
    pairs.push_back({c, value});
    // Reading stops at the first (0, EOF), and anything after it is ignored.
    if (c == 0 && value == "EOF") {
      sawEof = true;
      break;
    }
  }
  if (!sawEof) return false;
  // Group codes that hold counts, by record type; for HATCH every code from 91 to 98 except 92.
  auto isCount = [](const std::string& type, long c) {
    if (type == "LWPOLYLINE") return c == 90;
    if (type == "SPLINE") return c == 72 || c == 73 || c == 74;
    if (type == "LEADER") return c == 76;
    if (type == "HATCH") return c >= 91 && c <= 98 && c != 92;
    return false;
  };
  std::string type;
  long handle = -1;
  // A count larger than the number of pairs fails the check, since each counted item needs at
  // least one pair.
  const long limit = static_cast<long>(pairs.size());
  for (const Pair& p : pairs) {
    // Group 0 starts a new record, whose handle stays unknown until its group 5 arrives.
    if (p.code == 0) {
      type = p.value;
      handle = -1;
      continue;
    }
    // Handles of invisible entities (group 60), which the reader applies.
    if (p.code == 5) handle = std::strtol(p.value.c_str(), nullptr, 16);
    if (p.code == 60 && handle >= 0 && std::strtol(p.value.c_str(), nullptr, 10) != 0)
      invisible.insert(handle);
    if (!isCount(type, p.code)) continue;
    char* end = nullptr;
    long v = std::strtol(p.value.c_str(), &end, 10);
    // A count that is not a number, is negative, or exceeds the pair count rejects the whole file.
    if (end == p.value.c_str() || v < 0 || v > limit) return false;
  }
  return true;
}

}  // namespace

// dxflib calls these overrides in file order. Entities go to target_: model space by default, the
// named block between addBlock and endBlock, and nowhere inside paper space or unnamed blocks.
// POLYLINE and SPLINE records are gathered across their sub-records and appended when the next
// record starts, when a block begins or ends, at SEQEND, or in finish.
class DxfReader : public DL_CreationAdapter {
 public:
  DxfReader(Database& db, std::set<long> invisible) : db_(db), invisible_(std::move(invisible)) {}

  // Unnamed layers are ignored. An existing layer is updated in place, and a new one is added to
  // the layer table.
  void addLayer(const DL_LayerData& d) override {
    if (d.name.empty()) return;
    ObjectId id = db_.layerId(d.name);
    LayerTableRecord* rec = nullptr;
    bool added = false;
    if (id.isNull()) {
      rec = new LayerTableRecord;
      static_cast<SymbolTableRecord*>(rec)->setNameUnchecked(d.name);
      // On failure addRecord has already deleted rec.
      if (!addRecord(db_.layerTableId(), rec, id)) return;
      added = true;
    } else if (db_.openAs<LayerTableRecord>(id, OpenMode::Write, rec) != Status::Ok) {
      return;
    }
    int color = attributes.getColor();
    // A negative colour means the layer is off, as the writer stores it; after negation, colours
    // outside 1 to 255 are ignored.
    if (color < 0) {
      rec->setOff(true);
      color = -color;
    }
    if (color >= 1 && color <= 255) rec->setColor(Color::fromIndex(color));
    rec->setFrozen((d.flags & 1) != 0);
    if (d.off) rec->setOff(true);
    // The linetype is linked only when it already exists, so linetypes must come before layers in
    // the file; the writer puts them first.
    ObjectId lt = db_.linetypeId(attributes.getLinetype());
    if (!lt.isNull()) rec->setLinetypeId(lt);
    rec->close();
    (void)added;
  }

  // Only new, named linetypes are created. An existing or unnamed one clears currentLinetype_, so
  // its dashes are dropped and the existing pattern is kept.
  void addLinetype(const DL_LinetypeData& d) override {
    if (d.name.empty() || !db_.linetypeId(d.name).isNull()) {
      currentLinetype_ = {};
      return;
    }
    auto* rec = new LinetypeTableRecord;
    static_cast<SymbolTableRecord*>(rec)->setNameUnchecked(d.name);
    rec->setDescription(d.description);
    rec->setPatternLength(d.patternLength);
    ObjectId id;
    if (!addRecord(db_.linetypeTableId(), rec, id)) return;
    rec->close();
    currentLinetype_ = id;
  }

  void addLinetypeDash(double length) override {
    LinetypeTableRecord* rec = nullptr;
    if (currentLinetype_.isNull() ||
        db_.openAs<LinetypeTableRecord>(currentLinetype_, OpenMode::Write, rec) != Status::Ok)
      return;
    // Each dash extends the current linetype by one; if setNumDashes fails, the record is left
    // unchanged.
    int n = rec->numDashes();
    if (rec->setNumDashes(n + 1) == Status::Ok) rec->setDashLengthAt(n, length);
    rec->close();
  }

  // Existing styles take the file's values. The fixed height is applied when non-negative and the
  // width factor only when positive; the obliquing angle converts from degrees.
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
    rec->close();
  }

  void addBlock(const DL_BlockData& d) override {
    // Whatever is still pending belongs to the previous target, so it is flushed before the target
    // changes.
    flushPending();
    inBlock_ = true;
    target_ = {};
    if (detail::equalNoCase(d.name, "*Model_Space")) {
      target_ = db_.modelSpaceId();
      return;
    }
    // Paper space and other names starting with '*' leave target_ null, so takeEntity drops their
    // entities.
    if (d.name.empty() || d.name[0] == '*') return;  // paper space and unnamed blocks
    ObjectId id = db_.blockId(d.name);
    // A block that already exists receives the file's entities next to its own, and its origin is
    // not changed.
    if (id.isNull()) {
      auto* rec = new BlockTableRecord;
      static_cast<SymbolTableRecord*>(rec)->setNameUnchecked(d.name);
      rec->setOrigin({d.bpx, d.bpy, d.bpz});
      if (!addRecord(db_.blockTableId(), rec, id)) return;
      rec->close();
    }
    target_ = id;
  }
  // After any block the target goes back to model space.
  void endBlock() override {
    flushPending();
    inBlock_ = false;
    target_ = db_.modelSpaceId();
  }

  void addPoint(const DL_PointData& d) override {
    // Every entity callback flushes first, so the pending polyline or spline is appended before
    // this entity and file order is kept.
    flushPending();
    if (!takeEntity()) return;
    append(new PointEntity({d.x, d.y, d.z}));
  }

  void addEllipse(const DL_EllipseData& d) override {
    flushPending();
    if (!takeEntity()) return;
    Vec3 n = extrusion();
    auto* e = new Ellipse;
    // A ratio outside (0, 1] becomes 1, and an ellipse that set rejects is deleted. The parameters
    // are applied as read.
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
    append(new Face({d.x[0], d.y[0], d.z[0]}, {d.x[1], d.y[1], d.z[1]}, {d.x[2], d.y[2], d.z[2]},
                    {d.x[3], d.y[3], d.z[3]}));
  }

  // Group 3 chunks build up until the MTEXT record ends; addMText joins them ahead of the final
  // text and clears them even when the entity is dropped.
  void addMTextChunk(const std::string& text) override { mtextChunks_ += text; }

  void addMText(const DL_MTextData& d) override {
    flushPending();
    std::string text = mtextChunks_ + d.text;
    mtextChunks_.clear();
    if (!takeEntity()) return;
    auto* m = new MText;
    Vec3 n = extrusion();
    m->setNormal(n);
    m->setLocation({d.ipx, d.ipy, d.ipz});
    Vec3 dir(d.dirx, d.diry, d.dirz);
    // A non-zero direction vector takes precedence over the rotation angle.
    if (!dir.isZero()) m->setDirection(dir);
    else m->setRotation(d.angle);
    if (d.height > 0) m->setTextHeight(d.height);
    if (d.width >= 0) m->setWidth(d.width);
    // An attachment outside 1 to 9 becomes 1; a line spacing factor outside 0.25 to 4 keeps the
    // MText default.
    m->setAttachment(d.attachmentPoint >= 1 && d.attachmentPoint <= 9 ? d.attachmentPoint : 1);
    m->setFlowDirection(d.drawingDirection);
    m->setLineSpacingStyle(d.lineSpacingStyle);
    if (d.lineSpacingFactor >= 0.25 && d.lineSpacingFactor <= 4) m->setLineSpacingFactor(d.lineSpacingFactor);
    m->setContents(text);
    ObjectId style = db_.textStyleId(d.style);
    if (!style.isNull()) m->setTextStyle(style);
    append(m);
  }

  void addInsert(const DL_InsertData& d) override {
    flushPending();
    if (!takeEntity()) return;
    // Inserts of unknown blocks are dropped, so a block must be defined before it is referenced.
    ObjectId block = db_.blockId(d.name);
    if (block.isNull()) return;
    BlockReference* r;
    if (d.cols > 1 || d.rows > 1) r = new MInsertBlock({d.ipx, d.ipy, d.ipz}, block, d.cols, d.rows, d.colSp, d.rowSp);
    else r = new BlockReference({d.ipx, d.ipy, d.ipz}, block);
    // Scale factors with any zero component are ignored and keep the default.
    if (d.sx != 0 && d.sy != 0 && d.sz != 0) r->setScaleFactors({d.sx, d.sy, d.sz});
    r->setRotation(rad(d.angle));
    r->setNormal(extrusion());
    append(r);
  }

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

  // The spline is built later, in flushSpline, once its knots and its control and fit points have
  // arrived. The current attributes are copied now, before a later record replaces them.
  void addSpline(const DL_SplineData& d) override {
    flushPending();
    if (!takeEntity()) return;
    spline_ = std::make_unique<PendingSpline>();
    spline_->degree = static_cast<int>(d.degree);
    spline_->attributes = attributes;
    Vec3 t0(d.tangentStartX, d.tangentStartY, d.tangentStartZ), t1(d.tangentEndX, d.tangentEndY, d.tangentEndZ);
    // Tangents are kept only when both are non-zero.
    if (!t0.isZero() && !t1.isZero() && std::isfinite(t0.x) && std::isfinite(t1.x)) {
      spline_->hasTangents = true;
      spline_->t0 = t0;
      spline_->t1 = t1;
    }
  }
  // Ignored when no spline is pending.
  void addFitPoint(const DL_FitPointData& d) override {
    if (spline_) spline_->fit.push_back({d.x, d.y, d.z});
  }
  void addControlPoint(const DL_ControlPointData& d) override {
    if (spline_) spline_->control.push_back({d.x, d.y, d.z});
  }
  void addKnot(const DL_KnotData& d) override {
    if (spline_) spline_->knots.push_back(d.k);
  }

  // Header variables are stored by name and applied only in finish.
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
    append(new Line({d.x1, d.y1, d.z1}, {d.x2, d.y2, d.z2}));
  }

  void addCircle(const DL_CircleData& d) override {
    flushPending();
    if (!takeEntity()) return;
    Vec3 n = extrusion();
    // The centre converts from entity coordinates to world. A radius that is not positive, NaN
    // included since the test is negated, drops the circle.
    Point3 c = Matrix3d::planeToWorld(n).apply({d.cx, d.cy, d.cz});
    if (!(d.radius > 0)) return;
    append(new Circle(c, n, d.radius));
  }

  void addArc(const DL_ArcData& d) override {
    flushPending();
    if (!takeEntity()) return;
    Vec3 n = extrusion();
    // As for circles; the angles convert from degrees.
    Point3 c = Matrix3d::planeToWorld(n).apply({d.cx, d.cy, d.cz});
    if (!(d.radius > 0)) return;
    append(new Arc(c, n, d.radius, rad(d.angle1), rad(d.angle2)));
  }

  void addPolyline(const DL_PolylineData& d) override {
    flushPending();
    if (!takeEntity()) return;
    // Returning before pending_ is set also makes addVertex ignore the mesh's vertices.
    if (d.flags & (16 | 64)) return;  // meshes are not read
    // Vertices are collected in a lightweight Polyline, with their z values kept apart in
    // pendingZ_. The flags stay for endSequence to choose between 2-D and 3-D, and the attributes
    // are copied before later records replace them.
    pending_ = std::make_unique<Polyline>();
    pending_->setClosed((d.flags & 1) != 0);
    pending_->setPlinegen((d.flags & 128) != 0);
    pending_->setElevation(d.elevation);
    pendingFlags_ = d.flags;
    Vec3 n = extrusion();
    pending_->setNormal(n);
    pendingAttributes_ = attributes;
  }

  void addVertex(const DL_VertexData& d) override {
    // Vertices with no pending polyline are ignored.
    if (!pending_) return;
    pending_->addVertexAt(pending_->numVerts(), d.x, d.y, d.bulge);
    pendingZ_.push_back(d.z);
  }

  // A sequence end closes an old-style POLYLINE: a 2-D or 3-D polyline.
  void endSequence() override {
    if (!pending_) return;
    // pending_ is emptied first, so the flush at the start of the next record cannot append this
    // polyline again.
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
      // x and y come from the collected vertex and z from the matching VERTEX record, 0 when there
      // is none.
      pts.push_back({p.x, p.y, i < zs.size() ? zs[i] : 0});
      bulges.push_back(b);
    }
    Entity* e;
    // Flag 8 makes a 3-D polyline, which takes no bulges.
    if (pendingFlags_ & 8) {
      e = new Polyline3d(Polyline3d::Simple, pts, lw->isClosed());
    } else {
      auto* p2 = new Polyline2d(Polyline2d::Simple, pts, lw->elevation(), lw->isClosed(), 0, 0, &bulges);
      p2->setNormal(lw->normal());
      e = p2;
    }
    // Uses the attributes saved at the POLYLINE record rather than those of the last VERTEX.
    append(e, &pendingAttributes_);
  }

  void addText(const DL_TextData& d) override {
    flushPending();
    if (!takeEntity()) return;
    Vec3 n = extrusion();
    Matrix3d toWorld = Matrix3d::planeToWorld(n);
    ObjectId style = db_.textStyleId(d.style);
    // Insertion and alignment points convert from entity coordinates to world. A height of 0 or
    // less becomes 2.5.
    auto* t = new Text(toWorld.apply({d.ipx, d.ipy, d.ipz}), d.text, style,
                       d.height > 0 ? d.height : 2.5, d.angle);
    t->setNormal(n);
    t->setAlignmentPoint(toWorld.apply({d.apx, d.apy, d.apz}));
    if (d.xScaleFactor > 0) t->setWidthFactor(d.xScaleFactor);
    t->mirrorInX((d.textGenerationFlags & 2) != 0);
    t->mirrorInY((d.textGenerationFlags & 4) != 0);
    // Justification values outside their DXF ranges keep the Text defaults.
    if (d.hJustification >= 0 && d.hJustification <= 5) t->setHorizontalMode(d.hJustification);
    if (d.vJustification >= 0 && d.vJustification <= 3) t->setVerticalMode(d.vJustification);
    append(t);
  }

  // Appends whatever is still pending, then applies the header variables. Names not found in the
  // tables leave the database's current values, and variables missing from the file change
  // nothing.
  void finish() {
    flushPending();
    auto s = [&](const char* k) { auto it = strings_.find(k); return it == strings_.end() ? std::string() : it->second; };
    if (ObjectId id = db_.layerId(s("$CLAYER")); !id.isNull()) db_.setClayer(id);
    if (ObjectId id = db_.linetypeId(s("$CELTYPE")); !id.isNull()) db_.setCeltype(id);
    if (ObjectId id = db_.textStyleId(s("$TEXTSTYLE")); !id.isNull()) db_.setTextstyle(id);
    if (auto it = doubles_.find("$CELTSCALE"); it != doubles_.end()) db_.setCeltscale(it->second);
    if (auto it = doubles_.find("$LTSCALE"); it != doubles_.end()) db_.setLtscale(it->second);
    if (auto it = doubles_.find("$TEXTSIZE"); it != doubles_.end()) db_.setTextsize(it->second);
    if (auto it = ints_.find("$TILEMODE"); it != ints_.end()) db_.setTilemode(it->second);
  }

 private:
  // An entity is taken only when there is a target and it is not in paper space.
  bool takeEntity() const { return !target_.isNull() && !attributes.isInPaperSpace(); }

  // The unit normal of the current record's extrusion, or +Z when there is none or it is zero.
  Vec3 extrusion() {
    if (!getExtrusion()) return {0, 0, 1};
    Vec3 n = Vec3::from(getExtrusion()->getDirection());
    return n.isZero() ? Vec3(0, 0, 1) : n.normal();
  }

  // Takes ownership of rec: on any failure it is deleted and false returned. On success rec stays
  // open, and the caller must close it.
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

  // A layer named by an entity but missing from the table is created with defaults.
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
    // A true colour, 0 or more, wins over the index; otherwise an index from 0 to 256 is applied.
    // 16744448 unpacks to (255, 128, 0).
    if (a.getColor24() >= 0) {
      int v = a.getColor24();
      e.setColor(Color::fromRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
    } else if (c >= 0 && c <= 256) {
      e.setColorIndex(c);
    }
    // The linetype scale is applied only when positive. Handles that wellFormed found with group
    // 60 set make the entity invisible.
    if (a.getLinetypeScale() > 0) e.setLinetypeScale(a.getLinetypeScale());
    if (a.getHandle() >= 0 && invisible_.count(a.getHandle())) e.setVisibility(false);
  }

  // Takes ownership of e. If the target cannot be opened or append fails, the unique_ptr deletes
  // it; once the block owns it, the entity is closed.
  void append(Entity* e, const DL_Attributes* attrs = nullptr) {
    std::unique_ptr<Entity> owned(e);
    applyAttributes(*e, attrs ? *attrs : attributes);
    BlockTableRecord* ms = nullptr;
    if (db_.openAs<BlockTableRecord>(target_, OpenMode::Write, ms) != Status::Ok) return;
    if (ms->append(e) == Status::Ok) {
      owned.release();
      e->close();
    }
    ms->close();
  }

  // A spline goes first. A polyline that never saw its SEQEND is appended as a lightweight
  // polyline, and its collected z values are dropped.
  void flushPending() {
    flushSpline();
    if (!pending_) return;
    pendingZ_.clear();
    std::unique_ptr<Polyline> p = std::move(pending_);
    append(p.release(), &pendingAttributes_);
  }

  struct PendingSpline {
    int degree = 3;
    std::vector<Point3> fit, control;
    std::vector<double> knots;
    bool hasTangents = false;
    Vec3 t0, t1;
    DL_Attributes attributes;
  };

  // A spline from its fit points, or else points of its B-spline (de Boor).
  void flushSpline() {
    if (!spline_) return;
    std::unique_ptr<PendingSpline> s = std::move(spline_);
    std::vector<Point3> pts = s->fit;
    int p = s->degree;
    std::size_t n = s->control.size();
    // B-spline points are sampled only when there are fewer than two fit points, at least two
    // control points and exactly n + p + 1 knots. The domain from U[p] to U[n] is cut into 4n
    // steps, so 5 control points give 21 points.
    if (pts.size() < 2 && n >= 2 && p >= 1 && s->knots.size() == n + p + 1) {
      const auto& U = s->knots;
      double a = U[p], b = U[n];
      const int samples = static_cast<int>(n) * 4;
      for (int k = 0; k <= samples; ++k) {
        double u = a + (b - a) * k / samples;
        std::size_t span = p;
        while (span + 1 < n && u >= U[span + 1]) ++span;
        std::vector<Point3> d(s->control.begin() + (span - p), s->control.begin() + span + 1);
        for (int r = 1; r <= p; ++r)
          for (int j = p; j >= r; --j) {
            double den = U[span + 1 + j - r] - U[span - p + j];
            // A zero-length knot interval gives alpha 0 instead of a division by zero.
            double alpha = den == 0 ? 0 : (u - U[span - p + j]) / den;
            d[j] = d[j - 1] * (1 - alpha) + d[j] * alpha;
          }
        pts.push_back(d[p]);
      }
    }
    // With fewer than two points the spline is dropped; otherwise a curve of order p + 1 is fitted
    // through them with the saved tangents.
    if (pts.size() < 2) return;
    append(new Spline(pts, p + 1, 0, s->hasTangents ? &s->t0 : nullptr, s->hasTangents ? &s->t1 : nullptr),
           &s->attributes);
  }

  Database& db_;
  std::set<long> invisible_;
  bool inBlock_ = false;
  // db_ is declared above and initialised first, so model space is the default target.
  ObjectId target_ = db_.modelSpaceId();
  int pendingFlags_ = 0;
  std::vector<double> pendingZ_;
  std::string mtextChunks_;
  std::unique_ptr<PendingSpline> spline_;
  ObjectId currentLinetype_;
  std::unique_ptr<Polyline> pending_;
  DL_Attributes pendingAttributes_;
  std::map<std::string, std::string> strings_;
  std::map<std::string, double> doubles_;
  std::map<std::string, int> ints_;
};

bool Database::readDxf(const std::string& path) {
  std::set<long> invisible;
  // Damaged files are rejected before the database changes, and the same pass gathers the handles
  // of invisible entities.
  if (!wellFormed(path, invisible)) return false;
  try {
    // A database made without its default drawing gets the default records
    // first: the file's records and entities join them.
    if (!modelSpace_) buildDefaults();
    DxfReader reader(*this, std::move(invisible));
    DL_Dxf dxf;
    // A dxflib failure returns false and keeps whatever the callbacks had already added.
    if (!dxf.in(path, &reader)) return false;
    reader.finish();
  } catch (...) {
    // Whatever was read stays; the file was not fully understood.
    for (const ObjectId& id : openObjects())
      if (Object* o = peek(id)) o->close();
    // Objects left open by the interrupted callbacks have been closed, and fileName_ is not
    // changed.
    return false;
  }
  // The file name is recorded only after a complete read.
  fileName_ = path;
  return true;
}

}  // namespace cad
