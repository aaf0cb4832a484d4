// Materials become device states; the engine's vertex arrays are drawn through
// the dynamic buffers.
#include <algorithm>
#include <cstring>

#include "MaterialClass.h"
#include "RasterizerClass.h"
#include "Shell.h"

using namespace raster;

namespace {

// A material with this flag is applied in full at each SetMaterial, even when it is already
// current.
constexpr uint32_t kReapplyFlag = 0x80000000u;

// Engine and device sizes differ for the coloured kinds because four colour floats (16 bytes)
// become one 32-bit word: kind 4 shrinks from 36 to 24 bytes. The pre-transformed entries have
// engine size 0; their source size comes from the kind's own entry.
struct KindLayout {
  int engineBytes;  // one engine vertex
  int stride;       // one device vertex
  uint32_t fvf;
  int uvPairs;
};

// Kinds 1..7, then the pre-transformed ones: kinds 4 and 7, kind 5, kind 6.
const KindLayout kLayouts[10] = {
    {32, 32, kFvfXyz | kFvfNormal | fvfTex(1), 1},
    {40, 40, kFvfXyz | kFvfNormal | fvfTex(2), 2},
    {88, 88, kFvfXyz | kFvfNormal | fvfTex(8), 8},
    {36, 24, kFvfXyz | kFvfDiffuse | fvfTex(1), 1},
    {44, 32, kFvfXyz | kFvfDiffuse | fvfTex(2), 2},
    {92, 80, kFvfXyz | kFvfDiffuse | fvfTex(8), 8},
    {28, 16, kFvfXyz | kFvfDiffuse, 0},
    {0, 32, kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | fvfTex(1), 1},
    {0, 40, kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | fvfTex(2), 2},
    {0, 88, kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | fvfTex(8), 8},
};
const char* const kBufferNames[10] = {"normal vertex",       "normal vertex 2",        "normal vertex 8",
                                      "color vertex",        "color 2 vertex",         "color 8 vertex",
                                      "line vertex",         "transformed vertex",     "transformed vertex 2",
                                      "transformed vertex 8"};

// Gives an index into kLayouts and m_Buffers. Kind 7 shares slot 7 with kind 4, although lines
// carry no texture coordinates.
int preTransformedSlot(int kind) { return kind == 5 ? 8 : kind == 6 ? 9 : 7; }
int engineBytesOf(int kind) { return kind >= 1 && kind <= 7 ? kLayouts[kind - 1].engineBytes : 0; }

// Turns a camera-space normal into texture coordinates: u = 0.5x + 0.5 and v = 0.5 - 0.5y. A
// normal with x = -1 lands at u = 0, x = 1 at u = 1, and y = 1 at v = 0, the top of the texture.
const raster::Matrix kReflectionMatrix = {{{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0, 1}}};

struct BlendWord {
  bool on;
  uint32_t src, dst;
};
// Indexed by the blend number of a pass. Entry 0 blends Zero with One, which leaves the target as
// it was; entry 1 turns blending off.
const BlendWord kBlendWords[15] = {
    {true, blend::Zero, blend::One},              {false, 0, 0},
    {true, blend::One, blend::One},               {true, blend::DestColor, blend::Zero},
    {true, blend::One, blend::SrcColor},          {true, blend::DestColor, blend::One},
    {true, blend::DestColor, blend::SrcColor},    {true, blend::Zero, blend::InvSrcColor},
    {true, blend::InvDestColor, blend::Zero},     {true, blend::SrcAlpha, blend::InvSrcAlpha},
    {true, blend::DestAlpha, blend::InvDestAlpha}, {true, blend::InvSrcAlpha, blend::SrcAlpha},
    {true, blend::InvDestAlpha, blend::DestAlpha}, {true, blend::SrcAlpha, blend::One},
    {true, blend::One, blend::InvSrcAlpha},
};

struct StageWord {
  uint32_t op, arg1, arg2;  // 0: not set
};
// Marks an argument the operation does not read. The setters skip it, so the stage keeps its
// earlier argument.
constexpr uint32_t kNone = 0xFFFFFFFF;
// Indexed by the operation number of a material stage, for colour and alpha alike; the two checks
// below say which entries each may use.
const StageWord kStageWords[15] = {
    {top::Disable, kNone, kNone},
    {top::SelectArg1, ta::Texture, kNone},
    {top::SelectArg2, kNone, ta::Current},
    {top::SelectArg1, ta::Specular, kNone},
    {top::Add, ta::Texture, ta::Current},
    {top::Add, ta::Texture, ta::Diffuse},
    {top::Add, ta::Texture, ta::Specular},
    {top::Modulate, ta::Texture, ta::Current},
    {top::Modulate, ta::Texture, ta::Diffuse},
    {top::Modulate, ta::Texture, ta::Specular},
    {top::BlendTextureAlpha, ta::Texture, ta::Current},
    {top::BlendCurrentAlpha, ta::Texture, ta::Current},
    {0, 0, 0},                                 // 12 BUMPMAP: not known
    {top::SelectArg1, ta::TFactor, kNone},     // 13 TRANSPARENCY: alpha only
    {top::Modulate, ta::Current, ta::Diffuse},  // 14
};

// The two ranges differ at the end: 13 is valid only for alpha and 14 only for colour. Entry 12 is
// refused by both.
bool knownColorOp(int op) { return op >= 0 && op <= 14 && op != 12 && op != 13; }
bool knownAlphaOp(int op) { return op >= 0 && op <= 13 && op != 12; }

}  // namespace

// Stops at the first buffer that fails and returns 0, with those made before it still held in the
// members. Each buffer has room for maxVertexCount vertices of its own stride: 1000 vertices of
// kind 3 take 88000 bytes.
int RasterizerClass::CreateDynamicBuffers() {
  const GraphicsSettings& s = Settings();
  uint32_t n = uint32_t(std::max(s.maxVertexCount, 0)), m = uint32_t(std::max(s.maxIndexCount, 0));
  uint32_t usage = kUsageDynamic | kUsageWriteOnly | kUsageSoftwareProcessing;
  for (int i = 0; i < 10; ++i) {
    Result r = m_Device->CreateVertexBuffer(n * uint32_t(kLayouts[i].stride), usage, kLayouts[i].fvf, Pool::Default,
                                            &m_Buffers[i]);
    if (r != kOk) {
      m_Buffers[i] = nullptr;
      shellPrintf("...failed to create %s buffer, size %d! <HRESULT: %d>", kBufferNames[i], int(n), r);
      return 0;
    }
  }
  // Indices are 16 bits wide, hence two bytes each.
  Result r = m_Device->CreateIndexBuffer(m * 2, usage, Format::Index16, Pool::Default, &m_IndexBuffer);
  if (r != kOk) {
    m_IndexBuffer = nullptr;
    shellPrintf("...failed to create index buffer, size %d! <HRESULT: %d>", int(m), r);
    return 0;
  }
  // Room for four vertices of 20 bytes: a 16-byte screen position and a 4-byte colour. Failure
  // here isn't fatal, unlike for the buffers above.
  if (m_Device->CreateVertexBuffer(80, kUsageWriteOnly, kFvfXyzRhw | kFvfDiffuse, Pool::Default, &m_FadeBuffer) != kOk)
    m_FadeBuffer = nullptr;
  m_FadeColour = {0, 0, 0, 0};
  return 1;
}

void RasterizerClass::EndEffect() {
  if (m_CurrentEffect != -1) {
    if (m_CurrentEffectObject) m_CurrentEffectObject->Fx()->End();
    m_CurrentEffectObject = nullptr;
    m_CurrentEffect = -1;
    // Effects are begun without saving state, so their shaders may still be set after End. The
    // flag makes EndMaterial or ApplyMaterial take them off before fixed-function drawing.
    m_ShaderDirty = true;
  }
}

// Leaves no material current, so the next SetMaterial applies everything again. Callers use it
// before something else draws or changes states. It also works without a device; the shader flag
// then stays set for later.
void RasterizerClass::EndMaterial() {
  EndEffect();
  m_Material = nullptr;
  m_MaterialId = -1;
  m_PassTable = nullptr;
  m_CoordinateSets = 0;
  m_PassCount = 0;
  if (m_ShaderDirty && m_Device) {
    m_Device->SetPixelShader(nullptr);
    m_Device->SetVertexShader(nullptr);
    // Zero makes SetStream send the vertex format again, which is needed once the vertex shader
    // has been taken off.
    m_StreamFvf = 0;
    m_ShaderDirty = false;
  }
}

MaterialClass* RasterizerClass::RegisterMaterial(MaterialClass* material) {
  m_Material = material;
  // A fresh id is given even to a material that has one. It no longer equals m_MaterialId, so the
  // next SetMaterial applies the material in full.
  if (material) material->m_RendererId = m_NextMaterialId++;
  return material;
}

void RasterizerClass::SetReflectionTextures(int level, int count, const int* ids) {
  // The level stands for the whole set: a call with the current level returns without looking at
  // the ids. To change the textures, pass another level.
  if (level == m_ReflectionLevel) return;
  m_ReflectionLevel = level;
  m_ReflectionIds.assign(ids && count > 0 ? ids : nullptr, ids && count > 0 ? ids + count : nullptr);
}

void RasterizerClass::SetMaterial(MaterialClass* material) {
  if (!material) {
    EndMaterial();
    return;
  }
  MaterialClass* previous = m_Material;
  m_Material = material;
  // Ids start at 1, so zero or less means the material has none yet.
  if (material->m_RendererId <= 0) material->m_RendererId = m_NextMaterialId++;
  if (!m_Device) return;
  if (m_EffectShaders && (material->m_Flags & MAT_USE_EFFECT_SHADER) && effectIdOf(*material) != -1) {
    SetEffectMaterial(material);
    return;
  }
  // The device states still describe this material only if no effect ran since, the id and the
  // object are both the same, and the material doesn't ask to be applied each time.
  bool apply = m_ShaderDirty || m_MaterialId <= 0 || (material->m_Flags & kReapplyFlag) ||
               m_MaterialId != material->m_RendererId || previous != material;
  if (apply) {
    ApplyMaterial(material);
  } else if (m_PassCount < 2) {
    // With a single pass the stages are still as pass 0 set them. With more, the previous draw may
    // have left the stages of a later pass, so pass 0 is set again below.
    return;
  }
  ApplyPassStages(0);
}

void RasterizerClass::SetEffectMaterial(MaterialClass* material) {
  int id = effectIdOf(*material);
  // The same effect stays begun.
  if (m_CurrentEffect != -1 && m_CurrentEffect == id) return;
  EndEffect();
  m_MaterialId = -1;
  m_PassTable = nullptr;
  // The copy memory and the cached format are dropped, so the first draw with the effect uploads
  // its data and sets the format anew.
  m_VertexSource = nullptr;
  m_IndexSource = nullptr;
  m_StreamFvf = 0;
  m_CoordinateSets = material->m_NumTextureStages;
  // Stays at 1 when the effect id has no object; the geometry is then drawn once without an
  // effect.
  m_PassCount = 1;
  // Culling, depth, fog and alpha test still come from the material's flags.
  ApplyMaterialStates(material);
  // Clears what fixed-function passes left on each stage, so no old texture or operation reaches
  // the effect. The coordinate index ends as the stage's own number.
  for (int i = 0; i < m_TextureStages; ++i) {
    m_Device->SetTexture(i, nullptr);
    m_Device->SetTextureStageState(i, TSS::TextureTransformFlags, ttff::Disable);
    m_Device->SetTextureStageState(i, TSS::TexCoordIndex, 0);
    m_Device->SetTextureStageState(i, TSS::ColorOp, top::Disable);
    m_Device->SetTextureStageState(i, TSS::AlphaOp, top::Disable);
    m_Device->SetTextureStageState(i, TSS::TexCoordIndex, uint32_t(i));
  }
  EffectClass* effect = m_Effects.Get(id);
  if (!effect) return;
  m_CurrentEffectObject = effect;
  m_CurrentEffect = id;
  int passes = 0;
  Result r = effect->Fx()->Begin(&passes, kFxDoNotSaveState);
  if (r != kOk) {
    shellPrintf("m_pCurrentEffect->Begin() failed! <HRESULT: %d>", r);
    // With zero passes DrawPasses draws nothing for this effect, instead of drawing without its
    // shaders.
    passes = 0;
  }
  m_PassCount = passes;
}

// Sends the states that hold for the whole material. Texture stages and blending differ per pass,
// so they are left to ApplyPassStages, which SetMaterial calls right afterwards.
void RasterizerClass::ApplyMaterial(MaterialClass* material) {
  EndEffect();
  if (m_ShaderDirty) {
    m_Device->SetPixelShader(nullptr);
    m_Device->SetVertexShader(nullptr);
    m_StreamFvf = 0;
    m_ShaderDirty = false;
  }
  m_VertexSource = nullptr;
  m_IndexSource = nullptr;
  m_MaterialId = material->m_RendererId;
  m_CoordinateSets = material->m_NumTextureStages;
  // A material carries one pass table for each stage class; the device's class selects which is
  // drawn. The pointer leads into the material, which must therefore outlive its use as the
  // current one.
  m_PassTable = &material->m_PassTables[m_StageClass];
  m_PassCount = m_PassTable->m_PassCount;

  // Starts at zero, so specular and emissive stay black when their flags are off.
  Material m = {};
  m.diffuse = {material->m_Diffuse[0], material->m_Diffuse[1], material->m_Diffuse[2], 0};
  m.ambient = {material->m_Ambient[0], material->m_Ambient[1], material->m_Ambient[2], 0};
  if (material->m_Flags & MAT_SPECULAR_ENABLED) {
    m_Device->SetRenderState(RS::SpecularEnable, 1);
    float level = material->m_SpecularLevel;
    m.specular = {material->m_Specular[0] * level, material->m_Specular[1] * level, material->m_Specular[2] * level, 0};
    m.power = material->m_SpecularPower;
  } else {
    m_Device->SetRenderState(RS::SpecularEnable, 0);
  }
  if (material->m_Flags & MAT_EMISSIVE_ENABLED)
    m.emissive = {material->m_Emissive[0], material->m_Emissive[1], material->m_Emissive[2], 0};
  m_Device->SetMaterial(m);
  // Opacity goes into the alpha byte of the texture factor, where alpha operation 13 reads it:
  // transparency 0.25 gives 0.75 * 255, cut to 191, so the word is 0xBF000000. The clamp keeps the
  // cast within a byte.
  float opacity = std::clamp(1.0f - material->m_Transparency, 0.0f, 1.0f);
  m_Device->SetRenderState(RS::TextureFactor, uint32_t(opacity * 255.0f) << 24);
  ApplyMaterialStates(material);
}

// Shared by fixed-function and effect materials. The context's flags are read at the time of the
// call, so a change to them reaches the device only when a material is next applied.
void RasterizerClass::ApplyMaterialStates(const MaterialClass* material) {
  int cullWord = material->m_CullMode;
  // Reversed culling swaps words 1 and 2; other values still mean no culling.
  if (m_Context.reverseCulling && *m_Context.reverseCulling) cullWord = cullWord == 1 ? 2 : cullWord == 2 ? 1 : cullWord;
  m_Device->SetRenderState(RS::CullMode, cullWord == 1 ? cull::CCW : cullWord == 2 ? cull::CW : cull::None);
  m_Device->SetRenderState(RS::AlphaTestEnable, (material->m_Flags & MAT_ALPHA_TEST_ENABLED) ? 1 : 0);
  bool shadowed = m_Context.shadowPass && *m_Context.shadowPass;
  if ((material->m_Flags & MAT_DEPTH_BUFFER_CHECK) && m_HasDepthBuffer) {
    m_Device->SetRenderState(RS::ZEnable, 1);
    // During the shadow pass depth is tested but not written, whatever the material asks for.
    m_Device->SetRenderState(RS::ZWriteEnable, (material->m_Flags & MAT_DEPTH_BUFFER_WRITE) && !shadowed ? 1 : 0);
  } else {
    m_Device->SetRenderState(RS::ZEnable, 0);
    m_Device->SetRenderState(RS::ZWriteEnable, 0);
  }
  // Fog needs both the renderer's switch and the material's flag.
  if (m_FogEnable && (material->m_Flags & MAT_FOG_ENABLED)) {
    m_Device->SetRenderState(RS::FogEnable, 1);
    if (m_RangeFogSupported) m_Device->SetRenderState(RS::RangeFogEnable, 1);
  } else {
    m_Device->SetRenderState(RS::FogEnable, 0);
  }
  m_Device->SetRenderState(RS::Lighting, (material->m_Flags & MAT_LIGHT_ENABLED) ? 1 : 0);
}

void RasterizerClass::SetBlendWord(int word) {
  // An unknown number falls back to entry 0, which leaves the target's colours unchanged, so the
  // faulty pass becomes invisible instead of covering the scene.
  if (word < 0 || word > 14) {
    shellPrintf("Unknown BlendOp %d...", word);
    word = 0;
  }
  const BlendWord& b = kBlendWords[word];
  m_Device->SetRenderState(RS::AlphaBlendEnable, b.on ? 1 : 0);
  // The factors aren't used while blending is off, so the old ones may stay.
  if (!b.on) return;
  m_Device->SetRenderState(RS::SrcBlend, b.src);
  m_Device->SetRenderState(RS::DestBlend, b.dst);
}

// An unknown number becomes operation 0, Disable, which ends the texture cascade at this stage:
// later stages no longer contribute.
void RasterizerClass::SetColorOp(int stage, int op) {
  if (!knownColorOp(op)) {
    shellPrintf("Unknown ColorOp %d at stage #%d...", op, stage);
    op = 0;
  }
  const StageWord& w = kStageWords[op];
  m_Device->SetTextureStageState(stage, TSS::ColorOp, w.op);
  if (w.arg1 != kNone) m_Device->SetTextureStageState(stage, TSS::ColorArg1, w.arg1);
  if (w.arg2 != kNone) m_Device->SetTextureStageState(stage, TSS::ColorArg2, w.arg2);
}

void RasterizerClass::SetAlphaOp(int stage, int op) {
  if (!knownAlphaOp(op)) {
    shellPrintf("Unknown AlphaOp %d at stage #%d...", op, stage);
    op = 0;
  }
  const StageWord& w = kStageWords[op];
  m_Device->SetTextureStageState(stage, TSS::AlphaOp, w.op);
  if (w.arg1 != kNone) m_Device->SetTextureStageState(stage, TSS::AlphaArg1, w.arg1);
  if (w.arg2 != kNone) m_Device->SetTextureStageState(stage, TSS::AlphaArg2, w.arg2);
}

// Reflection stages ignore their own texture and pick one from the reflection list by
// reflectivity: with 8 textures, 0.5 picks index 4, and 1.0 would give 8 and is clamped to 7. An
// empty list gives null.
raster::Texture* RasterizerClass::StageTexture(const MaterialClass* material, int materialStage) const {
  const MaterialStage& ms = material->m_Stages[materialStage];
  int id = ms.m_TextureId;
  if (ms.m_Flags & STAGE_REFLECTION_MAPPING) {
    int c = int(m_ReflectionIds.size());
    if (c == 0) return nullptr;
    id = m_ReflectionIds[size_t(std::clamp(int(float(c) * material->m_Reflectivity), 0, c - 1))];
  }
  return GetSlotTexture(id);
}

// False means the stage has no texture: null is bound, the sampler states stay as they were, and
// ApplyPassStages skips the coordinate setup.
bool RasterizerClass::SetStageTexture(int stage, const MaterialClass* material, int materialStage) {
  const MaterialStage& ms = material->m_Stages[materialStage];
  raster::Texture* texture = StageTexture(material, materialStage);
  if (!texture) {
    m_Device->SetTexture(stage, nullptr);
    return false;
  }
  m_Device->SetTexture(stage, texture);
  bool filter = ms.m_Flags & STAGE_FILTER_ENABLED;
  m_Device->SetSamplerState(stage, SAMP::MagFilter, filter ? m_MagFilter : texf::Point);
  m_Device->SetSamplerState(stage, SAMP::MinFilter, filter ? m_MinFilter : texf::Point);
  m_Device->SetSamplerState(stage, SAMP::MipFilter, (ms.m_Flags & STAGE_MIP_MAP) ? m_MipFilter : texf::None);
  // Mirror takes precedence when both flags are set; with neither the edge is clamped.
  auto addressOf = [](uint32_t flags, uint32_t mirror, uint32_t tile) {
    return (flags & mirror) ? address::Mirror : (flags & tile) ? address::Wrap : address::Clamp;
  };
  m_Device->SetSamplerState(stage, SAMP::AddressU, addressOf(ms.m_Flags, STAGE_MIRROR_U, STAGE_TILE_U));
  m_Device->SetSamplerState(stage, SAMP::AddressV, addressOf(ms.m_Flags, STAGE_MIRROR_V, STAGE_TILE_V));
  return true;
}

// Takes the pass from the table chosen in ApplyMaterial. Without a table, as after
// SetEffectMaterial or EndMaterial, it does nothing.
void RasterizerClass::ApplyPassStages(int p) {
  if (!m_PassTable || !m_Material || p < 0 || p >= 4) return;
  const MaterialPass& pass = m_PassTable->m_Passes[p];
  SetBlendWord(pass.m_BlendOp);
  int count = std::clamp(int(pass.m_StageCount), 0, kMaxStages);
  for (int i = 0; i < count; ++i) {
    int s = pass.m_Stages[i];
    if (s < 0 || s > 7) {
      // An index outside 0..7 names no material stage: the texture is removed, but the stage's
      // operations stay as they were.
      m_Device->SetTexture(i, nullptr);
      continue;
    }
    SetColorOp(i, m_Material->m_Stages[s].m_ColorOp);
    SetAlphaOp(i, m_Material->m_Stages[s].m_AlphaOp);
    if (!SetStageTexture(i, m_Material, s)) continue;
    if (m_Material->m_Stages[s].m_Flags & STAGE_REFLECTION_MAPPING) {
      m_Device->SetTransform(TS(int(TS::Texture0) + i), kReflectionMatrix);
      // The coordinates are generated from the normal, so the matrix above can turn them into a
      // position on the reflection texture. Count2 switches the transform on for two coordinates.
      m_Device->SetTextureStageState(i, TSS::TexCoordIndex, uint32_t(s) | kTciCameraSpaceNormal);
      m_Device->SetTextureStageState(i, TSS::TextureTransformFlags, ttff::Count2);
    } else {
      // Undoes the transform a reflection stage of an earlier pass or material may have left here.
      m_Device->SetTextureStageState(i, TSS::TextureTransformFlags, ttff::Disable);
      m_Device->SetTextureStageState(i, TSS::TexCoordIndex, uint32_t(s));
    }
  }
  // Ends the cascade after the last used stage. After a three-stage pass, a two-stage pass
  // disables stage 2; otherwise the old third stage would still be blended in.
  if (count < kMaxStages) m_Device->SetTextureStageState(count, TSS::ColorOp, top::Disable);
}

// Mirrors the choices of ApplyMaterialStates, ApplyPassStages and the operation setters without
// touching device state. A change to those must be repeated here, or the programs built ahead
// won't be the ones the draws ask for.
void RasterizerClass::PrepareMaterialPrograms(const MaterialClass* material) {
  if (!m_Device || !m_Usable || !material) return;
  // The same test as in SetMaterial: such a material draws with its effect's own shaders.
  if (m_EffectShaders && (material->m_Flags & MAT_USE_EFFECT_SHADER) && effectIdOf(*material) != -1) return;
  const MaterialPassTable& table = material->m_PassTables[m_StageClass];
  FixedFunctionSetup setup = {};
  setup.lighting = material->m_Flags & MAT_LIGHT_ENABLED;
  setup.specular = material->m_Flags & MAT_SPECULAR_ENABLED;
  setup.fog = m_FogEnable && (material->m_Flags & MAT_FOG_ENABLED);
  setup.alphaTest = material->m_Flags & MAT_ALPHA_TEST_ENABLED;
  // Models draw kinds 1 to 3 by their coordinate sets; unlit materials also go on coloured vertices.
  int sets = material->m_NumTextureStages;
  int kind = sets <= 1 ? 1 : sets == 2 ? 2 : 3;
  // Pass 0's stages are set even when the table counts no pass.
  for (int p = 0; p < std::clamp<int>(table.m_PassCount, 1, 4); ++p) {
    const MaterialPass& pass = table.m_Passes[p];
    setup.stages = std::clamp(int(pass.m_StageCount), 0, kMaxStages);
    bool known = true;
    for (int i = 0; i < setup.stages && known; ++i) {
      int s = pass.m_Stages[i];
      // A stage without a material stage keeps the operations it had: nothing to build for.
      known = s >= 0 && s <= 7;
      if (!known) break;
      const MaterialStage& ms = material->m_Stages[s];
      // Same fallback to operation 0 as SetColorOp and SetAlphaOp.
      int colour = knownColorOp(ms.m_ColorOp) ? ms.m_ColorOp : 0;
      int alpha = knownAlphaOp(ms.m_AlphaOp) ? ms.m_AlphaOp : 0;
      FixedFunctionSetup::Stage& d = setup.stage[i];
      d = {kStageWords[colour].op, kStageWords[colour].arg1, kStageWords[colour].arg2,
           kStageWords[alpha].op,  kStageWords[alpha].arg1,  kStageWords[alpha].arg2,
           uint32_t(s),            ttff::Disable,            StageTexture(material, s) != nullptr};
      if (d.textured && (ms.m_Flags & STAGE_REFLECTION_MAPPING))
        d.texCoordIndex = uint32_t(s) | kTciCameraSpaceNormal, d.transformFlags = ttff::Count2;
    }
    if (!known) continue;
    setup.fvf = kLayouts[kind - 1].fvf;
    m_Device->PrepareFixedFunction(setup);
    if (!setup.lighting) {
      // Three entries further lies the coloured layout with the same number of coordinate pairs:
      // kind 1 uses index 0 and, here, index 3, which is kind 4.
      setup.fvf = kLayouts[kind + 2].fvf;
      m_Device->PrepareFixedFunction(setup);
    }
  }
}

// Sends only what changed. The stride isn't compared, so a buffer must keep one stride as long as
// it stays bound; BeginShadowVolumes clears the cache to change it. Code that binds streams past
// this method must reset the cached values too.
void RasterizerClass::SetStream(VertexBuffer* buffer, uint32_t stride, IndexBuffer* indices, uint32_t fvf) {
  if (buffer != m_StreamBuffer) {
    m_Device->SetStreamSource(0, buffer, 0, stride);
    m_StreamBuffer = buffer;
  }
  if (indices != m_StreamIndices) {
    m_Device->SetIndices(indices);
    m_StreamIndices = indices;
  }
  if (fvf != m_StreamFvf) {
    m_Device->SetFVF(fvf);
    m_StreamFvf = fvf;
  }
}

// Uploads the vertices to the buffer of their kind, converting coloured ones, and returns false
// when nothing may be drawn. Kind 6 depends on the coordinate sets of the current material, so the
// material must be set first.
bool RasterizerClass::CopyVertices(int kind, const void* vertices, int vertexCount, bool preTransformed) {
  int slot = preTransformed ? preTransformedSlot(kind) : kind - 1;
  VertexBuffer* buffer = m_Buffers[slot];
  const KindLayout& layout = kLayouts[slot];
  if (!buffer || !vertices || vertexCount <= 0) return false;
  uint32_t bytes = uint32_t(vertexCount) * uint32_t(layout.stride);
  // A mesh larger than the buffer is refused as a whole, not cut.
  if (bytes > buffer->GetSize()) return false;
  size_t sourceBytes = size_t(vertexCount) * size_t(engineBytesOf(kind));
  // Kind 7 and pre-transformed vertices are copied each time and never compared.
  bool remember = !preTransformed && kind != 7;
  // The same address is not the same data: the caller may have rewritten the
  // array since, so a copy is skipped only when every byte still matches.
  if (remember && vertices == m_VertexSource && kind == m_VertexSourceKind &&
      sourceBytes == m_VertexSourceBytes.size() && memcmp(vertices, m_VertexSourceBytes.data(), sourceBytes) == 0)
    return true;
  void* data = nullptr;
  if (buffer->Lock(0, bytes, &data, kLockDiscard) != kOk) return false;
  const auto* in = static_cast<const uint8_t*>(vertices);
  auto* out = static_cast<uint8_t*>(data);
  int inBytes = engineBytesOf(kind);
  // Engine and device layouts are identical for kinds 1 to 3, so the block is copied whole.
  if (!preTransformed && kind <= 3) {
    memcpy(out, in, bytes);
  } else {
    // Kind 4 has one pair, kind 5 two and kind 7 none. Kind 6 copies only as many as the material
    // uses: 3 sets mean 24 bytes of the 64 available, and the rest of the vertex isn't written.
    int pairs = kind == 4 || kind == 7 ? (kind == 4 ? 1 : 0) : kind == 5 ? 2 : std::clamp(m_CoordinateSets, 0, 8);
    for (int v = 0; v < vertexCount; ++v, in += inBytes, out += layout.stride) {
      float f[3];
      memcpy(f, in, 12);
      uint32_t colour = rasterFullColour(reinterpret_cast<const float*>(in + 12));
      uint8_t* o = out;
      if (preTransformed) {
        // The engine's x and z are the screen position; its y isn't used. Depth 0 and a reciprocal
        // w of 1 make the device take the point as already projected.
        const float screen[4] = {f[0], f[2], 0.0f, 1.0f};
        const uint32_t specular = 0xFFFFFFFF;
        memcpy(o, screen, 16);
        memcpy(o + 16, &colour, 4);
        memcpy(o + 20, &specular, 4);
        o += 24;
      } else {
        memcpy(o, f, 12);
        memcpy(o + 12, &colour, 4);
        o += 16;
      }
      // Coordinates start at byte 28 of the engine vertex, after 12 bytes of position and 16 of
      // colour.
      if (kind != 7) memcpy(o, in + 28, size_t(pairs) * 8);
    }
  }
  buffer->Unlock();
  if (remember) {
    // Recorded only after a successful upload, so the memory describes what the buffer really
    // holds.
    m_VertexSource = vertices;
    m_VertexSourceKind = kind;
    m_VertexSourceBytes.assign(static_cast<const uint8_t*>(vertices), static_cast<const uint8_t*>(vertices) + sourceBytes);
  } else {
    m_VertexSource = nullptr;
  }
  return true;
}

// Same skip as in CopyVertices unless always is set, as it is for shadow volumes and
// pre-transformed draws. All of them share the one index buffer.
bool RasterizerClass::CopyIndices(const int16_t* indices, int indexCount, bool always) {
  if (!m_IndexBuffer || !indices || indexCount <= 0) return false;
  uint32_t bytes = uint32_t(indexCount) * 2;
  if (bytes > m_IndexBuffer->GetSize()) return false;
  if (!always && indices == m_IndexSource && bytes == m_IndexSourceBytes.size() &&
      memcmp(indices, m_IndexSourceBytes.data(), bytes) == 0)
    return true;
  void* data = nullptr;
  if (m_IndexBuffer->Lock(0, bytes, &data, kLockDiscard) != kOk) return false;
  memcpy(data, indices, bytes);
  m_IndexBuffer->Unlock();
  if (always) {
    // The buffer now holds indices that aren't remembered. Keeping the old source would let a
    // later call match it and draw with the wrong indices.
    m_IndexSource = nullptr;
  } else {
    m_IndexSource = indices;
    m_IndexSourceBytes.assign(reinterpret_cast<const uint8_t*>(indices), reinterpret_cast<const uint8_t*>(indices) + bytes);
  }
  return true;
}

// lastPassRule: 0 the first pass only, 1 also pass 1, 2 every pass.
void RasterizerClass::DrawPasses(int kind, PrimitiveType type, int vertexCount, int primitives, bool indexed,
                                 int lastPassRule) {
  auto draw = [&] {
    if (indexed) {
      Result r = m_Device->DrawIndexedPrimitive(type, 0, 0, uint32_t(vertexCount), 0, uint32_t(primitives));
      if (r != kOk && kind == 1) shellPrintf("DrawIndexedPrimitive failed! <HRESULT: %d>", r);
    } else {
      m_Device->DrawPrimitive(type, 0, uint32_t(primitives));
    }
  };
  // An effect runs all the passes its Begin reported, regardless of lastPassRule, and sets its own
  // states between them.
  if (m_CurrentEffectObject) {
    m_Effects.BeginDraw(m_CurrentEffectObject, m_Material);
    for (int j = 0; j < m_PassCount; ++j) {
      m_CurrentEffectObject->Fx()->BeginPass(j);
      draw();
      m_CurrentEffectObject->Fx()->EndPass();
    }
    return;
  }
  // Pass 0 needs no setup because SetMaterial has applied its stages. After several passes the
  // last one's stages remain, so SetMaterial must be called again before the next draw.
  draw();
  // With a material of three passes, rule 0 draws one, rule 1 draws two and rule 2 draws all
  // three. A table holds at most four, hence the bound in the loop.
  int last = lastPassRule == 0 ? 0 : lastPassRule == 1 ? std::min(m_PassCount - 1, 1) : m_PassCount - 1;
  for (int j = 1; j <= last && j < 4; ++j) {
    ApplyPassStages(j);
    draw();
  }
}

void RasterizerClass::DrawIndexedPrimitives(int kind, int primitives, const void* vertices, int vertexCount,
                                            const int16_t* indices, int indexCount) {
  if (!m_Usable || kind < 1 || kind > 7) return;
  const KindLayout& layout = kLayouts[kind - 1];
  // Kinds with one coordinate pair or none draw one pass, those with two pairs up to two, and
  // those with eight all of them.
  int rule = kind == 1 || kind == 4 || kind == 7 ? 0 : kind == 2 || kind == 5 ? 1 : 2;
  // Without indices the vertices form a strip, and the primitives argument is ignored: 10 vertices
  // make 8 triangles. Lines can't be drawn this way.
  if (!indices) {
    if (kind == 7 || vertexCount < 3) return;
    if (!CopyVertices(kind, vertices, vertexCount, false)) return;
    // Passing the cached index buffer back leaves the index binding alone, since a strip doesn't
    // use it.
    SetStream(m_Buffers[kind - 1], uint32_t(layout.stride), m_StreamIndices, layout.fvf);
    int t = vertexCount - 2;
    DrawPasses(kind, PrimitiveType::TriangleStrip, vertexCount, t, false, rule);
    m_PrimitiveCount += kind <= 4 ? t : t * m_PassCount;
    return;
  }
  // Nothing is bound or drawn unless both copies succeed.
  if (!CopyIndices(indices, indexCount, false)) return;
  if (!CopyVertices(kind, vertices, vertexCount, false)) return;
  SetStream(m_Buffers[kind - 1], uint32_t(layout.stride), m_IndexBuffer, layout.fvf);
  DrawPasses(kind, kind == 7 ? PrimitiveType::LineList : PrimitiveType::TriangleList, vertexCount, primitives, true,
             rule);
  // Counts what the device draws, not what the caller passed: 100 triangles of kind 3 with three
  // passes add 300.
  m_PrimitiveCount += kind == 1 || kind == 4 || kind == 7 ? primitives : primitives * m_PassCount;
}

// Same flow as DrawIndexedPrimitives, but for vertices already in screen coordinates. Only the
// coloured kinds 4 to 7 exist here, since kinds 1 to 3 carry normals for lighting.
void RasterizerClass::DrawPrimitives(int kind, int primitives, const void* vertices, int vertexCount,
                                     const int16_t* indices, int indexCount) {
  if (!m_Usable || kind < 4 || kind > 7) return;
  int slot = preTransformedSlot(kind);
  const KindLayout& layout = kLayouts[slot];
  int rule = kind == 4 || kind == 7 ? 0 : kind == 5 ? 1 : 2;
  if (!indices) {
    if (kind == 7 || vertexCount < 3) return;
    if (!CopyVertices(kind, vertices, vertexCount, true)) return;
    SetStream(m_Buffers[slot], uint32_t(layout.stride), m_StreamIndices, layout.fvf);
    int t = vertexCount - 2;
    DrawPasses(kind, PrimitiveType::TriangleStrip, vertexCount, t, false, rule);
    m_PrimitiveCount += kind == 4 ? t : t * m_PassCount;
    return;
  }
  // Copied unconditionally, which also makes the next DrawIndexedPrimitives upload its indices
  // again.
  if (!CopyIndices(indices, indexCount, true)) return;
  if (!CopyVertices(kind, vertices, vertexCount, true)) return;
  SetStream(m_Buffers[slot], uint32_t(layout.stride), m_IndexBuffer, layout.fvf);
  DrawPasses(kind, kind == 7 ? PrimitiveType::LineList : PrimitiveType::TriangleList, vertexCount, primitives, true,
             rule);
  m_PrimitiveCount += kind == 4 || kind == 7 ? primitives : primitives * m_PassCount;
}
