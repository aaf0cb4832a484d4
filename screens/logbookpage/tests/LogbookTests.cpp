// The pilot record screen: ratings against numpy's float32, the kill-to-loss ratio, and the
// screen on a recording menu: the shown block, name edits under the rules, a career file that
// did not load whole never written back, deletion of the only pilot.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "IniFile.h"
#include "LogbookPage.h"
#include "ManagerTestSupport.h"
#include "PilotFiles.h"
#include "PilotRecord.h"
#include "RecordingMnu.h"
#include "TestLists.h"
#include "interfaces/menuitems.h"

using namespace missiontest;

namespace {

// Each row of the reference holds the block, ten counts and the expected rating.
TEST(LogbookRating, MatchesNumpyFloat32OnTheTable) {
  std::ifstream in(RATING_REFERENCE);
  ASSERT_TRUE(in.good());
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    int block;
    PilotStatsBlock b;
    double expected;
    s >> block >> b.airKills >> b.groundKills >> b.targetKills >> b.friendlyKills >> b.hours >> b.missions >>
        b.successes >> b.secondAttempts >> b.secondSuccesses >> b.losses >> expected;
    EXPECT_NEAR(expected, logbookRating(b, block), 1e-5) << line;
    ++n;
  }
  // The row count is checked too, because an empty table would otherwise pass without comparing
  // anything.
  EXPECT_EQ(10, n);
  PilotStatsBlock veteran;
  // Worked by hand: 2 * ln 20 is about 5.99, ten successes in ten missions give 30 and no losses
  // give 10, so 45.99 is shown as 46%.
  veteran.hours = 20, veteran.missions = 10, veteran.successes = 10;
  char shown[16];
  snprintf(shown, sizeof shown, "%.0f%%", double(logbookRating(veteran, 0)));
  EXPECT_STREQ("46%", shown);
  PilotStatsBlock k;
  // With no missions or hours only the kill part is left. The three counts lie around the fifth
  // kill, where the bonus stops growing: 8, 10 and 10.
  for (auto [k1, a] : {std::pair{4, 8.0f + 4.5f * std::log(4.0f)}, {5, 10.0f + 4.5f * std::log(5.0f)}, {6, 10.0f + 4.5f * std::log(6.0f)}}) {
    k.airKills = k1;
    EXPECT_FLOAT_EQ(std::min(a, 30.0f), logbookRating(k, 0)) << k1;
  }
}

// The cases cover both sides of the rounding limit: 20 to 2 is exactly 10 and keeps its decimal,
// while 21 to 2 is 10.5 and becomes 11. A negative count is treated like zero.
TEST(LogbookRatio, NumbersOfTheKillToLossRatio) {
  struct {
    int v, l;
    bool shown;
    const char *x, *y;
  } cases[] = {{0, 0, false, "", ""}, {-1, 0, false, "", ""}, {7, 0, true, "7", "0"}, {0, 4, true, "0", "4"},
               {9, 1, true, "9", "1"},  {1, 6, true, "1", "6"},    {25, 2, true, "13", "1"}, {3, 2, true, "1.5", "1"},
               {2, 30, true, "1", "15"}, {21, 2, true, "11", "1"}, {20, 2, true, "10.0", "1"}};
  for (const auto& c : cases) {
    std::string x, y;
    ASSERT_EQ(c.shown, logbookRatio(c.v, c.l, &x, &y)) << c.v << "/" << c.l;
    if (!c.shown) continue;
    EXPECT_EQ(c.x, x) << c.v << "/" << c.l;
    EXPECT_EQ(c.y, y) << c.v << "/" << c.l;
  }
}

// Sets up one saved pilot and a menu whose items are plain fakes, so a test can type into a field,
// move the focus and read back what the screen displayed.
class LogbookScreenTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // The base class's MMG and TXT are taken out first, so that the screen gets this fixture's own
    // versions.
    core.interfaces.ifmUnregisterInterface("MMG");
    core.interfaces.ifmUnregisterInterface("TXT");
    Register("TXT", static_cast<TXTInterface*>(&names));
    pilots.pilots = mmg.pilots;
    pilots.listPath = dir.File("PilotList.ini");
    Register("MMG", static_cast<MMGInterface*>(&pilots));
    Register("MNU", static_cast<MNUInterface*>(&mnu));
    mnu.items[{2, MENU_KIND_LIST_FIELD}] = &pilotList;
    mnu.items[{9, MENU_KIND_LIST_FIELD}] = &photos;
    // Edit fields 11 to 13 map to edits[0] to edits[2]: last name, first name and callsign. Static
    // texts 14 to 27 map to texts[0] to texts[13], which Text(id) undoes.
    for (int i = 0; i < 3; ++i) mnu.items[{11 + i, MENU_KIND_EDIT_FIELD}] = &edits[i];
    for (int i = 14; i <= 27; ++i) mnu.items[{i, MENU_KIND_STATIC_TEXT}] = &texts[i - 14];
    mnu.AddControl(1);
    writeFile(pilots.listPath, "[CurrentPilot]\r\nPilotID=1\r\n[Pilot001]\r\nPilotID=1\r\nFilename=Pilot001\r\n"
                               "DisplayName=Aino Virta\r\n");
    PilotRecordClass r;
    strCopy(r.m_LastName, "Virta", sizeof r.m_LastName);
    strCopy(r.m_FirstName, "Aino", sizeof r.m_FirstName);
    strCopy(r.m_Callsign, "Kettu", sizeof r.m_Callsign);
    // 25 air kills against 2 losses give the ratio 12.5, shown as 13; the second block is left
    // empty for the tests that switch to it.
    r.m_Missions = 10, r.m_Successes = 10, r.m_Hours = 20, r.m_AirKills = 25, r.m_NotReturned = 2;
    r.m_TotalScore = 1234;
    ASSERT_EQ(1, pltSaveRecord(&r));
  }
  void TearDown() override {
    core.interfaces.ifmUnregisterInterface("MNU");
    ManagerTest::TearDown();
  }
  std::string Text(int id) const { return texts[id - 14].text; }
  std::string File() const { return readFile(mmg.pilots + "/Pilot001.plt"); }
  PilotListMMG pilots;
  NamesTXT names;
  BoxMnu mnu;
  FakeListField pilotList, photos;
  FakeEditField edits[3];
  FakeStaticText texts[14];
};

TEST_F(LogbookScreenTest, TheShownBlockFollowsTheFocusAndTheEditsAreSavedAtExit) {
  LogbookPageClass screen;
  ASSERT_EQ(1, screen.InitMenuCode());
  EXPECT_EQ("Virta", edits[0].text);
  EXPECT_EQ("1234", Text(16));
  EXPECT_EQ("25", Text(18));
  // Only the leading number is compared, so the test does not depend on the separator in the
  // ratio's format.
  EXPECT_EQ("13", Text(23).substr(0, 2)) << Text(23);
  EXPECT_EQ("20:00:00", Text(24));
  EXPECT_EQ("10 / 10 (100%)", Text(26));
  // Moving the focus to item 4 brings up the empty second block, hence the text without a
  // percentage.
  mnu.focus = 4;
  screen.Update();
  EXPECT_EQ(1, screen.ShownBlock());
  EXPECT_EQ("0 / 0 (no rating)", Text(26));
  // Cleared so that the list holds just the selection made for the lost focus.
  mnu.selected.clear();
  mnu.focus = -1;
  screen.Update();
  EXPECT_EQ((std::vector<int>{4}), mnu.selected);
  // No command follows this edit, so only the save at exit can store it. The blanks around the
  // callsign are trimmed on the way.
  edits[2].text = "  Susi ";
  screen.ExitMenuCode();
  PilotRecordClass back;
  ASSERT_EQ(1, pltLoadRecord(&back));
  EXPECT_STREQ("Susi", back.m_Callsign);
  // The mission count shows that the save kept the rest of the record.
  EXPECT_EQ(10, back.m_Missions);
}

TEST_F(LogbookScreenTest, NamesBreakingARuleAreRefusedAndADamagedFileIsNeverWrittenBack) {
  LogbookPageClass screen;
  ASSERT_EQ(1, screen.InitMenuCode());
  const std::string before = File();
  // Names of blanks alone count as empty, so the pair breaks the rule that one of them must be
  // given.
  edits[0].text = "";
  edits[1].text = "   ";
  screen.HandleCommand(11);
  ASSERT_EQ(1u, mnu.boxes.size());
  EXPECT_NE(std::string::npos, mnu.boxes[0].find("last or a first name")) << mnu.boxes[0];
  EXPECT_EQ(before, File());
  EXPECT_EQ("Virta", edits[0].text) << "the edits show the record again";
  // A colon is refused as well; the box count rises to 2 and the file stays as it was.
  edits[0].text = "Ko:ski";
  screen.HandleCommand(11);
  EXPECT_EQ(2u, mnu.boxes.size());
  EXPECT_EQ(before, File());
  edits[0].text = " Koski ";
  screen.HandleCommand(11);
  EXPECT_EQ(2u, mnu.boxes.size());
  PilotRecordClass back;
  ASSERT_EQ(1, pltLoadRecord(&back));
  EXPECT_STREQ("Koski", back.m_LastName);
  // The renamed pilot appears in the list at once, because a successful save refills it.
  EXPECT_EQ((std::vector<std::string>{"New pilot", "Aino Koski"}), pilotList.texts);
  // An award count the file does not hold: the load fails, and nothing is written back.
  std::string damaged = File();
  damaged[524] = 3;
  writeFile(mmg.pilots + "/Pilot001.plt", damaged);
  edits[2].text = "Other";
  // Both ways of saving are tried on the damaged file, the name command here and the edits at
  // exit, and the bytes must come out the same.
  screen.HandleCommand(11);
  screen.ExitMenuCode();
  EXPECT_EQ(damaged, File());
}

// A disk that fills up while the pilot's names or callsign are saved (files held to a few bytes,
// as a full disk holds them): each failed save is told in a box, and the record on disk is the
// one from before, whole.
TEST_F(LogbookScreenTest, ASaveThatTheDiskCannotHoldIsToldAndTheOldRecordStays) {
  LogbookPageClass screen;
  ASSERT_EQ(1, screen.InitMenuCode());
  const std::string before = File();
  struct rlimit saved {};
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
  // By default this signal ends the process when a write passes the file size limit; ignored, the
  // write fails with an error that the save can report.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit full = saved;
  // Only the soft limit is lowered, so the old value can be set again without special rights.
  full.rlim_cur = 64;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &full));
  edits[0].text = "Koski";
  screen.HandleCommand(11);
  edits[2].text = "Susi";
  screen.ExitMenuCode();
  // Restored before the checks, since a failed ASSERT leaves the test at once and would keep the
  // limit for the tests that follow.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  ASSERT_EQ(2u, mnu.boxes.size()) << "the names' save and the exit's";
  for (const std::string& box : mnu.boxes) EXPECT_NE(std::string::npos, box.find("could not be saved")) << box;
  EXPECT_EQ(before, File());
  // With room again the same edits are saved, and nothing more is told.
  LogbookPageClass again;
  ASSERT_EQ(1, again.InitMenuCode());
  edits[0].text = "Koski";
  again.HandleCommand(11);
  again.ExitMenuCode();
  // The count is still the two boxes from before, so neither of the new saves reported a failure.
  EXPECT_EQ(2u, mnu.boxes.size());
  PilotRecordClass back;
  ASSERT_EQ(1, pltLoadRecord(&back));
  EXPECT_STREQ("Koski", back.m_LastName);
}

// A career file that is noise is not shown: the screen tells the player once, by the file's
// name, and the pilot list keeps the pilot's name.
TEST_F(LogbookScreenTest, AGarbledCareerFileIsNamedOnceAndItsNamesNeverShown) {
  std::string noise = File();
  // Overwrites bytes 16 to 519 with values from 1 to 250, never zero; the first is 1 + 592 % 250 =
  // 93. The file keeps its length, so only its content is wrong.
  for (size_t i = 16; i < 520; ++i) noise[i] = char(1 + (i * 37) % 250);
  writeFile(mmg.pilots + "/Pilot001.plt", noise);
  LogbookPageClass screen;
  ASSERT_EQ(1, screen.InitMenuCode());
  ASSERT_EQ(1u, mnu.boxes.size());
  EXPECT_NE(std::string::npos, mnu.boxes[0].find("Pilot001.plt is damaged")) << mnu.boxes[0];
  EXPECT_NE(std::string::npos, mnu.boxes[0].find("Pilot001.plt.bad")) << mnu.boxes[0];
  EXPECT_EQ("", edits[0].text);
  // The copy set aside must match the noise byte for byte, so nothing of the player's file is
  // lost.
  EXPECT_EQ(noise, readFile(mmg.pilots + "/Pilot001.plt.bad"));
  EXPECT_EQ((std::vector<std::string>{"New pilot", "Aino Virta"}), pilotList.texts);
  screen.HandleCommand(9);
  screen.ExitMenuCode();
  // Opening the same screen again must not bring up a second box.
  ASSERT_EQ(1, screen.InitMenuCode());
  EXPECT_EQ(1u, mnu.boxes.size()) << "told once";
  screen.ExitMenuCode();
  EXPECT_EQ((std::vector<std::string>{"New pilot", "Aino Virta"}), pilotList.texts);
}

TEST_F(LogbookScreenTest, DeletingTheOnlyPilotAsksFirstThenMakesTheDefaultOne) {
  // These names are the ones the default pilot gets once the only pilot has been deleted.
  writeFile(dir.File("Options.ini"), "[Pilot]\r\nLastName=Salo\r\nFirstName=Eero\r\n");
  core.options.optLoadOptionIniFile(dir.File("Options.ini").c_str());
  LogbookPageClass screen;
  ASSERT_EQ(1, screen.InitMenuCode());
  mnu.answer = 5;  // no
  screen.HandleCommand(49);
  EXPECT_TRUE(std::filesystem::exists(mmg.pilots + "/Pilot001.plt"));
  mnu.answer = 4;
  screen.HandleCommand(49);
  ASSERT_EQ(2u, mnu.boxes.size());
  // No percent sign may be left in the question, which shows that the name was put into the
  // pattern.
  EXPECT_EQ(std::string::npos, mnu.boxes[1].find('%')) << mnu.boxes[1];
  // The fields already show the new pilot, so the screen was refreshed after the deletion.
  EXPECT_EQ("Salo", edits[0].text);
  PilotRecordClass made;
  ASSERT_EQ(1, pltLoadRecord(&made));
  EXPECT_STREQ("Eero", made.m_FirstName);
  screen.ExitMenuCode();
}

}  // namespace
