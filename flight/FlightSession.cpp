/*
 * Runs one flight from load to unload. fltRunFlight enters the flight's directory, loads, repeats
 * fltFrameStep until the exit code is non-zero, then unloads and restores the directory. Each
 * frame ticks the clock, derives a simulation time from it, steps the simulation, places the
 * camera and sound listener, and draws. The modules it drives come from the shell through
 * g_Flight, so AcquireInterfaces must run before a load and ReleaseInterfaces after the flight is
 * over. Both of these and the frame step hold the session lock for their whole length.
 */
#include "FlightSession.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Dir.h"
#include "LoadingScreen.h"
#include "Os.h"
#include "Shell.h"
#include "SubSteps.h"
#include "Text.h"
#include "common/MatrixClass.h"
#include "common/Position2Class.h"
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
#include "interfaces/pts.h"
#include "interfaces/snd.h"
#include "interfaces/spc.h"
#include "interfaces/ter.h"
#include "interfaces/txt.h"
#include "interfaces/vmg.h"
#include "interfaces/wld.h"
#include "shell/Switches.h"

FlightPeers g_Flight;

void* fltGetObjectInterface(int id, int kind) {
  void* p = nullptr;
  if (id >= 0) g_Flight.obj->objGetObjectInterface(id, kind, &p);
  return p;
}
FlightCameras g_Cameras;
FlightSessionClass g_FlightSession;
FlightSessionClass* g_FlightSessionObject = nullptr;

namespace {

// The flight ends this long after the player's aircraft is lost in instant action, or is held at
// the world's edge.
constexpr float kLostFlightEndSeconds = 5.0f;
// Metres ahead that tell an aircraft pressing on the world's edge (the world holds it there).
constexpr double kEdgePressDistance = 50.0;

// The pointer is cleared first, so a tag the shell does not fill reads as null and not as a stale
// pointer.
template <class T>
void fetch(const char* tag, T*& p) {
  p = nullptr;
  shellGetInterface(tag, &p);
}
// A null pointer is skipped and a released one cleared, so a second drop of the same peer does
// nothing.
template <class T>
void drop(const char* tag, T*& p) {
  if (p) shellReleaseInterface(tag, &p);
  p = nullptr;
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
  // Frees the stamp of an earlier acquire, which would otherwise leak. The new one must be a copy
  // because the buffer lives on the stack.
  strFree(&m_HostStamp);
  m_HostStamp = strDuplicate(stamp);
  g_FlightSessionObject = this;
}

// Peers go in the reverse of the order in which AcquireInterfaces took them.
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
  m_PeersReady = 0;
  // A flight its caller never unloaded keeps its names until the module goes.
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

// Answers 0 when the caller's stamp matches the one made at acquire, 2 when it is empty or
// differs.
int FlightSessionClass::fltCheckHostIdentity(const char* stamp) {
  if (strIsEmpty(stamp) || !strEqual(stamp, m_HostStamp, 1)) return 2;
  return 0;
}

char* FlightSessionClass::fltGetLoadFailure(char* buffer, int size) {
  return strCopy(buffer, m_LoadFailure, size);
}

// ---- run ----------------------------------------------------------------------------------------

int FlightSessionClass::fltRunFlight(const char* flightDirectory, const char* startupFile) {
  // Each way out must pop this, or the caller is left in the flight's directory.
  dirPush();
  if (!strIsEmpty(flightDirectory)) dirChange(flightDirectory);
  // Read back from the system, so the stored path is right even when no directory was passed.
  dirGetCurrent(m_FlightDirectory, sizeof m_FlightDirectory);
  FLTInterface* self = this;
  if (!self->fltLoadFlight(startupFile)) {
    dirPop();
    return 1;
  }
  if (!m_SkipFlight) {
    BeginFlightLoop();
    // The code is tested between frames only, so a frame that sets it still finishes drawing.
    while (m_ExitCode == 0) {
      self->fltFrameStep();
      // The window closing ends the game, not only the flight.
      if (!shellPumpMessages()) m_ExitCode = 2;
    }
    shellPrintf("End Flight Loop, ExitCode=%d", m_ExitCode);
  }
  self->fltUnloadFlight();
  dirPop();
  // 1 stands for a failed load or exit code 2, which ends the game; other exit codes give 0.
  return m_ExitCode == 2 ? 1 : 0;
}

void FlightSessionClass::BeginFlightLoop() {
  if (m_NetworkFlight) g_Flight.net->netClearChatMessages();
  g_Flight.inp->inpFlush();
  g_Flight.ctl->ctlEnableTrackIR(1);
  // A code left from earlier would end the loop before its first frame. The zeroed frame counter
  // brings back the two frames without simulation and the mission's begin call.
  m_ExitCode = 0;
  m_FrameCounter = 0;
  m_StepRate = 0.0f;
  g_Flight.fad->fadFadeIn(0);
  g_Flight.clk->clkReset();
  Pump();
  shellPrintf("...|Start Flight Loop");
}

// ---- frame --------------------------------------------------------------------------------------

void FlightSessionClass::TrackPlayerObject() {
  // The old and new ids decide the case. From -1 to 5, or straight from 3 to 5, is a new aircraft
  // and gets the view and control; from 3 to -1 is a loss. An inactive object counts as none.
  int old = m_PlayerObjectId;
  int id = g_Flight.msn->msnGetPlayerObjectId();
  BaseObjectClass* object = id >= 0 ? g_Flight.obj->objGetObject(id) : nullptr;
  if (!object || !object->IsActive()) id = -1;
  m_PlayerObjectId = id;
  if (id >= 0 && id != old) {
    g_Flight.obj->objSetPlayerObjectID(id);
    g_Flight.vmg->vmgSelectObjectView(g_Flight.vmg->vmgFindView(m_StartView), id, 1);
    m_Ejected = 0;
    g_Flight.obj->objSetPlayerControl(1);
  } else if (old >= 0 && id < 0) {
    if (g_Flight.ffb) g_Flight.ffb->ffbStopAllEffects();
    // FrameSimulate counts this down from the next frame on and then sets the exit code.
    if (m_MissionMode == MISSION_MODE_INSTANT_ACTION) m_ExitCountdown = kLostFlightEndSeconds;
    // An ejected pilot has seen why; a crash or a kill otherwise leaves only the death view.
    if (!m_Ejected) ShowText(TEXT_AIRCRAFT_LOST);
  }
}

// Does nothing without a player or when no simulation time passed. Leaving the area does not
// restart an exit countdown that is already running.
void FlightSessionClass::WatchAreaEdge(float s) {
  if (m_PlayerObjectId < 0 || !g_Flight.wld || !(s > 0.0f)) return;
  void* p = nullptr;
  if (!g_Flight.obj->objGetObjectInterface(m_PlayerObjectId, OBJECT_KIND_MOTION, &p) || !p) return;
  auto* motion = static_cast<ObjectMotionClass*>(p);
  PositionClass at{};
  VectorClass velocity{};
  motion->GetPosition(&at);
  motion->GetVelocity(&velocity);
  // Horizontal speed only, so a vertical climb or dive counts as not moving. The threshold below
  // also keeps the division by speed away from zero.
  const double speed = std::hypot(double(velocity.x), double(velocity.y));
  AreaEdgeInput in;
  in.dt = s;
  in.moving = speed > 1.0;
  if (in.moving) {
    const double dx = velocity.x / speed, dy = velocity.y / speed;
    // With a velocity of (60, 80) the speed is 100 and the direction (0.6, 0.8), so at a warning
    // distance of 5000 the point lies 3000 by 4000 m ahead, and the near point 30 by 40 m.
    const Position2Class ahead{at.x + dx * m_EdgeWarningDistance, at.y + dy * m_EdgeWarningDistance};
    const Position2Class next{at.x + dx * kEdgePressDistance, at.y + dy * kEdgePressDistance};
    in.aheadInside = g_Flight.wld->wldIsInsideBounds2D(&ahead);
    in.nearInside = g_Flight.wld->wldIsInsideBounds2D(&next);
  }
  switch (m_AreaEdge.Step(in)) {
    case AREA_EDGE_WARN: ShowText(TEXT_LEAVING_AREA); break;
    case AREA_EDGE_LEFT:
      ShowText(TEXT_LEFT_AREA);
      // A network flight goes on for the others; the player may still turn back there.
      if (!m_NetworkFlight && !(m_ExitCountdown > 0.0f)) m_ExitCountdown = kLostFlightEndSeconds;
      break;
    default: break;
  }
}

// Steps 7 to 15: answers 1 when it went on to the sub-steps.
int FlightSessionClass::FrameSimulate(float e, float k, float& s) {
  g_Flight.fad->fadUpdate(k);
  // The autopilot is engaged anew on each frame of the skip until its timer falls below zero.
  if (m_SkipToNext) {
    SetAutopilot(1);
    m_SkipTimer -= k;
    if (m_SkipTimer < 0.0f) EndSkipToNext();
  }
  if (m_Ejected) {
    m_EjectTimer += k;
    if (m_EjectTimer > m_EjectDelay && !m_NetworkFlight) fltSetExitCode(1);
  }
  // Zero means no countdown, so the exit code is set just once, on the frame that crosses zero.
  if (m_ExitCountdown > 0.0f) {
    m_ExitCountdown -= k;
    if (m_ExitCountdown <= 0.0f) fltSetExitCode(1);
  }
  // Controls and chat come before the pause test, so they keep working while the flight is paused.
  g_Flight.ctl->ctlUpdate(e);
  if (m_NetworkFlight) {
    if (m_ChatRequest)
      BeginChatEntry();
    else if (m_ChatEntryOpen && !g_Flight.ctl->ctlIsTextEntry())
      SendChat();
    if (m_WaitForPlayers) WaitForPlayers(k);
  }
  // Objects still get an update of zero length. Once all players are in, the pause is lifted, but
  // the sub-steps resume only on the next frame.
  if (m_Paused) {
    g_Flight.obj->objUpdateObjects(0.0f);
    if (m_AllPlayersIn) {
      m_Paused = m_AllPlayersIn = m_WaitForPlayers = 0;
    } else {
      // s is the caller's variable, so zero also holds the mission, the environment and the 3D
      // view still for this frame.
      s = 0.0f;
    }
    return 0;
  }
  // Objects, world and particles advance together by the same h in each sub-step, so none runs
  // ahead of the others within a frame.
  int n = fltRunSubSteps(s, m_DeltaT, [](float h) {
    g_Flight.obj->objUpdateObjects(h);
    g_Flight.wld->wldUpdate(h);
    g_Flight.pts->ptsUpdate(h);
  });
  // Follows the sub-steps so that an aircraft lost in them is noticed in this frame. WatchAreaEdge
  // then relies on the refreshed player id.
  TrackPlayerObject();
  WatchAreaEdge(s);
  if (g_Flight.exp) g_Flight.exp->expUpdate(e);
  // Measured against real time, not simulation time: 2 steps in a 0.1 s frame give 20 per second.
  // A paused frame keeps the 0 set by the caller.
  if (e > 0.0f) m_StepRate = static_cast<float>(n) / e;
  g_Flight.gfx->gfxSetEffectTime(g_Flight.clk->clkGetElapsedSeconds(), m_FrameCounter);
  return 1;
}

void FlightSessionClass::UpdateView(float e) {
  float v = e;
  // Views speed up less than the simulation, and by at most three times: compression 2 gives a
  // factor of 1, 4 gives 1.5 and 8 gives 3. Being based on e, the view also moves during a pause.
  if (m_TimeCompression > 1.0f) v = e * std::fmin(std::fmax((m_TimeCompression - 1.0f) * 0.5f, 1.0f), 3.0f);
  PositionClass position{};
  VectorClass velocity{};
  MatrixClass orientation = MatrixClass::Identity();
  if (!m_MapView) {
    VMGInterface* vmg = g_Flight.vmg;
    vmg->vmgUpdate(v);
    vmg->vmgGetViewPosition(&position);
    vmg->vmgGetViewVelocity(&velocity);
    vmg->vmgGetViewOrientation(&orientation);
    g_Flight.gfx->gfxSetCurrentCamera(g_Cameras.main);
    if (g_Cameras.main) {
      g_Cameras.main->SetPosition(&position);
      g_Cameras.main->SetOrientation(&orientation);
    }
  } else {
    // With the map open, sound and particles are placed at the player's aircraft. The map camera
    // takes only its position, so it does not turn with the aircraft.
    int player = g_Flight.msn->msnGetPlayerObjectId();
    if (ObjectMotionClass* motion = fltObjectInterface<ObjectMotionClass>(player, OBJECT_KIND_MOTION)) {
      motion->GetPosition(&position);
      motion->GetOrientation(&orientation);
      motion->GetVelocity(&velocity);
    }
    g_Flight.gfx->gfxSetCurrentCamera(g_Cameras.map);
    if (g_Cameras.map) g_Cameras.map->SetPosition(&position);
  }
  SNDInterface* snd = g_Flight.snd;
  snd->sndSetListenerPosition(&position);
  snd->sndSetListenerVelocity(&velocity);
  snd->sndSetListenerOrientation(&orientation);
  PTSInterface* pts = g_Flight.pts;
  pts->ptsSetViewPosition(&position);
  pts->ptsSetViewVelocity(&velocity);
  pts->ptsSetViewOrientation(&orientation);
  // Kept for the wind lookup later in the frame.
  m_ViewPosition = position;
  m_ViewOrientation = orientation;
}

uint32_t FlightSessionClass::FramePaceFromEnvironment() {
  const char* pace = switchText(KeshSwitch::E2ePace);
  if (!pace || !*pace || std::strcmp(pace, "0") == 0) return 0;
  const char* ms = switchText(KeshSwitch::E2eFrameMs);
  const long n = ms ? std::strtol(ms, nullptr, 10) : 0;
  // A missing, unreadable or out-of-range number gives 50, so 120 stays 120 while both 30 and 5000
  // become 50. Large values are not cut to 2000.
  return n > 50 && n <= 2000 ? static_cast<uint32_t>(n) : 50u;
}

// Most of the wait asleep, from just after the last tick; the clock then waits out the rest
// against that tick itself, so every frame it gives, the first too (the flight's first steps
// move the weather's timers), is never shorter than the pace, however long the program was
// held anywhere between two ticks.
void FlightSessionClass::PaceFrame() {
  const uint32_t spent = os::osTimeDiff(os::osTimeMs(), m_PaceLastMs);
  // With a pace of 50 ms and 12 already spent, this sleeps 38. The first frame has no earlier tick
  // to measure from and leaves the whole wait to the clock.
  if (m_PacedFrames++ > 0 && spent < m_PaceMs) os::osSleepMs(m_PaceMs - spent);
  g_Flight.clk->clkWaitSinceTick(static_cast<int>(m_PaceMs));
}

void FlightSessionClass::fltFrameStep() {
  os::CriticalLock lock(m_Lock);
  // Only a loaded flight has frames.
  if (m_LoadReached != LOAD_STEP_COUNT) return;
  GFXInterface* gfx = g_Flight.gfx;
  // Before the clock's tick, so that the frame time it gives covers the whole pace.
  if (m_PaceMs) PaceFrame();
  g_Flight.clk->clkTick();
  if (m_PaceMs) m_PaceLastMs = os::osTimeMs();
  if (m_NetworkFlight) g_Flight.net->netUpdateClock();
  int active = shellIsActive();
  // A frame in an inactive window only records that state. The first active one turns graphics
  // back on and returns too, so drawing resumes on the frame after, whose tick no longer spans the
  // time away.
  if (!m_FlightRunning || !active) {
    if (m_NetworkFlight) {
      // Leaving is for good: the flight goes on as a local one.
      g_Flight.net->netLeaveSession();
      m_NetworkFlight = 0;
    }
    if (active && !m_FlightRunning) gfx->gfxSetActive(1);
    m_FlightRunning = active;
    return;
  }

  float e = g_Flight.clk->clkGetFrameSeconds();
  // e is real time, k is capped and s drives the simulation. After a 3 s stall with a cap of 0.2
  // and compression 4, k is 0.2 and s is 0.8. A network flight takes s from the session clock
  // instead, without cap or compression.
  float k = std::fmin(e, m_MaxDeltaT);
  float s;
  if (!m_NetworkFlight) {
    s = k * m_TimeCompression;
  } else {
    if (m_ScreenShotTimer > 0.0f) m_ScreenShotTimer -= e;
    s = m_FrameCounter > 1 ? g_Flight.net->netGetClockTime() : 0.0f;
  }
  m_StepRate = 0.0f;
  if (m_ToggleCockpitRequest) {
    m_ToggleCockpitRequest = 0;
    m_CockpitShown = !m_CockpitShown;
  }
  // The first two frames draw but simulate nothing.
  if (m_FrameCounter > 1) FrameSimulate(e, k, s);

  g_Flight.msn->msnUpdate(s);
  g_Flight.spc->spcUpdate();
  // Comes before UpdateView, so the normal view's camera is already chosen in the frame that
  // closes the map.
  if (m_MapView && (m_PlayerObjectId < 0 || m_Ejected)) CloseMap();
  UpdateView(e);

  ENVInterface* env = g_Flight.env;
  env->envUpdate(s);
  g_Flight.msg->msgUpdate(k);
  if (m_Com) m_Com->comUpdate(k);
  VectorClass wind{};
  // Needs the position UpdateView has just stored; earlier in the frame it would sample the wind
  // at the last frame's viewpoint.
  env->envGetWindVelocity(&wind, &m_ViewPosition);
  g_Flight.pts->ptsSetWindVelocity(&wind);
  g_Flight.pts->ptsSetLightLevel(env->envGetLightLevel());

  gfx->gfxBeginScene();
  // Read once, so the main picture and the 2D layer agree on the mode for the whole frame.
  int mapView = m_MapView;
  if (mapView)
    DrawMap(k);
  else
    Draw3DView(s);
  Draw2DLayer(mapView, e);
  gfx->gfxEndRender();
  gfx->gfxEndScene();
  g_Flight.snd->sndUpdate();
  // The mission begins once, after the first frame has been drawn. The counter goes up here, so
  // frames 0 and 1 are the two that skip FrameSimulate.
  if (m_FrameCounter++ == 0) g_Flight.msn->msnBeginMission();
  g_Flight.obj->objEndFrame();
  gfx->gfxPresent();
}
