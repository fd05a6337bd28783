#pragma once

// Helpers for the standard shape tests: GBK conversion of expected texts,
// signed piece areas, and checks of the dimension annotations a shape draws.

#include <gtest/gtest.h>
#include <iconv.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "GeArcLineRegion.h"
#include "GePolyRegion.h"
#include "GeRegion.h"
#include "RecordingVisitor.h"

namespace shape_test {

// UTF-8 text converted to GBK bytes with the C library's iconv, independent
// of the code under test.
inline std::string gbk(const std::string& utf8)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "<iconv unavailable>";
    std::string in = utf8;
    std::string out(in.size() * 2 + 8, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t srcLeft = in.size();
    size_t dstLeft = out.size();
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return "<not convertible>";
    out.resize(out.size() - dstLeft);
    return out;
}

// Signed area of one piece: positive when it adds material.
inline double pieceArea(GeRegion& piece) { return piece.IntegrateY(0, 0, 0); }

inline std::vector<double> pieceAreas(GeRegion& region)
{
    std::vector<double> areas;
    for (auto& child : region.children) areas.push_back(pieceArea(*child));
    return areas;
}

inline std::vector<std::string> pieceClasses(const GeRegion& region)
{
    std::vector<std::string> names;
    for (const auto& child : region.children) names.push_back(child->GetClassName());
    return names;
}

inline GePolyRegion& polyPiece(GeRegion& region, std::size_t i)
{
    return dynamic_cast<GePolyRegion&>(*region.children.at(i));
}

inline GeArcLineRegion& arcPiece(GeRegion& region, std::size_t i)
{
    return dynamic_cast<GeArcLineRegion&>(*region.children.at(i));
}

inline void expectPoint(const GeVecPt3D& actual, double x, double y, double tol = 1e-9)
{
    EXPECT_NEAR(actual.x, x, tol);
    EXPECT_NEAR(actual.y, y, tol);
}

inline void expectPoints(const std::vector<GeVecPt3D>& actual,
                         const std::vector<GeVecPt3D>& expected, double tol = 1e-9)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        expectPoint(actual[i], expected[i].x, expected[i].y, tol);
    }
}

// One aligned dimension as the shape asks for it.
struct ExpectedDim {
    GeVecPt3D p1;
    GeVecPt3D p2;
    double offset;
};

inline bool isYellow(const RecordedCall& c)
{
    return c.red == 255 && c.green == 255 && c.blue == 0;
}

// The region's own drawing comes first (drawn lines, arcs, the origin point
// and two axes), then every annotation as a yellow dimension with its
// measured length: dimension line, two extension lines, text, two ticks.
inline void expectAnnotations(const GeRegion& region, const RecordingVisitor& v,
                              const std::vector<ExpectedDim>& dims)
{
    const std::size_t baseCalls = region.drawnLines.size() + region.arcs.size() + 3;
    ASSERT_EQ(v.calls.size(), baseCalls + 6 * dims.size());
    for (std::size_t i = 0; i < baseCalls; ++i) EXPECT_FALSE(isYellow(v.calls[i])) << i;
    for (std::size_t k = 0; k < dims.size(); ++k) {
        SCOPED_TRACE("dimension " + std::to_string(k));
        const ExpectedDim& e = dims[k];
        const double dx = e.p2.x - e.p1.x;
        const double dy = e.p2.y - e.p1.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        const double nx = -dy / len * e.offset;
        const double ny = dx / len * e.offset;
        const std::size_t at = baseCalls + 6 * k;
        for (std::size_t j = 0; j < 6; ++j) EXPECT_TRUE(isYellow(v.calls[at + j]));
        const RecordedCall& line = v.calls[at];
        ASSERT_EQ(line.kind, RecordedCall::Line);
        expectPoint(line.p1, e.p1.x + nx, e.p1.y + ny, 1e-7);
        expectPoint(line.p2, e.p2.x + nx, e.p2.y + ny, 1e-7);
        const RecordedCall& text = v.calls[at + 3];
        ASSERT_EQ(text.kind, RecordedCall::Text);
        // The length without decimals, a half rounded away from zero as a
        // drafter rounds it (a 2.5 thick wall is dimensioned 3).
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0lf", std::round(len));
        EXPECT_EQ(text.text, buf);
    }
}

// One parameter as a shape lists it: its name, the member it points at and
// its description (written here in UTF-8; the shape holds it in GBK).
struct ExpectedParam {
    const char* name;
    const double* value;
    const char* description;
};

// The shape's parameters, in order, against the expected rows.
inline void expectParameters(GeRegion& shape, const std::vector<ExpectedParam>& expected)
{
    std::vector<ShapeParam> params;
    shape.GetParameters(params);
    ASSERT_EQ(params.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("parameter " + std::to_string(i));
        EXPECT_EQ(params[i].name, expected[i].name);
        EXPECT_EQ(params[i].value, expected[i].value);
        EXPECT_EQ(params[i].description, gbk(expected[i].description));
    }
}

// One row of a table of computed section properties.
struct PropRow {
    const char* name;
    double GeRegion::*member;
    double expected;
    double tolerance;
};

inline void expectProperties(const GeRegion& region, const std::vector<PropRow>& rows)
{
    for (const PropRow& row : rows)
        EXPECT_NEAR(region.*row.member, row.expected, row.tolerance) << row.name;
}

}  // namespace shape_test
