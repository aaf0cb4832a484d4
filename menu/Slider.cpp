// SLIDER: a knob dragged along a track to one of its stops.
#include <algorithm>
#include <cmath>

#include "IniFile.h"
#include "MenuItems.h"
#include "MenuManager.h"
#include "Shell.h"
#include "Text.h"

// Turns ini settings into a draggable knob, and converts between the knob's position and a value.
// Read builds the images and the travel limits m_Left and m_Right, which are places for the knob's
// left edge, not its centre. Update then follows the pointer while the button is held, posts an
// event on release and picks one of four knob images. SetValue and dragging both go through
// MoveToStop, while GetValue works its answer out from m_Position, so no separate value is stored.
// When Read stops early, m_Built stays unset and Update draws nothing.
SliderItem::~SliderItem() {
  menuReleaseSurface(&m_Track);
  menuReleaseSurface(&m_FillImage);
  for (DspSurfaceClass*& k : m_Knobs) menuReleaseSurface(&k);
}

int SliderItem::Read(IniFileClass* ini, const char* section) {
  m_OriginX = g_Menu.originX;
  m_OriginY = g_Menu.originY;
  char style[KESH_MAX_PATH];
  ini->GetString(section, "SliderSetting", "", style, sizeof style);
  ReadSelectable(ini, section, style);
  m_GenerateEvent = ini->GetBool(section, "GenerateEventMessage", 0);
  DSPInterface* dsp = g_Menu.dsp;
  if (!dsp) return 1;
  int w = m_Rect.right - m_Rect.left, h = m_Rect.bottom - m_Rect.top;
  // Gives back a new surface of the asked size with the image stretched into it, owned by the
  // caller, or null if the key is empty, the file is missing or a surface can't be made.
  auto scaledInto = [&](const char* key, int width, int height) -> DspSurfaceClass* {
    char file[KESH_MAX_PATH];
    ini->GetString(style, key, "", file, sizeof file);
    if (!file[0] || width <= 0 || height <= 0 || !g_Shell.fmg || !g_Shell.fmg->fmgFileExists(file, 0)) return nullptr;
    DspSurfaceClass* loaded = dsp->dspLoadImageSurface(file);
    if (!loaded) return nullptr;
    DspSurfaceClass* surface = dsp->dspCreateSurface(width, height);
    if (surface) {
      surface->DrawScaled(loaded, 0);
      surface->SetTransparent(1);
    }
    dsp->dspReleaseSurface(&loaded);
    return surface;
  };
  m_Track = scaledInto("BackgroundImage", w, h);
  m_FillImage = scaledInto("FillImage", w, h);
  for (DspSurfaceClass* s : {m_Track, m_FillImage})
    if (s) s->SetPosition(m_Rect.left + m_OriginX, m_Rect.top + m_OriginY);
  char file[KESH_MAX_PATH];
  ini->GetString(style, "KnobNormal", "", file, sizeof file);
  m_Knobs[0] = file[0] ? dsp->dspLoadImageSurface(file) : nullptr;
  int stops = menuReadPositive(ini, style, "NumStops", 11);
  if (!m_Knobs[0]) {
    shellPrintf("Unable to create image surface %s!", section);
    m_Active = 0;
    return 1;
  }
  m_Knobs[0]->SetTransparent(1);
  int kw = 0, kh = 0;
  m_Knobs[0]->GetSize(&kw, &kh);
  const char* keys[3] = {"KnobDisabled", "KnobOver", "KnobDown"};
  const char* messages[3] = {"Unable to create disabled surface %s!", "Unable to create over surface %s!",
                             "Unable to create down surface %s!"};
  for (int i = 0; i < 3; ++i) {
    m_Knobs[i + 1] = scaledInto(keys[i], kw, kh);
    ini->GetString(style, keys[i], "", file, sizeof file);
    // A key left out is fine, since Update falls back on another knob; a named image that can't be
    // made turns the whole slider off.
    if (file[0] && !m_Knobs[i + 1]) {
      shellPrintf(messages[i], section);
      m_Active = 0;
      return 1;
    }
  }
  for (DspSurfaceClass* k : m_Knobs)
    if (k) k->Show(0);
  m_HalfKnob = kw / 2;
  // Half a knob is taken off so that its centre reaches both ends of the rectangle: with edges 100
  // and 300 and a knob 20 wide, m_Left is 90 and m_Right 290.
  m_Left = m_Rect.left - m_HalfKnob;
  m_Right = m_Rect.right - m_HalfKnob;
  int middle = (m_Rect.top + m_Rect.bottom) / 2;
  // From here m_Rect is only as high as the knob, so the track and fill images had to be sized
  // before this.
  m_Rect.top = middle - kh / 2;
  m_Rect.bottom = m_Rect.top + kh;
  m_KnobY = m_Rect.top;
  SetStops(stops);
  int minimum = ini->GetInt(section, "MinValue", 0);
  SetRange(minimum, ini->GetInt(section, "MaxValue", stops - 1));
  m_Position = m_Left;
  m_Built = 1;
  ReadActiveEnabled(ini, section);
  return 1;
}

int SliderItem::GetInterface(int kind, void** out) {
  switch (kind) {
    case MENU_KIND_ITEM: return menuAnswer(out, static_cast<MenuItemClass*>(this));
    case MENU_KIND_SELECTABLE: return menuAnswer(out, static_cast<SelectableItemClass*>(this));
    case MENU_KIND_SLIDER: return menuAnswer(out, static_cast<SliderItemClass*>(this));
    default: return menuAnswer(out, nullptr);
  }
}

void SliderItem::SetRange(int minimum, int maximum) {
  m_Min = minimum;
  m_Max = maximum;
}

// Fewer than two stops leave the stops as they were: one stop would pin the knob to the left end.
void SliderItem::SetStops(int count) {
  if (count < 2) return;
  m_Stops = count;
  m_Step = float(m_Right - m_Left) / float(count - 1);
}

int SliderItem::MoveToStop(int wanted) const {
  // One value leaves the knob nowhere to go but the left end.
  if (m_Max == m_Min) return m_Left;
  if (!(m_Step > 0.0f)) return wanted;
  // Rounds up to the first stop at or past the wanted place: from 90 with a step of 20, 95 gives
  // 110. Stops are cut to whole pixels, so the last may fall just short of m_Right; the one after
  // it is then capped to m_Right.
  for (int k = 0;; ++k) {
    int stop = m_Left + int(m_Step * float(k));
    if (stop >= wanted || stop >= m_Right) return std::min(stop, std::max(m_Right, m_Left));
  }
}

// A range of one value, or a track of no width, has nothing to divide: the value is the
// minimum and the knob sits at the left end.
int SliderItem::GetValue() {
  if (m_Right <= m_Left || m_Max == m_Min) return m_Min;
  return m_Min + int(float(m_Position - m_Left) / float(m_Right - m_Left) * float(m_Max - m_Min));
}

void SliderItem::SetValue(int value) {
  if (m_Right <= m_Left || m_Max == m_Min) {
    m_Position = m_Left;
  } else {
    // With travel 90 to 290, a range of 0 to 100 and 11 stops, 25 asks for 140, lands on the stop
    // at 150 and reads back as 30.
    int wanted = m_Left + int(float(value - m_Min) / float(m_Max - m_Min) * float(m_Right - m_Left));
    m_Position = MoveToStop(std::clamp(wanted, m_Left, m_Right));
  }
  m_Redraw = 1;
}

int SliderItem::IsMouseOver() {
  // The knob overhangs the rectangle by half its width at either end.
  KeshRect wide{m_Rect.left - m_HalfKnob, m_Rect.top, m_Rect.right + m_HalfKnob, m_Rect.bottom};
  return StrictlyInside(wide) ? 1 : 0;
}

int SliderItem::InputEvent(const DeviceEventClass* event) {
  return m_Selected && g_Menu.inp && g_Menu.inp->inpIsMouseButtonDown(0) ? 1 : 0;
}

void SliderItem::Update(int ms) {
  if (!m_Built) {
    m_Redraw = 0;
    return;
  }
  int pressed = m_MouseDown;
  if (m_Active) {
    // A press starts the drag; m_Selected carries it on while the button is held, even when the
    // pointer leaves the slider.
    if (pressed || m_Selected) {
      m_Selected = g_Menu.inp && g_Menu.inp->inpIsMouseButtonDown(0);
      if (m_Selected) {
        int wanted = std::clamp(m_MouseX - m_HalfKnob, m_Left, m_Right);
        m_Position = MoveToStop(wanted);
      }
    }
    // Posted once, on the frame the drag ends, not at each stop on the way.
    if (m_WasDragging && !m_Selected) PostEvent(m_Id);
    m_WasDragging = m_Selected;
  }
  // Without a down image a pressed knob takes the over image, and without that the normal one.
  int knob = 0;
  if (m_Active && !m_Enabled && m_Knobs[1])
    knob = 1;
  else if ((m_Selected || pressed) && m_Knobs[3])
    knob = 3;
  else if (!m_Selected && !pressed && !m_MouseOver)
    knob = 0;
  else if (m_Knobs[2])
    knob = 2;
  for (int i = 0; i < 4; ++i) {
    DspSurfaceClass* k = m_Knobs[i];
    if (!k) continue;
    bool show = m_Active && i == knob;
    k->SetPosition(m_OriginX + m_Position, m_OriginY + m_KnobY);
    if (show && !k->IsShown()) k->Draw();
    k->Show(show);
  }
  if (m_Track) m_Track->Show(m_Active);
  if (m_FillImage) {
    int w = m_Rect.right - m_Rect.left;
    // The shown width ends under the knob's centre, as m_Left and m_Position are both half a knob
    // to the left.
    m_FillImage->SetSourceRect(0, 0, std::clamp(m_Position - m_Left, 0, w), m_Rect.bottom - m_Rect.top + 1000);
    m_FillImage->Show(m_Active);
  }
  UpdateTexts();
  // The drag must outlive the clearing of the frame's states, or it would end after one frame.
  int dragging = m_Selected;
  ClearFrameStates();
  m_Selected = dragging;
  m_Redraw = 0;
}
