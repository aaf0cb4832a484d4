// A graphics engine that records what the sky hands it: meshes and where they are
// drawn, lights, textures by name, screen quads by material; and a camera with a
// plain perspective projection over a 640 x 480 viewport.
#pragma once
#include <cmath>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "NullCamera.h"
#include "NullFakes.h"
#include "MaterialClass.h"
#include "IniFile.h"

namespace skyfake {

// Stands in for the renderer, camera and random source, so sky code can run without drawing and a
// test can read back what it asked for. FakeGfx makes meshes and lights, owns them until it is
// destroyed, and logs textures, material reads and quads in call order. Each FakeMesh logs its own
// placements, with kind telling a direct draw from an addition to the scene. FakeCamera answers
// projection and visibility questions from its orientation and a few public switches, and FakeRnd
// repeats one sequence. The records are public fields that nothing here clears, so counts run on
// from frame to frame.
struct Placement {
  int kind;  // 0 drawn, 1 added to the scene
  VectorClass at;
};

class FakeMesh final : public MeshClass {
 public:
  // The data pointers in d aim into the two vectors, which must not be resized afterwards. A
  // copied mesh would still point at the source's buffers.
  FakeMesh(int vertices, int indices, int format) : m_Vertices(size_t(vertices)), m_Indices(size_t(indices)) {
    d = MeshData{};
    d.kind = MESH_KIND_INDEXED;
    d.vertexFormat = int16_t(format);
    d.vertexCount = int16_t(vertices);
    d.indexCount = int16_t(indices);
    d.vertices = m_Vertices.data();
    d.indices = m_Indices.data();
    d.primitiveCount = int16_t(indices / 3);
  }
  MeshData** GetData(MeshData** out) override {
    if (out) *out = &d;
    return out;
  }
  void AdaptVertexFormat() override {}
  // The sphere is centred on the bounding box and reaches its corners, so a box of 3 x 4 x 0 gets
  // radius 2.5. The inverted start values make the first vertex set both bounds.
  void UpdateBounds() override {
    ++bounds;
    VectorClass lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < d.vertexCount; ++i) {
      const float* p = m_Vertices[size_t(i)].position;
      lo = {std::min(lo.x, p[0]), std::min(lo.y, p[1]), std::min(lo.z, p[2])};
      hi = {std::max(hi.x, p[0]), std::max(hi.y, p[1]), std::max(hi.z, p[2])};
    }
    d.sphere.centre = (lo + hi) * 0.5f;
    d.sphere.radius = (hi - lo).Length() * 0.5f;
  }
  void CreateShadowVolume(float, int, int) override {}
  void Invalidate() override {}
  void SetPosition(const VectorClass*) override {}
  void SetOrientation(const MatrixClass*) override {}
  // Only the position is kept, the matrix is dropped, and p must not be null. The Render calls
  // below leave no record.
  void AddToSceneAt(const VectorClass* p, const MatrixClass*) override { placed.push_back({1, *p}); }
  void AddToSceneAtPosition(const VectorClass* p) override { placed.push_back({1, *p}); }
  void AddToScene() override {}
  int RenderAt(const VectorClass*, const MatrixClass*) override { return 1; }
  int RenderAtPosition(const VectorClass*) override { return 1; }
  int Render() override { return 1; }
  int DrawAt(const VectorClass* p, const MatrixClass*) override {
    placed.push_back({0, *p});
    return 1;
  }
  int DrawAtPosition(const VectorClass* p) override {
    placed.push_back({0, *p});
    return 1;
  }
  int Draw() override { return 1; }
  void SetBoundingSphere(const float* s) override {
    d.sphere.centre = {s[0], s[1], s[2]};
    d.sphere.radius = s[3];
  }
  float GetRadius() override { return d.sphere.radius; }
  float GetViewDepth() override { return 0.0f; }
  void Destroy(int) override {}

  ColorVertex* V() { return m_Vertices.data(); }
  // GetData hands out this struct's address, so what a caller writes there is what the mesh holds.
  MeshData d;
  std::vector<Placement> placed;
  int bounds = 0;

 private:
  std::vector<ColorVertex> m_Vertices;
  std::vector<uint16_t> m_Indices;
};

class FakeLight final : public LightClass {
 public:
  LightData** GetData(LightData** out) override {
    if (out) *out = &data;
    return out;
  }
  void SubmitAt(const VectorClass*, const MatrixClass*) override { ++submitted; }
  void SubmitAtPosition(const VectorClass*) override { ++submitted; }
  void Submit() override { ++submitted; }
  void Destroy(int) override {}
  LightData data{};
  int submitted = 0;
};

class FakeCamera final : public NullCamera {
 public:
  FakeCamera() {
    params = CameraParams{};
    params.left = 0;
    params.top = 0;
    params.right = 639;
    // The edges are inclusive pixel numbers, hence 639 and 479 for 640 x 480.
    params.bottom = 479;
    params.fov = 90.0f;
    params.aspect = 640.0f / 480.0f;
    for (int& o : octants) o = 1;
  }
  void GetViewSizeAt(float d, float* w, float* h) override { *w = *h = d; }
  int* GetClipRecord() override { return octants; }
  // 90 degrees across: 320 pixels per unit of x / depth.
  VectorClass* ProjectPoint(VectorClass* out, const VectorClass* p) override {
    // No camera position is subtracted, so p must already be relative to the eye. The result holds
    // the column in x, the depth in y and the row in z: 1 right, 2 ahead and 0.5 up gives (480, 2,
    // 160).
    float x = p->Dot(orientation.Right()), y = p->Dot(orientation.Forward()), z = p->Dot(orientation.Up());
    // A point beside or behind the eye has no usable 1 / depth. Its depth is still returned, so
    // IsOnScreenMargin can turn down a negative one.
    float e = y > 0 ? 1.0f / y : 1.0f;
    *out = {320.0f + e * x * 320.0f, y, 240.0f - e * z * 320.0f};
    return out;
  }
  float GetDepth(const VectorClass* p) override { return p->Dot(orientation.Forward()); }
  // Takes a point in ProjectPoint's layout. A margin of 10 accepts columns -10 to 649.
  int IsOnScreenMargin(const VectorClass* s, int m) override {
    return s->y >= 0 && s->x >= -m && s->x <= 639 + m && s->z >= -m && s->z <= 479 + m;
  }
  int IsOnScreen(const VectorClass* s) override { return IsOnScreenMargin(s, 0); }
  int IsSphereVisibleAt(const BoundingSphereClass*, const VectorClass*) override { return sphereVisible; }

  int octants[8];
  // One answer for every sphere; set it to 0 to have them all culled.
  int sphereVisible = 1;
};

struct QuadBatch {
  MaterialClass* material;
  std::vector<ColorVertex> vertices;
};

class FakeGfx final : public NullGFX {
 public:
  MeshClass* gfxCreateMesh(int v, int i, int f) override {
    // Held by unique_ptr so that pointers already handed out survive the vector's growth.
    meshes.push_back(std::make_unique<FakeMesh>(v, i, f));
    return meshes.back().get();
  }
  // Counts the release and clears the caller's pointer, but the mesh lives on in meshes for later
  // inspection.
  void gfxReleaseMesh(MeshClass** m) override {
    if (m && *m) ++meshesReleased;
    if (m) *m = nullptr;
  }
  LightClass* gfxCreateLight(int) override {
    lights.push_back(std::make_unique<FakeLight>());
    return lights.back().get();
  }
  void gfxReleaseLight(LightClass** l) override {
    if (l) *l = nullptr;
  }
  CameraClass* gfxGetCurrentCamera() override { return camera; }
  int gfxLoadTexture(const char* name, int, int, int) override {
    textures.emplace_back(name);
    // The id is the index in textures. Loading a name twice gives two ids, and a release removes
    // nothing, so ids stay valid.
    return int(textures.size()) - 1;
  }
  int gfxReleaseTexture(int) override {
    ++texturesReleased;
    return 0;
  }
  // The engine's reading and preparing, on this fake's texture list.
  int gfxReadMaterial(MaterialClass* m, IniFileClass* ini, const char* section, int allowShader) override {
    m->m_RendererId = -1;
    // Logged before the read, so failed reads appear too.
    materialReads.push_back({section ? section : "", allowShader});
    return iniReadMaterial(m, ini, section, allowShader) ? gfxPrepareMaterial(m) : 0;
  }
  int gfxPrepareMaterial(MaterialClass* m) override {
    m->m_RendererId = -1;
    for (int i = 0; i < MATERIAL_MAX_STAGES; ++i) {
      MaterialStage& s = m->m_Stages[i];
      if (i >= m->m_NumTextureStages)
        s.m_TextureId = -1;
      else if (s.m_TextureId == -1 && s.m_TextureName[0])
        s.m_TextureId = gfxLoadTexture(s.m_TextureName, 1, 1, 1);
    }
    return 1;
  }
  void gfxRegisterMaterial(MaterialClass* m) override {
    // Ids start at 1, and a material that has one keeps it until a read or prepare resets it to
    // -1.
    if (m->m_RendererId == -1) m->m_RendererId = ++registered;
  }
  MaterialClass* gfxSetPrimitiveMaterial(MaterialClass* m) override {
    material = m;
    return m;
  }
  int gfxBeginPrimitives(int) override {
    // The batch takes the material current at this moment; setting another later does not change
    // it.
    quads.push_back({material, {}});
    return 1;
  }
  int gfxAddQuads(int n, const ColorVertex* v) override {
    // Quads added without a begin still get a batch. Each quad is four vertices, and later calls
    // append to the same batch.
    if (quads.empty()) quads.push_back({material, {}});
    quads.back().vertices.insert(quads.back().vertices.end(), v, v + 4 * n);
    return 1;
  }
  void gfxSetReflectionTextures(int level, int, const int*) override { reflections.push_back(level); }

  int CountTextures(const std::string& name) const {
    int n = 0;
    for (const std::string& t : textures) n += t == name;
    return n;
  }

  // Not owned; it must be set before anything asks for the current camera.
  FakeCamera* camera = nullptr;
  std::vector<std::unique_ptr<FakeMesh>> meshes;
  std::vector<std::unique_ptr<FakeLight>> lights;
  std::vector<std::string> textures;
  std::vector<QuadBatch> quads;
  std::vector<int> reflections;
  std::vector<std::pair<std::string, int>> materialReads;  // section, shader keys allowed
  MaterialClass* material = nullptr;
  int meshesReleased = 0, texturesReleased = 0, registered = 0;
};

// A repeatable random source.
class FakeRnd final : public NullRND {
 public:
  float Next() {
    state = state * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result stays below 1.
    return float(state >> 8) / float(1u << 24);
  }
  float rndGetFloat(float x) override { return Next() * x; }
  // With n = 10 the result is 0 to 9. A count of zero or less gives 0 without advancing the
  // sequence.
  int rndGetInt(int n) override { return n > 0 ? int(Next() * float(n)) : 0; }
  uint32_t state = 12345;
};

// The cast is unchecked, so m must come from FakeGfx.
inline FakeMesh* Fake(MeshClass* m) { return static_cast<FakeMesh*>(m); }

}  // namespace skyfake
