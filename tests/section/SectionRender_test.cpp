// The section preview renderer, drawn into a recording surface: the fitting
// transform, colours, curves, texts and linear dimensions.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "SectionDrawing.h"
#include "SectionEntities.h"
#include "SectionFunctions.h"
#include "SectionRender.h"
#include "gfx/RecordingSurface.h"

namespace {

using gfx::Matrix;
using gfx::RecordKind;

constexpr double kPi = std::numbers::pi;

// Overrides the drawing's box, so the expected fitting transform depends only on the numbers given
// here and not on how added entities extend the box.
void setBox(SectionDrawing& d, double minX, double maxX, double minY, double maxY)
{
    d.minX = minX;
    d.maxX = maxX;
    d.minY = minY;
    d.maxY = maxY;
}

// The fitting transform of the renderer for a box and a device size.
Matrix fitting(const SectionDrawing& d, int width, int height)
{
    // `o` is drawing units per device pixel, taken from the tighter axis and widened by 1.2 to
    // leave a margin. For a box of 100 x 20 in 400 x 300: max(0.25, 0.0667)·1.2 = 0.3.
    const double o = std::max(std::abs(d.maxX - d.minX) / width,
                              std::abs(d.maxY - d.minY) / height) *
                     1.2;
    const double cx = (d.minX + d.maxX) / 2, cy = (d.minY + d.maxY) / 2;
    // `Then(a, b)` applies `a` first. The translation (400·0.3/2 − 50, −300·0.3/2 − 0) = (10, −45)
    // followed by the scaling (1/o, −1/o) maps the box centre to (200, 150) and flips y so that
    // drawing-up is screen-up.
    return Matrix::Then(Matrix::Translation(width * o / 2 - cx, -height * o / 2 - cy),
                        Matrix::Scaling(1 / o, -1 / o));
}

// All six affine coefficients are compared, so a transform that maps the tested points correctly
// but differs elsewhere still fails.
void expectMatrix(const Matrix& m, const Matrix& want, double tol = 1e-9)
{
    EXPECT_NEAR(m.a, want.a, tol);
    EXPECT_NEAR(m.b, want.b, tol);
    EXPECT_NEAR(m.c, want.c, tol);
    EXPECT_NEAR(m.d, want.d, tol);
    EXPECT_NEAR(m.e, want.e, tol);
    EXPECT_NEAR(m.f, want.f, tol);
}

struct Segment {
    double x0, y0, x1, y1;
};

// Lines are compared in recording order, using their points before their transform, i.e. in
// drawing coordinates.
void expectLines(const std::vector<gfx::Record>& lines, const std::vector<Segment>& want)
{
    ASSERT_EQ(lines.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_NEAR(lines[i].points[0].x, want[i].x0, 1e-9);
        EXPECT_NEAR(lines[i].points[0].y, want[i].y0, 1e-9);
        EXPECT_NEAR(lines[i].points[1].x, want[i].x1, 1e-9);
        EXPECT_NEAR(lines[i].points[1].y, want[i].y1, 1e-9);
    }
}

// Allocated with `new` and handed to `addEntityToList`; the tests never free these entities
// themselves.
qbLine* line(double x0, double y0, double x1, double y1)
{
    return new qbLine(GeVecPt3D(x0, y0, 0), GeVecPt3D(x1, y1, 0));
}

// Both scales are 1, so the shown length equals the measured length. Green gives the pen colour
// 0xFF00FF00 that the dimension tests check.
qbDimLength* dimension(int type, GeVecPt3D s, GeVecPt3D e, GeVecPt3D p)
{
    auto* d = new qbDimLength();
    d->dimType = type;
    d->startPoint = s;
    d->endPoint = e;
    d->dimPoint = p;
    d->drawingScale = 1;
    d->blockScale = 1;
    d->color = qbRGBA{0, 255, 0, 255};
    return d;
}

// The drawing's records after the first, rendered alone into 400 x 300.
struct Rendered {
    gfx::RecordingSurface surface{400, 300};
    std::vector<gfx::Record> lines, strings;
    // Renders once on construction and keeps the Line and String records apart, so the Clear
    // record never enters either list.
    explicit Rendered(SectionDrawing& d)
    {
        renderSection(d, surface, 400, 300);
        lines = surface.RecordsOf(RecordKind::Line);
        strings = surface.RecordsOf(RecordKind::String);
    }
};

// ---- Frame -----------------------------------------------------------------

TEST(SectionRenderFrame, EmptyDrawingLeavesTheSurfaceUntouched)
{
    // With no entities, neither entry point records anything, not even the Clear.
    SectionDrawing d;
    gfx::RecordingSurface surface(100, 100);
    renderSection(d, surface, 100, 100);
    DrawSection(&d, &surface, 100, 100);
    EXPECT_TRUE(surface.Records().empty());
}

// A null drawing, a null surface, zero width or zero height each record nothing. Only the last,
// valid call records one Clear and one Line.
TEST(SectionRenderFrame, DrawSectionRefusesMissingArgumentsAndEmptySizes)
{
    SectionDrawing d;
    addEntityToList(d, line(0, 0, 10, 10));
    gfx::RecordingSurface surface(100, 100);
    DrawSection(nullptr, &surface, 100, 100);
    DrawSection(&d, nullptr, 100, 100);
    DrawSection(&d, &surface, 0, 100);
    DrawSection(&d, &surface, 100, 0);
    EXPECT_TRUE(surface.Records().empty());
    DrawSection(&d, &surface, 100, 100);
    EXPECT_EQ(surface.Count(RecordKind::Clear), 1u);
    EXPECT_EQ(surface.Count(RecordKind::Line), 1u);
}

TEST(SectionRenderFrame, ClearsToBlackAndFitsTheBoxCentred)
{
    SectionDrawing d;
    addEntityToList(d, line(0, 0, 100, 0));
    setBox(d, 0, 100, -10, 10);
    gfx::RecordingSurface surface(400, 300);
    // The caller's transform is neither used nor changed.
    surface.TranslateTransform(7, 7);
    renderSection(d, surface, 400, 300);
    EXPECT_EQ(surface.GetTransform(), Matrix::Translation(7, 7));

    // Exactly a Clear and the one Line: the fitting is carried per record, not by calls on the
    // surface.
    ASSERT_EQ(surface.Records().size(), 2u);
    const gfx::Record& clear = surface.Records()[0];
    EXPECT_EQ(clear.kind, RecordKind::Clear);
    EXPECT_EQ(clear.brush.color.argb, 0xFF000000u);

    // o = 0.3: scale (1/o, -1/o) after the translation (10, -45).
    const gfx::Record& l = surface.Records()[1];
    const Matrix want =
        Matrix::Then(Matrix::Translation(10, -45), Matrix::Scaling(1 / 0.3, -1 / 0.3));
    expectMatrix(l.transform, want);
    const gfx::PointF a = l.transform.Apply(l.points[0]);
    const gfx::PointF b = l.transform.Apply(l.points[1]);
    // The line's ends at x = 0 and 100 land 50/0.3 to either side of the device centre x = 200.
    // Its y = 0, the box centre, lands at 150.
    EXPECT_NEAR(a.x, 200 - 50 / 0.3, 1e-9);
    EXPECT_NEAR(a.y, 150, 1e-9);
    EXPECT_NEAR(b.x, 200 + 50 / 0.3, 1e-9);
    // A line whose width is 0 is drawn with a zero-width pen.
    EXPECT_EQ(l.pen.width, 0);
}

TEST(SectionRenderFrame, BoxWithoutExtentShowsOnlyTheBackground)
{
    // Everything at one point: there is no scale to fit, and nothing may be
    // drawn under a broken transform.
    SectionDrawing d;
    addEntityToList(d, line(3, 3, 3, 3));
    gfx::RecordingSurface surface(100, 100);
    renderSection(d, surface, 100, 100);
    ASSERT_EQ(surface.Records().size(), 1u);
    EXPECT_EQ(surface.Records()[0].kind, RecordKind::Clear);
    EXPECT_TRUE(surface.GetTransform().IsIdentity());
}

TEST(SectionRenderFrame, RecordColours)
{
    struct Case {
        qbRGBA color;
        std::uint32_t argb;
    };
    // The alpha byte is dropped, and the colour is always made opaque. Pure white maps to black,
    // the background colour, while 255,255,254 keeps its value.
    const Case cases[] = {
        {{255, 0, 0, 255}, 0xFFFF0000u},
        {{1, 2, 3, 0}, 0xFF010203u},        // alpha not used
        {{255, 255, 255, 255}, 0xFF000000u},  // white is drawn like the background
        {{255, 255, 254, 255}, 0xFFFFFFFEu},
    };
    for (const Case& c : cases) {
        SectionDrawing d;
        qbLine* l = line(0, 0, 10, 10);
        l->color = c.color;
        addEntityToList(d, l);
        Rendered r(d);
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_EQ(r.lines[0].pen.color.argb, c.argb);
    }
}

// A text in the background's colour (black, the default of every caption a
// script writes, or white, which is drawn like the background) would not show
// on the black preview: it is drawn in white. Other colours stay.
TEST(SectionRenderFrame, TextsInTheBackgroundsColourShowInWhite)
{
    struct Case {
        const char* name;
        qbRGBA color;
        std::uint32_t argb;
    };
    const Case cases[] = {
        {"DefaultBlack", {0, 0, 0, 255}, 0xFFFFFFFFu},
        {"White", {255, 255, 255, 255}, 0xFFFFFFFFu},
        {"Red", {255, 0, 0, 255}, 0xFFFF0000u},
        {"NearlyBlack", {0, 0, 1, 255}, 0xFF000001u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionDrawing d;
        addEntityToList(d, line(0, 0, 100, 50));
        auto* caption = new qbText(GeVecPt3D(50, -10, 0), 0, L"I200x100x7");
        caption->textHeight = 0.125;  // 12.5 points at the default drawing scale
        caption->color = c.color;
        addEntityToList(d, caption);
        Rendered r(d);
        ASSERT_EQ(r.strings.size(), 1u);
        EXPECT_EQ(r.strings[0].brush.color.argb, c.argb);
    }
}

// Records are drawn in list order. The dimension yields five lines (two extension lines, the
// dimension line and two ticks) and then its text. With the default decimals, 100 shows as "100".
// The surface transform is back to identity at the end.
TEST(SectionRenderFrame, SmallFixtureDrawsEveryRecordInListOrder)
{
    SectionDrawing d;
    addEntityToList(d, line(0, 0, 100, 0));
    addEntityToList(d, new qbArc2d(50, 0, 10, 180, 360));
    addEntityToList(d, new qbCircle2d(GeVecPt3D(50, 20, 0), 5));
    auto* caption = new qbText(GeVecPt3D(50, -20, 0), 0, L"cap");
    caption->textHeight = 0.05;
    addEntityToList(d, caption);
    addEntityToList(d, dimension(1, {0, 0, 0}, {100, 0, 0}, {50, 40, 0}));
    gfx::RecordingSurface surface(200, 100);
    DrawSection(&d, &surface, 200, 100);

    const std::vector<RecordKind> want = {
        RecordKind::Clear, RecordKind::Line, RecordKind::Arc,  RecordKind::Ellipse,
        RecordKind::String, RecordKind::Line, RecordKind::Line, RecordKind::Line,
        RecordKind::Line,  RecordKind::Line, RecordKind::String};
    ASSERT_EQ(surface.Records().size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(surface.Records()[i].kind, want[i]) << "call " << i;
    EXPECT_EQ(surface.Records()[4].text, L"cap");
    EXPECT_EQ(surface.Records()[10].text, L"100");
    EXPECT_TRUE(surface.GetTransform().IsIdentity());
}

// ---- Curves ----------------------------------------------------------------

TEST(SectionRenderCurves, DashPatternsOfPlainAndWidePens)
{
    struct Case {
        int style;
        double scale, width;
        double penWidth;
        std::vector<double> pattern;
    };
    // At width 0 the dash pattern scales with `drawingScale`: style 2 gives {5, 2.5, 0.2, 2.5} at
    // scale 1 and doubles at scale 2. A wide pen's width is `width`·`drawingScale`, e.g. 0.5·4 =
    // 2. Style 0 and the unknown style 7 give a solid line.
    const Case cases[] = {
        {0, 1, 0, 0, {}},
        {1, 1, 0, 0, {5, 2.5}},
        {2, 2, 0, 0, {10, 5, 0.4, 5}},
        {3, 1, 0, 0, {5, 2.5, 0.2, 2.5, 0.2, 2.5}},
        {3, 1, 0.5, 0.5, {10, 5, 0.4, 5, 0.4, 5}},
        {1, 4, 0.5, 2, {10, 5}},
        {7, 1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        SectionDrawing d;
        qbLine* l = line(0, 0, 100, 50);
        l->lineStyle = c.style;
        l->drawingScale = c.scale;
        l->width = c.width;
        addEntityToList(d, l);
        Rendered r(d);
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_DOUBLE_EQ(r.lines[0].pen.width, c.penWidth);
        const std::vector<double> got = r.lines[0].pen.EffectivePattern();
        ASSERT_EQ(got.size(), c.pattern.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.pattern[i], 1e-12);
    }
}

// Each end's half-width is its width times `drawingScale` over 2: 2·2/2 = 2 at the start and 4·2/2
// = 4 at the end, giving the four corners below. The filled quad replaces the Line record
// entirely.
TEST(SectionRenderCurves, TaperedLineIsFilledNotStroked)
{
    SectionDrawing d;
    qbLine* l = line(0, 0, 100, 0);
    l->startWidth = 2;
    l->endWidth = 4;
    l->drawingScale = 2;
    l->width = 3;  // ignored for a tapered line
    l->color = qbRGBA{0, 0, 255, 255};
    addEntityToList(d, l);
    setBox(d, 0, 100, -10, 10);
    Rendered r(d);
    EXPECT_TRUE(r.lines.empty());
    const auto fills = r.surface.RecordsOf(RecordKind::FillPolygon);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].fillMode, gfx::FillMode::Alternate);
    EXPECT_EQ(fills[0].brush.color.argb, 0xFF0000FFu);
    const std::vector<gfx::PointF> want = {{0, -2}, {0, 2}, {100, 4}, {100, -4}};
    ASSERT_EQ(fills[0].points.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(fills[0].points[i].x, want[i].x);
        EXPECT_EQ(fills[0].points[i].y, want[i].y);
    }
}

TEST(SectionRenderCurves, TaperedCornersAreTruncatedTowardZero)
{
    SectionDrawing d;
    qbLine* l = line(0.5, -0.5, 10.7, -0.5);
    l->startWidth = 3;
    l->endWidth = 3;
    l->drawingScale = 1;
    addEntityToList(d, l);
    Rendered r(d);
    const auto fills = r.surface.RecordsOf(RecordKind::FillPolygon);
    ASSERT_EQ(fills.size(), 1u);
    // (0.5, -2), (0.5, 1), (10.7, 1), (10.7, -2) truncated.
    const std::vector<gfx::PointF> want = {{0, -2}, {0, 1}, {10, 1}, {10, -2}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(fills[0].points[i].x, want[i].x);
        EXPECT_EQ(fills[0].points[i].y, want[i].y);
    }
}

// A zero-length line has no direction to offset its widths from, so it is skipped. The following
// line still draws.
TEST(SectionRenderCurves, ZeroLengthTaperedLineDrawsNothingAndTheRestGoesOn)
{
    SectionDrawing d;
    qbLine* tapered = line(5, 5, 5, 5);
    tapered->startWidth = 1;
    tapered->endWidth = 2;
    addEntityToList(d, tapered);
    addEntityToList(d, line(0, 0, 10, 10));
    Rendered r(d);
    EXPECT_EQ(r.surface.Count(RecordKind::FillPolygon), 0u);
    EXPECT_EQ(r.lines.size(), 1u);
}

TEST(SectionRenderCurves, ArcRunsClockwiseBelowItsCentre)
{
    SectionDrawing d;
    addEntityToList(d, new qbArc2d(10, 20, 5, 30, 120));
    setBox(d, 0, 20, 10, 30);
    Rendered r(d);
    const auto arcs = r.surface.RecordsOf(RecordKind::Arc);
    ASSERT_EQ(arcs.size(), 1u);
    // The rectangle is the circle of radius 5 about the origin; the record's transform carries it
    // to the centre (10, 20). The sweep is end minus start: 120 − 30 = 90.
    EXPECT_EQ(arcs[0].rect.x, -5);
    EXPECT_EQ(arcs[0].rect.y, -5);
    EXPECT_EQ(arcs[0].rect.width, 10);
    EXPECT_EQ(arcs[0].rect.height, 10);
    EXPECT_EQ(arcs[0].startAngle, 30);
    EXPECT_EQ(arcs[0].sweepAngle, 90);

    // The local y flip cancels the fitting's flip, so increasing device angles run clockwise in
    // the drawing. This is why the middle of the arc lies below its centre.
    const Matrix fit = fitting(d, 400, 300);
    const Matrix want =
        Matrix::Then(Matrix::Then(Matrix::Scaling(1, -1), Matrix::Translation(10, 20)), fit);
    expectMatrix(arcs[0].transform, want);
    // The arc's middle (75 degrees on the device ellipse) lies below the
    // centre in the drawing, so lower on the screen (larger device y).
    const double t = 75 * kPi / 180;
    const gfx::PointF mid = arcs[0].transform.Apply({5 * std::cos(t), 5 * std::sin(t)});
    const gfx::PointF centre = fit.Apply({10, 20});
    EXPECT_GT(mid.y, centre.y);
    // Later records draw under the fitting transform again.
    EXPECT_EQ(r.surface.GetTransform(), Matrix());
}

TEST(SectionRenderCurves, CirclesAndTaperedArcs)
{
    SectionDrawing d;
    auto* circle = new qbCircle2d(GeVecPt3D(1, 2, 0), 3);
    circle->lineStyle = 2;
    circle->drawingScale = 1;
    addEntityToList(d, circle);
    auto* arc = new qbArc2d(0, 0, 2, 0, 90);
    arc->startWidth = 1;
    arc->endWidth = 1;
    arc->lineStyle = 1;
    addEntityToList(d, arc);
    Rendered r(d);

    // A circle's rectangle is given directly in drawing coordinates: centre (1, 2) minus radius 3
    // gives (−2, −1), and the width is 2·3 = 6. Style 2 at scale 1 gives the base dot-dash
    // pattern.
    const auto ellipses = r.surface.RecordsOf(RecordKind::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].rect.x, -2);
    EXPECT_EQ(ellipses[0].rect.y, -1);
    EXPECT_EQ(ellipses[0].rect.width, 6);
    EXPECT_EQ(ellipses[0].pen.EffectivePattern(), (std::vector<double>{5, 2.5, 0.2, 2.5}));

    // A tapered arc gets neither width nor pattern.
    const auto arcs = r.surface.RecordsOf(RecordKind::Arc);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].pen.width, 0);
    EXPECT_TRUE(arcs[0].pen.EffectivePattern().empty());
    EXPECT_EQ(r.surface.Count(RecordKind::FillPolygon), 0u);
}

// ---- Texts -----------------------------------------------------------------

qbText* text(const std::wstring& s, double x, double y)
{
    // Height 3 at scale 1 gives a 3-point font; the font size is `textHeight`·`drawingScale`.
    auto* t = new qbText(GeVecPt3D(x, y, 0), 0, s);
    t->drawingScale = 1;
    t->textHeight = 3;
    return t;
}

// The text's transform: fitting, then position, angle, offset, flip, width.
Matrix textTransform(const Matrix& fit, double x, double y, double angle, double offset, double k)
{
    // Each step is applied before everything collected so far, so a glyph point is first widened
    // by `k`, then flipped, offset, rotated, moved to (x, y) and finally fitted. The flip undoes
    // the fitting's y flip so glyphs stay upright.
    Matrix m = fit;
    for (const Matrix& step : {Matrix::Translation(x, y), Matrix::Rotation(angle),
                               Matrix::Translation(0, offset), Matrix::Scaling(1, -1),
                               Matrix::Scaling(k, 1)})
        m = Matrix::Then(step, m);
    return m;
}

TEST(SectionRenderTexts, FontFormatAndPlacementByAlignment)
{
    struct Case {
        int h, v;
        gfx::StringAlignment alignment, lineAlignment;
        double offset;  // in font heights
    };
    // Horizontal and vertical alignment values 0, 1 and 2 map to Near, Center and Far. The
    // vertical offset is +1, 0 and −1 font heights respectively.
    const Case cases[] = {
        {0, 0, gfx::StringAlignment::Near, gfx::StringAlignment::Near, 1},
        {1, 1, gfx::StringAlignment::Center, gfx::StringAlignment::Center, 0},
        {2, 2, gfx::StringAlignment::Far, gfx::StringAlignment::Far, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("alignment " + std::to_string(c.h));
        SectionDrawing d;
        qbText* t = text(L"AB", 10, 20);
        t->angle = 30;
        t->hAlignment = c.h;
        t->vAlignment = c.v;
        t->textWidthFactor = 0.8;
        t->color = qbRGBA{0, 255, 255, 255};
        addEntityToList(d, t);
        setBox(d, 0, 100, 0, 50);
        Rendered r(d);
        ASSERT_EQ(r.strings.size(), 1u);
        const gfx::Record& s = r.strings[0];
        EXPECT_EQ(s.text, L"AB");
        EXPECT_EQ(s.font.family, L"宋体");
        EXPECT_EQ(s.font.size, 3);
        EXPECT_EQ(s.font.unit, gfx::FontUnit::Point);
        EXPECT_EQ(s.font.style, gfx::FontStyleRegular);
        EXPECT_EQ(s.format.alignment, c.alignment);
        EXPECT_EQ(s.format.lineAlignment, c.lineAlignment);
        EXPECT_EQ(s.brush.color.argb, 0xFF00FFFFu);
        // The string is laid out from a zero-width rectangle at its own origin; all placement is
        // in the transform.
        EXPECT_EQ(s.rect.x, 0);
        EXPECT_EQ(s.rect.width, 0);
        // The recording surface's line spacing is one em: 3 points = 4 units.
        expectMatrix(s.transform,
                     textTransform(fitting(d, 400, 300), 10, 20, 30, 4 * c.offset, 0.8));
    }
}

TEST(SectionRenderTexts, MaxWidthReplacesTheWidthFactor)
{
    struct Case {
        double maxWidth;
        double k;
    };
    // "ABCD" at 37.5 points: an em of 50 units, half an em a letter, 100 wide.
    const Case cases[] = {{50, 0.5}, {150, 0.7}, {-1, 0.7}, {1e-9, 0.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE("maxWidth " + std::to_string(c.maxWidth));
        SectionDrawing d;
        qbText* t = text(L"ABCD", 0, 0);
        t->textHeight = 0.375;
        t->drawingScale = 100;
        t->textWidthFactor = 0.7;
        t->maxWidth = c.maxWidth;
        addEntityToList(d, t);
        Rendered r(d);
        ASSERT_EQ(r.strings.size(), 1u);
        expectMatrix(r.strings[0].transform, textTransform(fitting(d, 400, 300), 0, 0, 0, 50, c.k));
    }
}

// An empty string, a zero height and a negative scale (which gives a negative font size) are each
// skipped without stopping the loop, so only "C" is drawn.
TEST(SectionRenderTexts, EmptyTextOrFontWithoutSizeDrawsNothing)
{
    SectionDrawing d;
    addEntityToList(d, text(L"", 0, 0));
    qbText* zero = text(L"A", 0, 0);
    zero->textHeight = 0;
    addEntityToList(d, zero);
    qbText* negative = text(L"B", 0, 0);
    negative->drawingScale = -1;
    addEntityToList(d, negative);
    addEntityToList(d, text(L"C", 5, 5));
    setBox(d, 0, 10, 0, 10);
    Rendered r(d);
    ASSERT_EQ(r.strings.size(), 1u);
    EXPECT_EQ(r.strings[0].text, L"C");
}

// ---- Linear dimensions -----------------------------------------------------

TEST(SectionRenderDimensions, AlignedAboveAndBelow)
{
    struct Case {
        double dimY;
        std::vector<Segment> lines;
        double textY;
    };
    // Box x 0..100, y -20..20: h = 5.
    const Case cases[] = {
        {20,
         {{0, 5, 0, 25},
          {100, 5, 100, 25},
          {-5, 20, 105, 20},
          {-2.5, 17.5, 2.5, 22.5},
          {97.5, 17.5, 102.5, 22.5}},
         30},
        {-20,
         {{0, -5, 0, -25},
          {100, -5, 100, -25},
          {-5, -20, 105, -20},
          {2.5, -17.5, -2.5, -22.5},
          {102.5, -17.5, 97.5, -22.5}},
         -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dimension point y " + std::to_string(c.dimY));
        SectionDrawing d;
        addEntityToList(d, dimension(0, {0, 0, 0}, {100, 0, 0}, {50, c.dimY, 0}));
        setBox(d, 0, 100, -20, 20);
        Rendered r(d);
        expectLines(r.lines, c.lines);
        for (const auto& l : r.lines) EXPECT_EQ(l.pen.color.argb, 0xFF00FF00u);
        ASSERT_EQ(r.strings.size(), 1u);
        const gfx::Record& s = r.strings[0];
        EXPECT_EQ(s.text, L"100");
        // With this box the text is 7.5 points, yellow, centred, top-aligned and drawn with a
        // width factor of 0.7.
        EXPECT_EQ(s.font.size, 7.5);
        EXPECT_EQ(s.font.unit, gfx::FontUnit::Point);
        EXPECT_EQ(s.brush.color.argb, 0xFFFFFF00u);
        EXPECT_EQ(s.format.alignment, gfx::StringAlignment::Center);
        EXPECT_EQ(s.format.lineAlignment, gfx::StringAlignment::Near);
        expectMatrix(s.transform, textTransform(fitting(d, 400, 300), 50, c.textY, 0, 0, 0.7));
    }
}

TEST(SectionRenderDimensions, MeasuredTextAndDecimals)
{
    struct Case {
        int type;
        int dec;
        const wchar_t* given;
        double drawingScale, blockScale;
        const wchar_t* shown;
    };
    // "<>" or an empty string shows the measured value. 0 to 8 decimals are kept, while 9 shows no
    // decimals. Type 2 measures the vertical distance, which is 0 here. With `drawingScale` 100
    // and `blockScale` 50, the length 100 shows as 50.0. Any other text is shown as given.
    const Case cases[] = {
        {0, 2, L"<>", 1, 1, L"100.00"},
        {0, 0, L"", 1, 1, L"100"},
        {0, 8, L"", 1, 1, L"100.00000000"},
        {0, 9, L"", 1, 1, L"100"},
        {1, 2, L"<>", 1, 1, L"100"},
        {2, 2, L"", 1, 1, L"0"},
        {0, 1, L"", 100, 50, L"50.0"},
        {0, 1, L"L=a", 1, 1, L"L=a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        SectionDrawing d;
        qbDimLength* dim = dimension(c.type, {0, 0, 0}, {100, 0, 0}, {50, 20, 0});
        dim->dimDec = c.dec;
        dim->textString = c.given;
        dim->drawingScale = c.drawingScale;
        dim->blockScale = c.blockScale;
        addEntityToList(d, dim);
        setBox(d, 0, 100, -20, 20);
        Rendered r(d);
        ASSERT_EQ(r.strings.size(), 1u);
        EXPECT_EQ(r.strings[0].text, c.shown);
    }
}

TEST(SectionRenderDimensions, AlignedTextAngle)
{
    struct Case {
        GeVecPt3D s, e;
        double angle;
    };
    // A direction of 91° is placed 50 from the origin to test the turn-over just past vertical.
    const double c91 = 50 * std::cos(91 * kPi / 180), s91 = 50 * std::sin(91 * kPi / 180);
    // Reversing a line keeps its angle (53.13 both ways). A direction of 91° gives 271, 270° gives
    // 90 and 180° gives 0, so every case keeps its text facing up or left.
    const Case cases[] = {
        {{0, 0, 0}, {30, 40, 0}, 53.13010235415598},
        {{30, 40, 0}, {0, 0, 0}, 53.13010235415598},
        {{0, 0, 0}, {c91, s91, 0}, 271},
        {{0, 0, 0}, {0, 50, 0}, 90},
        {{0, 50, 0}, {0, 0, 0}, 90},
        {{0, 0, 0}, {-50, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        SectionDrawing d;
        // The dimension point 10 to the left of the start, seen along the line.
        const double len = std::hypot(c.e.x - c.s.x, c.e.y - c.s.y);
        // Unit normal to the left of the start-to-end direction.
        const double nx = -(c.e.y - c.s.y) / len, ny = (c.e.x - c.s.x) / len;
        addEntityToList(d, dimension(0, c.s, c.e, {c.s.x + 10 * nx, c.s.y + 10 * ny, 0}));
        setBox(d, -100, 100, -100, 100);  // h = 10
        Rendered r(d);
        ASSERT_EQ(r.strings.size(), 1u);
        const double theta = c.angle * kPi / 180;
        // Middle of the dimension line, 10 along the normal from the measured line. The text sits
        // a further 2h = 20 along the normal of the text angle θ, i.e. (−sin θ, cos θ)·20.
        const double mx = (c.s.x + c.e.x) / 2 + 10 * nx, my = (c.s.y + c.e.y) / 2 + 10 * ny;
        const Matrix want = textTransform(fitting(d, 400, 300), mx - 20 * std::sin(theta),
                                          my + 20 * std::cos(theta), c.angle, 0, 0.7);
        expectMatrix(r.strings[0].transform, want, 1e-7);
    }
}

TEST(SectionRenderDimensions, HorizontalAndVertical)
{
    struct Case {
        int type;
        GeVecPt3D p;
        const wchar_t* text;
        std::vector<Segment> lines;
        double tx, ty, angle;
    };
    // Box x -100..100, y -100..100: h = 10. Measured points (0, 0) and (30, 40).
    const Case cases[] = {
        {1, {10, 60, 0}, L"30",
         {{0, 10, 0, 70}, {30, 50, 30, 70}, {-10, 60, 40, 60}, {-5, 55, 5, 65}, {25, 55, 35, 65}},
         15, 80, 0},
        {2, {50, 20, 0}, L"40",
         {{10, 0, 60, 0}, {40, 40, 60, 40}, {50, -10, 50, 50}, {45, 5, 55, -5}, {45, 45, 55, 35}},
         30, 20, 90},
        // Dimension point level with the start: a zero-length first extension
        // line, full ticks.
        {1, {10, 0, 0}, L"30",
         {{0, 0, 0, 0}, {30, 30, 30, -10}, {-10, 0, 40, 0}, {-5, -5, 5, 5}, {25, -5, 35, 5}},
         15, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        SectionDrawing d;
        addEntityToList(d, dimension(c.type, {0, 0, 0}, {30, 40, 0}, c.p));
        setBox(d, -100, 100, -100, 100);
        Rendered r(d);
        expectLines(r.lines, c.lines);
        ASSERT_EQ(r.strings.size(), 1u);
        EXPECT_EQ(r.strings[0].text, c.text);
        expectMatrix(r.strings[0].transform,
                     textTransform(fitting(d, 400, 300), c.tx, c.ty, c.angle, 0, 0.7), 1e-9);
    }
}

// A given text colour is used with its alpha dropped, so it is always opaque.
TEST(SectionRenderDimensions, GivenTextColourIsOpaque)
{
    SectionDrawing d;
    qbDimLength* dim = dimension(1, {0, 0, 0}, {30, 40, 0}, {10, 60, 0});
    dim->textColor = qbRGBA{1, 2, 3, 0};
    dim->useTextColor = true;
    addEntityToList(d, dim);
    Rendered r(d);
    ASSERT_EQ(r.strings.size(), 1u);
    EXPECT_EQ(r.strings[0].brush.color.argb, 0xFF010203u);
}

// Start and end coincide, so the line has no direction. Every drawn point must still be finite.
TEST(SectionRenderDimensions, ZeroLengthAlignedDimensionDrawsNoTextUnderABrokenTransform)
{
    SectionDrawing d;
    addEntityToList(d, dimension(0, {5, 5, 0}, {5, 5, 0}, {5, 9, 0}));
    addEntityToList(d, text(L"after", 0, 0));
    setBox(d, 0, 10, 0, 10);
    Rendered r(d);
    for (const auto& l : r.lines) {
        for (const auto& p : l.points) {
            EXPECT_TRUE(std::isfinite(p.x));
            EXPECT_TRUE(std::isfinite(p.y));
        }
    }
    // The record after it still draws under the fitting transform.
    ASSERT_FALSE(r.strings.empty());
    const gfx::Record& last = r.strings.back();
    EXPECT_EQ(last.text, L"after");
    // The following text gets an offset of 4 units, one 3-point font height, and a factor of 1,
    // under the plain fitting transform.
    expectMatrix(last.transform, textTransform(fitting(d, 400, 300), 0, 0, 0, 4, 1));
}

// ---- Helpers ---------------------------------------------------------------

TEST(SectionRenderHelpers, LengthTextNeverTruncatesOrOverflows)
{
    // Fixed notation with no length limit: 1e300 with 8 decimals is 301 integer digits, a point
    // and 8 decimals.
    qbDimLength dim;
    dim.dimDec = 8;
    const std::wstring big = lengthText(1e300, dim);
    EXPECT_EQ(big.size(), 301u + 1 + 8);
    EXPECT_EQ(big.substr(big.size() - 9), L".00000000");
    dim.dimDec = 3;
    EXPECT_EQ(lengthText(2.5, dim), L"2.500");
    // −0.0004 rounds to zero at 3 decimals and is shown without a minus sign.
    EXPECT_EQ(lengthText(-0.0004, dim), L"0.000");  // no sign before zeros
    // A negative decimal count shows whole numbers.
    dim.dimDec = -1;
    EXPECT_EQ(lengthText(2.5, dim), L"3");  // halves away from zero, as a drafter rounds
    EXPECT_EQ(lengthText(3.5, dim), L"4");
}

TEST(SectionRenderHelpers, PolarAngle)
{
    struct Case {
        double x, y, angle;
    };
    // Angles come out in [0, 2π), so (0, −1) gives 3π/2 rather than −π/2, and (1, −1) gives 7π/4.
    const Case cases[] = {{1, 0, 0},
                          {0, 2, kPi / 2},
                          {-3, 0, kPi},
                          {0, -1, 3 * kPi / 2},
                          {1, -1, 7 * kPi / 4},
                          {-1, 1, 3 * kPi / 4}};
    for (const Case& c : cases) EXPECT_NEAR(polarAngle(c.x, c.y, 0), c.angle, 1e-12);
}

}  // namespace
