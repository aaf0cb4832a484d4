// APP: the application shell around the host's one main window.
#pragma once
#include <cstdint>
#include "types.h"

// Message callbacks receive the message's two parameters.
using AppMessageCallback = void (*)(uintptr_t wParam, intptr_t lParam);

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
