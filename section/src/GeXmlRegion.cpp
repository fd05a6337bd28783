/*
 * GeXmlRegion is a region made only of placed pieces: copying clones every piece, and BuildOutline
 * lends each piece the region's placement for the length of one build into a shared target, then
 * restores it. EntityContainerIDrawable turns the lines, arcs and circles a region draws into red
 * records appended to a SectionDrawing.
 */
#include "GeXmlRegion.h"

#include <cmath>

#include "GePolyRegion.h"
#include "SectionDrawing.h"
#include "SectionEntities.h"

namespace {

const qbRGBA kOutlineColor{255, 0, 0, 255};

// p turned about the origin by angle, then shifted by base.
GeVecPt3D placePoint(const GeVecPt3D& p, const GeVecPt3D& base, double angle)
{
    // Turns p counterclockwise by angle in radians in the plan, then shifts it; z is only shifted.
    // Example: p (1,0,0), angle π/2, base (5,0,0) gives (5,1,0).
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return GeVecPt3D(base.x + p.x * c - p.y * s, base.y + p.x * s + p.y * c, base.z + p.z);
}

}  // namespace

GeXmlRegion::GeXmlRegion() : GeRegion(true, GeVecPt3D(0, 0, 0), 0) {}

GeXmlRegion::GeXmlRegion(const GeXmlRegion& other)
    : GeRegion(other), propValues(other.propValues)
{
    subRegions.reserve(other.subRegions.size());
    for (const auto& piece : other.subRegions) subRegions.emplace_back(piece->Clone());
}

GeXmlRegion& GeXmlRegion::operator=(const GeXmlRegion& other)
{
    if (this == &other) return *this;
    // The copy is made before anything is assigned, so a throw while cloning pieces leaves this
    // region as it was.
    GeXmlRegion copy(other);
    GeRegion::operator=(copy);
    propValues = std::move(copy.propValues);
    subRegions = std::move(copy.subRegions);
    return *this;
}

GeXmlRegion::~GeXmlRegion() = default;

std::string GeXmlRegion::GetClassName() const { return "GeXmlRegion"; }

GeRegion* GeXmlRegion::Clone() const { return new GeXmlRegion(*this); }

void GeXmlRegion::BuildOutline(GeRegion* target)
{
    // Only the outermost call resets and builds into itself; nested calls pass the target down, so
    // every piece at any depth adds to one region.
    if (!target) {
        ResetProperties();
        target = this;
    }
    // With no pieces the call returns without marking the region built.
    if (subRegions.empty()) return;
    for (auto& piece : subRegions) {
        const GeVecPt3D savedBase = piece->basePoint;
        const double savedAngle = piece->angle;
        // The piece's own base point is placed in the region's frame and the angles add, so nested
        // placements compose.
        piece->basePoint = placePoint(savedBase, basePoint, angle);
        piece->angle = savedAngle + angle;
        // Cleared before the build so the piece rebuilds under the lent placement, and again after
        // the restore so that outline is not reused later.
        piece->built = false;
        if (piece->GetClassName() == "GePolyRegion") {
            auto& poly = static_cast<GePolyRegion&>(*piece);
            const std::vector<GeVecPt3D> savedVertices = poly.vertices;
            // Polygon vertices are moved to their placed coordinates for the build and restored
            // after it, so the piece keeps its local shape.
            for (GeVecPt3D& p : poly.vertices) p = placePoint(p, poly.basePoint, poly.angle);
            poly.BuildOutline(target);
            poly.vertices = savedVertices;
        } else {
            piece->BuildOutline(target);
        }
        piece->basePoint = savedBase;
        piece->angle = savedAngle;
        piece->built = false;
    }
    built = true;
}

void EntityContainerIDrawable::drawLine(const BeLine& line)
{
    auto* record = new qbLine(line.start, line.end);
    record->color = kOutlineColor;
    addEntityToList(*drawing, record);
}

void EntityContainerIDrawable::drawArc(const BeArc& arc)
{
    // Arcs with a radius or sweep below 1e-8 are dropped and add no record.
    if (std::abs(arc.radius) < 1e-8 || std::abs(arc.endAngle - arc.startAngle) < 1e-8) return;
    const double r = arc.radius;
    const GeVecPt3D& c = arc.center;
    auto at = [&](double phi) {
        return GeVecPt3D(c.x + r * std::cos(phi), c.y + r * std::sin(phi), c.z);
    };
    auto* record = new qbArc2d(c, r, 0, 0);
    record->isThreePoint = true;
    record->firstPoint = at(arc.startAngle);
    // The arc is recorded by three points on it: start, the mid angle and end; for example start 0
    // and end π give a middle point at angle π/2, straight above the centre.
    record->secondPoint = at((arc.startAngle + arc.endAngle) / 2);
    record->thirdPoint = at(arc.endAngle);
    record->color = kOutlineColor;
    addEntityToList(*drawing, record);
}

void EntityContainerIDrawable::drawCircle(const BeArc& circle)
{
    auto* record = new qbCircle2d(circle.center, circle.radius);
    record->color = kOutlineColor;
    addEntityToList(*drawing, record);
}
