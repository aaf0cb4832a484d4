// What the cooperative and the dogfight debriefs share: the session's name, the players and
// their status, the chat, the way back into the session (continue or refly) and the way out.
// The core's debrief gives the result, statistics and event blocks; each mode's class decides
// what its pages show.
#pragma once

#include "Debrief.h"

class NETInterface;
class TXTInterface;
class TextAreaItemClass;

struct NetDebriefLayout {
  const char* section;      // the mode's layout section of the screen definition
  const char* nextKey;      // the [Navigation] key of continue (button 4)
  int wantedStatus;         // every player's status the player list waits for, -1 none
  bool gatedContinue;       // continue only once every player reached the debrief
};

class NetDebriefClass : public DebriefClass {
 public:
  enum : int {
    ITEM_EXTRA = 1,
    ITEM_CONTINUE = 4,
    ITEM_LEAVE = 5,
    ITEM_CHAT = 10,
    ITEM_CHAT_ENTRY = 11,
    ITEM_PLAYERS = 12,
    ITEM_SPARE = 14,
    ITEM_SESSION = 15,
    ITEM_TABLE = 16,
  };
  NetDebriefClass(MissionControlClass* owner, const NetDebriefLayout& layout) : DebriefClass(owner), m_Layout(layout) {}
  ~NetDebriefClass() override;

  void Update() override;
  void Activate(int) override {}
  void HandleCommand(int value) override;
  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  int ExitMenuCode() override;

  // Where continue leads ([Navigation]); empty when the definition names none.
  const char* NextScreen() const { return m_Next; }
  int LobbyLaunched() const { return m_LobbyLaunched; }
  int ContinueEnabled() const;

 protected:
  void EnableContinue(int flag);
  // The page range the mode shows (tabs outside it are hidden).
  void SetPages(int first, int last);

  NetDebriefLayout m_Layout;
  NETInterface* m_Net = nullptr;
  TXTInterface* m_Txt = nullptr;
  TextAreaItemClass* m_Chat = nullptr;
  TextAreaItemClass* m_Players = nullptr;
  int m_ChatRows = 0;
  int m_Host = 0;
  int m_LobbyLaunched = 0;
  int m_AllSeen = 0;  // a client saw every player on the debrief
  char m_Next[KESH_MAX_PATH] = {};
};
