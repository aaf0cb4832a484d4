// Effects and stencil shadow volumes: the effect list and the values effects
// read, the volume pass that counts volumes into the stencil buffer, and the
// shadowed pass limited by the count.
#include <algorithm>
#include <cstring>

#include "RasterizerClass.h"
#include "Shell.h"

using namespace raster;

// ---- effects --------------------------------------------------------------------------

int RasterizerClass::LoadEffect(const char* file) {
  if (!m_Device) return -1;
  return m_Effects.Load(file);
}

// The id goes to the effect list even when the load gave -1, the value BeginShadowVolumes reads as
// no volume effect. The caller gets 1 or 0 instead of the id.
int RasterizerClass::LoadShadowVolumeEffect(const char* file) {
  int id = LoadEffect(file);
  m_Effects.SetShadowVolumeEffect(id);
  return id != -1 ? 1 : 0;
}

void RasterizerClass::SetEffectTime(float now, int frame) {
  // Seconds stay fractional here: the time parameters of the effects animate with them.
  m_EffectTime = now;
  m_EffectFrame = frame;
  g_EffectParameters.SetTime(now, frame);
}

// A null velocity leaves the last wind in place. The components go through a packed array of three
// floats, so the copy doesn't depend on the layout of VectorClass.
void RasterizerClass::SetWindVelocity(const VectorClass* velocity) {
  if (!velocity) return;
  const float v[3] = {velocity->x, velocity->y, velocity->z};
  memcpy(g_EffectParameters.windVelocity, v, sizeof v);
}

// The vertex value is stored even when the extrusion is null; the extrusion then keeps its earlier
// value.
void RasterizerClass::SetShadowVolumeParams(int vertexValue, const VectorClass* extrusion) {
  g_EffectParameters.shadowVert = vertexValue;
  if (!extrusion) return;
  const float v[3] = {extrusion->x, extrusion->y, extrusion->z};
  memcpy(g_EffectParameters.shadowLength, v, sizeof v);
}

// ---- the shadow buffer ------------------------------------------------------------------

void RasterizerClass::RestoreShadowBuffer() {
  // A buffer that exists is kept, so repeated calls are harmless. The device isn't checked here:
  // the caller must hold one.
  if (!m_HasStencil || m_ShadowBuffer) return;
  int n = std::max(Settings().maxVertexCount, 0);
  // Sized at 16 bytes a vertex, the larger of the two volume layouts, so one buffer serves both:
  // for 1000 vertices it has 16000 bytes, of which the 12-byte layout uses 12000.
  Result r = m_Device->CreateVertexBuffer(uint32_t(n) * 16, kUsageDynamic | kUsageWriteOnly | kUsageSoftwareProcessing,
                                          kFvfXyzw, Pool::Default, &m_ShadowBuffer);
  // A failure is only logged. The null pointer makes CopyShadowVolume refuse each volume, so
  // rendering goes on without volumes.
  if (r != kOk) {
    m_ShadowBuffer = nullptr;
    shellPrintf("...failed to create shadow volume vertex buffer, size %d! <HRESULT: %d>", n, r);
  }
}

void RasterizerClass::ReleaseShadowBuffer() {
  if (m_ShadowBuffer) m_ShadowBuffer->Release();
  // Null is what lets RestoreShadowBuffer create the buffer again.
  m_ShadowBuffer = nullptr;
}

// ---- the volume pass ----------------------------------------------------------------------

void RasterizerClass::SetShadowDarkness(const ColorRGBA* colour) {
  // Maps alpha to a factor from 0.25 to 1: alpha 0 gives 1.0, alpha 0.5 gives 0.625 and alpha 1
  // gives 0.25. Null keeps the old value.
  if (colour) m_ShadowDarkness = std::clamp(1.0f - colour->alpha, 0.0f, 1.0f) * 0.75f + 0.25f;
}

// Counts volume faces that lie in front of the scene: with two-sided stencil, clockwise faces add
// one and counterclockwise faces take one off in the same draw. On a one-sided device
// DrawShadowTwice overwrites StencilPass before each half.
void RasterizerClass::DepthPassOperations() {
  m_Device->SetRenderState(RS::ZFunc, cmp::Less);
  m_Device->SetRenderState(RS::StencilZFail, stencilop::Keep);
  m_Device->SetRenderState(RS::StencilPass, stencilop::Incr);
  if (!m_TwoSidedStencil) return;
  m_Device->SetRenderState(RS::CcwStencilZFail, stencilop::Keep);
  m_Device->SetRenderState(RS::CcwStencilPass, stencilop::Decr);
}

// Counts volume faces hidden behind the scene instead, with the signs swapped against
// DepthPassOperations. Counting the hidden faces keeps the result right when the camera itself is
// inside a volume.
void RasterizerClass::DepthFailOperations() {
  m_Device->SetRenderState(RS::ZFunc, cmp::Less);
  m_Device->SetRenderState(RS::StencilZFail, stencilop::Decr);
  m_Device->SetRenderState(RS::StencilPass, stencilop::Keep);
  if (!m_TwoSidedStencil) return;
  m_Device->SetRenderState(RS::CcwStencilZFail, stencilop::Incr);
  m_Device->SetRenderState(RS::CcwStencilPass, stencilop::Keep);
}

void RasterizerClass::BeginShadowVolumes(int useEffect) {
  if (!m_Device || !m_HasStencil) return;
  // Ends a running effect and takes its shaders off before the states below are set.
  EndMaterial();
  m_Device->SetStreamSource(0, nullptr, 0, 0);
  m_Device->SetIndices(nullptr);
  // SetStream compares buffers but not strides. Clearing the cached pointers forces a new binding
  // at the end of this method, which a change between the 16-byte and 12-byte layouts of the same
  // buffer needs.
  m_StreamBuffer = nullptr;
  m_StreamIndices = nullptr;
  // Depth is tested but not written and colour writes are off, so drawing a volume changes nothing
  // but the stencil buffer. The full masks also undo a narrower mask left by SetStencilTest.
  const struct {
    RS state;
    uint32_t value;
  } volume[] = {
      {RS::ZEnable, 1},
      {RS::ZWriteEnable, 0},
      {RS::StencilEnable, 1},
      {RS::DepthBias, 0},
      {RS::ZFunc, cmp::Less},
      {RS::MultisampleAntialias, 0},
      {RS::AlphaTestEnable, 0},
      {RS::ColorWriteEnable, 0},
      {RS::ShadeMode, shade::Flat},
      {RS::FogEnable, 0},
      {RS::SpecularEnable, 0},
      {RS::AlphaBlendEnable, 0},
      {RS::SrcBlend, blend::Zero},
      {RS::DestBlend, blend::One},
      {RS::StencilFunc, cmp::Always},
      {RS::StencilFail, stencilop::Keep},
      {RS::StencilRef, 1},
      {RS::StencilMask, 0xFFFFFFFF},
      {RS::StencilWriteMask, 0xFFFFFFFF},
  };
  for (const auto& v : volume) m_Device->SetRenderState(v.state, v.value);
  m_Device->SetTextureStageState(0, TSS::ColorOp, top::Disable);
  m_Device->SetTexture(0, nullptr);
  // One draw has to rasterize both facings here, hence no culling. The counterclockwise function
  // and fail operation match those set for the other facing above.
  if (m_TwoSidedStencil) {
    m_Device->SetRenderState(RS::TwoSidedStencilMode, 1);
    m_Device->SetRenderState(RS::CcwStencilFunc, cmp::Always);
    m_Device->SetRenderState(RS::CcwStencilFail, stencilop::Keep);
    m_Device->SetRenderState(RS::CullMode, cull::None);
  }
  // The pass starts in depth-pass mode, and the cleared flag records that. The draw methods rely
  // on the flag to know when the operations must be put back.
  DepthPassOperations();
  m_DepthFailUsed = 0;
  // The choice has to match the draw calls that follow: the Effect variants copy 16-byte vertices,
  // the plain ones 12-byte vertices. Without a usable effect m_CurrentEffectObject stays null and
  // the Effect variants return at once.
  if (useEffect) {
    int id = m_Effects.ShadowVolumeEffect();
    if (id != -1) {
      if (EffectClass* effect = m_Effects.Get(id)) {
        // The effect stays begun across all volumes of the pass; EndMaterial in EndShadowVolumes
        // ends it.
        m_CurrentEffectObject = effect;
        m_CurrentEffect = id;
        int passes = 0;
        // The volume pass uses one pass whatever the effect has.
        effect->Fx()->Begin(&passes, kFxDoNotSaveState);
      }
    }
    SetStream(m_ShadowBuffer, 16, m_IndexBuffer, kFvfXyzw);
  } else {
    SetStream(m_ShadowBuffer, 12, m_IndexBuffer, kFvfXyz);
  }
}

void RasterizerClass::EndShadowVolumes() {
  if (!m_Device || !m_HasStencil) return;
  // Ends the volume effect, if one was begun. Culling, depth writes and fog aren't restored here
  // because ApplyMaterialStates sets them with the next material.
  EndMaterial();
  m_Device->SetRenderState(RS::ShadeMode, shade::Gouraud);
  m_Device->SetRenderState(RS::StencilEnable, 0);
  m_Device->SetRenderState(RS::ColorWriteEnable, 0xF);
  if (m_TwoSidedStencil) m_Device->SetRenderState(RS::TwoSidedStencilMode, 0);
}

// Fills the shared buffers for one volume; false means the caller must not draw. A vertexBytes of
// 0 replaces only the indices and draws from the vertices the previous volume left in the buffer.
bool RasterizerClass::CopyShadowVolume(const void* vertices, int vertexCount, int vertexBytes, const int16_t* indices,
                                       int indexCount) {
  if (!m_ShadowBuffer || !indices || indexCount < 3 || vertexCount <= 0) return false;
  // A volume beyond the buffers is not drawn.
  if (vertexCount > Settings().maxVertexCount || indexCount > Settings().maxIndexCount) return false;
  // Forced copy: it also clears the remembered index source, so a later material draw can't
  // mistake the volume's indices for its own.
  if (!CopyIndices(indices, indexCount, true)) return false;
  if (vertexBytes == 0) return true;
  if (!vertices) return false;
  uint32_t bytes = uint32_t(vertexCount) * uint32_t(vertexBytes);
  void* data = nullptr;
  // Each volume starts at offset 0 of a discarded buffer, so the driver need not wait for draws
  // still reading the previous contents.
  if (m_ShadowBuffer->Lock(0, bytes, &data, kLockDiscard) != kOk) return false;
  memcpy(data, vertices, bytes);
  m_ShadowBuffer->Unlock();
  return true;
}

void RasterizerClass::DrawShadowTriangles(int vertexCount, int indexCount) {
  // Leftover indices are dropped: 10 indices give 3 triangles. A volume drawn in two halves adds
  // its triangles to the count twice.
  int t = indexCount / 3;
  m_Device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, uint32_t(vertexCount), 0, uint32_t(t));
  m_PrimitiveCount += t;
}

void RasterizerClass::DrawShadowTwice(bool effect, int vertexCount, int indexCount, uint32_t firstCull, RS op) {
  FxEffect* fx = effect ? m_CurrentEffectObject->Fx() : nullptr;
  if (fx) {
    m_Effects.BeginDraw(m_CurrentEffectObject, nullptr);
    // Without the pass's program the vertices would be drawn unextruded.
    if (fx->BeginPass(0) != kOk) return;
  }
  // Both facings count in one draw, with the operations the caller has set. Otherwise the first
  // half culls firstCull and adds, and the second culls the opposite facing and subtracts.
  if (m_TwoSidedStencil) {
    DrawShadowTriangles(vertexCount, indexCount);
  } else {
    m_Device->SetRenderState(RS::CullMode, firstCull);
    m_Device->SetRenderState(op, stencilop::Incr);
    DrawShadowTriangles(vertexCount, indexCount);
    m_Device->SetRenderState(RS::CullMode, firstCull == cull::CW ? cull::CCW : cull::CW);
    m_Device->SetRenderState(op, stencilop::Decr);
    if (fx) fx->CommitChanges();
    DrawShadowTriangles(vertexCount, indexCount);
  }
  if (fx) fx->EndPass();
}

void RasterizerClass::DrawShadowVolumeEffect(const void* vertices, int vertexCount, const int16_t* indices,
                                             int indexCount) {
  if (!m_Device || !m_HasStencil || !m_CurrentEffectObject) return;
  if (!CopyShadowVolume(vertices, vertexCount, 16, indices, indexCount)) return;
  // An earlier z-fail draw in this pass left its own operations on the device; they are replaced
  // only in that case.
  if (m_DepthFailUsed) DepthPassOperations(), m_DepthFailUsed = 0;
  DrawShadowTwice(true, vertexCount, indexCount, cull::CCW, RS::StencilPass);
}

void RasterizerClass::DrawShadowVolumeEffectZFail(const void* vertices, int vertexCount, const int16_t* indices,
                                                  int indexCount) {
  if (!m_Device || !m_HasStencil || !m_CurrentEffectObject) return;
  if (!CopyShadowVolume(vertices, vertexCount, 16, indices, indexCount)) return;
  // Set for each volume, not just on a change of mode, because a count draw in between leaves
  // ZFunc at Never.
  DepthFailOperations();
  m_DepthFailUsed = 1;
  DrawShadowTwice(true, vertexCount, indexCount, cull::CW, RS::StencilZFail);
}

void RasterizerClass::DrawShadowCountEffect(int vertexCount, const int16_t* indices, int indexCount) {
  if (!m_Device || !m_HasStencil || !m_CurrentEffectObject) return;
  if (!CopyShadowVolume(nullptr, vertexCount, 0, indices, indexCount)) return;
  // With Never each covered pixel fails the depth test, so the z-fail operation runs whatever the
  // scene depth is. In two-sided mode those operations are the ones a preceding z-fail draw set.
  m_Device->SetRenderState(RS::ZFunc, cmp::Never);
  DrawShadowTwice(true, vertexCount, indexCount, cull::CW, RS::StencilZFail);
}

void RasterizerClass::DrawShadowVolume(const void* vertices, int vertexCount, const int16_t* indices, int indexCount) {
  if (!m_Device || !m_HasStencil) return;
  if (!CopyShadowVolume(vertices, vertexCount, 12, indices, indexCount)) return;
  if (m_DepthFailUsed) DepthPassOperations(), m_DepthFailUsed = 0;
  DrawShadowTwice(false, vertexCount, indexCount, cull::CW, RS::StencilPass);
}

void RasterizerClass::DrawShadowVolumeZFail(const void* vertices, int vertexCount, const int16_t* indices,
                                            int indexCount) {
  if (!m_Device || !m_HasStencil) return;
  if (!CopyShadowVolume(vertices, vertexCount, 12, indices, indexCount)) return;
  DepthFailOperations();
  m_DepthFailUsed = 1;
  DrawShadowTwice(false, vertexCount, indexCount, cull::CCW, RS::StencilZFail);
}

void RasterizerClass::DrawShadowCount(int vertexCount, const int16_t* indices, int indexCount) {
  if (!m_Device || !m_HasStencil) return;
  if (!CopyShadowVolume(nullptr, vertexCount, 0, indices, indexCount)) return;
  // As in DrawShadowCountEffect, the failing depth test makes the z-fail operation count each
  // covered pixel.
  m_Device->SetRenderState(RS::ZFunc, cmp::Never);
  DrawShadowTwice(false, vertexCount, indexCount, cull::CCW, RS::StencilZFail);
}

// ---- the shadowed pass --------------------------------------------------------------------

void RasterizerClass::BeginShadowedPass() {
  if (!m_Device || !m_HasStencil) return;
  m_Device->SetRenderState(RS::StencilEnable, 1);
  m_Device->SetRenderState(RS::StencilRef, 1);
  // The reference stands on the left of the comparison: 1 <= count passes. Pixels with count 0 are
  // rejected, those with 1 or more are drawn, and the Keep operations preserve the count for
  // further draws.
  m_Device->SetRenderState(RS::StencilFunc, cmp::LessEqual);
  m_Device->SetRenderState(RS::StencilZFail, stencilop::Keep);
  m_Device->SetRenderState(RS::StencilPass, stencilop::Keep);
  m_Device->SetRenderState(RS::StencilFail, stencilop::Keep);
  // The volume pass leaves ZFunc at Less or Never. Surfaces drawn again at the depth they already
  // have would fail both.
  m_Device->SetRenderState(RS::ZFunc, cmp::LessEqual);
}

void RasterizerClass::EndShadowedPass() {
  if (!m_Device || !m_HasStencil) return;
  EndMaterial();
  SetStencilTest(0);
}

// The reference doubles as the mask, so only its bits are compared: with ref 4 a stencil value of
// 6 passes (6 & 4 = 4) and 3 fails (3 & 4 = 0). Zero turns the test off.
void RasterizerClass::SetStencilTest(int ref) {
  if (!m_Device || !m_HasStencil) return;
  if (ref == 0) {
    m_Device->SetRenderState(RS::StencilEnable, 0);
    return;
  }
  m_Device->SetRenderState(RS::StencilRef, uint32_t(ref));
  m_Device->SetRenderState(RS::StencilMask, uint32_t(ref));
  m_Device->SetRenderState(RS::StencilFunc, cmp::Equal);
  m_Device->SetRenderState(RS::StencilPass, stencilop::Keep);
}
