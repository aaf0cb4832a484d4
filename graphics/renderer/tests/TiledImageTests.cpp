// Tiled pictures through the renderer object on a recording rasterizer whose
// device takes textures of at most 256 pixels: how a picture is cut, what each
// tile's texture holds, where Draw and DrawPixels put the tiles, and what a
// picture that cannot be read or a tile without texture gives.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "TestTemp.h"
#include "TiledImage.h"
#include "UserMeshRecorder.h"

namespace {

// Every picture comes from the engine's loader.
const TiledPictureClass* Tiles(TiledImageClass* picture) { return static_cast<TiledPictureClass*>(picture); }

// The colour of a picture's pixel tells where it lies.
uint32_t pixelColour(int x, int y) {
  // Red and green carry the low eight bits of x and y, and blue carries the rest, x >> 8 in its
  // low four bits and y >> 8 above them. Pixel (599, 299) is (0x257, 0x12B) and becomes 0x572B12.
  // No two pixels share a colour while both sides stay below 4096, so a tile filled from the wrong
  // region cannot match by chance.
  return uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t(x >> 8 | (y >> 8) << 4);
}

// A 24-bit TGA stored from the top row (descriptor bit 5).
void writeTga(const std::string& path, int w, int h) {
  std::vector<uint8_t> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Width and height go low byte first, so 600 is written as 0x58, 0x02. These six bytes complete
  // the 18-byte header that precedes the pixels.
  b.insert(b.end(), {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 24, 0x20});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = pixelColour(x, y);
      // The low byte goes first, which stores blue, green, red. WrongPixels reads a texture's
      // bytes back in the same order.
      b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The three pictures sit around the 256-pixel limit: one needs uneven tiles in both directions,
// one fits exactly, and one splits into two full tiles.
class TiledImageTest : public RecordedRendererTest {
 protected:
  // The base SetUp comes before the last two lines because it runs coreInit on the core whose
  // debug and file services they use. It also clears the recording, so a test may set its own
  // failSlot only after this.
  void SetUp() override {
    std::string pattern = testTempPath("kesh-tiles-XXXXXX");
    // mkdtemp replaces the X's in the buffer itself, so dir is taken from pattern only after the
    // call.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir = pattern;
    std::filesystem::create_directories(dir + "/Art");
    writeTga(dir + "/Art/Wide.tga", 600, 300);
    writeTga(dir + "/Art/Square.tga", 256, 256);
    writeTga(dir + "/Art/Pair.tga", 512, 256);
    RecordedRendererTest::SetUp();
    capture.Attach(core.debug);
    core.files.fmgSetBaseDirectory((dir + "/").c_str());
  }
  void TearDown() override {
    // The renderer and core are shut down before the directory they load from is removed.
    RecordedRendererTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  // Pixels of a tile's texture that differ from the picture's region.
  int WrongPixels(const TiledPictureClass::Tile& t) {
    void* bits = nullptr;
    // A failed lock gives -1 rather than 0, so a caller that expects no wrong pixels fails instead
    // of passing on an unread texture.
    if (!renderer.gfxLockTexture(t.texture, &bits)) return -1;
    const int pitch = renderer.Textures().GetPitch(t.texture);
    int wrong = 0;
    for (int y = 0; y < t.height; ++y)
      for (int x = 0; x < t.width; ++x) {
        // Rows are stepped by the texture's pitch, which may exceed width * 3. The expected colour
        // is taken at the tile's offset in the picture, so pixel (0, 0) of the tile at (512, 256)
        // must be picture pixel (512, 256).
        const uint8_t* p = static_cast<const uint8_t*>(bits) + y * pitch + x * 3;
        wrong += (uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]) != pixelColour(t.x + x, t.y + y);
      }
    renderer.gfxUnlockTexture(t.texture, &bits);
    return wrong;
  }

  std::string dir;
  DebugCapture capture;
};

TEST_F(TiledImageTest, APictureLargerThanTheDeviceTakesIsCutRowByRowIntoTiles) {
  TiledImageClass* picture = renderer.gfxLoadImage("Art\\Wide");
  ASSERT_TRUE(picture);
  EXPECT_EQ(600, picture->GetWidth());
  EXPECT_EQ(300, picture->GetHeight());
  // 600 columns need three tiles (256 + 256 + 88) and 300 rows need two (256 + 44), which makes 3
  // * 2 = 6.
  ASSERT_EQ(6, Tiles(picture)->GetTileCount());
  // Each tile reached the device once, when its pixels were written.
  EXPECT_EQ(6u, g_Recording.registered.size());
  // Tile i lies in column i % 3 and row i / 3, so tile 5 is the 88 by 44 corner at (512, 256).
  const int xs[] = {0, 256, 512, 0, 256, 512}, ys[] = {0, 0, 0, 256, 256, 256};
  const int ws[] = {256, 256, 88, 256, 256, 88}, hs[] = {256, 256, 256, 44, 44, 44};
  for (int i = 0; i < 6; ++i) {
    const TiledPictureClass::Tile* t = Tiles(picture)->GetTile(i);
    EXPECT_EQ(xs[i], t->x) << i;
    EXPECT_EQ(ys[i], t->y) << i;
    EXPECT_EQ(ws[i], t->width) << i;
    EXPECT_EQ(hs[i], t->height) << i;
    // The fractions are of the whole picture, not of the tile's texture: tile 2 starts at 512 /
    // 600 and extends 88 / 600, which together reach 1.
    EXPECT_FLOAT_EQ(float(xs[i]) / 600, t->u) << i;
    EXPECT_FLOAT_EQ(float(ys[i]) / 300, t->v) << i;
    EXPECT_FLOAT_EQ(float(ws[i]) / 600, t->uExtent) << i;
    EXPECT_FLOAT_EQ(float(hs[i]) / 300, t->vExtent) << i;
    // This one is an ASSERT because the id is used for the texture queries that follow.
    ASSERT_GE(t->texture, 0);
    int w = 0, h = 0;
    renderer.gfxGetTextureSize(t->texture, &w, &h);
    // Edge textures have exactly the tile's size; 88 and 44 are not rounded up to a power of two.
    EXPECT_EQ(ws[i], w);
    EXPECT_EQ(hs[i], h);
    EXPECT_EQ(24, renderer.gfxGetTextureDepth(t->texture));
    EXPECT_EQ(0, WrongPixels(*t)) << "tile " << i << " holds its region of the picture";
  }
  std::vector<int> ids;
  // The ids are copied out first, since the tiles cannot be asked for them once the picture is
  // released.
  for (int i = 0; i < 6; ++i) ids.push_back(Tiles(picture)->GetTile(i)->texture);
  renderer.gfxReleaseImage(&picture);
  EXPECT_EQ(nullptr, picture);
  for (int id : ids) EXPECT_FALSE(renderer.Textures().IsValid(id)) << "its textures go with the picture";
  renderer.gfxReleaseImage(nullptr);
}

TEST_F(TiledImageTest, APictureThatFitsIsOneTileMadeFromTheImageItself) {
  // The name may also carry its extension, here in other letter case than the file on disk.
  TiledImageClass* picture = renderer.gfxLoadImage("Art\\Square.TGA");
  ASSERT_TRUE(picture);
  // A side of exactly 256 equals the device's limit and is not cut.
  ASSERT_EQ(1, Tiles(picture)->GetTileCount());
  const TiledPictureClass::Tile* t = Tiles(picture)->GetTile(0);
  EXPECT_EQ(256, t->width);
  EXPECT_EQ(256, t->height);
  EXPECT_FLOAT_EQ(1.0f, t->uExtent);
  ASSERT_GE(t->texture, 0);
  ASSERT_EQ(1u, g_Recording.registered.size());
  EXPECT_EQ(256, g_Recording.registered[0].width) << "the picture itself went to the device";
  TextureRecord* record = renderer.Textures().GetRecord(t->texture);
  ASSERT_TRUE(record);
  EXPECT_EQ(nullptr, record->image) << "the image is not kept";
  EXPECT_EQ(1, record->mipLevels);
  EXPECT_NE(std::string::npos, std::string(record->name).find("Square")) << record->name;
  renderer.gfxReleaseImage(&picture);
}

TEST_F(TiledImageTest, DrawSharesTheRectangleAmongTheTilesAndDrawPixelsPlacesThemAtTheirOwnSize) {
  TiledImageClass* picture = renderer.gfxLoadImage("Art\\Pair");
  ASSERT_TRUE(picture);
  ASSERT_EQ(2, Tiles(picture)->GetTileCount());
  // The ids tell the quads apart below, which also fixes the drawing order as left tile first.
  const int left = Tiles(picture)->GetTile(0)->texture, right = Tiles(picture)->GetTile(1)->texture;
  renderer.gfxBeginScene();
  // The last two arguments are a width and a height as fractions of the screen. Each tile holds
  // half of the picture's 512 columns and so gets 0.25 of the width, 0.25 * 639 = 159.75 pixels.
  picture->Draw(0, 0, 0.5f, 0.5f);
  ASSERT_EQ(2u, g_Recording.quads.size());
  // Fractions are scaled by 639 and 479.
  const RecordedQuad& a = g_Recording.quads[0];
  const RecordedQuad& b = g_Recording.quads[1];
  EXPECT_EQ(left, a.texture);
  EXPECT_FLOAT_EQ(0.0f, a.left);
  EXPECT_FLOAT_EQ(0.25f * 639, a.right);
  EXPECT_FLOAT_EQ(0.5f * 479, a.bottom);
  EXPECT_EQ(right, b.texture);
  EXPECT_FLOAT_EQ(0.25f * 639, b.left);
  EXPECT_FLOAT_EQ(0.5f * 639, b.right);

  // Clearing makes the next quads start at index 0 again. The references a and b are invalid from
  // here on.
  g_Recording.quads.clear();
  // One picture pixel covers one screen pixel: the first tile spans 10 to 10 + 256 = 266, and the
  // second starts on that same edge and ends at 522, leaving no gap.
  picture->DrawPixels(10, 20);
  ASSERT_EQ(2u, g_Recording.quads.size());
  EXPECT_FLOAT_EQ(10.0f, g_Recording.quads[0].left);
  EXPECT_FLOAT_EQ(266.0f, g_Recording.quads[0].right);
  EXPECT_FLOAT_EQ(20.0f, g_Recording.quads[0].top);
  EXPECT_FLOAT_EQ(276.0f, g_Recording.quads[0].bottom);
  EXPECT_FLOAT_EQ(266.0f, g_Recording.quads[1].left);
  EXPECT_FLOAT_EQ(522.0f, g_Recording.quads[1].right);
  renderer.gfxEndScene();
  renderer.gfxReleaseImage(&picture);
}

TEST_F(TiledImageTest, ATileWhoseTextureCannotBeMadeIsSkipped) {
  // Ids are handed out from 0, so id 1 belongs to the second tile. It must be set before the load,
  // which is when the textures are made.
  g_Recording.failSlot = 1;  // the second tile's texture
  TiledImageClass* picture = renderer.gfxLoadImage("Art\\Pair");
  ASSERT_EQ(2, Tiles(picture)->GetTileCount());
  EXPECT_EQ(0, Tiles(picture)->GetTile(0)->texture);
  // The tile stays in the list with -1 for its texture, so the tile count still describes the
  // whole picture.
  EXPECT_EQ(-1, Tiles(picture)->GetTile(1)->texture);
  renderer.gfxBeginScene();
  picture->DrawPixels(0, 0);
  picture->Draw(0, 0, 1, 1);
  // Two draw calls over two tiles would give four quads; each call leaves out the tile without
  // texture and gives one.
  ASSERT_EQ(2u, g_Recording.quads.size());
  EXPECT_EQ(0, g_Recording.quads[0].texture);
  EXPECT_EQ(0, g_Recording.quads[1].texture);
  renderer.gfxEndScene();
  renderer.gfxReleaseImage(&picture);
}

TEST_F(TiledImageTest, APictureThatCannotBeReadIsEmptyAndSaysSo) {
  TiledImageClass* picture = renderer.gfxLoadImage("Art\\Missing");
  // The loader returns an object even when the file is missing, so callers may measure, draw and
  // release it without a null check.
  ASSERT_TRUE(picture) << "still a picture";
  EXPECT_TRUE(capture.Contains("Failed to load texture Art\\Missing!"));
  EXPECT_EQ(0, picture->GetWidth());
  EXPECT_EQ(0, picture->GetHeight());
  EXPECT_EQ(0, Tiles(picture)->GetTileCount());
  renderer.gfxBeginScene();
  picture->Draw(0, 0, 1, 1);
  picture->DrawPixels(0, 0);
  // With no tiles, both draw calls have nothing to hand over.
  EXPECT_TRUE(g_Recording.quads.empty());
  renderer.gfxEndScene();
  renderer.gfxReleaseImage(&picture);
}

}  // namespace
