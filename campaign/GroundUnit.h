// CampaignGroundUnitClass: a unit of the ground war. It stands on a strategic node, attacks
// and advances into neighbouring nodes, takes losses in combat with the hostile units beside
// it, retreats, and fills the ground groups of the day's mission.
#pragma once
#include "CampaignUnit.h"

class StrategicNodeClass;
class CampaignForceClass;

class CampaignGroundUnitClass : public CampaignUnitClass {
 public:
  explicit CampaignGroundUnitClass(const GroundUnitDefinition* definition);
  ~CampaignGroundUnitClass() override;

  void DailyUpdate(const DateClass& date) override;
  void EndTurn(int* pool, int percentage, int forceSupply, int forceMorale, int allowRefill) override;
  void Save(SaveWriter& out) const override;
  void Load(SaveReader& in, int version) override;

  const GroundUnitDefinition* GetGroundDefinition() const { return m_GroundDefinition; }
  StrategicNodeClass* GetNode() const { return m_pCurrentBaseNode; }
  // The node's distance for the unit's force; -1 without node.
  int GetNodeDistance() const;
  int IsOnFrontLine() const;
  // Hops to the node through nodes of the unit's side; -1 without node or path.
  int HopsTo(StrategicNodeClass* node) const;
  // 1 when the unit now stands on the node: it must be on the unit's side, and not held by a
  // friend who stays.
  int TakeNode(StrategicNodeClass* node);
  void LeaveNode();
  void LeaveNodeAndRetire();
  void Disband() { LeaveNodeAndRetire(); }
  // An active unit whose retire date has come leaves its node and the campaign.
  void CheckRetirement(const DateClass& date);
  // The turn's attack: positive attacks an objective or an occupied node, negative advances into
  // an empty one, 0 none.
  int ChooseAttackTarget(int minimumDistance);
  // 1 when the unit may move up into the area: a nearer neighbour, no hostile unit beside it.
  int CanMoveUpTo(int area) const;
  // TakeNode; paid for with strength, supply and being seen.
  int MoveToNode(StrategicNodeClass* node, int pay);
  // Out of its area, towards its own rear; forced when the area is lost.
  void Retreat(int forced);
  // The turn's result: mission losses, the combat with hostile neighbours, retreat or advance.
  void GetUnitResult(const MissionStatusClass* result, int frontActive, int rating, int offensive);
  // Back onto the node of its location after the turn, or out of the war.
  void Reseat();
  // combat value: effective strength x experience x 0.01.
  float CombatValue() const { return GetEffectiveStrength() * m_Experience * 0.01f; }
  // The ground group of the day: the attack (from the attack point with useAttackPoint) or the
  // defence facing the likeliest attacker.
  void FillAttackMission(GroundMissionClass* group, int useAttackPoint);
  int FillDefenceMission(GroundMissionClass* group);
  void FillMissionRecord(GroundMissionClass* group, int percentage);

  int32_t m_AttackTarget = -1;      // area
  int32_t m_AttackConnection = -1;  // the neighbour attacked
  int32_t m_OffensivePeriod = 0;    // the date has reached StartOffensiveDate
  int32_t m_Defending = 0;

 private:
  CampaignForceClass* Force() const;
  const GroundUnitDefinition* m_GroundDefinition;
  StrategicNodeClass* m_pCurrentBaseNode = nullptr;
};
