// EDIT: the one-line text entry.
#include <algorithm>
#include <cstring>

#include "IniFile.h"
#include "MenuItems.h"
#include "MenuManager.h"
#include "Shell.h"
#include "Text.h"

namespace {
// Tests the low four bits of the flags only; HandleKeyPress reads bit 0x10 of the same field as
// shift.
bool isPressed(const DeviceEventClass* e) { return (e->flags & 0xF) != 0; }
}  // namespace

EditFieldItem::~EditFieldItem() {
  menuReleaseSurface(&m_Surface);
  menuReleaseSurface(&m_RestoreCopy);
}

// Works in a fixed order: the text style comes before the colours that default to its text colour,
// the fill before the inset that adds its border width, and the surface before Layout, which
// measures with it. Answers 1 even when no surface could be made.
int EditFieldItem::Read(IniFileClass* ini, const char* section) {
  m_OriginX = g_Menu.originX;
  m_OriginY = g_Menu.originY;
  char style[KESH_MAX_PATH];
  ini->GetString(section, "EditFieldSetting", "", style, sizeof style);
  ReadSelectable(ini, section, style);
  m_GenerateEvent = ini->GetBool(section, "GenerateEventMessage", 0);
  int size = ini->GetInt(section, "TextBufferSize", 256);
  // The limit counts the terminating zero: a TextBufferSize of 10 gives 11, so ten characters fit.
  // The cap of 256 leaves at most 255 characters, whatever the setting asks for.
  m_Limit = std::clamp(size + 1, 1, 256);
  char define[32];
  ini->GetString(section, "DefaultTextStringID", "", define, sizeof define);
  char initial[256];
  menuLookUpText(define, initial, sizeof initial);
  strCopy(m_Text, initial, m_Limit);
  m_NumberOnly = ini->GetBool(section, "NumberOnly", 0);
  m_TabSelectable = ini->GetBool(section, "TabSelectable", 0);
  m_Password = ini->GetBool(section, "Password", 0);
  char textSection[KESH_MAX_PATH];
  ini->GetString(style, "TextSetting", "", textSection, sizeof textSection);
  if (g_Menu.dsp && textSection[0]) g_Menu.dsp->dspReadTextStyle(&m_Style, ini, textSection);
  m_Normal = m_Style.textColour;
  m_SelectedColour = menuReadColour(ini, style, "SelectedColor", m_Normal);
  m_MouseOverColour = menuReadColour(ini, style, "MouseOverColor", m_Normal);
  m_InvertedColour = menuReadColour(ini, style, "InvertedColor", {0, 0, 0, 0});
  m_DisabledColour = menuReadColour(ini, style, "DisabledColor", m_Normal);
  m_CursorColour = menuReadColour(ini, style, "CursorColor", m_Normal);
  m_HasBackground = ini->GetBool(style, "HasBackground", 0);
  int spacing = menuReadNonNegative(ini, style, "Spacing", 1);
  m_RepeatDelay = menuReadNonNegative(ini, style, "RepeatDelay", 500);
  // May be zero or negative, which turns key repeat off; Update tests for it because its loop
  // subtracts this value.
  m_RepeatRate = ini->GetInt(style, "RepeatRate", 75);
  // Update uses this as a modulus and m_ScrollRate as a loop's step, so neither may be zero.
  m_FlashRate = menuReadPositive(ini, style, "CursorFlashRate", 400);
  m_CursorLine = menuReadPositive(ini, style, "CursorLineSize", 2);
  m_InsertMode = ini->GetBool(style, "InsertMode", 1);
  m_ScrollRate = menuReadPositive(ini, style, "MouseScrollRate", 20);
  if (g_Menu.dsp && m_HasBackground) g_Menu.dsp->dspReadFillStyle(&m_Fill, ini, style);
  m_Inset = spacing + std::max(m_Fill.borderWidth, 0);
  int w = m_Rect.right - m_Rect.left, h = m_Rect.bottom - m_Rect.top;
  m_Surface = g_Menu.dsp && w > 0 && h > 0 ? g_Menu.dsp->dspCreateSurface(w, h) : nullptr;
  if (!m_Surface) {
    shellPrintf("Unable to create edit field surface %s, setting %s!", section, style);
  } else {
    if (m_HasBackground) {
      m_Surface->Fill(&m_Fill);
      // The copy is taken while the surface holds only the background, so Redraw can wipe old text
      // with it. It is hidden because it serves only as a source to draw from.
      m_RestoreCopy = g_Menu.dsp->dspCopySurface(m_Surface);
      if (!m_RestoreCopy) shellPrintf("Unable to create restore surface for %s, setting %s!", section, style);
      if (m_RestoreCopy) m_RestoreCopy->Show(0);
    } else {
      m_Surface->Clear(kMenuColourKey);
    }
    m_Surface->SetTransparent(1);
    m_Surface->SetPosition(m_Rect.left + m_OriginX, m_Rect.top + m_OriginY);
  }
  m_TextHeight = menuFontHeight(m_Style);
  ReadActiveEnabled(ini, section);
  Layout(true);
  return 1;
}

// Draws the surface as it stands; a changed text or cursor gets onto it in the next Update,
// through m_Redraw.
void EditFieldItem::Refresh() {
  m_Redraw = 1;
  if (m_Surface && m_Active) m_Surface->Draw();
}

// The casts matter because out is untyped: each base may lie at a different address within the
// object. Unknown kinds answer null.
int EditFieldItem::GetInterface(int kind, void** out) {
  switch (kind) {
    case MENU_KIND_ITEM: return menuAnswer(out, static_cast<MenuItemClass*>(this));
    case MENU_KIND_SELECTABLE: return menuAnswer(out, static_cast<SelectableItemClass*>(this));
    case MENU_KIND_EDIT_FIELD: return menuAnswer(out, static_cast<EditFieldItemClass*>(this));
    default: return menuAnswer(out, nullptr);
  }
}

// The x within the surface that the text is aligned to: its right end, middle or left end. Layout
// subtracts the matching share of the text's width to get the left edge.
int EditFieldItem::TextX() const {
  int w = m_Rect.right - m_Rect.left;
  if (m_Style.alignment & DSP_ALIGN_RIGHT) return w - m_Inset - 2;
  if (m_Style.alignment & DSP_ALIGN_CENTRE) return w / 2;
  return m_Inset + 2;
}

// The mask has one star per char of m_Text, so cursor, anchor and position indexes fit both
// strings. The pointer lasts only until the text or the mask changes.
const char* EditFieldItem::Shown() {
  if (!m_Password) return m_Text;
  m_Mask.assign(std::strlen(m_Text), '*');
  return m_Mask.c_str();
}

void EditFieldItem::SetPassword(int flag) {
  if ((flag != 0) == (m_Password != 0)) return;
  m_Password = flag != 0;
  Layout(false);
}

// Recomputes what follows from text, cursor and anchor: the character positions, the three text
// parts and the scroll. Call it after each change to any of these, since DeleteSelection and
// InsertText build on the parts. With resetAnchor the selection collapses to the cursor; without
// it the anchor stays and the selection spans the two.
void EditFieldItem::Layout(bool resetAnchor) {
  m_Length = int(strlen(m_Text));
  m_Cursor = std::clamp(m_Cursor, 0, m_Length);
  m_Anchor = std::clamp(m_Anchor, 0, m_Length);
  if (resetAnchor) m_Anchor = m_Cursor;
  // Entry i is the x offset of the boundary before character i, so there is one more entry than
  // characters. Entry 0 stays 0, and without a surface they all do.
  m_Positions.assign(size_t(m_Length) + 1, 0);
  int total = 0;
  if (m_Surface && m_Length > 0) {
    DspTextStyle measured = m_Style;
    measured.text = Shown();
    m_Surface->MeasureText(&measured, 0, nullptr, m_Positions.data() + 1, &total);
  }
  int from = std::min(m_Cursor, m_Anchor), to = std::max(m_Cursor, m_Anchor);
  m_Before.assign(m_Text, size_t(from));
  m_Selection.assign(m_Text + from, size_t(to - from));
  m_After.assign(m_Text + to);
  int shift = (m_Style.alignment & DSP_ALIGN_RIGHT) ? total : (m_Style.alignment & DSP_ALIGN_CENTRE) ? total / 2 : 0;
  int width = m_Rect.right - m_Rect.left;
  m_FirstVisible = std::clamp(m_FirstVisible, 0, m_Length);
  // Scrolls one character at a time, starting from the previous scroll, until the cursor is in
  // view. With width 100, inset 3, left alignment and 10-pixel characters, a cursor at 12 starts
  // at x 125; m_FirstVisible goes from 0 to 4, where x is 85 and no longer above 94.
  for (;;) {
    m_CursorX = TextX() - shift + m_Positions[size_t(m_Cursor)] - m_Positions[size_t(m_FirstVisible)];
    if (m_CursorX < m_Inset && m_FirstVisible > 0)
      --m_FirstVisible;
    else if (m_CursorX > width - 2 * m_Inset && m_FirstVisible < m_Length)
      ++m_FirstVisible;
    else
      break;
  }
  m_Redraw = 1;
}

void EditFieldItem::Clear() {
  m_Text[0] = 0;
  m_Cursor = m_Anchor = 0;
  Layout(true);
}

// Null empties the field. The buffer is zeroed before the copy, so text must not point into it.
void EditFieldItem::SetText(const char* text) {
  std::memset(m_Text, 0, sizeof m_Text);
  if (text) strCopy(m_Text, text, m_Limit);
  m_Cursor = m_Anchor = 0;
  Layout(true);
}

// Gives the real text, also when the field shows a password mask.
void EditFieldItem::GetText(char* buffer, int length) {
  if (buffer && length > 0) strCopy(buffer, m_Text, length);
}

void EditFieldItem::SetMouseOver(int flag) {
  if (flag != m_MouseOver) m_Redraw = 1;
  m_MouseOver = flag;
}

void EditFieldItem::SetSelected(int flag) {
  flag = flag != 0;
  // Selecting a field twice must not save again, or Escape would bring back the half-edited text.
  if (flag == m_Selected) return;
  m_Selected = flag;
  m_FirstVisible = 0;
  m_Repeating = 0;
  m_Dragging = 0;
  m_CursorVisible = 1;
  if (flag) {
    strCopy(m_Saved, m_Text, sizeof m_Saved);
    // The anchor is left where it was. After SetText it is 0, so the whole text becomes selected
    // and the first typed character replaces it.
    m_Cursor = int(strlen(m_Text));
  }
  Layout(false);
}

// Joins the parts around the selection as the last Layout left them, so a moved cursor needs a
// Layout first. An empty selection leaves the text unchanged.
void EditFieldItem::DeleteSelection() {
  std::string text = m_Before + m_After;
  strCopy(m_Text, text.c_str(), sizeof m_Text);
  m_Cursor = std::min(m_Cursor, m_Anchor);
  Layout(true);
}

// Replaces the selection, or inserts at the cursor when there is none. The length is checked
// without the selected part, so a full field still takes a character in exchange for a selected
// one.
void EditFieldItem::InsertText(const char* typed) {
  std::string text = m_Before + typed + m_After;
  if (int(text.size()) >= m_Limit) return;  // would reach the buffer's limit
  strCopy(m_Text, text.c_str(), sizeof m_Text);
  m_Cursor = std::min(m_Cursor, m_Anchor) + int(strlen(typed));
  Layout(true);
}

// Turns a mouse x into a cursor index by undoing Layout's alignment shift and scroll, then
// comparing with the middle of each character. With boundaries 0, 10 and 20, an offset of 14 gives
// 1 and 16 gives 2.
int EditFieldItem::NearestBoundary(int mouseX) {
  int shift = (m_Style.alignment & DSP_ALIGN_RIGHT)    ? m_Positions.back()
              : (m_Style.alignment & DSP_ALIGN_CENTRE) ? m_Positions.back() / 2
                                                       : 0;
  int e = mouseX - TextX() - m_Rect.left + shift + m_Positions[size_t(m_FirstVisible)];
  for (int i = 0; i < m_Length; ++i)
    if (e < (m_Positions[size_t(i)] + m_Positions[size_t(i) + 1]) / 2) return i;
  return m_Length;
}

int EditFieldItem::HandleKeyPress(const DeviceEventClass* event) {
  bool shift = (event->flags & 0x10) != 0;
  switch (event->code) {
    case MENU_KEY_BACKSPACE:
      // With no selection, the cursor steps back while the anchor stays, which selects the
      // character to delete. In "abcd" with the cursor at 2 this selects "b" and leaves "acd" with
      // the cursor at 1; at 0 nothing is selected.
      if (m_Cursor == m_Anchor) {
        m_Cursor = std::max(m_Cursor - 1, 0);
        Layout(false);
      }
      DeleteSelection();
      break;
    case MENU_KEY_DELETE:
      if (m_Cursor == m_Anchor) {
        m_Cursor = std::min(m_Cursor + 1, m_Length);
        Layout(false);
      }
      DeleteSelection();
      break;
    case MENU_KEY_HOME:
    case MENU_KEY_END:
      m_Cursor = event->code == MENU_KEY_HOME ? 0 : m_Length;
      // Shift keeps the anchor, so the move extends the selection. Returning here also keeps these
      // two keys from starting a repeat.
      Layout(!shift);
      m_CursorVisible = 1;
      m_FlashTimer = 0;
      return 1;
    case MENU_KEY_LEFT:
      m_Cursor = std::max(m_Cursor - 1, 0);
      Layout(!shift);
      break;
    case MENU_KEY_RIGHT:
      m_Cursor = std::min(m_Cursor + 1, m_Length);
      Layout(!shift);
      break;
    default: {
      char typed[16] = {};
      if (g_Menu.txt) g_Menu.txt->txtGetKeyCharacter(event, typed, sizeof typed);
      if (!typed[0]) return 1;
      if (m_NumberOnly && (typed[0] < '1' || typed[0] > '9')) return 1;
      // Overwriting selects the character after the cursor so that InsertText replaces it: "x"
      // typed at 1 in "abc" gives "axc". At the end nothing gets selected and the character is
      // appended.
      if (!m_InsertMode && m_Cursor == m_Anchor) {
        m_Cursor = std::min(m_Cursor + 1, m_Length);
        Layout(false);
      }
      InsertText(typed);
      break;
    }
  }
  // Update calls back into this method for repeats, so the timer is set only on the first press. A
  // second key pressed meanwhile acts once but does not take over the repeat.
  if (!m_Repeating) {
    m_Repeating = 1;
    m_RepeatTimer = 0;
    m_RepeatEvent = *event;
  }
  return 1;
}

// Posts the item's event and ends editing with the text kept. The answer, passed on by InputEvent,
// is -1 for Tab and 0 otherwise; 1 means that editing was not ended.
int EditFieldItem::Accept(bool tab) {
  PostEvent(m_Id);
  SetSelected(0);
  return tab ? -1 : 0;
}

int EditFieldItem::InputEvent(const DeviceEventClass* event) {
  if (!m_Selected || !event) return 1;
  if (event->type == 1) {
    if (isPressed(event)) return HandleKeyPress(event);
    // Releasing any key stops the repeat, whichever key started it. The keys below act on release,
    // the editing keys on press.
    m_Repeating = 0;
    switch (event->code) {
      case MENU_KEY_ESCAPE:
        // The saved text goes back before SetSelected, whose Layout then measures the restored
        // text.
        strCopy(m_Text, m_Saved, sizeof m_Text);
        SetSelected(0);
        return 0;
      case MENU_KEY_ENTER:
      case MENU_KEY_PAD_ENTER:
        return Accept(false);
      case MENU_KEY_INSERT:
        m_InsertMode = !m_InsertMode;
        m_Redraw = 1;
        return 1;
      case MENU_KEY_TAB:
        return m_TabSelectable ? Accept(true) : 1;
      default:
        return 1;
    }
  }
  if (event->type == 3) {
    bool down = isPressed(event);
    // Releasing button 1 cancels the edit as Escape does.
    if (event->code == 1 && !down) {
      strCopy(m_Text, m_Saved, sizeof m_Text);
      SetSelected(0);
      return 0;
    }
    if (event->code != 0) return 1;
    if (!down) {
      m_Dragging = 0;
      return 1;
    }
    if (StrictlyInside(m_Rect)) {
      m_Dragging = 1;
      m_DragTimer = 0;
      m_Cursor = NearestBoundary(m_MouseX);
      // Cursor and anchor both start at the click; Update then moves only the cursor, so dragging
      // selects from here.
      Layout(true);
      m_CursorVisible = 1;
      return 1;
    }
    // Pressing button 0 outside the field accepts the text as Enter does.
    return Accept(false);
  }
  return 1;
}

void EditFieldItem::Update(int ms) {
  if (!m_Active || !m_Enabled) {
    // Keeps what was typed but posts no event, unlike Accept.
    if (m_Selected) SetSelected(0);
    ClearFrameStates();
  }
  if (m_Surface && bool(m_Surface->IsShown()) != bool(m_Active)) m_Surface->Show(m_Active);
  if (m_Selected) {
    if (m_Repeating && m_RepeatRate > 0) {
      m_RepeatTimer += ms;
      // Subtracting the rate rather than clearing the timer makes the first repeat wait the delay
      // and later ones the rate. With 500 and 75, a timer of 510 fires and drops to 435, so the
      // next comes 75 ms later.
      while (m_Repeating && m_RepeatTimer > m_RepeatDelay) {
        HandleKeyPress(&m_RepeatEvent);
        m_RepeatTimer -= m_RepeatRate;
      }
    }
    if (m_Dragging && g_Menu.inp && g_Menu.inp->inpIsMouseButtonDown(0)) {
      // Beyond the left or right edge the cursor moves one character per m_ScrollRate ms, and
      // Layout scrolls after it. At a rate of 20, a 50 ms step moves it twice and carries 10 ms
      // over.
      if (m_MouseX < m_Rect.left || m_MouseX > m_Rect.right) {
        m_DragTimer += ms;
        while (m_DragTimer >= m_ScrollRate) {
          m_DragTimer -= m_ScrollRate;
          m_Cursor = std::clamp(m_Cursor + (m_MouseX < m_Rect.left ? -1 : 1), 0, m_Length);
        }
      } else {
        m_Cursor = NearestBoundary(m_MouseX);
      }
      Layout(false);
    } else {
      m_Dragging = 0;
    }
    m_FlashTimer += ms;
    if (m_FlashTimer >= m_FlashRate) {
      m_FlashTimer %= m_FlashRate;
      m_CursorVisible = !m_CursorVisible;
      m_Redraw = 1;
    }
    m_ShowInfo = 1;
  }
  if (m_Redraw || m_RedrawCountdown > 0) Redraw();
  if (m_RedrawCountdown > 0) --m_RedrawCountdown;
  UpdateTexts();
  int selected = m_Selected;
  ClearFrameStates();
  m_Selected = selected;  // editing is the selected state, not a per-frame one
  m_Redraw = 0;
}

void EditFieldItem::Redraw() {
  if (!m_Surface) return;
  if (m_RestoreCopy) {
    m_Surface->DrawScaled(m_RestoreCopy, 0);
  } else {
    m_Surface->Clear(kMenuColourKey);
  }
  // Disabled outranks selected, which outranks mouse over.
  DspColour colour = !m_Enabled ? m_DisabledColour : m_Selected ? m_SelectedColour : m_MouseOver ? m_MouseOverColour : m_Normal;
  int height = m_Rect.bottom - m_Rect.top;
  int y = (m_Style.alignment & DSP_ALIGN_VCENTRE) ? height / 2
          : (m_Style.alignment & DSP_ALIGN_BOTTOM) ? height - m_Inset
                                                   : m_Inset;
  int textTop = (m_Style.alignment & DSP_ALIGN_VCENTRE) ? y - m_TextHeight / 2
                : (m_Style.alignment & DSP_ALIGN_BOTTOM) ? y - m_TextHeight
                                                         : y;
  // The text is drawn left-aligned from the first visible character; the selection on a box.
  DspTextStyle style = m_Style;
  style.alignment = DSP_ALIGN_LEFT | DSP_ALIGN_TOP;
  style.y = textTop;
  style.textColour = colour;
  const char* shown = Shown();
  std::string visible(shown + m_FirstVisible);
  style.text = visible.c_str();
  // Takes the cursor's offset from the first visible character back off m_CursorX, which gives the
  // x where the visible text begins.
  style.x = m_CursorX - (m_Positions[size_t(m_Cursor)] - m_Positions[size_t(m_FirstVisible)]);
  m_Surface->DrawText(&style, 0);
  int from = std::min(m_Cursor, m_Anchor), to = std::max(m_Cursor, m_Anchor);
  if (m_Selected && to > from && to > m_FirstVisible) {
    // The part of the selection scrolled off to the left is skipped: with 2 to 6 selected and 4
    // the first visible, the box covers 4 to 6.
    int f = std::max(from, m_FirstVisible);
    int x0 = style.x + m_Positions[size_t(f)] - m_Positions[size_t(m_FirstVisible)];
    int x1 = style.x + m_Positions[size_t(to)] - m_Positions[size_t(m_FirstVisible)];
    KeshRect box{x0, textTop, x1, textTop + m_TextHeight};
    m_Surface->FillRect(&box, colour);
    std::string part(shown + f, size_t(to - f));
    DspTextStyle inverse = style;
    inverse.text = part.c_str();
    inverse.x = x0;
    // The box is already filled, so the text drawn over it must not paint a background of its own.
    inverse.background = 0;
    inverse.textColour = m_Style.background ? m_Style.backgroundColour : m_InvertedColour;
    m_Surface->DrawText(&inverse, 0);
  }
  if (m_Selected && m_CursorVisible) {
    // Insert mode shows a full-height bar, overwrite mode a lower-half block. With a line size of
    // 2 the bar spans x to x + 2 and the block x + 2 to x + 6.
    KeshRect bar = m_InsertMode ? KeshRect{m_CursorX, textTop, m_CursorX + m_CursorLine, textTop + m_TextHeight}
                                : KeshRect{m_CursorX + m_CursorLine, textTop + m_TextHeight / 2,
                                           m_CursorX + 3 * m_CursorLine, textTop + m_TextHeight};
    m_Surface->FillRect(&bar, m_CursorColour);
  }
}
