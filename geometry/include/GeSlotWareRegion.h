#pragma once

#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeRegion.h"

// Hot-rolled channel: the back of the web on the base point's vertical line,
// flanges towards +x, their inner faces sloping 1 in `slope`, with root
// fillets of radius r and toes rounded with radius r1.
class BRIVANE_API GeSlotWareRegion : public GeRegion {
public:
    double h;      // overall height
    double b;      // flange width from the back of the web
    double tw;     // web thickness
    double t;      // flange thickness halfway between web and toe
    double r;      // root radius
    double r1;     // toe radius
    double slope;  // the inner flange faces rise 1 for every `slope` of run

    // Base point at the origin, angle 0, slope 10.
    GeSlotWareRegion(bool isCCW, const double& h, const double& b, const double& tw,
                     const double& t, const double& r, const double& r1);
    GeSlotWareRegion(const GeSlotWareRegion& other) = default;
    GeSlotWareRegion& operator=(const GeSlotWareRegion& other) = default;

    std::string GetClassName() const override;
    GeRegion* Clone() const override;
    void Draw(IDrawable& d) const override;
    void BuildOutline(GeRegion* target) override;
    // "h", "b", "tw", "t", "r", "r1".
    void GetParameters(std::vector<ShapeParam>& params) override;
    // [<h/10> (height in centimetres, one decimal).
    virtual std::string GetSpec();
};
