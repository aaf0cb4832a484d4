// The single mission's debrief: results, statistics and events on pages 6 to 8 (the objective
// page 9 is hidden), the hangar button back to the set-up screen's hangar with the targets as
// they were at the start, and continue to the set-up screen, or the award screen first.
#pragma once

#include "Debrief.h"
#include "interfaces/types.h"

class DebriefSolosortieClass : public DebriefClass {
 public:
  explicit DebriefSolosortieClass(MissionControlClass* owner) : DebriefClass(owner) {}

  int InitMenuCode() override;
  int InputEvent(const DeviceEventClass* event) override;
  void Refresh() override;

  const char* SetupScreen() const { return m_Setup; }

 protected:
  char m_Setup[KESH_MAX_PATH] = {};   // Solosortiepage
  char m_Hangar[KESH_MAX_PATH] = {};  // Baypage
  char m_Main[KESH_MAX_PATH] = {};    // MainMenu
  char m_Award[KESH_MAX_PATH] = {};   // Honorpage
};
