#include "GlDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "FixedFunctionProgram.h"
#include "GlFunctions.h"
#include "GlProgramBuild.h"
#include "RasterUtil.h"

namespace raster {

namespace {

class GlDevice;

// Every resource knows its device until the device goes; then it only frees its memory.
class GlResource {
 public:
  explicit GlResource(GlDevice* device, Pool pool);
  virtual ~GlResource();
  virtual void DropGl() = 0;  // frees the GL names while the context is current
  GlDevice* m_Device;
  Pool m_Pool;
};

struct GlFormat {
  GLint internal;
  GLenum format, type;
};

bool glFormatOf(Format f, GlFormat* out) {
  switch (f) {
    case Format::A8R8G8B8:
      *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
      return true;
    case Format::X8R8G8B8:
      *out = {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
      return true;
    case Format::R5G6B5:
      *out = {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
      return true;
    case Format::A1R5G5B5:
      *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
      return true;
    case Format::A4R4G4B4:
      *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
      return true;
    default:
      return false;
  }
}

bool isColourTarget(Format f) { return f == Format::X8R8G8B8 || f == Format::A8R8G8B8 || f == Format::R5G6B5; }

class GlVertexBuffer;
class GlIndexBuffer;
class GlTexture;
class GlSurface;
class GlProgram;

class GlDevice final : public Device {
 public:
  GlDevice() = default;
  ~GlDevice() override;
  Result Create(SDL_Window* window, const PresentParams& params, std::string* error);

  void MakeCurrent();
  void Adopt(GlResource* r) {
    m_Resources.insert(r);
    if (r->m_Pool == Pool::Default) ++m_DefaultPoolLive;
  }
  void Forget(GlResource* r);

  // Device
  Result GetDeviceCaps(Caps* out) override;
  Result TestCooperativeLevel() override;
  Result Reset(PresentParams* params) override;
  void ShowCursor(bool) override {}
  void SimulateLoss() override { m_Lost = true; }
  Result BeginScene() override;
  Result EndScene() override;
  Result Present(void* window) override;
  Result Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override;
  Result SetViewport(const Viewport& viewport) override;
  Viewport GetViewport() override { return m_Viewport; }
  Result SetRenderState(RS state, uint32_t value) override;
  uint32_t GetRenderState(RS state) override {
    return int(state) >= 0 && state < RS::Count ? m_RS[int(state)] : 0;
  }
  Result SetTextureStageState(int stage, TSS state, uint32_t value) override;
  Result SetSamplerState(int stage, SAMP state, uint32_t value) override;
  Result SetTexture(int stage, Texture* texture) override;
  Result SetTransform(TS state, const Matrix& matrix) override;
  Result SetLight(int index, const Light& light) override;
  Result LightEnable(int index, bool enable) override;
  Result SetMaterial(const Material& material) override {
    m_Material = material;
    return kOk;
  }
  Result SetVertexShader(const void* shader) override { return SetShader(shader); }
  Result SetPixelShader(const void* shader) override { return SetShader(shader); }
  Result CreateProgram(const char* vertexSource, const char* pixelSource, Program** out, std::string* log) override;
  Result SetProgram(Program* program) override;
  Result CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** out) override;
  Result CreateIndexBuffer(uint32_t bytes, uint32_t usage, Format format, Pool pool, IndexBuffer** out) override;
  Result SetStreamSource(int stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) override;
  Result SetIndices(IndexBuffer* buffer) override;
  Result SetFVF(uint32_t fvf) override {
    m_Fvf = fvf;
    return kOk;
  }
  Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t count) override;
  Result DrawIndexedPrimitive(PrimitiveType type, int baseVertex, uint32_t minIndex, uint32_t vertices,
                              uint32_t startIndex, uint32_t count) override;
  Result CreateTexture(int width, int height, int levels, uint32_t usage, Format format, Pool pool,
                       Texture** out) override;
  Result CreateDepthStencilSurface(int width, int height, Format format, int samples, bool discard,
                                   Surface** out) override;
  Result CreateOffscreenPlainSurface(int width, int height, Format format, Pool pool, Surface** out) override;
  Result GetRenderTarget(int index, Surface** out) override;
  Result GetDepthStencilSurface(Surface** out) override;
  Result SetRenderTarget(int index, Surface* surface) override;
  Result SetDepthStencilSurface(Surface* surface) override;
  Result GetFrontBufferData(Surface* destination) override;


 private:
  bool MakeBackBuffer(std::string* error);
  void DropBackBuffer();
  void DefaultStates();
  void AttachTargets();
  bool ApplyDraw();
  void BuildUniforms(FixedFunctionUniforms* u);
  void BindAttributes(uint32_t byteOffset);
  Result SetShader(const void* shader) {
    if (shader) return kErrInvalidCall;
    m_UserProgram = nullptr;
    return kOk;
  }

  SDL_Window* m_Window = nullptr;
  bool m_OwnWindow = false;
  SDL_GLContext m_Context = nullptr;
  PresentParams m_Params;
  FixedFunctionProgram m_Program;
  GLuint m_Vao = 0, m_DrawFbo = 0, m_BackFbo = 0, m_FrontFbo = 0, m_FrontColour = 0;
  GLuint m_Samplers[kMaxStages] = {};
  GlSurface* m_BackBuffer = nullptr;
  GlSurface* m_AutoDepth = nullptr;
  GlSurface* m_Target = nullptr;
  GlSurface* m_Depth = nullptr;
  bool m_TargetsDirty = true;
  std::set<GlResource*> m_Resources;
  int m_DefaultPoolLive = 0;
  bool m_Lost = false;
  bool m_InScene = false;
  int m_MaxTextureSize = 4096;
  int m_MaxSamples = 0;

  uint32_t m_RS[int(RS::Count)] = {};
  uint32_t m_TSS[kMaxStages][int(TSS::Count)] = {};
  uint32_t m_Samp[kMaxStages][int(SAMP::Count)] = {};
  bool m_SamplerDirty[kMaxStages] = {};
  GlTexture* m_Textures[kMaxStages] = {};
  Matrix m_Transforms[int(TS::Count)];
  Light m_Lights[kMaxLights] = {};
  bool m_LightOn[kMaxLights] = {};
  Material m_Material = {};
  Viewport m_Viewport = {};
  GlVertexBuffer* m_Stream = nullptr;
  uint32_t m_StreamOffset = 0, m_Stride = 0;
  GlIndexBuffer* m_IndexBuffer = nullptr;
  uint32_t m_Fvf = 0;
  GlProgram* m_UserProgram = nullptr;
};

GlDevice* g_Current = nullptr;

GlResource::GlResource(GlDevice* device, Pool pool) : m_Device(device), m_Pool(pool) { device->Adopt(this); }
GlResource::~GlResource() {
  if (m_Device) m_Device->Forget(this);
}

// ---- buffers ------------------------------------------------------------------------

template <class Base>
class GlBuffer : public Base, public GlResource {
 public:
  GlBuffer(GlDevice* device, uint32_t bytes, Pool pool) : GlResource(device, pool), m_Shadow(bytes) {
    device->MakeCurrent();
    gl::glGenBuffers(1, &m_Id);
    gl::glBindBuffer(GL_COPY_WRITE_BUFFER, m_Id);
    gl::glBufferData(GL_COPY_WRITE_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    m_Stored = bytes;
  }
  ~GlBuffer() override {
    if (m_Device) DropGl();
  }
  void DropGl() override {
    if (m_Id) {
      m_Device->MakeCurrent();
      gl::glDeleteBuffers(1, &m_Id);
    }
    m_Id = 0;
  }
  Pool GetPool() const override { return m_Pool; }
  uint32_t GetSize() const override { return uint32_t(m_Shadow.size()); }
  Result Lock(uint32_t offset, uint32_t bytes, void** data, uint32_t flags) override {
    if (!data || m_Locked || offset > m_Shadow.size()) return kErrInvalidCall;
    if (bytes == 0) bytes = uint32_t(m_Shadow.size()) - offset;
    if (offset + bytes > m_Shadow.size()) return kErrInvalidCall;
    m_Locked = true;
    m_Discard = (flags & kLockDiscard) != 0;
    m_Offset = offset;
    m_Bytes = bytes;
    *data = m_Shadow.data() + offset;
    return kOk;
  }
  Result Unlock() override {
    if (!m_Locked) return kErrInvalidCall;
    m_Locked = false;
    if (!m_Id || !m_Device) return kOk;
    m_Device->MakeCurrent();
    gl::glBindBuffer(GL_COPY_WRITE_BUFFER, m_Id);
    if (m_Discard) {
      // Orphaning lets the driver hand out fresh storage instead of waiting for the GPU.
      // Only the storage up to the written end is made: fresh storage for the whole
      // buffer on every small dynamic draw was the cost of those draws. Draws past it
      // get the rest from the shadow first (Cover).
      m_Stored = m_Offset + m_Bytes;
      gl::glBufferData(GL_COPY_WRITE_BUFFER, m_Stored, m_Shadow.data(), GL_DYNAMIC_DRAW);
    } else if (m_Offset + m_Bytes > m_Stored) {
      Cover(uint32_t(m_Shadow.size()));
    } else {
      gl::glBufferSubData(GL_COPY_WRITE_BUFFER, m_Offset, m_Bytes, m_Shadow.data() + m_Offset);
    }
    return kOk;
  }
  GLuint Id() const { return m_Id; }
  // Makes the GL storage hold at least the first `end` bytes; what it lacks comes from the shadow.
  void Cover(uint64_t end) {
    if (end <= m_Stored || !m_Id || !m_Device) return;
    m_Device->MakeCurrent();
    gl::glBindBuffer(GL_COPY_WRITE_BUFFER, m_Id);
    m_Stored = uint32_t(m_Shadow.size());
    gl::glBufferData(GL_COPY_WRITE_BUFFER, m_Stored, m_Shadow.data(), GL_DYNAMIC_DRAW);
  }
  // The largest of `count` 16-bit indices from index `first`, as last written.
  uint32_t MaxIndex(uint32_t first, uint32_t count) const {
    uint32_t top = 0;
    for (uint32_t i = 0; i < count && (size_t(first) + i) * 2 + 2 <= m_Shadow.size(); ++i) {
      uint16_t v;
      memcpy(&v, &m_Shadow[(size_t(first) + i) * 2], 2);
      top = std::max<uint32_t>(top, v);
    }
    return top;
  }

 private:
  GLuint m_Id = 0;
  std::vector<uint8_t> m_Shadow;
  bool m_Locked = false, m_Discard = false;
  uint32_t m_Offset = 0, m_Bytes = 0;
  uint32_t m_Stored = 0;  // bytes the GL storage holds, from the start
};

class GlVertexBuffer final : public GlBuffer<VertexBuffer> {
  using GlBuffer::GlBuffer;
};
class GlIndexBuffer final : public GlBuffer<IndexBuffer> {
  using GlBuffer::GlBuffer;
};

// ---- textures and surfaces ---------------------------------------------------------

class GlTexture final : public Texture, public GlResource {
 public:
  GlTexture(GlDevice* device, int width, int height, int levels, uint32_t usage, Format format, Pool pool)
      : GlResource(device, pool), m_Format(format), m_Usage(usage) {
    int full = 1;
    for (int s = std::max(width, height); s > 1; s >>= 1) ++full;
    if (levels <= 0 || levels > full) levels = full;
    GlFormat gf = {};
    glFormatOf(format, &gf);
    device->MakeCurrent();
    gl::glGenTextures(1, &m_Id);
    gl::glBindTexture(GL_TEXTURE_2D, m_Id);
    for (int l = 0; l < levels; ++l) {
      Level lv;
      lv.width = std::max(1, width >> l);
      lv.height = std::max(1, height >> l);
      gl::glTexImage2D(GL_TEXTURE_2D, l, gf.internal, lv.width, lv.height, 0, gf.format, gf.type, nullptr);
      m_Levels.push_back(std::move(lv));
    }
    // A texture is only complete with exactly the levels it has.
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
  }
  ~GlTexture() override {
    if (m_Device) DropGl();
  }
  void DropGl() override {
    if (m_Id) {
      m_Device->MakeCurrent();
      gl::glDeleteTextures(1, &m_Id);
    }
    m_Id = 0;
  }
  Pool GetPool() const override { return m_Pool; }
  int GetLevelCount() const override { return int(m_Levels.size()); }
  SurfaceDesc GetLevelDesc(int level) const override {
    if (level < 0 || level >= GetLevelCount()) return {};
    return {m_Format, m_Pool, m_Usage, m_Levels[level].width, m_Levels[level].height};
  }
  Surface* GetSurfaceLevel(int level) override;
  Result LockRect(int level, LockedRect* out, uint32_t flags) override {
    if (level < 0 || level >= GetLevelCount() || !out || (m_Usage & kUsageRenderTarget)) return kErrInvalidCall;
    Level& lv = m_Levels[level];
    int pitch = lv.width * formatBytes(m_Format);
    if (lv.shadow.empty()) lv.shadow.assign(size_t(pitch) * lv.height, 0);
    out->pitch = pitch;
    out->bits = lv.shadow.data();
    lv.readOnly = (flags & kLockReadOnly) != 0;
    return kOk;
  }
  Result UnlockRect(int level) override {
    if (level < 0 || level >= GetLevelCount()) return kErrInvalidCall;
    Level& lv = m_Levels[level];
    if (lv.readOnly || lv.shadow.empty() || !m_Id || !m_Device) return kOk;
    GlFormat gf = {};
    glFormatOf(m_Format, &gf);
    m_Device->MakeCurrent();
    gl::glBindTexture(GL_TEXTURE_2D, m_Id);
    gl::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, lv.width, lv.height, gf.format, gf.type, lv.shadow.data());
    return kOk;
  }
  uint32_t SetPriority(uint32_t priority) override {
    uint32_t old = m_Priority;
    m_Priority = priority;
    return old;
  }
  void PreLoad() override {}
  GLuint Id() const { return m_Id; }
  Format GetFormat() const { return m_Format; }

 private:
  struct Level {
    int width = 0, height = 0;
    std::vector<uint8_t> shadow;  // what a lock hands out
    bool readOnly = false;
  };
  GLuint m_Id = 0;
  Format m_Format;
  uint32_t m_Usage;
  uint32_t m_Priority = 0;
  std::vector<Level> m_Levels;
};

enum class SurfaceKind { BackBuffer, DepthStencil, TextureLevel, Plain };

class GlSurface final : public Surface, public GlResource {
 public:
  GlSurface(GlDevice* device, SurfaceKind kind, Pool pool, Format format, int width, int height, int samples)
      : GlResource(device, pool), m_Kind(kind), m_Format(format), m_Width(width), m_Height(height) {
    if (kind == SurfaceKind::Plain) {
      m_Memory.assign(size_t(width) * height * std::max(1, formatBytes(format)), 0);
      return;
    }
    if (kind == SurfaceKind::TextureLevel) return;
    GLenum internal = GL_RGB8;
    if (format == Format::A8R8G8B8) internal = GL_RGBA8;
    if (format == Format::D16) internal = GL_DEPTH_COMPONENT16;
    if (format == Format::D24S8) internal = GL_DEPTH24_STENCIL8;
    device->MakeCurrent();
    gl::glGenRenderbuffers(1, &m_Renderbuffer);
    gl::glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
    if (samples > 1)
      gl::glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, width, height);
    else
      gl::glRenderbufferStorage(GL_RENDERBUFFER, internal, width, height);
  }
  // A level of a texture; holds the texture while it lives.
  GlSurface(GlDevice* device, GlTexture* parent, int level)
      // Only the texture counts as a default-pool resource, so the level is made as managed.
      : GlSurface(device, SurfaceKind::TextureLevel, Pool::Managed, parent->GetFormat(),
                  parent->GetLevelDesc(level).width, parent->GetLevelDesc(level).height, 0) {
    m_Parent = parent;
    m_Level = level;
    parent->AddRef();
  }
  ~GlSurface() override {
    if (m_Device) DropGl();
    if (m_Parent) m_Parent->Release();
  }
  void DropGl() override {
    if (m_Renderbuffer) {
      m_Device->MakeCurrent();
      gl::glDeleteRenderbuffers(1, &m_Renderbuffer);
    }
    m_Renderbuffer = 0;
  }
  Pool GetPool() const override { return m_Parent ? m_Parent->GetPool() : m_Pool; }
  SurfaceDesc GetDesc() const override {
    uint32_t usage = m_Kind == SurfaceKind::DepthStencil ? kUsageDepthStencil
                     : m_Kind == SurfaceKind::BackBuffer ? kUsageRenderTarget
                                                         : 0;
    if (m_Parent) usage = m_Parent->GetLevelDesc(m_Level).usage;
    return {m_Format, GetPool(), usage, m_Width, m_Height};
  }
  Result LockRect(LockedRect* out, uint32_t flags) override {
    if (m_Parent) return m_Parent->LockRect(m_Level, out, flags);
    if (m_Kind != SurfaceKind::Plain || !out) return kErrInvalidCall;
    out->pitch = m_Width * formatBytes(m_Format);
    out->bits = m_Memory.data();
    return kOk;
  }
  Result UnlockRect() override {
    if (m_Parent) return m_Parent->UnlockRect(m_Level);
    return m_Kind == SurfaceKind::Plain ? kOk : kErrInvalidCall;
  }

  SurfaceKind m_Kind;
  Format m_Format;
  int m_Width, m_Height;
  GLuint m_Renderbuffer = 0;
  GlTexture* m_Parent = nullptr;
  int m_Level = 0;
  std::vector<uint8_t> m_Memory;
};

Surface* GlTexture::GetSurfaceLevel(int level) {
  if (level < 0 || level >= GetLevelCount() || !m_Device) return nullptr;
  return new GlSurface(m_Device, this, level);
}

// ---- effect programs ----------------------------------------------------------------------

class GlProgram final : public Program, public GlResource {
 public:
  GlProgram(GlDevice* device, GLuint id) : GlResource(device, Pool::Managed), m_Id(id) {
    m_ViewportLocation = gl::glGetUniformLocation(id, kProgramViewportUniform);
  }
  ~GlProgram() override {
    if (m_Device) DropGl();
  }
  void DropGl() override {
    if (m_Id) {
      m_Device->MakeCurrent();
      gl::glDeleteProgram(m_Id);
    }
    m_Id = 0;
  }
  Pool GetPool() const override { return m_Pool; }
  int GetUniform(const char* name) override {
    if (!m_Id || !m_Device || !name) return -1;
    m_Device->MakeCurrent();
    return gl::glGetUniformLocation(m_Id, name);
  }
  Result SetUniform(int location, UniformType type, int count, const void* data) override {
    if (!m_Id || !m_Device || location < 0 || count <= 0 || !data) return kErrInvalidCall;
    m_Device->MakeCurrent();
    // Every draw picks its program again, so switching here disturbs nothing.
    gl::glUseProgram(m_Id);
    auto f = static_cast<const GLfloat*>(data);
    auto i = static_cast<const GLint*>(data);
    switch (type) {
      case UniformType::Float: gl::glUniform1fv(location, count, f); break;
      case UniformType::Float2: gl::glUniform2fv(location, count, f); break;
      case UniformType::Float3: gl::glUniform3fv(location, count, f); break;
      case UniformType::Float4: gl::glUniform4fv(location, count, f); break;
      case UniformType::Int: gl::glUniform1iv(location, count, i); break;
      case UniformType::Int2: gl::glUniform2iv(location, count, i); break;
      case UniformType::Int3: gl::glUniform3iv(location, count, i); break;
      case UniformType::Int4: gl::glUniform4iv(location, count, i); break;
      case UniformType::Matrix3: gl::glUniformMatrix3fv(location, count, GL_FALSE, f); break;
      case UniformType::Matrix4: gl::glUniformMatrix4fv(location, count, GL_FALSE, f); break;
    }
    return kOk;
  }
  GLuint Id() const { return m_Id; }
  GLint ViewportLocation() const { return m_ViewportLocation; }

 private:
  GLuint m_Id;
  GLint m_ViewportLocation = -1;
};

// ---- the device ---------------------------------------------------------------------------

GLenum glCompare(uint32_t f) {
  static const GLenum map[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL,
                               GL_ALWAYS};
  return f <= 8 ? map[f] : GL_ALWAYS;
}

GLenum glBlend(uint32_t b) {
  static const GLenum map[] = {GL_ONE,       GL_ZERO,      GL_ONE,        GL_SRC_COLOR,
                               GL_ONE_MINUS_SRC_COLOR,     GL_SRC_ALPHA,  GL_ONE_MINUS_SRC_ALPHA,
                               GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,      GL_DST_COLOR,
                               GL_ONE_MINUS_DST_COLOR};
  return b <= 10 ? map[b] : GL_ONE;
}

GLenum glStencilOp(uint32_t op) {
  static const GLenum map[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP,
                               GL_DECR_WRAP};
  return op <= 8 ? map[op] : GL_KEEP;
}

void colourToFloats(uint32_t c, float* out) {
  out[0] = float((c >> 16) & 0xFF) / 255.0f;
  out[1] = float((c >> 8) & 0xFF) / 255.0f;
  out[2] = float(c & 0xFF) / 255.0f;
  out[3] = float(c >> 24) / 255.0f;
}

GlDevice::~GlDevice() {
  MakeCurrent();
  DropBackBuffer();
  // What callers still hold outlives the device as plain memory.
  for (GlResource* r : std::vector<GlResource*>(m_Resources.begin(), m_Resources.end())) {
    r->DropGl();
    r->m_Device = nullptr;
  }
  m_Resources.clear();
  m_Program.Destroy();
  if (m_Samplers[0]) gl::glDeleteSamplers(kMaxStages, m_Samplers);
  GLuint fbos[] = {m_DrawFbo, m_BackFbo, m_FrontFbo};
  gl::glDeleteFramebuffers(3, fbos);
  if (m_FrontColour) gl::glDeleteRenderbuffers(1, &m_FrontColour);
  if (m_Vao) gl::glDeleteVertexArrays(1, &m_Vao);
  if (g_Current == this) g_Current = nullptr;
  SDL_GL_MakeCurrent(m_Window, nullptr);
  if (m_Context) SDL_GL_DeleteContext(m_Context);
  if (m_OwnWindow && m_Window) SDL_DestroyWindow(m_Window);
}

void GlDevice::MakeCurrent() {
  if (g_Current == this) return;
  SDL_GL_MakeCurrent(m_Window, m_Context);
  g_Current = this;
}

void GlDevice::Forget(GlResource* r) {
  m_Resources.erase(r);
  if (r->m_Pool == Pool::Default) --m_DefaultPoolLive;
  for (GlTexture*& t : m_Textures)
    if (static_cast<GlResource*>(t) == r) t = nullptr;
  if (static_cast<GlResource*>(m_Stream) == r) m_Stream = nullptr;
  if (static_cast<GlResource*>(m_IndexBuffer) == r) m_IndexBuffer = nullptr;
  if (static_cast<GlResource*>(m_Target) == r) m_Target = m_BackBuffer, m_TargetsDirty = true;
  if (static_cast<GlResource*>(m_Depth) == r) m_Depth = nullptr, m_TargetsDirty = true;
  if (static_cast<GlResource*>(m_BackBuffer) == r) m_BackBuffer = nullptr;
  if (static_cast<GlResource*>(m_AutoDepth) == r) m_AutoDepth = nullptr;
  if (static_cast<GlResource*>(m_UserProgram) == r) m_UserProgram = nullptr;
}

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
  if (!m_Program.Build(error)) return kErrDriverInternal;
  gl::glGenVertexArrays(1, &m_Vao);
  gl::glBindVertexArray(m_Vao);
  GLuint fbos[3];
  gl::glGenFramebuffers(3, fbos);
  m_DrawFbo = fbos[0], m_BackFbo = fbos[1], m_FrontFbo = fbos[2];
  gl::glGenSamplers(kMaxStages, m_Samplers);
  gl::glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  gl::glFrontFace(GL_CCW);
  if (!MakeBackBuffer(error)) return kErrOutOfMemory;
  DefaultStates();
  return kOk;
}

bool GlDevice::MakeBackBuffer(std::string* error) {
  int w = m_Params.backBufferWidth, h = m_Params.backBufferHeight;
  int samples = m_Params.multiSampleType > 1 ? std::min(m_Params.multiSampleType, std::max(m_MaxSamples, 1)) : 0;
  Format colour = m_Params.backBufferFormat == Format::A8R8G8B8 ? Format::A8R8G8B8 : Format::X8R8G8B8;
  m_Params.backBufferFormat = m_Params.backBufferFormat == Format::R5G6B5 ? Format::R5G6B5 : colour;
  m_BackBuffer = new GlSurface(this, SurfaceKind::BackBuffer, Pool::Managed, colour, w, h, samples);
  if (m_Params.enableAutoDepthStencil)
    m_AutoDepth = new GlSurface(this, SurfaceKind::DepthStencil, Pool::Managed, m_Params.autoDepthStencilFormat, w,
                                h, samples);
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
  return true;
}

void GlDevice::DropBackBuffer() {
  if (m_BackBuffer) m_BackBuffer->Release();
  if (m_AutoDepth) m_AutoDepth->Release();
  m_BackBuffer = m_AutoDepth = nullptr;
  if (m_FrontColour) gl::glDeleteRenderbuffers(1, &m_FrontColour);
  m_FrontColour = 0;
}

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
    m_SamplerDirty[i] = true;
    m_Textures[i] = nullptr;
  }
  for (Matrix& m : m_Transforms) m = identityMatrix();
  for (bool& on : m_LightOn) on = false;
  m_Material = {};
  m_Stream = nullptr;
  m_IndexBuffer = nullptr;
  m_Fvf = 0;
  m_UserProgram = nullptr;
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
  m_InScene = false;
  return kOk;
}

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

Result GlDevice::Present(void*) {
  if (m_Lost) return kErrDeviceLost;
  if (!m_BackBuffer) return kErrInvalidCall;
  MakeCurrent();
  int w = m_Params.backBufferWidth, h = m_Params.backBufferHeight;
  gl::glDisable(GL_SCISSOR_TEST);
  gl::glBindFramebuffer(GL_READ_FRAMEBUFFER, m_BackFbo);
  gl::glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_FrontFbo);
  gl::glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(m_Window, &dw, &dh);
  gl::glBindFramebuffer(GL_READ_FRAMEBUFFER, m_FrontFbo);
  gl::glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Our rows run from the top, the window's from the bottom.
  gl::glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, w == dw && h == dh ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(m_Window);
  m_TargetsDirty = true;
  return kOk;
}

void GlDevice::AttachTargets() {
  gl::glBindFramebuffer(GL_FRAMEBUFFER, m_DrawFbo);
  if (!m_TargetsDirty) return;
  m_TargetsDirty = false;
  GlSurface* t = m_Target;
  if (t && t->m_Parent)
    gl::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->m_Parent->Id(), t->m_Level);
  else
    gl::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t ? t->m_Renderbuffer : 0);
  gl::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  if (m_Depth) {
    GLenum point = m_Depth->m_Format == Format::D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    gl::glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, m_Depth->m_Renderbuffer);
  }
  gl::glDrawBuffer(GL_COLOR_ATTACHMENT0);
}

Result GlDevice::Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
  if (m_Lost) return kOk;
  MakeCurrent();
  AttachTargets();
  GLbitfield bits = 0;
  if (flags & kClearTarget) {
    float c[4];
    colourToFloats(colour, c);
    gl::glClearColor(c[0], c[1], c[2], c[3]);
    gl::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & kClearZBuffer) && m_Depth) {
    gl::glClearDepth(std::clamp(z, 0.0f, 1.0f));
    gl::glDepthMask(GL_TRUE);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if ((flags & kClearStencil) && m_Depth && m_Depth->m_Format == Format::D24S8) {
    gl::glClearStencil(GLint(stencil & 0xFF));
    gl::glStencilMaskSeparate(GL_FRONT_AND_BACK, 0xFF);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  // Direct3D clears only the viewport's rectangle.
  gl::glEnable(GL_SCISSOR_TEST);
  gl::glScissor(GLint(m_Viewport.x), GLint(m_Viewport.y), GLsizei(m_Viewport.width), GLsizei(m_Viewport.height));
  if (bits) gl::glClear(bits);
  gl::glDisable(GL_SCISSOR_TEST);
  return kOk;
}

Result GlDevice::SetViewport(const Viewport& v) {
  if (v.width == 0 || v.height == 0) return kErrInvalidCall;
  m_Viewport = v;
  return kOk;
}

Result GlDevice::SetRenderState(RS state, uint32_t value) {
  if (int(state) < 0 || state >= RS::Count) return kErrInvalidCall;
  m_RS[int(state)] = value;
  return kOk;
}

Result GlDevice::SetTextureStageState(int stage, TSS state, uint32_t value) {
  if (stage < 0 || stage >= kMaxStages || int(state) < 0 || state >= TSS::Count) return kErrInvalidCall;
  m_TSS[stage][int(state)] = value;
  return kOk;
}

Result GlDevice::SetSamplerState(int stage, SAMP state, uint32_t value) {
  if (stage < 0 || stage >= kMaxStages || int(state) < 0 || state >= SAMP::Count) return kErrInvalidCall;
  if (m_Samp[stage][int(state)] != value) m_SamplerDirty[stage] = true;
  m_Samp[stage][int(state)] = value;
  return kOk;
}

Result GlDevice::SetTexture(int stage, Texture* texture) {
  if (stage < 0 || stage >= kMaxStages) return kErrInvalidCall;
  m_Textures[stage] = static_cast<GlTexture*>(texture);
  return kOk;
}

Result GlDevice::SetTransform(TS state, const Matrix& matrix) {
  if (int(state) < 0 || state >= TS::Count) return kErrInvalidCall;
  m_Transforms[int(state)] = matrix;
  return kOk;
}

Result GlDevice::SetLight(int index, const Light& light) {
  if (index < 0 || index >= kMaxLights) return kErrInvalidCall;
  m_Lights[index] = light;
  return kOk;
}

Result GlDevice::LightEnable(int index, bool enable) {
  if (index < 0 || index >= kMaxLights) return kErrInvalidCall;
  m_LightOn[index] = enable;
  return kOk;
}

Result GlDevice::CreateVertexBuffer(uint32_t bytes, uint32_t, uint32_t, Pool pool, VertexBuffer** out) {
  if (!out || bytes == 0) return kErrInvalidCall;
  *out = new GlVertexBuffer(this, bytes, pool);
  return kOk;
}

Result GlDevice::CreateIndexBuffer(uint32_t bytes, uint32_t, Format format, Pool pool, IndexBuffer** out) {
  if (!out || bytes == 0 || format != Format::Index16) return kErrInvalidCall;
  *out = new GlIndexBuffer(this, bytes, pool);
  return kOk;
}

Result GlDevice::SetStreamSource(int stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
  if (stream != 0) return kErrInvalidCall;
  m_Stream = static_cast<GlVertexBuffer*>(buffer);
  m_StreamOffset = offset;
  m_Stride = stride;
  return kOk;
}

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

// The inverse of the upper 3 x 3 of a row-vector matrix, transposed, as GLSL's columns.
void normalMatrix(const Matrix& m, float* out) {
  const float(*a)[4] = m.m;
  float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1], c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2],
        c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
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

void transformPoint(const Matrix& m, const float* p, float* out) {
  for (int j = 0; j < 3; ++j) out[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
}

void transformDirection(const Matrix& m, const float* d, float* out) {
  for (int j = 0; j < 3; ++j) out[j] = d[0] * m.m[0][j] + d[1] * m.m[1][j] + d[2] * m.m[2][j];
  float len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  if (len > 0)
    for (int j = 0; j < 3; ++j) out[j] /= len;
}

void copyColour(const Color4& c, float* out) { out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a; }

void GlDevice::BuildUniforms(FixedFunctionUniforms* u) {
  auto rs = [&](RS s) { return m_RS[int(s)]; };
  memcpy(u->world, &m_Transforms[int(TS::World)], 64);
  memcpy(u->view, &m_Transforms[int(TS::View)], 64);
  memcpy(u->projection, &m_Transforms[int(TS::Projection)], 64);
  const Matrix& view = m_Transforms[int(TS::View)];
  normalMatrix(multiply(m_Transforms[int(TS::World)], view), u->normalMatrix);
  u->preTransformed = (m_Fvf & kFvfXyzRhw) != 0;
  u->viewport[0] = float(m_Viewport.x), u->viewport[1] = float(m_Viewport.y);
  u->viewport[2] = float(m_Viewport.width), u->viewport[3] = float(m_Viewport.height);
  u->lighting = rs(RS::Lighting) != 0 && (m_Fvf & kFvfNormal);
  u->specularEnable = rs(RS::SpecularEnable) != 0;
  u->localViewer = rs(RS::LocalViewer) != 0;
  u->normalizeNormals = rs(RS::NormalizeNormals) != 0;
  u->colorVertex = rs(RS::ColorVertex) != 0;
  u->hasDiffuse = (m_Fvf & kFvfDiffuse) != 0;
  u->hasSpecular = (m_Fvf & kFvfSpecular) != 0;
  colourToFloats(rs(RS::Ambient), u->ambient);
  copyColour(m_Material.diffuse, u->matDiffuse);
  copyColour(m_Material.ambient, u->matAmbient);
  copyColour(m_Material.specular, u->matSpecular);
  copyColour(m_Material.emissive, u->matEmissive);
  u->matPower = m_Material.power;
  int n = 0;
  for (int i = 0; i < kMaxLights; ++i) {
    if (!m_LightOn[i]) continue;
    const Light& l = m_Lights[i];
    u->lightType[n] = int(l.type);
    transformPoint(view, l.position, u->lightPosition[n]);
    transformDirection(view, l.direction, u->lightDirection[n]);
    copyColour(l.diffuse, u->lightDiffuse[n]);
    copyColour(l.specular, u->lightSpecular[n]);
    copyColour(l.ambient, u->lightAmbient[n]);
    u->lightAttenuation[n][0] = l.attenuation0, u->lightAttenuation[n][1] = l.attenuation1;
    u->lightAttenuation[n][2] = l.attenuation2;
    u->lightAttenuation[n][3] = l.type == LightType::Directional ? 3.4e38f : l.range;
    u->lightSpot[n][0] = std::cos(l.theta * 0.5f), u->lightSpot[n][1] = std::cos(l.phi * 0.5f);
    u->lightSpot[n][2] = l.falloff, u->lightSpot[n][3] = 0;
    ++n;
  }
  u->lightCount = n;
  u->fogEnable = rs(RS::FogEnable) != 0;
  // Table fog is worked out per vertex as well: the device claims both and the results differ little.
  uint32_t mode = rs(RS::FogTableMode) != fog::None ? rs(RS::FogTableMode) : rs(RS::FogVertexMode);
  u->fogVertexMode = int(mode);
  u->rangeFog = rs(RS::RangeFogEnable) != 0;
  u->fogStart = bitsFloat(rs(RS::FogStart));
  u->fogEnd = bitsFloat(rs(RS::FogEnd));
  float fogColour[4];
  colourToFloats(rs(RS::FogColor), fogColour);
  memcpy(u->fogColor, fogColour, 12);
  for (int i = 0; i < kMaxStages; ++i) {
    const uint32_t* s = m_TSS[i];
    uint32_t tci = s[int(TSS::TexCoordIndex)];
    u->texCoordIndex[i] = int(tci & 7);
    u->texGen[i] = int((tci >> 16) & 3);
    uint32_t count = s[int(TSS::TextureTransformFlags)] & 0xFF;
    u->texTransformCount[i] = count <= 4 ? int(count) : 0;
    memcpy(u->texMatrix[i], &m_Transforms[int(TS::Texture0) + i], 64);
    u->texBound[i] = m_Textures[i] != nullptr && m_Textures[i]->Id() != 0;
    u->colorOp[i] = int(s[int(TSS::ColorOp)]);
    u->colorArg1[i] = int(s[int(TSS::ColorArg1)] & 0xF);
    u->colorArg2[i] = int(s[int(TSS::ColorArg2)] & 0xF);
    u->alphaOp[i] = int(s[int(TSS::AlphaOp)]);
    u->alphaArg1[i] = int(s[int(TSS::AlphaArg1)] & 0xF);
    u->alphaArg2[i] = int(s[int(TSS::AlphaArg2)] & 0xF);
  }
  colourToFloats(rs(RS::TextureFactor), u->textureFactor);
  u->flatShade = rs(RS::ShadeMode) == shade::Flat;
  u->alphaTest = rs(RS::AlphaTestEnable) != 0;
  u->alphaFunc = int(rs(RS::AlphaFunc));
  u->alphaRef = float(rs(RS::AlphaRef) & 0xFF);
}

GLint glMinFilter(uint32_t min, uint32_t mip) {
  bool linear = min >= texf::Linear;
  if (mip == texf::None) return linear ? GL_LINEAR : GL_NEAREST;
  if (mip == texf::Point) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

GLint glAddress(uint32_t a) {
  if (a == address::Mirror) return GL_MIRRORED_REPEAT;
  if (a == address::Clamp) return GL_CLAMP_TO_EDGE;
  return GL_REPEAT;
}

bool GlDevice::ApplyDraw() {
  if (m_Lost || !m_Stream || !m_Stream->Id() || m_Stride == 0) return false;
  MakeCurrent();
  AttachTargets();
  auto rs = [&](RS s) { return m_RS[int(s)]; };
  gl::glViewport(GLint(m_Viewport.x), GLint(m_Viewport.y), GLsizei(m_Viewport.width), GLsizei(m_Viewport.height));
  gl::glDepthRange(m_Viewport.minZ, m_Viewport.maxZ);

  uint32_t mask = rs(RS::ColorWriteEnable);
  gl::glColorMask(mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);
  if (rs(RS::AlphaBlendEnable)) {
    gl::glEnable(GL_BLEND);
    gl::glBlendFunc(glBlend(rs(RS::SrcBlend)), glBlend(rs(RS::DestBlend)));
  } else {
    gl::glDisable(GL_BLEND);
  }
  // Our rows run from the top, so a triangle that Direct3D sees clockwise is
  // counter-clockwise to GL: front faces are GL's counter-clockwise ones.
  uint32_t cullMode = rs(RS::CullMode);
  if (cullMode == cull::CW || cullMode == cull::CCW) {
    gl::glEnable(GL_CULL_FACE);
    gl::glCullFace(cullMode == cull::CCW ? GL_BACK : GL_FRONT);
  } else {
    gl::glDisable(GL_CULL_FACE);
  }
  if (rs(RS::ZEnable) && m_Depth) {
    gl::glEnable(GL_DEPTH_TEST);
    gl::glDepthFunc(glCompare(rs(RS::ZFunc)));
    gl::glDepthMask(rs(RS::ZWriteEnable) ? GL_TRUE : GL_FALSE);
  } else {
    gl::glDisable(GL_DEPTH_TEST);
  }
  float bias = bitsFloat(rs(RS::DepthBias));
  if (bias != 0.0f) {
    gl::glEnable(GL_POLYGON_OFFSET_FILL);
    float scale = m_Depth && m_Depth->m_Format == Format::D16 ? 65535.0f : 16777215.0f;
    gl::glPolygonOffset(0.0f, bias * scale);
  } else {
    gl::glDisable(GL_POLYGON_OFFSET_FILL);
  }
  if (rs(RS::StencilEnable) && m_Depth && m_Depth->m_Format == Format::D24S8) {
    gl::glEnable(GL_STENCIL_TEST);
    GLint ref = GLint(rs(RS::StencilRef) & 0xFF);
    GLuint read = rs(RS::StencilMask), write = rs(RS::StencilWriteMask);
    // GL's front faces are Direct3D's clockwise ones.
    gl::glStencilFuncSeparate(GL_FRONT, glCompare(rs(RS::StencilFunc)), ref, read);
    gl::glStencilOpSeparate(GL_FRONT, glStencilOp(rs(RS::StencilFail)), glStencilOp(rs(RS::StencilZFail)),
                            glStencilOp(rs(RS::StencilPass)));
    bool two = rs(RS::TwoSidedStencilMode) != 0;
    gl::glStencilFuncSeparate(GL_BACK, glCompare(rs(two ? RS::CcwStencilFunc : RS::StencilFunc)), ref, read);
    gl::glStencilOpSeparate(GL_BACK, glStencilOp(rs(two ? RS::CcwStencilFail : RS::StencilFail)),
                            glStencilOp(rs(two ? RS::CcwStencilZFail : RS::StencilZFail)),
                            glStencilOp(rs(two ? RS::CcwStencilPass : RS::StencilPass)));
    gl::glStencilMaskSeparate(GL_FRONT_AND_BACK, write);
  } else {
    gl::glDisable(GL_STENCIL_TEST);
  }
  uint32_t fillMode = rs(RS::FillMode);
  gl::glPolygonMode(GL_FRONT_AND_BACK, fillMode == fill::Point ? GL_POINT : fillMode == fill::Wireframe ? GL_LINE : GL_FILL);
  bool multisample = m_Params.multiSampleType > 1 && rs(RS::MultisampleAntialias) && m_Target == m_BackBuffer;
  if (multisample)
    gl::glEnable(GL_MULTISAMPLE);
  else
    gl::glDisable(GL_MULTISAMPLE);

  for (int i = 0; i < kMaxStages; ++i) {
    gl::glActiveTexture(GL_TEXTURE0 + i);
    gl::glBindTexture(GL_TEXTURE_2D, m_Textures[i] ? m_Textures[i]->Id() : 0);
    if (m_SamplerDirty[i]) {
      const uint32_t* p = m_Samp[i];
      GLuint s = m_Samplers[i];
      gl::glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, p[int(SAMP::MagFilter)] >= texf::Linear ? GL_LINEAR : GL_NEAREST);
      gl::glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, glMinFilter(p[int(SAMP::MinFilter)], p[int(SAMP::MipFilter)]));
      gl::glSamplerParameteri(s, GL_TEXTURE_WRAP_S, glAddress(p[int(SAMP::AddressU)]));
      gl::glSamplerParameteri(s, GL_TEXTURE_WRAP_T, glAddress(p[int(SAMP::AddressV)]));
      m_SamplerDirty[i] = false;
    }
    gl::glBindSampler(i, m_Samplers[i]);
  }
  if (m_UserProgram && m_UserProgram->Id()) {
    gl::glUseProgram(m_UserProgram->Id());
    const float viewport[4] = {float(m_Viewport.x), float(m_Viewport.y), float(m_Viewport.width),
                               float(m_Viewport.height)};
    gl::glUniform4fv(m_UserProgram->ViewportLocation(), 1, viewport);
    return true;
  }
  FixedFunctionUniforms u;
  BuildUniforms(&u);
  m_Program.Use();
  m_Program.Upload(u);
  return true;
}

void GlDevice::BindAttributes(uint32_t byteOffset) {
  gl::glBindVertexArray(m_Vao);
  gl::glBindBuffer(GL_ARRAY_BUFFER, m_Stream->Id());
  GLsizei stride = GLsizei(m_Stride);
  uintptr_t at = byteOffset;
  auto ptr = [&](uintptr_t o) { return reinterpret_cast<const void*>(o); };
  gl::glEnableVertexAttribArray(0);
  if ((m_Fvf & kFvfXyzRhw) || (m_Fvf & kFvfXyzw) == kFvfXyzw) {
    gl::glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, ptr(at));
    at += 16;
  } else {
    gl::glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, ptr(at));
    at += 12;
  }
  if (m_Fvf & kFvfNormal) {
    gl::glEnableVertexAttribArray(1);
    gl::glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, ptr(at));
    at += 12;
  } else {
    gl::glDisableVertexAttribArray(1);
    gl::glVertexAttrib4f(1, 0, 0, 0, 0);
  }
  // Colours are 32-bit ARGB words: bytes blue, green, red, alpha.
  if (m_Fvf & kFvfDiffuse) {
    gl::glEnableVertexAttribArray(2);
    gl::glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, ptr(at));
    at += 4;
  } else {
    gl::glDisableVertexAttribArray(2);
    gl::glVertexAttrib4f(2, 1, 1, 1, 1);
  }
  if (m_Fvf & kFvfSpecular) {
    gl::glEnableVertexAttribArray(3);
    gl::glVertexAttribPointer(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, ptr(at));
    at += 4;
  } else {
    gl::glDisableVertexAttribArray(3);
    gl::glVertexAttrib4f(3, 0, 0, 0, 0);
  }
  int sets = int((m_Fvf & kFvfTexCountMask) >> kFvfTexCountShift);
  for (int i = 0; i < kMaxStages; ++i) {
    if (i < sets) {
      gl::glEnableVertexAttribArray(4 + i);
      gl::glVertexAttribPointer(4 + i, 2, GL_FLOAT, GL_FALSE, stride, ptr(at));
      at += 8;
    } else {
      gl::glDisableVertexAttribArray(4 + i);
      gl::glVertexAttrib4f(4 + i, 0, 0, 0, 1);
    }
  }
}

GLenum glPrimitive(PrimitiveType type, uint32_t count, GLsizei* vertices) {
  switch (type) {
    case PrimitiveType::PointList:
      *vertices = GLsizei(count);
      return GL_POINTS;
    case PrimitiveType::LineList:
      *vertices = GLsizei(count * 2);
      return GL_LINES;
    case PrimitiveType::LineStrip:
      *vertices = GLsizei(count + 1);
      return GL_LINE_STRIP;
    case PrimitiveType::TriangleList:
      *vertices = GLsizei(count * 3);
      return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
      *vertices = GLsizei(count + 2);
      return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
      *vertices = GLsizei(count + 2);
      return GL_TRIANGLE_FAN;
  }
  *vertices = 0;
  return GL_POINTS;
}

Result GlDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t count) {
  if (count == 0) return kOk;
  if (!ApplyDraw()) return m_Lost ? kOk : kErrInvalidCall;
  GLsizei n = 0;
  GLenum mode = glPrimitive(type, count, &n);
  BindAttributes(m_StreamOffset);
  m_Stream->Cover(m_StreamOffset + (uint64_t(startVertex) + uint64_t(n)) * m_Stride);
  gl::glDrawArrays(mode, GLint(startVertex), n);
  return kOk;
}

Result GlDevice::DrawIndexedPrimitive(PrimitiveType type, int baseVertex, uint32_t, uint32_t, uint32_t startIndex,
                                      uint32_t count) {
  if (count == 0) return kOk;
  if (!m_IndexBuffer || !m_IndexBuffer->Id()) return m_Lost ? kOk : kErrInvalidCall;
  if (!ApplyDraw()) return m_Lost ? kOk : kErrInvalidCall;
  GLsizei n = 0;
  GLenum mode = glPrimitive(type, count, &n);
  BindAttributes(m_StreamOffset);
  gl::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer->Id());
  if ((startIndex + uint32_t(n)) * 2 > m_IndexBuffer->GetSize()) return kErrInvalidCall;
  m_IndexBuffer->Cover((uint64_t(startIndex) + uint64_t(n)) * 2);
  int64_t lastVertex = int64_t(baseVertex) + int64_t(m_IndexBuffer->MaxIndex(startIndex, uint32_t(n)));
  m_Stream->Cover(m_StreamOffset + uint64_t(std::max<int64_t>(lastVertex + 1, 0)) * m_Stride);
  gl::glDrawElementsBaseVertex(mode, n, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(uintptr_t(startIndex) * 2),
                               baseVertex);
  return kOk;
}

Result GlDevice::CreateTexture(int width, int height, int levels, uint32_t usage, Format format, Pool pool,
                               Texture** out) {
  GlFormat gf;
  if (!out || width <= 0 || height <= 0 || width > m_MaxTextureSize || height > m_MaxTextureSize) return kErrInvalidCall;
  if (!glFormatOf(format, &gf)) return kErrNotAvailable;
  if ((usage & kUsageRenderTarget) && (pool != Pool::Default || !isColourTarget(format))) return kErrInvalidCall;
  *out = new GlTexture(this, width, height, levels, usage, format, pool);
  return kOk;
}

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
  bool colour = s->m_Kind == SurfaceKind::BackBuffer ||
                (s->m_Kind == SurfaceKind::TextureLevel && (s->GetDesc().usage & kUsageRenderTarget));
  if (!colour) return kErrInvalidCall;
  m_Target = s;
  m_TargetsDirty = true;
  m_Viewport = {0, 0, uint32_t(s->m_Width), uint32_t(s->m_Height), 0.0f, 1.0f};
  return kOk;
}

Result GlDevice::SetDepthStencilSurface(Surface* surface) {
  auto* s = static_cast<GlSurface*>(surface);
  if (s && s->m_Kind != SurfaceKind::DepthStencil) return kErrInvalidCall;
  m_Depth = s;
  m_TargetsDirty = true;
  return kOk;
}

Result GlDevice::GetFrontBufferData(Surface* destination) {
  auto* s = static_cast<GlSurface*>(destination);
  int w = m_Params.backBufferWidth, h = m_Params.backBufferHeight;
  if (!s || s->m_Kind != SurfaceKind::Plain || s->m_Format != Format::A8R8G8B8 || s->m_Width < w || s->m_Height < h)
    return kErrInvalidCall;
  MakeCurrent();
  gl::glBindFramebuffer(GL_READ_FRAMEBUFFER, m_FrontFbo);
  gl::glReadBuffer(GL_COLOR_ATTACHMENT0);
  gl::glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::glPixelStorei(GL_PACK_ROW_LENGTH, s->m_Width);
  gl::glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, s->m_Memory.data());
  gl::glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  gl::glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  m_TargetsDirty = true;
  return kOk;
}

// ---- the system ---------------------------------------------------------------------------

class GlSystem final : public System {
 public:
  GlSystem() { m_Video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
  ~GlSystem() override {
    if (m_Video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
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

System* createGlSystem() { return new GlSystem; }

}  // namespace raster
