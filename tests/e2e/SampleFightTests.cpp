// The sample sweep and intercept (Missions/Sweepfight.MSN, Interceptfight.MSN) flown from the
// single-mission screen's saved missions with the shipped keys, in Kesh itself, headless and
// scripted: an enemy pair closing from behind fights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "SavedMissionRun.h"
#include "shell/Switches.h"

namespace {

class SampleFightTest : public SavedMissionFlightTest, public ::testing::WithParamInterface<const char*> {};

// The player flies straight on: within a minute an enemy fighter fires at him, launches at him
// or hits him (the probe ends the flight 20 frames after the first shot), and the debrief's
// result page gives the mission's result and rating.
TEST_P(SampleFightTest, AnEnemyFighterShootsAtThePlayerAndTheDebriefGivesTheResult) {
  const std::string name = GetParam();
  // A minute of paced frames (0.04 s); the quit ends the program from the debrief.
  PrepareSavedMission(name, "@5 tap KEY_F2\n@1500 tap KEY_ESCAPE\n");
  fs::copy_file(std::string(KESH_DATA_DIR) + "/Controls/Default.ini", m_Run + "/Controls/Default.ini",
                fs::copy_options::overwrite_existing);
  PaceFrames();
  DumpScreens();
  m_Env += "KESH_RANDOM_SEED=1 KESH_E2E_FIGHT=player ";
  RunResult r = Run();
  const std::string debug = Read("debug.txt");
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) std::ofstream(std::string(keep) + "/" + name + ".txt") << debug;
  EXPECT_EQ(0, r.exitCode) << r.output;
  ASSERT_EQ("", RoadFlown(debug)) << debug;
  const int player = probedPlayerId(debug);
  ASSERT_NE(-1, player) << debug;
  const std::vector<int> enemies = probedEntryMembers(debug, 1);
  ASSERT_EQ(2u, enemies.size()) << debug;
  const int a = enemies[0], b = enemies[1];
  const auto shots = probeRecords(debug, "shot-at-player");
  ASSERT_FALSE(shots.empty()) << "no enemy fired at the player\n" << debug;
  const int shooter = shots[0].integer("by"), frame = shots[0].integer("frame");
  EXPECT_TRUE(shooter == a || shooter == b) << "a fighter of the enemy pair: " << shooter;
  EXPECT_LT(frame, 1500);
  // The flight ended by the probe, not by the Escape, then the debrief.
  const size_t end = debug.find("End Flight Loop, ExitCode=1");
  ASSERT_NE(std::string::npos, end);
  ASSERT_NE(std::string::npos, debug.find("Loading Menu Surface DebriefScreen...", end)) << debug.substr(end);
  std::vector<std::string> lists;
  for (const auto& e : fs::directory_iterator(m_Run + "/dump"))
    if (e.path().extension() == ".txt") lists.push_back(e.path().string());
  std::sort(lists.begin(), lists.end());
  std::string page;
  for (auto it = lists.rbegin(); it != lists.rend() && page.empty(); ++it) {
    const std::string text = readAll(*it);
    if (text.find("PAINTED \"Result\"") != std::string::npos) page = text;
  }
  ASSERT_FALSE(page.empty()) << "the debrief's result page\n" << debug.substr(end);
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir)) std::ofstream(std::string(keep) + "/" + name + "-debrief.txt") << page;
  // Labels at x 0, values at 300 on the same row: the result says what was lost, the rating is
  // one of the four.
  std::map<int, std::string> labels, values;
  const std::regex painted(R"re(  PAINTED "(.*)" (\d+),(\d+))re");
  for (std::sregex_iterator m(page.begin(), page.end(), painted), e; m != e; ++m)
    ((*m)[2] == "0" ? labels : values)[std::stoi((*m)[3])] += (*m)[1].str();
  // A value wraps onto the rows down to the next label's.
  auto valueOf = [&](const std::string& label) {
    std::string value;
    for (auto it = labels.begin(); it != labels.end(); ++it) {
      if (it->second != label) continue;
      const auto next = std::next(it);
      const int to = next == labels.end() ? 1 << 30 : next->first;
      for (auto v = values.lower_bound(it->first); v != values.end() && v->first < to; ++v) value += v->second + " ";
    }
    return value;
  };
  const std::string result = valueOf("Result"), rating = valueOf("Rating");
  EXPECT_NE(std::string::npos, result.find("We lost a Tiira")) << "the result names the loss\n" << page;
  EXPECT_TRUE(rating == "Poor " || rating == "Fair " || rating == "Well flown " || rating == "Outstanding ") << page;
}

INSTANTIATE_TEST_SUITE_P(Missions, SampleFightTest, ::testing::Values("Sweepfight", "Interceptfight"));

}  // namespace
