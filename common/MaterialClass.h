// MaterialClass: the material record of every drawn surface. Model files keep
// its 896-byte image unchanged, so the layout below is a file format: it is
// fixed by the asserts at the end and moved to and from files field by field.
#pragma once
#include <cstddef>
#include <cstdint>

class IniFileClass;

// Material flags.
constexpr uint32_t MAT_LIGHT_ENABLED = 0x1;
constexpr uint32_t MAT_SPECULAR_ENABLED = 0x2;
constexpr uint32_t MAT_EMISSIVE_ENABLED = 0x4;
constexpr uint32_t MAT_FOG_ENABLED = 0x8;
constexpr uint32_t MAT_DEPTH_BUFFER_CHECK = 0x10;
constexpr uint32_t MAT_DEPTH_BUFFER_WRITE = 0x20;
constexpr uint32_t MAT_RENDERED_IN_ORDER = 0x40;
constexpr uint32_t MAT_USE_LIGHT_LEVEL = 0x80;
constexpr uint32_t MAT_ALPHA_TEST_ENABLED = 0x100;
constexpr uint32_t MAT_PRIORITY_0 = 0x10000;
constexpr uint32_t MAT_PRIORITY_1 = 0x20000;
constexpr uint32_t MAT_PRIORITY_2 = 0x40000;
constexpr uint32_t MAT_PRIORITY_3 = 0x140000;
constexpr uint32_t MAT_USE_EFFECT_SHADER = 0x1000000;

// Texture stage flags.
constexpr uint32_t STAGE_FILTER_ENABLED = 0x1;
constexpr uint32_t STAGE_MIP_MAP = 0x2;
constexpr uint32_t STAGE_TILE_U = 0x4;
constexpr uint32_t STAGE_TILE_V = 0x8;
constexpr uint32_t STAGE_MIRROR_U = 0x10;
constexpr uint32_t STAGE_MIRROR_V = 0x20;
constexpr uint32_t STAGE_REFLECTION_MAPPING = 0x10000;
constexpr uint32_t STAGE_SPECULAR_MAPPING = 0x20000;

constexpr int MATERIAL_MAX_STAGES = 8;
constexpr int MATERIAL_NAME_SIZE = 64;
constexpr uint8_t MATERIAL_NO_STAGE = 0xFF;

struct MaterialStage {
  char m_TextureName[MATERIAL_NAME_SIZE];
  int32_t m_TextureId;  // -1 until the graphics engine loads it
  uint32_t m_Flags;
  int16_t m_ColorOp;  // index of the stage words
  int16_t m_AlphaOp;
};

struct MaterialPass {
  int16_t m_BlendOp;
  int16_t m_StageCount;
  uint8_t m_Stages[8];  // MATERIAL_NO_STAGE for none
};

struct MaterialPassTable {
  int32_t m_PassCount;
  MaterialPass m_Passes[4];
};

class MaterialClass {
 public:
  static constexpr size_t kRecordSize = 896;

  // The effect shader's name lives in the name bytes of stage 8: a material
  // with an effect shader has at most 7 stages.
  char* EffectShaderName() { return m_Stages[MATERIAL_MAX_STAGES - 1].m_TextureName; }
  const char* EffectShaderName() const { return m_Stages[MATERIAL_MAX_STAGES - 1].m_TextureName; }

  // The little-endian file image, kRecordSize bytes.
  void ReadRecord(const uint8_t* bytes);
  void WriteRecord(uint8_t* bytes) const;

  uint32_t m_Flags;
  float m_Ambient[3];
  float m_Diffuse[3];
  float m_Specular[3];
  float m_Emissive[3];
  float m_SpecularLevel;
  float m_SpecularPower;
  float m_Reflectivity;
  float m_Transparency;
  int16_t m_ZBufferOffset;
  int16_t m_CullMode;  // index of the cull words
  int16_t m_BlendOp;   // index of the blend words
  int16_t m_NumTextureStages;
  MaterialStage m_Stages[MATERIAL_MAX_STAGES];
  // For devices with 1, 2, 4 and 8 simultaneous texture stages.
  MaterialPassTable m_PassTables[4];
  int32_t m_RendererId;  // -1 until the graphics engine registers the material
};

static_assert(sizeof(MaterialStage) == 76);
static_assert(sizeof(MaterialPass) == 12);
static_assert(sizeof(MaterialPassTable) == 52);
static_assert(sizeof(MaterialClass) == MaterialClass::kRecordSize);
static_assert(offsetof(MaterialStage, m_TextureId) == 64);
static_assert(offsetof(MaterialStage, m_Flags) == 68);
static_assert(offsetof(MaterialStage, m_ColorOp) == 72);
static_assert(offsetof(MaterialStage, m_AlphaOp) == 74);
static_assert(offsetof(MaterialPassTable, m_Passes) == 4);
static_assert(offsetof(MaterialClass, m_Ambient) == 4);
static_assert(offsetof(MaterialClass, m_Diffuse) == 16);
static_assert(offsetof(MaterialClass, m_Specular) == 28);
static_assert(offsetof(MaterialClass, m_Emissive) == 40);
static_assert(offsetof(MaterialClass, m_SpecularLevel) == 52);
static_assert(offsetof(MaterialClass, m_SpecularPower) == 56);
static_assert(offsetof(MaterialClass, m_Reflectivity) == 60);
static_assert(offsetof(MaterialClass, m_Transparency) == 64);
static_assert(offsetof(MaterialClass, m_ZBufferOffset) == 68);
static_assert(offsetof(MaterialClass, m_CullMode) == 70);
static_assert(offsetof(MaterialClass, m_BlendOp) == 72);
static_assert(offsetof(MaterialClass, m_NumTextureStages) == 74);
static_assert(offsetof(MaterialClass, m_Stages) == 76);
static_assert(offsetof(MaterialClass, m_Stages) + 7 * sizeof(MaterialStage) == 608);  // the effect name
static_assert(offsetof(MaterialClass, m_PassTables) == 684);
static_assert(offsetof(MaterialClass, m_RendererId) == 892);

// Reads a material section: 1, or 0 (record cleared, ids -1) when the section
// does not exist. An effect shader is taken only when allowShader is nonzero.
int iniReadMaterial(MaterialClass* material, IniFileClass* ini, const char* section, int allowShader);
// One pass per table, using the first min(1, 2, 4 or 8, stage count) stages.
void matInitPasses(MaterialClass* material);
// Word look-ups, without regard to case; 0 for an empty or unknown word.
int matGetBlendOp(IniFileClass* ini, const char* section, const char* key);
int matGetStageOp(IniFileClass* ini, const char* section, const char* key);
int matGetCullMode(IniFileClass* ini, const char* section, const char* key);
// The keys "TextureStage[%02d].*" of stage number stageNumber (1..8).
void matReadTextureStage(int stageNumber, MaterialStage* stage, const char* section, IniFileClass* ini);
