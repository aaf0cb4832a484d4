// Text-style sections.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CommonTestSupport.h"
#include "TextStyleClass.h"

using namespace commontest;

namespace {

// Reads a font section into a style record and checks which fields change and which are left
// alone. Each test starts from a record full of junk, lets iniReadTextStyle fill it and compares
// the result. The text size decides success: without a positive one the reader returns 0 and
// leaves flags and effect size at 0, even if the section asks for bold or a shadow.
class TextStyleTest : public CommonTest {
 protected:
  // A record with every byte set, so that what the reader leaves shows.
  static TextStyleClass Dirty() {
    TextStyleClass style;
    memset(&style, 0x11, sizeof style);
    // The junk bytes would make an awkward float, so the colour gets a plain 0.5 that shows
    // clearly whether it was replaced.
    style.m_EffectColor[0] = style.m_EffectColor[1] = style.m_EffectColor[2] = 0.5f;
    return style;
  }
};

}  // namespace

// A red of 0.5 means that the reader left the colour of the dirty record untouched.
struct StyleCase {
  const char* name;
  IniEntries keys;
  int result;
  uint32_t flags;
  int effectSize;
  float red;  // effect colour red after reading
};

class TextStyleCaseTest : public TextStyleTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(TextStyleCaseTest, ReadsFlagsAndTheOneEffect) {
  const StyleCase& c = GetParam();
  auto ini = makeIni(c.keys);
  TextStyleClass style = Dirty();
  EXPECT_EQ(iniReadTextStyle(&style, ini.get(), "Font"), c.result);
  EXPECT_EQ(style.m_Flags, c.flags);
  EXPECT_EQ(style.m_EffectSize, c.effectSize);
  EXPECT_FLOAT_EQ(style.m_EffectColor[0], c.red);
}

// A style has one effect at most. With both requested, the shadow wins and the size is its offset
// 3, not the outline's 5. A shadow without an offset gets 1, and a colour with fewer than three
// parts is ignored, so the old 0.5 remains. The four plain style bits add up to 0x72.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextStyleCaseTest,
    ::testing::Values(
        StyleCase{"Plain", {{"Font", "TextSize", "12"}}, 1, 0, 0, 0.5f},
        StyleCase{"AllStyleBits",
                  {{"Font", "TextSize", "12"},
                   {"Font", "TextBold", "TRUE"},
                   {"Font", "TextItalic", "TRUE"},
                   {"Font", "TextUnderline", "TRUE"},
                   {"Font", "TextStrikeOut", "TRUE"}},
                  1, 0x72, 0, 0.5f},
        StyleCase{"ShadowWinsOverOutline",
                  {{"Font", "TextSize", "12"},
                   {"Font", "TextShadow", "TRUE"},
                   {"Font", "TextOutline", "TRUE"},
                   {"Font", "ShadowColor", "1,0,0"},
                   {"Font", "ShadowOffset", "3"},
                   {"Font", "OutlineSize", "5"}},
                  1, TEXT_SHADOW, 3, 1.0f},
        StyleCase{"ShadowWithoutOffsetIsOne", {{"Font", "TextSize", "12"}, {"Font", "TextShadow", "TRUE"}}, 1,
                  TEXT_SHADOW, 1, 0.5f},
        StyleCase{"Outline",
                  {{"Font", "TextSize", "12"},
                   {"Font", "TextOutline", "TRUE"},
                   {"Font", "OutlineColor", "0.25,0.5,2"},
                   {"Font", "OutlineSize", "2"}},
                  1, TEXT_OUTLINE, 2, 0.25f},
        StyleCase{"TwoPartColourKeepsTheOldOne",
                  {{"Font", "TextSize", "12"}, {"Font", "TextShadow", "TRUE"}, {"Font", "ShadowColor", "1,0"}}, 1,
                  TEXT_SHADOW, 1, 0.5f},
        StyleCase{"NoSize", {{"Font", "TextBold", "TRUE"}, {"Font", "TextFontName", "Arial"}}, 0, 0, 0, 0.5f},
        StyleCase{"NegativeSize", {{"Font", "TextSize", "-4"}, {"Font", "TextShadow", "TRUE"}}, 0, 0, 0, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextStyleTest, TheFontNameIsReadEvenWithoutASize) {
  auto ini = makeIni({{"Font", "TextFontName", "Liberation Sans"}});
  TextStyleClass style = Dirty();
  // The result is 0 for want of a size, yet the name has been stored and the junk in m_Size
  // cleared.
  EXPECT_EQ(iniReadTextStyle(&style, ini.get(), "Font"), 0);
  EXPECT_STREQ(style.m_FontName, "Liberation Sans");
  EXPECT_EQ(style.m_Size, 0);
  // The same record is read again from an INI without the section: the name from the first read
  // must be emptied, not kept.
  auto empty = makeIni({{"Other", "X", "1"}});
  EXPECT_EQ(iniReadTextStyle(&style, empty.get(), "Font"), 0);
  EXPECT_STREQ(style.m_FontName, "");
}
