// The weapon stations on a stand-in aircraft with a weapon list the test fills: loads by
// station kind, the bad loadouts, bay doors, release bookkeeping and the selection's step, the
// jettison, tanks, the infrared seeker's tone and the cockpit sounds.
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "Ballistics.h"
#include "DamageData.h"
#include "NullModel.h"
#include "WeaponStandIn.h"
#include "interfaces/missiondata.h"
#include "systems/AircraftSystems.h"
#include "weapons/IrGrowlTone.h"
#include "weapons/WeaponStation.h"

using namespace weapontest;

namespace {

// Racks and stores are both created under kStoreClass, which is why the tests' object counts
// include the rack: three bombs on a rack count as 4 objects.
constexpr int kStoreClass = 11, kStoreGroup = 12;
// The values index FakeWeaponList::types and are what Load writes as store and rack numbers. TYPES
// is the record count, so a new record goes before it; the tests use 9 as a number outside the
// list and -1 for no rack.
enum { BOMB = 0, RACK = 1, HEATER = 2, TANK = 3, NOT_A_RACK = 4, RADAR = 5, TYPES = 6 };

// The list holds its records by value and leaves them public, so a test can give a record drag
// figures or a full name before it builds a station. Fields the constructor does not set stay
// zero, and tests that need them must fill them in.
class FakeWeaponList final : public RocketunitTypeListClass {
 public:
  FakeWeaponList() {
    auto name = [](WeaponTypeRecord& r, const char* n) { std::snprintf(r.name, sizeof r.name, "%s", n); };
    name(types[BOMB], "Bomb");
    types[BOMB].storeKind = STORE_UNGUIDED;
    types[BOMB].fullMass = 250;
    types[BOMB].length = 2;
    types[BOMB].diameter = 0.3f;
    types[BOMB].releaseInterval = 0.2f;
    types[BOMB].typeFlags = STORE_CLASS_GROUND;
    name(types[RACK], "Rack");
    types[RACK].storeKind = STORE_RACK;
    types[RACK].fullMass = 40;
    types[RACK].rack.positionCount = 3;
    // Two slots sit side by side 0.2 m down and the third hangs in the middle at 0.5 m. One slot
    // on each side of the centre is what lets the outside-only test lose exactly one of the three.
    // The copy needs the record's positions to be packed as three floats each.
    const float slots[3][3] = {{-0.3f, 0, -0.2f}, {0.3f, 0, -0.2f}, {0, 0, -0.5f}};
    std::memcpy(types[RACK].rack.positions, slots, sizeof slots);
    name(types[HEATER], "Heater");
    types[HEATER].storeKind = STORE_MISSILE;
    types[HEATER].fullMass = 90;
    types[HEATER].guidance.guidanceType = GUIDANCE_HEAT;
    types[HEATER].typeFlags = STORE_CLASS_AIR;
    name(types[TANK], "Tank");
    types[TANK].storeKind = STORE_DROP_TANK;
    types[TANK].fullMass = 100;
    types[TANK].tank.contentMass = 800;
    name(types[NOT_A_RACK], "Plank");
    types[NOT_A_RACK].storeKind = STORE_UNGUIDED;
    name(types[RADAR], "Radar");
    types[RADAR].storeKind = STORE_MISSILE;
    types[RADAR].guidance.guidanceType = GUIDANCE_ACTIVE_RADAR;
    types[RADAR].guidance.lockChance = 60;
    types[RADAR].guidance.maxRange = 20000;
  }
  int GetCount() override { return TYPES; }
  const char* GetFullName(int i) override { return GetName(i); }
  const char* GetName(int i) override { return i >= 0 && i < TYPES ? types[i].name : nullptr; }
  int FindIndex(const char*) override { return -1; }
  // The out pointer is written on failure too: an index outside 0..TYPES-1 gives null and a return
  // of 0. The cases with store or rack 9 depend on this.
  int GetType(int i, WeaponTypeRecord** out) override {
    *out = i >= 0 && i < TYPES ? &types[i] : nullptr;
    return *out != nullptr;
  }
  // Passing -1 makes a lookup by name miss each time and still sets the out pointer to null, so
  // stations can find their stores only by index.
  int FindType(const char*, WeaponTypeRecord** out) override { return GetType(-1, out); }
  const char* GetListPath() override { return ""; }
  void Reload() override {}
  // The answer comes from searchId and searchStrength, which the test sets, whatever the seeker
  // asks. Both outputs are written even when nothing is found; a searchId of -1, the default,
  // means no target.
  int FindSeekerTarget(BaseObjectClass*, int, const VectorClass*, int* id, int* chance) override {
    *id = searchId;
    *chance = searchStrength;
    return searchId >= 0;
  }
  int CheckSeekerTarget(BaseObjectClass*, int, int, int) override { return checkPasses; }
  void MarkUsed(int) override {}
  void LoadMarked() override {}
  void LoadForObject(MissileCreationRecord*) override {}
  WeaponTypeRecord types[TYPES] = {};
  int searchId = -1, searchStrength = 0, checkPasses = 0;
};

// The index counts from 0, so 0 to 31 are the valid stations and 32 is the first one refused. The
// attachment point is 2 m to the left, since negative x is left, and 0.6 m below the origin; a
// test for the right side overrides it with positive x.
void Station(WeaponStationDataClass& d, int index, int type = STATION_EXTERNAL) {
  d.type = SYS_WEAPON_STATION;
  d.stationIndex = static_cast<int16_t>(index);
  d.stationType = static_cast<int16_t>(type);
  d.attachmentPosition = {-2, 0, -0.6f};
  d.ejectVelocity = {0, 0, -3};
}

// Puts the weapon list, the store class and the system factory in place around each test. A
// station reads its loadout entry while it is constructed, so a test must call Load first and
// create the WeaponStationClass afterwards. The fixture object is new for each test, so changes to
// the weapon records do not carry over.
class StationTest : public WeaponTest {
 protected:
  void SetUp() override {
    WeaponTest::SetUp();
    g_ObjWorld.missileTypes = static_cast<RocketunitTypeListClass*>(&weapons);
    g_Jetbody.missileClass = kStoreClass;
    g_Jetbody.missileGroup = kStoreGroup;
    // The factory is a static member that outlives the test, so the old value is kept here and
    // TearDown puts it back; otherwise later tests in the same program would create their systems
    // through this one.
    savedFactory = SystemClass::s_Factory;
    SystemClass::s_Factory = acftCreateSystem;
  }
  void TearDown() override {
    SystemClass::s_Factory = savedFactory;
    WeaponTest::TearDown();
  }
  SystemClass::Factory savedFactory = nullptr;
  // Writes the entry as raw bytes at its place in the flight state's loadout block, the same
  // layout Entry reads back. Nothing checks the station number here, so it must lie within the
  // block.
  void Load(int station, int store, int rack, int count) {
    LoadoutStationClass e{store, rack, static_cast<int16_t>(count), 0};
    std::memcpy(a.flight.loadout + station * sizeof e, &e, sizeof e);
  }
  // Returns a copy of the entry as it is now. The station writes the placed count and the state
  // back to the loadout, so a call after construction or release shows the result and not what
  // Load asked for.
  LoadoutStationClass Entry(int station) const {
    LoadoutStationClass e;
    std::memcpy(&e, a.flight.loadout + station * sizeof e, sizeof e);
    return e;
  }
  FakeWeaponList weapons;
};

TEST_F(StationTest, LoadsByStationKindAndTheCountFollowsTheStoresPlaced) {
  // Two kinds of excess are treated differently. More stores than places are cut to what fits:
  // five on a rack of three leave 3, six in a bay of four leave 4. A request that is invalid as a
  // whole, such as a count of 32, an unknown store or a rack that is no rack, places nothing and
  // zeroes the entry.
  struct Case {
    const char* what;
    int stationType, store, rack, count, bayWeapons;
    int placed, objects;  // stores, and every object made (stores and rack)
    int entryCount, entryState;
  } cases[] = {
      {"one bomb", STATION_EXTERNAL, BOMB, -1, 1, 0, 1, 1, 1, 1},
      {"three on a rack of three", STATION_EXTERNAL, BOMB, RACK, 3, 0, 3, 4, 3, 1},
      {"five on a rack of three", STATION_EXTERNAL, BOMB, RACK, 5, 0, 3, 4, 3, 1},
      {"three without a rack place none", STATION_EXTERNAL, BOMB, -1, 3, 0, 0, 0, 0, 0},
      {"six in a bay of four", STATION_INTERNAL, BOMB, -1, 6, 4, 4, 4, 4, 1},
      {"a count of 32", STATION_EXTERNAL, BOMB, -1, 32, 0, 0, 0, 0, 0},
      {"a count of 0", STATION_EXTERNAL, BOMB, -1, 0, 0, 0, 0, 0, 0},
      {"a store not in the list", STATION_EXTERNAL, 9, -1, 1, 0, 0, 0, 0, 0},
      {"a rack not in the list", STATION_EXTERNAL, BOMB, 9, 2, 0, 0, 0, 0, 0},
      {"a rack that is no rack", STATION_EXTERNAL, BOMB, NOT_A_RACK, 2, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The creation record and the command state outlive the station, so both are cleared for each
    // case; otherwise objects and station states from the case before would be counted again.
    obj.created.clear();
    a.commands = AircraftCommandState();
    Load(4, c.store, c.rack, c.count);
    WeaponStationDataClass d;
    Station(d, 4, c.stationType);
    d.weaponCount = static_cast<int16_t>(c.bayWeapons);
    WeaponStationClass s(&d, &a.state);
    EXPECT_EQ(c.placed, s.GetStoreCount()) << c.what;
    EXPECT_EQ(c.objects, obj.Count(kStoreClass)) << c.what;
    EXPECT_EQ(c.entryCount, Entry(4).m_Quantity) << c.what;
    EXPECT_EQ(c.entryState, Entry(4).m_Value) << c.what;
    EXPECT_EQ(c.entryState, a.commands.stations[4].state) << c.what;
    if (!c.placed) {
      EXPECT_EQ(-1, s.GetNextStoreId()) << c.what << ": nothing to release";
    }
  }
  // A StationID outside 1..32 loads nothing.
  WeaponStationDataClass d;
  // Index 32 would be the 33rd station. No Load is needed, as the station has to be refused before
  // any store is made, and the log has to say why.
  Station(d, 32);
  obj.created.clear();
  WeaponStationClass outside(&d, &a.state);
  EXPECT_EQ(0, obj.Count(kStoreClass));
  EXPECT_TRUE(Logged("outside 1..32"));
}

TEST_F(StationTest, ARackOnTheRightIsMirroredAndLimitedToItsOutsideSlots) {
  Load(0, BOMB, RACK, 3);
  WeaponStationDataClass d;
  Station(d, 0);
  d.attachmentPosition = {2, 0, -0.6f};
  // On the right side the slots at x -0.3 and 0.3 trade roles, and the one facing the fuselage may
  // not be used. The middle slot at x 0 still counts as usable, so three bombs asked for become
  // two.
  d.flags |= STATION_RACK_OUTSIDE_ONLY;
  WeaponStationClass s(&d, &a.state);
  EXPECT_EQ(2, s.GetStoreCount()) << "the inside slot is skipped";
}

TEST_F(StationTest, BayDoorsTakeTwiceTheirOpenTimeAndGateTheRelease) {
  Load(1, BOMB, -1, 2);
  WeaponStationDataClass d;
  Station(d, 1, STATION_INTERNAL);
  d.weaponCount = 2;
  d.bombBayOpenTime = 2.0f;
  d.bombBayCloseTime = 1.0f;
  d.weaponPositions[0] = {0, 1, -0.5f};
  d.weaponPositions[1] = {0, -1, -0.5f};
  d.bombBayAnimationIndex = 2;
  WeaponStationClass s(&d, &a.state);
  ASSERT_EQ(2, s.GetStoreCount());
  a.selected = 1;
  a.state.status |= STATUS_PLAYER;
  // The release is requested before the doors have moved and stays pending through the whole
  // opening. It takes effect only once the station is selected, the bay is ordered open and the
  // door position has reached its end.
  a.flight.flags |= FLIGHT_BOMB_BAY | FLIGHT_RELEASE_HELD;
  // With an open time of 2 s the position needs 4 s to run from 0 to 2. Rounding matters because
  // the float division may land just under the whole number of steps, and a plain cast would then
  // lose one.
  const int steps = int(std::lround(4.0f / kDt));
  // Stopping two steps short keeps accumulated float error from finishing the opening early. The
  // four steps after the check then run past the end, which also shows that the position is held
  // at 2.
  for (int i = 0; i < steps - 2; ++i) s.Update();
  EXPECT_EQ(2, s.GetStoreCount()) << "nothing leaves before the doors are fully open";
  EXPECT_LT(s.GetDoorPosition(), 2.0f);
  // The position is still a little under 2 here, yet the animation already reads 1: it is limited
  // to 1 and not scaled from the 0..2 range, so the doors look fully open before a store may
  // leave.
  s.UpdateModel();
  EXPECT_FLOAT_EQ(1.0f, a.state.animationPositions[2]) << "the animation shows 0..1";
  for (int i = 0; i < 4; ++i) s.Update();
  EXPECT_FLOAT_EQ(2.0f, s.GetDoorPosition());
  EXPECT_EQ(1, s.GetStoreCount());
  EXPECT_EQ(2, Entry(1).m_Value) << "loaded and in use";
  EXPECT_FALSE(a.flight.flags & FLIGHT_RELEASE_HELD) << "one store per release";
  EXPECT_FLOAT_EQ(0.2f, a.commands.rippleTimer) << "the next after the release interval";
  // Doors closing.
  a.flight.flags &= ~FLIGHT_BOMB_BAY;
  // A hundred steps bring the position from 2 down to 1, half of its way back. The tolerance takes
  // up the rounding of that many float steps.
  for (int i = 0; i < 100; ++i) s.Update();
  EXPECT_NEAR(1.0f, s.GetDoorPosition(), 1e-4);
}

TEST_F(StationTest, EmptyingTheSelectedStationSelectsTheNextOfTheSelectedType) {
  WeaponStationDataClass d[3];
  // The data array is declared before the stations, so the stations are destroyed first and their
  // data pointers stay valid to the end. Holding them by unique_ptr keeps each station at one
  // address while the vector grows.
  std::vector<std::unique_ptr<WeaponStationClass>> s;
  for (int i = 0; i < 3; ++i) {
    Load(i, i == 1 ? HEATER : BOMB, -1, 1);
    Station(d[i], i);
    s.push_back(std::make_unique<WeaponStationClass>(&d[i], &a.state));
  }
  // The selection marks the bombs' stations 0 and 2 (state 2).
  a.commands.stations[0].state = a.commands.stations[2].state = 2;
  a.selected = 0;
  a.flight.flags |= FLIGHT_RELEASE_HELD;
  s[0]->Update();
  EXPECT_EQ(0, s[0]->GetStoreCount());
  EXPECT_EQ(0, a.commands.stations[0].state);
  EXPECT_EQ(2, a.selected) << "station 1 holds another type";
  // The first release started the bomb's 0.2 s interval and used up the release flag. Both are set
  // again by hand, so the second station can release at once without steps for the timer to run
  // down.
  a.commands.rippleTimer = 0.0f;
  a.flight.flags |= FLIGHT_RELEASE_HELD;
  s[2]->Update();
  EXPECT_EQ(2, a.selected) << "with no other of the type the selection stays";
  EXPECT_EQ(2, int(msn.events.size()));
  EXPECT_EQ(6, msn.events[0].kind);
  EXPECT_EQ(0, msn.events[0].further[0]);
}

// A store the player's aircraft releases is told to him by its full name (the aircraft text
// table's text 1); an AI pilot's releases say nothing.
TEST_F(StationTest, APlayersReleaseIsToldByTheStoresName) {
  // The short name stays "Bomb", and the fake's GetFullName returns that one too. The expected
  // "Big bomb away" therefore shows that the message takes its text from the record's fullName.
  std::snprintf(weapons.types[BOMB].fullName, sizeof weapons.types[BOMB].fullName, "Big bomb");
  txt.texts[TEXT_STORE_AWAY] = "%s away";
  WeaponStationDataClass d[2];
  std::vector<std::unique_ptr<WeaponStationClass>> s;
  for (int i = 0; i < 2; ++i) {
    Load(i, BOMB, -1, 1);
    Station(d[i], i);
    s.push_back(std::make_unique<WeaponStationClass>(&d[i], &a.state));
  }
  a.commands.stations[0].state = a.commands.stations[1].state = 2;
  a.selected = 0;
  // The AI release comes first, while the message list is still empty. The player's release can
  // then be compared with the whole list, which must hold exactly one line.
  a.SetPlayer(false);
  a.flight.flags |= FLIGHT_RELEASE_HELD;
  s[0]->Update();
  EXPECT_EQ(0, s[0]->GetStoreCount());
  EXPECT_TRUE(msg.lines.empty()) << "an AI pilot's release";
  a.SetPlayer(true);
  a.commands.rippleTimer = 0.0f;
  a.selected = 1;
  a.flight.flags |= FLIGHT_RELEASE_HELD;
  s[1]->Update();
  EXPECT_EQ(0, s[1]->GetStoreCount());
  EXPECT_EQ(std::vector<std::string>{"Big bomb away"}, msg.lines);
}

TEST_F(StationTest, JettisonRemovesEveryStoreAndTanksStayWithNoJettisonTank) {
  Load(0, BOMB, RACK, 3);
  Load(1, TANK, -1, 1);
  Load(2, TANK, -1, 1);
  WeaponStationDataClass d0, d1, d2;
  Station(d0, 0);
  Station(d1, 1);
  Station(d2, 2);
  d2.flags |= STATION_NO_JETTISON_TANK;
  WeaponStationClass rack(&d0, &a.state), tank(&d1, &a.state), kept(&d2, &a.state);
  // Loading a tank sets this flag on the aircraft. The tank hangs as an attached fuel tank system
  // rather than as a counted store, which is why the checks use GetAttachedSystem, and its
  // capacity of 800 is the record's contentMass.
  EXPECT_TRUE(a.flight.flags & FLIGHT_DROP_TANKS);
  ASSERT_NE(nullptr, dynamic_cast<FuelTankClass*>(tank.GetAttachedSystem()));
  EXPECT_FLOAT_EQ(800.0f, tank.GetTankCapacity());
  a.flight.flags |= FLIGHT_JETTISON;
  // One jettison flag serves all three stations: the rack's update must leave it set, or the tank
  // updated after it would stay on.
  for (WeaponStationClass* s : {&rack, &tank, &kept}) s->Update();
  EXPECT_EQ(0, rack.GetStoreCount());
  EXPECT_EQ(-1, rack.GetCarrierId());
  EXPECT_EQ(nullptr, tank.GetAttachedSystem());
  EXPECT_NE(nullptr, kept.GetAttachedSystem()) << "NoJettisionTank";
  EXPECT_EQ(0, Entry(0).m_Value);
}

TEST_F(StationTest, StoresAddTheirMassAndDragAtTheStation) {
  a.step.level = 1;
  weapons.types[BOMB].referenceArea = 0.07f;
  weapons.types[BOMB].subsonicDrag = 0.5f;
  weapons.types[RACK].referenceArea = 0.2f;
  weapons.types[RACK].subsonicDrag = 0.3f;
  a.flight.dynamicPressure = 1000.0f;  // Pa
  a.flight.cosAlpha = 1.0f;
  a.flight.sinAlpha = 0.0f;
  // Each bomb has a drag area of 0.07 * 0.5 = 0.035 m2 and the rack 0.2 * 0.3 = 0.06 m2. Three on
  // the rack give 0.165 m2, so 165 N at 1000 Pa, and a mass of 790. The bay case keeps its mass
  // but loses its drag.
  struct Case {
    const char* what;
    int stationType, rack, count;
    float mass, dragArea;  // m2
  } cases[] = {
      {"three on a rack", STATION_EXTERNAL, RACK, 3, 3 * 250.0f + 40.0f, 3 * 0.035f + 0.06f},
      {"one under the wing", STATION_EXTERNAL, -1, 1, 250.0f, 0.035f},
      {"one in a closed bay: no drag", STATION_INTERNAL, -1, 1, 250.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(0, BOMB, c.rack, c.count);
    WeaponStationDataClass d;
    Station(d, 0, c.stationType);
    d.pylonMass = 35;
    WeaponStationClass s(&d, &a.state);
    s.LinkStep(&a.step);
    // UpdateForces adds to the mass sum and the body force, so both start from zero in each case
    // to show this station's share alone.
    a.state.massSum = 0;
    a.body.bodyForce = {0.0f, 0.0f, 0.0f};
    s.UpdateForces();
    EXPECT_FLOAT_EQ(c.mass, a.state.massSum) << "no pylon node shown";
    EXPECT_NEAR(-c.dragArea * 1000.0f, a.body.bodyForce.y, 1e-3f) << "the drag against the flight path";
  }
}

// The player's stores drag by the flight's Mach number as the missile module's own flight has
// it (the transonic rise to 0.8643 of the supersonic figure at Mach 1 to 1.2); an AI's keep
// the subsonic figure whatever its speed.
TEST_F(StationTest, APlayersStoresDragByMachAndAnAIsStaySubsonic) {
  weapons.types[BOMB].referenceArea = 0.1f;
  weapons.types[BOMB].subsonicDrag = 0.3f;
  weapons.types[BOMB].supersonicDrag = 0.6f;
  a.flight.dynamicPressure = 1000.0f;
  a.flight.cosAlpha = 1.0f;
  a.body.position.z = 0;  // sea level: the supersonic figure unchanged
  // Mach 0.9 is weighted half and half: 0.5 * 0.3 + 0.5 * 0.8643 * 0.6 = 0.409, which is 40.9 N on
  // 0.1 m2 at 1000 Pa. Mach 1.1 gives 51.9 N and Mach 2 falls back to 33.7 N. The AI rows stay at
  // 30 N.
  struct Case {
    bool player;
    float mach, cd;
  } cases[] = {
      {true, 0.5f, 0.3f}, {true, 0.9f, 0.5 * 0.3f + 0.5 * 0.8643f * 0.6f}, {true, 1.1f, 0.8643f * 0.6f},
      {true, 2.0f, 0.6f * (0.9091f / 2 + 0.1067f)}, {false, 1.1f, 0.3f}, {false, 2.0f, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.player ? "player" : "AI") << " at Mach " << c.mach);
    a.SetPlayer(c.player);
    a.flight.mach = c.mach;
    Load(0, BOMB, -1, 1);
    WeaponStationDataClass d;
    Station(d, 0);
    WeaponStationClass s(&d, &a.state);
    a.body.bodyForce = {0.0f, 0.0f, 0.0f};
    s.UpdateForces();
    EXPECT_NEAR(-0.1f * c.cd * 1000.0f, a.body.bodyForce.y, 0.05f);
  }
}

namespace {

// Stores that hand over their model, and a terrain at one height.
struct FakeMount final : ObjectMountClass {
  int GetInterface(int, void**) override { return 0; }
  int IsMounted() override { return 1; }
  void SetMounted(int) override {}
  void SetCarrier(BaseObjectClass*) override {}
  int GetCarrierID() override { return -1; }
  int IsShown() override { return 1; }
  void SetShown(int) override {}
  void UpdateMounted() override {}
  void SetMountOffset(const VectorClass* v) override { offset = *v; }
  void SetMountOrientation(const MatrixClass* m) override { orientation = *m; }
  void GetMountOffset(VectorClass*) override {}
  void GetMountOrientation(MatrixClass*) override {}
  ModelClass* GetModelInstance() override { return model; }
  void SetModel(int, ModelClass* m) override { model = m; }
  NullModel own;
  // Each mount starts with a model of its own, so there is something to detach. The pointer refers
  // into the same object, so a copied mount would point at the model of its source; the map builds
  // mounts in place and does not move them.
  ModelClass* model = &own;
  VectorClass offset{};
  MatrixClass orientation = MatrixClass::Identity();
};
struct MountingOBJ : RecordingOBJ {
  // The mount is created the first time an id is asked for. Map elements keep their address as
  // others are added, so pointers handed out stay valid until the test clears the map. Other
  // interface kinds are refused with the out pointer untouched.
  int objGetObjectInterface(int id, int kind, void** out) override {
    if (kind != OBJECT_KIND_MOUNT) return 0;
    *out = static_cast<ObjectMountClass*>(&mounts[id]);
    return 1;
  }
  // Removal is only noted. The mount stays in the map, so its last offset and model can still be
  // read afterwards.
  void objRemoveObject(int id) override { removed.push_back(id); }
  std::map<int, FakeMount> mounts;
  std::vector<int> removed;
};
struct FlatTER : NullTER {
  float terGetHeight(double, double) override { return height; }
  float height = 0;
};
// A pylon node that comes off as a part of its own.
struct PylonModel : NullModel {
  // Only node 7 can come off, and the model keeps ownership of the part, so the PylonModel must
  // outlive whatever holds the detached piece.
  ModelClass* DetachNode(int node) override { return node == 7 ? &part : nullptr; }
  void SetNodeVisible(int node, int visible) override { shown[node] = visible; }
  NullModel part;
  std::map<int, int> shown;
};

// A pylon node the test moves and turns (the jet flies level, heading north: world axes are
// its body axes).
struct SwingingPylon : NullModel {
  // The node number is ignored: each node reports the same place and axes, so the test may choose
  // any number for the pylon.
  void GetNodeOffset(int, VectorClass* out) override { *out = at; }
  void GetNodeWorldOrientation(int, MatrixClass* out) override { *out = axes; }
  VectorClass at{-2, 0, -0.4f};
  MatrixClass axes = MatrixClass::Identity();
};

// This differs from kStoreClass so that debris can be counted apart from the stores and racks made
// through the same object manager.
constexpr int kDebrisClass = 77;

// Adds mounts, a terrain height and a debris class to the station setup. The object manager is
// replaced after the base setup, so creations and removals in these tests are recorded in objects
// and not in obj.
class StationLossTest : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    g_ObjWorld.obj = &objects;
    g_ObjWorld.ter = &ter;
    g_SystemDebris.classId = kDebrisClass;
  }
  void TearDown() override {
    // The debris class is global, so it goes back to -1 before the next test, which may not expect
    // any debris to be made.
    g_SystemDebris.classId = -1;
    StationTest::TearDown();
  }
  int Debris() const { return objects.Count(kDebrisClass); }
  MountingOBJ objects;
  FlatTER ter;
};

}  // namespace

// With collisions at their fullest the player's store that reaches into the ground is torn off
// with the whole rack; lower collision levels and AI jets keep their stores.
TEST_F(StationLossTest, AStoreInTheGroundTearsOffTheStationOnlyAtFullCollision) {
  // The store bottoms lie near 998.9 m. Ground at 998.5 stays 0.4 m clear of them, while 999.2
  // reaches 0.3 m into them, and only then does the player's rack come off at level 2. The last
  // two rows repeat that contact with one condition changed.
  struct Case {
    int collision;
    bool player;
    float ground;  // the jet at 1000 m, its stores' bottoms about 1.1 m below it
    int left;
  } cases[] = {
      {2, true, 998.5f, 3}, {2, true, 999.2f, 0}, {1, true, 999.2f, 3}, {2, false, 999.2f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "collision " << c.collision << (c.player ? " player" : " AI") << ", ground "
                                    << c.ground);
    g_Jetbody.options.collision = c.collision;
    a.SetPlayer(c.player);
    ter.height = c.ground;
    Load(0, BOMB, RACK, 3);
    WeaponStationDataClass d;
    Station(d, 0);
    WeaponStationClass s(&d, &a.state);
    // The ground contact is found in the force pass, so this single call must be enough to tear
    // the station off.
    s.UpdateForces();
    EXPECT_EQ(c.left, s.GetStoreCount());
    EXPECT_EQ(c.left ? 1 : 0, Entry(0).m_Value);
    if (c.left == 0) {
      EXPECT_EQ(-1, s.GetCarrierId()) << "the rack goes with them";
    }
  }
}

// A moving pylon carries its rack and stores along as its node moves; a rotating one also turns
// them about the node: pitched up a quarter turn, a store that hung below the node lies ahead
// of it, nose up.
TEST_F(StationLossTest, StoresFollowAMovingPylonAndTurnWithARotatingOne) {
  struct Case {
    const char* what;
    uint32_t flags;
    bool follows;
  } cases[] = {{"fixed", 0, false}, {"moving", STATION_MOVING_PYLON, true}, {"rotating", STATION_ROTATING_PYLON, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SwingingPylon model;
    a.state.model = &model;
    objects.mounts.clear();
    Load(0, BOMB, -1, 1);
    WeaponStationDataClass d;
    Station(d, 0);
    d.nodeId = 4;
    d.flags = c.flags;
    WeaponStationClass s(&d, &a.state);
    ASSERT_EQ(1, s.GetStoreCount());
    EXPECT_EQ(c.follows ? 1 : 0, s.InSystemList()) << "the late pass only for pylons that move";
    const int store = s.GetStoreId(0);
    const VectorClass hung = s.StoreOffset(0);  // 0.15 m under the attachment point
    // The rows are the pylon's right, nose and up axes. Its nose now points to world up and its up
    // axis to the rear, so a store hanging 0.35 m down the pylon's own axis lies 0.35 m ahead of
    // the node.
    if (c.flags == STATION_ROTATING_PYLON) model.axes = {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}};
    model.at = {-2, 0.3f, -0.9f};
    s.UpdateSystem();
    if (!c.follows) {
      EXPECT_NEAR(hung.z, objects.mounts[store].offset.z, 1e-6f) << "a fixed pylon leaves its stores where loaded";
      EXPECT_NEAR(hung.y, objects.mounts[store].offset.y, 1e-6f);
      continue;
    }
    const FakeMount& m = objects.mounts[store];
    const VectorClass below = hung - VectorClass{-2, 0, -0.4f};  // from the node as loaded
    // The store is loaded at (-2, 0, -0.75), 0.35 m below the node. The node moves by (0, 0.3,
    // -0.5), so a moving pylon puts the store at (-2, 0.3, -1.25) and a rotating one at (-2, 0.65,
    // -0.9).
    const VectorClass want = c.flags == STATION_ROTATING_PYLON ? VectorClass{-2 + below.x, 0.3f - below.z, -0.9f + below.y}
                                                               : hung + VectorClass{0, 0.3f, -0.5f};
    EXPECT_NEAR(want.x, m.offset.x, 1e-5f);
    EXPECT_NEAR(want.y, m.offset.y, 1e-5f);
    EXPECT_NEAR(want.z, m.offset.z, 1e-5f);
    EXPECT_NEAR(want.y, s.StoreOffset(0).y, 1e-5f) << "a release leaves from where the store is";
    if (c.flags == STATION_ROTATING_PYLON) {
      EXPECT_NEAR(1.0f, m.orientation.row[1].z, 1e-5f) << "the store's nose turned up with the pylon";
    }
    a.state.model = nullptr;
  }
}

// A jettison with effect lets the stores' models fall away as debris: every one at the higher
// effects levels, the first three at the lowest, none with effects off or without effect; the
// store objects themselves are removed each time.
TEST_F(StationLossTest, JettisonedStoresFallAsDebrisByTheEffectsLevel) {
  struct Case {
    int detail, withEffect, debris;
  } cases[] = {{0, 1, 0}, {1, 1, 3}, {2, 1, 5}, {2, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effects " << c.detail << (c.withEffect ? " with effect" : " without"));
    g_Jetbody.options.effectsDetail = c.detail;
    objects.created.clear();
    objects.removed.clear();
    Load(4, BOMB, -1, 5);
    WeaponStationDataClass d;
    Station(d, 4, STATION_INTERNAL);
    d.weaponCount = 5;
    WeaponStationClass s(&d, &a.state);
    ASSERT_EQ(5, s.GetStoreCount());
    s.Jettison(c.withEffect);
    EXPECT_EQ(c.debris, Debris());
    // Debris and store objects are counted separately: five objects go even when three models or
    // none fall.
    EXPECT_EQ(5u, objects.removed.size());
    EXPECT_EQ(0, s.GetStoreCount());
  }
}

// A destroyed station's pylon is thrown off as debris where the jet is drawn at the higher
// effects levels; otherwise, and for a pylon placed from another node, it is hidden.
TEST_F(StationLossTest, ADestroyedPylonFallsAsDebrisOrHides) {
  struct Case {
    const char* what;
    int detail;
    bool drawn, offsetReference;
    int debris, hidden;
  } cases[] = {
      {"seen at effects 2", 2, true, false, 1, 0},
      {"effects 1", 1, true, false, 0, 1},
      {"not drawn", 2, false, false, 0, 1},
      {"placed from another node", 2, true, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_Jetbody.options.effectsDetail = c.detail;
    objects.created.clear();
    PylonModel model;
    a.state.model = &model;
    a.state.status = c.drawn ? uint32_t(STATUS_DRAWN) : 0u;
    Load(0, BOMB, -1, 1);
    WeaponStationDataClass d;
    Station(d, 0);
    d.nodeId = 7;
    d.pylonMass = 30;
    if (c.offsetReference) d.offsetReferenceNodeId = 3;
    WeaponStationClass s(&d, &a.state);
    // This also makes the later check meaningful. The map gives 0 for a node that was never set,
    // so without a 1 here a pylon could pass as hidden though nothing hid it.
    ASSERT_EQ(1, model.shown[7]) << "the loaded station shows its pylon";
    s.Disable(1, 0);
    // The bomb falls as debris in all four rows, even where the jet is not drawn, so it is added
    // to the expected pylon debris. The first row therefore counts 2 and the others 1.
    const int store = c.detail >= 1 ? 1 : 0;  // the store falls too, as a jettison's
    EXPECT_EQ(c.debris + store, Debris());
    EXPECT_EQ(c.hidden, model.shown[7] == 0 ? 1 : 0);
    a.state.massSum = 0;
    s.UpdateForces();
    EXPECT_EQ(0.0f, a.state.massSum) << "neither pylon nor store weighs any more";
    // The model ends with this pass of the loop, so the aircraft's pointer to it is dropped first.
    a.state.model = nullptr;
  }
}

TEST_F(StationTest, TheGrowlFollowsTheSearchStrengthAndLocksOnACheckFrame) {
  Load(0, HEATER, -1, 1);
  WeaponStationDataClass d;
  Station(d, 0);
  WeaponStationClass s(&d, &a.state);
  a.SetPlayer(true);
  a.selected = 0;
  // The volume is the search strength plus 40, held within 0 to 100: 75 gives 115 and is cut to
  // 100, -10 gives 30, -50 is raised to 0 and 20 gives 60.
  struct Case {
    int strength;
    int volume;
  } cases[] = {{75, 100}, {-10, 30}, {-50, 0}, {20, 60}};
  weapons.searchId = 77;
  g_Jetbody.options.weaponEffectiveness = 2;
  rnd.draw = 99;  // every roll below 100 fails: no lock
  for (const Case& c : cases) {
    weapons.searchStrength = c.strength;
    s.Update();
    EXPECT_EQ(GROWL_TONE_SEARCH, g_GrowlTone.GetRequestedTone()) << c.strength;
    EXPECT_EQ(c.volume, g_GrowlTone.GetVolume()) << c.strength;
    g_GrowlTone.Update(1);
  }
  EXPECT_EQ(GROWL_TONE_NONE, g_GrowlTone.GetRequestedTone()) << "without a new request the tone stops";
  // At WeaponEffectiveness 1 the candidate is held on the next check frame.
  g_Jetbody.options.weaponEffectiveness = 1;
  weapons.searchStrength = 30;
  // Not each update is a check frame, so the loop runs until a target is held, with 100 steps as
  // the limit. The draw is still 99, which shows that the lock at this level does not depend on
  // the roll.
  for (int i = 0; i < 100 && s.GetTargetId() < 0; ++i) s.Update();
  EXPECT_EQ(77, s.GetTargetId());
  EXPECT_EQ(GROWL_TONE_LOCK, g_GrowlTone.GetRequestedTone());
  EXPECT_EQ(100, g_GrowlTone.GetVolume());
  // With nothing in view the growl stays at 40.
  g_GrowlTone.Update(1);
}

TEST_F(StationTest, AnAIsSeekerLocksOnlyOnACheckFrame) {
  Load(0, HEATER, -1, 1);
  WeaponStationDataClass d;
  Station(d, 0);
  WeaponStationClass s(&d, &a.state);
  a.selected = 0;
  // The check would pass if it were asked, so a seeker that still holds nothing after 150 steps
  // lacks a candidate and was not turned down.
  weapons.checkPasses = 1;
  // No AI target from a stand-in: nothing is held, nothing is heard.
  for (int i = 0; i < 150; ++i) s.Update();
  EXPECT_EQ(-1, s.GetTargetId());
  EXPECT_EQ(GROWL_TONE_NONE, g_GrowlTone.GetRequestedTone());
}

struct LockingAVN : NullAVN {
  int avnGetRadarMode() override { return 3; }
  int avnGetLockedTargetID() override { return 55; }
  int avnIsBoresightMode() override { return 1; }
};

TEST_F(StationTest, ARadarMissileGetsItsTargetOnlyWhenTheLaunchTestPasses) {
  LockingAVN avn;
  // The record's lockChance is 60: a draw of 59 passes and hands over target 55, while 61 fails
  // and the missile still leaves, with -1 as its target. At effectiveness 1 even 99 passes. The
  // AI's missile stays on its station although the radar fake reports a lock.
  struct Case {
    bool player;
    int effectiveness, draw;
    int launched, target;
  } cases[] = {{true, 1, 99, 1, 55}, {true, 2, 59, 1, 55}, {true, 2, 61, 1, -1}, {false, 1, 0, 0, -1}};
  for (const Case& c : cases) {
    a.SetPlayer(c.player);
    g_Jetbody.avn = &avn;
    g_Jetbody.options.weaponEffectiveness = c.effectiveness;
    rnd.draw = c.draw;
    msn.events.clear();
    Load(0, RADAR, -1, 1);
    WeaponStationDataClass d;
    Station(d, 0);
    WeaponStationClass s(&d, &a.state);
    a.selected = 0;
    a.commands.rippleTimer = 0.0f;
    a.flight.flags |= FLIGHT_RELEASE_HELD;
    s.Update();
    EXPECT_EQ(1 - c.launched, s.GetStoreCount()) << c.player << " " << c.draw;
    EXPECT_FALSE(a.flight.flags & FLIGHT_RELEASE_HELD) << "a release that cannot start is dropped";
    ASSERT_EQ(size_t(c.launched), msn.events.size());
    if (c.launched) {
      EXPECT_EQ(c.target, msn.events[0].objectId) << c.player << " " << c.draw;
    }
  }
  g_Jetbody.avn = nullptr;
}

// Plays hand out channel 40 + sound; the volumes and stops are kept.
struct RecordingSND : NullSND {
  std::vector<std::pair<int, int>> plays;  // sound, channel
  std::map<int, int> volumes;
  std::vector<int> stops;
  // Only the two names used by the tone test load, as sounds 1 and 2. Any other name leaves the
  // handle at -1 and returns 0, which is how the silent seeker is set up.
  int sndLoadSound(int* handle, const char* name, int) override {
    *handle = std::string(name) == "Growl" ? 1 : std::string(name) == "Lock" ? 2 : -1;
    return *handle != -1;
  }
  // A channel is handed out only when the caller has none, so a sound that plays again keeps its
  // channel. Growl gets 41 and Lock 42; the cockpit's sounds 7 and 8 get 47 and 48.
  int sndPlaySound(int* channel, int sound, int) override {
    if (*channel == -1) *channel = 40 + sound;
    plays.emplace_back(sound, *channel);
    return 1;
  }
  void sndStopSound(int* channel) override {
    stops.push_back(*channel);
    *channel = -1;
  }
  void sndSetVolume(int channel, int percent) override { volumes[channel] = percent; }
  void sndSetFrequency(int channel, int percent) override { pitches[channel] = percent; }
  std::map<int, int> pitches;
};

TEST_F(StationTest, TheToneIsPlayedOnlyWhileRequestedAndChangesChannelWithTheTone) {
  RecordingSND snd;
  g_ObjWorld.snd = &snd;
  IrGrowlToneClass tone;
  auto ini = iniFromText("[IRGrowl]\nGrowlSound=Growl\nGrowlLockSound=Lock\n");
  tone.ReadSounds(*ini);
  tone.LoadSounds();
  // A request lasts for one update, so it has to be repeated before each one for the tone to go
  // on.
  tone.Request(GROWL_TONE_SEARCH, 70);
  tone.Update(1);
  ASSERT_EQ(1u, snd.plays.size());
  EXPECT_EQ(1, snd.plays[0].first);
  EXPECT_EQ(70, snd.volumes[41]);
  tone.Request(GROWL_TONE_LOCK, 100);
  tone.Update(1);
  EXPECT_EQ(std::vector<int>{41}, snd.stops) << "the growl stops for the lock tone";
  EXPECT_EQ(2, snd.plays.back().first);
  tone.Update(1);
  EXPECT_EQ(-1, tone.GetChannel()) << "no request this frame: silence";
  tone.Request(GROWL_TONE_SEARCH, 50);
  tone.Update(0);
  EXPECT_EQ(2u, snd.plays.size()) << "outside the cockpit nothing plays";
  // Without its sounds the seeker is silent.
  IrGrowlToneClass mute;
  auto none = iniFromText("[IRGrowl]\nGrowlSound=Nothing\n");
  mute.ReadSounds(*none);
  mute.LoadSounds();
  mute.Request(GROWL_TONE_SEARCH, 50);
  mute.Update(1);
  EXPECT_EQ(2u, snd.plays.size());
  // Breathing by the load factor above BlackoutStartG.
  g_ListSettings.blackoutStartG = 4.0f;
  AircraftSoundDataClass sounds{};
  // Zero could be taken for a valid sound number, so all ids are set to -1 and only the sounds
  // under test are given one.
  for (int32_t& id : sounds.ids) id = -1;
  sounds.ids[SOUND_BREATHING] = 7;
  CockpitSoundClass cockpit;
  cockpit.Bind(&sounds, &a.flight);
  // The volume rises by 50 for each g above the start of 4 and stops at 100: 4.5 g gives 25, 5 g
  // gives 50, and both 6 g and 7.5 g give 100.
  struct Case {
    float g;
    int volume;
  } cases[] = {{5.0f, 50}, {6.0f, 100}, {7.5f, 100}, {4.5f, 25}};
  for (const Case& c : cases) {
    a.flight.loadFactor = c.g;
    cockpit.Update(1, 0, 0);
    EXPECT_EQ(c.volume, snd.volumes[47]) << c.g;
  }
  a.flight.loadFactor = 3.0f;
  cockpit.Update(1, 0, 0);
  EXPECT_EQ(-1, cockpit.GetChannel(0)) << "below the limit the breathing stops";
  // The wind's pitch factor of the closed-canopy table reaches the sound manager in percent of
  // the recorded rate: 0.8 at 100 m/s, 1.6 at 300 m/s.
  sounds.ids[SOUND_WIND] = 8;
  g_ListSettings.windClosed = {100.0f, 0.8f, 100.0f, 1.6f, 300.0f, 5.0f, 100.0f, 60.0f, 600.0f};
  a.flight.mach = 0.5f;
  // At 150 m/s the factor is 0.8 + 0.8 * 50 / 200 = 1.0, so 100 percent, and at 200 m/s it is 1.2.
  // At 400 m/s, beyond the table's 300, it stays at 1.6.
  for (auto [speed, pitch] : {std::pair{150.0f, 100}, std::pair{200.0f, 120}, std::pair{400.0f, 160}}) {
    a.flight.airspeed = speed;
    cockpit.Update(1, 1, 0);
    EXPECT_EQ(pitch, snd.pitches[48]) << speed;
  }
  // The sound recorder is local to this test, so the global pointer to it is cleared before it
  // goes out of scope.
  g_ObjWorld.snd = nullptr;
}

// Halfway between the speeds the value is 10 + 80 * 0.5 = 50. When both speeds are 150 there is no
// span to divide by: 150 itself still takes the low value and 151 already the high one.
TEST(CockpitSounds, WindValuesStepAtEqualSpeedsAndHoldOutside) {
  struct Case {
    float speed, lo, loValue, hi, hiValue, want;
  } cases[] = {{50, 100, 10, 200, 90, 10}, {150, 100, 10, 200, 90, 50}, {250, 100, 10, 200, 90, 90},
               {150, 150, 10, 150, 90, 10}, {151, 150, 10, 150, 90, 90}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.want, acftWindValue(c.speed, c.lo, c.loValue, c.hi, c.hiValue)) << c.speed;
}

}  // namespace
