// Damage, equipment, crew, force feedback and network state of the aircraft through the real
// module with recording peers: hits that count or only show, the blast's push, coming to rest
// in a field or on an airfield, the ground without collisions, a crash's one report; the
// jammer, the dispenser, leaking tanks, the animated part, the pilot's death, a gunner's
// search; the force-feedback effects and the view shake; an owned aircraft and its copy.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <string>

#include "AircraftRecorders.h"
#include "Commands.h"
#include "ForceFeedback.h"
#include "JetbodyClass.h"
#include "interfaces/msn.h"
#include "interfaces/ter.h"
#include "interfaces/weapons.h"
#include "systems/AircraftSystems.h"
#include "systems/EquipmentSystems.h"
#include "weapons/AircraftGuns.h"

namespace {

const char* const kProtoData =
    "[AircraftData]\r\nEmptyMass=2000\r\nDefaultArmorThickness=0\r\nComponent[001]=Body\r\n"
    "[Body]\r\nMaxExtentPosition=1,4,1\r\nMinExtentPosition=-1,-4,-1\r\nCollisionPoint[001]=0,4,-1\r\n"
    "SystemName[001]=Tank\r\nSystemName[002]=SealedTank\r\nSystemName[003]=Dispenser\r\nSystemName[004]=Drive\r\n"
    "SystemName[005]=Gunner\r\nSystemName[006]=Pilot\r\n"
    "[Tank]\r\nSystemType=FUEL_TANK\r\nMaxFuelAmount=500\r\nFuelTankID=0\r\n"
    "[SealedTank]\r\nSystemType=FUEL_TANK\r\nMaxFuelAmount=500\r\nFuelTankID=1\r\nSelfHealing=TRUE\r\n"
    "[Dispenser]\r\nSystemType=DECOY_DISPENSER\r\nNumChaff=6\r\nNumFlare=0\r\n"
    "[Drive]\r\nSystemType=ANIMATION\r\nInputName=ANIMATION_1\r\nAnimationID=1\r\nAnimationTime=1\r\n"
    "[Gunner]\r\nSystemType=GUNNER_STATION\r\nGunnerID=1\r\nGunRange=3000\r\nPitchAngleRate=180\r\n"
    "MaxPitch=89\r\nMinPitch=-89\r\nYawLimited=FALSE\r\nYawAngleRate=360\r\nGunnerFireChance=100\r\n"
    "GunnerFireTime=0.25\r\n"
    "[Pilot]\r\nSystemType=PILOT_COCKPIT\r\nSeatID=1\r\nShowPilot=TRUE\r\nPilotModelName=Figure\r\n"
    "Position=0,2,0.5\r\n";

// The proto with more systems on its body: their names (SystemName[007] on) and sections.
std::string ProtoWith(const std::string& names, const std::string& sections) {
  std::string data = kProtoData;
  const std::string last = "SystemName[006]=Pilot\r\n";
  data.insert(data.find(last) + last.size(), names);
  return data + sections;
}
// Jammers of the three kinds, and a dual-mode jammer alone.
const std::string kJammers = ProtoWith(
    "SystemName[007]=Noise\r\nSystemName[008]=Deceiver\r\nSystemName[009]=Both\r\n",
    "[Noise]\r\nSystemType=ECM_JAMMER\r\nJammerType=NOISE\r\nJammerStrength=30\r\n"
    "[Deceiver]\r\nSystemType=ECM_JAMMER\r\nJammerType=DECEPTIVE_JAMMER\r\nJammerStrength=20\r\n"
    "[Both]\r\nSystemType=ECM_JAMMER\r\nJammerType=DUAL_MODE_JAMMER\r\nJammerStrength=10\r\n");
const std::string kDualJammer =
    ProtoWith("SystemName[007]=Both\r\n", "[Both]\r\nSystemType=ECM_JAMMER\r\nJammerType=DUAL_MODE_JAMMER\r\nJammerStrength=10\r\n");

struct OpposingMSN : RecordingMSN {
  int opposing = 0;
  int msnGetObjectOpposingSide(BaseObjectClass*) override { return opposing; }
};

class AircraftDamageTest : public ::testing::Test {
 protected:
  void Begin(int collision = 0, bool withNet = false, std::vector<std::string> modules = {}) {
    HarnessOptions o;
    o.collision = collision;
    o.modules = modules;
    o.extraAircraft.push_back({"Proto", kProtoData});
    // The same with a turret that covers only 30 degrees either side of straight behind.
    std::string arc = kProtoData;
    const std::string free = "YawLimited=FALSE";
    arc.replace(arc.find(free), free.size(), "YawLimited=TRUE\r\nDefaultYawAngle=180\r\nMinYaw=150\r\nMaxYaw=210");
    o.extraAircraft.push_back({"Arc", arc});
    // Jammers of the three kinds in one airframe, and a dual-mode jammer alone.
    o.extraAircraft.push_back({"Jammers", kJammers});
    o.extraAircraft.push_back({"Dual", kDualJammer});
    rec.AddTo(o, withNet);
    msn.multiplayer = withNet;
    o.interfaces.emplace_back("PTS", static_cast<PTSInterface*>(&pts));
    o.interfaces.insert(o.interfaces.end(), extraInterfaces.begin(), extraInterfaces.end());
    for (auto& [tag, iface] : o.interfaces)
      if (tag == "MSN") iface = static_cast<MSNInterface*>(&msn);
    ASSERT_TRUE(h.Start(o)) << h.Error();
  }
  int Add(const char* type, bool player, bool ground = false, double height = 3000, float speed = 200, double east = 0) {
    const double x = FlightHarness::kFieldX + east, y = FlightHarness::kFieldY;
    const double z = ground ? 0 : h.Ter()->terGetHeight(x, y) + height;
    const int id = h.AddAircraft(x, y, z, 0.0f, ground ? 0.0f : speed, ground, player, 100, type);
    EXPECT_NE(-1, id);
    return id;
  }
  template <class T>
  T* Interface(int id, int kind) {
    void* p = nullptr;
    h.Obj()->objGetObjectInterface(id, kind, &p);
    return static_cast<T*>(p);
  }
  template <class T>
  T* System(JetbodyClass* a, int nth = 0) {
    T* found = nullptr;
    a->ForEachSystem([&](SystemClass* s) {
      if (auto* t = dynamic_cast<T*>(s); t && !found && nth-- == 0) found = t;
    });
    return found;
  }
  // Hits from ahead on the nose of the unarmoured test type, each small; how many did damage.
  int CountingHits(int id, int hits) {
    JetbodyClass* a = h.Aircraft(id);
    auto* damage = Interface<ObjectDamageClass>(id, OBJECT_KIND_DAMAGE);
    int counted = 0;
    for (int i = 0; i < hits; ++i) {
      const PositionClass p = a->Body().position;
      PositionClass impact = {p.x, p.y + 3.0, p.z}, from = {p.x, p.y + 50.0, p.z};
      a->State().lastDamaged = nullptr;
      damage->ApplyHitWorld(&impact, &from, 0.01f, -1, -1);
      counted += a->State().lastDamaged != nullptr;
    }
    return counted;
  }

  AircraftRecorders rec;
  std::vector<std::pair<std::string, void*>> extraInterfaces;  // further peers a test registers
  RecordingPTS pts;
  OpposingMSN msn;
  FlightHarness h;
};

TEST_F(AircraftDamageTest, EnemySkillNoviceHalvesTheHitsOnThePlayerButNotOnANetworkedAircraft) {
  Begin();  // EnemySkill 0
  const int id = Add("Proto", true);
  h.Step(1);
  const int counted = CountingHits(id, 400);
  EXPECT_GT(counted, 140) << "about half of 400";
  EXPECT_LT(counted, 260);
  JetbodyClass* a = h.Aircraft(id);
  a->SetFlags(a->GetFlags() | h.Obj()->objGetNamedValue("NETOBJECT"));
  EXPECT_EQ(100, CountingHits(id, 100)) << "every hit counts on a networked aircraft";
}

TEST_F(AircraftDamageTest, ABlastHalfAMetreOffPushesThePlayerWithAtMostItsMass) {
  Begin();
  const int id = Add("Tiira", true);
  h.Step(1);
  JetbodyClass* a = h.Aircraft(id);
  auto* damage = Interface<ObjectDamageClass>(id, OBJECT_KIND_DAMAGE);
  const VectorClass before = a->Body().bodyForce;
  const PositionClass p = a->Body().position;
  VectorClass right;
  a->Body().BodyToWorldVector(right, {0.5f, 0.0f, 0.0f});
  const PositionClass centre = {p.x + right.x, p.y + right.y, p.z + right.z};
  damage->ApplyBlastWorld(&centre, 1e9f, 100.0f, -1, -1, 0);
  const VectorClass push = a->Body().bodyForce - before;
  EXPECT_NEAR(0.5f * a->Body().mass, std::sqrt(push.Dot(push)), 1.0f);
  EXPECT_LT(push.x, 0.0f) << "away from the blast";
  EXPECT_GE(a->State().damageState, DAMAGE_LIGHT);
}

TEST_F(AircraftDamageTest, AnAIAircraftAtRestInAFieldIsLostButNotOnItsAirfield) {
  Begin();
  msn.airfield = -1;
  const int field = Add("Tiira", false, true);
  h.Aircraft(field)->Flight().flags |= FLIGHT_AIRBORNE;
  h.Step(30);
  EXPECT_EQ(1, msn.Count(1)) << "reported lost";
  EXPECT_GE(h.Aircraft(field)->State().damageState, DAMAGE_DISABLED);
  EXPECT_EQ(1, h.State(field, ACFT_STATE_MOTION_STOPPED));
  msn.airfield = 0;
  // Beside the first: the two would collide in one spot.
  const int home = Add("Tiira", false, true, 3000, 200, 60);
  h.Aircraft(home)->Flight().flags |= FLIGHT_AIRBORNE;
  h.Step(30);
  EXPECT_EQ(1, msn.Count(1)) << "the one on its airfield keeps running";
  EXPECT_EQ(0, h.State(home, ACFT_STATE_MOTION_STOPPED));
  EXPECT_LT(h.Aircraft(home)->State().damageState, DAMAGE_DISABLED);
}

TEST_F(AircraftDamageTest, WithoutCollisionsThePlayerNeverCrashesAndIsSetUpright) {
  Begin();  // Collision 0
  const int id = Add("Tiira", true, false, 8, 60);
  JetbodyClass* a = h.Aircraft(id);
  a->Body().SetAngles({-0.3f, 0.0f, 1.6f});  // nose down, rolled past 60 degrees
  float lowestUp = 1.0f;
  for (int i = 0; i < 240; ++i) {
    h.Step(1);
    ASSERT_TRUE(h.Object(id) && h.Object(id)->IsActive()) << "step " << i;
    lowestUp = std::min(lowestUp, a->Body().orientation.row[2].z);
  }
  EXPECT_LT(a->State().damageState, DAMAGE_DESTROYED);
  EXPECT_GT(a->Body().orientation.row[2].z, 0.5f) << "set upright on the ground";
  EXPECT_EQ(0, msn.Count(1));
}

TEST_F(AircraftDamageTest, ADiveIntoTheGroundCrashesWithOneReportAndTheExplosionFelt) {
  Begin(2);
  const int id = Add("Tiira", true, false, 60, 120);
  h.Aircraft(id)->Body().SetAngles({-0.8f, 0.0f, 0.0f});
  h.StepWhile([&] { return h.Object(id) && h.Aircraft(id)->State().damageState < DAMAGE_REMOVED; }, 600);
  EXPECT_EQ(1, msn.Count(1)) << "one destruction report";
  ASSERT_FALSE(msn.events.empty());
  EXPECT_EQ(id, msn.events.front().objectId);
  bool felt = false;
  for (auto& [what, value] : rec.ffb.calls) felt |= what == "start" && value == 12;  // the third effect made
  EXPECT_TRUE(felt) << "the explosion effect starts";
}

// The eject order: the pilot's leaving goes to the mission's log once, where the aircraft was.
// The sample jet's wings fail past 11 g, 1.5 times its limit load: at the full flight model a
// full pull at high speed overloads them and damages the aircraft; a pull that stays under
// that load does not. (At the normal flight model only a wing already damaged takes it.)
TEST_F(AircraftDamageTest, PullingPastItsUltimateLoadDamagesTheSampleJetsWings) {
  Begin();
  struct Case {
    float speed, pitch;
    bool overloaded;
  };
  for (Case c : {Case{300.0f, -1.0f, true}, Case{150.0f, -0.3f, false}}) {
    SCOPED_TRACE(c.speed);
    const int id = Add("Tiira", true, false, 1500, c.speed, c.overloaded ? 0 : 5000);
    JetbodyClass* a = h.Aircraft(id);
    ASSERT_NE(nullptr, a);
    h.Inputs().pitch = c.pitch;
    h.Inputs().throttle = 1.0f;
    float peak = 0;
    for (int n = 0; n < int(3.0 / h.StepTime()); ++n) {
      h.Step(1);
      peak = std::max(peak, h.Sample(id).loadFactor);
    }
    h.Inputs().pitch = 0;
    float wings = 0;
    for (int i = 0; i < a->GetComponentCount(); ++i) wings = std::max(wings, a->GetComponent(i)->GetDamageFraction());
    if (c.overloaded) {
      EXPECT_GT(peak, 11.0f) << "the pull reaches the wings' limit";
      EXPECT_GT(wings, 0.0f) << "peak " << peak;
    } else {
      EXPECT_LT(peak, 11.0f);
      EXPECT_EQ(0.0f, wings) << "peak " << peak;
    }
    h.Obj()->objRemoveObject(id);
    h.Step(1);
  }
}

TEST_F(AircraftDamageTest, TheEjectOrderLogsOneBailOutWhereTheAircraftIs) {
  Begin();
  const int id = Add("Tiira", true);
  auto* orders = Interface<ObjectOrdersClass>(id, OBJECT_KIND_ORDERS);
  ASSERT_NE(nullptr, orders);
  h.Step(5);
  const PositionClass at = h.Aircraft(id)->Body().position;
  orders->GiveOrder(ORDER_EJECT, -1, 0);
  h.Step(5);
  orders->GiveOrder(ORDER_EJECT, -1, 0);
  ASSERT_EQ(1, msn.Count(3)) << "one bail-out";
  for (const MissionEventRecord& e : msn.events)
    if (e.kind == 3) {
      EXPECT_EQ(id, e.actorId);
      EXPECT_DOUBLE_EQ(at.x, e.x);
      EXPECT_DOUBLE_EQ(at.y, e.y);
    }
}

// A point of the sample terrain's sea with its bed more than `depth` metres under the surface.
static bool findDeepWater(TERInterface* ter, double depth, double& wx, double& wy) {
  for (double y = 1000; y < 40000; y += 500)
    for (double x = 1000; x < 40000; x += 500)
      if (ter->terIsWater(x, y) && ter->terGetWaterHeight(x, y) > ter->terGetHeight(x, y) + depth) {
        wx = x;
        wy = y;
        return true;
      }
  return false;
}

// Into the sea: an AI aircraft diving into water splashes and crashes at once, with one
// report; the player's with collisions off is not crashed by the water.
TEST_F(AircraftDamageTest, WaterSplashesAndCrashesButNotThePlayerWithoutCollisions) {
  Begin();  // Collision 0
  TERInterface* ter = h.Ter();
  double wx = 0, wy = 0;
  ASSERT_TRUE(findDeepWater(ter, 5, wx, wy)) << "the sample terrain has a sea";
  const double surface = ter->terGetWaterHeight(wx, wy);
  auto dive = [&](bool player) {
    const int id = h.AddAircraft(wx, wy, surface + 40, 0.0f, 120.0f, false, player, 100, "Tiira");
    EXPECT_NE(-1, id);
    h.Aircraft(id)->Body().SetAngles({-0.8f, 0.0f, 0.0f});
    h.Aircraft(id)->Pilot().SetActive(0);  // no pilot pulls it out of the dive
    return id;
  };
  const int ai = dive(false);
  h.StepWhile([&] { return h.Object(ai) && h.Aircraft(ai)->State().damageState < DAMAGE_DESTROYED; }, 600);
  EXPECT_EQ(1, pts.Made("Splash")) << "the splash where it met the water";
  EXPECT_EQ(1, msn.Count(1)) << "one destruction report";
  h.Step(30);
  EXPECT_EQ(1, msn.Count(1)) << "still one";

  const int player = dive(true);
  for (int i = 0; i < 300; ++i) {
    h.Step(1);
    ASSERT_TRUE(h.Object(player) && h.Object(player)->IsActive()) << "step " << i;
  }
  EXPECT_LT(h.Aircraft(player)->State().damageState, DAMAGE_DESTROYED);
  EXPECT_EQ(1, pts.Made("Splash")) << "no splash: the water rule is for full collisions";
  EXPECT_EQ(1, msn.Count(1));
}

// Over the sea the height above the ground is above the water, not above the sea bed: a
// pilot's flare and the crash into the sea both go by it. Level 15 m over the waves where the
// bed lies deeper than 20 m.
TEST_F(AircraftDamageTest, OverTheSeaTheHeightIsTakenAboveTheWater) {
  Begin();
  TERInterface* ter = h.Ter();
  double wx = 0, wy = 0;
  ASSERT_TRUE(findDeepWater(ter, 20, wx, wy)) << "the sample terrain has a deep sea";
  const double surface = ter->terGetWaterHeight(wx, wy);
  const int id = h.AddAircraft(wx, wy, surface + 15, 0.0f, 120.0f, false, false, 100, "Tiira");
  ASSERT_NE(-1, id);
  h.Step(1);
  JetbodyClass* a = h.Aircraft(id);
  EXPECT_NEAR(a->Body().position.z - surface, a->Flight().heightAboveGround, 0.5)
      << "bed " << ter->terGetHeight(wx, wy) << ", surface " << surface;
  EXPECT_LT(a->Flight().heightAboveGround, 20.0f);
}

TEST_F(AircraftDamageTest, TheJammerAndTheDispensers) {
  Begin();
  const int id = Add("Tiira", true);
  h.Step(1);
  JetbodyClass* a = h.Aircraft(id);
  EXPECT_NE(0u, a->Flight().weaponWord & WEAPON_ECM_PRESENT);
  EXPECT_EQ(1, a->RunCommandFromPlayer(CMD_ECM));
  EXPECT_EQ("T41", rec.msg.lines.back());
  h.Step(1);
  EXPECT_NE(0u, a->Flight().stepFlags & STEP_NOISE_JAMMING);
  EXPECT_EQ(1, a->RunCommandFromPlayer(CMD_ECM));
  EXPECT_EQ("T42", rec.msg.lines.back());

  // The player: one decoy per command, the counts drop though no decoy object is made.
  auto* dispenser = System<DecoyDispenserClass>(a);
  ASSERT_NE(nullptr, dispenser);
  for (int press = 1; press <= 2; ++press) {
    EXPECT_EQ(1, a->RunCommandFromPlayer(CMD_CHAFF));
    h.Step(2);
    EXPECT_EQ(30 - press, dispenser->GetChaffLeft());
  }
  EXPECT_EQ(2, msn.Count(20));
  EXPECT_EQ(DECOY_CHAFF, msn.events.back().value);
  EXPECT_EQ(id, msn.events.back().actorId);

  // An AI aircraft: four at 0.5 s, and a dispenser without flares ignores the flare command.
  // The command reads the counts the dispensers gave the step before.
  const int ai = Add("Proto", false);
  h.Step(2);
  JetbodyClass* b = h.Aircraft(ai);
  auto* chaff = System<DecoyDispenserClass>(b);
  ASSERT_NE(nullptr, chaff);
  EXPECT_EQ(0, b->RunCommand(CMD_FLARES));
  EXPECT_EQ(1, b->RunCommand(CMD_CHAFF));
  std::vector<int> drops;
  for (int step = 0, left = chaff->GetChaffLeft(); step < 180; ++step) {
    h.Step(1);
    if (chaff->GetChaffLeft() < left) drops.push_back(step);
    left = chaff->GetChaffLeft();
  }
  ASSERT_EQ(4u, drops.size());
  EXPECT_LT(drops[0], 31) << "the first within the dispenser's half second";
  for (int k = 1; k < 4; ++k) EXPECT_NEAR(30, drops[k] - drops[k - 1], 1) << k;
  EXPECT_EQ(2, chaff->GetChaffLeft()) << "four from six";
}

// With the countermeasure module listed a released decoy is a real object: it starts where
// the record put it, at the ejection point in world axes, with the point's velocity plus the
// ejection velocity turned into world axes (worked out here from the body's axes and rates).
TEST_F(AircraftDamageTest, AReleasedDecoyStartsAtTheEjectionPointWithItsVelocity) {
  Begin(0, false, {"Decoyunit.dll"});
  ASSERT_NE(-1, h.Obj()->objGetClassID("Decoyunit"));
  const int id = Add("Tiira", true);
  h.Aircraft(id)->Body().SetAngles({0.2f, 0.5f, -0.3f});  // pitched, turned and rolled
  h.Aircraft(id)->Body().angularVelocity = {0.1f, -0.2f, 0.05f};
  h.Step(1);
  JetbodyClass* a = h.Aircraft(id);
  auto* dispenser = System<DecoyDispenserClass>(a);
  ASSERT_NE(nullptr, dispenser);
  const RigidBodyClass& b = a->Body();
  const int decoy = dispenser->Release(DECOY_CHAFF);
  ASSERT_NE(-1, decoy) << "a decoy object made";
  auto* motion = Interface<ObjectMotionClass>(decoy, OBJECT_KIND_MOTION);
  ASSERT_NE(nullptr, motion);
  PositionClass at;
  VectorClass v;
  motion->GetPosition(&at);
  motion->GetVelocity(&v);
  // The sample's dispenser: EjectPosition 0,-5.5,-0.4 and EjectVelocity 0,-5,-10 in the data's
  // axes, whose origin the type's centre of gravity moves.
  const VectorClass eject = VectorClass{0.0f, -5.5f, -0.4f} - a->Type()->cgPosition;
  const VectorClass* rows = b.orientation.row;
  auto toWorld = [&](const VectorClass& l) { return rows[0] * l.x + rows[1] * l.y + rows[2] * l.z; };
  const VectorClass& w = b.angularVelocity;
  const VectorClass spin{w.y * eject.z - w.z * eject.y, w.z * eject.x - w.x * eject.z, w.x * eject.y - w.y * eject.x};
  const VectorClass offset = toWorld(eject);
  const VectorClass wantedV = toWorld(b.bodyVelocity + spin + VectorClass{0.0f, -5.0f, -10.0f});
  EXPECT_NEAR(b.position.x + offset.x, at.x, 1e-3);
  EXPECT_NEAR(b.position.y + offset.y, at.y, 1e-3);
  EXPECT_NEAR(b.position.z + offset.z, at.z, 1e-3);
  EXPECT_NEAR(wantedV.x, v.x, 1e-2f);
  EXPECT_NEAR(wantedV.y, v.y, 1e-2f);
  EXPECT_NEAR(wantedV.z, v.z, 1e-2f);
  EXPECT_EQ(1, msn.Count(20));
  EXPECT_EQ(DECOY_CHAFF, msn.events.back().value);
}

TEST_F(AircraftDamageTest, TanksLeakUnlessTheySealAndTheAnimatedPartTurnsBack) {
  Begin();
  const int id = Add("Proto", false);
  h.Step(1);
  JetbodyClass* a = h.Aircraft(id);
  FuelTankClass* open = System<FuelTankClass>(a, 0);
  FuelTankClass* sealed = System<FuelTankClass>(a, 1);
  ASSERT_TRUE(open && sealed);
  open->OnHit();
  sealed->OnHit();
  EXPECT_FLOAT_EQ(10.0f, open->GetLeakRate());
  EXPECT_FLOAT_EQ(0.0f, sealed->GetLeakRate());
  const float before = open->GetFuel(), sealedBefore = sealed->GetFuel();
  h.Step(60);
  EXPECT_NEAR(before - 10.0f, open->GetFuel(), 0.5f);
  EXPECT_FLOAT_EQ(sealedBefore, sealed->GetFuel()) << "a sealed tank not drawn from keeps its fuel";

  auto* drive = System<AnimationSystemClass>(a);
  ASSERT_NE(nullptr, drive);
  a->State().frameTime = 0.25f;
  EXPECT_EQ(1, a->RunCommand(CMD_ANIMATION_FIRST));
  drive->UpdateModel();
  drive->UpdateModel();
  EXPECT_NEAR(0.5f, drive->GetPosition(), 1e-5f);
  EXPECT_EQ(1, drive->IsMoving());
  a->RunCommand(CMD_ANIMATION_FIRST);
  drive->UpdateModel();
  EXPECT_EQ(0.0f, drive->GetTarget()) << "a command while moving sends it back at once";
  EXPECT_NEAR(0.25f, drive->GetPosition(), 1e-5f);
}

TEST_F(AircraftDamageTest, ThePlayersPilotDiesAndTheDeathViewIsSelected) {
  Begin();
  const int id = Add("Tiira", true);
  h.Step(1);
  ASSERT_EQ(id, h.Obj()->objGetPlayerObjectID());
  h.Aircraft(id)->Flight().flags |= FLIGHT_PILOT_KILLED;
  h.Step(1);
  EXPECT_EQ(1, msn.Count(3)) << "pilot killed";
  EXPECT_EQ(1, msn.Count(4)) << "the seat is knocked out";
  EXPECT_EQ(-1, h.Obj()->objGetPlayerObjectID());
  EXPECT_FALSE(rec.vmg.selected.empty()) << "the death view";
  h.Step(10);
  EXPECT_EQ(1, msn.Count(3)) << "once";
}

// The pilot figure: drawn near and far, its head turning where the pilot looks only within
// 100 m of the viewer.
TEST_F(AircraftDamageTest, FartherThanAHundredMetresThePilotShowsButItsHeadStaysStill) {
  Begin();
  const int id = Add("Proto", false, false, 2000, 150);
  JetbodyClass* a = h.Aircraft(id);
  auto* pilot = System<PilotCockpitClass>(a);
  ASSERT_NE(nullptr, pilot);
  ASSERT_NE(nullptr, pilot->GetPilotFigure());
  auto frames = [&](float viewerAhead, int n) {
    for (int i = 0; i < n; ++i) {
      h.Step(1);
      a->State().cameraRelative = {0.0f, -viewerAhead, 0.0f};  // no camera in the harness: ours
      a->Flight().loadFactor = 1.0f;  // the wingless test type falls; ahead the pilot looks up with the load
      h.Obj()->objDrawObjects(h.StepTime());
    }
  };
  auto head = [&] { return std::fabs(pilot->GetHead().pitch) + std::fabs(pilot->GetHead().yaw); };
  const int drawnBefore = h.InstancesDrawn();
  // A sixth of a second: the head is on its way (it pans at most 90 degrees a second).
  frames(20.0f, 10);
  EXPECT_GT(head(), 0.05f) << "near, the head turns (ahead it pitches with the load)";
  EXPECT_EQ(0, pilot->GetFlags() & CREW_STILL);
  const CrewAnglesClass near = pilot->GetHead();
  const int drawnNear = h.InstancesDrawn();
  EXPECT_GE(drawnNear - drawnBefore, 10) << "a figure every frame";
  frames(150.0f, 300);
  EXPECT_EQ(near.pitch, pilot->GetHead().pitch) << "far, the head stays";
  EXPECT_EQ(near.yaw, pilot->GetHead().yaw);
  EXPECT_NE(0, pilot->GetFlags() & CREW_STILL);
  EXPECT_GE(h.InstancesDrawn() - drawnNear, 300) << "the figure still shows";
  frames(20.0f, 120);
  EXPECT_EQ(0, pilot->GetFlags() & CREW_STILL) << "nearer again it moves again";
}

// A shut-down with the crew away leaves the seat empty: no pilot figure is drawn until a
// shut-down with the crew back.
TEST_F(AircraftDamageTest, AShutDownWithTheCrewAwayEmptiesTheSeats) {
  Begin();
  const int id = Add("Proto", false, false, 2000, 150);
  JetbodyClass* a = h.Aircraft(id);
  auto* pilot = System<PilotCockpitClass>(a);
  auto* gunner = System<GunnerStationClass>(a);
  ASSERT_NE(nullptr, pilot);
  ASSERT_NE(nullptr, gunner);
  auto drawn = [&](int frames) {
    const int before = h.InstancesDrawn();
    for (int i = 0; i < frames; ++i) {
      a->State().cameraRelative = {0.0f, -20.0f, 0.0f};
      h.Obj()->objDrawObjects(h.StepTime());
    }
    return h.InstancesDrawn() - before;
  };
  const int seated = drawn(5);
  a->ShutDown(1, 1);
  EXPECT_EQ(1, pilot->IsCrewAway());
  EXPECT_EQ(1, gunner->IsCrewAway());
  EXPECT_EQ(seated - 5, drawn(5)) << "the pilot figure goes with its pilot";
  a->ShutDown(1, 0);
  EXPECT_EQ(0, pilot->IsCrewAway());
  EXPECT_EQ(seated, drawn(5));
}

TEST_F(AircraftDamageTest, AGunnerFindsAnEnemyIdentifiesItAndTellsTheCopies) {
  Begin(0, true);
  const int enemySide = h.Obj()->objGetNamedValue("ENEMY");
  msn.opposing = enemySide;
  const int gunship = Add("Proto", false, false, 2000, 150);
  const int enemy = Add("Tiira", false, false, 2000, 150);
  BaseObjectClass* e = h.Object(enemy);
  e->SetFlags(e->GetFlags() | enemySide | h.Obj()->objGetNamedValue("TARGETABLE"));
  h.Aircraft(enemy)->Body().position.y -= 300.0;  // behind
  BaseObjectClass* g = h.Object(gunship);
  g->SetFlags(g->GetFlags() | h.Obj()->objGetNamedValue("NETOBJECT"));
  h.Step(60);  // the fire period is 1 s
  EXPECT_EQ(1, msn.Count(16)) << "the target identified";
  EXPECT_NE(0, e->GetFlags() & h.Obj()->objGetNamedValue("IDENTIFIED"));
  auto* gunner = System<GunnerStationClass>(h.Aircraft(gunship));
  ASSERT_NE(nullptr, gunner);
  EXPECT_EQ(e, gunner->GetTarget());
  bool told = false;
  for (const auto& s : rec.net.sent) told |= s.objectId == gunship && (s.code == 20 || s.code == 19);
  EXPECT_TRUE(told) << "the copies hear of the new target";
}

TEST_F(AircraftDamageTest, TheRadarSlotsOfTheSignatureAnswerFromTheAircraftsRadar) {
  Begin();
  const int enemySide = h.Obj()->objGetNamedValue("ENEMY");
  msn.opposing = enemySide;
  const int hunter = Add("Tiira", false, false, 2000, 150);
  const int enemy = Add("Tiira", false, false, 2000, 150);
  const int unarmed = Add("Proto", false, false, 2500, 150);
  BaseObjectClass* e = h.Object(enemy);
  e->SetFlags(e->GetFlags() | enemySide | h.Obj()->objGetNamedValue("TARGETABLE"));
  h.Aircraft(enemy)->Body().position.y += 3000.0;  // ahead
  auto* radar = Interface<ObjectSignatureClass>(hunter, OBJECT_KIND_SIGNATURE);
  ASSERT_NE(nullptr, radar);
  EXPECT_EQ(0, radar->GetRadarState());
  EXPECT_EQ(-1, radar->GetRadarTargetID());
  radar->SetRadarMode(1);  // searching
  EXPECT_EQ(1, radar->GetRadarState());
  h.Step(150);  // the sample's sweep period is 2 s
  EXPECT_EQ(enemy, radar->GetRadarTargetID());
  EXPECT_EQ(1, msn.Count(15));
  PositionClass ahead = h.Sample(hunter).position;
  ahead.y += 5000.0;
  EXPECT_GT(radar->GetRadarStrengthAt(&ahead, 0), 90.0f);
  // A type without an air-intercept radar answers as having none.
  auto* none = Interface<ObjectSignatureClass>(unarmed, OBJECT_KIND_SIGNATURE);
  none->SetRadarMode(1);
  EXPECT_EQ(0, none->GetRadarState());
  EXPECT_EQ(-1, none->GetRadarTargetID());
  EXPECT_FLOAT_EQ(0.0f, none->GetRadarStrengthAt(&ahead, 0));
}

// Gunners and their targets: no search while the aircraft pulls 2.5 G; a disabled target
// counts four times its distance squared (twice its distance); a target outside the turret's
// arc is never taken or fired at, one inside it is.
class GunnerTest : public AircraftDamageTest {
 protected:
  void SetUp() override {
    Begin();
    enemySide = h.Obj()->objGetNamedValue("ENEMY");
    msn.opposing = enemySide;
  }
  // An enemy the given metres ahead (negative: behind) of the gunship, level with it.
  int Enemy(int gunship, double ahead) {
    const int id = Add("Tiira", false, false, 2000, 150);
    BaseObjectClass* e = h.Object(id);
    e->SetFlags(e->GetFlags() | enemySide | h.Obj()->objGetNamedValue("TARGETABLE"));
    h.Aircraft(id)->Body().position = h.Aircraft(gunship)->Body().position;
    h.Aircraft(id)->Body().position.y += ahead;
    return id;
  }
  int enemySide = 0;
};

TEST_F(GunnerTest, NoSearchWhileTheAircraftPullsTwoAndAHalfG) {
  const int gunship = Add("Proto", false, false, 2000, 150);
  const int enemy = Enemy(gunship, -300);
  h.Step(1);
  JetbodyClass* a = h.Aircraft(gunship);
  auto* gunner = System<GunnerStationClass>(a);
  ASSERT_NE(nullptr, gunner);
  // The station's own step, with the aircraft's load held: the periods of 2 s pass.
  a->State().frameTime = 1.0f / 60.0f;
  for (float g : {2.5f, 4.0f}) {
    for (int i = 0; i < 120; ++i) {
      a->Flight().loadFactor = g;
      gunner->Update();
    }
    EXPECT_EQ(nullptr, gunner->GetTarget()) << g << " G";
  }
  EXPECT_EQ(0, msn.Count(16));
  for (int i = 0; i < 120; ++i) {
    a->Flight().loadFactor = 2.4f;
    gunner->Update();
  }
  EXPECT_EQ(h.Object(enemy), gunner->GetTarget()) << "below 2.5 G it searches";
}

TEST_F(GunnerTest, ADisabledTargetIsTakenOnlyWithNothingWithinHalfItsDistance) {
  const int gunship = Add("Proto", false, false, 2000, 150);
  const int hurt = Enemy(gunship, -600), whole = Enemy(gunship, -1100);
  h.Aircraft(hurt)->State().damageState = DAMAGE_DISABLED;
  h.Step(70);
  auto* gunner = System<GunnerStationClass>(h.Aircraft(gunship));
  ASSERT_NE(nullptr, gunner);
  EXPECT_EQ(h.Object(whole), gunner->GetTarget()) << "1100 m against 600 m counted twice";
  h.Aircraft(whole)->Body().position.y = h.Aircraft(gunship)->Body().position.y - 1300;
  h.Aircraft(hurt)->Body().position.y = h.Aircraft(gunship)->Body().position.y - 600;
  h.Step(70);
  EXPECT_EQ(h.Object(hurt), gunner->GetTarget()) << "nothing within 1200 m: the disabled one";
}

TEST_F(GunnerTest, ATargetOutsideTheTurretsArcIsNeverFiredAt) {
  const int gunship = Add("Arc", false, false, 2000, 150);
  const int ahead = Enemy(gunship, 300);
  auto* gunner = System<GunnerStationClass>(h.Aircraft(gunship));
  ASSERT_NE(nullptr, gunner);
  bool fired = false;
  for (int i = 0; i < 300; ++i) {
    h.Aircraft(ahead)->Body().position = h.Aircraft(gunship)->Body().position;
    h.Aircraft(ahead)->Body().position.y += 300;
    h.Step(1);
    fired |= (gunner->GetFlags() & CREW_FIRING) != 0;
    ASSERT_EQ(nullptr, gunner->GetTarget()) << "step " << i;
  }
  EXPECT_FALSE(fired);
  const int behind = Enemy(gunship, -300);
  for (int i = 0; i < 300 && !fired; ++i) {
    h.Aircraft(behind)->Body().position = h.Aircraft(gunship)->Body().position;
    h.Aircraft(behind)->Body().position.y -= 300;
    h.Step(1);
    fired |= (gunner->GetFlags() & CREW_FIRING) != 0;
  }
  EXPECT_EQ(h.Object(behind), gunner->GetTarget());
  EXPECT_TRUE(fired) << "inside the arc it fires";
}

// ---- force feedback -----------------------------------------------------------------------------

TEST(ViewShake, GainsAndTheHeadOnTheGround) {
  ViewShakeInput in{};
  in.maxSpeedSeaLevel = 1000;
  in.maxG = 9;
  in.heightAboveGround = 1000;
  in.forwardSpeed = 200;
  struct Case {
    float mach, stall;
    int aero, stallOn, stallGain;
  } cases[] = {{0.5f, 0.0f, 62, 0, 0}, {1.2f, 0.0f, 122, 0, 0}, {0.3f, 0.37f, 54, 1, 37}};
  for (const Case& c : cases) {
    in.mach = c.mach;
    in.stall = c.stall;
    const ViewShakeOutput out = acftViewShake(in);
    EXPECT_EQ(c.aero, out.aeroGain) << c.mach << " (limited to 100 when passed on)";
    EXPECT_EQ(c.stallOn, out.stallOn);
    EXPECT_EQ(c.stallGain, out.stallGain);
    EXPECT_LE(out.frequency, 30.0f);
    EXPECT_LE(out.amplitude, 0.002f);
  }
  in.onGround = 1;
  in.forwardSpeed = 5;
  in.stall = 0;
  const ViewShakeOutput ground = acftViewShake(in);
  EXPECT_FLOAT_EQ(0.5f, ground.headMotionScale);
  EXPECT_FLOAT_EQ(12.0f, ground.frequency);
  EXPECT_FLOAT_EQ(0.0001f, ground.amplitude);
}

TEST_F(AircraftDamageTest, TheEffectsAreMadeAtFlightStartAndTheViewShakeDrivesThem) {
  Begin();
  EXPECT_EQ((std::vector<std::string>{"AeroForce", "StallBuffet", "Explosion", "WeaponRelease", "GunHit", "GunFire"}),
            rec.ffb.created);
  const int id = Add("Tiira", true, true);
  h.Step(1);
  JetbodyClass* a = h.Aircraft(id);
  a->Cockpit().SetHeadMotionScale(-1);
  auto* view = Interface<PlayerViewClass>(id, OBJECT_KIND_PLAYER_VIEW);
  ASSERT_NE(nullptr, view);
  rec.ffb.calls.clear();
  view->DrawCockpit(0, 0);
  EXPECT_NEAR(0.0f, a->Cockpit().HeadMotionScale(), 0.01f) << "standing still on the ground: the cockpit's head";
  EXPECT_NEAR(10.0f, a->Cockpit().BobFrequency(), 0.01f);
  ASSERT_GE(rec.ffb.calls.size(), 3u);
  EXPECT_EQ((std::pair<std::string, int>("gain 10", 50)), rec.ffb.calls[0]) << "aerodynamic force at Mach 0";
  EXPECT_EQ((std::pair<std::string, int>("start", 10)), rec.ffb.calls[1]);
  EXPECT_EQ((std::pair<std::string, int>("stop", 11)), rec.ffb.calls.back()) << "no stall, no buffet";
}

// The player's step runs its cockpit's: the peak load the "MAX_G" instrument shows follows a
// pull; an AI aircraft's cockpit is left alone.
TEST_F(AircraftDamageTest, ThePlayersStepRunsItsCockpit) {
  Begin();
  const int player = Add("Tiira", true), ai = Add("Tiira", false, false, 3000, 200, 500);
  h.Inputs().pitch = -1.0f;
  h.Step(60);
  EXPECT_GT(h.Aircraft(player)->Cockpit().PeakLoad(), 2.0f) << "a full pull at 200 m/s";
  EXPECT_FLOAT_EQ(1.0f, h.Aircraft(ai)->Cockpit().PeakLoad());
}

// What a radar reads of an aircraft's jammers once its ECM is on: a search radar the noise and
// dual-mode jammers' strength while noise jamming, a tracking radar the deceptive and dual-mode
// ones' while deceptive jamming (a dual-mode jammer alone jams deceptively only).
TEST_F(AircraftDamageTest, TheJammersStrengthReachesTheRadarsThatAsk) {
  Begin();
  struct Case {
    const char* type;
    bool ecm;
    int jamming;
    float search, track;
  };
  const Case cases[] = {
      {"Jammers", false, 0, 0, 0}, {"Jammers", true, 1, 40, 30}, {"Dual", true, 1, 0, 10}, {"Proto", true, 0, 0, 0}};
  double east = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.ecm ? " ECM on" : " ECM off"));
    const int id = Add(c.type, false, false, 3000, 200, east += 2000);
    h.Step(1);
    if (c.ecm) h.Aircraft(id)->RunCommand(CMD_ECM);
    h.Step(2);
    auto* sig = Interface<ObjectSignatureClass>(id, OBJECT_KIND_SIGNATURE);
    ASSERT_NE(nullptr, sig);
    const PositionClass radar{0.0, 0.0, 3000.0};
    EXPECT_EQ(c.jamming, sig->IsJamming());
    EXPECT_FLOAT_EQ(c.search, sig->GetJammingToward(&radar));
    EXPECT_FLOAT_EQ(c.track, sig->GetJammingStrength(nullptr));
  }
}

// A jammer against a real radar, the aircraft's own: the track's return falls with the fourth
// power of the range and loses the jamming strength J (the track holds while the return, less J,
// stays above 0, and the bare return above 1), so the range at which it still holds shrinks by
// J to the power -1/4: 10^-0.25 = 0.562 for the dual-mode jammer's 10.
TEST_F(AircraftDamageTest, AJammerShortensTheRadarsTrackRangeAsItsFormulaSays) {
  Begin();
  const double x = FlightHarness::kFieldX, y = FlightHarness::kFieldY, z = h.Ter()->terGetHeight(x, y) + 3000;
  const int radar = h.AddAircraft(x, y, z, 0.0f, 200.0f, false, false, 100, "Tiira");
  const int jammer = h.AddAircraft(x, y + 1000, z, 0.0f, 200.0f, false, false, 100, "Dual");
  h.Step(1);
  auto* motion = Interface<ObjectMotionClass>(jammer, OBJECT_KIND_MOTION);
  AircraftRadarClass& r = h.Aircraft(radar)->Radar();
  // The farthest range straight ahead at which the track holds, to a metre.
  auto reach = [&]() {
    double lo = 10, hi = 40000;
    while (hi - lo > 1) {
      const double mid = 0.5 * (lo + hi);
      const PositionClass at{x, y + mid, z};
      motion->SetPosition(&at);
      (r.GetTrackStrength(h.Object(jammer)) > 0.0f ? lo : hi) = mid;
    }
    return lo;
  };
  const double bare = reach();
  h.Aircraft(jammer)->RunCommand(CMD_ECM);
  h.Step(1);
  ASSERT_EQ(1, Interface<ObjectSignatureClass>(jammer, OBJECT_KIND_SIGNATURE)->IsJamming());
  const double jammed = reach();
  ASSERT_GT(bare, 1000) << "the radar's reach without jamming";
  EXPECT_NEAR(std::pow(10.0, -0.25), jammed / bare, 0.002) << bare << " m bare, " << jammed << " m jammed";
}

// Noise jamming gives the aircraft away: the mission is told once that it is detected, and the
// aircraft carries DETECTED from then on.
TEST_F(AircraftDamageTest, NoiseJammingReportsTheJammerDetectedOnce) {
  Begin();
  const int quiet = Add("Dual", false), loud = Add("Jammers", false, false, 3000, 200, 2000);
  h.Step(1);
  for (int id : {quiet, loud}) h.Aircraft(id)->RunCommand(CMD_ECM);
  h.Step(30);
  int reports = 0;
  for (const MissionEventRecord& e : msn.events)
    if (e.kind == MISSION_EVENT_RADAR_DETECTION) {
      ++reports;
      EXPECT_EQ(loud, e.actorId);
      EXPECT_EQ(-1, e.objectId);
    }
  EXPECT_EQ(1, reports);
  const int detected = h.Obj()->objGetNamedValue("DETECTED");
  EXPECT_NE(0, h.Object(loud)->GetFlags() & detected);
  EXPECT_EQ(0, h.Object(quiet)->GetFlags() & detected) << "deceptive jamming is no report";
}

// The player's aircraft updates the warning receiver's tone every frame, in its cockpit or out.
TEST_F(AircraftDamageTest, ThePlayersAircraftUpdatesTheWarningToneEachFrame) {
  Begin();
  Add("Tiira", true);
  Add("Tiira", false, false, 3000, 200, 2000);
  h.Step(1);
  rec.avn.warningTones = 0;
  for (int cockpit : {1, 0, 1}) {
    rec.vmg.cockpit = cockpit;
    h.Obj()->objDrawObjectsLate();
  }
  EXPECT_EQ(3, rec.avn.warningTones) << "once a frame, for the player's aircraft alone";
}

// The aircraft's own sounds: the touchdown where it is, when a wheel more touches than the last
// frame, and in the aircraft the view sits in the gun's jam and its last round.
TEST_F(AircraftDamageTest, TouchdownJamAndEmptyGunSoundsPlay) {
  RecordingSND snd;
  extraInterfaces.emplace_back("SND", static_cast<SNDInterface*>(&snd));
  Begin();
  const int id = Add("Tiira", true), other = Add("Tiira", false, false, 3000, 200, 2000);
  h.Step(1);
  struct Case {
    int aircraft;
    bool viewed;
    int wheels, lastWheels;
    uint32_t bits;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {id, true, 3, 0, 0, {"3D Touchdown"}},
      {id, true, 3, 3, 0, {}},
      {id, true, 0, 0, WEAPON_GUN_JAMMED | WEAPON_GUNS_EMPTY, {"GunJam", "GunEmpty"}},
      {other, false, 0, 0, WEAPON_GUN_JAMMED, {}},
      {other, false, 2, 1, 0, {"3D Touchdown"}},
  };
  for (const Case& c : cases) {
    JetbodyClass* a = h.Aircraft(c.aircraft);
    rec.vmg.viewObject = c.viewed ? c.aircraft : -1;
    a->Flight().wheelsOnGround = int16_t(c.wheels);
    a->Flight().lastWheelsOnGround = int16_t(c.lastWheels);
    a->Flight().weaponWord = (a->Flight().weaponWord & ~(WEAPON_GUN_JAMMED | WEAPON_GUNS_EMPTY)) | c.bits;
    snd.played.clear();
    a->UpdateSounds();
    std::vector<std::string> heard;
    for (const std::string& p : snd.played)
      if (p.find("Touchdown") != std::string::npos || p.find("Gun") != std::string::npos) heard.push_back(p);
    EXPECT_EQ(c.heard, heard) << c.aircraft << " " << c.wheels << "/" << c.lastWheels << " " << c.bits;
  }
}

TEST_F(AircraftDamageTest, NothingIsMadeWhenTheJoystickCannotPlay) {
  rec.ffb.available = 0;
  Begin();
  EXPECT_TRUE(rec.ffb.created.empty());
  const int id = Add("Tiira", true);
  h.Step(1);
  rec.ffb.calls.clear();
  Interface<PlayerViewClass>(id, OBJECT_KIND_PLAYER_VIEW)->DrawCockpit(0, 0);
  EXPECT_TRUE(rec.ffb.calls.empty());
}

// ---- the world's pair reports ------------------------------------------------------------------------

// The nearest reported object is kept only while it exists and is active, a farther one never
// replaces it, and a touch is checked whether or not it is the nearest.
TEST_F(AircraftDamageTest, TheNearestReportedIsKeptOnlyWhileThereAndATouchIsAlwaysChecked) {
  Begin(2);
  const int self = Add("Tiira", false);
  const int twin = Add("Tiira", false);  // in the same place: touching
  const int far = Add("Tiira", false, false, 3000, 200, 500);
  const int near = Add("Tiira", false, false, 3000, 200, 1000);
  const int asleep = Add("Tiira", false, false, 3000, 200, 1500);
  h.Step(1);
  h.Object(asleep)->SetActive(0);
  auto* combat = Interface<ObjectCombatClass>(self, OBJECT_KIND_COMBAT);
  combat->ClearTarget();
  struct Report {
    int other;
    float distanceSquared;
    int id;       // the nearest kept after it
    float value;
  };
  const Report reports[] = {{asleep, 1.0f, -1, 0.0f},  {far, 400.0f, far, 400.0f},   {9999, 10.0f, far, 400.0f},
                            {near, 500.0f, far, 400.0f}, {near, 100.0f, near, 100.0f}, {asleep, 50.0f, near, 100.0f}};
  for (const Report& r : reports) {
    EXPECT_EQ(0, combat->ReportCollision(r.other, r.distanceSquared, 0));
    EXPECT_EQ(r.id, combat->GetTargetID()) << "after " << r.other << " at " << r.distanceSquared;
    EXPECT_FLOAT_EQ(r.value, combat->GetTargetValue());
  }
  EXPECT_EQ(1, combat->ReportCollision(twin, 150.0f, 1)) << "a touch farther than the nearest";
  EXPECT_EQ(0, combat->ReportCollision(far, 90.0f, 1)) << "not touching";
  EXPECT_EQ(far, combat->GetTargetID());
  EXPECT_EQ(0, combat->ReportCollision(asleep, 10.0f, 1));
  EXPECT_EQ(far, combat->GetTargetID());
}

// ---- network state ---------------------------------------------------------------------------------

TEST_F(AircraftDamageTest, ACopyFollowsItsOwnedAircraftAndOnlyItsOwner) {
  Begin(0, true);
  const int owned = Add("Tiira", false);
  const int copy = Add("Tiira", false);
  const int target = Add("Proto", false);
  auto* ownedSync = Interface<ObjectNetSyncClass>(owned, OBJECT_KIND_NET_SYNC);
  auto* copySync = Interface<ObjectNetSyncClass>(copy, OBJECT_KIND_NET_SYNC);
  ownedSync->MakeNetObject();
  copySync->MakeRemoteObject();
  rec.net.ownerOf[copy] = 5;
  h.Step(1);
  EXPECT_EQ(8, ownedSync->GetNetState2());
  EXPECT_EQ(44, ownedSync->GetSyncRecordLength());

  JetbodyClass* a = h.Aircraft(owned);
  JetbodyClass* b = h.Aircraft(copy);
  a->Flight().flags |= FLIGHT_GEAR_DOWN | FLIGHT_AIRBRAKE;
  a->State().damageState = DAMAGE_HEAVY;
  Interface<ObjectCombatClass>(owned, OBJECT_KIND_COMBAT)->ReportCollision(target, 5.0f, 0);
  a->SetFlags(a->GetFlags() | h.Obj()->objGetNamedValue("PLAYEROBJECT") | h.Obj()->objGetNamedValue("ENEMY"));
  uint8_t record[44] = {};
  EXPECT_EQ(1, ownedSync->BuildSyncRecord(record));
  a->Flight().flags |= FLIGHT_RELEASE_HELD;
  EXPECT_EQ(0, ownedSync->BuildSyncRecord(record)) << "the release-held bit makes no new record";
  int32_t word0;
  std::memcpy(&word0, record, 4);
  EXPECT_EQ(0, word0 & h.Obj()->objGetNamedValue("PLAYEROBJECT"));
  EXPECT_EQ(0, word0 & h.Obj()->objGetNamedValue("NETOBJECT"));

  const int copyFlags = b->GetFlags();
  // A forged sender, then a short record: nothing changes.
  copySync->ApplySyncRecord(record, 44, 6);
  copySync->ApplySyncRecord(record, 40, 5);
  EXPECT_EQ(0u, b->Flight().flags & FLIGHT_AIRBRAKE);
  EXPECT_EQ(DAMAGE_NONE, b->State().damageState);
  EXPECT_NE("", h.Logged("not the owner, dropped"));
  EXPECT_NE("", h.Logged("object state of 40 bytes dropped"));
  // The owner: the copy follows.
  copySync->ApplySyncRecord(record, 44, 5);
  EXPECT_NE(0u, b->Flight().flags & FLIGHT_AIRBRAKE);
  EXPECT_NE(0u, b->Flight().flags & FLIGHT_GEAR_DOWN);
  EXPECT_EQ(DAMAGE_HEAVY, b->State().damageState);
  EXPECT_EQ(target, Interface<ObjectCombatClass>(copy, OBJECT_KIND_COMBAT)->GetTargetID());
  EXPECT_EQ(copyFlags & h.Obj()->objGetNamedValue("ENEMY"), b->GetFlags() & h.Obj()->objGetNamedValue("ENEMY"));
  EXPECT_EQ(0, b->GetFlags() & h.Obj()->objGetNamedValue("PLAYEROBJECT"));
  EXPECT_NE(0, b->GetFlags() & h.Obj()->objGetNamedValue("REMOTEOBJECT"));

  // Events: station 40 is ignored; the trigger follows; a forged trigger does not.
  const int16_t station = 40, gun = 0;
  copySync->HandleNetMessage(2, &station, 2, 5);
  EXPECT_EQ(-1, b->GetSelectedStation());
  EXPECT_EQ(0u, b->Commands().netCommand);
  copySync->HandleNetMessage(0, &gun, 2, 6);
  EXPECT_EQ(0.0f, b->Flight().controls[12]);
  copySync->HandleNetMessage(0, &gun, 1, 5);
  EXPECT_EQ(0.0f, b->Flight().controls[12]) << "a short event is dropped";
  EXPECT_NE("", h.Logged("network message 0 of 1 bytes dropped"));
  copySync->HandleNetMessage(0, &gun, 2, 5);
  EXPECT_EQ(1.0f, b->Flight().controls[12]);
  const int16_t first = 0;
  copySync->HandleNetMessage(2, &first, 2, 5);
  EXPECT_EQ(0, b->GetSelectedStation());
  EXPECT_EQ(1u, b->Commands().netCommand);
  // The owned aircraft takes no events meant for its copies.
  ownedSync->HandleNetMessage(0, &gun, 2, 0);
  EXPECT_EQ(0.0f, a->Flight().controls[12]);
}

TEST_F(AircraftDamageTest, ThePeriodAndThePackedStick) {
  Begin(0, true);
  const int id = Add("Tiira", true);
  h.Step(1);
  JetbodyClass* a = h.Aircraft(id);
  auto* sync = Interface<ObjectNetSyncClass>(id, OBJECT_KIND_NET_SYNC);
  float* c = a->Flight().controls;
  a->State().forwardSpeed = 200;
  c[0] = c[1] = c[12] = 0;
  EXPECT_NEAR(1.581f, sync->GetSendInterval(), 1e-3f);
  c[1] = 1;
  EXPECT_FLOAT_EQ(0.5f, sync->GetSendInterval()) << "the floor at full stick";
  c[1] = 0;
  c[12] = 1;
  EXPECT_FLOAT_EQ(0.5f, sync->GetSendInterval()) << "a gun trigger held";
  c[12] = 0;
  a->State().status &= ~uint32_t(STATUS_PLAYER);
  EXPECT_NEAR(3.162f, sync->GetSendInterval(), 2e-3f);
  c[0] = -1;
  EXPECT_FLOAT_EQ(1.0f, sync->GetSendInterval());
  a->State().forwardSpeed = 500;
  c[0] = 0;
  EXPECT_FLOAT_EQ(1.0f, sync->GetSendInterval());

  c[0] = 1.0f;
  c[1] = -1.0f;
  c[2] = -1.5f;
  c[3] = 0.5f;
  int16_t packed[4] = {0, 0, 0, 0};
  EXPECT_EQ(1, sync->GetNetState3(packed));
  EXPECT_EQ(32767, packed[0]);
  EXPECT_EQ(-32767, packed[1]);
  EXPECT_EQ(-32768, packed[2]);
  EXPECT_EQ(16384, packed[3]);
  EXPECT_EQ(0, sync->GetNetState3(packed)) << "nothing changed";
  sync->SetNetState4(packed);
  EXPECT_FLOAT_EQ(1.0f, c[0]) << "not a copy: nothing applied";
}

}  // namespace
