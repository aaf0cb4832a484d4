// The probes' record lines: what ProbeLine writes, probeRecords reads back field for field, and
// lines that are not records stay out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ProbeRecord.h"

namespace {

// Checks the record format from both sides: a line built with ProbeLine is placed in a made-up log
// and read back through probeRecords, then hand-written lines go straight to parseProbeLine.
// Parsing and converting are tested apart, since a line can be a well-formed record and still hold
// a value that is no number.
TEST(ProbeRecord, WhatIsWrittenIsReadBackFromALog) {
  const std::string written = ProbeLine("player-start")
                                  .add("id", 17)
                                  .add("x_m", -1234.56, 1)
                                  .add("heading_deg", 359.96, 1)
                                  .addGeneral("drag_per_m", 2.5e-5, 3)
                                  .add("cockpit", true)
                                  .add("type", "Pommi 250 \"long\" C:\\x")
                                  .add("members", std::vector<int>{4, -5, 6})
                                  .add("empty", std::vector<int>{})
                                  .add("name", "")
                                  .text();
  // One decimal rounds -1234.56 to -1234.6 and 359.96 to 360.0, not back to 0. The type has
  // spaces, so it is written quoted; the check stops at its opening quote.
  EXPECT_EQ(0u, written.find("Flightprobe: player-start id=17 x_m=-1234.6 heading_deg=360.0 drag_per_m=2.5e-05 cockpit=1 type=\""));
  // As the debug log holds it: a header before the prefix, free text around it, CR LF ends.
  const std::string log = "[12.5] Flightprobe: loading screenshot\r\n"
                          "[12.6] " + written + "\r\n"
                          "Flightprobe: player 17 starts at 1.0,2.0,3.0 heading 4.0\n"
                          "Flightprobe: other-kind a=1";
  // The free-text lines fail on their second word: "screenshot" and "17" are not followed by '='.
  const auto records = probeRecords(log, "player-start");
  ASSERT_EQ(1u, records.size());
  const ProbeRecord& r = records[0];
  EXPECT_EQ(17, r.integer("id"));
  EXPECT_DOUBLE_EQ(-1234.6, r.number("x_m"));
  EXPECT_DOUBLE_EQ(360.0, r.number("heading_deg"));
  EXPECT_DOUBLE_EQ(2.5e-5, r.number("drag_per_m"));
  EXPECT_EQ(1, r.integer("cockpit"));
  EXPECT_EQ("Pommi 250 \"long\" C:\\x", r.text("type"));
  EXPECT_EQ((std::vector<int>{4, -5, 6}), r.integers("members"));
  // An empty list and an empty text are both written as "", which reads back as an empty value, so
  // integers has nothing to split.
  EXPECT_TRUE(r.integers("empty").empty());
  EXPECT_EQ("", r.text("name"));
  // The kept line starts at the prefix: the "[12.6] " header and the CR are gone.
  EXPECT_EQ(written, r.line);
  EXPECT_TRUE(r.is("id", 17));
  // The whole value is compared, so 1 does not match the 17 it begins.
  EXPECT_FALSE(r.is("id", 1));
  // The last line counts although no line feed ends it.
  EXPECT_EQ(2u, probeRecords(log).size()) << "the free-text lines are no records";
  EXPECT_EQ(1u, probeRecords(log, "player-start", "id", 17).size());
  EXPECT_TRUE(probeRecords(log, "player-start", "id", 18).empty());
}

TEST(ProbeRecord, AMissingKeyOrAWrongNumberNamesTheRecord) {
  ProbeRecord r;
  ASSERT_TRUE(parseProbeLine("Flightprobe: shot-key n=2 x_m=1.5e nan_m=abc", &r));
  EXPECT_DOUBLE_EQ(1.5, (ProbeRecord{"k", {{"v", "1.5"}}, ""}.number("v")));
  // Three ways to fail: 1.5e converts only its first three characters, abc does not convert at
  // all, and y_m is absent.
  for (const char* key : {"x_m", "nan_m", "y_m"}) {
    try {
      r.number(key);
      ADD_FAILURE() << key;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find("shot-key")) << e.what();
      EXPECT_NE(std::string::npos, std::string(e.what()).find(key)) << e.what();
    }
  }
  EXPECT_THROW(r.integer("x_m"), std::invalid_argument) << "1.5e is no count";
}

TEST(ProbeRecord, MalformedLinesAreNoRecords) {
  ProbeRecord r;
  // In order: no kind, a key without '=', an empty key, an unclosed quote, a double space, a comma
  // in the kind, no prefix.
  for (const char* line : {"Flightprobe: ", "Flightprobe: kind key", "Flightprobe: kind =1", "Flightprobe: kind a=\"open",
                           "Flightprobe: kind  a=1", "Flightprobe: a,b c=1", "no prefix a=1"})
    EXPECT_FALSE(parseProbeLine(line, &r)) << line;
  ASSERT_TRUE(parseProbeLine("Flightprobe: kind-only", &r));
  EXPECT_EQ("kind-only", r.kind);
  EXPECT_TRUE(r.fields.empty());
}

}  // namespace
