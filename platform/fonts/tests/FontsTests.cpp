// The font layer against the installed Liberation faces (fonts-liberation2).
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Fonts.h"

using namespace fonts;

namespace {
// The layer's fontconfig configuration is given back at the end, as a module does.
struct FontLayerEnvironment : ::testing::Environment {
  void TearDown() override { fontsShutdown(); }
};
const auto* g_Environment = ::testing::AddGlobalTestEnvironment(new FontLayerEnvironment);
}  // namespace

TEST(FontFamilies, WindowsFacesMapToTheirLiberationStandIns) {
  struct Case {
    const char* family;
    const char* standIn;
  } cases[] = {{"Arial", "Liberation Sans"},       {"arial", "Liberation Sans"},
               {"Times New Roman", "Liberation Serif"}, {"COURIER NEW", "Liberation Mono"},
               {"", "Liberation Sans"},            {"DejaVu Sans", "DejaVu Sans"}};
  for (const auto& c : cases) EXPECT_STREQ(c.standIn, fontsMapFamily(c.family)) << c.family;
  EXPECT_STREQ("Liberation Sans", fontsMapFamily(nullptr));
}

TEST(FontFamilies, FontconfigFindsTheStyledLiberationFiles) {
  struct Case {
    const char* family;
    unsigned flags;
    const char* file;
  } cases[] = {{"Arial", 0, "LiberationSans-Regular.ttf"},
               {"Arial", FONT_BOLD, "LiberationSans-Bold.ttf"},
               {"Arial", FONT_ITALIC, "LiberationSans-Italic.ttf"},
               {"Arial", FONT_BOLD | FONT_ITALIC, "LiberationSans-BoldItalic.ttf"},
               {"Times New Roman", 0, "LiberationSerif-Regular.ttf"},
               {"Courier New", FONT_BOLD, "LiberationMono-Bold.ttf"}};
  for (const auto& c : cases) {
    FaceFile face;
    std::string error;
    ASSERT_TRUE(fontsFindFace(c.family, c.flags, &face, &error)) << error;
    EXPECT_NE(std::string::npos, face.path.find(c.file)) << c.family << " " << c.flags << ": " << face.path;
    EXPECT_EQ(0, face.family.rfind("Liberation", 0)) << face.family;
  }
}

TEST(FontCodePage, BytesAreWindows1252) {
  EXPECT_EQ(0x41u, fontsCodePoint('A'));
  EXPECT_EQ(0x20ACu, fontsCodePoint(0x80));  // euro sign
  EXPECT_EQ(0x2019u, fontsCodePoint(0x92));  // right single quote
  EXPECT_EQ(0x0178u, fontsCodePoint(0x9F));
  EXPECT_EQ(0xFFFDu, fontsCodePoint(0x81));  // unassigned
  EXPECT_EQ(0xE9u, fontsCodePoint(0xE9));    // e acute, as Latin-1
}

class FontTest : public ::testing::Test {
 protected:
  static void Open(FontClass& font, const char* family, int height, unsigned flags = 0) {
    std::string error;
    ASSERT_TRUE(font.Open(family, height, flags, &error)) << error;
  }
};

TEST_F(FontTest, MeasuredWidthIsWhatIsDrawn) {
  FontClass font;
  Open(font, "Arial", 16);
  const char* text = "Main Menu: Quick Flight";
  int n = static_cast<int>(strlen(text));
  std::vector<int> after(n);
  int width = font.MeasureText(text, n, after.data());
  ASSERT_GT(width, 0);
  EXPECT_EQ(width, after.back());
  for (int i = 1; i < n; ++i) EXPECT_GE(after[i], after[i - 1]);

  CoverageBitmap bitmap;
  font.RenderText(text, n, &bitmap);
  EXPECT_EQ(width, bitmap.width);
  EXPECT_EQ(font.GetLineHeight(), bitmap.height);
  // Ink reaches near both ends of the measured box and never beyond it.
  int firstInk = bitmap.width, lastInk = -1;
  for (int y = 0; y < bitmap.height; ++y)
    for (int x = 0; x < bitmap.width; ++x)
      if (bitmap.pixels[size_t(y) * bitmap.width + x] > 64) {
        firstInk = std::min(firstInk, x);
        lastInk = std::max(lastInk, x);
      }
  EXPECT_LE(firstInk, 3);
  EXPECT_GE(lastInk, width - 4);

  // The prefix "Main" draws exactly where its measured pen positions say.
  EXPECT_EQ(after[3], font.MeasureText(text, 4, nullptr));
}

TEST_F(FontTest, MonospaceFaceAdvancesEveryCharacterAlike) {
  FontClass font;
  Open(font, "Courier New", 20);
  int after[6];
  font.MeasureText("iWm.#_", 6, after);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(after[0], after[i] - after[i - 1]) << i;
}

TEST_F(FontTest, BoldIsWiderAndHeightScalesTheLine) {
  FontClass regular, bold, big;
  Open(regular, "Arial", 14);
  Open(bold, "Arial", 14, FONT_BOLD);
  Open(big, "Arial", 28);
  const char* text = "Campaign";
  EXPECT_GT(bold.MeasureText(text, 8, nullptr), regular.MeasureText(text, 8, nullptr));
  EXPECT_NEAR(2 * regular.GetLineHeight(), big.GetLineHeight(), 2);
  EXPECT_NEAR(2 * regular.MeasureText(text, 8, nullptr), big.MeasureText(text, 8, nullptr), 4);
  EXPECT_EQ(regular.GetLineHeight(), regular.GetAscent() + regular.GetDescent());
}

TEST_F(FontTest, ControlBytesTakeNoRoom) {
  FontClass font;
  Open(font, "Arial", 14);
  EXPECT_EQ(font.MeasureText("AB", 2, nullptr), font.MeasureText("A\r\nB", 4, nullptr));
  EXPECT_EQ(0, font.MeasureText(nullptr, 3, nullptr));
}

TEST_F(FontTest, DrawingClipsAtTheBitmapEdges) {
  FontClass font;
  Open(font, "Arial", 24);
  std::vector<uint8_t> small(10 * 8, 0);
  // Pen far left and baseline below: only the clipped part lands, nothing outside.
  font.DrawText("WWWW", 4, small.data(), 10, 8, 10, -15, 20);
  font.DrawText("WWWW", 4, small.data(), 10, 8, 10, 5, 4);
  int ink = 0;
  for (uint8_t c : small) ink += c > 0;
  EXPECT_GT(ink, 0);
}

TEST_F(FontTest, BadFilesAndHeightsAreRefusedWithAMessage) {
  FontClass font;
  std::string error;
  EXPECT_FALSE(font.OpenFile("/nonexistent/font.ttf", 0, 14, 0, &error));
  EXPECT_NE(std::string::npos, error.find("/nonexistent/font.ttf"));
  EXPECT_FALSE(font.IsOpen());
  EXPECT_FALSE(font.Open("Arial", 0, 0, &error));
  EXPECT_NE(std::string::npos, error.find("out of range"));
}

namespace {

// Python's codecs as the outside reference: what it prints for a snippet.
std::string Python(const std::string& program) {
  std::string command = "python3 -c '" + program + "'";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::vector<uint32_t> Numbers(const std::string& text) {
  std::vector<uint32_t> numbers;
  std::istringstream in(text);
  for (uint32_t n; in >> n;) numbers.push_back(n);
  return numbers;
}

std::vector<uint32_t> CodePoints(const std::vector<DecodedChar>& chars) {
  std::vector<uint32_t> out;
  for (const DecodedChar& c : chars) out.push_back(c.codePoint);
  return out;
}

}  // namespace

// Every byte of the single-byte sets reads as Python's codec reads it (bytes it leaves
// unmapped give U+FFFD in both).
TEST(FontCodePage, SingleByteSetsReadEveryByteAsPythonDoes) {
  const struct {
    int charSet;
    const char* codec;
  } sets[] = {{CHARSET_ANSI, "cp1252"},  {CHARSET_RUSSIAN, "cp1251"}, {CHARSET_GREEK, "cp1253"},
              {CHARSET_EASTEUROPE, "cp1250"}, {177, "cp1255"}, {162, "cp1254"}, {222, "cp874"}};
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  for (const auto& set : sets) {
    SCOPED_TRACE(set.codec);
    std::vector<uint32_t> expected = Numbers(Python(
        std::string("print(*[ord(bytes([b]).decode(\"") + set.codec + "\", \"replace\")) for b in range(256)])"));
    ASSERT_EQ(256u, expected.size());
    std::vector<DecodedChar> decoded;
    fontsDecode(set.charSet, all.data(), int(all.size()), &decoded);
    EXPECT_EQ(expected, CodePoints(decoded));
  }
}

// Sentences Python writes in each East Asian code page read back as the same characters,
// one or two bytes each.
TEST(FontCodePage, TwoByteSetsReadWhatPythonWrote) {
  const struct {
    int charSet;
    const char* codec;
    const char* text;  // Python escapes
  } sets[] = {
      {CHARSET_SHIFTJIS, "cp932", "\\u65e5\\u672c\\u8a9e\\u306e\\u30c6\\u30ad\\u30b9\\u30c8 ABC \\uff71"},
      {CHARSET_HANGUL, "cp949", "\\ud55c\\uad6d\\uc5b4 \\ud14d\\uc2a4\\ud2b8 42"},
      {CHARSET_GB2312, "gbk", "\\u4e2d\\u6587\\u6587\\u672c, \\u98de\\u884c"},
      {CHARSET_CHINESEBIG5, "cp950", "\\u4e2d\\u6587\\u98db\\u884c x"},
  };
  for (const auto& set : sets) {
    SCOPED_TRACE(set.codec);
    std::string text = std::string("\"") + set.text + "\"";
    std::vector<uint32_t> bytes = Numbers(Python("print(*" + text + ".encode(\"" + set.codec + "\"))"));
    std::vector<uint32_t> expected = Numbers(Python("print(*[ord(c) for c in " + text + "])"));
    ASSERT_FALSE(bytes.empty());
    std::string encoded;
    for (uint32_t b : bytes) encoded += char(b);
    std::vector<DecodedChar> decoded;
    fontsDecode(set.charSet, encoded.data(), int(encoded.size()), &decoded);
    EXPECT_EQ(expected, CodePoints(decoded));
    int total = 0;
    for (const DecodedChar& c : decoded) {
      EXPECT_EQ(c.codePoint < 0x80 || c.codePoint == 0xFF71 ? 1 : 2, c.bytes) << c.codePoint;
      total += c.bytes;
    }
    EXPECT_EQ(int(encoded.size()), total);
  }
}

TEST(FontCodePage, BrokenTwoByteTextGivesOneReplacementPerByte) {
  // A lead byte at the end, and a lead byte before a byte that cannot follow it.
  const char text[] = "A\x82\x0a" "B\x93";
  std::vector<DecodedChar> decoded;
  fontsDecode(CHARSET_SHIFTJIS, text, int(sizeof text - 1), &decoded);
  EXPECT_EQ((std::vector<uint32_t>{'A', 0xFFFD, '\n', 'B', 0xFFFD}), CodePoints(decoded));
}

// A face for the set's language: a family without the letters gives way to one that has
// them; a family that has them stays.
TEST_F(FontTest, TheCharacterSetChoosesAFaceThatHasItsLetters) {
  FontClass latin, cyrillic, japanese;
  std::string error;
  ASSERT_TRUE(latin.Open("Arial", 20, 0, &error)) << error;
  ASSERT_TRUE(cyrillic.Open("Arial", 20, 0, &error, CHARSET_RUSSIAN)) << error;
  ASSERT_TRUE(japanese.Open("Arial", 20, 0, &error, CHARSET_SHIFTJIS)) << error;
  EXPECT_EQ("Liberation Sans", latin.GetFamily());
  EXPECT_EQ("Liberation Sans", cyrillic.GetFamily());
  EXPECT_NE("Liberation Sans", japanese.GetFamily());

  // 0xC0 is A grave in 1252 and the Cyrillic A in 1251: two different letters.
  CoverageBitmap grave, cyrillicA;
  latin.RenderText("\xC0", 1, &grave);
  cyrillic.RenderText("\xC0", 1, &cyrillicA);
  EXPECT_NE(grave.pixels, cyrillicA.pixels);

  // "Nihon" in Shift-JIS: two characters of two bytes, drawn with ink.
  const char nihon[] = "\x93\xfa\x96\x7b";
  int after[4] = {};
  int width = japanese.MeasureText(nihon, 4, after);
  EXPECT_GT(width, 20);
  EXPECT_EQ(after[0], after[1]);
  EXPECT_EQ(after[2], after[3]);
  EXPECT_EQ(width, after[3]);
  CoverageBitmap ink;
  japanese.RenderText(nihon, 4, &ink);
  int inked = 0;
  for (uint8_t p : ink.pixels) inked += p > 128;
  EXPECT_GT(inked, 40);
}
