/*
 * An L section: a horizontal leg b long and a vertical leg B high, both t thick, joined by a root
 * fillet of radius r, with toes rounded by r1. BuildOutline adds three polygons and three arc
 * pieces to the target. All of them are placed through the shape's local frame, so they follow the
 * base point and angle. Draw adds four dimensions, and the remaining properties are closed
 * formulas in the dimensions.
 */
#include "GeAngleIronRegion.h"

#include <numbers>

#include "ShapeBuild.h"

GeAngleIronRegion::GeAngleIronRegion() : GeRegion(true, GeVecPt3D(0, 0, 0), 0) {}

std::string GeAngleIronRegion::GetClassName() const { return "GeAngleIronRegion"; }

GeRegion* GeAngleIronRegion::Clone() const { return new GeAngleIronRegion(*this); }

void GeAngleIronRegion::BuildOutline(GeRegion* target)
{
    GeRegion& out = shapeTarget(*this, target);
    const ShapeFrame f(*this);
    const double a = f.angle();
    const double pi = std::numbers::pi;

    // The six corners of the L without its roundings, counter-clockwise from the heel.
    for (const GeVecPt3D& p : {f.at(0, 0), f.at(b, 0), f.at(b, t), f.at(t, t), f.at(t, B), f.at(0, B)})
        out.keyPoints.push_back(p);

    // Legs and the corner triangle under the root fillet.
    buildPolyPiece(out, isCCW, {f.at(0, 0), f.at(b, 0), f.at(b, t - r1), f.at(b - r1, t), f.at(0, t)});
    buildPolyPiece(out, isCCW, {f.at(0, t), f.at(t, t), f.at(t, B - r1), f.at(t - r1, B), f.at(0, B)});
    // Its hypotenuse, from (t+r, t) to (t, t+r), joins the ends of the root arc's quarter about
    // (t+r, t+r) from pi to 3pi/2.
    buildPolyPiece(out, isCCW, {f.at(t, t), f.at(t + r, t), f.at(t, t + r)});

    // The root segment removes the triangle beyond the fillet arc; the toe
    // segments restore the rounded corners beyond the legs' chamfers.
    buildArcPiece(out, f.at(t + r, t + r), !isCCW, r, a + pi, a + 3 * pi / 2);
    // This quarter ends at (b, t-r1) and (b-r1, t), the ends of the horizontal leg's chamfer; the
    // next arc does the same at the vertical toe.
    buildArcPiece(out, f.at(b - r1, t - r1), isCCW, r1, a, a + pi / 2);
    buildArcPiece(out, f.at(t - r1, B - r1), isCCW, r1, a, a + pi / 2);

    built = true;
}

void GeAngleIronRegion::Draw(IDrawable& d) const
{
    GeRegion::Draw(d);
    const ShapeFrame f(*this);
    const double W = extentsWidth(*this);
    const double H = extentsHeight(*this);
    // The offset side follows the dimension's direction, so -0.1 H puts the b dimension below the
    // horizontal leg and 0.1 W puts the B dimension left of the back.
    drawShapeDimension(d, f.at(0, 0), f.at(b, 0), -0.1 * H);
    drawShapeDimension(d, f.at(0, 0), f.at(0, B), 0.1 * W);
    drawShapeDimension(d, f.at(0, B), f.at(t, B), 0.1 * H);
    drawShapeDimension(d, f.at(b, t), f.at(b, 0), 0.1 * W);
}

bool GeAngleIronRegion::GetWarpingConstant(double& value)
{
    value = r * r * r * t * t * t / 18;
    return true;
}

bool GeAngleIronRegion::GetShearAreaX(double& value)
{
    value = kFiveSixths * b * t;
    return true;
}

bool GeAngleIronRegion::GetShearAreaY(double& value)
{
    value = kFiveSixths * B * t;
    return true;
}

bool GeAngleIronRegion::GetTorsionConstant(double& value)
{
    const double third = 1.0 / 3.0;
    const double t3 = t * t * t;
    const double t4 = t3 * t;
    // The vertical leg counts only what lies beyond the horizontal one, so the corner square
    // enters once.
    const double leg = B - t;
    const double horizontal = b * t3 * (third - 0.21 * (t / b) * (1 - t4 / (12 * b * b * b * b)));
    const double vertical =
        leg * t3 * (third - 0.105 * (t / leg) * (1 - t4 / (192 * leg * leg * leg * leg)));
    const double alpha = 0.07 + 0.076 * r / t;
    const double D = 6 * r + 4 * t - 2 * 1.41421356 * (t + 2 * r);
    value = horizontal + vertical + alpha * D * D * D * D;
    return true;
}

// Entries point at this shape's own members, so writing through them changes its dimensions.
void GeAngleIronRegion::GetParameters(std::vector<ShapeParam>& params)
{
    // 角钢高度 / 角钢宽度 / 角钢厚度 / 角钢中部圆弧半径 / 角钢端部圆弧半径,一般是厚度的1/3 (GBK)
    params.push_back({"B", &B, "\xbd\xc7\xb8\xd6\xb8\xdf\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"b", &b, "\xbd\xc7\xb8\xd6\xbf\xed\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"t", &t, "\xbd\xc7\xb8\xd6\xba\xf1\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"r", &r,
                      "\xbd\xc7\xb8\xd6\xd6\xd0\xb2\xbf\xd4\xb2\xbb\xa1\xb0\xeb\xbe\xb6,"
                      "\xb5\xa5\xce\xbb:mm"});
    params.push_back({"r1", &r1,
                      "\xbd\xc7\xb8\xd6\xb6\xcb\xb2\xbf\xd4\xb2\xbb\xa1\xb0\xeb\xbe\xb6,"
                      "\xd2\xbb\xb0\xe3\xca\xc7\xba\xf1\xb6\xc8\xb5\xc4"
                      "1/3,\xb5\xa5\xce\xbb:mm"});
}

std::string GeAngleIronRegion::GetSpec() { return formatSpec("L%.lfx%.lfx%.lf", B, b, t); }
