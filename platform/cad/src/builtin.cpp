// Commands built into the host: LINE, ARC (three points), TEXT and PEDIT
// (multiple edit, join).
#include <cmath>
#include <cstring>
#include <memory>

#include "cad/curve.h"
#include "cad/host.h"
#include "cad/symbols.h"
#include "cad/text.h"
#include "internal.h"
#include "os/codepage.h"

namespace cad {

namespace {

// Takes ownership of e: if model space cannot be opened for writing or the append fails, the
// unique_ptr deletes e. Only after a successful append is ownership passed to the database and e
// closed.
Status appendToModelSpace(Database* db, Entity* e) {
  std::unique_ptr<Entity> owned(e);
  BlockTableRecord* ms = nullptr;
  if (Status s = db->openAs(db->modelSpaceId(), OpenMode::Write, ms); s != Status::Ok) return s;
  Status s = ms->append(e);
  if (s == Status::Ok) {
    // Released before close so that e, which now belongs to model space, is not deleted when owned
    // goes out of scope.
    owned.release();
    e->close();
  }
  ms->close();
  return s;
}

void lineCommand() {
  Editor& ed = host().editor();
  Database* db = host().workingDatabase();
  Point3 from, to;
  if (ed.getPoint(nullptr, os::to_gbk(L"\n指定第一个点: ").c_str(), from) != kNormal) return;
  // Each accepted point adds one separate Line from the previous point. The loop stops on the
  // first reply that is not kNormal, so segments already drawn stay in place.
  while (ed.getPoint(&from, os::to_gbk(L"\n指定下一点: ").c_str(), to) == kNormal) {
    // Points come in user coordinates.
    appendToModelSpace(db, new Line(ed.ucs().apply(from), ed.ucs().apply(to)));
    // The end point becomes the next segment's start, which chains the lines together.
    from = to;
  }
}

// An arc through three points (start, second, end) in the plane z = 0 of
// the world, running counterclockwise from its start angle to its end angle.
void arcCommand() {
  Editor& ed = host().editor();
  Point3 p[3];
  if (ed.getPoint(nullptr, os::to_gbk(L"\n指定圆弧的起点: ").c_str(), p[0]) != kNormal) return;
  if (ed.getPoint(&p[0], os::to_gbk(L"\n指定圆弧的第二个点: ").c_str(), p[1]) != kNormal) return;
  if (ed.getPoint(&p[1], os::to_gbk(L"\n指定圆弧的端点: ").c_str(), p[2]) != kNormal) return;
  // The centre is computed from x and y only after converting to world coordinates, so the arc is
  // placed at z = 0 whatever the picked heights were.
  for (Point3& q : p) q = ed.ucs().apply(q);
  const double ax = p[0].x, ay = p[0].y, bx = p[1].x, by = p[1].y, cx = p[2].x, cy = p[2].y;
  // This is twice the signed area of the triangle, which is positive when start, second and end
  // turn counterclockwise. For example, (1,0), (0,1), (-1,0) gives d = 4.
  const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  if (std::fabs(d) < 1e-12) return;  // collinear: no circle
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  // This is the circumcentre formula. For the example points above, a2 = b2 = c2 = 1, which gives
  // a centre of (0,0), radius 1, start 0 and end pi.
  const Point3 centre{(a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d,
                      (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d, 0};
  const double radius = std::hypot(ax - centre.x, ay - centre.y);
  double start = std::atan2(ay - centre.y, ax - centre.x);
  double end = std::atan2(cy - centre.y, cx - centre.x);
  // Arc always sweeps counterclockwise from start to end, so for a clockwise pick the angles are
  // exchanged. The arc still passes through the second point.
  if (d < 0) std::swap(start, end);  // clockwise pick: the arc runs from the end point
  appendToModelSpace(host().workingDatabase(), new Arc(centre, Vec3{0, 0, 1}, radius, start, end));
}

// A single-line text of the current style: insertion point, height, rotation
// (degrees) and the text.
void textCommand() {
  Editor& ed = host().editor();
  Point3 at;
  double height = 0, rotation = 0;
  char text[512];
  if (ed.getPoint(nullptr, os::to_gbk(L"\n指定文字的起点: ").c_str(), at) != kNormal) return;
  if (ed.getReal(os::to_gbk(L"\n指定高度: ").c_str(), height) != kNormal) return;
  if (ed.getReal(os::to_gbk(L"\n指定文字的旋转角度: ").c_str(), rotation) != kNormal) return;
  if (ed.getString(true, os::to_gbk(L"\n输入文字: ").c_str(), text, sizeof text) != kNormal) return;
  Database* db = host().workingDatabase();
  // The rotation is entered in degrees and converted to radians here; for example, 90 becomes
  // about 1.5708.
  appendToModelSpace(db, new Text(ed.ucs().apply(at), text, db->textStyleId("Standard"), height,
                                  rotation * 3.14159265358979323846 / 180));
}

// One piece of a chain: from a to b with a bulge (plane z = 0).
struct Seg {
  Point3 a, b;
  // The bulge is tan(sweep/4). It is positive for a counterclockwise piece and 0 for a straight
  // one.
  double bulge = 0;
};

// The entity as planar segments, or false when it cannot join.
bool segmentsOf(Database* db, const ObjectId& id, std::vector<Seg>& out) {
  Object* o = nullptr;
  if (db->open(id, OpenMode::Read, o) != Status::Ok) return false;
  bool ok = true;
  if (auto* l = dynamic_cast<Line*>(o)) {
    out.push_back({l->startPointValue(), l->endPointValue(), 0});
  } else if (auto* a = dynamic_cast<Arc*>(o)) {
    Point3 s, e;
    a->startPoint(s);
    a->endPoint(e);
    double bulge = std::tan(a->totalAngle() / 4);
    // An arc whose normal points down runs clockwise when seen from above, so its bulge is
    // negated.
    out.push_back({s, e, a->normal().z < 0 ? -bulge : bulge});
  } else if (auto* p = dynamic_cast<Polyline*>(o)) {
    ok = !p->isClosed() && p->normal().z > 0;
    for (unsigned i = 0; ok && i + 1 < p->numVerts(); ++i) {
      Point3 s, e;
      double b;
      p->pointAt(i, s);
      p->pointAt(i + 1, e);
      p->bulgeAt(i, b);
      out.push_back({s, e, b});
    }
  } else {
    ok = false;
  }
  o->close();
  for (const Seg& s : out) ok = ok && std::fabs(s.a.z) < 1e-9 && std::fabs(s.b.z) < 1e-9;
  // A polyline with fewer than two vertices yields no segments and is rejected here.
  return ok && !out.empty();
}

void join(Database* db, const std::vector<ObjectId>& ids, double fuzz) {
  struct Part {
    ObjectId id;
    std::vector<Seg> segs;
    bool used = false;
  };
  std::vector<Part> parts;
  for (const ObjectId& id : ids) {
    Part p;
    p.id = id;
    if (segmentsOf(db, id, p.segs)) parts.push_back(p);
  }
  // The tolerance has a floor, so a fuzz of 0 still joins endpoints that differ only by rounding.
  double tol = std::max(fuzz, 1e-6);
  // Reversing a chain swaps each segment's endpoints and negates its bulge, so each arc keeps its
  // shape while running the other way.
  auto reversed = [](std::vector<Seg> s) {
    std::vector<Seg> r;
    for (auto it = s.rbegin(); it != s.rend(); ++it) r.push_back({it->b, it->a, -it->bulge});
    return r;
  };
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].used) continue;
    parts[i].used = true;
    std::vector<Seg> chain = parts[i].segs;
    std::vector<ObjectId> members{parts[i].id};
    // Each part not yet used seeds a chain. The chain is rescanned until a full pass attaches
    // nothing, because a part skipped earlier may fit the newly extended head or tail.
    for (bool grew = true; grew;) {
      grew = false;
      for (Part& p : parts) {
        if (p.used) continue;
        // Head and tail are read again for each part because the previous insertion may have moved
        // them.
        const Point3 &head = chain.front().a, &tail = chain.back().b;
        const Point3 &ps = p.segs.front().a, &pe = p.segs.back().b;
        std::vector<Seg> add;
        bool atEnd = true;
        if (tail.isEqualTo(ps, tol)) add = p.segs;
        else if (tail.isEqualTo(pe, tol)) add = reversed(p.segs);
        else if (head.isEqualTo(pe, tol)) { add = p.segs; atEnd = false; }
        else if (head.isEqualTo(ps, tol)) { add = reversed(p.segs); atEnd = false; }
        else continue;
        if (atEnd) chain.insert(chain.end(), add.begin(), add.end());
        else chain.insert(chain.begin(), add.begin(), add.end());
        p.used = true;
        members.push_back(p.id);
        grew = true;
      }
    }
    // A part that joins nothing is still turned into a one-piece polyline, and its original entity
    // is erased.
    auto* pl = new Polyline;
    for (std::size_t k = 0; k < chain.size(); ++k)
      pl->addVertexAt(static_cast<unsigned>(k), chain[k].a.x, chain[k].a.y, chain[k].bulge);
    // When the chain closes, the final vertex is left out. The closing segment runs from the last
    // vertex back to the first and carries that vertex's bulge.
    bool closed = chain.size() > 1 && chain.back().b.isEqualTo(chain.front().a, tol);
    if (!closed) pl->addVertexAt(static_cast<unsigned>(chain.size()), chain.back().b.x, chain.back().b.y);
    pl->setClosed(closed);
    // The joined polyline takes the first member's properties.
    Object* first = nullptr;
    if (db->open(members[0], OpenMode::Read, first) == Status::Ok) {
      // Every member passed segmentsOf, so it is a Line, an Arc or a Polyline.
      auto* e = static_cast<Entity*>(first);
      pl->setColor(e->color());
      pl->setLayer(e->layerId());
      pl->setLinetype(e->linetypeId());
      pl->setLinetypeScale(e->linetypeScale());
      first->close();
    }
    // The originals are erased only after the new polyline has been appended. If the append fails,
    // they are kept.
    if (appendToModelSpace(db, pl) != Status::Ok) continue;
    for (const ObjectId& m : members) {
      Object* o = nullptr;
      if (db->open(m, OpenMode::Write, o) == Status::Ok) {
        o->erase();
        o->close();
      }
    }
  }
}

void peditCommand() {
  Editor& ed = host().editor();
  Database* db = host().workingDatabase();
  char kw[Editor::kReplyBytes];
  ed.initGet(0, "M");
  // The M keyword must be chosen; any other reply ends the command.
  if (ed.getKword(os::to_gbk(L"\n选择多段线或 [多条(M)]: ").c_str(), kw, sizeof kw) != kNormal ||
      std::strcmp(kw, "M") != 0)
    return;
  std::vector<ObjectId> ids;
  // Selection is repeated until ssGet returns something other than kNormal. Each set is freed once
  // its object ids have been collected.
  for (;;) {
    long ss[2], n = 0;
    if (ed.ssGet(nullptr, nullptr, nullptr, nullptr, ss) != kNormal) break;
    ed.ssLength(ss, n);
    for (long i = 0; i < n; ++i) {
      long name[2];
      ObjectId id;
      if (ed.ssName(ss, i, name) == kNormal && ed.objectId(name, id)) ids.push_back(id);
    }
    ed.ssFree(ss);
  }
  if (ids.empty()) return;
  ed.initGet(0, "Y N");
  int r = ed.getKword(os::to_gbk(L"\n是否将直线和圆弧转换为多段线? [是(Y)/否(N)] <Y>: ").c_str(), kw,
                      sizeof kw);
  // Any reply other than cancel or N, including an empty reply, takes the default Y.
  if (r == kCancel || (r == kNormal && std::strcmp(kw, "N") == 0)) return;
  for (;;) {
    ed.initGet(0, "C O J W U");
    r = ed.getKword(os::to_gbk(L"\n输入选项 [闭合(C)/打开(O)/合并(J)/宽度(W)/放弃(U)]: ").c_str(), kw,
                    sizeof kw);
    if (r != kNormal) return;
    if (std::strcmp(kw, "J") == 0) {
      double fuzz = 0;
      ed.initGet(kNoNegative, nullptr);
      // An empty reply leaves fuzz at 0. The ids are then cleared, so a second J has nothing to
      // join.
      if (ed.getDist(nullptr, os::to_gbk(L"\n输入模糊距离 <0.0000>: ").c_str(), fuzz) == kCancel) return;
      join(db, ids, fuzz);
      ids.clear();
    }
  }
}

struct Builtin {
  const char* name;
  detail::BuiltinFn fn;
};
const Builtin kBuiltins[] = {
    {"LINE", lineCommand}, {"ARC", arcCommand}, {"TEXT", textCommand}, {"PEDIT", peditCommand}};

}  // namespace

namespace detail {
BuiltinFn builtinCommand(const std::string& name) {
  std::string n = name;
  while (!n.empty() && (n[0] == '_' || n[0] == '.')) n.erase(0, 1);
  for (const Builtin& b : kBuiltins)
    if (equalNoCase(n, b.name)) return b.fn;
  return nullptr;
}
}  // namespace detail

bool isBuiltinCommand(const std::string& name) { return detail::builtinCommand(name) != nullptr; }

}  // namespace cad
