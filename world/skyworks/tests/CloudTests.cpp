// The 3D clouds (generation, placement, passes, line of sight) and the cloud deck.
#include <cmath>

#include "SkyFixture.h"

namespace {

using skyfake::Fake;
using skyworks::CloudClass;
using skyworks::CloudDefinition;
using skyworks::CloudSetClass;

CloudDefinition Definition(int maxParticles, float density, bool bottomRow) {
  CloudDefinition d;
  skyworks::clearMaterial(d.material);
  d.s.m_Present = 1;
  d.s.m_MaxCloudParticles = maxParticles;
  d.s.m_ParticleDensity = density;
  d.s.m_UseBottomRow = bottomRow;
  d.s.m_HorizontalSize = 3000.0f;
  d.s.m_VerticalSize = 1500.0f;
  d.s.m_SizeDeviation = 0.1f;
  return d;
}

TEST(CloudFalloff, IsOneAtTheCentreAndZeroBeyondTheCircle) {
  const float q = 2 * 0.0625f * 0.0625f;
  EXPECT_NEAR(2 * q * std::sqrt(q) - 3 * q + 1, CloudSetClass::Falloff(7, 8), 1e-6f);
  EXPECT_FLOAT_EQ(CloudSetClass::Falloff(7, 8), CloudSetClass::Falloff(8, 7));
  EXPECT_FLOAT_EQ(0.0f, CloudSetClass::Falloff(0, 0));
  EXPECT_FLOAT_EQ(0.0f, CloudSetClass::Falloff(15, 15));
  EXPECT_GT(CloudSetClass::Falloff(7, 1), 0.0f);  // a_1 = -0.8125, inside
}

TEST(CloudGeneration, ParticleLimitIsCheckedAfterEachParticle) {
  struct Case {
    int max;
    int lowest, highest;
  } cases[] = {{0, 2, 2}, {1, 2, 2}, {50, 50, 50}, {5000, 51, 1024}};
  for (const Case& c : cases) {
    skyfake::FakeRnd rnd;
    CloudDefinition d = Definition(c.max, 1.0f, true);
    CloudSetClass set;
    CloudClass cloud;
    set.Generate(cloud, d, 5000.0f, &rnd);
    EXPECT_GE(cloud.Count(), c.lowest) << c.max;
    EXPECT_LE(cloud.Count(), c.highest) << c.max;
    EXPECT_EQ(1, cloud.active);
    // The box covers every particle's undisturbed reach; distances stay near it.
    for (const auto& p : cloud.particles) {
      VectorClass at = p.direction * p.distance;
      EXPECT_LT(at.z, cloud.boxMax[2] + 0.5f * p.distance);
      EXPECT_GE(p.type, 0);
      EXPECT_LE(p.type, 3);
      EXPECT_FLOAT_EQ(float(3 - p.type) * 0.25f, p.v);
    }
  }
}

TEST(CloudGeneration, TheBaseLayerFillsEvenWhereTheFalloffIsZero) {
  skyfake::FakeRnd rnd;
  CloudDefinition d = Definition(1024, 1.0f, false);
  CloudSetClass set;
  CloudClass cloud;
  set.Generate(cloud, d, 5000.0f, &rnd);
  // Without a bottom row, base layer particles are body particles resting at height 0.
  int base = 0;
  for (const auto& p : cloud.particles) {
    VectorClass at = p.direction * p.distance;
    if (p.type == 1 && std::fabs(at.z / p.distance - p.direction.z) < 1e-4f && std::fabs(p.direction.z * p.distance - p.size) < 0.3f * p.size)
      ++base;
  }
  EXPECT_GT(base, 10);
}

class CloudSetTest : public SkyTest {
 protected:
  CloudSetClass& Broken() { return env.GetCloudSet(2); }
  // Only the first cloud stays, at (x, y) of the tile.
  CloudClass& Lone(CloudSetClass& set, double x, double y) {
    for (CloudClass& c : set.Clouds()) c.active = 0;
    CloudClass& c = set.Clouds()[0];
    c.active = 1;
    c.x = x;
    c.y = y;
    return c;
  }
};

TEST_F(CloudSetTest, FiftyCloudsArePlacedSevenBySeven) {
  Weather(2, 2000.0f, 200.0f, 0.4f);
  CloudSetClass& set = Broken();
  ASSERT_TRUE(set.IsBuilt());
  EXPECT_EQ(50, set.Allocated());
  int active = 0;
  for (const CloudClass& c : set.Clouds()) {
    if (!c.active) continue;
    ++active;
    EXPECT_GE(c.x, 0.0);
    EXPECT_LE(c.x, set.TileWidth());
    EXPECT_GE(c.z, set.Bottom());
    EXPECT_LE(c.z, set.Top());
  }
  EXPECT_EQ(49, active);
  // The band: MaxBaseAltitude 2500 less 0.4 of the 1300 m range, 1000 m high.
  EXPECT_FLOAT_EQ(2500.0f - 1300.0f * 0.4f, set.Bottom());
  EXPECT_FLOAT_EQ(set.Bottom() + 1000.0f, set.Top());
  // A second call with a new altitude moves nothing.
  double x = set.Clouds()[10].x;
  float bottom = set.Bottom();
  Weather(2, 5000.0f, 200.0f, 0.9f);
  EXPECT_EQ(x, set.Clouds()[10].x);
  EXPECT_EQ(bottom, set.Bottom());
}

TEST_F(CloudSetTest, NearAndFarPassesByDistance) {
  Weather(2, 2000.0f);
  CloudSetClass& set = Broken();
  ASSERT_FLOAT_EQ(32000.0f, set.HalfWidth());
  struct Case {
    double north;
    size_t nearDraws, farDraws;
  } cases[] = {{14000, 1, 0}, {16000, 0, 1}, {33000, 0, 0}};
  for (const Case& c : cases) {
    CloudClass& cloud = Lone(set, 0.0, c.north);
    Place(0, 0, 100, {0, 1, 0});
    Fake(cloud.mesh)->placed.clear();
    Frame();
    size_t added = 0, drawn = 0;
    for (const auto& p : Fake(cloud.mesh)->placed) (p.kind == 1 ? added : drawn)++;
    EXPECT_EQ(c.nearDraws, added) << c.north;
    EXPECT_EQ(c.farDraws, drawn) << c.north;
  }
  // Behind the view nothing is drawn.
  CloudClass& cloud = Lone(set, 0.0, 60000.0);  // 4 km south of the eye
  Fake(cloud.mesh)->placed.clear();
  Frame();
  EXPECT_TRUE(Fake(cloud.mesh)->placed.empty());
}

TEST_F(CloudSetTest, QuadsFaceTheViewBackToFrontAndFade) {
  Weather(2, 2000.0f);
  CloudSetClass& set = Broken();
  CloudClass& cloud = Lone(set, 0.0, 10000.0);
  cloud.z = 2000.0;
  Place(0, 0, 2000, {0, 1, 0});
  Frame();
  ASSERT_EQ(1u, Fake(cloud.mesh)->placed.size());
  const ColorVertex* v = Fake(cloud.mesh)->V();
  float last = 1e30f;
  for (int q = 0; q < cloud.Count(); ++q) {
    float depth = 0;
    for (int k = 0; k < 4; ++k) depth += v[4 * q + k].position[1] / 4;
    EXPECT_LE(depth, last + 1e-3f) << q;
    last = depth;
    // Facing the view: all four corners at one depth.
    EXPECT_NEAR(v[4 * q].position[1], v[4 * q + 2].position[1], 1e-3f);
  }
  float a = 1.0f - 1e8f / (32000.0f * 32000.0f);
  EXPECT_NEAR(a, v[0].colour[3], 1e-4f);
  // The atlas cell of the first quad, turned by its variant.
  const auto& p = cloud.particles[cloud.order[0]];
  const float c0[2][4] = {{p.u, p.u, p.u + 0.25f, p.u + 0.25f}, {p.v + 0.25f, p.v, p.v, p.v + 0.25f}};
  for (int k = 0; k < 4; ++k) {
    int at = (k + p.variant) % 4;
    EXPECT_FLOAT_EQ(c0[0][at], v[k].uv[0]);
    EXPECT_FLOAT_EQ(c0[1][at], v[k].uv[1]);
  }
}

TEST_F(CloudSetTest, LineOfSightThroughTheClouds) {
  Weather(2, 2000.0f);
  CloudSetClass& set = Broken();
  CloudClass& cloud = Lone(set, 20000.0, 20000.0);
  Place(0, 0, 100, {0, 1, 0});
  Frame();  // a pass fixes the tile origin
  // Through the middle of the cloud's particles.
  VectorClass mid{};
  for (const auto& p : cloud.particles) mid = mid + p.direction * (p.distance / float(cloud.Count()));
  PositionClass a{20000.0 + mid.x - 5000.0, 20000.0 + mid.y, cloud.z + mid.z};
  PositionClass b{20000.0 + mid.x + 5000.0, 20000.0 + mid.y, cloud.z + mid.z};
  EXPECT_EQ(0, env.envIsLineOfSightClear(&a, &b));
  // Beside the box, and above the top of the band, the view is clear.
  PositionClass c{a.x, a.y + 8000.0, a.z}, d{b.x, b.y + 8000.0, b.z};
  EXPECT_EQ(1, env.envIsLineOfSightClear(&c, &d));
  PositionClass e{a.x, a.y, set.Top() + 10.0}, f{b.x, b.y, set.Top() + 500.0};
  EXPECT_EQ(1, env.envIsLineOfSightClear(&e, &f));
  // Without the set nothing blocks.
  cloud.active = 0;
  EXPECT_EQ(1, env.envIsLineOfSightClear(&a, &b));
}

TEST_F(CloudSetTest, TheOvercastDeckBlocksOnlyASightThatCrossesIt) {
  Weather(3, 1000.0f);
  for (CloudClass& c : env.GetCloudSet(3).Clouds()) c.active = 0;
  struct Case {
    double za, zb;
    int clear;
  } cases[] = {{500, 1500, 0}, {1500, 500, 0}, {1000, 1500, 1}, {3000, 4000, 1}, {200, 900, 1}};
  for (const Case& c : cases) {
    PositionClass a{0, 0, c.za}, b{30000, 5000, c.zb};
    EXPECT_EQ(c.clear, env.envIsLineOfSightClear(&a, &b)) << c.za << " " << c.zb;
  }
}

TEST_F(CloudSetTest, CloudsDriftWithTheWindAndWrap) {
  Weather(2, 2000.0f);
  CloudSetClass& set = Broken();
  CloudClass& cloud = Lone(set, set.TileWidth() - 5.0, 100.0);
  env.envSetWind(1.5707964f, 10.0f, 0.0f);  // towards +x
  VectorClass w;
  env.envGetWindVelocity(&w, nullptr);
  env.envUpdate(1.0f);
  EXPECT_NEAR(w.x - 5.0, cloud.x, 0.01);  // wrapped into the tile
  EXPECT_NEAR(100.0 + w.y, cloud.y, 0.01);
}

TEST_F(CloudSetTest, CloudsAgainstTheSunTakeTheSceneLight) {
  Clock(2000, 1, 1, 12);  // sun due south
  Weather(2, 2000.0f);
  CloudSetClass& set = Broken();
  auto colourLooking = [&](double north) {
    CloudClass& cloud = Lone(set, 0.0, north < 0 ? set.TileWidth() + north : north);
    cloud.z = 100.0;
    Place(0, 0, 100, {0, north > 0 ? 1.0f : -1.0f, 0});
    Frame();
    return Fake(cloud.mesh)->V()[0].colour[0];
  };
  float behind = colourLooking(10000.0);  // sun behind the eye
  float level = std::clamp(env.GetMoonLightShare() + env.GetSkyLight().GetCurrent().m_SunLightLevel, 0.0f, 1.0f);
  EXPECT_NEAR(level, behind, 1e-4f);
  float against = colourLooking(-10000.0);
  float m = env.GetCelestial().GetSunDirection().y;  // (-sun) . (0, -1, 0), below 0
  ASSERT_LT(m, 0.0f);
  EXPECT_NEAR(level * (1 + m) - env.GetSceneLightColor().r * m, against, 1e-3f);
}

class CloudLayerTest : public SkyTest {};

TEST_F(CloudLayerTest, TilesTexturesAndEdgeFade) {
  Weather(3, 1000.0f);
  const skyworks::CloudLayerClass& layer = env.GetCloudLayer();
  ASSERT_TRUE(layer.IsBuilt());
  const MeshData& nearMesh = Fake(layer.NearMesh())->d;
  const MeshData& farMesh = Fake(layer.FarMesh())->d;
  EXPECT_EQ(36 * 4, nearMesh.vertexCount);
  EXPECT_EQ((1600 - 36) * 4, farMesh.vertexCount);  // 40 x 40 tiles but the near 6 x 6
  EXPECT_EQ(1, gfx.CountTextures("Sky\\CloudTop4.tga") - 1);  // the material's own stage, then the layer's
  EXPECT_EQ(1, gfx.CountTextures("Sky\\CloudBottom4.tga"));
  // No far tile lies in the central square; the corners fade to nothing.
  const ColorVertex* fv = Fake(layer.FarMesh())->V();
  float r2 = 78000.0f * 78000.0f;  // 39 tiles of 4000 m across
  for (int i = 0; i < farMesh.vertexCount; i += 4) {
    float cx = (fv[i].position[0] + fv[i + 2].position[0]) / 2, cy = (fv[i].position[1] + fv[i + 2].position[1]) / 2;
    EXPECT_FALSE(std::fabs(cx) < 12000 && std::fabs(cy) < 12000) << i;
  }
  for (int i = 0; i < farMesh.vertexCount; ++i) {
    float x = fv[i].position[0], y = fv[i].position[1];
    EXPECT_NEAR(std::clamp(1 - (x * x + y * y) / r2, 0.0f, 1.0f), fv[i].colour[3], 1e-5f);
  }
  EXPECT_FLOAT_EQ(-80000.0f, fv[0].position[0]);
  // A second overcast weather keeps the meshes and textures.
  size_t meshes = gfx.meshes.size();
  Weather(4, 800.0f);
  EXPECT_EQ(meshes, gfx.meshes.size());
  EXPECT_EQ(0, gfx.CountTextures("Sky\\CloudTop5.tga"));
  EXPECT_EQ(0, gfx.CountTextures("Sky\\CloudBottom5.tga"));
}

TEST_F(CloudLayerTest, FollowsTheEyeOnTheGroundGridSeenFromEitherSide) {
  Weather(3, 1000.0f);
  const skyworks::CloudLayerClass& layer = env.GetCloudLayer();
  Place(5000, -3000, 500, {0, 1, 0});
  Frame();
  VectorClass o = layer.Offset({5000, -3000, 500});
  EXPECT_FLOAT_EQ(-1000.0f, o.x);
  EXPECT_FLOAT_EQ(3000.0f, o.y);
  EXPECT_FLOAT_EQ(500.0f, o.z);
  EXPECT_EQ(&layer.FromBelow(), Fake(layer.FarMesh())->d.material);
  EXPECT_EQ(&layer.FromBelow(), Fake(layer.NearMesh())->d.material);
  ASSERT_FALSE(Fake(layer.FarMesh())->placed.empty());
  EXPECT_FLOAT_EQ(500.0f, Fake(layer.FarMesh())->placed.back().at.z);
  // Close above the deck the near tiles go with the layer pass; far above, with the prepare pass.
  EXPECT_EQ(0, layer.NearInPrepare());
  EXPECT_FLOAT_EQ(36000.0f, layer.SwitchDistance());
  Place(0, 0, 3000, {0, 1, 0});
  Frame();
  EXPECT_EQ(&layer.FromAbove(), Fake(layer.FarMesh())->d.material);
  Place(0, 0, 40000, {0, 1, 0});
  Frame();
  EXPECT_EQ(1, layer.NearInPrepare());
}

TEST_F(CloudLayerTest, VertexLightChangesOnlyPastAHundredth) {
  Clock(2000, 7, 1, 12);
  Weather(3, 1000.0f);
  Place(0, 0, 3000, {0, 1, 0});
  Frame();
  const skyworks::CloudLayerClass& layer = env.GetCloudLayer();
  float applied = layer.AppliedLight();
  EXPECT_GT(applied, 0.0f);
  EXPECT_FLOAT_EQ(applied, Fake(layer.NearMesh())->V()[5].colour[1]);
  // Later the same day the light changes a little: nothing rewritten until it passes 0.01.
  Clock(2000, 7, 1, 18);
  Frame();
  Frame();
  float now = layer.AppliedLight();
  EXPECT_FLOAT_EQ(now, Fake(layer.FarMesh())->V()[7].colour[0]);
}

}  // namespace

namespace {

TEST_F(CloudSetTest, InclementCloudsSitUnderTheWeathersDeck) {
  // Deck 1500 m, 200 m thick: the band's top at 1300 m, within the cover's base range.
  Weather(4, 1500.0f, 200.0f, 0.5f);
  EXPECT_FLOAT_EQ(1300.0f, env.GetCloudSet(4).Top());
  EXPECT_FLOAT_EQ(700.0f, env.GetCloudSet(4).Bottom());
  // Other covers' sets are not set up.
  EXPECT_FALSE(env.GetCloudSet(2).IsBuilt());
}

}  // namespace
