#pragma once
// Curve entities: the curve base with its widths and line style, lines,
// circles, arcs, polylines and leaders.
#include <string>
#include <vector>

#include "GeVecPt3D.h"
#include "qbEntity.h"

class BRIVANE_API qbCurve : public qbEntity {
public:
    double startWidth = -1;  // negative: not set
    double endWidth = -1;    // negative: not set
    double width = 0;        // constant line width
    int curveStyle = 1;      // 0 by layer, 1 continuous, 2 dashed, 3 dash-dot, 4 dash-double-dot

    qbCurve();
    qbCurve(const qbCurve& other);
    qbCurve& operator=(const qbCurve& other);
    ~qbCurve() override;

    bool IsKindOf(EntityType type) const override;
    void toXmlNode(XmlNode& node) const override;
    void fromXmlNode(const XmlNode& node) override;

    // True when an end width is not set and the line width is (near) zero: the
    // curve is drawn as a plain host curve rather than a wide polyline.
    bool IsRawCurve() const;
    bool IsConstWidth() const;
};

class BRIVANE_API qbLine : public qbCurve {
public:
    GeVecPt3D startPoint;
    GeVecPt3D endPoint;
    std::vector<qbLine> subCurves;  // never filled

    qbLine();
    qbLine(double x1, double y1, double x2, double y2);
    qbLine(double x1, double y1, double z1, double x2, double y2, double z2);
    qbLine(const GeVecPt3D& start, const GeVecPt3D& end);
    qbLine(const qbLine& other);
    qbLine& operator=(const qbLine& other);
    ~qbLine() override;

    bool IsKindOf(EntityType type) const override;
    void toXmlNode(XmlNode& node) const override;
    void fromXmlNode(const XmlNode& node) override;
};

class qbArc2d;

class BRIVANE_API qbCircle2d : public qbCurve {
public:
    GeVecPt3D center;
    double radius = 1;
    std::vector<qbArc2d> subCurves;  // never filled

    qbCircle2d(double cx = 0, double cy = 0, double r = 1);
    qbCircle2d(const GeVecPt3D& center, double r);
    qbCircle2d(const qbCircle2d& other);
    qbCircle2d& operator=(const qbCircle2d& other);
    ~qbCircle2d() override;

    bool IsKindOf(EntityType type) const override;
    void toXmlNode(XmlNode& node) const override;
    void fromXmlNode(const XmlNode& node) override;
};

// Arc. Angles are degrees measured clockwise from +x (polar angle 360 - a);
// the arc runs from startAngle to endAngle in the direction of increasing
// angle. When isThreePoint is set the three points define the arc and a
// container derives centre, radius and angles from them; otherwise centre,
// radius and angles define it and the three points follow from them.
class BRIVANE_API qbArc2d : public qbCircle2d {
public:
    bool isThreePoint = false;
    double startAngle = 0;
    double endAngle = 3.14159265358979323846;
    GeVecPt3D firstPoint;   // one end (at startAngle)
    GeVecPt3D secondPoint;  // a point between the ends
    GeVecPt3D thirdPoint;   // the other end (at endAngle)

    // Both fill the three points from centre, radius and angles.
    qbArc2d(double cx = 0, double cy = 0, double r = 1, double startAngle = 0,
            double endAngle = 3.14159265358979323846);
    qbArc2d(const GeVecPt3D& center, double r, double startAngle, double endAngle);
    qbArc2d(const qbArc2d& other);
    qbArc2d& operator=(const qbArc2d& other);
    ~qbArc2d() override;

    bool IsKindOf(EntityType type) const override;
    void toXmlNode(XmlNode& node) const override;
    void fromXmlNode(const XmlNode& node) override;

    // Sets firstPoint, secondPoint and thirdPoint to the start, the middle and
    // the end of the arc given by centre, radius and angles. isThreePoint is
    // not changed.
    void FillThreePoints();
    // The three points the arc's centre, radius and angles give, without
    // changing the arc.
    void GetThreePointsFromAngles(GeVecPt3D& first, GeVecPt3D& second, GeVecPt3D& third) const;
};

// One polyline vertex.
struct BRIVANE_API PolyLineVertex {
    GeVecPt3D position;
    double bulge = 0;  // tangent of a quarter of the segment's included angle
    double startWidth = -1;
    double endWidth = -1;
};

// Polyline; its XML form is the curve's (the vertices are not written).
class BRIVANE_API qbPolyLine : public qbCurve {
public:
    std::vector<PolyLineVertex> vertices;
    double constantWidth = 0;
    double elevation = 0;
    GeVecPt3D normal{0, 0, 1};
    bool closed = false;

    qbPolyLine();
    qbPolyLine(const qbPolyLine& other);
    qbPolyLine& operator=(const qbPolyLine& other);
    ~qbPolyLine() override;

    bool IsKindOf(EntityType type) const override;
};

// Leader; its XML form is the curve's (the points are not written).
class BRIVANE_API qbDimLead : public qbCurve {
public:
    std::vector<GeVecPt3D> points;
    int arrowStyle = 0;  // index into strArrowStyle

    // The host's arrow block names; entry 0 is the default (empty) style.
    static const std::wstring strArrowStyle[20];

    qbDimLead();
    qbDimLead(const qbDimLead& other);
    qbDimLead& operator=(const qbDimLead& other);
    ~qbDimLead() override;

    bool IsKindOf(EntityType type) const override;
    // strArrowStyle[arrowStyle] for 1 to 19, otherwise the empty text.
    const std::wstring& getArrowStyle() const;
};

// Kept for callers that split curves by line style; it has no effect.
BRIVANE_API void SetSubCurvesByCurveType(qbCurve* curve);
