// ModelInstanceClass: the engine's ModelClass. A loaded model (gfxLoadModel)
// owns its nodes' meshes, its sequences' tracks and its texts; an instance
// (gfxCreateModelInstance) shares them and owns its node tree, transforms, node
// states and animation positions. The loaded model must outlive its instances.
#pragma once
#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "AnimationSequenceClass.h"
#include "ModelNode.h"
#include "interfaces/gfx.h"

namespace modelfile {
struct ModelFileData;
}
class ModelListClass;

// Model flags.
constexpr uint32_t MODEL_TRANSFORMS_DIRTY = 0x1;
constexpr uint32_t MODEL_BOUNDS_DIRTY = 0x2;
constexpr uint32_t MODEL_MIP_MAPS = 0x4;
constexpr uint32_t MODEL_DRAW_ALL = 0x8;
constexpr uint32_t MODEL_CASTS_SHADOW = 0x10;
constexpr uint32_t MODEL_OWNS_TEXTS = 0x20;
constexpr uint32_t MODEL_SHADOW_ONLY = 0x80;
constexpr uint32_t MODEL_CAMERA_INSIDE = 0x100;
constexpr uint32_t MODEL_ANIMATED = 0x10000;

constexpr int MODEL_MAX_LEVELS = 8;

struct ModelTexts {
  std::string name, directory, iniPath, damagedPostFix, destroyedPostFix;
};

// An entry of the LOD file's hierarchy block.
struct ModelHierarchyEntry {
  uint16_t reserved;
  int16_t parent, sibling, child;
};

class ModelInstanceClass final : public ModelClass {
 public:
  ModelInstanceClass();

  // Reads the model's files (name may carry a folder and an extension;
  // altLodName replaces the level sections) and registers its materials in
  // the list. 1, or 0 after the loader's messages.
  int Load(const char* name, const char* altLodName, int mipMaps, ModelListClass& list);
  // Builds the model from records already read (Load's second half).
  int Build(modelfile::ModelFileData& data, ModelListClass& list);
  // An instance of a loaded model or of a texture-set variant; textureKey
  // (four numbers, one per decal level) may be null.
  // Without a list nothing is prepared (texture-set variants).
  static ModelInstanceClass* MakeInstance(ModelInstanceClass* parent, const int16_t* textureKey, ModelListClass* list);
  // A copy of a loaded model for a texture set: every node owns vertex copies
  // of every level. The materials are the caller's to change.
  static ModelInstanceClass* MakeVariant(ModelInstanceClass* parent);

  // ModelClass, in the interface's order.
  void SetPosition(const VectorClass* position) override;
  void SetOrientation(const MatrixClass* orientation) override;
  int GetWorldPosition(PositionClass* out) override;
  void GetOrientation(MatrixClass* out) override;
  void GetBoundingBox(BoundingBoxClass* out) override;
  void GetBoundingSphere(BoundingSphereClass* out) override;
  int FindNode(const char* name) override;
  int IsNodeVisible(int node) override;
  void SetNodeVisible(int node, int visible) override;
  void SetNodeTreeState(int node, int state) override;
  void GetNodeOffset(int node, VectorClass* out) override;
  void GetNodeWorldPosition(int node, PositionClass* out) override;
  void GetNodeWorldOrientation(int node, MatrixClass* out) override;
  void GetNodePosition(int node, VectorClass* out) override;
  void GetNodeOrientation(int node, MatrixClass* out) override;
  void SetNodePosition(int node, const VectorClass* position) override;
  void SetNodeOrientation(int node, const MatrixClass* orientation) override;
  void SetNodeRotation(int node, const MatrixClass* rotation) override;
  void SetNodePitch(int node, float angle) override;
  void SetNodeHeading(int node, float angle) override;
  void SetNodeRoll(int node, float angle) override;
  void SetNodeDisplacement(int node, const VectorClass* offset) override;
  void ApplyDamagedTexture(int node) override;
  void SetNodeDamagedState(int node, int16_t state) override;
  void ApplyDestroyedTexture(int node) override;
  void SetNodeDestroyedState(int node, int16_t state) override;
  void GetNodeBoundingBox(int node, BoundingBoxClass* out) override;
  void GetNodeBoundingSphere(int node, BoundingSphereClass* out) override;
  int GetAnimationCount() override;
  int GetLastAnimation() override;
  int HasAnimation(int sequence) override;
  void SetAnimationPosition(int sequence, float position) override;
  void SetTransformDirty(int dirty) override;
  void SetDrawAllNodes(int all) override;
  void ResetNodeStates() override;
  void AddToSceneWithTransform(const VectorClass* position, const MatrixClass* orientation, int outOfView) override;
  void AddToSceneAt(const VectorClass* position) override;
  void AddToScene() override;
  void RenderAt(const VectorClass* position, const MatrixClass* orientation) override;
  void RenderAtPosition(const VectorClass* position) override;
  void Render() override;
  void UpdateTransforms() override;
  int GetNodeCount() override;
  ModelClass* DetachNode(int node) override;
  MaterialClass* GetNodeMaterial(int node) override;
  int GetMaterialCount() override;
  MaterialClass* GetMaterial(int i) override;
  int IsVisibleAtDistance(float squaredDistance) override;
  void SetCastShadow(int cast) override;
  CollisionMeshClass* CreateNodeList() override;
  ModelClass* GetParentModel() override;
  void SetNodeTextureOffset(int node, const float* uv) override;
  void PrepareShadowVolumes() override;
  void SetShadowRedrawMark(int16_t mark) override;
  float GetRadius() override;
  float GetViewDepth() override;
  void Destroy(int flags) override;

  // The level choice made before queueing (public for the tests).
  void ChooseLevel();
  // The scene list's draw of a queued model.
  void DrawQueued() { Draw(); }

  ModelNodeClass* Node(int i) const { return i >= 0 && i < int(nodes.size()) ? nodes[size_t(i)] : nullptr; }
  const ModelTexts& Texts() const { return *texts; }
  ModelInstanceClass* Parent() const { return parent; }

  ModelInstanceClass* parent = this;
  std::shared_ptr<ModelTexts> texts;
  VectorClass position{0, 0, 0};
  MatrixClass orientation = MatrixClass::Identity();
  uint32_t flags = MODEL_DRAW_ALL;
  int16_t levelCount = 0, currentLevel = -1;
  float switchValues[MODEL_MAX_LEVELS] = {};
  float shadowRange = 0;
  int16_t shadowThisFrame = 0;
  ModelNodeClass* root = nullptr;
  BoundingSphereClass sphere{};
  std::vector<ModelHierarchyEntry> hierarchy;
  std::vector<MaterialClass*> materials;
  std::vector<ModelNodeClass*> nodes;
  std::array<AnimationSequenceClass*, ANIMATION_SEQUENCE_COUNT> sequences{};
  // Where the model list keeps an instance, for removal without a search.
  std::list<ModelInstanceClass*>::iterator listEntry;
  bool listed = false;

 private:
  ~ModelInstanceClass() override;
  void LinkNodes();
  void BindSequences();
  void Draw();
  void Queue(int outOfView);
  void Move(const VectorClass& to);
  void UpdateSphere();
  void BuildSpecialMesh(int node, bool destroyed);
  size_t m_FindCursor = 0;
};
