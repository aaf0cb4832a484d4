// The font layer: faces found by family name through fontconfig, opened with FreeType
// at a pixel height, texts measured and drawn as 8-bit coverage. Texts are bytes in the
// code page of the font's Windows character set: Windows-1252 unless the text manager
// names another set, one or two bytes a character in the East Asian sets.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace fonts {

enum : unsigned { FONT_BOLD = 0x1, FONT_ITALIC = 0x2 };

// The face a family name stands for here: the Windows faces the data names map to the
// Liberation faces that stand in for them; any other name is handed to fontconfig as it is.
const char* fontsMapFamily(const char* family);

struct FaceFile {
  std::string path;
  int index = 0;
  std::string family;  // what fontconfig matched (may differ from the request)
};
// False, with a message in *error when given, when fontconfig finds no file at all.
// The layer keeps its own fontconfig configuration, made on first use. With a language
// (fontconfig's names: "ja", "ru"), a family whose face does not cover it gives way to
// the best face that does, as a font mapper picks a face for its character set.
bool fontsFindFace(const char* family, unsigned flags, FaceFile* out, std::string* error = nullptr,
                   const char* language = nullptr);
// Gives that configuration back (a module calls it before it unloads); the next search
// makes a new one.
void fontsShutdown();

// The Unicode code point of a Windows-1252 byte; the five unassigned bytes give U+FFFD.
uint32_t fontsCodePoint(unsigned char byte);

// Windows character sets the text manager may name (the LOGFONT numbers).
enum : int {
  CHARSET_ANSI = 0,
  CHARSET_SHIFTJIS = 128,
  CHARSET_HANGUL = 129,
  CHARSET_JOHAB = 130,
  CHARSET_GB2312 = 134,
  CHARSET_CHINESEBIG5 = 136,
  CHARSET_GREEK = 161,
  CHARSET_RUSSIAN = 204,
  CHARSET_EASTEUROPE = 238,
};
// The language a face must cover for the set, or null where any face will do.
const char* fontsLanguageOf(int charSet);
// Whether the set's characters may take two bytes.
bool fontsIsDoubleByte(int charSet);

// One character of a text: its code point (U+FFFD for bytes the code page does not map)
// and how many bytes it took.
struct DecodedChar {
  uint32_t codePoint;
  int bytes;
};
// Decodes length bytes of text in the set's code page (Windows-1252 for a set this layer
// does not know), as a font of that set reads them.
void fontsDecode(int charSet, const char* text, int length, std::vector<DecodedChar>* out);

// An 8-bit coverage image, one byte per pixel, rows of width bytes.
struct CoverageBitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

// One face at one pixel height. Glyphs are rendered once per byte value and kept, so
// measuring and drawing use the same advances and always agree.
class FontClass {
 public:
  FontClass() = default;
  ~FontClass();
  FontClass(const FontClass&) = delete;
  FontClass& operator=(const FontClass&) = delete;

  // pixelHeight is the em height. Bold and italic pick the face's styled file when one
  // exists, else FreeType emboldens or slants the regular one. Texts are read in the code
  // page of charSet, and the face covers its language.
  bool Open(const char* family, int pixelHeight, unsigned flags, std::string* error = nullptr,
            int charSet = CHARSET_ANSI);
  bool OpenFile(const char* path, int faceIndex, int pixelHeight, unsigned flags, std::string* error = nullptr,
                int charSet = CHARSET_ANSI);
  void Close();
  bool IsOpen() const { return m_Face != nullptr; }
  const std::string& GetFamily() const { return m_Family; }

  // Pixels above and below the baseline; their sum is the line height.
  int GetAscent() const { return m_Ascent; }
  int GetDescent() const { return m_Descent; }
  int GetLineHeight() const { return m_Ascent + m_Descent; }

  // Width in pixels of length bytes of text; xAfterEach (length entries, or null) gets the
  // pen position after each byte (both bytes of a two-byte character get the position after
  // it).
  int MeasureText(const char* text, int length, int* xAfterEach);
  // Draws into coverage (width x height, rows of stride bytes) with the pen starting at x
  // and the baseline at row baseline; clipped, coverage kept as the maximum of old and new.
  void DrawText(const char* text, int length, uint8_t* coverage, int width, int height, int stride, int x,
                int baseline);
  // The text on a bitmap of its measured width and the line height, baseline at the ascent.
  void RenderText(const char* text, int length, CoverageBitmap* out);

 private:
  struct Glyph {
    bool loaded = false;
    int advance = 0;
    int left = 0, top = 0;  // bitmap origin from the pen position, top upward
    CoverageBitmap bitmap;
  };
  const Glyph& GetGlyph(uint32_t codePoint);
  // The text's characters, from the byte table or, in the two-byte sets, the code page.
  const std::vector<DecodedChar>& Decode(const char* text, int length);

  void* m_Library = nullptr;  // FT_Library
  void* m_Face = nullptr;     // FT_Face
  bool m_SynthBold = false, m_SynthItalic = false;
  int m_Ascent = 0, m_Descent = 0;
  std::string m_Family;
  int m_CharSet = CHARSET_ANSI;
  void* m_Decoder = nullptr;       // iconv_t, two-byte sets
  uint32_t m_ByteTable[256] = {};  // code point of each byte, single-byte sets
  std::unordered_map<uint32_t, Glyph> m_Glyphs;
  std::vector<DecodedChar> m_Decoded;
};

}  // namespace fonts
