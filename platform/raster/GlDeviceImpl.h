// The inside of the OpenGL device, shared by its files: resources
// (GlResources.cpp), the device's states and uniforms (GlUniforms.cpp), drawing
// (GlDrawing.cpp) and the device and system themselves (GlDevice.cpp).
#pragma once
#include <SDL.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FixedFunctionProgram.h"
#include "GlFunctions.h"
#include "GlStateCache.h"
#include "RasterDevice.h"

namespace raster {

class GlDevice;

struct GlFormat {
  GLint internal;
  GLenum format, type;
};
bool glFormatOf(Format f, GlFormat* out);
bool isColourTarget(Format f);
void colourToFloats(uint32_t colour, float* out);

// Every resource knows its device until the device goes; then it only frees its memory.
class GlResource {
 public:
  explicit GlResource(GlDevice* device, Pool pool);
  virtual ~GlResource();
  virtual void DropGl() = 0;  // frees the GL names while the context is current
  GlDevice* m_Device;
  Pool m_Pool;
};

// A buffer's bytes live in a shadow copy that locks hand out; unlocking sends
// the locked bytes to GL. The GL storage is a stream: a discarding write goes
// after the last one, into storage no queued draw reads, and only when the end is
// reached is the storage orphaned for fresh storage of the same size. The
// caller's byte 0 sits at Base() in the GL storage, a multiple of the vertex size
// the buffer was made for, so that draws reach a new place by their first vertex
// and the attributes keep pointing where they did.
class GlBufferStorage : public GlResource {
 public:
  GlBufferStorage(GlDevice* device, uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool);
  ~GlBufferStorage() override;
  void DropGl() override;
  uint32_t Size() const { return uint32_t(m_Shadow.size()); }
  Result LockBytes(uint32_t offset, uint32_t bytes, void** data, uint32_t flags);
  Result UnlockBytes();
  GLuint Id() const { return m_Id; }
  uint32_t Base() const { return m_Base; }
  // Makes GL hold at least the first `end` bytes; what it lacks comes from the shadow.
  void Cover(uint64_t end);
  // The smallest and largest of `count` 16-bit indices from index `first`, as last written.
  void IndexRange(uint32_t first, uint32_t count, uint32_t* low, uint32_t* high) const;

 private:
  // A fresh place for bytes [0, end) of the shadow.
  void Place(uint32_t end);

  GLuint m_Id = 0;
  std::vector<uint8_t> m_Shadow;
  bool m_Locked = false, m_Discard = false;
  uint32_t m_Offset = 0, m_Bytes = 0;
  uint32_t m_Capacity = 0;  // bytes of GL storage
  uint32_t m_Alignment = 0;  // of Base()
  uint32_t m_Base = 0;      // where the caller's bytes start in it
  uint32_t m_Valid = 0;     // the caller's bytes [0, m_Valid) are there
  uint32_t m_Head = 0;      // the end of what the stream has handed out
};

template <class Base>
class GlBuffer final : public Base, public GlBufferStorage {
 public:
  using GlBufferStorage::GlBufferStorage;
  Pool GetPool() const override { return m_Pool; }
  uint32_t GetSize() const override { return Size(); }
  Result Lock(uint32_t offset, uint32_t bytes, void** data, uint32_t flags) override {
    return LockBytes(offset, bytes, data, flags);
  }
  Result Unlock() override { return UnlockBytes(); }
};
using GlVertexBuffer = GlBuffer<VertexBuffer>;
using GlIndexBuffer = GlBuffer<IndexBuffer>;

class GlTexture final : public Texture, public GlResource {
 public:
  GlTexture(GlDevice* device, int width, int height, int levels, uint32_t usage, Format format, Pool pool);
  ~GlTexture() override;
  void DropGl() override;
  Pool GetPool() const override { return m_Pool; }
  int GetLevelCount() const override { return int(m_Levels.size()); }
  SurfaceDesc GetLevelDesc(int level) const override;
  Surface* GetSurfaceLevel(int level) override;
  Result LockRect(int level, LockedRect* out, uint32_t flags) override;
  Result UnlockRect(int level) override;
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
  GlSurface(GlDevice* device, SurfaceKind kind, Pool pool, Format format, int width, int height, int samples);
  // A level of a texture; holds the texture while it lives.
  GlSurface(GlDevice* device, GlTexture* parent, int level);
  ~GlSurface() override;
  void DropGl() override;
  Pool GetPool() const override { return m_Parent ? m_Parent->GetPool() : m_Pool; }
  SurfaceDesc GetDesc() const override;
  Result LockRect(LockedRect* out, uint32_t flags) override;
  Result UnlockRect() override;

  SurfaceKind m_Kind;
  Format m_Format;
  int m_Width, m_Height;
  GLuint m_Renderbuffer = 0;
  GlTexture* m_Parent = nullptr;
  int m_Level = 0;
  std::vector<uint8_t> m_Memory;
};

// An effect's program; values set on it are sent only when they differ from the last.
class GlProgram final : public Program, public GlResource {
 public:
  GlProgram(GlDevice* device, GLuint id);
  ~GlProgram() override;
  void DropGl() override;
  Pool GetPool() const override { return m_Pool; }
  int GetUniform(const char* name) override;
  Result SetUniform(int location, UniformType type, int count, const void* data) override;
  GLuint Id() const { return m_Id; }
  // The viewport uniform, when it differs from what the program has.
  void SetViewport(const float viewport[4]);

 private:
  struct Sent {
    int location;
    UniformType type;
    std::vector<uint8_t> bytes;
  };
  GLuint m_Id;
  GLint m_ViewportLocation = -1;
  float m_Viewport[4] = {-1, -1, -1, -1};
  std::vector<Sent> m_Sent;
};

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
  GlStateCache& Cache() { return m_Cache; }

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
  Result SetMaterial(const Material& material) override;
  Result SetVertexShader(const void* shader) override { return SetShader(shader); }
  Result SetPixelShader(const void* shader) override { return SetShader(shader); }
  Result CreateProgram(const char* vertexSource, const char* pixelSource, Program** out, std::string* log) override;
  Result SetProgram(Program* program) override;
  Result PrepareFixedFunction(const FixedFunctionSetup& setup) override;
  DeviceCounters GetCounters() override;
  Result CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** out) override;
  Result CreateIndexBuffer(uint32_t bytes, uint32_t usage, Format format, Pool pool, IndexBuffer** out) override;
  Result SetStreamSource(int stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) override;
  Result SetIndices(IndexBuffer* buffer) override;
  Result SetFVF(uint32_t fvf) override;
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
  void ApplyRasterStates();
  void ApplyTextures();
  // Points the attributes at the stream; the answer is the vertex the stream's window starts at.
  GLint BindAttributes();
  Result SetShader(const void* shader) {
    if (shader) return kErrInvalidCall;
    m_UserProgram = nullptr;
    return kOk;
  }
  // GlUniforms.cpp: the fixed-function program of the states and its values.
  void Touch(UniformGroup group) { m_Values.serial[int(group)] = ++m_Serial; }
  void TouchAll();
  void UpdateWorld();
  void UpdateLights();
  void UpdateViewport();
  void UpdateStateValue(RS state);
  bool KeyState(RS state) const;
  void BuildKey(FixedFunctionKey* key, const uint32_t* states, const uint32_t (*tss)[int(TSS::Count)],
                const bool* textured, uint32_t fvf) const;
  FixedFunctionProgram* ProgramFor(const FixedFunctionKey& key);
  bool UseFixedFunction();

  SDL_Window* m_Window = nullptr;
  bool m_OwnWindow = false;
  SDL_GLContext m_Context = nullptr;
  PresentParams m_Params;
  GlStateCache m_Cache;
  FixedFunctionCache m_Programs;
  FixedFunctionValues m_Values = {};
  uint64_t m_Serial = 0;
  bool m_KeyDirty = true;
  FixedFunctionProgram* m_Current = nullptr;  // the program of the states, while m_KeyDirty is false
  bool m_ProgramFailed = false;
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
  Viewport m_Viewport = {};
  bool m_LightOn[kMaxLights] = {};
  GlVertexBuffer* m_Stream = nullptr;
  uint32_t m_StreamOffset = 0, m_Stride = 0;
  GlIndexBuffer* m_IndexBuffer = nullptr;
  uint32_t m_Fvf = 0;
  GlProgram* m_UserProgram = nullptr;
};

}  // namespace raster
