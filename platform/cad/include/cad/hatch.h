#pragma once
// Hatches, regions and 3-D solids.
//
// A hatch keeps its boundary loops (polyline loops with bulges, edge loops or
// boundary entities) and its pattern; evaluate() computes the pattern lines
// clipped to the loops (even-odd). A region is a set of planar areas (outer
// rings with holes, kept as chains of points within 1e-4 of the curves it
// was made from). A solid is a boundary representation.
#include <memory>
#include <string>
#include <vector>

#include "QbcadApi.h"
#include "cad/curve.h"

namespace cad {

namespace detail {
struct RegionAccess;
}

struct QBCAD_API HatchEdge {
  enum Kind { LineEdge = 1, CircularArc = 2, EllipticArc = 3, SplineEdge = 4 };
  Kind kind = LineEdge;
  Point3 start, end;            // line (x, y in the hatch's plane)
  Point3 center;                // arcs
  double radius = 0;            // circular arc; elliptic: major radius
  double startAngle = 0, endAngle = 0;
  bool counterClockwise = true;
  Vec3 majorAxis{1, 0, 0};      // elliptic arc
  double ratio = 1;
  std::vector<Point3> fitPoints;  // spline edge
};

struct QBCAD_API HatchLoop {
  // Loop type bits: 1 external, 2 polyline, 4 derived, 8 text box, 16 outermost.
  int type = 1;
  bool isPolyline = true;
  std::vector<Point3> vertices;  // polyline loop: x, y (z ignored)
  std::vector<double> bulges;    // one for each vertex, or none
  std::vector<HatchEdge> edges;  // edge loop
  std::vector<ObjectId> boundary;  // entities the loop was taken from
};

struct QBCAD_API PatternLine {
  double angle = 0;               // radians
  Point3 base;                    // x, y
  Vec3 offset;                    // x, y: from one line to the next
  std::vector<double> dashes;     // empty: continuous
};

class QBCAD_API Hatch : public Entity {
  QBCAD_DECLARE_CLASS(Hatch)
 public:
  enum PatternType { UserDefined = 0, PreDefined = 1, CustomDefined = 2 };
  enum Style { Normal = 0, Outer = 1, Ignore = 2 };
  Hatch() = default;

  // Predefined names known to the host: SOLID, ANSI31, ANSI32, STEEL,
  // AR-CONC, LINE, NET (others give InvalidInput); a user-defined pattern is
  // lines at the pattern angle and spacing (NET-like when double).
  Status setPattern(int type, const std::string& name);
  int patternType() const;
  std::string patternName() const;
  bool isSolidFill() const;
  double patternAngle() const;
  Status setPatternAngle(double a);
  double patternScale() const;
  Status setPatternScale(double s);
  double patternSpace() const;
  Status setPatternSpace(double s);
  bool patternDouble() const;
  Status setPatternDouble(bool on);
  // The base point of the pattern's first line in the hatch's plane (x, y).
  Point3 patternOrigin() const;
  Status setPatternOrigin(const Point3& origin);
  int numPatternDefinitions() const;
  Status patternDefinitionAt(int index, PatternLine& out) const;
  // Pattern lines of the hatch's own (as a drawing's file gives them), in
  // place of those its name, angle and scale give; an empty list goes back
  // to those. A new pattern drops them; a new angle, scale (spacing of a
  // user-defined pattern) or origin turns, scales or moves them about the
  // pattern's origin. Lines with values that are not finite are refused.
  Status setPatternDefinitions(const std::vector<PatternLine>& lines);
  int hatchStyle() const;
  Status setHatchStyle(int style);
  double elevation() const;
  Status setElevation(double e);
  Vec3 normal() const;
  Status setNormal(const Vec3& n);
  bool associative() const;
  Status setAssociative(bool on);

  int numLoops() const;
  Status loopAt(int index, HatchLoop& out) const;
  int loopTypeAt(int index) const;
  Status appendLoop(const HatchLoop& loop);
  Status insertLoopAt(int index, const HatchLoop& loop);
  Status removeLoopAt(int index);
  // A polyline loop from vertices and bulges (copied).
  Status appendLoop(int type, const std::vector<Point3>& vertices, const std::vector<double>& bulges);
  // A loop from boundary entities (closed curves or chains of curves, read
  // from their database).
  Status appendLoop(int type, const std::vector<ObjectId>& boundary);
  std::vector<ObjectId> associatedObjectIds() const;

  // Computes the pattern lines; numHatchLines/hatchLineAt read them.
  Status evaluate(bool underEstimateNumLines = false);
  int numHatchLines() const;
  Status hatchLineAt(int index, Point3& start, Point3& end) const;
  // Area enclosed by the loops (even-odd).
  Status area(double& out) const;

  // Moves the loops and the pattern with them: computed pattern lines are
  // carried along (never dropped), and the pattern's origin, angle and scale
  // follow so that evaluate() afterwards gives the same lines.
  Status transformBy(const Matrix3d& m) override;
  Status geomExtents(Extents3d& out) const override;
  Matrix3d ecs() const override;
  void draw(DrawContext& ctx) const override;
  void pieces(std::vector<Piece>& out) const override;

  // Loops as closed chains of points in the hatch's plane (x, y).
  std::vector<std::vector<Point3>> loopRings() const;

 private:
  int patternType_ = PreDefined;
  std::string patternName_ = "ANSI31";
  double angle_ = 0, scale_ = 1, space_ = 1, elevation_ = 0;
  bool double_ = false, associative_ = false;
  int style_ = Normal;
  Vec3 normal_{0, 0, 1};
  Point3 origin_;  // the pattern's base point in the plane: moves with the hatch
  std::vector<PatternLine> own_;  // the hatch's own pattern lines (empty: the pattern's)
  // Turns the own pattern lines by `turn` and scales them by `factor` about
  // the pattern's origin.
  void reshapeOwnLines(double turn, double factor);
  std::vector<HatchLoop> loops_;
  std::vector<std::pair<Point3, Point3>> lines_;
};

// Planar area(s): rings in the plane of the normal through the origin.
class QBCAD_API Region : public Entity {
  QBCAD_DECLARE_CLASS(Region)
 public:
  enum BoolOp { Unite = 0, Intersect = 1, Subtract = 2 };
  Region() = default;
  // One region for each closed loop among the curves: closed curves, and
  // open curves joined end to end. InvalidInput when no loop closes.
  static Status fromCurves(const std::vector<const Curve*>& curves,
                           std::vector<std::unique_ptr<Region>>& out);

  bool isNull() const;
  Status area(double& out) const;
  Status perimeter(double& out) const;
  Vec3 normal() const;
  Status getPlane(Plane& out) const;
  // Combines the other region into this one; the other is emptied.
  Status booleanOper(int op, Region& other);
  // Area properties in the plane of the given axes.
  Status areaProperties(const Point3& origin, const Vec3& xAxis, const Vec3& yAxis,
                        double& perimeter, double& area, Point3& centroid,
                        double moments[2], double& product, Point3& extentsLow,
                        Point3& extentsHigh) const;
  // Outer rings and holes in world coordinates.
  std::vector<std::vector<Point3>> rings() const;

  Status transformBy(const Matrix3d& m) override;
  Status geomExtents(Extents3d& out) const override;
  void draw(DrawContext& ctx) const override;
  void pieces(std::vector<Piece>& out) const override;

 private:
  friend struct detail::RegionAccess;
  // Polygons in plane coordinates: each is an outer ring then its holes.
  struct Poly {
    std::vector<std::vector<std::pair<double, double>>> rings;
  };
  Matrix3d toWorld_;  // plane coordinates to world
  std::vector<Poly> polys_;
};

// The boundary representation of a solid (kept where the modelling kernel
// is used, never in these headers).
struct SolidBody;

// One triangle of a solid's surface. Edges inside a plane face are
// invisible (the face shows by its outline); those of curved faces are all
// visible, so that the surface shows as its mesh.
struct QBCAD_API SolidFacet {
  Point3 v[3];
  bool edgeVisible[3] = {true, true, true};
};

// A three-dimensional solid as a boundary representation: primitives,
// extrusions, sweeps and revolutions of regions, booleans, slices, sections,
// offsets; exact mass properties and area from the body.
class QBCAD_API Solid3d : public Entity {
  QBCAD_DECLARE_CLASS(Solid3d)
 public:
  enum BoolOp { Unite = 0, Intersect = 1, Subtract = 2 };
  Solid3d();
  Solid3d(const Solid3d& o);
  Solid3d& operator=(const Solid3d&) = delete;
  ~Solid3d() override;

  bool isNull() const;
  // Primitives centred at the origin (boxes and wedges: their bounding box,
  // the wedge full height at -x and falling to nothing at +x; frustums: axis
  // z, elliptic base xRadius x yRadius, the top scaled alike; tori: axis z).
  Status createBox(double x, double y, double z);
  Status createWedge(double x, double y, double z);
  Status createFrustum(double height, double xRadius, double yRadius, double topXRadius);
  Status createSphere(double radius);
  Status createTorus(double majorRadius, double minorRadius);
  // From a planar region: straight along its normal (a positive taper
  // angle draws the sides inwards), along a path curve (the profile swept
  // as it lies; a sweep of no volume, as along a path in the profile's
  // plane, is Degenerate and changes nothing), or turned about an axis by
  // the angle (radians).
  Status extrude(const Region& profile, double height, double taperAngle = 0);
  Status extrudeAlongPath(const Region& profile, const Curve& path, double taperAngle = 0);
  Status revolve(const Region& profile, const Point3& axisPoint, const Vec3& axisDir, double angle);

  // Combines the other solid into this one (Unite, Intersect, Subtract);
  // the other is emptied. An empty result leaves this solid empty.
  Status booleanOper(int op, Solid3d& other);
  // Whether the two solids share volume; with `common` the shared part.
  Status checkInterference(const Solid3d& other, bool& interferes,
                           std::unique_ptr<Solid3d>* common = nullptr) const;
  // The region where the plane cuts the solid (InvalidInput when it misses).
  Status getSection(const Plane& plane, std::unique_ptr<Region>& out) const;
  // Keeps the part on the side the plane's normal points to; the other part
  // goes to `negativeHalf` when asked for.
  Status getSlice(const Plane& plane, std::unique_ptr<Solid3d>* negativeHalf = nullptr);
  // Moves every face outwards by the distance (inwards when negative).
  Status offsetBody(double distance);
  // Merges faces and edges that lie on one surface or curve.
  Status cleanBody();
  // Splits the faces that the curve lies on along it.
  Status imprintEntity(const Entity& curve);
  // Writes the triangulated surface as STL (text or binary).
  Status stlOut(const std::string& path, bool ascii) const;
  // Triangles of the surface in world coordinates; `deflection` is the
  // largest distance from the true surface (0: a thousandth of the size).
  Status facets(std::vector<SolidFacet>& out, double deflection = 0) const;
  int numChanges() const;
  // The body as an opaque pointer owned by this solid; setBody copies the
  // body of a live solid (another pointer gives InvalidInput).
  const void* body() const;
  Status setBody(const void* body);

  // Volume, centroid, moments and products of inertia about the world axes
  // (products as the integrals of xy, yz, zx), principal moments and axes
  // about the centroid, radii of gyration (from the moments), extents
  // (minimum and maximum corner).
  Status massProperties(double& volume, Point3& centroid, double moments[3], double products[3],
                        double principalMoments[3], Vec3 principalAxes[3], double radii[3],
                        Extents3d& extents) const;
  Status surfaceArea(double& out) const;

  Status transformBy(const Matrix3d& m) override;
  Status geomExtents(Extents3d& out) const override;
  void draw(DrawContext& ctx) const override;
  void pieces(std::vector<Piece>& out) const override;

 private:
  friend struct SolidBody;
  Status assign(SolidBody&& body);
  std::unique_ptr<SolidBody> body_;
  int changes_ = 0;
};

}  // namespace cad
