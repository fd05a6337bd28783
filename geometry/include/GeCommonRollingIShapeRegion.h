#pragma once

#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeRegion.h"

// Rolled I beam with sloped inner flange faces, root fillets and rounded
// toes, built as two channels (flange slope 6) back to back about the base
// point, which is the centre of the section.
class BRIVANE_API GeCommonRollingIShapeRegion : public GeRegion {
public:
    double h;   // overall height
    double b;   // flange width
    double tw;  // web thickness
    double t;   // flange thickness
    double r;   // root radius
    double r1;  // toe radius

    GeCommonRollingIShapeRegion(const double& h, const double& b, const double& tw,
                                const double& t, const double& r, const double& r1);
    GeCommonRollingIShapeRegion(const GeCommonRollingIShapeRegion& other) = default;
    GeCommonRollingIShapeRegion& operator=(const GeCommonRollingIShapeRegion& other) = default;

    std::string GetClassName() const override;
    GeRegion* Clone() const override;
    void Draw(IDrawable& d) const override;
    void BuildOutline(GeRegion* target) override;
    // "h", "b", "tw", "t", "r", "r1".
    void GetParameters(std::vector<ShapeParam>& params) override;
    // I<h/10> (height in centimetres, one decimal).
    virtual std::string GetSpec();
};
