#pragma once

#include <string>

#include "BrivaneApi.h"
#include "GeVecPt3D.h"

class IDrawable;

// Drawing primitives. Each one forwards itself to the visitor operation of its
// kind; primitives are small values, the visitor copies what it keeps.
class BRIVANE_API BeBase {
public:
    unsigned short red = 0;
    unsigned short green = 0;
    unsigned short blue = 0;

    BeBase() = default;
    BeBase(const BeBase&) = default;
    BeBase& operator=(const BeBase&) = default;
    virtual ~BeBase();
    virtual void Draw(IDrawable& d) const = 0;

    void SetColor(unsigned short r, unsigned short g, unsigned short b);
};

class BRIVANE_API BeLine : public BeBase {
public:
    GeVecPt3D start;
    GeVecPt3D end;

    void Draw(IDrawable& d) const override;
};

class BRIVANE_API BeArc : public BeBase {
public:
    GeVecPt3D center;
    double radius = 0;
    double startAngle = 0;  // radians, counter-clockwise from start to end
    double endAngle = 0;

    void Draw(IDrawable& d) const override;
};

class BRIVANE_API BeText : public BeBase {
public:
    GeVecPt3D position;
    std::string text;
    double angle = 0;  // degrees, counter-clockwise from +x

    BeText(std::string text, const GeVecPt3D& position, double angle);
    void Draw(IDrawable& d) const override;
};

class BRIVANE_API BePoint : public BeBase {
public:
    GeVecPt3D position;

    void Draw(IDrawable& d) const override;
};

// Aligned dimension between p1 and p2; a positive offset puts it on the left
// of p1->p2. The text "<>" stands for the measured length.
class BRIVANE_API BeDim : public BeBase {
public:
    std::string text;
    GeVecPt3D p1;
    GeVecPt3D p2;
    double offset = 0;

    BeDim(const GeVecPt3D& p1, const GeVecPt3D& p2, double offset, const std::string& text);
    void Draw(IDrawable& d) const override;
};

// Visitor receiving the primitives of a drawing. Every operation does nothing
// unless overridden.
class BRIVANE_API IDrawable {
public:
    IDrawable() = default;
    IDrawable(const IDrawable&) = default;
    IDrawable& operator=(const IDrawable&) = default;
    virtual ~IDrawable();
    virtual void drawLine(const BeLine& line);
    virtual void drawArc(const BeArc& arc);
    virtual void drawCircle(const BeArc& circle);
    virtual void drawText(const BeText& text);
    virtual void drawPrimitive(const BeBase& primitive);
    virtual void drawPoint(const BePoint& point);
};
