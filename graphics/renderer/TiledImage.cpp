/*
 * Loads a picture and cuts it into tiles that fit the rasterizer's largest texture, each with its
 * own texture in the renderer's list. Load fixes the picture's size and inverse size first, since
 * AddTile derives each tile's fractions from them. Drawing walks the tiles and either stretches
 * them over a rectangle by those fractions or places them at their pixel size. Tiles whose texture
 * could not be made are passed over. The picture owns its tiles and gives their textures back when
 * it is freed.
 */
#include "TiledImage.h"

#include <new>

#include "ImageFile.h"
#include "Path.h"
#include "RendererClass.h"
#include "Shell.h"
#include "Text.h"

namespace {
constexpr int kPathSize = 260;
}

TiledPictureClass::~TiledPictureClass() { FreeTiles(); }

int TiledPictureClass::GetWidth() { return m_Width; }
int TiledPictureClass::GetHeight() { return m_Height; }

void TiledPictureClass::Draw(float x, float y, float w, float h) {
  RendererClass* renderer = g_Renderer.current;
  if (!renderer) return;
  for (int i = 0; i < m_Tiles.GetCount(); ++i) {
    const Tile* t = GetTile(i);
    if (t->texture < 0) continue;
    // For a picture 1000 wide, a tile at 512 with width 488 has u 0.512 and extent 0.488; drawn
    // 500 wide, it starts 256 from x and spans 244.
    renderer->gfxDrawImage(x + w * t->u, y + h * t->v, w * t->uExtent, h * t->vExtent, t->texture, 0);
  }
}

void TiledPictureClass::DrawPixels(int x, int y) {
  RendererClass* renderer = g_Renderer.current;
  if (!renderer) return;
  for (int i = 0; i < m_Tiles.GetCount(); ++i) {
    const Tile* t = GetTile(i);
    if (t->texture < 0) continue;
    renderer->gfxDrawImagePixels(x + t->x, y + t->y, t->width, t->height, t->texture, 0);
  }
}

// The texture ids belong to the renderer that was current during Load, so the same one must be
// current here.
void TiledPictureClass::FreeTiles() {
  RendererClass* renderer = g_Renderer.current;
  for (int i = 0; i < m_Tiles.GetCount(); ++i) {
    auto* t = static_cast<Tile*>(m_Tiles.GetAt(i));
    if (renderer && t->texture >= 0) renderer->gfxReleaseTexture(t->texture);
    delete t;
  }
  m_Tiles.Free();
}

void TiledPictureClass::Destroy(int flags) {
  FreeTiles();
  // With bit 0 set the object deletes itself, so it must have come from new and must not be used
  // afterwards.
  if (flags & 1) delete this;
}

// Needs the inverse sizes set beforehand. The caller fills in the texture. On 0 no tile was added
// and nothing is left allocated.
int TiledPictureClass::AddTile(int x, int y, int width, int height) {
  auto* t = new (std::nothrow) Tile;
  if (!t) return 0;
  t->x = x, t->y = y, t->width = width, t->height = height;
  t->u = float(x) * m_InvWidth, t->v = float(y) * m_InvHeight;
  t->uExtent = float(width) * m_InvWidth, t->vExtent = float(height) * m_InvHeight;
  if (!m_Tiles.Add(t)) {
    delete t;
    return 0;
  }
  return 1;
}

namespace {

// A blank texture of the tile's size and the picture's depth, filled with the
// picture's pixels of that region; -1 when it cannot be made.
int makeTileTexture(TextureListClass& textures, ImageClass* image, const TiledPictureClass::Tile& t) {
  // CreateNamed keeps the image it makes, which the lock below depends on.
  int id = textures.CreateNamed(t.width, t.height, image->GetDepth(), 1);
  if (id < 0) return -1;
  void* bits = nullptr;
  if (!textures.Lock(id, &bits)) {
    textures.Release(id);
    return -1;
  }
  PixelFormatInfo format;
  imgGetPixelFormat(&format, image->GetFormat());
  // Left, top, right, bottom, with the last two one past the region: x 512 and width 488 give 512
  // to 1000.
  const int region[4] = {t.x, t.y, t.x + t.width, t.y + t.height};
  // The list keeps pitches in 16 bits; the tile's own image has the real one
  // (they differ for rows over 32767 bytes).
  const TextureRecord* record = textures.GetRecord(id);
  const int pitch = record && record->image ? record->image->GetPitch() : textures.GetPitch(id);
  int copied = image->CopyToBuffer(bits, pitch, &format, region, nullptr);
  // Unlocking sends the written pixels to the devices, so it must follow the copy. It also runs
  // after a failed copy, to end the lock before the release.
  textures.Unlock(id, &bits);
  if (!copied) {
    textures.Release(id);
    return -1;
  }
  return id;
}

}  // namespace

// Null means only that the picture object could not be allocated. A missing file or device gives a
// picture without tiles, which draws nothing.
TiledPictureClass* TiledPictureClass::Load(const char* name) {
  auto* picture = new (std::nothrow) TiledPictureClass;
  if (!picture) return nullptr;
  char path[kPathSize], extension[kPathSize];
  strCopy(path, name ? name : "", sizeof path);
  if (strIsEmpty(pathGetExtension(path, extension, sizeof extension))) pathAppendExtension(sizeof path, path, "TGA");
  ImageClass* image = strIsEmpty(name) ? nullptr : imgLoadImageFile(path);
  if (!image) {
    shellPrintf("Failed to load texture %s!", name ? name : "");
    return picture;
  }
  RendererClass* renderer = g_Renderer.current;
  RasterizerInterface* r = g_Renderer.rasterizer;
  const int a = r ? r->GetMaxTextureDimension() : 0;
  const int w = image->GetWidth(), h = image->GetHeight();
  picture->m_Width = w;
  picture->m_Height = h;
  picture->m_InvWidth = w > 0 ? 1.0f / float(w) : 0.0f;
  picture->m_InvHeight = h > 0 ? 1.0f / float(h) : 0.0f;
  if (!renderer || a <= 0 || w <= 0 || h <= 0) {
    // No device to make textures on.
    image->Release();
    return picture;
  }
  TextureListClass& textures = renderer->Textures();
  if (w <= a && h <= a) {
    if (picture->AddTile(0, 0, w, h)) {
      auto* t = static_cast<Tile*>(picture->m_Tiles.GetAt(0));
      // The list does not keep the image here, so the release at the end is still this method's
      // duty.
      t->texture = textures.CreateFromImage(image, 1, 1);
    }
  } else {
    // Rounded up: a width of 1000 with a limit of 256 gives 1255 / 256 = 4 columns.
    const int columns = (w + a - 1) / a, rows = (h + a - 1) / a;
    picture->m_Tiles.Create(columns * rows);
    picture->m_Tiles.SetFixedSize(columns * rows);
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column) {
        const int x = column * a, y = row * a;
        // The last column takes the remainder, 1000 % 256 = 232. A width of 512 leaves remainder
        // 0, and its last column is a full 256.
        const int tw = column == columns - 1 && w % a ? w % a : a;
        const int th = row == rows - 1 && h % a ? h % a : a;
        if (!picture->AddTile(x, y, tw, th)) continue;
        // The newest tile is taken from the end, not from row and column, because a tile that
        // failed to be added shifts the positions after it.
        auto* t = static_cast<Tile*>(picture->m_Tiles.GetAt(picture->m_Tiles.GetCount() - 1));
        t->texture = makeTileTexture(textures, image, *t);
      }
  }
  image->Release();
  return picture;
}
