// The drawing passes in-process, over fakes that hand out cameras and a player aircraft:
// camera set-up, the lens flare flag, the mirror, the avionics TV display, the cockpit toggle
// and the map zoom.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FakeMessages.h"
#include "NullCamera.h"
#include "FlightSession.h"
#include "TestTemp.h"
#include "interfaces/missiondata.h"
#include "LoadingScreen.h"
#include "Os.h"
#include "NullFakes.h"
#include "Shell.h"
#include "core/CoreServices.h"

namespace {

// Every read of the clock is 100 ms later: frames of 0.1 s.
uint32_t g_Now = 0;
// The counter rises before it is returned, so the first read gives 100. It is not reset between
// tests, so time keeps running forward across the whole process, and a frame that read the clock
// twice would move it by 200 ms.
uint32_t steppingTime() { return g_Now += 100; }

class FakeCamera : public NullCamera {
 public:
  // The requested kind is kept in params, where the tests read it back beside the flags and
  // distances that the session writes.
  explicit FakeCamera(int kind) { params.kind = kind; }
  float ScaleByLodFactor(float d) override { return d * 2.0f; }
  float GetLodFactor() override { return 2.0f; }
  int* GetClipRecord() override { return clip; }
  void Update() override { ++updates; };;
  int clip[8] = {};
  int updates = 0;
};

class FakeImage : public TiledImageClass {
 public:
  int GetWidth() override { return 640; }
  int GetHeight() override { return 480; }
  // Keeps x and w only, which is enough to tell a picture across the full width (0 and 1) from one
  // in the centre third of a span.
  void Draw(float x, float, float w, float) override { drawn.push_back({x, w}); }
  void DrawPixels(int, int) override {}
  void Destroy(int) override {}
  std::vector<std::pair<float, float>> drawn;  // x and width of each draw
};

// Stands in for the graphics engine by recording what it is asked to do. It owns the image and the
// cameras it hands out, so the fixture must keep it alive as long as the session may hold pointers
// to them.
class FakeGfx : public NullGFX {
 public:
  // Every name gets the same image, even one with no file behind it. The images list therefore
  // shows which loads were attempted, and a check that a file exists has to happen in the caller.
  TiledImageClass* gfxLoadImage(const char* name) override {
    images.push_back(name);
    return &image;
  }
  void gfxReleaseImage(TiledImageClass** image) override { *image = nullptr; }
  void gfxDrawRect(const float*, const float*, const ColorRGBA*) override { ++rects; }
  // Takes a and b as the left and right ends and keeps their distance. With the bar from 0.25 to
  // 0.75, a full fill is recorded as 0.5.
  void gfxFillRect(const float* a, const float* b, const ColorRGBA*) override { fills.push_back(b[0] - a[0]); }
  int gfxTakeScreenShot(const char* file) override {
    shots.push_back(file);
    if (!shotsFail) return 1;
    // As a full disk leaves it: the start of the picture, and a failure.
    std::ofstream(file, std::ios::binary) << "BM";
    return 0;
  }
  std::vector<std::string> shots;
  bool shotsFail = false;
  FakeImage image;
  std::vector<std::string> images;
  int rects = 0;
  std::vector<float> fills;  // width of each bar fill
  int gfxInitialize(const GraphicsSettings*, const RendererOptions*) override { return 1; }
  CameraClass* gfxCreateCamera(int kind) override {
    // The camera stays in this vector after the session releases it, so a test can still read its
    // parameters once the flight is unloaded.
    cameras.push_back(std::make_unique<FakeCamera>(kind));
    return cameras.back().get();
  }
  // Clears the caller's pointer only. The object itself lives until a test clears the cameras
  // vector or the fixture is destroyed.
  void gfxReleaseCamera(CameraClass** camera) override { *camera = nullptr; }
  SceneEnvironment* gfxSetCurrentCamera(CameraClass* camera) override {
    current = camera;
    return nullptr;
  }
  CameraClass* gfxGetCurrentCamera() override { return current; }
  void gfxGetTextureSize(int, int* w, int* h) override { *w = *h = 128; }
  // Culling and render target changes go into one shared list, because the tests check their order
  // against each other and not just that both happened.
  void gfxSetReverseCulling(int on) override { calls.push_back("cull" + std::to_string(on)); }
  int gfxSetRenderTarget(int t) override {
    calls.push_back("target" + std::to_string(t));
    return 1;
  }
  // Cameras are numbered in the order of creation: 0 is the main camera and 1 the map camera. An
  // index past the end gives null, which a test should assert on before it reads params.
  FakeCamera* Camera(size_t i) { return i < cameras.size() ? cameras[i].get() : nullptr; }
  std::vector<std::unique_ptr<FakeCamera>> cameras;
  CameraClass* current = nullptr;
  std::vector<std::string> calls;
};

class FakeEnv : public NullENV {
 public:
  void envRenderForeground(int flag) override { foreground.push_back(flag); }
  int envIsBelowCloudDeck(float) override { return 1; }
  std::vector<int> foreground;
};

class FakeVmg : public NullVMG {
 public:
  int vmgIsCockpitView() override { return cockpit; }
  // The player aircraft has id 7 in three fakes: here, in FakeObj's lookups and in FakeMsn's
  // msnGetPlayerObjectId. Change them together, or the aircraft is no longer found.
  int vmgGetViewObjectId() override { return 7; }
  float vmgGetFieldOfView() override { return 60.0f; }
  int cockpit = 0;
};

class FakeAvn : public NullAVN {
 public:
  // This number appears in the recorded calls as "target5", which is how the tests recognise the
  // TV pass.
  int avnGetTVScopeTexture() override { return 5; }
  int avnIsTvActive() override { return 1; }
  void avnDrawRadar() override { ++radar; }
  int radar = 0;
};

class FakeInfo : public ObjectInfoClass {
 public:
  int GetInterface(int, void**) override { return 0; }
  const char* GetTypeName() override { return ""; }
  const char* GetFullName() override { return nullptr; }
  int GetInfoCode() override { return -1; }
  void GetTypeRecord(void**) override {}
  float GetSpeed() override { return 0; }
  float GetHeading() override { return 0; }
  float GetValue(int) override { return 0; }
  // Code 55 answers whether there is a mirror, and 56 answers 9, which the tests see as "target9".
  // Without a mirror 56 gives -1, and any other code gives 0.
  int GetState(int id) override { return id == 55 ? hasMirror : id == 56 ? (hasMirror ? 9 : -1) : 0; }
  int GetFlagValue(int) override { return 0; }
  int GetObjectValue(int, void**) override { return 0; }
  int hasMirror = 1;
};

class FakeView : public PlayerViewClass {
 public:
  int GetInterface(int, void**) override { return 0; }
  void GetViewOrientation(MatrixClass*) override {}
  void GetViewPosition(PositionClass*) override {}
  // Packs both arguments into one number: 11 is shown and in the cockpit, 1 is hidden but in the
  // cockpit, and 10 is shown from outside.
  void DrawCockpit(int shown, int inCockpit) override { cockpit.push_back(shown * 10 + inCockpit); }
  void UpdateCockpitView() override {}
  int GetClipDistances(float*, float*, float*) override { return 0; }
  int GetHeadLimits(const VectorClass*, float*, float*, float*, float*) override { return 0; }
  int GetMovementLimits(VectorClass*, VectorClass*) override { return 0; }
  int IsOpenCockpit() override { return 0; }
  int IsExternalViewBlocked() override { return 0; }
  std::vector<int> cockpit;
};

// objGetNamedValue returns this bit for whatever name it is asked, and objDrawObjects tests the
// player's flags against it. The flag is thus seen only if the session sets the bit it looked up
// by name.
constexpr int kNotRendered = 0x8000;

class FakeObj : public NullOBJ {
 public:
  FakeObj() { player.SetActive(1); }
  BaseObjectClass* objGetObject(int id) override { return id == 7 ? &player : nullptr; }
  // The output is cleared first, so an unknown id or kind leaves null and returns 0. The casts
  // matter because the pointer travels as void*: it must point at the interface type the caller
  // converts it back to.
  int objGetObjectInterface(int id, int kind, void** out) override {
    *out = nullptr;
    if (id != 7) return 0;
    if (kind == OBJECT_KIND_INFO) *out = static_cast<ObjectInfoClass*>(&info);
    if (kind == OBJECT_KIND_PLAYER_VIEW) *out = static_cast<PlayerViewClass*>(&view);
    return *out != nullptr;
  }
  int objGetNamedValue(const char*) override { return kNotRendered; }
  // Samples the flag at the moment of drawing. A pass that hides the aircraft and restores it
  // afterwards still leaves a 1 here, which a look at the flags after the frame would miss.
  void objDrawObjects(float) override { hidden.push_back(player.GetFlags() & kNotRendered ? 1 : 0); }
  BaseObjectClass player;
  FakeInfo info;
  FakeView view;
  std::vector<int> hidden;  // NOT_RENDERED at each objects pass
};

class FakeMsn : public NullMSN {
 public:
  int msnIsMultiplayer() override { return multiplayer; }
  // Hands out the address of the fake's own record, so what a test writes into data is what the
  // session reads.
  MissionDataClass** msnGetMissionData(MissionDataClass** out) override {
    *out = &data;
    return out;
  }
  int multiplayer = 0;
  MissionDataClass data{};
  int msnStartMission() override { return 1; }
  int msnGetPlayerObjectId() override { return 7; }
};
class FakeTer : public NullTER {
 public:
  int terInitTerrainSystem(const TerrainSettings*, const DateClass*) override { return 1; }
};
class FakeCtl : public NullCTL {
 public:
  void ctlSetTextEntry(int on) override { textEntry = on; }
  int ctlIsTextEntry() override { return textEntry; }
  // The entry is passed as an argument to a fixed "%s", so percent signs typed by a test arrive
  // unchanged, and the copy is cut to the caller's buffer length.
  void ctlGetEntryText(char* buffer, int length) override { snprintf(buffer, size_t(length), "%s", entry.c_str()); }
  int textEntry = 0;
  std::string entry;
  // Only MAP_ZOOM has a control; other names, and null, give -1. ctlGetAxisValue ignores its id,
  // so the axis member answers for whichever control is asked.
  int ctlGetControlId(const char* name) override { return std::string(name ? name : "") == "MAP_ZOOM" ? 4 : -1; }
  float ctlGetAxisValue(int) override { return axis; }
  float axis = 0;
};

class FakeNet : public NullNET {
 public:
  float netGetClockTime() override { return 0.05f; }
  int netHasPlayers() override { return 1; }
  // The record and its data array live on the stack for one callback each, so a callback must copy
  // what it wants to keep. The player's state travels in the second of the five integers.
  int netEnumPlayers(NetPlayerCallback callback) override {
    for (auto& p : players) {
      PlayerInfoRecord r{};
      snprintf(r.name, sizeof r.name, "%s", p.first.c_str());
      int32_t data[5] = {0, p.second, 0, 0, 0};
      r.data = data;
      r.dataLength = sizeof data;
      callback(&r);
    }
    return !players.empty();
  }
  int netSendChatMessage(const char* text, int mode, int objectId) override {
    // Joins text, mode and object id with bars, so one string comparison covers all three:
    // "hello", 0 and -1 become "hello|0|-1".
    sent.push_back(std::string(text) + "|" + std::to_string(mode) + "|" + std::to_string(objectId));
    return 1;
  }
  void netLeaveSession() override { ++left; }
  std::vector<std::pair<std::string, int>> players;  // name, state (3 = in the flight)
  std::vector<std::string> sent;
  int left = 0;
};

// Fades end at once: the loading screen does not wait for them.
class FakeFad : public NullFAD {
 public:
  int fadUpdateMs(unsigned) override { return 1; }
};

// Runs the one global session over the fakes below. A test sets up its fakes, calls Load, then
// steps with Frames and reads what the fakes recorded. A second Load in the same test follows a
// call to fltUnloadFlight.
class FramePassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testTempPath("kesh-flightpass-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir = pattern;
    // The stepping clock is in place before coreInit, so nothing started there reads real time and
    // then sees it jump.
    os::osSetTimeSource(&steppingTime);
    ASSERT_EQ(1, coreInit(core));
    // A multiplayer flight leaves its session when a frame runs with the application inactive, so
    // the tests start with it active.
    core.app.appActivate(1);
    // The registry takes void*, so each fake is first cast to the interface its user will convert
    // it back to. Passing the fake's own pointer would rely on both having the same address. All
    // of them must be registered before AcquireInterfaces looks them up.
    auto reg = [&](const char* tag, void* p) { core.interfaces.ifmRegisterInterface(tag, p, nullptr); };
    reg("GFX", static_cast<GFXInterface*>(&gfx));
    reg("ENV", static_cast<ENVInterface*>(&env));
    reg("VMG", static_cast<VMGInterface*>(&vmg));
    reg("AVN", static_cast<AVNInterface*>(&avn));
    reg("OBJ", static_cast<OBJInterface*>(&obj));
    reg("MSN", static_cast<MSNInterface*>(&msn));
    reg("TER", static_cast<TERInterface*>(&ter));
    reg("CTL", static_cast<CTLInterface*>(&ctl));
    reg("NET", static_cast<NETInterface*>(&net));
    reg("MSG", static_cast<MSGInterface*>(&msg));
    reg("SND", static_cast<SNDInterface*>(&snd));
    reg("INP", static_cast<INPInterface*>(&inp));
    reg("WLD", static_cast<WLDInterface*>(&wld));
    reg("PTS", static_cast<PTSInterface*>(&pts));
    reg("TXT", static_cast<TXTInterface*>(&txt));
    reg("SPC", static_cast<SPCInterface*>(&spc));
    reg("FAD", static_cast<FADInterface*>(&fad));
    // This process is the host: its shell, filled by coreInit, serves the flight code too.
    session.AcquireInterfaces();
  }
  // Takes things down in the reverse order: the flight while its interfaces are still held, then
  // the interfaces while the registry still exists, then the core. The fakes are members and
  // outlive all of this, and the session, being global, must not keep pointers to them.
  void TearDown() override {
    session.fltUnloadFlight();
    session.ReleaseInterfaces();
    coreShutdown(core);
    os::osSetTimeSource(nullptr);
    std::filesystem::remove_all(dir);
  }
  // Writes both settings files and loads a flight from them. Each stream is a temporary that
  // closes at the end of its statement, so the text is on disk before it is read; binary mode
  // keeps the \r\n as written. A failed ASSERT here returns from Load only, and the calling test
  // goes on.
  void Load(const std::string& options, const std::string& startup = "") {
    std::ofstream(dir + "/Options.ini", std::ios::binary) << options;
    std::ofstream(dir + "/Aerocore.ini", std::ios::binary) << startup;
    core.options.optLoadOptionIniFile((dir + "/Options.ini").c_str());
    ASSERT_EQ(1, session.fltLoadFlight((dir + "/Aerocore.ini").c_str()));
    session.BeginFlightLoop();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session.fltFrameStep();
  }

  CoreServices core;
  FakeGfx gfx;
  FakeEnv env;
  FakeVmg vmg;
  FakeAvn avn;
  FakeObj obj;
  FakeMsn msn;
  FakeTer ter;
  FakeCtl ctl;
  FakeNet net;
  FakeMsg msg;
  NullSND snd;
  NullINP inp;
  NullWLD wld;
  NullPTS pts;
  NullTXT txt;
  NullSPC spc;
  FakeFad fad;
  // A reference to the global object, not a fresh one for each test. State left in it would reach
  // the next test, which is why TearDown unloads the flight and releases the interfaces.
  FlightSessionClass& session = g_FlightSession;
  std::string dir;
};

// The flags depend on shape and height together: 4096x1024 is four times as wide as high and
// counts as a span, while 4096x400 is wider still but too low. The last case, 1280/720 = 1.78, is
// a wide single display and gets the other flag.
TEST_F(FramePassTest, MainCameraMarksSpansAndWideDisplays) {
  struct Case {
    int width, height;
    const char* aspect;
    int flags;
  } cases[] = {
      {1024, 768, "1.333333", 0},
      {3840, 1024, "1.333333", 0},  // 3.75 screens counts as 3 in integers
      {4096, 1024, "1.333333", CAMERA_TRIPLE_WIDTH},
      {4096, 400, "1.333333", 0},  // too low for a span
      {1280, 720, "1.777778", CAMERA_KEEP_4_3_VERTICAL},
  };
  for (const Case& c : cases) {
    // Destroys the cameras of the previous case so that index 0 is this load's main camera. It has
    // to come after the unload, when the session no longer uses them.
    gfx.cameras.clear();
    Load("[GraphicsOptions]\r\nDisplayWidth=" + std::to_string(c.width) + "\r\nDisplayHeight=" +
         std::to_string(c.height) + "\r\nAspectRatio=" + c.aspect + "\r\n");
    FakeCamera* main = gfx.Camera(0);
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(c.flags, main->params.flags) << c.width << "x" << c.height;
    // Right and bottom are the last pixel and not the size: 1023 and 767 for 1024x768.
    EXPECT_EQ(c.width - 1, main->params.right);
    EXPECT_EQ(c.height - 1, main->params.bottom);
    session.fltUnloadFlight();
  }
  // The map camera looks straight down with north at the top.
  FakeCamera* map = gfx.Camera(1);
  ASSERT_NE(nullptr, map);
  EXPECT_EQ(1, map->params.kind);
  EXPECT_NEAR(-1.0f, map->orientation.row[1].z, 1e-6f);
  EXPECT_NEAR(1.0f, map->orientation.row[2].y, 1e-6f);
  Load("");
}

// Option 0 gives flag 1 in both views and option 2 gives 0 in both. Option 1 depends on the view:
// 0 in the cockpit and 1 outside it.
TEST_F(FramePassTest, LensFlareOptionSetsTheForegroundFlag) {
  struct Case {
    int option, cockpit, flag;
  } cases[] = {{0, 1, 1}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {2, 1, 0}, {2, 0, 0}};
  for (const Case& c : cases) {
    Load("[GraphicsOptions]\r\nLensFlare=" + std::to_string(c.option) + "\r\n");
    vmg.cockpit = c.cockpit;
    // Emptied after the load, so the value checked below can only come from this case's frame.
    env.foreground.clear();
    Frames(1);
    ASSERT_FALSE(env.foreground.empty());
    EXPECT_EQ(c.flag, env.foreground.back()) << "option " << c.option << " cockpit " << c.cockpit;
    session.fltUnloadFlight();
  }
  Load("");
}

TEST_F(FramePassTest, MirrorAndTvDisplayDrawInTheCockpitFromFrameTwo) {
  Load("[GraphicsOptions]\r\nCockpitMirrors=1\r\n", "[Aerocore]\r\nShowCockpit=TRUE\r\n");
  vmg.cockpit = 1;
  // Frames 0 and 1 each add the same four mirror calls, hence the list of eight below with no
  // "target5" in it.
  Frames(2);
  EXPECT_EQ(0, avn.radar) << "no avionics display in frames 0 and 1";
  EXPECT_EQ((std::vector<std::string>{"target9", "cull1", "target-1", "cull0", "target9", "cull1", "target-1",
                                      "cull0"}),
            gfx.calls)
      << "the mirror renders into its texture with reversed culling";
  gfx.calls.clear();
  Frames(1);
  EXPECT_EQ(1, avn.radar);
  EXPECT_EQ((std::vector<std::string>{"target5", "target-1", "target9", "cull1", "target-1", "cull0"}), gfx.calls)
      << "TV display first, then the mirror";
  // The TV pass hides the own aircraft; the mirror and the cockpit view show it.
  EXPECT_EQ((std::vector<int>{1, 0, 0}), std::vector<int>(obj.hidden.end() - 3, obj.hidden.end()));
}

TEST_F(FramePassTest, AircraftWithoutMirrorSwitchesTheMirrorOff) {
  obj.info.hasMirror = 0;
  Load("[GraphicsOptions]\r\nCockpitMirrors=1\r\n", "[Aerocore]\r\nShowCockpit=TRUE\r\n");
  vmg.cockpit = 1;
  // Of these three frames only the last draws the TV display, so a single pair of calls is
  // expected; a mirror still switched on would add "target9" in each frame.
  Frames(3);
  EXPECT_EQ((std::vector<std::string>{"target5", "target-1"}), gfx.calls) << "the TV display only";
  // For that flight only: the option is the player's again at the next load.
  session.fltUnloadFlight();
  obj.info.hasMirror = 1;
  gfx.calls.clear();
  Load("[GraphicsOptions]\r\nCockpitMirrors=1\r\n", "[Aerocore]\r\nShowCockpit=TRUE\r\n");
  // The frame count starts again with the load: this is frame 0, so the mirror draws but the TV
  // display does not.
  Frames(1);
  EXPECT_EQ((std::vector<std::string>{"target9", "cull1", "target-1", "cull0"}), gfx.calls);
}

TEST_F(FramePassTest, ToggleCockpitHidesTheOwnAircraftUntilTheViewLeavesTheCockpit) {
  Load("", "[Aerocore]\r\nShowCockpit=TRUE\r\n");
  vmg.cockpit = 1;
  Frames(1);
  EXPECT_EQ(0, obj.hidden.back());
  EXPECT_EQ(11, obj.view.cockpit.back()) << "cockpit shown, in the cockpit";
  session.ToggleCockpitRequest();
  Frames(1);
  EXPECT_EQ(0, session.IsCockpitShown());
  EXPECT_EQ(1, obj.hidden.back()) << "cockpit hidden: the own aircraft is not drawn";
  // The recorded 1 is 0 * 10 + 1: DrawCockpit is still called while the cockpit is hidden, and is
  // told not to show it.
  EXPECT_EQ(1, obj.view.cockpit.back());
  vmg.cockpit = 0;
  Frames(1);
  EXPECT_EQ(0, obj.hidden.back());
  EXPECT_EQ(1, session.IsCockpitShown()) << "leaving the cockpit undoes the toggle";
  vmg.cockpit = 1;
  // Going back in gives 11 and not 1, so the earlier toggle does not return with the cockpit view.
  Frames(1);
  EXPECT_EQ(11, obj.view.cockpit.back());
}

TEST_F(FramePassTest, MapSizeZoomsWithinItsLimits) {
  Load("", "[MapSettings]\r\nMapMaxSize=64000\r\nMapMinSize=2000\r\nMapInitSize=16000\r\nMapScaleRate=1000\r\n"
           "ZoomControl=MAP_ZOOM\r\n");
  Frames(2);
  session.ToggleMap();
  ASSERT_EQ(1, session.IsMapOpen());
  // A positive axis makes the map smaller. The value is so large that one frame of 0.1 s
  // overshoots the limit whatever the starting size, so the clamp and not the zoom rate decides
  // the result.
  ctl.axis = 1e9f;
  Frames(1);
  EXPECT_EQ(2000.0f, session.GetMapSize()) << "at or below the minimum gives the minimum";
  FakeCamera* map = gfx.Camera(1);
  EXPECT_EQ(1000.0f, map->params.farDistance);
  EXPECT_EQ(100.0f, map->params.nearDistance);
  ctl.axis = -1e9f;
  Frames(1);
  EXPECT_EQ(64000.0f, session.GetMapSize());
  session.CloseMap();
  // With the axis at rest the next frame cannot change the size, so 64000 after reopening is the
  // kept value; a reset would show MapInitSize, 16000.
  ctl.axis = 0;
  session.ToggleMap();
  Frames(1);
  EXPECT_EQ(64000.0f, session.GetMapSize()) << "the size is kept between openings";
}

TEST_F(FramePassTest, LoadingScreenDrawsItsBarAndPictureOnce) {
  // The files only have to exist. Loading goes to the fake, which never reads the contents.
  std::ofstream(dir + "/Loading.tga") << "x";
  std::ofstream(dir + "/Other.tga") << "x";
  std::string loading =
      "[LoadingScreen]\r\nBackgroundImage=" + dir + "/Loading.tga\r\nBackgroundImageSize=640,480\r\n"
      "ProgressBarRange=100\r\nProgressBarRect=160,420,480,432\r\n";
  Load("", loading);
  // The start screen, then ten reports of 10: each drawn twice.
  EXPECT_EQ(22, gfx.rects);
  ASSERT_EQ(22u, gfx.fills.size());
  EXPECT_NEAR(0.0f, gfx.fills.front(), 1e-6f);
  // The rectangle is given in pixels of the 640 wide picture: 160/640 = 0.25 and 480/640 = 0.75,
  // so a full bar is 0.5 wide.
  EXPECT_NEAR(0.5f, gfx.fills.back(), 1e-5f) << "100 % fills the bar from 0.25 to 0.75";
  EXPECT_EQ(std::vector<std::string>{dir + "/Loading.tga"}, gfx.images);
  EXPECT_FLOAT_EQ(0.0f, gfx.image.drawn.front().first);
  EXPECT_FLOAT_EQ(1.0f, gfx.image.drawn.front().second);

  // A second screen that reaches the same FakeGfx. Its images list already holds Loading.tga from
  // the flight's load, so Other.tga makes two and Missing.tga must not make three.
  LoadingScreenClass screen;
  screen.SetBackground((dir + "/Other.tga").c_str());
  screen.SetBackground((dir + "/Other.tga").c_str());
  screen.SetBackground((dir + "/Missing.tga").c_str());
  EXPECT_EQ(2u, gfx.images.size()) << "the same picture twice loads once; a missing one not at all";
}

// The rectangle has only three numbers, and the whole bar is then left out, frame and fill alike.
TEST_F(FramePassTest, LoadingScreenWithoutFourValuesDrawsNoBar) {
  Load("", "[LoadingScreen]\r\nBackgroundImageSize=640,480\r\nProgressBarRange=100\r\n"
           "ProgressBarRect=160,420,480\r\n");
  EXPECT_EQ(0, gfx.rects);
  EXPECT_TRUE(gfx.fills.empty());
}

// At 3072x768 the picture starts at 1/3 of the width and is 1/3 wide. The bar rectangle runs from
// 0 to 640, the full width of the picture, so its complete fill is also 1/3.
TEST_F(FramePassTest, LoadingScreenOnASpanUsesTheCentreColumn) {
  std::ofstream(dir + "/Loading.tga") << "x";
  Load("[GraphicsOptions]\r\nDisplayWidth=3072\r\nDisplayHeight=768\r\n",
       "[LoadingScreen]\r\nBackgroundImage=" + dir + "/Loading.tga\r\nBackgroundImageSize=640,480\r\n"
       "ProgressBarRange=100\r\nProgressBarRect=0,420,640,432\r\n");
  ASSERT_FALSE(gfx.image.drawn.empty());
  EXPECT_NEAR(1.0f / 3.0f, gfx.image.drawn.front().first, 1e-5f);
  EXPECT_NEAR(1.0f / 3.0f, gfx.image.drawn.front().second, 1e-5f);
  EXPECT_NEAR(1.0f / 3.0f, gfx.fills.back(), 1e-5f) << "the whole bar spans the centre third";
}

TEST_F(FramePassTest, CooperativeFlightWaitsPausedUntilEveryPlayerIsIn) {
  msn.multiplayer = 1;
  msn.data.m_Header.m_Mode = MISSION_MODE_COOPERATIVE;
  // Only state 3 counts as being in, so the message names Berg and Crane and leaves out Aalto.
  net.players = {{"Aalto", 3}, {"Berg", 1}, {"Crane", 2}};
  Load("");
  Frames(3);
  EXPECT_EQ(1, session.fltIsPaused());
  ASSERT_FALSE(msg.messages.empty());
  EXPECT_EQ(" Berg, Crane...", msg.messages.back()) << "the players still loading";
  net.players = {{"Aalto", 3}, {"Berg", 3}, {"Crane", 3}};
  Frames(1);
  EXPECT_EQ(0, session.fltIsPaused()) << "everyone is in";
  // Time runs at compression 1 again once the wait is over.
  EXPECT_EQ(0.0f, session.fltGetTimeCompression() - 1.0f);
}

// One chat takes three frames: the first opens the entry, the second copies the typed text to the
// message line, and the third sees the entry closed and sends. The mode sent is the kind minus
// one, so 0, 1 and 2 become -1, 0 and 1.
TEST_F(FramePassTest, ChatSendsTheTypedTextAsItStandsToTheChosenSide) {
  msn.multiplayer = 1;
  Load("");
  Frames(2);
  EXPECT_EQ(0, session.fltIsNetworkReady());
  struct Case {
    int kind;
    std::string sent;
  } cases[] = {{0, "|-1|-1"}, {1, "|0|-1"}, {2, "|1|-1"}};
  for (const Case& c : cases) {
    session.RequestChat(c.kind);
    Frames(1);
    ASSERT_EQ(1, ctl.textEntry) << "the next frame opens the entry";
    EXPECT_EQ(1, session.fltIsNetworkReady());
    // These characters would make printf read and write through arguments that do not exist if the
    // text were ever used as its format.
    ctl.entry = "50% %s%n";
    Frames(1);
    EXPECT_EQ("50% %s%n", msg.inputLine) << "the typed line is text, never a pattern";
    // Plays the part of the player finishing the line; the session notices it in the next frame.
    ctl.textEntry = 0;
    Frames(1);
    ASSERT_FALSE(net.sent.empty());
    EXPECT_EQ("50% %s%n" + c.sent, net.sent.back());
    EXPECT_EQ(0, session.fltIsNetworkReady());
  }
  size_t count = net.sent.size();
  session.RequestChat(0);
  Frames(1);
  ctl.entry.clear();
  ctl.textEntry = 0;
  Frames(1);
  EXPECT_EQ(count, net.sent.size()) << "an empty line sends nothing";
}

TEST_F(FramePassTest, LeavingTheApplicationLeavesTheSessionForGood) {
  msn.multiplayer = 1;
  Load("");
  Frames(2);
  core.app.appActivate(0);
  Frames(1);
  EXPECT_EQ(1, net.left);
  core.app.appActivate(1);
  Frames(2);
  // The application is active again by now, so a refused chat shows that the session stays left
  // and not merely that the window is inactive.
  session.RequestChat(0);
  Frames(1);
  EXPECT_EQ(0, ctl.textEntry) << "the flight goes on as a local one";
  EXPECT_EQ(1, net.left);
}

TEST_F(FramePassTest, ScreenshotPatternsFromTheFileAreCheckedAndTheMaximumHolds) {
  struct Case {
    const char* pattern;
    int maximum;
    std::vector<std::string> shots;
  } cases[] = {
      {"Shot%03d.bmp", 2, {"Shot001.bmp", "Shot002.bmp"}},
      {"Shot%s%n.bmp", 999, {}},  // never handed to printf
      {"Shot.bmp", 999, {}},      // one name for every shot would overwrite
      {"Shot%03d.bmp", 0, {}},    // MaxScreenShot missing
  };
  for (const Case& c : cases) {
    // A new object for each case, so numbering starts again at 1 and no pattern or maximum carries
    // over.
    ScreenShotClass shot;
    shot.SetDirectory(dir.c_str());
    shot.SetFileNamePattern(c.pattern);
    shot.SetMaximum(c.maximum);
    gfx.shots.clear();
    // Three attempts against a maximum of 2 show that the third is refused and does not reuse a
    // number.
    for (int i = 0; i < 3; ++i) shot.Take();
    EXPECT_EQ(c.shots, gfx.shots) << c.pattern << " max " << c.maximum;
  }
}

// Where no tmpfs can be mounted (see FlightRendererTests), the engine's failed write is staged.
TEST_F(FramePassTest, AScreenshotTheEngineCouldNotFinishIsRemovedAndThePlayerTold) {
  Load("");
  ScreenShotClass shot;
  shot.SetDirectory(dir.c_str());
  shot.SetFileNamePattern("Shot%03d.bmp");
  shot.SetMaximum(9);
  gfx.shotsFail = true;
  EXPECT_EQ(0, shot.Take());
  EXPECT_FALSE(std::filesystem::exists(dir + "/Shot001.bmp"));
  std::string path = dir + "/Shot001.bmp";
  // The player's message gives the full path with backslashes, whereas the engine is handed the
  // bare file name.
  std::replace(path.begin(), path.end(), '/', '\\');
  EXPECT_EQ(std::vector<std::string>{"Screenshot " + path + " could not be written."}, msg.messages);
  // The failed attempt has used up number 1, so the next picture is number 2 although the first
  // was never finished.
  gfx.shotsFail = false;
  EXPECT_EQ(1, shot.Take());
  EXPECT_EQ("Shot002.bmp", gfx.shots.back()) << "numbers are not taken twice";
}

}  // namespace
