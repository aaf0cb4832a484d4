// The day's flights armed: the player's from the squadron's stocks, a mercenary's within what
// the squadron can pay, every other from what its nation has.
#include <algorithm>
#include <memory>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "LoadoutBuilder.h"
#include "MissionGlobals.h"
#include "interfaces/aircraft.h"
#include "interfaces/weapons.h"

namespace {

// An empty station: the weapon type of -1 and the quantity of 0 each keep it out of the price and
// the stock withdrawals below.
constexpr LoadoutStationClass kNoStore = {-1, -1, 0, 0};

// Gives null when no type list is loaded or the list doesn't know the type, and callers hand that
// null straight on to SetFlight.
const AircraftTypeInfo* typeOf(int type) {
  AircraftTypeInfo* info = nullptr;
  if (!g_Mission.aircraftTypes || !g_Mission.aircraftTypes->GetType(type, &info)) return nullptr;
  return info;
}

std::vector<LoadoutBuilderClass::StockEntry> stocksOf(const CampaignAirUnitClass& unit) {
  std::vector<LoadoutBuilderClass::StockEntry> list;
  for (const WeaponStock& s : unit.Stocks()) list.push_back({s.type, s.quantity});
  return list;
}

// Sums quantity times unit price over MISSION_STATIONS entries, so the pointer must lead to a full
// array. Two stores at 500 and four at 100 give 1400; a station with an unknown weapon adds
// nothing.
float priceOf(const LoadoutStationClass* stations) {
  float price = 0;
  for (int s = 0; s < MISSION_STATIONS; ++s)
    if (const WeaponTypeRecord* w = LoadoutBuilderClass::WeaponType(stations[s].m_WeaponType); w && stations[s].m_Quantity > 0)
      price += static_cast<float>(stations[s].m_Quantity) * w->unitPrice;
  return price;
}

}  // namespace

void CampaignEngineClass::_ArmFlight(AircraftMissionClass* flight, int isPlayer, CampaignAirUnitClass* unit) {
  if (!flight) return;
  // Every entry is emptied before any path is chosen, because the mercenary path arms aircraft one
  // at a time and may stop early. The ones it doesn't reach then carry nothing.
  for (MissionAircraftEntry& entry : flight->m_Aircraft) {
    LoadoutStationClass none[MISSION_STATIONS];
    std::fill(std::begin(none), std::end(none), kNoStore);
    entry.SetStations(none);
  }
  if (isPlayer && unit && unit->IsMercenary()) {
    _ArmMercenaryFlight(flight);
    return;
  }
  LoadoutBuilderClass builder;
  builder.SetFlight(this, flight, typeOf(flight->m_AircraftType));
  builder.BuildStationList();
  if (isPlayer && unit)
    builder.SetAvailableWeapons(stocksOf(*unit));
  else
    builder.BuildWeaponCandidates(0, 100);
  builder.AssignWeapons();
  flight->m_Size = static_cast<int16_t>(std::clamp<int>(flight->m_Size, 0, MISSION_UNITS - 1));
  // One loadout is worked out for the whole flight and copied to every aircraft.
  for (MissionAircraftEntry& entry : flight->m_Aircraft) entry.SetStations(flight->m_Stations);
}

void CampaignEngineClass::_ArmMercenaryFlight(AircraftMissionClass* flight) {
  CampaignAirUnitClass* unit = m_PlayerUnit;
  // Reset ahead of the guard, so an early return can't leave the previous mission's cost standing.
  m_MissionWeaponCost = 0;
  if (!flight || !unit) return;
  const float budget = unit->GetFunds() / 2;
  LoadoutBuilderClass stock;
  // A working copy of the squadron's stock. It shrinks as aircraft are accepted, and the unit's
  // own list isn't changed here.
  stock.SetAvailableWeapons(stocksOf(*unit));
  // Aircraft by aircraft, each armed alone from what is left, until the next would reach the budget.
  auto one = std::make_unique<AircraftMissionClass>(*flight);
  const int size = std::clamp<int>(flight->m_Size, 0, MISSION_UNITS);
  int counted = 0;
  float total = 0;
  for (int a = 0; a < size; ++a) {
    *one = *flight;
    one->m_Size = 1;
    // An aircraft may have its own type; a negative index falls back to the flight's.
    one->m_AircraftType = flight->m_Aircraft[a].typeIndex >= 0 ? flight->m_Aircraft[a].typeIndex : flight->m_AircraftType;
    LoadoutBuilderClass builder;
    builder.SetFlight(this, one.get(), typeOf(one->m_AircraftType));
    builder.BuildStationList();
    builder.SetAvailableWeapons(stock.Stock());
    builder.AssignWeapons();
    const float price = priceOf(one->m_Stations);
    // Reaching the budget already counts as too much. With funds of 10000 the budget is 5000: at
    // 1500 each, three aircraft pass at 4500 and the fourth stops the loop at 6000, while at 2500
    // each only one passes.
    if (total + price >= budget) break;
    ++counted;
    total += price;
    // Stores are withdrawn only once the aircraft is accepted, so the one that breaks the budget
    // takes nothing.
    for (const LoadoutStationClass& s : one->m_Stations)
      if (s.m_WeaponType >= 0 && s.m_Quantity > 0) stock.TakeWeaponStock(s.m_WeaponType, s.m_Quantity);
    flight->m_Aircraft[a].SetStations(one->m_Stations);
  }
  if (counted >= 2) {
    flight->m_Size = static_cast<int16_t>(counted);
    m_MissionWeaponCost = total;
    return;
  }
  // Too poor for two armed aircraft: two fly without stores and nothing is paid.
  flight->m_Size = 2;
  // The first aircraft may already have been armed in the loop, so all entries are emptied again
  // here.
  std::fill(std::begin(flight->m_Stations), std::end(flight->m_Stations), kNoStore);
  for (MissionAircraftEntry& entry : flight->m_Aircraft) entry.SetStations(flight->m_Stations);
}
