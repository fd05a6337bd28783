/*
 * Keeps a drawing's objects in objects_, keyed by handle, and hands out ObjectIds that pair this
 * database with a handle. Objects follow an open/close rule counted on the object itself: any
 * number of readers, or one writer. The constructor adds the five symbol tables as closed objects.
 * When asked, buildDefaults then fills them through the same open-for-write path any caller uses.
 * Name lookups go through each table's own index, and the current-setting setters check that an id
 * belongs to the right table. handOver swaps a new object into a resident one's slot, keeping its
 * handle, owner and name-index entry.
 */
#include "cad/database.h"

#include <cmath>

#include "cad/blocks.h"
#include "cad/entity.h"
#include "cad/host.h"
#include "cad/mline.h"
#include "cad/symbols.h"
#include "internal.h"

namespace cad {

Database::Database(bool buildDefaultDrawing, bool noDocument) : noDocument_(noDocument) {
  if (detail::hostAvailable()) host().registerDatabase(this);
  // The tables always exist; the default records only when asked for.
  auto addTable = [this](SymbolTable* t) {
    // addObject leaves the new object open for write. Closing it at once means each table starts
    // closed, so later opens succeed and the destructor's open-object report stays quiet.
    ObjectId id;
    addObject(t, ObjectId{}, &id);
    t->close();
    // Tables are kept as bare handles; full ids are rebuilt with id(h) when needed.
    return id.handle;
  };
  // The tables take the first handles from nextHandle_, ahead of every record, because
  // buildDefaults runs only after all five exist.
  blockTable_ = addTable(new BlockTable);
  layerTable_ = addTable(new LayerTable);
  linetypeTable_ = addTable(new LinetypeTable);
  textStyleTable_ = addTable(new TextStyleTable);
  dimStyleTable_ = addTable(new DimStyleTable);
  if (buildDefaultDrawing) buildDefaults();
}

Database::~Database() {
  // Any object still open for read or write is reported with the count and the first one. The
  // objects are destroyed all the same.
  auto open = openObjects();
  if (!open.empty())
    detail::reportError(detail::format("database deleted with %zu object(s) open (first: %s)",
                                       open.size(), detail::describe(peek(open[0])).c_str()));
  // Objects go first; they hold no pointers to each other.
  objects_.clear();
  if (detail::hostAvailable()) host().unregisterDatabase(this);
}

namespace {
template <class R>
Handle addRecord(Database& db, Handle table, R* rec) {
  // Adds rec to the table held at handle table and returns the record's new handle. The table is
  // opened for write through Database::open, and SymbolTable::add places the record. Record and
  // table are then closed, so neither stays open.
  auto* t = static_cast<SymbolTable*>(db.peek(table));
  ObjectId id;
  // The table is closed: open it for the add like any caller would.
  Object* o = nullptr;
  db.open(db.peek(table)->id(), OpenMode::Write, o);
  t->add(rec, &id);
  rec->close();
  t->close();
  return id.handle;
}
}  // namespace

void Database::buildDefaults() {
  // Must run after the tables exist. The two layout blocks are named through setNameUnchecked;
  // every other record here uses setName.
  auto* ms = new BlockTableRecord;
  static_cast<SymbolTableRecord*>(ms)->setNameUnchecked("*Model_Space");
  modelSpace_ = addRecord(*this, blockTable_, ms);
  auto* ps = new BlockTableRecord;
  static_cast<SymbolTableRecord*>(ps)->setNameUnchecked("*Paper_Space");
  paperSpace_ = addRecord(*this, blockTable_, ps);

  auto lt = [this](const char* name, const char* desc) {
    auto* r = new LinetypeTableRecord;
    r->setName(name);
    r->setDescription(desc);
    return addRecord(*this, linetypeTable_, r);
  };
  // The linetypes come before the layer because layer 0 refers to Continuous by id, which needs
  // ltContinuous_'s handle.
  ltByBlock_ = lt("ByBlock", "");
  ltByLayer_ = lt("ByLayer", "");
  ltContinuous_ = lt("Continuous", "Solid line");

  auto* layer = new LayerTableRecord;
  layer->setName("0");
  layer->setLinetypeId(id(ltContinuous_));
  layerZero_ = addRecord(*this, layerTable_, layer);

  auto* style = new TextStyleTableRecord;
  style->setName("Standard");
  style->setFileName("txt");
  Handle standard = addRecord(*this, textStyleTable_, style);

  auto* dim = new DimStyleTableRecord;
  dim->setName("Standard");
  Handle dimStandard = addRecord(*this, dimStyleTable_, dim);

  // The multiline style goes in through addMlineStyle rather than addRecord. It has two elements,
  // at +0.5 and -0.5, and is closed once added; cmlstyle_ keeps its full id.
  auto* ml = new MlineStyle;
  ml->setName("Standard");
  ml->addElement(0.5);
  ml->addElement(-0.5);
  ObjectId mlId;
  addMlineStyle(ml, &mlId);
  ml->close();
  cmlstyle_ = mlId;

  // The current settings are set last because they need the handles gathered above: layer 0,
  // linetype ByLayer, and the Standard text and dimension styles.
  clayer_ = id(layerZero_);
  celtype_ = id(ltByLayer_);
  textstyle_ = id(standard);
  dimstyle_ = id(dimStandard);
}

// Checks run in this order: null id, another database, unknown handle, then erased (unless
// openErased). A read open fails only while a writer holds the object, and it bumps readers_. A
// write open needs no reader and no writer; it sets writer_ and counts a change. out is nulled
// first, so it is null on every failure. Example: two read opens leave readers_ at 2, and a write
// open then returns WasOpenForRead until both are closed.
Status Database::open(const ObjectId& id, OpenMode mode, Object*& out, bool openErased) {
  out = nullptr;
  if (id.isNull()) return Status::NullObjectId;
  if (id.db != this) return Status::WrongDatabase;
  Object* o = objects_.find(id.handle);
  if (!o) return Status::KeyNotFound;
  if (o->erased_ && !openErased) return Status::WasErased;
  if (mode == OpenMode::Read) {
    if (o->writer_) return Status::WasOpenForWrite;
    ++o->readers_;
  } else {
    if (o->writer_) return Status::WasOpenForWrite;
    if (o->readers_ > 0) return Status::WasOpenForRead;
    o->writer_ = true;
    ++changes_;
  }
  out = o;
  return Status::Ok;
}

Status Database::getObjectId(Handle handle, ObjectId& out) const {
  // out is cleared first, so an unknown handle leaves a null id. Unlike open, an erased object
  // still yields its id.
  out = {};
  if (!objects_.contains(handle)) return Status::KeyNotFound;
  out = id(handle);
  return Status::Ok;
}

bool Database::has(const ObjectId& id) const {
  return id.db == this && objects_.contains(id.handle);
}

bool Database::isErased(const ObjectId& id) const {
  // An id from another database or an unknown handle also counts as erased, since peek returns
  // null for both.
  Object* o = peek(id);
  return !o || o->erased_;
}

const ClassInfo* Database::classOf(const ObjectId& id) const {
  Object* o = peek(id);
  return o ? o->isA() : nullptr;
}

Status Database::addObject(Object* object, const ObjectId& owner, ObjectId* out) {
  // The object is rejected if it is already in any database. It gets the next handle and is left
  // open for write, so the caller must close it. An owner from another database becomes 0. On
  // success objects_ owns it through the slot's unique_ptr; on failure it stays with the caller.
  if (out) *out = {};
  if (!object) return Status::InvalidInput;
  if (object->db_) return Status::AlreadyInDatabase;
  Handle h = nextHandle_++;
  ++changes_;
  object->db_ = this;
  object->handle_ = h;
  object->owner_ = owner.db == this ? owner.handle : 0;
  object->writer_ = true;
  object->readers_ = 0;
  objects_.slot(h)->reset(object);
  if (out) *out = id(h);
  return Status::Ok;
}

Status Database::handOver(Object* resident, Object* fresh) {
  // Resident must be in this database and open for write, and fresh must be in none. Fresh takes
  // resident's handle and owner and is left open for write. Resident is detached, with all its
  // fields reset.
  if (!resident || !fresh || resident == fresh) return Status::InvalidInput;
  if (resident->db_ != this) return Status::NotInDatabase;
  if (fresh->db_) return Status::AlreadyInDatabase;
  if (!resident->writer_) return Status::NotOpenForWrite;
  std::unique_ptr<Object>* slot = objects_.slot(resident->handle_);
  if (!slot || slot->get() != resident) return Status::InvalidInput;
  // A record handed over takes its place in its table's index of names.
  auto* table = dynamic_cast<SymbolTable*>(peek(resident->owner_));
  auto* oldRecord = dynamic_cast<SymbolTableRecord*>(resident);
  auto* newRecord = dynamic_cast<SymbolTableRecord*>(fresh);
  // The old name leaves the owning table's index before the swap and the new name enters it after,
  // so a lookup by name finds the fresh record.
  if (table && oldRecord) table->unindex(oldRecord->name_, resident->handle_);
  // release, not reset: the resident object is not deleted here and stays with the caller.
  slot->release();
  fresh->db_ = this;
  fresh->handle_ = resident->handle_;
  fresh->owner_ = resident->owner_;
  fresh->writer_ = true;
  fresh->readers_ = 0;
  slot->reset(fresh);
  if (table && newRecord) table->index(newRecord->name_, fresh->handle_);
  resident->db_ = nullptr;
  resident->handle_ = 0;
  resident->owner_ = 0;
  resident->writer_ = false;
  resident->readers_ = 0;
  // A block reference marks its block as inserted. An entity appends its owned objects now that it
  // has a database.
  if (auto* ref = dynamic_cast<BlockReference*>(fresh))
    if (auto* block = dynamic_cast<BlockTableRecord*>(peek(ref->block_))) block->inserted_ = true;
  if (auto* e = dynamic_cast<Entity*>(fresh)) e->appendOwnedObjects();
  return Status::Ok;
}

std::vector<ObjectId> Database::openObjects() const {
  std::vector<ObjectId> r;
  for (auto& [h, o] : objects_)
    if (o->writer_ || o->readers_ > 0) r.push_back(id(h));
  return r;
}

// Looks the object up with no open-state or erased check, so readers of internal state can see it
// without opening it.
Object* Database::peek(const ObjectId& id) const {
  if (id.db != this) return nullptr;
  return peek(id.handle);
}

Object* Database::peek(Handle handle) const {
  return objects_.find(handle);
}

namespace {
template <class T>
Status openTable(Database& db, const ObjectId& id, T*& out, OpenMode mode) {
  return db.openAs<T>(id, mode, out);
}
}  // namespace

Status Database::getBlockTable(BlockTable*& out, OpenMode mode) {
  return openTable(*this, blockTableId(), out, mode);
}
Status Database::getLayerTable(LayerTable*& out, OpenMode mode) {
  return openTable(*this, layerTableId(), out, mode);
}
Status Database::getLinetypeTable(LinetypeTable*& out, OpenMode mode) {
  return openTable(*this, linetypeTableId(), out, mode);
}
Status Database::getTextStyleTable(TextStyleTable*& out, OpenMode mode) {
  return openTable(*this, textStyleTableId(), out, mode);
}
Status Database::getDimStyleTable(DimStyleTable*& out, OpenMode mode) {
  return openTable(*this, dimStyleTableId(), out, mode);
}

ObjectId Database::recordIn(Handle table, const std::string& name) const {
  // Returns a null id when the table is missing or find gives 0 for the name.
  auto* t = static_cast<SymbolTable*>(peek(table));
  if (!t) return {};
  const Handle h = t->find(name, false);
  return h ? id(h) : ObjectId{};
}

ObjectId Database::layerId(const std::string& name) const { return recordIn(layerTable_, name); }
ObjectId Database::linetypeId(const std::string& name) const {
  return recordIn(linetypeTable_, name);
}
ObjectId Database::textStyleId(const std::string& name) const {
  return recordIn(textStyleTable_, name);
}
ObjectId Database::dimStyleId(const std::string& name) const {
  return recordIn(dimStyleTable_, name);
}
ObjectId Database::blockId(const std::string& name) const { return recordIn(blockTable_, name); }

std::string Database::recordName(const ObjectId& id) const {
  Object* o = peek(id);
  // Anything that is not a symbol table record gives an empty name.
  if (!o || !o->isKindOf(SymbolTableRecord::desc())) return {};
  return static_cast<SymbolTableRecord*>(o)->name_;
}

// Applies the same id checks as open, minus the open state, and adds that the record's owner must
// be the given table. Example: a layer id passed to setCeltype fails with InvalidInput.
Status Database::checkRecord(const ObjectId& rec, Handle table) const {
  if (rec.isNull()) return Status::NullObjectId;
  if (rec.db != this) return Status::WrongDatabase;
  Object* o = peek(rec);
  if (!o) return Status::KeyNotFound;
  if (o->erased_) return Status::WasErased;
  if (o->owner_ != table) return Status::InvalidInput;
  return Status::Ok;
}

Status Database::setClayer(const ObjectId& layer) {
  Status s = checkRecord(layer, layerTable_);
  if (s == Status::Ok) clayer_ = layer;
  return s;
}
Status Database::setCeltype(const ObjectId& lt) {
  Status s = checkRecord(lt, linetypeTable_);
  if (s == Status::Ok) celtype_ = lt;
  return s;
}
Status Database::setCeltscale(double scale) {
  // !(scale > 0) also rejects NaN, which compares false; isfinite rejects infinity.
  if (!(scale > 0) || !std::isfinite(scale)) return Status::InvalidInput;
  celtscale_ = scale;
  return Status::Ok;
}
Status Database::setLtscale(double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) return Status::InvalidInput;
  ltscale_ = scale;
  ++changes_;  // block pictures hold scaled dash patterns
  return Status::Ok;
}
Status Database::setTextstyle(const ObjectId& style) {
  Status s = checkRecord(style, textStyleTable_);
  if (s == Status::Ok) textstyle_ = style;
  return s;
}
Status Database::setDimstyle(const ObjectId& style) {
  Status s = checkRecord(style, dimStyleTable_);
  if (s == Status::Ok) dimstyle_ = style;
  return s;
}
Status Database::setTilemode(int mode) {
  if (mode != 0 && mode != 1) return Status::InvalidInput;
  tilemode_ = mode;
  return Status::Ok;
}
// Accepts 0 through 24 inclusive.
Status Database::setInsunits(int units) {
  if (units < 0 || units > 24) return Status::InvalidInput;
  insunits_ = units;
  return Status::Ok;
}
Status Database::setTextsize(double size) {
  if (!(size > 0) || !std::isfinite(size)) return Status::InvalidInput;
  textsize_ = size;
  return Status::Ok;
}
Status Database::setCecolor(int index) {
  // Accepts 0 through 256 inclusive.
  if (index < 0 || index > 256) return Status::InvalidInput;
  cecolor_ = index;
  return Status::Ok;
}

namespace detail {

ReadScope::ReadScope(Database& db, const ObjectId& id) {
  // opened_ records whether the open succeeded, so the destructor closes only what this scope
  // opened. An object already open for write is then left alone.
  opened_ = db.open(id, OpenMode::Read, o_) == Status::Ok;
}

ReadScope::~ReadScope() {
  if (opened_) o_->close();
}

}  // namespace detail

}  // namespace cad
