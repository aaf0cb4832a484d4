// Texts of the display: one font per size and weight (every face name is drawn with
// Liberation Sans, so what is measured is what is drawn), laid out by the style's
// alignment and painted antialiased.
#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "Fonts.h"
#include "interfaces/dsp.h"

// A 32-bit pixel buffer (0xAARRGGBB), rows of width pixels. Pixels are opaque except
// where antialiased text was drawn over the colour key of a surface: there the text's
// colour is kept with its coverage as alpha, so the edge blends with whatever shows
// beneath instead of with the key colour.
struct DspPixels {
  uint32_t* pixels;
  int width, height;
  bool keyed = false;
  uint32_t key = 0;  // 0x00RRGGBB
};

constexpr uint32_t DSP_STYLE_BOLD = 0x2;
constexpr uint32_t DSP_STYLE_SHADOW = 0x10000000;

class TextPainterClass {
 public:
  // The box the text takes (right and bottom exclusive), in the style's coordinates.
  KeshRect Layout(const DspTextStyle& style, const char* text);
  // The background (when the style asks), the one-pixel shadow in the second colour
  // (style flag 0x10000000), then the text.
  void Paint(DspPixels target, const DspTextStyle& style, const char* text);
  // maxWidth 0 or less: no limit.
  void Measure(const DspTextStyle& style, const char* text, int maxWidth, int* bytesThatFit, int* xAfterEach,
               int* width);
  // Closes every font.
  void Reset();

 private:
  // Null when no font can be had (reported once).
  fonts::FontClass* GetFont(const DspTextStyle& style);

  std::map<int, std::unique_ptr<fonts::FontClass>> m_Fonts;  // by size * 2 + bold
  bool m_Reported = false;
};

// Alpha-blends a colour into the target where coverage says, at (x, y); key pixels of a
// keyed target count as clear.
void dspBlendCoverage(DspPixels target, const fonts::CoverageBitmap& coverage, int x, int y, DspColour colour);
uint32_t dspPixelOf(DspColour colour);
