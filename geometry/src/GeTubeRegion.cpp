/*
 * Builds, draws and computes thin-wall constants for a rectangular hollow section spanning ±B/2 by
 * ±H/2 with wall t, centred on the point given to the constructor. BuildOutline adds the outer
 * rectangle, takes away the inner one and records the inner edges as overlap lines. The constant
 * getters use closed-form expressions in B, H and t.
 */
#include "GeTubeRegion.h"

#include "ShapeBuild.h"

GeTubeRegion::GeTubeRegion(const GeVecPt3D& centre, const double& H_, const double& B_,
                           const double& t_)
    : GeRegion(true, centre, 0), H(H_), B(B_), t(t_)
{
}

std::string GeTubeRegion::GetClassName() const { return "GeTubeRegion"; }

GeRegion* GeTubeRegion::Clone() const { return new GeTubeRegion(*this); }

void GeTubeRegion::BuildOutline(GeRegion* target)
{
    GeRegion& out = shapeTarget(*this, target);
    const ShapeFrame f(*this);
    const double hb = B / 2;
    const double hh = H / 2;
    // ib and ih stay positive only while t is below B / 2 and below H / 2; otherwise the inner
    // rectangle collapses or turns inside out.
    const double ib = hb - t;
    const double ih = hh - t;

    // The outer corners run counter-clockwise; the inner corners run clockwise from the top-left.
    for (const GeVecPt3D& p : {f.at(-hb, -hh), f.at(hb, -hh), f.at(hb, hh), f.at(-hb, hh),
                               f.at(-ib, ih), f.at(ib, ih), f.at(ib, -ih), f.at(-ib, -ih)})
        out.keyPoints.push_back(p);

    buildPolyPiece(out, isCCW, {f.at(-hb, -hh), f.at(hb, -hh), f.at(hb, hh), f.at(-hb, hh)});
    // The inner rectangle is listed the same way round as the outer one but takes the opposite
    // flag, which makes it the hole.
    buildPolyPiece(out, !isCCW, {f.at(-ib, -ih), f.at(ib, -ih), f.at(ib, ih), f.at(-ib, ih)});

    // The hole's edges count as overlaps, so the perimeter is the outer one.
    out.overlapLines.push_back({f.at(-ib, -ih), f.at(ib, -ih)});
    out.overlapLines.push_back({f.at(ib, -ih), f.at(ib, ih)});
    out.overlapLines.push_back({f.at(-ib, ih), f.at(ib, ih)});
    out.overlapLines.push_back({f.at(-ib, ih), f.at(-ib, -ih)});

    built = true;
}

void GeTubeRegion::Draw(IDrawable& d) const
{
    GeRegion::Draw(d);
    const ShapeFrame f(*this);
    const double W = extentsWidth(*this);
    const double Hx = extentsHeight(*this);
    const double hb = B / 2;
    const double hh = H / 2;
    drawShapeDimension(d, f.at(-hb, -hh), f.at(hb, -hh), -0.1 * Hx);
    drawShapeDimension(d, f.at(hb, hh), f.at(hb, -hh), 0.1 * W);
    // The third and fourth dimensions give the inner width and the inner height.
    drawShapeDimension(d, f.at(-hb + t, hh), f.at(hb - t, hh), 0.1 * Hx);
    drawShapeDimension(d, f.at(-hb, -hh + t), f.at(-hb, hh - t), 0.1 * W);
}

bool GeTubeRegion::GetWarpingConstant(double& value)
{
    value = 0;
    return true;
}

bool GeTubeRegion::GetShearAreaX(double& value)
{
    // Each shear area counts the two walls that run along that axis: 2·B·t for x and 2·H·t for y.
    value = 2 * B * t;
    return true;
}

bool GeTubeRegion::GetShearAreaY(double& value)
{
    value = 2 * H * t;
    return true;
}

bool GeTubeRegion::GetTorsionConstant(double& value)
{
    // With the factory defaults H = 120, B = 80 and t = 3, this gives 2·3·80²·120² / 200 =
    // 2,764,800.
    value = 2 * t * B * B * H * H / (B + H);
    return true;
}

void GeTubeRegion::GetParameters(std::vector<ShapeParam>& params)
{
    // 矩形钢管宽度 / 矩形钢管高度 / 矩形钢管厚度 (GBK)
    params.push_back({"B", &B, "\xbe\xd8\xd0\xce\xb8\xd6\xb9\xdc\xbf\xed\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"H", &H, "\xbe\xd8\xd0\xce\xb8\xd6\xb9\xdc\xb8\xdf\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"t", &t, "\xbe\xd8\xd0\xce\xb8\xd6\xb9\xdc\xba\xf1\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
}

// %.lf prints whole numbers, so the defaults give "J120x80x3".
std::string GeTubeRegion::GetSpec() { return formatSpec("J%.lfx%.lfx%.lf", H, B, t); }
