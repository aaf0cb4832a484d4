// ObjectAIClass: the controller of a game object, in the order of its operations. The
// controller base and its derived controllers implement it; the game object calls it each
// step and its orders interface reaches operations GiveOrder to GetThreatScoreByID.
#pragma once
#include "PositionClass.h"
#include "VectorClass.h"
#include "interfaces/obj.h"

struct ObjectStateBlock;

class ObjectAIClass {
 public:
  virtual ~ObjectAIClass() = default;
  virtual void Init(ObjectStateBlock* owner, BaseObjectClass* commander) = 0;
  // The game object lets the controller go.
  virtual void Reserved2() = 0;
  virtual int IsActive() = 0;
  virtual void SetActive(int active) = 0;
  virtual int GetStateFlags() = 0;
  virtual void SetStateFlags(int flags) = 0;
  virtual int AddStateFlags(int mask) = 0;
  virtual int ClearStateFlags(int mask) = 0;
  virtual int GiveOrder(int type, int value) = 0;
  virtual int GetOrder() = 0;
  virtual int SendMessage(int code, int a, int b) = 0;
  virtual int GetState() = 0;
  virtual void SetParameter(int value) = 0;
  virtual int GetParameter() = 0;
  virtual int HandleEvent(int event, int a, int b) = 0;
  virtual void RequestThink() = 0;
  virtual int AssignTarget(int id) = 0;
  virtual int ChangeThreat(int id, int force) = 0;
  virtual int GetTargetID() = 0;
  virtual int GetThreatID() = 0;
  virtual int GetWaypointCount() = 0;
  virtual void SetCurrentWaypoint(int index) = 0;
  virtual int GetCurrentWaypoint() = 0;
  virtual int IsAtWaypoint(int index, const PositionClass* position) = 0;
  virtual int GetWaypointPosition(int index, PositionClass* out) = 0;
  virtual int GetWaypoint(int index, void** out) = 0;
  virtual float GetWaypointFloat(int index) = 0;
  virtual float GetWaypointValue(int index) = 0;
  virtual int GetCurrentWaypointPosition(PositionClass* out) = 0;
  virtual int GetCurrentWaypointRecord(void** out) = 0;
  virtual float GetRouteFloat() = 0;
  virtual float GetCurrentWaypointValue() = 0;
  virtual int GetLinkedObjectID() = 0;
  virtual void SetLinkedObject(int id) = 0;
  virtual void SetGoalPoint(const VectorClass* point) = 0;
  virtual void SetGoalValue(float value) = 0;
  virtual float GetGoalValue() = 0;
  virtual void RaiseEngageRange(float squaredRange) = 0;
  virtual void RaiseSecondRange(float value) = 0;
  virtual float GetEngageRange() = 0;
  virtual float GetSecondRange() = 0;
  virtual int GetTargetScoreByID(int id) = 0;
  virtual int GetThreatScoreByID(int id) = 0;
  virtual void Update() = 0;
  virtual void GetBallisticAimPoint(VectorClass* out, const PositionClass* point, float k) = 0;
  virtual void GetBallisticAimPointToObject(VectorClass* out, BaseObjectClass* object, float k) = 0;
  virtual void GetRelativePosition(VectorClass* out, const PositionClass* point) = 0;
  virtual void GetRelativePositionOfObject(VectorClass* out, BaseObjectClass* object) = 0;
  virtual void GetLeadAimPoint(VectorClass* out, BaseObjectClass* object, float k, float lead, float climb) = 0;
  virtual void GetManeuverLeadAimPoint(VectorClass* out, BaseObjectClass* object, float k, float loadFactor) = 0;
  virtual float GetBearingToPoint(const PositionClass* point) = 0;
  virtual float GetBearingToObject(BaseObjectClass* object) = 0;
  virtual float GetInterceptBearingWithOffset(BaseObjectClass* object, const float offset[2]) = 0;
  virtual float GetInterceptBearing(BaseObjectClass* object) = 0;
  virtual int GetDataValue() = 0;
  virtual float GetRangeFraction(BaseObjectClass* object) = 0;
  virtual void CheckLinks() = 0;
  virtual void Think() = 0;
  virtual void AfterUpdate() = 0;
  virtual int SetTarget(int id) = 0;
  virtual int SetThreat(int id) = 0;
  virtual int SetExtraTarget(int id) = 0;
  virtual void ClearTarget() = 0;
  virtual void ClearThreat() = 0;
  virtual void ClearExtraTarget() = 0;
  virtual int EvaluateTarget(BaseObjectClass* object) = 0;
  virtual int EvaluateThreat(BaseObjectClass* object) = 0;
  virtual int ScoreAirTarget(BaseObjectClass* object) = 0;
  virtual int ScoreGroundTarget(BaseObjectClass* object) = 0;
  virtual int ScoreAirThreat(BaseObjectClass* object) = 0;
  virtual int ScoreGroundThreat(BaseObjectClass* object) = 0;
  virtual int RollChance(int percent, int ignored) = 0;
  virtual int RollSecondChance(int percent, int ignored) = 0;
  virtual void ThinkNow() = 0;
};

// A controller a player can fly through: its player step follows the controller operations.
class PlayerControllerClass : public ObjectAIClass {
 public:
  // The step while the player flies the object, on the control values just read.
  virtual void UpdatePlayer() = 0;
};
