// The paged screen: pages follow the focused tab, the remembered page opens first, a broken
// sub-menu numbering registers nothing past the gap, and the pages' calls come in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ManagerTestSupport.h"
#include "PagedScreen.h"
#include "RecordingMnu.h"
#include "TestLists.h"
#include "interfaces/menuitems.h"

using namespace missiontest;
using screentest::RecordingMnu;

namespace {

// A page that writes what is called on it into a shared log.
class LoggingPage : public ScreenPageClass {
 public:
  LoggingPage(std::string name, std::vector<std::string>* log) : m_Name(std::move(name)), m_Log(log) {}
  void Init(MNUInterface* mnu, int id) override {
    // The base call comes first in each of these overrides, so the sub-menu is set up or switched
    // before the note is made.
    ScreenPageClass::Init(mnu, id);
    Note("init " + std::to_string(id));
  }
  void Exit() override { Note("exit"); }
  void Activate() override {
    ScreenPageClass::Activate();
    Note("activate");
  }
  void Deactivate() override {
    ScreenPageClass::Deactivate();
    Note("deactivate");
  }
  void HandleCommand(int v) override { Note("command " + std::to_string(v)); }
  void Suspend() override { Note("suspend"); }

 private:
  // All pages share one log, so it shows the order of calls across pages and not just within one.
  void Note(const std::string& what) { m_Log->push_back(m_Name + " " + what); }
  std::string m_Name;
  std::vector<std::string>* m_Log;
};

class PagedScreenTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    Register("MNU", static_cast<MNUInterface*>(&mnu));
    // The ids follow one another from 6, as RegisterPage demands.
    for (int i = 0; i < 3; ++i) mnu.items[{6 + i, MENU_KIND_SUBMENU}] = &subs[i];
  }
  void TearDown() override {
    // The registry is given a pointer to this fixture's own member, so it is taken out before the
    // base is torn down.
    core.interfaces.ifmUnregisterInterface("MNU");
    ManagerTest::TearDown();
  }
  // A screen of three pages on tabs 2..4 and sub-menus 6..8, opened.
  void Open(PagedScreenClass& screen, int remembered, int focus) {
    ASSERT_EQ(1, screen.InitMenuCode());
    // The remembered page and the focus must be set before OpenPages, which picks the first page
    // from them.
    screen.SetRememberedPage(remembered);
    mnu.focus = focus;
    screen.ReservePages(2, 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(1, screen.RegisterPage(&pages[i], 6 + i));
    screen.OpenPages();
  }
  RecordingMnu mnu;
  FakeSubMenu subs[3];
  std::vector<std::string> log;
  LoggingPage pages[3] = {{"p0", &log}, {"p1", &log}, {"p2", &log}};
};

TEST_F(PagedScreenTest, TheFirstPageIsTheRememberedOneThenTheFocusedTabThenPageZero) {
  struct {
    int remembered, focus, current;
    // Page 1 remembered selects tab 2 + 1 = 3, whatever has the focus. With -1 or 7 remembered,
    // which are no pages, the focus decides: tab 4 gives page 2, and 40 gives page 0. A tab is
    // selected only for a remembered page.
    std::vector<int> selected;
  } cases[] = {{1, 0, 1, {3}}, {2, 4, 2, {4}}, {-1, 3, 1, {}}, {7, 4, 2, {}}, {7, 40, 0, {}}, {-1, -1, 0, {}}};
  for (const auto& c : cases) {
    PagedScreenClass screen;
    log.clear();
    mnu.selected.clear();
    Open(screen, c.remembered, c.focus);
    EXPECT_EQ(c.current, screen.CurrentIndex()) << c.remembered << " " << c.focus;
    EXPECT_EQ(c.selected, mnu.selected) << c.remembered;
    std::string active = "p" + std::to_string(c.current);
    // All pages are initialised before the first one is activated, and the others are not
    // activated at all.
    EXPECT_EQ((std::vector<std::string>{"p0 init 6", "p1 init 7", "p2 init 8", active + " activate"}), log);
    EXPECT_EQ(1, subs[c.current].active);
    // Closing switches the active sub-menu off again, as the fakes are shared by all cases.
    screen.ClosePages();
    screen.ExitMenuCode();
  }
}

TEST_F(PagedScreenTest, PagesFollowTheFocusedTabAndOtherFocusReselectsTheCurrentTab) {
  PagedScreenClass screen;
  Open(screen, 0, 0);
  log.clear();
  mnu.posts.clear();
  mnu.selected.clear();
  mnu.focus = 9;  // not a tab
  screen.Update();
  screen.Update();
  // Each update selects tab 2 again, the tab of page 0, while the page itself is left alone.
  EXPECT_EQ((std::vector<int>{2, 2}), mnu.selected);
  EXPECT_TRUE(log.empty());
  mnu.focus = 4;
  screen.Update();
  screen.Update();  // the same tab again changes nothing
  EXPECT_EQ(2, screen.CurrentIndex());
  // The old page is switched off before the new one comes on, so two pages are never active
  // together.
  EXPECT_EQ((std::vector<std::string>{"p0 deactivate", "p2 activate"}), log);
  EXPECT_EQ(0, subs[0].active);
  EXPECT_EQ(1, subs[2].active);
  // Two updates but a single message: it is posted on the change of page, not on each update.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{6, 0}}), mnu.posts);
  log.clear();
  screen.Activate(0);
  screen.Activate(1);
  screen.HandleCommand(100);
  screen.ClosePages();
  // Covering and uncovering the screen reaches the current page only. Closing deactivates that
  // page first and then calls Exit on every page in the order they were registered, including
  // those not shown.
  EXPECT_EQ((std::vector<std::string>{"p2 suspend", "p2 activate", "p2 command 100", "p2 deactivate", "p0 exit",
                                      "p1 exit", "p2 exit"}),
            log);
  EXPECT_EQ(-1, screen.CurrentIndex());
  log.clear();
  screen.Update();
  screen.HandleCommand(5);
  screen.Activate(1);
  EXPECT_TRUE(log.empty()) << "no page after closing";
  screen.ExitMenuCode();
}

TEST_F(PagedScreenTest, ABreakInTheSubMenuNumbersAndAFullArrayRegisterNothing) {
  PagedScreenClass screen;
  ASSERT_EQ(1, screen.InitMenuCode());
  screen.ReservePages(2, 3);
  EXPECT_EQ(1, screen.RegisterPage(&pages[0], 6));
  // After 6 only 7 can follow. The refused page takes no place, so 7 can still be registered next.
  EXPECT_EQ(0, screen.RegisterPage(&pages[1], 8));
  EXPECT_TRUE(Logged("failed to register SubMenu 8!"));
  EXPECT_EQ(1, screen.RegisterPage(&pages[1], 7));
  // The number 8 would be the right one here; the reserved size alone refuses it.
  EXPECT_EQ(0, screen.RegisterPage(&pages[2], 8)) << "two tabs reserve two pages";
  EXPECT_EQ(2, screen.PageCount());
  screen.ClosePages();
  // Without a reservation the array grows past its first eight.
  std::vector<std::unique_ptr<LoggingPage>> many;
  // The screen keeps plain pointers, so many has to hold the pages until ClosePages has made its
  // last calls. Numbering may start at 6 again because the earlier close forgot the old pages.
  for (int i = 0; i < 20; ++i) {
    many.push_back(std::make_unique<LoggingPage>("m", &log));
    EXPECT_EQ(1, screen.RegisterPage(many.back().get(), 6 + i)) << i;
  }
  EXPECT_EQ(20, screen.PageCount());
  screen.ClosePages();
  screen.ExitMenuCode();
}

}  // namespace
