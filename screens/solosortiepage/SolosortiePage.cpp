/*
 * Runs the single-mission screen, which has one page for making a new mission and one for flying a
 * saved one. Choices come from the options file into a parameter block or a picked file name, are
 * shown in lists, are read back when a page is left, and return to the options file on exit. The
 * start button asks the page in view to prepare or load its mission, and the screen moves on only
 * if the mission then held by the mission module has a player flight. Lists filled from types or
 * maps keep a parallel list of ids, so rows and ids must be built and read together.
 */
#include "SolosortiePage.h"

#include <cstdio>
#include <cstring>

#include "Borrowed.h"
#include "Dir.h"
#include "IniFile.h"
#include "MissionGlobals.h"
#include "MissionIni.h"
#include "Path.h"
#include "PickLists.h"
#include "SetupLists.h"
#include "Shell.h"
#include "Text.h"
#include "TextFormat.h"
#include "interfaces/aircraft.h"
#include "interfaces/menuitems.h"
#include "interfaces/mmg.h"
#include "interfaces/msn.h"
#include "interfaces/ter.h"
#include "interfaces/txt.h"
#include "interfaces/types.h"

namespace {

constexpr const char* kSection = "Solosortie";

// The position is the mission type number used in the header, in the type flags and in the text
// names, so the order matters: STRIKE is 4 and RECON is 11.
const char* const kMissionTypes[] = {"SWEEP", "CAP", "INTERCEPT", "ESCORT", "STRIKE", "CAS", "SEAD",
                                     "ARMED_RECON", "ANTI_SHIP", "ANTI_SUB", "FAC", "RECON", "TRANSPORT",
                                     "AIR_ASSAULT", "TRANSFER", "TRAINING", "SCRIPTED", "BALLOON_BUSTING",
                                     "BALLOON_DEFENSE", "PRECISION_STRIKE", "SPECIAL_ATTACK"};
// The position is both the list row and the value in the parameter block. Row 0 is RANDOM here and
// in the next two tables, which makes it the result for a missing or unknown word.
const char* const kTimes[] = {"RANDOM", "DAWN", "MORNING", "NOON", "AFTERNOON", "EVENING", "DUSK", "NIGHT"};
// Word 5 is this screen's own spelling: only the options file sees it.
const char* const kWeathers[] = {"RANDOM", "CLEAR", "SCATTERED", "BROKEN", "OVERCAST", "INCREMENT"};
const char* const kActivities[] = {"RANDOM", "LIGHT", "NORMAL", "HEAVY"};

struct Table {
  const char* const* words;
  int count;
};
// Subscripted by the SOLO_ constants, so the rows must keep their order. The counts bound the
// searches and have to match the arrays.
const Table kTables[] = {{kMissionTypes, 21}, {kTimes, 8}, {kWeathers, 6}, {kActivities, 4}};

// Without an options file, or with a word the table lacks, the result is index 0: SWEEP for the
// mission type and RANDOM for the others.
int readWord(IniFileClass* ini, const char* key, int table) {
  char word[64] = "";
  if (ini) ini->GetString(kSection, key, "", word, sizeof word);
  return soloWordIndex(table, word);
}

// soloWord limits the index, so an index past the end is stored as the last word of its table.
void writeWord(IniFileClass* ini, const char* key, int table, int index) {
  if (ini) ini->SetString(kSection, key, soloWord(table, index));
}

template <class T>
T* subItem(SubMenuItemClass* sub, int id, int kind) {
  void* out = nullptr;
  if (!sub || !sub->GetItemInterface(id, kind, &out)) return nullptr;
  return static_cast<T*>(out);
}

// A text of the table for i, else the word itself.
std::string choiceText(TXTInterface* txt, const char* table, const char* pattern, int i, const char* word) {
  char define[64], text[256] = "";
  snprintf(define, sizeof define, pattern, i);
  if (txt) txt->txtCopyText(table, define, text, sizeof text);
  return text[0] ? text : word;
}

// The log gets the English sentence even when the box shows a translated one. If the text table
// has no entry, the box uses the English too.
void messageBox(MNUInterface* mnu, const char* define, const char* english) {
  char text[512] = "";
  Borrowed<TXTInterface> txt("TXT");
  if (txt.get()) txt->txtCopyText("MenuText.str", define, text, sizeof text);
  shellPrintf("Solosortiepage: %s", english);
  if (mnu) mnu->mnuMessageBox(text[0] ? text : english, 2);
}

// A damaged mission's line in the list.
std::string damagedText(const char* title) {
  // The finished line also serves as a key: StoreSelection compares the selected text with it to
  // recognise a damaged mission. It must therefore be listed exactly as returned.
  char text[512] = "";
  Borrowed<TXTInterface> txt("TXT");
  if (txt.get()) txt->txtCopyText("MenuText.str", "TXT_MENU_MISSION_DAMAGED_ENTRY", text, sizeof text);
  char shown[KESH_MAX_PATH + 64];
  strFormatChecked(shown, sizeof shown, text[0] ? text : "%s (damaged)", "s", title);
  return shown;
}

// 1 when the mission the mode holds has a player flight.
int hasPlayerFlight() {
  Borrowed<MSNInterface> msn("MSN");
  MissionDataClass* data = nullptr;
  if (msn.get()) msn->msnGetMissionData(&data);
  // The index must lie inside the flight list. A mission without data, with index -1, or with an
  // index equal to the flight count has no player flight.
  return data && data->m_PlayerFlight >= 0 && data->m_PlayerFlight < data->m_Flights.GetCount();
}

}  // namespace

// The comparison is exact, including case: "DAWN" in the time table gives 1, while "dawn" gives 0.
// An unknown table or a null word also gives 0.
int soloWordIndex(int table, const char* word) {
  if (table < 0 || table > 3 || !word) return 0;
  for (int i = 0; i < kTables[table].count; ++i)
    if (!std::strcmp(kTables[table].words[i], word)) return i;
  return 0;
}

// The index is limited to the table, so weather 9 gives the last word, number 5. An unknown table
// gives an empty string, not null.
const char* soloWord(int table, int index) {
  if (table < 0 || table > 3) return "";
  int n = kTables[table].count;
  return kTables[table].words[index < 0 ? 0 : (index >= n ? n - 1 : index)];
}

bool soloOffersMissionType(int type) { return (type >= 0 && type <= 8) || type == 11; }

// Works out the years a new mission may be set in from the aircraft's service and export years and
// the two limits from the options. A year of 0 means unknown or open. The limits narrow the range
// but leave it at least about five years wide, even where that passes a limit.
void soloYearRange(int start, int end, int exportAvailability, int exportStart, int exportEnd, int startLimit,
                   int endLimit, int* firstOut, int* lastOut) {
  int first = start, last = end;
  // Export years can only widen the range: service 1960 to 1970 with export 1965 to 1985 becomes
  // 1960 to 1985.
  if (exportAvailability > 0) {
    first = first < exportStart ? first : exportStart;
    last = last > exportEnd ? last : exportEnd;
  }
  if (first == 0) {
    if (last == 0) {
      first = startLimit;
      last = endLimit;
    } else {
      // With only a last year known, the range opens at the start limit or five years before the
      // end, whichever is earlier: last 1953 and limit 1950 give 1948.
      first = last - 5 < startLimit ? last - 5 : startLimit;
    }
  }
  // The mirror case: a first year of 1978 with an end limit of 1980 gives 1983, while a first year
  // of 1960 gives 1980.
  if (first != 0 && last == 0) last = first + 5 > endLimit ? first + 5 : endLimit;
  if (startLimit != 0 && first < startLimit) {
    // The start limit applies unless it would leave less than five years. With limit 1950, 1940 to
    // 1970 starts in 1950, but 1940 to 1952 starts in 1947.
    int m = first > last - 5 ? first : last - 5;
    first = startLimit < m ? startLimit : m;
  }
  if (endLimit != 0 && last > endLimit) {
    // The same rule at the other end: with limit 1980, 1960 to 2000 ends in 1980, but 1978 to 2000
    // ends in 1983.
    int m = first + 5 < last ? first + 5 : last;
    last = endLimit > m ? endLimit : m;
  }
  *firstOut = first;
  *lastOut = last;
}

// ---- the new-mission page ----------------------------------------------------------------------

int NewMissionPageClass::AircraftIndex() const {
  JetbodyTypeListClass* types = msnGetAircraftClass();
  return types ? types->FindIndex(m_Block.header.m_AircraftType) : -1;
}

// Loads the stored choices into the block first, then fills the lists, and sets the selections
// last. The year and mission type lists depend on the aircraft name in the block, so that name
// must be settled before they are built.
void NewMissionPageClass::Init(MNUInterface* mnu, int subMenuId) {
  ScreenPageClass::Init(mnu, subMenuId);
  JetbodyTypeListClass* types = msnGetAircraftClass();
  g_Mission.aircraftTypes = types;
  Borrowed<TERInterface> ter("TER");
  Borrowed<TXTInterface> txt("TXT");
  IniFileClass* ini = m_Options;
  SoloParameterBlock& b = m_Block;
  // Starts from an empty block, so nothing from an earlier visit to the screen carries over.
  b = SoloParameterBlock{};
  b.header.m_Mode = 1;
  char text[KESH_MAX_PATH] = "";
  if (ini) ini->GetString(kSection, "AircraftType", "", text, sizeof text);
  // A stored type that no longer exists is replaced by the first known one; the map below is
  // treated the same way.
  if (types && types->FindIndex(text) == -1 && types->GetName(0)) strCopy(text, types->GetName(0), sizeof text);
  strCopy(b.header.m_AircraftType, text, sizeof b.header.m_AircraftType);
  strUpper(b.header.m_AircraftType);
  text[0] = 0;
  if (ini) ini->GetString(kSection, "MissionMap", "", text, sizeof text);
  if (ter.get() && ter->terFindTerrain(text) == -1 && ter->terGetTerrainName(0)) strCopy(text, ter->terGetTerrainName(0), sizeof text);
  strCopy(b.header.m_MissionMap, text, sizeof b.header.m_MissionMap);
  strUpper(b.header.m_MissionMap);
  b.header.m_PlayerNationId = -1;
  m_Year = ini ? ini->GetInt(kSection, "MissionYear", 0) : 0;
  b.header.m_StartDate.m_Year = m_Year;
  b.header.m_StartDate.m_Month = 0;
  b.header.m_StartDate.m_Day = 0;
  b.header.m_MissionType = static_cast<int16_t>(readWord(ini, "MissionType", SOLO_MISSION_TYPE));
  b.timeOfDay = readWord(ini, "MissionTime", SOLO_TIME);
  b.weather = readWord(ini, "MissionWeather", SOLO_WEATHER);
  b.airActivity = readWord(ini, "AirActivity", SOLO_ACTIVITY);
  b.airDefenseActivity = readWord(ini, "AirDefenseActivity", SOLO_ACTIVITY);

  if (auto* list = Item<ListFieldItemClass>(2, MENU_KIND_LIST_FIELD)) {
    // The visible list and m_Aircraft are cleared and filled together, because row n of the one is
    // identified by entry n of the other.
    list->Clear();
    m_Aircraft.RemoveAll();
    msnListAircraftTypes(list, &m_Aircraft, 1, DateClass{}, -1);
  }
  if (auto* list = Item<ListFieldItemClass>(4, MENU_KIND_LIST_FIELD)) {
    list->Clear();
    m_Maps.RemoveAll();
    ListTerrains(list, &m_Maps, 0);
  }
  BuildYears();
  BuildMissionTypes();
  struct Fill {
    int item, count;
    const char *table, *pattern;
    int table2;
  } fills[] = {{5, 8, "MissionTime.str", "TXT_MENU_MISSION_TIME_%d", SOLO_TIME},
               {6, 6, "MissionWeather.str", "TXT_MENU_WEATHER_%d", SOLO_WEATHER},
               {7, 4, "ActivityLevel.str", "TXT_MENU_ACTIVITY_LEVEL_%d", SOLO_ACTIVITY},
               {8, 4, "ActivityLevel.str", "TXT_MENU_ACTIVITY_LEVEL_%d", SOLO_ACTIVITY}};
  // These four lists hold all their words in table order, so a row number is the stored value
  // itself and needs no id list.
  for (const Fill& f : fills)
    if (auto* list = Item<ListFieldItemClass>(f.item, MENU_KIND_LIST_FIELD)) {
      list->Clear();
      for (int i = 0; i < f.count; ++i)
        list->InsertString(choiceText(txt.get(), f.table, f.pattern, i, soloWord(f.table2, i)).c_str(), i);
    }
  if (auto* list = Item<ListFieldItemClass>(2, MENU_KIND_LIST_FIELD)) {
    // The list need not hold every type, so the type's index has to be turned into a row. A type
    // that is not listed falls back to row 0.
    int at = setupFindId(&m_Aircraft, AircraftIndex());
    list->SetSelection(at < 0 ? 0 : at);
  }
  SelectTerrain(Item<ListFieldItemClass>(4, MENU_KIND_LIST_FIELD), &m_Maps, b.header.m_MissionMap);
  // The order must match items 5 to 8, as in ReadBack.
  const int values[] = {b.timeOfDay, b.weather, b.airActivity, b.airDefenseActivity};
  for (int i = 0; i < 4; ++i)
    if (auto* list = Item<ListFieldItemClass>(5 + i, MENU_KIND_LIST_FIELD)) list->SetSelection(values[i]);
  if (m_Aircraft.GetCount() == 0 || m_Maps.GetCount() == 0)
    shellPrintf("Solosortiepage: no flyable aircraft type or no terrain; a new mission cannot start");
}

// Rebuilds the year list for the aircraft in the block and moves the chosen year into the new
// range. m_First has to stay the year of row 0, since ReadBack adds it to the selected row.
void NewMissionPageClass::BuildYears() {
  int start = 0, end = 0, exportOn = 0, exportStart = 0, exportEnd = 0;
  JetbodyTypeListClass* types = msnGetAircraftClass();
  AircraftTypeInfo* info = nullptr;
  if (types && types->GetType(AircraftIndex(), &info) && info) {
    start = info->mission.serviceStart.m_Year;
    end = info->mission.serviceEnd.m_Year;
    // An open service end is no last year.
    if (end >= 9999) end = 0;
    exportOn = info->mission.exportAvailability;
    exportStart = info->mission.exportStart.m_Year;
    exportEnd = info->mission.exportEnd.m_Year >= 9999 ? 0 : info->mission.exportEnd.m_Year;
  }
  int startLimit = m_Options ? m_Options->GetInt(kSection, "StartYear", 0) : 0;
  int endLimit = m_Options ? m_Options->GetInt(kSection, "EndYear", 0) : 0;
  soloYearRange(start, end, exportOn, exportStart, exportEnd, startLimit, endLimit, &m_First, &m_Last);
  auto* list = Item<ListFieldItemClass>(1, MENU_KIND_LIST_FIELD);
  if (!list) return;
  list->Clear();
  char year[16];
  // Stops after 10000 rows, which bounds the list if the range starts at 0 or is otherwise very
  // wide.
  for (int y = m_First; y <= m_Last && y - m_First < 10000; ++y) {
    snprintf(year, sizeof year, "%d", y);
    list->AddString(year);
  }
  // A later year is kept but held to the last one: with 1960 to 1968, 1970 becomes 1968, row 8. A
  // year at or before the first takes row 0, which also covers a missing stored year of 0.
  if (m_First < m_Year) {
    m_Year = m_Year < m_Last ? m_Year : m_Last;
    list->SetSelection(m_Year - m_First);
  } else {
    m_Year = m_First;
    list->SetSelection(0);
  }
  m_Block.header.m_StartDate.m_Year = m_Year;
}

// Lists the types that the screen offers and the current aircraft can fly. Only the list selection
// is set here; the block takes the type at the next ReadBack.
void NewMissionPageClass::BuildMissionTypes() {
  auto* list = Item<ListFieldItemClass>(3, MENU_KIND_LIST_FIELD);
  JetbodyTypeListClass* types = msnGetAircraftClass();
  const int aircraft = AircraftIndex();
  m_Types.RemoveAll();
  if (list) list->Clear();
  // The ids are collected first and the texts added from them, so m_Types and the visible rows
  // agree. Without a known aircraft both stay empty.
  for (int i = 0; i <= 20; ++i)
    if (soloOffersMissionType(i) && types && aircraft >= 0 && types->TestTypeFlag(aircraft, i, 0)) setupAppendId(&m_Types, i);
  Borrowed<TXTInterface> txt("TXT");
  for (int n = 0; n < m_Types.GetCount() && list; ++n) {
    int type = setupIdAt(&m_Types, n);
    const char* text = txt.get() ? txt->txtGetTextByIndex("MissionType.str", type) : nullptr;
    list->InsertString(text ? text : soloWord(SOLO_MISSION_TYPE, type), n);
  }
  // The earlier type stays selected if this aircraft has it. Otherwise the first offered type that
  // passes the flag test with a last argument of 1 is chosen, and failing that, row 0.
  int at = setupFindId(&m_Types, m_Block.header.m_MissionType);
  for (int i = 0; i <= 20 && at < 0; ++i)
    if (soloOffersMissionType(i) && types && aircraft >= 0 && types->TestTypeFlag(aircraft, i, 1)) at = setupFindId(&m_Types, i);
  if (list) list->SetSelection(at < 0 ? 0 : at);
}

// Copies the list selections into the block. It depends on m_Types, m_Maps, m_Aircraft and m_First
// still describing the rows on show, so it must run before any of them is rebuilt.
void NewMissionPageClass::ReadBack() {
  SoloParameterBlock& b = m_Block;
  msnGetSelectedAircraftType(Item<ListFieldItemClass>(2, MENU_KIND_LIST_FIELD), &m_Aircraft, b.header.m_AircraftType,
                             sizeof b.header.m_AircraftType);
  strUpper(b.header.m_AircraftType);
  auto* typeList = Item<ListFieldItemClass>(3, MENU_KIND_LIST_FIELD);
  // A row is not a type number: if the aircraft lacks type 1, row 1 may stand for type 2. No
  // selection stores type 0.
  int type = typeList ? setupIdAt(&m_Types, typeList->GetSelection()) : -1;
  b.header.m_MissionType = static_cast<int16_t>(type < 0 ? 0 : type);
  // Row 8 with a first year of 1960 is 1968. Without a selection the year already held stays.
  if (auto* years = Item<ListFieldItemClass>(1, MENU_KIND_LIST_FIELD); years && years->GetSelection() >= 0)
    m_Year = years->GetSelection() + m_First;
  b.header.m_StartDate.m_Year = m_Year;
  char map[KESH_MAX_PATH] = "";
  if (GetSelectedTerrain(Item<ListFieldItemClass>(4, MENU_KIND_LIST_FIELD), &m_Maps, map, sizeof map) >= 0) {
    strCopy(b.header.m_MissionMap, map, sizeof b.header.m_MissionMap);
    strUpper(b.header.m_MissionMap);
  }
  // The same order as items 5 to 8. A list without a selection leaves its value alone.
  int32_t* values[] = {&b.timeOfDay, &b.weather, &b.airActivity, &b.airDefenseActivity};
  for (int i = 0; i < 4; ++i)
    if (auto* list = Item<ListFieldItemClass>(5 + i, MENU_KIND_LIST_FIELD); list && list->GetSelection() >= 0)
      *values[i] = list->GetSelection();
}

// Saves what the block holds and does not look at the lists, so the last choices count only if
// ReadBack has run, as it does in Deactivate and Prepare.
void NewMissionPageClass::Exit() {
  m_Aircraft.RemoveAll();
  m_Types.RemoveAll();
  m_Maps.RemoveAll();
  IniFileClass* ini = m_Options;
  if (!ini) return;
  ini->SetString(kSection, "AircraftType", m_Block.header.m_AircraftType);
  ini->SetString(kSection, "MissionMap", m_Block.header.m_MissionMap);
  ini->SetInt(kSection, "MissionYear", m_Year);
  writeWord(ini, "MissionType", SOLO_MISSION_TYPE, m_Block.header.m_MissionType);
  writeWord(ini, "MissionTime", SOLO_TIME, m_Block.timeOfDay);
  writeWord(ini, "MissionWeather", SOLO_WEATHER, m_Block.weather);
  writeWord(ini, "AirActivity", SOLO_ACTIVITY, m_Block.airActivity);
  writeWord(ini, "AirDefenseActivity", SOLO_ACTIVITY, m_Block.airDefenseActivity);
}

void NewMissionPageClass::Activate() {
  // Item 5 belongs to the screen and is shared by both pages, so the page coming into view sets it
  // to suit its own state.
  if (auto* start = ScreenItem<MenuItemClass>(5, MENU_KIND_ITEM))
    start->SetEnabled(m_Aircraft.GetCount() > 0 && m_Maps.GetCount() > 0 ? 1 : 0);
  ScreenPageClass::Activate();
}

void NewMissionPageClass::Deactivate() {
  ReadBack();
  ScreenPageClass::Deactivate();
}

void NewMissionPageClass::HandleCommand(int value) {
  if (value == 2) {
    // Reads the new aircraft, and also the type and year, while the old rows are still there. The
    // two lists are then rebuilt for that aircraft.
    ReadBack();
    BuildMissionTypes();
    BuildYears();
  } else if (value == 100) {
    Prepare();
  }
}

int NewMissionPageClass::Prepare() {
  ReadBack();
  // The start button is already disabled in this case, but command 100 reaches this method without
  // it, so the player is told here.
  if (m_Aircraft.GetCount() == 0 || m_Maps.GetCount() == 0) {
    messageBox(Mnu(), "TXT_MENU_NO_FLYABLE", "There is no aircraft type to fly or no map to fly over.");
    return 0;
  }
  Borrowed<MSNInterface> msn("MSN");
  if (!msn.get()) return 0;
  // The block is passed through the general mode type, so its layout has to agree with what the
  // mission module reads from it. Success is judged afterwards by the player flight, not by a
  // result of this call.
  msn->msnPrepareMission(reinterpret_cast<ModeParameterBlock*>(&m_Block));
  if (hasPlayerFlight()) return 1;
  messageBox(Mnu(), "TXT_MENU_NO_PLAYER_FLIGHT", "No mission could be made for these choices.");
  return 0;
}

// ---- the saved-mission page ----------------------------------------------------------------------

void SavedMissionPageClass::Init(MNUInterface* mnu, int subMenuId) {
  // Lists the saved missions that can be shown and picks the one flown last. A file is left out
  // when its header cannot be read or its aircraft or map is unknown; one with a problem in its
  // contents is listed as damaged, with the reason kept for ShowHeader.
  ScreenPageClass::Init(mnu, subMenuId);
  Borrowed<MMGInterface> mmg("MMG");
  Borrowed<MSNInterface> msn("MSN");
  Borrowed<TERInterface> ter("TER");
  JetbodyTypeListClass* types = msnGetAircraftClass();
  char folder[KESH_MAX_PATH] = "";
  if (mmg.get()) mmg->mmgGetMissionsDirectory(folder, sizeof folder);
  // The files are read by bare name, so the work is done inside the missions folder. The old
  // folder is restored at the end, and only if it was really saved here.
  bool pushed = dirPush() != 0;
  if (pushed) dirChange(folder);
  auto* list = Item<ListFieldItemClass>(2, MENU_KIND_LIST_FIELD);
  if (list) list->Clear();
  m_Listed = false;
  m_HeaderShown = false;
  m_Damaged.clear();
  m_Problem.clear();
  int n = fileCount("*.MSN");
  if (n > 0 && msn.get()) {
    // Room for the longest possible path for each file counted.
    StringBufferClass names(n * KESH_MAX_PATH);
    fileList(&names, "*.MSN", 1);
    for (names.Rewind(); names.HasMore(); names.Next()) {
      std::string file = std::string(names.GetCurrent()) + ".MSN";
      MissionHeaderClass header{};
      if (!msn->msnReadMissionHeader(file.c_str(), &header)) continue;
      if (!types || types->FindIndex(header.m_AircraftType) == -1 || !ter.get() || ter->terFindTerrain(header.m_MissionMap) == -1)
        continue;
      IniFileClass ini(file.c_str(), 0, 0, MISSION_INI_SPARE);
      if (const char* problem = msnMissionFileProblem(&ini)) {
        m_Damaged.emplace_back(damagedText(names.GetCurrent()), problem);
        continue;
      }
      if (list) list->AddString(names.GetCurrent());
      m_Listed = true;
    }
  }
  // After the sound ones, so that a damaged mission is never the one picked by default.
  for (const auto& [shown, problem] : m_Damaged) {
    shellPrintf("Solosortiepage: the mission %s is not flown: %s.", shown.c_str(), problem.c_str());
    if (list) list->AddString(shown.c_str());
    m_Listed = true;
  }
  if (m_Listed && list) {
    list->SetSelection(0);
    char first[KESH_MAX_PATH] = "";
    list->GetSelectedText(first, sizeof first);
    // The first row serves when no file name is stored. If the stored mission is no longer listed,
    // row 0 is selected below and StoreSelection replaces the name, so m_Picked matches the
    // selection.
    std::string fallback = std::string(first) + ".MSN";
    if (m_Options) m_Options->GetString(kSection, "LoadMissionFilename", fallback.c_str(), m_Picked, sizeof m_Picked);
    else strCopy(m_Picked, fallback.c_str(), sizeof m_Picked);
    char title[KESH_MAX_PATH];
    pathStripExtension(m_Picked, title, sizeof title);
    int at = list->FindString(title, -1, 0);
    list->SetSelection(at < 0 ? 0 : at);
    StoreSelection();
    ShowHeader();
  } else {
    // With nothing to list, a single disabled row says so. m_Listed stays false, which keeps
    // StoreSelection and Load from taking that text for a file name.
    m_HeaderShown = false;
    Borrowed<TXTInterface> txt("TXT");
    const char* none = txt.get() ? txt->txtGetTextByIndex("MenuText.str", 30) : nullptr;
    if (list) {
      list->AddString(none ? none : "No saved missions");
      list->SetEnabled(0);
      list->SetSelection(0);
    }
    m_Picked[0] = 0;
  }
  if (pushed) dirPop();
}

// Turns the selected row into either a file name or a problem text. A damaged mission leaves
// m_Picked empty, so neither Load nor Exit can use it.
void SavedMissionPageClass::StoreSelection() {
  if (!m_Listed) return;
  auto* list = Item<ListFieldItemClass>(2, MENU_KIND_LIST_FIELD);
  char name[KESH_MAX_PATH] = "";
  // The four characters held back leave room for ".MSN".
  if (list && list->GetSelectedText(name, sizeof name - 4)) {
    m_Problem.clear();
    for (const auto& [shown, problem] : m_Damaged)
      if (shown == name) m_Problem = problem;
    std::string file = m_Problem.empty() ? std::string(name) + ".MSN" : std::string();
    strCopy(m_Picked, file.c_str(), sizeof m_Picked);
  }
}

void SavedMissionPageClass::ShowHeader() {
  if (m_Listed && !m_Problem.empty()) {
    // A damaged mission shows why in place of its header, and cannot be started.
    m_Header = MissionHeaderClass{};
    for (int id : {1, 3, 5})
      if (auto* t = Item<StaticTextItemClass>(id, MENU_KIND_STATIC_TEXT)) t->SetText("");
    // Item 4 normally shows the mission type and here carries the reason, with the other three
    // fields blanked.
    if (auto* t = Item<StaticTextItemClass>(4, MENU_KIND_STATIC_TEXT)) t->SetText(m_Problem.c_str());
    m_HeaderShown = false;
  } else if (m_Listed) {
    m_Header = MissionHeaderClass{};
    Borrowed<MSNInterface> msn("MSN");
    Borrowed<TXTInterface> txt("TXT");
    Borrowed<TERInterface> ter("TER");
    if (msn.get()) msn->msnReadMissionHeader(m_Picked, &m_Header);
    JetbodyTypeListClass* types = msnGetAircraftClass();
    // An aircraft, type or map without a display text must not pass null to SetText: the aircraft
    // and the map show nothing, and the type falls back to its table word.
    const char* full = types ? types->GetFullName(types->FindIndex(m_Header.m_AircraftType)) : nullptr;
    if (auto* t = Item<StaticTextItemClass>(3, MENU_KIND_STATIC_TEXT)) t->SetText(full ? full : "");
    char text[256] = "";
    if (txt.get()) txt->txtFormatDate(&m_Header.m_StartDate, text, sizeof text, 4);
    if (auto* t = Item<StaticTextItemClass>(1, MENU_KIND_STATIC_TEXT)) t->SetText(text);
    text[0] = 0;
    char define[64];
    snprintf(define, sizeof define, "TXT_MENU_MISSION_TYPE_%d", m_Header.m_MissionType);
    if (txt.get()) txt->txtCopyText("MissionType.str", define, text, sizeof text);
    if (auto* t = Item<StaticTextItemClass>(4, MENU_KIND_STATIC_TEXT)) t->SetText(text[0] ? text : soloWord(SOLO_MISSION_TYPE, m_Header.m_MissionType));
    const char* map = ter.get() ? ter->terGetTerrainDisplayName(ter->terFindTerrain(m_Header.m_MissionMap)) : nullptr;
    if (auto* t = Item<StaticTextItemClass>(5, MENU_KIND_STATIC_TEXT)) t->SetText(map ? map : "");
    m_HeaderShown = true;
  }
  // Only on the page in view: the page opens with its sub-menu hidden, whose items draw by their
  // own flags, and the note would stand over the new-mission page.
  const bool inView = SubMenu() && SubMenu()->IsActive() > 0;
  // The note needs a sound mission with a summary that is not empty, as well as the page being in
  // view.
  if (auto* summary = Item<MenuItemClass>(7, MENU_KIND_ITEM))
    summary->SetActive(inView && m_HeaderShown && m_Listed && m_Header.m_Summary && *m_Header.m_Summary ? 1 : 0);
}

void SavedMissionPageClass::Exit() {
  m_Header.m_Summary = nullptr;
  // A damaged pick has no file name, so the name stored earlier remains.
  if (m_Listed && m_Picked[0] && m_Options) m_Options->SetString(kSection, "LoadMissionFilename", m_Picked);
}

void SavedMissionPageClass::Activate() {
  if (auto* start = ScreenItem<MenuItemClass>(5, MENU_KIND_ITEM)) start->SetEnabled(m_HeaderShown ? 1 : 0);
  ScreenPageClass::Activate();
  // Runs after the base class has shown the sub-menu, because the summary note depends on the page
  // being active.
  ShowHeader();
}

void SavedMissionPageClass::Deactivate() {
  StoreSelection();
  ScreenPageClass::Deactivate();
}

void SavedMissionPageClass::HandleCommand(int value) {
  if (value == 2) {
    // Drops the old mission's summary before another header is read. The start button is set after
    // ShowHeader, which decides whether there is a header to start from.
    m_Header.m_Summary = nullptr;
    StoreSelection();
    ShowHeader();
    if (auto* start = ScreenItem<MenuItemClass>(5, MENU_KIND_ITEM)) start->SetEnabled(m_HeaderShown ? 1 : 0);
    if (Mnu()) Mnu()->mnuPostMessage(6, 0);
  } else if (value == 100) {
    Load();
  }
}

int SavedMissionPageClass::Load() {
  // Reads the row again, so the mission loaded is the one selected now even if no command
  // announced the change.
  StoreSelection();
  // Must come before the check for an empty name: a damaged mission has one, and the player would
  // get no explanation.
  if (!m_Problem.empty()) {
    messageBox(Mnu(), "TXT_MENU_MISSION_DAMAGED", "This mission file is damaged and cannot be flown.");
    return 0;
  }
  if (!m_Listed || !m_Picked[0]) return 0;
  Borrowed<MSNInterface> msn("MSN");
  if (!msn.get()) return 0;
  msn->msnLoadMission(m_Picked);
  if (hasPlayerFlight()) return 1;
  messageBox(Mnu(), "TXT_MENU_NO_PLAYER_FLIGHT", "The mission has no flight for the player.");
  return 0;
}

// ---- the screen ----------------------------------------------------------------------------------

int SolosortieScreenClass::InitMenuCode() {
  int result = PagedScreenClass::InitMenuCode();
  // A false LoadMission opens page 0, the new mission, and a true one page 1. That relies on the
  // new-mission page being registered first below, as do the index tests in ExitMenuCode and
  // InputEvent.
  SetRememberedPage(m_Options ? m_Options->GetBool(kSection, "LoadMission", 0) : 0);
  ReservePages(2, 3);
  m_Saved = new SavedMissionPageClass(m_Options);
  m_New = new NewMissionPageClass(m_Options);
  RegisterPage(m_New, 6);
  RegisterPage(m_Saved, 7);
  OpenPages();
  return result;
}

int SolosortieScreenClass::ExitMenuCode() {
  // Read before the pages are closed, while the current index still tells which one was in view.
  if (m_Options) m_Options->SetBool(kSection, "LoadMission", CurrentIndex() == 1 ? 1 : 0);
  ClosePages();
  // Deleted only after ClosePages has finished with them. The pointers are then cleared, and
  // InputEvent tests them before use.
  delete m_New;
  delete m_Saved;
  m_New = nullptr;
  m_Saved = nullptr;
  return PagedScreenClass::ExitMenuCode();
}

int SolosortieScreenClass::InputEvent(const DeviceEventClass* event) {
  switch (GetPressedButton(event)) {
    case 1:
      // Back (Escape too) walks back through the history: opened on top of the screen it came
      // from, the main menu's Escape would bring this screen back instead of ending the game.
      return Post(4, 0);
    case 4:
      return Post(3, 4);
    case 5: {
      // The page in view does the work and reports any failure to the player itself.
      int ready = CurrentIndex() == 0 ? (m_New ? m_New->Prepare() : 0) : (m_Saved ? m_Saved->Load() : 0);
      // Without a player flight there is nothing to fly: the screen stays.
      if (!ready) return 0;
      Post(3, 5);
      Borrowed<MSNInterface> msn("MSN");
      MissionDataClass* data = nullptr;
      if (msn.get()) msn->msnGetMissionData(&data);
      // The background follows the aircraft of the mission just made or loaded, not the one in a
      // list. Without a hangar picture for it, the present background stays.
      if (JetbodyTypeListClass* types = msnGetAircraftClass(); types && data && Mnu())
        if (const char* hangar = types->GetHangarPath(data->m_AircraftType); hangar && *hangar)
          Mnu()->mnuSetMenuBackground(hangar);
      return 1;
    }
    default:
      return 0;
  }
}
