/*
 * Builds, draws and describes a rolled H section whose two flanges share one width and one
 * thickness. BuildOutline first copies B1 and tf1 into B2 and tf2. It then lays down the flange
 * and web plates through buildHPlates and adds four root fillets, each as a corner triangle plus a
 * quarter-circle segment. Draw, GetTorsionConstant and GetSpec pass the same fields to shared
 * H-section helpers. GetParameters hands out pointers to B1 and tf1 but not to B2 or tf2, so edits
 * made through it reach the second flange only at the next BuildOutline.
 */
#include "GeRollingHShape.h"

#include <numbers>

#include "ShapeBuild.h"

// B2 and tf2 start as copies of B1_ and tf1_; no constructor argument can set them apart.
GeRollingHShape::GeRollingHShape(const double& H_, const double& B1_, const double& tw_,
                                 const double& tf1_, const double& r_)
    : GeRegion(true, GeVecPt3D(0, 0, 0), 0), H(H_), B1(B1_), B2(B1_), tw(tw_), tf1(tf1_),
      tf2(tf1_), r(r_)
{
}

std::string GeRollingHShape::GetClassName() const { return "GeRollingHShape"; }

GeRegion* GeRollingHShape::Clone() const { return new GeRollingHShape(*this); }

void GeRollingHShape::BuildOutline(GeRegion* target)
{
    GeRegion& out = shapeTarget(*this, target);
    // These are copied again here because GetParameters hands out only B1 and tf1, so a caller may
    // have changed them since construction.
    B2 = B1;
    tf2 = tf1;
    const ShapeFrame f(*this);
    const double a = f.angle();
    const double pi = std::numbers::pi;
    const double b = B1 / 2;
    const double w = tw / 2;

    buildHPlates(out, f, isCCW,
                 {.bottom = 0, .top = H, .halfBottomWidth = b, .halfTopWidth = b, .halfWeb = w,
                  .bottomFlange = tf1, .topFlange = tf1});

    // Root fillets: corner triangles that add, and quarter segments that take
    // away the part of each triangle beyond its arc.
    buildPolyPiece(out, isCCW, {f.at(w, tf1), f.at(w + r, tf1), f.at(w, tf1 + r)});
    // The left-hand triangles mirror the right-hand ones in the web centre line, so their vertices
    // run the other way round and take the opposite flag.
    buildPolyPiece(out, !isCCW, {f.at(-w, tf1), f.at(-w - r, tf1), f.at(-w, tf1 + r)});
    buildPolyPiece(out, isCCW, {f.at(w, H - tf1), f.at(w, H - tf1 - r), f.at(w + r, H - tf1)});
    buildPolyPiece(out, !isCCW, {f.at(-w, H - tf1), f.at(-w, H - tf1 - r), f.at(-w - r, H - tf1)});
    // Each arc's centre sits r off both the web face and the flange face, and its quarter turn
    // joins the triangle's two far corners. For this one, relative to the frame angle a, −π/2
    // lands on (−w − r, tf1) and 0 lands on (−w, tf1 + r).
    buildArcPiece(out, f.at(-w - r, tf1 + r), !isCCW, r, a - pi / 2, a);
    buildArcPiece(out, f.at(w + r, tf1 + r), !isCCW, r, a + pi, a + 3 * pi / 2);
    buildArcPiece(out, f.at(-w - r, H - tf1 - r), !isCCW, r, a, a + pi / 2);
    buildArcPiece(out, f.at(w + r, H - tf1 - r), !isCCW, r, a + pi / 2, a + pi);

    built = true;
}

void GeRollingHShape::Draw(IDrawable& d) const { drawHShape(*this, d, H, B1, B2, tf1, tf2); }

bool GeRollingHShape::GetTorsionConstant(double& value)
{
    value = hShapeTorsion(H, tw, B1, tf1, B2, tf2);
    return true;
}

void GeRollingHShape::GetParameters(std::vector<ShapeParam>& params)
{
    // 型钢高度 / 型钢宽度1 / 型钢腹板厚度 / 型钢翼缘厚度1 / 翼缘与腹板相交处圆弧半径 (GBK)
    params.push_back({"H", &H, "\xd0\xcd\xb8\xd6\xb8\xdf\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"B1", &B1, "\xd0\xcd\xb8\xd6\xbf\xed\xb6\xc8" "1,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"tw", &tw, "\xd0\xcd\xb8\xd6\xb8\xb9\xb0\xe5\xba\xf1\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"tf1", &tf1, "\xd0\xcd\xb8\xd6\xd2\xed\xd4\xb5\xba\xf1\xb6\xc8" "1,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"r", &r,
                      "\xd2\xed\xd4\xb5\xd3\xeb\xb8\xb9\xb0\xe5\xcf\xe0\xbd\xbb\xb4\xa6"
                      "\xd4\xb2\xbb\xa1\xb0\xeb\xbe\xb6,\xb5\xa5\xce\xbb:mm"});
}

std::string GeRollingHShape::GetSpec() { return hShapeSpec(H, B1, tf1, tw, B2, tf2); }
