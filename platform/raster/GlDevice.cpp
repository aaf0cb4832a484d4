// The OpenGL device's making, loss and reset, its resources' creation and the
// system that makes devices.
#include <algorithm>
#include <cstdio>
#include <string>

#include "GlDeviceImpl.h"
#include "GlDevice.h"
#include "GlProgramBuild.h"

namespace raster {

namespace {

// The device whose context MakeCurrent last bound, so repeated calls cost no SDL call. Must be
// cleared when that device goes or a context is bound past MakeCurrent.
GlDevice* g_Current = nullptr;

}  // namespace

GlDevice::~GlDevice() {
  // A device whose Create stopped before it had a context (a window larger than the system
  // makes, no OpenGL 3.3) holds nothing of GL's, and GL may not even be loaded yet.
  if (!m_Context) {
    if (m_OwnWindow && m_Window) SDL_DestroyWindow(m_Window);
    return;
  }
  // The deletions below act on whichever context is current, so it must be this device's.
  MakeCurrent();
  DropBackBuffer();
  // What callers still hold outlives the device as plain memory.
  for (GlResource* r : std::vector<GlResource*>(m_Resources.begin(), m_Resources.end())) {
    r->DropGl();
    // Without this a resource released later would still point at the deleted device.
    r->m_Device = nullptr;
  }
  m_Resources.clear();
  m_Programs.Clear();
  if (m_Samplers[0]) gl::glDeleteSamplers(kMaxStages, m_Samplers);
  GLuint fbos[] = {m_DrawFbo, m_BackFbo, m_FrontFbo};
  gl::glDeleteFramebuffers(3, fbos);
  if (m_FrontColour) gl::glDeleteRenderbuffers(1, &m_FrontColour);
  if (m_Vao) gl::glDeleteVertexArrays(1, &m_Vao);
  // A later device could get the same address, and MakeCurrent would then wrongly take its context
  // as bound.
  if (g_Current == this) g_Current = nullptr;
  SDL_GL_MakeCurrent(m_Window, nullptr);
  if (m_Context) SDL_GL_DeleteContext(m_Context);
  // A window passed in by the caller is the caller's to destroy.
  if (m_OwnWindow && m_Window) SDL_DestroyWindow(m_Window);
}

void GlDevice::MakeCurrent() {
  if (g_Current == this) return;
  SDL_GL_MakeCurrent(m_Window, m_Context);
  g_Current = this;
}

// Takes a resource out of the device's list and bindings. Stream, index buffer, targets and
// program are bound by plain pointer, so a binding left behind would point at freed memory. A lost
// target texture gives way to the back buffer, a lost depth surface to none.
void GlDevice::Forget(GlResource* r) {
  m_Resources.erase(r);
  // Reset refuses while this count is above zero.
  if (r->m_Pool == Pool::Default) --m_DefaultPoolLive;
  for (GlTexture*& t : m_Textures)
    if (static_cast<GlResource*>(t) == r) t = nullptr, m_KeyDirty = true;
  if (static_cast<GlResource*>(m_Stream) == r) m_Stream = nullptr;
  if (static_cast<GlResource*>(m_IndexBuffer) == r) m_IndexBuffer = nullptr;
  if (static_cast<GlResource*>(m_Target) == r) m_Target = m_BackBuffer, m_TargetsDirty = true;
  if (static_cast<GlResource*>(m_Depth) == r) m_Depth = nullptr, m_TargetsDirty = true;
  if (static_cast<GlResource*>(m_BackBuffer) == r) m_BackBuffer = nullptr;
  if (static_cast<GlResource*>(m_AutoDepth) == r) m_AutoDepth = nullptr;
  if (static_cast<GlResource*>(m_UserProgram) == r) m_UserProgram = nullptr;
}

// The steps build on one another: window, context, function loading, GL objects, back buffer,
// states, first program. An early return leaves the object half made, and CreateDevice then
// deletes it. error must not be null.
Result GlDevice::Create(SDL_Window* window, const PresentParams& params, std::string* error) {
  m_Params = params;
  if (!window) {
    window = SDL_CreateWindow("Talvora device", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              std::max(1, params.backBufferWidth), std::max(1, params.backBufferHeight),
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
      *error = std::string("no OpenGL window: ") + SDL_GetError();
      return kErrNotAvailable;
    }
    m_OwnWindow = true;
  }
  m_Window = window;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  m_Context = SDL_GL_CreateContext(window);
  if (!m_Context) {
    *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return kErrNotAvailable;
  }
  // SDL has bound the new context itself; clearing the cached pointer makes MakeCurrent bind it
  // anew and record this device.
  g_Current = nullptr;
  MakeCurrent();
  const char* missing = nullptr;
  if (!gl::glLoadFunctions(&missing)) {
    *error = std::string("OpenGL entry point missing: ") + missing;
    return kErrNotAvailable;
  }
  SDL_GL_SetSwapInterval(params.presentImmediate ? 0 : 1);
  GLint value = 0;
  gl::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
  m_MaxTextureSize = value;
  gl::glGetIntegerv(GL_MAX_SAMPLES, &value);
  m_MaxSamples = value;
  m_Cache.Forget();
  // A core profile context cannot draw without a vertex array object bound, so one is bound from
  // the start.
  gl::glGenVertexArrays(1, &m_Vao);
  gl::glBindVertexArray(m_Vao);
  GLuint fbos[3];
  gl::glGenFramebuffers(3, fbos);
  m_DrawFbo = fbos[0], m_BackFbo = fbos[1], m_FrontFbo = fbos[2];
  gl::glGenSamplers(kMaxStages, m_Samplers);
  // Each stage keeps its sampler object for good; the states go into the objects.
  for (int i = 0; i < kMaxStages; ++i) gl::glBindSampler(GLuint(i), m_Samplers[i]);
  // Direct3D takes a flat triangle's colour from its first vertex, OpenGL by default from its
  // last.
  gl::glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  gl::glFrontFace(GL_CCW);
  if (!MakeBackBuffer(error)) return kErrOutOfMemory;
  DefaultStates();
  // A driver that cannot build the program of the first states would draw nothing.
  const bool untextured[kMaxStages] = {};
  FixedFunctionKey key;
  // Built from the states DefaultStates has just set, with no stage textured.
  BuildKey(&key, m_RS, m_TSS, untextured, m_Fvf);
  GLuint evicted = 0;
  if (!m_Programs.Get(key, error, &evicted)) return kErrDriverInternal;
  return kOk;
}

// Makes the device's surfaces from m_Params and writes the format settled on back into it, from
// where Reset hands it to the caller. The old surfaces must have been dropped before, or their
// pointers would be lost.
bool GlDevice::MakeBackBuffer(std::string* error) {
  int w = m_Params.backBufferWidth, h = m_Params.backBufferHeight;
  // 0 means no multisampling, so a type of 0 or 1 gives 0. Asked for 8 with a driver limit of 4,
  // the result is 4.
  int samples = m_Params.multiSampleType > 1 ? std::min(m_Params.multiSampleType, std::max(m_MaxSamples, 1)) : 0;
  Format colour = m_Params.backBufferFormat == Format::A8R8G8B8 ? Format::A8R8G8B8 : Format::X8R8G8B8;
  // R5G6B5 stays the reported format although the surface is then made as X8R8G8B8; a format other
  // than R5G6B5 and A8R8G8B8 becomes X8R8G8B8 in both.
  m_Params.backBufferFormat = m_Params.backBufferFormat == Format::R5G6B5 ? Format::R5G6B5 : colour;
  // Managed and not Default, so that the device's own surfaces are not counted among those Reset
  // wants gone.
  m_BackBuffer = new GlSurface(this, SurfaceKind::BackBuffer, Pool::Managed, colour, w, h, samples);
  if (m_Params.enableAutoDepthStencil)
    m_AutoDepth = new GlSurface(this, SurfaceKind::DepthStencil, Pool::Managed, m_Params.autoDepthStencilFormat, w,
                                h, samples);
  // A plain renderbuffer without samples, whatever the back buffer has, cleared to black so that
  // its first contents are defined.
  gl::glGenRenderbuffers(1, &m_FrontColour);
  gl::glBindRenderbuffer(GL_RENDERBUFFER, m_FrontColour);
  gl::glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, w, h);
  gl::glBindFramebuffer(GL_FRAMEBUFFER, m_FrontFbo);
  gl::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_FrontColour);
  gl::glClearColor(0, 0, 0, 1);
  gl::glClear(GL_COLOR_BUFFER_BIT);
  gl::glBindFramebuffer(GL_FRAMEBUFFER, m_BackFbo);
  gl::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_BackBuffer->m_Renderbuffer);
  if (gl::glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    *error = "the back buffer cannot be drawn into";
    return false;
  }
  gl::glClear(GL_COLOR_BUFFER_BIT);
  m_Target = m_BackBuffer;
  m_Depth = m_AutoDepth;
  m_TargetsDirty = true;
  m_Viewport = {0, 0, uint32_t(w), uint32_t(h), 0.0f, 1.0f};
  UpdateViewport();
  return true;
}

// Gives up the device's own references; a surface a caller still holds lives on. The fields are
// cleared so that a second call, as from the destructor after a failed Reset, does nothing.
void GlDevice::DropBackBuffer() {
  if (m_BackBuffer) m_BackBuffer->Release();
  if (m_AutoDepth) m_AutoDepth->Release();
  m_BackBuffer = m_AutoDepth = nullptr;
  if (m_FrontColour) gl::glDeleteRenderbuffers(1, &m_FrontColour);
  m_FrontColour = 0;
}

// Direct3D's starting states. Needs m_Params filled in, as depth testing starts on only when the
// device has its own depth surface.
void GlDevice::DefaultStates() {
  for (uint32_t& v : m_RS) v = 0;
  auto set = [&](RS s, uint32_t v) { m_RS[int(s)] = v; };
  set(RS::FillMode, fill::Solid);
  set(RS::ShadeMode, shade::Gouraud);
  set(RS::CullMode, cull::CCW);
  set(RS::ZEnable, m_Params.enableAutoDepthStencil ? 1 : 0);
  set(RS::ZWriteEnable, 1);
  set(RS::ZFunc, cmp::LessEqual);
  set(RS::AlphaFunc, cmp::Always);
  set(RS::SrcBlend, blend::One);
  set(RS::DestBlend, blend::Zero);
  set(RS::LastPixel, 1);
  set(RS::Clipping, 1);
  set(RS::Lighting, 1);
  set(RS::ColorVertex, 1);
  set(RS::LocalViewer, 1);
  set(RS::FogStart, floatBits(0.0f));
  set(RS::FogEnd, floatBits(1.0f));
  set(RS::TextureFactor, 0xFFFFFFFF);
  set(RS::MultisampleAntialias, 1);
  set(RS::StencilFunc, cmp::Always);
  set(RS::StencilMask, 0xFFFFFFFF);
  set(RS::StencilWriteMask, 0xFFFFFFFF);
  set(RS::StencilFail, stencilop::Keep);
  set(RS::StencilZFail, stencilop::Keep);
  set(RS::StencilPass, stencilop::Keep);
  set(RS::CcwStencilFunc, cmp::Always);
  set(RS::CcwStencilFail, stencilop::Keep);
  set(RS::CcwStencilZFail, stencilop::Keep);
  set(RS::CcwStencilPass, stencilop::Keep);
  set(RS::ColorWriteEnable, 0xF);
  // Stage 0 multiplies the texture with the incoming colour and takes the texture's alpha; the
  // later stages start disabled.
  for (int i = 0; i < kMaxStages; ++i) {
    uint32_t* s = m_TSS[i];
    s[int(TSS::ColorOp)] = i == 0 ? top::Modulate : top::Disable;
    s[int(TSS::ColorArg1)] = ta::Texture;
    s[int(TSS::ColorArg2)] = ta::Current;
    s[int(TSS::AlphaOp)] = i == 0 ? top::SelectArg1 : top::Disable;
    s[int(TSS::AlphaArg1)] = ta::Texture;
    s[int(TSS::AlphaArg2)] = ta::Current;
    s[int(TSS::TexCoordIndex)] = uint32_t(i);
    s[int(TSS::TextureTransformFlags)] = ttff::Disable;
    uint32_t* p = m_Samp[i];
    p[int(SAMP::AddressU)] = address::Wrap;
    p[int(SAMP::AddressV)] = address::Wrap;
    p[int(SAMP::MagFilter)] = texf::Point;
    p[int(SAMP::MinFilter)] = texf::Point;
    p[int(SAMP::MipFilter)] = texf::None;
    // The array is written past SetSamplerState, so the mark that the sampler object is out of
    // date has to be set here.
    m_SamplerDirty[i] = true;
    m_Textures[i] = nullptr;
  }
  for (Matrix& m : m_Transforms) m = identityMatrix();
  for (bool& on : m_LightOn) on = false;
  m_Stream = nullptr;
  m_IndexBuffer = nullptr;
  m_Fvf = 0;
  m_UserProgram = nullptr;
  SetMaterial(Material{});
  TouchAll();
}

Result GlDevice::GetDeviceCaps(Caps* out) {
  if (!out) return kErrInvalidCall;
  *out = {};
  out->rasterCaps = kRasterFogVertex | kRasterFogRange | kRasterFogTable | kRasterWFog;
  out->textureOpCaps = kTexOpModulate;
  out->textureFilterCaps = kFilterMinLinear | kFilterMagLinear | kFilterMipLinear;
  out->maxTextureBlendStages = kMaxStages;
  out->maxSimultaneousTextures = kMaxStages;
  out->maxTextureWidth = out->maxTextureHeight = m_MaxTextureSize;
  out->maxActiveLights = kMaxLights;
  out->maxSamples = m_MaxSamples;
  out->stencilCaps = kStencilCapsTwoSided;
  return kOk;
}

Result GlDevice::TestCooperativeLevel() { return m_Lost ? kErrDeviceNotReset : kOk; }

// Replaces the back buffer by one made to *params and puts the states back to their defaults.
// *params then holds the format settled on. When the new buffer cannot be made, m_Lost stays as it
// was.
Result GlDevice::Reset(PresentParams* params) {
  if (!params) return kErrInvalidCall;
  // As Direct3D: every default-pool resource must be gone first.
  if (m_DefaultPoolLive > 0) return kErrInvalidCall;
  MakeCurrent();
  DropBackBuffer();
  m_Params = *params;
  std::string error;
  if (!MakeBackBuffer(&error)) return kErrOutOfMemory;
  *params = m_Params;
  DefaultStates();
  m_Lost = false;
  // A scene left open does not carry over; the next BeginScene would otherwise be refused.
  m_InScene = false;
  return kOk;
}

// Scenes do not nest: a second BeginScene without EndScene is an error, and so is an EndScene
// alone.
Result GlDevice::BeginScene() {
  if (m_InScene) return kErrInvalidCall;
  m_InScene = true;
  return kOk;
}

Result GlDevice::EndScene() {
  if (!m_InScene) return kErrInvalidCall;
  m_InScene = false;
  return kOk;
}

Result GlDevice::SetViewport(const Viewport& v) {
  if (v.width == 0 || v.height == 0) return kErrInvalidCall;
  m_Viewport = v;
  UpdateViewport();
  return kOk;
}

Result GlDevice::SetSamplerState(int stage, SAMP state, uint32_t value) {
  if (stage < 0 || stage >= kMaxStages || int(state) < 0 || state >= SAMP::Count) return kErrInvalidCall;
  // Compared before the store below, so setting the same value again does not mark the sampler.
  if (m_Samp[stage][int(state)] != value) m_SamplerDirty[stage] = true;
  m_Samp[stage][int(state)] = value;
  return kOk;
}

Result GlDevice::CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** out) {
  if (!out || bytes == 0) return kErrInvalidCall;
  *out = new GlVertexBuffer(this, bytes, usage, fvf, pool);
  return kOk;
}

Result GlDevice::CreateIndexBuffer(uint32_t bytes, uint32_t usage, Format format, Pool pool, IndexBuffer** out) {
  if (!out || bytes == 0 || format != Format::Index16) return kErrInvalidCall;
  *out = new GlIndexBuffer(this, bytes, usage, 0, pool);
  return kOk;
}

// Stream 0 is the one stream there is. No reference is taken: Forget clears the pointer when the
// buffer goes. Null unbinds, and offset and stride are kept as given.
Result GlDevice::SetStreamSource(int stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
  if (stream != 0) return kErrInvalidCall;
  m_Stream = static_cast<GlVertexBuffer*>(buffer);
  m_StreamOffset = offset;
  m_Stride = stride;
  return kOk;
}

// *out is null after a failed build, and the build's messages go to *log in either case.
Result GlDevice::CreateProgram(const char* vertexSource, const char* pixelSource, Program** out, std::string* log) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  MakeCurrent();
  std::string words;
  GLuint id = buildGlProgram(vertexSource, pixelSource, &words);
  if (log) *log = words;
  if (!id) return kErrInvalidCall;
  *out = new GlProgram(this, id);
  return kOk;
}

Result GlDevice::SetProgram(Program* program) {
  m_UserProgram = static_cast<GlProgram*>(program);
  return kOk;
}

Result GlDevice::SetIndices(IndexBuffer* buffer) {
  m_IndexBuffer = static_cast<GlIndexBuffer*>(buffer);
  return kOk;
}

Result GlDevice::CreateTexture(int width, int height, int levels, uint32_t usage, Format format, Pool pool,
                               Texture** out) {
  GlFormat gf;
  if (!out || width <= 0 || height <= 0 || width > m_MaxTextureSize || height > m_MaxTextureSize) return kErrInvalidCall;
  if (!glFormatOf(format, &gf)) return kErrNotAvailable;
  // A render target has to be in the default pool, which also means that it must be released
  // before Reset.
  if ((usage & kUsageRenderTarget) && (pool != Pool::Default || !isColourTarget(format))) return kErrInvalidCall;
  *out = new GlTexture(this, width, height, levels, usage, format, pool);
  return kOk;
}

// Goes into the default pool, so the caller must release it before Reset. The unnamed flag is not
// used.
Result GlDevice::CreateDepthStencilSurface(int width, int height, Format format, int samples, bool,
                                           Surface** out) {
  if (!out || width <= 0 || height <= 0 || (format != Format::D16 && format != Format::D24S8)) return kErrInvalidCall;
  *out = new GlSurface(this, SurfaceKind::DepthStencil, Pool::Default, format, width, height, samples);
  return kOk;
}

Result GlDevice::CreateOffscreenPlainSurface(int width, int height, Format format, Pool pool, Surface** out) {
  if (!out || width <= 0 || height <= 0 || !formatBytes(format)) return kErrInvalidCall;
  *out = new GlSurface(this, SurfaceKind::Plain, pool, format, width, height, 0);
  return kOk;
}

// The caller gets a reference of its own and must release it.
Result GlDevice::GetRenderTarget(int index, Surface** out) {
  if (index != 0 || !out || !m_Target) return kErrInvalidCall;
  m_Target->AddRef();
  *out = m_Target;
  return kOk;
}

Result GlDevice::GetDepthStencilSurface(Surface** out) {
  if (!out) return kErrInvalidCall;
  if (!m_Depth) return kErrNotAvailable;
  m_Depth->AddRef();
  *out = m_Depth;
  return kOk;
}

Result GlDevice::SetRenderTarget(int index, Surface* surface) {
  auto* s = static_cast<GlSurface*>(surface);
  if (index != 0 || !s) return kErrInvalidCall;
  // Drawing can go to the back buffer or to a level of a texture created with kUsageRenderTarget;
  // plain and depth surfaces are refused.
  bool colour = s->m_Kind == SurfaceKind::BackBuffer ||
                (s->m_Kind == SurfaceKind::TextureLevel && (s->GetDesc().usage & kUsageRenderTarget));
  if (!colour) return kErrInvalidCall;
  m_Target = s;
  m_TargetsDirty = true;
  // As in Direct3D, a new target sets the viewport to its full size, so a smaller viewport must be
  // set after the target.
  m_Viewport = {0, 0, uint32_t(s->m_Width), uint32_t(s->m_Height), 0.0f, 1.0f};
  UpdateViewport();
  return kOk;
}

Result GlDevice::SetDepthStencilSurface(Surface* surface) {
  auto* s = static_cast<GlSurface*>(surface);
  // Null passes and leaves the device without a depth surface.
  if (s && s->m_Kind != SurfaceKind::DepthStencil) return kErrInvalidCall;
  m_Depth = s;
  m_TargetsDirty = true;
  return kOk;
}

// ---- the system ---------------------------------------------------------------------------

namespace {

// Holds SDL's video subsystem from construction to destruction and answers questions about the
// adapters before a device exists.
class GlSystem final : public System {
 public:
  // Remembered so that the destructor gives back only what was really started; without video no
  // device is made.
  GlSystem() { m_Video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
  ~GlSystem() override {
    if (m_Video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // SDL reports an error as a negative count, which becomes 0.
  int GetAdapterCount() override { return m_Video ? std::max(0, SDL_GetNumVideoDisplays()) : 0; }
  Result GetAdapterDisplayMode(int adapter, DisplayMode* out) override {
    SDL_DisplayMode mode;
    if (!m_Video || !out || SDL_GetDesktopDisplayMode(adapter, &mode) != 0) return kErrInvalidCall;
    int bits = SDL_BITSPERPIXEL(mode.format);
    *out = {mode.w, mode.h, mode.refresh_rate, bits == 16 ? Format::R5G6B5 : Format::X8R8G8B8};
    return kOk;
  }
  Result GetDeviceCaps(int adapter, Caps* out) override {
    if (!out || adapter < 0 || adapter >= std::max(1, GetAdapterCount())) return kErrInvalidCall;
    *out = {};
    out->rasterCaps = kRasterFogVertex | kRasterFogRange | kRasterFogTable | kRasterWFog;
    out->textureOpCaps = kTexOpModulate;
    out->textureFilterCaps = kFilterMinLinear | kFilterMagLinear | kFilterMipLinear;
    out->maxTextureBlendStages = out->maxSimultaneousTextures = kMaxStages;
    // Fixed figures, as there is no context to ask before a device exists; the device's own caps
    // give the driver's limits.
    out->maxTextureWidth = out->maxTextureHeight = 4096;
    out->maxActiveLights = kMaxLights;
    out->maxSamples = 4;
    out->stencilCaps = kStencilCapsTwoSided;
    return kOk;
  }
  Result CheckDeviceFormat(int, Format, uint32_t usage, ResourceType type, Format format) override {
    if (usage & kUsageDepthStencil) return format == Format::D16 || format == Format::D24S8 ? kOk : kErrNotAvailable;
    GlFormat gf;
    if (!glFormatOf(format, &gf)) return kErrNotAvailable;  // no block compression here
    if ((usage & kUsageRenderTarget) && !isColourTarget(format)) return kErrNotAvailable;
    (void)type;
    return kOk;
  }
  Result CheckMultiSampleType(int, Format format, bool, int samples) override {
    if (format == Format::Unknown) return kErrNotAvailable;
    return samples == 2 || samples == 4 ? kOk : kErrNotAvailable;
  }
  Result CreateDevice(int adapter, void* focusWindow, PresentParams* params, Device** out) override {
    if (!m_Video || !params || !out) return kErrNotAvailable;
    *out = nullptr;
    auto* window = static_cast<SDL_Window*>(params->deviceWindow ? params->deviceWindow : focusWindow);
    // SDL cannot make a context on a window created without the OpenGL flag; null has Create open
    // a hidden one of its own.
    if (window && !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) window = nullptr;
    auto* device = new GlDevice;
    std::string error;
    Result r = device->Create(window, *params, &error);
    if (r != kOk) {
      fprintf(stderr, "raster: %s\n", error.c_str());
      delete device;
      return r;
    }
    (void)adapter;
    *out = device;
    return kOk;
  }

 private:
  bool m_Video = false;
};

}  // namespace

// Each call makes a new system, which the caller owns.
System* createGlSystem() { return new GlSystem; }

}  // namespace raster

