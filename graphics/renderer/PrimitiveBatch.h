// PrimitiveBatchClass: the renderer's one batch of coloured or textured
// triangles and lines that change every frame (head-up symbols, scopes, menus,
// debug lines). Vertices are copied into lists made once at set-up and handed
// to the rasterizer in one draw per flush, in screen space or through the 3-D
// transforms. The one-shot 2-D forms (lines, rectangles, images) draw at once.
#pragma once
#include <cstdint>
#include <vector>

#include "MaterialClass.h"
#include "Rasterizer.h"
#include "interfaces/gfx.h"

class PrimitiveBatchClass {
 public:
  // Batch modes and kinds.
  static constexpr int kStripMode = 4;
  static constexpr int kTriangles = RVK_COLOR_1;
  static constexpr int kLines = RVK_LINE;

  // The built-in materials, in record order.
  enum Record : int {
    kUntexturedOpaque,
    kUntexturedBlended,
    kTexturedOpaque,
    kTexturedBlended,
    kTexturedDiffuseAlpha,
    kLine3D,
    kRecordCount
  };

  // Whether an id holds a texture (the texture list's answer) and whether it has
  // an alpha channel.
  using TextureLookup = bool (*)(int texture, bool* hasAlpha);

  PrimitiveBatchClass();
  ~PrimitiveBatchClass() { Release(); }
  PrimitiveBatchClass(const PrimitiveBatchClass&) = delete;
  PrimitiveBatchClass& operator=(const PrimitiveBatchClass&) = delete;

  // 0 when a list cannot be allocated (reported).
  int Setup(int vertexCapacity, int indexCapacity);
  void Release();
  void SetTextureLookup(TextureLookup lookup) { m_Lookup = lookup; }

  // Draws go to this rasterizer and only while *inScene is set.
  void SetTarget(RasterizerInterface* const* rasterizer, const int* inScene) {
    m_Rasterizer = rasterizer;
    m_InScene = inScene;
  }

  int Begin(int mode);
  void Flush();
  MaterialClass* SetMaterial(MaterialClass* material);
  MaterialClass* SetTexture(int texture, int tile, int filter);
  void Set3D(int enable) { m_3D = enable; }
  MaterialClass* SetAlphaBlend(int enable);
  int AddVertex(const ColorVertex* vertex);
  int AddLineVertex(const LineVertex* vertex);
  int AddVertices(int count, const ColorVertex* vertices);
  int AddLineVertices(int count, const LineVertex* vertices);
  int AddQuads(int count, const ColorVertex* vertices);

  // One-shot draws; positions in pixels (screen forms) or relative to the camera.
  void DrawLine3D(const VectorClass& a, const VectorClass& b, const ColorRGBA& colour);
  void DrawScreenLine(float ax, float ay, float bx, float by, const ColorRGBA& colour);
  void DrawScreenRect(float ax, float ay, float bx, float by, const ColorRGBA& colour);
  void FillScreenRect(float ax, float ay, float bx, float by, const ColorRGBA& colour);
  // screenWidth/screenHeight > 0 cut the quad to the screen with its texture
  // coordinates in proportion.
  void DrawScreenImage(float x, float y, float w, float h, int texture, float alpha, int filter,
                       int screenWidth = 0, int screenHeight = 0);
  void DrawRotatedScreenImage(float x, float y, float w, float h, int texture, float alpha, float angle);

  // For tests.
  int GetVertexCount() const { return m_VertexCount; }
  int GetIndexCount() const { return m_IndexCount; }
  int GetKind() const { return m_Kind; }
  MaterialClass* GetCurrent() const { return m_Current; }
  MaterialClass* GetRecord(Record r) { return &m_Records[r]; }

 private:
  RasterizerInterface* Target() const;
  bool Fits(int vertices, int indices) const;
  void SwitchKind(int kind);
  MaterialClass* PickImageRecord(int texture, float alpha);
  void DrawImageQuad(const float corners[4][2], const float uv[4][2], float alpha, MaterialClass* material);
  void BuildRecords();

  int m_VertexCapacity = 0, m_IndexCapacity = 0;
  int m_Mode = 0;
  bool m_Begun = false;  // no flush draws before a mode was set
  int m_Kind = kTriangles;
  int m_3D = 0;
  int m_VertexCount = 0, m_IndexCount = 0;
  std::vector<ColorVertex> m_Colours;
  std::vector<LineVertex> m_Lines;
  std::vector<int16_t> m_Indices;
  MaterialClass* m_Current = nullptr;
  MaterialClass m_Records[kRecordCount];
  TextureLookup m_Lookup = nullptr;
  RasterizerInterface* const* m_Rasterizer = nullptr;
  const int* m_InScene = nullptr;
};
