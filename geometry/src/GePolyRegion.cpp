/*
 * Holds an arbitrary polygon given by its vertex list and integrates over it edge by edge. The
 * three Integrate methods walk the edges in traversal order and sum per-edge contributions from
 * pieces and lineIntegralXY. BuildOutline adds the edges to a target outline and attaches a clone
 * of the polygon as a child, so the parent's child-summing integrals reach these edges.
 */
#include "GePolyRegion.h"

#include <algorithm>
#include <cmath>

#include "RegionPieces.h"
#include "SectionProperties.h"

GePolyRegion::GePolyRegion(bool isCCW_) : GeRegion(isCCW_, GeVecPt3D(0, 0, 0), 0) {}

std::string GePolyRegion::GetClassName() const { return "GePolyRegion"; }

GeRegion* GePolyRegion::Clone() const { return new GePolyRegion(*this); }

namespace {
// Visits the edges in traversal order: as listed when ccw, else reversed.
template <typename F>
void forEachEdge(const std::vector<GeVecPt3D>& v, bool ccw, F f)
{
    const std::size_t n = v.size();
    if (n == 0) return;
    if (ccw) {
        for (std::size_t i = 0; i < n; ++i) f(v[i], v[(i + 1) % n]);
    } else {
        // Reversed walk: starting at the last vertex, each edge runs to its predecessor, and
        // vertex 0 wraps to vertex n-1. Adding n before the modulo keeps the unsigned index from
        // wrapping below zero.
        for (std::size_t i = n; i-- > 0;) f(v[i], v[(i + n - 1) % n]);
    }
}
}  // namespace

double GePolyRegion::IntegrateY(int order, const double& axis, const int& side)
{
    double sum = 0;
    forEachEdge(vertices, isCCW, [&](const GeVecPt3D& s, const GeVecPt3D& t) {
        sum += pieces::clippedEdgeY(order, axis, side, s, t);
    });
    return sum;
}

double GePolyRegion::IntegrateX(int order, const double& axis, const int& side)
{
    double sum = 0;
    forEachEdge(vertices, isCCW, [&](const GeVecPt3D& s, const GeVecPt3D& t) {
        sum += pieces::clippedEdgeX(order, axis, side, s, t);
    });
    return sum;
}

double GePolyRegion::IntegrateXY(int order, const double& x0, const double& y0)
{
    const GeVecPt3D shift(x0, y0, 0);
    double sum = 0;
    forEachEdge(vertices, isCCW, [&](const GeVecPt3D& s, const GeVecPt3D& t) {
        // Both points are shifted so the reference point becomes the origin, and the edge's end
        // point t is passed before its start s.
        sum += lineIntegralXY(order, 0, t - shift, s - shift, pieces::kEdgeTolerance);
    });
    return sum;
}

void GePolyRegion::BuildOutline(GeRegion* target)
{
    // With no target, the polygon is its own outline, so its old outline, extents and children are
    // cleared first.
    if (!target) {
        ResetProperties();
        target = this;
    }
    const std::size_t n = vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        pieces::widenExtents(*target, vertices[i]);
        addOutlineLine(*target, {vertices[i], vertices[(i + 1) % n]});
    }
    // The target owns the copy. When the target is this object, the copy is made after the edges
    // were added and carries the cleared, empty child list.
    target->children.emplace_back(Clone());
}
