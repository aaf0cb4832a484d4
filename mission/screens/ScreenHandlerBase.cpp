/*
 * Holds what a screen needs while it is open, the MNU interface and two corner texts, and turns
 * input into menu messages. InitMenuCode acquires both and ExitMenuCode gives them back; the
 * destructor calls the latter too, so it has to tolerate being run twice. Input passes through
 * GetPressedButton, which yields a control id, and then through Post. Without MNU these calls do
 * nothing and return 0 or null.
 */
#include "ScreenHandlerBase.h"

#include <cstring>

#include "Shell.h"
#include "Text.h"
#include "interfaces/dsp.h"
#include "interfaces/menuitems.h"

namespace {

// The style is zeroed first, so fields not set here are 0. Null when the display makes no text.
DspTextClass* makeText(DSPInterface* dsp, const char* text, int size, uint32_t style, int alignment, int x, int y) {
  DspTextStyle s;
  std::memset(&s, 0, sizeof s);
  s.textColour = {128, 128, 128, 0};
  s.secondColour = {32, 32, 32, 0};
  s.x = x;
  s.y = y;
  s.text = text;
  strCopy(s.fontName, "Arial", sizeof s.fontName);
  s.size = size;
  s.styleFlags = style;
  s.alignment = alignment;
  s.reserved[0] = 256;
  s.reserved[1] = 1;
  s.reserved[2] = 1;
  DspTextClass* t = dsp->dspCreateFont(&s);
  if (t) t->SetDrawMode(0);
  return t;
}

}  // namespace

ScreenFontPair::ScreenFontPair() {
  if (!shellGetInterface("DSP", &m_Dsp) || !m_Dsp) return;
  int width = 0, height = 0;
  m_Dsp->dspGetScreenSize(&width, &height);
  strCopy(m_StampText, shellGetBuildStamp(), sizeof m_StampText);
  m_Texts[0] = makeText(m_Dsp, m_StampText, 14, 0x10000002u, DSP_ALIGN_RIGHT | DSP_ALIGN_BOTTOM, width - 3, height - 2);
  m_Texts[1] = makeText(m_Dsp, shellGetIdentText(), 12, 0x10000000u, DSP_ALIGN_LEFT | DSP_ALIGN_BOTTOM, 3, height - 2);
}

// The texts go back before the interface, because releasing them needs m_Dsp.
ScreenFontPair::~ScreenFontPair() {
  if (!m_Dsp) return;
  if (m_Texts[1]) m_Dsp->dspReleaseFont(&m_Texts[1]);
  if (m_Texts[0]) m_Dsp->dspReleaseFont(&m_Texts[0]);
  shellReleaseInterface("DSP", &m_Dsp);
}

ScreenHandlerBaseClass::~ScreenHandlerBaseClass() {
  // A handler destroyed while its screen is up still gives its interfaces back.
  ScreenHandlerBaseClass::ExitMenuCode();
}

// Bit 0 set also frees the object; otherwise only the destructor runs and the storage stays with
// the caller.
void ScreenHandlerBaseClass::Destroy(int flags) {
  if (flags & 1)
    delete this;
  else
    this->~ScreenHandlerBaseClass();
}

int ScreenHandlerBaseClass::InitMenuCode() {
  // Qualified, so that a derived class's own ExitMenuCode does not run while its screen is
  // opening.
  ScreenHandlerBaseClass::ExitMenuCode();
  shellGetInterface("MNU", &m_Mnu);
  m_Fonts = new ScreenFontPair;
  return 1;
}

int ScreenHandlerBaseClass::ExitMenuCode() {
  if (m_Mnu) shellReleaseInterface("MNU", &m_Mnu);
  m_Mnu = nullptr;
  delete m_Fonts;
  m_Fonts = nullptr;
  return 1;
}

int ScreenHandlerBaseClass::GetPressedButton(const DeviceEventClass* event) const {
  if (!event || !m_Mnu) return 0;
  int id = 0;
  if (event->type == 3 && (event->flags & 0xF) == 0 && event->code == 0)
    id = m_Mnu->mnuGetActivatedItem();
  else if (event->type == 1 && (event->flags & 0xF) != 0 && event->code == MENU_KEY_ESCAPE)
    id = 1;
  if (id <= 0) return 0;
  void* out = nullptr;
  // An item without a destination interface does not count as pressed, which holds for Escape's id
  // 1 as well.
  return m_Mnu->mnuGetItemInterface(id, MENU_KIND_DESTINATION, &out) ? id : 0;
}

int ScreenHandlerBaseClass::InputEvent(const DeviceEventClass* event) {
  int id = GetPressedButton(event);
  if (id <= 0) return id;
  return Post(id == 1 ? 2 : 3, id);
}

int ScreenHandlerBaseClass::Post(int type, int value) const {
  if (!m_Mnu) return 0;
  m_Mnu->mnuPostMessage(type, value);
  return 1;
}

IniFileClass* ScreenHandlerBaseClass::ScreenIni(int flag) const {
  return m_Mnu ? m_Mnu->mnuGetScreenIniFile(flag) : nullptr;
}

void screenCoverSurfaces(const std::vector<DspSurfaceClass*>& surfaces, std::vector<int>* shown, int flag) {
  if (!shown) return;
  if (!flag) {
    // Covered already (a box over the covering screen): what was shown before stays noted.
    if (!shown->empty()) return;
    // A null surface still gets an entry, 0, so that the indexes match when the surfaces are shown
    // again.
    for (DspSurfaceClass* s : surfaces) {
      shown->push_back(s && s->IsShown());
      if (s) s->Show(0);
    }
    return;
  }
  for (size_t i = 0; i < surfaces.size() && i < shown->size(); ++i)
    if (surfaces[i]) surfaces[i]->Show((*shown)[i]);
  // An empty list means "not covered"; left filled, it would make the next cover return early and
  // hide nothing.
  shown->clear();
}
