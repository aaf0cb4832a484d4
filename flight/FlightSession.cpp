#include "FlightSession.h"

#include <cmath>

#include "Dir.h"
#include "FlightFormat.h"
#include "LoadingScreen.h"
#include "Path.h"
#include "Shell.h"
#include "SubSteps.h"
#include "Text.h"
#include "common/MatrixClass.h"
#include "common/PositionClass.h"
#include "interfaces/avn.h"
#include "interfaces/clk.h"
#include "interfaces/com.h"
#include "interfaces/ctl.h"
#include "interfaces/env.h"
#include "interfaces/exp.h"
#include "interfaces/fad.h"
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

FlightPeers g_Flight;

void* fltGetObjectInterface(int id, int kind) {
  void* p = nullptr;
  if (g_Flight.obj && id >= 0) g_Flight.obj->objGetObjectInterface(id, kind, &p);
  return p;
}
FlightCameras g_Cameras;
FlightSessionClass g_FlightSession;
FlightSessionClass* g_FlightSessionObject = nullptr;

namespace {

template <class T>
void fetch(const char* tag, T*& p) {
  p = nullptr;
  shellGetInterface(tag, &p);
}
template <class T>
void drop(const char* tag, T*& p) {
  if (p) shellReleaseInterface(tag, &p);
  p = nullptr;
}

const ColorRGBA kBlack{0.0f, 0.0f, 0.0f, 1.0f};

// Straight down with north at the top of the picture (heading 0, pitch -90 degrees).
MatrixClass topDownOrientation() {
  const float heading = 0.0f, pitch = -1.5707964f;
  float sh = std::sin(heading), ch = std::cos(heading), sp = std::sin(pitch), cp = std::cos(pitch);
  MatrixClass m;
  m.row[0] = {ch, -sh, 0.0f};
  m.row[1] = {cp * sh, cp * ch, sp};
  m.row[2] = {-sp * sh, -sp * ch, cp};
  return m;
}

}  // namespace

FlightSessionClass::FlightSessionClass() = default;

FlightSessionClass::~FlightSessionClass() = default;

void FlightSessionClass::AcquireInterfaces() {
  os::CriticalLock lock(m_Lock);
  fetch("GFX", g_Flight.gfx);
  fetch("TER", g_Flight.ter);
  fetch("OBJ", g_Flight.obj);
  fetch("WLD", g_Flight.wld);
  fetch("SND", g_Flight.snd);
  fetch("INP", g_Flight.inp);
  fetch("CTL", g_Flight.ctl);
  fetch("VMG", g_Flight.vmg);
  fetch("PTS", g_Flight.pts);
  fetch("ENV", g_Flight.env);
  fetch("MSN", g_Flight.msn);
  fetch("CLK", g_Flight.clk);
  fetch("TXT", g_Flight.txt);
  fetch("MSG", g_Flight.msg);
  fetch("SPC", g_Flight.spc);
  fetch("FAD", g_Flight.fad);
  fetch("NET", g_Flight.net);
  fetch("FFB", g_Flight.ffb);
  fetch("EXP", g_Flight.exp);
  m_Graphics = {};
  m_Renderer = {};
  m_Terrain = {};
  m_NotRenderedMask = g_Flight.obj ? g_Flight.obj->objGetNamedValue("NOT_RENDERED") : 0;
  char stamp[128];
  shellMakeBuildStamp(stamp, sizeof stamp);
  strFree(&m_HostStamp);
  m_HostStamp = strDuplicate(stamp);
  g_FlightSessionObject = this;
}

void FlightSessionClass::ReleaseInterfaces() {
  os::CriticalLock lock(m_Lock);
  drop("EXP", g_Flight.exp);
  drop("FFB", g_Flight.ffb);
  drop("NET", g_Flight.net);
  drop("FAD", g_Flight.fad);
  drop("SPC", g_Flight.spc);
  drop("MSG", g_Flight.msg);
  drop("TXT", g_Flight.txt);
  drop("CLK", g_Flight.clk);
  drop("MSN", g_Flight.msn);
  drop("ENV", g_Flight.env);
  drop("PTS", g_Flight.pts);
  drop("VMG", g_Flight.vmg);
  drop("CTL", g_Flight.ctl);
  drop("INP", g_Flight.inp);
  drop("SND", g_Flight.snd);
  drop("WLD", g_Flight.wld);
  drop("OBJ", g_Flight.obj);
  drop("TER", g_Flight.ter);
  drop("GFX", g_Flight.gfx);
  strFree(&m_HostStamp);
  // A failed load keeps its names until the next load; the module's end frees them.
  FreeNames();
  delete m_LoadingScreen;
  m_LoadingScreen = nullptr;
  g_FlightSessionObject = nullptr;
}

// ---- small operations -------------------------------------------------------------------------

void FlightSessionClass::fltSetExitCode(int code) { m_ExitCode = code; }

char* FlightSessionClass::fltGetFlightDirectory(char* buffer, int size) {
  return strCopy(buffer, m_FlightDirectory, size);
}

int FlightSessionClass::fltCheckHostIdentity(const char* stamp) {
  if (strIsEmpty(stamp) || !strEqual(stamp, m_HostStamp, 1)) return 2;
  return 0;
}

char* FlightSessionClass::fltGetLoadFailure(char* buffer, int size) {
  return strCopy(buffer, m_LoadFailure, size);
}

int FlightSessionClass::Refuse(const char* message) {
  // Level 0: the reason the host shows the player.
  shellPrint(0, message);
  strCopy(m_LoadFailure, message, sizeof m_LoadFailure);
  return 0;
}

void FlightSessionClass::Pump() {
  if (!m_NetworkFlight || !g_Flight.net) return;
  g_Flight.net->netUpdateClock();
  g_Flight.net->netUpdate();
}

void FlightSessionClass::Progress(int amount) {
  if (m_LoadingScreen) m_LoadingScreen->AddProgress(amount);
}

// ---- run ----------------------------------------------------------------------------------------

int FlightSessionClass::fltRunFlight(const char* flightDirectory, const char* startupFile) {
  dirPush();
  if (!strIsEmpty(flightDirectory)) dirChange(flightDirectory);
  dirGetCurrent(m_FlightDirectory, sizeof m_FlightDirectory);
  FLTInterface* self = this;
  if (!self->fltLoadFlight(startupFile)) {
    dirPop();
    return 1;
  }
  if (!m_SkipFlight) {
    BeginFlightLoop();
    while (m_ExitCode == 0) {
      self->fltFrameStep();
      // The window closing ends the game, not only the flight.
      if (!shellPumpMessages()) m_ExitCode = 2;
    }
    shellPrintf("End Flight Loop, ExitCode=%d", m_ExitCode);
  }
  self->fltUnloadFlight();
  dirPop();
  return m_ExitCode == 2 ? 1 : 0;
}

void FlightSessionClass::BeginFlightLoop() {
  if (m_NetworkFlight && g_Flight.net) g_Flight.net->netClearChatMessages();
  if (g_Flight.inp) g_Flight.inp->inpFlush();
  if (g_Flight.ctl) g_Flight.ctl->ctlEnableTrackIR(1);
  m_ExitCode = 0;
  m_FrameCounter = 0;
  m_StepRate = 0.0f;
  if (g_Flight.fad) g_Flight.fad->fadFadeIn(0);
  if (g_Flight.clk) g_Flight.clk->clkReset();
  Pump();
  shellPrintf("...|Start Flight Loop");
}

// ---- load ---------------------------------------------------------------------------------------

void FlightSessionClass::CreateMainCamera() {
  GFXInterface* gfx = g_Flight.gfx;
  g_Cameras.main = gfx->gfxCreateCamera(0);
  if (CameraParams* p = cameraParams(g_Cameras.main)) {
    p->farDistance = m_FarScene.farClip;
    p->nearDistance = m_FarScene.nearClip;
    p->left = p->top = 0;
    p->right = m_Graphics.width - 1;
    p->bottom = m_Graphics.height - 1;
    p->aspect = m_AspectRatio;
    p->minPixelRadius = m_MinPixelSize;
    p->flags = 0;
    // Integer division on purpose: 4 or more screen widths per height is a span.
    if (m_Graphics.height >= 480 && m_Graphics.width / m_Graphics.height > 3.7) p->flags |= CAMERA_TRIPLE_WIDTH;
    if (m_AspectRatio > 1.46f) p->flags |= CAMERA_KEEP_4_3_VERTICAL;
  }
  gfx->gfxSetCurrentCamera(g_Cameras.main);
}

void FlightSessionClass::CreateMapCamera() {
  g_Cameras.map = g_Flight.gfx->gfxCreateCamera(1);
  CameraParams* p = cameraParams(g_Cameras.map);
  if (!p) return;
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
}

void FlightSessionClass::LoadEnvironment() {
  ENVInterface* env = g_Flight.env;
  if (!env) return;
  const TerrainInfo* info = g_Flight.ter ? g_Flight.ter->terGetTerrainInfo(nullptr) : nullptr;
  int loaded = 0;
  if (info) {
    if (!strIsEmpty(info->environmentFile)) {
      char path[KESH_MAX_PATH];
      pathCombine(info->folder, info->environmentFile, path, sizeof path);
      loaded = env->envLoadEnvironment(path);
    }
    env->envSetRotationAngle(info->rotation);
  }
  if (!loaded) env->envLoadEnvironment(m_EnvironmentFile);
}

void FlightSessionClass::LoadOptionalModule(const char* file, const char* tag, const char* message, void** iface) {
  *iface = nullptr;
  if (strIsEmpty(file)) return;
  if (!g_Shell.dll || !g_Shell.dll->dllLoadLibrary(file)) {
    shellPrintf(message, file);
    return;
  }
  g_Shell.ifm->ifmGetInterface(tag, iface);
}

int FlightSessionClass::fltLoadFlight(const char* startupFile) {
  os::CriticalLock lock(m_Lock);
  GFXInterface* gfx = g_Flight.gfx;
  MSNInterface* msn = g_Flight.msn;
  shellCheckpoint("Start of _LoadAerocore");
  m_LoadFailure[0] = '\0';
  m_SkipFlight = 0;
  m_PlayerObjectId = -1;
  m_NetworkFlight = 0;
  if (msn && msn->msnIsMultiplayer() && g_Flight.net) m_NetworkFlight = 1;

  Pump();
  ReadOptions();
  Pump();

  // A load that failed earlier left its loading screen behind.
  delete m_LoadingScreen;
  m_LoadingScreen = new LoadingScreenClass;
  Pump();

  if (!ReadStartupFile(startupFile)) {
    char message[sizeof m_LoadFailure];
    fltFormatText(message, sizeof message, "Error Reading %s!", startupFile);
    return Refuse(message);
  }
  Pump();
  if (!gfx || !gfx->gfxInitialize(&m_Graphics, &m_Renderer)) return Refuse("Error Setting Graphics Display!");
  gfx->gfxClearScreen(&kBlack);
  Pump();
  gfx->gfxGetSettings(&m_Graphics);

  if (m_ObjectDetail == 0)
    m_MinPixelSize *= 2.0f;
  else if (m_ObjectDetail == 1)
    m_MinPixelSize *= 1.5f;

  CreateMainCamera();
  if (g_Flight.snd) g_Flight.snd->sndSetOutputFormat(m_BitsPerSample, m_SampleFrequency);
  Pump();
  gfx->gfxSetMaxTextureSize(-1);
  gfx->gfxSetTextureCompression(1);

  if (m_LoadingScreen) {
    m_LoadingScreen->SetBackground(msn ? msn->msnGetPlayerLoadingScreenPath() : nullptr);
    m_LoadingScreen->Begin(-1);
  }
  Pump();
  CreateMapCamera();
  Pump();
  Progress(10);
  Pump();

  if (g_Flight.msg && m_MessageFile) g_Flight.msg->msgLoad(m_MessageFile);
  Pump();
  if (g_Flight.snd) {
    if (m_SoundList) g_Flight.snd->sndLoadSoundList(m_SoundList);
    Pump();
    g_Flight.snd->sndFinishLoading();
  }
  if (g_Flight.spc) {
    if (m_SpeechFile) g_Flight.spc->spcLoad(m_SpeechFile);
    Pump();
    g_Flight.spc->spcSetSubtitles(m_SpeechSubtitles);
  }

  shellCheckpoint("Before ptsLoadSparkworksData");
  Progress(10);
  Pump();
  if (g_Flight.pts && m_ParticleFile) g_Flight.pts->ptsLoadSparkworksData(m_ParticleFile, m_EffectsDetail);
  Pump();
  Progress(10);
  shellCheckpoint("After ptsLoadSparkworksData");
  Pump();

  if (g_Flight.env) g_Flight.env->envSetHorizonDistance(m_Terrain.horizonDistance);
  LoadEnvironment();
  Pump();

  CTLInterface* ctl = g_Flight.ctl;
  if (ctl) {
    ctl->ctlLoadControlFile(m_ControlMap, 1);
    ctl->ctlSetKeyRepeat(m_RepeatRate, m_RepeatDelay);
  }
  Pump();
  if (g_Flight.ffb) {
    const DeviceEventClass* binding =
        ctl && m_ForceFeedbackControl ? ctl->ctlGetFirstBinding(ctl->ctlGetControlId(m_ForceFeedbackControl)) : nullptr;
    g_Flight.ffb->ffbSetDevice(binding);
    if (m_ForceFeedbackFile) g_Flight.ffb->ffbInitialize(m_ForceFeedbackFile);
    Pump();
  }
  RegisterCommands();
  Pump();

  m_HasAutopilotBinding = 0;
  if (ctl && m_AutoPilotCommand) {
    if (const DeviceEventClass* b = ctl->ctlGetFirstBinding(ctl->ctlGetControlId(m_AutoPilotCommand))) {
      m_AutopilotBinding = *b;
      m_HasAutopilotBinding = 1;
    }
  }
  m_ZoomControlId = ctl && m_ZoomControl ? ctl->ctlGetControlId(m_ZoomControl) : -1;

  Progress(10);
  Pump();
  if (g_Flight.vmg && m_ViewList) g_Flight.vmg->vmgInitialize(m_ViewList);
  Progress(10);
  Pump();
  if (g_Flight.obj) g_Flight.obj->objBeginFlight();
  Pump();
  Progress(10);
  Pump();

  shellCheckpoint("Before terInitTerrainSystem");
  gfx->gfxSetMaxTextureSize(m_MaxTextureRes[1]);
  gfx->gfxSetTextureCompression(1);
  Pump();
  DateClass date;
  if (msn) msn->msnGetCurrentDate(&date);
  if (!g_Flight.ter || !g_Flight.ter->terInitTerrainSystem(&m_Terrain, &date))
    return Refuse("...error while loading terrain!");
  float demand[3] = {0.0f, 0.0f, 0.0f};
  g_Flight.ter->terGetClipDistances(demand);
  if (demand[1] > 0) m_FarScene.nearClip = std::fmin(m_FarScene.nearClip, demand[1]);
  if (demand[0] > 0) m_NormalScene.farClip = std::fmax(m_NormalScene.farClip, demand[0]);
  Progress(10);
  Pump();
  shellCheckpoint("After terInitTerrainSystem");

  if (g_Flight.wld) {
    g_Flight.wld->wldCreateGrid(m_SectorWidth, m_SectorHeight, m_SectorMaxObject);
    g_Flight.wld->wldSetWorldBounds(m_Border, m_MaxHeight, m_MinHeight);
  }
  Progress(10);
  Pump();
  gfx->gfxSetMaxTextureSize(m_MaxTextureRes[0]);
  gfx->gfxSetTextureCompression(m_MaxTextureRes[0] != -1);
  Pump();
  if (!msn || !msn->msnStartMission()) return Refuse("...error while creating mission objects!");
  Pump();
  Progress(10);
  Pump();

  m_PlayerObjectId = msn->msnGetPlayerObjectId();
  gfx->gfxSetMaxTextureSize(m_MaxTextureRes[2]);
  gfx->gfxSetTextureCompression(0);
  if (g_Flight.obj) g_Flight.obj->objSetPlayerObjectID(m_PlayerObjectId);
  SetUpMirror(m_PlayerObjectId);
  Pump();
  if (m_SkipFlight) return 1;

  msn->msnLoadRadioConcepts(m_SpeechFile);
  Pump();
  LoadOptionalModule(m_HudDll, "HUD", "Unable to load HUD DLL %s!", reinterpret_cast<void**>(&m_Hud));
  if (m_Hud) m_Hud->hudLoad(m_HudData);
  Pump();
  m_Avn = nullptr;
  shellGetInterface("AVN", &m_Avn);
  SetUpAvionicsDisplay(m_PlayerObjectId);
  Progress(10);
  Pump();
  LoadOptionalModule(m_CommDll, "COM", "Unable to load Comm DLL %s!", reinterpret_cast<void**>(&m_Com));
  if (m_Com) m_Com->comLoad(m_CommData);
  Pump();

  if (VMGInterface* vmg = g_Flight.vmg) {
    vmg->vmgSelectObjectView(vmg->vmgFindView(m_StartView), m_PlayerObjectId, 1);
    vmg->vmgUpdate(0.0f);
  }
  if (g_Flight.env) {
    DateClass today;
    TimeClass now;
    msn->msnGetCurrentDate(&today);
    msn->msnGetCurrentTime(&now);
    g_Flight.env->envSetDate(&today);
    g_Flight.env->envSetTime(&now);
  }
  gfx->gfxSetTextureCompression(m_MaxTextureRes[0] != -1);

  if (m_LoadingScreen) m_LoadingScreen->End();
  delete m_LoadingScreen;
  m_LoadingScreen = nullptr;

  if (g_Flight.obj) g_Flight.obj->objSetPlayerControl(1);
  if (ctl) ctl->ctlActivate(1);
  shellCheckpoint("End of _LoadAerocore");

  m_SkipToNext = 0;
  m_SkipTimer = 0.0f;
  m_Ejected = 0;
  m_ExitCountdown = 0.0f;
  m_MissionData = nullptr;
  msn->msnGetMissionData(&m_MissionData);
  m_MissionMode = m_MissionData ? m_MissionData->m_Header.m_Mode : MISSION_MODE_INSTANT_ACTION;
  m_WaitForPlayers = m_AllPlayersIn = 0;
  m_ScreenShotTimer = m_ScreenShotDelay = 0.0f;
  if (m_MissionMode == MISSION_MODE_DOGFIGHT) m_ScreenShotDelay = static_cast<float>(m_DogfightScreenshotDelay);
  if (m_MissionMode == MISSION_MODE_COOPERATIVE) m_WaitForPlayers = 1;
  m_WaitTimer = 0.0f;
  CloseMap();
  Pump();

  if (g_Flight.exp) {
    shellPrintf("_LoadAerocore: calling g_pExporter->expSetReportingActive()...");
    g_Flight.exp->expSetReportingActive(1);
  }
  m_FlightRunning = 1;
  return 1;
}

// ---- frame --------------------------------------------------------------------------------------

void FlightSessionClass::TrackPlayerObject() {
  int old = m_PlayerObjectId;
  int id = g_Flight.msn ? g_Flight.msn->msnGetPlayerObjectId() : -1;
  BaseObjectClass* object = g_Flight.obj && id >= 0 ? g_Flight.obj->objGetObject(id) : nullptr;
  if (!object || !object->IsActive()) id = -1;
  m_PlayerObjectId = id;
  if (id >= 0 && id != old) {
    if (g_Flight.obj) g_Flight.obj->objSetPlayerObjectID(id);
    if (g_Flight.vmg) g_Flight.vmg->vmgSelectObjectView(g_Flight.vmg->vmgFindView(m_StartView), id, 1);
    m_Ejected = 0;
    if (g_Flight.obj) g_Flight.obj->objSetPlayerControl(1);
  } else if (old >= 0 && id < 0) {
    if (g_Flight.ffb) g_Flight.ffb->ffbStopAllEffects();
    if (m_MissionMode == MISSION_MODE_INSTANT_ACTION) m_ExitCountdown = 5.0f;
  }
}

// Steps 7 to 15: answers 1 when it went on to the sub-steps.
int FlightSessionClass::FrameSimulate(float e, float k, float& s) {
  if (g_Flight.fad) g_Flight.fad->fadUpdate(k);
  if (m_SkipToNext) {
    SetAutopilot(1);
    m_SkipTimer -= k;
    if (m_SkipTimer < 0.0f) EndSkipToNext();
  }
  if (m_Ejected) {
    m_EjectTimer += k;
    if (m_EjectTimer > m_EjectDelay && !m_NetworkFlight) fltSetExitCode(1);
  }
  if (m_ExitCountdown > 0.0f) {
    m_ExitCountdown -= k;
    if (m_ExitCountdown <= 0.0f) fltSetExitCode(1);
  }
  if (g_Flight.ctl) g_Flight.ctl->ctlUpdate(e);
  if (m_NetworkFlight) {
    if (m_ChatRequest)
      BeginChatEntry();
    else if (m_ChatEntryOpen && g_Flight.ctl && !g_Flight.ctl->ctlIsTextEntry())
      SendChat();
    if (m_WaitForPlayers) WaitForPlayers(k);
  }
  if (m_Paused) {
    if (g_Flight.obj) g_Flight.obj->objUpdateObjects(0.0f);
    if (m_AllPlayersIn) {
      m_Paused = m_AllPlayersIn = m_WaitForPlayers = 0;
    } else {
      s = 0.0f;
    }
    return 0;
  }
  int n = fltRunSubSteps(s, m_DeltaT, [](float h) {
    if (g_Flight.obj) g_Flight.obj->objUpdateObjects(h);
    if (g_Flight.wld) g_Flight.wld->wldUpdate(h);
    if (g_Flight.pts) g_Flight.pts->ptsUpdate(h);
  });
  TrackPlayerObject();
  if (g_Flight.exp) g_Flight.exp->expUpdate(e);
  if (e > 0.0f) m_StepRate = static_cast<float>(n) / e;
  if (g_Flight.gfx && g_Flight.clk) g_Flight.gfx->gfxSetEffectTime(g_Flight.clk->clkGetElapsedSeconds(), m_FrameCounter);
  return 1;
}

void FlightSessionClass::UpdateView(float e) {
  float v = e;
  if (m_TimeCompression > 1.0f) v = e * std::fmin(std::fmax((m_TimeCompression - 1.0f) * 0.5f, 1.0f), 3.0f);
  PositionClass position{};
  VectorClass velocity{};
  MatrixClass orientation = MatrixClass::Identity();
  GFXInterface* gfx = g_Flight.gfx;
  if (!m_MapView) {
    if (VMGInterface* vmg = g_Flight.vmg) {
      vmg->vmgUpdate(v);
      vmg->vmgGetViewPosition(&position);
      vmg->vmgGetViewVelocity(&velocity);
      vmg->vmgGetViewOrientation(&orientation);
    }
    if (gfx) gfx->gfxSetCurrentCamera(g_Cameras.main);
    if (g_Cameras.main) {
      g_Cameras.main->SetPosition(&position);
      g_Cameras.main->SetOrientation(&orientation);
    }
  } else {
    ObjectMotionClass* motion = nullptr;
    if (g_Flight.obj && g_Flight.msn)
      g_Flight.obj->objGetObjectInterface(g_Flight.msn->msnGetPlayerObjectId(), OBJECT_KIND_MOTION,
                                          reinterpret_cast<void**>(&motion));
    if (motion) {
      motion->GetPosition(&position);
      motion->GetOrientation(&orientation);
      motion->GetVelocity(&velocity);
    }
    if (gfx) gfx->gfxSetCurrentCamera(g_Cameras.map);
    if (g_Cameras.map) g_Cameras.map->SetPosition(&position);
  }
  if (SNDInterface* snd = g_Flight.snd) {
    snd->sndSetListenerPosition(&position);
    snd->sndSetListenerVelocity(&velocity);
    snd->sndSetListenerOrientation(&orientation);
  }
  if (PTSInterface* pts = g_Flight.pts) {
    pts->ptsSetViewPosition(&position);
    pts->ptsSetViewVelocity(&velocity);
    pts->ptsSetViewOrientation(&orientation);
  }
  m_ViewPosition = position;
  m_ViewOrientation = orientation;
}

void FlightSessionClass::fltFrameStep() {
  os::CriticalLock lock(m_Lock);
  GFXInterface* gfx = g_Flight.gfx;
  if (g_Flight.clk) g_Flight.clk->clkTick();
  if (m_NetworkFlight && g_Flight.net) g_Flight.net->netUpdateClock();
  int active = shellIsActive();
  if (!m_FlightRunning || !active) {
    if (m_NetworkFlight) {
      // Leaving is for good: the flight goes on as a local one.
      if (g_Flight.net) g_Flight.net->netLeaveSession();
      m_NetworkFlight = 0;
    }
    if (active && !m_FlightRunning && gfx) gfx->gfxSetActive(1);
    m_FlightRunning = active;
    return;
  }

  float e = g_Flight.clk ? g_Flight.clk->clkGetFrameSeconds() : 0.0f;
  float k = std::fmin(e, m_MaxDeltaT);
  float s;
  if (!m_NetworkFlight) {
    s = k * m_TimeCompression;
  } else {
    if (m_ScreenShotTimer > 0.0f) m_ScreenShotTimer -= e;
    s = m_FrameCounter > 1 && g_Flight.net ? g_Flight.net->netGetClockTime() : 0.0f;
  }
  m_StepRate = 0.0f;
  if (m_ToggleCockpitRequest) {
    m_ToggleCockpitRequest = 0;
    m_CockpitShown = !m_CockpitShown;
  }
  // The first two frames draw but simulate nothing.
  if (m_FrameCounter > 1) FrameSimulate(e, k, s);

  if (g_Flight.msn) g_Flight.msn->msnUpdate(s);
  if (g_Flight.spc) g_Flight.spc->spcUpdate();
  if (m_MapView && (m_PlayerObjectId < 0 || m_Ejected)) CloseMap();
  UpdateView(e);

  if (ENVInterface* env = g_Flight.env) env->envUpdate(s);
  if (g_Flight.msg) g_Flight.msg->msgUpdate(k);
  if (m_Com) m_Com->comUpdate(k);
  if (g_Flight.pts && g_Flight.env) {
    VectorClass wind{};
    g_Flight.env->envGetWindVelocity(&wind, &m_ViewPosition);
    g_Flight.pts->ptsSetWindVelocity(&wind);
    g_Flight.pts->ptsSetLightLevel(g_Flight.env->envGetLightLevel());
  }

  if (gfx) {
    gfx->gfxBeginScene();
    int mapView = m_MapView;
    if (mapView)
      DrawMap(k);
    else
      Draw3DView(s);
    Draw2DLayer(mapView, e);
    gfx->gfxEndRender();
    gfx->gfxEndScene();
  }
  if (g_Flight.snd) g_Flight.snd->sndUpdate();
  if (m_FrameCounter++ == 0 && g_Flight.msn) g_Flight.msn->msnBeginMission();
  if (g_Flight.obj) g_Flight.obj->objEndFrame();
  if (gfx) gfx->gfxPresent();
}

// ---- unload -------------------------------------------------------------------------------------

void FlightSessionClass::ReleaseCameras() {
  GFXInterface* gfx = g_Flight.gfx;
  if (!gfx) return;
  if (g_Cameras.tv) gfx->gfxReleaseCamera(&g_Cameras.tv);
  if (g_Cameras.mirror) gfx->gfxReleaseCamera(&g_Cameras.mirror);
  if (CameraParams* p = cameraParams(g_Cameras.map)) p->environment = nullptr;
  delete g_Cameras.mapEnvironment;
  g_Cameras.mapEnvironment = nullptr;
  gfx->gfxReleaseCamera(&g_Cameras.map);
  gfx->gfxReleaseCamera(&g_Cameras.main);
  g_Cameras = {};
}

void FlightSessionClass::fltUnloadFlight() {
  os::CriticalLock lock(m_Lock);
  m_FlightRunning = 0;
  if (g_Flight.exp) g_Flight.exp->expSetReportingActive(0);
  if (SNDInterface* snd = g_Flight.snd) {
    snd->sndStopStream();
    snd->sndStopAllSounds();
    snd->sndUnloadSoundList();
  }
  if (g_Flight.ffb) g_Flight.ffb->ffbShutdown();
  if (CTLInterface* ctl = g_Flight.ctl) {
    ctl->ctlEnableTrackIR(0);
    ctl->ctlActivate(0);
    ctl->ctlClearControls();
  }
  if (m_NetworkFlight) {
    // Drops the host's gameplay options written into the options in memory.
    OPTInterface* opt = nullptr;
    if (shellGetInterface("OPT", &opt) && opt) {
      opt->optReloadOptionIniFile();
      shellReleaseInterface("OPT", &opt);
    }
  }
  if (g_Flight.msn) g_Flight.msn->msnEndMission();
  if (m_Avn) shellReleaseInterface("AVN", &m_Avn);
  m_Avn = nullptr;
  if (m_Hud) {
    m_Hud->hudUnload();
    shellReleaseInterface("HUD", &m_Hud);
    if (g_Shell.dll) g_Shell.dll->dllFreeLibrary(m_HudDll);
  }
  m_Hud = nullptr;
  if (m_Com) {
    m_Com->comUnload();
    shellReleaseInterface("COM", &m_Com);
    if (g_Shell.dll) g_Shell.dll->dllFreeLibrary(m_CommDll);
  }
  m_Com = nullptr;
  if (g_Flight.txt) {
    if (m_TextFile) g_Flight.txt->txtUnloadTextFile(m_TextFile);
    if (m_ChatTextFile) g_Flight.txt->txtUnloadTextFile(m_ChatTextFile);
  }
  if (g_Flight.wld) g_Flight.wld->wldDestroyGrid();
  if (g_Flight.vmg) g_Flight.vmg->vmgShutdown();
  if (g_Flight.msn) {
    g_Flight.msn->msnFreeRadioConcepts();
    g_Flight.msn->msnCleanupMission();
  }
  if (g_Flight.obj) g_Flight.obj->objEndFlight();
  if (g_Flight.spc) g_Flight.spc->spcClear();
  if (g_Flight.pts) g_Flight.pts->ptsUnloadData();
  if (g_Flight.ter) g_Flight.ter->terUnloadTerrain();
  if (g_Flight.env) g_Flight.env->envUnloadEnvironment();
  ReleaseCameras();
  if (g_Flight.gfx) g_Flight.gfx->gfxShutdown();
  if (g_Flight.msg) g_Flight.msg->msgClear();
  m_MissionData = nullptr;
  FreeNames();
}

void FlightSessionClass::FreeNames() {
  for (char** name : {&m_HudDll, &m_HudData, &m_CommDll, &m_CommData, &m_SoundList, &m_ViewList, &m_ParticleFile,
                      &m_EnvironmentFile, &m_MessageFile, &m_SpeechFile, &m_ForceFeedbackFile,
                      &m_ForceFeedbackControl, &m_TextFile, &m_EjectView, &m_ZoomControl, &m_SkipView,
                      &m_AutoPilotCommand, &m_StartView, &m_ChatTextFile, &m_CursorString, &m_ControlMap})
    strFree(name);
}
