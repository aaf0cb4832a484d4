// MissionScreenSlotsClass: the five mission screens' handlers a mission core owns from msnInit
// to msnExit, which of them is between its open and its close, and the name of the screen the
// menu goes to next.
#pragma once
#include "interfaces/msn.h"
#include "interfaces/types.h"

class MissionScreenSlotsClass {
 public:
  enum Slot { SCREEN_BRIEFING, SCREEN_DEBRIEF, SCREEN_ROSTER, SCREEN_PLANNING_MAP, SCREEN_LOADOUT, SCREEN_COUNT };

  MissionScreenSlotsClass() = default;
  MissionScreenSlotsClass(const MissionScreenSlotsClass&) = delete;
  MissionScreenSlotsClass& operator=(const MissionScreenSlotsClass&) = delete;

  // Puts a handler in a slot; the one there before is closed and destroyed.
  void Set(int slot, ScreenHandlerClass* handler);
  ScreenHandlerClass* Get(int slot) const;
  // Hands out the slot's handler (null when empty) and runs its menu code; 0 when empty.
  int Open(int slot, ScreenHandlerClass** out);
  int Close(int slot);
  // Every slot emptied, its handler closed and destroyed.
  void Clear();

  void SetNext(const char* name);
  void GetNext(char* buffer, int size) const;

 private:
  ScreenHandlerClass* m_Handlers[SCREEN_COUNT] = {};
  bool m_Open[SCREEN_COUNT] = {};  // between the open and the close of a visit
  char m_Next[KESH_MAX_PATH] = {};
};
