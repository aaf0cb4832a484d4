// The cockpit data file read into a type's cockpit data, and the bound type's graphics loaded
// and released against a recording graphics engine that keeps count of what is still held.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "AircraftModule.h"
#include "AircraftTestSupport.h"
#include "AircraftType.h"
#include "CockpitData.h"
#include "MaterialClass.h"
#include "NullFakes.h"
#include "NullModel.h"
#include "ObjectWorld.h"
#include "PlayerData.h"

namespace {

// A cockpit model: nodes by name, one material each.
class PitModel : public NullModel {
 public:
  // The parameter hides the member of the same name and is empty once moved from, so the material
  // count is taken through this->names. That relies on names being declared before materials,
  // since members are initialised in the order of declaration.
  explicit PitModel(std::vector<std::string> names) : names(std::move(names)), materials(this->names.size()) {
    for (MaterialClass& m : materials) {
      m = MaterialClass{};
      // Every material starts lit, without a texture and with the stage bits set, so that a test
      // can see which of these the loading clears.
      m.m_Flags = MAT_LIGHT_ENABLED;
      m.m_Stages[0].m_TextureId = -1;
      m.m_Stages[0].m_Flags = STAGE_MIP_MAP | 0x3c;
    }
  }
  // The index found serves as node id and as material index alike, so the name list given to the
  // constructor fixes both.
  int Find(const char* name) const {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return int(i);
    return -1;
  }
  MaterialClass* GetNodeMaterial(int node) override {
    return node >= 0 && node < int(materials.size()) ? &materials[size_t(node)] : nullptr;
  }
  void SetNodeVisible(int node, int visible) override { shown[node] = visible; }

  std::vector<std::string> names;
  std::vector<MaterialClass> materials;
  std::map<int, int> shown;
};

// Textures and render targets get ids from 100 up; a release gives one back. The calls in order.
class CountingGfx : public NullGFX {
 public:
  // The folder first, then the model's file in it.
  int gfxLoadModel(const char* folder, const char* file, int flags) override {
    calls.push_back(std::string("model ") + (file ? file : "null") + " " + (folder ? folder : "null"));
    // Only this one file name fails; any other file gives the single model id, 1.
    return file && std::string(file) == "Missing.model" ? -1 : 1;
  }
  void gfxUnloadModel(int model) override { calls.push_back("unload " + std::to_string(model)); }
  ModelClass* gfxGetModel(int model) override { return model == 1 ? pit : nullptr; }
  int gfxFindModelNode(int model, const char* node) override { return model == 1 && node ? pit->Find(node) : -1; }
  int gfxLoadTexture(const char* name, int, int, int) override {
    calls.push_back(std::string("texture ") + name);
    return Make();
  }
  int gfxCreateRenderTarget(int w, int h, int depth) override {
    calls.push_back("target " + std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(depth));
    return Make();
  }
  int gfxReleaseTexture(int t) override {
    calls.push_back("release " + std::to_string(t));
    // Erasing nothing means the id was never made here or has already gone back. Both count as a
    // bad release.
    if (!live.erase(t)) ++badReleases;
    return 1;
  }
  int Make() {
    // Ids only go up and are never handed out twice, so a late release of an old id cannot pass
    // for a newer texture.
    live.insert(next);
    return next++;
  }

  PitModel* pit = nullptr;
  std::vector<std::string> calls;
  std::set<int> live;
  // Starting at 100 keeps these ids apart from the avionics' textures, which use small numbers.
  int next = 100, badReleases = 0;
};

class MapTerrain : public NullTER {
 public:
  // Gives the same record through the argument and the return value, so it does not matter which
  // one the caller uses.
  const TerrainInfo* terGetTerrainInfo(const TerrainInfo** out) override {
    if (out) *out = &info;
    return &info;
  }
  TerrainInfo info{};
};

class ScopeAvionics : public NullAVN {
 public:
  // Not made by the counting engine, so a release of 7 would show up as a bad one.
  int avnGetRWRTexture() override { return 7; }  // the avionics' own
};

class CockpitDataTest : public AircraftDataTest {
 protected:
  // The cockpit is freed while the core services still run; the base class shuts them down last.
  // Engines that a test put into the globals are locals of its body and are gone by now, so a test
  // that loads graphics must release them itself before it ends.
  void TearDown() override {
    ckpFreeCockpitData(&cockpit);
    g_ObjWorld.gfx = nullptr;
    g_ObjWorld.ter = nullptr;
    g_Jetbody.avn = nullptr;
    g_Jetbody.options = {};
    AircraftDataTest::TearDown();
  }
  // The INI is destroyed on return, so the checks look only at what the cockpit data holds by
  // itself. The result is 1 for any number of seats and 0 when there is none.
  int Read(const std::string& text) {
    auto ini = iniFromText(text);
    return ckpReadCockpitData(*ini, &cockpit);
  }
  // What the file says about an instrument sits under cockpit.file, while its value and position
  // tables sit under cockpit.seats. Both use the same indices, counted from 0 where the section
  // names count from 001.
  CockpitInstrumentClass& Instrument(int seat, int k) { return cockpit.file->seats[seat].instruments[k]; }
  InstrumentItemClass& Item(int seat, int k) { return cockpit.seats[seat].instruments[k]; }
  GunsightDataClass& Gunsight(int seat) { return cockpit.file->seats[seat].gunsight; }

  AircraftCockpitDataClass cockpit;
};

// Seats are counted from 001 without gaps, so a file that starts at 002 has none. The file pointer
// then stays null, and the accessors above must not be used.
TEST_F(CockpitDataTest, NoSeatIsNoCockpitOfItsOwn) {
  EXPECT_EQ(0, Read("[CockpitData]\nDirectory=Pit\n[CockpitSeat002]\nModelName=pit\n"));
  EXPECT_EQ(0, cockpit.seatCount);
  EXPECT_EQ(nullptr, cockpit.file);
}

TEST_F(CockpitDataTest, InstrumentsTakeTheirTypeAndThePerTypeKeys) {
  // An assertion instead of an expectation, because everything below goes through cockpit.file.
  // The first type is written in small letters on purpose: the type words match in either case.
  ASSERT_EQ(1, Read("[CockpitSeat001]\nInstrument[001]=Adi\nInstrument[002]=LowAlt\nInstrument[003]=Indexer\n"
                    "Instrument[004]=Caged\nInstrument[005]=Counter\nInstrument[006]=Speed\nInstrument[007]=Nowhere\n"
                    "InternalClipDistMin=0.05\n"
                    "[Adi]\nType=attitude_director_indicator\nMovementType=ATTITUDE\nReverseYaw=TRUE\n"
                    "[LowAlt]\nType=LOW_ALT_WARNING_LIGHT\nMovementType=LIGHT\nValueUnit=FEET\n"
                    "Set[01].Position=1\nSet[01].Value=100\nSet[02].Position=0\nSet[02].Value=200\n"
                    "[Indexer]\nType=ANGLE_OF_ATTACK_INDEXER\nMovementType=LIGHT\nValueUnit=FEET\n"
                    "Set[01].Value=8\nSet[02].Value=6\n"
                    "[Caged]\nType=CAGED\nMovementType=ROTATION_X\n"
                    "[Counter]\nType=TRUE_AIRSPEED_INDICATOR\nMovementType=ANALOG_COUNTER\nValueUnit=KNOTS\nScale=0\n"
                    "CounterNodeFormat=Wheel%d\n"
                    "[Speed]\nType=AIRSPEED_INDICATOR\nMovementType=ROTATION_Z\nValueUnit=KNOTS\n"
                    "Set[01].Position=0\nSet[01].Value=0\nSet[02].Position=-300\nSet[02].Value=600\n"));
  ASSERT_EQ(1, cockpit.seatCount);
  ASSERT_EQ(7, cockpit.file->seats[0].instrumentCount);
  // Angles are kept in radians and speeds in metres per second; one knot is 1852 / 3600 = 0.5144
  // m/s.
  const float degree = float(M_PI / 180), knot = 1852.0f / 3600.0f;
  EXPECT_EQ(16, Instrument(0, 0).type);
  EXPECT_FLOAT_EQ(-1.0f, Instrument(0, 0).scale) << "ReverseYaw";
  EXPECT_EQ(11, Instrument(0, 1).type);
  EXPECT_NEAR(30.48f, Item(0, 1).values[0], 1e-4f) << "100 feet, whatever the movement";
  EXPECT_EQ(15, Instrument(0, 2).type);
  // The section says ValueUnit=FEET, yet 8 must become 0.1396 radians: for this type the
  // instrument decides the unit.
  EXPECT_NEAR(8 * degree, Item(0, 2).values[0], 1e-6f) << "degrees, not the value unit";
  EXPECT_NEAR(6 * degree, Item(0, 2).values[1], 1e-6f);
  EXPECT_EQ(-1, Instrument(0, 3).type) << "CAGED is a HUD mode word, not a type";
  EXPECT_EQ(1, Instrument(0, 4).type) << "TRUE_AIRSPEED_INDICATOR";
  // A scale of zero would hold the counter still, so it counts as 1 and only the knot factor
  // remains.
  EXPECT_NEAR(knot, Instrument(0, 4).scale, 1e-5f) << "Scale 0 takes 1";
  // The movement is a rotation, so positions are angles: -300 degrees is -5.236 radians. The
  // values beside them follow ValueUnit instead.
  EXPECT_NEAR(-300 * degree, Item(0, 5).positions[1], 1e-5f);
  EXPECT_NEAR(600 * knot, Item(0, 5).values[1], 1e-3f);
  // The entry still takes its place, which is why seven instruments are counted and the later ones
  // would keep their indices.
  EXPECT_EQ(-1, Instrument(0, 6).type) << "a missing section";
  for (int k = 0; k < 7; ++k)
    for (int n : Instrument(0, k).nodes) EXPECT_EQ(-1, n) << "no nodes before the graphics load";
  // One key for the near distance, its own for the far one.
  EXPECT_FLOAT_EQ(0.05f, cockpit.seats[0].internalNearClip);
  // The text gives no far distance, so this is the default.
  EXPECT_FLOAT_EQ(10.0f, cockpit.seats[0].internalFarClip);
}

TEST_F(CockpitDataTest, GunsightsByTheirSections) {
  // Four seats for four ways to a sight: a name without a section, a fixed sight, a lead computing
  // one, and no name at all.
  ASSERT_EQ(1, Read("[CockpitSeat001]\nGunsight=NoSuchSight\n"
                    "[CockpitSeat002]\nGunsight=Fixed\n"
                    "[CockpitSeat003]\nGunsight=Lead\n"
                    "[CockpitSeat004]\nPosition=0,1,1\n"
                    "[Fixed]\nFixedSight=TRUE\nGunsightName=ring.bmp\nGunsightMilSize=2\nAGGunsightName=ag.bmp\n"
                    "MaxDepression=40\nLeadComputing=TRUE\n"
                    "[Lead]\nGunsightName=pipper.bmp\nLeadComputing=TRUE\nGunsightComputedName=lead.bmp\n"
                    "RangeBarOrientation=ccw\nRangeBarHasGunRange=TRUE\nRangeBarMaxGun=900\nRocketDepression=12\n"
                    "HeadingScale=TRUE\nGunsightHeadingScaleName=scale.bmp\nHeadingScaleShowRange=TRUE\n"
                    "HeadingScaleSwitchRange=3000\nViewLimitUp=70000\n"
                    "[WeaponTypeID]\nHeater=3\nRadarMissile=4\nBomb=\n"));
  ASSERT_EQ(4, cockpit.seatCount);
  struct Case {
    int seat;
    uint32_t flags;
  } cases[] = {
      {0, 0},  // no such section
      {1, GUNSIGHT_PRESENT | GUNSIGHT_FIXED},
      {2, GUNSIGHT_PRESENT | GUNSIGHT_LEAD_COMPUTING | GUNSIGHT_COMPUTED_IMAGE | GUNSIGHT_RANGE_BAR_GUN |
              GUNSIGHT_HEADING_SCALE | GUNSIGHT_HEADING_SCALE_RANGE | GUNSIGHT_SWITCH_RANGE},
      {3, 0},  // no key
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.flags, Gunsight(c.seat).flags) << "seat " << c.seat + 1;
    // No texture exists before the graphics load, and -1 says so even for a sight that is not
    // present.
    for (int t : Gunsight(c.seat).textures) EXPECT_EQ(-1, t) << "seat " << c.seat + 1;
  }
  // A fixed sight keeps its image and mil size; everything after stays zero.
  const GunsightDataClass& fixed = Gunsight(1);
  EXPECT_STREQ("ring.bmp", fixed.imageNames[GUNSIGHT_IMAGE_MAIN]);
  EXPECT_NEAR(2 * 0.0005585f, fixed.milSize, 1e-9f);
  // The file does name ag.bmp, a depression of 40 and lead computing for this sight. Reading stops
  // after the mil size of a fixed sight, so none of them may arrive.
  EXPECT_STREQ("", fixed.imageNames[GUNSIGHT_IMAGE_AG]);
  EXPECT_EQ(0, fixed.maxDepression);
  EXPECT_EQ(0, fixed.rocketDepression);
  EXPECT_EQ(0.0f, fixed.maxLeadRange);
  const GunsightDataClass& lead = Gunsight(2);
  EXPECT_EQ(2, lead.rangeBarOrientation);
  EXPECT_FLOAT_EQ(900, lead.rangeBarMaxGun);
  // This and the next are defaults, since the section gives no lead ranges.
  EXPECT_FLOAT_EQ(800, lead.maxLeadRange);
  EXPECT_FLOAT_EQ(300, lead.defaultLeadRange);
  EXPECT_EQ(12, lead.rocketDepression);
  // An absent depression is -1 for a sight that was read in full, unlike the 0 of the fixed sight,
  // where the reader never got that far.
  EXPECT_EQ(-1, lead.gunDepression);
  EXPECT_NEAR(1.0, lead.headingScaleArcTangent, 1e-6) << "45 degrees";
  // The divisor is 360 * 185.2 = 66672. The second factor has the same form with 10 in place of
  // 185.2, giving 3600.
  EXPECT_NEAR(2 * M_PI / 66672, lead.headingScaleRangeFactor, 1e-12) << "the unit defaults to 185.2";
  EXPECT_NEAR(2 * M_PI / 3600, lead.headingScaleRangeFactor2, 1e-9);
  EXPECT_FLOAT_EQ(3000, lead.headingScaleSwitchRange);
  // 70000 does not fit 16 bits and wraps to 70000 - 65536 = 4464. The test pins that result.
  EXPECT_FLOAT_EQ(float(int16_t(70000)), lead.viewLimits[0]) << "a 16-bit value";
  // The key without a value still makes an entry, so the count is three.
  ASSERT_EQ(3, cockpit.file->weaponTypeIdCount);
  EXPECT_STREQ("Heater", cockpit.file->weaponTypeIds[0].name);
  EXPECT_EQ(3, cockpit.file->weaponTypeIds[0].id);
  EXPECT_EQ(4, cockpit.file->weaponTypeIds[1].id);
  EXPECT_STREQ("Bomb", cockpit.file->weaponTypeIds[2].name);
}

// Three binds of one type: each load makes what the Part names, each release gives back what
// the load made (the map texture and the mirror's render target with the gunsight images) and
// leaves the avionics' scope texture alone.
TEST_F(CockpitDataTest, EveryBindGivesBackWhatItMade) {
  ASSERT_EQ(1, Read("[CockpitSeat001]\nModelName=Pit.model\nGunsight=Sight\n"
                    "Instrument[001]=Map\nInstrument[002]=MirrorL\nInstrument[003]=MirrorR\nInstrument[004]=Rwr\n"
                    "Instrument[005]=Hud\nInstrument[006]=Glass\nInstrument[007]=Digits\nInstrument[008]=Bad\n"
                    "Instrument[009]=Drums\n"
                    "[CockpitSeat002]\nModelName=Missing.model\nInstrument[001]=Rwr\n"
                    "[Map]\nType=MOVING_MAP\nMovementType=TEXTURE_U\nNodeName=MapFace\n"
                    "[MirrorL]\nType=MIRROR\nNodeName=MirrorL\n"
                    "[MirrorR]\nType=MIRROR\nNodeName=MirrorR\n"
                    "[Rwr]\nType=RWR\nNodeName=RwrFace\n"
                    "[Hud]\nType=HUD\nNodeName=HudGlass\n"
                    "[Glass]\nType=REFLECTION\nNodeName=Reflection\n"
                    "[Digits]\nType=RANGE_INDICATOR\nMovementType=DIGITAL_DISPLAY\nCounterNodeFormat=Digit%d\n"
                    "[Bad]\nType=RANGE_INDICATOR\nMovementType=ANALOG_COUNTER\nCounterNodeFormat=Digit%s\n"
                    "[Drums]\nType=PRESSURE_ALTIMETER_1\nMovementType=ROTATION_Y\nNodeName=AltNeedle\n"
                    "CounterNodeFormat=Drum%d\n"
                    "[Sight]\nGunsightName=pipper.bmp\nAGGunsightName=ag.bmp\nGunsightRangeBarName=bar.bmp\n"));
  // The order gives the node ids used below: MapFace 0, the mirrors 1 and 2, RwrFace 3, HudGlass
  // 4, Reflection 5, the digits 6 to 8, AltNeedle 9 and the drums 10 to 12.
  PitModel pit({"MapFace", "MirrorL", "MirrorR", "RwrFace", "HudGlass", "Reflection", "Digit1", "Digit2", "Digit3",
                "AltNeedle", "Drum1", "Drum2", "Drum3"});
  pit.materials[4].m_BlendOp = 1;
  CountingGfx gfx;
  gfx.pit = &pit;
  MapTerrain terrain;
  snprintf(terrain.info.folder, sizeof terrain.info.folder, "Terrain\\Harju");
  // The doubled percent sign leaves a plain %02d in the name. The loader fills in the picture
  // number, so the texture asked for is Map01.bmp.
  snprintf(terrain.info.mapPicture, sizeof terrain.info.mapPicture, "Map%%02d.bmp");
  terrain.info.sizeX = 40000;
  terrain.info.sizeY = 20000;
  ScopeAvionics avionics;
  g_ObjWorld.gfx = &gfx;
  g_ObjWorld.ter = &terrain;
  g_Jetbody.avn = &avionics;
  g_Jetbody.options.cockpitMirrors = 1;
  g_Jetbody.options.cockpitReflection = 1;

  // Within a seat the model comes first, then the instruments in file order, then the three
  // gunsight images. The second seat's model is tried only after all that.
  const std::vector<std::string> firstLoad = {"model Pit.model Tiira", "texture Terrain\\Harju\\Map01.bmp",
                                              "target 256x256x24",     "texture pipper.bmp",
                                              "texture ag.bmp",        "texture bar.bmp",
                                              "model Missing.model Tiira"};
  // Repeating the bind shows that a release puts back all that the next load depends on; a single
  // pass could not.
  for (int bind = 0; bind < 3; ++bind) {
    SCOPED_TRACE("bind " + std::to_string(bind + 1));
    gfx.calls.clear();
    // Without this the refusal logged in the first bind would satisfy the check in the later ones.
    capture.Clear();
    ckpLoadCockpitGraphics(&cockpit, "Tiira");
    EXPECT_EQ(1, cockpit.loaded);
    EXPECT_EQ(1, ckpIsMirrorPresent());
    if (bind == 0) {
      EXPECT_EQ(firstLoad, gfx.calls);
    }
    EXPECT_EQ(5u, gfx.live.size()) << "the map, the mirror and three gunsight images";
    // The map: its texture and the world's size; driven directly.
    EXPECT_EQ(CKP_MOVEMENT_MOVING_MAP, Item(0, 0).movementType);
    // The map keeps the reciprocals of the world's size, so a position is turned into a share of
    // the map by multiplying.
    EXPECT_FLOAT_EQ(1.0f / 40000, Item(0, 0).values[1]);
    EXPECT_FLOAT_EQ(1.0f / 20000, Item(0, 0).values[2]);
    EXPECT_EQ(0u, pit.materials[0].m_Stages[0].m_Flags & 0x3c);
    // One mirror only gets the render target.
    EXPECT_EQ(Instrument(0, 1).madeTexture, pit.materials[1].m_Stages[0].m_TextureId);
    // Guards the line above, which would also hold if both sides were -1.
    EXPECT_NE(-1, Instrument(0, 1).madeTexture);
    EXPECT_EQ(-1, pit.materials[2].m_Stages[0].m_TextureId);
    // The warning receiver's face shows the avionics' texture, unlit and without mipmaps.
    EXPECT_EQ(7, pit.materials[3].m_Stages[0].m_TextureId);
    EXPECT_EQ(0u, pit.materials[3].m_Flags & MAT_LIGHT_ENABLED);
    EXPECT_EQ(0u, pit.materials[3].m_Stages[0].m_Flags & STAGE_MIP_MAP);
    // Checked in the first bind only, because the material outlives the release and does not start
    // from 1 again.
    if (bind == 0) {
      EXPECT_EQ(2, pit.materials[4].m_BlendOp) << "the HUD's mode 1 becomes 2";
    }
    EXPECT_EQ(1, pit.shown[5]) << "the reflection follows the option";
    // Digit numbers start at 1, and the slots after the last node found stay -1.
    EXPECT_EQ((std::vector<int>{6, 7, 8, -1, -1, -1, -1, -1}),
              std::vector<int>(Instrument(0, 6).nodes, Instrument(0, 6).nodes + 8));
    for (int n : Instrument(0, 7).nodes) EXPECT_EQ(-1, n) << "a pattern that reads a text";
    EXPECT_TRUE(Logged("CounterNodeFormat \"Digit%s\" must hold one integer conversion"));
    // The node given by NodeName takes the first slot and the drums follow it, so this instrument
    // has both a needle and a counter.
    EXPECT_EQ((std::vector<int>{9, 10, 11, 12}), std::vector<int>(Instrument(0, 8).nodes, Instrument(0, 8).nodes + 4));
    EXPECT_EQ(-1, cockpit.seats[1].modelId) << "a model that does not load";
    // The node name exists in the other seat's model, but without a model of its own this seat
    // must find nothing.
    for (int n : Instrument(1, 0).nodes) EXPECT_EQ(-1, n);

    gfx.calls.clear();
    ckpReleaseCockpitGraphics(&cockpit);
    EXPECT_EQ(0, cockpit.loaded);
    EXPECT_EQ(0, ckpIsMirrorPresent());
    // Checked together with the count below: an empty set shows nothing was kept, and no bad
    // release shows nothing went back twice.
    EXPECT_TRUE(gfx.live.empty()) << gfx.live.size() << " textures left after bind " << bind + 1;
    EXPECT_EQ(0, gfx.badReleases);
    // The load had replaced this with the moving map's own movement. Left in place, it would be
    // what the next bind starts from.
    EXPECT_EQ(INSTRUMENT_TEXTURE_U, Item(0, 0).movementType) << "the map's movement as the file gave it";
    for (const GunsightDataClass* g : {&Gunsight(0), &Gunsight(1)})
      for (int t : g->textures) EXPECT_EQ(-1, t);
    // The models go back; the releases give each id once.
    EXPECT_EQ(1, std::count(gfx.calls.begin(), gfx.calls.end(), "unload 1"));
  }
  EXPECT_EQ(7, pit.materials[3].m_Stages[0].m_TextureId) << "the avionics' texture is never released here";
}

}  // namespace

namespace {

// Two of the three displays drawn with one material, as a model that shares identical materials
// gives them; the avionics own all three textures.
class SharedPitModel : public PitModel {
 public:
  using PitModel::PitModel;
  // Node 1 answers with node 0's material, so materials[1] is never reached through a node.
  MaterialClass* GetNodeMaterial(int node) override { return node == 1 ? &materials[0] : PitModel::GetNodeMaterial(node); }
};

class ThreeScopeAvionics : public NullAVN {
 public:
  // Three different ids below 100, so the log and the materials tell which display's texture was
  // used.
  int avnGetRadarScopeTexture() override { return 7; }
  int avnGetRWRTexture() override { return 8; }
  int avnGetTVScopeTexture() override { return 9; }
};

}  // namespace

// A display whose material another display already gave its avionics texture takes its own,
// and the first display's texture is not released: it is the avionics', still drawn every frame.
TEST_F(CockpitDataTest, DisplaysOnOneMaterialReleaseNoAvionicsTexture) {
  ASSERT_EQ(1, Read("[CockpitSeat001]\nModelName=Pit.model\n"
                    "Instrument[001]=Radar\nInstrument[002]=Rwr\nInstrument[003]=Tv\n"
                    "[Radar]\nType=RADAR_SCOPE\nNodeName=RadarFace\n"
                    "[Rwr]\nType=RWR\nNodeName=RwrFace\n"
                    "[Tv]\nType=TV_SCOPE\nNodeName=TvFace\n"));
  SharedPitModel pit({"RadarFace", "RwrFace", "TvFace"});
  // The glass each material loaded with the model.
  pit.materials[0].m_Stages[0].m_TextureId = 100;
  pit.materials[2].m_Stages[0].m_TextureId = 101;
  CountingGfx gfx;
  gfx.pit = &pit;
  // The glass textures came with the model and not through Make, so they are entered as held by
  // hand; otherwise their rightful release would count as bad. The next id moves past them.
  gfx.live = {100, 101};
  gfx.next = 102;
  ThreeScopeAvionics avionics;
  g_ObjWorld.gfx = &gfx;
  g_Jetbody.avn = &avionics;
  ckpLoadCockpitGraphics(&cockpit, "Tiira");
  // The radar gives back glass 100 and puts in 7. The receiver then finds 7 on the same material
  // and replaces it with 8 without a release, and the TV display gives back 101. A "release 7"
  // here would mean the avionics lost a texture they still draw to.
  EXPECT_EQ((std::vector<std::string>{"model Pit.model Tiira", "release 100", "release 101"}), gfx.calls)
      << "each glass goes back; no avionics texture is released";
  EXPECT_EQ(0, gfx.badReleases);
  EXPECT_EQ(8, pit.materials[0].m_Stages[0].m_TextureId) << "the shared material shows the last display's picture";
  EXPECT_EQ(9, pit.materials[2].m_Stages[0].m_TextureId);
  // Done while the engine and the model still exist, since both are locals of this test.
  ckpReleaseCockpitGraphics(&cockpit);
}
