// CampaignUnitClass: what every air, ground and carrier unit of a campaign shares: strength,
// supply, morale, experience and how well the enemy knows it, where it stands and moves, and
// the rules by which these change from turn to turn. Forces own the units and call them.
#pragma once
#include <cstdint>
#include <cstdio>

#include "CampaignDefinition.h"
#include "interfaces/types.h"

class MissionStatusClass;
class GroundMissionClass;
class SaveReader;
class SaveWriter;

class CampaignUnitClass {
 public:
  explicit CampaignUnitClass(const UnitDefinition* definition);
  virtual ~CampaignUnitClass() = default;
  CampaignUnitClass(const CampaignUnitClass&) = delete;
  CampaignUnitClass& operator=(const CampaignUnitClass&) = delete;

  // The day's activation by the start date, its spread and the random chance; retirement.
  virtual void DailyUpdate(const DateClass& date);
  // Active and operational; 1.
  virtual int Activate();
  virtual int GetType() const { return m_Type; }
  // The turn's losses from the unit's group in the result (rating 0 to 200, 100 neutral).
  virtual void ComputeMissionLosses(const MissionStatusClass* result, int frontActive, int rating);
  // The turn's end: moving, refilling from the pool (taken from it), experience, morale,
  // supply, losses.
  virtual void EndTurn(int* pool, int percentage, int forceSupply, int forceMorale, int allowRefill);
  virtual void SetMoveTarget(int area) { m_MoveTarget = area; }
  // The unit's record of the campaign save; a load reads into the unit the definition made
  // (a short record stops the reader, and the caller refuses the save).
  virtual void Save(SaveWriter& out) const = 0;
  virtual void Load(SaveReader& in, int version) = 0;
  // One line of the campaign log; nothing without a name or a file.
  virtual void Print(FILE* out) const;

  const UnitDefinition* GetDefinition() const { return m_Definition; }
  int GetSide() const { return m_Definition ? m_Definition->side : 0; }
  int GetNationId() const { return m_Definition ? m_Definition->nation : -1; }
  const char* GetName() const { return m_Definition ? m_Definition->name : ""; }
  int GetForceIndex() const { return m_Definition ? m_Definition->forceIndex : -1; }
  int GetMaximum() const { return m_Definition ? m_Definition->maxStrength : 0; }
  DateClass GetLatestStartDate() const;
  // Maximum less strength for an active unit, else 0.
  int GetMissing() const;
  // Losses of an operational unit that reach its strength destroy it; the operational flag.
  int CheckDestroyed();
  void Retire();
  // Raises this turn's intelligence (scaled by the campaign length unless exact), at most 100;
  // the amount, or 100 when capped.
  int RaiseIntelligence(int amount, int exact);
  // How strong the unit looks to its enemy: its strength rounded up to a step of 20 when fully
  // known, up to twice that when not at all; 0 to 100.
  int EstimatedStrength() const;
  void BeginIntelligence() { m_IntelligenceThisTurn = m_Intelligence; }
  void CommitIntelligence() { m_Intelligence = m_IntelligenceThisTurn; }
  // strength x supply / 100.
  int GetEffectiveStrength() const { return m_Strength * m_Supply / 100; }
  // value x 100 / maximum; 0 for a unit whose data gives it no maximum.
  int PercentOfMaximum(int value) const;

  // a + round(b) below 2, else round(a + 25 / a x b): changes slow as the value grows; 0 to 100.
  static int StepValue(int a, float b);
  // v + a draw of -5 to 4, then 0 to 100.
  static int16_t RandomizeStartValue(int v);

  int16_t m_Active = 0;
  int16_t m_Gone = 0;
  int16_t m_Destroyed = 0;  // wiped out: not activated again by its start date
  int16_t m_Strength = 0;
  int16_t m_Supply = 0, m_Morale = 0, m_Experience = 0, m_Intelligence = 0;
  int32_t m_Location = -1;    // area
  int32_t m_MoveTarget = -1;  // area, at the end of the turn
  int32_t m_Type = -1;
  int32_t m_PendingType = -1;
  int16_t m_IntelligenceThisTurn = 0;
  int16_t m_Reequipped = 0;
  int32_t m_Mission = -1;  // the unit's entry in the current mission
  int16_t m_Losses = 0;
  int16_t m_Operational = 0;
  int32_t m_TextureSet = 0;
  char m_Texture[KESH_MAX_PATH] = {};

 protected:
  // The head the three records share.
  void SaveHead(SaveWriter& out) const;
  void LoadHead(SaveReader& in);

  const UnitDefinition* m_Definition;
};
