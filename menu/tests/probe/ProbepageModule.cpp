// Probepage: a screen module for tests. Its [Probepage] section (in the screen's own
// definition file, else the start-up file) maps items to what a click on them does, and it
// logs what the screen's items hold, so that tests read a run from the debug output.
//
//   Item<nnn>=FLY | QUIT | OPEN | REPLACE | BACK | CLOSE | MESSAGEBOX <set> | INPUTBOX | LOG
//   AutoMessage=<type>,<value>     posted in the screen's first update
//   LogItems=<id>,<id>,...         logged on every command (type 5), on LOG and on F12
//   Ids=<id>,<id>,...              logged in the first update: whether each id has an item
//   Strings<nnn>=a|b|c             in the first update: the strings of a LIST, the rows of a
//                                  TEXTLIST, the lines of a TEXTAREA
//   ColourLines<nnn>=<n>           TEXTAREA: n lines, line k in kProbeLineColour[k]
//   TextFile<nnn>=<file>           TEXTAREA: the file loaded into it
//   ThreadPosts=<n>                a second thread posts the commands 1..n, then quits (0, 2)
//   MissionMode=<name>             selected through MMG when the screen starts, as a mode's
//                                  set-up screen does; the mode then in force is logged
//
// Log lines: "Probepage: <event> ..."; item values as "item <id> <kind> <value>".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "ProbeColours.h"

#include "IniFile.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/menuitems.h"
#include "interfaces/mmg.h"
#include "interfaces/mnu.h"

namespace {

MNUInterface* g_Mnu = nullptr;

class ProbeHandler final : public ScreenHandlerClass {
 public:
  void Update() override {
    if (m_First) {
      m_First = false;
      IniFileClass* ini = g_Mnu ? g_Mnu->mnuGetScreenIniFile(0) : nullptr;
      if (!ini) return;
      Fill(ini);
      char text[256] = {};
      ini->GetString("Probepage", "Ids", "", text, sizeof text);
      for (char* p = strtok(text, ", "); p; p = strtok(nullptr, ", ")) {
        void* item = nullptr;
        shellPrintf("Probepage: id %d item %d", atoi(p), g_Mnu->mnuGetItemInterface(atoi(p), MENU_KIND_ITEM, &item));
      }
      int posts = ini->GetInt("Probepage", "ThreadPosts", 0);
      if (posts > 0) m_Poster = std::thread([posts] {
        for (int k = 1; k <= posts; ++k) {
          g_Mnu->mnuPostMessage(5, k);
          if (k % 16 == 0) std::this_thread::yield();
        }
        g_Mnu->mnuPostMessage(0, 2);
      });
      ini->GetString("Probepage", "AutoMessage", "", text, sizeof text);
      int type = 0, value = 0;
      if (text[0] && sscanf(text, "%d , %d", &type, &value) == 2) {
        shellPrintf("Probepage: auto message %d %d", type, value);
        g_Mnu->mnuPostMessage(type, value);
      }
    }
  }
  void Activate(int flag) override { shellPrintf("Probepage: activate %d", flag); }
  void HandleCommand(int value) override {
    shellPrintf("Probepage: command %d", value);
    LogItems();
  }
  int InputEvent(const DeviceEventClass* event) override {
    int id = 0;
    if (event->type == 3 && event->code == 0 && (event->flags & 0xF) == 0) id = g_Mnu->mnuGetActivatedItem();
    if (event->type == 1 && event->code == 1 && (event->flags & 0xF)) id = 1;
    if (event->type == 1 && event->code == kKeyF12 && (event->flags & 0xF)) LogItems();
    if (id <= 0) return id;
    void* p = nullptr;
    if (!g_Mnu->mnuGetItemInterface(id, MENU_KIND_DESTINATION, &p) && id != 1) return 0;
    Act(id);
    return id;
  }
  void Destroy(int) override {}
  int InitMenuCode() override {
    m_First = true;
    return 1;
  }
  int ExitMenuCode() override {
    if (m_Poster.joinable()) m_Poster.join();
    return 1;
  }

 private:
  static constexpr int kKeyF12 = 88;

  // The items' contents the screen's [Probepage] section gives.
  void Fill(IniFileClass* ini) {
    char key[32], text[4096];
    void* p = nullptr;
    for (int id = 1; id <= 255; ++id) {
      snprintf(key, sizeof key, "Strings%03d", id);
      ini->GetString("Probepage", key, "", text, sizeof text);
      for (char* s = text[0] ? strtok(text, "|") : nullptr; s; s = strtok(nullptr, "|")) {
        if (g_Mnu->mnuGetItemInterface(id, MENU_KIND_LIST_FIELD, &p))
          static_cast<ListFieldItemClass*>(p)->AddString(s);
        else if (g_Mnu->mnuGetItemInterface(id, MENU_KIND_TEXT_LIST, &p))
          static_cast<TextListItemClass*>(p)->SetCell(-1, 0, s, 0, 1);
        else if (g_Mnu->mnuGetItemInterface(id, MENU_KIND_TEXT_AREA, &p))
          static_cast<TextAreaItemClass*>(p)->AddText(s, 2);
      }
      if (!g_Mnu->mnuGetItemInterface(id, MENU_KIND_TEXT_AREA, &p)) continue;
      auto* area = static_cast<TextAreaItemClass*>(p);
      snprintf(key, sizeof key, "ColourLines%03d", id);
      int lines = ini->GetInt("Probepage", key, 0);
      for (int k = 0; k < lines; ++k) {
        snprintf(text, sizeof text, "Line %d of the page", k);
        area->AddColorText(text, 2, kProbeLineColour[k % kProbeLineColours]);
      }
      snprintf(key, sizeof key, "TextFile%03d", id);
      ini->GetString("Probepage", key, "", text, sizeof text);
      if (text[0]) area->LoadTextFile(text);
    }
  }

  void Act(int id) {
    IniFileClass* ini = g_Mnu->mnuGetScreenIniFile(0);
    char key[32], action[64] = {};
    snprintf(key, sizeof key, "Item%03d", id);
    if (ini) ini->GetString("Probepage", key, "", action, sizeof action);
    shellPrintf("Probepage: item %d pressed: %s", id, action);
    if (strEqual(action, "FLY", 0)) g_Mnu->mnuPostMessage(0, 1);
    if (strEqual(action, "QUIT", 0)) g_Mnu->mnuPostMessage(0, 2);
    if (strEqual(action, "OPEN", 0)) g_Mnu->mnuPostMessage(2, id);
    if (strEqual(action, "REPLACE", 0)) g_Mnu->mnuPostMessage(3, id);
    if (strEqual(action, "BACK", 0)) g_Mnu->mnuPostMessage(4, 0);
    if (strEqual(action, "CLOSE", 0)) g_Mnu->mnuPostMessage(1, 0);
    if (strEqual(action, "LOG", 0)) LogItems();
    if (strncmp(action, "MESSAGEBOX", 10) == 0) {
      int set = atoi(action + 10);
      int answer = g_Mnu->mnuMessageBox("Probe question", set);
      shellPrintf("Probepage: message box %d answered %d", set, answer);
    }
    if (strEqual(action, "INPUTBOX", 0)) {
      char buffer[64] = "untouched";
      int answer = g_Mnu->mnuInputBox("Probe prompt", "default", buffer, sizeof buffer, "Probe info");
      shellPrintf("Probepage: input box answered %d \"%s\"", answer, buffer);
    }
    if (strEqual(action, "PASSWORDBOX", 0)) {
      char buffer[64] = "untouched";
      int answer = g_Mnu->mnuPasswordBox("Probe password", buffer, sizeof buffer, nullptr);
      shellPrintf("Probepage: password box answered %d \"%s\"", answer, buffer);
    }
  }

  void LogItems() {
    IniFileClass* ini = g_Mnu->mnuGetScreenIniFile(0);
    char list[256] = {};
    if (ini) ini->GetString("Probepage", "LogItems", "", list, sizeof list);
    for (char* p = strtok(list, ", "); p; p = strtok(nullptr, ", ")) LogItem(atoi(p));
  }

  void LogItem(int id) {
    void* p = nullptr;
    char text[256] = {};
    if (g_Mnu->mnuGetItemInterface(id, MENU_KIND_EDIT_FIELD, &p)) {
      static_cast<EditFieldItemClass*>(p)->GetText(text, sizeof text);
      shellPrintf("Probepage: item %d edit \"%s\"", id, text);
    } else if (g_Mnu->mnuGetItemInterface(id, MENU_KIND_LIST_FIELD, &p)) {
      auto* list = static_cast<ListFieldItemClass*>(p);
      list->GetSelectedText(text, sizeof text);
      shellPrintf("Probepage: item %d list %d \"%s\"", id, list->GetSelection(), text);
    } else if (g_Mnu->mnuGetItemInterface(id, MENU_KIND_SLIDER, &p)) {
      shellPrintf("Probepage: item %d slider %d", id, static_cast<SliderItemClass*>(p)->GetValue());
    } else if (g_Mnu->mnuGetItemInterface(id, MENU_KIND_TEXT_LIST, &p)) {
      auto* list = static_cast<TextListItemClass*>(p);
      list->GetSelectedCellText(0, text, sizeof text);
      shellPrintf("Probepage: item %d textlist %d top %d \"%s\"", id, list->GetSelection(), list->GetTopRow(), text);
    } else if (g_Mnu->mnuGetItemInterface(id, MENU_KIND_TEXT_AREA, &p)) {
      int xy[2] = {};
      static_cast<TextAreaItemClass*>(p)->GetCursor(xy);
      shellPrintf("Probepage: item %d textarea cursor %d %d", id, xy[0], xy[1]);
    } else {
      shellPrintf("Probepage: item %d none", id);
    }
  }

  bool m_First = true;
  std::thread m_Poster;
};

ProbeHandler g_Handler;

// A set-up screen selects its mode when it starts, before anything fetches MSN.
void selectMissionMode() {
  IniFileClass* ini = g_Mnu ? g_Mnu->mnuGetScreenIniFile(0) : nullptr;
  char mode[64] = {};
  if (ini) ini->GetString("Probepage", "MissionMode", "", mode, sizeof mode);
  if (!mode[0]) return;
  MMGInterface* mmg = nullptr;
  if (!shellGetInterface("MMG", &mmg) || !mmg) {
    shellPrintf("Probepage: no MMG to select mission mode %s", mode);
    return;
  }
  mmg->mmgSelectMissionMode(mode);
  char now[260] = {};
  mmg->mmgGetMissionMode(now, sizeof now);
  shellReleaseInterface("MMG", &mmg);
  shellPrintf("Probepage: mission mode %s asked, %s in force", mode, now);
}

// A pop-up of the same module shares this copy of it with the screen below: the services are
// taken by the first screen and given back by the last.
int g_Screens = 0;

}  // namespace

extern "C" __attribute__((visibility("default"))) int InitMenuCode(IFMInterface* ifm, ScreenHandlerClass** handler) {
  if (g_Screens++ == 0) {
    shellInit("PROB", ifm);
    shellGetInterface("MNU", &g_Mnu);
  }
  g_Handler.InitMenuCode();
  if (handler) *handler = &g_Handler;
  shellPrintf("Probepage: init");
  selectMissionMode();
  return 1;
}

extern "C" __attribute__((visibility("default"))) int ExitMenuCode() {
  shellPrintf("Probepage: exit");
  g_Handler.ExitMenuCode();
  if (--g_Screens > 0) return 1;
  if (g_Mnu) shellReleaseInterface("MNU", &g_Mnu);
  return shellExit("PROB");
}
