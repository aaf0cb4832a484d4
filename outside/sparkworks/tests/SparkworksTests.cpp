// The particle system against a recording engine, and the real module through the DLL manager.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "FlightFakes.h"
#include "NullMesh.h"
#include "Sparkworks.h"
#include "TestTemp.h"

namespace {

// Declared ahead because the mesh keeps a pointer to its engine. AddToSceneAtPosition reads the
// engine's members, so its body stands after both classes.
class RecordingGfx;

// A mesh that hands its quads to the engine that made it when it is queued.
class RecordingMesh final : public NullMesh {
 public:
  RecordingMesh(RecordingGfx* owner, int vertices, int indices)
      : owner(owner), vertexStore(size_t(vertices)), indexStore(size_t(indices)) {
    data.vertexFormat = 4;
    // The mesh data points straight into the two vectors, which keep the size given here. Resizing
    // them later would leave these pointers dangling.
    data.vertices = vertexStore.data();
    data.indices = indexStore.data();
  }
  void AddToSceneAtPosition(const VectorClass* at) override;
  // Four floats: the centre's x, y and z, then the radius. The render test reads them back.
  void SetBoundingSphere(const float* s) override { std::copy(s, s + 4, sphere); }
  RecordingGfx* owner;
  std::vector<ColorVertex> vertexStore;
  std::vector<uint16_t> indexStore;
  float sphere[4] = {};
};

// Takes down the engine calls, the quads queued into the scene and their materials.
class RecordingGfx final : public NullGFX {
 public:
  // Held by pointer so that a growing list does not move a mesh the module still uses. The index
  // is the order of creation, which the render test relies on for meshes[2].
  std::vector<std::unique_ptr<RecordingMesh>> meshes;
  int meshesReleased = 0;
  MeshClass* gfxCreateMesh(int vertices, int indices, int format) override {
    calls.push_back("create mesh " + std::to_string(format));
    meshes.push_back(std::make_unique<RecordingMesh>(this, vertices, indices));
    return meshes.back().get();
  }
  // Counts the release and clears the caller's pointer but keeps the mesh, so a test can still
  // look at it afterwards.
  void gfxReleaseMesh(MeshClass** mesh) override {
    ++meshesReleased;
    *mesh = nullptr;
  }
  std::vector<std::string> calls;
  std::vector<std::string> missing;  // texture names answered with -1
  std::vector<int> released;
  struct Quad {
    int texture;
    ColorVertex v[4];
  };
  std::vector<Quad> quads;
  // The texture bound last, -1 for none. A mesh stamps it on its quads when it is queued, so the
  // order of bind and queue decides what a quad is recorded with.
  int texture = -1;
  // Room for 256 / 4 = 64 quads by vertices and 768 / 6 = 128 by indices, so the vertices are the
  // tighter limit.
  int maxVertices = 256, maxIndices = 768;

  // Ids run 10, 11, 12 and so on in loading order, well apart from the -1 of a failure. The
  // missing names match as substrings, so a folder or extension round the name does not matter,
  // and a failed load is not put in the loaded list.
  int gfxLoadTexture(const char* name, int, int, int) override {
    std::string n = name;
    for (const std::string& m : missing)
      if (n.find(m) != std::string::npos) return -1;
    loaded.push_back(n);
    return int(loaded.size()) + 9;
  }
  int gfxReleaseTexture(int id) override {
    released.push_back(id);
    return 1;
  }
  void gfxGetSettings(GraphicsSettings* out) override {
    *out = {};
    out->maxVertexCount = maxVertices;
    out->maxIndexCount = maxIndices;
  }
  int gfxBeginPrimitives(int mode) override {
    calls.push_back("begin " + std::to_string(mode));
    return 1;
  }
  void gfxSetPrimitive3D(int on) override { calls.push_back("3d " + std::to_string(on)); }
  MaterialClass* gfxSetPrimitiveTexture(int id, int, int) override {
    calls.push_back("texture " + std::to_string(id));
    texture = id;
    return reinterpret_cast<MaterialClass*>(this);
  }
  // A material leaves the bound texture alone, while null unbinds it. The write flag is looked at
  // first, so a material with both depth flags is logged as writing depth.
  MaterialClass* gfxSetPrimitiveMaterial(MaterialClass* m) override {
    if (m) {
      calls.push_back(m->m_Flags & MAT_DEPTH_BUFFER_WRITE ? "material writing depth"
                      : m->m_Flags & MAT_DEPTH_BUFFER_CHECK ? "material tested against depth"
                                                            : "material");
      return m;  // the texture stays with a record of the engine's
    }
    calls.push_back("plain");
    texture = -1;
    return nullptr;
  }
  // Hands out the one shared record when a test asks for it, and null otherwise. As the record
  // belongs to the recorder, a test can see whether the module changed it.
  MaterialClass* gfxSetPrimitiveAlphaBlend(int on) override {
    calls.push_back("blend " + std::to_string(on));
    return returnRecords ? &record : nullptr;
  }
  bool returnRecords = false;
  MaterialClass record = {};
  // Logged so that quads drawn at once, rather than queued as a mesh, show up in the call list and
  // fail the comparison there.
  int gfxAddQuads(int, const ColorVertex*) override {
    calls.push_back("batch quads");
    return 1;
  }
  void gfxFlushPrimitives() override { calls.push_back("flush"); }
  void gfxSetTextColor(const ColorRGBA*) override {}
  void gfxBeginText() override {}
  void gfxEndText() override {}
  void gfxDrawText(const char*, float, float, int, int) override {}

  std::vector<std::string> loaded;
};

void RecordingMesh::AddToSceneAtPosition(const VectorClass* at) {
  const MaterialClass* m = data.material;
  // The primitives are triangles, two to a quad, so a count of 6 is logged as "queued 3".
  owner->calls.push_back("queued " + std::to_string(data.primitiveCount / 2) +
                         (m && (m->m_Flags & MAT_DEPTH_BUFFER_WRITE)           ? " writing depth"
                          : m && (m->m_Flags & MAT_DEPTH_BUFFER_CHECK) ? " tested against depth"
                                                                       : ""));
  EXPECT_EQ(0.0f, at->Length()) << "quads are relative to the eye";
  for (int i = 0; i < data.primitiveCount / 2; ++i) {
    RecordingGfx::Quad q{owner->texture, {}};
    // The corners are copied at queue time, because the module fills the same mesh again on the
    // next frame.
    for (int k = 0; k < 4; ++k) q.v[k] = vertexStore[size_t(4 * i + k)];
    // Two triangles share the diagonal from corner 0 to corner 2. For the second quad, i = 1, the
    // indices must be 4, 5, 6, 4, 6, 7.
    const uint16_t want[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(4 * i + want[k], indexStore[size_t(6 * i + k)]);
    owner->quads.push_back(q);
  }
}

// Everything but position and size stays zero: no velocity and no direction. Size has to be 1
// because it multiplies the effect's own Size, and a zero would make the particles vanish.
ParticleEffectParams at(double x, double y, double z) {
  ParticleEffectParams p = {};
  p.position[0] = x, p.position[1] = y, p.position[2] = z;
  p.size = 1.0f;
  return p;
}

class SparkworksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    // The capture needs the debug service, so it is attached after coreInit has succeeded.
    capture.Attach(core.debug);
    std::string pattern = testTempPath("sparkworks-XXXXXX");
    // mkdtemp replaces the X's in place, so the folder's real name is known only after this call.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir = pattern;
    pts.SetServices(&gfx);
  }
  void TearDown() override {
    // The particle system is a global that outlives the fixture, while gfx is a member that dies
    // with it. The system therefore lets go of its data first, with the engine still there, and
    // then of the engine pointer.
    pts.Release();
    pts.SetServices(nullptr);
    coreShutdown(core);
    std::system(("rm -rf " + dir).c_str());
  }
  std::string Write(const std::string& text, const char* name = "Sparks.ini") {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Loads the effects given as sections (without headers: they are numbered here).
  void Load(const std::vector<std::string>& sections, int detail = 3) {
    std::string text;
    char header[32];
    for (size_t i = 0; i < sections.size(); ++i) {
      // Sections are numbered from 1 and effect ids from 0, so with no bad entries [Effect001] is
      // id 0.
      std::snprintf(header, sizeof header, "[Effect%03d]\n", int(i + 1));
      text += header + sections[i] + "\n";
    }
    file = Write(text);
    pts.ptsLoadSparkworksData(file.c_str(), detail);
  }
  // Both parts must stand in the same line, in either order. A name in one message and the file in
  // another do not count.
  bool Logged(const std::string& a, const std::string& b = "") const {
    for (const std::string& l : capture.lines)
      if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    return false;
  }
  // The handle comes in by value, and the result is what ptsCreateEffect left in it. The default
  // -1 asks for a new effect, and passing a live handle tests a refresh or a restart.
  int Start(const char* name, const ParticleEffectParams& p, int handle = -1) {
    pts.ptsCreateEffect(&handle, pts.ptsGetEffectId(name), &p, 0.0f);
    return handle;
  }

  CoreServices core;
  DebugCapture capture;
  RecordingGfx gfx;
  // The module's global object, not a copy, so handle numbers carry on from test to test. Tests
  // compare handles with one another instead of expecting fixed values.
  SparkworksClass& pts = g_Sparkworks;
  std::string dir, file;
};

// Eight particles that are dead after 0.5 s, so a single update of 0.6 s ends the effect.
const char* kBang = "Name=Bang\nKind=BURST\nCount=8\nLife=0.5\n";
// Emits 100 per second for 0.5 s, about 50 particles. Their life of 10 s is longer than the tests
// using it run, so counting them shows what was emitted.
const char* kTrail = "Name=Trail\nKind=STREAM\nRate=100\nLife=10\nDuration=0.5\n";

TEST_F(SparkworksTest, EffectsAndEmittersResolveByNameInOneNameSpace) {
  EXPECT_EQ(-1, pts.ptsGetEffectId("Bang")) << "nothing before a load";
  Load({kBang, kTrail});
  EXPECT_EQ(0, pts.ptsGetEffectId("Bang"));
  EXPECT_EQ(1, pts.ptsGetEffectId("TRAIL")) << "names compare without case";
  EXPECT_EQ(0, pts.ptsGetEmitterId("bang")) << "a burst fed to an emitter";
  EXPECT_EQ(1, pts.ptsGetEmitterId("Trail"));
  EXPECT_EQ(-1, pts.ptsGetEffectId(""));
  EXPECT_EQ(-1, pts.ptsGetEffectId(nullptr));
  // Cleared so that the count at the end covers just the two failed lookups. The effect and the
  // emitter lookup share one message for the name.
  capture.Clear();
  EXPECT_EQ(-1, pts.ptsGetEffectId("Sparkle"));
  EXPECT_EQ(-1, pts.ptsGetEmitterId("Sparkle"));
  EXPECT_TRUE(Logged("unknown effect Sparkle", file)) << "the message names the name and the file";
  EXPECT_EQ(1u, capture.lines.size()) << "each unknown name is told once";
}

TEST_F(SparkworksTest, BadEntriesAreLeftOutWithMessagesNamingThem) {
  struct Case {
    const char* section;
    const char* message;
  } cases[] = {
      {"Kind=BURST\nCount=3\n", "[Effect002] has no Name"},
      {"Name=Sparkle\nKind=SPARKLE\nCount=3\n", "effect Sparkle has unknown Kind SPARKLE"},
      {"Name=Bang\nKind=STREAM\nRate=5\n", "effect Bang given twice"},
      {"Name=Empty\nKind=BURST\nCount=0\n", "burst Empty needs a Count"},
      {"Name=Still\nKind=STREAM\nRate=-3\n", "stream Still needs a Rate"},
      {"Name=Brief\nKind=BURST\nCount=2\nLife=0\n", "effect Brief needs a Life"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    capture.Clear();
    // The bad entry sits between two good ones, to show that loading goes on past it. Trail is
    // then id 1 although its section is number 3: ids count the effects kept, not the sections.
    Load({kBang, c.section, kTrail});
    EXPECT_TRUE(Logged(file, c.message));
    EXPECT_EQ(2, pts.GetEffectCount()) << "the file's other effects still load";
    EXPECT_EQ(1, pts.ptsGetEffectId("Trail"));
  }
  capture.Clear();
  // A load that fails must also drop the effects of the load before, since the count is checked to
  // be 0 afterwards.
  std::string missing = dir + "/NoSuchSparks.ini";
  pts.ptsLoadSparkworksData(missing.c_str(), 3);
  EXPECT_TRUE(Logged("particle file", missing));
  EXPECT_EQ(0, pts.GetEffectCount());
  int handle = -1;
  ParticleEffectParams p = at(0, 0, 0);
  // Id 0 was good a moment ago and is now past the end of an empty list, so this checks the range
  // and not just the id -1.
  pts.ptsCreateEffect(&handle, 0, &p, 0.0f);
  pts.ptsUpdateEmitter(&handle, -1, &p, 0.0f);
  pts.ptsUpdate(0.1f);
  pts.ptsRender();
  EXPECT_EQ(-1, handle) << "without effects nothing starts";
  EXPECT_TRUE(gfx.calls.empty());
}

TEST_F(SparkworksTest, HandlesAreNeverReusedAndAnEndedHandleIsRewritten) {
  Load({kBang, kTrail});
  ParticleEffectParams p = at(10, 20, 30);
  int first = Start("Bang", p);
  ASSERT_GT(first, 0);
  EXPECT_TRUE(pts.IsLive(first));
  EXPECT_EQ(8, pts.CountParticles(first));
  // The refresh comes with a moved position, as a game would send it, and still must not add
  // particles.
  p.position[0] = 50;
  EXPECT_EQ(first, Start("Bang", p, first)) << "a live handle is refreshed";
  EXPECT_EQ(8, pts.CountParticles(first)) << "a refresh does not burst again";
  int kept = first;
  pts.ptsCreateEffect(&kept, -1, &p, 0.0f);
  EXPECT_EQ(first, kept) << "id -1 does nothing";

  // 0.6 s is past Bang's life of 0.5 s. A burst has nothing left to emit, so its handle ends
  // together with its particles.
  pts.ptsUpdate(0.6f);
  EXPECT_FALSE(pts.IsLive(first)) << "its particles have died";
  int second = Start("Bang", p, first);
  EXPECT_GT(second, first) << "an ended handle is rewritten with a new one";
  int cleared = Start("Bang", p, 0);
  EXPECT_GT(cleared, second) << "a cleared handle names nothing";

  // Another id on a live handle restarts it: a new handle; the old one stops emitting.
  int trail = Start("Trail", p);
  int restarted = Start("Bang", p, trail);
  EXPECT_GT(restarted, cleared);
  pts.ptsUpdate(0.1f);
  // No update ran between the start of the trail and its restart, so it had emitted nothing. With
  // emission stopped and no particles left, its handle ends at once.
  EXPECT_EQ(0, pts.CountParticles(trail));
  EXPECT_FALSE(pts.IsLive(trail));

  // A new flight's handles still never meet an old one.
  pts.ptsUnloadData();
  EXPECT_EQ(0, pts.GetInstanceCount());
  Load({kBang});
  // Unloading must not set the handle counter back. Otherwise a handle kept from the last flight
  // could name a stranger's effect in the next.
  EXPECT_GT(Start("Bang", p), restarted);
}

TEST_F(SparkworksTest, RefreshKeepsAStreamBurningAndItsWindowClosesWithoutOne) {
  Load({kBang, kTrail});
  ParticleEffectParams p = at(0, 0, 100);
  int refreshed = Start("Trail", p);
  int once = Start("Trail", p);
  for (int i = 0; i < 20; ++i) {
    // Id 1 is Trail. Each refresh opens its window of 0.5 s anew, and the steps of 0.1 s never let
    // it close.
    pts.ptsCreateEffect(&refreshed, 1, &p, 0.0f);
    pts.ptsUpdate(0.1f);
  }
  // 20 steps of 0.1 s make 2 s, so 200 particles, and none has reached its life of 10 s. The
  // tolerance of 1 allows for rounding at the ends of steps.
  EXPECT_NEAR(200, pts.CountParticles(refreshed), 1) << "100 per second for 2 s";
  EXPECT_NEAR(50, pts.CountParticles(once), 1) << "Duration 0.5 s after its start";
  EXPECT_TRUE(pts.IsLive(once)) << "its particles live on";
}

TEST_F(SparkworksTest, AnEmitterNotUpdatedFor025SecondsStopsAndItsParticlesDieOut) {
  Load({"Name=Jet\nKind=STREAM\nRate=100\nLife=1\n"});
  ParticleEffectParams p = at(0, 0, 1000);
  p.velocity[1] = 200;
  int handle = -1;
  for (int i = 0; i < 20; ++i) {
    // At 200 m/s a step of 0.05 s moves the emitter 10 m, so position and velocity agree.
    p.position[1] += 200 * 0.05;
    pts.ptsUpdateEmitter(&handle, 0, &p, 0.0f);
    pts.ptsUpdate(0.05f);
  }
  int first = handle;
  // The 20 steps make exactly one life of 1 s. At 100 per second about 100 particles are alive.
  EXPECT_NEAR(100, pts.CountParticles(first), 1) << "the particles of the last second";
  // A gap shorter than 0.25 s continues the same emitter.
  pts.ptsUpdate(0.2f);
  pts.ptsUpdateEmitter(&handle, 0, &p, 0.0f);
  EXPECT_EQ(first, handle);
  // Forgotten: it emits for 0.25 s more, then nothing; after a life everything is gone.
  for (int i = 0; i < 10; ++i) pts.ptsUpdate(0.05f);
  const auto& pool = pts.GetParticles();
  // Starts far above a real age, so an empty pool fails the check instead of passing it.
  float youngest = 1e9f;
  for (const auto& q : pool) youngest = std::min(youngest, q.age);
  EXPECT_NEAR(0.25f, youngest, 0.03f) << "the last particle was born 0.25 s after the update";
  // The youngest is now about 1.25 s old, past its life of 1 s. With the pool empty the handle
  // ends too.
  pts.ptsUpdate(1.0f);
  EXPECT_EQ(0u, pts.GetParticles().size());
  EXPECT_FALSE(pts.IsLive(first));
  pts.ptsUpdateEmitter(&handle, 0, &p, 0.0f);
  EXPECT_GT(handle, first) << "updating an ended emitter starts a new one";
}

TEST_F(SparkworksTest, EmittedParticlesTrailAlongThePathBetweenUpdates) {
  Load({"Name=Jet\nKind=STREAM\nRate=100\nLife=5\n"});
  ParticleEffectParams p = at(0, 0, 500);
  int handle = -1;
  // The first update and step put the emitter's last position at y = 0, which is where the second
  // step's path begins.
  pts.ptsUpdateEmitter(&handle, 0, &p, 0.0f);
  pts.ptsUpdate(0.1f);
  p.position[1] = 20;
  pts.ptsUpdateEmitter(&handle, 0, &p, 0.0f);
  pts.ptsUpdate(0.1f);
  // The second step's ten particles lie evenly between y = 0 and y = 20, none beyond.
  std::vector<double> ys;
  for (const auto& q : pts.GetParticles())
    if (q.age < 0.1f) ys.push_back(q.position[1]);
  ASSERT_EQ(10u, ys.size());
  std::sort(ys.begin(), ys.end());
  // Ten particles over 20 m stand 2 m apart, each in the middle of its share of the path: 1, 3, 5
  // and so on up to 19.
  for (size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(1.0 + 2.0 * double(i), ys[i], 1e-3);
}

TEST_F(SparkworksTest, DetailScalesCountsAndRatesButKeepsEveryEffect) {
  struct Case {
    // Details 0 to 3 give a quarter, a half, three quarters and the whole, so 8 becomes 2, 4, 6
    // and 8. Values outside are clamped: -1 acts as 0 and 7 as 3. A burst of one would be a
    // quarter of a particle at detail 0 and is kept at 1.
    int detail, eight, one, perSecond;
  } cases[] = {{-1, 2, 1, 10}, {0, 2, 1, 10}, {1, 4, 1, 20}, {2, 6, 1, 30}, {3, 8, 1, 40}, {7, 8, 1, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    Load({"Name=Eight\nKind=BURST\nCount=8\nLife=5\n", "Name=One\nKind=BURST\nCount=1\nLife=5\n",
          "Name=Flow\nKind=STREAM\nRate=40\nLife=5\nDuration=1\n"},
         c.detail);
    ParticleEffectParams p = at(0, 0, 0);
    EXPECT_EQ(c.eight, pts.CountParticles(Start("Eight", p)));
    EXPECT_EQ(c.one, pts.CountParticles(Start("One", p)));
    int flow = Start("Flow", p);
    // Ten steps of 0.1 s fill the stream's Duration of 1 s, so the count equals the scaled rate
    // per second.
    for (int i = 0; i < 10; ++i) pts.ptsUpdate(0.1f);
    EXPECT_NEAR(c.perSecond, pts.CountParticles(flow), 1);
  }
}

TEST_F(SparkworksTest, ThePoolHolds8192AndGivesUpTheOldestFirst) {
  Load({"Name=Big\nKind=BURST\nCount=3000\nLife=2\n", "Name=Huge\nKind=BURST\nCount=10000\nLife=2\n"});
  ParticleEffectParams p = at(0, 0, 0);
  int a = Start("Big", p), b = Start("Big", p), c = Start("Big", p);
  EXPECT_EQ(8192u, pts.GetParticles().size());
  // Three bursts of 3000 make 9000, which is 808 too many. They come off the first burst, leaving
  // it 2192.
  EXPECT_EQ(3000 * 3 - 8192, 3000 - pts.CountParticles(a)) << "the first burst lost its oldest";
  EXPECT_EQ(3000, pts.CountParticles(b));
  EXPECT_EQ(3000, pts.CountParticles(c));
  // The pool keeps its particles oldest first, so the survivors of the first burst are at the
  // front.
  EXPECT_EQ(a, pts.GetParticles().front().handle);
  pts.ptsUpdate(2.5f);
  EXPECT_EQ(0u, pts.GetParticles().size());
  // Particles pushed out of the pool must be taken off their effect's count as well. An effect
  // with a count too high would never be seen to end.
  EXPECT_EQ(0, pts.GetInstanceCount()) << "the counts stayed right: every effect ended";
  int huge = Start("Huge", p);
  // A single burst larger than the pool is cut to 8192. The next 3000 then displace its oldest,
  // leaving 5192.
  EXPECT_EQ(8192, pts.CountParticles(huge));
  int more = Start("Big", p);
  EXPECT_EQ(3000, pts.CountParticles(more));
  EXPECT_EQ(8192 - 3000, pts.CountParticles(huge));
}

// The reference: the equations of motion integrated by RK4 in tiny steps, against the
// module's few uneven steps.
TEST_F(SparkworksTest, MotionFollowsGravityWindAndDragForAnyStepSizes) {
  struct Case {
    float gravity, windFactor, drag;
  } cases[] = {{1, 0, 0}, {0, 1, 0}, {-0.2f, 0.5f, 1.5f}, {1, 1, 0.3f}, {0, 0, 4}};
  // Uneven steps that add up to 1 s. A scheme that is exact only for small or equal steps would
  // drift away from the reference.
  const float steps[] = {0.01f, 0.2f, 0.05f, 0.33f, 0.1f, 0.01f, 0.3f};
  // The axes differ in size and sign, so a swapped axis or a lost sign shows up.
  const VectorClass wind{4, -2, 0.5f};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gravity << " " << c.windFactor << " " << c.drag);
    std::ostringstream s;
    s << "Name=Dot\nKind=BURST\nCount=1\nLife=100\nSpeed=10\nGravity=" << c.gravity << "\nWindFactor=" << c.windFactor
      << "\nDrag=" << c.drag << "\n";
    Load({s.str()});
    pts.ptsSetWindVelocity(&wind);
    ParticleEffectParams p = at(100, 200, 300);
    p.velocity[0] = 5, p.velocity[1] = -3, p.velocity[2] = 2;
    p.direction[0] = 1;  // along +x, no spread
    int h = Start("Dot", p);
    ASSERT_EQ(1, pts.CountParticles(h));
    const auto& q0 = pts.GetParticles().front();
    // The speed along the direction may vary, but must be at least half of Speed: 5 from the
    // caller plus 5. The reference therefore starts from the particle's own state, read before the
    // first update.
    EXPECT_GE(q0.velocity[0], 5 + 5 - 1e-4f);
    EXPECT_NEAR(-3, q0.velocity[1], 1e-5);
    double x[3] = {q0.position[0], q0.position[1], q0.position[2]};
    double u[3] = {q0.velocity[0], q0.velocity[1], q0.velocity[2]};
    double total = 0;
    for (float dt : steps) {
      pts.ptsUpdate(dt);
      total += dt;
    }
    const double g[3] = {0, 0, -9.81 * c.gravity};
    const double w[3] = {wind.x * c.windFactor, wind.y * c.windFactor, wind.z * c.windFactor};
    const int n = 100000;
    const double h4 = total / n;
    for (int i = 0; i < 3; ++i) {
      double xi = x[i], ui = u[i];
      // Gravity and drag change the velocity, while the wind is added to the movement alone. A
      // particle's stored velocity thus leaves the wind out, and the drag acts on motion relative
      // to the air. The three axes do not affect one another and are integrated one by one.
      auto du = [&](double uu) { return g[i] - c.drag * uu; };
      for (int k = 0; k < n; ++k) {
        double k1u = du(ui), k1x = ui + w[i];
        double k2u = du(ui + 0.5 * h4 * k1u), k2x = ui + 0.5 * h4 * k1u + w[i];
        double k3u = du(ui + 0.5 * h4 * k2u), k3x = ui + 0.5 * h4 * k2u + w[i];
        double k4u = du(ui + h4 * k3u), k4x = ui + h4 * k3u + w[i];
        xi += h4 / 6 * (k1x + 2 * k2x + 2 * k3x + k4x);
        ui += h4 / 6 * (k1u + 2 * k2u + 2 * k3u + k4u);
      }
      const auto& q = pts.GetParticles().front();
      EXPECT_NEAR(xi, q.position[i], 1e-3) << "axis " << i;
      EXPECT_NEAR(ui, q.velocity[i], 1e-3) << "axis " << i;
    }
  }
}

TEST_F(SparkworksTest, RenderQueuesCameraFacingQuadsFarToNearPerTexture) {
  gfx.missing = {"Lost"};
  gfx.returnRecords = true;
  // The engine's record says to write depth. The module has to queue with a material that tests
  // depth without writing it, and may not get there by changing this record.
  gfx.record.m_Flags = MAT_DEPTH_BUFFER_WRITE;
  Load({"Name=Red\nKind=BURST\nCount=1\nLife=2\nSize=2\nGrowth=1\nTexture=A\nColor=1,0.5,0\nAlpha=0.8\n",
        "Name=Blue\nKind=BURST\nCount=1\nLife=2\nSize=4\nTexture=B\nColor=0,0,1\n",
        "Name=Plain\nKind=BURST\nCount=1\nLife=2\nTexture=Lost\n", "Name=Same\nKind=BURST\nCount=1\nTexture=a\n"});
  EXPECT_TRUE(Logged("texture Lost of effect Plain", file));
  ASSERT_EQ(2u, gfx.loaded.size()) << "a texture named twice is loaded once";
  // In loading order the recorder gives 10 for A and 11 for B. The fourth effect names "a" and
  // must share the id of A, as texture names compare without case.
  const int texA = pts.GetTextureId(0), texB = pts.GetTextureId(1);
  EXPECT_EQ(texA, pts.GetTextureId(3));

  // The eye at (1000, 2000, 500) looking east, its up tilted towards north.
  const PositionClass eye{1000, 2000, 500};
  // Makes the tilted axes unit length, so that distances along them are true metres in the corner
  // checks.
  const float s = std::sqrt(0.5f);
  MatrixClass view;
  view.row[1] = {1, 0, 0};
  view.row[2] = {0, s, s};
  view.row[0] = {0, s, -s};  // right = forward x up
  pts.ptsSetViewPosition(&eye);
  pts.ptsSetViewOrientation(&view);
  pts.ptsSetLightLevel(0.5f);
  // Started near, far, middle, so neither the order of birth nor its reverse passes for a sort by
  // distance.
  for (double d : {10.0, 30.0, 20.0}) Start("Red", at(1000 + d, 2000, 500));
  Start("Red", at(990, 2000, 500));  // behind the eye
  Start("Blue", at(1015, 2001, 502));
  Start("Plain", at(1005, 2000, 500));
  pts.ptsUpdate(0.5f);
  pts.ptsRender();

  // Into the scene, tested against its depth without writing it; none drawn at once.
  const std::string queued = "queued 1 tested against depth";
  // The batch without a texture comes first, then A, then B, and the texture is unbound at the
  // end. Red is queued as 3 although four were started: the one behind the eye is dropped.
  std::vector<std::string> expected = {"plain", "blend 1", "create mesh 4", queued,
                                       "texture " + std::to_string(texA), "blend 1", "create mesh 4",
                                       "queued 3 tested against depth",
                                       "texture " + std::to_string(texB), "blend 1", "create mesh 4", queued,
                                       "plain"};
  EXPECT_EQ(expected, gfx.calls);
  EXPECT_EQ(0u, gfx.record.m_Flags & MAT_DEPTH_BUFFER_CHECK) << "the engine's own record is left alone";
  // The blue particle's mesh: a sphere round it, relative to the eye, holding its quad.
  const float* sphere = gfx.meshes[2]->sphere;
  EXPECT_NEAR(15, sphere[0], 1e-4);
  EXPECT_NEAR(1, sphere[1], 1e-4);
  EXPECT_NEAR(2, sphere[2], 1e-4);
  // With Size 4 a corner lies 2 m out along both axes, about 2.83 m from the centre. A smaller
  // sphere could get the quad culled while a corner is in view.
  EXPECT_GE(sphere[3], 2 * std::sqrt(2.0f));

  ASSERT_EQ(5u, gfx.quads.size());
  const double reds[] = {30, 20, 10};  // far to near
  for (int i = 0; i < 3; ++i) {
    // Quad 0 is the plain one, 1 to 3 are the reds and 4 is the blue.
    const RecordingGfx::Quad& q = gfx.quads[size_t(1 + i)];
    EXPECT_EQ(texA, q.texture);
    float cx = 0, cy = 0, cz = 0;
    for (const ColorVertex& v : q.v) cx += v.position[0] / 4, cy += v.position[1] / 4, cz += v.position[2] / 4;
    EXPECT_NEAR(reds[i], cx, 1e-4) << "relative to the eye";
    EXPECT_NEAR(0, cy, 1e-4);
    EXPECT_NEAR(0, cz, 1e-4);
    // Size 2 grown by 1 m/s for 0.5 s: corners 1.25 m along the eye's right and up.
    const float half = 1.25f;
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
      const ColorVertex& v = q.v[k];
      for (int a = 0; a < 3; ++a) {
        float want = (a == 0 ? float(reds[i]) : 0.0f) + half * (corner[k][0] * (&view.row[0].x)[a]) +
                     half * (corner[k][1] * (&view.row[2].x)[a]);
        EXPECT_NEAR(want, v.position[a], 1e-4) << "corner " << k << " axis " << a;
      }
      // Light 0.5 turns the colour 1, 0.5, 0 into 0.5, 0.25, 0. The alpha is not lit: after 0.5 s
      // of a 2 s life it is 0.8 * 0.75 = 0.6.
      EXPECT_FLOAT_EQ(0.5f, v.colour[0]) << "colour times the light level";
      EXPECT_FLOAT_EQ(0.25f, v.colour[1]);
      EXPECT_FLOAT_EQ(0.0f, v.colour[2]);
      EXPECT_NEAR(0.8f * 0.75f, v.colour[3], 1e-6) << "fading over its life";
    }
    EXPECT_EQ(0, q.v[3].uv[0]);
    EXPECT_EQ(0, q.v[3].uv[1]) << "the texture's top row at the quad's top";
  }
  EXPECT_EQ(-1, gfx.quads[0].texture) << "a texture that did not load: drawn plain";
  EXPECT_EQ(texB, gfx.quads[4].texture);

  // The next frame's quads go into the same meshes.
  gfx.calls.clear();
  gfx.quads.clear();
  pts.ptsRender();
  EXPECT_EQ(0, std::count(gfx.calls.begin(), gfx.calls.end(), std::string("create mesh 4")));
  EXPECT_EQ(5u, gfx.quads.size());

  gfx.calls.clear();
  pts.ptsUnloadData();
  // A is used by two effects but released once, and the texture that failed to load is not
  // released at all.
  EXPECT_EQ((std::vector<int>{texA, texB}), gfx.released);
  EXPECT_EQ(3, gfx.meshesReleased);
  pts.ptsRender();
  EXPECT_TRUE(gfx.calls.empty());
}

TEST_F(SparkworksTest, AFlaresAgeFadesItAndTheCallersSizeScalesIt) {
  Load({"Name=Flare\nKind=BURST\nCount=1\nLife=10\nSize=2\nGrowth=1\nAlpha=0.8\n"});
  ParticleEffectParams p = at(0, 0, 0);
  p.size = 3;
  int h = -1;
  pts.ptsCreateEffect(&h, 0, &p, 0.25f);
  const auto& q = pts.GetParticles().front();
  // The caller's size 3 multiplies both Size 2 and Growth 1. The age 0.25 takes a quarter off the
  // alpha, 0.8 to 0.6, already at the start, as no update has run.
  EXPECT_FLOAT_EQ(6.0f, q.size);
  EXPECT_FLOAT_EQ(3.0f, q.growth);
  EXPECT_FLOAT_EQ(0.8f * 0.75f, q.alpha);
}

TEST_F(SparkworksTest, TraceLogsStartsAndEnds) {
  std::string trace = dir + "/trace.txt";
  // The variable is set for the load alone. The starts and ends traced after unsetenv show that it
  // is read during loading.
  setenv("KESH_PTS_TRACE", trace.c_str(), 1);
  Load({kBang});
  unsetenv("KESH_PTS_TRACE");
  Start("Bang", at(1, 2, 3));
  // One step of 1 s outlasts Bang's life of 0.5 s, so the end is logged with the time 1.000.
  pts.ptsUpdate(1.0f);
  pts.ptsUnloadData();
  std::ifstream in(trace);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, text.find("start")) << text;
  EXPECT_NE(std::string::npos, text.find("Bang 1.0 2.0 3.0")) << text;
  EXPECT_NE(std::string::npos, text.find("1.000 end")) << text;
}

// Stands outside the fixture because it must reach the particles through the loaded library and
// its registered interface, not through the global linked into the tests.
TEST(SparkworksModule, LoadsThroughTheDllManagerRegistersPtsAndRunsHeadless) {
  CoreServices core;
  ASSERT_EQ(1, coreInit(core));
  DebugCapture capture;
  capture.Attach(core.debug);
  core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  ASSERT_TRUE(core.dll.dllLoadLibrary("Sparkworks.dll"));
  auto* pts = coreGet<PTSInterface>(core, "PTS");
  ASSERT_NE(nullptr, pts);
  // The shipped particle file, without a graphics engine: simulated, not drawn.
  pts->ptsLoadSparkworksData(KESH_RUN_DIR "/Flight/Sparkworks.ini", 2);
  for (const char* name :
       {"Smoke", "Fire", "Explosion", "Dust", "Splash", "MuzzleFlash", "Contrail", "Exhaust", "Rain"})
    EXPECT_GE(pts->ptsGetEffectId(name), 0) << name;
  // Loading the library, reading the shipped file and looking up the nine names must leave no
  // message of the module's. This also catches a mistake in the shipped file.
  for (const std::string& l : capture.lines) EXPECT_EQ(std::string::npos, l.find("Sparkworks")) << l;
  ParticleEffectParams p = at(100, 100, 50);
  int boom = -1, trail = -1;
  pts->ptsCreateEffect(&boom, pts->ptsGetEffectId("Explosion"), &p, 0.0f);
  pts->ptsUpdateEmitter(&trail, pts->ptsGetEmitterId("Contrail"), &p, 0.0f);
  EXPECT_GT(boom, 0);
  // Effects and emitters draw their handles from the same counter.
  EXPECT_GT(trail, boom);
  VectorClass wind{3, 0, 0};
  pts->ptsSetWindVelocity(&wind);
  pts->ptsUpdate(0.1f);
  pts->ptsRender();
  pts->ptsUnloadData();
  // The interface is given back before the library is freed, since its code lives there.
  // Afterwards the name must no longer resolve.
  coreRelease(core, "PTS", &pts);
  EXPECT_TRUE(core.dll.dllFreeLibrary("Sparkworks.dll"));
  EXPECT_EQ(nullptr, coreGet<PTSInterface>(core, "PTS"));
  coreShutdown(core);
}

}  // namespace
