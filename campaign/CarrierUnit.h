// CampaignCarrierUnitClass: a carrier and its tours of duty, the ship group it sails in the
// day's mission and the squadrons it carries (not owned).
#pragma once
#include <vector>

#include "CampaignUnit.h"

class CampaignAirUnitClass;

// Whether the carrier takes part in the campaign, decided once.
enum CarrierTourState : int32_t { TOURS_UNDECIDED = 0, TOURS_SERVING = 1, TOURS_NEVER = 2 };

class CampaignCarrierUnitClass : public CampaignUnitClass {
 public:
  explicit CampaignCarrierUnitClass(const CarrierUnitDefinition* definition);

  void DailyUpdate(const DateClass& date) override;
  void ComputeMissionLosses(const MissionStatusClass* result, int frontActive, int rating) override;
  void EndTurn(int* pool, int percentage, int forceSupply, int forceMorale, int allowRefill) override;
  void Save(SaveWriter& out) const override;
  void Load(SaveReader& in, int version) override;
  // Carriers print their name and whether they serve.
  void Print(FILE* out) const override;

  const CarrierUnitDefinition* GetCarrierDefinition() const { return m_CarrierDefinition; }
  int GetCarrierNumber() const { return m_CarrierDefinition ? m_CarrierDefinition->carrierNumber : -1; }
  void FillGroundMission(GroundMissionClass* group);
  // Lists the squadron once; 1.
  int AddSquadron(CampaignAirUnitClass* squadron);
  int GetSquadronCount() const { return static_cast<int>(m_Squadrons.size()); }

  int32_t m_TourState = TOURS_UNDECIDED;
  int32_t m_CurrentTour = 0;

 private:
  const CarrierUnitDefinition* m_CarrierDefinition;
  std::vector<CampaignAirUnitClass*> m_Squadrons;
};
