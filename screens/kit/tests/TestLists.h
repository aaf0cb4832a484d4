// A LIST item of texts for the screens' tests, and the ids of an id list.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "List.h"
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

