// ScrollBarClass: the scroll bar of text areas, text lists and list drop-downs: rows, the top
// row shown, a cursor row for selectable lists, arrows, track and knob, keys, wheel and mouse.
#pragma once
#include "MenuContext.h"

class IniFileClass;

class ScrollBarClass {
 public:
  enum Part { PART_NONE = 0, PART_AREA, PART_UP, PART_DOWN, PART_KNOB, PART_TRACK_ABOVE, PART_TRACK_BELOW, PART_EXTRA };

  ~ScrollBarClass();
  // The scroll bar keys of a section; the arrows are made (hidden) from their animation
  // sections. The reading offsets of the screen are kept for placing the arrows.
  void Read(IniFileClass* ini, const char* section);
  // shown: whether the bar is drawn; surface: what it draws into, whose top left lies at
  // surfaceX, surfaceY; area: the list area. All relative to the screen's origin.
  void Attach(int shown, DspSurfaceClass* surface, const KeshRect& area, int surfaceX, int surfaceY);
  // Rows in all, rows shown at once, pixels per row.
  void SetRows(int count, int visible, int rowHeight);
  void SetExtraRect(const KeshRect& rect) { m_Extra = rect; m_HasExtra = 1; }
  int InputEvent(const DeviceEventClass* event);
  // 1 when the top row or the cursor changed.
  int Frame(int leftDown, int ms);
  void SetMousePosition(int x, int y) { m_MouseX = x; m_MouseY = y; }
  void SetTopRow(int row);
  void SetCursorRow(int row);
  void Draw();
  void Reset();
  int PartAt(int x, int y) const;

  int GetTopRow() const { return m_TopRow; }
  int GetCursorRow() const { return m_Cursor; }
  int GetPressedPart() const { return m_Pressed; }
  int IsShown() const { return m_Shown; }
  int GetWidth() const { return m_BarWidth; }
  int GetRowCount() const { return m_Rows; }
  int GetVisibleRows() const { return m_Visible; }
  float GetPixelsPerRow() const { return m_PixelsPerRow; }
  int GetKnobTop() const { return m_KnobTop; }
  int GetKnobLength() const { return m_KnobLength; }
  int GetTrackLength() const { return m_TrackEnd - m_TrackStart; }
  int GetBorder() const { return m_Border; }
  int GetSpacing() const { return m_Spacing; }

 private:
  void Layout();
  void Clamp();
  void KeepCursorVisible();
  void MoveCursor(int row);
  void Scroll(int rows);
  void HandleKey(const DeviceEventClass* event);
  void HandlePress(int part);
  void PlaceArrows();

  // Settings.
  int m_BarWidth = 16, m_RepeatDelay = 500, m_RepeatRate = 75, m_MouseSensitivity = 10, m_WheelStep = 10;
  int m_Border = 0, m_Spacing = 1;
  int m_HasScrollArea = 0, m_HasScrollBar = 0, m_TransparentTrack = 0;
  DspColour m_KnobColour{}, m_TrackColour{};
  int m_MinimumKnob = 10, m_SeparatorWidth = 0;
  DspColour m_SeparatorColour{};
  int m_MouseScrollRate = 20;
  DspAnimationClass* m_Up = nullptr;
  DspAnimationClass* m_Down = nullptr;
  int m_OffsetX = 0, m_OffsetY = 0;

  // State.
  KeshRect m_Area{0, 0, 0, 0};
  DspSurfaceClass* m_Surface = nullptr;
  int m_SurfaceX = 0, m_SurfaceY = 0;
  int m_Shown = 0;
  int m_Rows = 1, m_Visible = 1, m_RowHeight = 1;
  int m_TopRow = 0, m_Cursor = 0, m_SubRow = 0;
  int m_BarLeft = 0, m_TrackStart = 0, m_TrackEnd = 0, m_KnobLength = 0, m_KnobTop = 0;
  float m_PixelsPerRow = 0.0f;
  KeshRect m_UpRect{0, 0, 0, 0}, m_DownRect{0, 0, 0, 0};
  int m_Pressed = PART_NONE, m_PressY = 0, m_PressTop = 0;
  int m_MouseX = 0, m_MouseY = 0, m_NotedX = 0, m_NotedY = 0;
  int m_MovedByKeys = 0;
  int m_UpFrame = 0, m_DownFrame = 0;
  int m_Repeating = 0, m_RepeatTimer = 0;
  DeviceEventClass m_RepeatEvent{};
  int m_AutoScrollTimer = 0;
  int m_LastWheel = 0, m_WheelKnown = 0;
  KeshRect m_Extra{0, 0, 0, 0};
  int m_HasExtra = 0;
  int m_Changed = 0;
};
