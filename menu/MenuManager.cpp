/*
 * Runs the menu system from a start-up ini: mnuRun calls StartRun, repeats RunPass until a pass
 * gives a nonzero result or the program is to quit, and then calls EndRun. Open screens lie in
 * m_Screens, newest last, beside m_History, a list of menu names for the way back. Requests to
 * open, replace or close a screen are queued by mnuPostMessage, and TakeMessages carries them out
 * at the start of the next pass. FadeOut and FadeIn frame those changes and turn m_InputEnabled
 * off and on. m_Lock covers set-up, teardown and message handling, while m_QueueLock guards just
 * m_Incoming, so posting never waits for a fade.
 */
#include "MenuManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "IniFile.h"
#include "MenuBoxes.h"
#include "MenuScreen.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"

namespace {

constexpr int kIniBuffer = 61440;
// Growable arrays of the manager refuse to reach this many entries.
constexpr size_t kMaxEntries = 32767;

// The input callback carries no object, so events reach the manager through g_Menu, and are
// dropped while no manager is set there.
void menuInputHandler(const DeviceEventClass* event) {
  if (g_Menu.manager) g_Menu.manager->mnuInputEvent(event);
}

// The program is to end: a quit message or a request. Kept as a request, so that the loop
// that looks next sees it too.
bool mustQuit() {
  // Without an app object nothing can ask for an end, so the answer is no.
  if (!g_Shell.app) return false;
  if (g_Shell.app->appPumpMessages()) return false;
  g_Shell.app->appRequestExit();
  return true;
}

}  // namespace

MenuManagerClass::MenuManagerClass() = default;
MenuManagerClass::~MenuManagerClass() = default;

// Drops the screen pointers without deleting them, so it belongs where no screen is open;
// UnloadAllScreens is the call that frees them.
void MenuManagerClass::Reset() {
  m_Screens.clear();
  m_History.clear();
  m_UserValue = -1;
  m_CurrentMenu[0] = m_DefaultDestination[0] = m_MenuDataFile[0] = m_MenuTextFile[0] = m_MenuBackground[0] = 0;
  m_MenuDirectory[0] = 0;
  os::CriticalLock lock(m_QueueLock);
  m_Incoming.clear();
}

// Every pointer is nulled after its delete, so this may follow EndRun, which has already freed the
// same objects, or run twice.
void MenuManagerClass::Shutdown() {
  {
    // Held for the clear alone, so that the screens below are destroyed without the queue lock.
    os::CriticalLock lock(m_QueueLock);
    m_Incoming.clear();
  }
  mnuClearHistory();
  UnloadAllScreens();
  delete m_MessageBox;
  m_MessageBox = nullptr;
  delete m_InputBox;
  m_InputBox = nullptr;
  delete m_StartupIni;
  m_StartupIni = nullptr;
}

// ---- run -------------------------------------------------------------------------------------

int MenuManagerClass::mnuRun(const char* menuDirectory, const char* startupFile, const char* startMenu) {
  // A refused start gives 1, and so does a pass that ends with 2; another nonzero result gives 0.
  // A type 0 message with value 1 therefore ends the run with 0, one with value 2 ends it with 1,
  // and one with value 0 lets the loop go on.
  if (!StartRun(menuDirectory, startupFile, startMenu)) return 1;
  int result = 0;
  do {
    result = RunPass();
    // Quitting overrides whatever the pass answered. With no app object the run ends after a
    // single pass.
    if (!g_Shell.app || !g_Shell.app->appPumpMessages()) result = 2;
    int active = g_Shell.app ? g_Shell.app->appIsActive() : 1;
    if (active && !m_AppActive)
      if (MenuScreenClass* screen = GetCurrentScreen()) screen->Restore();
    // The previous state is kept so that Restore runs once, on the change from inactive to active,
    // and not in each active pass.
    m_AppActive = active;
  } while (result == 0);
  EndRun();
  return result == 2 ? 1 : 0;
}

// Returns true once the display is up, even if the start menu could not be opened. In that case
// the first RunPass finds no screen and answers 2, and EndRun then cleans up in the ordinary way.
bool MenuManagerClass::StartRun(const char* menuDirectory, const char* startupFile, const char* startMenu) {
  m_StartFailure.clear();
  FMGInterface* fmg = g_Shell.fmg;
  if (fmg) {
    // Matched by one pop: at the end of this method if the start fails, otherwise in EndRun.
    fmg->fmgPushDirectory();
    if (!strIsEmpty(menuDirectory)) fmg->fmgChangeDirectory(menuDirectory);
  }
  // Read back rather than copied from the argument, so an empty menuDirectory leaves the directory
  // that is already current.
  strCopy(m_MenuDirectory, os::osGetCurrentDirectory().c_str(), sizeof m_MenuDirectory);
  bool ok = false;
  {
    os::CriticalLock lock(m_Lock);
    char path[KESH_MAX_PATH];
    pathCombineWithExt(m_MenuDirectory, startupFile ? startupFile : "", "INI", path, sizeof path);
    if (!fmg || !fmg->fmgFileExists(path, 0)) {
      RefuseStart(std::string("...menu system start-up file ") + path + " not found!.");
    } else {
      delete m_StartupIni;
      m_StartupIni = new IniFileClass(path, 0, 0, kIniBuffer);
      IniFileClass* ini = m_StartupIni;
      m_Width = ini->GetInt("Screenframe", "Width", 640);
      m_Height = ini->GetInt("Screenframe", "Height", 480);
      m_ColourDepth = ini->GetInt("Screenframe", "ColorDepth", 16);
      ini->GetString("Screenframe", "StartMenu", "", m_CurrentMenu, sizeof m_CurrentMenu);
      ini->GetString("Screenframe", "MenuDataFilename", "", m_MenuDataFile, sizeof m_MenuDataFile);
      ini->GetString("Screenframe", "TextFilename", "", m_MenuTextFile, sizeof m_MenuTextFile);
      char timeDate[KESH_MAX_PATH];
      ini->GetString("Screenframe", "TimeDateTextFilename", "", timeDate, sizeof timeDate);
      m_TimeDateLoaded = 0;
      if (g_Menu.txt && timeDate[0]) m_TimeDateLoaded = g_Menu.txt->txtLoadTimeDateTextFile(timeDate);
      m_FadeTime = ini->GetFloat("Screenframe", "FadeTime", 0.0f);
      // Written as a negated comparison so that NaN is caught too, since it fails every ordered
      // test. So -1, 61 and NaN become 0, while 60 is kept.
      if (!(m_FadeTime >= 0.0f) || m_FadeTime > 60.0f) {
        shellPrintf("...[Screenframe] FadeTime=%g cannot be used, 0 is taken instead", double(m_FadeTime));
        m_FadeTime = 0.0f;
      }
      if (!m_MenuDataFile[0])
        shellPrintf("...no menu data file specified...");
      else
        fmg->fmgAppendCatalog(m_MenuDataFile);
      // The colour depth comes first in this initializer, before width and height.
      KeshDisplayMode mode{m_ColourDepth, m_Width, m_Height};
      if (g_Menu.dsp && g_Menu.dsp->dspInitialize(&mode)) {
        m_DisplayStarted = 1;
        char cursor[KESH_MAX_PATH];
        ini->GetString("Screenframe", "WaitMouseCursor", "", cursor, sizeof cursor);
        m_WaitCursor = menuCreateAnimation(ini, cursor, false);
        if (m_WaitCursor) m_WaitCursor->Show(0);
        mnuAttachInput();
        m_MenuTextLoaded = 0;
        if (g_Menu.txt) {
          if (m_MenuTextFile[0]) {
            g_Menu.txt->txtLoadTextFile(m_MenuTextFile);
            // The text file counts as loaded only if its first entry can be fetched; EndRun
            // unloads it only when this flag is set.
            m_MenuTextLoaded = g_Menu.txt->txtGetTextByIndex(m_MenuTextFile, 0) != nullptr;
          } else {
            shellPrintf("...no text file specified...");
          }
        }
        m_MessageBox = new MessageBoxClass;
        m_MessageBox->Read(ini, "MessageBox");
        m_InputBox = new InputBoxClass;
        m_InputBox->Read(ini, "InputBox");
        // A start menu given by the caller wins over the StartMenu entry of the ini.
        if (!strIsEmpty(startMenu)) strCopy(m_CurrentMenu, startMenu, sizeof m_CurrentMenu);
        std::string start = m_CurrentMenu;
        if (!OpenScreen(start.c_str(), true)) {
          shellPrintf("Unable to loead Menu Surface %s!", start.c_str());
          // The loop's first pass ends the run: the host learns that no menu was shown.
          RefuseStart(start.empty() ? "...no start menu is named ([Screenframe] StartMenu of " + std::string(path) + ")"
                                    : "...the start menu " + start + " could not be opened");
        }
        ok = true;
      } else {
        char text[160];
        snprintf(text, sizeof text, "...unable to initialize the display for the menus (%d x %d, %d-bit)!", m_Width,
                 m_Height, m_ColourDepth);
        RefuseStart(g_Menu.dsp ? text : "...no display manager (DSP) for the menus!");
        // EndRun is not called after a refused start, so the catalog, the time and date texts and
        // the ini are given back here.
        if (m_MenuDataFile[0]) fmg->fmgRemoveCatalog(m_MenuDataFile);
        if (m_TimeDateLoaded && g_Menu.txt) g_Menu.txt->txtUnloadTimeDateTextFile();
        m_TimeDateLoaded = 0;
        delete m_StartupIni;
        m_StartupIni = nullptr;
      }
    }
  }
  if (!ok) {
    if (fmg) fmg->fmgPopDirectory();
    return false;
  }
  // Flushed before the fade-in, whose last step lets the player's input through.
  if (g_Menu.inp) g_Menu.inp->inpFlush();
  if (g_Menu.fad) g_Menu.fad->fadSetDefaultTime(m_FadeTime);
  if (g_Menu.clk) g_Menu.clk->clkReset();
  FadeIn(0);
  m_AppActive = g_Shell.app ? g_Shell.app->appIsActive() : 1;
  return true;
}

// Logs the reason and keeps it for mnuGetStartFailure until the next StartRun clears it. A later
// reason replaces an earlier one.
void MenuManagerClass::RefuseStart(const std::string& reason) {
  shellPrintf("%s", reason.c_str());
  m_StartFailure = reason;
}

// Gives an empty string if the last start had no failure. A null buffer or a size below 1 is left
// alone, and the buffer is returned as it came.
char* MenuManagerClass::mnuGetStartFailure(char* buffer, int size) {
  if (buffer && size > 0) strCopy(buffer, m_StartFailure.c_str(), size);
  return buffer;
}

// Only stored here; RunPass shows the notices once a screen accepts input. Null and empty texts
// are ignored.
void MenuManagerClass::mnuAddNotice(const char* text) {
  if (text && *text) m_Notices.emplace_back(text);
}

// Undoes StartRun. The fade comes first because it still needs the screen and the display, and the
// boxes and screens are deleted before the display is shut down.
void MenuManagerClass::EndRun() {
  m_InputEnabled = 0;
  if (g_Menu.fad) RunFadeToEnd(g_Menu.fad->fadFadeOut(0));
  if (g_Menu.snd && g_Menu.snd->sndIsStreamPlaying()) g_Menu.snd->sndStopStream();
  {
    os::CriticalLock lock(m_Lock);
    menuReleaseAnimation(&m_WaitCursor);
    delete m_InputBox;
    m_InputBox = nullptr;
    delete m_MessageBox;
    m_MessageBox = nullptr;
    UnloadAllScreens();
    if (g_Menu.dsp && m_DisplayStarted) g_Menu.dsp->dspShutdown();
    m_DisplayStarted = 0;
    if (g_Menu.txt) {
      if (m_MenuTextFile[0] && m_MenuTextLoaded) g_Menu.txt->txtUnloadTextFile(m_MenuTextFile);
      if (m_TimeDateLoaded) g_Menu.txt->txtUnloadTimeDateTextFile();
    }
    m_MenuTextLoaded = m_TimeDateLoaded = 0;
    if (g_Menu.inp) {
      // From here on input no longer calls back into the manager.
      g_Menu.inp->inpSetEventCallback(nullptr);
      g_Menu.inp->inpSetSecondEventCallback(nullptr);
    }
    if (g_Menu.snd) {
      g_Menu.snd->sndStopAllSounds();
      g_Menu.snd->sndReleaseAllSounds();
    }
    if (m_MenuDataFile[0] && g_Shell.fmg) g_Shell.fmg->fmgRemoveCatalog(m_MenuDataFile);
    delete m_StartupIni;
    m_StartupIni = nullptr;
  }
  if (g_Shell.fmg) g_Shell.fmg->fmgPopDirectory();
}

// Limits the step so that one long stall does not make the screens leap ahead: 1500 ms counts as
// 200, and a negative reading as 0. Without a clock a frame is taken as 50 ms.
int MenuManagerClass::FrameMs() {
  if (!g_Menu.clk) return 50;
  return std::clamp(g_Menu.clk->clkGetFrameMs(), 0, 200);
}

// Works on the messages that were waiting when it was called; one posted during the handling stays
// queued for the next pass. With types 2, 5 and 3 pending, 2 opens its screen, 5 reaches the
// handler of the new screen, and 3 is dropped because 2 has already steered.
void MenuManagerClass::TakeMessages(int* result, bool* redraw) {
  std::vector<Message> pending;
  {
    os::CriticalLock lock(m_QueueLock);
    // Swapping empties the queue in one step, so the lock is not held through the fades and screen
    // loading below.
    pending.swap(m_Incoming);
  }
  bool steered = false;
  int fadesIn = 0;
  for (const Message& m : pending) {
    if (m.type >= 0 && m.type <= 4) {
      // Only the first message that steers the loop counts in a pass.
      if (steered) continue;
      steered = true;
    }
    switch (m.type) {
      case 0:
        *result = m.value;
        break;
      // Closes the top screen and returns to the one under it. If that was the last, RunPass finds
      // no screen and ends the run.
      case 1:
        FadeOut(1);
        CloseTopScreen();
        FadeIn(1);
        *redraw = true;
        break;
      // Opens the destination over the present screen, which stays loaded. With no destination at
      // all the run ends with 2.
      case 2: {
        if (!GetCurrentScreen()) break;
        std::string destination = DestinationOf(m.value);
        if (destination.empty()) {
          *result = 2;
          break;
        }
        FadeOut(1);
        if (!OpenScreen(destination.c_str(), true)) shellPrintf("Unable to loead Menu Surface %s!", destination.c_str());
        FadeIn(1);
        *redraw = true;
        break;
      }
      // Replaces all open screens by the destination. Unlike type 2, a missing destination leaves
      // everything as it is.
      case 3: {
        if (!GetCurrentScreen()) break;
        std::string destination = DestinationOf(m.value);
        if (destination.empty()) break;
        FadeOut(0);
        UnloadAllScreens();
        if (!OpenScreen(destination.c_str(), true)) shellPrintf("Unable to loead Menu Surface %s!", destination.c_str());
        FadeIn(0);
        break;
      }
      // Goes back to the newest name in the history, with all open screens unloaded first.
      case 4: {
        if (!GetCurrentScreen()) break;
        std::string last;
        if (!m_History.empty()) {
          last = m_History.back();
          m_History.pop_back();
        }
        // Covers both an empty history and a stored empty name, which PushHistoryCopy makes from a
        // null.
        if (last.empty()) {
          shellPrintf("...last menu name not specified! - Exiting out of menu system instead...");
          *result = 2;
          break;
        }
        FadeOut(0);
        UnloadAllScreens();
        // Opened without history, or the menu being left would be pushed and going back twice
        // would lead forward again.
        if (!OpenScreen(last.c_str(), false)) shellPrintf("Unable to loead Menu Surface %s!", last.c_str());
        FadeIn(0);
        break;
      }
      case 5:
        if (MenuScreenClass* screen = GetCurrentScreen())
          if (ScreenHandlerClass* handler = screen->GetHandler()) handler->HandleCommand(m.value);
        break;
      case 6:
        *redraw = true;
        break;
      default:
        // Unknown types are dropped.
        break;
    }
    // The post set m_InputEnabled to 0, so finding it set here shows that FadeIn ran for this
    // message.
    if (m.type >= 1 && m.type <= 4 && m_InputEnabled) ++fadesIn;
  }
  // The post took input away; a message that led to no fade-in (a result of 0, a replace
  // without destination) gives it back, or the screen would never hear the player again.
  if (steered && !fadesIn && *result == 0) m_InputEnabled = 1;
}

// One turn of the run: messages, clock, input, then drawing and sound. 0 means go on; anything
// else ends the loop in mnuRun.
int MenuManagerClass::RunPass() {
  int result = 0;
  bool redraw = false;
  {
    os::CriticalLock lock(m_Lock);
    TakeMessages(&result, &redraw);
  }
  m_InfoShown = m_HelpShown = 0;
  MenuScreenClass* screen = GetCurrentScreen();
  // Having no screen ends the run with 2, even if a message has just set another result.
  if (!screen) return 2;
  int ms = 50;
  if (g_Menu.clk) {
    g_Menu.clk->clkTick();
    ms = FrameMs();
  }
  if (g_Menu.inp) g_Menu.inp->inpUpdate();
  // The input update can call back into the manager, so the pointer from before it is not relied
  // on.
  screen = GetCurrentScreen();
  if (!screen) return result ? result : 2;
  if (redraw && g_Menu.dsp) g_Menu.dsp->dspFlip();
  if (m_WaitCursor && m_WaitCursor->IsShown() && g_Menu.inp) {
    int x = 0, y = 0;
    g_Menu.inp->inpGetMousePosition(&x, &y);
    m_WaitCursor->SetPosition(x, y);
    m_WaitCursor->Draw();
  }
  screen->Update(ms);
  if (g_Menu.snd) g_Menu.snd->sndUpdate();
  if (g_Menu.dsp) g_Menu.dsp->dspUpdate(ms);
  // Over the first screen once it faded in and was drawn: the player reads each and goes on.
  if (m_InputEnabled && !m_Notices.empty()) {
    std::vector<std::string> notices;
    // Emptied before the boxes run, so each notice is shown once and one added meanwhile waits for
    // a later pass.
    notices.swap(m_Notices);
    for (const std::string& notice : notices) mnuMessageBox(notice.c_str(), 2);
  }
  return result;
}

// ---- screens ----------------------------------------------------------------------------------

std::string MenuManagerClass::DestinationOf(int id) {
  MenuScreenClass* screen = GetCurrentScreen();
  const char* destination = screen ? screen->DestinationOf(id) : nullptr;
  if (!strIsEmpty(destination)) return destination;
  if (m_DefaultDestination[0]) {
    shellPrintf("...destination menu name not specified...  using %s isntead...", m_DefaultDestination);
    return m_DefaultDestination;
  }
  return "";
}

bool MenuManagerClass::PushHistoryCopy(const char* name) {
  // The test counts the entry about to be added: at 32765 entries one more fits, at 32766 the push
  // is refused.
  if (m_History.size() + 1 >= kMaxEntries) return false;
  m_History.emplace_back(name ? name : "");
  return true;
}

// On failure the screen below is resumed and m_CurrentMenu keeps its old value, so the caller can
// go on with what was there. An empty name or a full list is refused before anything is suspended.
bool MenuManagerClass::OpenScreen(const char* name, bool withHistory) {
  if (strIsEmpty(name) || m_Screens.size() + 1 >= kMaxEntries) return false;
  std::string opened = name;
  // The screen below is greyed before the new one is made: the items it redraws then stay under
  // the new screen's (a popup's panel), not over them.
  MenuScreenClass* previous = GetCurrentScreen();
  if (previous) previous->Suspend();
  MenuScreenClass* screen = MenuScreenClass::Load(opened.c_str(), m_StartupIni, false);
  // m_Remember still belongs to the menu being left, and m_CurrentMenu still holds its name.
  // Leaving A, which is remembered, for B pushes A here, and only afterwards does B become the
  // current name.
  if (screen && withHistory && m_Remember && !PushHistoryCopy(m_CurrentMenu)) {
    delete screen;
    screen = nullptr;
  }
  if (!screen) {
    if (previous) previous->Resume();
    return false;
  }
  m_Remember = screen->GetRemember();
  strCopy(m_CurrentMenu, opened.c_str(), sizeof m_CurrentMenu);
  // The display keeps what the screens below made: a full screen hides them while it is up.
  if (screen->GetType() == NORMAL_MENU)
    for (MenuScreenClass* below : m_Screens) below->Conceal(1);
  // Added after the loop above, so that a full screen does not conceal itself.
  m_Screens.push_back(screen);
  // Marks the first update, made with no time passed, so that music set during it is only noted
  // and not started.
  m_Opening = 1;
  screen->Update(0);
  m_Opening = 0;
  return true;
}

// The reverse of OpenScreen: shows what the closed screen covered, resumes the new top and takes
// its name back from the history. With no screens it does nothing.
void MenuManagerClass::CloseTopScreen() {
  if (m_Screens.empty()) return;
  delete m_Screens.back();
  m_Screens.pop_back();
  MenuScreenClass* screen = GetCurrentScreen();
  if (!screen) return;
  // What shows again: the screens down to the first full one.
  for (auto it = m_Screens.rbegin(); it != m_Screens.rend(); ++it) {
    (*it)->Conceal(0);
    // With full screens A and B and a popup C left in the list, C and B show again and A stays
    // concealed behind B.
    if ((*it)->GetType() == NORMAL_MENU) break;
  }
  screen->Resume();
  m_Remember = screen->GetRemember();
  // If the screen now on top is one that is remembered, opening the closed one pushed its name, so
  // that name is taken back and not left as a step to return to.
  if (m_Remember && !m_History.empty()) {
    strCopy(m_CurrentMenu, m_History.back().c_str(), sizeof m_CurrentMenu);
    m_History.pop_back();
  }
}

// Newest first, so a screen is gone before those it was opened over.
void MenuManagerClass::UnloadAllScreens() {
  while (!m_Screens.empty()) {
    delete m_Screens.back();
    m_Screens.pop_back();
  }
}

// ---- fades ---------------------------------------------------------------------------------------

void MenuManagerClass::RunFadeToEnd(int startResult) {
  // A start result of 1 means there is nothing to wait for.
  if (!g_Menu.fad || startResult == 1) return;
  // The fader answers 0 both while a fade runs and when none runs at all: a fade is given its
  // time and one second more, never longer.
  int limit = int(m_FadeTime * 1000.0f) + 1000, elapsed = 0;
  if (g_Menu.clk) g_Menu.clk->clkReset();
  for (;;) {
    int ms = 50;
    if (g_Menu.clk) {
      g_Menu.clk->clkTick();
      // Not capped like FrameMs, so the fade keeps to real time after a stall; the lower bound of
      // 0 is needed for the unsigned cast below.
      ms = std::max(g_Menu.clk->clkGetFrameMs(), 0);
    }
    int done = g_Menu.fad->fadUpdateMs(unsigned(ms));
    if (g_Menu.snd) g_Menu.snd->sndUpdate();
    if (g_Menu.inp) g_Menu.inp->inpUpdate();
    DrawScreenCursor();
    if (g_Menu.dsp) g_Menu.dsp->dspUpdate(ms);
    // At least 1 is counted per turn, so the loop ends even if the clock stands still. With a fade
    // time of 0.5 the limit is 1500; without a clock, at 50 ms a turn, it stops after at most 31
    // turns.
    elapsed += std::max(ms, 1);
    if (done || elapsed > limit) return;
    if (ms == 0) os::osSleepMs(1);
  }
}

// Mode 0 fades everything and waits for the end; any other mode fades the picture only. Input
// stays off until FadeIn, so the two belong together.
void MenuManagerClass::FadeOut(int mode) {
  m_InputEnabled = 0;
  if (!g_Menu.fad) return;
  SNDInterface* snd = g_Menu.snd;
  if (mode == 0) {
    RunFadeToEnd(g_Menu.fad->fadFadeOut(0));
    if (snd && snd->sndIsStreamPlaying()) snd->sndStopStream();
    return;
  }
  int started = g_Menu.fad->fadFadePictureOut(0);
  // With no stream playing, the picture fade is done in one step of the full fade time. Otherwise,
  // or with no sound interface, it runs frame by frame, and a playing stream is stopped only after
  // it.
  if (snd && !snd->sndIsStreamPlaying()) {
    g_Menu.fad->fadUpdate(m_FadeTime);
  } else {
    RunFadeToEnd(started);
    if (snd && snd->sndIsStreamPlaying()) snd->sndStopStream();
  }
}

// Starts the current screen's music before waiting, so it is already heard during the fade. A
// picture fade without music is done in one step.
void MenuManagerClass::FadeIn(int mode) {
  MenuScreenClass* screen = GetCurrentScreen();
  const char* music = screen ? screen->GetMusic() : nullptr;
  if (g_Menu.fad) {
    if (mode == 0) {
      int started = g_Menu.fad->fadFadeIn(0);
      if (music && g_Menu.snd) g_Menu.snd->sndPlayStream(music, 1);
      RunFadeToEnd(started);
    } else {
      int started = g_Menu.fad->fadFadePictureIn(0);
      if (music && g_Menu.snd) {
        g_Menu.snd->sndPlayStream(music, 1);
        RunFadeToEnd(started);
      } else {
        g_Menu.fad->fadUpdate(m_FadeTime);
      }
    }
  } else if (music && g_Menu.snd) {
    g_Menu.snd->sndPlayStream(music, 1);
  }
  // Reached on every path, even with no fader or no screen, because both FadeOut and a steering
  // post leave input off.
  m_InputEnabled = 1;
}

void MenuManagerClass::DrawScreenCursor() {
  MenuScreenClass* screen = GetCurrentScreen();
  DspAnimationClass* cursor = screen ? screen->GetCursor() : nullptr;
  if (!cursor || !cursor->IsShown() || !g_Menu.inp) return;
  int x = 0, y = 0;
  g_Menu.inp->inpGetMousePosition(&x, &y);
  cursor->SetPosition(x, y);
  cursor->Draw();
}

// ---- modal boxes ------------------------------------------------------------------------------

int MenuManagerClass::ModalFrameBegin() {
  if (mustQuit()) return -1;
  int ms = 50;
  if (g_Menu.clk) {
    g_Menu.clk->clkTick();
    ms = FrameMs();
  }
  if (g_Menu.inp) g_Menu.inp->inpUpdate();
  DrawScreenCursor();
  return ms;
}

void MenuManagerClass::ModalFrameEnd(int ms) {
  if (g_Menu.snd) g_Menu.snd->sndUpdate();
  if (g_Menu.dsp) g_Menu.dsp->dspUpdate(ms);
  // Headless and scripted runs turn the loop without a display's pace.
  if (ms == 0) os::osSleepMs(1);
}

void MenuManagerClass::SuspendScreen() {
  MenuScreenClass* screen = GetCurrentScreen();
  if (!screen) return;
  screen->Suspend();
  if (DspAnimationClass* cursor = screen->GetCursor()) {
    // Shown after the suspend, so that the player still has a pointer while the screen itself is
    // inactive.
    cursor->Show(1);
    DrawScreenCursor();
  }
}

void MenuManagerClass::ResumeScreen() {
  if (MenuScreenClass* screen = GetCurrentScreen()) screen->Resume();
}

int MenuManagerClass::mnuMessageBox(const char* text, int buttonSet) {
  if (!m_MessageBox) return -1;
  // mnuInputEvent asks the input box first, so one left open would take the events meant for the
  // message box.
  if (m_InputBox && m_InputBox->IsOpen()) m_InputBox->Close();
  return m_MessageBox->Run(text, buttonSet);
}

// Resumes the screen, then updates and flips the display so that the box disappears at once and
// not at the next frame.
void MenuManagerClass::mnuCloseMessageBox() {
  if (!m_MessageBox || !m_MessageBox->IsOpen()) return;
  m_MessageBox->Close();
  ResumeScreen();
  if (g_Menu.dsp) {
    g_Menu.dsp->dspUpdate(0);
    g_Menu.dsp->dspFlip();
  }
}

// Only one box is open at a time. A message box is closed first, and the covered flag tells Run
// that there was one. Without an input box the answer is 0.
int MenuManagerClass::RunInputBox(const char* prompt, const char* defaultText, char* buffer, int length,
                                   const char* info, bool password) {
  if (!m_InputBox) return 0;
  bool covered = false;
  if (m_MessageBox && m_MessageBox->IsOpen()) {
    m_MessageBox->Close();
    covered = true;
  }
  return m_InputBox->Run(prompt, defaultText, buffer, length, info, covered, password);
}

int MenuManagerClass::mnuInputBox(const char* prompt, const char* defaultText, char* buffer, int length,
                                  const char* info) {
  return RunInputBox(prompt, defaultText, buffer, length, info, false);
}

int MenuManagerClass::mnuPasswordBox(const char* prompt, char* buffer, int length, const char* info) {
  return RunInputBox(prompt, "", buffer, length, info, true);
}

// ---- input -------------------------------------------------------------------------------------

void MenuManagerClass::mnuAttachInput() {
  if (!g_Menu.inp) return;
  g_Menu.inp->inpActivate(1);
  // The edges are inclusive: 640 by 480 gives 0 to 639 across and 0 to 479 down.
  KeshRect range{0, 0, m_Width - 1, m_Height - 1};
  g_Menu.inp->inpSetMouseRange(&range);
  mnuHideWaitCursor();
  // Both callbacks lead to the same function, so mnuInputEvent sees the events of either.
  g_Menu.inp->inpSetEventCallback(&menuInputHandler);
  g_Menu.inp->inpSetSecondEventCallback(&menuInputHandler);
}

int MenuManagerClass::mnuInputEvent(const DeviceEventClass* event) {
  if (!event) return 0;
  // The boxes are modal: they take input whatever the screen's fades left behind.
  if (m_InputBox && m_InputBox->IsOpen()) {
    m_InputBox->InputEvent(event);
    return 0;
  }
  if (m_MessageBox && m_MessageBox->IsOpen()) {
    m_MessageBox->InputEvent(event);
    return 0;
  }
  // Events are dropped, not kept, between a steering post or fade-out and the end of the fade-in.
  if (!m_InputEnabled) return 0;
  MenuScreenClass* screen = GetCurrentScreen();
  return screen ? screen->InputEvent(event) : 0;
}

// The message waits for TakeMessages in the next pass. Types 0 to 4 turn input off at once, so
// that further clicks do not reach a screen about to change.
void MenuManagerClass::mnuPostMessage(int type, int value) {
  os::CriticalLock lock(m_QueueLock);
  m_Incoming.push_back({type, value});
  if (type >= 0 && type <= 4) m_InputEnabled = 0;
}

// ---- small operations -----------------------------------------------------------------------------

int MenuManagerClass::mnuGetMouseItem() {
  MenuScreenClass* s = GetCurrentScreen();
  return s ? s->GetMouseItem() : 0;
}

void MenuManagerClass::mnuSetFocusItem(int id) {
  if (MenuScreenClass* s = GetCurrentScreen()) s->SetFocusItem(id);
}

int MenuManagerClass::mnuGetActivatedItem() {
  MenuScreenClass* s = GetCurrentScreen();
  return s ? s->GetActivatedItem() : 0;
}

int MenuManagerClass::mnuGetFocusItem() {
  MenuScreenClass* s = GetCurrentScreen();
  return s ? s->GetFocusItem() : 0;
}

void MenuManagerClass::mnuSelectItem(int id) {
  if (MenuScreenClass* s = GetCurrentScreen()) s->SelectItem(id);
}

// Gives the size from the ini unless a started display can supply its own. Either pointer may be
// null.
void MenuManagerClass::mnuGetScreenSize(int* width, int* height) {
  int w = m_Width, h = m_Height;
  if (g_Menu.dsp && m_DisplayStarted) g_Menu.dsp->dspGetScreenSize(&w, &h);
  if (width) *width = w;
  if (height) *height = h;
}

// Null clears the default, after which a type 2 message without a destination ends the run.
void MenuManagerClass::mnuSetDefaultDestination(const char* name) {
  strCopy(m_DefaultDestination, name ? name : "", sizeof m_DefaultDestination);
}

int MenuManagerClass::mnuSetBackgroundImage(const char* file) {
  MenuScreenClass* s = GetCurrentScreen();
  if (!s) return 0;
  s->SetBackground(file);
  return 1;
}

void MenuManagerClass::mnuSetMenuBackground(const char* file) {
  strCopy(m_MenuBackground, file ? file : "", sizeof m_MenuBackground);
}

// The refusal of a full history is not reported to the caller.
void MenuManagerClass::mnuPushHistory(const char* name) { PushHistoryCopy(name); }

void MenuManagerClass::mnuPopHistory() {
  if (!m_History.empty()) m_History.pop_back();
}

// Swapping with an empty vector also releases the memory, which clear would keep.
void MenuManagerClass::mnuClearHistory() { std::vector<std::string>().swap(m_History); }

// Holds only until the next screen is opened or uncovered, since both take the flag from that
// screen.
void MenuManagerClass::mnuSetRememberMenu(int flag) { m_Remember = flag; }

void MenuManagerClass::mnuSetBackgroundMusic(const char* file) {
  MenuScreenClass* s = GetCurrentScreen();
  if (!s) return;
  const char* now = s->GetMusic();
  // Naming the same music again leaves the stream running without a restart; null and an empty
  // name count as equal.
  if (strEqual(now ? now : "", file ? file : "", 0)) return;
  s->SetMusic(file);
  // While a screen opens only the name is kept: the fade-in that follows starts it.
  if (m_Opening || !g_Menu.snd) return;
  // The fade-out stops the old stream, and the fade-in starts the new one from the screen's
  // updated name. With nothing playing, the fade-in alone is enough.
  if (g_Menu.snd->sndIsStreamPlaying()) FadeOut(1);
  FadeIn(1);
}

int MenuManagerClass::mnuGetItemInterface(int id, int kind, void** out) {
  // Cleared first, so a caller that finds no screen is not left with an old pointer.
  if (out) *out = nullptr;
  MenuScreenClass* s = GetCurrentScreen();
  return s ? s->GetItemInterface(id, kind, out) : 0;
}

void MenuManagerClass::mnuCopyText(const char* define, char* buffer, int length) {
  if (!g_Menu.txt || !buffer) return;
  g_Menu.txt->txtCopyText(m_MenuTextFile, define, buffer, length);
}

int MenuManagerClass::mnuLookUpText(const char* define) {
  if (g_Menu.txt) g_Menu.txt->txtGetText(m_MenuTextFile, define);
  return 0;
}

// The newest screen with an ini of its own wins. If there is none, flag 1 gives null and any other
// value gives the start-up ini, which the manager still owns and deletes in EndRun.
IniFileClass* MenuManagerClass::mnuGetScreenIniFile(int flag) {
  for (auto it = m_Screens.rbegin(); it != m_Screens.rend(); ++it)
    if (IniFileClass* ini = (*it)->GetOwnedIni()) return ini;
  return flag == 1 ? nullptr : m_StartupIni;
}

void MenuManagerClass::mnuShowCursor() {
  MenuScreenClass* s = GetCurrentScreen();
  if (s && s->GetCursor()) s->GetCursor()->Show(0);
}

// Swaps the screen's cursor for the wait cursor at the mouse position, then draws and flips at
// once, so that it is visible before the next pass of the loop.
void MenuManagerClass::mnuShowWaitCursor() {
  MenuScreenClass* s = GetCurrentScreen();
  if (s && s->GetCursor()) s->GetCursor()->Show(0);
  if (!m_WaitCursor) return;
  int x = 0, y = 0;
  if (g_Menu.inp) g_Menu.inp->inpGetMousePosition(&x, &y);
  m_WaitCursor->SetPosition(x, y);
  m_WaitCursor->Show(1);
  m_WaitCursor->Draw();
  if (g_Menu.dsp) {
    g_Menu.dsp->dspUpdate(0);
    g_Menu.dsp->dspFlip();
  }
}

void MenuManagerClass::mnuHideWaitCursor() {
  MenuScreenClass* s = GetCurrentScreen();
  if (s && s->GetCursor()) {
    int x = 0, y = 0;
    if (g_Menu.inp) g_Menu.inp->inpGetMousePosition(&x, &y);
    // Moved to the mouse before it is shown, so that it does not appear at the place where it was
    // hidden.
    s->GetCursor()->SetPosition(x, y);
    s->GetCursor()->Show(1);
  }
  if (m_WaitCursor) m_WaitCursor->Show(0);
}

// Gives 0 when the stamps match and 2 otherwise, including when either one is missing.
int MenuManagerClass::mnuVerifyHostStamp(const char* stamp) {
  const char* own = shellGetBuildStamp();
  if (strIsEmpty(stamp) || !own || !strEqual(stamp, own, 1)) return 2;
  return 0;
}
