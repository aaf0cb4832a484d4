// The roster screen: the pilots that can fly in the player's flight with their records and
// state, and who holds which place in the flight. With a multi-column list the player puts
// pilots in and out of the flight and swaps their places; without one the same pilots show as
// read-only text.
#pragma once

#include <memory>
#include <string>

#include "ScreenHandlerBase.h"

class AircraftMissionClass;
class MissionControlClass;
class MissionDataClass;
class PilotClass;
class TextAreaItemClass;
class TextListItemClass;

// The place text of a flight position: the flight's name, then element and place from 1.
std::string rosterPositionText(const char* flightName, int position, int elementSize);

class RosterClass : public ScreenHandlerBaseClass {
 public:
  explicit RosterClass(MissionControlClass* owner);
  ~RosterClass() override;

  void HandleCommand(int value) override;
  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  int ExitMenuCode() override;

  // Roster pilot i into the flight at its end (while it has room), or out of it, the places
  // behind moving up; the player's place moves up with them.
  void ToggleAssignment(int i);
  void SwapAssignments(int i, int j);
  void FillRosterList();
  int GetPressedPilot() const { return m_Pressed; }

 protected:
  void WriteRosterListRow(int row, PilotClass* pilot, bool player);
  void WriteRosterRow(TextAreaItemClass* area, PilotClass* pilot, bool player);
  int Offset(const char* key) const;
  const char* StatusText(const char* pattern, int value) const;

  MissionControlClass* m_Owner;
  MissionDataClass* m_Data = nullptr;
  AircraftMissionClass* m_Flight = nullptr;
  TextListItemClass* m_List = nullptr;
  IniFileClass* m_Ini = nullptr;
  std::unique_ptr<PilotClass> m_Player;
  int m_Pressed = -1;
  int m_Capacity = 16;
  int m_ElementSize = 4;
  bool m_TextsLoaded = false;
};
