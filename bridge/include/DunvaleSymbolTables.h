#pragma once
// Layer, linetype and text-style tables and their records.
//
// Table functions open the table of a database for read or write and hand it
// back opened (close it with CloseDbObject). Record functions work on records
// that are open or new. Names cross as wide strings and are held by the host
// in its code page. Iterators are freed with their delete function (null is
// allowed). Numbered add and look-up functions that hand out an id cell free
// it again on failure and then write nothing.
#include "DunvaleApi.h"

// Layers ------------------------------------------------------------------------
DUNVALE_EXTERN_C DUNVALE_API bool LayerTable(DataBaseHandle database, DbObjectHandle* table,
                                            bool forWrite);
DUNVALE_EXTERN_C DUNVALE_API bool LayerTableHas(DbObjectHandle table, const wchar_t* name);
DUNVALE_EXTERN_C DUNVALE_API bool LayerTableRecordAt(DbObjectHandle table, const wchar_t* name,
                                                    DbObjectHandle* record, bool forWrite);
DUNVALE_EXTERN_C DUNVALE_API bool LayerTableAdd1(DbObjectHandle table, DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API bool LayerTableAdd2(DbObjectHandle table, DbObjectHandle record,
                                                ObjectIdHandle* out);
// A new iterator from the beginning, erased records skipped; null for a null table.
DUNVALE_EXTERN_C DUNVALE_API void* LayerTableIteratorNew(DbObjectHandle table);
DUNVALE_EXTERN_C DUNVALE_API void LayerTableIteratorDelete(void* iterator);
DUNVALE_EXTERN_C DUNVALE_API void LayerTableIteratorStart(void* iterator);
DUNVALE_EXTERN_C DUNVALE_API void LayerTableIteratorStep(void* iterator);
DUNVALE_EXTERN_C DUNVALE_API bool LayerTableIteratorDone(void* iterator);
// Opens the current record (the caller closes it); null on failure.
DUNVALE_EXTERN_C DUNVALE_API DbObjectHandle LayerTableIteratorRecord(void* iterator,
                                                                    bool forWrite);
DUNVALE_EXTERN_C DUNVALE_API DbObjectHandle CreateLayerTableRecord(void);
DUNVALE_EXTERN_C DUNVALE_API int LayerTableRecordGetName(DbObjectHandle record, wchar_t* buffer,
                                                        int bufferLength);
DUNVALE_EXTERN_C DUNVALE_API bool LayerTableRecordSetName(DbObjectHandle record,
                                                         const wchar_t* name);
DUNVALE_EXTERN_C DUNVALE_API bool LayerTableRecordIsFrozen(DbObjectHandle record);
// Host status, 0 = ok.
DUNVALE_EXTERN_C DUNVALE_API int LayerTableRecordSetFrozen(DbObjectHandle record, bool frozen);
DUNVALE_EXTERN_C DUNVALE_API bool LayerTableRecordIsOff(DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API void LayerTableRecordSetOff(DbObjectHandle record, bool off);
// Frozen in new viewports.
DUNVALE_EXTERN_C DUNVALE_API bool LayerTableRecordVPDFLT(DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API void LayerTableRecordSetVPDFLT(DbObjectHandle record, bool frozen);
DUNVALE_EXTERN_C DUNVALE_API bool LayerTableRecordIsLocked(DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API void LayerTableRecordSetLocked(DbObjectHandle record, bool locked);
DUNVALE_EXTERN_C DUNVALE_API bool LayerTableRecordIsPlottable(DbObjectHandle record);
// Host status, 0 = ok.
DUNVALE_EXTERN_C DUNVALE_API int LayerTableRecordSetPlottable(DbObjectHandle record,
                                                             bool plottable);
// The packed colour value (method in the top byte); a value that is no colour
// (unknown method, index 0 or above 255) is refused, as an index outside
// 1..255 for the index setter (nothing changed).
DUNVALE_EXTERN_C DUNVALE_API unsigned LayerTableRecordColor(DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API bool LayerTableRecordSetColor(DbObjectHandle record,
                                                          unsigned colorValue);
DUNVALE_EXTERN_C DUNVALE_API int LayerTableRecordColorIndex(DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API void LayerTableRecordSetColorIndex(DbObjectHandle record,
                                                               int colorIndex);
// A new id cell of the layer's linetype (Continuous when none was set).
DUNVALE_EXTERN_C DUNVALE_API ObjectIdHandle LayerTableRecordLineTypeId(DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API void LayerTableRecordSetLineTypeId(DbObjectHandle record,
                                                               ObjectIdHandle linetype);
// Always true; the setter does nothing.
DUNVALE_EXTERN_C DUNVALE_API bool LayerTableRecordIsHidden(DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API void LayerTableRecordSetHidden(DbObjectHandle record, bool hidden);

// Linetypes ------------------------------------------------------------------------
DUNVALE_EXTERN_C DUNVALE_API bool LinetypeTable(DataBaseHandle database, DbObjectHandle* table,
                                               bool forWrite);
DUNVALE_EXTERN_C DUNVALE_API bool LinetypeTableHas1(DbObjectHandle table, const wchar_t* name);
DUNVALE_EXTERN_C DUNVALE_API bool LinetypeTableHas2(DbObjectHandle table, ObjectIdHandle id);
// Opens the named record (the caller closes it); true on success.
DUNVALE_EXTERN_C DUNVALE_API bool LinetypeTableAt1(DbObjectHandle table, const wchar_t* name,
                                                  DbObjectHandle* record, bool forWrite);
// A new id cell of the named linetype; false and nothing written when missing.
DUNVALE_EXTERN_C DUNVALE_API bool LinetypeTableAt2(DbObjectHandle table, const wchar_t* name,
                                                  ObjectIdHandle* out);
DUNVALE_EXTERN_C DUNVALE_API bool LinetypeTableAdd1(DbObjectHandle table, DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API bool LinetypeTableAdd2(DbObjectHandle table, DbObjectHandle record,
                                                   ObjectIdHandle* out);
DUNVALE_EXTERN_C DUNVALE_API DbObjectHandle CreateLinetypeTableRecord(void);
DUNVALE_EXTERN_C DUNVALE_API bool LinetypeTableRecordSetName(DbObjectHandle record,
                                                            const wchar_t* name);
DUNVALE_EXTERN_C DUNVALE_API int LinetypeTableRecordGetName(DbObjectHandle record,
                                                           wchar_t* buffer, int bufferLength);
DUNVALE_EXTERN_C DUNVALE_API bool LinetypeTableRecordSetAsciiDescription(DbObjectHandle record,
                                                                        const wchar_t* text);
DUNVALE_EXTERN_C DUNVALE_API double LinetypeTableRecordPatternLength(DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API void LinetypeTableRecordSetPatternLength(DbObjectHandle record,
                                                                     double length);
DUNVALE_EXTERN_C DUNVALE_API int LinetypeTableRecordNumDashes(DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API void LinetypeTableRecordSetNumDashes(DbObjectHandle record,
                                                                 int count);
// 0 for an index out of range.
DUNVALE_EXTERN_C DUNVALE_API double LinetypeTableRecordDashLengthAt(DbObjectHandle record,
                                                                   int index);
DUNVALE_EXTERN_C DUNVALE_API void LinetypeTableRecordSetDashLengthAt(DbObjectHandle record,
                                                                    int index, double length);

// Text styles ------------------------------------------------------------------------
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTable(DataBaseHandle database, DbObjectHandle* table,
                                                bool forWrite);
// A new, empty text-style table in no database (FreeDbObject).
DUNVALE_EXTERN_C DUNVALE_API DbObjectHandle TextStyleTableCreate(void);
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTableHas1(DbObjectHandle table, const wchar_t* name);
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTableHas2(DbObjectHandle table, ObjectIdHandle id);
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTableAdd1(DbObjectHandle table, DbObjectHandle record);
// Adds the record and writes its id into the caller's existing cell
// (*existingCell); no new cell is made. True on success.
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTableAdd2(DbObjectHandle table,
                                                    ObjectIdHandle* existingCell,
                                                    DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API DbObjectHandle TextStyleTableRecordCreate(void);
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTableRecordIsShapeFile(DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTableRecordSetIsShapeFile(DbObjectHandle record,
                                                                    bool on);
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTableRecordIsVertical(DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTableRecordSetIsVertical(DbObjectHandle record,
                                                                   bool on);
DUNVALE_EXTERN_C DUNVALE_API double TextStyleTableRecordTextSize(DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTableRecordSetTextSize(DbObjectHandle record,
                                                                 double size);
DUNVALE_EXTERN_C DUNVALE_API double TextStyleTableRecordXScale(DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTableRecordSetXScale(DbObjectHandle record,
                                                               double factor);
DUNVALE_EXTERN_C DUNVALE_API double TextStyleTableRecordObliquingAngle(DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTableRecordSetObliquingAngle(DbObjectHandle record,
                                                                       double angle);
// The flag bits (2 backwards, 4 upside down), written to *out (when given) and returned.
DUNVALE_EXTERN_C DUNVALE_API short TextStyleTableRecordFlagBits(DbObjectHandle record,
                                                               short* out);
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTableRecordSetFlagBits(DbObjectHandle record,
                                                                 short bits);
DUNVALE_EXTERN_C DUNVALE_API double TextStyleTableRecordPriorSize(DbObjectHandle record);
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTableRecordSetPriorSize(DbObjectHandle record,
                                                                  double size);
DUNVALE_EXTERN_C DUNVALE_API int TextStyleTableRecordFileName(DbObjectHandle record,
                                                             wchar_t* buffer, int bufferLength);
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTableRecordSetFileName(DbObjectHandle record,
                                                                 const wchar_t* fileName);
DUNVALE_EXTERN_C DUNVALE_API int TextStyleTableRecordBigFontFileName(DbObjectHandle record,
                                                                    wchar_t* buffer,
                                                                    int bufferLength);
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTableRecordSetBigFontFileName(DbObjectHandle record,
                                                                        const wchar_t* fileName);
// The typeface by the string-out convention, the rest through the pointers
// (each may be null).
DUNVALE_EXTERN_C DUNVALE_API int TextStyleTableRecordFont(DbObjectHandle record, wchar_t* buffer,
                                                         int bufferLength, bool* bold,
                                                         bool* italic, int* charset,
                                                         int* pitchAndFamily);
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleTableRecordSetFont(DbObjectHandle record,
                                                             const wchar_t* typeface, bool bold,
                                                             bool italic, int charset,
                                                             int pitchAndFamily);
