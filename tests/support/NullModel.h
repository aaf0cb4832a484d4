// A model for tests of the engine's callers: it holds nothing, draws nothing, is visible at
// every distance and has no animations, nodes or materials. A test's model derives from it and
// overrides only what it checks.
#pragma once
#include "interfaces/gfx.h"

// Answers every ModelClass call with a fixed value or no action, and has no fields, so no call
// affects a later one. The answers agree with each other: the counts are 0, the searches find
// nothing and the lookups give null, so a caller that loops over nodes or materials by count does
// no work. What a setter is given is dropped, and a getter will not return it.
class NullModel : public ModelClass {
 public:
  void SetPosition(const VectorClass*) override {}
  void SetOrientation(const MatrixClass*) override {}
  // Returns 0 and leaves the position unwritten. The void getters below also leave their out
  // arguments alone, so a caller that goes on to use such a value must have set it beforehand.
  int GetWorldPosition(PositionClass*) override { return 0; }
  void GetOrientation(MatrixClass*) override {}
  void GetBoundingBox(BoundingBoxClass*) override {}
  void GetBoundingSphere(BoundingSphereClass*) override {}
  // -1 rather than 0, because 0 could be taken for the index of a first node.
  int FindNode(const char*) override { return -1; }
  int IsNodeVisible(int) override { return 0; }
  void SetNodeVisible(int, int) override {}
  void SetNodeTreeState(int, int) override {}
  void GetNodeOffset(int, VectorClass*) override {}
  void GetNodeWorldPosition(int, PositionClass*) override {}
  void GetNodeWorldOrientation(int, MatrixClass*) override {}
  void GetNodePosition(int, VectorClass*) override {}
  void GetNodeOrientation(int, MatrixClass*) override {}
  void SetNodePosition(int, const VectorClass*) override {}
  void SetNodeOrientation(int, const MatrixClass*) override {}
  void SetNodeRotation(int, const MatrixClass*) override {}
  void SetNodePitch(int, float) override {}
  void SetNodeHeading(int, float) override {}
  void SetNodeRoll(int, float) override {}
  void SetNodeDisplacement(int, const VectorClass*) override {}
  void ApplyDamagedTexture(int) override {}
  void SetNodeDamagedState(int, int16_t) override {}
  void ApplyDestroyedTexture(int) override {}
  void SetNodeDestroyedState(int, int16_t) override {}
  void GetNodeBoundingBox(int, BoundingBoxClass*) override {}
  void GetNodeBoundingSphere(int, BoundingSphereClass*) override {}
  int GetAnimationCount() override { return 0; }
  // -1 again stands for none, in step with the animation count of 0.
  int GetLastAnimation() override { return -1; }
  int HasAnimation(int) override { return 0; }
  void SetAnimationPosition(int, float) override {}
  void SetTransformDirty(int) override {}
  void SetDrawAllNodes(int) override {}
  void ResetNodeStates() override {}
  void AddToSceneWithTransform(const VectorClass*, const MatrixClass*, int) override {}
  void AddToSceneAt(const VectorClass*) override {}
  void AddToScene() override {}
  void RenderAt(const VectorClass*, const MatrixClass*) override {}
  void RenderAtPosition(const VectorClass*) override {}
  void Render() override {}
  void UpdateTransforms() override {}
  int GetNodeCount() override { return 0; }
  ModelClass* DetachNode(int) override { return nullptr; }
  MaterialClass* GetNodeMaterial(int) override { return nullptr; }
  int GetMaterialCount() override { return 0; }
  MaterialClass* GetMaterial(int) override { return nullptr; }
  int IsVisibleAtDistance(float) override { return 1; }
  void SetCastShadow(int) override {}
  CollisionMeshClass* CreateNodeList() override { return nullptr; }
  // The model is its own parent, so a caller can use the result without meeting null; a loop that
  // climbs parents until null would not end here.
  ModelClass* GetParentModel() override { return this; }
  void SetNodeTextureOffset(int, const float*) override {}
  void PrepareShadowVolumes() override {}
  void SetShadowRedrawMark(int16_t) override {}
  float GetRadius() override { return 0; }
  float GetViewDepth() override { return 0; }
  // Frees nothing, so the object stays with whoever created it and may live on the stack or in a
  // fixture.
  void Destroy(int) override {}
};
