// A rasterizer that records what the mesh renderer and the shadow volumes ask of
// it: draws with their material, transform and pass, light changes, and every
// volume operation with copies of its indices and positions.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "Rasterizer.h"

struct RecordedDraw {
  MaterialClass* material;
  const void* vertices;
  VectorClass position;
  MatrixClass orientation;
  int shadowPass;
  int indexCount;
};

struct RecordedVolume {
  std::string op;
  int vertexCount;
  std::vector<int16_t> indices;
  std::vector<float> vertices;  // copied: the buffers are reused
  VectorClass position;
  MatrixClass orientation;
};

class RecordingRasterizer final : public RasterizerInterface {
 public:
  explicit RecordingRasterizer(const RasterizerContext& c) : context(c) {}

  std::vector<std::string> calls;
  std::vector<RecordedDraw> draws;
  std::vector<RecordedVolume> volumes;
  std::vector<const LightData*> directional, local;
  int shadowVert = 0;
  VectorClass shadowExtrusion{0, 0, 0};
  int hasStencil = 1;
  int shadowEffect = 0;
  RasterizerContext context;

  void Forget() {
    calls.clear();
    draws.clear();
    volumes.clear();
  }
  int CountCalls(const std::string& name) const {
    int n = 0;
    for (const std::string& c : calls) n += c == name;
    return n;
  }

  void Destroy(int flags) override {
    if (flags & 1) delete this;
  }
  int CreateDevice(WindowHandle) override { return 1; }
  void ReleaseDevice() override {}
  int GetAdapterCount() override { return 1; }
  void ChangeMode(const GraphicsSettings*) override {}
  int32_t SetViewport(const int*) override { return 0; }
  int BeginScene(WindowHandle) override { return 1; }
  void EndScene() override {}
  int32_t Present() override { return 0; }
  int IsDeviceReady() override { return 1; }
  int RestoreDevice() override { return 1; }
  void InvalidateDevice() override {}
  int32_t Clear(const ColorRGBA*, float) override { return 0; }
  int32_t ClearColor(const ColorRGBA*) override { return 0; }
  void ClearDepth(float) override { calls.push_back("ClearDepth"); }
  void ClearStencil(int) override {}
  void SetAntialias(int) override {}
  void SetFadeLevel(int) override {}
  void SetFadeColor(const ColorRGBA*) override {}
  void SetFogEnable(int) override {}
  int32_t SetFogColor(const ColorRGBA*) override { return 0; }
  void SetFogRange(float, float) override {}
  void SetAmbientColor(const ColorRGBA*) override {}
  void ClearLights() override {
    calls.push_back("ClearLights");
    directional.clear();
    local.clear();
  }
  void ClearLocalLights() override {
    calls.push_back("ClearLocalLights");
    local.clear();
  }
  void SetDirectionalLights(const LightData* const* lights, int count) override {
    calls.push_back(*context.shadowPass ? "SetDirectionalLights(dimmed)" : "SetDirectionalLights");
    directional.assign(lights, lights + count);
  }
  void AddLocalLights(const LightData* const* lights, int count) override {
    calls.push_back("AddLocalLights");
    local.assign(lights, lights + count);
  }
  int32_t SetCamera(const CameraView*) override { return 0; }
  void SetWorldTransform(const VectorClass* p, const MatrixClass* m) override {
    position = *p;
    orientation = *m;
  }
  void SetMaterial(MaterialClass* m) override {
    material = m;
    if (!m) calls.push_back("SetMaterial(null)");
  }
  MaterialClass* RegisterMaterial(MaterialClass* m) override { return m; }
  void DrawIndexedPrimitives(int, int, const void* vertices, int, const int16_t*, int indexCount) override {
    calls.push_back("Draw");
    draws.push_back({material, vertices, position, orientation, *context.shadowPass, indexCount});
  }
  void DrawPrimitives(int, int, const void*, int, const int16_t*, int) override {}
  int GetPrimitiveCount() override { return 0; }
  void SetMaxTextureSize(int) override {}
  int GetMaxTextureSize() override { return 0; }
  int ResetTextureSlot(int) override { return 1; }
  int RegisterTexture(int, ImageClass*, int) override { return 1; }
  void UnregisterTexture(int) override {}
  void SetTexturePriority(int, int, int) override {}
  int TakeScreenShot(const char*) override { return 1; }
  int CreateFont(const TextStyleClass*) override { return -1; }
  void SetFont(int) override {}
  void SetTextColor(const ColorRGBA*) override {}
  void BeginText() override {}
  void EndText() override {}
  void DrawText(const char*, float, float, int, int) override {}
  void GetTextExtent(const char*, int*, int*) override {}
  int GetMaxTextureDimension() override { return 2048; }
  int GetMaxTextureStages() override { return 8; }
  void SetReflectionTextures(int, int, const int*) override {}
  int CreateRenderTarget(int, int, int, int) override { return 1; }
  void SetRenderTarget(int) override {}
  void SetShadowDarkness(const ColorRGBA*) override {}
  void BeginShadowVolumes(int useEffect) override {
    calls.push_back(useEffect ? "BeginShadowVolumes(1)" : "BeginShadowVolumes(0)");
  }
  void EndShadowVolumes() override { calls.push_back("EndShadowVolumes"); }
  void DrawShadowVolumeEffect(const void* v, int n, const int16_t* i, int c) override {
    Volume("DrawShadowVolumeEffect", v, n, 4, i, c);
  }
  void DrawShadowVolumeEffectZFail(const void* v, int n, const int16_t* i, int c) override {
    Volume("DrawShadowVolumeEffectZFail", v, n, 4, i, c);
  }
  void DrawShadowCountEffect(int n, const int16_t* i, int c) override {
    Volume("DrawShadowCountEffect", nullptr, n, 0, i, c);
  }
  void DrawShadowVolume(const void* v, int n, const int16_t* i, int c) override {
    Volume("DrawShadowVolume", v, n, 3, i, c);
  }
  void DrawShadowVolumeZFail(const void* v, int n, const int16_t* i, int c) override {
    Volume("DrawShadowVolumeZFail", v, n, 3, i, c);
  }
  void DrawShadowCount(int n, const int16_t* i, int c) override { Volume("DrawShadowCount", nullptr, n, 0, i, c); }
  void BeginShadowedPass() override { calls.push_back("BeginShadowedPass"); }
  void EndShadowedPass() override { calls.push_back("EndShadowedPass"); }
  void Reserved64() override {}
  int HasStencilBuffer() override { return hasStencil; }
  int Reserved66() override { return 0; }
  int CanRenderToTexture() override { return 1; }
  int GetTextureCompression() override { return 0; }
  void SetTextureCompression(int) override {}
  void SetStencilTest(int) override {}
  int LoadEffect(const char*) override { return -1; }
  void SetEffectTime(float, int) override {}
  void SetWindVelocity(const VectorClass*) override {}
  void SetShadowVolumeParams(int vertexValue, const VectorClass* extrusion) override {
    shadowVert = vertexValue;
    shadowExtrusion = *extrusion;
  }
  void SetEffectShaders(int) override {}
  int LoadShadowVolumeEffect(const char*) override { return shadowEffect; }

 private:
  void Volume(const char* op, const void* v, int n, int floats, const int16_t* i, int c) {
    calls.push_back(op);
    RecordedVolume r{op, n, std::vector<int16_t>(i, i + c), {}, position, orientation};
    if (v) r.vertices.assign(static_cast<const float*>(v), static_cast<const float*>(v) + n * floats);
    volumes.push_back(std::move(r));
  }
  MaterialClass* material = nullptr;
  VectorClass position{0, 0, 0};
  MatrixClass orientation = MatrixClass::Identity();
};
