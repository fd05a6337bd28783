// The sectionEntity statement: the outline of a standard steel section held
// by a script variable, drawn as line and arc entities, scaled, rotated,
// moved and optionally mirrored.


#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "EntityContainer.h"
#include "EntityConvertersDetail.h"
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
#include "GeZ2ShapeRegion.h"
#include "GeZShapeRegion.h"
#include "SectionProperties.h"
#include "StatementAttributes.h"
#include "entityOutput.h"
#include "qbEntities.h"
#include "xSection.h"

using statement::attr;

namespace {

using Params = std::map<std::wstring, double>;

// The same dimensions under their own names (h, b, t ...) for the shapes
// whose record names and class members agree.
template <class Shape>
void readHBT(Shape& shape, const Params& p) {
    getSectionParam(p, L"h", shape.h);
    getSectionParam(p, L"b", shape.b);
    getSectionParam(p, L"t", shape.t);
}

// The standard shape of the section type with its default dimensions,
// overridden by the numbers the record holds; null for another type.
std::unique_ptr<GeRegion> makeRegion(const std::wstring& type, const Params& p) {
    const GeShapeType kind = GeShapeFactory::TypeOf(type);
    std::unique_ptr<GeRegion> region(GeShapeFactory::Create(kind));
    if (!region) return nullptr;
    switch (kind) {
        case GeShapeType::Rect: {
            auto& s = static_cast<GeRectRegion&>(*region);
            getSectionParam(p, L"w", s.B);
            getSectionParam(p, L"h", s.H);
            break;
        }
        case GeShapeType::AngleIron: {
            auto& s = static_cast<GeAngleIronRegion&>(*region);
            getSectionParam(p, L"b1", s.B);
            getSectionParam(p, L"b2", s.b);
            getSectionParam(p, L"t", s.t);
            getSectionParam(p, L"r", s.r);
            getSectionParam(p, L"r1", s.r1);
            break;
        }
        case GeShapeType::CommonRollingIShape: {
            auto& s = static_cast<GeCommonRollingIShapeRegion&>(*region);
            readHBT(s, p);
            getSectionParam(p, L"tw", s.tw);
            getSectionParam(p, L"r", s.r);
            getSectionParam(p, L"r1", s.r1);
            break;
        }
        case GeShapeType::SlotWare: {
            auto& s = static_cast<GeSlotWareRegion&>(*region);
            readHBT(s, p);
            getSectionParam(p, L"tw", s.tw);
            getSectionParam(p, L"r", s.r);
            getSectionParam(p, L"r1", s.r1);
            break;
        }
        case GeShapeType::Pipe: {
            auto& s = static_cast<GePipeRegion&>(*region);
            getSectionParam(p, L"d", s.D);
            s.R = s.D / 2;
            getSectionParam(p, L"t", s.t);
            break;
        }
        case GeShapeType::Circle: {
            auto& s = static_cast<GeCircleRegion&>(*region);
            getSectionParam(p, L"d", s.D);
            s.R = s.D / 2;
            break;
        }
        case GeShapeType::RollingHShape: {
            auto& s = static_cast<GeRollingHShape&>(*region);
            getSectionParam(p, L"h", s.H);
            getSectionParam(p, L"b", s.B1);
            s.B2 = s.B1;
            getSectionParam(p, L"t", s.tf1);
            s.tf2 = s.tf1;
            getSectionParam(p, L"tw", s.tw);
            getSectionParam(p, L"r", s.r);
            break;
        }
        case GeShapeType::TShape: {
            auto& s = static_cast<GeTShapeRegion&>(*region);
            readHBT(s, p);
            getSectionParam(p, L"tw", s.tw);
            getSectionParam(p, L"r", s.r);
            break;
        }
        case GeShapeType::Tube: {
            auto& s = static_cast<GeTubeRegion&>(*region);
            getSectionParam(p, L"h", s.H);
            getSectionParam(p, L"w", s.B);
            getSectionParam(p, L"t", s.t);
            break;
        }
        case GeShapeType::CShape:  // its lip keeps the default
            readHBT(static_cast<GeCShapeRegion&>(*region), p);
            break;
        case GeShapeType::C2Shape: {
            auto& s = static_cast<GeC2ShapeRegion&>(*region);
            readHBT(s, p);
            getSectionParam(p, L"a", s.a);
            break;
        }
        case GeShapeType::ZShape: {
            auto& s = static_cast<GeZShapeRegion&>(*region);
            readHBT(s, p);
            getSectionParam(p, L"a", s.a);
            break;
        }
        case GeShapeType::Z2Shape: {
            auto& s = static_cast<GeZ2ShapeRegion&>(*region);
            readHBT(s, p);
            getSectionParam(p, L"a", s.a);
            break;
        }
        case GeShapeType::WeldHShape: {
            auto& s = static_cast<GeWeldHShape&>(*region);
            getSectionParam(p, L"h", s.H);
            getSectionParam(p, L"b1", s.B1);
            getSectionParam(p, L"b2", s.B2);
            getSectionParam(p, L"tf1", s.tf1);
            getSectionParam(p, L"tf2", s.tf2);
            getSectionParam(p, L"tw", s.tw);
            break;
        }
        case GeShapeType::None:
            return nullptr;
    }
    return region;
}

// Reflection across the line through origin along the unit vector axis.
struct Mirror {
    GeVecPt3D origin;
    GeVecPt3D axis;
    GeVecPt3D operator()(const GeVecPt3D& p) const {
        const GeVecPt3D d = p - origin;
        const double l = d.x * axis.x + d.y * axis.y + d.z * axis.z;
        return p - (d - axis * l) * 2.0;
    }
};

}  // namespace

ParserResult entityOutput::parseSectionEntity(XmlNode& statement) {
    xExpression& expr = *expression;
    auto number = [&](const wchar_t* name, double otherwise) {
        const std::wstring& text = attr(statement, name);
        return text.empty() ? otherwise : statement::evalDouble(expr, text);
    };
    const double angle = number(L"angle", 0);
    const double offsetX = number(L"offsetX", 0);
    const double offsetY = number(L"offsetY", 0);
    double scale = number(L"scale", 1);
    if (std::fabs(scale) < 1e-8) scale = 1;

    std::unique_ptr<Mirror> mirror;
    if (const std::wstring& first = attr(statement, L"mirPoint1"); !first.empty()) {
        const GeVecPt3D p1 = statement::evalPoint(expr, first);
        const GeVecPt3D p2 = statement::evalPoint(expr, attr(statement, L"mirPoint2"));
        GeVecPt3D axis(p2.x - p1.x, p2.y - p1.y, 0);
        if (axis.Modul2() >= 1e-8) {
            axis.Normalize();
            mirror = std::make_unique<Mirror>(Mirror{GeVecPt3D(p1.x, p1.y, 0), axis});
        }
    }

    const std::wstring& from = attr(statement, L"from");
    if (from.empty()) return prDone;
    xVariantPointer value(expr.Eval(from));
    if (!value->IsKindOf("xSection")) return prNotHandled;
    const section& record = static_cast<const xSection&>(*value).sec;
    if (record.type.empty()) return prNotHandled;
    Params params;
    for (const auto& [name, param] : record.params)
        if (const double* v = std::get_if<double>(&param)) params[name] = *v;
    std::unique_ptr<GeRegion> region = makeRegion(record.type, params);
    if (!region) return prNotHandled;

    calcSectionProperties(*region);
    std::vector<ShapeParam> dimensions;
    region->GetParameters(dimensions);
    for (const ShapeParam& dimension : dimensions)
        if (dimension.value) *dimension.value *= scale;
    region->ResetProperties();
    region->angle = angle * std::numbers::pi / 180;
    region->SetBasePoint(GeVecPt3D(offsetX, offsetY, 0));
    calcSectionProperties(*region);

    // Build every entity first, so a failing expression adds none of them.
    std::vector<std::unique_ptr<qbEntityBase>> made;
    for (const GeOutlineLine& edge : region->outlineLines) {
        auto line = std::make_unique<qbLine>(edge.start.x, edge.start.y, edge.end.x, edge.end.y);
        converters::applyCurveProperties(*line, statement, settings, expr);
        if (mirror) {
            line->startPoint = (*mirror)(line->startPoint);
            line->endPoint = (*mirror)(line->endPoint);
        }
        made.push_back(std::move(line));
    }
    for (const GeOutlineArc& outline : region->arcs) {
        auto arc = std::make_unique<qbArc2d>(0, 0, 1, 0, std::numbers::pi);
        converters::applyCurveProperties(*arc, statement, settings, expr);
        const GeVecPt3D& c = outline.center;
        const double r = outline.radius;
        const double a0 = outline.startAngle;
        const double a1 = outline.endAngle;
        const double m = (a0 + a1) / 2;
        arc->isThreePoint = true;
        arc->firstPoint = c + GeVecPt3D(r * std::cos(a0), r * std::sin(a0), 0);
        arc->secondPoint = c + GeVecPt3D(r * std::cos(m), r * std::sin(m), 0);
        arc->thirdPoint = c + GeVecPt3D(r * std::cos(a1), r * std::sin(a1), 0);
        if (mirror) {
            arc->firstPoint = (*mirror)(arc->firstPoint);
            arc->secondPoint = (*mirror)(arc->secondPoint);
            arc->thirdPoint = (*mirror)(arc->thirdPoint);
        }
        made.push_back(std::move(arc));
    }
    for (auto& entity : made) container->push_back(entity.release());
    return prDone;
}

