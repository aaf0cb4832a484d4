// MenuScreenClass: one menu screen built from its definition section: background, mouse
// cursor, hot-spot map, items and the screen module. Each frame it finds the item under the
// mouse, drives focus, help and info texts, updates the items and the module, and it routes
// the input events.
#pragma once
#include <string>
#include <vector>

#include "HotSpotMap.h"
#include "MenuContext.h"
#include "interfaces/menuitems.h"
#include "interfaces/mnu.h"

class IniFileClass;

enum MenuType : int { NORMAL_MENU = 0, POPUP_MENU = 1, PULLDOWN_MENU = 2, SUB_MENU = 3 };

// Item ids run from 1 to this; reading stops at the key of the next number.
constexpr int kMenuMaxItemId = 255;

class MenuScreenClass {
 public:
  // Reads the definition; a screen comes back even when reading stopped early (then it is
  // empty). firstIni is the first place to look for the section.
  static MenuScreenClass* Load(const char* name, IniFileClass* firstIni, bool subMenu);
  ~MenuScreenClass();

  void Update(int ms);
  // 1 when the event was taken.
  int InputEvent(const DeviceEventClass* event);
  void FocusNext();
  void Show(int flag);
  void Enable(int flag);
  void Suspend();
  void Resume();
  void Restore();
  // Only the top screen is drawn: a full screen opened over this one hides its background and
  // items (1) until it closes (0). Items keep their Active flags.
  void Conceal(int flag);
  int IsConcealed() const { return m_Concealed; }
  // 0 when the picture cannot be had.
  int SetBackground(const char* file);

  // Queries by item id (1..count); -1 for none.
  MenuItemClass* ItemById(int id);
  int IdOfIndex(int index) const;
  const char* DestinationOf(int id);
  int GetMouseItem() const { return IdOfIndex(m_MouseIndex); }
  int GetActivatedItem() const;
  int GetFocusItem() const { return IdOfIndex(m_SelectedIndex); }
  void SetFocusItem(int id);
  void SelectItem(int id);
  int GetItemInterface(int id, int kind, void** out);
  int HasInputFocus();

  IniFileClass* GetOwnedIni() const { return m_OwnsIni ? m_Ini : nullptr; }
  int GetType() const { return m_Type; }
  int GetRemember() const { return m_Remember; }
  int IsVisible() const { return m_Visible; }
  int IsEnabled() const { return m_Enabled; }
  const char* GetMusic() const { return m_Music.empty() ? nullptr : m_Music.c_str(); }
  void SetMusic(const char* file) { m_Music = file ? file : ""; }
  DspAnimationClass* GetCursor() const { return m_Cursor; }
  ScreenHandlerClass* GetHandler() const { return m_Handler; }
  KeshRect GetRect() const { return {m_X, m_Y, m_X + m_Width, m_Y + m_Height}; }
  int GetItemCount() const { return int(m_Items.size()); }
  const HotSpotMapClass& GetHotSpots() const { return m_HotSpots; }

 private:
  MenuScreenClass() = default;
  bool FindSection(const char* name, IniFileClass* firstIni);
  void Read(const char* name, IniFileClass* firstIni, bool subMenu);
  bool ReadBackground(const char* section);
  void ReadItems(const char* section);
  MenuItemClass* CreateItem(const char* section, const char* type, bool* known);
  void LoadModule(const char* section);
  void Unload();
  void ResetFocus();
  SelectableItemClass* Selectable(int index);
  MenuItemClass* ItemAt(int index) const {
    return index >= 0 && index < int(m_Items.size()) ? m_Items[size_t(index)] : nullptr;
  }
  void MouseRelative(int* x, int* y) const;

  std::string m_Name;
  int m_Visible = 0, m_Enabled = 0;
  int m_Concealed = 0;
  int m_Type = NORMAL_MENU;
  int m_Remember = 0;
  int m_X = 0, m_Y = 0, m_Width = 0, m_Height = 0;
  int m_ModuleInitPending = 0;
  int m_Updated = 0;  // the first update shows the cursor
  int m_MouseIndex = -1;
  MenuItemClass* m_FocusItem = nullptr;
  int m_FocusIndex = -1;
  int m_SelectedIndex = -1;
  int m_PressedIndex = -1;
  int m_LastPressedIndex = -1;
  // A press the updates have not seen yet: a fast click's release can come before the next
  // frame, and the item must still get its mouse-down (an edit field starts editing on it).
  int m_UnseenPressIndex = -1;
  MenuItemClass* m_AlwaysFocus = nullptr;
  int m_OwnsIni = 0;
  IniFileClass* m_Ini = nullptr;
  DspSurfaceClass* m_Background = nullptr;
  void* m_Module = nullptr;
  ExitMenuCodeProc m_ExitModule = nullptr;
  InitMenuCodeProc m_InitModule = nullptr;
  ScreenHandlerClass* m_Handler = nullptr;
  DspAnimationClass* m_Cursor = nullptr;
  HotSpotMapClass m_HotSpots;
  std::string m_Music;
  int m_IdCount = 0;
  int m_IdMap[kMenuMaxItemId + 1];
  std::vector<MenuItemClass*> m_Items;
  // The screen's own text table, loaded while the definition is read.
  char m_TextFile[KESH_MAX_PATH] = {};
};

// Loads a screen module from the system folder: a plain file name only, bare (".so" added)
// or ending in ".dll" (loaded as ".so"). Null, logged, for any other name or a failed load.
void* menuLoadScreenModule(const char* name, const char* screen);
