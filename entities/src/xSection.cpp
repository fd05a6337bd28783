// The section script value.

#include "xSection.h"

#include <cstring>
#include <string>

namespace {

// Other names scripts use for a section's parameters, by section type.
struct ParamAlias {
    // The section type the row applies to, compared with sec.type.
    const wchar_t* type;
    // The name a script asks for.
    const wchar_t* name;
    // The key looked up in sec.params when that name is asked for.
    const wchar_t* param;
};

// Rows are scanned in order, and MemberData uses only the first row whose type and name both
// match.
const ParamAlias kAliases[] = {
    {L"等边角钢", L"B", L"b1"},    {L"不等边角钢", L"B", L"b1"},  {L"角钢", L"B", L"b1"},
    {L"等边角钢", L"b", L"b2"},    {L"不等边角钢", L"b", L"b2"},  {L"角钢", L"b", L"b2"},
    {L"方管", L"b", L"h"},         {L"矩形管", L"b", L"h"},       {L"方管", L"a", L"w"},
    {L"矩形管", L"a", L"w"},       {L"热轧H型钢", L"tf1", L"t"},  {L"热轧H型钢", L"tf2", L"t"},
    {L"热轧H型钢", L"t1", L"t"},   {L"热轧H型钢", L"t2", L"t"},   {L"焊接H型钢", L"b", L"b1"},
    {L"焊接H型钢", L"t1", L"tf1"}, {L"焊接H型钢", L"t2", L"tf2"}, {L"螺旋焊管", L"D", L"d"},
    {L"直缝焊管", L"D", L"d"},     {L"无缝管", L"D", L"d"},       {L"圆管", L"D", L"d"},
    {L"钢板", L"t", L"h"},         {L"方钢", L"t", L"h"},         {L"钢板", L"b", L"w"},
    {L"方钢", L"b", L"w"},         {L"钢板", L"B", L"w"},         {L"方钢", L"B", L"w"},
    {L"圆钢", L"D", L"d"},
};

// A missing property, or one that is not a number, reads as 0.
double numberProperty(const section& record, const wchar_t* name) {
    const auto found = record.props.find(name);
    if (found == record.props.end()) return 0;
    const double* value = std::get_if<double>(&found->second.value);
    return value ? *value : 0;
}

// A parameter as a new value: a number or a copy of a nested section.
xVariant* paramValue(const section::Param& param) {
    // A number becomes an unnamed real. Anything else is taken as a nested section, and its
    // contents are copied into a new xSection. The caller owns the returned object either way.
    if (const double* number = std::get_if<double>(&param)) return new xReal(std::wstring(), *number);
    auto* nested = new xSection();
    nested->sec = *std::get<NestedSection>(param);
    return nested;
}

}  // namespace

xSection::xSection(const std::wstring& name) : xVariant(name) {}
xSection::xSection(const xSection& other) = default;

// The self-assignment check avoids copying sec onto itself.
xSection& xSection::operator=(const xSection& other) {
    if (this != &other) {
        xVariant::operator=(other);
        sec = other.sec;
    }
    return *this;
}

xSection::~xSection() = default;

const char* xSection::_ClassName() const { return "xSection"; }

// Only the exact class name matches, and a null name returns false.
bool xSection::IsKindOf(const char* className) const {
    return className && std::strcmp(className, _ClassName()) == 0;
}

xVariant* xSection::Clone() const { return new xSection(*this); }

std::wstring xSection::toString() const { return sec.name; }

// The lookup order is the four fixed names, then sec.props, then sec.params, then the alias table.
// A property therefore hides a parameter with the same name. Every path returns a new object, with
// 0 when nothing matches.
xVariant* xSection::MemberData(const wchar_t* nameBegin, const wchar_t* nameEnd) {
    // A section with no type answers 0 to every name.
    if (sec.type.empty()) return new xReal(std::wstring(), 0);
    const std::wstring name(nameBegin, nameEnd);
    const std::string narrow = to_multibyte(name);
    if (narrow == "secType") return new xString(std::wstring(), sec.type);
    if (narrow == "secName") return new xString(std::wstring(), sec.name);
    // A missing MinX or MinY gives a 0 coordinate.
    if (narrow == "minXY")
        return new xPoint(std::wstring(), numberProperty(sec, L"MinX"), numberProperty(sec, L"MinY"), 0);
    if (narrow == "maxXY")
        return new xPoint(std::wstring(), numberProperty(sec, L"MaxX"), numberProperty(sec, L"MaxY"), 0);

    if (const auto property = sec.props.find(name); property != sec.props.end()) {
        if (const double* number = std::get_if<double>(&property->second.value))
            return new xReal(std::wstring(), *number);
        // Any property that is not a number is read as text.
        return new xString(std::wstring(), std::get<std::wstring>(property->second.value));
    }
    if (const auto param = sec.params.find(name); param != sec.params.end())
        return paramValue(param->second);
    for (const ParamAlias& alias : kAliases) {
        if (sec.type != alias.type || name != alias.name) continue;
        if (const auto param = sec.params.find(alias.param); param != sec.params.end())
            return paramValue(param->second);
        // Once the first matching row's parameter is missing, no later row is tried and the answer
        // falls through to 0.
        break;
    }
    return new xReal(std::wstring(), 0);
}

