/*
 * Runs the network side of a debrief screen on top of the core debrief: status and chat lists,
 * page switching, and the gate on the continue button. InitMenuCode takes the NET and TXT
 * interfaces, publishes the debrief status and fills the lists once. Update then polls the session
 * and repaints what changed, and InputEvent turns presses into posted commands. The mode's layout
 * decides which status is waited for and whether continue is gated at all.
 */
#include "NetDebrief.h"

#include "Borrowed.h"
#include "Dir.h"
#include "IniFile.h"
#include "MultiplayerStatus.h"
#include "NetLobby.h"
#include "Shell.h"
#include "interfaces/menuitems.h"
#include "interfaces/net.h"
#include "interfaces/txt.h"

// The call is qualified because a destructor never dispatches to a more derived class.
// ExitMenuCode may already have run; the nulled interface pointers keep it from releasing them
// twice.
NetDebriefClass::~NetDebriefClass() { NetDebriefClass::ExitMenuCode(); }

int NetDebriefClass::InitMenuCode() {
  int result = DebriefClass::InitMenuCode();
  if (!m_Net) shellGetInterface("NET", &m_Net);
  if (!m_Txt) shellGetInterface("TXT", &m_Txt);
  m_Host = m_Net ? m_Net->netIsHost() : 0;
  // A new flight starts only when the host launches it again.
  if (m_Host && m_Net) m_Net->netClearStartFlag();
  mpSetLocalPlayerValue(MP_STATUS_DEBRIEF);
  mpResetRefreshCounters();
  if (auto* extra = Item<MenuItemClass>(ITEM_EXTRA, MENU_KIND_ITEM)) extra->SetActive(0);
  if (auto* spare = Item<MenuItemClass>(ITEM_SPARE, MENU_KIND_ITEM)) spare->SetActive(0);
  m_Chat = Item<TextAreaItemClass>(ITEM_CHAT, MENU_KIND_TEXT_AREA);
  m_ChatRows = m_Chat ? m_Chat->GetVisibleLines() : 0;
  // Throttle 0 draws the chat at once; a throttled call would leave the area blank until the tenth
  // update.
  mpShowChatList(m_Chat, m_ChatRows, 0);
  if (auto* entry = Item<EditFieldItemClass>(ITEM_CHAT_ENTRY, MENU_KIND_EDIT_FIELD)) entry->Clear();
  m_Players = Item<TextAreaItemClass>(ITEM_PLAYERS, MENU_KIND_TEXT_AREA);
  char name[260] = "";
  if (m_Net) m_Net->netGetSessionName(name, sizeof name);
  if (auto* session = Item<StaticTextItemClass>(ITEM_SESSION, MENU_KIND_STATIC_TEXT)) session->SetText(name);

  // Back is the session's way: the connect screen, then the main menu.
  char main[KESH_MAX_PATH], connect[KESH_MAX_PATH];
  ReadNavigation({{"MainMenu", main}, {"ConnectScreen", connect}, {m_Layout.nextKey, m_Next}});
  if (!main[0] && m_Ini) m_Ini->GetString("Navigation", "MainScreen", "", main, sizeof main);
  if (Mnu()) {
    Mnu()->mnuSetRememberMenu(0);
    Mnu()->mnuClearHistory();
    Mnu()->mnuPushHistory(main);
    Mnu()->mnuPushHistory(connect);
    char picture[KESH_MAX_PATH] = "";
    if (m_Ini) m_Ini->GetString(m_Layout.section, "BackgroundImage", "", picture, sizeof picture);
    if (picture[0] && fileExists(picture, 0)) Mnu()->mnuSetBackgroundImage(picture);
  }
  BorrowedOptionsIni options;
  m_LobbyLaunched = options.get() ? options->GetBool("MultiplayerOptions", "LobbyLaunched", 0) : 0;
  m_AllSeen = 0;
  int all = mpShowPlayerStatusList(m_Players, 0, 1, m_Layout.wantedStatus);
  // An ungated layout opens continue straight away. A gated one opens it here only for a host
  // whose list answered 1, so a client starts closed even when all players are present.
  EnableContinue(!m_Layout.gatedContinue || (m_Host && all == 1));
  return result;
}

int NetDebriefClass::ExitMenuCode() {
  if (m_Txt) shellReleaseInterface("TXT", &m_Txt);
  if (m_Net) shellReleaseInterface("NET", &m_Net);
  m_Txt = nullptr, m_Net = nullptr;
  m_Chat = m_Players = nullptr;
  return DebriefClass::ExitMenuCode();
}

// Tabs are only ever hidden here: a range of 7 to 8 switches off 6 and 9, and a later, wider range
// does not bring them back.
void NetDebriefClass::SetPages(int first, int last) {
  m_FirstPage = first, m_LastPage = last;
  for (int id = 6; id <= 9; ++id)
    if (id < first || id > last)
      if (auto* tab = Item<MenuItemClass>(id, MENU_KIND_ITEM)) tab->SetActive(0);
}

void NetDebriefClass::EnableContinue(int flag) {
  if (auto* button = Item<TextButtonItemClass>(ITEM_CONTINUE, MENU_KIND_TEXT_BUTTON)) button->SetEnabled(flag);
}

int NetDebriefClass::ContinueEnabled() const {
  auto* button = Item<TextButtonItemClass>(ITEM_CONTINUE, MENU_KIND_TEXT_BUTTON);
  return button ? button->IsEnabled() : 0;
}

void NetDebriefClass::Update() {
  if (!Mnu()) return;
  // A page tab changes the page; the focus may sit on the chat entry without moving it back.
  const int f = Mnu()->mnuGetFocusItem();
  // Page -1 means nothing is drawn yet, so the first pass draws without clearing. With pages 6 to
  // 9 and 6 showing, focus on 8 clears the text and draws 8.
  if (m_Page == -1 || (f >= m_FirstPage && f <= m_LastPage && f != m_Page)) {
    if (m_Page != -1 && m_Text) m_Text->Clear();
    m_Page = f >= m_FirstPage && f <= m_LastPage ? f : m_FirstPage;
    Refresh();
  }
  if (!m_Net) return;
  m_Net->netUpdate();
  const int all = mpShowPlayerStatusList(m_Players, 1, 1, m_Layout.wantedStatus);
  // An answer of 0 carries no news, so the button keeps its state. A client latches m_AllSeen on
  // 1; a later -1 means someone has moved on from the debrief, which opens continue.
  if (m_Layout.gatedContinue && all != 0) {
    // The host goes on once everyone is here; a client follows once the host has gone on.
    if (m_Host)
      EnableContinue(all == 1);
    else if (all == 1)
      m_AllSeen = 1;
    else if (m_AllSeen)
      EnableContinue(1);
  }
  mpShowChatList(m_Chat, m_ChatRows, 1);
}

void NetDebriefClass::HandleCommand(int value) {
  if (value != ITEM_CHAT_ENTRY) return;
  lobbySendChatEntry(m_Net, Item<EditFieldItemClass>(ITEM_CHAT_ENTRY, MENU_KIND_EDIT_FIELD), m_Chat, m_ChatRows);
}

int NetDebriefClass::InputEvent(const DeviceEventClass* event) {
  if (!event || !Mnu()) return 0;
  // Chat typing gets the event first, so a key it consumes never reaches the buttons below.
  if (lobbyTypeIntoChat(Mnu(), m_Txt, event, ITEM_CHAT_ENTRY)) return 1;
  const int id = GetPressedButton(event);
  if (id == ITEM_CONTINUE) {
    // A press on a disabled continue is consumed without posting anything.
    if (!ContinueEnabled()) return 1;
    Mnu()->mnuSetDefaultDestination(m_Next);
    return Post(3, -1);
  }
  if (id == ITEM_LEAVE) {
    if (m_LobbyLaunched) return Post(0, 2);
    lobbyReloadLocalTypes();
    return Post(3, ITEM_LEAVE);
  }
  return id > 0 ? Post(3, id) : 0;
}
