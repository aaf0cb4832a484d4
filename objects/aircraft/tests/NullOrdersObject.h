// An object whose orders answer nothing: the tests' fakes override what they answer.
#pragma once
#include <cstdint>

#include "interfaces/obj.h"

// Gives tests an object that GetInterface exposes both as a base object and as an orders object,
// with neutral answers: -1 for object ids, 0 for counts, states, scores and ranges. The setters
// store nothing, so SetParameter(5) still leaves GetParameter at 0. A fake derives from it and
// overrides just the calls its test needs.
class NullOrdersObject : public BaseObjectClass, public ObjectOrdersClass {
 public:
  NullOrdersObject() { m_Active = 1; }
  int GetInterface(int kind, void** out) override {
    // Must precede the write below; a kind that matches neither test leaves null in out and
    // returns 0.
    if (!out) return 0;
    *out = nullptr;
    // The cast has to come before the conversion to void*: the two bases lie at different
    // addresses, so a plain this would give callers the wrong one.
    if (kind == OBJECT_KIND_ORDERS) *out = static_cast<ObjectOrdersClass*>(this);
    if (kind == OBJECT_KIND_BASE) *out = static_cast<BaseObjectClass*>(this);
    return *out != nullptr;
  }
  int OrdersReserved1() override { return -1; }
  int GiveOrder(int, int) override { return 0; }
  int GetOrder() override { return 0; }
  int SendMessage(int, int, int) override { return 0; }
  int GetState() override { return 0; }
  void SetParameter(int) override {}
  int GetParameter() override { return 0; }
  // A fake overriding just one GiveOrder overload hides the other for calls made through the
  // fake's own type.
  int GiveOrder(int, int, intptr_t) override { return 0; }
  int AssignTarget(int) override { return 0; }
  int ChangeThreat(int, int) override { return 0; }
  int GetTargetID() override { return -1; }
  int GetThreatID() override { return -1; }
  int OrdersReserved13() override { return -1; }
  int GetWaypointCount() override { return 0; }
  void SetCurrentWaypoint(int) override {}
  int GetCurrentWaypoint() override { return 0; }
  int IsAtWaypoint(int, const PositionClass*) override { return 0; }
  int GetWaypointPosition(int, PositionClass*) override { return 0; }
  // The comma expression clears out, then returns -1; out must not be null here.
  int GetWaypoint(int, void** out) override { return *out = nullptr, -1; }
  float GetWaypointFloat(int) override { return 0; }
  float GetWaypointValue(int) override { return 0; }
  int GetCurrentWaypointPosition(PositionClass*) override { return 0; }
  int GetCurrentWaypointRecord(void**) override { return 0; }
  float GetRouteFloat() override { return 0; }
  float GetCurrentWaypointValue() override { return 0; }
  int GetLinkedObjectID() override { return -1; }
  void SetLinkedObject(int) override {}
  void SetGoalPoint(const VectorClass*) override {}
  void SetGoalValue(float) override {}
  float GetEngageRange() override { return 0; }
  float GetSecondRange() override { return 0; }
  int GetTargetScoreByID(int) override { return 0; }
  int GetThreatScoreByID(int) override { return 0; }
};
