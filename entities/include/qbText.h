#pragma once
// Text entity.
#include <string>

#include "GeVecPt3D.h"
#include "qbEntity.h"

class BRIVANE_API qbText : public qbEntity {
public:
    GeVecPt3D position;
    double angle = 0;  // rotation in degrees
    double textHeight = 1;
    double textWidthFactor = 1;
    std::wstring text;
    int hAlignment = 0;   // 0 left, 1 centre, 2 right
    int vAlignment = 0;   // 0 base line, 1 middle, 2 top
    double maxWidth = -1; // width limit; 0 or negative: none

    qbText(double x = 0, double y = 0, double angle = 0, const std::wstring& text = std::wstring());
    qbText(const GeVecPt3D& position, double angle, const std::wstring& text);
    qbText(const qbText& other);
    qbText& operator=(const qbText& other);
    ~qbText() override;

    bool IsKindOf(EntityType type) const override;
    void toXmlNode(XmlNode& node) const override;
    void fromXmlNode(const XmlNode& node) override;
};
