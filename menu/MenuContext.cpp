/*
 * Keeps the shared MenuServices object and turns keys of the definition files into colours,
 * animations, texts and checked numbers. Positions and text defines are resolved at once while
 * reading, so the offsets and the text table in g_Menu must already be those of the screen being
 * read. The helpers that make display objects give null or 0 when there is no display. The release
 * helpers take the address of the caller's pointer and leave it null, so a second call does
 * nothing.
 */
#include "MenuContext.h"

#include <cstring>

#include "IniFile.h"
#include "IniValues.h"
#include "MenuManager.h"
#include "Shell.h"
#include "Text.h"

MenuServices g_Menu;

DspColour menuReadColour(IniFileClass* ini, const char* section, const char* key, DspColour fallback) {
  // A present key wins whatever its value, so black, packed as 0, is not mistaken for a missing
  // colour.
  if (!ini || !ini->KeyExists(section, key)) return fallback;
  return menuColour(iniGetColor(ini, section, key));
}

DspAnimationClass* menuCreateAnimation(IniFileClass* ini, const char* section, bool addOrigin) {
  if (!g_Menu.dsp || !ini || strIsEmpty(section) || !ini->SectionExists(section)) return nullptr;
  DspAnimationRecord record{};
  ini->GetString(section, "AnimationFilename", "", record.file, sizeof record.file);
  record.looping = ini->GetBool(section, "LoopingAnimation", 0);
  record.ticksPerFrame = ini->GetInt(section, "TicksPerFrame", 0);
  record.frameCount = ini->GetInt(section, "NumFrames", 0);
  auto position = iniGetIntPair(ini, section, "Position");
  // With Position 10,20 and reading offsets 80,60 the animation goes to 90,80; without addOrigin
  // it stays at 10,20.
  record.x = position[0] + (addOrigin ? g_Menu.originX : 0);
  record.y = position[1] + (addOrigin ? g_Menu.originY : 0);
  record.transparent = ini->GetBool(section, "TransparentBackground", 0);
  return g_Menu.dsp->dspCreateAnimation(&record);
}

DspAnimationClass* menuCreateAnimationFromKey(IniFileClass* ini, const char* section, const char* key) {
  char name[KESH_MAX_PATH];
  if (!ini) return nullptr;
  ini->GetString(section, key, "", name, sizeof name);
  return menuCreateAnimation(ini, name);
}

void menuLookUpText(const char* define, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  // Emptied first, so an empty define leaves an empty string and not the caller's old bytes.
  buffer[0] = 0;
  if (strIsEmpty(define)) return;
  // The screen's table comes first; a define it does not have falls through to the manager's
  // lookup.
  if (g_Menu.screenTextLoaded && g_Menu.txt &&
      g_Menu.txt->txtCopyText(g_Menu.screenTextFile, define, buffer, size))
    return;
  if (g_Menu.manager) g_Menu.manager->mnuCopyText(define, buffer, size);
}

int menuReadPositive(IniFileClass* ini, const char* section, const char* key, int fallback) {
  if (!ini || !ini->KeyExists(section, key)) return fallback;
  int value = ini->GetInt(section, key, fallback);
  if (value > 0) return value;
  shellPrintf("...[%s] %s=%d cannot be used, %d is taken instead", section, key, value, fallback);
  return fallback;
}

int menuReadNonNegative(IniFileClass* ini, const char* section, const char* key, int fallback) {
  if (!ini || !ini->KeyExists(section, key)) return fallback;
  int value = ini->GetInt(section, key, fallback);
  if (value >= 0) return value;
  shellPrintf("...[%s] %s=%d cannot be used, %d is taken instead", section, key, value, fallback);
  return fallback;
}

int menuFontHeight(const DspTextStyle& style) {
  if (!g_Menu.dsp || !style.fontName[0]) return 0;
  DspTextStyle probe = style;
  // A capital and a letter with a descender make the measured rectangle span the usual height of a
  // line.
  probe.text = "Ag";
  probe.x = probe.y = 0;
  probe.alignment = DSP_ALIGN_LEFT | DSP_ALIGN_TOP;
  DspTextClass* text = g_Menu.dsp->dspCreateFont(&probe);
  if (!text) return 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  text->GetRect(&left, &top, &right, &bottom);
  g_Menu.dsp->dspReleaseFont(&text);
  return bottom - top;
}

void menuReleaseAnimation(DspAnimationClass** animation) {
  if (*animation && g_Menu.dsp) g_Menu.dsp->dspReleaseAnimation(animation);
  *animation = nullptr;
}

void menuReleaseSurface(DspSurfaceClass** surface) {
  if (*surface && g_Menu.dsp) g_Menu.dsp->dspReleaseSurface(surface);
  *surface = nullptr;
}

void menuReleaseText(DspTextClass** text) {
  if (*text && g_Menu.dsp) g_Menu.dsp->dspReleaseFont(text);
  *text = nullptr;
}
