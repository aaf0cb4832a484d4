/*
 * Implements what the items share: the active and enabled flags with their suspended and concealed
 * states, the texts made from a style, the part that reacts to the mouse, and the button look.
 * Reading comes first and fills styles, rectangles and colours. After that, per-frame flags are
 * set on an item, and UpdateTexts turns them into shown or hidden texts and clears them again.
 * SetActive and SetEnabled store their flag and set m_Redraw, which the base Update clears.
 * Display, sound and manager come from g_Menu and may be null, so they are tested before use.
 */
#include "MenuItemBase.h"

#include <cstdio>
#include <cstring>

#include "IniFile.h"
#include "IniValues.h"
#include "MenuManager.h"
#include "Text.h"

// ---- item base ----------------------------------------------------------------------------

int MenuItemBaseClass::SetActive(int flag) {
  m_Active = flag != 0;
  m_Redraw = 1;
  return m_Active;
}

int MenuItemBaseClass::SetEnabled(int flag) {
  m_Enabled = flag != 0;
  m_Redraw = 1;
  return m_Enabled;
}

void MenuItemBaseClass::Suspend() {
  // One level is remembered: a second Suspend before Resume would store the 0 set below, and
  // Resume would then leave the item disabled.
  m_RememberedEnabled = m_Enabled;
  m_Enabled = 0;
  m_Redraw = 1;
}

void MenuItemBaseClass::Resume() {
  m_Enabled = m_RememberedEnabled;
  m_Redraw = 1;
}

void MenuItemBaseClass::Conceal(int flag) {
  // Without this test a repeated hide would store the hidden state as the earlier one, and showing
  // the item again would leave it inactive.
  if ((flag != 0) == (m_Concealed != 0)) return;
  m_Concealed = flag != 0;
  if (m_Concealed) {
    m_ActiveBeforeConceal = IsActive();
    SetActive(0);
  } else {
    SetActive(m_ActiveBeforeConceal);
  }
  // Lets the item follow the new state at once; 0 says that no time has passed.
  Update(0);
}

void MenuItemBaseClass::ReadActiveEnabled(IniFileClass* ini, const char* section) {
  SetActive(ini->GetBool(section, "Active", 1));
  SetEnabled(ini->GetBool(section, "Enabled", 1));
  m_RememberedEnabled = m_Enabled;
}

// ---- texts ------------------------------------------------------------------------------

int MenuItemText::Read(IniFileClass* ini, const char* section, const char* prefix, bool addOrigin) {
  Release();
  hasStyle = 0;
  text[0] = 0;
  char key[64], styleSection[KESH_MAX_PATH], define[32];
  snprintf(key, sizeof key, "%sTextSetting", prefix);
  ini->GetString(section, key, "", styleSection, sizeof styleSection);
  if (strIsEmpty(styleSection) || !g_Menu.dsp) return 0;
  style = DspTextStyle{};
  if (!g_Menu.dsp->dspReadTextStyle(&style, ini, styleSection)) return 0;
  hasStyle = 1;
  snprintf(key, sizeof key, "%sTextStringID", prefix);
  ini->GetString(section, key, "", define, sizeof define);
  menuLookUpText(define, text, sizeof text);
  snprintf(key, sizeof key, "%sTextPosition", prefix);
  auto position = iniGetIntPair(ini, section, key);
  style.x = position[0] + (addOrigin ? g_Menu.originX : 0);
  style.y = position[1] + (addOrigin ? g_Menu.originY : 0);
  return Create(true);
}

int MenuItemText::Create(bool shown) {
  // Released before the checks, so an empty text leaves no object showing the old one.
  menuReleaseText(&object);
  if (!hasStyle || !text[0] || !style.fontName[0] || !g_Menu.dsp) return 0;
  // Points into this struct's own array, so a copied MenuItemText refers to the original's text
  // until its own Create has made the object anew.
  style.text = text;
  object = g_Menu.dsp->dspCreateFont(&style);
  if (object) object->Show(shown ? 1 : 0);
  return object != nullptr;
}

void MenuItemText::SetText(const char* value, bool shown) {
  strCopy(text, value ? value : "", sizeof text);
  Create(shown);
}

void MenuItemText::Release() { menuReleaseText(&object); }

// ---- selectable part ---------------------------------------------------------------------------

SelectableItemBaseClass::~SelectableItemBaseClass() {
  m_Help.Release();
  m_Info.Release();
  m_DisabledInfo.Release();
}

int SelectableItemBaseClass::IsMouseOver() { return StrictlyInside(m_Rect) ? 1 : 0; }

void SelectableItemBaseClass::PlaySelectionSound() {
  if (m_SelectionSound < 0 || !g_Menu.snd) return;
  int channel = -1;
  g_Menu.snd->sndPlaySound(&channel, m_SelectionSound, 0);
}

void SelectableItemBaseClass::ReadRectangle(IniFileClass* ini, const char* section) {
  if (!ini->SectionExists(section)) return;
  auto position = iniGetIntPair(ini, section, "Position");
  int width = ini->GetInt(section, "Width", 0), height = ini->GetInt(section, "Height", 0);
  // Position 100,50 with Width 80 and Height 20 gives right 180 and bottom 70. The reading offsets
  // are left out, so the mouse position must come in the same unshifted coordinates.
  m_Rect = {position[0], position[1], position[0] + width, position[1] + height};
}

void SelectableItemBaseClass::LoadSelectionSound(IniFileClass* ini, const char* section, const char* styleSection) {
  char file[KESH_MAX_PATH] = {};
  // A key that is present but empty still wins, which lets an item be silent although its style
  // names a sound.
  if (ini->KeyExists(section, "SelectionSound"))
    ini->GetString(section, "SelectionSound", "", file, sizeof file);
  else if (!strIsEmpty(styleSection))
    ini->GetString(styleSection, "SelectionSound", "", file, sizeof file);
  if (g_Menu.snd && file[0]) {
    int handle = -1;
    if (g_Menu.snd->sndLoadSound(&handle, file, 0)) m_SelectionSound = handle;
  }
}

void SelectableItemBaseClass::ReadSelectable(IniFileClass* ini, const char* section, const char* styleSection) {
  ReadRectangle(ini, section);
  ReadTexts(ini, section);
  LoadSelectionSound(ini, section, styleSection);
  m_Sticky = ini->GetBool(section, "StickySelection", 0);
  m_GenerateEvent = ini->GetBool(section, "GenerateEventMessage", 0);
}

void SelectableItemBaseClass::ReadTexts(IniFileClass* ini, const char* section) {
  m_Help.Read(ini, section, "Help", false);
  m_Info.Read(ini, section, "Info", false);
  m_DisabledInfo.Read(ini, section, "DisabledInfo", false);
  // Read makes its texts shown, so they have to be hidden again here.
  for (MenuItemText* t : {&m_Help, &m_Info, &m_DisabledInfo})
    if (t->object) t->object->Show(0);
}

void SelectableItemBaseClass::UpdateTexts() {
  struct {
    MenuItemText* text;
    int show;
    bool help;
  } texts[] = {{&m_Help, m_ShowHelp, true}, {&m_Info, m_ShowInfo, false}, {&m_DisabledInfo, m_ShowDisabledInfo, false}};
  for (auto& t : texts) {
    DspTextClass* object = t.text->object;
    if (!object) continue;
    if (!t.show) {
      if (object->IsShown()) object->Show(0);
      continue;
    }
    if (!object->IsShown()) {
      object->Show(1);
      object->Draw();
    }
    // Told on each call while the text is shown, not just when it appears.
    if (g_Menu.manager) {
      if (t.help)
        g_Menu.manager->SetHelpShown();
      else
        g_Menu.manager->SetInfoShown();
    }
  }
  // A request lasts for one call; a text whose flag is not set again is hidden by the next one.
  m_ShowHelp = m_ShowInfo = m_ShowDisabledInfo = 0;
}

void SelectableItemBaseClass::ClearFrameStates() {
  m_MouseOver = m_MouseDown = m_Selected = 0;
  m_ShowHelp = m_ShowInfo = m_ShowDisabledInfo = 0;
}

void SelectableItemBaseClass::PostEvent(int id) {
  if (m_GenerateEvent && id > 0 && g_Menu.manager) g_Menu.manager->mnuPostMessage(5, id);
}

// ---- button look ------------------------------------------------------------------------------

void ButtonLook::Read(IniFileClass* ini, const char* section, const char* buttonSection) {
  text.Read(ini, section, "", true);
  // Taken after the text was read, since its style supplies the colour that every missing key
  // falls back to.
  normal = text.style.textColour;
  if (!strIsEmpty(buttonSection) && ini->SectionExists(buttonSection)) {
    selected = menuReadColour(ini, buttonSection, "SelectedColor", normal);
    mouseOver = menuReadColour(ini, buttonSection, "MouseOverColor", normal);
    mouseDown = menuReadColour(ini, buttonSection, "MouseDownColor", normal);
    disabled = menuReadColour(ini, buttonSection, "DisabledColor", normal);
  } else {
    selected = mouseOver = mouseDown = disabled = normal;
  }
}

void ButtonLook::Update(int active, int enabled, int isSelected, int pressed, int over) {
  DspTextClass* object = text.object;
  if (!object) return;
  if (!active) {
    if (object->IsShown()) object->Show(0);
    return;
  }
  if (!object->IsShown()) object->Show(1);
  // Disabled beats selected, then pressed, then mouse over: a selected button under the mouse
  // keeps the selected colour, and a disabled one ignores the other states.
  DspColour c = !enabled ? disabled : isSelected ? selected : pressed ? mouseDown : over ? mouseOver : normal;
  const DspColour* now = object->GetColour();
  if (!now || !menuSameColour(*now, c)) object->SetColour(&c);
}
