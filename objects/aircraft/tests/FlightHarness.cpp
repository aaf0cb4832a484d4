#include "FlightHarness.h"

#include <cstring>

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <filesystem>

#include "CoreAccess.h"
#include "JetbodyClass.h"
#include "DescribedModel.h"
#include "NullFakes.h"
#include "NullModel.h"
#include "interfaces/ctl.h"
#include "interfaces/env.h"
#include "interfaces/gfx.h"
#include "interfaces/ter.h"
#include "interfaces/wld.h"

// Length of the world velocity, climb or sink included; the airspeed field is a separate figure
// that the aircraft reports itself.
float AircraftSample::speed() const { return velocity.Length(); }

// ---- the stand-in graphics engine -------------------------------------------------------------

// A model instance that counts the times it is queued for drawing.
class HarnessInstance final : public NullModel {
 public:
  explicit HarnessInstance(int* drawn) : m_Drawn(drawn) {}
  void AddToSceneWithTransform(const VectorClass*, const MatrixClass*, int) override { ++*m_Drawn; }

 private:
  // Points to the counter in HarnessGraphics, which all instances share, so the count stays when
  // an instance is released. The graphics object must outlive its instances.
  int* m_Drawn;
};

// The sample jet's model is the described one; any other aircraft a model without nodes.
class HarnessGraphics final : public NullGFX {
 public:
  static constexpr int kModelId = 7, kBareModelId = 8;
  DescribedModel model;
  NullModel bare;
  int instancesDrawn = 0;

  // The first name alone decides, whatever its case; a null name is refused with -1, and any other
  // unknown name gets the bare model instead of an error.
  int gfxLoadModel(const char* name, const char*, int) override {
    if (!name) return -1;
    return strcasecmp(name, "Tiira") == 0 ? kModelId : kBareModelId;
  }
  // Both models are members of this class, so the caller borrows them and must not delete them; an
  // id not given out by gfxLoadModel gets null.
  ModelClass* gfxGetModel(int id) override { return id == kModelId ? &model : (id == kBareModelId ? &bare : nullptr); }
  int gfxFindModelNode(int id, const char* node) override { return id == kModelId ? model.FindNode(node) : -1; }
  ModelClass* gfxCreateModelInstanceEx(int id, int, const int16_t*) override { return gfxCreateModelInstance(id); }
  ModelClass* gfxCreateModelInstance(int id) override {
    return id == kModelId || id == kBareModelId ? new HarnessInstance(&instancesDrawn) : nullptr;
  }
  void gfxReleaseModelInstance(ModelClass** instance) override {
    if (!instance) return;
    // The cast holds because gfxCreateModelInstance makes nothing but HarnessInstance objects.
    // Clearing the caller's pointer afterwards makes a second release harmless, as deleting null
    // does nothing.
    delete static_cast<HarnessInstance*>(*instance);
    *instance = nullptr;
  }
};

// ---- the stand-in control map ---------------------------------------------------------------------

class HarnessControls final : public NullCTL {
 public:
  HarnessInputs inputs;
  // The id is the name's place in the table counted from 1, so YAW_CONTROL, third in the list,
  // answers 3. The cases of ctlGetAxisValue and the 5 in ctlIsControlDown rely on this order; a
  // new name also needs the loop's limit raised.
  int ctlGetControlId(const char* name) override {
    static const char* const kNames[] = {"PITCH_CONTROL", "ROLL_CONTROL", "YAW_CONTROL", "THROTTLE_CONTROL",
                                         "WEAPON_RELEASE"};
    for (int i = 0; i < 5; ++i)
      if (name && strcasecmp(name, kNames[i]) == 0) return i + 1;
    return -1;
  }
  // Axes are answered in thousandths: a pitch input of 0.5 reads as 500. Nothing is clamped here,
  // so a test must keep its inputs in range itself.
  float ctlGetAxisValue(int id) override {
    switch (id) {
      case 1: return inputs.pitch * 1000.0f;
      case 2: return inputs.roll * 1000.0f;
      case 3: return inputs.yaw * 1000.0f;
      case 4: return inputs.throttle * 1000.0f;
      default: return 0.0f;
    }
  }
  int ctlIsControlDown(int id) override { return id == 5 && inputs.release ? 1 : 0; }
};

// ---- the harness ------------------------------------------------------------------------------------

FlightHarness::FlightHarness() : m_Gfx(new HarnessGraphics), m_Ctl(new HarnessControls) {}

// The sink is a plain function, so the harness travels as the user pointer given to SetSink.
void FlightHarness::DebugSink(void* user, const char* text) { static_cast<FlightHarness*>(user)->m_Debug.emplace_back(text); }

std::string FlightHarness::Logged(const std::string& text) const {
  for (const std::string& line : m_Debug)
    if (line.find(text) != std::string::npos) return line;
  return "";
}

// Each failing return uses the comma operator: it stores the reason in m_Error, then yields false.
// What was set up until then stays for the destructor to undo.
bool FlightHarness::Start(const HarnessOptions& o) {
  m_Core.debug.SetSink(&FlightHarness::DebugSink, this);
  if (!coreInit(m_Core)) return m_Error = "the core services did not start", false;
  m_CoreUp = true;
  m_Core.random.rndSetSeed(o.seed);
  // The replacement goes in before the first module loads, so that no module can have picked up
  // the core's generator.
  if (o.rnd) {
    m_Core.interfaces.ifmUnregisterInterface("RND");
    m_Core.interfaces.ifmRegisterInterface("RND", o.rnd, nullptr);
  }
  std::string error;
  if (!m_Gfx->model.Load(KESH_DATA_DIR "/Objects/Aircraft/Tiira/Tiira.model", &error)) return m_Error = error, false;

  // The unnamed stream closes at the end of the statement, so the file is complete before it is
  // loaded below. gameplayOptions comes straight after the Landing line and still falls under
  // [GameplayOptions]; extraOptions comes last because it may open sections of its own.
  std::ofstream(m_Dir.File("Options.ini"), std::ios::binary)
      << "[GameplayOptions]\r\nFlightModel=" << o.flightModel << "\r\nFuelUsage=" << o.fuelUsage
      << "\r\nBlackout=" << o.blackout << "\r\nCollision=" << o.collision << "\r\nLanding=" << o.landing << "\r\n"
      << o.gameplayOptions << o.extraOptions;
  m_Core.options.optLoadOptionIniFile(m_Dir.File("Options.ini").c_str());
  m_Core.interfaces.ifmRegisterInterface("GFX", static_cast<GFXInterface*>(m_Gfx.get()), nullptr);
  m_Core.interfaces.ifmRegisterInterface("CTL", static_cast<CTLInterface*>(m_Ctl.get()), nullptr);
  for (const auto& [tag, iface] : o.interfaces) {
    m_Core.interfaces.ifmRegisterInterface(tag.c_str(), iface, nullptr);
    // Remembered so that the destructor withdraws these tags and no others.
    m_Registered.push_back(tag);
  }

  m_Core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  // A name enters m_Loaded only once its module has loaded, so the destructor never frees one that
  // failed.
  auto load = [&](const char* name) {
    if (m_Core.dll.dllLoadLibrary(name) != 1) return m_Error = std::string("module ") + name + " did not load", false;
    m_Loaded.emplace_back(name);
    return true;
  };
  if (!load("Landscape.dll")) return false;
  m_Ter = coreGet<TERInterface>(m_Core, "TER");
  m_Ter->terSetDirectory(KESH_RUN_DIR "/Terrain");
  m_Ter->terStart();
  const int terrain = m_Ter->terFindTerrain("HARJURANTA");
  // The index is tested first, so a missing terrain is never asked for its name.
  if (terrain < 0 || !m_Ter->terSelectTerrain(m_Ter->terGetTerrainName(terrain))) return m_Error = "no sample terrain", false;
  if (!load("Skyworks.dll")) return false;
  m_Env = coreGet<ENVInterface>(m_Core, "ENV");
  if (!m_Env->envLoadEnvironment(KESH_RUN_DIR "/Flight/Skyworks.ini")) return m_Error = "no sample environment", false;
  if (!load("Globe.dll")) return false;
  m_Wld = coreGet<WLDInterface>(m_Core, "WLD");
  m_Wld->wldSetWorldBounds(0.0f, 20000.0f, 0.0f);
  m_Wld->wldCreateGrid(16, 16, 64);
  if (!load("Entityhub.dll")) return false;
  m_Obj = coreGet<OBJInterface>(m_Core, "OBJ");
  {
    // The braces around this part close the file before objLoadObjectList reads it.
    std::ofstream list(m_Dir.File("ObjectList.ini"), std::ios::binary);
    list << "[ObjectList]\r\nModule000=Jetbody.dll\r\n"
         << (o.weapons ? "Module001=Rocketunit.dll\r\nModule002=Gunround.dll\r\nModule003=Artyround.dll\r\n"
                         "Group000=AircraftGroup\r\nGroup001=MissileGroup\r\nGroup002=BulletGroup\r\nGroup003=ShellGroup\r\n"
                       : "");
    // Next free module number: Module000 is Jetbody and the weapons take 001 to 003, so further
    // modules start at 004 with weapons and at 001 without.
    int n = o.weapons ? 4 : 1;
    for (const std::string& m : o.modules) {
      char key[32];
      std::snprintf(key, sizeof key, "Module%03d", n++);
      list << key << "=" << m << "\r\n";
    }
    for (const std::string& m : o.testModules) {
      // Pads to three digits by adding 1000 and cutting the first digit: with n at 4, 1004 becomes
      // "004". This holds while n stays below 1000.
      const std::string key = std::to_string(1000 + n++).substr(1);
      list << "Module" << key << "=" << KESH_TEST_MODULE_DIR << "/" << m << ".so\r\n";
    }
  }
  std::string objects = KESH_RUN_DIR "/Objects";
  // Further aircraft are written into a copy of the objects folder, so the run tree itself is
  // never changed; without any, the run tree is used directly.
  if (!o.extraAircraft.empty()) {
    namespace fs = std::filesystem;
    objects = m_Dir.File("Objects");
    fs::create_directories(objects + "/Aircraft");
    fs::copy_file(KESH_RUN_DIR "/Objects/Jetbody.ini", objects + "/Jetbody.ini");
    fs::copy(KESH_RUN_DIR "/Objects/Aircraft/Tiira", objects + "/Aircraft/Tiira", fs::copy_options::recursive);
    if (o.weapons) {
      for (const char* ini : {"Rocketunit.ini", "Gunround.ini", "Artyround.ini"})
        if (fs::exists(std::string(KESH_RUN_DIR "/Objects/") + ini))
          fs::copy_file(std::string(KESH_RUN_DIR "/Objects/") + ini, objects + "/" + ini);
      fs::copy(KESH_RUN_DIR "/Objects/Weapons", objects + "/Weapons", fs::copy_options::recursive);
    }
    for (const HarnessAircraft& a : o.extraAircraft) {
      fs::create_directories(objects + "/Aircraft/" + a.folder);
      // The ini carries the folder's name. Its cockpit line is written under the same condition as
      // Cockpit.ini below, so it never names a file that was not made.
      std::ofstream(objects + "/Aircraft/" + a.folder + "/" + a.folder + ".INI", std::ios::binary)
          << "[AircraftData]\r\nAircraftDataFile=Data.ini\r\n"
          << (o.cockpits.count(a.folder) ? "CockpitDataFile=Cockpit.ini\r\n" : "");
      if (o.cockpits.count(a.folder))
        std::ofstream(objects + "/Aircraft/" + a.folder + "/Cockpit.ini", std::ios::binary) << o.cockpits.at(a.folder);
      std::ofstream(objects + "/Aircraft/" + a.folder + "/Data.ini", std::ios::binary) << a.data;
    }
  }
  m_Obj->objSetDirectory(objects.c_str());
  m_Obj->objLoadObjectList(m_Dir.File("ObjectList.ini").c_str());
  if (m_Obj->objGetClassID("Jetbody") < 0) return m_Error = "the object manager lists no Jetbody", false;
  m_Obj->objBeginFlight();
  // Set only once the flight has begun, so the destructor does not end one that never started.
  m_InFlight = true;
  return true;
}

// Each block checks its own pointer, so this works from whatever point Start reached. The objects
// go first, while the world, environment and terrain they flew in still exist, and each interface
// is released before its module is freed.
FlightHarness::~FlightHarness() {
  if (m_Obj) {
    if (m_InFlight) m_Obj->objEndFlight();
    m_Obj->objUnload();
    coreRelease(m_Core, "OBJ", &m_Obj);
  }
  if (m_Wld) {
    m_Wld->wldDestroyGrid();
    coreRelease(m_Core, "WLD", &m_Wld);
  }
  if (m_Env) {
    m_Env->envUnloadEnvironment();
    coreRelease(m_Core, "ENV", &m_Env);
  }
  if (m_Ter) {
    m_Ter->terUnload();
    coreRelease(m_Core, "TER", &m_Ter);
  }
  // Last loaded, first freed, so a module goes before those that were loaded ahead of it.
  for (auto it = m_Loaded.rbegin(); it != m_Loaded.rend(); ++it) m_Core.dll.dllFreeLibrary(it->c_str());
  if (m_CoreUp) {
    for (const std::string& tag : m_Registered) m_Core.interfaces.ifmUnregisterInterface(tag.c_str());
    m_Core.interfaces.ifmUnregisterInterface("CTL");
    m_Core.interfaces.ifmUnregisterInterface("GFX");
    coreShutdown(m_Core);
  }
}

int FlightHarness::AddAircraft(double x, double y, double z, float heading, float speed, bool groundStart, bool player,
                               int fuelPercent, const char* type, const uint8_t* loadout) {
  // Starts zeroed, so a call without a loadout passes one of all zeros. A loadout that is given
  // must be at least as long as the record's field, because that many bytes are copied.
  AircraftCreationRecord r{};
  std::snprintf(r.typeName, sizeof r.typeName, "%s", type);
  r.typeIndex = -1;
  r.position[0] = x;
  r.position[1] = y;
  r.position[2] = z;
  r.heading = heading;
  r.forwardSpeed = speed;
  r.flags = m_Obj->objGetNamedValue("AIR");
  r.groundStart = groundStart ? 1 : 0;
  r.fuelPercent = int16_t(fuelPercent);
  r.ammoPercent = 100;
  if (loadout) std::memcpy(r.loadout, loadout, sizeof r.loadout);
  const int id = m_Obj->objCreateObject(m_Obj->objGetClassID("Jetbody"), m_Obj->objGetGroupID("AircraftGroup"), &r);
  // Only an aircraft that was really created becomes the player's; when several are added as
  // player, the last one holds the control.
  if (id != -1 && player) {
    m_Obj->objSetPlayerObjectID(id);
    m_Obj->objSetPlayerControl(1);
  }
  return id;
}

void FlightHarness::Step(int steps) {
  for (int i = 0; i < steps; ++i) {
    // As the flight's sub-step: the objects, then the world (collisions between objects, blasts).
    m_Obj->objUpdateObjects(m_Dt);
    m_Wld->wldUpdate(m_Dt);
    m_Time += m_Dt;
  }
}

HarnessInputs& FlightHarness::Inputs() { return m_Ctl->inputs; }

int FlightHarness::InstancesDrawn() const { return m_Gfx->instancesDrawn; }

BaseObjectClass* FlightHarness::Object(int id) const { return m_Obj ? m_Obj->objGetObject(id) : nullptr; }

// The cast is unchecked: the id must belong to a Jetbody object. An unknown object's null passes
// through as null.
JetbodyClass* FlightHarness::Aircraft(int id) const { return static_cast<JetbodyClass*>(Object(id)); }

// Answers 0 when the object gives no info interface, which a caller cannot tell from a real 0.
// Unlike Object, it uses m_Obj without a check, so it needs a started harness.
float FlightHarness::Value(int id, int valueId) const {
  void* info = nullptr;
  m_Obj->objGetObjectInterface(id, OBJECT_KIND_INFO, &info);
  return info ? static_cast<ObjectInfoClass*>(info)->GetValue(valueId) : 0.0f;
}

int FlightHarness::State(int id, int stateId) const {
  void* info = nullptr;
  m_Obj->objGetObjectInterface(id, OBJECT_KIND_INFO, &info);
  return info ? static_cast<ObjectInfoClass*>(info)->GetState(stateId) : 0;
}

AircraftSample FlightHarness::Sample(int id) const {
  AircraftSample s{};
  s.time = m_Time;
  // Both start as null so that the checks below can tell whether the interface was given; if not,
  // its fields keep their initial values.
  void* motion = nullptr;
  void* dynamics = nullptr;
  m_Obj->objGetObjectInterface(id, OBJECT_KIND_MOTION, &motion);
  m_Obj->objGetObjectInterface(id, OBJECT_KIND_DYNAMICS, &dynamics);
  if (motion) {
    auto* m = static_cast<ObjectMotionClass*>(motion);
    m->GetPosition(&s.position);
    m->GetVelocity(&s.velocity);
    m->GetAngles(&s.angles);
  }
  if (dynamics) {
    auto* d = static_cast<ObjectDynamicsClass*>(dynamics);
    d->GetBodyVelocity(&s.bodyVelocity);
    d->GetAngularVelocity(&s.rates);
  }
  s.alpha = Value(id, ACFT_VALUE_ALPHA);
  s.beta = Value(id, ACFT_VALUE_SIDESLIP);
  s.loadFactor = Value(id, ACFT_VALUE_LOAD_FACTOR);
  s.mass = Value(id, ACFT_VALUE_MASS);
  s.stall = Value(id, ACFT_VALUE_STALL);
  s.airspeed = Value(id, ACFT_VALUE_AIRSPEED);
  s.heightAboveGround = Value(id, ACFT_VALUE_HEIGHT_ABOVE_GROUND);
  s.fuel = Value(id, ACFT_VALUE_FUEL);
  s.inertiaX = Value(id, ACFT_VALUE_INERTIA_X);
  return s;
}
