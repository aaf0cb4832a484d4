// A flight for the weapon modules: the real Entityhub, Globe, Landscape (the sample terrain)
// and Skyworks (the sample environment), loaded by name through the real DLL manager; the
// weapon modules and Testbody loaded by the object manager from an object list of the test's
// own folder, which holds copies of the sample module files the test may replace. The mission
// manager, network, avionics, particles and sound are recording fakes in the test process.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "MeshData.h"
#include "NullCamera.h"
#include "NullFakes.h"
#include "NullMesh.h"
#include "Os.h"
#include "PositionClass.h"
#include "TestTemp.h"
#include "TestbodyProbe.h"
#include "core/CoreServices.h"
#include "interfaces/obj.h"
#include "interfaces/weapons.h"

namespace weapontest {

// Events, blasts and target damage as the mission manager is told them; no mission targets.
class FakeMSN : public NullMSN {
 public:
  int multiplayer = 0;  // the objects hold NET only in a multiplayer mission
  int msnIsMultiplayer() override { return multiplayer; }
  int msnFindTargetHitOnSegment(const PositionClass*, const PositionClass*, PositionClass*) override { return -1; }
  int msnFindTargetOnSegment(const PositionClass*, const PositionClass*) override { return -1; }
  int msnFindTargetAt(const PositionClass*, int) override { return -1; }
  int msnGetPlayerObjectId() override { return playerId; }
  int msnAddEventLogEntry(const MissionEventRecord* r) override {
    events.push_back(*r);
    return static_cast<int>(events.size()) - 1;
  }
  int msnGetRelationById(int, int) override { return relation; }
  // The side bits of every object's enemies (0: nobody's enemy is anybody).
  int msnGetObjectOpposingSide(BaseObjectClass*) override { return opposingSide; }
  void msnUpdateEventLogEntry(int index, const MissionEventRecord* r) override { updates.push_back({index, *r}); }
  int msnGetTargetPosition(int target, PositionClass* out) override {
    auto it = targets.find(target);
    if (it == targets.end()) return 0;
    *out = it->second;
    return 1;
  }
  void msnApplyBlastDamage(int, const PositionClass* c, float damage, float r2, int attacker, int weapon,
                           int kind) override {
    blasts.push_back({*c, damage, r2, attacker, weapon, kind});
  }
  void msnDamageTarget(int target, float amount, int attacker, int weapon) override {
    damaged.push_back({target, amount, attacker, weapon});
  }
  int Count(int kind) const {
    int n = 0;
    for (const MissionEventRecord& e : events) n += e.kind == kind;
    return n;
  }
  struct Blast {
    PositionClass centre;
    float damage, radiusSquared;
    int attacker, weapon, kind;
  };
  struct Damage {
    int target;
    float amount;
    int attacker, weapon;
  };
  struct Update {
    int index;
    MissionEventRecord record;
  };
  int playerId = -1;
  int relation = 0;
  int opposingSide = 0;
  std::vector<Update> updates;
  std::map<int, PositionClass> targets;
  std::vector<MissionEventRecord> events;
  std::vector<Blast> blasts;
  std::vector<Damage> damaged;
};

class FakeNET final : public NullNET {
 public:
  int netIsPlayerObject(int id) override { return playerObjects.count(id) ? 1 : 0; }
  void netSendObjectMessage(int id, int code, int length, const void* data) override {
    sent.push_back({id, code, std::vector<uint8_t>(static_cast<const uint8_t*>(data),
                                                   static_cast<const uint8_t*>(data) + length)});
  }
  int netGetObjectOwner(int id, NetObjectOwner* out) override {
    auto it = owners.find(id);
    if (it == owners.end()) return 0;
    *out = it->second;
    return 1;
  }
  int netGetLocalPlayerId() override { return 1; }
  int netGetLocalObjectId(const NetObjectOwner* o) override {
    auto it = o ? locals.find({o->ownerId, o->ownerObjectId}) : locals.end();
    return it == locals.end() ? -1 : it->second;
  }
  struct Message {
    int id, code;
    std::vector<uint8_t> data;
  };
  std::map<int, int> playerObjects;
  std::map<int, NetObjectOwner> owners;
  std::map<std::pair<int, int>, int> locals;  // a peer's (owner, object) as a local id
  std::vector<Message> sent;
};

class FakeAVN final : public NullAVN {
 public:
  int avnGetRadarMode() override { return radarMode; }
  int avnGetLockedTargetID() override { return lockedTarget; }
  int radarMode = 0;
  int lockedTarget = -1;
};

// Every name an id of its own; what was started, where.
class FakePTS final : public NullPTS {
 public:
  int ptsGetEffectId(const char* name) override { return Id(name); }
  int ptsGetEmitterId(const char* name) override { return Id(name); }
  void ptsCreateEffect(int* handle, int id, const ParticleEffectParams* p, float) override {
    effects.push_back({id, {p->position[0], p->position[1], p->position[2]}});
    if (handle && *handle == -1) *handle = ++m_Handles;
  }
  void ptsUpdateEmitter(int* handle, int id, const ParticleEffectParams* p, float) override {
    emitters.push_back({id, {p->position[0], p->position[1], p->position[2]}});
    if (handle && *handle == -1) *handle = ++m_Handles;
  }
  int Id(const char* name) {
    if (!name || !*name) return -1;
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int>(i);
    names.push_back(name);
    return static_cast<int>(names.size()) - 1;
  }
  // How often the named effect started.
  int Started(const char* name) const {
    int n = 0;
    for (const auto& e : effects) n += e.id >= 0 && e.id < static_cast<int>(names.size()) && names[e.id] == name;
    return n;
  }
  struct Effect {
    int id;
    PositionClass at;
  };
  std::vector<std::string> names;
  std::vector<Effect> effects, emitters;

 private:
  int m_Handles = 0;
};

class FakeSND final : public NullSND {
 public:
  int sndFindSound(const char* name) override { return name && *name ? 1 : -1; }
  int sndLoadSound(int* handle, const char* name, int) override { return *handle = 2; }
  int sndPlaySound3D(int* channel, int sound, const void*, int) override {
    played.push_back(sound);
    return channel ? *channel = 1 : 1;
  }
  std::vector<int> played;
};

// A mesh that keeps its arrays and counts what reaches the scene.
class FakeMesh final : public NullMesh {
 public:
  FakeMesh(int vertices, int indices, int format) {
    data.vertexFormat = static_cast<int16_t>(format);
    data.vertices = new float[static_cast<size_t>(vertices) * 12]();
    data.indices = new uint16_t[static_cast<size_t>(indices)]();
    data.vertexCount = static_cast<int16_t>(vertices);
    data.indexCount = static_cast<int16_t>(indices);
  }
  ~FakeMesh() override {
    delete[] static_cast<float*>(data.vertices);
    delete[] data.indices;
  }
  void AddToScene() override {
    ++scenes;
    lastVertices = data.vertexCount;
  }
  int scenes = 0, lastVertices = 0;
};

// A camera that places points relative to its position.
class FakeCamera final : public NullCamera {
 public:
  VectorClass* GetRelativePosition(VectorClass* out, const PositionClass* w) override {
    *out = {float(w->x - position.x), float(w->y - position.y), float(w->z - position.z)};
    return out;
  }
};

// Meshes and the current camera; no models, no lights.
class FakeGFX : public NullGFX {
 public:
  FakeGFX() {
    camera.position = {0, 0, 0};
    camera.orientation = MatrixClass::Identity();
  }
  ~FakeGFX() {
    for (FakeMesh* m : meshes) delete m;
  }
  MeshClass* gfxCreateMesh(int vertices, int indices, int format) override {
    meshes.push_back(new FakeMesh(vertices, indices, format));
    return meshes.back();
  }
  void gfxReleaseMesh(MeshClass** mesh) override { *mesh = nullptr; }
  int gfxLoadModel(const char*, const char*, int) override { return -1; }
  CameraClass* gfxGetCurrentCamera() override { return &camera; }
  FakeCamera camera;
  std::vector<FakeMesh*> meshes;
};

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class WeaponWorld {
 public:
  WeaponWorld() : m_Dir("weapons") {
    capture.Attach(core.debug);
    EXPECT_EQ(1, coreInit(core));
    namespace fs = std::filesystem;
    // The sample module files and lists; a test replaces what it needs before Start.
    for (const char* name : {"Rocketunit.ini", "Gunround.ini", "Fragmentunit.ini", "Artyround.ini", "Decoyunit.ini",
                             "Hulkunit.ini"})
      if (fs::exists(std::string(KESH_RUN_DIR "/Objects/") + name))
        Write(name, readText(std::string(KESH_RUN_DIR "/Objects/") + name));
    fs::create_directories(m_Dir.File("Weapons"));
    for (const char* name : {"Weapons.lst", "Guns.lst", "Ballistic.lst"})
      Write(std::string("Weapons/") + name, readText(std::string(KESH_RUN_DIR "/Objects/Weapons/") + name));
  }
  ~WeaponWorld() { Stop(); }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(m_Dir.File(name), std::ios::binary) << text;
  }
  const std::string& Folder() const { return m_Dir.Path(); }

  // Options of the flight (Options.ini through OPT), before Start.
  void SetOption(const char* section, const char* key, int value) {
    OPTInterface* opt = coreGet<OPTInterface>(core, "OPT");
    IniFileClass* ini = nullptr;
    if (opt && !opt->optGetOptionIniFile(&ini)) {
      opt->optSetReadOnly(1);
      opt->optLoadOptionIniFile(m_Dir.File("Options.ini").c_str());
      opt->optGetOptionIniFile(&ini);
    }
    if (opt && ini) {
      ini->SetInt(section, key, value);
      opt->optReleaseOptionIniFile(&ini);
    }
    if (opt) coreRelease(core, "OPT", &opt);
  }

  // The fakes, the world's services, then the object modules by name and the flight.
  void Start(std::vector<std::string> modules, bool withNet = false, bool withAvionics = false,
             bool withGraphics = false) {
    core.interfaces.ifmRegisterInterface("MSN", mission ? mission : static_cast<MSNInterface*>(&msn), nullptr);
    core.interfaces.ifmRegisterInterface("PTS", static_cast<PTSInterface*>(&pts), nullptr);
    core.interfaces.ifmRegisterInterface("SND", static_cast<SNDInterface*>(&snd), nullptr);
    msn.multiplayer = withNet;
    if (withNet) core.interfaces.ifmRegisterInterface("NET", static_cast<NETInterface*>(&net), nullptr);
    if (withAvionics) core.interfaces.ifmRegisterInterface("AVN", static_cast<AVNInterface*>(&avn), nullptr);
    m_Registered = true;
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    for (const char* m : {"Skyworks.dll", "Landscape.dll", "Entityhub.dll", "Globe.dll"}) {
      ASSERT_EQ(1, core.dll.dllLoadLibrary(m)) << m;
      m_Loaded.push_back(m);
    }
    env = coreGet<ENVInterface>(core, "ENV");
    ter = coreGet<TERInterface>(core, "TER");
    obj = coreGet<OBJInterface>(core, "OBJ");
    wld = coreGet<WLDInterface>(core, "WLD");
    ASSERT_TRUE(env && ter && obj && wld);
    ASSERT_EQ(1, env->envLoadEnvironment(KESH_RUN_DIR "/Flight/Skyworks.ini"));
    ter->terSetDirectory(KESH_RUN_DIR "/Terrain");
    ter->terStart();
    ASSERT_EQ(1, ter->terSelectTerrain("Harjuranta"));
    wld->wldSetWorldBounds(0.0f, 20000.0f, 0.0f);
    wld->wldCreateGrid(64, 64, 64);
    // The object modules take the graphics at the flight's start; the world's services never.
    if (withGraphics)
      core.interfaces.ifmRegisterInterface("GFX", graphics ? graphics : static_cast<GFXInterface*>(&gfx), nullptr);
    std::string list = "[ObjectList]\r\n";
    int n = 0;
    for (std::string& m : modules) {
      if (m == "Testbody") m = KESH_TEST_MODULE_DIR "/Testbody.so";
      list += "Module" + std::to_string(1000 + n++).substr(1) + "=" + m + "\r\n";
    }
    Write("ObjectList.ini", list);
    obj->objSetDirectory(Folder().c_str());
    obj->objLoadObjectList(m_Dir.File("ObjectList.ini").c_str());
    obj->objBeginFlight();
    m_InFlight = true;
    if (getenv("WEAPON_WORLD_LOG"))
      for (const std::string& l : capture.lines) std::fprintf(stderr, "%s\n", l.c_str());
  }

  void Stop() {
    if (m_InFlight) {
      obj->objEndFlight();
      obj->objUnload();
      m_InFlight = false;
    }
    if (ter) ter->terUnload();
    for (auto* p : {reinterpret_cast<void**>(&env), reinterpret_cast<void**>(&ter), reinterpret_cast<void**>(&obj),
                    reinterpret_cast<void**>(&wld)}) {
      if (!*p) continue;
      const char* tag = p == reinterpret_cast<void**>(&env) ? "ENV"
                        : p == reinterpret_cast<void**>(&ter) ? "TER"
                        : p == reinterpret_cast<void**>(&obj) ? "OBJ"
                                                              : "WLD";
      core.interfaces.ifmReleaseInterface(tag, p);
    }
    for (auto it = m_Loaded.rbegin(); it != m_Loaded.rend(); ++it) core.dll.dllFreeLibrary(it->c_str());
    m_Loaded.clear();
    if (m_Registered) {
      for (const char* tag : {"MSN", "PTS", "SND", "NET", "AVN", "GFX"}) core.interfaces.ifmUnregisterInterface(tag);
      m_Registered = false;
    }
    if (core.started) coreShutdown(core);
  }

  // One sub-step as the flight engine runs it: the objects, then the world.
  void Step(float dt, int times = 1) {
    for (int i = 0; i < times; ++i) {
      obj->objUpdateObjects(dt);
      wld->wldUpdate(dt);
    }
  }

  // Moves a body and points it along its velocity.
  void Place(int id, const PositionClass& at, const VectorClass& v) {
    auto* motion = Interface<ObjectMotionClass>(id, OBJECT_KIND_MOTION);
    VectorClass f = v.Length() > 0.0f ? v : VectorClass{0.0f, 1.0f, 0.0f};
    f.Normalize();
    VectorClass right{f.y, -f.x, 0.0f};
    right.Normalize();
    MatrixClass m{{right, f, {right.y * f.z - right.z * f.y, right.z * f.x - right.x * f.z, right.x * f.y - right.y * f.x}}};
    motion->SetPosition(&at);
    motion->SetVelocity(&v);
    motion->SetOrientation(&m);
  }

  int Create(const char* className, const char* group, void* record) {
    return obj->objCreateObject(obj->objGetClassID(className), obj->objGetGroupID(group), record);
  }
  // The module's own object behind an id: the tests read what its class keeps. Null when gone.
  template <class T>
  T* Object(int id) {
    return static_cast<T*>(obj->objGetObject(id));
  }
  template <class T>
  T* Interface(int id, int kind) {
    void* p = nullptr;
    obj->objGetObjectInterface(id, kind, &p);
    return static_cast<T*>(p);
  }
  // Objects of the group, active or not.
  int CountGroup(const char* group) {
    struct Walk {
      ObjectEnumerationRecord r;
      int count;
    } walk{};
    walk.r.mode = 0;
    walk.r.groupId = obj->objGetGroupID(group);
    walk.r.callback = [](BaseObjectClass*, ObjectEnumerationRecord* r) {
      ++reinterpret_cast<Walk*>(r)->count;
      return 0;
    };
    obj->objEnumerateObjects(0, 1, &walk.r);
    return walk.count;
  }
  float Ground(double x, double y) { return ter->terGetHeight(x, y); }
  int Flag(const char* name) { return obj->objGetNamedValue(name); }

  CoreServices core;
  DebugCapture capture;
  FakeMSN msn;
  FakeNET net;
  FakeAVN avn;
  FakePTS pts;
  FakeSND snd;
  FakeGFX gfx;
  GFXInterface* graphics = nullptr;  // registered in place of gfx when set before Start
  MSNInterface* mission = nullptr;   // registered in place of msn when set before Start
  ENVInterface* env = nullptr;
  TERInterface* ter = nullptr;
  OBJInterface* obj = nullptr;
  WLDInterface* wld = nullptr;

 private:
  TestTempDir m_Dir;
  std::vector<std::string> m_Loaded;
  bool m_Registered = false;
  bool m_InFlight = false;
};

}  // namespace weapontest
