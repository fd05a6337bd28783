/*
 * A circular segment: the arc about basePoint from startAngle to endAngle, closed by the chord
 * from chordA to chordB. BuildOutline merges both into a target's outline and extents and leaves a
 * clone as a child. The Integrate methods add arc and chord integrals, clipping both at a
 * horizontal or vertical line when one side is asked for. Arcs are split where x or y peaks, so
 * each part changes monotonically in the cut coordinate.
 */
#include "GeArcLineRegion.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "RegionPieces.h"
#include "SectionProperties.h"

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Normalised arcs need at most three levels of splitting; the bound only
// protects against arcs whose angles cannot be normalised (NaN passes through
// every comparison and is appended unchanged anyway).
constexpr int kMaxSplitDepth = 8;

// Cuts the arc at the first listed angle strictly inside its range and recurses on both halves; an
// arc meeting a cut only at an end stays whole.
void splitArc(const GeOutlineArc& arc, std::vector<GeOutlineArc>& out, const double* cuts,
              int cutCount, int depth)
{
    GeOutlineArc a = arc;
    normalizeAngleRange(a.startAngle, a.endAngle);
    if (depth < kMaxSplitDepth) {
        for (int i = 0; i < cutCount; ++i) {
            const double c = cuts[i];
            if (a.startAngle < c && c < a.endAngle) {
                GeOutlineArc lower = a;
                lower.endAngle = c;
                normalizeAngleRange(lower.startAngle, lower.endAngle);
                GeOutlineArc upper = a;
                upper.startAngle = c;
                normalizeAngleRange(upper.startAngle, upper.endAngle);
                splitArc(lower, out, cuts, cutCount, depth + 1);
                splitArc(upper, out, cuts, cutCount, depth + 1);
                return;
            }
        }
    }
    out.push_back(a);
}

bool onSide(int side, double value, double axis)
{
    // Strict: a value on the axis, or side 0, matches neither side.
    return (side > 0 && value > axis) || (side < 0 && value < axis);
}
}  // namespace

void splitArcAtXExtremes(const GeOutlineArc& arc, std::vector<GeOutlineArc>& out)
{
    // cos peaks at 0 and plus or minus pi; the negative cut matters because a normalised start can
    // lie below zero.
    static const double cuts[] = {0, -kPi, kPi};
    splitArc(arc, out, cuts, 3, 0);
}

void splitArcAtYExtremes(const GeOutlineArc& arc, std::vector<GeOutlineArc>& out)
{
    // sin peaks at odd multiples of pi/2, covering ranges that reach down to -2pi.
    static const double cuts[] = {kPi / 2, -kPi / 2, -3 * kPi / 2, 3 * kPi / 2};
    splitArc(arc, out, cuts, 4, 0);
}

GeArcLineRegion::GeArcLineRegion(const GeVecPt3D& center, bool isCCW_, const double& radius_,
                                 const double& startAngle_, const double& endAngle_)
    : GeRegion(isCCW_, center, 0), radius(radius_), startAngle(startAngle_), endAngle(endAngle_)
{
    normalizeAngleRange(startAngle, endAngle);
    // chordA is the arc's end point and chordB its start; a clockwise arc swaps them, so the chord
    // always leads from where the arc traversal stops back to where it began.
    chordA = GeVecPt3D(center.x + radius * std::cos(endAngle), center.y + radius * std::sin(endAngle), 0);
    chordB = GeVecPt3D(center.x + radius * std::cos(startAngle),
                       center.y + radius * std::sin(startAngle), 0);
    if (!isCCW) std::swap(chordA, chordB);
}

std::string GeArcLineRegion::GetClassName() const { return "GeArcLineRegion"; }

GeRegion* GeArcLineRegion::Clone() const { return new GeArcLineRegion(*this); }

void GeArcLineRegion::BuildOutline(GeRegion* target)
{
    if (!target) {
        ResetProperties();
        target = this;
    }
    pieces::widenExtents(*target, chordA);
    pieces::widenExtents(*target, chordB);

    GeOutlineArc arc{basePoint, radius, startAngle, endAngle, isCCW};
    normalizeAngleRange(arc.startAngle, arc.endAngle);
    std::vector<GeOutlineArc> parts;
    // Every x peak falls on a part end, so the part ends bound x.
    splitArcAtXExtremes(arc, parts);
    for (const auto& p : parts) {
        pieces::widenExtentsX(*target, basePoint.x + radius * std::cos(p.startAngle));
        pieces::widenExtentsX(*target, basePoint.x + radius * std::cos(p.endAngle));
    }
    parts.clear();
    // Likewise for y: centre (0,0), radius 1 and angles 0 to pi give y 0 from the chord and y 1
    // from the split at pi/2.
    splitArcAtYExtremes(arc, parts);
    for (const auto& p : parts) {
        pieces::widenExtentsY(*target, basePoint.y + radius * std::sin(p.startAngle));
        pieces::widenExtentsY(*target, basePoint.y + radius * std::sin(p.endAngle));
    }

    addOutlineLine(*target, {chordA, chordB});
    // The outline arc is stored counter-clockwise whatever isCCW is; the direction survives in the
    // chord and the child clone.
    GeOutlineArc outline{basePoint, radius, startAngle, endAngle, true};
    normalizeAngleRange(outline.startAngle, outline.endAngle);
    addOutlineArc(outline, *target);

    // The clone is taken after the lists are filled, and it is one of the children the section
    // properties are later summed over.
    target->children.emplace_back(Clone());
}

namespace {
// Integral of a circular segment clipped to one side of a line. The cut
// coordinate of an arc point is value(theta); crossings are given by the
// candidate angles. Each arc part is monotonic in the cut coordinate, so it
// crosses the line at most once: the first candidate inside the part (within
// 1e-8, clamped to the part) is that crossing.
template <typename Value, typename ArcFn>
double clippedArc(int order, double axis, int side, const GeVecPt3D& c, double r, bool ccw,
                  const std::vector<GeOutlineArc>& parts, const double (&candidates)[6],
                  Value value, ArcFn arcFn)
{
    double sum = 0;
    const double shift = -axis;
    for (const auto& part : parts) {
        const double a = part.startAngle;
        const double b = part.endAngle;
        const double va = value(a);
        const double vb = value(b);
        // Being monotonic, the part lies between its end values; here it is wholly on or below the
        // line, so only side -1 takes it.
        if (axis >= std::max(va, vb)) {
            if (side < 0) sum += arcFn(order, shift, c, r, a, b, ccw, pieces::kEdgeTolerance);
            continue;
        }
        if (axis <= std::min(va, vb)) {
            if (side > 0) sum += arcFn(order, shift, c, r, a, b, ccw, pieces::kEdgeTolerance);
            continue;
        }
        for (double theta : candidates) {
            if (!(a - 1e-8 <= theta && theta <= b + 1e-8)) continue;
            theta = std::min(std::max(theta, a), b);
            // Each half is added only when the part's end away from the crossing lies strictly on
            // the requested side.
            if (onSide(side, va, axis))
                sum += arcFn(order, shift, c, r, a, theta, ccw, pieces::kEdgeTolerance);
            if (onSide(side, vb, axis))
                sum += arcFn(order, shift, c, r, theta, b, ccw, pieces::kEdgeTolerance);
            break;
        }
    }
    return sum;
}
}  // namespace

double GeArcLineRegion::IntegrateY(int order, const double& axis, const int& side)
{
    const double tol = pieces::kEdgeTolerance;
    // Arc from start to end, then the chord from chordA (Q) to chordB (P), closing the loop.
    if (side == 0)
        return arcIntegralY(order, -axis, basePoint, radius, startAngle, endAngle, isCCW, tol) +
               lineIntegralY(order, -axis, chordB, chordA, tol);

    double sum = pieces::clippedEdgeY(order, axis, side, chordA, chordB);
    const double cy = basePoint.y;
    if (std::abs(axis - cy) < radius) {
        const double phi = std::asin((axis - cy) / radius);
        GeOutlineArc arc{basePoint, radius, startAngle, endAngle, isCCW};
        normalizeAngleRange(arc.startAngle, arc.endAngle);
        std::vector<GeOutlineArc> parts;
        splitArcAtYExtremes(arc, parts);
        // sin theta equals (axis - cy)/r at phi and pi - phi; the 2pi shifts reach parts whose
        // normalised angles fall elsewhere. For cy 0, radius 2 and axis 1, the crossings are pi/6
        // and 5pi/6.
        const double candidates[6] = {phi,       phi + kTwoPi,       phi - kTwoPi,
                                      kPi - phi, kPi - phi + kTwoPi, kPi - phi - kTwoPi};
        sum += clippedArc(
            order, axis, side, basePoint, radius, isCCW, parts, candidates,
            [&](double t) { return cy + radius * std::sin(t); }, arcIntegralY);
    } else if ((side < 0 && axis >= cy + radius) || (side > 0 && axis <= cy - radius)) {
        // Here the line misses the circle with the arc on the requested side, so the whole arc
        // counts; otherwise the arc adds nothing.
        sum += arcIntegralY(order, -axis, basePoint, radius, startAngle, endAngle, isCCW, tol);
    }
    return sum;
}

double GeArcLineRegion::IntegrateX(int order, const double& axis, const int& side)
{
    const double tol = pieces::kEdgeTolerance;
    if (side == 0)
        return arcIntegralX(order, -axis, basePoint, radius, startAngle, endAngle, isCCW, tol) +
               lineIntegralX(order, -axis, chordB, chordA, tol);

    double sum = pieces::clippedEdgeX(order, axis, side, chordA, chordB);
    const double cx = basePoint.x;
    if (std::abs(axis - cx) < radius) {
        // acos gives phi in [0, pi]; the crossings are phi and -phi, shifted by 2pi as in
        // IntegrateY.
        const double phi = std::acos((axis - cx) / radius);
        GeOutlineArc arc{basePoint, radius, startAngle, endAngle, isCCW};
        normalizeAngleRange(arc.startAngle, arc.endAngle);
        std::vector<GeOutlineArc> parts;
        splitArcAtXExtremes(arc, parts);
        const double candidates[6] = {phi, phi + kTwoPi, phi - kTwoPi,
                                      -phi, -phi + kTwoPi, -phi - kTwoPi};
        sum += clippedArc(
            order, axis, side, basePoint, radius, isCCW, parts, candidates,
            [&](double t) { return cx + radius * std::cos(t); }, arcIntegralX);
    } else if ((side < 0 && axis >= cx + radius) || (side > 0 && axis <= cx - radius)) {
        sum += arcIntegralX(order, -axis, basePoint, radius, startAngle, endAngle, isCCW, tol);
    }
    return sum;
}

double GeArcLineRegion::IntegrateXY(int order, const double& x0, const double& y0)
{
    const double tol = pieces::kEdgeTolerance;
    // Moving the centre and chord ends by -(x0, y0) turns the integrals about the origin into ones
    // about (x0, y0), so the shift argument is 0.
    const GeVecPt3D shift(x0, y0, 0);
    return arcIntegralXY(order, 0, basePoint - shift, radius, startAngle, endAngle, isCCW, tol) +
           lineIntegralXY(order, 0, chordB - shift, chordA - shift, tol);
}
