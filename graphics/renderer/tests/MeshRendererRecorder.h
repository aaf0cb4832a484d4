// A rasterizer that records what the mesh renderer and the shadow volumes ask of
// it: draws with their material, transform and pass, light changes, and every
// volume operation with copies of its indices and positions.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "Rasterizer.h"
#include "RendererTestSupport.h"

// Material and vertices are kept as bare pointers, to be compared by address or read while the
// test's own objects live. Position and orientation are copies, because the next SetWorldTransform
// overwrites them.
struct RecordedDraw {
  MaterialClass* material;
  const void* vertices;
  VectorClass position;
  MatrixClass orientation;
  int shadowPass;
  int indexCount;
};

struct RecordedVolume {
  std::string op;
  int vertexCount;
  std::vector<int16_t> indices;
  std::vector<float> vertices;  // copied: the buffers are reused
  VectorClass position;
  MatrixClass orientation;
};

class RecordingRasterizer final : public rendertest::NullRasterizer {
 public:
  // The context is copied, but its shadowPass is a pointer, so later reads see the value at the
  // moment of the call and not the one at construction.
  explicit RecordingRasterizer(const RasterizerContext& c) : context(c) {}

  std::vector<std::string> calls;
  std::vector<RecordedDraw> draws;
  std::vector<RecordedVolume> volumes;
  // These are the addresses handed in, not copies; the light tests look them up in the mesh
  // renderer's own list to learn which lights were chosen.
  std::vector<const LightData*> directional, local;
  int shadowVert = 0;
  VectorClass shadowExtrusion{0, 0, 0};
  int hasStencil = 1;
  int shadowEffect = 0;
  RasterizerContext context;

  // Lights, material, transform and shadow parameters are kept: they are state set before the log
  // is cleared, and later draws still depend on them.
  void Forget() {
    calls.clear();
    draws.clear();
    volumes.clear();
  }
  int CountCalls(const std::string& name) const {
    int n = 0;
    for (const std::string& c : calls) n += c == name;
    return n;
  }

  void ClearDepth(float) override { calls.push_back("ClearDepth"); }
  void ClearLights() override {
    calls.push_back("ClearLights");
    directional.clear();
    local.clear();
  }
  void ClearLocalLights() override {
    calls.push_back("ClearLocalLights");
    local.clear();
  }
  void SetDirectionalLights(const LightData* const* lights, int count) override {
    // The name depends on shadowPass at the time of the call, so a test can tell the lights set
    // for the shadowed pass from the restored ones.
    calls.push_back(*context.shadowPass ? "SetDirectionalLights(dimmed)" : "SetDirectionalLights");
    directional.assign(lights, lights + count);
  }
  void AddLocalLights(const LightData* const* lights, int count) override {
    calls.push_back("AddLocalLights");
    // Despite the name this replaces the earlier local lights, so the list holds just the last
    // selection.
    local.assign(lights, lights + count);
  }
  void SetWorldTransform(const VectorClass* p, const MatrixClass* m) override {
    position = *p;
    orientation = *m;
  }
  void SetMaterial(MaterialClass* m) override {
    material = m;
    // Only the null material is logged, as the mark that a render has ended; the others show up in
    // the draws that use them.
    if (!m) calls.push_back("SetMaterial(null)");
  }
  void DrawIndexedPrimitives(int, int, const void* vertices, int, const int16_t*, int indexCount) override {
    calls.push_back("Draw");
    draws.push_back({material, vertices, position, orientation, *context.shadowPass, indexCount});
  }
  int CreateFont(const TextStyleClass*) override { return -1; }
  void BeginShadowVolumes(int useEffect) override {
    calls.push_back(useEffect ? "BeginShadowVolumes(1)" : "BeginShadowVolumes(0)");
  }
  void EndShadowVolumes() override { calls.push_back("EndShadowVolumes"); }
  // The effect forms take four floats a vertex and the plain forms three. The count forms pass no
  // vertices at all, so their record has an empty position list.
  void DrawShadowVolumeEffect(const void* v, int n, const int16_t* i, int c) override {
    Volume("DrawShadowVolumeEffect", v, n, 4, i, c);
  }
  void DrawShadowVolumeEffectZFail(const void* v, int n, const int16_t* i, int c) override {
    Volume("DrawShadowVolumeEffectZFail", v, n, 4, i, c);
  }
  void DrawShadowCountEffect(int n, const int16_t* i, int c) override {
    Volume("DrawShadowCountEffect", nullptr, n, 0, i, c);
  }
  void DrawShadowVolume(const void* v, int n, const int16_t* i, int c) override {
    Volume("DrawShadowVolume", v, n, 3, i, c);
  }
  void DrawShadowVolumeZFail(const void* v, int n, const int16_t* i, int c) override {
    Volume("DrawShadowVolumeZFail", v, n, 3, i, c);
  }
  void DrawShadowCount(int n, const int16_t* i, int c) override { Volume("DrawShadowCount", nullptr, n, 0, i, c); }
  void BeginShadowedPass() override { calls.push_back("BeginShadowedPass"); }
  void EndShadowedPass() override { calls.push_back("EndShadowedPass"); }
  int HasStencilBuffer() override { return hasStencil; }
  // Not logged as a call: a test reads the last values from the two fields.
  void SetShadowVolumeParams(int vertexValue, const VectorClass* extrusion) override {
    shadowVert = vertexValue;
    shadowExtrusion = *extrusion;
  }
  int LoadShadowVolumeEffect(const char*) override { return shadowEffect; }

 private:
  // Copies c indices and n x floats vertex values, so 4 vertices of the effect form give 16
  // floats. Position and orientation come from the last SetWorldTransform, which therefore has to
  // precede the volume call.
  void Volume(const char* op, const void* v, int n, int floats, const int16_t* i, int c) {
    calls.push_back(op);
    RecordedVolume r{op, n, std::vector<int16_t>(i, i + c), {}, position, orientation};
    if (v) r.vertices.assign(static_cast<const float*>(v), static_cast<const float*>(v) + n * floats);
    volumes.push_back(std::move(r));
  }
  MaterialClass* material = nullptr;
  VectorClass position{0, 0, 0};
  MatrixClass orientation = MatrixClass::Identity();
};
