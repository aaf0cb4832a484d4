// End to end: a control map, the real input manager playing a scripted input
// file, the real text manager, and the control manager in between, updated
// frame by frame as the flight engine does.
#include <cstdlib>
#include <functional>
#include <map>

#include "InputbindsFixture.h"
#include "TestTemp.h"

namespace {

constexpr float kFrame = 0.125f;  // seconds; a binary fraction keeps the repeat timing exact

class EndToEndTest : public InputbindsTest {
 protected:
  void SetUp() override {
    // A folder of its own: the tests run in parallel processes.
    std::string pattern = testTempPath("inputbinds_e2e_XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir = pattern;
  }
  void StartScript(const std::string& script) {
    std::string path = WriteFile(dir + "/input.script", script);
    setenv("KESH_INPUT_SCRIPT", path.c_str(), 1);
    Start(STICKREADER);
    unsetenv("KESH_INPUT_SCRIPT");
    ctl->ctlSetDirectory(dir.c_str());
  }
  // Runs the frames up to last (the script counts them from 1); before[n] acts
  // just before frame n's update.
  void Run(int last, const std::map<int, std::function<void()>>& before = {}) {
    for (int frame = m_Frame + 1; frame <= last; m_Frame = frame++) {
      auto it = before.find(frame);
      if (it != before.end()) it->second();
      ctl->ctlUpdate(kFrame);
      axis.push_back(ctl->ctlGetAxisValue(pitch));
    }
  }
  std::string dir;
  int pitch = -1;
  std::vector<float> axis;  // the pitch axis after each frame
  int m_Frame = 0;
};

TEST_F(EndToEndTest, ScriptedInputDrivesBoundControls) {
  StartScript(
      "@1 tap KEY_SPACE\n"
      "@3 key KEY_LSHIFT down\n"
      "@3 tap KEY_P\n"
      "@5 key KEY_LSHIFT up\n"
      "@6 tap KEY_P\n"
      "@8 tap KEY_F\n"
      "@10 axis 2 1 400\n"
      "@11 axis 2 1 -500\n"
      "@12 axis 2 1 5000\n"
      "@13 axis 2 1 9500\n"
      "@14 axis 2 1 -9500\n"
      "@15 key KEY_RIGHT down\n"
      "@17 key KEY_RIGHT up\n");
  WriteFile(dir + "/Default.ini",
            "[ControlSet001]\r\nFIRE_GUN=KEY_SPACE\r\nPAUSE_FLIGHT=KEY_P\r\nPAUSE_ALL=SHIFT+KEY_P\r\n"
            "DROP_FLARE=KEY_F:UP\r\nPITCH=JOY1_AXIS2\r\nNOSE_UP=KEY_RIGHT\r\n"
            "[RangedControl001]\r\nAxisControl=PITCH\r\nDeadZone=5\r\nSaturation=95\r\n"
            "AllowKeyControl=TRUE\r\nIncreaseControl=NOSE_UP\r\nSelfCenterRate=0\r\nKeyControlRate=1\r\n");
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Default.ini", 0));
  pitch = ctl->ctlGetControlId("PITCH");
  for (const char* name : {"FIRE_GUN", "PAUSE_FLIGHT", "PAUSE_ALL", "DROP_FLARE"})
    ctl->ctlSetCallback(name, &RecordControl, ctl->ctlGetControlId(name) * 10);
  ctl->ctlAddKeyCallback(57, &RecordKey);
  ctl->ctlActivate(1);

  Run(9);
  EXPECT_EQ(
      "0:1:0 key 57:0:0 "  // Space down fires, its release reaches the key callback
      "2:1:20 "            // Shift+P fires the shifted binding only
      "1:1:10 "            // plain P
      "3:0:30",            // F fires on its release
      Joined());
  Run(17);
  // Readings 400 and -500 lie in the dead zone; 9500 is full scale.
  EXPECT_FLOAT_EQ(0, axis[9]);
  EXPECT_FLOAT_EQ(0, axis[10]);
  EXPECT_NEAR(500, axis[11], 0.01);
  EXPECT_FLOAT_EQ(1000, axis[12]);
  EXPECT_FLOAT_EQ(-1000, axis[13]);
  // NOSE_UP held in frames 15 and 16: 1000 units a second on top of the stick.
  EXPECT_NEAR(-875, axis[14], 0.01);
  EXPECT_NEAR(-750, axis[15], 0.01);
  EXPECT_NEAR(-750, axis[16], 0.01);
}

TEST_F(EndToEndTest, ScriptedTypingWithRepeatBackspaceAndEnter) {
  StartScript(
      "@2 tap KEY_H\n"
      "@4 key KEY_LSHIFT down\n"
      "@4 tap KEY_I\n"
      "@6 key KEY_LSHIFT up\n"
      "@7 key KEY_1 down\n"   // held: repeats after 0.5 s, then every 0.125 s
      "@14 key KEY_1 up\n"
      "@15 tap KEY_BACKSPACE\n"
      "@17 tap KEY_ENTER\n"
      "@19 tap KEY_T\n"
      "@21 tap KEY_X\n"
      "@23 tap KEY_ESCAPE\n");
  WriteFile(dir + "/Default.ini", "[ControlSet001]\r\nTALK=KEY_T\r\nPAUSE=KEY_H\r\n");
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Default.ini", 0));
  ctl->ctlSetCallback("TALK", &RecordControl, 1);
  ctl->ctlSetCallback("PAUSE", &RecordControl, 2);
  ctl->ctlActivate(1);
  ctl->ctlSetKeyRepeat(0.125f, 0.5f);
  ctl->ctlSetTextEntry(1);

  std::map<int, std::string> seen;
  std::map<int, std::function<void()>> hooks;
  for (int frame : {6, 14, 15, 16, 18}) hooks[frame] = [this, frame, &seen] { seen[frame] = EntryText(); };
  Run(18, hooks);
  EXPECT_EQ("hI", seen[6]);
  // 1 pressed in frame 7 and held through frame 13: 0.875 s, repeats at 0.625, 0.75 and 0.875.
  EXPECT_EQ("hI1111", seen[14]);
  EXPECT_EQ("hI111", seen[16]);
  EXPECT_EQ("hI111", EntryText()) << "Enter keeps the text";
  EXPECT_EQ(0, ctl->ctlIsTextEntry());
  EXPECT_EQ("", Joined()) << "while typing, H fired no control";

  Run(20);
  EXPECT_EQ("0:1:1", Joined()) << "after Enter, T is a control again";
  ctl->ctlSetTextEntry(1);
  Run(24);
  EXPECT_EQ("", EntryText()) << "x typed, then Escape emptied the line";
  EXPECT_EQ(0, ctl->ctlIsTextEntry());
}

}  // namespace
