// The recording implementation of the device layer: every call becomes one line
// of text, resources are plain memory, nothing is drawn. Tests read the lines to
// check state sequences.
#pragma once
#include <string>
#include <vector>

#include "RasterDevice.h"

namespace raster {

class RecordingDevice;

// Makes recording devices; each device it makes records into the same log.
class RecordingSystem final : public System {
 public:
  int GetAdapterCount() override { return 1; }
  Result GetAdapterDisplayMode(int adapter, DisplayMode* out) override;
  Result GetDeviceCaps(int adapter, Caps* out) override;
  Result CheckDeviceFormat(int adapter, Format adapterFormat, uint32_t usage, ResourceType type, Format format) override;
  Result CheckMultiSampleType(int adapter, Format format, bool windowed, int samples) override;
  Result CreateDevice(int adapter, void* focusWindow, PresentParams* params, Device** out) override;

  // What the tests set up before a device is made.
  DisplayMode displayMode = {1024, 768, 60, Format::X8R8G8B8};
  Caps caps = {kRasterFogVertex | kRasterFogRange, kTexOpModulate,
               kFilterMinLinear | kFilterMagLinear | kFilterMipLinear, 8, 8, 2048, 2048, 8, 4, kStencilCapsTwoSided};
  bool dxt1 = false;
  bool d24s8 = true;
  bool renderTargets = true;
  int failCreateDeviceCalls = 0;  // the next n CreateDevice calls fail

  std::vector<std::string> log;
  RecordingDevice* lastDevice = nullptr;
};

class RecordingDevice final : public Device {
 public:
  explicit RecordingDevice(RecordingSystem* system, const PresentParams& params) : m_System(system), m_Params(params) {}
  ~RecordingDevice() override;

  Result GetDeviceCaps(Caps* out) override;
  Result TestCooperativeLevel() override;
  Result Reset(PresentParams* params) override;
  void ShowCursor(bool show) override;
  void SimulateLoss() override;
  Result BeginScene() override;
  Result EndScene() override;
  Result Present(void* window) override;
  Result Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override;
  Result SetViewport(const Viewport& viewport) override;
  Viewport GetViewport() override { return m_Viewport; }
  Result SetRenderState(RS state, uint32_t value) override;
  uint32_t GetRenderState(RS state) override;
  Result SetTextureStageState(int stage, TSS state, uint32_t value) override;
  Result SetSamplerState(int stage, SAMP state, uint32_t value) override;
  Result SetTexture(int stage, Texture* texture) override;
  Result SetTransform(TS state, const Matrix& matrix) override;
  Result SetLight(int index, const Light& light) override;
  Result LightEnable(int index, bool enable) override;
  Result SetMaterial(const Material& material) override;
  Result SetVertexShader(const void* shader) override;
  Result SetPixelShader(const void* shader) override;
  // Programs "compile" unless a source is empty or holds "#error"; their uniforms
  // are the names the sources declare.
  Result CreateProgram(const char* vertexSource, const char* pixelSource, Program** out, std::string* log) override;
  Result SetProgram(Program* program) override;
  // Builds nothing and records nothing: the state sequences stay the draws' own.
  Result PrepareFixedFunction(const FixedFunctionSetup&) override { return kOk; }
  DeviceCounters GetCounters() override { return {}; }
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

  void Log(const std::string& line) { m_System->log.push_back(line); }
  int DefaultPoolLive() const { return m_DefaultPoolLive; }
  void Count(Pool pool, int delta) {
    if (pool == Pool::Default) m_DefaultPoolLive += delta;
  }
  const PresentParams& Params() const { return m_Params; }

  // Test hooks.
  int failCreateTextureCalls = 0;  // the next n CreateTexture calls fail
  int lostPolls = 0;               // TestCooperativeLevel answers lost this often before not-reset

 private:
  RecordingSystem* m_System;
  PresentParams m_Params;
  Viewport m_Viewport = {};
  uint32_t m_RS[int(RS::Count)] = {};
  bool m_Lost = false;
  int m_DefaultPoolLive = 0;
  Surface* m_BackBuffer = nullptr;
  Surface* m_AutoDepth = nullptr;
  Surface* m_Target = nullptr;
  Surface* m_Depth = nullptr;

  friend class RecordingSystem;
};

}  // namespace raster
