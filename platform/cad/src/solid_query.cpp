// Solids: mass properties, area, extents, wire drawing, triangulation and
// STL output from the boundary representation.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepTools.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GProp_GProps.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Mat.hxx>
#include <gp_Pnt2d.hxx>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <array>
#include <map>
#include <utility>

#include "os/file.h"
#include "geom_internal.h"
#include "internal.h"
#include "solid_body.h"

namespace cad {

namespace {

// Eigenvalues and eigenvectors of a symmetric 3 x 3 matrix (cyclic Jacobi
// rotations): a diagonal matrix keeps its own axes in their order.
void symmetricEigen(double a[3][3], double values[3], Vec3 vectors[3]) {
  // v starts as the identity and gathers every rotation, so its columns end as the eigenvectors.
  double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int sweep = 0; sweep < 50; ++sweep) {
    // The loop stops when the off-diagonal sum is negligible beside the diagonal, or exactly zero.
    // The zero test also ends an all-zero matrix, where scale is 0.
    double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
    double scale = std::fabs(a[0][0]) + std::fabs(a[1][1]) + std::fabs(a[2][2]);
    if (off <= 1e-15 * scale || off == 0) break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        // A zero element needs no rotation, and skipping it avoids dividing by zero in theta.
        if (a[p][q] == 0) continue;
        // t is the smaller root of t² + 2θt − 1 = 0, and c and s are the cosine and sine of the
        // rotation that zeroes a[p][q].
        double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        double c = 1 / std::sqrt(t * t + 1), s = t * c;
        // Rotating the columns and then the rows applies Jᵀ·A·J, which keeps the matrix symmetric.
        for (int k = 0; k < 3; ++k) {
          double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k) {
          double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        // Accumulates V = V·J.
        for (int k = 0; k < 3; ++k) {
          double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  // The diagonal holds the eigenvalues, unsorted, and each matches the column of v with the same
  // index.
  for (int i = 0; i < 3; ++i) {
    values[i] = a[i][i];
    vectors[i] = Vec3(v[0][i], v[1][i], v[2][i]).normal();
  }
}

// Triangulates the shape (kept with its faces) within the deflection; an
// earlier triangulation is dropped first, so the result depends only on
// the deflection asked for.
void meshed(const TopoDS_Shape& s, double deflection) {
  // Without this, an older and finer mesh stored on the faces would be kept in place of the one
  // asked for.
  BRepTools::Clean(s);
  // Uses an absolute linear deflection and an angular deflection of 0.35 rad, without parallel
  // meshing; the mesh is stored on the faces, so the object itself is not needed.
  BRepMesh_IncrementalMesh mesh(s, deflection, Standard_False, 0.35, Standard_False);
  (void)mesh;
}

}  // namespace

// Curves across the curved faces, as a wire drawing shows them: three lines
// of constant parameter between the seams in each closed direction (and
// the equator of a sphere), kept where they lie on the face.
void isoChains(const TopoDS_Shape& s, std::vector<std::vector<Point3>>& out) {
  // Each line is sampled at 65 evenly spaced parameter values.
  constexpr int kSamples = 64;
  for (TopExp_Explorer fe(s, TopAbs_FACE); fe.More(); fe.Next()) {
    const TopoDS_Face& face = TopoDS::Face(fe.Current());
    BRepAdaptor_Surface surf(face, Standard_False);
    // Plane faces show through their edges alone.
    if (surf.GetType() == GeomAbs_Plane) continue;
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    BRepClass_FaceClassifier classify;
    // Keeps the samples that classify as inside or on the face. An outside sample ends the current
    // chain, so a trimmed face can give several pieces, and single points are dropped.
    auto run = [&](bool alongV, double fixed) {
      std::vector<Point3> chain;
      for (int i = 0; i <= kSamples; ++i) {
        double t = alongV ? v0 + (v1 - v0) * i / kSamples : u0 + (u1 - u0) * i / kSamples;
        double u = alongV ? fixed : t, v = alongV ? t : fixed;
        classify.Perform(face, gp_Pnt2d(u, v), 1e-7);
        if (classify.State() == TopAbs_IN || classify.State() == TopAbs_ON) {
          chain.push_back(occ::point(surf.Value(u, v)));
        } else {
          if (chain.size() > 1) out.push_back(chain);
          chain.clear();
        }
      }
      if (chain.size() > 1) out.push_back(chain);
    };
    // A U-closed surface, such as a cylinder around its axis, gets lines of constant u at a
    // quarter, a half and three quarters of its u range.
    if (surf.IsUClosed())
      for (int k = 1; k < 4; ++k) run(true, u0 + (u1 - u0) * k / 4);
    if (surf.IsVClosed())
      for (int k = 1; k < 4; ++k) run(false, v0 + (v1 - v0) * k / 4);
    // A sphere's v is its latitude, so v = 0 is the equator; it is drawn only when the face's v
    // range spans it.
    if (surf.GetType() == GeomAbs_Sphere && v0 < 0 && v1 > 0) run(false, 0.0);
  }
}

double occ::volumeOf(const TopoDS_Shape& s) {
  // A null shape has zero volume; the true flag counts closed shells only.
  if (s.IsNull()) return 0;
  GProp_GProps props;
  BRepGProp::VolumeProperties(s, props, Standard_True);
  return props.Mass();
}

double occ::defaultDeflection(const TopoDS_Shape& s) {
  Bnd_Box box;
  BRepBndLib::Add(s, box);
  // An empty or zero-size box falls back to 1e-3; a diagonal of 200 gives 0.2.
  if (box.IsVoid()) return 1e-3;
  double d = std::sqrt(box.SquareExtent()) * 1e-3;
  return d > 0 ? d : 1e-3;
}

void occ::edgeChains(const TopoDS_Shape& s, std::vector<std::vector<Point3>>& out, double deflection) {
  TopTools_IndexedMapOfShape edges;
  // The map holds each edge once, so an edge shared by two faces is drawn once.
  TopExp::MapShapes(s, TopAbs_EDGE, edges);
  for (int i = 1; i <= edges.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(edges(i));
    // Degenerate edges, such as a sphere's pole, have no 3D extent and are skipped.
    if (BRep_Tool::Degenerated(e)) continue;
    BRepAdaptor_Curve c(e);
    GCPnts_QuasiUniformDeflection d(c, deflection);
    if (!d.IsDone() || d.NbPoints() < 2) continue;
    std::vector<Point3> chain;
    for (int k = 1; k <= d.NbPoints(); ++k) chain.push_back(occ::point(d.Value(k)));
    out.push_back(std::move(chain));
  }
}

Status Solid3d::massProperties(double& volume, Point3& centroid, double moments[3], double products[3],
                               double principal[3], Vec3 axes[3], double radii[3],
                               Extents3d& extents) const {
  assertRead();
  if (!body_) return Status::Degenerate;
  return guarded([&] {
    // Faces of planes, cylinders, cones, spheres and tori integrate exactly
    // by the plain rule; others (ruled, swept, spline) adaptively to a
    // relative error of 1e-8 (the plain rule leaves about 1e-6 there).
    bool analytic = true;
    // The scan stops at the first face that is not analytic.
    for (TopExp_Explorer fe(body_->shape, TopAbs_FACE); fe.More() && analytic; fe.Next()) {
      GeomAbs_SurfaceType t = BRepAdaptor_Surface(TopoDS::Face(fe.Current()), Standard_False).GetType();
      analytic = t == GeomAbs_Plane || t == GeomAbs_Cylinder || t == GeomAbs_Cone ||
                 t == GeomAbs_Sphere || t == GeomAbs_Torus;
    }
    GProp_GProps props;
    if (analytic) BRepGProp::VolumeProperties(body_->shape, props, Standard_True);
    else BRepGProp::VolumeProperties(body_->shape, props, 1e-8, Standard_True);
    double v = props.Mass();
    // The negated test also catches NaN as well as zero and negative volume.
    if (!(v > 0)) return Status::Degenerate;
    gp_Pnt c = props.CentreOfMass();
    // The kernel's inertia matrix is about the centre of mass, with the
    // products negated off the diagonal.
    gp_Mat m = props.MatrixOfInertia();
    double cx = c.X(), cy = c.Y(), cz = c.Z();
    double g[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) g[i][j] = m.Value(i + 1, j + 1);
    volume = v;
    centroid = occ::point(c);
    // About the world axes (parallel axes).
    moments[0] = g[0][0] + v * (cy * cy + cz * cz);
    moments[1] = g[1][1] + v * (cz * cz + cx * cx);
    moments[2] = g[2][2] + v * (cx * cx + cy * cy);
    // Negating the kernel's entry gives the centroidal product integral, and v times the centroid
    // coordinates shifts it to the world origin.
    products[0] = -g[0][1] + v * cx * cy;
    products[1] = -g[1][2] + v * cy * cz;
    products[2] = -g[2][0] + v * cz * cx;
    // Radii of gyration are √(moment / volume), with small negative moments clamped to zero.
    for (int i = 0; i < 3; ++i) radii[i] = std::sqrt(std::max(0.0, moments[i]) / v);
    // Principal moments come from the centroidal matrix g. symmetricEigen overwrites g, so this
    // must follow the reads above.
    symmetricEigen(g, principal, axes);
    Bnd_Box box;
    // Uses the exact geometry, without triangulation or tolerance padding, for a tight box.
    BRepBndLib::AddOptimal(body_->shape, box, Standard_False, Standard_False);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    extents = Extents3d();
    extents.add({x0, y0, z0});
    extents.add({x1, y1, z1});
    return Status::Ok;
  });
}

Status Solid3d::surfaceArea(double& out) const {
  assertRead();
  if (!body_) return Status::Degenerate;
  return guarded([&] {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(body_->shape, props);
    out = props.Mass();
    return Status::Ok;
  });
}

Status Solid3d::geomExtents(Extents3d& out) const {
  assertRead();
  // Cleared first, so a failure returns empty extents.
  out = Extents3d();
  if (!body_) return Status::Degenerate;
  return guarded([&] {
    Bnd_Box box;
    BRepBndLib::AddOptimal(body_->shape, box, Standard_False, Standard_False);
    if (box.IsVoid()) return Status::Degenerate;
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    out.add({x0, y0, z0});
    out.add({x1, y1, z1});
    return Status::Ok;
  });
}

void Solid3d::draw(DrawContext& ctx) const {
  if (!body_) return;
  ctx.setColor(geom::shownColor(*this));
  std::vector<std::vector<Point3>> chains;
  // A kernel failure is swallowed, and any chains gathered before it are still drawn.
  guarded([&] {
    occ::edgeChains(body_->shape, chains, occ::defaultDeflection(body_->shape));
    isoChains(body_->shape, chains);
    return Status::Ok;
  });
  // Every chain is drawn as an open polyline.
  for (const auto& chain : chains) ctx.polyline(chain, false);
}

// Only the edges are used here, without the iso lines; a chain of four points gives three pieces.
void Solid3d::pieces(std::vector<Piece>& out) const {
  if (!body_) return;
  std::vector<std::vector<Point3>> chains;
  guarded([&] {
    occ::edgeChains(body_->shape, chains, occ::defaultDeflection(body_->shape));
    return Status::Ok;
  });
  for (const auto& chain : chains)
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      Piece p;
      p.a = chain[i];
      p.b = chain[i + 1];
      out.push_back(p);
    }
}

Status Solid3d::facets(std::vector<SolidFacet>& out, double deflection) const {
  assertRead();
  out.clear();
  if (!body_) return Status::Degenerate;
  return guarded([&] {
    const TopoDS_Shape& s = body_->shape;
    // A deflection that is zero or negative means the shape's default.
    meshed(s, deflection > 0 ? deflection : occ::defaultDeflection(s));
    for (TopExp_Explorer fe(s, TopAbs_FACE); fe.More(); fe.Next()) {
      const TopoDS_Face& face = TopoDS::Face(fe.Current());
      TopLoc_Location loc;
      Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, loc);
      // Faces that the mesher left without a triangulation are skipped.
      if (tri.IsNull()) continue;
      const gp_Trsf& t = loc.Transformation();
      bool reversed = face.Orientation() == TopAbs_REVERSED;
      // A curved face shows as its mesh; a plane only by its outline.
      bool planar = BRepAdaptor_Surface(face, Standard_False).GetType() == GeomAbs_Plane;
      // Edges used by one triangle only lie on the face's boundary.
      std::map<std::pair<int, int>, int> uses;
      std::vector<std::array<int, 3>> tris;
      for (int i = 1; i <= tri->NbTriangles(); ++i) {
        int a, b, c;
        tri->Triangle(i).Get(a, b, c);
        // Swapping two corners flips the winding of a reversed face, so its normal points the way
        // the face does.
        if (reversed) std::swap(b, c);
        tris.push_back({a, b, c});
        for (int k = 0; k < 3; ++k) {
          int p = tris.back()[k], q = tris.back()[(k + 1) % 3];
          // Keys use the sorted ends, so both triangles that share an edge count it; a shared edge
          // reaches 2 and a boundary edge stays at 1.
          ++uses[{std::min(p, q), std::max(p, q)}];
        }
      }
      for (const auto& ix : tris) {
        SolidFacet f;
        for (int k = 0; k < 3; ++k) {
          f.v[k] = occ::point(tri->Node(ix[k]).Transformed(t));
          int p = ix[k], q = ix[(k + 1) % 3];
          // A planar square meshed as two triangles hides its diagonal, which is used twice, and
          // shows its four sides.
          f.edgeVisible[k] = !planar || uses[{std::min(p, q), std::max(p, q)}] == 1;
        }
        out.push_back(f);
      }
    }
    // A body whose faces produce no triangles counts as degenerate.
    return out.empty() ? Status::Degenerate : Status::Ok;
  });
}

Status Solid3d::stlOut(const std::string& path, bool ascii) const {
  assertRead();
  std::vector<SolidFacet> fs;
  // Facets use the default deflection, since the deflection argument is left out.
  if (Status s = facets(fs); s != Status::Ok) return s;
  // Written beside the target and put in its place once complete.
  os::AtomicFile out(path);
  std::FILE* f = out.stream();
  if (!f) return Status::FileError;
  // The normal follows the right-hand rule on the corners, so the winding from facets sets its
  // direction.
  auto normalOf = [](const SolidFacet& t) { return (t.v[1] - t.v[0]).cross(t.v[2] - t.v[0]).normal(); };
  bool ok = true;
  if (ascii) {
    // fprintf returns the number of characters written, and ok short-circuits, so writing stops
    // after the first failure.
    ok = std::fprintf(f, "solid qbcad\n") > 0;
    for (const SolidFacet& t : fs) {
      Vec3 n = normalOf(t);
      ok = ok && std::fprintf(f, "  facet normal %.9g %.9g %.9g\n    outer loop\n", n.x, n.y, n.z) > 0;
      for (const Point3& p : t.v) ok = ok && std::fprintf(f, "      vertex %.9g %.9g %.9g\n", p.x, p.y, p.z) > 0;
      ok = ok && std::fprintf(f, "    endloop\n  endfacet\n") > 0;
    }
    ok = ok && std::fprintf(f, "endsolid qbcad\n") > 0;
  } else {
    // 80-byte header, triangle count, then normal, corners and a zero
    // attribute word per triangle, little-endian floats.
    char header[80] = {};
    std::snprintf(header, sizeof header, "qbcad binary STL");
    ok = std::fwrite(header, 1, 80, f) == 80;
    std::uint32_t n = static_cast<std::uint32_t>(fs.size());
    // The count is written as its four bytes in memory.
    ok = ok && std::fwrite(&n, 4, 1, f) == 1;
    for (const SolidFacet& t : fs) {
      float v[12];
      Vec3 nn = normalOf(t);
      // Each record holds 12 floats (normal first, then the three corners) and a 2-byte attribute,
      // 50 bytes in all.
      Point3 all[4] = {nn, t.v[0], t.v[1], t.v[2]};
      for (int i = 0; i < 4; ++i) {
        v[3 * i] = static_cast<float>(all[i].x);
        v[3 * i + 1] = static_cast<float>(all[i].y);
        v[3 * i + 2] = static_cast<float>(all[i].z);
      }
      std::uint16_t attr = 0;
      ok = ok && std::fwrite(v, sizeof(float), 12, f) == 12 && std::fwrite(&attr, 2, 1, f) == 1;
    }
  }
  // Commits only when every write succeeded; otherwise the call reports FileError.
  return ok && out.commit() ? Status::Ok : Status::FileError;
}

}  // namespace cad
