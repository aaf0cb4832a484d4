/*
 * Runs the cooperative lobby around one shared session block, which the host edits and sends and a
 * client receives and shows. HandleCommand turns host choices into block fields and sends the
 * result; a player's wish for a flight travels in his own status record instead. Update polls the
 * network: a client copies new data in through ApplyHostBlock, then RebuildSeats lets the host
 * turn the wishes into slots and lets a client watch for the started word. InitMenuCode must have
 * found the block first, and ExitMenuCode saves the choices and drops it.
 */
#include "NetSortiePage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Borrowed.h"
#include "DateClass.h"
#include "IniFile.h"
#include "MissionWords.h"
#include "MultiplayerStatus.h"
#include "NetsortieControl.h"
#include "PickLists.h"
#include "SetupLists.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/aircraft.h"
#include "interfaces/menuitems.h"
#include "interfaces/missiondata.h"
#include "interfaces/msn.h"
#include "interfaces/multiplayer.h"
#include "interfaces/net.h"
#include "interfaces/ter.h"
#include "interfaces/txt.h"

namespace {

constexpr const char* kTexts = "Netsortiepage.str";
constexpr const char* kMissionTypes = "MissionType.str";
constexpr const char* kSection = "CoopMission";

// The ids are used in sums, so every run for the flights must stay consecutive: ITEM_AIRCRAFT_1 +
// 2 is 13, the aircraft list of flight 3.
enum Item : int {
  ITEM_LEAVE = 1,
  ITEM_SESSION = 2,
  ITEM_YEAR = 3,
  ITEM_MAP = 4,
  ITEM_NATION_1 = 5,
  ITEM_NATION_2 = 6,
  ITEM_MISSION = 7,
  ITEM_MISSION_2 = 8,  // 8..10: flights 2..4, shown only
  ITEM_AIRCRAFT_1 = 11,  // 11..14: flights 1..4
  ITEM_SEATS_1 = 15,     // 15..18: flights 1..4
  ITEM_START = 19,
  ITEM_LEAVE_TOO = 20,
  ITEM_CHAT = 21,
  ITEM_CHAT_ENTRY = 22,
  ITEM_PLAYERS = 23,
  ITEM_WARNING = 40,
};

// The mission types flight 1 can fly here.
constexpr int kOffered[] = {MISSION_SWEEP, MISSION_CAP, MISSION_INTERCEPT, MISSION_STRIKE, MISSION_RECON};

// Shared between the static session handler, which has no page to reach, and Update, which reads
// and clears it under its lock.
LobbySessionFlag g_Session;

// The target must hold COOP_NAME_SIZE bytes; a null source gives an empty name.
void copyName(char* to, const char* from) { strCopy(to, from ? from : "", COOP_NAME_SIZE); }

}  // namespace

// PlanFlights lays out all the flights from flight 1's type and the one asked for is picked out.
// The flight counts from 0 here, unlike a player's 1..4, and one out of range gives m back.
int coopFlightMissionType(int m, int flight) {
  CoopFlightPlan plan[COOP_FLIGHTS];
  NetsortieControlClass::PlanFlights(m, plan);
  return flight >= 0 && flight < COOP_FLIGHTS ? plan[flight].missionType : m;
}

// Works in place in three passes: open stale seats, move players in the order of the list, close
// the gaps. When two players want the last seat of a flight, the one earlier in the list gets it.
int coopArrangeSeats(int32_t slots[COOP_SLOTS], const std::vector<CoopSeatPlayer>& players, int* allSeated) {
  int32_t before[COOP_SLOTS];
  std::memcpy(before, slots, sizeof before);
  auto find = [&](int32_t id) -> const CoopSeatPlayer* {
    for (const CoopSeatPlayer& p : players)
      if (p.id == id) return &p;
    return nullptr;
  };
  // Stale seats go first, so that a seat given up in this round can be taken in the same round.
  for (int s = 0; s < COOP_SLOTS; ++s) {
    const CoopSeatPlayer* p = slots[s] ? find(slots[s]) : nullptr;
    if (slots[s] && (!p || p->status != MP_STATUS_FLIGHT_CHOSEN)) slots[s] = 0;
  }
  for (const CoopSeatPlayer& p : players) {
    if (p.status != MP_STATUS_FLIGHT_CHOSEN || p.flight < 1 || p.flight > COOP_FLIGHTS || p.id == 0) continue;
    // Flight 3 starts at slot (3 - 1) * 4 = 8.
    const int first = (p.flight - 1) * COOP_FLIGHT_SIZE;
    bool seated = false;
    for (int s = first; s < first + COOP_FLIGHT_SIZE; ++s) seated = seated || slots[s] == p.id;
    if (seated) continue;
    int open = -1;
    for (int s = first; s < first + COOP_FLIGHT_SIZE && open < 0; ++s)
      if (slots[s] == 0) open = s;
    // A full flight keeps him where he was.
    if (open < 0) continue;
    // His old seat is cleared only now that a new one is certain, and before the new one is
    // written, so he holds exactly one.
    for (int s = 0; s < COOP_SLOTS; ++s)
      if (slots[s] == p.id) slots[s] = 0;
    slots[open] = p.id;
  }
  // A flight holding 11, 0, 13, 0 becomes 11, 13, 0, 0; the stable form keeps the players in their
  // order.
  for (int f = 0; f < COOP_FLIGHTS; ++f) {
    int32_t* seats = slots + f * COOP_FLIGHT_SIZE;
    std::stable_partition(seats, seats + COOP_FLIGHT_SIZE, [](int32_t id) { return id != 0; });
  }
  // Any seat counts, even in a flight other than the one asked for. An empty player list leaves
  // this at 1, so RebuildSeats checks for that itself.
  int all = 1;
  for (const CoopSeatPlayer& p : players)
    if (std::find(slots, slots + COOP_SLOTS, p.id) == slots + COOP_SLOTS) all = 0;
  if (allSeated) *allSeated = all;
  // Compares the end result with the start, so moves that cancel out do not count and the host
  // sends nothing.
  return std::memcmp(before, slots, sizeof before) != 0;
}

void NetSortiePageClass::SessionDataChanged() { g_Session.Mark(50); }

// Forces the block's year, month and day into a date that exists: day 31 of month 2 becomes day
// 28, which every month has.
DateClass NetSortiePageClass::SessionDate() const {
  if (!m_Block) return DateClass().Set(1, 6, 15);
  return DateClass().Set(std::max(1, m_Block->startDate[0]), std::clamp(m_Block->startDate[1], 1, 12),
                         std::clamp(m_Block->startDate[2], 1, 28));
}

// Called again from Update when the host role changes. The mission lists of flights 2..4 stay off
// even for the host, since their types follow from flight 1's.
void NetSortiePageClass::EnableHostItems() {
  for (int id : {ITEM_YEAR, ITEM_MAP, ITEM_NATION_1, ITEM_NATION_2, ITEM_MISSION})
    if (ListFieldItemClass* list = List(id)) list->SetEnabled(m_Host);
  for (int f = 0; f < COOP_FLIGHTS; ++f)
    if (ListFieldItemClass* list = List(ITEM_AIRCRAFT_1 + f)) list->SetEnabled(m_Host);
  for (int id = ITEM_MISSION_2; id < ITEM_MISSION_2 + 3; ++id)
    if (ListFieldItemClass* list = List(id)) list->SetEnabled(0);
}

int NetSortiePageClass::InitMenuCode() {
  int result = NetLobbyScreenClass::InitMenuCode();
  if (auto* first = Item<TextButtonItemClass>(ITEM_LEAVE, MENU_KIND_TEXT_BUTTON)) first->SetEnabled(0);
  m_Started = m_CanStart = 0;
  // Neither 0 nor 1, so the first ShowWarnings sees a change and sets the seat lists and logs the
  // button's state.
  m_Valid = m_StartOn = -1;
  m_Flight = -1;
  OpenSession(&NetSortiePageClass::SessionDataChanged, &g_Session);
  EnableHostItems();
  {
    Borrowed<MSNInterface> msn("MSN");
    m_Data = nullptr;
    if (msn) {
      ModeParameterBlock step{};
      // The set-up step comes before the mission data is fetched, as the block is taken from that
      // data.
      step.m_Step = COOP_PREPARE_SET_UP;
      msn->msnPrepareMission(&step);
      msn->msnGetMissionData(&m_Data);
    }
  }
  // m_ModeData is read as a cooperative block only when the header's mode says so. Otherwise
  // m_Block stays null, and the methods that need it test for that.
  m_Block = m_Data && m_Data->m_Header.m_Mode == MISSION_MODE_COOPERATIVE ? static_cast<CoopSessionBlock*>(m_Data->m_ModeData)
                                                                         : nullptr;
  if (!m_Block) shellPrintf("Netsortiepage: the mission manager holds no cooperative mission; nothing can be flown");
  char name[260] = "";
  if (m_Net) m_Net->netGetSessionName(name, sizeof name);
  if (auto* text = Item<StaticTextItemClass>(ITEM_SESSION, MENU_KIND_STATIC_TEXT)) text->SetText(name);
  if (m_Data) strCopy(m_Data->m_Name, name, 64);
  // Starts from the current record so that its other fields survive. The started word must be
  // cleared, or clients could take one left from an earlier mission for a new start.
  MpPlayerStatus me{};
  mpGetLocalPlayerStatus(&me);
  me.reserved0 = 0;
  me.status = MP_STATUS_NO_FLIGHT;
  me.flight = 0;
  mpSendLocalPlayerStatus(me);
  if (m_Txt) {
    m_Txt->txtLoadTextFile(kTexts);
    m_Txt->txtLoadTextFile(kMissionTypes);
  }
  OpenChat(ITEM_CHAT, ITEM_CHAT_ENTRY, ITEM_PLAYERS, 0);
  // Years come before nations and flights: BuildYears may move the host's session year, and the
  // later lists are made for that year.
  BuildYears();
  BuildNations();
  if (ListFieldItemClass* types = List(ITEM_MISSION)) {
    types->Clear();
    m_MissionIds.RemoveAll();
    // Rows and m_MissionIds grow together, so a row number finds its mission type in
    // HandleCommand.
    for (int m : kOffered) {
      const char* text = m_Txt ? m_Txt->txtGetTextByIndex(kMissionTypes, m) : nullptr;
      types->AddString(text ? text : msnMissionTypeWord(m));
      setupAppendId(&m_MissionIds, m);
    }
  }
  // Must precede BuildFlights, because it may replace the type from which the flights are worked
  // out.
  SelectMissionType();
  BuildFlights();
  if (auto* warning = Item<StaticTextItemClass>(ITEM_WARNING, MENU_KIND_STATIC_TEXT)) warning->SetActive(0);
  OpenMaps(ITEM_MAP, 0, m_Block ? m_Block->missionMap : "");
  RebuildSeats();
  if (auto* start = Item<TextButtonItemClass>(ITEM_START, MENU_KIND_TEXT_BUTTON)) start->SetEnabled(0);
  ShowWarnings();
  lobbyPushNavigation(Mnu(), ScreenIni(0));
  shellPrintf("Netsortiepage: %s in \"%s\"", m_Host ? "hosting" : "joined", name);
  return result;
}

void NetSortiePageClass::BuildYears() {
  int first = 0, last = 0;
  const int startLimit = m_Options ? m_Options->GetInt(kSection, "StartYear", 0) : 0;
  const int endLimit = m_Options ? m_Options->GetInt(kSection, "EndYear", 0) : 0;
  lobbyYearRange(msnGetAircraftClass(), startLimit, endLimit, &first, &last);
  m_FirstYear = first;
  ListFieldItemClass* list = List(ITEM_YEAR);
  lobbyFillYears(list, first, last);
  if (!list || !m_Block || last < first) return;
  // A session year outside the list (none in the options) becomes the nearest year offered, so
  // that every peer flies the year the list shows.
  const int y = std::clamp<int>(m_Block->startDate[0], first, last);
  // With 1960 to 1970 on offer, a session year of 0 becomes 1960 (row 0) and 1975 becomes 1970
  // (row 10). Only the host stores and sends the new year; a client just shows the nearest row.
  if (m_Host && y != m_Block->startDate[0]) {
    m_Block->startDate[0] = y;
    if (m_Net) m_Net->netSendSessionData(m_Block);
  }
  list->SetSelection(y - first);
}

// The nations on offer depend on the session date, so this runs again after a change of year; the
// old ids are dropped along with the rows they belong to.
void NetSortiePageClass::BuildNations() {
  for (int side = 0; side < 2; ++side) {
    ListFieldItemClass* list = List(ITEM_NATION_1 + side);
    if (!list) continue;
    list->Clear();
    m_NationIds[side].RemoveAll();
    msnListNations(list, &m_NationIds[side], SessionDate(), 0, 0);
  }
  SelectNations();
}

void NetSortiePageClass::SelectNations() {
  if (!m_Block) return;
  Borrowed<MSNInterface> msn("MSN");
  const DateClass date = SessionDate();
  for (int side = 0; side < 2; ++side) {
    const char* name = side == 0 ? m_Block->friendlyNation : m_Block->enemyNation;
    int nation = msn && name[0] ? msn->msnFindNationId(name) : -1;
    // The lists were filled for the session date, so the id found by name is first turned into the
    // one valid at that date. An empty or unknown name stays -1.
    if (msn && nation >= 0) nation = msn->msnGetNationIdAtDate(nation, &date);
    msnSelectListItem(List(ITEM_NATION_1 + side), &m_NationIds[side], nation);
  }
}

void NetSortiePageClass::SelectMissionType() {
  if (!m_Block) return;
  int at = setupFindId(&m_MissionIds, m_Block->missionType);
  if (at < 0) {
    // A type the lobby does not offer: the first one.
    m_Block->missionType = kOffered[0];
    at = 0;
  }
  if (ListFieldItemClass* list = List(ITEM_MISSION)) list->SetSelection(at);
}

// Needs the block's year and mission type to be final, because both narrow the aircraft lists.
void NetSortiePageClass::BuildFlights() {
  if (!m_Block) return;
  const int m = m_Block->missionType;
  for (int f = 1; f < COOP_FLIGHTS; ++f) {
    // Flight index 1 is shown in item 8. Index 0 is skipped, as flight 1 has the list the host
    // picks from.
    ListFieldItemClass* shown = List(ITEM_MISSION_2 + f - 1);
    if (!shown) continue;
    shown->Clear();
    const int type = coopFlightMissionType(m, f);
    const char* text = m_Txt ? m_Txt->txtGetTextByIndex(kMissionTypes, type) : nullptr;
    shown->AddString(text ? text : msnMissionTypeWord(type));
    shown->SetSelection(0);
  }
  JetbodyTypeListClass* types = msnGetAircraftClass();
  for (int f = 0; f < COOP_FLIGHTS; ++f) {
    ListFieldItemClass* list = List(ITEM_AIRCRAFT_1 + f);
    if (!list) continue;
    list->Clear();
    m_AircraftIds[f].RemoveAll();
    ListNetworkAircraft(list, m_Block->startDate[0], &m_AircraftIds[f], coopFlightMissionType(m, f));
    // The host writes back the name of the type that ended up selected, so the block he sends
    // agrees with his list.
    const int type = SelectAircraftByName(list, &m_AircraftIds[f], m_Block->aircraftTypes[f]);
    // A client keeps the host's names: his own list may lack the type.
    if (m_Host && types && type >= 0) copyName(m_Block->aircraftTypes[f], types->GetName(type));
  }
}

// Runs on a client inside Update's lock, before RebuildSeats reads the slots that arrived with the
// block.
void NetSortiePageClass::ApplyHostBlock() {
  if (!m_Net || !m_Block) return;
  lobbyReadSessionBlock(m_Net, m_Block, int(sizeof *m_Block));
  // The block came over the network as raw bytes, so its strings are ended by force before
  // anything compares or looks them up.
  m_Block->missionMap[sizeof m_Block->missionMap - 1] = 0;
  for (int f = 0; f < COOP_FLIGHTS; ++f) m_Block->aircraftTypes[f][COOP_NAME_SIZE - 1] = 0;
  m_Block->friendlyNation[COOP_NAME_SIZE - 1] = m_Block->enemyNation[COOP_NAME_SIZE - 1] = 0;
  // Checks the map only when its name differs from the last one, since most session data, such as
  // a new seating, leaves it alone.
  if (!strEqual(m_Block->missionMap, m_LastMap, 0)) ValidateMap(ITEM_MAP, m_Block->missionMap);
  if (ListFieldItemClass* years = List(ITEM_YEAR)) years->SetSelection(m_Block->startDate[0] - m_FirstYear);
  BuildFlights();
  BuildNations();
  SelectMissionType();
  // Built again because SelectMissionType may just have replaced a type that is not on offer.
  BuildFlights();
}

// The host arranges the slots and sends them; a client only draws the slots he was sent. Both then
// fill the seat lists from the same block.
int NetSortiePageClass::RebuildSeats() {
  std::vector<MpPlayerEntry> players = mpEnumPlayers();
  mpShowPlayerStatusList(m_Players, 0, 0, -1);
  if (!m_Block) return 0;
  const int localId = m_Net ? m_Net->netGetLocalPlayerId() : 0;
  if (m_Host) {
    std::vector<CoopSeatPlayer> seats;
    for (const MpPlayerEntry& p : players) seats.push_back({p.playerId, p.status.status, p.status.flight});
    int all = 0;
    // Sending only on a change keeps an unchanged seating from going out again at every player
    // update.
    if (coopArrangeSeats(m_Block->slots, seats, &all)) {
      if (m_Net) m_Net->netSendSessionData(m_Block);
      char line[200] = "";
      for (int s = 0; s < COOP_SLOTS; ++s)
        std::snprintf(line + std::strlen(line), sizeof line - std::strlen(line), s ? " %d" : "%d", m_Block->slots[s]);
      shellPrintf("Netsortiepage: seats %s", line);
    }
    // coopArrangeSeats calls an empty list fully seated, so a start also needs at least one
    // player.
    m_CanStart = all && !players.empty();
  } else {
    m_CanStart = 0;
  }
  char open[64] = "";
  if (m_Txt) m_Txt->txtCopyText(kTexts, "TXT_MENU_OPEN", open, sizeof open);
  for (int f = 0; f < COOP_FLIGHTS; ++f) {
    auto* list = Item<TextListItemClass>(ITEM_SEATS_1 + f, MENU_KIND_TEXT_LIST);
    if (!list) continue;
    list->Clear();
    int row = 0;
    // Rows advance only when a name is written, so a slot whose player is unknown here or has no
    // flight chosen leaves no gap; the rows left over show the open text.
    for (int s = f * COOP_FLIGHT_SIZE; s < (f + 1) * COOP_FLIGHT_SIZE; ++s) {
      for (const MpPlayerEntry& p : players)
        if (m_Block->slots[s] && p.playerId == m_Block->slots[s] && p.status.status == MP_STATUS_FLIGHT_CHOSEN)
          list->SetCell(row++, 0, p.name, 0, 1);
    }
    while (row < COOP_FLIGHT_SIZE) list->SetCell(row++, 0, open[0] ? open : "TXT_MENU_OPEN", 0, 1);
  }
  if (m_Host) return 0;
  // The host's started word; a record from an earlier mission (flying, on the debrief) is no
  // start.
  for (const MpPlayerEntry& p : players)
    if (p.playerId != localId && p.status.reserved0 == MP_COOP_STARTED &&
        (p.status.status == MP_STATUS_FLIGHT_CHOSEN || p.status.status == MP_STATUS_LOBBY))
      return 1;
  return 0;
}

// Called on each pass of Update, so it touches the seat lists and the log only when a state
// differs from the one remembered.
void NetSortiePageClass::ShowWarnings() {
  const int valid = m_MapValid && m_AircraftValid;
  if (valid != m_Valid) {
    for (int f = 0; f < COOP_FLIGHTS; ++f)
      if (auto* list = Item<TextListItemClass>(ITEM_SEATS_1 + f, MENU_KIND_TEXT_LIST)) list->SetActive(valid);
    m_Valid = valid;
  }
  const int on = m_Host && m_CanStart && !m_Started;
  if (auto* start = Item<TextButtonItemClass>(ITEM_START, MENU_KIND_TEXT_BUTTON)) start->SetEnabled(on);
  if (on != m_StartOn) shellPrintf("Netsortiepage: the start button is %s", on ? "on" : "off");
  m_StartOn = on;
  ShowWarning(ITEM_WARNING, "Netsortiepage");
}

void NetSortiePageClass::Update() {
  if (m_Started || !m_Net) return;
  m_Net->netUpdate();
  // The handler marks the flag from its own thread. The lock covers the test, the copying of the
  // block and the clearing, so that these see one state.
  g_Session.Lock(50);
  const int changed = g_Session.m_Changed;
  // Only a client takes the block in; the host's own copy is the one the others receive.
  if (!m_Host && changed) ApplyHostBlock();
  const int host = m_Net->netIsHost();
  if (host != m_Host) {
    m_Host = host;
    EnableHostItems();
  }
  const int players = m_Net->netHasPlayers();
  // Seats are rebuilt when the network reports a player update, or when a client got new session
  // data without one, as the slots may have moved. For the host RebuildSeats returns 0, so this is
  // a client's start alone.
  const int started = (players == 1 || (players == 0 && !m_Host && changed)) && RebuildSeats();
  g_Session.m_Changed = 0;
  g_Session.Unlock();
  if (started) {
    // Outside the lock: the mission waits for the host's target, which the layer's handler
    // announces under it.
    m_Started = 1;
    shellPrintf("Netsortiepage: the host started the mission");
    if (Borrowed<MSNInterface> msn("MSN"); msn) msn->msnPrepareMission(nullptr);
    Post(3, ITEM_START);
    return;
  }
  mpShowChatList(m_Chat, m_ChatRows, 1);
  ShowWarnings();
  HideWarningUnderInfo(ITEM_WARNING);
}

// The caller has checked m_Net. m_Started is set first and stops Update and HandleCommand from
// then on. The started word goes out after the launch call, and the status is left as read,
// because clients accept the word only from a player in the lobby or with a flight chosen.
void NetSortiePageClass::Start() {
  m_Started = 1;
  shellPrintf("Netsortiepage: starting the mission");
  if (Borrowed<MSNInterface> msn("MSN"); msn) msn->msnPrepareMission(nullptr);
  m_Net->netLaunchGame();
  MpPlayerStatus me{};
  mpGetLocalPlayerStatus(&me);
  me.reserved0 = MP_COOP_STARTED;
  mpSendLocalPlayerStatus(me);
  Post(3, ITEM_START);
}

int NetSortiePageClass::InputEvent(const DeviceEventClass* event) {
  int id = 0;
  if (LobbyInput(event, ITEM_CHAT_ENTRY, ITEM_LEAVE, ITEM_LEAVE_TOO, &id)) return 1;
  if (id == ITEM_START) {
    // The host's, once every player has a seat; a client's start follows the host's.
    if (m_Host && m_CanStart && !m_Started && m_Net) Start();
    return 1;
  }
  // Other items are posted under their own id; 0 means that no item was activated.
  return id > 0 ? Post(3, id) : 0;
}

void NetSortiePageClass::HandleCommand(int value) {
  if (m_Started) return;
  // A click in a seat list only asks: item 17 asks for flight 3, and the seat follows when the
  // host next arranges the slots.
  if (value >= ITEM_SEATS_1 && value < ITEM_SEATS_1 + COOP_FLIGHTS) {
    m_Flight = value - ITEM_SEATS_1 + 1;
    MpPlayerStatus me{};
    mpGetLocalPlayerStatus(&me);
    me.flight = m_Flight;
    me.status = MP_STATUS_FLIGHT_CHOSEN;
    mpSendLocalPlayerStatus(me);
    shellPrintf("Netsortiepage: asking for flight %d", m_Flight);
    return;
  }
  if (value == ITEM_CHAT_ENTRY) {
    SendChat(ITEM_CHAT_ENTRY);
    return;
  }
  // Everything below edits the shared block, which belongs to the host.
  if (!m_Host || !m_Block) return;
  ListFieldItemClass* list = List(value);
  const int at = list ? list->GetSelection() : -1;
  switch (value) {
    case ITEM_YEAR:
      if (at < 0) return;
      // Rows count from the first year offered: 1960 and row 5 give 1965.
      m_Block->startDate[0] = m_FirstYear + at;
      list->SetSelection(at);
      // Aircraft and nations both depend on the year, so both are built anew before the block is
      // sent.
      BuildFlights();
      BuildNations();
      break;
    case ITEM_MAP:
      if (!HostPicksMap(ITEM_MAP, m_Block->missionMap, sizeof m_Block->missionMap)) return;
      break;
    case ITEM_MISSION: {
      const int type = setupIdAt(&m_MissionIds, at);
      if (type < 0) return;
      m_Block->missionType = type;
      list->SetSelection(at);
      BuildFlights();
      break;
    }
    case ITEM_NATION_1:
    case ITEM_NATION_2: {
      const int side = value - ITEM_NATION_1;
      char name[COOP_NAME_SIZE] = "";
      msnGetSelectedNation(list, &m_NationIds[side], name, sizeof name);
      copyName(side == 0 ? m_Block->friendlyNation : m_Block->enemyNation, name);
      // Selects again from the stored name, so both lists show what the block holds.
      SelectNations();
      break;
    }
    default: {
      // Item 13 gives index 2, flight 3. Ids outside the four aircraft lists return here and send
      // nothing.
      const int f = value - ITEM_AIRCRAFT_1;
      if (f < 0 || f >= COOP_FLIGHTS) return;
      const int type = setupIdAt(&m_AircraftIds[f], at);
      JetbodyTypeListClass* types = msnGetAircraftClass();
      if (type < 0 || !types) return;
      copyName(m_Block->aircraftTypes[f], types->GetName(type));
      SelectAircraftByName(list, &m_AircraftIds[f], m_Block->aircraftTypes[f]);
      break;
    }
  }
  // Reached only by the cases that break; those that return early have nothing new for the other
  // players.
  if (m_Net) m_Net->netSendSessionData(m_Block);
}

int NetSortiePageClass::ExitMenuCode() {
  if (m_Txt) {
    m_Txt->txtUnloadTextFile(kMissionTypes);
    m_Txt->txtUnloadTextFile(kTexts);
  }
  // Only a player who was host when the page opened saves, so choices received from another host
  // do not replace his own.
  if (m_Options && m_HostAtStart && m_Block) {
    m_Options->SetString(kSection, "MissionMap", m_Block->missionMap);
    m_Options->SetInt(kSection, "MissionYear", m_Block->startDate[0]);
    m_Options->SetString(kSection, "Service1", m_Block->friendlyNation);
    m_Options->SetString(kSection, "Service2", m_Block->enemyNation);
    for (int f = 0; f < COOP_FLIGHTS; ++f) {
      char key[32];
      std::snprintf(key, sizeof key, "AircraftType%d", f + 1);
      m_Options->SetString(kSection, key, m_Block->aircraftTypes[f]);
    }
    const char* word = msnMissionTypeWord(std::clamp(m_Block->missionType, 0, 20));
    m_Options->SetString(kSection, "Mission1", word ? word : "");
  }
  // The id lists and the session flag are handed over together; the block pointers are dropped
  // only after the options have been saved from them.
  int result = CloseSession(&g_Session, {&m_MissionIds, &m_NationIds[0], &m_NationIds[1], &m_AircraftIds[0],
                                         &m_AircraftIds[1], &m_AircraftIds[2], &m_AircraftIds[3]});
  m_Data = nullptr;
  m_Block = nullptr;
  return result;
}
