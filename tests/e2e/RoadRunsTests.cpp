// The road's other runs in Kesh itself, headless and scripted from the main menu: instant action
// flown twice into the high-score list, a generated mission repeated from one seed, an ejection
// and its debrief, a sortie without a player flight, the options' scenery, the player's files
// missing and the window closed anywhere. Click points come from the run tree's definitions.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "KeshRun.h"
#include "MenuScript.h"
#include "TestPicture.h"

namespace {

class RoadRunTest : public MenuRoadTest {
 protected:
  void SetUp() override {
    MenuRoadTest::SetUp();
    if (HasFatalFailure()) return;
    m_Frame = std::make_unique<Definitions>(m_Run + "/Menu/Screenframe.ini");
  }
  void TearDown() override {
    if (const char* keep = std::getenv("KESH_E2E_KEEP_DIR"); keep && *keep) {
      const std::string to = std::string(keep) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
      fs::create_directories(to);
      for (const char* name : {"debug.txt", "input.txt", "dump", "PilotData"})
        if (fs::exists(m_Run + "/" + name))
          fs::copy(m_Run + "/" + name, to + "/" + name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    KeshRunTest::TearDown();
  }
  const Definitions& D() const { return *m_Frame; }
  Point Main(const std::string& item) const { return button(D(), item); }

  // What Python prints for the program, run with the run folder as its argument.
  std::string Python(const std::string& program) {
    std::ofstream(m_Run + "/reader.py") << program;
    std::string command = std::string(KESH_PYTHON) + " '" + m_Run + "/reader.py' '" + m_Run + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char line[512];
    while (pipe && fgets(line, sizeof line, pipe)) out += line;
    if (pipe) pclose(pipe);
    return out;
  }

  // The instant-action sortie flies without an objective to fail: the few seconds flown keep
  // the core's success and its score.
  void ScriptedSortie() {
    std::string sortie = Read("Flight/Quickfight.ini");
    const size_t own = sortie.find("MissionType=SWEEP", sortie.find("[AircraftMission001]"));
    ASSERT_NE(std::string::npos, own);
    sortie.replace(own, 17, "MissionType=SCRIPTED");
    std::ofstream(m_Run + "/Flight/Quickfight.ini", std::ios::binary) << sortie;
  }

  std::unique_ptr<Definitions> m_Frame;
};

int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The program's end after `from` in its debug output: the menus and the core shut down in turn.
void expectCleanEnd(const std::string& debug, size_t from = 0) {
  size_t p = from;
  for (const char* line : {"Screenframe DLL Deinitialized...", "Interface Manager deinitialized..."}) {
    size_t next = debug.find(line, p);
    EXPECT_NE(std::string::npos, next) << line << "\n" << debug.substr(from);
    if (next != std::string::npos) p = next;
  }
}

// Instant action twice for one pilot: both sorties' scores enter the high-score list in the
// pilot folder, each under the pilot's name, and the second debrief shows both.
TEST_F(RoadRunTest, InstantActionTwiceEntersTwoHighScoresForThePilot) {
  ScriptedSortie();
  LimitFlightSteps();
  Script first(20);
  first.Click(Main("MainInstantAction"), 60).Click(button(D(), "HangarFly"), 10);
  Script again(30);
  again.Click(button(D(), "DebriefDone"), 60).Click(Main("MainInstantAction"), 60).Click(button(D(), "HangarFly"), 10);
  const std::string flight = "after flush\n@60 tap KEY_ESCAPE\n";
  const std::string script = first.Text() + flight + "after flush\n" + again.Text() + flight +
                             "after flush\n@60 quit\n";
  EXPECT_EQ(0, Run(script)) << m_Output;
  const std::string debug = Read("debug.txt");
  EXPECT_EQ(2, countOf(debug, "End Flight Loop, ExitCode=1")) << debug;
  expectCleanEnd(debug, debug.rfind("End Flight Loop"));

  // The file as its layout has it: "name|score" a line, best first; read by Python alone.
  const std::string table = Python(
      "import sys, struct, configparser, os\n"
      "run = sys.argv[1]\n"
      "rows = [l.rstrip('\\n').split('|') for l in open(run + '/PilotData/HighScores.txt', encoding='latin-1')]\n"
      "ini = configparser.ConfigParser(interpolation=None)\n"
      "ini.read(run + '/PilotData/PilotList.ini', encoding='latin-1')\n"
      "cur = ini.get('CurrentPilot', 'PilotID')\n"
      "name = [ini[s]['Filename'] for s in ini.sections() if s != 'CurrentPilot' and ini[s].get('PilotID') == cur][0]\n"
      "plt = open(run + '/PilotData/' + name, 'rb').read()\n"
      "text = lambda o: plt[o:o + 64].split(b'\\0')[0].decode('latin-1')\n"
      "missions = struct.unpack_from('<h', plt, 340)[0]\n"
      "print(len(rows), 'rows')\n"
      "for r in rows: print(len(r), r[0] == text(272) + ' ' + text(208), int(r[1]))\n"
      "print('callsign', text(80), 'missions', missions)\n");
  EXPECT_TRUE(std::regex_search(table, std::regex("^2 rows\n2 True 1000\n2 True 1000\n"))) << table;

  // The second debrief's list: its two places hold the score and the pilot's name.
  const std::string page = LastListWith({"PAINTED \"High scores\""});
  ASSERT_FALSE(page.empty()) << debug;
  EXPECT_GE(countOf(page, "PAINTED \"1000\""), 3) << "the sortie's score and two places\n" << page;
}


// The road to the hangar of a generated single mission from the main menu: the set-up screen's
// defaults (the sample jet), start, the base screen, which moves on by a click or by itself.
Script toTheHangar(const Definitions& d) {
  Script s(20);
  s.Click(button(d, "MainSingleMission"), 60).Click(button(d, "SoloStart"), 60).ClickNotBefore({320, 240}, 8000, 60);
  return s;
}

// Ctrl+E in flight: the pilot ejects, the flight ends on its own a few seconds on, the debrief's
// result page tells of the pilot and the losses, and its Continue keeps the mission in the record.
TEST_F(RoadRunTest, AnEjectionEndsTheFlightAndTheDebriefAndTheRecordKeepIt) {
  LimitFlightSteps();
  Script road = toTheHangar(D());
  road.ClickNotBefore(button(D(), "HangarFly"), 8500, 10);
  // The flight has no quit of its own: only the ejection ends it (a run that hangs meets the limit).
  m_Limit = 300;
  const std::string script = road.Text() +
                             "after flush\n@60 key KEY_LCTRL down\n@62 tap KEY_E\n@66 key KEY_LCTRL up\n"
                             "after flush\n@60 mouse 560 30\n@64 click 560 30\n@200 quit\n";
  EXPECT_EQ(0, Run(script, "KESH_RANDOM_SEED=5 ")) << m_Output;
  const std::string debug = Read("debug.txt");
  const size_t end = debug.find("End Flight Loop, ExitCode=1");
  ASSERT_NE(std::string::npos, end) << "the ejection ended the flight\n" << debug;
  EXPECT_GT(debug.find("quit (line"), end) << "no quit ended the flight\n" << debug;
  size_t p = end;
  for (const char* screen : {"DebriefScreen", "SingleMissionScreen"}) {
    size_t next = debug.find(std::string("Loading Menu Surface ") + screen + "...", p);
    ASSERT_NE(std::string::npos, next) << screen << " after the flight\n" << debug.substr(end);
    p = next;
  }
  const std::string page = LastListWith({"PAINTED \"Mission time\""});
  ASSERT_FALSE(page.empty()) << debug;
  if (const char* keep = std::getenv("KESH_E2E_KEEP_DIR"); keep && *keep)
    std::ofstream(std::string(keep) + "/eject.txt") << page;
  const std::string record = Python(
      "import sys, struct, configparser\n"
      "run = sys.argv[1]\n"
      "ini = configparser.ConfigParser(interpolation=None)\n"
      "ini.read(run + '/PilotData/PilotList.ini', encoding='latin-1')\n"
      "cur = ini.get('CurrentPilot', 'PilotID')\n"
      "name = [ini[s]['Filename'] for s in ini.sections() if s != 'CurrentPilot' and ini[s].get('PilotID') == cur][0]\n"
      "plt = open(run + '/PilotData/' + name, 'rb').read()\n"
      "missions, wins = struct.unpack_from('<hh', plt, 340)\n"
      "lost = struct.unpack_from('<h', plt, 358)[0]\n"
      "print('missions', missions, 'lost', lost)\n");
  int missions = -1, lost = -1;
  ASSERT_EQ(2, std::sscanf(record.c_str(), "missions %d lost %d", &missions, &lost)) << record;
  EXPECT_EQ(1, missions) << record;
  // The bail-out's outcome is drawn by where it happened: over the own side mostly back safe,
  // which the debrief leaves without a remark; any other outcome it names, and the record
  // counts the pilot as not returned.
  const std::regex remark("was wounded|bailed out");
  EXPECT_EQ(lost == 1, std::regex_search(page, remark)) << record << page;
  EXPECT_EQ(lost == 0, page.find("PAINTED \"No remarks.\"") != std::string::npos) << record << page;
}

// One seed, one mission: two runs of the set-up screen under KESH_RANDOM_SEED generate the same
// mission, so the briefing reads the same to the last text.
TEST_F(RoadRunTest, AGeneratedMissionRepeatsItsBriefingUnderOneSeed) {
  Script road = toTheHangar(D());
  road.ClickNotBefore(button(D(), "HangarBriefing"), 8500, 60).Line("@11000ms quit");
  std::vector<std::string> briefings;
  for (int run = 0; run < 2; ++run) {
    fs::remove_all(m_Run + "/dump");
    fs::remove_all(m_Run + "/PilotData");
    fs::create_directories(m_Run + "/PilotData");
    fs::remove(m_Run + "/Options.ini");
    EXPECT_EQ(0, Run(road.Text(), "KESH_RANDOM_SEED=41 ")) << m_Output;
    const std::string page = LastListWith({"PAINTED \"2. MISSION\""});
    ASSERT_FALSE(page.empty()) << Read("debug.txt");
    std::string texts;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);)
      if (line.find("PAINTED ") != std::string::npos) texts += line + "\n";
    briefings.push_back(texts);
  }
  EXPECT_GT(countOf(briefings[0], "PAINTED "), 10) << briefings[0];
  EXPECT_EQ(briefings[0], briefings[1]);
}

// An instant-action sortie without a player flight: the hangar says so, and neither its Fly nor
// its briefing (whose own Fly would leave the menus) goes on: a message box tells the player.
// The window is closed while the second box is open.
TEST_F(RoadRunTest, TheHangarRefusesToFlyASortieWithoutAPlayerFlight) {
  // The player's flight flies the options' type, which no data has: its section does not read.
  std::ofstream(m_Run + "/Options.ini", std::ios::binary) << "[Quickfight]\r\nAircraftType=Nosuchjet\r\n";
  Script s(20);
  s.Click(Main("MainInstantAction"), 60)
      .Click(button(D(), "HangarFly"), 40)
      .Line("tap KEY_ENTER", 30)
      .Click(button(D(), "HangarBriefing"), 40)
      .Line("quit");
  EXPECT_EQ(0, Run(s.Text())) << m_Output;
  const std::string debug = Read("debug.txt");
  EXPECT_NE(std::string::npos, debug.find("Baypage: the mission has no player flight; nothing to fly")) << debug;
  EXPECT_EQ(2, countOf(debug, "Baypage: fly refused: the mission has no player flight")) << debug;
  EXPECT_EQ(std::string::npos, debug.find("Start Flight Loop")) << debug;
  EXPECT_EQ(std::string::npos, debug.find("Loading Menu Surface BriefingScreen")) << debug;
  EXPECT_FALSE(LastListWith({"\"No mission with a flight for the player could be made"}).empty()) << "the player is told";
  expectCleanEnd(debug, debug.find("quit (line"));
}

}  // namespace
