/*
 * Builds one menu screen from its definition section and runs it frame by frame until it is
 * unloaded. Load finds the section, then reads background, items, cursor and module in an order
 * where each step relies on the one before. Update finds the item under the mouse and moves the
 * focus there; InputEvent then turns presses and releases into selections using the indexes Update
 * left behind. Items go by two numbers, the id from the key (from 1) and the index in m_Items
 * (from 0), and m_IdMap joins them. SubMenuItem wraps a whole screen as an item of another, so
 * most calls pass straight through to the embedded screen.
 */
#include "MenuScreen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "IniFile.h"
#include "IniValues.h"
#include "MenuItems.h"
#include "MenuManager.h"
#include "Os.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"

namespace {

constexpr int kIniBuffer = 61440;
constexpr size_t kMaxItems = 65535;
// Embedded screens being read, outermost first. A definition that embeds itself, or two that
// embed each other, would otherwise nest until the stack runs out.
constexpr int kMaxSubMenuDepth = 8;
// Pointers, not copies: each name lies in the item section buffer of the ReadItems call that is
// still running below it, so an entry is valid only until that nested read returns.
const char* g_SubMenusBeingRead[kMaxSubMenuDepth];
int g_SubMenuDepth = 0;

// The display offsets and the text-table note of the screen being read, put back when its
// reading ends (a SUBMENU item reads a screen inside another).
struct ReadingState {
  // The initialisers take the snapshot when the object is created and the destructor writes it
  // back, so every return path of Read restores the outer screen's values.
  int originX = g_Menu.originX, originY = g_Menu.originY;
  const char* textFile = g_Menu.screenTextFile;
  int textLoaded = g_Menu.screenTextLoaded;
  ~ReadingState() {
    g_Menu.originX = originX;
    g_Menu.originY = originY;
    g_Menu.screenTextFile = textFile;
    g_Menu.screenTextLoaded = textLoaded;
  }
};

// A missing or unknown word counts as NORMAL_MENU, the type that must have a background image.
int menuTypeOf(const char* word) {
  if (strEqual(word, "POPUP_MENU", 0)) return POPUP_MENU;
  if (strEqual(word, "PULLDOWN_MENU", 0)) return PULLDOWN_MENU;
  if (strEqual(word, "SUB_MENU", 0)) return SUB_MENU;
  return NORMAL_MENU;
}

}  // namespace

// ---- screen modules --------------------------------------------------------------------------

void* menuLoadScreenModule(const char* name, const char* screen) {
  if (strIsEmpty(name)) return nullptr;
  // A screen definition may only name a module of the system folder: no folder, no way out
  // of it, no drive.
  if (strchr(name, '\\') || strchr(name, '/') || strchr(name, ':') || strstr(name, "..")) {
    shellPrintf("...screen module %s refused: only a file of the system folder may be named", name);
    return nullptr;
  }
  std::string file = name;
  char extension[KESH_MAX_PATH];
  pathGetExtension(name, extension, sizeof extension);
  // A bare "game" becomes "game.so" here; a name that already has an extension goes on as written.
  if (!extension[0]) file += ".so";
  // Without a system directory the bare file name goes to the loader.
  const char* system = g_Shell.dll ? g_Shell.dll->dllGetDirectory() : nullptr;
  std::string path = system && *system ? std::string(system) + "\\" + file : file;
  std::string error;
  void* module = os::osLoadModule(path.c_str(), &error);
  if (!module) {
    // The screen still opens; its buttons do nothing without the module, so say which file
    // was looked for.
    std::string native;
    // The native path serves only the log line; when it cannot be worked out, the path that was
    // tried is printed.
    if (!os::osNativePath(os::osModuleFileName(path.c_str()).c_str(), &native)) native = path;
    shellPrintf("...screen %s runs without its module: unable to load %s (%s)", screen ? screen : "", native.c_str(),
                error.c_str());
  }
  return module;
}

// ---- loading ----------------------------------------------------------------------------------

MenuScreenClass* MenuScreenClass::Load(const char* name, IniFileClass* firstIni, bool subMenu) {
  auto* screen = new MenuScreenClass;
  // The array has no initialiser in the class. The value -1 makes ItemAt answer null, so an id
  // that was never read finds no item.
  std::fill(std::begin(screen->m_IdMap), std::end(screen->m_IdMap), -1);
  screen->m_Name = name ? name : "";
  screen->Read(screen->m_Name.c_str(), firstIni, subMenu);
  // Only a full screen that got both its background and its cursor sets up the mouse; an embedded
  // or popup screen leaves the range alone. The range is inclusive: a width of 640 gives 0 to 639.
  if (!subMenu && screen->m_Type == NORMAL_MENU && screen->m_Background && screen->m_Cursor && g_Menu.inp) {
    g_Menu.inp->inpActivate(1);
    // The hot spot reaches every pixel, and the pointer moves as the desktop's does: a range
    // short by the cursor's size would leave the last pixels out and scale the motion down.
    KeshRect range{0, 0, screen->m_Width - 1, screen->m_Height - 1};
    g_Menu.inp->inpSetMouseRange(&range);
  }
  screen->m_Visible = screen->m_Enabled = 1;
  // The module's init is put off to the first Update, when the screen has been read completely.
  screen->m_ModuleInitPending = screen->m_Module != nullptr;
  return screen;
}

// Tries the given ini, then the manager's, then a file named like the section itself. Only the
// last one is created here, so only then is m_OwnsIni set and the ini deleted in Unload; the other
// two are borrowed.
bool MenuScreenClass::FindSection(const char* name, IniFileClass* firstIni) {
  if (firstIni && firstIni->SectionExists(name)) {
    m_Ini = firstIni;
    return true;
  }
  shellPrintf("...menu section [%s] not found...", name);
  shellPrintf("...attempting to open current .ini file...");
  IniFileClass* current = g_Menu.manager ? g_Menu.manager->mnuGetScreenIniFile(1) : nullptr;
  if (current && current->SectionExists(name)) {
    m_Ini = current;
    return true;
  }
  shellPrintf("...attempting to open %s file...", name);
  auto* own = new IniFileClass(name, 0, 0, kIniBuffer);
  if (own->SectionExists(name)) {
    m_Ini = own;
    m_OwnsIni = 1;
    return true;
  }
  delete own;
  shellPrintf("...unable to find menu section [%s]!", name);
  return false;
}

void MenuScreenClass::Read(const char* name, IniFileClass* firstIni, bool subMenu) {
  shellPrintf("Loading Menu Surface %s...", name);
  ReadingState saved;  // also after a failure
  if (strIsEmpty(name) || !FindSection(name, firstIni)) return;
  IniFileClass* ini = m_Ini;
  char word[64];
  ini->GetString(name, "MenuType", "", word, sizeof word);
  // For an embedded screen the caller's flag wins over whatever MenuType says, because the type
  // later decides how the background is loaded and released.
  m_Type = subMenu ? SUB_MENU : menuTypeOf(word);
  // The background comes first because it sets m_X and m_Y, which the items need as offsets. When
  // it fails, reading ends with no items, cursor or module.
  if (!ReadBackground(name)) return;
  g_Menu.originX = m_X;
  g_Menu.originY = m_Y;
  char file[KESH_MAX_PATH];
  ini->GetString(name, "HotSpotImage", "", file, sizeof file);
  if (file[0]) m_HotSpots.Load(file);
  // The screen's own table; one that was loaded already is used as well, and its count given
  // back once (a second load only raises the count).
  int textLoadedHere = 0;
  // An embedded screen skips this block, so its items go on using the text table noted by the
  // screen around it.
  if (!subMenu) {
    ini->GetString(name, "TextFilename", "", m_TextFile, sizeof m_TextFile);
    g_Menu.screenTextLoaded = 0;
    g_Menu.screenTextFile = m_TextFile;
    if (g_Menu.txt && m_TextFile[0]) {
      g_Menu.txt->txtLoadTextFile(m_TextFile);
      // Whether the table is there is judged by its first text, which also covers a table that was
      // loaded earlier.
      textLoadedHere = g_Menu.txt->txtGetTextByIndex(m_TextFile, 0) != nullptr;
      g_Menu.screenTextLoaded = textLoadedHere;
    }
  }
  ReadItems(name);
  // The definition counts from 1 and the index from 0: 3 becomes 2, and a missing key gives 0 - 1
  // = -1, no selection.
  m_SelectedIndex = ini->GetInt(name, "DefaultSelection", 0) - 1;
  if (!subMenu) {
    ini->GetString(name, "MouseAnimation", "", file, sizeof file);
    // The cursor is placed at the mouse by the screen, not by the reading offsets.
    m_Cursor = menuCreateAnimation(ini, file, false);
    if (m_Cursor) m_Cursor->Show(0);
    LoadModule(name);
    char* music = iniGetStringDup(ini, name, "BackgroundMusic", 0);
    if (music) {
      m_Music = music;
      strFree(&music);
    }
    // Without the key, a full screen is remembered and a popup or pulldown is not.
    m_Remember = ini->GetBool(name, "RememberMenu", m_Type == NORMAL_MENU ? 1 : 0);
  }
  int always = ini->GetInt(name, "AlwaysFocusItem", -1);
  // This number is taken as an index from 0; the default -1, or a number past the last item, gives
  // null and switches the feature off.
  m_AlwaysFocus = ItemAt(always);
  if (textLoadedHere) g_Menu.txt->txtUnloadTextFile(m_TextFile);
}

// False stops the reading of the screen. A full screen must have its picture; the other types may
// go without one, but a picture they name and cannot load is a failure too.
bool MenuScreenClass::ReadBackground(const char* section) {
  IniFileClass* ini = m_Ini;
  DSPInterface* dsp = g_Menu.dsp;
  char file[KESH_MAX_PATH];
  if (m_Type != NORMAL_MENU) {
    auto position = iniGetIntPair(ini, section, "Position");
    m_X = position[0];
    m_Y = position[1];
    ini->GetString(section, "BackgroundImage", "", file, sizeof file);
    if (file[0]) {
      m_Background = dsp ? dsp->dspLoadImageSurface(file) : nullptr;
      if (!m_Background) return false;
      m_Background->GetSize(&m_Width, &m_Height);
      m_Background->SetPosition(m_X, m_Y);
    } else {
      // With no picture to measure, the size comes from the definition. It still matters without a
      // surface, since GetRect and the pulldown's outside test use it.
      m_Width = menuReadNonNegative(ini, section, "Width", 0);
      m_Height = menuReadNonNegative(ini, section, "Height", 0);
      if (ini->GetBool(section, "HasBackground", 0) && dsp) {
        m_Background = dsp->dspCreateSurface(m_Width, m_Height);
        if (m_Background) {
          DspFillStyle fill{};
          dsp->dspReadFillStyle(&fill, ini, section);
          m_Background->Fill(&fill);
          m_Background->SetTransparent(1);
          m_Background->SetPosition(m_X, m_Y);
        }
      }
    }
    return true;
  }
  m_X = m_Y = 0;
  file[0] = 0;
  const char* set = g_Menu.manager ? g_Menu.manager->GetMenuBackground() : "";
  // The background set through the manager is used only when the section asks for it, one is set
  // and its file exists; otherwise the section's own image is taken.
  if (ini->GetBool(section, "UseSetBackground", 0) && set[0] && g_Shell.fmg && g_Shell.fmg->fmgFileExists(set, 0))
    strCopy(file, set, sizeof file);
  else
    ini->GetString(section, "BackgroundImage", "", file, sizeof file);
  m_Background = dsp && file[0] ? dsp->dspLoadImage(file) : nullptr;
  if (!m_Background) return false;
  m_Background->GetSize(&m_Width, &m_Height);
  return true;
}

// Reading ends at the first missing key: with MenuItem001, 002 and 004 present, only the first two
// are read.
void MenuScreenClass::ReadItems(const char* section) {
  IniFileClass* ini = m_Ini;
  char key[32], itemSection[KESH_MAX_PATH], type[64];
  // Ids are the numbers of the keys, 1 to 255: the id map holds no more.
  for (int n = 1; n <= kMenuMaxItemId; ++n) {
    snprintf(key, sizeof key, "MenuItem%03d", n);
    if (!ini->KeyExists(section, key)) return;
    // The id is counted before its item exists, so ids stay tied to their keys when an item is
    // skipped. If MenuItem002 yields no item, id 2 maps to -1 and id 3 maps to index 1.
    m_IdCount = n;
    m_IdMap[n] = -1;
    ini->GetString(section, key, "", itemSection, sizeof itemSection);
    if (!ini->SectionExists(itemSection)) {
      shellPrintf("...unable to find menu item data %s!", itemSection);
      return;
    }
    ini->GetString(itemSection, "MenuItemType", "", type, sizeof type);
    // Tells two null results apart: an unknown type ends the reading, while a known type whose
    // item could not be made is merely skipped.
    bool known = false;
    MenuItemClass* item = menuCreateItem(type, ini, itemSection, &known);
    if (!known) {
      shellPrintf("...unknown menu item type %s of %s!", type, itemSection);
      return;
    }
    if (!item) continue;
    item->SetId(n);
    if (m_Items.size() >= kMaxItems) {
      item->Release();
      continue;
    }
    m_Items.push_back(item);
    m_IdMap[n] = int(m_Items.size()) - 1;
  }
  // Looks one key past the last, so that a definition with exactly 255 items is not reported as
  // too long.
  snprintf(key, sizeof key, "MenuItem%03d", kMenuMaxItemId + 1);
  if (ini->KeyExists(section, key))
    shellPrintf("...[%s] holds more than %d items; reading stops at %s", section, kMenuMaxItemId, key);
}

void MenuScreenClass::LoadModule(const char* section) {
  char file[KESH_MAX_PATH];
  m_Ini->GetString(section, "MenuCodeDLL", "", file, sizeof file);
  if (!file[0]) return;
  m_Module = menuLoadScreenModule(file, section);
  if (!m_Module) return;
  // Either symbol may be absent; both pointers are tested before they are called.
  m_InitModule = reinterpret_cast<InitMenuCodeProc>(os::osGetSymbol(m_Module, "InitMenuCode"));
  m_ExitModule = reinterpret_cast<ExitMenuCodeProc>(os::osGetSymbol(m_Module, "ExitMenuCode"));
}

MenuScreenClass::~MenuScreenClass() { Unload(); }

void MenuScreenClass::Unload() {
  if (m_OwnsIni) delete m_Ini;
  m_Ini = nullptr;
  m_OwnsIni = 0;
  m_Music.clear();
  if (m_Module) {
    // A module whose init never ran is not asked to exit.
    if (m_ExitModule && !m_ModuleInitPending) m_ExitModule();
    os::osFreeModule(m_Module);
    m_Module = nullptr;
    m_Handler = nullptr;
    m_InitModule = nullptr;
    m_ExitModule = nullptr;
  }
  menuReleaseAnimation(&m_Cursor);
  m_HotSpots.Free();
  for (MenuItemClass* item : m_Items) item->Release();
  m_Items.clear();
  // Both point into m_Items and own nothing, so they must not outlive the release of the items.
  m_FocusItem = nullptr;
  m_AlwaysFocus = nullptr;
  if (m_Background && g_Menu.dsp) {
    // The release has to match the load: full screens take a picture from dspLoadImage, the others
    // a surface.
    if (m_Type == NORMAL_MENU)
      g_Menu.dsp->dspReleaseImage(&m_Background);
    else
      g_Menu.dsp->dspReleaseSurface(&m_Background);
  }
  m_Background = nullptr;
}

// ---- states -------------------------------------------------------------------------------------

void MenuScreenClass::ResetFocus() {
  // Forgets any press in progress, so a button that went down before the state changed cannot
  // select an item afterwards.
  m_MouseIndex = m_SelectedIndex = m_PressedIndex = m_LastPressedIndex = m_UnseenPressIndex = -1;
  m_FocusItem = nullptr;
  m_FocusIndex = -1;
  if (m_Background && m_Visible && !m_Concealed) m_Background->Show(1);
  // The cursor's state is derived from the flags, so callers set m_Visible or m_Enabled before
  // they call ResetFocus.
  if (m_Cursor) m_Cursor->Show(m_Visible && m_Enabled && !m_Concealed);
}

void MenuScreenClass::Show(int flag) {
  m_Visible = flag != 0;
  ResetFocus();
  if (m_Background) m_Background->Show(m_Visible && !m_Concealed);
  for (MenuItemClass* item : m_Items) {
    item->SetActive(flag);
    // Zero milliseconds: the item takes up its new state without its time moving on.
    item->Update(0);
  }
}

void MenuScreenClass::Enable(int flag) {
  m_Enabled = flag != 0;
  ResetFocus();
  for (MenuItemClass* item : m_Items) {
    item->SetEnabled(flag);
    item->Update(0);
  }
}

// Unlike Enable(0), this calls each item's own Suspend, which lets an item remember its state for
// Resume, and it also tells the module's handler.
void MenuScreenClass::Suspend() {
  m_Enabled = 0;
  ResetFocus();
  for (MenuItemClass* item : m_Items) {
    item->Suspend();
    item->Update(0);
  }
  if (m_Handler) m_Handler->Activate(0);
}

void MenuScreenClass::Conceal(int flag) {
  // A repeated call with the same state is dropped, so the items see each change once.
  if ((flag != 0) == (m_Concealed != 0)) return;
  m_Concealed = flag != 0;
  for (MenuItemClass* item : m_Items)
    if (auto* base = dynamic_cast<MenuItemBaseClass*>(item)) base->Conceal(flag);
  if (m_Background) m_Background->Show(m_Visible && !m_Concealed);
  // Uncovering does not bring the cursor back here; ResetFocus shows it once the screen is also
  // visible and enabled.
  if (m_Cursor && m_Concealed) m_Cursor->Show(0);
}

void MenuScreenClass::Resume() {
  m_Enabled = 1;
  ResetFocus();
  for (MenuItemClass* item : m_Items) {
    item->Resume();
    item->Update(0);
  }
  if (m_Handler) m_Handler->Activate(1);
}

void MenuScreenClass::Restore() {
  for (MenuItemClass* item : m_Items) item->Restore();
}

// The old picture is released before the new one is loaded, so a failed load leaves the screen
// without a background. The items are told in both cases, and the screen keeps its size.
int MenuScreenClass::SetBackground(const char* file) {
  DSPInterface* dsp = g_Menu.dsp;
  if (!dsp || strIsEmpty(file)) return 0;
  if (m_Type == NORMAL_MENU) {
    if (m_Background) dsp->dspReleaseImage(&m_Background);
    m_Background = dsp->dspLoadImage(file);
  } else {
    if (m_Background) dsp->dspReleaseSurface(&m_Background);
    m_Background = dsp->dspLoadImageSurface(file);
    if (m_Background) {
      m_Background->SetPosition(m_X, m_Y);
      // A new surface must go behind the items that already stand on the screen.
      m_Background->SendToBack();
    }
  }
  for (MenuItemClass* item : m_Items) item->BackgroundChanged();
  return m_Background != nullptr;
}

// ---- queries -----------------------------------------------------------------------------------------

MenuItemClass* MenuScreenClass::ItemById(int id) {
  if (id < 1 || id > m_IdCount) return nullptr;
  return ItemAt(m_IdMap[id]);
}

int MenuScreenClass::IdOfIndex(int index) const {
  // Skipped ids hold -1 in the map, so without this test a search for "no item" would answer with
  // the first skipped id.
  if (index < 0) return -1;
  for (int id = 1; id <= m_IdCount; ++id)
    if (m_IdMap[id] == index) return id;
  return -1;
}

const char* MenuScreenClass::DestinationOf(int id) {
  MenuItemClass* item = ItemById(id);
  void* p = nullptr;
  if (!item || !item->GetInterface(MENU_KIND_DESTINATION, &p)) return nullptr;
  return static_cast<ItemDestinationClass*>(p)->GetDestinationMenu();
}

int MenuScreenClass::GetActivatedItem() const {
  // The item the button went down on, while the mouse is still over it: still known at the
  // release, when the pressed index is cleared already.
  if (m_LastPressedIndex < 0 || m_LastPressedIndex != m_MouseIndex) return -1;
  return IdOfIndex(m_LastPressedIndex);
}

SelectableItemClass* MenuScreenClass::Selectable(int index) {
  MenuItemClass* item = ItemAt(index);
  void* p = nullptr;
  if (!item || !item->GetInterface(MENU_KIND_SELECTABLE, &p)) return nullptr;
  // The cast must name the type that belongs to the kind asked for, since the pointer came through
  // void* and is not adjusted here.
  return static_cast<SelectableItemClass*>(p);
}

// Takes effect at once: the item is selected and becomes the focus. Setting the pressed index also
// gives FocusNext its starting point.
void MenuScreenClass::SetFocusItem(int id) {
  MenuItemClass* item = ItemById(id);
  if (!item) return;
  int index = m_IdMap[id];
  if (SelectableItemClass* s = Selectable(index)) s->SetSelected(1);
  m_FocusItem = item;
  m_FocusIndex = index;
  m_SelectedIndex = m_PressedIndex = index;
}

// Only records the choice, after deselecting an item that holds the input; a sticky item is marked
// selected by the next Update.
void MenuScreenClass::SelectItem(int id) {
  MenuItemClass* item = ItemById(id);
  if (!item) return;
  if (m_FocusItem && m_FocusItem->HasInputFocus())
    if (SelectableItemClass* s = Selectable(m_FocusIndex)) s->SetSelected(0);
  m_SelectedIndex = m_IdMap[id];
  m_PressedIndex = -1;
}

int MenuScreenClass::GetItemInterface(int id, int kind, void** out) {
  if (out) *out = nullptr;
  MenuItemClass* item = ItemById(id);
  return item ? item->GetInterface(kind, out) : 0;
}

int MenuScreenClass::HasInputFocus() { return m_FocusItem && m_FocusItem->HasInputFocus(); }

// Turns display pixels into pixels of this screen: the mouse at 150,80 over a screen at 100,50
// gives 50,30.
void MenuScreenClass::MouseRelative(int* x, int* y) const {
  *x = *y = 0;
  if (g_Menu.inp) g_Menu.inp->inpGetMousePosition(x, y);
  *x -= m_X;
  *y -= m_Y;
}

// ---- frame ---------------------------------------------------------------------------------------------

void MenuScreenClass::Update(int ms) {
  if (!m_Visible || !m_Enabled) return;
  if (m_ModuleInitPending || !m_Updated) {
    if (m_ModuleInitPending && m_InitModule) m_InitModule(g_Shell.ifm, &m_Handler);
    // Cleared even when the module has no InitMenuCode, which lets Unload call its exit function.
    m_ModuleInitPending = 0;
    m_Updated = 1;
    if (m_Cursor) {
      int x = 0, y = 0;
      if (g_Menu.inp) g_Menu.inp->inpGetMousePosition(&x, &y);
      // Placed before it is shown, so the cursor does not appear at an old position first.
      m_Cursor->SetPosition(x, y);
      m_Cursor->Show(1);
    }
  }
  if (m_Background && !m_Background->IsShown()) m_Background->Show(1);
  int mx = 0, my = 0;
  MouseRelative(&mx, &my);
  // While an item holds the input, such as an edit field, moving the mouse must not take the focus
  // away from it.
  bool tracking = !HasInputFocus();
  int rightDown = g_Menu.inp ? g_Menu.inp->inpIsMouseButtonDown(1) : 0;

  m_MouseIndex = -1;
  for (int i = 0; i < int(m_Items.size()); ++i) {
    MenuItemClass* item = m_Items[size_t(i)];
    if (item->IsActive() && item->IsEnabled()) {
      if (SelectableItemClass* s = Selectable(i)) {
        if (s->IsSticky() && i == m_SelectedIndex) s->SetSelected(1);
        s->SetMousePosition(mx, my);
        if (tracking) {
          if (rightDown) s->ShowHelp(1);
          // The first hit wins: where items overlap, the one read earlier gets the mouse.
          if (m_MouseIndex == -1 && s->IsMouseOver()) m_MouseIndex = i;
        }
      }
    }
    item->Update(ms);
  }

  if (tracking) {
    // The hot-spot map is asked only when no item claims the mouse itself. Its values are item
    // ids, and those outside 1 to m_IdCount mean no item.
    if (m_MouseIndex == -1) {
      int value = m_HotSpots.Lookup(mx, my);
      if (value >= 1 && value <= m_IdCount) m_MouseIndex = m_IdMap[value];
    }
    m_FocusItem = ItemAt(m_MouseIndex);
    m_FocusIndex = m_FocusItem ? m_MouseIndex : -1;
    if (m_FocusItem && m_FocusItem->IsActive()) {
      SelectableItemClass* s = Selectable(m_FocusIndex);
      if (s && m_FocusItem->IsEnabled()) {
        // A press belongs to the item it began on. With the button down on index 2 and the mouse
        // dragged to 3, item 3 gets neither mouse-over nor mouse-down; back on 2, the mouse-down
        // returns.
        if (m_PressedIndex == -1) s->SetMouseOver(1);
        if (m_PressedIndex == m_FocusIndex || m_UnseenPressIndex == m_FocusIndex) s->SetMouseDown(1);
        s->ShowHelp(1);
        s->ShowInfo(1);
      } else if (s && !m_FocusItem->IsEnabled()) {
        if (m_PressedIndex == -1 || m_PressedIndex == m_FocusIndex) s->ShowDisabledInfo(1);
        // A disabled item may show its text but loses the focus, so InputEvent passes it nothing.
        m_FocusItem = nullptr;
        m_FocusIndex = -1;
      }
    }
  }
  // One update is enough to deliver the press, so it is dropped here and cannot repeat in the next
  // frame.
  m_UnseenPressIndex = -1;

  if (m_Handler) m_Handler->Update();

  // The message is posted to the manager rather than acted on here, in the middle of this screen's
  // own update. Positions equal to 0, m_Width or m_Height still count as inside.
  if (m_Type == PULLDOWN_MENU && g_Menu.inp && g_Menu.inp->inpIsMouseButtonDown(0) &&
      (mx < 0 || mx > m_Width || my < 0 || my > m_Height) && g_Menu.manager)
    g_Menu.manager->mnuPostMessage(1, 0);

  // Drawn after the items so that it lies above them; adding m_X and m_Y turns the position back
  // into display pixels.
  if (m_Type != SUB_MENU && m_Cursor && m_Cursor->IsShown()) {
    m_Cursor->SetPosition(mx + m_X, my + m_Y);
    m_Cursor->Draw();
  }
}

// ---- input ----------------------------------------------------------------------------------------------

int MenuScreenClass::InputEvent(const DeviceEventClass* event) {
  if (!event) return 0;
  SelectableItemClass* focus = m_FocusItem ? Selectable(m_FocusIndex) : nullptr;
  // An item that holds the input gets the event before anything else. Its answer decides what
  // follows: -1 passes the focus to the next item, 0 gives it up, anything else keeps it. An
  // embedded screen's answer is not used, as it manages its own focus.
  if (focus && m_FocusItem->HasInputFocus()) {
    int r = focus->InputEvent(event);
    void* sub = nullptr;
    if (m_FocusItem->GetInterface(MENU_KIND_SUBMENU, &sub)) return 1;
    if (r == -1) {
      FocusNext();
      return 0;
    }
    if (r == 0) {
      ResetFocus();
      return 0;
    }
    return 1;
  }
  void* sub = nullptr;
  bool isSubMenu = m_FocusItem && m_FocusItem->GetInterface(MENU_KIND_SUBMENU, &sub);
  if (event->type == 3 && event->code == 0) {
    // Cleared on press and release alike; m_LastPressedIndex stays, so GetActivatedItem still has
    // its answer after the release.
    m_PressedIndex = -1;
    if (focus && !isSubMenu) {
      if (event->flags & 0xF) {
        m_PressedIndex = m_LastPressedIndex = m_UnseenPressIndex = m_MouseIndex;
      } else if (m_LastPressedIndex == m_MouseIndex) {
        focus->PlaySelectionSound();
        m_SelectedIndex = m_MouseIndex;
        if (g_Menu.snd) g_Menu.snd->sndUpdate();
      }
    }
  }
  // Comes after the indexes are set, so a query made while the item handles the event sees the new
  // state.
  if (focus) focus->InputEvent(event);
  // The test against m_FocusItem keeps one item from getting the same event twice.
  if (m_AlwaysFocus && m_AlwaysFocus != m_FocusItem && m_AlwaysFocus->IsActive() && m_AlwaysFocus->IsEnabled()) {
    void* p = nullptr;
    if (m_AlwaysFocus->GetInterface(MENU_KIND_SELECTABLE, &p)) static_cast<SelectableItemClass*>(p)->InputEvent(event);
  }
  if (m_Handler) m_Handler->InputEvent(event);
  return 1;
}

void MenuScreenClass::FocusNext() {
  // Must be saved first, because ResetFocus sets it to -1.
  int p = m_PressedIndex;
  ResetFocus();
  int count = int(m_Items.size());
  for (int k = 0; k < count; ++k) {
    // Walks round the list once from the item after p: with 4 items and p = 2 it tries 3, 0 and 1,
    // then stops at 2. With p = -1 it starts at 0. If no item can be reached by tab, the focus
    // stays cleared.
    int i = (p + 1 + k) % count;
    if (i < 0) i += count;
    if (i == p) break;
    SelectableItemClass* s = Selectable(i);
    if (s && s->IsTabSelectable()) {
      s->SetSelected(1);
      m_FocusItem = m_Items[size_t(i)];
      m_FocusIndex = i;
      m_SelectedIndex = m_PressedIndex = i;
      return;
    }
  }
}

// ---- SUBMENU --------------------------------------------------------------------------------------------

SubMenuItem::~SubMenuItem() { delete m_Screen; }

int SubMenuItem::Read(IniFileClass* ini, const char* section) {
  // If A embeds B and B embeds A again, the list holds A and B when the second A is read, so that
  // one is refused.
  for (int i = 0; i < g_SubMenuDepth; ++i)
    if (strEqual(g_SubMenusBeingRead[i], section, 0)) {
      shellPrintf("...SUBMENU %s is embedded in itself; the item is left out!", section);
      return 0;
    }
  if (g_SubMenuDepth >= kMaxSubMenuDepth) {
    shellPrintf("...SUBMENU %s nests more than %d screens deep; the item is left out!", section, kMaxSubMenuDepth);
    return 0;
  }
  g_SubMenusBeingRead[g_SubMenuDepth++] = section;
  // The name stays on the list just while Load runs, so the same screen may be embedded twice side
  // by side.
  m_Screen = MenuScreenClass::Load(section, ini, true);
  --g_SubMenuDepth;
  if (!m_Screen) return 0;
  KeshRect r = m_Screen->GetRect();
  m_Rect = r;
  m_Active = ini->GetBool(section, "Active", 1);
  m_Enabled = ini->GetBool(section, "Enabled", 1);
  m_RememberedEnabled = m_Enabled;
  // Load leaves every screen visible and enabled, so the flags from the definition have to be
  // applied afterwards.
  m_Screen->Show(m_Active);
  m_Screen->Enable(m_Enabled);
  return 1;
}

int SubMenuItem::GetInterface(int kind, void** out) {
  switch (kind) {
    // Each cast picks the base first, because the bases of one object can lie at different
    // addresses and that is lost once the pointer is a void*.
    case MENU_KIND_ITEM: return menuAnswer(out, static_cast<MenuItemClass*>(this));
    case MENU_KIND_SELECTABLE: return menuAnswer(out, static_cast<SelectableItemClass*>(this));
    case MENU_KIND_SUBMENU: return menuAnswer(out, static_cast<SubMenuItemClass*>(this));
    default: return menuAnswer(out, nullptr);
  }
}

// Answers from the embedded screen rather than from m_Active, so the item reports the state the
// screen is really in.
int SubMenuItem::IsActive() { return m_Screen->IsVisible(); }
int SubMenuItem::SetActive(int flag) {
  m_Active = flag != 0;
  m_Screen->Show(m_Active);
  return m_Active;
}
int SubMenuItem::IsEnabled() { return m_Screen->IsEnabled(); }
int SubMenuItem::SetEnabled(int flag) {
  m_Enabled = flag != 0;
  m_Screen->Enable(m_Enabled);
  return m_Enabled;
}
void SubMenuItem::Suspend() {
  // Has to be read before Suspend clears it; Resume then leaves a screen alone that was already
  // disabled.
  m_RememberedEnabled = m_Screen->IsEnabled();
  m_Screen->Suspend();
}
void SubMenuItem::Resume() {
  if (m_RememberedEnabled) m_Screen->Resume();
}
void SubMenuItem::Update(int ms) { m_Screen->Update(ms); }
void SubMenuItem::Restore() { m_Screen->Restore(); }
// The embedded screen's items keep their own Active flags.
void SubMenuItem::Conceal(int flag) { m_Screen->Conceal(flag); }
// This is how an edit field inside the embedded screen holds the outer one: the outer screen stops
// tracking the mouse and sends its events here first.
int SubMenuItem::HasInputFocus() { return m_Screen->HasInputFocus(); }
// The embedded screen's rectangle is in display pixels; the mouse here is relative to the
// screen holding the item, whose own offset the embedded screen's rectangle already holds.
int SubMenuItem::IsMouseOver() {
  int x = 0, y = 0;
  if (g_Menu.inp) g_Menu.inp->inpGetMousePosition(&x, &y);
  KeshRect r = m_Screen->GetRect();
  // The border itself does not count: for a rectangle from 100 to 200, x = 101 to 199 is inside.
  return x > r.left && x < r.right && y > r.top && y < r.bottom;
}
int SubMenuItem::InputEvent(const DeviceEventClass* event) { return m_Screen->InputEvent(event); }
// The ids in this and the following calls are those of the embedded screen's own items, not of the
// screen around it.
int SubMenuItem::GetMouseItem() { return m_Screen->GetMouseItem(); }
int SubMenuItem::GetActivatedItem() { return m_Screen->GetActivatedItem(); }
int SubMenuItem::GetFocusItem() { return m_Screen->GetFocusItem(); }
void SubMenuItem::SelectItem(int id) { m_Screen->SelectItem(id); }
int SubMenuItem::GetItemInterface(int id, int kind, void** out) { return m_Screen->GetItemInterface(id, kind, out); }
