#pragma once

#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeRegion.h"

// Rolled angle: a vertical leg of length B and a horizontal leg of length b,
// both of thickness t, with a root fillet of radius r between them and toes
// rounded with radius r1. The outer corner sits on the base point.
class BRIVANE_API GeAngleIronRegion : public GeRegion {
public:
    double B = 0;   // length of the vertical leg
    double b = 0;   // length of the horizontal leg
    double t = 0;   // thickness of both legs
    double r1 = 0;  // toe radius
    double r = 0;   // root radius

    // Counter-clockwise, at the origin, angle 0; the creators set the dimensions.
    GeAngleIronRegion();
    GeAngleIronRegion(const GeAngleIronRegion& other) = default;
    GeAngleIronRegion& operator=(const GeAngleIronRegion& other) = default;

    std::string GetClassName() const override;
    GeRegion* Clone() const override;
    void Draw(IDrawable& d) const override;
    // r^3 * t^3 / 18 with the root radius.
    bool GetWarpingConstant(double& value) override;
    bool GetShearAreaX(double& value) override;
    bool GetShearAreaY(double& value) override;
    bool GetTorsionConstant(double& value) override;
    void BuildOutline(GeRegion* target) override;
    // "B", "b", "t", "r", "r1".
    void GetParameters(std::vector<ShapeParam>& params) override;
    // L<B>x<b>x<t>.
    virtual std::string GetSpec();
};
