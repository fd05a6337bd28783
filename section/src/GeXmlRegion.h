#pragma once

// The composed region of a section template and the drawing visitor that
// turns a region's lines, arcs and circles into drawing records.

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "BeDrawing.h"
#include "GeRegion.h"

struct SectionDrawing;

class GeXmlRegion : public GeRegion {
public:
    // The properties reported for the region by its evaluation.
    std::map<std::wstring, std::variant<double, std::wstring>> propValues;
    // The pieces placed by the composition, each with its own placement.
    std::vector<std::unique_ptr<GeRegion>> subRegions;

    GeXmlRegion();
    GeXmlRegion(const GeXmlRegion& other);
    GeXmlRegion& operator=(const GeXmlRegion& other);
    ~GeXmlRegion() override;

    std::string GetClassName() const override;
    GeRegion* Clone() const override;
    // The union of the pieces' outlines, each placed by its own base point and
    // angle composed with the region's.
    void BuildOutline(GeRegion* target) override;
};

class EntityContainerIDrawable : public IDrawable {
public:
    explicit EntityContainerIDrawable(SectionDrawing* drawing) : drawing(drawing) {}

    void drawLine(const BeLine& line) override;
    void drawArc(const BeArc& arc) override;
    void drawCircle(const BeArc& circle) override;

    SectionDrawing* drawing;  // not owned
};
