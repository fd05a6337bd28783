#pragma once

#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeRegion.h"

// Closed polygon piece. The vertices carry final coordinates; the polygon
// closes from the last vertex to the first. Traversed as listed when isCCW is
// true, in reverse otherwise; adds its area when that traversal is
// counter-clockwise.
class BRIVANE_API GePolyRegion : public GeRegion {
public:
    std::vector<GeVecPt3D> vertices;

    explicit GePolyRegion(bool isCCW = true);
    GePolyRegion(const GePolyRegion& other) = default;
    GePolyRegion& operator=(const GePolyRegion& other) = default;

    std::string GetClassName() const override;
    GeRegion* Clone() const override;
    double IntegrateY(int order, const double& axis, const int& side) override;
    double IntegrateX(int order, const double& axis, const int& side) override;
    double IntegrateXY(int order, const double& x0, const double& y0) override;
    void BuildOutline(GeRegion* target) override;
};
