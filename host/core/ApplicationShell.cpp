/*
 * Runs the host's main window: it drains the window's messages, offers each one to the registered
 * callbacks and then dispatches it, and tells the caller whether to go on. Activation, foreground,
 * cursor and restore calls work on the same window handle and flags. Reset comes first,
 * AttachWindow supplies the handle, and Release tears everything down in a fixed order. Methods
 * call each other and run callbacks while holding m_Lock, so the lock must let the same thread
 * enter again.
 */
#include "ApplicationShell.h"

#include <string>
#include <vector>

#include "Shell.h"
#include "Text.h"
#include "Window.h"

namespace {

win::Window* asWindow(WindowHandle handle) { return static_cast<win::Window*>(handle); }

// Every message box also reaches the debug output.
void logMessageBox(const char* line) { shellPrintf("%s", line); }

}  // namespace

// ---- messages ----------------------------------------------------------------------

int ApplicationShellClass::appPumpMessages() {
  // Held through callbacks and dispatch, so another thread's appRequestExit waits until the queue
  // has been drained.
  os::CriticalLock lock(m_Lock);
  bool quit = false;
  win::Message message;
  // The window is looked up again each time: a callback may destroy it.
  while (win::winPeekMessage(asWindow(m_Window), &message)) {
    // Callbacks run before the window's own dispatch, so they see a message before its default
    // effects.
    CallCallbacks(message.id, message.wParam, message.lParam);
    win::winDispatchMessage(asWindow(m_Window), message);
    if (message.id == APP_MSG_QUIT) {
      quit = true;
      // Messages behind the quit message stay in the queue.
      break;
    }
  }
  // 1 means go on. An exit request is remembered, so every later call answers 0 until Reset, while
  // a quit message counts for this call alone.
  return !m_ExitRequested && !quit ? 1 : 0;
}

void ApplicationShellClass::appRequestExit() {
  os::CriticalLock lock(m_Lock);
  m_ExitRequested = 1;
}

// Leaves the list's current position on the entry it returns; appRemoveMessageCallback relies on
// that.
ApplicationShellClass::MessageCallback* ApplicationShellClass::FindCallback(uint32_t messageId,
                                                                            AppMessageCallback callback) {
  if (!m_Callbacks) return nullptr;
  for (int ok = m_Callbacks->First(); ok; ok = m_Callbacks->Next()) {
    auto* entry = static_cast<MessageCallback*>(m_Callbacks->GetCurrent());
    if (entry->messageId == messageId && entry->callback == callback) return entry;
  }
  return nullptr;
}

void ApplicationShellClass::CallCallbacks(uint32_t messageId, uintptr_t wParam, intptr_t lParam) {
  if (!m_Callbacks) return;
  // A callback may add or remove callbacks (itself too) and so free the list
  // under our feet: call from a copy, and skip one that was removed meanwhile.
  std::vector<AppMessageCallback> matching;
  for (int ok = m_Callbacks->First(); ok; ok = m_Callbacks->Next()) {
    auto* entry = static_cast<MessageCallback*>(m_Callbacks->GetCurrent());
    if (entry->messageId == messageId) matching.push_back(entry->callback);
  }
  // If A and B are registered and A removes B, B is found missing and not called. One added by A
  // is not in the copy and waits for the next message.
  for (AppMessageCallback callback : matching)
    if (FindCallback(messageId, callback)) callback(wParam, lParam);
}

void ApplicationShellClass::appAddMessageCallback(uint32_t messageId, AppMessageCallback callback) {
  os::CriticalLock lock(m_Lock);
  // The list exists only while it has entries: it is made here on the first registration and
  // deleted with the last removal.
  if (!m_Callbacks) m_Callbacks = new ListClass;
  // The pair of id and function must be unique; the same function may serve several ids.
  if (FindCallback(messageId, callback)) {
    shellPrintf("Duplicate message callback! MsgID = %d", static_cast<int>(messageId));
    return;
  }
  m_Callbacks->Append(new MessageCallback{messageId, callback});
}

void ApplicationShellClass::appRemoveMessageCallback(uint32_t messageId, AppMessageCallback callback) {
  os::CriticalLock lock(m_Lock);
  MessageCallback* entry = FindCallback(messageId, callback);
  if (!entry) return;
  // Takes out the node FindCallback stopped on, so no other walk of the list may come between the
  // two calls. The entry is a separate allocation and is deleted after it.
  m_Callbacks->RemoveCurrent();
  delete entry;
  if (m_Callbacks->GetCount() == 0) {
    delete m_Callbacks;
    m_Callbacks = nullptr;
  }
}

void ApplicationShellClass::FreeCallbacks() {
  if (!m_Callbacks) return;
  m_Callbacks->DeleteAll<MessageCallback>();
  delete m_Callbacks;
  m_Callbacks = nullptr;
}

// ---- activation and the window ------------------------------------------------------------

void ApplicationShellClass::appActivate(int flag) {
  os::CriticalLock lock(m_Lock);
  if (m_Window) {
    if (flag) {
      appSetForeground(0);
      if (!m_Windowed) appShowCursor(0);
    } else {
      // With a second monitor the player may just be working there; the game stays up.
      if (m_Active && !m_Windowed && m_MonitorCount <= 1) appMinimize();
      appShowCursor(1);
    }
  }
  // Set last, because the minimise test above needs the old value: only a change from active to
  // inactive minimises, and a repeated deactivation does not.
  m_Active = flag;
}

void ApplicationShellClass::appSetForeground(int show) {
  os::CriticalLock lock(m_Lock);
  win::Window* w = asWindow(m_Window);
  if (!w) return;
  shellPrintf("appSetForeground: attempting to bring g_hWnd to the foreground...");
  // Foreground and focus are requested only when the window lacks the focus, but the show step
  // below runs either way.
  if (win::winGetFocusWindow() == w) {
    shellPrintf("...we're already foreground!");
  } else {
    win::winSetForeground(w);
    win::winSetFocus(w);
  }
  if (show) {
    shellPrintf("appSetForeground: calling ShowWindow...");
    win::winShowWindow(w, m_Windowed ? win::ShowMode::Normal : win::ShowMode::Maximized);
  }
}

void ApplicationShellClass::appSetWindowPos(int x, int y, int width, int height) {
  os::CriticalLock lock(m_Lock);
  win::winSetWindowPosTopmost(asWindow(m_Window), x, y, width, height);
}

void ApplicationShellClass::appGetWindowRect(KeshRect* rect) {
  os::CriticalLock lock(m_Lock);
  win::winGetWindowRect(asWindow(m_Window), rect);
}

void ApplicationShellClass::appMinimize() { win::winShowWindow(asWindow(m_Window), win::ShowMode::Minimized); }

void ApplicationShellClass::appRestoreWindow() {
  os::CriticalLock lock(m_Lock);
  win::Window* w = asWindow(m_Window);
  if (!w) return;
  // The rectangle recorded by AttachWindow, so a move made since then is undone. Width and height
  // come from the edges: 100 to 740 gives 640.
  const KeshRect& r = m_WindowRect;
  win::winShowWindow(w, win::ShowMode::Restore);
  win::winSetWindowPosTopmost(w, r.left, r.top, r.right - r.left, r.bottom - r.top);
  appSetForeground(1);
}

void ApplicationShellClass::appShowCursor(int flag) {
  os::CriticalLock lock(m_Lock);
  if (flag) {
    win::winSetCursor(m_SavedCursor);
    // Showing and hiding move a counter, and the cursor is visible from 0 up. From -3 this takes
    // three calls, returning -2, -1 and 0.
    while (win::winShowCursor(true) < 0) {
    }
  } else {
    win::winSetCursor(nullptr);
    // The reverse: calls go on until the counter is below 0, so from 2 it takes three.
    while (win::winShowCursor(false) >= 0) {
    }
  }
}

void ApplicationShellClass::appSetText(const char* text) {
  strCopy(m_Text, text ? text : "", sizeof m_Text);
  // Set even for a null text, which is stored as an empty one.
  m_TextPresent = 1;
}

// ---- host side ------------------------------------------------------------------------------------

void ApplicationShellClass::Reset() {
  os::CriticalLock lock(m_Lock);
  m_Active = m_Windowed = m_TextPresent = m_ExitRequested = 0;
  m_Window = nullptr;
  m_Instance = 0;
  m_Guid = nullptr;
  m_WindowRect = {};
  FreeCallbacks();
  // The cursor that appShowCursor(1) puts back after a hide has set it to null.
  m_SavedCursor = win::winGetCursor();
  m_Text[0] = '\0';
  std::string current = os::osGetCurrentDirectory();
  strCopy(m_WorkingDirectory, current.c_str(), sizeof m_WorkingDirectory);
  if (current.size() >= sizeof m_WorkingDirectory)
    shellPrintf("Working directory %s is longer than %d characters!", current.c_str(), KESH_MAX_PATH - 1);
  // Installed here and taken out again in Release.
  win::winSetMessageBoxLog(&logMessageBox);
}

void ApplicationShellClass::AttachWindow(WindowHandle window, uintptr_t instance, const KeshGuid* guid) {
  m_Window = window;
  m_Instance = instance;
  m_Guid = guid;
  os::CriticalLock lock(m_Lock);
  // This record is what appRestoreWindow later puts back.
  win::winGetWindowRect(asWindow(m_Window), &m_WindowRect);
}

void ApplicationShellClass::DetachWindow() {
  os::CriticalLock lock(m_Lock);
  m_Window = nullptr;
}

void ApplicationShellClass::Release(IFMInterface* ifm) {
  {
    // The handles are cleared first, so module exits that ask for the window get null. The lock is
    // given up before the modules are released.
    os::CriticalLock lock(m_Lock);
    m_Window = nullptr;
    m_Instance = 0;
  }
  // Module exits still reach APP while their libraries are freed here.
  shellReleaseHostInterfaces();
  {
    os::CriticalLock lock(m_Lock);
    // Freed only after the modules are gone, so their exits can still remove their own callbacks.
    FreeCallbacks();
  }
  if (ifm) ifm->ifmUnregisterInterface("APP");
  // The log hook goes before video is shut down, which is the last step.
  win::winSetMessageBoxLog(nullptr);
  win::winQuitVideo();
}
