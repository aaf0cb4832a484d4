// A flight through the real module with recording peers: the order of the load, the frame
// and the unload, the sub-steps of a frame, the first frames, a refused load and what it
// leaves behind, and closing the window.
#include <algorithm>

#include "FlightFixture.h"
#include "Shell.h"

namespace {

// Script for the recording peers, one "module call = answer" line each. Without these answers a
// load is refused: the failed-load cases append "gfxInitialize = 0", "terInitTerrainSystem = 0" or
// "msnStartMission = 0" after this text, and the appended line is the one that counts.
const char* kPeersAnswer =
    "GFX gfxInitialize = 1\n"
    "TER terInitTerrainSystem = 1\n"
    "MSN msnStartMission = 1\n"
    "MSN msnGetPlayerObjectId = -1\n"
    "MSN msnCanPause = 1\n"
    "FAD fadUpdateMs = 1\n"
    "ENV envIsBelowCloudDeck = 1\n";

// The numbers here come back in the expectations. The sector keys must reach the grid as
// wldCreateGrid(8, 6, 64), and StartTimeCompression=4 turns a frame clamped to 0.2 s into 0.8 s of
// simulation. The paced tests replace the StartTimeCompression text in a copy, so it has to stay
// spelled as it is.
const char* kStartup =
    "[Aerocore]\r\n"
    "SoundList=FlightSounds.ini\r\nViewList=Views.ini\r\nSparkworks=Particles.ini\r\nSkyworks=Sky.ini\r\n"
    "Radiotext=Messages.ini\r\nVoicebox=Speech.ini\r\nForceFeedback=Effects.ini\r\nTextFilename=Flight.str\r\n"
    "StartTimeCompression=4\r\nMaxTimeCompression=8\r\n"
    "[StartView]\r\nStartView000=Cockpit\r\n"
    "[WorldSettings]\r\nSectorWidth=8\r\nSectorHeight=6\r\nSectorMaxObject=64\r\n";

// The calls of each phase, in the order they must come (other calls may stand between).
const std::vector<std::string> kLoadOrder = {
    "GFX gfxInitialize", "GFX gfxClearScreen", "GFX gfxGetSettings", "GFX gfxCreateCamera",
    "GFX gfxSetCurrentCamera", "SND sndSetOutputFormat", "GFX gfxSetMaxTextureSize",
    "GFX gfxSetTextureCompression", "MSN msnGetPlayerLoadingScreenPath", "FAD fadSetDefaultTime",
    "FAD fadFadeIn", "GFX gfxBeginScene", "GFX gfxPresent", "GFX gfxCreateCamera",
    "MSG msgLoad", "SND sndLoadSoundList", "SND sndFinishLoading", "SPC spcLoad",
    "SPC spcSetSubtitles", "PTS ptsLoadSparkworksData", "ENV envSetHorizonDistance",
    "TER terGetTerrainInfo", "ENV envLoadEnvironment", "CTL ctlLoadControlFile",
    "CTL ctlSetKeyRepeat", "FFB ffbSetDevice", "FFB ffbInitialize", "CTL ctlSetCallback",
    "VMG vmgInitialize", "OBJ objBeginFlight", "GFX gfxSetMaxTextureSize",
    "MSN msnGetCurrentDate", "TER terInitTerrainSystem", "TER terGetClipDistances",
    "WLD wldCreateGrid", "WLD wldSetWorldBounds", "GFX gfxSetMaxTextureSize",
    "MSN msnStartMission", "MSN msnGetPlayerObjectId", "GFX gfxSetMaxTextureSize",
    "OBJ objSetPlayerObjectID", "MSN msnLoadRadioConcepts", "VMG vmgFindView",
    "VMG vmgSelectObjectView", "VMG vmgUpdate", "ENV envSetDate", "ENV envSetTime",
    "FAD fadFadeOut", "OBJ objSetPlayerControl", "CTL ctlActivate", "MSN msnGetMissionData",
    "VMG vmgSetEnabled", "CTL ctlSetControlCallback", "EXP expSetReportingActive",
};
// The mission is updated and a scene drawn before msnBeginMission comes, and that call still falls
// inside the frame, ahead of objEndFrame and gfxPresent. The simulation calls are left out here
// because their absence is checked by counting.
const std::vector<std::string> kFirstFramesOrder = {
    "MSN msnUpdate", "VMG vmgUpdate", "GFX gfxBeginScene", "GFX gfxEndScene",
    "SND sndUpdate", "MSN msnBeginMission", "OBJ objEndFrame", "GFX gfxPresent",
};
// Results flow down this list: the sub-stepped updates come first, then the view is updated and
// its position handed to sound and particles, and wind and light are read from ENV before PTS gets
// them. Drawing starts after that, with the messages drawn behind a second depth clear. The
// sub-step calls stand here once although they repeat, since other calls may lie between two
// entries.
const std::vector<std::string> kFrameOrder = {
    "FAD fadUpdate", "CTL ctlUpdate", "OBJ objUpdateObjects", "WLD wldUpdate",
    "PTS ptsUpdate", "MSN msnGetPlayerObjectId", "EXP expUpdate", "GFX gfxSetEffectTime",
    "MSN msnUpdate", "SPC spcUpdate", "VMG vmgUpdate", "VMG vmgGetViewPosition",
    "VMG vmgGetViewVelocity", "VMG vmgGetViewOrientation", "GFX gfxSetCurrentCamera",
    "SND sndSetListenerPosition", "PTS ptsSetViewPosition", "ENV envUpdate",
    "MSG msgUpdate", "ENV envGetWindVelocity", "PTS ptsSetWindVelocity",
    "ENV envGetLightLevel", "PTS ptsSetLightLevel", "GFX gfxBeginScene",
    "GFX gfxClearBackground", "ENV envRenderSky", "TER terRender",
    "MSN msnDrawTargetAreas", "PTS ptsRender", "OBJ objDrawObjects",
    "ENV envRenderCloudLayer", "OBJ objDrawObjectsLate", "GFX gfxRestoreFpuControl",
    "GFX gfxApplyLights", "GFX gfxBeginRender", "ENV envRenderForeground",
    "TER terRenderAfterObjects", "MSN msnEndDrawTargetAreas", "ENV envPrepareClouds",
    "GFX gfxEndRender", "GFX gfxClearDepth", "GFX gfxRenderScene", "GFX gfxNop103",
    "ENV envBeginFrame", "GFX gfxEndRender", "GFX gfxClearLights",
    "GFX gfxClearSceneLists", "GFX gfxBeginRender", "GFX gfxClearDepth", "MSG msgDraw",
    "GFX gfxEndRender", "GFX gfxEndScene", "SND sndUpdate", "OBJ objEndFrame",
    "GFX gfxPresent",
};
// After a complete load the radio concepts are freed too, a step that the undo lists of refused
// loads further down don't have. The mission ends before the grid, terrain and graphics it was
// started on are taken down.
const std::vector<std::string> kUnloadOrder = {
    "EXP expSetReportingActive", "SND sndStopStream", "SND sndStopAllSounds",
    "SND sndUnloadSoundList", "FFB ffbShutdown", "CTL ctlEnableTrackIR",
    "CTL ctlActivate", "CTL ctlClearControls", "MSN msnEndMission",
    "TXT txtUnloadTextFile", "WLD wldDestroyGrid", "VMG vmgShutdown",
    "MSN msnFreeRadioConcepts", "MSN msnCleanupMission", "OBJ objEndFlight",
    "SPC spcClear", "PTS ptsUnloadData", "TER terUnloadTerrain",
    "ENV envUnloadEnvironment", "GFX gfxReleaseCamera", "GFX gfxShutdown",
    "MSG msgClear",
};

class FlightSessionTest : public FlightTest {
 protected:
  // Counts exact call names without arguments, from a mark taken earlier with Size(). The mark is
  // clamped to the length of the trace, so one at or past the end gives 0 instead of an iterator
  // out of range.
  size_t CountFrom(size_t from, const std::string& call) const {
    std::vector<std::string> c = Calls();
    return static_cast<size_t>(std::count(c.begin() + static_cast<long>(std::min(from, c.size())), c.end(), call));
  }
  // A mark in the trace: take it before an action and pass it on to look only at what the action
  // added. It counts Calls() but is also used as an index into Lines(), so the two lists must
  // match entry for entry.
  size_t Size() const { return Calls().size(); }
  // Any traced line from `from` on that starts with the prefix.
  bool HasLineFrom(size_t from, const std::string& prefix) const {
    std::vector<std::string> lines = Lines();
    // rfind with position 0 can match at the start of the line only, so this tests a prefix
    // without searching the rest of the line.
    return std::any_of(lines.begin() + long(std::min(from, lines.size())), lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
  void Load() {
    Start(kPeersAnswer);
    ASSERT_EQ(1, flt->fltLoadFlight(Write("Aerocore.ini", kStartup).c_str()));
  }
  // Frames of 1.5 s each.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // The test clock counts milliseconds and must move before the step, as the frame measures
      // the time since the previous one.
      g_TestNow += 1500;
      flt->fltFrameStep();
    }
  }
};

TEST_F(FlightSessionTest, LoadCallsThePeersInTheLoadOrder) {
  Load();
  EXPECT_EQ("", MissingInOrder(kLoadOrder));
  // The progress reports: ten of 10, each drawn twice, after the one at the start.
  EXPECT_EQ(2u * 11u, CountFrom(0, "GFX gfxPresent"));
  // Calls() has no arguments, so the values are checked on the full lines. An exact match shows
  // that the sector sizes and the view name arrived unchanged from the start-up file.
  std::vector<std::string> lines = Lines();
  for (const char* line : {"WLD wldCreateGrid(8, 6, 64)", "VMG vmgFindView(\"Cockpit\")", "EXP expSetReportingActive(1)"})
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << line;
}

TEST_F(FlightSessionTest, FirstTwoFramesDrawAndFeedTheMissionButSimulateNothing) {
  Load();
  // The mark leaves out the calls of the load, which also updates the views and presents frames.
  size_t before = Size();
  Frames(2);
  EXPECT_EQ(0u, CountFrom(before, "OBJ objUpdateObjects"));
  EXPECT_EQ(0u, CountFrom(before, "FAD fadUpdate"));
  EXPECT_EQ(2u, CountFrom(before, "MSN msnUpdate"));
  EXPECT_EQ(1u, CountFrom(before, "MSN msnBeginMission")) << "the mission starts on the first frame only";
  EXPECT_EQ("", MissingInOrder(kFirstFramesOrder, before));
}

TEST_F(FlightSessionTest, ALongCompressedFrameRunsItsSubStepsInTheFrameOrder) {
  Load();
  // The first two frames simulate nothing, so they have to be used up before a frame with
  // sub-steps can be measured.
  Frames(2);
  // 1.5 s at compression 4: clamped to 0.2 s, 0.8 s of simulation in eight sub-steps.
  size_t frame2 = Size();
  Frames(1);
  EXPECT_EQ("", MissingInOrder(kFrameOrder, frame2));
  // Clamped time 0.2 s times compression 4 is 0.8 s, and 0.8 s in steps of 0.1 s makes eight
  // calls. The mission, by contrast, gets the 0.8 s in one piece.
  for (const char* call : {"OBJ objUpdateObjects", "WLD wldUpdate", "PTS ptsUpdate"})
    EXPECT_EQ(8u, CountFrom(frame2, call)) << call;
  // The clock's milliseconds times 0.001f give 1.5000001 s: the prefix is what counts.
  EXPECT_TRUE(HasLineFrom(frame2, "OBJ objUpdateObjects(0.1)"));
  EXPECT_TRUE(HasLineFrom(frame2, "MSN msnUpdate(0.8"));
  EXPECT_TRUE(HasLineFrom(frame2, "VMG vmgUpdate(2.25")) << "the views run 1.5 times the raw 1.5 s";
  // Peers get different times from the same frame: the fade gets the clamped but uncompressed 0.2
  // s, the controls the raw 1.5 s.
  EXPECT_TRUE(HasLineFrom(frame2, "FAD fadUpdate(0.2)"));
  EXPECT_TRUE(HasLineFrom(frame2, "CTL ctlUpdate(1.5"));
  EXPECT_EQ(0u, CountFrom(frame2, "MSN msnBeginMission"));
  // The rate is sub-steps per raw second, 8 / 1.5 or about 5.33. Dividing by the clamped 0.2 s
  // would give 40.
  EXPECT_FLOAT_EQ(8.0f / 1.5f, flt->fltGetStepRate());
}

// A flight loaded with paced frames, flown `frames` frames after its first on a time source:
// the mission steps those frames gave.
class PacedFlightTest : public FlightSessionTest {
 protected:
  std::vector<std::string> PacedSteps(uint32_t (*source)(), int frames) {
    // Set before the module starts and removed right after the load, so the pace must be picked up
    // in between. It then stays with this flight, while later tests in the process don't inherit
    // the variable.
    setenv("KESH_E2E_PACE", "1", 1);
    Start(kPeersAnswer);
    std::string startup = kStartup;
    // 22 is the length of "StartTimeCompression=4". At compression 1 the mission step equals the
    // clamped frame time, so a frame of 50 ms or more shows up as MaxDeltaT, 0.04.
    startup.replace(startup.find("StartTimeCompression=4"), 22, "StartTimeCompression=1\r\nDeltaT=0.02\r\nMaxDeltaT=0.04");
    const int loaded = flt->fltLoadFlight(Write("Aerocore.ini", startup).c_str());
    unsetenv("KESH_E2E_PACE");
    // EXPECT and not ASSERT: gtest's fatal assertions return without a value, which a function
    // returning a vector can't do.
    EXPECT_EQ(1, loaded);
    // The source goes in after the load, so it times the frames alone; a null source stands for
    // the real clock.
    os::osSetTimeSource(source);
    // The first frame has no earlier frame on this time source to measure from, so it runs before
    // the mark and its step isn't collected.
    flt->fltFrameStep();
    size_t before = Size();
    for (int i = 0; i < frames; ++i) flt->fltFrameStep();
    std::vector<std::string> lines = Lines(), steps;
    // Each frame updates the mission once, so the result holds one line per frame and its length
    // is checked along with the values.
    for (size_t i = std::min(before, lines.size()); i < lines.size(); ++i)
      if (lines[i].rfind("MSN msnUpdate(", 0) == 0) steps.push_back(lines[i]);
    return steps;
  }
};

// Paced frames on the real clock: each frame waits out 50 ms since the last, so however quickly
// the frames come, each one steps the flight by the whole MaxDeltaT of 0.04 s.
TEST_F(PacedFlightTest, PacedFramesEachStepTheFlightByTheFrameLimit) {
  EXPECT_EQ(std::vector<std::string>(4, "MSN msnUpdate(0.04)"), PacedSteps(nullptr, 4));
}

// A loaded machine holds the program at any point, also between a pace's wait and the clock's
// tick: a clock whose every read comes 0-30 ms after the last (a fixed pattern) still gives each
// paced frame the whole step.
uint32_t g_HeldReads = 0;
uint32_t heldTime() {
  // A linear congruential generator whose unsigned product wraps at 32 bits. The upper half is
  // used because the low bits of such a generator repeat quickly. From 5 the first state is
  // 1222621274; shifted by 16 that is 18655, and 18655 % 31 moves the clock by 24 ms.
  g_HeldReads = g_HeldReads * 1103515245u + 12345u;
  g_TestNow += (g_HeldReads >> 16) % 31;
  return g_TestNow;
}

TEST_F(PacedFlightTest, PacedFramesStepByTheFrameLimitHoweverLongTheirTicksAreHeld) {
  // A fixed seed gives the same delays on each run, whatever read the clock before.
  g_HeldReads = 5;
  EXPECT_EQ(std::vector<std::string>(24, "MSN msnUpdate(0.04)"), PacedSteps(&heldTime, 24));
}

TEST_F(FlightSessionTest, UnloadCallsThePeersInTheUnloadOrderOnce) {
  Load();
  // Three frames, so the mission has begun and one frame has really simulated before the unload.
  Frames(3);
  size_t unload = Size();
  flt->fltUnloadFlight();
  EXPECT_EQ("", MissingInOrder(kUnloadOrder, unload));
  // With nothing loaded, a second unload and a further frame must both return without a single
  // peer call, so the trace length stays the same.
  size_t again = Size();
  flt->fltUnloadFlight();
  EXPECT_EQ(again, Size()) << "nothing is loaded any more";
  Frames(1);
  EXPECT_EQ(again, Size()) << "an unloaded flight has no frames";
}

// A refused load: its reason, and what of its work the unload steps take back. `after` is the
// load's last call before the refusal; `undone` every call that follows it, in order.
struct FailedLoad {
  // Also the test's name suffix, so it must be unique and made of letters, digits or underscores.
  const char* name;
  // Appended to kPeersAnswer, so it needs to state just the answers that differ.
  std::string script;
  bool startupFile;
  std::string reason;  // "{file}" stands for the start-up file's path
  std::string after;
  // Compared as a whole: unlike the order lists above, an extra call here fails the test.
  std::vector<std::string> undone;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of FailedLoad.
// Failure messages then show the case name.
void PrintTo(const FailedLoad& c, std::ostream* out) { *out << c.name; }

class FailedLoadTest : public FlightSessionTest, public ::testing::WithParamInterface<FailedLoad> {};

TEST_P(FailedLoadTest, TellsTheHostWhyAndTakesBackWhatItLoaded) {
  const FailedLoad& c = GetParam();
  Start(std::string(kPeersAnswer) + c.script);
  // Without a start-up file the path names a file that was never written, while its directory
  // exists.
  std::string startup = c.startupFile ? Write("Aerocore.ini", kStartup) : dir + "/Missing.ini";
  std::string expected = c.reason;
  // 6 is the length of "{file}". The path holds the temporary directory, so it is known only at
  // run time.
  if (size_t at = expected.find("{file}"); at != std::string::npos) expected.replace(at, 6, startup);
  EXPECT_EQ(1, flt->fltRunFlight(dir.c_str(), startup.c_str()));
  // The host reads the reason to show the player why the flight was refused.
  char reason[512] = "unset";
  // Both sides are char pointers, so this compares addresses: the function must return the
  // caller's own buffer. The text is compared on the next line, where "unset" would show that
  // nothing was written.
  EXPECT_EQ(reason, flt->fltGetLoadFailure(reason, sizeof reason));
  EXPECT_EQ(expected, reason);
  EXPECT_TRUE(capture.Contains(expected)) << "logged too";

  std::vector<std::string> calls = Calls();
  calls.erase(std::remove_if(calls.begin(), calls.end(), [](const std::string& l) { return l.rfind("load ", 0) == 0; }),
              calls.end());
  // Searches from the back for the last occurrence; base() of that reverse iterator points one
  // past the match. In A, B, C with B as `after`, the range starts at C. If the call is missing,
  // base() is begin(), which the assertion catches.
  auto last = std::find(calls.rbegin(), calls.rend(), c.after).base();
  ASSERT_NE(calls.begin(), last) << c.after;
  EXPECT_EQ(c.undone, std::vector<std::string>(last, calls.end()));
}

const std::vector<std::string> kUndoScreen = {"SND sndIsStreamPlaying"};
// Two cameras are created before the terrain, so two are released. TER is unloaded although its
// own initialization was the step that failed.
const std::vector<std::string> kUndoToTerrain = {
    "SND sndIsStreamPlaying", "SND sndStopStream", "SND sndStopAllSounds", "SND sndUnloadSoundList",
    "FFB ffbShutdown", "CTL ctlEnableTrackIR", "CTL ctlActivate", "CTL ctlClearControls", "TXT txtUnloadTextFile",
    "VMG vmgShutdown", "OBJ objEndFlight", "SPC spcClear", "PTS ptsUnloadData", "TER terUnloadTerrain",
    "ENV envUnloadEnvironment", "GFX gfxReleaseCamera", "GFX gfxReleaseCamera", "GFX gfxShutdown", "MSG msgClear"};
// The terrain list plus three calls: msnEndMission, wldDestroyGrid and msnCleanupMission.
// msnEndMission is called even though the mission refused to start.
const std::vector<std::string> kUndoToMission = {
    "SND sndIsStreamPlaying", "SND sndStopStream", "SND sndStopAllSounds", "SND sndUnloadSoundList",
    "FFB ffbShutdown", "CTL ctlEnableTrackIR", "CTL ctlActivate", "CTL ctlClearControls", "MSN msnEndMission",
    "TXT txtUnloadTextFile", "WLD wldDestroyGrid", "VMG vmgShutdown", "MSN msnCleanupMission", "OBJ objEndFlight",
    "SPC spcClear", "PTS ptsUnloadData", "TER terUnloadTerrain", "ENV envUnloadEnvironment",
    "GFX gfxReleaseCamera", "GFX gfxReleaseCamera", "GFX gfxShutdown", "MSG msgClear"};

// The cases follow the load from its earliest refusal to its latest, and the undo lists grow with
// it. With missing peers nothing has been set up, so nothing may follow the last call. The reason
// names PTS before ENV although the script lists them the other way round.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailedLoadTest,
    ::testing::Values(
        FailedLoad{"Peers", "Skyworks register ENV = 0\nSparkworks register PTS = 0\n", true,
                   "...flight engine: interfaces not registered: PTS, ENV!", "OBJ objGetNamedValue", {}},
        FailedLoad{"StartupFile", "", false, "Error Reading {file}!", "MSN msnIsMultiplayer", kUndoScreen},
        FailedLoad{"Graphics", "GFX gfxInitialize = 0\n", true,
                   "Error Setting Graphics Display! (0 x 0 x 0 bits on display 0, from [GraphicsOptions])",
                   "GFX gfxInitialize", {"SND sndIsStreamPlaying", "TXT txtUnloadTextFile", "GFX gfxShutdown"}},
        FailedLoad{"Terrain", "TER terInitTerrainSystem = 0\n", true, "...error while loading terrain!",
                   "TER terInitTerrainSystem", kUndoToTerrain},
        FailedLoad{"Mission", "MSN msnStartMission = 0\n", true, "...error while creating mission objects!",
                   "MSN msnStartMission", kUndoToMission}),
    [](const ::testing::TestParamInfo<FailedLoad>& info) { return std::string(info.param.name); });

TEST_F(FlightSessionTest, ALoadThatSucceedsLeavesNoReason) {
  // Two answers in a row: the first msnStartMission gets 0, the second 1, so the same start-up
  // file is refused once and then loads.
  Start(kPeersAnswer + std::string("MSN msnStartMission = 0 1\n"));
  std::string startup = Write("Aerocore.ini", kStartup);
  ASSERT_EQ(0, flt->fltLoadFlight(startup.c_str()));
  char reason[512];
  EXPECT_STRNE("", flt->fltGetLoadFailure(reason, sizeof reason));
  ASSERT_EQ(1, flt->fltLoadFlight(startup.c_str()));
  EXPECT_STREQ("", flt->fltGetLoadFailure(reason, sizeof reason)) << "the next load clears the old reason";
  flt->fltUnloadFlight();
}

TEST_F(FlightSessionTest, ClosingTheWindowEndsTheFlightAndTheGame) {
  Start(kPeersAnswer);
  std::string startup = Write("Aerocore.ini", kStartup);
  // The request is made before the run, so it is already waiting when the loop starts. The load
  // still completes and one frame is drawn before the flight ends.
  core.app.appRequestExit();
  EXPECT_EQ(1, flt->fltRunFlight(dir.c_str(), startup.c_str()));
  EXPECT_TRUE(capture.Contains("End Flight Loop, ExitCode=2"));
  // The loading screen draws 11 reports twice, 22 scenes. The subtraction is unsigned, so fewer
  // than 22 would wrap to a huge number and fail as well.
  EXPECT_EQ(1u, CountFrom(0, "GFX gfxBeginScene") - 22u)
      << "one frame after the loading screen's";
  EXPECT_EQ(1u, CountFrom(0, "GFX gfxShutdown"));
  char buffer[260];
  std::string expected = dir;
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(expected, flt->fltGetFlightDirectory(buffer, sizeof buffer)) << "the system's own path form";
}

TEST_F(FlightSessionTest, SkipFlightStopsAfterTheMissionObjectsAndUnloadsAtOnce) {
  Start(kPeersAnswer);
  // The debug section goes in front because kStartup opens with a section header of its own, which
  // ends it.
  std::string startup = Write("Aerocore.ini", std::string("[Debug]\r\nSkipFlight=TRUE\r\n") + kStartup);
  EXPECT_EQ(0, flt->fltRunFlight(dir.c_str(), startup.c_str()));
  EXPECT_EQ("", MissingInOrder({"MSN msnStartMission", "OBJ objSetPlayerObjectID", "EXP expSetReportingActive",
                                "GFX gfxShutdown"}));
  // In a full load this call comes right after objSetPlayerObjectID in the order list, so its
  // absence shows where the load stopped.
  EXPECT_EQ(0u, CountFrom(0, "MSN msnLoadRadioConcepts"));
  EXPECT_EQ(0u, CountFrom(0, "MSN msnUpdate"));
}

TEST_F(FlightSessionTest, HostIdentityIsTheBuildStamp) {
  Start(kPeersAnswer);
  char stamp[128];
  // The test makes the stamp with the shell's own function, and the module must accept it with 0.
  // An empty, null or different stamp gives 2.
  shellMakeBuildStamp(stamp, sizeof stamp);
  EXPECT_EQ(0, flt->fltCheckHostIdentity(stamp));
  EXPECT_EQ(2, flt->fltCheckHostIdentity(""));
  EXPECT_EQ(2, flt->fltCheckHostIdentity(nullptr));
  EXPECT_EQ(2, flt->fltCheckHostIdentity("another build"));
  EXPECT_EQ(0, flt->fltIsNetworkReady());
  EXPECT_EQ(0.0f, flt->fltReserved9());
}

}  // namespace
