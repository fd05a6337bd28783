#pragma once

#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeRegion.h"

// Solid rectangle centred on its base point.
class BRIVANE_API GeRectRegion : public GeRegion {
public:
    double H;  // height (along y)
    double B;  // width (along x)

    GeRectRegion(const double& H, const double& B);
    GeRectRegion(const GeRectRegion& other) = default;
    GeRectRegion& operator=(const GeRectRegion& other) = default;

    std::string GetClassName() const override;
    GeRegion* Clone() const override;
    void Draw(IDrawable& d) const override;
    // 5/6 * B * H, answered for both directions.
    bool GetShearAreaX(double& value) override;
    bool GetShearAreaY(double& value) override;
    bool GetTorsionConstant(double& value) override;
    void BuildOutline(GeRegion* target) override;
    // "B", "H".
    void GetParameters(std::vector<ShapeParam>& params) override;
    // J<H>x<B>.
    virtual std::string GetSpec();
};
