// A mesh for tests of the engine's callers: it keeps a MeshData record and does nothing else.
// A test's mesh derives from it and overrides only what it checks.
#pragma once
#include "MeshData.h"
#include "interfaces/gfx.h"

class NullMesh : public MeshClass {
 public:
  MeshData** GetData(MeshData** out) override { return &(*out = &data); }
  void AdaptVertexFormat() override {}
  void UpdateBounds() override {}
  void CreateShadowVolume(float, int, int) override {}
  void Invalidate() override {}
  void SetPosition(const VectorClass*) override {}
  void SetOrientation(const MatrixClass*) override {}
  void AddToSceneAt(const VectorClass*, const MatrixClass*) override {}
  void AddToSceneAtPosition(const VectorClass*) override {}
  void AddToScene() override {}
  int RenderAt(const VectorClass*, const MatrixClass*) override { return 0; }
  int RenderAtPosition(const VectorClass*) override { return 0; }
  int Render() override { return 0; }
  int DrawAt(const VectorClass*, const MatrixClass*) override { return 0; }
  int DrawAtPosition(const VectorClass*) override { return 0; }
  int Draw() override { return 0; }
  void SetBoundingSphere(const float*) override {}
  float GetRadius() override { return 0.0f; }
  float GetViewDepth() override { return 0.0f; }
  void Destroy(int) override {}

  MeshData data{};
};
