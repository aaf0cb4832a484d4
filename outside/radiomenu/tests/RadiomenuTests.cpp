// The radio menu against fake controls and objects, and the real module through the DLL manager.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "CoreAccess.h"
#include "FlightFakes.h"
#include "Radiomenu.h"
#include "TestTemp.h"

namespace {

// Works on the global g_Radiomenu, because keyCallback reaches no other object. State therefore
// carries over between tests unless TearDown unloads it.
class RadiomenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    obj.bodies[4] = &leader;
    obj.playerId = 4;
    // Must come before comLoad, which would otherwise try to fetch the services through the shell.
    com.SetServices(&obj, &ctl, &gfx);
    std::string path = testTempPath("radiomenu.ini");
    std::ofstream(path, std::ios::binary) << "[Item01]\r\nText=Attack my target\r\nOrder=12\r\n"
                                             "[Item02]\r\nText=Cover me\r\nOrder=7\r\n";
    com.comLoad(path.c_str());
  }
  void TearDown() override {
    com.comUnload();
    coreShutdown(core);
  }
  // Calls the callback hooked on a scan code, as a key press would, and fails the test if there is
  // none.
  void Key(int scan) {
    auto it = ctl.keys.find(scan);
    ASSERT_NE(ctl.keys.end(), it) << "no callback on scan code " << scan;
    it->second(scan, 0, 0);
  }
  CoreServices core;
  FakeObj obj;
  FakeCtl ctl;
  FakeGfx gfx;
  FakeLeader leader;
  RadiomenuClass& com = g_Radiomenu;
};

TEST_F(RadiomenuTest, OpenMenuListsItemsAndADigitGivesTheOrder) {
  ASSERT_EQ(2, com.GetItemCount());
  com.comDraw();
  EXPECT_TRUE(com.GetLines().empty()) << "closed: nothing drawn";
  com.comOpenMenu();
  EXPECT_TRUE(com.IsOpen());
  EXPECT_EQ(3u, ctl.keys.size()) << "digits 1 and 2, Escape";
  com.comDraw();
  ASSERT_EQ(2u, com.GetLines().size());
  EXPECT_EQ("2. Cover me", com.GetLines()[1]);
  EXPECT_EQ(com.GetLines(), gfx.texts);
  // Scan code 3 less kScanDigit1 (2) is index 1, the second item, whose Order is 7.
  Key(3);  // digit 2
  EXPECT_FALSE(com.IsOpen());
  ASSERT_EQ(1u, leader.orders.size());
  EXPECT_EQ((std::vector<int>{7, -1, 0}), leader.orders[0]);
  EXPECT_TRUE(ctl.keys.empty()) << "the keys are given back on closing";
}

TEST_F(RadiomenuTest, EscapeAndTenSecondsCloseWithoutAnOrder) {
  com.comOpenMenu();
  Key(1);
  EXPECT_FALSE(com.IsOpen());
  com.comOpenMenu();
  // 9.5 seconds stay below the limit of 10; the next 0.6 make 10.1 and close the menu. Reopening
  // has set the time back to 0.
  com.comUpdate(9.5f);
  EXPECT_TRUE(com.IsOpen());
  com.comUpdate(0.6f);
  EXPECT_FALSE(com.IsOpen());
  EXPECT_TRUE(ctl.keys.empty());
  EXPECT_TRUE(leader.orders.empty());
}

// Goes through the cases where no order can be given: no player object, an unloaded menu and a
// menu without items.
TEST_F(RadiomenuTest, NoPlayerOrNoMenuStaysQuiet) {
  obj.playerId = -1;
  com.comOpenMenu();
  Key(2);
  EXPECT_FALSE(com.IsOpen());
  EXPECT_TRUE(leader.orders.empty());
  com.comUnload();
  com.comOpenMenu();
  EXPECT_FALSE(com.IsOpen()) << "unloaded";
  // Leaves graphics at its default of null; the other two services are enough to keep comLoad from
  // fetching.
  com.SetServices(&obj, &ctl);
  com.comLoad((testTempPath("no_such_radio.ini")).c_str());
  com.comOpenMenu();
  EXPECT_FALSE(com.IsOpen()) << "an empty menu does not open";
}

TEST(RadiomenuModule, LoadsThroughTheDllManagerAndRunsHeadless) {
  CoreServices core;
  ASSERT_EQ(1, coreInit(core));
  core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  ASSERT_TRUE(core.dll.dllLoadLibrary("Radiomenu.dll"));
  auto* com = coreGet<COMInterface>(core, "COM");
  ASSERT_NE(nullptr, com);
  // Without a file the menu has no items, so comOpenMenu returns before it hooks a key and the
  // update and draw calls find it closed.
  com->comLoad(nullptr);
  com->comOpenMenu();
  com->comUpdate(0.1f);
  com->comDraw();
  com->comUnload();
  // The interface is given back before its library is freed, since its code lives in that library.
  coreRelease(core, "COM", &com);
  EXPECT_TRUE(core.dll.dllFreeLibrary("Radiomenu.dll"));
  EXPECT_EQ(nullptr, coreGet<COMInterface>(core, "COM"));
  coreShutdown(core);
}

}  // namespace
