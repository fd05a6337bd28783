// Member end symbols: a member drawn as a thick line or arc with a hinge ring
// or a fixed-end wedge at each end, sized by the drawing scale.
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <cwchar>
#include <string>

#include "Dunvale.h"
#include "ModuleRun.h"
#include "Morvask.h"
#include "EntityAccess.h"
#include "ThreePointArc.h"
#include "ToolCommandList.h"
#include "ToolCommands.h"
#include "Vantrel.h"

namespace tessary {

namespace {

constexpr double kTwoPi = 6.283185307178386;
const wchar_t* const kConditionKeywords[] = {L"F", L"FX", L"XF", L"X"};

// The remembered end condition of each command (0 = F).
int twoPointsCondition = 0;
int linesCondition = 0;
int threePointsCondition = 0;
int arcsCondition = 0;

// Whether the start end and the far end of a condition are fixed.
bool startIsFixed(int condition) { return condition == 2 || condition == 3; }
bool farIsFixed(int condition) { return condition == 1 || condition == 3; }

// The drawing scale of the process-wide settings divided by 1.25 (0 when
// unreadable). The settings dialog changes that node in place, so the
// symbols follow its scale even when the file could not be written.
double symbolUnit() {
    const XmlNode* settings = GetVantrel();
    return lexical_cast<double>(settings->GetProperty(L"drawingScale"), 0.0) / 1.25;
}

void append(DbObjectHandle entity) {
    if (entity) AppendEntityToCurDbs1(entity);
}

// A two-dimensional polyline of two vertices with start and end width.
void wideSegment(double x0, double y0, double x1, double y1, double startWidth, double endWidth) {
    const double vertices[6] = {x0, y0, 0, x1, y1, 0};
    append(Polyline2dCreate2(0, vertices, 2, 0, false, startWidth, endWidth, nullptr));
}

// A circle of radius a drawn as a band of width 0.5 a.
void ring(double cx, double cy, double a) {
    DbObjectHandle polyline = PolylineCreate1();
    if (!polyline) return;
    const double left[2] = {cx - a, cy}, right[2] = {cx + a, cy};
    PolylineAddVertexAt(polyline, 0, left, 1, -1, -1);
    PolylineAddVertexAt(polyline, 1, right, 1, -1, -1);
    PolylineSetClosed(polyline, true);
    PolylineSetConstantWidth(polyline, 0.5 * a);
    append(polyline);
}

// Asks the end condition by keyword on a point prompt; a picked point comes
// back in `point` (world coordinates). Returns the prompt's status.
int askStartPoint(int& condition, double point[3]) {
    for (;;) {
        qbInitGet(0, L"F FX XF X");
        wchar_t prompt[128];
        std::swprintf(prompt, 128, L"\n输入起始点/铰-铰[F]/铰-固[FX]/固-铰[XF]/固-固[X] <%ls>: ",
                      kConditionKeywords[condition]);
        const int status = askPoint(nullptr, prompt, point);
        if (status != DUNVALE_RTKWORD) return status;
        wchar_t keyword[DUNVALE_REPLY_CHARS] = {0};
        qbGetInput(keyword);
        for (int i = 0; i < 4; ++i)
            if (std::wcscmp(keyword, kConditionKeywords[i]) == 0) condition = i;
    }
}

// The keyword prompt of the selecting commands: a known keyword changes the
// condition, anything else keeps it.
void askCondition(int& condition) {
    qbInitGet(0, L"F FX XF X");
    wchar_t prompt[128];
    std::swprintf(prompt, 128, L"\n铰-铰[F]/铰-固[FX]/固-铰[XF]/固-固[X] <%ls>: ", kConditionKeywords[condition]);
    wchar_t keyword[DUNVALE_REPLY_CHARS] = {0};
    if (qbGetKword(prompt, keyword) != DUNVALE_RTNORM) return;
    for (int i = 0; i < 4; ++i)
        if (std::wcscmp(keyword, kConditionKeywords[i]) == 0) condition = i;
}

}  // namespace

bool arcThroughThreePoints(const double last[3], const double passing[3], const double first[3],
                           ThreePointArc& arc) {
    const double p0[2] = {first[0], first[1]}, p1[2] = {passing[0], passing[1]}, p2[2] = {last[0], last[1]};
    for (int i = 0; i < 3; ++i) {
        arc.first[i] = i < 2 ? first[i] : 0;
        arc.passing[i] = i < 2 ? passing[i] : 0;
        arc.last[i] = i < 2 ? last[i] : 0;
    }
    const double d1[2] = {p0[0] - p1[0], p0[1] - p1[1]}, d2[2] = {p2[0] - p1[0], p2[1] - p1[1]};
    const double l1 = std::hypot(d1[0], d1[1]), l2 = std::hypot(d2[0], d2[1]);
    const double l02 = std::hypot(p2[0] - p0[0], p2[1] - p0[1]);
    // Coincident points, or three on one line, have no circle through them.
    if (!(l1 > 1e-9) || !(l2 > 1e-9) || !(l02 > 1e-9)) return false;
    const double turn = (d1[0] * d2[1] - d1[1] * d2[0]) / (l1 * l2);
    if (!(std::fabs(turn) > 1e-12)) return false;
    const double m1[2] = {(p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2}, m2[2] = {(p2[0] + p1[0]) / 2, (p2[1] + p1[1]) / 2};
    const double q[2] = {d1[1] / l1, -d1[0] / l1};
    const double t = ((m2[0] - m1[0]) * d2[0] + (m2[1] - m1[1]) * d2[1]) / (q[0] * d2[0] + q[1] * d2[1]);
    arc.center[0] = m1[0] + t * q[0];
    arc.center[1] = m1[1] + t * q[1];
    arc.center[2] = 0;
    arc.radius = std::hypot(p1[0] - arc.center[0], p1[1] - arc.center[1]);
    auto angleOf = [&](const double p[2]) {
        const double dx = p[0] - arc.center[0], dy = p[1] - arc.center[1];
        const double d = std::hypot(dx, dy);
        double c = d > 0 ? dx / d : 1;
        c = c > 1 ? 1 : (c < -1 ? -1 : c);
        const double a = std::acos(c);
        return dy < 0 ? kTwoPi - a : a;
    };
    // Clockwise picks run the arc counterclockwise from the last point.
    const double cross = (p1[0] - p2[0]) * (p0[1] - p2[1]) - (p1[1] - p2[1]) * (p0[0] - p2[0]);
    arc.clockwise = cross > 0;
    arc.startAngle = arc.clockwise ? angleOf(p2) : angleOf(p0);
    arc.endAngle = arc.clockwise ? angleOf(p0) : angleOf(p2);
    while (arc.endAngle <= arc.startAngle) arc.endAngle += kTwoPi;
    return std::isfinite(arc.center[0]) && std::isfinite(arc.center[1]) && std::isfinite(arc.radius) &&
           arc.radius > 0;
}

// True when the symbols of size unit `a` about the given points stay in the
// drawing's range (every point drawn lies within 4a of one of them, or of
// the arc's centre, which the caller passes too); otherwise said once and
// nothing is drawn.
bool symbolsFit(std::initializer_list<const double*> points, double a) {
    bool fits = storable(4 * a);
    for (const double* p : points) fits = fits && storable(std::fabs(p[0]) + 4 * a) && storable(std::fabs(p[1]) + 4 * a);
    if (!fits) printText(L"\n超出范围，未绘制");
    return fits;
}

void drawLineMemberSymbols(const double end[3], int condition, const double start[3]) {
    const double dx = end[0] - start[0], dy = end[1] - start[1], dz = end[2] - start[2];
    const double squared = dx * dx + dy * dy + dz * dz;
    double a = symbolUnit();
    if (!(a >= 0.0001)) a = 1;
    if (!symbolsFit({start, end}, a)) return;
    if (squared < 0.0001) return;
    const double length = std::sqrt(squared);
    const double ux = dx / length, uy = dy / length;
    const double sx = start[0], sy = start[1], ex = end[0], ey = end[1];
    wideSegment(ex - 3 * a * ux, ey - 3 * a * uy, sx + 3 * a * ux, sy + 3 * a * uy, a, a);
    if (startIsFixed(condition)) wideSegment(sx + 3 * a * ux, sy + 3 * a * uy, sx + a * ux, sy + a * uy, a, 2.5 * a);
    else ring(sx + 2.25 * a * ux, sy + 2.25 * a * uy, a);
    if (farIsFixed(condition)) wideSegment(ex - 3 * a * ux, ey - 3 * a * uy, ex - a * ux, ey - a * uy, a, 2.5 * a);
    else ring(ex - 2.25 * a * ux, ey - 2.25 * a * uy, a);
}

void drawArcMemberSymbols(const double passing[3], const double end[3], int condition, const double start[3]) {
    ThreePointArc arc;
    if (!arcThroughThreePoints(end, passing, start, arc)) return;
    const double alpha = arc.startAngle, beta = arc.endAngle, r = arc.radius;
    const double a = symbolUnit();
    const double centre[2] = {arc.center[0], arc.center[1]};
    if (!symbolsFit({start, end, passing, centre}, a + r)) return;
    auto at = [&](double theta, double out[2]) {
        out[0] = arc.center[0] + r * std::cos(theta);
        out[1] = arc.center[1] + r * std::sin(theta);
    };
    const double inner = 3 * a / r;
    DbObjectHandle member = PolylineCreate1();
    if (member) {
        double p[2], q[2];
        at(alpha + inner, p);
        at(beta - inner, q);
        PolylineAddVertexAt(member, 0, p, std::tan(((beta - inner) - (alpha + inner)) / 4), -1, -1);
        PolylineAddVertexAt(member, 1, q, 0, -1, -1);
        PolylineSetConstantWidth(member, a);
        append(member);
    }
    // The low end (start angle) is the picked start unless the picks turn
    // clockwise, when the arc runs from the picked end.
    const bool lowIsStart = !arc.clockwise;
    const bool lowFixed = lowIsStart ? startIsFixed(condition) : farIsFixed(condition);
    const bool highFixed = lowIsStart ? farIsFixed(condition) : startIsFixed(condition);
    auto lowSymbol = [&] {
        double c[2], d[2];
        if (lowFixed) {
            at(alpha + inner, c);
            at(alpha + a / r, d);
            wideSegment(c[0], c[1], d[0], d[1], a, 2.5 * a);
        } else {
            at(alpha + 2.25 * a / r, c);
            ring(c[0], c[1], a);
        }
    };
    auto highSymbol = [&] {
        double c[2], d[2];
        if (highFixed) {
            at(beta - inner, c);
            at(beta - a / r, d);
            wideSegment(c[0], c[1], d[0], d[1], a, 2.5 * a);
        } else {
            at(beta - 2.25 * a / r, c);
            ring(c[0], c[1], a);
        }
    };
    // Rings before wedges; two alike from the low end.
    if (lowFixed && !highFixed) {
        highSymbol();
        lowSymbol();
    } else {
        lowSymbol();
        highSymbol();
    }
}

void cmdSDBByTwoPts() {
    double start[3], end[3];
    while (askStartPoint(twoPointsCondition, start) == DUNVALE_RTNORM) {
        if (askPoint(start, L"\n输入终点:", end) != DUNVALE_RTNORM) return;
        double s[3] = {start[0], start[1], start[2]}, e[3] = {end[0], end[1], end[2]};
        ucsToWcs(s);
        ucsToWcs(e);
        s[2] = e[2] = 0;
        drawLineMemberSymbols(e, twoPointsCondition, s);
    }
}

void cmdSDBByThreePtsArc() {
    double start[3], passing[3], end[3];
    while (askStartPoint(threePointsCondition, start) == DUNVALE_RTNORM) {
        if (askPoint(start, L"\n输入通过点:", passing) != DUNVALE_RTNORM) return;
        if (askPoint(passing, L"\n输入终点:", end) != DUNVALE_RTNORM) return;
        double s[3] = {start[0], start[1], start[2]}, p[3] = {passing[0], passing[1], passing[2]},
               e[3] = {end[0], end[1], end[2]};
        ucsToWcs(s);
        ucsToWcs(p);
        ucsToWcs(e);
        s[2] = p[2] = e[2] = 0;
        drawArcMemberSymbols(p, e, threePointsCondition, s);
    }
}

void cmdSDBByLines() {
    askCondition(linesCondition);
    ToolSelection selection;
    if (!selection.select()) return;
    for (long i = 0, n = selection.size(); i < n; ++i) {
        IdCell id(selection.idAt(i));
        OpenedEntity entity(id.get(), false);
        if (!entity || !IsKindOf(entity.get(), typeDbLine)) continue;
        double s[3], e[3];
        LineStartPoint(entity.get(), s);
        LineEndPoint(entity.get(), e);
        entity.close();
        drawLineMemberSymbols(e, linesCondition, s);
    }
}

void cmdSDBByArcs() {
    askCondition(arcsCondition);
    ToolSelection selection;
    if (!selection.select()) return;
    for (long i = 0, n = selection.size(); i < n; ++i) {
        IdCell id(selection.idAt(i));
        OpenedEntity entity(id.get(), false);
        if (!entity || !IsKindOf(entity.get(), typeDbArc)) continue;
        double from = 0, to = 0, s[3], m[3], e[3];
        if (!CurveStartParam(entity.get(), &from) || !CurveEndParam(entity.get(), &to)) continue;
        if (!CurvePointAtParam(entity.get(), (from + to) / 2, m)) continue;
        if (!CurveStartPoint(entity.get(), s) || !CurveEndPoint(entity.get(), e)) continue;
        entity.close();
        drawArcMemberSymbols(m, e, arcsCondition, s);
    }
}

}  // namespace tessary
