// The host-game popup over the connect screen: the session's name, public or private (with a
// password), the game type and the maximum number of players; button 1 hosts, 2 goes back to
// the lobby.
#pragma once

#include <string>

#include "ScreenHandlerBase.h"

class IniFileClass;
class NETInterface;
class TXTInterface;
struct SessionInfo;

// The maximum-players list's entry for an options value (entry i stands for i + 2 players).
int hostMaxPlayersEntry(int maxPlayers);

class LobbyDialogClass : public ScreenHandlerBaseClass {
 public:
  void HandleCommand(int value) override;
  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  int ExitMenuCode() override;

  void SetOptions(IniFileClass* options) { m_Options = options; }

 private:
  int Host();
  void Cancel();
  std::string Text(const char* define) const;

  IniFileClass* m_Options = nullptr;
  TXTInterface* m_Txt = nullptr;
  NETInterface* m_Net = nullptr;
  std::string m_DogfightScreen, m_MissionScreen;
  int m_SessionType = 0;
  int m_GameType = 0;
};
