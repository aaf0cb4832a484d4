// The dogfight lobby: the host picks the map, the year and the loadout rule; every player picks
// his aircraft, paint scheme, nation and squadron; everyone chats and sees the others' status
// and scores. The host's fly sets the session's start flag; each player flies when he presses
// fly after that.
#pragma once

#include "NetLobbyScreen.h"

class AircraftMissionClass;
class IniFileClass;
class ListFieldItemClass;
class MissionDataClass;
class NETInterface;
class TXTInterface;
class TextAreaItemClass;
struct DogfightSessionBlock;

class NetDuelPageClass : public NetLobbyScreenClass {
 public:
  void Update() override;
  void HandleCommand(int value) override;
  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  int ExitMenuCode() override;

  // The layer's session handler (its own thread): only marks new session data.
  static void SessionDataChanged();

  // 1 while the fly button is on: both checks pass, and the host has started (or this is the host).
  int CanFly() const;
  int WarningCode() const { return m_Warning.code; }

 private:
  void EnableHostItems();
  void BuildYears();
  void BuildAircraft();
  void ShowAircraftBackground();
  void BuildNations();
  void BuildTextureSets();
  void BuildSquadrons();
  void SelectNation();
  void FollowSquadronText();
  void ApplyTextureSetNation();
  void ApplyHostBlock();
  void ShowWarnings();
  AircraftMissionClass* PlayerFlight() const;
  int SelectedAircraft() const;

  MissionDataClass* m_Data = nullptr;
  DogfightSessionBlock* m_Block = nullptr;
  int m_FirstYear = 0;
  int m_Flown = 0;
  int m_FlyOn = -1;
  char m_AircraftType[260] = {}, m_TextureSet[260] = {}, m_Service[260] = {}, m_Squadron[260] = {};
  ListClass m_NationIds, m_AircraftIds;
};
