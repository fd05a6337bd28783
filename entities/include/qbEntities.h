#pragma once
// Every class of the entity model and the entity container.
#include "EntityContainer.h"
#include "qbColor.h"
#include "qbCurve.h"
#include "qbDimension.h"
#include "qbEntity.h"
#include "qbHatch.h"
#include "qbPoint.h"
#include "qbText.h"
