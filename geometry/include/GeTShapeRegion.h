#pragma once

#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeRegion.h"

// Hot-rolled T: a flange with a web hanging from its middle and root fillets
// of radius r between them. The base point is the middle of the top face of
// the flange; y points up.
class BRIVANE_API GeTShapeRegion : public GeRegion {
public:
    double h;   // overall height
    double b;   // flange width
    double tw;  // web thickness
    double t;   // flange thickness
    double r;   // root radius

    GeTShapeRegion(const double& h, const double& b, const double& tw, const double& t,
                   const double& r);
    GeTShapeRegion(const GeTShapeRegion& other) = default;
    GeTShapeRegion& operator=(const GeTShapeRegion& other) = default;

    std::string GetClassName() const override;
    GeRegion* Clone() const override;
    void Draw(IDrawable& d) const override;
    bool GetWarpingConstant(double& value) override;
    bool GetShearAreaX(double& value) override;
    bool GetShearAreaY(double& value) override;
    // Twice the torsion constant of an angle with legs h/2 and b.
    bool GetTorsionConstant(double& value) override;
    void BuildOutline(GeRegion* target) override;
    // "h", "b", "tw", "t", "r".
    void GetParameters(std::vector<ShapeParam>& params) override;
    // T<h>x<b>x<tw>x<t>.
    virtual std::string GetSpec();
};
