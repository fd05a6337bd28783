// Properties of a section computed from its boundary curves.
#pragma once

#include <vector>

#include "SectionCurves.h"

namespace quorbel {

struct SectionProperties {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  double cx = 0, cy = 0;
  double perimeter = 0;
  double Area = 0;
  double Ix = 0, Iy = 0;
  double Wx1 = 0, Wx2 = 0, Wy1 = 0, Wy2 = 0;
  double Ixy = 0;
  double Alpha = 0;
  double Ix0 = 0, Iy0 = 0;
  double CntX = 0, CntY = 0;
  double Wpx = 0, Wpy = 0;
  CurveList curves;

  // Zeroes every number and drops the curves.
  void reset();
  // False when the curves form no closed loop (the record is left as it was).
  bool calculate();
  // First moment about the centroidal axis of the part above y / right of x
  // (measured from the centroid).
  double area_moment_above(double y);
  double area_moment_right(double x);

  void translate_curves(double dx, double dy);
  void bounding_box();
};

// A ring of (x, y) points closed by repeating its first point.
using Ring = std::vector<std::pair<double, double>>;

// Chains the curves into closed loops (in list order) and samples one ring
// per loop; true when at least one loop was found.
bool curves_to_polygons(const CurveList& curves, std::vector<std::vector<const section_curve*>>& loops,
                        std::vector<Ring>& polygons);

// True when the curves form exactly two loops and one lies inside the other.
bool loops_nested(const CurveList& curves);

// The points strictly inside the sweep, in traversal order.
void sample_arc(const Point3& center, double radius, double start, double end, int parts, bool forward,
                Ring& out);

}  // namespace quorbel
