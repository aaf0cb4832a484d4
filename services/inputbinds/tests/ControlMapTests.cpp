// Control map files read and written through the real input manager's input
// names (Stickreader); a script gives it joystick JOY1 where a test needs one.
#include <unistd.h>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "InputbindsFixture.h"
#include "TestTemp.h"

namespace {

class ControlMapTest : public InputbindsTest {
 protected:
  void StartWith(bool joystick) {
    dir = testTempPath(std::string("controlmap_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string mk = "mkdir -p '" + dir + "'";
    ASSERT_EQ(0, std::system(mk.c_str()));
    if (joystick) {
      // A script that only names JOY1, so the input manager has it.
      std::string script = WriteFile(dir + "/joystick.script", "@100000 axis 2 0 0\n");
      setenv("KESH_INPUT_SCRIPT", script.c_str(), 1);
    }
    Start(STICKREADER);
    unsetenv("KESH_INPUT_SCRIPT");
    ctl->ctlSetDirectory(dir.c_str());
  }
  std::string Map(const char* name, const std::string& text) { return WriteFile(dir + "/" + name, text); }
  // Every debug line so far, one a line; and whether any holds the text.
  std::string Messages() const {
    std::string all;
    for (const std::string& line : capture.lines) all += line + "\n";
    return all;
  }
  bool Mentions(const std::string& text) const { return Messages().find(text) != std::string::npos; }
  std::string BindingName(int id, int index) {
    // Through a save is the only public way to a binding past the first; the first is enough here.
    const DeviceEventClass* e = index == 0 ? ctl->ctlGetFirstBinding(id) : nullptr;
    char name[64] = "";
    if (e) inp->inpGetInputName(e, name, sizeof name);
    return name;
  }
  std::string dir;
};

TEST_F(ControlMapTest, SetsAreReadUpToTheFirstMissingNumber) {
  StartWith(false);
  Map("Sets.ini",
      "[ControlSet001]\r\nFIRE=KEY_SPACE\r\nPAUSE_FLIGHT=KEY_P\r\nQUIT_GAME=SHIFT+KEY_ESCAPE\r\nEMPTY=\r\n"
      "[ControlSet003]\r\nFIRE=MOUSE_BUTTON1\r\n");
  Map("Second.ini",
      "[ControlSet001]\r\nFIRE=KEY_SPACE\r\n[ControlSet002]\r\nfire=MOUSE_BUTTON1\r\nONLY_IN_TWO=KEY_A\r\n"
      "FIRE=KEY_SPACE\r\n");
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Sets.ini", 0));
  ASSERT_EQ(4, ctl->ctlGetControlCount());
  EXPECT_STREQ("FIRE", ctl->ctlGetControlName(0)) << "ids follow the first set's key order";
  EXPECT_STREQ("PAUSE_FLIGHT", ctl->ctlGetControlName(1));
  EXPECT_STREQ("QUIT_GAME", ctl->ctlGetControlName(2));
  EXPECT_STREQ("EMPTY", ctl->ctlGetControlName(3));
  EXPECT_EQ("KEY_SPACE", BindingName(0, 0));
  EXPECT_EQ("SHIFT+KEY_ESCAPE", BindingName(2, 0));
  EXPECT_EQ(nullptr, ctl->ctlGetFirstBinding(3));
  DeviceEventClass left{3, 1, 0, 1};
  EXPECT_EQ(-1, ctl->ctlGetControlForEvent(&left)) << "set 3 without set 2 is not read";

  ctl->ctlClearControls();
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Second.ini", 0));
  EXPECT_EQ(1, ctl->ctlGetControlCount()) << "a key only in set 2 makes no control";
  EXPECT_EQ(0, ctl->ctlGetControlForEvent(&left)) << "set 2 adds FIRE's second binding";

  capture.Clear();
  EXPECT_EQ(0, ctl->ctlLoadControlFile("Missing.ini", 0));
  EXPECT_TRUE(capture.Contains("...Control Map File " + dir + "\\Missing.ini not found!"));
  EXPECT_EQ(1, ctl->ctlGetControlCount()) << "nothing changes";
}

TEST_F(ControlMapTest, RangedSectionsKeepTheFirstPerAxisAndClampTheDeadZone) {
  StartWith(true);
  Map("Ranged.ini",
      "[ControlSet001]\r\nTHROTTLE=JOY1_AXIS3\r\nTHROTTLE_UP=KEY_EQUALS\r\nBOGUS=KEY_NOSUCHKEY\r\n"
      "[RangedControl001]\r\nAxisControl=throttle\r\nMinValue=0\r\nDeadZone=150\r\nIncreaseControl=THROTTLE_UP\r\n"
      "DefaultValue=250\r\nUseTrackIR=TRUE\r\n"
      "[RangedControl002]\r\nAxisControl=THROTTLE\r\nMaxValue=5\r\n"
      "[RangedControl003]\r\nAxisControl=NOT_A_CONTROL\r\nDeadZone=-3\r\n"
      "[RangedControl004]\r\nAxisControl=ALSO_NOT_ONE\r\n");
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Ranged.ini", 0));
  EXPECT_EQ(nullptr, ctl->ctlGetFirstBinding(2)) << "an unknown input name is dropped";
  RangedControlSettings s{};
  ASSERT_EQ(1, ctl->ctlGetRangedControl(0, &s));
  EXPECT_FLOAT_EQ(1000, s.maximum) << "the first section for THROTTLE is kept";
  EXPECT_FLOAT_EQ(0, s.minimum);
  EXPECT_FLOAT_EQ(100, s.deadZone);
  EXPECT_FLOAT_EQ(95, s.saturation);
  EXPECT_FLOAT_EQ(250, s.defaultValue);
  EXPECT_EQ(1, s.useTrackIR);
  EXPECT_EQ(1, s.limitToRange);
  EXPECT_EQ(1, s.increaseControlId);
  EXPECT_EQ(-1, s.decreaseControlId);
  ASSERT_EQ(1, ctl->ctlGetRangedControl(-1, &s)) << "an unknown axis control still gets one, once";
  EXPECT_FLOAT_EQ(0, s.deadZone);
}

TEST_F(ControlMapTest, FixedLoadStopsTheArrayGrowingUntilCleared) {
  StartWith(false);
  Map("Fixed.ini", "[ControlSet001]\r\nA=KEY_A\r\nB=KEY_B\r\n");
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Fixed.ini", 1));
  EXPECT_EQ(1, ctl->ctlAddControl("B")) << "existing names still answer";
  for (int i = 0; i < 6; ++i) ctl->ctlAddControl(("MORE" + std::to_string(i)).c_str());
  capture.Clear();
  EXPECT_EQ(-1, ctl->ctlAddControl("ONE_TOO_MANY")) << "room for 8, the capacity it had";
  EXPECT_TRUE(capture.Contains("Unable to append new control ONE_TOO_MANY to the list!"));
  ctl->ctlClearControls();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(i, ctl->ctlAddControl(("GROWN" + std::to_string(i)).c_str()));
}

TEST_F(ControlMapTest, SavedMapReloadsTheSame) {
  StartWith(true);
  Map("Pilot.ini",
      "[ControlSet001]\r\nFIRE=KEY_SPACE\r\nPITCH=JOY1_AXIS2\r\nTRIM_UP=JOY1_HAT1_UP\r\nCHAT=\r\nFLARE=KEY_F:UP\r\n"
      "[ControlSet002]\r\nFIRE=MOUSE_BUTTON1\r\nPITCH=MOUSE_Y\r\n"
      "[ControlSet003]\r\nFIRE=CTRL+KEY_ENTER\r\n"
      "[RangedControl001]\r\nAxisControl=PITCH\r\nMaxValue=500\r\nMinValue=-500\r\nDefaultValue=12.5\r\n"
      "DeadZone=7\r\nSaturation=90\r\nReverseJoystick=TRUE\r\nMouseScale=0.5\r\nUseMouseRate=TRUE\r\n"
      "ReverseMouse=TRUE\r\nLimitValue=FALSE\r\nSelfCenterRate=0.25\r\nKeyControlRate=3\r\n"
      "AllowKeyControl=TRUE\r\nIncreaseControl=TRIM_UP\r\nDecreaseControl=FLARE\r\nCenterControl=FIRE\r\n"
      "UseTrackIR=TRUE\r\n"
      "[RangedControl002]\r\nAxisControl=TRIM_UP\r\n");
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Pilot.ini", 0));
  EXPECT_EQ(1, ctl->ctlSaveControlFile("Saved.ini")) << "a save that worked says so";
  std::string saved = ReadFile(dir + "/Saved.ini");
  EXPECT_NE(std::string::npos, saved.find("[ControlSet001]\r\nFIRE=KEY_SPACE\r\nPITCH=JOY1_AXIS2\r\n"
                                          "TRIM_UP=JOY1_HAT1_UP\r\nCHAT=\r\nFLARE=KEY_F:UP\r\n"))
      << saved;
  EXPECT_NE(std::string::npos, saved.find("[ControlSet003]\r\nFIRE=CTRL+KEY_ENTER\r\n\r\n[RangedControl001]"))
      << "set 3 only for the control with three bindings, then no empty set\n"
      << saved;
  EXPECT_NE(std::string::npos, saved.find("AxisControl=PITCH\r\nMaxValue=")) << saved;

  // Both files read into fresh managers must give the same controls and axes.
  auto snapshot = [this]() {
    std::string text;
    for (int id = 0; id < ctl->ctlGetControlCount(); ++id) {
      text += ctl->ctlGetControlName(id);
      const DeviceEventClass* e = ctl->ctlGetFirstBinding(id);
      if (e) text.append(" ").append(std::to_string(e->type)).append(",").append(std::to_string(e->code))
                 .append(",").append(std::to_string(e->flags));
      text += ";";
    }
    for (int id = -1; id < ctl->ctlGetControlCount(); ++id) {
      RangedControlSettings s{};
      if (!ctl->ctlGetRangedControl(id, &s)) continue;
      char line[512];
      snprintf(line, sizeof line, "[%d %d %g %g %g %g %g %d %g %g %d %d %d %d %d %d %d %g]", s.axisControlId,
               s.limitToRange, s.defaultValue, s.maximum, s.minimum, s.deadZone, s.saturation, s.reverseJoystick,
               s.mouseScale, s.selfCenterRate, s.useMouseRate, s.reverseMouse, s.useTrackIR, s.allowKeyControl,
               s.increaseControlId, s.decreaseControlId, s.centerControlId, s.keyControlRate);
      text += line;
    }
    return text;
  };
  std::string before = snapshot();
  EXPECT_NE(std::string::npos, before.find("[1 0 12.5 500 -500 7 90 1 0.5 0.25 1 1 1 1 2 4 0 3]")) << before;
  ctl->ctlClearControls();
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Saved.ini", 0));
  EXPECT_EQ(before, snapshot());
  EXPECT_EQ(1, ctl->ctlSaveControlFile("Again.ini"));
  EXPECT_EQ(saved, ReadFile(dir + "/Again.ini")) << "a second round trip writes the same bytes";
}

TEST_F(ControlMapTest, BindingsOfAnAbsentJoystickSurviveASave) {
  StartWith(false);
  Map("Stick.ini",
      "[ControlSet001]\r\nTHROTTLE=JOY1_AXIS3\r\nFIRE=JOY2_BUTTON1\r\n"
      "[ControlSet002]\r\nTHROTTLE=KEY_A\r\nFIRE=KEY_SPACE\r\n"
      "[RangedControl001]\r\nAxisControl=THROTTLE\r\n");
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Stick.ini", 0));
  EXPECT_EQ("KEY_A", BindingName(0, 0)) << "without the joystick only the key works";
  DeviceEventClass axis{};
  ASSERT_EQ(1, inp->inpParseInputName("JOY1_AXIS3", &axis));
  EXPECT_EQ(-1, ctl->ctlGetControlForEvent(&axis));

  ASSERT_EQ(1, ctl->ctlSaveControlFile("Stick.ini"));
  std::string saved = ReadFile(dir + "/Stick.ini");
  EXPECT_EQ("[ControlSet001]\r\nTHROTTLE=JOY1_AXIS3\r\nFIRE=JOY2_BUTTON1\r\n"
            "[ControlSet002]\r\nTHROTTLE=KEY_A\r\nFIRE=KEY_SPACE\r\n"
            "[RangedControl001]\r\nAxisControl=THROTTLE\r\n",
            saved)
      << "the joystick's bindings keep their places: nothing changed, nothing is rewritten";

  // Binding the same input again brings it back where it was.
  ctl->ctlAddBinding(0, &axis);
  EXPECT_EQ("JOY1_AXIS3", BindingName(0, 0));
  ctl->ctlRemoveBinding(0, nullptr);
  ctl->ctlSaveControlFile("Stick.ini");
  EXPECT_NE(std::string::npos, ReadFile(dir + "/Stick.ini").find("[ControlSet001]\r\nTHROTTLE=\r\n"))
      << "removing every binding removes the kept ones too";
}

// The remap popup's save of a map that is there changes the lines of the bindings that changed
// and nothing else: the comments, the order and a name the manager does not know stay.
TEST_F(ControlMapTest, ASaveRewritesOnlyTheChangedLines) {
  StartWith(false);
  std::ifstream in(KESH_DATA_DIR "/Controls/Default.ini", std::ios::binary);
  const std::string shipped((std::istreambuf_iterator<char>(in)), {});
  ASSERT_NE(std::string::npos, shipped.find("PAUSE_FLIGHT=KEY_P\n"));
  Map("Mine.ini", shipped);
  ctl->ctlSetDirectory(KESH_DATA_DIR "/Controls");
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Default.ini", 1));
  ctl->ctlSetDirectory(dir.c_str());
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Mine.ini", 0));
  ASSERT_EQ(1, ctl->ctlSaveControlFile("Mine.ini"));
  EXPECT_EQ(shipped, ReadFile(dir + "/Mine.ini")) << "nothing changed, nothing rewritten";

  DeviceEventClass key{};
  ASSERT_EQ(1, inp->inpParseInputName("KEY_O", &key));
  const int pause = ctl->ctlGetControlId("PAUSE_FLIGHT");
  ctl->ctlRemoveBinding(pause, nullptr);
  ctl->ctlAddBinding(pause, &key);
  ASSERT_EQ(1, ctl->ctlSaveControlFile("Mine.ini"));
  // Written with CR LF, as every INI file is saved; every other line's text as it was.
  std::string expected;
  for (char c : shipped) c == '\n' ? expected += "\r\n" : expected += c;
  expected.replace(expected.find("PAUSE_FLIGHT=KEY_P"), 18, "PAUSE_FLIGHT=KEY_O");
  EXPECT_EQ(expected, ReadFile(dir + "/Mine.ini"));

  // A player's own small map: a comment, an axis naming a control this manager lacks, and a
  // binding added to a set the file does not have yet.
  const std::string own = "; mine\r\n[ControlSet001]\r\nFIRE=KEY_SPACE\r\n[RangedControl001]\r\nAxisControl=NO_SUCH_AXIS\r\n";
  Map("Own.ini", own);
  ctl->ctlClearControls();
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Own.ini", 0));
  ASSERT_EQ(1, inp->inpParseInputName("KEY_F", &key));
  ctl->ctlAddBinding(ctl->ctlGetControlId("FIRE"), &key);
  ASSERT_EQ(1, ctl->ctlSaveControlFile("Own.ini"));
  EXPECT_EQ(own + "[ControlSet002]\r\nFIRE=KEY_F\r\n", ReadFile(dir + "/Own.ini"));
}

TEST_F(ControlMapTest, AFailedSaveSaysSoAndLeavesTheOldFile) {
  StartWith(false);
  ctl->ctlAddControl("FIRE");
  ctl->ctlSetDirectory((dir + "/no/such/folder").c_str());
  EXPECT_EQ(0, ctl->ctlSaveControlFile("Pilot.ini"));
  ctl->ctlSetDirectory(dir.c_str());
  Map("Old.ini", "[ControlSet001]\r\nOLD=KEY_O\r\n");
  DeviceEventClass key{};
  ASSERT_EQ(1, inp->inpParseInputName("KEY_F", &key));
  ctl->ctlAddBinding(0, &key);  // a change the save must write
  std::string blocker = dir + "/Old.ini.new." + std::to_string(getpid());
  ASSERT_EQ(0, std::system(("mkdir -p '" + blocker + "/x'").c_str())) << "the temporary name taken by a folder";
  EXPECT_EQ(0, ctl->ctlSaveControlFile("Old.ini"));
  EXPECT_EQ("[ControlSet001]\r\nOLD=KEY_O\r\n", ReadFile(dir + "/Old.ini"));
  EXPECT_EQ(0, ctl->ctlSaveControlFile(""));
}

// A map that is missing, empty or damaged leaves the player the shipped default map's keys: the
// built-in map (data/Controls/Default.ini's lines) takes its place, in its key order.
TEST_F(ControlMapTest, AMissingEmptyOrDamagedMapGivesWayToTheBuiltInMap) {
  StartWith(false);
  struct Case {
    const char* name;
    const char* text;  // null: no file
    int found;
    const char* reason;
  };
  const Case cases[] = {
      {"Missing.ini", nullptr, 0, "is missing"},
      {"Empty.ini", "", 1, "holds no binding"},
      {"Garbage.ini", "\x7f\x01\xfe\xff[Cont\xe9rolSet\x01\r\n==\r\n", 1, "holds no binding"},
      {"Unknown.ini", "[ControlSet001]\r\nEXIT_FLIGHT=KEY_NOSUCHKEY\r\nMY_OWN=JOY1_NOTHING\r\n", 1, "holds no binding"},
  };
  DeviceEventClass escape{}, p{};
  ASSERT_EQ(1, inp->inpParseInputName("KEY_ESCAPE", &escape));
  ASSERT_EQ(1, inp->inpParseInputName("KEY_P", &p));
  for (const Case& c : cases) {
    ctl->ctlClearControls();
    if (c.text) Map(c.name, c.text);
    capture.Clear();
    EXPECT_EQ(c.found, ctl->ctlLoadControlFile(c.name, 1)) << c.name;
    EXPECT_TRUE(capture.Contains("Control Map File " + dir + "\\" + c.name + " " + c.reason +
                                 "; the built-in control map is used."))
        << c.name;
    EXPECT_STREQ("QUIT_GAME", ctl->ctlGetControlName(0)) << c.name << ": ids follow the built-in map";
    EXPECT_EQ(ctl->ctlGetControlId("EXIT_FLIGHT"), ctl->ctlGetControlForEvent(&escape)) << c.name;
    EXPECT_EQ(ctl->ctlGetControlId("PAUSE_FLIGHT"), ctl->ctlGetControlForEvent(&p)) << c.name;
    EXPECT_EQ(-1, ctl->ctlGetControlId("MY_OWN")) << c.name << ": what the damaged map made is gone";
    RangedControlSettings zoom{};
    EXPECT_EQ(1, ctl->ctlGetRangedControl(ctl->ctlGetControlId("MAP_ZOOM"), &zoom)) << c.name;
    EXPECT_EQ(ctl->ctlGetControlId("ZOOM_IN"), zoom.increaseControlId) << c.name;
  }
  // The shipped map itself binds, so it is read as it is.
  ctl->ctlClearControls();
  ctl->ctlSetDirectory(KESH_DATA_DIR "/Controls");
  capture.Clear();
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Default.ini", 1));
  EXPECT_FALSE(Mentions("built-in control map")) << Messages();
  EXPECT_EQ(ctl->ctlGetControlId("EXIT_FLIGHT"), ctl->ctlGetControlForEvent(&escape));
}

TEST_F(ControlMapTest, AManagerThatHeldControlsKeepsThemWhenAMapIsMissing) {
  StartWith(false);
  Map("Mine.ini", "[ControlSet001]\r\nFIRE=KEY_SPACE\r\n");
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Mine.ini", 0));
  capture.Clear();
  EXPECT_EQ(0, ctl->ctlLoadControlFile("Default.bak", 0));
  EXPECT_FALSE(Mentions("built-in control map"));
  EXPECT_EQ(1, ctl->ctlGetControlCount());
}

// An input name that names nothing is reported with its file, line and control; a valid name of
// a device that is not attached is dropped silently.
TEST_F(ControlMapTest, UnknownInputNamesAreReportedWithTheirLine) {
  StartWith(false);
  Map("Typos.ini",
      "; a player's map\r\n[ControlSet001]\r\nFIRE=KEY_SPACE\r\n\r\n  bogus = KEY_NOSUCHKEY\r\nSTICK=JOY1_BUTTON1\r\n"
      "[ControlSet002]\r\nFIRE=JOY1_BUTTON999\r\n");
  capture.Clear();
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Typos.ini", 0));
  std::string file = dir + "\\Typos.ini";
  EXPECT_TRUE(capture.Contains("Control Map File " + file +
                               ", line 5: no input is named KEY_NOSUCHKEY (control bogus)."))
      << Messages();
  EXPECT_TRUE(capture.Contains("Control Map File " + file +
                               ", line 8: no input is named JOY1_BUTTON999 (control FIRE)."))
      << Messages();
  EXPECT_FALSE(Mentions("JOY1_BUTTON1 ")) << "an absent joystick is no typo";
  EXPECT_FALSE(Mentions("built-in control map")) << "the map binds FIRE";
  EXPECT_EQ(3, ctl->ctlGetControlCount());
}

// The shipped map and the remap popup's table (Menu/Controls.txt) are one list: rows by number
// name their control (rows to control ids as the popup maps them), the eight axes the options
// page binds have no row, and every binding the map names is an input of the input manager.
TEST_F(ControlMapTest, TheShippedMapFollowsTheRemapTable) {
  StartWith(false);
  ctl->ctlSetDirectory(KESH_DATA_DIR "/Controls");
  capture.Clear();
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Default.ini", 1));
  EXPECT_FALSE(Mentions("no input is named")) << Messages();
  ASSERT_EQ(142, ctl->ctlGetControlCount());

  std::ifstream table(KESH_DATA_DIR "/Menu/Controls.txt");
  ASSERT_TRUE(table) << "Menu/Controls.txt";
  std::vector<std::string> defines;
  for (std::string line; std::getline(table, line);) {
    std::istringstream words(line);
    std::string define;
    if (!(words >> define) || define[0] == '#') continue;
    defines.push_back(define);
  }
  ASSERT_EQ(141u, defines.size());
  // Rows first..last show control row + offset; the rows between are headings.
  struct Block {
    int first, last, offset;
  };
  const Block blocks[] = {{1, 19, -1}, {21, 59, -2}, {61, 80, 0}, {82, 102, 4},
                          {104, 113, 3}, {115, 129, 2}, {131, 140, 1}};
  std::set<int> shown;
  for (int row = 0; row < 141; ++row) {
    const Block* b = nullptr;
    for (const Block& block : blocks)
      if (row >= block.first && row <= block.last) b = &block;
    const std::string& define = defines[static_cast<size_t>(row)];
    if (!b) {
      EXPECT_EQ(0u, define.rfind("TXT_CONTROLS_", 0)) << "row " << row << " is a heading: " << define;
      continue;
    }
    int id = row + b->offset;
    shown.insert(id);
    const char* name = ctl->ctlGetControlName(id);
    EXPECT_STREQ(define.c_str(), name ? name : "(none)") << "row " << row;
  }
  std::vector<std::string> rowless;
  for (int id = 0; id < 142; ++id)
    if (!shown.count(id)) rowless.push_back(ctl->ctlGetControlName(id));
  EXPECT_EQ((std::vector<std::string>{"PITCH_CONTROL", "ROLL_CONTROL", "YAW_CONTROL", "THROTTLE_CONTROL",
                                      "THRUST_VECTOR_CONTROL", "LOOK_PITCH", "LOOK_YAW", "VIEW_ZOOM"}),
            rowless);
  RangedControlSettings vector{};
  ASSERT_EQ(1, ctl->ctlGetRangedControl(ctl->ctlGetControlId("THRUST_VECTOR_CONTROL"), &vector));
  EXPECT_EQ(ctl->ctlGetControlId("THRUST_VECTOR_UP"), vector.increaseControlId);
  EXPECT_EQ(ctl->ctlGetControlId("THRUST_VECTOR_DOWN"), vector.decreaseControlId);
}

}  // namespace

namespace {

// The shipped map's text with some of its lines changed: each pair's first is a line's start
// (the control's key and '='), its second the whole new line, or "" to drop the line.
std::string ShippedMapWith(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::ifstream lines(KESH_DATA_DIR "/Controls/Default.ini", std::ios::binary);
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (const auto& [start, replacement] : changes)
      if (line.rfind(start, 0) == 0) line = replacement;
    if (!line.empty()) out += line + "\r\n";
  }
  return out;
}

}  // namespace

// No two controls of the shipped map share an input, so that none is dead; the radar's
// commands and the ground-target keys are on keys of their own.
TEST_F(ControlMapTest, TheShippedMapBindsEachInputOnceAndTheRadarsCommands) {
  StartWith(false);
  ctl->ctlSetDirectory(KESH_DATA_DIR "/Controls");
  ASSERT_EQ(1, ctl->ctlLoadControlFile("Default.ini", 1));
  std::map<std::string, std::string> owner;
  for (int id = 0; id < ctl->ctlGetControlCount(); ++id) {
    std::string input = BindingName(id, 0);
    if (input.empty()) continue;
    EXPECT_EQ(0u, owner.count(input)) << input << " binds " << owner[input] << " and " << ctl->ctlGetControlName(id);
    owner[input] = ctl->ctlGetControlName(id);
  }
  for (const char* name : {"RADAR_POWER", "RADAR_NEXT_MODE", "RADAR_PREVIOUS_MODE", "RADAR_RANGE_UP",
                           "RADAR_RANGE_DOWN", "RADAR_NEXT_CONTACT", "RADAR_PREVIOUS_CONTACT", "RADAR_LOCK",
                           "RADAR_BREAK_LOCK", "NEXT_GROUND_TARGET", "PREVIOUS_GROUND_TARGET", "NEAREST_GROUND_TARGET"})
    EXPECT_NE("", BindingName(ctl->ctlGetControlId(name), 0)) << name;
}

// A player's map saved before some controls existed gets them from the built-in map, on the
// built-in keys that the player's map leaves free; every binding the player made stays, and
// the file itself is not rewritten.
TEST_F(ControlMapTest, AnOlderMapGetsTheNewControlsOnTheKeysItLeavesFree) {
  StartWith(true);
  // Saved before the radar's keys and the thrust-vector axis: the player put the flaps on D,
  // the radar power's key now, and moved the gear to Tab.
  const std::string old = ShippedMapWith({{"RADAR_", ""},
                                          {"THRUST_VECTOR_", ""},
                                          {"FLAPS_UP=", "FLAPS_UP=KEY_D"},
                                          {"LANDING_GEAR=", "LANDING_GEAR=KEY_TAB"}});
  // The thrust vector's ranged section is the last: the old map ends before it.
  const std::string mine = old.substr(0, old.find("[RangedControl006]"));
  Map("Mine.ini", mine);
  for (int fixed : {1, 0}) {
    SCOPED_TRACE(fixed);
    ctl->ctlClearControls();
    capture.Clear();
    ASSERT_EQ(1, ctl->ctlLoadControlFile("Mine.ini", fixed));
    EXPECT_FALSE(Mentions("built-in control map")) << Messages();
    EXPECT_EQ(1, std::count_if(capture.lines.begin(), capture.lines.end(), [&](const std::string& l) {
                return l == "added 12 new controls to " + dir + "\\Mine.ini";
              })) << Messages();
    EXPECT_EQ(142, ctl->ctlGetControlCount());
    struct Expected {
      const char* control;
      const char* input;  // "" unbound
    };
    const Expected table[] = {
        {"FLAPS_UP", "KEY_D"},          // the player's
        {"LANDING_GEAR", "KEY_TAB"},    // the player's
        {"RADAR_POWER", ""},            // its key is the player's flaps
        {"RADAR_NEXT_MODE", ""},        // its key is the player's gear
        {"RADAR_PREVIOUS_MODE", "SHIFT+KEY_TAB"},
        {"RADAR_LOCK", "KEY_APOSTROPHE"},
        {"RADAR_NEXT_CONTACT", "KEY_SEMICOLON"},
        {"THRUST_VECTOR_CONTROL", ""},  // the shipped map gives it no input
        {"EXIT_FLIGHT", "KEY_ESCAPE"},
    };
    for (const Expected& e : table) {
      int id = ctl->ctlGetControlId(e.control);
      ASSERT_GE(id, 0) << e.control;
      EXPECT_EQ(e.input, BindingName(id, 0)) << e.control;
    }
    EXPECT_STREQ("QUIT_GAME", ctl->ctlGetControlName(0)) << "the map's own controls keep their ids";
    EXPECT_EQ(130, ctl->ctlGetControlId("THRUST_VECTOR_UP")) << "the new ones follow, in the built-in order";
    EXPECT_EQ(141, ctl->ctlGetControlId("RADAR_BREAK_LOCK"));
    RangedControlSettings vector{};
    ASSERT_EQ(1, ctl->ctlGetRangedControl(ctl->ctlGetControlId("THRUST_VECTOR_CONTROL"), &vector))
        << "the new axis gets its ranged settings";
    EXPECT_EQ(ctl->ctlGetControlId("THRUST_VECTOR_UP"), vector.increaseControlId);
    EXPECT_FLOAT_EQ(0, vector.minimum);
  }
  EXPECT_EQ(mine, ReadFile(dir + "/Mine.ini")) << "the player's file stays as it was";

  // A map of the player's own, naming few of the built-in controls, is read as it stands but
  // for what a flight cannot go without (the stick, the throttle, two views, the exit): those
  // come from the built-in map, and the player is told once.
  Map("Own.ini", "[ControlSet001]\r\nEXIT_FLIGHT=KEY_ESCAPE\r\nFIRE=KEY_SPACE\r\nPITCH_UP=KEY_S\r\n");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ctl->ctlClearControls();
    capture.Clear();
    ASSERT_EQ(1, ctl->ctlLoadControlFile("Own.ini", 1));
    EXPECT_EQ(3 + 10, ctl->ctlGetControlCount());
    EXPECT_EQ("KEY_S", BindingName(ctl->ctlGetControlId("PITCH_UP"), 0)) << "the player's own";
    EXPECT_EQ("KEY_UP", BindingName(ctl->ctlGetControlId("PITCH_DOWN"), 0));
    EXPECT_EQ("KEY_PAGEUP", BindingName(ctl->ctlGetControlId("THROTTLE_UP"), 0));
    EXPECT_EQ("KEY_F1", BindingName(ctl->ctlGetControlId("VIEW_COCKPIT"), 0));
    EXPECT_GE(ctl->ctlGetControlId("THROTTLE_CONTROL"), 0);
    EXPECT_LT(ctl->ctlGetControlId("RADAR_POWER"), 0) << "what a flight can go without stays out";
    EXPECT_EQ(round == 0, Mentions("does not name PITCH_CONTROL, ROLL_CONTROL, PITCH_DOWN")) << Messages();
  }
}
