// MNU: the menu manager. Runs the menu phase; screens steer it by posting menu messages.
#pragma once
#include "forward.h"
#include "ifm.h"
#include "types.h"

// Menu message types for mnuPostMessage (value in brackets):
//   0 end the loop pass with (result): 0 goes on, 2 quits, any other ends the menu phase;
//   1 close the top screen; 2 open (item id)'s destination on top; 3 replace every screen by
//   (item id)'s destination; 4 back to the last menu of the history; 5 hand (value) to the
//   current screen module's HandleCommand; 6 redraw the whole display.
// Only the first message of types 0 to 4 in a loop pass is acted on.

// What a screen module hands back from its InitMenuCode export. The framework calls the first
// four; the module's own exports call InitMenuCode and ExitMenuCode.
class ScreenHandlerClass {
 public:
  // Once per screen update, after the items.
  virtual void Update() = 0;
  // 0 when the screen is covered (another screen, a message or input box), 1 when it is on top again.
  virtual void Activate(int flag) = 0;
  // Every menu message of type 5 while the screen is current.
  virtual void HandleCommand(int value) = 0;
  // Every input event that no item holding the input focus took. The framework does not read
  // the result; handlers answer the pressed control (0 none) or 1 for a message they posted.
  virtual int InputEvent(const DeviceEventClass* event) = 0;
  // The deleting destructor's slot (flag bit 0 frees the object); the framework never calls it.
  virtual void Destroy(int flags) = 0;
  // 0 when the screen could not be filled; the handler stays usable either way.
  virtual int InitMenuCode() = 0;
  virtual int ExitMenuCode() = 0;

 protected:
  ~ScreenHandlerClass() = default;
};

// The exports of a screen module (the file a screen definition's MenuCodeDLL names). InitMenuCode
// runs in the screen's first update and stores the handler; its result is not used. ExitMenuCode
// runs when the screen is unloaded, before the module is freed.
using InitMenuCodeProc = int (*)(IFMInterface* ifm, ScreenHandlerClass** handler);
using ExitMenuCodeProc = int (*)();

class MNUInterface {
 public:
  // 1 when the loop ended with 2 (quit) or the start-up failed, else 0.
  virtual int mnuRun(const char* menuDirectory, const char* startupFile, const char* startMenu) = 0;
  // Item ids answer -1 for none and 0 without a screen.
  virtual int mnuGetMouseItem() = 0;
  virtual void mnuSetFocusItem(int id) = 0;
  virtual int mnuGetActivatedItem() = 0;
  virtual int mnuGetFocusItem() = 0;
  virtual void mnuSelectItem(int id) = 0;
  // Any thread. Acted on in the next loop pass.
  virtual void mnuPostMessage(int type, int value) = 0;
  virtual int mnuInputEvent(const DeviceEventClass* event) = 0;
  virtual void mnuGetScreenSize(int* width, int* height) = 0;
  // At most 260 bytes are kept; empty clears.
  virtual void mnuSetDefaultDestination(const char* name) = 0;
  // 0 without a screen.
  virtual int mnuSetBackgroundImage(const char* file) = 0;
  virtual void mnuSetMenuBackground(const char* file) = 0;
  virtual void mnuPushHistory(const char* name) = 0;
  // An empty history stays unchanged.
  virtual void mnuPopHistory() = 0;
  virtual void mnuClearHistory() = 0;
  virtual void mnuSetRememberMenu(int flag) = 0;
  virtual void mnuSetBackgroundMusic(const char* file) = 0;
  // *out is cleared first; 0 without a screen or an item of that id.
  virtual int mnuGetItemInterface(int id, int kind, void** out) = 0;
  virtual void mnuCopyText(const char* define, char* buffer, int length) = 0;
  virtual int mnuLookUpText(const char* define) = 0;
  // Owned by the screen (or the manager); valid until that screen is unloaded. With none:
  // null for flag 1, else the start-up INI.
  virtual IniFileClass* mnuGetScreenIniFile(int flag) = 0;
  // Hides the current screen's mouse cursor animation.
  virtual void mnuShowCursor() = 0;
  virtual void mnuShowWaitCursor() = 0;
  virtual void mnuHideWaitCursor() = 0;
  // Modal; the pressed button.
  virtual int mnuMessageBox(const char* text, int buttonSet) = 0;
  virtual void mnuCloseMessageBox() = 0;
  virtual int mnuInputBox(const char* prompt, const char* defaultText, char* buffer, int length, const char* info) = 0;
  virtual void mnuAttachInput() = 0;
  virtual int mnuIsInfoShown() = 0;
  virtual int mnuIsHelpShown() = 0;
  // 0 when the text equals this module's build stamp; 2 when empty or different.
  virtual int mnuVerifyHostStamp(const char* stamp) = 0;
  virtual void mnuSetUserValue(int value) = 0;
  // -1 until set.
  virtual int mnuGetUserValue() = 0;
  // Owned by the manager; valid for the module's life.
  virtual const char* mnuGetMenuDirectory() = 0;
  // Why the last mnuRun could not start the menus (its start-up file missing, a display it
  // could not open, no start menu named), copied into buffer; "" after a run that started or
  // before any. mnuRun answers 1 for both a quit and such a refusal. Answers buffer.
  virtual char* mnuGetStartFailure(char* buffer, int size) = 0;
  // A notice for the player (a damaged settings file set aside, say): shown once, in a message
  // box with OK, over the first screen of the next menu phase. The text is copied.
  virtual void mnuAddNotice(const char* text) = 0;
  // The input box for a password: empty at first, '*' shown for each character typed.
  virtual int mnuPasswordBox(const char* prompt, char* buffer, int length, const char* info) = 0;

 protected:
  ~MNUInterface() = default;
};
