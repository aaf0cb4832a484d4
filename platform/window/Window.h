// The window layer: the one main window, its messages, focus, cursor, monitors
// and message boxes, on SDL2. Everything above sees our own messages with the
// ids of interfaces/app.h, never an SDL event.
#pragma once
#include <cstdint>

#include "interfaces/app.h"
#include "interfaces/types.h"

struct SDL_Window;

namespace win {

struct Message {
  uint32_t id;
  uintptr_t wParam;
  intptr_t lParam;
};

struct Window;
// The window's message handler; answers the message's result.
using WindowProc = intptr_t (*)(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// ---- video ---------------------------------------------------------------------

// Starts SDL's event and video subsystems once; false (events still work) when
// no video driver can be had. Every other call starts them on demand.
bool winInitVideo();
// Gives back what winInitVideo took; windows must be destroyed first.
void winQuitVideo();
// A run nobody watches: SDL_VIDEODRIVER offscreen or dummy, no display to talk
// to, or KESH_NO_MESSAGEBOX=1.
bool winIsHeadless();
// SDL's last error text; owned by SDL, valid until the next SDL call.
const char* winGetLastError();

// ---- monitors --------------------------------------------------------------------

// 0 when no video driver is running.
int winGetMonitorCount();
bool winGetMonitorRect(int index, KeshRect* out);
// The monitor that the rectangle overlaps most; the primary (0) when it meets
// none; -1 when there is no monitor at all.
int winMonitorFromRect(const KeshRect& rect);
// The primary monitor's desktop size; false when unknown.
bool winGetScreenSize(int* width, int* height);

// ---- the window ---------------------------------------------------------------------

struct WindowDesc {
  const char* title = "";
  // Windowed: the client area. Full-screen: the area the window covers.
  KeshRect rect = {};
  bool fullScreen = false;
  bool topmost = false;
  // The renderer draws into this window with OpenGL.
  bool openGL = false;
  WindowProc proc = nullptr;  // null: winDefWindowProc
};

// Null on failure (winGetLastError says why). The window starts shown.
Window* winCreateWindow(const WindowDesc& desc);
// Makes the handle invalid; messages still queued for it are dropped.
void winDestroyWindow(Window* window);
// For the modules that draw into the window; null for a null window.
SDL_Window* winGetSdlWindow(Window* window);
bool winIsFullScreen(Window* window);
const char* winGetTitle(Window* window);
bool winGetClientSize(Window* window, int* width, int* height);

enum class ShowMode { Hide, Normal, Maximized, Minimized, Restore };
// A full-screen window already covers its monitor: Maximized only shows it.
void winShowWindow(Window* window, ShowMode mode);
bool winIsMinimized(Window* window);
bool winIsShown(Window* window);
// Raises the window and asks the system for the input focus.
void winSetForeground(Window* window);
void winSetFocus(Window* window);
// The window with the keyboard focus, null when it is none of ours.
Window* winGetFocusWindow();
// Screen rectangle including the frame.
bool winGetWindowRect(Window* window, KeshRect* out);
// Places the frame at the rectangle, topmost, and shows the window.
void winSetWindowPosTopmost(Window* window, int x, int y, int width, int height);
// Collects what the system has sent without taking anything off the queue.
void winPumpEvents();

// ---- cursor ----------------------------------------------------------------------------

// A cursor image; null means none (the cursor is then invisible).
using Cursor = const void*;
Cursor winGetCursor();
// Answers the previous image.
Cursor winSetCursor(Cursor cursor);
// The display count: the cursor shows while it is at least 0 and an image is
// set. Answers the count after the change.
int winShowCursor(bool show);
int winGetCursorCount();
bool winIsCursorVisible();

// ---- messages ---------------------------------------------------------------------------

// Takes the next message for the window, or one for no window in particular
// (the quit message; the close message of a quit request), off the queue;
// false when none waits. Events of other windows are dropped.
bool winPeekMessage(Window* window, Message* out);
// Queues a message for the window; safe from any thread.
bool winPostMessage(Window* window, uint32_t id, uintptr_t wParam, intptr_t lParam);
// Queues APP_MSG_QUIT with the exit code.
void winPostQuitMessage(int exitCode);
// Hands a taken message to the window's handler; the quit message goes nowhere.
intptr_t winDispatchMessage(Window* window, const Message& message);
// Calls the window's handler at once.
intptr_t winSendMessage(Window* window, uint32_t id, uintptr_t wParam, intptr_t lParam);
// What a message does when its handler passes it on.
intptr_t winDefWindowProc(Window* window, uint32_t id, uintptr_t wParam, intptr_t lParam);

// ---- message boxes -------------------------------------------------------------------------

enum : uint32_t { WIN_MB_ERROR = 0x10, WIN_MB_WARNING = 0x30, WIN_MB_INFORMATION = 0x40 };
// Every box is also handed to this log as "caption: text" (null: none).
void winSetMessageBoxLog(void (*log)(const char* line));
// Headless: writes "caption: text" to stderr and answers at once. Otherwise
// waits for the player's OK. Answers 1 (OK).
int winMessageBox(Window* parent, const char* caption, const char* text, uint32_t flags);
// Only the box, for callers that report the text themselves: false when the
// run is headless or the box cannot be shown; else after the player's OK.
bool winShowMessageBox(Window* parent, const char* caption, const char* text, uint32_t flags);

}  // namespace win
