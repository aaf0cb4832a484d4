// GlyphFontClass: one font of the rasterizer's font list. For single-byte
// character sets the characters 32..255 are laid out once in a glyph texture
// (FreeType through platform/fonts) and each character is drawn as a textured
// screen quad; for multi-byte sets every string is rendered into a strip of the
// texture when it is drawn. Colour comes from the vertices, shape from alpha.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "RasterDevice.h"

namespace fonts {
class FontClass;
}

// Font flags.
constexpr int GLYPH_BOLD = 0x1;
constexpr int GLYPH_ITALIC = 0x2;
constexpr int GLYPH_DEPTH_TEST = 0x4;

// Style flags the font reads.
constexpr uint32_t GLYPH_STYLE_SHADOW = 0x100;
constexpr uint32_t GLYPH_STYLE_OUTLINE = 0x200;
constexpr uint32_t GLYPH_STYLE_ZOOMING = 0x20000000;

// Alignment flags of DrawString.
constexpr int GLYPH_CENTRE_X = 0x1;
constexpr int GLYPH_RIGHT = 0x4;
constexpr int GLYPH_CENTRE_Y = 0x10;
constexpr int GLYPH_BOTTOM = 0x40;

class GlyphFontClass {
 public:
  GlyphFontClass(const char* face, int height, int fontFlags);
  ~GlyphFontClass();
  GlyphFontClass(const GlyphFontClass&) = delete;
  GlyphFontClass& operator=(const GlyphFontClass&) = delete;

  // Builds the glyph texture; kOk, or the device's error. A font whose glyphs
  // could not be made stays unable to draw.
  raster::Result InitDeviceObjects(raster::Device* device);
  // The vertex and index buffers (default pool: released on a lost device).
  raster::Result CreateBuffers();
  void ReleaseBuffers();
  // Releases the texture and forgets the device.
  void ReleaseTexture();
  void ReleaseAll();

  void Begin();
  // Draws what was collected; true when a draw reached the device.
  bool End();
  bool InText() const { return m_InText; }
  // kErrInvalidCall outside a run, without device or without text.
  raster::Result DrawString(float x, float y, uint32_t colour, const char* text, int flags);
  // Width and height in whole pixels; kErrInvalidCall for a null text or output.
  raster::Result MeasureString(const char* text, int* width, int* height);
  // Draws made to the device since the last call (mid-run flushes included): the
  // rasterizer's stream and material caches do not know of them.
  int TakeDrawCount();

  // For tests.
  int GetTextureSize() const { return m_TextureSize; }
  float GetTextScale() const { return m_TextScale; }
  bool HasGlyphs() const { return m_HasGlyphs; }
  bool IsMultiByte() const { return !m_SingleByte; }
  raster::Texture* GetTexture() const { return m_Texture; }
  // Texture coordinates u0, v0, u1, v1 of a character 32..255.
  const float* GetGlyph(unsigned char c) const { return m_Glyphs[c < 32 ? 0 : c - 32]; }

  char m_Face[260];
  int m_Height;     // pixels
  int m_FontFlags;  // GLYPH_BOLD, GLYPH_ITALIC, GLYPH_DEPTH_TEST
  // The text style's flags, effect size and effect colour: the key it was made for.
  uint32_t m_StyleFlags = 0;
  int m_EffectSize = 0;
  uint32_t m_EffectColour = 0;

 private:
  struct Vertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
  };
  static_assert(sizeof(Vertex) == 28);

  bool Zooming() const { return (m_StyleFlags & GLYPH_STYLE_ZOOMING) != 0; }
  float ZoomFactor() const;
  bool OpenFace(fonts::FontClass* font, int cellHeight);
  raster::Result BuildGlyphTexture();
  bool LayOutGlyphs(fonts::FontClass* font, int size, int gapX, int gapY, std::vector<uint8_t>* coverage);
  void UploadRows(const uint8_t* coverage, int firstRow, int rows);
  void DrawRun(float x, float y, uint32_t colour, const char* text);
  void DrawStrip(float x, float y, uint32_t colour, const char* text);
  void AddQuad(float x0, float y0, float x1, float y1, uint32_t colour, const float* uv);
  void FlushQuads();

  raster::Device* m_Device = nullptr;
  raster::Texture* m_Texture = nullptr;
  raster::VertexBuffer* m_VertexBuffer = nullptr;
  raster::IndexBuffer* m_IndexBuffer = nullptr;
  std::vector<Vertex> m_Vertices;  // the open run, copied into the buffer at a flush
  std::vector<int16_t> m_Indices;
  int m_Triangles = 0;
  bool m_InText = false;
  int m_TextureSize = 0;
  float m_TextScale = 1.0f;
  float m_Glyphs[224][4] = {};
  bool m_SingleByte = true;
  bool m_HasGlyphs = false;
  int m_CharSet = 0;
  int m_StripRow = 0;
  std::unique_ptr<fonts::FontClass> m_StripFont;  // multi-byte mode: renders each string
  int m_Draws = 0;
};
