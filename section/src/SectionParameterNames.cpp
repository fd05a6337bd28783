// The parameter names of the base section types in the order of their compact
// size text ("工字钢:200x100x7x11.4x9x4.5").
#include "SectionInternal.h"

#include <utility>
#include <vector>

// Returns the ordered parameter names of a base section type, or null for a type without a row.
// fromDefaultValueXml pairs the i-th "x"-separated piece of a size text with the i-th name here.
const std::vector<std::wstring>* parameterNamesOf(const std::wstring& type)
{
    // The table is a function-local static, so it is built once on the first call and the pointers
    // handed out stay valid afterwards.
    static const std::vector<std::pair<std::wstring, std::vector<std::wstring>>> table = {
        {L"矩形截面", {L"w", L"h"}},
        {L"角钢", {L"b1", L"b2", L"t", L"r", L"r1"}},
        {L"工字钢", {L"h", L"b", L"tw", L"t", L"r", L"r1"}},
        {L"槽钢", {L"h", L"b", L"tw", L"t", L"r", L"r1"}},
        {L"圆管", {L"d", L"t"}},
        {L"圆钢", {L"d"}},
        {L"热轧H型钢", {L"h", L"b", L"tw", L"t", L"r"}},
        {L"热轧T型钢", {L"h", L"b", L"tw", L"t", L"r"}},
        {L"矩形管", {L"w", L"h", L"t"}},
        {L"C型钢", {L"h", L"b", L"t"}},
        {L"卷边C型钢", {L"h", L"b", L"a", L"t"}},
        {L"卷边Z型钢", {L"h", L"b", L"a", L"t"}},
        {L"斜卷边Z型钢", {L"h", L"b", L"a", L"t"}},
        {L"焊接H型钢", {L"h", L"b1", L"b2", L"tw", L"tf1", L"tf2"}},
    };
    // A linear search over the fourteen rows in which the first exact match wins. The match is
    // case- and spelling-sensitive.
    for (const auto& row : table)
        if (row.first == type) return &row.second;
    return nullptr;
}

