// The options screen: the aspect and mode tables, and the six pages on the real control, input
// (scripted) and text managers with fake items, a recording sound manager and a fake adapter
// list: presets, channels, volumes, captures and the files an unchanged screen leaves alone.
#include <unistd.h>
#include <algorithm>
#include <memory>

#include "ControlsPage.h"
#include "core/OptionManager.h"
#include "IniFile.h"
#include "RebindDialog.h"
#include "RebindTestSupport.h"
#include "SettingsPage.h"
#include "interfaces/d3d.h"
#include "interfaces/snd.h"

using namespace rebindtest;

namespace {

// The samples expect the next table ratio up, not the nearest: 1.26 lies closer to 1.25 (index 0)
// but must give index 1, which is 4:3. So a ratio between two entries does not survive being read
// and written back.
TEST(SettingsAspect, RatiosAndModesGiveTheirIndex) {
  const std::pair<float, int> ratios[] = {{1.5f, 2}, {1.25f, 0}, {1.333333f, 1}, {1.6f, 2}, {1.7f, 3}, {1.26f, 1}};
  for (auto [ratio, index] : ratios) EXPECT_EQ(index, settingsAspectIndex(ratio)) << ratio;
  EXPECT_FLOAT_EQ(1.6f, settingsAspectRatio(settingsAspectIndex(1.5f))) << "1.5 is written back as 1.6";
  EXPECT_FLOAT_EQ(16.0f / 9, settingsAspectRatio(3));
  // 7 is past the end of the table, and 4:3 is the answer expected for such an index.
  EXPECT_FLOAT_EQ(4.0f / 3, settingsAspectRatio(7));
  // The mode lookup is not simply width over height put through settingsAspectIndex: 640 x 400 is
  // 1.6, yet index 1 is expected, not 2. With a height of 0 there is no ratio to form, so the
  // current index comes back: 1024 x 0 with current 2 gives 2.
  struct {
    int w, h, current, index;
  } modes[] = {{3840, 1024, 0, 3}, {5760, 1200, 0, 2}, {640, 400, 0, 1}, {640, 480, 3, 1},
               {1920, 1080, 0, 3}, {1280, 1024, 3, 0}, {1024, 0, 2, 2},  {0, 0, 3, 3}};
  for (const auto& m : modes)
    EXPECT_EQ(m.index, settingsModeAspectIndex(m.w, m.h, m.current)) << m.w << " x " << m.h;
}

// Only the two volume setters leave a trace. They share one list, so a test checks the order of
// the calls as well as their values; the other methods do nothing or return a fixed answer.
class RecordingSND : public SNDInterface {
 public:
  void sndSetDirectory(const char*) override {}
  void sndLoadSoundList(const char*) override {}
  void sndFinishLoading() override {}
  void sndUnloadSoundList() override {}
  int sndLoadSound(int*, const char*, int) override { return 0; }
  int sndLoadSoundLike(int*, const char*, int) override { return 0; }
  int sndLoadSoundFromData(int*, const char*, const char*, int) override { return 0; }
  int sndFindSound(const char*) override { return -1; }
  void sndUnloadSound(int*) override {}
  void sndReleaseAllSounds() override {}
  float sndGetSoundRange(int) override { return 0; }
  int16_t sndGetSoundValue(int) override { return 0; }
  void sndSetOutputFormat(int, int) override {}
  void sndSetFadeLevel(int) override {}
  void sndSetSoundVolume(int p) override { calls.push_back("sound " + std::to_string(p)); }
  void sndSetStreamVolume(int p) override { calls.push_back("stream " + std::to_string(p)); }
  void sndStopAllSounds() override {}
  int sndPlaySound(int*, int, int) override { return 0; }
  int sndPlaySound3D(int*, int, const void*, int) override { return 0; }
  void sndStopSound(int*) override {}
  int sndIsPlaying(int) override { return 0; }
  void sndSetVolume(int, int) override {}
  void sndSetFrequency(int, int) override {}
  void sndSetSoundVelocity(int, const VectorClass*) override {}
  void sndSetListenerPosition(const PositionClass*) override {}
  void sndSetListenerVelocity(const VectorClass*) override {}
  void sndSetListenerOrientation(const MatrixClass*) override {}
  void sndUpdate() override {}
  int sndIsStreamPlaying() override { return 0; }
  void sndPlayStream(const char*, int) override {}
  void sndStopStream() override {}
  std::vector<std::string> calls;
};

// The adapter count comes from names and the mode counts from modes, so a test can clear names
// alone and the screen sees a machine without adapters.
class FakeD3D : public D3DInterface {
 public:
  int d3dGetAdapterCount() override { return int(names.size()); }
  const char* d3dGetAdapterName(int a) override { return a >= 0 && a < int(names.size()) ? names[size_t(a)].c_str() : nullptr; }
  int d3dGetModeCount(int a) override { return a >= 0 && a < int(modes.size()) ? int(modes[size_t(a)].size()) : 0; }
  // The indices are not checked here as they are in d3dGetModeCount, so a caller has to stay below
  // the counts it was given.
  void d3dGetMode(int a, int i, KeshDisplayMode* out) override { *out = modes[size_t(a)][size_t(i)]; }
  std::vector<std::string> names{"First", "Second"};
  // Depth, width, height. 800 x 600 appears at both 16 and 32 bits on the first adapter, so a
  // stored mode can be told apart only when its depth is compared too.
  std::vector<std::vector<KeshDisplayMode>> modes{{{16, 640, 480}, {16, 800, 600}, {32, 800, 600}, {32, 1280, 800}},
                                                 {{32, 1024, 768}}};
};

// Gives back exactly what was set and ignores range and stops, so these tests see the value the
// page passed and not one rounded by a slider.
class FakeSlider : public SliderItemClass {
 public:
  int GetInterface(int, void**) override { return 0; }
  int IsActive() override { return 1; }
  int SetActive(int f) override { return f; }
  void SetRange(int, int) override {}
  void SetStops(int) override {}
  int GetValue() override { return value; }
  void SetValue(int v) override { value = v; }
  int value = -1;
};

// Any item as the page shows or hides it.
class FakeItem : public MenuItemClass {
 public:
  int GetInterface(int, void**) override { return 0; }
  void Release() override {}
  int IsActive() override { return active; }
  int SetActive(int f) override { return active = f; }
  int IsEnabled() override { return enabled; }
  int SetEnabled(int f) override { return enabled = f; }
  void Suspend() override {}
  void Resume() override {}
  int HasInputFocus() override { return 0; }
  void Update(int) override {}
  void SetId(int) override {}
  int GetId() override { return -1; }
  void BackgroundChanged() override {}
  void Refresh() override {}
  void Restore() override {}
  // -1 means that no one has called SetActive yet, which keeps an item the page hid (0) distinct
  // from one it did not touch.
  int active = -1, enabled = 1;
};

// The six pages' sub-menus 9..14, each with LIST, SLIDER and TEXTLIST items 1..35 and an item
// per id for showing and hiding.
struct Page {
  // The arrays are subscripted by item id, so slot 0 is unused. The text lists go only as far as
  // id 7.
  FakeSubMenu sub;
  FakeListField lists[36];
  FakeSlider sliders[36];
  FakeTextList texts[8];
  FakeItem items[36];
};

// Runs the whole screen on fakes. A test calls Open, moves between pages with Show, sets a fake
// item and sends the matching command through HandleCommand, then calls Close and reads the
// options or the map.
class SettingsTest : public RebindTest {
 protected:
  void Open(const std::string& script, const std::string& optionsText = "") {
    Start(script);
    // A failed ASSERT inside Start returns only from Start, so Open has to look for the failure
    // itself before it uses what Start should have set up.
    if (HasFatalFailure()) return;
    fs::copy_file(KESH_DATA_DIR "/Controls/Default.ini", controls + "/Default.ini");
    optionsPath = dir + "/Options.ini";
    if (!optionsText.empty()) writeFile(optionsPath, optionsText);
    options = std::make_unique<IniFileClass>(optionsPath.c_str(), 0, 0, 8192);
    definition = std::make_unique<IniFileClass>((dir + "/Options.def").c_str(), 0, 1, 4096);
    const char* names[][2] = {{"PitchControl", "PITCH_CONTROL"},     {"RollControl", "ROLL_CONTROL"},
                              {"YawControl", "YAW_CONTROL"},         {"ThrottleControl", "THROTTLE_CONTROL"},
                              {"ThrustVectorControl", "THRUST_VECTOR_CONTROL"},
                              {"CameraPitchControl", "LOOK_PITCH"},  {"CameraYawControl", "LOOK_YAW"},
                              {"CameraZoomControl", "VIEW_ZOOM"},    {"FireGun", "GUN_TRIGGER_1"},
                              {"FireWeapon", "WEAPON_RELEASE"}};
    for (auto& n : names) definition->SetString("ControlNames", n[0], n[1]);
    mnu.ini = definition.get();
    for (int p = 0; p < 6; ++p) {
      Page& page = pages[p];
      // Page p is sub-menu 9 + p, so page 0 is item 9 and page 5 is item 14.
      mnu.items[{9 + p, MENU_KIND_SUBMENU}] = &page.sub;
      // Lookups go by id and kind together, so one id reaches three separate fakes. A test reads a
      // list's selection from lists[id] but its visibility from items[id], which the page asks for
      // as a plain item.
      for (int id = 1; id < 36; ++id) {
        page.sub.items[{id, MENU_KIND_LIST_FIELD}] = &page.lists[id];
        page.sub.items[{id, MENU_KIND_SLIDER}] = &page.sliders[id];
        page.sub.items[{id, MENU_KIND_ITEM}] = &page.items[id];
      }
      for (int id = 1; id < 8; ++id) page.sub.items[{id, MENU_KIND_TEXT_LIST}] = &page.texts[id];
    }
    // The items and the definition file are in place before this point, because InitMenuCode
    // starts the screen working with them.
    screen.SetServices({txt, &d3d, &snd, ctl, inp, &clock, options.get()});
    screen.InitMenuCode();
  }
  // Closes the screen as the module does and writes the options file.
  void Close() {
    // The exit comes first because it puts the pages' values into the options object; Save then
    // writes that object to disk. The services stay set, so a test may call InitMenuCode again
    // afterwards.
    screen.ExitMenuCode();
    ASSERT_EQ(1, options->Save(nullptr));
  }
  // Changes page as a player does, by moving the focus to a tab and letting Update notice it. The
  // tabs are items 2 to 7, so page 3 is opened by focus 5.
  void Show(int page) {
    mnu.focus = 2 + page;
    screen.Update();
    ASSERT_EQ(page, screen.CurrentIndex());
  }
  // The screen lets go of its pointers before the base class takes down the managers they point
  // to.
  void TearDown() override {
    screen.SetServices({});
    RebindTest::TearDown();
  }
  FakeListField& List(int page, int id) { return pages[page].lists[id]; }
  std::string Text(int list) { return pages[3].texts[list].Text(0, 0); }

  Page pages[6];
  FakeD3D d3d;
  RecordingSND snd;
  std::string optionsPath;
  std::unique_ptr<IniFileClass> options, definition;
  // Declared last, so it is destroyed first, while the fakes and option files it was given still
  // exist.
  SettingsScreenClass screen;
};

// Presets 0 to 2 hide the ten realism lists, and choice 3 shows them for setting by hand. The
// graphics page does the same with choice 4 and its twelve detail lists.
TEST_F(SettingsTest, PresetsFillTheRealismAndDetailLists) {
  Open("", "[GameplayOptions]\r\nSimulation=1\r\nFlightModel=2\r\n[GraphicsOptions]\r\nDetailLevel=3\r\n");
  Show(0);
  EXPECT_EQ(0, pages[0].items[6].active) << "a preset hides the realism lists";
  List(0, 5).SetSelection(3);
  screen.HandleCommand(5);
  // The lists start from the preset that was in force, Simulation=1, so they all read 1. The
  // stored FlightModel=2 does not show through, because a preset outranks the single values.
  for (int id = 6; id <= 15; ++id) EXPECT_EQ(1, List(0, id).GetSelection()) << id;
  EXPECT_EQ(1, pages[0].items[15].active);
  EXPECT_EQ(1, pages[0].items[32].active) << "and their labels";
  // A value set by hand just before returning to preset 0. After Close every realism key must read
  // 0, so the preset has to overwrite this 2 as well.
  List(0, 7).SetSelection(2);
  List(0, 5).SetSelection(0);
  screen.HandleCommand(5);
  EXPECT_EQ(0, pages[0].items[6].active);

  Show(1);
  List(1, 4).SetSelection(4);
  screen.HandleCommand(4);
  const int derived[12] = {2, 3, 3, 1, 1, 2, 2, 3, 3, 3, 3, 2};  // from level 3, detail lists 5..16
  // List 5 + i holds detail i: i = 0 is list 5 and i = 11 is list 16. Level 4 has no values of its
  // own, so the twelve lists show those of level 3, the level in force before.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(derived[i], List(1, 5 + i).GetSelection()) << 5 + i;
  EXPECT_EQ(1, pages[1].items[34].active);
  Close();
  for (const char* key : GameplayPageClass::kRealism) EXPECT_EQ(0, options->GetInt("GameplayOptions", key, -1)) << key;
  // The custom level is stored as 4 together with the single values, so a later start can tell it
  // from level 3 although the details are the same.
  EXPECT_EQ(4, options->GetInt("GraphicsOptions", "DetailLevel", -1));
  EXPECT_EQ(3, options->GetInt("GraphicsOptions", "Shadow", -1));
  EXPECT_EQ(1, options->GetInt("Options", "Section", -1)) << "the page shown last";
}

TEST_F(SettingsTest, AdaptersModesChannelsAndVolumes) {
  Open("", "[GraphicsOptions]\r\nDisplayDeviceID=0\r\nDisplayWidth=800\r\nDisplayHeight=600\r\nDisplayDepth=32\r\n"
           "AspectRatio=1.5\r\n[SoundOptions]\r\nNumChannels=12\r\nSpeechSubtitles=1\r\n");
  Show(1);
  EXPECT_EQ((std::vector<std::string>{"First", "Second"}), List(1, 1).texts);
  EXPECT_EQ("800 x 600 x 32", List(1, 2).texts[size_t(List(1, 2).GetSelection())]) << "the later one of the size, by depth";
  EXPECT_EQ(2, List(1, 35).GetSelection()) << "1.5";
  // Row 3 of the first adapter's modes. 1280 / 800 is 1.6, which is index 2 of the aspect list.
  List(1, 2).SetSelection(3);  // 1280 x 800
  screen.HandleCommand(2);
  EXPECT_EQ(2, List(1, 35).GetSelection());
  Show(2);
  EXPECT_EQ(0, List(2, 4).GetSelection()) << "12 channels show as 8";
  // The list runs opposite to the stored flag: SpeechSubtitles=1 selects row 0, and choosing row 1
  // below stores 0.
  EXPECT_EQ(0, List(2, 6).GetSelection()) << "subtitles on";
  // Sliders 1 and 3 act at once through commands 1 and 3. The first reaches the sound volume and
  // the third the stream volume, which is saved as MusicVolume.
  pages[2].sliders[1].SetValue(40);
  screen.HandleCommand(1);
  pages[2].sliders[3].SetValue(55);
  screen.HandleCommand(3);
  EXPECT_EQ((std::vector<std::string>{"sound 40", "stream 55"}), snd.calls);
  List(2, 6).SetSelection(1);
  Close();
  // The 12 that was read is not kept: the page stores what its list showed, and that was 8.
  EXPECT_EQ(8, options->GetInt("SoundOptions", "NumChannels", -1));
  EXPECT_EQ(40, options->GetInt("SoundOptions", "SoundVolume", -1));
  EXPECT_EQ(55, options->GetInt("SoundOptions", "MusicVolume", -1));
  EXPECT_EQ(0, options->GetInt("SoundOptions", "SpeechSubtitles", -1));
  EXPECT_EQ(1280, options->GetInt("GraphicsOptions", "DisplayWidth", -1));
  EXPECT_FLOAT_EQ(1.6f, options->GetFloat("GraphicsOptions", "AspectRatio", 0));
}

TEST_F(SettingsTest, NoAdaptersLeaveTheStoredDisplay) {
  Open("", "[GraphicsOptions]\r\nDisplayDeviceID=3\r\nDisplayWidth=1111\r\nDisplayHeight=777\r\nDisplayDepth=16\r\n");
  d3d.names.clear();
  // Open has already started the screen with two adapters, so it must leave and start again to see
  // the empty list. The stored device 3 and 1111 x 777 match nothing in the fake either, so they
  // have to survive this exit as well as the last one.
  screen.ExitMenuCode();
  screen.InitMenuCode();
  Show(1);
  EXPECT_EQ(0, List(1, 1).enabled);
  EXPECT_EQ(0, List(1, 2).enabled);
  Close();
  EXPECT_EQ(3, options->GetInt("GraphicsOptions", "DisplayDeviceID", -1));
  EXPECT_EQ(1111, options->GetInt("GraphicsOptions", "DisplayWidth", -1));
}

// "A" has no opposite and is ignored; "=" binds "=" to the throttle's increase control and "-"
// to its decrease control, taken from the zoom keys (named in a box); Escape cancels.
TEST_F(SettingsTest, CapturesOfTheControlsPage) {
  // Each "after flush" block feeds one capture, in the order of the commands below: command 3 gets
  // A and then "=", command 2 gets Escape, and command 1 gets the stick axis. Reordering the
  // commands would hand them the wrong input.
  Open("after flush\n@2 tap KEY_A\n@4 tap KEY_EQUALS\n"
       "after flush\n@2 tap KEY_ESCAPE\n"
       "after flush\n@2 axis 2 0 7000\n");
  Show(3);
  EXPECT_EQ("Scripted joystick 1: Axis Z", Text(3));
  screen.HandleCommand(3);
  EXPECT_EQ("KEY_EQUALS", Bound("THROTTLE_UP"));
  EXPECT_EQ("KEY_MINUS", Bound("THROTTLE_DOWN"));
  EXPECT_EQ("", Bound("ZOOM_IN"));
  EXPECT_EQ("Keyboard: -/=", Text(3));
  std::string boxes;
  for (const std::string& b : mnu.boxes) boxes += b + "\n";
  EXPECT_NE(std::string::npos, boxes.find("taken from ZOOM_IN")) << boxes;
  EXPECT_NE(std::string::npos, boxes.find("taken from ZOOM_OUT")) << boxes;
  screen.HandleCommand(2);
  EXPECT_EQ("KEY_COMMA", Bound("YAW_LEFT")) << "Escape changed nothing";
  // One movement binds a pair: the script moves only axis 0, yet roll takes the first axis of that
  // stick and pitch the second.
  screen.HandleCommand(1);
  EXPECT_EQ("JOY1_AXIS1", Bound("ROLL_CONTROL"));
  EXPECT_EQ("JOY1_AXIS2", Bound("PITCH_CONTROL"));
  // The stick's fire buttons join the fire controls' keys.
  DeviceEventClass button0{5, 2, 0, 1}, button1{5, 2, 1, 1};
  EXPECT_EQ(ctl->ctlGetControlId("GUN_TRIGGER_1"), ctl->ctlGetControlForEvent(&button0));
  EXPECT_EQ(ctl->ctlGetControlId("WEAPON_RELEASE"), ctl->ctlGetControlForEvent(&button1));
  Close();
  std::string map = readFile(controls + "/Default.ini");
  EXPECT_NE(std::string::npos, map.find("THROTTLE_UP=KEY_EQUALS"));
  // No controls remain after the exit, so the page has released its map as well as saved it.
  EXPECT_EQ(0, ctl->ctlGetControlCount());
}

// A changed map that cannot be saved is said when the player leaves, and the screen stays;
// the next leave goes, and the screen's own exit saves it then.
TEST_F(SettingsTest, AControlMapThatCannotBeSavedIsSaidBeforeTheScreenIsLeft) {
  Open("after flush\n@2 tap KEY_A\n@4 tap KEY_EQUALS\n");
  Show(3);
  screen.HandleCommand(3);
  ASSERT_EQ("KEY_EQUALS", Bound("THROTTLE_UP"));
  const std::string before = readFile(controls + "/Default.ini");
  mnu.AddControl(8);
  mnu.activated = 8;
  // The capture above also reports the keys it took from the zoom controls. Clearing the boxes and
  // posts leaves only what the attempt to leave produces.
  mnu.boxes.clear();
  mnu.posts.clear();
  DeviceEventClass release{3, 1, 0, 0};
  // The control manager writes through its own module: a folder where its temporary file
  // would go makes the save fail there.
  const std::string temporary = controls + "/Default.ini.new." + std::to_string(getpid());
  fs::create_directory(temporary);
  // The event counts as handled (1) although nothing is posted. The map file must still be the old
  // one, since the save failed before replacing it.
  EXPECT_EQ(1, screen.InputEvent(&release));
  // Removed before the second attempt, so that the save made by Close can succeed.
  fs::remove(temporary);
  EXPECT_TRUE(mnu.posts.empty()) << "the player stays";
  EXPECT_EQ((std::vector<std::string>{"1:The control map could not be saved."}), mnu.boxes);
  EXPECT_EQ(before, readFile(controls + "/Default.ini"));
  EXPECT_EQ(1, screen.InputEvent(&release));
  EXPECT_EQ((std::pair<int, int>{4, 0}), mnu.posts.back()) << "told once, then let go";
  Close();
  EXPECT_NE(std::string::npos, readFile(controls + "/Default.ini").find("THROTTLE_UP=KEY_EQUALS"));
}

// Hats: a direction held under 0.1 s is not taken; one held longer is, on its release. A single
// control takes the direction's upper half (left becomes right); the camera pair takes the hat's
// right for yaw and its down for pitch, and every direction of that hat leaves the controls
// that had one.
TEST_F(SettingsTest, HatCapturesOfOneControlAndOfThePair) {
  // In the first block UP lasts from step 2 to 4 and is dropped, while LEFT lasts from 6 to 14 and
  // is taken. The second block holds a diagonal, which has to serve yaw and pitch in one capture.
  Open("after flush\n@2 hat 2 0 UP\n@4 hat 2 0 CENTER\n@6 hat 2 0 LEFT\n@14 hat 2 0 CENTER\n"
       "after flush\n@2 hat 2 1 UPLEFT\n@10 hat 2 1 CENTER\n");
  Show(3);
  DeviceEventClass leftOfHat2{6, 2, 1, 7};
  // Gives the zoom a direction on the second hat, so that the camera capture has something to take
  // away. The first capture uses the other hat and must not disturb it.
  ctl->ctlAddBinding(ctl->ctlGetControlId("VIEW_ZOOM"), &leftOfHat2);
  screen.HandleCommand(2);
  EXPECT_EQ("JOY1_HAT1_RIGHT", Bound("YAW_CONTROL")) << Log();
  const std::string yaw = Text(2);
  EXPECT_EQ(0u, yaw.find("Scripted joystick 1: ")) << yaw;
  // 7 is the length of ":90/270", the part that names the two opposite directions of the hat.
  EXPECT_EQ(":90/270", yaw.substr(yaw.size() - 7)) << yaw;
  screen.HandleCommand(5);
  EXPECT_EQ("JOY1_HAT2_RIGHT", Bound("LOOK_YAW"));
  EXPECT_EQ("JOY1_HAT2_DOWN", Bound("LOOK_PITCH"));
  EXPECT_EQ(-1, ctl->ctlGetControlForEvent(&leftOfHat2)) << "the zoom lost the hat's left";
  EXPECT_EQ("JOY1_HAT1_RIGHT", Bound("YAW_CONTROL")) << "another hat is left alone";
  Close();
}

// The controls page opens the remap popup with its map saved; the popup saves a name typed with a
// colon as "a_b.INI", and the page, enabled again, loads that map and lists it.
TEST_F(SettingsTest, AMapThePopupSavesIsListedAndLoadedWhenThePageComesBack) {
  Open("after flush\n@2 tap KEY_F11\n");
  Show(3);
  screen.HandleCommand(10);
  EXPECT_EQ((std::pair<int, int>{2, -1}), mnu.posts.back()) << "the popup opens over the screen";
  EXPECT_EQ(0, ctl->ctlGetControlCount()) << "the page let the map go";
  // The popup shares the fake menu and the managers with the options screen. Its items 3 and 4 do
  // not collide with the page sub-menus, which are 9 to 14.
  RebindDialogClass dialog;
  FakeTextList table;
  FakeEditField edit;
  mnu.items[{3, MENU_KIND_TEXT_LIST}] = &table;
  mnu.items[{4, MENU_KIND_EDIT_FIELD}] = &edit;
  dialog.SetServices({txt, ctl, inp, &clock, options.get()});
  ASSERT_EQ(1, dialog.InitMenuCode());
  EXPECT_EQ("Default", edit.text);
  // The table is addressed by row, not by control id, so the row of REARM is searched for. The
  // command on that row then uses up the scripted F11.
  int rearm = ctl->ctlGetControlId("REARM"), row = -1;
  for (int r = 0; r < kRebindRows && row < 0; ++r)
    if (rebindControlOfRow(r) == rearm) row = r;
  table.SetSelection(row);
  dialog.HandleCommand(3);
  edit.text = "a:b";
  mnu.activated = 1;
  DeviceEventClass release{3, 1, 0, 0};
  EXPECT_EQ(1, dialog.InputEvent(&release));
  // The popup finishes before the page is enabled again, because both work through the same
  // control manager and the page loads a map into it.
  dialog.ExitMenuCode();
  dialog.SetServices({});
  ASSERT_TRUE(fs::exists(controls + "/a_b.INI"));

  screen.Activate(1);
  EXPECT_STREQ("a_b", screen.Controls().MapName());
  const auto& names = List(3, 9).texts;
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "a_b")) << "listed";
  EXPECT_EQ("a_b", names[size_t(List(3, 9).GetSelection())]) << "and chosen";
  EXPECT_EQ("KEY_F11", Bound("REARM")) << "its bindings loaded";
  Close();
  char option[260];
  EXPECT_STREQ("a_b.INI", options->GetString("ControlOptions", "Inputbinds", "", option, sizeof option, 0));
}

// A screen left unchanged leaves a fresh options file and the map byte for byte; a missing map
// is made again from Default.bak; without Default.bak the page is off and writes nothing.
TEST_F(SettingsTest, AnUnchangedScreenLeavesTheFilesAndAMissingMapComesFromDefaultBak) {
  Open("");
  // The options object is about to be replaced, so the screen has to leave it and drop its pointer
  // first.
  screen.ExitMenuCode();
  screen.SetServices({});
  // The host's defaults, as a fresh start writes them; the adapter lacks their 16-bit mode.
  options = std::make_unique<IniFileClass>(optionsPath.c_str(), 1, 0, 61440);
  ASSERT_EQ(1, optWriteDefaults(options.get()));
  options = std::make_unique<IniFileClass>(optionsPath.c_str(), 0, 0, 61440);
  // Only 32-bit modes remain, so the stored mode has no exact match. Merely showing the nearest
  // one must not write it back.
  d3d.modes[0] = {{32, 640, 480}, {32, 800, 600}};
  std::string optionsBefore = readFile(optionsPath), mapBefore = readFile(controls + "/Default.ini");
  screen.SetServices({txt, &d3d, &snd, ctl, inp, &clock, options.get()});
  screen.InitMenuCode();
  // Visits all six pages and ends on page 0, because the page shown last is stored under Section
  // and another number could alter the file.
  for (int p : {0, 1, 2, 3, 4, 5, 0}) Show(p);
  Close();
  EXPECT_EQ(optionsBefore, readFile(optionsPath));
  EXPECT_EQ(mapBefore, readFile(controls + "/Default.ini"));

  fs::remove(controls + "/Default.ini");
  // Names a map that does not exist, with Default.ini gone too, so the page has only the backup to
  // build from.
  options->SetString("ControlOptions", "Inputbinds", "Gone.ini");
  screen.InitMenuCode();
  EXPECT_EQ(readFile(controls + "/Default.bak"), readFile(controls + "/Default.INI"));
  EXPECT_STREQ("Default", screen.Controls().MapName());
  Close();
  char option[260];
  EXPECT_STREQ("Default.INI", options->GetString("ControlOptions", "Inputbinds", "", option, sizeof option, 0));

  fs::remove(controls + "/Default.INI");
  fs::remove(controls + "/Default.bak");
  // Boxes from earlier steps stay in the list, so the check is for exactly one more.
  size_t boxes = mnu.boxes.size();
  screen.InitMenuCode();
  EXPECT_TRUE(screen.Controls().Disabled());
  EXPECT_EQ(boxes + 1, mnu.boxes.size());
  Close();
  EXPECT_FALSE(fs::exists(controls + "/Default.INI"));
}

}  // namespace
