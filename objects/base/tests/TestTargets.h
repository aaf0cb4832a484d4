// A small stand-in for another object: the info, motion, orders and signature interfaces
// answer fixed values a test sets, enough for the sensor routines and the controller.
#pragma once
#include "MatrixClass.h"
#include "PositionClass.h"
#include "VectorClass.h"
#include "interfaces/obj.h"

// Answers another object's interface queries from public fields, so a test arranges a situation by
// assigning values and the code under test reads them in the ordinary way. GetInterface hands out
// one of four nested parts, each holding a pointer back to this object; a query made on a part is
// forwarded here, so one part leads to the others. The motion setters for position, velocity and
// orientation write the same fields the getters read, while most other setters drop their
// argument. The parts keep the address of the object they were built in, so a copied part would
// still read the original.
class FakeTargetObject : public BaseObjectClass {
 public:
  FakeTargetObject() { m_Active = 1; }
  // Clearing hasInfo, hasMotion or hasOrders makes that query store null and return 0, which lets
  // a test exercise a caller's path for an object lacking the interface. The casts matter because
  // the caller gets a void pointer and casts it back to the interface type.
  int GetInterface(int kind, void** out) override {
    if (!out) return 0;
    switch (kind) {
      case OBJECT_KIND_BASE: *out = static_cast<BaseObjectClass*>(this); break;
      case OBJECT_KIND_INFO: *out = hasInfo ? static_cast<ObjectInfoClass*>(&info) : nullptr; break;
      case OBJECT_KIND_MOTION: *out = hasMotion ? static_cast<ObjectMotionClass*>(&motion) : nullptr; break;
      case OBJECT_KIND_ORDERS: *out = hasOrders ? static_cast<ObjectOrdersClass*>(&orders) : nullptr; break;
      case OBJECT_KIND_SIGNATURE: *out = static_cast<ObjectSignatureClass*>(&signature); break;
      default: *out = nullptr;
    }
    return *out != nullptr;
  }

  PositionClass position{0.0, 0.0, 0.0};
  VectorClass velocity{0.0f, 0.0f, 0.0f};
  MatrixClass orientation = MatrixClass::Identity();
  float height = 0.0f;       // above the ground, info value 1
  // GetEngageRange returns this unchanged, so a test that wants a range of 100 stores 10000.
  float engageRange = 0.0f;  // squared
  int jamming = 0;
  float jammingStrength = 0.0f;
  // Set by GetJammingStrength, so a test can check which observer was passed in.
  BaseObjectClass* lastObserver = nullptr;
  int hasInfo = 1, hasMotion = 1, hasOrders = 1;
  // What the route questions of a commander answer.
  int waypointCount = 0, currentWaypoint = -1, atWaypoint = 0;
  // Position of route point 0; the later points are derived from it in GetWaypointPosition.
  PositionClass waypoint{0.0, 0.0, 0.0};

 private:
  struct Info final : ObjectInfoClass {
    explicit Info(FakeTargetObject* o) : o(o) {}
    int GetInterface(int k, void** out) override { return o->GetInterface(k, out); }
    const char* GetTypeName() override { return "Fake"; }
    const char* GetFullName() override { return nullptr; }
    int GetInfoCode() override { return -1; }
    void GetTypeRecord(void** out) override { *out = nullptr; }
    // Derived from the velocity field so the two cannot disagree: a velocity of (3, 4, 0) gives 5.
    float GetSpeed() override { return o->velocity.Length(); }
    float GetHeading() override { return 0.0f; }
    float GetValue(int id) override { return id == 1 ? o->height : 0.0f; }
    int GetState(int) override { return 0; }
    int GetFlagValue(int) override { return 0; }
    int GetObjectValue(int, void**) override { return 0; }
    FakeTargetObject* o;
  } info{this};
  struct Motion final : ObjectMotionClass {
    explicit Motion(FakeTargetObject* o) : o(o) {}
    int GetInterface(int k, void** out) override { return o->GetInterface(k, out); }
    void GetPosition(PositionClass* out) override { *out = o->position; }
    void GetVelocity(VectorClass* out) override { *out = o->velocity; }
    void GetOrientation(MatrixClass* out) override { *out = o->orientation; }
    // Row 1 is the forward axis; under the default identity orientation that is (0, 1, 0).
    void GetForward(VectorClass* out) override { *out = o->orientation.row[1]; }
    // Zero whatever the orientation is, and SetAngles is ignored too; a test turns the object
    // through the orientation matrix.
    void GetAngles(VectorClass* out) override { *out = {0.0f, 0.0f, 0.0f}; }
    void SetPosition(const PositionClass* p) override { o->position = *p; }
    void SetVelocity(const VectorClass* v) override { o->velocity = *v; }
    void SetOrientation(const MatrixClass* m) override { o->orientation = *m; }
    void SetAngles(const VectorClass*) override {}
    FakeTargetObject* o;
  } motion{this};
  struct Orders final : ObjectOrdersClass {
    explicit Orders(FakeTargetObject* o) : o(o) {}
    int GetInterface(int k, void** out) override { return o->GetInterface(k, out); }
    int OrdersReserved1() override { return -1; }
    int GiveOrder(int, int) override { return 0; }
    int GetOrder() override { return 0; }
    int SendMessage(int, int, int) override { return 0; }
    int GetState() override { return 0; }
    void SetParameter(int) override {}
    int GetParameter() override { return 0; }
    int GiveOrder(int, int, intptr_t) override { return 0; }
    int AssignTarget(int) override { return 0; }
    int ChangeThreat(int, int) override { return 0; }
    int GetTargetID() override { return -1; }
    int GetThreatID() override { return -1; }
    int OrdersReserved13() override { return -1; }
    int GetWaypointCount() override { return o->waypointCount; }
    // Stores the index unchecked; a value outside the route is refused later, when its position is
    // asked for.
    void SetCurrentWaypoint(int i) override { o->currentWaypoint = i; }
    int GetCurrentWaypoint() override { return o->currentWaypoint; }
    int IsAtWaypoint(int, const PositionClass*) override { return o->atWaypoint; }
    // Spreads the points one unit apart along x so they can be told apart: with waypoint at x 100
    // and a count of 3, index 2 gives x 102. An index outside the route returns 0 and leaves the
    // output untouched.
    int GetWaypointPosition(int i, PositionClass* out) override {
      if (i < 0 || i >= o->waypointCount) return 0;
      *out = o->waypoint;
      out->x += i;
      return 1;
    }
    // Clears the record pointer and answers with the index itself, so the caller sees a different
    // result for each point.
    int GetWaypoint(int i, void** out) override { return (*out = nullptr, i); }
    // Index 3 gives 1.5 here and 6 from GetWaypointValue, so mixing up the two getters shows in
    // the result.
    float GetWaypointFloat(int i) override { return 0.5f * i; }
    float GetWaypointValue(int i) override { return 2.0f * i; }
    // Shares the bounds check above: with the default currentWaypoint of -1 it returns 0 and
    // writes nothing.
    int GetCurrentWaypointPosition(PositionClass* out) override {
      return GetWaypointPosition(o->currentWaypoint, out);
    }
    int GetCurrentWaypointRecord(void** out) override { return (*out = nullptr, 1); }
    float GetRouteFloat() override { return 3.0f; }
    float GetCurrentWaypointValue() override { return 4.0f; }
    int GetLinkedObjectID() override { return -1; }
    void SetLinkedObject(int) override {}
    void SetGoalPoint(const VectorClass*) override {}
    void SetGoalValue(float) override {}
    float GetEngageRange() override { return o->engageRange; }
    float GetSecondRange() override { return 0.0f; }
    int GetTargetScoreByID(int) override { return 0; }
    int GetThreatScoreByID(int) override { return 0; }
    FakeTargetObject* o;
  } orders{this};
  struct Signature final : ObjectSignatureClass {
    explicit Signature(FakeTargetObject* o) : o(o) {}
    int GetInterface(int k, void** out) override { return o->GetInterface(k, out); }
    void GetCenter(PositionClass* out) override { *out = o->position; }
    void GetTopPoint(PositionClass* out) override { *out = o->position; }
    // The seen position and the radar position are the true one, with no error that depends on the
    // viewer.
    void GetApparentPosition(PositionClass* out, const PositionClass*) override { *out = o->position; }
    void GetRadarPosition(PositionClass* out, const PositionClass*) override { *out = o->position; }
    float GetVisibleDistance() override { return 0.0f; }
    float GetMaxVisibleDistance() override { return 0.0f; }
    // Heat and radar cross section stay at 1 from any direction, so they add no variation of their
    // own to a sensor result.
    float GetHeatSignature(const PositionClass*) override { return 1.0f; }
    float GetRadarCrossSection(const PositionClass*) override { return 1.0f; }
    float GetRadarStrengthAt(const PositionClass*, int) override { return 0.0f; }
    int GetRadarState() override { return 0; }
    int GetRadarTargetID() override { return -1; }
    float GetSignature12() override { return 0.0f; }
    float GetSignature13() override { return 0.0f; }
    float GetSignature14() override { return 0.0f; }
    void SetRadarMode(int) override {}
    void SetRadarTarget(int) override {}
    void NotifyRadarContact(int, int) override {}
    void MarkDetected() override {}
    int GetDetectedPosition(PositionClass*) override { return 0; }
    int IsJamming() override { return o->jamming; }
    float GetJammingToward(const PositionClass*) override { return 0.0f; }
    float GetJammingStrength(BaseObjectClass* observer) override {
      o->lastObserver = observer;
      return o->jammingStrength;
    }
    void SetSignature23(intptr_t, intptr_t, intptr_t) override {}
    void SetSignature24(intptr_t, intptr_t, intptr_t) override {}
    FakeTargetObject* o;
  } signature{this};
};
