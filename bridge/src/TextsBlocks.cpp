// Texts, multiline texts, attributes, block references, multiple inserts and
// the block table with its records and entity iterator.
#include <vector>

#include "Bridge.h"
#include "DunvaleMatrix.h"
#include "DunvaleObjects.h"
#include "DunvaleTextsBlocks.h"
#include "cad/cad.h"

using dunvale::as;

namespace {

// C exports for single-line and multiline text, attributes and their definitions, the block table
// with its records and entity iterator, block references and multiple inserts. Create exports
// allocate new cad objects and return them as opaque handles. Points cross the boundary as
// three-double arrays, and most setters report cad::ok of the cad status. Strings go in through
// toHost and come out through stringOut, which uses copyOut's buffer sizing convention. Ids are
// returned in newly allocated cells, and matrices cross as 16 row-major doubles through the
// MatrixAt and CreateMatrix exports.
DbObjectHandle handle(cad::Object* o) { return o; }

// Each of these short helpers views a handle as one cad type. Callers must pass a handle of that
// kind.
cad::Text* T(DbObjectHandle h) { return as<cad::Text>(h); }
cad::MText* MT(DbObjectHandle h) { return as<cad::MText>(h); }
cad::Attribute* AT(DbObjectHandle h) { return as<cad::Attribute>(h); }
cad::AttributeDefinition* AD(DbObjectHandle h) { return as<cad::AttributeDefinition>(h); }
cad::BlockReference* BR(DbObjectHandle h) { return as<cad::BlockReference>(h); }
cad::MInsertBlock* MI(DbObjectHandle h) { return as<cad::MInsertBlock>(h); }
cad::ObjectIterator* IT(void* h) { return static_cast<cad::ObjectIterator*>(h); }
cad::Database* DB(DataBaseHandle h) { return static_cast<cad::Database*>(h); }

// Reads three doubles from p.
cad::Vec3 V(const double* p) { return cad::Vec3::from(p); }
cad::OpenMode mode(bool forWrite) { return forWrite ? cad::OpenMode::Write : cad::OpenMode::Read; }

// A matrix handle's value, read through the matrix exports (16 doubles, rows).
cad::Matrix3d matrixOf(MatrixHandle m) { return cad::Matrix3d::from(MatrixAt(m, 0, 0)); }

// Converts host text to wide text, then copies it out. The result is the needed length, or 0 when
// the buffer is too small.
int stringOut(const std::string& hostText, wchar_t* buffer, int bufferLength) {
  return dunvale::copyOut(dunvale::fromHost(hostText.c_str()), buffer, bufferLength);
}

}  // namespace

using dunvale::idOf;
using dunvale::newCell;
using dunvale::toHost;

extern "C" {

// Texts ------------------------------------------------------------------------------

DUNVALE_API DbObjectHandle TextCreate1(void) { return handle(new cad::Text()); }

DUNVALE_API DbObjectHandle TextCreate2(const double position[3], const wchar_t* text,
                                       ObjectIdHandle textStyle, double height,
                                       double rotation) {
  // A null text becomes an empty string. The style id is read from its cell through idOf.
  return handle(new cad::Text(V(position), toHost(text), idOf(textStyle), height, rotation));
}

DUNVALE_API bool TextAdjustAlignment(DbObjectHandle t, DataBaseHandle database) {
  return cad::ok(T(t)->adjustAlignment(DB(database)));
}
DUNVALE_API bool TextSetPosition(DbObjectHandle t, const double p[3]) {
  return cad::ok(T(t)->setPosition(V(p)));
}
DUNVALE_API bool TextSetAlignmentPoint(DbObjectHandle t, const double p[3]) {
  return cad::ok(T(t)->setAlignmentPoint(V(p)));
}
DUNVALE_API void TextPosition(DbObjectHandle t, double out[3]) { T(t)->position().to(out); }
DUNVALE_API void TextAlignmentPoint(DbObjectHandle t, double out[3]) {
  T(t)->alignmentPoint().to(out);
}
DUNVALE_API bool TextSetHeight(DbObjectHandle t, double v) { return cad::ok(T(t)->setHeight(v)); }
DUNVALE_API bool TextSetRotation(DbObjectHandle t, double v) {
  return cad::ok(T(t)->setRotation(v));
}
DUNVALE_API bool TextSetWidthFactor(DbObjectHandle t, double v) {
  return cad::ok(T(t)->setWidthFactor(v));
}
DUNVALE_API double TextHeight(DbObjectHandle t) { return T(t)->height(); }
DUNVALE_API double TextRotation(DbObjectHandle t) { return T(t)->rotation(); }
DUNVALE_API double TextWidthFactor(DbObjectHandle t) { return T(t)->widthFactor(); }
DUNVALE_API bool TextSetHorizontalMode(DbObjectHandle t, int m) {
  return cad::ok(T(t)->setHorizontalMode(m));
}
DUNVALE_API bool TextSetVerticalMode(DbObjectHandle t, int m) {
  return cad::ok(T(t)->setVerticalMode(m));
}
DUNVALE_API int TextHorizontalMode(DbObjectHandle t) { return T(t)->horizontalMode(); }
DUNVALE_API int TextVerticalMode(DbObjectHandle t) { return T(t)->verticalMode(); }
DUNVALE_API bool TextIsDefaultAlignment(DbObjectHandle t) { return T(t)->isDefaultAlignment(); }
DUNVALE_API bool TextSetString(DbObjectHandle t, const wchar_t* s) {
  return cad::ok(T(t)->setTextString(toHost(s)));
}
DUNVALE_API int TextString(DbObjectHandle t, wchar_t* buffer, int bufferLength) {
  return stringOut(T(t)->textString(), buffer, bufferLength);
}
DUNVALE_API ObjectIdHandle TextTextStyle(DbObjectHandle t) { return newCell(T(t)->textStyle()); }
DUNVALE_API bool TextSetStyle(DbObjectHandle t, ObjectIdHandle style) {
  return cad::ok(T(t)->setTextStyle(idOf(style)));
}

// Null database fails at once. Otherwise the style is resolved by name in the database's
// text-style table.
DUNVALE_API bool TextSetStyleByName(DbObjectHandle t, DataBaseHandle database,
                                    const wchar_t* styleName) {
  if (!database) return false;
  cad::TextStyleTable* table = nullptr;
  // The table is opened for read only, since the code only looks a name up in it.
  if (!cad::ok(DB(database)->getTextStyleTable(table, cad::OpenMode::Read))) return false;
  cad::ObjectId style;
  const bool found = cad::ok(table->getAt(toHost(styleName), style));
  // The table is closed before the result is used, whether or not the name was found.
  table->close();
  // An unknown style name returns false and leaves the text's style unchanged.
  return found && cad::ok(T(t)->setTextStyle(style));
}

// Reports cad::Status::NotApplicable as an int without looking at the text.
DUNVALE_API int TextCorrectSpelling(DbObjectHandle) {
  return cad::toInt(cad::Status::NotApplicable);
}
DUNVALE_API bool TextMirrorInX(DbObjectHandle t, bool on) { return cad::ok(T(t)->mirrorInX(on)); }
DUNVALE_API bool TextMirrorInY(DbObjectHandle t, bool on) { return cad::ok(T(t)->mirrorInY(on)); }
DUNVALE_API bool TextIsMirroredInX(DbObjectHandle t) { return T(t)->isMirroredInX(); }
DUNVALE_API bool TextIsMirroredInY(DbObjectHandle t) { return T(t)->isMirroredInY(); }
DUNVALE_API bool TextSetNormal(DbObjectHandle t, const double n[3]) {
  return cad::ok(T(t)->setNormal(V(n)));
}
DUNVALE_API void TextNormal(DbObjectHandle t, double out[3]) { T(t)->normal().to(out); }
DUNVALE_API bool TextSetOblique(DbObjectHandle t, double a) { return cad::ok(T(t)->setOblique(a)); }
DUNVALE_API double TextOblique(DbObjectHandle t) { return T(t)->oblique(); }
DUNVALE_API bool TextSetThickness(DbObjectHandle t, double v) {
  return cad::ok(T(t)->setThickness(v));
}
DUNVALE_API double TextThickness(DbObjectHandle t) { return T(t)->thickness(); }

// Multiline texts ----------------------------------------------------------------------

DUNVALE_API DbObjectHandle MtextCreate(void) { return handle(new cad::MText()); }
DUNVALE_API void MtextLocation(DbObjectHandle m, double out[3]) { MT(m)->location().to(out); }
DUNVALE_API bool MtextSetLocation(DbObjectHandle m, const double p[3]) {
  return cad::ok(MT(m)->setLocation(V(p)));
}
DUNVALE_API ObjectIdHandle MtextTextStyle(DbObjectHandle m) {
  return newCell(MT(m)->textStyle());
}
DUNVALE_API bool MtextSetTextStyle(DbObjectHandle m, ObjectIdHandle style) {
  return cad::ok(MT(m)->setTextStyle(idOf(style)));
}
DUNVALE_API void MtextNormal(DbObjectHandle m, double out[3]) { MT(m)->normal().to(out); }
DUNVALE_API bool MtextSetNormal(DbObjectHandle m, const double n[3]) {
  return cad::ok(MT(m)->setNormal(V(n)));
}
DUNVALE_API void MtextDirection(DbObjectHandle m, double out[3]) { MT(m)->direction().to(out); }
DUNVALE_API bool MtextSetDirection(DbObjectHandle m, const double d[3]) {
  return cad::ok(MT(m)->setDirection(V(d)));
}
DUNVALE_API double MtextRotation(DbObjectHandle m) { return MT(m)->rotation(); }
DUNVALE_API bool MtextSetRotation(DbObjectHandle m, double a) {
  return cad::ok(MT(m)->setRotation(a));
}
DUNVALE_API double MtextWidth(DbObjectHandle m) { return MT(m)->width(); }
DUNVALE_API bool MtextSetWidth(DbObjectHandle m, double w) { return cad::ok(MT(m)->setWidth(w)); }
DUNVALE_API double MtextTextHeight(DbObjectHandle m) { return MT(m)->textHeight(); }
DUNVALE_API bool MtextSetTextHeight(DbObjectHandle m, double h) {
  return cad::ok(MT(m)->setTextHeight(h));
}
DUNVALE_API int MtextAttachment(DbObjectHandle m) { return MT(m)->attachment(); }
DUNVALE_API bool MtextSetAttachment(DbObjectHandle m, int a) {
  return cad::ok(MT(m)->setAttachment(a));
}
DUNVALE_API bool MtextSetAttachmentMovingLocation(DbObjectHandle m, int a) {
  return cad::ok(MT(m)->setAttachmentMovingLocation(a));
}
DUNVALE_API int MtextFlowDirection(DbObjectHandle m) { return MT(m)->flowDirection(); }
DUNVALE_API bool MtextSetFlowDirection(DbObjectHandle m, int d) {
  return cad::ok(MT(m)->setFlowDirection(d));
}
DUNVALE_API int MtextContents(DbObjectHandle m, wchar_t* buffer, int bufferLength) {
  return stringOut(MT(m)->contents(), buffer, bufferLength);
}
DUNVALE_API int MtextSetContents(DbObjectHandle m, const wchar_t* contents) {
  return cad::toInt(MT(m)->setContents(toHost(contents)));
}
// Goes through the same setContents call as MtextSetContents, so RTF input gets no separate
// handling here.
DUNVALE_API int MtextSetContentsRTF(DbObjectHandle m, const wchar_t* contents) {
  return cad::toInt(MT(m)->setContents(toHost(contents)));
}
DUNVALE_API double MtextActualHeight(DbObjectHandle m) { return MT(m)->actualHeight(); }
DUNVALE_API double MtextActualWidth(DbObjectHandle m) { return MT(m)->actualWidth(); }
DUNVALE_API int MtextCorrectSpelling(DbObjectHandle) {
  return cad::toInt(cad::Status::NotApplicable);
}
DUNVALE_API bool MtextSetLineSpacingStyle(DbObjectHandle m, int s) {
  return cad::ok(MT(m)->setLineSpacingStyle(s));
}
DUNVALE_API int MtextLineSpacingStyle(DbObjectHandle m) { return MT(m)->lineSpacingStyle(); }
DUNVALE_API bool MtextSetLineSpacingFactor(DbObjectHandle m, double f) {
  return cad::ok(MT(m)->setLineSpacingFactor(f));
}
DUNVALE_API double MtextLineSpacingFactor(DbObjectHandle m) {
  return MT(m)->lineSpacingFactor();
}

// A null matrix handle does nothing. Otherwise the 4x4 ECS is written row by row into the matrix's
// 16 cells, so cell (r, c) lands at index r*4+c.
DUNVALE_API void MtextGetEcs(DbObjectHandle m, MatrixHandle out) {
  if (!out) return;
  const cad::Matrix3d ecs = MT(m)->ecs();
  double* cells = MatrixAt(out, 0, 0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) cells[r * 4 + c] = ecs.m[r][c];
}

// Returns the actual height, the same value as MtextActualHeight.
DUNVALE_API double MtextHeight(DbObjectHandle m) { return MT(m)->actualHeight(); }
// Changes nothing and always returns false.
DUNVALE_API bool MtextSetHeight(DbObjectHandle, double) { return false; }

// points must hold three doubles per corner, so four corners need 12. A call with null points
// reports only the count, so callers can size their array first.
DUNVALE_API void MtextGetBoundingPoints(DbObjectHandle m, double* points, int* count) {
  const std::vector<cad::Point3> corners = MT(m)->boundingPoints();
  if (points)
    for (std::size_t i = 0; i < corners.size(); ++i) corners[i].to(points + 3 * i);
  if (count) *count = static_cast<int>(corners.size());
}

// Attributes -------------------------------------------------------------------------

DUNVALE_API DbObjectHandle AcDbAttributeCreate1(void) { return handle(new cad::Attribute()); }
DUNVALE_API DbObjectHandle AcDbAttributeCreate2(const double position[3], const wchar_t* text,
                                                const wchar_t* tag, ObjectIdHandle textStyle) {
  return handle(new cad::Attribute(V(position), toHost(text), toHost(tag), idOf(textStyle)));
}
DUNVALE_API int AcDbAttributeTag(DbObjectHandle a, wchar_t* buffer, int bufferLength) {
  return stringOut(AT(a)->tag(), buffer, bufferLength);
}
DUNVALE_API bool AcDbAttributeSetTag(DbObjectHandle a, const wchar_t* tag) {
  return cad::ok(AT(a)->setTag(toHost(tag)));
}
DUNVALE_API bool AcDbAttributeIsInvisible(DbObjectHandle a) { return AT(a)->isInvisible(); }
DUNVALE_API bool AcDbAttributeSetInvisible(DbObjectHandle a, bool on) {
  return cad::ok(AT(a)->setInvisible(on));
}
DUNVALE_API bool AcDbAttributeIsConstant(DbObjectHandle a) { return AT(a)->isConstant(); }
DUNVALE_API bool AcDbAttributeIsVerifiable(DbObjectHandle a) { return AT(a)->isVerifiable(); }
DUNVALE_API bool AcDbAttributeIsPreset(DbObjectHandle a) { return AT(a)->isPreset(); }
DUNVALE_API int AcDbAttributeFieldLength(DbObjectHandle a) { return AT(a)->fieldLength(); }
DUNVALE_API bool AcDbAttributeSetFieldLength(DbObjectHandle a, int n) {
  return cad::ok(AT(a)->setFieldLength(n));
}
// A null matrix returns false before the attribute is touched.
DUNVALE_API bool AcDbAttributeSetAttributeFromBlock1(DbObjectHandle a, MatrixHandle m) {
  return m && cad::ok(AT(a)->setAttributeFromBlock(matrixOf(m)));
}
DUNVALE_API bool AcDbAttributeSetAttributeFromBlock2(DbObjectHandle a, DbObjectHandle definition,
                                                     MatrixHandle m) {
  // Both the definition and the matrix must be non-null, because the definition is dereferenced.
  return m && definition && cad::ok(AT(a)->setAttributeFromBlock(*AD(definition), matrixOf(m)));
}

DUNVALE_API DbObjectHandle AttributeDefinitionCreate1(void) {
  return handle(new cad::AttributeDefinition());
}
DUNVALE_API DbObjectHandle AttributeDefinitionCreate2(const double position[3],
                                                      const wchar_t* text, const wchar_t* tag,
                                                      const wchar_t* prompt,
                                                      ObjectIdHandle textStyle) {
  return handle(new cad::AttributeDefinition(V(position), toHost(text), toHost(tag),
                                             toHost(prompt), idOf(textStyle)));
}
// The prompt and the tag are read back as host text through stringOut.
DUNVALE_API int AttributeDefinitionPrompt(DbObjectHandle d, wchar_t* buffer, int bufferLength) {
  return stringOut(AD(d)->prompt(), buffer, bufferLength);
}
DUNVALE_API bool AttributeDefinitionSetPrompt(DbObjectHandle d, const wchar_t* prompt) {
  return cad::ok(AD(d)->setPrompt(toHost(prompt)));
}
DUNVALE_API int AttributeDefinitionTag(DbObjectHandle d, wchar_t* buffer, int bufferLength) {
  return stringOut(AD(d)->tag(), buffer, bufferLength);
}
DUNVALE_API bool AttributeDefinitionSetTag(DbObjectHandle d, const wchar_t* tag) {
  return cad::ok(AD(d)->setTag(toHost(tag)));
}
DUNVALE_API bool AttributeDefinitionIsInvisible(DbObjectHandle d) { return AD(d)->isInvisible(); }
DUNVALE_API bool AttributeDefinitionSetInvisible(DbObjectHandle d, bool on) {
  return cad::ok(AD(d)->setInvisible(on));
}
DUNVALE_API bool AttributeDefinitionIsConstant(DbObjectHandle d) { return AD(d)->isConstant(); }
DUNVALE_API bool AttributeDefinitionSetConstant(DbObjectHandle d, bool on) {
  return cad::ok(AD(d)->setConstant(on));
}
DUNVALE_API bool AttributeDefinitionIsVerifiable(DbObjectHandle d) {
  return AD(d)->isVerifiable();
}
DUNVALE_API bool AttributeDefinitionSetVerifiable(DbObjectHandle d, bool on) {
  return cad::ok(AD(d)->setVerifiable(on));
}
DUNVALE_API bool AttributeDefinitionIsPreset(DbObjectHandle d) { return AD(d)->isPreset(); }
DUNVALE_API bool AttributeDefinitionSetPreset(DbObjectHandle d, bool on) {
  return cad::ok(AD(d)->setPreset(on));
}
DUNVALE_API int AttributeDefinitionFieldLength(DbObjectHandle d) { return AD(d)->fieldLength(); }
DUNVALE_API bool AttributeDefinitionSetFieldLength(DbObjectHandle d, int n) {
  return cad::ok(AD(d)->setFieldLength(n));
}
DUNVALE_API bool AttributeDefinitionAdjustAlignment(DbObjectHandle d, DataBaseHandle database) {
  return cad::ok(AD(d)->adjustAlignment(DB(database)));
}

// Block table and records ----------------------------------------------------------------

DUNVALE_API bool BlockTable(DataBaseHandle database, void** table, bool forWrite) {
  // A null database or output pointer fails, and *table is left unchanged on any failure.
  if (!database || !table) return false;
  cad::BlockTable* out = nullptr;
  if (!cad::ok(DB(database)->getBlockTable(out, mode(forWrite)))) return false;
  *table = handle(out);
  return true;
}

DUNVALE_API bool BlockTableRecordAt(DbObjectHandle table, const wchar_t* name, void** record,
                                    bool forWrite) {
  // Only a null output pointer fails early. A null name becomes an empty string through toHost.
  if (!record) return false;
  cad::SymbolTableRecord* out = nullptr;
  if (!cad::ok(as<cad::BlockTable>(table)->getAt(toHost(name), mode(forWrite), out))) return false;
  *record = handle(out);
  return true;
}

DUNVALE_API bool BlockTableRecordAppend1(DbObjectHandle record, DbObjectHandle entity) {
  // The entity handle is passed straight through; this export reports no id.
  return cad::ok(as<cad::BlockTableRecord>(record)->append(as<cad::Entity>(entity)));
}

DUNVALE_API bool BlockTableRecordAppend2(DbObjectHandle record, DbObjectHandle entity,
                                         ObjectIdHandle* id) {
  cad::ObjectId appended;
  if (!cad::ok(as<cad::BlockTableRecord>(record)->append(as<cad::Entity>(entity), &appended)))
    return false;
  // The id cell is allocated only when the caller asks for it.
  if (id) *id = newCell(appended);
  return true;
}

DUNVALE_API void* BlockTableRecordIteratorNew(DbObjectHandle record) {
  if (!record) return nullptr;
  // The iterator lives on the heap until BlockTableRecordIteratorDelete.
  return new cad::ObjectIterator(as<cad::BlockTableRecord>(record)->iterate(true));
}
DUNVALE_API void BlockTableRecordIteratorStart(void* it) { IT(it)->start(); }
DUNVALE_API void BlockTableRecordIteratorStep(void* it) { IT(it)->step(); }
DUNVALE_API bool BlockTableRecordIteratorDone(void* it) { return IT(it)->done(); }
DUNVALE_API DbObjectHandle BlockTableRecordIteratorEntity(void* it, bool forWrite) {
  cad::Object* out = nullptr;
  // A failed open returns null.
  if (!cad::ok(IT(it)->open(mode(forWrite), out))) return nullptr;
  // A record can hold objects that are not entities. Those are closed and returned as null, so
  // null can mean a failed open or a non-entity.
  if (!out->isKindOf(cad::Entity::desc())) {
    out->close();
    return nullptr;
  }
  return handle(out);
}
DUNVALE_API void BlockTableRecordIteratorDelete(void* it) { delete IT(it); }

// Block references ----------------------------------------------------------------------

DUNVALE_API DbObjectHandle BlockReferenceCreate1(void) {
  return handle(new cad::BlockReference());
}
DUNVALE_API DbObjectHandle BlockReferenceCreate2(const double position[3], ObjectIdHandle block) {
  return handle(new cad::BlockReference(V(position), idOf(block)));
}
DUNVALE_API void BlockReferencePosition(DbObjectHandle r, double out[3]) {
  BR(r)->position().to(out);
}
DUNVALE_API bool BlockReferenceSetPosition(DbObjectHandle r, const double p[3]) {
  return cad::ok(BR(r)->setPosition(V(p)));
}
DUNVALE_API ObjectIdHandle BlockReferenceBlockTableRecord(DbObjectHandle r) {
  return newCell(BR(r)->blockTableRecord());
}
DUNVALE_API bool BlockReferenceSetBlockTableRecord(DbObjectHandle r, ObjectIdHandle block) {
  return cad::ok(BR(r)->setBlockTableRecord(idOf(block)));
}
DUNVALE_API bool BlockReferenceSetScaleFactors(DbObjectHandle r, double x, double y, double z) {
  // The three factors become one vector for the x, y and z scales.
  return cad::ok(BR(r)->setScaleFactors(cad::Vec3(x, y, z)));
}
DUNVALE_API double BlockReferenceRotation(DbObjectHandle r) { return BR(r)->rotation(); }
DUNVALE_API bool BlockReferenceSetRotation(DbObjectHandle r, double a) {
  return cad::ok(BR(r)->setRotation(a));
}
DUNVALE_API void BlockReferenceNormal(DbObjectHandle r, double out[3]) {
  BR(r)->normal().to(out);
}
DUNVALE_API bool BlockReferenceSetNormal(DbObjectHandle r, const double n[3]) {
  return cad::ok(BR(r)->setNormal(V(n)));
}
// Planarity is not computed: IsPlanar always returns true, and GetPlane always reports planarity 1
// and ignores both point arguments.
DUNVALE_API bool BlockReferenceIsPlanar(DbObjectHandle) { return true; }
DUNVALE_API bool BlockReferenceGetPlane(DbObjectHandle, const double*, const double*,
                                        int* planarity) {
  if (planarity) *planarity = 1;
  return true;
}
// Returns a new matrix handle built from the transform's 16 row-major values.
DUNVALE_API MatrixHandle BlockReferenceBlockTransform(DbObjectHandle r) {
  const cad::Matrix3d m = BR(r)->blockTransform();
  return CreateMatrix(&m.m[0][0]);
}
DUNVALE_API bool BlockReferenceSetBlockTransform(DbObjectHandle r, MatrixHandle m) {
  // A null matrix handle returns false without changing the reference.
  return m && cad::ok(BR(r)->setBlockTransform(matrixOf(m)));
}
DUNVALE_API bool BlockReferenceAppendAttribute1(DbObjectHandle r, DbObjectHandle attribute) {
  // This export reports no id for the appended attribute.
  return cad::ok(BR(r)->appendAttribute(AT(attribute)));
}
DUNVALE_API bool BlockReferenceAppendAttribute2(DbObjectHandle r, ObjectIdHandle id,
                                                DbObjectHandle attribute) {
  cad::ObjectId appended;
  if (!cad::ok(BR(r)->appendAttribute(AT(attribute), &appended))) return false;
  // The bridge's null cell stays null whatever the caller passes.
  if (id && id != nullObjectId) *dunvale::cell(id) = appended;
  return true;
}
// The reference handle is unused. The attribute is opened through the database carried in its own
// id.
DUNVALE_API bool BlockReferenceOpenAttribute(DbObjectHandle r, void** attribute,
                                             ObjectIdHandle id, bool forWrite, bool openErased) {
  (void)r;
  if (!attribute) return false;
  const cad::ObjectId target = idOf(id);
  // A null or empty id fails before any open is attempted.
  if (target.isNull()) return false;
  cad::Attribute* out = nullptr;
  // openErased goes through unchanged, so erased attributes open only when the caller asks for
  // them.
  if (!cad::ok(target.db->openAs(target, mode(forWrite), out, openErased))) return false;
  *attribute = handle(out);
  return true;
}
// Always returns true, whatever the handle.
DUNVALE_API bool BlockReferenceTreatAsAcDbBlockRefForExplode(DbObjectHandle) { return true; }

// Multiple inserts ------------------------------------------------------------------------

DUNVALE_API DbObjectHandle MInsertBlockCreate1(void) { return handle(new cad::MInsertBlock()); }
DUNVALE_API DbObjectHandle MInsertBlockCreate2(const double position[3], ObjectIdHandle block,
                                               int columns, int rows, double columnSpacing,
                                               double rowSpacing) {
  // Column and row counts and spacings go to the constructor as given, with no range check here.
  return handle(new cad::MInsertBlock(V(position), idOf(block), columns, rows, columnSpacing,
                                      rowSpacing));
}
DUNVALE_API int MInsertBlockColumns(DbObjectHandle i) { return MI(i)->columns(); }
// The count setters pass n through unchecked, and the result is whatever cad::ok reports.
DUNVALE_API bool MInsertBlockSetColumns(DbObjectHandle i, int n) {
  return cad::ok(MI(i)->setColumns(n));
}
DUNVALE_API int MInsertBlockRows(DbObjectHandle i) { return MI(i)->rows(); }
DUNVALE_API bool MInsertBlockSetRows(DbObjectHandle i, int n) { return cad::ok(MI(i)->setRows(n)); }
DUNVALE_API double MInsertBlockColumnSpacing(DbObjectHandle i) { return MI(i)->columnSpacing(); }
DUNVALE_API bool MInsertBlockSetColumnSpacing(DbObjectHandle i, double d) {
  return cad::ok(MI(i)->setColumnSpacing(d));
}
DUNVALE_API double MInsertBlockRowSpacing(DbObjectHandle i) { return MI(i)->rowSpacing(); }
DUNVALE_API bool MInsertBlockSetRowSpacing(DbObjectHandle i, double d) {
  return cad::ok(MI(i)->setRowSpacing(d));
}

}  // extern "C"
