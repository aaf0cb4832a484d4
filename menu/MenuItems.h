// The thirteen item types of the screen definitions. Each is created from its item section by
// menuCreateItem and reached by screen modules through the interfaces of menuitems.h.
#pragma once
#include <string>
#include <vector>

#include "MenuItemBase.h"
#include "ScrollBar.h"

class IniFileClass;
class MenuScreenClass;

// The item of a type word (compared without case); null with *known false for a word that is
// none of the thirteen, null with *known true when the item cannot be made.
MenuItemClass* menuCreateItem(const char* type, IniFileClass* ini, const char* section, bool* known);

// Overrides the four flag functions once for the whole item, so a call through whichever base
// declares them ends at the same m_Active and m_Enabled. A type with its own version of one of
// them writes the functions out instead, as TextButtonItem does; using both would define a
// function twice.
#define MENU_FORWARD_FLAGS                                                   \
  int IsActive() override { return MenuItemBaseClass::IsActive(); }          \
  int SetActive(int flag) override { return MenuItemBaseClass::SetActive(flag); } \
  int IsEnabled() override { return MenuItemBaseClass::IsEnabled(); }        \
  int SetEnabled(int flag) override { return MenuItemBaseClass::SetEnabled(flag); }

// INACTIVE: holds an id, nothing else.
class InactiveItem final : public MenuItemBaseClass {};

class HotSpotItem final : public MenuItemBaseClass,
                          public SelectableItemBaseClass,
                          public ItemDestinationClass,
                          public HotSpotItemClass {
 public:
  // Neither ButtonLook nor MenuItemText has a destructor, so the text in m_Look needs an explicit
  // release here. The Help, Info and DisabledInfo texts are released by SelectableItemBaseClass.
  ~HotSpotItem() override;
  void Read(IniFileClass* ini, const char* section);
  // The base version answers null for every kind, so a type must override it to be reached by its
  // own interface. With several bases each can lie at its own address, so the void pointer must be
  // made from the very base that the caller will cast it back to.
  int GetInterface(int kind, void** out) override;
  MENU_FORWARD_FLAGS
  const char* GetDestinationMenu() override { return m_Destination.empty() ? nullptr : m_Destination.c_str(); }
  int IsMouseOver() override;
  void Update(int ms) override;

 private:
  // COUNT comes last and is 5, the size of the array below; a new state goes in front of it.
  enum { NORMAL, OVER, DOWN, SELECTED, DISABLED, COUNT };
  DspAnimationClass* m_Animations[COUNT] = {};
  // Empty stands for no destination, which GetDestinationMenu answers with null. Otherwise it
  // gives a pointer into this string, which holds only while the item lives and the string is
  // unchanged.
  std::string m_Destination;
  int m_UseHotSpotImage = 0;
  ButtonLook m_Look;
};

class TextButtonItem final : public MenuItemBaseClass,
                             public SelectableItemBaseClass,
                             public ItemDestinationClass,
                             public TextButtonItemClass {
 public:
  // Release of the item base is delete this, and its virtual destructor leads here; an item given
  // up that way must come from new and must not be used afterwards.
  ~TextButtonItem() override;
  void Read(IniFileClass* ini, const char* section);
  int GetInterface(int kind, void** out) override;
  int IsActive() override { return MenuItemBaseClass::IsActive(); }
  int SetActive(int flag) override;
  int IsEnabled() override { return MenuItemBaseClass::IsEnabled(); }
  int SetEnabled(int flag) override { return MenuItemBaseClass::SetEnabled(flag); }
  const char* GetDestinationMenu() override { return m_Destination.empty() ? nullptr : m_Destination.c_str(); }
  void Update(int ms) override;
  void Refresh() override;
  // Moves the text to x, y (display pixels) and takes its new rectangle (the boxes).
  void PlaceText(int x, int y);
  void GetTextSize(int* width, int* height);

 private:
  // IsMouseOver is not overridden in this type and tests m_Rect, so the rectangle has to follow
  // when the text moves or changes size; otherwise the button would react at its old place.
  void TakeRectangle();
  std::string m_Destination;
  ButtonLook m_Look;
  DspSurfaceClass* m_Background = nullptr;
  int m_Spacing = 1;
  int m_OriginX = 0, m_OriginY = 0;
};

class StaticTextItem final : public MenuItemBaseClass, public StaticTextItemClass {
 public:
  ~StaticTextItem() override { m_Text.Release(); }
  void Read(IniFileClass* ini, const char* section);
  int GetInterface(int kind, void** out) override;
  // Conceal stores this answer and later passes it to SetActive, so the two must mean the same
  // thing by active.
  int IsActive() override;
  int SetActive(int flag) override;
  void SetText(const char* text) override;
  void Refresh() override;

 private:
  MenuItemText m_Text;
};

class ImageItem final : public MenuItemBaseClass, public ImageItemClass {
 public:
  ~ImageItem() override;
  void Read(IniFileClass* ini, const char* section);
  int GetInterface(int kind, void** out) override;
  int IsActive() override;
  int SetActive(int flag) override;
  void SetPosition(int x, int y) override;
  void GetPosition(int* x, int* y) override;
  void SetSourceRect(int x, int y, int width, int height) override;
  void SetImage(const char* file) override;
  void SetDisabledImage(const char* file) override;
  // Gives the item's own pointer and no copy; it is null while there is no image, and m_Disabled
  // cannot be reached this way.
  DspSurfaceClass* GetSurface() override { return m_Image; }

 private:
  DspSurfaceClass* Scaled(DspSurfaceClass* source);
  void Place();
  DspSurfaceClass* m_Image = nullptr;
  DspSurfaceClass* m_Disabled = nullptr;
  int m_ScaleToFit = 0;
  int m_X = 0, m_Y = 0, m_Width = 0, m_Height = 0;
  KeshRect m_Source{0, 0, 0, 0};
  char m_File[KESH_MAX_PATH] = {};
};

class AnimationItem final : public MenuItemBaseClass, public AnimationItemClass {
 public:
  ~AnimationItem() override;
  void Read(IniFileClass* ini, const char* section);
  int GetInterface(int kind, void** out) override;
  MENU_FORWARD_FLAGS
  void SetPosition(int x, int y) override;
  void SetFrame(int frame) override;
  // MenuItemBaseClass::Update just clears m_Redraw, so an override that calls it has to look at
  // m_Redraw first; afterwards the request is gone.
  void Update(int ms) override;
  int IsPlaying() const { return m_Playing; }

 private:
  int Draw(int below);
  DspAnimationClass* m_Animation = nullptr;
  DspAnimationClass* m_DisabledAnimation = nullptr;
  int m_StartTime = 0, m_StopTime = -1, m_RepeatInterval = 0, m_Randomness = 0;
  int m_Elapsed = 0, m_Due = 0, m_Playing = 0;
};

class AmbientNoiseItem final : public MenuItemBaseClass, public AmbientNoiseItemClass {
 public:
  ~AmbientNoiseItem() override;
  void Read(IniFileClass* ini, const char* section);
  int GetInterface(int kind, void** out) override;
  MENU_FORWARD_FLAGS
  void Update(int ms) override;

 private:
  int NextDelay();
  std::vector<int> m_Sounds;
  int m_RepeatInterval = 0, m_Randomness = 0, m_StartTime = 0;
  std::string m_BackgroundLoop;
  int m_LoopPending = 0;
  // Conceal calls Update with 0 ms, so the number of calls is no measure of time; only the ms
  // passed in can be.
  int m_Timer = 0, m_Due = 0;
  int m_Channel = -1;
};

// The one item here with a whole screen behind it. It overrides flags, suspending, concealing,
// restoring and input itself, so a change to these in MenuItemBaseClass or SelectableItemBaseClass
// reaches it only as far as its own versions call them.
class SubMenuItem final : public MenuItemBaseClass, public SelectableItemBaseClass, public SubMenuItemClass {
 public:
  ~SubMenuItem() override;
  int Read(IniFileClass* ini, const char* section);
  int GetInterface(int kind, void** out) override;
  int IsActive() override;
  int SetActive(int flag) override;
  int IsEnabled() override;
  int SetEnabled(int flag) override;
  void Suspend() override;
  void Resume() override;
  void Update(int ms) override;
  void Restore() override;
  void Conceal(int flag) override;
  int HasInputFocus() override;
  int IsMouseOver() override;
  int InputEvent(const DeviceEventClass* event) override;
  int GetMouseItem() override;
  int GetActivatedItem() override;
  int GetFocusItem() override;
  void SelectItem(int id) override;
  int GetItemInterface(int id, int kind, void** out) override;

 private:
  MenuScreenClass* m_Screen = nullptr;
};

class EditFieldItem final : public MenuItemBaseClass, public SelectableItemBaseClass, public EditFieldItemClass {
 public:
  ~EditFieldItem() override;
  // 0 when the field cannot be made at all.
  int Read(IniFileClass* ini, const char* section);
  int GetInterface(int kind, void** out) override;
  MENU_FORWARD_FLAGS
  int HasInputFocus() override { return m_Selected; }
  void Update(int ms) override;
  void Restore() override { m_RedrawCountdown = 3; }
  void BackgroundChanged() override { m_Redraw = 1; }
  // Raised as well: a box made after the field would cover it.
  void Refresh() override;
  int InputEvent(const DeviceEventClass* event) override;
  int IsTabSelectable() override { return m_TabSelectable; }
  void SetMouseOver(int flag) override;
  // A press is handled as selecting: m_MouseDown stays as it was, and HasInputFocus follows
  // m_Selected. A flag of 0 is passed on as well, so it reaches SetSelected as a request to
  // deselect.
  void SetMouseDown(int flag) override { SetSelected(flag); }
  // ClearFrameStates sets m_Selected to 0 directly and not through this function, so a field that
  // called it in each Update would lose the focus without any of the work done here.
  void SetSelected(int flag) override;
  void Clear() override;
  void SetText(const char* text) override;
  void GetText(char* buffer, int length) override;

  int GetCursor() const { return m_Cursor; }
  int GetAnchor() const { return m_Anchor; }
  int GetLimit() const { return m_Limit; }
  int IsInsertMode() const { return m_InsertMode; }
  int GetFirstVisible() const { return m_FirstVisible; }
  // A password field paints one '*' for each character; the field still holds the text.
  void SetPassword(int flag);
  int IsPassword() const { return m_Password; }

 private:
  int HandleKeyPress(const DeviceEventClass* event);
  int Accept(bool tab);
  void Layout(bool resetAnchor);
  void DeleteSelection();
  void InsertText(const char* typed);
  int NearestBoundary(int mouseX);
  int TextX() const;
  void Redraw();
  // What is painted and measured: the text, or its mask.
  const char* Shown();

  // Room for 255 characters and the terminator. It holds the real text even in a password field,
  // so what is painted or measured must come from Shown and not from here.
  char m_Text[256] = {};
  // Shown returns a plain pointer, so the mask needs storage that outlives the call; the pointer
  // holds until the mask changes. For abc the mask is three stars.
  std::string m_Mask;
  int m_Password = 0;
  char m_Saved[256] = {};
  int m_Limit = 257;
  std::string m_Before, m_Selection, m_After;
  // The text's left edge has no entry, and an empty text has none at all. Characters 8, 6 and 8
  // pixels wide would end at 8, 14 and 22 from that edge; for a password the widths are those of
  // the stars.
  std::vector<int> m_Positions;  // x after each character
  int m_Length = 0, m_Cursor = 0, m_Anchor = 0, m_FirstVisible = 0, m_Inset = 1;
  DspTextStyle m_Style{};
  DspColour m_Normal{}, m_SelectedColour{}, m_MouseOverColour{}, m_InvertedColour{}, m_DisabledColour{},
      m_CursorColour{};
  DspFillStyle m_Fill{};
  int m_HasBackground = 0;
  DspSurfaceClass* m_Surface = nullptr;
  DspSurfaceClass* m_RestoreCopy = nullptr;
  int m_CursorVisible = 1, m_CursorX = 0, m_FlashTimer = 0, m_FlashRate = 400, m_CursorLine = 2;
  int m_InsertMode = 1;
  int m_Repeating = 0, m_RepeatTimer = 0, m_RepeatDelay = 500, m_RepeatRate = 75;
  DeviceEventClass m_RepeatEvent{};
  int m_Dragging = 0, m_DragTimer = 0, m_ScrollRate = 20;
  int m_NumberOnly = 0, m_TabSelectable = 0;
  int m_OriginX = 0, m_OriginY = 0;
  int m_TextHeight = 0;
};

class ListFieldItem final : public MenuItemBaseClass, public SelectableItemBaseClass, public ListFieldItemClass {
 public:
  ~ListFieldItem() override;
  int Read(IniFileClass* ini, const char* section);
  int GetInterface(int kind, void** out) override;
  MENU_FORWARD_FLAGS
  int HasInputFocus() override { return m_Selected; }
  void Update(int ms) override;
  void Restore() override { m_RedrawCountdown = 3; }
  void Refresh() override { m_Redraw = 1; }
  int IsMouseOver() override;
  int InputEvent(const DeviceEventClass* event) override;
  int IsTabSelectable() override { return m_TabSelectable; }
  void SetMousePosition(int x, int y) override;
  void SetSelected(int flag) override;
  void Clear() override;
  int GetCount() override { return int(m_Strings.size()); }
  void AddString(const char* text) override;
  void InsertString(const char* text, int index) override;
  int FindString(const char* text, int start, int caseSensitive) override;
  void RemoveString(int index) override;
  void SetSelection(int index) override;
  int GetSelection() override { return m_SelectedIndex; }
  int GetSelectedText(char* buffer, int length) override;

  // Open, focused and selected are one state: this, HasInputFocus and IsSelected all read
  // m_Selected, so there is no second flag to keep in step. Code that writes m_Selected directly
  // also changes the answer here.
  int IsOpen() const { return m_Selected; }
  int GetHoverRow() const { return m_Hover; }
  const ScrollBarClass& GetScrollBar() const { return m_Bar; }

 private:
  void Open();
  void Close();
  int Accept(bool tab);
  int PartUnderMouse();
  void Redraw();
  void DrawDropDown();

  std::vector<std::string> m_Strings;
  // -1 lies outside the indices 0 to GetCount() - 1 and means no selection. Inserting or removing
  // in front of an index changes the string it refers to: with 2 selected, removing string 0 moves
  // the selected string to 1.
  int m_SelectedIndex = -1;
  int m_Hover = -1;
  int m_DropDownSize = 5;
  int m_Rows = 0;
  DspSurfaceClass* m_Surface = nullptr;
  DspSurfaceClass* m_RestoreCopy = nullptr;
  DspSurfaceClass* m_DropDown = nullptr;
  DspSurfaceClass* m_DropDownRestore = nullptr;
  DspAnimationClass* m_Arrow = nullptr;
  DspTextStyle m_Style{};
  DspColour m_Normal{}, m_SelectedColour{}, m_MouseOverColour{}, m_InvertedColour{}, m_DisabledColour{};
  DspFillStyle m_Fill{}, m_DropFill{};
  DspColour m_ClearColour{};
  int m_BarWidth = 16, m_SeparatorWidth = 0;
  DspColour m_SeparatorColour{};
  int m_Inset = 1, m_RowHeight = 16;
  ScrollBarClass m_Bar;
  // PartUnderMouse can therefore not use 0 as the number of a real part.
  int m_Held = 0;  // the part a press is held on; 0 none
  int m_PressedWhileOpen = 0;
  int m_TabSelectable = 0;
  int m_OriginX = 0, m_OriginY = 0;
  int m_ArrowWidth = 0;
};

class SliderItem final : public MenuItemBaseClass, public SelectableItemBaseClass, public SliderItemClass {
 public:
  ~SliderItem() override;
  int Read(IniFileClass* ini, const char* section);
  int GetInterface(int kind, void** out) override;
  MENU_FORWARD_FLAGS
  int HasInputFocus() override { return m_Selected; }
  void Update(int ms) override;
  int IsMouseOver() override;
  int InputEvent(const DeviceEventClass* event) override;
  void SetSelected(int flag) override { m_Selected = flag; }
  void SetRange(int minimum, int maximum) override;
  void SetStops(int count) override;
  int GetValue() override;
  void SetValue(int value) override;

  int GetKnobPosition() const { return m_Position; }
  int GetLeftLimit() const { return m_Left; }
  int GetRightLimit() const { return m_Right; }

 private:
  int MoveToStop(int wanted) const;
  DspSurfaceClass* m_Track = nullptr;
  DspSurfaceClass* m_FillImage = nullptr;
  // The order is not that of HotSpotItem's states: disabled is 1 here and 4 there, so the two must
  // not be indexed alike.
  DspSurfaceClass* m_Knobs[4] = {};  // normal, disabled, over, down
  int m_Min = 0, m_Max = 100;
  int m_Left = 0, m_Right = 0, m_Position = 0, m_HalfKnob = 0;
  // The defaults fit together: 11 stops leave 10 gaps, and 0 to 100 in 10 gaps is 10.0. Gaps need
  // not be whole, hence the float: 4 stops over 100 give 33.33. One stop leaves no gap to divide
  // by.
  float m_Step = 10.0f;
  int m_Stops = 11;
  int m_KnobY = 0;
  int m_OriginX = 0, m_OriginY = 0;
  int m_Built = 0;
  int m_WasDragging = 0;
};

class TextAreaItem final : public MenuItemBaseClass, public SelectableItemBaseClass, public TextAreaItemClass {
 public:
  ~TextAreaItem() override;
  int Read(IniFileClass* ini, const char* section);
  int GetInterface(int kind, void** out) override;
  // MENU_FORWARD_FLAGS is not used, as this type forwards the active pair alone; IsEnabled and
  // SetEnabled are inherited from MenuItemBaseClass.
  int IsActive() override { return MenuItemBaseClass::IsActive(); }
  int SetActive(int flag) override { return MenuItemBaseClass::SetActive(flag); }
  void Update(int ms) override;
  void Restore() override { m_RedrawCountdown = 3; }
  void BackgroundChanged() override;
  void SetMousePosition(int x, int y) override;
  int InputEvent(const DeviceEventClass* event) override;
  // The area drops these requests, so m_ShowHelp and m_ShowInfo are not set through them.
  // ShowDisabledInfo is not overridden and still sets its flag.
  void ShowHelp(int) override {}
  void ShowInfo(int) override {}
  void PlaySelectionSound() override {}
  int GetVisibleLines() override { return m_VisibleLines; }
  int GetLineHeight() override { return m_LineHeight; }
  void GetCursor(int* xy) override;
  void SetCursor(int x, int y) override;
  void GetSize(int* width, int* height) override;
  void Clear() override;
  void SetClearBeforeDraw(int flag) override { m_ClearBeforeDraw = flag; }
  // The colour comes packed while the lines store a DspColour; menuColour converts between the two
  // forms, and 0x00FF8000 becomes red 255, green 128, blue 0.
  int AddColorText(const char* text, int flags, uint32_t colour) override;
  int AddText(const char* text, int flags) override;
  int AddTextAt(const char* text, int x, int y, int flags) override;
  int CountTextLines(const char* text, int flags) override;
  int NewLine() override;
  void LoadTextFile(const char* file) override;
  void SetScrollPosition(int line) override;

  // Each line owns its text and carries its own place, alignment and colour, so it can be painted
  // again without the caller's string or the area's present settings.
  struct Line {
    std::string text;
    int x, y, alignment;
    DspColour colour;
  };
  const std::vector<Line>& GetLines() const { return m_Lines; }
  int GetLowestY() const { return m_LowestY; }
  const ScrollBarClass& GetScrollBar() const { return m_Bar; }

 private:
  int Add(const char* text, int x, int y, int flags, DspColour colour);
  int AddPiece(const std::string& piece, int x, int flags, DspColour colour);
  void Redraw();
  void UpdateScrollBar();

  DspSurfaceClass* m_Surface = nullptr;
  DspSurfaceClass* m_BackgroundCopy = nullptr;
  DspSurfaceClass* m_ScrollSurface = nullptr;
  DspTextStyle m_Style{};
  DspFillStyle m_Fill{};
  int m_HasBackground = 0;
  int m_Inset = 0, m_LineHeight = 16, m_VisibleLines = 1;
  int m_CursorX = 0, m_CursorY = 0, m_LowestY = 0;
  std::vector<Line> m_Lines;
  size_t m_PoolUsed = 0;
  int m_Counting = 0;
  int m_ClearBeforeDraw = 1;
  int m_LastTop = -1;
  ScrollBarClass m_Bar;
  int m_BarWidth = 16;
  int m_OriginX = 0, m_OriginY = 0;
};

class TextListItem final : public MenuItemBaseClass, public SelectableItemBaseClass, public TextListItemClass {
 public:
  ~TextListItem() override;
  int Read(IniFileClass* ini, const char* section);
  int GetInterface(int kind, void** out) override;
  MENU_FORWARD_FLAGS
  void Update(int ms) override;
  void Restore() override { m_RedrawCountdown = 3; }
  void SetMousePosition(int x, int y) override;
  int InputEvent(const DeviceEventClass* event) override;
  void Clear() override;
  void SetCell(int row, int column, const char* text, int alignment, int selectable) override;
  void ReplaceCell(int row, int column, const char* text, int alignment, int selectable) override;
  void SetSelection(int row) override;
  int GetSelection() override { return m_SelectedRow; }
  int GetSelectedCellText(int column, char* buffer, int length) override;
  int GetHoverRow() override { return m_HoverRow; }
  // Without rows the answer is -1 and not the bar's own value, so an empty list can be told from
  // one that stands at row 0.
  int GetTopRow() override { return m_Rows.empty() ? -1 : m_Bar.GetTopRow(); }
  void SetTopRow(int row) override;

  int GetRowCount() const { return int(m_Rows.size()); }
  int GetVisibleRows() const { return m_VisibleRows; }
  const ScrollBarClass& GetScrollBar() const { return m_Bar; }

 private:
  struct Cell {
    std::string text;
    int alignment = 0;
    int selectable = 0;
  };
  struct Row {
    std::vector<Cell> cells;
    // The flag is kept for each cell while selection goes by row, so this makes one answer out of
    // the row's cells.
    bool Selectable() const;
  };
  int Put(int row, int column, const char* text, int alignment, int selectable, bool append);
  int RowUnderMouse();
  void Redraw();

  DspSurfaceClass* m_Surface = nullptr;
  DspSurfaceClass* m_ScrollSurface = nullptr;
  DspTextStyle m_Style{};
  DspColour m_Normal{}, m_SelectedColour{}, m_MouseOverColour{}, m_MouseDownColour{}, m_DisabledColour{};
  std::vector<int> m_Columns;
  std::vector<Row> m_Rows;
  size_t m_PoolUsed = 0;
  int m_Spacing = 0, m_RowHeight = 16, m_VisibleRows = 1;
  // Row 0 is a real row, so -1 stands for none. These are indices, so they mean nothing once the
  // rows they were taken from are gone.
  int m_HoverRow = -1, m_PressedRow = -1, m_SelectedRow = -1;
  int m_LeftSeen = 0;
  ScrollBarClass m_Bar;
  int m_BarWidth = 16;
  int m_OriginX = 0, m_OriginY = 0;
};
