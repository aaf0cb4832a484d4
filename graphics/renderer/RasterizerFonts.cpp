// The rasterizer's fonts: one GlyphFontClass per distinct text style at the
// current screen height, shared between equal styles, and the current font and
// text colour that the text operations use.
#include <strings.h>

#include <algorithm>
#include <new>

#include "RasterizerClass.h"
#include "Shell.h"
#include "TextStyleClass.h"

namespace {

constexpr uint32_t kStyleScreenScaled = 0x10000000;  // sized for a 768-line screen

// Clamps, then truncates: 0.5 becomes 127 and 1.0 becomes 255.
uint32_t channel(float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f) & 0xFF; }

}  // namespace

// A font draws through the device itself: after it has, the stream and material
// caches describe a state the device no longer has.
void RasterizerClass::ForgetFontDraws(GlyphFontClass* font) {
  // A font that drew nothing left the device alone, so the material and caches remain valid.
  if (font->TakeDrawCount() == 0) return;
  EndMaterial();
  ClearCaches();
}

void RasterizerClass::EndFontBatches() {
  for (GlyphFontClass* f : m_Fonts) {
    // End can draw the text still collected, so the draw count is taken after it.
    f->End();
    ForgetFontDraws(f);
  }
}

void RasterizerClass::FlushFontBatches() {
  for (GlyphFontClass* f : m_Fonts) {
    if (!f->InText()) continue;
    f->End();
    ForgetFontDraws(f);
    // Begun again so that the text block the caller opened goes on; fonts outside a block were
    // skipped.
    f->Begin();
  }
}

int RasterizerClass::CreateFont(const TextStyleClass* style) {
  if (!style) return -1;
  // Sizes are in units of a 480-line screen: size 12 gives 27 pixels at height 1080, or 19 with
  // the scaled flag at any height.
  int height = (style->m_Flags & kStyleScreenScaled) ? int(float(style->m_Size) / 480.0f * 768.0f)
                                                     : int(float(Settings().height) / 480.0f * float(style->m_Size));
  uint32_t effect = 0xFF000000u | channel(style->m_EffectColor[0]) << 16 | channel(style->m_EffectColor[1]) << 8 |
                    channel(style->m_EffectColor[2]);
  // Equal styles share one font and get the same index back. Height is part of the match, so a new
  // screen height makes a new font.
  for (size_t i = 0; i < m_Fonts.size(); ++i) {
    const GlyphFontClass* f = m_Fonts[i];
    if (strcasecmp(f->m_Face, style->m_FontName) == 0 && f->m_Height == height && f->m_StyleFlags == style->m_Flags &&
        f->m_EffectSize == style->m_EffectSize && f->m_EffectColour == effect)
      return int(i);
  }
  int fontFlags = ((style->m_Flags & 0x6) ? GLYPH_BOLD : 0) | ((style->m_Flags & 0x10) ? GLYPH_ITALIC : 0);
  auto* font = new (std::nothrow) GlyphFontClass(style->m_FontName, height, fontFlags);
  if (!font) return -1;
  font->m_StyleFlags = style->m_Flags;
  font->m_EffectSize = style->m_EffectSize;
  font->m_EffectColour = effect;
  font->InitDeviceObjects(m_Device);
  font->CreateBuffers();
  try {
    m_Fonts.push_back(font);
  } catch (const std::bad_alloc&) {
    // The list did not take the font, so it is still owned here.
    delete font;
    return -1;
  }
  return int(m_Fonts.size()) - 1;
}

// An unknown index selects no font, and the text calls then do nothing.
void RasterizerClass::SetFont(int font) { m_CurrentFont = font >= 0 && font < int(m_Fonts.size()) ? font : -1; }

void RasterizerClass::SetTextColor(const ColorRGBA* c) {
  if (!c) return;
  m_TextColour = channel(c->alpha) << 24 | channel(c->red) << 16 | channel(c->green) << 8 | channel(c->blue);
}

void RasterizerClass::BeginText() {
  // Fonts set their own device states, which must not mix with a material or a begun effect.
  EndMaterial();
  if (m_CurrentFont >= 0) m_Fonts[size_t(m_CurrentFont)]->Begin();
}

void RasterizerClass::DrawText(const char* text, float x, float y, int, int flags) {
  if (m_CurrentFont < 0 || !text) return;
  GlyphFontClass* f = m_Fonts[size_t(m_CurrentFont)];
  f->DrawString(x, y, m_TextColour, text, flags);
  // DrawString may already have drawn, not just collected.
  ForgetFontDraws(f);
}

void RasterizerClass::GetTextExtent(const char* text, int* width, int* height) {
  // The outputs stay untouched without a font or text, so callers should initialize them.
  if (m_CurrentFont < 0 || !text) return;
  int w = 0, h = 0;
  m_Fonts[size_t(m_CurrentFont)]->MeasureString(text, &w, &h);
  if (width) *width = w;
  if (height) *height = h;
}
