// The single-mission mode's mission manager: the campaign's update and skip rule over the
// mission core, a mission generated from the set-up screen's parameter block, the pilot's
// career kills painted on the player's aircraft, and a debrief that leads back to the set-up
// screen, the hangar or the award screen.
#pragma once

#include "SortieControl.h"

struct AircraftTypeInfo;
class AirfieldClass;

class SolosortieControlClass : public SortieControlClass {
 public:
  void msnInit() override;
  void msnPrepareMission(ModeParameterBlock* parameters) override;
  int msnStartMission() override;

  // The preparation's draws (Part of the mode's own rules, public for the tests).
  DateClass PickMissionDate(const DateClass& asked, const AircraftTypeInfo& type);
  static TimeClass PickStartTimeForChoice(int choice);
  static int ResolveActivityLevel(int value);
  static int MakeMissionNumber(const DateClass& date);
  // 1 with the chance of the activity level: 20, 50 or 80 percent.
  static int ActivityChance(int level);

  // The generator and its builders; the flight index or -1.
  void GenerateFlights(int missionType, int side, int aircraftType);
  int BuildPlayerMission(int type, int targetArea, int homeArea, int side, int aircraftType);
  int AddGeneratedFlight(const AircraftMissionClass& record, int sizeClass, int onGround);
  int AddSeadSupport(int n, float t);
  int AddEscortFlight(int n, float t);
  int AddOpposingCap(int n, float t, int sizeClass, int second);
  int AddOpposingInterceptors(int n, float t);
  int AddScrambleWaves(int n, float t);
  void BalanceFlightStrengths();

  // Choices for generated flights.
  int SelectFlightAircraftAndBase(AircraftMissionClass* flight, int minKm);
  int GetGeneratedFlightSize(const AircraftMissionClass& flight, int sizeClass);
  void AssignFlightNation(AircraftMissionClass* flight);
  int PickEnemyNation(int nationId, const DateClass& date);
  int PickNationForSide(int side, int theaterFirst, const DateClass& date);
  int GetTargetAreaNation(int area) const;
  // Parked aircraft on the airfields about the player's route.
  void PopulateAirfields();
  int ParkAircraftAtAirfield(AirfieldClass* field, const AircraftMissionClass& templ);
  int PickParkedAircraftType(int area, float lowSpan, float highSpan);
  // The group at the end of the area's route of the kind, facing along it: 1 when placed.
  int PlaceAtRoute(GroundMissionClass* group, int area, int routeKind);

  int GetLateEnemy() const { return m_LateEnemy; }
  int GetFriendlyCount() const { return m_FriendlyCount; }
  int GetEnemyCount() const { return m_EnemyCount; }
  int16_t& EnemyAirActivity() { return m_EnemyAirActivity; }
  int16_t& EnemyAirDefenseActivity() { return m_EnemyAirDefenseActivity; }

 protected:
  void CreateScreenHandlers() override;

 private:
  int SizeByValue(int targetId);
  float Offset();
  void ScheduleAt(int n, float t) { Generator().SetAircraftMissionSchedule(n, t); }
  float ObjectiveTime(int n) { return Generator().GetAircraftMissionObjectiveTime(n); }
  void MoveObjectiveToTarget(int n, int targetId);
  void AimIntercept(int n);
  void JoinEscort(int n);
  int Opposite(int side) { return msnGetOpposingSide(side); }
  int Threat(int area) const { return m_World.GetAirDefenseThreat(area); }
  int Place(AircraftMissionClass* r, int minKm) { return SelectFlightAircraftAndBase(r, minKm); }
  AircraftMissionClass FreshRecord();
  int BuildSweep(AircraftMissionClass& p);
  int BuildCap(AircraftMissionClass& p);
  int BuildIntercept(AircraftMissionClass& p);
  int BuildEscort(AircraftMissionClass& p);
  int BuildStrike(AircraftMissionClass& p);
  int BuildSead(AircraftMissionClass& p);
  int BuildRecon(AircraftMissionClass& p);
  int BuildCas(AircraftMissionClass& p);
  int BuildRouteAttack(AircraftMissionClass& p, int routeKind);
  int BuildBalloonBusting(AircraftMissionClass& p);
  int BuildBalloonDefense(AircraftMissionClass& p);
  GroundMissionClass FreshGroup(int nation, int side, int groundType, int size);
  int NationSide(int nation);
  void NameMission(int aircraftType, int missionType);
  void LogStartedMission();

  int32_t m_MinStrikeValue = 0, m_NormalStrikeValue = 0, m_HeavyStrikeValue = 0;
  int32_t m_FriendlyCount = 0, m_EnemyCount = 0;
  int32_t m_AircraftNumber = 0;
  int32_t m_LateEnemy = 0;
};
