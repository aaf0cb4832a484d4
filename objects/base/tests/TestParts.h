// Small real parts for game objects in tests and in the test object module: a controller
// that counts its calls, a box-shaped component, and a cockpit that records what it is told.
#pragma once
#include <cstring>

#include "BoundingBoxClass.h"
#include "CockpitClass.h"
#include "ComponentClass.h"
#include "ObjectAIClass.h"
#include "ObjectStateBlock.h"

// Keeps orders, flags, parameter, target and threat in plain members and hands them back, while
// the public counters record which calls arrived. The rest is inert: routes, scores, bearings and
// chances answer fixed values, so no decision is ever made here.
class TestControllerClass : public PlayerControllerClass {
 public:
  // Activates the controller, and GetStateFlags, orders and targets keep whatever they held, so a
  // second Init shows only in the counter. The base object is ignored.
  void Init(ObjectStateBlock* owner, BaseObjectClass*) override {
    m_Owner = owner;
    m_Active = 1;
    ++inits;
  }
  void Reserved2() override { ++letGo; }
  int IsActive() override { return m_Active; }
  void SetActive(int active) override { m_Active = active; }
  int GetStateFlags() override { return m_Flags; }
  void SetStateFlags(int f) override { m_Flags = f; }
  // Returns the mask, not the resulting flags: adding 4 to flags 1 stores 5 and returns 4.
  int AddStateFlags(int m) override { return (m_Flags |= m, m); }
  // Returns the inverted mask: clearing 4 from flags 5 stores 1 and returns ~4, which is -5.
  int ClearStateFlags(int m) override { return (m_Flags &= ~m, ~m); }
  // The order type is both stored and returned. The second argument is dropped.
  int GiveOrder(int type, int) override { return lastOrder = type; }
  int GetOrder() override { return lastOrder; }
  int SendMessage(int, int, int) override { return -1; }
  int GetState() override { return 7; }
  void SetParameter(int v) override { m_Parameter = v; }
  int GetParameter() override { return m_Parameter; }
  int HandleEvent(int, int, int) override { return 0; }
  void RequestThink() override {}
  // Answers 1 for any id, -1 included, and does not look the object up. SetTarget does the same.
  int AssignTarget(int id) override { return (m_Target = id, 1); }
  int ChangeThreat(int id, int) override { return (m_Threat = id, 1); }
  int GetTargetID() override { return m_Target; }
  int GetThreatID() override { return m_Threat; }
  int GetWaypointCount() override { return 0; }
  void SetCurrentWaypoint(int) override {}
  int GetCurrentWaypoint() override { return -1; }
  int IsAtWaypoint(int, const PositionClass*) override { return 0; }
  // Zero means no position, and the output is left unwritten, so a caller must look at the result
  // before using it.
  int GetWaypointPosition(int, PositionClass*) override { return 0; }
  int GetWaypoint(int, void**) override { return -1; }
  float GetWaypointFloat(int) override { return 0.0f; }
  float GetWaypointValue(int) override { return 0.0f; }
  int GetCurrentWaypointPosition(PositionClass*) override { return 0; }
  int GetCurrentWaypointRecord(void**) override { return 0; }
  float GetRouteFloat() override { return 0.0f; }
  float GetCurrentWaypointValue() override { return 0.0f; }
  int GetLinkedObjectID() override { return -1; }
  void SetLinkedObject(int) override {}
  void SetGoalPoint(const VectorClass*) override {}
  void SetGoalValue(float) override {}
  float GetGoalValue() override { return 0.0f; }
  void RaiseEngageRange(float) override {}
  void RaiseSecondRange(float) override {}
  // Constant, because RaiseEngageRange does nothing here.
  float GetEngageRange() override { return 4.0e6f; }
  float GetSecondRange() override { return 0.0f; }
  int GetTargetScoreByID(int) override { return 0; }
  int GetThreatScoreByID(int) override { return 0; }
  void Update() override { ++updates; }
  // This and the other aim and relative position methods leave the output vector as the caller set
  // it, with no result to tell so.
  void GetBallisticAimPoint(VectorClass*, const PositionClass*, float) override {}
  void GetBallisticAimPointToObject(VectorClass*, BaseObjectClass*, float) override {}
  void GetRelativePosition(VectorClass*, const PositionClass*) override {}
  void GetRelativePositionOfObject(VectorClass*, BaseObjectClass*) override {}
  void GetLeadAimPoint(VectorClass*, BaseObjectClass*, float, float, float) override {}
  void GetManeuverLeadAimPoint(VectorClass*, BaseObjectClass*, float, float) override {}
  float GetBearingToPoint(const PositionClass*) override { return 0.0f; }
  float GetBearingToObject(BaseObjectClass*) override { return 0.0f; }
  float GetInterceptBearingWithOffset(BaseObjectClass*, const float*) override { return 0.0f; }
  float GetInterceptBearing(BaseObjectClass*) override { return 0.0f; }
  int GetDataValue() override { return 1; }
  float GetRangeFraction(BaseObjectClass*) override { return 0.0f; }
  void CheckLinks() override {}
  void Think() override {}
  void AfterUpdate() override {}
  int SetTarget(int id) override { return (m_Target = id, 1); }
  int SetThreat(int id) override { return (m_Threat = id, 1); }
  int SetExtraTarget(int) override { return 0; }
  // -1 stands for no target, the same value a new controller starts with.
  void ClearTarget() override { m_Target = -1; }
  void ClearThreat() override { m_Threat = -1; }
  void ClearExtraTarget() override {}
  int EvaluateTarget(BaseObjectClass*) override { return 0; }
  int EvaluateThreat(BaseObjectClass*) override { return 0; }
  int ScoreAirTarget(BaseObjectClass*) override { return 0; }
  int ScoreGroundTarget(BaseObjectClass*) override { return 0; }
  int ScoreAirThreat(BaseObjectClass*) override { return 0; }
  int ScoreGroundThreat(BaseObjectClass*) override { return 0; }
  int RollChance(int, int) override { return 0; }
  int RollSecondChance(int, int) override { return 0; }
  void ThinkNow() override {}
  // Counted apart from Update, so a test can tell the two paths.
  void UpdatePlayer() override { ++playerUpdates; }

  int inits = 0, letGo = 0, updates = 0, playerUpdates = 0, lastOrder = 0;

 private:
  ObjectStateBlock* m_Owner = nullptr;
  int m_Active = 0, m_Flags = 0, m_Parameter = 0, m_Target = -1, m_Threat = -1;
};

// A box from min to max in body axes. A hit takes `absorb` energy (or all it has) and
// destroys the component when it takes at least its structure.
class TestComponentClass : public ComponentClass {
 public:
  // Marks its slot in the owner as attached only when there is an owner and the index is in range.
  // With a null owner or an index such as -1 the component still works as a plain box.
  TestComponentClass(ObjectStateBlock* owner, int index, VectorClass min, VectorClass max, int root)
      : m_Owner(owner), m_Index(index), m_Root(root) {
    m_Box.minimum = min;
    m_Box.maximum = max;
    if (owner && index >= 0 && index < OBJECT_MAX_COMPONENTS) owner->attached[index] = 1;
  }
  int IsActive() override { return m_Active; }
  int GetIndex() override { return m_Index; }
  int IsRoot() override { return m_Root; }
  int IsAttached() override { return 1; }
  // Needs an owner. The mass is added to the sum, not assigned, so several components on one owner
  // add up, and so do repeated calls.
  void UpdateForces() override {
    ++forceCalls;
    m_Owner->massSum += mass;
  }
  void Update() override { ++updates; }
  void UpdateModel() override { ++modelCalls; }
  void UpdateSystems() override {}
  // Only the first call counts. Nothing sets the component active again, so destroys is at most 1.
  void Destroy(int, int) override {
    if (!m_Active) return;
    ++destroys;
    m_Active = 0;
  }
  void Remove() override { ++removes; }
  float GetEffectSize() override { return 1.0f; }
  void ExtendBox(BoundingBoxClass* box) override { boxAddBox(box, &m_Box); }
  int IsPointInside(const VectorClass* p) override { return boxContainsPoint(&m_Box, p); }
  // The box tests are passed on to the shared box functions with the points as given, so they must
  // already be in body axes. IsHitBy tests the line through its two points, not just the segment
  // between them.
  int IntersectSegment(const VectorClass* p0, const VectorClass* p1, float* t) override {
    return boxSegmentHitFraction(&m_Box, p0, p1, t);
  }
  int HitsSegment(const VectorClass* p0, const VectorClass* p1) override { return boxIntersectsSegment(&m_Box, p0, p1); }
  int IsHitBy(const VectorClass* impact, const VectorClass* from) override { return boxIntersectsLine(&m_Box, impact, from); }
  // Returns the energy left over for whatever lies behind: with absorb 10, a hit of 25 leaves 15
  // and a hit of 4 leaves 0. From structure 15 the first full hit leaves 5 and the second -5,
  // which destroys it. A destroyed component still absorbs and counts hits.
  float TakeHit(const VectorClass*, const VectorClass*, int, float energy) override {
    ++hits;
    float taken = energy < absorb ? energy : absorb;
    structure -= taken;
    if (structure <= 0.0f) Destroy(1, 1);
    return energy - taken;
  }
  // Counts the blast and reports 1, but takes nothing from structure.
  int TakeBlast(const VectorClass*, int, float, float, int) override { return ++blasts, 1; }
  void TakeFragmentHit(const VectorClass*, float) override {}
  void DamageNodes() override { ++damageNodes; }
  // There are no systems, so GetSystem has only null to give for any index.
  int GetSystemCount() override { return 0; }
  SystemClass* GetSystem(int) override { return nullptr; }
  void Detach() override {}
  void RemoveNodes(int) override {}
  void DisableSystems(int) override {}
  void OnDestroyed() override {}
  void RaiseDamageState() override {}
  int ApplyDamage(float) override { return 0; }

  float mass = 100.0f;     // kg
  float absorb = 10.0f;    // energy one hit takes
  // At 1e9 neighbouring floats are 64 apart, so a hit of 10 rounds away and the default never
  // falls. A test of destruction has to set a small value first.
  float structure = 1e9f;  // energy until destroyed
  int forceCalls = 0, updates = 0, modelCalls = 0, destroys = 0, removes = 0, hits = 0, blasts = 0, damageNodes = 0;

 private:
  // Borrowed: the component never frees it, so the owner must live as long as its calls do.
  ObjectStateBlock* m_Owner;
  int m_Index;
  int m_Root;
  int m_Active = 1;
  BoundingBoxClass m_Box;
};

// Records the seat and counts calls. The view stays the same whichever seat is chosen.
class TestCockpitClass : public CockpitClass {
 public:
  void Attach(const void*, ObjectStateBlock* owner) override { m_Owner = owner; }
  void SelectSeat(int seat) override { selectedSeat = seat; }
  void Release() override { ++releases; }
  void GetViewOrientation(MatrixClass* out) override { *out = MatrixClass::Identity(); }
  // Returns the caller's own object unchanged, so it must hold a valid position beforehand.
  PositionClass* GetViewPosition(PositionClass* out) override { return out; }
  void Update() override { ++updates; }
  // Counts every call, whatever show says.
  void Draw(int show) override { ++draws; }
  int UpdateView() override { return 1; }
  void ResolveNodes(ModelClass*) override {}
  // All three pointers are written without a check and must be valid. The comma chain ends in 1,
  // which is the result.
  int GetClipDistances(float* a, float* b, float* c) override { return (*a = 1.0f, *b = 2.0f, *c = 0.5f, 1); }
  // Reports 1 without writing any limit, as GetMovementLimits does, so a caller's variables keep
  // their earlier values.
  int GetHeadLimits(const VectorClass*, float*, float*, float*, float*) override { return 1; }
  int GetMovementLimits(VectorClass*, VectorClass*) override { return 1; }
  int IsOpenCockpit() override { return 1; }
  int IsExternalViewBlocked() override { return 0; }

  // The seat is -1 until SelectSeat is called, which sets a choice of seat 0 apart from no choice.
  int selectedSeat = -1, releases = 0, updates = 0, draws = 0;

 private:
  ObjectStateBlock* m_Owner = nullptr;
};
