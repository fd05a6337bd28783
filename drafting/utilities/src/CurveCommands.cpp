// Curve editing commands: flatten onto Z = 0, split curves (equal parts,
// ratios, picked points, mutual intersections), lines between intersections,
// offset to both sides, extend lines, scale a node drawing, join into
// polylines and total lengths, areas and volumes.
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>
#include <cstdio>
#include <string>
#include <vector>

#include "EntityAccess.h"
#include "Morvask.h"
#include "ToolCommandList.h"
#include "ToolCommands.h"
#include "cad/editor.h"

namespace tessary {

namespace {

// Most pieces a curve is split into, by count or by ratios.
constexpr int kMaxDivisions = 10000;

// Remembered offset; a value within 1e-6 of zero counts as none in askDistance's prompt.
double g_offsetDistance = 0;
// Remembered extension for each end; a negative value shortens the line.
double g_extendLength = 0;
// Remembered scale factor, starting at 1; a factor near zero is rejected in cmdZoomDrawingNode.
double g_zoomFactor = 1;

using Point = std::array<double, 3>;

// Squared, so the thresholds 1e-6 and 1e-12 used with it mean distances of 1e-3 and 1e-6.
double squaredDistance(const Point& a, const Point& b) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Appends every piece, erases the split curve; true when the host split it.
bool splitCurve(DbObjectHandle curve, const std::vector<double>& params) {
    // On success the pieces go to the drawing and only the array holding them is freed. The source
    // curve is erased after all pieces are appended.
    DbObjectHandle* pieces = nullptr;
    int count = 0;
    if (params.empty() || !CurveSplit1(curve, params.data(), static_cast<int>(params.size()), &pieces, &count))
        return false;
    // One piece is the curve itself: nothing was split.
    if (count < 2) {
        if (pieces) FreeCurves(pieces, count);
        return false;
    }
    for (int i = 0; i < count; ++i) AppendEntityToCurDbs1(pieces[i]);
    FreePointArray(pieces);
    EraseDbObject(curve);
    return true;
}

void reportSplit(bool done) { printText(done ? L"\n分段成功" : L"\n分段失败"); }

// True only when all four queries succeed; the distances are measured along the curve from its
// start.
bool distanceRange(DbObjectHandle curve, double& startParam, double& endParam, double& startDist, double& endDist) {
    return CurveStartParam(curve, &startParam) && CurveEndParam(curve, &endParam) &&
           CurveDistAtParam(curve, startParam, &startDist) && CurveDistAtParam(curve, endParam, &endDist);
}

// Parameters at the given distances from the start, all of them or none: a
// cut that is not finite, not strictly between the ends or not beyond the
// one before would leave a piece of no length (a curve of no length, ratios
// too far apart), so the division cannot be made.
std::vector<double> cutParams(DbObjectHandle curve, const std::vector<double>& distances, double startDist,
                              double endDist) {
    std::vector<double> params;
    // The least allowed piece length grows with the curve: a curve 1000 long needs cuts at least
    // 1e-6 apart, while curves up to 1 long use 1e-9.
    const double gap = 1e-9 * std::max(1.0, std::fabs(endDist - startDist));
    double previous = startDist;
    for (double d : distances) {
        // The negated comparisons also reject a NaN distance.
        if (!std::isfinite(d) || !(d - previous > gap) || !(endDist - d > gap)) return {};
        double p = 0;
        if (!CurveParamAtDist(curve, d, &p) || !std::isfinite(p)) return {};
        params.push_back(p);
        previous = d;
    }
    return params;
}

// Splits at interior cuts; a closed curve is cut at its start point too, so
// that n - 1 interior cuts give n pieces on closed and open curves alike.
// The host splits a closed curve at n cuts into n pieces, one of them running
// over the start point: that piece is split there once more.
bool splitDivided(DbObjectHandle curve, const std::vector<double>& params) {
    // An empty cut list fails here, so cutParams' all-or-none result also marks an impossible
    // division as failed.
    if (params.empty()) return false;
    if (!CurveIsClosed(curve)) return splitCurve(curve, params);
    double start[3];
    if (!CurveStartPoint(curve, start)) return false;
    DbObjectHandle* pieces = nullptr;
    int count = 0;
    if (!CurveSplit1(curve, params.data(), static_cast<int>(params.size()), &pieces, &count)) return false;
    // For example, a closed curve divided into 3 gives two cuts at 1/3 and 2/3. The host returns
    // two pieces, one running over the start point, and splitting that piece there gives three.
    if (count < 1) {
        if (pieces) FreeCurves(pieces, count);
        return false;
    }
    std::vector<DbObjectHandle> result;
    for (int i = 0; i < count; ++i) {
        double s[3], e[3];
        DbObjectHandle piece = pieces[i];
        // A piece runs over the start when neither of its ends lies within 1e-6 of the curve's
        // start point.
        const bool overStart = CurveStartPoint(piece, s) && CurveEndPoint(piece, e) &&
                               squaredDistance({s[0], s[1], s[2]}, {start[0], start[1], start[2]}) > 1e-12 &&
                               squaredDistance({e[0], e[1], e[2]}, {start[0], start[1], start[2]}) > 1e-12;
        DbObjectHandle* halves = nullptr;
        int halfCount = 0;
        // The piece is replaced only when splitting it gives exactly two halves; otherwise it is
        // kept whole and any halves are freed.
        if (overStart && CurveSplit2(piece, start, 1, &halves, &halfCount) && halfCount == 2) {
            result.push_back(halves[0]);
            result.push_back(halves[1]);
            FreePointArray(halves);
            FreeDbObject(piece);
        } else {
            if (halves) FreeCurves(halves, halfCount);
            result.push_back(piece);
        }
    }
    FreePointArray(pieces);
    // Pieces are appended only after all of them are settled, and the source curve is then erased.
    for (DbObjectHandle piece : result) AppendEntityToCurDbs1(piece);
    EraseDbObject(curve);
    return true;
}

// Cuts each selected curve into `parts` pieces of equal length. For example, distances 0 to 90
// with parts 3 give cuts at 30 and 60.
void divideEqually(const ToolSelection& selection, int parts) {
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject curve(selection.openAt(i, true));
        if (!curve || !isCurve(curve.get())) continue;
        double sp = 0, ep = 0, sd = 0, ed = 0;
        if (!distanceRange(curve.get(), sp, ep, sd, ed)) {
            reportSplit(false);
            continue;
        }
        // Prints the curve's start and end distances and parameters to the command line before
        // cutting.
        qbPrintf(L"\n%lf,%lf,%lf,%lf", sd, ed, sp, ep);
        const double step = (ed - sd) / parts;
        std::vector<double> distances;
        for (int k = 1; k < parts; ++k) distances.push_back(sd + step * k);
        reportSplit(splitDivided(curve.get(), cutParams(curve.get(), distances, sd, ed)));
    }
}

// The cuts fall at the running sums of the ratios over their total, and the last ratio gives no
// cut. For example, ratios 1, 2, 3 on a length of 60 give cuts at 10 and 30.
void divideByRatios(const ToolSelection& selection, const std::vector<double>& ratios) {
    double sum = 0;
    for (double r : ratios) sum += r;
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject curve(selection.openAt(i, true));
        if (!curve || !isCurve(curve.get())) continue;
        double sp = 0, ep = 0, sd = 0, ed = 0;
        if (!distanceRange(curve.get(), sp, ep, sd, ed)) {
            reportSplit(false);
            continue;
        }
        const double length = ed - sd;
        std::vector<double> distances;
        double running = 0;
        for (std::size_t k = 0; k + 1 < ratios.size(); ++k) {
            running += ratios[k];
            distances.push_back(sd + running / sum * length);
        }
        reportSplit(splitDivided(curve.get(), cutParams(curve.get(), distances, sd, ed)));
    }
}

// Asks for the division until it is valid: a count above 1, or ratios.
// False when the user ends the command.
bool askDivision(int& parts, std::vector<double>& ratios) {
    // On return either parts holds a count above 1, or ratios holds at least two positive ratios
    // and parts keeps its value. cmdSplitCurve relies on parts starting at 0 to tell the two
    // apart.
    for (;;) {
        qbInitGet(0, L"F");
        int n = 0;
        const int status = qbGetInt(L"\n均分段数/或各分段比例[F]:", &n);
        if (status == DUNVALE_RTNORM) {
            // An integer outside 2 to kMaxDivisions asks again rather than ending the command.
            if (n > kMaxDivisions) {
                qbPrintf(L"\n分段太多:%d>%d", n, kMaxDivisions);
                continue;
            }
            if (n > 1) {
                parts = n;
                return true;
            }
            printText(L"\n分段太少");
            continue;
        }
        // Any status other than an integer or a keyword, such as a cancel or an empty reply, ends
        // the command.
        if (status != DUNVALE_RTKWORD) return false;
        wchar_t keyword[DUNVALE_REPLY_CHARS] = {0};
        // A keyword other than F, or a failed read, asks again.
        if (qbGetInput(keyword) != DUNVALE_RTNORM || std::wstring(keyword) != L"F") continue;
        wchar_t text[DUNVALE_REPLY_CHARS] = {0};
        if (qbGetString(0, L"\n输入各个分段比例系数(用,分隔):", text) != DUNVALE_RTNORM) continue;
        std::vector<std::wstring> pieces;
        split_vector(pieces, text, L',');
        if (pieces.size() < 2) {
            qbPrintf(L"\n分段太少:%d<2", static_cast<int>(pieces.size()));
            continue;
        }
        if (pieces.size() > static_cast<std::size_t>(kMaxDivisions)) {
            qbPrintf(L"\n分段太多:%d>%d", static_cast<int>(pieces.size()), kMaxDivisions);
            continue;
        }
        ratios.clear();
        // Ratios are finite and at most kMaxStorable, so that their sum (of
        // at most kMaxDivisions) and every cut is a number.
        bool valid = true;
        for (const std::wstring& piece : pieces) {
            const double value = lexical_cast<double>(piece, 0.0);
            if (!std::isfinite(value) || value > kMaxStorable) {
                qbPrintf(L"\n比例系数无效:%ls", piece.c_str());
                valid = false;
                break;
            }
            // Ratios of zero or less are dropped without a message; the count is checked again
            // after this.
            if (value > 0) ratios.push_back(value);
        }
        if (!valid) continue;
        if (ratios.size() < 2) {
            qbPrintf(L"\n分段太少:%d<2", static_cast<int>(ratios.size()));
            continue;
        }
        return true;
    }
}

// Points of a curve's list: those near its ends dropped, sorted by their
// parameter on it, repeats dropped.
void tidyPoints(DbObjectHandle curve, std::vector<Point>& points) {
    Point start{}, end{};
    CurveStartPoint(curve, start.data());
    CurveEndPoint(curve, end.data());
    points.erase(std::remove_if(points.begin(), points.end(),
                                [&](const Point& p) {
                                    return squaredDistance(p, start) < 1e-6 || squaredDistance(p, end) < 1e-6;
                                }),
                 points.end());
    std::vector<std::pair<double, Point>> keyed;
    for (const Point& p : points) {
        double param = 0;
        keyed.emplace_back(CurveParamAtPoint(curve, p.data(), &param) ? param : 0.0, p);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    points.clear();
    for (const auto& k : keyed)
        if (points.empty() || squaredDistance(points.back(), k.second) >= 1e-6) points.push_back(k.second);
}

// Each intersection point goes to a's list and, when onB is given, to b's list too, so one query
// serves both curves.
void addIntersections(DbObjectHandle a, DbObjectHandle b, std::vector<Point>& onA, std::vector<Point>* onB) {
    double* found = nullptr;
    int count = 0;
    if (!EntityIntersectWith1(a, b, 0, &found, &count)) return;
    for (int k = 0; k < count; ++k) {
        const Point p{found[3 * k], found[3 * k + 1], found[3 * k + 2]};
        onA.push_back(p);
        if (onB) onB->push_back(p);
    }
    FreePointArray(found);
}

// The distance prompt of the offset and extend commands: the remembered value
// as default unless it counts as none. False on a cancel, and on a distance
// the drawing cannot store (told with `tooLarge`; the remembered value stays).
bool askDistance(const wchar_t* plain, const wchar_t* withDefault, const wchar_t* tooLarge, double& value) {
    wchar_t prompt[128];
    if (std::fabs(value) < 1e-6) std::swprintf(prompt, 128, L"%ls", plain);
    else std::swprintf(prompt, 128, withDefault, value);
    double answer = 0;
    const int status = qbGetDist(nullptr, prompt, &answer);
    if (status == DUNVALE_RTCAN) return false;
    if (status == DUNVALE_RTNORM) {
        if (!storable(answer)) {
            printText(tooLarge);
            return false;
        }
        value = answer;
    }
    return true;
}

// Tells how many entities were left as they were because their result would
// be out of the drawing's range.
void reportOutOfRange(int count) {
    if (count > 0) qbPrintf(L"\n%d个对象的结果超出范围，未修改", count);
}

// The host's result is ignored, so a point that could not be converted stays in user coordinates.
bool toWorld(double point[3]) { return ucsToWcs(point); }

using CommandFunction = int (*)(const cad::ResultBuffer*);

// The host's command entry is looked up by name among symbols already loaded. A found entry is
// cached; a null result is looked up again on the next call.
CommandFunction hostCommand() {
    static CommandFunction bound = nullptr;
    if (!bound) bound = reinterpret_cast<CommandFunction>(dlsym(RTLD_DEFAULT, "qbcadCommand"));
    return bound;
}

}  // namespace

// Brings each selected entity to z = 0 in the way its type allows. Some types are projected along
// +z into a new entity that takes over layer, line type, line-type scale and colour, and the
// original is erased. Others have their placing points or elevation set. Types not listed are left
// as they are.
void cmdMakeZCoordZero() {
    ToolSelection selection;
    if (!selection.select()) return;
    const double origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    auto project = [&](DbObjectHandle entity) {
        DbObjectHandle flat = nullptr;
        if (!CurveOrthoProjected(entity, origin, up, &flat) || !flat) return;
        IdCell layer(EntityLayerId(entity));
        if (layer) EntitySetLayerId(flat, layer.get());
        IdCell lineType(EntityLineTypeId(entity));
        if (lineType) EntitySetLineTypeId(flat, lineType.get());
        EntitySetLineTypeScale(flat, EntityLineTypeScale(entity));
        EntitySetColor(flat, EntityColor(entity));
        EntitySetColorIndex(flat, EntityColorIndex(entity));
        AppendEntityToCurDbs1(flat);
        EraseDbObject(entity);
    };
    auto flatten = [](double p[3]) { p[2] = 0; };
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject entity(selection.openAt(i, true));
        if (!entity) continue;
        DbObjectHandle e = entity.get();
        double p[3], q[3], r[3], s[3], t[3];
        if (isKind(e, typeDbLine) || isKind(e, typeDbSpline) || isKind(e, typeDbEllipse) ||
            isKind(e, typeDb3dPolyline)) {
            project(e);
        } else if (isKind(e, typeDbArc) || isKind(e, typeDbCircle)) {
            const bool arc = isKind(e, typeDbArc);
            if (arc) ArcNormal(e, p);
            else CircleNormal(e, p);
            // An arc or circle whose normal is within 1e-3 of +z only has its centre dropped to z
            // = 0; a tilted one is projected.
            if (p[0] * p[0] + p[1] * p[1] + (p[2] - 1) * (p[2] - 1) < 1e-6) {
                if (arc) {
                    ArcCenter(e, q);
                    flatten(q);
                    ArcSetCenter(e, q);
                } else {
                    CircleCenter(e, q);
                    flatten(q);
                    CircleSetCenter(e, q);
                }
            } else {
                project(e);
            }
        } else if (isKind(e, typeDbText)) {
            TextPosition(e, p);
            flatten(p);
            TextSetPosition(e, p);
        } else if (isKind(e, typeDbMText)) {
            MtextLocation(e, p);
            flatten(p);
            MtextSetLocation(e, p);
        } else if (isKind(e, typeDbBlockReference)) {
            BlockReferencePosition(e, p);
            flatten(p);
            BlockReferenceSetPosition(e, p);
        } else if (isKind(e, typeDb2dPolyline)) {
            Polyline2dSetElevation(e, 0);
        } else if (isKind(e, typeDbHatch)) {
            HatchSetElevation(e, 0);
        } else if (isKind(e, typeDbPolyline)) {
            PolylineSetElevation(e, 0);
        } else if (isKind(e, typeDbRotatedDimension)) {
            RotatedDimensionDimLinePoint(e, p);
            RotatedDimensionXLine1Point(e, q);
            RotatedDimensionXLine2Point(e, r);
            flatten(p), flatten(q), flatten(r);
            RotatedDimensionSetDimLinePoint(e, p);
            RotatedDimensionSetXLine1Point(e, q);
            RotatedDimensionSetXLine2Point(e, r);
        } else if (isKind(e, typeDbAlignedDimension)) {
            AlignedDimensionDimLinePoint(e, p);
            AlignedDimensionXLine1Point(e, q);
            AlignedDimensionXLine2Point(e, r);
            flatten(p), flatten(q), flatten(r);
            AlignedDimensionSetDimLinePoint(e, p);
            AlignedDimensionSetXLine1Point(e, q);
            AlignedDimensionSetXLine2Point(e, r);
        } else if (isKind(e, typeDb2LineAngularDimension)) {
            Line2AngularDimensionArcPoint(e, p);
            Line2AngularDimensionXLine1Start(e, q);
            Line2AngularDimensionXLine2Start(e, r);
            Line2AngularDimensionXLine1End(e, s);
            Line2AngularDimensionXLine2End(e, t);
            flatten(p), flatten(q), flatten(r), flatten(s), flatten(t);
            Line2AngularDimensionSetArcPoint(e, p);
            Line2AngularDimensionSetXLine1Start(e, q);
            Line2AngularDimensionSetXLine2Start(e, r);
            setXLine1End(e, s);
            Line2AngularDimensionSetXLine2End(e, t);
        }
    }
}

void cmdSplitCurve() {
    ToolSelection selection;
    if (!selection.select(L"\n选择曲线:")) return;
    int parts = 0;
    std::vector<double> ratios;
    if (!askDivision(parts, ratios)) return;
    if (parts > 1) divideEqually(selection, parts);
    else divideByRatios(selection, ratios);
}

// Picks points until an empty reply, while a cancel ends the command without splitting. Each pick
// is kept in user coordinates for the rubber band and stored in world coordinates.
void cmdPointsSplitCurve() {
    ToolSelection selection;
    if (!selection.select(L"\n选择曲线:")) return;
    std::vector<Point> points;
    double previous[3] = {0, 0, 0};  // the rubber band starts at the last pick (user coordinates)
    for (;;) {
        double picked[3] = {0, 0, 0};
        const int status = askPoint(points.empty() ? nullptr : previous, L"\n选取曲线上的点：", picked);
        if (status == DUNVALE_RTCAN) return;
        if (status != DUNVALE_RTNORM) break;
        std::copy(picked, picked + 3, previous);
        toWorld(picked);
        points.push_back({picked[0], picked[1], picked[2]});
    }
    if (points.empty()) return;
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject curve(selection.openAt(i, true));
        if (!curve || !isCurve(curve.get())) continue;
        double sp = 0, ep = 0;
        CurveStartParam(curve.get(), &sp);
        CurveEndParam(curve.get(), &ep);
        std::vector<double> params;
        for (const Point& p : points) {
            double param = 0;
            Point on{};
            // Only points that lie on this curve cut it.
            if (!CurveClosestPointTo1(curve.get(), p.data(), on.data(), false) || squaredDistance(on, p) > 1e-6)
                continue;
            if (!CurveParamAtPoint(curve.get(), p.data(), &param)) continue;
            // Points at a curve's start or end parameter would give a piece of no length, so they
            // are skipped.
            if (std::fabs(param - sp) < 1e-6 || std::fabs(param - ep) < 1e-6) continue;
            params.push_back(param);
        }
        std::sort(params.begin(), params.end());
        if (!params.empty()) reportSplit(splitCurve(curve.get(), params));
    }
}

// Splits each selected curve at its intersections with the others. The first pass opens curves
// read-only and queries each pair once, filling both lists. The second pass opens each curve for
// write and splits it. The lists are indexed by position in the selection.
void cmdSplitCurveAtIntersects() {
    ToolSelection selection;
    if (!selection.select(L"\n选择曲线:")) return;
    std::vector<std::vector<Point>> lists(static_cast<std::size_t>(selection.size()));
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject a(selection.openAt(i, false));
        if (!a || !isCurve(a.get())) continue;
        for (long j = i + 1; j < selection.size(); ++j) {
            OpenObject b(selection.openAt(j, false));
            if (!b || !isCurve(b.get())) continue;
            addIntersections(a.get(), b.get(), lists[i], &lists[j]);
        }
    }
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject curve(selection.openAt(i, true));
        if (!curve || !isCurve(curve.get())) continue;
        tidyPoints(curve.get(), lists[i]);
        if (lists[i].empty()) continue;
        double sp = 0, ep = 0;
        CurveStartParam(curve.get(), &sp);
        CurveEndParam(curve.get(), &ep);
        std::vector<double> params;
        for (const Point& p : lists[i]) {
            double param = 0;
            if (CurveParamAtPoint(curve.get(), p.data(), &param) && std::fabs(param - sp) >= 1e-6 &&
                std::fabs(param - ep) >= 1e-6)
                params.push_back(param);
        }
        if (!splitCurve(curve.get(), params)) printText(L"\n分段失败");
    }
}

// Draws straight lines from the curve's start through its sorted intersections with every other
// selected curve to its end. The curve itself is kept. Each pair is queried from both sides, once
// for each curve.
void cmdLinkIntersectionWithLineSeg() {
    ToolSelection selection;
    if (!selection.select(L"\n选择曲线:")) return;
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject a(selection.openAt(i, false));
        if (!a || !isCurve(a.get())) continue;
        std::vector<Point> points;
        for (long j = 0; j < selection.size(); ++j) {
            if (j == i) continue;
            OpenObject b(selection.openAt(j, false));
            if (b && isCurve(b.get())) addIntersections(a.get(), b.get(), points, nullptr);
        }
        tidyPoints(a.get(), points);
        if (points.empty()) continue;
        Point start{}, end{};
        CurveStartPoint(a.get(), start.data());
        CurveEndPoint(a.get(), end.data());
        for (std::size_t k = 0; k + 1 < points.size(); ++k)
            AppendEntityToCurDbs1(LineCreate(points[k].data(), points[k + 1].data()));
        AppendEntityToCurDbs1(LineCreate(start.data(), points.front().data()));
        AppendEntityToCurDbs1(LineCreate(points.back().data(), end.data()));
    }
}

// Offsets each curve by +d and −d. If the positive offset fails, the break also skips the negative
// one for that curve.
void cmdDualOffsetCurve() {
    if (!askDistance(L"\n偏移量:", L"\n偏移量<%lf>:", L"\n偏移量超出范围", g_offsetDistance)) return;
    ToolSelection selection;
    if (!selection.select(L"\n选择曲线:")) return;
    int outOfRange = 0;
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject curve(selection.openAt(i, false));
        if (!curve || !isCurve(curve.get())) continue;
        for (double distance : {g_offsetDistance, -g_offsetDistance}) {
            DbObjectHandle* pieces = nullptr;
            int count = 0;
            if (!CurveOffset(curve.get(), distance, &pieces, &count)) {
                printText(L"\n偏移失败");
                break;
            }
            // Pieces beyond the drawing's range are not added.
            const double none[3] = {0, 0, 0};
            for (int k = 0; k < count; ++k) {
                // A zero move makes storableAfter check the offset piece where it lies.
                if (storableAfter(pieces[k], none)) {
                    AppendEntityToCurDbs1(pieces[k]);
                } else {
                    FreeDbObject(pieces[k]);
                    ++outOfRange;
                }
            }
            FreePointArray(pieces);
        }
    }
    reportOutOfRange(outOfRange);
}

// Moves each line's ends apart by the length along its direction. A line of length 10 with −5
// keeps 10 − 2·5 = 0 and is counted as too short.
void cmdDualExtendLine() {
    if (!askDistance(L"\n延伸量:", L"\n延伸量<%lf>:", L"\n延伸量超出范围", g_extendLength)) return;
    ToolSelection selection;
    if (!selection.select(L"\n选择线段:")) return;
    int outOfRange = 0, tooShort = 0;
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject line(selection.openAt(i, true));
        if (!line || !isKind(line.get(), typeDbLine)) continue;
        double s[3], e[3];
        LineStartPoint(line.get(), s);
        LineEndPoint(line.get(), e);
        // Lines with all coordinates of the two ends within 1e-6 have no direction and are skipped
        // without a count.
        if (std::fabs(s[0] - e[0]) < 1e-6 && std::fabs(s[1] - e[1]) < 1e-6 && std::fabs(s[2] - e[2]) < 1e-6)
            continue;
        double u[3] = {e[0] - s[0], e[1] - s[1], e[2] - s[2]};
        const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        // A negative length shortens both ends: a line that would keep no
        // length (or turn round) is left as it is.
        if (length + 2 * g_extendLength <= 0) {
            ++tooShort;
            continue;
        }
        for (double& c : u) c /= length;
        for (int k = 0; k < 3; ++k) {
            s[k] -= g_extendLength * u[k];
            e[k] += g_extendLength * u[k];
        }
        if (!storablePoint(s) || !storablePoint(e)) {
            ++outOfRange;
            continue;
        }
        LineSetStartPoint(line.get(), s);
        LineSetEndPoint(line.get(), e);
    }
    if (tooShort > 0) qbPrintf(L"\n%d条线段不长于两端缩短量之和，未修改", tooShort);
    reportOutOfRange(outOfRange);
}

// Scales the selection about a picked base point by translating it to the origin, scaling and
// translating it back. The line-type scale follows the factor's magnitude.
void cmdZoomDrawingNode() {
    ToolSelection selection;
    if (!selection.select(L"\n选择节点图:")) return;
    double base[3] = {0, 0, 0};
    if (askPoint(nullptr, L"\n输入基点:", base) != DUNVALE_RTNORM) return;
    toWorld(base);
    wchar_t prompt[128];
    if (std::fabs(g_zoomFactor) < 1e-6) std::swprintf(prompt, 128, L"\n输入缩放比例:");
    else std::swprintf(prompt, 128, L"\n输入缩放比例<%lf>:", g_zoomFactor);
    double answer = 0;
    const int status = qbGetReal(prompt, &answer);
    if (status == DUNVALE_RTCAN) return;
    if (status == DUNVALE_RTNORM) {
        if (!storable(answer)) {
            printText(L"\n比例太大");
            return;
        }
        g_zoomFactor = answer;
    }
    // A factor near zero is refused even when it was kept from a previous run.
    if (std::fabs(g_zoomFactor) < 1e-6) {
        printText(L"\n比例太小");
        return;
    }
    const double factor = g_zoomFactor;
    // The whole node drawing is scaled or none of it: every entity must stay
    // in the drawing's range.
    const double none[3] = {0, 0, 0};
    // The whole selection is checked against the range before anything changes.
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject entity(selection.openAt(i, false));
        if (entity && !storableAfter(entity.get(), none, factor, base)) {
            printText(L"\n缩放后超出范围，未缩放");
            return;
        }
    }
    const double minus[3] = {-base[0], -base[1], -base[2]};
    MatrixHandle toOrigin = MatrixSetToTranslation(CreateMatrix(nullptr), minus);
    MatrixHandle scaling = MatrixSetToScaling(CreateMatrix(nullptr), factor);
    MatrixHandle back = MatrixSetToTranslation(CreateMatrix(nullptr), base);
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject entity(selection.openAt(i, true));
        if (!entity) continue;
        DbObjectHandle e = entity.get();
        EntityTransformBy(e, toOrigin);
        EntityTransformBy(e, scaling);
        EntityTransformBy(e, back);
        EntitySetLineTypeScale(e, EntityLineTypeScale(e) * std::fabs(factor));
        for (ClassDescriptor type : {typeDbOrdinateDimension, typeDbAlignedDimension, typeDb2LineAngularDimension,
                                     typeDbDiametricDimension, typeDb3PointAngularDimension, typeDbRadialDimension,
                                     typeDbRotatedDimension}) {
            if (!isKind(e, type)) continue;
            DbObjectHandle record = CreateDimStyleTableRecord();
            if (record && DimensionGetDimstyleData(e, record)) {
                // DIMLFAC is divided by the factor so that measured values still read as before,
                // and DIMSCALE is multiplied so that dimension sizes follow the drawing. With a
                // factor of 2, a length of 10 becomes 20 and DIMLFAC 1 becomes 0.5, so the
                // dimension still shows 10.
                DimStyleTableRecordSetDimlfac(record, DimStyleTableRecordDimlfac(record) / std::fabs(factor));
                DimStyleTableRecordSetDimscale(record, DimStyleTableRecordDimscale(record) * std::fabs(factor));
                DimensionSetDimstyleData1(e, record);
            }
            FreeDbObject(record);
            // An entity is of at most one dimension type, so the search stops at the first match.
            break;
        }
    }
    FreeMatrix(toOrigin);
    FreeMatrix(scaling);
    FreeMatrix(back);
}

// Joins the selection through the host's PEDIT command and does nothing when the host entry was
// not found. The arguments form a chain of eight nodes on the stack, and the selection's two-part
// name fills the pick-set node.
void cmdPolylineMerge() {
    CommandFunction command = hostCommand();
    if (!command) return;
    ToolSelection selection;
    if (!selection.select(L"\n选择需合并的线段、圆弧、多义线:")) return;
    // PEDIT, Multiple, the selection, end of selection, Yes (turn lines and
    // arcs into polylines), Join, default join distance, end of the edit.
    const char* texts[] = {"PEDIT", "M", nullptr, "", "Y", "J", "", ""};
    cad::ResultBuffer nodes[8];
    for (int i = 0; i < 8; ++i) {
        if (texts[i]) {
            nodes[i].type = cad::kRbString;
            nodes[i].value.text = const_cast<char*>(texts[i]);
        } else {
            nodes[i].type = cad::kRbPickSet;
            nodes[i].value.name[0] = selection.name()[0];
            nodes[i].value.name[1] = selection.name()[1];
        }
        nodes[i].next = i + 1 < 8 ? &nodes[i + 1] : nullptr;
    }
    command(nodes);
}

// Sums the lengths of curves from their start and end distances, the areas of regions and the
// volumes of 3D solids, as absolute values. Other entities are ignored.
void cmdPropStatistics() {
    ToolSelection selection;
    if (!selection.select(L"\n选择曲线:")) return;
    double length = 0, area = 0, volume = 0;
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject entity(selection.openAt(i, false));
        if (!entity) continue;
        DbObjectHandle e = entity.get();
        if (isCurve(e)) {
            double sp = 0, ep = 0, sd = 0, ed = 0;
            if (distanceRange(e, sp, ep, sd, ed)) length += std::fabs(ed - sd);
        } else if (isKind(e, typeDbRegion)) {
            double a = 0;
            if (RegionGetArea(e, &a)) area += std::fabs(a);
        } else if (isKind(e, typeDb3dSolid)) {
            double v = 0;
            double centroid[3], moments[3], products[3], principal[3], axes[9], radii[3], extents[6];
            if (Solid3dGetMassProp(e, &v, centroid, moments, products, principal, axes, radii, extents))
                volume += std::fabs(v);
        }
    }
    qbPrintf(L"\n总长度:%lf,总面积:%lf,总体积:%lf", length, area, volume);
}

}  // namespace tessary
