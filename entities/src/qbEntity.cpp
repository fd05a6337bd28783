/*
 * qbEntityBase answers no type, and its copy constructor and assignment carry no state. qbEntity
 * answers only etEntity and keeps a colour. Its colour-index accessors forward straight to that
 * colour's separate index.
 */
#include "qbEntity.h"

qbEntityBase::qbEntityBase() = default;
// Copying the base copies nothing. Derived classes with defaulted copies still copy their own
// members.
qbEntityBase::qbEntityBase(const qbEntityBase&) {}
qbEntityBase& qbEntityBase::operator=(const qbEntityBase&) { return *this; }
qbEntityBase::~qbEntityBase() = default;

bool qbEntityBase::IsKindOf(EntityType) const { return false; }

qbEntity::qbEntity() = default;
qbEntity::qbEntity(const qbEntity& other) = default;
qbEntity& qbEntity::operator=(const qbEntity& other) = default;
qbEntity::~qbEntity() = default;

bool qbEntity::IsKindOf(EntityType type) const { return type == etEntity; }

void qbEntity::SetColorIndex(int colorIndex) { color.SetIndex(colorIndex); }

int qbEntity::GetColorIndex() const { return color.GetIndex(); }
