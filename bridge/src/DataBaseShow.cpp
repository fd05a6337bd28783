// DataBaseShow: a parallel view of a database's model space on a device of
// the window's pixel size, with zoom to extents, zoom about a point and pan.
// A window is the gfx surface it paints into; painting goes through the
// host's surface draw context.
#include "DunvaleDataBaseShow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cad/cad.h"
#include "cad/surfacecontext.h"
#include "gfx/Surface.h"

namespace {

// A model holds the drawables it was given: model spaces of databases.
struct ShowModel {};

struct Drawable {
  ShowModel* model;
  cad::ObjectId block;
};

// A parallel view: camera, target, up vector, field size and the drawables.
struct ShowView {
  cad::Point3 camera{0, 0, 1};
  cad::Point3 target;
  cad::Vec3 up{0, 1, 0};
  double fieldWidth = 1, fieldHeight = 1;
  bool parallel = true;
  bool valid = false;
  std::vector<Drawable> drawables;

  // World to the view's own coordinates: origin at the target, z towards the
  // camera, y up.
  cad::Matrix3d viewing() const {
    const cad::Vec3 z = (camera - target).normal();
    const cad::Vec3 x = up.cross(z).normal();
    const cad::Vec3 y = z.cross(x);
    return cad::Matrix3d::coordSystem(target, x, y, z).inverse();
  }
  void dolly(const cad::Vec3& v) {
    const cad::Matrix3d toWorld = viewing().inverse();
    const cad::Vec3 d = toWorld.applyVector(v);
    camera += d;
    target += d;
  }
  void zoom(double factor) {
    if (!(factor > 0) || !std::isfinite(factor)) return;
    fieldWidth /= factor;
    fieldHeight /= factor;
  }
  void invalidate() { valid = false; }
  void update() { valid = true; }
};

// The device bound to the window: its pixel size and its views.
struct ShowDevice {
  gfx::Surface* window = nullptr;
  int width = 0, height = 0;
  std::vector<ShowView*> views;
};

ShowView* asView(void* p) { return static_cast<ShowView*>(p); }
ShowDevice* asDevice(void* p) { return static_cast<ShowDevice*>(p); }
ShowModel* asModel(void* p) { return static_cast<ShowModel*>(p); }
cad::Database* asDatabase(void* p) { return static_cast<cad::Database*>(p); }

// World to device pixels (x right, y down): the field fitted into the device,
// centred. False when the device or the field has no size.
bool worldToDevice(const ShowView& view, const ShowDevice& device, cad::Matrix3d& out) {
  if (device.width <= 0 || device.height <= 0 || !(view.fieldWidth > 0) ||
      !(view.fieldHeight > 0))
    return false;
  const double s = std::min(device.width / view.fieldWidth, device.height / view.fieldHeight);
  cad::Matrix3d toDevice;
  toDevice.m[0][0] = s;
  toDevice.m[0][3] = device.width / 2.0;
  toDevice.m[1][1] = -s;
  toDevice.m[1][3] = device.height / 2.0;
  out = toDevice * view.viewing();
  return true;
}

// The screen offset carried into the view's own coordinates. The offset
// comes with y up, as the host's device coordinates run (the preview gives
// y - last y for a drag and the wheel's offset so); the pixels here run down.
bool screenToView(const ShowView& view, const ShowDevice* device, double dx, double dy,
                  cad::Vec3& out) {
  cad::Matrix3d toDevice, fromDevice;
  if (!device || !worldToDevice(view, *device, toDevice) || !toDevice.invert(fromDevice))
    return false;
  out = (view.viewing() * fromDevice).applyVector(cad::Vec3(dx, -dy, 0));
  return true;
}

// Write lock on the database's document, when it has one; released on every
// path out.
class DocumentLock {
 public:
  explicit DocumentLock(cad::Database* db) {
    cad::DocumentManager& docs = cad::host().documents();
    doc_ = docs.documentOf(db);
    if (doc_ && docs.lock(doc_, cad::LockMode::Write, nullptr, nullptr, true) != cad::Status::Ok)
      doc_ = nullptr;
  }
  ~DocumentLock() {
    if (doc_) cad::host().documents().unlock(doc_);
  }
  DocumentLock(const DocumentLock&) = delete;
  DocumentLock& operator=(const DocumentLock&) = delete;

 private:
  cad::Document* doc_ = nullptr;
};

// The id of model space, opened for read through the block table and closed
// again; false when either cannot be opened.
bool modelSpace(cad::Database* db, cad::ObjectId& out) {
  cad::BlockTable* blocks = nullptr;
  if (!db || db->getBlockTable(blocks, cad::OpenMode::Read) != cad::Status::Ok) return false;
  cad::SymbolTableRecord* record = nullptr;
  const cad::Status s = blocks->getAt("*Model_Space", cad::OpenMode::Read, record);
  blocks->close();
  if (s != cad::Status::Ok) return false;
  out = record->id();
  record->close();
  return true;
}

// The live entities of a block, read with the block open.
bool entitiesOf(const cad::ObjectId& block, std::vector<cad::ObjectId>& out) {
  cad::BlockTableRecord* record = nullptr;
  if (block.isNull() || block.db->openAs(block, cad::OpenMode::Read, record) != cad::Status::Ok)
    return false;
  out = record->entityIds(true);
  record->close();
  return true;
}

// A value that is not a number becomes 1, a huge one +-100.
double clean(double v) {
  if (std::isnan(v)) return 1;
  if (v > 1e30) return 100;
  if (v < -1e30) return -100;
  return v;
}

// Carries world geometry into device pixels for the target.
class DeviceContext : public cad::DrawContext {
 public:
  DeviceContext(cad::DrawContext& target, const cad::Matrix3d& toDevice)
      : target_(target), m_(toDevice) {}
  void setColor(const cad::Color& color) override { target_.setColor(color); }
  void polyline(const std::vector<cad::Point3>& points, bool closed) override {
    target_.polyline(map(points), closed);
  }
  void polygon(const std::vector<cad::Point3>& points) override { target_.polygon(map(points)); }
  void text(const cad::Point3& position, const cad::Vec3& direction, double height,
            double widthFactor, const std::string& gbk) override {
    const cad::Vec3 d = m_.applyVector(direction);
    const double scale = m_.applyVector(direction.normal()).length();
    target_.text(m_.apply(position), d.normal(), height * scale, widthFactor, gbk);
  }

 private:
  std::vector<cad::Point3> map(const std::vector<cad::Point3>& points) const {
    std::vector<cad::Point3> out;
    out.reserve(points.size());
    for (const cad::Point3& p : points) out.push_back(m_.apply(p));
    return out;
  }
  cad::DrawContext& target_;
  cad::Matrix3d m_;
};

// An entity is shown when it is visible and its layer is on and thawed.
bool shown(const cad::Entity& e) {
  if (!e.isVisible()) return false;
  const cad::ObjectId layerId = e.layerId();
  cad::LayerTableRecord* layer = nullptr;
  if (layerId.isNull() ||
      layerId.db->openAs(layerId, cad::OpenMode::Read, layer) != cad::Status::Ok)
    return true;
  const bool on = !layer->isOff() && !layer->isFrozen();
  layer->close();
  return on;
}

}  // namespace

DataBaseShow::DataBaseShow()
    : initialised(0), view(nullptr), device(nullptr), model(nullptr), database(nullptr) {}

DataBaseShow::~DataBaseShow() { Clear(); }

void DataBaseShow::Init(void* db, void* window) {
  if (!db || !window) return;
  database = db;
  auto* d = new ShowDevice();
  d->window = static_cast<gfx::Surface*>(window);
  d->width = d->window->Width();
  d->height = d->window->Height();
  device = d;
  auto* v = new ShowView();
  view = v;
  model = new ShowModel();
  d->views.push_back(v);
  {
    DocumentLock lock(asDatabase(database));
    cad::ObjectId ms;
    if (!modelSpace(asDatabase(database), ms)) return;
    v->drawables.push_back({asModel(model), ms});
  }
  initialised = 1;
  ZoomE();
}

void DataBaseShow::ResetDatabase(void* db) {
  if (!initialised || !view) return;
  EraseAllDrawable();
  database = db;
  {
    DocumentLock lock(asDatabase(database));
    cad::ObjectId ms;
    if (!modelSpace(asDatabase(database), ms)) return;
    asView(view)->drawables.push_back({asModel(model), ms});
  }
  ZoomE();
}

void DataBaseShow::ZoomE() {
  if (!initialised || !view) return;
  std::vector<cad::ObjectId> ids;
  {
    DocumentLock lock(asDatabase(database));
    cad::ObjectId ms;
    if (!modelSpace(asDatabase(database), ms) || !entitiesOf(ms, ids)) return;
  }
  cad::Extents3d all;
  for (const cad::ObjectId& id : ids) {
    cad::Entity* e = nullptr;
    if (id.db->openAs(id, cad::OpenMode::Read, e) != cad::Status::Ok) continue;
    cad::Extents3d ex;
    if (e->geomExtents(ex) == cad::Status::Ok) all.add(ex);
    e->close();
  }
  const cad::Vec3 centre = all.min + (all.max - all.min) / 2;
  double c[3] = {clean(centre.x), clean(centre.y), clean(centre.z)};
  double width = clean(all.max.x - all.min.x), height = clean(all.max.y - all.min.y);
  if (width < 1e-6) width = 1;
  if (height < 1e-6) height = 1;

  ShowView* v = asView(view);
  v->target = cad::Point3(c[0], c[1], c[2]);
  v->camera = v->target + cad::Vec3(0, 0, 1);
  v->up = cad::Vec3(0, 1, 0);
  v->fieldWidth = width * 1.05;
  v->fieldHeight = height * 1.05;
  v->parallel = true;
  v->invalidate();
  v->update();
}

void DataBaseShow::ZoomView(double factor, double dx, double dy) {
  if (!view) return;
  ShowView* v = asView(view);
  cad::Vec3 offset;
  const bool moved = screenToView(*v, asDevice(device), dx, dy, offset);
  v->zoom(factor);
  if (moved) v->dolly(offset);
  v->invalidate();
  v->update();
}

void DataBaseShow::MoveView(double dx, double dy) {
  if (!view) return;
  ShowView* v = asView(view);
  cad::Vec3 offset;
  if (screenToView(*v, asDevice(device), dx, dy, offset)) v->dolly(offset);
  v->invalidate();
  v->update();
}

void DataBaseShow::View_OnSize(int width, int height) {
  if (!initialised || !device) return;
  asDevice(device)->width = width;
  asDevice(device)->height = height;
}

void DataBaseShow::View_OnPaint() {
  if (!initialised || !view) return;
  ShowView* v = asView(view);
  v->invalidate();
  ShowDevice* d = asDevice(device);
  if (d && d->window) {
    gfx::Surface& surface = *d->window;
    // The drawing is in device pixels: paint under the identity transform and
    // give the window its own transform back afterwards.
    gfx::SavedState saved = 0;
    try {
      saved = surface.Save();
      surface.ResetTransform();
      surface.Clear(gfx::Color::FromRgb(255, 255, 255));
      cad::SurfaceContext context(surface, cad::Matrix3d::identity());
      DrawView(context);
    } catch (...) {
      // Out of memory while painting: the picture stays as far as it got.
    }
    if (saved) surface.Restore(saved);
  }
  v->update();
}

void DataBaseShow::EraseAllDrawable() {
  if (!initialised || !view) return;
  asView(view)->drawables.clear();
}

void DataBaseShow::Clear() {
  if (view) {
    ShowView* v = asView(view);
    v->drawables.clear();
    if (device) {
      auto& views = asDevice(device)->views;
      views.erase(std::remove(views.begin(), views.end(), v), views.end());
    }
    delete v;
    view = nullptr;
  }
  if (model) {
    delete asModel(model);
    model = nullptr;
  }
  if (device) {
    delete asDevice(device);
    device = nullptr;
  }
}

bool DataBaseShow::GetViewParameters(double camera[3], double target[3], double up[3],
                                     double* fieldWidth, double* fieldHeight) const {
  if (!view) return false;
  const ShowView* v = asView(view);
  if (camera) v->camera.to(camera);
  if (target) v->target.to(target);
  if (up) v->up.to(up);
  if (fieldWidth) *fieldWidth = v->fieldWidth;
  if (fieldHeight) *fieldHeight = v->fieldHeight;
  return true;
}

bool DataBaseShow::DrawView(cad::DrawContext& target) const {
  if (!view || !device) return false;
  const ShowView* v = asView(view);
  cad::Matrix3d toDevice;
  if (!worldToDevice(*v, *asDevice(device), toDevice)) return false;
  DeviceContext context(target, toDevice);
  for (const Drawable& drawable : v->drawables) {
    std::vector<cad::ObjectId> ids;
    if (!entitiesOf(drawable.block, ids)) continue;
    for (const cad::ObjectId& id : ids) {
      cad::Entity* e = nullptr;
      if (id.db->openAs(id, cad::OpenMode::Read, e) != cad::Status::Ok) continue;
      if (shown(*e)) e->draw(context);
      e->close();
    }
  }
  return true;
}
