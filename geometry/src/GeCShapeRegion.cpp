/*
 * Builds a lipped channel whose lip depth comes from lipDepth(). In the section build there is no
 * a field and lipDepth() returns the thickness t; otherwise it returns a. BuildOutline records
 * twelve contour key points, then adds the web, flanges and lips as five rectangles. Draw
 * delegates to drawChannel, and the property getters use closed forms in h, b and t only.
 * GetParameters and GetSpec follow the same build switch, so a is listed only where it exists.
 */
#include "GeCShapeRegion.h"

#include "ShapeBuild.h"

#if defined(GEOMETRY_SECTION_BUILD)
GeCShapeRegion::GeCShapeRegion(const double& h_, const double& b_, const double& t_)
    : GeRegion(true, GeVecPt3D(0, 0, 0), 0), h(h_), b(b_), t(t_)
{
}

double GeCShapeRegion::lipDepth() const { return t; }
#else
GeCShapeRegion::GeCShapeRegion(const double& h_, const double& b_, const double& a_,
                               const double& t_)
    : GeRegion(true, GeVecPt3D(0, 0, 0), 0), h(h_), b(b_), a(a_), t(t_)
{
}

double GeCShapeRegion::lipDepth() const { return a; }
#endif

std::string GeCShapeRegion::GetClassName() const { return "GeCShapeRegion"; }

GeRegion* GeCShapeRegion::Clone() const { return new GeCShapeRegion(*this); }

void GeCShapeRegion::BuildOutline(GeRegion* target)
{
    GeRegion& out = shapeTarget(*this, target);
    const ShapeFrame f(*this);
    const double hh = h / 2;
    // Every lip coordinate below goes through lip, so both builds share one piece of geometry
    // code.
    const double lip = lipDepth();

    // Key points trace the outer contour counter-clockwise in the local frame: along the bottom
    // flange and up its lip, back along the inner faces and up the web, then out along the top lip
    // and flange to the top of the web.
    for (const GeVecPt3D& p :
         {f.at(0, -hh), f.at(b, -hh), f.at(b, lip - hh), f.at(b - t, lip - hh),
          f.at(b - t, -hh + t), f.at(t, -hh + t), f.at(t, hh - t), f.at(b - t, hh - t),
          f.at(b - t, hh - lip), f.at(b, hh - lip), f.at(b, hh), f.at(0, hh)})
        out.keyPoints.push_back(p);

    // Web, bottom flange, top flange, top lip, bottom lip; all add material.
    buildPolyPiece(out, isCCW, {f.at(t, -hh), f.at(t, hh), f.at(0, hh), f.at(0, -hh)});
    buildPolyPiece(out, isCCW, {f.at(t, -hh), f.at(b, -hh), f.at(b, -hh + t), f.at(t, -hh + t)});
    buildPolyPiece(out, !isCCW, {f.at(t, hh), f.at(b, hh), f.at(b, hh - t), f.at(t, hh - t)});
    buildPolyPiece(out, !isCCW,
                   {f.at(b, hh - t), f.at(b, hh - lip), f.at(b - t, hh - lip), f.at(b - t, hh - t)});
    buildPolyPiece(out, isCCW,
                   {f.at(b, -hh + t), f.at(b, lip - hh), f.at(b - t, lip - hh), f.at(b - t, -hh + t)});

    built = true;
}

void GeCShapeRegion::Draw(IDrawable& d) const { drawChannel(*this, d, h, b, t); }

bool GeCShapeRegion::GetWarpingConstant(double& value)
{
    // Closed form in b, h and t only, so the lip does not enter it. Example: b = 50, h = 100, t =
    // 5 gives 5*125000*10000*350/(12*400) ≈ 4.557e8.
    value = t * b * b * b * h * h * (3 * b + 2 * h) / (12 * (6 * b + h));
    return true;
}

bool GeCShapeRegion::GetShearAreaX(double& value)
{
    // 5/3 of one flange's b*t, which equals 5/6 of the two flanges together.
    value = 1.6666666666666667 * b * t;
    return true;
}

bool GeCShapeRegion::GetShearAreaY(double& value)
{
    value = webShearArea(t, h);
    return true;
}

void GeCShapeRegion::GetParameters(std::vector<ShapeParam>& params)
{
    // C形钢宽度 / C形钢高度 / C形钢腹板厚度 / C形钢翼缘厚度 (GBK)
    params.push_back({"h", &h, "C\xd0\xce\xb8\xd6\xbf\xed\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"b", &b, "C\xd0\xce\xb8\xd6\xb8\xdf\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
#if !defined(GEOMETRY_SECTION_BUILD)
    params.push_back({"a", &a, "C\xd0\xce\xb8\xd6\xb8\xb9\xb0\xe5\xba\xf1\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
#endif
    params.push_back({"t", &t, "C\xd0\xce\xb8\xd6\xd2\xed\xd4\xb5\xba\xf1\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
}

// Passes lipDepth(), so the spec matches whichever build's geometry is active.
std::string GeCShapeRegion::GetSpec() { return cShapeSpec(h, b, lipDepth(), t); }
