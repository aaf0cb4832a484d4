// The medal list, the award screen and the medal view on a recording menu, over career files
// written by Python's struct (pilot_files.py) and citations of the test's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DecorationsPage.h"
#include "Dir.h"
#include "HonorPage.h"
#include "IniFile.h"
#include "MedalScreenItems.h"
#include "MissionTestSupport.h"
#include "NullFakes.h"
#include "RibbonPage.h"

using namespace medaltest;
namespace fs = std::filesystem;

namespace {

class MedalTXT : public NullTXT {
 public:
  // Gives the header text just while a table is loaded, so a screen that asks before loading or
  // after unloading would show the bare define name and fail the header check.
  const char* txtGetText(const char* file, const char* define) override {
    if (strEqual(file, "Decorationspage.str", 0) && strEqual(define, "TXT_MENU_MEDAL_HEADER", 0) && loaded > 0)
      return header.c_str();
    return define;
  }
  // Counts loads against unloads; a screen that cleans up after itself leaves the count at 0. The
  // answer is 1 for the load that takes it from 0 to 1.
  int txtLoadTextFile(const char*) override { return ++loaded == 1; }
  void txtUnloadTextFile(const char*) override { --loaded; }
  void txtFormatFullName(const char* last, const char* first, char* b, int n) override {
    // The surname arrives first but is printed last, which gives "Aino Virta".
    snprintf(b, size_t(n), "%s %s", first, last);
  }
  std::string header = "Medals of %s";
  int loaded = 0;
};

class NextMSN : public NullMSN {
 public:
  void msnGetNextScreen(char* b, int n) override {
    // The count lets a test prove that a screen asks for its successor once, however many presses
    // follow.
    ++asked;
    strCopy(b, next.c_str(), n);
  }
  std::string next = "Solosortiepage";
  int asked = 0;
};

class MedalScreenTest : public missiontest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    mmg.pilots = dir.File("PilotData");
    mmg.pilotList = dir.File("PilotList.ini");
    fs::create_directories(mmg.pilots);
    // The tags are freed first, so that the fakes registered next are the ones that answer for
    // them.
    for (const char* tag : {"MMG", "MNU", "TXT", "MSN"}) core.interfaces.ifmUnregisterInterface(tag);
    core.interfaces.ifmRegisterInterface("MMG", static_cast<MMGInterface*>(&mmg), nullptr);
    core.interfaces.ifmRegisterInterface("MNU", static_cast<MNUInterface*>(&mnu), nullptr);
    core.interfaces.ifmRegisterInterface("TXT", static_cast<TXTInterface*>(&txt), nullptr);
    core.interfaces.ifmRegisterInterface("MSN", static_cast<MSNInterface*>(&msn), nullptr);
    // Items are keyed by number and kind together, so number 1 can be the text list for one screen
    // and the text area for another.
    mnu.items[{1, MENU_KIND_TEXT_LIST}] = &table;
    mnu.items[{3, MENU_KIND_STATIC_TEXT}] = &header;
    mnu.items[{1, MENU_KIND_TEXT_AREA}] = &area;
    mnu.items[{2, MENU_KIND_IMAGE}] = &image;
    mnu.AddControl(2);
    // The citations lie in the menu folder, where the screens run.
    missiontest::writeFile(dir.File("Cross.txt"), "<C\r\nFor valour: #p (#P) of #u, #x#s\r\n");
    missiontest::writeFile(dir.File("Wings.txt"), "Wings of #p\r\n");
    missiontest::writeFile(dir.File("Outside.txt"), "never shown\r\n");
    // The push comes before the change, so that the single pop in TearDown leads back to the
    // directory the test started in.
    ASSERT_EQ(1, dirPush());
    ASSERT_EQ(1, dirChange(dir.Path().c_str()));
  }
  void TearDown() override {
    dirPop();
    for (const char* tag : {"MSN", "TXT", "MNU", "MMG"}) core.interfaces.ifmUnregisterInterface(tag);
    MissionTest::TearDown();
  }
  void Pilot(const std::string& name) { usePilot(mmg, name); }
  std::string ScreenIni(const std::string& text) {
    missiontest::writeFile(dir.File("Screen.ini"), text);
    // The fixture owns the parsed file because the menu holds just a raw pointer to it. A second
    // call frees the earlier object, and the next line at once points the menu to the new one.
    screenIni = std::make_unique<IniFileClass>(dir.File("Screen.ini").c_str(), 0, 0, 0);
    mnu.ini = screenIni.get();
    return dir.File("Screen.ini");
  }
  missiontest::FakeMMG mmg;
  MedalMnu mnu;
  MedalTXT txt;
  NextMSN msn;
  FakeTextList table;
  FakeStaticText header;
  FakeTextArea area;
  FakeImage image;
  std::unique_ptr<IniFileClass> screenIni;
};

TEST_F(MedalScreenTest, TheMedalListShowsTheAwardsNewestFirstAndARowOpensItsView) {
  Pilot("three");
  ScreenIni("[Navigation]\r\nRibbonpage=MedalViewScreen\r\n");
  // A stale choice from an earlier visit; the check for -1 below would prove nothing had the value
  // started there.
  mnu.userValue = 7;
  DecorationsPageClass list;
  ASSERT_EQ(1, list.InitMenuCode());
  EXPECT_EQ(-1, mnu.userValue) << "nothing chosen yet";
  EXPECT_EQ("Medals of Aino Virta", header.text);
  EXPECT_EQ(0, txt.loaded) << "the table is unloaded again";
  ASSERT_EQ(3, table.rows);
  // The rows are the career file's entries backwards: "Wings" is entry 0, "Cross of Valour" entry
  // 1 and "Star" entry 2.
  const char* rows[][3] = {{"Star", "Blue Air Force", "05/10/1979"},
                           {"Cross of Valour", "Blue Air Force", "04/12/1979"},
                           {"Wings", "Blue Air Force", "03/01/1979"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(rows[r][c], table.At(r, c)) << r << "," << c;
  for (const auto& cell : table.cells) {
    EXPECT_EQ(cell.column == 2 ? DSP_ALIGN_RIGHT : DSP_ALIGN_LEFT, cell.alignment);
    EXPECT_EQ(1, cell.selectable);
  }

  // A press does nothing, the release over row 1 opens the second newest, entry 1.
  mnu.activated = 1;
  // With three awards, hover row 1 gives 3 - 1 - 1 = 1, the user value expected after the release.
  table.hover = 1;
  DeviceEventClass down = mouseDown(), up = mouseUp();
  list.InputEvent(&down);
  EXPECT_TRUE(mnu.posts.empty());
  list.InputEvent(&up);
  EXPECT_EQ(1, mnu.userValue);
  EXPECT_EQ("MedalViewScreen", mnu.destination);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{3, 1}}), mnu.posts);
  mnu.posts.clear();
  table.hover = 0;
  list.InputEvent(&up);
  EXPECT_EQ(2, mnu.userValue) << "the top row is the newest entry";

  // Off the rows the back button (2) and Escape go back.
  mnu.posts.clear();
  // With no row under the mouse the same release is taken as a press of the activated item, here
  // the back button. Escape needs no activated item and is answered by its press, so both events
  // post {4, 2}.
  table.hover = -1;
  mnu.activated = 2;
  list.InputEvent(&up);
  DeviceEventClass esc = escape();
  list.InputEvent(&esc);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{4, 2}, {4, 2}}), mnu.posts);
  list.ExitMenuCode();
}

TEST_F(MedalScreenTest, APilotWithoutAwardsOrWithUnreadableAwardsShowsOnlyTheHeader) {
  for (const char* pilot : {"none", "damaged"}) {
    Pilot(pilot);
    ScreenIni("[Navigation]\r\n");
    // Cleared here because the screen leaves the table alone when the pilot has no awards; rows of
    // an earlier pass would otherwise stay and spoil the count of 0.
    table.Clear();
    mnu.posts.clear();
    DecorationsPageClass list;
    ASSERT_EQ(1, list.InitMenuCode());
    EXPECT_EQ("Ribbonpage", std::string(list.ViewScreen())) << "the default view";
    EXPECT_EQ("Medals of Aino Virta", header.text) << pilot;
    EXPECT_EQ(0, table.rows) << pilot;
    mnu.activated = 1;
    // Hover row 0 would be a valid row if there were awards, so the missing post shows that the
    // award count is what stops the click.
    table.hover = 0;
    DeviceEventClass up = mouseUp(), esc = escape();
    list.InputEvent(&up);
    EXPECT_TRUE(mnu.posts.empty()) << "a click does nothing: " << pilot;
    list.InputEvent(&esc);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{4, 2}}), mnu.posts) << pilot;
    list.ExitMenuCode();
  }
  // A header text that asks for more than the name is shown as it stands.
  txt.header = "%s has %d medals";
  DecorationsPageClass list;
  list.InitMenuCode();
  EXPECT_EQ("%s has %d medals", header.text);
  list.ExitMenuCode();
}

// The user value is an index in file order, not a row: 0 and 1 show their citation and picture, 2
// names files outside the folder, and -1 and 3 lie just outside the three entries 0 to 2. The last
// three must leave the area, the image and the background empty, yet the view must still open and
// lead back.
TEST_F(MedalScreenTest, TheMedalViewShowsTheChosenAwardAndGoesBackOnAnyPress) {
  Pilot("three");
  ScreenIni("[Navigation]\r\n");
  struct Case {
    int userValue;
    std::vector<std::string> citation;
    std::string image, background;
  } cases[] = {
      {1, {"For valour: Aino Virta (AINO VIRTA) of No. 2 Squadron, Blue Air Force"}, "Medal1.bmp",
       "MedalBackground.bmp"},
      {0, {"Wings of Aino Virta"}, "Medal2.bmp", ""},
      // Names that climb out of the folder or carry a drive are not shown.
      {2, {}, "", ""},
      {-1, {}, "", ""},
      {3, {}, "", ""},
  };
  for (const Case& c : cases) {
    // The fakes are shared by the cases and keep what they were given, so each pass empties them;
    // otherwise an empty expectation would meet the previous case's citation or picture.
    area.Clear();
    image.image.clear();
    mnu.background.clear();
    mnu.posts.clear();
    mnu.userValue = c.userValue;
    RibbonPageClass view;
    ASSERT_EQ(1, view.InitMenuCode());
    EXPECT_EQ(c.citation, area.Texts()) << c.userValue;
    EXPECT_EQ(c.image, image.image) << c.userValue;
    EXPECT_EQ(c.background, mnu.background) << c.userValue;
    DeviceEventClass move = mouseMove(), key = keyUp(28), stick = stickButton();
    // The expected answers 2, 1 and 5 are the types of the three events themselves, so they do not
    // tell whether a press was acted on; the posts do.
    EXPECT_EQ(2, view.InputEvent(&move));
    EXPECT_TRUE(mnu.posts.empty()) << "a mouse move stays";
    EXPECT_EQ(1, view.InputEvent(&key));
    EXPECT_EQ(5, view.InputEvent(&stick));
    EXPECT_EQ("Decorationspage", mnu.destination);
    // Key and stick each post once, so the view goes back on either and, unlike the award screen,
    // does not stop after the first.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{3, -1}, {3, -1}}), mnu.posts);
    view.ExitMenuCode();
  }
  EXPECT_TRUE(Logged("lies outside the menu folders"));
}

// Nothing sets a user value here: the screen picks the newest award itself. Pilots with no awards,
// damaged awards or file names outside the folder get a blank screen, and a press must still move
// on from it, or the player would be stuck.
TEST_F(MedalScreenTest, TheAwardScreenShowsTheNewestAwardAndMovesOnOnceToTheManagersNextScreen) {
  const struct {
    const char* pilot;
    std::vector<std::string> citation;
    const char* image;
    const char* background;
  } cases[] = {
      {"award", {"For valour: Aino Virta (AINO VIRTA) of No. 4 Squadron, Blue Air Force"}, "Medal1.bmp",
       "MedalBackground.bmp"},
      {"three", {}, "", ""},   // its newest award names files outside the folder
      {"damaged", {}, "", ""},
      {"none", {}, "", ""},
  };
  for (const auto& c : cases) {
    Pilot(c.pilot);
    area.Clear();
    image.image.clear();
    mnu.background.clear();
    mnu.posts.clear();
    // The counter is reset for each pilot, because the check below wants exactly one request per
    // screen.
    msn.asked = 0;
    HonorPageClass award;
    ASSERT_EQ(1, award.InitMenuCode());
    EXPECT_EQ(c.citation, area.Texts()) << c.pilot;
    EXPECT_EQ(c.image, image.image) << c.pilot;
    EXPECT_EQ(c.background, mnu.background) << c.pilot;
    DeviceEventClass move = mouseMove(), down = mouseDown(), key = keyUp(57), stick = stickButton();
    award.InputEvent(&move);
    EXPECT_EQ(0, msn.asked) << "a mouse move stays";
    // The mouse press already moves on, so the key and the stick button after it must neither ask
    // the manager again nor add a post. That is why one request and one {3, -1} are expected from
    // three presses.
    award.InputEvent(&down);
    award.InputEvent(&key);
    award.InputEvent(&stick);
    EXPECT_EQ(1, msn.asked) << "asked once";
    EXPECT_EQ("Solosortiepage", mnu.destination);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{3, -1}}), mnu.posts) << "moves on once";
    award.ExitMenuCode();
  }
}

}  // namespace
