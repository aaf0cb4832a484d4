// OBJ: the object manager. Loads the object modules, owns every object and hands out ids.
#pragma once
#include <cstddef>
#include <cstdint>
#include "forward.h"

struct ObjectEnumerationRecord;

// Answering 1 ends the walk.
using ObjectEnumerationCallback = int (*)(BaseObjectClass* object, ObjectEnumerationRecord* record);

// What objEnumerateObjects looks for. The caller zero-fills it and may follow it with its own
// context; the manager never copies it.
struct ObjectEnumerationRecord {
  // 0 call back for every match; 1 step from the start id in the direction to the next match;
  // 2 nearest match within the radius, no callback.
  int32_t mode;
  int32_t groupId;   // -1: every object
  int32_t flagMask;  // every bit must be set; 0: no mask
  int32_t unused12;
  double radius;     // metres, mode 2; 0 or less: no limit
  double centre[3];  // world metres, mode 2
  uint8_t unused48[24];
  ObjectEnumerationCallback callback;
};
static_assert(sizeof(ObjectEnumerationRecord) == 80);
static_assert(offsetof(ObjectEnumerationRecord, radius) == 16);
static_assert(offsetof(ObjectEnumerationRecord, centre) == 24);
static_assert(offsetof(ObjectEnumerationRecord, callback) == 72);

class OBJInterface {
 public:
  virtual void objLoadObjectList(const char* path) = 0;
  virtual void objUnload() = 0;
  virtual void objSetDirectory(const char* path) = 0;
  // Owned by the manager; empty (never null) when the list names no data directory.
  virtual const char* objGetDataDirectory() = 0;
  virtual void objBeginFlight() = 0;
  // Deletes every object first, then ends the sessions; the player id becomes -1.
  virtual void objEndFlight() = 0;
  // Ids are only kept and handed back. An unknown group name gets a new id.
  virtual int objGetGroupID(const char* groupName) = 0;
  // -1 for a class that no loaded module provides.
  virtual int objGetClassID(const char* className) = 0;
  // The class factory's type-list interface, owned by its module while the list is loaded.
  // *out is cleared first and stays null for an unknown class or a class without a list.
  virtual void** objGetTypeList(int classId, void** out) = 0;
  // Bit mask of a flag or side word, stable while loaded; 0 for an unknown name.
  virtual int objGetNamedValue(const char* name) = 0;
  // New object's id (ids start at 1 and are never reused), or -1 when refused. The record
  // belongs to the caller; it reaches the factory unchanged. Safe inside Update and Initialize.
  virtual int objCreateObject(int classId, int groupId, void* creationRecord) = 0;
  // As objCreateObject, in no group.
  virtual int objCreateObjectUngrouped(int classId, void* creationRecord) = 0;
  // Marks the object removed; it is still found (inactive) until the next finish pass deletes it.
  virtual void objRemoveObject(int id) = 0;
  // Owned by the manager; valid until the object is deleted in a finish pass. Null when gone.
  virtual BaseObjectClass* objGetObject(int id) = 0;
  // The object's GetInterface; *out is null when the object or the interface is missing.
  virtual int objGetObjectInterface(int id, int kind, void** out) = 0;
  // Walks ascending ids (direction -1: descending), inactive objects included. Mode 2: the
  // nearest id; modes 0 and 1: the id whose callback answered 1; -1 for none.
  virtual int objEnumerateObjects(int startId, int direction, ObjectEnumerationRecord* record) = 0;
  // -1 when there is none.
  virtual int objGetPlayerObjectID() = 0;
  // Moves player control from the old object to the new one; -1 clears.
  virtual void objSetPlayerObjectID(int id) = 0;
  // 1 while the player flies the player object; only gates control routing.
  virtual void objSetPlayerControl(int flag) = 0;
  // The control map's id of the control; -1 for null, unknown or unbound.
  virtual int objGetEventControlId(const char* controlName) = 0;
  virtual int objGetStateControlId(const char* controlName) = 0;
  // One sub-step of every active object (0 while paused), then the finish pass.
  virtual void objUpdateObjects(float seconds) = 0;
  // Into the current camera's scene; 0 in the TV and mirror passes.
  virtual void objDrawObjects(float seconds) = 0;
  virtual void objDrawObjectsLate() = 0;
  virtual void objEndFrame() = 0;

 protected:
  ~OBJInterface() = default;
};
