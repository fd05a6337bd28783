#pragma once

#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeRegion.h"

// Solid round bar centred on its base point. R always follows D. The outline
// ignores the angle; the annotation turns with it.
class BRIVANE_API GeCircleRegion : public GeRegion {
public:
    double D;  // diameter
    double R;  // radius, D/2

    GeCircleRegion(const GeVecPt3D& centre, const double& D);
    GeCircleRegion(const GeCircleRegion& other) = default;
    GeCircleRegion& operator=(const GeCircleRegion& other) = default;

    std::string GetClassName() const override;
    GeRegion* Clone() const override;
    void Draw(IDrawable& d) const override;
    // 0.9 * pi * R^2, answered for both directions.
    bool GetShearAreaX(double& value) override;
    bool GetShearAreaY(double& value) override;
    bool GetTorsionConstant(double& value) override;
    void BuildOutline(GeRegion* target) override;
    // "D".
    void GetParameters(std::vector<ShapeParam>& params) override;
    // D<2R>.
    virtual std::string GetSpec();
};
