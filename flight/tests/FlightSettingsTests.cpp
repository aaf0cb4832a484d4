// The start-up file and the options, read into the session object in-process over the real
// core services (file manager, options), with a fake network layer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "DebugCapture.h"
#include "FlightSession.h"
#include "IniFile.h"
#include "NullFakes.h"
#include "Shell.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace {

// Stands in for a network session. `connected` decides whether the query succeeds, and `block` is
// the raw option data the host would send; its size is passed on, so it may contain zero bytes.
class FakeNet : public NullNET {
 public:
  int netGetSessionInfo(SessionInfo* out) override {
    // Outside a session the caller's struct is left untouched and 0 returned, so its content must
    // not be used then.
    if (!connected) return 0;
    *out = {};
    // The pointer borrows from `block` and holds only until the string is changed or destroyed.
    out->extraData = block.empty() ? nullptr : block.data();
    out->extraLength = static_cast<int32_t>(block.size());
    return 1;
  }
  int connected = 1;
  std::string block;
};

class FlightSettingsTest : public ::testing::Test {
 protected:
  // The order matters: the capture is attached first so that it hears coreInit too, and the fake
  // network is registered before the session looks up its interfaces, or the session wouldn't find
  // it.
  void SetUp() override {
    std::string pattern = testTempPath("kesh-flightini-XXXXXX");
    // mkdtemp overwrites the XXXXXX in place, hence the writable data() of a local string.
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir = pattern;
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    core.interfaces.ifmRegisterInterface("NET", static_cast<NETInterface*>(&net), nullptr);
    // This process is the host: its shell, filled by coreInit, serves the flight code too.
    session.AcquireInterfaces();
  }
  // The reverse of SetUp: the session gives up its interfaces while the core that holds them is
  // still running.
  void TearDown() override {
    session.ReleaseInterfaces();
    coreShutdown(core);
    std::filesystem::remove_all(dir);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    // Binary mode keeps the \r\n of the texts as written. The temporary stream closes at the end
    // of the statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Options first, then the start-up file, as a flight load reads them.
  void Read(const std::string& options, const std::string& startup) {
    core.options.optLoadOptionIniFile(Write("Options.ini", options).c_str());
    session.ReadOptions();
    ASSERT_EQ(1, session.ReadStartupFile(Write("Aerocore.ini", startup).c_str()));
  }
  // Two gets and one release leave exactly one loan of the options open. Each call must be paired
  // with GiveBack, which finds the pointer in `lent`.
  IniFileClass* Options() {
    IniFileClass* ini = nullptr;
    core.options.optGetOptionIniFile(&ini);
    core.options.optReleaseOptionIniFile(&ini);
    core.options.optGetOptionIniFile(&ini);
    lent = ini;
    return ini;
  }
  void GiveBack() {
    if (lent) core.options.optReleaseOptionIniFile(&lent);
  }

  CoreServices core;
  DebugCapture capture;
  FakeNet net;
  // The one global session object, shared by the tests in this process and not made afresh for
  // each.
  FlightSessionClass& session = g_FlightSession;
  IniFileClass* lent = nullptr;
  std::string dir;
};

TEST_F(FlightSettingsTest, StartViewFallsBackToNumberZero) {
  // CockpitView picks the StartView key by number. With 2 and no StartView002, number 000 is
  // taken. With 0 and just 001 present there is no name at all: the fallback goes to zero, not to
  // whichever view exists.
  struct Case {
    int option;
    const char* keys;
    const char* expected;
  } cases[] = {
      {2, "StartView000=Cockpit\r\nStartView001=Chase\r\n", "Cockpit"},
      {1, "StartView000=Cockpit\r\nStartView001=Chase\r\n", "Chase"},
      {0, "StartView001=Chase\r\n", nullptr},
  };
  for (const Case& c : cases) {
    Read("[GameplayOptions]\r\nCockpitView=" + std::to_string(c.option) + "\r\n",
         std::string("[StartView]\r\n") + c.keys);
    if (c.expected)
      EXPECT_STREQ(c.expected, session.GetStartViewName()) << "CockpitView " << c.option;
    else
      EXPECT_EQ(nullptr, session.GetStartViewName()) << "CockpitView " << c.option;
  }
}

TEST_F(FlightSettingsTest, ZBufferDepthIsLoweredToTheDisplayDepth) {
  // The result is the smaller of the two depths: 24 against 16 gives 16, against 32 stays 24. A
  // missing ZBufferDepth counts as 16, and a missing DisplayDepth as 0, which pulls the result
  // down to 0.
  struct Case {
    const char* options;
    const char* startup;
    int expected;
  } cases[] = {
      {"[GraphicsOptions]\r\nDisplayDepth=16\r\n", "[GraphicsSettings]\r\nZBufferDepth=24\r\n", 16},
      {"[GraphicsOptions]\r\nDisplayDepth=32\r\n", "[GraphicsSettings]\r\nZBufferDepth=24\r\n", 24},
      {"[GraphicsOptions]\r\nDisplayDepth=32\r\n", "", 16},
      {"", "[GraphicsSettings]\r\nZBufferDepth=24\r\n", 0},
  };
  for (const Case& c : cases) {
    Read(c.options, c.startup);
    EXPECT_EQ(c.expected, session.GetGraphicsSettings().depthBufferBits) << c.options << c.startup;
    // The depth buffer stays switched on in all four cases, even where its depth comes out as 0.
    EXPECT_EQ(1, session.GetGraphicsSettings().depthBuffer);
  }
}

TEST_F(FlightSettingsTest, DetailSectionsFollowTheirOptions) {
  // Each section has its own value for each key, so a result tells which section it was read from.
  const std::string sections =
      "[LowDetailOption]\r\nHorizonDistance=10000\r\nDetailLevel=1\r\nNoiseTexture=1\r\nMaxTextureRes=128\r\n"
      "[HighDetailOption]\r\nHorizonDistance=30000\r\nDetailLevel=3\r\nNoiseTexture=3\r\nMaxTextureRes=1024\r\n"
      "[UnlimitedDetailOption]\r\nHorizonDistance=40000\r\nDetailLevel=4\r\nNoiseTexture=4\r\nMaxTextureRes=2048\r\n"
      "[Aerocore]\r\nChangeTimeAmount=15\r\n";
  // The same number means different sections: 3 is "high" for TerrainDetail but "unlimited" for
  // HorizonDistance and TerrainTexture. ObjectTexture=7 is out of range on purpose.
  Read("[GraphicsOptions]\r\nTerrainDetail=3\r\nHorizonDistance=3\r\nTerrainTexture=3\r\nObjectTexture=7\r\n"
       "Shadow=3\r\nLandunitDensity=2\r\nWaterDetail=1\r\n",
       sections);
  const TerrainSettings& t = session.GetTerrainSettings();
  EXPECT_EQ(3, t.detailLevel) << "TerrainDetail 3 reads the high section";
  // TerrainTexture=3 would have led to the unlimited section and a 4, so the noise texture goes by
  // TerrainDetail.
  EXPECT_EQ(3, t.noiseTexture) << "so does the noise texture";
  EXPECT_EQ(40000.0f, t.horizonDistance) << "HorizonDistance 3 reads the unlimited section";
  EXPECT_EQ(2048, session.GetMaxTextureRes(1)) << "and so do the texture limits";
  EXPECT_EQ(128, session.GetMaxTextureRes(0)) << "an unknown level reads the low section";
  EXPECT_EQ(128, session.GetMaxTextureRes(2)) << "level 0 reads the low section";
  EXPECT_EQ(1, t.constantOne);
  // Shadow=3 arrives as 1, while the density and the water detail below keep their numbers.
  EXPECT_EQ(1, t.shadows);
  EXPECT_EQ(2, t.groundObjectDensity);
  EXPECT_EQ(1, t.waterDetail);
  // 15 minutes times 60 gives 900 seconds.
  EXPECT_EQ(900.0f, session.GetChangeTimeStep()) << "ChangeTimeAmount is minutes";
}

TEST_F(FlightSettingsTest, HostOptionsApplyOnlyFromACompleteBlock) {
  core.options.optLoadOptionIniFile(
      Write("Options.ini", "[GraphicsOptions]\r\nTerrainDetail=2\r\n[GameplayOptions]\r\nEnemySkill=1\r\nFuelUsage=1\r\n")
          .c_str());
  // The last three columns are the values expected in the options afterwards. The blocks are built
  // with explicit lengths because the full one ends in a zero byte, which a plain C string would
  // lose, leaving 10 bytes instead of 11.
  struct Case {
    int connected;
    std::string block;
    int terrainDetail, enemySkill, fuelUsage;
  } cases[] = {
      {0, "", 2, 1, 1},                                   // not in a session: nothing changes
      {1, "", 0, 1, 1},                                   // no block: only the terrain detail
      {1, std::string("\x03\x01\x02\x01\x01\x01\x01\x01\x01\x01\x00", 11), 0, 3, 0},
      {1, std::string("\x03\x01\x02\x01\x01", 5), 0, 1, 1},  // short: never read past its end
  };
  for (const Case& c : cases) {
    net.connected = c.connected;
    net.block = c.block;
    IniFileClass* ini = Options();
    // ApplySessionOptions writes into the options themselves, so the three values are put back
    // before each case; otherwise a case would see what the one before it left.
    ini->SetInt("GraphicsOptions", "TerrainDetail", 2);
    ini->SetInt("GameplayOptions", "EnemySkill", 1);
    ini->SetInt("GameplayOptions", "FuelUsage", 1);
    session.ApplySessionOptions(ini);
    // The default -1 appears in none of the cases, so a key that had vanished would show.
    EXPECT_EQ(c.terrainDetail, ini->GetInt("GraphicsOptions", "TerrainDetail", -1)) << c.block.size();
    EXPECT_EQ(c.enemySkill, ini->GetInt("GameplayOptions", "EnemySkill", -1)) << c.block.size();
    EXPECT_EQ(c.fuelUsage, ini->GetInt("GameplayOptions", "FuelUsage", -1)) << c.block.size();
    GiveBack();
  }
  bool told = false;
  // The short block must also be reported. The 5 in the message ties it to the last case, as no
  // other block has that length.
  for (const auto& l : capture.lines) told |= l.find("option block holds 5 bytes") != std::string::npos;
  EXPECT_TRUE(told);
}

TEST_F(FlightSettingsTest, MissingStartupFileIsReported) {
  // A missing file makes the read return 0, and the log has to name the file's role.
  EXPECT_EQ(0, session.ReadStartupFile((dir + "/Nowhere.ini").c_str()));
  bool told = false;
  for (const auto& l : capture.lines) told |= l.find("flight engine start-up file") != std::string::npos;
  EXPECT_TRUE(told);
}

}  // namespace
