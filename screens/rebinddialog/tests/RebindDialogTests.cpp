// The control remap popup on the real control, input and text managers: the table from
// Controls.str and Default.bak, captures of every kind of input from a scripted input manager,
// the bindings that move or are refused, and the files a close writes or leaves alone.
#include <unistd.h>
#include <cstdint>
#include <functional>
#include <memory>

#include "ControlMapKit.h"
#include "IniFile.h"
#include "RebindDialog.h"
#include "RebindTestSupport.h"
#include "Shell.h"

using namespace rebindtest;

namespace {

TEST(RebindNames, TheMapAnOptionNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "Default"},          {"Default.ini", "Default"}, {"Mine.INI", "Mine"},       {"Two words", "Two words"},
      {"..\\x.ini", "Default"}, {"sub/x.ini", "Default"},   {"sub\\x.ini", "Default"}, {"C:x.ini", "Default"},
      {"..", "Default"},        {".ini", "Default"}};
  for (auto [option, name] : cases) {
    char out[260];
    mapNameFromOption(option, out, sizeof out);
    EXPECT_STREQ(name, out) << option;
  }
}

TEST(RebindNames, TheFileASaveNameBecomes) {
  const std::pair<const char*, const char*> cases[] = {
      {"a:b", "a_b.INI"},          {"c:\\maps\\m", "c__maps_m.INI"}, {"x.txt", "x.txt.INI"},
      {"Default.bak", "Default.bak.INI"}, {"m.ini", "m.ini"},        {"<*?\"|/>", "_______.INI"},
      {"", "Mine.INI"},            {"...", "Mine.INI"},             {".", "Mine.INI"}};
  for (auto [typed, file] : cases) {
    char out[260];
    EXPECT_STREQ(file, mapSaveFileName(typed, "Mine", out, sizeof out)) << typed;
  }
  char out[260];
  std::string longName(300, 'n');
  mapSaveFileName(longName.c_str(), "Mine", out, sizeof out);
  EXPECT_EQ(259u, std::string(out).size());
  EXPECT_EQ(".INI", std::string(out).substr(255));
}

class RebindDialogTest : public RebindTest {
 protected:
  // `prepare` runs once the managers are up, before the popup opens.
  void Open(const std::string& script, const std::string& inputbinds = "Default.ini",
            const std::function<void()>& prepare = {}) {
    Start(script);
    if (HasFatalFailure()) return;
    if (prepare) prepare();
    options = std::make_unique<IniFileClass>((dir + "/Options.ini").c_str(), 0, 0, 4096);
    options->SetString("ControlOptions", "Inputbinds", inputbinds.c_str());
    mnu.items[{3, MENU_KIND_TEXT_LIST}] = &table;
    mnu.items[{4, MENU_KIND_EDIT_FIELD}] = &edit;
    dialog.SetServices({txt, ctl, inp, &clock, options.get()});
    ASSERT_EQ(1, dialog.InitMenuCode());
  }
  void TearDown() override {
    if (core.started) dialog.ExitMenuCode();
    dialog.SetServices({});
    RebindTest::TearDown();
  }
  int RowOf(const char* control) {
    int id = ctl->ctlGetControlId(control);
    for (int r = 0; r < kRebindRows; ++r)
      if (rebindControlOfRow(r) == id) return r;
    return -1;
  }
  // Chooses the control's row and remaps it with the script's next part.
  void Remap(const char* control) {
    table.SetSelection(RowOf(control));
    dialog.HandleCommand(3);
  }
  void Close(int item) {
    mnu.activated = item;
    DeviceEventClass release{3, 1, 0, 0};
    EXPECT_EQ(1, dialog.InputEvent(&release));
    EXPECT_EQ((std::pair<int, int>{1, 0}), mnu.posts.back());
    dialog.ExitMenuCode();
  }
  std::string Unassigned() { return txt->txtGetText("Rebinddialog.str", "TXT_MENU_UNASSIGNED"); }

  FakeTextList table;
  FakeEditField edit;
  std::unique_ptr<IniFileClass> options;
  RebindDialogClass dialog;
};

// Row r shows text r of Controls.str: headings in column 1, not to be chosen; each control's
// row (whose define is the control's own name) in column 0 with its first binding in column 2.
TEST_F(RebindDialogTest, TheTableShowsTheRowsOfControlsStrWithEachFirstBinding) {
  Open("");
  ASSERT_EQ(kRebindRows, table.rows);
  EXPECT_EQ(142, ctl->ctlGetControlCount());
  int headings = 0;
  for (int r = 0; r < kRebindRows; ++r) {
    std::string shown = txt->txtGetTextByIndex("Controls.str", r);
    int c = rebindControlOfRow(r);
    if (c < 0) {
      ++headings;
      EXPECT_EQ(shown, table.Text(r, 1)) << r;
      EXPECT_EQ(0, table.At(r, 1).selectable) << r;
      continue;
    }
    EXPECT_EQ(shown, table.Text(r, 0)) << r;
    EXPECT_EQ(1, table.At(r, 0).selectable) << r;
    EXPECT_EQ(2, table.At(r, 0).alignment) << r;
    EXPECT_EQ(r, txt->txtGetTextIndex("Controls.str", ctl->ctlGetControlName(c))) << r;
  }
  EXPECT_EQ(7, headings);
  EXPECT_EQ("Keyboard: Left Ctrl+Q", table.Text(RowOf("QUIT_GAME"), 2));
  EXPECT_EQ(4, table.At(RowOf("QUIT_GAME"), 2).alignment);
  EXPECT_EQ("Keyboard: Esc", table.Text(RowOf("EXIT_FLIGHT"), 2));
  EXPECT_EQ(Unassigned(), table.Text(RowOf("REARM"), 2));
  EXPECT_EQ("Default", edit.text);
}

// Each capture on the script's next part: what the control is bound to afterwards.
TEST_F(RebindDialogTest, CapturesTakeEachKindOfInputAsItShould) {
  struct Case {
    const char* name;
    const char* script;
    const char* bound;
  } cases[] = {
      {"Ctrl pressed and let go alone", "@2 key KEY_LCTRL down\n@4 key KEY_LCTRL up\n", "KEY_LCTRL"},
      {"Ctrl, then a key on its press", "@2 key KEY_LCTRL down\n@4 tap KEY_K\n", "CTRL+KEY_K"},
      {"a key on its press (Ctrl let go, K's release ignored)", "@2 key KEY_LCTRL up\n@4 tap KEY_F11\n", "KEY_F11"},
      {"a button let go that was not pressed in the wait, then a mouse button on its release",
       "@2 button 0 up\n@3 button 1 down\n@5 button 1 up\n", "MOUSE_BUTTON2"},
      {"a joystick button on its release", "@2 key JOY1_BUTTON3 down\n@5 key JOY1_BUTTON3 up\n", "JOY1_BUTTON3"},
      {"a hat tapped under 0.1 s is not taken; one held is", "@2 hat 2 0 RIGHT\n@4 hat 2 0 CENTER\n@6 hat 2 0 UP\n@13 hat 2 0 CENTER\n",
       "JOY1_HAT1_UP"},
      {"an axis counts beyond 3000", "@2 axis 2 3 2500\n@4 axis 2 3 -6000\n", "JOY1_AXIS4"},
      {"the mouse's motion never, its wheel", "@2 mouse 10 10\n@4 mouse 5000 7000\n@6 wheel 1\n", "MOUSE_WHEEL"},
  };
  // The wheel is the view zoom's in the shipped map, which has no row: taken from it first.
  std::string script;
  for (const Case& c : cases) script += std::string("after flush\n") + c.script;
  Open(script);
  ctl->ctlRemoveBinding(ctl->ctlGetControlId("VIEW_ZOOM"), nullptr);
  for (const Case& c : cases) {
    Remap("REARM");
    EXPECT_EQ(c.bound, Bound("REARM")) << c.name << "\n" << Log();
    EXPECT_EQ(-1, table.selection) << c.name;
  }
  EXPECT_EQ(int(std::size(cases)), mnu.attaches);
  EXPECT_EQ(int(std::size(cases)), mnu.closes);
  EXPECT_EQ("0:" + std::string(txt->txtGetText("Rebinddialog.str", "TXT_MENU_PRESS_KEY")), mnu.boxes.front());
  EXPECT_EQ(size_t(std::size(cases)), mnu.boxes.size()) << "no error box";
}

TEST_F(RebindDialogTest, AnInputOfAnotherControlMovesUnlessItEndsTheFlightOrHasNoRow) {
  Open("after flush\n@2 tap KEY_F\n"                               // FLAPS_DOWN's: moves to AIRBRAKE
       "after flush\n@2 key KEY_LCTRL down\n@3 tap KEY_Q\n"        // QUIT_GAME's: refused
       "after flush\n@2 key KEY_LCTRL up\n@3 tap KEY_ESCAPE\n"     // EXIT_FLIGHT's: refused
       "after flush\n@2 axis 2 1 9000\n"                            // PITCH_CONTROL's, no row: refused
       "after flush\n@2 tap KEY_F12\n");                            // QUIT_GAME itself takes a new key
  std::string error = "1:" + std::string(txt->txtGetText("Rebinddialog.str", "TXT_MENU_REMAP_ERR"));
  Remap("AIRBRAKE");
  EXPECT_EQ("KEY_F", Bound("AIRBRAKE"));
  EXPECT_EQ("", Bound("FLAPS_DOWN"));
  EXPECT_EQ(Unassigned(), table.Text(RowOf("FLAPS_DOWN"), 2));
  EXPECT_EQ("Keyboard: F", table.Text(RowOf("AIRBRAKE"), 2));
  for (const char* refused : {"QUIT_GAME's key", "EXIT_FLIGHT's key", "a row-less control's axis"}) {
    size_t boxes = mnu.boxes.size();
    Remap("AIRBRAKE");
    ASSERT_EQ(boxes + 2, mnu.boxes.size()) << refused;
    EXPECT_EQ(error, mnu.boxes.back()) << refused;
    EXPECT_EQ("KEY_F", Bound("AIRBRAKE")) << refused;
  }
  EXPECT_EQ("CTRL+KEY_Q", Bound("QUIT_GAME"));
  EXPECT_EQ("KEY_ESCAPE", Bound("EXIT_FLIGHT"));
  EXPECT_EQ("JOY1_AXIS2", Bound("PITCH_CONTROL"));
  Remap("QUIT_GAME");
  EXPECT_EQ("KEY_F12", Bound("QUIT_GAME"));
}

// A text table of the given texts in the layout strc writes: the text block's size, the count,
// 32-byte define names, then the texts with their zeros.
std::string textTable(const std::vector<std::pair<std::string, std::string>>& texts) {
  std::string names, block;
  for (const auto& [define, text] : texts) {
    std::string name = define;
    name.resize(32, '\0');
    names += name;
    block += text;
    block += '\0';
  }
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  return le32(uint32_t(block.size())) + le32(uint32_t(texts.size())) + names + block;
}

// Controls.str shorter than the table (25 texts) and a pristine map of 40 controls: the rows
// past the texts are empty, headings too; the rows of controls the map lacks cannot be chosen,
// the others still can.
TEST_F(RebindDialogTest, AShortTextTableAndAMapWithFewerControls) {
  Open("after flush\n@2 tap KEY_F11\n", "Default.ini", [this] {
    std::vector<std::pair<std::string, std::string>> texts;
    for (int r = 0; r < 25; ++r) texts.push_back({"ROW_" + std::to_string(r), "Row " + std::to_string(r)});
    writeFile(dir + "/Controls.str", textTable(texts));
    core.files.fmgSetBaseDirectory((dir + "/").c_str());
    std::istringstream shipped(readFile(KESH_DATA_DIR "/Controls/Default.ini"));
    std::string line, map = "[ControlSet001]\r\n";
    int count = 0;
    bool in = false;
    while (std::getline(shipped, line) && count < 40) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("[ControlSet001]", 0) == 0) in = true;
      // Without the exit: a map naming some of a flight's essential controls gets the rest.
      else if (in && line.find('=') != std::string::npos && line[0] != ';' && line.rfind("EXIT_FLIGHT=", 0) != 0)
        map += line + "\r\n", ++count;
    }
    writeFile(controls + "/Default.bak", map);
  });
  ASSERT_EQ(40, ctl->ctlGetControlCount());
  ASSERT_EQ(kRebindRows, table.rows);
  EXPECT_EQ("Row 21", table.Text(21, 0)) << "a text of the table";
  EXPECT_EQ("", table.Text(60, 1)) << "a heading past the texts";
  EXPECT_EQ("", table.Text(41, 0)) << "a control row past the texts";
  EXPECT_EQ(1, table.At(41, 0).selectable) << "control 39 is in the map";
  EXPECT_EQ(0, table.At(42, 0).selectable) << "control 40 is not";
  EXPECT_EQ("(none)", table.Text(42, 2)) << "and shows no binding";
  table.SetSelection(42);
  dialog.HandleCommand(3);
  EXPECT_TRUE(mnu.boxes.empty()) << "no wait for an input";
  table.SetSelection(41);
  dialog.HandleCommand(3);
  EXPECT_EQ("KEY_F11", Bound(ctl->ctlGetControlName(rebindControlOfRow(41))));
}

// A window closed while the popup waits ends the wait as a cancel; nothing changes.
TEST_F(RebindDialogTest, AClosedWindowEndsTheCaptureAsACancel) {
  Open("after flush\n@4 quit\n");
  Remap("AIRBRAKE");
  EXPECT_EQ("KEY_B", Bound("AIRBRAKE"));
  EXPECT_EQ(1, mnu.closes);
  EXPECT_EQ(0, g_Shell.app->appPumpMessages()) << "the request stays for the menus";
}

TEST_F(RebindDialogTest, OkSavesUnderTheCleanedNameAndCancelSavesNothing) {
  Open("after flush\n@2 tap KEY_F11\nafter flush\n@2 tap KEY_F12\n");
  Remap("REARM");
  edit.text = "my:map";
  Close(1);
  std::string saved = controls + "/my_map.INI";
  ASSERT_TRUE(fs::exists(saved)) << Log();
  EXPECT_NE(std::string::npos, readFile(saved).find("REARM=KEY_F11"));
  char option[260];
  EXPECT_STREQ("my_map.INI", options->GetString("ControlOptions", "Inputbinds", "", option, sizeof option, 0));
  EXPECT_EQ(0, ctl->ctlGetControlCount()) << "the controls are cleared when the popup closes";

  // Opened again on the saved map: its binding is shown; a cancel leaves the file.
  ASSERT_EQ(1, dialog.InitMenuCode());
  EXPECT_EQ("my_map", edit.text);
  EXPECT_EQ("Keyboard: F11", table.Text(RowOf("REARM"), 2));
  std::string before = readFile(saved);
  Remap("REARM");
  EXPECT_EQ("KEY_F12", Bound("REARM"));
  Close(2);
  EXPECT_EQ(before, readFile(saved));
  EXPECT_EQ(0, ctl->ctlGetControlCount());
  EXPECT_EQ(1, int(std::distance(fs::directory_iterator(controls), fs::directory_iterator())) - 1)
      << "Default.bak and my_map.INI only";
}

// A map that cannot be saved is said while the popup stands, and the popup stays: the player
// may try again or cancel. The option keeps naming the old map.
TEST_F(RebindDialogTest, OkWithAMapThatCannotBeSavedSaysSoAndStays) {
  Open("after flush\n@2 tap KEY_F11\n");
  Remap("REARM");
  edit.text = "Mine";
  mnu.activated = 1;
  DeviceEventClass release{3, 1, 0, 0};
  mnu.boxes.clear();
  mnu.posts.clear();
  // The control manager writes through its own module: a folder where its temporary file
  // would go makes the save fail there.
  const std::string temporary = controls + "/Mine.INI.new." + std::to_string(getpid());
  fs::create_directory(temporary);
  EXPECT_EQ(1, dialog.InputEvent(&release));
  fs::remove(temporary);
  EXPECT_TRUE(mnu.posts.empty());
  EXPECT_EQ((std::vector<std::string>{"1:The control map could not be saved."}), mnu.boxes);
  EXPECT_FALSE(fs::exists(controls + "/Mine.INI"));
  char option[260];
  EXPECT_STREQ("Default.ini", options->GetString("ControlOptions", "Inputbinds", "", option, sizeof option, 0));
  Close(1);
  EXPECT_NE(std::string::npos, readFile(controls + "/Mine.INI").find("REARM=KEY_F11"));
}

// OK without a change leaves the player's map byte for byte and the option as it was; a
// missing map shows Default.bak's bindings; without Default.bak nothing is saved.
TEST_F(RebindDialogTest, UnchangedMapsMissingMapsAndAMissingDefaultBak) {
  Open("after flush\n@2 tap KEY_F11\n", "Mine.ini");
  EXPECT_EQ("Keyboard: B", table.Text(RowOf("AIRBRAKE"), 2)) << "no Mine.ini: Default.bak's bindings";
  Close(1);
  std::string mine = controls + "/Mine.INI";
  ASSERT_TRUE(fs::exists(mine)) << "the map made from Default.bak";
  std::string text = readFile(mine);
  auto stamp = fs::last_write_time(mine);

  ASSERT_EQ(1, dialog.InitMenuCode());
  options->SetString("ControlOptions", "Inputbinds", "Mine.ini");
  Close(1);
  EXPECT_EQ(text, readFile(mine));
  EXPECT_EQ(stamp, fs::last_write_time(mine)) << "not written again";
  char option[260];
  EXPECT_STREQ("Mine.ini", options->GetString("ControlOptions", "Inputbinds", "", option, sizeof option, 0));

  fs::remove(controls + "/Default.bak");
  fs::remove(mine);
  ASSERT_EQ(1, dialog.InitMenuCode());
  EXPECT_EQ(142, ctl->ctlGetControlCount()) << "the built-in map still lists the controls";
  Remap("REARM");
  EXPECT_EQ("KEY_F11", Bound("REARM"));
  Close(1);
  EXPECT_FALSE(fs::exists(mine)) << "nothing saved without Default.bak";
}

}  // namespace
