/*
 * Common entity properties: colour, layer, linetype, linetype scale, visibility, line weight and
 * extended data. Each setter passes the write check, validates its input, stores the value and
 * then calls propagateProperties. Layers and linetypes are held as ObjectIds, and they are
 * accepted only when they name a live, unerased record of the right class in a compatible
 * database. The name overloads resolve names in the entity's own database, or else in the host's
 * working one. setDatabaseDefaults carries layer, linetype and unset linetype scale over to a
 * target database.
 */
#include "cad/entity.h"

#include "cad/database.h"
#include "cad/host.h"
#include "cad/symbols.h"
#include "internal.h"

namespace cad {

QBCAD_DEFINE_ABSTRACT(Entity, Object, "")

Color Entity::color() const {
  assertRead();
  return color_;
}

Status Entity::setColor(const Color& c) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  color_ = c;
  // propagateProperties runs only after the new value is stored.
  propagateProperties();
  return Status::Ok;
}

Status Entity::setColorIndex(int index) {
  // Only indices 0 to 256 are accepted, and setColor applies the write check.
  if (index < 0 || index > 256) return Status::InvalidInput;
  return setColor(Color::fromIndex(index));
}

ObjectId Entity::layerId() const {
  assertRead();
  return layer_;
}

namespace {
std::string nameOf(const ObjectId& id) {
  // Returns an empty name for a null id, when there is no host, or for a database the host no
  // longer reports as live.
  if (id.isNull() || !detail::hostAvailable() || !host().isLive(id.db)) return {};
  return id.db->recordName(id);
}

// Database in which names are looked up: the entity's, else the working one.
Database* lookupDb(const Entity* e) {
  if (e->database()) return e->database();
  return detail::hostAvailable() ? host().workingDatabase() : nullptr;
}

Status checkRecordId(const Entity* e, const ObjectId& id, const ClassInfo* cls) {
  // Checks run in order: a null id, then an unknown database, then a database other than the
  // entity's, then the wrong record class or an erased record. An entity not in any database
  // accepts any live database.
  if (id.isNull()) return Status::NullObjectId;
  if (!detail::hostAvailable() || !host().isLive(id.db)) return Status::InvalidInput;
  if (e->database() && id.db != e->database()) return Status::WrongDatabase;
  const ClassInfo* c = id.db->classOf(id);
  if (!c || !c->isDerivedFrom(cls) || id.db->isErased(id)) return Status::InvalidInput;
  return Status::Ok;
}
}  // namespace

std::string Entity::layerName() const {
  assertRead();
  return nameOf(layer_);
}

Status Entity::setLayer(const ObjectId& layer) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (Status s = checkRecordId(this, layer, LayerTableRecord::desc()); s != Status::Ok) return s;
  layer_ = layer;
  propagateProperties();
  return Status::Ok;
}

Status Entity::setLayer(const std::string& name) {
  Database* db = lookupDb(this);
  // Without a database to look in, the result is NotInDatabase; an unknown name is KeyNotFound.
  if (!db) return Status::NotInDatabase;
  ObjectId id = db->layerId(name);
  if (id.isNull()) return Status::KeyNotFound;
  return setLayer(id);
}

ObjectId Entity::linetypeId() const {
  assertRead();
  return linetype_;
}

std::string Entity::linetypeName() const {
  assertRead();
  return nameOf(linetype_);
}

Status Entity::setLinetype(const ObjectId& linetype) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (Status s = checkRecordId(this, linetype, LinetypeTableRecord::desc()); s != Status::Ok)
    return s;
  linetype_ = linetype;
  propagateProperties();
  return Status::Ok;
}

Status Entity::setLinetype(const std::string& name) {
  Database* db = lookupDb(this);
  if (!db) return Status::NotInDatabase;
  ObjectId id = db->linetypeId(name);
  if (id.isNull()) return Status::KeyNotFound;
  return setLinetype(id);
}

double Entity::linetypeScale() const {
  assertRead();
  return linetypeScale_;
}

Status Entity::setLinetypeScale(double scale) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Rejects zero, negative and NaN scales.
  if (!(scale > 0)) return Status::InvalidInput;
  linetypeScale_ = scale;
  // Marks the scale as set explicitly, so setDatabaseDefaults no longer replaces it.
  ltscaleSet_ = true;
  propagateProperties();
  return Status::Ok;
}

bool Entity::isVisible() const {
  assertRead();
  return visible_;
}

Status Entity::setVisibility(bool visible) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  visible_ = visible;
  propagateProperties();
  return Status::Ok;
}

XData Entity::xData() const {
  assertRead();
  return xdata_;
}

Status Entity::setXData(XData data) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Invalid data is refused, and the existing data is kept.
  if (!isValidXData(data)) return Status::InvalidInput;
  xdata_ = std::move(data);
  return Status::Ok;
}

std::size_t xDataSize(const XData& data) {
  std::size_t n = 0;
  // Each group counts 2 plus the length of its value. Groups (1001, "APP") and (1000, "ab") count
  // 5 + 4 = 9.
  for (const XDataGroup& g : data) n += 2 + g.second.size();
  return n;
}

bool isValidXData(const XData& data) {
  if (data.empty()) return true;
  // Non-empty data must start with a 1001 group and fit within kMaxXDataBytes.
  if (data.front().first != 1001 || xDataSize(data) > kMaxXDataBytes) return false;
  int depth = 0;
  for (const auto& [code, value] : data) {
    if (code < 1000 || code > 1071) return false;
    // A 1001 group opens an application section. It needs a non-empty name and must not appear
    // inside open braces.
    if (code == 1001) {
      if (value.empty() || depth != 0) return false;
    } else if (code == 1002) {
      if (value == "{") ++depth;
      else if (value == "}" && depth > 0) --depth;
      else return false;
    }
  }
  return depth == 0;
}

bool isValidLineWeight(int weight) {
  static constexpr int kWeights[] = {-3, -2, -1, 0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53,
                                     60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  // Only the listed values are accepted; for example, 10 is refused.
  for (int w : kWeights)
    if (w == weight) return true;
  return false;
}

int Entity::lineWeight() const {
  assertRead();
  return lineWeight_;
}

Status Entity::setLineWeight(int weight) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!isValidLineWeight(weight)) return Status::InvalidInput;
  lineWeight_ = weight;
  propagateProperties();
  return Status::Ok;
}

void Entity::setDatabaseDefaults(Database* db) {
  // A null database changes nothing.
  if (!db) return;
  // Records of another database are carried over by name where this one has
  // a record of that name; otherwise the current values apply.
  auto remap = [db](const ObjectId& id, ObjectId (Database::*lookup)(const std::string&) const,
                    const ObjectId& fallback) {
    // An id already in db and not erased is kept as it is.
    if (!id.isNull() && id.db == db && !db->isErased(id)) return id;
    // Otherwise the record's name, which is empty if its database is gone, is looked up in db. If
    // that fails, db's current layer or linetype is used instead.
    std::string name = nameOf(id);
    if (!name.empty()) {
      ObjectId mapped = (db->*lookup)(name);
      if (!mapped.isNull()) return mapped;
    }
    return fallback;
  };
  layer_ = remap(layer_, &Database::layerId, db->clayer());
  linetype_ = remap(linetype_, &Database::linetypeId, db->celtype());
  // The database's linetype scale applies only when no scale was set explicitly.
  if (!ltscaleSet_) linetypeScale_ = db->celtscale();
}

Status Entity::explode(std::vector<std::unique_ptr<Entity>>& out) const {
  // By default an entity has no parts: the output is emptied and NotApplicable returned.
  out.clear();
  return Status::NotApplicable;
}

}  // namespace cad
