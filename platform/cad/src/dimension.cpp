// Dimensions and leaders.
#include "cad/dimension.h"

#include <algorithm>
#include <cmath>

#include "cad/database.h"
#include "cad/host.h"
#include "arrows.h"
#include "geom_internal.h"
#include "internal.h"
#include "os/number_text.h"

namespace cad {

// Every dimension class is registered under the same name "DIMENSION"; the leader registers as a
// Curve under "LEADER".
QBCAD_DEFINE_ABSTRACT(Dimension, Entity, "DIMENSION")
QBCAD_DEFINE_ABSTRACT(TwoPointDimension, Dimension, "DIMENSION")
QBCAD_DEFINE_CLASS(AlignedDimension, TwoPointDimension, "DIMENSION")
QBCAD_DEFINE_CLASS(RotatedDimension, TwoPointDimension, "DIMENSION")
QBCAD_DEFINE_CLASS(Angular2LineDimension, Dimension, "DIMENSION")
QBCAD_DEFINE_CLASS(Angular3PointDimension, Dimension, "DIMENSION")
QBCAD_DEFINE_CLASS(RadialDimension, Dimension, "DIMENSION")
QBCAD_DEFINE_CLASS(DiametricDimension, Dimension, "DIMENSION")
QBCAD_DEFINE_CLASS(OrdinateDimension, Dimension, "DIMENSION")
QBCAD_DEFINE_CLASS(Leader, Curve, "LEADER")

namespace {

// Values of a dimension style read as the host, or the defaults.
DimValues styleValues(const ObjectId& style, Database* fallbackDb) {
  // A null style falls back to the database's current dimension style; with no fallback database
  // it stays null. A null style, one whose database the host no longer holds live, or one that is
  // not a dimension style record gives default-constructed values.
  ObjectId id = style;
  if (id.isNull() && fallbackDb) id = fallbackDb->dimstyle();
  if (!id.isNull() && host().isLive(id.db))
    if (auto* rec = dynamic_cast<DimStyleTableRecord*>(id.db->peek(id))) return HostPeek::dimValues(*rec);
  return {};
}

// A null style, a dead database or a record not derived from DimStyleTableRecord is InvalidInput.
// A style from another database is WrongDatabase only when the entity is already in a database.
Status checkStyle(const Entity& e, const ObjectId& style) {
  if (style.isNull() || !host().isLive(style.db)) return Status::InvalidInput;
  if (e.database() && style.db != e.database()) return Status::WrongDatabase;
  const ClassInfo* c = style.db->classOf(style);
  if (!c || !c->isDerivedFrom(DimStyleTableRecord::desc())) return Status::InvalidInput;
  return Status::Ok;
}

// A style already in db is kept. Otherwise it is matched by name: a style called Standard from
// another drawing becomes db's Standard. When the name is empty or not found, db's current style
// is used.
ObjectId remapDimStyle(const ObjectId& style, Database* db) {
  if (!style.isNull() && style.db == db) return style;
  std::string name;
  if (!style.isNull() && host().isLive(style.db)) name = style.db->recordName(style);
  ObjectId mapped = name.empty() ? ObjectId{} : db->dimStyleId(name);
  return mapped.isNull() ? db->dimstyle() : mapped;
}

// DIMSCALE, the factor of every size of a dimension; 0 (fitted to a layout
// elsewhere) and values that are not positive and finite count as 1 here.
double dimScale(const DimValues& v) {
  // For example, 0 gives 1, 2.5 stays 2.5, and NaN fails s > 0 and gives 1.
  const double s = v.real(DimVar::DIMSCALE);
  return s > 0 && std::isfinite(s) ? s : 1.0;
}

void applyOverrides(DimValues& v, const DimValues& o, const std::vector<bool>& mask) {
  // All four value slots are copied for each masked variable, so an override replaces the style's
  // value whatever its kind. mask needs at least N entries.
  for (int i = 0; i < DimValues::N; ++i)
    if (mask[static_cast<std::size_t>(i)]) {
      v.reals[i] = o.reals[i];
      v.ints[i] = o.ints[i];
      v.texts[i] = o.texts[i];
      v.ids[i] = o.ids[i];
    }
}

// Angle of v in the plane of n (from the plane's x axis).
double planeAngle(const Vec3& v, const Vec3& n) {
  Vec3 l = Matrix3d::worldToPlane(n).applyVector(v);
  return normalizeAngle(std::atan2(l.y, l.x));
}

void arcLines(const Point3& c, const Vec3& n, double r, double a0, double sweep,
              std::vector<std::pair<Point3, Point3>>& out) {
  Matrix3d w = Matrix3d::planeToWorld(n);
  // The arc becomes k chords: one per π/32 of sweep and never fewer than 4. A quarter turn (π/2)
  // gives 16 chords, and a tiny sweep still gives 4. Each point is the plane point mapped to world
  // about c; the first one only seeds prev.
  int k = std::max(4, static_cast<int>(std::fabs(sweep) / (kPi / 32)));
  Point3 prev;
  for (int i = 0; i <= k; ++i) {
    double a = a0 + sweep * i / k;
    Point3 p = c + w.applyVector({r * std::cos(a), r * std::sin(a), 0});
    if (i) out.push_back({prev, p});
    prev = p;
  }
}

// The middle of the arc of radius r about c from a0 over sweep: where an
// angular dimension's text sits.
Point3 arcMiddle(const Point3& c, const Vec3& n, double r, double a0, double sweep) {
  Matrix3d w = Matrix3d::planeToWorld(n);
  return c + w.applyVector({r * std::cos(a0 + sweep / 2), r * std::sin(a0 + sweep / 2), 0});
}

// The line of a radial or diametric dimension: from `from` through the chord
// point and on by the leader length; the text sits at its end.
void chordLeader(const Point3& from, const Point3& chord, double leader,
                 std::vector<std::pair<Point3, Point3>>& lines, Point3& textAt) {
  // The line runs from `from` through the chord point and on past it by leader. For a radial
  // dimension that means centre, then chord, then chord + leader·u.
  Vec3 u = (chord - from).normal();
  Point3 end = chord + u * leader;
  lines.push_back({from, end});
  textAt = end;
}

}  // namespace

// Base ---------------------------------------------------------------------------------------------

QBCAD_GETTER(Dimension, ObjectId, dimensionStyle, style_)
QBCAD_GETTER(Dimension, std::string, dimensionText, text_)
QBCAD_SETTER(Dimension, const std::string&, setDimensionText, text_)
QBCAD_GETTER(Dimension, bool, isUsingDefaultTextPosition, defaultTextPosition_)
QBCAD_GETTER(Dimension, Vec3, normal, normal_)
QBCAD_GETTER(Dimension, double, elevation, elevation_)
QBCAD_SETTER(Dimension, double, setElevation, elevation_)
QBCAD_GETTER(Dimension, double, textRotation, textRotation_)
QBCAD_SETTER(Dimension, double, setTextRotation, textRotation_)
QBCAD_GETTER(Dimension, double, horizontalRotation, horizontalRotation_)
QBCAD_SETTER(Dimension, double, setHorizontalRotation, horizontalRotation_)
QBCAD_GETTER(Dimension, int, textAttachment, attachment_)
QBCAD_SETTER(Dimension, int, setTextAttachment, attachment_)
QBCAD_GETTER(Dimension, int, textLineSpacingStyle, spacingStyle_)
QBCAD_SETTER(Dimension, int, setTextLineSpacingStyle, spacingStyle_)
QBCAD_GETTER(Dimension, double, textLineSpacingFactor, spacingFactor_)
QBCAD_SETTER(Dimension, double, setTextLineSpacingFactor, spacingFactor_)
QBCAD_GETTER(Dimension, ObjectId, dimBlockId, dimBlock_)
QBCAD_SETTER(Dimension, const ObjectId&, setDimBlockId, dimBlock_)
QBCAD_GETTER(Dimension, Point3, dimBlockPosition, blockPosition_)
QBCAD_SETTER(Dimension, const Point3&, setDimBlockPosition, blockPosition_)

Status Dimension::setDimensionStyle(const ObjectId& style) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (Status s = checkStyle(*this, style); s != Status::Ok) return s;
  style_ = style;
  return Status::Ok;
}

// With the default position, the text point comes from the subclass's geometry, so it follows the
// defining points. Otherwise the stored point is returned.
Point3 Dimension::textPosition() const {
  assertRead();
  if (!defaultTextPosition_) return textPosition_;
  std::vector<std::pair<Point3, Point3>> lines;
  Point3 at;
  geometry(lines, at);
  return at;
}

// Storing a point also turns the default position off, so textPosition returns exactly p from then
// on.
Status Dimension::setTextPosition(const Point3& p) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  textPosition_ = p;
  defaultTextPosition_ = false;
  return Status::Ok;
}

// Switches back to the stored point without changing it, so a point stored earlier is reused.
Status Dimension::useSetTextPosition() {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  defaultTextPosition_ = false;
  return Status::Ok;
}

Status Dimension::useDefaultTextPosition() {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  defaultTextPosition_ = true;
  return Status::Ok;
}

// A zero normal is rejected; any other is stored as a unit vector.
Status Dimension::setNormal(const Vec3& n) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (n.isZero()) return Status::InvalidInput;
  normal_ = n.normal();
  return Status::Ok;
}

Status Dimension::recomputeDimBlock(bool) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  return Status::Ok;
}

// Takes the style's values (this dimension's style, or the database's current one when null) and
// replaces every overridden variable. It runs on each measurement, layout and draw, so an edit to
// the style record shows on the next call for any variable that is not overridden.
DimValues Dimension::effectiveValues() const {
  DimValues v = styleValues(style_, database());
  applyOverrides(v, overrides_, overridden_);
  return v;
}

Status Dimension::getDimstyleData(DimStyleTableRecord& out) const {
  assertRead();
  return out.setValues(effectiveValues());
}

// Copies every value and marks all variables overridden, so later edits to the style no longer
// reach this dimension.
Status Dimension::setDimstyleData(const DimStyleTableRecord& values) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  overrides_ = values.values();
  std::fill(overridden_.begin(), overridden_.end(), true);
  return Status::Ok;
}

Status Dimension::setDimstyleData(const ObjectId& style) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (Status s = checkStyle(*this, style); s != Status::Ok) return s;
  overrides_ = styleValues(style, nullptr);
  std::fill(overridden_.begin(), overridden_.end(), true);
  return Status::Ok;
}

// Only variables of Real kind are accepted; an int, text or id variable given as a real is
// InvalidInput.
Status Dimension::setOverride(DimVar v, double real) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (dimVarKind(v) != DimVarKind::Real) return Status::InvalidInput;
  overrides_.reals[static_cast<int>(v)] = real;
  overridden_[static_cast<std::size_t>(v)] = true;
  return Status::Ok;
}

// Int, Bool and Color kinds share the ints slot. A Bool is stored as 0 or 1, so passing 5 stores
// 1.
Status Dimension::setOverride(DimVar v, int value) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  DimVarKind k = dimVarKind(v);
  if (k != DimVarKind::Int && k != DimVarKind::Bool && k != DimVarKind::Color) return Status::InvalidInput;
  overrides_.ints[static_cast<int>(v)] = k == DimVarKind::Bool ? (value != 0) : value;
  overridden_[static_cast<std::size_t>(v)] = true;
  return Status::Ok;
}

// Id variables may also be given as text. The text goes into the texts slot, and the ids slot is
// left as it was.
Status Dimension::setOverrideText(DimVar v, const std::string& text) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  DimVarKind k = dimVarKind(v);
  if (k != DimVarKind::Text && k != DimVarKind::Id) return Status::InvalidInput;
  overrides_.texts[static_cast<int>(v)] = text;
  overridden_[static_cast<std::size_t>(v)] = true;
  return Status::Ok;
}

// A null id is allowed. An id from another database is rejected only once the dimension is in a
// database.
Status Dimension::setOverrideId(DimVar v, const ObjectId& id) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (dimVarKind(v) != DimVarKind::Id) return Status::InvalidInput;
  if (!id.isNull() && database() && id.db != database()) return Status::WrongDatabase;
  overrides_.ids[static_cast<int>(v)] = id;
  overridden_[static_cast<std::size_t>(v)] = true;
  return Status::Ok;
}

bool Dimension::isOverridden(DimVar v) const {
  assertRead();
  auto i = static_cast<std::size_t>(v);
  // A variable beyond the mask's size counts as not overridden.
  return i < overridden_.size() && overridden_[i];
}

namespace {

// A measured number as a dimension style shows it, as every drawing shows
// numbers (os::decimal_text: twelve significant digits, then rounded half
// away from zero, so a length or angle reads the same wherever the dimension
// is placed): `decimals` places (held to 0..8), the zeros after the last significant decimal dropped with
// `dropTrailing` (12.5000 -> 12.5, 30.0000 -> 30), the zero before the
// separator with `dropLeading` (0.5 -> .5), and `separator` (a character
// code, DIMDSEP) between whole and decimal part; a code that is no visible
// ASCII character gives the point. A measurement that is not a number
// (degenerate points) shows 0.
std::string formatNumber(double value, int decimals, bool dropLeading, bool dropTrailing, int separator) {
  os::Decimals how{std::clamp(decimals, 0, 8)};
  how.drop_leading_zero = dropLeading;
  how.drop_trailing_zeros = dropTrailing;
  std::string s = os::decimal_text(value, how).value_or("0");
  // Only codes 33 through 126 are taken: 44 gives a comma, while 0 or 32 gives the point.
  const char sep = separator > 32 && separator < 127 ? static_cast<char>(separator) : '.';
  if (const std::size_t at = s.find('.'); at != std::string::npos) s[at] = sep;
  return s;
}

}  // namespace

// Angles are measured in radians and shown in degrees with "%%d" after them. Example: m = π/4,
// DIMADEC −1 with DIMDEC 2, and DIMAZIN 2 gives 45.00 with its trailing zeros dropped, "45%%d".
std::string Dimension::shownValue(double m) const {
  DimValues v = effectiveValues();
  const int sep = v.integer(DimVar::DIMDSEP);
  std::string number;
  if (isAngular()) {
    // DIMAZIN: 1 drops the leading zero, 2 the trailing ones; DIMADEC -1
    // takes the linear DIMDEC.
    const int azin = v.integer(DimVar::DIMAZIN), adec = v.integer(DimVar::DIMADEC);
    number = formatNumber(m * 180.0 / kPi, adec < 0 ? v.integer(DimVar::DIMDEC) : adec, (azin & 1) != 0,
                          (azin & 2) != 0, sep) +
             "%%d";
  } else {
    // DIMZIN: 4 drops the leading zero, 8 the trailing ones (its lower bits
    // are about feet and inches).
    const int zin = v.integer(DimVar::DIMZIN);
    number = formatNumber(m, v.integer(DimVar::DIMDEC), (zin & 4) != 0, (zin & 8) != 0, sep);
  }
  // A radius is shown as R<value>, a diameter with the diameter sign.
  const char* sign = dynamic_cast<const RadialDimension*>(this)       ? "R"
                     : dynamic_cast<const DiametricDimension*>(this) ? "%%c"
                                                                     : "";
  // DIMPOST around the value: "<>" stands for it, a text without "<>"
  // follows it; a prefix takes the place of the radius or diameter sign.
  std::string value = sign + number;
  // Example for a radius of 12.5: DIMPOST "<> mm" gives "R12.5 mm", "D=<>" gives "D=12.5" (the
  // prefix replaces R), and "mm" gives "R12.5mm". Only the first "<>" stands for the value.
  if (const std::string& post = v.text(DimVar::DIMPOST); !post.empty()) {
    const std::size_t at = post.find("<>");
    if (at == std::string::npos) value += post;
    else value = (at > 0 ? post.substr(0, at) : std::string(sign)) + number + post.substr(at + 2);
  }
  return value;
}

std::string Dimension::displayText() const {
  // The first "<>" in the user's text is replaced by the value, so "<> TYP" shows "12.5 TYP". A
  // text without "<>" is shown as it is, with no value, and an empty text shows just the value. A
  // degenerate angular measurement comes back as 0 and shows as 0.
  double m = 0;
  measurement(m);
  const std::string value = shownValue(m);
  if (text_.empty()) return value;
  std::string r = text_;
  std::size_t at = r.find("<>");
  if (at != std::string::npos) r.replace(at, 2, value);
  return r;
}

Dimension::ShownText Dimension::shownText() const {
  ShownText t;
  const DimValues v = effectiveValues();
  t.text = displayText();
  // Heights scale with DIMSCALE. Example: DIMTXT 2.5 and DIMSCALE 2 give a text height of 5, and
  // DIMTFAC 0.6 then gives a tolerance height of 3. A DIMTFAC that is not positive and finite
  // counts as 1.
  t.height = v.real(DimVar::DIMTXT) * dimScale(v);
  TextStyleSpec spec;
  spec.textSize = t.height;
  double h = 0;
  TextEngine().extents(spec, t.text, -1, false, t.textWidth, h);
  // The tolerance follows the measured value (not a text of the user's own
  // without "<>"): DIMTP up and DIMTM down (a positive DIMTM is a minus),
  // signed unless zero, with DIMTDEC decimals and DIMTZIN's zeros left
  // out; equal ones as one "±" value.
  t.width = t.textWidth;
  const bool measured = text_.empty() || text_.find("<>") != std::string::npos;
  const double factor = v.real(DimVar::DIMTFAC);
  t.toleranceHeight = t.height * (factor > 0 && std::isfinite(factor) ? factor : 1.0);
  if (v.flag(DimVar::DIMLIM) && measured) {
    // Limits in place of the value: the largest (measurement plus DIMTP)
    // over the smallest (less DIMTM), each formatted as the value is, the
    // user's text around "<>" before them. Angular deviations are degrees.
    double m = 0;
    measurement(m);
    // The deviations are in degrees for angular dimensions. They are turned into radians so that
    // shownValue converts back: m = π/4 with DIMTP 0.5 shows as 45.5 degrees on top.
    const double unit = isAngular() ? kPi / 180.0 : 1.0;
    t.upper = shownValue(m + v.real(DimVar::DIMTP) * unit);
    t.lower = shownValue(m - v.real(DimVar::DIMTM) * unit);
    t.text = text_;
    if (const std::size_t at = t.text.find("<>"); at != std::string::npos) t.text.erase(at, 2);
    t.textWidth = 0;
    if (!t.text.empty()) TextEngine().extents(spec, t.text, -1, false, t.textWidth, h);
    spec.textSize = t.toleranceHeight;
    double wu = 0, wl = 0;
    TextEngine().extents(spec, t.upper, -1, false, wu, h);
    TextEngine().extents(spec, t.lower, -1, false, wl, h);
    // The quarter-height gap separates the limits only from text that remains after "<>" is
    // removed.
    t.gap = t.text.empty() ? 0 : t.toleranceHeight / 4;
    t.width = t.textWidth + t.gap + std::max(wu, wl);
    // Over the line (DIMTAD) the stack stands on the text's base line, so
    // that the smallest value keeps off the line; in the line's gap it is
    // centred on the text.
    t.justification = v.integer(DimVar::DIMTAD) != 0 ? 0 : 1;
    return t;
  }
  // With DIMTOL off, or a user text without "<>", there is no tolerance and the width stays the
  // text's own.
  if (!v.flag(DimVar::DIMTOL) || !measured) return t;
  const int zin = v.integer(DimVar::DIMTZIN), dec = v.integer(DimVar::DIMTDEC), sep = v.integer(DimVar::DIMDSEP);
  auto signedValue = [&](double x) {
    const std::string s = formatNumber(x, dec, (zin & 4) != 0, (zin & 8) != 0, sep);
    // A zero value such as "0" or ".00" stays unsigned, and a negative keeps its minus. Anything
    // else gets "+". Example: DIMTP 0.1 and DIMTM 0.05 with 2 decimals give "+0.10" over "-0.05".
    if (s.find_first_not_of("0.,") == std::string::npos || s[0] == '-') return s;
    return "+" + s;
  };
  const double tp = v.real(DimVar::DIMTP), tm = v.real(DimVar::DIMTM);
  // Equal deviations give a single line, such as "%%p0.10" for 0.1, and lower stays empty. draw
  // uses that empty lower to lay out one value instead of a stack.
  if (tp == tm) t.upper = "%%p" + formatNumber(tp, dec, (zin & 4) != 0, (zin & 8) != 0, sep);
  else {
    t.upper = signedValue(tp);
    t.lower = signedValue(-tm);
  }
  spec.textSize = t.toleranceHeight;
  double wu = 0, wl = 0;
  TextEngine().extents(spec, t.upper, -1, false, wu, h);
  if (!t.lower.empty()) TextEngine().extents(spec, t.lower, -1, false, wl, h);
  t.gap = t.toleranceHeight / 4;
  t.width += t.gap + std::max(wu, wl);
  // DIMTOLJ decides where the stack sits against the text in draw.
  t.justification = v.integer(DimVar::DIMTOLJ);
  return t;
}

void Dimension::setDatabaseDefaults(Database* db) {
  Entity::setDatabaseDefaults(db);
  // Moving into a database remaps the style by name, so the dimension never keeps an id from
  // another drawing.
  if (db) style_ = remapDimStyle(style_, db);
}

// The defining points and the text and block positions are all mapped. The normal is carried
// through the matrix and then flipped when the determinant is negative.
Status Dimension::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  for (Point3* p : definingPoints()) *p = m.apply(*p);
  textPosition_ = m.apply(textPosition_);
  blockPosition_ = m.apply(blockPosition_);
  Vec3 n = m.applyVector(normal_);
  if (!n.isZero()) normal_ = n.normal();
  if (m.det() < 0) normal_ = -normal_;
  return Status::Ok;
}

// Only the geometry's segments become pieces; arrow heads and text are not included.
void Dimension::pieces(std::vector<Piece>& out) const {
  std::vector<std::pair<Point3, Point3>> lines;
  Point3 at;
  geometry(lines, at);
  for (auto& [a, b] : lines) {
    Piece p;
    p.a = a;
    p.b = b;
    out.push_back(p);
  }
}

Status Dimension::geomExtents(Extents3d& out) const {
  assertRead();
  out = Extents3d();
  std::vector<std::pair<Point3, Point3>> lines;
  Point3 at;
  geometry(lines, at);
  for (auto& [a, b] : lines) {
    out.add(a);
    out.add(b);
  }
  // The text's box (its base line's middle at the text position), its
  // tolerance with it.
  const ShownText shown = shownText();
  const double w = shown.width, h = shown.height;
  const Vec3 x = textDirection(), up = normal_.normal().cross(x).normal();
  const Point3 start = (defaultTextPosition_ ? at : textPosition_) - x * (w / 2);
  for (const Point3& c : {start, start + x * w, start + up * h, start + x * w + up * h}) out.add(c);
  return out.isEmpty() ? Status::Degenerate : Status::Ok;
}

// Lines are drawn first, then the subclass's end marks, then the text. The text starts half its
// width before the text point along the text direction.
void Dimension::draw(DrawContext& ctx) const {
  ctx.setColor(geom::shownColor(*this));
  std::vector<std::pair<Point3, Point3>> lines;
  Point3 at;
  geometry(lines, at);
  for (auto& [a, b] : lines) ctx.polyline({a, b}, false);
  drawMarks(ctx);
  const ShownText t = shownText();
  const Vec3 x = textDirection(), up = normal_.normal().cross(x).normal();
  const Point3 p = (defaultTextPosition_ ? at : textPosition_) - x * (t.width / 2);
  if (!t.text.empty()) ctx.text(p, x, t.height, 1.0, t.text);
  if (t.upper.empty()) return;
  // The tolerance after the value: two values one above the other, a
  // third of their height apart, or one; at the bottom of the text, its
  // middle or its top (DIMTOLJ 0, 1, 2).
  const double th = t.toleranceHeight, stack = t.lower.empty() ? th : th * 7 / 3;
  double bottom = (t.height - stack) / 2;
  if (t.justification == 0) bottom = 0;
  else if (t.justification == 2) bottom = t.height - stack;
  const Point3 q = p + x * (t.textWidth + t.gap);
  if (t.lower.empty()) {
    ctx.text(q + up * bottom, x, th, 1.0, t.upper);
    return;
  }
  ctx.text(q + up * (bottom + th * 4 / 3), x, th, 1.0, t.upper);
  ctx.text(q + up * bottom, x, th, 1.0, t.lower);
}

Vec3 Dimension::textDirection() const {
  // textRotation_ is measured in the dimension's plane, from the plane's x axis.
  return Matrix3d::planeToWorld(normal_).applyVector({std::cos(textRotation_), std::sin(textRotation_), 0});
}

// Aligned and rotated -------------------------------------------------------------------------------

TwoPointDimension::TwoPointDimension(const Point3& x1, const Point3& x2, const Point3& dimLine,
                                     const std::string& text, const ObjectId& style)
    : x1_(x1), x2_(x2), dim_(dimLine) {
  setDimensionText(text);
  if (!style.isNull()) setDimensionStyle(style);
}

QBCAD_GETTER(TwoPointDimension, Point3, xLine1Point, x1_)
QBCAD_SETTER(TwoPointDimension, const Point3&, setXLine1Point, x1_)
QBCAD_GETTER(TwoPointDimension, Point3, xLine2Point, x2_)
QBCAD_SETTER(TwoPointDimension, const Point3&, setXLine2Point, x2_)
QBCAD_GETTER(TwoPointDimension, Point3, dimLinePoint, dim_)
QBCAD_SETTER(TwoPointDimension, const Point3&, setDimLinePoint, dim_)
QBCAD_GETTER(TwoPointDimension, double, oblique, oblique_)
QBCAD_SETTER(TwoPointDimension, double, setOblique, oblique_)

Vec3 AlignedDimension::lineDirection() const {
  // Takes x1→x2 projected into the plane. Example: x1 (0,0,0), x2 (3,4,5) and normal z give (0.6,
  // 0.8, 0). When the two points coincide in plan, a perpendicular of the normal keeps a
  // direction.
  Vec3 d = x2_ - x1_;
  Vec3 n = normal().normal();
  d = d - n * d.dot(n);
  return d.isZero() ? n.perpendicular() : d.normal();
}

Status TwoPointDimension::measurement(double& out) const {
  assertRead();
  // The distance along the line direction, times DIMLFAC. For a rotated dimension at angle 0 with
  // x1 (0,0) and x2 (3,4), the measurement is 3, or 6 with DIMLFAC 2.
  out = std::fabs((x2_ - x1_).dot(lineDirection())) * effectiveValues().real(DimVar::DIMLFAC);
  return Status::Ok;
}

namespace {

// Whether an arrow block name draws an oblique tick.
bool isTickBlock(const std::string& name) { return detail::isTickArrow(name); }

// The arrow block names of the two ends (DIMSAH: one for each end).
std::pair<std::string, std::string> endBlocks(const DimValues& v) {
  if (v.flag(DimVar::DIMSAH)) return {v.text(DimVar::DIMBLK1), v.text(DimVar::DIMBLK2)};
  return {v.text(DimVar::DIMBLK), v.text(DimVar::DIMBLK)};
}

// One end's mark, its tip at `tip` pointing along `dir`: an oblique tick of
// DIMTSZ when that is set, else the arrow block's head of DIMASZ (both
// times DIMSCALE).
void endMark(DrawContext& ctx, const DimValues& v, const std::string& block, const Point3& tip,
             const Vec3& dir, const Vec3& n) {
  // A positive DIMTSZ draws an oblique tick whatever the block is.
  const double sc = dimScale(v), tsz = v.real(DimVar::DIMTSZ) * sc;
  if (tsz > 0) detail::drawArrowHead(ctx, "_OBLIQUE", tip, dir, n, tsz);
  else detail::drawArrowHead(ctx, block, tip, dir, n, v.real(DimVar::DIMASZ) * sc);
}

// The marks at the two ends of an angular dimension's arc (radius r about c
// from a0 over sweep): along the arc's tangent, pointing out of the arc, or
// into it from outside when two arrows do not fit on it.
void arcEndMarks(DrawContext& ctx, const DimValues& v, const Point3& c, const Vec3& n, double r, double a0,
                 double sweep) {
  // No marks unless both r and sweep are positive, which also rules out NaN. Arrows sit inside
  // when the arc length is at least two arrow sizes: r 10 with sweep π/2 gives 15.7, which is
  // inside for DIMASZ 2.5. The start mark points backward along the tangent, the end mark forward.
  if (!(r > 0) || !(sweep > 0)) return;
  const Matrix3d w = Matrix3d::planeToWorld(n);
  const double asz = v.real(DimVar::DIMASZ) * dimScale(v);
  const double in = r * sweep >= 2 * asz ? 1.0 : -1.0;
  const auto [b1, b2] = endBlocks(v);
  auto at = [&](double a) { return c + w.applyVector({r * std::cos(a), r * std::sin(a), 0}); };
  auto tangent = [&](double a) { return w.applyVector({-std::sin(a), std::cos(a), 0}); };
  endMark(ctx, v, b1, at(a0), -tangent(a0) * in, n);
  endMark(ctx, v, b2, at(a0 + sweep), tangent(a0 + sweep) * in, n);
}

}  // namespace

Vec3 TwoPointDimension::textDirection() const {
  // A stored rotation or DIMTIH keeps the plane-based direction. Otherwise the line direction is
  // reversed when it points left, or straight down: (−1,0) becomes (1,0) and (0,−1) becomes (0,1).
  if (storedTextRotation() != 0 || effectiveValues().flag(DimVar::DIMTIH)) return Dimension::textDirection();
  // Along the dimension line, read from the bottom or from the right.
  Vec3 d = lineDirection();
  Vec3 local = Matrix3d::worldToPlane(normal()).applyVector(d);
  if (local.x < -1e-9 || (std::fabs(local.x) <= 1e-9 && local.y < 0)) d = -d;
  return d;
}

void TwoPointDimension::geometry(std::vector<std::pair<Point3, Point3>>& lines, Point3& textAt) const {
  Vec3 d = lineDirection();
  Vec3 perp = normal().normal().cross(d).normal();
  // Each defining point is moved along perp onto the dimension line through dim_. Example: x1
  // (0,0), dim_ (5,10) and d (1,0) give perp (0,1) and p1 (0,10).
  Point3 p1 = x1_ + perp * (dim_ - x1_).dot(perp);
  Point3 p2 = x2_ + perp * (dim_ - x2_).dot(perp);
  DimValues v = effectiveValues();
  double sc = dimScale(v), exo = v.real(DimVar::DIMEXO) * sc, exe = v.real(DimVar::DIMEXE) * sc;
  // An extension line starts DIMEXO from the defining point and ends DIMEXE past the dimension
  // line. A point already on the line gets none.
  auto ext = [&](const Point3& from, const Point3& to) {
    Vec3 u = to - from;
    if (u.isZero()) return;
    Vec3 un = u.normal();
    lines.push_back({from + un * exo, to + un * exe});
  };
  ext(x1_, p1);
  ext(x2_, p2);
  // The text: along the line and above it (on the side its letters stand
  // on), or centred on the line, which is then broken around it. A text
  // that does not fit between the extension lines goes beyond the second.
  const double gap = v.real(DimVar::DIMGAP) * sc, h = v.real(DimVar::DIMTXT) * sc;
  const double asz = v.real(DimVar::DIMASZ) * sc;
  const Vec3 x = textDirection();
  const Vec3 up = normal().normal().cross(x).normal();
  const Vec3 span = p2 - p1;
  const Vec3 un = span.isZero() ? d : span.normal();
  // The text goes above only when it runs along the line and DIMTAD is not zero.
  const bool above = std::fabs(x.dot(d)) > 1 - 1e-9 && v.integer(DimVar::DIMTAD) != 0;
  const double w = shownText().width;
  // Half the room the text takes along the line, with a gap at each side.
  const double half = std::fabs(x.dot(un)) * w / 2 + (above ? 0.0 : std::fabs(up.dot(un)) * h / 2) + gap;
  const bool fits = 2 * half < span.length();
  Point3 centre = (p1 + p2) * 0.5;
  // An unfitted text at the default position moves beyond p2 by half plus one arrow size; a stored
  // position is not moved.
  if (!fits && usesDefaultTextPosition()) centre = p2 + un * (half + asz);
  // Above, the base line sits a gap over the line. Centred, it is lowered by half the text height.
  textAt = above ? centre + up * gap : centre - up * (h / 2);
  // The line is broken around the text only when the text is centred, fits, is not empty and sits
  // at the default position.
  if (!above && fits && w > 0 && usesDefaultTextPosition()) {
    lines.push_back({p1, centre - un * half});
    lines.push_back({centre + un * half, p2});
  } else {
    lines.push_back({p1, p2});
  }
  // Oblique ticks through the ends (a slash leaning right of the line).
  const auto [b1, b2] = endBlocks(v);
  const double tsz = v.real(DimVar::DIMTSZ) * sc;
  // t is halfway between the line and its perpendicular. A stroke of size 1 runs 1.414 long, the
  // diagonal of a unit square. drawMarks skips exactly these ends, so each end gets either this
  // tick or an arrow.
  const Vec3 t = (d + perp).normal();
  for (auto [p, block] : {std::pair<Point3, std::string>{p1, b1}, std::pair<Point3, std::string>{p2, b2}}) {
    if (!(tsz > 0) && !isTickBlock(block)) continue;
    const double size = tsz > 0 ? tsz : asz;
    // As the oblique arrow block: a stroke across a square of the size.
    if (size > 0) lines.push_back({p - t * (size * std::sqrt(0.5)), p + t * (size * std::sqrt(0.5))});
  }
}

void TwoPointDimension::drawMarks(DrawContext& ctx) const {
  DimValues v = effectiveValues();
  const double sc = dimScale(v), asz = v.real(DimVar::DIMASZ) * sc;
  // A positive DIMTSZ means ticks, drawn in geometry instead.
  if (v.real(DimVar::DIMTSZ) > 0 || !(asz > 0)) return;
  Vec3 d = lineDirection();
  Vec3 perp = normal().normal().cross(d).normal();
  Point3 p1 = x1_ + perp * (dim_ - x1_).dot(perp);
  Point3 p2 = x2_ + perp * (dim_ - x2_).dot(perp);
  const Vec3 u = p2 - p1;
  if (u.isZero()) return;
  // Arrows point at the extension lines from inside, or from outside when
  // two do not fit between them.
  const double in = u.length() >= 2 * asz ? 1.0 : -1.0;
  const Vec3 un = u.normal();
  const auto [b1, b2] = endBlocks(v);
  const Vec3 n = normal().normal();
  if (!isTickBlock(b1)) detail::drawArrowHead(ctx, b1, p1, -un * in, n, asz);
  if (!isTickBlock(b2)) detail::drawArrowHead(ctx, b2, p2, un * in, n, asz);
}

QBCAD_GETTER(RotatedDimension, double, rotation, rotation_)
QBCAD_SETTER(RotatedDimension, double, setRotation, rotation_)

Vec3 RotatedDimension::lineDirection() const {
  // rotation_ is measured in the plane of the normal, from the plane's x axis.
  return Matrix3d::planeToWorld(normal()).applyVector({std::cos(rotation_), std::sin(rotation_), 0});
}

Status RotatedDimension::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // The direction is mapped before the base transform changes normal_, on which lineDirection
  // depends. Then the rotation is measured again in the new plane.
  Vec3 d = m.applyVector(lineDirection());
  if (Status s = Dimension::transformBy(m); s != Status::Ok) return s;
  rotation_ = planeAngle(d, normal());
  return Status::Ok;
}

// Angular ---------------------------------------------------------------------------------------------

Angular2LineDimension::Angular2LineDimension(const Point3& l1s, const Point3& l1e,
                                             const Point3& l2s, const Point3& l2e,
                                             const Point3& arc, const std::string& text,
                                             const ObjectId& style)
    : s1_(l1s), e1_(l1e), s2_(l2s), e2_(l2e), arc_(arc) {
  setDimensionText(text);
  if (!style.isNull()) setDimensionStyle(style);
}

QBCAD_GETTER(Angular2LineDimension, Point3, arcPoint, arc_)
QBCAD_SETTER(Angular2LineDimension, const Point3&, setArcPoint, arc_)
QBCAD_GETTER(Angular2LineDimension, Point3, xLine1Start, s1_)
QBCAD_SETTER(Angular2LineDimension, const Point3&, setXLine1Start, s1_)
QBCAD_GETTER(Angular2LineDimension, Point3, xLine1End, e1_)
QBCAD_SETTER(Angular2LineDimension, const Point3&, setXLine1End, e1_)
QBCAD_GETTER(Angular2LineDimension, Point3, xLine2Start, s2_)
QBCAD_SETTER(Angular2LineDimension, const Point3&, setXLine2Start, s2_)
QBCAD_GETTER(Angular2LineDimension, Point3, xLine2End, e2_)
QBCAD_SETTER(Angular2LineDimension, const Point3&, setXLine2End, e2_)

namespace {
// Centre and bounding rays of the sector between two lines that holds the
// arc point; false for parallel lines.
bool sector(const Point3& s1, const Point3& e1, const Point3& s2, const Point3& e2,
            const Point3& arc, const Vec3& n, Point3& c, double& a0, double& sweep) {
  // Both lines are projected into the plane. A zero-length or parallel line gives false, and the
  // caller treats that as degenerate.
  Vec3 u1 = e1 - s1, u2 = e2 - s2;
  Vec3 w = n.normal();
  u1 = u1 - w * u1.dot(w);
  u2 = u2 - w * u2.dot(w);
  if (u1.isZero() || u2.isZero() || u1.normal().cross(u2.normal()).length() < 1e-12) return false;
  // Intersection of the two lines in the plane.
  Vec3 d = s2 - s1;
  Vec3 cr = u1.cross(u2);
  double t = d.cross(u2).dot(cr) / cr.lengthSq();
  c = s1 + u1 * t;
  double aa = planeAngle(arc - c, w);
  double best = 1e9;
  // Each line gives two rays, its direction and the opposite. The smallest sector up to π between
  // one ray of each line that holds the arc point's angle wins. For lines along the plane's x and
  // y axes and an arc point at (−1,1) from their crossing, the sector starts at π/2 and sweeps
  // π/2.
  for (double r1 : {planeAngle(u1, w), normalizeAngle(planeAngle(u1, w) + kPi)})
    for (double r2 : {planeAngle(u2, w), normalizeAngle(planeAngle(u2, w) + kPi)}) {
      // Sector from r1 counter-clockwise to r2, or the other way round.
      for (auto [from, to] : {std::pair{r1, r2}, std::pair{r2, r1}}) {
        double sw = normalizeAngle(to - from);
        if (sw <= 0 || sw > kPi + 1e-12) continue;
        if (normalizeAngle(aa - from) <= sw + 1e-12 && sw < best) {
          best = sw;
          a0 = from;
          sweep = sw;
        }
      }
    }
  return best < 1e9;
}
}  // namespace

Status Angular2LineDimension::measurement(double& out) const {
  assertRead();
  Point3 c;
  double a0 = 0, sweep = 0;
  // Parallel or zero-length lines give 0 and Degenerate.
  if (!sector(s1_, e1_, s2_, e2_, arc_, normal(), c, a0, sweep)) {
    out = 0;
    return Status::Degenerate;
  }
  out = sweep;
  return Status::Ok;
}

void Angular2LineDimension::geometry(std::vector<std::pair<Point3, Point3>>& lines,
                                     Point3& textAt) const {
  Point3 c;
  double a0 = 0, sweep = 0;
  // When degenerate, no lines are drawn and the text sits at the arc point.
  if (!sector(s1_, e1_, s2_, e2_, arc_, normal(), c, a0, sweep)) {
    textAt = arc_;
    return;
  }
  // The radius is the crossing's distance to the arc point. No extension lines are added for the
  // two lines.
  double r = arc_.distanceTo(c);
  arcLines(c, normal(), r, a0, sweep, lines);
  textAt = textOutsideArc(c, r, a0, sweep);
}

void Angular2LineDimension::drawMarks(DrawContext& ctx) const {
  Point3 c;
  double a0 = 0, sweep = 0;
  if (!sector(s1_, e1_, s2_, e2_, arc_, normal(), c, a0, sweep)) return;
  arcEndMarks(ctx, effectiveValues(), c, normal().normal(), arc_.distanceTo(c), a0, sweep);
}

Point3 Dimension::textOutsideArc(const Point3& c, double r, double a0, double sweep) const {
  const Vec3 n = normal().normal();
  const Point3 mid = arcMiddle(c, n, r, a0, sweep);
  const Vec3 radial = mid - c;
  if (radial.isZero()) return mid;
  const Vec3 m = radial.normal();
  DimValues v = effectiveValues();
  const double sc = dimScale(v);
  const double h = v.real(DimVar::DIMTXT) * sc, gap = v.real(DimVar::DIMGAP) * sc;
  const double w = shownText().width;
  const Vec3 x = textDirection(), up = n.cross(x).normal();
  // Half the box's reach along the radial direction.
  const double half = std::fabs(m.dot(x)) * w / 2 + std::fabs(m.dot(up)) * h / 2;
  // The text's box moves out past the arc by the gap and half its reach, then drops half a text
  // height so its middle is on that ray.
  return c + m * (r + std::fabs(gap) + half) - up * (h / 2);
}

Angular3PointDimension::Angular3PointDimension(const Point3& center, const Point3& x1,
                                               const Point3& x2, const Point3& arc,
                                               const std::string& text, const ObjectId& style)
    : c_(center), x1_(x1), x2_(x2), arc_(arc) {
  setDimensionText(text);
  if (!style.isNull()) setDimensionStyle(style);
}

QBCAD_GETTER(Angular3PointDimension, Point3, centerPoint, c_)
QBCAD_SETTER(Angular3PointDimension, const Point3&, setCenterPoint, c_)
QBCAD_GETTER(Angular3PointDimension, Point3, xLine1Point, x1_)
QBCAD_SETTER(Angular3PointDimension, const Point3&, setXLine1Point, x1_)
QBCAD_GETTER(Angular3PointDimension, Point3, xLine2Point, x2_)
QBCAD_SETTER(Angular3PointDimension, const Point3&, setXLine2Point, x2_)
QBCAD_GETTER(Angular3PointDimension, Point3, arcPoint, arc_)
QBCAD_SETTER(Angular3PointDimension, const Point3&, setArcPoint, arc_)

namespace {
// Start angle and sweep from x1 to x2 about c, on the side of the arc point.
void threePointSweep(const Point3& c, const Point3& x1, const Point3& x2, const Point3& arc,
                     const Vec3& n, double& a0, double& sweep) {
  // The sweep runs counter-clockwise from x1 to x2 when the arc point's angle falls inside it;
  // otherwise it runs from x2 round the rest of the turn. Example: x1 at 0, x2 at π/2 and the arc
  // point at π give a start of π/2 and a sweep of 3π/2.
  double a1 = planeAngle(x1 - c, n), a2 = planeAngle(x2 - c, n), aa = planeAngle(arc - c, n);
  double sw = normalizeAngle(a2 - a1);
  if (normalizeAngle(aa - a1) <= sw) {
    a0 = a1;
    sweep = sw;
  } else {
    a0 = a2;
    sweep = 2 * kPi - sw;
  }
}
}  // namespace

Status Angular3PointDimension::measurement(double& out) const {
  assertRead();
  double a0, sweep;
  threePointSweep(c_, x1_, x2_, arc_, normal(), a0, sweep);
  out = sweep;
  return Status::Ok;
}

void Angular3PointDimension::geometry(std::vector<std::pair<Point3, Point3>>& lines,
                                      Point3& textAt) const {
  double a0, sweep;
  threePointSweep(c_, x1_, x2_, arc_, normal(), a0, sweep);
  double r = arc_.distanceTo(c_);
  arcLines(c_, normal(), r, a0, sweep, lines);
  // Each extension line runs from its defining point to the arc's radius along that point's ray
  // from the centre.
  for (const Point3& x : {x1_, x2_}) {
    Vec3 u = (x - c_).normal();
    lines.push_back({x, c_ + u * r});
  }
  textAt = textOutsideArc(c_, r, a0, sweep);
}

void Angular3PointDimension::drawMarks(DrawContext& ctx) const {
  double a0, sweep;
  threePointSweep(c_, x1_, x2_, arc_, normal(), a0, sweep);
  arcEndMarks(ctx, effectiveValues(), c_, normal().normal(), arc_.distanceTo(c_), a0, sweep);
}

// Radial, diametric, ordinate ------------------------------------------------------------------------

RadialDimension::RadialDimension(const Point3& center, const Point3& chord, double leader,
                                 const std::string& text, const ObjectId& style)
    : c_(center), chord_(chord), leader_(leader) {
  setDimensionText(text);
  if (!style.isNull()) setDimensionStyle(style);
}

QBCAD_GETTER(RadialDimension, Point3, center, c_)
QBCAD_SETTER(RadialDimension, const Point3&, setCenter, c_)
QBCAD_GETTER(RadialDimension, Point3, chordPoint, chord_)
QBCAD_SETTER(RadialDimension, const Point3&, setChordPoint, chord_)
QBCAD_GETTER(RadialDimension, double, leaderLength, leader_)
QBCAD_SETTER(RadialDimension, double, setLeaderLength, leader_)

Status RadialDimension::measurement(double& out) const {
  assertRead();
  // The centre-to-chord distance, times DIMLFAC.
  out = c_.distanceTo(chord_) * effectiveValues().real(DimVar::DIMLFAC);
  return Status::Ok;
}

void RadialDimension::geometry(std::vector<std::pair<Point3, Point3>>& lines, Point3& textAt) const {
  chordLeader(c_, chord_, leader_, lines, textAt);
}

// The arrow on the arc at the chord point, pointing away from the centre.
void RadialDimension::drawMarks(DrawContext& ctx) const {
  const Vec3 dir = chord_ - c_;
  if (dir.isZero()) return;
  const DimValues v = effectiveValues();
  // The first end block is used. A positive DIMTSZ gives a tick instead, through endMark.
  endMark(ctx, v, endBlocks(v).first, chord_, dir, normal().normal());
}

DiametricDimension::DiametricDimension(const Point3& chord, const Point3& far, double leader,
                                       const std::string& text, const ObjectId& style)
    : chord_(chord), far_(far), leader_(leader) {
  setDimensionText(text);
  if (!style.isNull()) setDimensionStyle(style);
}

QBCAD_GETTER(DiametricDimension, Point3, chordPoint, chord_)
QBCAD_SETTER(DiametricDimension, const Point3&, setChordPoint, chord_)
QBCAD_GETTER(DiametricDimension, Point3, farChordPoint, far_)
QBCAD_SETTER(DiametricDimension, const Point3&, setFarChordPoint, far_)
QBCAD_GETTER(DiametricDimension, double, leaderLength, leader_)
QBCAD_SETTER(DiametricDimension, double, setLeaderLength, leader_)

Status DiametricDimension::measurement(double& out) const {
  assertRead();
  // The distance between the two chord points, times DIMLFAC.
  out = far_.distanceTo(chord_) * effectiveValues().real(DimVar::DIMLFAC);
  return Status::Ok;
}

void DiametricDimension::geometry(std::vector<std::pair<Point3, Point3>>& lines, Point3& textAt) const {
  // The line runs from the far point through the chord point and on by the leader length.
  chordLeader(far_, chord_, leader_, lines, textAt);
}

// Arrows on the circle at both chord points, pointing out of it.
void DiametricDimension::drawMarks(DrawContext& ctx) const {
  const Vec3 dir = chord_ - far_;
  if (dir.isZero()) return;
  const DimValues v = effectiveValues();
  const auto [b1, b2] = endBlocks(v);
  endMark(ctx, v, b1, chord_, dir, normal().normal());
  // The far point's mark points the opposite way, out of the circle at that side.
  endMark(ctx, v, b2, far_, -dir, normal().normal());
}

OrdinateDimension::OrdinateDimension(bool useX, const Point3& def, const Point3& end,
                                     const std::string& text, const ObjectId& style)
    : xAxis_(useX), def_(def), end_(end) {
  setDimensionText(text);
  if (!style.isNull()) setDimensionStyle(style);
}

QBCAD_GETTER(OrdinateDimension, bool, isUsingXAxis, xAxis_)
QBCAD_GETTER(OrdinateDimension, Point3, origin, origin_)
QBCAD_SETTER(OrdinateDimension, const Point3&, setOrigin, origin_)
QBCAD_GETTER(OrdinateDimension, Point3, definingPoint, def_)
QBCAD_SETTER(OrdinateDimension, const Point3&, setDefiningPoint, def_)
QBCAD_GETTER(OrdinateDimension, Point3, leaderEndPoint, end_)
QBCAD_SETTER(OrdinateDimension, const Point3&, setLeaderEndPoint, end_)

Status OrdinateDimension::useXAxis() {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  xAxis_ = true;
  return Status::Ok;
}

Status OrdinateDimension::useYAxis() {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  xAxis_ = false;
  return Status::Ok;
}

Status OrdinateDimension::measurement(double& out) const {
  assertRead();
  Matrix3d w = Matrix3d::planeToWorld(normal());
  Vec3 axis = w.applyVector(xAxis_ ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
  // The absolute offset from origin_ to def_ along the plane's x or y axis, times DIMLFAC.
  // Example: origin (0,0) and def (3,−4) measured on the y axis give 4.
  out = std::fabs((def_ - origin_).dot(axis)) * effectiveValues().real(DimVar::DIMLFAC);
  return Status::Ok;
}

void OrdinateDimension::geometry(std::vector<std::pair<Point3, Point3>>& lines, Point3& textAt) const {
  // A single line from the defining point to the leader's end, with the text at the end.
  lines.push_back({def_, end_});
  textAt = end_;
}

// Leader ---------------------------------------------------------------------------------------------

bool Leader::appendVertex(const Point3& p) {
  if (assertWrite() != Status::Ok) return false;
  // The first vertex is always taken. Later ones must lie within kPointTol of the plane through it
  // along the normal. Returns false when the leader is not open for write.
  if (!v_.empty() && std::fabs((p - v_[0]).dot(normal_.normal())) > kPointTol) return false;
  v_.push_back(p);
  return true;
}

int Leader::numVertices() const {
  assertRead();
  return static_cast<int>(v_.size());
}

Status Leader::vertexAt(int index, Point3& out) const {
  assertRead();
  if (index < 0 || index >= static_cast<int>(v_.size())) return Status::InvalidInput;
  out = v_[static_cast<std::size_t>(index)];
  return Status::Ok;
}

bool Leader::setVertexAt(int index, const Point3& p) {
  if (assertWrite() != Status::Ok) return false;
  if (index < 0 || index >= static_cast<int>(v_.size())) return false;
  v_[static_cast<std::size_t>(index)] = p;
  return true;
}

Status Leader::firstVertex(Point3& out) const { return vertexAt(0, out); }
// With no vertices the index is −1, so this returns InvalidInput.
Status Leader::lastVertex(Point3& out) const { return vertexAt(numVertices() - 1, out); }

QBCAD_GETTER(Leader, Vec3, normal, normal_)
QBCAD_GETTER(Leader, bool, hasArrowHead, arrow_)
QBCAD_SETTER(Leader, bool, enableArrowHead, arrow_)
QBCAD_GETTER(Leader, bool, isSplined, spline_)
QBCAD_GETTER(Leader, ObjectId, dimensionStyle, style_)
QBCAD_GETTER(Leader, std::string, arrowBlock, arrowBlock_)

bool Leader::hasHookLine() const {
  assertRead();
  return false;
}

void Leader::setPlane(const Point3& point, const Vec3& normal) {
  // A zero normal is ignored. Otherwise every vertex is projected onto the plane through point.
  if (assertWrite() != Status::Ok || normal.isZero()) return;
  normal_ = normal.normal();
  Plane pl{point, normal_};
  for (Point3& p : v_) p = pl.project(p);
}

Status Leader::setToSplineLeader() {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  spline_ = true;
  return Status::Ok;
}

Status Leader::setToStraightLeader() {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  spline_ = false;
  return Status::Ok;
}

Status Leader::setDimensionStyle(const ObjectId& style) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (Status s = checkStyle(*this, style); s != Status::Ok) return s;
  style_ = style;
  return Status::Ok;
}

Status Leader::setArrowBlock(const std::string& name) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  arrowBlock_ = name;
  return Status::Ok;
}

double Leader::arrowSize() const {
  assertRead();
  // An own size of zero or more wins; a negative one means the style's DIMASZ with overrides.
  // DIMSCALE is not applied here, only in draw.
  if (arrowSize_ >= 0) return arrowSize_;
  DimValues v = styleValues(style_, database());
  applyOverrides(v, overrides_, overridden_);
  return v.real(DimVar::DIMASZ);
}

Status Leader::setArrowSize(double size) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Zero is accepted; negatives are rejected, so the style-driven state is set only through
  // setDimstyleData.
  if (size < 0) return Status::InvalidInput;
  arrowSize_ = size;
  return Status::Ok;
}

Status Leader::setOverride(DimVar v, double real) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Unlike Dimension::setOverride, non-finite values are rejected here.
  if (dimVarKind(v) != DimVarKind::Real || !std::isfinite(real)) return Status::InvalidInput;
  overrides_.reals[static_cast<int>(v)] = real;
  overridden_[static_cast<std::size_t>(v)] = true;
  return Status::Ok;
}

bool Leader::isOverridden(DimVar v) const {
  assertRead();
  auto i = static_cast<std::size_t>(v);
  return i < overridden_.size() && overridden_[i];
}

Status Leader::getDimstyleData(DimStyleTableRecord& out) const {
  assertRead();
  DimValues v = styleValues(style_, database());
  applyOverrides(v, overrides_, overridden_);
  // The leader's own arrow size and block are written over the style values, so the record shows
  // what draw uses.
  if (arrowSize_ >= 0) v.reals[static_cast<int>(DimVar::DIMASZ)] = arrowSize_;
  if (!arrowBlock_.empty()) v.texts[static_cast<int>(DimVar::DIMLDRBLK)] = arrowBlock_;
  return out.setValues(v);
}

Status Leader::setDimstyleData(const DimStyleTableRecord& values) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  overrides_ = values.values();
  std::fill(overridden_.begin(), overridden_.end(), true);
  // The own size goes back to the style's, and the arrow block is taken from the new DIMLDRBLK.
  arrowSize_ = -1;
  arrowBlock_ = overrides_.text(DimVar::DIMLDRBLK);
  return Status::Ok;
}

Status Leader::setDimstyleData(const ObjectId& style) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (Status s = checkStyle(*this, style); s != Status::Ok) return s;
  overrides_ = styleValues(style, nullptr);
  std::fill(overridden_.begin(), overridden_.end(), true);
  arrowSize_ = -1;
  arrowBlock_ = overrides_.text(DimVar::DIMLDRBLK);
  return Status::Ok;
}

Polyline Leader::chain() const {
  // Vertices become polyline vertices in the normal's plane. The first vertex's plane z gives the
  // elevation, and every other vertex's z is dropped.
  Polyline p;
  p.setNormal(normal_);
  Matrix3d toPlane = Matrix3d::worldToPlane(normal_);
  for (std::size_t i = 0; i < v_.size(); ++i) {
    Point3 q = toPlane.apply(v_[i]);
    if (i == 0) p.setElevation(q.z);
    p.addVertexAt(static_cast<unsigned>(i), q.x, q.y);
  }
  return p;
}

Status Leader::getPlane(Plane& out) const {
  assertRead();
  out.origin = v_.empty() ? Point3() : v_[0];
  out.normal = normal_;
  return Status::Ok;
}

// Each query builds the polyline afresh, so parameters and distances are those of that polyline
// over the current vertices.
#define QBCAD_LEADER_VIA_CHAIN(Sig, Call) \
  Status Leader::Sig const {              \
    assertRead();                         \
    Polyline p = chain();                 \
    return p.Call;                        \
  }

QBCAD_LEADER_VIA_CHAIN(startParam(double& out), startParam(out))
QBCAD_LEADER_VIA_CHAIN(endParam(double& out), endParam(out))
QBCAD_LEADER_VIA_CHAIN(pointAtParam(double param, Point3& out), pointAtParam(param, out))
QBCAD_LEADER_VIA_CHAIN(paramAtPoint(const Point3& point, double& out), paramAtPoint(point, out))
QBCAD_LEADER_VIA_CHAIN(distAtParam(double param, double& out), distAtParam(param, out))
QBCAD_LEADER_VIA_CHAIN(paramAtDist(double dist, double& out), paramAtDist(dist, out))
QBCAD_LEADER_VIA_CHAIN(firstDeriv(double param, Vec3& out), firstDeriv(param, out))
QBCAD_LEADER_VIA_CHAIN(secondDeriv(double param, Vec3& out), secondDeriv(param, out))

Status Leader::offset(double, CurveList& out) const {
  // Always clears out and returns NotApplicable.
  out.clear();
  return Status::NotApplicable;
}

Status Leader::splitAt(std::vector<double>, CurveList& out) const {
  out.clear();
  return Status::NotApplicable;
}

Status Leader::transformBy(const Matrix3d& m) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  for (Point3& p : v_) p = m.apply(p);
  Vec3 n = m.applyVector(normal_);
  if (!n.isZero()) normal_ = n.normal();
  if (m.det() < 0) normal_ = -normal_;
  // Only a positive own size is scaled by m.scale(). A style-driven size is not stored here, and
  // zero stays zero.
  if (arrowSize_ > 0) arrowSize_ *= m.scale();
  return Status::Ok;
}

void Leader::setDatabaseDefaults(Database* db) {
  Curve::setDatabaseDefaults(db);
  if (db) style_ = remapDimStyle(style_, db);
}

void Leader::pieces(std::vector<Piece>& out) const {
  // One piece per pair of consecutive vertices; fewer than two vertices give none.
  for (std::size_t i = 0; i + 1 < v_.size(); ++i) {
    Piece p;
    p.a = v_[i];
    p.b = v_[i + 1];
    out.push_back(p);
  }
}

void Leader::draw(DrawContext& ctx) const {
  ctx.setColor(geom::shownColor(*this));
  if (v_.size() >= 2) ctx.polyline(v_, false);
  if (arrow_ && v_.size() >= 2) {
    // The arrow block's head at the first vertex, pointing away from the
    // second, DIMASZ (or the leader's own size) times DIMSCALE.
    DimValues v = styleValues(style_, database());
    applyOverrides(v, overrides_, overridden_);
    // Example: DIMASZ 2.5 with DIMSCALE 4 draws an arrow head of size 10.
    const double size = (arrowSize_ >= 0 ? arrowSize_ : v.real(DimVar::DIMASZ)) * dimScale(v);
    const std::string block = arrowBlock_.empty() ? v.text(DimVar::DIMLDRBLK) : arrowBlock_;
    detail::drawArrowHead(ctx, block, v_[0], v_[0] - v_[1], normal_, size);
  }
}

}  // namespace cad
