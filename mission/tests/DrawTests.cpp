// The map overlay against a top-down camera of our own (100 m a pixel, north up) and a graphics
// engine that records what is drawn: grid lines every step with their labels, the route from
// the player through the remaining waypoints with their icons, and the markers of the aircraft.
#include <gtest/gtest.h>

#include <cmath>

#include "NullCamera.h"
#include "RunTestSupport.h"

namespace {

using missiontest::kEnemy;
using missiontest::kFriendly;

constexpr double kScale = 100.0;  // metres per pixel

class MapCamera : public NullCamera {
 public:
  MapCamera() {
    params.left = 0;
    params.top = 0;
    params.right = 639;
    params.bottom = 479;
    position = PositionClass(20000, 20000, 50000);
  }
  VectorClass* ProjectWorldPoint(VectorClass* out, const PositionClass* w) override {
    out->x = static_cast<float>(320 + (w->x - position.x) / kScale);
    out->y = 1.0f;
    out->z = static_cast<float>(240 - (w->y - position.y) / kScale);
    return out;
  }
  VectorClass* UnprojectPoint(VectorClass* out, const float* s, float) override {
    out->x = static_cast<float>((s[0] - 320) * kScale);
    out->y = static_cast<float>((240 - s[2]) * kScale);
    out->z = 0;
    return out;
  }
  int IsOnScreenMargin(const VectorClass* s, int m) override {
    return s->x >= -m && s->x <= params.right + m && s->z >= -m && s->z <= params.bottom + m;
  }
};

struct Image {
  int x, y, w, h, texture;
  bool rotated;
  float angle;
};

class RecordingGFX : public NullGFX {
 public:
  CameraClass* gfxGetCurrentCamera() override { return &camera; }
  int gfxLoadTexture(const char* name, int, int, int) override {
    names.emplace_back(name);
    return static_cast<int>(names.size()) - 1;
  }
  int gfxAddLineVertex(const LineVertex* v) override {
    vertices.push_back(*v);
    return 1;
  }
  void gfxDrawImagePixels(int x, int y, int w, int h, int texture, int) override {
    images.push_back({x, y, w, h, texture, false, 0});
  }
  void gfxDrawRotatedImagePixels(int x, int y, int w, int h, int texture, float angle) override {
    images.push_back({x, y, w, h, texture, true, angle});
  }
  void gfxDrawText(const char* text, float x, float y, int, int flags) override {
    texts.push_back({text, x, y, flags});
  }
  void gfxSetAntialias(int on) override { antialias.push_back(on); }
  int Texture(const char* name) const {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int>(i);
    return -2;
  }
  struct Text {
    std::string text;
    float x, y;
    int flags;
  };
  MapCamera camera;
  std::vector<std::string> names;
  std::vector<LineVertex> vertices;
  std::vector<Image> images;
  std::vector<Text> texts;
  std::vector<int> antialias;
};

class DrawTest : public missiontest::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    Register("GFX", static_cast<GFXInterface*>(&gfx));
    // The control file's icons and colours, read again.
    manager->msnExit();
    missiontest::writeFile(mmg.control + "/MissionControl.ini",
                           "[MissionControl]\nMaxEventLog=50\n[Map]\nMapIconSize=16\nWaypointIconSize=12\n"
                           "FriendlyIcon=F.tga\nEnemyIcon=E.tga\nWaypointIcon=W.tga\nIPIcon=I.tga\nTargetIcon=T.tga\n"
                           "FriendlyRunwayIcon=FR.tga\nEnemyRunwayIcon=ER.tga\nGridLineColor=1,0,0\n"
                           "MinorGridLineColor=0,1,0\nWaypointLineColor=1,1,0\n");
    manager->msnInit();
    ter.info.gridFlag = 1;
    ter.info.gridStep = 10000;
  }
  void TearDown() override {
    manager->msnCleanupMission();
    core.interfaces.ifmUnregisterInterface("GFX");
    RunTest::TearDown();
  }
  RecordingGFX gfx;
};

TEST_F(DrawTest, GridLinesEveryStepWithTheirNumbers) {
  AddFlight(2, kFriendly);
  Begin();
  manager->msnDraw();
  // 640 x 480 pixels of 100 m about (20 km, 20 km): x from -12 km to 51.9 km, y -3.9 to 44 km.
  std::vector<float> columns, rows;
  for (size_t v = 0; v + 1 < gfx.vertices.size(); v += 2) {
    const LineVertex& a = gfx.vertices[v];
    const LineVertex& b = gfx.vertices[v + 1];
    // A vertex is (x, depth, y): a column runs from the bottom to the top.
    if (a.position[0] == b.position[0] && a.colour[2] == 0 && a.position[2] == 479 && b.position[2] == 0)
      columns.push_back(a.position[0]);
    if (a.position[2] == b.position[2] && a.colour[2] == 0 && a.position[0] == 0) rows.push_back(a.position[2]);
  }
  EXPECT_EQ((std::vector<float>{20, 120, 220, 320, 420, 520, 620}), columns) << "x = -10 km .. 50 km";
  EXPECT_EQ((std::vector<float>{440, 340, 240, 140, 40}), rows) << "y = 0 .. 40 km, north up";
  // Line 0 is a multiple of ten steps: the major colour; the others the minor one.
  int major = 0;
  for (const LineVertex& v : gfx.vertices) major += v.colour[0] == 1 && v.colour[1] == 0;
  EXPECT_EQ(4, major) << "the vertical and the horizontal line 0, two vertices each";
  // Each vertical line's number at the top and the bottom, each horizontal line's at both sides.
  int found = 0;
  for (const auto& t : gfx.texts) {
    if (t.text == "02" && t.flags == 34) {
      EXPECT_FLOAT_EQ(320.0f / 639.0f, t.x);
      ++found;
    }
    if (t.text == "03" && t.flags == 68) {
      EXPECT_FLOAT_EQ(140.0f / 479.0f, t.y);
      ++found;
    }
  }
  EXPECT_EQ(2, found);
  EXPECT_EQ((std::vector<int>{0, 1}), gfx.antialias);
}

TEST_F(DrawTest, NoGridWhereTheTerrainMarksNone) {
  ter.info.gridFlag = 0;
  AddFlight(2, kFriendly);
  Begin();
  manager->msnDraw();
  EXPECT_TRUE(gfx.texts.empty());
  EXPECT_EQ((std::vector<int>{0, 1}), gfx.antialias) << "anti-aliasing back on anyway";
}

TEST_F(DrawTest, RouteAndMarkersAtTheirProjections) {
  AircraftMissionClass* f = AddFlight(2, kFriendly, 0, PositionClass{20000, 20000, 1000});
  f->m_WaypointCount = 3;
  const int types[] = {0, 1, 2};
  for (int i = 0; i < 3; ++i) {
    f->m_Waypoints[i].m_Position = PositionClass(25000.0 + 5000 * i, 20000, 1000);
    f->m_Waypoints[i].m_Type = static_cast<int16_t>(types[i]);
  }
  AddFlight(1, kEnemy, 1, PositionClass{30000, 25000, 2000});
  AddFlight(1, kEnemy, 1, PositionClass{10000, 15000, 2000});
  Begin();
  // The second enemy is detected; the first is not and gets no marker.
  BaseObjectClass* seen = world.objects[Entry(2).m_MemberIds[0]].get();
  seen->SetFlags(seen->GetFlags() | 0x40);
  for (auto& [id, group] : world.memberGroups) group = g_Mission.ids.aircraftGroup;
  manager->msnDraw();
  auto drawnAt = [&](int texture, int cx, int cy) {
    for (const Image& i : gfx.images)
      if (i.texture == texture && i.x + i.w / 2 == cx && i.y + i.h / 2 == cy) return true;
    return false;
  };
  EXPECT_TRUE(drawnAt(gfx.Texture("W.tga"), 370, 240)) << "waypoint 1 at 25 km";
  EXPECT_TRUE(drawnAt(gfx.Texture("I.tga"), 420, 240));
  EXPECT_TRUE(drawnAt(gfx.Texture("T.tga"), 470, 240));
  EXPECT_TRUE(drawnAt(gfx.Texture("F.tga"), 320, 240)) << "the player's aircraft";
  EXPECT_TRUE(drawnAt(gfx.Texture("E.tga"), 220, 290)) << "the detected enemy";
  EXPECT_FALSE(drawnAt(gfx.Texture("E.tga"), 420, 190)) << "the enemy nobody has seen";
  // The route: from the player through the three waypoints, in the waypoint line's colour.
  int route = 0;
  for (const LineVertex& v : gfx.vertices) route += v.colour[0] == 1 && v.colour[1] == 1 && v.colour[2] == 0;
  EXPECT_EQ(6, route);
}

}  // namespace
