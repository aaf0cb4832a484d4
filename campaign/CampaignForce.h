// CampaignForceClass: one side's war effort: its morale and supply, the initiative and the
// ground offensive, its air-defence level, replacements and resupply, and its air, ground and
// carrier units, which it owns.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "CampaignDefinition.h"
#include "common/DateClass.h"

class CampaignAirUnitClass;
class CampaignGroundUnitClass;
class CampaignCarrierUnitClass;
class StrategicNodeClass;
class MissionStatusClass;
class SaveReader;
class SaveWriter;
class AircraftMissionClass;
class AirfieldClass;
class GroundMissionClass;

// The force's roles of aircraft types.
constexpr int CAMPAIGN_ROLES = 4;
// What m_GroundOffensive holds.
enum GroundOffensiveState : int32_t { OFFENSIVE_NONE = 0, OFFENSIVE_GROUND = 1, OFFENSIVE_COUNTER = 2 };

class CampaignForceClass {
 public:
  explicit CampaignForceClass(ForceDefinition* definition);
  ~CampaignForceClass();
  CampaignForceClass(const CampaignForceClass&) = delete;
  CampaignForceClass& operator=(const CampaignForceClass&) = delete;

  // The replacement dates become the date; each role's type is drawn for the date's year.
  void InitAircraftTypes(const DateClass& date);
  // The unit joins the force: the definition takes the force's side (and nation when it has none).
  CampaignAirUnitClass* AddAirUnit(AirUnitDefinition* definition);
  CampaignGroundUnitClass* AddGroundUnit(GroundUnitDefinition* definition);
  CampaignCarrierUnitClass* AddCarrierUnit(CarrierUnitDefinition* definition);

  const ForceDefinition* GetDefinition() const { return m_Definition; }
  int GetIndex() const { return m_Definition ? m_Definition->index : -1; }
  int GetBaseArea() const { return m_Definition ? m_Definition->baseArea : -1; }
  int GetSide() const { return m_Definition ? m_Definition->side : 0; }
  int GetNationId() const { return m_Definition ? m_Definition->nation : -1; }
  int GetAirDefenseLevel() const { return m_AirDefenseLevel; }
  void SetAirDefenseChange(int change) { m_AirDefenseChange = change; }
  // -1 outside the four roles.
  int GetAircraftType(int role) const { return role >= 0 && role < CAMPAIGN_ROLES ? m_RoleTypes[role] : -1; }
  int AllowsRandomAces() const { return m_Definition ? m_Definition->allowRandomAces : 0; }
  int GetRulesOfEngagement() const { return m_Definition ? m_Definition->rulesOfEngagement : 0; }
  int GetAirUnitCount() const { return static_cast<int>(m_AirUnits.size()); }
  int GetGroundUnitCount() const { return static_cast<int>(m_GroundUnits.size()); }
  int GetCarrierUnitCount() const { return static_cast<int>(m_CarrierUnits.size()); }
  // Null outside the lists.
  CampaignAirUnitClass* GetAirUnit(int index) const;
  CampaignGroundUnitClass* GetGroundUnit(int index) const;
  CampaignCarrierUnitClass* GetCarrierUnit(int index) const;
  CampaignGroundUnitClass* GetPrimaryOffensiveUnit() const { return GetGroundUnit(m_OffensiveUnits[0]); }
  CampaignGroundUnitClass* GetSecondaryOffensiveUnit() const { return GetGroundUnit(m_OffensiveUnits[1]); }
  CampaignGroundUnitClass* GetTertiaryOffensiveUnit() const { return GetGroundUnit(m_OffensiveUnits[2]); }

  // The first active ground unit in the area; null none.
  CampaignGroundUnitClass* FindGroundUnitAt(int area) const;
  CampaignAirUnitClass* FindAirUnitByMission(int mission) const;
  // Of the active ground units attacking the area, the strongest; null none.
  CampaignGroundUnitClass* FindStrongestAttacker(int area) const;
  // 0 when an active ground unit of the force is moving into the area.
  int IsAreaFreeOfMoves(int area) const;
  // The remainder modulo 100 is kept for the next squadron's numbers; n / 100.
  int SplitNumber(int n);
  int GetNumberingRemainder() const { return m_NumberingRemainder; }

  // ---- initiative and offensive -----------------------------------------------------------------
  int CheckInitiative() const;
  int MoraleCheck() const;
  int SupplyCheck() const;
  int IsInterdictionPhase() const;
  // 1 while a ground offensive runs or starts now; the offensive units are cleared.
  int CheckGroundOffensive();
  // 1 when the force seizes the initiative for a one-turn counter-offensive.
  int TryCounterOffensive();
  int AdvancePhase();
  // The current phase's primary (0) or secondary (1) mask, with the next phase's when asked.
  uint32_t GetPhaseTargets(int which, int withNext) const;
  uint32_t GetAirOffensiveTargets(int currentOnly) const;
  int GetFocusArea() const;
  // Chooses the turn's attacking ground units; the primary unit's attack target, -1 none.
  int ChooseOffensiveUnits();
  // Moves a unit from behind into an empty front-line node.
  void CheckUnitPosition(StrategicNodeClass* node, int sameSideOnly);
  // Refills an area an attacker left from behind, step by step.
  void MoveUpToArea(int area);
  void ClearAttackTargets();

  // ---- the turn's steps ---------------------------------------------------------------------------
  void ResetForMission();
  void AttachCarrierSquadrons();
  void DailyUpdate(const DateClass& date);
  // counts: one per airfield record.
  void CountAirUnitsPerAirfield(int* counts, int size) const;
  void RaiseIntelligenceAt(int area, int amount);
  // The raid's losses spread over the squadrons at the area: 10 fewer for each one drawn.
  void ApplyAirRaidLosses(int area, int amount);
  // The force's share of the mission's result, rating from the force's own point of view (0 to
  // 200, 100 neutral).
  void GetForceResult(const MissionStatusClass* result, int frontActive, int rating, int* airfieldUsage);
  void EndTurn(const MissionStatusClass* result);
  // ---- tasking aids --------------------------------------------------------------------------------
  // A type for TRANSPORT (or, with UseFAC, FAC) flights by the force's RandomTransportType
  // (RandomFACType) word; -1 none.
  int PickRandomTransportType(int missionType, const DateClass& date) const;
  // A squadron other than the player's drawn by its weight for the request takes it; 1 when one
  // did. hour and the day's flights weigh the draw.
  int ChooseAirUnitForMission(AircraftMissionClass* request, const std::vector<const AircraftMissionClass*>& flights,
                              int surprisedDefender);
  // Aircraft of a squadron at the airfield on its normal (attempt 0) or large (1) parking;
  // always tried at the player's target, twice as often on alert. 1 when some stand there.
  int CreateParkedFlight(AircraftMissionClass* flight, const AirfieldClass* field, int attempt, int alert,
                         int atPlayerTarget);
  // Transport aircraft on the airfield's large parking for a squadron short of supply.
  int CreateTransportFlight(AircraftMissionClass* flight, const AirfieldClass* field, const DateClass& date, int forced);
  // One to three transports flying supplies from the force's base area to the airfield.
  int CreateSupplyFlight(AircraftMissionClass* flight, const AirfieldClass* field, const DateClass& date);
  // The defence group of a front-line unit near the player's route; 1 when filled.
  int CreateGroundMission(int index, GroundMissionClass* group);

  // The force's record of the campaign save, then its air, ground and carrier units' records.
  void Save(SaveWriter& out) const;
  void Load(SaveReader& in, int version);

  int32_t m_HasInitiative = 0;
  int32_t m_GroundOffensive = OFFENSIVE_NONE;
  int32_t m_Phase = 0;
  int32_t m_OffensiveUnits[3] = {-1, -1, -1};  // primary, secondary, tertiary: ground-unit indexes
  int32_t m_Morale = 0;
  int32_t m_Supply = 0;
  int32_t m_MoraleChange = 0, m_SupplyChange = 0;
  int32_t m_Reserved[2] = {-1, -1};
  int32_t m_AttackFailed = 0;
  int32_t m_NumberingRemainder = 0;
  int32_t m_CounterWait = 0;
  int32_t m_AirDefenseLevel = 0;
  int32_t m_AirDefenseChange = 0;
  DateClass m_LastAircraftReplacement, m_LastGroundReplacement, m_LastWeaponResupply;
  int32_t m_RoleTypes[CAMPAIGN_ROLES] = {-1, -1, -1, -1};
  int32_t m_ResupplyDue = 0;

 private:
  const AirOffensivePhase* Phase(int n) const;
  // A squadron at the area short of supply, drawn by its need and then kept with that chance.
  CampaignAirUnitClass* DrawSuppliedUnit(int area) const;
  template <class Unit, class Definition>
  Unit* AddUnit(std::vector<std::unique_ptr<Unit>>& list, Definition* definition);
  // Replacements: the percentage of the missing strength the pool refills, +1; 0 with none missing.
  template <class Units>
  static int RefillPercentage(const Units& units, int pool);

  ForceDefinition* m_Definition;
  std::vector<std::unique_ptr<CampaignAirUnitClass>> m_AirUnits;
  std::vector<std::unique_ptr<CampaignGroundUnitClass>> m_GroundUnits;
  std::vector<std::unique_ptr<CampaignCarrierUnitClass>> m_CarrierUnits;
};
