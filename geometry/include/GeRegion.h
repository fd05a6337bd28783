#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BeDrawing.h"
#include "BrivaneApi.h"
#include "GeVecPt3D.h"

// Edge of a region outline, directed from start to end.
struct BRIVANE_API GeOutlineLine {
    GeVecPt3D start;
    GeVecPt3D end;
};

// Arc of a region outline: from startAngle counter-clockwise to endAngle
// (radians). Arcs kept in an outline always have isCCW true.
struct BRIVANE_API GeOutlineArc {
    GeVecPt3D center;
    double radius = 0;
    double startAngle = 0;
    double endAngle = 0;
    bool isCCW = true;
};

// One dimension of a standard shape: its name, the region member holding it
// and its description (GBK text).
struct BRIVANE_API ShapeParam {
    std::string name;
    double* value = nullptr;
    std::string description;
};

// Base class of every section outline: the standard shapes, the region pieces
// and composed regions. Pieces built into a region add their edges to its
// outline lists, widen its extents and leave a clone among its children; the
// section properties are integrated over the children.
class BRIVANE_API GeRegion {
public:
    // Extents, set while pieces are built in.
    double minX = 0;
    double maxX = 0;
    double minY = 0;
    double maxY = 0;
    // Computed by calcSectionProperties.
    double centroidY = 0;
    double centroidX = 0;
    double perimeter = 0;
    double area = 0;
    double Ix = 0;
    double Iy = 0;
    double WxTop = 0;
    double WxBottom = 0;
    double WyRight = 0;
    double WyLeft = 0;
    double Ixy = 0;
    double principalAngle = 0;  // degrees
    double Imax = 0;
    double Imin = 0;
    double plasticAxisY = 0;
    double plasticAxisX = 0;
    double Zpx = 0;
    double Zpy = 0;

    std::vector<std::unique_ptr<GeRegion>> children;  // owned pieces, in build order
    bool isCCW;
    GeVecPt3D basePoint;
    double angle;  // radians, about basePoint
    bool built = false;
    std::string name;

    std::vector<GeOutlineLine> outlineLines;  // every boundary edge once
    std::vector<GeOutlineLine> overlapLines;  // parts of outline lines lying on others
    std::vector<GeOutlineLine> drawnLines;    // visible edges, overlaps cut away
    std::vector<GeOutlineArc> arcs;
    std::vector<GeOutlineArc> overlapArcs;
    std::vector<GeVecPt3D> keyPoints;

    GeRegion(bool isCCW, const GeVecPt3D& basePoint, const double& angle);
    GeRegion(const GeRegion& other);
    GeRegion& operator=(const GeRegion& other);

    virtual std::string GetClassName() const;
    virtual GeRegion* Clone() const;
    virtual ~GeRegion();
    virtual void Draw(IDrawable& d) const;
    virtual bool GetWarpingConstant(double& value);
    virtual bool GetShearAreaX(double& value);
    virtual bool GetShearAreaY(double& value);
    virtual bool GetTorsionConstant(double& value);
    // Integral of (y - axis)^order over the region (side 0), the part above
    // y = axis (side +1) or below it (side -1).
    virtual double IntegrateY(int order, const double& axis, const int& side);
    // Integral of (x - axis)^order, sides right (+1) and left (-1); carries
    // the opposite sign of the area integral.
    virtual double IntegrateX(int order, const double& axis, const int& side);
    // Integral of (x - x0)*(y - y0)^order over the region.
    virtual double IntegrateXY(int order, const double& x0, const double& y0);
    // Builds the pieces into target; a null target builds into the region itself.
    virtual void BuildOutline(GeRegion* target);
    virtual void GetParameters(std::vector<ShapeParam>& params);
    virtual const std::string& GetName() const;
    virtual std::string& GetName();
    virtual void SetName(const std::string& name);

    // Zeroes the extents, clears built, the children and every list.
    void ResetProperties();
    void SetBasePoint(const GeVecPt3D& p);

    // A point of the shape's local frame placed by the base point and angle.
    GeVecPt3D LocalPoint(double u, double w) const;
};

// Merges a line into the target's outline, overlap and drawn lines.
BRIVANE_API void addOutlineLine(GeRegion& target, const GeOutlineLine& line);
// Merges an arc into the target's arcs and overlap arcs.
BRIVANE_API void addOutlineArc(const GeOutlineArc& arc, GeRegion& target);
BRIVANE_API bool isPointOnSegment(const GeOutlineLine& segment, const GeVecPt3D& p,
                                  const double& tolerance);
// Brings end into [0, 2pi) and start into (end - 2pi, end].
BRIVANE_API void normalizeAngleRange(double& start, double& end);
// 0 same range, -1 first within second, 1 first contains second, 2 otherwise.
BRIVANE_API int compareAngleRanges(double start1, double end1, double start2, double end2,
                                   const double& tolerance);

#if defined(GEOMETRY_SECTION_BUILD)
// True when the region's class name is exactly className.
bool isRegionClass(const GeRegion& region, const std::string& className);
#endif
