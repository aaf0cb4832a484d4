// A menu manager that records the messages posted to it and answers item look-ups from a
// table of (id, kind) -> interface: enough to drive a screen handler without the framework.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/mnu.h"

namespace screentest {

// Calls whose arguments a test may want to check are appended to public vectors in call order, and
// the other methods do nothing or answer with a fixed value. A test sets activated, items and ini
// before it drives the handler, then reads the vectors back. No method here empties them, so one
// object used for two runs holds the entries of both.
class RecordingMnu : public MNUInterface {
 public:
  int mnuRun(const char*, const char*, const char*) override { return 0; }
  int mnuGetMouseItem() override { return -1; }
  void mnuSetFocusItem(int id) override { focus = id; }
  int mnuGetActivatedItem() override { return activated; }
  int mnuGetFocusItem() override { return focus; }
  void mnuSelectItem(int id) override { selected.push_back(id); }
  void mnuPostMessage(int type, int value) override { posts.emplace_back(type, value); }
  int mnuInputEvent(const DeviceEventClass*) override { return 0; }
  void mnuGetScreenSize(int* w, int* h) override { *w = 640, *h = 480; }
  void mnuSetDefaultDestination(const char*) override {}
  int mnuSetBackgroundImage(const char*) override { return 0; }
  void mnuSetMenuBackground(const char*) override {}
  void mnuPushHistory(const char*) override {}
  void mnuPopHistory() override {}
  void mnuClearHistory() override {}
  void mnuSetRememberMenu(int) override {}
  // A null name is stored as an empty string, because building a std::string from a null pointer
  // is undefined.
  void mnuSetBackgroundMusic(const char* file) override { music.push_back(file ? file : ""); }
  // Id and kind must both match. The out pointer is cleared first, so a miss returns 0 and leaves
  // null there.
  int mnuGetItemInterface(int id, int kind, void** out) override {
    *out = nullptr;
    auto it = items.find({id, kind});
    if (it == items.end()) return 0;
    *out = it->second;
    return 1;
  }
  void mnuCopyText(const char*, char* buffer, int length) override {
    // With length 0 the buffer is not touched at all, not even terminated.
    if (length > 0) buffer[0] = 0;
  }
  int mnuLookUpText(const char*) override { return 0; }
  IniFileClass* mnuGetScreenIniFile(int) override { return ini; }
  void mnuShowCursor() override {}
  void mnuShowWaitCursor() override {}
  void mnuHideWaitCursor() override {}
  int mnuMessageBox(const char* text, int) override {
    boxes.emplace_back(text ? text : "");
    return 0;
  }
  void mnuCloseMessageBox() override {}
  int mnuInputBox(const char*, const char*, char*, int, const char*) override { return 0; }
  int mnuPasswordBox(const char*, char*, int, const char*) override { return 0; }
  void mnuAttachInput() override {}
  int mnuIsInfoShown() override { return 0; }
  int mnuIsHelpShown() override { return 0; }
  int mnuVerifyHostStamp(const char*) override { return 2; }
  void mnuSetUserValue(int) override {}
  int mnuGetUserValue() override { return -1; }
  const char* mnuGetMenuDirectory() override { return ""; }
  char* mnuGetStartFailure(char* buffer, int size) override {
    if (size > 0) buffer[0] = 0;
    return buffer;
  }

  void mnuAddNotice(const char* text) override { notices.emplace_back(text ? text : ""); }

  // A pressable control of that id (any non-null pointer stands for its interface).
  void AddControl(int id) { items[{id, 2}] = this; }

  // No method changes activated, and selecting an item leaves focus as it was.
  int activated = 0, focus = 0;
  std::vector<int> selected;
  std::vector<std::pair<int, int>> posts;
  std::vector<std::string> music;
  std::vector<std::string> boxes;  // the message boxes' texts
  std::vector<std::string> notices;
  // The pointers are not owned. After AddControl(5), a look-up of (5, 2) returns 1 and (5, 1)
  // returns 0; the pointer found is this menu itself, fit for a null check but not for calls as a
  // control.
  std::map<std::pair<int, int>, void*> items;
  IniFileClass* ini = nullptr;
};

// A menu that records where a debrief sends the player: its default destination and history.
class NavigationMnu : public RecordingMnu {
 public:
  void mnuSetDefaultDestination(const char* name) override { destination = name ? name : ""; }
  // Popping is still the inherited no-op, so entries stay until the history is cleared.
  void mnuPushHistory(const char* name) override { history.push_back(name ? name : ""); }
  void mnuClearHistory() override { history.clear(); }
  std::string destination;
  std::vector<std::string> history;
};

}  // namespace screentest
