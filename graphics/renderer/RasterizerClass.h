// RasterizerClass: the rasterizer on our device layer (platform/raster). One per
// display device; the renderer keeps the current one.
#pragma once
#include <cstdint>
#include <vector>

#include "GlyphFont.h"
#include "EffectListClass.h"
#include "RasterDevice.h"
#include "Rasterizer.h"

// Makes the process's device maker; tests swap in a recording one. Null restores
// the OpenGL one. Takes effect for the next first device.
using RasterSystemFactory = raster::System* (*)();
void rasterizerSetSystemFactory(RasterSystemFactory factory);

class RasterizerClass final : public RasterizerInterface {
 public:
  // Null when memory runs out ("...failed to allocate memory for D3D rasterizer!").
  static RasterizerClass* Create(const RasterizerContext& context);
  explicit RasterizerClass(const RasterizerContext& context);
  ~RasterizerClass() override;

  void Destroy(int flags) override;
  int CreateDevice(WindowHandle window) override;
  void ReleaseDevice() override;
  int GetAdapterCount() override;
  void ChangeMode(const GraphicsSettings*) override {}
  int32_t SetViewport(const int* rect) override;
  int BeginScene(WindowHandle presentWindow) override;
  void EndScene() override;
  int32_t Present() override;
  int IsDeviceReady() override { return m_Usable; }
  int RestoreDevice() override;
  void InvalidateDevice() override;
  int32_t Clear(const ColorRGBA* colour, float z) override;
  int32_t ClearColor(const ColorRGBA* colour) override;
  void ClearDepth(float z) override;
  void ClearStencil(int value) override;
  void SetAntialias(int enable) override;
  void SetFadeLevel(int percent) override;
  void SetFadeColor(const ColorRGBA* colour) override;
  void SetFogEnable(int enable) override { m_FogEnable = enable; }
  int32_t SetFogColor(const ColorRGBA* colour) override;
  void SetFogRange(float start, float end) override;
  void SetAmbientColor(const ColorRGBA* colour) override;
  void ClearLights() override;
  void ClearLocalLights() override;
  void SetDirectionalLights(const LightData* const* lights, int count) override;
  void AddLocalLights(const LightData* const* lights, int count) override;
  int32_t SetCamera(const CameraView* camera) override;
  void SetWorldTransform(const VectorClass* position, const MatrixClass* orientation) override;
  void SetMaterial(MaterialClass* material) override;
  MaterialClass* RegisterMaterial(MaterialClass* material) override;
  void DrawIndexedPrimitives(int kind, int primitives, const void* vertices, int vertexCount, const int16_t* indices,
                             int indexCount) override;
  void DrawPrimitives(int kind, int primitives, const void* vertices, int vertexCount, const int16_t* indices,
                      int indexCount) override;
  int GetPrimitiveCount() override { return m_PrimitiveCount; }
  void SetMaxTextureSize(int size) override { m_MaxTextureSize = size; }
  int GetMaxTextureSize() override { return m_MaxTextureSize; }
  int ResetTextureSlot(int id) override;
  int RegisterTexture(int id, ImageClass* image, int mipLevels) override;
  void UnregisterTexture(int id) override;
  void SetTexturePriority(int id, int priority, int preload) override;
  int TakeScreenShot(const char* file) override;
  int CreateFont(const TextStyleClass* style) override;
  void SetFont(int font) override;
  void SetTextColor(const ColorRGBA* colour) override;
  void BeginText() override;
  void EndText() override {}
  void DrawText(const char* text, float x, float y, int ignored, int flags) override;
  void GetTextExtent(const char* text, int* width, int* height) override;
  int GetMaxTextureDimension() override { return m_MaxTextureDimension; }
  int GetMaxTextureStages() override { return m_TextureStages; }
  void SetReflectionTextures(int level, int count, const int* ids) override;
  int CreateRenderTarget(int id, int width, int height, int depth) override;
  void SetRenderTarget(int id) override;
  void SetShadowDarkness(const ColorRGBA* colour) override;
  void BeginShadowVolumes(int useEffect) override;
  void EndShadowVolumes() override;
  void DrawShadowVolumeEffect(const void* vertices, int vertexCount, const int16_t* indices, int indexCount) override;
  void DrawShadowVolumeEffectZFail(const void* vertices, int vertexCount, const int16_t* indices,
                                   int indexCount) override;
  void DrawShadowCountEffect(int vertexCount, const int16_t* indices, int indexCount) override;
  void DrawShadowVolume(const void* vertices, int vertexCount, const int16_t* indices, int indexCount) override;
  void DrawShadowVolumeZFail(const void* vertices, int vertexCount, const int16_t* indices, int indexCount) override;
  void DrawShadowCount(int vertexCount, const int16_t* indices, int indexCount) override;
  void BeginShadowedPass() override;
  void EndShadowedPass() override;
  void Reserved64() override {}
  int HasStencilBuffer() override { return m_HasStencil; }
  int Reserved66() override { return 0; }
  int CanRenderToTexture() override { return m_RenderTargetsSupported; }
  int GetTextureCompression() override { return m_TextureCompression; }
  void SetTextureCompression(int enable) override { m_TextureCompression = enable; }
  void SetStencilTest(int ref) override;
  int LoadEffect(const char* file) override;
  void SetEffectTime(float now, int frame) override;
  void SetWindVelocity(const VectorClass* velocity) override;
  void SetShadowVolumeParams(int vertexValue, const VectorClass* extrusion) override;
  void SetEffectShaders(int enable) override { m_EffectShaders = enable; }
  int LoadShadowVolumeEffect(const char* file) override;

  // Builds ahead the device programs the material's passes draw with, for the
  // vertex kinds its stage count suggests; a prepared material's first draw
  // then does not wait for them.
  void PrepareMaterialPrograms(const MaterialClass* material);

  // For tests: the device, the fade state and the effect time as they stand.
  raster::Device* GetDevice() const { return m_Device; }
  float GetEffectTime() const { return m_EffectTime; }
  float GetShadowDarkness() const { return m_ShadowDarkness; }
  int GetRenderTargetRecordId(int index) const {
    return index >= 0 && index < int(m_RenderTargets.size()) ? m_RenderTargets[index].id : -2;
  }

 private:
  struct TextureSlot {
    raster::Texture* texture = nullptr;
    int16_t priority = -1;
    int16_t preloaded = 0;
  };
  struct RenderTargetRecord {
    int id, width, height, depth;
  };

  const GraphicsSettings& Settings() const { return *m_Context.settings; }
  bool ValidTextureId(int id) const { return id >= 0 && id < int(m_Slots.size()); }
  bool CheckDepthStencil(raster::Format adapterFormat, raster::Format* format);
  void DeriveCapabilities();
  void SetDefaultStates();
  int RestoreResources();
  void ReleaseResources();
  int CreateDynamicBuffers();
  void ClearCaches();
  void RebuildFade();
  void DrawFade();
  void EndMaterial();
  void EndEffect();
  void ApplyMaterial(MaterialClass* material);
  void ApplyMaterialStates(const MaterialClass* material);
  void ApplyPassStages(int pass);
  bool SetStageTexture(int stage, const MaterialClass* material, int materialStage);
  // The slot texture a material stage draws with, null when it has none.
  raster::Texture* StageTexture(const MaterialClass* material, int materialStage) const;
  void SetBlendWord(int word);
  void SetColorOp(int stage, int op);
  void SetAlphaOp(int stage, int op);
  void SetStream(raster::VertexBuffer* buffer, uint32_t stride, raster::IndexBuffer* indices, uint32_t fvf);
  bool CopyVertices(int kind, const void* vertices, int vertexCount, bool preTransformed);
  bool CopyIndices(const int16_t* indices, int indexCount, bool always);
  void DrawPasses(int kind, raster::PrimitiveType type, int vertexCount, int primitives, bool indexed,
                  int lastPassRule);
  int MakeRenderTargetTexture(int id, int width, int height);
  // Fonts.
  void EndFontBatches();
  // Draws the text collected so far and goes on collecting.
  void FlushFontBatches();
  void ForgetFontDraws(GlyphFontClass* font);
  void SetLightRecord(int index, const LightData* light, bool dimmed);

  RasterizerContext m_Context;
  raster::Device* m_Device = nullptr;
  bool m_HoldsSystem = false;  // one count of the shared device maker
  raster::PresentParams m_Params;
  raster::Caps m_Caps = {};
  raster::Surface* m_SavedBackBuffer = nullptr;
  raster::Surface* m_RenderTargetSurface = nullptr;
  raster::Surface* m_SavedDepthStencil = nullptr;
  raster::Surface* m_RenderTargetDepthStencil = nullptr;
  raster::Texture* m_CurrentRenderTargetTexture = nullptr;

  // Dynamic geometry: kinds 1..7, then the pre-transformed 1, 2 and 8 sets.
  raster::VertexBuffer* m_Buffers[10] = {};
  raster::IndexBuffer* m_IndexBuffer = nullptr;
  raster::VertexBuffer* m_FadeBuffer = nullptr;

  // Derived capabilities.
  int m_FogSupported = 0, m_RangeFogSupported = 0;
  int m_TextureStages = 1, m_StageClass = 0;
  int m_MaxTextureDimension = 0;
  int m_HasDepthBuffer = 0, m_HasStencil = 0;
  int m_Dxt1Supported = 0, m_RenderTargetsSupported = 0, m_BumpMapping = 0;
  int m_LightLimit = 8;
  uint32_t m_MagFilter = raster::texf::Point, m_MinFilter = raster::texf::Point, m_MipFilter = raster::texf::Point;

  // Per frame.
  int m_Usable = 0, m_InScene = 0;
  WindowHandle m_PresentWindow = nullptr;
  int m_PrimitiveCount = 0;
  int m_Antialias = 0;
  int m_FogEnable = 1;
  int m_DirectionalCount = 0, m_LightsOn = 0;
  int m_ReflectionLevel = -1;
  std::vector<int> m_ReflectionIds;
  int m_MaxTextureSize = 0;
  int m_TextureCompression = 0;
  int m_EffectShaders = 1;
  float m_EffectTime = 0;
  int m_EffectFrame = 0;

  // Draw caches.
  raster::VertexBuffer* m_StreamBuffer = nullptr;
  raster::IndexBuffer* m_StreamIndices = nullptr;
  uint32_t m_StreamFvf = 0;
  raster::Matrix m_World = {};
  bool m_WorldValid = false;
  // The copy-skip memory: the source and a copy of what was copied from it.
  const void* m_VertexSource = nullptr;
  int m_VertexSourceKind = 0;
  std::vector<uint8_t> m_VertexSourceBytes;
  const void* m_IndexSource = nullptr;
  std::vector<uint8_t> m_IndexSourceBytes;
  MaterialClass* m_Material = nullptr;
  int m_MaterialId = -1;
  const MaterialPassTable* m_PassTable = nullptr;
  int m_PassCount = 0;
  int m_CoordinateSets = 0;
  int m_CurrentEffect = -1;
  bool m_ShaderDirty = false;
  int m_NextMaterialId = 1;

  std::vector<TextureSlot> m_Slots;
  std::vector<GlyphFontClass*> m_Fonts;
  int m_CurrentFont = -1;
  uint32_t m_TextColour = 0xFFFFFFFF;
  std::vector<RenderTargetRecord> m_RenderTargets;

  ColorRGBA m_FadeColour = {0, 0, 0, 0};
  int m_FadeLevel = 100;
  int m_FadePending = 0;
  float m_ShadowDarkness = 0;

  // ---- effects and shadow volumes (RasterizerEffects.cpp) ----
 public:
  // The device texture of a slot; null for a bad id or an empty slot.
  raster::Texture* GetSlotTexture(int id) const { return ValidTextureId(id) ? m_Slots[size_t(id)].texture : nullptr; }
  raster::Texture* GetRenderTargetTexture() const { return m_CurrentRenderTargetTexture; }
  EffectListClass& GetEffectList() { return m_Effects; }
  int HasTwoSidedStencil() const { return m_TwoSidedStencil; }
  // Test hook: counts volumes as a device without two-sided stencil would.
  void UseSingleSidedStencil() { m_TwoSidedStencil = 0; }

 private:
  void SetEffectMaterial(MaterialClass* material);
  void RestoreShadowBuffer();
  void ReleaseShadowBuffer();
  void DepthPassOperations();
  void DepthFailOperations();
  bool CopyShadowVolume(const void* vertices, int vertexCount, int vertexBytes, const int16_t* indices, int indexCount);
  void DrawShadowTriangles(int vertexCount, int indexCount);
  // One volume draw: once with two-sided stencil, else twice with the cull mode
  // and one stencil operation changed in between.
  void DrawShadowTwice(bool effect, int vertexCount, int indexCount, uint32_t firstCull, raster::RS op);

  EffectListClass m_Effects;
  EffectClass* m_CurrentEffectObject = nullptr;
  raster::VertexBuffer* m_ShadowBuffer = nullptr;
  int m_TwoSidedStencil = 0;
  int m_DepthFailUsed = 0;
};

// The two conversions of float colours to 32-bit words. Components are clamped to
// 0..1 first. Opaque: 0xFF alpha, red and green rounded, blue truncated. Full:
// red, green and blue rounded, alpha truncated.
uint32_t rasterOpaqueColour(const ColorRGBA& colour);
uint32_t rasterFullColour(const float* rgba);
