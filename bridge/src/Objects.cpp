// Id cells, opened objects, class descriptors and bridge-owned arrays.
#include "Bridge.h"
#include "DunvaleObjects.h"
#include "cad/cad.h"

namespace {

// The default-constructed id that nullObjectId points at; it is a static of this file, not a cell
// handed out by the host's newIdCell.
cad::ObjectId theNullId;

// Every object-taking export below passes its handle through this cast unchecked, so the handle
// must name a live object.
cad::Object* object(DbObjectHandle h) { return dunvale::as<cad::Object>(h); }

}  // namespace

extern "C" {
// Each class descriptor stays null until initGlobals runs; plug-ins can compare IsA results
// against them or pass them to IsKindOf.
DUNVALE_API ClassDescriptor typeDbLine = nullptr;
DUNVALE_API ClassDescriptor typeDbCircle = nullptr;
DUNVALE_API ClassDescriptor typeDbArc = nullptr;
DUNVALE_API ClassDescriptor typeDbText = nullptr;
DUNVALE_API ClassDescriptor typeDbMText = nullptr;
DUNVALE_API ClassDescriptor typeDbEllipse = nullptr;
DUNVALE_API ClassDescriptor typeDbPoint = nullptr;
DUNVALE_API ClassDescriptor typeDb2dPolyline = nullptr;
DUNVALE_API ClassDescriptor typeDb3dPolyline = nullptr;
DUNVALE_API ClassDescriptor typeDbPolyline = nullptr;
DUNVALE_API ClassDescriptor typeDbSpline = nullptr;
DUNVALE_API ClassDescriptor typeDbHatch = nullptr;
DUNVALE_API ClassDescriptor typeDbRegion = nullptr;
DUNVALE_API ClassDescriptor typeDb3dSolid = nullptr;
DUNVALE_API ClassDescriptor typeDbBlockReference = nullptr;
DUNVALE_API ClassDescriptor typeDbAlignedDimension = nullptr;
DUNVALE_API ClassDescriptor typeDbRotatedDimension = nullptr;
DUNVALE_API ClassDescriptor typeDb3PointAngularDimension = nullptr;
DUNVALE_API ClassDescriptor typeDb2LineAngularDimension = nullptr;
DUNVALE_API ClassDescriptor typeDbRadialDimension = nullptr;
DUNVALE_API ClassDescriptor typeDbDiametricDimension = nullptr;
DUNVALE_API ClassDescriptor typeDbOrdinateDimension = nullptr;
DUNVALE_API ClassDescriptor typeDbFace = nullptr;
// Null until initGlobals sets it to the address of theNullId.
DUNVALE_API ObjectIdHandle nullObjectId = nullptr;
// The extern gives this const external linkage, so plug-ins can read the exported value, which is
// false.
DUNVALE_API extern const bool bArxIsUnicode = false;
}

namespace dunvale {

// nullObjectId is set on every call, while the static flag lets the descriptors be fetched from
// their classes only on the first call; later calls leave them as they are.
void initGlobals() {
  static bool done = false;
  nullObjectId = &theNullId;
  if (done) return;
  done = true;
  typeDbLine = cad::Line::desc();
  typeDbCircle = cad::Circle::desc();
  typeDbArc = cad::Arc::desc();
  typeDbText = cad::Text::desc();
  typeDbMText = cad::MText::desc();
  typeDbEllipse = cad::Ellipse::desc();
  typeDbPoint = cad::PointEntity::desc();
  typeDb2dPolyline = cad::Polyline2d::desc();
  typeDb3dPolyline = cad::Polyline3d::desc();
  typeDbPolyline = cad::Polyline::desc();
  typeDbSpline = cad::Spline::desc();
  typeDbHatch = cad::Hatch::desc();
  typeDbRegion = cad::Region::desc();
  typeDb3dSolid = cad::Solid3d::desc();
  typeDbBlockReference = cad::BlockReference::desc();
  typeDbAlignedDimension = cad::AlignedDimension::desc();
  typeDbRotatedDimension = cad::RotatedDimension::desc();
  typeDb3PointAngularDimension = cad::Angular3PointDimension::desc();
  typeDb2LineAngularDimension = cad::Angular2LineDimension::desc();
  typeDbRadialDimension = cad::RadialDimension::desc();
  typeDbDiametricDimension = cad::DiametricDimension::desc();
  typeDbOrdinateDimension = cad::OrdinateDimension::desc();
  typeDbFace = cad::Face::desc();
}

// Each call yields a fresh cell from the host, even for an id already held; every returned cell is
// the caller's to give back through FreeObjectId.
ObjectIdHandle newCell(const cad::ObjectId& id) { return cad::host().newIdCell(id); }

}  // namespace dunvale

using dunvale::idOf;

extern "C" {

// entityName is the editor's two-long entity name. Null arguments, an unknown name or a null id
// give false and leave *out untouched.
DUNVALE_API bool GetObjectId(ObjectIdHandle* out, const long entityName[2]) {
  if (!out || !entityName) return false;
  cad::ObjectId id;
  if (!cad::host().editor().objectId(entityName, id) || id.isNull()) return false;
  *out = dunvale::newCell(id);
  return true;
}

// A null handle is ignored.
DUNVALE_API void FreeObjectId(ObjectIdHandle id) {
  if (id) cad::host().freeIdCell(dunvale::cell(id));
}

// All four comparisons read the ids through idOf and use the ObjectId operators, so two separate
// cells holding the same id compare equal.
DUNVALE_API bool ObjectIdEqual(ObjectIdHandle a, ObjectIdHandle b) { return idOf(a) == idOf(b); }
DUNVALE_API bool ObjectIdNotEqual(ObjectIdHandle a, ObjectIdHandle b) {
  return idOf(a) != idOf(b);
}
DUNVALE_API bool ObjectIdLess(ObjectIdHandle a, ObjectIdHandle b) { return idOf(a) < idOf(b); }
DUNVALE_API bool ObjectIdGreater(ObjectIdHandle a, ObjectIdHandle b) { return idOf(a) > idOf(b); }

// Null for a null id or for any open status other than Ok; an object opened here is ended with
// CloseDbObject.
DUNVALE_API DbObjectHandle OpenDbObject(ObjectIdHandle idCell, bool forWrite) {
  cad::ObjectId id = idOf(idCell);
  if (id.isNull()) return nullptr;
  cad::Object* out = nullptr;
  if (id.db->open(id, forWrite ? cad::OpenMode::Write : cad::OpenMode::Read, out) !=
      cad::Status::Ok)
    return nullptr;
  return out;
}

// Same as OpenDbObject, but opened through openAs into an entity pointer; any status other than Ok
// gives null.
DUNVALE_API DbObjectHandle OpenDbEntity(ObjectIdHandle idCell, bool forWrite) {
  cad::ObjectId id = idOf(idCell);
  if (id.isNull()) return nullptr;
  cad::Entity* out = nullptr;
  if (id.db->openAs(id, forWrite ? cad::OpenMode::Write : cad::OpenMode::Read, out) !=
      cad::Status::Ok)
    return nullptr;
  return out;
}

// The close status is converted to the caller's int by cad::toInt.
DUNVALE_API int CloseDbObject(DbObjectHandle o) { return cad::toInt(object(o)->close()); }
DUNVALE_API int EraseDbObject(DbObjectHandle o) { return cad::toInt(object(o)->erase()); }
DUNVALE_API void FreeDbObject(DbObjectHandle o) { cad::Object::destroy(object(o)); }
// A new cell on every call, which the caller frees with FreeObjectId.
DUNVALE_API ObjectIdHandle DbObjectId(DbObjectHandle o) { return dunvale::newCell(object(o)->id()); }
DUNVALE_API DbObjectHandle DbObjectClone(DbObjectHandle o) { return object(o)->clone(); }
DUNVALE_API ClassDescriptor IsA(DbObjectHandle o) { return object(o)->isA(); }
// 1 or 0 rather than bool; the descriptor is taken as a cad::ClassInfo pointer.
DUNVALE_API int IsKindOf(DbObjectHandle o, ClassDescriptor descriptor) {
  return object(o)->isKindOf(static_cast<const cad::ClassInfo*>(descriptor)) ? 1 : 0;
}

DUNVALE_API void FreePointArray(void* array) { dunvale::freeArray(array); }

// A null array is ignored. Each non-null entry among the first count is destroyed before the array
// itself is freed; a count of zero or less frees only the array.
DUNVALE_API void FreeCurves(DbObjectHandle* curves, int count) {
  if (!curves) return;
  for (int i = 0; i < count; ++i)
    if (curves[i]) cad::Object::destroy(object(curves[i]));
  dunvale::freeArray(curves);
}

// Frees only the array; the region objects it lists are not destroyed here.
DUNVALE_API void FreeRegions(DbObjectHandle* regions) { dunvale::freeArray(regions); }

}  // extern "C"
