// LandunitAIClass: the ground unit's controller. Each think period it takes its mode from the
// object it follows (or its creator), has the detection system search by eye and picks a task:
// engage a target through the weapon system or stay idle. Target A (the base's target) is the
// one engaged, B (the base's threat) the one others hand it, C (the base's extra target) the
// reference object of modes 2, 4 and 6. Modes and target parameters travel as target ids.
#pragma once
#include "ObjectAIClass.h"

class DetectSystemClass;
class WeaponSystemClass;
struct UnitLinkClass;

enum UnitTask : int {
  TASK_NONE = 0, TASK_HOLD = 1, TASK_ROUTE = 2, TASK_FORMATION = 3, TASK_STOP = 4, TASK_ENGAGE = 5,
  TASK_CANCEL_6 = 6, TASK_CANCEL_7 = 7, TASK_CANCEL_8 = 8,
};

// Controller flag word: what the systems' last updates left available.
constexpr int UNIT_AI_GUN_AVAILABLE = 0x10000;
constexpr int UNIT_AI_MISSILE_AVAILABLE = 0x20000;

class LandunitAIClass : public ObjectAIClass {
 public:
  void Init(ObjectStateBlock* owner, BaseObjectClass* commander) override;
  // The mode of the order interface's SetAction; the parameter is a target id or -1.
  int GiveOrder(int mode, int parameter) override;
  void CheckLinks() override;
  void Think() override;
  void AfterUpdate() override { TaskStep(); }
  void SetLinkedObject(int id) override;

  virtual int SetMode(int mode, int parameter);
  virtual void TaskStep();
  virtual int ChangeTask(int task, int targetId);
  virtual void ResetWeaponFlags();
  virtual int EnterMode0();
  virtual int EnterVisualMode();
  virtual int EnterMode2(int targetId);
  virtual int EnterMode1();
  virtual int EnterMode4(int targetId);
  virtual int EnterMode6(int targetId);
  virtual int ThinkRadarFirst();
  virtual void ThinkMode2();
  virtual void ThinkMode1();
  virtual void ThinkMode4();
  virtual void ThinkMode5();
  virtual void ThinkMode6();
  virtual int ApplyAssignedTarget();
  virtual int EngageDetectedTarget(int radarCondition);
  virtual void GoIdle();
  virtual int SetTask(int task, int targetId);
  virtual int Stop();
  virtual int Hold() { return Stop(); }
  virtual int FollowRoute() { return Stop(); }
  virtual int FollowLeader() { return Stop(); }
  virtual int Engage(int targetId);
  virtual void HoldStep() {}
  virtual void RouteStep() {}
  virtual void StationStep() {}
  virtual void EngageStep();

  int Mode() const { return m_Order; }
  int Task() const { return m_State; }
  int Engaging() const { return m_Engaging; }
  int GetAttackChance(int id) { return GetTargetScoreByID(id); }
  int GetThreatChance(int id) { return GetThreatScoreByID(id); }

 protected:
  DetectSystemClass* Detect() const;
  WeaponSystemClass* Weapon() const;

  UnitLinkClass* m_UnitLink = nullptr;
  int m_Engaging = 0;
  int m_LinkedID = -1;
  int m_CommanderID = -1;
};
