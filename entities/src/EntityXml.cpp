// The entity XML form: one element per entity, its kind in the element name,
// its members in attributes. Numbers are written with lexical_cast; layers and
// texts, which may hold any character, in Base64.
#include <initializer_list>
#include <locale>
#include <sstream>

#include "morvask/TextFunctions.h"
#include "morvask/XmlNode.h"
#include "qbCurve.h"
#include "qbDimension.h"
#include "qbEntity.h"
#include "qbHatch.h"
#include "qbPoint.h"
#include "qbText.h"

namespace {

// Writes a real attribute as lexical_cast text. The read side parses it back with readNumber
// (through readFields) or with lexical_cast for drawingScale.
void put(XmlNode& node, const wchar_t* name, double value) {
    node.SetProperty(name, lexical_cast<std::wstring>(value));
}

void putInt(XmlNode& node, const wchar_t* name, int value) {
    node.SetProperty(name, lexical_cast<std::wstring>(value));
}

// The three coordinates go under names the caller chooses, so one helper serves a point (x, y, z),
// line and dimension ends (x1..z3), a circle centre (centerX..centerZ) and an angular dimension
// centre (cx..cz).
void putPoint(XmlNode& node, const wchar_t* x, const wchar_t* y, const wchar_t* z, const GeVecPt3D& p) {
    put(node, x, p.x);
    put(node, y, p.y);
    put(node, z, p.z);
}

// An empty text writes no attribute. readText then keeps the member as it was, so an empty text
// and a missing attribute read back alike.
void putText(XmlNode& node, const std::wstring& text) {
    if (!text.empty()) node.SetProperty(L"text", to_base64(text));
}

// The longest leading number after blanks, in the classic locale; false (and
// the target untouched) when none can be read.
template <class T>
void readNumber(const std::wstring& value, T& target) {
    // The classic locale makes '.' the decimal point whatever the global locale is. Leading blanks
    // are skipped and reading stops at the first character that cannot continue the number. For
    // example, "12.5mm" gives 12.5, an int target given "3.7" gets 3, and "abc" fails the
    // extraction so the target keeps its value.
    std::wistringstream in(value);
    in.imbue(std::locale::classic());
    T number{};
    if (in >> number) target = number;
}

// Pairs an attribute name with the member it fills. The pointers only need to live for one
// readFields call, which the braced lists built at each call site do.
struct RealField {
    const wchar_t* name;
    double* target;
};
struct IntField {
    const wchar_t* name;
    int* target;
};

// Walks every attribute of the node and reads those whose names are listed.
void readFields(const XmlNode& node, std::initializer_list<RealField> reals,
                std::initializer_list<IntField> ints = {}) {
    // Each attribute is compared with every listed name. A listed name that the node lacks leaves
    // its target unchanged, so a partial node keeps the entity's current values for the rest.
    for (const auto& [name, value] : node.properties) {
        for (const RealField& f : reals)
            if (name == f.name) readNumber(value, *f.target);
        for (const IntField& f : ints)
            if (name == f.name) readNumber(value, *f.target);
    }
}

void readText(const XmlNode& node, std::wstring& text) {
    // An empty value counts as absent and keeps the current text. Otherwise the value is taken as
    // Base64 and decoded.
    const std::wstring& value = node.GetProperty(L"text");
    if (!value.empty()) text = from_base64(value);
}

}  // namespace

// ---- qbEntity ---------------------------------------------------------------

void qbEntity::toXmlNode(XmlNode& node) const {
    // The colour text written here is read back by color.Set. The layer goes under the attribute
    // "group", in Base64 because it may hold any character.
    node.SetProperty(L"color", color.ToString(false));
    put(node, L"drawingScale", drawingScale);
    if (!layer.empty()) node.SetProperty(L"group", to_base64(layer));
}

void qbEntity::fromXmlNode(const XmlNode& node) {
    // Each member is read only when its attribute is present, so a node that lacks one leaves that
    // member as it was.
    if (node.HasProperty(L"color")) color.Set(node.GetProperty(L"color"));
    if (node.HasProperty(L"drawingScale"))
        drawingScale = lexical_cast<double>(node.GetProperty(L"drawingScale"), drawingScale);
    const std::wstring& group = node.GetProperty(L"group");
    if (!group.empty()) layer = from_base64(group);
}

// ---- qbPoint ----------------------------------------------------------------

void qbPoint::toXmlNode(XmlNode& node) const {
    // The node is named before the base writes its attributes; qbEntity::toXmlNode sets no name.
    node.name = L"point";
    qbEntity::toXmlNode(node);
    putPoint(node, L"x", L"y", L"z", *this);
    putInt(node, L"pointStyle", pointStyle);
    put(node, L"pointSize", pointSize);
}

void qbPoint::fromXmlNode(const XmlNode& node) {
    qbEntity::fromXmlNode(node);
    readFields(node, {{L"x", &x}, {L"y", &y}, {L"z", &z}, {L"pointSize", &pointSize}},
               {{L"pointStyle", &pointStyle}});
}

// ---- qbCurve ----------------------------------------------------------------

void qbCurve::toXmlNode(XmlNode& node) const {
    // Gives no node name; each curve kind sets its own name before calling this.
    qbEntity::toXmlNode(node);
    put(node, L"startWidth", startWidth);
    put(node, L"endWidth", endWidth);
    put(node, L"width", width);
    putInt(node, L"curveStyle", curveStyle);
}

void qbCurve::fromXmlNode(const XmlNode& node) {
    qbEntity::fromXmlNode(node);
    readFields(node, {{L"startWidth", &startWidth}, {L"endWidth", &endWidth}, {L"width", &width}},
               {{L"curveStyle", &curveStyle}});
}

// ---- qbLine -----------------------------------------------------------------

void qbLine::toXmlNode(XmlNode& node) const {
    node.name = L"line";
    // Line ends use x1..z2, the same names a dimension uses for its first two points.
    qbCurve::toXmlNode(node);
    putPoint(node, L"x1", L"y1", L"z1", startPoint);
    putPoint(node, L"x2", L"y2", L"z2", endPoint);
}

void qbLine::fromXmlNode(const XmlNode& node) {
    qbCurve::fromXmlNode(node);
    readFields(node, {{L"x1", &startPoint.x}, {L"y1", &startPoint.y}, {L"z1", &startPoint.z},
                      {L"x2", &endPoint.x}, {L"y2", &endPoint.y}, {L"z2", &endPoint.z}});
}

// ---- qbCircle2d -------------------------------------------------------------

void qbCircle2d::toXmlNode(XmlNode& node) const {
    node.name = L"circle";
    // The circle writes its name first. An arc calling this afterwards must rename the node.
    qbCurve::toXmlNode(node);
    putPoint(node, L"centerX", L"centerY", L"centerZ", center);
    put(node, L"radius", radius);
}

void qbCircle2d::fromXmlNode(const XmlNode& node) {
    qbCurve::fromXmlNode(node);
    readFields(node, {{L"centerX", &center.x}, {L"centerY", &center.y}, {L"centerZ", &center.z},
                      {L"radius", &radius}});
}

// ---- qbArc2d ----------------------------------------------------------------

void qbArc2d::toXmlNode(XmlNode& node) const {
    qbCircle2d::toXmlNode(node);
    // This must come after qbCircle2d::toXmlNode, which names the node "circle"; set any earlier,
    // the name would be overwritten.
    node.name = L"arc";
    // The form carries an arc by its three points only: an arc defined by
    // centre, radius and angles writes the points these give.
    GeVecPt3D first = firstPoint, second = secondPoint, third = thirdPoint;
    // For an arc given by angles, the three points are computed into local copies, so the const
    // arc's own point members stay as they are.
    if (!isThreePoint) GetThreePointsFromAngles(first, second, third);
    putPoint(node, L"x1", L"y1", L"z1", first);
    putPoint(node, L"x2", L"y2", L"z2", second);
    putPoint(node, L"x3", L"y3", L"z3", third);
}

void qbArc2d::fromXmlNode(const XmlNode& node) {
    qbCircle2d::fromXmlNode(node);
    // The form carries only the three points, so a read arc is always three-point. The centre and
    // radius read by qbCircle2d::fromXmlNode are also kept as read.
    isThreePoint = true;
    readFields(node, {{L"x1", &firstPoint.x}, {L"y1", &firstPoint.y}, {L"z1", &firstPoint.z},
                      {L"x2", &secondPoint.x}, {L"y2", &secondPoint.y}, {L"z2", &secondPoint.z},
                      {L"x3", &thirdPoint.x}, {L"y3", &thirdPoint.y}, {L"z3", &thirdPoint.z}});
}

// ---- qbText -----------------------------------------------------------------

void qbText::toXmlNode(XmlNode& node) const {
    node.name = L"text";
    qbEntity::toXmlNode(node);
    putPoint(node, L"x", L"y", L"z", position);
    put(node, L"angle", angle);
    put(node, L"textHeight", textHeight);
    put(node, L"textWidthFactor", textWidthFactor);
    putInt(node, L"hAlignment", hAlignment);
    putInt(node, L"vAlignment", vAlignment);
    put(node, L"maxWidth", maxWidth);
    // The text goes last and only when non-empty, in Base64.
    putText(node, text);
}

void qbText::fromXmlNode(const XmlNode& node) {
    qbEntity::fromXmlNode(node);
    readFields(node,
               {{L"x", &position.x}, {L"y", &position.y}, {L"z", &position.z}, {L"angle", &angle},
                {L"textHeight", &textHeight}, {L"textWidthFactor", &textWidthFactor},
                {L"maxWidth", &maxWidth}},
               {{L"hAlignment", &hAlignment}, {L"vAlignment", &vAlignment}});
    readText(node, text);
}

// ---- qbDimLength, qbDimAng --------------------------------------------------

namespace {

// The members both dimension kinds hold under the same names: the three
// points, the text size, the decimals and the text.
template <class Dim>
void putDimension(XmlNode& node, const Dim& dim) {
    // The two kinds add their own members around this: qbDimLength writes dimType after it, and
    // qbDimAng writes its centre under cx, cy, cz before it.
    putPoint(node, L"x1", L"y1", L"z1", dim.startPoint);
    putPoint(node, L"x2", L"y2", L"z2", dim.endPoint);
    putPoint(node, L"x3", L"y3", L"z3", dim.dimPoint);
    put(node, L"textHeight", dim.textHeight);
    put(node, L"textWidthFactor", dim.textWidthFactor);
    putInt(node, L"dimDec", dim.dimDec);
    putText(node, dim.text);
}

template <class Dim>
void readDimension(const XmlNode& node, Dim& dim) {
    readFields(node,
               {{L"x1", &dim.startPoint.x}, {L"y1", &dim.startPoint.y}, {L"z1", &dim.startPoint.z},
                {L"x2", &dim.endPoint.x}, {L"y2", &dim.endPoint.y}, {L"z2", &dim.endPoint.z},
                {L"x3", &dim.dimPoint.x}, {L"y3", &dim.dimPoint.y}, {L"z3", &dim.dimPoint.z},
                {L"textHeight", &dim.textHeight}, {L"textWidthFactor", &dim.textWidthFactor}},
               {{L"dimDec", &dim.dimDec}});
    readText(node, dim.text);
}

}  // namespace

void qbDimLength::toXmlNode(XmlNode& node) const {
    node.name = L"dimLen";
    qbEntity::toXmlNode(node);
    putDimension(node, *this);
    putInt(node, L"dimType", dimType);
}

void qbDimLength::fromXmlNode(const XmlNode& node) {
    qbEntity::fromXmlNode(node);
    readDimension(node, *this);
    // An empty real list makes this pass read dimType alone.
    readFields(node, {}, {{L"dimType", &dimType}});
}

void qbDimAng::toXmlNode(XmlNode& node) const {
    node.name = L"dimAng";
    qbEntity::toXmlNode(node);
    putPoint(node, L"cx", L"cy", L"cz", center);
    putDimension(node, *this);
}

void qbDimAng::fromXmlNode(const XmlNode& node) {
    qbEntity::fromXmlNode(node);
    // The centre uses cx..cz so it cannot clash with the x1..z3 points read by readDimension.
    readFields(node, {{L"cx", &center.x}, {L"cy", &center.y}, {L"cz", &center.z}});
    readDimension(node, *this);
}

// ---- qbHatch ----------------------------------------------------------------

void qbHatch::toXmlNode(XmlNode& node) const {
    node.name = L"hatch";
    qbEntity::toXmlNode(node);
    // The attribute name is spelt as the member, "hatchTye", and fromXmlNode reads the same
    // spelling. Both must change together or the value is lost on reading.
    putInt(node, L"hatchTye", hatchTye);
    for (const qbHatchData& datum : boundary) {
        // Each boundary datum becomes its own boundaryPoint child. The second point is written
        // only when hasTwo is set.
        XmlNode child(L"boundaryPoint");
        putPoint(child, L"x1", L"y1", L"z1", datum.one);
        if (datum.hasTwo) putPoint(child, L"x2", L"y2", L"z2", datum.two);
        node.children.push_back(std::move(child));
    }
}

void qbHatch::fromXmlNode(const XmlNode& node) {
    qbEntity::fromXmlNode(node);
    readFields(node, {}, {{L"hatchTye", &hatchTye}});
    // Children with any other name are skipped. Read points are appended to boundary as it stands.
    for (const XmlNode& child : node.children) {
        if (child.name != L"boundaryPoint") continue;
        qbHatchData datum;
        readFields(child, {{L"x1", &datum.one.x}, {L"y1", &datum.one.y}, {L"z1", &datum.one.z}});
        // hasTwo turns true as soon as any of x2, y2, z2 is present, even when its text does not
        // parse. For example, x2="abc" sets hasTwo and leaves datum.two.x at its default.
        for (const auto& [name, value] : child.properties) {
            double* target = name == L"x2" ? &datum.two.x
                           : name == L"y2" ? &datum.two.y
                           : name == L"z2" ? &datum.two.z
                                           : nullptr;
            if (!target || !child.HasProperty(name)) continue;
            readNumber(value, *target);
            datum.hasTwo = true;
        }
        // A datum with no x2, y2 or z2 keeps hasTwo as default-constructed. When it is written
        // again, only x1..z1 are emitted.
        boundary.push_back(datum);
    }
}
