// The free-for-all dogfight's mission manager: every player flies one aircraft from a random
// spot around the host's centre, scores for kills and comes back after the respawn delay; the
// other players' aircraft are replicas of the network layer. The host's DogfightHost options
// travel in one session block.
#pragma once

#include "MissionControl.h"
#include "interfaces/multiplayer.h"
#include "interfaces/net.h"

class NetduelControlClass : public MissionControlClass {
 public:
  void msnInit() override;
  void msnExit() override;
  void msnPrepareMission(ModeParameterBlock* parameters) override;
  int msnStartMission() override;
  void msnBeginMission() override;
  void msnEndMission() override;
  void msnUpdate(float seconds) override;
  // The core's overlay, then every other player's aircraft and last this one's own.
  void msnDraw() override;
  int msnCreateObject(int classId, int groupId, void* creationRecord) override;
  int msnAddEventLogEntry(const MissionEventRecord* record) override;
  void msnUpdateEventLogEntry(int index, const MissionEventRecord* record) override;
  int msnCreateUngroupedObject(int classId, void* creationRecord) override;
  void msnRemoveObject(int objectId) override;
  int msnIsMultiplayer() override { return 1; }
  int msnCanPause() override { return 0; }
  int msnCanCompressTime() override { return 0; }

  // The game messages of the mode (14 and 15); others are ignored.
  void OnGameMessage(int messageId, const void* data);

  const DogfightSessionBlock& Block() const { return m_Block; }
  float GetRespawnTimer() const { return m_RespawnTimer; }
  float GetScoreFactor() const { return m_ScoreFactor; }
  int GetPreviousAircraft() const { return m_PreviousAircraft; }
  int HasHostData() const { return m_HostData; }
  // A client waits this many rounds of `ms` for the host's block (599 of 100 ms: a minute).
  void SetHostWait(int rounds, int ms) {
    m_WaitRounds = rounds;
    m_WaitMs = ms;
  }
  // The spawn steps: the player's entry typed, armed and placed around the centre.
  void Spawn();
  // The base altitude of a spawn for a type's rating, before the deviation and the clamp.
  static float SpawnAltitude(const DogfightSessionBlock& b, int rating, float deviation);

 protected:
  void CreateScreenHandlers() override;

 private:
  // 1 with the block the layer holds when the host has filled it.
  int HostBlock(DogfightSessionBlock* out);
  void ReadHostOptions();
  void DrawCentre();
  void TakeMap();
  void BuildPlayerFlight();
  void ArmEntry(AircraftMissionClass* flight, const AircraftTypeInfo* type);
  void ScoreKill(int value);
  void TellKiller(int killerId, int lostId);
  void LosePlayerAircraft();
  void Respawn();
  void RemovePreviousAircraft();
  void ShowCountdown();
  int LogOwnEvent(const MissionEventRecord* record);
  int IsNetworkPlayerAircraft(int objectId);
  static int DrawPlayerIcon(BaseObjectClass* object, ObjectEnumerationRecord* record);
  void DrawAircraftIcon(CameraClass* camera, BaseObjectClass* object, int icon);
  void PlayerName(int objectId, char* buffer, int size);

  NETInterface* m_Net = nullptr;
  DogfightSessionBlock m_Block{};
  int32_t m_PreviousAircraft = -1;
  int32_t m_Killer = -1;
  int32_t m_Ejected = 0;
  int32_t m_HostData = 0;
  float m_RespawnTimer = 0;
  int32_t m_LastSecond = 0;
  int32_t m_SyncCountdown = 0;
  float m_ScoreFactor = 0;
  int32_t m_WaitRounds = 599, m_WaitMs = 100;
  // The status record's counters when the flight began: the pilot record gets this flight's.
  MpPlayerStatus m_AtBegin{};
};
