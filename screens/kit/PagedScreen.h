// A screen that shows one of several pages (each a SUBMENU item of its definition) and follows
// the focused tab: tab items with consecutive ids select the pages in consecutive sub-menus.
#pragma once

#include <vector>

#include "ScreenHandlerBase.h"

class SubMenuItemClass;

// One page: the sub-menu it lives in. The concrete pages read their controls in Init and write
// them back in Exit (and Suspend, when the screen is covered).
class ScreenPageClass {
 public:
  ScreenPageClass() = default;
  virtual ~ScreenPageClass() = default;
  ScreenPageClass(const ScreenPageClass&) = delete;
  ScreenPageClass& operator=(const ScreenPageClass&) = delete;

  virtual void Init(MNUInterface* mnu, int subMenuId);
  virtual void Exit() {}
  virtual void Activate();
  virtual void Deactivate();
  virtual void HandleCommand(int) {}
  virtual void Suspend() {}

  MNUInterface* Mnu() const { return m_Mnu; }
  SubMenuItemClass* SubMenu() const { return m_SubMenu; }

 protected:
  // An item of the page's sub-menu as that kind; null when it has none.
  template <class T>
  T* Item(int id, int kind) const {
    void* out = nullptr;
    if (!m_SubMenu || !subMenuItem(id, kind, &out)) return nullptr;
    return static_cast<T*>(out);
  }
  // An item of the main screen.
  template <class T>
  T* ScreenItem(int id, int kind) const {
    void* out = nullptr;
    if (!m_Mnu || !m_Mnu->mnuGetItemInterface(id, kind, &out)) return nullptr;
    return static_cast<T*>(out);
  }

 private:
  int subMenuItem(int id, int kind, void** out) const;
  MNUInterface* m_Mnu = nullptr;
  SubMenuItemClass* m_SubMenu = nullptr;
};

class PagedScreenClass : public ScreenHandlerBaseClass {
 public:
  static constexpr int kMaxPages = 65534;

  void Update() override;
  void Activate(int flag) override;
  void HandleCommand(int value) override;
  int InitMenuCode() override;

  // A fixed array for the tabs first..last.
  void ReservePages(int firstTab, int lastTab);
  // 1 when registered: the page's sub-menu must follow the last registered one.
  int RegisterPage(ScreenPageClass* page, int subMenuId);
  void OpenPages();
  void ClosePages();

  int CurrentIndex() const { return m_Current; }
  int PageCount() const { return static_cast<int>(m_Pages.size()); }
  ScreenPageClass* CurrentPage() const { return IsPage(m_Current) ? m_Pages[static_cast<size_t>(m_Current)] : nullptr; }
  void SetRememberedPage(int index) { m_Remembered = index; }

 protected:
  bool IsPage(int index) const { return index >= 0 && index < PageCount(); }

 private:
  int m_FirstTab = 0;
  int m_FirstSubMenu = -1;
  int m_Remembered = -1;
  int m_Current = -1;
  int m_Capacity = 0;
  bool m_Fixed = false;
  std::vector<ScreenPageClass*> m_Pages;
};
