/*
 * Builds and describes a welded H section whose flanges may differ. B1 and tf1 shape the top plate
 * and B2 and tf2 the bottom one, both joined by a web of half-width tw / 2 spanning 0 to H.
 * BuildOutline builds only the three plates, with no fillets. The torsion constant and spec come
 * from shared H-section helpers.
 */
#include "GeWeldHShape.h"

#include "SectionProperties.h"
#include "ShapeBuild.h"

GeWeldHShape::GeWeldHShape(const double& H_, const double& B1_, const double& B2_,
                           const double& tw_, const double& tf1_, const double& tf2_)
    : GeRegion(true, GeVecPt3D(0, 0, 0), 0), H(H_), B1(B1_), B2(B2_), tw(tw_), tf1(tf1_),
      tf2(tf2_)
{
}

std::string GeWeldHShape::GetClassName() const { return "GeWeldHShape"; }

GeRegion* GeWeldHShape::Clone() const { return new GeWeldHShape(*this); }

void GeWeldHShape::BuildOutline(GeRegion* target)
{
    GeRegion& out = shapeTarget(*this, target);
    const ShapeFrame f(*this);
    buildHPlates(out, f, isCCW,
                 {.bottom = 0, .top = H, .halfBottomWidth = B2 / 2, .halfTopWidth = B1 / 2,
                  .halfWeb = tw / 2, .bottomFlange = tf2, .topFlange = tf1});

    built = true;
}

void GeWeldHShape::Draw(IDrawable& d) const { drawHShape(*this, d, H, B1, B2, tf1, tf2); }

bool GeWeldHShape::GetWarpingConstant(double& value)
{
    calcSectionProperties(*this);
    const double I1 = B1 * B1 * B1 * tf1 / 12;
    const double I2 = B2 * B2 * B2 * tf2 / 12;
    // Iy is read only after calcSectionProperties has run on this shape. I1 and I2 are each
    // flange's B³·tf / 12; with the factory defaults each is 200³·10/12 ≈ 6.67e6.
    value = H * H * I1 * I2 / Iy;
    return true;
}

bool GeWeldHShape::GetShearAreaX(double& value)
{
    // Both flanges count towards the shear area along x, each as its width times its thickness.
    value = (B2 * tf2 + B1 * tf1) * kFiveSixths;
    return true;
}

bool GeWeldHShape::GetShearAreaY(double& value)
{
    value = webShearArea(tw, H);
    return true;
}

bool GeWeldHShape::GetTorsionConstant(double& value)
{
    value = hShapeTorsion(H, tw, B1, tf1, B2, tf2);
    return true;
}

void GeWeldHShape::GetParameters(std::vector<ShapeParam>& params)
{
    // 型钢高度 / 型钢宽度1 / 型钢宽度2 / 型钢腹板厚度 / 型钢翼缘厚度1 / 型钢翼缘厚度2 (GBK)
    params.push_back({"H", &H, "\xd0\xcd\xb8\xd6\xb8\xdf\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"B1", &B1, "\xd0\xcd\xb8\xd6\xbf\xed\xb6\xc8" "1,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"B2", &B2, "\xd0\xcd\xb8\xd6\xbf\xed\xb6\xc8" "2,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"tw", &tw, "\xd0\xcd\xb8\xd6\xb8\xb9\xb0\xe5\xba\xf1\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"tf1", &tf1, "\xd0\xcd\xb8\xd6\xd2\xed\xd4\xb5\xba\xf1\xb6\xc8" "1,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"tf2", &tf2, "\xd0\xcd\xb8\xd6\xd2\xed\xd4\xb5\xba\xf1\xb6\xc8" "2,\xb5\xa5\xce\xbb:mm"});
}

std::string GeWeldHShape::GetSpec() { return hShapeSpec(H, B1, tf1, tw, B2, tf2); }
