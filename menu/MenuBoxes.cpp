/*
 * Shows two kinds of box over the suspended screen, one answered with buttons and one with typed
 * text. Read must come before Run, since it creates the items that Run places and shows. Run then
 * loops: ModalFrameBegin gives the frame's time, Update follows the mouse, and InputEvent stores
 * the answer that ends the loop. Message sets 0 and 1 are the exception, as Run returns at once
 * and leaves the box up.
 */
#include "MenuBoxes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "IniFile.h"
#include "IniValues.h"
#include "MenuItems.h"
#include "MenuManager.h"
#include "Shell.h"
#include "Text.h"

namespace {

// Buttons shown by each set (1-based numbers), the results of Enter and Escape, and the
// spacing divisor of the box width.
struct ButtonSet {
  // Unused places hold 0; count says how many to read.
  int shown[3];
  int count;
  // Results are button indexes from 0, one less than the shown number: the set with buttons 1 and
  // 7 gives 0 for Enter and 6 for Escape. The -1 of the first two sets means no answer.
  int enter, escape;
  // One more than the number of buttons, which leaves equal gaps between them and at both sides.
  int divisor;
};
// The first two sets show no buttons; they differ in that set 1 closes on input.
const ButtonSet kSets[8] = {
    {{0, 0, 0}, 0, -1, -1, 1}, {{0, 0, 0}, 0, -1, -1, 1}, {{1, 0, 0}, 1, 0, 0, 2},
    {{1, 7, 0}, 2, 0, 6, 3},   {{3, 7, 0}, 2, 2, 6, 3},   {{2, 3, 4}, 3, 1, 3, 4},
    {{5, 6, 0}, 2, 4, 5, 3},   {{5, 6, 7}, 3, 4, 6, 4},
};

bool isEnter(const DeviceEventClass* e) { return e->code == MENU_KEY_ENTER || e->code == MENU_KEY_PAD_ENTER; }
bool pressed(const DeviceEventClass* e) { return (e->flags & 0xF) != 0; }

int mouseX() {
  int x = 0, y = 0;
  if (g_Menu.inp) g_Menu.inp->inpGetMousePosition(&x, &y);
  return x;
}
int mouseY() {
  int x = 0, y = 0;
  if (g_Menu.inp) g_Menu.inp->inpGetMousePosition(&x, &y);
  return y;
}

// Update is run at once because items may apply their active state there, as the list field does,
// and a closed box gives them no further frames.
void hideItem(MenuItemClass* item) {
  if (!item) return;
  item->SetActive(0);
  item->SetEnabled(0);
  item->Update(0);
}

// Reads an item as a screen would, at display coordinates.
template <class Item>
Item* readItem(IniFileClass* ini, const char* section) {
  // Items may copy the menu's origin while reading, as the list field does. It is zero for that
  // time, and put back so that whatever is read next gets the screen's own. The caller owns the
  // item returned.
  int x = g_Menu.originX, y = g_Menu.originY;
  g_Menu.originX = g_Menu.originY = 0;
  auto* item = new Item;
  item->Read(ini, section);
  g_Menu.originX = x;
  g_Menu.originY = y;
  return item;
}

// Makes the box surface of the rectangle, widened for the text with the border on each side;
// the box moves left by half of what it grew. Null when it cannot be made.
DspSurfaceClass* makeBox(KeshRect* box, const DspTextStyle& style, const char* text, int border,
                         const DspFillStyle& fill) {
  if (!g_Menu.dsp) return nullptr;
  int width = box->right - box->left, height = box->bottom - box->top;
  // Measuring is a method of a surface, so one of the configured size is made first and replaced
  // if the text needs more room.
  DspSurfaceClass* surface = g_Menu.dsp->dspCreateSurface(width, height);
  if (!surface) return nullptr;
  if (style.fontName[0] && text) {
    DspTextStyle measured = style;
    measured.text = text;
    int textWidth = 0;
    surface->MeasureText(&measured, 0, nullptr, nullptr, &textWidth);
    int wanted = textWidth + 2 * border;
    if (wanted > width) {
      g_Menu.dsp->dspReleaseSurface(&surface);
      surface = g_Menu.dsp->dspCreateSurface(wanted, height);
      if (!surface) return nullptr;
      // A box from 100 to 300 with a text of 220 and a border of 10 needs 240, so it moves left by
      // 20 and spans 80 to 320. The caller's rectangle is changed too, because text and buttons
      // are placed by it.
      int shift = (wanted - width) / 2;
      box->left -= shift;
      box->right = box->left + wanted;
    }
  }
  surface->SetPosition(box->left, box->top);
  surface->Fill(&fill);
  surface->Show(1);
  surface->Draw();
  return surface;
}

// The keys both boxes read: the text style, the rectangle, the fill and the border.
void readBoxKeys(IniFileClass* ini, const char* section, DspTextStyle* style, int* hasStyle, KeshRect* box,
                 DspFillStyle* fill, int* border) {
  char name[KESH_MAX_PATH];
  // Without a text setting or a display hasStyle is 0, and the box appears without its text.
  ini->GetString(section, "TextSetting", "", name, sizeof name);
  *hasStyle = name[0] && g_Menu.dsp && g_Menu.dsp->dspReadTextStyle(style, ini, name);
  // Position is the top left corner: 100, 50 with Width 200 and Height 80 gives the rectangle 100,
  // 50, 300, 130.
  auto position = iniGetIntPair(ini, section, "Position");
  int w = menuReadNonNegative(ini, section, "Width", 0), h = menuReadNonNegative(ini, section, "Height", 0);
  *box = {position[0], position[1], position[0] + w, position[1] + h};
  if (g_Menu.dsp) g_Menu.dsp->dspReadFillStyle(fill, ini, section);
  *border = ini->GetInt(section, "BorderSize", 0);
}

}  // namespace

// ---- message box ------------------------------------------------------------------------------

MessageBoxClass::~MessageBoxClass() {
  // Close hides the buttons, so it has to run while they still exist.
  Close();
  for (TextButtonItem*& b : m_Buttons) {
    if (b) b->Release();
    b = nullptr;
  }
}

void MessageBoxClass::Read(IniFileClass* ini, const char* section) {
  readBoxKeys(ini, section, &m_Style, &m_HasStyle, &m_Box, &m_Fill, &m_Border);
  char pattern[KESH_MAX_PATH];
  ini->GetString(section, "Buttons", "", pattern, sizeof pattern);
  // The pattern names the button sections with one whole number.
  bool usable = pattern[0] && strCountConversions(pattern, "d") == 1;
  // The pattern serves as a format for snprintf, where a different conversion would read an
  // argument that is not passed.
  if (pattern[0] && !usable) shellPrintf("...[%s] Buttons=%s must hold one %%d; the box has no buttons", section, pattern);
  // All seven buttons are made even without a usable pattern, because Run and Update use them
  // without a null test. A pattern such as Btn%d names Btn1 to Btn7 for indexes 0 to 6.
  for (int n = 0; n < 7; ++n) {
    char button[KESH_MAX_PATH] = {};
    if (usable) snprintf(button, sizeof button, pattern, n + 1);
    m_Buttons[n] = readItem<TextButtonItem>(ini, button);
    hideItem(m_Buttons[n]);
  }
}

// Can be called whether or not the box is open. It resets m_Result to -1, the sign for no answer
// yet, and leaves resuming the screen to others.
void MessageBoxClass::Close() {
  for (TextButtonItem* b : m_Buttons) hideItem(b);
  menuReleaseSurface(&m_Surface);
  menuReleaseText(&m_Text);
  m_Pressed = m_Hover = -1;
  m_Result = -1;
  m_Open = 0;
}

// Returns the index of the chosen button, or -1 when the box could not be made or does not wait
// for an answer.
int MessageBoxClass::Run(const char* text, int set) {
  MenuManagerClass* manager = g_Menu.manager;
  // A box that is still open has already suspended the screen, so it is closed without suspending
  // a second time.
  if (m_Open)
    Close();
  else if (manager)
    manager->SuspendScreen();
  Close();
  m_Set = set >= 0 && set <= 7 ? set : 0;
  const ButtonSet& s = kSets[m_Set];
  m_Surface = makeBox(&m_Box, m_Style, text, m_Border, m_Fill);
  if (!m_Surface) {
    // Nothing to answer on: the caller gets its answer at once, the screen back.
    shellPrintf("...unable to create the message box surface!");
    if (manager) manager->ResumeScreen();
    return -1;
  }
  // Read after makeBox, which may have widened the box.
  int top = m_Box.top, bottom = m_Box.bottom, width = m_Box.right - m_Box.left;
  if (m_HasStyle && m_Style.fontName[0] && text && g_Menu.dsp) {
    DspTextStyle style = m_Style;
    style.text = text;
    style.x = (m_Box.left + m_Box.right) / 2;
    // Without buttons the text sits in the middle; with them it moves up to a third of the height.
    // A box from 100 to 220 puts it at 100 + 40 - 1 = 139.
    style.y = set < 2 ? (top + bottom) / 2 : top + (bottom - top) / 3 - 1;
    m_Text = g_Menu.dsp->dspCreateFont(&style);
    if (m_Text) m_Text->Draw();
  }
  for (int n = 0; n < 7; ++n) {
    bool shown = false;
    for (int k = 0; k < s.count; ++k) shown = shown || s.shown[k] == n + 1;
    m_Buttons[n]->SetActive(shown);
    m_Buttons[n]->SetEnabled(shown);
  }
  for (int k = 0; k < s.count; ++k) {
    TextButtonItem* b = m_Buttons[s.shown[k] - 1];
    // For two buttons in a box 300 wide the divisor is 3, which places them 100 and 200 from the
    // left. With top 100 and bottom 220 their height is 220 - 40 + 2 = 182.
    b->PlaceText(m_Box.left + (k + 1) * width / s.divisor, bottom - (bottom - top) / 3 + 2);
    b->Refresh();
  }
  m_Open = 1;
  m_ClickToClose = m_Set == 1;
  if (g_Menu.dsp) {
    // Puts the box on display now: sets 0 and 1 return just below and have no loop to do it.
    g_Menu.dsp->dspUpdate(0);
    g_Menu.dsp->dspFlip();
  }
  if (m_Set < 2) return -1;
  while (m_Result == -1) {
    int ms = manager ? manager->ModalFrameBegin() : 50;
    // A negative time ends the wait, and the caller gets the same answer as for Escape.
    if (ms < 0) {
      m_Result = s.escape;
      break;
    }
    Update(ms);
    if (manager) manager->ModalFrameEnd(ms);
  }
  // Taken before closing, because Close puts m_Result back to -1.
  int result = m_Result;
  if (manager) manager->mnuCloseMessageBox();
  return result;
}

void MessageBoxClass::Update(int ms) {
  int x = mouseX(), y = mouseY();
  for (int n = 0; n < 7; ++n) {
    TextButtonItem* b = m_Buttons[n];
    if (!b->IsActive()) continue;
    b->SetMousePosition(x, y);
    if (b->IsMouseOver()) {
      // Keeps the last button reached even after the mouse has left it; InputEvent tests the
      // position again on release.
      m_Hover = n;
      // While a button is held, the others do not light up, and the held one looks pressed just
      // while the mouse is on it.
      if (m_Pressed == -1) b->SetMouseOver(1);
      if (m_Pressed == n) b->SetMouseDown(1);
    }
    b->Update(ms);
  }
}

void MessageBoxClass::InputEvent(const DeviceEventClass* event) {
  if (m_ClickToClose) {
    // A press and a release both close the box here.
    if (event->type == 1 || event->type == 3 || event->type == 5) {
      if (g_Menu.manager) g_Menu.manager->mnuCloseMessageBox();
    }
    return;
  }
  if (m_Set < 2) return;
  const ButtonSet& s = kSets[m_Set];
  if (event->type == 1) {
    // Keys answer on release, as in the input box.
    if (pressed(event)) return;
    if (isEnter(event))
      m_Result = s.enter;
    else if (event->code == MENU_KEY_ESCAPE)
      m_Result = s.escape;
    else if ((m_Set == 6 || m_Set == 7) && g_Menu.txt) {
      int yes = g_Menu.txt->txtGetYesNoKey(event);
      // Yes and No are buttons 5 and 6, hence results 4 and 5. Another return value leaves the box
      // waiting.
      if (yes == 1) m_Result = 4;
      if (yes == 0) m_Result = 5;
    }
    return;
  }
  if (event->type == 3 && event->code == 0) {
    if (pressed(event)) {
      // May be -1 when no button has been reached yet; the release then answers nothing.
      m_Pressed = m_Hover;
      return;
    }
    if (m_Pressed >= 0) {
      TextButtonItem* b = m_Buttons[m_Pressed];
      // The mouse may have moved since the last Update. The answer counts when the release is on
      // the button that took the press, so dragging off it cancels the click.
      b->SetMousePosition(mouseX(), mouseY());
      if (b->IsActive() && b->IsMouseOver()) {
        b->PlaySelectionSound();
        if (g_Menu.snd) g_Menu.snd->sndUpdate();
        m_Result = m_Pressed;
      }
    }
    m_Pressed = -1;
  }
}

// ---- input box ------------------------------------------------------------------------------------

InputBoxClass::~InputBoxClass() {
  Close();
  for (MenuItemClass* item : {static_cast<MenuItemClass*>(m_Field), static_cast<MenuItemClass*>(m_Ok),
                              static_cast<MenuItemClass*>(m_Cancel)})
    if (item) item->Release();
}

void InputBoxClass::Read(IniFileClass* ini, const char* section) {
  readBoxKeys(ini, section, &m_Style, &m_HasStyle, &m_Box, &m_Fill, &m_Border);
  char name[KESH_MAX_PATH];
  m_TextOffset = ini->GetInt(section, "MessageTextOffset", 0);
  ini->GetString(section, "EditField", "", name, sizeof name);
  {
    // Does what readItem does, but heeds the result of Read: a field that fails is dropped, and
    // Run answers Cancel when it finds none.
    int x = g_Menu.originX, y = g_Menu.originY;
    g_Menu.originX = g_Menu.originY = 0;
    m_Field = new EditFieldItem;
    if (!m_Field->Read(ini, name)) {
      m_Field->Release();
      m_Field = nullptr;
    }
    g_Menu.originX = x;
    g_Menu.originY = y;
  }
  ini->GetString(section, "OkayButton", "", name, sizeof name);
  m_Ok = readItem<TextButtonItem>(ini, name);
  ini->GetString(section, "CancelButton", "", name, sizeof name);
  m_Cancel = readItem<TextButtonItem>(ini, name);
  // Hides the items just made and sets the idle state.
  Close();
}

void InputBoxClass::Close() {
  hideItem(m_Field);
  hideItem(m_Ok);
  hideItem(m_Cancel);
  if (m_Field) m_Field->SetInfoText(nullptr);
  menuReleaseSurface(&m_Surface);
  menuReleaseText(&m_Prompt);
  m_Result = 0;
  // Being done is the resting state, in which InputEvent ignores what arrives.
  m_Done = 1;
  m_Open = 0;
}

// Returns 1 with the text copied to buffer, or 0 for Cancel, which leaves buffer as it was.
int InputBoxClass::Run(const char* prompt, const char* defaultText, char* buffer, int length, const char* info,
                       bool covered, bool password) {
  MenuManagerClass* manager = g_Menu.manager;
  // With covered set, the screen is not suspended here.
  if (!covered && manager) manager->SuspendScreen();
  Close();
  strCopy(m_Buffer, defaultText ? defaultText : "", sizeof m_Buffer);
  if (m_Field) {
    m_Surface = makeBox(&m_Box, m_Style, prompt, m_Border, m_Fill);
    if (m_Surface && m_HasStyle && m_Style.fontName[0] && prompt && g_Menu.dsp) {
      DspTextStyle style = m_Style;
      style.text = prompt;
      style.x = (m_Box.left + m_Box.right) / 2;
      // A box from 100 to 200 with an offset of 20 puts the prompt at 100 + 50 - 20 - 1 = 129,
      // above the middle.
      style.y = m_Box.top + (m_Box.bottom - m_Box.top) / 2 - m_TextOffset - 1;
      m_Prompt = g_Menu.dsp->dspCreateFont(&style);
      if (m_Prompt) m_Prompt->Draw();
    }
  }
  // Without an edit field, or without a box to show it on, there is nothing to type into:
  // the box answers Cancel at once.
  if (m_Field && m_Surface) {
    m_Field->SetPassword(password);
    m_Field->SetText(defaultText);
    for (MenuItemClass* item : {static_cast<MenuItemClass*>(m_Field), static_cast<MenuItemClass*>(m_Ok),
                                static_cast<MenuItemClass*>(m_Cancel)}) {
      // Active before the refresh, which draws only an active item: the items were made before
      // the box, and must be raised above it.
      item->SetEnabled(1);
      item->SetActive(1);
      item->Refresh();
      item->BackgroundChanged();
    }
    m_Pressed = m_Hover = -1;
    m_Open = 1;
    // From here on InputEvent accepts events; it needs m_Open set as well.
    m_Done = 0;
    m_Field->SetInfoText(info);
    if (g_Menu.dsp) {
      g_Menu.dsp->dspUpdate(0);
      g_Menu.dsp->dspFlip();
    }
    while (!m_Done) {
      int ms = manager ? manager->ModalFrameBegin() : 50;
      // A negative frame time counts as Cancel.
      if (ms < 0) {
        m_Done = 1;
        m_Result = 0;
        break;
      }
      Update(ms);
      if (manager) manager->ModalFrameEnd(ms);
    }
  } else {
    shellPrintf(m_Field ? "...unable to create the input box surface!" : "...the input box has no edit field to show!");
  }
  // Saved first, since Close sets m_Result to 0.
  int result = m_Result;
  if (result == 1 && buffer && length > 0) strCopy(buffer, m_Buffer, length);
  // The typed text is not kept beyond the box.
  std::memset(m_Buffer, 0, sizeof m_Buffer);
  if (m_Field) {
    // The field lives on for the next Run, so its own copy of the text is cleared too and password
    // mode is switched off.
    m_Field->Clear();
    m_Field->SetPassword(0);
  }
  Close();
  if (manager) manager->ResumeScreen();
  // Puts the resumed screen on display without waiting for the next frame.
  if (g_Menu.dsp) {
    g_Menu.dsp->dspUpdate(0);
    g_Menu.dsp->dspFlip();
  }
  return result;
}

void InputBoxClass::Update(int ms) {
  int x = mouseX(), y = mouseY();
  // The same three items through two bases: mouse handling belongs to one, activity and Update to
  // the other. The indexes 0, 1 and 2 for field, OK and Cancel are those of m_Hover and m_Pressed.
  SelectableItemBaseClass* items[3] = {m_Field, m_Ok, m_Cancel};
  MenuItemClass* bases[3] = {m_Field, m_Ok, m_Cancel};
  for (int n = 0; n < 3; ++n) {
    if (!bases[n] || !bases[n]->IsActive()) continue;
    items[n]->SetMousePosition(x, y);
    if (items[n]->IsMouseOver()) {
      m_Hover = n;
      // A press held on OK or Cancel suppresses the mouse-over look; one on the field does not,
      // and the field gets no pressed look either.
      if (m_Pressed != 1 && m_Pressed != 2) items[n]->SetMouseOver(1);
      if (m_Pressed == n && n > 0) items[n]->SetMouseDown(1);
    }
    bases[n]->Update(ms);
  }
}

// Each path that ends with result 1 calls this, since Run copies m_Buffer to the caller and then
// clears the field.
void InputBoxClass::TakeFieldText() {
  if (m_Field) m_Field->GetText(m_Buffer, sizeof m_Buffer);
}

void InputBoxClass::InputEvent(const DeviceEventClass* event) {
  if (!m_Open || m_Done) return;
  // Tested before the field sees the event, so Escape cancels even during typing.
  if (event->type == 1 && event->code == MENU_KEY_ESCAPE && !pressed(event)) {
    m_Done = 1;
    m_Result = 0;
    return;
  }
  // Enter takes the text as it stands, the offered one too, before the field was clicked.
  if (event->type == 1 && (event->code == MENU_KEY_ENTER || event->code == MENU_KEY_PAD_ENTER) && !pressed(event) &&
      m_Field && !m_Field->IsSelected()) {
    // A selected field gets Enter itself, at the end of this method.
    TakeFieldText();
    m_Done = 1;
    m_Result = 1;
    return;
  }
  if (event->type == 3 && event->code == 0) {
    if (pressed(event)) {
      m_Pressed = m_Hover;
      // Pressing on the field gives it the keyboard, and pressing on a button takes it away.
      if (m_Field) m_Field->SetSelected(m_Hover == 0 ? 1 : 0);
    } else if (m_Pressed == 1 || m_Pressed == 2) {
      TextButtonItem* b = m_Pressed == 1 ? m_Ok : m_Cancel;
      b->SetMousePosition(mouseX(), mouseY());
      if (b->IsMouseOver()) {
        b->PlaySelectionSound();
        if (g_Menu.snd) g_Menu.snd->sndUpdate();
        m_Done = 1;
        m_Result = m_Pressed == 1 ? 1 : 0;
        if (m_Result == 1) TakeFieldText();
        return;
      }
    }
  }
  // Reached by the press that has just selected the field too, so the field can act on that same
  // click.
  if (!m_Done && m_Field && m_Field->IsSelected()) {
    int r = m_Field->InputEvent(event);
    // Both values mean the field has finished, and count as OK.
    if (r == 0 || r == -1) {
      TakeFieldText();
      m_Done = 1;
      m_Result = 1;
    }
  }
}
