// An independent check of a generated mission, written from the mission records' contract and
// not from the generator: every waypoint and aircraft inside the terrain's extent, air
// waypoints above the ground the terrain engine reports, ground-starting aircraft of airfield
// flights at least 15 m apart, sizes of 1 to 31, types and stores that exist in their lists,
// and each loaded station within what its hardpoint bears (stores x mass, rack included) and
// holding only stores (and racks) it takes.
// It answers a list of problems, empty for a sound mission.
#pragma once
#include <cmath>
#include <cstring>
#include <strings.h>
#include <cstdio>
#include <string>
#include <vector>

#include "interfaces/missiondata.h"
#include "interfaces/ter.h"
#include "interfaces/weapons.h"

namespace missioncheck {

// The waypoint-type words that stand on the ground: TAXI, TAKEOFF, LAND_TOUCHDOWN.
inline bool onGroundType(int type) { return type == 4 || type == 5 || type == 9; }

struct Lists {
  TERInterface* terrain = nullptr;          // heights and extent; required
  JetbodyTypeListClass* aircraft = nullptr;
  LandunitTypeListClass* ground = nullptr;
  RocketunitTypeListClass* weapons = nullptr;
};

class MissionValidator {
 public:
  explicit MissionValidator(const Lists& lists) : m_Lists(lists) {}

  std::vector<std::string> Check(const std::vector<const AircraftMissionClass*>& flights,
                                 const std::vector<const GroundMissionClass*>& groups) {
    m_Problems.clear();
    std::vector<std::pair<double, double>> parked;
    for (size_t n = 0; n < flights.size(); ++n) CheckFlight(*flights[n], static_cast<int>(n), parked);
    for (size_t i = 0; i < parked.size(); ++i)
      for (size_t j = i + 1; j < parked.size(); ++j)
        if (std::hypot(parked[i].first - parked[j].first, parked[i].second - parked[j].second) < 15.0)
          Problem("ground-starting aircraft %zu and %zu stand closer than 15 m", i, j);
    for (size_t n = 0; n < groups.size(); ++n) CheckGroup(*groups[n], static_cast<int>(n));
    return m_Problems;
  }

 private:
  template <class... A>
  void Problem(const char* format, A... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    m_Problems.push_back(text);
  }
  bool Inside(double x, double y) const {
    float sx = m_Lists.terrain->terGetSizeX(), sy = m_Lists.terrain->terGetSizeY();
    return std::isfinite(x) && std::isfinite(y) && x >= 0 && y >= 0 && x <= sx && y <= sy;
  }
  void CheckFlight(const AircraftMissionClass& f, int n, std::vector<std::pair<double, double>>& parked) {
    if (f.m_Size < 1 || f.m_Size > 31) Problem("flight %d: size %d", n, f.m_Size);
    AircraftTypeInfo* type = nullptr;
    if (!m_Lists.aircraft || !m_Lists.aircraft->GetType(f.m_AircraftType, &type) || !type)
      Problem("flight %d: aircraft type %d is not in the list", n, f.m_AircraftType);
    if (f.m_WaypointCount < 0 || f.m_WaypointCount > MISSION_WAYPOINTS) {
      Problem("flight %d: %d waypoints", n, f.m_WaypointCount);
      return;
    }
    for (int i = 0; i < f.m_WaypointCount; ++i) {
      const MissionWaypointClass& w = f.m_Waypoints[i];
      if (!Inside(w.m_Position.x, w.m_Position.y))
        Problem("flight %d waypoint %d at (%.0f, %.0f) lies outside the terrain", n, i, w.m_Position.x, w.m_Position.y);
      else if (!onGroundType(w.m_Type) && !(w.m_Position.z > m_Lists.terrain->terGetHeight(w.m_Position.x, w.m_Position.y)))
        Problem("flight %d waypoint %d at %.0f m is not above the ground (%.0f m)", n, i, w.m_Position.z,
                m_Lists.terrain->terGetHeight(w.m_Position.x, w.m_Position.y));
    }
    const bool onDeck = f.m_Flags & FLIGHT_CARRIER_BASED;
    for (int a = 0; a < f.m_Size && a < MISSION_UNITS; ++a) {
      const MissionAircraftEntry& e = f.m_Aircraft[a];
      if (e.typeIndex != f.m_AircraftType) Problem("flight %d aircraft %d: type %d", n, a, e.typeIndex);
      if (!Inside(e.position[0], e.position[1])) Problem("flight %d aircraft %d lies outside the terrain", n, a);
      if (e.groundStart && !onDeck) parked.push_back({e.position[0], e.position[1]});
      for (int s = 0; s < MISSION_STATIONS; ++s) CheckStation(e.GetStation(s), type, n, a, s);
    }
  }
  const WeaponTypeRecord* Weapon(int index) const {
    WeaponTypeRecord* w = nullptr;
    if (index < 0 || !m_Lists.weapons || !m_Lists.weapons->GetType(index, &w)) return nullptr;
    return w;
  }
  // Whether a hardpoint takes the store: its class among the allowed ones, a drop tank by the
  // tank name the hardpoint names, any other store by attachment standard, size and name.
  static bool Takes(const AircraftStationInfo& c, const WeaponTypeRecord& w) {
    if (!(static_cast<uint32_t>(w.subKind) & c.allowedSubKinds)) return false;
    if (w.subKind == 0x800000) return c.fuelTankName[0] && strcasecmp(c.fuelTankName, w.name) == 0;
    if (!(w.attachmentBits & c.allowedAttachments)) return false;
    if (c.maxDiameter > 0 && w.diameter > c.maxDiameter) return false;
    if (c.maxLength > 0 && w.length > c.maxLength) return false;
    return strcasecmp(c.attachmentName, w.attachmentName) == 0;
  }
  void CheckStation(const LoadoutStationClass& s, const AircraftTypeInfo* type, int n, int a, int station) {
    if (s.m_WeaponType == -1 && s.m_Quantity == 0) return;
    if (s.m_Quantity < 0 || s.m_Quantity > 32) Problem("flight %d aircraft %d station %d: %d stores", n, a, station, s.m_Quantity);
    const WeaponTypeRecord* w = Weapon(s.m_WeaponType);
    if (s.m_WeaponType >= 0 && m_Lists.weapons && !w)
      Problem("flight %d aircraft %d station %d: weapon %d is not in the list", n, a, station, s.m_WeaponType);
    if (w && (w->typeFlags & WEAPON_FLAG_ALWAYS_LOAD))
      Problem("flight %d aircraft %d station %d: %s is never loaded on a station", n, a, station, w->name);
    if (w && w->storeKind == STORE_RACK)
      Problem("flight %d aircraft %d station %d: rack %s loaded as a store", n, a, station, w->name);
    const WeaponTypeRecord* rack = Weapon(s.m_RackType);
    if (s.m_RackType >= 0 && m_Lists.weapons && (!rack || rack->storeKind != STORE_RACK))
      Problem("flight %d aircraft %d station %d: rack %d is not a rack of the list", n, a, station, s.m_RackType);
    if (!w || s.m_Quantity <= 0 || !type || type->stationCount <= 0) return;
    if (rack && (!(static_cast<uint32_t>(w->subKind) & rack->rack.subKindMask) ||
                 (rack->rack.maxStoreMass > 0 && w->fullMass > rack->rack.maxStoreMass)))
      Problem("flight %d aircraft %d station %d: rack %s does not carry %s", n, a, station, rack->name, w->name);
    // An aircraft without hardpoint data keeps its stores unchecked; with it, some hardpoint of
    // this station must take the store (and its rack) and bear their mass.
    const double load = s.m_Quantity * double(w->fullMass) + (rack ? rack->fullMass : 0.0);
    bool held = false, taken = false;
    const int count = type->stationCount < AIRCRAFT_MAX_STATION_COMPONENTS ? type->stationCount : AIRCRAFT_MAX_STATION_COMPONENTS;
    for (int i = 0; i < count; ++i) {
      const AircraftStationInfo& c = type->stations[i];
      if (c.flightStation != station) continue;
      held = true;
      if (!Takes(c, *w) || (rack && !Takes(c, *rack))) continue;
      taken = true;
      if (load <= c.maxLoad + 1e-3) return;
    }
    if (!held)
      Problem("flight %d aircraft %d station %d: %s on a station the aircraft does not have", n, a, station, w->name);
    else if (!taken)
      Problem("flight %d aircraft %d station %d: the hardpoint does not take %s%s%s", n, a, station, w->name,
              rack ? " on " : "", rack ? rack->name : "");
    else
      Problem("flight %d aircraft %d station %d: %d x %s (%.0f kg) is over the hardpoint's load", n, a, station,
              int(s.m_Quantity), w->name, load);
  }
  void CheckGroup(const GroundMissionClass& g, int n) {
    if (g.m_Size < 1 || g.m_Size > 31) Problem("ground group %d: size %d", n, g.m_Size);
    LandunitTypeClass* type = nullptr;
    if (!m_Lists.ground || !m_Lists.ground->GetType(g.m_GroundType, &type) || !type)
      Problem("ground group %d: ground type %d is not in the list", n, g.m_GroundType);
    for (int i = 0; i < g.m_Size && i < MISSION_UNITS; ++i)
      if (!Inside(g.m_Objects[i].position[0], g.m_Objects[i].position[1]))
        Problem("ground group %d object %d lies outside the terrain", n, i);
  }

  Lists m_Lists;
  std::vector<std::string> m_Problems;
};

}  // namespace missioncheck
