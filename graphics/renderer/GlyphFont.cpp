/*
 * Draws text as textured quads from a font texture, in one of two ways. For single-byte character
 * sets BuildGlyphTexture lays out all characters once, and measuring and drawing both read the
 * stored cells; for multi-byte sets each string is rendered into a strip of the texture when it is
 * drawn. Between Begin and End, DrawString collects quads in memory, and FlushQuads copies them to
 * the device buffers and draws them. Text appears only after InitDeviceObjects and then
 * CreateBuffers have succeeded, as the second needs the device stored by the first.
 */
#include "GlyphFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Borrowed.h"
#include "Fonts.h"
#include "RendererClass.h"
#include "Shell.h"
#include "interfaces/tx2.h"

using namespace raster;

namespace {

constexpr int kBufferVertices = 6144;
constexpr int kBufferIndices = 6144;
// A quad takes 4 vertices and 6 indices, so the indices run out first: 6138 of them are 1023 quads
// with 4092 vertices, which fits the vertex buffer and a 16-bit index.
constexpr int kIndexLimit = 6138;  // a flush before the indices pass this
constexpr uint32_t kFvf = kFvfXyzRhw | kFvfDiffuse | fvfTex(1);
constexpr int kFirstChar = 32, kCharCount = 224;
constexpr int kTopRow = 2;

// The text manager decides the character set; without it texts are ANSI bytes.
void askCharSet(int* charSet, int* multiByte) {
  *charSet = 0;
  *multiByte = 0;
  Borrowed<TX2Interface> tx2("TX2");
  if (!tx2) return;
  *charSet = tx2->txtGetCharSet();
  *multiByte = tx2->txtIsMultiByte() ? 1 : 0;
}

// The face layer keeps one fontconfig configuration for the module; it is
// given back with the last font, so an unloaded module leaves none behind.
int g_LiveFonts = 0;

}  // namespace

// Touches no device; a face name too long for m_Face is cut off.
GlyphFontClass::GlyphFontClass(const char* face, int height, int fontFlags) : m_Height(height), m_FontFlags(fontFlags) {
  ++g_LiveFonts;
  snprintf(m_Face, sizeof m_Face, "%s", face ? face : "");
  // Made once, so drawing never allocates.
  m_Vertices.reserve(kBufferVertices);
  m_Indices.reserve(kBufferIndices);
}

GlyphFontClass::~GlyphFontClass() {
  // Must come before the shutdown below: the strip font belongs to the face layer, and members
  // would otherwise be destroyed only after this body.
  ReleaseAll();
  if (--g_LiveFonts == 0) fonts::fontsShutdown();
}

// A zooming font has its glyphs made at twice the height, which the half takes back: with a
// lodFactor of 1 a 20 pixel font has 40 pixel glyphs shown at 20.
float GlyphFontClass::ZoomFactor() const { return Zooming() ? 0.5f * g_Renderer.lodFactor : 1.0f; }

// A font's height here is its cell height (ascent plus descent), as the data's
// sizes were chosen; the face layer sizes by the em, so it is opened once to
// read the ratio and again at the size that gives the cell.
bool GlyphFontClass::OpenFace(fonts::FontClass* font, int cellHeight) {
  unsigned flags = ((m_FontFlags & GLYPH_BOLD) ? fonts::FONT_BOLD : 0u) |
                   ((m_FontFlags & GLYPH_ITALIC) ? fonts::FONT_ITALIC : 0u);
  std::string error;
  // Scaling down for a small texture can bring the height to 0.
  cellHeight = std::max(cellHeight, 1);
  if (!font->Open(m_Face, cellHeight, flags, &error, m_CharSet)) {
    shellPrintf("...Failed in CreateFont! %s", error.c_str());
    return false;
  }
  int line = font->GetLineHeight();
  if (line > 0 && line != cellHeight) {
    // If a cell of 20 is wanted and the face opened at 20 has lines of 24, the em becomes 20 * 20
    // / 24, rounded to 17.
    int em = std::max(1, int(std::lround(double(cellHeight) * cellHeight / line)));
    if (!font->Open(m_Face, em, flags, &error, m_CharSet)) {
      shellPrintf("...Failed in CreateFont! %s", error.c_str());
      return false;
    }
  }
  return true;
}

Result GlyphFontClass::InitDeviceObjects(Device* device) {
  shellPrintf("GlyphFontClass::InitDeviceObjects()...");
  m_Device = device;
  if (!m_Device) return kErrInvalidCall;
  // The new texture overwrites m_Texture, so one from an earlier call has to be released first.
  return BuildGlyphTexture();
}

// Lays characters 32..255 out row by row; false when a row would leave the
// texture (the caller then tries a larger one).
bool GlyphFontClass::LayOutGlyphs(fonts::FontClass* font, int size, int gapX, int gapY,
                                  std::vector<uint8_t>* coverage) {
  // Cleared on each try, since a larger size changes the row length and moves every cell.
  coverage->assign(size_t(size) * size_t(size), 0);
  int rowHeight = font->GetLineHeight();
  int x = gapX, y = kTopRow;
  for (int c = kFirstChar; c < kFirstChar + kCharCount; ++c) {
    char ch = char(c);
    int w = font->MeasureText(&ch, 1, nullptr);
    // With size 256 and a gap of 1, a glyph 10 wide at x = 246 would need 257 and starts a new
    // row.
    if (x + w + gapX > size) x = 2, y += rowHeight + gapY;
    // The first test finds a row running past the bottom, the second a glyph wider than the
    // texture itself.
    if (y + rowHeight > size || x + w > size) return false;
    font->DrawText(&ch, 1, coverage->data() + size_t(y) * size_t(size) + size_t(x), w, rowHeight, size, 0,
                   font->GetAscent());
    float* g = m_Glyphs[c - kFirstChar];
    // A cell is left, top, right and bottom as fractions of the texture. Its size in pixels is
    // later got back by multiplying with m_TextureSize.
    g[0] = float(x) / float(size), g[1] = float(y) / float(size);
    g[2] = float(x + w) / float(size), g[3] = float(y + rowHeight) / float(size);
    x += w + gapX;
  }
  return true;
}

// A font that cannot be opened or does not fit is not an error: the result is still kOk, and the
// text is simply not drawn because m_HasGlyphs stays false or m_StripFont null.
Result GlyphFontClass::BuildGlyphTexture() {
  int multiByte = 0;
  askCharSet(&m_CharSet, &multiByte);
  m_SingleByte = !multiByte;
  shellPrintf("... CharSet=%d, MultiByte=%d", m_CharSet, multiByte);
  int wanted = 256, gapX = 1, gapY = 2;
  if (!m_SingleByte || m_Height > 32)
    wanted = 1024, gapX = 4, gapY = 4;
  else if (m_Height > 16 || Zooming())
    wanted = 512, gapX = 2, gapY = 2;
  Caps caps = {};
  m_Device->GetDeviceCaps(&caps);
  // A device that reports no limit is taken to allow just the wanted size, so the texture does not
  // grow below.
  int limit = caps.maxTextureWidth > 0 ? caps.maxTextureWidth : wanted;
  int size = wanted;
  m_TextScale = 1.0f;
  if (limit < wanted) {
    // The glyphs are made smaller to fit and drawn larger by the inverse.
    size = limit;
    // If 1024 is wanted and 512 is the limit the scale is 0.5: a 40 pixel font gets 20 pixel
    // cells, and drawing divides by 0.5 to reach 40 again.
    m_TextScale = float(limit) / float(wanted);
  }
  int cell = int(float(m_Height * (Zooming() ? 2 : 1)) * m_TextScale);
  std::vector<uint8_t> coverage;
  auto font = std::make_unique<fonts::FontClass>();
  bool opened = OpenFace(font.get(), cell);
  if (m_SingleByte && opened) {
    // A font too large for its texture gets a larger one while the device takes it.
    while (!LayOutGlyphs(font.get(), size, gapX, gapY, &coverage)) {
      if (size * 2 > limit) {
        shellPrintf("...glyphs of \"%s\" at %d pixels do not fit a %d x %d texture!", m_Face, cell, size, size);
        // The cells laid out so far point at a texture that will not hold them.
        memset(m_Glyphs, 0, sizeof m_Glyphs);
        opened = false;
        break;
      }
      // Only the texture doubles; the cell height and m_TextScale stay, so the size on screen does
      // not change.
      size *= 2;
    }
  }
  // A managed texture survives a device reset, while the buffers in the default pool have to be
  // made again.
  Result r = m_Device->CreateTexture(size, size, 1, 0, Format::A8R8G8B8, Pool::Managed, &m_Texture);
  if (r != kOk || !m_Texture) {
    m_Texture = nullptr;
    return r != kOk ? r : kErrOutOfMemory;
  }
  m_TextureSize = size;
  if (!m_SingleByte) {
    // Multi-byte drawing needs the open font for every string. In single-byte mode the font is
    // dropped on return, as the cells hold all that is needed.
    if (opened) m_StripFont = std::move(font);
    return kOk;
  }
  if (!opened) return kOk;
  UploadRows(coverage.data(), 0, size);
  m_HasGlyphs = true;
  return kOk;
}

// Texels take the coverage as alpha over white: the vertices colour the text.
void GlyphFontClass::UploadRows(const uint8_t* coverage, int firstRow, int rows) {
  LockedRect rect = {};
  if (!m_Texture || m_Texture->LockRect(0, &rect, 0) != kOk) return;
  for (int y = 0; y < rows; ++y) {
    // Rows are stepped by the pitch, which may be larger than the width times four.
    auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rect.bits) + ptrdiff_t(firstRow + y) * rect.pitch);
    const uint8_t* src = coverage + size_t(y) * size_t(m_TextureSize);
    // Coverage 128 becomes 0x80FFFFFF.
    for (int x = 0; x < m_TextureSize; ++x) dst[x] = uint32_t(src[x]) << 24 | 0xFFFFFFu;
  }
  m_Texture->UnlockRect(0);
}

Result GlyphFontClass::CreateBuffers() {
  if (!m_Device) return kErrInvalidCall;
  // Lets the call be repeated after a device reset. If only the index buffer fails, the vertex
  // buffer stays, and FlushQuads draws nothing without both.
  ReleaseBuffers();
  Result r = m_Device->CreateVertexBuffer(kBufferVertices * sizeof(Vertex), kUsageDynamic | kUsageWriteOnly, kFvf,
                                          Pool::Default, &m_VertexBuffer);
  if (r != kOk) return r;
  return m_Device->CreateIndexBuffer(kBufferIndices * 2, kUsageDynamic | kUsageWriteOnly, Format::Index16,
                                     Pool::Default, &m_IndexBuffer);
}

// Has to run before the device is reset, because resources in the default pool block a reset.
void GlyphFontClass::ReleaseBuffers() {
  if (m_VertexBuffer) m_VertexBuffer->Release(), m_VertexBuffer = nullptr;
  if (m_IndexBuffer) m_IndexBuffer->Release(), m_IndexBuffer = nullptr;
  // A run open when the device went is gone with it.
  m_Vertices.clear();
  m_Indices.clear();
  m_Triangles = 0;
  m_InText = false;
}

void GlyphFontClass::ReleaseTexture() {
  if (m_Texture) m_Texture->Release(), m_Texture = nullptr;
  m_HasGlyphs = false;
  m_StripFont.reset();
  // Until InitDeviceObjects runs again, DrawString and CreateBuffers return kErrInvalidCall.
  m_Device = nullptr;
}

void GlyphFontClass::ReleaseAll() {
  ReleaseBuffers();
  ReleaseTexture();
}

void GlyphFontClass::Begin() {
  // A second Begin changes nothing, so quads already collected and strips in use are kept; a
  // single End closes the run.
  if (m_InText) return;
  m_StripRow = 0;
  m_Vertices.clear();
  m_Indices.clear();
  m_Triangles = 0;
  m_InText = true;
}

bool GlyphFontClass::End() {
  if (!m_InText) return false;
  // AddQuad flushes before it adds, so a run with quads has at least one left for this last flush,
  // and comparing the counts tells whether it was drawn.
  int before = m_Draws;
  FlushQuads();
  m_InText = false;
  return m_Draws != before;
}

int GlyphFontClass::TakeDrawCount() {
  int n = m_Draws;
  m_Draws = 0;
  return n;
}

Result GlyphFontClass::MeasureString(const char* text, int* width, int* height) {
  if (!text || !width || !height) return kErrInvalidCall;
  // Turns texture pixels into screen pixels, undoing both the doubled zoom size and the reduced
  // texture scale.
  float f = ZoomFactor() / m_TextScale;
  if (!m_SingleByte) {
    int w = 0, h = 0;
    if (m_StripFont) w = m_StripFont->MeasureText(text, int(strlen(text)), nullptr), h = m_StripFont->GetLineHeight();
    *width = int(float(w) * f);
    *height = int(float(h) * f);
    return kOk;
  }
  if (!m_HasGlyphs) {
    *width = *height = 0;
    return kOk;
  }
  // The texture is what was drawn: measuring reads the same cells.
  float size = float(m_TextureSize), lineHeight = (m_Glyphs[0][3] - m_Glyphs[0][1]) * size * f;
  float line = 0, widest = 0, total = lineHeight;
  // Cells 10, 12 and 8 wide and 20 high make "AB\nC" 22 wide and 40 high. An empty text is 0 wide
  // and one line high, and control characters other than the newline add nothing.
  for (const char* p = text; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      widest = std::max(widest, line);
      line = 0;
      total += lineHeight;
    } else if (c >= kFirstChar) {
      const float* g = m_Glyphs[c - kFirstChar];
      line += (g[2] - g[0]) * size * f;
    }
  }
  *width = int(std::max(widest, line));
  *height = int(total);
  return kOk;
}

Result GlyphFontClass::DrawString(float x, float y, uint32_t colour, const char* text, int flags) {
  if (!m_InText || !m_Device || !text) return kErrInvalidCall;
  // The shift uses the widest line and applies to the whole text, so shorter lines are not aligned
  // on their own.
  if (flags & (GLYPH_CENTRE_X | GLYPH_RIGHT)) {
    int w = 0, h = 0;
    MeasureString(text, &w, &h);
    if (flags & GLYPH_CENTRE_X) x -= float(w) / 2;
    if (flags & GLYPH_RIGHT) x -= float(w);
  }
  // Vertical alignment goes by the font's own height, not the measured one, so extra lines do not
  // change it.
  float height = float(m_Height) * ZoomFactor();
  if (flags & GLYPH_CENTRE_Y) y -= height / 2;
  if (flags & GLYPH_BOTTOM) y -= height;
  float s = float(m_EffectSize) * ZoomFactor();
  // The effect copies come first, so the text lies over them. Shadow wins when both styles are
  // set. For multi-byte text every copy takes its own strip, so an outlined string uses five.
  if (m_StyleFlags & GLYPH_STYLE_SHADOW) {
    DrawRun(x + s, y + s, m_EffectColour, text);
  } else if (m_StyleFlags & GLYPH_STYLE_OUTLINE) {
    DrawRun(x + s, y + s, m_EffectColour, text);
    DrawRun(x - s, y + s, m_EffectColour, text);
    DrawRun(x - s, y - s, m_EffectColour, text);
    DrawRun(x + s, y - s, m_EffectColour, text);
  }
  DrawRun(x, y, colour, text);
  return kOk;
}

void GlyphFontClass::AddQuad(float x0, float y0, float x1, float y1, uint32_t colour, const float* uv) {
  if ((m_Triangles + 2) * 3 > kIndexLimit) FlushQuads();
  // Taken after the flush above, which empties the vertices and starts the numbering at 0 again.
  auto v = int16_t(m_Vertices.size());
  m_Vertices.push_back({x0, y0, 0.9f, 1.0f, colour, uv[0], uv[1]});
  m_Vertices.push_back({x1, y0, 0.9f, 1.0f, colour, uv[2], uv[1]});
  m_Vertices.push_back({x0, y1, 0.9f, 1.0f, colour, uv[0], uv[3]});
  m_Vertices.push_back({x1, y1, 0.9f, 1.0f, colour, uv[2], uv[3]});
  // Two triangles share the diagonal: for a quad starting at vertex 4 the indices are 4, 5, 6 and
  // 6, 5, 7.
  for (int k : {0, 1, 2, 2, 1, 3}) m_Indices.push_back(int16_t(v + k));
  m_Triangles += 2;
}

void GlyphFontClass::DrawRun(float x, float y, uint32_t colour, const char* text) {
  if (!m_SingleByte) {
    DrawStrip(x, y, colour, text);
    return;
  }
  if (!m_HasGlyphs) return;
  float f = ZoomFactor() / m_TextScale, size = float(m_TextureSize);
  float lineHeight = (m_Glyphs[0][3] - m_Glyphs[0][1]) * size * f;
  float startX = x;
  for (const char* p = text; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      y += lineHeight;
      x = startX;
      continue;
    }
    // Skipped without advancing, as in MeasureString, so the measured and the drawn width agree.
    if (c < kFirstChar) continue;
    const float* g = m_Glyphs[c - kFirstChar];
    float w = (g[2] - g[0]) * size * f, h = (g[3] - g[1]) * size * f;
    // Pixel centres are on the integers: the half pixel puts texel on pixel.
    if (c != ' ') AddQuad(x - 0.5f, y - 0.5f, x + w - 0.5f, y + h - 0.5f, colour, g);
    // A space adds no quad but still moves the position.
    x += w;
  }
}

// Multi-byte texts: the string is rendered into the next free strip of the
// texture and shown by one quad. A strip that does not fit is not drawn.
void GlyphFontClass::DrawStrip(float x, float y, uint32_t colour, const char* text) {
  if (!m_StripFont || !m_Texture) return;
  int length = int(strlen(text));
  fonts::CoverageBitmap bitmap;
  m_StripFont->RenderText(text, length, &bitmap);
  // A string wider than the texture loses its right end.
  int w = std::min(bitmap.width, m_TextureSize), h = bitmap.height;
  if (h <= 0 || m_StripRow + h > m_TextureSize) return;
  // UploadRows writes whole rows, so the zeroes to the right of the text also wipe what an earlier
  // run left there.
  std::vector<uint8_t> rows(size_t(m_TextureSize) * size_t(h), 0);
  for (int r = 0; r < h; ++r)
    memcpy(&rows[size_t(r) * size_t(m_TextureSize)], &bitmap.pixels[size_t(r) * size_t(bitmap.width)], size_t(w));
  // The strip is written at once but its quad is drawn only at a flush. Its rows must therefore
  // not be used again within the run, and only Begin sets m_StripRow back.
  UploadRows(rows.data(), m_StripRow, h);
  float size = float(m_TextureSize), f = ZoomFactor() / m_TextScale;
  const float uv[4] = {0, float(m_StripRow) / size, float(w) / size, float(m_StripRow + h) / size};
  AddQuad(x - 0.5f, y - 0.5f, x + float(w) * f - 0.5f, y + float(h) * f - 0.5f, colour, uv);
  // One row stays between strips to keep linear filtering at an edge from reaching the next one:
  // strips 20 high start at 0, 21 and 42.
  m_StripRow += h + 1;
}

void GlyphFontClass::FlushQuads() {
  int vertices = int(m_Vertices.size()), indices = int(m_Indices.size());
  // If a resource is missing or a lock fails, the collected quads are dropped, not kept for a
  // later try.
  if (m_Triangles > 0 && m_Device && m_Texture && m_VertexBuffer && m_IndexBuffer) {
    void* vb = nullptr;
    void* ib = nullptr;
    // Discarding gives fresh memory, so an earlier batch the device may still be reading is not
    // overwritten.
    if (m_VertexBuffer->Lock(0, uint32_t(vertices) * sizeof(Vertex), &vb, kLockDiscard) == kOk) {
      memcpy(vb, m_Vertices.data(), size_t(vertices) * sizeof(Vertex));
      m_VertexBuffer->Unlock();
      if (m_IndexBuffer->Lock(0, uint32_t(indices) * 2, &ib, kLockDiscard) == kOk) {
        memcpy(ib, m_Indices.data(), size_t(indices) * 2);
        m_IndexBuffer->Unlock();
        Device* d = m_Device;
        // All states are set for every batch, as other drawing may have changed them, and they are
        // not put back afterwards.
        d->SetRenderState(RS::AlphaBlendEnable, 1);
        d->SetRenderState(RS::SrcBlend, blend::SrcAlpha);
        d->SetRenderState(RS::DestBlend, blend::InvSrcAlpha);
        d->SetRenderState(RS::AlphaTestEnable, 1);
        // With the greater-or-equal test, texels whose final alpha is 0 are rejected and so write
        // no depth either.
        d->SetRenderState(RS::AlphaRef, 1);
        d->SetRenderState(RS::AlphaFunc, cmp::GreaterEqual);
        d->SetRenderState(RS::CullMode, cull::None);
        d->SetRenderState(RS::FogEnable, 0);
        d->SetRenderState(RS::ZEnable, (m_FontFlags & GLYPH_DEPTH_TEST) ? 1 : 0);
        // The texels are white, so the product is the vertex colour, and alpha is the coverage
        // times the vertex alpha.
        d->SetTextureStageState(0, TSS::ColorOp, top::Modulate);
        d->SetTextureStageState(0, TSS::ColorArg1, ta::Texture);
        d->SetTextureStageState(0, TSS::ColorArg2, ta::Diffuse);
        d->SetTextureStageState(0, TSS::AlphaOp, top::Modulate);
        d->SetTextureStageState(0, TSS::AlphaArg1, ta::Texture);
        d->SetTextureStageState(0, TSS::AlphaArg2, ta::Diffuse);
        // A material before may have left generated coordinates on the stage.
        d->SetTextureStageState(0, TSS::TexCoordIndex, 0);
        d->SetTextureStageState(0, TSS::TextureTransformFlags, ttff::Disable);
        d->SetSamplerState(0, SAMP::MinFilter, texf::Linear);
        d->SetSamplerState(0, SAMP::MagFilter, texf::Linear);
        d->SetSamplerState(0, SAMP::MipFilter, texf::None);
        d->SetSamplerState(0, SAMP::AddressU, address::Clamp);
        d->SetSamplerState(0, SAMP::AddressV, address::Clamp);
        d->SetTextureStageState(1, TSS::ColorOp, top::Disable);
        d->SetTextureStageState(1, TSS::AlphaOp, top::Disable);
        d->SetTexture(0, m_Texture);
        d->SetStreamSource(0, m_VertexBuffer, 0, sizeof(Vertex));
        d->SetIndices(m_IndexBuffer);
        d->SetFVF(kFvf);
        d->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, uint32_t(vertices), 0, uint32_t(m_Triangles));
        ++m_Draws;
      }
    }
  }
  // Clearing keeps the reserved memory, so the next batch does not allocate.
  m_Vertices.clear();
  m_Indices.clear();
  m_Triangles = 0;
}
