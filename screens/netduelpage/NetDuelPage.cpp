/*
 * Runs the dogfight lobby around two pieces of mission manager data: the session block with map,
 * year and loadout, and the player's flight. The host edits the block in HandleCommand and sends
 * it whole; on the other machines SessionDataChanged marks its arrival and Update has
 * ApplyHostBlock copy it into the lists. Each player's own choices are kept as names, which the
 * Build and Select methods turn into list rows and flight fields again whenever a list is
 * refilled. The year must be settled before aircraft and nations are listed, and the aircraft
 * before its texture sets.
 */
#include "NetDuelPage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Borrowed.h"
#include "DateClass.h"
#include "Dir.h"
#include "IniFile.h"
#include "MultiplayerStatus.h"
#include "NetLobby.h"
#include "PickLists.h"
#include "SetupLists.h"
#include "Shell.h"
#include "Text.h"
#include "TextureSets.h"
#include "interfaces/aircraft.h"
#include "interfaces/menuitems.h"
#include "interfaces/missiondata.h"
#include "interfaces/msn.h"
#include "interfaces/multiplayer.h"
#include "interfaces/net.h"
#include "interfaces/ter.h"
#include "interfaces/txt.h"
#include "interfaces/types.h"

namespace {

constexpr const char* kTexts = "Netduelpage.str";
constexpr const char* kPlayer = "DogfightPlayer";
constexpr const char* kHost = "DogfightHost";

// List and Item look the controls up by these ids, and HandleCommand switches on the same numbers.
enum Item : int {
  ITEM_LEAVE = 1,
  ITEM_SESSION = 2,
  ITEM_YEAR = 3,
  ITEM_MAP = 4,
  ITEM_LOADOUT = 5,
  ITEM_AIRCRAFT = 6,
  ITEM_NATION = 7,
  ITEM_SQUADRON = 8,
  ITEM_FLY = 15,
  ITEM_LEAVE_TOO = 16,
  ITEM_CHAT = 17,
  ITEM_CHAT_ENTRY = 18,
  ITEM_PLAYERS = 19,
  ITEM_WARNING = 20,
  ITEM_TEXTURE_SET = 24,
};

// The layer calls the session handler on its own thread; it and the screen share only this flag.
LobbySessionFlag g_Session;

// Stands for a whole year by its middle, 15 June; a year of 0 or less becomes year 1, so the date
// is always built from a positive year.
DateClass dateInYear(int year) { return DateClass().Set(year > 0 ? year : 1, 6, 15); }

}  // namespace

// Leaves the real work to Update, because ApplyHostBlock changes menu items and the block, which
// belong to the screen's thread.
void NetDuelPageClass::SessionDataChanged() {
  g_Session.Mark(100);
}

// Null without mission data, with a negative flight index, or when the seek fails, so callers
// check the result. The seek also moves the current position of the shared flight list.
AircraftMissionClass* NetDuelPageClass::PlayerFlight() const {
  if (!m_Data || m_Data->m_PlayerFlight < 0 || !m_Data->m_Flights.SeekIndex(m_Data->m_PlayerFlight)) return nullptr;
  return static_cast<AircraftMissionClass*>(m_Data->m_Flights.GetCurrent());
}

// Rows and m_AircraftIds run in parallel: the selected row is the index of the type id. Without
// the list the result is -1.
int NetDuelPageClass::SelectedAircraft() const {
  ListFieldItemClass* list = List(ITEM_AIRCRAFT);
  return list ? setupIdAt(const_cast<ListClass*>(&m_AircraftIds), list->GetSelection()) : -1;
}

// The host needs no start flag, since his own press raises it; the others wait until it is up.
int NetDuelPageClass::CanFly() const {
  return m_MapValid && m_AircraftValid && SelectedAircraft() >= 0 && (m_Host || (m_Net && m_Net->netGetStartFlag()));
}

// The shared settings lock for the host as well once the start flag is up, so they cannot change
// under players who are already flying.
void NetDuelPageClass::EnableHostItems() {
  const int on = m_Host && !(m_Net && m_Net->netGetStartFlag());
  for (int id : {ITEM_YEAR, ITEM_MAP, ITEM_LOADOUT})
    if (ListFieldItemClass* list = List(id)) list->SetEnabled(on);
}

int NetDuelPageClass::InitMenuCode() {
  int result = NetLobbyScreenClass::InitMenuCode();
  if (auto* first = Item<TextButtonItemClass>(ITEM_LEAVE, MENU_KIND_TEXT_BUTTON)) first->SetEnabled(0);
  m_Flown = 0;
  m_FlyOn = -1;
  OpenSession(&NetDuelPageClass::SessionDataChanged, &g_Session);
  EnableHostItems();
  char name[260] = "";
  if (m_Net) m_Net->netGetSessionName(name, sizeof name);
  if (auto* text = Item<StaticTextItemClass>(ITEM_SESSION, MENU_KIND_STATIC_TEXT)) text->SetText(name);
  {
    Borrowed<MSNInterface> msn("MSN");
    m_Data = nullptr;
    if (msn) msn->msnGetMissionData(&m_Data);
  }
  // The mode data is read as a dogfight block only when the header says dogfight. The page never
  // frees m_Data or m_Block; ExitMenuCode just drops the pointers.
  m_Block = m_Data && m_Data->m_Header.m_Mode == MISSION_MODE_DOGFIGHT ? static_cast<DogfightSessionBlock*>(m_Data->m_ModeData)
                                                                      : nullptr;
  if (!m_Block) shellPrintf("Netduelpage: the mission manager holds no dogfight; nothing can be flown");
  mpSetLocalPlayerValue(MP_STATUS_LOBBY);
  // The 260 matches the size of the four name buffers. Each is emptied first, so without options
  // the name is an empty string.
  auto text = [this](const char* key, char* out) {
    out[0] = 0;
    if (m_Options) m_Options->GetString(kPlayer, key, "", out, 260);
  };
  text("AircraftType", m_AircraftType);
  text("TextureSet", m_TextureSet);
  text("PlayerService", m_Service);
  text("Squadron", m_Squadron);
  OpenChat(ITEM_CHAT, ITEM_CHAT_ENTRY, ITEM_PLAYERS, 1);
  if (m_Txt) m_Txt->txtLoadTextFile(kTexts);
  // Years go first because the host's year may be corrected there, and the aircraft and nation
  // lists are filled for that year.
  BuildYears();
  BuildAircraft();
  BuildNations();
  OpenMaps(ITEM_MAP, 1, m_Block ? m_Block->missionMap : "");
  if (ListFieldItemClass* loadout = List(ITEM_LOADOUT)) {
    loadout->Clear();
    for (const char* define : {"TXT_MENU_LOADOUT_1", "TXT_MENU_LOADOUT_2"}) {
      char t[128] = "";
      if (m_Txt) m_Txt->txtCopyText(kTexts, define, t, sizeof t);
      // If the text is missing, the key itself becomes the row, so the list still has two rows and
      // row 1 still means a nonzero loadout.
      loadout->AddString(t[0] ? t : define);
    }
    loadout->SetSelection(m_Block && m_Block->loadout ? 1 : 0);
  }
  BuildTextureSets();
  BuildSquadrons();
  if (auto* warning = Item<StaticTextItemClass>(ITEM_WARNING, MENU_KIND_STATIC_TEXT)) warning->SetActive(0);
  if (m_Txt) m_Txt->txtUnloadTextFile(kTexts);
  ShowWarnings();
  lobbyPushNavigation(Mnu(), ScreenIni(0));
  shellPrintf("Netduelpage: %s in \"%s\"", m_Host ? "hosting" : "joined", name);
  return result;
}

// Row 0 is m_FirstYear, so with a first year of 1950 the year 1953 is row 3. HandleCommand and
// ApplyHostBlock use the same offset.
void NetDuelPageClass::BuildYears() {
  int first = 0, last = 0;
  const int startLimit = m_Options ? m_Options->GetInt(kHost, "StartYear", 0) : 0;
  const int endLimit = m_Options ? m_Options->GetInt(kHost, "EndYear", 0) : 0;
  lobbyYearRange(msnGetAircraftClass(), startLimit, endLimit, &first, &last);
  m_FirstYear = first;
  ListFieldItemClass* list = List(ITEM_YEAR);
  if (!list) return;
  lobbyFillYears(list, first, last);
  // Besides the missing block this catches an empty range, for which std::clamp would be
  // undefined.
  if (!m_Block || last < first) return;
  // A host year outside the list (none in the options) becomes the nearest year offered, so
  // that every peer flies the year the list shows.
  int y = std::clamp<int>(m_Block->missionYear, first, last);
  if (m_Host && y != m_Block->missionYear) {
    m_Block->missionYear = int16_t(y);
    if (m_Net) m_Net->netSendSessionData(m_Block);
  }
  list->SetSelection(y - first);
}

// Refills the list for the block's year and finds the player's aircraft again by name, since row
// numbers shift with the year. The type that ends up selected is written to the name, the mission
// data and the flight, which keeps the three in agreement.
void NetDuelPageClass::BuildAircraft() {
  ListFieldItemClass* list = List(ITEM_AIRCRAFT);
  if (!list) return;
  list->Clear();
  m_AircraftIds.RemoveAll();
  ListNetworkAircraft(list, m_Block ? m_Block->missionYear : -1, &m_AircraftIds, -1);
  int type = SelectAircraftByName(list, &m_AircraftIds, m_AircraftType);
  if (JetbodyTypeListClass* types = msnGetAircraftClass(); types && type >= 0) {
    if (const char* n = types->GetName(type)) strCopy(m_AircraftType, n, sizeof m_AircraftType);
  }
  if (m_Data) m_Data->m_AircraftType = type;
  if (AircraftMissionClass* f = PlayerFlight()) f->m_AircraftType = type;
  ShowAircraftBackground();
}

// Prefers the aircraft's hangar picture and falls back to the screen's own background; if neither
// is given, the present image stays.
void NetDuelPageClass::ShowAircraftBackground() {
  if (!Mnu()) return;
  JetbodyTypeListClass* types = msnGetAircraftClass();
  const char* hangar = types && m_Data && m_Data->m_AircraftType >= 0 ? types->GetHangarPath(m_Data->m_AircraftType) : nullptr;
  if (hangar && hangar[0] && fileExists(hangar, 0)) {
    Mnu()->mnuSetBackgroundImage(hangar);
    return;
  }
  char image[260] = "";
  if (IniFileClass* ini = ScreenIni(0)) ini->GetString("Netduelpage", "BackgroundImage", "", image, sizeof image);
  if (image[0]) Mnu()->mnuSetBackgroundImage(image);
}

void NetDuelPageClass::BuildNations() {
  ListFieldItemClass* list = List(ITEM_NATION);
  if (!list) return;
  list->Clear();
  m_NationIds.RemoveAll();
  msnListNations(list, &m_NationIds, dateInYear(m_Block ? m_Block->missionYear : 0), 0, 0);
  SelectNation();
}

// Turns the name in m_Service into a nation id, then into the id valid at the session's date, and
// selects that row. The flight gets the id that was really selected, which may differ from the one
// asked for.
void NetDuelPageClass::SelectNation() {
  Borrowed<MSNInterface> msn("MSN");
  int nation = msn && m_Service[0] ? msn->msnFindNationId(m_Service) : -1;
  DateClass date = dateInYear(m_Block ? m_Block->missionYear : 0);
  if (msn && nation >= 0) nation = msn->msnGetNationIdAtDate(nation, &date);
  int chosen = msnSelectListItem(List(ITEM_NATION), &m_NationIds, nation);
  if (AircraftMissionClass* f = PlayerFlight()) f->m_Nation = int16_t(chosen);
}

void NetDuelPageClass::BuildTextureSets() {
  ListFieldItemClass* list = List(ITEM_TEXTURE_SET);
  AircraftMissionClass* f = PlayerFlight();
  if (!list) return;
  list->Clear();
  const int type = m_Data ? m_Data->m_AircraftType : -1;
  if (type >= 0) msnListTextureSets(list, type);
  // The set number is also the row. A number outside the list shows row 0: with three rows, set 3
  // fails the test against the count.
  list->SetSelection(f && f->m_TextureSet >= 0 && f->m_TextureSet < list->GetCount() ? f->m_TextureSet : 0);
}

void NetDuelPageClass::BuildSquadrons() {
  ListFieldItemClass* list = List(ITEM_SQUADRON);
  if (!list) return;
  list->Clear();
  for (const SquadronEntry& s : msnReadSquadrons()) list->AddString(s.displayName.c_str());
  FollowSquadronText();
}

// Looks the remembered name up in the list and stores its row as the flight's squadron. With no
// name or no match the list shows row 0, while the flight gets -1.
void NetDuelPageClass::FollowSquadronText() {
  ListFieldItemClass* list = List(ITEM_SQUADRON);
  int found = list && m_Squadron[0] ? list->FindString(m_Squadron, 0, 0) : -1;
  if (list) list->SetSelection(found >= 0 ? found : 0);
  if (AircraftMissionClass* f = PlayerFlight()) f->m_Squadron = int16_t(found);
}

// Lets the chosen paint scheme decide nation and squadron. A nation of -1 leaves the player's
// nation alone, but a squadron of -1 clears the squadron name.
void NetDuelPageClass::ApplyTextureSetNation() {
  AircraftMissionClass* f = PlayerFlight();
  if (!f || !m_Data) return;
  int nation = -1, squadron = -1;
  msnGetTextureSetNation(m_Data->m_AircraftType, f->m_TextureSet, &nation, &squadron);
  if (nation != -1) {
    if (Borrowed<MSNInterface> msn("MSN"); msn) msn->msnGetNationName(nation, m_Service, sizeof m_Service);
    SelectNation();
  }
  ListFieldItemClass* list = List(ITEM_SQUADRON);
  if (squadron == -1) {
    m_Squadron[0] = 0;
  } else if (list) {
    // The set names a squadron section: its entry in the file-ordered list.
    std::vector<SquadronEntry> all = msnReadSquadrons();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].section == squadron) {
        list->SetSelection(int(i));
        list->GetSelectedText(m_Squadron, sizeof m_Squadron);
      }
  }
  FollowSquadronText();
}

// Brings the lists in line with the host's block, on machines that do not host. Aircraft and
// nations are rebuilt after the block is read, because both depend on its year.
void NetDuelPageClass::ApplyHostBlock() {
  if (!m_Net || !m_Block) return;
  lobbyReadSessionBlock(m_Net, m_Block, int(sizeof *m_Block));
  // The name arrived as raw bytes from the network, so the last one is forced to zero before any
  // string function reads it.
  m_Block->missionMap[sizeof m_Block->missionMap - 1] = 0;
  // A change of only the year or the loadout skips the map check.
  if (!strEqual(m_Block->missionMap, m_LastMap, 0)) ValidateMap(ITEM_MAP, m_Block->missionMap);
  if (ListFieldItemClass* years = List(ITEM_YEAR)) years->SetSelection(m_Block->missionYear - m_FirstYear);
  BuildAircraft();
  BuildNations();
  if (ListFieldItemClass* loadout = List(ITEM_LOADOUT)) loadout->SetSelection(m_Block->loadout ? 1 : 0);
}

void NetDuelPageClass::ShowWarnings() {
  const int fly = CanFly();
  if (auto* button = Item<TextButtonItemClass>(ITEM_FLY, MENU_KIND_TEXT_BUTTON)) button->SetEnabled(fly);
  if (fly != m_FlyOn) shellPrintf("Netduelpage: the fly button is %s", fly ? "on" : "off");
  // Remembered so that the repeated calls from Update log a change only once; the -1 from
  // InitMenuCode makes the first call log.
  m_FlyOn = fly;
  ShowWarning(ITEM_WARNING, "Netduelpage");
}

void NetDuelPageClass::Update() {
  if (m_Flown || !m_Net) return;
  m_Net->netUpdate();
  // The flag is tested and cleared under one lock, so a mark made after the unlock is still there
  // for the next Update.
  g_Session.Lock(50);
  if (!m_Host && g_Session.m_Changed) ApplyHostBlock();
  g_Session.m_Changed = 0;
  g_Session.Unlock();
  int host = m_Net->netIsHost();
  // The host can change during a session, so the flag is read again before EnableHostItems and
  // ShowWarnings use it.
  if (host != m_Host) m_Host = host;
  EnableHostItems();
  mpShowPlayerStatusList(m_Players, 1, 1, -1);
  mpShowChatList(m_Chat, m_ChatRows, 1);
  ShowWarnings();
  HideWarningUnderInfo(ITEM_WARNING);
}

int NetDuelPageClass::InputEvent(const DeviceEventClass* event) {
  int id = 0;
  // Chat typing and the two leave buttons are dealt with in this call; only other presses come
  // back in id.
  if (LobbyInput(event, ITEM_CHAT_ENTRY, ITEM_LEAVE, ITEM_LEAVE_TOO, &id)) return 1;
  if (id == ITEM_FLY) {
    // The button is off until both checks pass and the host has started.
    if (!CanFly() || m_Flown) return 1;
    if (m_Host) {
      // This is the flag CanFly waits for on the other machines, where each player then presses
      // fly himself.
      m_Net->netSetStartFlag();
    } else if (m_Data) {
      mpValidateAircraftFiles(m_Data->m_AircraftType);
    }
    mpSetLocalPlayerValue(MP_STATUS_READY);
    // From here on Update and HandleCommand return at once, so the choices stay as they were at
    // the press.
    m_Flown = 1;
    shellPrintf("Netduelpage: flying the %s", m_AircraftType);
    return Post(0, 1);
  }
  return id > 0 ? Post(3, id) : 0;
}

void NetDuelPageClass::HandleCommand(int value) {
  if (m_Flown) return;
  ListFieldItemClass* list = List(value);
  // A row of 0 or more also proves that the list exists, so the cases that test it may use the
  // pointer.
  const int at = list ? list->GetSelection() : -1;
  switch (value) {
    case ITEM_YEAR:
      if (!m_Host || !m_Block || at < 0) break;
      // The year goes into the block before the rebuilds, which read it from there.
      m_Block->missionYear = int16_t(m_FirstYear + at);
      list->SetSelection(at);
      if (m_Net) m_Net->netSendSessionData(m_Block);
      BuildAircraft();
      BuildNations();
      break;
    case ITEM_MAP:
      if (m_Block && HostPicksMap(ITEM_MAP, m_Block->missionMap, sizeof m_Block->missionMap) && m_Net)
        m_Net->netSendSessionData(m_Block);
      break;
    case ITEM_LOADOUT:
      if (!m_Host || !m_Block || at < 0) break;
      m_Block->loadout = at;
      list->SetSelection(at);
      if (m_Net) m_Net->netSendSessionData(m_Block);
      break;
    case ITEM_AIRCRAFT: {
      const int type = SelectedAircraft();
      // Choosing the same aircraft again must not reset the texture set the player picked.
      if (!m_Data || type == m_Data->m_AircraftType) break;
      m_Data->m_AircraftType = type;
      JetbodyTypeListClass* types = msnGetAircraftClass();
      const char* n = types && type >= 0 ? types->GetName(type) : nullptr;
      strCopy(m_AircraftType, n ? n : "", sizeof m_AircraftType);
      AircraftMissionClass* f = PlayerFlight();
      if (f) {
        f->m_AircraftType = type;
        // Prefers a set that fits the flight's present nation and takes set 0 if none is found. It
        // is stored before BuildTextureSets, which selects its row from this field.
        int set = type >= 0 ? msnFindTextureSetForNation(type, f->m_Nation) : -1;
        f->m_TextureSet = int16_t(set >= 0 ? set : 0);
      }
      ShowAircraftBackground();
      BuildTextureSets();
      ApplyTextureSetNation();
      break;
    }
    case ITEM_TEXTURE_SET: {
      AircraftMissionClass* f = PlayerFlight();
      if (!f || at < 0 || at == f->m_TextureSet) break;
      f->m_TextureSet = int16_t(at);
      list->SetSelection(at);
      ApplyTextureSetNation();
      break;
    }
    case ITEM_NATION:
      msnGetSelectedNation(list, &m_NationIds, m_Service, sizeof m_Service);
      // Goes back through the name just read, so the list and the flight's nation come from the
      // same lookup as at the start.
      SelectNation();
      break;
    case ITEM_SQUADRON:
      // An empty selection clears the name, which FollowSquadronText then turns into row 0 and a
      // squadron of -1.
      if (list && list->GetSelectedText(m_Squadron, sizeof m_Squadron) <= 0) m_Squadron[0] = 0;
      FollowSquadronText();
      break;
    case ITEM_CHAT_ENTRY:
      SendChat(ITEM_CHAT_ENTRY);
      break;
    default:
      break;
  }
}

int NetDuelPageClass::ExitMenuCode() {
  if (m_Options) {
    m_Options->SetString(kPlayer, "AircraftType", m_AircraftType);
    m_Options->SetString(kPlayer, "TextureSet", m_TextureSet);
    m_Options->SetString(kPlayer, "PlayerService", m_Service);
    m_Options->SetString(kPlayer, "Squadron", m_Squadron);
    // Tests m_HostAtStart because Update can change m_Host during the session. Otherwise a block
    // filled by another host could replace this player's own hosting options.
    if (m_HostAtStart && m_Block) {
      m_Options->SetString(kHost, "MissionMap", m_Block->missionMap);
      m_Options->SetInt(kHost, "MissionYear", m_Block->missionYear);
      m_Options->SetInt(kHost, "Loadout", m_Block->loadout);
    }
  }
  // Comes after the saving, which still needs the options and the block.
  int result = CloseSession(&g_Session, {&m_NationIds, &m_AircraftIds});
  m_Data = nullptr;
  m_Block = nullptr;
  return result;
}
