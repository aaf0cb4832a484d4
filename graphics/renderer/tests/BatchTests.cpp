// The primitive batch and the 2-D operations on it, against a recording
// rasterizer: list sizes and flushing, modes, kinds, the built-in materials and
// their switches, and what the one-shot forms hand to the rasterizer.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "RendererClass.h"
#include "RendererTestSupport.h"
#include "core/CoreServices.h"

namespace {

using namespace rendertest;

// One draw call as the rasterizer received it. Vertices and indices are copied, because the
// pointers belong to the caller and a test looks at them only after later calls. Just one of
// colours and lines is filled, chosen by kind, so check kind before indexing either.
struct Draw {
  bool screen = false;  // DrawPrimitives (pre-transformed) or the transformed draw
  int kind = 0, primitives = 0, vertexCount = 0;
  bool indexed = false;
  std::vector<int16_t> indices;
  std::vector<ColorVertex> colours;
  std::vector<LineVertex> lines;
  MaterialClass* material = nullptr;
  MaterialClass materialCopy = {};
  bool worldIdentity = false;  // the identity at the origin was set before it
};

// Shared by the recorder, which appends, and the tests, which read. It is a global because the
// renderer obtains the recorder through a factory function and the tests hold no pointer to it.
// Start empties it for each test.
std::vector<Draw> g_Draws;

// Records the draws with the material and the world transform before them.
class RecordingRasterizer final : public NullRasterizer {
 public:
  // Exact comparison: the matrix must equal the identity byte for byte, so even a negative zero in
  // it would count as another transform. A later call replaces the answer of an earlier one, so
  // the last transform before a draw decides.
  void SetWorldTransform(const VectorClass* p, const MatrixClass* o) override {
    MatrixClass id = MatrixClass::Identity();
    m_WorldIdentity = p->x == 0 && p->y == 0 && p->z == 0 && memcmp(o, &id, sizeof id) == 0;
  }
  // Only the pointer is kept here; the fields are read when a draw arrives, so changes made to the
  // material between this call and the draw show up in the record.
  void SetMaterial(MaterialClass* m) override { m_Material = m; }
  // Reaching this override rather than DrawPrimitives is what a test sees as screen == false: the
  // vertices still have to go through the world transform.
  void DrawIndexedPrimitives(int kind, int primitives, const void* v, int count, const int16_t* indices,
                             int indexCount) override {
    Record(false, kind, primitives, v, count, indices, indexCount);
  }
  void DrawPrimitives(int kind, int primitives, const void* v, int count, const int16_t* indices,
                      int indexCount) override {
    Record(true, kind, primitives, v, count, indices, indexCount);
  }

 private:
  // Both draw forms end here. The vertex pointer is untyped, so kind alone decides how its count
  // elements are read: LineVertex for RVK_LINE, ColorVertex for any other kind. A new vertex
  // layout would need its own branch.
  void Record(bool screen, int kind, int primitives, const void* v, int count, const int16_t* indices,
              int indexCount) {
    Draw d;
    d.screen = screen, d.kind = kind, d.primitives = primitives, d.vertexCount = count;
    // Kept apart from the index list, so that a draw without indices can be told from one that
    // passed an empty list.
    d.indexed = indices != nullptr;
    if (indices) d.indices.assign(indices, indices + indexCount);
    if (kind == RVK_LINE)
      d.lines.assign(static_cast<const LineVertex*>(v), static_cast<const LineVertex*>(v) + count);
    else
      d.colours.assign(static_cast<const ColorVertex*>(v), static_cast<const ColorVertex*>(v) + count);
    // The pointer tells which record was used; the copy keeps its fields as they were at this
    // draw. Both are needed because the built-in records are reused, and a later texture or image
    // call changes their stage.
    d.material = m_Material;
    if (m_Material) d.materialCopy = *m_Material;
    d.worldIdentity = m_WorldIdentity;
    // Each draw uses up the flag. A second draw reports the identity only if SetWorldTransform was
    // called again for it, so a transform left from an earlier draw does not count.
    m_WorldIdentity = false;
    g_Draws.push_back(std::move(d));
  }
  MaterialClass* m_Material = nullptr;
  bool m_WorldIdentity = false;
};

RasterizerInterface* makeRecorder(const RasterizerContext&) { return new RecordingRasterizer; }

// The texture list's answers: id -> has alpha.
std::map<int, bool> g_Textures;
// An unknown id returns false and leaves *hasAlpha unwritten, so a caller may read it only after
// true.
bool lookUp(int texture, bool* hasAlpha) {
  auto it = g_Textures.find(texture);
  if (it == g_Textures.end()) return false;
  *hasAlpha = it->second;
  return true;
}

// The two ids Start registers, one for each answer about alpha. Tests that need a missing texture
// use ids outside this pair, such as 77 and 99.
constexpr int kOpaqueTexture = 3, kAlphaTexture = 5;

// Each test begins inside an open scene on a 640 x 480 screen, with room for 8 vertices and 12
// indices and nothing recorded. The lists are this small so that a test can fill or overrun them
// with a handful of vertices.
class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    // Must come before Start: gfxInitialize is where the renderer gets its rasterizer, and the
    // recorder has to be the one it gets.
    rendererSetRasterizerFactory(&makeRecorder);
    Start(8, 12);
  }
  // The factory is set through a free function and outlives the fixture, so it is put back to null
  // for the tests that run afterwards, once the renderer using the recorder is shut down.
  void TearDown() override {
    renderer.gfxShutdown();
    rendererSetRasterizerFactory(nullptr);
    coreShutdown(core);
  }
  // Tests may call this again to get other list sizes, which is why it shuts the renderer down
  // first; from SetUp that shutdown meets a renderer not yet initialized. The texture lookup is
  // installed anew each time, and the records are cleared last so that nothing drawn during setup
  // is counted.
  void Start(int vertices, int indices) {
    renderer.gfxShutdown();
    GraphicsSettings s = screenSettings(640, 480);
    s.maxVertexCount = vertices, s.maxIndexCount = indices, s.maxTextureCount = 16;
    s.maxMeshPerScene = 4, s.maxModelPerScene = 4, s.maxLightPerScene = 4;
    RendererOptions options = {};
    ASSERT_EQ(1, renderer.gfxInitialize(&s, &options));
    g_Textures = {{kOpaqueTexture, false}, {kAlphaTexture, true}};
    renderer.Batch().SetTextureLookup(&lookUp);
    renderer.gfxBeginScene();
    g_Draws.clear();
  }
  // Returns the batch's own record, not a copy, so tests can compare its address with
  // Draw::material.
  MaterialClass* Record(PrimitiveBatchClass::Record r) { return renderer.Batch().GetRecord(r); }

  CoreServices core;
  RendererClass renderer;
};

// The second argument goes into the third position component and the middle one stays 0. Checks of
// position[2] throughout these tests are therefore checks of the screen row.
ColorVertex cv(float x, float y) { return {{x, 0, y}, {1, 1, 1, 1}, {0, 0}}; }
LineVertex lv(float x, float y) { return {{x, 0, y}, {1, 1, 1, 1}}; }

// In list mode each vertex also adds an index, so the vertex limit of 8 is met before the index
// limit of 12. The flush hands over all eight vertices, but 8 / 3 gives two triangles and the last
// two vertices belong to none.
TEST_F(BatchTest, TheAddThatFillsTheListDoesNotFlushTheNextOneFlushesFirst) {
  renderer.gfxBeginPrimitives(0);
  for (int i = 0; i < 8; ++i) {
    ColorVertex v = cv(float(i), 0);
    renderer.gfxAddVertex(&v);
  }
  EXPECT_TRUE(g_Draws.empty()) << "eight of eight vertices still fit";
  ColorVertex ninth = cv(9, 0);
  renderer.gfxAddVertex(&ninth);
  ASSERT_EQ(1u, g_Draws.size());
  EXPECT_EQ(8, g_Draws[0].vertexCount);
  EXPECT_EQ(2, g_Draws[0].primitives) << "eight indices make two whole triangles";
  EXPECT_EQ(1, renderer.Batch().GetVertexCount()) << "the ninth starts the next run";
  EXPECT_EQ(1, renderer.Batch().GetIndexCount());
}

// The primitive count follows the mode and kind: a strip of 5 gives 5 - 2 = 3 triangles, a list of
// 6 gives 6 / 3 = 2, and 4 line vertices give 4 / 2 = 2 lines.
TEST_F(BatchTest, FlushDrawsEachModeAndKindAsItsPrimitives) {
  // Strip mode: five vertices are three triangles, without indices.
  renderer.gfxBeginPrimitives(PrimitiveBatchClass::kStripMode);
  ColorVertex five[5] = {cv(0, 0), cv(1, 0), cv(0, 1), cv(1, 1), cv(0, 2)};
  renderer.gfxAddVertices(5, five);
  renderer.gfxFlushPrimitives();
  // Indexed lists: six vertices are two triangles with consecutive indices.
  renderer.gfxBeginPrimitives(0);
  ColorVertex six[6] = {cv(0, 0), cv(1, 0), cv(0, 1), cv(1, 1), cv(0, 2), cv(2, 2)};
  renderer.gfxAddVertices(6, six);
  renderer.gfxFlushPrimitives();
  // Lines: always indexed, two indices a line.
  LineVertex four[4] = {lv(0, 0), lv(5, 0), lv(5, 5), lv(0, 5)};
  // There is no new gfxBeginPrimitives here: the mode outlives a flush, and the kind comes from
  // which add function is called.
  renderer.gfxAddLineVertices(4, four);
  renderer.gfxFlushPrimitives();
  ASSERT_EQ(3u, g_Draws.size());
  EXPECT_EQ(RVK_COLOR_1, g_Draws[0].kind);
  EXPECT_EQ(3, g_Draws[0].primitives);
  EXPECT_FALSE(g_Draws[0].indexed);
  EXPECT_EQ(2, g_Draws[1].primitives);
  EXPECT_EQ((std::vector<int16_t>{0, 1, 2, 3, 4, 5}), g_Draws[1].indices);
  EXPECT_EQ(RVK_LINE, g_Draws[2].kind);
  EXPECT_EQ(2, g_Draws[2].primitives);
  EXPECT_EQ(5.0f, g_Draws[2].lines[1].position[0]);
  for (const Draw& d : g_Draws) EXPECT_TRUE(d.screen);
  EXPECT_EQ(0, renderer.Batch().GetVertexCount());
}

TEST_F(BatchTest, QuadsAreTwoTrianglesEachAndOneStripQuadInStripMode) {
  Start(16, 24);
  renderer.gfxBeginPrimitives(0);
  ColorVertex quads[8] = {cv(0, 0), cv(1, 0), cv(1, 1), cv(0, 1), cv(2, 0), cv(3, 0), cv(3, 1), cv(2, 1)};
  renderer.gfxAddQuads(2, quads);
  renderer.gfxFlushPrimitives();
  ASSERT_EQ(1u, g_Draws.size());
  EXPECT_EQ(4, g_Draws[0].primitives);
  // List mode expects the corners in order round the quad and splits it along the diagonal from 0
  // to 2. The second quad repeats the pattern with 4 added to each index.
  EXPECT_EQ((std::vector<int16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), g_Draws[0].indices);
  renderer.gfxBeginPrimitives(PrimitiveBatchClass::kStripMode);
  // In strip mode the four corners are queued as they come, without indices, and 4 - 2 = 2
  // triangles result. A caller wanting a proper quad must then pass them in zigzag order, not
  // round the edge.
  renderer.gfxAddQuads(1, quads);
  EXPECT_EQ(4, renderer.Batch().GetVertexCount());
  EXPECT_EQ(0, renderer.Batch().GetIndexCount());
  renderer.gfxFlushPrimitives();
  EXPECT_EQ(2, g_Draws[1].primitives);
  EXPECT_FALSE(g_Draws[1].indexed);
}

TEST_F(BatchTest, ThreeDBatchesGoThroughTheIdentityWorldTransform) {
  // Set before gfxBeginPrimitives on purpose or not, the order matters to the check: beginning a
  // batch must leave the 3-D switch alone. The identity is needed because a transform left from a
  // model would move these vertices.
  renderer.gfxSetPrimitive3D(1);
  renderer.gfxBeginPrimitives(0);
  ColorVertex tri[3] = {cv(0, 0), cv(1, 0), cv(0, 1)};
  renderer.gfxAddVertices(3, tri);
  renderer.gfxFlushPrimitives();
  ASSERT_EQ(1u, g_Draws.size());
  EXPECT_FALSE(g_Draws[0].screen);
  EXPECT_TRUE(g_Draws[0].worldIdentity);
}

TEST_F(BatchTest, NothingIsDrawnWithoutAModeOrOutsideAScene) {
  ColorVertex tri[3] = {cv(0, 0), cv(1, 0), cv(0, 1)};
  renderer.gfxAddVertices(3, tri);
  renderer.gfxFlushPrimitives();
  EXPECT_TRUE(g_Draws.empty()) << "no gfxBeginPrimitives yet";
  // From here on the mode is set and only the closed scene holds the draws back.
  renderer.gfxEndScene();
  renderer.gfxBeginPrimitives(0);
  renderer.gfxAddVertices(3, tri);
  renderer.gfxFlushPrimitives();
  EXPECT_TRUE(g_Draws.empty());
  EXPECT_EQ(0, renderer.Batch().GetVertexCount()) << "the flush still empties the batch";
  // Three vertices are queued again to tell the two one-shot calls apart: the image returns before
  // touching the batch, while the line resets it even though it cannot draw.
  renderer.gfxAddVertices(3, tri);
  renderer.gfxDrawImagePixels(0, 0, 8, 8, kOpaqueTexture, 0);
  EXPECT_EQ(3, renderer.Batch().GetVertexCount()) << "an image outside a scene leaves the batch alone";
  int a[2] = {0, 0}, b[2] = {5, 5};
  ColorRGBA white = {1, 1, 1, 1};
  renderer.gfxDrawLinePixels(a, b, &white);
  EXPECT_EQ(0, renderer.Batch().GetVertexCount()) << "a line outside a scene empties it";
  EXPECT_TRUE(g_Draws.empty());
}

TEST_F(BatchTest, ADrawnLine3DDropsWhatTheBatchHeld) {
  renderer.gfxBeginPrimitives(0);
  ColorVertex tri[3] = {cv(0, 0), cv(1, 0), cv(0, 1)};
  renderer.gfxAddVertices(3, tri);
  VectorClass a = {1, 2, 3}, b = {4, 5, 6};
  ColorRGBA red = {1, 0, 0, 1};
  // The 3-D line draws at once and takes over the batch's lists, so the triangle queued before it
  // is lost, and the flush that follows finds nothing. Callers must flush first if they want to
  // keep what is queued.
  renderer.gfxDrawLine3D(&a, &b, &red);
  renderer.gfxFlushPrimitives();
  ASSERT_EQ(1u, g_Draws.size()) << "the queued triangle is not drawn";
  const Draw& d = g_Draws[0];
  EXPECT_FALSE(d.screen);
  EXPECT_TRUE(d.worldIdentity);
  EXPECT_EQ(RVK_LINE, d.kind);
  EXPECT_EQ(Record(PrimitiveBatchClass::kLine3D), d.material);
  EXPECT_EQ(MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE, d.materialCopy.m_Flags);
  EXPECT_EQ(6.0f, d.lines[1].position[2]);
}

// Mixed kinds share the counts; the other kind's vertices must not be drawn
// from the wrong list.
TEST_F(BatchTest, SwitchingBetweenLinesAndTrianglesDrawsWhatWasQueuedFirst) {
  renderer.gfxBeginPrimitives(0);
  LineVertex line[2] = {lv(0, 0), lv(9, 9)};
  renderer.gfxAddLineVertices(2, line);
  ColorVertex tri[3] = {cv(0, 0), cv(1, 0), cv(0, 1)};
  // Adding the other kind triggers the first draw, with the two line vertices; the explicit flush
  // makes the second. Without that early draw the shared count would reach 5 and cover vertices
  // missing from either list.
  renderer.gfxAddVertices(3, tri);
  renderer.gfxFlushPrimitives();
  ASSERT_EQ(2u, g_Draws.size());
  EXPECT_EQ(RVK_LINE, g_Draws[0].kind);
  EXPECT_EQ(9.0f, g_Draws[0].lines[1].position[0]);
  EXPECT_EQ(RVK_COLOR_1, g_Draws[1].kind);
  EXPECT_EQ(3, g_Draws[1].vertexCount);
}

TEST_F(BatchTest, ARunLargerThanTheListsIsRefusedNotWrittenPastThem) {
  renderer.gfxBeginPrimitives(0);
  std::vector<ColorVertex> many(9, cv(0, 0));
  EXPECT_EQ(0, renderer.gfxAddVertices(9, many.data()));
  // Three quads would read 12 vertices and the array holds 9, so the size check has to come before
  // any vertex is read.
  EXPECT_EQ(0, renderer.gfxAddQuads(3, many.data())) << "18 indices for a list of 12";
  EXPECT_EQ(0, renderer.Batch().GetVertexCount());
  // With no room at all, flushing cannot help, so the add must give up rather than flush and then
  // write.
  Start(0, 0);
  ColorVertex v = cv(0, 0);
  EXPECT_EQ(0, renderer.gfxAddVertex(&v)) << "lists of size 0 take nothing";
}

TEST_F(BatchTest, TextureAndAlphaBlendSwitchesPickTheBuiltInRecords) {
  // A failed lookup returns null and leaves the current material as it was, here the untextured
  // opaque one that a fresh batch starts with.
  EXPECT_EQ(nullptr, renderer.gfxSetPrimitiveTexture(99, 0, 0)) << "no such texture";
  EXPECT_EQ(Record(PrimitiveBatchClass::kUntexturedOpaque), renderer.Batch().GetCurrent());

  // The second argument turns on tiling in both directions and the third filtering; with 1, 0 only
  // the two tile flags are set.
  MaterialClass* m = renderer.gfxSetPrimitiveTexture(kOpaqueTexture, 1, 0);
  ASSERT_EQ(Record(PrimitiveBatchClass::kTexturedOpaque), m);
  EXPECT_EQ(kOpaqueTexture, m->m_Stages[0].m_TextureId);
  EXPECT_EQ(STAGE_TILE_U | STAGE_TILE_V, m->m_Stages[0].m_Flags);

  // Switching blending moves to the partner record, so texture id and stage flags must be carried
  // across or the batch would draw with whatever that record last held.
  MaterialClass* blended = renderer.gfxSetPrimitiveAlphaBlend(1);
  ASSERT_EQ(Record(PrimitiveBatchClass::kTexturedBlended), blended);
  EXPECT_EQ(kOpaqueTexture, blended->m_Stages[0].m_TextureId) << "the texture goes with it";
  EXPECT_EQ(STAGE_TILE_U | STAGE_TILE_V, blended->m_Stages[0].m_Flags);
  EXPECT_EQ(9, blended->m_PassTables[0].m_Passes[0].m_BlendOp);
  EXPECT_EQ(Record(PrimitiveBatchClass::kTexturedOpaque), renderer.gfxSetPrimitiveAlphaBlend(0));

  EXPECT_EQ(Record(PrimitiveBatchClass::kTexturedBlended), renderer.gfxSetPrimitiveTexture(kAlphaTexture, 0, 1))
      << "a texture with alpha blends";

  // Null means back to the built-in untextured opaque record, whatever was current, with filtering
  // on and tiling off.
  MaterialClass* plain = renderer.gfxSetPrimitiveMaterial(nullptr);
  ASSERT_EQ(Record(PrimitiveBatchClass::kUntexturedOpaque), plain);
  EXPECT_EQ(STAGE_FILTER_ENABLED, plain->m_Stages[0].m_Flags);
  EXPECT_EQ(Record(PrimitiveBatchClass::kUntexturedBlended), renderer.gfxSetPrimitiveAlphaBlend(1));

  // The batch keeps the address of a caller's material, as the draw below shows, so such a
  // material has to live at least until the flush. The blend switch does not replace it with a
  // built-in record.
  MaterialClass own = {};
  EXPECT_EQ(&own, renderer.gfxSetPrimitiveMaterial(&own));
  EXPECT_EQ(&own, renderer.gfxSetPrimitiveAlphaBlend(1)) << "a caller's material stays";

  renderer.gfxBeginPrimitives(0);
  ColorVertex tri[3] = {cv(0, 0), cv(1, 0), cv(0, 1)};
  renderer.gfxAddVertices(3, tri);
  renderer.gfxFlushPrimitives();
  ASSERT_EQ(1u, g_Draws.size());
  EXPECT_EQ(&own, g_Draws[0].material) << "the flush hands over the current material";
}

TEST_F(BatchTest, BuiltInRecordsAreSetUpForTheirUse) {
  // Rows are filled by position, so the field order matters: {kUntexturedBlended, 9, 0, 7, 0} is
  // blend op 9, no stages, alpha op 7 and no flags.
  struct Case {
    PrimitiveBatchClass::Record record;
    int blendOp, stageCount, alphaOp;
    uint32_t flags;
  } cases[] = {
      {PrimitiveBatchClass::kUntexturedOpaque, 1, 0, 0, 0},
      {PrimitiveBatchClass::kUntexturedBlended, 9, 0, 7, 0},
      {PrimitiveBatchClass::kTexturedOpaque, 1, 1, 0, 0x80000000u},
      {PrimitiveBatchClass::kTexturedBlended, 9, 1, 7, 0x80000000u},
      {PrimitiveBatchClass::kTexturedDiffuseAlpha, 9, 1, 2, 0x80000000u},
      {PrimitiveBatchClass::kLine3D, 9, 0, 2, MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE},
  };
  for (const Case& c : cases) {
    const MaterialClass* m = Record(c.record);
    SCOPED_TRACE(int(c.record));
    EXPECT_EQ(-1, m->m_RendererId);
    EXPECT_EQ(1.0f, m->m_Diffuse[0]);
    EXPECT_EQ(1.0f, m->m_Ambient[2]);
    EXPECT_EQ(c.flags, m->m_Flags);
    // Holds for the textured records too, but only because no texture has been set since the
    // renderer was initialized.
    EXPECT_EQ(-1, m->m_Stages[0].m_TextureId);
    EXPECT_EQ(7, m->m_Stages[0].m_ColorOp);
    EXPECT_EQ(c.alphaOp, m->m_Stages[0].m_AlphaOp);
    // Each pass table must agree, so that a record behaves the same whichever table is used to
    // draw it.
    for (const MaterialPassTable& t : m->m_PassTables) {
      EXPECT_EQ(1, t.m_PassCount);
      EXPECT_EQ(c.blendOp, t.m_Passes[0].m_BlendOp);
      EXPECT_EQ(c.stageCount, t.m_Passes[0].m_StageCount);
    }
  }
}

TEST_F(BatchTest, ScreenLinesAndRectanglesBlendOnlyBelowFullOpacity) {
  int a[2] = {10, 20}, b[2] = {30, 40};
  ColorRGBA solid = {1, 0, 0, 1}, glass = {1, 0, 0, 0.5f};
  // These one-shot forms need neither gfxBeginPrimitives nor a flush: each call yields its own
  // draw, in call order.
  renderer.gfxDrawLinePixels(a, b, &solid);
  renderer.gfxDrawRectPixels(a, b, &glass);
  renderer.gfxFillRectPixels(a, b, &solid);
  ASSERT_EQ(3u, g_Draws.size());
  EXPECT_EQ(Record(PrimitiveBatchClass::kUntexturedOpaque), g_Draws[0].material);
  EXPECT_EQ(Record(PrimitiveBatchClass::kUntexturedBlended), g_Draws[1].material);
  const Draw& outline = g_Draws[1];
  EXPECT_EQ(4, outline.primitives);
  // a -> (b.x, a.y) -> b -> (a.x, b.y) -> a
  std::vector<std::pair<float, float>> path;
  // Following the indices gives the drawn path whether the corners are stored once and shared or
  // repeated for each side. Four sides make eight entries, each side starting where the last
  // ended.
  for (int16_t i : outline.indices) {
    const LineVertex& v = outline.lines[size_t(i)];
    path.push_back({v.position[0], v.position[2]});
  }
  std::vector<std::pair<float, float>> want = {{10, 20}, {30, 20}, {30, 20}, {30, 40},
                                               {30, 40}, {10, 40}, {10, 40}, {10, 20}};
  EXPECT_EQ(want, path);
  const Draw& fill = g_Draws[2];
  // The fill is a four-vertex strip: vertex 1 is the top right corner (30, 20) and vertex 3 the
  // bottom right, so its row is 40.
  EXPECT_FALSE(fill.indexed);
  EXPECT_EQ(2, fill.primitives);
  EXPECT_EQ(30.0f, fill.colours[1].position[0]);
  EXPECT_EQ(20.0f, fill.colours[1].position[2]);
  EXPECT_EQ(40.0f, fill.colours[3].position[2]);
}

// The inputs separate truncation from rounding: 319.5 would round to 320 and 119.75 to 120. The
// value 1.0 lands on 639 and 479, the last column and row.
TEST_F(BatchTest, FractionsBecomePixelsOverWidthAndHeightLessOne) {
  float a[2] = {0.5f, 1.0f}, b[2] = {1.0f, 0.25f};
  ColorRGBA white = {1, 1, 1, 1};
  renderer.gfxDrawLine(a, b, &white);
  ASSERT_EQ(1u, g_Draws.size());
  EXPECT_EQ(319.0f, g_Draws[0].lines[0].position[0]) << "0.5 x 639 = 319.5, truncated";
  EXPECT_EQ(479.0f, g_Draws[0].lines[0].position[2]);
  EXPECT_EQ(639.0f, g_Draws[0].lines[1].position[0]);
  EXPECT_EQ(119.0f, g_Draws[0].lines[1].position[2]) << "0.25 x 479 = 119.75, truncated";
}

// Corners of an image draw (strip order: top left, top right, bottom left,
// bottom right) as x, y, u, v.
struct Corner {
  float x, y, u, v;
};
// Keeps the order of the draw, so index 0 is the top left corner and index 3 the bottom right.
std::vector<Corner> corners(const Draw& d) {
  std::vector<Corner> out;
  for (const ColorVertex& v : d.colours) out.push_back({v.position[0], v.position[2], v.uv[0], v.uv[1]});
  return out;
}

TEST_F(BatchTest, ImagesAreCulledKeptOrClippedWithTheirTextureCoordinates) {
  // Unlike lines, images keep fractional pixels. The first row starts at 1.0 x 639 = 639, still
  // short of the width 640, yet must be dropped. The second runs from -319.5 to -319.5 + 255.6 =
  // -63.9, wholly off the left. The clipped one ends at -319.5 + 383.4 = 63.9.
  struct Case {
    float x, y, w, h;
    bool drawn;
    Corner topLeft, bottomRight;
  } cases[] = {
      {1.0f, 0, 0.5f, 0.5f, false, {}, {}},
      {-0.5f, 0, 0.4f, 0.5f, false, {}, {}},
      {0, 0, 1, 1, true, {0, 0, 0, 0}, {639, 479, 1, 1}},
      // X = -319.5, W = 383.4: cut at 0 with u from 319.5 / 383.4.
      {-0.5f, 0, 0.6f, 0.5f, true, {0, 0, 319.5f / 383.4f, 0}, {63.9f, 239.5f, 1, 1}},
      // Past the bottom: cut at the screen height 480, v to (480 - 239.5) / 479.
      {0, 0.5f, 0.5f, 1.0f, true, {0, 239.5f, 0, 0}, {319.5f, 480, 1, (480 - 239.5f) / 479}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.w << ", " << c.h);
    g_Draws.clear();
    renderer.gfxDrawImage(c.x, c.y, c.w, c.h, kOpaqueTexture, 1);
    ASSERT_EQ(c.drawn ? 1u : 0u, g_Draws.size());
    if (!c.drawn) continue;
    std::vector<Corner> k = corners(g_Draws[0]);
    EXPECT_NEAR(c.topLeft.x, k[0].x, 1e-3);
    EXPECT_NEAR(c.topLeft.y, k[0].y, 1e-3);
    EXPECT_NEAR(c.topLeft.u, k[0].u, 1e-4);
    EXPECT_NEAR(c.topLeft.v, k[0].v, 1e-4);
    EXPECT_NEAR(c.bottomRight.x, k[3].x, 1e-3);
    EXPECT_NEAR(c.bottomRight.y, k[3].y, 1e-3);
    EXPECT_NEAR(c.bottomRight.u, k[3].u, 1e-4);
    EXPECT_NEAR(c.bottomRight.v, k[3].v, 1e-4);
  }
}

TEST_F(BatchTest, AClippedImageFromMinusFiftyStartsAtZeroWithHalfItsWidthCut) {
  // Positions and sizes are in pixels here, with the screen size passed in. Cutting 50 of 100
  // columns leaves u starting at 50 / 100 = 0.5 and the right edge at -50 + 100 = 50; these values
  // are exact in floating point, so no tolerance is needed.
  renderer.Batch().DrawScreenImage(-50, 10, 100, 20, kOpaqueTexture, 1.0f, 0, 640, 480);
  ASSERT_EQ(1u, g_Draws.size());
  std::vector<Corner> k = corners(g_Draws[0]);
  EXPECT_EQ(0.0f, k[0].x);
  EXPECT_EQ(0.5f, k[0].u);
  EXPECT_EQ(50.0f, k[1].x);
  EXPECT_EQ(1.0f, k[1].u);
}

TEST_F(BatchTest, ImageMaterialFollowsOpacityAndTextureAlphaAndTheFilterArgument) {
  struct Case {
    int texture;
    float alpha;
    int filter;
    PrimitiveBatchClass::Record record;
  } cases[] = {
      {kOpaqueTexture, 1.0f, 1, PrimitiveBatchClass::kTexturedOpaque},
      {kOpaqueTexture, 0.5f, 0, PrimitiveBatchClass::kTexturedBlended},
      {kAlphaTexture, 1.0f, 0, PrimitiveBatchClass::kTexturedBlended},
  };
  // One call for each record the cases use: the opaque texture marks the opaque record, the alpha
  // texture the blended one. An image draw must then overwrite the stage flags instead of adding
  // to them.
  renderer.gfxSetPrimitiveTexture(kOpaqueTexture, 1, 1);  // leaves tiling on the record
  renderer.gfxSetPrimitiveTexture(kAlphaTexture, 1, 1);
  for (const Case& c : cases) {
    g_Draws.clear();
    renderer.gfxDrawImageAlphaPixels(5, 5, 10, 10, c.texture, c.alpha, c.filter);
    ASSERT_EQ(1u, g_Draws.size());
    const Draw& d = g_Draws[0];
    EXPECT_EQ(Record(c.record), d.material);
    EXPECT_EQ(c.texture, d.materialCopy.m_Stages[0].m_TextureId);
    EXPECT_EQ(c.filter ? STAGE_FILTER_ENABLED : 0u, d.materialCopy.m_Stages[0].m_Flags) << "tiling is cleared";
    // Opacity travels in the vertex alpha, while the colour stays white so that the texture is not
    // tinted.
    EXPECT_EQ(c.alpha, d.colours[0].colour[3]);
    EXPECT_EQ(1.0f, d.colours[0].colour[0]);
  }
  renderer.gfxBeginPrimitives(0);
  ColorVertex tri[3] = {cv(0, 0), cv(1, 0), cv(0, 1)};
  renderer.gfxAddVertices(3, tri);
  // Cleared after the vertices are queued, so the draw of the last case is not mistaken for one
  // made by the missing texture.
  g_Draws.clear();
  renderer.gfxDrawImagePixels(0, 0, 4, 4, 77, 0);
  EXPECT_TRUE(g_Draws.empty());
  EXPECT_EQ(0, renderer.Batch().GetVertexCount()) << "a missing texture empties the batch";
}

TEST_F(BatchTest, RotatedImageTurnsAboutItsCentre) {
  // A quarter turn takes an offset (x, y) from the centre to (-y, x): the top left corner's (-20,
  // -10) becomes (10, -20), which is (40, 10) on the screen. The float angle is not exactly a
  // quarter turn, hence the tolerance.
  renderer.gfxDrawRotatedImagePixels(10, 20, 40, 20, kOpaqueTexture, float(M_PI / 2));
  ASSERT_EQ(1u, g_Draws.size());
  std::vector<Corner> k = corners(g_Draws[0]);
  // Centre (30, 30); a quarter turn (clockwise on the screen, rows down) puts
  // the top left corner (10, 20) at (40, 10) and the top right (50, 20) at (40, 50).
  EXPECT_NEAR(40, k[0].x, 1e-4);
  EXPECT_NEAR(10, k[0].y, 1e-4);
  EXPECT_NEAR(40, k[1].x, 1e-4);
  EXPECT_NEAR(50, k[1].y, 1e-4);
  // Texture coordinates stay with their corner and do not turn, which is what makes the picture
  // rotate with the quad.
  EXPECT_EQ(1.0f, k[1].u);
  // This call has no filter argument; filtering is on by itself.
  EXPECT_EQ(STAGE_FILTER_ENABLED, g_Draws[0].materialCopy.m_Stages[0].m_Flags);
}

}  // namespace
