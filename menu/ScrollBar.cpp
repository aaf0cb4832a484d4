/*
 * Turns keys, wheel steps, mouse presses and passing time into a top row and a cursor row, and
 * works out from these where arrows, track and knob lie. InputEvent acts on single events and
 * notes what is held down; Frame then does what depends on time or pointer movement, such as
 * repeats, knob dragging and hovering. Layout derives the pixel positions that PartAt tests and
 * Draw paints, so it has to follow a change of rows, area or settings. m_Changed gathers changes
 * between frames until Frame reports and clears it.
 */
#include "ScrollBar.h"

#include <algorithm>
#include <cstdlib>

#include "IniFile.h"
#include "interfaces/menuitems.h"

namespace {

bool strictlyInside(const KeshRect& r, int x, int y) { return x > r.left && x < r.right && y > r.top && y < r.bottom; }

}  // namespace

// Only the arrows are released; the surface given to Attach is left alone.
ScrollBarClass::~ScrollBarClass() {
  menuReleaseAnimation(&m_Up);
  menuReleaseAnimation(&m_Down);
}

void ScrollBarClass::Read(IniFileClass* ini, const char* section) {
  m_BarWidth = menuReadPositive(ini, section, "ScrollBarWidth", 16);
  m_RepeatDelay = menuReadNonNegative(ini, section, "RepeatDelay", 500);
  m_RepeatRate = menuReadPositive(ini, section, "RepeatRate", 75);
  m_MouseSensitivity = menuReadNonNegative(ini, section, "MouseSensitivity", 10);
  m_WheelStep = menuReadPositive(ini, section, "MouseWheelStep", 10);
  m_Border = menuReadNonNegative(ini, section, "BorderThickness", 0);
  m_Spacing = menuReadNonNegative(ini, section, "Spacing", 1);
  m_HasScrollArea = ini->GetBool(section, "HasScrollArea", 0);
  m_HasScrollBar = ini->GetBool(section, "HasScrollBar", 0);
  if (m_HasScrollBar) {
    m_KnobColour = menuReadColour(ini, section, "ScrollBarColor", {192, 192, 192, 0});
    m_TrackColour = menuReadColour(ini, section, "ScrollBarBackgroundColor", {64, 64, 64, 0});
  }
  m_TransparentTrack = ini->GetBool(section, "ScrollBarTransparentBackground", 0);
  m_MinimumKnob = menuReadNonNegative(ini, section, "ScrollBarMinimumSize", 10);
  m_SeparatorWidth = menuReadNonNegative(ini, section, "ScrollBarSeparatorWidth", 0);
  m_SeparatorColour = menuReadColour(ini, section, "ScrollBarSeparatorColor", {0, 0, 0, 0});
  m_MouseScrollRate = menuReadPositive(ini, section, "MouseScrollRate", 20);
  // Read can run again on the same object, so the old arrows go before their pointers are
  // overwritten.
  menuReleaseAnimation(&m_Up);
  menuReleaseAnimation(&m_Down);
  // The arrows are placed by the layout, not by their sections' positions.
  m_Up = menuCreateAnimationFromKey(ini, section, "UpArrowAnimation");
  m_Down = menuCreateAnimationFromKey(ini, section, "DownArrowAnimation");
  for (DspAnimationClass* a : {m_Up, m_Down}) {
    if (!a) continue;
    a->Show(0);
    int w = 0;
    a->GetSize(&w, nullptr);
    // The bar grows to its widest arrow: a set width of 16 with an arrow 20 pixels wide gives 20.
    m_BarWidth = std::max(m_BarWidth, w);
  }
  m_OffsetX = g_Menu.originX;
  m_OffsetY = g_Menu.originY;
}

void ScrollBarClass::Reset() {
  m_TopRow = m_Cursor = m_SubRow = 0;
  m_Pressed = PART_NONE;
  m_Repeating = 0;
  m_UpFrame = m_DownFrame = 0;
  m_MovedByKeys = 0;
  Layout();
}

// Each value is raised to at least 1, because Frame divides by m_RowHeight and clamps to m_Visible
// - 1, which must not fall below 0.
void ScrollBarClass::SetRows(int count, int visible, int rowHeight) {
  m_Rows = std::max(count, 1);
  m_Visible = std::max(visible, 1);
  m_RowHeight = std::max(rowHeight, 1);
  Clamp();
  Layout();
}

void ScrollBarClass::Attach(int shown, DspSurfaceClass* surface, const KeshRect& area, int surfaceX, int surfaceY) {
  m_Surface = surface;
  m_Area = area;
  m_SurfaceX = surfaceX;
  m_SurfaceY = surfaceY;
  shown = shown != 0;
  // Only a real change between shown and hidden goes back to the top row; attaching again in the
  // same state keeps the position. The wheel position is noted anew so that turns made before the
  // change do not scroll.
  if (shown != m_Shown) {
    m_Shown = shown;
    m_UpFrame = m_DownFrame = 0;
    m_SubRow = 0;
    m_TopRow = 0;
    if (g_Menu.inp) m_LastWheel = g_Menu.inp->inpGetMouseAxis(2);
  }
  Layout();
}

// Hides the arrows of a hidden bar at once, but only places those of a shown one; Draw makes them
// visible. The rectangles are relative to the screen's origin, hence the added offsets.
void ScrollBarClass::PlaceArrows() {
  for (auto [arrow, rect] : {std::pair{m_Up, &m_UpRect}, std::pair{m_Down, &m_DownRect}}) {
    if (!arrow) continue;
    if (!m_Shown) {
      arrow->Show(0);
      continue;
    }
    arrow->SetPosition(rect->left + m_OffsetX, rect->top + m_OffsetY);
  }
}

// Each arrow takes its height off its end of the track, so the knob's range is what remains
// between them. A hidden bar keeps empty arrow rectangles.
void ScrollBarClass::Layout() {
  m_BarLeft = m_Area.right - m_Border - m_BarWidth;
  m_TrackStart = m_Area.top + m_Border;
  m_TrackEnd = m_Area.bottom - m_Border;
  m_UpRect = m_DownRect = {0, 0, 0, 0};
  if (m_Shown) {
    int w = 0, h = 0;
    if (m_Up) {
      m_Up->GetSize(&w, &h);
      int x = m_BarLeft + (m_BarWidth - w) / 2;
      m_UpRect = {x, m_TrackStart, x + w, m_TrackStart + h};
      m_TrackStart += h;
    }
    if (m_Down) {
      m_Down->GetSize(&w, &h);
      int x = m_BarLeft + (m_BarWidth - w) / 2;
      m_DownRect = {x, m_TrackEnd - h, x + w, m_TrackEnd};
      m_TrackEnd -= h;
    }
  }
  int track = std::max(m_TrackEnd - m_TrackStart, 0);
  // The knob's share of the track is the share of rows shown. With a track of 200, 50 rows and 10
  // visible it is 40 long; the other 160 pixels cover 40 possible top rows, 4 pixels each. The
  // minimum is applied before the limit to the track, so a short track wins over a large minimum.
  m_KnobLength = std::max(track * m_Visible / std::max(m_Rows, 1), m_MinimumKnob);
  m_KnobLength = std::min(m_KnobLength, track);
  // With no more rows than fit there is nothing to scroll: the knob fills the track.
  if (m_Rows > m_Visible) {
    m_PixelsPerRow = float(track - m_KnobLength) / float(m_Rows - m_Visible);
  } else {
    m_PixelsPerRow = 0.0f;
    m_KnobLength = track;
  }
  m_KnobTop = m_TrackStart + int(float(m_TopRow) * m_PixelsPerRow) + m_SubRow;
  PlaceArrows();
}

// The last top row is the one that still fills the page: 50 rows with 10 visible stop at 40. Lists
// shorter than the page stay at 0.
void ScrollBarClass::Clamp() {
  int top = std::clamp(m_TopRow, 0, std::max(m_Rows - m_Visible, 0));
  if (top != m_TopRow) {
    m_TopRow = top;
    m_Changed = 1;
  }
}

// Scrolls no further than needed: with top row 0 and 10 visible, cursor 12 gives top row 3, which
// puts the cursor on the last shown row.
void ScrollBarClass::KeepCursorVisible() {
  if (m_Cursor < m_TopRow) m_TopRow = m_Cursor;
  if (m_Cursor >= m_TopRow + m_Visible) m_TopRow = m_Cursor - m_Visible + 1;
  Clamp();
}

// With m_HasScrollArea the cursor moves and the page follows only when the cursor would leave it.
// Otherwise the requested row itself is used as the top row, limited to the last full page.
void ScrollBarClass::MoveCursor(int row) {
  int cursor = std::clamp(row, 0, std::max(m_Rows - 1, 0));
  if (m_HasScrollArea) {
    if (cursor != m_Cursor) m_Changed = 1;
    m_Cursor = cursor;
    KeepCursorVisible();
  } else {
    m_Cursor = cursor;
    int top = std::clamp(cursor, 0, std::max(m_Rows - m_Visible, 0));
    if (top != m_TopRow) m_Changed = 1;
    m_TopRow = top;
  }
  m_SubRow = 0;
  Layout();
}

void ScrollBarClass::SetTopRow(int row) {
  m_TopRow = row;
  m_SubRow = 0;
  Clamp();
  Layout();
}

void ScrollBarClass::SetCursorRow(int row) {
  m_Cursor = std::clamp(row, 0, std::max(m_Rows - 1, 0));
  KeepCursorVisible();
  Layout();
}

// Moves the page only; m_Cursor stays as it is.
void ScrollBarClass::Scroll(int rows) {
  int before = m_TopRow;
  m_TopRow += rows;
  m_SubRow = 0;
  Clamp();
  if (m_TopRow != before) m_Changed = 1;
  Layout();
}

void ScrollBarClass::HandleKey(const DeviceEventClass* event) {
  // A page is one row less than is visible, so 10 visible rows move by 9 and one row stays in
  // view. The lower limit keeps a one-row list moving.
  int page = std::max(m_Visible - 1, 1);
  bool repeat = false;
  switch (event->code) {
    case MENU_KEY_HOME: MoveCursor(0); break;
    case MENU_KEY_UP: MoveCursor(m_Cursor - 1); repeat = true; break;
    case MENU_KEY_PAGE_UP: MoveCursor(m_Cursor - page); repeat = true; break;
    case MENU_KEY_END: MoveCursor(m_Rows - 1); break;
    case MENU_KEY_DOWN: MoveCursor(m_Cursor + 1); repeat = true; break;
    case MENU_KEY_PAGE_DOWN: MoveCursor(m_Cursor + page); repeat = true; break;
    default: break;
  }
  m_MovedByKeys = 1;
  // Frame calls HandleKey again for each repeat. The test keeps those calls from resetting the
  // timer, which would bring back the full delay every time.
  if (repeat && !m_Repeating) {
    m_Repeating = 1;
    m_RepeatTimer = 0;
    m_RepeatEvent = *event;
  }
}

void ScrollBarClass::HandlePress(int part) {
  int page = std::max(m_Visible - 1, 1);
  switch (part) {
    case PART_UP: Scroll(-1); m_UpFrame = 2; break;
    case PART_DOWN: Scroll(1); m_DownFrame = 2; break;
    case PART_TRACK_ABOVE: Scroll(-page); break;
    case PART_TRACK_BELOW: Scroll(page); break;
    default: break;
  }
}

// The order decides overlaps: arrows, then the bar, then the list area, then the extra rectangle.
// Points on an edge belong to no part, as strictlyInside leaves the edges out.
int ScrollBarClass::PartAt(int x, int y) const {
  if (m_Shown) {
    if (strictlyInside(m_UpRect, x, y)) return PART_UP;
    if (strictlyInside(m_DownRect, x, y)) return PART_DOWN;
    KeshRect bar{m_BarLeft, m_TrackStart, m_BarLeft + m_BarWidth, m_TrackEnd};
    if (strictlyInside(bar, x, y)) {
      if (y < m_KnobTop) return PART_TRACK_ABOVE;
      if (y >= m_KnobTop + m_KnobLength) return PART_TRACK_BELOW;
      return PART_KNOB;
    }
  }
  if (m_HasScrollArea) {
    KeshRect list{m_Area.left, m_Area.top, m_Shown ? m_BarLeft : m_Area.right, m_Area.bottom};
    if (strictlyInside(list, x, y)) return PART_AREA;
  }
  if (m_HasExtra && strictlyInside(m_Extra, x, y)) return PART_EXTRA;
  return PART_NONE;
}

int ScrollBarClass::InputEvent(const DeviceEventClass* event) {
  if (!event) return 0;
  // Any of the low four flag bits counts as pressed; none of them means release.
  bool pressed = (event->flags & 0xF) != 0;
  if (event->type == 1) {
    if (pressed)
      HandleKey(event);
    else
      m_Repeating = 0;
    return 1;
  }
  if (event->type == 2 && event->code == 2 && (event->flags & 0xF) == 1 && g_Menu.inp) {
    int wheel = g_Menu.inp->inpGetMouseAxis(2);
    int difference = wheel - m_LastWheel;
    // A whole step scrolls a row; what is left over counts with the next turn.
    if (std::abs(difference) >= m_WheelStep) {
      int steps = difference / m_WheelStep;
      Scroll(-steps);
      m_LastWheel += steps * m_WheelStep;
    }
    return 1;
  }
  if (event->type == 3 && event->code == 0) {
    if (!pressed) {
      m_Pressed = PART_NONE;
      m_Repeating = 0;
      m_UpFrame = m_DownFrame = 0;
      return 1;
    }
    int part = PartAt(m_MouseX, m_MouseY);
    // A further press while another part is held cancels the hold instead of starting on the new
    // part.
    if (m_Pressed != PART_NONE && part != m_Pressed) {
      m_Pressed = PART_NONE;
      m_Repeating = 0;
      return 1;
    }
    m_Pressed = part;
    m_PressY = m_MouseY;
    m_PressTop = m_TopRow;
    HandlePress(part);
    if (part == PART_UP || part == PART_DOWN || part == PART_TRACK_ABOVE || part == PART_TRACK_BELOW) {
      m_Repeating = 1;
      m_RepeatTimer = 0;
      m_RepeatEvent = *event;
    }
    return 1;
  }
  return 1;
}

int ScrollBarClass::Frame(int leftDown, int ms) {
  int topBefore = m_TopRow, cursorBefore = m_Cursor;
  // Ends a hold when the button is up even though InputEvent got no release event.
  if (m_Pressed != PART_NONE && !leftDown) {
    m_Pressed = PART_NONE;
    m_Repeating = 0;
    m_UpFrame = m_DownFrame = 0;
  }
  if (m_Repeating) {
    m_RepeatTimer += ms;
    // The first repeat waits for the delay, later ones for the rate. With 500 and 75, a timer of
    // 501 fires and drops to 426, so the next comes 75 ms later. The rate must be above zero or
    // the loop would not end.
    while (m_Repeating && m_RepeatTimer > m_RepeatDelay) {
      m_RepeatTimer -= m_RepeatRate;
      if (m_RepeatEvent.type == 1)
        HandleKey(&m_RepeatEvent);
      else if (PartAt(m_MouseX, m_MouseY) == m_Pressed)
        HandlePress(m_Pressed);
    }
  }
  if (m_Pressed == PART_KNOB) {
    if (m_PixelsPerRow > 0.0f) {
      int moved = m_MouseY - m_PressY;
      // The drag is measured from the press, not from the last frame, so rounding does not add up.
      // At 4 pixels per row, 11 pixels give 2 rows and an m_SubRow of 3, which lets the knob
      // follow the pointer between rows.
      int rows = int(float(moved) / m_PixelsPerRow);
      m_TopRow = m_PressTop + rows;
      m_SubRow = moved - int(float(rows) * m_PixelsPerRow);
      int top = std::clamp(m_TopRow, 0, std::max(m_Rows - m_Visible, 0));
      if (top != m_TopRow) m_SubRow = 0;
      m_TopRow = top;
    }
  } else if (m_Pressed == PART_AREA && (m_MouseY <= m_Area.top || m_MouseY >= m_Area.bottom)) {
    m_AutoScrollTimer += ms;
    // The time left over is kept: at a rate of 20, 50 ms move the cursor two rows and leave 10 for
    // the next frame.
    while (m_AutoScrollTimer >= m_MouseScrollRate) {
      m_AutoScrollTimer -= m_MouseScrollRate;
      m_Cursor = std::clamp(m_Cursor + (m_MouseY <= m_Area.top ? -1 : 1), 0, std::max(m_Rows - 1, 0));
      KeepCursorVisible();
    }
  } else if (m_HasScrollArea) {
    m_AutoScrollTimer = 0;
    // Movement is measured from the last position that set the cursor. After a key press a resting
    // or slightly shaken mouse must not pull the cursor back, so the pointer has to travel further
    // than m_MouseSensitivity first.
    bool moved = std::abs(m_MouseX - m_NotedX) > m_MouseSensitivity || std::abs(m_MouseY - m_NotedY) > m_MouseSensitivity;
    if (moved) m_MovedByKeys = 0;
    if ((!m_MovedByKeys || moved) && PartAt(m_MouseX, m_MouseY) == PART_AREA) {
      m_NotedX = m_MouseX;
      m_NotedY = m_MouseY;
      // With the area's top at 100, spacing 1, no border and rows of 20, a pointer at 145 is on
      // shown row 2; with top row 5 that is row 7. The second clamp is for lists with fewer rows
      // than the page.
      int row = (m_MouseY - m_Area.top - m_Spacing - m_Border) / m_RowHeight;
      m_Cursor = std::clamp(row, 0, m_Visible - 1) + m_TopRow;
      m_Cursor = std::clamp(m_Cursor, 0, std::max(m_Rows - 1, 0));
    }
  }
  // Arrow frame 0 is the resting look, 1 the pointer over it and 2 the press set by HandlePress.
  // Hovering is judged only while nothing is held, or it would overwrite frame 2.
  if (m_Pressed == PART_NONE) {
    int part = PartAt(m_MouseX, m_MouseY);
    m_UpFrame = part == PART_UP ? 1 : 0;
    m_DownFrame = part == PART_DOWN ? 1 : 0;
  }
  Clamp();
  Layout();
  // The drag and pointer code above writes the rows without setting m_Changed, so they are also
  // compared with their values at the start.
  int changed = m_Changed || m_TopRow != topBefore || m_Cursor != cursorBefore;
  m_Changed = 0;
  return changed;
}

void ScrollBarClass::Draw() {
  if (!m_Shown) return;
  if (m_Surface && m_HasScrollBar) {
    // Bar positions are relative to the screen's origin, while fills need positions within the
    // surface: a bar at 300 on a surface at 100 is painted at 200.
    int dx = -m_SurfaceX, dy = -m_SurfaceY;
    if (!m_TransparentTrack) {
      KeshRect track{m_BarLeft + dx, m_TrackStart + dy, m_BarLeft + m_BarWidth + dx, m_TrackEnd + dy};
      m_Surface->FillRect(&track, m_TrackColour);
    }
    KeshRect knob{m_BarLeft + dx, m_KnobTop + dy, m_BarLeft + m_BarWidth + dx, m_KnobTop + m_KnobLength + dy};
    m_Surface->FillRect(&knob, m_KnobColour);
  }
  if (m_Surface && m_SeparatorWidth > 0) {
    int x = m_BarLeft - m_SeparatorWidth - m_SurfaceX;
    KeshRect line{x, m_Area.top - m_SurfaceY, x + m_SeparatorWidth, m_Area.bottom - m_SurfaceY};
    m_Surface->FillRect(&line, m_SeparatorColour);
  }
  for (auto [arrow, frame] : {std::pair{m_Up, m_UpFrame}, std::pair{m_Down, m_DownFrame}}) {
    if (!arrow) continue;
    arrow->SetFrame(frame);
    if (!arrow->IsShown()) arrow->Show(1);
    arrow->Draw();
  }
}
