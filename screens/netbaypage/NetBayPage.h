// The multiplayer hangar: the waiting room of a network game. The mission summary of the
// player's flight, the players and their status, the session's chat; the host launches when
// every player is here, the others follow the host's start flag.
#pragma once

#include "ScreenHandlerBase.h"

class NETInterface;
class TXTInterface;
class TextAreaItemClass;

class NetBayPageClass : public ScreenHandlerBaseClass {
 public:
  void Update() override;
  void HandleCommand(int value) override;
  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  int ExitMenuCode() override;

  void SetLobbyLaunched(int flag) { m_LobbyLaunched = flag; }

 private:
  int ReadHostFlag();
  void EnableLaunch(int allReady);
  void WriteSummary();
  void SendChat();

  NETInterface* m_Net = nullptr;
  TXTInterface* m_Txt = nullptr;
  TextAreaItemClass* m_Chat = nullptr;
  TextAreaItemClass* m_Players = nullptr;
  int m_ChatRows = 0;
  int m_Host = 0;
  int m_Launched = 0;
  int m_LobbyLaunched = 0;
  // The flight can be flown: the mission manager holds the session's mode and a mission with a
  // player flight.
  int m_CanFly = 0;
  int m_LaunchOn = -1;
};
