// Frames per second of one scene drawn two ways on the same kind of context: through
// RasterizerClass and its OpenGL device, and by a bare OpenGL program that uses the
// device's own GLSL program, one vertex buffer and the same 1,000 draws. The scene:
// 200,000 lit, textured, fogged triangles at 1024 x 768. Both pictures are compared
// once; then rounds of frames alternate between the two so that the load of the
// machine falls on both alike.
//
//   raster_scene_bench [frames per round] [rounds]
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "FixedFunctionProgram.h"
#include "GlFunctions.h"
#include "ImageFile.h"
#include "MaterialClass.h"
#include "RasterizerClass.h"
#include "RasterUtil.h"
#include "core/CoreServices.h"

namespace {

using namespace raster;

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kColumns = 40, kRows = 25, kMeshes = kColumns * kRows;
constexpr int kGrid = 10;  // quads along a patch side: 200 triangles
constexpr int kVerticesPerMesh = (kGrid + 1) * (kGrid + 1);
constexpr int kIndicesPerMesh = kGrid * kGrid * 6;
constexpr int kTriangles = kGrid * kGrid * 2;
constexpr int kTextureSize = 256;
// The dynamic buffers are sized, as in a game, for its largest mesh, not for these.
constexpr int kMaxVertexCount = 8192, kMaxIndexCount = 24576;

constexpr float kNear = 1.0f, kFar = 1000.0f, kXScale = 1.0f, kYScale = 4.0f / 3.0f;
constexpr float kFogStart = 10.0f, kFogEnd = 60.0f;
const ColorRGBA kSky = {0.45f, 0.55f, 0.75f, 1.0f};
const ColorRGBA kAmbient = {0.25f, 0.25f, 0.3f, 1.0f};
const ColorRGBA kFogColour = {0.6f, 0.65f, 0.7f, 1.0f};
const float kSunDiffuse[3] = {0.9f, 0.85f, 0.8f};
const float kMatDiffuse[3] = {0.9f, 0.9f, 0.9f}, kMatAmbient[3] = {0.6f, 0.6f, 0.6f};
// Straight ahead: the view-space direction needs no rounding on either side.
const float kSunDirection[3] = {0.0f, 1.0f, 0.0f};

struct Vertex {  // RVK_NORMAL_1
  float position[3], normal[3], uv[2];
};
static_assert(sizeof(Vertex) == 32);

// A wall of bumpy patches in front of the camera (x right, y forward, z up); each
// patch has vertices of its own, placed by its world position.
struct Scene {
  std::vector<Vertex> vertices;                  // kMeshes * kVerticesPerMesh
  std::vector<std::vector<int16_t>> indices;     // one list per mesh, as the engine keeps them
  std::vector<VectorClass> positions;
  std::vector<uint8_t> texels;                   // kTextureSize^2, bytes blue, green, red

  Scene() {
    const float w = 1.6f, h = 1.9f;
    vertices.resize(size_t(kMeshes) * kVerticesPerMesh);
    for (int m = 0; m < kMeshes; ++m) {
      int c = m % kColumns, r = m / kColumns;
      positions.push_back({(float(c) - kColumns / 2.0f) * w, 30.0f + 0.4f * float(r % 5), (float(r) - kRows / 2.0f) * h});
      float phase = 0.37f * float(m);
      Vertex* v = &vertices[size_t(m) * kVerticesPerMesh];
      for (int j = 0; j <= kGrid; ++j)
        for (int i = 0; i <= kGrid; ++i) {
          float u = float(i) / kGrid, t = float(j) / kGrid;
          float a = 6.2831853f * u + phase, b = 6.2831853f * t;
          float bump = 0.25f;
          float dx = bump * 6.2831853f / w * std::cos(a) * std::sin(b);
          float dz = bump * 6.2831853f / h * std::sin(a) * std::cos(b);
          float n = std::sqrt(dx * dx + 1 + dz * dz);
          *v++ = {{u * w, bump * std::sin(a) * std::sin(b), t * h}, {dx / n, -1 / n, dz / n}, {u * 2, t * 2}};
        }
      std::vector<int16_t> list;
      for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
          int16_t k = int16_t(j * (kGrid + 1) + i), up = int16_t(k + kGrid + 1);
          for (int16_t x : {k, int16_t(k + 1), up, int16_t(k + 1), int16_t(up + 1), up}) list.push_back(x);
        }
      indices.push_back(std::move(list));
    }
    texels.resize(size_t(kTextureSize) * kTextureSize * 3);
    for (int y = 0; y < kTextureSize; ++y)
      for (int x = 0; x < kTextureSize; ++x) {
        uint8_t* p = &texels[(size_t(y) * kTextureSize + x) * 3];
        bool check = ((x >> 5) ^ (y >> 5)) & 1;
        p[0] = uint8_t(check ? 90 : 200), p[1] = uint8_t(120 + (x & 63)), p[2] = uint8_t(check ? 220 : 140 + (y & 31));
      }
  }
};

// Straight-ahead camera: its orientation rows (right, forward, up) are the axes.
CameraView sceneCamera() {
  CameraView c = {};
  c.orientation.row[0] = {1, 0, 0};
  c.orientation.row[1] = {0, 1, 0};
  c.orientation.row[2] = {0, 0, 1};
  c.xScale = kXScale, c.yScale = kYScale, c.nearDistance = kNear, c.farDistance = kFar, c.perspective = 1;
  c.viewport[0] = 0, c.viewport[1] = 0, c.viewport[2] = kWidth - 1, c.viewport[3] = kHeight - 1;
  return c;
}

uint64_t checksum(const std::vector<uint32_t>& pixels) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the colour bytes
  for (uint32_t p : pixels)
    for (int s = 0; s < 24; s += 8) h = (h ^ ((p >> s) & 0xFF)) * 1099511628211ull;
  return h;
}

double seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The calling thread's processor time: what the submitting side costs, apart from
// llvmpipe's own threads and the rest of the machine's load.
double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// ---- the renderer ------------------------------------------------------------------------------

struct RendererSide {
  CoreServices core;
  GraphicsSettings settings = {};
  int reverseCulling = 0, shadowPass = 0;
  RasterizerClass* r = nullptr;
  MaterialClass material;
  LightData sun = {};
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;

  bool Start(const Scene& scene) {
    if (coreInit(core) != 1) return false;
    settings.width = kWidth, settings.height = kHeight, settings.colourDepth = 32, settings.depthBuffer = 1;
    settings.depthBufferBits = 24, settings.maxVertexCount = kMaxVertexCount, settings.maxIndexCount = kMaxIndexCount;
    settings.maxTextureCount = 4;
    r = RasterizerClass::Create({&settings, &reverseCulling, &shadowPass, nullptr});
    if (!r || r->CreateDevice(nullptr) != 1) return false;
    window = SDL_GL_GetCurrentWindow();
    context = SDL_GL_GetCurrentContext();
    BmpImageClass image(kTextureSize, kTextureSize, 24);
    auto* pixels = static_cast<uint8_t*>(image.GetPixels());
    if (!pixels) return false;
    for (int y = 0; y < kTextureSize; ++y)
      memcpy(pixels + size_t(y) * image.GetPitch(), &scene.texels[size_t(y) * kTextureSize * 3], kTextureSize * 3);
    if (r->RegisterTexture(1, &image, 1) != 1) return false;

    memset(&material, 0, sizeof material);
    material.m_Flags = MAT_LIGHT_ENABLED | MAT_FOG_ENABLED | MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE;
    memcpy(material.m_Diffuse, kMatDiffuse, 12);
    memcpy(material.m_Ambient, kMatAmbient, 12);
    material.m_NumTextureStages = 1;
    material.m_Stages[0].m_TextureId = 1;
    material.m_Stages[0].m_Flags = STAGE_FILTER_ENABLED | STAGE_TILE_U | STAGE_TILE_V;
    material.m_Stages[0].m_ColorOp = 8;  // texture times diffuse
    material.m_Stages[0].m_AlphaOp = 1;  // texture
    for (MaterialPassTable& t : material.m_PassTables) {
      t.m_PassCount = 1;
      t.m_Passes[0].m_BlendOp = 1;  // opaque
      t.m_Passes[0].m_StageCount = 1;
      memset(t.m_Passes[0].m_Stages, MATERIAL_NO_STAGE, 8);
      t.m_Passes[0].m_Stages[0] = 0;
    }
    material.m_RendererId = -1;
    r->RegisterMaterial(&material);

    sun.type = 0;
    memcpy(sun.diffuse, kSunDiffuse, 12);
    memcpy(sun.direction, kSunDirection, 12);
    return true;
  }
  void Current() { SDL_GL_MakeCurrent(window, context); }
  void Frame(const Scene& scene) {
    r->BeginScene(nullptr);
    r->Clear(&kSky, 1.0f);
    CameraView camera = sceneCamera();
    r->SetCamera(&camera);
    r->SetAmbientColor(&kAmbient);
    r->SetFogEnable(1);
    r->SetFogColor(&kFogColour);
    r->SetFogRange(kFogStart, kFogEnd);
    const LightData* lights[] = {&sun};
    r->SetDirectionalLights(lights, 1);
    MatrixClass axes = {};
    axes.row[0] = {1, 0, 0}, axes.row[1] = {0, 1, 0}, axes.row[2] = {0, 0, 1};
    for (int m = 0; m < kMeshes; ++m) {
      r->SetWorldTransform(&scene.positions[size_t(m)], &axes);
      r->SetMaterial(&material);
      r->DrawIndexedPrimitives(RVK_NORMAL_1, kTriangles, &scene.vertices[size_t(m) * kVerticesPerMesh],
                               kVerticesPerMesh, scene.indices[size_t(m)].data(), kIndicesPerMesh);
    }
    r->EndScene();
    r->Present();
    gl::glFinish();
  }
  std::vector<uint32_t> Grab() {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    Device* d = r->GetDevice();
    Surface* s = nullptr;
    if (d->CreateOffscreenPlainSurface(kWidth, kHeight, Format::A8R8G8B8, Pool::SystemMem, &s) != kOk) return {};
    LockedRect rect;
    if (d->GetFrontBufferData(s) == kOk && s->LockRect(&rect, kLockReadOnly) == kOk) {
      for (int y = 0; y < kHeight; ++y)
        memcpy(&pixels[size_t(y) * kWidth], static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch, kWidth * 4);
      s->UnlockRect();
    }
    s->Release();
    return pixels;
  }
  void Stop() {
    if (r) r->Destroy(1);
    r = nullptr;
    coreShutdown(core);
  }
};

// ---- the bare OpenGL program ------------------------------------------------------------------

float byteFloat(uint32_t word, int shift) { return float((word >> shift) & 0xFF) / 255.0f; }
void wordColour(uint32_t word, float* out, int n) {
  const int shifts[4] = {16, 8, 0, 24};
  for (int i = 0; i < n; ++i) out[i] = byteFloat(word, shifts[i]);
}

struct PlainSide {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  FixedFunctionProgram program;
  GLuint vao = 0, vbo = 0, ibo = 0, texture = 0, fbo = 0, colour = 0, depth = 0;
  GLint worldLoc = -1;
  bool video = false;

  bool Start(const Scene& scene) {
    video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!video) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window = SDL_CreateWindow("plain", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window || !(context = SDL_GL_CreateContext(window))) return false;
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);
    const char* missing = nullptr;
    std::string error;
    if (!gl::glLoadFunctions(&missing) || !program.Build(&error)) {
      fprintf(stderr, "plain: %s%s\n", missing ? missing : "", error.c_str());
      return false;
    }
    gl::glGenVertexArrays(1, &vao);
    gl::glBindVertexArray(vao);
    gl::glGenBuffers(1, &vbo);
    gl::glBindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scene.vertices.size() * sizeof(Vertex)), scene.vertices.data(),
                     GL_STATIC_DRAW);
    gl::glGenBuffers(1, &ibo);
    gl::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    // Every mesh has the same list; one copy and a base vertex per draw.
    gl::glBufferData(GL_ELEMENT_ARRAY_BUFFER, kIndicesPerMesh * 2, scene.indices[0].data(), GL_STATIC_DRAW);
    auto at = [](size_t o) { return reinterpret_cast<const void*>(o); };
    gl::glEnableVertexAttribArray(0);
    gl::glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(0));
    gl::glEnableVertexAttribArray(1);
    gl::glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(12));
    gl::glVertexAttrib4f(2, 1, 1, 1, 1);
    gl::glVertexAttrib4f(3, 0, 0, 0, 0);
    gl::glEnableVertexAttribArray(4);
    gl::glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(24));
    for (int i = 5; i < 12; ++i) gl::glVertexAttrib4f(GLuint(i), 0, 0, 0, 1);

    gl::glActiveTexture(GL_TEXTURE0);
    gl::glGenTextures(1, &texture);
    gl::glBindTexture(GL_TEXTURE_2D, texture);
    gl::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_BGR, GL_UNSIGNED_BYTE,
                     scene.texels.data());
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    // The device's back buffer formats: llvmpipe rounds colours by the target's format.
    gl::glGenRenderbuffers(1, &colour);
    gl::glBindRenderbuffer(GL_RENDERBUFFER, colour);
    gl::glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, kWidth, kHeight);
    gl::glGenRenderbuffers(1, &depth);
    gl::glBindRenderbuffer(GL_RENDERBUFFER, depth);
    gl::glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    gl::glGenFramebuffers(1, &fbo);
    gl::glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    gl::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (gl::glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    gl::glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    gl::glViewport(0, 0, kWidth, kHeight);
    gl::glDisable(GL_BLEND);
    gl::glDisable(GL_CULL_FACE);
    gl::glDisable(GL_MULTISAMPLE);
    gl::glEnable(GL_DEPTH_TEST);
    gl::glDepthFunc(GL_LEQUAL);
    gl::glDepthMask(GL_TRUE);
    float sky[4];
    wordColour(rasterOpaqueColour(kSky), sky, 4);
    gl::glClearColor(sky[0], sky[1], sky[2], sky[3]);

    program.Use();
    program.Upload(Uniforms());
    worldLoc = gl::glGetUniformLocation(program.Id(), "uWorld");
    return true;
  }

  // What the device hands its program for this scene's states.
  static FixedFunctionUniforms Uniforms() {
    FixedFunctionUniforms u = {};
    Matrix world = identityMatrix(), view = identityMatrix(), projection = {};
    // Columns right, up, forward of the straight-ahead camera.
    view.m[1][1] = 0, view.m[1][2] = 1, view.m[2][1] = 1, view.m[2][2] = 0;
    float q = kFar / (kFar - kNear);
    projection.m[0][0] = kXScale, projection.m[1][1] = kYScale;
    projection.m[2][2] = q, projection.m[2][3] = 1, projection.m[3][2] = -kNear * q;
    memcpy(u.world, &world, 64);
    memcpy(u.view, &view, 64);
    memcpy(u.projection, &projection, 64);
    const float normal[9] = {1, 0, 0, 0, 0, 1, 0, 1, 0};  // the view's axes: their own inverse
    memcpy(u.normalMatrix, normal, sizeof normal);
    u.viewport[2] = kWidth, u.viewport[3] = kHeight;
    u.lighting = 1, u.localViewer = 1, u.colorVertex = 1;
    wordColour(rasterOpaqueColour(kAmbient), u.ambient, 4);
    memcpy(u.matDiffuse, kMatDiffuse, 12);
    memcpy(u.matAmbient, kMatAmbient, 12);
    u.lightCount = 1;
    u.lightType[0] = int(LightType::Directional);
    u.lightDirection[0][0] = kSunDirection[0], u.lightDirection[0][1] = kSunDirection[2];
    u.lightDirection[0][2] = kSunDirection[1];
    memcpy(u.lightDiffuse[0], kSunDiffuse, 12);
    u.lightAttenuation[0][3] = 3.4e38f;
    u.lightSpot[0][0] = u.lightSpot[0][1] = 1;
    u.fogEnable = 1, u.fogVertexMode = 3, u.rangeFog = 1, u.fogStart = kFogStart, u.fogEnd = kFogEnd;
    wordColour(rasterOpaqueColour(kFogColour), u.fogColor, 3);
    for (int i = 0; i < 8; ++i) {
      u.texCoordIndex[i] = i;
      memcpy(u.texMatrix[i], &world, 64);
      u.colorOp[i] = int(top::Disable), u.colorArg1[i] = int(ta::Texture), u.colorArg2[i] = int(ta::Current);
      u.alphaOp[i] = int(top::Disable), u.alphaArg1[i] = int(ta::Texture), u.alphaArg2[i] = int(ta::Current);
    }
    u.texBound[0] = 1;
    u.colorOp[0] = int(top::Modulate), u.colorArg2[0] = int(ta::Diffuse);
    u.alphaOp[0] = int(top::SelectArg1);
    u.textureFactor[3] = 1;
    u.alphaFunc = int(cmp::Greater);
    return u;
  }

  void Current() { SDL_GL_MakeCurrent(window, context); }
  void Draw(const Scene& scene) {
    gl::glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    Matrix world = identityMatrix();
    for (int m = 0; m < kMeshes; ++m) {
      const VectorClass& p = scene.positions[size_t(m)];
      world.m[3][0] = p.x, world.m[3][1] = p.y, world.m[3][2] = p.z;
      gl::glUniformMatrix4fv(worldLoc, 1, GL_FALSE, &world.m[0][0]);
      gl::glDrawElementsBaseVertex(GL_TRIANGLES, kIndicesPerMesh, GL_UNSIGNED_SHORT, nullptr, m * kVerticesPerMesh);
    }
  }
  void Frame(const Scene& scene) {
    Draw(scene);
    // Our rows run from the top, the window's from the bottom.
    gl::glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::glBlitFramebuffer(0, 0, kWidth, kHeight, 0, kHeight, kWidth, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(window);
    gl::glFinish();
  }
  std::vector<uint32_t> Grab(const Scene& scene) {
    Draw(scene);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    gl::glFinish();
    gl::glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    return pixels;
  }
  void Stop() {
    if (context) {
      Current();
      program.Destroy();
      gl::glDeleteTextures(1, &texture);
      GLuint buffers[] = {vbo, ibo};
      gl::glDeleteBuffers(2, buffers);
      gl::glDeleteVertexArrays(1, &vao);
      gl::glDeleteFramebuffers(1, &fbo);
      GLuint renderbuffers[] = {colour, depth};
      gl::glDeleteRenderbuffers(2, renderbuffers);
      SDL_GL_MakeCurrent(window, nullptr);
      SDL_GL_DeleteContext(context);
    }
    if (window) SDL_DestroyWindow(window);
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    context = nullptr, window = nullptr, video = false;
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
  int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Scene scene;
  RendererSide renderer;
  PlainSide plain;
  int status = 0;
  if (!renderer.Start(scene) || !plain.Start(scene)) {
    fprintf(stderr, "no OpenGL 3.3 device\n");
    status = 2;
  } else {
    renderer.Current();
    renderer.Frame(scene);
    std::vector<uint32_t> a = renderer.Grab();
    plain.Current();
    std::vector<uint32_t> b = plain.Grab(scene);
    int differing = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) differing += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    if (getenv("KESH_BENCH_DIFFS"))
      for (size_t i = 0, shown = 0; i < a.size() && shown < 20; ++i)
        if ((a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF))
          printf("  (%d, %d): %06x %06x\n", int(i % kWidth), int(i / kWidth), a[i] & 0xFFFFFF, b[i] & 0xFFFFFF), ++shown;
    uint64_t ca = checksum(a), cb = checksum(b);
    printf("picture checksum: renderer %016llx, plain %016llx (%d of %d pixels differ)\n",
           (unsigned long long)ca, (unsigned long long)cb, differing, kWidth * kHeight);
    if (ca != cb) status = 1;
    printf("%d triangles in %d draws at %dx%d on %s\n", kMeshes * kTriangles, kMeshes, kWidth, kHeight,
           reinterpret_cast<const char*>(gl::glGetString(GL_RENDERER)));
    std::vector<double> rendererFps, plainFps, rendererCpu, plainCpu;
    for (int round = -1; round < rounds; ++round) {  // round -1 warms both up
      renderer.Current();
      double t0 = seconds(), c0 = threadSeconds();
      for (int f = 0; f < frames; ++f) renderer.Frame(scene);
      double t1 = seconds(), c1 = threadSeconds();
      plain.Current();
      for (int f = 0; f < frames; ++f) plain.Frame(scene);
      double t2 = seconds(), c2 = threadSeconds();
      if (round < 0) continue;
      rendererFps.push_back(frames / (t1 - t0));
      plainFps.push_back(frames / (t2 - t1));
      rendererCpu.push_back((c1 - c0) / frames * 1e3);
      plainCpu.push_back((c2 - c1) / frames * 1e3);
      printf("round %d: renderer %7.2f fps, plain %7.2f fps, ratio %.3f (calling thread %.1f / %.1f ms a frame)\n",
             round + 1, rendererFps.back(), plainFps.back(), rendererFps.back() / plainFps.back(), rendererCpu.back(),
             plainCpu.back());
    }
    double rm = median(rendererFps), pm = median(plainFps);
    printf("median: renderer %.2f fps, plain %.2f fps, ratio %.3f (calling thread %.1f / %.1f ms a frame)\n", rm, pm,
           rm / pm, median(rendererCpu), median(plainCpu));
  }
  plain.Stop();
  renderer.Current();
  renderer.Stop();
  return status;
}
