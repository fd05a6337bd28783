// What the entities of a drawing draw, and the texts that clash with other
// texts or lines (see TextClashes.h).
#include "TextClashes.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "cad/textengine.h"
#include "os/codepage.h"

namespace drafting_test {

namespace {

// A text's box as four corners, shrunk by a hair so that boxes that only
// share an edge do not count.
std::vector<cad::Point3> corners(const Picture::Text& t, double shrink) {
    // Up is z cross dir, normalised. For dir (1,0,0) it is (0,1,0), so the box lies in the xy
    // plane, from the base point along dir and up.
    const cad::Vec3 x = t.dir, up = cad::Vec3(0, 0, 1).cross(x).normal();
    const double w = t.width(), h = t.height;
    const cad::Point3 o = t.at + x * shrink + up * shrink;
    // Width and height lose twice the shrink and are clamped at 0, so a text thinner than two
    // shrinks gives a flat box rather than an inverted one.
    const double cw = std::max(0.0, w - 2 * shrink), ch = std::max(0.0, h - 2 * shrink);
    return {o, o + x * cw, o + x * cw + up * ch, o + up * ch};
}

// Separating axes of two convex quadrilaterals in the plane.
bool boxesOverlap(const std::vector<cad::Point3>& a, const std::vector<cad::Point3>& b) {
    // Tries each edge normal of both quadrilaterals, eight axes in all. The axis is the edge
    // turned by 90 degrees and left unnormalised, because only the order of the projections
    // matters.
    for (const auto* poly : {&a, &b}) {
        for (std::size_t i = 0; i < poly->size(); ++i) {
            const cad::Point3& p = (*poly)[i];
            const cad::Point3& q = (*poly)[(i + 1) % poly->size()];
            const cad::Vec3 axis(-(q.y - p.y), q.x - p.x, 0);
            double amin = 1e300, amax = -1e300, bmin = 1e300, bmax = -1e300;
            for (const cad::Point3& c : a) {
                const double v = axis.x * c.x + axis.y * c.y;
                amin = std::min(amin, v);
                amax = std::max(amax, v);
            }
            for (const cad::Point3& c : b) {
                const double v = axis.x * c.x + axis.y * c.y;
                bmin = std::min(bmin, v);
                bmax = std::max(bmax, v);
            }
            // Projections that merely touch (<=) count as separate, so boxes meeting only at an
            // edge or corner are not an overlap.
            if (amax <= bmin || bmax <= amin) return false;
        }
    }
    // No separating axis was found among the edges, which for two convex shapes means they
    // overlap.
    return true;
}

// Whether the segment runs through the inside of the text's box.
bool crosses(const Picture::Segment& s, const Picture::Text& t, double shrink) {
    const cad::Vec3 x = t.dir, up = cad::Vec3(0, 0, 1).cross(x).normal();
    const double w = t.width(), h = t.height;
    // Maps a point to (u along dir, v along up) from the text's base point, the same frame that
    // corners uses.
    auto local = [&](const cad::Point3& p) { return std::make_pair((p - t.at).dot(x), (p - t.at).dot(up)); };
    auto [ax, ay] = local(s.a);
    auto [bx, by] = local(s.b);
    // Clips the segment parameter t in [0,1] against the shrunk box, u in [shrink, w-shrink] and v
    // in [shrink, h-shrink], one half-plane per clip call.
    double t0 = 0, t1 = 1;
    auto clip = [&](double p, double q) {  // p * t <= q
        // A segment parallel to this boundary lies inside it only when q >= 0. Otherwise the
        // half-plane cuts the t range from below or from above.
        if (std::fabs(p) < 1e-12) return q >= 0;
        const double r = q / p;
        if (p < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        return t0 <= t1;
    };
    // Worked example: a text at the origin with dir x, h 10, w 30 and shrink 0.2, and a segment
    // from (-5,5) to (40,5). The u clips give t0 = 5.2/45 ≈ 0.116 and t1 = 34.8/45 ≈ 0.773; both v
    // clips pass at v = 5; t1-t0 > 0, so it crosses. The final gap test drops segments that only
    // graze a corner.
    return clip(-(bx - ax), ax - shrink) && clip(bx - ax, w - shrink - ax) && clip(-(by - ay), ay - shrink) &&
           clip(by - ay, h - shrink - ay) && t1 - t0 > 1e-9;
}

}  // namespace

double Picture::Text::width() const {
    cad::TextStyleSpec spec;
    spec.textSize = height;
    // A widthFactor of zero or less is measured as 1.
    spec.xScale = widthFactor > 0 ? widthFactor : 1;
    double w = 0, h = 0;
    cad::TextEngine().extents(spec, gbk, -1, false, w, h);
    return w;
}

std::string Picture::Text::utf8() const { return os::to_utf8(os::from_gbk(gbk)); }

void Picture::polyline(const std::vector<cad::Point3>& pts, bool closed) {
    // An open polyline of n points adds n-1 segments. The closing segment is added only for more
    // than two points, so a closed two-point polyline is not drawn twice.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) segments.push_back({pts[i], pts[i + 1], owner});
    if (closed && pts.size() > 2) segments.push_back({pts.back(), pts.front(), owner});
}

void Picture::polygon(const std::vector<cad::Point3>& pts) { polyline(pts, true); }

void Picture::text(const cad::Point3& p, const cad::Vec3& d, double h, double wf, const std::string& gbk) {
    // A zero direction is taken as the x axis, and any other is normalised, because corners and
    // crosses assume a unit dir.
    texts.push_back({p, d.isZero() ? cad::Vec3(1, 0, 0) : d.normal(), h, wf, gbk, owner});
}

Picture pictureOfModelSpace(const std::vector<cad::ObjectId>& ids) {
    Picture picture;
    for (const cad::ObjectId& id : ids) {
        cad::Entity* entity = nullptr;
        // Entities that fail to open are skipped without a note.
        if (id.db->openAs(id, cad::OpenMode::Read, entity) != cad::Status::Ok) continue;
        // Set before draw so that every segment and text the entity draws records its DXF name.
        picture.owner = entity->isA()->dxfName;
        entity->draw(picture);
        entity->close();
    }
    return picture;
}

std::string describe(const Picture::Text& t) {
    std::ostringstream out;
    out << "\"" << t.utf8() << "\" (" << t.owner << ") at " << t.at.x << "," << t.at.y;
    return out.str();
}

std::vector<std::string> textClashes(const Picture& pic) {
    std::vector<std::string> clashes;
    // Each pair of texts is checked once (j > i). Each box is shrunk by 2 % of its own text's
    // height.
    for (std::size_t i = 0; i < pic.texts.size(); ++i) {
        const Picture::Text& t = pic.texts[i];
        const double shrink = t.height * 0.02;
        const auto box = corners(t, shrink);
        for (std::size_t j = i + 1; j < pic.texts.size(); ++j)
            if (boxesOverlap(box, corners(pic.texts[j], pic.texts[j].height * 0.02)))
                clashes.push_back("overlap " + describe(t) + " / " + describe(pic.texts[j]));
        // Only the first line found through a text is reported, so a text crossed by many lines
        // gives one entry.
        for (const Picture::Segment& s : pic.segments)
            if (crosses(s, t, shrink)) {
                std::ostringstream line;
                line << "line of " << s.owner << " (" << s.a.x << "," << s.a.y << ")-(" << s.b.x << "," << s.b.y
                     << ") through " << describe(t);
                clashes.push_back(line.str());
                break;
            }
    }
    return clashes;
}

}  // namespace drafting_test
