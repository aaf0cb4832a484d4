// Material sections against records packed independently with Python's struct.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CommonTestSupport.h"
#include "MaterialClass.h"

using namespace commontest;

namespace {

// Turns material sections into fixed-size binary records and checks them byte by byte. The helpers
// load reference sections with their expected bytes, and the main test rebuilds an INI from the
// keys, runs iniReadMaterial and compares what WriteRecord produces. The remaining tests take one
// rule at a time: stage counts, priority bits, word lookups, mip-mapping, pass tables and depth
// offsets. Several fill the object with a junk byte first, so that a field the reader forgets
// shows up as a difference.
std::vector<uint8_t> fromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  // Two digits make one byte, and an odd digit at the end is dropped: "0A1" gives the single byte
  // 0x0A.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// One reference section: the keys to feed in, the shader permission to pass along, and the bytes
// that must come out.
struct ReferenceMaterial {
  std::string section;
  int allowShader = 0;
  IniEntries keys;
  std::vector<uint8_t> record;
};

// Key and record rows belong to the latest "material" row, so that row must come first; back() on
// an empty vector is undefined. A key row without a third column stands for an empty value.
std::vector<ReferenceMaterial> referenceMaterials() {
  std::vector<ReferenceMaterial> materials;
  for (const auto& row : readReference("material.txt", '\t')) {
    if (row[0] == "material") {
      materials.push_back({row[1], std::stoi(row[2]), {}, {}});
    } else if (row[0] == "key") {
      materials.back().keys.emplace_back(materials.back().section, row[1], row.size() > 2 ? row[2] : "");
    } else if (row[0] == "record") {
      materials.back().record = fromHex(row[1]);
    }
  }
  return materials;
}

std::vector<uint8_t> imageOf(const MaterialClass& material) {
  // The filler makes a byte that WriteRecord skips visible, instead of leaving a zero that might
  // look right.
  std::vector<uint8_t> bytes(MaterialClass::kRecordSize, 0xCD);
  material.WriteRecord(bytes.data());
  return bytes;
}

// The first differing offset, for a readable failure.
std::string firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return "first difference at byte " + std::to_string(i);
  return a.size() == b.size() ? "equal" : "sizes differ";
}

class MaterialTest : public CommonTest {};

}  // namespace

TEST_F(MaterialTest, SectionsGiveTheRecordsPythonsStructPacked) {
  auto materials = referenceMaterials();
  ASSERT_EQ(materials.size(), 4u);
  for (const ReferenceMaterial& ref : materials) {
    // ReadRecord below gets a bare pointer without a length, so the size has to be settled before
    // it is called.
    ASSERT_EQ(ref.record.size(), MaterialClass::kRecordSize) << ref.section;
    auto ini = makeIni(ref.keys);
    MaterialClass material;
    memset(&material, 0x5A, sizeof material);  // no byte may survive from before
    EXPECT_EQ(iniReadMaterial(&material, ini.get(), ref.section.c_str(), ref.allowShader), 1) << ref.section;
    std::vector<uint8_t> image = imageOf(material);
    EXPECT_EQ(image, ref.record) << ref.section << ": " << firstDifference(image, ref.record);

    // And the file image reads back into the same record.
    MaterialClass back;
    back.ReadRecord(ref.record.data());
    EXPECT_EQ(imageOf(back), ref.record) << ref.section;
  }
}

// The offsets checked here are the file format itself: moving a field in the class must not move
// it in the image.
TEST_F(MaterialTest, TheFileImageIsLittleEndianFieldByField) {
  MaterialClass m;
  memset(&m, 0, sizeof m);
  m.m_Flags = 0x01020304;
  m.m_Diffuse[1] = 1.0f;  // 0x3F800000
  m.m_CullMode = -2;
  m.m_Stages[0].m_TextureId = 0x11223344;
  strcpy(m.EffectShaderName(), "fx");
  m.m_PassTables[3].m_Passes[3].m_Stages[7] = 0xEE;
  m.m_RendererId = -1;
  std::vector<uint8_t> image = imageOf(m);
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 20, image.begin() + 24), (std::vector<uint8_t>{0, 0, 0x80, 0x3F}));
  // -2 in 16 bits is 0xFFFE, so the low byte 0xFE comes first.
  EXPECT_EQ(image[70], 0xFE);
  EXPECT_EQ(image[71], 0xFF);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 140, image.begin() + 144),
            (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(image[608], 'f');
  EXPECT_EQ(image[609], 'x');
  // Table 3, pass 3, stage 7 is the last stage byte of the pass tables, directly in front of the
  // renderer id, which fills bytes 892 to 895 and ends the record.
  EXPECT_EQ(image[891], 0xEE);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 892, image.end()), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

// Even a failed read leaves a defined record: flags 0, empty names and -1 for the ids. The pass
// count is 0 here, whereas a section that exists but has no stages gets 1.
TEST_F(MaterialTest, AMissingSectionClearsTheRecordAndSaysSo) {
  auto ini = makeIni({{"Other", "BlendOp", "ADD"}});
  MaterialClass material;
  memset(&material, 0x5A, sizeof material);
  EXPECT_EQ(iniReadMaterial(&material, ini.get(), "Hull", 1), 0);
  EXPECT_TRUE(debug().Contains("Unable to find material section Hull!"));
  EXPECT_EQ(material.m_Flags, 0u);
  EXPECT_EQ(material.m_RendererId, -1);
  for (const MaterialStage& stage : material.m_Stages) {
    EXPECT_EQ(stage.m_TextureId, -1);
    EXPECT_EQ(stage.m_TextureName[0], 0);
  }
  EXPECT_EQ(material.m_PassTables[0].m_PassCount, 0);
}

// useShader is the word in the INI and allowShader the caller's permission; the flag is set when
// both agree.
struct StageCountCase {
  const char* name;
  const char* count;
  const char* useShader;
  int allowShader;
  int wantStages;
  bool wantShaderFlag;
  bool wantMessage;
};

class MaterialStageCountTest : public MaterialTest, public ::testing::WithParamInterface<StageCountCase> {};

TEST_P(MaterialStageCountTest, IsClippedToTheRoomTheShaderLeaves) {
  const StageCountCase& c = GetParam();
  auto ini = makeIni({{"M", "NumTextureStages", c.count}, {"M", "UseEffectShader", c.useShader},
                      {"M", "EffectShaderName", "water.fx"}});
  MaterialClass material;
  ASSERT_EQ(iniReadMaterial(&material, ini.get(), "M", c.allowShader), 1);
  EXPECT_EQ(material.m_NumTextureStages, c.wantStages);
  EXPECT_EQ((material.m_Flags & MAT_USE_EFFECT_SHADER) != 0, c.wantShaderFlag);
  // The section names a shader in each case, but the name is taken over only together with the
  // flag.
  EXPECT_STREQ(material.EffectShaderName(), c.wantShaderFlag ? "water.fx" : "");
  // A negative count is reported; one that is too large is clipped without a message.
  EXPECT_EQ(debug().Contains(std::string("Material M has invalid element count ") + c.count + "!"), c.wantMessage);
}

// A record has eight stages, and an effect shader costs one of them. So 9 becomes 8 without a
// shader and 7 with one, while 3 fits either way and stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaterialStageCountTest,
    ::testing::Values(StageCountCase{"NineGivesEight", "9", "FALSE", 1, 8, false, false},
                      StageCountCase{"NineWithShaderGivesSeven", "9", "TRUE", 1, 7, true, false},
                      StageCountCase{"ShaderNotAllowedGivesEight", "9", "TRUE", 0, 8, false, false},
                      StageCountCase{"NegativeGivesNone", "-1", "FALSE", 0, 0, false, true},
                      StageCountCase{"ThreeStays", "3", "TRUE", 1, 3, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaterialTest, ACountBeyond16BitsIsTakenAsTheRecordHoldsIt) {
  // 65545 is 9 in 16 bits, 65535 is -1.
  auto ini = makeIni({{"M", "NumTextureStages", "65545"}, {"N", "NumTextureStages", "65535"}});
  MaterialClass material;
  ASSERT_EQ(iniReadMaterial(&material, ini.get(), "M", 0), 1);
  // 65545 - 65536 = 9, which is then clipped to 8 like a 9 written directly.
  EXPECT_EQ(material.m_NumTextureStages, 8);
  ASSERT_EQ(iniReadMaterial(&material, ini.get(), "N", 0), 1);
  EXPECT_EQ(material.m_NumTextureStages, 0);
  // The message shows the count after it was cut to 16 bits, not the 65535 from the INI.
  EXPECT_TRUE(debug().Contains("Material N has invalid element count -1!"));
}

struct PriorityCase {
  const char* level;
  uint32_t bits;
};

class MaterialPriorityTest : public MaterialTest, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(MaterialPriorityTest, LevelGivesItsClassBits) {
  auto ini = makeIni({{"M", "PriorityLevel", GetParam().level}});
  MaterialClass material;
  ASSERT_EQ(iniReadMaterial(&material, ini.get(), "M", 0), 1);
  // The mask covers all the bits a level can set (0x10000, 0x20000, 0x40000 and 0x100000), so a
  // stray extra bit fails the test too.
  EXPECT_EQ(material.m_Flags & 0x170000u, GetParam().bits);
}

// Levels of 0 and below share the first class and levels of 3 and above the last, which sets two
// bits: 0x40000 + 0x100000 = 0x140000.
INSTANTIATE_TEST_SUITE_P(Cases, MaterialPriorityTest,
                         ::testing::Values(PriorityCase{"-3", 0x10000}, PriorityCase{"0", 0x10000},
                                           PriorityCase{"1", 0x20000}, PriorityCase{"2", 0x40000},
                                           PriorityCase{"3", 0x140000}, PriorityCase{"7", 0x140000}));

struct WordCase {
  const char* key;
  const char* word;
  int index;
};

class MaterialWordTest : public MaterialTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(MaterialWordTest, WordsAreFoundInAnyCaseAndUnknownOnesAreZero) {
  auto ini = makeIni({{"M", GetParam().key, GetParam().word}});
  // The key chooses the word list to search; a key other than BlendOp and CullMode goes to the
  // stage operations.
  int index = std::string(GetParam().key) == "BlendOp"    ? matGetBlendOp(ini.get(), "M", GetParam().key)
              : std::string(GetParam().key) == "CullMode" ? matGetCullMode(ini.get(), "M", GetParam().key)
                                                          : matGetStageOp(ini.get(), "M", GetParam().key);
  EXPECT_EQ(index, GetParam().index) << GetParam().word;
}

// A word must match as a whole: "BLEND" begins several names but is unknown by itself. Since
// unknown words give 0, the result cannot tell them from the real first entry, ZERO.
INSTANTIATE_TEST_SUITE_P(Cases, MaterialWordTest,
                         ::testing::Values(WordCase{"BlendOp", "blend_src_alpha", 9}, WordCase{"BlendOp", "ZERO", 0},
                                           WordCase{"BlendOp", "BLEND_INV_SRC_ALPHA_ADD_SRC", 14},
                                           WordCase{"BlendOp", "BLEND", 0}, WordCase{"BlendOp", "", 0},
                                           WordCase{"CullMode", "Clockwise", 2}, WordCase{"CullMode", "CW", 0},
                                           WordCase{"Op", "TRANSPARENCY", 13}, WordCase{"Op", "bumpmap", 12},
                                           WordCase{"Op", "TEXTURE_MODULATE", 0}));

TEST_F(MaterialTest, MipMappingIsOnUnlessTheKeySaysOtherwise) {
  // Stage keys count from 01 with two digits while the array counts from 0, so TextureStage[02]
  // lands in m_Stages[1].
  auto ini = makeIni({{"M", "NumTextureStages", "2"}, {"M", "TextureStage[02].MipMap", "FALSE"},
                      {"M", "TextureStage[01].TextureName", "a.tga"}});
  MaterialClass material;
  ASSERT_EQ(iniReadMaterial(&material, ini.get(), "M", 0), 1);
  EXPECT_EQ(material.m_Stages[0].m_Flags, STAGE_MIP_MAP);
  EXPECT_EQ(material.m_Stages[1].m_Flags, 0u);
  EXPECT_STREQ(material.m_Stages[0].m_TextureName, "a.tga");
  // Reading a section stores just the texture's name; the id stays at -1.
  EXPECT_EQ(material.m_Stages[0].m_TextureId, -1);
}

TEST_F(MaterialTest, NoStagesGiveFourSinglePassTablesWithoutStages) {
  auto ini = makeIni({{"M", "BlendOp", "ADD"}});
  MaterialClass material;
  ASSERT_EQ(iniReadMaterial(&material, ini.get(), "M", 0), 1);
  for (const MaterialPassTable& table : material.m_PassTables) {
    EXPECT_EQ(table.m_PassCount, 1);
    // ADD has index 2 in the blend word list, and the material's operation is copied into the
    // first pass of each table.
    EXPECT_EQ(table.m_Passes[0].m_BlendOp, 2);
    // The three passes beyond the pass count are checked as well, since they also end up in the
    // record.
    for (const MaterialPass& pass : table.m_Passes) {
      EXPECT_EQ(pass.m_StageCount, 0);
      for (uint8_t s : pass.m_Stages) EXPECT_EQ(s, MATERIAL_NO_STAGE);
    }
  }
}

// Table k is meant for a device with k + 1 texture stages, so its first pass uses the smaller of k
// + 1 and the material's stage count: 1, 2, 3 and again 3 for a material with three. Unused slots
// hold 0xFF.
TEST_F(MaterialTest, PassTablesUseAsManyStagesAsTheDeviceHas) {
  MaterialClass material;
  memset(&material, 0, sizeof material);
  material.m_NumTextureStages = 3;
  material.m_BlendOp = 9;
  matInitPasses(&material);
  const int want[4] = {1, 2, 3, 3};
  for (int k = 0; k < 4; ++k) {
    const MaterialPass& pass = material.m_PassTables[k].m_Passes[0];
    EXPECT_EQ(pass.m_StageCount, want[k]);
    EXPECT_EQ(pass.m_BlendOp, 9);
    for (int s = 0; s < 8; ++s) EXPECT_EQ(pass.m_Stages[s], s < want[k] ? s : 0xFF) << k << " " << s;
  }
}

// 1e9 does not fit in 16 bits and is held at 32767 instead of wrapping. -7.9 loses its fraction
// towards zero and gives -7, not -8.
TEST_F(MaterialTest, AFarDepthOffsetIsHeldAtThe16BitEnds) {
  auto ini = makeIni({{"M", "ZBufferOffset", "1e9"}, {"N", "ZBufferOffset", "-7.9"}});
  MaterialClass material;
  ASSERT_EQ(iniReadMaterial(&material, ini.get(), "M", 0), 1);
  EXPECT_EQ(material.m_ZBufferOffset, 32767);
  ASSERT_EQ(iniReadMaterial(&material, ini.get(), "N", 0), 1);
  EXPECT_EQ(material.m_ZBufferOffset, -7);
}
