// The screens' tests' stand-ins: a LIST, an EDIT and a TEXT item, a mission manager (MMG) that
// lends a pilot list of the test's folder, a text manager that formats full names; the ids of
// an id list.
#pragma once
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "IniFile.h"
#include "List.h"
#include "MissionTestSupport.h"
#include "RecordingMnu.h"
#include "SetupLists.h"
#include "Text.h"
#include "interfaces/menuitems.h"

// A LIST item of texts.
class FakeListField : public ListFieldItemClass {
 public:
  int GetInterface(int, void**) override { return 0; }
  int IsActive() override { return 1; }
  int SetActive(int f) override { return f; }
  int IsEnabled() override { return enabled; }
  int SetEnabled(int f) override { return enabled = f; }
  void Clear() override {
    texts.clear();
    selection = -1;
  }
  int GetCount() override { return int(texts.size()); }
  void AddString(const char* t) override {
    texts.push_back(t);
    if (selection < 0) selection = 0;
  }
  void InsertString(const char* t, int i) override {
    if (i < 0 || i > GetCount()) i = GetCount();
    texts.insert(texts.begin() + i, t);
    if (selection < 0) selection = 0;
    else if (i <= selection && GetCount() > 1) ++selection;
  }
  int FindString(const char* t, int start, int caseSensitive) override {
    for (int i = start < 0 ? 0 : start; i < GetCount(); ++i)
      if (strEqual(texts[size_t(i)].c_str(), t, caseSensitive)) return i;
    return -1;
  }
  void RemoveString(int i) override { texts.erase(texts.begin() + i); }
  void SetSelection(int i) override {
    selection = texts.empty() ? -1 : std::clamp(i, 0, GetCount() - 1);
  }
  int GetSelection() override { return selection; }
  int GetSelectedText(char* b, int n) override {
    if (selection < 0) return 0;
    strCopy(b, texts[size_t(selection)].c_str(), n);
    return 1;
  }
  std::vector<std::string> texts;
  int selection = -1, enabled = 1;
};

inline std::vector<int> listIds(ListClass& ids) {
  std::vector<int> out;
  for (int i = 0; i < ids.GetCount(); ++i) out.push_back(setupIdAt(&ids, i));
  return out;
}


class FakeEditField : public EditFieldItemClass {
 public:
  int GetInterface(int, void**) override { return 0; }
  int IsActive() override { return 1; }
  int SetActive(int f) override { return f; }
  int IsEnabled() override { return 1; }
  int SetEnabled(int f) override { return f; }
  void Clear() override { text.clear(); }
  void SetText(const char* t) override { text = t ? t : ""; }
  void GetText(char* b, int n) override { strCopy(b, text.c_str(), n); }
  std::string text;
};

class FakeStaticText : public StaticTextItemClass {
 public:
  int GetInterface(int, void**) override { return 0; }
  int IsActive() override { return 1; }
  int SetActive(int f) override { return f; }
  void SetText(const char* t) override { text = t ? t : ""; }
  std::string text;
};

// Lends the pilot list of the test's folder and saves it on every release, as Opsdesk does.
class PilotListMMG : public missiontest::FakeMMG {
 public:
  void mmgGetPilotList(IniFileClass** out) override {
    if (!list) list = std::make_unique<IniFileClass>(listPath.c_str(), 0, 0, 65536);
    ++lends;
    *out = list.get();
  }
  void mmgReleasePilotList(IniFileClass** l) override {
    if (*l == list.get() && lends > 0) {
      list->Save(nullptr);
      --lends;
    }
    *l = nullptr;
  }
  std::unique_ptr<IniFileClass> list;
  std::string listPath;
  int lends = 0;
};

// "First Last", and entry 32 of MenuText.str.
class NamesTXT : public NullTXT {
 public:
  void txtFormatFullName(const char* last, const char* first, char* b, int n) override {
    snprintf(b, size_t(n), "%s %s", first, last);
  }
  const char* txtGetTextByIndex(const char* name, int index) override {
    return strEqual(name, "MenuText.str", 0) && index == 32 ? "New pilot" : nullptr;
  }
};

// A SUBMENU item with its own items, looked up by (id, kind).
class FakeSubMenu : public SubMenuItemClass {
 public:
  int GetInterface(int, void**) override { return 0; }
  int IsActive() override { return active; }
  int SetActive(int f) override { return active = f; }
  int IsEnabled() override { return 1; }
  int SetEnabled(int f) override { return f; }
  int GetMouseItem() override { return -1; }
  int GetActivatedItem() override { return -1; }
  int GetFocusItem() override { return -1; }
  void SelectItem(int) override {}
  int InputEvent(const DeviceEventClass*) override { return 0; }
  int GetItemInterface(int id, int kind, void** out) override {
    auto it = items.find({id, kind});
    *out = it == items.end() ? nullptr : it->second;
    return *out != nullptr;
  }
  std::map<std::pair<int, int>, void*> items;
  int active = -1;
};

// A recording menu that keeps the message boxes (answering `answer` to a yes/no set) and the
// default destination.
class BoxMnu : public screentest::RecordingMnu {
 public:
  int mnuMessageBox(const char* text, int set) override {
    boxes.emplace_back(text ? text : "");
    return set == 6 ? answer : 0;
  }
  void mnuSetDefaultDestination(const char* n) override { destination = n ? n : ""; }
  std::vector<std::string> boxes;
  std::string destination = "unset";
  int answer = 4;
};
