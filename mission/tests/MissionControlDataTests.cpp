// MissionControl.ini, SquadronList.ini and the summary table, read at the manager's init.
#include <gtest/gtest.h>

#include <cmath>

#include "ManagerTestSupport.h"

namespace {

using missiontest::ManagerTest;
using missiontest::writeFile;

TEST_F(ManagerTest, AMissingControlFileGivesTheDefaults) {
  // Start gets no text here, so it writes no control file before msnInit. The reference points
  // into the manager that the fixture owns and would dangle after a second Start.
  const MissionControlSettings& s = Start().Settings();
  EXPECT_FLOAT_EQ(6000.0f, s.distance.minEnemyStartDist);
  EXPECT_FLOAT_EQ(50000.0f, s.distance.deactivationDist);
  EXPECT_FLOAT_EQ(2000.0f, s.waypoint.groundAttackDist);
  EXPECT_EQ(1, s.useCallsign);
  EXPECT_EQ(2, s.airKillsForSuccess);
  EXPECT_EQ(10, s.groundKillsForOutstanding);
  EXPECT_EQ(1, s.hasSpeech);
  EXPECT_FLOAT_EQ(12.0f, s.speech.handOffDelay);
  EXPECT_EQ(3, s.speech.maxWingmanVoice);
  EXPECT_FLOAT_EQ(1.0f, s.speech.speedFactor) << "no unit: metres per second";
  EXPECT_EQ(1, s.map.useRelativeAlignment);
  // The convoy's formation is kept as an index found by name, so a failed search leaves -1 and not
  // formation 0.
  EXPECT_EQ(-1, s.truckConvoyFormation) << "no formation of that name";
  // Without MaxEventLog there is no room for events.
  EXPECT_EQ(0, manager->Status().m_EventCapacity);
  EXPECT_FALSE(manager->SummaryTable().IsLoaded());
  EXPECT_EQ(0, manager->SquadronNames().GetCount());
}

TEST_F(ManagerTest, TheControlFileGivesItsValuesInTheirUnits) {
  const MissionControlSettings& s = Start(R"(
[MissionControl]
MaxEventLog=64
RulesOfEngagement=TRUE
[Altitude]
Low=500
VeryHigh=12000.5
[Waypoint]
MinBaseRange=1500
MinFacRange=3000
MaxInitialClimbAngle=30
IPAngle=nan
TaxiTime=45
[PR]
SR001=10
MR001=2
SR010=9000
MR010=80
[MenuScreens]
DeOrderspageName=DebriefScreen
[Kills]
CountBalllonsAsAir=TRUE
AirKillsForSuccess=3
[Speech]
SpeedUnit=KNOTS
DistUnit=NM
ChatterTime=20
[Map]
FriendlyIcon=Friend.tga
EnemyIcon=..\Enemy.tga
WaypointLineColor=0.5,1,0
TextFontName=Arial
TextSize=12
)")
                                          .Settings();
  EXPECT_EQ(64, manager->Status().m_EventCapacity);
  EXPECT_NE(nullptr, manager->Status().m_Events);
  EXPECT_EQ(1, s.rulesOfEngagement);
  EXPECT_DOUBLE_EQ(500.0, s.altitude[ALTITUDE_LOW]);
  EXPECT_DOUBLE_EQ(12000.5, s.altitude[ALTITUDE_VERY_HIGH]);
  // 1500 m is 1.5 km and becomes 2, while 3000 m is a whole number of kilometres and stays 3.
  EXPECT_EQ(2, s.waypoint.minBaseRangeKm) << "1500 m as whole kilometres, rounded up";
  EXPECT_EQ(3, s.waypoint.minFacRangeKm);
  // Angles are written in degrees and kept in radians: 30 becomes pi/6.
  EXPECT_NEAR(M_PI / 6, s.waypoint.maxInitialClimbAngle, 1e-6);
  EXPECT_FLOAT_EQ(0.0f, s.waypoint.ipAngle) << "a number that is not finite takes the default";
  EXPECT_FLOAT_EQ(45.0f, s.waypoint.taxiTime);
  // The number in the key, less one, is the row; SR is column 0 and MR column 1. MR010=80
  // therefore lands in promotion[9][1].
  EXPECT_EQ(10, s.promotion[0][0]);
  EXPECT_EQ(80, s.promotion[9][1]);
  EXPECT_STREQ("DebriefScreen", s.debriefScreen);
  EXPECT_EQ(1, s.countBalloonsAsAir);
  EXPECT_EQ(3, s.airKillsForSuccess);
  // The factors turn metres per second and metres into the spoken units: 100 m/s times 1.944 is
  // about 194 knots, and 1852 m is one nautical mile.
  EXPECT_NEAR(1 / 0.514444, s.speech.speedFactor, 1e-4);
  EXPECT_NEAR(1 / 1852.0, s.speech.distanceFactor, 1e-8);
  EXPECT_FLOAT_EQ(20.0f, s.speech.chatterTime);
  EXPECT_STREQ("Friend.tga", s.map.icons[ICON_FRIENDLY]);
  EXPECT_EQ(nullptr, s.map.icons[ICON_ENEMY]) << "a file outside the folder is refused";
  EXPECT_TRUE(Logged("EnemyIcon=..\\Enemy.tga names a file outside its folder"));
  EXPECT_FLOAT_EQ(0.5f, s.map.colours[COLOUR_WAYPOINT_LINE][0]);
  EXPECT_FLOAT_EQ(1.0f, s.map.colours[COLOUR_WAYPOINT_LINE][3]) << "alpha 1 when absent";
  EXPECT_EQ(12, s.map.textStyle.m_Size);
  // Reading the file loads no texture for this icon: its handle is still -1.
  EXPECT_EQ(-1, s.map.iconTextures[ICON_TARGET]);
}

TEST_F(ManagerTest, WithoutCallsignsTheCountsAreIgnoredAndWithoutSpeechTheSpeechBlockIsZero) {
  const MissionControlSettings& s = Start(R"(
[Callsign]
UseCallsign=FALSE
NumCallsignSet=4
CallsignPerSet=8
NumGroundCallsign=2
[Speech]
HasSpeech=FALSE
HandOffDelay=5
MaxWingmanVoice=6
SpeedUnit=KNOTS
)")
                                          .Settings();
  // The counts in the file are valid numbers, but the switch is decided first and they are
  // dropped. The chosen set is -1, since 0 would name the first one.
  EXPECT_EQ(0, s.useCallsign);
  EXPECT_EQ(0, s.numCallsignSet);
  EXPECT_EQ(0, s.callsignPerSet);
  EXPECT_EQ(0, s.numGroundCallsign);
  EXPECT_EQ(-1, s.callsignSet);
  EXPECT_EQ(0, s.hasSpeech);
  EXPECT_FLOAT_EQ(0.0f, s.speech.handOffDelay);
  EXPECT_EQ(0, s.speech.maxWingmanVoice);
  // Even the factor for knots is 0, not the 1 of a missing unit: the whole speech block is cleared
  // once HasSpeech is FALSE.
  EXPECT_FLOAT_EQ(0.0f, s.speech.speedFactor);
}

TEST_F(ManagerTest, TheSummaryTableHasAnEntryPerMissionTypeAndSubType) {
  // The table is read during msnInit, so its file must exist before Start is called.
  writeFile(mmg.control + "/Summary.ini", R"(
[CAP]
NumLines=2
HasSubType=TRUE
ObjectiveFlight=2
NumVariation[1]=3
NumVariation[2]=1
[RECON_BDA]
NumLines=1
TargetObject=4
NumVariation[1]=7
[STRIKE]
NumLines=5000000
)");
  Start("[MissionControl]\nMissionSummary=Summary.ini\n");
  const MissionSummaryTableClass& table = manager->SummaryTable();
  ASSERT_TRUE(table.IsLoaded());
  // Entries are found by the mission type's number: here CAP is 1, STRIKE is 4 and RECON_BDA is
  // 27, the last one. Index 28 gives null.
  const MissionSummaryEntry* cap = table.GetEntry(1);
  ASSERT_EQ(2, cap->lineCount);
  // Keys count from 1 and the array from 0, so NumVariation[1] is variations[0].
  EXPECT_EQ(3, cap->variations[0]);
  EXPECT_EQ(1, cap->variations[1]);
  EXPECT_EQ(0, cap->lineValues[1]);
  EXPECT_EQ(1, cap->hasSubType);
  // References in the file are stored one lower: ObjectiveFlight=2 becomes index 1. A missing
  // TargetObject gives -1, which can't be mistaken for the first target.
  EXPECT_EQ(1, cap->objectiveFlight);
  EXPECT_EQ(-1, cap->targetObject);
  EXPECT_EQ(0, table.GetEntry(0)->lineCount) << "a section missing from the file has no lines";
  const MissionSummaryEntry* bda = table.GetEntry(27);
  EXPECT_EQ(7, bda->variations[0]);
  EXPECT_EQ(3, bda->targetObject);
  // The bound keeps a count such as 5000000 from deciding how much is stored or read.
  EXPECT_EQ(MissionSummaryTableClass::kMaxLines, table.GetEntry(4)->lineCount) << "a line count is bounded";
  EXPECT_EQ(nullptr, table.GetEntry(28));
}

TEST_F(ManagerTest, SquadronsComeInFileOrderFromThePilotDataFolder) {
  // Section 003 is left out on purpose. Reading ends at that gap, so the squadron in section 004
  // never enters the list.
  writeFile(mmg.pilots + "/SquadronList.ini", R"(
[Squadron001]
Name=HavK 11
DisplayName=11th Fighter Squadron
[Squadron002]
Name=HavK 21
[Squadron004]
Name=Skipped
)");
  Start();
  const ListClass& list = manager->SquadronNames();
  ASSERT_EQ(2, list.GetCount());
  // The search ignores case and answers a number counted from 1, the same one msnGetSquadron
  // takes. Number 3 is past the two squadrons read and gives null.
  EXPECT_EQ(2, msnFindSquadron(list, "havk 21"));
  EXPECT_EQ(-1, msnFindSquadron(list, "Skipped"));
  EXPECT_STREQ("11th Fighter Squadron", msnGetSquadron(list, 1)->displayName);
  // A squadron without a DisplayName has a null pointer here, not an empty string, so a caller
  // must test it before use.
  EXPECT_EQ(nullptr, msnGetSquadron(list, 2)->displayName);
  EXPECT_EQ(nullptr, msnGetSquadron(list, 3));
}

}  // namespace
