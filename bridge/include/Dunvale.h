#pragma once
// The whole flat interface of the host bridge.
#include "DunvaleApi.h"
#include "DunvaleDatabase.h"
#include "DunvaleEditor.h"
#include "DunvaleMatrix.h"
#include "DunvaleObjects.h"
#include "DunvalePlugin.h"
