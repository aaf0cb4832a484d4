// The planning map: its conversions and route timing, and the sample mission's map headless
// through Screenframe: the map dragged (the picture shifts by the drag, checked against the
// level's picture file), a waypoint dragged (its place, its times, its panel).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MissionWords.h"
#include "PlanningMap.h"
#include "ScreenRunSupport.h"
#include "Text.h"
#include "interfaces/opt.h"

using namespace screentest;

namespace {

TEST(PlanningMapMath, WorldAndMapPixelsAndTheRoutesTimes) {
  PlanningMapLevel l;
  l.mapWidth = l.mapHeight = 640;
  l.scaleX = l.scaleY = 640.0 / 64000;
  int px = 0, py = 0;
  mapWorldToPixel(l, 30000, 21000, &px, &py);
  EXPECT_EQ(300, px);
  EXPECT_EQ(430, py) << "y runs down from the picture's top";
  double x = 0, y = 0;
  mapPixelToWorld(l, 300, 430, &x, &y);
  EXPECT_DOUBLE_EQ(30000, x);
  EXPECT_DOUBLE_EQ(21000, y);

  AircraftMissionClass flight{};
  flight.m_Position = {0, 0, 0};
  flight.m_WaypointCount = 3;
  flight.m_Waypoints[0].m_Position = {3000, 4000, 1000};  // 5000 m at 250 m/s: 20 s
  flight.m_Waypoints[0].m_Speed = 250;
  flight.m_Waypoints[1].m_Position = {3000, 4100, 1000};  // 100 m at 0 m/s: counted as 100 s
  flight.m_Waypoints[1].m_Speed = 0;
  flight.m_Waypoints[2].m_Position = {3000, 4101, 0};     // 1 m at 1 m/s: 1 s
  flight.m_Waypoints[2].m_Speed = 1;
  mapRetimeRoute(&flight);
  EXPECT_FLOAT_EQ(20, flight.m_Waypoints[0].m_ArrivalTime);
  EXPECT_FLOAT_EQ(120, flight.m_Waypoints[1].m_ArrivalTime);
  EXPECT_FLOAT_EQ(121, flight.m_Waypoints[2].m_ArrivalTime);
  EXPECT_EQ(3, mapRoundSeconds(2.5f));
  EXPECT_EQ(-3, mapRoundSeconds(-2.5f));
  EXPECT_EQ(2, mapRoundSeconds(2.49f));
}

// A map that keeps what its visit ended with and records its info panel.
struct MapSeen {
  int level = -1, scrollX = -1, scrollY = -1, icons = 0;
  std::vector<RecordingTextArea::Line> panel;
};
class TestMap : public PlanningMapClass {
 public:
  TestMap(MissionControlClass* owner, MapSeen* seen) : PlanningMapClass(owner), m_Seen(seen) {}
  int InitMenuCode() override {
    int r = PlanningMapClass::InitMenuCode();
    if (m_Info) {
      m_Recorder = std::make_unique<RecordingTextArea>(m_Info);
      m_Info = m_Recorder.get();
    }
    return r;
  }
  int ExitMenuCode() override {
    if (const PlanningMapLevel* l = GetCurrentLevel()) {
      m_Seen->level = GetLevel();
      m_Seen->scrollX = l->scrollX, m_Seen->scrollY = l->scrollY;
    }
    m_Seen->icons = int(GetIcons().size());
    if (m_Recorder) m_Seen->panel = m_Recorder->lines;
    int r = PlanningMapClass::ExitMenuCode();
    m_Recorder.reset();
    return r;
  }

 private:
  MapSeen* m_Seen;
  std::unique_ptr<RecordingTextArea> m_Recorder;
};

// The sample terrain names its two map pictures (MapPicture=HarjurantaMap%d.bmp, MapLevels=2).
using PlanningMapRunTest = ScreenRunTest;

TEST_F(PlanningMapRunTest, TheMapAndAWaypointAreDragged) {
  MapSeen seen;
  PositionClass start{}, moved{};
  float arrival = -1, speed = 0;
  Hooks hooks;
  hooks.prepare = [&](TestManager& m) {
    AircraftMissionClass* f = m.GetAircraftMission(m.Data().m_PlayerFlight);
    ASSERT_TRUE(f);
    // No base and no target: the view starts at the origin, the bottom-left of the picture.
    f->m_HomeArea = f->m_TargetArea = -1;
    start = f->m_Waypoints[0].m_Position;
    m.SetScreenHandler(MissionControlClass::SCREEN_PLANNING_MAP, new TestMap(&m, &seen));
  };
  hooks.after = [&](TestManager& m) {
    AircraftMissionClass* f = m.GetAircraftMission(m.Data().m_PlayerFlight);
    moved = f->m_Waypoints[0].m_Position;
    arrival = f->m_Waypoints[0].m_ArrivalTime;
    speed = f->m_Waypoints[0].m_Speed;
    PositionClass from = f->m_Position;
    const double d = std::hypot(moved.x - from.x, moved.y - from.y);
    EXPECT_NEAR(speed > 1 ? d / speed : d, arrival, 0.01) << "timed from the flight's start";
  };
  bool tablesBack = false;
  hooks.after = [&, after = hooks.after](TestManager& m) {
    after(m);
    tablesBack = TablesGivenBack({"Chartpage.str", "MissionType.str", "WaypointType.str"});
  };
  // Level 2 (640 pixels over 64 km) starts scrolled to (0, 320). The map is dragged 40 pixels
  // left and 30 down: scroll (40, 290). Waypoint 1 at (30000, 21000) then shows at (276, 188)
  // and is dragged 20 pixels right.
  const std::string script =
      "@20 mouse 100 250\n@24 button 0 down\n@28 mouse 80 265\n@32 mouse 60 280\n@36 button 0 up\n"
      "@44 mouse 276 188\n@50 button 0 down\n@54 mouse 286 188\n@58 mouse 296 188\n@62 button 0 up\n@80 quit\n";
  EXPECT_EQ(1, Run("PlanningScreen", script, hooks)) << Log();
  EXPECT_EQ(1, seen.level);
  EXPECT_TRUE(tablesBack);
  EXPECT_EQ(40, seen.scrollX) << Log();
  EXPECT_EQ(290, seen.scrollY);
  EXPECT_GE(seen.icons, 4) << "the player's flight, the enemy pair and the route's three waypoints";
  EXPECT_NEAR(start.x + 2000, moved.x, 0.01) << "20 pixels at 100 m each";
  EXPECT_NEAR(start.y, moved.y, 0.01);
  EXPECT_NEAR(start.z, moved.z, 1e-9) << "the altitude stays";

  // The panel after the drag: the waypoint's number and its new time.
  char clock[32];
  const int s = int(std::lround(arrival));
  snprintf(clock, sizeof clock, "Time: %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  bool number = false, time = false;
  for (const auto& l : seen.panel) {
    number = number || l.text == "Waypoint 1";
    time = time || l.text == clock;
  }
  EXPECT_TRUE(number && time) << clock;

  // The picture in the window is the level's picture from the scroll position.
  std::vector<std::string> frames = Frames();
  ASSERT_FALSE(frames.empty());
  TestPicture shown = testReadPicture(frames.back());
  TestPicture level = testReadPicture(m_Dir + "/Terrain/Harjuranta/HarjurantaMap2.bmp");
  ASSERT_EQ(640, level.width);
  int same = 0, samples = 0;
  for (int y = 10; y < 320; y += 23)
    for (int x = 10; x < 200; x += 19) {
      ++samples;
      const uint8_t* a = shown.At(16 + x, 48 + y);
      const uint8_t* b = level.At(40 + x, 290 + y);
      same += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 12;
    }
  EXPECT_GT(same, samples * 8 / 10) << same << " of " << samples << " " << frames.back();
}

// An initial point is dragged like a waypoint, except an escort's: the escort meets its
// charges there.
TEST_F(PlanningMapRunTest, AnEscortsInitialPointStaysWhereItIs) {
  struct Case {
    int missionType;
    double movedBy;
  } cases[] = {{MISSION_SWEEP, 2000}, {MISSION_ESCORT, 0}};
  for (const Case& c : cases) {
    MapSeen seen;
    PositionClass start{}, moved{};
    Hooks hooks;
    hooks.prepare = [&](TestManager& m) {
      AircraftMissionClass* f = m.GetAircraftMission(m.Data().m_PlayerFlight);
      ASSERT_TRUE(f);
      f->m_HomeArea = f->m_TargetArea = -1;
      f->m_MissionType = static_cast<int16_t>(c.missionType);
      f->m_Waypoints[0].m_Type = WP_INITIAL_POINT;
      start = f->m_Waypoints[0].m_Position;
      m.SetScreenHandler(MissionControlClass::SCREEN_PLANNING_MAP, new TestMap(&m, &seen));
    };
    hooks.after = [&](TestManager& m) { moved = m.GetAircraftMission(m.Data().m_PlayerFlight)->m_Waypoints[0].m_Position; };
    // Level 2 scrolled to (0, 320): the point at (30000, 21000) shows at (316, 158).
    Run("PlanningScreen",
        "@20 mouse 316 158\n@26 button 0 down\n@30 mouse 326 158\n@34 mouse 336 158\n@38 button 0 up\n@60 quit\n", hooks);
    EXPECT_NEAR(start.x + c.movedBy, moved.x, 0.01) << "mission type " << c.missionType << "\n" << Log();
    EXPECT_NEAR(start.y, moved.y, 0.01);
  }
}

// A map that notes which flight each panel explained, the icons' places and the panel's lines.
class NotingMap : public TestMap {
 public:
  NotingMap(MissionControlClass* owner, MapSeen* seen, std::vector<AircraftMissionClass*>* explained,
            std::vector<PlanningMapIcon>* icons)
      : TestMap(owner, seen), m_Explained(explained), m_IconsOut(icons) {}
  void ShowFlightInfo(AircraftMissionClass* flight, PlanningMapIcon* icon) override {
    // The waypoint panel opens with the player's flight, asked without an icon.
    if (icon && (m_Explained->empty() || m_Explained->back() != flight)) m_Explained->push_back(flight);
    TestMap::ShowFlightInfo(flight, icon);
  }
  int ExitMenuCode() override {
    for (const PlanningMapIcon* i : GetIcons()) m_IconsOut->push_back(*i);
    return TestMap::ExitMenuCode();
  }

 private:
  std::vector<AircraftMissionClass*>* m_Explained;
  std::vector<PlanningMapIcon>* m_IconsOut;
};

// The view starts at the origin (no base, no target): level 2 scrolled to (0, 320), the window
// at (16, 48); a world point's place on the screen.
void screenOf(double x, double y, int* sx, int* sy) {
  *sx = int(0.01 * x + 0.5) + 16;
  *sy = 640 - int(0.01 * y + 0.5) - 320 + 48;
}

// A friendly flight's icon stands on the player's (at his flight's start): each left press
// moves the selection on to the next icon under the mouse, a right press back.
TEST_F(PlanningMapRunTest, PressesCycleThroughTheIconsUnderTheMouse) {
  MapSeen seen;
  std::vector<AircraftMissionClass*> explained;
  std::vector<PlanningMapIcon> icons;
  AircraftMissionClass *player = nullptr, *friendly = nullptr;
  int sx = 0, sy = 0;
  Hooks hooks;
  hooks.prepare = [&](TestManager& m) {
    player = m.GetAircraftMission(m.Data().m_PlayerFlight);
    friendly = m.GetAircraftMission(m.Data().m_PlayerFlight == 0 ? 1 : 0);
    ASSERT_TRUE(player && friendly);
    player->m_HomeArea = player->m_TargetArea = -1;
    player->m_Position = {10000, 20000, 500};
    friendly->m_Alignment = player->m_Alignment;
    m.SetScreenHandler(MissionControlClass::SCREEN_PLANNING_MAP, new NotingMap(&m, &seen, &explained, &icons));
  };
  screenOf(10000, 20000, &sx, &sy);
  const std::string script = "@20 mouse " + std::to_string(sx) + " " + std::to_string(sy) +
                             "\n@30 button 0 down\n@34 button 0 up\n@44 button 0 down\n@48 button 0 up\n"
                             "@58 button 1 down\n@62 button 1 up\n@80 quit\n";
  Run("PlanningScreen", script, hooks);
  EXPECT_EQ((std::vector<AircraftMissionClass*>{player, friendly, player, friendly}), explained)
      << "player " << player << " friendly " << friendly << "\n" << Log();
  int under = 0;
  for (const PlanningMapIcon& i : icons) under += i.object == player || i.object == friendly ? i.screenX == sx && i.screenY == sy : 0;
  EXPECT_EQ(2, under) << "both icons at " << sx << "," << sy;
}

// A carrier-based flight is shown where its carrier is, not at its home base, and its panel
// names the carrier as its base; a carrier-based player's view starts between the carrier and
// the target area.
TEST_F(PlanningMapRunTest, ACarrierFlightStandsOnItsCarrierAndNamesItAsItsBase) {
  MapSeen seen;
  std::vector<AircraftMissionClass*> explained;
  std::vector<PlanningMapIcon> icons;
  AircraftMissionClass *player = nullptr, *enemy = nullptr;
  int sx = 0, sy = 0;
  screenOf(8000, 5000, &sx, &sy);
  auto addCarrier = [](TestManager& m) {
    auto* carrier = new GroundMissionClass{};
    strCopy(carrier->m_Name, "Tukialus", sizeof carrier->m_Name);
    carrier->m_Flags = GROUP_SHIP | GROUP_CARRIER;
    carrier->m_Position = {8000, 5000, 0};
    m.Data().m_GroundGroups.Append(carrier);
  };
  Hooks hooks;
  hooks.prepare = [&](TestManager& m) {
    player = m.GetAircraftMission(m.Data().m_PlayerFlight);
    enemy = m.GetAircraftMission(m.Data().m_PlayerFlight == 0 ? 1 : 0);
    ASSERT_TRUE(player && enemy);
    ASSERT_NE(-1, enemy->m_HomeArea) << "the enemy has a base of its own";
    player->m_HomeArea = player->m_TargetArea = -1;
    player->m_Position = {10000, 20000, 500};
    addCarrier(m);
    enemy->m_Flags |= FLIGHT_CARRIER_BASED;
    m.SetScreenHandler(MissionControlClass::SCREEN_PLANNING_MAP, new NotingMap(&m, &seen, &explained, &icons));
  };
  Run("PlanningScreen",
      "@20 mouse " + std::to_string(sx) + " " + std::to_string(sy) + "\n@30 button 0 down\n@34 button 0 up\n@50 quit\n",
      hooks);
  int shown = 0;
  for (const PlanningMapIcon& i : icons)
    if (i.object == enemy) {
      ++shown;
      EXPECT_EQ(sx, i.screenX) << Log();
      EXPECT_EQ(sy, i.screenY);
    }
  EXPECT_EQ(1, shown);
  // The player's panel first, as the map opens; then the enemy's under the press.
  ASSERT_EQ((std::vector<AircraftMissionClass*>{player, enemy}), explained) << Log();
  bool base = false;
  for (const auto& l : seen.panel) base = base || l.text == "Base: Tukialus";
  EXPECT_TRUE(base) << "the enemy's panel names the carrier";

  // The player on the carrier, with a target area: the view's centre halfway between them.
  MapSeen own;
  PositionClass target{};
  hooks.prepare = [&](TestManager& m) {
    player = m.GetAircraftMission(m.Data().m_PlayerFlight);
    ASSERT_TRUE(player);
    ASSERT_TRUE(m.msnGetTargetAreaPosition(player->m_TargetArea, &target));
    addCarrier(m);
    player->m_Flags |= FLIGHT_CARRIER_BASED;
    player->m_Flags &= ~FLIGHT_START_ON_GROUND;
    m.SetScreenHandler(MissionControlClass::SCREEN_PLANNING_MAP, new TestMap(&m, &own));
  };
  Run("PlanningScreen", "@20 quit\n", hooks);
  // Level 2: 100 m a pixel, a window of 320 x 320 pixels over a 640-pixel picture.
  const double cx = (8000 + target.x) / 2, cy = (5000 + target.y) / 2;
  auto clamp = [](double v) { return std::max(0, std::min(int(std::lround(v)), 320)); };
  EXPECT_EQ(clamp(0.01 * cx - 160), own.scrollX) << Log();
  EXPECT_EQ(clamp(640 - 0.01 * cy - 160), own.scrollY);
}

// The waypoint panel's altitude and speed in the options' display unit: feet and knots (the
// knot taken as 1.9426801 per m/s) or metres and km/h.
TEST_F(PlanningMapRunTest, AWaypointsAltitudeAndSpeedInTheDisplayUnit) {
  struct Case {
    int unit;
    const char *altitude, *speed;
  } cases[] = {{0, "Altitude: 3280 ft", "Speed: 485 kt"}, {1, "Altitude: 1000 m", "Speed: 900 km/h"}};
  for (const Case& c : cases) {
    MapSeen seen;
    missiontest::writeFile(m_Dir + "/Options.ini", "[GameplayOptions]\r\nDisplayUnit=" + std::to_string(c.unit) + "\r\n");
    Hooks hooks;
    hooks.prepare = [&](TestManager& m) {
      AircraftMissionClass* f = m.GetAircraftMission(m.Data().m_PlayerFlight);
      ASSERT_TRUE(f);
      f->m_HomeArea = f->m_TargetArea = -1;
      f->m_Waypoints[0].m_Position.z = 1000;
      f->m_Waypoints[0].m_Speed = 250;
      auto* opt = coreGet<OPTInterface>(core, "OPT");
      ASSERT_TRUE(opt);
      opt->optLoadOptionIniFile((m_Dir + "/Options.ini").c_str());
      coreRelease(core, "OPT", &opt);
      m.SetScreenHandler(MissionControlClass::SCREEN_PLANNING_MAP, new TestMap(&m, &seen));
    };
    // Waypoint 1 at (30000, 21000) shows at (316, 158).
    Run("PlanningScreen", "@20 mouse 316 158\n@40 quit\n", hooks);
    bool altitude = false, speed = false;
    std::string panel;
    for (const auto& l : seen.panel) {
      altitude = altitude || l.text == c.altitude;
      speed = speed || l.text == c.speed;
      panel += l.text + "\n";
    }
    EXPECT_TRUE(altitude && speed) << "unit " << c.unit << "\n" << panel;
  }
}

// With UseNationIcon an aircraft icon shows its nation's own picture (a format with one %s
// for the nation's name); a format with other conversions, or naming a file outside the
// menu's folder, is not used and the icons keep the common picture.
TEST_F(PlanningMapRunTest, AircraftIconsInTheirNationsPicture) {
  // Colours the common icons do not have: yellow for RED, cyan for BLUE.
  for (const char* colour : {"yellow", "cyan"}) {
    const std::string file = m_Dir + "/Flag" + (colour[0] == 'y' ? std::string("RED") : std::string("BLUE")) + ".bmp";
    const std::string command = "convert -size 12x12 xc:" + std::string(colour) + " BMP3:'" + file + "'";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
  }
  struct Case {
    std::string format;
    bool own;
  } cases[] = {{"Flag%s.bmp", true}, {"Flag%d.bmp", false}, {"../Flag%s.bmp", false}, {m_Dir + "/Flag%s.bmp", false}};
  // Level 1 shows the whole terrain in the window, the enemy's base too.
  std::string original = missiontest::readFile(m_Dir + "/Screenframe.ini");
  const size_t level = original.find("InitialLevel=1");
  ASSERT_NE(std::string::npos, level);
  original.replace(level, 14, "InitialLevel=0");
  for (const Case& c : cases) {
    missiontest::writeFile(m_Dir + "/Screenframe.ini", original);
    InsertBefore(m_Dir + "/Screenframe.ini", "EnemyAircraftIcon=",
                 "UseNationIcon=TRUE\r\nNationAircraftIconFormat=" + c.format + "\r\n");
    MapSeen seen;
    std::vector<AircraftMissionClass*> explained;
    std::vector<PlanningMapIcon> icons;
    AircraftMissionClass *player = nullptr, *enemy = nullptr;
    Hooks hooks;
    hooks.prepare = [&](TestManager& m) {
      player = m.GetAircraftMission(m.Data().m_PlayerFlight);
      enemy = m.GetAircraftMission(m.Data().m_PlayerFlight == 0 ? 1 : 0);
      ASSERT_TRUE(player && enemy);
      player->m_HomeArea = player->m_TargetArea = -1;
      player->m_Position = {10000, 20000, 500};
      m.SetScreenHandler(MissionControlClass::SCREEN_PLANNING_MAP, new NotingMap(&m, &seen, &explained, &icons));
    };
    Run("PlanningScreen", "@10 mouse 600 20\n@30 quit\n", hooks);
    std::vector<std::string> frames = Frames();
    ASSERT_FALSE(frames.empty()) << Log();
    TestPicture shown = testReadPicture(frames.back());
    int checked = 0;
    for (const PlanningMapIcon& i : icons) {
      if (i.object != player && i.object != enemy) continue;
      ASSERT_TRUE(i.visible) << "icon of kind " << i.kind << " at " << i.screenX << "," << i.screenY;
      const uint8_t* p = shown.At(i.screenX, i.screenY);
      const bool red = p[0] > 200 && p[1] > 200 && p[2] < 60, blue = p[0] < 60 && p[1] > 200 && p[2] > 200;
      SCOPED_TRACE(c.format + " kind " + std::to_string(i.kind) + " " + frames.back());
      if (!c.own) {
        EXPECT_FALSE(red || blue);
      } else if (i.object == enemy) {
        EXPECT_TRUE(red) << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
      } else {
        EXPECT_TRUE(blue) << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
      }
      ++checked;
    }
    EXPECT_EQ(2, checked);
  }
}

// A full screen opened over the map (the roster, by control 1 made to lead there): nothing of
// the map (its picture, icons, route line, panel) shows on the roster's screen, whose background
// lies under its own items only.
TEST_F(PlanningMapRunTest, TheRosterOpenedOverTheMapShowsNothingOfIt) {
  LeadControlOneTo("PlanningMenu", "RosterScreen");
  Hooks hooks;
  hooks.prepare = [&](TestManager& m) {
    AircraftMissionClass* f = m.GetAircraftMission(m.Data().m_PlayerFlight);
    ASSERT_TRUE(f);
    f->m_HomeArea = f->m_TargetArea = -1;
  };
  Run("PlanningScreen", "@20 mouse 316 158\n@30 mouse 110 452\n@34 click 110 452\n@70 mouse 320 300\n@90 quit\n", hooks);
  std::vector<std::string> frames = Frames();
  ASSERT_FALSE(frames.empty()) << Log();
  auto listing = [](const std::string& bmp) { return missiontest::readFile(bmp.substr(0, bmp.size() - 4) + ".txt"); };
  int map = 0, roster = 0;
  for (const std::string& f : frames) {
    const std::string shown = listing(f);
    if (shown.find("TEXT \"Zoom in\"") != std::string::npos) {
      ++map;
      EXPECT_NE(std::string::npos, shown.find("MapWaypoint.bmp")) << "the map's own icons " << f;
    } else if (shown.find("PAINTED \"MISSIONS\"") != std::string::npos) {
      ++roster;
      for (const char* of : {"HarjurantaMap", "MapWaypoint.bmp", "MapFriendlyAircraft.bmp", "MapEnemyAircraft.bmp",
                             "MapHighlight.bmp", "Callsign: "})
        EXPECT_EQ(std::string::npos, shown.find(of)) << of << " shows through " << f << "\n" << shown;
    }
  }
  EXPECT_GT(map, 0) << Log();
  EXPECT_GT(roster, 0) << Log();
  // The roster's picture where the map's waypoint was: the background's colour, as the roster
  // shows it opened by itself.
  TestPicture over = testReadPicture(frames.back());
  Run("RosterScreen", "@20 mouse 320 300\n@40 quit\n");
  std::vector<std::string> alone = Frames();
  ASSERT_FALSE(alone.empty());
  TestPicture own = testReadPicture(alone.back());
  int differ = 0;
  for (int y = 48; y < 368; y += 4)
    for (int x = 16; x < 336; x += 4) {
      const uint8_t *a = over.At(x, y), *b = own.At(x, y);
      differ += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24;
    }
  EXPECT_LT(differ, 40) << "of 6400 samples in the map's window " << frames.back() << " " << alone.back();
}

}  // namespace
