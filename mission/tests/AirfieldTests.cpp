// Airfield data files: runways, paths, parking, the runway model by heading and the light sets,
// every position turned from the reference runway's frame into terrain axes.
#include <gtest/gtest.h>

#include <cmath>

#include "Dir.h"
#include "MissionTestSupport.h"
#include "MissionWorld.h"

namespace {

// Writes small airfield files into the test's folder, has AirfieldClass read them through a target
// area's section, and checks the runways, points, parking, runway model and light sets that come
// out. Each test goes through Read, whose last number is the reference runway's heading in
// radians, so this factor converts the degrees the tests are written in. One airfield object
// serves all the reads of a test, and a later read replaces what an earlier one left.
constexpr float kDeg = static_cast<float>(M_PI / 180);

class AirfieldTest : public missiontest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    // The airfield file is named without a folder, so the test's folder must be the current one
    // while reading. The push lets TearDown return to the previous folder.
    dirPush();
    dirChange(dir.Path().c_str());
  }
  void TearDown() override {
    airfield.Free();
    dirPop();
    MissionTest::TearDown();
  }
  // Reads the airfield that the area section of a small target file names.
  void Read(const std::string& airfieldText, float h, const char* file = "Field.ini") {
    // The text goes to Field.ini even when the section names another file. The tests of bad names
    // therefore fail on the name and not because there was nothing to read.
    Write("Field.ini", airfieldText);
    IniFileClass targets("targets.ini", 0, 1, 4096);
    targets.SetString("TargetArea001", "AirfieldDataFile", file);
    airfield.Read(&targets, "TargetArea001", h);
  }
  AirfieldClass airfield;
};

TEST_F(AirfieldTest, RunwayHeadingsAddTheReferenceHeadingAndPointsTurnIntoTerrainAxes) {
  Read(R"(
[Runway001]
Heading=90
Length=2000
Width=40
Offset=10,0
TouchDownHead=0,800
TakeOffTail=0,-900
TaxiHead[01].Heading=180
TaxiHead[01].Offset=20,900
TaxiHead[02].Heading=180
TaxiHead[02].Offset=20,800
TaxiTail[01].Heading=0
TaxiTail[01].Offset=20,-900
ParkingChance=50
Parking[01].Heading=90
Parking[01].Offset=60,0
)",
       0);
  ASSERT_EQ(1, airfield.m_RunwayCount);
  const RunwayClass& r = airfield.m_Runways[0];
  EXPECT_NEAR(M_PI / 2, r.m_Heading, 1e-6);
  EXPECT_EQ(0, r.m_LaunchAll);
  // Numbered keys start at 01 and the arrays at 0, so TaxiHead[02] is m_TaxiHead[1] and its x is
  // 20.
  EXPECT_EQ(2, r.m_TaxiHeadCount);
  EXPECT_EQ(1, r.m_TaxiTailCount);
  EXPECT_FLOAT_EQ(20.0f, r.m_TaxiHead[1].x);
  EXPECT_NEAR(M_PI, r.m_TaxiHead[0].heading, 1e-6);
  EXPECT_EQ(1, r.m_ParkingCount);
  EXPECT_FLOAT_EQ(18.0f, r.m_ParkingMaxSpan) << "default span";
  EXPECT_EQ(0, r.m_LargeParkingCount) << "no large parking without its chance";
  EXPECT_EQ(-1, airfield.m_AreaIndex);
  EXPECT_EQ(-1, airfield.m_StatusEntries[0]);
  EXPECT_EQ(0, airfield.m_Usable);

  // The same file under a reference runway facing east: a point ahead of the runway lies east.
  Read(R"(
[Runway001]
Heading=0
Length=2000
TouchDownHead=0,800
Offset=10,0
)",
       90 * kDeg);
  // The runway's own 0 plus the reference's 90 degrees gives pi/2. The point 0,800 becomes 800,0
  // and the offset 10,0 becomes 0,-10. The checks allow a tolerance because the cosine of 90
  // degrees held in a float is not quite zero, which leaves a tiny remainder on 800 m.
  const RunwayClass& east = airfield.m_Runways[0];
  EXPECT_NEAR(M_PI / 2, east.m_Heading, 1e-6);
  EXPECT_NEAR(800.0, east.m_TouchDownHead.x, 1e-3);
  EXPECT_NEAR(0.0, east.m_TouchDownHead.y, 1e-3);
  EXPECT_NEAR(-10.0, east.m_Offset.y, 1e-3) << "10 m to the right of an eastward runway is south";
}

TEST_F(AirfieldTest, TheRunwayModelSectionIsTheReferenceHeadingInTensOfDegrees) {
  struct Case {
    float degrees;
    const char* section;
  };
  // The heading is rounded to the nearest ten degrees and wrapped at 36: 185 gives 18.5 and so 19,
  // 355 gives 35.5, which rounds to 36 and becomes 00, and 4 gives 00.
  for (Case c : {Case{185, "Heading19"}, Case{355, "Heading00"}, Case{90, "Heading09"}, Case{4, "Heading00"},
                 Case{-30, "Heading33"}}) {
    // A negative heading counts from north the other way round: -30 degrees is 330.
    std::string text = "[Runway001]\n[Heading19]\nDRMModel=M19\n[Heading00]\nDRMModel=M00\n"
                       "[Heading09]\nDRMModel=M09\n[Heading33]\nDRMModel=M33\n";
    Read(text, c.degrees * kDeg);
    ASSERT_NE(nullptr, airfield.m_RunwayModel) << c.degrees;
    // Skipping the 7 letters of "Heading" leaves the two digits, so "Heading19" expects the model
    // "M19".
    EXPECT_EQ(std::string("M") + (c.section + 7), airfield.m_RunwayModel) << c.degrees;
  }
}

TEST_F(AirfieldTest, LaunchAllTakesOffFromPointOneAndTaxiesFromTheRest) {
  Read(R"(
[Runway001]
LaunchAll=TRUE
TouchDown=0,500
TakeOff[01]=0,-500
TakeOff[02]=10,-450
TakeOff[03]=-10,-450
TaxiHead[01].Heading=45
)",
       0);
  const RunwayClass& r = airfield.m_Runways[0];
  EXPECT_EQ(1, r.m_LaunchAll);
  // The three TakeOff points set the count at both ends, and the lone TaxiHead key does not reduce
  // it. Point 1 is the take-off point of head and tail alike, while TakeOff[02] and TakeOff[03]
  // are found at indices 1 and 2.
  EXPECT_EQ(3, r.m_TaxiHeadCount);
  EXPECT_EQ(3, r.m_TaxiTailCount);
  EXPECT_FLOAT_EQ(-500.0f, r.m_TakeOffHead.y);
  EXPECT_FLOAT_EQ(-500.0f, r.m_TakeOffTail.y);
  EXPECT_FLOAT_EQ(500.0f, r.m_TouchDownTail.y);
  EXPECT_FLOAT_EQ(10.0f, r.m_TaxiHead[1].x);
  EXPECT_FLOAT_EQ(-10.0f, r.m_TaxiTail[2].x);
  EXPECT_FLOAT_EQ(0.0f, r.m_TaxiHead[1].heading) << "launch points face the reference heading";
}

TEST_F(AirfieldTest, ALightSetCountsTheKeysOfItsPrefixButNotItsOwnKeys) {
  Read(R"(
[Runway001]
[LightSet001]
LightOn=0.25
Color=1,0.5,3
Height=1.5
Size=2
Directional=TRUE
Direction=90
Material=Lamp
Prefix=Light
Light1=0,100
light2=0,200
Lamp3=0,300
[Lamp]
LightEnabled=FALSE
)",
       90 * kDeg);
  ASSERT_EQ(1, airfield.m_LightSets.GetCount());
  auto* set = static_cast<LightSetClass*>(airfield.m_LightSets.GetAt(0));
  EXPECT_EQ(2, set->m_Count) << "Light1 and light2; LightOn is the set's own key";
  // Light positions turn like runway points: 0,100 under an eastward reference lies at x 100.
  EXPECT_NEAR(100.0, set->m_Positions[0].x, 1e-3);
  EXPECT_NEAR(200.0, set->m_Positions[1].x, 1e-3);
  EXPECT_FLOAT_EQ(1.0f, set->m_Color[2]) << "colours are clamped";
  EXPECT_FLOAT_EQ(0.25f, set->m_LightOn);
  // The set's 90 degrees are added to the reference's 90, and the cosine of 180 degrees is -1 on
  // the north axis.
  EXPECT_NEAR(-1.0, set->m_Direction[1], 1e-6) << "90 degrees on an eastward reference: south";
}

TEST_F(AirfieldTest, CountsStopAtTheirCaps) {
  std::string text = "[Runway001]\nParkingChance=10\n";
  // These keys must be appended before the other runway headers, while Runway001 is still the open
  // section. 40 of each go in and 32 are kept.
  for (int i = 1; i <= 40; ++i) {
    char key[64];
    snprintf(key, sizeof key, "Parking[%02d].Heading=1\nTaxiTail[%02d].Heading=2\n", i, i);
    text += key;
  }
  // With Runway001 this makes six sections, of which four are kept.
  for (int n = 2; n <= 6; ++n) text += "[Runway00" + std::to_string(n) + "]\n";
  Read(text, 0);
  EXPECT_EQ(4, airfield.m_RunwayCount);
  EXPECT_EQ(32, airfield.m_Runways[0].m_ParkingCount);
  EXPECT_EQ(32, airfield.m_Runways[0].m_TaxiTailCount);
}

TEST_F(AirfieldTest, AMissingOrForeignFileGivesNoRunways) {
  Read("[Runway001]\nLength=100\n", 0, "Missing.ini");
  EXPECT_EQ(0, airfield.m_RunwayCount);
  // The squadron count is 1 even when no file could be read.
  EXPECT_EQ(1, airfield.m_NumSquadrons);
  // This name is refused for leading out of the folder, which the log line tells apart from a file
  // that is merely absent.
  Read("[Runway001]\nLength=100\n", 0, "..\\Field.ini");
  EXPECT_EQ(0, airfield.m_RunwayCount);
  EXPECT_TRUE(Logged("AirfieldDataFile=..\\Field.ini names a file outside its folder"));
}

}  // namespace
