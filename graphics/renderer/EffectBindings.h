// Bindings of effect parameters to engine values: applied when the effect is
// fetched for use (per use) or before each draw with the material drawn (per draw).
#pragma once
#include "EffectParameterBlock.h"
#include "FxEffect.h"

class MaterialClass;
class RasterizerClass;

class EffectBindingClass {
 public:
  explicit EffectBindingClass(raster::FxHandle parameter) : m_Handle(parameter) {}
  virtual ~EffectBindingClass() = default;
  // material null: none (shadow volumes, per-use bindings).
  virtual void Apply(raster::FxEffect* effect, const MaterialClass* material) = 0;

 protected:
  raster::FxHandle m_Handle;
};

// A value of the parameter block.
class EffectValueBinding final : public EffectBindingClass {
 public:
  EffectValueBinding(raster::FxHandle parameter, const EffectValueEntry* entry)
      : EffectBindingClass(parameter), m_Entry(entry) {}
  void Apply(raster::FxEffect* effect, const MaterialClass* material) override;
  bool PerDraw() const { return m_Entry->perDraw; }

 private:
  const EffectValueEntry* m_Entry;
};

// A texture file the effect names, loaded through the renderer's texture list.
class EffectResourceBinding final : public EffectBindingClass {
 public:
  EffectResourceBinding(raster::FxHandle parameter, RasterizerClass* rasterizer)
      : EffectBindingClass(parameter), m_Rasterizer(rasterizer) {}
  ~EffectResourceBinding() override;
  // true when the file gave a texture.
  bool Setup(const char* file);
  void Apply(raster::FxEffect* effect, const MaterialClass* material) override;

 private:
  RasterizerClass* m_Rasterizer;
  int m_TextureId = -1;
  raster::Texture* m_Texture = nullptr;
};

// The texture of material stage 0 or 1 of the material drawn.
class MaterialTextureBinding final : public EffectBindingClass {
 public:
  MaterialTextureBinding(raster::FxHandle parameter, RasterizerClass* rasterizer, int stage)
      : EffectBindingClass(parameter), m_Rasterizer(rasterizer), m_Stage(stage) {}
  void Apply(raster::FxEffect* effect, const MaterialClass* material) override;

 private:
  RasterizerClass* m_Rasterizer;
  int m_Stage;
};

// The texture of the render target being drawn into, when there is one.
class RenderTargetBinding final : public EffectBindingClass {
 public:
  RenderTargetBinding(raster::FxHandle parameter, RasterizerClass* rasterizer)
      : EffectBindingClass(parameter), m_Rasterizer(rasterizer) {}
  void Apply(raster::FxEffect* effect, const MaterialClass* material) override;

 private:
  RasterizerClass* m_Rasterizer;
};

// How resource bindings reach the texture list: by default the current
// renderer's gfxLoadTexture and gfxReleaseTexture; tests hand in their own.
struct EffectTextureHooks {
  int (*load)(const char* name);  // texture id, -1 when none
  void (*release)(int id);
};
void effectSetTextureHooks(const EffectTextureHooks* hooks);  // null: the renderer's
