/*
 * Drawing primitives that pass themselves to the matching IDrawable call. The IDrawable default
 * handlers do nothing, so a drawer overrides only the calls it needs. A dimension is broken into
 * lines and one text, coloured like the dimension, and sent through the same calls.
 */
#include "BeDrawing.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "os/number_text.h"

BeBase::~BeBase() = default;

void BeBase::SetColor(unsigned short r, unsigned short g, unsigned short b)
{
    red = r;
    green = g;
    blue = b;
}

void BeLine::Draw(IDrawable& d) const { d.drawLine(*this); }

void BeArc::Draw(IDrawable& d) const { d.drawArc(*this); }

BeText::BeText(std::string text_, const GeVecPt3D& position_, double angle_)
    : position(position_), text(std::move(text_)), angle(angle_)
{
    // Texts and dimensions start green until SetColor is called.
    SetColor(0, 255, 0);
}

void BeText::Draw(IDrawable& d) const { d.drawText(*this); }

void BePoint::Draw(IDrawable& d) const { d.drawPoint(*this); }

BeDim::BeDim(const GeVecPt3D& p1_, const GeVecPt3D& p2_, double offset_, const std::string& text_)
    : text(text_), p1(p1_), p2(p2_), offset(offset_)
{
    SetColor(0, 255, 0);
}

void BeDim::Draw(IDrawable& d) const
{
    const GeVecPt3D dir = p2 - p1;
    // n is dir turned a quarter turn counter-clockwise, so a positive offset lies to the left of
    // p1 to p2: p1 (0,0), p2 (10,0) and offset 2 give N = (0,2). Equal points give zero lengths
    // and NaN everywhere.
    const GeVecPt3D n(-dir.y, dir.x, 0);
    const GeVecPt3D N = n / n.Modul() * offset;
    const GeVecPt3D u = dir / dir.Modul();

    auto sendLine = [&](const GeVecPt3D& s, const GeVecPt3D& e) {
        BeLine line;
        line.SetColor(red, green, blue);
        line.start = s;
        line.end = e;
        d.drawLine(line);
    };

    sendLine(p1 + N, p2 + N);
    sendLine(p1 + N * 1.5, p1 + N * 0.5);
    sendLine(p2 + N * 1.5, p2 + N * 0.5);

    const double q = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    double a = std::acos(dir.x / q);
    // acos covers only [0, pi], so downward directions are mirrored: (0,-5) reads as 270 degrees.
    if (!(dir.y >= 0)) a = 2 * std::numbers::pi - a;
    std::string label = text;
    if (text == "<>") {
        // The measured length as drawings show numbers (no decimals, rounded
        // half away from zero after twelve significant digits), at most 255
        // characters; a length that is not a number has no text.
        label = os::decimal_text(dir.Modul(), os::Decimals{0}).value_or(std::string());
        if (label.size() > 255) label.resize(255);
    }
    BeText t(label, (p1 + p2) * 0.5 + N, a / std::numbers::pi * 180);
    t.SetColor(red, green, blue);
    d.drawText(t);

    // Slanted ticks cross each end of the dimension line, reaching 0.3 offset along it either way.
    sendLine(p1 + N * 1.3 + u * (0.3 * offset), p1 + N * 0.7 - u * (0.3 * offset));
    sendLine(p2 + N * 1.3 + u * (0.3 * offset), p2 + N * 0.7 - u * (0.3 * offset));
}

IDrawable::~IDrawable() = default;
void IDrawable::drawLine(const BeLine&) {}
void IDrawable::drawArc(const BeArc&) {}
void IDrawable::drawCircle(const BeArc&) {}
void IDrawable::drawText(const BeText&) {}
void IDrawable::drawPrimitive(const BeBase&) {}
void IDrawable::drawPoint(const BePoint&) {}
