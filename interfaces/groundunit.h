// The ground object module Landunit as other modules see it: its type list (the factory's
// type-list interface, handed out by the object manager for the class "Landunit") and the
// creation record of one ground unit. The type record itself is the module's; callers hold it
// by pointer only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "obj.h"

class LandunitTypeClass;

// What objCreateObject takes for the ground unit classes. The record stays the creator's.
struct LandunitCreationRecord : ObjectCreationRecord {
  int32_t typeIndex;       // -1: resolved from typeName when byName is set
  int16_t byName;          // nonzero: typeName names the type
  int16_t textureSet;
  int16_t textureKey;      // the national marking
  int16_t groupValue;      // the group's value after its marking (-1)
  int16_t objectNumber;    // the group's number + the member's index
  int16_t unused;          // -1
  void* ownerFormation;    // the formation that made the unit; null for a target's object
};

// ---- the type list -----------------------------------------------------------------------------
// Every operation that takes an index answers null, 0 or nothing outside 0..GetCount() - 1.
// Texts and records belong to the list and stay valid while it is loaded.
class LandunitTypeListClass {
 public:
  virtual int GetCount() = 0;
  virtual const char* GetFullName(int index) = 0;
  virtual const char* GetName(int index) = 0;
  // The first type whose name equals the text without regard to case; -1 when none.
  virtual int FindIndex(const char* name) = 0;
  // 1 and the record; 0 and null out of range.
  virtual int GetType(int index, LandunitTypeClass** out) = 0;
  virtual int FindType(const char* name, LandunitTypeClass** out) = 0;
  // "Landunit.ini".
  virtual const char* GetIniFileName() = 0;
  // Every record handed out before is gone.
  virtual void Reload() = 0;
  virtual void MarkUsed(int index) = 0;
  virtual void LoadMarked() = 0;
  virtual int LoadForObject(LandunitCreationRecord* record) = 0;

 protected:
  ~LandunitTypeListClass() = default;
};
