// TEXTLIST: rows of cells in columns, a row picked with the mouse, scrolled by its bar.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "IniFile.h"
#include "IniValues.h"
#include "MenuItems.h"
#include "MenuManager.h"
#include "MenuScreen.h"
#include "Shell.h"
#include "Text.h"

namespace {
// Upper limit for the cell texts, counted with one extra character each. Put refuses a text that
// would pass it.
constexpr size_t kPoolSize = 262144;
constexpr int kDefaultRowHeight = 16;
}  // namespace

// One selectable cell is enough to make the whole row pickable.
bool TextListItem::Row::Selectable() const {
  for (const Cell& c : cells)
    if (c.selectable) return true;
  return false;
}

TextListItem::~TextListItem() {
  menuReleaseSurface(&m_Surface);
  menuReleaseSurface(&m_ScrollSurface);
}

int TextListItem::Read(IniFileClass* ini, const char* section) {
  m_OriginX = g_Menu.originX;
  m_OriginY = g_Menu.originY;
  ReadRectangle(ini, section);
  ReadTexts(ini, section);
  LoadSelectionSound(ini, section, nullptr);
  m_Sticky = ini->GetBool(section, "StickySelection", 0);
  char name[KESH_MAX_PATH];
  ini->GetString(section, "TextSetting", "", name, sizeof name);
  if (g_Menu.dsp && name[0]) g_Menu.dsp->dspReadTextStyle(&m_Style, ini, name);
  char key[32];
  // Numbering starts at 01 and stops at the first gap, so later keys after a missing one aren't
  // read.
  for (int n = 1;; ++n) {
    snprintf(key, sizeof key, "ColumnOffset[%02d]", n);
    if (!ini->KeyExists(section, key)) break;
    m_Columns.push_back(ini->GetInt(section, key, 0));
  }
  // Keeps column 0 valid for a list that names no offsets.
  if (m_Columns.empty()) m_Columns.push_back(0);
  m_Spacing = menuReadNonNegative(ini, section, "Spacing", 0);
  // States without a colour of their own look like normal rows.
  m_Normal = m_Style.textColour;
  m_SelectedColour = menuReadColour(ini, section, "SelectedColor", m_Normal);
  m_MouseOverColour = menuReadColour(ini, section, "MouseOverColor", m_Normal);
  m_MouseDownColour = menuReadColour(ini, section, "MouseDownColor", m_Normal);
  m_DisabledColour = menuReadColour(ini, section, "DisabledColor", m_Normal);
  ini->GetString(section, "ScrollBarSetting", "", name, sizeof name);
  m_Bar.Read(ini, name);
  m_BarWidth = m_Bar.GetWidth();
  m_GenerateEvent = ini->GetBool(section, "GenerateEventMessage", 0);
  m_RowHeight = menuFontHeight(m_Style) + 2 * m_Spacing;
  // RowUnderMouse and the count below divide by this height, so it must be positive.
  if (m_RowHeight <= 0) {
    shellPrintf("...[%s] the rows have no height, %d is taken instead", section, kDefaultRowHeight);
    m_RowHeight = kDefaultRowHeight;
  }
  int w = m_Rect.right - m_Rect.left, h = m_Rect.bottom - m_Rect.top;
  // Rounded down so that only whole rows show: a height of 100 with rows of 16 gives 6.
  m_VisibleRows = std::max(h / m_RowHeight, 1);
  if (g_Menu.dsp && w > 0 && h > 0) {
    m_Surface = g_Menu.dsp->dspCreateSurface(w, h);
    if (m_Surface) {
      m_Surface->Clear(m_Style.backgroundColour);
      m_Surface->SetColourKey(m_Style.backgroundColour);
      m_Surface->SetTransparent(1);
      m_Surface->SetPosition(m_Rect.left + m_OriginX, m_Rect.top + m_OriginY);
    }
    m_ScrollSurface = g_Menu.dsp->dspCreateSurface(std::min(m_BarWidth, w), h);
    if (!m_ScrollSurface) {
      shellPrintf("Unable to create scroll surface for TextList %s!", section);
    } else {
      m_ScrollSurface->Clear(kMenuColourKey);
      m_ScrollSurface->SetTransparent(1);
      m_ScrollSurface->SetPosition(m_Rect.right - m_BarWidth + m_OriginX, m_Rect.top + m_OriginY);
      m_ScrollSurface->Show(0);
    }
  }
  ReadActiveEnabled(ini, section);
  m_Redraw = 1;
  return 1;
}

int TextListItem::GetInterface(int kind, void** out) {
  switch (kind) {
    case MENU_KIND_ITEM: return menuAnswer(out, static_cast<MenuItemClass*>(this));
    case MENU_KIND_SELECTABLE: return menuAnswer(out, static_cast<SelectableItemClass*>(this));
    case MENU_KIND_TEXT_LIST: return menuAnswer(out, static_cast<TextListItemClass*>(this));
    default: return menuAnswer(out, nullptr);
  }
}

void TextListItem::Clear() {
  m_Rows.clear();
  m_PoolUsed = 0;
  m_Bar.Attach(0, nullptr, m_Rect, 0, 0);
  // A top row kept from the old rows would hide the first of the new ones.
  m_Bar.Reset();
  // These are indexes into the rows just removed.
  m_HoverRow = m_PressedRow = m_SelectedRow = -1;
  m_Redraw = 1;
}

// Shared by SetCell, which may add a row, and ReplaceCell, which may not. Returns 1 when the text
// was stored. Empty text is refused, so neither can blank a cell.
int TextListItem::Put(int row, int column, const char* text, int alignment, int selectable, bool append) {
  if (strIsEmpty(text) || column < 0 || column >= int(m_Columns.size())) return 0;
  size_t length = strlen(text) + 1;
  // Checked before a row is added, so a refused text leaves no empty row behind.
  if (m_PoolUsed + length > kPoolSize) return 0;
  if (row < 0 || row >= int(m_Rows.size())) {
    if (!append) {
      shellPrintf("Unable to get TextList TextRow to set %s!", text);
      return 0;
    }
    // The new row goes at the end whatever index was asked for: row 10 in a list of 3 becomes row
    // 3. It gets a cell for each column, which Redraw and GetSelectedCellText count on.
    m_Rows.push_back(Row{std::vector<Cell>(m_Columns.size())});
    row = int(m_Rows.size()) - 1;
  }
  Cell& cell = m_Rows[size_t(row)].cells[size_t(column)];
  m_PoolUsed += length;
  cell.text = text;
  cell.alignment = alignment;
  cell.selectable = selectable;
  m_Redraw = 1;
  return 1;
}

void TextListItem::SetCell(int row, int column, const char* text, int alignment, int selectable) {
  Put(row, column, text, alignment, selectable, true);
}

void TextListItem::ReplaceCell(int row, int column, const char* text, int alignment, int selectable) {
  Put(row, column, text, alignment, selectable, false);
}

// An index outside the list clears the selection. No event is posted, and without m_Sticky the
// next Update drops the selection again.
void TextListItem::SetSelection(int row) {
  m_SelectedRow = row >= 0 && row < int(m_Rows.size()) ? row : -1;
  m_Redraw = 1;
}

// Returns 0 and leaves the buffer alone when there is no selection, no such column or no text. In
// a list that isn't sticky, a clicked row can only be read until the next Update.
int TextListItem::GetSelectedCellText(int column, char* buffer, int length) {
  if (m_SelectedRow < 0 || m_SelectedRow >= int(m_Rows.size()) || column < 0 ||
      column >= int(m_Columns.size()) || !buffer || length <= 0)
    return 0;
  const std::string& text = m_Rows[size_t(m_SelectedRow)].cells[size_t(column)].text;
  if (text.empty()) return 0;
  strCopy(buffer, text.c_str(), length);
  return 1;
}

void TextListItem::SetTopRow(int row) {
  m_Bar.SetTopRow(row);
  m_Redraw = 1;
}

void TextListItem::SetMousePosition(int x, int y) {
  SelectableItemBaseClass::SetMousePosition(x, y);
  if (m_Bar.IsShown()) m_Bar.SetMousePosition(x, y);
}

int TextListItem::InputEvent(const DeviceEventClass* event) {
  if (m_Bar.IsShown()) m_Bar.InputEvent(event);
  return 1;
}

// Returns the index in m_Rows, or -1 over the bar, while a part of the bar is pressed, outside the
// visible rows or on a row that can't be picked.
int TextListItem::RowUnderMouse() {
  if (m_Bar.IsShown() && (m_MouseX >= m_Rect.right - m_BarWidth || m_Bar.GetPressedPart() != 0)) return -1;
  // With the top edge at 100, spacing 2 and rows of 18, a mouse at 140 gives 38 / 18 = 2; with top
  // row 5 that is row 7.
  int row = (m_MouseY - m_Rect.top - m_Spacing) / m_RowHeight;
  // The sign is tested on its own because division rounds towards zero: -5 / 18 would pass as row
  // 0.
  if (m_MouseY - m_Rect.top - m_Spacing < 0 || row >= m_VisibleRows) return -1;
  row += m_Bar.GetTopRow();
  if (row < 0 || row >= int(m_Rows.size()) || !m_Rows[size_t(row)].Selectable()) return -1;
  return row;
}

void TextListItem::Update(int ms) {
  // Compared at the end to tell whether this call changed the selection.
  int before = m_SelectedRow;
  if (!m_Active || !m_Enabled) {
    ClearFrameStates();
    // A list that is off loses its selection even when sticky.
    m_HoverRow = m_PressedRow = m_SelectedRow = -1;
    m_LeftSeen = 0;
  }
  // Without stickiness a pick lasts for one frame, so clicking the same row again counts as a new
  // one.
  if (!m_Sticky) m_SelectedRow = -1;
  if (m_Active && m_Enabled) {
    bool over = StrictlyInside(m_Rect);
    bool focusElsewhere = g_Menu.manager && g_Menu.manager->GetCurrentScreen() &&
                          g_Menu.manager->GetCurrentScreen()->HasInputFocus() && !HasInputFocus();
    int left = g_Menu.inp ? g_Menu.inp->inpIsMouseButtonDown(0) : 0;
    if (m_Bar.IsShown() && m_Bar.Frame(left, ms)) m_Redraw = 1;
    if (over && !focusElsewhere) {
      // Acts on changes of the button only. The press takes the row hovered in the frame before,
      // and the release selects that row even if the pointer has moved to another one in the list.
      if (left != m_LeftSeen) {
        if (left) {
          m_PressedRow = m_HoverRow;
          // Clearing here lets a sticky list post again when its selected row is clicked once
          // more.
          m_SelectedRow = -1;
        } else if (m_PressedRow >= 0) {
          m_SelectedRow = m_PressedRow;
          m_PressedRow = -1;
        }
      }
      int hover = RowUnderMouse();
      if (hover != m_HoverRow) m_Redraw = 1;
      m_HoverRow = hover;
      if (m_HoverRow >= 0) m_ShowInfo = 1;
    } else if (m_HoverRow != -1 || m_PressedRow != -1) {
      // Leaving the list, or another item taking the focus, cancels a press that was under way.
      m_HoverRow = m_PressedRow = -1;
      m_Redraw = 1;
    }
    // Kept up outside the list too, so a button already held when the pointer comes in isn't taken
    // for a new press.
    m_LeftSeen = left;
  }
  if (m_SelectedRow != before) {
    m_Redraw = 1;
    // Losing a selection redraws the list but posts nothing.
    if (m_SelectedRow >= 0) PostEvent(m_Id);
  }
  if (m_Surface && bool(m_Surface->IsShown()) != bool(m_Active)) m_Surface->Show(m_Active);
  if (m_Redraw || m_RedrawCountdown > 0) Redraw();
  if (m_RedrawCountdown > 0) --m_RedrawCountdown;
  UpdateTexts();
  ClearFrameStates();
  m_Redraw = 0;
}

void TextListItem::Redraw() {
  if (!m_Surface) return;
  m_Surface->Clear(m_Style.backgroundColour);
  int top = m_Bar.GetTopRow();
  for (int k = 0; k < m_VisibleRows; ++k) {
    int row = top + k;
    if (row >= int(m_Rows.size())) break;
    // The first match wins: a disabled list overrides all row states, then come selected, pressed
    // and hovered.
    DspColour colour = !m_Enabled ? m_DisabledColour
                       : row == m_SelectedRow ? m_SelectedColour
                       : row == m_PressedRow ? m_MouseDownColour
                       : row == m_HoverRow ? m_MouseOverColour
                                           : m_Normal;
    for (size_t c = 0; c < m_Columns.size(); ++c) {
      const Cell& cell = m_Rows[size_t(row)].cells[c];
      if (cell.text.empty()) continue;
      DspTextStyle style = m_Style;
      style.text = cell.text.c_str();
      style.x = m_Columns[c];
      // RowUnderMouse takes off the same spacing and row height, so the two must change together.
      style.y = m_Spacing + k * m_RowHeight;
      // An alignment of 0 leaves the one from the text style.
      if (cell.alignment) style.alignment = cell.alignment;
      style.textColour = colour;
      style.background = 0;
      m_Surface->DrawText(&style, 0);
    }
  }
  // The bar appears only when there are more rows than fit; otherwise it is detached and the full
  // width can be clicked.
  if (int(m_Rows.size()) > m_VisibleRows && m_ScrollSurface) {
    m_ScrollSurface->Show(1);
    m_ScrollSurface->Clear(kMenuColourKey);
    m_Bar.SetRows(int(m_Rows.size()), m_VisibleRows, m_RowHeight);
    m_Bar.Attach(1, m_ScrollSurface, m_Rect, m_Rect.right - m_BarWidth, m_Rect.top);
    m_Bar.Draw();
    m_ScrollSurface->Draw();
  } else {
    if (m_ScrollSurface) m_ScrollSurface->Show(0);
    m_Bar.Attach(0, nullptr, m_Rect, 0, 0);
  }
}
