/*
 * Builds a hot-rolled I-section from depth h, width b, web thickness tw, flange thickness t and
 * two fillet radii, reusing the channel from GeSlotWareRegion. BuildOutline first records the
 * H-shaped key points. It then builds one half-width channel at the region's angle and a second
 * turned by pi, both into the same target, so their pieces combine into one section. Draw
 * dimensions the overall width, the depth and the flange thickness. GetSpec names the section by h
 * / 10.
 */
#include "GeCommonRollingIShapeRegion.h"

#include <numbers>

#include "GeSlotWareRegion.h"
#include "ShapeBuild.h"

GeCommonRollingIShapeRegion::GeCommonRollingIShapeRegion(const double& h_, const double& b_,
                                                         const double& tw_, const double& t_,
                                                         const double& r_, const double& r1_)
    : GeRegion(true, GeVecPt3D(0, 0, 0), 0), h(h_), b(b_), tw(tw_), t(t_), r(r_), r1(r1_)
{
}

std::string GeCommonRollingIShapeRegion::GetClassName() const
{
    return "GeCommonRollingIShapeRegion";
}

GeRegion* GeCommonRollingIShapeRegion::Clone() const
{
    return new GeCommonRollingIShapeRegion(*this);
}

void GeCommonRollingIShapeRegion::BuildOutline(GeRegion* target)
{
    GeRegion& out = shapeTarget(*this, target);
    const ShapeFrame f(*this);
    const double hh = h / 2;
    const double hb = b / 2;
    // Half the web thickness, because each channel carries half of the web.
    const double w = tw / 2;

    addHKeyPoints(out, f,
                  {.bottom = -hh, .top = hh, .halfBottomWidth = hb, .halfTopWidth = hb,
                   .halfWeb = w, .bottomFlange = t, .topFlange = t});

    // Two half-width channels back to back; their web backs on the centre
    // line coincide and cancel in the outline.
    GeSlotWareRegion channel(true, h, hb, w, t, r, r1);
    // Slope, base point and angle are not constructor arguments, so they are set before building.
    // Copying basePoint and angle puts both halves in this region's frame.
    channel.slope = 6;
    channel.basePoint = basePoint;
    channel.angle = angle;
    channel.BuildOutline(&out);
    // Turning by pi about the shared basePoint mirrors the channel through the centre, placing its
    // web back against the first channel's web.
    channel.angle = angle + std::numbers::pi;
    channel.BuildOutline(&out);

    built = true;
}

void GeCommonRollingIShapeRegion::Draw(IDrawable& d) const
{
    GeRegion::Draw(d);
    const ShapeFrame f(*this);
    const double W = extentsWidth(*this);
    const double H = extentsHeight(*this);
    const double hh = h / 2;
    const double hb = b / 2;
    drawShapeDimension(d, f.at(-hb, -hh), f.at(hb, -hh), -0.1 * H);
    drawShapeDimension(d, f.at(-hb, hh), f.at(hb, hh), 0.1 * H);
    drawShapeDimension(d, f.at(-hb, -hh), f.at(-hb, hh), 0.1 * W);
    drawShapeDimension(d, f.at(hb, -hh + t), f.at(hb, -hh), 0.1 * W);
    drawShapeDimension(d, f.at(hb, hh), f.at(hb, hh - t), 0.1 * W);
}

void GeCommonRollingIShapeRegion::GetParameters(std::vector<ShapeParam>& params)
{
    // 工字钢高度 / 工字钢宽度 / 工字钢腹板厚度 / 工字钢翼缘厚度 / 腹板处圆弧半径 / 翼缘处圆弧半径 (GBK)
    params.push_back({"h", &h, "\xb9\xa4\xd7\xd6\xb8\xd6\xb8\xdf\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"b", &b, "\xb9\xa4\xd7\xd6\xb8\xd6\xbf\xed\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"tw", &tw,
                      "\xb9\xa4\xd7\xd6\xb8\xd6\xb8\xb9\xb0\xe5\xba\xf1\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"t", &t,
                      "\xb9\xa4\xd7\xd6\xb8\xd6\xd2\xed\xd4\xb5\xba\xf1\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"r", &r, "\xb8\xb9\xb0\xe5\xb4\xa6\xd4\xb2\xbb\xa1\xb0\xeb\xbe\xb6,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"r1", &r1, "\xd2\xed\xd4\xb5\xb4\xa6\xd4\xb2\xbb\xa1\xb0\xeb\xbe\xb6,\xb5\xa5\xce\xbb:mm"});
}

// For example, h = 200 gives I20.0.
std::string GeCommonRollingIShapeRegion::GetSpec() { return formatSpec("I%.1lf", h / 10); }
