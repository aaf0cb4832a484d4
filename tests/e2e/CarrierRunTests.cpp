// The sample carrier mission (Missions/Deckstart.MSN) flown from the single-mission screen's
// saved missions with the shipped keys, in Kesh itself, headless and scripted: the pair stands on
// Tukialus's deck and her catapults launch the player's jet off it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SavedMissionRun.h"
#include "TestPicture.h"
#include "shell/Switches.h"

namespace {

// The player's jet's line of the exporter's log: one a frame.
struct LogLine {
  double t, x, y, z, vx, vy, vz;
  double Speed() const { return std::sqrt(vx * vx + vy * vy + vz * vz); }
};

std::vector<LogLine> readFlightLog(const std::string& csv, int player) {
  std::vector<LogLine> log;
  std::istringstream in(csv);
  std::string row;
  std::getline(in, row);
  for (; std::getline(in, row);) {
    LogLine l{};
    int id = -1;
    if (std::sscanf(row.c_str(), "%lf,%d,%lf,%lf,%lf,%lf,%lf,%lf", &l.t, &id, &l.x, &l.y, &l.z, &l.vx, &l.vy, &l.vz) == 8 &&
        id == player)
      log.push_back(l);
  }
  return log;
}

class CarrierRunTest : public SavedMissionFlightTest {
 protected:
  void WithFlightLog() {
    std::string startup = Read("startup.ini");
    const size_t at = startup.find("ExporterDLL=");
    ASSERT_NE(std::string::npos, at);
    startup.insert(at + 12, "Flightlog.dll");
    std::ofstream(m_Run + "/startup.ini", std::ios::binary) << startup;
  }
  void Keep(const std::string& name, const std::string& debug) {
    const char* keep = switchText(KeshSwitch::E2eKeepDir);
    if (!keep) return;
    for (const char* shot : {"Shot002", "Shot003"})
      if (fs::exists(m_Run + "/ScreenShots/" + shot + ".bmp"))
        fs::copy_file(m_Run + "/ScreenShots/" + shot + ".bmp", std::string(keep) + "/" + name + "-" + shot + ".bmp",
                      fs::copy_options::overwrite_existing);
    std::ofstream(std::string(keep) + "/" + name + ".txt") << debug;
    if (fs::exists(m_Run + "/flightlog.csv"))
      fs::copy_file(m_Run + "/flightlog.csv", std::string(keep) + "/" + name + ".csv", fs::copy_options::overwrite_existing);
  }
};

// The pair stands on the deck, 20 m over the sea, moving with the carrier as she turns into the
// wind. Ctrl+A hands the player's jet to its pilot, who asks the deck for a catapult: held by
// the brakes until the stroke, it then goes from the deck's speed to flying speed within
// seconds, leaves the bow at the deck's height (not below it) and climbs away over the sea. The
// first picture (the chase view, frame 60) shows the jet on the grey deck with the sea beyond;
// the second (frame 600) the jet in the air over the sea.
TEST_F(CarrierRunTest, TheSampleCarrierMissionLaunchesThePlayerOffTheDeck) {
  PrepareSavedMission("Deckstart", "@5 tap KEY_F2\n@60 tap KEY_S\n@100 key KEY_LCTRL down\n@101 tap KEY_A\n"
                                   "@103 key KEY_LCTRL up\n@600 tap KEY_S\n@620 tap KEY_ESCAPE\n");
  PaceFrames();
  WithFlightLog();
  RunResult r = Run();
  const std::string debug = Read("debug.txt");
  Keep("deckstart", debug);
  EXPECT_EQ(0, r.exitCode) << r.output;
  ASSERT_EQ("", RoadFlown(debug)) << debug;
  const size_t at = debug.find("Flightprobe: player object ");
  ASSERT_NE(std::string::npos, at) << debug;
  const int player = std::atoi(debug.c_str() + at + 27);
  const std::vector<LogLine> log = readFlightLog(Read("flightlog.csv"), player);
  ASSERT_GT(log.size(), 200u) << Read("flightlog.csv");

  // On the deck (20 m, the aircraft's centre 1.5 m above it) at the ship's speed, until the
  // stroke: the first frame above 20 m/s (she sails at 15 m/s at most).
  size_t stroke = 0;
  while (stroke < log.size() && log[stroke].Speed() < 20) ++stroke;
  ASSERT_LT(stroke, log.size()) << "never launched\n" << Read("flightlog.csv");
  ASSERT_GT(log[stroke].t, 4.0) << "held on the deck before the stroke";
  for (size_t i = 0; i < stroke; ++i) {
    EXPECT_NEAR(21.5, log[i].z, 1.0) << "on the deck at " << log[i].t << " s";
    EXPECT_LT(log[i].Speed(), 20.0) << "with the ship at " << log[i].t << " s";
  }
  // Within 4 s of the stroke's start the jet flies faster than it stalls (55 m/s) without
  // dropping below the deck, and it keeps climbing from there.
  size_t flying = stroke;
  while (flying < log.size() && log[flying].t < log[stroke].t + 4.0) ++flying;
  ASSERT_LT(flying, log.size());
  EXPECT_GT(log[flying].Speed(), 75.0) << "the catapult's stroke, not a deck roll";
  double lowest = 1e9;
  for (size_t i = stroke; i < log.size(); ++i) lowest = std::min(lowest, log[i].z);
  EXPECT_GT(lowest, 20.0) << "off the bow at the deck's height, not down toward the sea";
  EXPECT_GT(log.back().z, 150.0) << "climbing away";
  const double dx = log.back().x - log.front().x, dy = log.back().y - log.front().y;
  EXPECT_GT(std::hypot(dx, dy), 800.0);
  // Launched along the deck into the wind (from 250 degrees, the way she heads).
  const double heading = std::fmod(std::atan2(dx, dy) * 57.29578 + 360.0, 360.0);
  EXPECT_NEAR(250.0, heading, 20.0);

  // The probe's places at the pictures' keys: the player on the deck at the first, over 60 m at
  // the second.
  const std::regex placed(R"re(Flightprobe: shot key (\d): aircraft (\d+) at ([-\d.]+),([-\d.]+),([-\d.]+) heading)re");
  double shotZ[4] = {-1, -1, -1, -1};
  for (std::sregex_iterator m(debug.begin(), debug.end(), placed), e; m != e; ++m)
    if (std::stoi((*m)[2]) == player) shotZ[std::min(3, std::stoi((*m)[1]))] = std::stod((*m)[5]);
  EXPECT_NEAR(21.5, shotZ[1], 1.0) << debug;
  EXPECT_GT(shotZ[2], 60.0) << debug;

  // The pictures: the jet's light grey in the middle of both; on the deck the deck's dark grey
  // under it and the sea's blue at the left; in the air the sea below.
  const TestPicture deck = testReadPicture(m_Run + "/ScreenShots/Shot002.bmp");
  const TestPicture air = testReadPicture(m_Run + "/ScreenShots/Shot003.bmp");
  ASSERT_EQ(640, deck.width) << debug;
  ASSERT_EQ(640, air.width) << debug;
  auto count = [](const TestPicture& p, int x0, int x1, int y0, int y1, auto test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += test(p.At(x, y));
    return n;
  };
  auto light = [](const uint8_t* c) {
    return std::abs(c[0] - c[2]) < 25 && std::abs(c[1] - c[2]) < 25 && c[0] > 170;
  };
  auto deckGrey = [](const uint8_t* c) {
    return std::abs(c[0] - c[2]) < 20 && std::abs(c[1] - c[2]) < 20 && c[0] > 60 && c[0] < 130;
  };
  auto sea = [](const uint8_t* c) { return c[2] > c[0] + 25 && c[2] < 160; };
  EXPECT_GT(count(deck, 280, 360, 200, 280, light), 300) << "the jet on the deck";
  EXPECT_GT(count(deck, 0, 640, 400, 480, deckGrey), 640 * 80 * 8 / 10) << "the deck under it";
  EXPECT_GT(count(deck, 0, 100, 160, 200, sea), 100 * 40 * 8 / 10) << "the sea beside the deck";
  EXPECT_GT(count(air, 200, 440, 150, 330, light), 100) << "the jet in the air";
  EXPECT_LT(count(air, 0, 640, 400, 480, deckGrey), 640 * 80 / 10) << "no deck under it any more";
}

}  // namespace
