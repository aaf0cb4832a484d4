// The engine's user meshes behind the MeshClass interface of interfaces/gfx.h:
// a mesh record the caller fills, and a camera-relative position and
// orientation it is queued, rendered or drawn at.
#pragma once
#include "interfaces/gfx.h"

class UserMeshClass final : public MeshClass {
 public:
  MeshData** GetData(MeshData** out) override;
  void AdaptVertexFormat() override;
  void UpdateBounds() override;
  void CreateShadowVolume(float length, int followsChanges, int mirror) override;
  void Invalidate() override;
  void SetPosition(const VectorClass* position) override;
  void SetOrientation(const MatrixClass* orientation) override;
  void AddToSceneAt(const VectorClass* position, const MatrixClass* orientation) override;
  void AddToSceneAtPosition(const VectorClass* position) override;
  void AddToScene() override;
  int RenderAt(const VectorClass* position, const MatrixClass* orientation) override;
  int RenderAtPosition(const VectorClass* position) override;
  int Render() override;
  int DrawAt(const VectorClass* position, const MatrixClass* orientation) override;
  int DrawAtPosition(const VectorClass* position) override;
  int Draw() override;
  void SetBoundingSphere(const float* sphere) override;
  float GetRadius() override;
  float GetViewDepth() override;
  void Destroy(int flags) override;

  // Null when memory runs out, or for a count beyond the record's 16 bits.
  static UserMeshClass* Create(int vertexCount, int indexCount, int vertexFormat);

 private:
  UserMeshClass();
  ~UserMeshClass() override = default;
  int HandIn();

  MeshData m_Data;
  VectorClass m_Position;
  MatrixClass m_Orientation;
};
