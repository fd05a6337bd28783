#pragma once

#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeRegion.h"

// Circular segment piece: the arc from startAngle counter-clockwise to
// endAngle about basePoint, closed by the chord. With isCCW true chordA is the
// arc's end point and chordB its start point (counter-clockwise boundary);
// with isCCW false they are exchanged and the piece removes its area.
class BRIVANE_API GeArcLineRegion : public GeRegion {
public:
    double radius;
    double startAngle;
    double endAngle;
    GeVecPt3D chordA;
    GeVecPt3D chordB;

    GeArcLineRegion(const GeVecPt3D& center, bool isCCW, const double& radius,
                    const double& startAngle, const double& endAngle);
    GeArcLineRegion(const GeArcLineRegion& other) = default;
    GeArcLineRegion& operator=(const GeArcLineRegion& other) = default;

    std::string GetClassName() const override;
    GeRegion* Clone() const override;
    double IntegrateY(int order, const double& axis, const int& side) override;
    double IntegrateX(int order, const double& axis, const int& side) override;
    double IntegrateXY(int order, const double& x0, const double& y0) override;
    void BuildOutline(GeRegion* target) override;
};

// Append the arc to out, cut into parts on which x (respectively y) is monotonic.
BRIVANE_API void splitArcAtXExtremes(const GeOutlineArc& arc, std::vector<GeOutlineArc>& out);
BRIVANE_API void splitArcAtYExtremes(const GeOutlineArc& arc, std::vector<GeOutlineArc>& out);
