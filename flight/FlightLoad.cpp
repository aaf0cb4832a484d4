// A flight's load and unload, each an ordered table of named steps run by one loop. A load step
// carries its share of the loading bar and the message that says why the flight is refused
// when it fails; the unload steps undo, in their own order, what the load steps made. A load
// that fails runs the unload steps of what it had reached, so a refused flight leaves nothing
// loaded behind it.
#include <cmath>

#include "FlightFormat.h"
#include "Borrowed.h"
#include "FlightSession.h"
#include "LoadingScreen.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"
#include "common/MatrixClass.h"
#include "interfaces/avn.h"
#include "interfaces/clk.h"
#include "interfaces/com.h"
#include "interfaces/ctl.h"
#include "interfaces/env.h"
#include "interfaces/exp.h"
#include "interfaces/ffb.h"
#include "interfaces/hud.h"
#include "interfaces/inp.h"
#include "interfaces/missiondata.h"
#include "interfaces/msg.h"
#include "interfaces/msn.h"
#include "interfaces/net.h"
#include "interfaces/obj.h"
#include "interfaces/opt.h"
#include "interfaces/pts.h"
#include "interfaces/snd.h"
#include "interfaces/spc.h"
#include "interfaces/ter.h"
#include "interfaces/txt.h"
#include "interfaces/vmg.h"
#include "interfaces/wld.h"

using S = FlightSessionClass;

// Each row holds the id, the name for the log, an optional checkpoint text, the method, the share
// of the loading bar and the failure message. The shares add up to 100, so a row that gains
// progress must take it from another. A row may have no method: "before particles" just writes its
// checkpoint and moves the bar.
constexpr S::LoadStep S::kLoadSteps[LOAD_STEP_COUNT] = {
    {LOAD_START, "start", "Start of _LoadAerocore", &S::LoadStart, 0, nullptr},
    {LOAD_PEERS, "peers", nullptr, &S::CheckPeers, 0, "...flight engine: interfaces not registered: %s!"},
    {LOAD_OPTIONS, "options", nullptr, &S::LoadOptions, 0, nullptr},
    {LOAD_LOADING_SCREEN, "loading screen", nullptr, &S::MakeLoadingScreen, 0, nullptr},
    {LOAD_STARTUP_FILE, "start-up file", nullptr, &S::LoadStartupFile, 0, "Error Reading %s!"},
    {LOAD_GRAPHICS, "graphics", nullptr, &S::InitializeGraphics, 0, "Error Setting Graphics Display! (%s)"},
    {LOAD_DISPLAY, "display", nullptr, &S::ReadDisplay, 0, nullptr},
    {LOAD_MAIN_CAMERA, "main camera", nullptr, &S::CreateMainCamera, 0, nullptr},
    {LOAD_SOUND_FORMAT, "sound format", nullptr, &S::SetSoundFormat, 0, nullptr},
    {LOAD_SCREEN_TEXTURES, "screen textures", nullptr, &S::SetScreenTextures, 0, nullptr},
    {LOAD_LOADING_SCREEN_BEGIN, "loading screen begin", nullptr, &S::BeginLoadingScreen, 0, nullptr},
    {LOAD_MAP_CAMERA, "map camera", nullptr, &S::CreateMapCamera, 10, nullptr},
    {LOAD_MESSAGES, "messages", nullptr, &S::LoadMessages, 0, nullptr},
    {LOAD_SOUNDS, "sounds", nullptr, &S::LoadSounds, 0, nullptr},
    {LOAD_SPEECH, "speech", nullptr, &S::LoadSpeech, 0, nullptr},
    {LOAD_BEFORE_PARTICLES, "before particles", "Before ptsLoadSparkworksData", nullptr, 10, nullptr},
    {LOAD_PARTICLES, "particles", nullptr, &S::LoadParticles, 10, nullptr},
    {LOAD_HORIZON, "horizon", "After ptsLoadSparkworksData", &S::SetHorizon, 0, nullptr},
    {LOAD_ENVIRONMENT, "environment", nullptr, &S::LoadEnvironment, 0, nullptr},
    {LOAD_CONTROLS, "controls", nullptr, &S::LoadControls, 0, nullptr},
    {LOAD_FORCE_FEEDBACK, "force feedback", nullptr, &S::InitializeForceFeedback, 0, nullptr},
    {LOAD_COMMANDS, "commands", nullptr, &S::RegisterCommandsStep, 0, nullptr},
    {LOAD_AUTOPILOT, "autopilot", nullptr, &S::FindAutopilot, 10, nullptr},
    {LOAD_VIEWS, "views", nullptr, &S::InitializeViews, 10, nullptr},
    {LOAD_OBJECTS, "objects", nullptr, &S::BeginObjects, 10, nullptr},
    {LOAD_TERRAIN_TEXTURES, "terrain textures", "Before terInitTerrainSystem", &S::SetTerrainTextures, 0, nullptr},
    {LOAD_TERRAIN, "terrain", nullptr, &S::LoadTerrain, 0, "...error while loading terrain!"},
    {LOAD_TERRAIN_CLIP, "terrain clip", nullptr, &S::ApplyTerrainClip, 10, nullptr},
    {LOAD_WORLD, "world", "After terInitTerrainSystem", &S::CreateWorld, 10, nullptr},
    {LOAD_OBJECT_TEXTURES, "object textures", nullptr, &S::SetObjectTextures, 0, nullptr},
    {LOAD_MISSION, "mission", nullptr, &S::StartMission, 10, "...error while creating mission objects!"},
    {LOAD_PLAYER, "player", nullptr, &S::SetUpPlayer, 0, nullptr},
    {LOAD_SKIP_FLIGHT, "skip flight", nullptr, &S::StopWhenSkipping, 0, nullptr},
    {LOAD_RADIO, "radio", nullptr, &S::LoadRadio, 0, nullptr},
    {LOAD_HUD, "HUD", nullptr, &S::LoadHud, 0, nullptr},
    {LOAD_AVIONICS, "avionics", nullptr, &S::FindAvionics, 10, nullptr},
    {LOAD_COMM, "comm", nullptr, &S::LoadComm, 0, nullptr},
    {LOAD_START_VIEW, "start view", nullptr, &S::SelectStartView, 0, nullptr},
    {LOAD_ENVIRONMENT_CLOCK, "environment clock", nullptr, &S::SetEnvironmentClock, 0, nullptr},
    {LOAD_TEXTURE_COMPRESSION, "texture compression", nullptr, &S::RestoreTextureCompression, 0, nullptr},
    {LOAD_LOADING_SCREEN_END, "loading screen end", nullptr, &S::EndLoadingScreen, 0, nullptr},
    {LOAD_PLAYER_CONTROL, "player control", nullptr, &S::GivePlayerControl, 0, nullptr},
    {LOAD_RESET, "reset", "End of _LoadAerocore", &S::ResetFlightState, 0, nullptr},
    {LOAD_EXPORTER, "exporter", nullptr, &S::StartExporter, 0, nullptr},
    {LOAD_RUNNING, "running", nullptr, &S::MarkRunning, 0, nullptr},
};

// Each row names the load step it undoes, and RunUnloadSteps compares that id with how far the
// load came. The order matters on its own: cameras go before the graphics that release them, and
// the names go last because the HUD, comm and text rows still use them. The mission has two rows,
// its end early and its cleanup after the world and views are gone.
const S::UnloadStep S::kUnloadSteps[] = {
    {"loading screen", LOAD_LOADING_SCREEN, &S::CloseLoadingScreen},
    {"exporter", LOAD_EXPORTER, &S::StopExporter},
    {"sounds", LOAD_SOUNDS, &S::UnloadSounds},
    {"force feedback", LOAD_FORCE_FEEDBACK, &S::ShutDownForceFeedback},
    {"controls", LOAD_CONTROLS, &S::ReleaseControls},
    {"session options", LOAD_OPTIONS, &S::DropSessionOptions},
    {"mission end", LOAD_MISSION, &S::EndMission},
    {"avionics", LOAD_AVIONICS, &S::ReleaseAvionics},
    {"HUD", LOAD_HUD, &S::UnloadHud},
    {"comm", LOAD_COMM, &S::UnloadComm},
    {"texts", LOAD_STARTUP_FILE, &S::UnloadTexts},
    {"world", LOAD_WORLD, &S::DestroyWorld},
    {"views", LOAD_VIEWS, &S::ShutDownViews},
    {"radio", LOAD_RADIO, &S::FreeRadio},
    {"mission", LOAD_MISSION, &S::CleanUpMission},
    {"objects", LOAD_OBJECTS, &S::EndObjects},
    {"speech", LOAD_SPEECH, &S::ClearSpeech},
    {"particles", LOAD_PARTICLES, &S::UnloadParticles},
    {"terrain", LOAD_TERRAIN, &S::UnloadTerrain},
    {"environment", LOAD_ENVIRONMENT, &S::UnloadEnvironment},
    {"cameras", LOAD_MAIN_CAMERA, &S::ReleaseCameras},
    {"graphics", LOAD_GRAPHICS, &S::ShutDownGraphics},
    {"messages", LOAD_MESSAGES, &S::ClearMessages},
    {"names", LOAD_START, &S::FreeNames},
};

namespace {

const ColorRGBA kBlack{0.0f, 0.0f, 0.0f, 1.0f};

// Straight down with north at the top of the picture (heading 0, pitch -90 degrees).
MatrixClass topDownOrientation() {
  // With these angles the rows come out as about (1, 0, 0), (0, 0, -1) and (0, 1, 0).
  const float heading = 0.0f, pitch = -1.5707964f;
  float sh = std::sin(heading), ch = std::cos(heading), sp = std::sin(pitch), cp = std::cos(pitch);
  MatrixClass m;
  m.row[0] = {ch, -sh, 0.0f};
  m.row[1] = {cp * sh, cp * ch, sp};
  m.row[2] = {-sp * sh, -sp * ch, cp};
  return m;
}

// The other half of LoadOptionalModule: the module's own unload, its interface, the module.
template <class T>
void freeOptionalModule(T*& module, const char* tag, const char* file, void (T::*unload)()) {
  // The order is fixed: the module's own unload needs the interface, and the interface must be
  // released before the library holding its code is freed. A null pointer means there is no module
  // to undo.
  if (module) {
    (module->*unload)();
    shellReleaseInterface(tag, &module);
    if (g_Shell.dll) g_Shell.dll->dllFreeLibrary(file);
  }
  module = nullptr;
}

}  // namespace

// ---- the loops ----------------------------------------------------------------------------------

int FlightSessionClass::fltLoadFlight(const char* startupFile) {
  // Checked while compiling: a row moved out of enum order stops the build, since m_LoadReached is
  // computed from the ids.
  static_assert(
      [] {
        for (int i = 0; i < LOAD_STEP_COUNT; ++i)
          if (kLoadSteps[i].id != i) return false;
        return true;
      }(),
      "the load steps stand in the order of their ids: the unload reads how far a load came from them");
  // Load and unload take the same lock, so neither can run in the middle of the other on another
  // thread.
  os::CriticalLock lock(m_Lock);
  // The pointer is borrowed from the caller for the length of the load, and both ways out set it
  // back to null.
  m_StartupFile = startupFile;
  m_LoadFailure[0] = '\0';
  m_PaceMs = FramePaceFromEnvironment();
  m_PacedFrames = 0;
  m_LoadReached = 0;
  for (const LoadStep& step : kLoadSteps) {
    // Counted before the step runs, so a step that fails half way is undone too. If graphics, id
    // 5, fails, this holds 6: the rows for ids 0 to 5 run, while the cameras, id 7, are left
    // alone.
    m_LoadReached = step.id + 1;
    // Emptied for each step, so a failure message cannot carry a detail left by an earlier one.
    m_FailureDetail[0] = '\0';
    if (step.checkpoint) shellCheckpoint(step.checkpoint);
    int result = step.run ? (this->*step.run)() : STEP_DONE;
    if (result == STEP_FAILED) {
      // The detail takes the place of "%s" in the step's message; a message without it, such as
      // the terrain's, is used as it stands.
      fltFormatText(m_LoadFailure, sizeof m_LoadFailure, step.failure, m_FailureDetail);
      // Level 0: the reason the host shows the player.
      shellPrint(0, m_LoadFailure);
      shellPrintf("...flight engine: the load stopped at its %s step; what it had loaded is unloaded.", step.name);
      RunUnloadSteps();
      m_StartupFile = nullptr;
      return 0;
    }
    // Skips the remaining steps but still counts as success: the function returns 1, although
    // MarkRunning has not run and the loading screen is still there until the unload.
    if (result == STEP_STOP) break;
    if (step.progress) Progress(step.progress);
    // Services the network between steps, so a long load does not leave it unattended.
    Pump();
  }
  // Loaded, or stopped early on purpose: the unload undoes the whole load.
  m_LoadReached = LOAD_STEP_COUNT;
  m_StartupFile = nullptr;
  return 1;
}

void FlightSessionClass::fltUnloadFlight() {
  os::CriticalLock lock(m_Lock);
  // Cleared before the teardown starts, so the flight is not marked as running while its parts
  // disappear.
  m_FlightRunning = 0;
  RunUnloadSteps();
}

void FlightSessionClass::RunUnloadSteps() {
  for (const UnloadStep& step : kUnloadSteps)
    if (step.undoes < m_LoadReached) (this->*step.run)();
  // With 0 no row qualifies, so a second unload without a load between does nothing.
  m_LoadReached = 0;
}

void FlightSessionClass::Pump() {
  // CheckPeers decides m_NetworkFlight, so calls made before it, and those in a flight without a
  // network, return here.
  if (!m_NetworkFlight || !g_Flight.net) return;
  g_Flight.net->netUpdateClock();
  g_Flight.net->netUpdate();
}

void FlightSessionClass::Progress(int amount) {
  // There is no screen before MakeLoadingScreen or after EndLoadingScreen; progress is then
  // ignored.
  if (m_LoadingScreen) m_LoadingScreen->AddProgress(amount);
}

// ---- load steps ---------------------------------------------------------------------------------

int FlightSessionClass::LoadStart() {
  // Cleared first, so a request left from an earlier flight cannot stop this load at
  // StopWhenSkipping.
  m_SkipFlight = 0;
  m_PlayerObjectId = -1;
  m_NetworkFlight = 0;
  return STEP_DONE;
}

int FlightSessionClass::CheckPeers() {
  const FlightPeers& p = g_Flight;
  const struct {
    const char* tag;
    const void* peer;
  } required[] = {{"GFX", p.gfx}, {"TER", p.ter}, {"OBJ", p.obj}, {"WLD", p.wld}, {"SND", p.snd}, {"INP", p.inp},
                  {"CTL", p.ctl}, {"VMG", p.vmg}, {"PTS", p.pts}, {"ENV", p.env}, {"MSN", p.msn}, {"CLK", p.clk},
                  {"TXT", p.txt}, {"MSG", p.msg}, {"SPC", p.spc}, {"FAD", p.fad}};
  // Collects every absent tag before failing, so one message can read "TER, SND". Peers that are
  // not in the list, such as the network, force feedback and exporter, are optional and are tested
  // where they are used.
  for (const auto& r : required) {
    if (r.peer) continue;
    if (m_FailureDetail[0]) strAppend(m_FailureDetail, ", ", sizeof m_FailureDetail);
    strAppend(m_FailureDetail, r.tag, sizeof m_FailureDetail);
  }
  // The detail was emptied before the step, so text in it means that a tag is missing. At this
  // point only the row that frees the names is due in the unload, and that one needs no peer.
  if (m_FailureDetail[0]) return STEP_FAILED;
  // From here on the flight's code uses these peers without asking whether they are there.
  m_PeersReady = 1;
  // A multiplayer mission without the network interface is loaded with the flag at 0, so Pump and
  // the chat requests do nothing.
  if (p.msn->msnIsMultiplayer() && p.net) m_NetworkFlight = 1;
  return STEP_DONE;
}

int FlightSessionClass::LoadOptions() {
  Pump();
  ReadOptions();
  return STEP_DONE;
}

int FlightSessionClass::MakeLoadingScreen() {
  // A load that failed before this build freed its screen; one made by an earlier load that
  // was never unloaded goes here.
  delete m_LoadingScreen;
  m_LoadingScreen = new LoadingScreenClass;
  return STEP_DONE;
}

int FlightSessionClass::LoadStartupFile() {
  // Filled in before the read, because the failure message names the file.
  strCopy(m_FailureDetail, m_StartupFile, sizeof m_FailureDetail);
  return ReadStartupFile(m_StartupFile) ? STEP_DONE : STEP_FAILED;
}

int FlightSessionClass::InitializeGraphics() {
  Pump();
  if (g_Flight.gfx->gfxInitialize(&m_Graphics, &m_Renderer)) return STEP_DONE;
  // The mode the player's options asked for: what the player can change.
  snprintf(m_FailureDetail, sizeof m_FailureDetail, "%d x %d x %d bits on display %d, from [GraphicsOptions]",
           m_Graphics.width, m_Graphics.height, m_Graphics.colourDepth, m_Graphics.deviceId);
  return STEP_FAILED;
}

int FlightSessionClass::ReadDisplay() {
  g_Flight.gfx->gfxClearScreen(&kBlack);
  Pump();
  // Reads the settings back after initialization; the cameras made later take their width and
  // height from here.
  g_Flight.gfx->gfxGetSettings(&m_Graphics);
  // Low detail raises the smallest size drawn: a value of 2 becomes 4 at detail 0 and 3 at detail
  // 1. It is scaled in place, so running the step twice on one value would scale it twice.
  if (m_ObjectDetail == 0)
    m_MinPixelSize *= 2.0f;
  else if (m_ObjectDetail == 1)
    m_MinPixelSize *= 1.5f;
  return STEP_DONE;
}

int FlightSessionClass::CreateMainCamera() {
  GFXInterface* gfx = g_Flight.gfx;
  g_Cameras.main = gfx->gfxCreateCamera(0);
  if (CameraParams* p = cameraParams(g_Cameras.main)) {
    p->farDistance = m_FarScene.farClip;
    p->nearDistance = m_FarScene.nearClip;
    p->left = p->top = 0;
    // The edges are inclusive: a picture 1024 wide runs from 0 to 1023.
    p->right = m_Graphics.width - 1;
    p->bottom = m_Graphics.height - 1;
    p->aspect = m_AspectRatio;
    p->minPixelRadius = m_MinPixelSize;
    p->flags = 0;
    // Integer division on purpose: 4 or more screen widths per height is a span.
    if (m_Graphics.height >= 480 && m_Graphics.width / m_Graphics.height > 3.7) p->flags |= CAMERA_TRIPLE_WIDTH;
    // A ratio of 1.33 leaves this flag clear, 1.78 sets it.
    if (m_AspectRatio > 1.46f) p->flags |= CAMERA_KEEP_4_3_VERTICAL;
  }
  gfx->gfxSetCurrentCamera(g_Cameras.main);
  return STEP_DONE;
}

int FlightSessionClass::SetSoundFormat() {
  g_Flight.snd->sndSetOutputFormat(m_BitsPerSample, m_SampleFrequency);
  return STEP_DONE;
}

int FlightSessionClass::SetScreenTextures() {
  g_Flight.gfx->gfxSetMaxTextureSize(-1);
  g_Flight.gfx->gfxSetTextureCompression(1);
  return STEP_DONE;
}

int FlightSessionClass::BeginLoadingScreen() {
  if (m_LoadingScreen) {
    m_LoadingScreen->SetBackground(g_Flight.msn->msnGetPlayerLoadingScreenPath());
    m_LoadingScreen->Begin(-1);
  }
  return STEP_DONE;
}

int FlightSessionClass::CreateMapCamera() {
  g_Cameras.map = g_Flight.gfx->gfxCreateCamera(1);
  CameraParams* p = cameraParams(g_Cameras.map);
  // Without parameters the camera stays as it was created and the load goes on.
  if (!p) return STEP_DONE;
  p->farDistance = 100000.0f;
  p->nearDistance = 100.0f;
  p->left = p->top = 0;
  p->right = m_Graphics.width - 1;
  p->bottom = m_Graphics.height - 1;
  p->aspect = m_AspectRatio;
  p->minPixelRadius = m_MinPixelSize;
  p->fov = 90.0f;
  // Black background, no lighting, no fog.
  g_Cameras.mapEnvironment = new SceneEnvironment{};
  p->environment = g_Cameras.mapEnvironment;
  MatrixClass m = topDownOrientation();
  g_Cameras.map->SetOrientation(&m);
  return STEP_DONE;
}

int FlightSessionClass::LoadMessages() {
  // A file the start-up data did not name is skipped and the load goes on; the sounds, speech,
  // particles and views are treated the same way.
  if (m_MessageFile) g_Flight.msg->msgLoad(m_MessageFile);
  return STEP_DONE;
}

int FlightSessionClass::LoadSounds() {
  if (m_SoundList) g_Flight.snd->sndLoadSoundList(m_SoundList);
  Pump();
  g_Flight.snd->sndFinishLoading();
  return STEP_DONE;
}

int FlightSessionClass::LoadSpeech() {
  if (m_SpeechFile) g_Flight.spc->spcLoad(m_SpeechFile);
  Pump();
  g_Flight.spc->spcSetSubtitles(m_SpeechSubtitles);
  return STEP_DONE;
}

int FlightSessionClass::LoadParticles() {
  if (m_ParticleFile) g_Flight.pts->ptsLoadSparkworksData(m_ParticleFile, m_EffectsDetail);
  return STEP_DONE;
}

int FlightSessionClass::SetHorizon() {
  g_Flight.env->envSetHorizonDistance(m_Terrain.horizonDistance);
  return STEP_DONE;
}

int FlightSessionClass::LoadEnvironment() {
  ENVInterface* env = g_Flight.env;
  // Asked here although the terrain itself loads several steps later, because the terrain may
  // bring its own environment file.
  const TerrainInfo* info = g_Flight.ter->terGetTerrainInfo(nullptr);
  int loaded = 0;
  if (info) {
    if (!strIsEmpty(info->environmentFile)) {
      char path[KESH_MAX_PATH];
      pathCombine(info->folder, info->environmentFile, path, sizeof path);
      loaded = env->envLoadEnvironment(path);
    }
    env->envSetRotationAngle(info->rotation);
  }
  // The general environment file is the fallback: it is used when there is no terrain info, when
  // the info names no file, or when that file failed to load.
  if (!loaded) env->envLoadEnvironment(m_EnvironmentFile);
  return STEP_DONE;
}

int FlightSessionClass::LoadControls() {
  // Has to come before the force feedback and autopilot steps, which look up bindings by control
  // name.
  g_Flight.ctl->ctlLoadControlFile(m_ControlMap, 1);
  g_Flight.ctl->ctlSetKeyRepeat(m_RepeatRate, m_RepeatDelay);
  return STEP_DONE;
}

int FlightSessionClass::InitializeForceFeedback() {
  if (!g_Flight.ffb) return STEP_DONE;
  CTLInterface* ctl = g_Flight.ctl;
  // Without a named control the device is set with a null binding, and the effects file is still
  // loaded.
  const DeviceEventClass* binding =
      m_ForceFeedbackControl ? ctl->ctlGetFirstBinding(ctl->ctlGetControlId(m_ForceFeedbackControl)) : nullptr;
  g_Flight.ffb->ffbSetDevice(binding);
  if (m_ForceFeedbackFile) g_Flight.ffb->ffbInitialize(m_ForceFeedbackFile);
  return STEP_DONE;
}

int FlightSessionClass::RegisterCommandsStep() {
  RegisterCommands();
  return STEP_DONE;
}

int FlightSessionClass::FindAutopilot() {
  CTLInterface* ctl = g_Flight.ctl;
  // Stays 0 when no command is named or nothing is bound to it; SetAutopilot then returns without
  // acting.
  m_HasAutopilotBinding = 0;
  if (m_AutoPilotCommand) {
    if (const DeviceEventClass* b = ctl->ctlGetFirstBinding(ctl->ctlGetControlId(m_AutoPilotCommand))) {
      // Stored as a copy, so the session can send the event later without holding on to the
      // control module's pointer.
      m_AutopilotBinding = *b;
      m_HasAutopilotBinding = 1;
    }
  }
  // -1 stands for no zoom control.
  m_ZoomControlId = m_ZoomControl ? ctl->ctlGetControlId(m_ZoomControl) : -1;
  return STEP_DONE;
}

int FlightSessionClass::InitializeViews() {
  if (m_ViewList) g_Flight.vmg->vmgInitialize(m_ViewList);
  return STEP_DONE;
}

int FlightSessionClass::BeginObjects() {
  g_Flight.obj->objBeginFlight();
  Pump();
  return STEP_DONE;
}

int FlightSessionClass::SetTerrainTextures() {
  // The texture limit and compression are settings of the graphics module that stay until changed,
  // so each is set just before what it is meant for: entry 1 for the terrain, entry 0 for the
  // objects and entry 2 from SetUpPlayer on.
  g_Flight.gfx->gfxSetMaxTextureSize(m_MaxTextureRes[1]);
  g_Flight.gfx->gfxSetTextureCompression(1);
  return STEP_DONE;
}

int FlightSessionClass::LoadTerrain() {
  DateClass date;
  g_Flight.msn->msnGetCurrentDate(&date);
  return g_Flight.ter->terInitTerrainSystem(&m_Terrain, &date) ? STEP_DONE : STEP_FAILED;
}

int FlightSessionClass::ApplyTerrainClip() {
  // An entry left at 0 makes no demand and changes nothing.
  float demand[3] = {0.0f, 0.0f, 0.0f};
  g_Flight.ter->terGetClipDistances(demand);
  // The terrain can only widen the ranges. A near clip of 100 with a demand of 60 becomes 60, and
  // a far clip of 500 with a demand of 800 becomes 800.
  if (demand[1] > 0) m_FarScene.nearClip = std::fmin(m_FarScene.nearClip, demand[1]);
  if (demand[0] > 0) m_NormalScene.farClip = std::fmax(m_NormalScene.farClip, demand[0]);
  return STEP_DONE;
}

int FlightSessionClass::CreateWorld() {
  // The grid and bounds stand before StartMission, whose failure message shows that it creates the
  // mission's objects.
  g_Flight.wld->wldCreateGrid(m_SectorWidth, m_SectorHeight, m_SectorMaxObject);
  g_Flight.wld->wldSetWorldBounds(m_Border, m_MaxHeight, m_MinHeight);
  return STEP_DONE;
}

int FlightSessionClass::SetObjectTextures() {
  g_Flight.gfx->gfxSetMaxTextureSize(m_MaxTextureRes[0]);
  // Objects are compressed unless their texture limit is set to -1.
  g_Flight.gfx->gfxSetTextureCompression(m_MaxTextureRes[0] != -1);
  return STEP_DONE;
}

int FlightSessionClass::StartMission() {
  // A failed start still counts as reached, so both mission rows of the unload run after it.
  if (!g_Flight.msn->msnStartMission()) return STEP_FAILED;
  Pump();
  return STEP_DONE;
}

int FlightSessionClass::SetUpPlayer() {
  // Read after StartMission; until then LoadStart's -1 stands for no player. The steps for the
  // avionics and the start view use this id.
  m_PlayerObjectId = g_Flight.msn->msnGetPlayerObjectId();
  g_Flight.gfx->gfxSetMaxTextureSize(m_MaxTextureRes[2]);
  g_Flight.gfx->gfxSetTextureCompression(0);
  g_Flight.obj->objSetPlayerObjectID(m_PlayerObjectId);
  SetUpMirror(m_PlayerObjectId);
  return STEP_DONE;
}

// Reports a stop, not a failure, so no message is shown and the unload is left to the later
// fltUnloadFlight.
int FlightSessionClass::StopWhenSkipping() { return m_SkipFlight ? STEP_STOP : STEP_DONE; }

int FlightSessionClass::LoadRadio() {
  g_Flight.msn->msnLoadRadioConcepts(m_SpeechFile);
  return STEP_DONE;
}

int FlightSessionClass::LoadOptionalModule(const char* file, const char* tag, const char* message, void** iface) {
  *iface = nullptr;
  // An empty name means the module is not wanted: it returns 0 without a message. A library that
  // fails to load is logged, but does not stop the flight.
  if (strIsEmpty(file)) return 0;
  if (!g_Shell.dll || !g_Shell.dll->dllLoadLibrary(file)) {
    shellPrintf(message, file);
    return 0;
  }
  g_Shell.ifm->ifmGetInterface(tag, iface);
  // Returns 1 only when the interface was found, so the callers can use the pointer right after;
  // otherwise it stays null, which the users of m_Hud and m_Com test.
  return *iface != nullptr;
}

int FlightSessionClass::LoadHud() {
  if (LoadOptionalModule(m_HudDll, "HUD", "Unable to load HUD DLL %s!", reinterpret_cast<void**>(&m_Hud)))
    m_Hud->hudLoad(m_HudData);
  return STEP_DONE;
}

int FlightSessionClass::FindAvionics() {
  m_Avn = nullptr;
  // Unlike the HUD and comm modules this interface is just fetched, with no library loaded here,
  // so ReleaseAvionics gives back the interface alone.
  shellGetInterface("AVN", &m_Avn);
  SetUpAvionicsDisplay(m_PlayerObjectId);
  return STEP_DONE;
}

int FlightSessionClass::LoadComm() {
  if (LoadOptionalModule(m_CommDll, "COM", "Unable to load Comm DLL %s!", reinterpret_cast<void**>(&m_Com)))
    m_Com->comLoad(m_CommData);
  return STEP_DONE;
}

int FlightSessionClass::SelectStartView() {
  VMGInterface* vmg = g_Flight.vmg;
  vmg->vmgSelectObjectView(vmg->vmgFindView(m_StartView), m_PlayerObjectId, 1);
  // Updates the views with zero seconds, so the new view is processed without time passing, before
  // the loading screen ends.
  vmg->vmgUpdate(0.0f);
  return STEP_DONE;
}

int FlightSessionClass::SetEnvironmentClock() {
  DateClass today;
  TimeClass now;
  g_Flight.msn->msnGetCurrentDate(&today);
  g_Flight.msn->msnGetCurrentTime(&now);
  g_Flight.env->envSetDate(&today);
  g_Flight.env->envSetTime(&now);
  return STEP_DONE;
}

int FlightSessionClass::RestoreTextureCompression() {
  // SetUpPlayer switched compression off for what loads after it; this returns to the setting used
  // for objects.
  g_Flight.gfx->gfxSetTextureCompression(m_MaxTextureRes[0] != -1);
  return STEP_DONE;
}

int FlightSessionClass::EndLoadingScreen() {
  if (m_LoadingScreen) m_LoadingScreen->End();
  delete m_LoadingScreen;
  // Null tells Progress and CloseLoadingScreen that the screen is already gone.
  m_LoadingScreen = nullptr;
  return STEP_DONE;
}

int FlightSessionClass::GivePlayerControl() {
  g_Flight.obj->objSetPlayerControl(1);
  g_Flight.ctl->ctlActivate(1);
  return STEP_DONE;
}

int FlightSessionClass::ResetFlightState() {
  m_SkipToNext = 0;
  m_SkipTimer = 0.0f;
  m_Ejected = 0;
  m_ExitCountdown = 0.0f;
  m_AreaEdge.Reset();
  // Cleared before the query, so a mission without data leaves it null and the mode falls back to
  // instant action.
  m_MissionData = nullptr;
  g_Flight.msn->msnGetMissionData(&m_MissionData);
  m_MissionMode = m_MissionData ? m_MissionData->m_Header.m_Mode : MISSION_MODE_INSTANT_ACTION;
  m_WaitForPlayers = m_AllPlayersIn = 0;
  m_ScreenShotTimer = m_ScreenShotDelay = 0.0f;
  // In the other modes the delay stays 0 and pictures are not held back.
  if (m_MissionMode == MISSION_MODE_DOGFIGHT) m_ScreenShotDelay = static_cast<float>(m_DogfightScreenshotDelay);
  if (m_MissionMode == MISSION_MODE_COOPERATIVE) m_WaitForPlayers = 1;
  // With 0 the first WaitForPlayers call names the missing players at once instead of after 5
  // seconds.
  m_WaitTimer = 0.0f;
  // Puts the map state, the view manager and the control callback back to their normal values,
  // whatever the last flight left.
  CloseMap();
  return STEP_DONE;
}

int FlightSessionClass::StartExporter() {
  if (g_Flight.exp) {
    shellPrintf("_LoadAerocore: calling g_pExporter->expSetReportingActive()...");
    g_Flight.exp->expSetReportingActive(1);
  }
  return STEP_DONE;
}

int FlightSessionClass::MarkRunning() {
  // Set by the last step, so a load that failed or stopped early does not set it.
  m_FlightRunning = 1;
  return STEP_DONE;
}

// ---- unload steps -------------------------------------------------------------------------------

void FlightSessionClass::CloseLoadingScreen() {
  // Only a load that failed still has its screen: no fade, the flight is not coming.
  if (m_LoadingScreen) m_LoadingScreen->Close();
  delete m_LoadingScreen;
  m_LoadingScreen = nullptr;
}

void FlightSessionClass::StopExporter() {
  if (g_Flight.exp) g_Flight.exp->expSetReportingActive(0);
}

void FlightSessionClass::UnloadSounds() {
  SNDInterface* snd = g_Flight.snd;
  // The stream and sounds are stopped before the list they play from is unloaded.
  snd->sndStopStream();
  snd->sndStopAllSounds();
  snd->sndUnloadSoundList();
}

void FlightSessionClass::ShutDownForceFeedback() {
  if (g_Flight.ffb) g_Flight.ffb->ffbShutdown();
}

void FlightSessionClass::ReleaseControls() {
  CTLInterface* ctl = g_Flight.ctl;
  ctl->ctlEnableTrackIR(0);
  ctl->ctlActivate(0);
  ctl->ctlClearControls();
}

void FlightSessionClass::DropSessionOptions() {
  // The flag still holds here because the unload does not clear it; the next LoadStart does.
  if (!m_NetworkFlight) return;
  // Drops the host's gameplay options written into the options in memory.
  if (Borrowed<OPTInterface> opt("OPT"); opt) opt->optReloadOptionIniFile();
}

void FlightSessionClass::EndMission() { g_Flight.msn->msnEndMission(); }

void FlightSessionClass::ReleaseAvionics() {
  if (m_Avn) shellReleaseInterface("AVN", &m_Avn);
  m_Avn = nullptr;
}

void FlightSessionClass::UnloadHud() { freeOptionalModule(m_Hud, "HUD", m_HudDll, &HUDInterface::hudUnload); }

void FlightSessionClass::UnloadComm() { freeOptionalModule(m_Com, "COM", m_CommDll, &COMInterface::comUnload); }

void FlightSessionClass::UnloadTexts() {
  // Uses the file names as keys, so it must run before FreeNames.
  if (m_TextFile) g_Flight.txt->txtUnloadTextFile(m_TextFile);
  if (m_ChatTextFile) g_Flight.txt->txtUnloadTextFile(m_ChatTextFile);
}

void FlightSessionClass::DestroyWorld() { g_Flight.wld->wldDestroyGrid(); }
void FlightSessionClass::ShutDownViews() { g_Flight.vmg->vmgShutdown(); }
void FlightSessionClass::FreeRadio() { g_Flight.msn->msnFreeRadioConcepts(); }
void FlightSessionClass::CleanUpMission() {
  g_Flight.msn->msnCleanupMission();
  // The pointer came from the mission module, so it is dropped together with the data it refers
  // to.
  m_MissionData = nullptr;
}
void FlightSessionClass::EndObjects() { g_Flight.obj->objEndFlight(); }
void FlightSessionClass::ClearSpeech() { g_Flight.spc->spcClear(); }
void FlightSessionClass::UnloadParticles() { g_Flight.pts->ptsUnloadData(); }
void FlightSessionClass::UnloadTerrain() { g_Flight.ter->terUnloadTerrain(); }
void FlightSessionClass::UnloadEnvironment() { g_Flight.env->envUnloadEnvironment(); }

void FlightSessionClass::ReleaseCameras() {
  GFXInterface* gfx = g_Flight.gfx;
  if (g_Cameras.tv) gfx->gfxReleaseCamera(&g_Cameras.tv);
  if (g_Cameras.mirror) gfx->gfxReleaseCamera(&g_Cameras.mirror);
  // The link is cut before the environment is deleted, so the map camera does not hold a dangling
  // pointer while it is being released.
  if (CameraParams* p = cameraParams(g_Cameras.map)) p->environment = nullptr;
  delete g_Cameras.mapEnvironment;
  g_Cameras.mapEnvironment = nullptr;
  gfx->gfxReleaseCamera(&g_Cameras.map);
  gfx->gfxReleaseCamera(&g_Cameras.main);
  g_Cameras = {};
}

void FlightSessionClass::ShutDownGraphics() { g_Flight.gfx->gfxShutdown(); }

void FlightSessionClass::ClearMessages() { g_Flight.msg->msgClear(); }

void FlightSessionClass::FreeNames() {
  // Takes the address of each member, so strFree works on the member itself and not on a copy. The
  // row is tied to the first load step, so it runs after a failure at any later one; a new name
  // owned by the session belongs in this list.
  for (char** name : {&m_HudDll, &m_HudData, &m_CommDll, &m_CommData, &m_SoundList, &m_ViewList, &m_ParticleFile,
                      &m_EnvironmentFile, &m_MessageFile, &m_SpeechFile, &m_ForceFeedbackFile,
                      &m_ForceFeedbackControl, &m_TextFile, &m_EjectView, &m_ZoomControl, &m_SkipView,
                      &m_AutoPilotCommand, &m_StartView, &m_ChatTextFile, &m_CursorString, &m_ControlMap})
    strFree(name);
}
