/*
 * Builds and draws a lipped Z section: a web of thickness t centred on x = 0, a top flange running
 * left and a bottom flange running right. Each flange ends in a lip slanting at 45 degrees toward
 * mid-height. BuildOutline lists the twelve outline corners as key points and then adds five
 * quadrilaterals. The warping constant, parameter list and spec are passed to shared helpers with
 * h, b, a and t.
 */
#include "GeZ2ShapeRegion.h"

#include <cmath>

#include "ShapeBuild.h"

GeZ2ShapeRegion::GeZ2ShapeRegion(const double& h_, const double& b_, const double& a_,
                                 const double& t_)
    : GeRegion(true, GeVecPt3D(0, 0, 0), 0), h(h_), b(b_), a(a_), t(t_)
{
}

std::string GeZ2ShapeRegion::GetClassName() const { return "GeZ2ShapeRegion"; }

GeRegion* GeZ2ShapeRegion::Clone() const { return new GeZ2ShapeRegion(*this); }

void GeZ2ShapeRegion::BuildOutline(GeRegion* target)
{
    GeRegion& out = shapeTarget(*this, target);
    const ShapeFrame f(*this);
    const double hh = h / 2;
    const double ht = t / 2;
    // The lips run at 45 degrees: s and u are the lip length and the
    // thickness projected on either axis.
    const double root2 = std::sqrt(2.0);
    const double s = a / root2;
    // The step (u, −u) is perpendicular to the top lip and has length t, so it gives the lip its
    // thickness.
    const double u = t / root2;
    const double tip = b - ht;  // distance of a flange tip from the web centre line

    // With the factory defaults h = 150, b = 60, a = 20 and t = 3, s ≈ 14.14, u ≈ 2.12 and tip =
    // 58.5, so the bottom flange spans −1.5 to 58.5, a width of b.
    for (const GeVecPt3D& p :
         {f.at(tip, -hh), f.at(-ht, -hh), f.at(-ht, hh - t), f.at(-tip + u, hh - t),
          f.at(-tip - s + u, hh - s - u), f.at(-tip - s, hh - s), f.at(-tip, hh), f.at(ht, hh),
          f.at(ht, -hh + t), f.at(tip - u, -hh + t), f.at(tip + s - u, -hh + s + u),
          f.at(tip + s, -hh + s)})
        out.keyPoints.push_back(p);

    // Web, top flange, bottom flange, top lip, bottom lip; all add material.
    buildPolyPiece(out, !isCCW, {f.at(ht, -hh), f.at(-ht, -hh), f.at(-ht, hh), f.at(ht, hh)});
    // Each flange's inner face ends at −tip + u or tip − u, where the lip's inner edge starts, so
    // each flange and its lip share an edge.
    buildPolyPiece(out, !isCCW,
                   {f.at(-ht, hh), f.at(-ht, hh - t), f.at(-tip + u, hh - t), f.at(-tip, hh)});
    buildPolyPiece(out, !isCCW,
                   {f.at(ht, -hh), f.at(ht, -hh + t), f.at(tip - u, -hh + t), f.at(tip, -hh)});
    buildPolyPiece(out, isCCW,
                   {f.at(-tip, hh), f.at(-tip - s, hh - s), f.at(-tip - s + u, hh - s - u),
                    f.at(-tip + u, hh - t)});
    buildPolyPiece(out, isCCW,
                   {f.at(tip, -hh), f.at(tip + s, -hh + s), f.at(tip + s - u, -hh + s + u),
                    f.at(tip - u, -hh + t)});

    built = true;
}

void GeZ2ShapeRegion::Draw(IDrawable& d) const
{
    GeRegion::Draw(d);
    const ShapeFrame f(*this);
    const double W = extentsWidth(*this);
    const double H = extentsHeight(*this);
    const double hh = h / 2;
    const double ht = t / 2;
    const double root2 = std::sqrt(2.0);
    const double s = a / root2;
    const double u = t / root2;
    const double tip = b - ht;
    // The dimensions give the two flange widths (each b, from the web's outer face to the tip),
    // the web height h, the two lip lengths a, and the lip thickness t across the bottom lip's
    // end.
    drawShapeDimension(d, f.at(-ht, -hh), f.at(tip, -hh), -0.1 * H);
    drawShapeDimension(d, f.at(-tip, hh), f.at(ht, hh), 0.1 * H);
    drawShapeDimension(d, f.at(-ht, hh), f.at(-ht, -hh), 0.1 * W);
    drawShapeDimension(d, f.at(tip + s, -hh + s), f.at(tip, -hh), 0.1 * W);
    drawShapeDimension(d, f.at(-tip - s, hh - s), f.at(-tip, hh), 0.1 * W);
    drawShapeDimension(d, f.at(tip + s, -hh + s), f.at(tip + s - u, -hh + s + u), -0.1 * H);
}

bool GeZ2ShapeRegion::GetWarpingConstant(double& value)
{
    value = zShapeWarping(h, b, a, t);
    return true;
}

void GeZ2ShapeRegion::GetParameters(std::vector<ShapeParam>& params)
{
    zShapeParameters(params, h, b, a, t);
}

std::string GeZ2ShapeRegion::GetSpec() { return cShapeSpec(h, b, a, t); }
