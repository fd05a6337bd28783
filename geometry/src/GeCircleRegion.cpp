/*
 * Builds a solid circular section of diameter D, centred on basePoint and unrotated, as two
 * half-disc arc pieces. It also gives closed-form shear area and torsion constant from the radius
 * R. R is cached from D at construction and refreshed in each BuildOutline, so Draw, the getters
 * and GetSpec use the value from the last build after D is edited through GetParameters.
 */
#include "GeCircleRegion.h"

#include <numbers>

#include "ShapeBuild.h"

GeCircleRegion::GeCircleRegion(const GeVecPt3D& centre, const double& D_)
    : GeRegion(true, centre, 0), D(D_), R(D_ / 2)
{
}

std::string GeCircleRegion::GetClassName() const { return "GeCircleRegion"; }

GeRegion* GeCircleRegion::Clone() const { return new GeCircleRegion(*this); }

void GeCircleRegion::BuildOutline(GeRegion* target)
{
    GeRegion& out = shapeTarget(*this, target);
    // Recomputed here because GetParameters hands out a pointer to D, which may change after
    // construction.
    R = D / 2;
    const double pi = std::numbers::pi;
    const GeVecPt3D& c = basePoint;
    auto at = [&c](double u, double w) { return GeVecPt3D(c.x + u, c.y + w, c.z); };

    for (const GeVecPt3D& p : {at(-R, 0), at(0, -R), at(R, 0), at(0, R)})
        out.keyPoints.push_back(p);

    buildArcPiece(out, c, isCCW, R, 0, pi);
    buildArcPiece(out, c, isCCW, R, pi, 2 * pi);

    built = true;
}

void GeCircleRegion::Draw(IDrawable& d) const
{
    GeRegion::Draw(d);
    const ShapeFrame f(*this);
    drawShapeDimension(d, f.at(-R, -R), f.at(R, -R), -0.1 * extentsHeight(*this));
}

bool GeCircleRegion::GetShearAreaX(double& value)
{
    // 0.9 of the full area pi*R^2, and the same value serves both directions.
    value = 0.9 * std::numbers::pi * R * R;
    return true;
}

bool GeCircleRegion::GetShearAreaY(double& value) { return GetShearAreaX(value); }

bool GeCircleRegion::GetTorsionConstant(double& value)
{
    value = std::numbers::pi / 2 * R * R * R * R;
    return true;
}

void GeCircleRegion::GetParameters(std::vector<ShapeParam>& params)
{
    // 圆钢直径 (GBK)
    params.push_back({"D", &D, "\xd4\xb2\xb8\xd6\xd6\xb1\xbe\xb6,\xb5\xa5\xce\xbb:mm"});
}

std::string GeCircleRegion::GetSpec() { return formatSpec("D%.lf", 2 * R); }
