// Arms a flight: its 32 loadout stations, filled from the loadout file, checked against a stock
// of what the flight's nation may have at the mission date in the quantities its supply allows.
// A weapon the stock cannot cover gets a substitute of its kind (or a lower sub-kind) or leaves
// the station empty; quantities are cut to what the hardpoints carry. The loadout screen and the
// campaign use the same stock operations with a squadron's or the player's stock.
#pragma once
#include <cstdint>
#include <vector>

#include "interfaces/aircraft.h"
#include "interfaces/missiondata.h"

class ListClass;
class MissionControlClass;
class TextAreaItemClass;
struct WeaponTypeRecord;

class LoadoutBuilderClass {
 public:
  struct StockEntry {
    int32_t type;      // missile type index
    int32_t quantity;
  };
  struct StationEntry {
    int number;
    int fuel;  // 1 when one of its components takes a drop tank
    std::vector<const AircraftStationInfo*> components;
  };

  // The flight being armed, its mission and its type record (all may be null: nothing is built).
  void SetFlight(MissionControlClass* mission, AircraftMissionClass* flight, const AircraftTypeInfo* type);

  void BuildStationList();
  void ClearStations() { m_Stations.clear(); }
  void ClearWeapons() { m_Stock.clear(); }
  // The weapon list's record of the index; null without the list or out of range.
  static const WeaponTypeRecord* WeaponType(int index);
  // A rack's carriage positions that a component with side flags may use.
  static int RackPositions(const WeaponTypeRecord* rack, const AircraftStationInfo& component);
  // The hardpoint test.
  static int AcceptsWeapon(const WeaponTypeRecord* weapon, const AircraftStationInfo& component);
  void BuildWeaponCandidates(int player, int percent);
  void SetAvailableWeapons(const std::vector<StockEntry>& list);
  // The mission's player weapon list (PlayerWeaponStock records).
  void SetAvailableWeapons(ListClass& playerWeapons);
  void AddWeaponStock(int type, int n);
  void TakeWeaponStock(int type, int n);
  int HasWeaponStock(int type, int n) const;
  // 1 when the stock has a pair of the type, whatever its quantity.
  int Holds(int type) const;
  void TakeFlightLoadoutStock();
  int FindSubstituteWeapon(int type, int n, int kind, int subKind, const AircraftStationInfo& component) const;
  int FindSubstituteWeaponDowngrading(int type, int n, const AircraftStationInfo& component) const;
  // One line per stock pair whose type exists: full name, quantity and (valueColumn >= 0) value.
  void ListWeaponStock(TextAreaItemClass* area, int quantityColumn, int valueColumn) const;
  void AssignWeapons();

  const std::vector<StockEntry>& Stock() const { return m_Stock; }
  const std::vector<StationEntry>& Stations() const { return m_Stations; }
  int IsPlayer() const { return m_Player; }

 private:
  // The stores a component takes of the weapon: the larger of its capacity and the rack
  // positions, cut to what its load limit bears.
  int StoreCap(const AircraftStationInfo& component, const WeaponTypeRecord* weapon, int rackPositions) const;
  LoadoutStationClass* FlightStation(const AircraftStationInfo& component) const;

  MissionControlClass* m_Mission = nullptr;
  AircraftMissionClass* m_Flight = nullptr;
  const AircraftTypeInfo* m_Type = nullptr;
  std::vector<StationEntry> m_Stations;
  std::vector<StockEntry> m_Stock;  // ascending type index
  int m_Player = 0;
};

// The mission module's one builder.
extern LoadoutBuilderClass g_LoadoutBuilder;
