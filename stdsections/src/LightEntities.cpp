// Light entities: clamping, three-point arcs and the container's extents.
#include "LightEntities.h"

#include <cmath>

namespace {

// Each coordinate, z included, goes through clampNumber, so NaN or huge values cannot spoil the
// extents or the preview.
void clampPoint(quorbel::Point3& p) {
  p.x = clampNumber(p.x);
  p.y = clampNumber(p.y);
  p.z = clampNumber(p.z);
}

}  // namespace

bool qbEntity::IsKindOf(int) const { return false; }
qbEntity* qbEntity::Clone() const { return new qbEntity(*this); }

// The comparisons are strict. NaN gives 1, 5e31 or +inf gives 100, -inf gives -100, and 1e30
// itself is kept.
double clampNumber(double value) {
  if (std::isnan(value)) return 1;
  if (value > 1e30) return 100;
  if (value < -1e30) return -100;
  return value;
}

// The first point of an empty container seeds all four extents instead of widening them from the
// cleared zeros, so a section far from the origin gets tight extents. growing_ keeps the later
// points of that same first entity from seeding again, since entities_ stays empty until
// pushEntity stores the entity at its end.
void LightEntityContainer::grow(double x, double y) {
  if (entities_.empty() && !growing_) {
    maxX = minX = x;
    maxY = minY = y;
    growing_ = true;
    return;
  }
  maxX = std::max(maxX, x), minX = std::min(minX, x);
  maxY = std::max(maxY, y), minY = std::min(minY, y);
}

void LightEntityContainer::pushEntity(qbEntity* entity) {
  if (!entity) return;
  growing_ = false;
  // Kind 3 is tested before kind 2 because an arc also answers true to 2; the other order would
  // size arcs as full circles.
  if (entity->IsKindOf(3)) {
    auto* arc = static_cast<qbArc2d*>(entity);
    clampPoint(arc->first), clampPoint(arc->second), clampPoint(arc->third);
    if (arc->threePoints) {
      const quorbel::ArcFit fit = quorbel::arc_from_three_points(arc->first, arc->second, arc->third);
      arc->center = fit.center;
      arc->radius = fit.radius;
      arc->startAngle = fit.start_angle;
      arc->endAngle = fit.end_angle;
    }
    clampPoint(arc->center);
    arc->radius = clampNumber(arc->radius);
    arc->startAngle = clampNumber(arc->startAngle);
    arc->endAngle = clampNumber(arc->endAngle);
    // End is lifted by 2pi when it lies below start, so the 11 samples (i = 0..10) run
    // counter-clockwise. For example, start 3pi/2 and end pi/2 become an end of 5pi/2, sampled
    // across angle 0.
    double end = arc->endAngle;
    if (end < arc->startAngle) end += quorbel::kTwoPi;
    for (int i = 0; i <= 10; ++i) {
      const double a = arc->startAngle + i * (end - arc->startAngle) / 10;
      grow(arc->center.x + arc->radius * std::cos(a), arc->center.y + arc->radius * std::sin(a));
    }
  } else if (entity->IsKindOf(2)) {
    auto* c = static_cast<qbCircle2d*>(entity);
    clampPoint(c->center);
    c->radius = clampNumber(c->radius);
    grow(c->center.x - c->radius, c->center.y - c->radius);
    grow(c->center.x + c->radius, c->center.y + c->radius);
  } else if (entity->IsKindOf(1)) {
    auto* l = static_cast<qbLine*>(entity);
    clampPoint(l->start), clampPoint(l->end);
    grow(l->start.x, l->start.y);
    grow(l->end.x, l->end.y);
  } else if (entity->IsKindOf(4)) {
    auto* d = static_cast<qbDimLength*>(entity);
    clampPoint(d->start), clampPoint(d->end), clampPoint(d->dimPoint);
    d->textHeight = clampNumber(d->textHeight);
    d->textWidthFactor = clampNumber(d->textWidthFactor);
    grow(d->start.x, d->start.y);
    grow(d->end.x, d->end.y);
    grow(d->dimPoint.x, d->dimPoint.y);
  }
  entities_.emplace_back(entity);
}

// The extents go back to zero; the first point of the next pushed entity seeds them again.
void LightEntityContainer::clear() {
  entities_.clear();
  maxX = minX = maxY = minY = 0;
}
