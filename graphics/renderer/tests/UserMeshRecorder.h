// A rasterizer that records what user meshes and tiled pictures hand it: world
// transforms, materials, 3-D draws and screen quads, and the images of the
// textures registered. Everything else answers as a plain working device.
#pragma once
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "ImageFile.h"
#include "Rasterizer.h"
#include "RendererTestSupport.h"
#include "RendererClass.h"
#include "core/CoreServices.h"

struct RecordedMeshDraw {
  int kind, primitives, vertexCount, indexCount;
  const void* vertices;
  const int16_t* indices;
  VectorClass position;
  MatrixClass orientation;
  MaterialClass* material;
};

// A screen quad: its extent in pixels and the texture of its material.
struct RecordedQuad {
  float left, right, top, bottom;
  int texture;
};

struct RecordedTexture {
  int id, width, height;
};

struct UserMeshRecording {
  std::vector<RecordedMeshDraw> draws;
  std::vector<RecordedQuad> quads;
  std::vector<RecordedTexture> registered;
  int maxTextureDimension = 256;
  int failSlot = -1;  // ResetTextureSlot fails for this id
  void Clear() { *this = UserMeshRecording{}; }
};

inline UserMeshRecording g_Recording;

class UserMeshRecorder final : public rendertest::NullRasterizer {
 public:
  explicit UserMeshRecorder(const RasterizerContext&) {}
  void SetWorldTransform(const VectorClass* p, const MatrixClass* m) override {
    position = *p;
    orientation = *m;
  }
  void SetMaterial(MaterialClass* m) override { material = m; }
  void DrawIndexedPrimitives(int kind, int primitives, const void* vertices, int vertexCount, const int16_t* indices,
                             int indexCount) override {
    g_Recording.draws.push_back(
        {kind, primitives, vertexCount, indexCount, vertices, indices, position, orientation, material});
  }
  void DrawPrimitives(int, int, const void* vertices, int vertexCount, const int16_t*, int) override {
    const auto* v = static_cast<const ColorVertex*>(vertices);
    RecordedQuad q = {v[0].position[0], v[0].position[0], v[0].position[2], v[0].position[2],
                      material ? material->m_Stages[0].m_TextureId : -1};
    for (int i = 1; i < vertexCount; ++i) {
      q.left = std::min(q.left, v[i].position[0]), q.right = std::max(q.right, v[i].position[0]);
      q.top = std::min(q.top, v[i].position[2]), q.bottom = std::max(q.bottom, v[i].position[2]);
    }
    g_Recording.quads.push_back(q);
  }
  int ResetTextureSlot(int id) override { return id != g_Recording.failSlot; }
  int RegisterTexture(int id, ImageClass* image, int) override {
    g_Recording.registered.push_back({id, image->GetWidth(), image->GetHeight()});
    return 1;
  }
  int CreateFont(const TextStyleClass*) override { return -1; }
  int GetMaxTextureDimension() override { return g_Recording.maxTextureDimension; }

 private:
  VectorClass position{};
  MatrixClass orientation = MatrixClass::Identity();
  MaterialClass* material = nullptr;
};

inline RasterizerInterface* makeUserMeshRecorder(const RasterizerContext& c) { return new UserMeshRecorder(c); }

// The renderer object started on the recorder in a 640 x 480 mode, with scene
// lists of 3 meshes and a light block of 3.
class RecordedRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    g_Recording.Clear();
    rendererSetRasterizerFactory(&makeUserMeshRecorder);
    renderer.ResetFrameState();
    GraphicsSettings s = {};
    s.width = 640, s.height = 480, s.colourDepth = 32, s.depthBuffer = 1, s.depthBufferBits = 24;
    s.maxVertexCount = 1000, s.maxIndexCount = 3000, s.maxTextureCount = 16, s.maxModelType = 4;
    s.maxMeshPerScene = 3, s.maxModelPerScene = 4, s.maxLightPerScene = 3;
    RendererOptions options = {};
    ASSERT_EQ(1, renderer.gfxInitialize(&s, &options));
  }
  // A perspective camera at the origin looking along +y (fov 90, near 1, far
  // 1000), made current.
  CameraClass* LookAlongY() {
    CameraClass* camera = renderer.gfxCreateCamera(CAMERA_PERSPECTIVE);
    CameraParams* p = nullptr;
    camera->GetParams(&p);
    p->left = 0, p->top = 0, p->right = 639, p->bottom = 479;
    p->fov = 90, p->aspect = 1.333f, p->nearDistance = 1, p->farDistance = 1000, p->minPixelRadius = 1;
    camera->Update();
    renderer.gfxSetCurrentCamera(camera);
    m_Camera = camera;
    return camera;
  }
  void TearDown() override {
    if (m_Camera) renderer.gfxReleaseCamera(&m_Camera);
    renderer.gfxShutdown();
    rendererSetRasterizerFactory(nullptr);
    coreShutdown(core);
  }

  CoreServices core;
  RendererClass renderer;
  CameraClass* m_Camera = nullptr;
};
