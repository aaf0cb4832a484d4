// The device layer: the subset of a Direct3D 9 device the renderer calls, with
// two implementations, OpenGL 3.3 core (GlDevice.h) and a recorder for tests of
// state sequences (RecordingDevice.h). Resources are counted: Release drops one
// reference and the last one frees the resource.
#pragma once
#include <cstdint>
#include <string>

#include "RasterTypes.h"

namespace raster {

class Resource {
 public:
  void AddRef() { ++m_Refs; }
  // Answers the references left; 0 means the object is gone.
  int Release();
  virtual Pool GetPool() const = 0;

 protected:
  virtual ~Resource() = default;

 private:
  int m_Refs = 1;
};

class VertexBuffer : public Resource {
 public:
  virtual uint32_t GetSize() const = 0;
  // bytes 0: to the end. kLockDiscard hands out memory whose old contents are gone.
  virtual Result Lock(uint32_t offset, uint32_t bytes, void** data, uint32_t flags) = 0;
  virtual Result Unlock() = 0;
};

class IndexBuffer : public Resource {
 public:
  virtual uint32_t GetSize() const = 0;
  virtual Result Lock(uint32_t offset, uint32_t bytes, void** data, uint32_t flags) = 0;
  virtual Result Unlock() = 0;
};

class Surface : public Resource {
 public:
  virtual SurfaceDesc GetDesc() const = 0;
  // Rows top first. Not for render targets or depth-stencil surfaces.
  virtual Result LockRect(LockedRect* out, uint32_t flags) = 0;
  virtual Result UnlockRect() = 0;
};

class Texture : public Resource {
 public:
  virtual int GetLevelCount() const = 0;
  virtual SurfaceDesc GetLevelDesc(int level) const = 0;
  // A new reference to the level's surface; null for a bad level.
  virtual Surface* GetSurfaceLevel(int level) = 0;
  virtual Result LockRect(int level, LockedRect* out, uint32_t flags) = 0;
  virtual Result UnlockRect(int level) = 0;
  // Managed textures only; the previous priority.
  virtual uint32_t SetPriority(uint32_t priority) = 0;
  virtual void PreLoad() = 0;
};

// A linked pair of GLSL programs (vertex and pixel) that an effect pass draws
// with; it stands for both of Direct3D's shaders. Not a default-pool resource.
enum class UniformType : int { Float, Float2, Float3, Float4, Int, Int2, Int3, Int4, Matrix3, Matrix4 };
class Program : public Resource {
 public:
  // -1 when the program does not use the uniform.
  virtual int GetUniform(const char* name) = 0;
  // count values of the type. Matrices go up as their row-vector bytes, so the
  // program multiplies M * v.
  virtual Result SetUniform(int location, UniformType type, int count, const void* data) = 0;
};

// A draw's fixed-function states as a material will set them, so that the
// program they need is built before the first draw that uses them. What is not
// named here (fog modes, shading, alpha function, the enabled lights) is taken
// from the device's current states.
struct FixedFunctionSetup {
  uint32_t fvf;
  bool lighting, specular, fog, alphaTest;
  int stages;  // stages set; the one after them is disabled
  struct Stage {
    uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    uint32_t texCoordIndex, transformFlags;
    bool textured;
  } stage[kMaxStages];
};

// What the device has built, for tests and measurements.
struct DeviceCounters {
  int fixedFunctionPrograms;  // built since the device was made
  int fixedFunctionHeld;      // in its cache now
};

class Device {
 public:
  virtual ~Device() = default;

  virtual Result GetDeviceCaps(Caps* out) = 0;
  // kOk; kErrDeviceLost while lost and not yet resettable; kErrDeviceNotReset when
  // Reset may be called.
  virtual Result TestCooperativeLevel() = 0;
  // Fails while any default-pool resource is still alive.
  virtual Result Reset(PresentParams* params) = 0;
  virtual void ShowCursor(bool show) = 0;
  // Test hook: the device behaves as lost from now until Reset (OpenGL never loses it).
  virtual void SimulateLoss() = 0;

  virtual Result BeginScene() = 0;
  virtual Result EndScene() = 0;
  // window null: the device's own.
  virtual Result Present(void* window) = 0;
  // Limited to the viewport, whatever the write masks say.
  virtual Result Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) = 0;
  virtual Result SetViewport(const Viewport& viewport) = 0;
  virtual Viewport GetViewport() = 0;

  virtual Result SetRenderState(RS state, uint32_t value) = 0;
  virtual uint32_t GetRenderState(RS state) = 0;
  virtual Result SetTextureStageState(int stage, TSS state, uint32_t value) = 0;
  virtual Result SetSamplerState(int stage, SAMP state, uint32_t value) = 0;
  virtual Result SetTexture(int stage, Texture* texture) = 0;
  virtual Result SetTransform(TS state, const Matrix& matrix) = 0;
  virtual Result SetLight(int index, const Light& light) = 0;
  virtual Result LightEnable(int index, bool enable) = 0;
  virtual Result SetMaterial(const Material& material) = 0;
  // Only null: back to the fixed-function pipeline (any program is dropped).
  virtual Result SetVertexShader(const void* shader) = 0;
  virtual Result SetPixelShader(const void* shader) = 0;
  // GLSL 3.30 sources whose gl_Position is Direct3D's clip space (depth 0..w,
  // y up, pixel centres on the integers); the layer converts it. *log gets the
  // compiler's and linker's words.
  virtual Result CreateProgram(const char* vertexSource, const char* pixelSource, Program** out,
                               std::string* log) = 0;
  // Draws go through the program instead of the fixed-function pipeline; null ends that.
  virtual Result SetProgram(Program* program) = 0;
  // Builds ahead what the setup will draw with; the device's states do not change.
  virtual Result PrepareFixedFunction(const FixedFunctionSetup& setup) = 0;
  virtual DeviceCounters GetCounters() = 0;

  virtual Result CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** out) = 0;
  virtual Result CreateIndexBuffer(uint32_t bytes, uint32_t usage, Format format, Pool pool, IndexBuffer** out) = 0;
  virtual Result SetStreamSource(int stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) = 0;
  virtual Result SetIndices(IndexBuffer* buffer) = 0;
  virtual Result SetFVF(uint32_t fvf) = 0;
  virtual Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t count) = 0;
  virtual Result DrawIndexedPrimitive(PrimitiveType type, int baseVertex, uint32_t minIndex, uint32_t vertices,
                                      uint32_t startIndex, uint32_t count) = 0;

  // levels 0: the whole chain down to 1 x 1.
  virtual Result CreateTexture(int width, int height, int levels, uint32_t usage, Format format, Pool pool,
                               Texture** out) = 0;
  virtual Result CreateDepthStencilSurface(int width, int height, Format format, int samples, bool discard,
                                           Surface** out) = 0;
  virtual Result CreateOffscreenPlainSurface(int width, int height, Format format, Pool pool, Surface** out) = 0;
  // New references.
  virtual Result GetRenderTarget(int index, Surface** out) = 0;
  virtual Result GetDepthStencilSurface(Surface** out) = 0;
  // Sets the viewport to the whole new target.
  virtual Result SetRenderTarget(int index, Surface* surface) = 0;
  virtual Result SetDepthStencilSurface(Surface* surface) = 0;
  // The last presented picture into an A8R8G8B8 system-memory surface of the back buffer's size.
  virtual Result GetFrontBufferData(Surface* destination) = 0;
};

// The device maker, one per process as Direct3D's object was.
class System {
 public:
  virtual ~System() = default;
  virtual int GetAdapterCount() = 0;
  virtual Result GetAdapterDisplayMode(int adapter, DisplayMode* out) = 0;
  virtual Result GetDeviceCaps(int adapter, Caps* out) = 0;
  virtual Result CheckDeviceFormat(int adapter, Format adapterFormat, uint32_t usage, ResourceType type,
                                   Format format) = 0;
  virtual Result CheckMultiSampleType(int adapter, Format format, bool windowed, int samples) = 0;
  // params may be changed to what the device really got.
  virtual Result CreateDevice(int adapter, void* focusWindow, PresentParams* params, Device** out) = 0;
};

}  // namespace raster
