#pragma once
// What the DXF writer (dxf_write.cpp) and reader (dxf_read.cpp) share: the
// application name of the host's own extended data, the group codes of the
// dimension variables, and small helpers over groups, names and tables.
#include <cctype>
#include <string>
#include <vector>

#include "cad/database.h"
#include "cad/symbols.h"

namespace cad::detail {

// The application name of the host's own extended data (region loops).
inline constexpr const char* kAppName = "QBCAD";

// Group codes of the dimension variables in a DIMSTYLE record (the arrow
// blocks and the text style are handles).
struct DimCode {
  DimVar var;
  int code;
};
inline constexpr DimCode kDimCodes[] = {
    {DimVar::DIMPOST, 3},     {DimVar::DIMAPOST, 4},    {DimVar::DIMSCALE, 40},
    {DimVar::DIMASZ, 41},     {DimVar::DIMEXO, 42},     {DimVar::DIMDLI, 43},
    {DimVar::DIMEXE, 44},     {DimVar::DIMRND, 45},     {DimVar::DIMDLE, 46},
    {DimVar::DIMTP, 47},      {DimVar::DIMTM, 48},      {DimVar::DIMTOL, 71},
    {DimVar::DIMLIM, 72},     {DimVar::DIMTIH, 73},     {DimVar::DIMTOH, 74},
    {DimVar::DIMSE1, 75},     {DimVar::DIMSE2, 76},     {DimVar::DIMTAD, 77},
    {DimVar::DIMZIN, 78},     {DimVar::DIMAZIN, 79},    {DimVar::DIMTXT, 140},
    {DimVar::DIMCEN, 141},    {DimVar::DIMTSZ, 142},    {DimVar::DIMALTF, 143},
    {DimVar::DIMLFAC, 144},   {DimVar::DIMTVP, 145},    {DimVar::DIMTFAC, 146},
    {DimVar::DIMGAP, 147},    {DimVar::DIMALTRND, 148}, {DimVar::DIMALT, 170},
    {DimVar::DIMALTD, 171},   {DimVar::DIMTOFL, 172},   {DimVar::DIMSAH, 173},
    {DimVar::DIMTIX, 174},    {DimVar::DIMSOXD, 175},   {DimVar::DIMCLRD, 176},
    {DimVar::DIMCLRE, 177},   {DimVar::DIMCLRT, 178},   {DimVar::DIMADEC, 179},
    {DimVar::DIMDEC, 271},    {DimVar::DIMTDEC, 272},   {DimVar::DIMALTU, 273},
    {DimVar::DIMALTTD, 274},  {DimVar::DIMAUNIT, 275},  {DimVar::DIMFRAC, 276},
    {DimVar::DIMLUNIT, 277},  {DimVar::DIMDSEP, 278},   {DimVar::DIMTMOVE, 279},
    {DimVar::DIMJUST, 280},   {DimVar::DIMSD1, 281},    {DimVar::DIMSD2, 282},
    {DimVar::DIMTOLJ, 283},   {DimVar::DIMTZIN, 284},   {DimVar::DIMALTZ, 285},
    {DimVar::DIMALTTZ, 286},  {DimVar::DIMUPT, 288},    {DimVar::DIMATFIT, 289},
    {DimVar::DIMTXSTY, 340},  {DimVar::DIMLDRBLK, 341}, {DimVar::DIMBLK, 342},
    {DimVar::DIMBLK1, 343},   {DimVar::DIMBLK2, 344},
};

// Header variables the writer sets itself (of the drawing, its dimension
// variables, the file's version, code page and handle seed); a read
// carries the others as it found them.
inline bool isWrittenHeaderVariable(const std::string& upperName) {
  static const char* const own[] = {"$ACADVER", "$HANDSEED", "$DWGCODEPAGE", "$CLAYER", "$CELTYPE", "$TEXTSTYLE",
                                    "$CELTSCALE", "$LTSCALE", "$TEXTSIZE", "$DIMSTYLE", "$TILEMODE", "$INSUNITS"};
  for (const char* name : own)
    if (upperName == name) return true;
  for (const DimCode& c : kDimCodes)
    if (upperName.size() > 1 && upperName.compare(1, std::string::npos, dimVarName(c.var)) == 0) return true;
  return false;
}

// Groups whose values are handles of other objects (pointers, owners,
// extended data's database handles).
inline bool isPointerCode(int c) {
  return (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || c == 480 || c == 481 || c == 1005;
}

inline std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

template <class T>
std::vector<T*> records(Database& db, const ObjectId& tableId) {
  std::vector<T*> r;
  auto* t = dynamic_cast<SymbolTable*>(db.peek(tableId));
  if (!t) return r;
  for (Handle h : t->recordHandles())
    if (auto* rec = dynamic_cast<T*>(db.peek(h)); rec && !rec->isErased()) r.push_back(rec);
  return r;
}

}  // namespace cad::detail
