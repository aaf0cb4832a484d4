// ObjectAIClass: the controller base of a game object, in the order of its operations. It
// thinks on a timer with a random phase, keeps the links to a commander and a leader and three
// target slots that drop objects as they go away, passes route questions to the commander and
// has the aiming, bearing, intercept and scoring geometry; the derived controllers decide.
// The game object calls Update each step; its orders interface reaches GiveOrder to
// GetThreatScoreByID.
#pragma once
#include "PositionClass.h"
#include "VectorClass.h"
#include "interfaces/obj.h"

struct ObjectStateBlock;

class ObjectAIClass {
 public:
  ObjectAIClass() = default;
  ObjectAIClass(const ObjectAIClass&) = delete;
  ObjectAIClass& operator=(const ObjectAIClass&) = delete;
  virtual ~ObjectAIClass() = default;
  virtual void Init(ObjectStateBlock* owner, BaseObjectClass* commander);
  // The game object lets the controller go.
  virtual void Reserved2();
  virtual int IsActive();
  virtual void SetActive(int active);
  virtual int GetStateFlags();
  virtual void SetStateFlags(int flags);
  virtual int AddStateFlags(int mask);
  virtual int ClearStateFlags(int mask);
  virtual int GiveOrder(int type, int value);
  virtual int GetOrder();
  virtual int SendMessage(int code, int a, int b);
  virtual int GetState();
  virtual void SetParameter(int value);
  virtual int GetParameter();
  virtual int HandleEvent(int event, int a, int b);
  virtual void RequestThink();
  virtual int AssignTarget(int id);
  virtual int ChangeThreat(int id, int force);
  virtual int GetTargetID();
  virtual int GetThreatID();
  virtual int GetWaypointCount();
  virtual void SetCurrentWaypoint(int index);
  virtual int GetCurrentWaypoint();
  virtual int IsAtWaypoint(int index, const PositionClass* position);
  virtual int GetWaypointPosition(int index, PositionClass* out);
  virtual int GetWaypoint(int index, void** out);
  virtual float GetWaypointFloat(int index);
  virtual float GetWaypointValue(int index);
  virtual int GetCurrentWaypointPosition(PositionClass* out);
  virtual int GetCurrentWaypointRecord(void** out);
  virtual float GetRouteFloat();
  virtual float GetCurrentWaypointValue();
  virtual int GetLinkedObjectID();
  virtual void SetLinkedObject(int id);
  virtual void SetGoalPoint(const VectorClass* point);
  virtual void SetGoalValue(float value);
  virtual float GetGoalValue();
  virtual void RaiseEngageRange(float squaredRange);
  virtual void RaiseSecondRange(float value);
  virtual float GetEngageRange();
  virtual float GetSecondRange();
  virtual int GetTargetScoreByID(int id);
  virtual int GetThreatScoreByID(int id);
  virtual void Update();
  virtual void GetBallisticAimPoint(VectorClass* out, const PositionClass* point, float k);
  virtual void GetBallisticAimPointToObject(VectorClass* out, BaseObjectClass* object, float k);
  virtual void GetRelativePosition(VectorClass* out, const PositionClass* point);
  virtual void GetRelativePositionOfObject(VectorClass* out, BaseObjectClass* object);
  virtual void GetLeadAimPoint(VectorClass* out, BaseObjectClass* object, float k, float lead, float climb);
  virtual void GetManeuverLeadAimPoint(VectorClass* out, BaseObjectClass* object, float k, float loadFactor);
  virtual float GetBearingToPoint(const PositionClass* point);
  virtual float GetBearingToObject(BaseObjectClass* object);
  virtual float GetInterceptBearingWithOffset(BaseObjectClass* object, const float offset[2]);
  virtual float GetInterceptBearing(BaseObjectClass* object);
  virtual int GetDataValue();
  virtual float GetRangeFraction(BaseObjectClass* object);
  virtual void CheckLinks();
  virtual void Think();
  virtual void AfterUpdate();
  virtual int SetTarget(int id);
  virtual int SetThreat(int id);
  virtual int SetExtraTarget(int id);
  virtual void ClearTarget();
  virtual void ClearThreat();
  virtual void ClearExtraTarget();
  virtual int EvaluateTarget(BaseObjectClass* object);
  virtual int EvaluateThreat(BaseObjectClass* object);
  virtual int ScoreAirTarget(BaseObjectClass* object);
  virtual int ScoreGroundTarget(BaseObjectClass* object);
  virtual int ScoreAirThreat(BaseObjectClass* object);
  virtual int ScoreGroundThreat(BaseObjectClass* object);
  virtual int RollChance(int percent, int ignored);
  virtual int RollSecondChance(int percent, int ignored);
  virtual void ThinkNow();
  // Where a turret looks while it has nothing to aim at (radians, 0 unless set).
  virtual float GetGuardHeading() { return m_GuardHeading; }
  virtual void SetGuardHeading(float heading) { m_GuardHeading = heading; }

 protected:
  // The object (its position) of an id, and an object's motion and orders interfaces.
  static BaseObjectClass* FindObject(int id);
  static ObjectMotionClass* MotionOf(BaseObjectClass* object);
  static ObjectOrdersClass* OrdersOf(BaseObjectClass* object);
  const PositionClass& OwnPosition() const;
  VectorClass OwnForward() const;

  int m_Active = 0;
  int m_Order = 0;
  int m_State = 0;
  int m_Parameter = 0;
  int m_StateFlags = 0;
  float m_ThinkTimer = 0.0f;   // seconds
  float m_ThinkPeriod = 0.0f;  // seconds
  int m_LocalWaypoint = -1;
  int m_DataValue = 1;
  int m_TargetID = -1;
  int m_ThreatID = -1;
  int m_ExtraTargetID = -1;
  BaseObjectClass* m_Target = nullptr;
  BaseObjectClass* m_Threat = nullptr;
  BaseObjectClass* m_ExtraTarget = nullptr;
  BaseObjectClass* m_Linked = nullptr;
  ObjectOrdersClass* m_LinkedOrders = nullptr;
  BaseObjectClass* m_Commander = nullptr;
  ObjectOrdersClass* m_CommanderOrders = nullptr;
  VectorClass m_GoalPoint = {0.0f, 0.0f, 0.0f};
  float m_GoalValue = 0.0f;
  ObjectStateBlock* m_Owner = nullptr;
  float m_SecondRange = 0.0f;
  float m_EngageRange = 0.0f;         // squared metres
  float m_EngageRangeInverse = 1.0f;
  float m_GuardHeading = 0.0f;
};

// A controller a player can fly through: its player step follows the controller operations.
class PlayerControllerClass : public ObjectAIClass {
 public:
  // The step while the player flies the object, on the control values just read.
  virtual void UpdatePlayer() = 0;
};
