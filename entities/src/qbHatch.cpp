/*
 * qbHatchData keeps one point, or two points with hasTwo set when built from two. qbHatch is an
 * entity that answers etEntity and etHatch.
 */
#include "qbHatch.h"

qbHatchData::qbHatchData(const GeVecPt3D& first) : one(first) {}
// Only this constructor sets hasTwo.
qbHatchData::qbHatchData(const GeVecPt3D& first, const GeVecPt3D& second)
    : one(first), two(second), hasTwo(true) {}
qbHatchData::qbHatchData(const qbHatchData& other) = default;
qbHatchData& qbHatchData::operator=(const qbHatchData& other) = default;

qbHatch::qbHatch() = default;
qbHatch::qbHatch(const qbHatch& other) = default;
qbHatch& qbHatch::operator=(const qbHatch& other) = default;
qbHatch::~qbHatch() = default;

bool qbHatch::IsKindOf(EntityType type) const { return type == etEntity || type == etHatch; }
