// The sample carrier mission (Missions/Deckstart.MSN) flown from the single-mission screen's
// saved missions with the shipped keys, in Kesh itself, headless and scripted: the pair stands on
// Tukialus's deck and her catapults launch the player's jet off it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
  // Flies Deckstart with the script and reads the player's log and the probe's height of the
  // player at each screenshot key.
  void FlyDeckstart(const std::string& name, const std::string& script, const std::string& mission = "Deckstart") {
    PrepareSavedMission(mission, script);
    PaceFrames();
    WithFlightLog();
    RunResult r = Run();
    m_Debug = Read("debug.txt");
    Keep(name, m_Debug);
    EXPECT_EQ(0, r.exitCode) << r.output;
    ASSERT_EQ("", RoadFlown(m_Debug)) << m_Debug;
    EXPECT_EQ(std::string::npos, m_Debug.find("Unable to load new model")) << "the deck's collision mesh too\n" << m_Debug;
    const auto first = probeRecords(m_Debug, "first-shot");
    ASSERT_FALSE(first.empty()) << m_Debug;
    const int player = m_Player = first[0].integer("player");
    m_Log = readFlightLog(Read("flightlog.csv"), player);
    ASSERT_GT(m_Log.size(), 200u) << Read("flightlog.csv");
    for (const ProbeRecord& a : probeRecords(m_Debug, "shot-aircraft", "id", player))
      m_ShotZ[std::min(3, a.integer("n"))] = a.number("z_m");
  }
  // On the deck (20 m, the aircraft's centre 1.5 m above it) at the ship's speed until the
  // stroke (the first frame above 20 m/s: she sails at 15 m/s at most); within 4 s of its start
  // faster than it stalls (55 m/s); off the bow flat at flying speed it settles a metre or three
  // before it climbs away along the deck, her course on the leg into the wind (from 250 degrees).
  // The stroke's index.
  size_t ExpectLaunched() {
    const std::vector<LogLine>& log = m_Log;
    size_t stroke = 0;
    while (stroke < log.size() && log[stroke].Speed() < 20) ++stroke;
    if (stroke == log.size()) {
      ADD_FAILURE() << "never launched\n" << Read("flightlog.csv");
      return 0;
    }
    for (size_t i = 0; i < stroke; ++i) {
      EXPECT_NEAR(21.5, log[i].z, 1.0) << "on the deck at " << log[i].t << " s";
      EXPECT_LT(log[i].Speed(), 20.0) << "with the ship at " << log[i].t << " s";
    }
    size_t flying = stroke;
    while (flying < log.size() && log[flying].t < log[stroke].t + 4.0) ++flying;
    EXPECT_LT(flying, log.size());
    if (flying < log.size()) {
      EXPECT_GT(log[flying].Speed(), 75.0) << "the catapult's stroke, not a deck roll";
    }
    double lowest = 1e9;
    for (size_t i = stroke; i < log.size(); ++i) lowest = std::min(lowest, log[i].z);
    EXPECT_GT(lowest, 16.0) << "off the bow near the deck's height, not down toward the sea";
    EXPECT_GT(log.back().z, 150.0) << "climbing away";
    const double dx = log.back().x - log.front().x, dy = log.back().y - log.front().y;
    EXPECT_GT(std::hypot(dx, dy), 800.0);
    // The deck's course just before the stroke: she sails a racetrack, so it turns off 250 with
    // time; the jet climbs away along it.
    const LogLine& deck = log[stroke > 0 ? stroke - 1 : 0];
    const double course = std::fmod(std::atan2(deck.vx, deck.vy) * 57.29578 + 360.0, 360.0);
    EXPECT_NEAR(250.0, course, 35.0) << "on her leg into the wind";
    const double away = std::fmod(std::atan2(log.back().x - deck.x, log.back().y - deck.y) * 57.29578 + 360.0, 360.0);
    EXPECT_NEAR(0.0, std::remainder(away - course, 360.0), 10.0) << "along the deck";
    return stroke;
  }
  std::string m_Debug;
  int m_Player = -1;
  std::vector<LogLine> m_Log;
  double m_ShotZ[4] = {-1, -1, -1, -1};
};

// The pair stands on the deck, 20 m over the sea, moving with the carrier as she turns into the
// wind. Ctrl+A hands the player's jet to its pilot, who lets the brakes go on its catapult: held
// there until the stroke, it then goes from the deck's speed to flying speed within
// seconds, leaves the bow near the deck's height (not down toward the sea) and climbs away. The
// first picture (the chase view, frame 60) shows the jet on the grey deck with the sea beyond;
// the second (frame 600) the jet in the air over the sea.
TEST_F(CarrierRunTest, TheSampleCarrierMissionLaunchesThePlayerOffTheDeck) {
  FlyDeckstart("deckstart", "@5 tap KEY_F2\n@60 tap KEY_S\n@100 key KEY_LCTRL down\n@101 tap KEY_A\n"
                            "@103 key KEY_LCTRL up\n@600 tap KEY_S\n@620 tap KEY_ESCAPE\n");
  if (HasFatalFailure()) return;
  const size_t stroke = ExpectLaunched();
  EXPECT_GT(m_Log[stroke].t, 4.0) << "held on the deck before the stroke";
  // The probe's places at the pictures' keys: the player on the deck at the first, over 60 m at
  // the second.
  EXPECT_NEAR(21.5, m_ShotZ[1], 1.0) << m_Debug;
  EXPECT_GT(m_ShotZ[2], 60.0) << m_Debug;
  const std::string& debug = m_Debug;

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

// The player's own launch: on its catapult the jet runs up to full power (Page Up, two seconds
// from idle) held by the brakes, W lets them go and the stroke flings it off the bow; Down (the
// stick back) climbs it away; the second picture (frame 680) is taken in the air. Nothing hands the jet to its pilot.
TEST_F(CarrierRunTest, ThePlayerRunsUpOnTheBrakesAndTheCatapultLaunchesThePlayer) {
  FlyDeckstart("deckbrakes", "@5 tap KEY_F2\n@60 key KEY_PAGEUP down\n@200 key KEY_PAGEUP up\n@240 tap KEY_S\n"
                             "@250 tap KEY_W\n@280 key KEY_DOWN down\n@400 key KEY_DOWN up\n@680 tap KEY_S\n"
                             "@700 tap KEY_ESCAPE\n");
  if (HasFatalFailure()) return;
  // The first picture (frame 240) is taken at full power, the jet still on the deck.
  EXPECT_NEAR(21.5, m_ShotZ[1], 1.0) << "held on the deck at full power\n" << m_Debug;
  EXPECT_GT(m_ShotZ[2], 60.0) << m_Debug;
  const size_t stroke = ExpectLaunched();
  // The brakes held it at full power: the stroke began after W, not during the run-up.
  EXPECT_GT(m_Log[stroke].t, m_Log.front().t + 6.0) << Read("flightlog.csv");
}

// The recovery: Deckrecovery puts the player's jet on the final 2.8 km behind the carrier, on
// the line of her landing deck; Ctrl+A hands it to its pilot, who lowers the hook, flies the
// glide path onto the moving deck, catches a wire and stops. From touchdown on the jet stays at
// the deck's height; the wire takes it from flying speed to about hers within seconds (the
// brakes alone would roll it off the deck's end); and the picture (frame 1300, some ten seconds
// after touchdown, when she has sailed on more than 100 m) finds it on her deck, near the ship's
// place at that same picture.
TEST_F(CarrierRunTest, TheAIPilotLandsThePlayersJetOnTheDeck) {
  FlyDeckstart("deckrecovery", "@5 tap KEY_F2\n@8 key KEY_LCTRL down\n@9 tap KEY_A\n@11 key KEY_LCTRL up\n"
                               "@1300 tap KEY_S\n@1320 tap KEY_ESCAPE\n", "Deckrecovery");
  if (HasFatalFailure()) return;
  size_t down = 0;
  while (down < m_Log.size() && m_Log[down].z > 23.0) ++down;
  ASSERT_LT(down, m_Log.size()) << "never came down\n" << Read("flightlog.csv");
  EXPECT_GT(m_Log[down].Speed(), 60.0) << "flying onto the deck";
  for (size_t i = down; i < m_Log.size(); ++i) EXPECT_NEAR(21.5, m_Log[i].z, 1.5) << "on the deck at " << m_Log[i].t << " s";
  size_t caught = down;
  while (caught < m_Log.size() && m_Log[caught].Speed() > 30.0) ++caught;
  ASSERT_LT(caught, m_Log.size());
  EXPECT_LT(m_Log[caught].t - m_Log[down].t, 4.0) << "held by a wire";
  EXPECT_GT(m_Log.back().t - m_Log[down].t, 8.0) << "the picture well after touchdown";

  // The last of each: where the probe puts the ship and the jet at the picture's key.
  const auto ships = probeRecords(m_Debug, "group-lead");
  const auto jets = probeRecords(m_Debug, "shot-aircraft", "id", m_Player);
  ASSERT_FALSE(ships.empty()) << m_Debug;
  ASSERT_FALSE(jets.empty()) << m_Debug;
  const ProbeRecord &ship = ships.back(), &jet = jets.back();
  ASSERT_EQ(ship.integer("shot"), jet.integer("n") + 1) << "one picture: the probe counts its keys from 1, the shots from 2";
  const double dx = jet.number("x_m") - ship.number("x_m"), dy = jet.number("y_m") - ship.number("y_m");
  // Within her deck: 270 m long, the wires aft of her middle.
  EXPECT_LT(std::hypot(dx, dy), 135.0) << "on her deck at the picture\n" << m_Debug;
  EXPECT_NEAR(21.5, jet.number("z_m"), 1.0) << m_Debug;
}

}  // namespace
