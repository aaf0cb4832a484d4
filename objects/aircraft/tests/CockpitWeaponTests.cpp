// What the avionics and the cockpit's weapon panel read of an aircraft, through the real module
// with the real weapon modules: the selected weapon's kind, guidance, range and store object from
// real stations loaded by a loadout, the sensors on board, the panel's instruments from the same
// stations, and the HUD drawn once a drawn cockpit frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "AircraftRecorders.h"
#include "AircraftModule.h"
#include "FlightHarness.h"
#include "JetbodyClass.h"
#include "cockpit/AircraftCockpit.h"
#include "interfaces/missiondata.h"
#include "interfaces/weapons.h"
#include "systems/AircraftSystems.h"
#include "systems/EquipmentSystems.h"
#include "weapons/Gunsight.h"
#include "weapons/StationAccess.h"
#include "weapons/WeaponStation.h"

namespace {

// A test type: two stations, an EO camera and a laser designator, a tank; its cockpit allows every
// HUD mode, has ripple tables and names two weapon type ids.
const char* const kProtoData =
    "[AircraftData]\r\nEmptyMass=2000\r\nComponent[001]=Body\r\n"
    "[Body]\r\nMaxExtentPosition=1,4,1\r\nMinExtentPosition=-1,-4,-1\r\nCollisionPoint[001]=0,4,-1\r\n"
    "SystemName[001]=Tank\r\nSystemName[002]=Left\r\nSystemName[003]=Right\r\nSystemName[004]=Camera\r\n"
    "SystemName[005]=Designator\r\n"
    "[Tank]\r\nSystemType=FUEL_TANK\r\nMaxFuelAmount=500\r\n"
    "[Left]\r\nSystemType=WEAPON_STATION\r\nStationID=1\r\nStationType=EXTERNAL\r\n"
    "AllowedWeaponClass=BOMB,IRM,SAHM,FT\r\nAttachmentPosition=-2,0,-0.5\r\n"
    "[Right]\r\nSystemType=WEAPON_STATION\r\nStationID=2\r\nStationType=EXTERNAL\r\n"
    "AllowedWeaponClass=BOMB,IRM,SAHM,FT\r\nAttachmentPosition=2,0,-0.5\r\n"
    "[Camera]\r\nSystemType=EO_CAMERA\r\nCameraFOV=30\r\nMaxSeekerRange=9000\r\n"
    "[Designator]\r\nSystemType=LASER_DESIGNATOR\r\nCameraFOV=4\r\nMaxSeekerRange=12000\r\n";
const char* const kProtoCockpit =
    "[CockpitData]\r\nHUDMode=CAGED,AA,AG\r\nRippleQuantity=1,2,4\r\nRippleInterval=50,100,200\r\n"
    "[CockpitSeat001]\r\nPosition=0,2,0.5\r\n"
    "[WeaponTypeID]\r\nDart=3\r\nLANSSI=7\r\n";

// Order codes selecting a station of a station weapon class (5..11: 8, 16, 32, 4, 2, 128, 64).
int SelectOrder(int weaponClass) {
  const int classes[] = {8, 16, 32, 4, 2, 128, 64};
  for (int i = 0; i < 7; ++i)
    if (classes[i] == weaponClass) return 5 + i;
  return -1;
}

// Counts the HUD's frames.
struct HudAVN : RecordingAVN {
  int huds = 0;
  int lockedId = -1;
  float range = 0.0f;
  void avnUpdateHud() override { ++huds; }
  int avnGetLockedTargetID() override { return lockedId; }
  float avnGetTargetRange() override { return range; }
};

class CockpitWeaponTest : public ::testing::Test {
 protected:
  void Begin() {
    HarnessOptions o;
    o.weapons = true;
    o.extraAircraft.push_back({"Proto", kProtoData});
    o.cockpits["Proto"] = kProtoCockpit;
    rec.AddTo(o);
    for (auto& [tag, p] : o.interfaces)
      if (tag == "AVN") p = static_cast<AVNInterface*>(&avn);
    ASSERT_TRUE(h.Start(o)) << h.Error();
  }
  RocketunitTypeListClass* Weapons() {
    void* list = nullptr;
    h.Obj()->objGetTypeList(h.Obj()->objGetClassID("Rocketunit"), &list);
    return static_cast<RocketunitTypeListClass*>(list);
  }
  const WeaponTypeRecord* Record(const char* name) {
    WeaponTypeRecord* r = nullptr;
    Weapons()->GetType(Weapons()->FindIndex(name), &r);
    return r;
  }
  // The stations loaded in order by weapon names (null for none), one store each.
  std::vector<uint8_t> Loadout(std::initializer_list<const char*> stores) {
    LoadoutStationClass e[MISSION_STATIONS];
    for (LoadoutStationClass& s : e) s = {-1, -1, 0, 0};
    int i = 0;
    for (const char* store : stores) {
      e[i].m_WeaponType = store ? Weapons()->FindIndex(store) : -1;
      e[i].m_Quantity = store ? 1 : 0;
      ++i;
    }
    std::vector<uint8_t> bytes(AIRCRAFT_LOADOUT_SIZE);
    std::memcpy(bytes.data(), e, sizeof e);
    return bytes;
  }
  int Add(const char* type, const std::vector<uint8_t>& loadout, bool player = false) {
    const int id = h.AddAircraft(10000, 8000, 3000, 0.0f, 200.0f, false, player, 100, type, loadout.data());
    EXPECT_NE(-1, id);
    if (id != -1) h.Aircraft(id)->Pilot().SetActive(0);  // nobody but the test selects
    h.Step(1);
    return id;
  }
  int Order(int id, int code) {
    void* p = nullptr;
    h.Obj()->objGetObjectInterface(id, OBJECT_KIND_ORDERS, &p);
    return p ? static_cast<ObjectOrdersClass*>(p)->GiveOrder(code, -1, 0) : -1;
  }
  // Selects the station holding the store and steps once for the weapon-selection update.
  bool Select(int id, const char* store) {
    const int wanted = acftStationWeaponClass(Record(store));
    if (Order(id, SelectOrder(wanted)) != 1) return false;
    h.Step(1);
    return true;
  }
  ObjectInfoClass* Info(int id) {
    void* p = nullptr;
    h.Obj()->objGetObjectInterface(id, OBJECT_KIND_INFO, &p);
    return static_cast<ObjectInfoClass*>(p);
  }
  void* Item(int id, int item) {
    void* out = reinterpret_cast<void*>(1);
    const int answered = Info(id)->GetObjectValue(item, &out);
    EXPECT_EQ(answered != 0, out != nullptr) << "item " << item;
    return out;
  }

  AircraftRecorders rec;
  HudAVN avn;
  FlightHarness h;
};

TEST_F(CockpitWeaponTest, TheSelectedWeaponIsAnsweredFromTheRealStations) {
  Begin();
  const int id = Add("Proto", Loadout({"Dart", "Lanssi"}));
  JetbodyClass* jet = h.Aircraft(id);
  ObjectInfoClass* info = Info(id);
  ASSERT_NE(nullptr, info);
  // An air start selects the first store of the air-to-air class: the Dart's station.
  EXPECT_EQ(0, jet->GetSelectedStation());
  EXPECT_EQ(GUIDANCE_HEAT, info->GetState(ACFT_STATE_GUIDANCE_KIND));

  struct Case {
    const char* store;
    int station, kind, guidance;
  } cases[] = {
      {"Dart", 0, 2, GUIDANCE_HEAT},
      {"Lanssi", 1, 3, Record("Lanssi")->guidance.guidanceType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.store);
    ASSERT_TRUE(Select(id, c.store));
    const WeaponTypeRecord* r = Record(c.store);
    EXPECT_EQ(c.station, jet->GetSelectedStation());
    EXPECT_EQ(c.kind, info->GetState(ACFT_STATE_WEAPON_KIND));
    EXPECT_EQ(c.guidance, info->GetState(ACFT_STATE_GUIDANCE_KIND));
    EXPECT_FLOAT_EQ(r->guidance.maxRange, info->GetValue(ACFT_VALUE_WEAPON_MAX_RANGE));
    EXPECT_FLOAT_EQ(r->missile.minRange, info->GetValue(ACFT_VALUE_WEAPON_MIN_RANGE));
    // The store object is the one that leaves next from that station, and says what it is.
    const WeaponStationClass* s = acftStationByIndex(jet, c.station);
    ASSERT_NE(nullptr, s);
    auto* store = static_cast<BaseObjectClass*>(Item(id, ACFT_ITEM_SELECTED_STORE));
    ASSERT_NE(nullptr, store);
    EXPECT_EQ(s->GetNextStoreId(), store->GetID());
    void* p = nullptr;
    ASSERT_TRUE(store->GetInterface(OBJECT_KIND_INFO, &p) && p);
    EXPECT_STREQ(c.store, static_cast<ObjectInfoClass*>(p)->GetTypeName());
    EXPECT_EQ(-1, info->GetState(ACFT_STATE_HEAT_TARGET)) << "no seeker lock";
  }
  // Jettisoned, the stations are empty: nothing is selected any more.
  Order(id, ORDER_JETTISON);
  h.Step(2);
  EXPECT_EQ(nullptr, Item(id, ACFT_ITEM_SELECTED_STORE));
  EXPECT_EQ(-1, info->GetState(ACFT_STATE_GUIDANCE_KIND));
}

TEST_F(CockpitWeaponTest, SensorsOnBoardAreAnsweredUntilKnockedOut) {
  Begin();
  const int proto = Add("Proto", Loadout({}));
  const int tiira = Add("Tiira", Loadout({}));
  ObjectInfoClass* info = Info(proto);
  EXPECT_EQ(1, info->GetState(ACFT_STATE_HAS_CAMERA));
  EXPECT_EQ(1, info->GetState(ACFT_STATE_HAS_DESIGNATOR));
  auto* camera = static_cast<const CameraDataClass*>(Item(proto, ACFT_ITEM_CAMERA));
  auto* designator = static_cast<const CameraDataClass*>(Item(proto, ACFT_ITEM_DESIGNATOR));
  ASSERT_NE(nullptr, camera);
  ASSERT_NE(nullptr, designator);
  EXPECT_FLOAT_EQ(9000.0f, camera->maxSeekerRange) << "each its own record";
  EXPECT_FLOAT_EQ(12000.0f, designator->maxSeekerRange);
  EXPECT_EQ(0, info->GetState(ACFT_STATE_DESIGNATION)) << "the switch starts off";
  // The sample jet carries neither, but its cannon.
  EXPECT_EQ(0, Info(tiira)->GetState(ACFT_STATE_HAS_CAMERA));
  EXPECT_EQ(nullptr, Item(tiira, ACFT_ITEM_CAMERA));
  EXPECT_EQ(nullptr, Item(tiira, ACFT_ITEM_DESIGNATOR));
  auto* gun = static_cast<const GunTypeRecord*>(Item(tiira, ACFT_ITEM_GUN));
  ASSERT_NE(nullptr, gun);
  EXPECT_STREQ("Kanuuna30", gun->name);
  EXPECT_EQ(nullptr, Item(proto, ACFT_ITEM_GUN));
  EXPECT_NE(nullptr, Item(tiira, ACFT_ITEM_GUNSIGHT)) << "the sample seat's reflector sight";
  // The camera knocked out: the designator stays.
  h.Aircraft(proto)->ForEachSystem([](SystemClass* s) {
    auto* sensor = dynamic_cast<SensorSystemClass*>(s);
    if (sensor && sensor->GetPresentBit() == SYSFLAG_CAMERA) sensor->Disable(0, 0);
  });
  EXPECT_EQ(0, info->GetState(ACFT_STATE_HAS_CAMERA));
  EXPECT_EQ(nullptr, Item(proto, ACFT_ITEM_CAMERA));
  EXPECT_EQ(designator, Item(proto, ACFT_ITEM_DESIGNATOR));
}

// The panel's instruments of one aircraft: a made-up item of each type on the aircraft's own
// cockpit, read with the state the stations and selections give.
class WeaponPanelTest : public CockpitWeaponTest {
 protected:
  float Show(JetbodyClass* jet, int type, int itemNumber, int* drive = nullptr) {
    InstrumentItemClass item{};
    item.itemNumber = itemNumber;
    item.movementType = INSTRUMENT_LIGHT;
    CockpitInstrumentClass in{};
    in.type = type;
    for (int& n : in.nodes) n = -1;
    int flag = 0;
    const float v = jet->Cockpit().InstrumentValue(item, in, CockpitWorldValues{}, &flag);
    if (drive) *drive = flag;
    return v;
  }
  void TearDown() override { g_Jetbody.avn = nullptr; }
};

TEST_F(WeaponPanelTest, StationLightsCountsAndTheSelectedWeaponFollowTheStations) {
  Begin();
  const int id = Add("Proto", Loadout({"Dart", "Lisatankki"}));
  JetbodyClass* jet = h.Aircraft(id);
  ASSERT_TRUE(Select(id, "Dart"));
  const float tankFuel = Record("Lisatankki")->tank.contentMass;
  jet->Commands().hudMode = 2;
  struct Case {
    const char* what;
    int type, item;
    float want;
  } cases[] = {
      {"HUD mode: the value", 45, -1, 2.0f},
      {"HUD mode: a numbered item", 45, 1, 0.0f},
      {"weapon type: the code", 46, -1, 2.0f},
      {"weapon type: its light", 46, 2, 1.0f},
      {"weapon type: another light", 46, 3, 0.0f},
      {"station: the selected number", 53, -1, 1.0f},
      {"station: the selected missile's light", 53, 1, 1.0f},
      {"station: the tank's light", 53, 2, 0.0f},
      {"quantity of station 1", 88, 1, 1.0f},
      {"quantity of station 2", 88, 2, 1.0f},
      {"quantity of an empty station", 88, 3, 0.0f},
      {"quantity outside 1..32", 88, 33, 0.0f},
      {"quantity of the selected type", 88, -1, 1.0f},
      {"tank on station 2", 56, 2, 1.0f},
      {"no tank on station 1", 56, 1, 0.0f},
      {"tanks carried", 56, 0, 1.0f},
      {"the tank's fuel", 28, 2, tankFuel},
      {"no tank's fuel on station 1", 28, 1, 0.0f},
      {"weapon id of the selected station", 91, -1, 3.0f},
      {"weapon id of the tank's station: none named", 91, 2, -1.0f},
      {"weapon id of an empty station", 91, 3, -1.0f},
      {"ripple quantity at its first entry", 89, 0, 1.0f},
      {"ripple interval at its first entry", 90, 0, 50.0f},
      {"master arm", 54, 0, 1.0f},
      {"ECM off", 80, 0, 0.0f},
      {"no shoot cue without a seeker lock", 86, -1, 0.0f},
      {"no gun groups with a missile selected", 51, 0, 0.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.want, Show(jet, c.type, c.item)) << c.what;

  // Ripple steps move the panel along the cockpit's tables.
  jet->Commands().rippleQuantityIndex = 2;
  jet->Commands().rippleIntervalIndex = 1;
  EXPECT_FLOAT_EQ(4.0f, Show(jet, 89, 0));
  EXPECT_FLOAT_EQ(100.0f, Show(jet, 90, 0));
  jet->Commands().rippleQuantityIndex = 16;  // never past the table
  EXPECT_FLOAT_EQ(0.0f, Show(jet, 89, 0));

  // Weapons safe: the stations' lights and master arm go out.
  jet->Flight().flags |= FLIGHT_WEAPONS_SAFE;
  EXPECT_FLOAT_EQ(0.0f, Show(jet, 53, -1));
  EXPECT_FLOAT_EQ(0.0f, Show(jet, 53, 1));
  EXPECT_FLOAT_EQ(0.0f, Show(jet, 54, 0));
  jet->Flight().flags &= ~FLIGHT_WEAPONS_SAFE;

  // The drop tank gone: no tank lights, no tank fuel.
  Order(id, ORDER_DROP_TANKS);
  h.Step(3);
  EXPECT_FLOAT_EQ(0.0f, Show(jet, 56, 0));
  EXPECT_FLOAT_EQ(0.0f, Show(jet, 28, 2));
  EXPECT_FLOAT_EQ(0.0f, Show(jet, 88, 2));
}

TEST_F(WeaponPanelTest, TheRadarMissilesCuesFollowTheLockedRangeAgainstTheWeaponsRange) {
  Begin();
  const int id = Add("Proto", Loadout({"Lanssi"}));
  JetbodyClass* jet = h.Aircraft(id);
  ASSERT_TRUE(Select(id, "Lanssi"));
  ASSERT_EQ(3, jet->GetWeaponKind());
  const WeaponTypeRecord* r = Record("Lanssi");
  const float lo = r->missile.minRange, hi = r->guidance.maxRange;
  // Without avionics the radar cues stay dark.
  EXPECT_FLOAT_EQ(0.0f, Show(jet, 55, 0));
  EXPECT_FLOAT_EQ(0.0f, Show(jet, 87, 0));
  g_Jetbody.avn = &avn;  // the cockpit code of this test reads this process's module state
  struct Case {
    int locked;
    float range;
    float inRange, breakX;
  } cases[] = {
      {-1, 0.5f * (lo + hi), 0, 0},  // no lock
      {42, 0.5f * (lo + hi), 1, 0},
      {42, lo, 0, 0},                // the bounds are outside
      {42, hi, 0, 0},
      {42, 0.5f * lo, 0, 1},         // too close: break off
      {42, 2.0f * hi, 0, 0},
  };
  for (const Case& c : cases) {
    avn.lockedId = c.locked;
    avn.range = c.range;
    EXPECT_FLOAT_EQ(c.inRange, Show(jet, 55, 0)) << c.locked << " at " << c.range;
    EXPECT_FLOAT_EQ(c.breakX, Show(jet, 87, 0)) << c.locked << " at " << c.range;
  }
}

// The cockpit hands the sight the aircraft's HUD mode and weapon; the depression the sight sets
// is what the panel's indicator shows.
TEST_F(WeaponPanelTest, TheSightTakesTheHudModeAndWeaponAndThePanelShowsItsDepression) {
  Begin();
  const int id = Add("Proto", Loadout({"Pommi250"}), true);
  const int ai = Add("Proto", Loadout({"Pommi250"}));
  JetbodyClass* jet = h.Aircraft(id);
  ASSERT_TRUE(Select(id, "Pommi250"));
  ASSERT_EQ(4, jet->GetWeaponKind());
  GunsightDataClass sight{};
  sight.flags = GUNSIGHT_PRESENT;
  for (int32_t& t : sight.textures) t = -1;
  sight.textures[GUNSIGHT_IMAGE_MAIN] = 1;
  sight.milSize = 0.01f;
  sight.defaultDepression = 35;
  sight.maxDepression = 200;
  sight.rocketDepression = sight.gunDepression = -1;
  g_Gunsight.Attach(&sight, nullptr);
  const MatrixClass level = MatrixClass::Identity();
  struct Case {
    int hudMode;
    float depression;
  } cases[] = {{2, 35.0f}, {1, 0.0f}, {2, 35.0f}, {0, 0.0f}};
  for (const Case& c : cases) {
    jet->Commands().hudMode = static_cast<int16_t>(c.hudMode);
    ASSERT_EQ(1, jet->Cockpit().DrawGunsight(level, 1));
    EXPECT_FLOAT_EQ(c.depression, Show(jet, 50, 0)) << "HUD mode " << c.hudMode;
  }
  // Bombs in air-to-ground: the sight line is pushed down by the depression.
  jet->Commands().hudMode = 2;
  jet->Cockpit().DrawGunsight(level, 1);
  EXPECT_LT(g_Gunsight.GetSightLine().z, -0.03f);
  EXPECT_EQ(0, h.Aircraft(ai)->Cockpit().DrawGunsight(level, 1)) << "the sight is the player's";
  EXPECT_FLOAT_EQ(0.0f, Show(h.Aircraft(ai), 50, 0));
  g_Gunsight.Attach(nullptr, nullptr);
}

TEST_F(CockpitWeaponTest, TheHudIsDrawnOnceADrawnCockpitFrameOfThePlayersAircraft) {
  Begin();
  const int player = Add("Tiira", Loadout({}), true);
  const int other = Add("Tiira", Loadout({}));
  auto view = [&](int id) {
    void* p = nullptr;
    h.Obj()->objGetObjectInterface(id, OBJECT_KIND_PLAYER_VIEW, &p);
    return static_cast<PlayerViewClass*>(p);
  };
  ASSERT_NE(nullptr, view(player));
  const int before = avn.huds;
  for (int i = 0; i < 5; ++i) {
    view(player)->UpdateCockpitView();
    view(player)->DrawCockpit(1, 1);
  }
  EXPECT_EQ(before + 5, avn.huds) << "once a frame, by the sight's drawing";
  view(player)->DrawCockpit(0, 1);
  EXPECT_EQ(before + 6, avn.huds) << "also with the cockpit hidden";
  view(player)->DrawCockpit(1, 0);
  view(other)->DrawCockpit(1, 1);
  EXPECT_EQ(before + 6, avn.huds) << "not outside the cockpit view, not for another aircraft";
}

}  // namespace

namespace {

// The counts the radio and the mission script read of an aircraft's stations, by loadout: all
// stores, infrared and radar missiles, bombs; and whether its guns can fire.
TEST_F(CockpitWeaponTest, TheStoreCountsAnswerByLoadout) {
  Begin();
  struct Case {
    std::initializer_list<const char*> stores;
    int all, heat, radar, bombs;
  };
  const Case cases[] = {{{"Dart", "Lanssi"}, 2, 1, 1, 0},
                        {{"Pommi250", "Pommi250"}, 2, 0, 0, 2},
                        {{"Lanssi", nullptr}, 1, 0, 1, 0},
                        {{nullptr, nullptr}, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    const int id = Add("Proto", Loadout(c.stores));
    SCOPED_TRACE(id);
    EXPECT_EQ(c.all, Info(id)->GetState(ACFT_STATE_STORES_LEFT));
    EXPECT_EQ(c.heat, Info(id)->GetState(ACFT_STATE_HEAT_MISSILES_LEFT));
    EXPECT_EQ(c.radar, Info(id)->GetState(ACFT_STATE_RADAR_MISSILES_LEFT));
    EXPECT_EQ(c.bombs, Info(id)->GetState(ACFT_STATE_BOMBS_LEFT));
    EXPECT_EQ(0, Info(id)->GetState(ACFT_STATE_GUNS_READY)) << "the proto carries no gun";
  }
  const int jet = Add("Tiira", Loadout({}));
  EXPECT_EQ(1, Info(jet)->GetState(ACFT_STATE_GUNS_READY)) << "the sample jet's cannon";
  EXPECT_EQ(0, Info(jet)->GetState(ACFT_STATE_TARGET_IN_HAND)) << "no target";
}

}  // namespace

namespace {

// A fuel load below full counts the drop tanks in: half a load of an aircraft with a drop tank
// takes half of all its fuel, the drop tank's (the higher group) first.
TEST_F(CockpitWeaponTest, HalfAFuelLoadDrainsTheDropTankFirst) {
  Begin();
  const std::vector<uint8_t> tank = Loadout({"Lisatankki", nullptr});
  const int full = h.AddAircraft(10000, 8000, 3000, 0.0f, 200.0f, false, false, 100, "Proto", tank.data());
  const int half = h.AddAircraft(12000, 8000, 3000, 0.0f, 200.0f, false, false, 50, "Proto", tank.data());
  for (int id : {full, half}) h.Aircraft(id)->Pilot().SetActive(0);
  auto station = [&](int id) {
    WeaponStationClass* found = nullptr;
    h.Aircraft(id)->ForEachSystem([&](SystemClass* s) {
      if (auto* w = dynamic_cast<WeaponStationClass*>(s); w && w->GetTankCapacity() > 0.0f) found = w;
    });
    return found;
  };
  auto internal = [&](int id) {
    float sum = 0.0f;
    h.Aircraft(id)->ForEachSystem([&](SystemClass* s) {
      if (auto* t = dynamic_cast<FuelTankClass*>(s)) sum += t->GetFuel();
    });
    return sum;
  };
  ASSERT_NE(nullptr, station(full)) << "the drop tank hangs on a station";
  const float capacity = station(full)->GetTankCapacity();
  ASSERT_GT(capacity, 0.0f);
  EXPECT_FLOAT_EQ(capacity, station(full)->GetTankFuel());
  EXPECT_FLOAT_EQ(500.0f, internal(full));
  // Half of 500 + the tank's capacity, taken from the tank first.
  const float drained = 0.5f * (500.0f + capacity);
  EXPECT_NEAR(std::max(0.0f, capacity - drained), station(half)->GetTankFuel(), 0.5f);
  EXPECT_NEAR(500.0f - std::max(0.0f, drained - capacity), internal(half), 0.5f);
}

}  // namespace
