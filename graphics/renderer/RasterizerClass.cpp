// The rasterizer's device: creation and capabilities, default states, loss and
// restore, the frame with its fade quad, clears, anti-aliasing, viewport,
// transforms, lights, colours and the screenshot.
#include "RasterizerClass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "GlDevice.h"
#include "ImageFile.h"
#include "RasterUtil.h"
#include "Shell.h"
#include "window/Window.h"

using namespace raster;

namespace {

// Read when CreateDevice builds the shared system, so a factory set while one exists has no effect
// until the last holder releases it.
RasterSystemFactory g_SystemFactory = nullptr;
// One device maker per process, shared by every rasterizer.
System* g_System = nullptr;
// Counts the rasterizers that hold g_System. ReleaseDevice deletes the system when the count falls
// to zero.
int g_SystemRefs = 0;

// Already in screen space, so the quad bypasses the world, view and projection transforms.
struct FadeVertex {  // XYZRHW | DIFFUSE
  float x, y, z, rhw;
  uint32_t colour;
};
// The vertex layout is fixed by the FVF in DrawFade: four floats and one packed colour, 16 + 4 =
// 20 bytes, with no room for padding.
static_assert(sizeof(FadeVertex) == 20);

// 24 and 32 bits both give the format with stencil, and 16 bits gives depth alone. Any other count
// yields Unknown, which CheckDepthStencil treats as no depth buffer.
Format depthFormatOf(int bits) {
  if (bits == 16) return Format::D16;
  if (bits == 24 || bits == 32) return Format::D24S8;
  return Format::Unknown;
}

SDL_Window* sdlWindowOf(WindowHandle window) {
  return window ? win::winGetSdlWindow(static_cast<win::Window*>(window)) : nullptr;
}

// The clamp must come before the narrowing, since a float outside the range of uint8_t has no
// defined conversion.
uint8_t roundByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
// Differs from roundByte by at most one step: 0.5 * 255 = 127.5 gives 127 here and 128 there.
uint8_t truncByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

}  // namespace

void rasterizerSetSystemFactory(RasterSystemFactory factory) { g_SystemFactory = factory; }

// The old conversion kept only the low 8 bits of each product, so 1.2 came out
// as a dark 50; a component outside 0..1 now saturates.
uint32_t rasterOpaqueColour(const ColorRGBA& c) {
  // Alpha is forced to 255 whatever the record holds. Blue is truncated while red and green are
  // rounded, so a grey of 0.5 packs to 0xFF80807F.
  return 0xFF000000u | uint32_t(roundByte(c.red)) << 16 | uint32_t(roundByte(c.green)) << 8 | truncByte(c.blue);
}

// Takes four floats in the order red, green, blue, alpha and packs them as ARGB. Here alpha is the
// truncated one: 0.5 becomes 0x7F.
uint32_t rasterFullColour(const float* c) {
  return uint32_t(truncByte(c[3])) << 24 | uint32_t(roundByte(c[0])) << 16 | uint32_t(roundByte(c[1])) << 8 |
         roundByte(c[2]);
}

// Returns null when memory runs out, so the caller has to check. The object comes from the heap,
// as Destroy requires.
RasterizerClass* RasterizerClass::Create(const RasterizerContext& context) {
  auto* r = new (std::nothrow) RasterizerClass(context);
  if (!r) shellPrintf("...failed to allocate memory for D3D rasterizer!");
  return r;
}

RasterizerClass::RasterizerClass(const RasterizerContext& context) : m_Context(context) {}

// m_HoldsSystem is tested as well because a CreateDevice that failed has no device but still owns
// a reference to the shared system.
RasterizerClass::~RasterizerClass() {
  if (m_Device || m_HoldsSystem) ReleaseDevice();
  for (GlyphFontClass* f : m_Fonts) delete f;
}

void RasterizerClass::Destroy(int flags) {
  if (flags & 1) delete this;
}

int RasterizerClass::GetAdapterCount() { return g_System ? g_System->GetAdapterCount() : -1; }

// Finds a depth format the adapter accepts, trying the requested depth first and 16 bits second.
// With 24 bits asked and D24S8 refused, the settings are rewritten to 16 and D16 is tried. A false
// result means the device is made without a depth buffer.
bool RasterizerClass::CheckDepthStencil(Format adapterFormat, Format* format) {
  GraphicsSettings& s = *m_Context.settings;
  *format = depthFormatOf(s.depthBufferBits);
  if (!s.depthBuffer || *format == Format::Unknown) return false;
  int adapter = s.deviceId;
  if (g_System->CheckDeviceFormat(adapter, adapterFormat, kUsageDepthStencil, ResourceType::Surface, *format) == kOk)
    return true;
  // D16 is the last resort, so there is nothing smaller to try.
  if (*format == Format::D16) return false;
  s.depthBufferBits = 16;
  *format = Format::D16;
  return g_System->CheckDeviceFormat(adapter, adapterFormat, kUsageDepthStencil, ResourceType::Surface, *format) == kOk;
}

// Makes the device in steps that depend on each other: shared system, present parameters, device,
// capabilities, resources, texture slots, default states. m_Usable is set only at the very end, so
// a failure on the way never marks the device as ready.
int RasterizerClass::CreateDevice(WindowHandle window) {
  if (!g_System) {
    g_System = g_SystemFactory ? g_SystemFactory() : createGlSystem();
    g_SystemRefs = 0;
  }
  if (!g_System) {
    shellPrintf("...unable to create Direct3D9 interface!");
    return 0;
  }
  // The reference is taken before anything else can fail. Every later exit leaves it held, and
  // ReleaseDevice or the destructor gives it back.
  ++g_SystemRefs;
  m_HoldsSystem = true;
  GraphicsSettings& s = *m_Context.settings;
  int adapter = s.deviceId;
  // Only the full-screen branch below can turn this on, after a sample count has been accepted.
  m_Antialias = 0;
  g_System->GetDeviceCaps(adapter, &m_Caps);

  PresentParams p;
  p.backBufferWidth = s.width;
  p.backBufferHeight = s.height;
  p.backBufferCount = 1;
  p.deviceWindow = sdlWindowOf(window);
  p.discardDepthStencil = true;
  Format depth = Format::Unknown;
  // The focus window is the application's own window, which may differ from the window the device
  // presents to.
  void* focus = sdlWindowOf(m_Context.appWindow);
  Result r;
  if (s.fullScreen) {
    p.windowed = false;
    p.presentImmediate = false;
    p.backBufferFormat = s.colourDepth == 16 ? Format::R5G6B5 : s.colourDepth == 32 ? Format::X8R8G8B8 : Format::Unknown;
    p.enableAutoDepthStencil = CheckDepthStencil(p.backBufferFormat, &depth);
    p.autoDepthStencilFormat = depth;
    m_HasDepthBuffer = p.enableAutoDepthStencil;
    g_System->GetDeviceCaps(adapter, &m_Caps);
    int samples = 0;
    // A sample count is usable only if the back buffer and, when there is one, the depth buffer
    // both accept it, since the two are rendered together.
    auto accepts = [&](int n) {
      return g_System->CheckMultiSampleType(adapter, p.backBufferFormat, false, n) == kOk &&
             (!p.enableAutoDepthStencil || g_System->CheckMultiSampleType(adapter, depth, false, n) == kOk);
    };
    // -1 asks for automatic choice: the loop stops at the first accepted count from 2 up, so the
    // lowest one wins. If 2 is refused and 4 is the next accepted, samples becomes 4.
    if (s.antiAliasing == -1) {
      for (int n = 2; n <= 16 && !samples; ++n)
        if (accepts(n)) samples = n;
    } else if (s.antiAliasing > 1 && accepts(s.antiAliasing)) {
      samples = s.antiAliasing;
    }
    if (samples) {
      p.multiSampleType = samples;
      p.multiSampleQuality = 0;
      m_Antialias = 1;
    }
    r = g_System->CreateDevice(adapter, focus, &p, &m_Device);
    if (r == kOk && m_Device) m_Device->ShowCursor(false);
  } else {
    DisplayMode mode;
    r = g_System->GetAdapterDisplayMode(adapter, &mode);
    if (r != kOk) {
      shellPrintf("...unable to get adapter display mode! <HRESULT: %d>", r);
      return 0;
    }
    // A windowed device takes over the desktop's format. The matching colour and depth bits are
    // written back to the settings first, because CheckDepthStencil reads the depth bits from
    // there.
    p.backBufferFormat = mode.format;
    p.windowed = true;
    p.presentImmediate = true;
    if (mode.format == Format::X8R8G8B8) s.colourDepth = 32, s.depthBufferBits = 24;
    if (mode.format == Format::R5G6B5) s.colourDepth = 16, s.depthBufferBits = 16;
    p.enableAutoDepthStencil = CheckDepthStencil(mode.format, &depth);
    p.autoDepthStencilFormat = depth;
    m_HasDepthBuffer = p.enableAutoDepthStencil;
    r = g_System->CreateDevice(adapter, focus, &p, &m_Device);
  }
  if (r != kOk || !m_Device) {
    shellPrintf("...unable to create direct 3D device! <HRESULT: %d>", r);
    m_Device = nullptr;
    return 0;
  }
  // Kept for RestoreDevice, which resets with the same parameters. DeriveCapabilities also reads
  // the depth and back buffer formats from here, so this must come before it.
  m_Params = p;
  m_Effects.Reset(s.maxTextureCount, this);
  DeriveCapabilities();
  if (!RestoreResources()) {
    shellPrintf("...error while creating vertex buffers!");
    return 0;
  }
  SetViewport(nullptr);
  // The texture id is the index into this table. When the count is not positive or memory runs
  // out, the table stays empty and device creation still goes on.
  m_Slots.clear();
  if (s.maxTextureCount <= 0) {
    shellPrintf("Block memory of size %d not allocated...", s.maxTextureCount);
  } else {
    try {
      m_Slots.assign(size_t(s.maxTextureCount), TextureSlot{});
    } catch (const std::bad_alloc&) {
      shellPrintf("Unable to allocate block memory of size %d!", s.maxTextureCount);
    }
  }
  // Nothing remembered from earlier drawing holds for the new device, so the material and the
  // caches are dropped before the defaults are set.
  EndMaterial();
  ClearCaches();
  SetDefaultStates();
  m_Usable = 1;
  return 1;
}

// Turns the device's caps into the flags and limits the other methods read. It also sets the fog
// modes, which SetDefaultStates leaves alone, so it has to run again after a reset.
void RasterizerClass::DeriveCapabilities() {
  Caps c = {};
  m_Device->GetDeviceCaps(&c);
  m_Caps = c;
  m_FogSupported = m_RangeFogSupported = 0;
  // Vertex fog is preferred, with range fog on top where offered. Table fog is the fallback and is
  // taken only together with W fog. The mode not in use is set to None so that just one of them is
  // active.
  if (c.rasterCaps & kRasterFogVertex) {
    m_FogSupported = 1;
    m_Device->SetRenderState(RS::FogTableMode, fog::None);
    m_Device->SetRenderState(RS::FogVertexMode, fog::Linear);
    if (c.rasterCaps & kRasterFogRange) {
      m_RangeFogSupported = 1;
      m_Device->SetRenderState(RS::RangeFogEnable, 1);
    }
  } else if ((c.rasterCaps & kRasterFogTable) && (c.rasterCaps & kRasterWFog)) {
    m_FogSupported = 1;
    m_Device->SetRenderState(RS::FogVertexMode, fog::None);
    m_Device->SetRenderState(RS::FogTableMode, fog::Linear);
  }
  // Without the modulate operation a single stage is all that can be used. Otherwise both the
  // blend stages and the simultaneous textures limit the count.
  m_TextureStages = 1;
  if (c.textureOpCaps & kTexOpModulate) m_TextureStages = std::min(c.maxTextureBlendStages, c.maxSimultaneousTextures);
  m_TextureStages = std::clamp(m_TextureStages, 1, kMaxStages);
  // Groups the stage count into classes: 8 or more gives 3, 4 to 7 gives 2, 2 or 3 gives 1, and a
  // single stage gives 0.
  m_StageClass = m_TextureStages >= 8 ? 3 : m_TextureStages >= 4 ? 2 : m_TextureStages >= 2 ? 1 : 0;
  m_MaxTextureDimension = std::min(c.maxTextureWidth, c.maxTextureHeight);
  m_BumpMapping = (c.textureOpCaps & kTexOpBumpEnvMap) != 0;
  m_LightLimit = 8;
  // Each filter takes the best kind the device reports: anisotropic, then linear, then point. The
  // mip filter has no anisotropic step.
  m_MagFilter = (c.textureFilterCaps & kFilterMagAnisotropic) ? texf::Anisotropic
                : (c.textureFilterCaps & kFilterMagLinear)    ? texf::Linear
                                                              : texf::Point;
  m_MinFilter = (c.textureFilterCaps & kFilterMinAnisotropic) ? texf::Anisotropic
                : (c.textureFilterCaps & kFilterMinLinear)    ? texf::Linear
                                                              : texf::Point;
  m_MipFilter = (c.textureFilterCaps & kFilterMipLinear) ? texf::Linear : texf::Point;
  // Of the two depth formats in use only D24S8 carries stencil bits, so a fallback to D16 also
  // turns the stencil off.
  m_HasStencil = m_HasDepthBuffer && m_Params.autoDepthStencilFormat == Format::D24S8;
  m_TwoSidedStencil = (c.stencilCaps & kStencilCapsTwoSided) != 0;
  DisplayMode mode;
  m_Dxt1Supported = m_RenderTargetsSupported = 0;
  // When the display mode can't be read, both features stay off.
  if (g_System->GetAdapterDisplayMode(0, &mode) == kOk) {
    m_Dxt1Supported = g_System->CheckDeviceFormat(0, mode.format, 0, ResourceType::Texture, Format::Dxt1) == kOk;
    m_RenderTargetsSupported = g_System->CheckDeviceFormat(0, mode.format, kUsageRenderTarget, ResourceType::Texture,
                                                           m_Params.backBufferFormat) == kOk;
  }
}

// Puts the device in a known state: no culling, lighting, fog or depth test, and ordinary alpha
// blending. It runs at the start of each scene, so states set outside a scene may be overwritten
// there.
void RasterizerClass::SetDefaultStates() {
  if (!m_Device) return;
  const struct {
    RS state;
    uint32_t value;
  } defaults[] = {
      {RS::FillMode, fill::Solid},         {RS::ShadeMode, shade::Gouraud},
      {RS::CullMode, cull::None},          {RS::AlphaTestEnable, 0},
      {RS::AlphaRef, 0},                   {RS::AlphaFunc, cmp::Greater},
      {RS::LastPixel, 1},                  {RS::ZFunc, cmp::LessEqual},
      {RS::DitherEnable, 0},               {RS::AlphaBlendEnable, 1},
      {RS::SrcBlend, blend::SrcAlpha},     {RS::DestBlend, blend::InvSrcAlpha},
      {RS::SpecularEnable, 0},             {RS::Clipping, 1},
      {RS::Lighting, 0},                   {RS::Ambient, 0xFFFFFFFF},
      {RS::ColorVertex, 1},                {RS::LocalViewer, 1},
      {RS::NormalizeNormals, 0},           {RS::VertexBlend, 0},
      {RS::IndexedVertexBlendEnable, 0},   {RS::ClipPlaneEnable, 0},
      {RS::FogEnable, 0},                  {RS::ZWriteEnable, 0},
      {RS::ZEnable, 0},                    {RS::DepthBias, 0},
      {RS::StencilEnable, 0},
  };
  for (const auto& d : defaults) m_Device->SetRenderState(d.state, d.value);
}

// Rebuilds what ReleaseResources dropped. The result is that of CreateDynamicBuffers, and zero
// makes the callers treat the device as not ready.
int RasterizerClass::RestoreResources() {
  SetDefaultStates();
  m_Effects.OnResetDevice();
  for (GlyphFontClass* f : m_Fonts) f->CreateBuffers();
  RestoreShadowBuffer();
  // The records outlive a device loss, so each target gets its texture back under the same id and
  // size.
  for (const RenderTargetRecord& rt : m_RenderTargets)
    if (ValidTextureId(rt.id)) MakeRenderTargetTexture(rt.id, rt.width, rt.height);
  m_FadePending = 0;
  return CreateDynamicBuffers();
}

// Drops what must be gone before the device can be reset, while the device itself, the fonts, the
// render target records and the ordinary textures stay. The device is unbound from its buffers
// before they are released.
void RasterizerClass::ReleaseResources() {
  m_Effects.OnLostDevice();
  if (m_Device) {
    m_Device->SetStreamSource(0, nullptr, 0, 0);
    m_Device->SetIndices(nullptr);
  }
  // The caches hold bare pointers to the buffers released below. A new buffer at an old address
  // could otherwise pass for one already bound.
  ClearCaches();
  for (VertexBuffer*& b : m_Buffers)
    if (b) b->Release(), b = nullptr;
  if (m_IndexBuffer) m_IndexBuffer->Release(), m_IndexBuffer = nullptr;
  if (m_FadeBuffer) m_FadeBuffer->Release(), m_FadeBuffer = nullptr;
  ReleaseShadowBuffer();
  for (const RenderTargetRecord& rt : m_RenderTargets) {
    if (!ValidTextureId(rt.id)) continue;
    TextureSlot& slot = m_Slots[size_t(rt.id)];
    if (slot.texture) slot.texture->Release();
    // Only the slots of render targets are emptied. RestoreResources fills them again from the
    // records.
    slot = TextureSlot{};
  }
  m_CurrentRenderTargetTexture = nullptr;
  if (m_Device)
    for (GlyphFontClass* f : m_Fonts) f->ReleaseBuffers();
  for (Surface** s : {&m_SavedBackBuffer, &m_RenderTargetSurface, &m_SavedDepthStencil, &m_RenderTargetDepthStencil})
    if (*s) (*s)->Release(), *s = nullptr;
  // Makes the next BeginScene go through RestoreDevice before anything is drawn.
  m_Usable = 0;
}

void RasterizerClass::InvalidateDevice() { ReleaseResources(); }

// Full teardown, and harmless to repeat: pointers are nulled and lists emptied as they go.
// Everything made by the device is released before the device, and the device before the shared
// system.
void RasterizerClass::ReleaseDevice() {
  ReleaseResources();
  m_CurrentEffectObject = nullptr;
  m_CurrentEffect = -1;
  m_Effects.ReleaseAll();
  m_ReflectionIds.clear();
  m_ReflectionLevel = -1;
  for (GlyphFontClass* f : m_Fonts) {
    f->ReleaseAll();
    delete f;
  }
  m_Fonts.clear();
  m_CurrentFont = -1;
  m_RenderTargets.clear();
  for (TextureSlot& slot : m_Slots)
    if (slot.texture) slot.texture->Release();
  m_Slots.clear();
  delete m_Device;
  m_Device = nullptr;
  m_Material = nullptr;
  // The flag is cleared before the count drops, so one rasterizer can't give back its reference
  // twice.
  bool held = m_HoldsSystem;
  m_HoldsSystem = false;
  if (held && g_System && --g_SystemRefs <= 0) {
    delete g_System;
    g_System = nullptr;
    g_SystemRefs = 0;
  }
}

int32_t RasterizerClass::Present() {
  if (!m_Device) return kErrInvalidCall;
  Result r = m_Device->Present(sdlWindowOf(m_PresentWindow));
  if (r == kErrDeviceLost) {
    // Cleared first, since RestoreDevice returns early when the device answers well and still
    // counts as usable.
    m_Usable = 0;
    return RestoreDevice();
  }
  return r;
}

// Three cases: a healthy, usable device returns at once; one that can't be reset yet leaves the
// flag as it is, to be tried again later; one ready for reset is released, reset and rebuilt. A
// healthy device marked unusable skips the reset and only has its resources rebuilt.
int RasterizerClass::RestoreDevice() {
  if (!m_Device) return 0;
  Result r = m_Device->TestCooperativeLevel();
  if (r == kOk && m_Usable) return 1;
  if (r != kOk && r != kErrDeviceNotReset) return m_Usable;
  if (r == kErrDeviceNotReset) {
    ReleaseResources();
    // ReleaseResources has already cleared m_Usable, so a failed reset answers 0.
    if (m_Device->Reset(&m_Params) != kOk) return m_Usable;
  }
  if (RestoreResources()) {
    // Comes after the restore because a reset loses the fog modes, which this sets again.
    DeriveCapabilities();
    m_Usable = 1;
  }
  return m_Usable;
}

// Tries to recover a lost device first and answers 0 if that fails, in which case no scene is
// open. The caches are cleared so that each frame binds its streams and world matrix afresh.
int RasterizerClass::BeginScene(WindowHandle presentWindow) {
  if (!m_Usable) RestoreDevice();
  if (!m_Usable) return 0;
  EndMaterial();
  ClearCaches();
  SetDefaultStates();
  m_PresentWindow = presentWindow;
  m_PrimitiveCount = 0;
  m_Device->SetRenderState(RS::MultisampleAntialias, uint32_t(m_Antialias));
  m_InScene = 1;
  return m_Device->BeginScene() == kOk;
}

void RasterizerClass::EndScene() {
  if (!m_Usable) return;
  // The open material and the waiting text go out before the fade, so that the fade covers them
  // too.
  EndMaterial();
  EndFontBatches();
  // The quad is drawn on every frame while the fade colour has alpha or the level is below 100. A
  // rebuild that ends fully clear is still drawn once through m_FadePending.
  if (m_FadeBuffer && (m_FadePending || m_FadeColour.alpha > 0 || m_FadeLevel < 100)) DrawFade();
  m_Device->EndScene();
  m_InScene = 0;
}

// Sets every state it depends on, because the last material may have left anything behind. Nothing
// is put back afterwards; the next BeginScene restores the defaults.
void RasterizerClass::DrawFade() {
  const struct {
    RS state;
    uint32_t value;
  } flat[] = {
      {RS::ZEnable, 0},        {RS::ZWriteEnable, 0},        {RS::StencilEnable, 0},
      {RS::DepthBias, 0},      {RS::ShadeMode, shade::Flat}, {RS::CullMode, cull::None},
      {RS::MultisampleAntialias, 0}, {RS::Lighting, 0},      {RS::FogEnable, 0},
      {RS::SpecularEnable, 0}, {RS::AlphaBlendEnable, 1},    {RS::SrcBlend, blend::SrcAlpha},
      {RS::DestBlend, blend::InvSrcAlpha}, {RS::AlphaTestEnable, 0}, {RS::IndexedVertexBlendEnable, 0},
  };
  for (const auto& f : flat) m_Device->SetRenderState(f.state, f.value);
  m_Device->SetTexture(0, nullptr);
  // SelectArg2 with the diffuse argument passes the vertex colour straight through, so the unbound
  // texture plays no part. Stage 1 is disabled to end the chain there.
  m_Device->SetTextureStageState(0, TSS::ColorOp, top::SelectArg2);
  m_Device->SetTextureStageState(0, TSS::ColorArg2, ta::Diffuse);
  m_Device->SetTextureStageState(0, TSS::AlphaOp, top::SelectArg2);
  m_Device->SetTextureStageState(0, TSS::AlphaArg2, ta::Diffuse);
  m_Device->SetTextureStageState(0, TSS::TextureTransformFlags, ttff::Disable);
  m_Device->SetSamplerState(0, SAMP::MinFilter, texf::Point);
  m_Device->SetSamplerState(0, SAMP::MagFilter, texf::Point);
  m_Device->SetSamplerState(0, SAMP::MipFilter, texf::Point);
  m_Device->SetTextureStageState(1, TSS::ColorOp, top::Disable);
  m_Device->SetTextureStageState(1, TSS::AlphaOp, top::Disable);
  // The index buffer already bound is passed along unchanged, as the strip is drawn without
  // indices.
  SetStream(m_FadeBuffer, sizeof(FadeVertex), m_StreamIndices, kFvfXyzRhw | kFvfDiffuse);
  m_Device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
  m_PrimitiveCount += 2;
  m_FadePending = 0;
}

// Bakes the fade colour and level into the quad. Below 100 the colour is scaled down and the alpha
// raised: level 50 with a clear colour gives x = 0.5 and alpha 0 + 1 * 0.5 = 0.5, a half-dark
// screen; level 0 gives opaque black.
void RasterizerClass::RebuildFade() {
  if (!m_FadeBuffer) return;
  float c[4] = {m_FadeColour.red, m_FadeColour.green, m_FadeColour.blue, m_FadeColour.alpha};
  if (m_FadeLevel < 100) {
    float x = std::clamp(float(m_FadeLevel) * 0.01f, 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i) c[i] *= x;
    c[3] = c[3] + (1 - c[3]) * (1 - x);
  }
  uint32_t colour = rasterFullColour(c);
  void* data = nullptr;
  if (m_FadeBuffer->Lock(0, 4 * sizeof(FadeVertex), &data, 0) != kOk) return;
  float w = float(Settings().width), h = float(Settings().height);
  // Strip order is bottom left, top left, bottom right, top right, with y growing downwards. The
  // size comes from the settings at the time of the rebuild.
  const FadeVertex quad[4] = {{0, h, 0, 1, colour}, {0, 0, 0, 1, colour}, {w, h, 0, 1, colour}, {w, 0, 0, 1, colour}};
  memcpy(data, quad, sizeof quad);
  m_FadeBuffer->Unlock();
  m_FadePending = 1;
}

void RasterizerClass::SetFadeLevel(int percent) {
  if (percent == m_FadeLevel) return;
  m_FadeLevel = percent;
  RebuildFade();
}

void RasterizerClass::SetFadeColor(const ColorRGBA* colour) {
  if (!colour || !m_FadeBuffer) return;
  if (colour->red == m_FadeColour.red && colour->green == m_FadeColour.green && colour->blue == m_FadeColour.blue &&
      colour->alpha == m_FadeColour.alpha)
    return;
  m_FadeColour = *colour;
  RebuildFade();
}

// Clears the colour and whichever of depth and stencil the device really has. Stencil goes to 0.
int32_t RasterizerClass::Clear(const ColorRGBA* colour, float z) {
  if (!m_Device || !colour) return kErrInvalidCall;
  uint32_t flags = kClearTarget;
  if (m_HasDepthBuffer) {
    flags |= kClearZBuffer;
    if (m_HasStencil) flags |= kClearStencil;
  } else {
    z = 0;
  }
  return m_Device->Clear(flags, rasterOpaqueColour(*colour), z, 0);
}

int32_t RasterizerClass::ClearColor(const ColorRGBA* colour) {
  if (!m_Device || !colour) return kErrInvalidCall;
  return m_Device->Clear(kClearTarget, rasterOpaqueColour(*colour), 1.0f, 0);
}

void RasterizerClass::ClearDepth(float z) {
  if (m_Device && m_HasDepthBuffer) m_Device->Clear(kClearZBuffer, 0, z, 0);
}

void RasterizerClass::ClearStencil(int value) {
  if (m_Device && m_HasStencil) m_Device->Clear(kClearStencil, 0, 1.0f, uint32_t(value));
}

void RasterizerClass::SetAntialias(int enable) {
  if (!m_Device || enable == m_Antialias) return;
  m_Device->SetRenderState(RS::MultisampleAntialias, uint32_t(enable));
  // The stored flag, which BeginScene applies each frame, changes only when the back buffer was
  // made with several samples.
  if (m_Params.multiSampleType > 0) m_Antialias = enable;
}

int32_t RasterizerClass::SetViewport(const int* rect) {
  if (!m_Device) return kErrInvalidCall;
  // Text waits for the end of the scene; what was written inside a viewport is drawn inside it.
  if (m_InScene) FlushFontBatches();
  // Depth range 0 to 1, and at least one pixel each way even if the settings hold zero.
  Viewport v = {0, 0, uint32_t(std::max(Settings().width, 1)), uint32_t(std::max(Settings().height, 1)), 0, 1};
  if (rect) {
    v.x = uint32_t(std::max(rect[0], 0));
    v.y = uint32_t(std::max(rect[1], 0));
    // The edges are inclusive, hence the + 1: left 0 and right 639 make a width of 640.
    v.width = uint32_t(std::max(rect[2] - rect[0] + 1, 1));
    v.height = uint32_t(std::max(rect[3] - rect[1] + 1, 1));
  }
  return m_Device->SetViewport(v);
}

int32_t RasterizerClass::SetFogColor(const ColorRGBA* colour) {
  if (!m_Device || !colour) return kErrInvalidCall;
  return m_Device->SetRenderState(RS::FogColor, rasterOpaqueColour(*colour));
}

void RasterizerClass::SetFogRange(float start, float end) {
  if (!m_Device) return;
  // Render states are 32-bit integers, so the float is passed by its bit pattern and not
  // converted.
  m_Device->SetRenderState(RS::FogStart, floatBits(start));
  m_Device->SetRenderState(RS::FogEnd, floatBits(end));
  g_EffectParameters.fogDistance[0] = start, g_EffectParameters.fogDistance[1] = end;
}

void RasterizerClass::SetAmbientColor(const ColorRGBA* colour) {
  if (m_Device && colour) m_Device->SetRenderState(RS::Ambient, rasterOpaqueColour(*colour));
  // The effect parameters are updated even without a device. Passing the address of red relies on
  // the colour components lying next to each other.
  if (colour) g_EffectParameters.SetAmbient(&colour->red);
}

// Fills one device light and hands the same record to the effect parameters, so both paths light
// alike. Type 0 is directional, 2 is a spot, and any other value is a point light. The caller
// makes sure that there is a device and that the record isn't null.
void RasterizerClass::SetLightRecord(int index, const LightData* l, bool dimmed) {
  Light d = {};
  if (l->type == 0) {
    d.type = LightType::Directional;
    memcpy(d.direction, l->direction, 12);
  } else {
    d.type = l->type == 2 ? LightType::Spot : LightType::Point;
    memcpy(d.position, l->position, 12);
    d.range = l->range;
    d.attenuation0 = 1;
    if (l->type == 2) {
      memcpy(d.direction, l->direction, 12);
      d.falloff = 1;
      // The record keeps the spot angles in degrees, and the device wants radians: 90 becomes
      // about 1.5708.
      d.theta = float(l->innerSpotAngle) * 0.017453292f;
      d.phi = float(l->outerSpotAngle) * 0.017453292f;
    } else {
      float inverse = l->reciprocalRange != 0 ? l->reciprocalRange : (l->range > 0 ? 1.0f / l->range : 0.0f);
      // With the constant term 1, intensity is 1 / (1 + 6 * (d / range)^2), so it falls to 1/7 at
      // the edge of the range. A range of 10 gives 6 * 0.1 * 0.1 = 0.06. With neither a range nor
      // its reciprocal the term is 0 and the light doesn't weaken.
      d.attenuation2 = 6 * inverse * inverse;
    }
  }
  d.diffuse = {l->diffuse[0], l->diffuse[1], l->diffuse[2], 0};
  if (l->specularOn) d.specular = {l->specular[0], l->specular[1], l->specular[2], 0};
  if (dimmed) {
    d.diffuse.r *= m_ShadowDarkness, d.diffuse.g *= m_ShadowDarkness, d.diffuse.b *= m_ShadowDarkness;
    d.specular = {0, 0, 0, 0};
  }
  m_Device->SetLight(index, d);
  m_Device->LightEnable(index, true);
  g_EffectParameters.AddLight(d);
}

// Directional lights take the slots from 0 up, and AddLocalLights continues after them, so this
// call has to come first. In a shadow pass only the light in slot 0 is dimmed and loses its
// specular part.
void RasterizerClass::SetDirectionalLights(const LightData* const* lights, int count) {
  if (!m_Device) return;
  count = std::clamp(count, 0, m_LightLimit);
  m_DirectionalCount = count;
  bool shadowed = m_Context.shadowPass && *m_Context.shadowPass;
  for (int i = 0; i < count; ++i)
    if (lights[i]) SetLightRecord(i, lights[i], shadowed && i == 0);
  m_LightsOn = count;
}

// Null entries use no slot, and lights beyond the limit are dropped: with 2 directional lights, at
// most 6 local ones fit. Slots left on above the new count are then switched off.
void RasterizerClass::AddLocalLights(const LightData* const* lights, int count) {
  if (!m_Device) return;
  int index = m_DirectionalCount;
  for (int i = 0; i < count && index < m_LightLimit; ++i)
    if (lights[i]) SetLightRecord(index++, lights[i], false);
  for (int i = index; i < m_LightsOn; ++i) m_Device->LightEnable(i, false);
  m_LightsOn = index;
}

void RasterizerClass::ClearLights() {
  if (!m_Device) return;
  // Goes over all slots and not just the counted ones, so it doesn't depend on m_LightsOn being
  // right.
  for (int i = 0; i < m_LightLimit; ++i) m_Device->LightEnable(i, false);
  m_DirectionalCount = m_LightsOn = 0;
  g_EffectParameters.ClearLights();
}

void RasterizerClass::ClearLocalLights() {
  if (!m_Device) return;
  // The directional lights sit below this range and stay on.
  for (int i = m_DirectionalCount; i < m_LightsOn; ++i) m_Device->LightEnable(i, false);
  m_LightsOn = m_DirectionalCount;
  g_EffectParameters.ClearLocalLights();
}

int32_t RasterizerClass::SetCamera(const CameraView* camera) {
  if (!m_Device || !camera) return kErrInvalidCall;
  // View x = right, y = up, z = forward: the matrix columns are R, U and F.
  Matrix view = identityMatrix();
  // The orientation rows come as right, forward, up, while the view columns need right, up,
  // forward; so rows 1 and 2 trade places. The view has no translation because world positions are
  // given relative to the camera.
  const VectorClass* rows[3] = {&camera->orientation.row[0], &camera->orientation.row[2], &camera->orientation.row[1]};
  for (int c = 0; c < 3; ++c) {
    view.m[0][c] = rows[c]->x;
    view.m[1][c] = rows[c]->y;
    view.m[2][c] = rows[c]->z;
  }
  Matrix projection = {};
  float n = camera->nearDistance, f = camera->farDistance;
  projection.m[0][0] = camera->xScale;
  projection.m[1][1] = camera->yScale;
  if (camera->perspective) {
    // Maps the near plane to depth 0 and the far plane to 1 after the division by w, which is view
    // z. With n = 1 and f = 101, q is 1.01: z = 1 gives 1.01 - 1.01 = 0, and z = 101 gives (102.01
    // - 1.01) / 101 = 1. The planes must differ, and the same holds for the orthographic case.
    float q = f / (f - n);
    projection.m[2][2] = q;
    projection.m[2][3] = 1;
    projection.m[3][2] = -n * q;
  } else {
    projection.m[2][2] = 1 / (f - n);
    projection.m[3][2] = -n / (f - n);
    projection.m[3][3] = 1;
  }
  m_Device->SetTransform(TS::View, view);
  m_Device->SetTransform(TS::Projection, projection);
  g_EffectParameters.SetCamera(view, projection, n, f, &camera->position.x);
  return SetViewport(camera->viewport);
}

// Builds a row-vector matrix with the position in the last row, and skips the device when nothing
// changed.
void RasterizerClass::SetWorldTransform(const VectorClass* position, const MatrixClass* orientation) {
  if (!m_Device || !position || !orientation) return;
  Matrix world = {};
  for (int r = 0; r < 3; ++r) {
    world.m[r][0] = orientation->row[r].x;
    world.m[r][1] = orientation->row[r].y;
    world.m[r][2] = orientation->row[r].z;
  }
  world.m[3][0] = position->x, world.m[3][1] = position->y, world.m[3][2] = position->z, world.m[3][3] = 1;
  // Comparing bytes works because the matrix starts zeroed and each element is then set the same
  // way. ClearCaches resets m_WorldValid to force the next one through.
  if (m_WorldValid && memcmp(&world, &m_World, sizeof world) == 0) return;
  m_Device->SetTransform(TS::World, world);
  g_EffectParameters.SetWorld(world);
  m_World = world;
  m_WorldValid = true;
}

// Forgets what is bound without touching the device. It is needed whenever buffers go away or the
// device state can no longer be relied on.
void RasterizerClass::ClearCaches() {
  m_StreamBuffer = nullptr;
  m_StreamIndices = nullptr;
  m_StreamFvf = 0;
  m_WorldValid = false;
  m_VertexSource = nullptr;
  m_IndexSource = nullptr;
}

// Copies the front buffer into a system memory surface, converts it to the 24-bit image and writes
// the file. Once the surface exists, each failure falls through to its release.
int RasterizerClass::TakeScreenShot(const char* file) {
  if (!m_Device || !file) return 0;
  int w = Settings().width, h = Settings().height;
  BmpImageClass image(w, h, 24);
  Surface* surface = nullptr;
  Result r = m_Device->CreateOffscreenPlainSurface(w, h, Format::A8R8G8B8, Pool::SystemMem, &surface);
  if (r != kOk) {
    shellPrintf("gfxTakeScreenShot: CreateOffscreenPlainSurface Failed! <HRESULT: %d>", r);
    return 0;
  }
  int ok = 0;
  LockedRect rect;
  if ((r = m_Device->GetFrontBufferData(surface)) != kOk) {
    shellPrintf("gfxTakeScreenShot: GetFrontBufferData Failed! <HRESULT: %d>", r);
  } else if ((r = surface->LockRect(&rect, kLockReadOnly)) != kOk) {
    shellPrintf("gfxTakeScreenShot: LockRect Failed! <HRESULT: %d>", r);
  } else {
    PixelFormatInfo format;
    // The masks describe the surface's A8R8G8B8 pixels: red, green and blue from high to low, with
    // alpha left out.
    imgInitPixelFormat(&format, 32, 0xFF0000, 0xFF00, 0xFF);
    if (!image.imgCopyBufferToImage(rect.bits, rect.pitch, &format))
      shellPrintf("gfxTakeScreenShot: imgCopyBufferToImage Failed!");
    else
      ok = 1;
    surface->UnlockRect();
  }
  surface->Release();
  // The file is written only after a complete copy, so a failed capture leaves any existing file
  // alone.
  return ok && image.WriteFile(file) ? 1 : 0;
}
