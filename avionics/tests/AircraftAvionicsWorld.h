// The world of the avionics modules flown by a real aircraft: the real Jetbody in the real
// Entityhub flies the run tree's aircraft (the player's binding loads the avionics module by
// name through the real DLL manager, as a flight does), the real Skyworks gives the air, and
// the avionics tests' recording peers stand in for graphics, mission, texts, messages, sound,
// flight, terrain and world. The player's keys reach the aircraft through a stand-in control
// map.
#pragma once
#include <strings.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "AvionicsTestWorld.h"
#include "DescribedModel.h"
#include "RadarOnlyProbe.h"
#include "interfaces/aircraft.h"
#include "interfaces/ctl.h"
#include "interfaces/env.h"
#include "interfaces/ter.h"

// Models for the aircraft: the sample jet's as its description places the nodes, any other a
// model without nodes.
class AircraftPeerGfx : public PeerGfx {
 public:
  static constexpr int kTiira = 9001, kBare = 9002;
  DescribedModel tiira;
  NullModel bare;
  // Pictures also load from the current directory, as NAME.tga, in their file's size (the
  // shipped data's pictures, where the renderer would find them).
  bool fromDisk = false;
  int gfxLoadTexture(const char* name, int discard, int mip, int limit) override {
    int id = PeerGfx::gfxLoadTexture(name, discard, mip, limit);
    if (id != -1 || !fromDisk || !name) return id;
    std::ifstream in(std::string(name) + ".tga", std::ios::binary);
    unsigned char header[18] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return -1;
    found.push_back(name);
    return named[name] = NewId(header[12] | header[13] << 8, header[14] | header[15] << 8);
  }
  std::vector<std::string> found;  // the names found on disk
  int gfxLoadModel(const char* name, const char*, int) override {
    if (!name) return -1;
    return strcasecmp(name, "Tiira") == 0 ? kTiira : kBare;
  }
  ModelClass* gfxGetModel(int id) override { return id == kTiira ? &tiira : id == kBare ? &bare : nullptr; }
  int gfxFindModelNode(int id, const char* node) override { return id == kTiira ? tiira.FindNode(node) : -1; }
  ModelClass* gfxCreateModelInstanceEx(int id, int, const int16_t*) override { return gfxCreateModelInstance(id); }
  ModelClass* gfxCreateModelInstance(int id) override { return id == kTiira || id == kBare ? new NullModel : nullptr; }
  void gfxReleaseModelInstance(ModelClass** instance) override {
    if (!instance) return;
    delete static_cast<NullModel*>(*instance);
    *instance = nullptr;
  }
};

// The control map: every name has an id, and a press calls whoever took the id's callback
// (the object manager, for the player's commands).
class PeerCtl : public NullCTL {
 public:
  std::map<std::string, int> ids;
  std::map<int, std::pair<ControlCallback, int>> callbacks;
  int ctlGetControlId(const char* name) override {
    if (!name || !*name) return -1;
    std::string key = name;
    for (char& c : key) c = char(toupper(static_cast<unsigned char>(c)));
    auto it = ids.find(key);
    if (it != ids.end()) return it->second;
    const int id = int(ids.size()) + 1;
    ids[key] = id;
    return id;
  }
  void ctlSetCallbackById(int id, ControlCallback callback, int user) override { callbacks[id] = {callback, user}; }
  // 0 when no one listens to the control.
  int Press(const std::string& name) {
    auto it = ids.find(name);
    if (it == ids.end()) return 0;
    auto c = callbacks.find(it->second);
    if (c == callbacks.end() || !c->second.first) return 0;
    c->second.first(it->second, 1, c->second.second);
    return 1;
  }
};

class AircraftAvionicsWorld : public ::testing::Test, public AvionicsPeers {
 protected:
  // Options.ini's [GameplayOptions] Avionics.
  int avionicsOption = 0;
  // The flight directory holds the simplified avionics' data: the test's own folder (a test
  // writes its SensorliteData.ini there) or, empty, the run tree's Flight folder.
  bool ownFlightFolder = true;
  // The object folder: the run tree's, or a copy of its list and aircraft with the Kestrel's
  // avionics data replaced by this text when it is not empty.
  std::string objects = KESH_RUN_DIR "/Objects";
  std::string kestrelAvionics;
  // Replacements in the copy's Jetbody.ini (what, with).
  std::vector<std::pair<std::string, std::string>> listEdits;
  // The radar-only module registers its probe ("ROP") when the player binds it.
  bool avionicsProbe = false;
  // The real Landscape on the sample terrain in place of the terrain peer.
  bool realTerrain = false;

  void SetUp() override { Start(); }
  void TearDown() override { Stop(); }

  void Start() {
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    started = true;
    dir = testMakeTempDir("aircraftavionics");
    ASSERT_FALSE(dir.empty());
    std::string error;
    ASSERT_TRUE(gfx.tiira.Load(KESH_DATA_DIR "/Objects/Aircraft/Tiira/Tiira.model", &error)) << error;
    Write("Options.ini", "[GameplayOptions]\r\nAvionics=" + std::to_string(avionicsOption) +
                             "\r\nFlightModel=2\r\nCollision=0\r\nFuelUsage=0\r\nLanding=0\r\nBlackout=0\r\n");
    ASSERT_NE(nullptr, core.options.optLoadOptionIniFile((dir + "/Options.ini").c_str()));
    if (!kestrelAvionics.empty() || !listEdits.empty()) {
      namespace fs = std::filesystem;
      const std::string to = dir + "/Objects";
      fs::create_directories(to + "/Aircraft");
      std::ifstream in(KESH_RUN_DIR "/Objects/Jetbody.ini", std::ios::binary);
      std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (const auto& [what, with] : listEdits) {
        const size_t at = list.find(what);
        ASSERT_NE(std::string::npos, at) << what;
        list.replace(at, what.size(), with);
      }
      Write("Objects/Jetbody.ini", list);
      for (const char* type : {"Tiira", "Kestrel"})
        fs::copy(std::string(KESH_RUN_DIR "/Objects/Aircraft/") + type, to + "/Aircraft/" + type,
                 fs::copy_options::recursive);
      if (!kestrelAvionics.empty()) Write("Objects/Aircraft/Kestrel/KestrelAvionics.ini", kestrelAvionics);
      objects = to;
    }
    txt.file = "avionics60.str";
    txt.texts = {{1, "AIR"}, {5, "GROUND"}, {7, "Radar: %s"}, {8, "Radar off"}, {9, "Range %d NM"}};
    flt.directory = ownFlightFolder ? dir : std::string(KESH_RUN_DIR "/Flight");
    ASSERT_TRUE(RegisterPeers(core, &gfx, !realTerrain));
    Register("CTL", static_cast<CTLInterface*>(&ctl));

    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    if (realTerrain) {
      ASSERT_EQ(1, core.dll.dllLoadLibrary("Landscape.dll"));
      landscapeLoaded = true;
      landscape = coreGet<TERInterface>(core, "TER");
      ASSERT_NE(nullptr, landscape);
      landscape->terSetDirectory(KESH_RUN_DIR "/Terrain");
      landscape->terStart();
      ASSERT_EQ(1, landscape->terSelectTerrain("Harjuranta"));
    }
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Skyworks.dll"));
    skyLoaded = true;
    env = coreGet<ENVInterface>(core, "ENV");
    ASSERT_NE(nullptr, env);
    ASSERT_EQ(1, env->envLoadEnvironment(KESH_RUN_DIR "/Flight/Skyworks.ini"));
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Entityhub.dll"));
    hubLoaded = true;
    obj = coreGet<OBJInterface>(core, "OBJ");
    ASSERT_NE(nullptr, obj);
    // Testjets stage what no aircraft of the list can do.
    Write("ObjectList.ini", std::string("[ObjectList]\r\nModule000=Jetbody.dll\r\nModule001=") + KESH_TEST_MODULE_DIR +
                                "/Testjet.so\r\nGroup000=AircraftGroup\r\nGroup001=LandunitGroup\r\n");
    obj->objSetDirectory(objects.c_str());
    obj->objLoadObjectList((dir + "/ObjectList.ini").c_str());
    ASSERT_GE(obj->objGetClassID("Jetbody"), 0) << "Jetbody did not load";
    jets = coreGet<TestjetProbeInterface>(core, "TJP");
    ASSERT_NE(nullptr, jets) << "Testjet did not load";
    obj->objBeginFlight();
    inFlight = true;
    aircraftGroup = obj->objGetGroupID("AircraftGroup");
    groundGroup = obj->objGetGroupID("LandunitGroup");
    air = obj->objGetNamedValue("AIR");
    ground = obj->objGetNamedValue("GROUND");
    targetable = obj->objGetNamedValue("TARGETABLE");
    detected = obj->objGetNamedValue("DETECTED");
  }

  void Stop() {
    if (!started) return;
    started = false;
    if (probe) coreRelease(core, "ROP", &probe);
    if (avn) {
      if (directModule) avn->avnUnload();
      coreRelease(core, "AVN", &avn);
    }
    if (directModule) core.dll.dllFreeLibrary(directModule);
    if (jets) coreRelease(core, "TJP", &jets);
    if (obj) {
      if (inFlight) obj->objEndFlight();
      obj->objUnload();
      coreRelease(core, "OBJ", &obj);
    }
    if (hubLoaded) core.dll.dllFreeLibrary("Entityhub.dll");
    if (env) {
      env->envUnloadEnvironment();
      coreRelease(core, "ENV", &env);
    }
    if (skyLoaded) core.dll.dllFreeLibrary("Skyworks.dll");
    if (landscape) {
      landscape->terUnload();
      coreRelease(core, "TER", &landscape);
    }
    if (landscapeLoaded) core.dll.dllFreeLibrary("Landscape.dll");
    core.interfaces.ifmUnregisterInterface("CTL");
    UnregisterPeers(core);
    coreShutdown(core);
  }

  template <class T>
  void Register(const char* tag, T* peer) {
    ASSERT_EQ(1, core.interfaces.ifmRegisterInterface(tag, peer, nullptr)) << tag;
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }

  // An aircraft of the list at (x, y, z) metres flying level along the heading (degrees);
  // the player's takes the player's controls, and with them the avionics.
  int Aircraft(double x, double y, double z, float headingDeg, const char* type = "Tiira", bool player = false,
               int group = -1, int flags = -1, float speed = 200.0f, bool groundStart = false) {
    AircraftCreationRecord r{};
    std::snprintf(r.typeName, sizeof r.typeName, "%s", type);
    r.typeIndex = -1;
    r.position[0] = x;
    r.position[1] = y;
    r.position[2] = z;
    r.heading = headingDeg * kDeg;
    r.forwardSpeed = speed;
    r.groundStart = groundStart ? 1 : 0;
    r.flags = flags != -1 ? flags : air | targetable;
    r.fuelPercent = 100;
    r.ammoPercent = 100;
    const int id = obj->objCreateObject(obj->objGetClassID("Jetbody"), group != -1 ? group : aircraftGroup, &r);
    if (id != -1 && player) {
      if (avionicsProbe) setenv("KESH_AVN_PROBE", "1", 1);
      obj->objSetPlayerObjectID(id);
      obj->objSetPlayerControl(1);
      unsetenv("KESH_AVN_PROBE");
      void* p = nullptr;
      core.interfaces.ifmGetInterface("AVN", &p);
      avn = static_cast<AVNInterface*>(p);
      if (avionicsProbe) {
        p = nullptr;
        core.interfaces.ifmGetInterface("ROP", &p);
        probe = static_cast<RadarOnlyProbeInterface*>(p);
      }
    }
    return id;
  }
  // A Testjet at (x, y, z) metres, heading north, still: a test moves it by its script.
  int Testjet(double x, double y, double z, int group = -1) {
    TestjetRecord r = testjetRecord(x, y, z, 0.0f, group == -1 ? air | targetable : ground | targetable);
    return obj->objCreateObject(obj->objGetClassID("Testjet"), group == -1 ? aircraftGroup : group, &r);
  }
  // The module loaded by name without an aircraft's binding, its data loaded from the test's
  // folder; the test attaches and updates it.
  void LoadDirect(const char* module, const std::string& data, const char* hud = nullptr) {
    directModule = module;
    if (avionicsProbe) setenv("KESH_AVN_PROBE", "1", 1);
    const int loaded = core.dll.dllLoadLibrary(module);
    unsetenv("KESH_AVN_PROBE");
    ASSERT_EQ(1, loaded);
    avn = coreGet<AVNInterface>(core, "AVN");
    ASSERT_NE(nullptr, avn);
    if (avionicsProbe) probe = coreGet<RadarOnlyProbeInterface>(core, "ROP");
    Write("Direct.ini", data);
    avn->avnLoad((dir + "/Direct.ini").c_str(), hud);
  }

  // The player's Tiira at the origin, 3000 m up, heading north.
  int Player(const char* type = "Tiira") { return playerId = Aircraft(0, 0, 3000, 0, type, true); }

  // The objects' step (the player's avionics update inside it) and, as a drawn frame does,
  // the radar's drawing.
  void Step(int frames = 1, float dt = 1.0f / 50.0f) {
    for (int i = 0; i < frames; ++i) {
      obj->objUpdateObjects(dt);
      if (avn && draw) avn->avnDrawRadar();
    }
  }
  void Command(AvnCommand c) {
    if (avn) avn->avnHandleCommand(static_cast<int>(c));
  }
  // The aircraft's own target, as its target keys or the mission give it.
  void OwnTarget(int aircraft, int target) {
    void* p = nullptr;
    obj->objGetObjectInterface(aircraft, OBJECT_KIND_ORDERS, &p);
    ASSERT_NE(nullptr, p);
    static_cast<ObjectOrdersClass*>(p)->AssignTarget(target);
  }
  void Place(int id, double x, double y, double z) {
    void* p = nullptr;
    obj->objGetObjectInterface(id, OBJECT_KIND_MOTION, &p);
    ASSERT_NE(nullptr, p);
    PositionClass at{x, y, z};
    static_cast<ObjectMotionClass*>(p)->SetPosition(&at);
  }
  PositionClass Where(int id) {
    void* p = nullptr;
    PositionClass at{0, 0, 0};
    obj->objGetObjectInterface(id, OBJECT_KIND_MOTION, &p);
    if (p) static_cast<ObjectMotionClass*>(p)->GetPosition(&at);
    return at;
  }
  int Flags(int id) {
    BaseObjectClass* o = obj->objGetObject(id);
    return o ? o->GetFlags() : 0;
  }

  CoreServices core;
  DebugCapture capture;
  std::string dir;
  AircraftPeerGfx gfx;
  PeerCtl ctl;
  ENVInterface* env = nullptr;
  OBJInterface* obj = nullptr;
  AVNInterface* avn = nullptr;
  TestjetProbeInterface* jets = nullptr;
  RadarOnlyProbeInterface* probe = nullptr;
  const char* directModule = nullptr;
  int playerId = -1;
  bool draw = true;
  int aircraftGroup = -1, groundGroup = -1, air = 0, ground = 0, targetable = 0, detected = 0;
  TERInterface* landscape = nullptr;
  bool started = false, skyLoaded = false, hubLoaded = false, inFlight = false, landscapeLoaded = false;
};
