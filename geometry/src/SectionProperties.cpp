/*
 * Computes a region's section properties from integrals taken around its outline edges. Straight
 * edges are integrated in closed form. Circular arcs use closed forms for low orders and a sum of
 * chords for higher ones. calcSectionProperties builds the region if needed, then writes into it
 * the centroid, area, second and product moments, section moduli, principal angle and moments,
 * plastic axes and moduli, and perimeter. The region's Integrate methods supply the sums, using
 * the same order, shift and side conventions as the line and arc functions here.
 */
#include "SectionProperties.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;

// Integer power: plain multiplications for the small exponents in use.
double ipow(double b, int e)
{
    // Exponents 0 to 6 use plain multiplication; negative or larger exponents fall back to
    // std::pow.
    switch (e) {
    case 0: return 1;
    case 1: return b;
    case 2: return b * b;
    case 3: return b * b * b;
    case 4: return b * b * b * b;
    case 5: return b * b * b * b * b;
    case 6: return b * b * b * b * b * b;
    default: return std::pow(b, e);
    }
}

// Straight edge from (a0, b0) to (a1, b1): integral of a*(b + s)^n db.
double edgeIntegral(int n, double s, double a0, double b0, double a1, double b1, double tolerance)
{
    // An edge of nearly constant b has db = 0, so it contributes nothing.
    if (std::abs(b1 - b0) <= tolerance) return 0;
    const double k = (a1 - a0) / (b1 - b0);
    const double c = b1 + s;
    const double d = b0 + s;
    const double n1 = n + 1.0;
    const double n2 = n + 2.0;
    // The result comes from integration by parts with a = a0 + k(b - b0). For n = 0, s = 0 and the
    // edge (2,0)->(2,3) it gives (2*3 - 2*0)/1 - 0 = 6.
    return (a1 * ipow(c, n + 1) - a0 * ipow(d, n + 1)) / n1 -
           k * (ipow(c, n + 2) - ipow(d, n + 2)) / (n1 * n2);
}

// Primitive of (ca + R cos t)*(b0 + R sin t)^n * R cos t dt for n = 0, 1, 2:
// the Y-family arc integrand with ca the centre's x and b0 = cy + s.
double arcPrimitiveY(int n, double ca, double b0, double R, double t)
{
    const double sn = std::sin(t);
    const double cs = std::cos(t);
    // The arc is parametrised as x = ca + R cos t and y = cy + R sin t, so dy = R cos t dt. The n
    // = 1 case uses sin t cos t -> sin^2/2 and sin t cos^2 t -> -cos^3/3, and the n = 2 case adds
    // t/8 - sin 4t/32 for sin^2 cos^2.
    const double sq = t / 2 + std::sin(2 * t) / 4;  // primitive of cos^2
    switch (n) {
    case 0: return R * (ca * sn + R * sq);
    case 1:
        return R * (ca * b0 * sn + ca * R * sn * sn / 2 + b0 * R * sq - R * R * cs * cs * cs / 3);
    default:  // 2
        return R * (ca * b0 * b0 * sn + ca * b0 * R * sn * sn + ca * R * R * sn * sn * sn / 3 +
                    R * b0 * b0 * sq - 2 * b0 * R * R * cs * cs * cs / 3 +
                    R * R * R * (t / 8 - std::sin(4 * t) / 32));
    }
}

// Primitive of (cx + R cos t)^2/2 * (b0 + R sin t)^n * R cos t dt, n = 0, 1.
double arcPrimitiveXY(int n, double cx, double b0, double R, double t)
{
    const double sn = std::sin(t);
    const double cs = std::cos(t);
    // p0 is the primitive of (cx + R cos t)^2 cos t, using cos^3 -> sin - sin^3/3. p1 below
    // multiplies in sin t for the extra power of y.
    const double p0 = cx * cx * sn + 2 * cx * R * (t / 2 + std::sin(2 * t) / 4) +
                      R * R * (sn - sn * sn * sn / 3);
    if (n == 0) return R / 2 * p0;
    const double p1 =
        cx * cx * sn * sn / 2 - 2 * cx * R * cs * cs * cs / 3 - R * R * cs * cs * cs * cs / 4;
    return R / 2 * (b0 * p0 + R * p1);
}

using LineFn = double (*)(int, const double&, const GeVecPt3D&, const GeVecPt3D&, const double&);

// Sum of the chords of an arc divided into equal angular steps.
double chordSum(LineFn line, int n, double s, const GeVecPt3D& c, double R, double t1, double t2,
                int steps, double tolerance)
{
    // Each chord runs from the angle t to t + step, in the direction of increasing angle, and is
    // integrated as a straight edge. The result therefore approximates the arc, and the error
    // shrinks as the number of steps grows.
    const double step = (t2 - t1) / steps;
    double t = t1;
    double sum = 0;
    for (int i = 0; i < steps; ++i) {
        const GeVecPt3D q(c.x + R * std::cos(t), c.y + R * std::sin(t), 0);
        const GeVecPt3D p(c.x + R * std::cos(t + step), c.y + R * std::sin(t + step), 0);
        sum += line(n, s, p, q, tolerance);
        t += step;
    }
    return sum;
}

template <typename F>
bool centroidSearch(F moment, double lo, double hi, double tolerance, int depth, double& result)
{
    // Bisects for the v at which moment(v) is zero. It returns the first endpoint or midpoint
    // whose value is within tolerance, returns lo once the interval is narrower than tolerance,
    // and returns the midpoint after 200 levels.
    for (;; ++depth) {
        if (depth + 1 > 200) {
            result = (lo + hi) / 2;
            return true;
        }
        if (std::abs(lo - hi) < tolerance) {
            result = lo;
            return true;
        }
        const double flo = moment(lo);
        if (std::abs(flo) < tolerance) {
            result = lo;
            return true;
        }
        const double fhi = moment(hi);
        if (std::abs(fhi) < tolerance) {
            result = hi;
            return true;
        }
        const double m = (lo + hi) / 2;
        const double fm = moment(m);
        if (std::abs(fm) < tolerance) {
            result = m;
            return true;
        }
        // Endpoints of the same sign bracket no root, so the search fails and leaves result
        // untouched.
        if ((flo > 0 && fhi > 0) || (flo < 0 && fhi < 0)) return false;
        // A sign change between lo and m keeps the lower half.
        if ((flo > 0 && fm < 0) || (flo < 0 && fm > 0)) {
            hi = m;
        } else if ((fhi > 0 && fm < 0) || (fhi < 0 && fm > 0)) {
            lo = hi;
            hi = m;
        } else {
            return false;
        }
    }
}

// Bisection for the line that halves the area. Bounded: with coordinates so
// large that the interval cannot shrink below the tolerance, or with
// non-finite extents, it stops after kMaxHalvings steps (more than any finite
// interval of doubles needs) and yields the midpoint of its interval.
template <typename F>
double plasticAxis(F areaOnSide, double lo, double hi)
{
    constexpr int kMaxHalvings = 1100;
    double m = (lo + hi) / 2;
    double a = std::abs(areaOnSide(m, +1));
    double b = std::abs(areaOnSide(m, -1));
    // When the absolute area on the + side exceeds the area on the - side, the axis moves toward
    // hi. For a uniform rectangle from y = 0 to y = 10, the first midpoint of 5 already balances
    // the two sides.
    for (int i = 0; !(std::abs(a - b) < 1e-8) && i < kMaxHalvings; ++i) {
        if (std::abs(lo - hi) < 1e-8) break;
        if (a - b > 0)
            lo = m;
        else
            hi = m;
        m = (lo + hi) / 2;
        a = std::abs(areaOnSide(m, +1));
        b = std::abs(areaOnSide(m, -1));
    }
    return m;
}

double childSumY(GeRegion& region, int order, double v, int side)
{
    double sum = 0;
    // Only the children are summed; the region's own pieces are not added here.
    for (const auto& child : region.children) sum += child->IntegrateY(order, v, side);
    return sum;
}

double childSumX(GeRegion& region, int order, double v, int side)
{
    double sum = 0;
    for (const auto& child : region.children) sum += child->IntegrateX(order, v, side);
    return sum;
}

double lineLength(const GeOutlineLine& l) { return (l.end - l.start).Modul(); }

// The length is |end - start| * R, so the angles must be in radians.
double arcLength(const GeOutlineArc& a) { return std::abs(a.endAngle - a.startAngle) * a.radius; }
}  // namespace

double lineIntegralY(int n, const double& s, const GeVecPt3D& P, const GeVecPt3D& Q,
                     const double& tolerance)
{
    // With a = x and b = y this is the integral of x (y+s)^n dy along Q->P. At order 0 the sum
    // over a closed outline gives the signed area.
    return edgeIntegral(n, s, Q.x, Q.y, P.x, P.y, tolerance);
}

double lineIntegralX(int n, const double& s, const GeVecPt3D& P, const GeVecPt3D& Q,
                     const double& tolerance)
{
    // The coordinates are exchanged here, giving the integral of y (x+s)^n dx along Q->P.
    return edgeIntegral(n, s, Q.y, Q.x, P.y, P.x, tolerance);
}

double lineIntegralXY(int n, const double& s, const GeVecPt3D& P, const GeVecPt3D& Q,
                      const double& tolerance)
{
    const double x0 = Q.x, y0 = Q.y, x1 = P.x, y1 = P.y;
    if (std::abs(y1 - y0) <= tolerance) return 0;
    const double k = (x1 - x0) / (y1 - y0);
    const double c = y1 + s;
    const double d = y0 + s;
    const double n1 = n + 1.0, n2 = n + 2.0, n3 = n + 3.0;
    // This is integration by parts applied twice to x^2/2 (y+s)^n with x linear in y, each step
    // lowering the power of x and raising that of (y+s).
    return (x1 * x1 * ipow(c, n + 1) - x0 * x0 * ipow(d, n + 1)) / (2 * n1) -
           k * (x1 * ipow(c, n + 2) - x0 * ipow(d, n + 2)) / (n1 * n2) +
           k * k * (ipow(c, n + 3) - ipow(d, n + 3)) / (n1 * n2 * n3);
}

double arcIntegralY(int n, const double& s, const GeVecPt3D& center, const double& radius,
                    double startAngle, double endAngle, bool isCCW, const double& tolerance)
{
    normalizeAngleRange(startAngle, endAngle);
    double r;
    if (n >= 0 && n <= 2) {
        const double b0 = center.y + s;
        r = arcPrimitiveY(n, center.x, b0, radius, endAngle) -
            arcPrimitiveY(n, center.x, b0, radius, startAngle);
    } else {
        r = chordSum(lineIntegralY, n, s, center, radius, startAngle, endAngle, 100, tolerance);
    }
    // The primitives run in the direction of increasing angle, so a clockwise arc takes the
    // negated value.
    return isCCW ? r : -r;
}

double arcIntegralX(int n, const double& s, const GeVecPt3D& center, const double& radius,
                    double startAngle, double endAngle, bool isCCW, const double& tolerance)
{
    normalizeAngleRange(startAngle, endAngle);
    double r;
    if (n >= 0 && n <= 2) {
        // The Y-family forms in phi = pi/2 - theta with the coordinates exchanged.
        const double b0 = center.x + s;
        // Here x = cy' + R sin phi and y = cx' + R cos phi with the roles exchanged. Subtracting
        // at pi/2 - end minus pi/2 - start already accounts for d(theta) = -d(phi).
        r = arcPrimitiveY(n, center.y, b0, radius, kPi / 2 - endAngle) -
            arcPrimitiveY(n, center.y, b0, radius, kPi / 2 - startAngle);
    } else {
        r = chordSum(lineIntegralX, n, s, center, radius, startAngle, endAngle, 100, tolerance);
    }
    return isCCW ? r : -r;
}

double arcIntegralXY(int n, const double& s, const GeVecPt3D& center, const double& radius,
                     double startAngle, double endAngle, bool isCCW, const double& tolerance)
{
    normalizeAngleRange(startAngle, endAngle);
    double r;
    if (n == 0 || n == 1) {
        const double b0 = center.y + s;
        r = arcPrimitiveXY(n, center.x, b0, radius, endAngle) -
            arcPrimitiveXY(n, center.x, b0, radius, startAngle);
    } else {
        // Orders above 1 for the product integral fall back to only 10 chords, a coarser
        // approximation than the 100 used for the other two families.
        r = chordSum(lineIntegralXY, n, s, center, radius, startAngle, endAngle, 10, tolerance);
    }
    return isCCW ? r : -r;
}

bool centroidSearchY(GeRegion& region, double lo, double hi, const double& tolerance, int depth,
                     double& result)
{
    // The centroid is the v at which the region's order-1 integral over the whole section
    // vanishes.
    return centroidSearch([&](double v) { return region.IntegrateY(1, v, 0); }, lo, hi,
                          tolerance, depth, result);
}

bool centroidSearchX(GeRegion& region, double lo, double hi, const double& tolerance, int depth,
                     double& result)
{
    return centroidSearch([&](double v) { return region.IntegrateX(1, v, 0); }, lo, hi,
                          tolerance, depth, result);
}

#if defined(GEOMETRY_SECTION_BUILD)
double firstMomentAbove(GeRegion& region, double v, int order)
{
    return std::abs(childSumY(region, order, v, +1));
}

double firstMomentRight(GeRegion& region, double v, int order)
{
    return std::abs(childSumX(region, order, v, +1));
}
#else
double firstMomentAbove(GeRegion& region, double v) { return std::abs(childSumY(region, 1, v, +1)); }

double firstMomentRight(GeRegion& region, double v) { return std::abs(childSumX(region, 1, v, +1)); }
#endif

double firstMomentBelow(GeRegion& region, double v) { return std::abs(childSumY(region, 1, v, -1)); }

double firstMomentLeft(GeRegion& region, double v) { return std::abs(childSumX(region, 1, v, -1)); }

void calcSectionProperties(GeRegion& g)
{
    if (!g.built) g.BuildOutline(nullptr);

#if defined(GEOMETRY_SECTION_BUILD)
    // The search results are not checked; if a search fails, the centroid keeps its previous
    // value.
    centroidSearchY(g, g.minY, g.maxY, 1e-10, 0, g.centroidY);
    centroidSearchX(g, g.minX, g.maxX, 1e-10, 0, g.centroidX);
#else
    // Widening the bounds by 1 keeps the centroid strictly inside them, so the end moments have
    // opposite signs.
    centroidSearchY(g, g.minY - 1, g.maxY + 1, 1e-8, 0, g.centroidY);
    centroidSearchX(g, g.minX - 1, g.maxX + 1, 1e-8, 0, g.centroidX);
#endif

    // The value is taken absolute, so the outline's winding direction does not change the sign.
    g.area = std::abs(g.IntegrateX(0, 0, 0));
    g.Ix = std::abs(g.IntegrateY(2, g.centroidY, 0));
    g.Iy = std::abs(g.IntegrateX(2, g.centroidX, 0));

    // Each section modulus is the second moment divided by the distance from the centroid to the
    // extreme fibre on that side.
    g.WxTop = g.Ix / std::abs(g.maxY - g.centroidY);
    g.WxBottom = g.Ix / std::abs(g.minY - g.centroidY);
    g.WyRight = g.Iy / std::abs(g.maxX - g.centroidX);
    g.WyLeft = g.Iy / std::abs(g.minX - g.centroidX);

    g.Ixy = g.IntegrateXY(1, g.centroidX, g.centroidY);

    // When Ix equals Iy the ratio inside atan is undefined, so 45 degrees is used; otherwise the
    // angle is converted from radians to degrees.
    if (std::abs(g.Ix - g.Iy) < 1e-8)
        g.principalAngle = 45;
    else
        g.principalAngle = std::atan(-2 * g.Ixy / (g.Ix - g.Iy)) / 2 / kPi * 180;

    // The principal moments are found as on Mohr's circle. For Ix = 4, Iy = 2 and Ixy = 0, u = 3
    // and t = 1, which gives Imax = 4 and Imin = 2.
    const double t = std::sqrt((g.Ix - g.Iy) * (g.Ix - g.Iy) / 4 + g.Ixy * g.Ixy);
    const double u = (g.Ix + g.Iy) / 2;
    g.Imax = u + t;
    g.Imin = u - t;

    // The plastic axes are the lines that split the area into equal halves, searched between the
    // extents.
    g.plasticAxisY = plasticAxis([&](double v, int side) { return g.IntegrateY(0, v, side); },
                                 g.minY, g.maxY);
    g.plasticAxisX = plasticAxis([&](double v, int side) { return g.IntegrateX(0, v, side); },
                                 g.minX, g.maxX);

#if defined(GEOMETRY_SECTION_BUILD)
    // The plastic modulus is the sum of the absolute first moments of the children on each side of
    // the plastic axis.
    g.Zpx = firstMomentAbove(g, g.plasticAxisY, 1) + firstMomentBelow(g, g.plasticAxisY);
    g.Zpy = firstMomentRight(g, g.plasticAxisX, 1) + firstMomentLeft(g, g.plasticAxisX);
#else
    g.Zpx = firstMomentAbove(g, g.plasticAxisY) + firstMomentBelow(g, g.plasticAxisY);
    g.Zpy = firstMomentRight(g, g.plasticAxisX) + firstMomentLeft(g, g.plasticAxisX);
#endif

    double perimeter = 0;
    for (const auto& l : g.outlineLines) perimeter += lineLength(l);
    // Lengths listed as overlap lines and overlap arcs are subtracted from the outline totals.
    for (const auto& l : g.overlapLines) perimeter -= lineLength(l);
    for (const auto& a : g.arcs) perimeter += arcLength(a);
    for (const auto& a : g.overlapArcs) perimeter -= arcLength(a);
    g.perimeter = perimeter;
}
