#pragma once

#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeRegion.h"

// Welded H: two independent flanges and a web, square corners. The base
// point is the middle of the bottom face of the bottom flange.
class BRIVANE_API GeWeldHShape : public GeRegion {
public:
    double H;    // overall height
    double B1;   // top flange width
    double B2;   // bottom flange width
    double tw;   // web thickness
    double tf1;  // top flange thickness
    double tf2;  // bottom flange thickness

    GeWeldHShape(const double& H, const double& B1, const double& B2, const double& tw,
                 const double& tf1, const double& tf2);
    GeWeldHShape(const GeWeldHShape& other) = default;
    GeWeldHShape& operator=(const GeWeldHShape& other) = default;

    std::string GetClassName() const override;
    GeRegion* Clone() const override;
    void Draw(IDrawable& d) const override;
    // Computes the section properties first (building the outline if needed),
    // then H^2 * I1 * I2 / Iy.
    bool GetWarpingConstant(double& value) override;
    bool GetShearAreaX(double& value) override;
    bool GetShearAreaY(double& value) override;
    bool GetTorsionConstant(double& value) override;
    void BuildOutline(GeRegion* target) override;
    // "H", "B1", "B2", "tw", "tf1", "tf2".
    void GetParameters(std::vector<ShapeParam>& params) override;
    // H<H>x<B1>x<tf1>x<tw>x<B2>x<tf2>.
    virtual std::string GetSpec();
};
