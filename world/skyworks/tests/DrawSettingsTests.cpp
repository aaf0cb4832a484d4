// The drawing sections of the environment file: defaults, conversions and counts.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "DrawSettings.h"
#include "IniFile.h"

namespace {

using skyworks::DrawSettingsClass;

// Each case writes only the INI keys it is about into an object held in memory, runs one Read over
// it and checks the converted fields, so whatever was not written shows its default. SetUp makes
// the INI object once the core services run and TearDown deletes it before they stop, because its
// memory comes from them.
class DrawSettingsTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ini = new IniFileClass("memory.ini", 0, 1, 8192);
  }
  void TearDown() override {
    delete ini;
    CoreTest::TearDown();
  }
  IniFileClass* ini = nullptr;
  DrawSettingsClass draw;
};

TEST_F(DrawSettingsTest, MissingSectionsGiveTheDefaults) {
  draw.Read(*ini);
  EXPECT_FLOAT_EQ(draw.m_SkyDistance, 80000.0f);
  EXPECT_FLOAT_EQ(draw.m_SkyPanelHeight, 10000.0f);
  EXPECT_FLOAT_EQ(draw.m_HorizonVertexHeight, 0.15f);
  EXPECT_EQ(draw.m_SkyPanelCount, 8);
  EXPECT_EQ(draw.m_NearTileCount, 6);
  EXPECT_FLOAT_EQ(draw.m_TileSize, 1.0f);
  EXPECT_FLOAT_EQ(draw.m_StarUpdateRate, 60.0f);
  EXPECT_TRUE(draw.m_LensFlares.empty());
  for (const auto& set : draw.m_CloudSets) EXPECT_EQ(set.m_Present, 0);
}

TEST_F(DrawSettingsTest, LensFlaresStopAtTheFirstMissingNumber) {
  // Number 003 is left out, so the list ends at two entries although 004 is present. With the
  // high-altitude flag set in both, Reverse reads as 3 and NORMAL as 1.
  struct {
    const char* section;
    const char* fade;
    int atHighAlt;
  } flares[] = {{"LensFlare001", "Reverse", 1}, {"LensFlare002", "NORMAL", 1}, {"LensFlare004", "REVERSE", 0}};
  for (const auto& f : flares) {
    ini->SetString(f.section, "Fade", f.fade);
    ini->SetBool(f.section, "FadeAtHighAlt", f.atHighAlt);
  }
  // Given 0.5, the second flare stores 1.0; the first has no such key, so its default of 1.2 is
  // stored as 2.4.
  ini->SetFloat("LensFlare002", "PositionFactor", 0.5f);
  draw.Read(*ini);
  ASSERT_EQ(draw.m_LensFlares.size(), 2u);
  EXPECT_EQ(draw.m_LensFlares[0].m_Fade, 3);
  EXPECT_EQ(draw.m_LensFlares[1].m_Fade, 1);
  EXPECT_FLOAT_EQ(draw.m_LensFlares[0].m_PositionFactor, 2.4f);  // 1.2 doubled
  EXPECT_FLOAT_EQ(draw.m_LensFlares[1].m_PositionFactor, 1.0f);
  EXPECT_EQ(draw.m_LensFlares[0].m_IsForeground, 1);
}

TEST_F(DrawSettingsTest, CloudSetsClampTheirDensityAndKeepTheLargestCount) {
  // Both densities lie outside the range kept: 0 rises to 0.1 and 5 falls to 1. Of the counts 30
  // and 70, the larger remains.
  ini->SetFloat("CloudsScattered", "3DCloudParticleDensity", 0.0f);
  ini->SetInt("CloudsScattered", "MaxClouds", 30);
  ini->SetFloat("CloudsBroken", "3DCloudParticleDensity", 5.0f);
  ini->SetInt("CloudsBroken", "MaxClouds", 70);
  draw.Read(*ini);
  EXPECT_FLOAT_EQ(draw.m_CloudSets[1].m_ParticleDensity, 0.1f);
  EXPECT_FLOAT_EQ(draw.m_CloudSets[2].m_ParticleDensity, 1.0f);
  EXPECT_EQ(draw.m_CloudSets[2].m_Material, "CloudMaterial");
  EXPECT_EQ(draw.m_CloudSets[0].m_Present, 0);
  EXPECT_EQ(draw.m_LargestMaxClouds, 70);
}

}  // namespace
