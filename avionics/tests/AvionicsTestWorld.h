// The avionics tests' world: the real Sensorpack70 loaded by name through the real DLL manager,
// Testjets in the real Entityhub, and recording peers in process for the interfaces the
// avionics call beside them (graphics, mission, texts, world, messages, sound, flight,
// environment, terrain).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AvionicsProbe.h"
#include "CoreAccess.h"
#include "DebugCapture.h"
#include "NullCamera.h"
#include "NullFakes.h"
#include "IniFile.h"
#include "Position2Class.h"
#include "Os.h"
#include "TestTemp.h"
#include "TestjetProbe.h"
#include "TextStyleClass.h"
#include "interfaces/avn.h"
#include "interfaces/obj.h"

constexpr float kPi = 3.14159265f;
constexpr float kDeg = kPi / 180.0f;

// ---- recording peers ---------------------------------------------------------------------------

// Every quad drawn: the render target and texture it went to and its four corners in display
// coordinates (x, then the y the kit writes into the third position).
struct DrawnQuad {
  int target, texture;
  float x[4], y[4];
  float alpha;  // of the first corner
  float CentreX() const { return (x[0] + x[1] + x[2] + x[3]) * 0.25f; }
  float CentreY() const { return (y[0] + y[1] + y[2] + y[3]) * 0.25f; }
  float HalfWidth() const { return (x[1] - x[0]) * 0.5f; }
  float HalfHeight() const { return (y[0] - y[2]) * 0.5f; }
};

class PeerGfx : public NullGFX {
 public:
  // Picture files that load: name -> width, height.
  std::map<std::string, std::pair<int, int>> files;
  std::map<int, std::pair<int, int>> sizes;
  std::vector<std::string> loads;  // every name asked
  std::map<std::string, int> named;  // the id each name got last
  std::vector<int> released;
  std::vector<DrawnQuad> quads;
  std::vector<std::pair<int, int>> renderTargetsMade;  // width, height
  std::vector<std::string> texts;
  std::vector<std::pair<int, int>> textPixels;
  std::vector<uint32_t> fontFlags;
  int fontSize = 0;  // of the last style asked
  int maxTextureSize = 2048;
  int renderTarget = -1, texture = -1, clears = 0, nextId = 1;
  CameraClass* current = nullptr;
  std::vector<std::unique_ptr<NullCamera>> cameras;

  int NewId(int w, int h) {
    sizes[nextId] = {w, h};
    return nextId++;
  }
  int gfxGetMaxTextureSize() override { return maxTextureSize; }
  int gfxLoadTexture(const char* name, int, int, int) override {
    loads.push_back(name ? name : "");
    auto it = files.find(name ? name : "");
    if (it == files.end()) return -1;
    return named[it->first] = NewId(it->second.first, it->second.second);
  }
  int gfxCreateTexture(int size, int, int) override { return NewId(size, size); }
  // Render targets asked at a width answer this size instead.
  std::map<int, std::pair<int, int>> renderTargetAnswer;
  int gfxCreateRenderTarget(int w, int h, int) override {
    renderTargetsMade.push_back({w, h});
    auto it = renderTargetAnswer.find(w);
    return it == renderTargetAnswer.end() ? NewId(w, h) : NewId(it->second.first, it->second.second);
  }
  // Locked textures: their 32-bit pixels, kept after the unlock; lockFails refuses the lock.
  std::map<int, std::vector<uint8_t>> pixels;
  int lockFails = 0, locks = 0, unlocks = 0;
  int gfxLockTexture(int t, void** bits) override {
    ++locks;
    auto it = sizes.find(t);
    if (lockFails || it == sizes.end()) return 0;
    std::vector<uint8_t>& p = pixels[t];
    p.assign(size_t(it->second.first) * size_t(it->second.second) * 4, 0xcd);
    *bits = p.data();
    return 1;
  }
  void gfxUnlockTexture(int, void** bits) override {
    ++unlocks;
    *bits = nullptr;
  }
  struct DrawnLine {
    int target;
    float x0, y0, x1, y1, alpha;
  };
  std::vector<DrawnLine> lines;
  int gfxAddLineVertices(int count, const LineVertex* v) override {
    for (int i = 0; i + 1 < count; i += 2)
      lines.push_back({renderTarget, v[i].position[0], v[i].position[2], v[i + 1].position[0], v[i + 1].position[2],
                       v[i].colour[3]});
    return 1;
  }
  int materialsRead = 0;
  int gfxReadMaterial(MaterialClass*, IniFileClass* ini, const char* section, int) override {
    ++materialsRead;
    return ini && ini->SectionExists(section);
  }
  int gfxReleaseTexture(int t) override {
    released.push_back(t);
    return 1;
  }
  void gfxGetTextureSize(int t, int* w, int* h) override {
    auto it = sizes.find(t);
    if (it == sizes.end()) return;
    *w = it->second.first;
    *h = it->second.second;
  }
  int gfxSetRenderTarget(int t) override {
    renderTarget = t;
    return 1;
  }
  MaterialClass* gfxSetPrimitiveTexture(int t, int, int) override {
    texture = t;
    return nullptr;
  }
  int gfxBeginPrimitives(int) override {
    texture = -1;
    return 1;
  }
  int gfxAddQuads(int count, const ColorVertex* v) override {
    for (int q = 0; q < count; ++q) {
      DrawnQuad d{renderTarget, texture, {}, {}, v[4 * q].colour[3]};
      for (int i = 0; i < 4; ++i) {
        d.x[i] = v[4 * q + i].position[0];
        d.y[i] = v[4 * q + i].position[2];
      }
      quads.push_back(d);
    }
    return 1;
  }
  std::vector<int> clearedTargets;
  void gfxClearBackground() override {
    ++clears;
    clearedTargets.push_back(renderTarget);
  }
  int ClearsOf(int target) const { return int(std::count(clearedTargets.begin(), clearedTargets.end(), target)); }
  CameraClass* gfxCreateCamera(int) override {
    cameras.push_back(std::make_unique<NullCamera>());
    return cameras.back().get();
  }
  void gfxReleaseCamera(CameraClass** c) override { *c = nullptr; }
  SceneEnvironment* gfxSetCurrentCamera(CameraClass* c) override {
    current = c;
    return nullptr;
  }
  CameraClass* gfxGetCurrentCamera() override { return current; }
  int gfxCreateFont(const TextStyleClass* style) override {
    fontFlags.push_back(style->m_Flags);
    fontSize = style->m_Size;
    return style->m_Size > 0 ? 7 : -1;
  }
  void gfxDrawTextPixels(const char* text, int x, int y, int, int) override {
    texts.push_back(text);
    textPixels.push_back({x, y});
  }
  struct ScreenImage {
    int x, y, w, h, texture;
  };
  std::vector<ScreenImage> screenImages;
  void gfxDrawImagePixels(int x, int y, int w, int h, int t, int) override { screenImages.push_back({x, y, w, h, t}); }
  // The quads drawn into one target.
  std::vector<DrawnQuad> QuadsInto(int target) const {
    std::vector<DrawnQuad> out;
    for (const DrawnQuad& q : quads)
      if (q.target == target) out.push_back(q);
    return out;
  }
};

class PeerMsn : public NullMSN {
 public:
  std::map<std::pair<int, int>, int> relations;  // (a, b) -> relation; otherwise hostile
  std::vector<MissionEventRecord> events;
  std::map<int, PositionClass> targets;
  int msnGetRelation(BaseObjectClass* a, BaseObjectClass* b) override {
    if (!a || !b) return 2;
    auto it = relations.find({a->GetID(), b->GetID()});
    return it == relations.end() ? 0 : it->second;
  }
  int msnAddEventLogEntry(const MissionEventRecord* r) override {
    events.push_back(*r);
    return int(events.size()) - 1;
  }
  // Mission targets a map point is near: each a centre and a radius.
  std::map<int, std::pair<Position2Class, float>> areas;
  int msnFindTargetNear(const Position2Class* p, int) override {
    for (auto& [id, a] : areas)
      if (std::hypot(p->x - a.first.x, p->y - a.first.y) <= a.second) return id;
    return -1;
  }
  float msnGetTargetRadius(int target) override {
    auto it = radii.find(target);
    return it == radii.end() ? 0.0f : it->second;
  }
  std::map<int, float> radii;
  int msnGetTargetPosition(int target, PositionClass* out) override {
    auto it = targets.find(target);
    if (it == targets.end()) return 0;
    *out = it->second;
    return 1;
  }
};

class PeerTxt : public NullTXT {
 public:
  std::string file = "Sensorpack70.str";  // the one table it answers
  std::map<int, std::string> texts = {{1, "SEARCH"}, {2, "TWS"},        {3, "STT"},
                                      {4, "ACM"},    {5, "GROUND MAP"}, {7, "Radar mode %s"},
                                      {8, "Radar off"}, {9, "Range %d NM"}};
  int loads = 0, unloads = 0;
  int txtLoadTextFile(const char* name) override {
    loads += file == name;
    return 1;
  }
  void txtUnloadTextFile(const char* name) override { unloads += file == name; }
  const char* txtGetTextByIndex(const char* name, int index) override {
    if (file != name) return nullptr;
    auto it = texts.find(index);
    return it == texts.end() ? nullptr : it->second.c_str();
  }
};

class PeerWld : public NullWLD {
 public:
  std::function<int(const PositionClass&, const PositionClass&)> clear;
  int asked = 0;
  int wldIsLineOfSightClear(const PositionClass* a, const PositionClass* b, int) override {
    ++asked;
    return clear ? clear(*a, *b) : 1;
  }
};

// The ground under a painter's beam: where a segment meets it (never without `meets`), water
// and the vertical component of the ground normal (1, flat, without `slope`).
class PeerTer : public NullTER {
 public:
  std::function<int(const PositionClass&, const PositionClass&, TerrainHit*)> meets;
  std::function<int(double, double)> water;
  std::function<float(double, double)> slope;
  std::function<float(double, double)> height;  // 0 without
  int segments = 0, samples = 0;
  float terGetHeight(double x, double y) override { return height ? height(x, y) : 0.0f; }
  int terIntersectSegment(const PositionClass* a, const PositionClass* b, TerrainHit* hit) override {
    ++segments;
    return meets && meets(*a, *b, hit) ? 0 : 1;
  }
  int terIsWater(double x, double y) override { return water ? water(x, y) : 0; }
  float terGetHeightEx(double x, double y, VectorClass* normal) override {
    ++samples;
    if (normal) *normal = {0.0f, 0.0f, slope ? slope(x, y) : 1.0f};
    return 0.0f;
  }
};

class PeerMsg : public NullMSG {
 public:
  std::vector<std::string> messages;
  void msgAddMessage(const char* format, ...) override {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    messages.push_back(text);
  }
};

class PeerSnd : public NullSND {
 public:
  std::map<std::string, int> known;  // sound sections that load -> handle
  std::vector<std::string> calls;    // "load NAME FILE", "play SOUND", "stop", "unload"
  int nextChannel = 100;
  int sndLoadSoundFromData(int* handle, const char* name, const char* file, int) override {
    calls.push_back(std::string("load ") + name + " " + file);
    auto it = known.find(name);
    *handle = it == known.end() ? -1 : it->second;
    return *handle;
  }
  int sndPlaySound(int* channel, int sound, int) override {
    if (sound < 0) return -1;
    calls.push_back("play " + std::to_string(sound));
    if (*channel == -1) *channel = nextChannel++;
    return *channel;
  }
  void sndStopSound(int* channel) override {
    calls.push_back("stop");
    *channel = -1;
  }
  void sndUnloadSound(int* handle) override {
    calls.push_back("unload " + std::to_string(*handle));
    *handle = -1;
  }
};

class PeerFlt : public NullFLT {
 public:
  std::string directory;
  char* fltGetFlightDirectory(char* buffer, int size) override {
    std::snprintf(buffer, size_t(size), "%s", directory.c_str());
    return buffer;
  }
};

class PeerVmg : public NullVMG {
 public:
  int cockpit = 0, viewObject = -1;
  int vmgIsCockpitView() override { return cockpit; }
  int vmgGetViewObjectId() override { return viewObject; }
};

class PeerEnv : public NullENV {
 public:
  float envGetGravity() override { return 9.81f; }
};

// The peers every avionics world registers beside its graphics: terrain, mission, texts, world,
// messages, sound, flight and views.
struct AvionicsPeers {
  PeerTer ter;
  PeerMsn msn;
  PeerTxt txt;
  PeerWld wld;
  PeerMsg msg;
  PeerSnd snd;
  PeerFlt flt;
  PeerVmg vmg;

  // GFX first; false when a tag was taken already. Without the terrain peer the world loads
  // its own terrain engine.
  bool RegisterPeers(CoreServices& core, GFXInterface* gfx, bool terrain = true) {
    const std::pair<const char*, void*> peers[] = {
        {"GFX", gfx},
        {"TER", static_cast<TERInterface*>(&ter)},
        {"MSN", static_cast<MSNInterface*>(&msn)},
        {"TXT", static_cast<TXTInterface*>(&txt)},
        {"WLD", static_cast<WLDInterface*>(&wld)},
        {"MSG", static_cast<MSGInterface*>(&msg)},
        {"SND", static_cast<SNDInterface*>(&snd)},
        {"FLT", static_cast<FLTInterface*>(&flt)},
        {"VMG", static_cast<VMGInterface*>(&vmg)},
    };
    bool all = true;
    for (const auto& [tag, peer] : peers)
      if (terrain || std::strcmp(tag, "TER") != 0) all = core.interfaces.ifmRegisterInterface(tag, peer, nullptr) == 1 && all;
    return all;
  }
  void UnregisterPeers(CoreServices& core) {
    for (const char* tag : {"VMG", "FLT", "SND", "MSG", "WLD", "TXT", "MSN", "TER", "GFX"})
      core.interfaces.ifmUnregisterInterface(tag);
  }
};

// A Testjet's creation record: at (x, y, z) metres, heading in degrees, with the flag mask.
inline TestjetRecord testjetRecord(double x, double y, double z, float headingDeg, int flags) {
  TestjetRecord r{};
  std::snprintf(r.typeName, sizeof r.typeName, "Testjet");
  r.position[0] = x;
  r.position[1] = y;
  r.position[2] = z;
  r.heading = headingDeg * kDeg;
  r.flags = flags;
  r.heightAboveGround = float(z);
  r.radarTarget = -1;
  return r;
}

// ---- the world ---------------------------------------------------------------------------------

// A radar of four range settings (5, 10, 20 and 40 NM), every mode, a 30-degree single-bar
// search scan, a search STT range of 20 NM, and a 3-ring warning receiver with its tones.
inline const char* kBaseAvionics = R"(
[RadarData]
AvailableModes=SEARCH,TWS,STT,ACM,GM
RangeUnit=NM
RangeSetting[1]=5
RangeSetting[2]=10
RangeSetting[3]=20
RangeSetting[4]=40
MaxElevationAngle=60
MinElevationAngle=-60
MaxAzimuthAngle=60
SearchRange=40
TrackRange=20
SearchStrength=50
TrackStrength=50
StartMode=SEARCH
AcquisitionSymbolSpeed=100
[TextureData]
RadarTextureSize=128
RWRTexture=rwr.tga
[RadarDisplaySEARCH]
RangeSetting=1,2,3,4
BarElevation[1]=0
ScanRate=60
ScanBeamAngle=20
ScanArc=30
[RadarDisplayTWS]
RangeSetting=1,2,3
BarElevation[1]=0
ScanRate=60
ScanBeamAngle=20
[RadarDisplaySTT]
RangeSetting=1,2,3
[RadarDisplayACM]
RangeSetting=1
ScanBeamAngle=20
ACMMaxPitchAngle=30
[RadarDisplayGM]
RangeSetting=1,2,3
ScanRate=60
ScanBeamAngle=20
[RWR]
Type=3_RING
AirSearchTexture=as.tga
AirTrackTexture=at.tga
AirLockTexture=al.tga
GroundSearchTexture=gs.tga
GroundTrackTexture=gt.tga
GroundLockTexture=gl.tga
SearchPosition=0.8
TrackPosition=0.5
LockPosition=0.25
SearchSize=0.1
TrackSize=0.12
LockSize=0.14
TrackSound=TrackTone
LockSound=LockTone
)";

class AvionicsWorld : public ::testing::Test, public AvionicsPeers {
 protected:
  // Options.ini's GameplayOptions Avionics (-1: no options file).
  int avionicsOption = -1;
  // Load Sensorpack70 in the fixture (else a Testjet binds it).
  bool loadAvionics = true;

  void SetUp() override { Start(); }
  void TearDown() override { Stop(); }

  void Start() {
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    started = true;
    dir = testMakeTempDir("avionics");
    ASSERT_FALSE(dir.empty());
    if (avionicsOption >= 0) {
      Write("Options.ini", "[GameplayOptions]\r\nAvionics=" + std::to_string(avionicsOption) + "\r\n");
      ASSERT_NE(nullptr, core.options.optLoadOptionIniFile((dir + "/Options.ini").c_str()));
    }
    gfx.files = {{"rwr.tga", {100, 100}}, {"as.tga", {16, 16}}, {"at.tga", {16, 16}}, {"al.tga", {16, 16}},
                 {"gs.tga", {16, 16}},    {"gt.tga", {16, 16}}, {"gl.tga", {16, 16}}};
    snd.known = {{"TrackTone", 41}, {"LockTone", 42}};
    flt.directory = dir;
    ASSERT_TRUE(RegisterPeers(core, &gfx));
    Register("ENV", static_cast<ENVInterface*>(&env));

    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Entityhub.dll"));
    obj = coreGet<OBJInterface>(core, "OBJ");
    ASSERT_NE(nullptr, obj);
    Write("ObjectList.ini", "[ObjectList]\r\nModule000=Testjet.dll\r\nGroup000=AircraftGroup\r\n"
                            "Group001=LandunitGroup\r\n");
    core.dll.dllSetDirectory(KESH_TEST_MODULE_DIR);
    obj->objSetDirectory(dir.c_str());
    obj->objLoadObjectList((dir + "/ObjectList.ini").c_str());
    jets = coreGet<TestjetProbeInterface>(core, "TJP");
    ASSERT_NE(nullptr, jets) << "Testjet did not load";
    obj->objBeginFlight();
    aircraftGroup = obj->objGetGroupID("AircraftGroup");
    groundGroup = obj->objGetGroupID("LandunitGroup");
    air = obj->objGetNamedValue("AIR");
    targetable = obj->objGetNamedValue("TARGETABLE");
    detected = obj->objGetNamedValue("DETECTED");

    if (!loadAvionics) return;
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    setenv("KESH_AVN_PROBE", "1", 1);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Sensorpack70.dll"));
    unsetenv("KESH_AVN_PROBE");
    avn = coreGet<AVNInterface>(core, "AVN");
    probe = coreGet<AvionicsProbeInterface>(core, "AVP");
    ASSERT_NE(nullptr, avn);
    ASSERT_NE(nullptr, probe);
  }

  void Stop() {
    if (!started) return;
    started = false;
    if (avn) avn->avnUnload();
    if (probe) coreRelease(core, "AVP", &probe);
    if (avn) coreRelease(core, "AVN", &avn);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    if (loadAvionics) core.dll.dllFreeLibrary("Sensorpack70.dll");
    if (jets) coreRelease(core, "TJP", &jets);
    if (obj) {
      obj->objEndFlight();
      obj->objUnload();
      coreRelease(core, "OBJ", &obj);
    }
    core.dll.dllFreeLibrary("Entityhub.dll");
    core.interfaces.ifmUnregisterInterface("ENV");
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
  // The base data with replacements: each pair puts `with` in place of the first `what`.
  std::string Data(std::vector<std::pair<std::string, std::string>> edits = {}, const char* base = kBaseAvionics) {
    std::string text = base;
    for (auto& [what, with] : edits) {
      size_t at = text.find(what);
      EXPECT_NE(std::string::npos, at) << what;
      if (at != std::string::npos) text.replace(at, what.size(), with);
    }
    return text;
  }
  void Load(const std::string& text, const std::string& name = "Avionics.ini") {
    Write(name, text);
    avn->avnLoad((dir + "/" + name).c_str(), nullptr);
  }

  // A jet at (x, y, z) metres, heading and pitch in degrees.
  TestjetRecord Jet(double x, double y, double z, float headingDeg = 0.0f, int group = 0) {
    return testjetRecord(x, y, z, headingDeg, targetable | (group == 0 ? air : 0));
  }

  int Create(const TestjetRecord& r, int group = -1) {
    int g = group == -1 ? aircraftGroup : group;
    return obj->objCreateObject(obj->objGetClassID("Testjet"), g, const_cast<TestjetRecord*>(&r));
  }
  // The player at the origin, 3000 m up, heading north, attached.
  int MakeOwner(double z = 3000.0) {
    int id = Create(Jet(0, 0, z));
    avn->avnAttach(obj->objGetObject(id));
    return id;
  }
  TestjetScript& Script(int id) {
    TestjetScript* s = jets->Script(id);
    EXPECT_NE(nullptr, s) << "no Testjet " << id;
    static TestjetScript none{};
    return s ? *s : none;
  }
  AvionicsProbeState State() {
    AvionicsProbeState s;
    probe->GetState(&s);
    return s;
  }
  // The objects step (finish pass included), then the avionics.
  void Step(float dt = 0.02f, int times = 1) {
    for (int i = 0; i < times; ++i) {
      obj->objUpdateObjects(dt);
      avn->avnUpdate(dt);
    }
  }
  // Steps until the antenna has swept across the whole arc at least once.
  void Sweep(float dt = 0.02f) {
    for (int i = 0; i < 200; ++i) Step(dt);
  }
  // The ring index of an object's active contact, -1 none.
  int ContactOf(int id) {
    AvionicsProbeState s = State();
    for (int i = 0; i < 64; ++i)
      if (s.contacts[i].active && s.contacts[i].objectId == id) return i;
    return -1;
  }
  // Sweeps until the target is a contact, designates it, and steps until the acquisition symbol
  // sits on it (each refresh of the contact sends the symbol after it again).
  void Designate(int target) {
    for (int i = 0; i < 400 && ContactOf(target) < 0; ++i) Step();
    ASSERT_GE(ContactOf(target), 0) << "never seen";
    for (int i = 0; i < 64 && State().designatedContact != ContactOf(target); ++i) Command(30);
    ASSERT_EQ(ContactOf(target), State().designatedContact);
    for (int i = 0; i < 400; ++i) {
      Step();
      if (State().acquisitionOnContact) return;
    }
    FAIL() << "the acquisition symbol never reached the contact";
  }
  void Command(int command, int times = 1) {
    for (int i = 0; i < times; ++i) avn->avnHandleCommand(command);
  }

  CoreServices core;
  DebugCapture capture;
  std::string dir;
  PeerGfx gfx;
  PeerEnv env;
  OBJInterface* obj = nullptr;
  TestjetProbeInterface* jets = nullptr;
  AVNInterface* avn = nullptr;
  AvionicsProbeInterface* probe = nullptr;
  int aircraftGroup = -1, groundGroup = -1, air = 0, targetable = 0, detected = 0;
  bool started = false;
};

// The same world with the full signal model (Options.ini Avionics=2).
class FullModelWorld : public AvionicsWorld {
 protected:
  FullModelWorld() { avionicsOption = 2; }
};
