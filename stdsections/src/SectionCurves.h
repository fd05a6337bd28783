// Boundary curves of a cross section: lines, arcs and circles with their exact
// boundary integrals, transformations and end points.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quorbel {

struct Point3 {
  double x = 0, y = 0, z = 0;
};

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;

// Base of the curves; forward false means the curve is traversed against its
// stored direction.
struct section_curve {
  bool forward = true;

  virtual const char* type_name() const { return "section_curve"; }
  virtual section_curve* clone() const { return new section_curve(*this); }
  virtual double length() const { return 0; }
  // Minus the integral of y dx along the curve.
  virtual double area_integral() const { return 0; }
  // Minus the integral of y^3/3 dx.
  virtual double ix_integral() const { return 0; }
  // The integral of x^3/3 dy.
  virtual double iy_integral() const { return 0; }
  // Minus one half of the integral of x y^2 dx.
  virtual double ixy_integral() const { return 0; }
  virtual void move(double /*dx*/, double /*dy*/) {}
  virtual void rotate(const Point3& /*p*/, double /*a*/) {}
  virtual void mirror(const Point3& /*p1*/, const Point3& /*p2*/) {}
  virtual void scale(const Point3& /*p*/, double /*f*/) {}
  virtual Point3 start_point() const { return {}; }
  virtual Point3 end_point() const { return {}; }
  virtual ~section_curve() = default;
};

struct section_line : section_curve {
  Point3 start, end;

  const char* type_name() const override { return "section_line"; }
  section_curve* clone() const override { return new section_line(*this); }
  double length() const override;
  double area_integral() const override;
  double ix_integral() const override;
  double iy_integral() const override;
  double ixy_integral() const override;
  void move(double dx, double dy) override;
  void rotate(const Point3& p, double a) override;
  void mirror(const Point3& p1, const Point3& p2) override;
  void scale(const Point3& p, double f) override;
  Point3 start_point() const override;
  Point3 end_point() const override;
};

// Counterclockwise arc from start_angle to end_angle (radians).
struct section_arc : section_curve {
  Point3 center;
  double radius = 0, start_angle = 0, end_angle = 0;

  const char* type_name() const override { return "section_arc"; }
  section_curve* clone() const override { return new section_arc(*this); }
  double length() const override;
  double area_integral() const override;
  double ix_integral() const override;
  double iy_integral() const override;
  double ixy_integral() const override;
  void move(double dx, double dy) override;
  void rotate(const Point3& p, double a) override;
  void mirror(const Point3& p1, const Point3& p2) override;
  void scale(const Point3& p, double f) override;
  Point3 start_point() const override;
  Point3 end_point() const override;
  Point3 point_at(double angle) const;
};

struct section_circle : section_curve {
  Point3 center;
  double radius = 0;

  const char* type_name() const override { return "section_circle"; }
  section_curve* clone() const override { return new section_circle(*this); }
  double length() const override;
  double area_integral() const override;
  double ix_integral() const override;
  double iy_integral() const override;
  double ixy_integral() const override;
  void move(double dx, double dy) override;
  void rotate(const Point3& p, double a) override;
  void mirror(const Point3& p1, const Point3& p2) override;
  void scale(const Point3& p, double f) override;
  Point3 start_point() const override;
  Point3 end_point() const override;
};

// An owning list of curves.
using CurveList = std::vector<std::unique_ptr<section_curve>>;

CurveList clone_curves(const CurveList& curves);
bool is_curve(const section_curve& curve, const char* typeName);

// Brings start into [0, 2pi] and keeps the sweep end - start.
void normalize_angles(double& start, double& end);

struct ArcFit {
  Point3 center;
  double radius = 0, start_angle = 0, end_angle = 0;
};
// The arc that starts at the first point, passes through the second and ends
// at the third.
ArcFit arc_from_three_points(const Point3& first, const Point3& second, const Point3& third);

// q mirrored about the line through a and b (q itself when a and b coincide).
Point3 mirror_point(const Point3& q, const Point3& a, const Point3& b);

}  // namespace quorbel
