#pragma once
// Linear and angular dimensions.
#include <string>

#include "GeVecPt3D.h"
#include "qbEntity.h"

class BRIVANE_API qbDimLength : public qbEntity {
public:
    GeVecPt3D startPoint;  // origin of the first extension line
    GeVecPt3D endPoint;    // origin of the second extension line
    GeVecPt3D dimPoint;    // a point on the dimension line
    GeVecPt3D textOffset;
    std::wstring text;     // empty: the measured value
    double textHeight = 3.5;
    double textWidthFactor = 0.7;
    int dimType = 0;       // 0 aligned, 1 horizontal, 2 vertical
    int dimDec = 0;        // 1 to 8 decimals, otherwise none
    qbColor textColor;
    bool useTextColor = false;

    qbDimLength();
    qbDimLength(const qbDimLength& other);
    qbDimLength& operator=(const qbDimLength& other);
    ~qbDimLength() override;

    bool IsKindOf(EntityType type) const override;
    void toXmlNode(XmlNode& node) const override;
    void fromXmlNode(const XmlNode& node) override;

    // The measurement text of the value with dimDec decimals.
    std::wstring GetString(double value) const;
};

class BRIVANE_API qbDimAng : public qbEntity {
public:
    GeVecPt3D center;      // vertex of the angle
    GeVecPt3D startPoint;  // point on the first leg
    GeVecPt3D endPoint;    // point on the second leg
    GeVecPt3D dimPoint;    // a point on the dimension arc
    GeVecPt3D textOffset;
    std::wstring text;
    double textHeight = 3.5;
    double textWidthFactor = 0.7;
    // 1 to 8 decimals, 9 whole degrees, 10 degrees and minutes, 11 degrees,
    // minutes and seconds, otherwise no decimals.
    int dimDec = 0;
    qbColor textColor;
    bool useTextColor = false;

    qbDimAng();
    qbDimAng(const qbDimAng& other);
    qbDimAng& operator=(const qbDimAng& other);
    ~qbDimAng() override;

    bool IsKindOf(EntityType type) const override;
    void toXmlNode(XmlNode& node) const override;
    void fromXmlNode(const XmlNode& node) override;

    // The measurement text of an angle in degrees, by dimDec.
    std::wstring GetString(double value) const;
};
