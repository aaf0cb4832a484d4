// The sample jet of the run tree, listed and bound through the real Renderer module: every
// node the data names is found in its model, the wheel centres are the model's as its
// description places them, and at the ground attitude every contact wheel stands on the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "AircraftType.h"
#include "CockpitData.h"
#include "CoreAccess.h"
#include "Dir.h"
#include "ModelDescription.h"
#include "ObjectWorld.h"
#include "TypeList.h"
#include "core/CoreServices.h"
#include "interfaces/gfx.h"

namespace {

// Takes a sample aircraft through listing, marking and loading, then checks the loaded record
// against two independent sources: the loaded model's FindNode and the node positions summed from
// the text description. For each test SetUp starts the core, loads the renderer, builds the global
// g_JetbodyTypeList and opens a session, and TearDown undoes this in reverse. The tests must mark
// the type and call LoadMarked before they read node ids or cockpit data.
class SampleJetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This check comes before coreInit, so a skipped run leaves nothing to undo. The null test
    // must come first, because a std::string cannot be built from a null pointer.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "offscreen") GTEST_SKIP() << "runs on the offscreen driver";
    ASSERT_EQ(1, coreInit(core));
    // Set as soon as the core is up: an ASSERT failing further down leaves SetUp early, and
    // TearDown must still shut the core down.
    started = true;
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Renderer.dll"));
    gfx = coreGet<GFXInterface>(core, "GFX");
    ASSERT_TRUE(gfx);
    GraphicsSettings s = {};
    s.width = 64, s.height = 48, s.colourDepth = 32, s.depthBuffer = 1, s.depthBufferBits = 24;
    s.maxVertexCount = 8192, s.maxIndexCount = 12288, s.maxTextureCount = 64, s.maxModelType = 16;
    s.maxMeshPerScene = 64, s.maxModelPerScene = 16, s.maxLightPerScene = 8;
    RendererOptions options = {};
    ASSERT_EQ(1, gfx->gfxInitialize(&s, &options));
    // The directory stays changed until the dirPop in TearDown, so the test bodies also run from
    // the Objects folder.
    dirPush();
    ASSERT_EQ(1, dirChange(KESH_RUN_DIR "/Objects"));
    g_JetbodyTypeList.Build();
    objWorldBeginSession();
    g_JetbodyTypeList.BeginSession();
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after a skipped or failed SetUp; without this return it would
    // shut down a core that never started.
    if (!started) return;
    // The order mirrors SetUp: the session ends before the types are freed, the types are freed
    // while the renderer is still up, and the library goes only after its interface is released.
    objWorldEndSession();
    g_JetbodyTypeList.FreeAll();
    dirPop();
    if (gfx) {
      gfx->gfxShutdown();
      coreRelease(core, "GFX", &gfx);
    }
    core.dll.dllFreeLibrary("Renderer.dll");
    coreShutdown(core);
  }

  // Model positions of the description's nodes: each node's position plus its parents'.
  static std::map<std::string, VectorClass> DescribedPositions() {
    std::ifstream in(KESH_DATA_DIR "/Objects/Aircraft/Tiira/Tiira.model", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    modelwriter::ModelDescription d;
    std::string error;
    // An EXPECT, because an ASSERT can only be used in a function returning void.
    EXPECT_TRUE(modelwriter::parseDescription(text.str(), "Tiira.model", d, error)) << error;
    std::map<std::string, VectorClass> out;
    for (const auto& node : d.model.nodes) {
      VectorClass p{0, 0, 0};
      // Climbs from the node to its root, where a negative parent index ends the loop. Only
      // offsets are added, so a node at (0, 1, 0) under a root at (0, 2, -1) gives (0, 3, -1);
      // this is the model position as long as no parent is turned.
      for (const modelfile::NodeRecord* n = &node; n;
           n = n->parent >= 0 ? &d.model.nodes[size_t(n->parent)] : nullptr)
        p = p + VectorClass{n->position[0], n->position[1], n->position[2]};
      out[node.name] = p;
    }
    return out;
  }

  CoreServices core;
  bool started = false;
  GFXInterface* gfx = nullptr;
};

TEST_F(SampleJetTest, EveryNameResolvesAndTheWheelsStandOnTheGround) {
  const int index = g_JetbodyTypeList.FindIndex("Tiira");
  ASSERT_GE(index, 0);
  AircraftTypeClass* t = g_JetbodyTypeList.Type(index);
  EXPECT_EQ(1, t->hasCockpit);
  EXPECT_STREQ("Sensorpack70.dll", t->avionicsModuleName);
  g_JetbodyTypeList.MarkUsed(index);
  g_JetbodyTypeList.LoadMarked();
  ASSERT_GE(t->modelId, 0) << "the model loads";
  ModelClass* model = gfx->gfxGetModel(t->modelId);
  ASSERT_TRUE(model);

  std::map<std::string, VectorClass> described = DescribedPositions();
  int gears = 0, named = 0;
  // An empty name means the data asks for no node: it is neither checked nor counted. Any other
  // name needs an id, and the id must be the one the loaded model gives for that name.
  auto resolved = [&](const char* name, int id, const char* what) {
    if (!name[0]) return;
    ++named;
    EXPECT_NE(-1, id) << what << " " << name;
    if (id != -1) {
      EXPECT_EQ(id, model->FindNode(name)) << name;
    }
  };
  for (int ci = 0; ci < t->componentCount; ++ci) {
    AircraftComponentDataClass& c = t->components[ci];
    resolved(c.nodeName, c.nodeId, "component");
    for (int si = 0; si < c.systems.GetCount(); ++si) {
      auto* s = static_cast<SystemDataClass*>(c.systems.GetAt(si));
      // The type code decides the cast, so each case must name the record class that belongs to
      // its code. Both control surface kinds share one class.
      switch (s->type) {
        case SYS_CONTROL_SURFACE:
        case SYS_HIGHLIFT_DEVICE: {
          auto* cs = static_cast<ControlSurfaceDataClass*>(s);
          resolved(cs->nodeName, cs->nodeId, "surface");
          break;
        }
        case SYS_AIRBRAKE: {
          auto* a = static_cast<AirbrakeDataClass*>(s);
          resolved(a->nodeName, a->nodeId, "airbrake");
          break;
        }
        case SYS_JET_ENGINE: {
          auto* j = static_cast<JetEngineDataClass*>(s);
          resolved(j->afterburnerNodeName, j->afterburnerNodeId, "afterburner");
          EXPECT_TRUE(j->engineFlags & ENGINE_THRUST_ALONG_Y);
          break;
        }
        case SYS_WEAPON_STATION: {
          auto* w = static_cast<WeaponStationDataClass*>(s);
          resolved(w->nodeName, w->nodeId, "pylon");
          break;
        }
        case SYS_LIGHT: {
          auto* l = static_cast<LightDataClass*>(s);
          resolved(l->nodeName, l->nodeId, "light");
          break;
        }
        case SYS_PILOT_COCKPIT: {
          auto* p = static_cast<CrewSeatDataClass*>(s);
          resolved(p->canopyNodeName, p->canopyNodeId, "canopy");
          EXPECT_EQ(1, p->canopyAnimationIndex) << "the canopy's sequence";
          break;
        }
        case SYS_LANDING_GEAR: {
          auto* g = static_cast<LandingGearDataClass*>(s);
          resolved(g->nodeName, g->nodeId, "gear");
          // Stops the test on any other count, since only wheel 0 is looked at below.
          ASSERT_EQ(1, g->wheelCount) << g->nodeName;
          resolved(g->wheelNodeNames[0], g->wheelNodeIds[0], "wheel");
          EXPECT_EQ(0, g->animationIndex) << "the gear's sequence";
          // The centre is the wheel node's, as the description places it, from the CG.
          const VectorClass want = described[g->wheelNodeNames[0]] - t->cgPosition;
          EXPECT_NEAR(want.x, g->deployedCentre.x, 1e-4) << g->nodeName;
          EXPECT_NEAR(want.y, g->deployedCentre.y, 1e-4) << g->nodeName;
          EXPECT_NEAR(want.z, g->deployedCentre.z, 1e-4) << g->nodeName;
          EXPECT_GT(g->retractedCentre.z - g->deployedCentre.z, 0.5f) << g->nodeName << ": retracted, the wheel sits higher";
          // At the ground attitude the half-compressed wheel's foot is on the ground.
          const float p = t->groundPitch;
          // The wheel's lowest point seen from the centre of gravity: down by the radius, up by
          // half the stroke. A centre at -1.5 with radius 0.3 and stroke 0.2 gives -1.7.
          const float foot = g->deployedCentre.z - g->rollingRadius + 0.5f * g->shockStroke;
          // Pitching by p puts the foot at y sin p + z cos p relative to the centre of gravity,
          // and adding groundHeight must give 0. With p = 0 and a foot at -1.7, groundHeight has
          // to be 1.7.
          EXPECT_NEAR(0, t->groundHeight + g->deployedCentre.y * std::sin(p) + foot * std::cos(p), 1e-3)
              << g->nodeName;
          ++gears;
          break;
        }
        default: break;
      }
    }
  }
  EXPECT_EQ(3, gears);
  EXPECT_EQ(3, t->gearContactCount);
  // Guards the lambda's early return: if the names were read as empty, every check above would be
  // skipped and the test would still pass.
  EXPECT_GT(named, 20);
  EXPECT_GT(t->groundHeight, 1.0f);
  // 0.05 radians is about 2.9 degrees, nose up or down.
  EXPECT_LT(std::fabs(t->groundPitch), 0.05f) << "nearly level on its tricycle gear";
  EXPECT_TRUE(t->typeFlags & TYPE_RETRACTABLE_GEAR);
  EXPECT_TRUE(t->typeFlags & TYPE_AFTERBURNER);
  EXPECT_EQ(2, t->flapSettingCount);
}

// The sample cockpit's reflector sight: the seat's record with its flags and sizes, and its
// five pictures (drawn by the build into the type's folder) loaded with the cockpit's graphics.
TEST_F(SampleJetTest, TheCockpitsReflectorSightLoadsItsPictures) {
  const int index = g_JetbodyTypeList.FindIndex("Tiira");
  ASSERT_GE(index, 0);
  AircraftTypeClass* t = g_JetbodyTypeList.Type(index);
  g_JetbodyTypeList.MarkUsed(index);
  g_JetbodyTypeList.LoadMarked();
  ASSERT_TRUE(t->cockpit.file);
  ASSERT_GE(t->cockpit.file->seatCount, 1);
  // A reference, not a copy: the texture ids are read through it after ckpLoadCockpitGraphics has
  // filled them in.
  const GunsightDataClass& g = t->cockpit.file->seats[0].gunsight;
  const uint32_t wanted = GUNSIGHT_PRESENT | GUNSIGHT_COMPUTED_IMAGE | GUNSIGHT_HIDE_ROLL_TABS_AG | GUNSIGHT_LEAD_COMPUTING |
                          GUNSIGHT_RANGE_BAR_GUN;
  // The whole word is compared, so an extra flag fails as much as a missing one.
  EXPECT_EQ(wanted, g.flags);
  EXPECT_NEAR(80 * 0.0005585f, g.milSize, 1e-6f);
  EXPECT_EQ(60, g.defaultDepression);
  // As the player's bind loads them: from the type's folder.
  dirPush();
  ASSERT_EQ(1, dirChange(t->folderPath));
  ckpLoadCockpitGraphics(&t->cockpit, t->name);
  dirPop();
  for (GunsightImage i : {GUNSIGHT_IMAGE_MAIN, GUNSIGHT_IMAGE_AG, GUNSIGHT_IMAGE_ROLL_TABS, GUNSIGHT_IMAGE_RANGE_BAR,
                          GUNSIGHT_IMAGE_COMPUTED})
    EXPECT_NE(-1, g.textures[i]) << g.imageNames[i];
  EXPECT_EQ(-1, g.textures[GUNSIGHT_IMAGE_FIXED]) << "no fixed image";
  EXPECT_EQ(-1, g.textures[GUNSIGHT_IMAGE_HEADING_SCALE]) << "no heading scale";
  // Released while the renderer is still up; TearDown shuts it down afterwards.
  ckpReleaseCockpitGraphics(&t->cockpit);
}

}  // namespace
