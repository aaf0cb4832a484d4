// The services every part of the menu framework reaches: the interfaces the module fetched
// at its start (each null when its tag was not registered), the one menu manager, and the
// reading state of the screen whose definition is being read.
#pragma once
#include <cstdint>

#include "interfaces/clk.h"
#include "interfaces/dsp.h"
#include "interfaces/fad.h"
#include "interfaces/inp.h"
#include "interfaces/snd.h"
#include "interfaces/txt.h"

class IniFileClass;
class MenuManagerClass;

struct MenuServices {
  DSPInterface* dsp = nullptr;
  INPInterface* inp = nullptr;
  CLKInterface* clk = nullptr;
  SNDInterface* snd = nullptr;
  TXTInterface* txt = nullptr;
  FADInterface* fad = nullptr;
  MenuManagerClass* manager = nullptr;
  // Display offsets of the screen being read: items place their surfaces at their own
  // coordinates plus these.
  int originX = 0, originY = 0;
  // The text table of the screen being read, when it was loaded for the reading.
  const char* screenTextFile = nullptr;
  int screenTextLoaded = 0;
};
extern MenuServices g_Menu;

// A colour key's packed 0x00RRGGBB as the display's colour.
inline DspColour menuColour(uint32_t packed) {
  return {uint8_t(packed >> 16 & 255), uint8_t(packed >> 8 & 255), uint8_t(packed & 255), 0};
}
inline bool menuSameColour(DspColour a, DspColour b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
constexpr DspColour kMenuColourKey = {255, 0, 255, 0};

// Reading helpers of the definition files.
// The colour key's value, or fallback when the key is missing.
DspColour menuReadColour(IniFileClass* ini, const char* section, const char* key, DspColour fallback);
// The animation a section describes, placed at its Position plus the reading offsets when
// addOrigin; null when the name is not a section of the INI or the animation cannot be made.
DspAnimationClass* menuCreateAnimation(IniFileClass* ini, const char* section, bool addOrigin = true);
// The animation a key of an item section names.
DspAnimationClass* menuCreateAnimationFromKey(IniFileClass* ini, const char* section, const char* key);
// A text define turned into text: the screen's own table while it is read, else the menu's.
void menuLookUpText(const char* define, char* buffer, int size);
// A positive int key; a value that would be zero or negative takes the default, logged with
// section and key.
int menuReadPositive(IniFileClass* ini, const char* section, const char* key, int fallback);
// Same for a value that may be 0 but not negative.
int menuReadNonNegative(IniFileClass* ini, const char* section, const char* key, int fallback);
// Height of a line of the style's font; 0 without font.
int menuFontHeight(const DspTextStyle& style);
void menuReleaseAnimation(DspAnimationClass** animation);
void menuReleaseSurface(DspSurfaceClass** surface);
void menuReleaseText(DspTextClass** text);
