#pragma once
// A drawing database: owns its objects by handle, keeps the symbol tables and
// the header variables, and reads and writes DXF.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QbcadApi.h"
#include "cad/object.h"

namespace cad {

class BlockTable;
class LayerTable;
class LinetypeTable;
class TextStyleTable;
class DimStyleTable;
class Entity;
struct Extents3d;
class MlineStyle;

namespace detail {

// The objects of a database by handle. Handles are given out in turn from 1
// and an object stays while its database lives, so the objects sit in a run
// of slots, handle h in slot h - 1 (a deque: growing it moves no slot): 8
// bytes an object where a node of a tree took 64. Walked in handle order as
// (handle, object) pairs.
class ObjectTable {
 public:
  struct Ref {
    Object* p;
    Object* get() const { return p; }
    Object* operator->() const { return p; }
  };
  using Entry = std::pair<Handle, Ref>;
  class Iterator {
   public:
    Iterator(const std::deque<std::unique_ptr<Object>>* slots, std::size_t at) : slots_(slots), at_(at) { skip(); }
    const Entry& operator*() const { return entry_; }
    const Entry* operator->() const { return &entry_; }
    Iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    bool operator==(const Iterator& o) const { return at_ == o.at_; }
    bool operator!=(const Iterator& o) const { return at_ != o.at_; }

   private:
    void skip() {
      while (at_ < slots_->size() && !(*slots_)[at_]) ++at_;
      if (at_ < slots_->size()) entry_ = {at_ + 1, Ref{(*slots_)[at_].get()}};
    }
    const std::deque<std::unique_ptr<Object>>* slots_;
    std::size_t at_;
    Entry entry_{0, Ref{nullptr}};
  };

  Object* find(Handle h) const { return h >= 1 && h <= slots_.size() ? slots_[h - 1].get() : nullptr; }
  bool contains(Handle h) const { return find(h) != nullptr; }
  // The slot of a handle, made when it is the next one (null past it).
  std::unique_ptr<Object>* slot(Handle h) {
    if (h == slots_.size() + 1) slots_.emplace_back();
    return h >= 1 && h <= slots_.size() ? &slots_[h - 1] : nullptr;
  }
  void clear() { slots_.clear(); }
  Iterator begin() const { return Iterator(&slots_, 0); }
  Iterator end() const { return Iterator(&slots_, slots_.size()); }

 private:
  std::deque<std::unique_ptr<Object>> slots_;
};

}  // namespace detail

class QBCAD_API Database {
 public:
  // buildDefaultDrawing: the symbol tables with their default records (block
  // table with *Model_Space and *Paper_Space, layer 0, linetypes ByBlock,
  // ByLayer and Continuous, text style Standard, dimension style Standard);
  // false leaves a database with empty tables (filled by readDxf).
  // noDocument: the database belongs to no document (a side database).
  explicit Database(bool buildDefaultDrawing = true, bool noDocument = true);
  // Objects still open at deletion are recorded as a discipline error.
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  bool hasDocument() const { return !noDocument_; }

  // Opening and closing ---------------------------------------------------
  Status open(const ObjectId& id, OpenMode mode, Object*& out, bool openErased = false);
  // Open with a class check: NotApplicable when the object is not a T.
  template <class T>
  Status openAs(const ObjectId& id, OpenMode mode, T*& out, bool openErased = false) {
    out = nullptr;
    Object* o = nullptr;
    Status s = open(id, mode, o, openErased);
    if (s != Status::Ok) return s;
    if (!o->isKindOf(T::desc())) {
      o->close();
      return Status::NotApplicable;
    }
    out = static_cast<T*>(o);
    return Status::Ok;
  }
  // The object with the handle (ids of erased objects included); KeyNotFound
  // when the database never had it.
  Status getObjectId(Handle handle, ObjectId& out) const;
  bool has(const ObjectId& id) const;
  bool isErased(const ObjectId& id) const;
  // Class of an object without opening it (null for an unknown id).
  const ClassInfo* classOf(const ObjectId& id) const;

  // Takes ownership of a new object (owner given), gives it a handle and
  // leaves it open for write. Used by table add and block append.
  Status addObject(Object* object, const ObjectId& owner, ObjectId* out = nullptr);

  // Gives a resident object's identity (handle, owner, place in its block)
  // to a new object: the new one takes its place, open for write, and the
  // resident one leaves the database (closed, owned by the caller). The
  // resident object must be open for write.
  Status handOver(Object* resident, Object* fresh);

  // Objects currently open, and a count.
  std::vector<ObjectId> openObjects() const;

  // Tables -------------------------------------------------------------------
  ObjectId blockTableId() const { return id(blockTable_); }
  ObjectId layerTableId() const { return id(layerTable_); }
  ObjectId linetypeTableId() const { return id(linetypeTable_); }
  ObjectId textStyleTableId() const { return id(textStyleTable_); }
  ObjectId dimStyleTableId() const { return id(dimStyleTable_); }
  Status getBlockTable(BlockTable*& out, OpenMode mode);
  Status getLayerTable(LayerTable*& out, OpenMode mode);
  Status getLinetypeTable(LinetypeTable*& out, OpenMode mode);
  Status getTextStyleTable(TextStyleTable*& out, OpenMode mode);
  Status getDimStyleTable(DimStyleTable*& out, OpenMode mode);
  ObjectId modelSpaceId() const { return id(modelSpace_); }
  ObjectId paperSpaceId() const { return id(paperSpace_); }
  ObjectId layerZeroId() const { return id(layerZero_); }
  ObjectId byLayerLinetypeId() const { return id(ltByLayer_); }
  ObjectId byBlockLinetypeId() const { return id(ltByBlock_); }
  ObjectId continuousLinetypeId() const { return id(ltContinuous_); }

  // Looks a record up by name (case-insensitive) in one of the tables without
  // opening anything; null id when missing or erased.
  ObjectId layerId(const std::string& name) const;
  ObjectId linetypeId(const std::string& name) const;
  ObjectId textStyleId(const std::string& name) const;
  ObjectId dimStyleId(const std::string& name) const;
  ObjectId blockId(const std::string& name) const;
  // Name of a symbol-table record without opening it ("" when not a record).
  std::string recordName(const ObjectId& id) const;

  // Multiline styles: named objects ("Standard" in a default drawing).
  ObjectId mlineStyleId(const std::string& name) const;
  std::vector<ObjectId> mlineStyleIds() const;
  // Adds a new style (unique name); left open for write for the caller.
  Status addMlineStyle(MlineStyle* style, ObjectId* out = nullptr);
  ObjectId cmlstyle() const { return cmlstyle_; }
  Status setCmlstyle(const ObjectId& style);

  // Header variables ------------------------------------------------------
  // Setters check that the id is a live record of the right table.
  ObjectId clayer() const { return clayer_; }
  Status setClayer(const ObjectId& layer);
  ObjectId celtype() const { return celtype_; }
  Status setCeltype(const ObjectId& linetype);
  double celtscale() const { return celtscale_; }
  Status setCeltscale(double scale);
  double ltscale() const { return ltscale_; }
  Status setLtscale(double scale);
  ObjectId textstyle() const { return textstyle_; }
  Status setTextstyle(const ObjectId& style);
  ObjectId dimstyle() const { return dimstyle_; }
  Status setDimstyle(const ObjectId& style);
  int tilemode() const { return tilemode_; }
  Status setTilemode(int mode);
  double textsize() const { return textsize_; }
  Status setTextsize(double size);
  int cecolor() const { return cecolor_; }  // colour index of new entities (256 ByLayer)
  Status setCecolor(int index);
  // Units of the drawing (INSUNITS): 0 none, 1 inches, 2 feet, 4 millimetres
  // (the default), 5 centimetres, 6 metres ... up to 24.
  int insunits() const { return insunits_; }
  Status setInsunits(int units);
  // Drawing code page written to DXF.
  const std::string& codePage() const { return codePage_; }

  // Files ----------------------------------------------------------------------
  // DXF (R2000 text, $DWGCODEPAGE ANSI_936, texts as GBK bytes). The file name
  // is a narrow (GBK) path. readDxf adds the file's content to this database
  // (records merged by name); false on a missing or damaged file, never a crash.
  // Texts of the file are converted to GBK (UTF-8 in 2007 files and later,
  // else the file's $DWGCODEPAGE; \U+XXXX escapes of characters GBK holds
  // become them, characters it lacks stay or become such escapes) unless
  // allowCodePageConversion is false (bytes taken as they are). A file that
  // is damaged or not fully understood gives false and says why in
  // readError() (a user's error: never a discipline error).
  bool saveDxf(const std::string& path);
  bool readDxf(const std::string& path, bool allowCodePageConversion = true);
  const std::string& readError() const { return readError_; }
  // What the last read left out or could not keep as the file had it, one
  // line for each kind ("2 INSERT left out: the block \"A\" is not in the
  // file"); also transcript error entries. The read itself succeeded.
  const std::vector<std::string>& readNotes() const { return readNotes_; }
  // Why the last save failed ("" after a successful one).
  const std::string& saveError() const { return saveError_; }
  // Renders model space into a PNG picture of the given pixel size, fitted
  // to the extents; false when the file cannot be written.
  bool renderPng(const std::string& path, int width = 1024, int height = 768);
  // The same for one window of model space (world x and y, z ignored),
  // fitted to the picture with the same scale both ways; what lies outside
  // is cut off. An empty or flat window renders the extents.
  bool renderPng(const std::string& path, int width, int height, const Extents3d& window);
  // The picture on the model space's black background (the default of the
  // calls above) or on white paper (colour 7 black, light colours darker).
  enum class PngBackground { Black, White };
  bool renderPng(const std::string& path, int width, int height, const Extents3d& window,
                 PngBackground background);
  // File name of the last save or read ("" for a new drawing).
  const std::string& fileName() const { return fileName_; }

  // Internal access without the open discipline (host's own code: DXF, render,
  // lookups). Null for an unknown handle.
  Object* peek(const ObjectId& id) const;
  Object* peek(Handle handle) const;
  // Grows whenever an object is added, opened for write or closed after
  // writing: caches of derived data (block extents and pictures) compare it.
  std::uint64_t changeCount() const { return changes_; }

 private:
  friend class Object;
  ObjectId id(Handle h) const { return h ? ObjectId{const_cast<Database*>(this), h} : ObjectId{}; }
  void buildDefaults();
  ObjectId recordIn(Handle table, const std::string& name) const;
  Status checkRecord(const ObjectId& id, Handle table) const;

  detail::ObjectTable objects_;
  Handle nextHandle_ = 1;
  std::uint64_t changes_ = 0;
  bool noDocument_ = true;
  Handle blockTable_ = 0, layerTable_ = 0, linetypeTable_ = 0, textStyleTable_ = 0,
         dimStyleTable_ = 0;
  Handle modelSpace_ = 0, paperSpace_ = 0, layerZero_ = 0, ltByLayer_ = 0, ltByBlock_ = 0,
         ltContinuous_ = 0;
  ObjectId clayer_, celtype_, textstyle_, dimstyle_, cmlstyle_;
  std::vector<Handle> mlineStyles_;
  double celtscale_ = 1.0, ltscale_ = 1.0, textsize_ = 2.5;
  int tilemode_ = 1, cecolor_ = 256, insunits_ = 4;
  std::string codePage_ = "ANSI_936";
  std::string fileName_;
  std::string readError_;
  std::vector<std::string> readNotes_;
  std::string saveError_;
  // What DXF reads carried without modelling it, for a save to write again
  // as read: header variables the writer does not set itself (name, value
  // groups) and records of the UCS, VIEW, VPORT and APPID tables (table, groups
  // after the record's handle and owner).
  using DxfGroups = std::vector<std::pair<int, std::string>>;
  std::vector<std::pair<std::string, DxfGroups>> carriedHeader_;
  std::vector<std::pair<std::string, DxfGroups>> carriedRecords_;

  friend class DxfReader;
  friend class DxfWriter;
};

}  // namespace cad
