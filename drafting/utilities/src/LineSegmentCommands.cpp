// Line-segment checks and clean-up: duplicate lines to a layer of their own,
// point marks at nearly meeting curve ends, merging nearly meeting line ends
// and rounding line ends to a grid.
#include <cmath>
#include <string>
#include <vector>

#include "EntityAccess.h"
#include "LineSegmentRounding.h"
#include "Morvask.h"
#include "ToolCommandList.h"

namespace tessary {

namespace {

// Answers remembered between runs of the commands; each prompt shows its value as the default.
std::wstring g_duplicateLayer = L"0";
double g_endToEndDistance = 1;
double g_endToCurveDistance = 1;
double g_mergeDistance = 1;
int g_modulus = 1;
std::wstring g_direction = L"ALL";

double squared(const double a[3], const double b[3]) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// The distance prompt: a normal answer stores its absolute value, an empty
// one keeps the remembered distance; false on a cancel and on a distance
// that is not storable (told).
bool askDistance(const std::wstring& prompt, double& distance, bool absolute) {
    double answer = 0;
    const int status = qbGetReal(prompt.c_str(), &answer);
    // A cancel ends the command; an empty answer, or any status other than a normal one, keeps the
    // stored distance.
    if (status == DUNVALE_RTCAN) return false;
    if (status == DUNVALE_RTNORM) {
        if (!storable(answer)) {
            printText(L"\n距离超出范围");
            return false;
        }
        distance = absolute ? std::fabs(answer) : answer;
    }
    return true;
}

void markPoint(const double at[3]) { AppendEntityToCurDbs1(PointCreate2(at)); }

// Sent after the marks are drawn so that the point entities show as crosses.
void showPointsAsCrosses() { sendToCurrentDocument(L"PDMODE 3 "); }

}  // namespace

double roundToModulus(double value, int modulus) {
    if (!std::isfinite(value)) return value;
    // Infinities and NaN come back unchanged, and a modulus below 1 works as 1.
    const double m = modulus < 1 ? 1.0 : static_cast<double>(modulus);
    // The nearest multiple is the one at or below the value or the next one
    // up; the lower wins a tie. floor and fmod are exact, and so is the
    // remainder r of the whole part below the value.
    const double below = std::floor(value);
    double r = std::fmod(below, m);
    if (r < 0) r += m;
    // Example with m = 5: 8.6 gives below 8, r 3, a down distance of 3.6 and an up distance of
    // 1.4, so 10. -3.2 gives below -4, r 1 and a down distance of 1.8, so -5. 2.5 is a tie and
    // goes down to 0.
    const double downDistance = (value - below) + r;
    const bool up = m - downDistance < downDistance;
    // Below 2^53 the multiples are exact doubles; above, the value is a whole
    // number and the multiple is the value moved by a whole distance less
    // than m, rounded once.
    if (std::fabs(value) < 9007199254740992.0) return up ? below - r + m : below - r;
    return up ? value + (m - r) : value - r;
}

// A line whose two ends match another selected line's ends, either way round, within squared
// distance 1e-6 is moved to the layer; the first line of each matching group stays where it is.
void cmdMoveDupLineSeg() {
    ToolSelection selection;
    if (!selection.select(L"\n选择线段:")) return;
    // Marks the lines already sent to the layer, so they are skipped both as the line compared
    // against and as a later match.
    std::vector<bool> moved(static_cast<std::size_t>(selection.size()), false);
    wchar_t answer[DUNVALE_REPLY_CHARS] = {0};
    const std::wstring prompt = L"\n将重复线段层设置为<" + g_duplicateLayer + L">:";
    const int status = qbGetString(0, prompt.c_str(), answer);
    if (status == DUNVALE_RTCAN) return;
    // An empty answer keeps the remembered layer name.
    if (status == DUNVALE_RTNORM && answer[0]) g_duplicateLayer = answer;
    IdCell layer(findOrAddLayer(g_duplicateLayer, CurrentDataBase()));
    // Without a layer, nothing is changed.
    if (!layer) return;
    for (long i = 0; i < selection.size(); ++i) {
        if (moved[i]) continue;
        OpenObject a(selection.openAt(i, false));
        if (!a || !isKind(a.get(), typeDbLine)) continue;
        double s[3], e[3];
        LineStartPoint(a.get(), s);
        LineEndPoint(a.get(), e);
        for (long j = i + 1; j < selection.size(); ++j) {
            if (moved[j]) continue;
            // Only the candidate is opened for write, since only its layer changes.
            OpenObject b(selection.openAt(j, true));
            if (!b || !isKind(b.get(), typeDbLine)) continue;
            double s2[3], e2[3];
            LineStartPoint(b.get(), s2);
            LineEndPoint(b.get(), e2);
            if ((squared(s, s2) < 1e-6 && squared(e, e2) < 1e-6) || (squared(s, e2) < 1e-6 && squared(e, s2) < 1e-6)) {
                moved[j] = true;
                EntitySetLayerId(b.get(), layer.get());
            }
        }
    }
}

// Marks the end of the earlier curve in each pair of ends from two curves that are closer than the
// limit but not within 1e-6 of each other. An end near several others is marked once per pair.
void cmdShowEndPointsNearNotEqual() {
    ToolSelection selection;
    if (!selection.select(L"\n选择曲线:")) return;
    if (!askDistance(L"\n端点最大距离<" + numberText(g_endToEndDistance) + L">:", g_endToEndDistance, true)) return;
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject a(selection.openAt(i, false));
        if (!a || !isCurve(a.get())) continue;
        double si[3], ei[3];
        CurveStartPoint(a.get(), si);
        CurveEndPoint(a.get(), ei);
        for (long j = i + 1; j < selection.size(); ++j) {
            OpenObject b(selection.openAt(j, false));
            if (!b || !isCurve(b.get())) continue;
            double sj[3], ej[3];
            CurveStartPoint(b.get(), sj);
            CurveEndPoint(b.get(), ej);
            const double* pairs[4][2] = {{si, sj}, {ei, ej}, {si, ej}, {ei, sj}};
            for (const auto& pair : pairs) {
                const double d = std::sqrt(squared(pair[0], pair[1]));
                if (d > 1e-6 && d < g_endToEndDistance) markPoint(pair[0]);
            }
        }
    }
    // The selection is released before PDMODE is sent.
    selection.release();
    showPointsAsCrosses();
}

// An end of a curve is marked when its closest point on another curve lies within the limit,
// unless that end coincides with one of the other curve's ends. Every ordered pair of curves is
// tested, so one end can be marked more than once.
void cmdShowEndPointsNearOtherCurve() {
    ToolSelection selection;
    if (!selection.select(L"\n选择曲线:")) return;
    if (!askDistance(L"\n点曲线最大距离<" + numberText(g_endToCurveDistance) + L">:", g_endToCurveDistance, true))
        return;
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject a(selection.openAt(i, false));
        if (!a || !isCurve(a.get())) continue;
        double si[3], ei[3];
        CurveStartPoint(a.get(), si);
        CurveEndPoint(a.get(), ei);
        for (long j = 0; j < selection.size(); ++j) {
            if (j == i) continue;
            OpenObject b(selection.openAt(j, false));
            if (!b || !isCurve(b.get())) continue;
            double sj[3], ej[3], cs[3], ce[3];
            CurveStartPoint(b.get(), sj);
            CurveEndPoint(b.get(), ej);
            // A pair for which either closest point cannot be found is skipped.
            if (!CurveClosestPointTo1(b.get(), si, cs, false) || !CurveClosestPointTo1(b.get(), ei, ce, false)) continue;
            // Squared so that it compares with squared distances: ends closer than 1e-6 count as
            // shared ends.
            const double tiny = 1e-6 * 1e-6;
            if (squared(si, sj) > tiny && squared(si, ej) > tiny && std::sqrt(squared(si, cs)) < g_endToCurveDistance)
                markPoint(si);
            if (squared(ei, sj) > tiny && squared(ei, ej) > tiny && std::sqrt(squared(ei, ce)) < g_endToCurveDistance)
                markPoint(ei);
        }
    }
    selection.release();
    showPointsAsCrosses();
}

// Moves each pair of line ends that are closer than the limit to their midpoint, changing both
// lines.
void cmdMergeLineSegNearEndPoints() {
    ToolSelection selection;
    if (!selection.select(L"\n选择线段:")) return;
    if (!askDistance(L"\n端点最大距离<" + numberText(g_mergeDistance) + L">:", g_mergeDistance, false)) return;
    // Squaring the limit makes a negative answer act as its size, since askDistance keeps the sign
    // for this command.
    const double limit = g_mergeDistance * g_mergeDistance;
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject a(selection.openAt(i, true));
        if (!a || !isKind(a.get(), typeDbLine)) continue;
        for (long j = i + 1; j < selection.size(); ++j) {
            OpenObject b(selection.openAt(j, true));
            if (!b || !isKind(b.get(), typeDbLine)) continue;
            double sa[3], ea[3], sb[3], eb[3];
            LineStartPoint(a.get(), sa);
            LineEndPoint(a.get(), ea);
            LineStartPoint(b.get(), sb);
            LineEndPoint(b.get(), eb);
            struct Test {
                const double* pa;
                bool aStart;
                const double* pb;
                bool bStart;
            };
            // The four ways two lines can meet: start to start, end to end, start to end and end
            // to start. For example, ends (0,0,0) and (0.4,0,0) with limit 1 both move to
            // (0.2,0,0).
            const Test tests[4] = {{sa, true, sb, true}, {ea, false, eb, false}, {sa, true, eb, false}, {ea, false, sb, true}};
            for (const Test& t : tests) {
                if (squared(t.pa, t.pb) >= limit) continue;
                const double mid[3] = {(t.pa[0] + t.pb[0]) / 2, (t.pa[1] + t.pb[1]) / 2, (t.pa[2] + t.pb[2]) / 2};
                if (t.aStart) LineSetStartPoint(a.get(), mid);
                else LineSetEndPoint(a.get(), mid);
                if (t.bStart) LineSetStartPoint(b.get(), mid);
                else LineSetEndPoint(b.get(), mid);
            }
        }
    }
}

// Rounds the ends of the selected lines to the nearest multiple of the modulus along the chosen
// axes.
void cmdMakeLineSegEndPointsInt() {
    const std::wstring modulusPrompt = L"\n输入精度模数<" + numberText(g_modulus) + L">:";
    int modulus = 0;
    const int status = qbGetInt(modulusPrompt.c_str(), &modulus);
    // An empty answer keeps the modulus; a cancel or any other status ends the command.
    if (status == DUNVALE_RTNORM) g_modulus = modulus;
    else if (status != DUNVALE_RTNONE) return;
    // The reply is limited to the keywords X, Y, Z, XY and ALL.
    qbInitGet(0, L"X Y Z XY ALL");
    wchar_t keyword[DUNVALE_REPLY_CHARS] = {0};
    const std::wstring directionPrompt = L"\n输入要调整的坐标方向-[X/Y/Z/XY/ALL]<" + g_direction + L">:";
    const int kwStatus = qbGetKword(directionPrompt.c_str(), keyword);
    if (kwStatus == DUNVALE_RTNORM) g_direction = keyword;
    else if (kwStatus != DUNVALE_RTNONE) return;
    // Upper-cased so that the comparisons below match whatever the case of the stored value.
    to_upper(g_direction);
    if (g_modulus < 1) g_modulus = 1;
    ToolSelection selection;
    if (!selection.select(L"\n选择线段:")) return;
    const bool x = g_direction == L"X" || g_direction == L"XY";
    const bool y = g_direction == L"Y" || g_direction == L"XY";
    const bool z = g_direction == L"Z";
    // ALL, or any value not matched above, rounds all three axes; XY rounds X and Y.
    const bool all = !x && !y && !z;
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject line(selection.openAt(i, true));
        if (!line || !isKind(line.get(), typeDbLine)) continue;
        double ends[2][3];
        LineStartPoint(line.get(), ends[0]);
        LineEndPoint(line.get(), ends[1]);
        for (auto& p : ends) {
            if (x || all) p[0] = roundToModulus(p[0], g_modulus);
            if (y || all) p[1] = roundToModulus(p[1], g_modulus);
            if (z || all) p[2] = roundToModulus(p[2], g_modulus);
        }
        // Both ends are written back, including axes that were left unchanged.
        LineSetStartPoint(line.get(), ends[0]);
        LineSetEndPoint(line.get(), ends[1]);
    }
}

}  // namespace tessary
