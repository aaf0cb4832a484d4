// The single mission set-up screen: year lists, the options' words, the mission types an
// aircraft offers, the block a recording mission manager receives, the saved page's list, and
// the choices written back.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IniFile.h"
#include "ManagerTestSupport.h"
#include "MissionControl.h"
#include "RecordingMnu.h"
#include "SolosortiePage.h"
#include "TestLists.h"
#include "interfaces/menuitems.h"

using namespace missiontest;

namespace {

// Each row runs soloYearRange on service years, an export switch with its own years, and two
// limits, where 0 stands for no value. Service 1965-1990 with limits 1970 and 1975 must give
// 1970-1975. With the switch at 2, the export years 1960-1995 replace the service years. A start
// limit of 1990 beyond a service end of 1980 gives 1975-1980, five years back from the end. A
// start of 1970 without an end gives 1970-1975, and an end limit of 1990 stretches that to 1990.
TEST(SoloYears, ServiceYearsExportAndTheOptionsLimits) {
  struct {
    int start, end, exportOn, exportStart, exportEnd, startLimit, endLimit, first, last;
  } cases[] = {
      {1965, 1990, 0, 0, 0, 1970, 1975, 1970, 1975},
      {1965, 1990, 0, 0, 0, 0, 0, 1965, 1990},
      {1965, 1990, 2, 1960, 1995, 0, 0, 1960, 1995},
      {0, 0, 0, 0, 0, 1950, 1960, 1950, 1960},
      {0, 1980, 0, 0, 0, 1990, 0, 1975, 1980},
      {1970, 0, 0, 0, 0, 0, 1972, 1970, 1975},
      {1970, 0, 0, 0, 0, 0, 1990, 1970, 1990},
  };
  for (const auto& c : cases) {
    int first = 0, last = 0;
    soloYearRange(c.start, c.end, c.exportOn, c.exportStart, c.exportEnd, c.startLimit, c.endLimit, &first, &last);
    EXPECT_EQ(c.first, first) << c.start << "-" << c.end << " limits " << c.startLimit << "-" << c.endLimit;
    EXPECT_EQ(c.last, last) << c.start << "-" << c.end << " limits " << c.startLimit << "-" << c.endLimit;
  }
}

// A word that matches nothing comes back as index 0, the same answer as the first word of the
// table, so a caller cannot tell the two apart.
TEST(SoloWords, ExactWordsOnlyAndTheScreensOwnWeatherSpelling) {
  EXPECT_EQ(0, soloWordIndex(SOLO_WEATHER, "INCLEMENT"));
  EXPECT_EQ(5, soloWordIndex(SOLO_WEATHER, "INCREMENT"));
  EXPECT_STREQ("INCREMENT", soloWord(SOLO_WEATHER, 5));
  EXPECT_EQ(0, soloWordIndex(SOLO_TIME, "dusk")) << "case-sensitive";
  EXPECT_EQ(6, soloWordIndex(SOLO_TIME, "DUSK"));
  // An index past the end gives the last word and a negative one gives the first, so 40 reads as
  // SPECIAL_ATTACK and -2 as RANDOM.
  EXPECT_STREQ("SPECIAL_ATTACK", soloWord(SOLO_MISSION_TYPE, 40)) << "clamped";
  EXPECT_STREQ("RANDOM", soloWord(SOLO_ACTIVITY, -2));
  std::vector<int> offered;
  // The loop runs on to 20 so that the numbers above the last offered one are checked as well. The
  // accepted numbers have a gap: 9 and 10 are refused although 11 is taken.
  for (int i = 0; i <= 20; ++i)
    if (soloOffersMissionType(i)) offered.push_back(i);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 11}), offered);
}

// Types with roles and service years: Tiira flies sweeps and CAP (own roles) and strikes
// (secondary); Kestrel nothing the screen offers.
class RoleTypes : public FakeAircraftTypes {
 public:
  // Type 0 holds bits 0 and 1 whatever primaryOnly says, and bits 4 and 9 only while primaryOnly
  // is 0. Bit 9 is there to be refused, since soloOffersMissionType does not accept it. Type 1
  // holds bit 12 alone, which the screen does not offer either, so its mission list comes out
  // empty.
  int TestTypeFlag(int i, int bit, int primaryOnly) override {
    if (i == 0) return bit == 0 || bit == 1 || (!primaryOnly && (bit == 4 || bit == 9));
    return i == 1 && bit == 12;
  }
};

// One listed terrain.
class OneTER : public FakeTER {
 public:
  int terGetTerrainCount() override { return 1; }
  const char* terGetTerrainDisplayName(int i) override { return i == 0 ? "Harjuranta Coast" : nullptr; }
  // Any other name gives -1, which is how the test with the map "nowhere" reaches the fallback to
  // terrain 0.
  int terFindTerrain(const char* name) override { return strEqual(name, "Harjuranta", 0) ? 0 : -1; }
};

// Stands in for the mission manager and keeps what the screen hands over instead of building or
// reading a mission. Both overrides also set m_PlayerFlight, because the screen decides by it
// whether to leave for the flight or to stay.
class RecordingMSN : public MissionControlClass {
 public:
  void msnPrepareMission(ModeParameterBlock* p) override {
    // The cast holds only while the caller passes the header of a whole SoloParameterBlock. The
    // block is copied, so a test can read it after InputEvent has returned.
    prepared.push_back(*reinterpret_cast<SoloParameterBlock*>(p));
    // A flight is appended only to an empty list, so preparing twice does not add a second one.
    // The player's flight is then index 0, or -1 when the test asks for none.
    if (withFlight && !Data().m_Flights.GetCount()) Data().m_Flights.Append(new AircraftMissionClass());
    Data().m_PlayerFlight = withFlight ? 0 : -1;
  }
  void msnLoadMission(const char* name) override {
    loaded.emplace_back(name);
    // Loading never yields a player flight here, so a start from the saved page has to leave the
    // screen up.
    Data().m_PlayerFlight = -1;
  }
  std::vector<SoloParameterBlock> prepared;
  std::vector<std::string> loaded;
  bool withFlight = true;
};

// Builds a menu of fakes around the screen: two aircraft types, one terrain, a recording mission
// manager, and the two pages with their fields. A test writes its options first, then opens the
// screen, changes a field's selection by hand, and sends a command or a click as the menu would.
class SolosortieTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    types.Add("Tiira", "BLUE");
    types.Add("Kestrel", "RED");
    types.types[0]->mission.serviceStart.m_Year = 1965;
    types.types[0]->mission.serviceEnd.m_Year = 1990;
    types.types[1]->mission.serviceStart.m_Year = 1970;
    types.types[1]->mission.serviceEnd.m_Year = 9999;  // open
    obj.lists[0] = static_cast<JetbodyTypeListClass*>(&types);
    // The tag is freed first, so the one-terrain fake takes the place of the terrain manager
    // registered by the base fixture.
    core.interfaces.ifmUnregisterInterface("TER");
    Register("TER", static_cast<TERInterface*>(&oneTer));
    msn = std::make_unique<RecordingMSN>();
    msn->msnInit();
    Register("MSN", static_cast<MSNInterface*>(msn.get()));
    Register("MNU", static_cast<MNUInterface*>(&mnu));
    // The menu finds its items by number and kind together. The new-mission page is submenu 6, the
    // saved page submenu 7 and the start button item 5.
    mnu.items[{6, MENU_KIND_SUBMENU}] = &newPage;
    mnu.items[{7, MENU_KIND_SUBMENU}] = &savedPage;
    mnu.items[{5, MENU_KIND_ITEM}] = &start;
    mnu.AddControl(5);
    // Fields 1 to 8 of the page land in lists[0] to lists[7], so the tests read field n as lists[n
    // - 1].
    for (int i = 1; i <= 8; ++i) newPage.items[{i, MENU_KIND_LIST_FIELD}] = &lists[i - 1];
    savedPage.items[{2, MENU_KIND_LIST_FIELD}] = &missions;
    // The header texts are indexed by their item number, so header[0] and header[2] stay unused;
    // item 2 of this page is the mission list.
    for (int i : {1, 3, 4, 5}) savedPage.items[{i, MENU_KIND_STATIC_TEXT}] = &header[i];
  }
  void TearDown() override {
    // The tags go before the mission manager is destroyed, so the registry does not keep a pointer
    // to a dead object.
    for (const char* tag : {"MNU", "MSN"}) core.interfaces.ifmUnregisterInterface(tag);
    msn->msnExit();
    msn.reset();
    ManagerTest::TearDown();
  }
  // Writes the given keys under the Solosortie section and opens the file as the options object
  // the screen will use. Keep it alive until the screen has left, since ExitMenuCode writes the
  // choices back into it.
  void Options(const std::string& text) {
    writeFile(dir.File("Options.ini"), "[Solosortie]\r\n" + text);
    options = std::make_unique<IniFileClass>(dir.File("Options.ini").c_str(), 0, 0, 4096);
  }
  // Reads from the same object the screen wrote to; a key that is not there reads as an empty
  // string.
  std::string Option(const char* key) {
    char out[260] = "";
    options->GetString("Solosortie", key, "", out, sizeof out);
    return out;
  }
  RoleTypes types;
  OneTER oneTer;
  std::unique_ptr<RecordingMSN> msn;
  BoxMnu mnu;
  FakeSubMenu newPage, savedPage;
  FakeListField lists[8], missions;
  FakeStaticText header[6];
  // A button that remembers only whether it is enabled. It starts at -1, so a test can tell "never
  // set" from a plain 0 or 1.
  class StartItem : public MenuItemClass {
   public:
    int GetInterface(int, void**) override { return 0; }
    void Release() override {}
    int IsActive() override { return 1; }
    int SetActive(int f) override { return f; }
    int IsEnabled() override { return enabled; }
    int SetEnabled(int f) override { return enabled = f; }
    void Suspend() override {}
    void Resume() override {}
    int HasInputFocus() override { return 0; }
    void Update(int) override {}
    void SetId(int) override {}
    int GetId() override { return 5; }
    void BackgroundChanged() override {}
    void Refresh() override {}
    void Restore() override {}
    int enabled = -1;
  } start;
  std::unique_ptr<IniFileClass> options;
};

TEST_F(SolosortieTest, TheOptionsFillTheNewMissionPageAndStartHandsTheModeTheBlock) {
  Options("AircraftType=tiira\r\nMissionMap=nowhere\r\nMissionYear=1972\r\nStartYear=1970\r\nEndYear=1975\r\n"
          "MissionType=STRIKE\r\nMissionTime=DUSK\r\nMissionWeather=INCLEMENT\r\nAirActivity=HEAVY\r\n");
  SolosortieScreenClass screen;
  screen.SetOptions(options.get());
  ASSERT_EQ(1, screen.InitMenuCode());
  EXPECT_EQ(0, screen.CurrentIndex());
  // The options' 1970-1975 narrow the type's service years 1965-1990 to six rows, and MissionYear
  // 1972 is row 1972 - 1970 = 2.
  EXPECT_EQ((std::vector<std::string>{"1970", "1971", "1972", "1973", "1974", "1975"}), lists[0].texts);
  EXPECT_EQ(2, lists[0].selection);
  // The rows are sorted by full name and not by the order of adding: Tiira was added first but
  // stands at row 1.
  EXPECT_EQ((std::vector<std::string>{"Kestrel full", "Tiira full"}), lists[1].texts);
  EXPECT_EQ(1, lists[1].selection);
  EXPECT_EQ((std::vector<std::string>{"SWEEP", "CAP", "STRIKE"}), lists[2].texts) << "ANTI_SUB is never offered";
  EXPECT_EQ(2, lists[2].selection);
  EXPECT_EQ(6, lists[4].selection);
  EXPECT_EQ(0, lists[5].selection) << "INCLEMENT is not this screen's word";
  EXPECT_EQ(3, lists[6].selection);
  // The player now picks row 5 of the weather words, INCREMENT, and row 4 of the years, 1970 + 4 =
  // 1974.
  lists[5].selection = 5;
  lists[0].selection = 4;
  DeviceEventClass click{3, 1, 0, 0};
  // The click only says that a button was released; the fake menu reports item 5, the start
  // button, as the one it hit.
  mnu.activated = 5;
  screen.InputEvent(&click);
  ASSERT_EQ(1u, msn->prepared.size());
  const SoloParameterBlock& b = msn->prepared[0];
  EXPECT_STREQ("TIIRA", b.header.m_AircraftType);
  EXPECT_STREQ("HARJURANTA", b.header.m_MissionMap) << "an unknown map becomes terrain 0";
  // STRIKE was row 2 of the list but is mission type 4, so the screen has to map the row back to
  // the type's number.
  EXPECT_EQ(4, b.header.m_MissionType);
  EXPECT_EQ(1974, b.header.m_StartDate.m_Year);
  EXPECT_EQ(-1, b.header.m_PlayerNationId);
  EXPECT_EQ(6, b.timeOfDay);
  EXPECT_EQ(5, b.weather);
  // The mission manager left a player flight, so the screen posts the message that leads on to the
  // flight.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{3, 5}}), mnu.posts);
  screen.ExitMenuCode();
  EXPECT_EQ("INCREMENT", Option("MissionWeather"));
  EXPECT_EQ("1974", Option("MissionYear"));
  EXPECT_EQ("STRIKE", Option("MissionType"));
  EXPECT_EQ("FALSE", Option("LoadMission"));
}

TEST_F(SolosortieTest, AnotherAircraftRebuildsTypesAndYearsAndNoPlayerFlightKeepsTheScreen) {
  Options("AircraftType=TIIRA\r\nMissionType=CAP\r\n");
  SolosortieScreenClass screen;
  screen.SetOptions(options.get());
  ASSERT_EQ(1, screen.InitMenuCode());
  EXPECT_EQ("1965", lists[0].texts.front());
  EXPECT_EQ("1990", lists[0].texts.back());
  // A changed selection alone does nothing; command 2, the number of the aircraft field, makes the
  // screen rebuild the fields that depend on it.
  lists[1].selection = 0;  // Kestrel: an open service end, nothing offered
  screen.HandleCommand(2);
  EXPECT_TRUE(lists[2].texts.empty());
  // Kestrel's service starts in 1970 and its end, 9999, counts as no end, so the range is the
  // start year and the five after it, up to 1975.
  EXPECT_EQ((std::vector<std::string>{"1970", "1971", "1972", "1973", "1974", "1975"}), lists[0].texts)
      << "an open end is no last year";
  // The mission is still prepared, but with m_PlayerFlight at -1 the screen shows a box and posts
  // nothing.
  msn->withFlight = false;
  DeviceEventClass click{3, 1, 0, 0};
  mnu.activated = 5;
  screen.InputEvent(&click);
  ASSERT_EQ(1u, msn->prepared.size());
  EXPECT_EQ(0, msn->prepared[0].header.m_MissionType) << "no type listed reads back 0";
  EXPECT_TRUE(mnu.posts.empty()) << "the screen stays";
  EXPECT_EQ(1u, mnu.boxes.size());
  screen.ExitMenuCode();
}

// The player's flight with the keys a flight needs.
constexpr const char* kPlayerFlight =
    "[AircraftMission001]\r\nAircraftType=TIIRA\r\nPosition=1000,1000,1500\r\nHeading=90\r\nSpeed=200\r\n";

TEST_F(SolosortieTest, TheSavedPageListsReadableMissionsOfKnownTypesAndMaps) {
  WriteMission("Alpha.MSN", std::string("[MissionHeader]\r\nAircraftType=TIIRA\r\nMissionMap=Harjuranta\r\nMissionType=CAP\r\n") + kPlayerFlight);
  WriteMission("beta.msn", std::string("[MissionHeader]\r\nAircraftType=KESTREL\r\nMissionMap=Harjuranta\r\n") + kPlayerFlight);
  WriteMission("Gamma.MSN", "[MissionHeader]\r\nAircraftType=UNKNOWN\r\nMissionMap=Harjuranta\r\n");
  WriteMission("Delta.MSN", "no header at all\r\n");
  // The remembered name belongs to no file written here, so the page has to fall back to the first
  // row.
  Options("LoadMission=TRUE\r\nLoadMissionFilename=Gone.MSN\r\n");
  SolosortieScreenClass screen;
  screen.SetOptions(options.get());
  ASSERT_EQ(1, screen.InitMenuCode());
  EXPECT_EQ(1, screen.CurrentIndex());
  // Gamma drops out because its aircraft type is unknown, and Delta because it has no mission
  // header. The rows show the names without their extension.
  EXPECT_EQ((std::vector<std::string>{"Alpha", "beta"}), missions.texts);
  EXPECT_EQ(0, missions.selection) << "a file no longer listed selects the first";
  EXPECT_STREQ("Alpha.MSN", screen.SavedPage()->Picked());
  EXPECT_EQ("Tiira full", header[3].text);
  EXPECT_EQ(1, start.enabled);
  missions.selection = 1;
  screen.HandleCommand(2);
  EXPECT_EQ("Kestrel full", header[3].text);
  DeviceEventClass click{3, 1, 0, 0};
  mnu.activated = 5;
  screen.InputEvent(&click);
  // The file on disk is beta.msn, but the name handed on is the row's text with ".MSN" added.
  EXPECT_EQ((std::vector<std::string>{"beta.MSN"}), msn->loaded);
  EXPECT_TRUE(mnu.posts.empty() || mnu.posts.back() != std::make_pair(3, 5)) << "no player flight: it stays";
  screen.ExitMenuCode();
  EXPECT_EQ("beta.MSN", Option("LoadMissionFilename"));
  EXPECT_EQ("TRUE", Option("LoadMission"));
}

// The note that a mission comes with a summary (saved page item 7) shows only on the saved page:
// opened behind the new-mission page it stays hidden, and the tab to the saved page shows it.
TEST_F(SolosortieTest, TheSummaryNoteShowsOnlyWithTheSavedPage) {
  WriteMission("Alpha.MSN", std::string("[MissionHeader]\r\nAircraftType=TIIRA\r\nMissionMap=Harjuranta\r\nMissionSummary=Strafe.\r\n") + kPlayerFlight);
  Options("LoadMission=FALSE\r\n");
  // Adds a remembered active state to the start button's stub, whose own IsActive answers 1
  // whatever was set.
  class NoteItem : public StartItem {
   public:
    int IsActive() override { return active; }
    int SetActive(int f) override { return active = f; }
    int active = -1;
  } note;
  savedPage.items[{7, MENU_KIND_ITEM}] = &note;
  // Both pages start out of view, so a page that reads as active later was made so by the screen.
  newPage.active = savedPage.active = 0;
  SolosortieScreenClass screen;
  screen.SetOptions(options.get());
  ASSERT_EQ(1, screen.InitMenuCode());
  ASSERT_EQ(0, screen.CurrentIndex());
  // The mission's header is already filled in behind the other page, so the note is hidden because
  // of the page and not for want of a mission.
  ASSERT_TRUE(screen.SavedPage()->HeaderShown());
  EXPECT_EQ(0, note.active) << "hidden behind the new-mission page";
  screen.SavedPage()->Activate();
  EXPECT_EQ(1, note.active) << "shown with the saved page";
  screen.ExitMenuCode();
}

// A mission cut short (here before the player's speed) is listed as damaged after the sound
// ones, shows why, and is never started.
TEST_F(SolosortieTest, AMissionCutShortIsListedAsDamagedAndNotFlown) {
  const std::string whole = std::string("[MissionHeader]\r\nAircraftType=TIIRA\r\nMissionMap=Harjuranta\r\n") + kPlayerFlight;
  // The cut falls just before "Speed=", so the type, position and heading are still there and the
  // speed is the first key missing.
  WriteMission("Alpha.MSN", whole.substr(0, whole.find("Speed=")));
  WriteMission("Beta.MSN", whole);
  Options("LoadMission=TRUE\r\nLoadMissionFilename=Alpha.MSN\r\n");
  SolosortieScreenClass screen;
  screen.SetOptions(options.get());
  ASSERT_EQ(1, screen.InitMenuCode());
  // Alpha would sort before Beta by name; the damaged mark puts it after the sound missions.
  EXPECT_EQ((std::vector<std::string>{"Beta", "Alpha (damaged)"}), missions.texts);
  EXPECT_EQ(0, missions.selection) << "a damaged mission is never picked by its name";
  missions.selection = 1;
  screen.HandleCommand(2);
  EXPECT_EQ(0, start.enabled);
  EXPECT_NE(std::string::npos, header[4].text.find("speed")) << header[4].text;
  // Load is called directly, past the disabled start button, to show that the page itself refuses
  // the mission too.
  EXPECT_EQ(0, screen.SavedPage()->Load());
  ASSERT_FALSE(mnu.boxes.empty());
  EXPECT_NE(std::string::npos, mnu.boxes.back().find("damaged")) << mnu.boxes.back();
  EXPECT_TRUE(msn->loaded.empty());
  screen.ExitMenuCode();
  EXPECT_EQ("Alpha.MSN", Option("LoadMissionFilename")) << "the option is left as it was";
}

TEST_F(SolosortieTest, AnEmptyFolderShowsTheNoMissionsTextAndKeepsStartDisabled) {
  Options("LoadMission=TRUE\r\n");
  SolosortieScreenClass screen;
  screen.SetOptions(options.get());
  ASSERT_EQ(1, screen.InitMenuCode());
  // The text is a row of the list and not a mission, so both the list and the start button must be
  // off.
  EXPECT_EQ((std::vector<std::string>{"No saved missions"}), missions.texts);
  EXPECT_EQ(0, missions.enabled);
  EXPECT_EQ(0, start.enabled);
  EXPECT_FALSE(screen.SavedPage()->HeaderShown());
  screen.ExitMenuCode();
}

}  // namespace
