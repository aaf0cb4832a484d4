// The aircraft weapons through the real modules: the sample jet flies with the real bullet,
// shell-case and store modules loaded by the real object manager, and fires its cannon and
// drops its stores; the rounds and stores are read back from the objects the modules made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "AircraftRecorders.h"
#include "FlightHarness.h"
#include "Gunround.h"
#include "JetbodyClass.h"
#include "ObjectWorld.h"
#include "interfaces/missiondata.h"
#include "Ballistics.h"
#include "interfaces/weapons.h"
#include "weapons/AircraftGuns.h"
#include "weapons/StationAccess.h"
#include "weapons/WeaponStation.h"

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

// The sample jet's three stations loaded by weapon names (empty for none).
struct Loadout {
  uint8_t bytes[AIRCRAFT_LOADOUT_SIZE];
};

int Order(FlightHarness& h, int id, int code) {
  void* p = nullptr;
  h.Obj()->objGetObjectInterface(id, OBJECT_KIND_ORDERS, &p);
  return p ? static_cast<ObjectOrdersClass*>(p)->GiveOrder(code, -1, 0) : -1;
}

class WeaponFlightTest : public ::testing::Test {
 protected:
  RocketunitTypeListClass* Weapons() {
    void* list = nullptr;
    h.Obj()->objGetTypeList(h.Obj()->objGetClassID("Rocketunit"), &list);
    return static_cast<RocketunitTypeListClass*>(list);
  }
  Loadout Stations(std::initializer_list<std::tuple<const char*, const char*, int>> stations) {
    Loadout l{};
    LoadoutStationClass e[MISSION_STATIONS];
    for (LoadoutStationClass& s : e) s = {-1, -1, 0, 0};
    int i = 0;
    for (const auto& [store, rack, count] : stations) {
      e[i].m_WeaponType = store ? Weapons()->FindIndex(store) : -1;
      e[i].m_RackType = rack ? Weapons()->FindIndex(rack) : -1;
      e[i].m_Quantity = static_cast<int16_t>(count);
      ++i;
    }
    std::memcpy(l.bytes, e, sizeof e);
    return l;
  }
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
  h.Aircraft(id)->Pilot().SetActive(0);  // the test holds the trigger, no pilot lets it go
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

TEST_F(WeaponFlightTest, StoresHangAsRealObjectsAddTheirMassAndLeaveOnJettison) {
  ASSERT_TRUE(Start());
  const Loadout strike = Stations({{"Pommi250", nullptr, 1}, {"Pommi250", "Teline3", 3}, {"Pommi250", nullptr, 3}});
  const int clean = h.AddAircraft(10000, 8000, 3000, 0.0f, 200.0f, false, false);
  const int armed = h.AddAircraft(12000, 8000, 3000, 0.0f, 200.0f, false, false, 100, "Tiira", strike.bytes);
  ASSERT_NE(-1, armed);
  // Station 3 asks for three bombs without a rack: none hang there.
  EXPECT_EQ(5u, InGroup(h, "MissileGroup").size()) << "a bomb, a rack with three, nothing on the right";
  JetbodyClass* jet = h.Aircraft(armed);
  EXPECT_EQ(1, jet->Commands().stations[0].state);
  EXPECT_EQ(0, jet->Commands().stations[2].state) << "the right station is empty";
  EXPECT_TRUE(jet->Flight().weaponWord & CAPABILITY_BOMBS);
  h.Step(3);
  const float added = h.Sample(armed).mass - h.Sample(clean).mass;
  // Four bombs, the rack and the pylons of the two loaded stations; an AI aircraft's carried
  // mass counts seven tenths at its flight-model level.
  const float rack = Weapons() ? [&] {
    WeaponTypeRecord* r = nullptr;
    Weapons()->GetType(Weapons()->FindIndex("Teline3"), &r);
    return r ? r->fullMass : 0.0f;
  }() : 0.0f;
  const float pylons = 35 + 40;
  EXPECT_NEAR(0.7f * (4 * 250.0f + rack + pylons), added, 1.0f);
  Order(h, armed, ORDER_JETTISON);
  h.Step(2);
  EXPECT_EQ(0u, InGroup(h, "MissileGroup").size()) << "every store is gone";
  EXPECT_EQ(0, jet->Commands().stations[1].state);
  h.Step(1);
  EXPECT_NEAR(0.7f * pylons, h.Sample(armed).mass - h.Sample(clean).mass, 1.0f) << "the pylons stay";
}

TEST_F(WeaponFlightTest, ABombLeavesWithTheAircraftsVelocityAndFallsWhereTheBallisticsSay) {
  ASSERT_TRUE(Start());
  const Loadout one = Stations({{"Pommi250", nullptr, 1}});
  const int id = h.AddAircraft(10000, 8000, 1500, 0.0f, 200.0f, false, false, 100, "Tiira", one.bytes);
  ASSERT_NE(-1, id);
  h.Step(2);
  ASSERT_EQ(1, Order(h, id, 8)) << "the bomb station is selected";
  const std::vector<BaseObjectClass*> hanging = InGroup(h, "MissileGroup");
  ASSERT_EQ(1u, hanging.size());
  const int bomb = hanging[0]->GetID();
  Order(h, id, ORDER_RELEASE);
  const AircraftSample at = h.Sample(id);
  h.Step(1);
  void* p = nullptr;
  h.Obj()->objGetObjectInterface(bomb, OBJECT_KIND_MOTION, &p);
  ASSERT_NE(nullptr, p);
  auto* motion = static_cast<ObjectMotionClass*>(p);
  VectorClass v;
  motion->GetVelocity(&v);
  EXPECT_NEAR(at.velocity.y, v.y, 2.0) << "the sample stations eject nothing";
  EXPECT_NEAR(at.velocity.z, v.z, 2.0);
  EXPECT_EQ(1, rec.msn.Count(6)) << "one release event";
  EXPECT_EQ(0, h.Aircraft(id)->Commands().stations[0].state);
  // The fall: the last place the bomb was seen against the ballistic offset from the release.
  PositionClass release;
  motion->GetPosition(&release);
  const VectorClass releaseVelocity = v;
  PositionClass last = release;
  for (int i = 0; i < 60 * 40 && h.Obj()->objGetObject(bomb); ++i) {
    motion->GetPosition(&last);
    h.Step(1);
    p = nullptr;
    h.Obj()->objGetObjectInterface(bomb, OBJECT_KIND_MOTION, &p);
    if (!p) break;
  }
  WeaponTypeRecord* type = nullptr;
  Weapons()->GetType(Weapons()->FindIndex("Pommi250"), &type);
  // The ballistics read this process's world: the sample world's gravity and atmosphere.
  g_ObjWorld.gravity = 9.81f;
  g_ObjWorld.env = h.Env();
  float offset[2];
  balBombImpactOffset(offset, float(release.z), float(last.z), &releaseVelocity, type);
  const double fell = std::hypot(last.x - release.x, last.y - release.y);
  EXPECT_GT(fell, 500.0);
  EXPECT_NEAR(std::hypot(offset[0], offset[1]), fell, 0.05 * fell);
  g_ObjWorld = {};
}

TEST_F(WeaponFlightTest, AnAIsInfraredMissileLocksATargetAheadOnACheckFrameAndLeavesWithIt) {
  ASSERT_TRUE(Start());
  const Loadout darts = Stations({{"Dart", nullptr, 1}});
  const int id = h.AddAircraft(10000, 8000, 3000, 0.0f, 200.0f, false, false, 100, "Tiira", darts.bytes);
  const int target = h.AddAircraft(10000, 9500, 3000, 0.0f, 180.0f, false, false);
  ASSERT_NE(-1, target);
  JetbodyClass* jet = h.Aircraft(id);
  jet->Pilot().SetActive(0);  // the test picks the target and fires: no pilot plans on its own
  WeaponStationClass* station = acftStationByIndex(jet, 0);
  ASSERT_NE(nullptr, station);
  ASSERT_EQ(1, station->GetStoreCount());
  const int missile = station->GetNextStoreId();
  // The AI's target, and the station of the missile's class selected.
  void* p = nullptr;
  h.Obj()->objGetObjectInterface(id, OBJECT_KIND_ORDERS, &p);
  ASSERT_NE(nullptr, p);
  static_cast<ObjectOrdersClass*>(p)->AssignTarget(target);
  const int wanted = acftStationWeaponClass(station->GetStoreType());
  ASSERT_EQ(1, Order(h, id, wanted == CAPABILITY_ALL_ASPECT_IR ? 6 : 5));
  h.Step(30);
  EXPECT_EQ(-1, station->GetTargetId()) << "no check frame yet";
  h.Step(40);
  EXPECT_EQ(target, station->GetTargetId()) << "held on the first check frame";
  EXPECT_EQ(1, station->IsLocked());
  Order(h, id, ORDER_RELEASE);
  h.Step(1);
  EXPECT_EQ(0, station->GetStoreCount());
  void* g = nullptr;
  h.Obj()->objGetObjectInterface(missile, OBJECT_KIND_WEAPON, &g);
  ASSERT_NE(nullptr, g);
  // A Regular pilot's launch passes with the store's lock chance (the unit tests script it):
  // the missile flies at the target or at nothing, as the release event says.
  const int guided = static_cast<WeaponGuidanceClass*>(g)->GetTargetID();
  EXPECT_TRUE(guided == target || guided == -1) << guided;
  ASSERT_EQ(1, rec.msn.Count(6));
  for (const MissionEventRecord& e : rec.msn.events)
    if (e.kind == 6) {
      EXPECT_EQ(guided, e.objectId);
    }
}

}  // namespace
