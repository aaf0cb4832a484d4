// TEXTAREA: a page of word-wrapped lines that screen modules write into, with a scroll bar.
#include <algorithm>
#include <cstring>
#include <vector>

#include "IniFile.h"
#include "IniValues.h"
#include "MenuItems.h"
#include "Shell.h"
#include "Text.h"

namespace {

// Upper limit for the stored text, counted as each line's length plus one. AddPiece stops storing
// when a line would pass it, and Clear starts the count again.
constexpr size_t kPoolSize = 262144;
constexpr int kDefaultLineHeight = 16;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

TextAreaItem::~TextAreaItem() {
  menuReleaseSurface(&m_Surface);
  menuReleaseSurface(&m_BackgroundCopy);
  menuReleaseSurface(&m_ScrollSurface);
}

int TextAreaItem::Read(IniFileClass* ini, const char* section) {
  m_OriginX = g_Menu.originX;
  m_OriginY = g_Menu.originY;
  ReadRectangle(ini, section);
  char name[KESH_MAX_PATH];
  ini->GetString(section, "TextSetting", "", name, sizeof name);
  if (g_Menu.dsp && name[0]) g_Menu.dsp->dspReadTextStyle(&m_Style, ini, name);
  m_HasBackground = ini->GetBool(section, "HasBackground", 0);
  if (m_HasBackground && g_Menu.dsp) g_Menu.dsp->dspReadFillStyle(&m_Fill, ini, section);
  // The border width comes from the fill style, so that has to be read first.
  m_Inset = menuReadNonNegative(ini, section, "Spacing", 0) + std::max(m_Fill.borderWidth, 0);
  ini->GetString(section, "ScrollBarSetting", "", name, sizeof name);
  m_Bar.Read(ini, name);
  m_BarWidth = m_Bar.GetWidth();
  int fontHeight = menuFontHeight(m_Style);
  // The inset counts above and below the text: a font 14 high with an inset of 1 gives lines of
  // 16. The fallback below keeps the height positive, because other methods divide by it.
  m_LineHeight = fontHeight + 2 * m_Inset;
  if (m_LineHeight <= 0) {
    shellPrintf("...[%s] the text has no line height, %d is taken instead", section, kDefaultLineHeight);
    m_LineHeight = kDefaultLineHeight;
  }
  int w = m_Rect.right - m_Rect.left, h = m_Rect.bottom - m_Rect.top;
  m_VisibleLines = std::max((h + m_LineHeight - 1) / m_LineHeight, 1);
  if (g_Menu.dsp && w > 0 && h > 0) {
    m_Surface = g_Menu.dsp->dspCreateSurface(w, h);
    if (m_Surface) {
      m_Surface->Clear(m_Style.backgroundColour);
      // Whatever has the background colour is see-through on this surface, text included, which is
      // why AddColorText shifts a matching colour.
      m_Surface->SetColourKey(m_Style.backgroundColour);
      if (m_HasBackground) {
        m_Surface->Fill(&m_Fill);
        // Copied while the surface holds only the fill, so that Clear and Redraw can wipe old text
        // by drawing the copy back.
        m_BackgroundCopy = g_Menu.dsp->dspCopySurface(m_Surface);
        if (m_BackgroundCopy) m_BackgroundCopy->Show(0);
      }
      m_Surface->SetTransparent(1);
      m_Surface->SetPosition(m_Rect.left + m_OriginX, m_Rect.top + m_OriginY);
    }
    m_ScrollSurface = g_Menu.dsp->dspCreateSurface(std::min(m_BarWidth, w), h);
    if (!m_ScrollSurface) {
      shellPrintf("Unable to create scroll surface for TextArea %s!", section);
    } else {
      m_ScrollSurface->Clear(kMenuColourKey);
      m_ScrollSurface->SetTransparent(1);
      m_ScrollSurface->SetPosition(m_Rect.right - m_BarWidth + m_OriginX, m_Rect.top + m_OriginY);
      m_ScrollSurface->Show(0);
    }
  }
  m_CursorX = m_CursorY = m_LowestY = m_Inset;
  ReadActiveEnabled(ini, section);
  m_Redraw = 1;
  return 1;
}

int TextAreaItem::GetInterface(int kind, void** out) {
  switch (kind) {
    case MENU_KIND_ITEM: return menuAnswer(out, static_cast<MenuItemClass*>(this));
    case MENU_KIND_SELECTABLE: return menuAnswer(out, static_cast<SelectableItemClass*>(this));
    case MENU_KIND_TEXT_AREA: return menuAnswer(out, static_cast<TextAreaItemClass*>(this));
    default: return menuAnswer(out, nullptr);
  }
}

void TextAreaItem::GetCursor(int* xy) {
  if (!xy) return;
  xy[0] = m_CursorX;
  xy[1] = m_CursorY;
}

void TextAreaItem::SetCursor(int x, int y) {
  m_CursorX = x;
  m_CursorY = y;
}

void TextAreaItem::GetSize(int* width, int* height) {
  if (width) *width = m_Rect.right - m_Rect.left;
  if (height) *height = m_Rect.bottom - m_Rect.top;
}

// Empties the page and puts the cursor back at the inset. The bar is detached too, as its rows
// described the dropped text.
void TextAreaItem::Clear() {
  if (m_Surface) {
    if (m_BackgroundCopy)
      m_Surface->DrawScaled(m_BackgroundCopy, 0);
    else
      m_Surface->Clear(m_Style.backgroundColour);
  }
  m_Lines.clear();
  m_PoolUsed = 0;
  m_CursorX = m_CursorY = m_LowestY = m_Inset;
  KeshRect none{0, 0, 0, 0};
  m_Bar.Attach(0, nullptr, none, 0, 0);
  // No line has this number, so the next Update sees a changed top row.
  m_LastTop = -1;
  m_Redraw = 1;
}

// Moves the cursor down only. m_LowestY stays, so blank space made this way at the end doesn't
// lengthen the scroll range.
int TextAreaItem::NewLine() {
  m_CursorY += m_LineHeight;
  return m_CursorY;
}

// Wraps one piece without line breaks at the width its alignment leaves, and stores the lines from
// m_CursorY downwards. Returns how many lines it took, including those the pool had no room for,
// so the layout and the count don't depend on the pool.
int TextAreaItem::AddPiece(const std::string& whole, int x, int flags, DspColour colour) {
  std::string piece = whole;
  while (!piece.empty() && isBlank(piece.back())) piece.pop_back();
  int width = m_Rect.right - m_Rect.left;
  // Right-aligned text has the room to the left of x, centred text the width without the bar, and
  // left-aligned text what lies between x and the bar.
  int available = (flags & DSP_ALIGN_RIGHT) ? x : (flags & DSP_ALIGN_CENTRE) ? width - m_BarWidth : width - m_BarWidth - x;
  int lines = 0;
  size_t start = 0;
  // Runs at least once, so an empty piece still takes up one blank line.
  do {
    std::string rest = piece.substr(start);
    size_t take = rest.size();
    // Without a surface there is nothing to measure with, and the piece stays one line.
    if (m_Surface && !rest.empty()) {
      DspTextStyle measured = m_Style;
      measured.text = rest.c_str();
      int fit = 0, total = 0;
      m_Surface->MeasureText(&measured, std::max(available, 1), &fit, nullptr, &total);
      if (size_t(fit) < rest.size()) {
        // Breaks at the last space within the fit: "hello big world" with 11 fitting characters
        // breaks at index 9 into "hello big" and "world". A first word too long for the line isn't
        // split; it runs on to the next space or the end.
        size_t space = rest.rfind(' ', size_t(fit));
        if (space == std::string::npos || space == 0) space = rest.find(' ', size_t(fit));
        take = space == std::string::npos ? rest.size() : space;
      }
    }
    std::string line = rest.substr(0, take);
    // The line is stored while the pool has room; counting only measures.
    if (!m_Counting && m_PoolUsed + line.size() + 1 <= kPoolSize) {
      m_Lines.push_back({line, x, m_CursorY, flags, colour});
      m_PoolUsed += line.size() + 1;
    }
    // Holds the top of the lowest line, so UpdateScrollBar adds a line height to get the bottom of
    // the text.
    m_LowestY = std::max(m_LowestY, m_CursorY);
    m_CursorY += m_LineHeight;
    ++lines;
    start += take;
    while (start < piece.size() && piece[start] == ' ') ++start;
  } while (start < piece.size());
  return lines;
}

// Splits the text at its line breaks, has AddPiece wrap each part, and returns the total of lines.
// The cursor ends at x below the last line, so AddText calls in a row stack up.
int TextAreaItem::Add(const char* text, int x, int y, int flags, DspColour colour) {
  if (strIsEmpty(text)) return 0;
  // The shift is for one line, not for the whole block: with lines of 16, a y of 100 becomes 92
  // when centred and 84 at the bottom.
  if (flags & DSP_ALIGN_VCENTRE) y -= m_LineHeight / 2;
  if (flags & DSP_ALIGN_BOTTOM) y -= m_LineHeight;
  m_CursorY = y;
  int horizontal = flags & (DSP_ALIGN_CENTRE | DSP_ALIGN_LEFT | DSP_ALIGN_RIGHT);
  int lines = 0;
  std::string all = text;
  size_t start = 0;
  // Pieces end at line feeds and at the two characters backslash and n.
  for (size_t i = 0; i <= all.size(); ++i) {
    bool end = i == all.size();
    size_t skip = 0;
    if (!end && all[i] == '\n') skip = 1;
    if (!end && all[i] == '\\' && i + 1 < all.size() && all[i + 1] == 'n') skip = 2;
    if (!end && !skip) continue;
    // The vertical flags are already worked into y, so only the horizontal ones go on. A break at
    // the very end adds a blank line: "a" and a line feed count as 2.
    lines += AddPiece(all.substr(start, i - start), x, horizontal | DSP_ALIGN_TOP, colour);
    if (end) break;
    // The loop adds the other 1, so a two-character break is passed over whole.
    i += skip - 1;
    start = i + 1;
  }
  m_CursorX = x;
  m_Redraw = 1;
  return lines;
}

int TextAreaItem::AddColorText(const char* text, int flags, uint32_t colour) {
  DspColour c = menuColour(colour);
  // A colour equal to the transparent one would not show: its green moves by one.
  if (menuSameColour(c, m_Style.backgroundColour)) c.green = c.green > 128 ? c.green - 1 : c.green + 1;
  return Add(text, m_CursorX, m_CursorY, flags, c);
}

int TextAreaItem::AddText(const char* text, int flags) {
  return Add(text, m_CursorX, m_CursorY, flags, m_Style.textColour);
}

int TextAreaItem::AddTextAt(const char* text, int x, int y, int flags) {
  return Add(text, x, y, flags, m_Style.textColour);
}

// A dry run of Add, so the count follows the same wrapping as real text. m_Counting keeps lines
// from being stored, and the cursor and m_LowestY are put back afterwards.
int TextAreaItem::CountTextLines(const char* text, int flags) {
  int x = m_CursorX, y = m_CursorY, lowest = m_LowestY;
  m_Counting = 1;
  int lines = Add(text, x, y, flags, m_Style.textColour);
  m_Counting = 0;
  m_CursorX = x;
  m_CursorY = y;
  m_LowestY = lowest;
  return lines;
}

// Adds a file to the page without clearing it first. Lines starting with '<' are layout tags, and
// the others go through AddTextAt at a running y that starts at the top.
void TextAreaItem::LoadTextFile(const char* file) {
  FMGInterface* fmg = g_Shell.fmg;
  if (!fmg || strIsEmpty(file) || !fmg->fmgFileExists(file, 0)) return;
  int size = fmg->fmgGetFileSize(file);
  int id = fmg->fmgOpenFile(file, 0);
  if (id < 0 || size < 0) return;
  std::vector<char> data(size_t(size) + 1, 0);
  int read = size > 0 ? fmg->fmgReadFile(id, data.data(), size) : 0;
  fmg->fmgCloseFile(id);
  read = std::clamp(read, 0, size);
  // Only what was read: NULs and CRs inside are text, never a reason to read further.
  std::string all(data.data(), size_t(read));
  int x = 0, y = 0, alignment = DSP_ALIGN_LEFT;
  int width = m_Rect.right - m_Rect.left;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(start, end - start);
    // AddTextAt takes a C string, so a NUL left inside would cut the line there.
    line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '<') {
      // Only the letter after '<' counts, in either case, and the rest of the line is dropped.
      // Each tag line, known or not, moves y down by one line. The cast is needed because toupper
      // isn't defined for negative char values.
      char tag = line.size() > 1 ? char(toupper(static_cast<unsigned char>(line[1]))) : 0;
      if (tag == 'B') NewLine();
      if (tag == 'C') {
        x = width / 2;
        alignment = DSP_ALIGN_CENTRE;
      }
      if (tag == 'L') {
        x = 0;
        alignment = DSP_ALIGN_LEFT;
      }
      if (tag == 'R') {
        x = width;
        alignment = DSP_ALIGN_RIGHT;
      }
      y += m_LineHeight;
    } else if (line.empty()) {
      y += m_LineHeight;
    } else {
      int lines = AddTextAt(line.c_str(), x, y, alignment);
      // Wrapped lines push the following text down by as many rows as they took.
      y += std::max(lines, 1) * m_LineHeight;
    }
    if (end == all.size()) break;
    start = end + 1;
  }
  m_CursorX = x;
}

void TextAreaItem::SetScrollPosition(int line) {
  m_Bar.SetTopRow(line);
  m_Redraw = 1;
}

void TextAreaItem::SetMousePosition(int x, int y) {
  SelectableItemBaseClass::SetMousePosition(x, y);
  if (m_Bar.IsShown()) m_Bar.SetMousePosition(x, y);
}

// The bar sees the event, but the answer is 0 whether or not it used it.
int TextAreaItem::InputEvent(const DeviceEventClass* event) {
  if (m_Bar.IsShown()) m_Bar.InputEvent(event);
  return 0;
}

// Rebuilds the stored background from m_Fill. Size and position are read first because the old
// copy is released before the new one exists.
void TextAreaItem::BackgroundChanged() {
  if (!m_BackgroundCopy || !g_Menu.dsp) return;
  int w = 0, h = 0, x = 0, y = 0;
  m_BackgroundCopy->GetSize(&w, &h);
  m_BackgroundCopy->GetPosition(&x, &y);
  menuReleaseSurface(&m_BackgroundCopy);
  m_BackgroundCopy = g_Menu.dsp->dspCreateSurface(w, h);
  if (m_BackgroundCopy) {
    m_BackgroundCopy->Fill(&m_Fill);
    m_BackgroundCopy->SetPosition(x, y);
    m_BackgroundCopy->Show(0);
  }
  m_LastTop = -1;
  m_Redraw = 1;
}

void TextAreaItem::UpdateScrollBar() {
  int height = m_Rect.bottom - m_Rect.top;
  // True when the bottom of the lowest line passes the area's edge.
  if (m_LowestY + m_LineHeight > height && m_ScrollSurface) {
    m_ScrollSurface->Show(1);
    m_ScrollSurface->Clear(kMenuColourKey);
    // The bar counts whole lines only, so a cut last line can still be scrolled into view.
    int rows = (m_LowestY + m_LineHeight - 1) / m_LineHeight + 1;
    // Rounded down: a height of 100 with lines of 16 gives 6 whole lines.
    int whole = std::max(height / m_LineHeight, 1);
    m_Bar.SetRows(rows, whole, m_LineHeight);
    m_Bar.Attach(1, m_ScrollSurface, m_Rect, m_Rect.right - m_BarWidth, m_Rect.top);
    m_Bar.Draw();
    m_ScrollSurface->Draw();
  } else {
    if (m_ScrollSurface) m_ScrollSurface->Show(0);
    m_Bar.Attach(0, nullptr, m_Rect, 0, 0);
  }
}

void TextAreaItem::Redraw() {
  if (!m_Surface) return;
  int top = m_Bar.GetTopRow();
  if (m_ClearBeforeDraw) {
    if (m_BackgroundCopy)
      m_Surface->DrawScaled(m_BackgroundCopy, 0);
    else
      m_Surface->Clear(m_Style.backgroundColour);
  }
  int height = m_Rect.bottom - m_Rect.top;
  for (const Line& line : m_Lines) {
    // Stored positions are for an unscrolled page, so scrolling only shifts them here and never
    // rewraps the text.
    int y = line.y - top * m_LineHeight;
    // Lines partly in view are kept: with a height of 100, one at 96 is drawn and one at 100 is
    // skipped.
    if (y <= -m_LineHeight || y >= height) continue;
    DspTextStyle style = m_Style;
    style.text = line.text.c_str();
    style.x = line.x;
    style.y = y;
    style.alignment = line.alignment;
    style.textColour = line.colour;
    style.background = 0;
    m_Surface->DrawText(&style, 0);
  }
  // Noted before the bar gets its new row count; if that changes the top row, the next Update sees
  // the difference and draws again.
  m_LastTop = top;
  UpdateScrollBar();
}

void TextAreaItem::Update(int ms) {
  if (m_Surface && bool(m_Surface->IsShown()) != bool(m_Active)) m_Surface->Show(m_Active);
  if (m_Active) {
    // The bar runs before the test below, so a scroll shows up in the same frame.
    if (m_Bar.IsShown() && m_Bar.Frame(g_Menu.inp ? g_Menu.inp->inpIsMouseButtonDown(0) : 0, ms)) m_Redraw = 1;
    if (m_Redraw || m_RedrawCountdown > 0 || m_Bar.GetTopRow() != m_LastTop) Redraw();
    if (m_RedrawCountdown > 0) --m_RedrawCountdown;
  } else if (m_ScrollSurface) {
    // The bar has its own surface, which hiding m_Surface doesn't cover.
    m_ScrollSurface->Show(0);
  }
  ClearFrameStates();
  m_Redraw = 0;
}
