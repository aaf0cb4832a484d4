// The compound value readers over key texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CommonTestSupport.h"
#include "IniValues.h"
#include "Text.h"

using namespace commontest;

namespace {

// Pi / 180, the radians in one degree.
constexpr float kDeg = 0.017453292519943295f;

class IniValuesTest : public CommonTest {
 protected:
  // One key "K" in section "S" with the text, or no key at all for null.
  IniFileClass* With(const char* text) {
    // For null the section still exists under another key, so the readers meet a missing key and
    // not a missing section.
    ini_ = text ? makeIni({{"S", "K", text}}) : makeIni({{"S", "Other", "1"}});
    return ini_.get();
  }
  // Owns the INI object behind the pointer that With() returns. The next With() replaces it, so an
  // earlier pointer must not be used after that.
  std::unique_ptr<IniFileClass> ini_;
};

}  // namespace

struct VectorCase {
  const char* text;
  float x, y, z;
};

class Vector3Test : public IniValuesTest, public ::testing::WithParamInterface<VectorCase> {};

// The two- and three-part readers, in float and double, must agree on one text. The exact double
// comparison of x works because every x in the table is a value that float holds exactly.
TEST_P(Vector3Test, SplitsAtCommasWithZeroFallBacks) {
  const VectorCase& c = GetParam();
  VectorClass v = iniGetVector3(With(c.text), "S", "K");
  EXPECT_FLOAT_EQ(v.x, c.x);
  EXPECT_FLOAT_EQ(v.y, c.y);
  EXPECT_FLOAT_EQ(v.z, c.z);
  auto d = iniGetVector3d(With(c.text), "S", "K");
  EXPECT_DOUBLE_EQ(d[0], static_cast<double>(c.x));
  EXPECT_FLOAT_EQ(static_cast<float>(d[2]), c.z);
  auto two = iniGetVector2(With(c.text), "S", "K");
  EXPECT_FLOAT_EQ(two[0], c.x);
  EXPECT_FLOAT_EQ(two[1], c.y);
  auto twoD = iniGetVector2d(With(c.text), "S", "K");
  EXPECT_FLOAT_EQ(static_cast<float>(twoD[1]), c.y);
}

// A text without a comma gives zeros throughout, so "5" does not even set x. With one comma the
// missing z becomes 0, a fourth part is ignored, and blanks after commas and exponents are
// accepted.
INSTANTIATE_TEST_SUITE_P(Cases, Vector3Test,
                         ::testing::Values(VectorCase{"1,2", 1, 2, 0}, VectorCase{"5", 0, 0, 0},
                                           VectorCase{"1.5, -2.25, 1e3", 1.5f, -2.25f, 1000},
                                           VectorCase{"1,2,3,4", 1, 2, 3}, VectorCase{",,", 0, 0, 0},
                                           VectorCase{nullptr, 0, 0, 0}));

// The text has heading first, in degrees, while the vector has pitch in x and heading in y, in
// radians: "10,20,30" puts 20 degrees in x and 10 in y. A missing roll is 0.
TEST_F(IniValuesTest, AnglesAreHeadingPitchRollCrossedIntoPitchHeadingRoll) {
  VectorClass v = iniGetAngles(With("10,20,30"), "S", "K");
  EXPECT_FLOAT_EQ(v.x, 20 * kDeg);
  EXPECT_FLOAT_EQ(v.y, 10 * kDeg);
  EXPECT_FLOAT_EQ(v.z, 30 * kDeg);
  v = iniGetAngles(With("90,45"), "S", "K");
  EXPECT_FLOAT_EQ(v.x, 45 * kDeg);
  EXPECT_FLOAT_EQ(v.y, 90 * kDeg);
  EXPECT_EQ(v.z, 0);
}

struct ColorCase {
  const char* text;
  // Laid out as 0xRRGGBB.
  uint32_t packed;
};

class PackedColorTest : public IniValuesTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(PackedColorTest, ClampsEachPartAndPacksRedHigh) {
  EXPECT_EQ(iniGetColor(With(GetParam().text), "S", "K"), GetParam().packed) << GetParam().text;
}

// 300 is cut to 255 (FF), -5 raised to 0 (00) and 128 stays (80), giving 0xFF0080. Fewer than
// three parts give 0 as a whole, which cannot be told from black; a fourth part is ignored.
INSTANTIATE_TEST_SUITE_P(Cases, PackedColorTest,
                         ::testing::Values(ColorCase{"300,-5,128", 0xFF0080}, ColorCase{"1,2,3", 0x010203},
                                           ColorCase{"255,255,255,9", 0xFFFFFF}, ColorCase{"10,20", 0},
                                           ColorCase{"", 0}));

struct FloatColorCase {
  const char* text;
  // The return values of iniReadColor3() and iniReadColor4(): 1 when the output was written, 0
  // when the text was too short.
  int result3, result4;
  float r, g, b, a;  // after iniReadColor4 (alpha) and iniReadColor3 (rgb)
};

class FloatColorTest : public IniValuesTest, public ::testing::WithParamInterface<FloatColorCase> {};

TEST_P(FloatColorTest, ClampsToZeroOneAndLeavesTheOutputOnShortTexts) {
  const FloatColorCase& c = GetParam();
  // 7 lies outside the range 0 to 1 that the readers write, so finding it afterwards proves that
  // the array was not touched.
  float rgb[3] = {7, 7, 7}, rgba[4] = {7, 7, 7, 7};
  EXPECT_EQ(iniReadColor3(rgb, With(c.text), "S", "K"), c.result3);
  EXPECT_EQ(iniReadColor4(rgba, With(c.text), "S", "K"), c.result4);
  EXPECT_FLOAT_EQ(rgb[0], c.r);
  EXPECT_FLOAT_EQ(rgb[1], c.g);
  EXPECT_FLOAT_EQ(rgb[2], c.b);
  EXPECT_FLOAT_EQ(rgba[0], c.r);
  EXPECT_FLOAT_EQ(rgba[3], c.a);
}

// Three parts are enough for both readers, and a missing alpha then becomes 1. An alpha of 7 is
// cut to 1 as well. NaN becomes 0, though it fails every ordinary comparison and could slip
// through a simple clamp.
INSTANTIATE_TEST_SUITE_P(Cases, FloatColorTest,
                         ::testing::Values(FloatColorCase{"1.5,0.5", 0, 0, 7, 7, 7, 7},
                                           FloatColorCase{"1.5,0.5,-1", 1, 1, 1, 0.5f, 0, 1},
                                           FloatColorCase{"0.2,0.4,0.6", 1, 1, 0.2f, 0.4f, 0.6f, 1},
                                           FloatColorCase{"0.2,0.4,0.6,0.25", 1, 1, 0.2f, 0.4f, 0.6f, 0.25f},
                                           FloatColorCase{"0,0,0,7", 1, 1, 0, 0, 0, 1},
                                           FloatColorCase{"nan,0.5,0.5,nan", 1, 1, 0, 0.5f, 0.5f, 0}));

// All or nothing: "640" does not give 640 and 0 but two zeros, and three of four numbers give four
// zeros. A caller cannot tell a short text from real zeros.
TEST_F(IniValuesTest, IntPairsAndQuadruplesNeedTheirCommas) {
  auto pair = iniGetIntPair(With("640,480"), "S", "K");
  EXPECT_EQ(pair[0], 640);
  EXPECT_EQ(pair[1], 480);
  pair = iniGetIntPair(With("640"), "S", "K");
  EXPECT_EQ(pair[0], 0);
  EXPECT_EQ(pair[1], 0);
  auto four = iniGetInt4(With("1,2,3,4"), "S", "K");
  EXPECT_EQ(four[3], 4);
  four = iniGetInt4(With("1,2,3"), "S", "K");
  EXPECT_EQ(four[0], 0);
  EXPECT_EQ(four[2], 0);
}

struct TimeTextCase {
  const char* text;  // null: no key
  int hour, minute, second, days;
};

class TimeTextTest : public IniValuesTest, public ::testing::WithParamInterface<TimeTextCase> {};

// The text goes through the same normalising as TimeClass, so fields out of range carry over and
// may leave a day carry.
TEST_P(TimeTextTest, ReadsHoursMinutesAndOptionalSeconds) {
  const TimeTextCase& c = GetParam();
  TimeClass t = iniGetTime(With(c.text), "S", "K");
  EXPECT_EQ(t.m_Hour, c.hour);
  EXPECT_EQ(t.m_Minute, c.minute);
  EXPECT_EQ(t.m_Second, c.second);
  EXPECT_EQ(t.GetDays(), c.days);
}

// In "0:90:90" the 90 seconds become 1 minute 30 and the 91 minutes 1 hour 31, giving 01:31:30.
// "25:00" is 01:00 with one day carried. Without a colon nothing is read, so "1200" is midnight
// and not noon.
INSTANTIATE_TEST_SUITE_P(Cases, TimeTextTest,
                         ::testing::Values(TimeTextCase{"06:30:15", 6, 30, 15, 0}, TimeTextCase{"18:05", 18, 5, 0, 0},
                                           TimeTextCase{"25:00", 1, 0, 0, 1}, TimeTextCase{"0:90:90", 1, 31, 30, 0},
                                           TimeTextCase{"1200", 0, 0, 0, 0}, TimeTextCase{nullptr, 0, 0, 0, 0}));

struct DateTextCase {
  const char* text;  // null: no key
  // Chooses the reader: iniGetEndDate() when true, iniGetDate() when false. They differ in how
  // they fill in what the text leaves out.
  bool endDate;
  int year, month, day;
};

class DateTextTest : public IniValuesTest, public ::testing::WithParamInterface<DateTextCase> {};

TEST_P(DateTextTest, ReadsMonthDayYearWithItsFallBacks) {
  const DateTextCase& c = GetParam();
  DateClass d = c.endDate ? iniGetEndDate(With(c.text), "S", "K") : iniGetDate(With(c.text), "S", "K");
  EXPECT_EQ(d.m_Year, c.year);
  EXPECT_EQ(d.m_Month, c.month);
  EXPECT_EQ(d.m_Day, c.day);
}

// A year alone means 1 January as a start and 31 December as an end. Month and year as an end give
// the first day of the next month, so "04/1990" ends on 1 May and not on 30 April. A missing key
// leaves the range open: year 0 for the start, the last day of 9999 for the end. A day that does
// not exist rolls on, as 29 February 1900 does to 1 March.
INSTANTIATE_TEST_SUITE_P(Cases, DateTextTest,
                         ::testing::Values(DateTextCase{"07/04/1976", false, 1976, 7, 4},
                                           DateTextCase{"1995", false, 1995, 1, 1},
                                           DateTextCase{"1995", true, 1995, 12, 31},
                                           DateTextCase{"04/1990", true, 1990, 5, 1},
                                           DateTextCase{"04/1990", false, 1990, 4, 1},
                                           DateTextCase{"02/29/1900", false, 1900, 3, 1},
                                           DateTextCase{nullptr, true, 9999, 12, 31},
                                           DateTextCase{nullptr, false, 0, 1, 1}));

TEST_F(IniValuesTest, SetDateWritesMonthDayYear) {
  // The text "x" is only there to get an INI object; the date goes to a key that did not exist
  // before.
  IniFileClass* ini = With("x");
  DateClass d;
  d.Set(1976, 7, 4);
  EXPECT_EQ(iniSetDate(ini, "S", "When", d), 1);
  char text[64];
  ini->GetString("S", "When", "", text, sizeof text);
  EXPECT_STREQ(text, "07/04/1976");
}

struct ArrayCase {
  const char* text;  // null: no key
  int count;
  int result;
  // May be shorter than the array of four; only the elements listed here are compared.
  std::vector<float> values;
};

class FloatArrayTest : public IniValuesTest, public ::testing::WithParamInterface<ArrayCase> {};

TEST_P(FloatArrayTest, FillsCountValuesAndSaysWhetherAllCame) {
  const ArrayCase& c = GetParam();
  // The 9s mark elements that the reader did not write, which shows that it stays within count.
  float values[4] = {9, 9, 9, 9};
  EXPECT_EQ(iniGetFloatArray(With(c.text), "S", "K", c.count, values), c.result);
  for (size_t i = 0; i < c.values.size(); ++i) EXPECT_FLOAT_EQ(values[i], c.values[i]) << i;
}

// "1,2" with a count of 3 fills the third value with 0 and returns 0 for incomplete. An empty
// part, as in "0.5,,2", reads as 0 but counts as present, and a missing key with a count of 1
// likewise returns 1. A count of 0 or less writes nothing and returns 0.
INSTANTIATE_TEST_SUITE_P(Cases, FloatArrayTest,
                         ::testing::Values(ArrayCase{"1,2", 3, 0, {1, 2, 0, 9}}, ArrayCase{nullptr, 1, 1, {0, 9}},
                                           ArrayCase{"1,2,3,4,5", 3, 1, {1, 2, 3, 9}},
                                           ArrayCase{"1,2", 0, 0, {9, 9}}, ArrayCase{"1,2", -1, 0, {9}},
                                           ArrayCase{"0.5,,2", 3, 1, {0.5f, 0, 2}}));

TEST_F(IniValuesTest, FloatArrayReadsAKeyLongerThanTheShortBuffer) {
  std::string text;
  // The 400 numbers with their commas make 1490 characters, well past the 260 checked below.
  for (int i = 0; i < 400; ++i) text += std::to_string(i) + ",";
  float values[400];
  ASSERT_GT(text.size(), 260u);
  EXPECT_EQ(iniGetFloatArray(With(text.c_str()), "S", "K", 400, values), 1);
  // The last number is the one that would be lost if the text were cut short.
  EXPECT_EQ(values[399], 399.0f);
}

struct UnitCase {
  const char* text;
  float factor;
};

class UnitFactorTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitFactorTest, WordsThenNumbersThenOne) {
  // Writing a null char pointer to a stream is undefined, so the message needs the substitute
  // text.
  EXPECT_FLOAT_EQ(unitGetFactor(GetParam().text), GetParam().factor) << (GetParam().text ? GetParam().text : "null");
}

// Unit words match in any letter case. A number is taken as the factor itself, also a negative
// one, but 0, infinity and NaN fall back to 1 just as unknown words, empty text and null do.
INSTANTIATE_TEST_SUITE_P(Cases, UnitFactorTest,
                         ::testing::Values(UnitCase{"knots", 0.514444f}, UnitCase{"FEET", 0.3048f},
                                           UnitCase{"Mph", 0.447027f}, UnitCase{"nm", 1852.0f},
                                           UnitCase{"deg", 0.017453292f}, UnitCase{"2.5", 2.5f},
                                           UnitCase{"-3", -3.0f}, UnitCase{"0", 1.0f}, UnitCase{"furlongs", 1.0f},
                                           UnitCase{"", 1.0f}, UnitCase{nullptr, 1.0f}, UnitCase{"inf", 1.0f},
                                           UnitCase{"nan", 1.0f}));

TEST_F(IniValuesTest, StringDupCopiesInTheAskedCaseOrAnswersNull) {
  // A missing key and an empty text both answer null, so a caller cannot tell them apart and must
  // check before using the result.
  EXPECT_EQ(iniGetStringDup(With(nullptr), "S", "K", 0), nullptr);
  EXPECT_EQ(iniGetStringDup(With(""), "S", "K", 0), nullptr);
  char* lower = iniGetStringDup(With("MiXeD Case"), "S", "K", 2);
  ASSERT_NE(lower, nullptr);
  EXPECT_STREQ(lower, "mixed case");
  // Uses the object from the last With() again. That the third copy still has its mixed case shows
  // that changing the case touches the copy and not the stored text.
  char* upper = iniGetStringDup(ini_.get(), "S", "K", 1);
  EXPECT_STREQ(upper, "MIXED CASE");
  char* same = iniGetStringDup(ini_.get(), "S", "K", 0);
  EXPECT_STREQ(same, "MiXeD Case");
  // Each copy belongs to the caller and is released on its own; strFree() takes the address of the
  // pointer.
  strFree(&lower);
  strFree(&upper);
  strFree(&same);
}
