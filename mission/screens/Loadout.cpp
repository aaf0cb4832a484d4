/*
 * Runs the loadout screen of the player's flight: it fills the lists for position, aircraft type,
 * texture set, nation, squadron, number, fuel, ammunition and stores, and writes the choices into
 * the flight's own aircraft entries. m_Index picks the position, ShowSelectedPosition points
 * m_Entry at its entry, and LoadAircraftData derives m_Type from that, so these run before
 * whatever reads them. The stations then become m_Groups, whose choices depend on the weapon stock
 * in the shared g_LoadoutBuilder. Any change of stores therefore goes through that stock, after
 * which choices, selections and weights are rebuilt in that order.
 */
#include "Loadout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Formations.h"
#include "IniFile.h"
#include "IniValues.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "Path.h"
#include "PickLists.h"
#include "SafePaths.h"
#include "Shell.h"
#include "Text.h"
#include "TextureSets.h"
#include "generation/LoadoutBuilder.h"
#include "interfaces/aircraft.h"
#include "interfaces/dsp.h"
#include "interfaces/menuitems.h"
#include "interfaces/txt.h"
#include "interfaces/weapons.h"

namespace {

constexpr const char* kTable = "Armamentpage.str";
// The fuel and ammunition lists' values; the fuel list takes the first four.
constexpr int kLoads[5] = {100, 75, 50, 25, 0};
// The colour key of the station lines and markers: pixels of exactly this colour are not drawn, so
// the images need it as their background.
constexpr DspColour kMagenta = {255, 0, 255, 0};

// List items by id.
enum : int {
  // The numbered ranges are indexed by group: group i uses ITEM_GROUP_LIST + i, ITEM_WEAPON_WEIGHT
  // + i, ITEM_PYLON_WEIGHT + i and ITEM_PYLON_CAPTION + i, so group 2 has list 4, weights 15 and
  // 21 and caption 34.
  ITEM_GROUP_LIST = 2,      // 2..7
  ITEM_EMPTY_WEIGHT = 8,
  ITEM_FUEL_LIST = 9,
  ITEM_AMMO_LIST = 10,
  ITEM_FUEL_WEIGHT = 11,
  ITEM_AMMO_WEIGHT = 12,
  ITEM_WEAPON_WEIGHT = 13,  // 13..18
  ITEM_PYLON_WEIGHT = 19,   // 19..24
  ITEM_TOTAL_WEIGHT = 25,
  ITEM_BACK = 26,
  ITEM_FLY = 27,
  ITEM_PYLON_CAPTION = 32,  // 32..37
  ITEM_PICTURE = 38,
  ITEM_TYPES = 39,
  ITEM_TEXTURE_SETS = 40,
  ITEM_POSITIONS = 41,
  ITEM_NATIONS = 42,
  ITEM_SQUADRONS = 43,
  ITEM_NUMBERS = 44,
  ITEM_PATCH = 51,
  ITEM_SUPPLY_LIST = 56,
  ITEM_DATE = 57,
};

// The id lists store pointers, so an id travels as a pointer value and is not to be dereferenced;
// idOf turns it back.
void* idWord(int id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }
int idOf(const void* word) { return static_cast<int>(reinterpret_cast<intptr_t>(word)); }

RocketunitTypeListClass* weaponList() { return static_cast<RocketunitTypeListClass*>(g_Mission.missileTypes); }

const WeaponTypeRecord* weaponType(int index) { return LoadoutBuilderClass::WeaponType(index); }

bool validStation(int n) { return n >= 0 && n < LoadoutClass::kStations; }

// The rack takes the weapon: longer and heavier stores than it, of a sub-kind it carries.
bool rackCarries(const WeaponTypeRecord* rack, const WeaponTypeRecord* w) {
  // Both limits are strict: a weapon of exactly the rack's greatest length or mass is refused. The
  // sub-kind is tested as a bit of the rack's mask, not as a number.
  return rack->rack.maxStoreLength > w->length && rack->rack.maxStoreMass > w->fullMass &&
         (rack->rack.subKindMask & static_cast<uint32_t>(w->subKind)) != 0;
}

int readInt(IniFileClass* ini, const char* section, const char* key) { return ini ? ini->GetInt(section, key, 0) : 0; }

}  // namespace

// Turns kilograms into pounds, cut to whole pounds and then rounded to the nearest ten: 1000 kg
// gives 2204, then 2200, shown as "2,200". A small positive mass such as 2 kg becomes "0", not the
// zero text.
std::string loadoutFormatWeight(float kg, const char* zeroText) {
  // Written as a negated test so that a NaN also ends here, along with zero and negative masses;
  // without a zero text the result is empty.
  if (!(kg > 0)) return zeroText ? zeroText : "";
  const long long pounds = static_cast<long long>(kg * 2.204623);
  const long long p = 10 * ((pounds + 5) / 10);
  char text[64];
  // The lower groups are padded to three digits, otherwise 2050 would read "2,50".
  if (p < 1000)
    snprintf(text, sizeof text, "%lld", p);
  else if (p < 1000000)
    snprintf(text, sizeof text, "%lld,%03lld", p / 1000, p % 1000);
  else
    snprintf(text, sizeof text, "%lld,%03lld,%03lld", p / 1000000, (p / 1000) % 1000, p % 1000);
  return text;
}

// The qualified call names this class's own version, which is the one a destructor reaches anyway.
// After a normal exit it runs a second time; m_Data and m_TextsLoaded are reset by then, so the
// builder and the text table are left alone.
LoadoutClass::~LoadoutClass() { LoadoutClass::ExitMenuCode(); }

// ---- small helpers ------------------------------------------------------------------------------

const char* LoadoutClass::Text(const char* define) const {
  // A missing table or entry yields the define itself, so the screen shows the key instead of a
  // blank and callers need no null test.
  const char* t = g_Mission.txt ? g_Mission.txt->txtGetText(kTable, define) : nullptr;
  return t ? t : define;
}

void LoadoutClass::SetLabel(int id, const char* text) const {
  if (auto* label = Item<StaticTextItemClass>(id, MENU_KIND_STATIC_TEXT)) label->SetText(text);
}

void LoadoutClass::ShowItem(int id, int flag) const {
  if (auto* item = Item<MenuItemClass>(id, MENU_KIND_ITEM)) item->SetActive(flag);
}

// Returns a copy, so changing it does not touch the entry; SetStation writes. Without an entry, or
// for a number out of range, the result is an empty station.
LoadoutClass::Station LoadoutClass::GetStation(int n) const {
  if (!m_Entry || !validStation(n)) return {-1, -1, 0};
  LoadoutStationClass s = m_Entry->GetStation(n);
  return {s.m_WeaponType, s.m_RackType, s.m_Quantity};
}

// Reads the stored station first so that its other fields survive, then replaces weapon, rack and
// quantity. The stock is not adjusted here: callers return the old stores and take the new ones
// themselves.
void LoadoutClass::SetStation(int n, int weapon, int rack, int quantity) {
  if (!m_Entry || !validStation(n)) return;
  LoadoutStationClass s = m_Entry->GetStation(n);
  s.m_WeaponType = weapon;
  s.m_RackType = rack;
  // The field has 16 bits; clamping keeps 40000 at 32767 instead of wrapping to a negative count.
  s.m_Quantity = static_cast<int16_t>(std::clamp(quantity, 0, 32767));
  // The loadout is raw storage with the stations back to back, so station n starts at n times the
  // size of one record.
  std::memcpy(m_Entry->loadout + n * sizeof s, &s, sizeof s);
}

// The percentage now selected in the list, which may differ from the entry until
// ReadFuelAmmoSelection stores it. Row 2 means 50; a negative row is clamped to 0 and reads as
// 100. Without the list the stored value counts.
int LoadoutClass::FuelValue() const {
  if (auto* list = List<ListFieldItemClass>(ITEM_FUEL_LIST)) return kLoads[std::clamp(list->GetSelection(), 0, 3)];
  return m_Entry ? m_Entry->fuelPercent : 100;
}

// Works like FuelValue, but this list has a fifth row, so row 4 means no ammunition.
int LoadoutClass::AmmoValue() const {
  if (auto* list = List<ListFieldItemClass>(ITEM_AMMO_LIST)) return kLoads[std::clamp(list->GetSelection(), 0, 4)];
  return m_Entry ? m_Entry->ammoPercent : 100;
}

void LoadoutClass::ShowMarker(int station, int flag) const {
  if (validStation(station) && m_Markers[station]) m_Markers[station]->Show(flag);
}

// ---- life ---------------------------------------------------------------------------------------

int LoadoutClass::InitMenuCode() {
  ScreenHandlerBaseClass::InitMenuCode();
  std::fill(std::begin(m_Markers), std::end(m_Markers), nullptr);
  if (!m_Dsp) shellGetInterface("DSP", &m_Dsp);
  // A screen defined in the start-up file owns no INI of its own: its keys are read there.
  m_Ini = ScreenIni(1);
  if (!m_Ini) m_Ini = ScreenIni(0);
  // Both columns are at 0 when the screen has no definition or the key is absent.
  m_QuantityOffset = readInt(m_Ini, "SupplyText", "QuantityOffset");
  m_PriceOffset = readInt(m_Ini, "SupplyText", "PriceOffset");
  if (g_Mission.txt && !m_TextsLoaded) {
    // The flag pairs this load with the one unload in ExitMenuCode. The table has to be there
    // before the station choices and weights are built, as both take labels from it.
    g_Mission.txt->txtLoadTextFile(kTable);
    m_TextsLoaded = true;
  }
  m_Data = m_Owner ? &m_Owner->Data() : nullptr;
  m_Flight = m_Owner && m_Data ? m_Owner->GetAircraftMission(m_Data->m_PlayerFlight) : nullptr;
  // Without a flight nothing is filled, and HandleCommand ignores commands for the same reason.
  // The resources taken above are still given back by ExitMenuCode.
  if (!m_Flight) return 0;
  // A flight size of 0 counts as 1, so the upper bound cannot fall below the lower: position 5 in
  // a flight of 4 becomes index 3.
  m_Index = std::clamp<int>(m_Data->m_PlayerPosition, 0, std::max<int>(m_Flight->m_Size, 1) - 1);

  // The order matters: ShowSelectedPosition sets m_Entry, LoadAircraftData then sets m_TypeIndex
  // and m_Type, and the texture set, nation, squadron and number lists are filled from those.
  FillPositionList();
  ShowSelectedPosition();
  FillAircraftList();
  LoadAircraftData();
  FillTextureSetList();
  UpdateTextureSetImage();
  FillNationList();
  ShowSelectedNation();
  FillSquadronList();
  ShowSelectedSquadron();
  FillAircraftNumberList();
  ShowSelectedAircraftNumber();

  char text[32];
  if (auto* list = List<ListFieldItemClass>(ITEM_FUEL_LIST)) {
    list->Clear();
    for (int i = 0; i < 4; ++i) {
      snprintf(text, sizeof text, "%0.0f %%", double(kLoads[i]));
      list->AddString(text);
    }
  }
  if (auto* list = List<ListFieldItemClass>(ITEM_AMMO_LIST)) {
    list->Clear();
    for (int v : kLoads) {
      snprintf(text, sizeof text, "%0.0f %%", double(v));
      list->AddString(text);
    }
  }
  char date[64] = "";
  if (g_Mission.txt) g_Mission.txt->txtFormatDate(&m_Data->m_Header.m_StartDate, date, sizeof date, 0);
  SetLabel(ITEM_DATE, date);

  g_LoadoutBuilder.SetFlight(m_Owner, m_Flight, m_Type);
  // The stock has to stand before ShowStationGroups, because a store is only offered when the
  // stock holds enough of it.
  SetSupplyStock();
  ShowStationGroups();
  // The lines need the groups, and ShowStationSelections needs the markers made here as well as
  // the gun ammunition from ComputeBaseWeights. ShowWeights comes last since it reads the rows
  // selected in the lists.
  LoadStationLines();
  ComputeBaseWeights();
  ShowStationSelections();
  ShowWeights();
  if (!m_SupplyMode)
    for (int id : {55, 60, 61, 62}) ShowItem(id, 0);
  return 1;
}

int LoadoutClass::ExitMenuCode() {
  m_TypeIds.RemoveAll();
  m_NationIds.RemoveAll();
  ClearSquadronList();
  // Has to come before the DSP interface is released below, because the surfaces are released
  // through it.
  ReleaseStationLines();
  ClearStationGroups();
  // The builder is shared, so it must not keep pointers to this flight and type after the screen
  // has closed. m_Data also tells whether this screen had set it up.
  if (m_Data) {
    g_LoadoutBuilder.ClearWeapons();
    g_LoadoutBuilder.SetFlight(nullptr, nullptr, nullptr);
  }
  if (m_TextsLoaded && g_Mission.txt) g_Mission.txt->txtUnloadTextFile(kTable);
  m_TextsLoaded = false;
  if (m_Dsp) shellReleaseInterface("DSP", &m_Dsp);
  m_Data = nullptr, m_Flight = nullptr, m_Entry = nullptr, m_Type = nullptr, m_Ini = nullptr;
  m_TypeIndex = -1;
  return ScreenHandlerBaseClass::ExitMenuCode();
}

void LoadoutClass::Activate(int flag) { screenCoverSurfaces(m_Surfaces, &m_ShownBeforeCover, flag); }

void LoadoutClass::HandleCommand(int value) {
  if (!m_Flight) return;
  // The command value is the item's id; 4, for example, is the list of group 2.
  if (value >= ITEM_GROUP_LIST && value < ITEM_GROUP_LIST + kMaxGroups) {
    // The choice changes the stock, which changes what the other groups can offer, so all lists
    // are rebuilt. Rebuilding clears them, so the rows are selected again before ShowWeights reads
    // them.
    OnStationChoice(value - ITEM_GROUP_LIST);
    ShowAllStations();
    ShowStationSelections();
    ShowWeights();
    return;
  }
  switch (value) {
    case ITEM_FUEL_LIST:
    // Only the shown weights follow at once; the entry itself is written by ReadFuelAmmoSelection
    // on BACK, on FLY and on a change of position.
    case ITEM_AMMO_LIST: ShowWeights(); break;
    case ITEM_TYPES: OnAircraftChanged(); break;
    case ITEM_TEXTURE_SETS: OnTextureSetChanged(); break;
    case ITEM_POSITIONS: RefreshAircraft(); break;
    case ITEM_NATIONS: OnNationChanged(); break;
    case ITEM_SQUADRONS: OnSquadronChanged(); break;
    case ITEM_NUMBERS: OnAircraftNumberChanged(); break;
    default: break;
  }
}

int LoadoutClass::InputEvent(const DeviceEventClass* event) {
  const int id = GetPressedButton(event);
  if (id <= 0) return id;
  switch (id) {
    case 1: return Post(2, 1);
    case ITEM_BACK:
      // The two percentages live only in the lists until now, so they are stored before the screen
      // is left; ITEM_FLY does the same.
      ReadFuelAmmoSelection();
      ShowHangarImage();
      return Post(4, 0);
    case ITEM_FLY:
      ReadFuelAmmoSelection();
      return Post(0, 1);
    default: return 0;
  }
}

// ---- the aircraft choices ---------------------------------------------------------------------

void LoadoutClass::ShowHangarImage() {
  // Makes the chosen aircraft's type the mission's type too and shows its hangar picture as the
  // menu background; a type without a path gives an empty name.
  if (!m_Entry || !m_Data) return;
  m_Data->m_AircraftType = m_Entry->typeIndex;
  const char* path = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetHangarPath(m_Entry->typeIndex) : nullptr;
  if (Mnu()) Mnu()->mnuSetMenuBackground(path ? path : "");
}

void LoadoutClass::FillPositionList() {
  auto* list = List<ListFieldItemClass>(ITEM_POSITIONS);
  if (!list || !m_Flight) return;
  list->Clear();
  // The number of aircraft that share a first digit. It is raised to at least 1 because the loop
  // divides by it. With 2 in a flight of four the rows end in 11, 12, 21 and 22.
  int e = m_Owner ? m_Owner->Formations().GetFormationSize(m_Flight->m_Formation, 1) : 1;
  if (e < 1) e = 1;
  char text[MISSION_NAME_SIZE + 32];
  for (int i = 0; i < std::clamp<int>(m_Flight->m_Size, 0, MISSION_UNITS); ++i) {
    snprintf(text, sizeof text, "%s %d%d", m_Flight->m_Name, i / e + 1, i % e + 1);
    list->AddString(text);
  }
}

void LoadoutClass::RefreshAircraft() {
  // Has to run while m_Entry is still the old aircraft, otherwise its fuel and ammunition would be
  // written to the newly chosen one.
  ReadFuelAmmoSelection();
  ReleaseStationLines();
  ClearStationGroups();
  ClearTextureSetList();
  ClearSquadronList();
  ClearAircraftNumberList();
  // From here on the new position counts: this sets m_Index, the next call moves m_Entry, and the
  // rest repeats the filling done in InitMenuCode. The stock stays as it is, since the old
  // aircraft keeps its stores.
  ReadPositionSelection();
  ShowSelectedPosition();
  LoadAircraftData();
  ShowSelectedNation();
  FillTextureSetList();
  UpdateTextureSetImage();
  FillSquadronList();
  ShowSelectedSquadron();
  FillAircraftNumberList();
  ShowSelectedAircraftNumber();
  ShowStationGroups();
  LoadStationLines();
  ComputeBaseWeights();
  ShowStationSelections();
  ShowWeights();
}

void LoadoutClass::ShowSelectedPosition() {
  if (!m_Flight) return;
  // The clamp is to the size of the m_Aircraft array, not of the flight. m_Entry points into that
  // array, so later edits go straight into the mission.
  m_Index = std::clamp(m_Index, 0, MISSION_UNITS - 1);
  m_Entry = &m_Flight->m_Aircraft[m_Index];
  if (auto* list = List<ListFieldItemClass>(ITEM_POSITIONS)) list->SetSelection(m_Index);
}

void LoadoutClass::ReadPositionSelection() {
  auto* list = List<ListFieldItemClass>(ITEM_POSITIONS);
  if (!list || !m_Flight) return;
  const int n = list->GetSelection();
  // No selection, or a row beyond the flight, keeps the former position.
  if (n >= 0 && n < m_Flight->m_Size) m_Index = n;
}

void LoadoutClass::FillAircraftList() {
  auto* list = List<ListFieldItemClass>(ITEM_TYPES);
  if (!list || !m_Flight || !m_Data) return;
  list->Clear();
  // Row n of the list belongs to entry n of m_TypeIds, so the two are emptied and filled together.
  m_TypeIds.RemoveAll();
  msnListAircraftTypes(list, &m_TypeIds, 1, m_Data->m_Header.m_StartDate, m_Flight->m_MissionType);
}

void LoadoutClass::OnAircraftChanged() {
  // The selection has already replaced the entry's type here, while m_Type and m_Groups still
  // describe the old aircraft until they are renewed below.
  if (!ReadAircraftSelection()) return;
  // Needs the old groups to find the stations and return their stores to the stock, so it must
  // come before ClearStationGroups. The old stores cannot stay, as the new type has other
  // stations.
  ClearAllStations();
  ReleaseStationLines();
  ClearStationGroups();
  ClearTextureSetList();
  ClearSquadronList();
  ClearAircraftNumberList();
  LoadAircraftData();
  // Looks for a texture set of the nation flown so far; a negative result, meaning none, becomes
  // set 0. m_TypeIndex must already be the new type.
  if (m_Entry) m_Entry->textureSet = static_cast<int16_t>(std::max(msnFindTextureSetForNation(m_TypeIndex, m_Entry->textureKey[0]), 0));
  FillTextureSetList();
  UpdateTextureSetImage();
  ShowStationGroups();
  LoadStationLines();
  FillAircraftNumberList();
  ShowSelectedAircraftNumber();
  ComputeBaseWeights();
  ShowStationSelections();
  ShowWeights();
  // The set found may belong to another nation, so nation and squadron follow the set, and the
  // squadron list is filled only after that.
  SetNationFromTextureSet();
  ShowSelectedNation();
  FillSquadronList();
  ShowSelectedSquadron();
}

void LoadoutClass::LoadAircraftData() {
  if (!m_Entry) return;
  m_TypeIndex = m_Entry->typeIndex;
  if (auto* list = List<ListFieldItemClass>(ITEM_TYPES); list && m_TypeIndex >= 0) {
    // The list is restricted by date and mission type, so the aircraft a mission assigns may be
    // absent. It is added so that the list can show it.
    if (!m_TypeIds.FindValue(idWord(m_TypeIndex))) msnAddAircraftTypeItem(list, &m_TypeIds, m_TypeIndex);
    msnSelectListItemOrFirst(list, &m_TypeIds, m_TypeIndex);
  }
  // Null stands for an unknown type; the weights, the picture, the patch and the station lines
  // each test for it.
  m_Type = nullptr;
  if (g_Mission.aircraftTypes && !g_Mission.aircraftTypes->GetType(m_TypeIndex, &m_Type)) m_Type = nullptr;

  auto* picture = Item<ImageItemClass>(ITEM_PICTURE, MENU_KIND_IMAGE);
  if (picture) {
    // Hidden and emptied first, so a type without a usable picture does not keep showing the
    // previous one.
    picture->SetActive(0);
    picture->SetImage(nullptr);
  }
  char ini[KESH_MAX_PATH];
  if (picture && m_Type && msnGetTypeIniPath(m_Type->folderPath, ini, sizeof ini)) {
    IniFileClass file(ini, 0, 0, 0);
    char name[KESH_MAX_PATH] = "", path[KESH_MAX_PATH];
    file.GetString("AircraftData", "LoadoutImage", "", name, sizeof name);
    // The name comes from the type's own INI file; one that leads out of the type's folder is
    // logged and not loaded.
    if (name[0] && !objIsInsidePath(name)) {
      shellPrintf("...loadout: LoadoutImage=%s of %s is no file inside the type's folder; no picture", name, ini);
    } else if (name[0]) {
      pathCombine(m_Type->folderPath, name, path, sizeof path);
      if (g_Shell.fmg && g_Shell.fmg->fmgFileExists(path, 0)) {
        picture->SetImage(path);
        picture->SetActive(1);
      }
    }
  }
  Post(6, 0);
}

int LoadoutClass::ReadAircraftSelection() {
  auto* list = List<ListFieldItemClass>(ITEM_TYPES);
  if (!list || !m_Entry) return 0;
  const int type = msnGetSelectedAircraftType(list, &m_TypeIds, nullptr, 0);
  // Choosing the same type again counts as no change; otherwise OnAircraftChanged would empty the
  // stations for nothing.
  if (type < 0 || type == m_Entry->typeIndex) return 0;
  m_Entry->typeIndex = type;
  return 1;
}

void LoadoutClass::FillTextureSetList() {
  if (auto* list = List<ListFieldItemClass>(ITEM_TEXTURE_SETS)) msnListTextureSets(list, m_TypeIndex);
}

void LoadoutClass::ClearTextureSetList() {
  if (auto* list = List<ListFieldItemClass>(ITEM_TEXTURE_SETS)) list->Clear();
}

void LoadoutClass::OnTextureSetChanged() {
  if (!ReadTextureSetSelection()) return;
  UpdateTextureSetImage();
  // The set decides nation and squadron, so it is evaluated before the nation is shown and the
  // squadrons of that nation are listed.
  SetNationFromTextureSet();
  ClearAircraftNumberList();
  FillAircraftNumberList();
  ShowSelectedAircraftNumber();
  ShowSelectedNation();
  ClearSquadronList();
  FillSquadronList();
  ShowSelectedSquadron();
}

// Selects the entry's texture set and shows the patch.bmp in that set's directory. Any failure on
// the way leaves the patch hidden, as it is switched off first.
void LoadoutClass::UpdateTextureSetImage() {
  if (!m_Entry) return;
  if (auto* list = List<ListFieldItemClass>(ITEM_TEXTURE_SETS)) list->SetSelection(m_Entry->textureSet);
  auto* patch = Item<ImageItemClass>(ITEM_PATCH, MENU_KIND_IMAGE);
  if (!patch) return;
  patch->SetActive(0);
  patch->SetImage(nullptr);
  std::vector<TextureSetInfo> sets;
  if (!m_Type || !msnReadTextureSets(m_Type->folderPath, sets)) return;
  // The index is stored with the entry and may not fit the sets the folder has now, so it is
  // checked before it is used.
  if (m_Entry->textureSet < 0 || m_Entry->textureSet >= static_cast<int>(sets.size())) return;
  const std::string& dir = sets[static_cast<size_t>(m_Entry->textureSet)].directory;
  if (dir.empty()) return;
  if (!objIsInsidePath(dir.c_str())) {
    shellPrintf("...loadout: texture set Directory=%s of %s is no folder inside the type's folder; no patch", dir.c_str(),
                m_Type->name);
    return;
  }
  char folder[KESH_MAX_PATH], path[KESH_MAX_PATH];
  pathCombine(m_Type->folderPath, dir.c_str(), folder, sizeof folder);
  pathCombine(folder, "patch.bmp", path, sizeof path);
  if (g_Shell.fmg && g_Shell.fmg->fmgFileExists(path, 0)) {
    patch->SetImage(path);
    patch->SetActive(1);
  }
}

int LoadoutClass::ReadTextureSetSelection() {
  auto* list = List<ListFieldItemClass>(ITEM_TEXTURE_SETS);
  if (!list || !m_Entry) return 0;
  const int n = list->GetSelection();
  // Returns 1 only for a real change, so the caller skips the rebuild when the same row is chosen
  // again.
  if (n < 0 || n == m_Entry->textureSet) return 0;
  m_Entry->textureSet = static_cast<int16_t>(n);
  return 1;
}

void LoadoutClass::FillNationList() {
  auto* list = List<ListFieldItemClass>(ITEM_NATIONS);
  if (!list || !m_Data) return;
  list->Clear();
  m_NationIds.RemoveAll();
  msnListNations(list, &m_NationIds, m_Data->m_Header.m_StartDate, 0, 1);
}

void LoadoutClass::OnNationChanged() {
  if (!ReadNationSelection()) return;
  ShowSelectedNation();
  // Squadrons belong to a nation. If the old one is not in the new list, ShowSelectedSquadron
  // falls back to the first; the texture set stays.
  ClearSquadronList();
  FillSquadronList();
  ShowSelectedSquadron();
}

void LoadoutClass::ShowSelectedNation() {
  if (!m_Entry || !m_Owner) return;
  // Showing also writes: the nation id is replaced by the one in force at the mission's date, and
  // the squadron list and later comparisons use that id.
  m_Entry->textureKey[0] = static_cast<int16_t>(m_Owner->msnGetNationIdAtMissionDate(m_Entry->textureKey[0]));
  if (auto* list = List<ListFieldItemClass>(ITEM_NATIONS)) msnSelectListItem(list, &m_NationIds, m_Entry->textureKey[0]);
}

int LoadoutClass::ReadNationSelection() {
  auto* list = List<ListFieldItemClass>(ITEM_NATIONS);
  if (!list || !m_Entry || !m_Owner) return 0;
  const int selected = msnGetSelectedNation(list, &m_NationIds, nullptr, 0);
  if (selected < 0) return 0;
  // Converted before comparing, because the entry holds the converted id; comparing the raw id
  // could report a change where there is none.
  const int nation = m_Owner->msnGetNationIdAtMissionDate(selected);
  if (nation == m_Entry->textureKey[0]) return 0;
  m_Entry->textureKey[0] = static_cast<int16_t>(nation);
  return 1;
}

void LoadoutClass::FillSquadronList() {
  auto* list = List<ListFieldItemClass>(ITEM_SQUADRONS);
  if (!list || !m_Entry) return;
  msnListSquadrons(list, &m_SquadronIds, m_Entry->textureKey[0]);
}

void LoadoutClass::ClearSquadronList() {
  // List and ids are emptied together so that row n keeps meaning id n.
  if (auto* list = List<ListFieldItemClass>(ITEM_SQUADRONS)) list->Clear();
  m_SquadronIds.RemoveAll();
}

void LoadoutClass::OnSquadronChanged() {
  ReadSquadronSelection();
  ShowSelectedSquadron();
}

void LoadoutClass::ShowSelectedSquadron() {
  auto* list = List<ListFieldItemClass>(ITEM_SQUADRONS);
  // An empty squadron list leaves the stored squadron as it is.
  if (!list || !m_Entry || m_SquadronIds.GetCount() == 0) return;
  if (m_SquadronIds.FindValue(idWord(m_Entry->textureKey[1]))) {
    // FindValue leaves the id list positioned at the match, so GetIndex gives the row to select.
    list->SetSelection(m_SquadronIds.GetIndex());
    return;
  }
  // The stored squadron is not among those of this nation, so the first is selected and written to
  // the entry to keep screen and mission in step.
  list->SetSelection(0);
  m_Entry->textureKey[1] = static_cast<int16_t>(idOf(m_SquadronIds.GetFirstData()));
}

void LoadoutClass::ReadSquadronSelection() {
  auto* list = List<ListFieldItemClass>(ITEM_SQUADRONS);
  if (!list || !m_Entry) return;
  const int n = list->GetSelection();
  // No selection, or a row without an id, stores 0.
  m_Entry->textureKey[1] = static_cast<int16_t>(n >= 0 && m_SquadronIds.SeekIndex(n) ? idOf(m_SquadronIds.GetCurrent()) : 0);
}

void LoadoutClass::FillAircraftNumberList() {
  auto* list = List<ListFieldItemClass>(ITEM_NUMBERS);
  if (!list || !m_Entry) return;
  msnListAircraftNumbers(list, m_TypeIndex, m_Entry->textureSet);
}

void LoadoutClass::ClearAircraftNumberList() {
  if (auto* list = List<ListFieldItemClass>(ITEM_NUMBERS)) list->Clear();
}

void LoadoutClass::OnAircraftNumberChanged() {
  ReadAircraftNumberSelection();
  ShowSelectedAircraftNumber();
}

void LoadoutClass::ShowSelectedAircraftNumber() {
  // Row 0 stands for the stored value -1, so rows run one ahead of the numbers: a stored 4 selects
  // row 5, and ReadAircraftNumberSelection subtracts the 1 again.
  if (auto* list = List<ListFieldItemClass>(ITEM_NUMBERS); list && m_Entry) list->SetSelection(m_Entry->textureKey[2] + 1);
}

void LoadoutClass::ReadAircraftNumberSelection() {
  if (auto* list = List<ListFieldItemClass>(ITEM_NUMBERS); list && m_Entry)
    m_Entry->textureKey[2] = static_cast<int16_t>(list->GetSelection() - 1);
}

void LoadoutClass::SetNationFromTextureSet() {
  if (!m_Entry) return;
  int nation = -1, squadron = -1;
  msnGetTextureSetNation(m_TypeIndex, m_Entry->textureSet, &nation, &squadron);
  // A set that names no nation keeps the present one, but the squadron is always replaced, by 0
  // when the set names none.
  if (nation >= 0) m_Entry->textureKey[0] = static_cast<int16_t>(nation);
  m_Entry->textureKey[1] = static_cast<int16_t>(squadron >= 0 ? squadron : 0);
}

// ---- stations ----------------------------------------------------------------------------------

void LoadoutClass::ShowStationGroups() {
  // Groups the stations as the builder lists them, up to kMaxGroups, and fills a store list for
  // each. The builder is first given the current type, since the aircraft may have changed since
  // the last call.
  m_Groups.clear();
  g_LoadoutBuilder.SetFlight(m_Owner, m_Flight, m_Type);
  g_LoadoutBuilder.BuildStationList();
  for (const LoadoutBuilderClass::StationEntry& e : g_LoadoutBuilder.Stations()) {
    if (static_cast<int>(m_Groups.size()) >= kMaxGroups) break;
    LoadoutGroup g;
    g.number = e.number;
    for (const AircraftStationInfo* s : e.components) {
      // A component without a valid flight station could not be stored in the entry, so it is left
      // out; a group left with no stations is dropped.
      if (!validStation(s->flightStation)) continue;
      g.stations.push_back(s);
      if (s->pylonMass > 0 || s->adapterMass > 0) g.pylon = true;
    }
    if (!g.stations.empty()) m_Groups.push_back(std::move(g));
  }
  // Runs over all slots, not just the groups present, so that items of a previous aircraft with
  // more groups are hidden.
  for (int i = 0; i < kMaxGroups; ++i) {
    const bool shown = i < static_cast<int>(m_Groups.size());
    ShowItem(ITEM_GROUP_LIST + i, shown);
    if (shown) {
      // Set before ShowStationLoadout, which writes the choices into this list.
      m_Groups[size_t(i)].list = List<ListFieldItemClass>(ITEM_GROUP_LIST + i);
      ShowStationLoadout(i);
    }
    const bool pylon = shown && m_Groups[size_t(i)].pylon;
    ShowItem(ITEM_PYLON_CAPTION + i, pylon);
    ShowItem(ITEM_PYLON_WEIGHT + i, pylon);
  }
}

void LoadoutClass::ClearStationGroups() {
  m_Groups.clear();
  g_LoadoutBuilder.ClearStations();
}

// The number of this weapon the station can hold, directly when rack is negative, else on that
// rack. Count and load both limit it: capacity 6 and a load of 1000 with stores of 227 give 4. An
// unknown or unaccepted weapon gives 0.
int LoadoutClass::MaxQuantity(const AircraftStationInfo& s, int weapon, int rack) const {
  const WeaponTypeRecord* w = weaponType(weapon);
  if (!w) return 0;
  if (rack < 0) {
    if (!LoadoutBuilderClass::AcceptsWeapon(w, s)) return 0;
    int n = s.capacity;
    // A store of no mass is limited by the count alone.
    if (w->fullMass > 0) n = std::min(n, static_cast<int>(s.maxLoad / w->fullMass));
    return std::max(n, 0);
  }
  const WeaponTypeRecord* r = weaponType(rack);
  // The rack has to carry the weapon, and the station has to accept both of them.
  if (!r || !rackCarries(r, w) || !LoadoutBuilderClass::AcceptsWeapon(w, s) || !LoadoutBuilderClass::AcceptsWeapon(r, s))
    return 0;
  const int n = LoadoutBuilderClass::RackPositions(r, s);
  // When full, the rack may exceed the station's load: 3 positions with stores of 227 make 681, so
  // a limit of 500 leaves 2.
  if (w->fullMass > 0 && n * w->fullMass > s.maxLoad) return std::max(static_cast<int>(s.maxLoad / w->fullMass), 0);
  return n;
}

void LoadoutClass::ShowStationLoadout(int index) {
  if (index < 0 || index >= static_cast<int>(m_Groups.size())) return;
  LoadoutGroup& g = m_Groups[size_t(index)];
  LoadoutBuilderClass& b = g_LoadoutBuilder;
  // What the group carries counts as stock while its choices are built.
  for (const AircraftStationInfo* s : g.stations)
    if (Station st = GetStation(s->flightStation); st.weapon >= 0 && st.quantity > 0) b.AddWeaponStock(st.weapon, st.quantity);
  // Rows and choices are built in the same order, so row n is choices[n], with row 0 as the empty
  // choice. ShowWeights and OnStationChoice index by the row.
  if (g.list) g.list->Clear();
  g.choices.clear();
  g.choices.push_back({-1, -1, 0, false, Text("TXT_MENU_EMPTY")});

  auto add = [&](int weapon, int rack, int quantity, bool perStation) {
    // A choice is offered only when the stock covers its whole quantity, not just one station's
    // share.
    if (quantity <= 0 || !b.HasWeaponStock(weapon, quantity)) return;
    const WeaponTypeRecord* w = weaponType(weapon);
    char text[160];
    snprintf(text, sizeof text, "%d %s", quantity, w ? w->fullName : "");
    // Choices are told apart by their text, that is count and name. The same count by another rack
    // is dropped and the first one added wins, so the order of the add calls below matters.
    for (const LoadoutChoice& c : g.choices)
      if (c.text == text) return;
    g.choices.push_back({weapon, rack, quantity, perStation, text});
  };

  RocketunitTypeListClass* list = weaponList();
  const int types = list ? list->GetCount() : 0;
  // The racks that at least one station of the group accepts; gathered once, as they are tried for
  // each weapon below.
  std::vector<int> racks;
  for (int t = 0; t < types; ++t) {
    const WeaponTypeRecord* r = weaponType(t);
    if (!r || r->storeKind != STORE_RACK) continue;
    for (const AircraftStationInfo* s : g.stations)
      if (LoadoutBuilderClass::AcceptsWeapon(r, *s)) {
        racks.push_back(t);
        break;
      }
  }
  for (int t = 0; t < types; ++t) {
    const WeaponTypeRecord* w = weaponType(t);
    if (!w || w->storeKind == STORE_RACK) continue;
    // For the stations that accept this weapon: n is how many there are, m the greatest capacity,
    // B and heldRack the quantity and rack of the first one holding it, and A the total held.
    int n = 0, B = 0, A = 0, m = 1, heldRack = -1;
    bool holds = false;
    for (const AircraftStationInfo* s : g.stations) {
      if (!LoadoutBuilderClass::AcceptsWeapon(w, *s)) continue;
      ++n;
      m = std::max<int>(m, s->capacity);
      Station st = GetStation(s->flightStation);
      if (st.weapon == t) {
        if (!holds) B = st.quantity, heldRack = st.rack;
        holds = true;
        A += st.quantity;
      }
    }
    if (n == 0) continue;
    // Stations for a single store: one on each, then the load now held, then each rack that fits.
    // Two stations offer 2, and with a rack of 3 positions also 6. The held load comes before the
    // racks so that its own rack wins among equal texts.
    if (m == 1) {
      add(t, -1, n, false);
      if (holds && B > 0) add(t, heldRack, B * n, false);
      for (int r : racks) {
        const WeaponTypeRecord* rack = weaponType(r);
        if (!rackCarries(rack, w)) continue;
        int sum = 0;
        for (const AircraftStationInfo* s : g.stations) sum += MaxQuantity(*s, t, r);
        add(t, r, sum, false);
      }
    } else {
      // Stations for several stores offer the total held now and the most they can take. Two
      // stations with 3 each and room for 4 offer 6 and 8.
      if (holds && A > 0) add(t, -1, A, false);
      int sum = 0;
      for (const AircraftStationInfo* s : g.stations) sum += MaxQuantity(*s, t, -1);
      if (sum > 0 && (!holds || sum != A)) add(t, -1, sum, true);
    }
  }
  if (g.list)
    for (const LoadoutChoice& c : g.choices) g.list->AddString(c.text.c_str());
  // Takes out again exactly what was added at the start. A return in between would leave the
  // group's stores in the stock and offer them twice.
  for (const AircraftStationInfo* s : g.stations)
    if (Station st = GetStation(s->flightStation); st.weapon >= 0 && st.quantity > 0) b.TakeWeaponStock(st.weapon, st.quantity);
}

void LoadoutClass::ShowStationSelections() {
  for (LoadoutGroup& g : m_Groups) {
    // Adds up the first weapon found in the group and looks for the choice with that weapon and
    // total: two stations with 3 each select the row of 6. Other weapons in the group get their
    // marker but do not count.
    int weapon = -1, sum = 0;
    for (const AircraftStationInfo* s : g.stations) {
      Station st = GetStation(s->flightStation);
      if (st.weapon < 0 || st.quantity <= 0) continue;
      if (weapon < 0) weapon = st.weapon;
      if (st.weapon == weapon) sum += st.quantity;
      ShowMarker(s->flightStation, 1);
    }
    // With nothing loaded, the list's selection is left alone.
    if (sum <= 0 || !g.list) continue;
    for (size_t i = 0; i < g.choices.size(); ++i)
      if (g.choices[i].weapon == weapon && g.choices[i].quantity == sum) {
        g.list->SetSelection(static_cast<int>(i));
        break;
      }
  }
  if (!m_Entry) return;
  // Turns a percentage into the nearest quarter's row: 75 gives 3 and row 1, 60 gives 2 and row 2.
  // Fuel has no row for 0, so the clamp shows the lowest, 25.
  if (auto* list = List<ListFieldItemClass>(ITEM_FUEL_LIST))
    list->SetSelection(std::clamp(4 - static_cast<int>(m_Entry->fuelPercent * 0.04 + 0.5), 0, 3));
  if (auto* list = List<ListFieldItemClass>(ITEM_AMMO_LIST)) {
    // Without gun ammunition there is nothing to choose, so the list is disabled.
    list->SetEnabled(m_GunAmmunition > 0);
    list->SetSelection(std::clamp(4 - static_cast<int>(m_Entry->ammoPercent * 0.04 + 0.5), 0, 4));
  }
}

void LoadoutClass::ReadFuelAmmoSelection() {
  if (!m_Entry) return;
  if (auto* list = List<ListFieldItemClass>(ITEM_FUEL_LIST))
    m_Entry->fuelPercent = static_cast<int16_t>(kLoads[std::clamp(list->GetSelection(), 0, 3)]);
  // An aircraft without gun ammunition keeps its stored percentage, as its disabled list says
  // nothing about it.
  if (auto* list = List<ListFieldItemClass>(ITEM_AMMO_LIST); list && m_GunAmmunition > 0)
    m_Entry->ammoPercent = static_cast<int16_t>(kLoads[std::clamp(list->GetSelection(), 0, 4)]);
}

void LoadoutClass::ComputeBaseWeights() {
  // Reset first, so that an unknown type shows zero weights and not those of the previous
  // aircraft.
  m_EmptyMass = m_InternalFuel = m_GunAmmunition = 0;
  if (!m_Type) return;
  m_EmptyMass = m_Type->componentMass;
  m_InternalFuel = m_Type->internalFuel;
  auto* guns = static_cast<GunroundTypeListClass*>(g_Mission.bulletTypes);
  for (int i = 0; i < std::clamp<int>(m_Type->gunCount, 0, AIRCRAFT_MAX_GUN_INFOS); ++i) {
    GunTypeRecord* gun = nullptr;
    // A gun whose type name is not found adds no mass; the others still count.
    if (!guns || !guns->FindType(m_Type->guns[i].typeName, &gun) || !gun) continue;
    m_GunAmmunition += static_cast<float>(m_Type->guns[i].cartridges) * gun->roundMass * 3.05f;
  }
}

// Adds up the weights from the rows selected in the lists, not from the stations stored in the
// entry, so the selections must be current before this is called.
void LoadoutClass::ShowWeights() {
  SetLabel(ITEM_EMPTY_WEIGHT, FormatWeight(m_EmptyMass));
  float total = m_EmptyMass;
  // Percent times full mass: 75 of 2000 kg gives 1500.
  const float fuel = FuelValue() * m_InternalFuel * 0.01f;
  const float ammo = m_GunAmmunition > 0 ? AmmoValue() * m_GunAmmunition * 0.01f : 0.0f;
  SetLabel(ITEM_FUEL_WEIGHT, FormatWeight(fuel));
  SetLabel(ITEM_AMMO_WEIGHT, FormatWeight(ammo));
  total += fuel + ammo;
  for (size_t i = 0; i < m_Groups.size(); ++i) {
    const LoadoutGroup& g = m_Groups[i];
    const int n = g.list ? g.list->GetSelection() : -1;
    float weapons = 0, pylons = 0;
    if (n >= 0 && n < static_cast<int>(g.choices.size())) {
      const LoadoutChoice& c = g.choices[size_t(n)];
      const WeaponTypeRecord* w = weaponType(c.weapon);
      const WeaponTypeRecord* r = weaponType(c.rack);
      if (w && c.quantity > 0) {
        weapons = c.quantity * w->fullMass;
        // Only stations that can take the weapon, and the rack if there is one, count with their
        // pylon; the adapter is added for weapons with flag 0x20.
        for (const AircraftStationInfo* s : g.stations) {
          if (!LoadoutBuilderClass::AcceptsWeapon(w, *s) || (r && !LoadoutBuilderClass::AcceptsWeapon(r, *s))) continue;
          pylons += s->pylonMass + ((w->typeFlags & 0x20) ? s->adapterMass : 0.0f);
        }
        if (r) pylons += r->fullMass;
      }
    }
    SetLabel(ITEM_WEAPON_WEIGHT + int(i), FormatWeight(weapons));
    SetLabel(ITEM_PYLON_WEIGHT + int(i), FormatWeight(pylons));
    total += weapons + pylons;
  }
  SetLabel(ITEM_TOTAL_WEIGHT, FormatWeight(total));
}

// The result lies in one shared member buffer and holds only until the next call, so it has to be
// used at once, as SetLabel does here.
const char* LoadoutClass::FormatWeight(float kg) {
  strCopy(m_WeightText, loadoutFormatWeight(kg, Text("TXT_MENU_ZERO_WEIGHT")).c_str(), sizeof m_WeightText);
  return m_WeightText;
}

void LoadoutClass::SetSupplyStock() {
  // The stock starts from the player's weapons, and only then is what the flight already carries
  // taken off; the other way round the deduction would be overwritten.
  if (m_Data) g_LoadoutBuilder.SetAvailableWeapons(m_Data->m_PlayerWeapons);
  g_LoadoutBuilder.SetFlight(m_Owner, m_Flight, m_Type);
  g_LoadoutBuilder.TakeFlightLoadoutStock();
  m_SupplyMode = 0;
  ShowSupplyList();
}

void LoadoutClass::ShowSupplyList() {
  g_LoadoutBuilder.ListWeaponStock(Item<TextAreaItemClass>(ITEM_SUPPLY_LIST, MENU_KIND_TEXT_AREA), m_QuantityOffset,
                                   m_PriceOffset);
}

void LoadoutClass::OnStationChoice(int index) {
  if (index < 0 || index >= static_cast<int>(m_Groups.size())) return;
  LoadoutGroup& g = m_Groups[size_t(index)];
  const int n = g.list ? g.list->GetSelection() : -1;
  if (n < 0 || n >= static_cast<int>(g.choices.size())) return;
  const LoadoutChoice c = g.choices[size_t(n)];
  LoadoutBuilderClass& b = g_LoadoutBuilder;
  const WeaponTypeRecord* w = weaponType(c.weapon);
  // Station by station, the old stores go back before the new ones are taken, so that the stock
  // and the loads together stay the same.
  for (const AircraftStationInfo* s : g.stations) {
    Station st = GetStation(s->flightStation);
    if (st.weapon >= 0 && st.quantity > 0) b.AddWeaponStock(st.weapon, st.quantity);
    // The quantity for this one station: its own maximum for a perStation choice, one store when
    // there is no rack, else what fits on the rack. A choice of 6 on two stations with racks of 3
    // gives 3 each.
    int q = 0;
    if (w && LoadoutBuilderClass::AcceptsWeapon(w, *s))
      q = c.perStation ? MaxQuantity(*s, c.weapon, -1) : c.rack < 0 ? 1 : MaxQuantity(*s, c.weapon, c.rack);
    // A station the choice's rack does not fit stays empty rather than holding nothing.
    if (q > 0) {
      SetStation(s->flightStation, c.weapon, c.perStation ? -1 : c.rack, q);
      b.TakeWeaponStock(c.weapon, q);
      ShowMarker(s->flightStation, 1);
    } else {
      SetStation(s->flightStation, -1, -1, 0);
      ShowMarker(s->flightStation, 0);
    }
  }
  ShowSupplyList();
}

void LoadoutClass::ShowAllStations() {
  // All groups draw on one stock, so a choice in one can add or remove choices in the others.
  for (int i = 0; i < static_cast<int>(m_Groups.size()); ++i) ShowStationLoadout(i);
  Post(6, 0);
}

void LoadoutClass::LoadStationLines() {
  // Releases the former surfaces first, so a repeated call does not leave two sets on the screen.
  ReleaseStationLines();
  const int k = static_cast<int>(m_Groups.size());
  if (!m_Dsp || !m_Type || k == 0) return;
  IniFileClass* ini = m_Ini;
  const char* sec = "StationLine";
  const std::array<float, 2> at = iniGetVector2(ini, sec, "LineSurfacePos");
  const int pos[2] = {static_cast<int>(at[0]), static_cast<int>(at[1])};
  const int width = readInt(ini, sec, "LineSurfaceWidth");
  // The keys count groups from 1, so group index 0 reads LinePos1.
  auto linePos = [&](int group) {
    char key[32];
    snprintf(key, sizeof key, "LinePos%d", group);
    return readInt(ini, sec, key);
  };
  const int centre = readInt(ini, sec, "CenterLine");
  const int tip = readInt(ini, sec, "TipDist");
  const uint32_t packed = iniGetColor(ini, sec, "LineColor");
  // The colour is packed as red, green, blue from the high byte down: 0xFF8000 becomes 255, 128,
  // 0.
  const DspColour colour = {uint8_t(packed >> 16), uint8_t(packed >> 8), uint8_t(packed), 0};
  char images[2][KESH_MAX_PATH] = {};
  const char* keys[2] = {"StationEmptyImage", "StationLoadedImage"};
  for (int i = 0; i < 2; ++i) {
    if (ini) ini->GetString(sec, keys[i], "", images[i], KESH_MAX_PATH);
    // A marker name that leads out of the menu's folder is blanked; the lines are still drawn,
    // without that marker.
    if (images[i][0] && !objIsInsidePath(images[i])) {
      shellPrintf("...loadout: [StationLine] %s=%s is no file inside the menu's folder; no markers", keys[i], images[i]);
      images[i][0] = 0;
    }
  }

  float s = 0;
  for (int i = 0; i < std::clamp<int>(m_Type->stationCount, 0, AIRCRAFT_MAX_STATION_COMPONENTS); ++i)
    s = std::max(s, std::fabs(m_Type->stations[i].x));
  // The outermost station or the half span, whichever is greater, maps to TipDist, so no station
  // is drawn beyond it.
  const float scale = std::max(s, m_Type->halfSpan);

  // The surface reaches from its own top to the last group's row: with LinePos 300 and a top of
  // 200 it is 101 high, and that row is at 100. The last group therefore needs the lowest line.
  const int height = linePos(k) - pos[1] + 1;
  if (width < 1 || height < 1) return;
  DspSurfaceClass* surface = m_Dsp->dspCreateSurface(width, height);
  if (!surface) return;
  m_Surfaces.push_back(surface);
  surface->SetColourKey(kMagenta);
  surface->SetTransparent(1);
  surface->SetPosition(pos[0], pos[1]);
  // Filled with the key colour, so only the lines drawn afterwards are visible.
  surface->Clear(kMagenta);

  // Loads a marker image centred on a screen position and puts it into m_Surfaces, which sees to
  // its release. Null means no file name or a failed load.
  auto marker = [&](const char* file, int cx, int cy, int shown) -> DspSurfaceClass* {
    if (!file[0]) return nullptr;
    DspSurfaceClass* m = m_Dsp->dspLoadImageSurface(file);
    if (!m) return nullptr;
    int w = 0, h = 0;
    m->GetSize(&w, &h);
    m->SetColourKey(kMagenta);
    m->SetTransparent(1);
    m->SetPosition(cx - w / 2, cy - h / 2);
    m->Show(shown);
    m_Surfaces.push_back(m);
    return m;
  };
  for (int gi = 0; gi < k; ++gi) {
    const int y = linePos(gi + 1) - pos[1];
    int smallest = width;
    for (const AircraftStationInfo* st : m_Groups[size_t(gi)].stations) {
      // A scale of 0 (no stations off the centre, no span) draws every station on the centre line.
      const int offset = scale > 0 ? static_cast<int>(-st->x / scale * tip) : 0;
      // Surface coordinates: a station at 2 with scale 5 and TipDist 100 is 40 left of the centre
      // line, so centre 400 and surface left 300 give 60. The markers below are surfaces of their
      // own, hence the position is added back.
      const int x = offset + centre - pos[0];
      smallest = std::min(smallest, x);
      const DspPoint line[2] = {{x, 0}, {x, y}};
      surface->DrawLines(line, 2, 2, colour);
      marker(images[0], x + pos[0] + 1, y + pos[1] + 1, 1);
      // The loaded marker lies at the same place as the empty one and starts hidden; ShowMarker
      // turns it on through m_Markers.
      if (DspSurfaceClass* loaded = marker(images[1], x + pos[0] + 1, y + pos[1] + 1, 0);
          loaded && validStation(st->flightStation))
        m_Markers[st->flightStation] = loaded;
    }
    // The group's row runs from its leftmost station to the right edge of the surface.
    const DspPoint row[2] = {{smallest, y}, {width, y}};
    surface->DrawLines(row, 2, 2, colour);
  }
  surface->Show(1);
}

void LoadoutClass::ReleaseStationLines() {
  // m_Surfaces owns the line surface and the markers, while m_Markers only points at some of them;
  // it is cleared below so that ShowMarker cannot reach a released surface.
  for (DspSurfaceClass*& s : m_Surfaces)
    if (s && m_Dsp) m_Dsp->dspReleaseSurface(&s);
  m_Surfaces.clear();
  m_ShownBeforeCover.clear();
  std::fill(std::begin(m_Markers), std::end(m_Markers), nullptr);
}

void LoadoutClass::ClearAllStations() {
  // Only stations in the present groups are emptied, so it has to run before the groups are
  // cleared. The stores go back to the stock before the station loses its record of them.
  for (const LoadoutGroup& g : m_Groups)
    for (const AircraftStationInfo* s : g.stations) {
      Station st = GetStation(s->flightStation);
      if (st.weapon >= 0 && st.quantity > 0) g_LoadoutBuilder.AddWeaponStock(st.weapon, st.quantity);
      SetStation(s->flightStation, -1, -1, 0);
      ShowMarker(s->flightStation, 0);
    }
}
