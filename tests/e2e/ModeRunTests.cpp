// The real mission modes through the real program: a set-up screen prepares a generated
// single mission and flies it, then instant action is selected, its sortie flown, and its
// debrief keeps the score in the pilot folder. The screens are Modeprobe's (ModeProbeModule.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "KeshRun.h"
#include "TestPicture.h"
#include "shell/Switches.h"

namespace {

class ModeRunTest : public KeshRunTest {
 protected:
  void SetUp() override {
    KeshRunTest::SetUp();
    if (HasFatalFailure()) return;
    fs::copy_file(std::string(KESH_E2E_MODULE_DIR) + "/Modeprobe.so", m_Run + "/System/Modeprobe.so");
    // The player's options as shipped: instant action's aircraft and terrain.
    fs::copy_file(std::string(KESH_DATA_DIR) + "/Options.ini", m_Run + "/Options.ini",
                  fs::copy_options::overwrite_existing);
    std::string startup = Read("startup.ini");
    size_t at = startup.find("StartupScreen=MainScreen");
    ASSERT_NE(std::string::npos, at);
    startup.replace(at, 24, "StartupScreen=ProbeSweep");
    std::ofstream(m_Run + "/startup.ini", std::ios::binary) << startup;
    // After a flight the modes open the probe's debrief.
    std::string control = Read("Flight/MissionControl.ini");
    at = control.find("DeOrderspageName=DebriefScreen");
    ASSERT_NE(std::string::npos, at);
    control.replace(at, 30, "DeOrderspageName=ProbeDebrief");
    std::ofstream(m_Run + "/Flight/MissionControl.ini", std::ios::binary) << control;
    LimitFlightSteps();
  }
  // A screen of Modeprobe with a fly button at (100, 100) - (300, 150) and the given section.
  void WriteScreen(const std::string& name, const std::string& probe, const std::string& more = "") {
    std::ofstream(m_Run + "/Menu/" + name + ".ini", std::ios::binary)
        << "[" << name << "]\r\nBackgroundImage=MainBackground.bmp\r\nMenuCodeDLL=Modeprobe.dll\r\n"
        << "MenuItem001=Button\r\n[Button]\r\nMenuItemType=HOTSPOT\r\nPosition=100,100\r\nWidth=200\r\nHeight=50\r\n"
        << "DestinationMenu=ProbeQuickfight\r\n[Modeprobe]\r\n" << probe << more;
  }
  std::vector<std::string> Shots() {
    std::vector<std::string> shots;
    if (!fs::exists(m_Run + "/ScreenShots")) return shots;
    for (const auto& e : fs::directory_iterator(m_Run + "/ScreenShots")) shots.push_back(e.path().string());
    std::sort(shots.begin(), shots.end());
    return shots;
  }
};

int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Colours of a picture, sampled on a grid: a blank or one-colour frame has few.
int distinctColours(const std::string& path) {
  TestPicture p;
  if (!testReadPicture(path, &p)) return 0;
  std::set<uint32_t> seen;
  for (int y = 0; y < p.height; y += 4)
    for (int x = 0; x < p.width; x += 4) seen.insert(p.Colour(x, y));
  return static_cast<int>(seen.size());
}

TEST_F(ModeRunTest, ASweepFromASetUpScreenThenInstantActionWhoseDebriefKeepsTheScore) {
  WriteScreen("ProbeSweep",
              "Prepare=0\r\nAircraftType=Tiira\r\nMissionMap=Harjuranta\r\nYear=1972\r\nEnemyAir=2\r\n"
              "EnemyAirDefense=1\r\nItem001=FLY\r\n");
  WriteScreen("ProbeQuickfight", "MissionMode=Quickfight\r\nPrepare=0\r\nItem001=FLY\r\n");
  // The debrief hands on to instant action after the single mission and quits after it.
  WriteScreen("ProbeDebrief", "Debrief=1\r\nAutoMessageSolosortie=3,1\r\nAutoMessageQuickfight=0,2\r\n",
              "[Debrief]\r\nMaxHighScores=10\r\nHighScoresFile=HighScores.txt\r\nShowListSize=5\r\n");
  // Each phase's input counts from its own start: the fly button, the flight (a picture once
  // the fade-in is over, then Escape), the next set-up screen's button, the second flight.
  const std::string flight = "after flush\n@40 @1500ms tap KEY_S\n@80 @3000ms tap KEY_ESCAPE\n";
  std::ofstream(m_Run + "/input.txt") << "@5 mouse 200 125\n@10 click 200 125\n" << flight
                                      << "after flush\n@30 mouse 200 125\n@40 click 200 125\n" << flight
                                      << "after flush\n@400 @60000ms quit\n";
  // The instant action's pair flies a scripted sortie: without an objective to fail, the few
  // seconds flown keep the core's success and score.
  std::string sortie = Read("Flight/Quickfight.ini");
  const size_t own = sortie.find("MissionType=SWEEP", sortie.find("[AircraftMission001]"));
  ASSERT_NE(std::string::npos, own);
  sortie.replace(own, 17, "MissionType=SCRIPTED");
  std::ofstream(m_Run + "/Flight/Quickfight.ini", std::ios::binary) << sortie;
  m_Env = "KESH_INPUT_SCRIPT='" + m_Run + "/input.txt' ";
  m_Limit = 480;
  RunResult r = Run();
  const std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    std::ofstream(std::string(keep) + "/modes.txt") << debug;
    int n = 0;
    for (const std::string& shot : Shots())
      fs::copy_file(shot, std::string(keep) + "/modes-" + std::to_string(++n) + ".bmp",
                    fs::copy_options::overwrite_existing);
  }

  // The single mission: a sweep of the player's Tiira flight, generated with its opponents.
  const size_t prepared = debug.find("Modeprobe: prepared \"");
  ASSERT_NE(std::string::npos, prepared) << debug;
  int flights = 0, groups = 0, player = -1, type = -1;
  const size_t counts = debug.find("\": ", prepared);
  ASSERT_EQ(4, std::sscanf(debug.c_str() + counts, "\": %d flights, %d ground groups, player flight %d, mission type %d",
                           &flights, &groups, &player, &type))
      << debug.substr(prepared, 200);
  EXPECT_EQ(0, type) << "a sweep, not a fallback";
  EXPECT_EQ(0, player);
  EXPECT_GE(flights, 2) << "the player's flight and its opponents";
  const std::regex line(R"(Modeprobe: flight (\d+) type (\d+) side (\d+) size (\d+) aircraft (-?\d+) home (-?\d+) target (-?\d+) waypoints (\d+))");
  int listed = 0;
  std::set<int> sides;
  for (std::sregex_iterator m(debug.begin(), debug.begin() + debug.find("...single mission flight"), line), end; m != end;
       ++m) {
    ++listed;
    EXPECT_GE(std::stoi((*m)[4]), 1) << m->str();
    EXPECT_GE(std::stoi((*m)[5]), 0) << m->str();
    EXPECT_GE(std::stoi((*m)[6]), 0) << m->str();
    // Parked aircraft (scripted, 16) stand at their airfield without a route.
    if (std::stoi((*m)[2]) == 16) {
      EXPECT_EQ(0, std::stoi((*m)[8])) << m->str();
      continue;
    }
    EXPECT_GT(std::stoi((*m)[8]), 0) << m->str();
    sides.insert(std::stoi((*m)[3]));
  }
  EXPECT_EQ(flights, listed) << debug;
  EXPECT_GE(sides.size(), 2u) << "friends and enemies";
  // Flown: every flight listed as the flight began, the player's with its group object.
  const size_t flown = debug.find("...single mission flight 0 ");
  ASSERT_NE(std::string::npos, flown) << debug;
  EXPECT_EQ(flights, countOf(debug, "...single mission flight ")) << debug;
  int object = -1;
  const size_t objectAt = debug.find("group object ", flown);
  ASSERT_NE(std::string::npos, objectAt);
  EXPECT_EQ(1, std::sscanf(debug.c_str() + objectAt, "group object %d", &object));
  EXPECT_NE(-1, object) << debug.substr(flown, 200);

  // Then instant action: swapped in by its set-up screen, flown, and its debrief opened.
  const size_t swapped = debug.find("Modeprobe: init, mission mode Quickfight in force");
  ASSERT_NE(std::string::npos, swapped) << debug;
  EXPECT_LT(flown, swapped);
  EXPECT_EQ(2, countOf(debug, "...|Start Flight Loop")) << debug;
  const size_t debrief = debug.find("Modeprobe: debrief of Quickfight opened: 1, result ");
  ASSERT_NE(std::string::npos, debrief) << debug;
  EXPECT_LT(swapped, debrief);
  EXPECT_NE(std::string::npos, debug.find("Modeprobe: debrief closed", debrief)) << debug;
  // The sortie's 1000 (a success, no kills) kept in the pilot folder, the table's one line.
  EXPECT_NE(std::string::npos, debug.find("result 2, score 1000", debrief)) << debug;
  const std::string scores = Read("PilotData/HighScores.txt");
  EXPECT_TRUE(std::regex_match(scores, std::regex(R"([^|\r\n]*\|1000\r?\n)"))) << "\"" << scores << "\"\n" << debug;

  // Two pictures of each flight, none of them blank.
  const std::vector<std::string> shots = Shots();
  EXPECT_GE(shots.size(), 2u) << debug;
  for (const std::string& shot : shots) EXPECT_GT(distinctColours(shot), 20) << shot;
}


// The single mission's own debrief after a patrol flown by the real Solosortie: the page's title and
// rating are the debrief's texts (no define shown raw), every label stands on the row of its
// value, and no two texts of a column share a row.
TEST_F(ModeRunTest, TheSingleMissionsDebriefShowsItsTitleRatingAndEachLabelBesideItsValue) {
  // A patrol over the sample's radio station.
  WriteScreen("ProbeSweep",
              "Prepare=1\r\nAircraftType=Tiira\r\nMissionMap=Harjuranta\r\nYear=1972\r\nEnemyAir=1\r\n"
              "EnemyAirDefense=1\r\nItem001=FLY\r\n");
  fs::copy_file(std::string(KESH_RUN_DIR) + "/Flight/MissionControl.ini", m_Run + "/Flight/MissionControl.ini",
                fs::copy_options::overwrite_existing);
  std::ofstream(m_Run + "/input.txt") << "@5 mouse 200 125\n@10 click 200 125\n"
                                      << "after flush\n@40 @1000ms tap KEY_ESCAPE\n"
                                      << "after flush\n@5 mouse 630 10\n@60 quit\n";
  m_Env = "KESH_INPUT_SCRIPT='" + m_Run + "/input.txt' KESH_DSP_DUMP='" + m_Run + "/dump' ";
  RunResult r = Run();
  const std::string debug = Read("debug.txt");
  EXPECT_EQ(0, r.exitCode) << r.output;
  EXPECT_NE(std::string::npos, debug.find("Modeprobe: flight 0 type 1 side ")) << "a CAP, not a fallback\n" << debug;
  EXPECT_NE(std::string::npos, debug.find("...single mission flight 0 ")) << "flown\n" << debug;
  ASSERT_TRUE(fs::is_directory(m_Run + "/dump")) << debug;
  std::vector<std::string> lists;
  for (const auto& e : fs::directory_iterator(m_Run + "/dump"))
    if (e.path().extension() == ".txt") lists.push_back(e.path().string());
  std::sort(lists.begin(), lists.end());
  std::string page, picture;
  for (auto it = lists.rbegin(); it != lists.rend() && page.empty(); ++it) {
    std::ifstream in(*it);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find("PAINTED \"Mission time\"") == std::string::npos) continue;
    page = text.str();
    picture = it->substr(0, it->size() - 4) + ".bmp";
  }
  ASSERT_FALSE(page.empty()) << "the debrief's result page\n" << debug;
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    std::ofstream(std::string(keep) + "/debrief.txt") << page;
    fs::copy_file(picture, std::string(keep) + "/debrief.bmp", fs::copy_options::overwrite_existing);
  }
  EXPECT_NE(std::string::npos, page.find("\"Debriefing\"")) << page;
  EXPECT_EQ(std::string::npos, page.find("Instant Action")) << page;
  EXPECT_EQ(std::string::npos, page.find("TXT_")) << page;

  // The text area's texts: labels at x 0, values at the right column (300), each row once.
  const size_t area = page.rfind("SURFACE ", page.find("PAINTED \"Mission time\""));
  int areaX = 0, areaY = 0;
  ASSERT_EQ(2, std::sscanf(page.c_str() + page.find("\" ", area) + 2, "%d,%d", &areaX, &areaY)) << page;
  std::map<int, std::map<int, std::string>> columns;  // x -> y -> text
  std::istringstream lines(page.substr(area, page.find("\nSURFACE", area + 1) - area));
  std::string line;
  std::getline(lines, line);
  const std::regex painted(R"re(  PAINTED "(.*)" (-?\d+),(-?\d+))re");
  for (std::smatch m; std::getline(lines, line);) {
    if (!std::regex_match(line, m, painted)) break;
    const int x = std::stoi(m[2]), y = std::stoi(m[3]);
    EXPECT_EQ(0u, columns[x].count(y)) << "two texts on one row: " << line << "\n" << page;
    columns[x][y] = m[1];
  }
  ASSERT_EQ(2u, columns.size()) << page;
  const auto& labels = columns.begin()->second;
  const auto& values = columns.rbegin()->second;
  EXPECT_EQ(300, columns.rbegin()->first - columns.begin()->first);
  for (const char* label : {"Mission", "Mission time", "Result", "Rating", "Score", "Remarks"}) {
    int row = -1;
    for (const auto& [y, text] : labels)
      if (text == label) row = y;
    EXPECT_NE(-1, row) << label << "\n" << page;
    EXPECT_EQ(1u, values.count(row)) << label << " has its value beside it\n" << page;
  }
  EXPECT_EQ("Tiira light fighter", values.begin()->second.substr(0, 19)) << "the mission's name first";
  std::set<std::string> ratings{"Poor", "Fair", "Well flown", "Outstanding"};
  for (const auto& [y, text] : labels)
    if (text == "Rating") {
      EXPECT_EQ(1u, ratings.count(values.at(y))) << values.at(y);
    }

  // The picture: each band of text rows in the label column has text beside it.
  TestPicture shot;
  ASSERT_TRUE(testReadPicture(picture, &shot)) << picture;
  auto ink = [&](int x0, int x1, int y) {
    for (int x = x0; x < x1 && x < shot.width; ++x) {
      const uint8_t* c = shot.At(x, y);
      if (c[0] > 190 && c[1] > 190 && c[2] > 180) return true;
    }
    return false;
  };
  int bands = 0, besides = 0;
  for (int y = areaY; y < areaY + 340 && y < shot.height;) {
    if (!ink(areaX, areaX + 280, y)) {
      ++y;
      continue;
    }
    // A band goes on over gaps of up to two rows (a descender's own).
    bool beside = false;
    for (int gap = 0; y < areaY + 340 && gap < 3; ++y) {
      gap = ink(areaX, areaX + 280, y) ? 0 : gap + 1;
      beside = beside || ink(areaX + 300, areaX + 590, y);
    }
    ++bands;
    besides += beside;
  }
  EXPECT_EQ(6, bands) << "the six labels' rows, " << picture;
  EXPECT_EQ(bands, besides) << picture;
}

}  // namespace
