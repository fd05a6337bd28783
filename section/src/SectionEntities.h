#pragma once

// The section library's own drawing records: lines, circles, arcs, texts and
// linear dimensions of a section preview. Private to the library; they never
// leave a SectionDrawing.

#include <string>

#include "GeVecPt3D.h"

class XmlNode;
class xExpression;

// Red, green, blue, alpha.
struct qbRGBA {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    unsigned char alpha = 255;
};

// Kind numbers answered by IsKindOf.
enum SectionEntityKind : int {
    kEntity = 1,
    kCurve = 3,
    kLine = 4,
    kCircle = 5,
    kArc = 6,
    kText = 7,
    kDimLength = 8,
};

class qbEntityBase {
public:
    qbEntityBase() = default;
    qbEntityBase(const qbEntityBase&) = default;
    qbEntityBase& operator=(const qbEntityBase&) = default;
    virtual bool IsKindOf(int kind) const;
    virtual ~qbEntityBase();
};

class qbEntity : public qbEntityBase {
public:
    qbRGBA color;
    double drawingScale = 100.0;
    double blockScale = 1.0;

    bool IsKindOf(int kind) const override;
};

class qbCurve : public qbEntity {
public:
    double startWidth = -1.0;
    double endWidth = -1.0;
    double width = 0.0;
    int lineStyle = 0;  // 0 solid, 1 dashed, 2 dash-dot, 3 dash-double-dot

    bool IsKindOf(int kind) const override;
    // startWidth or endWidth negative and width below 1e-8.
    bool IsRawCurve() const;
};

class qbLine : public qbCurve {
public:
    GeVecPt3D startPoint;
    GeVecPt3D endPoint;

    qbLine(const GeVecPt3D& start, const GeVecPt3D& end);
    bool IsKindOf(int kind) const override;
};

class qbCircle2d : public qbCurve {
public:
    GeVecPt3D center;
    double radius = 0;

    qbCircle2d(const GeVecPt3D& center, double radius);
    bool IsKindOf(int kind) const override;
};

// Angles in degrees, clockwise from +x; the arc runs clockwise from
// startAngle to endAngle (endAngle the larger, possibly above 360). With
// isThreePoint, centre, radius and angles are worked out from the three
// points when the record is added to a drawing.
class qbArc2d : public qbCircle2d {
public:
    bool isThreePoint = false;
    double startAngle = 0;
    double endAngle = 0;
    GeVecPt3D firstPoint;
    GeVecPt3D secondPoint;
    GeVecPt3D thirdPoint;

    qbArc2d(double cx, double cy, double radius, double startAngle, double endAngle);
    qbArc2d(const GeVecPt3D& center, double radius, double startAngle, double endAngle);
    bool IsKindOf(int kind) const override;
};

class qbText : public qbEntity {
public:
    GeVecPt3D position;
    double angle = 0;  // degrees, counter-clockwise
    double textHeight = 1.0;
    double textWidthFactor = 1.0;
    std::wstring textString;
    int hAlignment = 0;  // 0 starts at, 1 centred on, 2 ends at the position
    int vAlignment = 0;  // 0 stands on, 1 centred on, 2 hangs below the position
    double maxWidth = -1.0;

    qbText(const GeVecPt3D& position, double angle, const std::wstring& text);
    bool IsKindOf(int kind) const override;
};

class qbDimLength : public qbEntity {
public:
    GeVecPt3D startPoint;
    GeVecPt3D endPoint;
    GeVecPt3D dimPoint;
    std::wstring textString;
    double textWidthFactor = 0.7;
    int dimType = 0;  // 0 aligned, 1 horizontal, 2 vertical
    int dimDec = 0;   // decimals 1..8, 0 none
    qbRGBA textColor;
    bool useTextColor = false;

    qbDimLength() = default;
    bool IsKindOf(int kind) const override;
};

// Readers of the script statements line, text and dimLen: the attributes are
// evaluated in the given context. The caller owns the result.
qbLine* lineFromXml(XmlNode& element, xExpression& context);
// Null when the element gives no text.
qbText* textFromXml(XmlNode& element, xExpression& context);
// Null when one of the three points is missing.
qbDimLength* dimLengthFromXml(XmlNode& element, xExpression& context);
// Reads "r,g,b[,a]" into the outputs that are not null; missing or unreadable
// parts leave their byte unchanged.
void colorFromText(const std::wstring& text, unsigned char* red, unsigned char* green,
                   unsigned char* blue, unsigned char* alpha);
