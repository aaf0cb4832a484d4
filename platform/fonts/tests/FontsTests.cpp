// The font layer against the installed Liberation faces (fonts-liberation2).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
