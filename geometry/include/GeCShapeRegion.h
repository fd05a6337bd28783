#pragma once

#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeRegion.h"

// Cold-formed C of uniform thickness t: web of depth h, flanges of width b
// from the back of the web. The base point is the back of the web at
// mid-height; the flanges run towards +x.
//
// Brivane's C has lips of depth a at the flange tips. The section library's
// build (GEOMETRY_SECTION_BUILD) has three parameters h, b, t: its lips are
// taken with depth t, so they have zero height and the section is a plain
// channel.
class BRIVANE_API GeCShapeRegion : public GeRegion {
public:
    double h;  // depth along y
    double b;  // width along x
#if !defined(GEOMETRY_SECTION_BUILD)
    double a;  // lip depth from the outer face of the flange
#endif
    double t;  // thickness of web, flanges and lips

#if defined(GEOMETRY_SECTION_BUILD)
    GeCShapeRegion(const double& h, const double& b, const double& t);
#else
    GeCShapeRegion(const double& h, const double& b, const double& a, const double& t);
#endif
    GeCShapeRegion(const GeCShapeRegion& other) = default;
    GeCShapeRegion& operator=(const GeCShapeRegion& other) = default;

    std::string GetClassName() const override;
    GeRegion* Clone() const override;
    // The hot-rolled channel's drawing and annotations.
    void Draw(IDrawable& d) const override;
    // The plain channel's formula; the lips do not enter.
    bool GetWarpingConstant(double& value) override;
    bool GetShearAreaX(double& value) override;
    bool GetShearAreaY(double& value) override;
    void BuildOutline(GeRegion* target) override;
    // "h", "b", "a", "t" ("h", "b", "t" in the section library's build).
    void GetParameters(std::vector<ShapeParam>& params) override;
    // C<h>x<b>x<a>x<t> (the lip depth written as t in the section library's build).
    virtual std::string GetSpec();

private:
    double lipDepth() const;
};
