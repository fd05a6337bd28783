/*
 * Builds a lipped channel section from depth h, flange width b, lip length a and thickness t, with
 * the web's outer face on local u = 0 and the section centred on w = 0. BuildOutline adds five
 * rectangles to the target that shapeTarget returns, passing the top flange and top lip with the
 * opposite winding flag. Draw then dimensions the built shape. GetWarpingConstant gives a closed
 * form in the same four fields, which GetParameters exposes by pointer so they can be edited
 * before the next build.
 */
#include "GeC2ShapeRegion.h"

#include "ShapeBuild.h"

GeC2ShapeRegion::GeC2ShapeRegion(const double& h_, const double& b_, const double& a_,
                                 const double& t_)
    : GeRegion(true, GeVecPt3D(0, 0, 0), 0), h(h_), b(b_), a(a_), t(t_)
{
}

std::string GeC2ShapeRegion::GetClassName() const { return "GeC2ShapeRegion"; }

GeRegion* GeC2ShapeRegion::Clone() const { return new GeC2ShapeRegion(*this); }

void GeC2ShapeRegion::BuildOutline(GeRegion* target)
{
    GeRegion& out = shapeTarget(*this, target);
    const ShapeFrame f(*this);
    // Half the depth. Every w coordinate below is measured from the mid-depth line, so the flanges
    // sit at w = -hh and w = +hh.
    const double hh = h / 2;

    // Web, bottom flange, top flange, bottom lip, top lip; all add material.
    // This shape lists no key points.
    buildPolyPiece(out, isCCW, {f.at(t, -hh), f.at(t, hh), f.at(0, hh), f.at(0, -hh)});
    buildPolyPiece(out, isCCW, {f.at(t, -hh), f.at(b, -hh), f.at(b, -hh + t), f.at(t, -hh + t)});
    buildPolyPiece(out, !isCCW, {f.at(t, hh), f.at(b, hh), f.at(b, hh - t), f.at(t, hh - t)});
    // The bottom lip rises from the flange's inner face (w = -hh + t) to w = a - hh, so a is
    // counted from the outer flange face; e.g. h = 100, a = 20 puts the lip tip at w = -30.
    buildPolyPiece(out, isCCW,
                   {f.at(b, -hh + t), f.at(b, a - hh), f.at(b - t, a - hh), f.at(b - t, -hh + t)});
    buildPolyPiece(out, !isCCW,
                   {f.at(b, hh - t), f.at(b, hh - a), f.at(b - t, hh - a), f.at(b - t, hh - t)});

    built = true;
}

void GeC2ShapeRegion::Draw(IDrawable& d) const
{
    GeRegion::Draw(d);
    const ShapeFrame f(*this);
    const double W = extentsWidth(*this);
    const double H = extentsHeight(*this);
    const double hh = h / 2;
    drawShapeDimension(d, f.at(0, -hh), f.at(b, -hh), -0.1 * H);
    drawShapeDimension(d, f.at(0, hh), f.at(b, hh), 0.1 * H);
    drawShapeDimension(d, f.at(0, -hh), f.at(0, hh), 0.1 * W);
    drawShapeDimension(d, f.at(b, a - hh), f.at(b, -hh), 0.1 * W);
    drawShapeDimension(d, f.at(b, hh), f.at(b, hh - a), 0.1 * W);
    drawShapeDimension(d, f.at(b - t, a - hh), f.at(b, a - hh), 0.1 * H);
}

bool GeC2ShapeRegion::GetWarpingConstant(double& value)
{
    const double N = 2 * h * h * h * b + 3 * h * h * b * b + 48 * a * a * a * a +
                     112 * b * a * a * a + 8 * h * a * a * a + 48 * h * b * a * a +
                     12 * h * h * a * a + 12 * h * h * b * a + 6 * h * h * h * a;
    // Only c and Q depend on this combination of h and a. The result is finite only while Q is
    // nonzero, yet the method returns true in every case.
    const double c = h + 2 * a;
    const double Q = 6 * h * h * b + c * c * c - 24 * h * a * a;
    value = (h * h * b * b * t / 12) * N / Q;
    return true;
}

void GeC2ShapeRegion::GetParameters(std::vector<ShapeParam>& params)
{
    // C形钢宽度 / C形钢高度 / C形钢卷边长度 / C形钢厚度 (GBK)
    params.push_back({"h", &h, "C\xd0\xce\xb8\xd6\xbf\xed\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"b", &b, "C\xd0\xce\xb8\xd6\xb8\xdf\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"a", &a, "C\xd0\xce\xb8\xd6\xbe\xed\xb1\xdf\xb3\xa4\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"t", &t, "C\xd0\xce\xb8\xd6\xba\xf1\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
}
