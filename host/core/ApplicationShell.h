// APP: the application shell around the host's one main window. It pumps the
// window's messages through the callbacks modules register, keeps the active
// and windowed states, the cursor, and the handles every module asks for.
#pragma once
#include <cstdint>

#include "List.h"
#include "Os.h"
#include "interfaces/app.h"
#include "interfaces/ifm.h"

class ApplicationShellClass final : public APPInterface {
 public:
  int appPumpMessages() override;
  void appRequestExit() override;
  int appIsActive() override { return m_Active; }
  void appActivate(int flag) override;
  const char* appGetWorkingDirectory() override { return m_WorkingDirectory; }
  void appSetWindowed(int flag) override { m_Windowed = flag; }
  int appIsWindowed() override { return m_Windowed; }
  void appSetForeground(int show) override;
  void appSetWindowPos(int x, int y, int width, int height) override;
  void appGetWindowRect(KeshRect* rect) override;
  void appMinimize() override;
  void appRestoreWindow() override;
  void appShowCursor(int flag) override;
  void appSetText(const char* text) override;
  int appHasText() override { return m_TextPresent; }
  WindowHandle appGetWindowHandle() override { return m_Window; }
  uintptr_t appGetInstanceHandle() override { return m_Instance; }
  const KeshGuid* appGetApplicationGuid() override { return m_Guid; }
  void appReserved18() override {}
  void appReserved19() override {}
  void appAddMessageCallback(uint32_t messageId, AppMessageCallback callback) override;
  void appRemoveMessageCallback(uint32_t messageId, AppMessageCallback callback) override;

  // Core start-up: every flag, both handles and the callbacks cleared; the
  // current cursor remembered; the current directory captured as the working
  // directory (native form, '/' separators).
  void Reset();
  // After the window is created: the handles and the GUID (which must outlive
  // the run), then the window's screen rectangle is recorded.
  void AttachWindow(WindowHandle window, uintptr_t instance, const KeshGuid* guid);
  // The window was destroyed: its handle is forgotten so no one reaches a freed window.
  void DetachWindow();
  // Core shut-down: handles cleared, the host's shell part released, every
  // callback freed, APP unregistered from ifm (when given).
  void Release(IFMInterface* ifm);

  // Counted at core start-up; a deactivated full-screen window gives way only on one monitor.
  void SetMonitorCount(int count) { m_MonitorCount = count; }
  int GetMonitorCount() const { return m_MonitorCount; }
  int IsExitRequested() const { return m_ExitRequested; }
  const KeshRect& GetRecordedRect() const { return m_WindowRect; }
  const char* GetText() const { return m_Text; }
  int GetCallbackCount() const { return m_Callbacks ? m_Callbacks->GetCount() : 0; }

 private:
  struct MessageCallback {
    uint32_t messageId;
    AppMessageCallback callback;
  };
  MessageCallback* FindCallback(uint32_t messageId, AppMessageCallback callback);
  void CallCallbacks(uint32_t messageId, uintptr_t wParam, intptr_t lParam);
  void FreeCallbacks();

  os::CriticalSection m_Lock;
  int32_t m_Active = 0;
  int32_t m_Windowed = 0;
  int32_t m_TextPresent = 0;
  WindowHandle m_Window = nullptr;
  uintptr_t m_Instance = 0;
  const KeshGuid* m_Guid = nullptr;
  char m_WorkingDirectory[KESH_MAX_PATH] = {};
  const void* m_SavedCursor = nullptr;
  KeshRect m_WindowRect = {};
  int32_t m_ExitRequested = 0;
  ListClass* m_Callbacks = nullptr;
  char m_Text[KESH_MAX_PATH] = {};
  int m_MonitorCount = 1;
};
