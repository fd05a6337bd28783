/*
 * Holds one section region as a script value and answers the script's member reads and calls from
 * it. A region is built in one of two ways: from a declaration element, or from compact text such
 * as "Pipe:89x4", whose pieces are named by position. Both paths go through buildRegion, which
 * asks GeShapeFactory for the shape and then computes its properties. A member read looks first at
 * the common properties, then at the shape parameters of the region's class, then at the stored
 * values of an XML region. Copies share one region through shared_, and the region is freed when
 * the last copy lets go.
 */
#include "SectionVariant.h"

#include <cstring>
#include <map>
#include <vector>

#include "GeAngleIronRegion.h"
#include "GeC2ShapeRegion.h"
#include "GeCShapeRegion.h"
#include "GeCircleRegion.h"
#include "GeCommonRollingIShapeRegion.h"
#include "GePipeRegion.h"
#include "GeRectRegion.h"
#include "GeRollingHShape.h"
#include "GeShapeFactory.h"
#include "GeSlotWareRegion.h"
#include "GeTShapeRegion.h"
#include "GeTubeRegion.h"
#include "GeWeldHShape.h"
#include "GeXmlRegion.h"
#include "GeZ2ShapeRegion.h"
#include "GeZShapeRegion.h"
#include "SectionInternal.h"
#include "SectionProperties.h"
#include "morvask/TextFunctions.h"
#include "morvask/xExpression.h"
#include "os/codepage.h"

namespace {

using ParamMap = std::map<std::wstring, double>;

// Parameter names of each standard shape in the positional order of the
// compact size text.
const std::vector<std::wstring>& positionalNames(GeShapeType type)
{
    // Built once, on first use. For example, "Rect:200x100" gives w=200 and h=100, and
    // "WeldHShape" takes its six sizes in the order h, b1, b2, tw, tf1, tf2.
    static const std::map<GeShapeType, std::vector<std::wstring>> table = {
        {GeShapeType::Rect, {L"w", L"h"}},
        {GeShapeType::AngleIron, {L"b1", L"b2", L"t", L"r", L"r1"}},
        {GeShapeType::CommonRollingIShape, {L"h", L"b", L"tw", L"t", L"r", L"r1"}},
        {GeShapeType::SlotWare, {L"h", L"b", L"tw", L"t", L"r", L"r1"}},
        {GeShapeType::Pipe, {L"d", L"t"}},
        {GeShapeType::Circle, {L"d"}},
        {GeShapeType::RollingHShape, {L"h", L"b", L"tw", L"t", L"r"}},
        {GeShapeType::TShape, {L"h", L"b", L"tw", L"t", L"r"}},
        {GeShapeType::Tube, {L"w", L"h", L"t"}},
        {GeShapeType::CShape, {L"h", L"b", L"t"}},
        {GeShapeType::C2Shape, {L"h", L"b", L"a", L"t"}},
        {GeShapeType::ZShape, {L"h", L"b", L"a", L"t"}},
        {GeShapeType::Z2Shape, {L"h", L"b", L"a", L"t"}},
        {GeShapeType::WeldHShape, {L"h", L"b1", L"b2", L"tw", L"tf1", L"tf2"}},
    };
    // A type missing from the table gets this empty list, so none of its positional pieces is
    // named and the factory receives no parameters.
    static const std::vector<std::wstring> none;
    auto it = table.find(type);
    return it == table.end() ? none : it->second;
}

// Replaces the value's region by a new shape of the type text with the given
// parameters, and computes its properties. An unknown type leaves no region.
void buildRegion(SectionVariant& value, const std::wstring& typeText, const ParamMap& params)
{
    // The old region is let go first, so a failed build leaves no region rather than the previous
    // shape. Copies of the value keep their share of the old region.
    value.setRegion(nullptr);
    GeRegion* region = GeShapeFactory::Create(GeShapeFactory::TypeOf(typeText), params);
    if (!region) return;
    value.setRegion(region);
    // Runs on the stored region, so every later member read finds the computed properties.
    calcSectionProperties(*region);
}

// The shape parameters that the script sees as members, by region class.
bool shapeMember(GeRegion& region, const std::string& name, double& out)
{
    // Each entry points into the region itself, so a lookup reads the value the region holds at
    // that moment.
    struct Field {
        const char* name;
        double* value;
    };
    std::vector<Field> fields;
    // A region of none of these classes leaves the list empty, and every name misses.
    if (isRegionClass(region, "GeAngleIronRegion")) {
        // Script names do not match the field names here: "b1" reads B and "b2" reads b.
        auto& g = static_cast<GeAngleIronRegion&>(region);
        // The toe radius is offered as "r1" as well.
        fields = {{"b1", &g.B}, {"b2", &g.b}, {"t", &g.t}, {"r", &g.r}, {"r1", &g.r1}};
    } else if (isRegionClass(region, "GeSlotWareRegion")) {
        auto& g = static_cast<GeSlotWareRegion&>(region);
        fields = {{"h", &g.h}, {"b", &g.b}, {"tw", &g.tw}, {"t", &g.t}, {"r", &g.r}, {"r1", &g.r1}};
    } else if (isRegionClass(region, "GeC2ShapeRegion")) {
        auto& g = static_cast<GeC2ShapeRegion&>(region);
        fields = {{"h", &g.h}, {"b", &g.b}, {"a", &g.a}, {"t", &g.t}};
    } else if (isRegionClass(region, "GeCShapeRegion")) {
        auto& g = static_cast<GeCShapeRegion&>(region);
        fields = {{"h", &g.h}, {"b", &g.b}, {"t", &g.t}};
    } else if (isRegionClass(region, "GeTubeRegion")) {
        auto& g = static_cast<GeTubeRegion&>(region);
        fields = {{"w", &g.B}, {"h", &g.H}, {"t", &g.t}};
    } else if (isRegionClass(region, "GeRollingHShape")) {
        auto& g = static_cast<GeRollingHShape&>(region);
        // "b" reads the first flange width B1 and "t" reads tf1; there are no names for B2 or tf2
        // on this class.
        fields = {{"h", &g.H}, {"b", &g.B1}, {"t", &g.tf1}, {"tw", &g.tw}, {"r", &g.r}};
    } else if (isRegionClass(region, "GeWeldHShape")) {
        auto& g = static_cast<GeWeldHShape&>(region);
        fields = {{"h", &g.H},     {"b1", &g.B1},    {"b2", &g.B2},
                  {"tf1", &g.tf1}, {"tf2", &g.tf2}, {"tw", &g.tw}};
    } else if (isRegionClass(region, "GeCommonRollingIShapeRegion")) {
        auto& g = static_cast<GeCommonRollingIShapeRegion&>(region);
        fields = {{"h", &g.h}, {"b", &g.b}, {"t", &g.t}, {"tw", &g.tw}, {"r", &g.r}, {"r1", &g.r1}};
    } else if (isRegionClass(region, "GePipeRegion")) {
        auto& g = static_cast<GePipeRegion&>(region);
        fields = {{"d", &g.D}, {"t", &g.t}};
    } else if (isRegionClass(region, "GeRectRegion")) {
        auto& g = static_cast<GeRectRegion&>(region);
        fields = {{"h", &g.H}, {"w", &g.B}};
    } else if (isRegionClass(region, "GeCircleRegion")) {
        auto& g = static_cast<GeCircleRegion&>(region);
        fields = {{"d", &g.D}};
    } else if (isRegionClass(region, "GeTShapeRegion")) {
        auto& g = static_cast<GeTShapeRegion&>(region);
        fields = {{"h", &g.h}, {"b", &g.b}, {"tw", &g.tw}, {"t", &g.t}};
    } else if (isRegionClass(region, "GeZShapeRegion")) {
        auto& g = static_cast<GeZShapeRegion&>(region);
        fields = {{"h", &g.h}, {"b", &g.b}, {"a", &g.a}, {"t", &g.t}};
    } else if (isRegionClass(region, "GeZ2ShapeRegion")) {
        auto& g = static_cast<GeZ2ShapeRegion&>(region);
        fields = {{"h", &g.h}, {"b", &g.b}, {"a", &g.a}, {"t", &g.t}};
    }
    // Names are compared exactly, with case, and the first match wins.
    for (const Field& field : fields) {
        if (name == field.name) {
            out = *field.value;
            return true;
        }
    }
    return false;
}

// The standard properties that every region answers.
bool commonMember(const GeRegion& g, const std::string& name, double& out)
{
    // The table copies the values when it is built. Names for the X axis read y-coordinate fields
    // and the reverse: NeutralAxisX takes centroidY, and CntX takes plasticAxisY.
    const std::pair<const char*, double> members[] = {
        {"minX", g.minX},
        {"minY", g.minY},
        {"maxX", g.maxX},
        {"maxY", g.maxY},
        {"NeutralAxisX", g.centroidY},
        {"NeutralAxisY", g.centroidX},
        {"Peri", g.perimeter},
        {"Area", g.area},
        {"Ix", g.Ix},
        {"Iy", g.Iy},
        {"Wx1", g.WxTop},
        {"Wx2", g.WxBottom},
        {"Wy1", g.WyRight},
        {"Wy2", g.WyLeft},
        {"Ixy", g.Ixy},
        {"Alpha", g.principalAngle},
        {"Ix0", g.Imax},
        {"Iy0", g.Imin},
        {"CntX", g.plasticAxisY},
        {"CntY", g.plasticAxisX},
        {"Wpx", g.Zpx},
        {"Wpy", g.Zpy},
    };
    for (const auto& [member, value] : members) {
        if (name == member) {
            out = value;
            return true;
        }
    }
    return false;
}

}  // namespace

SectionVariant::SectionVariant(const std::wstring& name) : xVariant(name) {}

// The copy shares both the raw pointer and its owner, so Clone costs no region copy.
SectionVariant::SectionVariant(const SectionVariant& other)
    : xVariant(other), region(other.region), shared_(other.shared_)
{
}

SectionVariant::~SectionVariant() = default;

void SectionVariant::setRegion(GeRegion* newRegion)
{
    // Needed: reset with a pointer that is already owned would start a second, separate owner, and
    // the region would be deleted twice.
    if (newRegion == region) return;
    shared_.reset(newRegion);
    region = newRegion;
}

const char* SectionVariant::_ClassName() const { return "SectionVariant"; }

// Answers true only for the exact name "SectionVariant"; a null name gives false.
bool SectionVariant::IsKindOf(const char* className) const
{
    return className && std::strcmp(className, "SectionVariant") == 0;
}

xVariant* SectionVariant::Clone() const { return new SectionVariant(*this); }

std::wstring SectionVariant::toString() const
{
    // Without a region the value shows as "noname".
    if (!region) return L"noname";
    // Region names are stored narrow in GBK and are widened for the script.
    return os::from_gbk(region->GetName());
}

xVariant* SectionVariant::MemberData(const wchar_t* nameBegin, const wchar_t* nameEnd)
{
    // Without a region, every member reads as 0.
    if (!region) return new xReal(L"0", 0);
    const std::wstring wideName(nameBegin, nameEnd);
    // The name is narrowed to GBK because the member tables use narrow names; the wide form is
    // kept for the XML region's properties.
    const std::string name = os::to_gbk(wideName);
    double value = 0;
    // Common properties are checked first, so a shape parameter or stored value with the same name
    // is never reached.
    if (commonMember(*region, name, value)) return new xReal(L"", value);
    if (shapeMember(*region, name, value)) return new xReal(L"", value);
    if (isRegionClass(*region, "GeXmlRegion")) {
        const auto& props = static_cast<GeXmlRegion&>(*region).propValues;
        auto it = props.find(wideName);
        if (it != props.end()) {
            // A stored property is either a number or a text; a number becomes a real and a text
            // becomes a string.
            if (const double* number = std::get_if<double>(&it->second))
                return new xReal(L"", *number);
            return new xString(L"", std::get<std::wstring>(it->second));
        }
    }
    // An unknown name reads as 0 rather than failing the expression.
    return new xReal(L"", 0);
}

void SectionVariant::MemberFunc(const wchar_t* nameBegin, const wchar_t* nameEnd, xStack& stack,
                                int argCount)
{
    // Calls without arguments are left to the base class.
    if (argCount == 0) {
        xVariant::MemberFunc(nameBegin, nameEnd, stack, argCount);
        return;
    }
    const std::wstring name(nameBegin, nameEnd);
    const bool horizontal = name == L"Sx";
    // A call with another name, the wrong number of arguments, no region or an empty stack gives
    // an empty value.
    if (argCount != 1 || !region || !(horizontal || name == L"Sy") || stack.empty()) {
        stack.push(new xVariant(L""));
        return;
    }
    // The argument is held by xVariantPointer before it leaves the stack.
    xVariantPointer argument(stack.top());
    stack.pop(false);
    const double v = argument->toDouble();
    double result = 0;
    if (horizontal) {
        // The result is a times (order-1 value / a + v - centroidY). For example, with a=50, an
        // order-1 value of 250, v=10 and centroidY=5 it gives 50*(5+10-5)=500. When a is 0 or
        // less, a itself is returned.
        const double a = firstMomentAbove(*region, v, 0);
        result = a > 0 ? a * (firstMomentAbove(*region, v, 1) / a + v - region->centroidY) : a;
    } else {
        const double a = firstMomentRight(*region, v, 0);
        result = a > 0 ? a * (firstMomentRight(*region, v, 1) / a + v - region->centroidX) : a;
    }
    stack.push(new xReal(L"", result));
}

void sectionVariantFromXml(XmlNode& element, SectionVariant& value)
{
    // When varName is given it renames the value; otherwise the old name stays.
    const std::wstring& varName = attributeOf(element, L"varName");
    if (!varName.empty()) value.SetName(varName);
    const std::wstring type = attributeOf(element, L"type");
    // With no type the value is left as it was, including any region it already holds.
    if (type.empty()) return;
    ParamMap params;
    // Each child's element name is the parameter name. If two children share a name, the later one
    // wins.
    for (const XmlNode& child : element.children) {
        double number = 0;
        // A child that is not a number is left out: its parameter keeps the default.
        if (parseNumber(child.text, number)) params[child.name] = number;
    }
    buildRegion(value, type, params);
}

void createRegionByType(SectionVariant& value, const std::wstring& text)
{
    std::vector<std::wstring> parts;
    // For example, "Tube:200x100x5" splits into "Tube" and "200x100x5". Any part after the second
    // is ignored, and text without ':' leaves the value unchanged.
    split_vector(parts, text, L':', false);
    if (parts.size() < 2) return;
    std::vector<std::wstring> pieces;
    split_vector(pieces, parts[1], L'x', false);
    const auto& names = positionalNames(GeShapeFactory::TypeOf(parts[0]));
    ParamMap params;
    // Extra pieces beyond the type's names are dropped; missing pieces leave their parameters at
    // the default. For example, "Tube:200x100" sets w=200 and h=100, and t keeps its default.
    for (std::size_t i = 0; i < pieces.size() && i < names.size(); ++i) {
        double number = 0;
        // A piece that is not a number keeps the default of its parameter.
        if (parseNumber(pieces[i], number)) params[names[i]] = number;
    }
    buildRegion(value, parts[0], params);
}
