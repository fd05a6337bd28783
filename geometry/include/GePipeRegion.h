#pragma once

#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeRegion.h"

// Round tube centred on its base point. R always follows D (constructor and
// every build). The outline ignores the angle; the annotations turn with it.
class BRIVANE_API GePipeRegion : public GeRegion {
public:
    double D;  // outer diameter
    double R;  // outer radius, D/2
    double t;  // wall thickness

    GePipeRegion(const GeVecPt3D& centre, const double& D, const double& t);
    GePipeRegion(const GePipeRegion& other) = default;
    GePipeRegion& operator=(const GePipeRegion& other) = default;

    std::string GetClassName() const override;
    GeRegion* Clone() const override;
    void Draw(IDrawable& d) const override;
    bool GetWarpingConstant(double& value) override;
    // pi * R * t, answered for both directions.
    bool GetShearAreaX(double& value) override;
    bool GetShearAreaY(double& value) override;
    bool GetTorsionConstant(double& value) override;
    void BuildOutline(GeRegion* target) override;
    // "D", "t".
    void GetParameters(std::vector<ShapeParam>& params) override;
    // <2R>x<t>.
    virtual std::string GetSpec();
};
