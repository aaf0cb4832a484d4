// The menus' road in Kesh itself, headless and scripted, on a copy of the run tree: a new pilot
// on the pilot record screen, the single mission set-up with the sample jet, start, the base
// screen, the hangar's summary, the briefing and fly, and the flight of that mission. The click
// points come from the run tree's screen definitions; the script counts frames (calls of the
// input update), so a loaded machine only runs it slower.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "KeshRun.h"
#include "TestPicture.h"

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The sections and keys of a screen definition file, as text.
class Definitions {
 public:
  explicit Definitions(const std::string& path) {
    std::istringstream in(readAll(path));
    std::string line, section;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[') {
        section = line.substr(1, line.find(']') - 1);
        continue;
      }
      size_t eq = line.find('=');
      if (eq != std::string::npos) m_Keys[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  std::string Get(const std::string& section, const std::string& key) const {
    auto s = m_Keys.find(section);
    if (s == m_Keys.end()) return "";
    auto k = s->second.find(key);
    return k == s->second.end() ? "" : k->second;
  }
  // "x,y" of a key as two numbers; 0,0 when missing.
  std::pair<int, int> Pair(const std::string& section, const std::string& key) const {
    int x = 0, y = 0;
    std::sscanf(Get(section, key).c_str(), "%d,%d", &x, &y);
    return {x, y};
  }
  int Int(const std::string& section, const std::string& key) const { return std::atoi(Get(section, key).c_str()); }

 private:
  std::map<std::string, std::map<std::string, std::string>> m_Keys;
};

struct Point {
  int x, y;
};

class MenuRoadTest : public KeshRunTest {
 protected:
  void SetUp() override {
    KeshRunTest::SetUp();
    // A first start: the options' defaults, no pilots.
    fs::remove_all(m_Run + "/PilotData");
    fs::create_directories(m_Run + "/PilotData");
    m_Limit = 480;
  }
  void TearDown() override {
    if (const char* keep = std::getenv("KESH_E2E_KEEP_DIR"); keep && *keep && fs::is_directory(m_Run + "/dump"))
      fs::copy(m_Run + "/dump", std::string(keep) + "/road", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    KeshRunTest::TearDown();
  }

  // The start-up file's first screen.
  void StartAt(const std::string& screen) {
    std::string startup = Read("startup.ini");
    size_t at = startup.find("StartupScreen=MainScreen");
    ASSERT_NE(std::string::npos, at);
    startup.replace(at, 24, "StartupScreen=" + screen);
    std::ofstream(m_Run + "/startup.ini", std::ios::binary) << startup;
  }

  // Runs Kesh with the script and a frame dump; answers its exit code, its output in m_Output.
  int Run(const std::string& script, const std::string& env = "") {
    std::ofstream(m_Run + "/input.txt") << script;
    m_Env = "KESH_INPUT_SCRIPT='" + m_Run + "/input.txt' KESH_DSP_DUMP='" + m_Run + "/dump' " + env;
    RunResult r = KeshRunTest::Run();
    m_Output = r.output;
    return r.exitCode;
  }

  // The dump's text lists, oldest first.
  std::vector<std::string> Lists() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_Run + "/dump"))
      if (e.path().extension() == ".txt") names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The last text list holding every one of the texts, and its path; "" when none does.
  std::string LastListPathWith(std::initializer_list<std::string> texts) const {
    std::vector<std::string> lists = Lists();
    for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
      std::string list = readAll(*it);
      bool all = true;
      for (const std::string& t : texts) all = all && list.find(t) != std::string::npos;
      if (all) return *it;
    }
    return "";
  }
  std::string LastListWith(std::initializer_list<std::string> texts) const {
    std::string path = LastListPathWith(texts);
    return path.empty() ? "" : readAll(path);
  }

  std::string m_Output;
};

// A button's text position: where a click presses it.
Point button(const Definitions& d, const std::string& item, Point origin = {0, 0}) {
  auto [x, y] = d.Pair(item, "TextPosition");
  return {origin.x + x, origin.y + y};
}
// The middle of a list or edit field.
Point field(const Definitions& d, const std::string& item, Point origin = {0, 0}) {
  auto [x, y] = d.Pair(item, "Position");
  return {origin.x + x + d.Int(item, "Width") / 2, origin.y + y + d.Int(item, "Height") / 2};
}
// The first row of a list's drop-down, just under the field.
Point firstRow(const Definitions& d, const std::string& item, Point origin = {0, 0}) {
  auto [x, y] = d.Pair(item, "Position");
  return {origin.x + x + d.Int(item, "Width") / 2, origin.y + y + d.Int(item, "Height") + 8};
}
Point origin(const Definitions& d, const std::string& screen) {
  auto [x, y] = d.Pair(screen, "Position");
  return {x, y};
}

// Script lines from frame `at` on, `step` frames apart: the mouse there, then a click.
class Script {
 public:
  explicit Script(int first) : m_At(first) {}
  Script& Click(Point p, int wait = 30) {
    m_Text << "@" << m_At << " mouse " << p.x << " " << p.y << "\n@" << m_At + 4 << " click " << p.x << " " << p.y << "\n";
    m_At += wait;
    return *this;
  }
  // A click no sooner than `ms` after the script's start as well (for what runs on the clock).
  Script& ClickNotBefore(Point p, int ms, int wait = 30) {
    m_Text << "@" << m_At << " @" << ms << "ms mouse " << p.x << " " << p.y << "\n@" << m_At + 4 << " @" << ms + 100
           << "ms click " << p.x << " " << p.y << "\n";
    m_At += wait;
    return *this;
  }
  Script& Type(const std::string& letters, int wait = 10) {
    for (char c : letters) {
      m_Text << "@" << m_At << " tap KEY_" << char(std::toupper(static_cast<unsigned char>(c))) << "\n";
      m_At += 3;
    }
    // Enter accepts the field and gives the focus back before the next click.
    m_Text << "@" << m_At << " tap KEY_ENTER\n";
    m_At += 3 + wait;
    return *this;
  }
  Script& Line(const std::string& command, int wait = 30) {
    m_Text << "@" << m_At << " " << command << "\n";
    m_At += wait;
    return *this;
  }
  Script& Raw(const std::string& text) {
    m_Text << text;
    return *this;
  }
  int At() const { return m_At; }
  std::string Text() const { return m_Text.str(); }

 private:
  int m_At;
  std::ostringstream m_Text;
};

TEST_F(MenuRoadTest, ANewPilotFliesTheSampleJetFromTheSetUpScreenThroughTheHangarAndTheBriefing) {
  StartAt("SingleMissionScreen");
  Definitions d(m_Run + "/Menu/Screenframe.ini");
  const Point popup = origin(d, "Recruitdialog"), page = origin(d, "SoloNewPage");
  Script s(20);
  // The pilots, the list's first entry (a new pilot), the popup's names, create, done.
  s.Click(button(d, "SoloPilots"))
      .Click(field(d, "PilotList"), 15)
      .Click(firstRow(d, "PilotList"), 40)
      .Click(field(d, "RecruitLastName", popup), 10)
      .Type("aho")
      .Click(field(d, "RecruitFirstName", popup), 10)
      .Type("eino")
      .Click(field(d, "RecruitCallsign", popup), 10)
      .Type("haukka")
      .Click(button(d, "RecruitCreate", popup), 40)
      .Click(button(d, "PilotDone"), 40)
      // The sample jet from the aircraft list, then start.
      .Click(field(d, "SoloAircraft", page), 15)
      .Click(firstRow(d, "SoloAircraft", page), 30)
      .Click(button(d, "SoloStart"), 60)
      // The base screen types on the clock; a click moves on to the hangar (or lands on it
      // when the base screen moved on by itself).
      // The lines after it keep their order on the clock as well.
      .ClickNotBefore({320, 240}, 8000, 60)
      .ClickNotBefore(button(d, "HangarBriefing"), 8500, 60)
      .ClickNotBefore(button(d, "BriefingFly"), 9000, 10);
  // The flight: Escape ends it once it flew a while; back in the menus the player quits.
  std::string script = s.Text() + "after flush\n@100 @2000ms tap KEY_ESCAPE\n@400 @60000ms quit\nafter flush\n@40 quit\n";
  int code = Run(script);
  std::string debug = readAll(m_Run + "/debug.txt");
  EXPECT_EQ(0, code) << m_Output;
  size_t p = 0;
  // The popup closes over the record screen, whose Done goes back through the history.
  for (const char* screen : {"SingleMissionScreen", "PilotRecordScreen", "Recruitdialog", "SingleMissionScreen",
                             "BaseScreen", "HangarScreen", "BriefingScreen"}) {
    size_t next = debug.find(std::string("Loading Menu Surface ") + screen + "...", p);
    EXPECT_NE(std::string::npos, next) << screen << " in turn\n" << debug;
    if (next != std::string::npos) p = next + 1;
  }
  EXPECT_NE(std::string::npos, debug.find("End Flight Loop", p)) << "the flight flew\n" << debug;
  // Every screen's frames by their text lists: the popup in its place, the names typed, the new
  // pilot in the list; the sample jet in the set-up screen's list; the base screen's page; the
  // hangar's summary in two columns; the briefing; the debrief of the flown mission.
  for (const char* text : {"SURFACE \"PopupPanel.bmp\" 170,140 ", "PAINTED \"haukka\" 3,3", "PAINTED \"eino aho\" 2,12",
                           "PAINTED \"Tiira light fighter\" 2,12", "PAINTED \"Objective:\" 0,0",
                           " Tiira light fighter\" 200,", "PAINTED \"2. MISSION\" 0,",
                           "PAINTED \"TO: TIIRA LIGHT FIGHTER, ", "PAINTED \"Mission time\" 0,"})
    EXPECT_FALSE(LastListWith({text}).empty()) << text;
  // Past the main menu the screens stand on the plain scenery: the main menu's darker band and
  // button faces stay on the main menu. The band at (50, 300), its fourth button's face at
  // (70, 310); the scenery's sky there is orange-brown, well brighter than both.
  for (const char* text : {"PAINTED \"2. MISSION\" 0,", "PAINTED \"TO: TIIRA LIGHT FIGHTER, "}) {
    std::string list = LastListPathWith({text});
    ASSERT_FALSE(list.empty()) << text;
    EXPECT_EQ(0u, readAll(list).find("IMAGE \"ScreenBackground.bmp\" 0,0 ")) << list;
    TestPicture frame;
    ASSERT_TRUE(testReadPicture(list.substr(0, list.size() - 4) + ".bmp", &frame)) << list;
    for (auto [x, y] : {std::pair{50, 300}, std::pair{70, 310}}) {
      const uint8_t* p = frame.At(x, y);
      EXPECT_TRUE(p[0] > 120 && p[0] > p[2] + 40) << text << " at " << x << "," << y << ": " << int(p[0]) << ","
                                                  << int(p[1]) << "," << int(p[2]);
    }
  }
  // The base screen types its page a character at a time (on the clock, so how far it got
  // before the click depends on the machine): at least a first word of it.
  size_t typed = 0;
  for (const auto& l : Lists()) {
    std::string list = readAll(l);
    size_t at = list.find("SURFACE \"\" 24,300 ");
    if (at == std::string::npos) continue;
    size_t painted = list.find("\n  PAINTED \"", at), end = list.find('\n', at + 1);
    if (painted == end) typed = std::max(typed, list.find('"', painted + 13) - (painted + 13));
  }
  EXPECT_GE(typed, 3u) << "the base screen's page was typed";
  std::string debrief = LastListWith({"PAINTED \"Mission time\" 0,"});
  EXPECT_NE(std::string::npos, debrief.find("PAINTED \"Tiira light fighter\" 300,0")) << debrief;
  // The pilot folder as the Python reader of the career-file layout reads it: the default pilot
  // the set-up screen made for a first flight, and the new pilot, current.
  std::string command = std::string(KESH_PYTHON) + " " + KESH_PILOT_READER + " '" + m_Run + "/PilotData' '" + m_Run +
                        "/PilotData/PilotList.ini'";
  FILE* pipe = popen(command.c_str(), "r");
  std::string pilots;
  char line[512];
  while (pipe && fgets(line, sizeof line, pipe)) pilots += line;
  EXPECT_EQ(0, pipe ? pclose(pipe) : -1);
  for (const char* text : {"current 2\n", "Pilot002 2 Pilot002.plt eino aho\n", "Pilot002.plt 544 3 0 0 |aho|eino|haukka|"})
    EXPECT_NE(std::string::npos, pilots.find(text)) << text << "\n" << pilots;
}

}  // namespace

namespace {

// Escape walks back: from the single-mission screen to the main menu, and on the main menu it
// ends the program as its Quit button does, with a clean shut-down. The script's quit comes
// long after, so a program that kept running would end on it instead.
TEST_F(MenuRoadTest, EscapeWalksBackToTheMainMenuAndThereEndsTheProgram) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> screens;
  };
  Definitions d(m_Run + "/Menu/Screenframe.ini");
  Script road(20);
  road.Click(button(d, "MainSingleMission"), 60).Line("tap KEY_ESCAPE", 60).Line("tap KEY_ESCAPE");
  const Case cases[] = {
      {"on the main menu", "@40 tap KEY_ESCAPE\n", {"MainScreen"}},
      {"back from the single mission", road.Text(), {"MainScreen", "SingleMissionScreen", "MainScreen"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(m_Run + "/debug.txt");
    EXPECT_EQ(0, Run(c.script + "@3000 quit\n")) << m_Output;
    std::string debug = Read("debug.txt");
    size_t p = 0;
    for (const std::string& screen : c.screens) {
      size_t next = debug.find("Loading Menu Surface " + screen + "...", p);
      ASSERT_NE(std::string::npos, next) << screen << " in turn\n" << debug;
      p = next + 1;
    }
    EXPECT_EQ(std::string::npos, debug.find("Loading Menu Surface ", p)) << "no screen after the last\n" << debug;
    EXPECT_EQ(std::string::npos, debug.find("quit (line")) << "Escape ended the program\n" << debug;
    for (const char* line : {"Screenframe DLL Deinitialized...", "Interface Manager deinitialized..."})
      EXPECT_NE(std::string::npos, debug.find(line, p)) << line << "\n" << debug;
  }
}

}  // namespace
