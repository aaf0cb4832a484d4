// The cooperative mission lobby: the host picks the map, the year, the mission type, the two
// sides' nations and each flight's aircraft; every player asks for a flight and the host seats
// the players; everyone chats and sees the others' status. When every player has a seat the
// host starts, and every player leaves for the mission together.
#pragma once

#include <vector>

#include "DateClass.h"
#include "NetLobbyScreen.h"
#include "interfaces/coopsession.h"

class IniFileClass;
class ListFieldItemClass;
class MissionDataClass;
class NETInterface;
class TXTInterface;
class TextAreaItemClass;

// A player as the host's seating sees him.
struct CoopSeatPlayer {
  int32_t id;
  int32_t status;  // an MpStatus
  int32_t flight;  // the flight he asked for, 1..4 (0 none)
};
// The host's seating: a seat whose player is gone or no longer has a flight chosen is opened;
// each player with a flight chosen who is not seated in it moves to its first open seat (when
// there is one); each flight's players are closed up to its first seats. 1 when the slots
// changed; *allSeated is 1 when every player has a seat.
int coopArrangeSeats(int32_t slots[COOP_SLOTS], const std::vector<CoopSeatPlayer>& players, int* allSeated);

// The mission type shown for flight n (0..3) when flight 1 flies type m.
int coopFlightMissionType(int m, int flight);

class NetSortiePageClass : public NetLobbyScreenClass {
 public:
  void Update() override;
  void HandleCommand(int value) override;
  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  int ExitMenuCode() override;

  // The layer's session handler (its own thread): only marks new session data.
  static void SessionDataChanged();

  int CanStart() const { return m_CanStart; }
  int WarningCode() const { return m_Warning.code; }

 private:
  void EnableHostItems();
  void BuildYears();
  void BuildNations();
  void SelectNations();
  void BuildFlights();
  void SelectMissionType();
  void ApplyHostBlock();
  // The seats and the player list; 1 when a client saw the host start.
  int RebuildSeats();
  void ShowWarnings();
  void Start();
  DateClass SessionDate() const;

  MissionDataClass* m_Data = nullptr;
  CoopSessionBlock* m_Block = nullptr;
  int m_Valid = -1;
  int m_FirstYear = 0;
  int m_Flight = -1;
  int m_Started = 0;
  int m_CanStart = 0, m_StartOn = -1;
  ListClass m_NationIds[2], m_AircraftIds[COOP_FLIGHTS], m_MissionIds;
};
