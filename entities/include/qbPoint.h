#pragma once
// Point entity: its own x, y, z (the GeVecPt3D part) are the position.
#include "GeVecPt3D.h"
#include "qbEntity.h"

class BRIVANE_API qbPoint : public qbEntity, public GeVecPt3D {
public:
    int pointStyle = 0;  // 1 cross, 2 X, 0 neither
    double pointSize = 0;

    qbPoint(double x = 0, double y = 0, double z = 0, int pointStyle = 0, double pointSize = 0);
    qbPoint(const qbPoint& other);
    qbPoint& operator=(const qbPoint& other);
    ~qbPoint() override;

    bool IsKindOf(EntityType type) const override;
    void toXmlNode(XmlNode& node) const override;
    void fromXmlNode(const XmlNode& node) override;
};
