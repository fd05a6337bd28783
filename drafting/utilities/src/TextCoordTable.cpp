// The text coordinate table: numbered point labels listed with their
// coordinates relative to a base point, in a table sorted by number.
#include <cmath>
#include <map>
#include <string>

#include "Dunvale.h"
#include "EntityAccess.h"
#include "TextNumbers.h"
#include "ToolCommandList.h"
#include "ToolCommands.h"
#include "os/number_text.h"

namespace tessary {

namespace {

// Coordinates of a label, keyed in the maps below by the label's leading number.
struct Point {
    double x = 0, y = 0, z = 0;
};

// Values within 0.0001 of zero become exactly 0, so tiny leftovers print as 0.
double zeroSmall(double v) { return std::fabs(v) < 0.0001 ? 0.0 : v; }

void appendLine(double x0, double y0, double z0, double x1, double y1, double z1) {
    const double a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
    if (DbObjectHandle line = LineCreate(a, b)) AppendEntityToCurDbs1(line);
}

void appendText(double x, double y, double z, const std::wstring& value) {
    const double at[3] = {x, y, z};
    if (DbObjectHandle text = TextCreate2(at, value.c_str(), nullObjectId, 0, 0)) AppendEntityToCurDbs1(text);
}

}  // namespace

// Returns an empty string when the value cannot be written with one decimal.
std::wstring formatOneDecimal(double value) {
    return os::decimal_wtext(value, os::Decimals{1}).value_or(std::wstring());
}

// Makes a throwaway text with height 0, appends it so it takes a height in the drawing, reads that
// height and erases the text. Returns 0 if creating, appending or opening fails.
double defaultTextHeight() {
    const double origin[3] = {0, 0, 0};
    DbObjectHandle text = TextCreate2(origin, L"AAA", nullObjectId, 0, 0);
    if (!text) return 0;
    ObjectIdHandle id = AppendEntityToCurDbs2(text);
    if (!id) return 0;
    double height = 0;
    if (DbObjectHandle opened = OpenDbObject(id, true)) {
        height = TextHeight(opened);
        EraseDbObject(opened);
        CloseDbObject(opened);
    }
    FreeObjectId(id);
    return height;
}

void cmdTextCoordTable() {
    ToolSelection selection;
    if (!selection.select(L"\n选择文本:", false)) return;
    // Keyed by the leading integer of each text, so a text with no leading number counts as 0.
    // emplace keeps the first text seen for a repeated number.
    std::map<int, Point> labels;
    for (long i = 0, n = selection.size(); i < n; ++i) {
        ObjectIdHandle id = selection.idAt(i);
        if (!id) continue;
        DbObjectHandle object = OpenDbObject(id, false);
        FreeObjectId(id);
        if (!object) continue;
        if (IsKindOf(object, typeDbText)) {
            // Text longer than the 1024-character buffer is read only in part.
            wchar_t contents[1024] = {0};
            TextString(object, contents, 1024);
            double p[3];
            TextPosition(object, p);
            labels.emplace(leadingInteger(contents), Point{zeroSmall(p[0]), zeroSmall(p[1]), zeroSmall(p[2])});
        }
        CloseDbObject(object);
    }
    selection.release();
    if (labels.empty()) return;

    double base[3];
    if (askPoint(nullptr, L"\n输入文本基点：", base) != DUNVALE_RTNORM) return;
    ucsToWcs(base);
    std::map<int, Point> relative;
    for (const auto& [key, p] : labels)
        relative[key] = {zeroSmall(p.x - base[0]), zeroSmall(p.y - base[1]), zeroSmall(p.z - base[2])};

    double T[3];
    if (askPoint(nullptr, L"\n输入表格基点：", T) != DUNVALE_RTNORM) return;
    ucsToWcs(T);
    const double h = defaultTextHeight();

    // Each column is as wide as the text height times the character count of its longest entry.
    // For example, "-12.5" with h=2.5 gives 12.5.
    double W[4] = {0, 0, 0, 0};
    for (const auto& [key, p] : relative) {
        const std::wstring texts[4] = {std::to_wstring(key), formatOneDecimal(p.x), formatOneDecimal(p.y),
                                       formatOneDecimal(p.z)};
        for (int c = 0; c < 4; ++c) W[c] = std::max(W[c], h * static_cast<double>(texts[c].size()));
    }
    const double total = W[0] + W[1] + W[2] + W[3];
    // R is the top-left corner of the current row; each row is 2h tall.
    double R[3] = {T[0], T[1], T[2]};
    for (const auto& [key, p] : relative) {
        appendLine(R[0], R[1], R[2], R[0] + total, R[1], R[2]);
        // Texts sit 1.5h below the row's top line and are indented 0.2h from each column's left
        // edge.
        const double y = R[1] - 1.5 * h;
        double x = R[0] + 0.2 * h;
        const std::wstring texts[4] = {std::to_wstring(key), formatOneDecimal(p.x), formatOneDecimal(p.y),
                                       formatOneDecimal(p.z)};
        for (int c = 0; c < 4; ++c) {
            appendText(x, y, R[2], texts[c]);
            x += W[c];
        }
        R[1] -= 2 * h;
    }
    // This is the left border, from the table's top corner down to the bottom of the last row.
    appendLine(T[0], T[1], T[2], R[0], R[1], R[2]);
    double offset = 0;
    for (int c = 0; c < 4; ++c) {
        offset += W[c];
        // This is the vertical line at the right edge of column c.
        appendLine(T[0] + offset, T[1], T[2], R[0] + offset, R[1], R[2]);
    }
    // This closes the table with a line under the last row.
    appendLine(R[0], R[1], R[2], R[0] + total, R[1], R[2]);
}

}  // namespace tessary
