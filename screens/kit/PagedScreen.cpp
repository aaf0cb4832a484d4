/*
 * Runs a screen whose tabs each show one page: page i belongs to menu item m_FirstTab + i and
 * sub-menu m_FirstSubMenu + i. Pages are registered after InitMenuCode has reset the state,
 * OpenPages initialises them and activates one, Update follows the focused tab, and ClosePages
 * ends them. The array holds plain pointers and does not delete the pages.
 */
#include "PagedScreen.h"

#include "Shell.h"
#include "interfaces/menuitems.h"

void ScreenPageClass::Init(MNUInterface* mnu, int subMenuId) {
  m_Mnu = mnu;
  void* out = nullptr;
  m_SubMenu = mnu && mnu->mnuGetItemInterface(subMenuId, MENU_KIND_SUBMENU, &out) ? static_cast<SubMenuItemClass*>(out)
                                                                                   : nullptr;
  if (!m_SubMenu) shellPrintf("...page: the screen has no sub-menu %d!", subMenuId);
}

void ScreenPageClass::Activate() {
  if (m_SubMenu) m_SubMenu->SetActive(1);
}

void ScreenPageClass::Deactivate() {
  if (m_SubMenu) m_SubMenu->SetActive(0);
}

int ScreenPageClass::subMenuItem(int id, int kind, void** out) const { return m_SubMenu->GetItemInterface(id, kind, out); }

int PagedScreenClass::InitMenuCode() {
  int result = ScreenHandlerBaseClass::InitMenuCode();
  m_Pages.clear();
  m_Capacity = 0;
  m_Fixed = false;
  m_Current = -1;
  m_FirstTab = 0;
  m_FirstSubMenu = -1;
  m_Remembered = -1;
  return result;
}

void PagedScreenClass::ReservePages(int firstTab, int lastTab) {
  m_Pages.clear();
  m_Current = -1;
  int n = lastTab - firstTab + 1;
  // Tabs 10 to 14 make room for 5 pages; a reversed range makes room for none.
  m_Capacity = n < 0 ? 0 : (n > kMaxPages ? kMaxPages : n);
  m_Fixed = true;
  m_Pages.reserve(static_cast<size_t>(m_Capacity));
  m_FirstTab = firstTab;
}

int PagedScreenClass::RegisterPage(ScreenPageClass* page, int subMenuId) {
  if (!page) return 0;
  if (m_FirstSubMenu < 0 && m_Pages.empty()) m_FirstSubMenu = subMenuId;
  // Sub-menus must be registered without gaps, because OpenPages works out each number from the
  // page's index: after a first 20, the third page must bring 22.
  if (subMenuId != m_FirstSubMenu + PageCount()) {
    shellPrintf("...failed to register SubMenu %d!", subMenuId);
    return 0;
  }
  // Without a reservation the room grows from 8 by doubling up to kMaxPages; a reserved room stays
  // as it is.
  if (!m_Fixed && PageCount() >= m_Capacity) m_Capacity = m_Capacity ? (m_Capacity * 2 > kMaxPages ? kMaxPages : m_Capacity * 2) : 8;
  // A full array drops the page.
  if (PageCount() >= m_Capacity) {
    shellPrintf("...failed to register SubMenu %d!", subMenuId);
    return 0;
  }
  m_Pages.push_back(page);
  return 1;
}

void PagedScreenClass::OpenPages() {
  for (int i = 0; i < PageCount(); ++i) m_Pages[static_cast<size_t>(i)]->Init(Mnu(), m_FirstSubMenu + i);
  int chosen = -1;
  // The remembered page wins, then the focused tab (focus 12 with first tab 10 is page 2), then
  // page 0; -1 remains when there are no pages.
  if (IsPage(m_Remembered)) {
    chosen = m_Remembered;
    if (Mnu()) Mnu()->mnuSelectItem(m_FirstTab + m_Remembered);
  } else if (Mnu()) {
    chosen = Mnu()->mnuGetFocusItem() - m_FirstTab;
  }
  if (!IsPage(chosen)) chosen = PageCount() > 0 ? 0 : -1;
  m_Current = chosen;
  if (ScreenPageClass* page = CurrentPage()) page->Activate();
}

void PagedScreenClass::ClosePages() {
  if (ScreenPageClass* page = CurrentPage()) page->Deactivate();
  // Every registered page gets Exit, including those that were never shown, after the current one
  // was deactivated.
  for (ScreenPageClass* page : m_Pages) page->Exit();
  m_Pages.clear();
  m_Capacity = 0;
  m_Fixed = false;
  m_Current = -1;
}

void PagedScreenClass::Update() {
  if (!Mnu()) return;
  int index = Mnu()->mnuGetFocusItem() - m_FirstTab;
  if (!IsPage(index)) {
    // Focus outside the tabs does not change the page; the current tab is selected again.
    if (IsPage(m_Current)) Mnu()->mnuSelectItem(m_FirstTab + m_Current);
    return;
  }
  if (index == m_Current) return;
  // The old page is deactivated before m_Current moves, since CurrentPage depends on it.
  if (ScreenPageClass* page = CurrentPage()) page->Deactivate();
  m_Current = index;
  CurrentPage()->Activate();
  Mnu()->mnuPostMessage(6, 0);
}

// 0 suspends the page rather than deactivating it, and values other than 0 and 1 do nothing.
void PagedScreenClass::Activate(int flag) {
  ScreenPageClass* page = CurrentPage();
  if (!page) return;
  if (flag == 1)
    page->Activate();
  else if (flag == 0)
    page->Suspend();
}

void PagedScreenClass::HandleCommand(int value) {
  if (ScreenPageClass* page = CurrentPage()) page->HandleCommand(value);
}
