#pragma once

#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeRegion.h"

// Hot-rolled H: two equal flanges, a web and four root fillets of radius r.
// The base point is the middle of the bottom face of the bottom flange. B2
// and tf2 always follow B1 and tf1 (set by the constructor and every build).
class BRIVANE_API GeRollingHShape : public GeRegion {
public:
    double H;    // overall height
    double B1;   // top flange width
    double B2;   // bottom flange width (= B1)
    double tw;   // web thickness
    double tf1;  // top flange thickness
    double tf2;  // bottom flange thickness (= tf1)
    double r;    // root radius

    GeRollingHShape(const double& H, const double& B1, const double& tw, const double& tf1,
                    const double& r);
    GeRollingHShape(const GeRollingHShape& other) = default;
    GeRollingHShape& operator=(const GeRollingHShape& other) = default;

    std::string GetClassName() const override;
    GeRegion* Clone() const override;
    void Draw(IDrawable& d) const override;
    bool GetTorsionConstant(double& value) override;
    void BuildOutline(GeRegion* target) override;
    // "H", "B1", "tw", "tf1", "r".
    void GetParameters(std::vector<ShapeParam>& params) override;
    // H<H>x<B1>x<tf1>x<tw>x<B2>x<tf2>.
    virtual std::string GetSpec();
};
