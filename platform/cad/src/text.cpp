/*
 * Implements a single-line text entity holding position, alignment point, style id, height, width
 * factor, rotation and plane normal. The box that outlines and extents rely on comes from the text
 * engine, using the style record's fonts with the entity's own height and width factor.
 * adjustAlignment moves the insertion position relative to the alignment point according to the
 * justification modes. transformBy maps the text's direction and up vectors, rebuilding height,
 * width factor, normal and rotation from them. Attribute classes may carry an MText; once set, it
 * takes over outlines and drawing.
 */
#include "cad/text.h"

#include <cmath>

#include "cad/blocks.h"
#include "cad/database.h"
#include "cad/host.h"
#include "cad/symbols.h"
#include "geom_internal.h"
#include "internal.h"

namespace cad {

QBCAD_DEFINE_CLASS(Text, Entity, "TEXT")

ObjectId HostPeek::style(const Text& t) { return t.style_; }

// A height of zero or less falls back to 2.5, and heightSet_ records whether a real height was
// given.
Text::Text(const Point3& position, const std::string& text, const ObjectId& style, double height,
           double rotation)
    : position_(position), text_(text), style_(style), height_(height > 0 ? height : 2.5),
      rotation_(rotation), heightSet_(height > 0) {}

QBCAD_GETTER(Text, Point3, position, position_)
QBCAD_SETTER(Text, const Point3&, setPosition, position_)
QBCAD_GETTER(Text, Point3, alignmentPoint, alignment_)
QBCAD_GETTER(Text, bool, hasAlignmentPoint, alignmentSet_)

Status Text::setAlignmentPoint(const Point3& p) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  alignment_ = p;
  alignmentSet_ = true;
  return Status::Ok;
}
QBCAD_GETTER(Text, double, height, height_)
QBCAD_GETTER(Text, double, rotation, rotation_)
QBCAD_SETTER(Text, double, setRotation, rotation_)
QBCAD_GETTER(Text, double, widthFactor, widthFactor_)
QBCAD_GETTER(Text, double, oblique, oblique_)
QBCAD_SETTER(Text, double, setOblique, oblique_)
QBCAD_GETTER(Text, int, horizontalMode, hmode_)
QBCAD_GETTER(Text, int, verticalMode, vmode_)
QBCAD_GETTER(Text, std::string, textString, text_)
QBCAD_SETTER(Text, const std::string&, setTextString, text_)
QBCAD_GETTER(Text, ObjectId, textStyle, style_)
QBCAD_GETTER(Text, Vec3, normal, normal_)
QBCAD_GETTER(Text, double, thickness, thickness_)
QBCAD_SETTER(Text, double, setThickness, thickness_)
QBCAD_GETTER(Text, bool, isMirroredInX, mirrorX_)
QBCAD_SETTER(Text, bool, mirrorInX, mirrorX_)
QBCAD_GETTER(Text, bool, isMirroredInY, mirrorY_)
QBCAD_SETTER(Text, bool, mirrorInY, mirrorY_)

Status Text::setHeight(double h) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!(h > 0)) return Status::InvalidInput;
  height_ = h;
  heightSet_ = true;
  return Status::Ok;
}

Status Text::setWidthFactor(double f) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!(f > 0)) return Status::InvalidInput;
  widthFactor_ = f;
  return Status::Ok;
}

QBCAD_RANGE_SETTER(Text, int, setHorizontalMode, hmode_, Left, Fit)

QBCAD_RANGE_SETTER(Text, int, setVerticalMode, vmode_, Base, Top)

Status Text::setTextStyle(const ObjectId& style) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (style.isNull() || !detail::hostAvailable() || !host().isLive(style.db)) return Status::InvalidInput;
  if (database() && style.db != database()) return Status::WrongDatabase;
  const ClassInfo* c = style.db->classOf(style);
  if (!c || !c->isDerivedFrom(TextStyleTableRecord::desc())) return Status::InvalidInput;
  style_ = style;
  return Status::Ok;
}

Status Text::setNormal(const Vec3& n) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (n.isZero()) return Status::InvalidInput;
  // Stored as a unit vector; a zero vector is refused above.
  normal_ = n.normal();
  return Status::Ok;
}

bool Text::isDefaultAlignment() const {
  assertRead();
  return hmode_ == Left && vmode_ == Base;
}

// The rotation angle is measured in the plane of normal_ and mapped to world coordinates.
Vec3 Text::direction() const {
  return Matrix3d::planeToWorld(normal_).applyVector({std::cos(rotation_), std::sin(rotation_), 0});
}

// Fonts come from the style record when it resolves, but this entity's height and width factor
// replace the style's values.
void Text::measure(double& width, double& height) const {
  TextStyleSpec spec;
  if (!style_.isNull() && detail::hostAvailable() && host().isLive(style_.db))
    if (auto* rec = dynamic_cast<TextStyleTableRecord*>(style_.db->peek(style_)))
      spec = HostPeek::textStyle(*rec);
  spec.textSize = height_;
  spec.xScale = widthFactor_;
  TextEngine().extents(spec, text_, -1, false, width, height);
}

// Moves position_ so the measured box sits relative to alignment_. With w = 10 and height 2.5,
// Right with Top gives position = alignment − 10·direction − 2.5·up. Middle centers on both axes
// and ignores the vertical mode. The vertical offset uses height_, not the measured height.
Status Text::adjustAlignment(Database*) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (hmode_ == Left && vmode_ == Base) return Status::Ok;
  if (hmode_ == Aligned || hmode_ == Fit) return Status::Ok;  // two-point base line kept
  double w, h;
  measure(w, h);
  h = height_;
  double dx = 0, dy = 0;
  switch (hmode_) {
    case Center: dx = -w / 2; break;
    case Right: dx = -w; break;
    case Middle: dx = -w / 2; dy = -h / 2; break;
    default: break;
  }
  if (hmode_ != Middle) {
    if (vmode_ == VMiddle) dy = -h / 2;
    else if (vmode_ == Top) dy = -h;
  }
  Vec3 d = direction();
  Vec3 up = normal_.normal().cross(d).normal();
  position_ = alignment_ + d * dx + up * dy;
  return Status::Ok;
}

const MText* Text::multilineText() const {
  assertRead();
  return multiline_.get();
}

Status Text::setMultilineText(const MText* text) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Only attribute definitions and attributes may carry multiline text. The input is cloned, so
  // the caller keeps its object, and a null pointer clears it.
  if (!isKindOf(AttributeDefinition::desc()) && !isKindOf(Attribute::desc())) return Status::NotApplicable;
  multiline_.reset(text ? static_cast<MText*>(text->clone()) : nullptr);
  return Status::Ok;
}

void Text::setDatabaseDefaults(Database* db) {
  Entity::setDatabaseDefaults(db);
  if (!db) return;
  // A multiline text styled from another database is replaced by a clone set up for this one.
  if (multiline_ && multiline_->textStyle().db != db) {
    std::shared_ptr<MText> m(static_cast<MText*>(multiline_->clone()));
    m->setDatabaseDefaults(db);
    multiline_ = std::move(m);
  }
  // A style from another database is matched by record name, falling back to db's current text
  // style. A style named "NOTES" maps to this database's "NOTES" when it exists.
  if (style_.isNull() || style_.db != db) {
    std::string name;
    if (!style_.isNull() && detail::hostAvailable() && host().isLive(style_.db))
      name = style_.db->recordName(style_);
    ObjectId mapped = name.empty() ? ObjectId{} : db->textStyleId(name);
    style_ = mapped.isNull() ? db->textstyle() : mapped;
  }
}

Status Text::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  Vec3 d = direction();
  Vec3 up = normal_.normal().cross(d).normal();
  Vec3 d2 = m.applyVector(d), up2 = m.applyVector(up);
  if (d2.isZero() || up2.isZero()) return Status::Degenerate;
  Vec3 n2 = d2.cross(up2).normal();
  if (n2.isZero()) return Status::Degenerate;
  position_ = m.apply(position_);
  alignment_ = m.apply(alignment_);
  // A uniform scale of 2 doubles both vector lengths, leaving the width factor unchanged and
  // doubling the height. Stretching only along the text direction raises the width factor instead.
  widthFactor_ *= d2.length() / up2.length();
  height_ *= up2.length();
  thickness_ *= m.applyVector(normal_).length();
  normal_ = n2;
  Vec3 local = Matrix3d::worldToPlane(n2).applyVector(d2);
  rotation_ = normalizeAngle(std::atan2(local.y, local.x));
  if (multiline_) {
    std::shared_ptr<MText> copy(static_cast<MText*>(multiline_->clone()));
    // The multiline copy replaces the old one only when its own transform succeeds. The text
    // itself is transformed either way and still returns Ok.
    if (copy->transformBy(m) == Status::Ok) multiline_ = std::move(copy);
  }
  return Status::Ok;
}

// Outlines the measured box as four edges starting at position_, going along direction, then up,
// then back.
void Text::pieces(std::vector<Piece>& out) const {
  if (multiline_) return multiline_->pieces(out);
  double w, h;
  measure(w, h);
  Vec3 d = direction();
  Vec3 up = normal_.normal().cross(d).normal();
  Point3 c[4] = {position_, position_ + d * w, position_ + d * w + up * h, position_ + up * h};
  for (int i = 0; i < 4; ++i) {
    Piece p;
    p.a = c[i];
    p.b = c[(i + 1) % 4];
    out.push_back(p);
  }
}

Status Text::geomExtents(Extents3d& out) const {
  assertRead();
  out = Extents3d();
  std::vector<Piece> ps;
  pieces(ps);
  // Each corner starts exactly one edge, so adding only start points covers all four corners.
  for (const Piece& p : ps) out.add(p.a);
  return Status::Ok;
}

Matrix3d Text::ecs() const { return Matrix3d::planeToWorld(normal_); }

void Text::draw(DrawContext& ctx) const {
  if (multiline_) return multiline_->drawWith(ctx, geom::shownColor(*this));
  ctx.setColor(geom::shownColor(*this));
  ctx.text(position_, direction(), height_, widthFactor_, text_);
}

}  // namespace cad
