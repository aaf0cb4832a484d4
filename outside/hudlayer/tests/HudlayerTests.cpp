// The flight overlay against a fake object manager, and the real module through the DLL manager.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "CoreAccess.h"
#include "FlightFakes.h"
#include "Hudlayer.h"
#include "TestTemp.h"
#include "interfaces/clk.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Joins the motion side of FakeBody with the info interface, so one object can answer both
// requests hudUpdate makes for the player.
class FakePilot : public FakeBody, public ObjectInfoClass {
 public:
  // 102.8888 / 0.514444 gives 200 kt, and 102.8888 * 3.6 gives 370.4, shown as 370 km/h.
  float speed = 102.8888f;    // 200 kt
  float heading = 4.712389f;  // 270 degrees
  int GetInterface(int kind, void** out) override {
    // The cast matters: with two bases the info part may lie at another address than the object,
    // and hudUpdate casts the void pointer straight back to ObjectInfoClass.
    if (out && kind == OBJECT_KIND_INFO) return (*out = static_cast<ObjectInfoClass*>(this), 1);
    return FakeBody::GetInterface(kind, out);
  }
  float GetSpeed() override { return speed; }
  float GetHeading() override { return heading; }
  const char* GetTypeName() override { return nullptr; }
  const char* GetFullName() override { return nullptr; }
  int GetInfoCode() override { return 0; }
  void GetTypeRecord(void** out) override {}
  float GetValue(int id) override { return 0; }
  int GetState(int id) override { return 0; }
  int GetFlagValue(int id) override { return 0; }
  int GetObjectValue(int id, void** out) override { return 0; }
};
#pragma GCC diagnostic pop

class CountingObj final : public NullOBJ {
 public:
  FakePilot pilot;
  // Kept apart from the object's fixed id 5, so a test can take the player away while the object
  // still exists.
  int playerId = 5;
  BaseObjectClass* objGetObject(int id) override { return id == 5 ? &pilot : nullptr; }
  int objGetObjectInterface(int id, int kind, void** out) override {
    if (id != 5) return out ? (*out = nullptr, 0) : 0;
    return pilot.GetInterface(kind, out);
  }
  int objGetPlayerObjectID() override { return playerId; }
  int objEnumerateObjects(int, int, ObjectEnumerationRecord* r) override {
    // Passing r itself back lets countObject reach the count stored behind the record, which gives
    // OBJECTS 3 in the debug line.
    for (int i = 0; i < 3; ++i) r->callback(&pilot, r);  // three objects
    return -1;
  }
};

// The flight's clock at a frame time the test sets.
class FakeClock final : public CLKInterface {
 public:
  int frameMs = 0;
  void clkReset() override {}
  void clkSetStep(int) override {}
  int clkGetElapsedMs() override { return 0; }
  float clkGetElapsedSeconds() override { return 0.0f; }
  void clkTick() override {}
  // The one clock value the overlay reads; the rest only fill the interface.
  int clkGetFrameMs() override { return frameMs; }
  float clkGetFrameSeconds() override { return static_cast<float>(frameMs) * 0.001f; }
  float clkGetFrameRate() override { return frameMs ? 1000.0f / static_cast<float>(frameMs) : -1.0f; }
  void clkWaitSinceTick(int) override {}
  void clkSetFixedStep(int, int) override {}
};

// The view manager as far as the overlay asks it: whether the eye is in the cockpit.
class FakeViews final : public NullVMG {
 public:
  int cockpit = 0;
  int vmgIsCockpitView() override { return cockpit; }
};

// The tests share the global g_Hudlayer, so its state outlives each fixture. SetUp hands in this
// fixture's fakes before any hudLoad, and the non-null pointers keep hudLoad from fetching
// services from the shell.
class HudlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    hud.SetServices(&obj, &gfx, &clock, &views);
  }
  void TearDown() override {
    hud.hudUnload();
    coreShutdown(core);
  }
  // The stream is a temporary, closed at the end of its statement, so the text is on disk before
  // the path is returned. Each call reuses one path and replaces the file; binary mode keeps the
  // line ends as given.
  std::string Write(const char* text) {
    std::string path = testTempPath("hudlayer.ini");
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  CoreServices core;
  CountingObj obj;
  FakeGfx gfx;
  FakeClock clock;
  FakeViews views;
  HudlayerClass& hud = g_Hudlayer;
};

// 3048 m / 0.3048 is 10000 ft. The numbers are padded to a fixed width, four places for speed and
// six for altitude, hence the double spaces in the expected text.
TEST_F(HudlayerTest, WritesSpeedAltitudeAndHeadingOfThePlayer) {
  hud.hudLoad(Write("[HUD]\r\nVisible=1\r\nColor=1.0, 0.5, 0\r\nTextSize=16\r\n").c_str());
  EXPECT_EQ(1, hud.hudIsVisible());
  EXPECT_EQ(std::vector<int>{16}, gfx.fontSizes) << "the overlay's font, of TextSize";
  obj.pilot.position = {0.0, 0.0, 3048.0};
  hud.hudUpdate();
  ASSERT_EQ(3u, hud.GetLines().size());
  EXPECT_EQ("SPD  200 KT", hud.GetLines()[0]);
  EXPECT_EQ("ALT  10000 FT", hud.GetLines()[1]);
  EXPECT_EQ("HDG 270", hud.GetLines()[2]);
  EXPECT_EQ(hud.GetLines(), gfx.texts) << "the lines go to the graphics engine's text";
  EXPECT_FLOAT_EQ(1.0f, gfx.colour.red);
  EXPECT_FLOAT_EQ(0.5f, gfx.colour.green);
  EXPECT_FLOAT_EQ(0.0f, gfx.colour.blue);
  EXPECT_EQ(hud.GetFont(), gfx.font) << "drawn in that font";
  EXPECT_EQ(0, gfx.open);
  // The player's id is asked for on every update, so the lines vanish without another load.
  obj.playerId = -1;
  hud.hudUpdate();
  EXPECT_TRUE(hud.GetLines().empty()) << "nothing without a player object";
}

// The options' "Units": feet and knots (0, the default), metres and km/h (1), metres and knots (2).
TEST_F(HudlayerTest, SpeedAndAltitudeInTheOptionsDisplayUnit) {
  struct Case {
    const char* options;
    const char *speed, *altitude;
  } cases[] = {{"", "SPD  200 KT", "ALT  10000 FT"},
               {"[GameplayOptions]\r\nDisplayUnit=1\r\n", "SPD  370 KMH", "ALT   3048 M"},
               {"[GameplayOptions]\r\nDisplayUnit=2\r\n", "SPD  200 KT", "ALT   3048 M"},
               {"[GameplayOptions]\r\nDisplayUnit=7\r\n", "SPD  200 KT", "ALT  10000 FT"}};
  obj.pilot.position = {0.0, 0.0, 3048.0};
  // The unit is read in hudLoad, so the options file has to be in place before it. A null data
  // file leaves the overlay visible with its defaults.
  for (const Case& c : cases) {
    core.options.optLoadOptionIniFile(Write(c.options).c_str());
    hud.hudLoad(nullptr);
    hud.hudUpdate();
    ASSERT_EQ(3u, hud.GetLines().size()) << c.options;
    EXPECT_EQ(c.speed, hud.GetLines()[0]) << c.options;
    EXPECT_EQ(c.altitude, hud.GetLines()[1]) << c.options;
    hud.hudUnload();
  }
}

// The cockpit has its own instruments: the lines show in the outside views only, unless the
// file asks for them in the cockpit too. The debug line shows in every view.
TEST_F(HudlayerTest, TheLinesShowOutsideTheCockpitUnlessTheFileAsksForThemInside) {
  struct Case {
    const char* file;
    int cockpit;
    size_t lines;
  };
  for (Case c : {Case{"[HUD]\r\n", 0, 3}, Case{"[HUD]\r\n", 1, 0}, Case{"[HUD]\r\nInCockpit=TRUE\r\n", 1, 3},
                 Case{"[HUD]\r\nInCockpit=TRUE\r\n", 0, 3}}) {
    // No unload is needed between the cases, as hudLoad unloads an overlay that is still loaded.
    hud.hudLoad(Write(c.file).c_str());
    views.cockpit = c.cockpit;
    hud.hudUpdate();
    EXPECT_EQ(c.lines, hud.GetLines().size()) << c.file << " cockpit " << c.cockpit;
  }
  // Loading sets the debug flag back to 0, so the single toggle below switches it on. With
  // InCockpit absent the flight lines drop out, and the debug line is the only one left.
  hud.hudLoad(Write("[HUD]\r\n").c_str());
  views.cockpit = 1;
  hud.hudToggleDebug(0);
  hud.hudUpdate();
  ASSERT_EQ(1u, hud.GetLines().size());
  EXPECT_EQ(0u, hud.GetLines()[0].rfind("FRAME ", 0));
}

// The frame time is the flight clock's, not the wall clock's: a scripted run draws the same line.
TEST_F(HudlayerTest, DebugLineTogglesAndShowsTheClocksFrameAndTheObjects) {
  hud.hudLoad(nullptr);
  hud.hudToggleDebug(0);
  clock.frameMs = 40;
  hud.hudUpdate();
  // Three flight lines come first, which puts the debug line at index 3.
  ASSERT_EQ(4u, hud.GetLines().size());
  EXPECT_EQ("FRAME 40 MS  OBJECTS 3", hud.GetLines()[3]);
  clock.frameMs = 17;
  hud.hudUpdate();
  EXPECT_EQ("FRAME 17 MS  OBJECTS 3", hud.GetLines()[3]);
  hud.hudToggleDebug(0);
  hud.hudUpdate();
  EXPECT_EQ(3u, hud.GetLines().size());
}

// Walks one overlay through hidden, unloaded and loaded again. While unloaded, each call must be
// harmless: the toggle is ignored, and update and draw leave no lines.
TEST_F(HudlayerTest, HiddenUnloadedAndOutOfStateCalls) {
  hud.hudLoad(Write("[HUD]\r\nVisible=0\r\n").c_str());
  EXPECT_EQ(0, hud.hudIsVisible());
  hud.hudUpdate();
  EXPECT_TRUE(hud.GetLines().empty());
  hud.hudUnload();
  hud.hudSetViewPosition(nullptr);
  hud.hudSetViewOrientation(nullptr);
  hud.hudToggleDebug(0);
  hud.hudUpdate();
  hud.hudDraw();
  EXPECT_EQ(0, hud.hudIsVisible());
  EXPECT_TRUE(hud.GetLines().empty());
  // The earlier file set Visible=0, so a result of 1 here shows that the load starts again from
  // the defaults.
  hud.hudLoad((testTempPath("no_such_hud.ini")).c_str());
  EXPECT_EQ(1, hud.hudIsVisible()) << "a missing file gives the defaults";
  EXPECT_EQ(0.0f, hud.GetColor()[0]);
  EXPECT_EQ(1.0f, hud.GetColor()[1]);
  // The list holds the sizes of all fonts made so far; the last entry belongs to this load.
  EXPECT_EQ(12, gfx.fontSizes.back());
  hud.hudDraw();
  EXPECT_EQ(1u, hud.GetLines().size());
}

// Nothing is handed in here, so hudLoad fetches its services from the shell. No object manager is
// registered by the test, and the calls have to run without a player.
TEST(HudlayerModule, LoadsThroughTheDllManagerAndRunsHeadless) {
  CoreServices core;
  ASSERT_EQ(1, coreInit(core));
  core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  ASSERT_TRUE(core.dll.dllLoadLibrary("Hudlayer.dll"));
  auto* hud = coreGet<HUDInterface>(core, "HUD");
  ASSERT_NE(nullptr, hud);
  hud->hudLoad(nullptr);
  EXPECT_EQ(1, hud->hudIsVisible());
  PositionClass p{1.0, 2.0, 3.0};
  hud->hudSetViewPosition(&p);
  hud->hudUpdate();
  hud->hudDraw();
  // Unloading gives the fetched services back while the core is still up; the HUD reference
  // follows, and only then is the library freed.
  hud->hudUnload();
  coreRelease(core, "HUD", &hud);
  EXPECT_TRUE(core.dll.dllFreeLibrary("Hudlayer.dll"));
  // ExitDLL has unregistered the service, so asking for it again finds nothing.
  EXPECT_EQ(nullptr, coreGet<HUDInterface>(core, "HUD"));
  coreShutdown(core);
}

}  // namespace
