// ModelListClass: the engine's loaded models, their texture-set variants, every
// instance handed out, the shared materials and the numbered decal texture
// search. Materials are registered here once per distinct record: models whose
// materials differ only in texture ids share one.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "TextureSearch.h"
#include "common/MaterialClass.h"

class ModelInstanceClass;
class ModelNodeClass;
class TextureListClass;
namespace modelfile {
struct DecalRecord;
}

// Material flags of the model code.
constexpr uint32_t MAT_DECAL = 0x200;                 // ends with decal stages
constexpr uint32_t MAT_DECAL_MODULATE = 0x400;        // the last stage modulates the decals
constexpr uint32_t MAT_KEEP_SPECULAR = 0x10000000;    // texture sets leave its specular alone
constexpr uint32_t MAT_KEEP_REFLECTION = 0x20000000;  // texture sets leave its reflection alone

// The pass table of a material for a device of deviceStages simultaneous stages.
void modelBuildPasses(MaterialClass* m, int deviceStages);

class ModelListClass {
 public:
  ModelListClass();
  ~ModelListClass();
  ModelListClass(const ModelListClass&) = delete;
  ModelListClass& operator=(const ModelListClass&) = delete;

  // The model code reaches the running engine's list through this (null when stopped).
  static ModelListClass* Current();

  // Room for capacity loaded models; objectDetail and the device's stage count
  // steer registration; textures may be null (no colour textures then).
  void Setup(int capacity, int objectDetail, int deviceStages, TextureListClass* textures);
  // Destroys instances, variants, loaded models and materials, in that order.
  void Clear();

  // Index of the model loaded under the name (any case), from the cursor on; -1 none.
  int FindLoaded(const char* name);
  // The first empty slot, else appended; -1 when the array is full.
  int AddLoaded(ModelInstanceClass* model);
  ModelInstanceClass* Loaded(int index) const;
  int LoadedCapacity() const { return int(m_Loaded.size()); }
  // Destroys the loaded model and empties its slot.
  void Unload(int index);

  // A new instance of the loaded model (null for an empty index), listed.
  ModelInstanceClass* CreateInstance(int model);
  // With a texture set (falling back to set 0, then to the model itself) and a texture key.
  ModelInstanceClass* CreateInstanceEx(int model, int textureSet, const int16_t* textureKey);
  // Destroys an instance, unlisting it when it was listed.
  void ReleaseInstance(ModelInstanceClass* instance);
  int InstanceCount() const { return int(m_Instances.size()); }

  // The shared record equal to m (texture ids aside), after the detail rules.
  MaterialClass* Register(const MaterialClass& m);
  int MaterialCount() const { return int(m_Materials.size()); }
  // For nodes whose material index is outside the model's list.
  MaterialClass* DefaultMaterial();
  // gfxPrepareMaterial of the running engine.
  void Prepare(MaterialClass* m);
  // Only the device programs of a material that has nothing else to prepare.
  void PreparePrograms(const MaterialClass* m);

  // Prepares a copy of a loaded model with texture set `set`; null when the
  // set does not exist.
  ModelInstanceClass* PrepareVariant(ModelInstanceClass* model, int set);
  int VariantCount() const { return int(m_Variants.size()); }
  // One decal of a texture set onto node `node` of the model.
  void ApplyDecal(ModelInstanceClass* model, int node, const modelfile::DecalRecord& decal);
  // An instance node's decal stages from the instance's four texture numbers.
  void ResolveDecalTextures(ModelNodeClass* node, const int16_t* key);

  TextureSearchClass& Search() { return m_Search; }
  int ObjectDetail() const { return m_ObjectDetail; }

 private:
  struct Variant {
    int set;
    int model;
    ModelInstanceClass* copy;
  };
  void ColourTexture(MaterialClass& m);
  void DestroyModel(ModelInstanceClass* m);

  std::vector<ModelInstanceClass*> m_Loaded;
  size_t m_LoadedCursor = 0;
  std::list<Variant> m_Variants;
  std::list<std::unique_ptr<MaterialClass>> m_Materials;
  std::list<ModelInstanceClass*> m_Instances;
  TextureSearchClass m_Search;
  MaterialClass* m_Default = nullptr;
  int m_ObjectDetail = 2;
  int m_DeviceStages = 8;
  TextureListClass* m_Textures = nullptr;
};
