// The engine's tiled pictures behind the TiledImageClass interface of
// interfaces/gfx.h: a picture read from an image file and cut into textures no
// larger than the device takes, drawn as 2-D quads. It owns its textures.
#pragma once
#include "PtrArray.h"
#include "interfaces/gfx.h"

class TiledPictureClass final : public TiledImageClass {
 public:
  int GetWidth() override;
  int GetHeight() override;
  void Draw(float x, float y, float w, float h) override;
  void DrawPixels(int x, int y) override;
  void Destroy(int flags) override;

  // One piece of the picture and its texture.
  struct Tile {
    int texture = -1;  // -1: none could be made; never drawn
    int x = 0, y = 0, width = 0, height = 0;  // pixels within the picture
    float u = 0, v = 0;                       // top left corner, picture fractions
    float uExtent = 0, vExtent = 0;
  };

  // Reads the picture (default extension "TGA") and makes its tiles. Null only
  // when memory runs out; a picture that cannot be read has no tiles.
  static TiledPictureClass* Load(const char* name);

  int GetTileCount() const { return m_Tiles.GetCount(); }
  const Tile* GetTile(int i) const { return static_cast<const Tile*>(m_Tiles.GetAt(i)); }

 private:
  TiledPictureClass() = default;
  ~TiledPictureClass() override;
  int AddTile(int x, int y, int width, int height);
  void FreeTiles();

  int m_Width = 0, m_Height = 0;
  float m_InvWidth = 0, m_InvHeight = 0;
  PtrArrayClass m_Tiles;
};
