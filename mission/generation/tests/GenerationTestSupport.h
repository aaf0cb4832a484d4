// A mission manager with the waypoint settings of a generated mission and a small world made
// in memory: target areas at given points, airfields with one runway each, and aircraft types
// whose speeds the tests give.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "ManagerTestSupport.h"
#include "MissionWords.h"

namespace missiontest {

inline const char* kGenerationControl = R"([MissionControl]
NationList=Nations.ini
[Waypoint]
TaxiTime=60
TakeoffTime=30
InitialClimbDist=5000
InitialClimbAlt=1000
MaxInitialClimbAngle=45
IPDist=10000
IPAngle=45
IPTime=60
AttackAlt=300
MaxApproachAngle=30
LandApproachDist=10000
LandApproachAlt=600
LandLineupDist=4000
LandLineupAlt=300
StackAltDiff=300
AircraftWaypointSize=500
LandunitWaypointSize=100
GroundAttackDist=2000
[Altitude]
Normal=3000
Low=600
VeryLow=150
High=6000
VeryHigh=9000
)";

struct AreaSpec {
  double x, y;
  bool airfield;
};

class GenerationTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    for (auto& t : aircraftTypes.types) {
      t->flightControl.stallSpeed = 60;
      t->flightControl.cruiseSpeed = 200;
      t->flightControl.climbSpeed = 150;
      t->flightControl.landingSpeedFactor = 1.2f;
      t->flightControl.ceiling = 12000;
    }
  }
  // BLUE and TEAL on the friendly side, RED against them, ANY the generic nation.
  MissionControlClass& StartGeneration() {
    writeFile(mmg.control + "/Nations.ini",
              "[NationData]\nGenericNationName=ANY\n"
              "[Nation001]\nName=BLUE\nAlignment=FRIENDLY\n"
              "[Nation002]\nName=TEAL\nAlignment=FRIENDLY\n"
              "[Nation003]\nName=RED\nAlignment=ENEMY\n");
    return Start(kGenerationControl);
  }

  // Areas in order; each airfield has one runway of the heading (radians) with its ends along
  // it: take-off tail and touch-down tail 900 m behind the centre, the heads 900 m ahead.
  void MakeWorld(const std::vector<AreaSpec>& areas, float runwayHeading = 0.0f) {
    MissionWorldClass& w = manager->World();
    w.m_TargetAreas.Allocate(static_cast<int>(areas.size()));
    int fields = 0;
    for (const AreaSpec& a : areas) fields += a.airfield;
    if (fields) w.m_Airfields.Allocate(fields);
    for (size_t i = 0; i < areas.size(); ++i) {
      TargetAreaClass* area = w.m_TargetAreas.TakeNext();
      snprintf(area->m_Name, sizeof area->m_Name, "Area%zu", i + 1);
      area->m_Position = {areas[i].x, areas[i].y};
      area->m_Active = 1;
      area->m_Alignment = kFriendly;
      area->m_Radius = 1000;
      area->m_TypeBits = areas[i].airfield ? 0x1 : 0x10;
      if (!areas[i].airfield) continue;
      AirfieldClass* f = w.m_Airfields.TakeNext();
      f->m_AreaIndex = static_cast<int>(i);
      f->m_RunwayCount = 1;
      RunwayClass& r = f->m_Runways[0];
      r.m_Heading = runwayHeading;
      float s = std::sin(runwayHeading), c = std::cos(runwayHeading);
      auto at = [&](float d) { return Point2f{d * s, d * c}; };
      r.m_TakeOffTail = r.m_TouchDownTail = at(-900);
      r.m_TakeOffHead = r.m_TouchDownHead = at(900);
      r.m_TaxiTailCount = r.m_TaxiHeadCount = 2;
      for (int n = 0; n < 2; ++n) {
        Point2f t = at(-900 - 30.0f * (n + 1)), h = at(900 + 30.0f * (n + 1));
        r.m_TaxiTail[n] = {runwayHeading, t.x + 40, t.y};
        r.m_TaxiHead[n] = {runwayHeading, h.x + 40, h.y};
      }
      area->m_Airfield = f;
    }
  }
  // A new flight appended to the mission; its index.
  int AddFlight(AircraftMissionClass** out = nullptr) {
    auto* f = new AircraftMissionClass;
    manager->InitAircraftMission(f);
    f->m_AircraftType = 0;
    f->m_Size = 1;
    f->m_Alignment = kFriendly;
    manager->Data().m_Flights.Append(f);
    if (out) *out = f;
    return manager->Data().m_Flights.GetCount() - 1;
  }
  static void SetRoute(AircraftMissionClass* f, const std::vector<std::pair<int, PositionClass>>& route) {
    f->m_WaypointCount = static_cast<int16_t>(route.size());
    for (size_t i = 0; i < route.size(); ++i) {
      f->m_Waypoints[i].m_Type = static_cast<int16_t>(route[i].first);
      f->m_Waypoints[i].m_Position = route[i].second;
      f->m_Waypoints[i].m_Speed = 200;
    }
  }
};

}  // namespace missiontest
