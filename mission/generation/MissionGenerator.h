// MissionGeneratorClass: the mission core's generator. It builds the flights, ground groups,
// routes, loadouts and weather of a generated mission into the core's mission data, drawing types
// from the nation lists and placing what it builds in the mission world. The modes and the
// campaign reach it through MissionControlClass::Generator().
#pragma once
#include <cstdint>
#include <functional>

#include "Formations.h"
#include "MissionControlData.h"
#include "MissionWorld.h"
#include "Nations.h"
#include "Roster.h"
#include "interfaces/missiondata.h"

class MissionControlClass;
class LoadoutBuilderClass;
struct AircraftTypeInfo;

class MissionGeneratorClass {
 public:
  MissionGeneratorClass(MissionControlClass& core, MissionDataClass& data, MissionWorldClass& world,
                        MissionControlSettings& settings, NationListClass& nations, FormationListClass& formations)
      : m_Core(core), m_Data(data), m_World(world), m_Settings(settings), m_Nations(nations), m_Formations(formations) {}
  MissionGeneratorClass(const MissionGeneratorClass&) = delete;
  MissionGeneratorClass& operator=(const MissionGeneratorClass&) = delete;

  // ---- flights and ground groups (FlightSetup.cpp), waypoints (Waypoints.cpp) and routes
  // (Routes.cpp)
  // A flight without a target area gets the one nearest its first objective waypoint, else its
  // position; then its home and landing airfield areas (not for carrier flights).
  void FindAircraftMissionTargetArea(AircraftMissionClass* flight);
  void FindAircraftMissionBases(AircraftMissionClass* flight);
  // A generated flight's home airfield area for its type and side against a target area: one
  // between minKm and the type's mission radius, nearer ones heavier; -1 none.
  int SelectHomeBase(int targetArea, int side, const AircraftTypeInfo& type, int minKm);
  // Every area's attack value: the sum of its intact targets of the mask worth at least minValue
  // (air defences only for the mask 0xF0 alone).
  void ComputeTargetValueTotals(int minValue, uint32_t mask);
  // Flight records of a generated mission: supplies, formation, rating, element counts.
  void SetDefaultAircraftMissionSupplies(AircraftMissionClass* flight);
  void SetAircraftMissionFormation(AircraftMissionClass* flight);
  void SetDefaultRatingForSuccess(AircraftMissionClass* flight);
  static int FormationElementCount(int size, int positions);
  int GetAircraftMissionElementCount(int n);
  // n > 2: a times 2, 3 or 4; n = 2: a or 2a; else b or 2b.
  int RandomGroupMultiple(int n, int a, int b);
  void PickRandomCallsignSet();
  void AssignAircraftMissionCallsign(AircraftMissionClass* flight);
  void ChooseAltitudeBand(AircraftMissionClass* flight);
  // A ground start becomes an air start at Low plus stack x StackAltDiff.
  void ConvertToAirStart(AircraftMissionClass* flight, int stack);
  // Flights that share a home airfield with the player or an earlier flight start in the air.
  void SeparateSharedBases();
  // Ground groups: kind 1 ship convoy, 2 truck convoy, 4 battle group; percent -1 keeps Size.
  void SizeGroupForKind(GroundMissionClass* group, int kind, int percent);
  void SetUpGroundAttack(GroundMissionClass* group, int area);
  void FaceGroundMissionToTargetArea(GroundMissionClass* group, int area);
  // A copy of the record appended to the ground groups; its index, -1 when refused.
  int AddGroundMission(const GroundMissionClass& record, int routeOrArea, int kind, int flag);
  void SetGroundMissionStartTimes();
  // Waypoint timing and base waypoints; each takes a flight index and ignores one out of range.
  void SetAircraftMissionSchedule(int n, float t);
  float GetAircraftMissionObjectiveTime(int n);
  void SetAircraftMissionObjectiveWaypoint(int n);
  void SetAircraftMissionObjectiveID(int n, int value);
  void SetAircraftMissionRandomChance(int n, int value);
  void MoveAircraftMissionObjective(int n, double x, double y);
  void AdjustAircraftMissionBaseWaypoints(int n);
  // The carrier ground group nearest the flight's base waypoint; -1 none.
  int FindCarrierForFlight(const AircraftMissionClass& flight);
  void JoinEscortAtMarshal(AircraftMissionClass* escort, const AircraftMissionClass* escorted);
  void JoinEscortAtIP(AircraftMissionClass* escort, const AircraftMissionClass* escorted);
  // The weather block drawn for the player's type: word 0 (RANDOM) draws the type from the
  // terrain's climate (or the season and the type's capability), 1..5 fix it; cloud, fog and
  // wind are drawn either way.
  void GenerateWeather(int aircraftType, int word);
  int DrawWeatherType(int aircraftType);
  TimeClass GenerateStartTime(int aircraftType);
  int DateRandomValue(const DateClass& date);
  // A date drawn inside the year: month and day uniform.
  static DateClass PickDateInYear(int year);
  // The whole route of a generated flight from its home, target and landing areas, band, type
  // and mission type; the generated-flight counter stacks consecutive flights apart.
  void GenerateFlightRoute(int n);
  void BuildFlightRoute(int n) { GenerateFlightRoute(n); }
  // Inside the terrain by a waypoint's size; an air point at least 100 m above the highest
  // ground around it.
  void KeepRoutePointInTerrain(PositionClass& p, bool air);
  struct BaseSpeeds {
    float climb, lineupFloor, final, touchdown;
  };
  static BaseSpeeds GetBaseSpeeds(const AircraftTypeInfo& type);
  // base + half the turn toward target, at most limit either way (radians).
  static double LimitedHeading(double base, double target, double limit);
  // The runway in use of the area's airfield; null without an airfield or runways.
  const RunwayClass* GetHomeRunway(int area);
  Position2Class RunwayOrigin(int area, const RunwayClass& r);

  // The nearest of the lines through the player flight's home and target areas and through
  // its route's legs (whole lines); 0 without a player flight.
  double GetDistanceToPlayerRoute(const Position2Class& position);

  // Arming (generation/LoadoutBuilder.cpp): a flight's stations checked against its nation's
  // stock at the mission date; the player's flight also against the player weapon list, which
  // takes what the builder's stock held.
  void AssignAircraftMissionLoadout(AircraftMissionClass* flight, int player);
  void AssignAllAircraftMissionLoadouts();
  void AddPlayerWeapons(const LoadoutBuilderClass& builder);
  void LimitPlayerLoadoutsToStock();

  // Weighted draws of a type of the role (-1 none): aircraft by rating, years and nation; ground
  // types at the mission date for a nation or for a side. With fallback, the ground type whose
  // service began nearest the mission year when nothing is in service. SAM launchers (role 9)
  // match the NetworkType in the buffer, a SAM radar (role 11) leaves its own there.
  int SelectAircraftType(int role, int minRating, int firstYear, int lastYear, int ownOnly, int nationId);
  int SelectLandunitType(int role, int ownOnly, int nationId, int fallback);
  int SelectLandunitTypeForSide(int role, int sideBits, int fallback, char* buffer);
  int GetAircraftTypeWeightAt(const DateClass& date, const AircraftTypeInfo& type);
  int GetAircraftExportWeightAt(const DateClass& date, const AircraftTypeInfo& type);
  WeightedChoiceClass& Chooser() { return m_Chooser; }
  // A new mission generates its routes from the first stack again.
  void ResetGeneratedFlights() { m_GeneratedFlights = 0; }

 private:
  // A nation test of the ground type draws: 1 own, 2 another nation of the side, 3 on the side
  // either way, 0 off the side, -1 unknown (only the fallback).
  using GroundNationTest = std::function<int(const char*)>;
  int SelectLandunitTypeWith(int role, const GroundNationTest& test, int fallback, char* buffer);
  int NationSideOf(int nationId);
  void SetGeneratedFlightStart(AircraftMissionClass& flight, const Position2Class& h, double a, double course,
                               float speed);
  // Base-waypoint steps: where the taxi, roll and touchdown points lie, the base heading F and
  // the heading E toward the target area.
  struct TakeoffPoints {
    Position2Class origin, taxi, roll;
    float taxiSize, rollSize;  // a taxi size of 0 keeps the waypoint's own
    double heading, targetHeading;
  };
  struct LandingPoints {
    Position2Class origin, touchdown;
    float touchdownSize;
    double heading, targetHeading;
    double lineupScale;
  };
  void FitTakeoffWaypoints(AircraftMissionClass& flight, const BaseSpeeds& speeds, const TakeoffPoints& t);
  void FitLandingWaypoints(AircraftMissionClass& flight, const BaseSpeeds& speeds, const LandingPoints& l);
  // The heading from a point of the area toward the flight's target area; a random one when the
  // area is the target area itself.
  double HeadingToTargetArea(const AircraftMissionClass& flight, int fromArea, const Position2Class& from);

  MissionControlClass& m_Core;  // the nation tests, mission lists, leg times and placements
  MissionDataClass& m_Data;
  MissionWorldClass& m_World;
  MissionControlSettings& m_Settings;
  NationListClass& m_Nations;
  FormationListClass& m_Formations;
  WeightedChoiceClass m_Chooser;  // the module-wide weighted chooser of the type draws
  int32_t m_GeneratedFlights = 0;  // routes generated since msnPrepareMission
};
