/*
 * A text entity holds a position, an angle and its string. The two-coordinate constructor places
 * it at z = 0, and IsKindOf accepts etEntity and etText.
 */
#include "qbText.h"

qbText::qbText(double x, double y, double textAngle, const std::wstring& str)
    : position(x, y, 0), angle(textAngle), text(str) {}
qbText::qbText(const GeVecPt3D& pos, double textAngle, const std::wstring& str)
    : position(pos), angle(textAngle), text(str) {}
qbText::qbText(const qbText& other) = default;
qbText& qbText::operator=(const qbText& other) = default;
qbText::~qbText() = default;

bool qbText::IsKindOf(EntityType type) const { return type == etEntity || type == etText; }
