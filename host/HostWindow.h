// The host's main window: its creation from the [Window] values, its message
// handler, and the activation routine that tells every interested module.
#pragma once
#include <cstdint>

#include "Window.h"
#include "interfaces/types.h"

// The program's application GUID; the network layer names its sessions with it.
extern const KeshGuid ApplicationGuid;

// Show flags of hostCreateWindow, as the program is started with them.
enum : int {
  HOST_SW_HIDE = 0,
  HOST_SW_SHOWNORMAL = 1,
  HOST_SW_SHOWMINIMIZED = 2,
  HOST_SW_SHOWMAXIMIZED = 3,
  HOST_SW_SHOW = 5,
  HOST_SW_MINIMIZE = 6,
  HOST_SW_SHOWMINNOACTIVE = 7,
  HOST_SW_SHOWDEFAULT = 10,
};

// Keeps the instance and the window class the main window is made of.
void hostRegisterWindowClass(uintptr_t instance);
// Windowed at the [Window] client rectangle, or full-screen on the monitor
// that rectangle chooses; attaches the window to APP. 0 when it cannot be made.
int hostCreateWindow(uintptr_t instance, int showFlag);
// The end of the run: sets the shutting-down flag, destroys the main window
// and tells APP it is gone.
void hostDestroyWindow();
intptr_t hostWindowProc(win::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Tells APP, the input manager, the display manager and the graphics engine;
// losing the focus also drops a network connection.
void hostActivate(int flag);
// Before the first menu: waits for the main window and the keyboard focus,
// pumping window events, and gives up after timeoutMs so an unattended run
// never hangs. 1 when the window has the focus.
int hostWaitForWindow(uint32_t timeoutMs = 3000);
