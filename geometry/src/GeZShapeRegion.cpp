/*
 * Models a lipped Z section of height h, flange width b, lip length a and thickness t, placed by
 * the region's base point and angle through a ShapeFrame. BuildOutline records twelve outline
 * corners as key points and builds five rectangles into either the shape itself or a given target.
 * Draw annotates the built region with six dimensions whose offsets scale with its extents. The
 * warping constant, parameter list and size text come from the shared helpers in ShapeBuild.
 */
#include "GeZShapeRegion.h"

#include "ShapeBuild.h"

GeZShapeRegion::GeZShapeRegion(const double& h_, const double& b_, const double& a_,
                               const double& t_)
    : GeRegion(true, GeVecPt3D(0, 0, 0), 0), h(h_), b(b_), a(a_), t(t_)
{
}

std::string GeZShapeRegion::GetClassName() const { return "GeZShapeRegion"; }

GeRegion* GeZShapeRegion::Clone() const { return new GeZShapeRegion(*this); }

void GeZShapeRegion::BuildOutline(GeRegion* target)
{
    // A null target makes the shape clear its properties and build into itself. In the local frame
    // the web is centred on u = 0, so its faces lie at ±t/2; the top flange runs to negative u and
    // the bottom flange to positive u.
    GeRegion& out = shapeTarget(*this, target);
    const ShapeFrame f(*this);
    const double hh = h / 2;
    const double ht = t / 2;

    // The corners are traced around the outline, starting at the outer tip of the bottom flange.
    for (const GeVecPt3D& p :
         {f.at(b - ht, -hh), f.at(-ht, -hh), f.at(-ht, hh - t), f.at(-b + 3 * ht, hh - t),
          f.at(-b + 3 * ht, hh - a), f.at(-b + ht, hh - a), f.at(-b + ht, hh), f.at(ht, hh),
          f.at(ht, -hh + t), f.at(b - 3 * ht, -hh + t), f.at(b - 3 * ht, a - hh),
          f.at(b - ht, a - hh)})
        out.keyPoints.push_back(p);

    // Web, top flange, bottom flange, top lip, bottom lip; all add material.
    buildPolyPiece(out, !isCCW, {f.at(ht, -hh), f.at(-ht, -hh), f.at(-ht, hh), f.at(ht, hh)});
    // The pieces abut without overlapping, so the area is t*(h + 2b + 2a - 4t); for h = 200, b =
    // 70, a = 20, t = 2 that is 744.
    buildPolyPiece(out, !isCCW,
                   {f.at(-ht, hh), f.at(-ht, hh - t), f.at(-b + ht, hh - t), f.at(-b + ht, hh)});
    buildPolyPiece(out, !isCCW,
                   {f.at(ht, -hh), f.at(ht, -hh + t), f.at(b - ht, -hh + t), f.at(b - ht, -hh)});
    // The lips list their corners in the opposite turning sense to the web and flanges, and the
    // flag is flipped with them.
    buildPolyPiece(out, isCCW,
                   {f.at(-b + ht, hh - t), f.at(-b + ht, hh - a), f.at(-b + 3 * ht, hh - a),
                    f.at(-b + 3 * ht, hh - t)});
    buildPolyPiece(out, isCCW,
                   {f.at(b - ht, -hh + t), f.at(b - ht, a - hh), f.at(b - 3 * ht, a - hh),
                    f.at(b - 3 * ht, -hh + t)});

    // calcSectionProperties checks this flag and skips its own rebuild when it is set, even if the
    // pieces went into another target.
    built = true;
}

void GeZShapeRegion::Draw(IDrawable& d) const
{
    // The annotation offsets read minX..maxY, so they are only meaningful once the region has been
    // built.
    GeRegion::Draw(d);
    const ShapeFrame f(*this);
    const double W = extentsWidth(*this);
    const double H = extentsHeight(*this);
    const double hh = h / 2;
    const double ht = t / 2;
    drawShapeDimension(d, f.at(-ht, -hh), f.at(b - ht, -hh), -0.1 * H);
    drawShapeDimension(d, f.at(-b + ht, hh), f.at(ht, hh), 0.1 * H);
    drawShapeDimension(d, f.at(-ht, hh), f.at(-ht, -hh), 0.1 * W);
    // This is the lip length a on the bottom lip; the next line does the same for the top lip, and
    // the last gives the lip thickness t.
    drawShapeDimension(d, f.at(b - ht, a - hh), f.at(b - ht, -hh), 0.1 * W);
    drawShapeDimension(d, f.at(-b + ht, hh - a), f.at(-b + ht, hh), 0.1 * W);
    drawShapeDimension(d, f.at(-b + ht, hh - a), f.at(-b + 3 * ht, hh - a), -0.1 * H);
}

bool GeZShapeRegion::GetWarpingConstant(double& value)
{
    value = zShapeWarping(h, b, a, t);
    return true;
}

void GeZShapeRegion::GetParameters(std::vector<ShapeParam>& params)
{
    // The parameters hold pointers to this shape's h, b, a and t, so editing through them changes
    // this shape.
    zShapeParameters(params, h, b, a, t);
}

std::string GeZShapeRegion::GetSpec() { return cShapeSpec(h, b, a, t); }
