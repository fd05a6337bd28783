// qbStartDrag: a jig whose one entity calls the caller's drawing function at
// the acquired point each time the drag is redrawn.
#include <vector>

#include "DunvaleDragJig.h"
#include "cad/cad.h"

namespace {

// The status a sampler gives when the point has not changed.
constexpr int kNoChange = -6;
// Input controls of the drag: the kinds of input it accepts.
constexpr int kDragControls = 0xE2;

// The entity that the jig drags: never added to a database, freed with the jig.
class AcDbEnts : public cad::Entity {
  QBCAD_DECLARE_CLASS(AcDbEnts)
 public:
  explicit AcDbEnts(DragDrawFunction fn) : fn_(fn) {}
  void setPosition(const cad::Point3& p) { p.to(position_); }

  // World drawing: the caller's picture at the position.
  void draw(cad::DrawContext& ctx) const override {
    if (fn_) fn_(position_, &ctx);
  }
  cad::Status transformBy(const cad::Matrix3d&) override { return cad::Status::NotApplicable; }
  cad::Status geomExtents(cad::Extents3d&) const override { return cad::Status::Degenerate; }
  void pieces(std::vector<Piece>&) const override {}

 private:
  DragDrawFunction fn_;
  double position_[3] = {0, 0, 0};
};

QBCAD_DEFINE_CLASS(AcDbEnts, cad::Entity, "")

// The headless host shows no drag image: what the picture draws is discarded.
class DragImage : public cad::DrawContext {
 public:
  void polyline(const std::vector<cad::Point3>&, bool) override {}
};

class DrawingBlockJig {
 public:
  explicit DrawingBlockJig(AcDbEnts* entity) : entity_(entity) {}
  virtual ~DrawingBlockJig() { delete entity_; }
  DrawingBlockJig(const DrawingBlockJig&) = delete;
  DrawingBlockJig& operator=(const DrawingBlockJig&) = delete;

  // Takes the acquired point: the no-change status when it equals the last
  // one (unless the acquisition gave another status), else keeps it.
  virtual int sampler(const cad::Point3& acquired, int acquireStatus) {
    controls_ = kDragControls;
    if (acquired == last_) return acquireStatus == cad::kNormal ? kNoChange : acquireStatus;
    last_ = acquired;
    entity_->setPosition(acquired);
    return acquireStatus;
  }
  virtual bool update() { return true; }
  virtual cad::Entity* entity() const { return entity_; }

  // Runs the host's drag; each changed point updates and redraws the entity.
  int drag() {
    DragImage image;
    cad::Point3 picked;
    return cad::host().editor().dragPoint(
        nullptr,
        [&](const cad::Point3& p) {
          if (sampler(p, cad::kNormal) != cad::kNormal) return;
          if (update()) entity()->draw(image);
        },
        picked);
  }

 private:
  cad::Point3 last_;
  int controls_ = 0;
  AcDbEnts* entity_;
};

}  // namespace

extern "C" DUNVALE_API bool qbStartDrag(DragDrawFunction fn) {
  DrawingBlockJig jig(new AcDbEnts(fn));
  return jig.drag() == cad::kNormal;
}
