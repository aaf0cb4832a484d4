// Convoys and naval groups of the sample types in a flight of the real object manager, world,
// terrain and environment with the real Landunit, Vehicleunit, Shipunit and Marchline modules.
// The mission manager is the tests' own: it creates objects through the object manager, keeps
// the mission time and answers the formation queries from a table the test writes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "FormationMSN.h"
#include "GroundWorld.h"
#include "MobileUnit.h"
#include "interfaces/missiondata.h"
#include "interfaces/ter.h"

using namespace groundtest;

namespace {

constexpr float kDt = 0.05f;
// Level land of the sample terrain, east of the coast; open water off it.
constexpr double kLandX = 21000.0, kLandY = 12000.0;

class FormationWorld : public GroundWorld {
 public:
  FormationWorld() { mission = &fmsn; }
  void StartFormations() {
    Start({"Landunit.dll", "Shipunit.dll", "Vehicleunit.dll", "Marchline.dll", "Rocketunit.dll", "Gunround.dll",
           "Hulkunit.dll", "Fragmentunit.dll"},
          false, false, true);
    fmsn.SetSides(obj);
  }
  // One sub-step, then the frame's end (the formations take the mission time there).
  void Tick(int times = 1) {
    for (int i = 0; i < times; ++i) {
      fmsn.time += kDt;
      Step(kDt);
      obj->objEndFrame();
    }
  }
  int Events(int kind) const { return fmsn.Count(kind); }
  int TypeIndex(const char* name) { return Types()->FindIndex(name); }
  // A ground group of `count` objects of the type in a line behind (x, y) toward +y.
  GroundMissionClass Group(const char* name, const char* type, int count, double x, double y, int flags) {
    GroundMissionClass r{};
    std::snprintf(r.m_Name, sizeof r.m_Name, "%s", name);
    r.m_Size = static_cast<int16_t>(count);
    r.m_Formation = -1;
    r.m_Flags = flags;
    r.m_Position = {x, y, 0.0};
    for (int i = 0; i < MISSION_UNITS; ++i) r.m_Objects[i].typeIndex = -1;
    for (int i = 0; i < count; ++i) {
      MissionGroundEntry& e = r.m_Objects[i];
      e.typeIndex = TypeIndex(type);
      e.textureSet = -1;
      e.position[0] = x;
      e.position[1] = y - 20.0 * i;
      e.flags = Flag("GROUND");
    }
    return r;
  }
  void AddWaypoint(GroundMissionClass& r, double x, double y, float radius, float speed) {
    MissionWaypointClass& w = r.m_Waypoints[r.m_WaypointCount++];
    w.m_Type = 1;
    w.m_Goto = -1;
    w.m_Position = {x, y, 0.0};
    w.m_Size = radius;
    w.m_Speed = speed;
  }
  int CreateGroup(GroundMissionClass& r) { return Create("Marchline", "MarchlineGroup", &r); }
  FormationGroupClass* GroupOf(int id) { return Interface<FormationGroupClass>(id, OBJECT_KIND_FORMATION); }
  PositionClass PositionOf(int id) {
    PositionClass p{};
    if (auto* m = Interface<ObjectMotionClass>(id, OBJECT_KIND_MOTION)) m->GetPosition(&p);
    return p;
  }
  std::string NameOf(int id) {
    auto* info = Interface<ObjectInfoClass>(id, OBJECT_KIND_INFO);
    return info && info->GetTypeName() ? info->GetTypeName() : "";
  }
  int LeaderOf(int id) {
    auto* orders = Interface<ObjectOrdersClass>(id, OBJECT_KIND_ORDERS);
    return orders ? orders->GetLinkedObjectID() : -2;
  }
  // A ship of the type alone on the water, its controller off so the test steers it.
  ShipunitClass* LoneShip(const char* type, double x, double y, float heading = 0.0f) {
    GroundMissionClass r = Group("Lone", type, 1, x, y, GROUP_SHIP);
    r.m_Objects[0].heading = heading;
    r.m_StartTime = 0.0f;
    int group = CreateGroup(r);
    Tick();
    auto* ship = Object<ShipunitClass>(GroupOf(group)->GetMemberID(0));
    if (ship) ship->AI()->SetActive(0);
    return ship;
  }

  // Two patrol boats led from (x, y), the wingman on its station 40 m right and 80 m aft: the
  // formation table's first entry.
  GroundMissionClass PatrolPair(double x, double y) {
    FormationMSN::Formation pair;
    pair.positions = {{0, 0, 0, 0}, {0, 1, 0, 0}};
    pair.offsets = {{0.0f, 0.0f, 0.0f}, {40.0f, -80.0f, 0.0f}};
    pair.sizes[0] = 2;
    fmsn.formations.push_back(pair);
    GroundMissionClass r = Group("Partio", "Vartiovene", 2, x, y, GROUP_SHIP);
    r.m_Formation = static_cast<int16_t>(fmsn.formations.size() - 1);
    r.m_Objects[1].position[0] = x + 40.0;
    r.m_Objects[1].position[1] = y - 80.0;
    return r;
  }
  // A copy of the sample patrol boat under another name, its data's lines replaced as given;
  // made before the flight starts.
  void PatrolBoatVariant(const std::string& name, const std::vector<std::pair<std::string, std::string>>& lines) {
    namespace fs = std::filesystem;
    const std::string from = "Vartiovene", folder = Folder() + "/Ground/" + name;
    fs::copy(Folder() + "/Ground/" + from, folder, fs::copy_options::recursive);
    for (const auto& f : fs::directory_iterator(folder)) {
      std::string file = f.path().filename().string();
      if (file.rfind(from, 0) == 0) fs::rename(f.path(), f.path().parent_path() / (name + file.substr(from.size())));
    }
    for (const auto& f : fs::directory_iterator(folder)) {
      if (f.path().extension() == ".LOD" || f.path().extension() == ".SHD") continue;
      std::string text = readText(f.path().string());
      for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), name);
      if (f.path().filename() == name + "Data.ini")
        for (const auto& [old, now] : lines) text.replace(text.find(old), old.size(), now);
      Write("Ground/" + name + "/" + f.path().filename().string(), text);
    }
  }

  FormationMSN fmsn;
};

// The position table and offsets of a group of two first-level units of two second-level units
// of three objects, in a column 15 m apart.
FormationMSN::Formation convoyFormation() {
  FormationMSN::Formation f;
  for (int16_t a = 0; a < 2; ++a)
    for (int16_t b = 0; b < 2; ++b)
      for (int16_t c = 0; c < 3; ++c) {
        f.positions.push_back({a, b, c, 0});
        f.offsets.push_back({0.0f, -15.0f * float(f.offsets.size()), 0.0f});
      }
  f.sizes[0] = 12;
  f.sizes[1] = 6;
  f.sizes[2] = 3;
  return f;
}

float wrapPi(float a) {
  while (a > 3.1415927f) a -= 6.2831855f;
  while (a < -3.1415927f) a += 6.2831855f;
  return a;
}

// Open water west of the coast, found on the sample terrain.
bool findWater(FormationWorld& w, double* x, double* y) {
  for (double tx = 1000.0; tx < 20000.0; tx += 500.0)
    for (double ty = 4000.0; ty < 20000.0; ty += 1000.0) {
      bool all = true;
      for (double dx = -1500.0; dx <= 1500.0 && all; dx += 500.0)
        for (double dy = -1500.0; dy <= 1500.0 && all; dy += 500.0) all = w.ter->terIsWater(tx + dx, ty + dy) != 0;
      if (all) {
        *x = tx;
        *y = ty;
        return true;
      }
    }
  return false;
}

}  // namespace

TEST(ConvoyWorld, AConvoyNamesItsMembersBuildsItsTreeWakesOnTimeAndDrivesItsRouteOnTheGround) {
  FormationWorld w;
  w.StartFormations();
  w.fmsn.formations.push_back(convoyFormation());
  GroundMissionClass r = w.Group("Convoy", "Kuormuri", 12, kLandX, kLandY, GROUP_MOBILE);
  r.m_Formation = 0;
  r.m_StartTime = 2.0f;
  w.AddWaypoint(r, kLandX, kLandY + 300.0, 30.0f, 8.0f);
  w.AddWaypoint(r, kLandX, kLandY + 600.0, 30.0f, 8.0f);
  w.AddWaypoint(r, kLandX + 300.0, kLandY + 900.0, 30.0f, 8.0f);
  const int convoy = w.CreateGroup(r);
  FormationGroupClass* group = w.GroupOf(convoy);
  ASSERT_TRUE(group);
  ASSERT_EQ(12, group->GetMemberCount());
  std::vector<int> ids;
  for (int i = 0; i < 12; ++i) ids.push_back(group->GetMemberID(i));

  const char* names[12] = {"Convoy 1-1-1", "Convoy 1-1-2", "Convoy 1-1-3", "Convoy 1-2-1", "Convoy 1-2-2", "Convoy 1-2-3",
                           "Convoy 2-1-1", "Convoy 2-1-2", "Convoy 2-1-3", "Convoy 2-2-1", "Convoy 2-2-2", "Convoy 2-2-3"};
  // Leaders: the group lead; first-level leads follow it; second-level leads their first-level
  // lead; the rest their second-level lead.
  const int leaderIndex[12] = {-1, 0, 0, 0, 3, 3, -1, 6, 6, 6, 9, 9};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(names[i], w.NameOf(ids[size_t(i)])) << i;
    int expected = i == 6 ? ids[0] : (leaderIndex[i] == -1 ? -1 : ids[size_t(leaderIndex[i])]);
    EXPECT_EQ(expected, w.LeaderOf(ids[size_t(i)])) << i;
  }

  // Asleep until its start time; event 13 once when it wakes.
  w.Tick(20);
  EXPECT_EQ(0, w.Events(13));
  EXPECT_TRUE(w.HasFlag(ids[0], "ASLEEP"));
  w.Tick(40);
  EXPECT_EQ(1, w.Events(13));
  EXPECT_FALSE(w.HasFlag(ids[0], "ASLEEP"));

  // Drives on the ground: every member's height is the terrain's every step.
  double worst = 0.0;
  auto* orders = w.Interface<ObjectOrdersClass>(convoy, OBJECT_KIND_ORDERS);
  int steps = 0;
  for (; steps < 6000 && (w.Events(14) < 2 || orders->GetOrder() == 1); ++steps) {
    w.Tick();
    for (int id : ids) {
      PositionClass p = w.PositionOf(id);
      worst = std::max(worst, std::fabs(p.z - w.Ground(p.x, p.y)));
    }
  }
  EXPECT_LT(worst, 0.01);
  PositionClass lead = w.PositionOf(ids[0]);
  EXPECT_GT(lead.y, kLandY + 550.0);
  // One event per waypoint passed, none for the last.
  EXPECT_EQ(2, w.Events(14));
  for (const MissionEventRecord& e : w.fmsn.events)
    if (e.kind == 14) {
      EXPECT_EQ(convoy, e.actorId);
    }
  w.Tick(600);
  EXPECT_EQ(2, w.Events(14));
  EXPECT_EQ(1, w.Events(13));

  // The column closes up on its stations behind the lead.
  const float h = orders->GetRouteFloat();
  int onStation = 0;
  for (int i = 1; i < 12; ++i) {
    int leader = w.LeaderOf(ids[size_t(i)]);
    PositionClass lp = w.PositionOf(leader);
    int li = 0;
    while (ids[size_t(li)] != leader) ++li;
    float forward = -15.0f * float(i - li);
    PositionClass station{lp.x + forward * std::sin(h), lp.y + forward * std::cos(h), 0.0};
    PositionClass p = w.PositionOf(ids[size_t(i)]);
    onStation += std::hypot(p.x - station.x, p.y - station.y) < 12.0;
  }
  EXPECT_GE(onStation, 9);
}

TEST(ConvoyWorld, GroupsCreateTheirClassAndAGroupOfOneHasNoLeader) {
  FormationWorld w;
  w.StartFormations();
  struct Case {
    int flags;
    const char* type;
    const char* expectClass;
  } cases[] = {{0, "Kuormuri", "Landunit"},
               {GROUP_MOBILE, "Kuormuri", "Vehicleunit"},
               {GROUP_SHIP | GROUP_MOBILE, "Vartiovene", "Shipunit"}};
  for (const Case& c : cases) {
    GroundMissionClass r = w.Group("Single", c.type, 1, kLandX, kLandY, c.flags);
    r.m_Formation = 0;
    int group = w.CreateGroup(r);
    int id = w.GroupOf(group)->GetMemberID(0);
    BaseObjectClass* o = w.obj->objGetObject(id);
    ASSERT_TRUE(o) << c.expectClass;
    void* factory = nullptr;
    o->GetInterface(OBJECT_KIND_FACTORY, &factory);
    EXPECT_EQ(w.obj->objGetClassID(c.expectClass) != -1, factory != nullptr);
    EXPECT_EQ("Single", w.NameOf(id));
    EXPECT_EQ(-1, w.LeaderOf(id));
    // A ground formation passes no order on.
    EXPECT_EQ(0, w.Interface<ObjectOrdersClass>(group, OBJECT_KIND_ORDERS)->GiveOrder(22, 0, 0));
  }
  // Size below 1: an inactive formation; empty entries create nothing and hold -1.
  GroundMissionClass none = w.Group("None", "Kuormuri", 0, kLandX, kLandY, GROUP_MOBILE);
  EXPECT_NE(-1, w.CreateGroup(none));
  GroundMissionClass gaps = w.Group("Gaps", "Kuormuri", 3, kLandX, kLandY, GROUP_MOBILE);
  gaps.m_Objects[1].typeIndex = -1;
  int g = w.CreateGroup(gaps);
  EXPECT_EQ(-1, w.GroupOf(g)->GetMemberID(1));
  EXPECT_NE(-1, w.GroupOf(g)->GetMemberID(2));
}

TEST(ConvoyWorld, AVehicleSendsItsStateEvery10SecondsHaltedAnd5Moving) {
  FormationWorld w;
  w.StartFormations();
  struct Case {
    int flags;
    const char* type;
    float halted, moving;
  } cases[] = {{0, "Kuormuri", 0.0f, 0.0f}, {GROUP_MOBILE, "Kuormuri", 10.0f, 5.0f}};
  for (const Case& c : cases) {
    GroundMissionClass r = w.Group("Single", c.type, 1, kLandX, kLandY, c.flags);
    r.m_Formation = 0;
    int id = w.GroupOf(w.CreateGroup(r))->GetMemberID(0);
    auto* sync = w.Interface<ObjectNetSyncClass>(id, OBJECT_KIND_NET_SYNC);
    auto* unit = w.Object<UnitObjectClass>(id);
    ASSERT_TRUE(sync && unit && unit->Link());
    unit->Link()->flags |= UNIT_HALTED;
    EXPECT_EQ(c.halted, sync->GetSendInterval());
    unit->Link()->flags &= ~UNIT_HALTED;
    EXPECT_EQ(c.moving, sync->GetSendInterval());
  }
}

TEST(NavalWorld, AShipTurnsAtItsRateAndSpeedsUpAsPowerOverMassSays) {
  FormationWorld w;
  w.StartFormations();
  double sx = 0, sy = 0;
  ASSERT_TRUE(findWater(w, &sx, &sy));
  ShipunitClass* ship = w.LoneShip("Vartiovene", sx, sy);
  ASSERT_TRUE(ship && ship->Type());
  EXPECT_NEAR(w.ter->terGetWaterHeight(sx, sy), ship->Position().z, 0.01);
  const float rate = ship->Type()->movement.turnRate;
  const double power = ship->Type()->movement.powerAvailable, mass = ship->Body().mass;
  ASSERT_GT(mass, 1.0);
  ship->Movement().desiredHeading = 1.5707964f;
  ship->Movement().desiredSpeed = 100.0f;  // capped at MaxRoadSpeed
  const float h0 = ship->Heading();
  double t = 0.0;
  for (int i = 0; i < 40; ++i) {
    w.Tick();
    t += kDt;
    // v(t) = sqrt(v0^2 + 2 P t / m) from rest; the first step's 1 m/s floor costs at most one step.
    double expected = std::sqrt(2.0 * power * t / mass);
    if (expected < ship->Type()->movement.maxRoadSpeed - 0.5) {
      EXPECT_NEAR(expected, ship->Speed(), 0.35) << t;
    }
  }
  EXPECT_NEAR(rate * 2.0f, wrapPi(ship->Heading() - h0), 0.01f);
  w.Tick(400);
  EXPECT_NEAR(ship->Type()->movement.maxRoadSpeed, ship->Speed(), 0.01);
  EXPECT_NEAR(1.5707964f, ship->Heading(), 1e-3f);
  // The wake follows the stern while it moves.
  EXPECT_FALSE(w.pts.emitters.empty());
}

TEST(NavalWorld, AShipWithoutPowerNeverSpeedsUp) {
  FormationWorld w;
  w.PatrolBoatVariant("Voimaton", {{"PowerAvailable=2000000", "PowerAvailable=0"}});
  w.StartFormations();
  double sx = 0, sy = 0;
  ASSERT_TRUE(findWater(w, &sx, &sy));
  ShipunitClass* ship = w.LoneShip("Voimaton", sx, sy);
  ASSERT_TRUE(ship && ship->Type());
  ship->Movement().desiredSpeed = 10.0f;
  w.Tick(40);
  EXPECT_EQ(0.0f, ship->Speed());
  EXPECT_TRUE(std::isfinite(ship->Position().x));
}

TEST(NavalWorld, AFollowerTakesTheLeadersHeadingAndSpeedOnStationAndSteersForItOff) {
  FormationWorld w;
  w.StartFormations();
  double sx = 0, sy = 0;
  ASSERT_TRUE(findWater(w, &sx, &sy));
  GroundMissionClass r = w.PatrolPair(sx, sy);
  w.AddWaypoint(r, sx, sy + 5000.0, 100.0f, 6.0f);
  int group = w.CreateGroup(r);
  w.Tick(200);  // both have thought: the lead follows the route, the wingman its station
  auto* lead = w.Object<ShipunitClass>(w.GroupOf(group)->GetMemberID(0));
  auto* wing = w.Object<ShipunitClass>(w.GroupOf(group)->GetMemberID(1));
  ASSERT_TRUE(lead && wing);
  EXPECT_GT(lead->Speed(), 1.0f);
  EXPECT_EQ(lead->GetID(), w.LeaderOf(wing->GetID()));
  // The station is the offset turned by the route heading the leader reports.
  auto stationOf = [&]() {
    float h = w.Interface<ObjectOrdersClass>(lead->GetID(), OBJECT_KIND_ORDERS)->GetRouteFloat();
    PositionClass p = lead->Position();
    return PositionClass{p.x + 40.0 * std::cos(h) - 80.0 * std::sin(h), p.y - 40.0 * std::sin(h) - 80.0 * std::cos(h), p.z};
  };
  struct Case {
    double away;  // metres to the side of the station
    bool onStation;
  } cases[] = {{9.0, true}, {11.0, false}};
  for (const Case& c : cases) {
    PositionClass s = stationOf();
    PositionClass at{s.x + c.away, s.y, s.z};
    wing->Body().position = at;
    ASSERT_EQ(1, wing->ShipAI().FollowLeader());
    const float want = lead->Heading();
    if (c.onStation) {
      EXPECT_NEAR(want, wing->Movement().desiredHeading, 1e-5f) << c.away;
      EXPECT_NEAR(lead->Speed(), wing->Movement().desiredSpeed, 1e-5f) << c.away;
    } else {
      // Steering back toward the station, west of it: the heading turns west of the leader's.
      EXPECT_LT(wrapPi(wing->Movement().desiredHeading - want), -0.01f) << c.away;
    }
  }
}

// A naval group off the coast sails its route: the lead passes its first waypoint (event 14) and
// turns for the second, both ships on the water every step, the wingman on its station.
TEST(NavalWorld, ANavalGroupSailsItsRouteWithItsWingmanOnStation) {
  FormationWorld w;
  w.StartFormations();
  double sx = 0, sy = 0;
  ASSERT_TRUE(findWater(w, &sx, &sy));
  GroundMissionClass r = w.PatrolPair(sx, sy - 1000.0);
  r.m_StartTime = 0.0f;
  w.AddWaypoint(r, sx, sy, 100.0f, 8.0f);
  w.AddWaypoint(r, sx + 1000.0, sy, 100.0f, 8.0f);
  const int group = w.CreateGroup(r);
  FormationGroupClass* g = w.GroupOf(group);
  ASSERT_TRUE(g);
  const int lead = g->GetMemberID(0), wing = g->GetMemberID(1);
  double offWater = 0.0, worstStation = 0.0;
  int steps = 0;
  for (; steps < int(300.0f / kDt) && w.Events(14) < 1; ++steps) {
    w.Tick();
    for (int id : {lead, wing}) {
      const PositionClass p = w.PositionOf(id);
      offWater = std::max(offWater, std::fabs(p.z - w.ter->terGetWaterHeight(p.x, p.y)));
    }
    // On the straight leg north, once the pair has formed up: the station 40 m right, 80 m aft.
    const PositionClass l = w.PositionOf(lead), m = w.PositionOf(wing);
    if (steps * kDt > 60.0f) worstStation = std::max(worstStation, std::hypot(m.x - (l.x + 40.0), m.y - (l.y - 80.0)));
  }
  std::printf("  first waypoint after %.0f s, station error at most %.1f m, off the water %.3f m\n", steps * kDt, worstStation, offWater);
  ASSERT_EQ(1, w.Events(14)) << "the first waypoint passed within " << steps * kDt << " s";
  const PositionClass passed = w.PositionOf(lead);
  EXPECT_LT(std::hypot(passed.x - sx, passed.y - sy), 100.0 + 1.0);
  EXPECT_LT(offWater, 0.01) << "both ships on the water";
  EXPECT_LT(worstStation, 10.0) << "the wingman on its station";
  // On for the second: the lead turns east.
  w.Tick(int(30.0f / kDt));
  EXPECT_NEAR(1.5707964f, w.Object<ShipunitClass>(lead)->Heading(), 0.1f);
  EXPECT_GT(w.PositionOf(lead).x, sx + 100.0);
}

TEST(NavalWorld, ADestroyedShipSinksAndIsRemovedWithinItsSinkTimeButACarrierNeverSinks) {
  FormationWorld w;
  w.PatrolBoatVariant("Hetki", {{"SinkTime=15", "SinkTime=0"}, {"SinkTimeVariation=15", "SinkTimeVariation=0"}});
  w.StartFormations();
  double sx = 0, sy = 0;
  ASSERT_TRUE(findWater(w, &sx, &sy));
  ShipunitClass* boat = w.LoneShip("Vartiovene", sx, sy);
  ShipunitClass* carrier = w.LoneShip("Tukialus", sx + 800.0, sy);
  ShipunitClass* instant = w.LoneShip("Hetki", sx - 800.0, sy);
  ASSERT_TRUE(boat && carrier && carrier->Deck() && instant);
  const int boatId = boat->GetID(), carrierId = carrier->GetID(), instantId = instant->GetID();
  const double instantZ = instant->Position().z;
  const float sinkTime = boat->Type()->sinkTime, variation = boat->Type()->sinkTimeVariation;
  for (int id : {boatId, carrierId, instantId}) w.Interface<ObjectDamageClass>(id, OBJECT_KIND_DAMAGE)->MarkRemoved();
  w.Tick();
  // No sink time at all: gone on its first sinking step, from where it floated, with no rate of 1/0.
  if (ShipunitClass* b = w.Object<ShipunitClass>(instantId)) {
    EXPECT_NEAR(instantZ, b->Position().z, 0.01);
  }
  w.Tick();
  EXPECT_FALSE(w.Object<ShipunitClass>(instantId) && w.Object<ShipunitClass>(instantId)->IsActive());
  ASSERT_TRUE(w.Object<ShipunitClass>(boatId)->IsSinking());
  const double z0 = w.Object<ShipunitClass>(boatId)->Position().z;
  float t = 0.0f, gone = -1.0f;
  double deepest = z0;
  while (t < sinkTime + variation + 2.0f && gone < 0.0f) {
    w.Tick();
    t += kDt;
    if (auto* b = w.Object<ShipunitClass>(boatId); b && b->IsActive()) {
      EXPECT_EQ(DAMAGE_DESTROYED, w.DamageState(boatId));
      deepest = std::min(deepest, b->Position().z);
    } else {
      gone = t;
    }
  }
  EXPECT_GE(gone, sinkTime - kDt);
  EXPECT_LE(gone, sinkTime + variation + kDt);
  EXPECT_LT(deepest, z0 - 1.0);
  ShipunitClass* c = w.Object<ShipunitClass>(carrierId);
  ASSERT_TRUE(c && c->IsActive());
  EXPECT_FALSE(c->IsSinking());
  EXPECT_LT(w.DamageState(carrierId), DAMAGE_DESTROYED);
}

TEST(NavalWorld, ACarrierIsADeckForTheWorldAndServesItsCatapultsAndCables) {
  FormationWorld w;
  w.StartFormations();
  double sx = 0, sy = 0;
  ASSERT_TRUE(findWater(w, &sx, &sy));
  ShipunitClass* carrier = w.LoneShip("Tukialus", sx, sy);
  ASSERT_TRUE(carrier && carrier->Deck());
  const int id = carrier->GetID();
  const double deck = carrier->Position().z + 20.0;
  // The world asks the deck first over it, the water elsewhere; the deck's normal is the ship's up axis.
  EXPECT_NEAR(deck, w.wld->wldGetGroundHeight(sx, sy + 50.0), 0.01);
  VectorClass normal{};
  EXPECT_NEAR(deck, w.wld->wldGetGroundHeightEx(sx, sy + 50.0, &normal), 0.01);
  EXPECT_NEAR(carrier->Body().orientation.row[2].z, normal.z, 1e-6f);
  EXPECT_NEAR(w.ter->terGetHeight(sx + 300.0, sy), w.wld->wldGetGroundHeight(sx + 300.0, sy), 0.01);
  EXPECT_EQ(1, w.wld->wldIsOverHeightProvider(sx, sy));
  EXPECT_FLOAT_EQ(20.84f, w.wld->wldGetMaxProviderHeight());

  auto order = [&](int code, void* data) {
    return w.Interface<ObjectOrdersClass>(id, OBJECT_KIND_ORDERS)->GiveOrder(code, 0, reinterpret_cast<intptr_t>(data));
  };
  int count = 0, first = 0, second = 0, third = 0;
  EXPECT_EQ(1, order(SHIP_CMD_FREE_CATAPULTS, &count));
  EXPECT_EQ(2, count);
  EXPECT_EQ(1, order(SHIP_CMD_RESERVE_CATAPULT, &first));
  EXPECT_EQ(1, order(SHIP_CMD_RESERVE_CATAPULT, &second));
  EXPECT_NE(first, second);
  EXPECT_EQ(0, order(SHIP_CMD_RESERVE_CATAPULT, &third));
  EXPECT_EQ(1, order(SHIP_CMD_RELEASE_CATAPULT, &first));
  EXPECT_EQ(1, order(SHIP_CMD_RESERVE_CATAPULT, &third));
  EXPECT_EQ(first, third);
  // Null data answers 0.
  EXPECT_EQ(0, order(SHIP_CMD_RESERVE_CATAPULT, nullptr));
  EXPECT_EQ(0, order(SHIP_CMD_LAND_HEADING, nullptr));

  // A hook between the ends of cable 2 (80 m aft): caught just above the deck, not 0.3 m up.
  struct Hook {
    double above;
    int answer, cable;
  } hooks[] = {{0.3, 0, 77}, {0.1, 1, 2}};
  for (const Hook& h : hooks) {
    PositionClass at{};
    carrier->Body().BodyToWorldPoint(at, {0.0f, -80.5f, 20.0f});
    ShipCableRecord r{77, {at.x, at.y, deck + h.above}};
    EXPECT_EQ(h.answer, order(SHIP_CMD_CATCH_HOOK, &r)) << h.above;
    EXPECT_EQ(h.cable, r.cableId) << h.above;
  }
  // Low over the deck but clear of every cable: no catch, and the id is left alone.
  PositionClass bow{};
  carrier->Body().BodyToWorldPoint(bow, {0.0f, 100.0f, 20.0f});
  ShipCableRecord none{55, {bow.x, bow.y, deck + 0.1}};
  EXPECT_EQ(0, order(SHIP_CMD_CATCH_HOOK, &none));
  EXPECT_EQ(55, none.cableId);
}

TEST(NavalWorld, TwoFlightsBusyAndOneFreeLeaveTheCarrierHeadingIntoTheWind) {
  FormationWorld w;
  w.StartFormations();
  double sx = 0, sy = 0;
  ASSERT_TRUE(findWater(w, &sx, &sy));
  GroundMissionClass r = w.Group("Laivue", "Tukialus", 1, sx, sy, GROUP_SHIP);
  w.AddWaypoint(r, sx, sy + 8000.0, 200.0f, 10.0f);
  int group = w.CreateGroup(r);
  w.Tick(100);
  const int id = w.GroupOf(group)->GetMemberID(0);
  auto* carrier = w.Object<ShipunitClass>(id);
  ASSERT_TRUE(carrier);
  EXPECT_NEAR(0.0f, carrier->Movement().desiredHeading, 1e-3f);  // north along the route
  auto* orders = w.Interface<ObjectOrdersClass>(id, OBJECT_KIND_ORDERS);
  int busy = 1, free = 0;
  EXPECT_EQ(1, orders->GiveOrder(SHIP_CMD_DECK_BUSY, 0, reinterpret_cast<intptr_t>(&busy)));
  EXPECT_EQ(1, orders->GiveOrder(SHIP_CMD_DECK_BUSY, 0, reinterpret_cast<intptr_t>(&busy)));
  EXPECT_EQ(1, orders->GiveOrder(SHIP_CMD_DECK_BUSY, 0, reinterpret_cast<intptr_t>(&free)));
  EXPECT_EQ(1, carrier->ShipAI().DeckBusy());
  w.Tick(100);
  const float intoWind = carrier->ShipAI().IntoWindHeading();
  EXPECT_NEAR(w.env->envGetWindDirection() + 3.1415927f, intoWind, 1e-5f);
  EXPECT_NEAR(0.0f, wrapPi(carrier->Movement().desiredHeading - intoWind), 1e-4f);
  float heading = 0.0f;
  EXPECT_EQ(1, orders->GiveOrder(SHIP_CMD_LAND_HEADING, 0, reinterpret_cast<intptr_t>(&heading)));
  EXPECT_NEAR(intoWind + carrier->Deck()->Data().landDeckAngle, heading, 1e-5f);
}

// Tanks see and shoot ground targets: a column of the sample tank 30 m apart takes its own for no
// enemies (one side, by the mission's sides) and drives its route from its start time, every tank
// still there, the column closed up behind the lead on the route's line.
TEST(ConvoyWorld, AColumnOfTanksDrivesItsRouteWithoutTakingItsOwnForEnemies) {
  FormationWorld w;
  w.StartFormations();
  GroundMissionClass r = w.Group("Tanks", "Rynnakko", 3, kLandX, kLandY, GROUP_MOBILE);
  for (int i = 0; i < 3; ++i) r.m_Objects[i].position[1] = kLandY - 30.0 * i;
  r.m_StartTime = 0.0f;
  w.AddWaypoint(r, kLandX, kLandY + 300.0, 30.0f, 8.0f);
  w.AddWaypoint(r, kLandX, kLandY + 600.0, 30.0f, 8.0f);
  FormationGroupClass* group = w.GroupOf(w.CreateGroup(r));
  ASSERT_TRUE(group);
  ASSERT_EQ(3, group->GetMemberCount());
  std::vector<int> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(group->GetMemberID(i));
  w.Tick(int(45.0f / kDt));
  EXPECT_EQ(1, w.Events(13));
  EXPECT_EQ(0, w.Events(16)) << "no tank reports another as an enemy";
  EXPECT_EQ(1, w.Events(14)) << "the lead passed the first waypoint";
  double previous = 1e9;
  for (int id : ids) {
    EXPECT_EQ(0, w.DamageState(id)) << id;
    PositionClass p = w.PositionOf(id);
    EXPECT_NEAR(kLandX, p.x, 2.0) << "on the route's line, tank " << id;
    EXPECT_LT(p.y, previous) << "behind the one ahead, tank " << id;
    EXPECT_GT(p.y, kLandY + 250.0) << "tank " << id;
    previous = p.y;
  }
}
