// Statements of the section templates: control flow, declarations, entities
// and properties.
#include "TemplateInterpreter.h"

#include <cmath>

#include "morvask/TextFunctions.h"
#include "morvask/XmlNode.h"
#include "morvask/xExpression.h"
#include "morvask/xVariant.h"

namespace {

using quorbel::Point3;

// Returns the property text; callers treat an empty text as a missing attribute.
const std::wstring& attr(const XmlNode& e, const wchar_t* name) { return e.GetProperty(name); }

// Evaluates the text as an expression in the shared context; the wrapper holds the result only
// while it is converted.
double evalNumber(xExpression& context, const std::wstring& text) {
  xVariantPointer v(context.Eval(text));
  return v->toDouble();
}

Point3 evalPoint(xExpression& context, const std::wstring& text) {
  xVariantPointer v(context.Eval(text));
  const xPoint3D p = v->toPoint();
  return {p.x, p.y, p.z};
}

bool evalBool(xExpression& context, const std::wstring& text) {
  xVariantPointer v(context.Eval(text));
  return v->toBool();
}

// Trimmed and lowered, so " TRUE " and "Yes" count; any other text means not inverse.
bool inverseOf(const XmlNode& e) {
  std::wstring text = attr(e, L"inverse");
  trim(text);
  to_lower(text);
  return text == L"true" || text == L"yes" || text == L"1";
}

// An else branch is named else in three casings, or by any name is_false accepts.
bool isElse(const std::wstring& name) {
  return name == L"else" || name == L"ELSE" || name == L"Else" || is_false(name);
}

// Arc through S and E about M; its middle point lies along the bisector of
// the two radii, or, for a half circle, at right angles to the chord on the
// chosen side.
void arcByEnds(qbArc2d& arc, const Point3& S, const Point3& E, const Point3& M, const Point3* R,
               bool major) {
  // The sum of the two radius vectors points at the middle of the minor arc: centre (0,0), S
  // (1,0), E (0,1) give the direction (1,1)/sqrt2 and a middle point near (0.707, 0.707).
  const double sx = S.x - M.x, sy = S.y - M.y;
  const double r = std::sqrt(sx * sx + sy * sy);
  double ux = sx + (E.x - M.x), uy = sy + (E.y - M.y);
  double len = std::sqrt(ux * ux + uy * uy);
  // The threshold scales with the radius so that large and small arcs alike are caught as half
  // circles.
  if (len < 1e-12 * std::max(1.0, r)) {
    // S and E opposite: the middle of the counterclockwise half from S.
    ux = -sy, uy = sx;
    len = r;
  }
  ux /= len, uy /= len;
  bool reverse = major;
  // A reference point overrides the major flag: the middle point turns to the opposite side when R
  // lies behind the centre relative to the bisector.
  if (R) reverse = ux * (R->x - M.x) + uy * (R->y - M.y) < 0;
  if (reverse) ux = -ux, uy = -uy;
  arc.first = S;
  // The middle point lies at radius r, the distance from the centre to S, and takes the centre's
  // z.
  arc.second = {M.x + r * ux, M.y + r * uy, M.z};
  arc.third = E;
  arc.threePoints = true;
}

}  // namespace

qbEntity* parseLine(xExpression& context, const XmlNode& e) {
  // Owned raw until returned: deleted and the exception passed on if an expression fails to
  // evaluate; the caller then owns the result.
  auto* line = new qbLine;
  try {
    line->start = evalPoint(context, attr(e, L"startPoint"));
    line->end = evalPoint(context, attr(e, L"endPoint"));
  } catch (...) {
    delete line;
    throw;
  }
  line->inverse = inverseOf(e);
  return line;
}

qbEntity* parseCircle(xExpression& context, const XmlNode& e) {
  auto* circle = new qbCircle2d;
  try {
    circle->center = evalPoint(context, attr(e, L"center"));
    circle->radius = evalNumber(context, attr(e, L"radius"));
  } catch (...) {
    delete circle;
    throw;
  }
  circle->inverse = inverseOf(e);
  return circle;
}

qbEntity* parseArc(xExpression& context, const XmlNode& e) {
  auto arc = std::make_unique<qbArc2d>();
  // Centre, radius and angles are always evaluated; the point forms then set the three-point data
  // in order of precedence: three points, then start, end and reference point, then start and end
  // with arcType "major".
  arc->center = evalPoint(context, attr(e, L"center"));
  arc->radius = evalNumber(context, attr(e, L"radius"));
  arc->startAngle = evalNumber(context, attr(e, L"startAngle"));
  arc->endAngle = evalNumber(context, attr(e, L"endAngle"));
  const auto has = [&](const wchar_t* name) { return !attr(e, name).empty(); };
  if (has(L"firstPoint") && has(L"secondPoint") && has(L"thirdPoint")) {
    arc->first = evalPoint(context, attr(e, L"firstPoint"));
    arc->second = evalPoint(context, attr(e, L"secondPoint"));
    arc->third = evalPoint(context, attr(e, L"thirdPoint"));
    arc->threePoints = true;
  } else if (has(L"startPoint") && has(L"endPoint") && has(L"refPoint")) {
    const Point3 S = evalPoint(context, attr(e, L"startPoint"));
    const Point3 E = evalPoint(context, attr(e, L"endPoint"));
    const Point3 R = evalPoint(context, attr(e, L"refPoint"));
    arcByEnds(*arc, S, E, arc->center, &R, false);
  } else if (has(L"startPoint") && has(L"endPoint")) {
    const Point3 S = evalPoint(context, attr(e, L"startPoint"));
    const Point3 E = evalPoint(context, attr(e, L"endPoint"));
    arcByEnds(*arc, S, E, arc->center, nullptr, attr(e, L"arcType") == L"major");
  }
  arc->inverse = inverseOf(e);
  return arc.release();
}

qbEntity* parseDimLength(xExpression& context, const XmlNode& e) {
  auto dim = std::make_unique<qbDimLength>();
  if (!attr(e, L"textHeight").empty()) dim->textHeight = evalNumber(context, attr(e, L"textHeight"));
  if (!attr(e, L"textWidthFactor").empty())
    dim->textWidthFactor = evalNumber(context, attr(e, L"textWidthFactor"));
  // The text settings are evaluated first; a missing start, end or dimension point gives nullptr,
  // which Parse reports as status 1.
  if (attr(e, L"startPoint").empty() || attr(e, L"endPoint").empty() || attr(e, L"dimPoint").empty())
    return nullptr;
  dim->start = evalPoint(context, attr(e, L"startPoint"));
  dim->end = evalPoint(context, attr(e, L"endPoint"));
  dim->dimPoint = evalPoint(context, attr(e, L"dimPoint"));
  dim->text = attr(e, L"textString");
  // An evaluated textValue replaces the literal textString.
  if (!attr(e, L"textValue").empty()) {
    xVariantPointer v(context.Eval(attr(e, L"textValue")));
    dim->text = v->toString();
  }
  const std::wstring& type = attr(e, L"dimType");
  dim->dimType = type == L"rotatedX" ? 1 : type == L"rotatedY" ? 2 : 0;
  const std::wstring& dec = attr(e, L"dimDec");
  // Only "DEC_1" to "DEC_8" set decimals (1 to 8); any other text leaves the default.
  if (dec.size() == 5 && dec.compare(0, 4, L"DEC_") == 0 && dec[4] >= L'1' && dec[4] <= L'8')
    dim->decimals = dec[4] - L'0';
  dim->inverse = inverseOf(e);
  return dim.release();
}

void declareValue(xExpression& context, const XmlNode& e) {
  const std::wstring& name = attr(e, L"name");
  if (name.empty()) return;
  const std::wstring& value = attr(e, L"value");
  // With a value: bool and int convert the result, and every other kind keeps a renamed clone of
  // the evaluated variant.
  if (!value.empty()) {
    xVariantPointer v(context.Eval(value));
    if (e.name == L"bool") {
      context.AddVariant(new xBool(name, v->toBool()));
    } else if (e.name == L"int") {
      context.AddVariant(new xInt(name, xCheckedInt(*v)));  // beyond the int range: an error
    } else {
      xVariant* copy = v->Clone();
      copy->SetName(name);
      context.AddVariant(copy);
    }
    return;
  }
  // Without a value: a point takes its x and y from the comma-separated valueString parts, 0 for
  // each that is missing; an array starts empty; other kinds declare nothing.
  if (e.name == L"point") {
    std::vector<std::wstring> parts;
    split_vector(parts, attr(e, L"valueString"), L',', false);
    const double x = parts.size() > 0 ? evalNumber(context, parts[0]) : 0;
    const double y = parts.size() > 1 ? evalNumber(context, parts[1]) : 0;
    context.AddVariant(new xPoint(name, x, y, 0));
  } else if (e.name == L"array") {
    context.AddVariant(new xArray(name));
  }
}

// Keeps a reference, so the context must outlive this object.
entityOutput::entityOutput(xExpression& context) : context_(context) {}

int entityOutput::runChildren(const XmlNode& parent) {
  for (const XmlNode& child : parent.children) {
    const int r = Parse(child);
    // Break, continue and terminate stop the sibling list and pass up; status 1 does not stop it.
    if (r == 2 || r == 3 || r == 4) return r;
  }
  return 0;
}

// Status codes: 0 done, 1 unknown, incomplete or property element, 2 break, 3 continue, 4
// terminate.
int entityOutput::Parse(const XmlNode& s) {
  const std::wstring& n = s.name;
  if (n == L"if") {
    const bool condition = evalBool(context_, attr(s, L"condition"));
    // With a true condition every non-else child runs as a statement; with a false one the
    // children of each else child run, so several else elements may take part.
    for (const XmlNode& child : s.children) {
      const bool elseBranch = isElse(child.name);
      int r = 0;
      if (condition && !elseBranch)
        r = Parse(child);
      else if (!condition && elseBranch)
        r = runChildren(child);
      if (r == 2 || r == 3 || r == 4) return r;
    }
    return 0;
  }
  if (n == L"while") {
    // At most 1000 passes, the condition being evaluated again before each; break ends the loop
    // with 0, continue goes on to the next pass, and terminate is passed up.
    for (int pass = 0; pass < 1000 && evalBool(context_, attr(s, L"condition")); ++pass) {
      const int r = runChildren(s);
      if (r == 2) return 0;
      if (r == 4) return 4;
    }
    return 0;
  }
  if (n == L"break") return 2;
  if (n == L"continue") return 3;
  if (n == L"terminate") return 4;
  if (n == L"msg") return 0;
  if (n == L"bool" || n == L"int" || n == L"real" || n == L"point" || n == L"string" || n == L"array") {
    declareValue(context_, s);
    return 0;
  }
  if (n == L"line" || n == L"circle" || n == L"arc" || n == L"dimLen") {
    qbEntity* e = n == L"line"     ? parseLine(context_, s)
                  : n == L"circle" ? parseCircle(context_, s)
                  : n == L"arc"    ? parseArc(context_, s)
                                   : parseDimLength(context_, s);
    if (!e) return 1;
    container_.pushEntity(e);
    return 0;
  }
  // Every caller shown reacts only to 2, 3 and 4, so the 1 returned after recording a property is
  // treated like 0.
  if (n == L"property") {
    TemplateProperty p{attr(s, L"name"), attr(s, L"caption"), attr(s, L"desc"),
                       evalNumber(context_, attr(s, L"value"))};
    properties_.push_back(p);
    return 1;
  }
  if (n == L"void") {
    if (attr(s, L"expression").empty()) return 1;
    // Evaluated only for its effect on the context; the result is discarded.
    xVariantPointer v(context_.Eval(attr(s, L"expression")));
    return 0;
  }
  return 1;
}

quorbel::CurveList entitiesToCurves(const LightEntityContainer& container, double angleDegrees,
                                    double offsetX, double offsetY) {
  quorbel::CurveList out;
  // Degrees to radians; every curve is rotated about the origin first and offset after, so the
  // offset is not rotated.
  const double a = angleDegrees * 3.141592653589793 / 180;
  for (const auto& e : container) {
    std::unique_ptr<quorbel::section_curve> curve;
    // Lines, arcs and circles are matched by kind codes 1, 3 and 2; other entities such as
    // dimensions give no curve. An arc carries over only centre, radius and angles.
    if (e->IsKindOf(1)) {
      const auto& l = static_cast<const qbLine&>(*e);
      auto c = std::make_unique<quorbel::section_line>();
      c->start = l.start;
      c->end = l.end;
      curve = std::move(c);
    } else if (e->IsKindOf(3)) {
      const auto& arc = static_cast<const qbArc2d&>(*e);
      auto c = std::make_unique<quorbel::section_arc>();
      c->center = arc.center;
      c->radius = arc.radius;
      c->start_angle = arc.startAngle;
      c->end_angle = arc.endAngle;
      quorbel::normalize_angles(c->start_angle, c->end_angle);
      curve = std::move(c);
    } else if (e->IsKindOf(2)) {
      const auto& ci = static_cast<const qbCircle2d&>(*e);
      auto c = std::make_unique<quorbel::section_circle>();
      c->center = ci.center;
      c->radius = ci.radius;
      curve = std::move(c);
    } else {
      continue;
    }
    // An inverse entity becomes a backward curve, which reverses its sampled points and the sign
    // of its integrals.
    curve->forward = !e->inverse;
    curve->rotate({0, 0, 0}, a);
    curve->move(offsetX, offsetY);
    out.push_back(std::move(curve));
  }
  return out;
}

std::vector<TemplateInput> templateInputs(const XmlNode& templ) {
  std::vector<TemplateInput> out;
  const XmlNode* input = templ.GetNode(L"section/input");
  if (!input) return out;
  for (const XmlNode& c : input->children) {
    // A default that is not given or does not parse is read with 0.0 passed as the fallback.
    out.push_back({attr(c, L"name"), attr(c, L"caption"), attr(c, L"desc"),
                   lexical_cast<double>(attr(c, L"defaultValue"), 0.0)});
  }
  return out;
}

bool runTemplate(const XmlNode& templ, const std::vector<std::pair<std::wstring, double>>& values,
                 xExpression& context, entityOutput& output) {
  const XmlNode* composition = nullptr;
  // When there are several composition elements, only the last one is run.
  for (const XmlNode& c : templ.children)
    if (c.name == L"composition") composition = &c;  // the last one runs
  if (!composition || !templ.GetNode(L"section/input")) return false;
  // M_PI is added before the input values, and each value is declared as a real in the same
  // context.
  context.AddVariant(new xReal(L"M_PI", 3.141592653589793));
  for (const auto& [name, value] : values) context.AddVariant(new xReal(name, value));
  for (const XmlNode& statement : composition->children)
    if (output.Parse(statement) == 4) break;
  return true;
}
