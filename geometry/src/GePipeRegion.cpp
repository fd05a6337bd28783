/*
 * Builds a circular hollow section of outer diameter D and wall thickness t, centred on basePoint.
 * BuildOutline adds the outer disc as two half-disc arc pieces and removes the inner disc of
 * radius R - t by reversing the winding, then adds the inner circle to the overlap arcs. R is
 * cached from D and refreshed in each build. The property getters derive their closed forms from R
 * and t.
 */
#include "GePipeRegion.h"

#include <numbers>

#include "ShapeBuild.h"

GePipeRegion::GePipeRegion(const GeVecPt3D& centre, const double& D_, const double& t_)
    : GeRegion(true, centre, 0), D(D_), R(D_ / 2), t(t_)
{
}

std::string GePipeRegion::GetClassName() const { return "GePipeRegion"; }

GeRegion* GePipeRegion::Clone() const { return new GePipeRegion(*this); }

void GePipeRegion::BuildOutline(GeRegion* target)
{
    GeRegion& out = shapeTarget(*this, target);
    R = D / 2;
    const double pi = std::numbers::pi;
    const GeVecPt3D& c = basePoint;
    // Inner radius. It stays positive only while t < D / 2.
    const double ri = R - t;
    auto at = [&c](double u, double w) { return GeVecPt3D(c.x + u, c.y + w, c.z); };

    for (const GeVecPt3D& p : {at(-R, 0), at(0, -R), at(R, 0), at(0, R), at(-ri, 0), at(0, -ri),
                               at(ri, 0), at(0, ri)})
        out.keyPoints.push_back(p);

    // Outer half discs add, inner ones take the hole away; the diameters cancel.
    buildArcPiece(out, c, isCCW, R, 0, pi);
    buildArcPiece(out, c, isCCW, R, pi, 2 * pi);
    buildArcPiece(out, c, !isCCW, ri, 0, pi);
    buildArcPiece(out, c, !isCCW, ri, pi, 2 * pi);

    // The inner circle counts as an overlap, so the perimeter is the outer
    // circle's; the whole turn is kept as it is so its length is 2*pi*ri.
    GeOutlineArc inner;
    inner.center = c;
    inner.radius = ri;
    inner.startAngle = 0;
    inner.endAngle = 2 * pi;
    inner.isCCW = true;
    out.overlapArcs.push_back(inner);

    built = true;
}

void GePipeRegion::Draw(IDrawable& d) const
{
    GeRegion::Draw(d);
    const ShapeFrame f(*this);
    const double W = extentsWidth(*this);
    const double H = extentsHeight(*this);
    drawShapeDimension(d, f.at(-R, -R), f.at(R, -R), -0.1 * H);
    // A vertical dimension drawn at the outer right edge, spanning 2(R - t), which is the inner
    // diameter.
    drawShapeDimension(d, f.at(R, R - t), f.at(R, -R + t), 0.1 * W);
}

bool GePipeRegion::GetWarpingConstant(double& value)
{
    // Zero is reported as a known value, so the method returns true instead of the base class's
    // false.
    value = 0;
    return true;
}

bool GePipeRegion::GetShearAreaX(double& value)
{
    // pi*R*t is half of the wall area 2*pi*R*t, and it serves both directions.
    value = std::numbers::pi * R * t;
    return true;
}

bool GePipeRegion::GetShearAreaY(double& value) { return GetShearAreaX(value); }

bool GePipeRegion::GetTorsionConstant(double& value)
{
    const double ri = R - t;
    // Polar moment of the annulus; e.g. R = 50, t = 5 gives pi/2*(6250000 - 4100625) ≈ 3.376e6.
    value = std::numbers::pi / 2 * (R * R * R * R - ri * ri * ri * ri);
    return true;
}

void GePipeRegion::GetParameters(std::vector<ShapeParam>& params)
{
    // 圆管直径 / 圆管厚度 (GBK)
    params.push_back({"D", &D, "\xd4\xb2\xb9\xdc\xd6\xb1\xbe\xb6,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"t", &t, "\xd4\xb2\xb9\xdc\xba\xf1\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
}

std::string GePipeRegion::GetSpec() { return formatSpec("%.lfx%.lf", 2 * R, t); }
