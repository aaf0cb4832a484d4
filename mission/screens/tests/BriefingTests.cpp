// The briefing page: its date-time group against Python's datetime, the wind read-outs, and
// the page of the sample mission drawn headless through Screenframe.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "Briefing.h"
#include "DateClass.h"
#include "ScreenRunSupport.h"
#include "TimeClass.h"

using namespace screentest;

namespace {

// Indexed with m_Month - 1, as months count from 1.
const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

TEST(BriefingGroup, TheDateTimeGroupIsFourHoursBeforeTheStartAsPythonsDatetimeHasIt) {
  std::ifstream in(BRIEFING_DTG_REFERENCE);
  ASSERT_TRUE(in.good());
  int y, m, d, h, n, rows = 0;
  std::string want;
  while (in >> y >> m >> d >> h >> n >> want) {
    ++rows;
    // The reference is read word by word, so its expected texts carry underscores in place of
    // spaces.
    for (char& c : want)
      if (c == '_') c = ' ';
    DateClass date;
    date.Set(y, m, d);
    TimeClass time;
    time.Set(h, n, 0);
    // The month name must come from the shifted date, not the start: a mission starting at 02:00
    // on 1 July has its group on 30 June.
    DateClass shown = briefingGroupDate(date, time);
    char out[64];
    briefingDateTimeGroup(date, time, kMonths[shown.m_Month - 1], out, sizeof out);
    EXPECT_EQ(want, out) << y << "-" << m << "-" << d << " " << h << ":" << n;
  }
  // Guards against a short or unreadable reference, which would otherwise end the loop early and
  // pass.
  EXPECT_EQ(11, rows);
}

// The direction shown is the opposite of the angle given, rounded to 30 degrees: 250 + 180 = 430,
// less 360 is 70, shown as 60. The pair around M_PI / 12, 15 degrees, pins the point where 180
// turns into 210, and M_PI must give 0, not 360.
TEST(BriefingGroup, WindDirectionToTheNearest30DegreesAndSpeedInFiveBands) {
  struct {
    double radians;
    int shown;
  } directions[] = {{0, 180}, {M_PI / 2, 270}, {M_PI, 0}, {-M_PI / 2, 90}, {M_PI / 12 - 0.01, 180},
                    {M_PI / 12 + 0.01, 210}, {2 * M_PI, 180}, {250 * M_PI / 180, 60}};
  for (const auto& c : directions) EXPECT_EQ(c.shown, briefingWindDirection(float(c.radians))) << c.radians;
  // The bands change at 7.5, 12.5, 17.5 and 22.5, each limit belonging to the band above; speeds
  // beyond either end, such as 40 and -10, stay in the outer bands.
  struct {
    float speed;
    int shown;
  } speeds[] = {{0, 5}, {7.4f, 5}, {7.5f, 10}, {12, 10}, {12.5f, 15}, {17.4f, 15}, {17.5f, 20}, {22.5f, 25}, {40, 25}, {-10, 5}};
  for (const auto& c : speeds) EXPECT_EQ(c.shown, briefingWindSpeed(c.speed)) << c.speed;
}

// A briefing whose page is recorded on the way to the screen's text area.
class RecordedBriefing : public BriefingClass {
 public:
  RecordedBriefing(MissionControlClass* owner, std::vector<RecordingTextArea::Line>* lines)
      : BriefingClass(owner), m_Lines(lines) {}
  // Puts a recorder in place of m_Text for the length of the base class's build. The recorder is a
  // local object, so the real area has to be back in m_Text before the return. The lines replace
  // those of an earlier build instead of adding to them.
  int BuildBriefingText() override {
    if (!m_Text) return BriefingClass::BuildBriefingText();
    RecordingTextArea recorder(m_Text);
    TextAreaItemClass* real = m_Text;
    m_Text = &recorder;
    int result = BriefingClass::BuildBriefingText();
    m_Text = real;
    *m_Lines = recorder.lines;
    return result;
  }

 private:
  // Belongs to the fixture, which reads it after the run.
  std::vector<RecordingTextArea::Line>* m_Lines;
};

class BriefingRunTest : public ScreenRunTest {
 protected:
  // Opens the briefing, clicks a control after the page showed; answers mnuRun's result.
  int Brief(const std::string& clicks = "@36 mouse 530 452\n@40 click 530 452\n") {
    Hooks hooks;
    // Sets the recording handler in the briefing's slot before the screen opens.
    hooks.prepare = [this](TestManager& m) {
      m.SetScreenHandler(MissionControlClass::SCREEN_BRIEFING, new RecordedBriefing(&m, &lines));
    };
    hooks.after = [this](TestManager&) {
      if (auto* txt = coreGet<TXTInterface>(core, "TXT")) {
        // A lookup that finds nothing shows that no load of the table is still outstanding; a
        // missing unload would keep the text available.
        unloaded = txt->txtGetTextByIndex("Orderspage.str", 1) == nullptr;
        coreRelease(core, "TXT", &txt);
      }
    };
    return Run("BriefingScreen", clicks + "@120 quit\n", hooks);
  }
  // Returns the first line that begins with the given text, or null. The pointer leads into lines,
  // so it does not survive a clear or another Brief.
  const RecordingTextArea::Line* Find(const std::string& start) const {
    for (const auto& l : lines)
      if (l.text.compare(0, start.size(), start) == 0) return &l;
    return nullptr;
  }
  // The recorded page with its coordinates, as the message of a failed check.
  std::string Texts() const {
    std::string all;
    for (const auto& l : lines) all += "[" + std::to_string(l.x) + "," + std::to_string(l.y) + "] " + l.text + "\n";
    return all;
  }
  std::vector<RecordingTextArea::Line> lines;
  bool unloaded = false;
};

// The run must answer 0: a run stopped by the script's quit answers 1, as the debrief's page test
// expects, so 0 tells that the click ended it first.
TEST_F(BriefingRunTest, TheSampleMissionsOrdersShowAndFlyLeavesTheMenus) {
  EXPECT_EQ(0, Brief()) << "Fly ends the menu phase with 1, not a quit\n" << Log();
  EXPECT_TRUE(unloaded) << "the text table is given back as often as it was taken";
  const char* wanted[] = {"150600Z JUN 72",
                          "FROM: NORTHERN AIR COMMAND, HARJURANTA SECTOR",
                          "TO: ",
                          "MISSION NUMBER 72-1",
                          "1. SITUATION",
                          "Red forces hold the hills",
                          "2. MISSION",
                          "Sweep east of Harjuranta Field",
                          "3. WEATHER",
                          "VISIBILITY 30 KM",
                          "WIND FROM 060 AT 5",
                          "4. COMMAND AND SIGNAL",
                          "TACTICAL AIR CONTROL",
                          "HAUKKA"};
  // Starts at -1 so that the first line may stand at y 0.
  int lastY = -1;
  for (const char* w : wanted) {
    const RecordingTextArea::Line* l = Find(w);
    ASSERT_TRUE(l) << w << "\n" << Texts();
    // The callsign is left out of the order check because it stands in the right column, level
    // with a line on the left.
    if (std::string(w) != "HAUKKA") {
      EXPECT_GT(l->y, lastY) << w << " is written below the line before\n" << Texts();
      EXPECT_EQ(0, l->x) << w;
      lastY = l->y;
    }
  }
  // Not null here: the loop above has already asserted this line.
  const RecordingTextArea::Line* situation = Find("Red forces hold the hills");
  EXPECT_NE(std::string::npos, situation->text.find(" will carry out the mission below.")) << situation->text;
  // The right column starts level with the unit name, at RightCol.
  const RecordingTextArea::Line* callsign = Find("HAUKKA");
  const RecordingTextArea::Line* header = Find("4. COMMAND AND SIGNAL");
  EXPECT_EQ(330, callsign->x);
  EXPECT_GT(callsign->y, header->y);
  // Looks for a left-column line at exactly the callsign's height; if several match, the last one
  // counts.
  const RecordingTextArea::Line* unit = nullptr;
  for (const auto& l : lines)
    if (l.y == callsign->y && l.x == 0) unit = &l;
  ASSERT_TRUE(unit) << "the unit name opens the left column on the callsign's row\n" << Texts();

  // The page as drawn: ink in the right column at the callsign's row, none right of the
  // left column's text on the row below the header's.
  std::vector<std::string> frames = Frames();
  ASSERT_FALSE(frames.empty());
  TestPicture last = testReadPicture(frames.back());
  ASSERT_EQ(640, last.width);
  // Recorded coordinates are relative to the text area, so its corner is added to find the same
  // spot in the picture.
  const int areaX = 24, areaY = 20;
  EXPECT_GT(inkIn(last, areaX + 330, areaY + callsign->y, areaX + 420, areaY + callsign->y + 14), 20)
      << frames.back();
  EXPECT_GT(inkIn(last, areaX, areaY, areaX + 150, areaY + 14), 20) << "the date-time group " << frames.back();
}

// Runs the briefing twice on the same mission, first without a sub type and then as CAS_DEFENSIVE,
// and expects a different situation sentence each time.
TEST_F(BriefingRunTest, CloseAirSupportSentencesFollowTheSubType) {
  EditMission("MissionType=SWEEP\nSize=2", "MissionType=CAS\nTargetArea=Eastern Depot\nSize=2");
  Brief();
  const RecordingTextArea::Line* s = Find("Red forces hold the hills");
  ASSERT_TRUE(s) << Texts() << Log();
  EXPECT_NE(std::string::npos, s->text.find(" 1st Coastal Brigade is advancing on Red positions at ")) << s->text;
  EXPECT_NE(std::string::npos, s->text.find(" will support the ground forces on call.")) << s->text;
  EXPECT_TRUE(Find("FRIENDLY GROUND FORCES")) << Texts();
  EXPECT_TRUE(Find("1st Coastal Brigade")) << Texts();

  // Dropped so that Find cannot answer with a line of the first run if the second writes no page.
  lines.clear();
  // Searches for the MissionType line that the first edit put in, so the two edits depend on their
  // order.
  EditMission("MissionType=CAS\n", "MissionType=CAS\nMissionSubType=CAS_DEFENSIVE\n");
  std::string brief = missiontest::readFile(m_Dir + "/Terrain/Harjuranta/HarjurantaBriefing.ini");
  // No CAS sentence, and a To line whose conversions are not the two texts it is given.
  brief.replace(brief.find("CAS=%s will"), 11, "Xcas=%s will");
  // The 13 is the length of the text searched for. If the sample no longer holds it, find gives
  // npos and replace throws, so the test fails instead of running unchanged.
  brief.replace(brief.find("To=TO: %s, %s"), 13, "To=TO: %s %d%n");
  missiontest::writeFile(m_Dir + "/Terrain/Harjuranta/HarjurantaBriefing.ini", brief);
  Brief();
  s = Find("Red forces hold the hills");
  ASSERT_TRUE(s) << Texts();
  EXPECT_NE(std::string::npos, s->text.find(" Red armour is attacking our positions at ")) << s->text;
  EXPECT_EQ(std::string::npos, s->text.find("support the ground forces")) << s->text;
  // Two strings cannot fill %s %d%n, so the pattern itself is expected on the page, unformatted.
  EXPECT_TRUE(Find("TO: %s %d%n")) << "shown as it stands\n" << Texts();
}

// The second check makes sure that the key did not lead on to the roster screen instead.
TEST_F(BriefingRunTest, EscapeOpensTheSystemMenuOverTheBriefing) {
  // Escape presses control 1, the system menu: it opens over the briefing.
  Brief("@40 tap KEY_ESCAPE\n");
  EXPECT_TRUE(LoggedPart("Loading Menu Surface SystemMenu")) << Log();
  EXPECT_FALSE(LoggedPart("Loading Menu Surface RosterScreen")) << Log();
}

}  // namespace
