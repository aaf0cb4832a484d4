/*
 * Finds a font file for a family name, style and character set, opens it at one pixel height, and
 * measures and draws byte strings with it. A search runs from the family table through a private
 * fontconfig configuration, shared by the searches until shutdown, to a path that FreeType opens.
 * Text bytes become code points through a 256-entry table in single-byte sets or an iconv
 * converter in two-byte ones. Each code point then leads to a glyph that is rendered on first use
 * and cached until the font closes. Measuring and drawing walk the same decoded characters and
 * cached advances; before a font is opened, they yield zero width and no ink.
 */
#include "Fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <iconv.h>

#include <algorithm>
#include <cerrno>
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

// FreeType metrics are 26.6 fixed point, 64 units to a pixel. Adding 63 before the shift rounds
// up: 896 gives 14, 897 gives 15.
int roundUp26(long v) { return static_cast<int>((v + 63) >> 6); }

// A null language means that the set makes no demand on the face; codePage is the name handed to
// iconv.
struct CharSetInfo {
  int charSet;
  const char* codePage;
  const char* language;
  bool doubleByte;
};
const CharSetInfo kCharSets[] = {
    {CHARSET_ANSI, "CP1252", nullptr, false},      {1, "CP1252", nullptr, false},  // DEFAULT
    {77, "MACINTOSH", nullptr, false},             {CHARSET_SHIFTJIS, "CP932", "ja", true},
    {CHARSET_HANGUL, "CP949", "ko", true},         {CHARSET_JOHAB, "JOHAB", "ko", true},
    {CHARSET_GB2312, "CP936", "zh-cn", true},      {CHARSET_CHINESEBIG5, "CP950", "zh-tw", true},
    {CHARSET_GREEK, "CP1253", "el", false},        {162, "CP1254", "tr", false},  // TURKISH
    {163, "CP1258", "vi", false},                  {177, "CP1255", "he", false},  // VIETNAMESE, HEBREW
    {178, "CP1256", "ar", false},                  {186, "CP1257", "lt", false},  // ARABIC, BALTIC
    {CHARSET_RUSSIAN, "CP1251", "ru", false},      {222, "CP874", "th", false},   // THAI
    {CHARSET_EASTEUROPE, "CP1250", "pl", false},   {255, "CP437", nullptr, false},  // OEM
};

const CharSetInfo& charSetInfo(int charSet) {
  for (const CharSetInfo& c : kCharSets)
    if (c.charSet == charSet) return c;
  // The ANSI row must stay first in the table, because a number without a row falls back to it.
  return kCharSets[0];
}

// Naming the byte order keeps iconv from writing a byte order mark and fits the way convertOne
// assembles its four bytes. The result is iconv_t(-1) when iconv lacks the code page; otherwise
// the caller closes it.
iconv_t openDecoder(int charSet) { return iconv_open("UTF-32LE", charSetInfo(charSet).codePage); }

// The first character of n bytes as one character: 1 with it in *codePoint; 0 when the
// bytes are no character, *incomplete set when more bytes could make one.
int convertOne(iconv_t cd, const char* bytes, size_t n, uint32_t* codePoint, bool* incomplete) {
  *incomplete = false;
  // Returns the converter to its initial state, since one descriptor serves many calls and an
  // earlier one may have failed midway.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes);
  size_t inLeft = n;
  unsigned char buffer[32];
  char* out = reinterpret_cast<char*>(buffer);
  size_t outLeft = sizeof buffer;
  // EINVAL is iconv's report that the input ends inside a character; a sequence that can never be
  // valid gives another error and leaves *incomplete false.
  if (iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1)) {
    *incomplete = errno == EINVAL;
    return 0;
  }
  // Some code pages hold a letter back for a combining mark that may follow.
  iconv(cd, nullptr, nullptr, &out, &outLeft);
  // A UTF-32 character fills four bytes, so fewer written means that no character came out.
  if (inLeft != 0 || sizeof buffer - outLeft < 4) return 0;
  *codePoint = uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8 | uint32_t(buffer[2]) << 16 | uint32_t(buffer[3]) << 24;
  return 1;
}

void fillByteTable(int charSet, uint32_t table[256]) {
  const CharSetInfo& info = charSetInfo(charSet);
  // Windows-1252 skips iconv and uses the built-in table. A code page that iconv cannot open lands
  // on the same iconv_t(-1) and is read as Windows-1252 too.
  iconv_t cd = std::strcmp(info.codePage, "CP1252") == 0 ? iconv_t(-1) : openDecoder(charSet);
  for (int b = 0; b < 256; ++b) {
    if (cd == iconv_t(-1)) {
      table[b] = fontsCodePoint(static_cast<unsigned char>(b));
      continue;
    }
    char byte = static_cast<char>(b);
    bool incomplete = false;
    if (!convertOne(cd, &byte, 1, &table[b], &incomplete)) table[b] = 0xFFFD;
  }
  if (cd != iconv_t(-1)) iconv_close(cd);
}

// A two-byte set's text, character by character: a byte alone, or a lead byte and the one
// after it; bytes that make no character are U+FFFD, one each.
void decodeDoubleByte(iconv_t cd, const char* text, int length, std::vector<DecodedChar>* out) {
  // A failure consumes one byte only, so decoding picks up again at the very next one. In
  // Shift-JIS, 82 0A gives U+FFFD for the 82, and the line feed is then read as itself.
  for (int i = 0; i < length;) {
    uint32_t cp = 0;
    bool incomplete = false;
    // The single byte has to be tried first: its call sets incomplete, which decides whether the
    // pair is tried at all.
    if (cd != iconv_t(-1) && convertOne(cd, text + i, 1, &cp, &incomplete)) {
      out->push_back({cp, 1});
      ++i;
    } else if (cd != iconv_t(-1) && incomplete && i + 1 < length && convertOne(cd, text + i, 2, &cp, &incomplete)) {
      out->push_back({cp, 2});
      i += 2;
    } else {
      // Without the code page (no converter here) plain ASCII still reads as itself.
      unsigned char b = static_cast<unsigned char>(text[i]);
      out->push_back({cd == iconv_t(-1) && b < 0x80 ? uint32_t(b) : 0xFFFDu, 1});
      ++i;
    }
  }
}

// Our own configuration rather than fontconfig's process-wide one: a module can give it
// back when it unloads without pulling it from under another module.
FcConfig* g_Config = nullptr;

FcConfig* config() {
  // A failed load leaves the pointer null, so the next search tries again.
  if (!g_Config) g_Config = FcInitLoadConfigAndFonts();
  return g_Config;
}

}  // namespace

// Compares whole names without regard to case. The result is either a static string or the
// caller's own pointer, so it must not outlive the argument.
const char* fontsMapFamily(const char* family) {
  if (!family || !*family) return "Liberation Sans";
  for (const auto& m : kFamilies)
    if (strcasecmp(m.windowsName, family) == 0) return m.standIn;
  return family;
}

// Can be called repeatedly. Open fonts are unaffected, since they hold FreeType faces and copied
// strings, nothing from this configuration.
void fontsShutdown() {
  if (g_Config) FcConfigDestroy(g_Config);
  g_Config = nullptr;
}

namespace {

// The caller destroys the returned pattern. With a null family, language and style steer the
// match.
FcPattern* matchFace(FcConfig* fc, const char* family, unsigned flags, const char* language) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  if (language) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
  FcPatternAddInteger(pattern, FC_WEIGHT, (flags & FONT_BOLD) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, (flags & FONT_ITALIC) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must come before FcFontMatch, which expects a pattern completed by the
  // configuration's rules and the defaults.
  FcConfigSubstitute(fc, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(fc, pattern, &result);
  FcPatternDestroy(pattern);
  return match;
}

// The language set belongs to the pattern and is not freed here. The same language for another
// territory counts as covered; a face that lists no languages does not.
bool coversLanguage(FcPattern* match, const char* language) {
  FcLangSet* languages = nullptr;
  if (FcPatternGetLangSet(match, FC_LANG, 0, &languages) != FcResultMatch || !languages) return false;
  return FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) != FcLangDifferentLang;
}

}  // namespace

bool fontsFindFace(const char* family, unsigned flags, FaceFile* out, std::string* error, const char* language) {
  const char* name = fontsMapFamily(family);
  FcConfig* fc = config();
  if (!fc) {
    setError(error, "fontconfig cannot start");
    return false;
  }
  FcPattern* match = matchFace(fc, name, flags, language);
  // fontconfig returns the nearest face even when it lacks the language, so coverage has to be
  // checked separately. If the second search covers it no better, the first match is kept.
  if (match && language && !coversLanguage(match, language)) {
    // The family lacks the set's letters: any face that has them, as the font mapper would.
    FcPattern* other = matchFace(fc, nullptr, flags, language);
    if (other && coversLanguage(other, language)) {
      FcPatternDestroy(match);
      match = other;
    } else if (other) {
      FcPatternDestroy(other);
    }
  }
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) {
    if (match) FcPatternDestroy(match);
    setError(error, std::string("fontconfig finds no font for \"") + name + "\"");
    return false;
  }
  // The strings from fontconfig point into the match, so they are copied before it is destroyed.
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
  // Byte 0x92 reads entry 18, U+2019; byte 0x81 reads entry 1, which is 0 and becomes U+FFFD.
  uint16_t cp = kHighControls[byte - 0x80];
  return cp ? cp : 0xFFFD;
}

const char* fontsLanguageOf(int charSet) { return charSetInfo(charSet).language; }
bool fontsIsDoubleByte(int charSet) { return charSetInfo(charSet).doubleByte; }

namespace {

// Through the set's byte table, or in the two-byte sets through its converter (-1: none).
void decodeText(int charSet, const uint32_t table[256], iconv_t cd, const char* text, int length,
                std::vector<DecodedChar>* out) {
  out->clear();
  if (!text || length <= 0) return;
  if (fontsIsDoubleByte(charSet)) {
    decodeDoubleByte(cd, text, length, out);
    return;
  }
  // Without the unsigned cast, a byte such as 0xC0 would be a negative index where char is signed.
  for (int i = 0; i < length; ++i) out->push_back({table[static_cast<unsigned char>(text[i])], 1});
}

}  // namespace

// Sets up the table or converter anew on each call, whereas FontClass keeps its own between calls.
void fontsDecode(int charSet, const char* text, int length, std::vector<DecodedChar>* out) {
  uint32_t table[256] = {};
  iconv_t cd = iconv_t(-1);
  if (fontsIsDoubleByte(charSet))
    cd = openDecoder(charSet);
  else
    fillByteTable(charSet, table);
  decodeText(charSet, table, cd, text, length, out);
  if (cd != iconv_t(-1)) iconv_close(cd);
}

FontClass::~FontClass() { Close(); }

bool FontClass::Open(const char* family, int pixelHeight, unsigned flags, std::string* error, int charSet) {
  FaceFile face;
  // A failed search leaves the current font open; a failure inside OpenFile comes after it has
  // been closed.
  if (!fontsFindFace(family, flags, &face, error, fontsLanguageOf(charSet))) return false;
  if (!OpenFile(face.path.c_str(), face.index, pixelHeight, flags, error, charSet)) return false;
  // Replaces the name OpenFile took from the file with the one fontconfig matched.
  m_Family = face.family;
  return true;
}

bool FontClass::OpenFile(const char* path, int faceIndex, int pixelHeight, unsigned flags, std::string* error,
                         int charSet) {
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
  // Members are set only once every step that can fail has passed, so a non-null m_Face is always
  // a sized one.
  m_Library = library;
  m_Face = face;
  m_Family = face->family_name ? face->family_name : "";
  // Synthesis is only for a style that was asked for and that the opened file does not itself
  // declare.
  m_SynthBold = (flags & FONT_BOLD) && !(face->style_flags & FT_STYLE_FLAG_BOLD);
  m_SynthItalic = (flags & FONT_ITALIC) && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
  m_Ascent = roundUp26(face->size->metrics.ascender);
  // The descender is negative below the baseline, so it is negated before rounding: -217 gives
  // 217, then 4 pixels.
  m_Descent = roundUp26(-face->size->metrics.descender);
  m_CharSet = charSet;
  if (fontsIsDoubleByte(charSet)) {
    iconv_t cd = openDecoder(charSet);
    // The member marks "no converter" with null, while iconv uses -1; Decode translates back.
    m_Decoder = cd == iconv_t(-1) ? nullptr : cd;
  } else {
    fillByteTable(charSet, m_ByteTable);
  }
  return true;
}

void FontClass::Close() {
  m_Glyphs.clear();
  if (m_Decoder) iconv_close(static_cast<iconv_t>(m_Decoder));
  m_Decoder = nullptr;
  m_CharSet = CHARSET_ANSI;
  // The face goes before its library, because FT_Done_FreeType also destroys the faces still
  // attached to it.
  if (m_Face) FT_Done_Face(static_cast<FT_Face>(m_Face));
  if (m_Library) FT_Done_FreeType(static_cast<FT_Library>(m_Library));
  m_Face = nullptr;
  m_Library = nullptr;
  m_Ascent = m_Descent = 0;
  m_Family.clear();
}

// The reference is to a shared buffer that the next Decode overwrites, so a loop over it must not
// decode again.
const std::vector<DecodedChar>& FontClass::Decode(const char* text, int length) {
  decodeText(m_CharSet, m_ByteTable, m_Decoder ? static_cast<iconv_t>(m_Decoder) : iconv_t(-1), text, length,
             &m_Decoded);
  return m_Decoded;
}

// References stay valid while other glyphs are added, as unordered_map does not move its elements;
// Close ends them.
const FontClass::Glyph& FontClass::GetGlyph(uint32_t codePoint) {
  Glyph& g = m_Glyphs[codePoint];
  if (g.loaded || !m_Face) return g;
  // Set before the work, so a glyph that fails to load is not retried and stays blank with zero
  // advance.
  g.loaded = true;
  // Control bytes (line ends, tabs) take no room and draw nothing.
  if (codePoint < 0x20) return g;
  auto face = static_cast<FT_Face>(m_Face);
  // A character the face lacks gives index 0, and the face's missing-glyph shape is drawn.
  FT_UInt index = FT_Get_Char_Index(face, codePoint);
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return g;
  FT_GlyphSlot slot = face->glyph;
  // Slanting and emboldening change the outline, so they come before rendering. Emboldening can
  // also widen the advance, which is therefore read afterwards.
  if (m_SynthItalic) FT_GlyphSlot_Oblique(slot);
  if (m_SynthBold) FT_GlyphSlot_Embolden(slot);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
  // Rounds 26.6 to the nearest pixel: 563 gives 595 >> 6 = 9.
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  const FT_Bitmap& bm = slot->bitmap;
  g.bitmap.width = static_cast<int>(bm.width);
  g.bitmap.height = static_cast<int>(bm.rows);
  // The slot is reused by the next load, so the pixels are copied out, row by row because
  // FreeType's pitch may exceed the width.
  g.bitmap.pixels.assign(size_t(bm.width) * bm.rows, 0);
  for (unsigned y = 0; y < bm.rows; ++y) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    memcpy(&g.bitmap.pixels[size_t(y) * bm.width], row, bm.width);
  }
  return g;
}

// The decoded byte counts add up to length, which keeps the writes inside xAfterEach. A two-byte
// character of advance 20 followed by a one-byte one of 10 gives 20, 20, 30.
int FontClass::MeasureText(const char* text, int length, int* xAfterEach) {
  int x = 0, at = 0;
  for (const DecodedChar& c : Decode(text, length)) {
    x += GetGlyph(c.codePoint).advance;
    for (int k = 0; k < c.bytes; ++k)
      if (xAfterEach) xAfterEach[at + k] = x;
    at += c.bytes;
  }
  return x;
}

void FontClass::DrawText(const char* text, int length, uint8_t* coverage, int width, int height, int stride,
                         int x, int baseline) {
  if (!coverage || !text) return;
  int pen = x;
  for (const DecodedChar& c : Decode(text, length)) {
    const Glyph& g = GetGlyph(c.codePoint);
    int ox = pen + g.left;
    // Top counts upward while rows count downward: baseline 20 and top 15 start the glyph at row
    // 5.
    int oy = baseline - g.top;
    for (int y = 0; y < g.bitmap.height; ++y) {
      int ty = oy + y;
      if (ty < 0 || ty >= height) continue;
      const uint8_t* src = &g.bitmap.pixels[size_t(y) * g.bitmap.width];
      uint8_t* dst = coverage + static_cast<ptrdiff_t>(ty) * stride;
      // Clips to the glyph columns that land inside: with ox -3, glyph width 10 and width 5,
      // columns 3 to 7 go to 0 to 4.
      int from = std::max(0, -ox), to = std::min(g.bitmap.width, width - ox);
      for (int sx = from; sx < to; ++sx) dst[ox + sx] = std::max(dst[ox + sx], src[sx]);
    }
    pen += g.advance;
  }
}

// Ink that overhangs the measured width or the line height is clipped by DrawText. Empty text
// gives width 0 and no pixels.
void FontClass::RenderText(const char* text, int length, CoverageBitmap* out) {
  out->width = MeasureText(text, length, nullptr);
  out->height = GetLineHeight();
  out->pixels.assign(size_t(out->width) * out->height, 0);
  DrawText(text, length, out->pixels.data(), out->width, out->height, out->width, 0, m_Ascent);
}

}  // namespace fonts
