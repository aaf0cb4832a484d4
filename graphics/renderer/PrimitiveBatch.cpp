/*
 * Collects vertices in fixed lists and hands them to the rasterizer in one draw per flush, using a
 * small set of built-in materials that are edited in place. Setup sizes the lists, Begin picks the
 * mode, the Add calls queue vertices and flush by themselves when room runs out, and Flush draws
 * what is left with the material, mode and 3-D switch in force at that moment. Changes to those
 * therefore belong after a flush. The one-shot draws bypass the lists but reset their counts, so a
 * pending batch has to be flushed before them.
 */
#include "PrimitiveBatch.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Shell.h"

namespace {

constexpr uint32_t kReapply = 0x80000000u;  // the rasterizer applies it on every use
constexpr int kBlendOne = 1, kBlendSrcAlpha = 9;
constexpr int kOpNone = 0, kOpDiffuse = 2, kOpModulate = 7;

// Turns a failed allocation into a printed message and false, so that Setup can back out. The
// message needs one %d for the count.
template <class T>
bool allocate(std::vector<T>& list, int count, const char* message) {
  try {
    list.assign(size_t(count), T{});
    return true;
  } catch (const std::bad_alloc&) {
    shellPrintf(message, count);
    return false;
  }
}

void setStageFlag(MaterialStage& stage, uint32_t flag, bool on) {
  stage.m_Flags = on ? stage.m_Flags | flag : stage.m_Flags & ~flag;
}

ColorVertex screenVertex(float x, float y, const ColorRGBA& c, float u = 0, float v = 0) {
  // Screen vertices keep the row in the third coordinate.
  return {{x, 0, y}, {c.red, c.green, c.blue, c.alpha}, {u, v}};
}

// Screen callers pass 0 as y and the row as z, which gives the same layout as screenVertex.
LineVertex lineVertex(float x, float y, float z, const ColorRGBA& c) {
  return {{x, y, z}, {c.red, c.green, c.blue, c.alpha}};
}

}  // namespace

PrimitiveBatchClass::PrimitiveBatchClass() {
  BuildRecords();
  m_Current = &m_Records[kUntexturedOpaque];
}

void PrimitiveBatchClass::BuildRecords() {
  for (int i = 0; i < kRecordCount; ++i) {
    MaterialClass& m = m_Records[i];
    // Wipes the whole record, so every non-zero default has to be set after it, and texture ids
    // picked earlier are lost when Setup builds the records again.
    memset(&m, 0, sizeof m);
    for (int c = 0; c < 3; ++c) m.m_Ambient[c] = m.m_Diffuse[c] = 1.0f;
    m.m_CullMode = 0;
    m.m_RendererId = -1;
    for (MaterialStage& s : m.m_Stages) s.m_TextureId = -1;
    MaterialStage& first = m.m_Stages[0];
    first.m_Flags = STAGE_FILTER_ENABLED;
    first.m_ColorOp = kOpModulate;
    first.m_AlphaOp = kOpNone;
    // Everything but the two opaque records blends, including kTexturedDiffuseAlpha and kLine3D.
    bool blended = i != kUntexturedOpaque && i != kTexturedOpaque;
    m.m_BlendOp = int16_t(blended ? kBlendSrcAlpha : kBlendOne);
    if (blended) first.m_AlphaOp = kOpModulate;
    if (i == kTexturedOpaque || i == kTexturedBlended || i == kTexturedDiffuseAlpha) {
      // SetTexture and PickImageRecord change the texture id inside these records while the
      // pointer stays the same, so the rasterizer must not skip them as already applied.
      m.m_Flags = kReapply;
      m.m_NumTextureStages = 1;
    }
    // Replaces the modulate operation just given to all blended records, so it has to follow that
    // line.
    if (i == kTexturedDiffuseAlpha || i == kLine3D) first.m_AlphaOp = kOpDiffuse;
    if (i == kLine3D) m.m_Flags = MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE;
    // Comes last so that the passes are built from the finished record.
    matInitPasses(&m);
  }
}

// Negative capacities count as zero. On failure the lists are released again and both capacities
// stay 0, which makes Fits refuse every later add.
int PrimitiveBatchClass::Setup(int vertexCapacity, int indexCapacity) {
  Release();
  vertexCapacity = vertexCapacity < 0 ? 0 : vertexCapacity;
  indexCapacity = indexCapacity < 0 ? 0 : indexCapacity;
  // Colour and line vertices get the same capacity because one vertex count serves both lists.
  if (!allocate(m_Colours, vertexCapacity, "Failed to allcoate memory for color vertex list, size %d!") ||
      !allocate(m_Lines, vertexCapacity, "Failed to allcoate memory for line vertex list, size %d!") ||
      !allocate(m_Indices, indexCapacity, "Failed to allcoate memory for index list, size %d!")) {
    Release();
    return 0;
  }
  m_VertexCapacity = vertexCapacity;
  m_IndexCapacity = indexCapacity;
  BuildRecords();
  m_Current = &m_Records[kUntexturedOpaque];
  m_VertexCount = m_IndexCount = 0;
  m_Begun = false;
  return 1;
}

void PrimitiveBatchClass::Release() {
  m_Colours = {};
  m_Lines = {};
  m_Indices = {};
  m_VertexCapacity = m_IndexCapacity = 0;
  m_VertexCount = m_IndexCount = 0;
}

// Both pointers are followed at each draw, so the renderer can swap or clear its rasterizer
// without another SetTarget. The two variables must stay alive as long as the batch draws.
RasterizerInterface* PrimitiveBatchClass::Target() const {
  if (!m_Rasterizer || !*m_Rasterizer || !m_InScene || !*m_InScene) return nullptr;
  return *m_Rasterizer;
}

// Discards whatever is still queued instead of drawing it. Any mode other than kStripMode is
// treated as an indexed list.
int PrimitiveBatchClass::Begin(int mode) {
  m_Mode = mode;
  m_Begun = true;
  m_VertexCount = m_IndexCount = 0;
  return 1;
}

// Draws the queue if there is a target, a mode has been set and vertices are waiting. The counts
// go back to zero in every case, so vertices queued outside a scene are dropped and the Add calls
// find room again.
void PrimitiveBatchClass::Flush() {
  RasterizerInterface* r = Target();
  if (r && m_Begun && m_VertexCount > 0) {
    r->SetMaterial(m_Current);
    auto draw = [&](int kind, int primitives, const void* vertices, const int16_t* indices, int indexCount) {
      // Catches runs too short for one primitive, such as a strip of two vertices, where the count
      // comes out as 0.
      if (primitives <= 0) return;
      if (m_3D) {
        // An identity transform at the origin leaves the positions as queued and replaces any
        // world transform set for an earlier draw.
        VectorClass origin = {0, 0, 0};
        MatrixClass identity = MatrixClass::Identity();
        r->SetWorldTransform(&origin, &identity);
        r->DrawIndexedPrimitives(kind, primitives, vertices, m_VertexCount, indices, indexCount);
      } else {
        r->DrawPrimitives(kind, primitives, vertices, m_VertexCount, indices, indexCount);
      }
    };
    // The kind is tested before the mode, so lines are drawn as indexed pairs even in strip mode.
    // Six line indices give 3 lines, a strip of 4 vertices gives 2 triangles, and 7 list indices
    // give 2 triangles with the last index ignored.
    if (m_Kind == kLines)
      draw(kLines, m_IndexCount / 2, m_Lines.data(), m_Indices.data(), m_IndexCount);
    else if (m_Mode == kStripMode)
      draw(kTriangles, m_VertexCount - 2, m_Colours.data(), nullptr, 0);
    else
      draw(kTriangles, m_IndexCount / 3, m_Colours.data(), m_Indices.data(), m_IndexCount);
  }
  m_VertexCount = m_IndexCount = 0;
}

// Room for this many more after a flush; a run larger than the lists themselves
// would write past them, so it is refused.
bool PrimitiveBatchClass::Fits(int vertices, int indices) const {
  if (vertices <= m_VertexCapacity && indices <= m_IndexCapacity) return true;
  shellPrintf("Primitive batch: %d vertices / %d indices exceed its lists (%d / %d), not drawn!", vertices, indices,
              m_VertexCapacity, m_IndexCapacity);
  return false;
}

// The two kinds share the counts; vertices of the other kind still queued would
// be drawn from the wrong list, so they go first.
void PrimitiveBatchClass::SwitchKind(int kind) {
  if (m_Kind != kind && m_VertexCount > 0) Flush();
  m_Kind = kind;
}

// Null selects the untextured opaque record and puts its filter and tile flags back, since callers
// receive a pointer to the record and may have changed them. Nothing is flushed here: vertices
// already queued will be drawn with the new material.
MaterialClass* PrimitiveBatchClass::SetMaterial(MaterialClass* material) {
  if (!material) {
    material = &m_Records[kUntexturedOpaque];
    MaterialStage& s = material->m_Stages[0];
    setStageFlag(s, STAGE_FILTER_ENABLED, true);
    setStageFlag(s, STAGE_TILE_U | STAGE_TILE_V, false);
  }
  m_Current = material;
  return m_Current;
}

// Returns null and keeps the current material when no lookup is set or the id holds no texture.
// Otherwise the texture's alpha channel decides between the blended and the opaque record.
MaterialClass* PrimitiveBatchClass::SetTexture(int texture, int tile, int filter) {
  bool alpha = false;
  if (!m_Lookup || !m_Lookup(texture, &alpha)) return nullptr;
  MaterialClass* m = &m_Records[alpha ? kTexturedBlended : kTexturedOpaque];
  MaterialStage& s = m->m_Stages[0];
  s.m_TextureId = texture;
  setStageFlag(s, STAGE_FILTER_ENABLED, filter != 0);
  setStageFlag(s, STAGE_TILE_U | STAGE_TILE_V, tile != 0);
  m_Current = m;
  return m;
}

// Switches between the opaque and blended twins of the current record. A caller's own material,
// kTexturedDiffuseAlpha and kLine3D have no twin and stay current unchanged.
MaterialClass* PrimitiveBatchClass::SetAlphaBlend(int enable) {
  auto move = [&](Record from, Record to) {
    MaterialStage& a = m_Records[from].m_Stages[0];
    MaterialStage& b = m_Records[to].m_Stages[0];
    // The twin may still hold an older texture, so the id and the filter and tile flags move along
    // with the switch.
    b.m_TextureId = a.m_TextureId;
    b.m_Flags = a.m_Flags;
    m_Current = &m_Records[to];
  };
  if (enable) {
    if (m_Current == &m_Records[kTexturedOpaque]) move(kTexturedOpaque, kTexturedBlended);
    else if (m_Current == &m_Records[kUntexturedOpaque]) m_Current = &m_Records[kUntexturedBlended];
  } else {
    if (m_Current == &m_Records[kTexturedBlended]) move(kTexturedBlended, kTexturedOpaque);
    else if (m_Current == &m_Records[kUntexturedBlended]) m_Current = &m_Records[kUntexturedOpaque];
  }
  return m_Current;
}

int PrimitiveBatchClass::AddVertex(const ColorVertex* vertex) {
  // Refuses the vertex when either list has no capacity at all, as before Setup; a flush could not
  // make room then.
  if (!vertex || !Fits(1, 1)) return 0;
  SwitchKind(kTriangles);
  if (m_VertexCount >= m_VertexCapacity || m_IndexCount >= m_IndexCapacity) Flush();
  // The index is stored in strip mode too, though the strip draw ignores it, so both lists can
  // trigger the flush above.
  m_Indices[size_t(m_IndexCount++)] = int16_t(m_VertexCount);
  m_Colours[size_t(m_VertexCount++)] = *vertex;
  return 1;
}

int PrimitiveBatchClass::AddLineVertex(const LineVertex* vertex) {
  if (!vertex || !Fits(1, 1)) return 0;
  SwitchKind(kLines);
  if (m_VertexCount >= m_VertexCapacity || m_IndexCount >= m_IndexCapacity) Flush();
  // Two consecutive calls make one line, because Flush pairs the indices in the order they were
  // added.
  m_Indices[size_t(m_IndexCount++)] = int16_t(m_VertexCount);
  m_Lines[size_t(m_VertexCount++)] = *vertex;
  return 1;
}

int PrimitiveBatchClass::AddVertices(int count, const ColorVertex* vertices) {
  if (count <= 0 || !vertices) return 0;
  // A strip is drawn without indices, so it needs no room in the index list.
  bool indexed = m_Mode != kStripMode;
  if (!Fits(count, indexed ? count : 0)) return 0;
  SwitchKind(kTriangles);
  // Flushes as soon as the run would fill a list exactly. After the flush the counts are 0, and
  // Fits has already made sure that the run fits into empty lists, so a run of 100 goes into lists
  // of 100.
  if (m_VertexCount + count >= m_VertexCapacity || (indexed && m_IndexCount + count >= m_IndexCapacity)) Flush();
  memcpy(&m_Colours[size_t(m_VertexCount)], vertices, sizeof(ColorVertex) * size_t(count));
  if (indexed)
    for (int i = 0; i < count; ++i) m_Indices[size_t(m_IndexCount++)] = int16_t(m_VertexCount + i);
  // Raised only after the indices are written, since they count from the old value: with 6
  // vertices queued, a run of 3 gets the indices 6, 7 and 8.
  m_VertexCount += count;
  return 1;
}

int PrimitiveBatchClass::AddLineVertices(int count, const LineVertex* vertices) {
  // Lines are indexed in every mode, so unlike AddVertices the index room is always checked.
  if (count <= 0 || !vertices || !Fits(count, count)) return 0;
  SwitchKind(kLines);
  if (m_VertexCount + count >= m_VertexCapacity || m_IndexCount + count >= m_IndexCapacity) Flush();
  memcpy(&m_Lines[size_t(m_VertexCount)], vertices, sizeof(LineVertex) * size_t(count));
  for (int i = 0; i < count; ++i) m_Indices[size_t(m_IndexCount++)] = int16_t(m_VertexCount + i);
  m_VertexCount += count;
  return 1;
}

int PrimitiveBatchClass::AddQuads(int count, const ColorVertex* vertices) {
  if (count <= 0 || !vertices) return 0;
  bool indexed = m_Mode != kStripMode;
  // A quad takes 4 vertices and 6 indices, so 100 quads need room for 400 and 600.
  if (!Fits(4 * count, indexed ? 6 * count : 0)) return 0;
  SwitchKind(kTriangles);
  if (m_VertexCount + 4 * count >= m_VertexCapacity || (indexed && m_IndexCount + 6 * count >= m_IndexCapacity))
    Flush();
  memcpy(&m_Colours[size_t(m_VertexCount)], vertices, sizeof(ColorVertex) * 4 * size_t(count));
  if (!indexed) {
    // A strip holds one quad: only its four vertices count.
    m_VertexCount += 4;
    return 1;
  }
  for (int q = 0; q < count; ++q) {
    int v = m_VertexCount + 4 * q;
    // List quads give their corners in order around the edge, and both triangles share the
    // diagonal from 0 to 2. The second quad of a call on an empty batch gets 4, 5, 6 and 4, 6, 7.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order) m_Indices[size_t(m_IndexCount++)] = int16_t(v + k);
  }
  m_VertexCount += 4 * count;
  return 1;
}

// ---- one-shot draws -------------------------------------------------------------------

void PrimitiveBatchClass::DrawLine3D(const VectorClass& a, const VectorClass& b, const ColorRGBA& colour) {
  // The queue is dropped even when there is no target to draw on.
  m_VertexCount = m_IndexCount = 0;
  RasterizerInterface* r = Target();
  if (!r) return;
  LineVertex v[2] = {lineVertex(a.x, a.y, a.z, colour), lineVertex(b.x, b.y, b.z, colour)};
  const int16_t indices[2] = {0, 1};
  // Goes straight to the rasterizer and leaves m_Current alone, so the batch material survives a
  // one-shot draw.
  r->SetMaterial(&m_Records[kLine3D]);
  VectorClass origin = {0, 0, 0};
  MatrixClass identity = MatrixClass::Identity();
  r->SetWorldTransform(&origin, &identity);
  r->DrawIndexedPrimitives(kLines, 1, v, 2, indices, 2);
}

void PrimitiveBatchClass::DrawScreenLine(float ax, float ay, float bx, float by, const ColorRGBA& colour) {
  m_VertexCount = m_IndexCount = 0;
  RasterizerInterface* r = Target();
  if (!r) return;
  LineVertex v[2] = {lineVertex(ax, 0, ay, colour), lineVertex(bx, 0, by, colour)};
  const int16_t indices[2] = {0, 1};
  // Full opacity uses the opaque record and anything below 1 the blended one, so a caller chooses
  // blending through the colour alone.
  r->SetMaterial(&m_Records[colour.alpha < 1.0f ? kUntexturedBlended : kUntexturedOpaque]);
  r->DrawPrimitives(kLines, 1, v, 2, indices, 2);
}

void PrimitiveBatchClass::DrawScreenRect(float ax, float ay, float bx, float by, const ColorRGBA& colour) {
  m_VertexCount = m_IndexCount = 0;
  RasterizerInterface* r = Target();
  if (!r) return;
  LineVertex v[4] = {lineVertex(ax, 0, ay, colour), lineVertex(bx, 0, ay, colour), lineVertex(bx, 0, by, colour),
                     lineVertex(ax, 0, by, colour)};
  // Four corners are shared by four lines: each pair is one side, and the last pair, 3 and 0,
  // closes the outline.
  const int16_t indices[8] = {0, 1, 1, 2, 2, 3, 3, 0};
  r->SetMaterial(&m_Records[colour.alpha < 1.0f ? kUntexturedBlended : kUntexturedOpaque]);
  r->DrawPrimitives(kLines, 4, v, 4, indices, 8);
}

void PrimitiveBatchClass::FillScreenRect(float ax, float ay, float bx, float by, const ColorRGBA& colour) {
  m_VertexCount = m_IndexCount = 0;
  RasterizerInterface* r = Target();
  if (!r) return;
  // The corners run in strip order, crossing from (bx, ay) to (ax, by), so that 4 vertices without
  // indices cover the rectangle with 2 triangles. The edge order of DrawScreenRect would not.
  ColorVertex v[4] = {screenVertex(ax, ay, colour), screenVertex(bx, ay, colour), screenVertex(ax, by, colour),
                      screenVertex(bx, by, colour)};
  r->SetMaterial(&m_Records[colour.alpha < 1.0f ? kUntexturedBlended : kUntexturedOpaque]);
  r->DrawPrimitives(kTriangles, 2, v, 4, nullptr, 0);
}

MaterialClass* PrimitiveBatchClass::PickImageRecord(int texture, float alpha) {
  bool hasAlpha = false;
  if (!m_Lookup || !m_Lookup(texture, &hasAlpha)) return nullptr;
  // The opaque record is used only if the image is fully opaque and its texture has no alpha
  // channel. These records are shared with SetTexture, so a batch using the same one must set its
  // texture again after an image is drawn.
  MaterialClass* m = &m_Records[alpha < 1.0f || hasAlpha ? kTexturedBlended : kTexturedOpaque];
  m->m_Stages[0].m_TextureId = texture;
  setStageFlag(m->m_Stages[0], STAGE_TILE_U | STAGE_TILE_V, false);
  return m;
}

void PrimitiveBatchClass::DrawImageQuad(const float corners[4][2], const float uv[4][2], float alpha,
                                        MaterialClass* material) {
  // The target is not tested here; both callers return early without one.
  RasterizerInterface* r = Target();
  ColorRGBA white = {1, 1, 1, alpha};
  ColorVertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = screenVertex(corners[i][0], corners[i][1], white, uv[i][0], uv[i][1]);
  r->SetMaterial(material);
  r->DrawPrimitives(kTriangles, 2, v, 4, nullptr, 0);
}

void PrimitiveBatchClass::DrawScreenImage(float x, float y, float w, float h, int texture, float alpha, int filter,
                                          int screenWidth, int screenHeight) {
  if (!Target()) return;
  MaterialClass* m = PickImageRecord(texture, alpha);
  // The queue is dropped once a target exists, even if the texture is then missing.
  m_VertexCount = m_IndexCount = 0;
  if (!m) return;
  setStageFlag(m->m_Stages[0], STAGE_FILTER_ENABLED, filter != 0);
  float x0 = x, x1 = x + w, y0 = y, y1 = y + h, u0 = 0, u1 = 1, v0 = 0, v1 = 1;
  if (screenWidth > 0 && screenHeight > 0) {
    float W = float(screenWidth), H = float(screenHeight);
    // The texture coordinate moves by the share of the image cut away, so the visible part keeps
    // its scale. An image 40 wide at x = -10 starts at u0 = 10 / 40 = 0.25; at x = 780 on a screen
    // 800 wide it ends at u1 = 20 / 40 = 0.5.
    if (x < 0) x0 = 0, u0 = -x / w;
    if (x + w > W) x1 = W, u1 = (W - x) / w;
    if (y < 0) y0 = 0, v0 = -y / h;
    if (y + h > H) y1 = H, v1 = (H - y) / h;
  }
  const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  const float uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
  DrawImageQuad(corners, uv, alpha, m);
}

void PrimitiveBatchClass::DrawRotatedScreenImage(float x, float y, float w, float h, int texture, float alpha,
                                                 float angle) {
  if (!Target()) return;
  MaterialClass* m = PickImageRecord(texture, alpha);
  m_VertexCount = m_IndexCount = 0;
  if (!m) return;
  // Set each time because DrawScreenImage may have left the filter off in the same record.
  setStageFlag(m->m_Stages[0], STAGE_FILTER_ENABLED, true);
  float a = w / 2, b = h / 2, cx = x + a, cy = y + b, c = std::cos(angle), s = std::sin(angle);
  // Each corner is turned about the image centre, and an angle of 0 gives back the plain
  // rectangle. A 40 by 20 image at the origin has its centre at (20, 10); turned by a quarter, its
  // first corner moves from (0, 0) to (30, -10), and the image covers 20 by 40 about the same
  // centre.
  const float corners[4][2] = {{cx - a * c + b * s, cy - b * c - a * s},
                               {cx + a * c + b * s, cy - b * c + a * s},
                               {cx - a * c - b * s, cy + b * c - a * s},
                               {cx + a * c - b * s, cy + b * c + a * s}};
  // The texture turns with the corners, so its coordinates stay fixed; there is no cutting to the
  // screen in this form.
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  DrawImageQuad(corners, uv, alpha, m);
}
