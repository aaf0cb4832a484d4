// A test-only mission mode: the least mission that lets Kesh fly on the sample data until the
// mission modes exist. It is a mission manager of the mission core, registered under MSN; the
// test's Opsdesk.ini names its file Testsortie.dll for the default mode Solosortie. Its mission
// selects the first installed terrain when the mode starts and puts the player in the sample jet of
// Jetbody, air-started over the terrain's first start position; it also marks the sample aircraft
// type for the flight and binds it, as a mission binds the types it uses. It also takes the
// pictures the end-to-end test looks at: a screenshot while the loading screen shows, and in the
// debug output the screen row where the main camera sees the horizon. With KESH_TEST_MISSION naming
// a mission file of the missions folder, that mission is loaded once the manager is initialised,
// and logged, and its target areas answer the ground map's target search.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "HorizonMeasure.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWorld.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/aircraft.h"
#include "interfaces/ctl.h"
#include "interfaces/groundunit.h"
#include "interfaces/flt.h"
#include "interfaces/gfx.h"
#include "IniFile.h"
#include "TestbodyProbe.h"
#include "interfaces/missiondata.h"
#include "interfaces/obj.h"
#include "interfaces/env.h"
#include "interfaces/ter.h"
#include "interfaces/vmg.h"

namespace {

class TestMissionClass : public MissionControlClass {
 public:
  // Without a test mission the flight keeps the fixed date and time it always had.
  DateClass* msnGetCurrentDate(DateClass* out) override {
    if (m_TestMission) return MissionControlClass::msnGetCurrentDate(out);
    return out ? &out->Set(1972, 6, 15) : out;
  }
  TimeClass* msnGetCurrentTime(TimeClass* out) override {
    if (m_TestMission) return MissionControlClass::msnGetCurrentTime(out);
    return out ? &out->Set(10, 30, 0) : out;
  }
  // KESH_TEST_MISSION: the mission file to load, logged with what it holds.
  void LoadTestMission() {
    const char* name = getenv("KESH_TEST_MISSION");
    if (!name || !*name) return;
    m_TestMission = 1;
    msnLoadMission(name);
    MissionDataClass& d = Data();
    shellPrintf("Solosortie: test mission %s %s: %d flights, %d ground groups, player flight %d position %d, "
                "terrain %s with %d target areas, %d targets, %d airfields",
                name, HasValidMission() ? "loaded" : "refused", d.m_Flights.GetCount(), d.m_GroundGroups.GetCount(),
                d.m_PlayerFlight + 1, d.m_PlayerPosition + 1, d.m_Header.m_MissionMap, World().GetTargetAreaCount(),
                World().GetTargetCount(), World().GetAirfieldCount());
    for (int n = 0; AircraftMissionClass* flight = GetAircraftMission(n); ++n)
      shellPrintf("Solosortie: flight %d %s: type %d, %d aircraft, %d waypoints, side %d", n + 1, flight->m_Name,
                  flight->m_AircraftType, flight->m_Size, flight->m_WaypointCount, flight->m_Alignment);
    for (int a = 0; a < World().GetTargetAreaCount(); ++a)
      if (const TargetAreaClass* area = World().GetTargetArea(a))
        shellPrintf("Solosortie: target area %d %s at %.0f,%.0f radius %.0f", a + 1, area->m_Name, area->m_Position.x,
                    area->m_Position.y, area->m_Radius);
  }
  // The mission is "loaded" with the mode: its terrain is current before any flight loads.
  void SelectTerrain() {
    TERInterface* ter = nullptr;
    if (shellGetInterface("TER", &ter) && ter) {
      const char* name = ter->terGetTerrainName(0);
      m_TerrainSelected = name && ter->terSelectTerrain(name);
      shellReleaseInterface("TER", &ter);
    }
  }
  // The mission objects are made while the loading screen shows: a screenshot of it, through
  // the flight engine's own screenshot operation.
  // A test mission is started by the mission core: its flights and groups become formations;
  // without a formation module that makes the player's aircraft, the sample jet stands in.
  int msnStartMission() override {
    if (m_TestMission && !MissionControlClass::msnStartMission()) return 0;
    FLTInterface* flt = nullptr;
    if (m_TerrainSelected && shellGetInterface("FLT", &flt) && flt) {
      flt->fltTakeScreenShot();
      shellReleaseInterface("FLT", &flt);
    }
    if (m_TestMission) m_PlayerId = MissionControlClass::msnGetPlayerObjectId();
    if (m_TestMission && m_PlayerId != -1) {
      shellPrintf("Solosortie: player object %d of the player's flight", m_PlayerId);
      LogFormations();
      return 1;
    }
    if (m_TerrainSelected) {
      CreatePlayer();
      BindAircraft("Tiira");
      if (m_TestMission) LogTargetAreas();
    }
    return m_TerrainSelected;
  }
  // Each entry's group object, its class and its members' classes.
  void LogFormations() {
    OBJInterface* obj = nullptr;
    if (!shellGetInterface("OBJ", &obj) || !obj) return;
    MissionStatusClass& s = Status();
    for (int e = 0; e < s.m_EntryCount; ++e) {
      const MissionStatusEntry& entry = s.m_Entries[e];
      char members[256] = "";
      for (int i = 0; i < entry.m_StartMembers && i < MISSION_ENTRY_MEMBERS; ++i) {
        char one[32];
        std::snprintf(one, sizeof one, " %d", entry.m_MemberIds[i]);
        strAppend(members, one, sizeof members);
      }
      shellPrintf("Solosortie: entry %d group %d, %d members:%s", e, entry.m_GroupId, entry.m_StartMembers, members);
      // Where each member stands at the start, and its heading in degrees.
      for (int i = 0; i < entry.m_StartMembers && i < MISSION_ENTRY_MEMBERS; ++i) {
        void* motion = nullptr;
        if (!obj->objGetObjectInterface(entry.m_MemberIds[i], OBJECT_KIND_MOTION, &motion) || !motion) continue;
        PositionClass p{};
        VectorClass angles{};
        static_cast<ObjectMotionClass*>(motion)->GetPosition(&p);
        static_cast<ObjectMotionClass*>(motion)->GetAngles(&angles);
        void* info = nullptr;
        obj->objGetObjectInterface(entry.m_MemberIds[i], OBJECT_KIND_INFO, &info);
        shellPrintf("Solosortie: entry %d member %d at %.1f,%.1f,%.1f heading %.1f, told %.1f", e, i, p.x, p.y, p.z,
                    angles.y * 57.29578, info ? static_cast<ObjectInfoClass*>(info)->GetHeading() * 57.29578 : -1.0);
      }
    }
    shellReleaseInterface("OBJ", &obj);
  }
  // The result as the debrief will read it, and the pilot record written once.
  void LogResults() {
    MissionStatusClass& s = Status();
    shellPrintf("Solosortie: result %d score %d, %d events, mission status %d", s.m_Result, s.m_Score, s.m_EventCount,
                msnGetMissionStatusCode());
    shellPrintf("Solosortie: the mission ended at %.2f s of mission time", msnGetMissionTime());
    for (int e = 0; e < s.m_EntryCount; ++e)
      shellPrintf("Solosortie: entry %d status %d value %d, %d of %d live", e, s.m_Entries[e].m_Status,
                  s.m_Entries[e].m_Value, s.m_Entries[e].m_LiveMembers, s.m_Entries[e].m_StartMembers);
    for (int n = 0; n < s.m_EventCount && s.m_Events; ++n)
      shellPrintf("Solosortie: logged event %d kind %d by %d on %d count %d at %.1f s", n, s.m_Events[n].kind,
                  s.m_Events[n].actorId, s.m_Events[n].objectId, s.m_Events[n].count, s.m_Events[n].time);
    msnUpdatePilotRecords();
  }
  // The mission's start has placed the target areas: what it placed, logged.
  void LogTargetAreas() {
    UpdatePlayerPosition();
    m_AreasPlaced = 1;
    int inPlay = 0, models = 0, objects = 0;
    for (int i = 0; i < World().GetTargetAreaCount(); ++i) {
      TargetAreaClass* a = World().GetTargetArea(i);
      inPlay += a->m_InPlay;
      for (int n = 0; n < a->GetTargetCount(); ++n) {
        TargetClass* t = a->GetTarget(n);
        models += t->m_Instance != nullptr;
        if (t->m_ObjectId < 0) continue;
        ++objects;
        shellPrintf("Solosortie: target %d of %s is object %d (%s), flags 0x%x", n + 1, a->m_Name, t->m_ObjectId,
                    t->m_GroundFullName ? t->m_GroundFullName : "", t->m_Object ? t->m_Object->GetFlags() : 0);
      }
    }
    shellPrintf("Solosortie: target areas placed: %d in play, %d models, %d objects", inPlay, models, objects);
  }
  // Where the camera puts each placed target that is drawn (a model, or an object at its own
  // place), a metre over its base, at the first screenshot key.
  void LogTargetsInView(CameraClass* camera) {
    if (m_TargetsInViewLogged) return;
    m_TargetsInViewLogged = 1;
    for (int i = 0; i < World().GetTargetAreaCount(); ++i) {
      TargetAreaClass* a = World().GetTargetArea(i);
      for (int n = 0; n < a->GetTargetCount(); ++n) {
        TargetClass* t = a->GetTarget(n);
        if (!t->m_Instance && !t->m_Object) continue;
        PositionClass p = World().GetTargetWorldPosition(i, t);
        void* motion = nullptr;
        if (t->m_Object && t->m_Object->GetInterface(OBJECT_KIND_MOTION, &motion) && motion)
          static_cast<ObjectMotionClass*>(motion)->GetPosition(&p);
        p.z += 1.0;
        VectorClass s{};
        camera->ProjectWorldPoint(&s, &p);
        PositionClass eye{};
        camera->GetPosition(&eye);
        shellPrintf("Solosortie: shot key: target %d of %s (%s) at column %.0f row %.0f, %.0f m away", n + 1,
                    a->m_Name, t->m_Object ? "object" : "model", s.x, s.z,
                    std::sqrt((p.x - eye.x) * (p.x - eye.x) + (p.y - eye.y) * (p.y - eye.y) + (p.z - eye.z) * (p.z - eye.z)));
      }
    }
  }
  void UpdatePlayerPosition() {
    void* motion = nullptr;
    if (g_Mission.obj && g_Mission.obj->objGetObjectInterface(m_PlayerId, OBJECT_KIND_MOTION, &motion) && motion) {
      PositionClass p{};
      static_cast<ObjectMotionClass*>(motion)->GetPosition(&p);
      g_Mission.playerPosition[0] = p.x;
      g_Mission.playerPosition[1] = p.y;
      g_Mission.playerPosition[2] = p.z;
    }
  }
  // The mission's update wakes the areas by the player's distance (the stand-in jet's, which
  // the mission does not know): each change logged.
  void UpdateTargetAreas(float seconds) {
    UpdatePlayerPosition();
    std::vector<int> awake;
    for (int i = 0; i < World().GetTargetAreaCount(); ++i) awake.push_back(World().GetTargetArea(i)->m_Awake);
    MissionControlClass::msnUpdate(seconds);
    m_AreaTime += seconds;
    for (int i = 0; i < World().GetTargetAreaCount(); ++i) {
      TargetAreaClass* a = World().GetTargetArea(i);
      if (a->m_Awake != awake[size_t(i)])
        shellPrintf("Solosortie: target area %s %s at %.2f s", a->m_Name, a->m_Awake ? "awake" : "asleep", m_AreaTime);
    }
  }
  int msnCleanupMission() override {
    m_AreasPlaced = 0;
    return MissionControlClass::msnCleanupMission();
  }
  // Marks the aircraft type through Jetbody's type list and binds the marked types; the debug
  // output tells the model it got (-1 when none).
  void BindAircraft(const char* name) {
    OBJInterface* obj = nullptr;
    if (!shellGetInterface("OBJ", &obj) || !obj) return;
    void* list = nullptr;
    obj->objGetTypeList(obj->objGetClassID("Jetbody"), &list);
    auto* types = static_cast<JetbodyTypeListClass*>(list);
    AircraftTypeInfo* type = nullptr;
    int index = types ? types->FindIndex(name) : -1;
    if (index >= 0) {
      types->MarkUsed(index);
      types->LoadMarked();
      types->GetType(index, &type);
    }
    shellPrintf("Solosortie: aircraft type %s bound, model %d", name, type ? type->modelId : -1);
    shellReleaseInterface("OBJ", &obj);
  }
  // The player: the sample jet, air-started 400 m over the ground at the airfield's first start
  // position, flying east towards the hills at 220 m/s (about where it flies level hands off).
  // Where the object list has no Jetbody, a Testbody pilot held still there instead.
  void CreatePlayer() {
    OBJInterface* obj = nullptr;
    TERInterface* ter = nullptr;
    if (!shellGetInterface("OBJ", &obj) || !obj) return;
    shellGetInterface("TER", &ter);
    double x = 22500.0, y = 20000.0, above = 400.0, heading = 90.0, speed = 220.0;
    double ground = ter ? std::fmax(ter->terGetHeight(x, y), ter->terGetWaterHeight(x, y)) : 0.0;
    double position[3] = {x, y, std::fmax(ground, 0.0) + above};
    float radians = float(heading * M_PI / 180);
    if (int jet = obj->objGetClassID("Jetbody"); jet >= 0) {
      AircraftCreationRecord r{};
      strCopy(r.typeName, "Tiira", sizeof r.typeName);
      r.typeIndex = -1;
      std::copy(position, position + 3, r.position);
      r.heading = radians;
      r.forwardSpeed = float(speed);
      r.flags = obj->objGetNamedValue("AIR");
      r.fuelPercent = 100;
      r.ammoPercent = 100;
      m_PlayerId = obj->objCreateObject(jet, obj->objGetGroupID("AircraftGroup"), &r);
      shellPrintf("Solosortie: player object %d", m_PlayerId);
    } else if (int pilot = obj->objGetClassID("Testbody"); pilot >= 0) {
      TestbodyRecord r{};
      strCopy(r.typeName, "Box", sizeof r.typeName);
      r.kind = 1;  // a pilot: motion and a seat
      r.components = 1;
      r.stopped = 1;  // no lift: held where it is made
      std::copy(position, position + 3, r.position);
      r.heading = radians;
      m_PlayerId = obj->objCreateObject(pilot, obj->objGetGroupID("TestbodyGroup"), &r);
      shellPrintf("Solosortie: player object %d", m_PlayerId);
    }
    if (ter) shellReleaseInterface("TER", &ter);
    shellReleaseInterface("OBJ", &obj);
  }
  // Where the main camera puts the horizon (the direction level with the eye straight ahead)
  // and the highest terrain straight ahead, as screen rows, and how high the eye is over the
  // ground and the water below it: measured every frame, logged once, for the picture of the
  // first screenshot key (a chase view swings in behind its moving object, so it is the view of
  // that moment), or at the flight's end when no screenshot was taken.
  void msnUpdate(float seconds) override {
    if (m_AreasPlaced)
      UpdateTargetAreas(seconds);
    else if (m_TestMission)
      MissionControlClass::msnUpdate(seconds);
    // The mode's update runs the radio's phase calls after the core's update.
    if (m_TestMission) UpdateRadioChatter(seconds);
    m_StateFrames++;  // the frames the mode's logs count
    if (m_HorizonLogged) {
      if (m_TestMission) LogShotPositions();
      return;
    }
    GFXInterface* gfx = nullptr;
    TERInterface* ter = nullptr;
    CTLInterface* ctl = nullptr;
    shellGetInterface("GFX", &gfx);
    shellGetInterface("TER", &ter);
    shellGetInterface("CTL", &ctl);
    CameraClass* camera = gfx ? gfx->gfxGetCurrentCamera() : nullptr;
    // The key's picture is read back at once: it shows the camera of the frame before this one.
    const bool shot = ctl && ctl->ctlIsControlDown(ctl->ctlGetControlId("SCREEN_SHOT"));
    if (m_TestMission) LogFlightPositions(shot);
    if (shot && m_TestMission && camera) LogTargetsInView(camera);
    if (shot) LogHorizon();
    if (shot) LogPlayerFlight();
    E2eHorizon h{};
    if (camera && ter && ++m_Frames >= 3 && e2eMeasureHorizon(camera, ter, &h)) {
      m_LastHorizon = h;
      m_Measured = 1;
    }
    if (ctl) shellReleaseInterface("CTL", &ctl);
    if (ter) shellReleaseInterface("TER", &ter);
    if (gfx) shellReleaseInterface("GFX", &gfx);
  }
  // A test mission's screenshot key: where the player's flight was in the frame the picture shows
  // (the one before this), for the map's markers and route; then this frame's places are kept.
  void LogShotPositions() {
    CTLInterface* ctl = nullptr;
    if (!shellGetInterface("CTL", &ctl) || !ctl) return;
    LogFlightPositions(ctl->ctlIsControlDown(ctl->ctlGetControlId("SCREEN_SHOT")));
    shellReleaseInterface("CTL", &ctl);
  }
  void LogFlightPositions(bool shot) {
    if (shot && !m_ShotPositions.empty()) {
      ++m_ShotKeys;
      for (size_t i = 0; i < m_ShotPositions.size(); ++i)
        shellPrintf("Solosortie: shot key %d: member %d of the player's flight at %.1f,%.1f", m_ShotKeys, int(i) + 1,
                    m_ShotPositions[i].x, m_ShotPositions[i].y);
    }
    m_ShotPositions.clear();
    OBJInterface* obj = nullptr;
    const MissionStatusEntry* entry = GetEntry(Data().m_PlayerFlight);
    if (!entry || !shellGetInterface("OBJ", &obj) || !obj) return;
    for (int i = 0; i < entry->m_StartMembers && i < MISSION_ENTRY_MEMBERS; ++i) {
      MotionOf member(obj, entry->m_MemberIds[i]);
      PositionClass p{};
      if (member.motion) member.motion->GetPosition(&p);
      if (member.motion) m_ShotPositions.push_back(p);
    }
    shellReleaseInterface("OBJ", &obj);
  }
  // The player's airspeed and attitude at the first screenshot key, for the cockpit's needles.
  void LogPlayerFlight() {
    if (m_FlightLogged) return;
    OBJInterface* obj = nullptr;
    if (!shellGetInterface("OBJ", &obj) || !obj) return;
    void* p = nullptr;
    if (m_PlayerId != -1 && obj->objGetObjectInterface(m_PlayerId, OBJECT_KIND_INFO, &p) && p) {
      m_FlightLogged = 1;
      shellPrintf("Solosortie: player airspeed %.2f m/s at the first screenshot",
                  static_cast<ObjectInfoClass*>(p)->GetValue(ACFT_VALUE_AIRSPEED));
      shellPrintf("Solosortie: player heading %.1f at the first screenshot",
                  static_cast<ObjectInfoClass*>(p)->GetHeading() * 57.29578);
    }
    shellReleaseInterface("OBJ", &obj);
  }
  void LogHorizon() {
    if (m_HorizonLogged || !m_Measured) return;
    m_HorizonLogged = 1;
    const E2eHorizon& h = m_LastHorizon;
    shellPrintf("Solosortie: eye at %.0f m over ground at %.0f m and water at %.0f m; horizon row %d, terrain top row %d",
                h.eye, h.ground, h.water, h.horizon, h.top);
  }
  // No screenshot key: the last measurement.
  void msnEndMission() override {
    LogHorizon();
    MissionControlClass::msnEndMission();
    if (m_TestMission) LogResults();
  }
  int msnGetPlayerObjectId() override { return m_PlayerId; }
  // The ground map's target search, until the mission rows answer it: with a test mission, the
  // first target of the first area whose circle holds the point.
  int msnFindTargetNear(const Position2Class* p, int) override {
    if (!m_TestMission || !p) return -1;
    for (int a = 0; a < World().GetTargetAreaCount(); ++a) {
      const TargetAreaClass* area = World().GetTargetArea(a);
      if (area && area->GetTargetCount() > 0 &&
          std::hypot(p->x - area->m_Position.x, p->y - area->m_Position.y) <= area->m_Radius)
        return MissionWorldClass::EncodeTarget(a, 0);
    }
    return -1;
  }
  void msnUpdateEventLogEntry(int index, const MissionEventRecord* e) override {
    if (m_TestMission) MissionControlClass::msnUpdateEventLogEntry(index, e);
  }
  // The radio calls in the debug log: who called whom with which message, and whether it played.
  int msnPlayRadioMessage(int senderId, int receiverId, int message, const MissionEventRecord* extra) override {
    const int played = MissionControlClass::msnPlayRadioMessage(senderId, receiverId, message, extra);
    shellPrintf("Solosortie: radio %d from %d to %d: %d, frame %d", message, senderId, receiverId, played, m_StateFrames);
    return played;
  }
  int msnPlayFriendlyRadioMessage(int senderId, int receiverId, int message) override {
    const int played = MissionControlClass::msnPlayFriendlyRadioMessage(senderId, receiverId, message);
    shellPrintf("Solosortie: friendly radio %d from %d to %d: %d, frame %d", message, senderId, receiverId, played,
                m_StateFrames);
    return played;
  }
  int msnAddEventLogEntry(const MissionEventRecord* e) override {
    if (e)
      shellPrintf("Solosortie: event %d by %d on %d, frame %d", e->kind, e->actorId, e->objectId, m_StateFrames);
    if (m_TestMission) return MissionControlClass::msnAddEventLogEntry(e);
    // Without a mission there is no log, but a burst's entry is answered so that its end comes.
    return e && e->kind >= 1 && e->kind <= 10 ? m_EventEntries++ : -1;
  }
  struct MotionOf {
    MotionOf(OBJInterface* obj, int id) {
      void* p = nullptr;
      if (id != -1) obj->objGetObjectInterface(id, OBJECT_KIND_MOTION, &p);
      motion = static_cast<ObjectMotionClass*>(p);
    }
    ObjectMotionClass* motion = nullptr;
  };
  // The menu after the flight: KESH_E2E_NEXT_SCREEN, else the main menu.
  void msnGetNextScreen(char* buffer, int size) override {
    if (m_TestMission) {
      char own[64] = "";
      MissionControlClass::msnGetNextScreen(own, sizeof own);
      shellPrintf("Solosortie: the mission's next screen %s", own);
    }
    const char* next = getenv("KESH_E2E_NEXT_SCREEN");
    strCopy(buffer, next && *next ? next : "MainScreen", size);
  }

  int m_TestMission = 0;
  int m_TerrainSelected = 0;
  int m_AreasPlaced = 0;
  int m_TargetsInViewLogged = 0;
  float m_AreaTime = 0.0f;
  int m_PlayerId = -1;
  int m_StateFrames = 0;
  int m_Frames = 0, m_HorizonLogged = 0, m_Measured = 0;
  int m_FlightLogged = 0, m_ShotKeys = 0;
  std::vector<PositionClass> m_ShotPositions;
  E2eHorizon m_LastHorizon{0, 0, 0, -100000, 0};
  int m_EventEntries = 0;  // entries answered without a mission
};

TestMissionClass g_Manager;

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("MSN", ifm);
  g_Manager.msnInit();
  g_Manager.Data().m_Header.m_Mode = MISSION_MODE_SINGLE;
  g_Manager.SelectTerrain();
  g_Manager.LoadTestMission();
  ifm->ifmRegisterInterface("MSN", static_cast<MSNInterface*>(&g_Manager), self);
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_Manager.msnExit();
  g_Shell.ifm->ifmUnregisterInterface("MSN");
  shellExit("MSN");
}
