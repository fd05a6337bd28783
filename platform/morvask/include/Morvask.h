#pragma once
// The base library in one include: XML nodes, the expression evaluator and its
// values, script functions, the settings store and the text functions.
#include "morvask/AppConfig.h"
#include "morvask/TextFunctions.h"
#include "morvask/XmlNode.h"
#include "morvask/xExpression.h"
#include "morvask/xVariant.h"
#include "morvask/ValueLimits.h"
