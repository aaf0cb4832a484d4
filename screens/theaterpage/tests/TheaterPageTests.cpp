// The campaign screen: the options' words, the save name's cleaning and default, the
// new-campaign page filled from a recording campaign engine and the start sequence it runs,
// and the saved-campaign page's list, details and deletion.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <algorithm>

#include "IniFile.h"
#include "ManagerTestSupport.h"
#include "MissionControl.h"
#include "RecordingMnu.h"
#include "StringBuffer.h"
#include "TestLists.h"
#include "TheaterPage.h"
#include "interfaces/menuitems.h"

using namespace missiontest;

namespace {

// Drives the campaign helpers and the whole screen against fakes that record what they are told.
// The fixture registers a fake engine and menu under their interface tags and wires fake controls
// to them. A screen test first writes its options, hands them to a screen and initialises it, then
// presses controls through InputEvent. It checks the list rows and enabled flags, the order of the
// engine's calls, and the options as they read after ExitMenuCode.
TEST(CampaignWords, ExactWordsAndClampedIndices) {
  EXPECT_EQ(2, campWordIndex(CAMP_DIFFICULTY, "HARD"));
  EXPECT_EQ(0, campWordIndex(CAMP_DIFFICULTY, "hard")) << "case-sensitive";
  EXPECT_EQ(0, campWordIndex(CAMP_DIFFICULTY, "BRUTAL"));
  EXPECT_EQ(0, campWordIndex(CAMP_DIFFICULTY, ""));
  EXPECT_EQ(2, campWordIndex(CAMP_SUPPLY, "UNLIMITED"));
  EXPECT_EQ(0, campWordIndex(CAMP_SUPPLY, "NONE"));
  EXPECT_STREQ("HARD", campWord(CAMP_DIFFICULTY, 5));
  EXPECT_STREQ("EASY", campWord(CAMP_DIFFICULTY, -1));
  EXPECT_STREQ("NORMAL", campWord(CAMP_SUPPLY, 1));
}

TEST(CampaignSaveNames, CleanedToAPlainName) {
  const struct {
    const char *typed, *cleaned;
  } cases[] = {
      {"C:a/b", "C_a_b"},  // a drive would put the save on another disk: not kept
      {"ab:c", "ab_c"},
      {"a:b", "a_b"},
      {"..\\up", ".._up"},
      {"what?<>|\"*", "what______"},
      {"", ""},
      {"Coast War 3", "Coast War 3"},
  };
  for (const auto& c : cases) {
    char name[64];
    strCopy(name, c.typed, sizeof name);
    campCleanSaveName(name);
    EXPECT_STREQ(c.cleaned, name) << c.typed;
  }
}

// Two campaigns (listed out of order) of two services; the saves' headers by file name.
class RecordingCPE : public NullCPE {
 public:
  int cpeBuildCampaignList() override { return int(campaigns.size()); }
  void cpeListCampaigns(StringBufferClass* names) override {
    for (const std::string& c : campaigns) names->Add(c.c_str());
  }
  int cpeHasCampaign(const char* name) override {
    // The comparison here is exact, so a name in another case counts as not installed.
    for (const std::string& c : campaigns)
      if (strEqual(c.c_str(), name, 0)) return 1;
    return 0;
  }
  int cpeSelectCampaign(const char* name) override {
    selected = name;
    return 1;
  }
  int cpeGetServiceCount() override { return 2; }
  int cpeListServices(StringBufferClass* names) override {
    names->Add("BLUE");
    names->Add("RED");
    return 2;
  }
  int cpeGetUnitCount(int) override { return 2; }
  // Nation 0 gets the HavLLv units and every other id the IAP ones, so the rows in the unit list
  // show which service id the page passed.
  int cpeListUnits(int nation, StringBufferClass* names) override {
    names->Add(nation == 0 ? "HavLLv 11" : "IAP 3");
    names->Add(nation == 0 ? "HavLLv 21" : "IAP 7");
    return 2;
  }
  // Unit 1 flies the Tiira and every other number the Kestrel, whatever the nation. A page that
  // passed the list row as it stands would show Tiira for row 1, where the test expects Kestrel.
  // Unit 2 is dated 14 April 1975, from 12 + 2.
  int cpeGetUnitInfo(int, int unit, CampaignHeader* h) override {
    strCopy(h->aircraftType, unit == 1 ? "Tiira" : "Kestrel", sizeof h->aircraftType);
    h->dateYear = 1975, h->dateMonth = 4, h->dateDay = 12 + unit;
    return 1;
  }
  void cmpStartNewCamapign(const CampaignHeader* h) override {
    // The header is copied, so a test can still check it after the caller's own is gone.
    started = *h;
    calls.push_back("start");
  }
  const char* cpeSetSaveFileName(const char* name) override {
    saveName = name;
    calls.push_back("name");
    return name;
  }
  int cpeLoadCampaign(const char* name) override {
    calls.push_back(std::string("load ") + name);
    return 1;
  }
  int cpeReadSaveHeader(const char* name, CampaignHeader* h) override {
    auto it = saves.find(name);
    // An unknown file name fails and leaves the caller's header untouched.
    if (it == saves.end()) return 0;
    *h = it->second;
    return 1;
  }
  int cmpCreateNextMission() override {
    calls.push_back("next");
    return 1;
  }

  std::vector<std::string> campaigns = {"Coast War", "Arctic", "coast raid"};
  std::string selected, saveName;
  CampaignHeader started{};
  std::map<std::string, CampaignHeader> saves;
  // One shared log for start, name, load and next, so a test can compare their order as well as
  // their presence.
  std::vector<std::string> calls;
};

// The menu's input box answers OK with the text it is given (or cancels).
class CampaignMnu : public BoxMnu {
 public:
  // The offered default is recorded even when the box is cancelled. An empty typed text stands for
  // accepting that default, and a cancel returns 0 without writing to the buffer.
  int mnuInputBox(const char*, const char* defaultText, char* buffer, int length, const char*) override {
    offered = defaultText ? defaultText : "";
    if (!ok) return 0;
    strCopy(buffer, typed.empty() ? offered.c_str() : typed.c_str(), length);
    return 1;
  }
  std::string offered, typed;
  bool ok = true;
};

class Item : public MenuItemClass {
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
  int GetId() override { return 0; }
  void BackgroundChanged() override {}
  void Refresh() override {}
  void Restore() override {}
  // -1 means never set, so a check for 0 or 1 also proves that the screen set the flag itself.
  int active = -1, enabled = -1;
};

// Pilot, service, unit and date are fixed; campaign, aircraft type and version are what the
// listing tests vary.
CampaignHeader saveHeader(const char* campaign, const char* type, int version) {
  CampaignHeader h{};
  strCopy(h.pilotName, "Ace Pilot", sizeof h.pilotName);
  strCopy(h.campaignName, campaign, sizeof h.campaignName);
  strCopy(h.service, "BLUE", sizeof h.service);
  strCopy(h.unitName, "HavLLv 11", sizeof h.unitName);
  strCopy(h.aircraftType, type, sizeof h.aircraftType);
  h.version = version;
  h.dateYear = 1975, h.dateMonth = 5, h.dateDay = 2;
  return h;
}

class TheaterPageTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // The nation file is written before Start, whose control text names it as the NationList.
    writeFile(mmg.control + "/Nations.ini",
              "[Nation001]\r\nName=BLUE\r\nAlignment=FRIENDLY\r\n[Nation002]\r\nName=RED\r\nAlignment=ENEMY\r\n");
    Start("[MissionControl]\r\nNationList=Nations.ini\r\n");
    Register("MSN", static_cast<MSNInterface*>(manager.get()));
    Register("CPE", static_cast<CPEInterface*>(&cpe));
    Register("MNU", static_cast<MNUInterface*>(&mnu));
    // Items are keyed by id and kind. On the screen itself 6 and 7 are the two pages, 5 starts and
    // 8 deletes; inside a page the ids count anew.
    mnu.items[{6, MENU_KIND_SUBMENU}] = &newPage;
    mnu.items[{7, MENU_KIND_SUBMENU}] = &savedPage;
    mnu.items[{5, MENU_KIND_ITEM}] = &start;
    mnu.items[{8, MENU_KIND_ITEM}] = &remove;
    mnu.AddControl(5);
    mnu.AddControl(8);
    // List ids begin at 1 and the array at 0, so lists[1] is control 2, the campaigns, and
    // lists[3] is control 4, the units. The static texts shift likewise: details[1] is control 3
    // of the saved page.
    for (int i = 1; i <= 6; ++i) newPage.items[{i, MENU_KIND_LIST_FIELD}] = &lists[i - 1];
    for (int i : {7, 8}) newPage.items[{i, MENU_KIND_STATIC_TEXT}] = &unitTexts[i - 7];
    savedPage.items[{1, MENU_KIND_LIST_FIELD}] = &saves;
    for (int i = 2; i <= 7; ++i) savedPage.items[{i, MENU_KIND_STATIC_TEXT}] = &details[i - 2];
  }
  void TearDown() override {
    // The registered fakes are members of this fixture, so their tags are withdrawn before the
    // base is torn down and before the members die.
    for (const char* tag : {"MNU", "CPE", "MSN"}) core.interfaces.ifmUnregisterInterface(tag);
    ManagerTest::TearDown();
  }
  void Options(const std::string& text) {
    writeFile(dir.File("Options.ini"), "[Campaign]\r\n" + text);
    // A second call replaces the object, so a screen still holding the earlier pointer must have
    // exited by then.
    options = std::make_unique<IniFileClass>(dir.File("Options.ini").c_str(), 0, 0, 4096);
  }
  std::string Option(const char* key) {
    char out[260] = "";
    options->GetString("Campaign", key, "", out, sizeof out);
    return out;
  }
  void Press(CampaignSelectScreenClass& screen, int control) {
    DeviceEventClass click{3, 1, 0, 0};
    // The event is the same for every press; the menu fake tells the screen which control was
    // activated, so it is set before the event is sent.
    mnu.activated = control;
    screen.InputEvent(&click);
  }

  RecordingCPE cpe;
  CampaignMnu mnu;
  FakeSubMenu newPage, savedPage;
  FakeListField lists[6], saves;
  FakeStaticText unitTexts[2], details[6];
  Item start, remove;
  std::unique_ptr<IniFileClass> options;
};

// The default save name: the first number with no save of that name in the pilot folder.
TEST_F(TheaterPageTest, TheDefaultSaveNameTakesTheFirstFreeNumber) {
  // Kalle has 1 and 2 taken and gets 3. Ville has only 2, so the search stops at 1 and does not
  // continue from the highest number.
  for (const char* f : {"Kalle 1.SAV", "Kalle 2.SAV", "Ville 2.SAV"}) writeFile(mmg.pilots + "/" + f, "x");
  EXPECT_EQ("Kalle 3", campDefaultSaveName("%s", "Kalle", mmg.pilots.c_str()));
  EXPECT_EQ("Ville 1", campDefaultSaveName("%s", "Ville", mmg.pilots.c_str())) << "1 is free again";
  EXPECT_EQ("Kalle's war 1", campDefaultSaveName("%s's war", "Kalle", mmg.pilots.c_str()));
  EXPECT_EQ("%d x 1", campDefaultSaveName("%d x", "Kalle", mmg.pilots.c_str())) << "only a text is formatted";
}

TEST_F(TheaterPageTest, TheOptionsChooseAndStartHandsTheEngineTheNewCampaign) {
  Options("CampaignName=coast war\r\nPlayerService=RED\r\nPlayerUnit=iap 7\r\nDifficulty=HARD\r\nWeaponSupply=unlimited\r\n");
  // With an empty first name the base is "'s campaign"; this file takes number 1, so the box must
  // offer 2.
  writeFile(mmg.pilots + "/'s campaign 1.SAV", "x");
  CampaignSelectScreenClass screen;
  screen.SetOptions(options.get());
  ASSERT_EQ(1, screen.InitMenuCode());
  EXPECT_EQ(0, screen.CurrentIndex());
  // Capitals sort before small letters in byte order, which puts "coast raid" after "Coast War".
  EXPECT_EQ((std::vector<std::string>{"Arctic", "Coast War", "coast raid"}), lists[1].texts) << "in byte order";
  EXPECT_EQ(1, lists[1].selection) << "found without case";
  EXPECT_EQ("Coast War", cpe.selected);
  EXPECT_EQ(1, lists[2].selection) << "RED";
  EXPECT_EQ((std::vector<std::string>{"IAP 3", "IAP 7"}), lists[3].texts);
  EXPECT_EQ(1, lists[3].selection);
  EXPECT_EQ("Kestrel", unitTexts[0].text) << "the second unit's aircraft";
  EXPECT_EQ(2, lists[4].selection);
  EXPECT_EQ(0, lists[5].selection) << "a lower-case word is not the options' word";
  EXPECT_EQ(1, start.enabled);
  // Row 2 came from HARD in the options. Moving the list to row 1 after initialisation shows that
  // the start reads the controls: the header gets 1 and the options later read NORMAL.
  lists[4].selection = 1;
  mnu.typed = "C:/saves/war";
  Press(screen, 5);
  // The engine receives the header before it is given the save name, and the mission is made last.
  EXPECT_EQ((std::vector<std::string>{"start", "name", "next"}), cpe.calls);
  EXPECT_STREQ("Coast War", cpe.started.campaignName);
  EXPECT_STREQ("RED", cpe.started.service);
  EXPECT_STREQ("IAP 7", cpe.started.unitName);
  EXPECT_EQ(1, cpe.started.difficulty);
  EXPECT_EQ(0, cpe.started.weaponSupplyLevel);
  EXPECT_EQ(CAMPAIGN_NORMAL, cpe.started.length);
  EXPECT_EQ(CAMPAIGN_SUPPLY_NORMAL, cpe.started.aircraftSupplyLevel);
  // The colon and both slashes become underscores, and the extension is added to the cleaned name.
  EXPECT_EQ("C__saves_war.SAV", cpe.saveName);
  EXPECT_EQ("'s campaign 2", mnu.offered) << "the first free number; the pilot has no first name here";
  EXPECT_EQ((std::vector<std::pair<int, int>>{{3, 5}}), mnu.posts);
  screen.ExitMenuCode();
  EXPECT_EQ("Coast War", Option("CampaignName"));
  EXPECT_EQ("RED", Option("PlayerService"));
  EXPECT_EQ("IAP 7", Option("PlayerUnit"));
  EXPECT_EQ("NORMAL", Option("Difficulty"));
  // The unknown word "unlimited" was read as index 0, so the options now hold that index's word,
  // LIMITED.
  EXPECT_EQ("LIMITED", Option("WeaponSupply"));
  EXPECT_EQ("FALSE", Option("LoadCampaign"));
}

TEST_F(TheaterPageTest, ACancelledNameMakesNoMissionAndNoCampaignsNoStart) {
  Options("");
  CampaignSelectScreenClass screen;
  screen.SetOptions(options.get());
  screen.InitMenuCode();
  mnu.ok = false;
  Press(screen, 5);
  // The new campaign is already handed over when the name is asked for, so a cancel leaves "start"
  // in the log but neither a name nor a mission.
  EXPECT_EQ((std::vector<std::string>{"start"}), cpe.calls) << "the screen stays";
  EXPECT_TRUE(mnu.posts.empty());
  screen.ExitMenuCode();

  cpe.campaigns.clear();
  CampaignSelectScreenClass none;
  none.SetOptions(options.get());
  none.InitMenuCode();
  // The single row is a notice in a disabled list. The same fake lists served the first screen, so
  // the empty service list also shows that no old rows remain.
  EXPECT_EQ(1u, lists[1].texts.size());
  EXPECT_EQ(0, lists[1].enabled);
  EXPECT_EQ(0, start.enabled);
  EXPECT_TRUE(lists[2].texts.empty());
  none.ExitMenuCode();
}

TEST_F(TheaterPageTest, SavesOfThisVersionAndInstalledCampaignsAreListedLoadedAndDeleted) {
  Options("LoadCampaign=TRUE\r\nCampaignSavename=Second.SAV\r\n");
  // First and Second are the good saves. Old, Gone and Strange each differ from First in one field
  // only, namely version, campaign or aircraft type, so each tests one reason for leaving a save
  // out.
  cpe.saves["First.SAV"] = saveHeader("Coast War", "Tiira", 8);
  cpe.saves["Second.SAV"] = saveHeader("Arctic", "Kestrel", 8);
  cpe.saves["Old.SAV"] = saveHeader("Coast War", "Tiira", 7);
  cpe.saves["Gone.SAV"] = saveHeader("Lost War", "Tiira", 8);
  cpe.saves["Strange.SAV"] = saveHeader("Coast War", "Condor", 8);
  // A save needs both a file in the pilot folder, to be found, and a header in the fake engine, to
  // be read.
  for (const auto& s : cpe.saves) writeFile(mmg.pilots + "/" + s.first, "x");
  CampaignSelectScreenClass screen;
  screen.SetOptions(options.get());
  screen.InitMenuCode();
  EXPECT_EQ(1, screen.CurrentIndex());
  std::vector<std::string> listed = saves.texts;
  // The rows are sorted in a copy, so the test does not depend on the order in which the saves
  // were listed.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ((std::vector<std::string>{"First", "Second"}), listed) << "version 7, a missing campaign or type: left out";
  // The list shows names without the extension, while the picked name keeps it, as the engine and
  // the option do.
  EXPECT_STREQ("Second.SAV", screen.SavedPage()->Picked());
  EXPECT_EQ("Arctic", details[1].text);
  EXPECT_EQ("HavLLv 11", details[3].text);
  EXPECT_EQ(1, start.enabled);
  EXPECT_EQ(1, remove.enabled);
  Press(screen, 5);
  // Loading a save needs neither a new header nor a name, so only the load comes before the next
  // mission.
  EXPECT_EQ((std::vector<std::string>{"load Second.SAV", "next"}), cpe.calls);
  // Deleting both: the list says so, start and delete are off, and only those files went.
  for (int n = 0; n < 2; ++n) Press(screen, 8);
  EXPECT_FALSE(std::filesystem::exists(mmg.pilots + "/First.SAV"));
  EXPECT_FALSE(std::filesystem::exists(mmg.pilots + "/Second.SAV"));
  EXPECT_TRUE(std::filesystem::exists(mmg.pilots + "/Old.SAV"));
  // With no saves left, one row remains as the notice, and the list is disabled.
  EXPECT_EQ(1u, saves.texts.size());
  EXPECT_EQ(0, saves.enabled);
  EXPECT_EQ(0, start.enabled);
  EXPECT_EQ(0, remove.enabled);
  // One box per deletion.
  EXPECT_EQ(2u, mnu.boxes.size());
  screen.ExitMenuCode();
  // The saved page stays the remembered choice even after its last save is deleted.
  EXPECT_EQ("TRUE", Option("LoadCampaign"));
}

}  // namespace
