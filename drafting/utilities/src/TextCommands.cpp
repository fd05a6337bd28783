// Text editing commands: merge texts, add up their numbers, cut a text at
// picked points, copy a text with a number counted up, and count texts.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Dunvale.h"
#include "Morvask.h"
#include "EntityAccess.h"
#include "TextNumberDialog.h"
#include "TextNumbers.h"
#include "ToolCommandList.h"
#include "ToolCommands.h"
#include "os/number_text.h"

namespace tessary {

namespace {

// TextString is called first with no buffer to learn the length, then with a buffer one wider so
// the terminator fits. A size of zero or less gives an empty string.
std::wstring textString(DbObjectHandle text) {
    const int size = TextString(text, nullptr, 0);
    if (size <= 0) return std::wstring();
    std::vector<wchar_t> buffer(static_cast<std::size_t>(size) + 1, L'\0');
    TextString(text, buffer.data(), size + 1);
    return std::wstring(buffer.data());
}

// The width of a text in the style, height and width factor.
double textWidth(ObjectIdHandle style, double height, double widthFactor, const std::wstring& text) {
    double width = 0, h = 0;
    // Only the width is returned; the height that comes back with it is dropped.
    qbGetTextExtentsById(style, height, widthFactor, text.c_str(), &width, &h);
    return width;
}

// An entity is opened for write, paired with the left edge of its extents, which is the sort key.
// It stays open until the last loop of the merge.
struct MergeRecord {
    DbObjectHandle text;
    double minX;
};

}  // namespace

void cmdSingleLineTextMerge() {
    ToolSelection selection;
    if (!selection.select(L"\n选择文本:")) return;
    std::vector<MergeRecord> records;
    for (long i = 0, n = selection.size(); i < n; ++i) {
        IdCell id(selection.idAt(i));
        if (!id.get()) continue;
        // The text is opened for write because it may later have its string set or be erased.
        DbObjectHandle text = OpenDbEntity(id.get(), true);
        if (!text) continue;
        double min[3], max[3];
        // Only texts whose extents can be read are kept. Anything else is closed at once, so every
        // record still open is closed exactly once at the end.
        if (IsKindOf(text, typeDbText) && EntityGeomExtents(text, min, max)) records.push_back({text, min[0]});
        else CloseDbObject(text);
    }
    selection.release();
    // With fewer than two texts nothing is merged, but the records are still closed below.
    if (records.size() >= 2) {
        // A stable sort keeps texts with equal left edges in selection order.
        std::stable_sort(records.begin(), records.end(),
                         [](const MergeRecord& a, const MergeRecord& b) { return a.minX < b.minX; });
        DbObjectHandle target = nullptr;
        std::wstring merged;
        // Empty texts are skipped, so the leftmost non-empty text becomes the target. For example,
        // "" at x=0, "A" at x=5 and "B" at x=9 give the target "A" with the string "AB"; the "B"
        // text is erased and the empty one is left as it was.
        for (const MergeRecord& r : records) {
            const std::wstring s = textString(r.text);
            if (s.empty()) continue;
            if (!target) {
                target = r.text;
                merged = s;
            } else {
                merged += s;
                EraseDbObject(r.text);
            }
        }
        if (target) TextSetString(target, merged.c_str());
    }
    // Every record is closed here, erased ones and the target alike, and the target only after its
    // string has been set.
    for (const MergeRecord& r : records) CloseDbObject(r.text);
}

void cmdTextAccumulate() {
    ToolSelection selection;
    if (!selection.select(L"\n选择文本:")) return;
    double sum = 0;
    DbObjectHandle clone = nullptr;
    for (long i = 0, n = selection.size(); i < n; ++i) {
        IdCell id(selection.idAt(i));
        // Opened read-only: the texts are only read, and a clone carries the result.
        OpenedEntity text(id.get(), false);
        if (!text || !IsKindOf(text.get(), typeDbText)) continue;
        // A text that is not a number counts as 0.
        sum += lexical_cast<double>(textString(text.get()), 0.0);
        // The first text found is cloned as the template, so the sum text takes that text's style,
        // height and alignment.
        if (!clone) clone = DbObjectClone(text.get());
    }
    selection.release();
    if (!clone) return;
    // A sum past the range of numbers (1e308 + 1e308) or of texts that are
    // not finite ("inf", "nan") has no number to write. The sum is written as
    // a drawing shows numbers: 1.1 and 2.2 give 3.3.
    const std::optional<std::wstring> sumText = os::shortest_wtext(sum);
    if (!sumText) {
        printText(L"\n合计超出范围，未生成文本");
        // The clone is in no database, so on any early exit it must be freed here.
        FreeDbObject(clone);
        return;
    }
    TextSetString(clone, sumText->c_str());
    double point[3];
    if (askPoint(nullptr, L"\n插入点：", point) != DUNVALE_RTNORM) {
        FreeDbObject(clone);
        return;
    }
    ucsToWcs(point);
    // A default-aligned text is placed by its position and any other by its alignment point, so
    // the picked point is set on whichever of the two the text uses.
    if (TextIsDefaultAlignment(clone)) TextSetPosition(clone, point);
    else TextSetAlignmentPoint(clone, point);
    AppendEntityToCurDbs1(clone);
}

void cmdPointsSplitText() {
    ToolSelection selection;
    if (!selection.select(L"\n选择文本:")) return;
    std::vector<std::array<double, 3>> points;
    for (;;) {
        double point[3];
        // Each prompt rubber-bands from the last point taken, in the user's coordinates.
        const int status =
            askPoint(points.empty() ? nullptr : points.back().data(), L"\n选取文本上的点：", point);
        // Cancel drops the whole command. Any other status that is not a point ends point entry
        // and goes on with the points taken so far.
        if (status == DUNVALE_RTCAN) return;
        if (status != DUNVALE_RTNORM) break;
        points.push_back({point[0], point[1], point[2]});
    }
    if (points.empty()) return;
    // Points are turned into world coordinates only after entry, because the rubber-band base
    // above needs them in the user's.
    for (auto& p : points) ucsToWcs(p.data());
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });

    for (long i = 0, n = selection.size(); i < n; ++i) {
        IdCell id(selection.idAt(i));
        OpenedEntity text(id.get(), true);
        if (!text || !IsKindOf(text.get(), typeDbText)) continue;
        double min[3], max[3];
        if (!EntityGeomExtents(text.get(), min, max)) continue;
        // Only texts whose rotation has a cosine of 1 (within 1e-6) are cut. For these the
        // character widths run along world X, which the points are compared against.
        if (std::fabs(std::cos(TextRotation(text.get())) - 1) > 1e-6) continue;
        const std::wstring s = textString(text.get());
        if (s.empty()) continue;
        ObjectIdHandle style = TextTextStyle(text.get());
        if (!style) continue;
        IdCell styleCell(style);
        const double height = TextHeight(text.get()), factor = TextWidthFactor(text.get());
        // This gives the width of the first k characters of the text, measured from its left
        // extent.
        auto prefixWidth = [&](std::size_t k) { return textWidth(style, height, factor, s.substr(0, k)); };
        std::vector<std::size_t> cuts;
        // Character j spans from the width of the first j characters to the width of the first
        // j+1. A point inside that span, and within the text's height, starts a new piece at j.
        // With four characters each 1 wide and the left edge at 0, a point at x=2.5 gives a cut at
        // 2: "AB" | "CD". j starts at 1, so a point on the first character cuts nothing. Cuts come
        // out ascending with no repeats.
        for (std::size_t j = 1; j < s.size(); ++j) {
            const double from = min[0] + prefixWidth(j), to = min[0] + prefixWidth(j + 1);
            for (const auto& p : points)
                if (p[1] >= min[1] && p[1] <= max[1] && p[0] >= from && p[0] <= to) {
                    cuts.push_back(j);
                    break;
                }
        }
        if (cuts.empty()) continue;
        double position[3];
        TextPosition(text.get(), position);
        // The original text keeps the first piece; each later piece becomes a clone.
        TextSetString(text.get(), s.substr(0, cuts[0]).c_str());
        // Clones are laid left to right from the text's position, each one advancing x by its own
        // width.
        double x = position[0] + prefixWidth(cuts[0]);
        for (std::size_t k = 0; k < cuts.size(); ++k) {
            const std::size_t end = k + 1 < cuts.size() ? cuts[k + 1] : s.size();
            const std::wstring piece = s.substr(cuts[k], end - cuts[k]);
            DbObjectHandle clone = DbObjectClone(text.get());
            if (!clone) continue;
            TextSetString(clone, piece.c_str());
            // Both alignment modes are reset to 0 so that the position set next is where the piece
            // is drawn.
            TextSetVerticalMode(clone, 0);
            TextSetHorizontalMode(clone, 0);
            const double at[3] = {x, position[1], position[2]};
            TextSetPosition(clone, at);
            AppendEntityToCurDbs1(clone);
            x += textWidth(style, height, factor, piece);
        }
        // The text is closed and opened again so that its extents are read after the shorter
        // string has taken effect.
        text.close();
        // The shortened text keeps the place where its first letter was drawn.
        OpenedEntity again(id.get(), true);
        double newMin[3], newMax[3];
        if (again && EntityGeomExtents(again.get(), newMin, newMax)) {
            // The move is the old lower corner minus the new one.
            const double shift[3] = {min[0] - newMin[0], min[1] - newMin[1], min[2] - newMin[2]};
            if (MatrixHandle matrix = CreateMatrix(nullptr)) {
                MatrixSetToTranslation(matrix, shift);
                EntityTransformBy(again.get(), matrix);
                FreeMatrix(matrix);
            }
        }
    }
}

void cmdTextNumberAccumulate() {
    ToolSelection selection;
    if (!selection.select(L"\n选择参考文字:")) return;
    double reference[3];
    // Each copy is moved by the vector from this reference point to its insertion point.
    if (askPoint(nullptr, L"\n参考点:", reference) != DUNVALE_RTNORM) return;
    ucsToWcs(reference);
    // Only the first selected entity is used as the reference.
    IdCell id(selection.idAt(0));
    selection.release();
    // The reference text is kept open through the whole insertion loop and cloned on each round.
    OpenedEntity text(id.get(), true);
    if (!text || !IsKindOf(text.get(), typeDbText)) return;
    const std::wstring s = textString(text.get());
    if (s.empty()) return;
    const std::vector<std::pair<int, int>> spans = digitRuns(s);
    if (spans.empty()) {
        qbPrintf(L"\n参考文本中未找到数字。");
        return;
    }
    CTextNumAccuDlg dialog(s, spans);
    // Closing the dialog any way but OK ends the command before anything is inserted.
    if (dialog.runModal() != ui::kIdOk) return;
    double point[3];
    while (askPoint(nullptr, L"\n插入点:", point) == DUNVALE_RTNORM) {
        ucsToWcs(point);
        DbObjectHandle clone = DbObjectClone(text.get());
        if (!clone) continue;
        // The counter advances before the text is built, so the first copy carries the reference
        // number plus one step. With "A12" and a step of 1, the copies read A13, A14 and so on.
        TextSetString(clone, nextNumberedText(dialog).c_str());
        const double shift[3] = {point[0] - reference[0], point[1] - reference[1], point[2] - reference[2]};
        if (MatrixHandle matrix = CreateMatrix(nullptr)) {
            MatrixSetToTranslation(matrix, shift);
            EntityTransformBy(clone, matrix);
            FreeMatrix(matrix);
        }
        AppendEntityToCurDbs1(clone);
    }
}

void cmdTextStatistics() {
    ToolSelection selection;
    if (!selection.select(L"\n选择文本:")) return;
    // The map sorts by text, so the result lines are listed in string order.
    std::map<std::wstring, int> tally;
    double height = 0;
    ObjectIdHandle style = nullptr;
    for (long i = 0, n = selection.size(); i < n; ++i) {
        IdCell id(selection.idAt(i));
        OpenedEntity text(id.get(), false);
        if (!text || !IsKindOf(text.get(), typeDbText)) continue;
        std::wstring value = textString(text.get());
        // Texts are trimmed first, so " A" and "A" count as the same value.
        trim(value);
        if (value.empty()) continue;
        ++tally[value];
        // This holds for every text until a second distinct value turns up. Height and style
        // therefore come from the last text seen before then, and the style taken earlier is freed
        // on each replacement.
        if (tally.size() == 1) {
            height = TextHeight(text.get());
            if (style) FreeObjectId(style);
            style = TextTextStyle(text.get());
        }
    }
    selection.release();
    IdCell styleCell(style);
    if (tally.empty()) {
        qbPrintf(L"\n未找到!");
        return;
    }
    double point[3];
    if (askPoint(nullptr, L"\n结果插入点:", point) != DUNVALE_RTNORM) return;
    ucsToWcs(point);
    for (const auto& [value, count] : tally) {
        const std::wstring line = value + L":" + std::to_wstring(count);
        if (DbObjectHandle text = TextCreate2(point, line.c_str(), style ? style : nullObjectId, height, 0))
            AppendEntityToCurDbs1(text);
        // Lines step downward by twice the text height.
        point[1] -= 2 * height;
    }
}

}  // namespace tessary
