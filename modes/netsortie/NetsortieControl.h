// The cooperative mission's mission manager: four flights of four, two friendly against two
// enemy around one target, built at every peer from the host's session block; a player flies
// his own aircraft and the AI seats are flown by the peer that leads them (or the host), the
// mission's events, flight states and radio travel as game messages.
#pragma once

#include <string>

#include "MissionControl.h"
#include "interfaces/coopsession.h"

class NETInterface;
struct AircraftTypeInfo;

// Mission type and target flight (0-based, -1 kept) of one flight.
struct CoopFlightPlan {
  int missionType;
  int targetFlight;
};

class NetsortieControlClass : public MissionControlClass {
 public:
  void msnPrepareMission(ModeParameterBlock* parameters) override;
  void msnUpdate(float seconds) override;
  void msnBeginMission() override;
  void msnEndMission() override;
  void msnSetFlightStatus(int entry, int status, int valuePercent) override;
  int msnStartMission() override;
  int msnCreateObject(int classId, int groupId, void* creationRecord) override;
  int msnCreateUngroupedObject(int classId, void* creationRecord) override;
  void msnRemoveObject(int objectId) override;
  int msnAddEventLogEntry(const MissionEventRecord* record) override;
  void msnUpdateEventLogEntry(int index, const MissionEventRecord* record) override;
  int msnPlayRadioMessage(int senderId, int receiverId, int message, const MissionEventRecord* extra) override;
  int msnPlayFriendlyRadioMessage(int senderId, int receiverId, int message) override;
  int msnIsMultiplayer() override { return 1; }
  int msnCanPause() override { return 0; }
  int msnCanCompressTime() override { return 0; }
  void msnInit() override;
  void msnExit() override;

  // The four flights' plans for flight 1's mission type m.
  static void PlanFlights(int m, CoopFlightPlan out[COOP_FLIGHTS]);
  // 1 when this peer creates the aircraft at the flight and position: its own, the AI of the
  // element it leads, or (host) the AI of a flight no player leads. localId 0 is no player.
  static int CreatesAircraft(const int32_t slots[COOP_SLOTS], int localId, int isHost, int flight, int position);
  // Every peer's seed of the route steps: the sum over the slots of (player id << slot).
  static uint32_t SlotSeed(const int32_t slots[COOP_SLOTS]);
  // Empty when the block can be flown here, else why not.
  std::string CheckBlock(const CoopSessionBlock& block, int length) const;

  CoopSessionBlock& Block() { return m_Block; }
  // Why the last block was refused; empty when none was.
  const std::string& Refusal() const { return m_Refusal; }
  int IsHostFlag() const { return m_IsHost; }
  int KillerId() const { return m_KillerId; }
  const int32_t* FlightRecord(int i) const { return m_FlightStatus[i]; }
  // The game-message handler's body (the static handler forwards here).
  void HandleGameMessage(int messageId, const void* data);
  // The client's waits for the host's block: rounds of ms each.
  void SetWaits(int rounds, int ms) { m_WaitRounds = rounds, m_WaitMs = ms; }
  // What the mission was built as, one line a flight, for comparing peers.
  void LogBuiltMission();

 protected:
  void CreateScreenHandlers() override;

 private:
  void SetUpPath();
  void StartPath();
  void ReadHostOptions();
  void ApplyFlightSettings(int i);
  void ChooseTarget();
  void BuildFlights(bool host);
  void PlaceAtObjective(int i, float lead);
  void LoseLocalAircraft();
  void CountInPilotRecord();
  void SendStatus(int status, int addKills, int addLosses, const int* score);
  void Broadcast(int id, int length, const void* data);
  void Reference(int objectId, int32_t out[2]);
  int LocalIdOf(const int32_t ref[2]);
  int AddEventLocally(const MissionEventRecord* record);
  int LocalSlot() const;
  static void OnGameMessage(int messageId, const void* data);

  static NetsortieControlClass* s_Self;  // the message handler's manager
  CoopSessionBlock m_Block{};
  int32_t m_WaitRounds = 599;
  int32_t m_WaitMs = 100;
  NETInterface* m_Net = nullptr;
  std::string m_Refusal;
  int32_t m_ResyncCountdown = 0;
  int32_t m_IsHost = 0;
  int32_t m_KillerId = -1;
  int32_t m_Ejected = 0;
  int32_t m_StatusCountdown = 0;
  int32_t m_FlightStatus[COOP_FLIGHTS][3] = {};
  int32_t m_Losses = 0;  // the local player's, sent with his status
  int32_t m_Kills = 0;
  int32_t m_Forwarding = 0;  // 1 while a received event is logged: not sent again
};
