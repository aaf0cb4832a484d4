/*
 * Turns formatted texts into timed lines in a ring and draws them through GFX. msgLoad reads the
 * window's settings and allocates the ring; until it has done so, added messages are dropped. An
 * added text is formatted into m_Work, cut to the window's width and stored line by line, m_First
 * marking the oldest line and m_Live counting them. msgUpdate ages the lines and removes the
 * expired ones, while msgDraw works out the fade and stacks the lines upward from the window's
 * bottom. The input line bypasses the ring and has its own buffer and flag.
 */
#include "MessageList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "IniFile.h"
#include "IniValues.h"
#include "Shell.h"
#include "TextAlignment.h"
#include "TextStyleClass.h"

namespace radiotext {

namespace {

// Stands in wherever a caller gives no colour.
const float kWhite[4] = {1, 1, 1, 1};


// Passing null for %s is undefined, so a missing file name prints as empty text.
const char* Name(const char* file) { return file ? file : ""; }

}  // namespace

// After a Reset the ring is already null and nothing is left to free here.
MessageListClass::~MessageListClass() { FreeRing(); }

// Only stores the pointers. Whoever obtained the interfaces also releases them, and must attach
// null first.
void MessageListClass::Attach(GFXInterface* gfx, TXTInterface* txt) {
  m_Gfx = gfx;
  m_Txt = txt;
}

// The geometry and the times keep their old values. That does no harm, since nothing is drawn
// without a ring and msgLoad sets them anew.
void MessageListClass::Reset() {
  FreeRing();
  m_Capacity = 0;
  m_Font = -1;
  m_Alignment = 0;
  m_First = m_Live = 0;
  m_Background = -1;
  m_InputShown = 0;
}

// Nulling the pointer makes repeated calls harmless and marks the window as unable to take
// messages. Callers also zero m_Capacity and the counters, which would otherwise describe a ring
// that is gone.
void MessageListClass::FreeRing() {
  if (m_Ring) shellFree(m_Ring);
  m_Ring = nullptr;
}

const MessageRecord* MessageListClass::GetMessage(int i) const {
  if (!m_Ring || i < 0 || i >= m_Live) return nullptr;
  return &m_Ring[(m_First + i) % m_Capacity];
}

// Replaces the whole window: earlier messages and a pending input line are lost, even if the new
// file cannot be read.
void MessageListClass::msgLoad(const char* iniFile) {
  FreeRing();
  m_Capacity = 0;
  m_First = m_Live = 0;
  m_InputShown = 0;
  // A second load must not keep the first one's background referenced.
  if (m_Background >= 0 && m_Gfx) m_Gfx->gfxReleaseTexture(m_Background);
  m_Background = -1;

  IniFileClass ini(iniFile, 0, 0, 0);
  if (ini.IsNew()) shellPrintf("Unable to read message file %s, the defaults are used!", Name(iniFile));
  for (const char* section : {"Radiotext", "MessageWindow"})
    if (!ini.IsNew() && !ini.SectionExists(section))
      shellPrintf("Message file %s has no section %s, the defaults are used!", Name(iniFile), section);

  // Zeroed so that the text size handed to ReadGeometry is defined even when the file gives no
  // style.
  TextStyleClass style = {};
  m_Font = -1;
  if (iniReadTextStyle(&style, &ini, "Font")) {
    if (m_Gfx) m_Font = m_Gfx->gfxCreateFont(&style);
    if (m_Gfx && m_Font < 0) shellPrintf("Unable to create the message font %s!", style.m_FontName);
  } else {
    shellPrintf("Message file %s gives no text style in section Font, no message is drawn!", Name(iniFile));
  }
  iniReadTextAlignment(&m_Alignment, &ini, "Font");

  int maxMessages = ini.GetInt("Radiotext", "MaxMessages", 0);
  m_MessageTime = ini.GetFloat("Radiotext", "MessageTime", 1.0f);
  m_FadeTime = ini.GetFloat("Radiotext", "MessageFadeTime", 1.0f);
  // A fade time of 0 or less never fades (no live message has less time left).
  m_InverseFadeTime = m_FadeTime > 0.0f ? 1.0f / m_FadeTime : 0.0f;
  m_Ring = static_cast<MessageRecord*>(shellAllocBlock(maxMessages, sizeof(MessageRecord)));
  // Capacity is 0 whenever there is no ring, so a failed allocation is never indexed.
  m_Capacity = m_Ring ? maxMessages : 0;

  char background[260] = "";
  ini.GetString("MessageWindow", "BackgroundImage", "", background, sizeof background);
  if (background[0] && m_Gfx) m_Background = m_Gfx->gfxLoadTexture(background, 1, 1, 1);

  // Comes after the alignment is read, because the text position depends on it.
  ReadGeometry(ini, maxMessages, style.m_Size);
}

void MessageListClass::ReadGeometry(IniFileClass& ini, int maxMessages, int textSize) {
  std::array<float, 2> topLeft = iniGetVector2(&ini, "MessageWindow", "TopLeftPosition");
  std::array<float, 2> bottomRight = iniGetVector2(&ini, "MessageWindow", "BottomRightPosition");
  float vertical = ini.GetFloat("MessageWindow", "VerticalBorder", 0.0f);
  float horizontal = ini.GetFloat("MessageWindow", "HorizontalBorder", 0.0f);

  // One line is at least the font's height (sized for 480 lines) with its margins.
  m_LineHeight = float(textSize) / 480.0f + 2.0f * vertical;
  // Shares the window's height among the lines if that gives more than the font needs. The check
  // also prevents a division by zero when no messages are configured.
  if (maxMessages > 0) m_LineHeight = std::max(m_LineHeight, (bottomRight[1] - topLeft[1]) / float(maxMessages));

  // m_TextX is the point the text is aligned to: its middle, right end or left end. The border
  // plays no part when centred.
  if (m_Alignment & ALIGN_CENTER)
    m_TextX = (topLeft[0] + bottomRight[0]) * 0.5f;
  else if (m_Alignment & ALIGN_RIGHT)
    m_TextX = bottomRight[0] - horizontal;
  else
    m_TextX = topLeft[0] + horizontal;

  // m_TextY belongs to the lowest line; msgDraw counts upward from it.
  if (m_Alignment & ALIGN_VCENTER)
    m_TextY = bottomRight[1] - m_LineHeight * 0.5f;
  else if (m_Alignment & ALIGN_BOTTOM)
    m_TextY = bottomRight[1] - vertical;
  else
    m_TextY = bottomRight[1] - m_LineHeight + vertical;

  m_WindowLeft = topLeft[0];
  m_WindowBottom = bottomRight[1];
  m_WindowWidth = bottomRight[0] - topLeft[0];
  m_HorizontalBorder = horizontal;
  // A picture spread over three screens keeps the messages on the middle one.
  CameraClass* camera = m_Gfx ? m_Gfx->gfxGetCurrentCamera() : nullptr;
  CameraParams* params = nullptr;
  if (camera) camera->GetParams(&params);
  // Maps 0..1 onto the middle third: 0 becomes 1/3 and 1 becomes 2/3. The width is only scaled,
  // having no position to shift. The camera is looked at during loading only, so a later change of
  // camera needs another msgLoad.
  if (params && (params->flags & CAMERA_TRIPLE_WIDTH)) {
    m_TextX = (m_TextX + 1.0f) * 0.333333f;
    m_WindowLeft = (m_WindowLeft + 1.0f) * 0.333333f;
    m_WindowWidth *= 0.333333f;
  }
}

// Frees the ring itself, not just its lines, so messages are ignored until the next msgLoad. Font,
// background and geometry stay.
void MessageListClass::msgClear() {
  FreeRing();
  m_Capacity = 0;
  m_First = m_Live = 0;
  m_InputShown = 0;
}

void MessageListClass::msgAddColorMessage(const float colour[4], const char* format, ...) {
  va_list args;
  va_start(args, format);
  AddFormatted(colour, format, args);
  va_end(args);
}

// Text from outside belongs in an argument to "%s", not in the format, where its percent signs
// would be read as conversions.
void MessageListClass::msgAddMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AddFormatted(kWhite, format, args);
  va_end(args);
}

void MessageListClass::msgSetColorInputLine(const float colour[4], const char* format, ...) {
  va_list args;
  va_start(args, format);
  SetInputFormatted(colour, format, args);
  va_end(args);
}

void MessageListClass::msgSetInputLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  SetInputFormatted(kWhite, format, args);
  va_end(args);
}

void MessageListClass::AddFormatted(const float colour[4], const char* format, va_list args) {
  if (!format || !format[0] || !m_Ring) return;
  // Longer text is cut to fit m_Work. A formatting error leaves an empty text, for which
  // WrapAndAdd adds no line.
  if (vsnprintf(m_Work, sizeof m_Work, format, args) < 0) m_Work[0] = 0;
  WrapAndAdd(colour ? colour : kWhite);
}

// Needs no ring to set the line, but msgDraw drops it if there is none. A format that yields empty
// text still counts as a line.
void MessageListClass::SetInputFormatted(const float colour[4], const char* format, va_list args) {
  if (!format || !format[0]) return;
  if (vsnprintf(m_InputText, sizeof m_InputText, format, args) < 0) m_InputText[0] = 0;
  // Copies alpha as well, so the input line can be translucent, whereas AddLine ignores the
  // caller's alpha.
  memcpy(m_InputColour, colour ? colour : kWhite, sizeof m_InputColour);
  m_InputShown = 1;
}

// Without GFX each text measures 0 wide.
float MessageListClass::MeasureWidth(const char* text) {
  float w = 0.0f, h = 0.0f;
  if (m_Gfx) m_Gfx->gfxGetTextExtent(text, &w, &h);
  return w;
}

void MessageListClass::WrapAndAdd(const float colour[4]) {
  // The extents are the current font's.
  if (m_Gfx) m_Gfx->gfxSetFont(m_Font);
  const float available = GetAvailableWidth();
  char* text = m_Work;
  // Each pass adds one line. A cut at a trailing space leaves text at the terminator, so the loop
  // ends without adding an empty line.
  while (*text) {
    if (MeasureWidth(text) <= available) {
      AddLine(colour, text);
      return;
    }
    // The longest part before a space that fits; a leading space would give an empty line.
    char* cut = nullptr;
    // Tries the spaces from the end backward, so the first part that fits is the longest. The
    // index stops at 1 and never tests a leading space.
    for (size_t i = strlen(text); i-- > 1;) {
      if (text[i] != ' ') continue;
      // Ends the string here for measuring. If the part is still too wide the space is put back,
      // or the rest of the text would be lost.
      text[i] = 0;
      if (MeasureWidth(text) <= available) {
        cut = text + i;
        break;
      }
      text[i] = ' ';
    }
    AddLine(colour, text);
    if (!cut) return;  // one word wider than the window stays whole
    text = cut + 1;
  }
}

void MessageListClass::AddLine(const float colour[4], const char* text) {
  if (!m_Ring || m_Capacity <= 0) return;
  MessageRecord* record;
  if (m_Live < m_Capacity) {
    record = &m_Ring[(m_First + m_Live) % m_Capacity];
    ++m_Live;
  } else {
    // A full window drops its oldest line.
    record = &m_Ring[m_First];
    // The overwritten slot becomes the newest. With capacity 4 and m_First 0, a fifth line goes
    // into slot 0 and the order becomes 1, 2, 3, 0.
    m_First = (m_First + 1) % m_Capacity;
  }
  record->m_Shown = 1;
  record->m_Colour[0] = colour[0];
  record->m_Colour[1] = colour[1];
  record->m_Colour[2] = colour[2];
  record->m_Colour[3] = 1.0f;
  // With a message time of 5 and a fade time of 1 the line lives 6 seconds, opaque for the first
  // 5.
  record->m_TimeLeft = m_MessageTime + m_FadeTime;
  // The text goes through "%s" because it is already formatted; percent signs in it must stay
  // text.
  snprintf(record->m_Text, sizeof record->m_Text, "%s", text);
}

void MessageListClass::msgUpdate(float seconds) {
  if (!m_Ring) return;
  for (int i = 0; i < m_Live; ++i) m_Ring[(m_First + i) % m_Capacity].m_TimeLeft -= seconds;
  // Every message lives as long, so those whose time ran out are the oldest ones.
  while (m_Live > 0 && !(m_Ring[m_First].m_TimeLeft > 0.0f)) {
    m_Ring[m_First].m_Shown = 0;
    m_First = (m_First + 1) % m_Capacity;
    --m_Live;
  }
  if (m_Live == 0) m_First = 0;
}

void MessageListClass::msgDraw() {
  if (!m_Ring || !m_Gfx || (m_Live == 0 && !m_InputShown)) {
    // Cleared even though nothing was drawn, so that an old input line does not turn up in a later
    // draw.
    m_InputShown = 0;
    return;
  }
  // The input line takes a row of its own, so the window grows by one line while it shows.
  int lines = m_Live + (m_InputShown ? 1 : 0);
  float h = float(lines) * m_LineHeight;
  // The window grows upward with its lines.
  if (m_Background >= 0) m_Gfx->gfxDrawImage(m_WindowLeft, m_WindowBottom - h, m_WindowWidth, h, m_Background, 1);
  m_Gfx->gfxSetFont(m_Font);
  m_Gfx->gfxBeginText();
  // Starts a full stack above the lowest line, and each line steps down before it is drawn. With 3
  // lines of 0.1 and m_TextY 0.81, y starts at 0.51 and the lines land at 0.61, 0.71 and 0.81.
  float y = m_TextY - h;
  for (int i = 0; i < m_Live; ++i) {
    MessageRecord& m = m_Ring[(m_First + i) % m_Capacity];
    y += m_LineHeight;
    // Falls from 1 to 0 over the last fade-time seconds.
    if (m.m_TimeLeft < m_FadeTime) m.m_Colour[3] = 1.0f + (m.m_TimeLeft - m_FadeTime) * m_InverseFadeTime;
    // With a fade time of 2 and half a second left, alpha is 1 + (0.5 - 2) * 0.5 = 0.25.
    ColorRGBA c = {m.m_Colour[0], m.m_Colour[1], m.m_Colour[2], m.m_Colour[3]};
    m_Gfx->gfxSetTextColor(&c);
    m_Gfx->gfxDrawText(m.m_Text, m_TextX, y, 0, m_Alignment);
  }
  if (m_InputShown) {
    y += m_LineHeight;
    ColorRGBA c = {m_InputColour[0], m_InputColour[1], m_InputColour[2], m_InputColour[3]};
    m_Gfx->gfxSetTextColor(&c);
    m_Gfx->gfxDrawText(m_InputText, m_TextX, y, 0, m_Alignment);
    // Shown for this draw only: the caller sets it every frame it should show.
    m_InputShown = 0;
  }
  m_Gfx->gfxEndText();
}

}  // namespace radiotext
