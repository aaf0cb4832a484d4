// The effects a rasterizer has loaded: an effect id is its place in the list,
// valid until the device is released. Each effect keeps the bindings of its
// parameters to engine values.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "EffectBindings.h"
#include "FxEffect.h"
#include "MaterialClass.h"

class RasterizerClass;

// A material's effect id lives in the texture id of stage 8, whose name bytes
// hold the effect's name (so such a material has at most seven stages).
inline int effectIdOf(const MaterialClass& m) { return m.m_Stages[MATERIAL_MAX_STAGES - 1].m_TextureId; }

class EffectClass {
 public:
  // Reads and binds the effect file; failures are reported and leave it empty.
  void Load(RasterizerClass* rasterizer, const char* path);
  raster::FxEffect* Fx() const { return m_Fx.get(); }
  const std::string& Path() const { return m_Path; }
  void ApplyPerUse();
  void ApplyPerDraw(const MaterialClass* material);

 private:
  void BindParameter(RasterizerClass* rasterizer, raster::FxHandle handle, const raster::FxParameterDesc& desc);
  void BindValue(raster::FxHandle handle, const char* name);

  std::string m_Path;
  std::unique_ptr<raster::FxEffect> m_Fx;
  std::vector<std::unique_ptr<EffectBindingClass>> m_PerUse, m_PerDraw;
};

class EffectListClass {
 public:
  // Room for capacity effects (the list grows), and the parameter block reset.
  void Reset(int capacity, RasterizerClass* rasterizer);
  // Effect id; -1 for an empty name or an effect that does not load. A path
  // loaded before (without regard to case) gives its id again.
  int Load(const char* file);
  // Null for an id out of range; otherwise its per-use bindings are applied.
  EffectClass* Get(int id);
  void BeginDraw(EffectClass* effect, const MaterialClass* material) { effect->ApplyPerDraw(material); }
  void OnLostDevice();
  void OnResetDevice();
  void ReleaseAll();
  int Count() const { return int(m_Effects.size()); }
  int ShadowVolumeEffect() const { return m_ShadowVolumeEffect; }
  void SetShadowVolumeEffect(int id) { m_ShadowVolumeEffect = id; }

 private:
  RasterizerClass* m_Rasterizer = nullptr;
  std::vector<std::unique_ptr<EffectClass>> m_Effects;
  size_t m_Cursor = 0;
  int m_ShadowVolumeEffect = -1;
};
