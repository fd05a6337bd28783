/*
 * Shared building, drawing and text helpers for the steel shapes. A ShapeFrame is made for each
 * build or draw from the shape's base point and angle, and every local corner passes through at()
 * before use. Pieces are temporary polygon or arc regions built into a target region. Dimension
 * drawing reads the region's extents, so it needs a prior build, while the size texts and closed
 * forms work from the dimensions alone.
 */
#include "ShapeBuild.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "GeArcLineRegion.h"
#include "GePolyRegion.h"

ShapeFrame::ShapeFrame(const GeRegion& shape)
    : base_(shape.basePoint), a_(shape.angle), cos_(std::cos(shape.angle)),
      sin_(std::sin(shape.angle))
{
}

GeVecPt3D ShapeFrame::at(double u, double w) const
{
    // The local point is rotated by the angle and then shifted to the base point. For a base of
    // (10,0) and an angle of pi/2, at(1,0) gives (10,1).
    return GeVecPt3D(base_.x + u * cos_ - w * sin_, base_.y + u * sin_ + w * cos_, base_.z);
}

GeRegion& shapeTarget(GeRegion& self, GeRegion* target)
{
    // With a target given, nothing is reset; clearing the target is left to the caller.
    if (target) return *target;
    self.ResetProperties();
    return self;
}

void buildPolyPiece(GeRegion& target, bool isCCW, std::initializer_list<GeVecPt3D> vertices)
{
    GePolyRegion piece(isCCW);
    piece.vertices.assign(vertices.begin(), vertices.end());
    // Building with a target adds the piece into that target; the local piece itself is discarded
    // at scope end.
    piece.BuildOutline(&target);
}

void buildArcPiece(GeRegion& target, const GeVecPt3D& centre, bool isCCW, double radius,
                   double startAngle, double endAngle)
{
    GeArcLineRegion piece(centre, isCCW, radius, startAngle, endAngle);
    piece.BuildOutline(&target);
}

void addHKeyPoints(GeRegion& out, const ShapeFrame& f, const HProfile& p)
{
    const double b2 = p.halfBottomWidth, b1 = p.halfTopWidth, w = p.halfWeb;
    const double y0 = p.bottom, y1 = p.top;
    const double y2 = p.bottom + p.bottomFlange;  // top of the bottom flange
    const double y3 = p.top - p.topFlange;        // underside of the top flange
    for (const GeVecPt3D& q : {f.at(-b2, y0), f.at(b2, y0), f.at(b2, y2), f.at(w, y2), f.at(w, y3),
                               f.at(b1, y3), f.at(b1, y1), f.at(-b1, y1), f.at(-b1, y3),
                               f.at(-w, y3), f.at(-w, y2), f.at(-b2, y2)})
        out.keyPoints.push_back(q);
}

void buildHPlates(GeRegion& out, const ShapeFrame& f, bool isCCW, const HProfile& p)
{
    addHKeyPoints(out, f, p);
    const double b2 = p.halfBottomWidth, b1 = p.halfTopWidth, w = p.halfWeb;
    const double y0 = p.bottom, y1 = p.top;
    const double y2 = p.bottom + p.bottomFlange;
    const double y3 = p.top - p.topFlange;
    // The bottom flange, the web between the two flanges, and the top flange do not overlap, so
    // their areas simply add.
    buildPolyPiece(out, isCCW, {f.at(-b2, y0), f.at(b2, y0), f.at(b2, y2), f.at(-b2, y2)});
    buildPolyPiece(out, isCCW, {f.at(-w, y2), f.at(w, y2), f.at(w, y3), f.at(-w, y3)});
    buildPolyPiece(out, isCCW, {f.at(-b1, y3), f.at(b1, y3), f.at(b1, y1), f.at(-b1, y1)});
}

double extentsWidth(const GeRegion& region) { return std::fabs(region.maxX - region.minX); }

double extentsHeight(const GeRegion& region) { return std::fabs(region.maxY - region.minY); }

void drawShapeDimension(IDrawable& d, const GeVecPt3D& p1, const GeVecPt3D& p2, double offset)
{
    BeDim dim(p1, p2, offset, "<>");
    dim.SetColor(255, 255, 0);
    dim.Draw(d);
}

void drawChannel(const GeRegion& shape, IDrawable& d, double h, double b, double t)
{
    // The qualified call draws only the base region, so a shape's own Draw can call this helper
    // without re-entering itself.
    shape.GeRegion::Draw(d);
    const ShapeFrame f(shape);
    const double W = extentsWidth(shape);
    const double H = extentsHeight(shape);
    // In the channel's local frame the web's outer face lies at u = 0 and the flanges extend to
    // +b.
    drawShapeDimension(d, f.at(0, -h / 2), f.at(b, -h / 2), -0.1 * H);
    drawShapeDimension(d, f.at(0, h / 2), f.at(b, h / 2), 0.1 * H);
    drawShapeDimension(d, f.at(0, -h / 2), f.at(0, h / 2), 0.1 * W);
    drawShapeDimension(d, f.at(b, t - h / 2), f.at(b, -h / 2), 0.1 * W);
    drawShapeDimension(d, f.at(b, h / 2), f.at(b, h / 2 - t), 0.1 * W);
}

void drawHShape(const GeRegion& shape, IDrawable& d, double H, double B1, double B2, double tf1,
                double tf2)
{
    shape.GeRegion::Draw(d);
    const ShapeFrame f(shape);
    const double width = extentsWidth(shape);
    const double height = extentsHeight(shape);
    // In the H shape's local frame the bottom face lies at y = 0 and the top face at y = H.
    drawShapeDimension(d, f.at(-B2 / 2, 0), f.at(B2 / 2, 0), -0.1 * height);
    drawShapeDimension(d, f.at(-B1 / 2, H), f.at(B1 / 2, H), 0.1 * height);
    drawShapeDimension(d, f.at(-B2 / 2, 0), f.at(-B1 / 2, H), 0.1 * width);
    drawShapeDimension(d, f.at(B2 / 2, tf2), f.at(B2 / 2, 0), 0.1 * width);
    drawShapeDimension(d, f.at(B1 / 2, H), f.at(B1 / 2, H - tf1), 0.1 * width);
}

std::string formatSpec(const char* format, ...)
{
    char buf[256];
    va_list args;
    va_start(args, format);
    // Output longer than 255 characters is cut off, not rejected, and an encoding error yields an
    // empty string.
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(buf);
}

std::string cShapeSpec(double h, double b, double a, double t)
{
    return formatSpec("C%.lfx%.lfx%.lfx%.1lf", h, b, a, t);
}

std::string hShapeSpec(double H, double B1, double tf1, double tw, double B2, double tf2)
{
    return formatSpec("H%.lfx%.lfx%.lfx%.lfx%.lfx%.lf", H, B1, tf1, tw, B2, tf2);
}

double hShapeTorsion(double H, double tw, double B1, double tf1, double B2, double tf2)
{
    // The torsion constant is the sum of b*t^3/3 over the three plates. For H = 200, tw = 6, B1 =
    // B2 = 100 and tf1 = tf2 = 10 this gives (43200 + 200000)/3 ≈ 81067.
    return (H * tw * tw * tw + B2 * tf2 * tf2 * tf2 + B1 * tf1 * tf1 * tf1) / 3;
}

double webShearArea(double tw, double H) { return tw * H; }

double zShapeWarping(double h, double b, double a, double t)
{
    const double first = (4 * b * a + 3 * b * h + 3 * h * h + 2 * a * h + a * a) * 4 * a * a;
    const double second = (4 * b * a + b * b + 2 * b * h + 6 * a * h) * h * h;
    // The result is linear in t, with the perimeter term h + 2b + 2a in the denominator.
    return b * b * t / (12 * (h + 2 * b + 2 * a)) * (first + second);
}

// Each entry stores a pointer to the caller's variable, so those variables must outlive the
// vector.
void zShapeParameters(std::vector<ShapeParam>& params, double& h, double& b, double& a,
                      double& t)
{
    // Z形钢宽度 / Z形钢高度 / Z形钢卷边长度 / Z形钢厚度 (GBK)
    params.push_back({"h", &h, "Z\xd0\xce\xb8\xd6\xbf\xed\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"b", &b, "Z\xd0\xce\xb8\xd6\xb8\xdf\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"a", &a, "Z\xd0\xce\xb8\xd6\xbe\xed\xb1\xdf\xb3\xa4\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
    params.push_back({"t", &t, "Z\xd0\xce\xb8\xd6\xba\xf1\xb6\xc8,\xb5\xa5\xce\xbb:mm"});
}
