// LookupTable1DClass against numpy.interp, its edge cases and its INI reader.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CommonTestSupport.h"
#include "LookupTable1DClass.h"

using namespace commontest;

// Works out what a uniformly spaced table of floats answers inside its range, beyond either end
// and when it is empty. Most tests fill a table with Create, whose arguments are count, spacing,
// first x and values, or with iniReadLookupTable1D, and then ask Interpolate. The owner sets
// m_Extrapolate and m_Default directly on the table. The fixture's debug() and memory() record
// messages and allocations, so refusals and releases can be checked as well as numbers.
class LookupTableTest : public CommonTest {};

// The reference is a stream: a "table" row rebuilds the table, and the rows after it are points on
// that table until the next "table" row.
TEST_F(LookupTableTest, InterpolateAgreesWithNumpyInsideAndALineOutside) {
  auto rows = readReference("tables.txt");
  ASSERT_GT(rows.size(), 1000u);
  LookupTable1DClass table;
  int tables = 0, points = 0;
  for (const auto& row : rows) {
    if (row[0] == "table") {
      // Columns of a "table" row: count, extrapolate flag, spacing, first x, then the values from
      // column 5 on.
      int n = std::stoi(row[1]);
      std::vector<float> values;
      for (int i = 0; i < n; ++i) values.push_back(std::stof(row[5 + i]));
      table.m_Extrapolate = std::stoi(row[2]);
      // The same object is refilled for each table, so this also shows that Create replaces
      // earlier values.
      ASSERT_EQ(table.Create(n, std::stof(row[3]), std::stof(row[4]), values.data()), 1);
      ++tables;
      continue;
    }
    float x = std::stof(row[1]);
    // Each point carries its own tolerance, and the wanted value stays a double so that it is not
    // rounded before the comparison.
    double want = std::stod(row[2]), tolerance = std::stod(row[3]);
    EXPECT_NEAR(table.Interpolate(x), want, tolerance)
        << "table " << tables << " x " << row[1] << " extrapolate " << table.m_Extrapolate;
    ++points;
  }
  // The exact count proves that no table row was lost or misread as a point.
  EXPECT_EQ(tables, 400);
  EXPECT_GT(points, 15000);
}

// With extrapolate 0 the end values are held outside the table; with 1 the slope of the nearest
// end cell is continued.
struct EdgeCase {
  const char* name;
  int extrapolate;
  float x;
  float want;
};

class LookupTableEdgeTest : public CommonTest, public ::testing::WithParamInterface<EdgeCase> {};

// Values 10, 20, 40 at x = 1, 3, 5.
TEST_P(LookupTableEdgeTest, ThreePointTable) {
  const float values[] = {10.0f, 20.0f, 40.0f};
  LookupTable1DClass table;
  table.m_Extrapolate = GetParam().extrapolate;
  ASSERT_EQ(table.Create(3, 2.0f, 1.0f, values), 1);
  EXPECT_FLOAT_EQ(table.Interpolate(GetParam().x), GetParam().want);
}

// The slope is (20 - 10) / 2 = 5 in the first cell and (40 - 20) / 2 = 10 in the last. So x = -1
// gives 10 - 2 * 5 = 0, x = 0 gives 5 and x = 7 gives 40 + 2 * 10 = 60. The rows at 1e30 lie far
// outside the range of an int, where converting a cell index before limiting it would be
// undefined.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupTableEdgeTest,
    ::testing::Values(EdgeCase{"OnFirstPoint", 0, 1.0f, 10.0f}, EdgeCase{"OnMiddlePoint", 0, 3.0f, 20.0f},
                      EdgeCase{"OnLastPoint", 0, 5.0f, 40.0f}, EdgeCase{"Between", 0, 4.0f, 30.0f},
                      EdgeCase{"BelowHoldsFirst", 0, -7.0f, 10.0f}, EdgeCase{"JustBelowHoldsFirst", 0, 0.5f, 10.0f},
                      EdgeCase{"AboveHoldsLast", 0, 9.0f, 40.0f},
                      EdgeCase{"BelowContinuesFirstSlope", 1, -1.0f, 0.0f},
                      EdgeCase{"HalfCellBelow", 1, 0.0f, 5.0f},
                      EdgeCase{"AboveContinuesLastSlope", 1, 7.0f, 60.0f},
                      EdgeCase{"OnLastPointExtrapolating", 1, 5.0f, 40.0f},
                      EdgeCase{"FarAboveHoldsLast", 0, 1e30f, 40.0f},
                      EdgeCase{"FarBelowHoldsFirst", 0, -1e30f, 10.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// One value has no slope to continue, so both settings must agree, and exactly, as no rounding is
// involved.
TEST_F(LookupTableTest, OneValueAnswersThatValueEverywhere) {
  const float value = 7.5f;
  for (int extrapolate : {0, 1}) {
    LookupTable1DClass table;
    table.m_Extrapolate = extrapolate;
    ASSERT_EQ(table.Create(1, 1.0f, 0.0f, &value), 1);
    for (float x : {-100.0f, 0.0f, 0.5f, 100.0f}) EXPECT_EQ(table.Interpolate(x), 7.5f);
  }
}

TEST_F(LookupTableTest, AnEmptyTableAnswersTheOwnersDefault) {
  LookupTable1DClass table;
  table.m_Default = 3.25f;
  EXPECT_EQ(table.Interpolate(12.0f), 3.25f);
}

// A spacing of 0 used to give an infinite inverse step and NaN or infinite
// look-ups; any spacing that is not a positive number is now refused.
class LookupTableSpacingTest : public CommonTest, public ::testing::WithParamInterface<float> {};

// The table is filled successfully first, so the test shows that a refused Create empties it
// instead of keeping the old values. Extrapolation is on to show that m_Default still answers once
// the table is empty.
TEST_P(LookupTableSpacingTest, IsRefusedWithAMessageAndTheDefaultAnswers) {
  const float values[] = {1.0f, 2.0f, 3.0f};
  LookupTable1DClass table;
  table.m_Default = -1.0f;
  table.m_Extrapolate = 1;
  ASSERT_EQ(table.Create(3, 1.0f, 0.0f, values), 1);
  EXPECT_EQ(table.Create(3, GetParam(), 0.0f, values), 0);
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(table.GetValues(), nullptr);
  // One line in total means that the good Create before it logged nothing.
  ASSERT_EQ(debug().lines.size(), 1u);
  EXPECT_NE(debug().lines[0].find("invalid DeltaX"), std::string::npos) << debug().lines[0];
  for (float x : {-5.0f, 0.0f, 0.5f, 2.0f, 9.0f}) EXPECT_EQ(table.Interpolate(x), -1.0f);
}

// NaN fails every ordered comparison, so a plain "DeltaX <= 0" test would let it through. Infinity
// has the inverse 0, and 1e-45f becomes the smallest positive float, whose inverse overflows to
// infinity; both are refused although they are greater than 0.
INSTANTIATE_TEST_SUITE_P(Cases, LookupTableSpacingTest,
                         ::testing::Values(0.0f, -0.0f, -2.0f, NAN, INFINITY, 1e-45f));

// Converting NaN to an integer is undefined in C++, so no cell index may be computed from it.
TEST_F(LookupTableTest, ANaNArgumentDoesNotReachTheIndexConversion) {
  const float values[] = {1.0f, 2.0f};
  LookupTable1DClass table;
  ASSERT_EQ(table.Create(2, 1.0f, 0.0f, values), 1);
  EXPECT_EQ(table.Interpolate(NAN), 1.0f);  // the end value, as for any x not after the start
}

TEST_F(LookupTableTest, CreateWithoutValuesIsZeroAndWithoutMemoryIsEmpty) {
  LookupTable1DClass table;
  ASSERT_EQ(table.Create(4, 1.0f, 0.0f, nullptr), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(table.GetValues()[i], 0.0f);
  // Makes the next allocation fail. The table still holds four zeros here, and the failed Create
  // must leave it empty rather than with its old contents.
  memory().failNext = 1;
  table.m_Default = 2.0f;
  EXPECT_EQ(table.Create(4, 1.0f, 0.0f, nullptr), 0);
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(table.Interpolate(1.0f), 2.0f);
}

TEST_F(LookupTableTest, FreeKeepsTheOwnersSettingsAndStartX) {
  const float values[] = {1.0f, 2.0f};
  LookupTable1DClass table;
  table.m_Extrapolate = 1;
  table.m_Default = 9.0f;
  ASSERT_EQ(table.Create(2, 0.5f, 4.0f, values), 1);
  // Taken after Create, so the difference of one below is the value array itself.
  long live = memory().live;
  table.Free();
  EXPECT_EQ(memory().live, live - 1);
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(table.m_DeltaX, 0.0f);
  EXPECT_EQ(table.m_StartX, 4.0f);
  EXPECT_EQ(table.m_Extrapolate, 1);
  EXPECT_EQ(table.Interpolate(4.0f), 9.0f);
}

// ---- the INI reader ----

TEST_F(LookupTableTest, ReadsTheFourKeysUnderAPrefix) {
  // The prefix "Density" goes in front of NumData, DeltaX, StartX and Data. NumData decides the
  // length: six values are listed but four are kept, and blanks around the commas do no harm.
  auto ini = makeIni({{"Atmosphere", "DensityNumData", "4"},
                      {"Atmosphere", "DensityDeltaX", "1000"},
                      {"Atmosphere", "DensityStartX", "-500"},
                      {"Atmosphere", "DensityData", "1.2, 1.1,1.0 ,0.9,0.8,0.7"}});
  LookupTable1DClass table;
  ASSERT_EQ(iniReadLookupTable1D(ini.get(), "Atmosphere", "Density", &table), 1);
  ASSERT_EQ(table.GetCount(), 4);
  EXPECT_FLOAT_EQ(table.GetValues()[3], 0.9f);
  // The points lie at -500, 500, 1500 and 2500, so x = 0 is halfway through the first cell: (1.2 +
  // 1.1) / 2 = 1.15.
  EXPECT_FLOAT_EQ(table.Interpolate(0.0f), 1.15f);
  EXPECT_FLOAT_EQ(table.m_InvDeltaX, 0.001f);
}

// StartX is left out as well, and the read still succeeds.
TEST_F(LookupTableTest, AShortDataKeyFillsWithZeros) {
  auto ini = makeIni({{"T", "NumData", "4"}, {"T", "DeltaX", "1"}, {"T", "Data", "5,6"}});
  LookupTable1DClass table;
  ASSERT_EQ(iniReadLookupTable1D(ini.get(), "T", "", &table), 1);
  EXPECT_EQ(table.GetValues()[1], 6.0f);
  EXPECT_EQ(table.GetValues()[2], 0.0f);
  EXPECT_EQ(table.GetValues()[3], 0.0f);
}

TEST_F(LookupTableTest, WithoutNumDataAFilledTableStaysAsItWas) {
  auto ini = makeIni({{"T", "NumData", "2"}, {"T", "DeltaX", "1"}, {"T", "Data", "5,6"}, {"T", "BadNumData", "0"}});
  LookupTable1DClass table;
  ASSERT_EQ(iniReadLookupTable1D(ini.get(), "T", "", &table), 1);
  // Comparing the pointer later shows that the array was not even reallocated. MissingNumData does
  // not exist and BadNumData is 0; both end the read with 0 before the table is touched.
  const float* values = table.GetValues();
  EXPECT_EQ(iniReadLookupTable1D(ini.get(), "T", "Missing", &table), 0);
  EXPECT_EQ(iniReadLookupTable1D(ini.get(), "T", "Bad", &table), 0);
  EXPECT_EQ(table.GetValues(), values);
  EXPECT_EQ(table.GetCount(), 2);
}

TEST_F(LookupTableTest, ReadingIntoAFilledTableReleasesTheOldValues) {
  auto ini = makeIni({{"T", "NumData", "3"}, {"T", "DeltaX", "1"}, {"T", "Data", "1,2,3"}});
  LookupTable1DClass table;
  ASSERT_EQ(iniReadLookupTable1D(ini.get(), "T", "", &table), 1);
  // The first read already holds its array, so an unchanged count after the second means that it
  // released as many blocks as it took.
  long live = memory().live;
  ASSERT_EQ(iniReadLookupTable1D(ini.get(), "T", "", &table), 1);
  EXPECT_EQ(memory().live, live);  // old array and temporary both released
}

// A count no table reaches is refused by name before anything is allocated for it; a table up
// to the bound is read straight into its own array, one block and no temporary copy.
TEST_F(LookupTableTest, ACountBeyondTheBoundIsRefusedByNameBeforeAllocating) {
  // 4096 is the last count accepted and 4097 the first refused; 2147483647 is the largest 32-bit
  // int, whose size in bytes no longer fits in 32 bits.
  const struct {
    const char* count;
    int result;
    long blocks;
  } cases[] = {{"4096", 1, 1}, {"4097", 0, 0}, {"2147483647", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // Messages pile up across the loop, so an earlier refusal could otherwise satisfy the check
    // for this one.
    debug().lines.clear();
    auto ini = makeIni({{"Aero", "CLaMachTableNumData", c.count}, {"Aero", "CLaMachTableDeltaX", "0.1"},
                        {"Aero", "CLaMachTableData", "1,2,3"}});
    LookupTable1DClass table;
    // Both counters are taken after makeIni, so the INI's own memory stays out of the figures.
    const long before = memory().allocations;
    memory().largest = 0;
    EXPECT_EQ(c.result, iniReadLookupTable1D(ini.get(), "Aero", "CLaMachTable", &table));
    // The message of a refusal is allocated too; only a table read is counted.
    if (c.result) {
      EXPECT_EQ(c.blocks, memory().allocations - before);
    }
    // Holds for refusals too: whatever the message needs, no block may exceed the 16384 bytes of a
    // full table.
    EXPECT_LE(memory().largest, 4096 * sizeof(float));
    EXPECT_EQ(c.result ? 4096 : 0, table.GetCount());
    if (c.result) {
      EXPECT_FLOAT_EQ(3.0f, table.GetValues()[2]);
    } else {
      EXPECT_TRUE(debug().Contains(std::string("Look-up table CLaMachTableNumData = ") + c.count +
                                   " in section Aero is more than the 4096 values a table can hold!"));
    }
  }
}

// A missing DeltaX reads as 0, which the message shows. The reader's message names the full key
// and the section, where the one from Create says just "invalid DeltaX".
TEST_F(LookupTableTest, AFileWithoutDeltaXIsRefusedByName) {
  auto ini = makeIni({{"Engine", "ThrustNumData", "3"}, {"Engine", "ThrustData", "1,2,3"}});
  LookupTable1DClass table;
  table.m_Default = 1.0f;
  EXPECT_EQ(iniReadLookupTable1D(ini.get(), "Engine", "Thrust", &table), 0);
  EXPECT_TRUE(debug().Contains("Invalid look-up table spacing ThrustDeltaX = 0 in section Engine!"))
      << (debug().lines.empty() ? "" : debug().lines[0]);
  EXPECT_EQ(table.Interpolate(1.0f), 1.0f);
}
