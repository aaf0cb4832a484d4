// A test-only mission mode: the least mission that lets Kesh fly on the sample data until the
// mission modes exist. Registers MSN as the default mode Solosortie; its mission selects the
// first installed terrain when the mode starts and puts the player in one object of the test
// object module Testbody, flying over the terrain's first start position; it also marks the
// sample aircraft type for the flight and binds it, as a mission binds the types it uses. It also takes the
// pictures the end-to-end test looks at: a screenshot while the loading screen shows, and in
// the debug output the screen row where the main camera sees the horizon.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "NullFakes.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/aircraft.h"
#include "interfaces/flt.h"
#include "interfaces/gfx.h"
#include "IniFile.h"
#include "TestbodyProbe.h"
#include "TestjetProbe.h"
#include "interfaces/missiondata.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"

namespace {

class TestMissionClass : public NullMSN {
 public:
  MissionDataClass** msnGetMissionData(MissionDataClass** out) override {
    if (out) *out = &m_Data;
    return out;
  }
  int msnCanPause() override { return 1; }
  int msnCanCompressTime() override { return 1; }
  int msnCanChangeTime() override { return 1; }
  const char* msnGetPlayerLoadingScreenPath() override { return ""; }
  DateClass* msnGetCurrentDate(DateClass* out) override { return out ? &out->Set(1972, 6, 15) : out; }
  TimeClass* msnGetCurrentTime(TimeClass* out) override { return out ? &out->Set(10, 30, 0) : out; }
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
  int msnStartMission() override {
    FLTInterface* flt = nullptr;
    if (m_TerrainSelected && shellGetInterface("FLT", &flt) && flt) {
      flt->fltTakeScreenShot();
      shellReleaseInterface("FLT", &flt);
    }
    if (m_TerrainSelected) {
      if (!CreateTestjets()) CreatePlayer();
      BindAircraft("Tiira");
    }
    return m_TerrainSelected;
  }
  // KESH_E2E_TESTJETS names a file of [Jet%03d] sections: the avionics' test jets, placed
  // around the start position in place of the Testbody pilot; the one with Player=TRUE is the
  // player. Keys: Data (its data file), Group, Position (east, north and height metres from
  // the player, or above the ground with Ground=TRUE), Heading (degrees), RadarState,
  // RadarTarget (an id, -1, or PLAYER), RadarRange (metres).
  int CreateTestjets() {
    const char* file = getenv("KESH_E2E_TESTJETS");
    OBJInterface* obj = nullptr;
    if (!file || !*file || !shellGetInterface("OBJ", &obj) || !obj) return 0;
    int classId = obj->objGetClassID("Testjet");
    TERInterface* ter = nullptr;
    shellGetInterface("TER", &ter);
    IniFileClass ini(file, 0, 0, 0);
    const double x0 = 22500.0, y0 = 20000.0;
    auto groundAt = [&](double x, double y) {
      return ter ? std::fmax(0.0, std::fmax(ter->terGetHeight(x, y), ter->terGetWaterHeight(x, y))) : 0.0;
    };
    const double z0 = groundAt(x0, y0) + 400.0;
    int made = 0;
    for (int i = 0; classId >= 0 && i < 100; ++i) {
      char section[16], text[260];
      std::snprintf(section, sizeof section, "Jet%03d", i);
      if (!ini.SectionExists(section)) break;
      TestjetRecord r{};
      strCopy(r.typeName, "Testjet", sizeof r.typeName);
      ini.GetString(section, "Data", "", r.dataFile, sizeof r.dataFile);
      double dx = 0, dy = 0, dz = 0;
      sscanf(ini.GetString(section, "Position", "0,0,0", text, sizeof text), "%lf,%lf,%lf", &dx, &dy, &dz);
      r.position[0] = x0 + dx;
      r.position[1] = y0 + dy;
      r.position[2] = ini.GetBool(section, "Ground", 0) ? groundAt(r.position[0], r.position[1]) + dz : z0 + dz;
      r.heading = float(ini.GetFloat(section, "Heading", 90.0f) * M_PI / 180);
      r.heightAboveGround = float(r.position[2] - groundAt(r.position[0], r.position[1]));
      r.radarState = ini.GetInt(section, "RadarState", 0);
      ini.GetString(section, "RadarTarget", "-1", text, sizeof text);
      r.radarTarget = strEqual(text, "PLAYER", 0) ? TESTJET_PLAYER_TARGET : atoi(text);
      r.radarRange = ini.GetFloat(section, "RadarRange", 0.0f);
      ini.GetString(section, "Group", "AircraftGroup", text, sizeof text);
      int ground = strEqual(text, "LandunitGroup", 0);
      r.flags = obj->objGetNamedValue("TARGETABLE") | (ground ? 0 : obj->objGetNamedValue("AIR"));
      int id = obj->objCreateObject(classId, obj->objGetGroupID(text), &r);
      shellPrintf("Solosortie: test jet %s is object %d", section, id);
      if (ini.GetBool(section, "Player", 0)) m_PlayerId = id;
      ++made;
    }
    if (ter) shellReleaseInterface("TER", &ter);
    shellReleaseInterface("OBJ", &obj);
    return made;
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
  // The player: a Testbody pilot held 400 m over the ground at the airfield's first start
  // position, heading east towards the hills. Without the object list naming Testbody there
  // is no player and the views stay where they start.
  void CreatePlayer() {
    OBJInterface* obj = nullptr;
    TERInterface* ter = nullptr;
    if (!shellGetInterface("OBJ", &obj) || !obj) return;
    shellGetInterface("TER", &ter);
    int classId = obj->objGetClassID("Testbody");
    if (classId >= 0) {
      TestbodyRecord r{};
      strCopy(r.typeName, "Box", sizeof r.typeName);
      r.kind = 1;  // a pilot: motion and a seat
      r.components = 1;
      r.stopped = 1;  // no lift: held where it is made
      // KESH_E2E_PLAYER="x,y,metres above the ground or water,heading in degrees" puts it elsewhere.
      double x = 22500.0, y = 20000.0, above = 400.0, heading = 90.0;
      if (const char* place = getenv("KESH_E2E_PLAYER")) sscanf(place, "%lf,%lf,%lf,%lf", &x, &y, &above, &heading);
      double ground = ter ? std::fmax(ter->terGetHeight(x, y), ter->terGetWaterHeight(x, y)) : 0.0;
      r.position[0] = x;
      r.position[1] = y;
      r.position[2] = std::fmax(ground, 0.0) + above;
      r.heading = float(heading * M_PI / 180);
      m_PlayerId = obj->objCreateObject(classId, obj->objGetGroupID("TestbodyGroup"), &r);
      shellPrintf("Solosortie: player object %d", m_PlayerId);
    }
    if (ter) shellReleaseInterface("TER", &ter);
    shellReleaseInterface("OBJ", &obj);
  }
  // Once frames run: where the main camera puts the horizon (the direction level with the eye
  // straight ahead) and the highest terrain straight ahead, as screen rows, and how high the eye
  // is over the ground and the water below it.
  void msnUpdate(float) override {
    if (m_HorizonLogged) return;
    GFXInterface* gfx = nullptr;
    TERInterface* ter = nullptr;
    shellGetInterface("GFX", &gfx);
    shellGetInterface("TER", &ter);
    CameraClass* camera = gfx ? gfx->gfxGetCurrentCamera() : nullptr;
    if (camera && ter && ++m_Frames >= 3) {
      m_HorizonLogged = 1;
      LogHorizon(camera, ter);
    }
    if (ter) shellReleaseInterface("TER", &ter);
    if (gfx) shellReleaseInterface("GFX", &gfx);
  }
  void LogHorizon(CameraClass* camera, TERInterface* ter) {
    PositionClass eye{};
    MatrixClass turn = MatrixClass::Identity();
    camera->GetPosition(&eye);
    camera->GetOrientation(&turn);
    double fx = turn.row[1].x, fy = turn.row[1].y, length = std::sqrt(fx * fx + fy * fy);
    if (length < 1e-3) return;
    fx /= length;
    fy /= length;
    auto rowOf = [&](double d, double z) {
      PositionClass p{eye.x + fx * d, eye.y + fy * d, z};
      VectorClass s{};
      camera->ProjectWorldPoint(&s, &p);
      return int(std::lround(s.z));
    };
    int horizon = rowOf(1e5, eye.z), top = 480;
    for (double d = 250.0; d <= 30000.0; d *= 1.25) {
      double x = eye.x + fx * d, y = eye.y + fy * d;
      top = std::min(top, rowOf(d, std::fmax(ter->terGetHeight(x, y), ter->terGetWaterHeight(x, y))));
    }
    shellPrintf("Solosortie: eye at %.0f m over ground at %.0f m and water at %.0f m; horizon row %d, terrain top row %d",
                eye.z, ter->terGetHeight(eye.x, eye.y), ter->terGetWaterHeight(eye.x, eye.y), horizon, top);
  }
  int msnGetPlayerObjectId() override { return m_PlayerId; }
  // The menu after the flight: KESH_E2E_NEXT_SCREEN, else the main menu.
  void msnGetNextScreen(char* buffer, int size) override {
    const char* next = getenv("KESH_E2E_NEXT_SCREEN");
    strCopy(buffer, next && *next ? next : "MainScreen", size);
  }

  MissionDataClass m_Data{};
  int m_TerrainSelected = 0;
  int m_PlayerId = -1;
  int m_Frames = 0, m_HorizonLogged = 0;
};

TestMissionClass g_Mission;

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("MSN", ifm);
  g_Mission.m_Data.m_Header.m_Mode = MISSION_MODE_SINGLE;
  g_Mission.SelectTerrain();
  ifm->ifmRegisterInterface("MSN", static_cast<MSNInterface*>(&g_Mission), self);
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_Shell.ifm->ifmUnregisterInterface("MSN");
  shellExit("MSN");
}
