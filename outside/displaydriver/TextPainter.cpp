/*
 * Lays out, measures and paints menu texts with fonts that are opened on first use and kept by
 * size and weight. Paint takes its box from Layout and draws through dspBlendCoverage, and all
 * three public text methods get their font from GetFont, so a text is placed by the same widths it
 * is measured with. Without a font nothing is painted and widths are 0.
 */
#include "TextPainter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Shell.h"

namespace {

// Texts ask for sizes from the data; keep them to what a menu can show.
int fontSize(const DspTextStyle& style) {
  if (style.size <= 0) return 12;
  return std::min(style.size, 200);
}

int textLength(const char* text) { return text ? static_cast<int>(strlen(text)) : 0; }

}  // namespace

uint32_t dspPixelOf(DspColour colour) {
  return 0xFF000000u | uint32_t(colour.red) << 16 | uint32_t(colour.green) << 8 | colour.blue;
}

void dspBlendCoverage(DspPixels target, const fonts::CoverageBitmap& coverage, int x, int y, DspColour colour) {
  // An empty text (or only spaces) has rows but no pixels.
  if (coverage.width <= 0 || coverage.pixels.size() < size_t(coverage.width) * size_t(std::max(coverage.height, 0)))
    return;
  const uint32_t c[3] = {colour.red, colour.green, colour.blue};
  for (int row = 0; row < coverage.height; ++row) {
    int ty = y + row;
    if (ty < 0 || ty >= target.height) continue;
    const uint8_t* src = &coverage.pixels[size_t(row) * coverage.width];
    uint32_t* dst = target.pixels + size_t(ty) * target.width;
    // Clips the columns to the target: at x = -3 drawing starts with column 3, and at x = 75 in a
    // target 80 wide it ends before column 5.
    int from = std::max(0, -x), to = std::min(coverage.width, target.width - x);
    for (int col = from; col < to; ++col) {
      uint32_t a = src[col];
      // Skipping zero coverage also keeps outA above 0 for the division below.
      if (a == 0) continue;
      uint32_t& d = dst[x + col];
      // "Over": the text with alpha a on a pixel whose own alpha is da.
      uint32_t da = (target.keyed && (d & 0xFFFFFF) == target.key) ? 0 : d >> 24;
      // On an opaque pixel below is 255 - a and outA stays 255. On a key pixel below is 0, so the
      // pixel gets the pure text colour with alpha a.
      uint32_t below = da * (255 - a) / 255;
      uint32_t outA = a + below;
      uint32_t out = outA << 24;
      for (int ch = 0; ch < 3; ++ch) {
        uint32_t dc = d >> (16 - 8 * ch) & 255;
        out |= ((c[ch] * a + dc * below + outA / 2) / outA) << (16 - 8 * ch);
      }
      d = out;
    }
  }
}

fonts::FontClass* TextPainterClass::GetFont(const DspTextStyle& style) {
  int size = fontSize(style);
  bool bold = style.styleFlags & DSP_STYLE_BOLD;
  // Doubling leaves the low bit for the weight: 12 bold is 25, 13 plain is 26.
  int key = size * 2 + (bold ? 1 : 0);
  auto it = m_Fonts.find(key);
  if (it != m_Fonts.end()) return it->second.get();
  auto font = std::make_unique<fonts::FontClass>();
  std::string error;
  if (!font->Open("Liberation Sans", size, bold ? unsigned(fonts::FONT_BOLD) : 0u, &error)) {
    // A failure is not stored in the map, so each later call tries to open the font again, but
    // only the first one is reported.
    if (!m_Reported) shellPrintf("Displaydriver: no font for the menu texts: %s", error.c_str());
    m_Reported = true;
    return nullptr;
  }
  return (m_Fonts[key] = std::move(font)).get();
}

KeshRect TextPainterClass::Layout(const DspTextStyle& style, const char* text) {
  fonts::FontClass* font = GetFont(style);
  int w = font ? font->MeasureText(text, textLength(text), nullptr) : 0;
  int h = font ? font->GetLineHeight() : 0;
  int left = style.x, top = style.y;
  // Centre wins if both horizontal flags are set. A width of 41 centred on 100 runs from 80 to
  // 121.
  if (style.alignment & DSP_ALIGN_CENTRE)
    left -= w / 2;
  else if (style.alignment & DSP_ALIGN_RIGHT)
    left -= w;
  if (style.alignment & DSP_ALIGN_VCENTRE)
    top -= h / 2;
  else if (style.alignment & DSP_ALIGN_BOTTOM)
    top -= h;
  return {left, top, left + w, top + h};
}

void TextPainterClass::Paint(DspPixels target, const DspTextStyle& style, const char* text) {
  fonts::FontClass* font = GetFont(style);
  if (!font) return;
  KeshRect box = Layout(style, text);
  if (style.background) {
    uint32_t fill = dspPixelOf(style.backgroundColour);
    for (int y = std::max(0, box.top); y < std::min(target.height, box.bottom); ++y)
      for (int x = std::max(0, box.left); x < std::min(target.width, box.right); ++x)
        target.pixels[size_t(y) * target.width + x] = fill;
  }
  fonts::CoverageBitmap coverage;
  font->RenderText(text, textLength(text), &coverage);
  if (style.styleFlags & DSP_STYLE_SHADOW)
    dspBlendCoverage(target, coverage, box.left + 1, box.top + 1, style.secondColour);
  dspBlendCoverage(target, coverage, box.left, box.top, style.textColour);
}

void TextPainterClass::Measure(const DspTextStyle& style, const char* text, int maxWidth, int* bytesThatFit,
                               int* xAfterEach, int* width) {
  int n = textLength(text);
  // The one extra entry keeps the array from being empty when the text is null or empty.
  std::vector<int> after(size_t(n) + 1, 0);
  fonts::FontClass* font = GetFont(style);
  int total = font ? font->MeasureText(text, n, after.data()) : 0;
  if (xAfterEach) std::copy(after.begin(), after.begin() + n, xAfterEach);
  if (width) *width = total;
  if (bytesThatFit) {
    // Counts the leading bytes that end within the limit: ends at 5, 11 and 18 with maxWidth 12
    // give 2.
    int fit = n;
    if (maxWidth > 0) {
      fit = 0;
      while (fit < n && after[size_t(fit)] <= maxWidth) ++fit;
    }
    *bytesThatFit = fit;
  }
}

void TextPainterClass::Reset() {
  m_Fonts.clear();
  m_Reported = false;
}
