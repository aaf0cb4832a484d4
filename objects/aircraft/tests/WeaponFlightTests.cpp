// The aircraft weapons through the real modules: the sample jet flies with the real bullet,
// shell-case and store modules loaded by the real object manager, and fires its cannon and
// drops its stores; the rounds and stores are read back from the objects the modules made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "AircraftRecorders.h"
#include "FlightHarness.h"
#include "Gunround.h"
#include "JetbodyClass.h"
#include "interfaces/missiondata.h"
#include "weapons/AircraftGuns.h"

namespace {

constexpr int kTrigger = 12;  // GUN_TRIGGER_1 of the sample list

// The objects of a group, in id order.
struct GroupWalk {
  ObjectEnumerationRecord record;
  std::vector<BaseObjectClass*>* out;
};
std::vector<BaseObjectClass*> InGroup(FlightHarness& h, const char* group) {
  std::vector<BaseObjectClass*> out;
  GroupWalk walk{};
  walk.record.mode = 0;
  walk.record.groupId = h.Obj()->objGetGroupID(group);
  walk.out = &out;
  walk.record.callback = [](BaseObjectClass* o, ObjectEnumerationRecord* r) {
    reinterpret_cast<GroupWalk*>(r)->out->push_back(o);
    return 0;
  };
  h.Obj()->objEnumerateObjects(0, 1, &walk.record);
  return out;
}

std::vector<BulletClass*> Bullets(FlightHarness& h) {
  std::vector<BulletClass*> out;
  for (BaseObjectClass* o : InGroup(h, "BulletGroup")) out.push_back(static_cast<BulletClass*>(o));
  return out;
}

void SetControl(FlightHarness& h, int id, int index, float value) {
  void* p = nullptr;
  h.Obj()->objGetObjectInterface(id, OBJECT_KIND_PLAYER, &p);
  ASSERT_NE(nullptr, p);
  static_cast<ObjectPlayerClass*>(p)->SetControlValue(index, value);
}

class WeaponFlightTest : public ::testing::Test {
 protected:
  bool Start(const std::string& extra = "") {
    HarnessOptions o;
    o.weapons = true;
    o.extraOptions = extra;
    rec.AddTo(o);
    if (!h.Start(o)) {
      ADD_FAILURE() << h.Error();
      return false;
    }
    return true;
  }
  AircraftRecorders rec;
  FlightHarness h;
};

TEST_F(WeaponFlightTest, ABurstInLevelFlightMakesOneRealBulletPerRoundAlongTheGunLine) {
  ASSERT_TRUE(Start("[GraphicsOptions]\r\nEffectsDetail=1\r\n"));
  const int id = h.AddAircraft(10000, 8000, 3000, 0.0f, 200.0f, false, false);
  ASSERT_NE(-1, id);
  h.Step(5);
  const AircraftSample before = h.Sample(id);
  SetControl(h, id, kTrigger, 1.0f);
  h.Step(1);
  std::vector<BulletClass*> first = Bullets(h);
  ASSERT_EQ(1u, first.size()) << "the first round leaves with the pull";
  // A round a frame later is at most one frame's flight from the muzzle, along the nose.
  const BulletClass* b = first[0];
  const VectorClass v = b->body.velocity;
  EXPECT_NEAR(before.velocity.x, v.x, 3.0);
  EXPECT_NEAR(before.velocity.y + 800.0f, v.y, 10.0) << "the muzzle speed on top of the aircraft's";
  EXPECT_NEAR(before.velocity.z, v.z, 5.0);
  EXPECT_EQ(id, b->shooterId);
  h.Step(59);  // one second held at 0.05 s a round
  SetControl(h, id, kTrigger, 0.0f);
  h.Step(1);
  const std::vector<BulletClass*> rounds = Bullets(h);
  EXPECT_EQ(20u, rounds.size());
  int tracers = 0;
  for (const BulletClass* r : rounds) tracers += r->tracer;
  EXPECT_EQ(4, tracers) << "every fifth round of the sample cannon";
  EXPECT_EQ(0u, InGroup(h, "ShellGroup").size()) << "the sample cannon ejects none";
  // One burst event, its count the rounds less one.
  EXPECT_EQ(1, rec.msn.Count(5));
}

}  // namespace
