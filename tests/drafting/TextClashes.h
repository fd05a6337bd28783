#pragma once
// What the entities of a drawing draw (lines and measured text boxes), and
// the texts of it that overlap another text or that a line runs through.
#include <string>
#include <vector>

#include "cad/cad.h"

namespace drafting_test {

// A draw context that keeps what entities draw, in world coordinates.
// Filled outlines (wide polylines, arrow heads) count by their edges.
struct Picture : cad::DrawContext {
    struct Segment {
        cad::Point3 a, b;
        std::string owner;  // DXF name of the entity that drew it
    };
    struct Text {
        cad::Point3 at;
        cad::Vec3 dir;
        double height = 0, widthFactor = 1;
        std::string gbk, owner;
        // Width of the text engine's box (base point, along dir).
        double width() const;
        std::string utf8() const;
    };
    std::vector<Segment> segments;
    std::vector<Text> texts;
    std::string owner;
    void polyline(const std::vector<cad::Point3>& pts, bool closed) override;
    void polygon(const std::vector<cad::Point3>& pts) override;
    void text(const cad::Point3& p, const cad::Vec3& d, double h, double wf, const std::string& gbk) override;
};

// The picture of the entities (each opened for reading in its database).
Picture pictureOfModelSpace(const std::vector<cad::ObjectId>& ids);

// "text" (owner) at x,y, for failure messages.
std::string describe(const Picture::Text& t);

// Text boxes that overlap another text's box or that a line runs through
// (boxes shrunk by 2 % of the text height, so that a text resting on a line
// is not counted), one line each.
std::vector<std::string> textClashes(const Picture& pic);

}  // namespace drafting_test
