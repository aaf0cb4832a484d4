// The object manager's walk (mode 0) narrowed to what lies near a point: only the objects the
// world's grid holds in the cells within a radius of the point are called back, in the
// manager's order and with its group and flag filter. Searches whose answer cannot come from
// farther away use it, so their cost does not grow with the number of objects in the world.
#pragma once
#include "PositionClass.h"
#include "interfaces/obj.h"

// As objEnumerateObjects(0, 1, record) with record->mode 0, over the near objects only; a
// world without a grid walks them all. The id whose callback answered 1, else -1.
int objWalkNear(ObjectEnumerationRecord* record, const PositionClass& centre, float radius);
// Forgets the group members learnt: at a session's start.
void objWalkNearReset();
