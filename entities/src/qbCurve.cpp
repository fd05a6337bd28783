/*
 * Each curve entity answers IsKindOf for etEntity, etCurve and its own tags, so a type test walks
 * up the hierarchy: an arc also passes as a circle. qbArc2d turns its clockwise angles into three
 * stored points on the circle when it is constructed. qbDimLead maps its numeric arrow style to a
 * name from a fixed table.
 */
#include "qbCurve.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// ---- qbCurve ----------------------------------------------------------------

qbCurve::qbCurve() = default;
qbCurve::qbCurve(const qbCurve& other) = default;
qbCurve& qbCurve::operator=(const qbCurve& other) = default;
qbCurve::~qbCurve() = default;

bool qbCurve::IsKindOf(EntityType type) const { return type == etEntity || type == etCurve; }

// A curve is raw when either end width is negative and no uniform width above the 1e-8 tolerance
// is set.
bool qbCurve::IsRawCurve() const { return (startWidth < 0 || endWidth < 0) && width < 1e-8; }

// A uniform width wins outright. Otherwise both end widths must be positive and equal within 1e-8:
// 2 and 2 pass, while 0.5 and 0.6 fail.
bool qbCurve::IsConstWidth() const {
    if (width > 1e-8) return true;
    return startWidth > 1e-8 && endWidth > 1e-8 && std::fabs(endWidth - startWidth) < 1e-8;
}

void SetSubCurvesByCurveType(qbCurve*) {}

// ---- qbLine -----------------------------------------------------------------

qbLine::qbLine() = default;
// The two-coordinate form places both ends at z = 0.
qbLine::qbLine(double x1, double y1, double x2, double y2) : startPoint(x1, y1, 0), endPoint(x2, y2, 0) {}
qbLine::qbLine(double x1, double y1, double z1, double x2, double y2, double z2)
    : startPoint(x1, y1, z1), endPoint(x2, y2, z2) {}
qbLine::qbLine(const GeVecPt3D& start, const GeVecPt3D& end) : startPoint(start), endPoint(end) {}
qbLine::qbLine(const qbLine& other) = default;
qbLine& qbLine::operator=(const qbLine& other) = default;
qbLine::~qbLine() = default;

bool qbLine::IsKindOf(EntityType type) const {
    return type == etEntity || type == etCurve || type == etLine;
}

// ---- qbCircle2d -------------------------------------------------------------

qbCircle2d::qbCircle2d(double cx, double cy, double r) : center(cx, cy, 0), radius(r) {}
qbCircle2d::qbCircle2d(const GeVecPt3D& c, double r) : center(c), radius(r) {}
qbCircle2d::qbCircle2d(const qbCircle2d& other) = default;
qbCircle2d& qbCircle2d::operator=(const qbCircle2d& other) = default;
qbCircle2d::~qbCircle2d() = default;

bool qbCircle2d::IsKindOf(EntityType type) const {
    return type == etEntity || type == etCurve || type == etCircle;
}

// ---- qbArc2d ----------------------------------------------------------------

qbArc2d::qbArc2d(double cx, double cy, double r, double start, double end)
    : qbCircle2d(cx, cy, r), startAngle(start), endAngle(end) {
    // The three points depend on the angles, which the initializer list sets before this call.
    FillThreePoints();
}
qbArc2d::qbArc2d(const GeVecPt3D& c, double r, double start, double end)
    : qbCircle2d(c, r), startAngle(start), endAngle(end) {
    FillThreePoints();
}
qbArc2d::qbArc2d(const qbArc2d& other) = default;
qbArc2d& qbArc2d::operator=(const qbArc2d& other) = default;
qbArc2d::~qbArc2d() = default;

bool qbArc2d::IsKindOf(EntityType type) const {
    return type == etEntity || type == etCurve || type == etCircle || type == etArc;
}

void qbArc2d::GetThreePointsFromAngles(GeVecPt3D& first, GeVecPt3D& second, GeVecPt3D& third) const {
    // The angles run clockwise: the arc goes from the polar angle of the start
    // down to that of the end, so counter-clockwise from the end to the start.
    const double polarStart = (360 - startAngle) * kPi / 180;
    const double polarEnd = (360 - endAngle) * kPi / 180;
    double a0 = polarEnd;
    double a1 = polarStart;
    // If the end's polar angle exceeds the start's, the start gains a full turn so that the
    // midpoint falls on the swept side. For example, startAngle 90 and endAngle 0 give 270° and
    // 360°. The start becomes 630° and the midpoint 495°, which is 135°.
    if (a0 > a1) a1 += 2 * kPi;
    const double mid = (a0 + a1) / 2;
    // Every point lies on the circle at the centre's z.
    auto at = [this](double a) {
        return GeVecPt3D(center.x + radius * std::cos(a), center.y + radius * std::sin(a), center.z);
    };
    // The first point is the start of the arc, the third its end and the second the angular middle
    // between them.
    first = at(polarStart);
    second = at(mid);
    third = at(polarEnd);
}

void qbArc2d::FillThreePoints() { GetThreePointsFromAngles(firstPoint, secondPoint, thirdPoint); }

// ---- qbPolyLine -------------------------------------------------------------

qbPolyLine::qbPolyLine() = default;
qbPolyLine::qbPolyLine(const qbPolyLine& other) = default;
qbPolyLine& qbPolyLine::operator=(const qbPolyLine& other) = default;
qbPolyLine::~qbPolyLine() = default;

bool qbPolyLine::IsKindOf(EntityType type) const {
    return type == etEntity || type == etCurve || type == etPolyLine;
}

// ---- qbDimLead --------------------------------------------------------------

const std::wstring qbDimLead::strArrowStyle[20] = {
    L"",          L"_Dot",        L"_DOTSMALL",  L"_DOTBLANK",     L"_ORIGIN",
    L"_ORIGIN2",  L"_OPEN",       L"_OPEN90",    L"_OPEN30",       L"_CLOSED",
    L"_SMALL",    L"_NONE",       L"_OBLIQUE",   L"_BOXFILLED",    L"_BOXBLANK",
    L"_CLOSEDBLANK", L"_DATUMFILLED", L"_DATUMBLANK", L"_INTEGRAL", L"_ARCHTICK",
};

qbDimLead::qbDimLead() = default;
qbDimLead::qbDimLead(const qbDimLead& other) = default;
qbDimLead& qbDimLead::operator=(const qbDimLead& other) = default;
qbDimLead::~qbDimLead() = default;

bool qbDimLead::IsKindOf(EntityType type) const {
    return type == etEntity || type == etCurve || type == etDimLead;
}

// Styles 1 to 19 name their own entry. 0 and any out-of-range value fall back to the first entry.
const std::wstring& qbDimLead::getArrowStyle() const {
    if (arrowStyle >= 1 && arrowStyle <= 19) return strArrowStyle[arrowStyle];
    return strArrowStyle[0];
}
