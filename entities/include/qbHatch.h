#pragma once
// Hatch entity and its boundary data.
#include <vector>

#include "GeVecPt3D.h"
#include "qbEntity.h"
#include "qbText.h"

// One boundary datum: a straight segment to `one`, or (hasTwo) an arc segment
// from the previous point through `one` to `two`.
class BRIVANE_API qbHatchData {
public:
    GeVecPt3D one;
    GeVecPt3D two;
    bool hasTwo = false;

    qbHatchData(const GeVecPt3D& one = GeVecPt3D());
    qbHatchData(const GeVecPt3D& one, const GeVecPt3D& two);
    qbHatchData(const qbHatchData& other);
    qbHatchData& operator=(const qbHatchData& other);
};

class BRIVANE_API qbHatch : public qbEntity {
public:
    std::vector<qbHatchData> boundary;              // the outer loop
    std::vector<std::vector<qbHatchData>> islands;  // inner loops
    std::vector<qbText> islandTexts;                // texts kept free of the hatch
    int hatchTye = 0;                               // 0 solid, 1 steel, 2 concrete

    qbHatch();
    qbHatch(const qbHatch& other);
    qbHatch& operator=(const qbHatch& other);
    ~qbHatch() override;

    bool IsKindOf(EntityType type) const override;
    void toXmlNode(XmlNode& node) const override;
    void fromXmlNode(const XmlNode& node) override;
};
