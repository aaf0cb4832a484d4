// TimeClass and DateClass, the calendar checked against Python's datetime.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "CommonTestSupport.h"
#include "DateClass.h"
#include "NullFakes.h"
#include "TimeClass.h"

using namespace commontest;

namespace {

// Builds a date through Set(), the way a caller does; raw() goes past it.
DateClass makeDate(int y, int m, int d) {
  DateClass date;
  date.Set(y, m, d);
  return date;
}

// Writes the fields directly, so values such as month 13 or day 0 reach the method under test as
// they are. It also builds expected dates without leaning on the code being tested.
DateClass raw(int y, int m, int d) {
  DateClass date;
  date.m_Year = y;
  date.m_Month = m;
  date.m_Day = d;
  return date;
}

// Used in failure messages. The fields are not padded, so 29 February 2004 prints as 2004-2-29,
// and out-of-range fields show unchanged.
std::string text(const DateClass& d) {
  return std::to_string(d.m_Year) + "-" + std::to_string(d.m_Month) + "-" + std::to_string(d.m_Day);
}

// Reads year, month and day from three neighbouring columns, the first at i. Column 0 of a table
// row holds its kind, so dates start at 1 or later.
DateClass dateAt(const std::vector<std::string>& row, size_t i) {
  return raw(std::stoi(row[i]), std::stoi(row[i + 1]), std::stoi(row[i + 2]));
}

}  // namespace

// ---- time of day ----

struct TimeCase {
  const char* name;
  // An add of 0 leaves AddSeconds() out, so the row checks the normalising done by Set() alone.
  int hour, minute, second, add;
  // wantDays is the number of midnights passed, negative when the time went back; the time itself
  // always ends up within 00:00:00 to 23:59:59.
  int wantHour, wantMinute, wantSecond, wantDays;
};

class TimeAddTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeAddTest, SetThenAddSecondsNormalisesWithTheDayCarry) {
  const TimeCase& c = GetParam();
  TimeClass t;
  t.Set(c.hour, c.minute, c.second);
  if (c.add) t.AddSeconds(c.add);
  EXPECT_EQ(t.m_Hour, c.wantHour);
  EXPECT_EQ(t.m_Minute, c.wantMinute);
  EXPECT_EQ(t.m_Second, c.wantSecond);
  EXPECT_EQ(t.GetDays(), c.wantDays);
}

// The rows divide with rounding down. NegativeFieldsBorrow is 3600 - 3660 - 61 = -121 seconds,
// which is day -1 at 23:57:59. In LargestAddDoesNotOverflow the total is 86399 + 2147483647 =
// 2147570046, more than 32 signed bits hold: 24856 days and 11646 seconds, or 03:14:06.
// SmallestAddDoesNotOverflow is -24856 days plus 74752 seconds, or 20:45:52.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeAddTest,
    ::testing::Values(TimeCase{"Hour25", 25, 0, 0, 0, 1, 0, 0, 1},
                      TimeCase{"BackOneSecondFromMidnight", 0, 0, 0, -1, 23, 59, 59, -1},
                      TimeCase{"DayHourMinuteSecond", 0, 0, 0, 86400 + 3600 + 60 + 1, 1, 1, 1, 1},
                      TimeCase{"NegativeFieldsBorrow", 1, -61, -61, 0, 23, 57, 59, -1},
                      TimeCase{"ThreeDaysBack", 12, 0, 0, -3 * 86400 - 12 * 3600, 0, 0, 0, -3},
                      TimeCase{"LargestAddDoesNotOverflow", 23, 59, 59, 2147483647, 3, 14, 6, 24856},
                      TimeCase{"SmallestAddDoesNotOverflow", 0, 0, 0, -2147483647 - 1, 20, 45, 52, -24856}),
    [](const auto& info) { return std::string(info.param.name); });

// The carry belongs to the latest change and does not add up: 25:00 carries one day, then 01:00
// plus 60 seconds passes no midnight and sets it back to 0. A caller has to take the carry after
// each call.
TEST(TimeClassTest, EveryChangeResetsTheEarlierDayCarry) {
  TimeClass t;
  t.Set(25, 0, 0);
  ASSERT_EQ(t.GetDays(), 1);
  t.AddSeconds(60);
  EXPECT_EQ(t.GetDays(), 0);
  EXPECT_EQ(t.m_Minute, 1);
}

// The result is the object minus the argument: 1 h - 23 h = -22 h, held as 02:00 on day -1. The
// same out object is used again, so the second call must also clear the old carry.
TEST(TimeClassTest, DifferenceOfAnEarlierTimeCarriesMinusOneDay) {
  TimeClass a, b, out;
  a.Set(1, 0, 0);
  b.Set(23, 0, 0);
  a.Difference(out, b);
  EXPECT_EQ(out.m_Hour, 2);
  EXPECT_EQ(out.m_Minute, 0);
  EXPECT_EQ(out.m_Second, 0);
  EXPECT_EQ(out.GetDays(), -1);
  b.Difference(out, a);
  EXPECT_EQ(out.m_Hour, 22);
  EXPECT_EQ(out.GetDays(), 0);
}

// 86399 + 2 = 86401 seconds, which wraps to second 1 of the next day. GetTotalSeconds() counts the
// time of day only and leaves out the carried day.
TEST(TimeClassTest, AddSecondsToLeavesTheSourceAlone) {
  TimeClass t, out;
  t.Set(23, 59, 59);
  EXPECT_EQ(t.GetTotalSeconds(), 86399);
  t.AddSecondsTo(out, 2);
  EXPECT_EQ(out.GetTotalSeconds(), 1);
  EXPECT_EQ(out.GetDays(), 1);
  EXPECT_EQ(t.GetTotalSeconds(), 86399);
}

// ---- calendar against Python's datetime ----

class DateReferenceTest : public ::testing::Test {
 protected:
  // Loads the table once for the whole suite and groups the rows by their first column. That
  // column stays in the row, so the data fields begin at index 1.
  static void SetUpTestSuite() {
    rows_ = new std::map<std::string, std::vector<std::vector<std::string>>>;
    for (auto& row : readReference("dates.txt")) (*rows_)[row[0]].push_back(row);
  }
  static void TearDownTestSuite() {
    delete rows_;
    rows_ = nullptr;
  }
  // Looking up an unknown kind in the map adds an empty list, and a loop over it would pass
  // without checking anything. The minimum of more than 100 rows turns a missing or cut table into
  // a failure.
  static const std::vector<std::vector<std::string>>& Rows(const char* kind) {
    const auto& rows = (*rows_)[kind];
    EXPECT_GT(rows.size(), 100u) << kind;
    return rows;
  }
  // Shared by the tests of the suite, which only read the rows; it is valid between
  // SetUpTestSuite() and TearDownTestSuite().
  static std::map<std::string, std::vector<std::vector<std::string>>>* rows_;
};
std::map<std::string, std::vector<std::vector<std::string>>>* DateReferenceTest::rows_ = nullptr;

// Column 2 is 1 for a leap year and 0 otherwise, so it serves both as the expected answer and as
// the extra day of February.
TEST_F(DateReferenceTest, LeapYearsAgreeWithPythonFrom1582To9999) {
  for (const auto& row : Rows("leap")) {
    DateClass d = raw(std::stoi(row[1]), 2, 1);
    EXPECT_EQ(d.IsLeapYear(), std::stoi(row[2])) << row[1];
    EXPECT_EQ(d.GetDaysInMonth(), 28 + std::stoi(row[2])) << row[1];
  }
}

TEST_F(DateReferenceTest, MonthLengthAndDayOfYearWithoutTheLeapDayAgreeWithPython) {
  for (const auto& row : Rows("month")) {
    DateClass d = dateAt(row, 1);
    EXPECT_EQ(d.GetDaysInMonth(), std::stoi(row[4])) << text(d);
    // The sky code counts every year as 365 days: Python's day of the year
    // minus the leap day once it is past.
    int yday = std::stoi(row[5]) - ((d.IsLeapYear() && d.m_Month > 2) ? 1 : 0);
    // In a leap year Python numbers 1 March as 61 and this calendar as 60, the number that 29
    // February has too. January and February need no correction.
    EXPECT_EQ(d.GetDayOfYear(), yday) << text(d);
  }
}

// Columns 1 to 3 hold the start, 4 the number of days and 5 to 7 the result. Each row is used in
// both directions, by the forms that fill another object and by those that change the date in
// place.
TEST_F(DateReferenceTest, AddingAndSubtractingDaysAgreesWithPython) {
  for (const auto& row : Rows("add")) {
    DateClass start = dateAt(row, 1), want = dateAt(row, 5), out;
    int n = std::stoi(row[4]);
    EXPECT_EQ(start.AddDaysTo(out, n), want) << text(start) << " + " << n << " gave " << text(out);
    EXPECT_EQ(want.SubtractDaysTo(out, n), start) << text(want) << " - " << n << " gave " << text(out);
    DateClass inPlace = start;
    inPlace.AddDays(n);
    EXPECT_EQ(inPlace, want);
    inPlace.SubtractDays(n);
    EXPECT_EQ(inPlace, start);
  }
}

TEST_F(DateReferenceTest, NormalisingOutOfRangeFieldsAgreesWithPython) {
  for (const auto& row : Rows("norm")) {
    DateClass d = raw(std::stoi(row[1]), std::stoi(row[2]), std::stoi(row[3]));
    DateClass want = dateAt(row, 4);
    // Normalize() returns the length of the month it ends in, not of the month the fields named at
    // first.
    int length = d.Normalize();
    EXPECT_EQ(d, want) << row[1] << "/" << row[2] << "/" << row[3] << " gave " << text(d);
    EXPECT_EQ(length, want.GetDaysInMonth());
  }
}

// Columns 4 to 6 are amounts of years, months and days and not a date, so raw() must pass them on
// untouched. Subtraction has rows of its own: months differ in length, so taking the same amounts
// off again need not lead back to the start.
TEST_F(DateReferenceTest, FieldByFieldAddAndSubtractAgreeWithPython) {
  for (const auto& row : Rows("addf")) {
    DateClass a = dateAt(row, 1), want = dateAt(row, 7), out;
    DateClass delta = raw(std::stoi(row[4]), std::stoi(row[5]), std::stoi(row[6]));
    EXPECT_EQ(a.AddTo(out, delta), want) << text(a);
    a.Add(delta);
    EXPECT_EQ(a, want);
  }
  for (const auto& row : Rows("subf")) {
    DateClass a = dateAt(row, 1), want = dateAt(row, 7), out;
    DateClass delta = raw(std::stoi(row[4]), std::stoi(row[5]), std::stoi(row[6]));
    EXPECT_EQ(a.SubtractTo(out, delta), want) << text(a);
    a.Subtract(delta);
    EXPECT_EQ(a, want);
  }
}

// Compare() has to return the very number in column 7, while the six operators are checked against
// its sign.
TEST_F(DateReferenceTest, ComparisonsAgreeWithPython) {
  for (const auto& row : Rows("cmp")) {
    DateClass a = dateAt(row, 1), b = dateAt(row, 4);
    int sign = std::stoi(row[7]);
    EXPECT_EQ(a.Compare(b), sign) << text(a) << " vs " << text(b);
    EXPECT_EQ(a == b, sign == 0);
    EXPECT_EQ(a != b, sign != 0);
    EXPECT_EQ(a < b, sign < 0);
    EXPECT_EQ(a <= b, sign <= 0);
    EXPECT_EQ(a > b, sign > 0);
    EXPECT_EQ(a >= b, sign >= 0);
  }
}

// The date type has no weekday of its own; what the calendar must get right
// for one is the day count, so going back Python's weekday number of days has
// to land on the Monday Python names.
TEST_F(DateReferenceTest, StepsBackToTheMondayOfPythonsWeek) {
  for (const auto& row : Rows("week")) {
    DateClass d = dateAt(row, 1), monday = dateAt(row, 5), out;
    // Python counts weekdays from Monday = 0, so a Monday steps back by 0 days and a Sunday by 6.
    int weekday = std::stoi(row[4]);
    EXPECT_EQ(d.SubtractDaysTo(out, weekday), monday) << text(d);
    DateClass step = monday;
    // Walking the same distance one day at a time must agree with the single jump, also where the
    // week spans the end of a month or year.
    for (int i = 0; i < weekday; ++i) step.NextDay();
    EXPECT_EQ(step, d);
    for (int i = 0; i < weekday; ++i) step.PreviousDay();
    EXPECT_EQ(step, monday);
  }
}

// ---- the calendar's own rules, where it parts from Python ----

struct LeapCase {
  int year;
  int leap;
};

class DateLeapRuleTest : public ::testing::TestWithParam<LeapCase> {};

TEST_P(DateLeapRuleTest, JulianBefore1582AndNeverAtOrBelowYearZero) {
  EXPECT_EQ(raw(GetParam().year, 1, 1).IsLeapYear(), GetParam().leap) << GetParam().year;
}

// 1300 and 1500 are leap years because before 1582 every fourth year is one, whereas 1700 falls
// under the rule that a century must divide by 400. 0, -4 and -400 would pass either division and
// are refused for their sign alone.
INSTANTIATE_TEST_SUITE_P(Cases, DateLeapRuleTest,
                         ::testing::Values(LeapCase{1500, 1}, LeapCase{1300, 1}, LeapCase{1580, 1},
                                           LeapCase{1581, 0}, LeapCase{1582, 0}, LeapCase{1600, 1},
                                           LeapCase{1700, 0}, LeapCase{4, 1}, LeapCase{0, 0}, LeapCase{-4, 0},
                                           LeapCase{-400, 0}));

struct NormalizeCase {
  const char* name;
  int y, m, d;
  int wantY, wantM, wantD;
};

class DateNormalizeTest : public ::testing::TestWithParam<NormalizeCase> {};

// The date is built with raw() so that Normalize() is the one step that can correct the fields.
TEST_P(DateNormalizeTest, GivesTheExpectedDate) {
  const NormalizeCase& c = GetParam();
  DateClass d = raw(c.y, c.m, c.d);
  d.Normalize();
  EXPECT_EQ(d, raw(c.wantY, c.wantM, c.wantD)) << text(d);
}

// Month 0 is December of the year before, so month -12 of 2003 is twelve months earlier still,
// December 2001. Day 0 is the last day of the preceding month, whose length depends on the leap
// rule of that year. Year 0 exists as an ordinary year of 365 days, so the day before 1 January of
// year 1 is 31 December of year 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateNormalizeTest,
    ::testing::Values(NormalizeCase{"LeapDay2004", 2004, 2, 29, 2004, 2, 29},
                      NormalizeCase{"NoLeapDay1900", 1900, 2, 29, 1900, 3, 1},
                      NormalizeCase{"LeapDay2000", 2000, 2, 29, 2000, 2, 29},
                      NormalizeCase{"JulianLeapDay1500", 1500, 2, 29, 1500, 2, 29},
                      NormalizeCase{"Month13", 2003, 13, 1, 2004, 1, 1},
                      NormalizeCase{"Month0", 2003, 0, 1, 2002, 12, 1},
                      NormalizeCase{"MonthMinus12", 2003, -12, 5, 2001, 12, 5},
                      NormalizeCase{"Day0", 2003, 3, 0, 2003, 2, 28},
                      NormalizeCase{"BackIntoTheJulianLeapDay", 1500, 3, 0, 1500, 2, 29},
                      NormalizeCase{"AcrossYearZero", 1, 1, 0, 0, 12, 31},
                      NormalizeCase{"YearZeroHasNoLeapDay", 0, 2, 29, 0, 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Stepping back from 1 March has to ask for the length of February in that year: 29 days in 2004,
// 28 in 2003.
TEST(DateClassTest, DayStepsAcrossMonthAndYearEnds) {
  DateClass d = makeDate(2004, 3, 1);
  d.PreviousDay();
  EXPECT_EQ(d, raw(2004, 2, 29));
  d = makeDate(2003, 3, 1);
  d.PreviousDay();
  EXPECT_EQ(d, raw(2003, 2, 28));
  d = makeDate(2003, 12, 31);
  EXPECT_EQ(d.NextDay(), 31);
  EXPECT_EQ(d, raw(2004, 1, 1));
}

// Month and day start at 1, not 0, so an unset date is already a valid one that Normalize() need
// not move.
TEST(DateClassTest, ADefaultDateIsYearZeroJanuaryFirst) {
  DateClass d;
  EXPECT_EQ(d, raw(0, 1, 1));
}

// 2147483647 days are about 5.88 million years, so a year above 5000000 shows that the sum did not
// wrap to a negative count. The second call subtracts the smallest int, whose negation does not
// fit in an int, so it cannot simply be negated and added.
TEST(DateClassTest, DayCountsBeyondThe32BitRangeAreHeldNotWrapped) {
  DateClass d = makeDate(2000, 1, 31), out;
  d.AddDaysTo(out, 2147483647);
  EXPECT_GT(out.m_Year, 5000000);
  d.SubtractDaysTo(out, -2147483647 - 1);
  EXPECT_GT(out.m_Year, 5000000);
}

// ---- file form ----

namespace {

// Just enough of FMG for the date's own read and write.
class BufferFiles final : public NullFMG {
 public:
  int fmgOpenFile(const char*, int) override { return 1; }
  // Hands out at most what is left and returns that count, so a file that ends early shows up as a
  // short read.
  int fmgReadFile(int, void* buffer, int bytes) override {
    int n = std::min<int>(bytes, static_cast<int>(data.size() - readAt));
    memcpy(buffer, data.data() + readAt, n);
    readAt += n;
    return n;
  }
  int fmgCreateFile(const char*) override { return 1; }
  int fmgWriteFile(int, const void* bytes, int n) override {
    const auto* p = static_cast<const uint8_t*>(bytes);
    data.insert(data.end(), p, p + n);
    return n;
  }

  std::vector<uint8_t> data;
  // The read position is apart from the end where writes append, so data just written can be read
  // back without seeking.
  size_t readAt = 0;
};

}  // namespace

TEST(DateClassTest, WritesThreeLittleEndianInt32AndReadsThemBack) {
  BufferFiles files;
  // The date reaches its file functions through this global. The fake lives on the stack, so the
  // pointer has to be cleared before the test ends.
  g_Shell.fmg = &files;
  DateClass d = makeDate(1976, 7, 4);
  EXPECT_EQ(d.Write(1), 1);
  // Year, month and day take four bytes each, lowest byte first: 1976 is 0x07B8 and is stored as
  // B8 07 00 00.
  const std::vector<uint8_t> want = {0xB8, 0x07, 0, 0, 7, 0, 0, 0, 4, 0, 0, 0};
  EXPECT_EQ(files.data, want);

  DateClass back;
  EXPECT_EQ(back.Read(1), 1);
  EXPECT_EQ(back, d);
  // A short file: nothing read, the date kept.
  files.data.resize(20);
  // The first read left readAt at 12, so only 8 of the 12 bytes needed are there. The date must
  // not change in part.
  EXPECT_EQ(back.Read(1), 0);
  EXPECT_EQ(back, d);
  // With no file interface installed, both Read() and Write() answer 0.
  g_Shell.fmg = nullptr;
  EXPECT_EQ(back.Read(1), 0);
  EXPECT_EQ(d.Write(1), 0);
}
