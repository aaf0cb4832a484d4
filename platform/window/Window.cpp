/*
 * Puts a message-based window interface on top of SDL: events wait in SDL's queue until
 * winPeekMessage polls them, translate turns each into zero or more messages in the pending list,
 * and winPeekMessage hands these out one at a time. The caller passes a message to
 * winDispatchMessage, which calls the window's procedure or, without one, winDefWindowProc. Posted
 * messages travel through SDL's queue too, while sent ones call the procedure directly. Windows,
 * pending messages, cursor and start-up flags share one global state, used without a lock. Video
 * comes up on first need, and winQuitVideo returns nearly all of that state to its start.
 */
#include "Window.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "WindowKeys.h"
#include "shell/Switches.h"

namespace win {

// Made by winCreateWindow and freed by winDestroyWindow. SDL events name a window by its id, so
// findWindow uses that to get back here.
struct Window {
  SDL_Window* sdl = nullptr;
  uint32_t id = 0;
  WindowProc proc = nullptr;
  bool fullScreen = false;
  // Drivers without a window manager (offscreen) never report minimising, so
  // the last request is kept as well.
  bool minimized = false;
  std::string title;
};

namespace {

// The one arrow image; any non-null value would do, SDL draws its own.
constexpr char kArrowCursor = 0;

struct Queued {
  Window* window;  // null: a message of the thread (the quit message)
  Message message;
};

struct LayerState {
  bool eventsUp = false;
  bool videoUp = false;
  // Remembers a failed video start, so later calls fail at once instead of trying again;
  // winQuitVideo clears it.
  bool videoFailed = false;
  // All ones means not registered, which is also what SDL returns when it has no numbers left, so
  // one test covers both.
  uint32_t postEvent = static_cast<uint32_t>(-1);
  std::vector<Window*> windows;
  // One event can make several messages; they wait here in order.
  std::deque<Queued> pending;
  int cursorCount = 0;
  Cursor cursor = &kArrowCursor;
  // Drivers without a window system (offscreen, dummy) track no focus; there
  // nobody else can take it, so the window last asked for it has it.
  Window* assumedFocus = nullptr;
  void (*boxLog)(const char*) = nullptr;
};

LayerState g_Layer;

// Narrows a 64-bit result to int by holding it at the nearest limit, so coordinates that are too
// large do not wrap around to the other side.
int clampToInt(int64_t value) { return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : int(value); }

// right - left, at least 1, and without overflow for any pair.
int clampedExtent(int left, int right) { return std::max(1, clampToInt(int64_t(right) - left)); }

// A null on either side gives false, so callers can pass an unset environment variable or a
// missing driver name directly.
bool equalsNoCase(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

bool driverWithoutWindowSystem() {
  if (!g_Layer.videoUp) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return equalsNoCase(driver, "offscreen") || equalsNoCase(driver, "dummy");
}

// A variable that is set but empty counts as not set.
bool envSet(const char* name) {
  const char* v = getenv(name);
  return v && *v;
}

Window* findWindow(uint32_t id) {
  for (Window* w : g_Layer.windows)
    if (w->id == id) return w;
  return nullptr;
}

// Compares the pointer without reading through it, so a handle whose window was destroyed can be
// tested without touching freed memory.
bool isOurs(Window* window) {
  return window && std::find(g_Layer.windows.begin(), g_Layer.windows.end(), window) != g_Layer.windows.end();
}

// Does nothing until video is up. Cursor changes made earlier are kept in the state and take
// effect when winInitVideo calls this.
void applyCursor() {
  if (!g_Layer.videoUp) return;
  SDL_ShowCursor(winIsCursorVisible() ? SDL_ENABLE : SDL_DISABLE);
}

void queue(Window* window, uint32_t id, uintptr_t wParam, intptr_t lParam) {
  g_Layer.pending.push_back({window, {id, wParam, lParam}});
}

// Puts x in the low 16 bits and y in the next 16. The step through uint16_t keeps a negative x out
// of the y half: (-1, 2) gives 0x0002FFFF.
intptr_t packPoint(int x, int y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                               static_cast<uint16_t>(x));
}

// The buttons come from the caller, as they belong to the event; the modifier keys are read as
// they stand at the time of translation.
uintptr_t mouseFlags(uint32_t buttons) {
  uintptr_t flags = 0;
  if (buttons & SDL_BUTTON_LMASK) flags |= APP_MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) flags |= APP_MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) flags |= APP_MK_MBUTTON;
  SDL_Keymod mod = SDL_GetModState();
  if (mod & KMOD_SHIFT) flags |= APP_MK_SHIFT;
  if (mod & KMOD_CTRL) flags |= APP_MK_CONTROL;
  return flags;
}

void translateWindowEvent(const SDL_WindowEvent& e) {
  Window* w = findWindow(e.windowID);
  if (!w) return;
  switch (e.event) {
    // The order the activation messages come in on the system the modules were written for.
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      queue(w, APP_MSG_ACTIVATE_APP, 1, 0);
      queue(w, APP_MSG_ACTIVATE, APP_WA_ACTIVE, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      queue(w, APP_MSG_ACTIVATE, APP_WA_INACTIVE, 0);
      queue(w, APP_MSG_ACTIVATE_APP, 0, 0);
      queue(w, APP_MSG_KILL_FOCUS, 0, 0);
      break;
    case SDL_WINDOWEVENT_CLOSE: queue(w, APP_MSG_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_EXPOSED: queue(w, APP_MSG_PAINT, 0, 0); break;
    case SDL_WINDOWEVENT_MINIMIZED: w->minimized = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: w->minimized = false; break;
    default: break;
  }
}

// A key without an entry in the key table is dropped here, though its text can still arrive
// through translateText.
void translateKey(const SDL_KeyboardEvent& e) {
  Window* w = findWindow(e.windowID);
  KeyInfo key;
  if (!w || !winKeyFromScancode(e.keysym.scancode, &key)) return;
  bool down = e.type == SDL_KEYDOWN;
  // The Alt key counts as Alt by itself, because on its release the modifier state may no longer
  // hold it and the release must still be a system key.
  bool alt = (e.keysym.mod & KMOD_ALT) || key.virtualKey == WIN_VK_MENU;
  // Alt combinations and F10 are the system's keys; AltGr (Ctrl+Alt) types characters.
  bool sys = (alt && !(e.keysym.mod & KMOD_CTRL)) || key.virtualKey == WIN_VK_F10;
  // The low bits hold 1 and the scan code starts at bit 16, so scan code 0x1E gives 0x001E0001
  // before the flags.
  uint32_t lParam = 1u | (static_cast<uint32_t>(key.scanCode) << 16);
  if (key.extended) lParam |= APP_KEY_EXTENDED;
  if (alt) lParam |= APP_KEY_ALT_HELD;
  // A first press has neither this flag nor the released one, a repeat has this one, and a release
  // has both.
  if (!down || e.repeat) lParam |= APP_KEY_WAS_DOWN;
  if (!down) lParam |= APP_KEY_RELEASED;
  uint32_t id = down ? (sys ? APP_MSG_SYS_KEY_DOWN : APP_MSG_KEY_DOWN) : (sys ? APP_MSG_SYS_KEY_UP : APP_MSG_KEY_UP);
  queue(w, id, key.virtualKey, static_cast<intptr_t>(lParam));
  // Text events carry no control characters; a text field still expects these
  // four as characters after their key.
  if (down && !sys) {
    // translateText drops characters below 0x20, so these do not arrive twice.
    uint8_t vk = key.virtualKey;
    if (vk == WIN_VK_BACK || vk == WIN_VK_TAB || vk == WIN_VK_RETURN || vk == WIN_VK_ESCAPE)
      queue(w, APP_MSG_CHAR, vk, 1);
  }
}

// Decodes one UTF-8 sequence; advances *p. Malformed bytes give -1.
long nextCodePoint(const unsigned char** p) {
  const unsigned char* s = *p;
  unsigned char c = *s++;
  // The top bits of the first byte tell how many bytes follow: 0xC3 >> 5 is 6, so one follows. A
  // continuation byte such as 0x80 fits no case and is malformed as a start.
  int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
  if (extra < 0) {
    *p = s;
    return -1;
  }
  // The mask strips the length marker. For C3 A9, 0xC3 & 0x1F is 3, and the loop makes (3 << 6) |
  // 0x29, which is 0xE9.
  long cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    // The byte that breaks the sequence is not consumed, so it is decoded next as a start of its
    // own. The text's closing zero also fails this test, which keeps a cut-off sequence from
    // running past the end.
    if ((*s & 0xC0) != 0x80) {
      *p = s;
      return -1;
    }
    cp = (cp << 6) | (*s++ & 0x3F);
  }
  *p = s;
  return cp;
}

void translateText(const SDL_TextInputEvent& e) {
  Window* w = findWindow(e.windowID);
  if (!w) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(e.text);
  while (*p) {
    long cp = nextCodePoint(&p);
    // Skips control characters and also the -1 of a malformed sequence; the rest of the text is
    // still translated.
    if (cp < 0x20) continue;
    int code = winCodePageFromCodePoint(static_cast<uint32_t>(cp));
    // The message carries a code page value, not the Unicode one, and characters that map below
    // 0x20 are left out.
    if (code >= 0x20) queue(w, APP_MSG_CHAR, static_cast<uintptr_t>(code), 1);
  }
}

void translateMouse(const SDL_Event& e) {
  if (e.type == SDL_MOUSEMOTION) {
    Window* w = findWindow(e.motion.windowID);
    if (!w) return;
    // The cursor message goes first, so the window can choose its cursor before it handles the
    // move. The low half holds the hit code and the high half the mouse message it belongs to.
    queue(w, APP_MSG_SET_CURSOR, reinterpret_cast<uintptr_t>(w), APP_HT_CLIENT | (APP_MSG_MOUSE_MOVE << 16));
    queue(w, APP_MSG_MOUSE_MOVE, mouseFlags(e.motion.state), packPoint(e.motion.x, e.motion.y));
    return;
  }
  const SDL_MouseButtonEvent& b = e.button;
  Window* w = findWindow(b.windowID);
  if (!w) return;
  bool down = e.type == SDL_MOUSEBUTTONDOWN;
  uint32_t id;
  switch (b.button) {
    case SDL_BUTTON_LEFT: id = down ? APP_MSG_LBUTTON_DOWN : APP_MSG_LBUTTON_UP; break;
    case SDL_BUTTON_RIGHT: id = down ? APP_MSG_RBUTTON_DOWN : APP_MSG_RBUTTON_UP; break;
    case SDL_BUTTON_MIDDLE: id = down ? APP_MSG_MBUTTON_DOWN : APP_MSG_MBUTTON_UP; break;
    default: return;
  }
  // SDL's state may already be ahead of this event. If a press and its release were both gathered
  // before the press is translated, the button reads as up, so its bit is set by hand for the
  // press and cleared for the release.
  uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
  if (down)
    buttons |= SDL_BUTTON(b.button);
  else
    buttons &= ~SDL_BUTTON(b.button);
  if (down) queue(w, APP_MSG_SET_CURSOR, reinterpret_cast<uintptr_t>(w), APP_HT_CLIENT | (id << 16));
  queue(w, id, mouseFlags(buttons), packPoint(b.x, b.y));
}

void translate(const SDL_Event& e) {
  if (e.type == g_Layer.postEvent) {
    Window* w = e.user.windowID ? findWindow(e.user.windowID) : nullptr;
    // Window id 0 marks a message of the thread, which goes on with a null window.
    if (e.user.windowID && !w) return;  // its window is gone
    queue(w, static_cast<uint32_t>(e.user.code), reinterpret_cast<uintptr_t>(e.user.data1),
          reinterpret_cast<intptr_t>(e.user.data2));
    return;
  }
  switch (e.type) {
    // A request to end the program (a signal, the session ending) closes
    // whichever window is pumped, the same way its close box does.
    case SDL_QUIT: queue(nullptr, APP_MSG_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT: translateWindowEvent(e.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: translateKey(e.key); break;
    case SDL_TEXTINPUT: translateText(e.text); break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: translateMouse(e); break;
    default: break;
  }
}

bool initEvents() {
  if (g_Layer.eventsUp) return true;
  // The registered event number outlives winQuitVideo, so a restart brings the subsystem up again
  // and keeps the number.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return false;
  g_Layer.eventsUp = true;
  // Registered once per process: SDL hands out new numbers on every call.
  if (g_Layer.postEvent == static_cast<uint32_t>(-1)) g_Layer.postEvent = SDL_RegisterEvents(1);
  return true;
}

}  // namespace

// ---- video ------------------------------------------------------------------------

bool winInitVideo() {
  // The result is not checked, since starting SDL's video also starts its events. The call is
  // still needed to register the number for posted messages.
  initEvents();
  if (g_Layer.videoUp) return true;
  if (g_Layer.videoFailed) return false;
  // Closing the window is a close message of ours, not a second quit event;
  // and whether a full-screen window gives way on deactivation is the
  // application shell's decision (it depends on the monitor count).
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    g_Layer.videoFailed = true;
    return false;
  }
  g_Layer.videoUp = true;
  // Applies show and cursor calls made before video was up.
  applyCursor();
  return true;
}

void winQuitVideo() {
  while (!g_Layer.windows.empty()) winDestroyWindow(g_Layer.windows.back());
  // Destroying the windows removed their own messages; this drops what is left for the thread.
  g_Layer.pending.clear();
  if (g_Layer.videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (g_Layer.eventsUp) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  // Clearing the failure flag too lets a later winInitVideo try again.
  g_Layer.videoUp = g_Layer.eventsUp = g_Layer.videoFailed = false;
  // The next start finds the cursor as a fresh process does.
  g_Layer.cursor = &kArrowCursor;
  g_Layer.cursorCount = 0;
}

bool winIsHeadless() {
  // The switch is asked first and wins over a working display.
  const char* noBox = switchText(KeshSwitch::NoMessageBox);
  if (noBox && strcmp(noBox, "1") == 0) return true;
  // Before video is up there is no current driver, so the one requested through the environment is
  // used.
  const char* driver = g_Layer.videoUp ? SDL_GetCurrentVideoDriver() : getenv("SDL_VIDEODRIVER");
  if (equalsNoCase(driver, "offscreen") || equalsNoCase(driver, "dummy")) return true;
  if (g_Layer.videoUp) return false;
  if (g_Layer.videoFailed) return true;
  // With nothing started and no driver named, either display variable is enough to expect a
  // screen.
  return !envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY");
}

const char* winGetLastError() { return SDL_GetError(); }

// ---- monitors ---------------------------------------------------------------------------

int winGetMonitorCount() {
  if (!winInitVideo()) return 0;
  int n = SDL_GetNumVideoDisplays();
  return n < 0 ? 0 : n;
}

bool winGetMonitorRect(int index, KeshRect* out) {
  SDL_Rect r;
  // The right and bottom edges lie just outside the monitor: a display at x 1920 that is 1280 wide
  // gives 1920 to 3200. On failure the output is left as it was.
  if (!out || !winInitVideo() || SDL_GetDisplayBounds(index, &r) != 0) return false;
  *out = {r.x, r.y, r.x + r.w, r.y + r.h};
  return true;
}

// Picks the monitor that shares the largest area with the rectangle. A rectangle from x 1800 to
// 2120 over two monitors that meet at 1920 has 120 columns on the first and 200 on the second, so
// at equal height the second wins. A tie keeps the lower index, no overlap gives 0, and no monitor
// gives -1.
int winMonitorFromRect(const KeshRect& rect) {
  int n = winGetMonitorCount();
  if (n <= 0) return -1;
  int best = 0;
  int64_t bestArea = 0;
  for (int i = 0; i < n; ++i) {
    KeshRect m;
    if (!winGetMonitorRect(i, &m)) continue;
    // In 64 bits: a rectangle far off every monitor must not overflow.
    int64_t w = int64_t(std::min(rect.right, m.right)) - std::max(rect.left, m.left);
    int64_t h = int64_t(std::min(rect.bottom, m.bottom)) - std::max(rect.top, m.top);
    if (w > 0 && h > 0 && w * h > bestArea) {
      bestArea = w * h;
      best = i;
    }
  }
  return best;
}

bool winGetScreenSize(int* width, int* height) {
  SDL_DisplayMode mode;
  // Reads the first display's desktop mode. When this fails, neither output is written, so the
  // caller must check the result.
  if (!winInitVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  *width = mode.w;
  *height = mode.h;
  return true;
}

// ---- the window ----------------------------------------------------------------------------

Window* winCreateWindow(const WindowDesc& desc) {
  if (!winInitVideo()) return nullptr;
  uint32_t flags = SDL_WINDOW_SHOWN;
  if (desc.openGL) flags |= SDL_WINDOW_OPENGL;
  if (desc.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  // This full-screen kind keeps the desktop's display mode and does not switch the resolution.
  if (desc.fullScreen) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP;
  int width = clampedExtent(desc.rect.left, desc.rect.right);
  int height = clampedExtent(desc.rect.top, desc.rect.bottom);
  SDL_Window* sdl =
      SDL_CreateWindow(desc.title ? desc.title : "", desc.rect.left, desc.rect.top, width, height, flags);
  if (!sdl) return nullptr;
  Window* w = new Window;
  w->sdl = sdl;
  w->id = SDL_GetWindowID(sdl);
  w->proc = desc.proc;
  w->fullScreen = desc.fullScreen;
  w->title = desc.title ? desc.title : "";
  // From here on findWindow knows the window. Events SDL raised while creating it are still in
  // SDL's queue and get translated later, so they are not lost.
  g_Layer.windows.push_back(w);
  return w;
}

void winDestroyWindow(Window* window) {
  // Null, or a handle already destroyed and not in the list, is ignored.
  if (!isOurs(window)) return;
  auto& ws = g_Layer.windows;
  ws.erase(std::find(ws.begin(), ws.end(), window));
  auto& q = g_Layer.pending;
  // Messages already translated would otherwise hold a dangling pointer. Those still in SDL's
  // queue carry the id, which findWindow no longer finds, so translate drops them.
  q.erase(std::remove_if(q.begin(), q.end(), [window](const Queued& m) { return m.window == window; }), q.end());
  if (g_Layer.assumedFocus == window) g_Layer.assumedFocus = nullptr;
  SDL_DestroyWindow(window->sdl);
  delete window;
}

SDL_Window* winGetSdlWindow(Window* window) { return window ? window->sdl : nullptr; }
bool winIsFullScreen(Window* window) { return window && window->fullScreen; }
const char* winGetTitle(Window* window) { return window ? SDL_GetWindowTitle(window->sdl) : ""; }

bool winGetClientSize(Window* window, int* width, int* height) {
  if (!window) return false;
  // This is the size of the content without borders; winGetWindowRect includes them.
  SDL_GetWindowSize(window->sdl, width, height);
  return true;
}

void winShowWindow(Window* window, ShowMode mode) {
  if (!window) return;
  SDL_Window* s = window->sdl;
  switch (mode) {
    case ShowMode::Hide: SDL_HideWindow(s); break;
    case ShowMode::Normal:
    case ShowMode::Restore:
      SDL_ShowWindow(s);
      // Either sign of being minimised is enough, as the stored flag and SDL's own can differ. A
      // maximised window returns to its normal size here as well.
      if (window->minimized || (SDL_GetWindowFlags(s) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)))
        SDL_RestoreWindow(s);
      window->minimized = false;
      break;
    case ShowMode::Maximized:
      SDL_ShowWindow(s);
      if (window->minimized) SDL_RestoreWindow(s);
      // A full-screen window already covers its display, so it is shown and restored but not
      // maximised.
      if (!window->fullScreen) SDL_MaximizeWindow(s);
      window->minimized = false;
      break;
    case ShowMode::Minimized:
      SDL_MinimizeWindow(s);
      window->minimized = true;
      break;
  }
}

bool winIsMinimized(Window* window) {
  return window && (window->minimized || (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED));
}

bool winIsShown(Window* window) { return window && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN); }

void winSetForeground(Window* window) {
  if (!window) return;
  // Recorded with any driver, but winGetFocusWindow uses it just where SDL has no window system to
  // report the focus.
  g_Layer.assumedFocus = window;
  SDL_RaiseWindow(window->sdl);
}

void winSetFocus(Window* window) {
  if (!window) return;
  g_Layer.assumedFocus = window;
  // Only some drivers can hand the focus over directly; raising asks for it too.
  if (SDL_SetWindowInputFocus(window->sdl) != 0) SDL_RaiseWindow(window->sdl);
}

Window* winGetFocusWindow() {
  if (!g_Layer.videoUp) return nullptr;
  SDL_Window* focus = SDL_GetKeyboardFocus();
  // SDL's answer comes first. When nothing has the focus the pointer is null and matches no entry,
  // since a window without an SDL window is not added to the list.
  for (Window* w : g_Layer.windows)
    if (w->sdl == focus) return w;
  return driverWithoutWindowSystem() ? g_Layer.assumedFocus : nullptr;
}

namespace {
struct Borders {
  int top = 0, left = 0, bottom = 0, right = 0;
};
Borders bordersOf(Window* window) {
  Borders b;
  // Not every driver can tell the border sizes. Zeros then make the outer rectangle equal to the
  // content.
  if (SDL_GetWindowBordersSize(window->sdl, &b.top, &b.left, &b.bottom, &b.right) != 0) b = {};
  return b;
}
}  // namespace

// SDL reports the content's position and size, so the borders are added around it. Content at x
// 100, 640 wide, with borders of 4 on both sides gives left 96 and right 744.
bool winGetWindowRect(Window* window, KeshRect* out) {
  if (!window || !out) return false;
  int x, y, w, h;
  SDL_GetWindowPosition(window->sdl, &x, &y);
  SDL_GetWindowSize(window->sdl, &w, &h);
  Borders b = bordersOf(window);
  *out = {clampToInt(int64_t(x) - b.left), clampToInt(int64_t(y) - b.top), clampToInt(int64_t(x) + w + b.right),
          clampToInt(int64_t(y) + h + b.bottom)};
  return true;
}

// Takes the outer rectangle and does the reverse of winGetWindowRect: x 96 and width 648 with
// borders of 4 place the content at 100 with width 640. A size smaller than the borders becomes 1.
void winSetWindowPosTopmost(Window* window, int x, int y, int width, int height) {
  if (!window) return;
  Borders b = bordersOf(window);
  SDL_SetWindowAlwaysOnTop(window->sdl, SDL_TRUE);
  SDL_SetWindowPosition(window->sdl, clampToInt(int64_t(x) + b.left), clampToInt(int64_t(y) + b.top));
  SDL_SetWindowSize(window->sdl, std::max(1, clampToInt(int64_t(width) - b.left - b.right)),
                    std::max(1, clampToInt(int64_t(height) - b.top - b.bottom)));
  SDL_ShowWindow(window->sdl);
}

void winPumpEvents() {
  // This moves system events into SDL's queue and translates nothing; the messages appear when
  // winPeekMessage polls.
  if (g_Layer.eventsUp) SDL_PumpEvents();
}

// ---- cursor -----------------------------------------------------------------------------------

Cursor winGetCursor() { return g_Layer.cursor; }

// A null cursor hides the pointer whatever the show count is. The previous one is returned so that
// a caller can put it back.
Cursor winSetCursor(Cursor cursor) {
  Cursor previous = g_Layer.cursor;
  g_Layer.cursor = cursor;
  applyCursor();
  return previous;
}

// The calls nest: two hides take the count from 0 to -2, and one show brings it to -1, still
// hidden. A second show makes the cursor visible again.
int winShowCursor(bool show) {
  g_Layer.cursorCount += show ? 1 : -1;
  applyCursor();
  return g_Layer.cursorCount;
}

int winGetCursorCount() { return g_Layer.cursorCount; }
bool winIsCursorVisible() { return g_Layer.cursorCount >= 0 && g_Layer.cursor; }

// ---- messages ------------------------------------------------------------------------------------

bool winPeekMessage(Window* window, Message* out) {
  for (;;) {
    // Waiting messages go out before SDL is polled again, so those made from one event stay
    // together and ahead of the next event's.
    while (!g_Layer.pending.empty()) {
      Queued q = g_Layer.pending.front();
      g_Layer.pending.pop_front();
      // Messages of the thread go to whichever window is asking. A message for another window has
      // already been removed and is dropped, not kept for a later call.
      if (!q.window || q.window == window) {
        *out = q.message;
        return true;
      }
    }
    SDL_Event e;
    // An event may translate to nothing, so the loop goes on until a message fits or SDL's queue
    // is empty.
    if (!g_Layer.eventsUp || !SDL_PollEvent(&e)) return false;
    translate(e);
  }
}

bool winPostMessage(Window* window, uint32_t id, uintptr_t wParam, intptr_t lParam) {
  if (!initEvents() || g_Layer.postEvent == static_cast<uint32_t>(-1)) return false;
  SDL_Event e;
  SDL_zero(e);
  e.type = g_Layer.postEvent;
  // The id travels instead of the pointer, so translate can notice a window destroyed in the
  // meantime. SDL's window ids start at 1, which leaves 0 free for the thread.
  e.user.windowID = window ? window->id : 0;
  e.user.code = static_cast<int32_t>(id);
  e.user.data1 = reinterpret_cast<void*>(wParam);
  e.user.data2 = reinterpret_cast<void*>(lParam);
  // Going through SDL's queue keeps the message in order with input already waiting there. A full
  // queue or an event filter makes this false.
  return SDL_PushEvent(&e) == 1;
}

void winPostQuitMessage(int exitCode) {
  // Widening through the signed type first keeps a negative code intact, so -1 can be read back
  // from wParam as -1.
  winPostMessage(nullptr, APP_MSG_QUIT, static_cast<uintptr_t>(static_cast<intptr_t>(exitCode)), 0);
}

intptr_t winDispatchMessage(Window* window, const Message& message) {
  // The quit message is for the caller's loop, which must look for it in what winPeekMessage
  // returned.
  if (message.id == APP_MSG_QUIT) return 0;
  return winSendMessage(window, message.id, message.wParam, message.lParam);
}

intptr_t winSendMessage(Window* window, uint32_t id, uintptr_t wParam, intptr_t lParam) {
  if (!window) return 0;
  return window->proc ? window->proc(window, id, wParam, lParam) : winDefWindowProc(window, id, wParam, lParam);
}

// The follow-up messages go back through winSendMessage, so a window's own procedure can catch
// them. Alt+F4 becomes a close command and then a close message, and the chain ends there with 0.
intptr_t winDefWindowProc(Window* window, uint32_t id, uintptr_t wParam, intptr_t lParam) {
  switch (id) {
    case APP_MSG_SYS_KEY_DOWN:
      // Alt+F4 closes, also where no window manager is there to do it.
      if (wParam == WIN_VK_F4 && (static_cast<uint32_t>(lParam) & APP_KEY_ALT_HELD))
        return winSendMessage(window, APP_MSG_SYS_COMMAND, APP_SC_CLOSE, 0);
      return 0;
    case APP_MSG_SYS_KEY_UP:
      if (wParam == WIN_VK_MENU || wParam == WIN_VK_F10)
        return winSendMessage(window, APP_MSG_SYS_COMMAND, APP_SC_KEYMENU, 0);
      return 0;
    case APP_MSG_SYS_COMMAND:
      switch (wParam) {
        case APP_SC_CLOSE: return winSendMessage(window, APP_MSG_CLOSE, 0, 0);
        case APP_SC_MINIMIZE: winShowWindow(window, ShowMode::Minimized); break;
        case APP_SC_MAXIMIZE: winShowWindow(window, ShowMode::Maximized); break;
        case APP_SC_RESTORE: winShowWindow(window, ShowMode::Restore); break;
        default: break;  // there is no system menu to open
      }
      return 0;
    // APP_MSG_CLOSE: the window stays until its owner destroys it, so nobody
    // holds a handle to a window that is already gone.
    default: return 0;
  }
}

// ---- message boxes -----------------------------------------------------------------------------

void winSetMessageBoxLog(void (*log)(const char* line)) { g_Layer.boxLog = log; }

bool winShowMessageBox(Window* parent, const char* caption, const char* text, uint32_t flags) {
  // False means that no box was shown, and winMessageBox then falls back to stderr.
  if (winIsHeadless()) return false;
  uint32_t sdlFlags = (flags & 0xF0) == WIN_MB_ERROR     ? SDL_MESSAGEBOX_ERROR
                      : (flags & 0xF0) == WIN_MB_WARNING ? SDL_MESSAGEBOX_WARNING
                                                         : SDL_MESSAGEBOX_INFORMATION;
  // A parent that is null or already destroyed gives a box without a parent.
  return SDL_ShowSimpleMessageBox(sdlFlags, caption ? caption : "", text ? text : "",
                                  isOurs(parent) ? parent->sdl : nullptr) == 0;
}

int winMessageBox(Window* parent, const char* caption, const char* text, uint32_t flags) {
  if (!caption) caption = "";
  if (!text) text = "";
  // The nulls are replaced above because a std::string cannot be built from a null pointer.
  std::string line = std::string(caption) + ": " + text;
  // Logged before the box opens, because the box blocks until someone closes it.
  if (g_Layer.boxLog) g_Layer.boxLog(line.c_str());
  if (winShowMessageBox(parent, caption, text, flags)) return 1;
  // Nobody is there to press OK (or the box could not be shown): say it and go on.
  fprintf(stderr, "%s\n", line.c_str());
  return 1;
}

}  // namespace win
