#include "Fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace fonts {

namespace {

struct FamilyMapping {
  const char* windowsName;
  const char* standIn;
};

// Metric-compatible stand-ins, so texts laid out for the Windows faces keep their widths.
const FamilyMapping kFamilies[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"Verdana", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Lucida Console", "Liberation Mono"},
};

// 0x80..0x9F of Windows-1252; 0 marks the unassigned bytes.
const uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

int roundUp26(long v) { return static_cast<int>((v + 63) >> 6); }

// Our own configuration rather than fontconfig's process-wide one: a module can give it
// back when it unloads without pulling it from under another module.
FcConfig* g_Config = nullptr;

FcConfig* config() {
  if (!g_Config) g_Config = FcInitLoadConfigAndFonts();
  return g_Config;
}

}  // namespace

const char* fontsMapFamily(const char* family) {
  if (!family || !*family) return "Liberation Sans";
  for (const auto& m : kFamilies)
    if (strcasecmp(m.windowsName, family) == 0) return m.standIn;
  return family;
}

void fontsShutdown() {
  if (g_Config) FcConfigDestroy(g_Config);
  g_Config = nullptr;
}

bool fontsFindFace(const char* family, unsigned flags, FaceFile* out, std::string* error) {
  const char* name = fontsMapFamily(family);
  FcConfig* fc = config();
  FcPattern* pattern = fc ? FcPatternCreate() : nullptr;
  if (!pattern) {
    setError(error, "fontconfig cannot start");
    return false;
  }
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
  FcPatternAddInteger(pattern, FC_WEIGHT, (flags & FONT_BOLD) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, (flags & FONT_ITALIC) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(fc, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(fc, pattern, &result);
  FcPatternDestroy(pattern);
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) {
    if (match) FcPatternDestroy(match);
    setError(error, std::string("fontconfig finds no font for \"") + name + "\"");
    return false;
  }
  out->path = reinterpret_cast<const char*>(file);
  int index = 0;
  out->index = FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
  FcChar8* matched = nullptr;
  out->family = FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch && matched
                    ? reinterpret_cast<const char*>(matched)
                    : "";
  FcPatternDestroy(match);
  return true;
}

uint32_t fontsCodePoint(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  uint16_t cp = kHighControls[byte - 0x80];
  return cp ? cp : 0xFFFD;
}

FontClass::~FontClass() { Close(); }

bool FontClass::Open(const char* family, int pixelHeight, unsigned flags, std::string* error) {
  FaceFile face;
  if (!fontsFindFace(family, flags, &face, error)) return false;
  if (!OpenFile(face.path.c_str(), face.index, pixelHeight, flags, error)) return false;
  m_Family = face.family;
  return true;
}

bool FontClass::OpenFile(const char* path, int faceIndex, int pixelHeight, unsigned flags,
                         std::string* error) {
  Close();
  if (pixelHeight <= 0 || pixelHeight > 1000) {
    setError(error, "font height " + std::to_string(pixelHeight) + " is out of range");
    return false;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    setError(error, "FreeType cannot start");
    return false;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(library, path, faceIndex, &face) != 0) {
    FT_Done_FreeType(library);
    setError(error, std::string("FreeType cannot open ") + path);
    return false;
  }
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    setError(error, std::string("FreeType cannot size ") + path);
    return false;
  }
  m_Library = library;
  m_Face = face;
  m_Family = face->family_name ? face->family_name : "";
  m_SynthBold = (flags & FONT_BOLD) && !(face->style_flags & FT_STYLE_FLAG_BOLD);
  m_SynthItalic = (flags & FONT_ITALIC) && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
  m_Ascent = roundUp26(face->size->metrics.ascender);
  m_Descent = roundUp26(-face->size->metrics.descender);
  return true;
}

void FontClass::Close() {
  for (auto& g : m_Glyphs) g = Glyph();
  if (m_Face) FT_Done_Face(static_cast<FT_Face>(m_Face));
  if (m_Library) FT_Done_FreeType(static_cast<FT_Library>(m_Library));
  m_Face = nullptr;
  m_Library = nullptr;
  m_Ascent = m_Descent = 0;
  m_Family.clear();
}

const FontClass::Glyph& FontClass::GetGlyph(unsigned char byte) {
  Glyph& g = m_Glyphs[byte];
  if (g.loaded || !m_Face) return g;
  g.loaded = true;
  // Control bytes (line ends, tabs) take no room and draw nothing.
  if (byte < 0x20) return g;
  auto face = static_cast<FT_Face>(m_Face);
  FT_UInt index = FT_Get_Char_Index(face, fontsCodePoint(byte));
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return g;
  FT_GlyphSlot slot = face->glyph;
  if (m_SynthItalic) FT_GlyphSlot_Oblique(slot);
  if (m_SynthBold) FT_GlyphSlot_Embolden(slot);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  const FT_Bitmap& bm = slot->bitmap;
  g.bitmap.width = static_cast<int>(bm.width);
  g.bitmap.height = static_cast<int>(bm.rows);
  g.bitmap.pixels.assign(size_t(bm.width) * bm.rows, 0);
  for (unsigned y = 0; y < bm.rows; ++y) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    memcpy(&g.bitmap.pixels[size_t(y) * bm.width], row, bm.width);
  }
  return g;
}

int FontClass::MeasureText(const char* text, int length, int* xAfterEach) {
  int x = 0;
  for (int i = 0; text && i < length; ++i) {
    x += GetGlyph(static_cast<unsigned char>(text[i])).advance;
    if (xAfterEach) xAfterEach[i] = x;
  }
  return x;
}

void FontClass::DrawText(const char* text, int length, uint8_t* coverage, int width, int height, int stride,
                         int x, int baseline) {
  if (!coverage || !text) return;
  int pen = x;
  for (int i = 0; i < length; ++i) {
    const Glyph& g = GetGlyph(static_cast<unsigned char>(text[i]));
    int ox = pen + g.left;
    int oy = baseline - g.top;
    for (int y = 0; y < g.bitmap.height; ++y) {
      int ty = oy + y;
      if (ty < 0 || ty >= height) continue;
      const uint8_t* src = &g.bitmap.pixels[size_t(y) * g.bitmap.width];
      uint8_t* dst = coverage + static_cast<ptrdiff_t>(ty) * stride;
      int from = std::max(0, -ox), to = std::min(g.bitmap.width, width - ox);
      for (int sx = from; sx < to; ++sx) dst[ox + sx] = std::max(dst[ox + sx], src[sx]);
    }
    pen += g.advance;
  }
}

void FontClass::RenderText(const char* text, int length, CoverageBitmap* out) {
  out->width = MeasureText(text, length, nullptr);
  out->height = GetLineHeight();
  out->pixels.assign(size_t(out->width) * out->height, 0);
  DrawText(text, length, out->pixels.data(), out->width, out->height, out->width, 0, m_Ascent);
}

}  // namespace fonts
