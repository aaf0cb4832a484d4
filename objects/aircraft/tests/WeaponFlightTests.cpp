// The aircraft weapons through the real modules: the sample jet flies with the real bullet,
// shell-case and store modules loaded by the real object manager, and fires its cannon and
// drops its stores; the rounds and stores are read back from the objects the modules made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "AircraftRecorders.h"
#include "FlightHarness.h"
#include "Gunround.h"
#include "JetbodyClass.h"
#include "ScriptedDraws.h"
#include "ObjectWorld.h"
#include "interfaces/missiondata.h"
#include "interfaces/snd.h"
#include "Ballistics.h"
#include "interfaces/weapons.h"
#include "systems/EquipmentSystems.h"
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

// The trigger held for the steps, then let go.
void Burst(FlightHarness& h, int id, int steps) {
  SetControl(h, id, kTrigger, 1.0f);
  h.Step(steps);
  SetControl(h, id, kTrigger, 0.0f);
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

// The cockpit's sound stand-in: sounds by name (1 + the order loaded), what was played on which
// channel, the channels stopped and each channel's last volume.
struct CockpitSND final : NullSND {
  std::vector<std::string> names;
  struct Play {
    int sound, channel;
  };
  std::vector<Play> plays;
  std::vector<int> stops;
  std::map<int, int> volumes;
  int nextChannel = 100;
  int sndLoadSound(int* handle, const char* name, int) override {
    names.emplace_back(name ? name : "");
    *handle = int(names.size());
    return 1;
  }
  int sndPlaySound(int* channel, int sound, int) override {
    if (*channel == -1) *channel = nextChannel++;
    plays.push_back({sound, *channel});
    return 1;
  }
  int sndPlaySound3D(int* channel, int sound, const void*, int flags) override { return sndPlaySound(channel, sound, flags); }
  void sndStopSound(int* channel) override {
    stops.push_back(*channel);
    *channel = -1;
  }
  void sndSetVolume(int channel, int percent) override { volumes[channel] = percent; }
  int Sound(const std::string& name) const {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return int(i) + 1;
    return -1;
  }
  // The channel the sound was last played on in the plays from `from` on (-1: not played).
  int PlayedSince(size_t from, int sound) const {
    int channel = -1;
    for (size_t i = from; i < plays.size(); ++i)
      if (plays[i].sound == sound) channel = plays[i].channel;
    return channel;
  }
};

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
  bool Start(const std::string& extra = "", std::vector<HarnessAircraft> aircraft = {}) {
    HarnessOptions o;
    o.weapons = true;
    o.extraOptions = extra;
    o.extraAircraft = std::move(aircraft);
    o.rnd = rnd;
    rec.AddTo(o);
    if (!h.Start(o)) {
      ADD_FAILURE() << h.Error();
      return false;
    }
    return true;
  }
  // One bomb on the left station of an aircraft of the type in level flight at 1500 m, selected
  // and released: the bomb's motion a step after the release, the aircraft before it.
  struct Released {
    int aircraft = -1, bomb = -1;
    AircraftSample before{};
    ObjectMotionClass* motion = nullptr;
  };
  Released ReleaseOneBomb(const char* type) {
    Released r;
    const Loadout one = Stations({{"Pommi250", nullptr, 1}});
    r.aircraft = h.AddAircraft(10000, 8000, 1500, 0.0f, 200.0f, false, false, 100, type, one.bytes);
    if (r.aircraft == -1) return ADD_FAILURE() << type << " refused", r;
    h.Step(2);
    EXPECT_EQ(1, Order(h, r.aircraft, 8)) << "the bomb station is selected";
    const std::vector<BaseObjectClass*> hanging = InGroup(h, "MissileGroup");
    if (hanging.size() != 1u) return ADD_FAILURE() << hanging.size() << " stores hang", r;
    r.bomb = hanging[0]->GetID();
    Order(h, r.aircraft, ORDER_RELEASE);
    r.before = h.Sample(r.aircraft);
    h.Step(1);
    void* p = nullptr;
    h.Obj()->objGetObjectInterface(r.bomb, OBJECT_KIND_MOTION, &p);
    r.motion = static_cast<ObjectMotionClass*>(p);
    EXPECT_NE(nullptr, r.motion) << "the bomb flies";
    return r;
  }
  AircraftRecorders rec;
  CockpitSND snd;               // registered by the tests that listen; outlives the harness
  ScriptedDraws draws;          // outlives the harness, which may draw as it ends
  RNDInterface* rnd = nullptr;  // the core's seeded generator unless a test sets &draws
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
  EXPECT_EQ(20u, InGroup(h, "ShellGroup").size()) << "a shell case with every round, at EffectsDetail 1";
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

// The drag of each aircraft's last step over the dynamic pressure it flew that step at: its drag
// area (m^2). Every aircraft is read over the same one step.
std::vector<float> DragAreas(FlightHarness& h, std::initializer_list<int> ids) {
  std::vector<float> q;
  for (int id : ids) q.push_back(h.Aircraft(id)->Flight().dynamicPressure);
  h.Step(1);
  std::vector<float> out;
  size_t i = 0;
  for (int id : ids) out.push_back(h.Aircraft(id)->Control().m_LastDrag / q[i++]);
  return out;
}

// The stores' drag as the store records give it (reference area times subsonic drag) and the
// station records' pylons: a loaded jet drags that much more than a clean one flying beside it,
// a release takes one store's share away and a jettison the rest, leaving the pylons.
TEST_F(WeaponFlightTest, StoresAddTheDragTheirRecordsGiveUntilTheyLeave) {
  ASSERT_TRUE(Start());
  auto area = [&](const char* name) {
    WeaponTypeRecord* r = nullptr;
    Weapons()->GetType(Weapons()->FindIndex(name), &r);
    return r ? r->referenceArea * r->subsonicDrag : -1.0f;
  };
  const float bomb = area("Pommi250"), rack = area("Teline3");
  ASSERT_GT(bomb, 0.0f);
  ASSERT_GT(rack, 0.0f);
  const float pylons = 0.04f + 0.05f;  // PylonDragArea of the left and centre stations
  const Loadout strike = Stations({{"Pommi250", nullptr, 1}, {"Pommi250", "Teline3", 3}});
  const int clean = h.AddAircraft(10000, 8000, 3000, 0.0f, 200.0f, false, false);
  const int armed = h.AddAircraft(12000, 8000, 3000, 0.0f, 200.0f, false, false, 100, "Tiira", strike.bytes);
  ASSERT_NE(-1, armed);
  for (int id : {clean, armed}) h.Aircraft(id)->Pilot().SetActive(0);
  h.Step(2);
  // The clean jet beside it flies the same airframe drag: the difference is the stores'.
  auto extra = [&] {
    const std::vector<float> d = DragAreas(h, {clean, armed});
    EXPECT_GT(d[0], 0.0f);
    return d[1] - d[0];
  };
  constexpr float kSlack = 0.003f;  // a fifth of one bomb's share
  EXPECT_NEAR(pylons + 4 * bomb + rack, extra(), kSlack);
  // The left station's bomb released: one bomb's share less.
  ASSERT_EQ(1, Order(h, armed, 8));
  JetbodyClass* jet = h.Aircraft(armed);
  Order(h, armed, ORDER_RELEASE);
  h.Step(1);
  ASSERT_EQ(0, jet->Commands().stations[0].state) << "the left bomb left";
  EXPECT_NEAR(pylons + 3 * bomb + rack, extra(), kSlack);
  Order(h, armed, ORDER_JETTISON);
  h.Step(2);
  ASSERT_EQ(0, jet->Commands().stations[1].state) << "the rack and its bombs left";
  EXPECT_NEAR(pylons, extra(), kSlack) << "the pylons stay";
}

// A station that ejects its stores: the sample jet's data with the left station pushing its bomb
// down at 3 m/s; the bomb leaves with the aircraft's velocity plus that (no spread: the spread
// scales with the ejection's forward part, which is 0).
TEST_F(WeaponFlightTest, ABombLeavesWithTheAircraftsPlusItsStationsEjectionVelocity) {
  std::ifstream in(KESH_RUN_DIR "/Objects/Aircraft/Tiira/TiiraData.ini", std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = data.find("StationID=1");
  ASSERT_NE(std::string::npos, at);
  data.insert(at, "EjectVelocity=0,0,-3\r\n");
  ASSERT_TRUE(Start("", {{"Ejector", data}}));
  const Released r = ReleaseOneBomb("Ejector");
  ASSERT_NE(nullptr, r.motion);
  const AircraftSample& before = r.before;
  VectorClass v;
  r.motion->GetVelocity(&v);
  EXPECT_NEAR(before.velocity.x, v.x, 0.5);
  EXPECT_NEAR(before.velocity.y, v.y, 1.0);
  EXPECT_NEAR(before.velocity.z - 3.0, v.z, 0.6) << "pushed down off the station";
}

TEST_F(WeaponFlightTest, ABombLeavesWithTheAircraftsVelocityAndFallsWhereTheBallisticsSay) {
  ASSERT_TRUE(Start());
  const Released r = ReleaseOneBomb("Tiira");
  ASSERT_NE(nullptr, r.motion);
  const int id = r.aircraft, bomb = r.bomb;
  const AircraftSample& at = r.before;
  ObjectMotionClass* motion = r.motion;
  void* p = nullptr;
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

// An AI's heat seeker through the real Rocketunit: the target ahead is held on a check frame, and
// the missile leaves with it when the launch test (a Regular pilot's: the store's lock chance,
// drawn on the scripted generator) passes, else at nothing.
class InfraredLaunchTest : public WeaponFlightTest, public ::testing::WithParamInterface<bool> {};

TEST_P(InfraredLaunchTest, AnAIsInfraredMissileLocksATargetAheadOnACheckFrameAndLeavesWithItWhenTheLaunchTestPasses) {
  const bool passes = GetParam();
  draws.fallback = passes ? 0 : -1;  // every chance passes, or every chance below 100 fails
  rnd = &draws;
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
  const int guided = static_cast<WeaponGuidanceClass*>(g)->GetTargetID();
  EXPECT_EQ(passes ? target : -1, guided);
  ASSERT_EQ(1, rec.msn.Count(6));
  for (const MissionEventRecord& e : rec.msn.events)
    if (e.kind == 6) {
      EXPECT_EQ(guided, e.objectId) << "the release event names what the missile flies at";
    }
}

INSTANTIATE_TEST_SUITE_P(LaunchTest, InfraredLaunchTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Passes" : "Fails"; });

// The player's heat seeker through the real Rocketunit, heard in the cockpit: with the target
// behind the growl searches at its floor, with the target ahead at the strength the real seeker
// query gives, the lock tone takes over once the seeker holds the target on a check frame, and
// deselecting the missile silences it.
TEST_F(WeaponFlightTest, ThePlayersGrowlFollowsTheRealSeekerAndStopsWhenDeselected) {
  rec.vmg.cockpit = 1;
  draws.fallback = -1;  // every lock chance below 100 fails until the test lets it pass
  rnd = &draws;
  HarnessOptions o;
  o.weapons = true;
  o.rnd = rnd;
  o.gameplayOptions = "WeaponEffectiveness=2\r\n";
  rec.AddTo(o);
  o.interfaces.emplace_back("SND", static_cast<SNDInterface*>(&snd));
  ASSERT_TRUE(h.Start(o)) << h.Error();
  // A host's frame: the objects' step, the draw pass (which tells the player's aircraft its view
  // is the cockpit's) and the late pass, where the cockpit's audio follows the view.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      h.Step(1);
      h.Obj()->objDrawObjects(h.StepTime());
      h.Obj()->objDrawObjectsLate();
    }
  };
  const Loadout darts = Stations({{"Dart", nullptr, 1}});
  const int id = h.AddAircraft(10000, 8000, 3000, 0.0f, 200.0f, false, true, 100, "Tiira", darts.bytes);
  const int target = h.AddAircraft(10000, 6500, 3000, 0.0f, 200.0f, false, false);
  ASSERT_NE(-1, target);
  const int growl = snd.Sound("SeekerGrowl"), lock = snd.Sound("SeekerLock");
  ASSERT_NE(-1, growl);
  ASSERT_NE(-1, lock);
  JetbodyClass* jet = h.Aircraft(id);
  h.Aircraft(target)->Pilot().SetActive(0);
  BaseObjectClass* t = h.Object(target);
  t->SetFlags(t->GetFlags() | h.Obj()->objGetNamedValue("TARGETABLE"));  // what the seeker searches
  WeaponStationClass* station = acftStationByIndex(jet, 0);
  ASSERT_NE(nullptr, station);
  frames(2);
  const int wanted = acftStationWeaponClass(station->GetStoreType());
  ASSERT_EQ(1, Order(h, id, wanted == CAPABILITY_ALL_ASPECT_IR ? 6 : 5));
  // Target 1500 m behind: nothing in the seeker's view, the growl at its floor.
  size_t from = snd.plays.size();
  frames(10);
  int channel = snd.PlayedSince(from, growl);
  ASSERT_NE(-1, channel) << "the selected heat seeker growls";
  EXPECT_EQ(40, snd.volumes[channel]);
  // The target put ahead on the same course, far and then nearer: the growl at the strength the
  // real seeker query gives, louder nearer; each held over a check frame whose lock roll fails.
  double distance = 0;
  auto ahead = [&] {
    PositionClass& p = h.Aircraft(target)->Body().position;
    p = jet->Body().position;
    p.y += distance;
  };
  RocketunitTypeListClass* list = Weapons();
  const int dart = list->FindIndex("Dart");
  int last = 40;
  for (double d : {8000.0, 6000.0}) {
    SCOPED_TRACE(d);
    distance = d;
    from = snd.plays.size();
    int strength = 0;
    for (int i = 0; i < 65; ++i) {
      ahead();
      frames(1);
      VectorClass forward = jet->Body().orientation.row[1];
      int best = -1;
      ASSERT_TRUE(list->FindSeekerTarget(h.Object(id), dart, &forward, &best, &strength));
      ASSERT_EQ(target, best);
    }
    ASSERT_GT(strength, 0);
    ASSERT_LT(strength, 60) << "a strength the volume can follow";
    channel = snd.PlayedSince(from, growl);
    ASSERT_NE(-1, channel);
    EXPECT_NEAR(strength + 40, snd.volumes[channel], 2);
    EXPECT_GT(snd.volumes[channel], last) << "louder nearer";
    last = snd.volumes[channel];
    EXPECT_EQ(-1, station->GetTargetId()) << "the lock roll failed";
  }
  // The lock roll passes from now on: held on the next check frame, the lock tone replaces the growl.
  draws.fallback = 0;
  from = snd.plays.size();
  int steps = 0;
  for (; steps < 70 && station->GetTargetId() < 0; ++steps) {
    ahead();
    frames(1);
  }
  ASSERT_EQ(target, station->GetTargetId()) << "after " << steps << " steps";
  ahead();
  frames(1);
  const int lockChannel = snd.PlayedSince(from, lock);
  ASSERT_NE(-1, lockChannel) << "the lock tone plays";
  EXPECT_EQ(100, snd.volumes[lockChannel]);
  EXPECT_NE(std::find(snd.stops.begin(), snd.stops.end(), channel), snd.stops.end()) << "the growl stopped";
  // Nothing of the missile's class selected any more: the tone stops and stays off.
  Order(h, id, 11);
  frames(2);
  EXPECT_NE(std::find(snd.stops.begin(), snd.stops.end(), lockChannel), snd.stops.end()) << "the lock tone stopped";
  from = snd.plays.size();
  frames(30);
  EXPECT_EQ(-1, snd.PlayedSince(from, growl));
  EXPECT_EQ(-1, snd.PlayedSince(from, lock));
}

// The sample jet's belly bay: two bombs inside; asked to release, the doors open, and the first
// bomb leaves only once they are fully open, 3 s (twice BombBayOpenTime) after the request.
TEST_F(WeaponFlightTest, TheSampleBaysDoorsGateItsRelease) {
  ASSERT_TRUE(Start());
  const Loadout bay = Stations({{nullptr, nullptr, 0}, {nullptr, nullptr, 0}, {nullptr, nullptr, 0}, {"Pommi250", nullptr, 2}});
  const int id = h.AddAircraft(10000, 8000, 3000, 0.0f, 200.0f, false, false, 100, "Tiira", bay.bytes);
  JetbodyClass* jet = h.Aircraft(id);
  jet->Pilot().SetActive(0);
  WeaponStationClass* station = acftStationByIndex(jet, 3);
  ASSERT_NE(nullptr, station);
  ASSERT_EQ(2, station->GetStoreCount());
  EXPECT_EQ(0.0f, station->GetDoorPosition());
  const int wanted = acftStationWeaponClass(station->GetStoreType());
  const std::pair<int, int> orders[] = {{8, 5}, {16, 6}, {32, 7}, {4, 8}, {2, 9}, {128, 10}, {64, 11}};
  int order = -1;
  for (auto [cls, code] : orders)
    if (cls == wanted) order = code;
  ASSERT_NE(-1, order) << wanted;
  ASSERT_EQ(1, Order(h, id, order));
  Order(h, id, ORDER_RELEASE);
  const double asked = h.Time();
  const int steps = h.StepWhile([&] { return station->GetStoreCount() == 2; }, 600);
  ASSERT_EQ(1, station->GetStoreCount()) << "after " << steps << " steps";
  EXPECT_FLOAT_EQ(2.0f, station->GetDoorPosition()) << "fully open";
  EXPECT_NEAR(3.0, h.Time() - asked, 2 * h.StepTime());
}

// A semi-active radar missile leaves with the radar's single-target track: the radar goes from
// track-while-scan to it at the launch; a heat seeker's launch leaves the radar as it was.
TEST_F(WeaponFlightTest, ASemiActiveMissilesLaunchTakesTheRadarToSingleTargetTrack) {
  ASSERT_TRUE(Start());
  struct Case {
    const char* store;
    int order;  // the station selection by the store's class
    int after;
  };
  const Case cases[] = {{"Lanssi", 7, AIRCRAFT_RADAR_SINGLE_TARGET}, {"Dart", 6, AIRCRAFT_RADAR_TRACK_WHILE_SCAN}};
  double x = 10000;
  for (const Case& c : cases) {
    const Loadout load = Stations({{c.store, nullptr, 1}});
    const int id = h.AddAircraft(x, 8000, 3000, 0.0f, 200.0f, false, false, 100, "Tiira", load.bytes);
    const int target = h.AddAircraft(x, 10000, 3000, 0.0f, 180.0f, false, false);
    x += 5000;
    ASSERT_NE(-1, target);
    JetbodyClass* jet = h.Aircraft(id);
    jet->Pilot().SetActive(0);  // the test picks the target and fires
    WeaponStationClass* station = acftStationByIndex(jet, 0);
    ASSERT_NE(nullptr, station);
    ASSERT_EQ(1, station->GetStoreCount()) << c.store;
    void* p = nullptr;
    h.Obj()->objGetObjectInterface(id, OBJECT_KIND_ORDERS, &p);
    ASSERT_NE(nullptr, p);
    static_cast<ObjectOrdersClass*>(p)->AssignTarget(target);
    ASSERT_EQ(1, Order(h, id, c.order)) << c.store;
    h.Step(70);  // past a check frame of the heat seeker
    jet->Radar().SetMode(AIRCRAFT_RADAR_TRACK_WHILE_SCAN);
    jet->Radar().SetTarget(target);
    ASSERT_EQ(AIRCRAFT_RADAR_TRACK_WHILE_SCAN, jet->Radar().GetMode());
    Order(h, id, ORDER_RELEASE);
    h.Step(1);
    EXPECT_EQ(0, station->GetStoreCount()) << c.store << " left";
    EXPECT_EQ(c.after, jet->Radar().GetMode()) << c.store;
  }
}

// A gunner's flexible gun: a two-seater whose rear gunner turns his turret to an enemy behind
// and fires bursts of the gun's burst amount; every round leaves from the muzzle where the
// turret has turned it, along the gunner's aim with the aircraft's velocity on top.
const char* const kGunshipData =
    "[AircraftData]\r\nEmptyMass=2000\r\nDefaultArmorThickness=0\r\nComponent[001]=Body\r\n"
    "[Body]\r\nMaxExtentPosition=1,4,1\r\nMinExtentPosition=-1,-4,-1\r\nCollisionPoint[001]=0,4,-1\r\n"
    "SystemName[001]=Gunner\r\nSystemName[002]=TailGun\r\n"
    "[Gunner]\r\nSystemType=GUNNER_STATION\r\nGunnerID=1\r\nGunRange=3000\r\nPitchAngleRate=180\r\n"
    "MaxPitch=89\r\nMinPitch=-89\r\nYawLimited=FALSE\r\nYawAngleRate=360\r\nGunnerFireChance=100\r\n"
    "GunnerFireTime=0.25\r\n"
    "[TailGun]\r\nSystemType=FLEXIBLE_GUN\r\nGunnerID=1\r\nGunTypeName=Kanuuna30\r\nMaxAmmo=200\r\n"
    "BurstAmount=6\r\nTracerLoading=3\r\nMuzzlePosition=0,1.5,0.5\r\n";

TEST_F(WeaponFlightTest, AGunnersFlexibleGunFiresAlongItsAimFromTheTurnedMuzzle) {
  ASSERT_TRUE(Start("", {{"Gunship", kGunshipData}}));
  const int enemySide = h.Obj()->objGetNamedValue("ENEMY");
  rec.msn.opposing = enemySide;
  const int ship = h.AddAircraft(10000, 8000, 3000, 0.0f, 150.0f, false, false, 100, "Gunship");
  const int enemy = h.AddAircraft(10000, 7600, 3000, 0.0f, 150.0f, false, false);
  ASSERT_NE(-1, ship);
  ASSERT_NE(-1, enemy);
  BaseObjectClass* e = h.Object(enemy);
  e->SetFlags(e->GetFlags() | enemySide | h.Obj()->objGetNamedValue("TARGETABLE"));
  JetbodyClass* a = h.Aircraft(ship);
  GunnerStationClass* gunner = nullptr;
  a->ForEachSystem([&](SystemClass* s) {
    if (auto* g = dynamic_cast<GunnerStationClass*>(s); g && !gunner) gunner = g;
  });
  ASSERT_NE(nullptr, gunner);
  // The enemy held 400 m behind and 60 m above, until the gunner has fired.
  auto holdEnemy = [&] {
    PositionClass& p = h.Aircraft(enemy)->Body().position;
    p = a->Body().position;
    p.y -= 400.0;
    p.z += 60.0;
  };
  std::vector<BulletClass*> rounds;
  for (int i = 0; i < 600 && rounds.empty(); ++i) {
    holdEnemy();
    h.Step(1);
    for (BulletClass* b : Bullets(h))
      if (b->shooterId == ship) rounds.push_back(b);
  }
  ASSERT_FALSE(rounds.empty()) << "the gunner never fired";
  // The rounds of the first step, checked against the turret and the aircraft of that step.
  const RigidBodyClass& body = a->Body();
  const VectorClass aim = gunner->GetAimDirection();
  const CrewAnglesClass turret = gunner->GetTurret();
  const float cy = std::cos(turret.yaw), sy = std::sin(turret.yaw), cp = std::cos(turret.pitch),
              sp = std::sin(turret.pitch);
  // The barrel's muzzle 1.5 m ahead of the turret's centre and 0.5 m above it at rest, pitched and
  // then yawed with the turret (the model has no turret nodes: the centre is the aircraft's).
  const VectorClass pitched = {0.0f, 1.5f * cp - 0.5f * sp, 1.5f * sp + 0.5f * cp};
  const VectorClass local = {pitched.x * cy + pitched.y * sy, -pitched.x * sy + pitched.y * cy, pitched.z};
  VectorClass offset;
  body.BodyToWorldVector(offset, local);
  const PositionClass toEnemy = h.Aircraft(enemy)->Body().position;
  const double ex = toEnemy.x - body.position.x, ey = toEnemy.y - body.position.y, ez = toEnemy.z - body.position.z;
  const double en = std::sqrt(ex * ex + ey * ey + ez * ez);
  EXPECT_GT((aim.x * ex + aim.y * ey + aim.z * ez) / en, std::cos(10 * M_PI / 180)) << "the aim on the enemy";
  for (BulletClass* b : rounds) {
    const VectorClass v = b->body.velocity;
    const VectorClass own = {v.x - body.velocity.x, v.y - body.velocity.y, v.z - body.velocity.z};
    const float speed = std::sqrt(own.x * own.x + own.y * own.y + own.z * own.z);
    EXPECT_NEAR(800.0f, speed, 15.0f) << "the muzzle speed on top of the aircraft's";
    EXPECT_GT((own.x * aim.x + own.y * aim.y + own.z * aim.z) / speed, 0.999f) << "along the aim";
    // Where it left: the muzzle, moved on for at most one step of its flight.
    const double dt = h.StepTime();
    const double mx = b->body.position.x - (body.position.x + offset.x), my = b->body.position.y - (body.position.y + offset.y),
                 mz = b->body.position.z - (body.position.z + offset.z);
    const double along = mx * aim.x + my * aim.y + mz * aim.z;
    EXPECT_GT(along, -1.0);
    EXPECT_LT(along, 1000.0 * dt + 1.0);
    EXPECT_LT(std::sqrt(std::max(0.0, mx * mx + my * my + mz * mz - along * along)), 1.5) << "from the muzzle";
  }
  // The burst runs on to the burst amount and is logged once with its count.
  h.Step(40);
  int fired = 0, tracers = 0;
  for (BulletClass* b : Bullets(h))
    if (b->shooterId == ship) ++fired, tracers += b->tracer;
  EXPECT_GE(fired, 6) << "at least one burst of six";
  EXPECT_EQ(0, fired % 6) << "whole bursts of six";
  EXPECT_EQ(fired / 3, tracers) << "every third a tracer";
  int bursts = 0;
  for (const MissionEventRecord& r : rec.msn.events) bursts += r.kind == 5 && r.actorId == ship;
  EXPECT_GE(bursts, 1);
}

}  // namespace

// The player's release input on a store released one at a time: with "WeaponEffectiveness"
// above 1 a press releases one store once the store's release interval has run, counted from the
// press's own step (the release sequence steps after the press is read); at 1 or below at once.
TEST_F(WeaponFlightTest, APlayersPressReleasesOneStoreAfterTheIntervalCountedFromThePressStep) {
  struct Case {
    int effectiveness;
    float steps;  // the release interval in 60 Hz steps
    int leaves;   // the step, from the press's (1), the store leaves in
  };
  for (const Case c : {Case{2, 2.5f, 3}, Case{2, 0.6f, 1}, Case{0, 2.5f, 1}}) {
    SCOPED_TRACE(testing::Message() << c.effectiveness << " " << c.steps);
    FlightHarness fresh;
    HarnessOptions o;
    o.weapons = true;
    o.gameplayOptions = "WeaponEffectiveness=" + std::to_string(c.effectiveness) + "\r\n";
    ASSERT_TRUE(fresh.Start(o)) << fresh.Error();
    void* list = nullptr;
    fresh.Obj()->objGetTypeList(fresh.Obj()->objGetClassID("Rocketunit"), &list);
    auto* types = static_cast<RocketunitTypeListClass*>(list);
    ASSERT_NE(nullptr, types);
    WeaponTypeRecord* bomb = nullptr;
    types->GetType(types->FindIndex("Pommi250"), &bomb);
    ASSERT_NE(nullptr, bomb);
    bomb->releaseInterval = c.steps * fresh.StepTime();
    bomb->typeFlags &= ~uint32_t(STORE_RIPPLE);
    LoadoutStationClass e[MISSION_STATIONS];
    for (LoadoutStationClass& s : e) s = {-1, -1, 0, 0};
    e[1] = {types->FindIndex("Pommi250"), types->FindIndex("Teline3"), 3, 0};
    uint8_t loadout[AIRCRAFT_LOADOUT_SIZE];
    std::memcpy(loadout, e, sizeof e);
    const int id = fresh.AddAircraft(10000, 8000, 3000, 0.0f, 200.0f, false, true, 100, "Tiira", loadout);
    ASSERT_NE(-1, id);
    fresh.Step(2);
    ASSERT_EQ(1, Order(fresh, id, 8)) << "the bomb station is selected";
    WeaponStationClass* station = acftStationByIndex(fresh.Aircraft(id), 1);
    ASSERT_NE(nullptr, station);
    ASSERT_EQ(3, station->GetStoreCount());
    fresh.Inputs().release = true;
    int leftIn = 0;
    for (int step = 1; step <= 30; ++step) {
      fresh.Step(1);
      if (!leftIn && station->GetStoreCount() < 3) leftIn = step;
    }
    EXPECT_EQ(c.leaves, leftIn);
    EXPECT_EQ(2, station->GetStoreCount()) << "one store a press";
  }
}

// Without a mission manager (the benchmark's flight) the rounds still fly through the world's
// segment checks, not in a missing mission's target search.
TEST(WeaponFlightAloneTest, WithoutAMissionManagerABurstFlies) {
  FlightHarness h;
  HarnessOptions o;
  o.weapons = true;
  ASSERT_TRUE(h.Start(o)) << h.Error();
  const int id = h.AddAircraft(10000, 8000, 1500, 0.0f, 200.0f, false, false);
  ASSERT_NE(-1, id);
  h.Aircraft(id)->Pilot().SetActive(0);
  h.Step(30);
  Burst(h, id, 20);
  h.Step(60);
  const std::vector<BulletClass*> rounds = Bullets(h);
  ASSERT_FALSE(rounds.empty());
  // The first round, a second and more out, is well ahead of the jet.
  EXPECT_GT(rounds.front()->body.position.y - h.Sample(id).position.y, 500.0);
}

// A second's burst at a jet 250 m ahead on the same course: the rounds meet it through the world's
// segment checks and each hit is logged against the shooter and the target.
TEST_F(WeaponFlightTest, ABurstAtAJetAheadHitsIt) {
  ASSERT_TRUE(Start());
  const int id = h.AddAircraft(10000, 8000, 3000, 0.0f, 200.0f, false, false);
  const int target = h.AddAircraft(10000, 8250, 3000, 0.0f, 200.0f, false, false);
  ASSERT_NE(-1, target);
  h.Aircraft(id)->Pilot().SetActive(0);
  h.Aircraft(target)->Pilot().SetActive(0);
  h.Step(2);
  Burst(h, id, 59);
  h.Step(30);
  const int hits = rec.msn.Count(7);
  EXPECT_GE(hits, 10) << "most of the 20 rounds";
  EXPECT_LE(hits, 20);
  for (const MissionEventRecord& e : rec.msn.events)
    if (e.kind == 7) {
      EXPECT_EQ(id, e.actorId);
      EXPECT_EQ(target, e.objectId);
    }
}
