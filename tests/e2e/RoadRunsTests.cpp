// The road's other runs in Kesh itself, headless and scripted from the main menu: instant action
// flown twice into the high-score list, a generated mission repeated from one seed, an ejection
// and its debrief, a sortie without a player flight, the options' scenery, the player's files
// missing and the window closed anywhere. Click points come from the run tree's definitions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "KeshRun.h"
#include "MenuScript.h"
#include "TestPicture.h"
#include "interfaces/msn.h"
#include "shell/Switches.h"

namespace {

class RoadRunTest : public MenuRoadTest {
 protected:
  void SetUp() override {
    MenuRoadTest::SetUp();
    if (HasFatalFailure()) return;
    m_Frame = std::make_unique<Definitions>(m_Run + "/Menu/Screenframe.ini");
  }
  void TearDown() override {
    if (const char* keep = switchText(KeshSwitch::E2eKeepDir); keep && *keep) {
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

// The program's end after `from` in its debug output: the phase's modules (the menus', or in
// flight the flight engine's) and the core shut down in turn.
void expectCleanEnd(const std::string& debug, size_t from = 0, bool inFlight = false) {
  size_t p = from;
  for (const char* line : {inFlight ? "Aerocore DLL Deinitialized..." : "Screenframe DLL Deinitialized...",
                           "Interface Manager deinitialized..."}) {
    size_t next = debug.find(line, p);
    EXPECT_NE(std::string::npos, next) << line << "\n" << debug.substr(from);
    if (next != std::string::npos) p = next;
  }
}

// Instant action twice for one pilot: both sorties' scores enter the high-score list in the
// pilot folder, each under the pilot's name, and the second debrief shows both. Its first button
// opens the high-score popup with the pilot's callsign, whose button closes it over the debrief.
TEST_F(RoadRunTest, InstantActionTwiceEntersTwoHighScoresForThePilot) {
  ScriptedSortie();
  LimitFlightSteps();
  const Definitions popup(m_Run + "/Menu/HighScorePopup.ini");
  const auto [popupX, popupY] = popup.Pair("HighScorePopup", "Position");
  Script first(20);
  first.Click(Main("MainInstantAction"), 60).Click(button(D(), "HangarFly"), 10);
  Script again(30);
  again.Click(button(D(), "DebriefContinue"), 60).Click(Main("MainInstantAction"), 60).Click(button(D(), "HangarFly"), 10);
  const std::string flight = "after flush\n@60 tap KEY_ESCAPE\n";
  // The second debrief: the popup and back, then Continue to the main menu.
  Script last(60);
  last.Click(button(D(), "DebriefHighScores"), 60)
      .Click(button(popup, "HighScoreOkay", {popupX, popupY}), 60)
      .Click(button(D(), "DebriefContinue"), 140)
      .Line("quit");
  const std::string script = first.Text() + flight + "after flush\n" + again.Text() + flight + "after flush\n" + last.Text();
  EXPECT_EQ(0, Run(script)) << m_Output;
  const std::string debug = Read("debug.txt");
  EXPECT_EQ(2, countOf(debug, "End Flight Loop, ExitCode=1")) << debug;
  const size_t second = debug.rfind("Loading Menu Surface DebriefScreen");
  const size_t shown = debug.find("Loading Menu Surface HighScorePopup...", second);
  EXPECT_NE(std::string::npos, shown) << debug;
  EXPECT_NE(std::string::npos, debug.find("Loading Menu Surface MainScreen...", shown == std::string::npos ? second : shown))
      << debug;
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
  // The mission time as a duration, as the single mission's debrief writes it, not a clock time.
  EXPECT_TRUE(std::regex_search(page, std::regex("PAINTED \"(and )?[0-9]+ seconds?\""))) << page;

  // The popup over the debrief shows the callsign the record holds.
  const std::string callsign = table.substr(table.find("callsign ") + 9, table.find(" missions") - table.find("callsign ") - 9);
  ASSERT_FALSE(callsign.empty()) << table;
  const std::string shownPopup = LastListWith({"TEXT \"Callsign\""});
  ASSERT_FALSE(shownPopup.empty()) << debug;
  EXPECT_NE(std::string::npos, shownPopup.find("PAINTED \"" + callsign + "\"")) << callsign << "\n" << shownPopup;
  const std::string panel = "SURFACE \"PopupPanel.bmp\" " + std::to_string(popupX) + "," + std::to_string(popupY) + " ";
  EXPECT_NE(std::string::npos, shownPopup.find(panel)) << "over the debrief, where its definition puts it\n" << shownPopup;
  EXPECT_NE(std::string::npos, shownPopup.find("PAINTED \"1000\"")) << "the debrief's list beneath\n" << shownPopup;
  // Every menu screen it showed reads.
  EXPECT_EQ("", unreadableFrames(m_Run + "/dump"));
}


// Instant action flown straight from the hangar, as a new player flies it: the enemy pair on
// patrol over the depot finds the player's pair (a radar of it tracks him or his wingman, the
// warning receiver's cue, and the radio speaks), fights, and within three minutes one of its
// fighters fires its guns at the player (trigger held, nose on him), launches at him or hits him
// with a round or a missile, as the mission's event log records it. The probe ends the flight 20 frames after that first shot (its
// view on the shooter for a picture); the debrief follows.
// Flown on seeds whose first shots differ: a burst or a launch, and missile hits.
class InstantActionFightTest : public RoadRunTest, public ::testing::WithParamInterface<int> {};

TEST_P(InstantActionFightTest, AnEnemyFighterShootsAtThePlayerFlyingStraight) {
  ListProbe();
  LimitFlightSteps();
  Script road(20);
  road.Click(Main("MainInstantAction"), 60).Click(button(D(), "HangarFly"), 10);
  // Three minutes are 4500 paced frames of 0.04 s.
  const std::string script = road.Text() + "after flush\n@4500 tap KEY_ESCAPE\n@4700 quit\n";
  m_Limit = 900;  // frames of at least 50 ms, much longer each in a sanitizer build
  EXPECT_EQ(0, Run(script, "KESH_E2E_PACE=1 KESH_RANDOM_SEED=" + std::to_string(GetParam()) + " KESH_E2E_FIGHT=player "))
      << m_Output;
  const std::string debug = Read("debug.txt");
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir); keep && *keep) {
    const std::string to = std::string(keep) + "/instant-fight-" + std::to_string(GetParam()) + "-";
    fs::copy_file(m_Run + "/debug.txt", to + "debug.txt", fs::copy_options::overwrite_existing);
    if (fs::is_directory(m_Run + "/ScreenShots"))
      for (const auto& shot : fs::directory_iterator(m_Run + "/ScreenShots"))
        fs::copy_file(shot.path(), to + shot.path().filename().string(), fs::copy_options::overwrite_existing);
  }
  size_t p = 0;
  for (const char* step : {"Loading Menu Surface InstantActionScreen...", "...|Start Flight Loop",
                           "End Flight Loop, ExitCode=1", "Loading Menu Surface DebriefScreen..."}) {
    p = debug.find(step, p);
    ASSERT_NE(std::string::npos, p) << step << "\n" << debug;
  }
  // The enemy pair (the mission's second entry) and the first shot at the player.
  const std::vector<int> enemies = probedEntryMembers(debug, 1);
  ASSERT_EQ(2u, enemies.size()) << debug;
  const int a = enemies[0], b = enemies[1];
  const auto shots = probeRecords(debug, "shot-at-player");
  ASSERT_FALSE(shots.empty()) << "no enemy fired at the player\n" << debug;
  const std::string what = shots[0].text("what");
  const int shooter = shots[0].integer("by"), frame = shots[0].integer("frame");
  const double seconds = shots[0].number("time_s");
  EXPECT_TRUE(shooter == a || shooter == b) << "a fighter of the enemy pair: " << shooter;
  EXPECT_LE(frame, 4500);
  EXPECT_LE(seconds, 180.0f);
  const int player = probedPlayerId(debug);
  if (what == "guns") {
    // A burst: the shooter's trigger held, the player its target, its nose on him.
    EXPECT_FALSE(probeRecords(debug, "guns-at-player", "by", shooter).empty()) << debug;
    // and rounds leave within the burst's first frames.
    bool rounds = false;
    for (const ProbeRecord& fired : probeRecords(debug, "rounds"))
      rounds = rounds || (fired.integer("frame") >= frame && fired.integer("frame") <= frame + 10);
    EXPECT_TRUE(rounds) << "rounds from the burst\n" << debug;
  } else {
    // A launch or a hit: the same shot in the mission's log, by the kind the probe named it by.
    const int kind = what == "launch" ? MISSION_EVENT_MISSILE_LAUNCH : what == "hit" ? MISSION_EVENT_ROUND_HIT : MISSION_EVENT_MISSILE_HIT;
    bool logged = false;
    for (const ProbeRecord& e : probeRecords(debug, "seen-event", "kind", kind))
      logged = logged || (e.is("by", shooter) && e.is("on", player) && e.is("frame", frame));
    EXPECT_TRUE(logged) << what << " by " << shooter << " on " << player << " at frame " << frame << "\n" << debug;
  }
  // Before it the warning receiver had its cue: a radar of the pair tracking the player or his
  // wingman (a heat seeker then finds whom it finds) and reaching him; and the radio spoke.
  const std::vector<int> own = probedEntryMembers(debug, 0);
  ASSERT_FALSE(own.empty()) << debug;
  const int lead = own[0], wing = own.size() > 1 ? own[1] : -1;
  bool tracked = false, spoken = false;
  for (const ProbeRecord& m : probeRecords(debug, "radar-change", "state", 2)) {
    if (!m.integer("reaching")) continue;
    const int id = m.integer("id"), target = m.integer("target"), at = m.integer("frame");
    tracked = tracked || ((id == a || id == b) && (target == player || target == lead || target == wing) && at < frame);
  }
  for (const ProbeRecord& call : probeRecords(debug, "radio")) spoken = spoken || call.integer("frame") < frame;
  EXPECT_TRUE(tracked) << "an enemy radar on the player's flight before the shot\n" << debug;
  EXPECT_TRUE(spoken) << "a radio call before the shot\n" << debug;
}

INSTANTIATE_TEST_SUITE_P(Seeds, InstantActionFightTest, ::testing::Values(1, 3));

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
                             "after flush\n" + Script(60).Click(button(D(), "DebriefContinue"), 140).Line("quit").Text();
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
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir); keep && *keep)
    std::ofstream(std::string(keep) + "/eject.txt") << page;
  // The flight's time as a duration, its parts one blank apart.
  EXPECT_TRUE(std::regex_search(page, std::regex("PAINTED \"(\\d+ minutes? )?and \\d+ seconds?\" 300,"))) << page;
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
  // Every menu screen it showed reads.
  EXPECT_EQ("", unreadableFrames(m_Run + "/dump"));
}

// Instant action flown into the ground: a push on the stick from the air start (3000 m) and the
// jet dives in. The crash bursts in flames where the jet hit, with the large explosion's sound,
// the message window says the aircraft is lost, and the flight ends by itself 5 s later, with no
// key; the debrief's events page tells of the loss. Paced frames under one seed: the same frames
// on any machine.
TEST_F(RoadRunTest, AnInstantActionCrashBurstsInFlamesAndEndsTheFlightByItself) {
  LimitFlightSteps();
  const Definitions popup(m_Run + "/Menu/HighScorePopup.ini");
  const auto [popupX, popupY] = popup.Pair("HighScorePopup", "Position");
  Script road(20);
  road.Click(Main("MainInstantAction"), 60).Click(button(D(), "HangarFly"), 10);
  // The chase view; the stick pushed for 1.4 s. The crash comes near frame 393.
  const std::string flight = "after flush\n@5 tap KEY_F2\n@10 key KEY_UP down\n@45 key KEY_UP up\n"
                             "@396 tap KEY_S\n@404 tap KEY_S\n@416 tap KEY_S\n";
  Script debrief(60);
  debrief.Click(button(popup, "HighScoreOkay", {popupX, popupY}), 60).Click(button(D(), "DebriefEventsTab"), 60).Line("quit");
  // Nothing in the flight ends it but the crash: a run that hangs meets the limit.
  m_Limit = 300;
  const std::string env = "KESH_E2E_PACE=1 KESH_RANDOM_SEED=5 KESH_SND_VIRTUAL=1 KESH_SND_TRACE='" + m_Run + "/sound.txt' KESH_OBJ_TRACE='" +
                          m_Run + "/objects.txt' KESH_PTS_TRACE='" + m_Run + "/effects.txt' ";
  EXPECT_EQ(0, Run(road.Text() + flight + "after flush\n" + debrief.Text(), env)) << m_Output;
  const std::string debug = Read("debug.txt");
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir); keep && *keep)
    for (int i = 1; i <= 3; ++i)
      if (fs::exists(m_Run + "/ScreenShots/Shot00" + std::to_string(i) + ".bmp"))
        fs::copy_file(m_Run + "/ScreenShots/Shot00" + std::to_string(i) + ".bmp",
                      std::string(keep) + "/crash-" + std::to_string(i) + ".bmp", fs::copy_options::overwrite_existing);
  const size_t end = debug.find("End Flight Loop, ExitCode=1");
  ASSERT_NE(std::string::npos, end) << debug;
  EXPECT_NE(std::string::npos, debug.find("Loading Menu Surface DebriefScreen...", end)) << debug.substr(end);

  // The object trace: the player's jet (the first aircraft made) goes at the crash, everything
  // else when the flight ends, 5 s later.
  double lost = -1, ended = -1, x = 0, y = 0, z = 0;
  int player = -1;
  std::istringstream objects(Read("objects.txt"));
  for (std::string line; std::getline(objects, line);) {
    double t, px, py, pz;
    int id;
    char what[16], cls[32];
    if (std::sscanf(line.c_str(), "%lf %15s %d %31s %*s at %lf %lf %lf", &t, what, &id, cls, &px, &py, &pz) != 7) continue;
    if (player < 0 && std::string(what) == "create" && std::string(cls) == "Jetbody") player = id;
    if (std::string(what) == "delete" && id == player && lost < 0) lost = t, x = px, y = py, z = pz;
    if (std::string(what) == "delete") ended = t;
  }
  ASSERT_GT(lost, 0) << "the jet crashed\n" << Read("objects.txt");
  EXPECT_NEAR(lost + 5.0, ended, 0.2) << Read("objects.txt");
  // Flames where it hit, and the explosion's sound.
  bool burst = false;
  for (const Effect& e : effectsStarted(Read("effects.txt")))
    burst = burst || (e.name == "Explosion" && std::fabs(e.t - lost) < 0.2 && std::hypot(e.x - x, e.y - y) < 20.0 &&
                      std::fabs(e.z - z) < 20.0);
  EXPECT_TRUE(burst) << lost << " at " << x << "," << y << "," << z << "\n" << Read("effects.txt");
  EXPECT_NE(std::string::npos, Read("sound.txt").find(" LargeExplosion\n")) << Read("sound.txt");
  // The pictures after the crash (0.1, 0.4 and 0.9 s on): a fireball, flame-coloured pixels that
  // the green country has none of, in at least one.
  int flames = 0;
  for (int i = 1; i <= 3; ++i) {
    const TestPicture shot = testReadPicture(m_Run + "/ScreenShots/Shot00" + std::to_string(i) + ".bmp");
    ASSERT_FALSE(shot.IsEmpty()) << i;
    int n = 0;
    for (int py = 0; py < shot.height; ++py)
      for (int px = 0; px < shot.width; ++px) {
        const uint8_t* c = shot.At(px, py);
        // Orange: red well over green and blue; the country's green has less red than green.
        n += c[0] > c[1] + 40 && c[0] > c[2] + 80;
      }
    flames = std::max(flames, n);
  }
  EXPECT_GT(flames, 500) << "flame pixels in the pictures after the crash";
  // The debrief's events page.
  const std::string events = LastListWith({"was lost"});
  EXPECT_FALSE(events.empty()) << debug.substr(end);
  EXPECT_EQ(std::string::npos, events.find("was lost near unknown")) << "a place of the terrain\n" << events;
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
  // Every menu screen it showed reads.
  EXPECT_EQ("", unreadableFrames(m_Run + "/dump"));
}


// How much of a frame shows each of two pictures: of the grid points where the two differ, the
// share at which the frame has the first's colour and the share with the second's.
std::pair<double, double> showing(const TestPicture& frame, const TestPicture& a, const TestPicture& b) {
  auto near = [](const uint8_t* p, const uint8_t* q) {
    return std::abs(p[0] - q[0]) < 12 && std::abs(p[1] - q[1]) < 12 && std::abs(p[2] - q[2]) < 12;
  };
  int differ = 0, first = 0, second = 0;
  for (int y = 2; y < frame.height && y < a.height && y < b.height; y += 8)
    for (int x = 2; x < frame.width && x < a.width && x < b.width; x += 8) {
      if (near(a.At(x, y), b.At(x, y))) continue;
      ++differ;
      first += near(frame.At(x, y), a.At(x, y));
      second += near(frame.At(x, y), b.At(x, y));
    }
  return differ ? std::pair{double(first) / differ, double(second) / differ} : std::pair{0.0, 0.0};
}

// Past the main menu the options screen and its remap popup stand on the plain scenery, not on
// the main menu's picture: their frames show the one where the two pictures differ.
TEST_F(RoadRunTest, TheOptionsScreenAndItsRemapPopupStandOnTheScenery) {
  const Definitions options(m_Run + "/Menu/OptionsScreen.ini");
  Script s(20);
  s.Click(Main("MainOptions"), 60)
      .Click(button(options, "OptionsControlsTab"), 40)
      .Click(button(options, "OptRemap", origin(options, "OptionsControlsPage")), 60)
      .Line("quit");
  EXPECT_EQ(0, Run(s.Text())) << m_Output;
  const std::string debug = Read("debug.txt");
  EXPECT_NE(std::string::npos, debug.find("Loading Menu Surface Rebinddialog...")) << debug;
  expectCleanEnd(debug, debug.find("quit (line"));
  TestPicture scenery, main;
  ASSERT_TRUE(testReadPicture(std::string(KESH_MENU_PICTURES) + "/ScreenBackground.bmp", &scenery));
  ASSERT_TRUE(testReadPicture(std::string(KESH_MENU_PICTURES) + "/MainBackground.bmp", &main));
  for (const char* title : {"TEXT \"Options\" 24,16", "TEXT \"Controls\" 24,16"}) {
    const std::string list = LastListPathWith({title});
    ASSERT_FALSE(list.empty()) << title;
    EXPECT_EQ(0u, readAll(list).find("IMAGE \"ScreenBackground.bmp\" 0,0 ")) << list;
    TestPicture frame;
    ASSERT_TRUE(testReadPicture(list.substr(0, list.size() - 4) + ".bmp", &frame)) << list;
    auto [onScenery, onMain] = showing(frame, scenery, main);
    EXPECT_GT(onScenery, 0.6) << title << " " << list;
    EXPECT_LT(onMain, 0.1) << title << " " << list;
  }
  // Every menu screen it showed reads.
  EXPECT_EQ("", unreadableFrames(m_Run + "/dump"));
}


// The window closed on a screen, in a message box and in flight: each time the program ends as
// a quit ends it, through the menus' and the core's shut-down, with exit code 0.
TEST_F(RoadRunTest, ClosingTheWindowAnywhereEndsTheProgramCleanly) {
  LimitFlightSteps();
  struct Case {
    const char* what;
    std::string script;
    const char* screen;  // a screen opened before the close
    const char* shown;   // a text the last frames show; "" none
    bool flight;
  };
  Script setUp(20), box(20), flight(20);
  setUp.Click(Main("MainSingleMission"), 60).Line("quit");
  box.Click(Main("MainPilotRecords"), 60).Click(button(D(), "PilotDelete"), 60).Line("quit");
  flight.Click(Main("MainInstantAction"), 60).Click(button(D(), "HangarFly"), 10);
  const Case cases[] = {
      {"on the set-up screen", setUp.Text(), "SingleMissionScreen", "", false},
      {"in the delete question's box", box.Text(), "PilotRecordScreen", "\"Delete ", false},
      {"in flight", flight.Text() + "after flush\n@60 quit\n", "InstantActionScreen", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(m_Run + "/debug.txt");
    fs::remove_all(m_Run + "/dump");
    EXPECT_EQ(0, Run(c.script)) << m_Output;
    const std::string debug = Read("debug.txt");
    const size_t quit = debug.find("quit (line");
    ASSERT_NE(std::string::npos, quit) << debug;
    EXPECT_LT(debug.find(std::string("Loading Menu Surface ") + c.screen + "..."), quit) << debug;
    EXPECT_EQ(std::string::npos, debug.find("Loading Menu Surface ", quit)) << "nothing opens after the close";
    if (c.flight) {
      EXPECT_NE(std::string::npos, debug.find("End Flight Loop, ExitCode=2", quit)) << debug.substr(quit);
    }
    if (*c.shown) {
      EXPECT_FALSE(LastListWith({c.shown}).empty()) << c.shown;
    }
    expectCleanEnd(debug, quit, c.flight);
  }
}

// The player's files missing: the road holds on the defaults and tells the player what he must
// know. (Without Options.ini every run here starts; without any pilot the road tests fly.)
TEST_F(RoadRunTest, TheRoadHoldsWithThePlayersFilesMissing) {
  LimitFlightSteps();
  Script saved(20), sortie(20);
  // The saved missions' page: its list says there are none, and start stays on the screen.
  saved.Click(Main("MainSingleMission"), 60).Click(button(D(), "SoloSavedTab"), 40).Click(button(D(), "SoloStart"), 60)
      .Line("quit");
  sortie.Click(Main("MainInstantAction"), 60).Click(button(D(), "HangarFly"), 10);
  const std::string flight = sortie.Text() + "after flush\n@60 tap KEY_ESCAPE\nafter flush\n@60 quit\n";
  struct Case {
    const char* what;
    std::function<void()> remove;
    std::string script;
    std::vector<std::string> expected;  // in the debug output, in turn
    const char* shown;
  };
  const Case cases[] = {
      {"no saved missions", [&] { fs::remove_all(m_Run + "/Missions"); fs::create_directories(m_Run + "/Missions"); },
       saved.Text(), {"Loading Menu Surface SingleMissionScreen", "quit (line"}, "PAINTED \"No saved missions\""},
      {"the control map deleted",
       [&] {
         for (const auto& e : fs::directory_iterator(m_Run + "/Controls")) fs::remove(e.path());
       },
       flight, {"the built-in control map is used", "End Flight Loop, ExitCode=1", "Loading Menu Surface DebriefScreen"}, ""},
      {"the pilot list deleted, a pilot's file kept",
       [&] {
         fs::remove(m_Run + "/PilotData/PilotList.ini");
         std::string plt(544, '\0');
         plt[0] = 3;
         for (auto [at, text] : {std::pair{80, "kurki"}, std::pair{208, "Lento"}, std::pair{272, "Aaro"}})
           plt.replace(at, std::strlen(text), text);
         std::ofstream(m_Run + "/PilotData/Pilot001.plt", std::ios::binary) << plt;
       },
       flight, {"End Flight Loop, ExitCode=1", "Loading Menu Surface DebriefScreen"}, "PAINTED \"High scores\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(m_Run + "/debug.txt");
    fs::remove_all(m_Run + "/dump");
    c.remove();
    EXPECT_EQ(0, Run(c.script)) << m_Output;
    const std::string debug = Read("debug.txt");
    size_t p = 0;
    for (const std::string& line : c.expected) {
      const size_t next = debug.find(line, p);
      ASSERT_NE(std::string::npos, next) << line << " in turn\n" << debug.substr(p);
      p = next;
    }
    EXPECT_EQ(std::string::npos, debug.find("Loading Menu Surface BaseScreen")) << debug;
    if (*c.shown) {
      EXPECT_FALSE(LastListWith({c.shown}).empty()) << c.shown;
    }
    expectCleanEnd(debug, p);
  }
  // The pilot folder afterwards: a list whose current pilot has its file.
  const std::string pilots = Python(
      "import sys, os, configparser\n"
      "run = sys.argv[1]\n"
      "ini = configparser.ConfigParser(interpolation=None)\n"
      "ini.read(run + '/PilotData/PilotList.ini', encoding='latin-1')\n"
      "cur = ini.get('CurrentPilot', 'PilotID')\n"
      "names = [ini[s]['Filename'] for s in ini.sections() if s != 'CurrentPilot' and ini[s].get('PilotID') == cur]\n"
      "kept = open(run + '/PilotData/Pilot001.plt', 'rb').read()\n"
      "print('current', len(names), os.path.exists(run + '/PilotData/' + names[0]), names[0] != 'Pilot001.plt')\n"
      "print('kept', len(kept), kept[208:213].decode('latin-1'))\n");
  // The pilot file the list no longer named is not written over by the new list's pilot.
  EXPECT_EQ("current 1 True True\nkept 544 Lento\n", pilots);
}

}  // namespace
