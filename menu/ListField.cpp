// LIST: a one-line field with a drop-down list of strings.
#include <algorithm>
#include <cstring>

#include "IniFile.h"
#include "MenuItems.h"
#include "MenuManager.h"
#include "Shell.h"
#include "Text.h"

namespace {
// Names the part a mouse press began on, and is also what PartUnderMouse returns, so InputEvent
// can compare the place of press and release directly.
enum Held { NONE = 0, ROWS = 1, BAR = 2, FIELD = 3, OUTSIDE = 4 };
bool isPressed(const DeviceEventClass* e) { return (e->flags & 0xF) != 0; }
}  // namespace

ListFieldItem::~ListFieldItem() {
  menuReleaseSurface(&m_Surface);
  menuReleaseSurface(&m_RestoreCopy);
  menuReleaseSurface(&m_DropDown);
  menuReleaseSurface(&m_DropDownRestore);
  menuReleaseAnimation(&m_Arrow);
}

int ListFieldItem::Read(IniFileClass* ini, const char* section) {
  // The origin is kept because Open places the drop-down by it long after reading, when g_Menu may
  // hold another one.
  m_OriginX = g_Menu.originX;
  m_OriginY = g_Menu.originY;
  char style[KESH_MAX_PATH];
  ini->GetString(section, "ListFieldSetting", "", style, sizeof style);
  ReadSelectable(ini, section, style);
  m_GenerateEvent = ini->GetBool(section, "GenerateEventMessage", 0);
  m_DropDownSize = menuReadPositive(ini, section, "DropDownListSize", 5);
  m_TabSelectable = ini->GetBool(section, "TabSelectable", 0);
  char textSection[KESH_MAX_PATH];
  ini->GetString(style, "TextSetting", "", textSection, sizeof textSection);
  if (g_Menu.dsp && textSection[0]) g_Menu.dsp->dspReadTextStyle(&m_Style, ini, textSection);
  // Must follow the text style and precede the other colours: the selected, mouse-over and
  // disabled ones fall back to it when their key is absent.
  m_Normal = m_Style.textColour;
  m_SelectedColour = menuReadColour(ini, style, "SelectedColor", m_Normal);
  m_MouseOverColour = menuReadColour(ini, style, "MouseOverColor", m_Normal);
  m_InvertedColour = menuReadColour(ini, style, "InvertedColor", {0, 0, 0, 0});
  m_DisabledColour = menuReadColour(ini, style, "DisabledColor", m_Normal);
  m_BarWidth = menuReadPositive(ini, style, "ScrollBarWidth", 16);
  if (ini->GetBool(style, "HasBackground", 0) && g_Menu.dsp) {
    g_Menu.dsp->dspReadFillStyle(&m_Fill, ini, style);
    m_ClearColour = m_Fill.fillColour;
  } else {
    m_Fill = DspFillStyle{};
    // The drop-down inherits this 1 below unless DropdownTransparency says otherwise. The field
    // itself stays unfilled, because its own fill asks HasBackground again.
    m_Fill.value = 1.0f;
    m_ClearColour = {0, 0, 0, 0};
  }
  m_DropFill = m_Fill;
  m_DropFill.value = ini->GetFloat(style, "DropdownTransparency", m_Fill.value);
  // Distance from the drop-down's edge to its rows, and the base of the text's left margin.
  // Spacing 2 with a border of 1 gives 3; a negative border counts as 0.
  m_Inset = menuReadNonNegative(ini, style, "Spacing", 1) + std::max(m_Fill.borderWidth, 0);
  m_SeparatorWidth = menuReadNonNegative(ini, style, "ScrollBarSeparatorWidth", 0);
  m_SeparatorColour = menuReadColour(ini, style, "ScrollBarSeparatorColor", {0, 0, 0, 0});
  m_Bar.Read(ini, style);
  m_RowHeight = menuFontHeight(m_Style);
  // The row height sizes the drop-down and is handed to the scroll bar; at zero all rows would
  // fall on one line.
  if (m_RowHeight <= 0) {
    shellPrintf("...[%s] the rows have no height, 16 is taken instead", section);
    m_RowHeight = 16;
  }
  int w = m_Rect.right - m_Rect.left, h = m_Rect.bottom - m_Rect.top;
  // A missing surface does not fail the read: the item still exists, and Redraw then does no more
  // than set the arrow's frame.
  m_Surface = g_Menu.dsp && w > 0 && h > 0 ? g_Menu.dsp->dspCreateSurface(w, h) : nullptr;
  if (!m_Surface) {
    shellPrintf("Unable to create list field surface %s, setting %s!", section, style);
  } else {
    if (m_Fill.value > 0.0f && ini->GetBool(style, "HasBackground", 0)) {
      m_Surface->Fill(&m_Fill);
      // Redraw restores the background from this copy before it draws new text. The copy is hidden
      // because it serves as a source, not as something to see.
      m_RestoreCopy = g_Menu.dsp->dspCopySurface(m_Surface);
      if (!m_RestoreCopy) shellPrintf("Unable to create restore surface for %s, setting %s!", section, style);
      if (m_RestoreCopy) m_RestoreCopy->Show(0);
    } else {
      m_Surface->Clear(m_ClearColour);
    }
    m_Surface->SetPosition(m_Rect.left + m_OriginX, m_Rect.top + m_OriginY);
  }
  m_Arrow = menuCreateAnimationFromKey(ini, style, "DownArrowAnimation");
  if (m_Arrow) {
    int aw = 0, ah = 0;
    m_Arrow->GetSize(&aw, &ah);
    m_ArrowWidth = aw;
    // Right-aligned inside the border and centred in height: with top 100, bottom 130 and an arrow
    // 20 high, (230 - 20) / 2 puts it at 105.
    m_Arrow->SetPosition(m_Rect.right - m_Fill.borderWidth - aw + m_OriginX,
                         (m_Rect.top + m_Rect.bottom - ah) / 2 + m_OriginY);
    m_Arrow->Show(1);
  }
  // The bar reports the closed field's rectangle as its extra part, which PartUnderMouse turns
  // into FIELD.
  m_Bar.SetExtraRect(m_Rect);
  ReadActiveEnabled(ini, section);
  m_Redraw = 1;
  return 1;
}

// The casts matter because out is untyped: each base may lie at its own address in the object, so
// a plain this would not do for all of them.
int ListFieldItem::GetInterface(int kind, void** out) {
  switch (kind) {
    case MENU_KIND_ITEM: return menuAnswer(out, static_cast<MenuItemClass*>(this));
    case MENU_KIND_SELECTABLE: return menuAnswer(out, static_cast<SelectableItemClass*>(this));
    case MENU_KIND_LIST_FIELD: return menuAnswer(out, static_cast<ListFieldItemClass*>(this));
    default: return menuAnswer(out, nullptr);
  }
}

// ---- strings -----------------------------------------------------------------------------------

void ListFieldItem::Clear() {
  m_Strings.clear();
  menuReleaseSurface(&m_DropDown);
  menuReleaseSurface(&m_DropDownRestore);
  // With no rows and no surface left, the next Open builds the drop-down anew.
  m_Rows = 0;
  m_SelectedIndex = -1;
  m_Bar.Reset();
  m_Redraw = 1;
}

void ListFieldItem::AddString(const char* text) {
  m_Strings.emplace_back(text ? text : "");
  // The first string becomes the selection, so a list filled this way has one without a call to
  // SetSelection.
  if (m_Strings.size() == 1) m_SelectedIndex = 0;
  m_Redraw = 1;
}

// An index outside the present strings, the one just past the end included, appends instead. Null
// text is stored as an empty string.
void ListFieldItem::InsertString(const char* text, int index) {
  if (m_Strings.empty() || index < 0 || index >= int(m_Strings.size())) {
    AddString(text);
    return;
  }
  m_Strings.insert(m_Strings.begin() + index, text ? text : "");
  // Keeps the same string selected: with row 2 selected, an insertion at 1 moves the selection to
  // 3.
  if (m_SelectedIndex >= index) ++m_SelectedIndex;
  m_Redraw = 1;
}

// Searches from start to the end without wrapping round. Null text is compared as an empty string.
int ListFieldItem::FindString(const char* text, int start, int caseSensitive) {
  if (start < 0) start = 0;
  for (int i = start; i < int(m_Strings.size()); ++i)
    if (strEqual(m_Strings[size_t(i)].c_str(), text ? text : "", caseSensitive)) return i;
  return -1;
}

void ListFieldItem::RemoveString(int index) {
  if (index < 0 || index >= int(m_Strings.size())) return;
  // Copied before the erase, since the selection is found again by its text afterwards.
  std::string selected = m_SelectedIndex >= 0 ? m_Strings[size_t(m_SelectedIndex)] : "";
  bool wasSelected = index == m_SelectedIndex;
  m_Strings.erase(m_Strings.begin() + index);
  if (m_Strings.empty()) {
    m_SelectedIndex = -1;
  } else if (wasSelected) {
    // The string now at that place; the last one when the removed one was last.
    m_SelectedIndex = std::min(index, int(m_Strings.size()) - 1);
  } else if (m_SelectedIndex >= 0) {
    // Another string went, so the selected one may have moved up: with row 2 selected, removing
    // row 0 finds it at row 1. Of equal strings the first is taken.
    m_SelectedIndex = FindString(selected.c_str(), 0, 1);
  }
  m_Redraw = 1;
}

// Clamps instead of refusing: 9 in a list of five selects row 4. An empty list gives -1, which the
// readers of the index test before using it. No event is posted; that is left to Accept.
void ListFieldItem::SetSelection(int index) {
  m_SelectedIndex = m_Strings.empty() ? -1 : std::clamp(index, 0, int(m_Strings.size()) - 1);
  m_Redraw = 1;
}

int ListFieldItem::GetSelectedText(char* buffer, int length) {
  if (m_SelectedIndex < 0 || !buffer || length <= 0) return 0;
  strCopy(buffer, m_Strings[size_t(m_SelectedIndex)].c_str(), length);
  return 1;
}

// ---- drop-down ----------------------------------------------------------------------------------

void ListFieldItem::Open() {
  // Twelve strings with a DropDownListSize of 5 show five rows; three strings show three.
  int rows = std::min(int(m_Strings.size()), m_DropDownSize);
  if (rows < 1 || !g_Menu.dsp) return;
  // Five rows of 16 with an inset of 3 make 5 * 16 + 6 = 86.
  int w = m_Rect.right - m_Rect.left, h = rows * m_RowHeight + 2 * m_Inset;
  KeshRect area{m_Rect.left, m_Rect.bottom, m_Rect.right, m_Rect.bottom + h};
  // The surface's height depends on the row count alone, so one hidden by Close is used again
  // while that count stays the same.
  if (rows != m_Rows || !m_DropDown) {
    menuReleaseSurface(&m_DropDown);
    menuReleaseSurface(&m_DropDownRestore);
    m_DropDown = g_Menu.dsp->dspCreateSurface(w, h);
    if (!m_DropDown) {
      shellPrintf("Unable to create drop down surface!");
      // Set directly because Open is itself called from SetSelected, which has already marked the
      // list open.
      m_Selected = 0;
      return;
    }
    m_DropDown->SetPosition(area.left + m_OriginX, area.top + m_OriginY);
    if (m_DropFill.value > 0.0f) {
      m_DropDown->Fill(&m_DropFill);
      m_DropDownRestore = g_Menu.dsp->dspCopySurface(m_DropDown);
      if (m_DropDownRestore) m_DropDownRestore->Show(0);
    }
    m_Rows = rows;
  }
  m_DropDown->Show(1);
  m_DropDown->Draw();
  m_Bar.SetRows(int(m_Strings.size()), rows, m_RowHeight);
  // The bar is wanted when there are more strings than the list may show: with a size of 5, six
  // strings ask for it and five do not. It keeps the cursor row in both cases.
  m_Bar.Attach(int(m_Strings.size()) > m_DropDownSize, m_DropDown, area, area.left, area.top);
  m_Bar.SetCursorRow(std::max(m_SelectedIndex, 0));
  m_Hover = m_Bar.GetCursorRow();
  // When a press that opened the list is still held, it counts as begun on the rows. The user can
  // then drag down and release on a row to take it in one movement.
  m_Held = g_Menu.inp && g_Menu.inp->inpIsMouseButtonDown(0) ? ROWS : NONE;
  m_PressedWhileOpen = 0;
}

// Hides the drop-down without releasing it, so that Open can reuse it.
void ListFieldItem::Close() {
  if (m_DropDown) m_DropDown->Show(0);
  KeshRect none{0, 0, 0, 0};
  m_Bar.Attach(0, nullptr, none, 0, 0);
  m_Held = NONE;
  m_Redraw = 1;
}

// Being selected means being open here. The flag is reduced to 0 or 1 so that the comparison works
// for other nonzero values, and an unchanged state runs neither Open nor Close.
void ListFieldItem::SetSelected(int flag) {
  flag = flag != 0;
  if (flag == m_Selected) return;
  m_Selected = flag;
  if (flag) {
    Open();
  } else {
    Close();
  }
  m_Redraw = 1;
}

// The selection is set before the event is posted, so whoever handles the event finds the new
// string. The result -1 tells Tab from the other ways of accepting, which give 0.
int ListFieldItem::Accept(bool tab) {
  SetSelection(m_Hover);
  PostEvent(m_Id);
  SetSelected(0);
  return tab ? -1 : 0;
}

void ListFieldItem::SetMousePosition(int x, int y) {
  SelectableItemBaseClass::SetMousePosition(x, y);
  m_Bar.SetMousePosition(x, y);
}

int ListFieldItem::IsMouseOver() { return SelectableItemBaseClass::IsMouseOver(); }

int ListFieldItem::PartUnderMouse() {
  int part = m_Bar.PartAt(m_MouseX, m_MouseY);
  if (part == ScrollBarClass::PART_EXTRA) return FIELD;
  if (part == ScrollBarClass::PART_NONE) {
    // The bar claims nothing here, so the drop-down's rectangle is tested directly; it must match
    // the one Open computes.
    KeshRect rows{m_Rect.left, m_Rect.bottom, m_Rect.right, m_Rect.bottom + m_Rows * m_RowHeight + 2 * m_Inset};
    if (StrictlyInside(rows)) return ROWS;
    return OUTSIDE;
  }
  if (part == ScrollBarClass::PART_AREA) return ROWS;
  return BAR;
}

// Returns 0 or -1 when this event closed the list, and 1 otherwise.
int ListFieldItem::InputEvent(const DeviceEventClass* event) {
  if (!m_Selected || !event) return 1;
  // The bar comes first, and the hovered row is read back from it, so that Accept takes the row as
  // it stands after this very event.
  m_Bar.InputEvent(event);
  m_Hover = m_Bar.GetCursorRow();
  if (event->type == 1) {
    // Enter, Escape and Tab act when released.
    if (isPressed(event)) return 1;
    switch (event->code) {
      case MENU_KEY_ENTER:
      case MENU_KEY_PAD_ENTER: return Accept(false);
      case MENU_KEY_ESCAPE: SetSelected(0); return 0;
      case MENU_KEY_TAB: return m_TabSelectable ? Accept(true) : 1;
      default: return 1;
    }
  }
  if (event->type != 3) return 1;
  // Releasing button 1 closes the list and keeps the old selection.
  if (event->code == 1 && !isPressed(event)) {
    SetSelected(0);
    return 0;
  }
  if (event->code != 0) return 1;
  int part = PartUnderMouse();
  if (isPressed(event)) {
    if (m_Held == NONE) {
      // A new press on the rows or the bar waits for its release; one on the field or outside
      // closes the list at once.
      m_Held = part;
      m_PressedWhileOpen = 1;
      if (part == ROWS || part == BAR) return 1;
      SetSelected(0);
      return 0;
    }
    // A further press event while a part is held. Leaving that part drops the hold, so a release
    // right after accepts nothing.
    if (part != m_Held) m_Held = NONE;
    return 1;
  }
  if (m_Held == ROWS && part == ROWS) return Accept(false);
  if (m_Held == ROWS && part == OUTSIDE) {
    SetSelected(0);
    return 0;
  }
  // Tells two releases over the field apart: the one ending the click that opened the list leaves
  // it open, while one after a press made since then closes it.
  if (part == FIELD && m_PressedWhileOpen) {
    SetSelected(0);
    return 0;
  }
  m_Held = NONE;
  return 1;
}

// ---- frame ---------------------------------------------------------------------------------------

void ListFieldItem::Update(int ms) {
  // An inactive or disabled field may not keep its list open.
  if (!m_Active || !m_Enabled) {
    if (m_Selected) SetSelected(0);
    ClearFrameStates();
  }
  // While the countdown runs, the field is redrawn each frame, closed and without the mouse-over
  // look.
  if (m_RedrawCountdown > 0) {
    if (m_Selected) SetSelected(0);
    m_MouseOver = 0;
  }
  // Compared as truth values, so Show is called on a real change and not each frame.
  if (m_Surface && bool(m_Surface->IsShown()) != bool(m_Active)) m_Surface->Show(m_Active);
  if (m_Arrow && bool(m_Arrow->IsShown()) != bool(m_Active)) m_Arrow->Show(m_Active);
  if (m_Selected) {
    // The bar can scroll with time while the button is held, so it runs each frame. The cursor row
    // is compared before m_Hover takes it, or the change would go unseen.
    if (m_Bar.Frame(g_Menu.inp ? g_Menu.inp->inpIsMouseButtonDown(0) : 0, ms)) m_Redraw = 1;
    if (m_Bar.GetCursorRow() != m_Hover) m_Redraw = 1;
    m_Hover = m_Bar.GetCursorRow();
    m_ShowInfo = 1;
  }
  if (m_Redraw || m_RedrawCountdown > 0 || m_MouseOver) Redraw();
  if (m_RedrawCountdown > 0) --m_RedrawCountdown;
  UpdateTexts();
  // The open state must outlast the frame, whatever ClearFrameStates resets.
  int open = m_Selected;
  ClearFrameStates();
  m_Selected = open;
  m_Redraw = 0;
}

void ListFieldItem::Redraw() {
  // Disabled comes before open, and open before mouse-over; the text colour below follows the same
  // order. The arrow is set before the surface is tested, so it works without one.
  if (m_Arrow) m_Arrow->SetFrame(!m_Enabled ? 3 : m_Selected ? 2 : m_MouseOver ? 1 : 0);
  if (!m_Surface) return;
  if (m_RestoreCopy)
    m_Surface->DrawScaled(m_RestoreCopy, 0);
  else
    m_Surface->Clear(m_ClearColour);
  DspColour colour = !m_Enabled ? m_DisabledColour : m_Selected ? m_SelectedColour : m_MouseOver ? m_MouseOverColour : m_Normal;
  int w = m_Rect.right - m_Rect.left, h = m_Rect.bottom - m_Rect.top;
  // Left edge of the separator, in the surface's own coordinates: width 200, arrow 16, separator 2
  // and border 1 give 181.
  int textRight = w - m_ArrowWidth - m_SeparatorWidth - m_Fill.borderWidth;
  if (m_SelectedIndex >= 0) {
    DspTextStyle style = m_Style;
    style.text = m_Strings[size_t(m_SelectedIndex)].c_str();
    style.alignment = DSP_ALIGN_LEFT | DSP_ALIGN_VCENTRE;
    style.x = m_Inset + 1;
    style.y = h / 2;
    style.textColour = colour;
    m_Surface->DrawText(&style, 0);
  }
  if (m_SeparatorWidth > 0) {
    KeshRect line{textRight, m_Fill.borderWidth, textRight + m_SeparatorWidth, h - m_Fill.borderWidth};
    m_Surface->FillRect(&line, m_SeparatorColour);
  }
  if (m_Selected) DrawDropDown();
}

void ListFieldItem::DrawDropDown() {
  if (!m_DropDown) return;
  if (m_DropDownRestore)
    m_DropDown->DrawScaled(m_DropDownRestore, 0);
  else
    m_DropDown->Clear(m_ClearColour);
  int w = m_Rect.right - m_Rect.left;
  int top = m_Bar.GetTopRow();
  // k is the place on the drop-down and row the index in the list: scrolled to row 3 with five
  // places, rows 3 to 7 are drawn. The second test stops at the last string.
  for (int k = 0; k < m_Rows && top + k < int(m_Strings.size()); ++k) {
    int row = top + k;
    DspTextStyle style = m_Style;
    style.text = m_Strings[size_t(row)].c_str();
    style.alignment = DSP_ALIGN_LEFT | DSP_ALIGN_TOP;
    style.x = m_Inset + 1;
    style.y = m_Inset + k * m_RowHeight;
    style.textColour = m_Normal;
    if (row == m_Hover) {
      // The highlight leaves room for the bar when it is shown: with width 200, inset 3 and a bar
      // of 16 it runs from 3 to 181. It is filled with the normal text colour, so the text changes
      // to the inverted one to stay readable.
      KeshRect box{m_Inset, style.y, w - m_Inset - (m_Bar.IsShown() ? m_Bar.GetWidth() : 0), style.y + m_RowHeight};
      m_DropDown->FillRect(&box, m_Normal);
      style.textColour = m_InvertedColour;
      style.background = 0;
    }
    m_DropDown->DrawText(&style, 0);
  }
  m_Bar.Draw();
}
