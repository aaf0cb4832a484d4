// An orders table that hands each operation to another one (the game object's own), for an
// object that answers only a few orders itself: it overrides those and Base().
#pragma once
#include <cstdint>

#include "interfaces/obj.h"

// Passes the orders listed here to the table returned by Base(), with arguments and results
// unchanged. Base() is asked again on each call and nothing is cached, so a derived class may
// switch tables between calls. It must not return the object itself, or a forwarded order would
// call itself without end. The forwarded call runs on the other object: when that object uses its
// own orders it reaches its own versions, not the overrides of the derived class.
class OrdersForwardingTable : public ObjectOrdersClass {
 public:
  int OrdersReserved1() override { return Base().OrdersReserved1(); }
  // Overloaded with the three-argument form below. A derived class that overrides just one of the
  // two hides the other for calls made on the derived type; calls through ObjectOrdersClass still
  // find both.
  int GiveOrder(int type, int value) override { return Base().GiveOrder(type, value); }
  int GetOrder() override { return Base().GetOrder(); }
  int SendMessage(int code, int a, int b) override { return Base().SendMessage(code, a, b); }
  int GetState() override { return Base().GetState(); }
  void SetParameter(int value) override { Base().SetParameter(value); }
  int GetParameter() override { return Base().GetParameter(); }
  int GiveOrder(int order, int targetId, intptr_t data) override { return Base().GiveOrder(order, targetId, data); }
  int AssignTarget(int id) override { return Base().AssignTarget(id); }
  int ChangeThreat(int id, int force) override { return Base().ChangeThreat(id, force); }
  int GetTargetID() override { return Base().GetTargetID(); }
  int GetThreatID() override { return Base().GetThreatID(); }
  int OrdersReserved13() override { return Base().OrdersReserved13(); }
  int GetWaypointCount() override { return Base().GetWaypointCount(); }
  void SetCurrentWaypoint(int index) override { Base().SetCurrentWaypoint(index); }
  int GetCurrentWaypoint() override { return Base().GetCurrentWaypoint(); }
  int IsAtWaypoint(int index, const PositionClass* p) override { return Base().IsAtWaypoint(index, p); }
  // The out pointer is passed on as given, with no null check at this level.
  int GetWaypointPosition(int index, PositionClass* out) override { return Base().GetWaypointPosition(index, out); }
  int GetWaypoint(int index, void** out) override { return Base().GetWaypoint(index, out); }
  float GetWaypointFloat(int index) override { return Base().GetWaypointFloat(index); }
  float GetWaypointValue(int index) override { return Base().GetWaypointValue(index); }
  int GetCurrentWaypointPosition(PositionClass* out) override { return Base().GetCurrentWaypointPosition(out); }
  int GetCurrentWaypointRecord(void** out) override { return Base().GetCurrentWaypointRecord(out); }
  float GetRouteFloat() override { return Base().GetRouteFloat(); }
  float GetCurrentWaypointValue() override { return Base().GetCurrentWaypointValue(); }
  int GetLinkedObjectID() override { return Base().GetLinkedObjectID(); }
  void SetLinkedObject(int id) override { Base().SetLinkedObject(id); }
  void SetGoalPoint(const VectorClass* point) override { Base().SetGoalPoint(point); }
  void SetGoalValue(float value) override { Base().SetGoalValue(value); }
  float GetEngageRange() override { return Base().GetEngageRange(); }
  float GetSecondRange() override { return Base().GetSecondRange(); }
  int GetTargetScoreByID(int id) override { return Base().GetTargetScoreByID(id); }
  int GetThreatScoreByID(int id) override { return Base().GetThreatScoreByID(id); }

 protected:
  // Protected, so outside code cannot destroy an object through a pointer to this class.
  ~OrdersForwardingTable() = default;
  // The table the orders not overridden go to.
  virtual ObjectOrdersClass& Base() = 0;
};
