// Weighted type draws: the weights by rarity, years, nation and side, the fallback, the SAM
// pairing, and the chooser's frequencies against its weights.
#include <gtest/gtest.h>

#include <cmath>

#include "GenerationTestSupport.h"

namespace {

using namespace missiontest;

DateClass date(int y, int m = 1, int d = 1) {
  DateClass out;
  out.m_Year = y, out.m_Month = m, out.m_Day = d;
  return out;
}

// Keeps a pending list from which the fake ground types are rebuilt. Years in service count back
// from the mission date in June 1975, so a type that started in 1965 has ten years behind it.
class TypeSelectionTest : public GenerationTest {
 protected:
  void SetUp() override {
    GenerationTest::SetUp();
    StartGeneration();
    manager->Data().m_Header.m_StartDate = date(1975, 6, 1);
    blue = manager->msnFindNationId("BLUE");
    red = manager->msnFindNationId("RED");
    ASSERT_GE(blue, 0);
    ASSERT_GE(red, 0);
  }
  // A ground type of the role: in service from the year, at home or abroad.
  LandunitTypeClass& Ground(const char* name, const char* nation, int role, int start, int availability,
                            int exportStart = 9999, int exportAvailability = 0) {
    groundTypes.names.push_back(name);
    // Emptying the records ends the life of references returned by earlier calls. Settings written
    // straight into a record are lost as well, since Apply fills each one again from pending.
    groundTypes.records.clear();
    // Names, pending entries and records share one index, so a type's place in the order of Ground
    // calls is the index the selection returns.
    pending.push_back({name, nation, role, start, availability, exportStart, exportAvailability, ""});
    return Apply();
  }
  // Writes every pending type into the fake list's records; the last one.
  LandunitTypeClass& Apply() {
    // Needs at least one pending entry, because the returned reference comes from the last pass of
    // the loop.
    LandunitTypeClass* t = nullptr;
    for (size_t i = 0; i < pending.size(); ++i) {
      groundTypes.GetType(static_cast<int>(i), &t);
      const Pending& p = pending[i];
      strCopy(t->mission.nationName, p.nation, sizeof t->mission.nationName);
      t->mission.role = static_cast<int16_t>(p.role);
      t->mission.serviceStart = date(p.start);
      t->mission.serviceEnd = date(9999, 12, 31);
      t->mission.availability = static_cast<int16_t>(p.availability);
      t->mission.exportStart = date(p.exportStart);
      t->mission.exportEnd = date(9999, 12, 31);
      t->mission.exportAvailability = static_cast<int16_t>(p.exportAvailability);
      // 100 leaves the weight unscaled. Tests that need another value change the record after the
      // last Ground call.
      t->mission.roleWeight = 100;
      strCopy(t->detect.networkType, p.network.c_str(), sizeof t->detect.networkType);
    }
    return *t;
  }
  // The name and nation are kept as pointers, so they must outlive the fixture's use of them. The
  // tests pass string literals.
  struct Pending {
    const char *name, *nation;
    int role, start, availability, exportStart, exportAvailability;
    std::string network;
  };
  std::vector<Pending> pending;
  int blue = -1, red = -1;
};

// The expected weights follow 10 + step x min(years, availability - 1), with a step of 20 at home
// and 10 for an export. Second has one year and so one step, 30, although its availability would
// allow three.
TEST_F(TypeSelectionTest, GroundWeightsGrowWithYearsInServiceUpToTheRarity) {
  groundTypes.names.clear();
  Ground("New", "BLUE", 5, 1975, 4);         // entered service this year: 10
  Ground("Old", "BLUE", 5, 1965, 4);         // very common, long in service: (4 - 1) x 20 + 10 = 70
  Ground("Rare", "BLUE", 5, 1965, 2);        // rare: (2 - 1) x 20 + 10 = 30
  Ground("Second", "BLUE", 5, 1974, 4);      // one year: 30
  Ground("Bought", "TEAL", 5, 1960, 4, 1970, 3);  // an ally's export: (3 - 1) x 10 + 10 = 30
  Ground("Enemy", "RED", 5, 1960, 4, 1970, 3);    // the other side: none
  Ground("Future", "BLUE", 5, 1980, 4);      // not yet: none
  Ground("Generic", "ANY", 5, 1973, 1);      // the generic nation counts as own: 10
  Ground("Other", "BLUE", 6, 1960, 4);       // another role
  // The call fills the chooser and then draws from it, so the index is random among the candidates
  // and just its sign is checked. The weights stay readable until the next selection.
  EXPECT_GE(manager->Generator().SelectLandunitType(5, 0, blue, 0), 0);
  // -1 marks a type that did not enter the draw.
  const int expected[] = {10, 70, 30, 30, 30, -1, -1, 10, -1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(expected[i], manager->Generator().Chooser().GetWeight(i)) << pending[i].name;
  manager->Generator().SelectLandunitType(5, 1, blue, 0);
  EXPECT_EQ(-1, manager->Generator().Chooser().GetWeight(4)) << "own nation only";
  groundTypes.records[1].mission.roleWeight = 50;
  manager->Generator().SelectLandunitType(5, 0, blue, 0);
  // 70 x 50 / 100 = 35.
  EXPECT_EQ(35, manager->Generator().Chooser().GetWeight(1)) << "scaled by the role weight";
}

// Measured from 1975 the gaps are 15 years for Far, 1 for Enemy, 3 for Near and 2 for Unknown.
// Enemy is nearest but on the other side, so Unknown wins, and Near follows once Unknown has
// another role. The last argument turns the fallback on.
TEST_F(TypeSelectionTest, WithNothingInServiceTheFallbackIsTheNearestServiceStartOfTheSide) {
  groundTypes.names.clear();
  Ground("Far", "BLUE", 5, 1990, 4);
  Ground("Enemy", "RED", 5, 1976, 4);
  Ground("Near", "BLUE", 5, 1978, 4);
  Ground("Unknown", "NOWHERE", 5, 1977, 0);
  EXPECT_EQ(-1, manager->Generator().SelectLandunitType(5, 0, blue, 0));
  EXPECT_EQ(3, manager->Generator().SelectLandunitType(5, 0, blue, 1)) << "an unknown nation takes part only here";
  groundTypes.records[3].mission.role = 9;
  EXPECT_EQ(2, manager->Generator().SelectLandunitType(5, 0, blue, 1)) << "the enemy's type takes no part";
  EXPECT_EQ(-1, manager->Generator().SelectLandunitType(12, 0, blue, 1)) << "no type of the role";
}

// The buffer carries the pairing between calls: selecting a radar writes its network there, and
// selecting a launcher reads it as a filter. The radar therefore has to be chosen first.
TEST_F(TypeSelectionTest, ForASideARadarLeavesItsNetworkForTheLaunchersThatShareIt) {
  groundTypes.names.clear();
  pending.clear();
  Ground("Radar", "BLUE", LANDUNIT_SAM_RADAR, 1970, 3);
  // Ground has already written its record with an empty network. The name reaches the record when
  // the next Ground call applies the whole pending list again.
  pending.back().network = "NET-A";
  Ground("LauncherA", "TEAL", LANDUNIT_STATIC_SAM, 1970, 3);
  pending.back().network = "NET-A";
  Ground("LauncherB", "BLUE", LANDUNIT_STATIC_SAM, 1970, 3);
  pending.back().network = "NET-B";
  Ground("RedRadar", "RED", LANDUNIT_SAM_RADAR, 1970, 3);
  Apply();
  char buffer[64] = "";
  EXPECT_EQ(0, manager->Generator().SelectLandunitTypeForSide(LANDUNIT_SAM_RADAR, kFriendly, 0, buffer));
  EXPECT_STREQ("NET-A", buffer);
  // LauncherB has the same weight, so if it were admitted, 20 draws in a row would miss it about
  // once in a million runs.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(1, manager->Generator().SelectLandunitTypeForSide(LANDUNIT_STATIC_SAM, kFriendly, 0, buffer));
  // (3 - 1) x 20 + 10 = 50. LauncherA has no export dates in range, so as a plain foreign type it
  // would not be chosen at all.
  EXPECT_EQ(50, manager->Generator().Chooser().GetWeight(1)) << "an ally in service weighs as at home on the side";
  buffer[0] = 0;
  manager->Generator().SelectLandunitTypeForSide(LANDUNIT_STATIC_SAM, kFriendly, 0, buffer);
  // Two launchers of weight 50 make a total of 100, and 100 / 50 counts them.
  EXPECT_EQ(2, manager->Generator().Chooser().GetTotal() / 50) << "an empty buffer admits every launcher";
  // Without a buffer the radar's network has nowhere to go, and the selection must still work.
  EXPECT_EQ(3, manager->Generator().SelectLandunitTypeForSide(LANDUNIT_SAM_RADAR, kEnemy, 0, nullptr));
}

// The weight is (availability - 1) x 20 x rating / 100, taking the export availability for foreign
// types. Weak would come to 60 x 10 / 100 = 6, but its rating of 10 is under the minimum of 20
// passed below, so it stays out.
TEST_F(TypeSelectionTest, AircraftWeighByRarityTimesRatingAndExportsNeedTheSideOrTheEnemyFlag) {
  aircraftTypes.types.clear();
  struct Case {
    const char* name;
    const char* nation;
    int availability, exportAvailability, rating, exportedToEnemy;
    int expected;
  } cases[] = {
      {"Home", "BLUE", 3, 0, 50, 0, 20},     // 40 x 50 / 100
      {"Ally", "TEAL", 0, 4, 100, 0, 60},    // an ally's export
      {"Foe", "RED", 0, 4, 100, 0, -1},      // the other side without the flag
      {"Seller", "RED", 0, 2, 100, 1, 20},   // exported to anyone
      {"Weak", "BLUE", 4, 0, 10, 0, -1},     // below the minimum rating
  };
  for (const Case& c : cases) {
    aircraftTypes.Add(c.name, c.nation);
    TypeMissionDataClass& m = aircraftTypes.types.back()->mission;
    m.aircraftRole = AIRCRAFT_FIGHTER;
    m.serviceStart = date(1960), m.serviceEnd = date(9999);
    m.exportStart = date(1965), m.exportEnd = date(9999);
    m.availability = static_cast<int16_t>(c.availability);
    m.exportAvailability = static_cast<int16_t>(c.exportAvailability);
    m.combatRating = static_cast<int16_t>(c.rating);
    m.exportedToEnemy = static_cast<int16_t>(c.exportedToEnemy);
  }
  EXPECT_GE(manager->Generator().SelectAircraftType(AIRCRAFT_FIGHTER, 20, 1950, 1975, 0, blue), 0);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(cases[i].expected, manager->Generator().Chooser().GetWeight(static_cast<int>(i))) << cases[i].name;
  // With foreign types excluded and Weak under the minimum rating, Home is the sole candidate and
  // the draw is certain.
  EXPECT_EQ(0, manager->Generator().SelectAircraftType(AIRCRAFT_FIGHTER, 20, 1950, 1975, 1, blue)) << "own nation only";
  EXPECT_EQ(-1, manager->Generator().SelectAircraftType(AIRCRAFT_FIGHTER, 20, 1950, 1959, 0, blue)) << "none began by then";
  EXPECT_EQ(-1, manager->Generator().SelectAircraftType(AIRCRAFT_BOMBER, 0, 1950, 1975, 0, blue));
  // The weight at a date leaves out the rating: Home gives (3 - 1) x 20 = 40 here, against 20 in
  // the selection above.
  EXPECT_EQ(40, manager->Generator().GetAircraftTypeWeightAt(date(1970), *aircraftTypes.types[0]));
  EXPECT_EQ(0, manager->Generator().GetAircraftTypeWeightAt(date(1950), *aircraftTypes.types[0]));
  EXPECT_EQ(60, manager->Generator().GetAircraftExportWeightAt(date(1970), *aircraftTypes.types[1]));
}

TEST_F(TypeSelectionTest, TheChoosersFrequenciesFollowItsWeights) {
  // Pearson's chi-square over 6000 seeded draws; 16.27 is the 0.1 percent point at 3 degrees
  // of freedom (standard chi-square table).
  g_Shell.rnd->rndSetSeed(99);
  WeightedChoiceClass chooser;
  // The weights add up to 100, which the expected counts below rely on: 6000 x 10 / 100 = 600
  // draws for the first and 2400 for the last.
  const int weights[] = {10, 20, 30, 40};
  for (int i = 0; i < 4; ++i) chooser.Add(i, weights[i]);
  int counts[4] = {};
  const int n = 6000;
  for (int i = 0; i < n; ++i) {
    int v = chooser.PickRandom();
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 4);
    ++counts[v];
  }
  double chi = 0;
  for (int i = 0; i < 4; ++i) {
    double e = n * weights[i] / 100.0;
    // A count of 630 where 600 are expected adds 30 x 30 / 600 = 1.5. The four counts sum to n,
    // which leaves three degrees of freedom.
    chi += (counts[i] - e) * (counts[i] - e) / e;
  }
  EXPECT_LT(chi, 16.27);
  WeightedChoiceClass empty;
  EXPECT_EQ(-1, empty.PickRandom());
  empty.Add(3, 0);
  empty.Add(4, -5);
  EXPECT_EQ(-1, empty.PickRandom()) << "weights of 0 or less are never chosen";
}

}  // namespace
