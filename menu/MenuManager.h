// MenuManagerClass: the MNU service. Owns the menu phase: the start-up file, the display, the
// stack of screens, the history of visited menus, the message queue that screens and items
// steer it by, the fades between screens, the wait cursor and the two modal boxes.
#pragma once
#include <string>
#include <vector>

#include "MenuContext.h"
#include "Os.h"
#include "interfaces/mnu.h"

class IniFileClass;
class MenuScreenClass;
class MessageBoxClass;
class InputBoxClass;

class MenuManagerClass final : public MNUInterface {
 public:
  MenuManagerClass();
  ~MenuManagerClass();

  // The state of a freshly loaded module: no screen, empty history and queue, user value -1.
  void Reset();
  // Unloads everything the manager still holds (the module's exit).
  void Shutdown();

  int mnuRun(const char* menuDirectory, const char* startupFile, const char* startMenu) override;
  int mnuGetMouseItem() override;
  void mnuSetFocusItem(int id) override;
  int mnuGetActivatedItem() override;
  int mnuGetFocusItem() override;
  void mnuSelectItem(int id) override;
  void mnuPostMessage(int type, int value) override;
  int mnuInputEvent(const DeviceEventClass* event) override;
  void mnuGetScreenSize(int* width, int* height) override;
  void mnuSetDefaultDestination(const char* name) override;
  int mnuSetBackgroundImage(const char* file) override;
  void mnuSetMenuBackground(const char* file) override;
  void mnuPushHistory(const char* name) override;
  void mnuPopHistory() override;
  void mnuClearHistory() override;
  void mnuSetRememberMenu(int flag) override;
  void mnuSetBackgroundMusic(const char* file) override;
  int mnuGetItemInterface(int id, int kind, void** out) override;
  void mnuCopyText(const char* define, char* buffer, int length) override;
  int mnuLookUpText(const char* define) override;
  IniFileClass* mnuGetScreenIniFile(int flag) override;
  void mnuShowCursor() override;
  void mnuShowWaitCursor() override;
  void mnuHideWaitCursor() override;
  int mnuMessageBox(const char* text, int buttonSet) override;
  void mnuCloseMessageBox() override;
  int mnuInputBox(const char* prompt, const char* defaultText, char* buffer, int length, const char* info) override;
  int mnuPasswordBox(const char* prompt, char* buffer, int length, const char* info) override;
  void mnuAttachInput() override;
  int mnuIsInfoShown() override { return m_InfoShown; }
  int mnuIsHelpShown() override { return m_HelpShown; }
  int mnuVerifyHostStamp(const char* stamp) override;
  void mnuSetUserValue(int value) override { m_UserValue = value; }
  int mnuGetUserValue() override { return m_UserValue; }
  const char* mnuGetMenuDirectory() override { return m_MenuDirectory; }
  char* mnuGetStartFailure(char* buffer, int size) override;
  void mnuAddNotice(const char* text) override;

  // The three stages of mnuRun, apart for tests: the start-up (false when it failed; the
  // directory is popped then), one loop pass (its result), and the fade-out and teardown.
  bool StartRun(const char* menuDirectory, const char* startupFile, const char* startMenu);
  int RunPass();
  void EndRun();

  void SetHelpShown() { m_HelpShown = 1; }
  void SetInfoShown() { m_InfoShown = 1; }
  int IsInputEnabled() const { return m_InputEnabled; }
  MenuScreenClass* GetCurrentScreen() const { return m_Screens.empty() ? nullptr : m_Screens.back(); }
  int GetScreenCount() const { return int(m_Screens.size()); }
  int GetHistoryCount() const { return int(m_History.size()); }
  const char* GetCurrentMenuName() const { return m_CurrentMenu; }
  IniFileClass* GetStartupIni() const { return m_StartupIni; }
  float GetFadeTime() const { return m_FadeTime; }
  const char* GetMenuBackground() const { return m_MenuBackground; }

  // One frame of a modal box's loop: the clock, input, the screen's cursor. Answers the
  // frame's milliseconds, or -1 when the program must quit.
  int ModalFrameBegin();
  void ModalFrameEnd(int ms);
  // The current screen covered by a box, and uncovered again.
  void SuspendScreen();
  void ResumeScreen();
  // Draws the current screen's mouse cursor at the mouse position.
  void DrawScreenCursor();

 private:
  int RunInputBox(const char* prompt, const char* defaultText, char* buffer, int length, const char* info, bool password);
  struct Message {
    int type, value;
  };

  bool OpenScreen(const char* name, bool withHistory);
  void CloseTopScreen();
  void UnloadAllScreens();
  void TakeMessages(int* result, bool* redraw);
  // The destination of item id on the current screen, or the default one (logged); empty
  // when neither is set.
  std::string DestinationOf(int id);
  void FadeOut(int mode);
  void FadeIn(int mode);
  // Runs a started fade until it ends: at once when the start finished it, else until the
  // fader reports the end, after the fade time and one second at the most.
  void RunFadeToEnd(int startResult);
  int FrameMs();
  bool PushHistoryCopy(const char* name);
  // Logs a reason the run cannot start and keeps it for mnuGetStartFailure.
  void RefuseStart(const std::string& reason);

  os::CriticalSection m_Lock;
  os::CriticalSection m_QueueLock;
  std::vector<Message> m_Incoming;

  int m_AppActive = 0;
  IniFileClass* m_StartupIni = nullptr;
  int m_Width = 640, m_Height = 480, m_ColourDepth = 16;
  int m_Remember = 0;
  float m_FadeTime = 0.0f;
  char m_MenuDirectory[KESH_MAX_PATH] = {};
  char m_CurrentMenu[KESH_MAX_PATH] = {};
  char m_DefaultDestination[KESH_MAX_PATH] = {};
  char m_MenuDataFile[KESH_MAX_PATH] = {};
  char m_MenuTextFile[KESH_MAX_PATH] = {};
  char m_MenuBackground[KESH_MAX_PATH] = {};
  std::string m_StartFailure;
  std::vector<std::string> m_Notices;  // for the player, shown once the first screen stands
  int m_TimeDateLoaded = 0;
  int m_MenuTextLoaded = 0;
  int m_DisplayStarted = 0;
  MessageBoxClass* m_MessageBox = nullptr;
  InputBoxClass* m_InputBox = nullptr;
  DspAnimationClass* m_WaitCursor = nullptr;
  int m_Opening = 0;
  int m_InputEnabled = 0;
  int m_InfoShown = 0, m_HelpShown = 0;
  int m_UserValue = -1;
  std::vector<MenuScreenClass*> m_Screens;
  std::vector<std::string> m_History;
};
