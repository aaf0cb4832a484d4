/*
 * Gives the multiplayer screens their common steps: handing settings to a session, matching data
 * files with the host, reading shared blocks, showing chat, map and warnings, and leaving. The
 * shared state is the type lists: a joiner's sync may reload them from the host's copies and set a
 * flag for each, and lobbyReloadLocalTypes later uses those flags to bring the local lists back.
 * NET, MNU and TXT are passed in by the caller, while other interfaces are borrowed for the length
 * of a call.
 */
#include "NetLobby.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Borrowed.h"
#include "Dir.h"
#include "SetupLists.h"
#include "interfaces/aircraft.h"
#include "interfaces/obj.h"
#include "interfaces/weapons.h"
#include "IniFile.h"
#include "MultiplayerStatus.h"
#include "Path.h"
#include "Shell.h"
#include "interfaces/types.h"
#include "Text.h"
#include "interfaces/fmg.h"
#include "interfaces/menuitems.h"
#include "interfaces/mnu.h"
#include "interfaces/mmg.h"
#include "interfaces/net.h"
#include "interfaces/ter.h"
#include "interfaces/txt.h"
#include "List.h"

namespace {

struct Fraction {
  float r, g, b;
};
const Fraction kColours[kNetPlayerColours] = {
    {1.0f, 0.0f, 0.0f},  {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},   {1.0f, 1.0f, 0.0f},
    {0.9f, 0.0f, 0.9f},  {0.0f, 1.0f, 1.0f}, {1.0f, 0.42f, 0.0f},  {0.67f, 0.0f, 0.8f},
    {0.4f, 0.0f, 1.0f},  {1.0f, 0.77f, 0.0f}, {1.0f, 0.8f, 0.6f},  {0.8f, 0.03f, 0.38f},
    {1.0f, 0.72f, 1.0f}, {0.56f, 0.86f, 0.0f}, {1.0f, 0.6f, 0.4f}, {0.25f, 0.87f, 0.81f}};

// The position of a key is the position of its byte in the session block, so a change of order
// changes what each byte means to its reader.
const char* const kGameplayKeys[] = {"EnemySkill", "FlightModel", "WeaponEffectiveness", "Avionics",
                                     "Targeting",  "HUDDisplay",  "Landing",             "Collision",
                                     "Blackout",   "AmmoUsage",   "FuelUsage"};

}  // namespace

// Index 6 has the fractions 1.0, 0.42 and 0.0; 0.42 * 255 is 107.1, cut to 107 (0x6B), which gives
// 0xFFFF6B00. Index 20 is clamped to 15.
uint32_t lobbyPlayerColor(int index) {
  const Fraction& c = kColours[std::clamp(index, 0, kNetPlayerColours - 1)];
  // Truncated toward zero, as the colour table's bytes are.
  return 0xFF000000u | uint32_t(int(c.r * 255.0f)) << 16 | uint32_t(int(c.g * 255.0f)) << 8 |
         uint32_t(int(c.b * 255.0f));
}

void lobbySetMissionMode(int gameType) {
  Borrowed<MMGInterface> mmg("MMG");
  if (!mmg) return;
  const char* mode = gameType == int(NetGameType::Mission) ? "Netsortie" : "Netduel";
  mmg->mmgSelectMissionMode(mode);
  // The mode is read back because a refusal shows only there; it is logged and the old mode stays.
  char now[64] = "";
  mmg->mmgGetMissionMode(now, sizeof now);
  if (!strEqual(now, mode, 0)) shellPrintf("Lobby: the mission mode %s was refused, \"%s\" stays", mode, now);
}

void lobbyFillGameplayOptions(uint8_t block[12]) {
  // Cleared first, so that a block without an options file is all zeros; the eleven keys fill
  // bytes 0 to 10 and byte 11 stays 0.
  std::fill(block, block + 12, uint8_t(0));
  BorrowedOptionsIni ini;
  if (!ini.get()) return;
  for (int i = 0; i < 11; ++i) block[i] = uint8_t(ini->GetInt("GameplayOptions", kGameplayKeys[i], 0));
}

namespace {

// The type lists that were read again from the host's copies: they go back to the local files
// when the session is left.
bool g_FetchedAircraft = false, g_FetchedMissiles = false, g_FetchedBullets = false;

struct TypeLists {
  JetbodyTypeListClass* aircraft = nullptr;
  RocketunitTypeListClass* missiles = nullptr;
  GunroundTypeListClass* bullets = nullptr;
};

TypeLists typeLists(OBJInterface* obj) {
  TypeLists t;
  if (!obj) return t;
  auto of = [obj](const char* name) {
    void* list = nullptr;
    obj->objGetTypeList(obj->objGetClassID(name), &list);
    return list;
  };
  t.aircraft = static_cast<JetbodyTypeListClass*>(of("Jetbody"));
  t.missiles = static_cast<RocketunitTypeListClass*>(of("Rocketunit"));
  t.bullets = static_cast<GunroundTypeListClass*>(of("Gunround"));
  return t;
}

// A plain file name lies in the object data folder (the layer asks the host by the name relative
// to the program's folder).
std::string sharedName(const char* path, const char* dataFolder) {
  if (!path || !path[0]) return "";
  std::string p = path;
  // A path with either kind of slash is kept as it is; only a bare name gets the folder in front.
  if (p.find_first_of("/\\") == std::string::npos && dataFolder && dataFolder[0]) {
    char joined[KESH_MAX_PATH];
    p = pathCombine(dataFolder, path, joined, sizeof joined);
  }
  return p;
}

// 1 when the layer fetched the host's copy of the file.
int fetchedFromHost(NETInterface* net, const std::string& name) {
  if (name.empty()) return 0;
  int fetched = 0;
  // Both answers are needed: a file that is usable but was not fetched gives 0, and the caller
  // then keeps the list it has already loaded.
  int usable = net->netValidateFile(name.c_str(), &fetched);
  return usable && fetched;
}

}  // namespace

// The host restores its local lists, writes the aircraft list and only then reports ready; a
// joiner waits for that before it asks for files. For a joiner, 1 means that the host was ready
// and the files were checked, not that they match.
int lobbySyncObjectData(NETInterface* net, int isHost, int polls) {
  if (!net) return 0;
  Borrowed<OBJInterface> obj("OBJ");
  TypeLists lists = typeLists(obj.get());
  if (isHost) {
    // The host may have joined another session before, so lists taken from that host are replaced
    // before the aircraft list is written from them.
    lobbyReloadLocalTypes();
    setupWriteAircraftList(lists.aircraft);
    net->netSetHostReady(1);
    return 1;
  }
  // The host's ready flag comes through the pump; a host that never sets it must not hang the
  // screen, so the wait is bounded.
  int n = 0;
  // The default of 100 polls makes about ten seconds. The flag is asked for once more after the
  // loop, since it may arrive during the last wait.
  for (; n < polls && !net->netIsHostReady(); ++n) {
    net->netUpdate();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!net->netIsHostReady()) {
    shellPrintf("Lobby: the host did not get ready in %d waits", n);
    return 0;
  }
  if (Borrowed<FMGInterface> fmg("FMG"); fmg) fmg->fmgEnableCache(1);
  const char* data = obj ? obj->objGetDataDirectory() : nullptr;
  // A list is reloaded only when its file was really fetched, because a reload drops the records
  // handed out before. The flag marks the list for lobbyReloadLocalTypes.
  if (lists.aircraft && fetchedFromHost(net, sharedName(lists.aircraft->GetIniFileName(), data))) {
    lists.aircraft->Reload(-1, nullptr);
    g_FetchedAircraft = true;
  }
  if (lists.missiles && fetchedFromHost(net, sharedName(lists.missiles->GetListPath(), data))) {
    lists.missiles->Reload();
    g_FetchedMissiles = true;
  }
  if (lists.bullets && fetchedFromHost(net, sharedName(lists.bullets->GetListPath(), data))) {
    lists.bullets->Reload();
    g_FetchedBullets = true;
  }
  char path[KESH_MAX_PATH];
  setupAircraftListPath(path, sizeof path);
  int fetched = 0;
  net->netValidateFile(path, &fetched);
  return 1;
}

// Types from 1960 to 1975 and from 1970 to 9999 give 1960 to 1975, as the open end is skipped; a
// startLimit of 1965 then makes it 1965 to 1975. Types without a cockpit do not count, and a type
// with export availability is taken by its export end.
void lobbyYearRange(JetbodyTypeListClass* types, int startLimit, int endLimit, int* firstOut, int* lastOut) {
  constexpr int kOpen = 9999;
  int first = 0, last = 0;
  for (int i = 0, n = types ? types->GetCount() : 0; i < n; ++i) {
    AircraftTypeInfo* info = nullptr;
    if (!types->HasCockpit(i) || !types->GetType(i, &info) || !info) continue;
    const TypeMissionDataClass& m = info->mission;
    const int start = m.serviceStart.m_Year;
    const int end = m.exportAvailability > 0 ? m.exportEnd.m_Year : m.serviceEnd.m_Year;
    if (start > 0 && (first == 0 || start < first)) first = start;
    if (end > 0 && end < kOpen && end > last) last = end;
  }
  if (startLimit > 0 && first < startLimit) first = startLimit;
  // When no type names an end year, last is still 0 and the limit itself becomes the end.
  if (endLimit > 0 && (last == 0 || last > endLimit)) last = endLimit;
  // Limits can cross the range: types ending in 1975 with a startLimit of 1990 give the single
  // year 1990.
  if (last < first) last = first;
  *firstOut = first;
  *lastOut = last;
}

void lobbyReloadLocalTypes() {
  Borrowed<FMGInterface> fmg("FMG");
  // The cache goes off before the early return below, so this happens even when no list was
  // fetched.
  if (fmg) fmg->fmgEnableCache(0);
  // Only lists read from the host's copies are read again: a rebuilt list drops every record
  // handed out before, and the local ones are still current.
  if (!g_FetchedAircraft && !g_FetchedMissiles && !g_FetchedBullets) return;
  Borrowed<OBJInterface> obj("OBJ");
  TypeLists lists = typeLists(obj.get());
  const char* folder = obj ? obj->objGetDataDirectory() : nullptr;
  // The lists are reloaded with the data folder as the current directory; pushed records whether
  // there is a directory to pop afterwards.
  bool pushed = folder && folder[0] && dirPush();
  if (pushed) dirChange(folder);
  if (g_FetchedAircraft && lists.aircraft) lists.aircraft->Reload(-1, nullptr);
  if (g_FetchedMissiles && lists.missiles) lists.missiles->Reload();
  if (g_FetchedBullets && lists.bullets) lists.bullets->Reload();
  if (pushed) dirPop();
  g_FetchedAircraft = g_FetchedMissiles = g_FetchedBullets = false;
}

int lobbyLeaveSession(NETInterface* net, MNUInterface* mnu, int lobbyLaunched) {
  if (net) net->netLeaveSession();
  if (!mnu) return 0;
  if (lobbyLaunched) {
    mnu->mnuPostMessage(0, 2);
    return 1;
  }
  // The local lists are back before the message that changes the screen is posted; a game launched
  // from a lobby program ends its menus instead and skips this.
  lobbyReloadLocalTypes();
  mnu->mnuPostMessage(4, 0);
  return 1;
}

void lobbyPushNavigation(MNUInterface* mnu, IniFileClass* ini) {
  if (!mnu) return;
  mnu->mnuSetRememberMenu(0);
  mnu->mnuClearHistory();
  // The old history is dropped and the new one pushed from the far end: the main menu first, the
  // connect screen last, so that going back meets the connect screen first.
  for (const char* key : {"MainMenu", "ConnectScreen"}) {
    char screen[260] = "";
    if (ini) ini->GetString("Navigation", key, "", screen, sizeof screen);
    mnu->mnuPushHistory(screen);
  }
}

int lobbyTypeIntoChat(MNUInterface* mnu, TXTInterface* txt, const DeviceEventClass* event, int entryId) {
  // When the entry already has the focus the key is left to the menu's usual handling, and 0 tells
  // the caller to go on with it.
  if (!mnu || !txt || !event || !txt->txtIsCharacterKey(event) || mnu->mnuGetFocusItem() == entryId) return 0;
  mnu->mnuSetFocusItem(entryId);
  void* entry = nullptr;
  if (mnu->mnuGetItemInterface(entryId, MENU_KIND_SELECTABLE, &entry) && entry)
    static_cast<SelectableItemClass*>(entry)->InputEvent(event);
  return 1;
}

void lobbySendChatEntry(NETInterface* net, EditFieldItemClass* entry, TextAreaItemClass* area, int rows) {
  if (!entry) return;
  char text[260] = "";
  // The text is copied out before the entry is emptied; an empty line is not sent.
  entry->GetText(text, sizeof text);
  entry->Clear();
  if (!text[0] || !net) return;
  net->netSendChatMessage(text, -1, -1);
  mpShowChatList(area, rows, 0);
}

const char* joinErrorDefine(int status) {
  switch (NetConnectStatus(status)) {
    case NetConnectStatus::NotFound:
      return "TXT_MENU_ERR_NOT_FOUND";
    case NetConnectStatus::Launched:
      return "TXT_MENU_ERR_CLOSED";
    case NetConnectStatus::Full:
      return "TXT_MENU_ERR_FULL";
    case NetConnectStatus::PasswordRefused:
      return "TXT_MENU_ERR_PASSWORD";
    default:
      return "TXT_MENU_ERR_OTHER";
  }
}

// exchange returns the old value, so 0 means that the lock was free and is now held. It is not
// recursive: calling Mark or Lock while holding it would wait forever.
void LobbySessionFlag::Lock(int sleepMs) {
  while (m_Word.exchange(1)) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
}

void lobbyReadSessionBlock(NETInterface* net, void* block, int size) {
  if (!net || !block || size <= 0) return;
  // The layer copies out the block of the length the host set; the room is the largest block.
  std::vector<uint8_t> room(std::max(8192, size));
  net->netGetSessionData(room.data());
  std::memcpy(block, room.data(), size_t(size));
}

int lobbyShowHostMap(ListFieldItemClass* list, ListClass* ids, const char* map) {
  const int valid = ValidateTerrain(map);
  if (valid) {
    SelectTerrain(list, ids, map);
  } else if (list) {
    char shown[300];
    std::snprintf(shown, sizeof shown, "*%s*", map);
    int at = list->FindString(shown, 0, 0);
    if (at < 0) {
      list->AddString(shown);
      // The id is added along with the row to keep ids and rows in step; -1 marks a map that
      // cannot be picked by its id.
      setupAppendId(ids, -1);
      at = list->GetCount() - 1;
    }
    list->SetSelection(at);
  }
  return valid;
}

void lobbyFillYears(ListFieldItemClass* list, int first, int last) {
  if (!list) return;
  list->Clear();
  char year[16];
  for (int y = first; y <= last; ++y) {
    std::snprintf(year, sizeof year, "%d", y);
    list->AddString(year);
  }
}

// The aircraft check comes first: with both checks failed the code is 1, and the map is looked at
// only when the aircraft are valid. Code and text change together, so a repeated call with the
// same result neither logs nor touches the item.
void lobbyShowWarning(StaticTextItemClass* item, TXTInterface* txt, int mapValid, int aircraftValid, const char* map,
                      LobbyWarning* state, const char* who) {
  if (mapValid && aircraftValid) {
    if (state->shown && item) item->SetActive(0);
    state->shown = 0;
    // Resetting the code lets the same warning appear again if the data becomes invalid later.
    state->code = -1;
    return;
  }
  int code = 1;
  const char* define = "TXT_MENU_AIRCRAFT_INVALID";
  if (aircraftValid) {
    Borrowed<TERInterface> ter("TER");
    // This selects the terrain as well as testing for it, and runs on each call while only the map
    // is invalid, even if the code has not changed.
    const bool installed = ter && ter->terSelectTerrain(map);
    code = installed ? 2 : 3;
    define = installed ? "TXT_MENU_MAP_INVALID" : "TXT_MENU_MAP_NOT_INSTALLED";
  }
  if (code == state->code) return;
  state->code = code;
  char text[512] = "";
  if (txt) txt->txtCopyText("MenuText.str", define, text, sizeof text);
  shellPrintf("%s: warning %d (%s)", who, code, define);
  if (item) {
    // Without a text the define itself is shown, so the warning is never blank.
    item->SetText(text[0] ? text : define);
    item->SetActive(1);
  }
  state->shown = 1;
}
