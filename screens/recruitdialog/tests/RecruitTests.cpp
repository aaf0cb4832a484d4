// The new-pilot popup and the campaign end screen on a recording menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FinalePage.h"
#include "IniFile.h"
#include "ManagerTestSupport.h"
#include "PilotFiles.h"
#include "PilotRecord.h"
#include "RecordingMnu.h"
#include "RecruitDialog.h"
#include "TestLists.h"
#include "interfaces/menuitems.h"

using namespace missiontest;

namespace {

// Swaps the base fixture's MMG for one with its own pilot list file and adds a recording menu, so
// a test can click an item and read back the boxes and posts.
class PopupTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    core.interfaces.ifmUnregisterInterface("MMG");
    pilots.pilots = mmg.pilots;
    pilots.listPath = dir.File("PilotList.ini");
    Register("MMG", static_cast<MMGInterface*>(&pilots));
    Register("MNU", static_cast<MNUInterface*>(&mnu));
    // The fields get the ids 3, 4 and 5, the ones Create reads as last name, first name and
    // callsign.
    for (int i = 0; i < 3; ++i) mnu.items[{3 + i, MENU_KIND_EDIT_FIELD}] = &edits[i];
  }
  void TearDown() override {
    core.interfaces.ifmUnregisterInterface("MNU");
    ManagerTest::TearDown();
  }
  // The default flags of 0 mean the button was let go, which is what the popup acts on; flags 1 is
  // the press.
  void Click(ScreenHandlerClass& s, int item, int flags = 0) {
    mnu.activated = item;
    DeviceEventClass e{3, 1, 0, flags};
    s.InputEvent(&e);
  }
  PilotListMMG pilots;
  BoxMnu mnu;
  FakeEditField edits[3];
};

// Takes one popup through a refused name, ignored events, a good name and the cancel button. Posts
// gather in the menu, so they are cleared before the cancel click to keep its message apart from
// the one Create sent.
TEST_F(PopupTest, CreateMakesThePilotOnlyWithNamesThatKeepTheRules) {
  RecruitDialogClass popup;
  ASSERT_EQ(1, popup.InitMenuCode());
  edits[0].text = "Vir*ta";
  Click(popup, 1);
  EXPECT_EQ(1u, mnu.boxes.size());
  EXPECT_TRUE(mnu.posts.empty()) << "the popup stays";
  EXPECT_FALSE(std::filesystem::exists(mmg.pilots + "/Pilot001.plt"));
  // The blanks around the name are expected to be gone from the stored record checked below.
  edits[0].text = " Virta ";
  edits[1].text = "Aino";
  edits[2].text = "Kettu";
  Click(popup, 1, 1);  // the button going down does nothing
  EXPECT_TRUE(mnu.posts.empty());
  DeviceEventClass enter{1, 0, 28, 1};
  popup.InputEvent(&enter);
  EXPECT_TRUE(mnu.posts.empty()) << "keys do nothing";
  Click(popup, 1);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}}), mnu.posts);
  PilotRecordClass made;
  ASSERT_EQ(1, pltLoadRecord(&made));
  EXPECT_STREQ("Virta", made.m_LastName);
  EXPECT_STREQ("Kettu", made.m_Callsign);
  mnu.posts.clear();
  Click(popup, 2);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}}), mnu.posts);
  popup.ExitMenuCode();
}

// The posts are not cleared between the joystick button and the key, so the single entry at the
// end shows that the two events together sent one message.
TEST_F(PopupTest, TheCampaignEndScreenWithoutACampaignShowsNothingAndMovesOnOnce) {
  writeFile(dir.File("End.ini"), "[Navigation]\r\nNextScreen=MainMenu\r\n");
  IniFileClass ini(dir.File("End.ini").c_str(), 0, 0, 0);
  mnu.ini = &ini;
  FinalePageClass end;
  ASSERT_EQ(1, end.InitMenuCode());
  EXPECT_STREQ("MainMenu", end.NextScreen());
  DeviceEventClass axis{2, 1, 0, 0};
  EXPECT_EQ(2, end.InputEvent(&axis));
  EXPECT_TRUE(mnu.posts.empty()) << "a mouse move does not leave";
  DeviceEventClass joystick{5, 2, 0, 1};
  EXPECT_EQ(5, end.InputEvent(&joystick));
  DeviceEventClass key{1, 0, 28, 1};
  EXPECT_EQ(1, end.InputEvent(&key));
  EXPECT_EQ("MainMenu", mnu.destination);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{3, -1}}), mnu.posts);
  end.ExitMenuCode();
}

}  // namespace
