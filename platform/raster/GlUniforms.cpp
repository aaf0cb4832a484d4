// The device's fixed-function states: what they make of the program key, and the
// uniform values kept ready for the programs (transformed, packed, converted)
// when the states change rather than at every draw.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "GlDeviceImpl.h"
#include "RasterUtil.h"

namespace raster {

namespace {

// The inverse of the upper 3 x 3 of a row-vector matrix, transposed, as GLSL's columns.
void normalMatrix(const Matrix& m, float* out) {
  // The cofactors of the first row serve twice: they give the determinant here and, divided by it,
  // the first column of the inverse below. Only the rotation and scale part is read; the
  // translation in the fourth row has no say in normals. A uniform scale of 2 gives 0.5 on the
  // diagonal, so the result still carries scale and does not keep normals at unit length.
  const float(*a)[4] = m.m;
  float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1], c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2],
        c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
  // A flattened matrix has no inverse. Dividing by 1 instead leaves the plain cofactors, which
  // stay finite, where a division by zero would spread infinities and NaNs into the lighting.
  if (std::fabs(det) < 1e-20f) det = 1.0f;
  float inv[3][3] = {
      {c00 / det, (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det, (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det},
      {c01 / det, (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det, (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det},
      {c02 / det, (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det, (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det}};
  // n' = n * transpose(inv). GLSL's M * n with these bytes read as columns is n * B for
  // B laid out row by row, so B = transpose(inv) goes in row by row.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r * 3 + c] = inv[c][r];
}

// The point counts as having w = 1, so the fourth row is added whole. No w is worked out, which
// fits matrices without projection such as the view.
void transformPoint(const Matrix& m, const float* p, float* out) {
  for (int j = 0; j < 3; ++j) out[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
}

// The fourth row is left out because a direction does not move with the origin. The result is
// brought to unit length whatever scale the matrix holds, and a zero direction stays zero instead
// of becoming NaN.
void transformDirection(const Matrix& m, const float* d, float* out) {
  for (int j = 0; j < 3; ++j) out[j] = d[0] * m.m[0][j] + d[1] * m.m[1][j] + d[2] * m.m[2][j];
  float len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  if (len > 0)
    for (int j = 0; j < 3; ++j) out[j] /= len;
}

void copyColour(const Color4& c, float* out) { out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a; }

// The light kinds as the programs tell them apart: anything not spot or directional lights as a point.
uint8_t lightKind(LightType type) {
  // A zeroed light has type 0 and so becomes Point (1). BuildKey and SetLight both compare kinds
  // through here, so two odd types never count as different programs.
  return type == LightType::Directional || type == LightType::Spot ? uint8_t(type) : uint8_t(LightType::Point);
}

// Operations beyond the ones the programs know give the current colour, as unknown ones do.
uint8_t operationCode(uint32_t op) { return op < 32 ? uint8_t(op) : 0; }

}  // namespace

// Brings every derived value back in line with the stored states and marks all groups for sending.
// The material is not worked out again: SetMaterial writes it straight into m_Values, so marking
// its group is enough.
void GlDevice::TouchAll() {
  memcpy(m_Values.projection, &m_Transforms[int(TS::Projection)], 64);
  // The texture matrices lie one after another from Texture0, one for each stage. These copies and
  // the projection's mark nothing themselves and rely on the loop over the groups below.
  for (int i = 0; i < kMaxStages; ++i) memcpy(m_Values.texMatrix[i], &m_Transforms[int(TS::Texture0) + i], 64);
  UpdateWorld();
  UpdateLights();
  UpdateViewport();
  // FogColor stands for FogStart and FogEnd too, since its case refreshes all three.
  for (RS s : {RS::Ambient, RS::FogColor, RS::TextureFactor, RS::AlphaRef}) UpdateStateValue(s);
  for (int g = 0; g < int(UniformGroup::Count); ++g) Touch(UniformGroup(g));
  m_KeyDirty = true;
}

// Must run whenever the world or the view matrix changes, because both are folded into one
// product. The normal matrix comes from that same product, so normals land in view space, where
// UpdateLights puts the lights.
void GlDevice::UpdateWorld() {
  const Matrix worldView = multiply(m_Transforms[int(TS::World)], m_Transforms[int(TS::View)]);
  memcpy(m_Values.worldView, &worldView, 64);
  normalMatrix(worldView, m_Values.normalMatrix);
  Touch(UniformGroup::World);
}

// The enabled lights packed from 0, in view space.
void GlDevice::UpdateLights() {
  const Matrix& view = m_Transforms[int(TS::View)];
  // n counts enabled lights and i counts slots. With lights 1 and 4 on, they fill blocks 0 and 1.
  // BuildKey lists the light kinds in the same order, so the two loops must keep in step or a
  // block would be read as another light's kind.
  int n = 0;
  for (int i = 0; i < kMaxLights; ++i) {
    if (!m_LightOn[i]) continue;
    const Light& l = m_Lights[i];
    float(*v)[4] = &m_Values.lights[n * kLightVectors];
    // Some components are never assigned below, such as the fourth of the direction; clearing
    // keeps an earlier light's numbers out of them.
    memset(v, 0, sizeof(float) * 4 * kLightVectors);
    transformPoint(view, l.position, v[0]);
    // A directional light has no position to measure from, so its range is set close to the
    // largest float and no distance test can cut it off.
    v[0][3] = l.type == LightType::Directional ? 3.4e38f : l.range;
    transformDirection(view, l.direction, v[1]);
    copyColour(l.diffuse, v[2]);
    copyColour(l.specular, v[3]);
    copyColour(l.ambient, v[4]);
    v[5][0] = l.attenuation0, v[5][1] = l.attenuation1, v[5][2] = l.attenuation2;
    // theta and phi are whole cone angles, while an angle from the axis is half of that. A theta
    // of 60 degrees (1.047) is stored as cos 30 degrees, about 0.866. The cosine falls as the
    // angle grows, so the narrower inner cone has the larger number.
    v[6][0] = std::cos(l.theta * 0.5f), v[6][1] = std::cos(l.phi * 0.5f), v[6][2] = l.falloff;
    ++n;
  }
  Touch(UniformGroup::Lights);
}

void GlDevice::UpdateViewport() {
  float* v = m_Values.viewport;
  v[0] = float(m_Viewport.x), v[1] = float(m_Viewport.y), v[2] = float(m_Viewport.width), v[3] = float(m_Viewport.height);
  Touch(UniformGroup::Viewport);
}

// Reads the state back from m_RS, so the new value must be stored before the call. States without
// a uniform fall through to the default and mark nothing.
void GlDevice::UpdateStateValue(RS state) {
  uint32_t value = m_RS[int(state)];
  switch (state) {
    case RS::Ambient:
      colourToFloats(value, m_Values.ambient);
      Touch(UniformGroup::Ambient);
      break;
    case RS::FogStart:
    case RS::FogEnd:
    case RS::FogColor: {
      // The three fog values share one group, so all are refreshed whichever changed. Only red,
      // green and blue are copied (12 bytes); the alpha is dropped.
      float colour[4];
      colourToFloats(m_RS[int(RS::FogColor)], colour);
      memcpy(m_Values.fogColor, colour, 12);
      m_Values.fogStart = bitsFloat(m_RS[int(RS::FogStart)]);
      m_Values.fogEnd = bitsFloat(m_RS[int(RS::FogEnd)]);
      Touch(UniformGroup::Fog);
      break;
    }
    case RS::TextureFactor:
      colourToFloats(value, m_Values.textureFactor);
      Touch(UniformGroup::TextureFactor);
      break;
    case RS::AlphaRef:
      // Stays on the 0..255 scale, not divided down to 0..1; bits above the low byte are ignored.
      m_Values.alphaRef = float(value & 0xFF);
      Touch(UniformGroup::AlphaRef);
      break;
    default:
      break;
  }
}

// The render states that change the program's code.
bool GlDevice::KeyState(RS state) const {
  // This list has to match the render states BuildKey reads. One that is missing here would change
  // without marking the key, and draws would go on with the program of the old value.
  switch (state) {
    case RS::Lighting:
    case RS::SpecularEnable:
    case RS::LocalViewer:
    case RS::NormalizeNormals:
    case RS::ColorVertex:
    case RS::FogEnable:
    case RS::FogTableMode:
    case RS::FogVertexMode:
    case RS::RangeFogEnable:
    case RS::ShadeMode:
    case RS::AlphaTestEnable:
    case RS::AlphaFunc:
      return true;
    default:
      return false;
  }
}

void GlDevice::BuildKey(FixedFunctionKey* key, const uint32_t* states, const uint32_t (*tss)[int(TSS::Count)],
                        const bool* textured, uint32_t fvf) const {
  // States, stages and textures come in as arguments so that PrepareFixedFunction can pass altered
  // copies. The lights are read from the device itself in either case.
  FixedFunctionKey& k = *key;
  // Starting from zero sets the light and stage counts for the loops below and leaves unused
  // entries equal in every key.
  k = {};
  auto rs = [&](RS s) { return states[int(s)]; };
  k.preTransformed = (fvf & kFvfXyzRhw) != 0;
  k.hasNormal = (fvf & kFvfNormal) != 0;
  k.hasDiffuse = (fvf & kFvfDiffuse) != 0;
  k.hasSpecular = (fvf & kFvfSpecular) != 0;
  // For the layout 0x212 (position, normal, two sets) this gives 2.
  int sets = int((fvf & kFvfTexCountMask) >> kFvfTexCountShift);
  // Without normals there is nothing to light, and pretransformed vertices skip lighting, so the
  // state alone does not decide.
  k.lighting = rs(RS::Lighting) != 0 && k.hasNormal && !k.preTransformed;
  k.specular = rs(RS::SpecularEnable) != 0;
  k.localViewer = rs(RS::LocalViewer) != 0;
  k.normalize = rs(RS::NormalizeNormals) != 0;
  k.diffuseFromVertex = rs(RS::ColorVertex) != 0 && k.hasDiffuse;
  k.specularFromVertex = rs(RS::ColorVertex) != 0 && k.hasSpecular;
  for (int i = 0; i < kMaxLights; ++i)
    if (m_LightOn[i]) k.lightTypes[k.lightCount++] = lightKind(m_Lights[i].type);
  k.fog = rs(RS::FogEnable) != 0;
  // Table fog is worked out per vertex as well: the device claims both and the results differ little.
  uint32_t mode = rs(RS::FogTableMode) != fog::None ? rs(RS::FogTableMode) : rs(RS::FogVertexMode);
  // A table mode other than None wins over the vertex mode: table Linear with vertex Exp is
  // linear, table None with vertex Linear is linear too.
  k.fogLinear = mode == fog::Linear;
  k.rangeFog = rs(RS::RangeFogEnable) != 0;
  k.flatShade = rs(RS::ShadeMode) == shade::Flat;
  uint32_t func = rs(RS::AlphaFunc);
  // 0 stands for no test. Always (8) passes everything, so it shares the program of a disabled
  // test, as do values outside the set. Never (1) stays, since it rejects every pixel.
  k.alphaFunc = rs(RS::AlphaTestEnable) && func >= cmp::Never && func < cmp::Always ? uint8_t(func) : 0;
  for (int i = 0; i < kMaxStages; ++i) {
    const uint32_t* s = tss[i];
    // The first disabled stage ends the chain, as in Direct3D, even when later stages hold
    // operations.
    if (s[int(TSS::ColorOp)] == top::Disable) break;
    FixedFunctionStage& st = k.stages[k.stageCount++];
    st.colorOp = operationCode(s[int(TSS::ColorOp)]);
    st.alphaOp = operationCode(s[int(TSS::AlphaOp)]);
    st.colorArg1 = uint8_t(s[int(TSS::ColorArg1)] & 0xF), st.colorArg2 = uint8_t(s[int(TSS::ColorArg2)] & 0xF);
    st.alphaArg1 = uint8_t(s[int(TSS::AlphaArg1)] & 0xF), st.alphaArg2 = uint8_t(s[int(TSS::AlphaArg2)] & 0xF);
    st.textured = textured[i];
    uint32_t index = s[int(TSS::TexCoordIndex)];
    // kMaxStages marks a set the vertex does not have. With one set, index 0 gives 0 and index 1
    // gives 8.
    st.texCoordSet = int(index & 7) < sets ? uint8_t(index & 7) : uint8_t(kMaxStages);
    // The generation kind sits above the set number: 0x20000, the camera-space position, gives 2,
    // and pass-through gives 0.
    st.texGen = uint8_t((index >> 16) & 3);
    uint32_t count = s[int(TSS::TextureTransformFlags)] & 0xFF;
    st.transform = count != 0 && count <= 4;
  }
  // Done here and not by the callers, so that a key prepared ahead and the key of the later draw
  // come out alike for like states.
  normalizeFixedFunctionKey(&k);
}

FixedFunctionProgram* GlDevice::ProgramFor(const FixedFunctionKey& key) {
  std::string error;
  GLuint evicted = 0;
  FixedFunctionProgram* program = m_Programs.Get(key, &error, &evicted);
  // The evicted program may be the current one, so the pointer is dropped and the next draw looks
  // its program up again. GL can hand the freed name to a new program; if the state cache still
  // remembered it, binding the new one would be skipped.
  if (evicted) {
    m_Cache.ForgetProgram(evicted);
    m_Current = nullptr;
    m_KeyDirty = true;
  }
  if (!program && !m_ProgramFailed) {
    // Once: a driver that cannot build one program will not build the others.
    fprintf(stderr, "raster: the fixed-function program does not build: %s\n", error.c_str());
    m_ProgramFailed = true;
  }
  return program;
}

bool GlDevice::UseFixedFunction() {
  // The key is built again only after a change that can alter it; otherwise the draw keeps its
  // program and goes straight to the upload.
  if (m_KeyDirty || !m_Current) {
    bool textured[kMaxStages];
    // A texture object that has no GL name yet counts as no texture.
    for (int i = 0; i < kMaxStages; ++i) textured[i] = m_Textures[i] != nullptr && m_Textures[i]->Id() != 0;
    FixedFunctionKey key;
    BuildKey(&key, m_RS, m_TSS, textured, m_Fvf);
    m_Current = ProgramFor(key);
    // Set after ProgramFor, which may itself mark the key dirty on an eviction. A failed build
    // leaves it dirty, so the next draw tries again.
    m_KeyDirty = m_Current == nullptr;
  }
  if (!m_Current) return false;
  // GL's uniform calls write to the program in use, so it has to be bound before its values go up.
  m_Cache.UseProgram(m_Current->Id());
  m_Current->Upload(m_Values);
  return true;
}

Result GlDevice::PrepareFixedFunction(const FixedFunctionSetup& setup) {
  // Nothing can be built while lost, and that is no error here: UseFixedFunction builds what it
  // lacks at the draw.
  if (m_Lost) return kOk;
  // The setup's states over the device's own, for the key only.
  uint32_t rs[int(RS::Count)], tss[kMaxStages][int(TSS::Count)];
  memcpy(rs, m_RS, sizeof rs);
  memcpy(tss, m_TSS, sizeof tss);
  rs[int(RS::Lighting)] = setup.lighting, rs[int(RS::SpecularEnable)] = setup.specular;
  rs[int(RS::FogEnable)] = setup.fog, rs[int(RS::AlphaTestEnable)] = setup.alphaTest;
  bool textured[kMaxStages] = {};
  // Keeps the index within the arrays: -1 becomes 0 and 12 becomes 8.
  int stages = std::min(std::max(setup.stages, 0), kMaxStages);
  for (int i = 0; i < stages; ++i) {
    const FixedFunctionSetup::Stage& s = setup.stage[i];
    uint32_t* d = tss[i];
    d[int(TSS::ColorOp)] = s.colorOp, d[int(TSS::ColorArg1)] = s.colorArg1, d[int(TSS::ColorArg2)] = s.colorArg2;
    d[int(TSS::AlphaOp)] = s.alphaOp, d[int(TSS::AlphaArg1)] = s.alphaArg1, d[int(TSS::AlphaArg2)] = s.alphaArg2;
    d[int(TSS::TexCoordIndex)] = s.texCoordIndex, d[int(TSS::TextureTransformFlags)] = s.transformFlags;
    textured[i] = s.textured;
  }
  // The copied device states may have a live stage there. With two stages set, stage 2 is switched
  // off so that BuildKey stops at it. With all eight set there is none to switch off.
  if (stages < kMaxStages) tss[stages][int(TSS::ColorOp)] = top::Disable;
  FixedFunctionKey key;
  BuildKey(&key, rs, tss, textured, setup.fvf);
  // Building a program makes GL calls, and this can be called outside any draw.
  MakeCurrent();
  // The program only goes into the cache; m_Current is not pointed at it, and a draw finds it
  // later by its key.
  return ProgramFor(key) ? kOk : kErrDriverInternal;
}

DeviceCounters GlDevice::GetCounters() { return {m_Programs.Built(), int(m_Programs.Size())}; }

// ---- the states ---------------------------------------------------------------------------

Result GlDevice::SetRenderState(RS state, uint32_t value) {
  if (int(state) < 0 || state >= RS::Count) return kErrInvalidCall;
  // An unchanged value ends here, so repeated settings cost neither a new key nor an upload.
  if (m_RS[int(state)] == value) return kOk;
  m_RS[int(state)] = value;
  if (KeyState(state)) m_KeyDirty = true;
  UpdateStateValue(state);
  return kOk;
}

Result GlDevice::SetTextureStageState(int stage, TSS state, uint32_t value) {
  if (stage < 0 || stage >= kMaxStages || int(state) < 0 || state >= TSS::Count) return kErrInvalidCall;
  if (m_TSS[stage][int(state)] == value) return kOk;
  m_TSS[stage][int(state)] = value;
  // Each of the stage states goes into the key, so there is no choice to make as KeyState does for
  // render states.
  m_KeyDirty = true;
  return kOk;
}

Result GlDevice::SetTexture(int stage, Texture* texture) {
  if (stage < 0 || stage >= kMaxStages) return kErrInvalidCall;
  // The cast is unchecked: the texture must be one of the OpenGL device's own, or null.
  auto* t = static_cast<GlTexture*>(texture);
  // Only whether a stage has a texture changes the code.
  if ((t == nullptr) != (m_Textures[stage] == nullptr)) m_KeyDirty = true;
  m_Textures[stage] = t;
  return kOk;
}

Result GlDevice::SetTransform(TS state, const Matrix& matrix) {
  if (int(state) < 0 || state >= TS::Count) return kErrInvalidCall;
  Matrix& m = m_Transforms[int(state)];
  // Compared byte by byte, so 0 and -0 count as different; that costs only one more upload.
  if (memcmp(&m, &matrix, sizeof m) == 0) return kOk;
  m = matrix;
  if (state == TS::World) {
    UpdateWorld();
  } else if (state == TS::View) {
    UpdateWorld();
    // The lights are stored in view space, so a new view moves them all. A new world matrix does
    // not touch them.
    UpdateLights();
  } else if (state == TS::Projection) {
    memcpy(m_Values.projection, &m, 64);
    Touch(UniformGroup::Projection);
  } else {
    memcpy(m_Values.texMatrix[int(state) - int(TS::Texture0)], &m, 64);
    Touch(UniformGroup::TexMatrices);
  }
  return kOk;
}

Result GlDevice::SetLight(int index, const Light& light) {
  if (index < 0 || index >= kMaxLights) return kErrInvalidCall;
  // Must compare before the old light is overwritten. A light that is off is in no key;
  // LightEnable marks the key when it comes on.
  if (lightKind(light.type) != lightKind(m_Lights[index].type) && m_LightOn[index]) m_KeyDirty = true;
  m_Lights[index] = light;
  if (m_LightOn[index]) UpdateLights();
  return kOk;
}

Result GlDevice::LightEnable(int index, bool enable) {
  if (index < 0 || index >= kMaxLights) return kErrInvalidCall;
  if (m_LightOn[index] == enable) return kOk;
  m_LightOn[index] = enable;
  m_KeyDirty = true;
  // Switching one light shifts the blocks of those after it, so all are packed anew.
  UpdateLights();
  return kOk;
}

Result GlDevice::SetMaterial(const Material& m) {
  // Flattened to the same layout as the stored values, so that the comparison and the copies work
  // on plain bytes.
  float diffuse[4], ambient[4], specular[4], emissive[4];
  copyColour(m.diffuse, diffuse);
  copyColour(m.ambient, ambient);
  copyColour(m.specular, specular);
  copyColour(m.emissive, emissive);
  // Engines set the material at every draw: the one in force sends nothing again.
  if (memcmp(diffuse, m_Values.matDiffuse, 16) == 0 && memcmp(ambient, m_Values.matAmbient, 16) == 0 &&
      memcmp(specular, m_Values.matSpecular, 16) == 0 && memcmp(emissive, m_Values.matEmissive, 16) == 0 &&
      memcmp(&m.power, &m_Values.matPower, sizeof m.power) == 0)
    return kOk;
  // The comparison above runs against these values, so all five must be written together; a
  // skipped one would make the next call compare with a stale material.
  memcpy(m_Values.matDiffuse, diffuse, 16);
  memcpy(m_Values.matAmbient, ambient, 16);
  memcpy(m_Values.matSpecular, specular, 16);
  memcpy(m_Values.matEmissive, emissive, 16);
  m_Values.matPower = m.power;
  Touch(UniformGroup::Material);
  return kOk;
}

Result GlDevice::SetFVF(uint32_t fvf) {
  // The layout decides which vertex fields the program reads, so a change needs a new key but no
  // uniform.
  if (fvf != m_Fvf) m_KeyDirty = true;
  m_Fvf = fvf;
  return kOk;
}

}  // namespace raster
