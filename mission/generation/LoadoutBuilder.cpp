/*
 * Chooses the weapons a flight carries and keeps count of the stock they come from.
 * AssignAircraftMissionLoadout drives the builder in a fixed order: flight, station list, weapon
 * candidates, assignment. The station list groups the aircraft type's components by station
 * number, the candidates fill the stock with what those components accept, and the assignment
 * trims, replaces or empties the flight's stations to suit both. For the player's flight the stock
 * is then saved to the mission, and each aircraft's stations are cut to what it covers. Station
 * entries point into the aircraft type, so it must outlive them.
 */
#include "LoadoutBuilder.h"

#include <algorithm>
#include <cstdio>

#include "GenerationMath.h"
#include "List.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "Text.h"
#include "interfaces/dsp.h"
#include "interfaces/menuitems.h"
#include "interfaces/weapons.h"

// One builder serves each flight in turn, so AssignAircraftMissionLoadout clears it when done and
// must not be entered again while it runs. LimitPlayerLoadoutsToStock counts on a local builder
// instead.
LoadoutBuilderClass g_LoadoutBuilder;

namespace {

RocketunitTypeListClass* weaponList() { return static_cast<RocketunitTypeListClass*>(g_Mission.missileTypes); }

const WeaponTypeRecord* weaponType(int index) {
  WeaponTypeRecord* w = nullptr;
  RocketunitTypeListClass* list = weaponList();
  if (!list || index < 0 || !list->GetType(index, &w)) return nullptr;
  return w;
}

bool isFuelTank(const WeaponTypeRecord* w) { return w->subKind == WEAPON_SUBKIND_FUEL_TANK; }

// Within first..last; a last year of 0 leaves it open.
bool inYears(int year, int first, int last) { return year >= first && (last == 0 || year <= last); }

// A rack's carriage positions that a component with side flags may use.
int rackPositions(const WeaponTypeRecord* rack, const AircraftStationInfo& c) {
  const int n = std::clamp<int>(rack->rack.positionCount, 0, RACK_POSITIONS);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // A position on the centre line (x = 0) counts for either side: with x at -1, 0 and 1 a
    // left-only component gets two positions.
    const float x = rack->rack.positions[i][0];
    if ((c.flags & STATION_SIDE_LEFT_ONLY) && x > 0) continue;
    if ((c.flags & STATION_SIDE_RIGHT_ONLY) && x < 0) continue;
    ++count;
  }
  return count;
}

// The next lower sub-kind a short weapon may be replaced by; 0 ends the search.
int lowerSubKind(int subKind) {
  // Each step goes to a smaller value, so the search in FindSubstituteWeaponDowngrading must end;
  // 256, for example, runs through 128, 64 and 32 and stops. A new case must keep that.
  switch (subKind) {
    case 2: return 1;
    case 4: return 2;
    case 64: return 32;
    case 128: return 64;
    case 256: return 128;
    case 512: return 256;
    case 1024:
    case 2048: return 512;
    case 0x4000: return 8192;
    default: return 0;
  }
}

}  // namespace

const WeaponTypeRecord* LoadoutBuilderClass::WeaponType(int index) { return weaponType(index); }
int LoadoutBuilderClass::RackPositions(const WeaponTypeRecord* rack, const AircraftStationInfo& c) {
  return rackPositions(rack, c);
}

void LoadoutBuilderClass::SetFlight(MissionControlClass* mission, AircraftMissionClass* flight,
                                    const AircraftTypeInfo* type) {
  m_Mission = mission;
  m_Flight = flight;
  m_Type = type;
}

// Null without a flight or for an index outside the stations. BuildStationList has already dropped
// such components, which is why AssignWeapons uses the result unchecked.
LoadoutStationClass* LoadoutBuilderClass::FlightStation(const AircraftStationInfo& c) const {
  if (!m_Flight || c.flightStation < 0 || c.flightStation >= MISSION_STATIONS) return nullptr;
  return &m_Flight->m_Stations[c.flightStation];
}

void LoadoutBuilderClass::BuildStationList() {
  ClearStations();
  if (!m_Type) return;
  const int count = std::clamp<int>(m_Type->stationCount, 0, AIRCRAFT_MAX_STATION_COMPONENTS);
  for (int i = 0; i < count; ++i) {
    const AircraftStationInfo& c = m_Type->stations[i];
    // A component that names no flight station could never be loaded.
    if (c.flightStation < 0 || c.flightStation >= MISSION_STATIONS) continue;
    StationEntry* entry = nullptr;
    // A negative number matches nothing, so each such component gets an entry of its own. Numbers
    // 3, 1, 3 give two entries in ascending order: 1 with one component and 3 with two.
    if (c.stationNumber >= 0)
      for (StationEntry& e : m_Stations)
        if (e.number == c.stationNumber) entry = &e;
    if (!entry) {
      auto at = std::find_if(m_Stations.begin(), m_Stations.end(),
                             [&](const StationEntry& e) { return e.number >= c.stationNumber; });
      entry = &*m_Stations.insert(at, StationEntry{c.stationNumber, 0, {}});
    }
    entry->components.push_back(&c);
    if (c.fuelFlag) entry->fuel = 1;
  }
}

int LoadoutBuilderClass::AcceptsWeapon(const WeaponTypeRecord* w, const AircraftStationInfo& c) {
  if (!w || (w->typeFlags & WEAPON_FLAG_ALWAYS_LOAD)) return 0;
  if (!(static_cast<uint32_t>(w->subKind) & c.allowedSubKinds)) return 0;
  // A tank is matched by name alone once its sub-kind is allowed; attachment, mass and size are
  // not looked at. A component that names no tank takes none.
  if (isFuelTank(w)) return c.fuelTankName[0] && strEqual(w->name, c.fuelTankName, 0) ? 1 : 0;
  if (!(w->attachmentBits & c.allowedAttachments)) return 0;
  if (w->fullMass > c.maxLoad) return 0;
  // A diameter or length limit of 0 means no limit. The mass test above has no such exception: a
  // maxLoad of 0 refuses anything with mass.
  if (c.maxDiameter > 0 && w->diameter > c.maxDiameter) return 0;
  if (c.maxLength > 0 && w->length > c.maxLength) return 0;
  return strEqual(w->attachmentName, c.attachmentName, 0) ? 1 : 0;
}

void LoadoutBuilderClass::BuildWeaponCandidates(int player, int percent) {
  ClearWeapons();
  m_Player = player;
  RocketunitTypeListClass* list = weaponList();
  if (!m_Mission || !m_Flight || !list) return;
  uint32_t attachments = 0;
  for (const StationEntry& e : m_Stations)
    for (const AircraftStationInfo* c : e.components) attachments |= c->allowedAttachments;
  const int nation = m_Flight->m_Nation;
  const int year = m_Mission->Data().m_Header.m_StartDate.m_Year;
  const int size = std::clamp<int>(m_Flight->m_Size, 0, MISSION_UNITS);
  for (int t = 0; t < list->GetCount(); ++t) {
    const WeaponTypeRecord* w = weaponType(t);
    if (!w) continue;
    const WeaponAvailability& a = w->availability;
    const bool own = m_Mission->msnFindNationId(w->nationName) == nation;
    if (!isFuelTank(w)) {
      if (w->storeKind == STORE_RACK || !(w->attachmentBits & attachments)) continue;
      if (own ? !inYears(year, a.firstYear, a.lastYear) : !(a.exported && inYears(year, a.exportFirstYear, a.exportLastYear)))
        continue;
    }
    int accepting = 0;
    for (const StationEntry& e : m_Stations)
      for (const AircraftStationInfo* c : e.components) accepting += AcceptsWeapon(w, *c);
    if (accepting == 0) continue;
    int quantity;
    if (!player) {
      quantity = isFuelTank(w) ? 128 : size * a.quantity;
    } else if (isFuelTank(w)) {
      quantity = 32 * accepting;
    } else {
      const float variation = own ? a.supplyVariation : a.exportSupplyVariation;
      // Each aircraft draws its own supply. With a quantity of 4, two aircraft and variation draws
      // of 0 and 2, the sum is 4 * 1 + 4 * 3 = 16, and 50 percent of it gives 8.
      int sum = 0;
      for (int i = 0; i < size; ++i) sum += a.quantity * (1 + static_cast<int>(mathRandomFloat(variation)));
      quantity = percent * sum / 100;
    }
    m_Stock.push_back(StockEntry{t, quantity});
  }
}

void LoadoutBuilderClass::SetAvailableWeapons(const std::vector<StockEntry>& list) {
  ClearWeapons();
  for (const StockEntry& e : list)
    if (e.type != -1 && e.quantity > 0) AddWeaponStock(e.type, e.quantity);
  m_Player = 1;
}

void LoadoutBuilderClass::SetAvailableWeapons(ListClass& playerWeapons) {
  std::vector<StockEntry> list;
  for (int more = playerWeapons.First(); more; more = playerWeapons.Next())
    if (auto* p = static_cast<PlayerWeaponStock*>(playerWeapons.GetCurrent()))
      list.push_back(StockEntry{p->m_WeaponType, p->m_Quantity});
  SetAvailableWeapons(list);
}

void LoadoutBuilderClass::AddWeaponStock(int type, int n) {
  if (n < 1) return;
  // The binary search needs the stock in ascending type order. BuildWeaponCandidates gives it by
  // appending in list order, and inserting here keeps it.
  auto at = std::lower_bound(m_Stock.begin(), m_Stock.end(), type,
                             [](const StockEntry& e, int t) { return e.type < t; });
  if (at != m_Stock.end() && at->type == type)
    at->quantity += n;
  else
    m_Stock.insert(at, StockEntry{type, n});
}

// Takes n without asking whether so many are left, so a count can go below zero. AssignWeapons
// makes sure of the quantity first.
void LoadoutBuilderClass::TakeWeaponStock(int type, int n) {
  if (n < 1) return;
  for (StockEntry& e : m_Stock)
    if (e.type == type) e.quantity -= n;
}

// Tells whether the type is listed at all, even with a count of 0. LimitPlayerLoadoutsToStock
// needs this apart from HasWeaponStock, to leave unlisted weapons alone.
int LoadoutBuilderClass::Holds(int type) const {
  for (const StockEntry& e : m_Stock)
    if (e.type == type) return 1;
  return 0;
}

int LoadoutBuilderClass::HasWeaponStock(int type, int n) const {
  for (const StockEntry& e : m_Stock)
    if (e.type == type) return e.quantity >= n ? 1 : 0;
  return 0;
}

void LoadoutBuilderClass::TakeFlightLoadoutStock() {
  if (!m_Flight) return;
  const int size = std::clamp<int>(m_Flight->m_Size, 0, MISSION_UNITS);
  for (int a = 0; a < size; ++a)
    for (int s = 0; s < MISSION_STATIONS; ++s) {
      LoadoutStationClass st = m_Flight->m_Aircraft[a].GetStation(s);
      if (st.m_WeaponType >= 0 && st.m_Quantity > 0) TakeWeaponStock(st.m_WeaponType, st.m_Quantity);
    }
}

// Among stocked weapons of the given kind and sub-kind that the component accepts, the one with
// the latest first year wins; on a tie the lower type index stays. For sub-kind 1 nothing heavier
// than the original is taken.
int LoadoutBuilderClass::FindSubstituteWeapon(int type, int n, int kind, int subKind,
                                              const AircraftStationInfo& component) const {
  const WeaponTypeRecord* original = weaponType(type);
  int best = -1, bestYear = 0;
  for (const StockEntry& e : m_Stock) {
    if (e.type == type || e.quantity < n) continue;
    const WeaponTypeRecord* w = weaponType(e.type);
    if (!w || w->storeKind != kind || w->subKind != subKind) continue;
    if (subKind == 1 && original && w->fullMass > original->fullMass) continue;
    if (!AcceptsWeapon(w, component)) continue;
    if (best < 0 || w->availability.firstYear > bestYear) {
      best = e.type;
      bestYear = w->availability.firstYear;
    }
  }
  return best;
}

int LoadoutBuilderClass::FindSubstituteWeaponDowngrading(int type, int n, const AircraftStationInfo& component) const {
  const WeaponTypeRecord* w = weaponType(type);
  if (!w) return -1;
  // The weapon's own sub-kind is tried first, so a lower one is used only when no equal is found
  // in stock.
  for (int subKind = w->subKind; subKind != 0; subKind = lowerSubKind(subKind)) {
    int found = FindSubstituteWeapon(type, n, w->storeKind, subKind, component);
    if (found >= 0) return found;
  }
  return -1;
}

void LoadoutBuilderClass::ListWeaponStock(TextAreaItemClass* area, int quantityColumn, int valueColumn) const {
  if (!area) return;
  area->Clear();
  const int step = area->GetLineHeight();
  int y = 0;
  char text[32];
  for (const StockEntry& e : m_Stock) {
    const WeaponTypeRecord* w = weaponType(e.type);
    if (!w) continue;
    area->SetCursor(0, y);
    area->AddText(w->fullName, DSP_ALIGN_LEFT);
    std::snprintf(text, sizeof text, "%d", e.quantity);
    area->SetCursor(quantityColumn, y);
    area->AddText(text, DSP_ALIGN_RIGHT);
    if (valueColumn != -1) {
      std::snprintf(text, sizeof text, "%.0f", w->pointValue);
      area->SetCursor(valueColumn, y);
      area->AddText(text, DSP_ALIGN_RIGHT);
    }
    y += step;
  }
}

int LoadoutBuilderClass::StoreCap(const AircraftStationInfo& c, const WeaponTypeRecord* w, int rack) const {
  // With capacity 2, a rack of 6, a maxLoad of 1000, a loaded rack of 100 and weapons of 250, six
  // would weigh 1500 against the 900 left, so the cap becomes 900 / 250 = 3. A rack heavier than
  // maxLoad can give a negative number, which the last line raises to 0.
  int cap = std::max<int>(c.capacity, rack);
  // A rack the station is loaded on weighs on it too.
  const LoadoutStationClass* st = FlightStation(c);
  const WeaponTypeRecord* r = st ? weaponType(st->m_RackType) : nullptr;
  const float load = c.maxLoad - (r ? r->fullMass : 0.0f);
  if (w && w->fullMass > 0 && cap * w->fullMass > load) cap = static_cast<int>(load / w->fullMass);
  return std::max(cap, 0);
}

void LoadoutBuilderClass::AssignWeapons() {
  RocketunitTypeListClass* list = weaponList();
  if (!m_Flight || !list) return;
  std::vector<const WeaponTypeRecord*> racks;
  for (int t = 0; t < list->GetCount(); ++t)
    if (const WeaponTypeRecord* w = weaponType(t); w && w->storeKind == STORE_RACK) racks.push_back(w);
  const int size = std::clamp<int>(m_Flight->m_Size, 0, MISSION_UNITS);
  auto empty = [](LoadoutStationClass* st) { *st = LoadoutStationClass{-1, -1, 0, 0}; };

  for (const StationEntry& entry : m_Stations) {
    // The largest count that an accepted rack offers any component of this station holds for all
    // of them; with no rack it stays 1.
    int positions = 1;
    for (const WeaponTypeRecord* r : racks)
      for (const AircraftStationInfo* c : entry.components)
        if (AcceptsWeapon(r, *c)) positions = std::max(positions, rackPositions(r, *c));

    // A weapon index the list does not hold cannot be created: such a station goes empty.
    int weapon = -1;
    for (const AircraftStationInfo* c : entry.components) {
      LoadoutStationClass* st = FlightStation(*c);
      if (st->m_WeaponType >= 0 && !weaponType(st->m_WeaponType)) empty(st);
      // The first loaded component decides the weapon for the entry; components with another
      // weapon are not counted into the need.
      if (weapon < 0 && st->m_WeaponType >= 0 && st->m_Quantity > 0) weapon = st->m_WeaponType;
    }
    if (weapon < 0) continue;
    const WeaponTypeRecord* w = weaponType(weapon);
    int need = 0;
    const AircraftStationInfo* last = nullptr;
    for (const AircraftStationInfo* c : entry.components) {
      LoadoutStationClass* st = FlightStation(*c);
      if (st->m_WeaponType != weapon) continue;
      need += std::min<int>(StoreCap(*c, w, positions), std::max<int>(st->m_Quantity, 0));
      last = c;
    }
    // Nothing of it fits (too heavy for every component holding it): it does not stay aboard.
    if (need <= 0) {
      for (const AircraftStationInfo* c : entry.components)
        if (FlightStation(*c)->m_WeaponType == weapon) empty(FlightStation(*c));
      continue;
    }
    // The flight is supplied whole or not at all: four aircraft needing 3 each ask for 12, and
    // with 11 in stock a substitute is sought for all 12. If none is found, the whole station is
    // emptied.
    const int n = size * need;
    if (HasWeaponStock(weapon, n)) {
      TakeWeaponStock(weapon, n);
      for (const AircraftStationInfo* c : entry.components) {
        LoadoutStationClass* st = FlightStation(*c);
        if (st->m_WeaponType == weapon)
          st->m_Quantity = static_cast<int16_t>(std::min<int>(st->m_Quantity, StoreCap(*c, w, positions)));
      }
      continue;
    }
    const int substitute = last ? FindSubstituteWeaponDowngrading(weapon, n, *last) : -1;
    if (substitute < 0) {
      for (const AircraftStationInfo* c : entry.components) empty(FlightStation(*c));
      continue;
    }
    const WeaponTypeRecord* s = weaponType(substitute);
    for (const AircraftStationInfo* c : entry.components) {
      LoadoutStationClass* st = FlightStation(*c);
      if (st->m_WeaponType != weapon || st->m_Quantity <= 0) continue;
      st->m_WeaponType = substitute;
      st->m_Quantity = static_cast<int16_t>(std::min<int>(st->m_Quantity, StoreCap(*c, s, positions)));
    }
    TakeWeaponStock(substitute, n);
  }

  // The stock counts what the flight carries as well as what is left.
  for (const StationEntry& entry : m_Stations) {
    // From a stock of 20, four aircraft with 2 each took 8 above, and adding them makes it 20
    // again. The player's weapon list is copied from this stock, and LimitPlayerLoadoutsToStock
    // takes the loads from it once more; without this step they would be charged twice.
    int weapon = -1, carried = 0;
    for (const AircraftStationInfo* c : entry.components) {
      const LoadoutStationClass* st = FlightStation(*c);
      if (weapon < 0 && st->m_WeaponType >= 0 && st->m_Quantity > 0) weapon = st->m_WeaponType;
      if (weapon >= 0 && st->m_WeaponType == weapon) carried += std::max<int>(st->m_Quantity, 0);
    }
    if (carried > 0) AddWeaponStock(weapon, carried * size);
  }
}

// ---- the mission manager's side ---------------------------------------------------------------------

void MissionGeneratorClass::AddPlayerWeapons(const LoadoutBuilderClass& builder) {
  for (const LoadoutBuilderClass::StockEntry& e : builder.Stock()) {
    auto* p = new PlayerWeaponStock{e.type, e.quantity};
    if (!m_Data.m_PlayerWeapons.Append(p)) delete p;
  }
}

void MissionGeneratorClass::AssignAircraftMissionLoadout(AircraftMissionClass* flight, int player) {
  AircraftTypeInfo* type = nullptr;
  if (!flight || !g_Mission.aircraftTypes || !g_Mission.aircraftTypes->GetType(flight->m_AircraftType, &type) || !type)
    return;
  LoadoutBuilderClass& b = g_LoadoutBuilder;
  b.SetFlight(&m_Core, flight, type);
  b.BuildStationList();
  b.BuildWeaponCandidates(player, 100);
  b.AssignWeapons();
  // Must come before the stock is cleared, and before the limit at the end, which reads the saved
  // list. The aircraft get their stations in between, since the limit works on those and not on
  // the flight's.
  if (player) AddPlayerWeapons(b);
  b.ClearStations();
  b.ClearWeapons();
  b.SetFlight(nullptr, nullptr, nullptr);
  for (MissionAircraftEntry& entry : flight->m_Aircraft) {
    entry.m_LoadoutSection = flight->m_LoadoutSection;
    entry.SetStations(flight->m_Stations);
  }
  if (player) LimitPlayerLoadoutsToStock();
}

void MissionGeneratorClass::AssignAllAircraftMissionLoadouts() {
  for (int n = 0; AircraftMissionClass* f = m_Core.GetAircraftMission(n); ++n)
    if (f->m_AircraftType >= 0) AssignAircraftMissionLoadout(f, n == m_Data.m_PlayerFlight);
}

void MissionGeneratorClass::LimitPlayerLoadoutsToStock() {
  AircraftMissionClass* flight = m_Core.GetAircraftMission(m_Data.m_PlayerFlight);
  if (!flight) return;
  // One pair per weapon, the list's entries of a type added up.
  LoadoutBuilderClass copy;
  // The counts are taken from this copy, so the mission's own list keeps its quantities.
  copy.SetAvailableWeapons(m_Data.m_PlayerWeapons);
  const int size = std::clamp<int>(flight->m_Size, 0, MISSION_UNITS);
  for (int a = 0; a < size; ++a) {
    MissionAircraftEntry& entry = flight->m_Aircraft[a];
    LoadoutStationClass stations[MISSION_STATIONS];
    for (int s = 0; s < MISSION_STATIONS; ++s) stations[s] = entry.GetStation(s);
    for (LoadoutStationClass& st : stations) {
      if (st.m_WeaponType < 0 || st.m_Quantity <= 0) continue;
      if (!copy.Holds(st.m_WeaponType)) continue;
      // Aircraft are served in order. With 10 in stock and three aircraft wanting 4 each at one
      // station, the first two take 8 and the third, with 2 left, gets 0 and not a part load.
      if (!copy.HasWeaponStock(st.m_WeaponType, st.m_Quantity))
        st.m_Quantity = 0;
      else
        copy.TakeWeaponStock(st.m_WeaponType, st.m_Quantity);
    }
    for (int s = MISSION_STATIONS - 1; s >= 0; --s) {
      // A quantity of 0 marks a station that went short. It and the lower stations with the same
      // weapon are emptied, while a higher one that was supplied keeps its load.
      if (stations[s].m_WeaponType < 0 || stations[s].m_Quantity != 0) continue;
      const int weapon = stations[s].m_WeaponType;
      for (int lower = s; lower >= 0; --lower)
        if (stations[lower].m_WeaponType == weapon) stations[lower] = LoadoutStationClass{-1, -1, 0, 0};
    }
    entry.SetStations(stations);
  }
}
