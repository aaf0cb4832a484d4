// TextStyleClass: a font description read from a section's text-style keys and
// handed to gfxCreateFont.
#pragma once
#include <cstddef>
#include <cstdint>

class IniFileClass;

// Flag bits the reader sets; the font code gives meaning to further bits.
constexpr uint32_t TEXT_BOLD = 0x2;
constexpr uint32_t TEXT_ITALIC = 0x10;
constexpr uint32_t TEXT_UNDERLINE = 0x20;
constexpr uint32_t TEXT_STRIKE_OUT = 0x40;
constexpr uint32_t TEXT_SHADOW = 0x100;
constexpr uint32_t TEXT_OUTLINE = 0x200;  // never together with TEXT_SHADOW

struct TextStyleClass {
  char m_FontName[260];
  int32_t m_Size;  // character height; 0 or less is no style
  uint32_t m_Flags;
  float m_EffectColor[3];  // shadow or outline colour, 0..1
  int32_t m_EffectSize;    // shadow offset or outline width
};
static_assert(sizeof(TextStyleClass) == 284);
static_assert(offsetof(TextStyleClass, m_Size) == 260);
static_assert(offsetof(TextStyleClass, m_EffectColor) == 268);
static_assert(offsetof(TextStyleClass, m_EffectSize) == 280);

// 1 when the section gives a style (TextSize above 0), else 0 with the flags
// cleared. A colour with fewer than three parts leaves the effect colour as it was.
int iniReadTextStyle(TextStyleClass* style, IniFileClass* ini, const char* section);
