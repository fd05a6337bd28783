// Multiline texts, attributes and block references.
#include "cad/blocks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "cad/database.h"
#include "cad/host.h"
#include "cad/symbols.h"
#include "geom_internal.h"
#include "internal.h"
#include "os/codepage.h"
#include "os/notice.h"

namespace cad {

QBCAD_DEFINE_CLASS(MText, Entity, "MTEXT")
QBCAD_DEFINE_CLASS(AttributeDefinition, Text, "ATTDEF")
QBCAD_DEFINE_CLASS(Attribute, Text, "ATTRIB")
QBCAD_DEFINE_CLASS(BlockReference, Entity, "INSERT")
QBCAD_DEFINE_CLASS(MInsertBlock, BlockReference, "INSERT")

namespace {

TextStyleSpec styleSpec(const ObjectId& style) {
  if (!style.isNull() && detail::hostAvailable() && host().isLive(style.db))
    if (auto* rec = dynamic_cast<TextStyleTableRecord*>(style.db->peek(style)))
      return HostPeek::textStyle(*rec);
  return {};
}

ObjectId remapStyle(const ObjectId& style, Database* db) {
  if (!style.isNull() && style.db == db) return style;
  std::string name;
  if (!style.isNull() && detail::hostAvailable() && host().isLive(style.db))
    name = style.db->recordName(style);
  ObjectId mapped = name.empty() ? ObjectId{} : db->textStyleId(name);
  return mapped.isNull() ? db->textstyle() : mapped;
}

}  // namespace

// Multiline text ------------------------------------------------------------------------------

QBCAD_GETTER(MText, Point3, location, location_)
QBCAD_SETTER(MText, const Point3&, setLocation, location_)
QBCAD_GETTER(MText, Vec3, normal, normal_)
QBCAD_GETTER(MText, double, width, width_)
QBCAD_GETTER(MText, double, textHeight, height_)
QBCAD_GETTER(MText, ObjectId, textStyle, style_)
QBCAD_GETTER(MText, int, attachment, attachment_)
QBCAD_GETTER(MText, int, flowDirection, flow_)
QBCAD_SETTER(MText, int, setFlowDirection, flow_)
QBCAD_GETTER(MText, std::string, contents, contents_)
QBCAD_SETTER(MText, const std::string&, setContents, contents_)
QBCAD_GETTER(MText, int, lineSpacingStyle, spacingStyle_)
QBCAD_SETTER(MText, int, setLineSpacingStyle, spacingStyle_)
QBCAD_GETTER(MText, double, lineSpacingFactor, spacing_)

Status MText::setNormal(const Vec3& n) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (n.isZero()) return Status::InvalidInput;
  double r = rotation();
  normal_ = n.normal();
  direction_ = Matrix3d::planeToWorld(normal_).applyVector({std::cos(r), std::sin(r), 0});
  return Status::Ok;
}

Vec3 MText::xDir() const {
  Vec3 n = normal_.normal();
  Vec3 d = direction_ - n * direction_.dot(n);
  return d.isZero() ? n.perpendicular() : d.normal();
}

Vec3 MText::direction() const {
  assertRead();
  return xDir();
}

Status MText::setDirection(const Vec3& d) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (d.isZero()) return Status::InvalidInput;
  direction_ = d.normal();
  return Status::Ok;
}

double MText::rotation() const {
  assertRead();
  Vec3 local = Matrix3d::worldToPlane(normal_).applyVector(xDir());
  return normalizeAngle(std::atan2(local.y, local.x));
}

Status MText::setRotation(double angle) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  direction_ = Matrix3d::planeToWorld(normal_).applyVector({std::cos(angle), std::sin(angle), 0});
  return Status::Ok;
}

Status MText::setWidth(double w) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (w < 0) return Status::InvalidInput;
  width_ = w;
  return Status::Ok;
}

Status MText::setTextHeight(double h) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!(h > 0)) return Status::InvalidInput;
  height_ = h;
  return Status::Ok;
}

Status MText::setTextStyle(const ObjectId& style) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (style.isNull() || !host().isLive(style.db)) return Status::InvalidInput;
  if (database() && style.db != database()) return Status::WrongDatabase;
  const ClassInfo* c = style.db->classOf(style);
  if (!c || !c->isDerivedFrom(TextStyleTableRecord::desc())) return Status::InvalidInput;
  style_ = style;
  return Status::Ok;
}

QBCAD_RANGE_SETTER(MText, int, setAttachment, attachment_, TopLeft, BottomRight)

QBCAD_RANGE_SETTER(MText, double, setLineSpacingFactor, spacing_, 0.25, 4)
QBCAD_GETTER(MText, double, definedHeight, definedHeight_)
QBCAD_GETTER(MText, const MText::Background&, background, background_)

Status MText::setDefinedHeight(double h) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!std::isfinite(h) || h < 0) return Status::InvalidInput;
  definedHeight_ = h;
  return Status::Ok;
}

Status MText::setBackground(const Background& b) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (b.fill < -1 || b.fill > 31 || b.colorNumber < -1 || b.colorNumber > 256 || b.trueColor < -1 ||
      b.trueColor > 0xFFFFFF || !std::isfinite(b.scale) || b.scale < 0)
    return Status::InvalidInput;
  background_ = b;
  return Status::Ok;
}

namespace {

// A stacked fraction's parts are this share of the text's height: the lower
// one on the base line, the upper one up to the text's top.
constexpr double kStackShare = 0.45;

double runWidth(TextStyleSpec spec, const MTextRun& r) {
  spec.xScale = r.widthFactor;
  double w = 0, h = 0;
  if (!r.stacked) {
    spec.textSize = r.height;
    TextEngine().extents(spec, r.gbk, -1, false, w, h);
    return w;
  }
  spec.textSize = r.height * kStackShare;
  double lower = 0;
  TextEngine().extents(spec, r.gbk, -1, false, w, h);
  TextEngine().extents(spec, r.lower, -1, false, lower, h);
  return std::max(w, lower);
}

}  // namespace

std::vector<MText::Line> MText::layout() const {
  const TextStyleSpec spec = styleSpec(style_);
  std::vector<Line> out;
  for (MTextLine& l : TextEngine::mtextLines(contents_, height_, spec.xScale)) {
    Line line;
    line.height = l.runs.empty() ? l.height : 0;
    for (MTextRun& r : l.runs) {
      line.widths.push_back(runWidth(spec, r));
      line.width += line.widths.back();
      line.height = std::max(line.height, r.height);
    }
    line.runs = std::move(l.runs);
    out.push_back(std::move(line));
  }
  return out;
}

void MText::measure(double& w, double& h) const {
  w = h = 0;
  if (contents_.empty()) return;
  const std::vector<Line> ls = layout();
  for (std::size_t k = 0; k < ls.size(); ++k) {
    w = std::max(w, ls[k].width);
    h += k == 0 ? ls[k].height : ls[k].height * 5.0 / 3.0 * spacing_;
  }
}

double MText::actualHeight() const {
  assertRead();
  double w, h;
  measure(w, h);
  return h;
}

double MText::actualWidth() const {
  assertRead();
  double w, h;
  measure(w, h);
  return w;
}

Point3 MText::topLeft(double w, double h) const {
  int col = (attachment_ - 1) % 3, row = (attachment_ - 1) / 3;
  Vec3 x = xDir(), y = normal_.normal().cross(x).normal();
  return location_ - x * (col * w / 2) + y * (row * h / 2);
}

Status MText::setAttachmentMovingLocation(int a) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (a < TopLeft || a > BottomRight) return Status::InvalidInput;
  double w, h;
  measure(w, h);
  Point3 tl = topLeft(w, h);
  attachment_ = a;
  int col = (a - 1) % 3, row = (a - 1) / 3;
  Vec3 x = xDir(), y = normal_.normal().cross(x).normal();
  location_ = tl + x * (col * w / 2) - y * (row * h / 2);
  return Status::Ok;
}

std::vector<Point3> MText::boundingPoints() const {
  assertRead();
  double w, h;
  measure(w, h);
  Vec3 x = xDir(), y = normal_.normal().cross(x).normal();
  Point3 tl = topLeft(w, h);
  return {tl, tl - y * h, tl - y * h + x * w, tl + x * w};
}

void MText::setDatabaseDefaults(Database* db) {
  Entity::setDatabaseDefaults(db);
  if (db) style_ = remapStyle(style_, db);
}

Status MText::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  Vec3 x = xDir(), y = normal_.normal().cross(x).normal();
  Vec3 x2 = m.applyVector(x), y2 = m.applyVector(y);
  if (x2.isZero() || y2.isZero()) return Status::Degenerate;
  location_ = m.apply(location_);
  normal_ = x2.cross(y2).normal();
  direction_ = x2.normal();
  height_ *= y2.length();
  definedHeight_ *= y2.length();
  width_ *= x2.length();
  return Status::Ok;
}

Status MText::geomExtents(Extents3d& out) const {
  out = Extents3d();
  for (const Point3& p : boundingPoints()) out.add(p);
  return Status::Ok;
}

Matrix3d MText::ecs() const { return Matrix3d::planeToWorld(normal_); }

// Each line's runs one after another from the left, in their colours and
// fonts; underlined and overlined runs through the text codes that draw
// those lines; a stacked fraction as its two parts, one above the other,
// with a bar for '/' and '#'.
void MText::draw(DrawContext& ctx) const { drawWith(ctx, geom::shownColor(*this)); }

void MText::drawWith(DrawContext& ctx, const Color& own) const {
  ctx.setColor(own);
  double w, h;
  measure(w, h);
  const Vec3 x = xDir(), y = normal_.normal().cross(x).normal();
  const Point3 top = topLeft(w, h);
  const std::vector<Line> ls = layout();
  Color color = own;
  bool fontSet = false;
  double down = 0;
  for (std::size_t k = 0; k < ls.size(); ++k) {
    down += k == 0 ? ls[k].height : ls[k].height * 5.0 / 3.0 * spacing_;
    Point3 at = top - y * down;
    for (std::size_t i = 0; i < ls[k].runs.size(); ++i) {
      const MTextRun& r = ls[k].runs[i];
      const bool ownColor = r.color.method() == Color::Method::ByLayer || r.color.method() == Color::Method::ByBlock;
      if (const Color c = ownColor ? own : r.color; !(c == color)) {
        ctx.setColor(c);
        color = c;
      }
      if (fontSet || !r.font.empty() || r.bold || r.italic) {
        ctx.setTextFont(r.font, r.bold, r.italic);
        fontSet = true;
      }
      auto lined = [&](const std::string& t) {
        std::string s = t;
        if (r.underline) s = "%%u" + s + "%%u";
        if (r.overline) s = "%%o" + s + "%%o";
        return s;
      };
      if (!r.stacked) {
        ctx.text(at, x, r.height, r.widthFactor, lined(r.gbk));
      } else {
        const double part = r.height * kStackShare;
        ctx.text(at, x, part, r.widthFactor, lined(r.lower));
        ctx.text(at + y * (r.height - part), x, part, r.widthFactor, lined(r.gbk));
        if (r.stack != '^') ctx.polyline({at + y * (r.height / 2), at + y * (r.height / 2) + x * ls[k].widths[i]}, false);
      }
      at = at + x * ls[k].widths[i];
    }
  }
  if (fontSet) ctx.setTextFont("", false, false);
  if (!(color == own)) ctx.setColor(own);
}

void MText::pieces(std::vector<Piece>& out) const {
  double w, h;
  measure(w, h);
  Vec3 x = xDir(), y = normal_.normal().cross(x).normal();
  Point3 tl = topLeft(w, h);
  Point3 c[4] = {tl, tl - y * h, tl - y * h + x * w, tl + x * w};
  for (int i = 0; i < 4; ++i) {
    Piece p;
    p.a = c[i];
    p.b = c[(i + 1) % 4];
    out.push_back(p);
  }
}

// Attributes ---------------------------------------------------------------------------------------

AttributeDefinition::AttributeDefinition(const Point3& position, const std::string& text,
                                         const std::string& tag, const std::string& prompt,
                                         const ObjectId& style)
    : Text(position, text, style, 0, 0), tag_(tag), prompt_(prompt) {}

QBCAD_GETTER(AttributeDefinition, std::string, tag, tag_)
QBCAD_SETTER(AttributeDefinition, const std::string&, setTag, tag_)
QBCAD_GETTER(AttributeDefinition, std::string, prompt, prompt_)
QBCAD_SETTER(AttributeDefinition, const std::string&, setPrompt, prompt_)
QBCAD_GETTER(AttributeDefinition, bool, isInvisible, invisible_)
QBCAD_SETTER(AttributeDefinition, bool, setInvisible, invisible_)
QBCAD_GETTER(AttributeDefinition, bool, isConstant, constant_)
QBCAD_SETTER(AttributeDefinition, bool, setConstant, constant_)
QBCAD_GETTER(AttributeDefinition, bool, isVerifiable, verifiable_)
QBCAD_SETTER(AttributeDefinition, bool, setVerifiable, verifiable_)
QBCAD_GETTER(AttributeDefinition, bool, isPreset, preset_)
QBCAD_SETTER(AttributeDefinition, bool, setPreset, preset_)
QBCAD_GETTER(AttributeDefinition, int, fieldLength, fieldLength_)
QBCAD_SETTER(AttributeDefinition, int, setFieldLength, fieldLength_)

Attribute::Attribute(const Point3& position, const std::string& text, const std::string& tag,
                     const ObjectId& style)
    : Text(position, text, style, 0, 0), tag_(tag) {}

QBCAD_GETTER(Attribute, std::string, tag, tag_)
QBCAD_SETTER(Attribute, const std::string&, setTag, tag_)
QBCAD_GETTER(Attribute, bool, isInvisible, invisible_)
QBCAD_SETTER(Attribute, bool, setInvisible, invisible_)
QBCAD_GETTER(Attribute, bool, isConstant, constant_)
QBCAD_GETTER(Attribute, bool, isVerifiable, verifiable_)
QBCAD_GETTER(Attribute, bool, isPreset, preset_)
Status Attribute::setFlags(bool constant, bool verifiable, bool preset) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  constant_ = constant;
  verifiable_ = verifiable;
  preset_ = preset;
  return Status::Ok;
}
QBCAD_GETTER(Attribute, int, fieldLength, fieldLength_)
QBCAD_SETTER(Attribute, int, setFieldLength, fieldLength_)

Status Attribute::setAttributeFromBlock(const Matrix3d& blockTransform) {
  return transformBy(blockTransform);
}

Status Attribute::setAttributeFromBlock(const AttributeDefinition& def, const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  setPosition(def.position());
  setAlignmentPoint(def.alignmentPoint());
  setHeight(def.height());
  setRotation(def.rotation());
  setWidthFactor(def.widthFactor());
  setOblique(def.oblique());
  setHorizontalMode(def.horizontalMode());
  setVerticalMode(def.verticalMode());
  setNormal(def.normal());
  if (!def.textStyle().isNull() && (!database() || def.textStyle().db == database()))
    setTextStyle(def.textStyle());
  tag_ = def.tag();
  invisible_ = def.isInvisible();
  constant_ = def.isConstant();
  verifiable_ = def.isVerifiable();
  preset_ = def.isPreset();
  fieldLength_ = def.fieldLength();
  return transformBy(m);
}

// Block references ------------------------------------------------------------------------------------

BlockReference::BlockReference(const Point3& position, const ObjectId& block)
    : block_(block), position_(position) {}

BlockReference::BlockReference(const BlockReference& o)
    : Entity(o), block_(o.block_), position_(o.position_), scale_(o.scale_), normal_(o.normal_),
      rotation_(o.rotation_) {
  // The copy gets copies of the attributes, added with it.
  for (const auto& a : o.pendingAttributes_)
    pendingAttributes_.emplace_back(static_cast<Attribute*>(a->clone()));
  if (Database* db = o.database())
    for (Handle h : o.attributes_)
      if (auto* a = dynamic_cast<Attribute*>(db->peek(h)); a && !a->isErased())
        pendingAttributes_.emplace_back(static_cast<Attribute*>(a->clone()));
}

QBCAD_GETTER(BlockReference, ObjectId, blockTableRecord, block_)
QBCAD_GETTER(BlockReference, Point3, position, position_)
QBCAD_SETTER(BlockReference, const Point3&, setPosition, position_)
QBCAD_GETTER(BlockReference, Vec3, scaleFactors, scale_)
QBCAD_GETTER(BlockReference, double, rotation, rotation_)
QBCAD_SETTER(BlockReference, double, setRotation, rotation_)
QBCAD_GETTER(BlockReference, Vec3, normal, normal_)

Status BlockReference::setBlockTableRecord(const ObjectId& block) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (block.isNull() || !host().isLive(block.db)) return Status::InvalidInput;
  if (database() && block.db != database()) return Status::WrongDatabase;
  const ClassInfo* c = block.db->classOf(block);
  if (!c || !c->isDerivedFrom(BlockTableRecord::desc())) return Status::InvalidInput;
  // A reference inside a block may not lead back to that block.
  if (database() && blockReaches(block, ownerId())) return Status::InvalidInput;
  block_ = block;
  if (database()) static_cast<BlockTableRecord*>(block.db->peek(block))->inserted_ = true;
  return Status::Ok;
}

Status BlockReference::setScaleFactors(const Vec3& s) {
  if (Status st = assertWrite(); st != Status::Ok) return st;
  if (std::fabs(s.x) <= kTol || std::fabs(s.y) <= kTol || std::fabs(s.z) <= kTol)
    return Status::InvalidInput;
  scale_ = s;
  return Status::Ok;
}

Status BlockReference::setNormal(const Vec3& n) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (n.isZero()) return Status::InvalidInput;
  normal_ = n.normal();
  return Status::Ok;
}

namespace {
Point3 blockOrigin(const ObjectId& block) {
  if (block.isNull() || !host().isLive(block.db)) return {};
  auto* rec = dynamic_cast<BlockTableRecord*>(block.db->peek(block));
  if (!rec) return {};
  Object* o = nullptr;
  bool opened = block.db->open(block, OpenMode::Read, o) == Status::Ok;
  Point3 p = rec->isReadEnabled() ? rec->origin() : Point3();
  if (opened) o->close();
  return p;
}

Matrix3d scaleMatrix(const Vec3& s) {
  Matrix3d m;
  m.m[0][0] = s.x;
  m.m[1][1] = s.y;
  m.m[2][2] = s.z;
  return m;
}
}  // namespace

Matrix3d BlockReference::blockTransform() const {
  assertRead();
  return Matrix3d::translation(position_) * Matrix3d::planeToWorld(normal_) *
         Matrix3d::rotation(rotation_, {0, 0, 1}) * scaleMatrix(scale_) *
         Matrix3d::translation(-blockOrigin(block_));
}

Status BlockReference::setBlockTransform(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  Point3 o;
  Vec3 c0, c1, c2;
  m.getCoordSystem(o, c0, c1, c2);
  double sx = c0.length(), sy = c1.length(), sz = c2.length();
  if (sx <= kTol || sy <= kTol || sz <= kTol) return Status::Degenerate;
  if (std::fabs(c0.normal().dot(c1.normal())) > 1e-9 || std::fabs(c0.normal().dot(c2.normal())) > 1e-9 ||
      std::fabs(c1.normal().dot(c2.normal())) > 1e-9)
    return Status::NotApplicable;
  Vec3 n = c0.cross(c1).normal();
  if (c2.dot(n) < 0) sz = -sz;
  Vec3 local = Matrix3d::worldToPlane(n).applyVector(c0);
  Point3 bo = blockOrigin(block_);
  Matrix3d linear = m;
  linear.m[0][3] = linear.m[1][3] = linear.m[2][3] = 0;
  normal_ = n;
  rotation_ = normalizeAngle(std::atan2(local.y, local.x));
  scale_ = {sx, sy, sz};
  position_ = o + linear.applyVector(bo);
  return Status::Ok;
}

Status BlockReference::appendAttribute(Attribute* attribute, ObjectId* out) {
  if (out) *out = {};
  if (!attribute) return Status::InvalidInput;
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (attribute->database()) return Status::AlreadyInDatabase;
  Database* db = database();
  if (!db) {
    pendingAttributes_.emplace_back(attribute);
    return Status::Ok;
  }
  attribute->setDatabaseDefaults(db);
  ObjectId id;
  if (Status s = db->addObject(attribute, this->id(), &id); s != Status::Ok) return s;
  attributes_.push_back(id.handle);
  if (out) *out = id;
  return Status::Ok;
}

void BlockReference::appendOwnedObjects() {
  Database* db = database();
  if (!db) return;
  for (auto& a : pendingAttributes_) {
    Attribute* at = a.release();
    at->setDatabaseDefaults(db);
    ObjectId id;
    if (db->addObject(at, this->id(), &id) == Status::Ok) {
      at->close();
      attributes_.push_back(id.handle);
    } else {
      delete at;
    }
  }
  pendingAttributes_.clear();
}

std::vector<ObjectId> BlockReference::attributeIds() const {
  assertRead();
  std::vector<ObjectId> r;
  if (Database* db = database())
    for (Handle h : attributes_)
      if (!db->isErased(ObjectId{db, h})) r.push_back({db, h});
  return r;
}

void BlockReference::setDatabaseDefaults(Database* db) {
  Entity::setDatabaseDefaults(db);
  if (!db || block_.db == db) return;
  std::string name;
  if (!block_.isNull() && host().isLive(block_.db)) name = block_.db->recordName(block_);
  block_ = name.empty() ? ObjectId{} : db->blockId(name);
}

Status BlockReference::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  Matrix3d now = m * blockTransform();
  if (Status s = setBlockTransform(now); s != Status::Ok) return s;
  if (Database* db = database())
    for (Handle h : attributes_) {
      Object* o = nullptr;
      if (db->open(ObjectId{db, h}, OpenMode::Write, o) == Status::Ok) {
        static_cast<Entity*>(o)->transformBy(m);
        o->close();
      }
    }
  for (auto& a : pendingAttributes_) a->transformBy(m);
  return Status::Ok;
}

BlockReference::Layout BlockReference::layout() const { return {}; }

// Block caches ---------------------------------------------------------------------------------------
//
// A block's extents (in block coordinates) and its picture are worked out once
// and kept until the database's change count moves, so nested references are
// measured and drawn in time linear in the drawing: a reference uses its
// block's cached box and picture instead of walking every nested level again.
// A picture holds at most kMaxPictureWork units of work, each operation one
// and each point one more (colour and pattern changes count like lines, so
// nested empty blocks cannot double them level by level); a nested reference
// that would go beyond it is drawn as its box, and the block whose picture
// was cut first says so in a notice. A reference drawn into a picture is
// bounded alike: every copy of an array counts, and the copies beyond the
// bound are drawn as the box around them. A block met again while its own
// cache is being built (a cycle that slipped past the append check) adds
// nothing.
//
// The caches are built innermost first, by a walk of the blocks below with
// a stack of its own (BlockCaches::bringUp): no drawing decides how deep the
// program's stack goes, and thousands of nested blocks are measured and
// drawn like a few.

namespace {

constexpr std::size_t kMaxPictureWork = 50000;
// Nesting depth for the walks that have no cache (pieces); the copies such a
// walk visits and the pieces it gives, and the entities an explode gives.
constexpr int kMaxPieceDepth = 32;
constexpr std::size_t kMaxPieces = 1000000;

struct PictureOp {
  // Dashes: the pattern of what follows, `dashes`, or the reference's when
  // `byBlock`.
  // Font: the face `gbk`, `bold`, `italic`.
  enum Kind { SetColor, Dashes, Font, Polyline, Polygon, Text } kind = Polyline;
  // SetColor: `color`, or the colour of the reference the picture is drawn
  // for (`ByBlock`), or that of the reference's layer (`LayerZero`: an
  // entity by layer on layer 0 takes the layer of the reference).
  enum Float : std::uint8_t { Fixed, ByBlock, LayerZero } floating = Fixed;
  Color color;
  std::vector<double> dashes;
  bool byBlock = false;
  // Polyline, polygon: its points; text: its position. A span of the
  // picture's `points`, so that a picture of many lines takes few blocks.
  std::uint32_t first = 0, count = 0;
  bool closed = false;
  bool bold = false, italic = false;
  Vec3 direction;
  double height = 0, widthFactor = 1;
  std::string gbk;
};

}  // namespace

struct BlockTableRecord::Cache {
  std::uint64_t extentsStamp = 0;
  bool hasExtents = false;
  Extents3d extents;
  std::uint64_t pictureStamp = 0;
  bool hasPicture = false;
  std::vector<PictureOp> picture;
  std::vector<Point3> points;
  // The picture's operations plus their points.
  std::size_t work = 0;
  // Whether the picture, or a nested one it replays, was cut at the bound.
  bool cut = false;
  bool busy = false;
};

BlockTableRecord::CacheSlot::CacheSlot() = default;
BlockTableRecord::CacheSlot::CacheSlot(const CacheSlot&) {}
BlockTableRecord::CacheSlot& BlockTableRecord::CacheSlot::operator=(const CacheSlot&) {
  cache.reset();
  return *this;
}
BlockTableRecord::CacheSlot::~CacheSlot() = default;

namespace {

thread_local int t_pieceDepth = 0;
thread_local std::size_t t_pieceCopies = 0;

struct DepthGuard {
  int& depth;
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
};

BlockTableRecord* recordOf(const ObjectId& block) {
  if (block.isNull() || !host().isLive(block.db)) return nullptr;
  return dynamic_cast<BlockTableRecord*>(block.db->peek(block));
}

template <class Slot>
BlockTableRecord::Cache& cacheOf(Slot& slot) {
  if (!slot.cache) slot.cache = std::make_unique<BlockTableRecord::Cache>();
  return *slot.cache;
}

// Whether the linear part maps each axis onto an axis: a box then maps onto
// a box exactly.
bool axisAligned(const Matrix3d& m) {
  for (int row = 0; row < 3; ++row) {
    int nonZero = 0;
    for (int col = 0; col < 3; ++col)
      if (std::fabs(m.m[row][col]) > 1e-12) ++nonZero;
    if (nonZero > 1) return false;
  }
  return true;
}

void addTransformedBox(Extents3d& out, const Extents3d& box, const Matrix3d& m) {
  if (box.isEmpty()) return;
  for (int i = 0; i < 8; ++i)
    out.add(m.apply({(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                     (i & 4) ? box.max.z : box.min.z}));
}

// The block's entities as clones (block coordinates), attribute definitions left out.
std::vector<std::unique_ptr<Entity>> entityCopies(Database* db, const std::vector<Handle>& handles) {
  std::vector<std::unique_ptr<Entity>> out;
  for (Handle h : handles) {
    auto* e = dynamic_cast<Entity*>(db->peek(h));
    if (!e || db->isErased(ObjectId{db, h}) || e->isKindOf(AttributeDefinition::desc())) continue;
    out.emplace_back(static_cast<Entity*>(e->clone()));
  }
  return out;
}

// Records what is drawn into it, for replay under a transform.
// Where the entities of a block that take their colour from around them
// get it: a colour, or (in a picture recorded into another picture) the
// reference that picture is drawn for.
struct ColourSource {
  PictureOp::Float floating = PictureOp::Fixed;
  Color color;
};
struct BlockColours {
  ColourSource byBlock, layerZero;
};

// The colours a picture recorded for no reference in particular leaves to it.
const BlockColours kLeftToTheReference{{PictureOp::ByBlock, {}}, {PictureOp::LayerZero, {}}};

bool onLayerZero(const Entity& e) {
  const ObjectId layer = HostPeek::layer(e);
  return layer.db && host().isLive(layer.db) && layer.db->recordName(layer) == "0";
}

// How an entity's colour follows the reference around it: by block, or by
// layer on layer 0; Fixed when it has a colour of its own.
PictureOp::Float floatingOf(const Entity& e) {
  const Color c = HostPeek::color(e);
  if (c.method() == Color::Method::ByBlock) return PictureOp::ByBlock;
  if (c.method() == Color::Method::ByLayer && onLayerZero(e)) return PictureOp::LayerZero;
  return PictureOp::Fixed;
}

ColourSource sourceFor(PictureOp::Float floating, const BlockColours& around, const Color& own) {
  if (floating == PictureOp::ByBlock) return around.byBlock;
  if (floating == PictureOp::LayerZero) return around.layerZero;
  return {PictureOp::Fixed, own};
}

// The colours a reference hands to its block's entities, the reference
// itself placed in `around`: its own colour to those by block, its layer's
// to those by layer on layer 0 (each the reference's surroundings' again
// when the reference takes its own from them).
BlockColours coloursOf(const Entity& ref, const BlockColours& around) {
  BlockColours c;
  c.byBlock = sourceFor(floatingOf(ref), around, geom::shownColor(ref));
  c.layerZero = onLayerZero(ref) ? around.layerZero : ColourSource{PictureOp::Fixed, geom::layerColour(ref)};
  return c;
}

// A reference in model space or a layout: by block there is white/black
// (7), as for any entity, and layer 0 is layer 0.
BlockColours coloursOf(const Entity& ref) {
  return coloursOf(ref, {{PictureOp::Fixed, Color::fromIndex(7)}, {PictureOp::Fixed, geom::layerColour(ref)}});
}

class Recorder : public DrawContext {
 public:
  explicit Recorder(BlockTableRecord::Cache& cache) : cache_(cache) {}
  // The colour the next entity shows (`shown`) is recorded as left to the
  // reference when the entity takes it from around it.
  void entityColour(PictureOp::Float floating, const Color& shown) {
    floating_ = floating;
    shown_ = shown;
  }
  void setColor(const Color& color) override {
    PictureOp op;
    op.kind = PictureOp::SetColor;
    op.color = color;
    if (floating_ != PictureOp::Fixed && color == shown_) op.floating = floating_;
    push(std::move(op));
  }
  void setColorFrom(const ColourSource& source) {
    PictureOp op;
    op.kind = PictureOp::SetColor;
    op.color = source.color;
    op.floating = source.floating;
    push(std::move(op));
  }
  void setDashes(std::vector<double> dashes) override {
    PictureOp op;
    op.kind = PictureOp::Dashes;
    op.dashes = std::move(dashes);
    push(std::move(op));
  }
  void setTextFont(const std::string& face, bool bold, bool italic) override {
    PictureOp op;
    op.kind = PictureOp::Font;
    op.gbk = face;
    op.bold = bold;
    op.italic = italic;
    push(std::move(op));
  }
  // What follows takes the pattern of the reference the picture is drawn for.
  void setDashesByBlock() {
    PictureOp op;
    op.kind = PictureOp::Dashes;
    op.byBlock = true;
    push(std::move(op));
  }
  // The entity's pattern, or the reference's when by block.
  void setDashesOf(const Entity& e) {
    if (auto own = geom::linetypeDashes(e)) setDashes(std::move(*own));
    else setDashesByBlock();
  }
  void polyline(const std::vector<Point3>& points, bool closed) override {
    add(PictureOp::Polyline, points, closed);
  }
  void polygon(const std::vector<Point3>& points) override { add(PictureOp::Polygon, points, true); }
  void text(const Point3& position, const Vec3& direction, double height, double widthFactor,
            const std::string& gbk) override {
    PictureOp op;
    op.kind = PictureOp::Text;
    op.direction = direction;
    op.height = height;
    op.widthFactor = widthFactor;
    op.gbk = gbk;
    push(std::move(op), &position, 1);
  }

 private:
  // A colour, pattern or font that is set again before anything is drawn
  // takes the place of the one before.
  void push(PictureOp&& op, const Point3* points = nullptr, std::size_t count = 0) {
    const bool state = op.kind == PictureOp::SetColor || op.kind == PictureOp::Dashes || op.kind == PictureOp::Font;
    if (state && !cache_.picture.empty() && cache_.picture.back().kind == op.kind) {
      cache_.picture.back() = std::move(op);
      return;
    }
    op.first = static_cast<std::uint32_t>(cache_.points.size());
    op.count = static_cast<std::uint32_t>(count);
    cache_.points.insert(cache_.points.end(), points, points + count);
    cache_.work += 1 + count;
    cache_.picture.push_back(std::move(op));
  }
  void add(PictureOp::Kind kind, const std::vector<Point3>& points, bool closed) {
    PictureOp op;
    op.kind = kind;
    op.closed = closed;
    push(std::move(op), points.data(), points.size());
  }
  BlockTableRecord::Cache& cache_;
  PictureOp::Float floating_ = PictureOp::Fixed;
  Color shown_;
};

// Replays a block's picture placed by m. Entities by block take `byBlock`,
// the pattern of the reference; when that is by block itself (a picture
// recorded into another picture), the recorder keeps it so.
void replay(const BlockTableRecord::Cache& picture, const Matrix3d& m, DrawContext& ctx,
            const std::optional<std::vector<double>>& byBlock, const BlockColours& colours) {
  std::vector<Point3> points;
  for (const PictureOp& op : picture.picture) {
    const Point3* own = picture.points.data() + op.first;
    switch (op.kind) {
      case PictureOp::SetColor: {
        const ColourSource source = sourceFor(op.floating, colours, op.color);
        if (source.floating == PictureOp::Fixed) ctx.setColor(source.color);
        else if (auto* recorder = dynamic_cast<Recorder*>(&ctx)) recorder->setColorFrom(source);
        else ctx.setColor(op.color);
        break;
      }
      case PictureOp::Dashes:
        if (!op.byBlock) ctx.setDashes(op.dashes);
        else if (byBlock) ctx.setDashes(*byBlock);
        else if (auto* recorder = dynamic_cast<Recorder*>(&ctx)) recorder->setDashesByBlock();
        break;
      case PictureOp::Font:
        ctx.setTextFont(op.gbk, op.bold, op.italic);
        break;
      case PictureOp::Polyline:
      case PictureOp::Polygon:
        points.clear();
        for (std::uint32_t i = 0; i < op.count; ++i) points.push_back(m.apply(own[i]));
        if (op.kind == PictureOp::Polyline) ctx.polyline(points, op.closed);
        else ctx.polygon(points);
        break;
      case PictureOp::Text: {
        const Vec3 along = m.applyVector(op.direction);
        const Vec3 up = m.applyVector(Vec3(-op.direction.y, op.direction.x, 0));
        const double alongLength = along.length(), upLength = up.length();
        if (alongLength <= 0 || upLength <= 0) break;
        if (op.count == 0) break;
        ctx.text(m.apply(own[0]), along.normal(), op.height * upLength,
                 op.widthFactor * alongLength / upLength, op.gbk);
        break;
      }
    }
  }
}

void boxOutline(const Extents3d& box, const Matrix3d& m, DrawContext& ctx) {
  if (box.isEmpty()) return;
  const double z = box.min.z;
  ctx.polyline({m.apply({box.min.x, box.min.y, z}), m.apply({box.max.x, box.min.y, z}),
                m.apply({box.max.x, box.max.y, z}), m.apply({box.min.x, box.max.y, z})},
               true);
}

// Passes what is drawn on to another context and counts its work as a
// picture counts its own (Recorder): a reference drawn straight into a
// picture is held to the same bound.
class WorkCounter : public DrawContext {
 public:
  explicit WorkCounter(DrawContext& to) : to_(to) {}
  std::size_t work = 0;
  void setColor(const Color& color) override {
    state(PictureOp::SetColor);
    to_.setColor(color);
  }
  void setDashes(std::vector<double> dashes) override {
    state(PictureOp::Dashes);
    to_.setDashes(std::move(dashes));
  }
  std::vector<double> dashes() const override { return to_.dashes(); }
  void setTextFont(const std::string& face, bool bold, bool italic) override {
    state(PictureOp::Font);
    to_.setTextFont(face, bold, italic);
  }
  void polyline(const std::vector<Point3>& points, bool closed) override {
    drawn(points.size());
    to_.polyline(points, closed);
  }
  void polygon(const std::vector<Point3>& points) override {
    drawn(points.size());
    to_.polygon(points);
  }
  void text(const Point3& position, const Vec3& direction, double height, double widthFactor,
            const std::string& gbk) override {
    drawn(1);
    to_.text(position, direction, height, widthFactor, gbk);
  }

 private:
  // A state set again before anything is drawn takes the place of the one before.
  void state(PictureOp::Kind kind) {
    if (last_ != kind) ++work;
    last_ = kind;
  }
  void drawn(std::size_t points) {
    work += 1 + points;
    last_ = PictureOp::Polyline;
  }
  DrawContext& to_;
  PictureOp::Kind last_ = PictureOp::Polyline;
};

// The copies a reference places, by index, row by row: copy i at row
// i / columns and column i % columns, moved along the reference's turned
// axes from the first.
struct Copies {
  Matrix3d base;   // the block transform: the first copy
  Matrix3d frame;  // the axes the spacings run along
  std::uint64_t rows = 1, columns = 1;
  double rowSpacing = 0, columnSpacing = 0;

  std::uint64_t count() const { return rows * columns; }
  Vec3 offset(std::uint64_t row, std::uint64_t column) const {
    return frame.applyVector(
        {static_cast<double>(column) * columnSpacing, static_cast<double>(row) * rowSpacing, 0});
  }
  Matrix3d at(std::uint64_t i) const { return Matrix3d::translation(offset(i / columns, i % columns)) * base; }
  // The first and last copies of the first and last rows: the copies differ
  // by moves that grow with row and column, so every copy's box lies
  // within the box of these.
  std::vector<std::uint64_t> corners() const {
    std::vector<std::uint64_t> r{0, columns - 1, (rows - 1) * columns, rows * columns - 1};
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
  }
  // The box around copies `first` on of a block's box, in the block
  // coordinates of the first copy (drawn through `base`).
  Extents3d boxFrom(std::uint64_t first, const Extents3d& block) const {
    Extents3d out;
    if (block.isEmpty() || first >= count()) return out;
    const std::uint64_t row = first / columns;
    // Past the first of them, whole rows follow.
    const std::uint64_t column = row + 1 < rows ? 0 : first % columns;
    const Matrix3d toBlock = base.inverse();
    for (std::uint64_t r : {row, rows - 1})
      for (std::uint64_t c : {column, columns - 1}) {
        const Vec3 v = toBlock.applyVector(offset(r, c));
        out.add(block.min + v);
        out.add(block.max + v);
      }
    return out;
  }
};

}  // namespace

// The cached extents and pictures of blocks; the friend of both classes.
struct BlockCaches {
  static Extents3d extents(const ObjectId& block);
  static const BlockTableRecord::Cache* picture(const ObjectId& block);
  static Copies copiesOf(const BlockReference& ref);
  // A reference's copies, bounded as a picture is.
  static void draw(const BlockReference& ref, DrawContext& ctx);

 private:
  // Brings the cache of the block and of every block below it up to date
  // (the pictures too when asked), innermost first.
  static void bringUp(const ObjectId& block, bool pictures);
  static bool upToDate(const ObjectId& block, BlockTableRecord& rec, bool pictures);
  static void measure(const ObjectId& block, BlockTableRecord& rec);
  static void record(const ObjectId& block, BlockTableRecord& rec);
  static void say(const ObjectId& block);
};

namespace {
Extents3d blockExtents(const ObjectId& block) { return BlockCaches::extents(block); }
const BlockTableRecord::Cache* blockPicture(const ObjectId& block) { return BlockCaches::picture(block); }
}  // namespace

Copies BlockCaches::copiesOf(const BlockReference& ref) {
  const BlockReference::Layout layout = ref.layout();
  Copies c;
  c.base = ref.blockTransform();
  // Spacing runs along the rotated axes of the insert, unscaled.
  c.frame = Matrix3d::planeToWorld(ref.normal_) * Matrix3d::rotation(ref.rotation_, {0, 0, 1});
  c.rows = static_cast<std::uint64_t>(std::max(1, layout.rows));
  c.columns = static_cast<std::uint64_t>(std::max(1, layout.columns));
  c.rowSpacing = layout.rowSpacing;
  c.columnSpacing = layout.columnSpacing;
  return c;
}

bool BlockCaches::upToDate(const ObjectId& block, BlockTableRecord& rec, bool pictures) {
  const BlockTableRecord::Cache* c = rec.cache_.cache.get();
  const std::uint64_t stamp = block.db->changeCount();
  return c && c->hasExtents && c->extentsStamp == stamp &&
         (!pictures || (c->hasPicture && c->pictureStamp == stamp));
}

void BlockCaches::bringUp(const ObjectId& block, bool pictures) {
  BlockTableRecord* root = recordOf(block);
  if (!root || upToDate(block, *root, pictures) || cacheOf(root->cache_).busy) return;
  // Depth first with a stack of its own; a block is finished once every
  // block it inserts is, so `order` has the innermost first.
  struct Visit {
    ObjectId id;
    BlockTableRecord* rec;
    std::size_t next = 0;
  };
  std::vector<Visit> path{{block, root}}, order;
  std::unordered_set<const BlockTableRecord*> seen{root};
  while (!path.empty()) {
    Visit& at = path.back();
    if (at.next == at.rec->entities_.size()) {
      order.push_back(at);
      path.pop_back();
      continue;
    }
    const Handle h = at.rec->entities_[at.next++];
    auto* ref = dynamic_cast<BlockReference*>(at.id.db->peek(h));
    if (!ref || ref->isErased()) continue;
    BlockTableRecord* inner = recordOf(ref->block_);
    if (!inner || upToDate(ref->block_, *inner, pictures) || cacheOf(inner->cache_).busy ||
        !seen.insert(inner).second)
      continue;
    path.push_back({ref->block_, inner});
  }
  // Every block of the walk is being built until it is done: one met again
  // through a cycle adds nothing, as the blocks around a cycle's start did
  // when the caches were built by recursion.
  for (const Visit& v : order) cacheOf(v.rec->cache_).busy = true;
  for (const Visit& v : order) {
    BlockTableRecord::Cache& cache = cacheOf(v.rec->cache_);
    const std::uint64_t stamp = v.id.db->changeCount();
    if (!cache.hasExtents || cache.extentsStamp != stamp) measure(v.id, *v.rec);
    if (pictures && (!cache.hasPicture || cache.pictureStamp != stamp)) record(v.id, *v.rec);
    cache.busy = false;
  }
}

Extents3d BlockCaches::extents(const ObjectId& block) {
  BlockTableRecord* rec = recordOf(block);
  if (!rec) return {};
  BlockTableRecord::Cache& cache = cacheOf(rec->cache_);
  if (!(cache.hasExtents && cache.extentsStamp == block.db->changeCount())) {
    if (cache.busy) return {};
    bringUp(block, false);
  }
  return cache.hasExtents ? cache.extents : Extents3d();
}

const BlockTableRecord::Cache* BlockCaches::picture(const ObjectId& block) {
  BlockTableRecord* rec = recordOf(block);
  if (!rec) return nullptr;
  BlockTableRecord::Cache& cache = cacheOf(rec->cache_);
  if (!(cache.hasPicture && cache.pictureStamp == block.db->changeCount())) {
    if (cache.busy) return nullptr;
    bringUp(block, true);
  }
  return cache.hasPicture ? &cache : nullptr;
}

// The blocks below are measured: nested references take their boxes.
void BlockCaches::measure(const ObjectId& block, BlockTableRecord& rec) {
  BlockTableRecord::Cache& cache = cacheOf(rec.cache_);
  Extents3d out;
  for (auto& e : entityCopies(block.db, rec.entities_)) {
    Extents3d x;
    if (e->geomExtents(x) == Status::Ok) out.add(x);
  }
  cache.extents = out;
  cache.extentsStamp = block.db->changeCount();
  cache.hasExtents = true;
}

// The blocks below are pictured: nested references replay their pictures.
void BlockCaches::record(const ObjectId& block, BlockTableRecord& rec) {
  BlockTableRecord::Cache& cache = cacheOf(rec.cache_);
  cache.picture.clear();
  cache.points.clear();
  cache.work = 0;
  cache.cut = false;
  bool nestedCut = false;
  Recorder recorder(cache);
  for (auto& e : entityCopies(block.db, rec.entities_)) {
    recorder.setDashesOf(*e);
    auto* nested = dynamic_cast<BlockReference*>(e.get());
    if (!nested) {
      recorder.entityColour(floatingOf(*e), geom::shownColor(*e));
      e->draw(recorder);
      recorder.entityColour(PictureOp::Fixed, {});
      continue;
    }
    const BlockTableRecord::Cache* inner = blockPicture(nested->blockTableRecord());
    if (!inner) continue;
    const std::optional<std::vector<double>> nestedDashes = geom::linetypeDashes(*nested);
    const Copies copies = copiesOf(*nested);
    // Copies of an empty picture draw nothing (their box only beyond the bound).
    const std::uint64_t count = inner->picture.empty() ? 1 : copies.count();
    for (std::uint64_t i = 0; i < count; ++i) {
      if (cache.work + inner->work > kMaxPictureWork) {
        cache.cut = true;
        boxOutline(copies.boxFrom(i, blockExtents(nested->blockTableRecord())), copies.base, recorder);
        break;
      }
      nestedCut = nestedCut || inner->cut;
      replay(*inner, copies.at(i), recorder, nestedDashes, coloursOf(*nested, kLeftToTheReference));
    }
  }
  // Said once, by the innermost block cut: the blocks around it are cut
  // because of it.
  if (cache.cut && !nestedCut) say(block);
  cache.cut = cache.cut || nestedCut;
  cache.pictureStamp = block.db->changeCount();
  cache.hasPicture = true;
}

void BlockCaches::say(const ObjectId& block) {
  os::notice("block \"" + os::to_utf8(os::from_gbk(block.db->recordName(block))) + "\": its picture was cut at " +
             std::to_string(kMaxPictureWork) +
             " drawing operations; the nested blocks beyond are drawn as their boxes");
}

// Direct entities are placed first and drawn at the drawing's scale; nested
// references replay their blocks' pictures, as a picture of the block does,
// within the same bound. A further copy of an array is drawn when what is
// drawn so far and the work of the first copy stay within the bound; the
// copies beyond are drawn as the box around them, and said.
void BlockCaches::draw(const BlockReference& ref, DrawContext& ctx) {
  BlockTableRecord* rec = recordOf(ref.block_);
  if (!rec) return;
  // The reference's own pattern, which its entities by block take.
  const std::vector<double> own = ctx.dashes();
  const Copies copies = copiesOf(ref);
  const std::vector<std::unique_ptr<Entity>> entities = entityCopies(ref.block_.db, rec->entities_);
  if (entities.empty()) return;
  WorkCounter counted(ctx);
  const BlockColours colours = coloursOf(ref);
  std::size_t perCopy = 0;
  bool cut = false, nestedCut = false;
  for (std::uint64_t i = 0; i < copies.count(); ++i) {
    if (i == 1) perCopy = std::max<std::size_t>(1, counted.work);
    if (i > 0 && counted.work + perCopy > kMaxPictureWork) {
      counted.setDashes(own);
      boxOutline(copies.boxFrom(i, blockExtents(ref.block_)), copies.base, counted);
      os::notice("block \"" + os::to_utf8(os::from_gbk(ref.block_.db->recordName(ref.block_))) + "\": its array of " +
                 std::to_string(copies.rows) + " x " + std::to_string(copies.columns) + " copies was cut at " +
                 std::to_string(kMaxPictureWork) + " drawing operations after " + std::to_string(i) +
                 " copies; the copies beyond are drawn as the box around them");
      break;
    }
    const Matrix3d m = copies.at(i);
    for (const auto& e : entities) {
      const std::vector<double> dashes = geom::linetypeDashes(*e).value_or(own);
      auto* nested = dynamic_cast<const BlockReference*>(e.get());
      if (!nested) {
        std::unique_ptr<Entity> placed(static_cast<Entity*>(e->clone()));
        counted.setDashes(dashes);
        if (const PictureOp::Float floating = floatingOf(*e); floating != PictureOp::Fixed)
          placed->setColor(sourceFor(floating, colours, {}).color);
        if (placed->transformBy(m) == Status::Ok) placed->draw(counted);
        continue;
      }
      const BlockTableRecord::Cache* inner = blockPicture(nested->block_);
      if (!inner) continue;
      const Copies nestedCopies = copiesOf(*nested);
      // Copies of an empty picture draw nothing (their box only beyond the bound).
      const std::uint64_t nestedCount = inner->picture.empty() ? 1 : nestedCopies.count();
      for (std::uint64_t j = 0; j < nestedCount; ++j) {
        counted.setDashes(dashes);
        if (counted.work + inner->work > kMaxPictureWork) {
          cut = true;
          boxOutline(nestedCopies.boxFrom(j, blockExtents(nested->block_)), m * nestedCopies.base, counted);
          break;
        }
        nestedCut = nestedCut || inner->cut;
        replay(*inner, m * nestedCopies.at(j), counted, dashes, coloursOf(*nested, colours));
      }
    }
  }
  // Said as a picture of the block says it (once: the same words).
  if (cut && !nestedCut) say(ref.block_);
}

bool BlockReference::blockReaches(const ObjectId& from, const ObjectId& target) {
  if (from.isNull() || target.isNull() || from.db != target.db || !host().isLive(from.db)) return false;
  Database* db = from.db;
  if (from.handle == target.handle) return true;
  // A block no reference has named is inserted by no block.
  if (auto* goal = dynamic_cast<BlockTableRecord*>(db->peek(target)); goal && !goal->inserted_) return false;
  std::vector<Handle> stack{from.handle};
  std::unordered_set<Handle> seen;
  while (!stack.empty()) {
    const Handle h = stack.back();
    stack.pop_back();
    if (h == target.handle) return true;
    if (!seen.insert(h).second) continue;
    auto* rec = dynamic_cast<BlockTableRecord*>(db->peek(h));
    if (!rec) continue;
    for (Handle e : rec->entities_) {
      auto* ref = dynamic_cast<BlockReference*>(db->peek(e));
      if (ref && !db->isErased(ObjectId{db, e}) && ref->block_.db == db) stack.push_back(ref->block_.handle);
    }
  }
  return false;
}

void BlockReference::placedEntities(std::vector<std::unique_ptr<Entity>>& out,
                                    const Matrix3d& extra) const {
  if (block_.isNull() || !host().isLive(block_.db)) return;
  Database* db = block_.db;
  auto* rec = dynamic_cast<BlockTableRecord*>(db->peek(block_));
  if (!rec) return;
  Object* o = nullptr;
  bool opened = db->open(block_, OpenMode::Read, o) == Status::Ok;
  std::vector<ObjectId> ids = rec->entityIds();
  if (opened) o->close();
  for (const ObjectId& id : ids) {
    auto* e = dynamic_cast<Entity*>(db->peek(id));
    if (!e || e->isKindOf(AttributeDefinition::desc())) continue;
    std::unique_ptr<Entity> c(static_cast<Entity*>(e->clone()));
    if (c->transformBy(extra) == Status::Ok) out.push_back(std::move(c));
  }
}

Status BlockReference::geomExtents(Extents3d& out) const {
  assertRead();
  out = Extents3d();
  BlockTableRecord* rec = recordOf(block_);
  if (rec) {
    const Extents3d box = blockExtents(block_);
    // The outer copies of an array bound all of them.
    const Copies copies = BlockCaches::copiesOf(*this);
    for (std::uint64_t i : copies.corners()) {
      const Matrix3d m = copies.at(i);
      if (axisAligned(m)) {
        addTransformedBox(out, box, m);
        continue;
      }
      // Turned placements: the direct entities exactly, nested references by
      // their cached boxes.
      for (auto& e : entityCopies(block_.db, rec->entities_)) {
        if (auto* nested = dynamic_cast<BlockReference*>(e.get())) {
          const Extents3d inner = blockExtents(nested->block_);
          const Copies nestedCopies = BlockCaches::copiesOf(*nested);
          for (std::uint64_t j : nestedCopies.corners()) addTransformedBox(out, inner, m * nestedCopies.at(j));
          continue;
        }
        Extents3d x;
        if (e->transformBy(m) == Status::Ok && e->geomExtents(x) == Status::Ok) out.add(x);
      }
    }
  }
  if (out.isEmpty()) out.add(position_);
  return Status::Ok;
}

Status BlockReference::explode(std::vector<std::unique_ptr<Entity>>& out) const {
  assertRead();
  out.clear();
  const Copies copies = BlockCaches::copiesOf(*this);
  // An array whose copies would bring more entities than the bound is
  // refused whole (a part of it would not stand for the reference).
  const BlockTableRecord* rec = recordOf(block_);
  const std::size_t each = rec ? std::max<std::size_t>(1, rec->entities_.size()) : 1;
  if (copies.count() > kMaxPieces / each) return Status::InvalidInput;
  for (std::uint64_t i = 0; i < copies.count(); ++i) placedEntities(out, copies.at(i));
  return Status::Ok;
}

Matrix3d BlockReference::ecs() const { return Matrix3d::planeToWorld(normal_); }

void BlockReference::draw(DrawContext& ctx) const {
  // The reference's own pattern, which its entities by block take.
  const std::vector<double> own = ctx.dashes();
  BlockCaches::draw(*this, ctx);
  ctx.setDashes(own);
  if (Database* db = database())
    for (Handle h : attributes_)
      if (auto* a = dynamic_cast<Attribute*>(db->peek(h)); a && !a->isErased()) {
        Object* o = nullptr;
        bool opened = db->open(a->id(), OpenMode::Read, o) == Status::Ok;
        if (!a->isInvisible()) a->draw(ctx);
        if (opened) o->close();
      }
}

void BlockReference::pieces(std::vector<Piece>& out) const {
  if (t_pieceDepth >= kMaxPieceDepth) {
    os::notice("block references nested deeper than " + std::to_string(kMaxPieceDepth) +
               " levels: the levels beyond are left out of selection and intersections");
    return;
  }
  if (t_pieceDepth == 0) t_pieceCopies = 0;
  if (out.size() >= kMaxPieces) return;
  DepthGuard depth(t_pieceDepth);
  // Copies are counted over the whole walk, nested arrays too.
  const Copies copies = BlockCaches::copiesOf(*this);
  for (std::uint64_t i = 0; i < copies.count() && t_pieceCopies < kMaxPieces; ++i) {
    ++t_pieceCopies;
    std::vector<std::unique_ptr<Entity>> es;
    placedEntities(es, copies.at(i));
    if (es.empty()) return;  // no copy gives anything
    for (auto& e : es) {
      if (out.size() >= kMaxPieces) return;
      e->pieces(out);
    }
  }
}

// Multiple inserts -----------------------------------------------------------------------------------

MInsertBlock::MInsertBlock(const Point3& position, const ObjectId& block, int columns, int rows,
                           double columnSpacing, double rowSpacing)
    : BlockReference(position, block), columns_(std::max(1, columns)), rows_(std::max(1, rows)),
      columnSpacing_(columnSpacing), rowSpacing_(rowSpacing) {}

QBCAD_GETTER(MInsertBlock, int, columns, columns_)
QBCAD_GETTER(MInsertBlock, int, rows, rows_)
QBCAD_GETTER(MInsertBlock, double, columnSpacing, columnSpacing_)
QBCAD_SETTER(MInsertBlock, double, setColumnSpacing, columnSpacing_)
QBCAD_GETTER(MInsertBlock, double, rowSpacing, rowSpacing_)
QBCAD_SETTER(MInsertBlock, double, setRowSpacing, rowSpacing_)

Status MInsertBlock::setColumns(int n) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (n < 1) return Status::InvalidInput;
  columns_ = n;
  return Status::Ok;
}

Status MInsertBlock::setRows(int n) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (n < 1) return Status::InvalidInput;
  rows_ = n;
  return Status::Ok;
}

BlockReference::Layout MInsertBlock::layout() const {
  return {rows_, columns_, rowSpacing_, columnSpacing_};
}

namespace geom {

std::optional<std::vector<double>> linetypeDashes(const Entity& e) {
  ObjectId lt = HostPeek::linetype(e);
  if (lt.isNull() || !lt.db || detail::equalNoCase(lt.db->recordName(lt), "ByLayer")) {
    const ObjectId layerId = HostPeek::layer(e);
    if (!layerId.db) return std::vector<double>();
    auto* layer = dynamic_cast<LayerTableRecord*>(layerId.db->peek(layerId));
    if (!layer) return std::vector<double>();
    detail::ReadScope scope(*layerId.db, layerId);
    lt = layer->linetypeId();
  } else if (detail::equalNoCase(lt.db->recordName(lt), "ByBlock")) {
    return std::nullopt;
  }
  if (!lt.db) return std::vector<double>();
  auto* rec = dynamic_cast<LinetypeTableRecord*>(lt.db->peek(lt));
  if (!rec) return std::vector<double>();
  detail::ReadScope scope(*lt.db, lt);
  const double scale = HostPeek::linetypeScale(e) * lt.db->ltscale();
  std::vector<double> dashes;
  for (int i = 0; i < rec->numDashes(); ++i) dashes.push_back(rec->dashLengthAt(i) * scale);
  return dashes;
}

}  // namespace geom

}  // namespace cad
