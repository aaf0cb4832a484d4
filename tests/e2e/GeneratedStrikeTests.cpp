// A generated strike as a player prepares it: the set-up screen's new mission (the sample jet, a
// strike), its briefing, roster, loadout and planning map, then the flight, in Kesh itself,
// headless and scripted from the set-up screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "SavedMissionRun.h"
#include "TestPicture.h"
#include "shell/Switches.h"

namespace {

class GeneratedStrikeTest : public SavedMissionFlightTest {};

// The screen dumps whose text lists hold `text`, in the order they were drawn.
std::vector<std::string> dumpsWith(const std::string& folder, const std::string& text) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".txt" && readAll(e.path().string()).find(text) != std::string::npos)
      found.push_back(e.path().string());
  std::sort(found.begin(), found.end());
  return found;
}

// The newest screen dump whose text list holds `text`; "" when none does.
std::string newestDumpWith(const std::string& folder, const std::string& text) {
  std::string found;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().extension() != ".txt") continue;
    const std::string name = e.path().string();
    if (name > found && readAll(name).find(text) != std::string::npos) found = name;
  }
  return found;
}

// The loadout screen shows the strike section's bombs on the stations and the air force's stock
// of them; the planning map shows the terrain's map picture at the place its dump names; the jet
// then flies on those bombs, and one leaves it on the release key.
TEST_F(GeneratedStrikeTest, AGeneratedStrikeIsArmedWithItsBombsAndItsMapShowsTheTerrain) {
  Definitions d(m_Run + "/Menu/Screenframe.ini");
  Script s = NewStrikeToTheHangar(d);
  // Each mission screen from the hangar's own button, and back to it.
  throughTheHangar(s, d, 60)
      .Click(button(d, "PlanningTarget"), 40)
      .Click(button(d, "PlanningZoomOut"), 40)
      .Click(button(d, "PlanningFly"), 10);
  // In the air on the strike's bombs: the ground weapon chosen (X), the release key held, then
  // Escape; a quit ends the program in the debrief.
  std::ofstream(m_Run + "/input.txt") << s.Text()
                                      << "after flush\n@30 tap KEY_X\n@40 key KEY_BACKSPACE down\n@52 key KEY_BACKSPACE up\n"
                                         "@120 tap KEY_ESCAPE\n@220 @20000ms quit\n";
  m_Env += "KESH_INPUT_SCRIPT='" + m_Run + "/input.txt' KESH_RANDOM_SEED=4242 KESH_E2E_SHOWS_LOG=1 ";
  RunResult r = Run();
  const std::string debug = Read("debug.txt");
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) {
    std::ofstream(std::string(keep) + "/strike.txt") << debug;
    fs::copy(m_Run + "/dump", std::string(keep) + "/strike", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  EXPECT_EQ(0, r.exitCode) << r.output;
  size_t p = 0;
  for (const char* screen : {"HangarScreen", "BriefingScreen", "RosterScreen", "LoadoutScreen", "PlanningScreen"}) {
    p = debug.find(std::string("Loading Menu Surface ") + screen + "...", p);
    ASSERT_NE(std::string::npos, p) << screen << " in turn\n" << debug;
  }
  ASSERT_NE(std::string::npos, debug.find("...|Start Flight Loop", p)) << debug;

  // The loadout: the strike section asks for 250 kg bombs on every station; the stock gives a
  // jet six of them, which the wing and centre stations take, and lists what is left.
  const std::string loadout = readAll(newestDumpWith(m_Run + "/dump", "TEXT \"Stock\""));
  ASSERT_FALSE(loadout.empty()) << "the loadout screen was drawn";
  const std::regex station(R"(PAINTED "[0-9]+ 250 kg general-purpose bomb")");
  int loaded = 0;
  for (std::sregex_iterator m(loadout.begin(), loadout.end(), station), end; m != end; ++m) ++loaded;
  EXPECT_GE(loaded, 2) << "bombs on the stations\n" << loadout;
  EXPECT_TRUE(std::regex_search(loadout, std::regex(R"(PAINTED "250 kg general-purpose bomb" 0,)"))) << "in the stock\n"
                                                                                                  << loadout;

  // The planning map: the terrain's picture, the part of it the dump names, where the dump puts
  // it; most of its pixels show there unchanged (the route, the icons and the front line cover
  // the rest).
  const std::vector<std::string> maps = dumpsWith(m_Run + "/dump", "HarjurantaMap");
  ASSERT_FALSE(maps.empty()) << "the planning map shows a map picture";
  const std::string planning = maps.front();
  const std::string list = readAll(planning);
  const std::regex shown(R"re(SURFACE "[^"]*(HarjurantaMap[0-9]\.bmp)" (\d+),(\d+) (\d+),(\d+),(\d+),(\d+))re");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(list, m, shown)) << list;
  const TestPicture map = testReadPicture(m_Run + "/Terrain/Harjuranta/" + m[1].str());
  const TestPicture screen = testReadPicture(planning.substr(0, planning.size() - 4) + ".bmp");
  ASSERT_FALSE(map.IsEmpty() || screen.IsEmpty()) << planning;
  const int x0 = std::stoi(m[2]), y0 = std::stoi(m[3]), sx = std::stoi(m[4]), sy = std::stoi(m[5]);
  const int w = std::stoi(m[6]), h = std::stoi(m[7]);
  int same = 0, samples = 0;
  for (int y = 0; y < h; y += 4)
    for (int x = 0; x < w; x += 4) {
      if (sx + x >= map.width || sy + y >= map.height || x0 + x >= screen.width || y0 + y >= screen.height) continue;
      ++samples;
      same += map.Colour(sx + x, sy + y) == screen.Colour(x0 + x, y0 + y);
    }
  ASSERT_GT(samples, 1000) << list;
  EXPECT_GT(same, samples * 8 / 10) << same << " of " << samples << " pixels of " << m[1] << "\n" << list;

  // Target puts the target area's icon in the middle of the map; Zoom out then shows the whole
  // terrain on the coarser picture.
  const std::regex targetIcon(R"re(SURFACE "MapTargetArea\.bmp" (\d+),(\d+) 0,0,(\d+),(\d+))re");
  const int midX = x0 + w / 2, midY = y0 + h / 2;
  bool centred = false, zoomedOut = false;
  for (const std::string& dump : maps) {
    const std::string text = readAll(dump);
    std::smatch picture, icon;
    if (!std::regex_search(text, picture, shown) || !std::regex_search(text, icon, targetIcon)) continue;
    const int ix = std::stoi(icon[1]) + std::stoi(icon[3]) / 2, iy = std::stoi(icon[2]) + std::stoi(icon[4]) / 2;
    if (picture[1] == m[1].str() && std::abs(ix - midX) <= 2 && std::abs(iy - midY) <= 2) centred = true;
    if (centred && picture[1] != m[1].str()) zoomedOut = picture[1] == "HarjurantaMap1.bmp";
  }
  EXPECT_TRUE(centred) << "Target centres the map on the target area\n" << readAll(maps.back());
  EXPECT_TRUE(zoomedOut) << "Zoom out shows the coarser picture\n" << readAll(maps.back());

  // In flight a bomb leaves the player's jet on the release key.
  const int player = probedPlayerId(debug);
  ASSERT_NE(-1, player) << debug;
  EXPECT_TRUE(std::ranges::any_of(probeRecords(debug, "store-off", "launcher", player),
                                  [](const ProbeRecord& s) { return s.is("type", "Pommi250"); }))
      << debug.substr(p);
  // Every menu screen it showed reads.
  EXPECT_EQ("", unreadableFrames(m_Run + "/dump"));
}

// A generated sweep's briefing names the controller the mission drew from the player nation's
// list (BLUE's sample: Torni, Vahti, Majakka), in the right column on the row of "TACTICAL AIR
// CONTROL"; other seeds draw another. Runs from the set-up screen to the briefing, then quits.
TEST_F(GeneratedStrikeTest, AGeneratedSweepsBriefingNamesAControllerTheSeedDraws) {
  Definitions d(m_Run + "/Menu/Screenframe.ini");
  Script s = NewMissionToTheHangar(d, 0);
  s.Click(button(d, "HangarBriefing"), 60).Line("quit", 10);
  std::ofstream(m_Run + "/input.txt") << s.Text();
  const std::string base = m_Env + "KESH_INPUT_SCRIPT='" + m_Run + "/input.txt' ";
  const std::regex label(R"re(PAINTED "TACTICAL AIR CONTROL" 0,(\d+))re");
  std::set<std::string> drawn;
  // Seeds until two differ; each controller is one of three, so a few suffice.
  for (unsigned seed = 1; seed <= 6 && drawn.size() < 2; ++seed) {
    fs::remove_all(m_Run + "/dump");
    m_Env = base + "KESH_RANDOM_SEED=" + std::to_string(seed) + " ";
    RunResult r = Run();
    ASSERT_EQ(0, r.exitCode) << r.output;
    const std::string brief = readAll(newestDumpWith(m_Run + "/dump", "TACTICAL AIR CONTROL"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(brief, m, label)) << "seed " << seed << ": the briefing was drawn\n" << brief;
    const std::regex controller("PAINTED \"(Torni|Vahti|Majakka)\" 330," + m[1].str() + "\\s");
    std::smatch c;
    ASSERT_TRUE(std::regex_search(brief, c, controller)) << "seed " << seed << "\n" << brief;
    drawn.insert(c[1].str());
  }
  EXPECT_EQ(2u, drawn.size()) << "another seed, another controller";
}

}  // namespace
