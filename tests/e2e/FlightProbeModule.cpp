// A test-only object module, listed in a test's object list beside the real ones: it makes no
// objects, but the object manager calls it at the start of every flight and once a frame, which
// is where the end-to-end runs take what the real modules do not give them:
// - a screenshot of the loading screen, taken through the flight engine when the flight's
//   objects begin (the bar then stands at the load's progress so far), and the prepared
//   mission's flights and waypoints (FlightProbeRoute.cpp);
// - at the first screenshot key: where the main camera put the horizon and the highest terrain
//   straight ahead (screen rows) and how high the eye was over the ground and the water, for the
//   frame the picture shows; the player's airspeed and heading, and whether the view is the
//   cockpit; and where each aircraft stands and faces; where the camera puts each ground object,
//   and whether it is awake;
// - at every screenshot key: where the player was in the frame the picture shows (the map's
//   centre);
// - the AI flights' logs, views and pictures the environment asks for (FlightProbeAI.cpp);
// - the weapons show the environment asks for (FlightProbeWeapons.cpp).
#include <algorithm>
#include <cmath>

#include "FlightProbeAI.h"
#include "FlightProbeAvionics.h"
#include "FlightProbeRoute.h"
#include "FlightProbeShows.h"
#include "FlightProbeWeapons.h"
#include "FlightProbeWrite.h"
#include "HorizonMeasure.h"
#include "Borrowed.h"
#include "Shell.h"
#include "interfaces/aircraft.h"
#include "interfaces/ctl.h"
#include "interfaces/flt.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"
#include "interfaces/vmg.h"

// FlightProbePlayer.cpp: the player's gear and flaps, the mission's event log.
void e2eProbePlayerBegin();
void e2eProbePlayerFrame();
void e2eProbePlayerEnd();

namespace {

class FlightProbeFactory final : public ObjectDLLClass {
 public:
  void Initialize() override {}
  void Terminate() override {}
  void BeginSession() override {
    m_Frames = 0;
    m_Measured = m_HorizonLogged = m_FlightLogged = 0;
    m_ShotKeys = m_HadPlayer = 0;
    e2eAvionicsBegin();
    e2eProbePlayerBegin();
    e2eAiShowsBegin();
    e2eShowsBeginSession();
    e2eWeaponsBegin();
    Borrowed<FLTInterface> flt("FLT");
    if (flt.get()) {
      e2eProbeWrite(ProbeLine("loading-screenshot"));
      flt->fltTakeScreenShot();
    }
    e2eLogMissionRoutes();
  }
  // No screenshot key: the last measurement.
  void EndSession() override {
    LogHorizon();
    e2eProbePlayerEnd();
  }
  void** GetTypeList(void** out) override { return out; }
  BaseObjectClass* CreateObject(const void*) override { return nullptr; }
  int DeleteObject(BaseObjectClass** object) override {
    if (object) *object = nullptr;
    return 0;
  }
  // Once a frame, drawn or not.
  void BeginFrame() override {
    ++m_Frames;
    e2eAiShowsFrame(m_Frames);
    Borrowed<CTLInterface> ctl("CTL");
    Borrowed<GFXInterface> gfx("GFX");
    Borrowed<TERInterface> ter("TER");
    CameraClass* camera = gfx ? gfx->gfxGetCurrentCamera() : nullptr;
    // The key's picture is read back at once: it shows the camera of the frame before this one,
    // the measurement kept from then.
    const int shotKey = ctl && ctl->ctlIsControlDown(ctl->ctlGetControlId("SCREEN_SHOT"));
    e2eAvionicsFrame(m_Frames, shotKey);
    {
      Borrowed<OBJInterface> obj("OBJ");
      e2eShowsFrame(obj.get(), camera, shotKey);
      e2eWeaponsFrame(obj.get(), m_Frames);
    }
    if (shotKey) {
      LogHorizon();
      if (!m_FlightLogged && camera) LogGroundInView(camera);
      LogPlayerFlight();
      if (m_HadPlayer) {
        ++m_ShotKeys;
        e2eProbeWrite(ProbeLine("shot-key").add("n", m_ShotKeys).add("x_m", m_Player.x, 1).add("y_m", m_Player.y, 1));
      }
    }
    KeepPlayerPlace();
    e2eProbePlayerFrame();
    E2eHorizon h;
    if (!m_HorizonLogged && camera && ter && m_Frames >= 3 && e2eMeasureHorizon(camera, ter.get(), &h)) {
      m_Last = h;
      m_Measured = 1;
    }
  }
  void EndFrame() override {}
  void Reserved9() override {}

 private:
  void LogHorizon() {
    if (m_HorizonLogged || !m_Measured) return;
    m_HorizonLogged = 1;
    e2eProbeWrite(ProbeLine("horizon")
                      .add("eye_m", m_Last.eye, 0)
                      .add("ground_m", m_Last.ground, 0)
                      .add("water_m", m_Last.water, 0)
                      .add("horizon_row", m_Last.horizon)
                      .add("terrain_top_row", m_Last.top));
  }
  void LogPlayerFlight() {
    if (m_FlightLogged) return;
    Borrowed<OBJInterface> obj("OBJ");
    void* p = nullptr;
    const int id = obj ? obj->objGetPlayerObjectID() : -1;
    if (id == -1 || !obj->objGetObjectInterface(id, OBJECT_KIND_INFO, &p) || !p) return;
    m_FlightLogged = 1;
    auto* info = static_cast<ObjectInfoClass*>(p);
    Borrowed<VMGInterface> vmg("VMG");
    ProbeLine first("first-shot");
    first.add("player", id).add("airspeed_mps", info->GetValue(ACFT_VALUE_AIRSPEED), 2).add("heading_deg", info->GetHeading() * 57.29578, 1);
    if (vmg) first.add("view", vmg->vmgIsCockpitView() ? "cockpit" : "outside");
    e2eProbeWrite(first);
    ObjectEnumerationRecord every{};
    every.mode = 0;
    every.groupId = obj->objGetGroupID("AircraftGroup");
    every.callback = &LogAircraft;
    if (every.groupId != -1) obj->objEnumerateObjects(0, 1, &every);
  }
  // A metre over each ground object's base, as the camera projects it.
  static int LogGround(BaseObjectClass* object, ObjectEnumerationRecord*) {
    void *motion = nullptr, *info = nullptr;
    if (!object || !object->GetInterface(OBJECT_KIND_MOTION, &motion) || !motion) return 0;
    object->GetInterface(OBJECT_KIND_INFO, &info);
    const char* type = info ? static_cast<ObjectInfoClass*>(info)->GetTypeName() : nullptr;
    PositionClass p{}, eye{};
    static_cast<ObjectMotionClass*>(motion)->GetPosition(&p);
    p.z += 1.0;
    VectorClass s{};
    s_Camera->ProjectWorldPoint(&s, &p);
    s_Camera->GetPosition(&eye);
    const double away = std::sqrt((p.x - eye.x) * (p.x - eye.x) + (p.y - eye.y) * (p.y - eye.y) + (p.z - eye.z) * (p.z - eye.z));
    e2eProbeWrite(ProbeLine("first-shot-ground")
                      .add("id", object->GetID())
                      .add("type", type)
                      .add("awake", bool(object->IsActive()))
                      .add("column_px", s.x, 0)
                      .add("row_px", s.z, 0)
                      .add("range_m", away, 0));
    return 0;
  }
  void LogGroundInView(CameraClass* camera) {
    Borrowed<OBJInterface> obj("OBJ");
    ObjectEnumerationRecord every{};
    every.mode = 0;
    every.groupId = obj ? obj->objGetGroupID("LandunitGroup") : -1;
    every.callback = &LogGround;
    s_Camera = camera;
    if (every.groupId != -1) obj->objEnumerateObjects(0, 1, &every);
  }
  static inline CameraClass* s_Camera = nullptr;
  static int LogAircraft(BaseObjectClass* object, ObjectEnumerationRecord*) {
    void *motion = nullptr, *info = nullptr;
    if (!object || !object->GetInterface(OBJECT_KIND_MOTION, &motion) || !motion ||
        !object->GetInterface(OBJECT_KIND_INFO, &info) || !info)
      return 0;
    PositionClass p{};
    static_cast<ObjectMotionClass*>(motion)->GetPosition(&p);
    e2eProbeWrite(ProbeLine("first-shot-aircraft")
                      .add("id", object->GetID())
                      .add("x_m", p.x, 1)
                      .add("y_m", p.y, 1)
                      .add("heading_deg", static_cast<ObjectInfoClass*>(info)->GetHeading() * 57.29578, 1));
    return 0;
  }

  void KeepPlayerPlace() {
    Borrowed<OBJInterface> obj("OBJ");
    void* p = nullptr;
    const int id = obj ? obj->objGetPlayerObjectID() : -1;
    m_HadPlayer = id != -1 && obj->objGetObjectInterface(id, OBJECT_KIND_MOTION, &p) && p;
    if (m_HadPlayer) static_cast<ObjectMotionClass*>(p)->GetPosition(&m_Player);
  }

  int m_Frames = 0, m_Measured = 0, m_HorizonLogged = 0, m_FlightLogged = 0, m_ShotKeys = 0, m_HadPlayer = 0;
  PositionClass m_Player{};
  E2eHorizon m_Last;
} g_Factory;

}  // namespace

extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  shellInit("FPRB", ifm);
  if (factory) *factory = &g_Factory;
  return 3;
}

extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() { return shellExit("FPRB"); }
