#pragma once

// Helpers shared by the standard steel shapes: placing local points by the
// shape's base point and angle, building pieces into a target, dimension
// annotations, the closed forms and parameter lists that several shapes share
// and bounded formatting of the size texts ("H200x100x5.5x8").

#include <initializer_list>
#include <string>
#include <vector>

#include "BeDrawing.h"
#include "GeRegion.h"
#include "GeVecPt3D.h"

// Local frame of a shape: a local point (u, w) is placed at
// (bx + u*cos A - w*sin A, by + u*sin A + w*cos A, bz). Cosine and sine are
// taken once, when the frame is made.
class ShapeFrame {
public:
    explicit ShapeFrame(const GeRegion& shape);

    GeVecPt3D at(double u, double w) const;
    // The shape's angle, added to every local arc angle.
    double angle() const { return a_; }
    const GeVecPt3D& base() const { return base_; }

private:
    GeVecPt3D base_;
    double a_;
    double cos_;
    double sin_;
};

// The region a shape builds into: the shape itself, cleared first, when
// target is null.
GeRegion& shapeTarget(GeRegion& self, GeRegion* target);

// Builds a temporary polygon piece with the given vertices (already placed)
// into target; the target keeps its clone.
void buildPolyPiece(GeRegion& target, bool isCCW, std::initializer_list<GeVecPt3D> vertices);

// Builds a temporary circular segment piece into target.
void buildArcPiece(GeRegion& target, const GeVecPt3D& centre, bool isCCW, double radius,
                   double startAngle, double endAngle);

// An I or H profile in the shape's local frame: flanges between y = bottom
// and y = top, centred on the y axis, and a web between them.
struct HProfile {
    double bottom;           // y of the bottom face
    double top;              // y of the top face
    double halfBottomWidth;  // half width of the bottom flange
    double halfTopWidth;     // half width of the top flange
    double halfWeb;          // half thickness of the web
    double bottomFlange;     // thickness of the bottom flange
    double topFlange;        // thickness of the top flange
};

// Appends the profile's twelve corners to out's key points,
// counter-clockwise from the bottom-left corner.
void addHKeyPoints(GeRegion& out, const ShapeFrame& f, const HProfile& p);

// The profile's key points, then its bottom flange, web and top flange as
// rectangles that add material.
void buildHPlates(GeRegion& out, const ShapeFrame& f, bool isCCW, const HProfile& p);

// Width and height of the region's extents, taken absolute; annotation
// offsets are a tenth of these.
double extentsWidth(const GeRegion& region);
double extentsHeight(const GeRegion& region);

// Sends one dimension annotation: text "<>" (the measured length), yellow.
void drawShapeDimension(IDrawable& d, const GeVecPt3D& p1, const GeVecPt3D& p2, double offset);

// Draws the region and the five annotations of a channel of height h, flange
// width b and flange thickness t (the hot-rolled channel and the C shape).
void drawChannel(const GeRegion& shape, IDrawable& d, double h, double b, double t);

// Draws the region and the five annotations of an H shape.
void drawHShape(const GeRegion& shape, IDrawable& d, double H, double B1, double B2, double tf1,
                double tf2);

// printf-style formatting into a 256-character buffer.
std::string formatSpec(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Size text of the C and Z shapes: C<h>x<b>x<a>x<t>.
std::string cShapeSpec(double h, double b, double a, double t);

// Size text of both H shapes.
std::string hShapeSpec(double H, double B1, double tf1, double tw, double B2, double tf2);

// Torsion constant of both H shapes, the web taken over the full height.
double hShapeTorsion(double H, double tw, double B1, double tf1, double B2, double tf2);

// Shear area of a web of thickness tw and height H (welded H, C shape).
double webShearArea(double tw, double H);

// Warping constant of both lipped Z shapes (the lips taken at right angles).
double zShapeWarping(double h, double b, double a, double t);

// The parameters of both lipped Z shapes, h, b, a, t, with their GBK
// descriptions.
void zShapeParameters(std::vector<ShapeParam>& params, double& h, double& b, double& a,
                      double& t);

// Shear-area factor 5/6 as the shapes store it.
inline constexpr double kFiveSixths = 0.8333333333333334;
