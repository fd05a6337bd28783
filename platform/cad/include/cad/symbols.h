#pragma once
// Symbol tables and their records: blocks, layers, linetypes, text styles and
// dimension styles. Record names compare without case.
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "QbcadApi.h"
#include "cad/color.h"
#include "cad/geometry.h"
#include "cad/object.h"
#include "cad/xdata.h"

namespace cad {

class Entity;
class SymbolTableRecord;

// Walks the records of a table or the entities of a block in order. Takes a
// snapshot of the ids when made or restarted; erased ones are skipped unless
// asked for. A plain value: the table need not stay open while it is used.
class QBCAD_API ObjectIterator {
 public:
  ObjectIterator() = default;
  ObjectIterator(Database* db, std::vector<Handle> handles, bool skipErased);
  void start();
  void step();
  bool done() const;
  ObjectId id() const;
  // Opens the current object (the caller closes it).
  Status open(OpenMode mode, Object*& out, bool openErased = false) const;
  // Moves to the object; false when it is not in the walk.
  bool seek(const ObjectId& id);

 private:
  void skip();
  Database* db_ = nullptr;
  std::vector<Handle> handles_;
  std::size_t pos_ = 0;
  bool skipErased_ = true;
};

class QBCAD_API SymbolTable : public Object {
  QBCAD_DECLARE_ABSTRACT(SymbolTable)
 public:
  bool has(const std::string& name) const;
  bool has(const ObjectId& id) const;
  // Id of the named record (KeyNotFound when missing; erased ones only when asked).
  Status getAt(const std::string& name, ObjectId& out, bool getErased = false) const;
  // Opens the named record (the caller closes it).
  Status getAt(const std::string& name, OpenMode mode, SymbolTableRecord*& out,
               bool openErased = false) const;
  // Adds a new record: the table must be open for write, the record new, of
  // this table's kind and with a valid unique name. The record is then owned
  // by the database and left open for write for the caller to close.
  Status add(SymbolTableRecord* record, ObjectId* out = nullptr);
  ObjectIterator iterate(bool skipErased = true) const;
  std::size_t size() const { return records_.size(); }
  const std::vector<Handle>& recordHandles() const { return records_; }

 protected:
  SymbolTable() = default;
  virtual bool accepts(const SymbolTableRecord* record) const = 0;

 private:
  friend class SymbolTableRecord;
  friend class Database;
  // The first record of that name in table order, live unless `erased`
  // (0 when there is none).
  Handle find(const std::string& name, bool erased) const;
  void index(const std::string& name, Handle record);
  void unindex(const std::string& name, Handle record);
  std::vector<Handle> records_;
  // Records by case-folded name, each name's in table order. Erased
  // records stay (a lookup passes them by unless asked for them), so erase
  // and un-erase leave the index as it is; a rename moves the record.
  std::unordered_map<std::string, std::vector<Handle>> byName_;
};

class QBCAD_API SymbolTableRecord : public Object {
  QBCAD_DECLARE_ABSTRACT(SymbolTableRecord)
 public:
  std::string name() const;  // GBK
  // Renames; InvalidSymbolName for an empty name or one with <>/\":;?*|,=`,
  // DuplicateRecordName when the table has another record of that name.
  Status setName(const std::string& name);
  // Other applications' extended data, as an entity's (Entity::xData).
  XData xData() const;
  Status setXData(XData data);

 protected:
  SymbolTableRecord() = default;
  // Name checks are skipped for the host's own names (*Model_Space ...).
  void setNameUnchecked(const std::string& name) { rename(name); }
  bool canErase() const override;

 private:
  // Takes the name, and moves the record in its table's index.
  void rename(const std::string& name);
  friend class Database;
  friend class SymbolTable;
  friend class DxfReader;
  friend class DxfWriter;
  std::string name_;
  XData xdata_;
};

// Blocks -------------------------------------------------------------------------

class QBCAD_API BlockTable : public SymbolTable {
  QBCAD_DECLARE_CLASS(BlockTable)
 protected:
  bool accepts(const SymbolTableRecord* record) const override;
};

class QBCAD_API BlockTableRecord : public SymbolTableRecord {
  QBCAD_DECLARE_CLASS(BlockTableRecord)
 public:
  BlockTableRecord() = default;
  // Appends a new entity: the block must be open for write and in a database;
  // the entity gets the database's defaults for properties it has not set
  // (layer, linetype, text style ...) and is left open for write for the
  // caller to close.
  Status append(Entity* entity, ObjectId* out = nullptr);
  ObjectIterator iterate(bool skipErased = true) const;
  std::vector<ObjectId> entityIds(bool skipErased = true) const;
  Point3 origin() const;
  Status setOrigin(const Point3& p);
  bool isLayout() const;  // model or paper space
  // The block's flags as a drawing file gives them, kept for its save: 1
  // anonymous, 2 has attribute definitions, 4 external reference (xref), 8
  // overlaid xref, 16 externally dependent, 32 resolved, 64 referenced.
  int blockFlags() const;
  Status setBlockFlags(int flags);  // InvalidInput outside 0..127
  bool isFromExternalReference() const { return (blockFlags() & 4) != 0; }
  // The path of the drawing an external reference names (GBK; "" for a
  // block of its own). The host does not load that drawing: the block
  // keeps what the file gave it (nothing, as a rule).
  std::string pathName() const;
  Status setPathName(const std::string& gbk);

  // Cached extents (block coordinates) and picture of the block's entities,
  // valid while the database's change count stays (see blocks.cpp).
  struct Cache;

 private:
  friend class Database;
  friend class BlockReference;
  friend struct BlockCaches;
  // Owns the cache; a copy of the record starts without one.
  struct CacheSlot {
    std::unique_ptr<Cache> cache;
    CacheSlot();
    CacheSlot(const CacheSlot&);
    CacheSlot& operator=(const CacheSlot&);
    ~CacheSlot();
  };
  std::vector<Handle> entities_;
  Point3 origin_;
  int flags_ = 0;
  std::string path_;
  mutable CacheSlot cache_;
  // Whether a reference in a block of the database has ever named this
  // block: a block never named is reached from no other, so appending a
  // reference to a new block needs no walk of the blocks below.
  bool inserted_ = false;
};

// Layers ----------------------------------------------------------------------------

class QBCAD_API LayerTable : public SymbolTable {
  QBCAD_DECLARE_CLASS(LayerTable)
 protected:
  bool accepts(const SymbolTableRecord* record) const override;
};

class QBCAD_API LayerTableRecord : public SymbolTableRecord {
  QBCAD_DECLARE_CLASS(LayerTableRecord)
 public:
  LayerTableRecord() = default;
  Color color() const;
  Status setColor(const Color& c);  // ByLayer/ByBlock are refused
  ObjectId linetypeId() const;      // null: Continuous of the database
  Status setLinetypeId(const ObjectId& id);
  bool isFrozen() const;
  Status setFrozen(bool on);
  bool isOff() const;
  Status setOff(bool on);
  bool isLocked() const;
  Status setLocked(bool on);
  bool isPlottable() const;
  Status setPlottable(bool on);
  bool isFrozenInNewViewports() const;
  Status setFrozenInNewViewports(bool on);
  // Line weight of the layer's entities drawn by layer (kLnWtDefault, or a
  // standard weight; entity.h).
  int lineWeight() const;
  Status setLineWeight(int weight);

 private:
  friend struct HostPeek;
  Color color_ = Color::fromIndex(7);
  ObjectId linetype_;
  bool frozen_ = false, off_ = false, locked_ = false, plottable_ = true, vpdflt_ = false;
  int lineWeight_ = -3;
};

// Linetypes ------------------------------------------------------------------------

class QBCAD_API LinetypeTable : public SymbolTable {
  QBCAD_DECLARE_CLASS(LinetypeTable)
 protected:
  bool accepts(const SymbolTableRecord* record) const override;
};

class QBCAD_API LinetypeTableRecord : public SymbolTableRecord {
  QBCAD_DECLARE_CLASS(LinetypeTableRecord)
 public:
  LinetypeTableRecord() = default;
  std::string description() const;
  Status setDescription(const std::string& text);
  double patternLength() const;
  Status setPatternLength(double length);
  int numDashes() const;
  Status setNumDashes(int count);  // grows with zero dashes or shrinks
  double dashLengthAt(int index) const;  // 0 out of range
  Status setDashLengthAt(int index, double length);

 private:
  std::string description_;
  double patternLength_ = 0;
  std::vector<double> dashes_;
};

// Text styles -------------------------------------------------------------------------

struct QBCAD_API FontDesc {
  std::string typeface;  // GBK; empty for shape fonts
  bool bold = false;
  bool italic = false;
  int charset = 0;
  int pitchAndFamily = 0;
};

class QBCAD_API TextStyleTable : public SymbolTable {
  QBCAD_DECLARE_CLASS(TextStyleTable)
 public:
  TextStyleTable() = default;
 protected:
  bool accepts(const SymbolTableRecord* record) const override;
};

class QBCAD_API TextStyleTableRecord : public SymbolTableRecord {
  QBCAD_DECLARE_CLASS(TextStyleTableRecord)
 public:
  TextStyleTableRecord() = default;
  std::string fileName() const;       // primary font file, e.g. "romans.shx"
  Status setFileName(const std::string& file);
  std::string bigFontFileName() const;
  Status setBigFontFileName(const std::string& file);
  double textSize() const;            // 0: height asked per text
  Status setTextSize(double size);
  double xScale() const;              // width factor
  Status setXScale(double factor);
  double obliquingAngle() const;
  Status setObliquingAngle(double angle);
  double priorSize() const;
  Status setPriorSize(double size);
  int flagBits() const;               // 2 backwards, 4 upside down
  Status setFlagBits(int bits);
  bool isShapeFile() const;
  Status setIsShapeFile(bool on);
  bool isVertical() const;
  Status setIsVertical(bool on);
  FontDesc font() const;
  Status setFont(const FontDesc& font);

 private:
  friend struct HostPeek;
  std::string file_ = "txt", bigFont_;
  double textSize_ = 0, xScale_ = 1, oblique_ = 0, priorSize_ = 2.5;
  int flags_ = 0;
  bool shapeFile_ = false, vertical_ = false;
  FontDesc font_;
};

// Dimension styles --------------------------------------------------------------------

// Dimension variables. Kinds: real, int, bool, colour index, text, id.
enum class DimVar : int {
  // reals
  DIMALTF, DIMALTRND, DIMASZ, DIMCEN, DIMDLE, DIMDLI, DIMEXE, DIMEXO, DIMGAP, DIMLFAC, DIMRND,
  DIMSCALE, DIMTFAC, DIMTM, DIMTP, DIMTSZ, DIMTVP, DIMTXT,
  // ints
  DIMADEC, DIMALTD, DIMALTTD, DIMALTTZ, DIMALTU, DIMALTZ, DIMATFIT, DIMAUNIT, DIMAZIN, DIMDEC,
  DIMFRAC, DIMJUST, DIMLUNIT, DIMTAD, DIMTDEC, DIMTMOVE, DIMTOLJ, DIMTZIN, DIMZIN, DIMDSEP,
  // bools
  DIMALT, DIMLIM, DIMSAH, DIMSD1, DIMSD2, DIMSE1, DIMSE2, DIMSOXD, DIMTIH, DIMTIX, DIMTOFL,
  DIMTOH, DIMUPT, DIMTOL,
  // colour indexes
  DIMCLRD, DIMCLRE, DIMCLRT,
  // texts (GBK)
  DIMAPOST, DIMPOST,
  // ids: arrow blocks and text style
  DIMBLK, DIMBLK1, DIMBLK2, DIMLDRBLK, DIMTXSTY,
  Count_
};

enum class DimVarKind { Real, Int, Bool, Color, Text, Id };
QBCAD_API DimVarKind dimVarKind(DimVar v);
QBCAD_API const char* dimVarName(DimVar v);
// By name, case-insensitive; false when unknown.
QBCAD_API bool dimVarByName(const std::string& name, DimVar& out);

// The values of all dimension variables, with the host's defaults (metric
// drawing: DIMASZ 2.5, DIMTXT 2.5, DIMEXE 1.25, DIMEXO 0.625, DIMGAP 0.625,
// DIMSCALE 1, DIMLFAC 1, DIMTIH/DIMTOH on, DIMDEC 4 ...). Ids of arrow blocks
// null (closed filled arrow); an arrow block given by name is kept by name.
struct QBCAD_API DimValues {
  DimValues();
  double real(DimVar v) const { return reals[static_cast<int>(v)]; }
  int integer(DimVar v) const { return ints[static_cast<int>(v)]; }  // ints, bools, colours
  bool flag(DimVar v) const { return ints[static_cast<int>(v)] != 0; }
  const std::string& text(DimVar v) const { return texts[static_cast<int>(v)]; }
  ObjectId id(DimVar v) const { return ids[static_cast<int>(v)]; }

  static constexpr int N = static_cast<int>(DimVar::Count_);
  std::array<double, N> reals{};
  std::array<int, N> ints{};
  std::array<std::string, N> texts{};  // DIMAPOST, DIMPOST; arrow block names
  std::array<ObjectId, N> ids{};
};

class QBCAD_API DimStyleTable : public SymbolTable {
  QBCAD_DECLARE_CLASS(DimStyleTable)
 protected:
  bool accepts(const SymbolTableRecord* record) const override;
};

class QBCAD_API DimStyleTableRecord : public SymbolTableRecord {
  QBCAD_DECLARE_CLASS(DimStyleTableRecord)
 public:
  DimStyleTableRecord() = default;
  const DimValues& values() const;
  Status setValues(const DimValues& v);
  double real(DimVar v) const;
  Status setReal(DimVar v, double value);
  int integer(DimVar v) const;  // int, bool and colour-index variables
  Status setInteger(DimVar v, int value);
  std::string text(DimVar v) const;  // DIMAPOST, DIMPOST, arrow block names
  Status setText(DimVar v, const std::string& value);
  ObjectId idValue(DimVar v) const;
  Status setIdValue(DimVar v, const ObjectId& value);

 private:
  friend struct HostPeek;
  DimValues values_;
};

}  // namespace cad
