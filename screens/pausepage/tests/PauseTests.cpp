// The system menu and the high-score popup on a recording menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LeaderDialog.h"
#include "MedalScreenItems.h"
#include "MissionTestSupport.h"
#include "PausePage.h"

using namespace medaltest;

namespace {

class PopupTest : public missiontest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    for (const char* tag : {"MNU", "MMG"}) core.interfaces.ifmUnregisterInterface(tag);
    core.interfaces.ifmRegisterInterface("MNU", static_cast<MNUInterface*>(&mnu), nullptr);
    core.interfaces.ifmRegisterInterface("MMG", static_cast<MMGInterface*>(&mmg), nullptr);
    mmg.pilots = dir.File("PilotData");
    mmg.pilotList = dir.File("PilotList.ini");
  }
  void TearDown() override {
    for (const char* tag : {"MMG", "MNU"}) core.interfaces.ifmUnregisterInterface(tag);
    MissionTest::TearDown();
  }
  MedalMnu mnu;
  missiontest::FakeMMG mmg;
};

TEST_F(PopupTest, TheSystemMenuLeavesWithItemFiveClosesOnEscapeAndOtherwiseReplaces) {
  PausePageClass menu;
  ASSERT_EQ(1, menu.InitMenuCode());
  using Posts = std::vector<std::pair<int, int>>;
  const struct {
    DeviceEventClass event;
    int activated;
    Posts posts;
  } cases[] = {
      {mouseUp(), 5, {{0, 2}}},          // the menu phase ends with 2
      {escape(), 5, {{1, 0}}},           // Escape counts as item 6: the popup closes
      {mouseUp(), 6, {{1, 0}}},
      {mouseUp(), 1, {{3, 1}}},          // the others replace the menus by their destination
      {mouseUp(), 7, {{3, 7}}},
      {mouseDown(), 5, {}},              // only the release counts
      {{3, 1, 1, 0}, 5, {}},             // and only button 0
      {mouseUp(), 0, {}},                // nothing under the mouse
      {mouseUp(), -1, {}},
      {keyUp(MENU_KEY_ESCAPE), 5, {}},   // Escape let go
      {{1, 0, MENU_KEY_ENTER, 1}, 5, {}},
      {stickButton(), 5, {}},
  };
  for (const auto& c : cases) {
    mnu.posts.clear();
    mnu.activated = c.activated;
    menu.InputEvent(&c.event);
    EXPECT_EQ(c.posts, mnu.posts) << c.event.type << "/" << c.event.code << "/" << c.event.flags << " on "
                                  << c.activated;
  }
  menu.ExitMenuCode();
}

class FakeDestination : public ItemDestinationClass {
 public:
  explicit FakeDestination(const char* name) : name(name) {}
  int GetInterface(int, void**) override { return 0; }
  const char* GetDestinationMenu() override { return name; }
  const char* name;
};

// On the main menu Quit (5) and Escape (6) name the quit question: it opens over the menu. A
// destination that is empty, or one on another button, changes nothing.
TEST_F(PopupTest, ALeaveOrCloseButtonThatNamesADestinationOpensItOverTheScreen) {
  PausePageClass menu;
  ASSERT_EQ(1, menu.InitMenuCode());
  FakeDestination question("QuitPopup"), empty(""), none(nullptr);
  using Posts = std::vector<std::pair<int, int>>;
  const struct {
    ItemDestinationClass* five;
    ItemDestinationClass* six;
    DeviceEventClass event;
    int activated;
    Posts posts;
  } cases[] = {
      {&question, &question, mouseUp(), 5, {{2, 5}}},
      {&question, &question, escape(), 0, {{2, 6}}},
      {&question, &question, mouseUp(), 6, {{2, 6}}},
      {&question, nullptr, escape(), 0, {{1, 0}}},
      {nullptr, &question, mouseUp(), 5, {{0, 2}}},
      {&empty, &none, mouseUp(), 5, {{0, 2}}},
      {&empty, &none, escape(), 0, {{1, 0}}},
  };
  for (const auto& c : cases) {
    mnu.items.clear();
    if (c.five) mnu.items[{5, MENU_KIND_DESTINATION}] = c.five;
    if (c.six) mnu.items[{6, MENU_KIND_DESTINATION}] = c.six;
    mnu.posts.clear();
    mnu.activated = c.activated;
    menu.InputEvent(&c.event);
    EXPECT_EQ(c.posts, mnu.posts) << c.event.type << " on " << c.activated;
  }
  mnu.items.clear();
  menu.ExitMenuCode();
}

TEST_F(PopupTest, TheHighScorePopupShowsTheCallsignAndItsButtonClosesIt) {
  FakeEditField edit;
  mnu.items[{2, MENU_KIND_EDIT_FIELD}] = &edit;
  mnu.AddControl(1);
  mnu.AddControl(3);
  const struct {
    const char* pilot;
    std::string callsign;
  } cases[] = {// A callsign filling its 64 bytes with no end inside them makes the file a damaged
               // one, refused whole: no callsign.
               {"none", "Kettu"}, {"fullcall", ""}, {"missing", ""}};
  for (const auto& c : cases) {
    usePilot(mmg, c.pilot);
    edit.text = "unset";
    mnu.posts.clear();
    LeaderDialogClass popup;
    ASSERT_EQ(1, popup.InitMenuCode());
    EXPECT_EQ(c.callsign, edit.text) << c.pilot;
    mnu.activated = 3;
    DeviceEventClass up = mouseUp();
    popup.InputEvent(&up);
    EXPECT_TRUE(mnu.posts.empty()) << "another button does nothing";
    mnu.activated = 1;
    popup.InputEvent(&up);
    DeviceEventClass esc = escape();
    popup.InputEvent(&esc);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}, {1, 0}}), mnu.posts) << "the button and Escape close it";
    popup.ExitMenuCode();
  }
}

}  // namespace
