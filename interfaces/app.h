// APP: the application shell around the host's one main window.
#pragma once
#include <cstdint>
#include "types.h"

// Message callbacks receive the message's two parameters.
using AppMessageCallback = void (*)(uintptr_t wParam, intptr_t lParam);

// Ids of the main window's messages, as modules register callbacks for them.
// Numbered as the window messages of the platform the game was first written
// for, so an id kept in a table keeps its meaning.
enum : uint32_t {
  APP_MSG_ACTIVATE = 0x0006,       // wParam low word: APP_WA_ state
  APP_MSG_KILL_FOCUS = 0x0008,
  APP_MSG_PAINT = 0x000F,
  APP_MSG_CLOSE = 0x0010,
  APP_MSG_QUIT = 0x0012,           // wParam: the exit code
  APP_MSG_ACTIVATE_APP = 0x001C,   // wParam: 1 active, 0 inactive
  APP_MSG_SET_CURSOR = 0x0020,     // wParam: the window; lParam: hit test, mouse message << 16
  APP_MSG_KEY_DOWN = 0x0100,       // wParam: virtual key; lParam: APP_KEY_ bits
  APP_MSG_KEY_UP = 0x0101,
  APP_MSG_CHAR = 0x0102,           // wParam: the character (8-bit code page); lParam: repeat 1
  APP_MSG_SYS_KEY_DOWN = 0x0104,   // a key with Alt held, or Alt itself
  APP_MSG_SYS_KEY_UP = 0x0105,
  APP_MSG_SYS_COMMAND = 0x0112,    // wParam: APP_SC_ code
  APP_MSG_MOUSE_MOVE = 0x0200,     // wParam: APP_MK_ flags; lParam: y << 16 | x, client pixels
  APP_MSG_LBUTTON_DOWN = 0x0201,
  APP_MSG_LBUTTON_UP = 0x0202,
  APP_MSG_RBUTTON_DOWN = 0x0204,
  APP_MSG_RBUTTON_UP = 0x0205,
  APP_MSG_MBUTTON_DOWN = 0x0207,
  APP_MSG_MBUTTON_UP = 0x0208,
};

// Activation states in the low word of APP_MSG_ACTIVATE's wParam.
enum : uint32_t { APP_WA_INACTIVE = 0, APP_WA_ACTIVE = 1, APP_WA_CLICK_ACTIVE = 2 };

// Sub-codes of APP_MSG_SYS_COMMAND.
enum : uint32_t {
  APP_SC_SIZE = 0xF000,
  APP_SC_MOVE = 0xF010,
  APP_SC_MINIMIZE = 0xF020,
  APP_SC_MAXIMIZE = 0xF030,
  APP_SC_CLOSE = 0xF060,
  APP_SC_KEYMENU = 0xF100,
  APP_SC_RESTORE = 0xF120,
  APP_SC_MONITORPOWER = 0xF170,
};

// lParam of the key messages: repeat count in bits 0-15, set-1 scan code in 16-23.
enum : uint32_t {
  APP_KEY_EXTENDED = 1u << 24,
  APP_KEY_ALT_HELD = 1u << 29,
  APP_KEY_WAS_DOWN = 1u << 30,
  APP_KEY_RELEASED = 1u << 31,
};

// wParam flags of the mouse messages.
enum : uint32_t {
  APP_MK_LBUTTON = 0x01,
  APP_MK_RBUTTON = 0x02,
  APP_MK_SHIFT = 0x04,
  APP_MK_CONTROL = 0x08,
  APP_MK_MBUTTON = 0x10,
};

// Hit-test code of APP_MSG_SET_CURSOR over the client area.
enum : uint32_t { APP_HT_CLIENT = 1 };

class APPInterface {
 public:
  // 0 once an exit was requested or a quit message was seen.
  virtual int appPumpMessages() = 0;
  virtual void appRequestExit() = 0;
  virtual int appIsActive() = 0;
  virtual void appActivate(int flag) = 0;
  // Owned by the shell; the process's directory when the shell was reset.
  virtual const char* appGetWorkingDirectory() = 0;
  virtual void appSetWindowed(int flag) = 0;
  virtual int appIsWindowed() = 0;
  virtual void appSetForeground(int show) = 0;
  virtual void appSetWindowPos(int x, int y, int width, int height) = 0;
  virtual void appGetWindowRect(KeshRect* rect) = 0;
  virtual void appMinimize() = 0;
  virtual void appRestoreWindow() = 0;
  virtual void appShowCursor(int flag) = 0;
  virtual void appSetText(const char* text) = 0;
  virtual int appHasText() = 0;
  // Null before the window exists and after shut-down.
  virtual WindowHandle appGetWindowHandle() = 0;
  virtual uintptr_t appGetInstanceHandle() = 0;
  // Points at the host's 16-byte copy; valid for the whole run.
  virtual const KeshGuid* appGetApplicationGuid() = 0;
  virtual void appReserved18() = 0;
  virtual void appReserved19() = 0;
  virtual void appAddMessageCallback(uint32_t messageId, AppMessageCallback callback) = 0;
  virtual void appRemoveMessageCallback(uint32_t messageId, AppMessageCallback callback) = 0;

 protected:
  ~APPInterface() = default;
};
