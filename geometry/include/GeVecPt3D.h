#pragma once

#include "BrivaneApi.h"

class xPoint;

// Three-dimensional point and vector. Angles are radians, counter-clockwise.
// No operation guards against a zero length: dividing by a zero length yields
// NaN or infinity, which propagates quietly.
class BRIVANE_API GeVecPt3D {
public:
    double x;
    double y;
    double z;

    GeVecPt3D(const double& x = 0, const double& y = 0, const double& z = 0);
    GeVecPt3D(const xPoint& p);
    GeVecPt3D(const GeVecPt3D&) = default;
    GeVecPt3D& operator=(const GeVecPt3D&) = default;

    // Cross product this x v.
    GeVecPt3D _X(const GeVecPt3D& v) const;
    double Modul2() const;
    double Modul() const;
    void Normalize();

    // Per-coordinate nearness: every coordinate differs by strictly less than tolerance.
    bool IsNear(const GeVecPt3D& v, const double& tolerance) const;
    bool HasTheSameDirection(const GeVecPt3D& v) const;

    // Angles with the coordinate planes, in [-pi/2, pi/2].
    double AngleYZ() const;
    double AngleZX() const;
    double AngleXY() const;

    // Angles of the projection onto a coordinate plane, in [0, 2pi).
    double AngleX_XY() const;
    double AngleY_XY() const;
    double AngleY_YZ() const;
    double AngleZ_YZ() const;
    double AngleZ_ZX() const;
    double AngleX_ZX() const;

    // Angle between this and v, in [0, pi].
    double Angle(const GeVecPt3D& v) const;

    GeVecPt3D Scale(double sx, double sy, double sz, const GeVecPt3D& c) const;
    GeVecPt3D RotateX(const double& a) const;
    GeVecPt3D RotateX(const double& c, const double& s) const;
    GeVecPt3D RotateY(const double& a) const;
    GeVecPt3D RotateY(const double& c, const double& s) const;
    GeVecPt3D RotateZ(const double& a) const;
    GeVecPt3D RotateZ(const double& c, const double& s) const;
    // Rotation about the axis k through the origin (k used as given), by -a in
    // the right-handed sense.
    GeVecPt3D Rotate(double a, GeVecPt3D& k) const;
};

BRIVANE_API GeVecPt3D operator+(const GeVecPt3D& a, const GeVecPt3D& b);
BRIVANE_API GeVecPt3D operator-(const GeVecPt3D& a, const GeVecPt3D& b);
BRIVANE_API GeVecPt3D operator*(const GeVecPt3D& v, double f);
BRIVANE_API GeVecPt3D operator/(const GeVecPt3D& v, double f);
