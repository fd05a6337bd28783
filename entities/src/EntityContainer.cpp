#include "EntityContainer.h"
#include "InterpreterState.h"
#include "StatementAttributes.h"
#include "VantrelNumbers.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "qbCurve.h"
#include "qbDimension.h"
#include "qbHatch.h"
#include "qbPoint.h"
#include "qbText.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- text measurement through the CAD host bridge ----------------------------

typedef void (*TextExtentsFunction)(const wchar_t* fontFile, const wchar_t* bigFontFile,
                                    double height, double widthFactor, const wchar_t* text,
                                    double* outWidth, double* outHeight);

// Bound once found; stays bound for the life of the process.
TextExtentsFunction g_textExtents = nullptr;

// ---- clamping and extents ----------------------------------------------------

// The largest magnitude a pushed value keeps: the one every drawn number holds.
constexpr double kLargestHeld = vantrel::kLargestDrawnNumber;

// Non-numbers become 1, values beyond +-1e30 become +-100.
void clamp(double& value) {
    if (std::isnan(value))
        value = 1;
    else if (value > kLargestHeld)
        value = 100;
    else if (value < -kLargestHeld)
        value = -100;
}

void clamp(GeVecPt3D& p) {
    clamp(p.x);
    clamp(p.y);
    clamp(p.z);
}

// Widens the container's box point by point; the first point of the first
// entity of an empty container sets the box.
class Extents {
public:
    Extents(EntityContainer& c, bool containerWasEmpty) : m_c(c), m_first(containerWasEmpty) {}

    void add(double x, double y) {
        if (m_first) {
            m_c.maxX = m_c.minX = x;
            m_c.maxY = m_c.minY = y;
            m_first = false;
            return;
        }
        m_c.maxX = std::max(m_c.maxX, x);
        m_c.minX = std::min(m_c.minX, x);
        m_c.maxY = std::max(m_c.maxY, y);
        m_c.minY = std::min(m_c.minY, y);
    }
    void add(const GeVecPt3D& p) { add(p.x, p.y); }

private:
    EntityContainer& m_c;
    bool m_first;
};

// Clockwise angle, in radians, of the direction from m to p.
double clockwiseAngle(const GeVecPt3D& p, const GeVecPt3D& m) {
    const GeVecPt3D d = p - m;
    const double length = d.Modul();
    double theta = std::acos(d.x / length);
    if (!(d.y / length >= 0)) theta = 2 * kPi - theta;
    return 2 * kPi - theta;
}

// Centre, radius and angles of the circle through the arc's three points.
// Collinear or coincident points give non-numbers, which the clamping that
// follows replaces (the interpreter refuses such an arc: numberFault).
void arcFromThreePoints(qbArc2d& arc) {
    const GeVecPt3D& p1 = arc.firstPoint;
    const GeVecPt3D& p2 = arc.secondPoint;
    const GeVecPt3D& p3 = arc.thirdPoint;

    // Perpendicular bisectors of p1p2 and p2p3: (p - mid) . dir = 0.
    const double ax = p2.x - p1.x, ay = p2.y - p1.y;
    const double bx = p3.x - p2.x, by = p3.y - p2.y;
    const double ca = ax * (p1.x + p2.x) / 2 + ay * (p1.y + p2.y) / 2;
    const double cb = bx * (p2.x + p3.x) / 2 + by * (p2.y + p3.y) / 2;
    const double det = ax * by - ay * bx;
    const GeVecPt3D m((ca * by - ay * cb) / det, (ax * cb - ca * bx) / det, (p1.z + p2.z) / 2);

    arc.center = m;
    arc.radius = (m - p2).Modul();

    const double c1 = clockwiseAngle(p1, m);
    const double c3 = clockwiseAngle(p3, m);
    const double s = (p2.y - p3.y) * (p3.x - p1.x) + (p1.y - p3.y) * (p2.x - p3.x);
    double start, end;
    if (s > 0) {
        start = c1;
        end = c3;
        if (c1 > c3) end += 2 * kPi;
    } else {
        start = c3;
        end = c1;
        if (c1 < c3) end += 2 * kPi;
    }
    arc.startAngle = start * 180 / kPi;
    arc.endAngle = end * 180 / kPi;
}

// ---- the numbers of every kind of entity -------------------------------------

// What a number of an entity must be for the entity to be drawn as given.
enum class Rule {
    held,          // finite, within +-1e30: a coordinate, an angle, a bulge, a scale
    size,          // held and above 0: a radius, a text height, a width factor
    width,         // held and 0 or above: a line width
    widthOrUnset,  // a width, or -1: an end width not set (the model's default)
};

// One number of an entity: the attribute a module sets it by, its rule, and
// whether pushing clamps it (the values the container has always clamped;
// the others it takes as they are).
struct Field {
    const wchar_t* name;
    Rule rule;
    bool clamped;
};

constexpr bool kClamped = true;
constexpr bool kTaken = false;
constexpr double kUnsetWidth = -1;

// The numbers of a text, also of the texts a hatch keeps free (not clamped).
template <class Visit>
void visitText(qbText& text, Visit& visit, bool clamped) {
    visit(text.position, Field{L"position", Rule::held, clamped});
    visit(text.angle, Field{L"angle", Rule::held, clamped});
    visit(text.textHeight, Field{L"textHeight", Rule::size, clamped});
    visit(text.textWidthFactor, Field{L"textWidthFactor", Rule::size, clamped});
    visit(text.maxWidth, Field{L"maxWidth", Rule::held, clamped});
}

// The numbers of a dimension; the centre of an angular one is not clamped.
template <class Dim, class Visit>
void visitDimension(Dim& dim, Visit& visit) {
    if constexpr (std::is_same_v<Dim, qbDimAng>) visit(dim.center, Field{L"center", Rule::held, kTaken});
    visit(dim.startPoint, Field{L"startPoint", Rule::held, kClamped});
    visit(dim.endPoint, Field{L"endPoint", Rule::held, kClamped});
    visit(dim.dimPoint, Field{L"dimPoint", Rule::held, kClamped});
    visit(dim.textOffset, Field{L"textOffset", Rule::held, kClamped});
    visit(dim.textHeight, Field{L"textHeight", Rule::size, kClamped});
    visit(dim.textWidthFactor, Field{L"textWidthFactor", Rule::size, kClamped});
}

// The widths every curve has.
template <class Visit>
void visitCurve(qbCurve& curve, Visit& visit) {
    visit(curve.width, Field{L"lineWidthBase", Rule::width, kTaken});
    visit(curve.startWidth, Field{L"startWidth", Rule::widthOrUnset, kTaken});
    visit(curve.endWidth, Field{L"endWidth", Rule::widthOrUnset, kTaken});
}

// The numbers of an arc that follow from its three points when it is given
// by them: the centre, the angles and the radius.
template <class Visit>
void visitArcGeometry(qbArc2d& arc, Visit& visit) {
    visit(arc.center, Field{L"center", Rule::held, kClamped});
    visit(arc.startAngle, Field{L"startAngle", Rule::held, kClamped});
    visit(arc.endAngle, Field{L"endAngle", Rule::held, kClamped});
    visit(arc.radius, Field{L"radius", Rule::size, kClamped});
}

// Calls `visit(value, field)` with every number of the entity (a point as a
// whole), kind by kind: this is the one table of what an entity's numbers
// must be. For an arc, its three points (its centre, radius and angles follow
// from them, see settleArc; visitArcGeometry visits those). False for an
// entity of none of the drawable kinds.
template <class Visit>
bool visitNumbers(qbEntityBase& entity, Visit&& visit) {
    qbEntity* e = dynamic_cast<qbEntity*>(&entity);
    if (!e) return false;
    visit(e->blockScale, Field{L"blockScale", Rule::held, kClamped});
    visit(e->drawingScale, Field{L"drawingScale", Rule::held, kClamped});
    if (entity.IsKindOf(etPoint)) {
        qbPoint* point = dynamic_cast<qbPoint*>(&entity);
        if (!point) return false;
        visit(static_cast<GeVecPt3D&>(*point), Field{L"postion", Rule::held, kClamped});
        visit(point->pointSize, Field{L"pointSize", Rule::held, kTaken});
    } else if (entity.IsKindOf(etLine)) {
        qbLine* line = dynamic_cast<qbLine*>(&entity);
        if (!line) return false;
        visit(line->startPoint, Field{L"startPoint", Rule::held, kClamped});
        visit(line->endPoint, Field{L"endPoint", Rule::held, kClamped});
        visitCurve(*line, visit);
    } else if (entity.IsKindOf(etCircle)) {
        if (entity.IsKindOf(etArc)) {
            qbArc2d* arc = dynamic_cast<qbArc2d*>(&entity);
            if (!arc) return false;
            visit(arc->firstPoint, Field{L"firstPoint", Rule::held, kClamped});
            visit(arc->secondPoint, Field{L"secondPoint", Rule::held, kClamped});
            visit(arc->thirdPoint, Field{L"thirdPoint", Rule::held, kClamped});
            visitCurve(*arc, visit);
        } else {
            qbCircle2d* circle = dynamic_cast<qbCircle2d*>(&entity);
            if (!circle) return false;
            visit(circle->center, Field{L"center", Rule::held, kClamped});
            visit(circle->radius, Field{L"radius", Rule::size, kClamped});
            visitCurve(*circle, visit);
        }
    } else if (entity.IsKindOf(etText)) {
        qbText* text = dynamic_cast<qbText*>(&entity);
        if (!text) return false;
        visitText(*text, visit, kClamped);
    } else if (entity.IsKindOf(etHatch)) {
        qbHatch* hatch = dynamic_cast<qbHatch*>(&entity);
        if (!hatch) return false;
        for (qbHatchData& datum : hatch->boundary) {
            visit(datum.one, Field{L"one", Rule::held, kClamped});
            visit(datum.two, Field{L"two", Rule::held, kClamped});
        }
        for (std::vector<qbHatchData>& island : hatch->islands) {
            for (qbHatchData& datum : island) {
                visit(datum.one, Field{L"one", Rule::held, kTaken});
                visit(datum.two, Field{L"two", Rule::held, kTaken});
            }
        }
        for (qbText& text : hatch->islandTexts) visitText(text, visit, kTaken);
    } else if (entity.IsKindOf(etDimLength) || entity.IsKindOf(etDimAng)) {
        if (qbDimLength* length = dynamic_cast<qbDimLength*>(&entity))
            visitDimension(*length, visit);
        else if (qbDimAng* angle = dynamic_cast<qbDimAng*>(&entity))
            visitDimension(*angle, visit);
        else
            return false;
    } else if (entity.IsKindOf(etPolyLine)) {
        qbPolyLine* polyline = dynamic_cast<qbPolyLine*>(&entity);
        if (!polyline) return false;
        visitCurve(*polyline, visit);
        visit(polyline->constantWidth, Field{L"width", Rule::width, kTaken});
        visit(polyline->elevation, Field{L"elevation", Rule::held, kTaken});
        visit(polyline->normal, Field{L"normal", Rule::held, kTaken});
        for (PolyLineVertex& vertex : polyline->vertices) {
            visit(vertex.position, Field{L"position", Rule::held, kTaken});
            visit(vertex.bulge, Field{L"bulge", Rule::held, kTaken});
            visit(vertex.startWidth, Field{L"startWidth", Rule::widthOrUnset, kTaken});
            visit(vertex.endWidth, Field{L"endWidth", Rule::widthOrUnset, kTaken});
        }
    } else if (entity.IsKindOf(etDimLead)) {
        qbDimLead* leader = dynamic_cast<qbDimLead*>(&entity);
        if (!leader) return false;
        visitCurve(*leader, visit);
        for (GeVecPt3D& p : leader->points) visit(p, Field{L"position", Rule::held, kTaken});
    } else {
        return false;
    }
    return true;
}

// Clamps the values the container has always clamped; takes the others.
struct Clamp {
    void operator()(double& value, const Field& field) const {
        if (field.clamped) clamp(value);
    }
    void operator()(GeVecPt3D& p, const Field& field) const {
        if (field.clamped) clamp(p);
    }
};

// Notes the first number of each kind of fault: not finite, beyond the
// drawing's range, a size not above 0, a width below 0.
struct NumberCheck {
    bool notFinite = false;
    bool beyond = false;
    const wchar_t* notPositive = nullptr;
    const wchar_t* negative = nullptr;

    void operator()(double value, const Field& field) {
        if (!std::isfinite(value)) {
            notFinite = true;
        } else if (std::fabs(value) > kLargestHeld) {
            beyond = true;
        } else if (field.rule == Rule::size && !(value > 0)) {
            if (!notPositive) notPositive = field.name;
        } else if ((field.rule == Rule::width && value < 0) ||
                   (field.rule == Rule::widthOrUnset && value < 0 && value != kUnsetWidth)) {
            if (!negative) negative = field.name;
        }
    }
    void operator()(const GeVecPt3D& p, const Field& field) {
        (*this)(p.x, field);
        (*this)(p.y, field);
        (*this)(p.z, field);
    }
    bool passed() const { return !notFinite && !beyond && !notPositive && !negative; }
};

// Settles an arc whose three points are clamped: a three-point arc gets its
// centre, radius and angles from them; those are clamped in turn.
void settleArc(qbArc2d& arc) {
    if (arc.isThreePoint) arcFromThreePoints(arc);
    Clamp clamping;
    visitArcGeometry(arc, clamping);
    // Readers of arcs rely on the three points: an arc given by centre, radius
    // and angles gets the points these define.
    if (!arc.isThreePoint) arc.FillThreePoints();
}

void widenByArc(const qbArc2d& arc, Extents& box) {
    double a0 = (360 - arc.endAngle) * kPi / 180;
    double a1 = (360 - arc.startAngle) * kPi / 180;
    if (a0 > a1) a1 += 2 * kPi;
    const double step = (a1 - a0) / 10;
    // Eleven samples at most: the angle is computed from the sample count, so
    // a step lost in rounding beside a huge angle cannot stall the walk.
    for (int i = 0; i <= 10; ++i) {
        const double a = a0 + i * step;
        if (!(a < a1 + step / 10)) break;
        box.add(arc.center.x + arc.radius * std::cos(a), arc.center.y + arc.radius * std::sin(a));
    }
}

void widenByText(const qbText& text, double drawingScale, Extents& box) {
    double w = 1, h = 1;
    getTextExtents(w, h, text.textHeight * drawingScale, text.textWidthFactor, text.text);
    if (text.maxWidth > 0 && text.maxWidth < w) w = text.maxWidth;

    // The box turns the way the text is drawn: counter-clockwise by its angle.
    const double theta = text.angle * kPi / 180;
    const GeVecPt3D u(std::cos(theta), std::sin(theta), 0);
    const GeVecPt3D v(std::cos(theta + kPi / 2), std::sin(theta + kPi / 2), 0);
    GeVecPt3D p = text.position;
    if (text.hAlignment == 1)
        p = p - u * (w / 2);
    else if (text.hAlignment == 2)
        p = p - u * w;
    if (text.vAlignment == 1)
        p = p - v * (h / 2);
    else if (text.vAlignment == 2)
        p = p - v * h;
    box.add(p);
    box.add(p + u * w);
    box.add(p + u * w + v * h);
    box.add(p + v * h);
}

// Clamps the entity's values and widens the box; false for an entity of none
// of the drawable kinds.
bool prepare(qbEntityBase* entity, Extents& box) {
    if (!visitNumbers(*entity, Clamp())) return false;
    if (auto* point = dynamic_cast<qbPoint*>(entity)) {
        box.add(*point);
    } else if (auto* line = dynamic_cast<qbLine*>(entity)) {
        box.add(line->startPoint);
        box.add(line->endPoint);
    } else if (auto* arc = dynamic_cast<qbArc2d*>(entity)) {
        settleArc(*arc);
        widenByArc(*arc, box);
    } else if (auto* circle = dynamic_cast<qbCircle2d*>(entity)) {
        const GeVecPt3D& c = circle->center;
        const double r = circle->radius;
        box.add(c.x + r, c.y);
        box.add(c.x - r, c.y);
        box.add(c.x, c.y + r);
        box.add(c.x, c.y - r);
    } else if (auto* text = dynamic_cast<qbText*>(entity)) {
        widenByText(*text, text->drawingScale, box);
    } else if (auto* hatch = dynamic_cast<qbHatch*>(entity)) {
        for (const qbHatchData& datum : hatch->boundary) {
            box.add(datum.one);
            if (datum.hasTwo) box.add(datum.two);
        }
    } else if (auto* length = dynamic_cast<qbDimLength*>(entity)) {
        box.add(length->startPoint);
        box.add(length->endPoint);
        box.add(length->dimPoint);
    } else if (auto* angle = dynamic_cast<qbDimAng*>(entity)) {
        box.add(angle->startPoint);
        box.add(angle->endPoint);
        box.add(angle->dimPoint);
    } else if (auto* polyline = dynamic_cast<qbPolyLine*>(entity)) {
        for (const PolyLineVertex& vertex : polyline->vertices) box.add(vertex.position);
    } else if (auto* leader = dynamic_cast<qbDimLead*>(entity)) {
        for (const GeVecPt3D& p : leader->points) box.add(p);
    }
    return true;
}

}  // namespace

std::wstring interpreter::numberFault(qbEntityBase& entity) {
    NumberCheck check;
    if (!visitNumbers(entity, check)) return std::wstring();  // not taken, so nothing replaced
    if (auto* arc = dynamic_cast<qbArc2d*>(&entity)) {
        if (!arc->isThreePoint) {
            visitArcGeometry(*arc, check);
        } else if (!check.notFinite && !check.beyond) {
            qbArc2d settled(*arc);
            arcFromThreePoints(settled);
            visitArcGeometry(settled, check);
        }
    }
    if (check.notFinite) return statement::kNotFiniteMessage;
    if (check.beyond) return statement::kBeyondRangeMessage;
    if (check.notPositive) return statement::kNotPositiveLead + std::wstring(check.notPositive);
    if (check.negative) return statement::kNegativeLead + std::wstring(check.negative);
    return std::wstring();
}

void getTextExtents(double& width, double& height, double textHeight, double widthFactor,
                    const std::wstring& text) {
    if (!g_textExtents) {
        // The host loads the bridge with global symbol scope, so its export is
        // found by name in the process once the bridge is there.
        g_textExtents = reinterpret_cast<TextExtentsFunction>(dlsym(RTLD_DEFAULT, "qbGetTextExtents"));
        if (!g_textExtents) return;
    }
    g_textExtents(L"romans.shx", L"hztxt.shx", textHeight, widthFactor, text.c_str(), &width, &height);
}

EntityContainer::EntityContainer() = default;

EntityContainer::EntityContainer(const EntityContainer&) {}

EntityContainer& EntityContainer::operator=(const EntityContainer&) { return *this; }

EntityContainer::~EntityContainer() {
    matTableState.reset();
    entities.clear();
}

void EntityContainer::push_back(qbEntityBase* entity) {
    if (!entity) return;
    Extents box(*this, entities.empty());
    if (!prepare(entity, box)) return;
    entities.push_back(entity);
    // Texts are the entities a run can make large (from texts of up to 2^20
    // characters); they count against the bound on a run's values.
    if (const auto* text = dynamic_cast<const qbText*>(entity))
        textBytes += text->text.size() * sizeof(wchar_t);
    else if (const auto* length = dynamic_cast<const qbDimLength*>(entity))
        textBytes += length->text.size() * sizeof(wchar_t);
    else if (const auto* angle = dynamic_cast<const qbDimAng*>(entity))
        textBytes += angle->text.size() * sizeof(wchar_t);
}

EntityContainer::iterator EntityContainer::begin() { return entities.begin(); }
EntityContainer::iterator EntityContainer::end() { return entities.end(); }
EntityContainer::const_iterator EntityContainer::begin() const { return entities.begin(); }
EntityContainer::const_iterator EntityContainer::end() const { return entities.end(); }

void EntityContainer::clear() {
    maxX = minX = maxY = minY = 0;
    entities.clear();
    statementsRun = 0;
    messages.clear();
    cutShort = false;
    textBytes = 0;
}

bool EntityContainer::empty() const { return entities.empty(); }

int EntityContainer::size() const { return static_cast<int>(entities.size()); }
