// The item base every menu item derives from, the selectable part of the items the mouse can
// point at (rectangle, per-frame states, Help, Info and DisabledInfo texts, selection sound)
// and the button look that HOTSPOT and TEXTBUTTON share.
#pragma once
#include <cstdint>

#include "MenuContext.h"
#include "interfaces/menuitems.h"

class IniFileClass;

// Answers an interface query: out gets p (null too), the result tells whether there was one.
inline int menuAnswer(void** out, void* p) {
  if (out) *out = p;
  return p ? 1 : 0;
}

class MenuItemBaseClass : public MenuItemClass {
 public:
  virtual ~MenuItemBaseClass() = default;
  int GetInterface(int kind, void** out) override { return menuAnswer(out, nullptr); }
  void Release() override { delete this; }
  int IsActive() override { return m_Active; }
  int SetActive(int flag) override;
  int IsEnabled() override { return m_Enabled; }
  int SetEnabled(int flag) override;
  void Suspend() override;
  void Resume() override;
  int HasInputFocus() override { return 0; }
  void Update(int ms) override { m_Redraw = 0; }
  void SetId(int id) override { m_Id = id; }
  int GetId() override { return m_Id; }
  void BackgroundChanged() override {}
  void Refresh() override {}
  void Restore() override {}
  // A full screen opened over this item's screen hides it (1) until that screen closes (0);
  // Active is kept as it was.
  virtual void Conceal(int flag);

 protected:
  // Active and Enabled, read last; the remembered flag starts as Enabled.
  void ReadActiveEnabled(IniFileClass* ini, const char* section);

  int m_Active = 0;
  int m_Enabled = 0;
  int m_Redraw = 0;
  int m_RememberedEnabled = 0;
  int m_Id = -1;
  int m_RedrawCountdown = 0;
  int m_Concealed = 0;
  int m_ActiveBeforeConceal = 0;
};

// A text object with the style it was made from, re-made when its text changes.
struct MenuItemText {
  DspTextStyle style{};
  char text[256] = {};
  int hasStyle = 0;
  DspTextClass* object = nullptr;

  // prefix + TextSetting names the style section, prefix + TextStringID the define,
  // prefix + TextPosition the place (moved by the reading offsets when addOrigin). 1 when a
  // text object was made.
  int Read(IniFileClass* ini, const char* section, const char* prefix, bool addOrigin);
  // Makes the object from the style and text (hidden when !shown); 0 when there is none.
  int Create(bool shown);
  void SetText(const char* value, bool shown);
  void Release();
};

class SelectableItemBaseClass : public SelectableItemClass {
 public:
  virtual ~SelectableItemBaseClass();
  void SetMousePosition(int x, int y) override {
    m_MouseX = x;
    m_MouseY = y;
  }
  int IsMouseOver() override;
  int InputEvent(const DeviceEventClass* event) override { return 1; }
  int IsTabSelectable() override { return 0; }
  int IsSticky() override { return m_Sticky; }
  void SetMouseOver(int flag) override { m_MouseOver = flag; }
  void SetMouseDown(int flag) override { m_MouseDown = flag; }
  void SetSelected(int flag) override { m_Selected = flag; }
  void ShowHelp(int flag) override { m_ShowHelp = flag; }
  void ShowInfo(int flag) override { m_ShowInfo = flag; }
  void ShowDisabledInfo(int flag) override { m_ShowDisabledInfo = flag; }
  int IsSelected() override { return m_Selected; }
  void PlaySelectionSound() override;
  void SetHelpText(const char* text) override { m_Help.SetText(text, false); }
  void SetInfoText(const char* text) override { m_Info.SetText(text, false); }

  const KeshRect& GetRect() const { return m_Rect; }

 protected:
  // The rectangle keys, the three texts, SelectionSound (from styleSection when the item
  // lacks it), StickySelection and GenerateEventMessage.
  void ReadSelectable(IniFileClass* ini, const char* section, const char* styleSection);
  void ReadRectangle(IniFileClass* ini, const char* section);
  void LoadSelectionSound(IniFileClass* ini, const char* section, const char* styleSection);
  // The Help, Info and DisabledInfo texts, hidden until the screen asks for them.
  void ReadTexts(IniFileClass* ini, const char* section);
  // Shows the texts whose frame flags are set, tells the manager, clears the flags.
  void UpdateTexts();
  void ClearFrameStates();
  bool StrictlyInside(const KeshRect& r) const {
    return m_MouseX > r.left && m_MouseX < r.right && m_MouseY > r.top && m_MouseY < r.bottom;
  }
  // Posts (5, id) when the item generates event messages and has an id.
  void PostEvent(int id);

  KeshRect m_Rect{0, 0, 0, 0};
  int m_MouseX = -1, m_MouseY = -1;
  int m_MouseOver = 0, m_MouseDown = 0, m_Selected = 0;
  int m_ShowHelp = 0, m_ShowInfo = 0, m_ShowDisabledInfo = 0;
  int m_SelectionSound = -1;
  int m_Sticky = 0;
  int m_GenerateEvent = 0;
  MenuItemText m_Help, m_Info, m_DisabledInfo;
};

// The main text and colours of HOTSPOT and TEXTBUTTON items, and their click message.
struct ButtonLook {
  MenuItemText text;
  DspColour normal{}, selected{}, mouseOver{}, mouseDown{}, disabled{};
  int armed = 0;

  void Read(IniFileClass* ini, const char* section, const char* buttonSection);
  // Shows the text while active, coloured by the states.
  void Update(int active, int enabled, int selected, int pressed, int over);
};
