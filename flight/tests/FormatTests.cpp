// Patterns from data files are checked before they reach printf.
#include <gtest/gtest.h>

#include <string>

#include "FlightFormat.h"

namespace {

TEST(FlightFormatTest, OnlyOneConversionOfTheRightKindIsFormatted) {
  // "%%" prints a percent sign and takes no argument, so "100%% %d" still has one conversion. A
  // conversion of another kind, a second one, a lone "%" at the end and a null pattern are
  // refused, since printf would read arguments that weren't passed.
  struct Case {
    const char* pattern;
    FormatArgument kind;
    int valid;
  } cases[] = {
      {"Shot%03d.bmp", FORMAT_INTEGER, 1}, {"Shot%d.bmp", FORMAT_INTEGER, 1}, {"100%% %d", FORMAT_INTEGER, 1},
      {"Shot.bmp", FORMAT_INTEGER, 0},     {"%d%d.bmp", FORMAT_INTEGER, 0},   {"%s.bmp", FORMAT_INTEGER, 0},
      {"%n", FORMAT_INTEGER, 0},           {"Shot%", FORMAT_INTEGER, 0},      {"%3.0f%%", FORMAT_DOUBLE, 1},
      {"%d%%", FORMAT_DOUBLE, 0},          {"Time %s", FORMAT_TEXT, 1},       {"Time %s %s", FORMAT_TEXT, 0},
      {nullptr, FORMAT_INTEGER, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.valid, fltIsNumberPattern(c.pattern, c.kind)) << (c.pattern ? c.pattern : "null");
}

TEST(FlightFormatTest, FormatsIntoTheBufferOrLeavesItEmpty) {
  char buffer[16];
  EXPECT_EQ(1, fltFormatInt(buffer, sizeof buffer, "Shot%03d.bmp", 7));
  EXPECT_EQ(std::string("Shot007.bmp"), buffer);
  // The buffer still holds "Shot007.bmp" here, so the refusal has to clear it.
  EXPECT_EQ(0, fltFormatInt(buffer, sizeof buffer, "Shot%s.bmp", 7));
  EXPECT_EQ(std::string(), buffer);
  // Width 3 pads 42 to " 42"; with "%" and the terminator that takes five of the six bytes.
  EXPECT_EQ(1, fltFormatDouble(buffer, 6, "%3.0f%%", 42.0));
  EXPECT_EQ(std::string(" 42%"), buffer);
  // A message text that carries no number is shown as it stands.
  fltFormatIntOrPlain(buffer, sizeof buffer, "Time x%d", 4);
  EXPECT_EQ(std::string("Time x4"), buffer);
  fltFormatIntOrPlain(buffer, sizeof buffer, "Faster %s", 4);
  EXPECT_EQ(std::string("Faster %s"), buffer);
}

}  // namespace
