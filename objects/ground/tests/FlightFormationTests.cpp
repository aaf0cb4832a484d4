// Flights of the sample jet made by the real Echelon module in the aircraft's flight harness (the
// real Jetbody, Entityhub, Globe, Landscape and Skyworks). The mission manager is the test's own:
// it creates the aircraft through the object manager, keeps the mission time and answers the
// formation table. The tests check what the formation does (names, leaders, stations, the air
// start's placing, lead take-over, launch order).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FlightFormation.h"
#include "FlightHarness.h"
#include "JetbodyClass.h"
#include "NullFakes.h"
#include "SidesMission.h"
#include "TestbodyProbe.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"
#include "interfaces/wld.h"
#include "interfaces/missiondata.h"
#include "interfaces/ter.h"

namespace {

constexpr double kX = 21000.0, kY = 12000.0;

class FlightMSN final : public NullMSN {
 public:
  int msnCreateObject(int classId, int groupId, void* record) override {
    return obj ? obj->objCreateObject(classId, groupId, record) : -1;
  }
  float msnGetMissionTime() override { return time; }
  int msnGetPlayerObjectId() override { return -1; }
  int msnAddEventLogEntry(const MissionEventRecord* r) override {
    events.push_back(*r);
    return int(events.size()) - 1;
  }
  void msnGetFormationOffset(int f, int n, const int16_t*, float out[3]) override {
    out[0] = out[1] = out[2] = 0.0f;
    if (f != 0 || n < 0 || n >= int(offsets.size())) return;
    for (int k = 0; k < 3; ++k) out[k] = offsets[size_t(n)][size_t(k)];
  }
  int msnGetFormationSize(int f, int level) override { return f == 0 && level >= 0 && level < 3 ? sizes[level] : 1; }
  const int16_t* msnGetFormationPosition(int f, int n) override {
    return f == 0 && n >= 0 && n < int(positions.size()) ? positions[size_t(n)].data() : nullptr;
  }
  // Two sides by the FRIENDLY and ENEMY flags: a flight's own aircraft are no targets to it.
  int msnGetObjectOpposingSide(BaseObjectClass* o) override { return sides.msnGetObjectOpposingSide(o); }
  int msnGetRelation(BaseObjectClass* a, BaseObjectClass* b) override { return sides.msnGetRelation(a, b); }
  int msnGetRelationById(int a, int b) override { return sides.msnGetRelationById(a, b); }
  int msnGetRelationToPlayer(BaseObjectClass* o) override { return sides.msnGetRelationToPlayer(o); }
  int msnGetRelationToPlayerById(int id) override { return sides.msnGetRelationToPlayerById(id); }
  // The objective's answers as the mission manager gives them: its targets, and the entry's status.
  int msnIsObjectiveTarget(int id, int entry) override {
    askedEntry = entry;
    return std::find(objectiveTargets.begin(), objectiveTargets.end(), id) != objectiveTargets.end();
  }
  MissionStatusClass** msnGetMissionStatus(MissionStatusClass** out) override {
    if (out) *out = status;
    return out;
  }
  std::vector<int> objectiveTargets;
  MissionStatusClass* status = nullptr;
  int askedEntry = -1;
  OBJInterface* obj = nullptr;
  SidesMission sides;
  float time = 0.0f;
  std::vector<MissionEventRecord> events;
  // A finger four: two elements of two.
  std::vector<std::array<int16_t, 4>> positions = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}};
  std::vector<std::array<float, 3>> offsets = {{0, 0, 0}, {40, -40, 0}, {-80, -60, 0}, {-120, -100, 10}};
  int sizes[3] = {4, 2, 1};
};

class FlightWorld {
 public:
  explicit FlightWorld(std::vector<std::string> modules = {}, std::vector<HarnessAircraft> aircraft = {},
                       std::vector<std::string> testModules = {}) {
    HarnessOptions o;
    o.testModules = std::move(testModules);
    o.extraAircraft = std::move(aircraft);
    o.modules = {"Echelon.dll"};
    o.modules.insert(o.modules.end(), modules.begin(), modules.end());
    o.interfaces = {{"MSN", static_cast<MSNInterface*>(&msn)}};
    started = h.Start(o);
    msn.obj = msn.sides.obj = h.Obj();
    if (started) {
      msn.sides.friendly = h.Obj()->objGetNamedValue("FRIENDLY");
      msn.sides.enemy = h.Obj()->objGetNamedValue("ENEMY");
    }
  }
  int TiiraIndex(const char* folder = "Tiira") {
    void* list = nullptr;
    h.Obj()->objGetTypeList(h.Obj()->objGetClassID("Jetbody"), &list);
    return list ? static_cast<JetbodyTypeListClass*>(list)->FindIndex(folder) : -1;
  }
  // A flight of four Tiiras named Hawk at (kX, kY), 3000 m up unless on the ground.
  AircraftMissionClass Flight(int flags, const char* folder = "Tiira") {
    AircraftMissionClass r{};
    std::snprintf(r.m_Name, sizeof r.m_Name, "Hawk");
    r.m_Size = 4;
    r.m_Formation = 0;
    r.m_CallsignNumber = 1;
    r.m_MissionType = MISSION_CAP;
    r.m_Flags = flags;
    r.m_Position = {kX, kY, 3000.0};
    const int type = TiiraIndex(folder);
    for (int i = 0; i < MISSION_UNITS; ++i) r.m_Aircraft[i].typeIndex = -1;
    for (int i = 0; i < 4; ++i) {
      MissionAircraftEntry& e = r.m_Aircraft[i];
      e.typeIndex = type;
      e.position[0] = kX - 30.0 * i;
      e.position[1] = kY - 30.0 * i;
      e.position[2] = 3000.0;
      e.forwardSpeed = (flags & FLIGHT_START_ON_GROUND) ? 0.0f : 150.0f;
      e.fuelPercent = e.ammoPercent = 100;
      e.flags = h.Obj()->objGetNamedValue("AIR") | msn.sides.friendly;
    }
    AddWaypoint(r, kX, kY + 20000.0, 3000.0, WAYPOINT_PLAIN, 150.0f);
    AddWaypoint(r, kX + 20000.0, kY + 20000.0, 3000.0, WAYPOINT_PLAIN, 150.0f);
    return r;
  }
  // The four parked on the carrier at, one behind the other down its deck.
  AircraftMissionClass DeckFlight(const PositionClass& at) {
    AircraftMissionClass r = Flight(int(FLIGHT_START_ON_GROUND) | int(FLIGHT_CARRIER_BASED));
    r.m_Position = {at.x, at.y, 0.0};
    for (int i = 0; i < 4; ++i) {
      r.m_Aircraft[i].position[0] = at.x;
      r.m_Aircraft[i].position[1] = at.y - 20.0 * i;
    }
    return r;
  }
  static void AddWaypoint(AircraftMissionClass& r, double x, double y, double z, int type, float speed) {
    MissionWaypointClass& w = r.m_Waypoints[r.m_WaypointCount++];
    w.m_Type = static_cast<int16_t>(type);
    w.m_Goto = -1;
    w.m_Position = {x, y, z};
    w.m_Size = 500.0f;
    w.m_Speed = speed;
  }
  int Create(AircraftMissionClass& r) {
    return h.Obj()->objCreateObject(h.Obj()->objGetClassID("Echelon"), h.Obj()->objGetGroupID("EchelonGroup"), &r);
  }
  // A lone carrier of the sample type on the sea west of the coast, made by Marchline; its id.
  int Carrier(double x, double y) {
    void* list = nullptr;
    h.Obj()->objGetTypeList(h.Obj()->objGetClassID("Landunit"), &list);
    GroundMissionClass g{};
    std::snprintf(g.m_Name, sizeof g.m_Name, "Laivue");
    g.m_Size = 1;
    g.m_Formation = -1;
    g.m_Flags = GROUP_SHIP;
    g.m_Position = {x, y, 0.0};
    for (int i = 0; i < MISSION_UNITS; ++i) g.m_Objects[i].typeIndex = -1;
    g.m_Objects[0].typeIndex = list ? static_cast<LandunitTypeListClass*>(list)->FindIndex("Tukialus") : -1;
    g.m_Objects[0].textureSet = -1;
    g.m_Objects[0].position[0] = x;
    g.m_Objects[0].position[1] = y;
    g.m_Objects[0].flags = h.Obj()->objGetNamedValue("GROUND");
    m_Groups.push_back(g);
    const int group =
        h.Obj()->objCreateObject(h.Obj()->objGetClassID("Marchline"), h.Obj()->objGetGroupID("MarchlineGroup"), &m_Groups.back());
    Tick();
    auto* members = group == -1 ? nullptr : Interface<FormationGroupClass>(group, OBJECT_KIND_FORMATION);
    return members ? members->GetMemberID(0) : -1;
  }
  FlightFormationClass* Formation(int id) { return static_cast<FlightFormationClass*>(h.Obj()->objGetObject(id)); }
  template <class T>
  T* Interface(int id, int kind) {
    void* p = nullptr;
    h.Obj()->objGetObjectInterface(id, kind, &p);
    return static_cast<T*>(p);
  }
  int Member(int flight, int i) { return Interface<FormationGroupClass>(flight, OBJECT_KIND_FORMATION)->GetMemberID(i); }
  std::string NameOf(int id) {
    auto* info = Interface<ObjectInfoClass>(id, OBJECT_KIND_INFO);
    return info && info->GetTypeName() ? info->GetTypeName() : "";
  }
  int LeaderOf(int id) { return Interface<ObjectOrdersClass>(id, OBJECT_KIND_ORDERS)->GetLinkedObjectID(); }
  PositionClass PositionOf(int id) {
    PositionClass p{};
    Interface<ObjectMotionClass>(id, OBJECT_KIND_MOTION)->GetPosition(&p);
    return p;
  }
  void Tick(int times = 1) {
    for (int i = 0; i < times; ++i) {
      msn.time += h.StepTime();
      h.Step(1);
      h.Obj()->objEndFrame();
    }
  }

  FlightMSN msn;
  FlightHarness h;
  std::deque<GroundMissionClass> m_Groups;  // the groups keep their records
  bool started = false;
};

}  // namespace

TEST(FlightFormation, AFlightOfFourIsNamedLedAndPlacedOnItsStations) {
  FlightWorld w;
  ASSERT_TRUE(w.started) << w.h.Error();
  ASSERT_NE(-1, w.TiiraIndex());
  AircraftMissionClass r = w.Flight(0);
  const int flight = w.Create(r);
  ASSERT_NE(-1, flight);
  int ids[4];
  for (int i = 0; i < 4; ++i) ids[i] = w.Member(flight, i);
  const char* names[4] = {"Hawk 11", "Hawk 12", "Hawk 21", "Hawk 22"};
  // Section size 1: each aircraft leads a section; the wingmen follow their element lead and the
  // second element lead follows the flight lead.
  const int leaders[4] = {-1, ids[0], ids[0], ids[2]};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(names[i], w.NameOf(ids[i])) << i;
    EXPECT_EQ(leaders[i], w.LeaderOf(ids[i])) << i;
  }
  // Without a callsign number every aircraft has the flight's name.
  AircraftMissionClass plain = w.Flight(0);
  plain.m_CallsignNumber = -1;
  const int second = w.Create(plain);
  EXPECT_EQ("Hawk", w.NameOf(w.Member(second, 3)));

  // The air start puts each aircraft on its station from the lead toward the first waypoint
  // (due north): right is +x, forward +y.
  w.Tick();
  ASSERT_EQ(1, w.Interface<ObjectOrdersClass>(flight, OBJECT_KIND_ORDERS)->GiveOrder(2, 0, 0));
  const PositionClass lead = w.PositionOf(ids[0]);
  for (int i = 1; i < 4; ++i) {
    PositionClass p = w.PositionOf(ids[i]);
    const auto& o = w.msn.offsets[size_t(i)];
    EXPECT_NEAR(lead.x + o[0], p.x, 0.01) << i;
    EXPECT_NEAR(lead.y + o[1], p.y, 0.01) << i;
    EXPECT_NEAR(lead.z + o[2], p.z, 0.01) << i;
  }
  EXPECT_EQ(1, w.Formation(flight)->AllAirborne());
}

// The pilots ask the flight for its mission type (by which they choose how to fight) and their
// leader for its target (which they leave to it).
TEST(FlightFormation, ItsAircraftReadTheFlightsMissionTypeAndTheirLeadersTarget) {
  FlightWorld w;
  ASSERT_TRUE(w.started) << w.h.Error();
  std::deque<AircraftMissionClass> records;  // the flights keep their records
  for (const int type : {int(MISSION_CAP), int(MISSION_STRIKE), int(MISSION_SEAD)}) {
    SCOPED_TRACE(type);
    AircraftMissionClass& r = records.emplace_back(w.Flight(0));
    r.m_MissionType = static_cast<int16_t>(type);
    const int flight = w.Create(r);
    ASSERT_NE(-1, flight);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(type, w.h.Aircraft(w.Member(flight, i))->Pilot().GetFlightMissionType()) << i;
  }
  const int flight = w.Create(records.emplace_back(w.Flight(0)));
  int ids[4];
  for (int i = 0; i < 4; ++i) ids[i] = w.Member(flight, i);
  w.Tick();
  ASSERT_EQ(ids[0], w.LeaderOf(ids[1]));
  // The lead's target is taken for its wingman; another is free.
  ASSERT_EQ(1, w.h.Aircraft(ids[0])->Pilot().SetTarget(ids[3]));
  ASSERT_EQ(ids[3], w.Interface<ObjectOrdersClass>(ids[0], OBJECT_KIND_ORDERS)->GetTargetID());
  AircraftAIClass& wingman = w.h.Aircraft(ids[1])->Pilot();
  EXPECT_EQ(0, wingman.IsTargetFree(ids[3]));
  EXPECT_EQ(1, wingman.IsTargetFree(ids[2]));
}

// A fighter flight at an objective point has arrived once its objective is decided, or when its
// first present member says it has (its info state 71); the radius alone does not count. No
// aircraft data sets that state, so a test body answers it in the lead's place.
TEST(FlightFormation, AtAnObjectivePointTheFirstMembersAnswerDecidesArrival) {
  FlightWorld w({}, {}, {"Testbody"});
  ASSERT_TRUE(w.started) << w.h.Error();
  AircraftMissionClass r = w.Flight(0);
  r.m_Waypoints[0].m_Type = WAYPOINT_OBJECTIVE_POINT;
  const int flight = w.Create(r);
  ASSERT_NE(-1, flight);
  auto* orders = w.Interface<ObjectOrdersClass>(flight, OBJECT_KIND_ORDERS);
  const PositionClass on = r.m_Waypoints[0].m_Position, off = {on.x + 5000.0, on.y, on.z};
  EXPECT_EQ(0, orders->IsAtWaypoint(0, &on)) << "on the point, but the aircraft says no";
  EXPECT_EQ(1, orders->IsAtWaypoint(1, &r.m_Waypoints[1].m_Position)) << "a plain waypoint: the radius";

  TestbodyRecord b{};
  b.components = 1;
  b.stopped = 1;
  b.flags = w.h.Obj()->objGetNamedValue("AIR") | w.msn.sides.friendly;
  b.position[0] = off.x, b.position[1] = off.y, b.position[2] = off.z;
  b.stateId = ACFT_STATE_POINTER_SET;
  b.stateAnswer = 1;
  OBJInterface* obj = w.h.Obj();
  const int body = obj->objCreateObject(obj->objGetClassID("Testbody"), obj->objGetGroupID("AircraftGroup"), &b);
  ASSERT_NE(-1, body);
  w.Interface<FormationGroupClass>(flight, OBJECT_KIND_FORMATION)->SetMemberID(0, body);
  EXPECT_EQ(1, orders->IsAtWaypoint(0, &off)) << "far off, but the first member says yes";
}

TEST(FlightFormation, ALeadThatCannotLeadIsReplacedByTheNextAndItsFollowersReform) {
  FlightWorld w;
  ASSERT_TRUE(w.started) << w.h.Error();
  AircraftMissionClass r = w.Flight(0);
  const int flight = w.Create(r);
  int ids[4];
  for (int i = 0; i < 4; ++i) ids[i] = w.Member(flight, i);
  // Order 79 (re-form) makes a pilot think at once: its timer is set past the period, so after
  // the step it holds the period + 1 s (not yet updated) or 1 s + dt (thought since).
  const float dt = w.h.StepTime();
  auto reformed = [&](int i) {
    const AircraftAIClass& ai = w.h.Aircraft(ids[i])->Pilot();
    const float t = ai.ThinkTimer(), p = ai.ThinkPeriod();
    return std::fabs(t - (p + 1.0f)) < 1e-4f || std::fabs(t - (1.0f + dt)) < 1e-4f;
  };
  // The flight settles on its route first (a lead taking up its order has its wingmen think too).
  w.Tick(int(3.0f / dt));
  EXPECT_EQ(ids[0], w.Formation(flight)->LeaderID());
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(reformed(i)) << "a step without a take-over, aircraft " << i;
  // Heavy damage takes the lead even from a live aircraft.
  w.Interface<ObjectDamageClass>(ids[0], OBJECT_KIND_DAMAGE)->SetDamageState(DAMAGE_HEAVY);
  w.Tick();
  EXPECT_EQ(ids[1], w.Formation(flight)->LeaderID());
  EXPECT_EQ(-1, w.LeaderOf(ids[1]));
  EXPECT_EQ(ids[1], w.LeaderOf(ids[2]));
  EXPECT_EQ(ids[2], w.LeaderOf(ids[3]));
  // The new lead and the wingman that changed leaders are told to re-form; the second element's
  // wingman keeps its leader and its own think cycle.
  EXPECT_TRUE(reformed(1)) << "the new lead";
  EXPECT_TRUE(reformed(2)) << "the wingman of the old lead";
  EXPECT_FALSE(reformed(3)) << "the second element's wingman";
}

TEST(FlightFormation, ARunwayStartLaunchesTheNextAt250MetresAndTaxisTheRestUpAt50) {
  FlightWorld w;
  ASSERT_TRUE(w.started) << w.h.Error();
  AircraftMissionClass r = w.Flight(FLIGHT_START_ON_GROUND);
  const int flight = w.Create(r);
  const int lead = w.Member(flight, 0);
  FlightFormationClass* f = w.Formation(flight);
  w.Tick();
  const PositionClass start{r.m_Aircraft[0].position[0], r.m_Aircraft[0].position[1], r.m_Aircraft[0].position[2]};
  struct Case {
    double metres;
    int launchIndex;
  } cases[] = {{40.0, 0}, {60.0, 0}, {240.0, 0}, {260.0, 1}};
  for (const Case& c : cases) {
    PositionClass at{start.x, start.y + c.metres, start.z};
    w.Interface<ObjectMotionClass>(lead, OBJECT_KIND_MOTION)->SetPosition(&at);
    w.Tick();
    EXPECT_EQ(c.launchIndex, f->LaunchIndex()) << c.metres;
  }
}

TEST(FlightFormation, ATimedStartSendsTheSecondAfterTenSecondsAndEachNextAfterOne) {
  FlightWorld w;
  ASSERT_TRUE(w.started) << w.h.Error();
  AircraftMissionClass r = w.Flight(int(FLIGHT_START_ON_GROUND) | int(FLIGHT_TIMED_LAUNCH));
  const int flight = w.Create(r);
  FlightFormationClass* f = w.Formation(flight);
  const float dt = w.h.StepTime();
  std::vector<float> launched;
  int last = 0;
  for (float t = 0.0f; t < 15.0f; t += dt) {
    w.Tick();
    if (f->LaunchIndex() != last) {
      last = f->LaunchIndex();
      launched.push_back(t);
    }
  }
  ASSERT_EQ(3u, launched.size());
  EXPECT_NEAR(10.0f, launched[0], 2.0f * dt);
  EXPECT_NEAR(1.0f, launched[1] - launched[0], 2.0f * dt);
  EXPECT_NEAR(1.0f, launched[2] - launched[1], 2.0f * dt);
}

TEST(FlightFormation, LowWaypointsAreHeightsAboveTheGroundAndHighOnesAbsolute) {
  FlightWorld w;
  ASSERT_TRUE(w.started) << w.h.Error();
  struct Case {
    double above;  // the record's height less the ground's there
    bool raised;
  } cases[] = {{1500.0, true}, {1999.0, true}, {2001.0, false}, {2500.0, false}};
  AircraftMissionClass q = w.Flight(0);
  q.m_WaypointCount = 0;
  // Land east of the coast; no deck covers it, so the world's ground is the terrain's.
  const double gx = kX, gy = kY, g = w.h.Ter()->terGetHeight(gx, gy);
  for (const Case& c : cases) FlightWorld::AddWaypoint(q, gx, gy, g + c.above, WAYPOINT_PLAIN, 150.0f);
  const int flight = w.Create(q);
  const MissionWaypointClass* copy = w.Formation(flight)->Waypoints();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const double height = g + cases[i].above;
    EXPECT_NEAR(cases[i].raised ? height + g : height, copy[i].m_Position.z, 0.01) << cases[i].above;
  }
  // A parked flight has no route at all.
  AircraftMissionClass parked = w.Flight(FLIGHT_PARKED | FLIGHT_START_ON_GROUND);
  w.Create(parked);
  EXPECT_EQ(0, parked.m_WaypointCount);
}

TEST(FlightFormation, SpacingDoublesUpToFourAndHalvesDownToAHalf) {
  FlightWorld w;
  ASSERT_TRUE(w.started) << w.h.Error();
  AircraftMissionClass r = w.Flight(0);
  FlightFormationClass* f = w.Formation(w.Create(r));
  auto* orders = w.Interface<ObjectOrdersClass>(f->GetID(), OBJECT_KIND_ORDERS);
  struct Case {
    int order;
    float spacing;
  } cases[] = {{82, 2.0f}, {82, 4.0f}, {82, 4.0f}, {83, 2.0f}, {83, 1.0f}, {83, 0.5f}, {83, 0.5f}};
  for (const Case& c : cases) {
    EXPECT_EQ(1, orders->GiveOrder(c.order, 0, 0));
    EXPECT_FLOAT_EQ(c.spacing, f->FlightSpacing()) << c.order;
  }
  // Element 1's wingman is re-sent its offset from its element lead, doubled.
  int element = 1;
  EXPECT_EQ(1, orders->GiveOrder(84, 0, reinterpret_cast<intptr_t>(&element)));
  EXPECT_FLOAT_EQ(2.0f, f->ElementSpacing(1));
  EXPECT_EQ(0, orders->GiveOrder(84, 0, 0));
}

// Order 55 (may this pilot engage that target?): before the objective is decided only the
// objective's own targets, as the mission manager answers for the flight's status entry; once
// it is decided, any target; never no target.
TEST(FlightFormation, OrderFiftyFiveAllowsOnlyTheObjectivesTargetsUntilTheObjectiveIsDecided) {
  FlightWorld w;
  ASSERT_TRUE(w.started) << w.h.Error();
  AircraftMissionClass r = w.Flight(0);
  r.m_StatusIndex = 1;
  const int flight = w.Create(r);
  ASSERT_NE(-1, flight);
  auto* orders = w.Interface<ObjectOrdersClass>(flight, OBJECT_KIND_ORDERS);
  MissionStatusEntry entries[2]{};
  MissionStatusClass status{};
  status.m_EntryCount = 2;
  status.m_Entries = entries;
  w.msn.status = &status;
  const int objective = 9001, other = 9002;
  w.msn.objectiveTargets = {objective};
  const int requester = w.Member(flight, 1);
  const struct Case {
    int target, decided, allowed;
  } cases[] = {{objective, 0, 1}, {other, 0, 0}, {-1, 0, 0}, {objective, 1, 1}, {other, 1, 1}, {-1, 1, 0}};
  for (const Case& c : cases) {
    entries[1].m_Status = static_cast<int16_t>(c.decided);
    int target = c.target;
    EXPECT_EQ(c.allowed, orders->GiveOrder(55, requester, reinterpret_cast<intptr_t>(&target)))
        << "target " << c.target << ", decided " << c.decided;
  }
  EXPECT_EQ(1, w.msn.askedEntry) << "asked for the flight's own entry";
  EXPECT_EQ(0, orders->GiveOrder(55, requester, 0)) << "no target given";
  w.msn.status = nullptr;
}

// A deck start: the flight finds the carrier under its start point, makes its deck busy (the
// carrier turns into the wind for it) and launches as many as the carrier has free catapults, the
// second 10 s after the first; the rest wait until a catapult is free again, after the
// first aircraft is airborne. The pilots are off: the test checks the flight's launch order.
TEST(FlightFormation, ADeckStartLaunchesOffTheCarriersTwoCatapultsTenSecondsApart) {
  FlightWorld w({"Landunit.dll", "Shipunit.dll", "Marchline.dll"});
  ASSERT_TRUE(w.started) << w.h.Error();
  const double cx = 12000.0, cy = 12000.0;  // open sea
  const int carrier = w.Carrier(cx, cy);
  ASSERT_NE(-1, carrier) << "the sample carrier";
  auto* deckOrders = w.Interface<ObjectOrdersClass>(carrier, OBJECT_KIND_ORDERS);
  int freeCatapults = 0;
  ASSERT_EQ(1, deckOrders->GiveOrder(SHIP_CMD_FREE_CATAPULTS, 0, reinterpret_cast<intptr_t>(&freeCatapults)));
  ASSERT_EQ(2, freeCatapults);
  const PositionClass at = w.PositionOf(carrier);
  AircraftMissionClass r = w.DeckFlight(at);
  const int flight = w.Create(r);
  ASSERT_NE(-1, flight);
  FlightFormationClass* f = w.Formation(flight);
  EXPECT_EQ(carrier, f->CarrierID());
  EXPECT_EQ(1, f->DeckBusy());
  EXPECT_EQ(2, f->Launchable()) << "one aircraft a free catapult";
  for (int i = 0; i < 4; ++i) {
    w.h.Aircraft(w.Member(flight, i))->Pilot().SetActive(0);
    // On the deck: the world's ground there is the carrier's, above the sea.
    EXPECT_GT(w.PositionOf(w.Member(flight, i)).z, 5.0) << i;
  }
  const float dt = w.h.StepTime();
  std::vector<float> launched;
  int last = 0;
  for (float t = 0.0f; t < 25.0f; t += dt) {
    w.Tick();
    if (f->LaunchIndex() != last) {
      last = f->LaunchIndex();
      launched.push_back(t);
    }
  }
  // Parked, they stand on the deck (the terrain under the carrier is the sea bed).
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(21.5, w.PositionOf(w.Member(flight, i)).z, 1.0) << i;
  // The two aircraft made on the deck hold the two catapults as their deck spots.
  EXPECT_EQ(0, deckOrders->GiveOrder(SHIP_CMD_FREE_CATAPULTS, 0, reinterpret_cast<intptr_t>(&freeCatapults)));
  ASSERT_EQ(1u, launched.size()) << "two catapults: the third waits";
  EXPECT_NEAR(10.0f, launched[0], 2.0f * dt);
  // The first is airborne and lets its catapult go (the port one, id 1, as the aircraft tell
  // the deck): the flight asks the deck again and sends the next after 10 s.
  int port = 1;
  ASSERT_EQ(1, deckOrders->GiveOrder(SHIP_CMD_RELEASE_CATAPULT, 0, reinterpret_cast<intptr_t>(&port)));
  auto* flightOrders = w.Interface<ObjectOrdersClass>(flight, OBJECT_KIND_ORDERS);
  flightOrders->GiveOrder(29, w.Member(flight, 0), 0);
  float waited = 0.0f;
  for (; waited < 12.0f && f->LaunchIndex() == 1; waited += dt) w.Tick();
  EXPECT_EQ(2, f->LaunchIndex());
  EXPECT_EQ(3, f->Launchable());
  EXPECT_NEAR(10.0f, waited, 2.0f * dt);
}

// In flight: the air-started four fly the flight's route (north 20 km, then east) with their
// pilots keeping station. The lead passes the first waypoint inside its radius and turns east.
// Each aircraft's error is measured as the pilots' own tests measure it: from the station behind
// its own leader (the formation table's offsets, the leader's less its own, turned by the
// leader's heading), once the wings have been level for 20 s; in the turn it is reported.
TEST(FlightFormation, TheFourKeepTheirStationsBehindTheirLeadersInFlight) {
  FlightWorld w;
  ASSERT_TRUE(w.started) << w.h.Error();
  AircraftMissionClass r = w.Flight(0);
  r.m_MissionType = MISSION_TRANSFER;
  const int flight = w.Create(r);
  int ids[4];
  for (int i = 0; i < 4; ++i) ids[i] = w.Member(flight, i);
  w.Tick();
  ASSERT_EQ(1, w.Interface<ObjectOrdersClass>(flight, OBJECT_KIND_ORDERS)->GiveOrder(2, 0, 0));
  auto indexOf = [&](int id) {
    for (int i = 0; i < 4; ++i)
      if (ids[i] == id) return i;
    return -1;
  };
  double sq[4] = {}, worst[4] = {}, turnWorst[4] = {};
  int count[4] = {};
  double level = 0, lastBank = 0, turning = 0, closest = 1e9;
  const float dt = w.h.StepTime();
  for (double t = 0; t < 180.0; t += dt) {
    w.Tick();
    const AircraftSample lead = w.h.Sample(ids[0]);
    closest = std::min(closest, std::hypot(lead.position.x - r.m_Waypoints[0].m_Position.x,
                                           lead.position.y - r.m_Waypoints[0].m_Position.y));
    if (std::fabs(lead.angles.z) > 0.0175f) lastBank = t;
    const bool inTurn = std::fabs(lead.angles.z) > 0.1745f;
    if (inTurn) turning += dt;
    if (t - lastBank <= 20.0 && !inTurn) continue;
    if (!inTurn) level += dt;
    for (int i = 1; i < 4; ++i) {
      const int j = indexOf(w.LeaderOf(ids[i]));
      ASSERT_GE(j, 0) << "aircraft " << i << " follows one of the flight";
      const AircraftSample L = w.h.Sample(ids[j]), a = w.h.Sample(ids[i]);
      const auto &oi = w.msn.offsets[size_t(i)], &oj = w.msn.offsets[size_t(j)];
      const double x = oi[0] - oj[0], y = oi[1] - oj[1], z = oi[2] - oj[2];
      const double sh = std::sin(L.angles.y), ch = std::cos(L.angles.y);
      const double ex = L.position.x + x * ch + y * sh - a.position.x, ey = L.position.y - x * sh + y * ch - a.position.y;
      const double ez = L.position.z + z - a.position.z, e = std::sqrt(ex * ex + ey * ey + ez * ez);
      if (inTurn) {
        turnWorst[i] = std::max(turnWorst[i], e);
        continue;
      }
      sq[i] += e * e;
      ++count[i];
      worst[i] = std::max(worst[i], e);
    }
  }
  EXPECT_LT(closest, r.m_Waypoints[0].m_Size) << "the lead passes the first waypoint";
  const AircraftSample end = w.h.Sample(ids[0]);
  const double toNext = std::atan2(r.m_Waypoints[1].m_Position.x - end.position.x, r.m_Waypoints[1].m_Position.y - end.position.y);
  EXPECT_NEAR(toNext, end.angles.y, 0.05) << "and flies for the second, east";
  EXPECT_GT(turning, 5.0);
  EXPECT_GT(level, 60.0);
  for (int i = 1; i < 4; ++i) {
    const double rms = std::sqrt(sq[i] / std::max(1, count[i]));
    std::printf("  %s: wings level %.0f s, station error rms %.2f m, worst %.2f m; in the turn (%.0f s) worst %.2f m\n",
                w.NameOf(ids[i]).c_str(), level, rms, worst[i], turning, turnWorst[i]);
    EXPECT_LT(rms, 5.0) << "aircraft " << i;
    EXPECT_LT(worst[i], 10.0) << "aircraft " << i;
  }
}

// Targets of an enemy flight handed out when the lead asks to share its own (order 53, the enemy
// flight being the objective of the CAP). The flight is one element of four in sections of two.
// With the lead's radio ("HasRadio", the lead value) a section shares its leader's target: the
// wingman is sent to join its section lead's attack (order 40) and takes no enemy, the second
// section's lead takes the next enemy (order 58). A lead without a radio hands each aircraft an
// enemy of its own.
TEST(FlightFormation, AnEnemyFlightIsHandedOutBySectionWhileTheLeadHasARadio) {
  std::ifstream in(KESH_RUN_DIR "/Objects/Aircraft/Tiira/TiiraData.ini", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string mute = text.str();
  const size_t at = mute.find("HasRadio=TRUE");
  ASSERT_NE(std::string::npos, at);
  mute.replace(at, 13, "HasRadio=FALSE");
  struct Case {
    const char* folder;
    int sectionsShare;
  } cases[] = {{"Tiira", 1}, {"Mute", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    FlightWorld w({}, {{"Mute", mute}});
    ASSERT_TRUE(w.started) << w.h.Error();
    ASSERT_NE(-1, w.TiiraIndex(c.folder));
    w.msn.sizes[1] = 4;  // element
    w.msn.sizes[2] = 2;  // section
    AircraftMissionClass own = w.Flight(0, c.folder);
    own.m_Objective = 3;
    // The enemy: four Tiiras 15 km north flying south, the flight the objective names.
    AircraftMissionClass enemy = w.Flight(0);
    std::snprintf(enemy.m_Name, sizeof enemy.m_Name, "Raven");
    enemy.m_Formation = -1;
    enemy.m_StatusIndex = 3;
    enemy.m_Position.y += 15000.0;
    for (int i = 0; i < 4; ++i) enemy.m_Aircraft[i].position[1] += 15000.0;
    enemy.m_WaypointCount = 0;
    for (int i = 0; i < 4; ++i) enemy.m_Aircraft[i].flags = w.h.Obj()->objGetNamedValue("AIR") | w.msn.sides.enemy;
    FlightWorld::AddWaypoint(enemy, kX, kY - 20000.0, 3000.0, WAYPOINT_PLAIN, 150.0f);
    const int flight = w.Create(own), raven = w.Create(enemy);
    ASSERT_NE(-1, flight);
    ASSERT_NE(-1, raven);
    w.Tick();
    for (int f : {flight, raven}) ASSERT_EQ(1, w.Interface<ObjectOrdersClass>(f, OBJECT_KIND_ORDERS)->GiveOrder(2, 0, 0));
    w.Tick(2);  // airborne: the flight reads its lead value
    int ids[4], enemies[4];
    for (int i = 0; i < 4; ++i) ids[i] = w.Member(flight, i), enemies[i] = w.Member(raven, i);
    auto target = [&](int i) { return w.Interface<ObjectOrdersClass>(ids[i], OBJECT_KIND_ORDERS)->GetTargetID(); };
    for (int i = 1; i < 4; ++i) ASSERT_EQ(-1, target(i)) << "no target before the hand-out, aircraft " << i;

    auto* orders = w.Interface<ObjectOrdersClass>(flight, OBJECT_KIND_ORDERS);
    int first = enemies[0];
    EXPECT_EQ(1, orders->GiveOrder(53, ids[0], reinterpret_cast<intptr_t>(&first))) << "the lead claims its own";
    if (c.sectionsShare) {
      EXPECT_EQ(-1, target(1)) << "the lead's wingman shares the lead's";
      EXPECT_EQ(enemies[1], target(2)) << "the second section's lead takes the next enemy";
      EXPECT_EQ(-1, target(3)) << "and its wingman shares it";
    } else {
      for (int i = 1; i < 4; ++i) EXPECT_EQ(enemies[i], target(i)) << "aircraft " << i;
    }
    // A wingman asking answers that it has no unit to share with.
    EXPECT_EQ(c.sectionsShare ? 0 : 1, orders->GiveOrder(53, ids[1], reinterpret_cast<intptr_t>(&first)));
  }
}

// A deck start with the pilots on: the flight launches its four off the carrier's two
// catapults, each pilot readies its catapult, is pushed along the stroke, leaves the deck's end
// flying and climbs out on its route; every catapult is given back. Measured per aircraft: the
// time it is launched, its speed off the deck, the lowest height above the sea afterwards, the
// height 30 s later and its heading against the carrier's launch heading.
TEST(FlightFormation, ADeckStartWithPilotsLaunchesAllFourOffTheCatapultsAndTheyClimbOut) {
  FlightWorld w({"Landunit.dll", "Shipunit.dll", "Marchline.dll"});
  ASSERT_TRUE(w.started) << w.h.Error();
  const int carrier = w.Carrier(12000.0, 12000.0);
  ASSERT_NE(-1, carrier);
  auto* deckOrders = w.Interface<ObjectOrdersClass>(carrier, OBJECT_KIND_ORDERS);
  const PositionClass at = w.PositionOf(carrier);
  AircraftMissionClass r = w.DeckFlight(at);
  r.m_Waypoints[0].m_Position = {at.x, at.y + 20000.0, 3000.0};
  const int flight = w.Create(r);
  ASSERT_NE(-1, flight);
  int ids[4];
  for (int i = 0; i < 4; ++i) ids[i] = w.Member(flight, i);

  struct Launch {
    double catapult = -1, off = -1, lowest = 1e9, heightLater = -1;
    float speedOff = 0, headingError = 0;
    int stateOff = -1;
  } launch[4];
  const float dt = w.h.StepTime();
  double t = 0;
  for (; t < 150.0; t += dt) {
    w.Tick();
    for (int i = 0; i < 4; ++i) {
      Launch& l = launch[i];
      JetbodyClass* a = w.h.Aircraft(ids[i]);
      ASSERT_NE(nullptr, a) << "aircraft " << i << " is gone at " << t << " s";
      const int state = a->Pilot().State();
      const AircraftSample s = w.h.Sample(ids[i]);
      if (state == STATE_CATAPULT && l.catapult < 0) l.catapult = t;
      if (l.catapult >= 0 && l.off < 0 && state != STATE_CATAPULT) {
        l.off = t;
        l.stateOff = state;
        l.speedOff = s.speed();
        ShipCatapultRecord port{};
        port.catapultId = 1;  // both of the sample carrier's catapults launch along its length
        deckOrders->GiveOrder(SHIP_CMD_CATAPULT_SHUTTLE, 0, reinterpret_cast<intptr_t>(&port));
        l.headingError = std::fabs(std::remainder(s.angles.y - port.launchHeading, 6.2831853f));
      }
      if (l.off >= 0) {
        l.lowest = std::min(l.lowest, s.position.z);
        if (l.heightLater < 0 && t - l.off >= 30.0) l.heightLater = s.position.z;
      }
      EXPECT_EQ(0, a->State().damageState) << "aircraft " << i << " at " << t << " s";
    }
    if (launch[3].heightLater >= 0) break;
  }
  for (int i = 0; i < 4; ++i) {
    const Launch& l = launch[i];
    std::printf("  %s: on the catapult at %.1f s, off the deck at %.1f s at %.1f m/s, heading off the launch "
                "heading %.2f deg, lowest %.1f m above the sea, %.0f m 30 s later\n",
                w.NameOf(ids[i]).c_str(), l.catapult, l.off, l.speedOff, l.headingError * 57.29578f, l.lowest,
                l.heightLater);
    ASSERT_GE(l.off, 0.0) << "aircraft " << i << " is launched";
    EXPECT_EQ(STATE_WAYPOINT, l.stateOff) << "off the catapult onto the route, " << i;
    EXPECT_GT(l.speedOff, 62.0f) << "above the stall speed, " << i;
    EXPECT_LT(l.headingError, 0.02f) << i;
    EXPECT_GT(l.lowest, 10.0) << "clear of the sea, " << i;
    EXPECT_GT(l.heightLater, l.lowest + 150.0) << "climbing, " << i;
  }
  EXPECT_LT(launch[0].catapult, launch[1].catapult);
  // Every catapult is given back once its aircraft is airborne.
  int freeCatapults = 0;
  w.Tick(int(5.0f / dt));
  EXPECT_EQ(1, deckOrders->GiveOrder(SHIP_CMD_FREE_CATAPULTS, 0, reinterpret_cast<intptr_t>(&freeCatapults)));
  EXPECT_EQ(2, freeCatapults);
}
