#pragma once
// Module inputs: one child of a module's Input element becomes a new script
// variable holding its default value.
#include "BrivaneApi.h"

class XmlNode;
class xVariant;

// The element name is the type (bool, int, real, string, point, bools,
// strings, section), `name` the variable name and `defaultValue` the default
// as plain text. Returns a new variable owned by the caller, or null for an
// unknown type, an empty name, or a list without items.
BRIVANE_API xVariant* ProcessXmlInput(XmlNode& declaration);
