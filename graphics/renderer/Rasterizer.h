// The rasterizer interface: the one seam between the renderer and the device.
// Everything above it (renderer, meshes, batches, fonts, models) hands it engine
// records and is tested against a recording mock of it; RasterizerClass turns
// them into device states and draws. Operations in slot order.
#pragma once
#include <cstdint>

#include "common/MaterialClass.h"
#include "common/MatrixClass.h"
#include "common/VectorClass.h"
#include "interfaces/gfx.h"

class MaterialClass;
class ImageClass;
class TextStyleClass;

// What the rasterizer needs of a camera: its orientation rows (right, forward,
// up), the projection parameters and the viewport (left, top, right, bottom,
// both inclusive). The camera classes fill it.
struct CameraView {
  MatrixClass orientation;
  float xScale, yScale;  // the projection's diagonal, in normalised units (not pixels)
  float nearDistance, farDistance;
  int perspective;  // 0: orthographic
  int viewport[4];
  VectorClass position;  // world position, for the effect parameters
};

// Vertex kinds of the draw operations.
enum RasterVertexKind : int {
  RVK_NORMAL_1 = 1,  // position, normal, 1 uv (32 bytes)
  RVK_NORMAL_2 = 2,  // position, normal, 2 uv (40 bytes)
  RVK_NORMAL_8 = 3,  // position, normal, 8 uv (88 bytes)
  RVK_COLOR_1 = 4,   // position, colour RGBA floats, 1 uv (36 bytes)
  RVK_COLOR_2 = 5,   // position, colour, 2 uv (44 bytes)
  RVK_COLOR_8 = 6,   // position, colour, 8 uv (92 bytes)
  RVK_LINE = 7,      // position, colour (28 bytes); indexed line lists only
};

class RasterizerInterface {
 public:
  virtual ~RasterizerInterface() = default;
  // Bit 0 deletes the object.
  virtual void Destroy(int flags) = 0;
  // window: the window handle of the window layer; 1 when the device works.
  virtual int CreateDevice(WindowHandle window) = 0;
  virtual void ReleaseDevice() = 0;
  // -1 without a device maker.
  virtual int GetAdapterCount() = 0;
  virtual void ChangeMode(const GraphicsSettings* settings) = 0;
  // left, top, right, bottom inclusive; null: the whole screen.
  virtual int32_t SetViewport(const int* rect) = 0;
  virtual int BeginScene(WindowHandle presentWindow) = 0;
  virtual void EndScene() = 0;
  virtual int32_t Present() = 0;
  virtual int IsDeviceReady() = 0;
  // Answers the usable flag.
  virtual int RestoreDevice() = 0;
  virtual void InvalidateDevice() = 0;
  virtual int32_t Clear(const ColorRGBA* colour, float z) = 0;
  virtual int32_t ClearColor(const ColorRGBA* colour) = 0;
  virtual void ClearDepth(float z) = 0;
  virtual void ClearStencil(int value) = 0;
  virtual void SetAntialias(int enable) = 0;
  virtual void SetFadeLevel(int percent) = 0;
  virtual void SetFadeColor(const ColorRGBA* colour) = 0;
  virtual void SetFogEnable(int enable) = 0;
  virtual int32_t SetFogColor(const ColorRGBA* colour) = 0;
  virtual void SetFogRange(float start, float end) = 0;
  virtual void SetAmbientColor(const ColorRGBA* colour) = 0;
  virtual void ClearLights() = 0;
  virtual void ClearLocalLights() = 0;
  virtual void SetDirectionalLights(const LightData* const* lights, int count) = 0;
  virtual void AddLocalLights(const LightData* const* lights, int count) = 0;
  virtual int32_t SetCamera(const CameraView* camera) = 0;
  // position relative to the camera.
  virtual void SetWorldTransform(const VectorClass* position, const MatrixClass* orientation) = 0;
  // Null ends the current material.
  virtual void SetMaterial(MaterialClass* material) = 0;
  virtual MaterialClass* RegisterMaterial(MaterialClass* material) = 0;
  virtual void DrawIndexedPrimitives(int kind, int primitives, const void* vertices, int vertexCount,
                                     const int16_t* indices, int indexCount) = 0;
  // Screen vertices: x pixels, (y unused), z as the pixel row.
  virtual void DrawPrimitives(int kind, int primitives, const void* vertices, int vertexCount,
                              const int16_t* indices, int indexCount) = 0;
  virtual int GetPrimitiveCount() = 0;
  virtual void SetMaxTextureSize(int size) = 0;
  virtual int GetMaxTextureSize() = 0;
  virtual int ResetTextureSlot(int id) = 0;
  virtual int RegisterTexture(int id, ImageClass* image, int mipLevels) = 0;
  virtual void UnregisterTexture(int id) = 0;
  virtual void SetTexturePriority(int id, int priority, int preload) = 0;
  // A 24-bit BMP of the front buffer; 1 on success.
  virtual int TakeScreenShot(const char* file) = 0;
  // Font id, -1 on failure.
  virtual int CreateFont(const TextStyleClass* style) = 0;
  virtual void SetFont(int font) = 0;
  virtual void SetTextColor(const ColorRGBA* colour) = 0;
  virtual void BeginText() = 0;
  virtual void EndText() = 0;
  virtual void DrawText(const char* text, float x, float y, int ignored, int flags) = 0;
  // The outputs stay untouched without a current font.
  virtual void GetTextExtent(const char* text, int* width, int* height) = 0;
  virtual int GetMaxTextureDimension() = 0;
  virtual int GetMaxTextureStages() = 0;
  virtual void SetReflectionTextures(int level, int count, const int* ids) = 0;
  virtual int CreateRenderTarget(int id, int width, int height, int depth) = 0;
  // -1 returns to the back buffer.
  virtual void SetRenderTarget(int id) = 0;
  virtual void SetShadowDarkness(const ColorRGBA* colour) = 0;
  virtual void BeginShadowVolumes(int useEffect) = 0;
  virtual void EndShadowVolumes() = 0;
  virtual void DrawShadowVolumeEffect(const void* vertices, int vertexCount, const int16_t* indices, int indexCount) = 0;
  virtual void DrawShadowVolumeEffectZFail(const void* vertices, int vertexCount, const int16_t* indices,
                                           int indexCount) = 0;
  virtual void DrawShadowCountEffect(int vertexCount, const int16_t* indices, int indexCount) = 0;
  virtual void DrawShadowVolume(const void* vertices, int vertexCount, const int16_t* indices, int indexCount) = 0;
  virtual void DrawShadowVolumeZFail(const void* vertices, int vertexCount, const int16_t* indices, int indexCount) = 0;
  virtual void DrawShadowCount(int vertexCount, const int16_t* indices, int indexCount) = 0;
  virtual void BeginShadowedPass() = 0;
  virtual void EndShadowedPass() = 0;
  virtual void Reserved64() = 0;
  virtual int HasStencilBuffer() = 0;
  virtual int Reserved66() = 0;
  virtual int CanRenderToTexture() = 0;
  virtual int GetTextureCompression() = 0;
  virtual void SetTextureCompression(int enable) = 0;
  virtual void SetStencilTest(int ref) = 0;
  // Effect id, -1 on failure.
  virtual int LoadEffect(const char* file) = 0;
  // now: elapsed seconds.
  virtual void SetEffectTime(float now, int frame) = 0;
  virtual void SetWindVelocity(const VectorClass* velocity) = 0;
  virtual void SetShadowVolumeParams(int vertexValue, const VectorClass* extrusion) = 0;
  virtual void SetEffectShaders(int enable) = 0;
  virtual int LoadShadowVolumeEffect(const char* file) = 0;
};

// What the rasterizer reads of the renderer's module state; the renderer owns it.
struct RasterizerContext {
  GraphicsSettings* settings;  // written back in windowed mode
  const int* reverseCulling;
  const int* shadowPass;
  WindowHandle appWindow;
};
