// The sectionEntity statement: the outline of a standard steel section held
// by a script variable, drawn as line and arc entities, scaled, rotated,
// moved and optionally mirrored.


#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "EntityContainer.h"
#include "EntityConvertersDetail.h"
#include "GeShapeFactory.h"
#include "InterpreterState.h"
#include "SectionProperties.h"
#include "StatementAttributes.h"
#include "entityOutput.h"
#include "qbEntities.h"
#include "xSection.h"

using statement::attr;

namespace {

using Params = std::map<std::wstring, double>;

// A section is drawn where the drawing's numbers keep every length of its
// outline to this fraction of its size (a section of 200 mm to 0.2 um: some
// 1e12 from the origin).
constexpr double kShapeTolerance = 1e-6;

// The message of a section placed where the drawing's numbers cannot keep
// its shape.
const wchar_t* const kShapeLostMessage = L"section too far from the origin to keep its shape";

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
    std::unique_ptr<GeRegion> region(
        GeShapeFactory::Create(GeShapeFactory::TypeOf(record.type), params));
    if (!region) return prNotHandled;

    calcSectionProperties(*region);
    std::vector<ShapeParam> dimensions;
    region->GetParameters(dimensions);
    for (const ShapeParam& dimension : dimensions)
        if (dimension.value) *dimension.value *= scale;
    region->ResetProperties();
    region->angle = angle * std::numbers::pi / 180;
    // The outline is built about the origin and then moved: the region
    // matches its pieces' edges to fixed tolerances, which coordinates far
    // from the origin no longer resolve (at 1e20 every point of a section
    // rounds to a few, and the outline cancels out to nothing).
    calcSectionProperties(*region);
    const GeVecPt3D offset(offsetX, offsetY, 0);
    auto place = [&](const GeVecPt3D& local) {
        const GeVecPt3D p(local.x + offset.x, local.y + offset.y, 0);
        return mirror ? (*mirror)(p) : p;
    };

    // Build every entity first, so a failing expression or a value beyond the
    // drawing's range adds none of them. Moving and mirroring keep lengths:
    // a line or an arc's chord whose length the drawing's numbers cannot keep
    // where it is placed means the section cannot be drawn there.
    const double size = std::max(region->maxX - region->minX, region->maxY - region->minY);
    const double tolerance = kShapeTolerance * size;
    bool shapeKept = true;
    auto keepsLength = [&](const GeVecPt3D& a, const GeVecPt3D& b, const GeVecPt3D& placedA,
                           const GeVecPt3D& placedB) {
        if (!(std::fabs((placedB - placedA).Modul() - (b - a).Modul()) <= tolerance)) shapeKept = false;
    };
    std::vector<std::unique_ptr<qbEntityBase>> made;
    for (const GeOutlineLine& edge : region->drawnLines) {
        const GeVecPt3D start(edge.start.x, edge.start.y, 0), end(edge.end.x, edge.end.y, 0);
        auto line = std::make_unique<qbLine>(place(start), place(end));
        converters::applyCurveProperties(*line, statement, settings, expr);
        keepsLength(start, end, line->startPoint, line->endPoint);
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
        const GeVecPt3D first = c + GeVecPt3D(r * std::cos(a0), r * std::sin(a0), 0);
        const GeVecPt3D second = c + GeVecPt3D(r * std::cos(m), r * std::sin(m), 0);
        const GeVecPt3D third = c + GeVecPt3D(r * std::cos(a1), r * std::sin(a1), 0);
        arc->isThreePoint = true;
        arc->firstPoint = place(first);
        arc->secondPoint = place(second);
        arc->thirdPoint = place(third);
        keepsLength(first, second, arc->firstPoint, arc->secondPoint);
        keepsLength(second, third, arc->secondPoint, arc->thirdPoint);
        made.push_back(std::move(arc));
    }
    if (!shapeKept) {
        // Placed beyond the drawing's range is told as that; otherwise the
        // shape is lost (its arcs' points may have run together, which
        // would read as a centre that is not finite).
        for (auto& entity : made)
            if (interpreter::numberFault(*entity) == statement::kBeyondRangeMessage)
                throw xExpressionError(statement::kBeyondRangeMessage);
        throw xExpressionError(kShapeLostMessage);
    }
    interpreter::pushWhole(*container, made);
    return prDone;
}

