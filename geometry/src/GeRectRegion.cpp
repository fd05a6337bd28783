/*
 * Builds a solid rectangle of height H and width B, centred on basePoint in the region's rotated
 * frame, as one polygon piece with its four corners as key points. Draw dimensions the bottom
 * width and the right-hand height. The shear areas and torsion constant are closed forms in B and
 * H, and GetSpec prints H before B.
 */
#include "GeRectRegion.h"

#include <algorithm>
#include <cmath>

#include "ShapeBuild.h"

GeRectRegion::GeRectRegion(const double& H_, const double& B_)
    : GeRegion(true, GeVecPt3D(0, 0, 0), 0), H(H_), B(B_)
{
}

std::string GeRectRegion::GetClassName() const { return "GeRectRegion"; }

GeRegion* GeRectRegion::Clone() const { return new GeRectRegion(*this); }

void GeRectRegion::BuildOutline(GeRegion* target)
{
    GeRegion& out = shapeTarget(*this, target);
    const ShapeFrame f(*this);
    const double hb = B / 2;
    const double hh = H / 2;
    const GeVecPt3D p1 = f.at(-hb, -hh);
    const GeVecPt3D p2 = f.at(hb, -hh);
    const GeVecPt3D p3 = f.at(hb, hh);
    const GeVecPt3D p4 = f.at(-hb, hh);

    // Corners run bottom-left, bottom-right, top-right, top-left, which is counter-clockwise in
    // the local frame.
    for (const GeVecPt3D& p : {p1, p2, p3, p4}) out.keyPoints.push_back(p);
    buildPolyPiece(out, isCCW, {p1, p2, p3, p4});

    built = true;
}

void GeRectRegion::Draw(IDrawable& d) const
{
    GeRegion::Draw(d);
    const ShapeFrame f(*this);
    const double hb = B / 2;
    const double hh = H / 2;
    drawShapeDimension(d, f.at(-hb, -hh), f.at(hb, -hh), -0.1 * extentsHeight(*this));
    drawShapeDimension(d, f.at(hb, hh), f.at(hb, -hh), 0.1 * extentsWidth(*this));
}

bool GeRectRegion::GetShearAreaX(double& value)
{
    // 5/6 of the full area B*H, and the same value serves both directions.
    value = kFiveSixths * B * H;
    return true;
}

bool GeRectRegion::GetShearAreaY(double& value) { return GetShearAreaX(value); }

bool GeRectRegion::GetTorsionConstant(double& value)
{
    // a and b are half the longer and half the shorter side.
    const double a = std::max(B, H) / 2;
    const double b = std::min(B, H) / 2;
    const double b3 = b * b * b;
    // Series form in the half sides; e.g. B = H = 2 gives a = b = 1 and 16/3 - 3.36*(11/12) ≈
    // 2.2533.
    value = a * b3 * (16.0 / 3.0 - 3.36 * (b / a) * (1 - b3 * b / (12 * a * a * a * a)));
    return true;
}

void GeRectRegion::GetParameters(std::vector<ShapeParam>& params)
{
    // 矩形钢管宽度 / 矩形钢管高度 (GBK), the tube's descriptions
    params.push_back({"B", &B, "\xbe\xd8\xd0\xce\xb8\xd6\xb9\xdc\xbf\xed\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"H", &H, "\xbe\xd8\xd0\xce\xb8\xd6\xb9\xdc\xb8\xdf\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
}

// Both sides are printed with no decimal places, height first.
std::string GeRectRegion::GetSpec() { return formatSpec("J%.lfx%.lf", H, B); }
