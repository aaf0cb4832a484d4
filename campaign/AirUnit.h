// CampaignAirUnitClass: a squadron. Its aircraft slots and their numbers, its weapon stocks and
// known aces, its weight for a flight of the day and how it takes one, its base and rebasing,
// its losses after a mission, type changes by date and upgrades, its end of turn and the air
// raids on its base. The player's squadron is one of them, marked as the player's; a mercenary
// squadron also buys its aircraft and weapons with funds.
#pragma once
#include <cstdint>
#include <vector>

#include "CampaignUnit.h"
#include "Roster.h"

class AircraftMissionClass;
class AirfieldClass;
class CampaignCarrierUnitClass;
struct AircraftTypeInfo;

constexpr int CAMPAIGN_SLOTS = 32;

// An ace's result in the last mission, by the ace's place in the list.
struct AceResult {
  int16_t status, airKills, groundKills, spare;
};

struct AircraftSlot {
  int32_t inService;
  int32_t textureSet;
  int32_t type;
  int16_t number;
  int16_t nation;
  int16_t squadron;
  int16_t damage;
};

class CampaignAirUnitClass : public CampaignUnitClass {
 public:
  explicit CampaignAirUnitClass(const AirUnitDefinition* definition);

  void DailyUpdate(const DateClass& date) override;
  int Activate() override;
  // A mercenary squadron flies the type of its first slot.
  int GetType() const override;
  void EndTurn(int* pool, int percentage, int forceSupply, int forceMorale, int allowRefill) override;
  void Save(SaveWriter& out) const override;
  void Load(SaveReader& in, int version) override;

  const AirUnitDefinition* GetAirDefinition() const { return m_AirDefinition; }
  // The current type's record; null when the type list does not know it.
  const AircraftTypeInfo* TypeInfo() const;
  int GetNormalMissionRadius() const;
  int GetMaxMissionRadius() const;
  int IsMercenary() const { return m_AirDefinition ? m_AirDefinition->mercenary : 0; }
  int IsPlayer() const { return m_Player; }
  void SetPlayer(int flag) { m_Player = flag; }
  int GetMaxPilots() const { return m_AirDefinition ? m_AirDefinition->maxPilots : 1; }
  float GetMissionRateFactor() const { return m_AirDefinition ? m_AirDefinition->missionRateFactor : 1.0f; }
  void SetSupplyLevel(int level) { m_SupplyLevel = level; }
  float GetFunds() const { return IsMercenary() ? m_Funds : 0.0f; }
  void SetFunds(float funds) {
    if (IsMercenary()) m_Funds = funds;
  }
  // kind 0 parked, 1 supply, 2 transport.
  void SetServiceFlight(int kind, int flight);
  void ResetMission();

  int GetFighterWeight() const;
  int GetAttackWeight() const;
  // A mission type drawn by the MissionChance weights; -1 when all are 0.
  int PickMissionType() const;
  int CanFlyMission(int type, int withChance) const;
  // The squadron's weight for a flight of the day: 0 when it cannot fly it, else at least 1.
  int GetMissionWeight(const AircraftMissionClass& request, const int* hour,
                       const std::vector<const AircraftMissionClass*>& flights, int surprisedDefender) const;
  void AssignToMission(AircraftMissionClass* flight);

  // The turn's result: attrition or mission losses, base damage, service flights, the type to
  // change to, the base to move to. usage: squadrons per airfield record.
  void GetUnitResult(const MissionStatusClass* result, int frontActive, int rating, int* usage);
  // The flight's aircraft back into the slots (damage levels by position) at the turn's end.
  void UpdateAircraftSlots(const AircraftMissionClass* flight, const int* damage, int positions);
  void ApplyAirRaid(int chance);
  void ConsumeWeapon(int type, int quantity);
  int GetWeaponStock(int type) const;
  // The stocks of a known type with a quantity above 0, in the squadron's order.
  const std::vector<WeaponStock>& Stocks() const { return m_Stocks; }
  // The loaded stocks replace the squadron's (a type's entries summed, bad ones dropped).
  void SetStocks(const std::vector<WeaponStock>& stocks);
  // With a type change the drop tanks go first; then the current or pending type's weapons up
  // to the availability the supply and the player's weapon supply level allow (a mercenary
  // squadron buys for every flyable type in service instead).
  void RestockWeapons(int typeChange, int weaponSupplyLevel);
  void AttachToCarrier(CampaignCarrierUnitClass* carrier);
  CampaignCarrierUnitClass* GetCarrier() const { return m_Carrier; }

  // The slots numbered from the start number (or the force's running number), past the known
  // aces' numbers, wrapping at 100; newOnly fills only the slots not in service.
  void NumberAircraft(int newOnly);
  void RefreshTextureSets();
  const AircraftSlot& GetSlot(int n) const { return m_Slots[n]; }
  AircraftSlot& Slot(int n) { return m_Slots[n]; }
  PilotRosterClass& Aces() { return m_Aces; }

  // ---- aces --------------------------------------------------------------------------------------
  // With fitOnly, those fit or wounded (status 0 or 1).
  int CountAces(int fitOnly) const;
  PilotClass* GetAce(int index) const;
  // The player's entry goes; pilots with an id refresh their ace, a fit one without an id and
  // more than 4 air kills joins with the next id; most air kills first.
  void UpdateAceList(const PilotRosterClass& roster);
  // The current pilot joins the list from 5 air kills on, flagged to go again at the next update.
  void AddPlayerAce();
  // The log's kills, losses and ejections of the flight's aces (not the player's squadron); a
  // new ace may be due from the other pilots' kills.
  void ProcessMissionEvents(const MissionStatusClass* result);
  // At the turn's end the fit aces who flew take their results (not the player's squadron).
  void ApplyAceResults();
  // One new pilot of the nation with a fighter's record and the next id.
  void CreateRandomAce();
  const AceResult& GetAceResult(int n) const { return m_AceResults[n]; }

  // ---- the flights -------------------------------------------------------------------------------
  // The slots' aircraft into the flight's 32 entries; another squadron's fit aces onto theirs.
  void ApplyAircraftToMission(AircraftMissionClass* flight);
  // The squadron pilots seated in the flight paint their aircraft: a known ace's own texture
  // and number, and every pilot's air kills.
  void ApplyPilotsToFlight(AircraftMissionClass* flight, const PilotRosterClass& roster);
  // Aircraft that may stand parked: active, nothing parked yet, a span strictly between the two.
  int CountParkableAircraft(float minSpan, float maxSpan) const;
  // 1 when aircraft stand on the airfield's normal (kind 0) or large (1) parking spots.
  int FillParkedFlight(AircraftMissionClass* flight, const AirfieldClass* field, int kind, int alert);

  int32_t m_Player = 0;
  int32_t m_Pilots = 0;
  int32_t m_SupplyLevel = 0;  // the player's CampaignSupplyLevel
  int32_t m_NewAircraft = 0;
  int32_t m_SupplyBonus = 0;
  int32_t m_LastRebase = -1, m_LastUpgrade = -1;
  int32_t m_AirKills = 0, m_GroundKills = 0;
  int32_t m_ServiceFlights[3] = {-1, -1, -1};  // parked, supply, transport
  float m_Funds = 0;
  int32_t m_CarrierBased = 0;
  int32_t m_CarrierNumber = -1;
  int32_t m_NextPilotId = 1;
  int32_t m_NewAce = 0;
  AceResult m_AceResults[CAMPAIGN_SLOTS] = {};

 private:
  void BuildWeaponStocks();
  void CreateKnownAces();
  // The known ace the pilot's id names; null for another pilot.
  const KnownAceRecord* KnownAce(const PilotClass& pilot) const;
  // A known ace's own paint and number, and the pilot's air kills, on the aircraft he flies.
  void PaintPilotsAircraft(const PilotClass& pilot, struct MissionAircraftEntry& entry) const;
  void AddStock(int type, int quantity);
  void FindBase();
  // The type its upgrades or the force's role types offer (ANY, PRIMARY), pending or at once.
  void ConsiderUpgrade(int frontActive, int rating);
  // A scheduled rebase, a move forward or back by the squadron's state, or away from a lost base;
  // usage follows the move.
  void ConsiderRebase(int* usage);
  int IsAceNumber(int number) const;

  const AirUnitDefinition* m_AirDefinition;
  CampaignCarrierUnitClass* m_Carrier = nullptr;
  AircraftSlot m_Slots[CAMPAIGN_SLOTS] = {};
  std::vector<WeaponStock> m_Stocks;
  PilotRosterClass m_Aces;
};
