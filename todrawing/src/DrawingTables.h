#pragma once
// Layers, linetypes, colour and linetype of the host entities the converter
// makes.
#include <string>

#include "DunvaleApi.h"

class qbEntity;
class qbCurve;

namespace pliskow {

// One of the dashed linetypes the converter makes: its name and dash lengths
// (negative: a gap), and the pattern length (the sum of their magnitudes).
struct LinetypePattern {
  int code;  // line style code of the entity model
  const wchar_t* name;
  int numDashes;
  double patternLength;
  double dashes[6];
};

// The pattern for a line style code, or null (by layer, solid, any other).
const LinetypePattern* LinetypeForStyle(int curveStyle);
// The pattern of a linetype name, or null.
const LinetypePattern* LinetypeByName(const std::wstring& name);

// A new id cell of the named layer, made in the database when missing; the
// bridge's nullObjectId on failure.
ObjectIdHandle GetOrCreateLayer(DataBaseHandle database, const std::wstring& name);
// A new id cell of the named linetype (one of the dashed ones), made with its
// pattern when missing; an existing one is used as it stands. nullObjectId on
// failure.
ObjectIdHandle GetOrCreateLinetype(DataBaseHandle database, const std::wstring& name);

// Colour index 1 to 254 and the (trimmed, non-empty) layer of the entity.
void ApplyColorAndLayer(const qbEntity& entity, DbObjectHandle hostEntity,
                        DataBaseHandle database);
// The dashed linetype of the curve's line style, scaled by its drawing scale.
void ApplyLinetype(DbObjectHandle hostEntity, DataBaseHandle database, const qbCurve& curve);

}  // namespace pliskow
