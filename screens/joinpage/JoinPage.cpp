/*
 * Drives the network connect screen: it starts the network on demand, lists the sessions an
 * enumeration reports and joins the selected one. Refresh empties m_Found, lends it to the
 * sessionFound callback and then fills the list so that row i is m_Found[i]; hover, selection and
 * Connect all use that index. Update counts down to the next automatic refresh, while InputEvent
 * and HandleCommand turn buttons and item commands into calls. Settings pass through m_Options,
 * which must be set before InitMenuCode for stored values to be shown.
 */
#include "JoinPage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "IniFile.h"
#include "MultiplayerStatus.h"
#include "NetLobby.h"
#include "PilotRecord.h"
#include "PilotRoster.h"
#include "Shell.h"
#include "Text.h"
#include "TextFormat.h"
#include "interfaces/clk.h"
#include "interfaces/inp.h"
#include "interfaces/menuitems.h"
#include "interfaces/txt.h"
#include "interfaces/types.h"

namespace {

constexpr const char* kTexts = "Joinpage.str";
constexpr const char* kColours = "Color.str";
constexpr const char* kSection = "Multiplayer";

// Items and the commands their events post.
enum Item : int {
  ITEM_BACK = 1,
  ITEM_HOST = 2,
  ITEM_JOIN = 3,
  ITEM_LEAVE = 4,
  ITEM_REFRESH = 5,
  ITEM_PILOTS = 6,
  ITEM_CALLSIGN = 7,
  ITEM_COLOUR = 8,
  ITEM_CONNECTION = 9,
  ITEM_ADDRESS = 10,
  ITEM_SESSIONS = 11,
  ITEM_CHAT = 22,
  ITEM_CHAT_ENTRY = 23,
  ITEM_INFO = 24,
};
// Connection types.
constexpr int kLocalNetwork = 0, kHostAddress = 1;

// The sessions an enumeration reports arrive on a network thread.
std::mutex g_FoundLock;
// Set only while Refresh runs its enumeration and null otherwise, so a report that comes late is
// dropped. Guarded by g_FoundLock.
std::vector<FoundSession>* g_Found = nullptr;

void sessionFound(const SessionInfo* s) {
  if (!s) return;
  std::lock_guard<std::mutex> lock(g_FoundLock);
  if (!g_Found) return;
  const char* name = s->sessionName ? s->sessionName : "";
  const char* address = s->address ? s->address : "";
  // A session reported twice under the same name and address is kept once, with the player counts
  // of its first report. The comparison ignores case.
  for (const FoundSession& f : *g_Found)
    if (strEqual(f.name.c_str(), name, 0) && strEqual(f.address.c_str(), address, 0)) return;
  FoundSession f;
  f.version = s->version ? s->version : "";
  f.name = name;
  f.address = address;
  // This copies the struct's pointers, not their texts. They still point at the layer's strings
  // until pointAtCopies redirects them.
  f.info = *s;
  // The layer's extra block is freed when the callback returns.
  f.info.extraData = nullptr;
  f.info.extraLength = 0;
  f.info.password = nullptr;
  g_Found->push_back(std::move(f));
}

// Must run after the vector has stopped growing: a short string keeps its characters inside the
// object, so moving a FoundSession would leave these pointers dangling.
void pointAtCopies(FoundSession& f) {
  f.info.version = f.version.c_str();
  f.info.sessionName = f.name.c_str();
  f.info.address = f.address.c_str();
}

}  // namespace

// Splits at the first three dots and reads each part with atol, which takes decimal digits and
// stops at the first other character. The result tells only whether three dots were there, so
// "a.b.c.d" is accepted as four zeros.
int joinNormaliseAddress(const char* text, char* shown, int shownSize, char* dial, int dialSize) {
  const char* t = text ? text : "";
  const char* dots[3] = {};
  int n = 0;
  for (const char* p = t; *p && n < 3; ++p)
    if (*p == '.') dots[n++] = p;
  long part[4] = {0, 0, 0, 0};
  int valid = n == 3;
  if (valid) {
    const char* starts[4] = {t, dots[0] + 1, dots[1] + 1, dots[2] + 1};
    for (int i = 0; i < 4; ++i) part[i] = std::atol(starts[i]);
  }
  char a[64], b[64];
  std::snprintf(a, sizeof a, "%03ld.%03ld.%03ld.%03ld", part[0], part[1], part[2], part[3]);
  std::snprintf(b, sizeof b, "%ld.%ld.%ld.%ld", part[0], part[1], part[2], part[3]);
  if (shown) strCopy(shown, a, shownSize);
  if (dial) strCopy(dial, b, dialSize);
  return valid;
}

// The first test that fails gives the reason, so a session of another version says so even when it
// is also full or closed. A null version compares as an empty text.
JoinSessionText joinSessionText(const SessionInfo& s, const char* ownVersion) {
  // The layer gives this program's version in the form sessions carry it.
  if (!strEqual(s.version ? s.version : "", ownVersion ? ownVersion : "", 0)) return {"TXT_MENU_WRONG_VERSION", 0};
  // A maximum of 0 or less counts as full.
  if (s.currentPlayers >= s.maxPlayers) return {"TXT_MENU_SESSION_FULL", 0};
  if (s.sessionState != NET_SESSION_OPEN) return {"TXT_MENU_SESSION_CLOSED", 0};
  // A session with a password still counts as joinable; Connect asks for the password.
  return {s.passwordFlag == 1 ? "TXT_MENU_PRIVATE_INFO" : "TXT_MENU_PUBLIC_INFO", 1};
}

// ---- the screen ------------------------------------------------------------------------------

std::string JoinPageClass::Text(const char* define) const {
  char text[1024] = "";
  if (m_Txt) m_Txt->txtCopyText(kTexts, define, text, sizeof text);
  // Without a text table or an entry the define's own name is shown, so a missing text is visible
  // instead of blank.
  return text[0] ? text : define;
}

// Puts up the message and the wait cursor together. CloseWaitBox takes both down, so each use
// needs it or an equivalent on every way out.
void JoinPageClass::WaitBox(const char* define) {
  if (!Mnu()) return;
  Mnu()->mnuMessageBox(Text(define).c_str(), 0);
  Mnu()->mnuShowWaitCursor();
}

void JoinPageClass::CloseWaitBox() {
  if (!Mnu()) return;
  Mnu()->mnuHideWaitCursor();
  Mnu()->mnuCloseMessageBox();
}

// Reads the pointer position before the input is flushed and sets it again afterwards, so the
// pointer stays put after a long network call.
void JoinPageClass::KeepMouseAcrossFlush() {
  if (!m_Inp) return;
  int x = 0, y = 0;
  m_Inp->inpGetMousePosition(&x, &y);
  m_Inp->inpFlush();
  m_Inp->inpSetMousePosition(x, y);
}

int JoinPageClass::InitMenuCode() {
  int result = ScreenHandlerBaseClass::InitMenuCode();
  shellGetInterface("TXT", &m_Txt);
  shellGetInterface("NET", &m_Net);
  shellGetInterface("CLK", &m_Clk);
  shellGetInterface("INP", &m_Inp);
  // Cleared before the Show, Load and Apply calls below, which would otherwise pass their values
  // to the network or restart it.
  m_NetworkStarted = 0;
  m_AddressValid = 0;
  if (m_Txt) {
    m_Txt->txtLoadTextFile(kTexts);
    m_Txt->txtLoadTextFile(kColours);
  }
  pltFillPilotList(Item<ListFieldItemClass>(ITEM_PILOTS, MENU_KIND_LIST_FIELD), &m_PilotIds);
  ShowCallsign();
  if (auto* list = Item<ListFieldItemClass>(ITEM_CONNECTION, MENU_KIND_LIST_FIELD)) {
    list->Clear();
    list->AddString(Text("TXT_MENU_CONNECT_TYPE1").c_str());
    list->AddString(Text("TXT_MENU_CONNECT_TYPE2").c_str());
  }
  // Selects a row, so the list's two entries have to be in place first.
  ApplyConnection();
  LoadAddress();
  if (auto* list = Item<ListFieldItemClass>(ITEM_COLOUR, MENU_KIND_LIST_FIELD)) {
    list->Clear();
    for (int i = 0; i < kNetPlayerColours; ++i) {
      char name[128] = "";
      if (m_Txt) m_Txt->txtCopyTextByIndex(kColours, i, name, sizeof name);
      list->AddString(name);
    }
  }
  ApplyColour();
  if (IniFileClass* ini = ScreenIni(0)) {
    m_RefreshMs = ini->GetInt("SessionListData", "RefreshRate", 0);
    // The first automatic refresh waits StartDelay milliseconds; after it, Update reloads the
    // countdown with RefreshRate.
    m_Countdown = ini->GetInt("SessionListData", "StartDelay", 0);
    char name[260] = "";
    ini->GetString("Navigation", "DogfightScreen", "", name, sizeof name);
    m_DogfightScreen = name;
    ini->GetString("Navigation", "MissionScreen", "", name, sizeof name);
    m_MissionScreen = name;
  }
  // Sessions and chat are looked up once and kept, because Update uses them each frame.
  // ExitMenuCode drops the pointers.
  m_Sessions = Item<TextListItemClass>(ITEM_SESSIONS, MENU_KIND_TEXT_LIST);
  m_Chat = Item<TextAreaItemClass>(ITEM_CHAT, MENU_KIND_TEXT_AREA);
  m_ChatRows = m_Chat ? m_Chat->GetVisibleLines() : 0;
  if (auto* entry = Item<EditFieldItemClass>(ITEM_CHAT_ENTRY, MENU_KIND_EDIT_FIELD)) entry->Clear();
  if (auto* info = Item<StaticTextItemClass>(ITEM_INFO, MENU_KIND_STATIC_TEXT)) info->SetText("");
  m_HoverRow = m_Selected = -1;
  m_SaveOnExit = 0;
  m_GameType = 0;
  UpdateJoinButton();
  return result;
}

int JoinPageClass::ExitMenuCode() {
  // Runs before the base class's ExitMenuCode, because saving reads the edit and list items. Only
  // the leave button sets the flag; hosting and joining save on their own beforehand.
  if (m_SaveOnExit) SaveSettings();
  ClearSessions();
  if (m_Txt) {
    m_Txt->txtUnloadTextFile(kTexts);
    m_Txt->txtUnloadTextFile(kColours);
  }
  int result = ScreenHandlerBaseClass::ExitMenuCode();
  if (m_Inp) shellReleaseInterface("INP", &m_Inp);
  if (m_Clk) shellReleaseInterface("CLK", &m_Clk);
  if (m_Net) shellReleaseInterface("NET", &m_Net);
  if (m_Txt) shellReleaseInterface("TXT", &m_Txt);
  m_Sessions = nullptr;
  m_Chat = nullptr;
  m_Password.clear();
  return result;
}

void JoinPageClass::ShowCallsign() {
  PilotRecordClass record;
  pltReadRecordHeader(&record);
  if (auto* edit = Item<EditFieldItemClass>(ITEM_CALLSIGN, MENU_KIND_EDIT_FIELD)) edit->SetText(record.m_Callsign);
  // Before the network runs there is nothing to update: StartNetwork reads the callsign from the
  // record itself.
  if (m_NetworkStarted && m_Net) m_Net->netSetPlayerName(record.m_Callsign);
}

void JoinPageClass::SaveCallsign() {
  auto* edit = Item<EditFieldItemClass>(ITEM_CALLSIGN, MENU_KIND_EDIT_FIELD);
  if (!edit) return;
  PilotRecordClass record;
  // The whole record is loaded first, so that saving changes the callsign and writes the rest back
  // as it was. If loading fails, nothing is written.
  if (!pltLoadRecord(&record)) return;
  edit->GetText(record.m_Callsign, sizeof record.m_Callsign);
  pltSaveRecord(&record);
}

void JoinPageClass::ApplyColour() {
  // A stored number outside the colour table is pulled to its nearest end: -3 selects entry 0.
  // Without options it is 0 too.
  int colour = m_Options ? std::clamp(m_Options->GetInt(kSection, "PlayerColor", 0), 0, kNetPlayerColours - 1) : 0;
  if (auto* list = Item<ListFieldItemClass>(ITEM_COLOUR, MENU_KIND_LIST_FIELD)) list->SetSelection(colour);
  if (m_NetworkStarted && m_Net) m_Net->netSetPlayerColor(lobbyPlayerColor(colour));
}

void JoinPageClass::ApplyConnection() {
  m_Connection = m_Options ? std::clamp(m_Options->GetInt(kSection, "Connection", 0), 0, 1) : 0;
  if (auto* list = Item<ListFieldItemClass>(ITEM_CONNECTION, MENU_KIND_LIST_FIELD)) list->SetSelection(m_Connection);
  // The layer learns the connection type only in StartNetwork, so a running network is
  // disconnected and started again.
  if (m_NetworkStarted && m_Net) {
    m_Net->netDisconnect();
    StartNetwork();
  }
}

void JoinPageClass::LoadAddress() {
  char text[260] = "";
  if (m_Options) m_Options->GetString(kSection, "IPAddress", "", text, sizeof text);
  m_AddressValid = joinNormaliseAddress(text, m_Address, sizeof m_Address, m_Dial, sizeof m_Dial);
  if (auto* edit = Item<EditFieldItemClass>(ITEM_ADDRESS, MENU_KIND_EDIT_FIELD)) edit->SetText(m_Address);
  // Only a connection by address uses m_Dial, so on the local network a new address needs no
  // restart.
  if (m_NetworkStarted && m_Net && m_Connection == kHostAddress) {
    m_Net->netDisconnect();
    StartNetwork();
  }
}

void JoinPageClass::AddressEdited() {
  auto* edit = Item<EditFieldItemClass>(ITEM_ADDRESS, MENU_KIND_EDIT_FIELD);
  if (!edit) return;
  char typed[260] = "", shown[260], dial[260];
  edit->GetText(typed, sizeof typed);
  int valid = joinNormaliseAddress(typed, shown, sizeof shown, dial, sizeof dial);
  // Stored before LoadAddress is called, because that reads the address back from the options.
  if (valid && m_Options) m_Options->SetString(kSection, "IPAddress", shown);
  // After an invalid entry the edit shows zeros, while m_Address and the options keep the previous
  // address.
  edit->SetText(shown);
  if (valid && !strEqual(shown, m_Address, 1)) {
    LoadAddress();
    // LoadAddress has restarted a network that was already running; Refresh starts one that was
    // not, then asks the new address for sessions.
    if (m_Connection == kHostAddress) Refresh();
  } else if (!valid) {
    shellPrintf("Joinpage: \"%s\" is no address of four dotted numbers; not kept", typed);
  }
}

void JoinPageClass::SaveSettings() {
  SaveCallsign();
  if (!m_Options) return;
  if (auto* list = Item<ListFieldItemClass>(ITEM_COLOUR, MENU_KIND_LIST_FIELD))
    if (list->GetSelection() >= 0) m_Options->SetInt(kSection, "PlayerColor", list->GetSelection());
  if (auto* list = Item<ListFieldItemClass>(ITEM_CONNECTION, MENU_KIND_LIST_FIELD))
    if (list->GetSelection() >= 0) m_Options->SetInt(kSection, "Connection", list->GetSelection());
  // An invalid address is held as zeros; writing it would overwrite the stored text.
  if (m_AddressValid) m_Options->SetString(kSection, "IPAddress", m_Address);
}

void JoinPageClass::StartNetwork() {
  // Set even when there is no NET interface, so the start is not tried over and over. Callers
  // therefore test m_Net as well as this flag.
  m_NetworkStarted = 1;
  if (!m_Net) return;
  WaitBox("TXT_MENU_INIT_NETWORK_WAIT");
  m_Net->netIsAvailable();
  const char zeros[20] = {};
  m_Net->netSetLocalPlayerData(sizeof zeros, zeros);
  // The address goes without its padding: a part such as "010" would be read as octal.
  m_Net->netSetReporting(m_Connection, m_Connection == kHostAddress ? m_Dial : "", nullptr);
  PilotRecordClass record;
  pltReadRecordHeader(&record);
  // Name and colour are handed over before netEnterLobby, so they are set by the time the lobby is
  // entered.
  m_Net->netSetPlayerName(record.m_Callsign);
  int colour = m_Options ? std::clamp(m_Options->GetInt(kSection, "PlayerColor", 0), 0, kNetPlayerColours - 1) : 0;
  m_Net->netSetPlayerColor(lobbyPlayerColor(colour));
  m_Net->netClearChatMessages();
  m_Net->netEnterLobby();
  KeepMouseAcrossFlush();
  CloseWaitBox();
  UpdateJoinButton();
}

void JoinPageClass::ClearSessions() {
  {
    std::lock_guard<std::mutex> lock(g_FoundLock);
    m_Found.clear();
  }
  if (m_Sessions) m_Sessions->Clear();
  // Both are indexes into m_Found and mean nothing once it is empty.
  m_HoverRow = m_Selected = -1;
  if (auto* info = Item<StaticTextItemClass>(ITEM_INFO, MENU_KIND_STATIC_TEXT)) {
    info->SetText("");
    info->SetActive(0);
  }
  if (m_NetworkStarted) UpdateJoinButton();
}

void JoinPageClass::Refresh() {
  if (!m_NetworkStarted) StartNetwork();
  // With no usable address there is no host to ask. The network stays started and the old list
  // stays up.
  if (m_Connection == kHostAddress && !m_AddressValid) return;
  m_Countdown = m_RefreshMs;
  WaitBox("TXT_MENU_UPDATE_WAIT");
  ClearSessions();
  int ran = 0;
  if (m_Net) {
    {
      // Held only to set the pointer: sessionFound takes the same lock for each report and would
      // block if it were kept during the enumeration.
      std::lock_guard<std::mutex> lock(g_FoundLock);
      g_Found = &m_Found;
    }
    ran = m_Net->netEnumSessions(sessionFound);
    // Waits for a report still being stored. With the pointer null no later one can reach m_Found,
    // so the code below reads it without the lock.
    std::lock_guard<std::mutex> lock(g_FoundLock);
    g_Found = nullptr;
  }
  // The vector no longer grows, so pointers into its strings now stay valid until the next clear.
  for (FoundSession& f : m_Found) pointAtCopies(f);
  // When the enumeration returns 0 or less the list stays empty, even if reports came in.
  if (ran > 0 && m_Sessions) {
    for (size_t i = 0; i < m_Found.size(); ++i) {
      const FoundSession& f = m_Found[i];
      int row = int(i);
      char players[32];
      std::snprintf(players, sizeof players, "%d/%d", f.info.currentPlayers, f.info.maxPlayers);
      std::string type = Text(f.info.gameType == int(NetGameType::Mission) ? "TXT_MENU_TYPE_MISSION" : "TXT_MENU_TYPE_DOGFIGHT");
      m_Sessions->SetCell(row, 0, f.name.c_str(), DSP_ALIGN_LEFT, 1);
      m_Sessions->SetCell(row, 1, players, DSP_ALIGN_CENTRE, 0);
      m_Sessions->SetCell(row, 2, type.c_str(), DSP_ALIGN_CENTRE, 0);
    }
  }
  shellPrintf("Joinpage: %d session(s) found", int(m_Found.size()));
  KeepMouseAcrossFlush();
  CloseWaitBox();
}

// Returns 1 only for a row that may be joined; SessionChosen relies on this. A row outside
// m_Found, such as -1 for none, empties and hides the info text.
int JoinPageClass::ShowSessionInfo(int row) {
  auto* info = Item<StaticTextItemClass>(ITEM_INFO, MENU_KIND_STATIC_TEXT);
  if (row < 0 || row >= int(m_Found.size())) {
    if (info) {
      info->SetText("");
      info->SetActive(0);
    }
    return 0;
  }
  const FoundSession& f = m_Found[size_t(row)];
  char own[260] = "";
  if (m_Net) m_Net->netGetVersionText(own, sizeof own);
  JoinSessionText t = joinSessionText(f.info, own);
  char text[1024];
  std::string format = Text(t.define);
  if (!std::strcmp(t.define, "TXT_MENU_WRONG_VERSION")) {
    // The table's text is a format of the name and the version; anything else in it is not used.
    if (!strFormatChecked(text, sizeof text, format.c_str(), "ss", f.name.c_str(), f.version.c_str()))
      strCopy(text, format.c_str(), sizeof text);
  } else {
    strCopy(text, format.c_str(), sizeof text);
  }
  if (info) {
    info->SetText(text);
    info->SetActive(1);
  }
  return t.joinable;
}

void JoinPageClass::UpdateJoinButton() {
  if (auto* button = Item<TextButtonItemClass>(ITEM_JOIN, MENU_KIND_TEXT_BUTTON))
    button->SetEnabled(m_NetworkStarted && m_Selected >= 0);
}

// Keeps the row only if it can be joined; otherwise the list's own selection is removed too. A
// selected row thus had passed the version, player and state tests when it was chosen.
void JoinPageClass::SessionChosen() {
  m_Selected = -1;
  if (!m_Sessions) return;
  int row = m_Sessions->GetSelection();
  if (ShowSessionInfo(row))
    m_Selected = row;
  else
    m_Sessions->SetSelection(-1);
  UpdateJoinButton();
}

void JoinPageClass::Update() {
  if (m_NetworkStarted && m_Net) m_Net->netUpdate();
  int dt = m_Clk ? m_Clk->clkGetFrameMs() : 0;
  if (Mnu() && Mnu()->mnuIsInfoShown()) {
    if (auto* info = Item<StaticTextItemClass>(ITEM_INFO, MENU_KIND_STATIC_TEXT)) info->SetActive(0);
  } else if (m_Sessions) {
    int h = m_Sessions->GetHoverRow();
    // The text is rebuilt only when the pointer moves to another row. On leaving the list (-1) the
    // selected session's text comes back.
    if (h != m_HoverRow) {
      ShowSessionInfo(h);
      m_HoverRow = h;
      if (h == -1 && m_Selected >= 0) ShowSessionInfo(m_Selected);
    }
    if (auto* info = Item<StaticTextItemClass>(ITEM_INFO, MENU_KIND_STATIC_TEXT))
      info->SetActive(h >= 0 || m_Selected >= 0);
  }
  m_Countdown -= dt;
  if (m_Countdown < 0) {
    m_Countdown = m_RefreshMs;
    // A connection by address is not polled: the countdown only starts the network, and sessions
    // are fetched on request or after an address edit. The local network is enumerated again each
    // time.
    if (m_Connection == kHostAddress) {
      if (!m_NetworkStarted) StartNetwork();
    } else {
      Refresh();
    }
  }
  if (m_NetworkStarted) mpShowChatList(m_Chat, m_ChatRows, 1);
}

void JoinPageClass::Activate(int flag) {
  if (flag != 1) return;
  pltFillPilotList(Item<ListFieldItemClass>(ITEM_PILOTS, MENU_KIND_LIST_FIELD), &m_PilotIds);
  ShowCallsign();
}

int JoinPageClass::InputEvent(const DeviceEventClass* event) {
  if (!event || !Mnu()) return 0;
  // Input puts off the automatic refresh, which would clear the selection. Before the network has
  // started the count runs on, so input does not delay the start.
  if (m_NetworkStarted) m_Countdown = m_RefreshMs;
  // Goes first, so an event taken by the chat entry does not also press a button.
  if (lobbyTypeIntoChat(Mnu(), m_Txt, event, ITEM_CHAT_ENTRY)) return 1;
  switch (GetPressedButton(event)) {
    case ITEM_BACK:
      m_SaveOnExit = 0;
      if (m_NetworkStarted && m_Net) m_Net->netDisconnect();
      return Post(2, ITEM_BACK);
    case ITEM_HOST:
      SaveSettings();
      // The network is left running here, unlike for back and leave, which disconnect.
      if (!m_NetworkStarted) StartNetwork();
      m_SaveOnExit = 0;
      return Post(2, ITEM_HOST);
    case ITEM_JOIN:
      Join();
      return 1;
    case ITEM_REFRESH:
      Refresh();
      return 1;
    case ITEM_LEAVE:
      m_SaveOnExit = 1;
      if (m_NetworkStarted && m_Net) m_Net->netDisconnect();
      return Post(3, ITEM_LEAVE);
    default:
      return 0;
  }
}

void JoinPageClass::SendChat() {
  // Chat is sent only on a local network connection.
  if (m_Connection != kLocalNetwork) return;
  if (!m_NetworkStarted) StartNetwork();
  lobbySendChatEntry(m_Net, Item<EditFieldItemClass>(ITEM_CHAT_ENTRY, MENU_KIND_EDIT_FIELD), m_Chat, m_ChatRows);
}

void JoinPageClass::HandleCommand(int value) {
  if (m_NetworkStarted) m_Countdown = m_RefreshMs;
  switch (value) {
    case ITEM_REFRESH:
      Refresh();
      break;
    case ITEM_PILOTS:
      pltSelectPilotFromList(Item<ListFieldItemClass>(ITEM_PILOTS, MENU_KIND_LIST_FIELD), &m_PilotIds);
      ShowCallsign();
      break;
    case ITEM_CALLSIGN:
      SaveCallsign();
      ShowCallsign();
      break;
    case ITEM_COLOUR:
      if (auto* list = Item<ListFieldItemClass>(ITEM_COLOUR, MENU_KIND_LIST_FIELD))
        if (m_Options && list->GetSelection() >= 0) m_Options->SetInt(kSection, "PlayerColor", list->GetSelection());
      // Reads the option just written, then updates the list and a running network from it.
      ApplyColour();
      break;
    case ITEM_CONNECTION: {
      auto* list = Item<ListFieldItemClass>(ITEM_CONNECTION, MENU_KIND_LIST_FIELD);
      int chosen = list ? list->GetSelection() : -1;
      // Choosing the current type again must not cut a running connection.
      if (chosen < 0 || chosen == m_Connection) break;
      if (m_Options) m_Options->SetInt(kSection, "Connection", chosen);
      ApplyConnection();
      // On the local network the list is filled at once, which also starts the network if needed.
      // By address it is only emptied, until a refresh is asked for.
      if (m_Connection == kLocalNetwork)
        Refresh();
      else
        ClearSessions();
      break;
    }
    case ITEM_ADDRESS:
      AddressEdited();
      break;
    case ITEM_SESSIONS:
      SessionChosen();
      break;
    case ITEM_CHAT_ENTRY:
      SendChat();
      break;
    default:
      break;
  }
}

int JoinPageClass::Connect() {
  if (m_Selected < 0 || m_Selected >= int(m_Found.size()) || !m_Net) return 0;
  FoundSession& f = m_Found[size_t(m_Selected)];
  // Set again right before the call, so the layer gets this entry's own strings.
  pointAtCopies(f);
  std::string typed;
  if (f.info.passwordFlag == 1) {
    char buffer[260] = "";
    // Offered empty, and shown as '*' while typed.
    if (!Mnu()->mnuPasswordBox("Enter Password:", buffer, sizeof buffer, nullptr)) {
      // Tells Join that the player backed out, so no error box follows.
      m_PasswordCancelled = 1;
      return 0;
    }
    // Held for the join only: a password is never written to the options.
    m_Password = buffer;
  }
  f.info.password = m_Password.c_str();
  // The join asks the host at the address its answer gave (pointAtCopies), so a game of the
  // same name on another machine is never joined instead.
  WaitBox("TXT_MENU_CONNECTING");
  int joined = m_Net->netJoinGame(&f.info, 0);
  // The pointer leads into m_Password, which is emptied next, so it must not outlive the call.
  f.info.password = nullptr;
  // Overwrites the characters first, since clear alone only shortens the string.
  m_Password.assign(m_Password.size(), '\0');
  m_Password.clear();
  if (joined) m_GameType = f.info.gameType;
  // Only the box closes here. The wait cursor stays until Join hides it, after the checks on
  // success or at once on failure.
  if (Mnu()) Mnu()->mnuCloseMessageBox();
  return joined;
}

void JoinPageClass::Join() {
  if (!m_NetworkStarted || !Mnu()) return;
  SaveSettings();
  m_SaveOnExit = 0;
  m_PasswordCancelled = 0;
  if (Connect()) {
    WaitBox("TXT_MENU_CHECKING");
    lobbySyncObjectData(m_Net, 0);
    lobbySetMissionMode(m_GameType);
    // Any type other than Mission goes to the dogfight screen, matching the type column of the
    // list.
    const std::string& destination = m_GameType == int(NetGameType::Mission) ? m_MissionScreen : m_DogfightScreen;
    Mnu()->mnuSetDefaultDestination(destination.c_str());
    CloseWaitBox();
    shellPrintf("Joinpage: joined \"%s\", game type %d, on to %s", m_Found[size_t(m_Selected)].name.c_str(), m_GameType,
                destination.c_str());
    Post(3, -1);
    return;
  }
  Mnu()->mnuHideWaitCursor();
  if (!m_PasswordCancelled) {
    int status = m_Net ? m_Net->netGetConnectStatus() : 0;
    shellPrintf("Joinpage: the join failed, connect status %d", status);
    const char* define = joinErrorDefine(status);
    Mnu()->mnuMessageBox(Text(define).c_str(), 1);
  }
  // A failed or cancelled join empties the list and the selection, so the player picks from a new
  // enumeration.
  ClearSessions();
}
