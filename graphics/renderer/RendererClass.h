// RendererClass: the graphics engine's one object, both GFX and MLT. It owns the
// start and stop order, the frame state rules, the per-scene bookkeeping, the
// coordinate conventions of the 2-D operations and the device list; everything
// that touches the device goes to the current rasterizer.
#pragma once
#include <vector>

#include "MeshRenderer.h"
#include "ModelList.h"
#include "PrimitiveBatch.h"
#include "PtrArray.h"
#include "Rasterizer.h"
#include "TextureList.h"
#include "TextureSearch.h"
#include "interfaces/gfx.h"
#include "interfaces/mlt.h"

// Makes a rasterizer for a device; tests hand in a recording one. Null restores
// the real one.
using RasterizerFactory = RasterizerInterface* (*)(const RasterizerContext& context);
void rendererSetRasterizerFactory(RasterizerFactory factory);

// The module-wide state beside the object.
struct RendererState {
  GraphicsSettings settings = {};
  RendererOptions options = {};
  class RendererClass* current = nullptr;
  RasterizerInterface* rasterizer = nullptr;
  CameraClass* camera = nullptr;
  int inScene = 0;
  int shadowEnable = 0;
  int shadowPass = 0;
  int reverseCulling = 0;
  float lodFactor = 1.0f;
  float referenceFov = 45.0f, referenceWidth = 640.0f;
  uint16_t fpuControl = 0;  // the x87 control word found at load
};
extern RendererState g_Renderer;

// Called by InitDLL: keeps the x87 control word found now.
void rendererSaveFpuControl();

class RendererClass final : public GFXInterface, public MLTInterface {
 public:
  RendererClass();
  ~RendererClass();
  // InitDLL's reset of the frame state.
  void ResetFrameState();

  // GFX, in the interface's order.
  int gfxInitialize(const GraphicsSettings* settings, const RendererOptions* options) override;
  void gfxGetSettings(GraphicsSettings* out) override;
  void gfxSetActive(int active) override;
  void gfxShutdown() override;
  void gfxClearTexturePaths() override;
  void gfxAddTexturePath(const char* directory) override;
  void gfxAddModelFolder(const char* folder) override;
  int gfxLoadNameMap(const char* file) override;
  TiledImageClass* gfxLoadImage(const char* name) override;
  void gfxReleaseImage(TiledImageClass** image) override;
  int gfxLoadModel(const char* name, const char* folder, int flags) override;
  void gfxUnloadModel(int model) override;
  int gfxFindModelNode(int model, const char* node) override;
  ModelClass* gfxGetModel(int model) override;
  ModelClass* gfxCreateModelInstanceEx(int model, int textureSet, const int16_t* textureKey) override;
  ModelClass* gfxCreateModelInstance(int model) override;
  void gfxReleaseModelInstance(ModelClass** instance) override;
  MeshClass* gfxCreateMesh(int vertexCount, int indexCount, int vertexFormat) override;
  void gfxReleaseMesh(MeshClass** mesh) override;
  LightClass* gfxCreateLight(int type) override;
  void gfxReleaseLight(LightClass** light) override;
  CameraClass* gfxCreateCamera(int kind) override;
  void gfxReleaseCamera(CameraClass** camera) override;
  SceneEnvironment* gfxSetCurrentCamera(CameraClass* camera) override;
  CameraClass* gfxGetCurrentCamera() override;
  int gfxGetMaxTextureSize() override;
  int gfxGetMaxTextureStages() override;
  void gfxSetMaxTextureSize(int size) override;
  void gfxSetTextureCompression(int enable) override;
  int gfxLoadTexture(const char* name, int discardImage, int mipOption, int applySizeLimit) override;
  int gfxCreateTextureFromImage(ImageClass* image, int mipOption) override;
  int gfxCreateTexture(int size, int depth, int mipOption) override;
  int gfxReleaseTexture(int texture) override;
  void gfxReleaseAllTextures() override;
  void gfxSetTexturePriority(int texture, int priority, int preload) override;
  int gfxGetTextureDepth(int texture) override;
  void gfxGetTextureSize(int texture, int* width, int* height) override;
  int gfxLockTexture(int texture, void** bits) override;
  void gfxUnlockTexture(int texture, void** bits) override;
  int gfxPackTextureColor(int texture, int colour) override;
  uint32_t gfxUnpackTextureColor(int texture, int pixel) override;
  int gfxReadMaterial(MaterialClass* material, IniFileClass* ini, const char* section, int allowShader) override;
  int gfxPrepareMaterial(MaterialClass* material) override;
  void gfxRegisterMaterial(MaterialClass* material) override;
  void gfxSetReflectionTextures(int level, int count, const int* textures) override;
  int gfxCreateRenderTarget(int width, int height, int depth) override;
  int gfxSetRenderTarget(int texture) override;
  int gfxBeginPrimitives(int mode) override;
  void gfxFlushPrimitives() override;
  MaterialClass* gfxSetPrimitiveMaterial(MaterialClass* material) override;
  MaterialClass* gfxSetPrimitiveTexture(int texture, int tile, int filter) override;
  void gfxSetPrimitive3D(int enable) override;
  MaterialClass* gfxSetPrimitiveAlphaBlend(int enable) override;
  int gfxAddLineVertex(const LineVertex* vertex) override;
  int gfxAddVertex(const ColorVertex* vertex) override;
  int gfxAddLineVertices(int count, const LineVertex* vertices) override;
  int gfxAddVertices(int count, const ColorVertex* vertices) override;
  int gfxAddQuads(int count, const ColorVertex* vertices) override;
  int gfxSetViewport(const int* rectangle) override;
  void gfxDrawLine3D(const VectorClass* a, const VectorClass* b, const ColorRGBA* colour) override;
  void gfxDrawLine(const float* a, const float* b, const ColorRGBA* colour) override;
  void gfxDrawLinePixels(const int* a, const int* b, const ColorRGBA* colour) override;
  void gfxDrawRect(const float* a, const float* b, const ColorRGBA* colour) override;
  void gfxDrawRectPixels(const int* a, const int* b, const ColorRGBA* colour) override;
  void gfxFillRect(const float* a, const float* b, const ColorRGBA* colour) override;
  void gfxFillRectPixels(const int* a, const int* b, const ColorRGBA* colour) override;
  void gfxDrawImageAlpha(float x, float y, float w, float h, int texture, float alpha, int filter) override;
  void gfxDrawImageAlphaPixels(int x, int y, int w, int h, int texture, float alpha, int filter) override;
  void gfxDrawImage(float x, float y, float w, float h, int texture, int filter) override;
  void gfxDrawImagePixels(int x, int y, int w, int h, int texture, int filter) override;
  void gfxDrawRotatedImageAlpha(float x, float y, float w, float h, int texture, float alpha, float angle) override;
  void gfxDrawRotatedImageAlphaPixels(int x, int y, int w, int h, int texture, float alpha, float angle) override;
  void gfxDrawRotatedImage(float x, float y, float w, float h, int texture, float angle) override;
  void gfxDrawRotatedImagePixels(int x, int y, int w, int h, int texture, float angle) override;
  void gfxSetLightingEnable(int enable) override;
  void gfxSetAmbientColor(const VectorClass* rgb) override;
  void gfxSetBackgroundColor(const VectorClass* rgb) override;
  void gfxSetFogEnable(int enable) override;
  void gfxSetFogColor(const VectorClass* rgb) override;
  void gfxSetFogRange(float start, float end) override;
  void gfxSetShadowEnable(int enable) override;
  void gfxSetShadowDarkness(float light) override;
  void gfxSetReverseCulling(int enable) override;
  int gfxGetShadowEnable() override;
  void gfxNop84(int a, int b) override;
  int gfxGetMeshCount() override;
  int gfxGetPrimitiveCount() override;
  int gfxTakeScreenShot(const char* file) override;
  int gfxClearScreen(const ColorRGBA* colour) override;
  void gfxSetAntialias(int enable) override;
  void gfxSetFadeLevel(int percent) override;
  void gfxSetFadeColor(const ColorRGBA* colour) override;
  void gfxClearBackground() override;
  void gfxClearDepth() override;
  void gfxClearStencil() override;
  void gfxBeginScene() override;
  void gfxEndScene() override;
  int gfxPresent() override;
  void gfxRestoreFpuControl() override;
  void gfxClearSceneLists() override;
  void gfxBeginRender(int immediate) override;
  int gfxEndRender() override;
  void gfxRenderScene() override;
  void gfxNop103() override;
  void gfxApplyLights() override;
  void gfxClearLights() override;
  int gfxCreateFont(const TextStyleClass* style) override;
  void gfxSetFont(int font) override;
  void gfxSetTextColor(const ColorRGBA* colour) override;
  void gfxBeginText() override;
  void gfxEndText() override;
  void gfxDrawText(const char* text, float x, float y, int ignored, int flags) override;
  void gfxDrawTextPixels(const char* text, int x, int y, int ignored, int flags) override;
  void gfxGetTextExtent(const char* text, float* w, float* h) override;
  void gfxGetTextExtentPixels(const char* text, int* w, int* h) override;
  void gfxSetPresentWindow(WindowHandle window) override;
  void gfxSetEffectTime(float now, int frame) override;
  void gfxSetWindVelocity(const VectorClass* velocity) override;
  void gfxSetEffectShaders(int enable) override;

  // MLT.
  int mltGetAdapterCount() override;
  int mltCreateDevice(WindowHandle window, const GraphicsSettings* settings) override;
  int mltGetCurrentDevice() override;
  int mltSelectDevice(int deviceId) override;

  // The scene lists as the frame fills them, for tests.
  PtrArrayClass& SceneMeshListA() { return m_MeshListA; }
  PtrArrayClass& SceneMeshListB() { return m_MeshListB; }
  PtrArrayClass& SceneModelList() { return m_ModelList; }
  int GetDeviceCount() const { return int(m_Devices.size()); }
  const SceneEnvironment& DefaultEnvironment() const { return m_DefaultEnvironment; }
  // The scene environment gfxBeginRender reads: the current camera's or the default.
  const SceneEnvironment& CurrentEnvironment() const { return *m_Environment; }
  // The primitive batch; the texture list answers its texture questions.
  PrimitiveBatchClass& Batch() { return m_Batch; }

  // User meshes and lights of this frame. A queued mesh goes to list A or B and
  // raises that list's largest radius; 0 when the list is full (dropped).
  int QueueSceneMesh(MeshClass* mesh, int listA, float radius);
  // A model for this frame's scene; 0 when the list is full (dropped, and told once a frame).
  int QueueSceneModel(class ModelInstanceClass* model);
  // A copy of the light into the frame light block; 0 when the block is full.
  int AddFrameLight(const LightData* light);
  int GetFrameLightCount() const { return m_FrameLightCount; }
  const LightData* GetFrameLight(int i) const {
    return i >= 0 && i < m_FrameLightCount ? &m_LightBlock[size_t(i)] : nullptr;
  }
  float GetLargestRadiusA() const { return m_LargestRadiusA; }
  float GetLargestRadiusB() const { return m_LargestRadiusB; }

 private:
  struct DeviceRecord {
    GraphicsSettings settings;
    RasterizerInterface* rasterizer;
  };
  RasterizerInterface* MakeRasterizer();
  void DestroyRasterizer(RasterizerInterface* r);
  void FreeSceneLists();
  void RenderQueued(float fromA, float toA, float fromB, float toB);
  void RegrowList(PtrArrayClass& list, int* highWater, int room);
  void ToPixels(const float* fraction, int* pixel) const;

  MeshRendererClass m_MeshRenderer;
  PtrArrayClass m_ModelList;
  PtrArrayClass m_MeshListA, m_MeshListB;
  int m_FrameLightCount = 0;
  int m_LightCapacity = 0;
  std::vector<LightData> m_LightBlock;
  SceneEnvironment m_DefaultEnvironment = {};
  SceneEnvironment* m_Environment = &m_DefaultEnvironment;
  int m_MaxMeshesPerScene = 0, m_MaxModelsPerScene = 0;
  bool m_ModelListFullTold = false;  // this frame
  float m_LargestRadiusA = 0, m_LargestRadiusB = 0;
  WindowHandle m_PresentWindow = nullptr;
  std::vector<DeviceRecord> m_Devices;
  size_t m_DeviceCursor = 0;

  // Textures and their search paths (declared after the device list, which the
  // texture list still reaches while it is destroyed).
 public:
  TextureListClass& Textures() { return m_Textures; }
  // The decal texture search lives in the model list.
  TextureSearchClass& TextureSearch() { return m_Models.Search(); }
  ModelListClass& Models() { return m_Models; }

 private:
  std::vector<RasterizerInterface*> TextureDevices() const;
  TextureListClass m_Textures;
  // Models: destroyed before the textures their materials use.
  ModelListClass m_Models;
  // Primitive batch and 2-D drawing.
  PrimitiveBatchClass m_Batch;
  static bool BatchTextureLookup(int texture, bool* hasAlpha);
  void ToPixelsExact(float x, float y, float* px, float* py) const;
};
