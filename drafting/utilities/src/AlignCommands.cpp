// Alignment and arrangement commands: line a selection up on an edge of its
// first entity, set it out in a row or a column, and lay texts along curves.
#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "EntityAccess.h"
#include "Morvask.h"
#include "ToolCommandList.h"
#include "ToolCommands.h"

namespace tessary {

namespace {

// The alignment mode kept from one run to the next: 0 left, 1 horizontal centre, 2 right, 3 top, 4
// vertical centre, 5 bottom, as the switch in cmdEntityAlign uses them and in the order of
// kAlignNames.
int g_alignMode = 0;
// The gap left between neighbouring boxes by cmdEntityArrange; it keeps the last valid answer and
// starts at 100.
double g_spacing = 100;
// The arrangement kept from one run to the next: 0 a row sorted by left edge, 1 a column sorted
// top down (the starting choice).
int g_arrangeMode = 1;
// The curve-text mode kept from one run to the next: 0 U, 1 D, 2 CU (the starting choice), 3 CD,
// as textModeOf returns them.
int g_textMode = 2;

// Default names shown in the prompts, indexed by the mode variables above, so their order must
// match the mode numbers.
const wchar_t* const kAlignNames[] = {L"左", L"水平中", L"右", L"上", L"竖直中", L"下"};
const wchar_t* const kArrangeNames[] = {L"水平", L"竖直"};
const wchar_t* const kTextModeNames[] = {L"U", L"D", L"CU", L"CD"};

struct Box {
    double min[3];
    double max[3];
};

// Empty when the host gives no extents. For a text with no rotation, the box is rebuilt from the
// text position: x runs from the position over the extents' width, and y runs from the position up
// by the text height. Texts therefore line up by baseline and height rather than by glyph extents.
// max[2] stays as the host gave it.
std::optional<Box> entityBox(DbObjectHandle entity) {
    Box box{};
    if (!EntityGeomExtents(entity, box.min, box.max)) return std::nullopt;
    if (isKind(entity, typeDbText) && std::fabs(TextRotation(entity)) < 1e-6) {
        const double width = box.max[0] - box.min[0];
        double position[3];
        TextPosition(entity, position);
        box.min[0] = position[0];
        box.min[1] = position[1];
        box.min[2] = position[2];
        box.max[0] = box.min[0] + width;
        box.max[1] = position[1] + TextHeight(entity);
    }
    return box;
}

// A translation matrix is made, applied to the entity and freed on each call.
void moveBy(DbObjectHandle entity, double dx, double dy, double dz) {
    const double v[3] = {dx, dy, dz};
    MatrixHandle m = MatrixSetToTranslation(CreateMatrix(nullptr), v);
    EntityTransformBy(entity, m);
    FreeMatrix(m);
}

// The angle of (x, y) in [0, 2π), measured counterclockwise from +x; for example (0, -1) gives 2π
// − π/2 = 3π/2. Callers must pass a non-zero vector, as alignText does after its length check.
double polarAngle(double x, double y) {
    const double length = std::sqrt(x * x + y * y);
    return y >= 0 ? std::acos(x / length) : 6.283185307179586 - std::acos(x / length);
}

std::wstring upper(std::wstring text) { return to_upper(text); }

// Matches without case. Any word that is not D, CU or CD, including U and unknown words, gives
// mode 0.
int textModeOf(const std::wstring& word) {
    const std::wstring w = upper(word);
    if (w == L"D") return 1;
    if (w == L"CU") return 2;
    if (w == L"CD") return 3;
    return 0;
}

// The point of the text that places it: its position for default alignment
// (and not middle), else its alignment point.
bool placesByPosition(DbObjectHandle text) { return TextIsDefaultAlignment(text) && TextHorizontalMode(text) != 4; }

// Places one text against the nearest of the curves. In modes 0 and 1 the reference is the text's
// placing point and the target is the closest point on each curve. In modes 2 and 3 the reference
// is the centre of the text's extents and the target is each curve's midpoint by length. The text
// is then rotated along the curve's tangent and set k·h off the curve: above it for U and CU,
// below it for D and CD.
void alignText(DbObjectHandle text, const std::vector<ObjectIdHandle>& curves, int mode) {
    double reference[3];
    if (mode >= 2) {
        double mn[3], mx[3];
        if (!EntityGeomExtents(text, mn, mx)) return;
        for (int k = 0; k < 3; ++k) reference[k] = (mn[k] + mx[k]) / 2;
    } else if (placesByPosition(text)) {
        TextPosition(text, reference);
    } else {
        TextAlignmentPoint(text, reference);
    }
    // The nearest usable curve point and the curve's first derivative there; found stays false
    // when no curve gives both.
    double best[3] = {0, 0, 0}, direction[3] = {0, 0, 0};
    double bestDistance = 0;
    bool found = false;
    for (ObjectIdHandle id : curves) {
        OpenObject curve(OpenDbEntity(id, false));
        if (!curve) continue;
        double point[3];
        if (mode < 2) {
            if (!CurveClosestPointTo1(curve.get(), reference, point, false)) continue;
        } else {
            double sp = 0, ep = 0, sd = 0, ed = 0;
            if (!CurveStartParam(curve.get(), &sp) || !CurveEndParam(curve.get(), &ep) ||
                !CurveDistAtParam(curve.get(), sp, &sd) || !CurveDistAtParam(curve.get(), ep, &ed) ||
                !CurvePointAtDist(curve.get(), (sd + ed) / 2, point))
                continue;
        }
        const double dx = point[0] - reference[0], dy = point[1] - reference[1], dz = point[2] - reference[2];
        const double distance = dx * dx + dy * dy + dz * dz;
        // Only a strictly nearer point replaces the best one, so on a tie the first curve in the
        // list wins, and farther curves skip the derivative query.
        if (found && distance >= bestDistance) continue;
        double derivative[3];
        if (!CurveFirstDeriv2(curve.get(), point, derivative)) continue;
        found = true;
        bestDistance = distance;
        std::copy(point, point + 3, best);
        std::copy(derivative, derivative + 3, direction);
    }
    if (!found) return;
    double tx = direction[0], ty = direction[1];
    // A tangent with almost no xy part (a curve running along z) gives no usable direction, so the
    // text is left unchanged.
    if (tx * tx + ty * ty < 1e-6) return;
    // The tangent is turned to point right, or straight up when it is near vertical. Text
    // therefore never reads right to left or upside down: the rotation falls in (−π/2, π/2] as an
    // angle, or π/2 for vertical.
    if (std::fabs(tx) < 1e-6) {
        tx = 0;
        ty = 1;
    } else if (tx < 0) {
        tx = -tx;
        ty = -ty;
    }
    const double length = std::sqrt(tx * tx + ty * ty);
    tx /= length;
    ty /= length;
    const double nx = ty, ny = -tx;  // downward normal
    const int vertical = TextVerticalMode(text), horizontal = TextHorizontalMode(text);
    // Offset in text heights. It stays 4/5 for the centre modes and for vertical mode 2. Vertical
    // mode 3 uses 6/5 above and 1/5 below; other texts not in horizontal mode 4 use 1/5 above and
    // 6/5 below. For example, h = 2.5 in U mode with 1/5 puts the placing point 0.5 above the
    // curve.
    double k = 4.0 / 5;
    if (mode < 2 && vertical != 2) {
        if (vertical == 3) k = mode == 0 ? 6.0 / 5 : 1.0 / 5;
        else if (horizontal != 4) k = mode == 0 ? 1.0 / 5 : 6.0 / 5;
    }
    // The normal (ty, −tx) points down from the tangent, so side −1 moves the target up for U and
    // CU.
    const double side = (mode == 0 || mode == 2) ? -1 : 1;
    const double h = TextHeight(text);
    const double target[3] = {best[0] + k * h * side * nx, best[1] + k * h * side * ny, best[2]};
    // The rotation is set before the extents are read again below, so the centre used for CU and
    // CD is that of the rotated text.
    TextSetRotation(text, polarAngle(tx, ty));
    if (mode < 2) {
        if (placesByPosition(text)) TextSetPosition(text, target);
        else TextSetAlignmentPoint(text, target);
    } else {
        double mn[3], mx[3];
        if (EntityGeomExtents(text, mn, mx))
            moveBy(text, target[0] - (mn[0] + mx[0]) / 2, target[1] - (mn[1] + mx[1]) / 2, 0);
    }
}

}  // namespace

// Lines up the selection on the first selected entity that has a box. That entity is never moved;
// each later one moves along a single axis so that the chosen edge or centre matches the
// reference's.
void cmdEntityAlign() {
    ToolSelection selection;
    if (!selection.select()) return;
    qbInitGet(0, L"L H R T V B");
    wchar_t prompt[160];
    std::swprintf(prompt, 160, L"\n对齐方式/左[L]/水平中[H]/右[R]/上[T]/竖直中[V]/下[B]<%ls>: ",
                  kAlignNames[g_alignMode]);
    wchar_t keyword[DUNVALE_REPLY_CHARS] = {0};
    const int status = qbGetKword(prompt, keyword);
    // A cancel ends the command. Any other status than a keyword keeps the remembered mode.
    if (status == DUNVALE_RTCAN) return;
    if (status == DUNVALE_RTNORM) {
        const std::wstring k = keyword;
        // Any keyword that is not H, R, T, V or B maps to 0 (left).
        g_alignMode = k == L"H" ? 1 : k == L"R" ? 2 : k == L"T" ? 3 : k == L"V" ? 4 : k == L"B" ? 5 : 0;
    }
    std::optional<Box> reference;
    for (long i = 0; i < selection.size(); ++i) {
        // Entities are opened for write because every one after the reference may be moved.
        OpenObject entity(selection.openAt(i, true));
        if (!entity) continue;
        std::optional<Box> box = entityBox(entity.get());
        if (!box) continue;
        if (!reference) {
            reference = box;
            continue;
        }
        const Box& r = *reference;
        const Box& b = *box;
        switch (g_alignMode) {
            case 0: moveBy(entity.get(), r.min[0] - b.min[0], 0, 0); break;
            case 1: moveBy(entity.get(), (r.min[0] + r.max[0]) / 2 - (b.min[0] + b.max[0]) / 2, 0, 0); break;
            case 2: moveBy(entity.get(), r.max[0] - b.max[0], 0, 0); break;
            case 3: moveBy(entity.get(), 0, r.max[1] - b.max[1], 0); break;
            case 4: moveBy(entity.get(), 0, (r.min[1] + r.max[1]) / 2 - (b.min[1] + b.max[1]) / 2, 0); break;
            default: moveBy(entity.get(), 0, r.min[1] - b.min[1], 0); break;
        }
    }
}

// Sets the selection out in a row or column, keeping the first entity in sort order in place and
// separating each box from the previous one by the spacing.
void cmdEntityArrange() {
    ToolSelection selection;
    if (!selection.select()) return;
    const std::wstring spacingPrompt = L"\n间距<" + numberText(g_spacing) + L">:";
    double spacing = 0;
    int status = qbGetReal(spacingPrompt.c_str(), &spacing);
    if (status == DUNVALE_RTCAN) return;
    if (status == DUNVALE_RTNORM) {
        // A spacing the drawing cannot store ends the command, and the remembered spacing stays.
        if (!storable(spacing)) {
            printText(L"\n间距超出范围");
            return;
        }
        g_spacing = spacing;
    }
    qbInitGet(0, L"H V");
    wchar_t prompt[120];
    std::swprintf(prompt, 120, L"\n排列方式/水平[H]/竖直[V]<%ls>: ", kArrangeNames[g_arrangeMode]);
    wchar_t keyword[DUNVALE_REPLY_CHARS] = {0};
    status = qbGetKword(prompt, keyword);
    if (status == DUNVALE_RTCAN) return;
    // Only the keyword H gives a row; every other keyword gives a column.
    if (status == DUNVALE_RTNORM) g_arrangeMode = std::wstring(keyword) == L"H" ? 0 : 1;
    struct Record {
        Box box;
        OpenObject entity;
    };
    std::vector<Record> records;
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject entity(selection.openAt(i, true));
        if (!entity) continue;
        if (std::optional<Box> box = entityBox(entity.get())) records.push_back({*box, std::move(entity)});
    }
    selection.release();
    if (records.empty()) return;
    // The moves are worked out first and made only when every entity stays in
    // the drawing's range: an arrangement is made whole or not at all.
    std::vector<std::array<double, 3>> moves(records.size(), std::array<double, 3>{0, 0, 0});
    if (g_arrangeMode == 0) {
        // In a row the gap follows each box's right edge. For example, a first box spanning x
        // 0–50, a spacing of 100 and a next box at 300–320 give cursorX 150, a move of −150 and a
        // new cursorX of 170. Each moved box also has its lowest z brought to 0.
        std::stable_sort(records.begin(), records.end(),
                         [](const Record& a, const Record& b) { return a.box.min[0] < b.box.min[0]; });
        double cursorX = records[0].box.max[0];
        for (std::size_t i = 1; i < records.size(); ++i) {
            const Box& b = records[i].box;
            cursorX += g_spacing;
            moves[i] = {cursorX - b.min[0], 0, -b.min[2]};
            cursorX += b.max[0] - b.min[0];
        }
    } else {
        // In a column the boxes go from the highest bottom edge down. Each box's bottom is set at
        // the previous bottom minus its own height and the spacing: a first bottom at 0, a spacing
        // of 100 and a height of 20 put the next box at y −120 to −100. z is matched to the first
        // box's bottom.
        std::stable_sort(records.begin(), records.end(),
                         [](const Record& a, const Record& b) { return a.box.min[1] > b.box.min[1]; });
        double cursorY = records[0].box.min[1];
        const double cursorZ = records[0].box.min[2];
        for (std::size_t i = 1; i < records.size(); ++i) {
            const Box& b = records[i].box;
            cursorY -= (b.max[1] - b.min[1]) + g_spacing;
            moves[i] = {0, cursorY - b.min[1], cursorZ - b.min[2]};
        }
    }
    // Record 0 is never moved, so the check starts at 1. Both the move vector and the moved entity
    // must be storable.
    for (std::size_t i = 1; i < records.size(); ++i)
        if (!storablePoint(moves[i].data()) || !storableAfter(records[i].entity.get(), moves[i].data())) {
            printText(L"\n排列后超出范围，未排列");
            return;
        }
    for (std::size_t i = 1; i < records.size(); ++i)
        moveBy(records[i].entity.get(), moves[i][0], moves[i][1], moves[i][2]);
}

// Lays every selected text along the nearest selected curve. Texts and curves are kept as ids, and
// the selection scope ends before any text is opened for write.
void cmdTextAlignCurve() {
    std::vector<IdCell> texts, curves;
    {
        ToolSelection selection;
        if (!selection.select(L"\n选择曲线和文本:")) return;
        for (long i = 0; i < selection.size(); ++i) {
            IdCell id(selection.idAt(i));
            if (!id) continue;
            OpenObject entity(OpenDbEntity(id.get(), false));
            if (!entity) continue;
            if (isKind(entity.get(), typeDbText)) texts.push_back(std::move(id));
            else if (isCurve(entity.get())) curves.push_back(std::move(id));
        }
    }
    if (texts.empty() || curves.empty()) return;
    // An argument given with the menu command picks the mode without a prompt. An unknown argument
    // gives U.
    std::wstring argument = lastMenuCommandArguments();
    trim(argument);
    if (!argument.empty()) {
        g_textMode = textModeOf(argument);
    } else {
        qbInitGet(0, L"U D CU CD");
        wchar_t prompt[160];
        std::swprintf(prompt, 160, L"\n文字最近点上[U]/文字最近点下[D]/文字中上[CU]/文字中下[CD]/ <%ls>: ",
                      kTextModeNames[g_textMode]);
        wchar_t keyword[DUNVALE_REPLY_CHARS] = {0};
        const int status = qbGetKword(prompt, keyword);
        if (status == DUNVALE_RTCAN) return;
        if (status == DUNVALE_RTNORM) g_textMode = textModeOf(keyword);
    }
    std::vector<ObjectIdHandle> curveIds;
    for (const IdCell& c : curves) curveIds.push_back(c.get());
    for (const IdCell& t : texts) {
        OpenObject text(OpenDbEntity(t.get(), true));
        // Curves are opened again read-only inside alignText for each text, so every text measures
        // against all curves.
        if (text) alignText(text.get(), curveIds, g_textMode);
    }
}

}  // namespace tessary
