#include "HostWindow.h"

#include <string>

#include "Host.h"
#include "Os.h"
#include "Shell.h"
#include "core/ApplicationShell.h"
#include "interfaces/dsp.h"
#include "interfaces/gfx.h"
#include "interfaces/inp.h"
#include "interfaces/net.h"

const KeshGuid ApplicationGuid = {
    {0xB3, 0xCF, 0xCD, 0x2A, 0xB0, 0x76, 0x49, 0xD8, 0x98, 0x7C, 0xD0, 0x42, 0xCD, 0xE9, 0x4B, 0x98}};

namespace {

// The window class. Only the caption and the handler mean anything to our
// window layer; the rest is kept for what the window is: redrawn whole on a
// size change (CS_HREDRAW | CS_VREDRAW), icon resource 101 large and small, no
// class cursor (the application shell sets it), a black background, menu
// name "Menu". Windowed it is a pop-up overlapped window with a frame;
// full-screen a topmost pop-up without one.
struct HostWindowClass {
  const char* name = "cvWindowClass";
  const char* caption = "Talvora";
  uint32_t styles = 0x0002 | 0x0001;
  int iconResource = 101;
  const char* menuName = "Menu";
  win::WindowProc proc = &hostWindowProc;
};

const HostWindowClass g_WindowClass;
uintptr_t g_Instance = 0;

// The host's APP is always its own application shell.
ApplicationShellClass* hostApp() { return static_cast<ApplicationShellClass*>(g_Shell.app); }

win::ShowMode showModeOf(int showFlag) {
  switch (showFlag) {
    case HOST_SW_HIDE: return win::ShowMode::Hide;
    case HOST_SW_SHOWMINIMIZED:
    case HOST_SW_MINIMIZE:
    case HOST_SW_SHOWMINNOACTIVE: return win::ShowMode::Minimized;
    case HOST_SW_SHOWMAXIMIZED: return win::ShowMode::Maximized;
    default: return win::ShowMode::Normal;
  }
}

// A full-screen window covers the monitor that the [Window] rectangle chooses.
KeshRect fullScreenRect(const KeshRect& chooser) {
  KeshRect r = {};
  int monitor = win::winMonitorFromRect(chooser);
  if (monitor >= 0 && win::winGetMonitorRect(monitor, &r)) return r;
  int width = 0, height = 0;
  if (win::winGetScreenSize(&width, &height)) r = {0, 0, width, height};
  return r;
}

// Fetched and released around each call; a module that is not loaded is skipped.
template <class T, class Call>
void callIfRegistered(const char* tag, Call call) {
  T* iface = nullptr;
  if (!shellGetInterface(tag, &iface) || !iface) return;
  call(iface);
  shellReleaseInterface(tag, &iface);
}

}  // namespace

void hostRegisterWindowClass(uintptr_t instance) {
  g_Instance = instance;
}

int hostCreateWindow(uintptr_t instance, int showFlag) {
  ApplicationShellClass* app = hostApp();
  if (!app) return 0;
  hostRegisterWindowClass(instance);
  const HostState& h = g_Host;
  KeshRect rect = {h.windowPosX, h.windowPosY, h.windowPosX + h.windowWidth, h.windowPosY + h.windowHeight};
  int windowed = app->appIsWindowed();

  win::WindowDesc desc;
  desc.title = g_WindowClass.caption;
  desc.proc = g_WindowClass.proc;
  desc.openGL = true;
  desc.rect = windowed ? rect : fullScreenRect(rect);
  desc.fullScreen = !windowed;
  desc.topmost = !windowed;
  win::Window* window = win::winCreateWindow(desc);
  if (!window) {
    // The menus still run without OpenGL; the renderer will say why it cannot.
    shellPrintf("Unable to create an OpenGL window (%s); trying without.", win::winGetLastError());
    desc.openGL = false;
    window = win::winCreateWindow(desc);
  }
  if (!window) {
    // The size asked for is what the player can change in startup.ini.
    const KeshRect& r = desc.rect;
    std::string text = "Unable to create the main window of " + std::to_string(int64_t(r.right) - r.left) + " x " +
                       std::to_string(int64_t(r.bottom) - r.top) +
                       (windowed ? " (windowed, startup.ini [Window] WindowWidth and WindowHeight) at "
                                 : " (full-screen) at ") +
                       std::to_string(r.left) + ", " + std::to_string(r.top) + ": " + win::winGetLastError();
    hostReportFailure(text.c_str());
    return 0;
  }
  if (!windowed) app->appShowCursor(0);

  win::winSetFocus(window);
  win::winShowWindow(window, showModeOf(showFlag));
  win::winSetForeground(window);
  // No update call: the first paint message comes with the window system's exposure.

  g_Shell.guid = ApplicationGuid;
  g_Shell.instance = g_Instance;
  g_Shell.window = window;
  app->AttachWindow(window, g_Instance, &g_Shell.guid);
  return 1;
}

void hostDestroyWindow() {
  g_Host.shuttingDown = 1;
  ApplicationShellClass* app = hostApp();
  if (!app) return;
  auto* window = static_cast<win::Window*>(app->appGetWindowHandle());
  app->DetachWindow();
  g_Shell.window = nullptr;
  win::winDestroyWindow(window);
}

intptr_t hostWindowProc(win::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  APPInterface* app = g_Shell.app;
  if (g_Host.shuttingDown || !app) return win::winDefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case APP_MSG_ACTIVATE: hostActivate(static_cast<int>(wParam & 0xFFFF)); return 0;
    case APP_MSG_ACTIVATE_APP: hostActivate(static_cast<int>(wParam)); return 0;
    case APP_MSG_KILL_FOCUS: hostActivate(0); return 0;
    case APP_MSG_CLOSE:
      app->appRequestExit();
      break;
    case APP_MSG_SET_CURSOR:
      if (app->appIsWindowed()) break;
      app->appShowCursor(0);
      return 1;
    case APP_MSG_SYS_COMMAND:
      // Full-screen there is nothing to size, move or maximise, and Alt must
      // not open a menu; closing still works.
      if (!app->appIsWindowed() && (wParam == APP_SC_SIZE || wParam == APP_SC_MOVE || wParam == APP_SC_MAXIMIZE ||
                                    wParam == APP_SC_KEYMENU || wParam == APP_SC_MONITORPOWER))
        return 0;
      break;
    default: break;
  }
  return win::winDefWindowProc(window, message, wParam, lParam);
}

void hostActivate(int flag) {
  shellPrintf("***** entering activate(%d) *****", flag);
  APPInterface* app = g_Shell.app;
  if (app && app->appGetWindowHandle()) {
    app->appActivate(flag);
    callIfRegistered<INPInterface>("INP", [flag](INPInterface* inp) { inp->inpActivate(flag); });
    callIfRegistered<DSPInterface>("DSP", [flag](DSPInterface* dsp) { dsp->dspSetActive(flag); });
    callIfRegistered<GFXInterface>("GFX", [flag](GFXInterface* gfx) { gfx->gfxSetActive(flag); });
    if (!flag) callIfRegistered<NETInterface>("NET", [](NETInterface* net) { net->netDisconnect(); });
  }
  shellPrintf("***** exiting activate() *****");
}

int hostWaitForWindow(uint32_t timeoutMs) {
  APPInterface* app = g_Shell.app;
  if (!app) return 0;
  uint32_t start = os::osTimeMs();
  while (!app->appGetWindowHandle()) {
    if (os::osTimeDiff(os::osTimeMs(), start) >= timeoutMs) {
      shellPrintf("hostWaitForWindow: no main window after %u ms!", timeoutMs);
      return 0;
    }
    os::osSleepMs(100);
  }
  hostActivate(1);
  auto* window = static_cast<win::Window*>(app->appGetWindowHandle());
  start = os::osTimeMs();
  while (win::winGetFocusWindow() != window) {
    // The focus may never come (another program holds it, or no window
    // manager hands it over); the run goes on without it.
    if (os::osTimeDiff(os::osTimeMs(), start) >= timeoutMs) {
      shellPrintf("hostWaitForWindow: no keyboard focus after %u ms; going on.", timeoutMs);
      return 0;
    }
    win::winSetFocus(window);
    os::osSleepMs(100);
    win::winPumpEvents();
  }
  return 1;
}
