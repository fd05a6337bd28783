/*
 * Works out the enclosing box of a section drawing as records are added, and the geometry of
 * three-point arcs. addEntityToList takes ownership of each record, lets a BoxWidener fold that
 * record's extreme points into the drawing's minX/maxX/minY/maxY, and then appends it. Arcs given
 * by three points first get their centre, radius and clockwise angles from arcFromThreePoints.
 * Dimensions are widened through widenByDimension, which also counts the offset dimension line.
 */
#include "SectionDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Widens the drawing's box by points; the first point of an empty drawing
// sets the box.
class BoxWidener {
public:
    // m_first comes from the entity list being empty, not from points seen. So a first record that
    // adds no point (an arc with equal angles, or a kind not handled below) leaves the box at its
    // current values, and the next record widens from them.
    explicit BoxWidener(SectionDrawing& drawing)
        : m_drawing(drawing), m_first(drawing.entities.empty())
    {
    }

    void add(double x, double y)
    {
        SectionDrawing& d = m_drawing;
        if (m_first) {
            d.maxX = d.minX = x;
            d.maxY = d.minY = y;
            m_first = false;
            return;
        }
        d.maxX = std::max(d.maxX, x);
        d.minX = std::min(d.minX, x);
        d.maxY = std::max(d.maxY, y);
        d.minY = std::min(d.minY, y);
    }
    void add(const GeVecPt3D& p) { add(p.x, p.y); }

private:
    SectionDrawing& m_drawing;
    bool m_first;
};

// The clockwise angle of p about c, in (0, 2pi]: a point straight right of
// the centre gets 2pi.
double clockwiseAngle(const GeVecPt3D& p, const GeVecPt3D& c)
{
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    double alpha = std::acos(std::clamp(dx / length, -1.0, 1.0));
    if (dy < 0) alpha = kTwoPi - alpha;
    // acos gives the counter-clockwise angle in [0, pi] and the dy test extends it to [0, 2pi).
    // Subtracting from 2pi flips it to clockwise. Example: a point straight below the centre gives
    // alpha = pi/2, then 3pi/2 after the dy test, and returns pi/2.
    return kTwoPi - alpha;
}

void widenByDimension(BoxWidener& box, const qbDimLength& dim)
{
    const GeVecPt3D& s = dim.startPoint;
    const GeVecPt3D& e = dim.endPoint;
    const GeVecPt3D& p = dim.dimPoint;
    box.add(s);
    box.add(e);
    box.add(p);
    // Horizontal (1) and vertical (2) dimensions run their extension lines out to the dimension
    // point's y or x. Those two corners are added as well as the three given points.
    if (dim.dimType == 1) {
        box.add(s.x, p.y);
        box.add(e.x, p.y);
    } else if (dim.dimType == 2) {
        box.add(p.x, s.y);
        box.add(p.x, e.y);
    } else {
        GeVecPt3D d(e.x - s.x, e.y - s.y, 0);
        d.Normalize();
        // Normal on the side of the dimension point, and its distance from the line.
        GeVecPt3D n(d.y, -d.x, 0);
        // The aligned case splits s->p into a part along the line and a perpendicular part f. It
        // flips n to f's side, then moves both ends by |f| so the drawn dimension line lies inside
        // the box.
        const double vx = p.x - s.x;
        const double vy = p.y - s.y;
        const double along = vx * d.x + vy * d.y;
        const double fx = vx - along * d.x;
        const double fy = vy - along * d.y;
        if (fx * n.x + fy * n.y < 0) n = n * -1.0;
        const double length = std::sqrt(fx * fx + fy * fy);
        box.add(s.x + length * n.x, s.y + length * n.y);
        box.add(e.x + length * n.x, e.y + length * n.y);
    }
}

}  // namespace

ArcGeometry arcFromThreePoints(const GeVecPt3D& p1, const GeVecPt3D& p2, const GeVecPt3D& p3)
{
    const GeVecPt3D m12((p1.x + p2.x) / 2, (p1.y + p2.y) / 2, 0);
    const GeVecPt3D m23((p2.x + p3.x) / 2, (p2.y + p3.y) / 2, 0);
    GeVecPt3D q(-(p2.y - p1.y), p2.x - p1.x, 0);
    q.Normalize();
    GeVecPt3D w(p3.x - p2.x, p3.y - p2.y, 0);
    w.Normalize();
    // The centre lies on the bisector of p1p2, written m12 + t*q. Requiring (centre - m23) . w = 0
    // puts it on the bisector of p2p3 as well, and solving that for t gives this quotient.
    const double t = (w.x * (m23.x - m12.x) + w.y * (m23.y - m12.y)) / (w.x * q.x + w.y * q.y);

    ArcGeometry arc;
    arc.center = GeVecPt3D(m12.x + t * q.x, m12.y + t * q.y, p2.z);
    arc.radius = std::sqrt((arc.center.x - p2.x) * (arc.center.x - p2.x) +
                           (arc.center.y - p2.y) * (arc.center.y - p2.y));

    // z of (p2 - p3) x (p1 - p3): positive when p1 -> p2 -> p3 turns clockwise.
    const double turn = (p2.x - p3.x) * (p1.y - p3.y) - (p2.y - p3.y) * (p1.x - p3.x);
    double start = 0;
    double end = 0;
    // Swapping the end points when the turn is counter-clockwise means the arc always runs
    // clockwise from start to end, whichever way the points were given.
    if (turn > 0) {
        start = clockwiseAngle(p1, arc.center);
        end = clockwiseAngle(p3, arc.center);
    } else {
        start = clockwiseAngle(p3, arc.center);
        end = clockwiseAngle(p1, arc.center);
    }
    // This keeps endAngle >= startAngle across +x. Example: start 350 degrees and end 10 degrees
    // become 350 and 370.
    if (end < start) end += kTwoPi;
    arc.startAngle = start * 180 / kPi;
    arc.endAngle = end * 180 / kPi;
    return arc;
}

void addEntityToList(SectionDrawing& drawing, qbEntityBase* record)
{
    // Ownership is taken before anything else, so a null record is simply ignored. Kinds not
    // matched below are still appended, but they do not widen the box.
    std::unique_ptr<qbEntityBase> owned(record);
    if (!owned) return;
    BoxWidener box(drawing);

    if (record->IsKindOf(kLine)) {
        const auto& line = static_cast<const qbLine&>(*record);
        box.add(line.startPoint);
        box.add(line.endPoint);
    } else if (record->IsKindOf(kArc)) {
        auto& arc = static_cast<qbArc2d&>(*record);
        if (arc.isThreePoint) {
            const ArcGeometry g = arcFromThreePoints(arc.firstPoint, arc.secondPoint, arc.thirdPoint);
            arc.center = g.center;
            arc.radius = g.radius;
            arc.startAngle = g.startAngle;
            arc.endAngle = g.endAngle;
        }
        if (arc.startAngle != arc.endAngle) {
            // The clockwise degrees are turned into counter-clockwise radians. A clockwise sweep
            // from start to end is the counter-clockwise sweep from -end to -start. Example: start
            // 0, end 90 gives a0 = 270 and a1 = 360 degrees.
            const double a0 = (360 - arc.endAngle) * kPi / 180;
            double a1 = (360 - arc.startAngle) * kPi / 180;
            if (a1 < a0) a1 += kTwoPi;
            const double step = (a1 - a0) / 10;
            // There are eleven samples on the arc. Because only samples are added, the box can
            // fall slightly short of an extreme of the arc that lies between two of them.
            for (int i = 0; i <= 10; ++i) {
                const double a = a0 + step * i;
                box.add(arc.center.x + arc.radius * std::cos(a),
                        arc.center.y + arc.radius * std::sin(a));
            }
        }
    } else if (record->IsKindOf(kCircle)) {
        const auto& circle = static_cast<const qbCircle2d&>(*record);
        const GeVecPt3D& c = circle.center;
        const double r = circle.radius;
        box.add(c.x + r, c.y);
        box.add(c.x - r, c.y);
        box.add(c.x, c.y + r);
        box.add(c.x, c.y - r);
    } else if (record->IsKindOf(kText)) {
        const auto& text = static_cast<const qbText&>(*record);
        // Widths count UTF-16 code units, as the text's owner measures them.
        std::size_t units = 0;
        for (wchar_t ch : text.textString) units += static_cast<std::uint32_t>(ch) > 0xFFFF ? 2 : 1;
        // Each code unit is taken as one text height wide, scaled. Example: 4 units, height 3.5,
        // scale 100 and factor 0.7 give 980. A positive maxWidth caps the result.
        double width = units * text.textHeight * text.drawingScale * text.textWidthFactor;
        if (text.maxWidth > 0 && text.maxWidth < width) width = text.maxWidth;
        const double height = text.textHeight * text.drawingScale;
        const double phi = (360 - text.angle) * kPi / 180;
        const GeVecPt3D u(std::cos(phi), std::sin(phi), 0);
        const GeVecPt3D v(std::cos(phi + kPi / 2), std::sin(phi + kPi / 2), 0);
        GeVecPt3D base = text.position;
        // The alignment moves the base corner back along u (horizontal) or v (vertical). The four
        // corners of the rotated text rectangle are then added.
        if (text.hAlignment == 1) base = base - u * (width / 2);
        if (text.hAlignment == 2) base = base - u * width;
        if (text.vAlignment == 1) base = base - v * (height / 2);
        if (text.vAlignment == 2) base = base - v * height;
        box.add(base);
        box.add(base + u * width);
        box.add(base + u * width + v * height);
        box.add(base + v * height);
    } else if (record->IsKindOf(kDimLength)) {
        widenByDimension(box, static_cast<const qbDimLength&>(*record));
    }

    drawing.entities.push_back(std::move(owned));
}
