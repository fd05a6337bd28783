#pragma once

#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeRegion.h"

// Lipped Z of uniform thickness t with lips sloping outwards at 45 degrees.
// The base point is the centre of the web; the top flange runs towards -x,
// the bottom flange towards +x, and the section is symmetric about the base
// point.
class BRIVANE_API GeZ2ShapeRegion : public GeRegion {
public:
    double h;  // web depth along y
    double b;  // flange width, from the far face of the web to the flange tip
    double a;  // lip depth (length)
    double t;  // thickness of web, flanges and lips

    GeZ2ShapeRegion(const double& h, const double& b, const double& a, const double& t);
    GeZ2ShapeRegion(const GeZ2ShapeRegion& other) = default;
    GeZ2ShapeRegion& operator=(const GeZ2ShapeRegion& other) = default;

    std::string GetClassName() const override;
    GeRegion* Clone() const override;
    void Draw(IDrawable& d) const override;
    // Both Z shapes share one formula, which takes the lips at right angles.
    bool GetWarpingConstant(double& value) override;
    void BuildOutline(GeRegion* target) override;
    // "h", "b", "a", "t".
    void GetParameters(std::vector<ShapeParam>& params) override;
    // C<h>x<b>x<a>x<t>, the C shapes' format.
    virtual std::string GetSpec();
};
