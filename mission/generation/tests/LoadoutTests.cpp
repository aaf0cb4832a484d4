// Arming flights: the hardpoint test, the station list, the nation's stock at the mission date,
// substitutes, the quantities the stations carry and the player's stock limit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "GenerationTestSupport.h"
#include "LoadoutBuilder.h"
#include "interfaces/dsp.h"
#include "interfaces/menuitems.h"
#include "interfaces/weapons.h"

namespace {

using namespace missiontest;

// Weapon types with whole records.
class RecordWeaponTypes : public FakeWeaponTypes {
 public:
  // Gives a store that two of each aircraft may have from 1950 on; callers change the rest through
  // the returned reference. Each record sits in its own allocation, so that reference stays good
  // when later calls make the vector grow.
  WeaponTypeRecord& Add(const char* name, int kind, int subKind, const char* nation, float mass) {
    auto w = std::make_unique<WeaponTypeRecord>();
    *w = WeaponTypeRecord{};
    strCopy(w->name, name, sizeof w->name);
    strCopy(w->fullName, (std::string(name) + " full").c_str(), sizeof w->fullName);
    strCopy(w->nationName, nation, sizeof w->nationName);
    w->storeKind = kind;
    w->subKind = subKind;
    w->attachmentBits = 1;
    w->fullMass = mass;
    w->availability.quantity = 2;
    w->availability.firstYear = 1950;
    // Name and record are appended together, so one index reaches both. The order of the Add calls
    // thus fixes the type numbers used throughout the tests.
    names.push_back(name);
    records.push_back(std::move(w));
    return *records.back();
  }
  const char* GetFullName(int i) override { return i >= 0 && i < GetCount() ? records[i]->fullName : nullptr; }
  // An index outside the list answers 0 and writes null. Tests put in types such as 44 and 55 on
  // purpose, and these must be met as unknown rather than read past the end.
  int GetType(int i, WeaponTypeRecord** out) override {
    bool ok = i >= 0 && i < GetCount();
    if (out) *out = ok ? records[i].get() : nullptr;
    return ok;
  }
  std::vector<std::unique_ptr<WeaponTypeRecord>> records;
};

// What a text area was asked to show: each text at the cursor it was placed at.
class RecordingTextArea : public TextAreaItemClass {
 public:
  struct Line {
    std::string text;
    int x, y, flags;
  };
  int GetInterface(int, void**) override { return 0; }
  int IsActive() override { return 1; }
  int SetActive(int) override { return 1; }
  int GetVisibleLines() override { return 10; }
  int GetLineHeight() override { return 14; }
  void GetCursor(int* xy) override { xy[0] = m_X, xy[1] = m_Y; }
  void SetCursor(int x, int y) override { m_X = x, m_Y = y; }
  void GetSize(int* w, int* h) override { *w = 400, *h = 200; }
  // Counts the calls, so a test can tell a cleared area from one that was merely empty. The cursor
  // stays where it was, and whoever draws next has to place it.
  void Clear() override {
    lines.clear();
    ++clears;
  }
  void SetClearBeforeDraw(int) override {}
  // The colour is dropped; only text, place and flags are recorded.
  int AddColorText(const char* text, int flags, uint32_t) override { return AddText(text, flags); }
  // Recording a text does not move the cursor, so two calls in a row land at the same place unless
  // the caller moves it between them.
  int AddText(const char* text, int flags) override {
    lines.push_back({text, m_X, m_Y, flags});
    return 1;
  }
  // Leaves the cursor at the given place, as SetCursor would.
  int AddTextAt(const char* text, int x, int y, int flags) override {
    SetCursor(x, y);
    return AddText(text, flags);
  }
  int CountTextLines(const char*, int) override { return 1; }
  // Moves down by the same 14 that GetLineHeight reports and leaves x alone.
  int NewLine() override { return m_Y += 14; }
  void LoadTextFile(const char*) override {}
  void SetScrollPosition(int) override {}
  std::vector<Line> lines;
  int clears = 0;

 private:
  int m_X = 0, m_Y = 0;
};

// Single bits, so a station can allow several sub-kinds at once by joining them with |. Their
// order counts too: the downgrading search steps from 2 to 1.
constexpr int kBomb = 1, kBigBomb = 2, kIrMissile = 4096, kFuelTank = 0x800000;

// The flight station is the index into a flight's m_Stations, while the number decides which
// components form one station. Everything not set here is zero, and a zero width limit means no
// limit, as the hardpoint cases show.
AircraftStationInfo Component(int flightStation, int number, uint32_t subKinds, float maxLoad) {
  AircraftStationInfo c{};
  c.flightStation = static_cast<int16_t>(flightStation);
  c.stationNumber = static_cast<int16_t>(number);
  c.capacity = 1;
  c.allowedSubKinds = subKinds;
  c.allowedAttachments = 1;
  c.maxLoad = maxLoad;
  return c;
}

// Gives each test seven weapon types, two nation ids and one aircraft type whose stations the test
// sets itself. Most tests work on the global g_LoadoutBuilder, which outlives them, so it is
// emptied after each one.
class LoadoutTest : public GenerationTest {
 protected:
  void SetUp() override {
    GenerationTest::SetUp();
    // 0 a bomb of BLUE's, 1 a heavier newer bomb, 2 RED's bomb only RED has, 3 a three-place
    // rack (one left, one centre, one right), 4 BLUE's drop tank, 5 an infrared missile of
    // RED's exported 1960-1970, 6 an older lighter bomb.
    weapons.Add("Kuoppa", STORE_UNGUIDED, kBomb, "BLUE", 250);
    weapons.Add("Pommi", STORE_UNGUIDED, kBomb, "BLUE", 400).availability.firstYear = 1965;
    weapons.Add("Punapommi", STORE_UNGUIDED, kBomb, "RED", 250);
    WeaponTypeRecord& rack = weapons.Add("Teline3", STORE_RACK, kBomb, "BLUE", 40);
    // Only the outer places are moved sideways; the middle one keeps its zero and so is the
    // centre.
    rack.rack.positionCount = 3;
    rack.rack.positions[0][0] = -0.4f;
    rack.rack.positions[2][0] = 0.4f;
    weapons.Add("Lisatankki", STORE_DROP_TANK, kFuelTank, "BLUE", 1080);
    WeaponTypeRecord& ir = weapons.Add("Nuoli", STORE_MISSILE, kIrMissile, "RED", 90);
    ir.availability.exported = 1;
    ir.availability.exportFirstYear = 1960;
    ir.availability.exportLastYear = 1970;
    weapons.Add("Vanha", STORE_UNGUIDED, kBomb, "BLUE", 200).availability.firstYear = 1940;
    obj.lists[2] = static_cast<RocketunitTypeListClass*>(&weapons);
    StartGeneration();
    // Two years after the export of RED's missile ends, so by default BLUE cannot have it.
    manager->Data().m_Header.m_StartDate.m_Year = 1972;
    // The ids can be asked for only now, since StartGeneration writes the nation file and starts
    // the manager on it.
    blue = manager->msnFindNationId("BLUE");
    red = manager->msnFindNationId("RED");
    // AddFlight gives its flights aircraft type 0, so changing this record changes the stations of
    // every flight made here.
    type = aircraftTypes.types[0].get();
  }
  // The global builder was given pointers to this test's manager, flight and aircraft type; it
  // lets go of them before the base fixture takes the world down.
  void TearDown() override {
    g_LoadoutBuilder.ClearStations();
    g_LoadoutBuilder.ClearWeapons();
    g_LoadoutBuilder.SetFlight(nullptr, nullptr, nullptr);
    GenerationTest::TearDown();
  }
  // Replaces the type's whole station list. A builder already set up has to go through Builder
  // again to see the change.
  void SetStations(std::initializer_list<AircraftStationInfo> components) {
    type->stationCount = 0;
    for (const AircraftStationInfo& c : components) type->stations[type->stationCount++] = c;
  }
  // A flight of BLUE's of the size, its stations loaded as given (station, weapon, quantity).
  AircraftMissionClass* Flight(int size, std::initializer_list<std::array<int, 3>> loads, int nation = -2) {
    AircraftMissionClass* f = nullptr;
    AddFlight(&f);
    f->m_Size = static_cast<int16_t>(size);
    // -2 stands for "not given" and picks BLUE; any other value, -1 included, is passed on as it
    // is.
    f->m_Nation = static_cast<int16_t>(nation == -2 ? blue : nation);
    // The rack is set to -1, none, and the quantity is what one aircraft is to carry on that
    // station.
    for (const auto& l : loads) f->m_Stations[l[0]] = LoadoutStationClass{l[1], -1, static_cast<int16_t>(l[2]), 0};
    return f;
  }
  // Points the global builder at the flight and rebuilds its stations from the type, but sets no
  // stock: the test does that next. The reference is to the one shared object, so a later call
  // also changes what an earlier reference sees.
  LoadoutBuilderClass& Builder(AircraftMissionClass* f) {
    g_LoadoutBuilder.SetFlight(manager.get(), f, type);
    g_LoadoutBuilder.BuildStationList();
    return g_LoadoutBuilder;
  }
  // Reads the global builder, not a local one. -1 means there is no entry at all, which differs
  // from an entry with nothing left.
  int StockOf(int t) const {
    for (const auto& e : g_LoadoutBuilder.Stock())
      if (e.type == t) return e.quantity;
    return -1;
  }
  const WeaponTypeRecord* W(int i) { return weapons.records[i].get(); }

  RecordWeaponTypes weapons;
  AircraftTypeInfo* type = nullptr;
  int blue = -1, red = -1;
};

TEST_F(LoadoutTest, TheHardpointTest) {
  // Copies, so the cases can bend them without touching the shared list.
  WeaponTypeRecord bomb = *W(0), tank = *W(4);
  // The limit of 300 kg lies between the 250 kg bomb, which fits, and the 1080 kg tank, which is
  // accepted only because the station names it.
  AircraftStationInfo base = Component(0, -1, kBomb | kFuelTank, 300);
  // Upper case here and mixed case in the weapon list: the tank's name is matched without regard
  // to case.
  strCopy(base.fuelTankName, "LISATANKKI", sizeof base.fuelTankName);
  struct Case {
    const char* what;
    std::function<void(WeaponTypeRecord&, AircraftStationInfo&)> change;
    bool tankCase;
    int accepts;
  } cases[] = {
      {"a bomb that fits", [](WeaponTypeRecord&, AircraftStationInfo&) {}, false, 1},
      {"never loaded on a station", [](WeaponTypeRecord& w, AircraftStationInfo&) { w.typeFlags |= WEAPON_FLAG_ALWAYS_LOAD; }, false, 0},
      {"sub-kind not allowed", [](WeaponTypeRecord& w, AircraftStationInfo&) { w.subKind = kIrMissile; }, false, 0},
      {"attachment bits missed", [](WeaponTypeRecord& w, AircraftStationInfo&) { w.attachmentBits = 2; }, false, 0},
      {"heavier than the load", [](WeaponTypeRecord& w, AircraftStationInfo&) { w.fullMass = 301; }, false, 0},
      {"wider than a limit", [](WeaponTypeRecord& w, AircraftStationInfo& c) { w.diameter = 0.5f, c.maxDiameter = 0.4f; }, false, 0},
      {"no width limit", [](WeaponTypeRecord& w, AircraftStationInfo&) { w.diameter = 5; }, false, 1},
      {"longer than a limit", [](WeaponTypeRecord& w, AircraftStationInfo& c) { w.length = 3, c.maxLength = 2.5f; }, false, 0},
      {"another attachment name", [](WeaponTypeRecord&, AircraftStationInfo& c) { strCopy(c.attachmentName, "BAY", 16); }, false, 0},
      {"the same attachment name", [](WeaponTypeRecord& w, AircraftStationInfo& c) {
         strCopy(c.attachmentName, "BAY", 16), strCopy(w.attachmentName, "bay", 16); }, false, 1},
      {"the tank the station names", [](WeaponTypeRecord&, AircraftStationInfo&) {}, true, 1},
      {"a tank heavier than the load still fits by name", [](WeaponTypeRecord& w, AircraftStationInfo&) { w.fullMass = 900; }, true, 1},
      {"a tank of another name", [](WeaponTypeRecord&, AircraftStationInfo& c) { strCopy(c.fuelTankName, "Other", 64); }, true, 0},
      {"a station that names no tank", [](WeaponTypeRecord&, AircraftStationInfo& c) { c.fuelTankName[0] = 0; }, true, 0},
  };
  // Each case changes fresh copies, so a refusal comes from that one change and not from a case
  // before it.
  for (const Case& c : cases) {
    WeaponTypeRecord w = c.tankCase ? tank : bomb;
    AircraftStationInfo s = base;
    c.change(w, s);
    EXPECT_EQ(c.accepts, LoadoutBuilderClass::AcceptsWeapon(&w, s)) << c.what;
  }
  // A null weapon is refused, not read.
  EXPECT_EQ(0, LoadoutBuilderClass::AcceptsWeapon(nullptr, base));
}

TEST_F(LoadoutTest, StationsGroupByNumberInAscendingOrder) {
  // Flight station 6 is given before 3, yet 3 ends up first: a new -1 goes ahead of an equal
  // number already in the list.
  AircraftStationInfo tank = Component(6, -1, kFuelTank, 600);
  tank.fuelFlag = 1;
  SetStations({Component(0, 2, kBomb, 500), tank, Component(1, 1, kBomb, 500), Component(2, 2, kBomb, 500),
               Component(3, -1, kBomb, 500), Component(40, 1, kBomb, 500)});
  // Holding a reference is fine here, as the list belongs to the global builder and not to a
  // temporary.
  const auto& s = Builder(Flight(1, {})).Stations();
  // ASSERT, because the lines below index up to the fourth entry.
  ASSERT_EQ(4u, s.size()) << "a flight station beyond 31 is no station";
  // Each negative number is an entry of its own, placed before the first not smaller.
  EXPECT_EQ(-1, s[0].number);
  EXPECT_EQ(3, s[0].components[0]->flightStation);
  EXPECT_EQ(0, s[0].fuel);
  EXPECT_EQ(-1, s[1].number);
  EXPECT_EQ(1, s[1].fuel);
  EXPECT_EQ(1, s[2].number);
  EXPECT_EQ(2, s[3].number);
  // Components that share the number 2 become one station and keep the order in which the type
  // lists them.
  ASSERT_EQ(2u, s[3].components.size());
  EXPECT_EQ(0, s[3].components[0]->flightStation);
  EXPECT_EQ(2, s[3].components[1]->flightStation);
}

TEST_F(LoadoutTest, TheStockHoldsWhatTheNationMayHaveThatYear) {
  // Only this station takes the infrared missile and names a tank. The second one allows the fuel
  // sub-kind but names none, so it adds no tank.
  AircraftStationInfo wing = Component(0, -1, kBomb | kIrMissile | kFuelTank, 700);
  strCopy(wing.fuelTankName, "Lisatankki", sizeof wing.fuelTankName);
  SetStations({wing, Component(1, -1, kBomb | kFuelTank, 700)});
  // The tank stands in every row, RED's included, though it is BLUE's and not exported: the
  // station's naming it is enough. The bomb of 1965 is missing from BLUE's stock only in 1962.
  struct Case {
    int year, nation;
    std::vector<std::pair<int, int>> stock;  // type, quantity
  } cases[] = {
      // BLUE in 1972: its bombs (2 per aircraft x 3), never RED's unexported bomb, never the
      // rack, its tank on a station that names it (128); RED's missile is exported to 1970.
      {1972, blue, {{0, 6}, {1, 6}, {4, 128}, {6, 6}}},
      {1968, blue, {{0, 6}, {1, 6}, {4, 128}, {5, 6}, {6, 6}}},
      {1962, blue, {{0, 6}, {4, 128}, {5, 6}, {6, 6}}},
      // RED has its own bomb and its missile whatever the export years; BLUE's stores are not
      // exported.
      {1972, red, {{2, 6}, {4, 128}, {5, 6}}},
  };
  for (const Case& c : cases) {
    manager->Data().m_Header.m_StartDate.m_Year = static_cast<int16_t>(c.year);
    LoadoutBuilderClass& b = Builder(Flight(3, {}, c.nation));
    // For a flight that is not the player's, with 100 percent of the supply: 2 per aircraft times
    // 3 aircraft gives the 6 of the table.
    b.BuildWeaponCandidates(0, 100);
    std::vector<std::pair<int, int>> got;
    for (const auto& e : b.Stock()) got.push_back({e.type, e.quantity});
    // Whole lists are compared, so an extra type or a wrong order fails as surely as a wrong
    // quantity.
    EXPECT_EQ(c.stock, got) << c.year << " nation " << c.nation;
  }
  // RED owns this missile and needs no export, so only the type's own last year, 1969, can keep it
  // out in 1972.
  weapons.records[5]->availability.lastYear = 1969;
  manager->Data().m_Header.m_StartDate.m_Year = 1972;
  LoadoutBuilderClass& b = Builder(Flight(3, {}, red));
  b.BuildWeaponCandidates(0, 100);
  EXPECT_EQ(-1, StockOf(5)) << "past its own last year";
}

TEST_F(LoadoutTest, ThePlayersStockDrawsItsSupply) {
  AircraftStationInfo wing = Component(0, -1, kBomb | kFuelTank, 700);
  strCopy(wing.fuelTankName, "Lisatankki", sizeof wing.fuelTankName);
  SetStations({wing, wing});
  // Only weapon 0 varies, so the three scripted numbers are meant for its three aircraft: 0.1, 0.5
  // and 0.9 times 3 are 0.3, 1.5 and 2.7, cut to 0, 1 and 2.
  weapons.records[0]->availability.supplyVariation = 3;
  // Three aircraft draw 0.1, 0.5 and 0.9 of 3: 2 x (1 + 0), 2 x (1 + 1), 2 x (1 + 2).
  ScriptedRND rnd({0.1f, 0.5f, 0.9f});
  LoadoutBuilderClass& b = Builder(Flight(3, {}));
  b.BuildWeaponCandidates(1, 50);
  // The draws add up to 12, and 50 percent of that leaves 6.
  EXPECT_EQ((2 + 4 + 6) * 50 / 100, StockOf(0));
  EXPECT_EQ(2 * 3 * 50 / 100, StockOf(1)) << "no variation: one quantity per aircraft";
  // Both stations name the tank, which gives 64; the 50 percent does not reduce tanks.
  EXPECT_EQ(32 * 2, StockOf(4)) << "32 tanks for each station that takes it";
  EXPECT_EQ(1, b.IsPlayer());
}

TEST_F(LoadoutTest, StockOperationsKeepTypeOrder) {
  LoadoutBuilderClass b;
  // Unsorted on purpose: the negative type and the zero quantity are dropped, and the two entries
  // of type 5 merge into 2 + 3 = 5.
  b.SetAvailableWeapons(std::vector<LoadoutBuilderClass::StockEntry>{{5, 2}, {-1, 9}, {1, 0}, {3, 1}, {5, 3}});
  ASSERT_EQ(2u, b.Stock().size());
  EXPECT_EQ(3, b.Stock()[0].type);
  EXPECT_EQ(5, b.Stock()[1].quantity);
  b.AddWeaponStock(4, 2);
  b.AddWeaponStock(0, 1);
  // Adding none of a type changes nothing; type 4 still has a single entry.
  b.AddWeaponStock(4, 0);
  std::vector<int> order;
  for (const auto& e : b.Stock()) order.push_back(e.type);
  EXPECT_EQ((std::vector<int>{0, 3, 4, 5}), order);
  // 5 less 4 leaves 1, so one can still be had and two cannot.
  b.TakeWeaponStock(5, 4);
  EXPECT_EQ(1, b.HasWeaponStock(5, 1));
  EXPECT_EQ(0, b.HasWeaponStock(5, 2));
  EXPECT_EQ(0, b.HasWeaponStock(7, 0)) << "a type without a pair has none";
  // Taking from a type that has no entry is ignored and creates none, so the count stays at four.
  b.TakeWeaponStock(7, 1);
  EXPECT_EQ(4u, b.Stock().size());
}

TEST_F(LoadoutTest, SubstitutesAreTheNewestOfTheKindOrALowerOne) {
  AircraftStationInfo c = Component(0, -1, kBomb | kBigBomb, 700);
  LoadoutBuilderClass& b = Builder(Flight(1, {}));
  // Weapon 2 is RED's and the flight BLUE's: the search takes the stock as it stands and does not
  // ask about nations again.
  b.SetAvailableWeapons(std::vector<LoadoutBuilderClass::StockEntry>{{0, 10}, {1, 10}, {2, 10}, {6, 10}});
  // For the 250 kg bomb: the 400 kg one is heavier (sub-kind 1), so the newest lighter one.
  EXPECT_EQ(2, b.FindSubstituteWeapon(0, 4, STORE_UNGUIDED, kBomb, c)) << "1950 beats 1940";
  weapons.records[2]->availability.firstYear = 1930;
  // The bomb of 1940 wins although weapon 0 dates from 1950, since the weapon to be replaced is
  // not offered as its own substitute.
  EXPECT_EQ(6, b.FindSubstituteWeapon(0, 4, STORE_UNGUIDED, kBomb, c));
  EXPECT_EQ(-1, b.FindSubstituteWeapon(0, 11, STORE_UNGUIDED, kBomb, c)) << "not enough of any";
  // A sub-kind 2 bomb steps down to sub-kind 1, the newest of those.
  weapons.records[1]->subKind = kBigBomb;
  // The sub-kind 1 bombs in stock now date from 1950, 1930 and 1940, so weapon 0 is the newest.
  EXPECT_EQ(0, b.FindSubstituteWeaponDowngrading(1, 4, c));
  weapons.records[1]->subKind = 8;  // no lower sub-kind
  EXPECT_EQ(-1, b.FindSubstituteWeaponDowngrading(1, 4, c));
  // A type that the list does not hold has no record to step down from and gives -1.
  EXPECT_EQ(-1, b.FindSubstituteWeaponDowngrading(99, 4, c));
}

// A two-aircraft flight with a wing station (rack positions count), a bay of two, and a tank.
TEST_F(LoadoutTest, StationsAreCutToWhatTheyCarryAndShortStoresReplacedOrDropped) {
  // The wing holds one store by itself and more only through a rack; the bay has two places of its
  // own.
  AircraftStationInfo wing = Component(0, 1, kBomb, 800), bay = Component(1, 2, kBomb, 600);
  bay.capacity = 2;
  bay.allowedAttachments = 2;  // no rack fits the bay
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> stock;  // the flight's stock, set directly
    int wingWeapon, wingQuantity, bayWeapon, bayQuantity;  // asked for
    std::array<int, 4> result;  // wing weapon, quantity, bay weapon, quantity
  } cases[] = {
      // The wing takes the rack's 3 places, but 800 kg carry only 3 x 250; the bay's two.
      {"enough", {{0, 20}}, 0, 9, 0, 5, {0, 3, 0, 2}},
      {"800 kg carry 2 of 400", {{1, 20}}, 1, 3, -1, 0, {1, 2, -1, 0}},
      // Two aircraft need 6 for the wings: 5 in stock, and no other bomb: emptied.
      {"short, nothing else", {{0, 5}}, 0, 3, -1, 0, {-1, 0, -1, 0}},
      {"short, the older bomb instead", {{0, 5}, {6, 10}}, 0, 3, -1, 0, {6, 3, -1, 0}},
      {"a weapon the list does not hold", {{0, 5}}, 44, 1, 0, 1, {-1, 0, 0, 1}},
      {"too heavy for the station", {{4, 20}}, 4, 1, -1, 0, {-1, 0, -1, 0}},
  };
  for (const Case& c : cases) {
    SetStations({wing, bay});
    AircraftMissionClass* f = Flight(2, {{0, c.wingWeapon, c.wingQuantity}, {1, c.bayWeapon, c.bayQuantity}});
    LoadoutBuilderClass& b = Builder(f);
    std::vector<LoadoutBuilderClass::StockEntry> stock;
    for (auto [t, n] : c.stock) stock.push_back({t, n});
    b.SetAvailableWeapons(stock);
    // The flight's stations are both input and output: the loads asked for are read from them and
    // the loads granted are written back.
    b.AssignWeapons();
    std::array<int, 4> got = {f->m_Stations[0].m_WeaponType, f->m_Stations[0].m_Quantity, f->m_Stations[1].m_WeaponType,
                              f->m_Stations[1].m_Quantity};
    EXPECT_EQ(c.result, got) << c.what;
  }
  // What the flight carries is counted back into the stock: 20 - 2 x 5 taken, 2 x 5 returned.
  SetStations({wing, bay});
  AircraftMissionClass* f = Flight(2, {{0, 0, 3}, {1, 0, 2}});
  LoadoutBuilderClass& b = Builder(f);
  b.SetAvailableWeapons(std::vector<LoadoutBuilderClass::StockEntry>{{0, 20}});
  b.AssignWeapons();
  EXPECT_EQ(20, StockOf(0));
  // On a rack the rack's 40 kg count: 800 kg bear 3 x 250 alone, but only 3 with the rack when
  // the limit is 790.
  for (auto [limit, carried] : {std::pair{790.0f, 3}, std::pair{780.0f, 2}}) {
    // SetStations copies the component into the type, so the new limit has to be set before that
    // call.
    wing.maxLoad = limit;
    SetStations({wing});
    f = Flight(1, {{0, 0, 3}});
    // Type 3 is the rack. 790 less its 40 leaves 750, enough for three bombs of 250; 780 less 40
    // leaves 740, enough for only two.
    f->m_Stations[0].m_RackType = 3;
    Builder(f).SetAvailableWeapons(std::vector<LoadoutBuilderClass::StockEntry>{{0, 20}});
    g_LoadoutBuilder.AssignWeapons();
    EXPECT_EQ(carried, f->m_Stations[0].m_Quantity) << limit;
  }
}

TEST_F(LoadoutTest, ASideOnlyComponentCountsHalfTheRack) {
  // 2000 kg would bear eight bombs and the stock is ample, so only the rack's places can cut the
  // six asked for.
  AircraftStationInfo left = Component(0, 1, kBomb, 2000), right = Component(1, 1, kBomb, 2000);
  left.flags = STATION_SIDE_LEFT_ONLY;
  right.flags = STATION_SIDE_RIGHT_ONLY;
  SetStations({left, right});
  AircraftMissionClass* f = Flight(1, {{0, 0, 6}, {1, 0, 6}});
  LoadoutBuilderClass& b = Builder(f);
  b.SetAvailableWeapons(std::vector<LoadoutBuilderClass::StockEntry>{{0, 50}});
  b.AssignWeapons();
  // The rack's places at -0.4, 0 and 0.4: two on each side.
  EXPECT_EQ(2, f->m_Stations[0].m_Quantity);
  // The centre place counts for either side, so the two quantities add up to 4 although the rack
  // has 3 places.
  EXPECT_EQ(2, f->m_Stations[1].m_Quantity);
}

TEST_F(LoadoutTest, ATypeWithoutStationsKeepsItsLoadoutUnchecked) {
  SetStations({});
  // RED's bomb, seven of them, on a type with no station to hold them: with nothing to check
  // against, type and quantity both pass through.
  AircraftMissionClass* f = Flight(2, {{0, 2, 7}});
  manager->Generator().AssignAircraftMissionLoadout(f, 0);
  // Looks at the second aircraft, to show that the flight's loadout reaches more than the leader.
  EXPECT_EQ(2, f->m_Aircraft[1].GetStation(0).m_WeaponType);
  EXPECT_EQ(7, f->m_Aircraft[1].GetStation(0).m_Quantity);
}

TEST_F(LoadoutTest, ThePlayersLastAircraftLoseWhatTheStockCannotCover) {
  SetStations({Component(0, 1, kBomb, 800), Component(1, 2, kBomb, 800), Component(2, 3, kIrMissile, 200)});
  AircraftMissionClass* f = Flight(3, {{0, 0, 1}, {1, 0, 1}, {2, 5, 1}});
  // Set before the loadouts are assigned, so that this flight is armed as the player's and its
  // stock is kept in the mission. The flight just added is the last in the list.
  manager->Data().m_PlayerFlight = manager->Data().m_Flights.GetCount() - 1;
  manager->Generator().AssignAllAircraftMissionLoadouts();
  // Whatever the stock held, the player's list holds it now; limit it to 4 bombs.
  ListClass& list = manager->Data().m_PlayerWeapons;
  // With an empty list the loop below would limit nothing and the test would lose its point.
  ASSERT_GT(list.GetCount(), 0);
  // The list keeps its own cursor: First and Next move it, and GetCurrent reads the entry it
  // stands on.
  for (int more = list.First(); more; more = list.Next()) {
    auto* p = static_cast<PlayerWeaponStock*>(list.GetCurrent());
    if (p->m_WeaponType == 0) p->m_Quantity = 4;
  }
  // Aircraft are served in order. Each needs one bomb on each of two stations, so the 4 in stock
  // are used up after the second.
  manager->Generator().LimitPlayerLoadoutsToStock();
  // Aircraft 1 and 2 take two each; aircraft 3 finds none for station 0, so both its bomb
  // stations go; RED's missile is not BLUE's at 1972 and was never loaded.
  for (int a = 0; a < 2; ++a) {
    EXPECT_EQ(0, f->m_Aircraft[a].GetStation(0).m_WeaponType) << a;
    EXPECT_EQ(1, f->m_Aircraft[a].GetStation(1).m_Quantity) << a;
  }
  EXPECT_EQ(-1, f->m_Aircraft[2].GetStation(0).m_WeaponType);
  EXPECT_EQ(-1, f->m_Aircraft[2].GetStation(1).m_WeaponType);
  EXPECT_EQ(-1, f->m_Aircraft[0].GetStation(2).m_WeaponType);
}

TEST_F(LoadoutTest, TheStockListShowsNamesQuantitiesAndValues) {
  // A fraction above one half, so that rounding, which gives 13, can be told from cutting off,
  // which would give 12.
  weapons.records[1]->pointValue = 12.6f;
  LoadoutBuilderClass b;
  b.SetAvailableWeapons(std::vector<LoadoutBuilderClass::StockEntry>{{1, 7}, {55, 3}, {4, 2}});
  RecordingTextArea area;
  // An old line put in beforehand, which has to be gone once the list is drawn.
  area.lines.push_back({"old", 0, 0, 0});
  // 200 and 260 are the x positions of the quantity and value columns; each known type gives three
  // texts, so two types make six.
  b.ListWeaponStock(&area, 200, 260);
  ASSERT_EQ(1, area.clears);
  ASSERT_EQ(6u, area.lines.size()) << "the type the list does not hold is left out";
  EXPECT_EQ("Pommi full", area.lines[0].text);
  EXPECT_EQ(DSP_ALIGN_LEFT, area.lines[0].flags);
  EXPECT_EQ(0, area.lines[0].x);
  EXPECT_EQ("7", area.lines[1].text);
  EXPECT_EQ(200, area.lines[1].x);
  EXPECT_EQ(DSP_ALIGN_RIGHT, area.lines[1].flags);
  EXPECT_EQ("13", area.lines[2].text);
  EXPECT_EQ(260, area.lines[2].x);
  EXPECT_EQ("Lisatankki full", area.lines[3].text);
  EXPECT_EQ(14, area.lines[3].y) << "one line height down";
  // A negative value column leaves the values out. Two types with two texts each make 4, which
  // also shows that the six earlier lines were cleared.
  b.ListWeaponStock(&area, 200, -1);
  EXPECT_EQ(4u, area.lines.size()) << "no value column";
}

}  // namespace
