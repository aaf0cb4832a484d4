// The road of one saved mission in Kesh itself, headless and scripted: from the main menu a new
// pilot on the pilot record screen, then the single mission's saved-mission page, the gun run
// picked from its list, start, the base screen, the hangar, the briefing and back, fly; in the
// flight the guns on the keyboard with the stick centred, then a scripted joystick that rolls
// the jet and fires on its trigger; Escape; the debrief's three pages, continue, the main menu
// and the pilot records again. The runway variant is ended on the runway. Click points come
// from the run tree's screen definitions; the flight's frames are paced, so frame n falls at one
// flight time and the burst comes down on the column on any machine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "MenuScript.h"
#include "TestPicture.h"
#include "shell/Switches.h"

namespace {

class SavedMissionRoadTest : public MenuRoadTest {
 protected:
  void SetUp() override {
    MenuRoadTest::SetUp();
    if (HasFatalFailure()) return;
    LimitFlightSteps();
    // The shipped missions and control map: the run tree keeps a player's own copies of those.
    for (const char* f : {"Missions/Gunrun.MSN", "Missions/GunrunRunway.MSN", "Controls/Default.ini"})
      fs::copy_file(std::string(KESH_DATA_DIR) + "/" + f, m_Run + "/" + f, fs::copy_options::overwrite_existing);
    // The saved-mission list holds the two gun runs alone, so that their rows stay the first two
    // whatever other missions the sample data ships.
    for (const auto& e : fs::directory_iterator(m_Run + "/Missions")) {
      const std::string stem = e.path().stem().string();
      if (stem != "Gunrun" && stem != "GunrunRunway") fs::remove(e.path());
    }
    // Flightlog writes the player's jet frame by frame into flightlog.csv of the run folder.
    std::string startup = Read("startup.ini");
    size_t at = startup.find("ExporterDLL=");
    ASSERT_NE(std::string::npos, at);
    startup.insert(at + 12, "Flightlog.dll");
    std::ofstream(m_Run + "/startup.ini", std::ios::binary) << startup;
  }
  void TearDown() override {
    if (const char* keep = switchText(KeshSwitch::E2eKeepDir); keep && *keep) {
      const std::string to = std::string(keep) + "/saved-" + m_Case;
      fs::create_directories(to);
      for (const char* f : {"debug.txt", "effects.txt", "flightlog.csv", "input.txt"})
        if (fs::exists(m_Run + "/" + f)) fs::copy_file(m_Run + "/" + f, to + "/" + f, fs::copy_options::overwrite_existing);
      for (const char* folder : {"dump", "ScreenShots"})
        if (fs::is_directory(m_Run + "/" + folder))
          fs::copy(m_Run + "/" + folder, to + "/" + folder,
                   fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    KeshRunTest::TearDown();
  }
  // The flight's input is paced, seeded and traced: the particle system's calls (where rounds
  // and hits land) to effects.txt.
  int RunPaced(const std::string& script) {
    return Run(script, "KESH_E2E_PACE=1 KESH_RANDOM_SEED=7 KESH_PTS_TRACE='" + m_Run + "/effects.txt' ");
  }

  // From the main menu: the pilot records, a new pilot "eino aho" called "haukka", done (back to
  // the main menu), the single mission's saved-mission page, the list's row `row`, start; the
  // base screen, the hangar, the briefing, back to the hangar, fly.
  std::string MenusToTheFlight(int row) {
    Definitions d(m_Run + "/Menu/Screenframe.ini");
    const Point saved = origin(d, "SoloSavedPage");
    Point pick = firstRow(d, "SoloMissionList", saved);
    pick.y += row * kListRowHeight;
    Script s(20);
    // The joystick's throttle back at idle, where the keyboard's throttle starts: with a stick
    // plugged in, its throttle lever sets the engine.
    newPilot(s.Line("axis 2 2 10000", 0).Click(button(d, "MainPilotRecords"), 40), d, "aho", "eino", "haukka")
        .Click(button(d, "MainSingleMission"), 40)
        .Click(button(d, "SoloSavedTab"), 30)
        .Click(field(d, "SoloMissionList", saved), 15)
        .Click(pick, 30)
        .Click(button(d, "SoloStart"), 60)
        // The base screen types on the clock; a click moves on to the hangar.
        .ClickNotBefore({320, 240}, 4000, 60)
        .ClickNotBefore(button(d, "HangarBriefing"), 4500, 60)
        .ClickNotBefore(button(d, "BriefingBack"), 5000, 60)
        .ClickNotBefore(button(d, "HangarFly"), 5500, 10);
    return s.Text();
  }
  // After the flight: the debrief's statistics and events, its summary, continue (the record
  // keeps the mission; the single mission's set-up screen follows, over the main menu), back to
  // the main menu, the pilot records; quit.
  std::string DebriefToThePilotRecords() {
    Definitions d(m_Run + "/Menu/Screenframe.ini");
    Script s(30);
    s.Click(button(d, "DebriefStatsTab"), 30)
        .Click(button(d, "DebriefEventsTab"), 30)
        .Click(button(d, "DebriefSummaryTab"), 30)
        .Click(button(d, "DebriefContinue"), 40)
        .Click(button(d, "SoloBack"), 40)
        .Click(button(d, "MainPilotRecords"), 40)
        .Line("quit");
    return "after flush\n" + s.Text();
  }

  // The screens the debug output loaded, in order, from `from` on: "" when all were, else the
  // first one missing.
  std::string MissingScreen(const std::string& debug, const std::vector<std::string>& screens, size_t from = 0) {
    for (const std::string& screen : screens) {
      size_t next = debug.find("Loading Menu Surface " + screen + "...", from);
      if (next == std::string::npos) return screen;
      from = next + 1;
    }
    return "";
  }
  // The pilot folder as the Python reader of the career-file layout reads it.
  std::string ReadPilots() {
    std::string command = std::string(KESH_PYTHON) + " " + KESH_PILOT_READER + " '" + m_Run + "/PilotData' '" + m_Run +
                          "/PilotData/PilotList.ini' stats";
    FILE* pipe = popen(command.c_str(), "r");
    std::string pilots;
    char line[512];
    while (pipe && fgets(line, sizeof line, pipe)) pilots += line;
    EXPECT_EQ(0, pipe ? pclose(pipe) : -1);
    return pilots;
  }

  // A drop-down's rows, one under the other (PilotListStyle's font and spacing).
  static constexpr int kListRowHeight = 19;
  std::string m_Case = "road";
};


// A screen dump's picture beside its text list.
TestPicture pictureOf(const std::string& list) {
  TestPicture p;
  testReadPicture(list.substr(0, list.size() - 4) + ".bmp", &p);
  return p;
}
int countPixels(const TestPicture& p, int x0, int x1, int y0, int y1, bool (*wanted)(const uint8_t*)) {
  int n = 0;
  for (int y = y0; y < y1 && y < p.height; ++y)
    for (int x = x0; x < x1 && x < p.width; ++x) n += wanted(p.At(x, y));
  return n;
}
bool isSky(const uint8_t* c) { return c[2] > 80 && c[2] > c[0] + 40; }
bool isWhite(const uint8_t* c) { return c[0] > 220 && c[1] > 220 && c[2] > 200; }
bool isHudGreen(const uint8_t* c) { return c[1] > 150 && c[1] > c[0] + 60 && c[1] > c[2] + 60; }
bool isLightGrey(const uint8_t* c) {
  return std::abs(c[0] - c[2]) < 25 && std::abs(c[1] - c[2]) < 25 && c[0] > 180;
}
// The plain scenery's orange-brown sky, where the main menu has its darker band and buttons.
bool isScenery(const uint8_t* c) { return c[0] > 120 && c[0] > c[2] + 40; }

TEST_F(SavedMissionRoadTest, ANewPilotFliesTheGunRunFromTheSavedMissionPageToTheDebriefAndHisRecord) {
  // The flight, its frames counted from its first: a chase picture, the burst on the Space bar
  // with the stick centred (frames 75 to 100, about 3 s in) and a picture in it, the cockpit and
  // its picture; then the joystick: the stick to the right for half a second and back, a
  // picture, and a burst on its trigger; Escape.
  const std::string flight =
      "after flush\n"
      "@5 tap KEY_F2\n@60 tap KEY_S\n@75 key KEY_SPACE down\n@92 tap KEY_S\n@100 key KEY_SPACE up\n"
      "@160 tap KEY_F1\n@175 tap KEY_S\n"
      "@200 axis 2 0 6000\n@212 axis 2 0 0\n@240 tap KEY_S\n"
      "@250 key JOY1_BUTTON1 down\n@262 key JOY1_BUTTON1 up\n@300 tap KEY_ESCAPE\n";
  EXPECT_EQ(0, RunPaced(MenusToTheFlight(0) + flight + DebriefToThePilotRecords())) << m_Output;
  const std::string debug = Read("debug.txt");
  EXPECT_EQ("", MissingScreen(debug, {"MainScreen", "PilotRecordScreen", "Recruitdialog", "MainScreen",
                                      "SingleMissionScreen", "BaseScreen", "HangarScreen", "BriefingScreen",
                                      "HangarScreen", "DebriefScreen", "SingleMissionScreen", "MainScreen",
                                      "PilotRecordScreen"}))
      << debug;
  EXPECT_NE(std::string::npos, debug.find("End Flight Loop, ExitCode=1")) << "Escape ended the flight";

  // The screens by their text lists: the new pilot typed into the popup at its place; the saved
  // mission's page with the missions listed and the gun run's header; the hangar's summary; the
  // briefing; the debrief's three pages with the column's trucks hit and destroyed.
  struct Shown {
    const char* what;
    std::vector<std::string> texts;
  };
  const Shown shown[] = {
      {"the popup", {"SURFACE \"PopupPanel.bmp\" 170,140 ", "PAINTED \"haukka\" 3,3"}},
      {"the mission list", {"PAINTED \"Gunrun\" 2,1", "PAINTED \"GunrunRunway\" 2,20"}},
      {"the gun run's header",
       {"PAINTED \"Gunrun\" 2,12", "TEXT \"Tiira light fighter\" 220,160 ", "TEXT \"June 15, 1972\" 220,130 ",
        "TEXT \"Armed Reconnaissance\" 220,190 ", "TEXT \"Harjuranta Coast\" 220,220 ",
        "TEXT \"This mission comes with a summary.\""}},
      {"the hangar",
       {"TEXT \"Gunrun\" 24,24 ", "PAINTED \"Fly an armed reconnaissance near Harjula.  Strafe the enemy vehicles",
        "PAINTED \"2 Tiira light fighter\" 200,", "PAINTED \"HAUKKA\" 200,"}},
      {"the briefing",
       {"PAINTED \"TO: TIIRA LIGHT FIGHTER, ", "PAINTED \"MISSION NUMBER 72-3\"",
        "PAINTED \"Fly an armed reconnaissance near Harjula.  Strafe the enemy vehicles"}},
      {"the results", {"TEXT \"Debriefing\" 24,24 ", "PAINTED \"Gunrun\" 300,0",
                       "PAINTED \"Fly an armed reconnaissance near Harjula.\" 300,16",
                       "PAINTED \"2 aircraft of the target flight were\" 300,", "PAINTED \"Well flown\" 300,",
                       "PAINTED \"1100\" 300,"}},
      {"the statistics", {"TEXT \"WEAPON STATISTICS\" 24,24 ", "PAINTED \"2Lt aho\" 0,16", "PAINTED \"Kanuuna30\" 110,16",
                          "PAINTED \"30\" 330,16", "PAINTED \"2\" 560,32"}},
      {"the events", {"TEXT \"EVENT LOG\" 24,24 ", "PAINTED \"2Lt aho fired 20 rounds of Kanuuna30\" 80,0",
                      "PAINTED \"2Lt aho hit Kuormuri field truck with Kanuuna30\" 80,16",
                      "PAINTED \"2Lt aho destroyed Kuormuri field truck\" 80,",
                      "PAINTED \"2Lt aho fired 10 rounds of Kanuuna30\" 80,"}},
  };
  std::vector<std::string> lists;
  for (const std::string& path : Lists()) lists.push_back(readAll(path));
  for (const Shown& s : shown) {
    bool found = false;
    for (const std::string& list : lists) {
      bool all = true;
      for (const std::string& t : s.texts) all = all && list.find(t) != std::string::npos;
      found = found || all;
    }
    EXPECT_TRUE(found) << s.what;
  }
  // The hits the statistics count: at least 2 of the 30 rounds (the table's hits column).
  const std::string stats = LastListWith({"TEXT \"WEAPON STATISTICS\" 24,24 "});
  int hits = 0;
  const size_t hitsAt = stats.find("\" 400,16");
  ASSERT_NE(std::string::npos, hitsAt) << stats;
  hits = std::atoi(stats.c_str() + stats.rfind('"', hitsAt - 1) + 1);
  EXPECT_GE(hits, 2) << stats;

  // The pixels: the popup's panel over the record screen at its place, not beside it; past the
  // main menu the screens stand on the plain scenery.
  {
    const std::string popup = LastListPathWith({"SURFACE \"PopupPanel.bmp\" 170,140 "});
    ASSERT_FALSE(popup.empty());
    const TestPicture p = pictureOf(popup);
    ASSERT_EQ(640, p.width) << popup;
    EXPECT_FALSE(isScenery(p.At(180, 150))) << "the panel inside its place";
  }
  for (const char* text : {"TEXT \"Armed Reconnaissance\" 220,190 ", "TEXT \"Gunrun\" 24,24 ",
                           "PAINTED \"TO: TIIRA LIGHT FIGHTER, ", "TEXT \"EVENT LOG\" 24,24 "}) {
    const std::string list = LastListPathWith({text});
    ASSERT_FALSE(list.empty()) << text;
    EXPECT_EQ(0u, readAll(list).find("IMAGE \"ScreenBackground.bmp\" 0,0 ")) << list;
    const TestPicture p = pictureOf(list);
    ASSERT_EQ(640, p.width) << list;
    EXPECT_TRUE(isScenery(p.At(70, 310))) << text << ": the main menu has a button's face there";
  }

  // The flight's pictures: the chase view from behind, the jet over the land under the sky; in
  // the burst the tracers ahead of it, toward the column, which the picture before lacks; the
  // cockpit with the HUD's green symbols; after the roll to the right the horizon tilted: sky in
  // the lower left, land in the upper right, where the level cockpit had them the other way.
  std::vector<TestPicture> shots(4);
  for (int i = 0; i < 4; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/ScreenShots/Shot%03d.bmp", i + 1);
    ASSERT_TRUE(testReadPicture(m_Run + name, &shots[size_t(i)])) << name;
    ASSERT_EQ(640, shots[size_t(i)].width) << name;
  }
  const TestPicture &chase = shots[0], &burst = shots[1], &cockpit = shots[2], &rolled = shots[3];
  for (int x : {5, 320, 634}) {
    EXPECT_TRUE(isSky(chase.At(x, 20))) << x;
    EXPECT_FALSE(isSky(chase.At(x, 470))) << x;
  }
  EXPECT_GT(countPixels(chase, 280, 360, 215, 265, isLightGrey), 40) << "the jet in the middle";
  EXPECT_EQ(0, countPixels(chase, 290, 350, 150, 212, isWhite)) << "no tracers before the burst";
  EXPECT_GT(countPixels(burst, 290, 350, 150, 212, isWhite), 4) << "tracers ahead of the jet in the burst";
  EXPECT_GT(countPixels(cockpit, 220, 420, 150, 340, isHudGreen), 500) << "the HUD";
  EXPECT_TRUE(isSky(cockpit.At(600, 150)) && !isSky(cockpit.At(40, 300))) << "level";
  EXPECT_TRUE(!isSky(rolled.At(600, 150)) && isSky(rolled.At(40, 300))) << "banked right";

  // The rounds: the Space bar's burst and the trigger's, both from the player's jet (the
  // muzzle flashes), and hits on the column where the trucks stand (the hit effects).
  const std::vector<Effect> effects = effectsStarted(Read("effects.txt"));
  int keyboardRounds = 0, triggerRounds = 0, hitsOnTheColumn = 0;
  for (const Effect& e : effects) {
    if (e.name == "MuzzleFlash") (e.t < 6 ? keyboardRounds : triggerRounds) += 1;
    // Within 50 m of the middle truck (the mission file puts the column at 19620, 30998, 40 m a truck).
    if (e.name == "Explosion" && std::hypot(e.x - 19659.4, e.y - 30991.1) < 50) ++hitsOnTheColumn;
  }
  EXPECT_EQ(20, keyboardRounds) << "frames 75 to 100 of the Space bar";
  EXPECT_EQ(10, triggerRounds) << "frames 250 to 262 of the joystick's trigger";
  EXPECT_GE(hitsOnTheColumn, 2);

  // Flightlog's file (the player's jet every tenth of a second): level and heading east until
  // the joystick's roll, which begins only as the stick moves at frame 200 (x 17500 or so, well
  // past where the jet fired); then banked right and turned right.
  std::istringstream csv(Read("flightlog.csv"));
  std::string row;
  std::getline(csv, row);
  ASSERT_EQ("time,object,x,y,z,vx,vy,vz,pitch,heading,roll", row);
  struct Logged {
    double x, heading, roll;
  };
  std::vector<Logged> log;
  for (; std::getline(csv, row);) {
    double v[11];
    int id;
    if (std::sscanf(row.c_str(), "%lf,%d,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &v[0], &id, &v[2], &v[3], &v[4], &v[5], &v[6],
                    &v[7], &v[8], &v[9], &v[10]) == 11)
      log.push_back({v[2], v[9], v[10]});
  }
  size_t rolling = 0;
  while (rolling < log.size() && log[rolling].roll < 0.03) ++rolling;
  ASSERT_LT(rolling, log.size()) << "never banked\n" << Read("flightlog.csv");
  EXPECT_GT(log[rolling].x, 17450) << "rolling before the joystick moved";
  EXPECT_GT(log.back().roll, 0.2) << "banked right";
  for (size_t i = 0; i < rolling; ++i) {
    EXPECT_LT(std::fabs(log[i].roll), 0.05) << "wings level, row " << i;
    EXPECT_NEAR(M_PI / 2, log[i].heading, 0.02) << "heading east, row " << i;
  }
  EXPECT_GT(log.back().heading, M_PI / 2 + 0.02) << "turned right";

  // The pilot folder as the Python reader reads it: the new pilot current, his one mission flown
  // and won, its score and the two trucks.
  const std::string pilots = ReadPilots();
  // (Pilot001 is the default pilot the record screen made on its first opening.)
  for (const char* text : {"current 2\n", "Pilot002 2 Pilot002.plt eino aho\n", " 1100 |aho|eino|haukka|",
                           "Pilot002.plt career 1100 missions 1 successes 1 time 0:00:1", " ground 2 lost 0 ",
                           "aircraft Tiira\n"})
    EXPECT_NE(std::string::npos, pilots.find(text)) << text << "\n" << pilots;
  // Every menu screen it showed reads.
  EXPECT_EQ("", unreadableFrames(m_Run + "/dump"));
}

// The runway variant, the list's second mission: the pair lined up on Harjuranta Field's runway;
// Escape ends the flight while the jet still stands there. The debrief says so: a few seconds
// flown, the column untouched, nothing fired, and the result below success.
TEST_F(SavedMissionRoadTest, TheRunwayVariantEndedOnTheRunwayIsDebriefedAsSuch) {
  m_Case = "runway";
  const std::string flight = "after flush\n@40 tap KEY_S\n@80 tap KEY_ESCAPE\n";
  EXPECT_EQ(0, RunPaced(MenusToTheFlight(1) + flight + DebriefToThePilotRecords())) << m_Output;
  const std::string debug = Read("debug.txt");
  EXPECT_EQ("", MissingScreen(debug, {"SingleMissionScreen", "BaseScreen", "HangarScreen", "DebriefScreen"})) << debug;
  EXPECT_FALSE(LastListWith({"PAINTED \"GunrunRunway\" 2,12", "TEXT \"Tiira light fighter\" 220,160 "}).empty())
      << "the runway variant picked";
  // Where the flight ended: Flightlog's last line, the jet standing on the runway's west end at
  // the field's 55 m (its wheels under it).
  const std::string log = Read("flightlog.csv");
  const std::string last = log.substr(log.rfind('\n', log.size() - 2) + 1);
  double t, x, y, z, vx, vy, vz;
  int id;
  ASSERT_EQ(8, std::sscanf(last.c_str(), "%lf,%d,%lf,%lf,%lf,%lf,%lf,%lf", &t, &id, &x, &y, &z, &vx, &vy, &vz)) << log;
  EXPECT_TRUE(x > 22000 && x < 26000 && std::fabs(y - 20000) < 30) << last;
  EXPECT_NEAR(56, z, 3) << last;
  EXPECT_LT(std::hypot(vx, vy), 1) << last;
  // The debrief: seconds flown, the objective undecided and the column untouched, a poor rating
  // and no score; nothing fired by either pilot; an empty event log.
  for (const char* text : {"PAINTED \"GunrunRunway\" 300,0", "PAINTED \"Not yet decided: The target flight lost no\" 300,",
                           "PAINTED \"Poor\" 300,", "PAINTED \"0\" 300,"})
    EXPECT_FALSE(LastListWith({"TEXT \"Debriefing\" 24,24 ", text}).empty()) << text;
  const std::string stats = LastListWith({"TEXT \"WEAPON STATISTICS\" 24,24 "});
  EXPECT_NE(std::string::npos, stats.find("PAINTED \"2Lt aho\" 0,16\n  PAINTED \"No weapons used\" 110,16")) << stats;
  const std::string events = LastListWith({"TEXT \"EVENT LOG\" 24,24 "});
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(std::string::npos, events.find("PAINTED")) << events;
  const std::string pilots = ReadPilots();
  EXPECT_NE(std::string::npos, pilots.find("Pilot002.plt career 0 missions 1 successes 0 ")) << pilots;
  // Every menu screen it showed reads.
  EXPECT_EQ("", unreadableFrames(m_Run + "/dump"));
}

}  // namespace
