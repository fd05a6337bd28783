// Layer, linetype and text-style tables and their records.
#include <string>

#include "Bridge.h"
#include "DunvaleSymbolTables.h"
#include "cad/cad.h"

namespace {

using dunvale::fromHost;
using dunvale::toHost;

// Thin C exports over the layer, linetype and text-style tables. A table is opened through its
// database getter in read or write mode, then records are looked up by name, created, added or
// walked with a heap iterator that the caller deletes. Handles are opaque pointers cast back to
// cad types. Names go through toHost, and names read back follow the copyOut buffer convention.
// Adds can report the new record's id either in a freshly allocated cell or in a cell the caller
// already holds.
cad::OpenMode mode(bool forWrite) { return forWrite ? cad::OpenMode::Write : cad::OpenMode::Read; }

// These casts trust that the caller passes a handle of the matching kind. The exports below call
// through them without null checks.
cad::SymbolTable* table(DbObjectHandle h) { return dunvale::as<cad::SymbolTable>(h); }
cad::LayerTableRecord* layer(DbObjectHandle h) { return dunvale::as<cad::LayerTableRecord>(h); }
cad::LinetypeTableRecord* linetype(DbObjectHandle h) {
  return dunvale::as<cad::LinetypeTableRecord>(h);
}
cad::TextStyleTableRecord* style(DbObjectHandle h) {
  return dunvale::as<cad::TextStyleTableRecord>(h);
}
// Iterator handles are the heap ObjectIterator objects made by LayerTableIteratorNew.
cad::ObjectIterator* iterator(void* h) { return static_cast<cad::ObjectIterator*>(h); }

// Opens one table of a database through the database's getter for it.
template <class T>
bool openTable(DataBaseHandle db, DbObjectHandle* out, bool forWrite,
               cad::Status (cad::Database::*get)(T*&, cad::OpenMode)) {
  // A null database or output pointer fails before the getter runs, and *out is left untouched.
  if (!db || !out) return false;
  T* t = nullptr;
  // Any status other than Ok returns false and leaves *out unchanged. On success the caller
  // receives the table opened in the requested mode.
  if ((static_cast<cad::Database*>(db)->*get)(t, mode(forWrite)) != cad::Status::Ok) return false;
  *out = t;
  return true;
}

// A null name is converted to an empty string by toHost, so the lookup still runs. Only a null out
// pointer fails early.
bool openRecord(DbObjectHandle t, const wchar_t* name, DbObjectHandle* out, bool forWrite) {
  if (!out) return false;
  cad::SymbolTableRecord* record = nullptr;
  if (table(t)->getAt(toHost(name), mode(forWrite), record) != cad::Status::Ok) return false;
  *out = record;
  return true;
}

// id may be null, which is how the Add1 exports add a record without reporting its id.
bool add(DbObjectHandle t, DbObjectHandle record, cad::ObjectId* id) {
  return table(t)->add(static_cast<cad::SymbolTableRecord*>(record), id) == cad::Status::Ok;
}

// Adds the record and hands out a new id cell; nothing written on failure.
bool addWithCell(DbObjectHandle t, DbObjectHandle record, ObjectIdHandle* out) {
  cad::ObjectId id;
  // A failed add returns before any cell is allocated.
  if (!add(t, record, &id)) return false;
  // With a null out the record is still added; it just gets no cell.
  if (out) *out = dunvale::newCell(id);
  return true;
}

// Looks the record up by the id stored in the cell, not by name.
bool hasId(DbObjectHandle t, ObjectIdHandle id) { return table(t)->has(dunvale::idOf(id)); }

// Returns whatever copyOut returns: the needed length, or 0 when the buffer is too small.
int recordName(DbObjectHandle record, wchar_t* buffer, int length) {
  return dunvale::copyOut(fromHost(static_cast<cad::SymbolTableRecord*>(record)->name().c_str()),
                          buffer, length);
}

bool setRecordName(DbObjectHandle record, const wchar_t* name) {
  return static_cast<cad::SymbolTableRecord*>(record)->setName(toHost(name)) == cad::Status::Ok;
}

}  // namespace

extern "C" {

// Layers ------------------------------------------------------------------------

DUNVALE_API bool LayerTable(DataBaseHandle db, DbObjectHandle* out, bool forWrite) {
  // T is deduced from the getter, so each table export differs only in which Database member it
  // passes.
  return openTable(db, out, forWrite, &cad::Database::getLayerTable);
}
DUNVALE_API bool LayerTableHas(DbObjectHandle t, const wchar_t* name) {
  // toHost turns a null name into an empty string, so the lookup still runs.
  return table(t)->has(toHost(name));
}
DUNVALE_API bool LayerTableRecordAt(DbObjectHandle t, const wchar_t* name, DbObjectHandle* out,
                                    bool forWrite) {
  return openRecord(t, name, out, forWrite);
}
DUNVALE_API bool LayerTableAdd1(DbObjectHandle t, DbObjectHandle record) {
  return add(t, record, nullptr);
}
DUNVALE_API bool LayerTableAdd2(DbObjectHandle t, DbObjectHandle record, ObjectIdHandle* out) {
  return addWithCell(t, record, out);
}
DUNVALE_API void* LayerTableIteratorNew(DbObjectHandle t) {
  // A null table gives a null iterator. Otherwise the iterator lives on the heap until
  // LayerTableIteratorDelete.
  return t ? new cad::ObjectIterator(table(t)->iterate(true)) : nullptr;
}
DUNVALE_API void LayerTableIteratorDelete(void* it) { delete iterator(it); }
// Start, Step and Done forward straight to the iterator and assume a non-null handle.
DUNVALE_API void LayerTableIteratorStart(void* it) { iterator(it)->start(); }
DUNVALE_API void LayerTableIteratorStep(void* it) { iterator(it)->step(); }
DUNVALE_API bool LayerTableIteratorDone(void* it) { return iterator(it)->done(); }
DUNVALE_API DbObjectHandle LayerTableIteratorRecord(void* it, bool forWrite) {
  cad::Object* o = nullptr;
  // Returns null when the record cannot be opened in the requested mode.
  if (iterator(it)->open(mode(forWrite), o) != cad::Status::Ok) return nullptr;
  return o;
}
// The new record belongs to no table until it is passed to LayerTableAdd1 or LayerTableAdd2.
DUNVALE_API DbObjectHandle CreateLayerTableRecord(void) { return new cad::LayerTableRecord(); }
DUNVALE_API int LayerTableRecordGetName(DbObjectHandle r, wchar_t* buffer, int length) {
  return recordName(r, buffer, length);
}
DUNVALE_API bool LayerTableRecordSetName(DbObjectHandle r, const wchar_t* name) {
  return setRecordName(r, name);
}
DUNVALE_API bool LayerTableRecordIsFrozen(DbObjectHandle r) { return layer(r)->isFrozen(); }
// Frozen and plottable setters return the cad status converted by cad::toInt, not a bool. The
// other layer setters return nothing.
DUNVALE_API int LayerTableRecordSetFrozen(DbObjectHandle r, bool on) {
  return cad::toInt(layer(r)->setFrozen(on));
}
DUNVALE_API bool LayerTableRecordIsOff(DbObjectHandle r) { return layer(r)->isOff(); }
DUNVALE_API void LayerTableRecordSetOff(DbObjectHandle r, bool on) { layer(r)->setOff(on); }
// VPDFLT reads and writes the frozen-in-new-viewports flag.
DUNVALE_API bool LayerTableRecordVPDFLT(DbObjectHandle r) {
  return layer(r)->isFrozenInNewViewports();
}
DUNVALE_API void LayerTableRecordSetVPDFLT(DbObjectHandle r, bool on) {
  layer(r)->setFrozenInNewViewports(on);
}
DUNVALE_API bool LayerTableRecordIsLocked(DbObjectHandle r) { return layer(r)->isLocked(); }
DUNVALE_API void LayerTableRecordSetLocked(DbObjectHandle r, bool on) { layer(r)->setLocked(on); }
DUNVALE_API bool LayerTableRecordIsPlottable(DbObjectHandle r) { return layer(r)->isPlottable(); }
DUNVALE_API int LayerTableRecordSetPlottable(DbObjectHandle r, bool on) {
  return cad::toInt(layer(r)->setPlottable(on));
}
DUNVALE_API unsigned LayerTableRecordColor(DbObjectHandle r) { return layer(r)->color().value(); }
DUNVALE_API bool LayerTableRecordSetColor(DbObjectHandle r, unsigned value) {
  // A value that isValidValue rejects returns false and leaves the layer's colour as it was.
  return cad::Color::isValidValue(value) && cad::ok(layer(r)->setColor(cad::Color::fromValue(value)));
}
DUNVALE_API int LayerTableRecordColorIndex(DbObjectHandle r) { return layer(r)->color().index(); }
// A layer's colour is an index 1..255; others change nothing.
DUNVALE_API void LayerTableRecordSetColorIndex(DbObjectHandle r, int index) {
  // Example: index 0 or 256 is ignored, and the call reports nothing either way.
  if (index >= 1 && index <= 255) layer(r)->setColor(cad::Color::fromIndex(index));
}
DUNVALE_API ObjectIdHandle LayerTableRecordLineTypeId(DbObjectHandle r) {
  // Each call allocates a new cell for the result.
  cad::ObjectId id = layer(r)->linetypeId();
  // A layer without a linetype of its own draws Continuous of its database.
  if (id.isNull() && layer(r)->database()) id = layer(r)->database()->continuousLinetypeId();
  return dunvale::newCell(id);
}
DUNVALE_API void LayerTableRecordSetLineTypeId(DbObjectHandle r, ObjectIdHandle linetypeId) {
  layer(r)->setLinetypeId(dunvale::idOf(linetypeId));
}
// Hidden is always reported as true, and the setter ignores both of its arguments.
DUNVALE_API bool LayerTableRecordIsHidden(DbObjectHandle) { return true; }
DUNVALE_API void LayerTableRecordSetHidden(DbObjectHandle, bool) {}

// Linetypes ------------------------------------------------------------------------

DUNVALE_API bool LinetypeTable(DataBaseHandle db, DbObjectHandle* out, bool forWrite) {
  return openTable(db, out, forWrite, &cad::Database::getLinetypeTable);
}
DUNVALE_API bool LinetypeTableHas1(DbObjectHandle t, const wchar_t* name) {
  return table(t)->has(toHost(name));
}
DUNVALE_API bool LinetypeTableHas2(DbObjectHandle t, ObjectIdHandle id) { return hasId(t, id); }
DUNVALE_API bool LinetypeTableAt1(DbObjectHandle t, const wchar_t* name, DbObjectHandle* out,
                                  bool forWrite) {
  return openRecord(t, name, out, forWrite);
}
// Looks up only the record's id by name, without opening the record. A null out still returns true
// on a match.
DUNVALE_API bool LinetypeTableAt2(DbObjectHandle t, const wchar_t* name, ObjectIdHandle* out) {
  cad::ObjectId id;
  if (table(t)->getAt(toHost(name), id) != cad::Status::Ok) return false;
  if (out) *out = dunvale::newCell(id);
  return true;
}
DUNVALE_API bool LinetypeTableAdd1(DbObjectHandle t, DbObjectHandle record) {
  return add(t, record, nullptr);
}
DUNVALE_API bool LinetypeTableAdd2(DbObjectHandle t, DbObjectHandle record, ObjectIdHandle* out) {
  return addWithCell(t, record, out);
}
DUNVALE_API DbObjectHandle CreateLinetypeTableRecord(void) {
  return new cad::LinetypeTableRecord();
}
DUNVALE_API bool LinetypeTableRecordSetName(DbObjectHandle r, const wchar_t* name) {
  return setRecordName(r, name);
}
DUNVALE_API int LinetypeTableRecordGetName(DbObjectHandle r, wchar_t* buffer, int length) {
  return recordName(r, buffer, length);
}
// The description uses the host text conversion, not the plain one used for style file names.
DUNVALE_API bool LinetypeTableRecordSetAsciiDescription(DbObjectHandle r, const wchar_t* text) {
  return cad::ok(linetype(r)->setDescription(toHost(text)));
}
DUNVALE_API double LinetypeTableRecordPatternLength(DbObjectHandle r) {
  return linetype(r)->patternLength();
}
DUNVALE_API void LinetypeTableRecordSetPatternLength(DbObjectHandle r, double length) {
  linetype(r)->setPatternLength(length);
}
DUNVALE_API int LinetypeTableRecordNumDashes(DbObjectHandle r) { return linetype(r)->numDashes(); }
DUNVALE_API void LinetypeTableRecordSetNumDashes(DbObjectHandle r, int count) {
  linetype(r)->setNumDashes(count);
}
// The dash index goes to the record as given, with no range check here.
DUNVALE_API double LinetypeTableRecordDashLengthAt(DbObjectHandle r, int index) {
  return linetype(r)->dashLengthAt(index);
}
DUNVALE_API void LinetypeTableRecordSetDashLengthAt(DbObjectHandle r, int index, double length) {
  linetype(r)->setDashLengthAt(index, length);
}

// Text styles ------------------------------------------------------------------------

DUNVALE_API bool TextStyleTable(DataBaseHandle db, DbObjectHandle* out, bool forWrite) {
  return openTable(db, out, forWrite, &cad::Database::getTextStyleTable);
}
// Makes a standalone text-style table that is not taken from any database.
DUNVALE_API DbObjectHandle TextStyleTableCreate(void) { return new cad::TextStyleTable(); }
DUNVALE_API bool TextStyleTableHas1(DbObjectHandle t, const wchar_t* name) {
  return table(t)->has(toHost(name));
}
DUNVALE_API bool TextStyleTableHas2(DbObjectHandle t, ObjectIdHandle id) { return hasId(t, id); }
DUNVALE_API bool TextStyleTableAdd1(DbObjectHandle t, DbObjectHandle record) {
  return add(t, record, nullptr);
}
// Unlike the other Add2 exports, this one takes the cell before the record. It writes the id into
// the caller's existing cell instead of allocating a new one.
DUNVALE_API bool TextStyleTableAdd2(DbObjectHandle t, ObjectIdHandle* existingCell,
                                    DbObjectHandle record) {
  cad::ObjectId id;
  if (!add(t, record, &id)) return false;
  // When existingCell is null or holds a null handle, the record is still added but the id is not
  // reported.
  if (existingCell && *existingCell) *dunvale::cell(*existingCell) = id;
  return true;
}
DUNVALE_API DbObjectHandle TextStyleTableRecordCreate(void) {
  return new cad::TextStyleTableRecord();
}
DUNVALE_API bool TextStyleTableRecordIsShapeFile(DbObjectHandle r) {
  return style(r)->isShapeFile();
}
DUNVALE_API bool TextStyleTableRecordSetIsShapeFile(DbObjectHandle r, bool on) {
  return cad::ok(style(r)->setIsShapeFile(on));
}
DUNVALE_API bool TextStyleTableRecordIsVertical(DbObjectHandle r) { return style(r)->isVertical(); }
DUNVALE_API bool TextStyleTableRecordSetIsVertical(DbObjectHandle r, bool on) {
  return cad::ok(style(r)->setIsVertical(on));
}
DUNVALE_API double TextStyleTableRecordTextSize(DbObjectHandle r) { return style(r)->textSize(); }
DUNVALE_API bool TextStyleTableRecordSetTextSize(DbObjectHandle r, double size) {
  return cad::ok(style(r)->setTextSize(size));
}
DUNVALE_API double TextStyleTableRecordXScale(DbObjectHandle r) { return style(r)->xScale(); }
DUNVALE_API bool TextStyleTableRecordSetXScale(DbObjectHandle r, double factor) {
  return cad::ok(style(r)->setXScale(factor));
}
DUNVALE_API double TextStyleTableRecordObliquingAngle(DbObjectHandle r) {
  return style(r)->obliquingAngle();
}
DUNVALE_API bool TextStyleTableRecordSetObliquingAngle(DbObjectHandle r, double angle) {
  return cad::ok(style(r)->setObliquingAngle(angle));
}
DUNVALE_API short TextStyleTableRecordFlagBits(DbObjectHandle r, short* out) {
  // The flag bits are narrowed to short, then both written to *out when it is given and returned.
  const auto bits = static_cast<short>(style(r)->flagBits());
  if (out) *out = bits;
  return bits;
}
DUNVALE_API bool TextStyleTableRecordSetFlagBits(DbObjectHandle r, short bits) {
  return cad::ok(style(r)->setFlagBits(bits));
}
DUNVALE_API double TextStyleTableRecordPriorSize(DbObjectHandle r) {
  return style(r)->priorSize();
}
DUNVALE_API bool TextStyleTableRecordSetPriorSize(DbObjectHandle r, double size) {
  return cad::ok(style(r)->setPriorSize(size));
}
DUNVALE_API int TextStyleTableRecordFileName(DbObjectHandle r, wchar_t* buffer, int length) {
  // File names use the plain conversion pair (to_gbk/from_gbk) rather than the host text
  // conversion.
  return dunvale::copyOut(dunvale::fromHostPlain(style(r)->fileName().c_str()), buffer, length);
}
DUNVALE_API bool TextStyleTableRecordSetFileName(DbObjectHandle r, const wchar_t* fileName) {
  return cad::ok(style(r)->setFileName(dunvale::toHostPlain(fileName)));
}
DUNVALE_API int TextStyleTableRecordBigFontFileName(DbObjectHandle r, wchar_t* buffer,
                                                    int length) {
  return dunvale::copyOut(dunvale::fromHostPlain(style(r)->bigFontFileName().c_str()), buffer, length);
}
DUNVALE_API bool TextStyleTableRecordSetBigFontFileName(DbObjectHandle r,
                                                        const wchar_t* fileName) {
  return cad::ok(style(r)->setBigFontFileName(dunvale::toHostPlain(fileName)));
}
DUNVALE_API int TextStyleTableRecordFont(DbObjectHandle r, wchar_t* buffer, int length, bool* bold,
                                         bool* italic, int* charset, int* pitchAndFamily) {
  // Every output pointer is optional. A sizing call with a null buffer still fills the flags it is
  // given.
  const cad::FontDesc font = style(r)->font();
  if (bold) *bold = font.bold;
  if (italic) *italic = font.italic;
  if (charset) *charset = font.charset;
  if (pitchAndFamily) *pitchAndFamily = font.pitchAndFamily;
  return dunvale::copyOut(dunvale::fromHostPlain(font.typeface.c_str()), buffer, length);
}
DUNVALE_API bool TextStyleTableRecordSetFont(DbObjectHandle r, const wchar_t* typeface, bool bold,
                                             bool italic, int charset, int pitchAndFamily) {
  // Every field comes from the arguments, so the style's previous font settings are all replaced.
  cad::FontDesc font;
  font.typeface = dunvale::toHostPlain(typeface);
  font.bold = bold;
  font.italic = italic;
  font.charset = charset;
  font.pitchAndFamily = pitchAndFamily;
  return cad::ok(style(r)->setFont(font));
}

}  // extern "C"
