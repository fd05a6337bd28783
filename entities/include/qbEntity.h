#pragma once
// Root classes of the entity model: the kind codes, qbEntityBase and qbEntity
// (colour, layer, scales and attached data common to every entity).
#include <any>
#include <map>
#include <string>

#include "BrivaneApi.h"
#include "qbColor.h"

class XmlNode;

// Kinds asked with IsKindOf. Kinds overlap: an arc is also a circle and a
// curve, every entity is an entity.
enum EntityType {
    etEntity = 1,
    etPoint = 2,
    etCurve = 3,
    etLine = 4,
    etCircle = 5,
    etArc = 6,
    etPolyLine = 7,
    etText = 8,
    etDimLength = 9,
    etDimAng = 10,
    etDimLead = 11,
    etHatch = 12,
};

class BRIVANE_API qbEntityBase {
public:
    qbEntityBase();
    qbEntityBase(const qbEntityBase& other);
    qbEntityBase& operator=(const qbEntityBase& other);

    // First virtual operation: true when the object is of the asked kind.
    virtual bool IsKindOf(EntityType type) const;
    virtual ~qbEntityBase();
};

class BRIVANE_API qbEntity : public qbEntityBase {
public:
    qbColor color;
    std::wstring layer;
    double drawingScale = 100;  // scale denominator of the drawing
    double blockScale = 1;
    // Attached data: each value is an owned, cloneable value of any type.
    std::map<std::wstring, std::any> attachedData;

    qbEntity();
    qbEntity(const qbEntity& other);
    qbEntity& operator=(const qbEntity& other);
    ~qbEntity() override;

    bool IsKindOf(EntityType type) const override;
    // Entity XML form: writes the attributes into the node (other attributes
    // and children stay); reads the attributes present in the node.
    virtual void toXmlNode(XmlNode& node) const;
    virtual void fromXmlNode(const XmlNode& node);

    void SetColorIndex(int colorIndex);
    int GetColorIndex() const;
};
