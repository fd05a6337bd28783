#include "GeRegion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kMatchTolerance = 1e-4;

// GeVecPt3D::IsNear, here where the compiler can inline it.
inline bool near(const GeVecPt3D& a, const GeVecPt3D& b, double tolerance)
{
    return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance &&
           std::abs(a.z - b.z) < tolerance;
}

bool linesEqual(const GeOutlineLine& a, const GeOutlineLine& b)
{
    return (near(a.start, b.start, kMatchTolerance) && near(a.end, b.end, kMatchTolerance)) ||
           (near(a.start, b.end, kMatchTolerance) && near(a.end, b.start, kMatchTolerance));
}

// Line a contains line b when both end points of b lie on a.
bool lineContains(const GeOutlineLine& a, const GeOutlineLine& b)
{
    return isPointOnSegment(a, b.start, kMatchTolerance) &&
           isPointOnSegment(a, b.end, kMatchTolerance);
}

GeVecPt3D unit(const GeVecPt3D& v)
{
    GeVecPt3D u = v;
    u.Normalize();
    return u;
}

// True when p lies so far outside the box of the segment s-e that
// isPointOnSegment cannot accept it: a point it accepts is within the
// tolerance of an end point, or projects into the segment at a distance from
// its line of at most sqrt(3) * tolerance * length. The margin used is twice
// that (length taken as the sum of the axis differences, which is no less).
bool beyondReach(const GeVecPt3D& s, const GeVecPt3D& e, const GeVecPt3D& p, double tolerance)
{
    if (!(tolerance >= 0 && tolerance < 0.25)) return false;
    const double length = std::abs(e.x - s.x) + std::abs(e.y - s.y) + std::abs(e.z - s.z);
    const double margin = 2 * tolerance + 4 * tolerance * length;
    if (!std::isfinite(margin)) return false;
    // Comparisons with NaN are false: such points go on to the full test.
    return p.x < std::min(s.x, e.x) - margin || p.x > std::max(s.x, e.x) + margin ||
           p.y < std::min(s.y, e.y) - margin || p.y > std::max(s.y, e.y) + margin ||
           p.z < std::min(s.z, e.z) - margin || p.z > std::max(s.z, e.z) + margin;
}

// True when p is certainly not on the segment s-e by the test of
// isPointOnSegment (directions s->p and s->e equal or opposite within the
// tolerance per axis, and s->p equal to p->e), found without square roots:
// that test needs the sine of the angle between s->p and s->e below
// sqrt(3) * tolerance and p between s and e. Both bounds are checked with a
// wide margin, so rounding never rejects a point the full test would accept.
// Not-finite input always goes to the full test. Called with p away from s and
// e, and s away from e, so no length is zero.
bool clearlyOffSegment(const GeVecPt3D& s, const GeVecPt3D& e, const GeVecPt3D& p, double tolerance)
{
    const double ux = p.x - s.x, uy = p.y - s.y, uz = p.z - s.z;  // s -> p
    const double vx = e.x - s.x, vy = e.y - s.y, vz = e.z - s.z;  // s -> e
    const double wx = e.x - p.x, wy = e.y - p.y, wz = e.z - p.z;  // p -> e
    const double uu = ux * ux + uy * uy + uz * uz;
    const double vv = vx * vx + vy * vy + vz * vz;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    const double cc = cx * cx + cy * cy + cz * cz;
    const double between = ux * wx + uy * wy + uz * wz;
    if (!std::isfinite(uu) || !std::isfinite(vv) || !std::isfinite(cc) || !std::isfinite(between))
        return false;
    if (tolerance >= 0.25) return false;  // the bounds below hold for small tolerances
    const double k = 2 * tolerance;       // above sqrt(3) * tolerance
    if (cc > k * k * uu * vv) return true;
    // Equal unit vectors s->p and p->e have a positive dot product.
    return between <= 0;
}

// Appends to out the parts of the longer of two collinear lines d and l (one
// holding the other) that the shorter does not cover.
void cutDrawnLine(const GeOutlineLine& d, const GeOutlineLine& l, std::vector<GeOutlineLine>& out)
{
    const GeVecPt3D u = unit(d.end - d.start);
    const GeVecPt3D v = unit(l.end - l.start);
    if (u.IsNear(v, 1e-8)) {
        if (!d.start.IsNear(l.start, kMatchTolerance)) out.push_back({d.start, l.start});
        if (!d.end.IsNear(l.end, kMatchTolerance)) out.push_back({l.end, d.end});
    } else {
        if (!d.start.IsNear(l.end, kMatchTolerance)) out.push_back({d.start, l.end});
        if (!d.end.IsNear(l.start, kMatchTolerance)) out.push_back({l.start, d.end});
    }
}

// Brings an angle into [0, 2pi). Inputs so large that the product of the turn
// count and 2pi loses the remainder fall back to the exact fmod.
double reduceAngle(double a)
{
    double r = a - std::floor(a / kTwoPi) * kTwoPi;
    if (!(r >= 0 && r <= kTwoPi)) {
        r = std::fmod(a, kTwoPi);
        if (r < 0) r += kTwoPi;
    }
    return r;
}
}  // namespace

GeRegion::GeRegion(bool isCCW_, const GeVecPt3D& basePoint_, const double& angle_)
    : isCCW(isCCW_), basePoint(basePoint_), angle(angle_)
{
}

GeRegion::GeRegion(const GeRegion& other)
    : minX(other.minX), maxX(other.maxX), minY(other.minY), maxY(other.maxY),
      centroidY(other.centroidY), centroidX(other.centroidX), perimeter(other.perimeter),
      area(other.area), Ix(other.Ix), Iy(other.Iy), WxTop(other.WxTop),
      WxBottom(other.WxBottom), WyRight(other.WyRight), WyLeft(other.WyLeft), Ixy(other.Ixy),
      principalAngle(other.principalAngle), Imax(other.Imax), Imin(other.Imin),
      plasticAxisY(other.plasticAxisY), plasticAxisX(other.plasticAxisX), Zpx(other.Zpx),
      Zpy(other.Zpy), isCCW(other.isCCW), basePoint(other.basePoint), angle(other.angle),
      built(other.built), name(other.name), outlineLines(other.outlineLines),
      overlapLines(other.overlapLines), drawnLines(other.drawnLines), arcs(other.arcs),
      overlapArcs(other.overlapArcs), keyPoints(other.keyPoints)
{
    children.reserve(other.children.size());
    for (const auto& child : other.children) children.emplace_back(child->Clone());
}

GeRegion& GeRegion::operator=(const GeRegion& other)
{
    if (this == &other) return *this;
    GeRegion copy(other);
    minX = copy.minX;
    maxX = copy.maxX;
    minY = copy.minY;
    maxY = copy.maxY;
    centroidY = copy.centroidY;
    centroidX = copy.centroidX;
    perimeter = copy.perimeter;
    area = copy.area;
    Ix = copy.Ix;
    Iy = copy.Iy;
    WxTop = copy.WxTop;
    WxBottom = copy.WxBottom;
    WyRight = copy.WyRight;
    WyLeft = copy.WyLeft;
    Ixy = copy.Ixy;
    principalAngle = copy.principalAngle;
    Imax = copy.Imax;
    Imin = copy.Imin;
    plasticAxisY = copy.plasticAxisY;
    plasticAxisX = copy.plasticAxisX;
    Zpx = copy.Zpx;
    Zpy = copy.Zpy;
    children = std::move(copy.children);
    isCCW = copy.isCCW;
    basePoint = copy.basePoint;
    angle = copy.angle;
    built = copy.built;
    name = std::move(copy.name);
    outlineLines = std::move(copy.outlineLines);
    overlapLines = std::move(copy.overlapLines);
    drawnLines = std::move(copy.drawnLines);
    arcs = std::move(copy.arcs);
    overlapArcs = std::move(copy.overlapArcs);
    keyPoints = std::move(copy.keyPoints);
    return *this;
}

GeRegion::~GeRegion() = default;

std::string GeRegion::GetClassName() const { return "GeRegion"; }

GeRegion* GeRegion::Clone() const { return new GeRegion(*this); }

void GeRegion::Draw(IDrawable& d) const
{
    for (const auto& l : drawnLines) {
        BeLine line;
        line.SetColor(0, 255, 0);
        line.start = l.start;
        line.end = l.end;
        d.drawLine(line);
    }
    for (const auto& a : arcs) {
        BeArc arc;
        arc.SetColor(0, 255, 0);
        arc.center = a.center;
        arc.radius = a.radius;
        arc.startAngle = a.startAngle;
        arc.endAngle = a.endAngle;
        d.drawArc(arc);
    }
#if !defined(GEOMETRY_SECTION_BUILD)
    // The section library's preview draws only the outline.
    BePoint origin;
    origin.SetColor(255, 0, 0);
    origin.position = GeVecPt3D(0, 0, 0);
    d.drawPoint(origin);

    const double w = maxX - minX;
    const double h = maxY - minY;
    BeLine axis;
    axis.SetColor(0, 0, 255);
    axis.start = GeVecPt3D(minX - w / 10, centroidY, 0);
    axis.end = GeVecPt3D(maxX + w / 10, centroidY, 0);
    d.drawLine(axis);
    axis.start = GeVecPt3D(centroidX, minY - h / 10, 0);
    axis.end = GeVecPt3D(centroidX, maxY + h / 10, 0);
    d.drawLine(axis);
#endif
}

bool GeRegion::GetWarpingConstant(double&) { return false; }
bool GeRegion::GetShearAreaX(double&) { return false; }
bool GeRegion::GetShearAreaY(double&) { return false; }
bool GeRegion::GetTorsionConstant(double&) { return false; }

double GeRegion::IntegrateY(int order, const double& axis, const int& side)
{
    double sum = 0;
    for (const auto& child : children) sum += child->IntegrateY(order, axis, side);
    return sum;
}

double GeRegion::IntegrateX(int order, const double& axis, const int& side)
{
    double sum = 0;
    for (const auto& child : children) sum += child->IntegrateX(order, axis, side);
    return sum;
}

double GeRegion::IntegrateXY(int order, const double& x0, const double& y0)
{
    double sum = 0;
    for (const auto& child : children) sum += child->IntegrateXY(order, x0, y0);
    return sum;
}

void GeRegion::BuildOutline(GeRegion*) {}

void GeRegion::GetParameters(std::vector<ShapeParam>&) {}

const std::string& GeRegion::GetName() const { return name; }

std::string& GeRegion::GetName() { return name; }

void GeRegion::SetName(const std::string&) {}

void GeRegion::ResetProperties()
{
    minX = maxX = minY = maxY = 0;
    built = false;
    children.clear();
    outlineLines.clear();
    overlapLines.clear();
    arcs.clear();
    overlapArcs.clear();
    drawnLines.clear();
    keyPoints.clear();
}

void GeRegion::SetBasePoint(const GeVecPt3D& p)
{
    basePoint = p;
    built = false;
}

GeVecPt3D GeRegion::LocalPoint(double u, double w) const
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return GeVecPt3D(basePoint.x + u * c - w * s, basePoint.y + u * s + w * c, basePoint.z);
}

void addOutlineLine(GeRegion& target, const GeOutlineLine& line)
{
    // Outline lines: a shared edge cancels, a collinear overlap is recorded.
    bool shared = false;
    bool covered = false;
    auto& outline = target.outlineLines;
    for (std::size_t i = 0; i < outline.size();) {
        const GeOutlineLine stored = outline[i];
        if (linesEqual(stored, line)) {
            outline.erase(outline.begin() + static_cast<std::ptrdiff_t>(i));
            shared = true;
            break;
        }
        const bool storedHoldsNew = lineContains(stored, line);
        const bool newHoldsStored = lineContains(line, stored);
        if (storedHoldsNew) {
            covered = true;
            if (newHoldsStored) {
                outline.erase(outline.begin() + static_cast<std::ptrdiff_t>(i));
                shared = true;
                break;
            }
            target.overlapLines.push_back(line);
        }
        if (newHoldsStored) {
            // storedHoldsNew is false here, else the branch above ended the walk.
            target.overlapLines.push_back(stored);
            outline.erase(outline.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    if (!shared && !covered) outline.push_back(line);

    // Drawn lines: collinear overlaps are cut away from the longer line. A new
    // line that holds several drawn lines is cut by each of them in turn, so
    // only the parts that none of them covers are drawn.
    auto& drawn = target.drawnLines;
    bool consumed = false;
    std::vector<GeOutlineLine> rest;  // parts of the new line still uncovered
    std::size_t count = drawn.size();
    for (std::size_t i = 0; i < count;) {
        const GeOutlineLine stored = drawn[i];
        if (linesEqual(stored, line)) {
            drawn.erase(drawn.begin() + static_cast<std::ptrdiff_t>(i));
            drawn.insert(drawn.end(), rest.begin(), rest.end());
            return;
        }
        if (lineContains(stored, line) || lineContains(line, stored)) {
            drawn.erase(drawn.begin() + static_cast<std::ptrdiff_t>(i));
            --count;
            GeOutlineLine longer = line;
            std::vector<GeOutlineLine>* out = &drawn;
            if (!lineContains(stored, line)) {
                // The new line holds the stored one: cut the part that holds it.
                if (!consumed) rest.push_back(line);
                const auto holder = std::find_if(rest.begin(), rest.end(), [&](const GeOutlineLine& r) {
                    return lineContains(r, stored);
                });
                if (holder != rest.end()) {
                    longer = *holder;
                    rest.erase(holder);
                    out = &rest;
                }
            }
            consumed = true;
            cutDrawnLine(stored, longer, *out);
            continue;
        }
        ++i;
    }
    if (!consumed) drawn.push_back(line);
    drawn.insert(drawn.end(), rest.begin(), rest.end());
}

void addOutlineArc(const GeOutlineArc& arc, GeRegion& target)
{
    auto& list = target.arcs;
    for (std::size_t i = 0; i < list.size();) {
        const GeOutlineArc stored = list[i];
        if (std::abs(stored.radius - arc.radius) < kMatchTolerance &&
            stored.center.IsNear(arc.center, kMatchTolerance)) {
            const int cmp = compareAngleRanges(arc.startAngle, arc.endAngle, stored.startAngle,
                                               stored.endAngle, kMatchTolerance);
            if (cmp == 0) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
            if (cmp == -1) {
                target.overlapArcs.push_back(arc);
                return;
            }
            if (cmp == 1) {
                target.overlapArcs.push_back(stored);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        }
        ++i;
    }
    list.push_back(arc);
}

bool isPointOnSegment(const GeOutlineLine& segment, const GeVecPt3D& p, const double& tolerance)
{
    const GeVecPt3D& s = segment.start;
    const GeVecPt3D& e = segment.end;
    if (beyondReach(s, e, p, tolerance)) return false;
    if (near(p, s, tolerance) || near(p, e, tolerance)) return true;
    if (near(s, e, tolerance)) return false;
    if (clearlyOffSegment(s, e, p, tolerance)) return false;
    const GeVecPt3D a = unit(p - s);
    const GeVecPt3D d = unit(e - s);
    const GeVecPt3D b = unit(e - p);
    if (!a.IsNear(d, tolerance) && !a.IsNear(d * -1.0, tolerance)) return false;
    return a.IsNear(b, tolerance);
}

void normalizeAngleRange(double& start, double& end)
{
    start = reduceAngle(start);
    end = reduceAngle(end);
    while (end < start) start -= kTwoPi;
    while (start < -kTwoPi) {
        start += kTwoPi;
        end += kTwoPi;
    }
    while (end > kTwoPi) {
        start -= kTwoPi;
        end -= kTwoPi;
    }
}

int compareAngleRanges(double a1, double a2, double b1, double b2, const double& t)
{
    normalizeAngleRange(a1, a2);
    normalizeAngleRange(b1, b2);
    for (double shift : {0.0, kTwoPi, -kTwoPi}) {
        if (std::abs(a1 + shift - b1) < t && std::abs(a2 + shift - b2) < t) return 0;
    }
    if (a1 >= b1 && a2 <= b2) return -1;
    if (a1 <= b1 && a2 >= b2) return 1;
    for (double shift : {kTwoPi, -kTwoPi}) {
        if (b1 <= a1 + shift && b2 >= a2 + shift) return -1;
        if (b1 >= a1 + shift && b2 <= a2 + shift) return 1;
    }
    return 2;
}

#if defined(GEOMETRY_SECTION_BUILD)
bool isRegionClass(const GeRegion& region, const std::string& className)
{
    return region.GetClassName() == className;
}
#endif
