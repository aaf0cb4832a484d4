// One scene that uses much of the fixed-function pipeline at once: two texture
// stages (the second on its own coordinate set, moved by a texture transform),
// a directional, a point and a spot light with specular, and table fog, drawn
// as four tiles through an index buffer. The picture is compared with one that
// was stored from an earlier build of the device (references/), so that a
// change in how the pipeline is emulated cannot change what it draws.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FixedFunctionProgram.h"
#include "GlDeviceFixture.h"
#include "shell/Switches.h"

namespace {

using namespace rastertest;

// Draws one fixed scene and checks its pixels as well as the number of fixed-function programs the
// device builds for it. SetUp uploads a single tile mesh, SetStates fills in the pipeline state,
// and DrawScene draws the mesh four times under different world matrices. SetStates has to run
// before DrawScene, which itself sets just the vertex source, indices, vertex format and world
// matrix. The picture comes back through Grab and is compared with a PPM file read by readPicture.
// The last test leaves the scene aside and drives a FixedFunctionCache directly.
struct SceneVertex {  // XYZ | NORMAL | TEX2
  float x, y, z;
  float nx, ny, nz;
  float u0, v0, u1, v1;
};
// Must describe SceneVertex field for field, because the vertices are copied in as raw bytes:
// three position floats, three normal floats and two coordinate pairs make a stride of 40 bytes.
constexpr uint32_t kSceneFvf = kFvfXyz | kFvfNormal | fvfTex(2);
// 12 cells give 13 x 13 = 169 vertices and 12 x 12 x 6 = 864 indices, or 288 triangles. The
// indices are 16 bits wide, so more than 255 cells a side would no longer fit.
constexpr int kCells = 12;  // quads along a tile side
constexpr int kTileVertices = (kCells + 1) * (kCells + 1);
constexpr int kTileIndices = kCells * kCells * 6;

// A bumpy square of side 12 in the tile's own x, y, its normals towards -z.
std::vector<SceneVertex> tile() {
  std::vector<SceneVertex> v;
  auto height = [](float x, float y) { return 0.8f * std::sin(0.9f * x) * std::cos(0.7f * y); };
  for (int j = 0; j <= kCells; ++j)
    for (int i = 0; i <= kCells; ++i) {
      float x = float(i), y = float(j);
      // dx and dy are the partial derivatives of height, so a new amplitude or frequency there has
      // to be repeated here or the lighting no longer fits the shape. The normal is (dx, dy, -1)
      // divided by its length: at x = y = 0 that is (0.72, 0, -1) / 1.232 = (0.584, 0, -0.812).
      float dx = 0.8f * 0.9f * std::cos(0.9f * x) * std::cos(0.7f * y);
      float dy = -0.8f * 0.7f * std::sin(0.9f * x) * std::sin(0.7f * y);
      float n = std::sqrt(dx * dx + dy * dy + 1);
      // The two coordinate sets differ on purpose: the first runs from 0 to 3 across the tile, the
      // second from 0 to 1, so a stage reading the wrong set changes the picture.
      v.push_back({x, y, height(x, y), dx / n, dy / n, -1 / n, x / 4, y / 4, x / kCells, y / kCells});
    }
  return v;
}

std::vector<uint16_t> tileIndices() {
  std::vector<uint16_t> list;
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      // k is a cell's first corner and up the vertex one row further on. The first cell has k = 0
      // and up = 13 and gives the triangles 0, 1, 13 and 1, 14, 13, both wound the same way.
      uint16_t k = uint16_t(j * (kCells + 1) + i), up = uint16_t(k + kCells + 1);
      // The casts are needed: k + 1 is an int, and a braced list in a range-for must hold a single
      // type.
      for (uint16_t x : {k, uint16_t(k + 1), up, uint16_t(k + 1), uint16_t(up + 1), up}) list.push_back(x);
    }
  return list;
}

// Owns the two mesh buffers; the textures it makes go into the base fixture's m_Textures and are
// released there.
class FixedFunctionSceneTest : public GlDeviceTest {
 protected:
  void SetUp() override {
    // The base SetUp comes first because it creates m_Device, which everything below uses.
    GlDeviceTest::SetUp();
    std::vector<SceneVertex> v = tile();
    std::vector<uint16_t> list = tileIndices();
    ASSERT_EQ(kOk, m_Device->CreateVertexBuffer(uint32_t(v.size() * sizeof(SceneVertex)), kUsageWriteOnly, kSceneFvf,
                                                Pool::Managed, &m_Tile));
    ASSERT_EQ(kOk, m_Device->CreateIndexBuffer(uint32_t(list.size() * 2), kUsageWriteOnly, Format::Index16,
                                               Pool::Managed, &m_Indices));
    void* data = nullptr;
    // Both locks pass size 0 and then write the whole contents, 6760 bytes of vertices and 1728 of
    // indices, so they rely on 0 meaning the entire buffer.
    ASSERT_EQ(kOk, m_Tile->Lock(0, 0, &data, 0));
    memcpy(data, v.data(), v.size() * sizeof(SceneVertex));
    m_Tile->Unlock();
    ASSERT_EQ(kOk, m_Indices->Lock(0, 0, &data, 0));
    memcpy(data, list.data(), list.size() * 2);
    m_Indices->Unlock();
  }
  void TearDown() override {
    // Released before the base TearDown deletes the device they came from. The null checks cover a
    // SetUp that stopped at a failed assertion.
    if (m_Tile) m_Tile->Release();
    if (m_Indices) m_Indices->Release();
    GlDeviceTest::TearDown();
  }

  // texel is a plain function pointer, so the lambdas passed in cannot capture anything. Returns
  // null, with a test failure recorded, when the texture cannot be created.
  Texture* PatternTexture(int size, uint32_t (*texel)(int x, int y)) {
    Texture* t = nullptr;
    EXPECT_EQ(kOk, m_Device->CreateTexture(size, size, 1, 0, Format::A8R8G8B8, Pool::Managed, &t));
    if (!t) return nullptr;
    LockedRect r;
    t->LockRect(0, &r, 0);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        encodePixel(static_cast<uint8_t*>(r.bits) + y * r.pitch + x * 4, Format::A8R8G8B8, texel(x, y));
    t->UnlockRect(0);
    m_Textures.push_back(t);
    return t;
  }

  void SetStates() {
    Device* d = m_Device;
    d->SetRenderState(RS::ZEnable, 1);
    d->SetRenderState(RS::ZWriteEnable, 1);
    d->SetRenderState(RS::ZFunc, cmp::LessEqual);
    d->SetRenderState(RS::AlphaBlendEnable, 0);
    d->SetRenderState(RS::CullMode, cull::None);
    d->SetTransform(TS::Projection, perspective(1, 1000));
    // The camera turned a little to the right and down: the view matrix is not the identity.
    Matrix view = identityMatrix();
    // Angles in radians, a about the y axis and b about the x axis. Each cosine and sine pair
    // forms a pure rotation, so normals keep their length through the view matrix.
    const float a = 0.15f, b = -0.2f;
    view.m[0][0] = std::cos(a), view.m[0][2] = std::sin(a), view.m[2][0] = -std::sin(a), view.m[2][2] = std::cos(a);
    Matrix tilt = identityMatrix();
    tilt.m[1][1] = std::cos(b), tilt.m[1][2] = std::sin(b), tilt.m[2][1] = -std::sin(b), tilt.m[2][2] = std::cos(b);
    d->SetTransform(TS::View, multiply(view, tilt));

    d->SetRenderState(RS::Lighting, 1);
    d->SetRenderState(RS::SpecularEnable, 1);
    d->SetRenderState(RS::Ambient, 0xFF182028);
    Material m = {};
    m.diffuse = {0.9f, 0.85f, 0.8f, 1};
    m.ambient = {0.6f, 0.6f, 0.6f, 1};
    m.specular = {0.7f, 0.7f, 0.6f, 1};
    m.emissive = {0.02f, 0.02f, 0.06f, 1};
    m.power = 12;
    d->SetMaterial(m);
    // The `= {}` on each light matters: fields not named below, such as the spot's specular or the
    // lamp's attenuation1, stay zero. The sun's direction is already of unit length: 0.09 + 0.16 +
    // 0.75 = 1.
    Light sun = {};
    sun.type = LightType::Directional;
    sun.diffuse = {0.55f, 0.5f, 0.45f, 0};
    sun.specular = {0.3f, 0.3f, 0.3f, 0};
    sun.ambient = {0.05f, 0.05f, 0.05f, 0};
    sun.direction[0] = 0.3f, sun.direction[1] = -0.4f, sun.direction[2] = 0.866f;
    Light lamp = {};
    lamp.type = LightType::Point;
    lamp.diffuse = {0.9f, 0.35f, 0.2f, 0};
    lamp.specular = {0.5f, 0.2f, 0.1f, 0};
    lamp.position[0] = -5, lamp.position[1] = 3, lamp.position[2] = 12;
    lamp.range = 25;
    // The lamp fades with the square of the distance: at 10 units it gives 1 / (1 + 0.01 x 100) =
    // 0.5 of its colour.
    lamp.attenuation0 = 1, lamp.attenuation2 = 0.01f;
    Light spot = {};
    spot.type = LightType::Spot;
    spot.diffuse = {0.2f, 0.5f, 1.0f, 0};
    spot.position[0] = 6, spot.position[1] = -4, spot.position[2] = 4;
    spot.direction[0] = -0.1f, spot.direction[1] = 0.3f, spot.direction[2] = 0.95f;
    spot.range = 60, spot.falloff = 1, spot.attenuation0 = 1;
    spot.theta = 0.3f, spot.phi = 0.7f;
    // The order fixes the light indices, and the program-count test depends on it: it replaces
    // light 1, the lamp, and switches off light 2, the spot.
    const Light lights[] = {sun, lamp, spot};
    for (int i = 0; i < 3; ++i) {
      d->SetLight(i, lights[i]);
      d->LightEnable(i, true);
    }

    d->SetRenderState(RS::FogEnable, 1);
    // Vertex fog is off so that the table mode alone decides the fog. Start and end are floats
    // passed as their bit patterns; at depth 18 half the colour remains, (30 - 18) / (30 - 6) =
    // 0.5.
    d->SetRenderState(RS::FogVertexMode, fog::None);
    d->SetRenderState(RS::FogTableMode, fog::Linear);
    d->SetRenderState(RS::FogStart, floatBits(6));
    d->SetRenderState(RS::FogEnd, floatBits(30));
    d->SetRenderState(RS::FogColor, 0xFF8090A0);

    Texture* checker = PatternTexture(8, [](int x, int y) -> uint32_t {
      return ((x ^ y) & 1) ? 0xFFE0C060 : 0xFF6080D0 + uint32_t(x * 8);
    });
    Texture* stripes = PatternTexture(16, [](int x, int) -> uint32_t {
      // g runs from 128 to 248 over the 16 columns, so each channel stays within its byte: column
      // 0 is (128, 191, 128) and column 15 is (248, 131, 248).
      int g = 128 + 8 * x;
      return 0xFF000000u | uint32_t(g) << 16 | uint32_t(255 - g / 2) << 8 | uint32_t(g);
    });
    d->SetTexture(0, checker);
    d->SetTexture(1, stripes);
    for (int s = 0; s < 2; ++s) {
      d->SetSamplerState(s, SAMP::MagFilter, texf::Linear);
      d->SetSamplerState(s, SAMP::MinFilter, texf::Linear);
    }
    // Stage 0 multiplies the checker by the lit vertex colour; stage 1 multiplies that result by
    // the stripes.
    d->SetTextureStageState(0, TSS::ColorOp, top::Modulate);
    d->SetTextureStageState(0, TSS::ColorArg1, ta::Texture);
    d->SetTextureStageState(0, TSS::ColorArg2, ta::Diffuse);
    d->SetTextureStageState(0, TSS::AlphaOp, top::SelectArg1);
    d->SetTextureStageState(0, TSS::AlphaArg1, ta::Texture);
    d->SetTextureStageState(1, TSS::ColorOp, top::Modulate);
    d->SetTextureStageState(1, TSS::ColorArg1, ta::Texture);
    d->SetTextureStageState(1, TSS::ColorArg2, ta::Current);
    d->SetTextureStageState(1, TSS::AlphaOp, top::Disable);
    // Stage 1 reads the second coordinate pair, u1 and v1, and passes it through its own matrix as
    // two components. The matrix belongs to the transform state one after Texture0.
    d->SetTextureStageState(1, TSS::TexCoordIndex, 1);
    d->SetTextureStageState(1, TSS::TextureTransformFlags, ttff::Count2);
    Matrix move = identityMatrix();
    move.m[0][0] = 2, move.m[1][1] = 0.5f, move.m[3][0] = 0.25f;
    d->SetTransform(TS(int(TS::Texture0) + 1), move);
    d->SetTextureStageState(2, TSS::ColorOp, top::Disable);
  }

  // The four tiles, each through its own world matrix, far ones higher up.
  void DrawScene() {
    m_Device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    m_Device->SetStreamSource(0, m_Tile, 0, sizeof(SceneVertex));
    m_Device->SetIndices(m_Indices);
    m_Device->SetFVF(kSceneFvf);
    for (int t = 0; t < 4; ++t) {
      Matrix world = identityMatrix();
      // Tilted away from the camera about x, so depth grows up the picture.
      world.m[1][1] = 0.9f, world.m[1][2] = 0.436f, world.m[2][1] = -0.436f, world.m[2][2] = 0.9f;
      // t % 2 picks the column and t / 2 the row: tile 3 lands at (0, 2.4, 12). Columns are 11.5
      // apart while a tile is 12 wide, so neighbours overlap a little and the depth test settles
      // which one shows.
      world.m[3][0] = -11.5f + 11.5f * float(t % 2);
      world.m[3][1] = -8.0f + 10.4f * float(t / 2);
      world.m[3][2] = 7.0f + 5.0f * float(t / 2);
      m_Device->SetTransform(TS::World, world);
      ASSERT_EQ(kOk, m_Device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, kTileVertices, 0,
                                                    kTileIndices / 3));
    }
  }

  VertexBuffer* m_Tile = nullptr;
  IndexBuffer* m_Indices = nullptr;
};

std::string referencePath() { return std::string(KESH_RASTER_REFERENCES) + "/fixed-function-scene.ppm"; }

// Writes a binary PPM: a text header, then three bytes a pixel with alpha dropped. Binary mode
// keeps bytes equal to a line feed from being translated on some platforms.
bool writePicture(const std::string& path, const std::vector<uint32_t>& pixels) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  fprintf(f, "P6\n%d %d\n255\n", kSize, kSize);
  for (uint32_t p : pixels) {
    uint8_t c[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    fwrite(c, 1, 3, f);
  }
  return fclose(f) == 0;
}

bool readPicture(const std::string& path, std::vector<uint32_t>* pixels) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  int w = 0, h = 0, depth = 0;
  // Accepts just a kSize x kSize picture with 8-bit channels. The fgetc takes the single
  // whitespace byte after the depth; left in place, it would shift every channel by one.
  bool ok = fscanf(f, "P6 %d %d %d", &w, &h, &depth) == 3 && w == kSize && h == kSize && depth == 255 && fgetc(f) != EOF;
  std::vector<uint8_t> bytes(size_t(kSize) * kSize * 3);
  ok = ok && fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  fclose(f);
  pixels->clear();
  // With ok false the loop never starts, so a failed read leaves pixels empty rather than half
  // filled.
  for (size_t i = 0; ok && i < bytes.size(); i += 3)
    pixels->push_back(0xFF000000u | uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
  return ok;
}

// KESH_UPDATE_RASTER_REFERENCES=1 stores the picture instead of comparing (look at it first);
// KESH_RASTER_PICTURE=<file> keeps a copy of what was drawn.
TEST_F(FixedFunctionSceneTest, TwoStagesThreeLightsAndTableFogDrawTheStoredPicture) {
  SetStates();
  DrawScene();
  std::vector<uint32_t> picture = Grab();
  // Kept before the comparison, so that the drawn picture is there to look at when the test fails.
  if (const char* keep = switchText(KeshSwitch::RasterPicture)) writePicture(keep, picture);
  const char* update = switchText(KeshSwitch::UpdateRasterReferences);
  // Storing needs exactly "1"; another value leaves the comparison on.
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(writePicture(referencePath(), picture)) << referencePath();
    return;
  }
  std::vector<uint32_t> want;
  ASSERT_TRUE(readPicture(referencePath(), &want)) << referencePath();
  // Rounding may move a channel by a step or two; an edge pixel may flip.
  int far = 0, total = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      int e = int((want[i] >> shift) & 0xFF), a = int((picture[i] >> shift) & 0xFF);
      // far counts pixels by their worst channel, while total adds up the differences of all
      // three.
      worst = std::max(worst, std::abs(e - a));
      total += std::abs(e - a);
    }
    far += worst > 6;
  }
  // 4096 / 200 allows 20 such pixels. The next limit, 12288, catches a small shift spread over the
  // whole picture that this one would let through.
  EXPECT_LE(far, kSize * kSize / 200) << "pixels off the stored picture by more than 6";
  EXPECT_LE(total, kSize * kSize * 3) << "a mean difference above 1 per channel";
}

}  // namespace

namespace {

TEST_F(FixedFunctionSceneTest, TheSceneBuildsOneProgramAndNewValuesBuildNone) {
  SetStates();
  // Counts are taken relative to this value, so programs built earlier do not matter.
  const int before = m_Device->GetCounters().fixedFunctionPrograms;
  DrawScene();
  EXPECT_EQ(before + 1, m_Device->GetCounters().fixedFunctionPrograms) << "four draws of one state";
  // Values, not code: colours, places, ranges and matrices.
  m_Device->SetRenderState(RS::FogColor, 0xFF203040);
  m_Device->SetRenderState(RS::FogEnd, floatBits(50));
  m_Device->SetRenderState(RS::Ambient, 0xFF000000);
  m_Device->SetRenderState(RS::TextureFactor, 0x80FFFFFF);
  // Light 1 remains a point light; only its numbers change, so the program stays valid.
  Light l = {};
  l.type = LightType::Point;
  l.diffuse = {0, 1, 0, 0};
  l.range = 10, l.attenuation0 = 1;
  m_Device->SetLight(1, l);
  m_Device->SetTransform(TS::View, identityMatrix());
  DrawScene();
  EXPECT_EQ(before + 1, m_Device->GetCounters().fixedFunctionPrograms);
  // One light fewer is other code; back again is the first program.
  m_Device->LightEnable(2, false);
  DrawScene();
  EXPECT_EQ(before + 2, m_Device->GetCounters().fixedFunctionPrograms);
  m_Device->LightEnable(2, true);
  DrawScene();
  EXPECT_EQ(before + 2, m_Device->GetCounters().fixedFunctionPrograms);
}

TEST_F(FixedFunctionSceneTest, ASetupPreparedAheadIsWhatTheDrawUses) {
  SetStates();
  // The setup has to lead to the same program as SetStates. If a field differed, DrawScene would
  // build another and the later count would be before + 2.
  FixedFunctionSetup setup = {};
  setup.fvf = kSceneFvf;
  setup.lighting = setup.specular = setup.fog = true;
  setup.stages = 2;
  // Mirrors the stage calls in SetStates. The second alpha argument is not set there and does not
  // matter, since SelectArg1 ignores it.
  setup.stage[0] = {top::Modulate, ta::Texture, ta::Diffuse, top::SelectArg1, ta::Texture, ta::Current, 0, 0, true};
  setup.stage[1] = {top::Modulate, ta::Texture, ta::Current, top::Disable, ta::Texture, ta::Current,
                    1, ttff::Count2, true};
  // The device's states are not the setup's: preparing must not take them.
  m_Device->SetRenderState(RS::Lighting, 0);
  m_Device->SetTextureStageState(0, TSS::ColorOp, top::SelectArg2);
  const int before = m_Device->GetCounters().fixedFunctionPrograms;
  ASSERT_EQ(kOk, m_Device->PrepareFixedFunction(setup));
  EXPECT_EQ(before + 1, m_Device->GetCounters().fixedFunctionPrograms);
  EXPECT_EQ(0u, m_Device->GetRenderState(RS::Lighting));
  // Puts back the two states changed above, so that the draw matches the prepared setup again.
  m_Device->SetRenderState(RS::Lighting, 1);
  m_Device->SetTextureStageState(0, TSS::ColorOp, top::Modulate);
  DrawScene();
  EXPECT_EQ(before + 1, m_Device->GetCounters().fixedFunctionPrograms) << "the draw found the prepared program";
  std::vector<uint32_t> want, picture = Grab();
  ASSERT_TRUE(readPicture(referencePath(), &want));
  int far = 0;
  for (size_t i = 0; i < want.size(); ++i) far += !Near(want[i], picture[i], 6);
  EXPECT_LE(far, kSize * kSize / 200);
}

// The cache's own order, on programs of pre-transformed colour vertices.
TEST_F(GlDeviceTest, TheProgramCacheDropsTheLeastRecentlyUsedWhenFull) {
  // Room for two programs, so the third distinct key forces one out. The fixture is used for its
  // device, as building programs needs an OpenGL context.
  FixedFunctionCache cache(2);
  auto key = [](uint8_t alphaFunc) {
    FixedFunctionKey k = {};
    k.preTransformed = k.hasDiffuse = 1;
    k.alphaFunc = alphaFunc;
    // Keys are normalized before they are looked up, so that fields without effect cannot make
    // equal setups differ.
    normalizeFixedFunctionKey(&k);
    return k;
  };
  std::string error;
  GLuint evicted = 0;
  ASSERT_TRUE(cache.Get(key(cmp::Less), &error, &evicted)) << error;
  ASSERT_TRUE(cache.Get(key(cmp::Greater), &error, &evicted));
  // A hit: nothing is built, but Less becomes the more recently used, which leaves Greater as the
  // one to go when Equal arrives.
  ASSERT_TRUE(cache.Get(key(cmp::Less), &error, &evicted));
  EXPECT_EQ(0u, evicted);
  ASSERT_TRUE(cache.Get(key(cmp::Equal), &error, &evicted));
  EXPECT_NE(0u, evicted) << "Greater, used longest ago, made room";
  EXPECT_EQ(3, cache.Built());
  cache.Get(key(cmp::Less), &error, &evicted);
  EXPECT_EQ(3, cache.Built()) << "Less was kept";
  // Greater was dropped, so it is built afresh as the fourth program. It takes the place of Equal,
  // because Less was used after it.
  cache.Get(key(cmp::Greater), &error, &evicted);
  EXPECT_EQ(4, cache.Built());
  EXPECT_EQ(2u, cache.Size());
  cache.Clear();
}

}  // namespace
