// The menu items as screen modules reach them: mnuGetItemInterface (id, kind, &out) hands out
// the interface of that kind. Every interface lives inside its item (no reference count) and
// is valid as long as the item, that is until its screen is unloaded. Each interface's first
// operation answers as the item's GetInterface; IsActive, SetActive, IsEnabled and SetEnabled
// are always the owning item's own.
#pragma once
#include <cstdint>

#include "dsp.h"
#include "types.h"

// The kinds GetInterface answers, and the item types that answer them.
enum MenuItemKind : int {
  MENU_KIND_ITEM = 0,          // the item itself: every type but INACTIVE
  MENU_KIND_SELECTABLE = 1,    // HOTSPOT, TEXTBUTTON, SUBMENU, EDIT, LIST, SLIDER, TEXTAREA, TEXTLIST
  MENU_KIND_DESTINATION = 2,   // HOTSPOT, TEXTBUTTON
  MENU_KIND_HOTSPOT = 3,       // HOTSPOT
  MENU_KIND_STATIC_TEXT = 4,   // TEXT
  MENU_KIND_ANIMATION = 5,     // ANIMATION
  MENU_KIND_SUBMENU = 6,       // SUBMENU
  MENU_KIND_EDIT_FIELD = 7,    // EDIT
  MENU_KIND_LIST_FIELD = 8,    // LIST
  MENU_KIND_TEXT_BUTTON = 9,   // TEXTBUTTON
  MENU_KIND_TEXT_AREA = 10,    // TEXTAREA
  MENU_KIND_IMAGE = 11,        // IMAGE
  MENU_KIND_AMBIENT_NOISE = 12,  // AMBIENTNOISE
  MENU_KIND_SLIDER = 13,       // SLIDER
  MENU_KIND_TEXT_LIST = 14,    // TEXTLIST
};

// The key codes the menu reads (PC set 1, extended keys + 128).
enum : int32_t {
  MENU_KEY_ESCAPE = 1,
  MENU_KEY_BACKSPACE = 14,
  MENU_KEY_TAB = 15,
  MENU_KEY_ENTER = 28,
  MENU_KEY_PAD_ENTER = 156,
  MENU_KEY_HOME = 199,
  MENU_KEY_UP = 200,
  MENU_KEY_PAGE_UP = 201,
  MENU_KEY_LEFT = 203,
  MENU_KEY_RIGHT = 205,
  MENU_KEY_END = 207,
  MENU_KEY_DOWN = 208,
  MENU_KEY_PAGE_DOWN = 209,
  MENU_KEY_INSERT = 210,
  MENU_KEY_DELETE = 211,
};

// Every item. Flag setters answer the value set.
class MenuItemClass {
 public:
  // 1 with the interface of that kind in *out, or 0 with null.
  virtual int GetInterface(int kind, void** out) = 0;
  // Destroys the item; only its screen does this.
  virtual void Release() = 0;
  virtual int IsActive() = 0;
  virtual int SetActive(int flag) = 0;
  virtual int IsEnabled() = 0;
  virtual int SetEnabled(int flag) = 0;
  // Suspend remembers Enabled and clears it; Resume puts it back.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // 1 while the item takes every input event of its screen.
  virtual int HasInputFocus() = 0;
  virtual void Update(int ms) = 0;
  virtual void SetId(int id) = 0;
  // -1 until set.
  virtual int GetId() = 0;
  virtual void BackgroundChanged() = 0;
  virtual void Refresh() = 0;
  // Redraws during the next frames (after the application was inactive).
  virtual void Restore() = 0;

 protected:
  ~MenuItemClass() = default;
};

// Items the mouse can point at. Rectangles are relative to the screen's origin.
class SelectableItemClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual void SetMousePosition(int x, int y) = 0;
  // 1 when the stored mouse position lies strictly inside the item.
  virtual int IsMouseOver() = 0;
  // 1 consumed, 0 the item lets the focus go, -1 the focus moves on to the next item.
  virtual int InputEvent(const DeviceEventClass* event) = 0;
  virtual int IsTabSelectable() = 0;
  virtual int IsSticky() = 0;
  // Per-frame states: the screen sets them, the item's update clears them.
  virtual void SetMouseOver(int flag) = 0;
  virtual void SetMouseDown(int flag) = 0;
  virtual void SetSelected(int flag) = 0;
  virtual void ShowHelp(int flag) = 0;
  virtual void ShowInfo(int flag) = 0;
  virtual void ShowDisabledInfo(int flag) = 0;
  virtual int IsSelected() = 0;
  virtual void PlaySelectionSound() = 0;
  // An empty or null text removes the text.
  virtual void SetHelpText(const char* text) = 0;
  virtual void SetInfoText(const char* text) = 0;

 protected:
  ~SelectableItemClass() = default;
};

class ItemDestinationClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  // The item's DestinationMenu; null when it has none. Owned by the item.
  virtual const char* GetDestinationMenu() = 0;

 protected:
  ~ItemDestinationClass() = default;
};

class HotSpotItemClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual int IsActive() = 0;
  virtual int SetActive(int flag) = 0;
  virtual int IsEnabled() = 0;
  virtual int SetEnabled(int flag) = 0;

 protected:
  ~HotSpotItemClass() = default;
};

class StaticTextItemClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual int IsActive() = 0;
  virtual int SetActive(int flag) = 0;
  // The text is copied; an equal text changes nothing; empty leaves the item without text.
  virtual void SetText(const char* text) = 0;

 protected:
  ~StaticTextItemClass() = default;
};

class AnimationItemClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual int IsActive() = 0;
  virtual int SetActive(int flag) = 0;
  virtual int IsEnabled() = 0;
  virtual int SetEnabled(int flag) = 0;
  // Display pixels.
  virtual void SetPosition(int x, int y) = 0;
  virtual void SetFrame(int frame) = 0;

 protected:
  ~AnimationItemClass() = default;
};

// The embedded screen of a SUBMENU item, asked as MNU asks the current screen.
class SubMenuItemClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual int IsActive() = 0;
  virtual int SetActive(int flag) = 0;
  virtual int IsEnabled() = 0;
  virtual int SetEnabled(int flag) = 0;
  virtual int GetMouseItem() = 0;
  virtual int GetActivatedItem() = 0;
  virtual int GetFocusItem() = 0;
  virtual void SelectItem(int id) = 0;
  virtual int InputEvent(const DeviceEventClass* event) = 0;
  virtual int GetItemInterface(int id, int kind, void** out) = 0;

 protected:
  ~SubMenuItemClass() = default;
};

class EditFieldItemClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual int IsActive() = 0;
  virtual int SetActive(int flag) = 0;
  virtual int IsEnabled() = 0;
  virtual int SetEnabled(int flag) = 0;
  virtual void Clear() = 0;
  // Null clears; the text is cut to the field's buffer.
  virtual void SetText(const char* text) = 0;
  virtual void GetText(char* buffer, int length) = 0;

 protected:
  ~EditFieldItemClass() = default;
};

class ListFieldItemClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual int IsActive() = 0;
  virtual int SetActive(int flag) = 0;
  virtual int IsEnabled() = 0;
  virtual int SetEnabled(int flag) = 0;
  virtual void Clear() = 0;
  virtual int GetCount() = 0;
  // Copies the text; the first string becomes the selection.
  virtual void AddString(const char* text) = 0;
  // Before index (appends past the end); the selected string stays selected.
  virtual void InsertString(const char* text, int index) = 0;
  // -1 when none, or when start is not below the count.
  virtual int FindString(const char* text, int start, int caseSensitive) = 0;
  virtual void RemoveString(int index) = 0;
  // Clamped into the list; an empty list has no selection.
  virtual void SetSelection(int index) = 0;
  // -1 when nothing is selected.
  virtual int GetSelection() = 0;
  // 0 when nothing is selected.
  virtual int GetSelectedText(char* buffer, int length) = 0;

 protected:
  ~ListFieldItemClass() = default;
};

class TextButtonItemClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual int IsActive() = 0;
  virtual int SetActive(int flag) = 0;
  virtual int IsEnabled() = 0;
  virtual int SetEnabled(int flag) = 0;

 protected:
  ~TextButtonItemClass() = default;
};

// Alignment flags of the text area's add operations are the text style's (DSP_ALIGN_).
class TextAreaItemClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual int IsActive() = 0;
  virtual int SetActive(int flag) = 0;
  virtual int GetVisibleLines() = 0;
  virtual int GetLineHeight() = 0;
  virtual void GetCursor(int* xy) = 0;
  virtual void SetCursor(int x, int y) = 0;
  virtual void GetSize(int* width, int* height) = 0;
  virtual void Clear() = 0;
  virtual void SetClearBeforeDraw(int flag) = 0;
  // The add operations answer the lines added (0 for an empty text). colour is 0x00RRGGBB.
  virtual int AddColorText(const char* text, int flags, uint32_t colour) = 0;
  virtual int AddText(const char* text, int flags) = 0;
  virtual int AddTextAt(const char* text, int x, int y, int flags) = 0;
  // The lines the text would take; the page is left as it was.
  virtual int CountTextLines(const char* text, int flags) = 0;
  // The new cursor y.
  virtual int NewLine() = 0;
  virtual void LoadTextFile(const char* file) = 0;
  virtual void SetScrollPosition(int line) = 0;

 protected:
  ~TextAreaItemClass() = default;
};

class ImageItemClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual int IsActive() = 0;
  virtual int SetActive(int flag) = 0;
  // Display pixels.
  virtual void SetPosition(int x, int y) = 0;
  virtual void GetPosition(int* x, int* y) = 0;
  virtual void SetSourceRect(int x, int y, int width, int height) = 0;
  // Null releases the picture; an empty name, the same name or a missing file change nothing.
  virtual void SetImage(const char* file) = 0;
  virtual void SetDisabledImage(const char* file) = 0;
  // Owned by the item; null when it has no picture.
  virtual DspSurfaceClass* GetSurface() = 0;

 protected:
  ~ImageItemClass() = default;
};

class AmbientNoiseItemClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual int IsActive() = 0;
  virtual int SetActive(int flag) = 0;
  virtual int IsEnabled() = 0;
  virtual int SetEnabled(int flag) = 0;

 protected:
  ~AmbientNoiseItemClass() = default;
};

class SliderItemClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual int IsActive() = 0;
  virtual int SetActive(int flag) = 0;
  virtual void SetRange(int minimum, int maximum) = 0;
  // Ignored below 2.
  virtual void SetStops(int count) = 0;
  virtual int GetValue() = 0;
  virtual void SetValue(int value) = 0;

 protected:
  ~SliderItemClass() = default;
};

class TextListItemClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual int IsActive() = 0;
  virtual int SetActive(int flag) = 0;
  virtual int IsEnabled() = 0;
  virtual int SetEnabled(int flag) = 0;
  virtual void Clear() = 0;
  // A row outside the rows appends one (so -1 appends).
  virtual void SetCell(int row, int column, const char* text, int alignment, int selectable) = 0;
  // Existing rows only.
  virtual void ReplaceCell(int row, int column, const char* text, int alignment, int selectable) = 0;
  virtual void SetSelection(int row) = 0;
  // Rows answer -1 for none.
  virtual int GetSelection() = 0;
  // 0 when no row is selected or the cell is empty.
  virtual int GetSelectedCellText(int column, char* buffer, int length) = 0;
  virtual int GetHoverRow() = 0;
  // -1 while the list has no rows (after Clear); rows set then show from the first.
  virtual int GetTopRow() = 0;
  virtual void SetTopRow(int row) = 0;

 protected:
  ~TextListItemClass() = default;
};
