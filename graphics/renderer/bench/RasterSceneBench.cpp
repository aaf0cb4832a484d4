// Frames per second of one scene drawn two ways on the same kind of context: through
// RasterizerClass and its OpenGL device, and by a bare OpenGL 3.3 program with a shader
// written by hand for this scene alone, one vertex buffer and the same 1,000 draws. The
// scene: one shared mesh (a torus) drawn 1,000 times, each draw with a world transform
// of its own (a rotation, a scale and a place between 20 and 220 m ahead), lit per
// vertex by one slanted directional light and the ambient term, a trilinear mipmapped
// checker texture, linear range fog from 20 to 220 m, back faces culled, at 1024 x 768.
// The two pictures are compared once per scene; then rounds of frames alternate between
// the two sides and between the scenes, so that the load of the machine falls on all of
// them alike.
//
//   raster_scene_bench [--picture file.bmp] [frames per round] [rounds] [triangles ...]
//
// Triangle counts are rounded to 1,000 draws of a torus of 2 n^2 triangles (default
// 200,000); --picture keeps what the renderer drew of the first scene.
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
#include "shell/Switches.h"

namespace {

using namespace raster;

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kMeshes = 1000;
constexpr int kTextureSize = 256, kCheckerSquare = 32;
// The dynamic buffers are sized, as in a game, for its largest mesh, not for these.
constexpr int kMaxVertexCount = 8192, kMaxIndexCount = 24576;

constexpr float kNear = 1.0f, kFar = 1000.0f, kXScale = 1.0f, kYScale = 4.0f / 3.0f;
constexpr float kFogStart = 20.0f, kFogEnd = 220.0f;
const ColorRGBA kSky = {0.45f, 0.55f, 0.75f, 1.0f};
const ColorRGBA kAmbient = {0.25f, 0.25f, 0.3f, 1.0f};
const ColorRGBA kFogColour = {0.6f, 0.65f, 0.7f, 1.0f};
const float kSunDiffuse[3] = {0.9f, 0.85f, 0.8f};
const float kMatDiffuse[3] = {0.9f, 0.9f, 0.9f}, kMatAmbient[3] = {0.6f, 0.6f, 0.6f};
// Slanted: from above, behind the left shoulder (world x right, y forward, z up).
const float kSunDirection[3] = {0.48f, 0.6f, -0.64f};

struct Vertex {  // RVK_NORMAL_1
  float position[3], normal[3], uv[2];
};
static_assert(sizeof(Vertex) == 32);

// Row-vector 3 x 3 and 4 x 4 products, as the engine's matrices are laid out.
void multiply3(const float a[3][3], const float b[3][3], float out[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

// One draw of the shared mesh: where it goes, turned and scaled.
struct Placement {
  VectorClass position;
  MatrixClass axes;  // rows: the mesh's x, y and z in the world, scaled
  float scale;
};

// Numbers from a fixed seed, the same on every machine.
struct Sequence {
  uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / 16777216.0f;
  }
};

// A torus of n x n quads (2 n^2 triangles; the seam's vertices doubled for the
// texture), drawn 1,000 times over the view (x right, y forward, z up).
struct Scene {
  int grid;
  int verticesPerMesh, indicesPerMesh, triangles;
  std::vector<Vertex> vertices;  // the one mesh
  std::vector<int16_t> indices;
  std::vector<Placement> placements;
  std::vector<uint8_t> texels;  // kTextureSize^2, bytes blue, green, red

  explicit Scene(int n)
      : grid(n), verticesPerMesh((n + 1) * (n + 1)), indicesPerMesh(n * n * 6), triangles(n * n * 2) {
    const float ring = 1.0f, tube = 0.45f, tau = 6.2831853f;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        float a = tau * float(i) / float(n), b = tau * float(j) / float(n);
        float nx = std::cos(a) * std::cos(b), ny = std::sin(a) * std::cos(b), nz = std::sin(b);
        vertices.push_back({{std::cos(a) * ring + tube * nx, std::sin(a) * ring + tube * ny, tube * nz},
                            {nx, ny, nz},
                            {4.0f * float(i) / float(n), 2.0f * float(j) / float(n)}});
      }
    // Front faces clockwise on the screen, as the renderer's culling wants them.
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        int16_t k = int16_t(j * (n + 1) + i), up = int16_t(k + n + 1);
        for (int16_t x : {k, int16_t(k + 1), up, int16_t(k + 1), int16_t(up + 1), up}) indices.push_back(x);
      }
    Sequence random{12345u};
    for (int m = 0; m < kMeshes; ++m) {
      float depth = kFogStart + 5.0f + (kFogEnd - kFogStart - 10.0f) * random.Next();
      Placement p;
      p.position = {(random.Next() * 2 - 1) * 0.95f * depth / kXScale, depth,
                    (random.Next() * 2 - 1) * 0.95f * depth / kYScale};
      // Without NormalizeNormals a scale dims the light as much: kept below two.
      p.scale = 1.0f + 0.9f * random.Next();
      // A turn about a slanted axis (Rodrigues), then the scale.
      float ax = random.Next() * 2 - 1, ay = random.Next() * 2 - 1, az = random.Next() * 2 - 1;
      float length = std::sqrt(ax * ax + ay * ay + az * az) + 1e-6f;
      ax /= length, ay /= length, az /= length;
      float angle = tau * random.Next(), c = std::cos(angle), s = std::sin(angle), t = 1 - c;
      const float turn[3][3] = {{t * ax * ax + c, t * ax * ay + s * az, t * ax * az - s * ay},
                                {t * ax * ay - s * az, t * ay * ay + c, t * ay * az + s * ax},
                                {t * ax * az + s * ay, t * ay * az - s * ax, t * az * az + c}};
      for (int r = 0; r < 3; ++r)
        p.axes.row[r] = {turn[r][0] * p.scale, turn[r][1] * p.scale, turn[r][2] * p.scale};
      placements.push_back(p);
    }
    texels.resize(size_t(kTextureSize) * kTextureSize * 3);
    for (int y = 0; y < kTextureSize; ++y)
      for (int x = 0; x < kTextureSize; ++x) {
        uint8_t* p = &texels[(size_t(y) * kTextureSize + x) * 3];
        bool check = ((x / kCheckerSquare) ^ (y / kCheckerSquare)) & 1;
        p[0] = uint8_t(check ? 60 : 230), p[1] = uint8_t(check ? 70 : 225), p[2] = uint8_t(check ? 200 : 240);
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

  bool Start(const std::vector<uint8_t>& texels) {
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
      memcpy(pixels + size_t(y) * image.GetPitch(), &texels[size_t(y) * kTextureSize * 3], kTextureSize * 3);
    if (r->RegisterTexture(1, &image, 0) != 1) return false;  // the whole chain of levels

    memset(&material, 0, sizeof material);
    material.m_Flags = MAT_LIGHT_ENABLED | MAT_FOG_ENABLED | MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE;
    memcpy(material.m_Diffuse, kMatDiffuse, 12);
    memcpy(material.m_Ambient, kMatAmbient, 12);
    material.m_NumTextureStages = 1;
    material.m_Stages[0].m_TextureId = 1;
    material.m_Stages[0].m_Flags = STAGE_FILTER_ENABLED | STAGE_MIP_MAP | STAGE_TILE_U | STAGE_TILE_V;
    material.m_CullMode = 1;  // counter-clockwise faces, the back ones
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
    for (const Placement& p : scene.placements) {
      r->SetWorldTransform(&p.position, &p.axes);
      r->SetMaterial(&material);
      r->DrawIndexedPrimitives(RVK_NORMAL_1, scene.triangles, scene.vertices.data(), scene.verticesPerMesh,
                               scene.indices.data(), scene.indicesPerMesh);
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

// Written for this scene only: one directional light, the ambient term, one texture
// times the lit colour, linear fog by distance, all worked out per vertex as the
// renderer's fixed-function program does. The normal goes by the inverse transpose of
// the world-view matrix and is not made unit again, as without NormalizeNormals.
// Positions go to GL's clip space with rows counted from the top and pixel centres on
// the integers, as the device draws.
const char* const kPlainVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uWorldView, uProjection;
uniform mat3 uNormal;
uniform vec3 uToLight, uLit, uAmbient;
uniform vec2 uFog;  // start, end
uniform vec2 uHalfPixel;
out vec3 vColour;
out vec2 vUv;
out float vFog;
void main() {
  vec4 view = uWorldView * vec4(aPosition, 1.0);
  vec3 n = uNormal * aNormal;
  vColour = clamp(uAmbient + max(dot(n, uToLight), 0.0) * uLit, 0.0, 1.0);
  vFog = clamp((uFog.y - length(view.xyz)) / (uFog.y - uFog.x), 0.0, 1.0);
  vUv = aUv;
  vec4 clip = uProjection * view;
  gl_Position = vec4(clip.xy * vec2(1.0, -1.0) + clip.w * uHalfPixel, 2.0 * clip.z - clip.w, clip.w);
}
)";
const char* const kPlainPixel = R"(#version 330 core
uniform sampler2D uTexture;
uniform vec3 uFogColour;
in vec3 vColour;
in vec2 vUv;
in float vFog;
out vec4 oColour;
void main() {
  vec4 t = texture(uTexture, vUv);
  oColour = vec4(mix(uFogColour, t.rgb * vColour, vFog), t.a);
}
)";

// The camera looks along the world's y with z up: the view takes (x, y, z) to (x, z, y).
const float kView[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};

// The world-view matrix of a draw as GLSL reads the row-vector bytes, and the
// inverse transpose of its turn: for a turn scaled by s that is the turn over s^2.
void drawMatrices(const Placement& p, float worldView[16], float normal[9]) {
  const float axes[3][3] = {{p.axes.row[0].x, p.axes.row[0].y, p.axes.row[0].z},
                            {p.axes.row[1].x, p.axes.row[1].y, p.axes.row[1].z},
                            {p.axes.row[2].x, p.axes.row[2].y, p.axes.row[2].z}};
  float turn[3][3];
  multiply3(axes, kView, turn);
  const float place[3] = {p.position.x, p.position.z, p.position.y};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      worldView[r * 4 + c] = turn[r][c];
      normal[r * 3 + c] = turn[r][c] / (p.scale * p.scale);
    }
    worldView[r * 4 + 3] = 0;
    worldView[12 + r] = place[r];
  }
  worldView[15] = 1;
}

struct PlainScene {
  GLuint vao = 0, vbo = 0, ibo = 0;
};

struct PlainSide {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLuint program = 0, texture = 0, fbo = 0, colour = 0, depth = 0;
  std::vector<PlainScene> scenes;
  GLint worldViewLoc = -1, normalLoc = -1;
  bool video = false;

  bool Start(const std::vector<Scene>& all) {
    video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!video) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window = SDL_CreateWindow("plain", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window || !(context = SDL_GL_CreateContext(window))) return false;
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);
    const char* missing = nullptr;
    if (!gl::glLoadFunctions(&missing)) {
      fprintf(stderr, "plain: no %s\n", missing);
      return false;
    }
    std::string error;
    GLuint vs = compileGlShader(GL_VERTEX_SHADER, kPlainVertex, &error);
    GLuint fs = vs ? compileGlShader(GL_FRAGMENT_SHADER, kPlainPixel, &error) : 0;
    program = fs ? linkGlProgram(vs, fs, &error) : 0;
    if (!program) {
      if (vs && !fs) gl::glDeleteShader(vs);
      fprintf(stderr, "plain: %s\n", error.c_str());
      return false;
    }

    for (const Scene& scene : all) {
      PlainScene p;
      gl::glGenVertexArrays(1, &p.vao);
      gl::glBindVertexArray(p.vao);
      gl::glGenBuffers(1, &p.vbo);
      gl::glBindBuffer(GL_ARRAY_BUFFER, p.vbo);
      gl::glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scene.vertices.size() * sizeof(Vertex)), scene.vertices.data(),
                       GL_STATIC_DRAW);
      gl::glGenBuffers(1, &p.ibo);
      gl::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.ibo);
      gl::glBufferData(GL_ELEMENT_ARRAY_BUFFER, scene.indicesPerMesh * 2, scene.indices.data(), GL_STATIC_DRAW);
      auto at = [](size_t o) { return reinterpret_cast<const void*>(o); };
      gl::glEnableVertexAttribArray(0);
      gl::glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(0));
      gl::glEnableVertexAttribArray(1);
      gl::glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(12));
      gl::glEnableVertexAttribArray(2);
      gl::glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(24));
      scenes.push_back(p);
    }

    gl::glActiveTexture(GL_TEXTURE0);
    gl::glGenTextures(1, &texture);
    gl::glBindTexture(GL_TEXTURE_2D, texture);
    gl::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Each level the mean of four texels of the one above, rounded.
    std::vector<uint8_t> level = all[0].texels;
    for (int size = kTextureSize, at = 0; size >= 1; size /= 2, ++at) {
      gl::glTexImage2D(GL_TEXTURE_2D, at, GL_RGBA8, size, size, 0, GL_BGR, GL_UNSIGNED_BYTE, level.data());
      if (size == 1) break;
      int half = size / 2;
      std::vector<uint8_t> next(size_t(half) * half * 3);
      for (int y = 0; y < half; ++y)
        for (int x = 0; x < half; ++x)
          for (int c = 0; c < 3; ++c) {
            auto texel = [&](int u, int v) { return int(level[(size_t(v) * size + u) * 3 + c]); };
            int sum = texel(2 * x, 2 * y) + texel(2 * x + 1, 2 * y) + texel(2 * x, 2 * y + 1) + texel(2 * x + 1, 2 * y + 1);
            next[(size_t(y) * half + x) * 3 + c] = uint8_t((sum + 2) / 4);
          }
      level = std::move(next);
    }
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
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
    gl::glViewport(0, 0, kWidth, kHeight);
    gl::glEnable(GL_DEPTH_TEST);
    gl::glDepthFunc(GL_LEQUAL);
    // Our rows run from the top: the screen's clockwise faces are GL's counter-clockwise, front, ones.
    gl::glEnable(GL_CULL_FACE);
    gl::glCullFace(GL_BACK);
    float sky[4];
    wordColour(rasterOpaqueColour(kSky), sky, 4);
    gl::glClearColor(sky[0], sky[1], sky[2], sky[3]);

    gl::glUseProgram(program);
    auto loc = [&](const char* name) { return gl::glGetUniformLocation(program, name); };
    // The view of the straight-ahead camera swaps y and z; its rows times the projection.
    float q = kFar / (kFar - kNear);
    const float projection[16] = {kXScale, 0, 0, 0, 0, kYScale, 0, 0, 0, 0, q, 1, 0, 0, -kNear * q, 0};
    gl::glUniformMatrix4fv(loc("uProjection"), 1, GL_FALSE, projection);
    // Toward the sun, in the view's axes.
    float length = std::sqrt(kSunDirection[0] * kSunDirection[0] + kSunDirection[1] * kSunDirection[1] +
                             kSunDirection[2] * kSunDirection[2]);
    gl::glUniform3f(loc("uToLight"), -kSunDirection[0] / length, -kSunDirection[2] / length,
                    -kSunDirection[1] / length);
    gl::glUniform3f(loc("uLit"), kSunDiffuse[0] * kMatDiffuse[0], kSunDiffuse[1] * kMatDiffuse[1],
                    kSunDiffuse[2] * kMatDiffuse[2]);
    float ambient[3], fog[3];
    wordColour(rasterOpaqueColour(kAmbient), ambient, 3);
    wordColour(rasterOpaqueColour(kFogColour), fog, 3);
    gl::glUniform3f(loc("uAmbient"), ambient[0] * kMatAmbient[0], ambient[1] * kMatAmbient[1],
                    ambient[2] * kMatAmbient[2]);
    gl::glUniform3fv(loc("uFogColour"), 1, fog);
    gl::glUniform2f(loc("uFog"), kFogStart, kFogEnd);
    gl::glUniform2f(loc("uHalfPixel"), 1.0f / kWidth, 1.0f / kHeight);
    gl::glUniform1i(loc("uTexture"), 0);
    worldViewLoc = loc("uWorldView");
    normalLoc = loc("uNormal");
    return true;
  }

  void Current() { SDL_GL_MakeCurrent(window, context); }
  void Draw(const Scene& scene, const PlainScene& buffers) {
    gl::glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gl::glBindVertexArray(buffers.vao);
    float worldView[16], normal[9];
    for (const Placement& p : scene.placements) {
      drawMatrices(p, worldView, normal);
      gl::glUniformMatrix4fv(worldViewLoc, 1, GL_FALSE, worldView);
      gl::glUniformMatrix3fv(normalLoc, 1, GL_FALSE, normal);
      gl::glDrawElementsBaseVertex(GL_TRIANGLES, scene.indicesPerMesh, GL_UNSIGNED_SHORT, nullptr, 0);
    }
  }
  void Frame(const Scene& scene, const PlainScene& buffers) {
    Draw(scene, buffers);
    // Our rows run from the top, the window's from the bottom.
    gl::glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::glBlitFramebuffer(0, 0, kWidth, kHeight, 0, kHeight, kWidth, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(window);
    gl::glFinish();
  }
  std::vector<uint32_t> Grab(const Scene& scene, const PlainScene& buffers) {
    Draw(scene, buffers);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    gl::glFinish();
    gl::glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    return pixels;
  }
  void Stop() {
    if (context) {
      Current();
      gl::glDeleteProgram(program);
      gl::glDeleteTextures(1, &texture);
      for (PlainScene& p : scenes) {
        GLuint buffers[] = {p.vbo, p.ibo};
        gl::glDeleteBuffers(2, buffers);
        gl::glDeleteVertexArrays(1, &p.vao);
      }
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

// Pixels whose red, green or blue differ by more than 2 (the two shaders round apart).
int differingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, bool show) {
  int differing = 0, shown = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    int worst = 0;
    for (int s = 0; s < 24; s += 8) worst = std::max(worst, std::abs(int((a[i] >> s) & 0xFF) - int((b[i] >> s) & 0xFF)));
    if (worst <= 2) continue;
    ++differing;
    if (show && shown++ < 20)
      printf("  (%d, %d): %06x %06x\n", int(i % kWidth), int(i / kWidth), a[i] & 0xFFFFFF, b[i] & 0xFFFFFF);
  }
  return differing;
}

struct Figures {
  std::vector<double> rendererFps, plainFps, rendererCpu, plainCpu;
};

}  // namespace

// What the renderer drew, as a 24-bit BMP.
bool writePicture(const std::vector<uint32_t>& pixels, const char* file) {
  BmpImageClass image(kWidth, kHeight, 24);
  PixelFormatInfo format;
  imgInitPixelFormat(&format, 32, 0xFF0000, 0xFF00, 0xFF);
  return image.imgCopyBufferToImage(pixels.data(), kWidth * 4, &format) && image.WriteFile(file);
}

int main(int argc, char** argv) {
  const char* picture = nullptr;
  if (argc > 2 && strcmp(argv[1], "--picture") == 0) {
    picture = argv[2];
    argv[2] = argv[0];
    argv += 2, argc -= 2;
  }
  int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
  int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
  std::vector<Scene> scenes;
  for (int i = 3; i < argc || (i == 3 && argc <= 3); ++i) {
    double triangles = i < argc ? atof(argv[i]) : 200000;
    int n = std::clamp(int(std::lround(std::sqrt(triangles / (2.0 * kMeshes)))), 1, 60);
    scenes.emplace_back(n);
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  RendererSide renderer;
  PlainSide plain;
  int status = 0;
  if (!renderer.Start(scenes[0].texels) || !plain.Start(scenes)) {
    fprintf(stderr, "no OpenGL 3.3 device\n");
    status = 2;
  } else {
    printf("%d draws at %dx%d on %s\n", kMeshes, kWidth, kHeight,
           reinterpret_cast<const char*>(gl::glGetString(GL_RENDERER)));
    for (size_t s = 0; s < scenes.size(); ++s) {
      renderer.Current();
      renderer.Frame(scenes[s]);
      std::vector<uint32_t> a = renderer.Grab();
      if (s == 0 && picture && !writePicture(a, picture)) fprintf(stderr, "%s not written\n", picture);
      plain.Current();
      std::vector<uint32_t> b = plain.Grab(scenes[s], plain.scenes[s]);
      int differing = differingPixels(a, b, switchText(KeshSwitch::BenchDiffs) != nullptr);
      printf("%d triangles: %d of %d pixels differ by more than 2 between the renderer and the plain program\n",
             kMeshes * scenes[s].triangles, differing, kWidth * kHeight);
      // More than an edge pixel here and there: the two do not draw the same scene.
      if (differing > kWidth * kHeight / 1000) status = 1;
    }
    std::vector<Figures> figures(scenes.size());
    for (int round = -1; round < rounds; ++round) {  // round -1 warms everything up
      for (size_t s = 0; s < scenes.size(); ++s) {
        renderer.Current();
        double t0 = seconds(), c0 = threadSeconds();
        for (int f = 0; f < frames; ++f) renderer.Frame(scenes[s]);
        double t1 = seconds(), c1 = threadSeconds();
        plain.Current();
        for (int f = 0; f < frames; ++f) plain.Frame(scenes[s], plain.scenes[s]);
        double t2 = seconds(), c2 = threadSeconds();
        if (round < 0) continue;
        Figures& g = figures[s];
        g.rendererFps.push_back(frames / (t1 - t0));
        g.plainFps.push_back(frames / (t2 - t1));
        g.rendererCpu.push_back((c1 - c0) / frames * 1e3);
        g.plainCpu.push_back((c2 - c1) / frames * 1e3);
        printf("round %d, %d triangles: renderer %7.2f fps, plain %7.2f fps, ratio %.3f"
               " (calling thread %.1f / %.1f ms a frame)\n",
               round + 1, kMeshes * scenes[s].triangles, g.rendererFps.back(), g.plainFps.back(),
               g.rendererFps.back() / g.plainFps.back(), g.rendererCpu.back(), g.plainCpu.back());
      }
    }
    double first = 0;
    for (size_t s = 0; s < scenes.size(); ++s) {
      const Figures& g = figures[s];
      std::vector<double> ratios;
      for (size_t i = 0; i < g.rendererFps.size(); ++i) ratios.push_back(g.rendererFps[i] / g.plainFps[i]);
      double ratio = median(ratios);
      if (s == 0) first = ratio;
      printf("median, %d triangles: renderer %.2f fps, plain %.2f fps, ratio %.3f", kMeshes * scenes[s].triangles,
             median(g.rendererFps), median(g.plainFps), ratio);
      if (s > 0) printf(", %+.1f%% against the first scene's", (ratio / first - 1) * 100);
      printf(" (calling thread %.1f / %.1f ms a frame)\n", median(g.rendererCpu), median(g.plainCpu));
    }
  }
  plain.Stop();
  renderer.Current();
  renderer.Stop();
  return status;
}
