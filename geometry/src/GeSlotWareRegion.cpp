/*
 * Builds a channel whose flange inner faces slope by 1 in slope, with a root fillet of radius r
 * and a toe fillet of radius r1 on each flange. The constructor fixes slope at 10, and
 * GetParameters does not expose it. BuildOutline records the eight corners of the square-cornered
 * channel as key points. It then covers the top flange with four strips cut at the fillet tangent
 * points, the web between ±y1 and the mirrored bottom strips, and adds four arc pieces.
 */
#include "GeSlotWareRegion.h"

#include <cmath>
#include <numbers>

#include "ShapeBuild.h"

GeSlotWareRegion::GeSlotWareRegion(bool isCCW_, const double& h_, const double& b_,
                                   const double& tw_, const double& t_, const double& r_,
                                   const double& r1_)
    : GeRegion(isCCW_, GeVecPt3D(0, 0, 0), 0), h(h_), b(b_), tw(tw_), t(t_), r(r_), r1(r1_),
      slope(10)
{
}

std::string GeSlotWareRegion::GetClassName() const { return "GeSlotWareRegion"; }

GeRegion* GeSlotWareRegion::Clone() const { return new GeSlotWareRegion(*this); }

void GeSlotWareRegion::BuildOutline(GeRegion* target)
{
    GeRegion& out = shapeTarget(*this, target);
    const ShapeFrame f(*this);
    const double a = f.angle();
    const double pi = std::numbers::pi;
    const double hh = h / 2;

    // Top flange: the inner face passes through ((b + tw)/2, h/2 - t) with
    // the flange slope; the toe fillet touches the toe face and the inner
    // face, the root fillet the web's inner face and the inner face.
    const double theta = std::atan(1 / slope);
    const double cosT = std::cos(theta);
    const double sinT = std::sin(theta);
    // cty = hh − e places the toe fillet's centre below the top face, and (ttx, tty) is the point
    // where its arc meets the sloped inner face.
    const double e = t - r1 * cosT - ((b - tw) / 2 - (1 - sinT) * r1) / slope;
    const double ctx = b - r1;
    const double cty = hh - e;
    const double ttx = b - r1 * (1 - sinT);
    const double tty = hh - e - r1 * cosT;
    // y1 is the height of the root fillet's centre on the line x = tw + r, and (trx, try_) is the
    // arc's tangent point on the sloped face.
    const double y1 = hh - t + (tw + r - (b + tw) / 2) / slope - r / cosT;
    const double crx = tw + r;
    const double trx = tw + r * (1 - sinT);
    const double try_ = y1 + r * cosT;

    for (const GeVecPt3D& p : {f.at(0, -hh), f.at(b, -hh), f.at(b, t - hh), f.at(tw, t - hh),
                               f.at(tw, hh - t), f.at(b, hh - t), f.at(b, hh), f.at(0, hh)})
        out.keyPoints.push_back(p);

    buildPolyPiece(out, isCCW, {f.at(0, hh), f.at(0, y1), f.at(tw, y1), f.at(tw, hh)});
    buildPolyPiece(out, isCCW, {f.at(tw, hh), f.at(tw, y1), f.at(trx, try_), f.at(trx, hh)});
    buildPolyPiece(out, isCCW, {f.at(trx, hh), f.at(trx, try_), f.at(ttx, tty), f.at(ttx, hh)});
    buildPolyPiece(out, isCCW, {f.at(ttx, hh), f.at(ttx, tty), f.at(b, cty), f.at(b, hh)});
    // The toe arc at frame angle 0 reaches (b, cty). At −(π/2 − θ) it reaches (b − r1(1 − sin θ),
    // cty − r1 cos θ) = (ttx, tty), the two corners of the last strip. With slope 10, θ =
    // atan(0.1) ≈ 0.0997 rad.
    buildArcPiece(out, f.at(ctx, cty), isCCW, r1, a - (pi / 2 - theta), a);
    // The root arc at π reaches (tw, y1) on the web face, and at π/2 + θ it reaches (tw + r(1 −
    // sin θ), y1 + r cos θ) = (trx, try_).
    buildArcPiece(out, f.at(crx, y1), !isCCW, r, a + pi / 2 + theta, a + pi);

    // Bottom flange: the mirror images in y = 0, which run clockwise.
    buildPolyPiece(out, !isCCW, {f.at(0, -hh), f.at(0, -y1), f.at(tw, -y1), f.at(tw, -hh)});
    buildPolyPiece(out, !isCCW, {f.at(tw, -hh), f.at(tw, -y1), f.at(trx, -try_), f.at(trx, -hh)});
    buildPolyPiece(out, !isCCW, {f.at(trx, -hh), f.at(trx, -try_), f.at(ttx, -tty), f.at(ttx, -hh)});
    buildPolyPiece(out, !isCCW, {f.at(ttx, -hh), f.at(ttx, -tty), f.at(b, -cty), f.at(b, -hh)});

    // The web's middle strip joins the two flange groups between y1 and −y1.
    buildPolyPiece(out, isCCW, {f.at(0, y1), f.at(0, -y1), f.at(tw, -y1), f.at(tw, y1)});

    buildArcPiece(out, f.at(ctx, -cty), isCCW, r1, a, a + pi / 2 - theta);
    // The bottom arcs sweep the mirrored angle ranges. At 3π/2 − θ this arc reaches (trx, −try_),
    // the negated tangent point.
    buildArcPiece(out, f.at(crx, -y1), !isCCW, r, a + pi, a + 3 * pi / 2 - theta);

    built = true;
}

void GeSlotWareRegion::Draw(IDrawable& d) const { drawChannel(*this, d, h, b, t); }

void GeSlotWareRegion::GetParameters(std::vector<ShapeParam>& params)
{
    // 槽钢高度 / 槽钢宽度 / 槽钢腹板厚度 / 槽钢翼缘厚度 / 腹板处圆弧半径 / 翼缘处圆弧半径 (GBK)
    params.push_back({"h", &h, "\xb2\xdb\xb8\xd6\xb8\xdf\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"b", &b, "\xb2\xdb\xb8\xd6\xbf\xed\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"tw", &tw, "\xb2\xdb\xb8\xd6\xb8\xb9\xb0\xe5\xba\xf1\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"t", &t, "\xb2\xdb\xb8\xd6\xd2\xed\xd4\xb5\xba\xf1\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"r", &r, "\xb8\xb9\xb0\xe5\xb4\xa6\xd4\xb2\xbb\xa1\xb0\xeb\xbe\xb6,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"r1", &r1, "\xd2\xed\xd4\xb5\xb4\xa6\xd4\xb2\xbb\xa1\xb0\xeb\xbe\xb6,\xb5\xa5\xce\xbb:mm"});
}

// The spec shows h / 10 to one decimal after a bracket; the factory default h = 50 gives "[5.0".
std::string GeSlotWareRegion::GetSpec() { return formatSpec("[%.1lf", h / 10); }
