// Loading a model through the file manager: the INI's level sections and
// switch distances, the shadow set-up, damage suffixes, texture sets and
// decals, with the files on disk in a folder named like the model.
#include <unistd.h>

#include "IniFile.h"
#include "ModelFileFormat.h"
#include "ModelFileLoader.h"
#include "ModelTestSupport.h"
#include "Shell.h"

using namespace modelfile;
using namespace modeltest;

namespace {

// Loads whole models with loadModelFiles, mostly from a Kite folder inside a temporary directory
// that SetUp makes the current one. A typical test writes the sample model's files and an INI text
// built by Levels, loads them, and compares the model's fields and the captured messages. The
// current directory belongs to the whole process: the loader has to leave it as it was, and
// TearDown returns to where the test began. Switch values and the shadow range are kept as squares
// of distances, so the expected numbers are squared too.
class ModelLoadTest : public ModelTest {
 protected:
  // The working directory is noted before the chdir, which would otherwise leave nothing to go
  // back to. The relative paths by which the tests write and load their files depend on that
  // chdir.
  void SetUp() override {
    ModelTest::SetUp();
    char here[4096];
    ASSERT_NE(nullptr, getcwd(here, sizeof here));
    m_Saved = here;
    m_Root = TempFolder();
    ASSERT_EQ(0, chdir(m_Root.c_str()));
    ASSERT_EQ(0, mkdir("Kite", 0755));
  }
  void TearDown() override {
    EXPECT_EQ(0, chdir(m_Saved.c_str()));
    ModelTest::TearDown();
  }

  // Kite/<name> holding the sample model's files: levels 1 and 2 (the second
  // level file also serves every further level).
  void WriteSample(const std::string& ini) {
    ModelFileData model = sampleModel();
    WriteFile("Kite/Kite.LOD", writeLodFile(model, 0));
    WriteFile("Kite/Kite_2.LOD", writeLodFile(model, 1));
    WriteFile("Kite/Kite.SHD", writeShdFile(model));
    if (!ini.empty()) WriteText("Kite/Kite.INI", ini);
  }
  // Builds one LOD section for each number, padded to three digits. Number 1 names Kite.LOD and
  // any other Kite_2.LOD; a number without a distance gets 0.
  static std::string Levels(const std::vector<int>& numbers, const std::vector<float>& distances) {
    std::string text;
    for (size_t i = 0; i < numbers.size(); ++i) {
      char section[128];
      snprintf(section, sizeof section, "[LOD%03d]\r\nFilename=%s\r\nDistance=%g\r\n", numbers[i],
               numbers[i] == 1 ? "Kite.LOD" : "Kite_2.LOD", i < distances.size() ? distances[i] : 0.0f);
      text += section;
    }
    return text;
  }
  // getcwd gives a path without symbolic links, so the comparisons with m_Root hold only when
  // TempFolder returns its path in that form.
  std::string Cwd() {
    char here[4096];
    return getcwd(here, sizeof here) ? here : "";
  }

  std::string m_Saved, m_Root;
};

TEST_F(ModelLoadTest, ReadsEveryLevelTheShadowFileAndTheDamageSuffixes) {
  WriteSample(Levels({1, 2}, {100, 1000}) +
              "[Shadow]\r\nCastShadow=TRUE\r\nMaxVisibleDistance=300\r\nShadowCastDist=40\r\nShadowLOD=Kite\r\n"
              "[DamageTexture]\r\nDamagedPostFix=_D\r\nDestroyedPostFix=_X\r\n");
  ModelFileData model;
  ModelLoadOptions options;
  options.shadowDetail = 3;
  // The leading folder and the extension are cut off to find the folder Kite, while model.name
  // keeps the text as given.
  ASSERT_EQ(1, loadModelFiles(model, "Objects\\Kite.mdl", nullptr, options));
  EXPECT_EQ(m_Root, Cwd()) << "the directory stack is popped";
  EXPECT_EQ(m_Root + "/Kite", model.directory);
  EXPECT_EQ("Kite.INI", model.iniPath);
  EXPECT_EQ("Objects\\Kite.mdl", model.name);
  EXPECT_EQ(2, model.levelCount);
  EXPECT_EQ(2, model.levelsRead);
  EXPECT_FLOAT_EQ(10000, model.switchValues[0]);
  EXPECT_FLOAT_EQ(1000000, model.switchValues[1]);
  expectSameFileContents(sampleModel(), model, true);
  EXPECT_TRUE(model.shadow.enabled);
  EXPECT_TRUE(model.shadow.fromFile);
  EXPECT_FLOAT_EQ(90000, model.shadow.rangeSquared);
  EXPECT_FLOAT_EQ(40, model.shadow.castDistance);
  EXPECT_EQ("_D", model.damagedPostFix);
  EXPECT_EQ("_X", model.destroyedPostFix);
  // Prepared without the mip-map flag.
  EXPECT_STREQ("BODY.TGA", model.materials[0].m_Stages[0].m_TextureName);
  EXPECT_FALSE(model.materials[0].m_Stages[0].m_Flags & STAGE_MIP_MAP);
  EXPECT_EQ(-1, model.materials[0].m_RendererId);
}

TEST_F(ModelLoadTest, LevelsAreTheConsecutiveSectionsUpToEight) {
  struct Case {
    std::vector<int> sections;
    int levels;
  };
  // {1, 3} gives 1 because the numbering breaks at 2, and ten sections give 8, the most a model
  // takes.
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 8}, {{1, 3}, 1}, {{1, 2, 3, 4, 5, 6, 7, 8}, 8}, {{1, 2, 3}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.sections));
    WriteSample(Levels(c.sections, {}));
    ModelFileData model;
    ASSERT_EQ(1, loadModelFiles(model, "Kite", nullptr, {}));
    EXPECT_EQ(c.levels, model.levelCount);
    EXPECT_EQ(c.levels, model.levelsRead);
    for (const NodeRecord& node : model.nodes) EXPECT_EQ(static_cast<size_t>(c.levels), node.levels.size());
  }
}

TEST_F(ModelLoadTest, WithoutAnIniTheModelIsItsOneLodFile) {
  WriteSample("");
  ModelFileData model;
  ModelLoadOptions options;
  options.objectDetail = 0;
  // Shadows are asked for and WriteSample has left Kite.SHD in the folder, but without an INI
  // nothing turns them on. Likewise objectDetail 0 would shorten a single level's distance, yet
  // the -1 of a level without one stays.
  options.shadowDetail = 3;
  ASSERT_EQ(1, loadModelFiles(model, "Kite", nullptr, options));
  EXPECT_EQ(1, model.levelCount);
  EXPECT_FLOAT_EQ(-1, model.switchValues[0]);
  EXPECT_FALSE(model.shadow.enabled);
  EXPECT_EQ("", model.damagedPostFix);
  for (const NodeRecord& node : model.nodes) EXPECT_FALSE(node.shadowFromFile);
}

TEST_F(ModelLoadTest, AnAlternativeLodNameReplacesTheLevelSections) {
  WriteSample(Levels({1, 2}, {100, 1000}) + "[DamageTexture]\r\nDamagedPostFix=_D\r\n");
  Bytes alternative;
  alternative.i32(1).zeros(2).i16(-1).i16(-1).i16(-1).name("Lone").i32(1).i32(-1).floats({0, 0, 0}).identity();
  alternative.mesh(3, {0, 1, 2}).i32(0).i32(0);
  WriteFile("Kite/Lone.LOD", alternative.data);
  ModelFileData model;
  // The INI is looked up under the alternative name too. There is no Lone.INI, so neither the two
  // level sections nor the suffixes of Kite.INI count.
  ASSERT_EQ(1, loadModelFiles(model, "Kite", "Lone", {}));
  EXPECT_EQ(1, model.levelCount);
  EXPECT_EQ("Lone.INI", model.iniPath);
  EXPECT_EQ("", model.damagedPostFix) << "no damage suffixes with an alternative file";
  ASSERT_EQ(1u, model.nodes.size());
  EXPECT_STREQ("Lone", model.nodes[0].name);
  EXPECT_EQ(m_Root + "/Kite", model.directory) << "the folder is the model's, not the alternative's";

  capture.Clear();
  EXPECT_EQ(0, loadModelFiles(model, "Kite", "Missing", {}));
  EXPECT_TRUE(capture.Contains("...unable to open file Missing.LOD!"));
  EXPECT_TRUE(capture.Contains("...unable to read LOD data Missing.LOD, LOD #1!"));
}

TEST_F(ModelLoadTest, AFailingHigherLevelEndsTheLevelsButKeepsTheModel) {
  WriteSample(Levels({1, 2, 3}, {100, 1000, 5000}));
  Bytes ghost;
  ghost.i32(1).zeros(8).name("Ghost").i32(1).i32(-1).floats({0, 0, 0}).identity().mesh(3, {0, 1, 2});
  WriteFile("Kite/Kite_2.LOD", ghost.data);
  ModelFileData model;
  ASSERT_EQ(1, loadModelFiles(model, "Kite", nullptr, {}));
  // The reader counts levels from 0 and the loader from 1, so LOD 1 here and LOD #2 below are the
  // same level.
  EXPECT_TRUE(capture.Contains("...node 0, Ghost, LOD 1, not found in the node list!"));
  EXPECT_TRUE(capture.Contains("...unable to read LOD data Kite_2.LOD, LOD #2!"));
  // levelCount stays what the INI announced and only levelsRead tells how far the reading got, so
  // the two can differ after a successful load.
  EXPECT_EQ(3, model.levelCount);
  EXPECT_EQ(1, model.levelsRead);

  capture.Clear();
  // Two bytes are short of the four-byte node count, so level 1 fails, and without level 1 the
  // whole load fails.
  WriteFile("Kite/Kite.LOD", {1, 0});
  EXPECT_EQ(0, loadModelFiles(model, "Kite", nullptr, {}));
  EXPECT_TRUE(capture.Contains("...unable to read LOD data Kite.LOD, LOD #1!"));
  EXPECT_EQ(m_Root, Cwd());
}

TEST_F(ModelLoadTest, SwitchDistancesFollowTheObjectDetail) {
  struct Case {
    int detail;
    std::vector<float> distances;
    std::vector<float> values;
  };
  // At detail 0 with three levels the first value drops to 0 and the middle distance is quartered:
  // 1000 / 4 = 250, squared 62500. Detail 1 halves the middle one, 500 squared being 250000, and
  // detail 2 changes nothing. With two levels detail 1 changes nothing and detail 0 halves the
  // first, 50 squared being 2500, as it does with a single level. The last of several levels keeps
  // its distance.
  const Case cases[] = {
      {0, {100, 1000, 5000}, {0, 62500, 25000000}},
      {1, {100, 1000, 5000}, {10000, 250000, 25000000}},
      {2, {100, 1000, 5000}, {10000, 1000000, 25000000}},
      {0, {100, 1000}, {2500, 1000000}},
      {0, {100}, {2500}},
      {1, {100, 1000}, {10000, 1000000}},
  };
  for (const Case& c : cases) {
    ModelFileData model;
    model.levelCount = static_cast<int>(c.distances.size());
    for (size_t i = 0; i < c.distances.size(); ++i) model.switchValues[i] = c.distances[i] * c.distances[i];
    scaleSwitchValues(model, c.detail);
    for (size_t i = 0; i < c.values.size(); ++i)
      EXPECT_FLOAT_EQ(c.values[i], model.switchValues[i]) << "detail " << c.detail << " level " << i + 1;
  }
}

TEST_F(ModelLoadTest, ShadowSetUpByShadowDetail) {
  struct Case {
    const char* what;
    std::string keys;
    int detail;
    bool enabled, fromFile;
    float range, cast;
    // How many levels lend their own meshes to the shadow; 0 when an SHD file supplies it or there
    // is no shadow.
    int fromMeshes;
  };
  const std::string cast = "CastShadow=TRUE\r\nMaxVisibleDistance=2000\r\nShadowCastDist=100\r\n";
  // The range comes out as 300 at detail 1 and 500 at detail 2, squared 90000 and 250000, against
  // the INI's 2000 at detail 3. In the last case 90000 lies between the switch values 10000 and
  // 1000000, so level 2 is the first beyond it. A missing SHD file is reported but does not fail
  // the load.
  const Case cases[] = {
      {"detail 1 takes the larger cast distance", cast + "ShadowLOD=Kite.SHD\r\n", 1, true, true, 90000, 2000, 0},
      {"detail 2", cast + "ShadowLOD=Kite.SHD\r\n", 2, true, true, 250000, 2000, 0},
      {"detail 3", cast + "ShadowLOD=Kite.SHD\r\n", 3, true, true, 4000000, 100, 0},
      {"detail 0 casts none", cast + "ShadowLOD=Kite.SHD\r\n", 0, false, false, 0, 0, 0},
      {"without CastShadow", "MaxVisibleDistance=2000\r\nShadowCastDist=100\r\n", 3, false, false, 0, 0, 0},
      {"without a cast distance", "CastShadow=TRUE\r\nMaxVisibleDistance=2000\r\n", 3, false, false, 0, 0, 0},
      {"without a range", "CastShadow=TRUE\r\nShadowCastDist=100\r\n", 3, false, false, 0, 0, 0},
      // Switch values at detail 2: 10000, 1e6, 2.5e7; the first beyond 4e6 is level 3.
      {"no SHD name: from the levels", cast, 3, true, false, 4000000, 100, 3},
      {"a missing SHD file: from the levels", cast + "ShadowLOD=None\r\n", 1, true, false, 90000, 2000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSample(Levels({1, 2, 3}, {100, 1000, 5000}) + "[Shadow]\r\n" + c.keys);
    ModelFileData model;
    ModelLoadOptions options;
    options.shadowDetail = c.detail;
    options.objectDetail = 2;
    capture.Clear();
    ASSERT_EQ(1, loadModelFiles(model, "Kite", nullptr, options));
    EXPECT_EQ(c.enabled, model.shadow.enabled);
    EXPECT_EQ(c.fromFile, model.shadow.fromFile);
    EXPECT_FLOAT_EQ(c.range, model.shadow.rangeSquared);
    EXPECT_FLOAT_EQ(c.cast, model.shadow.castDistance);
    EXPECT_EQ(c.fromMeshes, model.shadow.levelsFromMeshes);
    if (c.fromMeshes) {
      for (const NodeRecord& node : model.nodes) EXPECT_EQ(c.fromMeshes, node.shadowLevelLimit) << node.name;
    }
    if (c.keys.find("None") != std::string::npos) {
      EXPECT_TRUE(capture.Contains("...unable to open file None.SHD!"));
    }
  }
}

TEST_F(ModelLoadTest, ModelFilesInAnAppendedCatalog) {
  // A level-0 file past the reader's 64 KiB steps, packed by kcat with the rest.
  ModelFileData big = sampleModel();
  std::vector<uint16_t> indices;
  for (int i = 0; i < 3000; ++i) indices.push_back(static_cast<uint16_t>(i));
  // With at least eight floats to a vertex, 3000 vertices alone take 96000 bytes or more, past one
  // step of 65536.
  big.nodes[1].levels[0].mesh = mesh(3000, indices);
  WriteFile("Kite.LOD", writeLodFile(big, 0));
  WriteFile("Kite_2.LOD", writeLodFile(big, 1));
  WriteFile("Kite.SHD", writeShdFile(big));
  WriteText("Kite.INI", Levels({1, 2}, {50, 500}) +
                            "[Shadow]\r\nCastShadow=1\r\nMaxVisibleDistance=100\r\n"
                            "ShadowCastDist=10\r\nShadowLOD=Kite.SHD\r\n");
  ASSERT_EQ(0, std::system((std::string(KESH_KCAT) + " Kite.cat Kite.LOD Kite_2.LOD Kite.SHD Kite.INI").c_str()));
  // With the loose files and then the folder gone, the load below can only get its data from the
  // catalog. The rmdir works because this test put nothing into Kite.
  for (const char* file : {"Kite.LOD", "Kite_2.LOD", "Kite.SHD", "Kite.INI"}) ASSERT_EQ(0, unlink(file));
  ASSERT_EQ(0, rmdir("Kite"));
  ASSERT_EQ(1, g_Shell.fmg->fmgAppendCatalog((m_Root + "/Kite.cat").c_str()));
  ModelFileData model;
  ModelLoadOptions options;
  options.shadowDetail = 3;
  ASSERT_EQ(1, loadModelFiles(model, "Kite", nullptr, options)) << testing::PrintToString(capture.lines);
  EXPECT_EQ(2, model.levelsRead);
  EXPECT_TRUE(model.shadow.fromFile);
  expectSameFileContents(big, model, true);
  g_Shell.fmg->fmgRemoveCatalog((m_Root + "/Kite.cat").c_str());
}

TEST_F(ModelLoadTest, TextureSetsAndDecals) {
  WriteText("Kite/Kite.INI",
            "[TextureSet001]\r\nDirectory=Desert\r\nSpecular=1.5\r\nGlossiness=0.3\r\nReflection=-2\r\n");
  WriteText("Kite/Decals.ini",
            "[DefaultAnimationTime]\r\nAnimation01=1\r\nAnimation03=-1\r\nAnimation10=0.5\r\n"
            "[Decal001]\r\nMeshName=Wing\r\nDecalLevel=2\r\nDecalFacing=top\r\nReverse=TRUE\r\n"
            "FilenameFormat=Star%02d\r\nPosition=0.5, -1\r\nRotation=90\r\nScale=4\r\nDecalMaxLOD=3\r\n"
            "[Decal002]\r\nMeshName=Body\r\nDecalLevel=4\r\n"
            "[Decal003]\r\nMeshName=Tail\r\nDecalFacing=sideways\r\n"
            "[Decal005]\r\nMeshName=Never\r\n");
  IniFileClass ini("Kite/Kite.INI", 0, 0, 0);
  TextureSetRecord set;
  // Index 0 is section TextureSet001. Specular 1.5 comes back as 1 and reflection -2 as 0, the
  // ends of their range, while glossiness 0.3 becomes the power 30, a factor of 100.
  ASSERT_TRUE(readTextureSet(ini, 0, set));
  EXPECT_EQ("Desert", set.directory);
  EXPECT_FLOAT_EQ(1, set.specular);
  EXPECT_FLOAT_EQ(30, set.specularPower);
  EXPECT_FLOAT_EQ(0, set.reflection);
  EXPECT_FALSE(readTextureSet(ini, 1, set));

  DecalSetRecord decals;
  // Decal001 and Decal003 are kept: Decal002 is dropped for its level without ending the list,
  // while the missing Decal004 does end it, so Decal005 is not reached. Animation times sit at
  // their number less one.
  ASSERT_TRUE(readDecals("Kite/Decals.ini", decals));
  EXPECT_FLOAT_EQ(1, decals.animationTimes[0]);
  EXPECT_FLOAT_EQ(0, decals.animationTimes[2]) << "only values above 0 count";
  EXPECT_FLOAT_EQ(0.5f, decals.animationTimes[9]);
  ASSERT_EQ(2u, decals.decals.size()) << "level 4 is ignored, numbering stops at the gap";
  const DecalRecord& star = decals.decals[0];
  EXPECT_EQ("Wing", star.meshName);
  EXPECT_EQ(2, star.level);
  EXPECT_EQ(4 + 6, star.facing);
  EXPECT_EQ("Star%02d", star.filenameFormat);
  EXPECT_FLOAT_EQ(0.5f, star.position[0]);
  EXPECT_FLOAT_EQ(-1, star.position[1]);
  EXPECT_NEAR(1.5707963f, star.rotation, 1e-6f);
  EXPECT_FLOAT_EQ(0.25f, star.inverseScale);
  // DecalMaxLOD counts levels from 1 and maxLevel from 0, so 3 becomes 2. Without the key the
  // value is 0, as the second decal shows.
  EXPECT_EQ(2, star.maxLevel);
  EXPECT_EQ(0, decals.decals[1].facing) << "an unknown facing word gives RIGHT";
  EXPECT_EQ(0, decals.decals[1].maxLevel);
  EXPECT_FALSE(readDecals("Kite/None.ini", decals));
}

}  // namespace
