// The terrain engine on terrains written by the tests, and the real Landscape module on the
// sample terrain of the run tree, loaded by name through the DLL manager.
#include <gtest/gtest.h>

#include <functional>

#include "CoreAccess.h"
#include "DateClass.h"
#include "DebugCapture.h"
#include "LandscapeTestSupport.h"
#include "Os.h"
#include "PositionClass.h"
#include "TerrainEngine.h"
#include "VectorClass.h"
#include "core/CoreServices.h"

using namespace tertest;

namespace {

// Tests the terrain engine twice: on small terrains written to a temporary folder, where heights
// can be worked out by hand, and through the loaded module on the sample terrain. The fixture
// writes its folders first, then terStart scans them; a test picks one with terSelectTerrain
// before it asks for heights, water, seasons or segments. Many expected values follow from the INI
// text below and the samples written beside it, so changing a size, the offset or a season date
// there shifts the results of several tests.
const char* const kCoveIni =
    "[Terrain]\r\nDisplayName=Little Cove\r\nSizeX=200\r\nSizeY=100\r\nHeightFile=cove.h16\r\n"
    "SamplesX=3\r\nSamplesY=2\r\nHeightScale=1\r\nHeightOffset=-20\r\nWaterLevel=0\r\nRotation=60.5\r\n"
    "Environment=Cove.env\r\nColorFile=cove.col\r\n"
    "[Files]\r\nTargets=Targets.ini\r\nBriefing=Brief.txt\r\nMapPicture=Map%d.bmp\r\nMapLevels=3\r\n"
    "[Grid]\r\nShow=1\r\nStep=5000\r\n"
    "[Climate]\r\nScattered=30\r\nBroken=20\r\nOvercast=10\r\nInclement=5\r\n"
    "[Season01]\r\nFrom=4,1\r\nScattered=50\r\nTextures=Spring\r\n"
    "[Season02]\r\nFrom=11,15\r\nOvercast=70\r\nTextures=Winter\r\n"
    "[Season03]\r\nFrom=13,40\r\n";

// Gives each test its own core, engine and folder, so no selection carries over. Cove is the
// usable terrain, alps is hidden but can still be selected, Broken names a height file that is not
// written, and NoIni has no INI at all.
class TerrainEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver the environment already names. It has to come before
    // coreInit, as SDL reads the variable when its video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    // West half under water: heights -20, 0, 20 m along x; the north row 10 m higher.
    dir.Write("Cove/Cove.INI", kCoveIni);
    // Samples run west to east, row by row from y = 0, 100 m apart. Raw 0, 20, 40 with the offset
    // of -20 become -20, 0, 20; raw 10, 30, 50 become -10, 10, 30 at y = 100.
    dir.Write("Cove/cove.h16", rawSamples({0, 20, 40, 10, 30, 50}));
    dir.Write("alps/ALPS.ini", "[Terrain]\r\nHidden=1\r\nSizeX=100\r\nSizeY=100\r\nHeightFile=a.h16\r\n"
                               "SamplesX=2\r\nSamplesY=2\r\n");
    dir.Write("alps/a.h16", rawSamples({1000, 1000, 1000, 1000}));
    dir.Write("Broken/Broken.INI", "[Terrain]\r\nSizeX=100\r\nSizeY=100\r\nHeightFile=gone.h16\r\n"
                                   "SamplesX=2\r\nSamplesY=2\r\n");
    dir.Write("NoIni/readme.txt", "no terrain here");
    // terStart scans the directory set here, so the files above must be written before these two
    // calls.
    ter.terSetDirectory(dir.Path().c_str());
    ter.terStart();
  }
  void TearDown() override {
    // The engine lets go of its terrain while the core services are still up.
    ter.terUnload();
    coreShutdown(core);
  }
  CoreServices core;
  DebugCapture capture;
  TempDir dir;
  TerrainEngineClass ter;
};

TEST_F(TerrainEngineTest, StartListsTheTerrainFoldersInNameOrder) {
  // NoIni is not counted, but Broken is, although its height map is absent: the listing does not
  // depend on the map. The order ignores case; by character code alps would come after Cove.
  ASSERT_EQ(3, ter.terGetTerrainCount());
  EXPECT_STREQ("alps", ter.terGetTerrainName(0));
  EXPECT_STREQ("Broken", ter.terGetTerrainName(1));
  EXPECT_STREQ("Cove", ter.terGetTerrainName(2));
  EXPECT_STREQ("Little Cove", ter.terGetTerrainDisplayName(2));
  EXPECT_STREQ("Broken", ter.terGetTerrainDisplayName(1)) << "the name when there is no DisplayName";
  EXPECT_EQ(1, ter.terIsTerrainHidden(0));
  EXPECT_EQ(0, ter.terIsTerrainHidden(2));
  EXPECT_EQ(nullptr, ter.terGetTerrainName(3));
  EXPECT_EQ(nullptr, ter.terGetTerrainDisplayName(-1));
  // The search ignores case as well, and answers -1 for an unknown name or a null one.
  EXPECT_EQ(2, ter.terFindTerrain("COVE"));
  EXPECT_EQ(0, ter.terFindTerrain("Alps"));
  EXPECT_EQ(-1, ter.terFindTerrain("Atlantis"));
  EXPECT_EQ(-1, ter.terFindTerrain(nullptr));
}

TEST_F(TerrainEngineTest, TheSelectedTerrainsRecord) {
  EXPECT_EQ(nullptr, ter.terGetTerrainInfo(nullptr)) << "nothing selected yet";
  ASSERT_EQ(1, ter.terSelectTerrain("cove"));
  const TerrainInfo* out = nullptr;
  const TerrainInfo* info = ter.terGetTerrainInfo(&out);
  ASSERT_NE(nullptr, info);
  // The same record comes back both as the result and through the out pointer.
  EXPECT_EQ(info, out);
  std::string folder = dir.Path() + "\\Cove";
  EXPECT_EQ(folder, info->folder);
  // The terrain was selected as "cove"; the record keeps the spelling of the folder.
  EXPECT_STREQ("Cove", info->name);
  EXPECT_STREQ("Cove.env", info->environmentFile);
  EXPECT_FLOAT_EQ(60.5f, info->rotation);
  EXPECT_STREQ("Targets.ini", info->targetsFile);
  // The INI has no key for this file, and the field is then an empty string.
  EXPECT_STREQ("", info->frontLineFile);
  EXPECT_STREQ("Brief.txt", info->briefingFile);
  EXPECT_STREQ("Map%d.bmp", info->mapPicture);
  EXPECT_EQ(3, info->mapLevels);
  EXPECT_FLOAT_EQ(200, info->sizeX);
  EXPECT_FLOAT_EQ(100, info->sizeY);
  EXPECT_EQ(1, info->gridFlag);
  EXPECT_FLOAT_EQ(5000, info->gridStep);
  EXPECT_EQ(2, info->seasonCount) << "Season03's From is no date";
  // The order is scattered, broken, overcast, inclement. These are the [Climate] values; those of
  // the seasons are kept apart in the season records.
  EXPECT_EQ((std::vector<int16_t>{30, 20, 10, 5}), std::vector<int16_t>(info->weather, info->weather + 4));
  EXPECT_EQ(folder + "\\Cove.INI", info->dataFiles[0]);
  EXPECT_EQ(folder + "\\cove.h16", info->dataFiles[1]);
  EXPECT_EQ(folder + "\\cove.col", info->dataFiles[2]);
  EXPECT_FLOAT_EQ(200, ter.terGetSizeX());
  EXPECT_FLOAT_EQ(100, ter.terGetSizeY());
}

// Winter starts on 15 November and lasts until 31 March: a date before the first From of the year,
// such as 1 January, belongs to the season that began last. The cases lie on both sides of each
// change and of the year end.
TEST_F(TerrainEngineTest, SeasonsFollowTheDateAndWrapOverTheYearEnd) {
  ASSERT_EQ(1, ter.terSelectTerrain("Cove"));
  // Spring sets only Scattered=50, so its overcast stays at the climate's 10; Winter sets only
  // Overcast=70, so its scattered stays at 30.
  struct Case {
    int month, day;
    const char* textures;
    int16_t scattered, overcast;
  } cases[] = {
      {4, 1, "Spring", 50, 10},   {8, 30, "Spring", 50, 10}, {11, 14, "Spring", 50, 10},
      {11, 15, "Winter", 30, 70}, {12, 31, "Winter", 30, 70}, {1, 1, "Winter", 30, 70}, {3, 31, "Winter", 30, 70},
  };
  for (const Case& c : cases) {
    DateClass date;
    date.Set(1952, c.month, c.day);
    const TerrainSeason* season = ter.terGetSeasonRecord(&date);
    ASSERT_NE(nullptr, season);
    EXPECT_STREQ(c.textures, season->textureFolder) << c.month << "/" << c.day;
    EXPECT_EQ(c.scattered, season->weather[0]) << "unset keys take the climate's";
    EXPECT_EQ(c.overcast, season->weather[2]);
  }
  EXPECT_EQ(nullptr, ter.terGetSeasonRecord(nullptr));
}

TEST_F(TerrainEngineTest, HeightsWaterAndSegmentsOnTheSelectedTerrain) {
  ASSERT_EQ(1, ter.terSelectTerrain("Cove"));
  EXPECT_FLOAT_EQ(-20, ter.terGetHeight(0, 0));
  EXPECT_FLOAT_EQ(15, ter.terGetHeight(150, 50)) << "bilinear between 0, 20, 10, 30 at the centre";
  // The nearest point is the corner (200, 100), where the raw sample 50 less 20 gives 30.
  EXPECT_FLOAT_EQ(30, ter.terGetHeight(1e6, 1e6)) << "the nearest edge beyond it";
  // Not the interpolated ground, which is -5 here, but the highest of the four samples around the
  // point: -20, 0, -10 and 10.
  EXPECT_FLOAT_EQ(10, ter.terGetElevation(50, 50));
  // 30 is the highest sample of the whole terrain, far from the point asked for.
  EXPECT_FLOAT_EQ(30, ter.terGetMaxHeight(50, 50));
  EXPECT_EQ(1, ter.terIsWater(50, 50));
  // The ground here is 27 m: 18 on the south row and 28 on the north row at x = 190, taken nine
  // tenths of the way north.
  EXPECT_EQ(0, ter.terIsWater(190, 90));
  EXPECT_EQ(0, ter.terIsWater(-10, 50)) << "no water beyond the edges";
  EXPECT_FLOAT_EQ(0, ter.terGetWaterHeight(50, 50));
  EXPECT_FLOAT_EQ(0, ter.terGetAltHeight(150, 50));
  VectorClass n{};
  EXPECT_FLOAT_EQ(15, ter.terGetHeightEx(150, 50, &n));
  EXPECT_NEAR(1, n.Length(), 1e-6);
  // The cell rises 20 m per 100 m eastwards and 10 m per 100 m northwards, so the normal points
  // along (-0.2, -0.1, 1) before it is scaled to length 1.
  EXPECT_LT(n.x, 0) << "the ground rises to the east";
  EXPECT_FLOAT_EQ(15, ter.terGetHeightEx(150, 50, nullptr));

  PositionClass above{150, 50, 100}, below{150, 50, -100};
  TerrainHit hit{};
  EXPECT_EQ(0, ter.terIntersectSegment(&above, &below, &hit)) << "0: the segment meets the ground";
  EXPECT_DOUBLE_EQ(150, hit.point[0]);
  EXPECT_DOUBLE_EQ(50, hit.point[1]);
  EXPECT_NEAR(15, hit.point[2], 1e-9);
  // The segment drops 200 m in all and meets the ground at 15 m, after 85 m, which makes the
  // fraction 0.425.
  EXPECT_NEAR(85.0 / 200, hit.fraction, 1e-6);
  EXPECT_NEAR(n.x, hit.normal[0], 1e-6);
  EXPECT_EQ(0, ter.terIsSegmentClear(&above, &below));
  // The lowest point of this segment is 60 m, above the highest ground of 30 m, so it is clear.
  // The hit record may be null.
  PositionClass high{0, 0, 100}, far{200, 100, 60};
  EXPECT_EQ(1, ter.terIntersectSegment(&high, &far, nullptr));
  EXPECT_EQ(1, ter.terIsSegmentClear(&high, &far));
  // A missing end point counts as a clear segment.
  EXPECT_EQ(1, ter.terIntersectSegment(nullptr, &far, &hit));
}

TEST_F(TerrainEngineTest, AFailedSelectionIsNamedAndKeepsTheCurrentTerrain) {
  ASSERT_EQ(1, ter.terSelectTerrain("Cove"));
  EXPECT_EQ(0, ter.terSelectTerrain("Broken"));
  EXPECT_TRUE(capture.Contains("...Landscape: unable to read height map " + dir.Path() + "\\Broken\\gone.h16!"));
  // The height map of Broken cannot be read, yet the record of Cove is still in place: a selection
  // replaces the current terrain only when it succeeds.
  EXPECT_STREQ("Cove", ter.terGetTerrainInfo(nullptr)->name);
  EXPECT_EQ(0, ter.terSelectTerrain("Atlantis"));
  EXPECT_TRUE(capture.Contains("...Landscape: terrain Atlantis is not installed!"));
  // Selecting the current terrain again reads nothing.
  capture.Clear();
  EXPECT_EQ(1, ter.terSelectTerrain("COVE"));
  EXPECT_TRUE(capture.lines.empty());
  ASSERT_EQ(1, ter.terSelectTerrain("alps"));
  // The INI of alps gives neither scale nor offset, so the raw 1000 is the height, by the defaults
  // 1 and 0.
  EXPECT_FLOAT_EQ(1000, ter.terGetHeight(50, 50));
}

// Numbers that are not finite, or too large for a terrain, take their defaults with a message
// naming the file, the key and the text; a size that cannot be used refuses the terrain.
TEST_F(TerrainEngineTest, NumbersATerrainCannotUseTakeTheirDefaults) {
  // The read function fetches a value that depends on the key, and fallback is what it yields
  // under the default. For HeightScale that is the height at (200, 0) with the offset taken out
  // again: 40 * 1 - 20 + 20 = 40. For HeightOffset it is the raw sample 0 plus 0.
  struct Case {
    const char* key;
    const char* text;
    std::function<float(TerrainEngineClass&)> read;
    float fallback;
  } cases[] = {
      {"HeightScale", "nan", [](TerrainEngineClass& t) { return t.terGetHeight(200, 0) + 20; }, 40},
      {"HeightScale", "1e30", [](TerrainEngineClass& t) { return t.terGetHeight(200, 0) + 20; }, 40},
      {"HeightOffset", "-inf", [](TerrainEngineClass& t) { return t.terGetHeight(0, 0); }, 0},
      {"WaterLevel", "inf", [](TerrainEngineClass& t) { return t.terGetWaterHeight(50, 50); }, 0},
      {"WaterLevel", "3e38", [](TerrainEngineClass& t) { return t.terGetWaterHeight(50, 50); }, 0},
      {"Rotation", "nan", [](TerrainEngineClass& t) { return t.terGetTerrainInfo(nullptr)->rotation; }, 0},
      {"NormalSceneFarClip", "inf", [](TerrainEngineClass& t) {
         float clip[3];
         t.terGetClipDistances(clip);
         return clip[0];
       }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.text);
    // The key replaces the one of the sample lines (later duplicates are dropped).
    std::string ini = std::string("[Terrain]\r\n") + c.key + "=" + c.text + "\r\n" + (kCoveIni + 11);
    // Adding 11 to kCoveIni skips its "[Terrain]" line with the CR LF, since the new text already
    // opens that section.
    dir.Write("Cove/Cove.INI", ini);
    // Cove is still selected from the pass before, and selecting it again would read nothing.
    // Unloading and starting anew makes the selection read the rewritten INI.
    ter.terUnload();
    ter.terStart();
    capture.Clear();
    ASSERT_EQ(1, ter.terSelectTerrain("Cove"));
    EXPECT_FLOAT_EQ(c.fallback, c.read(ter));
    // HeightScale falls back to 1, as a scale of 0 would flatten the terrain; the other keys in
    // the table fall back to 0.
    EXPECT_TRUE(capture.Contains("...Landscape: " + dir.Path() + "\\Cove\\Cove.INI [Terrain] " + c.key + "=" +
                                 c.text + " is not a number a terrain can use; " +
                                 (std::string(c.key) == "HeightScale" ? "1" : "0") + " is taken."));
  }
  // A size has no default to fall back on, so the selection itself fails.
  for (const char* size : {"SizeX=nan", "SizeX=inf", "SizeX=1e20"}) {
    SCOPED_TRACE(size);
    dir.Write("Cove/Cove.INI", std::string("[Terrain]\r\n") + size + "\r\n" + (kCoveIni + 11));
    ter.terUnload();
    ter.terStart();
    EXPECT_EQ(0, ter.terSelectTerrain("Cove"));
  }
}

TEST_F(TerrainEngineTest, BeforeASelectionAndAfterUnloadEveryQueryAnswersNone) {
  // Runs twice, before the first selection and after the unload, as both states must answer alike.
  auto check = [&] {
    PositionClass a{0, 0, 10}, b{0, 0, -10};
    TerrainHit hit{};
    EXPECT_EQ(0, ter.terGetHeight(5, 5));
    EXPECT_EQ(0, ter.terGetMaxHeight(5, 5));
    EXPECT_EQ(0, ter.terIsWater(5, 5));
    // The segment passes through height 0, but without a terrain there is nothing to meet, so it
    // counts as clear.
    EXPECT_EQ(1, ter.terIntersectSegment(&a, &b, &hit));
    EXPECT_EQ(0, ter.terGetSizeX());
    EXPECT_EQ(nullptr, ter.terGetTerrainInfo(nullptr));
    EXPECT_EQ(0, ter.terInitTerrainSystem(nullptr, nullptr)) << "no terrain, no flight";
  };
  check();
  ASSERT_EQ(1, ter.terSelectTerrain("Cove"));
  ter.terUnload();
  check();
  EXPECT_EQ(0, ter.terGetTerrainCount());
}

// The real module on the sample terrain, as the host and the flight would use it.
class LandscapeModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  }
  void TearDown() override { coreShutdown(core); }
  CoreServices core;
  DebugCapture capture;
};

TEST_F(LandscapeModuleTest, LoadsByNameAndAnswersOnTheSampleTerrain) {
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Landscape.dll"));
  // The reference taken here has to be given back before the library is freed.
  auto* ter = coreGet<TERInterface>(core, "TER");
  ASSERT_NE(nullptr, ter);
  ter->terSetDirectory(KESH_RUN_DIR "\\Terrain");
  ter->terStart();
  int index = ter->terFindTerrain("HARJURANTA");
  ASSERT_GE(index, 0);
  EXPECT_STREQ("Harjuranta Coast", ter->terGetTerrainDisplayName(index));
  ASSERT_EQ(1, ter->terSelectTerrain(ter->terGetTerrainName(index)));
  EXPECT_FLOAT_EQ(64000, ter->terGetSizeX());

  // The sea to the west, the coast, the flat airfield site and the hills to the east.
  EXPECT_EQ(1, ter->terIsWater(3000, 32000));
  EXPECT_LT(ter->terGetHeight(3000, 32000), -20);
  EXPECT_EQ(0, ter->terIsWater(24000, 20000));
  VectorClass up{};
  // This point and the next two span 3 km of the airfield site; all lie within 5 cm of 55 m.
  EXPECT_NEAR(55, ter->terGetHeightEx(24000, 20000, &up), 0.05);
  EXPECT_NEAR(55, ter->terGetHeight(22500, 20300), 0.05);
  EXPECT_NEAR(55, ter->terGetHeight(25500, 19700), 0.05);
  EXPECT_GT(up.z, 0.99999f);
  EXPECT_GT(ter->terGetHeight(56000, 36000), 900);
  bool coast = false;
  // Walks east in steps of 250 m and stops at the first step that starts in water and ends on
  // land.
  for (double x = 5000; x < 25000 && !coast; x += 250) coast = ter->terIsWater(x, 40000) && !ter->terIsWater(x + 250, 40000);
  EXPECT_TRUE(coast) << "a coast line crossing y = 40 km";

  // A sight line from over the sea into the big hill meets it; one high above is clear.
  PositionClass eye{10000, 36000, 500}, hill{60000, 36000, 500}, sky{60000, 36000, 5000};
  TerrainHit hit{};
  ASSERT_EQ(0, ter->terIntersectSegment(&eye, &hill, &hit));
  // The sight line is level at 500 m, so it meets the slope of the hill before its far end.
  EXPECT_GT(hit.point[0], 30000);
  // The segment test and the height query must agree on the ground to within 1 cm.
  EXPECT_NEAR(ter->terGetHeight(hit.point[0], hit.point[1]), hit.point[2], 0.01);
  PositionClass eyeHigh{10000, 36000, 4000};
  EXPECT_EQ(1, ter->terIsSegmentClear(&eyeHigh, &sky));

  ter->terUnload();
  // With the interface still held, the free below would be delayed and the module would stay
  // mapped.
  coreRelease(core, "TER", &ter);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Landscape.dll"));
  EXPECT_FALSE(os::osIsModuleMapped("Landscape.so"));
  EXPECT_EQ(-1, core.interfaces.GetReferenceCount("TER"));
}

}  // namespace
