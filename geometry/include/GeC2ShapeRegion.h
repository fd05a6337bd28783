#pragma once

#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeRegion.h"

// Lipped C of uniform thickness t: web of depth h, flanges of width b from
// the back of the web, lips of depth a. The base point is the back of the
// web at mid-height. It has no size text.
class BRIVANE_API GeC2ShapeRegion : public GeRegion {
public:
    double h;  // depth along y
    double b;  // width along x
    double a;  // lip depth from the outer face of the flange
    double t;  // thickness of web, flanges and lips

    GeC2ShapeRegion(const double& h, const double& b, const double& a, const double& t);
    GeC2ShapeRegion(const GeC2ShapeRegion& other) = default;
    GeC2ShapeRegion& operator=(const GeC2ShapeRegion& other) = default;

    std::string GetClassName() const override;
    GeRegion* Clone() const override;
    void Draw(IDrawable& d) const override;
    bool GetWarpingConstant(double& value) override;
    void BuildOutline(GeRegion* target) override;
    // "h", "b", "a", "t".
    void GetParameters(std::vector<ShapeParam>& params) override;
};
