// The sky through the real engine: the Renderer and Skyworks modules loaded through the DLL
// manager draw whole frames on llvmpipe, headless, and each screenshot is held against
// geometry worked out here. A pinhole camera of the view's field and orientation says where
// the sun and moon discs and the rings of the sky dome must land; the sample data file gives
// the sky's size and its colours from the zenith to the horizon and the ground below it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Celestial.h"
#include "CoreAccess.h"
#include "DateClass.h"
#include "TestPicture.h"
#include "TestTemp.h"
#include "TimeClass.h"
#include "core/CoreServices.h"
#include "interfaces/env.h"
#include "interfaces/gfx.h"
#include "interfaces/rnd.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;
constexpr double kEarthRadius = 6378137.0;  // metres, the horizon drop's sphere
constexpr double kHorizonDistance = 80000.0;

struct Rgb {
  double r = 0, g = 0, b = 0;
  double Distance(const Rgb& o) const {
    return std::max({std::fabs(r - o.r), std::fabs(g - o.g), std::fabs(b - o.b)});
  }
  double Channel(int c) const { return c == 0 ? r : c == 1 ? g : b; }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A screenshot as the tests' one picture reader gives it, by colour and brightness.
struct Picture {
  TestPicture image;
  int width = 0, height = 0;
  bool Read(const std::string& path) {
    if (!testReadPicture(path, &image)) return false;
    width = image.width, height = image.height;
    return true;
  }
  Rgb At(int x, int y) const {
    const uint8_t* p = image.At(x, y);
    return {double(p[0]), double(p[1]), double(p[2])};
  }
  double Luminance(int x, int y) const {
    Rgb c = At(x, y);
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
  }
};

// The sample environment file, read here on its own: "key = value" lines under "[Section]".
class SampleData {
 public:
  explicit SampleData(const std::string& path) {
    std::ifstream in(path);
    std::string line, section;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line[start] == ';') continue;
      if (line[start] == '[') {
        section = line.substr(start + 1, line.find(']') - start - 1);
        continue;
      }
      size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = line.substr(start, line.find_last_not_of(" \t", eq - 1) - start + 1);
      m_Values[section + "." + key] = line.substr(line.find_first_not_of(" \t", eq + 1));
    }
  }
  std::string Text(const std::string& section, const std::string& key) const {
    auto it = m_Values.find(section + "." + key);
    return it == m_Values.end() ? "" : it->second;
  }
  double Number(const std::string& section, const std::string& key) const {
    return std::atof(Text(section, key).c_str());
  }
  // A colour of 0..1 channels, as the screen shows it (0..255).
  Rgb Colour(const std::string& section, const std::string& key) const {
    Rgb c;
    std::sscanf(Text(section, key).c_str(), "%lf , %lf , %lf", &c.r, &c.g, &c.b);
    return {c.r * 255, c.g * 255, c.b * 255};
  }
  bool Empty() const { return m_Values.empty(); }

 private:
  std::map<std::string, std::string> m_Values;
};

struct Dir {
  double x, y, z;
  double Dot(const Dir& o) const { return x * o.x + y * o.y + z * o.z; }
};

// A view along f with the horizon level (no roll), as the fixture's camera is turned, and the
// pinhole projection of a perspective camera with a horizontal field of 90 degrees: the screen
// centre at ((W - 1) / 2, (H - 1) / 2), W / 2 pixels per unit of x / depth, and as many for
// z / depth, since the vertical slope is the horizontal one over the aspect W / H. Screen
// coordinates count pixel centres: pixel row i spans i - 0.5 .. i + 0.5.
struct View {
  Dir right, forward, up;
  static View Along(Dir f) {
    double n = std::sqrt(f.Dot(f));
    f = {f.x / n, f.y / n, f.z / n};
    Dir r{f.y, -f.x, 0.0};
    double m = std::sqrt(r.Dot(r));
    r = {r.x / m, r.y / m, 0.0};
    Dir u{r.y * f.z - r.z * f.y, r.z * f.x - r.x * f.z, r.x * f.y - r.y * f.x};
    return {r, f, u};
  }
  static constexpr double kScale = kWidth / 2.0;
  static constexpr double kCentreX = (kWidth - 1) / 2.0, kCentreY = (kHeight - 1) / 2.0;
  // Screen x and y of a direction in front of the camera.
  void Project(const Dir& d, double* sx, double* sy) const {
    double depth = d.Dot(forward);
    *sx = kCentreX + d.Dot(right) / depth * kScale;
    *sy = kCentreY - d.Dot(up) / depth * kScale;
  }
  // The elevation above the eye's horizontal plane seen through a screen point.
  double Elevation(double sx, double sy) const {
    double a = (sx - kCentreX) / kScale, b = (kCentreY - sy) / kScale;
    Dir ray{forward.x + a * right.x + b * up.x, forward.y + a * right.y + b * up.y,
            forward.z + a * right.z + b * up.z};
    return std::atan2(ray.z, std::hypot(ray.x, ray.y));
  }
  // The screen row in column x through which a given elevation is seen (the elevation falls
  // with the row in a view without roll).
  double RowOfElevation(double x, double elevation) const {
    double top = -4.0 * kHeight, bottom = 5.0 * kHeight;
    for (int i = 0; i < 60; ++i) {
      double mid = (top + bottom) / 2;
      (Elevation(x, mid) > elevation ? top : bottom) = mid;
    }
    return (top + bottom) / 2;
  }
};

// The dome around the eye: rings of radius R at a height factor g of the panel height above the
// sky's base, the whole dropped below the eye by the dip of the horizon at the eye's altitude.
struct SkyDome {
  double radius, panelHeight, basePosition, horizonFactor, drop;
  SkyDome(const SampleData& data, double altitude)
      : radius(kHorizonDistance),
        panelHeight(data.Number("Sky", "SkyPanelHeight")),
        basePosition(data.Number("Sky", "SkyHeightPosition")),
        horizonFactor(data.Number("Sky", "HorizonVertexHeight")),
        drop(-std::tan(std::acos(kEarthRadius / (kEarthRadius + altitude))) * kHorizonDistance) {}
  double Elevation(double g) const { return std::atan2(g * panelHeight + basePosition + drop, radius); }
  double TopRing() const { return Elevation(1.0); }              // zenith colour above it
  double HorizonRing() const { return Elevation(horizonFactor); }  // the horizon colour
  double GroundRing() const { return Elevation(0.0); }            // fog colour below it
};

struct Region {
  double cx = 0, cy = 0;
  int area = 0;
};

// The pixels at or above a luminance level connected to (x0, y0), each counted once in seen.
Region FloodRegion(const Picture& p, int x0, int y0, double level, std::vector<char>& seen) {
  Region r;
  double sx = 0, sy = 0;
  std::vector<std::pair<int, int>> todo{{x0, y0}};
  seen[size_t(y0 * p.width + x0)] = 1;
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    sx += x, sy += y, ++r.area;
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height || seen[size_t(ny * p.width + nx)]) continue;
      if (p.Luminance(nx, ny) < level) continue;
      seen[size_t(ny * p.width + nx)] = 1;
      todo.push_back({nx, ny});
    }
  }
  r.cx = sx / r.area, r.cy = sy / r.area;
  return r;
}

// The bright spot around the brightest pixel: the pixels within a few levels of it.
Region BrightestSpot(const Picture& p) {
  int bx = 0, by = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.Luminance(x, y) > p.Luminance(bx, by)) bx = x, by = y;
  std::vector<char> seen(size_t(p.width * p.height), 0);
  return FloodRegion(p, bx, by, p.Luminance(bx, by) - 6, seen);
}

// The largest region of pixels brighter than a level.
Region LargestBrightRegion(const Picture& p, double level) {
  std::vector<char> seen(size_t(p.width * p.height), 0);
  Region best;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (!seen[size_t(y * p.width + x)] && p.Luminance(x, y) >= level) {
        Region r = FloodRegion(p, x, y, level, seen);
        if (r.area > best.area) best = r;
      }
  return best;
}

class SkyRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "offscreen") GTEST_SKIP() << "runs on the offscreen driver";
    ASSERT_FALSE(data.Empty()) << "the sample Skyworks.ini";
    // At this radius the dome keeps the file's panel heights.
    ASSERT_EQ(kHorizonDistance, data.Number("Sky", "SkyDistance"));
    ASSERT_EQ(1, coreInit(core));
    started = true;
    core.files.fmgSetBaseDirectory(KESH_RUN_DIR "/Flight");
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    // The engine first: the environment takes GFX when it loads.
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Renderer.dll"));
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Skyworks.dll"));
    gfx = coreGet<GFXInterface>(core, "GFX");
    env = coreGet<ENVInterface>(core, "ENV");
    ASSERT_TRUE(gfx && env);
    GraphicsSettings s = {};
    s.width = kWidth, s.height = kHeight, s.colourDepth = 32, s.depthBuffer = 1, s.depthBufferBits = 24;
    s.maxVertexCount = 8192, s.maxIndexCount = 12288, s.maxTextureCount = 128, s.maxModelType = 8;
    s.maxMeshPerScene = 256, s.maxModelPerScene = 16, s.maxLightPerScene = 8;
    RendererOptions options = {};
    ASSERT_EQ(1, gfx->gfxInitialize(&s, &options));
    gfx->gfxAddTexturePath(KESH_RUN_DIR "/Flight");
    camera = gfx->gfxCreateCamera(CAMERA_PERSPECTIVE);
    ASSERT_TRUE(camera);
    CameraParams* p = nullptr;
    camera->GetParams(&p);
    p->left = p->top = 0;
    p->right = kWidth - 1;
    p->bottom = kHeight - 1;
    p->fov = 90.0f;
    p->aspect = float(kWidth) / float(kHeight);
    p->nearDistance = 1.0f;
    p->farDistance = 120000.0f;
    p->minPixelRadius = 1.0f;
    camera->Update();
    gfx->gfxSetCurrentCamera(camera);
    if (RNDInterface* rnd = coreGet<RNDInterface>(core, "RND")) {
      rnd->rndSetSeed(7);
      coreRelease(core, "RND", &rnd);
    }
    env->envSetHorizonDistance(float(kHorizonDistance));
    ASSERT_EQ(1, env->envLoadEnvironment("Skyworks.ini"));
  }
  void TearDown() override {
    if (!started) return;
    if (env) {
      env->envUnloadEnvironment();
      coreRelease(core, "ENV", &env);
    }
    if (gfx) {
      gfx->gfxReleaseCamera(&camera);
      gfx->gfxShutdown();
      coreRelease(core, "GFX", &gfx);
    }
    core.dll.dllFreeLibrary("Skyworks.dll");
    core.dll.dllFreeLibrary("Renderer.dll");
    coreShutdown(core);
    if (!HasFailure()) std::remove(shot.c_str());
  }

  void Clock(int y, int mo, int d, int h, int mi) {
    date.Set(y, mo, d);
    TimeClass time;
    time.Set(h, mi, 0);
    env->envSetDate(&date);
    env->envSetTime(&time);
    seconds = h * 3600 + mi * 60;
  }
  void Look(double z, Dir f) {
    altitude = z;
    view = View::Along(f);
    auto v = [](const Dir& d) { return VectorClass{float(d.x), float(d.y), float(d.z)}; };
    MatrixClass m{{v(view.right), v(view.forward), v(view.up)}};
    PositionClass at{1000.0, 2000.0, z};
    camera->SetPosition(&at);
    camera->SetOrientation(&m);
    camera->Update();
  }
  // One frame in the flight engine's order.
  void Frame() {
    // The flight engine sets both clip distances every frame: a split scene render keeps
    // the near part's far distance in the camera.
    CameraParams* p = nullptr;
    camera->GetParams(&p);
    p->nearDistance = 1.0f;
    p->farDistance = 120000.0f;
    env->envUpdate(0.02f);
    gfx->gfxBeginScene();
    gfx->gfxSetLightingEnable(1);
    gfx->gfxSetFogEnable(1);
    gfx->gfxSetCurrentCamera(camera);
    gfx->gfxClearBackground();
    env->envRenderSky(60000.0f);
    env->envRenderCloudLayer();
    gfx->gfxApplyLights();
    gfx->gfxBeginRender(1);
    env->envRenderForeground(1);
    env->envPrepareClouds();
    gfx->gfxEndRender();
    gfx->gfxClearDepth();
    gfx->gfxRenderScene();
    env->envBeginFrame(1);
    gfx->gfxClearSceneLists();
    gfx->gfxEndScene();
    gfx->gfxPresent();
  }
  // Two frames (the second with every recomputation settled), then the screenshot.
  void Shoot(const std::string& name) {
    Frame();
    Frame();
    shot = testTempPath("skyworks-" + name + ".bmp");
    ASSERT_EQ(1, gfx->gfxTakeScreenShot(shot.c_str()));
    ASSERT_TRUE(picture.Read(shot)) << shot;
    ASSERT_EQ(kWidth, picture.width);
    ASSERT_EQ(kHeight, picture.height);
  }
  // A summer afternoon under a broken deck at 2500 m, seen from 1200 m along f.
  void UnderABrokenDeck(Dir f, const std::string& name) {
    Clock(2000, 7, 1, 15, 0);
    WeatherParams w{2, 0, 2500.0f, 300.0f, 0.0f, 0.3f};
    env->envSetWeather(&w);
    Look(1200.0, f);
    Shoot(name);
  }
  Dir Sun() {
    VectorClass s;
    env->envGetReferenceDirection(&s);
    return {s.x, s.y, s.z};
  }

  // The sun disc is centred where the view projects the sun's direction: the brightest spot of
  // the picture, near white. A low sun's horizon glow, drawn straight below or above it where
  // the sun's bearing meets the dipped horizon, joins the disc into one spot between the two.
  void ExpectSunDisc(const Dir& d, const SkyDome* glowHorizon = nullptr) {
    double px, py;
    view.Project(d, &px, &py);
    Region spot = BrightestSpot(picture);
    EXPECT_NEAR(px, spot.cx, 1.0) << "sun disc x; see " << shot;
    EXPECT_GE(spot.area, 4) << "a disc, not a lone pixel";
    EXPECT_GT(picture.Luminance(int(std::lround(px)), int(std::lround(py))), 240.0) << "white where the sun projects";
    if (!glowHorizon) {
      EXPECT_NEAR(py, spot.cy, 1.0) << "sun disc y; see " << shot;
      return;
    }
    double bearing = std::hypot(d.x, d.y), gx, gy;
    view.Project({d.x / bearing, d.y / bearing, std::tan(glowHorizon->GroundRing())}, &gx, &gy);
    EXPECT_GE(spot.cy, std::min(py, gy) - 1.0) << "sun and glow y; see " << shot;
    EXPECT_LE(spot.cy, std::max(py, gy) + 1.0) << "sun and glow y; see " << shot;
  }

  // Column x from the top: the zenith colour down to the dome's top ring, then a gradient in
  // which every channel moves one way only, reaching the horizon colour at the horizon ring,
  // then the ground's one colour from just below the ground ring to the bottom. Colours not
  // given are taken from the picture itself (the top and bottom pixels).
  void ExpectColumn(int x, const SkyDome& dome, const Rgb* zenith, const Rgb* horizon, const Rgb* ground) {
    SCOPED_TRACE("column " + std::to_string(x) + "; see " + shot);
    double topRow = view.RowOfElevation(x, dome.TopRing());
    double horizonRow = view.RowOfElevation(x, dome.HorizonRing());
    double groundRow = view.RowOfElevation(x, dome.GroundRing());
    ASSERT_GT(topRow, 2.0) << "the view shows the sky above the top ring";
    ASSERT_LT(groundRow, kHeight - 3.0) << "the view shows the ground";
    Rgb sky = zenith ? *zenith : picture.At(x, 0);
    Rgb land = ground ? *ground : picture.At(x, kHeight - 1);
    int lastSky = int(std::floor(topRow)) - 1, firstLand = int(std::ceil(groundRow)) + 1;
    for (int y = 0; y <= lastSky; ++y)
      EXPECT_LE(picture.At(x, y).Distance(sky), 3.0) << "zenith colour at row " << y << ": " << picture.At(x, y);
    for (int y = firstLand; y < kHeight; ++y)
      EXPECT_LE(picture.At(x, y).Distance(land), 3.0) << "ground colour at row " << y << ": " << picture.At(x, y);
    // The horizon line: the first row that shows the ground colour starts at the ground ring.
    int line = 0;
    while (line < kHeight && picture.At(x, line).Distance(land) > 3.0) ++line;
    EXPECT_NEAR(groundRow + 0.5, line, 1.0) << "the horizon line";

    // From the top ring to the horizon ring each channel rises or falls, never both.
    int from = std::max(0, lastSky), to = int(std::lround(horizonRow));
    Rgb end = picture.At(x, to);
    for (int c = 0; c < 3; ++c) {
      double sign = end.Channel(c) >= sky.Channel(c) ? 1 : -1;
      for (int y = from + 1; y <= to; ++y)
        EXPECT_GE(sign * (picture.At(x, y).Channel(c) - picture.At(x, y - 1).Channel(c)), -2.0)
            << "channel " << c << " turns back at row " << y;
    }
    if (horizon) {
      double best = 1e9;
      for (int y = to - 1; y <= to + 1; ++y) best = std::min(best, picture.At(x, y).Distance(*horizon));
      EXPECT_LE(best, 10.0) << "horizon colour " << *horizon << " near row " << horizonRow;
    }
  }

  SampleData data{KESH_RUN_DIR "/Flight/Skyworks.ini"};
  CoreServices core;
  bool started = false;
  GFXInterface* gfx = nullptr;
  ENVInterface* env = nullptr;
  CameraClass* camera = nullptr;
  View view{};
  double altitude = 0;
  DateClass date;
  int seconds = 0;
  std::string shot;
  Picture picture;
};

TEST_F(SkyRenderTest, NoonSunAndTheDayColoursFromZenithToTheGround) {
  Clock(2000, 1, 1, 12, 0);  // the sun due south, 32.5 degrees up: the Day light state
  Look(1000.0, {0.25, -0.84, 0.45});
  Shoot("noon");
  ExpectSunDisc(Sun());
  SkyDome dome(data, altitude);
  Rgb zenith = data.Colour("Day", "SkyColor"), horizon = data.Colour("Day", "HorizonColor");
  Rgb ground = data.Colour("Day", "FogColor");
  // Columns clear of the sun and its flares, which lie between the sun and the centre.
  for (int x : {6, 30, 150}) ExpectColumn(x, dome, &zenith, &horizon, &ground);
}

TEST_F(SkyRenderTest, DuskSunOnTheHorizonAndAReddeningGradient) {
  Clock(2000, 7, 1, 19, 30);
  env->envUpdate(0.0f);
  Dir sun = Sun();
  ASSERT_LT(sun.z, 0.15) << "low enough for the twilight light states";
  Look(1000.0, {sun.x, sun.y, 0.08});
  Shoot("dusk");
  SkyDome dome(data, altitude);
  ExpectSunDisc(sun, &dome);
  for (int x : {8, 152}) {
    ExpectColumn(x, dome, nullptr, nullptr, nullptr);
    // Towards the horizon the twilight sky turns red and loses its blue.
    Rgb top = picture.At(x, 0), low = picture.At(x, int(std::lround(view.RowOfElevation(x, dome.HorizonRing()))));
    EXPECT_GT(low.r, top.r + 40) << "column " << x << ": " << top << " to " << low;
    EXPECT_LT(low.b, top.b) << "column " << x << ": " << top << " to " << low;
  }
}

TEST_F(SkyRenderTest, NightSkyIsDarkWithTheMoonWhereItsDirectionProjects) {
  // About full moon, high in the south; the moon's place takes the phase one recomputation
  // late, so the clock is set twice.
  Clock(2000, 1, 21, 0, 0);
  env->envUpdate(0.0f);
  Clock(2000, 1, 21, 0, 0);
  Look(1000.0, {0.05, -0.3, 0.95});
  Shoot("night");

  // The moon by the celestial model the unit tests hold against NOAA's solar position, with
  // the phase counted from the file's new moon.
  DateClass newMoon;
  int month = 0, day = 0, year = 0;
  ASSERT_EQ(3, std::sscanf(data.Text("Moon", "NewMoonDate").c_str(), "%d/%d/%d", &month, &day, &year));
  newMoon.Set(year, month, day);
  skyworks::MoonPhaseResult phase = skyworks::moonPhase(date, newMoon, int(data.Number("Moon", "NumMoonPhase")),
                                                        float(data.Number("Moon", "MoonMaxLightLevel")));
  skyworks::CelestialFrameClass sky;
  sky.SetLatitude(float(data.Number("Skyworks", "Latitude")));
  sky.SetInclination(float(data.Number("Skyworks", "InclinationAngle")));
  sky.SetMoonPhase(phase.phase);
  sky.Compute(date.GetDayOfYear(), seconds);
  VectorClass m = sky.GetMoonDirection();
  double px, py;
  view.Project({m.x, m.y, m.z}, &px, &py);
  Region disc = LargestBrightRegion(picture, 100.0);
  EXPECT_GE(disc.area, 12) << "the moon disc; see " << shot;
  EXPECT_NEAR(px, disc.cx, 1.0) << "moon disc x; see " << shot;
  EXPECT_NEAR(py, disc.cy, 1.0) << "moon disc y; see " << shot;

  // Elsewhere the Night sky colour, but for a few stars.
  Rgb night = data.Colour("Night", "SkyColor");
  int other = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (std::hypot(x - px, y - py) > 8 && picture.At(x, y).Distance(night) > 3.0) ++other;
  EXPECT_LT(other, kWidth * kHeight / 100) << "pixels neither night sky nor moon; see " << shot;
  EXPECT_GT(other, 0) << "stars";
}

TEST_F(SkyRenderTest, UnderABrokenDeckCloudsCrossTheSkyAboveTheBrokenFog) {
  UnderABrokenDeck({0.0, 1.0, 0.12}, "broken");
  SkyDome dome(data, altitude);
  Rgb zenith = data.Colour("Day", "SkyColor"), fog = data.Colour("Fog", "BrokenFogColor");
  int clear = 0, cloud = 0, total = 0;
  for (int x = 0; x < kWidth; ++x) {
    double groundRow = view.RowOfElevation(x, dome.GroundRing());
    for (int y = int(std::ceil(groundRow)) + 1; y < kHeight; ++y)
      ASSERT_LE(picture.At(x, y).Distance(fog), 3.0) << "broken fog at " << x << "," << y << "; see " << shot;
    // The broken horizon colour is within a few levels of the fog: the fog colour starts
    // somewhere in the band between the horizon ring and the ground ring.
    int line = 0;
    while (line < kHeight && picture.At(x, line).Distance(fog) > 3.0) ++line;
    EXPECT_GE(line, view.RowOfElevation(x, dome.HorizonRing()) + 0.5 - 1.0) << "the horizon line in column " << x;
    EXPECT_LE(line, groundRow + 0.5 + 1.0) << "the horizon line in column " << x;
    // Above the horizon clouds: open sky in the Day colour and whiter cloud between.
    for (int y = 0; y < int(view.RowOfElevation(x, dome.TopRing())) - 1; ++y, ++total) {
      Rgb c = picture.At(x, y);
      if (c.Distance(zenith) <= 3.0) ++clear;
      if (c.r > zenith.r + 60 && c.b >= zenith.b - 10) ++cloud;
    }
  }
  ASSERT_GT(total, 0);
  EXPECT_GT(clear, total / 5) << "open sky; see " << shot;
  EXPECT_GT(cloud, total / 20) << "clouds; see " << shot;
}

// The horizon's clouds are eight bands, one each 45 degrees of bearing, each its own picture:
// looking along the join of two (bearing 45), the colour steps no more from one column to the
// next there than it does across the bands' own noise beside it.
TEST_F(SkyRenderTest, TheHorizonCloudsRunOnAcrossTheJoinOfTwoBands) {
  UnderABrokenDeck({0.70710678, 0.70710678, 0.05}, "join");
  SkyDome dome(data, altitude);
  // The rows of the band, where its clouds are thickest: from the horizon ring to the top.
  const int join = kWidth / 2 - 1;  // the join lies between this column and the next
  auto step = [&](int x) {
    double sum = 0;
    const int from = int(std::ceil(view.RowOfElevation(x, dome.TopRing()))) + 1;
    const int to = int(std::floor(view.RowOfElevation(x, dome.HorizonRing()))) - 1;
    for (int y = from; y <= to; ++y) sum += picture.At(x + 1, y).Distance(picture.At(x, y));
    return sum;
  };
  double beside = 0;
  int columns = 0;
  for (int x = join - 30; x <= join + 30; ++x)
    if (std::abs(x - join) > 2) beside += step(x), ++columns;
  ASSERT_GT(columns, 0);
  beside /= columns;
  EXPECT_LE(step(join), 3.0 * beside + 6.0) << "a straight edge where the bands meet; see " << shot;
}

}  // namespace
