// ModelNodeClass: one node of a model's tree. It carries one mesh record per
// level of detail, its transform relative to the parent and the camera-relative
// world transform the transform walk leaves in it. A loaded model's nodes own
// their vertex, index and shadow data; an instance's nodes share them with the
// node they were copied from (their source) and own only the copies they make.
#pragma once
#include <cstdint>
#include <vector>

#include "AnimationTrackClass.h"
#include "common/BoundingBoxClass.h"
#include "common/BoundingSphereClass.h"
#include "common/MatrixClass.h"
#include "common/MeshData.h"
#include "common/VectorClass.h"

class MaterialClass;

// Node flags.
constexpr uint32_t NODE_VISIBLE = 0x1;
constexpr uint32_t NODE_KEPT = 0x2;  // drawn also while draw-all is off
constexpr uint32_t NODE_IDENTITY = 0x4;
constexpr uint32_t NODE_NO_SHADOW = 0x8;
constexpr uint32_t NODE_SHADOW_REDRAW = 0x20;
constexpr uint32_t NODE_HAS_SHADOW_MESH = 0x40;
constexpr uint32_t NODE_SHADOW_KEPT = 0x80;  // casts without being drawn while draw-all is off
constexpr uint32_t NODE_OWNS_LEVEL0_COPY = 0x10000;
constexpr uint32_t NODE_OWNS_VERTICES = 0x20000;
constexpr uint32_t NODE_OWNS_INDICES = 0x40000;
constexpr uint32_t NODE_OWNS_SHADOW = 0x80000;
constexpr uint32_t NODE_DAMAGE_BUILT = 0x100000;
constexpr uint32_t NODE_DESTROYED_BUILT = 0x200000;
constexpr uint32_t NODE_BOUND_FOR_MORPHING = 0x400000;
constexpr uint32_t NODE_OWNS_NAME = 0x1000000;

constexpr int NODE_DECAL_SLOTS = 5;

// The mesh's sphere (as MeshClass::UpdateBounds) re-centred on the node origin:
// radius = |centre| + radius. A cleared sphere for a mesh without vertices.
void modelMeshSphereAtOrigin(MeshData* mesh);
// True when m is exactly the identity.
bool modelIsIdentity(const MatrixClass& m);
// The rows of local expressed in the axes of parent.
MatrixClass modelCompose(const MatrixClass& local, const MatrixClass& parent);
// Turned about the matrix's own right, forward and up axes.
MatrixClass modelRotateAboutX(const MatrixClass& m, float angle);
MatrixClass modelRotateAboutY(const MatrixClass& m, float angle);
MatrixClass modelRotateAboutZ(const MatrixClass& m, float angle);

class ModelNodeClass final : public AnimationNodeInterface {
 public:
  // All mesh slots empty, identity orientation.
  explicit ModelNodeClass(int levels);
  // Frees what the node owns (not its children or siblings).
  ~ModelNodeClass();
  ModelNodeClass(const ModelNodeClass&) = delete;
  ModelNodeClass& operator=(const ModelNodeClass&) = delete;

  // An instance's copy of source: shares meshes, names and materials.
  static ModelNodeClass* CopyOf(ModelNodeClass* source);

  // AnimationNodeInterface.
  void SetAnimationOrientation(const MatrixClass* m) override;
  void SetAnimationPosition(const VectorClass* p) override;
  MeshData* GetLevel0Mesh() override;
  int IsMorphable() override;
  int IsBoundForMorphing() override { return (flags & NODE_BOUND_FOR_MORPHING) != 0; }
  void MarkMeshChanged() override;
  void BindForMorphing() override;

  MeshData* Mesh(int level) { return level >= 0 && level < int(meshes.size()) ? &meshes[size_t(level)] : nullptr; }
  int LevelCount() const { return int(meshes.size()); }
  // Own copies of the vertex arrays of levels 0 .. last (those not owned yet).
  bool CopyVertices(int last);
  bool OwnsVertexCopy(int level) const { return (ownedCopies >> level) & 1u; }
  bool OwnsShadow(int level) const { return (flags & NODE_OWNS_SHADOW) || ((ownedShadows >> level) & 1u); }
  // Levels below the shadow level limit that cast get the silhouette buffers of
  // a changing shadow; an instance first takes its own copies of the records.
  void PrepareShadowVolumes();
  // The material of levels 0 .. last (all when last < 0), with their vertex formats fitted.
  void AssignMaterial(MaterialClass* m, int last = -1);
  // Orientation with the identity flag recomputed.
  void SetOrientation(const MatrixClass& m);
  const MatrixClass& BaseOrientation() const { return source ? source->orientation : orientation; }
  const VectorClass& BasePosition() const { return source ? source->position : position; }

  char* name = nullptr;
  int index = 0;
  int materialIndex = -1;
  uint32_t flags = NODE_IDENTITY;
  int16_t decalStages[NODE_DECAL_SLOTS];
  int16_t decalLevels[NODE_DECAL_SLOTS];
  VectorClass position{0, 0, 0};
  MatrixClass orientation = MatrixClass::Identity();
  VectorClass worldPosition{0, 0, 0};
  MatrixClass worldOrientation = MatrixClass::Identity();
  ModelNodeClass* next = nullptr;
  ModelNodeClass* child = nullptr;
  ModelNodeClass* source = nullptr;
  BoundingSphereClass sphere{};
  MaterialClass* material = nullptr;
  int16_t damagedState = 0, destroyedState = 0;
  MeshData* damageMesh = nullptr;
  MeshData* destroyedMesh = nullptr;
  int16_t decalLevelLimit = 0;
  int16_t shadowLevelLimit = 0;
  std::vector<MeshData> meshes;
  uint32_t ownedCopies = 0;  // bit per level: a vertex copy this node made
  uint32_t ownedShadows = 0;  // bit per level: a shadow record this node made or copied
};
