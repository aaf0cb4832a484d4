/*
 * Fills a font style from one ini section, reading the size first because it decides whether there
 * is a style at all.
 */
#include "TextStyleClass.h"

#include "IniFile.h"
#include "IniValues.h"

int iniReadTextStyle(TextStyleClass* style, IniFileClass* ini, const char* section) {
  if (!style || !ini) return 0;
  ini->GetString(section, "TextFontName", "", style->m_FontName, sizeof style->m_FontName);
  style->m_Size = ini->GetInt(section, "TextSize", 0);
  style->m_Flags = 0;
  style->m_EffectSize = 0;
  // The font name and size have already been overwritten here; the effect colour has not.
  if (style->m_Size <= 0) return 0;

  if (ini->GetBool(section, "TextBold", 0)) style->m_Flags |= TEXT_BOLD;
  if (ini->GetBool(section, "TextItalic", 0)) style->m_Flags |= TEXT_ITALIC;
  if (ini->GetBool(section, "TextUnderline", 0)) style->m_Flags |= TEXT_UNDERLINE;
  if (ini->GetBool(section, "TextStrikeOut", 0)) style->m_Flags |= TEXT_STRIKE_OUT;

  const char* colorKey;
  const char* sizeKey;
  // Shadow is tested first, so a section that sets both gets the shadow and its outline keys are
  // not read.
  if (ini->GetBool(section, "TextShadow", 0)) {
    style->m_Flags |= TEXT_SHADOW;
    colorKey = "ShadowColor";
    sizeKey = "ShadowOffset";
  } else if (ini->GetBool(section, "TextOutline", 0)) {
    style->m_Flags |= TEXT_OUTLINE;
    colorKey = "OutlineColor";
    sizeKey = "OutlineSize";
  } else {
    // Without an effect the size stays 0 and the colour keeps its earlier value.
    return 1;
  }
  iniReadColor3(style->m_EffectColor, ini, section, colorKey);
  style->m_EffectSize = ini->GetInt(section, sizeKey, 1);
  return 1;
}
