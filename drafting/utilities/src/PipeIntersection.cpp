// The pipe intersection curve: where a branch pipe meets a main pipe, drawn
// as a spline in space or projected onto the plane of both centre lines.
#include <cmath>
#include <string>
#include <vector>

#include "EntityAccess.h"
#include "Morvask.h"
#include "PipeGeometry.h"
#include "ToolCommandList.h"
#include "ToolCommands.h"

namespace tessary {

namespace {

// The last radii and sample count given, kept across commands as the defaults shown in the
// prompts; cmdDrawPerforation may swap the two radii stored here.
double g_mainRadius = 100;
double g_branchRadius = 50;
int g_samples = 18;
// Most points of the intersection curve (the spline through them).
constexpr int kMaxSamples = 10000;

using V = PipeVector;

V sub(const V& a, const V& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V add(const V& a, const V& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V scale(const V& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V cross(const V& a, const V& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// A zero vector divides by zero and gives non-finite components.
V unit(const V& a) { return scale(a, 1.0 / std::sqrt(dot(a, a))); }

// The centre line picked with the prompt: its two ends; false unless a line.
bool pickLine(const wchar_t* prompt, V& start, V& end) {
    long name[2] = {0, 0};
    double at[3] = {0, 0, 0};
    if (qbEntSel(prompt, name, at) != DUNVALE_RTNORM) return false;
    ObjectIdHandle raw = nullptr;
    if (!GetObjectId(&raw, name)) return false;
    IdCell id(raw);
    OpenObject line(OpenDbEntity(id.get(), false));
    if (!line || !isKind(line.get(), typeDbLine)) return false;
    LineStartPoint(line.get(), start.data());
    LineEndPoint(line.get(), end.data());
    return true;
}

// Cancel gives false. A normal answer replaces radius only when storable, else false. Any other
// status keeps the current value and gives true.
bool askRadius(const wchar_t* label, double& radius) {
    const std::wstring prompt = std::wstring(label) + numberText(radius) + L">:";
    double answer = 0;
    const int status = qbGetReal(prompt.c_str(), &answer);
    if (status == DUNVALE_RTCAN) return false;
    if (status == DUNVALE_RTNORM) {
        if (!storable(answer)) {
            printText(L"\n半径超出范围");
            return false;
        }
        radius = answer;
    }
    return true;
}

}  // namespace

// Every comparison with a non-finite component fails, so a zero vector is never the same direction
// as anything.
bool isSameDirection(const V& a, const V& b) {
    const V ua = unit(a), ub = unit(b);
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(ua[i] - ub[i]) < 1e-6)) return false;
    return true;
}

bool centreLinesParallel(const V& a, const V& b) {
    const V n = cross(a, b);
    return isSameDirection(b, a) || (n[0] == 0 && n[1] == 0 && n[2] == 0);
}

int lineCylinderIntersection(const V& axisPoint, const V& axisDirection, double radius, const V& linePoint,
                             const V& lineDirection, V& first, V& second) {
    const V n = cross(axisDirection, lineDirection);
    // Axis and line count as parallel when the squared length of their cross product is below
    // 1e-8; such lines have no single nearest point.
    if (dot(n, n) < 1e-8) return -1;
    // Q: the point of the line nearest to the axis, from the common perpendicular.
    const V w = unit(cross(n, axisDirection));
    // w is perpendicular to the axis and to n, so t puts q in the plane holding the axis and the
    // common perpendicular. q is then the line's foot of that perpendicular, and h is the distance
    // between the two lines.
    const double t = dot(sub(axisPoint, linePoint), w) / dot(lineDirection, w);
    const V q = add(linePoint, scale(lineDirection, t));
    const V un = unit(n);
    const double h = std::fabs(dot(sub(q, axisPoint), un));
    if (h > radius) return 0;
    if (std::fabs(h - radius) < 1e-8) {
        first = q;
        return 1;
    }
    // Moving u along the line changes the distance across the axis by u*(line·w) while h stays
    // fixed, so u = sqrt(r²-h²)/(line·w). For example, with the axis z through the origin, r 100
    // and a line along x through (0,50,0): q is (0,50,0), h is 50 and the hits are (±86.6,50,0).
    const double s = std::sqrt(radius * radius - h * h) / dot(lineDirection, w);
    first = add(q, scale(lineDirection, s));
    second = sub(q, scale(lineDirection, s));
    return 2;
}

std::vector<PipeVector> perforationPoints(const V& m0, const V& m1, const V& b0, const V& b1, double mainRadius,
                                          double branchRadius, const V& reference, int samples, bool flat) {
    std::vector<V> points;
    const V a = sub(m1, m0), b = sub(b1, b0);
    if (centreLinesParallel(a, b)) return points;
    const V f0 = cross(a, b);
    // f is the normal of the plane of both centre lines and g is perpendicular to the branch and
    // to f, so f and g span the plane across the branch.
    const V f = unit(f0), g = unit(cross(b, f0));
    const double pi2 = 6.283185307179586;
    const double stepAngle = pi2 / samples;
    // The bound is 2 pi plus 0.001 so rounding cannot drop the last angle. For example, 18 samples
    // give k 0..18, which is 19 points with the first and last at the same angle, closing the
    // curve.
    for (int k = 0; k * stepAngle < 6.284185307179587; ++k) {
        const double theta = k * stepAngle;
        const V x = add(reference, add(scale(f, branchRadius * std::cos(theta)), scale(g, branchRadius * std::sin(theta))));
        V p1{}, p2{};
        // Each sample is a line in direction b through a point on the circle of branch radius
        // round the reference point; lines that miss the main cylinder are skipped.
        const int status = lineCylinderIntersection(m0, a, mainRadius, x, b, p1, p2);
        if (status != 1 && status != 2) continue;
        V hit = p1;
        // Of two hits, the one nearer the reference point is kept, and p2 wins a tie.
        if (status == 2 && dot(sub(p2, reference), sub(p2, reference)) <= dot(sub(p1, reference), sub(p1, reference)))
            hit = p2;
        // Removing the f part leaves reference + r sin(theta) g + lambda b, a point of the plane
        // through the reference spanned by g and b, which holds both centre-line directions.
        if (flat) hit = sub(hit, scale(f, branchRadius * std::cos(theta)));
        points.push_back(hit);
    }
    return points;
}

void cmdDrawPerforation() {
    std::wstring argument = lastMenuCommandArguments();
    // An empty menu argument does nothing; "2d" selects the flat curve, and any other argument
    // selects the curve in space.
    if (argument.empty()) return;
    V m0{}, m1{}, b0{}, b1{};
    if (!pickLine(L"\n选择主管中心线:", m0, m1)) return;
    if (!pickLine(L"\n选择次管中心线:", b0, b1)) return;
    if (!askRadius(L"\n输入主管半径<", g_mainRadius)) return;
    if (!askRadius(L"\n输入次管半径<", g_branchRadius)) return;
    // Signs are dropped, near-zero radii end the command, and the larger radius is always used for
    // the main pipe; the swap stays in the stored defaults.
    g_mainRadius = std::fabs(g_mainRadius);
    g_branchRadius = std::fabs(g_branchRadius);
    if (g_mainRadius < 0.00001 || g_branchRadius < 0.00001) return;
    if (g_mainRadius < g_branchRadius) std::swap(g_mainRadius, g_branchRadius);
    double reference[3] = {0, 0, 0};
    if (askPoint(nullptr, L"\n在次管上选择参考点:", reference) != DUNVALE_RTNORM) return;
    ucsToWcs(reference);
    // Checked before the count prompt, so parallel centre lines end the command early.
    if (centreLinesParallel(sub(m1, m0), sub(b1, b0))) return;
    const std::wstring countPrompt = L"\n输入插值点个数<" + numberText(g_samples) + L">:";
    int count = 0;
    const int status = qbGetInt(countPrompt.c_str(), &count);
    if (status == DUNVALE_RTCAN) return;
    if (status == DUNVALE_RTNORM) {
        if (count > kMaxSamples) {
            qbPrintf(L"\n插值点太多:%d>%d", count, kMaxSamples);
            return;
        }
        g_samples = count;
    }
    // Any count below 18, including zero or negative answers, is raised to 18, while counts above
    // kMaxSamples end the command without drawing.
    if (g_samples < 18) g_samples = 18;
    const std::vector<V> points = perforationPoints(m0, m1, b0, b1, g_mainRadius, g_branchRadius,
                                                    {reference[0], reference[1], reference[2]}, g_samples,
                                                    argument == L"2d");
    // At least four points are needed for the spline; they are passed as consecutive x, y, z
    // triples.
    if (points.size() <= 3) return;
    std::vector<double> flatPoints;
    for (const V& p : points) flatPoints.insert(flatPoints.end(), p.begin(), p.end());
    AppendEntityToCurDbs1(SplineCreate1(flatPoints.data(), static_cast<int>(points.size()), 4, 0));
}

}  // namespace tessary
