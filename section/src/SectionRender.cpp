/*
 * Paints a section drawing onto a gfx surface as a preview. DrawSection rejects null or sizeless
 * input and swallows every exception. renderSection clears the surface to black, fits the
 * drawing's box, y up, into the pixels, and passes each entity by kind to drawCurve, drawText or
 * drawDimension. Each of those sets its own transform inside a TransformScope, so the fitting
 * transform is back for the next entity. Measured lengths are printed through formatNumber and
 * lengthText, and polarAngle gives the angles of aligned dimension texts.
 */
#include "SectionRender.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "SectionDrawing.h"
#include "SectionEntities.h"
#include "SectionFunctions.h"
#include "gfx/Surface.h"
#include "os/number_text.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
const wchar_t* const kFontFamily = L"宋体";

// A measured length with `decimals` decimals, as drawings show numbers
// (twelve significant digits, then rounded half away from zero), in a text of
// whatever length it needs; a length that is not a number has no text.
std::wstring formatNumber(int decimals, double value)
{
    return os::decimal_wtext(value, os::Decimals{decimals}).value_or(std::wstring());
}

// Pure white maps to opaque black; any other record colour becomes opaque ARGB from its red, green
// and blue, with the record's alpha unused. For example, (255, 0, 0) gives 0xFFFF0000.
gfx::Color recordColor(const qbEntity& record)
{
    const qbRGBA& c = record.color;
    if (c.red == 255 && c.green == 255 && c.blue == 255) return gfx::Color{0xFF000000u};
    return gfx::Color{0xFF000000u + c.red * 65536u + c.green * 256u + c.blue};
}

// Texts take no colour of their own from the script (their reader has none),
// so captions come in black, the background's colour: such a text is drawn
// in white, the foreground of a black screen, so that it shows.
gfx::Color shownTextColor(gfx::Color color)
{
    return color.argb == 0xFF000000u ? gfx::Color{0xFFFFFFFFu} : color;
}

// Returns 0 for zero and also for NaN, since both comparisons are false.
double sign(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

// Each coordinate passes through float precision, so 0.1 becomes 0.100000001490116.
gfx::PointF pointF(double x, double y)
{
    return gfx::PointF{static_cast<double>(static_cast<float>(x)),
                       static_cast<double>(static_cast<float>(y))};
}

// Restores the surface's transform when the scope ends.
class TransformScope {
public:
    // Saves in the constructor and restores in the destructor, so early returns and exceptions
    // still restore. Copying is deleted so that each save is restored exactly once.
    explicit TransformScope(gfx::Surface& surface) : surface_(surface), token_(surface.Save()) {}
    ~TransformScope() { surface_.Restore(token_); }
    TransformScope(const TransformScope&) = delete;
    TransformScope& operator=(const TransformScope&) = delete;

private:
    gfx::Surface& surface_;
    gfx::SavedState token_;
};

// The dash pattern of a line style, each value multiplied by factor; empty
// for a solid line.
std::vector<double> dashPattern(int lineStyle, double factor)
{
    // Styles other than 1 to 3 give an empty pattern, which means solid. For example, style 2 with
    // factor 0.5 gives {2.5, 1.25, 0.1, 1.25}.
    std::vector<double> base;
    switch (lineStyle) {
    case 1: base = {5, 2.5}; break;
    case 2: base = {5, 2.5, 0.2, 2.5}; break;
    case 3: base = {5, 2.5, 0.2, 2.5, 0.2, 2.5}; break;
    default: break;
    }
    for (double& v : base) v *= factor;
    return base;
}

// A tapered line is filled as a quadrilateral through its widened ends, with
// the corners truncated to whole drawing units.
void fillTaperedLine(gfx::Surface& surface, const qbLine& line, gfx::Color color)
{
    // Only the widths are multiplied by drawingScale; the end points are used as stored.
    const double s = line.drawingScale;
    const double dx = line.endPoint.x - line.startPoint.x;
    const double dy = line.endPoint.y - line.startPoint.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction to widen along.
    if (!(len > 0) || !std::isfinite(len)) return;
    // (nx, ny) is the unit normal, the direction turned a quarter clockwise. For example, from
    // (0,0) to (10,0) with widths 2 and 4 at scale 1, the normal is (0,-1). The corners are then
    // (0,-1), (0,1), (10,2) and (10,-2).
    const double nx = dy / len, ny = -dx / len;
    const double hs = line.startWidth / 2 * s;
    const double he = line.endWidth / 2 * s;
    const double corners[4][2] = {
        {line.startPoint.x + nx * hs, line.startPoint.y + ny * hs},
        {line.startPoint.x - nx * hs, line.startPoint.y - ny * hs},
        {line.endPoint.x - nx * he, line.endPoint.y - ny * he},
        {line.endPoint.x + nx * he, line.endPoint.y + ny * he},
    };
    gfx::PointF points[4];
    for (int i = 0; i < 4; ++i) {
        for (double v : corners[i]) {
            // Truncation to int is defined only within the int range.
            if (!(std::abs(v) < static_cast<double>(std::numeric_limits<int>::max()))) return;
        }
        // The cast truncates toward zero, so 2.7 becomes 2 and -2.7 becomes -2.
        points[i] = gfx::PointF{static_cast<double>(static_cast<int>(corners[i][0])),
                                static_cast<double>(static_cast<int>(corners[i][1]))};
    }
    surface.FillPolygon(gfx::Brush(color), points, gfx::FillMode::Alternate);
}

void drawCurve(gfx::Surface& surface, const qbCurve& curve, gfx::Pen pen, gfx::Color color)
{
    const double s = curve.drawingScale;
    const double w = curve.width;
    // A negative width at either end marks the curve as not tapered.
    const bool tapered = curve.startWidth >= 0 && curve.endWidth >= 0;
    if (tapered) {
        if (curve.IsKindOf(kLine)) {
            fillTaperedLine(surface, static_cast<const qbLine&>(curve), color);
            return;
        }
        // A tapered arc or circle is stroked as a plain solid curve.
    } else if (w < 1e-8) {
        const std::vector<double> pattern = dashPattern(curve.lineStyle, s);
        if (!pattern.empty()) pen.SetDashPattern(pattern);
    } else {
        pen.width = s * w;
        const std::vector<double> pattern = dashPattern(curve.lineStyle, 1 / w);
        if (!pattern.empty()) pen.SetDashPattern(pattern);
    }

    if (curve.IsKindOf(kLine)) {
        const auto& line = static_cast<const qbLine&>(curve);
        surface.DrawLine(pen, pointF(line.startPoint.x, line.startPoint.y),
                         pointF(line.endPoint.x, line.endPoint.y));
    } else if (curve.IsKindOf(kArc)) {
        const auto& arc = static_cast<const qbArc2d&>(curve);
        const double r = arc.radius;
        TransformScope scope(surface);
        // Mirrored about the centre, the device's clockwise arc angles run
        // clockwise in the y-up drawing as well.
        if (!surface.TranslateTransform(arc.center.x, arc.center.y)) return;
        if (!surface.ScaleTransform(1, -1)) return;
        // The rectangle is centred on the translated origin. The sweep is end minus start, which
        // is negative when the end angle is the smaller.
        surface.DrawArc(pen, gfx::RectF{-r, -r, 2 * r, 2 * r}, arc.startAngle,
                        arc.endAngle - arc.startAngle);
    } else if (curve.IsKindOf(kCircle)) {
        const auto& circle = static_cast<const qbCircle2d&>(curve);
        const double r = circle.radius;
        surface.DrawEllipse(
            pen, gfx::RectF{circle.center.x - r, circle.center.y - r, 2 * r, 2 * r});
    }
}

void drawText(gfx::Surface& surface, const qbText& text, gfx::Color color)
{
    if (text.textString.empty()) return;
    // The size is textHeight times drawingScale in points, and it is drawn under the fitting
    // transform.
    const gfx::Font font(kFontFamily, text.textHeight * text.drawingScale, gfx::FontStyleRegular,
                         gfx::FontUnit::Point);
    // A font without a positive size has no height to place the text by.
    if (!(font.EmSize() > 0)) return;

    gfx::StringFormat format;
    // The line spacing f shifts the text along its own up axis: +f for the default alignment, -f
    // for far and none for centre. The shift is applied before the flip, so it is in y-up units.
    const double f = surface.LineSpacing(font);
    double offset;
    switch (text.vAlignment) {
    case 1:
        format.lineAlignment = gfx::StringAlignment::Center;
        offset = 0;
        break;
    case 2:
        format.lineAlignment = gfx::StringAlignment::Far;
        offset = -f;
        break;
    default:
        format.lineAlignment = gfx::StringAlignment::Near;
        offset = f;
        break;
    }
    format.alignment = text.hAlignment == 1   ? gfx::StringAlignment::Center
                       : text.hAlignment == 2 ? gfx::StringAlignment::Far
                                              : gfx::StringAlignment::Near;

    double k = text.textWidthFactor;
    // When the unscaled text is wider than maxWidth, the squeeze replaces textWidthFactor
    // entirely. For example, a measured 50 with maxWidth 40 gives k = 0.8.
    if (text.maxWidth > 1e-8) {
        const double measured =
            surface.MeasureString(text.textString, font, gfx::RectF{}, format).width;
        if (measured > text.maxWidth) k = text.maxWidth / measured;
    }

    // Each later transform acts in the frame set by the earlier ones, so the flip and the width
    // factor stay along the text's own axes after rotation.
    TransformScope scope(surface);
    if (!surface.TranslateTransform(text.position.x, text.position.y)) return;
    if (!surface.RotateTransform(text.angle)) return;
    if (!surface.TranslateTransform(0, offset)) return;
    if (!surface.ScaleTransform(1, -1)) return;
    if (!surface.ScaleTransform(k, 1)) return;
    surface.DrawString(text.textString, font, gfx::Brush(color), gfx::RectF{}, format);
}

void drawDimension(gfx::Surface& surface, const qbDimLength& dim, const gfx::Pen& pen,
                   const SectionDrawing& drawing)
{
    // h is 5% of the box's larger side and sizes every part of the dimension: gaps, overshoot,
    // ticks, the text's 2h offset and its 1.5h font. For example, a 200 x 100 box gives h = 10.
    const double h = 0.05 * std::max(std::abs(drawing.maxX - drawing.minX),
                                     std::abs(drawing.maxY - drawing.minY));
    const double sx = dim.startPoint.x, sy = dim.startPoint.y;
    const double ex = dim.endPoint.x, ey = dim.endPoint.y;
    const double px = dim.dimPoint.x, py = dim.dimPoint.y;

    std::wstring text = dim.textString;
    if (text.empty() || text == L"<>") {
        // shown turns a drawn length into the printed one. runDrawing sets blockScale to
        // drawingScale, so for script records the drawn length is printed unchanged. Horizontal
        // and vertical dimensions print whole numbers; aligned ones use the record's decimals.
        auto shown = [&](double length) { return length / dim.drawingScale * dim.blockScale; };
        if (dim.dimType == 1)
            text = formatNumber(0, shown(std::abs(ex - sx)));
        else if (dim.dimType == 2)
            text = formatNumber(0, shown(std::abs(ey - sy)));
        else
            text = lengthText(shown(std::hypot(ex - sx, ey - sy)), dim);
    }

    auto line = [&](double x0, double y0, double x1, double y1) {
        surface.DrawLine(pen, gfx::PointF{x0, y0}, gfx::PointF{x1, y1});
    };
    double ax, ay, bx, by;  // ends of the dimension line
    double tx, ty;          // tick direction
    double theta;           // text angle, degrees
    // For a horizontal dimension, the line lies at the dimension point's y. Each extension line is
    // moved by h toward that line, leaving a gap of h at the measured point and overshooting by h.
    // For example, start (0,0) with y = 50 and h = 10 draws from (0,10) to (0,60).
    if (dim.dimType == 1) {
        ax = sx, ay = py, bx = ex, by = py;
        const double s1 = sign(py - sy), s2 = sign(py - ey), s3 = sign(ex - sx);
        line(sx, sy + h * s1, sx, py + h * s1);
        line(ex, ey + h * s2, ex, py + h * s2);
        // The dimension line runs on h past each end, in the direction from start to end.
        line(ax - h * s3, py, bx + h * s3, py);
        // Ticks are 45-degree slashes: along (1,1) here and along (1,-1) for the vertical case.
        tx = 1, ty = 1;
        theta = 0;
    } else if (dim.dimType == 2) {
        ax = px, ay = sy, bx = px, by = ey;
        const double s1 = sign(px - sx), s2 = sign(px - ex), s3 = sign(ey - sy);
        line(sx + h * s1, sy, px + h * s1, sy);
        line(ex + h * s2, ey, px + h * s2, ey);
        line(px, sy - h * s3, px, ey + h * s3);
        tx = 1, ty = -1;
        theta = 90;
    } else {
        // d is the unit direction of the measured segment and r its normal. The dimension line is
        // the segment moved by the dimension point's distance l toward its side. For example, s =
        // (0,0), e = (10,0) and p = (5,4) give n = (0,1) and l = 4, so the line runs from (0,4) to
        // (10,4).
        const double len = std::hypot(ex - sx, ey - sy);
        const double dx = (ex - sx) / len, dy = (ey - sy) / len;
        const double rx = dy, ry = -dx;
        // The dimension point's offset from its foot on the measured line.
        const double along = (px - sx) * dx + (py - sy) * dy;
        const double vx = px - (sx + along * dx), vy = py - (sy + along * dy);
        const double nSign = vx * rx + vy * ry < 0 ? -1.0 : 1.0;
        const double nx = rx * nSign, ny = ry * nSign;
        const double l = std::hypot(vx, vy);
        ax = sx + l * nx, ay = sy + l * ny;
        bx = ex + l * nx, by = ey + l * ny;
        line(sx + h * nx, sy + h * ny, ax + h * nx, ay + h * ny);
        line(ex + h * nx, ey + h * ny, bx + h * nx, by + h * ny);
        line(ax - h * dx, ay - h * dy, bx + h * dx, by + h * dy);
        // The tick is n plus n turned a quarter clockwise, a 45-degree slash. For n = (0,1) this
        // is (1,1), as in the horizontal case.
        tx = ny + nx, ty = -nx + ny;
        // Nearly vertical and nearly horizontal lines snap to 90 and 0 degrees. Otherwise the
        // direction is reversed when the end lies left of the start, so a segment along (-1,-1)
        // gets the 45 degrees of (1,1).
        if (std::abs(bx - ax) < 1e-8)
            theta = 90;
        else if (std::abs(by - ay) < 1e-8)
            theta = 0;
        else if (ex > sx)
            theta = polarAngle(dx, dy, 0) * 180 / kPi;
        else
            theta = polarAngle(-dx, -dy, 0) * 180 / kPi;
    }
    line(ax - h / 2 * tx, ay - h / 2 * ty, ax + h / 2 * tx, ay + h / 2 * ty);
    line(bx - h / 2 * tx, by - h / 2 * ty, bx + h / 2 * tx, by + h / 2 * ty);

    const double rad = theta * kPi / 180;
    // The text sits 2h from the dimension line's midpoint along the rotated up direction (-sin,
    // cos), so at 0 degrees it is 2h above the line.
    const double anchorX = (ax + bx) / 2 - 2 * h * std::sin(rad);
    const double anchorY = (ay + by) / 2 + 2 * h * std::cos(rad);
    // The default text colour is opaque yellow in ARGB.
    gfx::Color textColor{0xFFFFFF00u};
    if (dim.useTextColor) {
        // A COLORREF keeps red in the low byte and blue in the high one, the reverse of
        // recordColor's packing.
        const std::uint32_t colorref = dim.textColor.red + dim.textColor.green * 256u +
                                       dim.textColor.blue * 65536u;
        textColor = gfx::Color::FromColorRef(colorref);
    }
    const gfx::Font font(kFontFamily, 1.5 * h, gfx::FontStyleRegular, gfx::FontUnit::Point);
    if (!(font.EmSize() > 0)) return;
    gfx::StringFormat format;
    format.alignment = gfx::StringAlignment::Center;
    format.lineAlignment = gfx::StringAlignment::Near;

    TransformScope scope(surface);
    if (!surface.TranslateTransform(anchorX, anchorY)) return;
    if (!surface.RotateTransform(theta)) return;
    if (!surface.ScaleTransform(1, -1)) return;
    if (!surface.ScaleTransform(dim.textWidthFactor, 1)) return;
    surface.DrawString(text, font, gfx::Brush(textColor), gfx::RectF{}, format);
}

}  // namespace

std::wstring lengthText(double value, const qbDimLength& record)
{
    // Decimals outside 1 to 8 print whole numbers. For example, 12.3456 with dimDec 3 gives
    // "12.346", and with dimDec 9 it gives "12".
    return formatNumber(record.dimDec >= 1 && record.dimDec <= 8 ? record.dimDec : 0, value);
}

double polarAngle(double x, double y, double z)
{
    // The clamp keeps rounding from pushing x/len past ±1, which would make acos NaN. For example,
    // (1,0,0) gives 0, and (0,-1,0) gives pi/2 turned into 3pi/2.
    const double len = std::sqrt(x * x + y * y + z * z);
    const double a = std::acos(std::clamp(x / len, -1.0, 1.0));
    return y / len < 0 ? kTwoPi - a : a;
}

void renderSection(SectionDrawing& drawing, gfx::Surface& surface, int width, int height)
{
    // Without entities, the surface is left as it was, not even cleared.
    if (drawing.entities.empty()) return;
    TransformScope outer(surface);
    surface.ResetTransform();
    surface.Clear(gfx::Color{0xFF000000u});

    const double dx = std::abs(drawing.maxX - drawing.minX);
    const double dy = std::abs(drawing.maxY - drawing.minY);
    const double cx = (drawing.minX + drawing.maxX) / 2;
    const double cy = (drawing.minY + drawing.maxY) / 2;
    // o is drawing units per pixel: the larger of the two axis ratios, so that the whole box fits,
    // times 1.2 for a margin. For example, a 200 x 100 box in 400 x 400 pixels gives o = 0.6.
    const double o = std::max(dx / width, dy / height) * 1.2;
    // A box without width and height (everything at one point) cannot be
    // fitted: only the background shows.
    if (!(o > 0) || !std::isfinite(o)) return;
    if (!surface.ScaleTransform(1 / o, -1 / o)) return;
    // The translation is in drawing units under the scale, so the box centre (cx, cy) lands on
    // pixel (width/2, height/2) with y running up.
    if (!surface.TranslateTransform(width * o / 2 - cx, -height * o / 2 - cy)) return;

    for (const auto& entry : drawing.entities) {
        if (!entry->IsKindOf(kEntity)) continue;
        const auto& record = static_cast<const qbEntity&>(*entry);
        try {
            const gfx::Color color = recordColor(record);
            // The pen starts at width 0; drawCurve may widen it and add dashes.
            const gfx::Pen pen(color, 0);
            if (record.IsKindOf(kCurve))
                drawCurve(surface, static_cast<const qbCurve&>(record), pen, color);
            else if (record.IsKindOf(kText))
                drawText(surface, static_cast<const qbText&>(record), shownTextColor(color));
            else if (record.IsKindOf(kDimLength))
                drawDimension(surface, static_cast<const qbDimLength&>(record), pen, drawing);
        } catch (...) {
            // A record that cannot be drawn is left out; the rest still show.
        }
    }
}

extern "C" SECTION_API void DrawSection(SectionDrawing* drawing, gfx::Surface* hdc, int width,
                                        int height)
{
    // Invalid arguments paint nothing, not even the background.
    if (!drawing || !hdc || width < 1 || height < 1) return;
    try {
        renderSection(*drawing, *hdc, width, height);
    } catch (...) {
        // Nothing may leave a paint.
    }
}
