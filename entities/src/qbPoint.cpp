/*
 * A point entity is itself a 3D vector with a display style and size added. It answers IsKindOf
 * for etEntity and etPoint.
 */
#include "qbPoint.h"

qbPoint::qbPoint(double px, double py, double pz, int style, double size)
    : GeVecPt3D(px, py, pz), pointStyle(style), pointSize(size) {}
qbPoint::qbPoint(const qbPoint& other) = default;
qbPoint& qbPoint::operator=(const qbPoint& other) = default;
qbPoint::~qbPoint() = default;

bool qbPoint::IsKindOf(EntityType type) const { return type == etEntity || type == etPoint; }
