// A mission stand-in with two sides for the AI combat tests and benchmark: the sides by the
// objects' FRIENDLY and ENEMY flags, the mission time, the event log and the radio recorded.
#pragma once
#include <string>
#include <vector>

#include "NullFakes.h"
#include "interfaces/missiondata.h"
#include "interfaces/obj.h"

// Two sides by the objects' FRIENDLY and ENEMY flags; the events and the radio recorded.
class SidesMission final : public NullMSN {
 public:
  int friendly = 0, enemy = 0;
  OBJInterface* obj = nullptr;
  const double* clock = nullptr;
  std::vector<MissionEventRecord> events;
  std::vector<std::string> radio;

  int SideOf(BaseObjectClass* o) const { return o ? o->GetFlags() & (friendly | enemy) : 0; }
  float msnGetMissionTime() override { return clock ? static_cast<float>(*clock) : 0.0f; }
  int msnGetObjectOpposingSide(BaseObjectClass* o) override { return SideOf(o) == friendly ? enemy : friendly; }
  int msnGetRelation(BaseObjectClass* a, BaseObjectClass* b) override {
    if (!a || !b) return 2;
    return SideOf(a) == SideOf(b) ? 1 : 0;
  }
  int msnGetRelationById(int a, int b) override {
    return obj ? msnGetRelation(obj->objGetObject(a), obj->objGetObject(b)) : 2;
  }
  int msnGetRelationToPlayer(BaseObjectClass* o) override { return SideOf(o) == friendly ? 1 : 0; }
  int msnGetRelationToPlayerById(int id) override { return obj ? msnGetRelationToPlayer(obj->objGetObject(id)) : 0; }
  int msnAddEventLogEntry(const MissionEventRecord* r) override {
    if (!r) return -1;
    events.push_back(*r);
    return static_cast<int>(events.size()) - 1;
  }
  void msnUpdateEventLogEntry(int index, const MissionEventRecord* r) override {
    if (r && index >= 0 && index < static_cast<int>(events.size())) events[size_t(index)] = *r;
  }
  int msnPlayRadioMessage(int sender, int receiver, int message, const MissionEventRecord*) override {
    radio.push_back(std::to_string(sender) + " " + std::to_string(receiver) + " " + std::to_string(message));
    return 1;
  }
  int msnPlayFriendlyRadioMessage(int sender, int receiver, int message) override {
    return msnPlayRadioMessage(sender, receiver, message, nullptr);
  }
  // No mission targets: the null fake's 0 would be target 0, hit by every round's first step.
  int msnFindTargetNear(const Position2Class*, int) override { return -1; }
  int msnFindTargetAt(const PositionClass*, int) override { return -1; }
  int msnFindTargetHitOnSegment(const PositionClass*, const PositionClass*, PositionClass*) override { return -1; }
  int msnFindTargetOnSegment(const PositionClass*, const PositionClass*) override { return -1; }
  int Count(int kind, int actor) const {
    int n = 0;
    for (const MissionEventRecord& e : events)
      if (e.kind == kind && (actor == -1 || e.actorId == actor)) n += kind == 5 ? e.count : 1;
    return n;
  }
};

// The two sides' flags on an object, and the flag that makes it a target.
inline void sidesMark(OBJInterface* obj, int id, bool friendly) {
  BaseObjectClass* o = obj->objGetObject(id);
  if (!o) return;
  const int side = obj->objGetNamedValue(friendly ? "FRIENDLY" : "ENEMY");
  o->SetFlags(o->GetFlags() | side | obj->objGetNamedValue("TARGETABLE"));
}
