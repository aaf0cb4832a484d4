/*
 * Shows the credits in a text area and turns them by a page each time 8 seconds of frame time have
 * gathered. InitMenuCode fills the area once, from Credits.txt through CreditsLineReader or from
 * the built-in columns, and works out m_Limit, the scroll position at which Update goes back to
 * the top. The text is placed by cursor in y units while scrolling counts lines, so both rest on
 * the same page and line heights. The first press posts a single message to leave, and
 * ExitMenuCode gives the interfaces back.
 */
#include "ThanksPage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Shell.h"
#include "interfaces/clk.h"
#include "interfaces/dsp.h"
#include "interfaces/fmg.h"
#include "interfaces/menuitems.h"
#include "interfaces/txt.h"

namespace {

constexpr const char* kTexts = "Thankspage.str";
constexpr int kPageLines = 30;
constexpr int kPageMs = 8000;
constexpr int kColumnWidth = 824;
constexpr int kLineHeight = 20;

// Shown when Credits.txt is missing: two columns, the second from x 612 and y 60.
const char* const kFirstColumn[] = {"TALVORA", "", "Flight model", "Mission engine", "Menus and screens", "",
                                    "Sample data", "Terrain, models and pictures"};
const char* const kSecondColumn[] = {"Thanks to", "", "Every tester", "and every pilot", "who flew with us"};

// The number after a command letter; the default when there is none.
bool readNumber(const char* text, double* out) {
  while (*text == ' ' || *text == '\t') ++text;
  char* end = nullptr;
  double v = std::strtod(text, &end);
  // strtod also accepts "nan" and "inf", which no clamp could turn into a sensible position, so
  // they count as no number. The caller's value is left untouched then.
  if (end == text || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace

void CreditsLineReader::TopUp() {
  // A read may return less than was asked for, so reading goes on until the buffer is full or a
  // read gives nothing. An error ends the file just as its real end does.
  while (!m_FileEnded && m_Bytes < kBufferSize) {
    int got = g_Shell.fmg ? g_Shell.fmg->fmgReadFile(m_File, m_Buffer + m_Bytes, kBufferSize - m_Bytes) : 0;
    if (got <= 0) m_FileEnded = true;
    else m_Bytes += std::min(got, kBufferSize - m_Bytes);
  }
  m_Buffer[m_Bytes] = 0;
}

// Keeps the unread bytes at the front of the buffer: each call tops it up, cuts off one line and
// moves the rest down. The line's text is only changed when 1 is returned.
int CreditsLineReader::Next(std::string* line) {
  if (m_Done) return 0;
  TopUp();
  // A CR or FF that ended the buffer last time takes the LF that comes next.
  if (m_DropLineFeed && m_Bytes > 0 && m_Buffer[0] == '\n') {
    std::memmove(m_Buffer, m_Buffer + 1, static_cast<size_t>(--m_Bytes));
    TopUp();
  }
  m_DropLineFeed = false;
  int end = 0;
  while (end < m_Bytes && m_Buffer[end] != '\r' && m_Buffer[end] != '\n' && m_Buffer[end] != '\f') ++end;
  if (end == m_Bytes) {
    // No line end: the rest is the last line.
    m_Done = true;
    if (m_Bytes == 0) return 0;
    line->assign(m_Buffer, static_cast<size_t>(m_Bytes));
    m_Bytes = 0;
    return 1;
  }
  line->assign(m_Buffer, static_cast<size_t>(end));
  int eat = 1;
  // When a CR or FF is the very last byte held, the byte after it is not known yet, so the
  // decision about a line feed is left to the next call.
  if (m_Buffer[end] != '\n') {
    if (end + 1 < m_Bytes)
      eat = m_Buffer[end + 1] == '\n' ? 2 : 1;
    else
      m_DropLineFeed = true;
  }
  m_Bytes -= end + eat;
  std::memmove(m_Buffer, m_Buffer + end + eat, static_cast<size_t>(m_Bytes));
  return 1;
}

int ThanksPageClass::InitMenuCode() {
  // The same object can be opened again, so the scroll and the clock start over here.
  m_Scroll = m_Limit = m_Elapsed = 0;
  int result = ScreenHandlerBaseClass::InitMenuCode();
  if (!m_Clk) shellGetInterface("CLK", &m_Clk);
  if (!m_Txt) shellGetInterface("TXT", &m_Txt);
  if (ScreenFontPair* fonts = Fonts()) {
    if (fonts->Stamp()) fonts->Stamp()->Show(1);
    if (fonts->Notice()) fonts->Notice()->Show(1);
  }
  if (m_Txt) m_Txt->txtLoadTextFile(kTexts);
  m_Left = false;
  m_Area = Item<TextAreaItemClass>(1, MENU_KIND_TEXT_AREA);
  int file = g_Shell.fmg ? g_Shell.fmg->fmgOpenFile("Credits.txt", 0) : -1;
  if (file >= 0) {
    ReadCredits(file);
    g_Shell.fmg->fmgCloseFile(file);
  } else {
    WriteBuiltInCredits();
  }
  return result;
}

void ThanksPageClass::ReadCredits(int file) {
  if (m_Area) {
    // Each page is drawn on a clear area: without it the next page lands on the last one.
    m_Area->SetClearBeforeDraw(1);
    m_Area->SetCursor(kColumnWidth / 2, 0);
  }
  double column = 0.5;
  int page = 0, offset = 0, lines = 0;
  CreditsLineReader reader(file);
  std::string line;
  while (reader.Next(&line)) {
    // A '#' before any other letter is no command, so "#x is text" is shown as it stands.
    char command = line.size() > 1 && line[0] == '#' ? static_cast<char>(std::toupper(static_cast<unsigned char>(line[1]))) : 0;
    if (command == 'C' || command == 'L' || command == 'P') {
      const char* rest = line.c_str() + 2;
      double v = 0;
      if (command == 'C') {
        column = readNumber(rest, &v) ? std::clamp(v, 0.0, 1.0) : 0.5;
      } else if (command == 'L') {
        // The number is clamped before the cast, because converting a double outside the range of
        // int is undefined.
        offset = readNumber(rest, &v) ? static_cast<int>(std::clamp(v, -1e6, 1e6)) : 0;
      } else {
        while (*rest == ' ' || *rest == '\t') ++rest;
        if (*rest == '+')
          page = std::min(page + 1, 999);
        else
          page = readNumber(rest, &v) ? static_cast<int>(std::clamp(v, 0.0, 999.0)) : 0;
        column = 0.5;
        offset = 0;
      }
      if (m_Area)
        m_Area->SetCursor(static_cast<int>(column * kColumnWidth), (page * kPageLines + offset) * kLineHeight);
      // Command lines are not counted, so lines holds just the rows that take up space.
      continue;
    }
    if (m_Area) {
      if (line.empty())
        m_Area->NewLine();
      else
        m_Area->AddText(line.c_str(), DSP_ALIGN_CENTRE);
    }
    ++lines;
  }
  if (m_Area)
    for (int i = 0; i < kPageLines; ++i) m_Area->NewLine();
  // The last page named is shown too before the scroll comes back to the first.
  m_Limit = page != 0 ? (page + 1) * kPageLines : lines + kPageLines;
}

void ThanksPageClass::WriteBuiltInCredits() {
  // Two pages: the scroll stands at 0, then 30, and returns to 0 on reaching 60.
  m_Limit = 2 * kPageLines;
  if (!m_Area) return;
  m_Area->SetClearBeforeDraw(1);
  m_Area->SetCursor(212, 0);
  for (const char* line : kFirstColumn) line[0] ? m_Area->AddText(line, DSP_ALIGN_CENTRE) : m_Area->NewLine();
  m_Area->SetCursor(612, 60);
  for (const char* line : kSecondColumn) line[0] ? m_Area->AddText(line, DSP_ALIGN_CENTRE) : m_Area->NewLine();
  for (int i = 0; i < kPageLines; ++i) m_Area->NewLine();
}

int ThanksPageClass::ExitMenuCode() {
  // The text file has to be unloaded while the TXT interface is still held.
  if (m_Txt) m_Txt->txtUnloadTextFile(kTexts);
  int result = ScreenHandlerBaseClass::ExitMenuCode();
  m_Area = nullptr;
  if (m_Txt) shellReleaseInterface("TXT", &m_Txt);
  if (m_Clk) shellReleaseInterface("CLK", &m_Clk);
  return result;
}

void ThanksPageClass::Update() {
  if (!m_Clk) return;
  m_Elapsed += m_Clk->clkGetFrameMs();
  if (m_Elapsed < kPageMs) return;
  // Time beyond the 8 seconds is dropped, so one long frame turns a single page. With a limit of
  // 90 the positions run 30, 60, 0.
  m_Elapsed = 0;
  m_Scroll += kPageLines;
  if (m_Scroll >= m_Limit) m_Scroll = 0;
  if (m_Area) m_Area->SetScrollPosition(m_Scroll);
}

int ThanksPageClass::InputEvent(const DeviceEventClass* event) {
  if (!event) return 0;
  // Moves, such as type 2, do not leave. Later presses still return their type but post nothing
  // more.
  if ((event->type == 1 || event->type == 3 || event->type == 5) && !m_Left) {
    m_Left = true;
    Post(4, 0);
  }
  return event->type;
}
