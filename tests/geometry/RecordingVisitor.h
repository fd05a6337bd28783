#pragma once

// A drawing visitor that records every primitive it receives, in order, so
// tests can assert on what a region or primitive draws.

#include <string>
#include <vector>

#include "BeDrawing.h"

struct RecordedCall {
    enum Kind { Line, Arc, Circle, Text, Primitive, Point };
    Kind kind;
    GeVecPt3D p1;        // line start, arc/circle centre, text/point position
    GeVecPt3D p2;        // line end
    double radius = 0;   // arc, circle
    double start = 0;    // arc start angle
    double end = 0;      // arc end angle
    double angle = 0;    // text angle (degrees)
    std::string text;    // text
    unsigned short red = 0, green = 0, blue = 0;
};

class RecordingVisitor : public IDrawable {
public:
    std::vector<RecordedCall> calls;

    void drawLine(const BeLine& l) override {
        RecordedCall c = base(RecordedCall::Line, l);
        c.p1 = l.start;
        c.p2 = l.end;
        calls.push_back(c);
    }
    void drawArc(const BeArc& a) override { calls.push_back(arc(RecordedCall::Arc, a)); }
    void drawCircle(const BeArc& a) override { calls.push_back(arc(RecordedCall::Circle, a)); }
    void drawText(const BeText& t) override {
        RecordedCall c = base(RecordedCall::Text, t);
        c.p1 = t.position;
        c.text = t.text;
        c.angle = t.angle;
        calls.push_back(c);
    }
    void drawPrimitive(const BeBase& b) override { calls.push_back(base(RecordedCall::Primitive, b)); }
    void drawPoint(const BePoint& p) override {
        RecordedCall c = base(RecordedCall::Point, p);
        c.p1 = p.position;
        calls.push_back(c);
    }

    // Calls of one kind, in order.
    std::vector<RecordedCall> of(RecordedCall::Kind kind) const {
        std::vector<RecordedCall> out;
        for (const auto& c : calls)
            if (c.kind == kind) out.push_back(c);
        return out;
    }

private:
    static RecordedCall base(RecordedCall::Kind kind, const BeBase& b) {
        RecordedCall c;
        c.kind = kind;
        c.red = b.red;
        c.green = b.green;
        c.blue = b.blue;
        return c;
    }
    static RecordedCall arc(RecordedCall::Kind kind, const BeArc& a) {
        RecordedCall c = base(kind, a);
        c.p1 = a.center;
        c.radius = a.radius;
        c.start = a.startAngle;
        c.end = a.endAngle;
        return c;
    }
};
