#pragma once
// The dimension-style table, its iterator, and dimension-style records with
// one getter and one setter per dimension variable:
//   DimStyleTableRecord<Var>(record)            the value
//   DimStyleTableRecordSet<Var>(record, value)  true on success
// <Var> is the variable's name with only its first letter in capitals
// (DIMTXT: DimStyleTableRecordDimtxt, DimStyleTableRecordSetDimtxt).
// Iterators are void* handles freed with DimStyleTableIteratorDelete.
#include "DunvaleApi.h"

namespace cad {
struct ObjectId;  // the host's object id value (cad/object.h)
}

#define DUNVALE_D DUNVALE_EXTERN_C DUNVALE_API

// Table ---------------------------------------------------------------------------
DUNVALE_D bool DimStyleTable(DataBaseHandle database, void** table, bool forWrite);
DUNVALE_D bool DimStyleTableAt1(DbObjectHandle table, const wchar_t* name, void** record,
                                bool forWrite);
// A new id cell of the named record; false and nothing written when missing.
DUNVALE_D bool DimStyleTableAt2(DbObjectHandle table, const wchar_t* name, ObjectIdHandle* id);
// Adds a new record (left open for write for the caller to close).
DUNVALE_D bool DimStyleTableAdd1(DbObjectHandle table, DbObjectHandle record);
DUNVALE_D bool DimStyleTableAdd2(DbObjectHandle table, DbObjectHandle record, ObjectIdHandle* id);
DUNVALE_D bool DimStyleTableHas1(DbObjectHandle table, const wchar_t* name);
DUNVALE_D bool DimStyleTableHas2(DbObjectHandle table, ObjectIdHandle id);
DUNVALE_D void* DimStyleTableNewIterator(DbObjectHandle table);
DUNVALE_D void DimStyleTableIteratorStart(void* iterator);
DUNVALE_D void DimStyleTableIteratorStep(void* iterator);
DUNVALE_D bool DimStyleTableIteratorDone(void* iterator);
// Opens the current record (the caller closes it); null at the end.
DUNVALE_D DbObjectHandle DimStyleTableIteratorGetRecord(void* iterator, bool forWrite,
                                                       bool openErased);
DUNVALE_D bool DimStyleTableIteratorSeek1(void* iterator, ObjectIdHandle id);
DUNVALE_D bool DimStyleTableIteratorSeek2(void* iterator, DbObjectHandle record);
DUNVALE_D void DimStyleTableIteratorDelete(void* iterator);
// A new record with the host's defaults, in no database (FreeDbObject).
DUNVALE_D DbObjectHandle CreateDimStyleTableRecord(void);

// Record variables, by kind (Name, DIMVARIABLE) ---------------------------------------
#define DUNVALE_DIM_REALS(X)                                                              \
  X(Dimaltf, DIMALTF) X(Dimaltrnd, DIMALTRND) X(Dimasz, DIMASZ) X(Dimcen, DIMCEN)        \
  X(Dimdle, DIMDLE) X(Dimdli, DIMDLI) X(Dimexe, DIMEXE) X(Dimexo, DIMEXO)                \
  X(Dimgap, DIMGAP) X(Dimlfac, DIMLFAC) X(Dimrnd, DIMRND) X(Dimscale, DIMSCALE)          \
  X(Dimtfac, DIMTFAC) X(Dimtm, DIMTM) X(Dimtp, DIMTP) X(Dimtsz, DIMTSZ)                  \
  X(Dimtvp, DIMTVP) X(Dimtxt, DIMTXT)
#define DUNVALE_DIM_INTS(X)                                                               \
  X(Dimadec, DIMADEC) X(Dimaltd, DIMALTD) X(Dimalttd, DIMALTTD) X(Dimalttz, DIMALTTZ)    \
  X(Dimaltu, DIMALTU) X(Dimaltz, DIMALTZ) X(Dimatfit, DIMATFIT) X(Dimaunit, DIMAUNIT)    \
  X(Dimazin, DIMAZIN) X(Dimdec, DIMDEC) X(Dimfrac, DIMFRAC) X(Dimjust, DIMJUST)          \
  X(Dimlunit, DIMLUNIT) X(Dimtad, DIMTAD) X(Dimtdec, DIMTDEC) X(Dimtmove, DIMTMOVE)      \
  X(Dimtolj, DIMTOLJ) X(Dimtzin, DIMTZIN) X(Dimzin, DIMZIN)
#define DUNVALE_DIM_BOOLS(X)                                                              \
  X(Dimalt, DIMALT) X(Dimlim, DIMLIM) X(Dimsah, DIMSAH) X(Dimsd1, DIMSD1)                \
  X(Dimsd2, DIMSD2) X(Dimse1, DIMSE1) X(Dimse2, DIMSE2) X(Dimsoxd, DIMSOXD)              \
  X(Dimtih, DIMTIH) X(Dimtix, DIMTIX) X(Dimtofl, DIMTOFL) X(Dimtoh, DIMTOH)              \
  X(Dimupt, DIMUPT)
#define DUNVALE_DIM_COLORS(X) X(Dimclrd, DIMCLRD) X(Dimclre, DIMCLRE) X(Dimclrt, DIMCLRT)
#define DUNVALE_DIM_TEXTS(X) X(Dimapost, DIMAPOST) X(Dimpost, DIMPOST)
#define DUNVALE_DIM_ARROWS(X) X(Dimblk, DIMBLK) X(Dimblk1, DIMBLK1) X(Dimblk2, DIMBLK2)

#define DUNVALE_DIM_DECLARE_REAL(Name, Var)                                \
  DUNVALE_D double DimStyleTableRecord##Name(DbObjectHandle record);      \
  DUNVALE_D bool DimStyleTableRecordSet##Name(DbObjectHandle record, double value);
#define DUNVALE_DIM_DECLARE_INT(Name, Var)                                 \
  DUNVALE_D int DimStyleTableRecord##Name(DbObjectHandle record);         \
  DUNVALE_D bool DimStyleTableRecordSet##Name(DbObjectHandle record, int value);
#define DUNVALE_DIM_DECLARE_BOOL(Name, Var)                                \
  DUNVALE_D bool DimStyleTableRecord##Name(DbObjectHandle record);        \
  DUNVALE_D bool DimStyleTableRecordSet##Name(DbObjectHandle record, bool value);
// Colour variables: setters only, from a colour index (0 by block, 256 by
// layer; others refused).
#define DUNVALE_DIM_DECLARE_COLOR(Name, Var) \
  DUNVALE_D bool DimStyleTableRecordSet##Name(DbObjectHandle record, int colorIndex);
// DIMAPOST and DIMPOST: setters only.
#define DUNVALE_DIM_DECLARE_TEXT(Name, Var) \
  DUNVALE_D bool DimStyleTableRecordSet##Name(DbObjectHandle record, const wchar_t* text);
// Arrow blocks DIMBLK, DIMBLK1, DIMBLK2: the getter gives the id value itself
// (null for the closed filled arrow); setters by id cell or, with _2, by block name.
#define DUNVALE_DIM_DECLARE_ARROW(Name, Var)                                            \
  DUNVALE_D cad::ObjectId DimStyleTableRecord##Name(DbObjectHandle record);            \
  DUNVALE_D bool DimStyleTableRecordSet##Name(DbObjectHandle record, ObjectIdHandle id); \
  DUNVALE_D bool DimStyleTableRecordSet##Name##_2(DbObjectHandle record, const wchar_t* blockName);

DUNVALE_DIM_REALS(DUNVALE_DIM_DECLARE_REAL)
DUNVALE_DIM_INTS(DUNVALE_DIM_DECLARE_INT)
DUNVALE_DIM_BOOLS(DUNVALE_DIM_DECLARE_BOOL)
DUNVALE_DIM_COLORS(DUNVALE_DIM_DECLARE_COLOR)
DUNVALE_DIM_TEXTS(DUNVALE_DIM_DECLARE_TEXT)
DUNVALE_DIM_ARROWS(DUNVALE_DIM_DECLARE_ARROW)

// DIMTOL: getter only. DIMDSEP (decimal separator character): setter only.
DUNVALE_D bool DimStyleTableRecordDimtol(DbObjectHandle record);
DUNVALE_D bool DimStyleTableRecordSetDimdsep(DbObjectHandle record, int separator);
// Leader arrow block: the getter gives a new id cell.
DUNVALE_D ObjectIdHandle DimStyleTableRecordDimldrblk(DbObjectHandle record);
DUNVALE_D bool DimStyleTableRecordSetDimldrblk(DbObjectHandle record, ObjectIdHandle id);
DUNVALE_D bool DimStyleTableRecordSetDimldrblk_2(DbObjectHandle record, const wchar_t* blockName);
// Text style: the getter gives a new id cell.
DUNVALE_D ObjectIdHandle DimStyleTableRecordDimtxsty(DbObjectHandle record);
DUNVALE_D bool DimStyleTableRecordSetDimtxsty(DbObjectHandle record, ObjectIdHandle id);

#undef DUNVALE_DIM_DECLARE_REAL
#undef DUNVALE_DIM_DECLARE_INT
#undef DUNVALE_DIM_DECLARE_BOOL
#undef DUNVALE_DIM_DECLARE_COLOR
#undef DUNVALE_DIM_DECLARE_TEXT
#undef DUNVALE_DIM_DECLARE_ARROW
#undef DUNVALE_D
