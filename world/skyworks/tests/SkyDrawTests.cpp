// The sky's meshes, colours and passes, the sun and moon lights and the screen
// quads of the stars, sun and flares, over the recording engine.
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <algorithm>

#include "SkyFixture.h"
#include "TestTemp.h"

namespace {

using skyfake::Fake;
using skyfake::FakeMesh;

const ColorVertex& Vtx(MeshClass* m, int i) { return Fake(m)->V()[i]; }

void ExpectAt(const ColorVertex& v, float x, float y, float z) {
  EXPECT_NEAR(v.position[0], x, 0.5f);
  EXPECT_NEAR(v.position[1], y, 0.5f);
  EXPECT_NEAR(v.position[2], z, 0.5f);
}

void ExpectColour(const ColorVertex& v, const skyworks::Rgb& c) {
  EXPECT_NEAR(v.colour[0], c.r, 1e-5f);
  EXPECT_NEAR(v.colour[1], c.g, 1e-5f);
  EXPECT_NEAR(v.colour[2], c.b, 1e-5f);
}

TEST_F(SkyTest, PanelMeshesOfASector) {
  const skyworks::SkyClass& sky = env.GetSky();
  MeshClass* up = sky.Upper(1);
  MeshClass* low = sky.Lower(1);
  ASSERT_NE(nullptr, up);
  // Eight segments: nine vertices a ring, three rings and the apex; five triangles a segment.
  EXPECT_EQ(28, Fake(up)->d.vertexCount);
  EXPECT_EQ(120, Fake(up)->d.indexCount);
  EXPECT_EQ(40, Fake(up)->d.primitiveCount);
  const float s = std::sin(0.785398f) * 80000.0f;
  ExpectAt(Vtx(up, 0), s, s, 10000.0f);                     // sector 1 starts at 45 degrees
  ExpectAt(Vtx(up, 8), 80000.0f, 0.0f, 10000.0f);           // and ends at 90
  ExpectAt(Vtx(up, 18), s, s, 1500.0f);                     // horizon ring at 0.15
  ExpectAt(Vtx(up, 9), s, s, (0.15f + 0.425f) * 10000.0f);  // middle ring
  ExpectAt(Vtx(up, 27), 0.0f, 0.0f, 80000.0f);              // apex
  ExpectAt(Vtx(low, 0), s, s, 1500.0f);
  ExpectAt(Vtx(low, 18), s, s, -10000.0f);
  ExpectAt(Vtx(low, 27), 0.0f, 0.0f, -10000.0f);
  EXPECT_FLOAT_EQ(0.5f, Vtx(up, 13).uv[0]);
  EXPECT_NEAR(1.0f - 0.575f, Vtx(up, 13).uv[1], 1e-6f);
  EXPECT_FLOAT_EQ(1.0f, Vtx(low, 27).uv[1]);

  const uint16_t* i = Fake(up)->d.indices;
  // Segment 0 (even) and segment 1 (odd) turn their diagonals the other way.
  const uint16_t even[12] = {0, 9, 1, 9, 10, 1, 9, 19, 10, 9, 18, 19};
  const uint16_t odd[12] = {1, 10, 11, 1, 11, 2, 10, 19, 11, 19, 20, 11};
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(even[k], i[k]) << k;
    EXPECT_EQ(odd[k], i[12 + k]) << k;
  }
  // The fans close the rings at the apex.
  EXPECT_EQ(0, i[96]);
  EXPECT_EQ(1, i[97]);
  EXPECT_EQ(27, i[98]);
  const uint16_t* l = Fake(low)->d.indices;
  EXPECT_EQ(18, l[96]);
  EXPECT_EQ(27, l[97]);
  EXPECT_EQ(19, l[98]);
  // The sky is drawn without depth test or write.
  EXPECT_EQ(0u, Fake(up)->d.material->m_Flags & (MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE));
}

TEST_F(SkyTest, TheHorizonDistanceBecomesTheRadiusAndOutlivesAReload) {
  // Set after the load, as the flight engine does: the built panels follow.
  env.envSetHorizonDistance(40000.0f);
  MeshClass* up = env.GetSky().Upper(2);
  ExpectAt(Vtx(up, 0), 40000.0f, 0.0f, 5000.0f);  // sector 2 starts at 90 degrees
  ExpectAt(Vtx(up, 27), 0.0f, 0.0f, 40000.0f);
  ExpectAt(Vtx(env.GetSky().Lower(2), 18), 40000.0f, 0.0f, -5000.0f);
  env.envUnloadEnvironment();
  env.envSetHorizonDistance(40000.0f);
  ASSERT_EQ(1, env.envLoadEnvironment("Skyworks.ini"));
  ExpectAt(Vtx(env.GetSky().Upper(2), 0), 40000.0f, 0.0f, 5000.0f);
  // Unloading forgets it: the file's sky distance again.
  env.envUnloadEnvironment();
  ASSERT_EQ(1, env.envLoadEnvironment("Skyworks.ini"));
  ExpectAt(Vtx(env.GetSky().Upper(2), 0), 80000.0f, 0.0f, 10000.0f);
}

// Every material of the file goes through the engine's reader with shader keys allowed, which
// loads the stage textures; the twilight sun's template is only a pattern for its frames.
TEST_F(SkyTest, MaterialsAreReadByTheEngineWithShaderKeys) {
  std::set<std::string> sections;
  for (const auto& [section, allowShader] : gfx.materialReads) {
    EXPECT_EQ(1, allowShader) << section;
    sections.insert(section);
  }
  for (const char* s : {"MoonMaterial", "DaySunMaterial", "SunFlareMaterial", "LensFlareMaterial", "SkyMaterial",
                        "StarMaterial", "CloudLayerMaterial", "CloudMaterial"})
    EXPECT_EQ(1u, sections.count(s)) << s;
  EXPECT_EQ(0u, sections.count("TwilightSunMaterial"));
  EXPECT_EQ(1, gfx.CountTextures("Sky\\Sun.tga"));
  EXPECT_EQ(1, gfx.CountTextures("Sky\\TwilightSun04.tga")) << "each frame prepared with its own texture";
}

TEST_F(SkyTest, ColoursFollowTheLightOfTheMoment) {
  Clock(2000, 7, 1, 12);
  Place(0, 0, 100, {0, 1, 0});
  env.envUpdate(0.0f);
  const skyworks::LightStateClass& c = env.GetSkyLight().GetCurrent();
  MeshClass* up = env.GetSky().Upper(3);
  MeshClass* low = env.GetSky().Lower(3);
  ExpectColour(Vtx(up, 4), c.m_SkyColor);
  ExpectColour(Vtx(up, 27), c.m_SkyColor);
  ExpectColour(Vtx(up, 22), c.m_HorizonColor);
  skyworks::Rgb mid{(c.m_SkyColor.r + c.m_HorizonColor.r) / 2, (c.m_SkyColor.g + c.m_HorizonColor.g) / 2,
                    (c.m_SkyColor.b + c.m_HorizonColor.b) / 2};
  ExpectColour(Vtx(up, 13), mid);
  ExpectColour(Vtx(low, 4), c.m_HorizonColor);
  ExpectColour(Vtx(low, 13), c.m_FogColor);
  ExpectColour(Vtx(low, 27), c.m_FogColor);

  // At dusk the horizon towards the sun takes its tint, the far side does not.
  Clock(2000, 7, 1, 19, 40);
  env.envUpdate(0.0f);
  ASSERT_TRUE(env.GetSkyLight().IsTwilight());
  const skyworks::LightStateClass& d = env.GetSkyLight().GetCurrent();
  const VectorClass sun = env.GetCelestial().GetSunDirection();
  int toward = -1, away = -1;
  for (int k = 0; k < 8; ++k) {
    const ColorVertex& v = Vtx(env.GetSky().Upper(k), 22);
    VectorClass dir{v.position[0], v.position[1], 0};
    dir.Normalize();
    if (dir.Dot(sun) > 0.5f) toward = k;
    if (dir.Dot(sun) < -0.5f) away = k;
  }
  ASSERT_GE(toward, 0);
  ASSERT_GE(away, 0);
  ExpectColour(Vtx(env.GetSky().Upper(away), 22), d.m_HorizonColor);
  const float* t = Vtx(env.GetSky().Upper(toward), 22).colour;
  const skyworks::Rgb& tint = env.GetSkyLight().GetHorizonTint();
  EXPECT_LT(std::fabs(t[0] - tint.r), std::fabs(d.m_HorizonColor.r - tint.r));
}

TEST_F(SkyTest, HorizonDropsBelowTheEyeWithAltitude) {
  struct Case {
    double altitude;
    float drop;
  } cases[] = {{0.0, 0.0f}, {10000.0, -float(std::tan(std::acos(6378137.0 / 6388137.0)) * 80000.0)}};
  for (const Case& c : cases) {
    Place(0, 0, c.altitude, {0, 1, 0});
    for (auto& m : gfx.meshes) m->placed.clear();
    env.envRenderSky(40000.0f);
    env.envRenderForeground(0);
    const auto& placed = Fake(env.GetSky().Upper(0))->placed;
    ASSERT_FALSE(placed.empty());
    EXPECT_NEAR(c.drop, placed[0].at.z, 2.0f) << c.altitude;
  }
}

TEST_F(SkyTest, SectorsOutsideTheViewAreNotDrawn) {
  // Looking level, the zenith is off screen: only the flagged octants draw.
  Place(0, 0, 100, {0, 1, 0});
  for (int& o : camera.octants) o = 0;
  camera.octants[2] = 1;
  env.envRenderSky(40000.0f);
  env.envRenderForeground(0);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(k == 2 ? 1u : 0u, Fake(env.GetSky().Upper(k))->placed.size()) << k;
    EXPECT_EQ(k == 2 ? 1u : 0u, Fake(env.GetSky().Lower(k))->placed.size()) << k;
  }
  // Looking up, the zenith is on screen: every sector draws.
  Place(0, 0, 100, {0, 0.2f, 1});
  env.envRenderForeground(0);
  for (int k = 0; k < 8; ++k) EXPECT_GE(Fake(env.GetSky().Upper(k))->placed.size(), 1u) << k;
}

TEST_F(SkyTest, ACoverLoadsItsHorizonCloudsOnce) {
  Weather(2, 2000.0f);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(1, gfx.CountTextures("Sky\\HorizonCloud3_" + std::to_string(k) + ".tga")) << k;
  size_t loaded = gfx.textures.size();
  Weather(2, 2500.0f);
  EXPECT_EQ(loaded, gfx.textures.size());
  EXPECT_EQ(2, env.GetSky().GetCover());
  const MeshData& band = Fake(env.GetSky().HorizonMesh(0))->d;
  EXPECT_EQ(18, band.vertexCount);
  EXPECT_EQ(48, band.indexCount);
  EXPECT_EQ(&env.GetSky().HorizonMaterial(2, 0), band.material);
  // Clear with little fog selects no cover at all.
  skyworks::EnvironmentClass other;
  other.Start(&gfx, nullptr, nullptr, &rnd);
  ASSERT_EQ(1, other.envLoadEnvironment("Skyworks.ini"));
  WeatherParams w{0, 0, 0, 1, 0, 0.4f};
  other.envSetWeather(&w);
  EXPECT_EQ(-1, other.GetSky().GetCover());
  other.Stop();
}

TEST_F(SkyTest, SunAndMoonLights) {
  Clock(2000, 7, 1, 12);
  Place(0, 0, 100, {0, 1, 0});
  env.envUpdate(0.0f);
  env.envRenderSky(40000.0f);
  LightClass* sun = env.envGetSunLight();
  ASSERT_NE(nullptr, sun);
  LightData* d = nullptr;
  sun->GetData(&d);
  const skyworks::LightStateClass& c = env.GetSkyLight().GetCurrent();
  VectorClass toward = env.GetCelestial().GetSunDirection();
  EXPECT_NEAR(-toward.z, d->direction[2], 1e-5f);
  EXPECT_NEAR(c.m_SunColor.r * c.m_SunLightLevel, d->diffuse[0], 1e-5f);
  EXPECT_EQ(1, d->specularOn);
  EXPECT_EQ(1, static_cast<skyfake::FakeLight*>(sun)->submitted);
  // The scene light is sun plus ambient, clamped.
  EXPECT_LE(env.GetSceneLightColor().r, 1.0f);
  EXPECT_GT(env.GetSceneLightColor().b, c.m_AmbientColor.b * 0.5f);

  // Under an overcast deck: no specular, the direct light dimmed.
  Weather(3, 1500.0f);
  env.envUpdate(0.0f);
  env.envRenderSky(40000.0f);
  EXPECT_EQ(0, d->specularOn);
  EXPECT_LT(d->diffuse[0], c.m_SunColor.r * c.m_SunLightLevel);

  // A night of full moon: no sun light, the moon's light is submitted.
  Clock(2000, 1, 21, 0);
  env.envUpdate(0.0f);
  env.envRenderSky(40000.0f);
  env.envRenderSky(40000.0f);
  EXPECT_EQ(nullptr, env.envGetSunLight());
  EXPECT_GT(env.GetMoonLightShare(), 0.0f);
  const skyfake::FakeLight& moon = *gfx.lights[0];
  EXPECT_GE(moon.submitted, 1);
  EXPECT_NEAR(env.envGetLightLevel(), env.GetMoonLightShare(), 1e-6f);
}

// The screen quads drawn with one material.
const skyfake::QuadBatch* BatchOf(const skyfake::FakeGfx& g, const char* texture) {
  for (const auto& b : g.quads)
    if (b.material && std::string(b.material->m_Stages[0].m_TextureName) == texture) return &b;
  return nullptr;
}

float CentreX(const skyfake::QuadBatch& b, size_t q = 0) {
  float x = 0;
  for (size_t k = 0; k < 4; ++k) x += b.vertices[4 * q + k].position[0] / 4;
  return x;
}
float CentreY(const skyfake::QuadBatch& b, size_t q = 0) {
  float y = 0;
  for (size_t k = 0; k < 4; ++k) y += b.vertices[4 * q + k].position[2] / 4;
  return y;
}

TEST_F(SkyTest, SunDiscAndLensFlaresAlongTheAxisThroughTheCentre) {
  Clock(2000, 1, 1, 12);
  // The sun stands due south at 32.5 degrees; look a little to its side.
  Place(0, 0, 100, {0.3f, -0.843f, 0.45f});
  Frame();
  const auto& sm = env.GetSunMoon();
  const skyfake::QuadBatch* day = BatchOf(gfx, "Sky\\Sun.tga");
  ASSERT_NE(nullptr, day);
  EXPECT_NEAR(sm.SunX(), CentreX(*day), 0.01f);
  EXPECT_NEAR(sm.SunY(), CentreY(*day), 0.01f);
  EXPECT_NEAR(319.5f - sm.SunX(), 2 * sm.Dx(), 0.01f);
  // Each flare sits at the sun plus twice its factor times half the way to the centre.
  std::vector<const skyfake::QuadBatch*> flares;
  for (const auto& b : gfx.quads)
    if (b.material && std::string(b.material->m_Stages[0].m_TextureName) == "Sky\\LensFlare.tga") flares.push_back(&b);
  ASSERT_EQ(2u, flares.size());  // one behind the scene, one in front
  const float factors[2] = {0.6f, 1.2f};  // background first
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(sm.SunX() + 2 * factors[i] * sm.Dx(), CentreX(*flares[i]), 0.05f) << i;
    EXPECT_NEAR(sm.SunY() + 2 * factors[i] * sm.Dy(), CentreY(*flares[i]), 0.05f) << i;
  }
  // Factor 1 would land on the centre: the axis runs through it.
  EXPECT_NEAR(319.5f, sm.SunX() + 2 * sm.Dx(), 0.01f);
  EXPECT_NEAR(239.5f, sm.SunY() + 2 * sm.Dy(), 0.01f);

  // Without the flag no lens flare is drawn.
  gfx.quads.clear();
  Frame(0.02f, 0);
  EXPECT_EQ(nullptr, BatchOf(gfx, "Sky\\LensFlare.tga"));
  EXPECT_NE(nullptr, BatchOf(gfx, "Sky\\Sun.tga"));

  // Facing away from the sun: no disc, no flares.
  gfx.quads.clear();
  Place(0, 0, 100, {0, 1, 0});
  Frame();
  EXPECT_EQ(nullptr, BatchOf(gfx, "Sky\\Sun.tga"));
  EXPECT_EQ(nullptr, BatchOf(gfx, "Sky\\LensFlare.tga"));
  EXPECT_EQ(nullptr, BatchOf(gfx, "Sky\\SunFlare.tga"));
}

TEST_F(SkyTest, StarsAndMoonAtNightInOneBatchEach) {
  Clock(2000, 1, 21, 0);
  Place(0, 0, 100, {0, 0.3f, 1});
  Frame();
  const skyfake::QuadBatch* stars = BatchOf(gfx, "Sky\\Star.tga");
  ASSERT_NE(nullptr, stars);
  size_t n = stars->vertices.size() / 4;
  EXPECT_GE(n, 1u);
  EXPECT_LE(n, env.GetStarField().Stars().size());
  for (size_t q = 0; q < n; ++q) {
    EXPECT_GE(CentreX(*stars, q), 0.0f);
    EXPECT_LE(CentreX(*stars, q), 639.0f);
  }
  int batches = 0;
  for (const auto& b : gfx.quads) batches += b.material && std::string(b.material->m_Stages[0].m_TextureName) == "Sky\\Star.tga";
  EXPECT_EQ(1, batches);
  // Every star's direction is on the sky sphere of the moment.
  for (const auto& s : env.GetStarField().Stars()) EXPECT_NEAR(1.0f, s.direction.Length(), 1e-4f);
  // At noon no star is drawn.
  gfx.quads.clear();
  Clock(2000, 7, 1, 12);
  Frame();
  EXPECT_EQ(nullptr, BatchOf(gfx, "Sky\\Star.tga"));
}

TEST_F(SkyTest, TheMoonDiscShowsItsPhaseTexture) {
  // About full moon; the moon's place follows the phase one recomputation late.
  Clock(2000, 1, 21, 0);
  env.envUpdate(0.0f);
  Clock(2000, 1, 21, 0);
  env.envUpdate(0.0f);
  int index = env.GetMoon().m_PhaseIndex;
  ASSERT_GE(index, 13);
  ASSERT_LE(index, 16);
  char name[32];
  std::snprintf(name, sizeof name, "Sky\\Moon%02d.tga", index);
  EXPECT_EQ(1, gfx.CountTextures(name));
  // The disc is drawn where the moon is when looking at it.
  VectorClass moon = env.GetCelestial().GetMoonDirection();
  ASSERT_GT(moon.z, 0.0f);
  Place(0, 0, 100, moon);
  Frame();
  const skyfake::QuadBatch* disc = BatchOf(gfx, name);
  ASSERT_NE(nullptr, disc);
  EXPECT_NEAR(319.5f, CentreX(*disc), 2.0f);
  EXPECT_NEAR(240.0f, CentreY(*disc), 2.0f);
  EXPECT_FLOAT_EQ(1.0f, disc->vertices[0].colour[3]);
  // On the day of the new moon: no disc.
  Clock(2000, 1, 6, 0);
  env.envUpdate(0.0f);
  EXPECT_EQ(-1, env.GetSunMoon().MoonTexture());
}

}  // namespace

namespace {

// Reflection textures: three sky kinds of light levels of reflection levels.
class ReflectionTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    std::string pattern = testTempPath("skyworks-reflect-XXXXXX");
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir = pattern;
    std::filesystem::create_directories(dir + "/Flight");
    std::ifstream in(std::string(KESH_RUN_DIR) + "/Flight/Skyworks.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string ini = text.str();
    size_t at = ini.find("NumSunLightLevel = 0");
    ASSERT_NE(std::string::npos, at);
    ini.replace(at, 20, "NumSunLightLevel = 2");
    at = ini.find("NumReflectionLevel = 0");
    ini.replace(at, 22, "NumReflectionLevel = 3");
    std::ofstream(dir + "/Flight/Skyworks.ini", std::ios::binary) << ini;
    core.files.fmgSetBaseDirectory((dir + "/Flight").c_str());
    gfx.camera = &camera;
    env.Start(&gfx, nullptr, nullptr, &rnd);
    ASSERT_EQ(1, env.envLoadEnvironment("Skyworks.ini"));
  }
  void TearDown() override {
    env.Stop();
    std::filesystem::remove_all(dir);
    CoreTest::TearDown();
  }
  std::string dir;
  skyfake::FakeGfx gfx;
  skyfake::FakeCamera camera;
  skyfake::FakeRnd rnd;
  skyworks::EnvironmentClass env;
};

TEST_F(ReflectionTest, TheChoiceFollowsLightCoverAndDeckSide) {
  EXPECT_EQ(1, gfx.CountTextures("Reflect0_0_0.tga"));
  EXPECT_EQ(1, gfx.CountTextures("Reflect2_1_2.tga"));
  EXPECT_EQ(18u, gfx.textures.size() - size_t(std::count_if(gfx.textures.begin(), gfx.textures.end(), [](const std::string& t) { return t.find("Reflect") == std::string::npos; })));
  auto choose = [&](int cover, int hour, double altitude) {
    DateClass date;
    date.Set(2000, 7, 1);
    TimeClass time;
    time.Set(hour, 0, 0);
    env.envSetDate(&date);
    env.envSetTime(&time);
    WeatherParams w{cover, 0, 1000.0f, 100.0f, 0.0f, 0.6f};
    env.envSetWeather(&w);
    camera.position = {0, 0, altitude};
    gfx.reflections.clear();
    env.envUpdate(0.0f);
    return gfx.reflections.empty() ? -1 : gfx.reflections.back();
  };
  // level = (1 - light) x 2 clamped to 0..1; choice = level + 2 x kind.
  EXPECT_EQ(0, choose(0, 12, 500));   // clear noon
  EXPECT_EQ(1, choose(0, 0, 500));    // clear night
  EXPECT_EQ(3, choose(2, 0, 500));    // broken: kind 1
  EXPECT_EQ(5, choose(3, 0, 500));    // under the deck: kind 2
  EXPECT_EQ(1, choose(3, 0, 3000));   // above it: kind 0
  EXPECT_EQ(-1, choose(3, 0, 3000));  // the same choice is not handed again
}

}  // namespace
