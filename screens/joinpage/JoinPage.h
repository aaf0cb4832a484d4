// The network connect screen: the lobby, the sessions found on the local network or at a typed
// address, the lobby chat, the pilot and colour; joins a session or opens the host-game popup.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "List.h"
#include "ScreenHandlerBase.h"
#include "interfaces/net.h"

class CLKInterface;
class INPInterface;
class IniFileClass;
class NETInterface;
class TXTInterface;
class TextAreaItemClass;
class TextListItemClass;

// The address as the edit shows and the options keep it: four parts of three digits when the
// text holds three dots (1), else four zero parts (0). `dial` gets the same numbers without the
// padding, the form the layer is handed (a leading zero would read as octal there).
int joinNormaliseAddress(const char* text, char* shown, int shownSize, char* dial, int dialSize);

// What the row of a found session says, and whether it may be joined.
struct JoinSessionText {
  const char* define;
  int joinable;
};
JoinSessionText joinSessionText(const SessionInfo& session, const char* ownVersion);

// A session as the list keeps it: its texts are copies.
struct FoundSession {
  std::string version, name, address;
  SessionInfo info{};
};

class JoinPageClass : public ScreenHandlerBaseClass {
 public:
  void Update() override;
  void Activate(int flag) override;
  void HandleCommand(int value) override;
  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  int ExitMenuCode() override;

  void SetOptions(IniFileClass* options) { m_Options = options; }

 private:
  void ShowCallsign();
  void SaveCallsign();
  void ApplyColour();
  void ApplyConnection();
  void LoadAddress();
  void AddressEdited();
  void SaveSettings();
  void StartNetwork();
  void Refresh();
  void ClearSessions();
  int ShowSessionInfo(int row);
  void SessionChosen();
  void UpdateJoinButton();
  void Join();
  int Connect();
  void SendChat();
  void KeepMouseAcrossFlush();
  std::string Text(const char* define) const;
  void WaitBox(const char* define);
  void CloseWaitBox();

  IniFileClass* m_Options = nullptr;
  TXTInterface* m_Txt = nullptr;
  NETInterface* m_Net = nullptr;
  CLKInterface* m_Clk = nullptr;
  INPInterface* m_Inp = nullptr;
  ListClass m_PilotIds;

  int m_NetworkStarted = 0;
  int m_RefreshMs = 0;
  int m_Countdown = 0;
  int m_SaveOnExit = 0;
  int m_GameType = 0;
  int m_Connection = 0;
  int m_PasswordCancelled = 0;
  std::string m_DogfightScreen, m_MissionScreen;
  char m_Address[260] = {};
  char m_Dial[260] = {};
  int m_AddressValid = 0;
  TextListItemClass* m_Sessions = nullptr;
  TextAreaItemClass* m_Chat = nullptr;
  int m_ChatRows = 0;
  int m_HoverRow = -1;
  int m_Selected = -1;
  std::vector<FoundSession> m_Found;
  // The password typed for a join, until the join returns; never written anywhere.
  std::string m_Password;
};
