// A graphics engine that records what the terrain asks of it: user meshes with their arrays,
// where each was queued or drawn, the materials registered, and one camera whose position the
// test sets.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "NullCamera.h"
#include "MaterialClass.h"
#include "NullFakes.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tertest {

// Stands in for a mesh by owning real arrays, so the code under test writes its vertices and
// indices as usual and a test can read them back. The draw calls all end in Render, which logs to
// rendered, and the scene calls log to queued. Matrices are ignored; only positions are kept.
class FakeMesh final : public MeshClass {
 public:
  // The record points into the two vectors, so they must keep their size for the mesh's whole
  // life. The vertices are ColorVertex whatever format is passed, and the record's counts are
  // 16-bit, so both counts must stay within 32767.
  FakeMesh(int vertexCount, int indexCount, int format) : vertices(size_t(vertexCount)), indices(size_t(indexCount)) {
    data.kind = MESH_KIND_INDEXED;
    data.vertexFormat = int16_t(format);
    data.vertexCount = int16_t(vertexCount);
    data.indexCount = int16_t(indexCount);
    data.vertices = vertices.data();
    data.indices = indices.data();
    // Three indices make a triangle: a full 64 x 64 cell grid without skirts has 24576 indices,
    // hence 8192 primitives.
    data.primitiveCount = int16_t(indexCount / 3);
  }
  // Hands out the live record, not a copy, so whatever the caller writes through it is what Vertex
  // later reads.
  MeshData** GetData(MeshData** out) override {
    if (out) *out = &data;
    return out;
  }
  void AdaptVertexFormat() override {}
  void UpdateBounds() override { ++boundsUpdates; }
  void CreateShadowVolume(float, int, int) override {}
  void Invalidate() override {}
  void SetPosition(const VectorClass* p) override { position = *p; }
  void SetOrientation(const MatrixClass*) override {}
  void AddToSceneAt(const VectorClass* p, const MatrixClass*) override { AddToSceneAtPosition(p); }
  // The position is stored as well as logged, so a later plain AddToScene or Render repeats at the
  // same place.
  void AddToSceneAtPosition(const VectorClass* p) override {
    position = *p;
    queued.push_back(*p);
  }
  void AddToScene() override { queued.push_back(position); }
  int RenderAt(const VectorClass* p, const MatrixClass*) override { return RenderAtPosition(p); }
  int RenderAtPosition(const VectorClass* p) override {
    position = *p;
    return Render();
  }
  int Render() override {
    rendered.push_back(position);
    return 1;
  }
  int DrawAt(const VectorClass* p, const MatrixClass*) override { return RenderAtPosition(p); }
  int DrawAtPosition(const VectorClass* p) override { return RenderAtPosition(p); }
  int Draw() override { return Render(); }
  void SetBoundingSphere(const float*) override {}
  float GetRadius() override { return 0; }
  float GetViewDepth() override { return 0; }
  void Destroy(int) override {}

  const ColorVertex& Vertex(int k) const { return static_cast<const ColorVertex*>(data.vertices)[k]; }

  MeshData data{};
  std::vector<ColorVertex> vertices;
  std::vector<uint16_t> indices;
  VectorClass position{0, 0, 0};
  std::vector<VectorClass> queued, rendered;
  int boundsUpdates = 0;
};

// The position is what the scene passes read; the map reads the viewport and a top-down,
// north-up projection of metresPerPixel centred on the eye.
class FakeCamera final : public NullCamera {
 public:
  PositionClass eye{0, 0, 0};
  float metresPerPixel = 100;
  CameraParams viewport = Viewport();
  void GetParams(CameraParams** out) override { *out = &viewport; }
  static CameraParams Viewport() {
    CameraParams p{};
    p.kind = CAMERA_ORTHOGRAPHIC;
    p.right = 639;
    p.bottom = 479;
    return p;
  }
  // Screen x and y go to the result's x and z, with depth below the eye in its y. At 100 metres
  // per pixel, a point 1000 m east and 500 m north of the eye lands at x 330, z 235.
  VectorClass* ProjectWorldPoint(VectorClass* out, const PositionClass* p) override {
    *out = VectorClass(float(320 + (p->x - eye.x) / metresPerPixel), float(eye.z - p->z),
                       float(240 - (p->y - eye.y) / metresPerPixel));
    return out;
  }
  void SetPosition(const PositionClass* p) override { eye = *p; }
  void SetOrientation(const MatrixClass*) override {}
  PositionClass* GetPosition(PositionClass* out) override {
    *out = eye;
    return out;
  }
  void GetOrientation(MatrixClass*) override {}
  VectorClass* GetViewDirection(VectorClass* out) override { return out; }
};

class FakeGraphics final : public NullGFX {
 public:
  GraphicsSettings settings{};
  FakeCamera camera;
  bool hasCamera = true;
  // Compared with made, which never shrinks, so releasing a mesh does not earn another: with 3
  // here the fourth request fails even if all three were released.
  int meshesToMake = 1 << 30;  // gfxCreateMesh answers null once this many were made
  // Held by pointer so that mesh addresses survive the vector's growth; live and the callers keep
  // plain pointers to them.
  std::vector<std::unique_ptr<FakeMesh>> made;  // every mesh made, released or not
  std::vector<FakeMesh*> live;
  std::vector<const MaterialClass*> registered;
  std::vector<std::string> texturesLoaded;
  std::vector<int> texturesReleased;

  MeshClass* gfxCreateMesh(int vertexCount, int indexCount, int format) override {
    if (int(made.size()) >= meshesToMake) return nullptr;
    made.push_back(std::make_unique<FakeMesh>(vertexCount, indexCount, format));
    live.push_back(made.back().get());
    return made.back().get();
  }
  // Only drops the mesh from live and nulls the caller's pointer. The object stays in made, so its
  // logs can still be read after release.
  void gfxReleaseMesh(MeshClass** mesh) override {
    if (!mesh) return;
    for (size_t k = 0; k < live.size(); ++k)
      if (live[k] == *mesh) live.erase(live.begin() + long(k));
    *mesh = nullptr;
  }
  void gfxGetSettings(GraphicsSettings* out) override { *out = settings; }
  CameraClass* gfxGetCurrentCamera() override { return hasCamera ? &camera : nullptr; }
  void gfxRegisterMaterial(MaterialClass* material) override {
    registered.push_back(material);
    // Ids count registrations, from 1. A material that already has an id keeps it but is logged
    // again, so registering A twice and then B gives them 1 and 3.
    if (material->m_RendererId == -1) material->m_RendererId = int(registered.size());
  }
  int gfxLoadTexture(const char* name, int, int, int) override {
    texturesLoaded.push_back(name);
    // The first handle is 101. Releases leave texturesLoaded alone, so no handle is reused, and
    // loading the same name twice gives two handles.
    return 100 + int(texturesLoaded.size());
  }
  int gfxReleaseTexture(int texture) override {
    texturesReleased.push_back(texture);
    return 0;
  }
  struct Image {
    float x, y, w, h;
    int texture;
  };
  std::vector<Image> images;
  void gfxDrawImage(float x, float y, float w, float h, int texture, int) override {
    images.push_back({x, y, w, h, texture});
  }

  // The meshes of the given vertex count still alive, in the order made.
  std::vector<FakeMesh*> Live(int vertexCount) const {
    std::vector<FakeMesh*> out;
    for (FakeMesh* m : live)
      if (m->data.vertexCount == vertexCount) out.push_back(m);
    return out;
  }
};

}  // namespace tertest

#pragma GCC diagnostic pop
