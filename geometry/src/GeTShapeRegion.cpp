/*
 * Builds, draws and computes section constants for a T section hanging below y = 0. A flange spans
 * ±b/2 from 0 down to −t, and a web spans ±tw/2 from −t down to −h, with two root fillets of
 * radius r. BuildOutline lays the flange and web rectangles, then adds each fillet as a triangle
 * plus a quarter-circle segment. Draw adds four dimensions to the base drawing. The torsion
 * constant comes from modelling half the section as an angle and doubling that angle's value.
 */
#include "GeTShapeRegion.h"

#include <numbers>

#include "GeAngleIronRegion.h"
#include "ShapeBuild.h"

GeTShapeRegion::GeTShapeRegion(const double& h_, const double& b_, const double& tw_,
                               const double& t_, const double& r_)
    : GeRegion(true, GeVecPt3D(0, 0, 0), 0), h(h_), b(b_), tw(tw_), t(t_), r(r_)
{
}

std::string GeTShapeRegion::GetClassName() const { return "GeTShapeRegion"; }

GeRegion* GeTShapeRegion::Clone() const { return new GeTShapeRegion(*this); }

void GeTShapeRegion::BuildOutline(GeRegion* target)
{
    GeRegion& out = shapeTarget(*this, target);
    const ShapeFrame f(*this);
    const double a = f.angle();
    const double pi = std::numbers::pi;
    const double hb = b / 2;
    const double w = tw / 2;

    // The eight key points trace the square-cornered outline clockwise, starting from the top-left
    // corner.
    for (const GeVecPt3D& p : {f.at(-hb, 0), f.at(hb, 0), f.at(hb, -t), f.at(w, -t), f.at(w, -h),
                               f.at(-w, -h), f.at(-w, -t), f.at(-hb, -t)})
        out.keyPoints.push_back(p);

    // Flange and web are listed clockwise; the fillet triangles add and the
    // segments take away the part of each triangle beyond its arc.
    buildPolyPiece(out, !isCCW, {f.at(-hb, 0), f.at(hb, 0), f.at(hb, -t), f.at(-hb, -t)});
    buildPolyPiece(out, !isCCW, {f.at(-w, -t), f.at(w, -t), f.at(w, -h), f.at(-w, -h)});
    buildPolyPiece(out, isCCW, {f.at(w, -t), f.at(w, -t - r), f.at(w + r, -t)});
    buildPolyPiece(out, isCCW, {f.at(-w, -t), f.at(-w - r, -t), f.at(-w, -t - r)});
    // Relative to the frame angle, π/2 on this arc lands on (w + r, −t) and π lands on (w, −t −
    // r), the triangle's two far corners.
    buildArcPiece(out, f.at(w + r, -t - r), !isCCW, r, a + pi / 2, a + pi);
    buildArcPiece(out, f.at(-w - r, -t - r), !isCCW, r, a, a + pi / 2);

    built = true;
}

void GeTShapeRegion::Draw(IDrawable& d) const
{
    GeRegion::Draw(d);
    const ShapeFrame f(*this);
    const double W = extentsWidth(*this);
    const double H = extentsHeight(*this);
    const double hb = b / 2;
    const double w = tw / 2;
    // Each dimension is offset by a tenth of the extent across it. In order they give the flange
    // width, the total depth h, the flange depth t and the web width tw.
    drawShapeDimension(d, f.at(-hb, 0), f.at(hb, 0), 0.1 * H);
    drawShapeDimension(d, f.at(-hb, 0), f.at(-hb, -h), -0.1 * W);
    drawShapeDimension(d, f.at(hb, -t), f.at(hb, 0), -0.1 * W);
    drawShapeDimension(d, f.at(-w, -h), f.at(w, -h), -0.1 * H);
}

bool GeTShapeRegion::GetWarpingConstant(double& value)
{
    // With the factory defaults h = 50, b = 37, tw = 4.5 and t = 7, this gives (37³·7³/4 +
    // 50³·4.5³)/36 ≈ 437,059.
    value = (b * b * b * t * t * t / 4 + h * h * h * tw * tw * tw) / 36;
    return true;
}

bool GeTShapeRegion::GetShearAreaX(double& value)
{
    value = kFiveSixths * b * t;
    return true;
}

bool GeTShapeRegion::GetShearAreaY(double& value)
{
    value = webShearArea(tw, h);
    return true;
}

bool GeTShapeRegion::GetTorsionConstant(double& value)
{
    // Half the T is an angle with legs h/2 and b and the smaller thickness.
    GeAngleIronRegion half;
    // The angle gets legs h / 2 and b, a thickness equal to the thinner of tw and t (4.5 for the
    // defaults), and both radii 0.001, so its corners are almost square.
    half.B = h / 2;
    half.b = b;
    half.t = tw < t ? tw : t;
    half.r = 0.001;
    half.r1 = 0.001;
    double angleJ = 0;
    const bool ok = half.GetTorsionConstant(angleJ);
    value = 2 * angleJ;
    // The returned flag is the angle's, so a failure there is passed on even though value has
    // already been set.
    return ok;
}

void GeTShapeRegion::GetParameters(std::vector<ShapeParam>& params)
{
    // T型钢高度 / T型钢宽度 / T型钢腹板厚度 / T型钢翼缘厚度 / 腹板翼缘相交处圆弧半径 (GBK)
    params.push_back({"h", &h, "T\xd0\xcd\xb8\xd6\xb8\xdf\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"b", &b, "T\xd0\xcd\xb8\xd6\xbf\xed\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"tw", &tw, "T\xd0\xcd\xb8\xd6\xb8\xb9\xb0\xe5\xba\xf1\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"t", &t, "T\xd0\xcd\xb8\xd6\xd2\xed\xd4\xb5\xba\xf1\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"r", &r,
                      "\xb8\xb9\xb0\xe5\xd2\xed\xd4\xb5\xcf\xe0\xbd\xbb\xb4\xa6\xd4\xb2\xbb\xa1"
                      "\xb0\xeb\xbe\xb6,\xb5\xa5\xce\xbb:mm"});
}

std::string GeTShapeRegion::GetSpec()
{
    // %.lf has zero precision, so h and b print as whole numbers; the defaults give
    // "T50x37x4.5x7.0".
    return formatSpec("T%.lfx%.lfx%.1lfx%.1lf", h, b, tw, t);
}
