/*
 * Builds a material record from an INI section and moves such a record to and from its 896-byte
 * little-endian image. iniReadMaterial clears the record, reads flags, colours and numbers, then
 * the texture stages, and last derives the pass tables from the stage count and blend operation.
 * Words in the section are stored as their index in the word tables, which makes the order of
 * those tables part of the stored format. WriteRecord and ReadRecord walk the same sequence of
 * fields with a Cursor and must be changed together.
 */
#include "MaterialClass.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "IniFile.h"
#include "IniValues.h"
#include "Shell.h"
#include "Text.h"

namespace {

using Word = char[32];

// A word's position is the number kept in m_BlendOp: "ADD" is 2 and "BLEND_SRC_ALPHA" is 9.
// Inserting or moving a word would change the meaning of records already written; new ones belong
// at the end.
const Word kBlendWords[] = {"ZERO",
                            "ONE",
                            "ADD",
                            "MODULATE",
                            "MODULATE_AND_ADD_SRC",
                            "MODULATE_AND_ADD_DST",
                            "MODULATE_MUL_2",
                            "MODULATE_INV_SRC",
                            "MODULATE_INV_DST",
                            "BLEND_SRC_ALPHA",
                            "BLEND_DST_ALPHA",
                            "BLEND_INV_SRC_ALPHA",
                            "BLEND_INV_DST_ALPHA",
                            "BLEND_SRC_ALPHA_ADD_DST",
                            "BLEND_INV_SRC_ALPHA_ADD_SRC"};

// The position is the value of m_ColorOp and m_AlphaOp, so the order is as fixed as that of the
// blend words. "TEXTURE_MODULATE_DIFFUSE" is 8.
const Word kStageWords[] = {"NO_OP",
                            "TEXTURE",
                            "DIFFUSE",
                            "SPECULAR",
                            "TEXTURE_ADD_CURRENT",
                            "TEXTURE_ADD_DIFFUSE",
                            "TEXTURE_ADD_SPECULAR",
                            "TEXTURE_MODULATE_CURRENT",
                            "TEXTURE_MODULATE_DIFFUSE",
                            "TEXTURE_MODULATE_SPECULAR",
                            "TEXTURE_BLEND_TEXTURE_ALPHA",
                            "TEXTURE_BLEND_CURRENT_ALPHA",
                            "BUMPMAP",
                            "TRANSPARENCY"};

// Entry 0 is also what a missing or unknown word gives, so such a material is not culled.
const Word kCullWords[] = {"NO_CULL", "COUNTERCLOCKWISE", "CLOCKWISE"};

// N is deduced from the table passed in, so the search bound follows the table when words are
// added.
template <size_t N>
int lookUpWord(IniFileClass* ini, const char* section, const char* key, const Word (&words)[N]) {
  char text[INI_VALUE_SIZE];
  text[0] = 0;
  if (ini) ini->GetString(section, key, "", text, sizeof text);
  if (!text[0]) return 0;
  for (size_t i = 0; i < N; ++i)
    if (strEqual(text, words[i], 0)) return static_cast<int>(i);
  // An unknown word gives the same 0 as a missing key, without a message.
  return 0;
}

// Levels below 0 count as 0 and levels above 3 as 3. MAT_PRIORITY_3 (0x140000) contains the bit of
// MAT_PRIORITY_2 (0x40000), so a test for level 2 has to compare the whole priority field, not
// that bit alone.
uint32_t priorityBits(int level) {
  if (level <= 0) return MAT_PRIORITY_0;
  if (level == 1) return MAT_PRIORITY_1;
  if (level == 2) return MAT_PRIORITY_2;
  return MAT_PRIORITY_3;
}

// A depth offset far outside 16 bits (or no number at all) must not reach the
// conversion, whose result would be undefined.
int16_t depthOffset(float value) {
  // Only a NaN differs from itself. It has to be caught here, because both range tests below are
  // false for it.
  if (!(value == value)) return 0;
  if (value >= 32767.0f) return 32767;
  if (value <= -32768.0f) return -32768;
  // In range now, and cut toward zero: 3.7 gives 3 and -3.7 gives -3.
  return static_cast<int16_t>(value);
}

// Zeroing the bytes works because the record holds only plain numbers and character arrays. The
// ids are set afterwards, since -1 and not 0 marks them as not yet assigned.
void clearRecord(MaterialClass* material) {
  memset(material, 0, sizeof *material);
  for (MaterialStage& stage : material->m_Stages) stage.m_TextureId = -1;
  material->m_RendererId = -1;
}

// ---- the file image ----

struct Cursor {
  // Byte offset of the next field. The helpers take the Cursor by reference and advance it by what
  // they moved, so the order of the calls alone decides the layout.
  size_t at = 0;
};

// Also serves single floats, passed by address with n = 1.
void putFloats(uint8_t* bytes, Cursor& c, const float* v, int n) {
  for (int i = 0; i < n; ++i, c.at += 4) putLEFloat(bytes + c.at, v[i]);
}
void getFloats(const uint8_t* bytes, Cursor& c, float* v, int n) {
  for (int i = 0; i < n; ++i, c.at += 4) v[i] = getLEFloat(bytes + c.at);
}
// Goes through uint16_t to keep the bit pattern: -1 is stored as 0xFFFF, and get16 turns it back
// into -1.
void put16(uint8_t* bytes, Cursor& c, int16_t v) {
  putLE16(bytes + c.at, static_cast<uint16_t>(v));
  c.at += 2;
}
int16_t get16(const uint8_t* bytes, Cursor& c) {
  int16_t v = static_cast<int16_t>(getLE16(bytes + c.at));
  c.at += 2;
  return v;
}
void put32(uint8_t* bytes, Cursor& c, uint32_t v) {
  putLE32(bytes + c.at, v);
  c.at += 4;
}
uint32_t get32(const uint8_t* bytes, Cursor& c) {
  uint32_t v = getLE32(bytes + c.at);
  c.at += 4;
  return v;
}

}  // namespace

// The caller supplies kRecordSize bytes; the Cursor does not check the end. The fields add up to
// 76 bytes of header, 8 stages of 76 (to 684), 4 pass tables of 52 (to 892) and 4 for the renderer
// id: 896.
void MaterialClass::WriteRecord(uint8_t* bytes) const {
  Cursor c;
  put32(bytes, c, m_Flags);
  putFloats(bytes, c, m_Ambient, 3);
  putFloats(bytes, c, m_Diffuse, 3);
  putFloats(bytes, c, m_Specular, 3);
  putFloats(bytes, c, m_Emissive, 3);
  putFloats(bytes, c, &m_SpecularLevel, 1);
  putFloats(bytes, c, &m_SpecularPower, 1);
  putFloats(bytes, c, &m_Reflectivity, 1);
  putFloats(bytes, c, &m_Transparency, 1);
  put16(bytes, c, m_ZBufferOffset);
  put16(bytes, c, m_CullMode);
  put16(bytes, c, m_BlendOp);
  put16(bytes, c, m_NumTextureStages);
  // All eight stages are written whatever m_NumTextureStages says. The image has a fixed size, and
  // the name of the last stage may hold the effect shader's name.
  for (const MaterialStage& stage : m_Stages) {
    // Copies the full 64 bytes, with whatever follows the terminator, so that the next field
    // starts at its fixed offset.
    memcpy(bytes + c.at, stage.m_TextureName, MATERIAL_NAME_SIZE);
    c.at += MATERIAL_NAME_SIZE;
    put32(bytes, c, static_cast<uint32_t>(stage.m_TextureId));
    put32(bytes, c, stage.m_Flags);
    put16(bytes, c, stage.m_ColorOp);
    put16(bytes, c, stage.m_AlphaOp);
  }
  for (const MaterialPassTable& table : m_PassTables) {
    put32(bytes, c, static_cast<uint32_t>(table.m_PassCount));
    for (const MaterialPass& pass : table.m_Passes) {
      put16(bytes, c, pass.m_BlendOp);
      put16(bytes, c, pass.m_StageCount);
      // Stage indices are single bytes and need no byte-order conversion.
      memcpy(bytes + c.at, pass.m_Stages, sizeof pass.m_Stages);
      c.at += sizeof pass.m_Stages;
    }
  }
  put32(bytes, c, static_cast<uint32_t>(m_RendererId));
}

// Mirrors WriteRecord call for call; a field added or moved in one only would shift everything
// after it. The texture and renderer ids are taken as stored, not reset to -1.
void MaterialClass::ReadRecord(const uint8_t* bytes) {
  Cursor c;
  m_Flags = get32(bytes, c);
  getFloats(bytes, c, m_Ambient, 3);
  getFloats(bytes, c, m_Diffuse, 3);
  getFloats(bytes, c, m_Specular, 3);
  getFloats(bytes, c, m_Emissive, 3);
  getFloats(bytes, c, &m_SpecularLevel, 1);
  getFloats(bytes, c, &m_SpecularPower, 1);
  getFloats(bytes, c, &m_Reflectivity, 1);
  getFloats(bytes, c, &m_Transparency, 1);
  m_ZBufferOffset = get16(bytes, c);
  m_CullMode = get16(bytes, c);
  m_BlendOp = get16(bytes, c);
  m_NumTextureStages = get16(bytes, c);
  for (MaterialStage& stage : m_Stages) {
    memcpy(stage.m_TextureName, bytes + c.at, MATERIAL_NAME_SIZE);
    c.at += MATERIAL_NAME_SIZE;
    stage.m_TextureId = static_cast<int32_t>(get32(bytes, c));
    stage.m_Flags = get32(bytes, c);
    stage.m_ColorOp = get16(bytes, c);
    stage.m_AlphaOp = get16(bytes, c);
  }
  for (MaterialPassTable& table : m_PassTables) {
    table.m_PassCount = static_cast<int32_t>(get32(bytes, c));
    for (MaterialPass& pass : table.m_Passes) {
      pass.m_BlendOp = get16(bytes, c);
      pass.m_StageCount = get16(bytes, c);
      memcpy(pass.m_Stages, bytes + c.at, sizeof pass.m_Stages);
      c.at += sizeof pass.m_Stages;
    }
  }
  m_RendererId = static_cast<int32_t>(get32(bytes, c));
}

int matGetBlendOp(IniFileClass* ini, const char* section, const char* key) {
  return lookUpWord(ini, section, key, kBlendWords);
}

int matGetStageOp(IniFileClass* ini, const char* section, const char* key) {
  return lookUpWord(ini, section, key, kStageWords);
}

int matGetCullMode(IniFileClass* ini, const char* section, const char* key) {
  return lookUpWord(ini, section, key, kCullWords);
}

void matReadTextureStage(int stageNumber, MaterialStage* stage, const char* section, IniFileClass* ini) {
  struct FlagKey {
    const char* key;
    uint32_t bit;
    // Used when the key is missing. MipMap is the one flag that is on by default.
    int defaultValue;
  };
  static const FlagKey kFlags[] = {
      {"FilterEnabled", STAGE_FILTER_ENABLED, 0},
      {"MipMap", STAGE_MIP_MAP, 1},
      {"TileU", STAGE_TILE_U, 0},
      {"TileV", STAGE_TILE_V, 0},
      {"MirrorU", STAGE_MIRROR_U, 0},
      {"MirrorV", STAGE_MIRROR_V, 0},
      {"ReflectionMapping", STAGE_REFLECTION_MAPPING, 0},
      {"SpecularMapping", STAGE_SPECULAR_MAPPING, 0},
  };
  if (!stage || !ini) return;
  char key[INI_VALUE_SIZE];
  // Returns the shared key buffer, which the next call overwrites, so a name is used at once and
  // not kept. Stage 1 with "TileU" gives "TextureStage[01].TileU".
  auto keyName = [&](const char* word) {
    snprintf(key, sizeof key, "TextureStage[%02d].%s", stageNumber, word);
    return key;
  };
  ini->GetString(section, keyName("TextureName"), "", stage->m_TextureName, MATERIAL_NAME_SIZE);
  // Collected from zero and then assigned, so flags the stage had before do not survive.
  uint32_t flags = 0;
  for (const FlagKey& flag : kFlags)
    if (ini->GetBool(section, keyName(flag.key), flag.defaultValue)) flags |= flag.bit;
  stage->m_Flags = flags;
  stage->m_ColorOp = static_cast<int16_t>(matGetStageOp(ini, section, keyName("StageColorOp")));
  stage->m_AlphaOp = static_cast<int16_t>(matGetStageOp(ini, section, keyName("StageAlphaOp")));
}

// Reads m_NumTextureStages and m_BlendOp, so both must be final before the call. With 3 stages,
// the tables for 1, 2, 4 and 8 device stages use 1, 2, 3 and 3 of them.
void matInitPasses(MaterialClass* material) {
  static const int kDeviceStages[4] = {1, 2, 4, 8};
  int stages = material->m_NumTextureStages;
  if (stages < 0) stages = 0;
  for (int k = 0; k < 4; ++k) {
    MaterialPassTable& table = material->m_PassTables[k];
    // One pass even without stages: its stage count is then 0 and its slots all hold
    // MATERIAL_NO_STAGE.
    table.m_PassCount = 1;
    for (MaterialPass& pass : table.m_Passes) {
      pass.m_BlendOp = 0;
      pass.m_StageCount = 0;
      memset(pass.m_Stages, MATERIAL_NO_STAGE, sizeof pass.m_Stages);
    }
    MaterialPass& first = table.m_Passes[0];
    // The limit of at most 8 also keeps the loop below inside m_Stages of the pass.
    int used = stages < kDeviceStages[k] ? stages : kDeviceStages[k];
    first.m_BlendOp = material->m_BlendOp;
    first.m_StageCount = static_cast<int16_t>(used);
    // Slots hold zero-based indices into the material's stages, although the INI keys count from
    // 1.
    for (int s = 0; s < used; ++s) first.m_Stages[s] = static_cast<uint8_t>(s);
  }
}

int iniReadMaterial(MaterialClass* material, IniFileClass* ini, const char* section, int allowShader) {
  if (!material) return 0;
  // Comes before the checks on ini and section, so a failed read leaves a cleared record and not
  // the old one. The code below also relies on the zeroed flags and colours.
  clearRecord(material);
  if (!ini || !ini->SectionExists(section)) {
    shellPrintf("Unable to find material section %s!", section ? section : "");
    return 0;
  }

  int maxStages = MATERIAL_MAX_STAGES;
  if (allowShader && ini->GetBool(section, "UseEffectShader", 0)) {
    material->m_Flags |= MAT_USE_EFFECT_SHADER;
    ini->GetString(section, "EffectShaderName", "", material->EffectShaderName(), MATERIAL_NAME_SIZE);
    // The shader's name occupies the name bytes of stage 8. Lowering the limit keeps the stage
    // loop from overwriting it: NumTextureStages 8 then reads 7 stages.
    maxStages = MATERIAL_MAX_STAGES - 1;
  }

  struct FlagKey {
    const char* key;
    uint32_t bit;
  };
  static const FlagKey kFlags[] = {
      {"DepthBufferCheck", MAT_DEPTH_BUFFER_CHECK}, {"DepthBufferWrite", MAT_DEPTH_BUFFER_WRITE},
      {"AlphaTestEnabled", MAT_ALPHA_TEST_ENABLED}, {"RenderedInOrder", MAT_RENDERED_IN_ORDER},
      {"LightEnabled", MAT_LIGHT_ENABLED},          {"UseLightLevel", MAT_USE_LIGHT_LEVEL},
      {"SpecularEnabled", MAT_SPECULAR_ENABLED},    {"EmissiveEnabled", MAT_EMISSIVE_ENABLED},
      {"FogEnabled", MAT_FOG_ENABLED},
  };
  for (const FlagKey& flag : kFlags)
    if (ini->GetBool(section, flag.key, 0)) material->m_Flags |= flag.bit;
  // Adds a priority bit in any case; a missing PriorityLevel gives MAT_PRIORITY_0.
  material->m_Flags |= priorityBits(ini->GetInt(section, "PriorityLevel", 0));

  // A colour that is missing or has fewer than three parts stays black, as iniReadColor3 leaves
  // the zeros of clearRecord in place.
  iniReadColor3(material->m_Ambient, ini, section, "AmbientColor");
  iniReadColor3(material->m_Diffuse, ini, section, "DiffuseColor");
  iniReadColor3(material->m_Specular, ini, section, "SpecularColor");
  iniReadColor3(material->m_Emissive, ini, section, "EmissiveColor");

  material->m_SpecularLevel = ini->GetFloat(section, "SpecularLevel", 1.0f);
  material->m_SpecularPower = ini->GetFloat(section, "SpecularPower", 0.0f);
  material->m_Transparency = ini->GetFloat(section, "Transparency", 0.0f);
  material->m_Reflectivity = ini->GetFloat(section, "Reflectivity", 0.0f);
  material->m_ZBufferOffset = depthOffset(ini->GetFloat(section, "ZBufferOffset", 0.0f));

  material->m_CullMode = static_cast<int16_t>(matGetCullMode(ini, section, "CullMode"));
  material->m_BlendOp = static_cast<int16_t>(matGetBlendOp(ini, section, "BlendOp"));

  // Kept as the record keeps it: 16 bits.
  int16_t count = static_cast<int16_t>(static_cast<uint16_t>(ini->GetInt(section, "NumTextureStages", 0)));
  // The cut to 16 bits can change the number: 40000 becomes -25536 and is reported here, while
  // 70000 becomes 4464 and meets the stage limit below.
  if (count < 0) {
    shellPrintf("Material %s has invalid element count %d!", section, count);
    count = 0;
  }
  if (count > maxStages) count = static_cast<int16_t>(maxStages);
  material->m_NumTextureStages = count;
  // Keys are numbered from 1 and the array from 0: TextureStage[01] fills m_Stages[0]. Stages past
  // count keep their cleared state.
  for (int i = 0; i < count; ++i) matReadTextureStage(i + 1, &material->m_Stages[i], section, ini);

  // Last, because it derives the passes from the stage count and blend operation set above.
  matInitPasses(material);
  return 1;
}
