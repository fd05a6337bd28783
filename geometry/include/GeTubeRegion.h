#pragma once

#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeRegion.h"

// Rectangular hollow section with square corners, centred on its base point.
class BRIVANE_API GeTubeRegion : public GeRegion {
public:
    double H;  // outer height (along y)
    double B;  // outer width (along x)
    double t;  // wall thickness

    GeTubeRegion(const GeVecPt3D& centre, const double& H, const double& B, const double& t);
    GeTubeRegion(const GeTubeRegion& other) = default;
    GeTubeRegion& operator=(const GeTubeRegion& other) = default;

    std::string GetClassName() const override;
    GeRegion* Clone() const override;
    void Draw(IDrawable& d) const override;
    bool GetWarpingConstant(double& value) override;
    bool GetShearAreaX(double& value) override;
    bool GetShearAreaY(double& value) override;
    bool GetTorsionConstant(double& value) override;
    void BuildOutline(GeRegion* target) override;
    // "B", "H", "t".
    void GetParameters(std::vector<ShapeParam>& params) override;
    // J<H>x<B>x<t>.
    virtual std::string GetSpec();
};
