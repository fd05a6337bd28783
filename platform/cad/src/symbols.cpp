/*
 * Implements the symbol tables (blocks, layers, linetypes, text styles, dimension styles), their
 * records, and an iterator over database handles. A table keeps its record handles in add order in
 * records_, plus a case-folded name index byName_ that maps each name to the handles carrying it
 * in ascending order. Records find their table through the database by owner id, so duplicate-name
 * checks and re-indexing on rename only take effect once a record has been added. ObjectIterator
 * walks its own copy of a handle list and can skip erased or unresolved objects; both tables and
 * block records use it. Dimension style values sit in typed arrays indexed by DimVar, and each
 * variable's kind follows from its position in that enum.
 */
#include "cad/symbols.h"

#include <cctype>
#include <cmath>
#include "cad/blocks.h"

#include <algorithm>

#include "cad/blocks.h"
#include "cad/database.h"
#include "cad/entity.h"
#include "geom_internal.h"
#include "internal.h"

namespace cad {

// Registers each table and record class with its parent class and type string; the desc() and
// isKindOf checks below rely on this registration.
QBCAD_DEFINE_ABSTRACT(SymbolTable, Object, "TABLE")
QBCAD_DEFINE_ABSTRACT(SymbolTableRecord, Object, "")
QBCAD_DEFINE_CLASS(BlockTable, SymbolTable, "TABLE")
QBCAD_DEFINE_CLASS(BlockTableRecord, SymbolTableRecord, "BLOCK_RECORD")
QBCAD_DEFINE_CLASS(LayerTable, SymbolTable, "TABLE")
QBCAD_DEFINE_CLASS(LayerTableRecord, SymbolTableRecord, "LAYER")
QBCAD_DEFINE_CLASS(LinetypeTable, SymbolTable, "TABLE")
QBCAD_DEFINE_CLASS(LinetypeTableRecord, SymbolTableRecord, "LTYPE")
QBCAD_DEFINE_CLASS(TextStyleTable, SymbolTable, "TABLE")
QBCAD_DEFINE_CLASS(TextStyleTableRecord, SymbolTableRecord, "STYLE")
QBCAD_DEFINE_CLASS(DimStyleTable, SymbolTable, "TABLE")
QBCAD_DEFINE_CLASS(DimStyleTableRecord, SymbolTableRecord, "DIMSTYLE")

// Iterator ---------------------------------------------------------------------------

ObjectIterator::ObjectIterator(Database* db, std::vector<Handle> handles, bool skipErased)
    : db_(db), handles_(std::move(handles)), skipErased_(skipErased) {
  // Positions the iterator on the first live entry up front, so an iterator over only erased
  // handles reports done immediately.
  skip();
}

// Moves pos_ past handles that resolve to no object or to an erased one. It does nothing when
// skipErased_ is false or there is no database, so in that case every handle is visited, including
// dangling ones.
void ObjectIterator::skip() {
  if (!skipErased_ || !db_) return;
  while (pos_ < handles_.size()) {
    Object* o = db_->peek(handles_[pos_]);
    if (o && !o->isErased()) break;
    ++pos_;
  }
}

void ObjectIterator::start() {
  pos_ = 0;
  skip();
}

// The bound check keeps pos_ from passing the end, so stepping an iterator that is already done
// leaves it done.
void ObjectIterator::step() {
  if (pos_ < handles_.size()) ++pos_;
  skip();
}

bool ObjectIterator::done() const { return pos_ >= handles_.size(); }

// Returns a null id once past the end instead of reading out of range.
ObjectId ObjectIterator::id() const {
  if (done() || !db_) return {};
  return ObjectId{db_, handles_[pos_]};
}

// Clears out first, so a caller never sees a stale pointer when the open fails.
Status ObjectIterator::open(OpenMode mode, Object*& out, bool openErased) const {
  out = nullptr;
  if (done() || !db_) return Status::InvalidInput;
  return db_->open(id(), mode, out, openErased);
}

// Linear search that does not call skip, so it can land on an erased entry even in skipping mode.
// On a miss, or when the id belongs to another database, pos_ is left unchanged.
bool ObjectIterator::seek(const ObjectId& target) {
  if (target.db != db_) return false;
  for (std::size_t i = 0; i < handles_.size(); ++i)
    if (handles_[i] == target.handle) {
      pos_ = i;
      return true;
    }
  return false;
}

// Tables ----------------------------------------------------------------------------

bool SymbolTable::has(const std::string& name) const {
  // Delegates to the name lookup, so it is also false when the table is not in a database.
  ObjectId id;
  return getAt(name, id) == Status::Ok;
}

// True only for a live object whose handle is in this table's records_. A live object owned by
// another table gives false, and the membership test is a linear scan.
bool SymbolTable::has(const ObjectId& id) const {
  assertRead();
  if (id.db != database()) return false;
  Object* o = database() ? database()->peek(id) : nullptr;
  if (!o || o->isErased()) return false;
  return std::find(records_.begin(), records_.end(), id.handle) != records_.end();
}

// Clears out before any check and separates "no database" (NotInDatabase) from "no such name"
// (KeyNotFound). Matching ignores case through find.
Status SymbolTable::getAt(const std::string& name, ObjectId& out, bool getErased) const {
  assertRead();
  out = {};
  Database* db = database();
  if (!db) return Status::NotInDatabase;
  const Handle h = find(name, getErased);
  if (!h) return Status::KeyNotFound;
  out = ObjectId{db, h};
  return Status::Ok;
}

// Returns handle 0 for "not found". Because index keeps each list ascending, the oldest matching
// record wins; for example, a folded name mapping to {0x20 erased, 0x35 live} yields 0x35 unless
// erased records are requested.
Handle SymbolTable::find(const std::string& name, bool erased) const {
  Database* db = database();
  auto it = byName_.find(detail::foldCase(name));
  if (!db || it == byName_.end()) return 0;
  for (Handle h : it->second) {
    const Object* r = db->peek(h);
    if (r && (erased || !r->isErased())) return h;
  }
  return 0;
}

// A folded name can carry several handles, because duplicate checks only count live records.
// "Walls" and "WALLS" share one entry.
void SymbolTable::index(const std::string& name, Handle record) {
  // Handles grow with every add, so table order is handle order.
  std::vector<Handle>& same = byName_[detail::foldCase(name)];
  // upper_bound keeps the list ascending and places a handle after any equal one.
  same.insert(std::upper_bound(same.begin(), same.end(), record), record);
}

void SymbolTable::unindex(const std::string& name, Handle record) {
  auto it = byName_.find(detail::foldCase(name));
  if (it == byName_.end()) return;
  std::erase(it->second, record);
  // Drops emptied entries so byName_ holds only names that still map to some record.
  if (it->second.empty()) byName_.erase(it);
}

// Passes openErased to both the lookup and the open, so an erased record found by name can also be
// opened. database() is non-null here, because the lookup returns NotInDatabase otherwise.
Status SymbolTable::getAt(const std::string& name, OpenMode mode, SymbolTableRecord*& out,
                          bool openErased) const {
  out = nullptr;
  ObjectId id;
  Status s = getAt(name, id, openErased);
  if (s != Status::Ok) return s;
  return database()->openAs<SymbolTableRecord>(id, mode, out, openErased);
}

namespace {
// Checks a name byte by byte: length 1 to 255 bytes, no control characters, and none of the listed
// punctuation. A byte at or above 0x80 is taken as a lead byte and its trail byte is skipped
// unchecked. A \U+XXXX escape counts as one character. Block names alone may begin with '*', so
// "*U12" passes for a block but fails for a layer.
bool validName(const std::string& n, bool block) {
  if (n.empty() || n.size() > 255) return false;
  for (std::size_t i = 0; i < n.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(n[i]);
    if (c >= 0x80) {  // double-byte character: skip its trail byte
      ++i;
      continue;
    }
    // Rejects control characters such as tab and newline.
    if (c < 0x20) return false;
    // A character the code page lacks is held as its escape \U+XXXX.
    if (c == '\\' && i + 6 < n.size() && (n[i + 1] == 'U' || n[i + 1] == 'u') && n[i + 2] == '+' &&
        std::isxdigit(static_cast<unsigned char>(n[i + 3])) && std::isxdigit(static_cast<unsigned char>(n[i + 4])) &&
        std::isxdigit(static_cast<unsigned char>(n[i + 5])) && std::isxdigit(static_cast<unsigned char>(n[i + 6]))) {
      // Skips the four hex digits of the escape. A backslash that does not start a full escape is
      // then caught by the punctuation list below.
      i += 6;
      continue;
    }
    if (std::string("<>/\\\":;?*|,=`").find(static_cast<char>(c)) != std::string::npos &&
        !(block && i == 0 && c == '*'))
      return false;
  }
  return true;
}
}  // namespace

// Check order: null record, write access, table in a database, record not yet in one, matching
// record kind, non-empty name, then no live record with the same case-folded name. The character
// rules of validName are applied by setName, not here.
Status SymbolTable::add(SymbolTableRecord* record, ObjectId* out) {
  if (out) *out = {};
  if (!record) return Status::InvalidInput;
  if (Status s = assertWrite(); s != Status::Ok) return s;
  Database* db = database();
  if (!db) return Status::NotInDatabase;
  if (record->database()) return Status::AlreadyInDatabase;
  if (!accepts(record)) return Status::InvalidInput;
  if (record->name_.empty()) return Status::InvalidSymbolName;
  ObjectId existing;
  if (getAt(record->name_, existing) == Status::Ok) return Status::DuplicateRecordName;
  ObjectId id;
  // The record is added with this table as owner. Only after this succeeds is its handle appended
  // and indexed, so a failed add leaves records_ and byName_ unchanged.
  Status s = db->addObject(record, this->id(), &id);
  if (s != Status::Ok) return s;
  records_.push_back(id.handle);
  index(record->name_, id.handle);
  if (out) *out = id;
  return Status::Ok;
}

// The iterator copies records_, so records added while iterating are not visited.
ObjectIterator SymbolTable::iterate(bool skipErased) const {
  assertRead();
  return ObjectIterator(database(), records_, skipErased);
}

// Each table takes only its own record class or classes derived from it; the other accepts
// overrides follow the same pattern.
bool BlockTable::accepts(const SymbolTableRecord* r) const {
  return r->isKindOf(BlockTableRecord::desc());
}
bool LayerTable::accepts(const SymbolTableRecord* r) const {
  return r->isKindOf(LayerTableRecord::desc());
}
bool LinetypeTable::accepts(const SymbolTableRecord* r) const {
  return r->isKindOf(LinetypeTableRecord::desc());
}
bool TextStyleTable::accepts(const SymbolTableRecord* r) const {
  return r->isKindOf(TextStyleTableRecord::desc());
}
bool DimStyleTable::accepts(const SymbolTableRecord* r) const {
  return r->isKindOf(DimStyleTableRecord::desc());
}

// Records ---------------------------------------------------------------------------

std::string SymbolTableRecord::name() const {
  assertRead();
  return name_;
}

XData SymbolTableRecord::xData() const {
  assertRead();
  return xdata_;
}

// Replaces the whole xdata only when isValidXData accepts it; otherwise the old data stays.
Status SymbolTableRecord::setXData(XData data) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!isValidXData(data)) return Status::InvalidInput;
  xdata_ = std::move(data);
  return Status::Ok;
}

// Validates characters first. Then, for a record owned by a table, it refuses a name held by any
// other live record, compared case-insensitively. Changing only the case of the record's own name
// passes because the record itself is skipped. Outside a database only the character rules apply.
Status SymbolTableRecord::setName(const std::string& name) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!validName(name, isKindOf(BlockTableRecord::desc()))) return Status::InvalidSymbolName;
  if (Database* db = database()) {
    if (auto* table = dynamic_cast<SymbolTable*>(db->peek(ownerId()))) {
      auto it = table->byName_.find(detail::foldCase(name));
      if (it != table->byName_.end())
        for (Handle h : it->second) {
          const Object* r = db->peek(h);
          if (r && r != this && !r->isErased()) return Status::DuplicateRecordName;
        }
    }
  }
  rename(name);
  return Status::Ok;
}

// Removes the index entry under the old name_ before assigning and re-adds it under the new one.
// Reversing these steps would leave the old name pointing at this handle.
void SymbolTableRecord::rename(const std::string& name) {
  SymbolTable* table = nullptr;
  if (Database* db = database()) table = dynamic_cast<SymbolTable*>(db->peek(ownerId()));
  if (table) table->unindex(name_, handle());
  name_ = name;
  if (table) table->index(name_, handle());
}

// Refuses records the database depends on: model and paper space, layer 0, the ByLayer, ByBlock
// and Continuous linetypes, and the current layer, text style and dimension style. A record
// outside a database can always be erased.
bool SymbolTableRecord::canErase() const {
  Database* db = database();
  if (!db) return true;
  ObjectId me = id();
  return me != db->modelSpaceId() && me != db->paperSpaceId() && me != db->layerZeroId() &&
         me != db->byLayerLinetypeId() && me != db->byBlockLinetypeId() &&
         me != db->continuousLinetypeId() && me != db->clayer() && me != db->textstyle() &&
         me != db->dimstyle();
}

// Block records -----------------------------------------------------------------------

Status BlockTableRecord::append(Entity* entity, ObjectId* out) {
  if (out) *out = {};
  if (!entity) return Status::InvalidInput;
  if (Status s = assertWrite(); s != Status::Ok) return s;
  Database* db = database();
  if (!db) return Status::NotInDatabase;
  if (entity->database()) return Status::AlreadyInDatabase;
  // Defaults are applied before the reference cycle check, so an entity refused below still
  // carries this database's defaults.
  entity->setDatabaseDefaults(db);
  // A block that would insert itself, directly or through others, is refused:
  // measuring or drawing it would never end.
  auto* ref = dynamic_cast<BlockReference*>(entity);
  if (ref && BlockReference::blockReaches(ref->blockTableRecord(), this->id())) return Status::InvalidInput;
  if (ref)
    if (auto* block = dynamic_cast<BlockTableRecord*>(db->peek(ref->blockTableRecord()))) block->inserted_ = true;
  ObjectId id;
  Status s = db->addObject(entity, this->id(), &id);
  if (s != Status::Ok) return s;
  entities_.push_back(id.handle);
  // Owned objects are appended only after the entity has its own id.
  entity->appendOwnedObjects();
  if (out) *out = id;
  return Status::Ok;
}

ObjectIterator BlockTableRecord::iterate(bool skipErased) const {
  assertRead();
  return ObjectIterator(database(), entities_, skipErased);
}

// Collects ids through the same iterator, so erased entities are dropped when skipErased is set.
std::vector<ObjectId> BlockTableRecord::entityIds(bool skipErased) const {
  std::vector<ObjectId> r;
  for (ObjectIterator it = iterate(skipErased); !it.done(); it.step()) r.push_back(it.id());
  return r;
}

Point3 BlockTableRecord::origin() const {
  assertRead();
  return origin_;
}

Status BlockTableRecord::setOrigin(const Point3& p) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  origin_ = p;
  return Status::Ok;
}

int BlockTableRecord::blockFlags() const {
  assertRead();
  return flags_;
}

Status BlockTableRecord::setBlockFlags(int flags) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Accepts flag values 0 to 127, the seven low bits; anything else is refused and the old flags
  // stay.
  if (flags < 0 || flags > 127) return Status::InvalidInput;
  flags_ = flags;
  return Status::Ok;
}

std::string BlockTableRecord::pathName() const {
  assertRead();
  return path_;
}

Status BlockTableRecord::setPathName(const std::string& gbk) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  path_ = gbk;
  return Status::Ok;
}

// True only for the model space and paper space records of the owning database.
bool BlockTableRecord::isLayout() const {
  Database* db = database();
  return db && (id() == db->modelSpaceId() || id() == db->paperSpaceId());
}

// These HostPeek accessors read private fields directly, without the assertRead check used by the
// public getters.
Color HostPeek::color(const LayerTableRecord& r) { return r.color_; }
bool HostPeek::isOff(const LayerTableRecord& r) { return r.off_; }
bool HostPeek::isFrozen(const LayerTableRecord& r) { return r.frozen_; }
const DimValues& HostPeek::dimValues(const DimStyleTableRecord& r) { return r.values_; }
// Copies only font file, big font file, size, x scale and obliquing angle; every other spec field
// keeps its default.
TextStyleSpec HostPeek::textStyle(const TextStyleTableRecord& r) {
  TextStyleSpec s;
  s.fontFile = r.file_;
  s.bigFontFile = r.bigFont_;
  s.textSize = r.textSize_;
  s.xScale = r.xScale_;
  s.obliquingAngle = r.oblique_;
  return s;
}

// Layer records -----------------------------------------------------------------------

QBCAD_GETTER(LayerTableRecord, Color, color, color_)
Status LayerTableRecord::setColor(const Color& c) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // A layer must hold a concrete color; ByLayer or ByBlock on a layer would refer to itself.
  if (c.method() == Color::Method::ByLayer || c.method() == Color::Method::ByBlock)
    return Status::InvalidInput;
  color_ = c;
  return Status::Ok;
}
QBCAD_GETTER(LayerTableRecord, ObjectId, linetypeId, linetype_)
QBCAD_SETTER(LayerTableRecord, const ObjectId&, setLinetypeId, linetype_)
QBCAD_GETTER(LayerTableRecord, bool, isFrozen, frozen_)
QBCAD_SETTER(LayerTableRecord, bool, setFrozen, frozen_)
QBCAD_GETTER(LayerTableRecord, bool, isOff, off_)
QBCAD_SETTER(LayerTableRecord, bool, setOff, off_)
QBCAD_GETTER(LayerTableRecord, bool, isLocked, locked_)
QBCAD_SETTER(LayerTableRecord, bool, setLocked, locked_)
QBCAD_GETTER(LayerTableRecord, bool, isPlottable, plottable_)
QBCAD_SETTER(LayerTableRecord, bool, setPlottable, plottable_)
QBCAD_GETTER(LayerTableRecord, bool, isFrozenInNewViewports, vpdflt_)
QBCAD_SETTER(LayerTableRecord, bool, setFrozenInNewViewports, vpdflt_)
QBCAD_GETTER(LayerTableRecord, int, lineWeight, lineWeight_)

Status LayerTableRecord::setLineWeight(int weight) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // A layer's weight is a real one or the default, never by layer or block.
  if (!isValidLineWeight(weight) || weight == kLnWtByLayer || weight == kLnWtByBlock) return Status::InvalidInput;
  lineWeight_ = weight;
  return Status::Ok;
}

// Linetype records ---------------------------------------------------------------------

QBCAD_GETTER(LinetypeTableRecord, std::string, description, description_)
QBCAD_SETTER(LinetypeTableRecord, const std::string&, setDescription, description_)
QBCAD_GETTER(LinetypeTableRecord, double, patternLength, patternLength_)
Status LinetypeTableRecord::setPatternLength(double length) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Any finite length is accepted, including zero and negative values.
  if (!std::isfinite(length)) return Status::InvalidInput;
  patternLength_ = length;
  return Status::Ok;
}

int LinetypeTableRecord::numDashes() const {
  assertRead();
  return static_cast<int>(dashes_.size());
}

Status LinetypeTableRecord::setNumDashes(int count) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Allows 0 to 12 dashes. resize keeps existing lengths and zero-fills new slots, so going from 2
  // to 4 dashes gives {a, b, 0, 0}.
  if (count < 0 || count > 12) return Status::InvalidInput;
  dashes_.resize(static_cast<std::size_t>(count), 0.0);
  return Status::Ok;
}

double LinetypeTableRecord::dashLengthAt(int index) const {
  assertRead();
  // An index out of range reads as 0 rather than failing.
  if (index < 0 || index >= static_cast<int>(dashes_.size())) return 0;
  return dashes_[static_cast<std::size_t>(index)];
}

Status LinetypeTableRecord::setDashLengthAt(int index, double length) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (index < 0 || index >= static_cast<int>(dashes_.size()) || !std::isfinite(length))
    return Status::InvalidInput;
  dashes_[static_cast<std::size_t>(index)] = length;
  return Status::Ok;
}

// Text-style records ---------------------------------------------------------------------

QBCAD_GETTER(TextStyleTableRecord, std::string, fileName, file_)
QBCAD_SETTER(TextStyleTableRecord, const std::string&, setFileName, file_)
QBCAD_GETTER(TextStyleTableRecord, std::string, bigFontFileName, bigFont_)
QBCAD_SETTER(TextStyleTableRecord, const std::string&, setBigFontFileName, bigFont_)
QBCAD_GETTER(TextStyleTableRecord, double, textSize, textSize_)
QBCAD_GETTER(TextStyleTableRecord, double, xScale, xScale_)
QBCAD_GETTER(TextStyleTableRecord, double, obliquingAngle, oblique_)
Status TextStyleTableRecord::setObliquingAngle(double angle) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!std::isfinite(angle)) return Status::InvalidInput;
  oblique_ = angle;
  return Status::Ok;
}
QBCAD_GETTER(TextStyleTableRecord, double, priorSize, priorSize_)
QBCAD_GETTER(TextStyleTableRecord, int, flagBits, flags_)
QBCAD_SETTER(TextStyleTableRecord, int, setFlagBits, flags_)
QBCAD_GETTER(TextStyleTableRecord, bool, isShapeFile, shapeFile_)
QBCAD_SETTER(TextStyleTableRecord, bool, setIsShapeFile, shapeFile_)
QBCAD_GETTER(TextStyleTableRecord, bool, isVertical, vertical_)
QBCAD_SETTER(TextStyleTableRecord, bool, setIsVertical, vertical_)
QBCAD_GETTER(TextStyleTableRecord, FontDesc, font, font_)
QBCAD_SETTER(TextStyleTableRecord, const FontDesc&, setFont, font_)

Status TextStyleTableRecord::setTextSize(double size) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // !(size >= 0) also rejects NaN, and isfinite rejects infinity, so zero is the smallest accepted
  // size.
  if (!(size >= 0) || !std::isfinite(size)) return Status::InvalidInput;
  textSize_ = size;
  return Status::Ok;
}

Status TextStyleTableRecord::setXScale(double factor) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // The width scale must be strictly positive and finite; zero is refused.
  if (!(factor > 0) || !std::isfinite(factor)) return Status::InvalidInput;
  xScale_ = factor;
  return Status::Ok;
}

Status TextStyleTableRecord::setPriorSize(double size) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (!(size >= 0) || !std::isfinite(size)) return Status::InvalidInput;
  priorSize_ = size;
  return Status::Ok;
}

// Dimension styles ------------------------------------------------------------------------

namespace {
// Names are listed in DimVar order and indexed by the enum value. The static_assert ties their
// count to DimValues::N.
const char* const kDimNames[] = {
    "DIMALTF", "DIMALTRND", "DIMASZ", "DIMCEN", "DIMDLE", "DIMDLI", "DIMEXE", "DIMEXO",
    "DIMGAP", "DIMLFAC", "DIMRND", "DIMSCALE", "DIMTFAC", "DIMTM", "DIMTP", "DIMTSZ",
    "DIMTVP", "DIMTXT", "DIMADEC", "DIMALTD", "DIMALTTD", "DIMALTTZ", "DIMALTU", "DIMALTZ",
    "DIMATFIT", "DIMAUNIT", "DIMAZIN", "DIMDEC", "DIMFRAC", "DIMJUST", "DIMLUNIT", "DIMTAD",
    "DIMTDEC", "DIMTMOVE", "DIMTOLJ", "DIMTZIN", "DIMZIN", "DIMDSEP", "DIMALT", "DIMLIM",
    "DIMSAH", "DIMSD1", "DIMSD2", "DIMSE1", "DIMSE2", "DIMSOXD", "DIMTIH", "DIMTIX",
    "DIMTOFL", "DIMTOH", "DIMUPT", "DIMTOL", "DIMCLRD", "DIMCLRE", "DIMCLRT", "DIMAPOST",
    "DIMPOST", "DIMBLK", "DIMBLK1", "DIMBLK2", "DIMLDRBLK", "DIMTXSTY"};
static_assert(sizeof(kDimNames) / sizeof(kDimNames[0]) == DimValues::N);
}  // namespace

// Relies on DimVar being grouped by kind: reals through DIMTXT, integers through DIMDSEP, flags
// through DIMTOL, colors through DIMCLRT, strings through DIMPOST, and ids after that. For
// example, DIMGAP is Real and DIMBLK is Id.
DimVarKind dimVarKind(DimVar v) {
  int i = static_cast<int>(v);
  if (i <= static_cast<int>(DimVar::DIMTXT)) return DimVarKind::Real;
  if (i <= static_cast<int>(DimVar::DIMDSEP)) return DimVarKind::Int;
  if (i <= static_cast<int>(DimVar::DIMTOL)) return DimVarKind::Bool;
  if (i <= static_cast<int>(DimVar::DIMCLRT)) return DimVarKind::Color;
  if (i <= static_cast<int>(DimVar::DIMPOST)) return DimVarKind::Text;
  return DimVarKind::Id;
}

const char* dimVarName(DimVar v) {
  int i = static_cast<int>(v);
  // Out-of-range values yield an empty string rather than reading past the table.
  return (i >= 0 && i < DimValues::N) ? kDimNames[i] : "";
}

// Case-insensitive linear scan over the name table; out is left untouched when nothing matches.
bool dimVarByName(const std::string& name, DimVar& out) {
  for (int i = 0; i < DimValues::N; ++i)
    if (detail::equalNoCase(name, kDimNames[i])) {
      out = static_cast<DimVar>(i);
      return true;
    }
  return false;
}

// Sets the non-default starting values. DIMDSEP stores the character code of '.' as an integer.
DimValues::DimValues() {
  auto R = [this](DimVar v, double x) { reals[static_cast<int>(v)] = x; };
  auto I = [this](DimVar v, int x) { ints[static_cast<int>(v)] = x; };
  R(DimVar::DIMALTF, 25.4);
  R(DimVar::DIMASZ, 2.5);
  R(DimVar::DIMCEN, 2.5);
  R(DimVar::DIMDLI, 3.75);
  R(DimVar::DIMEXE, 1.25);
  R(DimVar::DIMEXO, 0.625);
  R(DimVar::DIMGAP, 0.625);
  R(DimVar::DIMLFAC, 1.0);
  R(DimVar::DIMSCALE, 1.0);
  R(DimVar::DIMTFAC, 1.0);
  R(DimVar::DIMTXT, 2.5);
  I(DimVar::DIMALTD, 2);
  I(DimVar::DIMALTTD, 2);
  I(DimVar::DIMALTU, 2);
  I(DimVar::DIMATFIT, 3);
  I(DimVar::DIMDEC, 4);
  I(DimVar::DIMLUNIT, 2);
  I(DimVar::DIMTDEC, 4);
  I(DimVar::DIMTOLJ, 1);
  I(DimVar::DIMDSEP, '.');
  I(DimVar::DIMTIH, 1);
  I(DimVar::DIMTOH, 1);
}

const DimValues& DimStyleTableRecord::values() const {
  assertRead();
  return values_;
}

Status DimStyleTableRecord::setValues(const DimValues& v) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  values_ = v;
  return Status::Ok;
}

double DimStyleTableRecord::real(DimVar v) const {
  assertRead();
  return values_.real(v);
}

Status DimStyleTableRecord::setReal(DimVar v, double value) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  // Only real-kind variables are accepted, and NaN or infinite values are refused.
  if (dimVarKind(v) != DimVarKind::Real || !std::isfinite(value)) return Status::InvalidInput;
  values_.reals[static_cast<int>(v)] = value;
  return Status::Ok;
}

int DimStyleTableRecord::integer(DimVar v) const {
  assertRead();
  return values_.integer(v);
}

// Integer-kind, flag-kind and color-kind variables share the ints array. Flags are reduced to 0 or
// 1 (5 becomes 1), and colors must be 0 to 256.
Status DimStyleTableRecord::setInteger(DimVar v, int value) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  DimVarKind k = dimVarKind(v);
  if (k != DimVarKind::Int && k != DimVarKind::Bool && k != DimVarKind::Color)
    return Status::InvalidInput;
  if (k == DimVarKind::Bool) value = value ? 1 : 0;
  if (k == DimVarKind::Color && (value < 0 || value > 256)) return Status::InvalidInput;
  values_.ints[static_cast<int>(v)] = value;
  return Status::Ok;
}

std::string DimStyleTableRecord::text(DimVar v) const {
  assertRead();
  return values_.text(v);
}

Status DimStyleTableRecord::setText(DimVar v, const std::string& value) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  DimVarKind k = dimVarKind(v);
  // String variables and id variables other than DIMTXSTY take a text value; DIMTXSTY can only be
  // set by id.
  if (k != DimVarKind::Text && !(k == DimVarKind::Id && v != DimVar::DIMTXSTY))
    return Status::InvalidInput;
  values_.texts[static_cast<int>(v)] = value;
  if (k == DimVarKind::Id) {
    // An arrow block given by name: the id follows the name when the block exists.
    Database* db = database();
    // For DIMBLK = "ARROW", the text becomes "ARROW" and the id becomes whatever blockId returns
    // for that name. Without a database the id is cleared.
    values_.ids[static_cast<int>(v)] = db ? db->blockId(value) : ObjectId{};
  }
  return Status::Ok;
}

ObjectId DimStyleTableRecord::idValue(DimVar v) const {
  assertRead();
  return values_.id(v);
}

Status DimStyleTableRecord::setIdValue(DimVar v, const ObjectId& value) {
  if (Status s = assertWrite(); s != Status::Ok) return s;
  if (dimVarKind(v) != DimVarKind::Id) return Status::InvalidInput;
  values_.ids[static_cast<int>(v)] = value;
  // For id variables other than DIMTXSTY, the stored name follows the new id. When the id has no
  // database, the previous text stays.
  if (v != DimVar::DIMTXSTY && value.db) values_.texts[static_cast<int>(v)] = value.db->recordName(value);
  return Status::Ok;
}

}  // namespace cad
