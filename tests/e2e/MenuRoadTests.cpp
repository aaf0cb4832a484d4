// The menus' road in Kesh itself, headless and scripted, on a copy of the run tree: a new pilot
// on the pilot record screen, the single mission set-up with the sample jet, start, the base
// screen, the hangar's summary, the briefing and fly, and the flight of that mission. The click
// points come from the run tree's screen definitions; the script counts frames (calls of the
// input update), so a loaded machine only runs it slower.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "KeshRun.h"
#include "MenuScript.h"
#include "TestPicture.h"
#include "shell/Switches.h"

namespace {

TEST_F(MenuRoadTest, ANewPilotFliesTheSampleJetFromTheSetUpScreenThroughTheHangarAndTheBriefing) {
  StartAt("SingleMissionScreen");
  Definitions d(m_Run + "/Menu/Screenframe.ini");
  const Point page = origin(d, "SoloNewPage");
  Script s(20);
  // The pilots, a new pilot, done.
  newPilot(s.Click(button(d, "SoloPilots")), d, "aho", "eino", "haukka")
      // The sample jet from the aircraft list (its flyable types by name: the Kestrel, the
      // Tiira), then start.
      .Click(field(d, "SoloAircraft", page), 15)
      .Click(listRow(d, "SoloAircraft", 1, page), 30)
      .Click(button(d, "SoloStart"), 60)
      // The base screen types on the clock; a click moves on to the hangar (or lands on it
      // when the base screen moved on by itself).
      // The lines after it keep their order on the clock as well.
      .ClickNotBefore({320, 240}, 8000, 60)
      .ClickNotBefore(button(d, "HangarBriefing"), 8500, 60)
      .ClickNotBefore(button(d, "BriefingFly"), 9000, 10);
  // The flight: Escape ends it once it flew a while; back in the menus the player quits.
  std::string script = s.Text() + "after flush\n@100 @2000ms tap KEY_ESCAPE\n@400 @60000ms quit\nafter flush\n@40 quit\n";
  int code = Run(script);
  std::string debug = readAll(m_Run + "/debug.txt");
  EXPECT_EQ(0, code) << m_Output;
  size_t p = 0;
  // The popup closes over the record screen, whose Done goes back through the history.
  for (const char* screen : {"SingleMissionScreen", "PilotRecordScreen", "Recruitdialog", "SingleMissionScreen",
                             "BaseScreen", "HangarScreen", "BriefingScreen"}) {
    size_t next = debug.find(std::string("Loading Menu Surface ") + screen + "...", p);
    EXPECT_NE(std::string::npos, next) << screen << " in turn\n" << debug;
    if (next != std::string::npos) p = next + 1;
  }
  EXPECT_NE(std::string::npos, debug.find("End Flight Loop", p)) << "the flight flew\n" << debug;
  // Every screen's frames by their text lists: the popup in its place, the names typed, the new
  // pilot in the list; the sample jet in the set-up screen's list; the base screen's page; the
  // hangar's summary in two columns; the briefing; the debrief of the flown mission.
  for (const char* text : {"SURFACE \"PopupPanel.bmp\" 170,140 ", "PAINTED \"haukka\" 3,3", "PAINTED \"eino aho\" 2,12",
                           "PAINTED \"Tiira light fighter\" 2,12", "PAINTED \"Objective:\" 0,0",
                           " Tiira light fighter\" 200,", "PAINTED \"2. MISSION\" 0,",
                           "PAINTED \"TO: TIIRA LIGHT FIGHTER, ", "PAINTED \"Mission time\" 0,"})
    EXPECT_FALSE(LastListWith({text}).empty()) << text;
  // Past the main menu the screens stand on the plain scenery: the main menu's darker band and
  // button faces stay on the main menu. The band at (50, 300), its fourth button's face at
  // (70, 310); the scenery's sky there is orange-brown, well brighter than both.
  for (const char* text : {"PAINTED \"2. MISSION\" 0,", "PAINTED \"TO: TIIRA LIGHT FIGHTER, "}) {
    std::string list = LastListPathWith({text});
    ASSERT_FALSE(list.empty()) << text;
    EXPECT_EQ(0u, readAll(list).find("IMAGE \"ScreenBackground.bmp\" 0,0 ")) << list;
    TestPicture frame;
    ASSERT_TRUE(testReadPicture(list.substr(0, list.size() - 4) + ".bmp", &frame)) << list;
    for (auto [x, y] : {std::pair{50, 300}, std::pair{70, 310}}) {
      const uint8_t* p = frame.At(x, y);
      EXPECT_TRUE(p[0] > 120 && p[0] > p[2] + 40) << text << " at " << x << "," << y << ": " << int(p[0]) << ","
                                                  << int(p[1]) << "," << int(p[2]);
    }
  }
  // The base screen types its page a character at a time (on the clock, so how far it got
  // before the click depends on the machine): at least a first word of it.
  size_t typed = 0;
  for (const auto& l : Lists()) {
    std::string list = readAll(l);
    size_t at = list.find("SURFACE \"\" 24,300 ");
    if (at == std::string::npos) continue;
    size_t painted = list.find("\n  PAINTED \"", at), end = list.find('\n', at + 1);
    if (painted == end) typed = std::max(typed, list.find('"', painted + 13) - (painted + 13));
  }
  EXPECT_GE(typed, 3u) << "the base screen's page was typed";
  std::string debrief = LastListWith({"PAINTED \"Mission time\" 0,"});
  EXPECT_NE(std::string::npos, debrief.find("PAINTED \"Tiira light fighter\" 300,0")) << debrief;
  // Every screen of the road reads: no text over another or over a field, none off the screen.
  EXPECT_EQ("", UnreadableFrames());
  // The pilot folder as the Python reader of the career-file layout reads it: the default pilot
  // the set-up screen made for a first flight, and the new pilot, current.
  std::string command = std::string(KESH_PYTHON) + " " + KESH_PILOT_READER + " '" + m_Run + "/PilotData' '" + m_Run +
                        "/PilotData/PilotList.ini'";
  FILE* pipe = popen(command.c_str(), "r");
  std::string pilots;
  char line[512];
  while (pipe && fgets(line, sizeof line, pipe)) pilots += line;
  EXPECT_EQ(0, pipe ? pclose(pipe) : -1);
  for (const char* text : {"current 2\n", "Pilot002 2 Pilot002.plt eino aho\n", "Pilot002.plt 544 3 0 0 |aho|eino|haukka|"})
    EXPECT_NE(std::string::npos, pilots.find(text)) << text << "\n" << pilots;
}

}  // namespace

namespace {

// The dump check on lines of real frames: the pilot record screen as it was (the rank over the
// first-name field, drawn after it), a popup's panel over the screen's texts, an open drop-down
// over a label, and a text cut by the screen's edge.
TEST(UnreadableTexts, FindsTextOverTextsAndFieldsNotWhatAPanelCovers) {
  const std::string field = "SURFACE \"\" 220,70 0,0,180,24 key 255,0,255\n";
  const struct {
    const char* what;
    std::string listing;
    bool faulty;
  } cases[] = {
      {"the rank over the name field", field + "TEXT \"Second Lieutenant\" 420,70 353,61,134,19 colour 240,240,240\n",
       true},
      {"two texts on one place", "TEXT \"12,35\" 100,100 80,90,40,19 c\nTEXT \"Stock\" 120,100 110,90,40,19 c\n", true},
      {"a text off the right edge", "TEXT \"Fly\" 630,452 610,442,41,21 c\n", true},
      {"side by side", field + "TEXT \"First name\" 160,82 120,73,80,19 c\n", false},
      {"a popup's panel over them", field + "TEXT \"Second Lieutenant\" 420,70 353,61,134,19 c\n" +
                                        "SURFACE \"PopupPanel.bmp\" 170,40 0,0,300,150 opaque\n",
       false},
      {"an open drop-down over a label", "TEXT \"Last name\" 212,82 212,73,74,19 c\nSURFACE \"\" 24,48 0,0,260,40 opaque\n",
       false},
      {"the same text drawn twice", "TEXT \"Back\" 110,452 89,442,43,21 c\nTEXT \"Back\" 110,452 89,442,43,21 c\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.faulty, !unreadableTexts(c.listing).empty()) << c.what << "\n" << c.listing;
}

// Escape walks back: from the single-mission screen to the main menu, where it asks (the quit
// question over the menu) as its Quit button does; Yes ends the program with a clean shut-down,
// No and Escape close the question and the menu stays. The script's quit comes long after, so
// a program that kept running ends on it instead.
TEST_F(MenuRoadTest, EscapeWalksBackToTheMainMenuWhereItAndQuitAskBeforeLeaving) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> screens;
    bool leaves;  // Yes ended the program before the script's quit
  };
  Definitions d(m_Run + "/Menu/Screenframe.ini");
  const Point popup = origin(d, "QuitPopup");
  const Point yes = button(d, "QuitPopupYes", popup), no = button(d, "QuitPopupNo", popup);
  Script back(20), quit(20), changed(20);
  back.Click(button(d, "MainSingleMission"), 60).Line("tap KEY_ESCAPE", 60).Line("tap KEY_ESCAPE", 60).Click(yes);
  quit.Click(button(d, "MainQuit"), 60).Click(yes);
  changed.Click(button(d, "MainQuit"), 60).Click(no, 60).Line("tap KEY_ESCAPE", 60).Line("tap KEY_ESCAPE", 60);
  const Case cases[] = {
      {"Escape on the main menu, then Yes", Script(40).Line("tap KEY_ESCAPE", 60).Click(yes).Text(),
       {"MainScreen", "QuitPopup"}, true},
      {"back from the single mission", back.Text(), {"MainScreen", "SingleMissionScreen", "MainScreen", "QuitPopup"}, true},
      {"Quit, then Yes", quit.Text(), {"MainScreen", "QuitPopup"}, true},
      {"Quit, No; Escape, Escape", changed.Text(), {"MainScreen", "QuitPopup", "QuitPopup"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(m_Run + "/debug.txt");
    EXPECT_EQ(0, Run(c.script + "@3000 quit\n")) << m_Output;
    std::string debug = Read("debug.txt");
    size_t p = 0;
    for (const std::string& screen : c.screens) {
      size_t next = debug.find("Loading Menu Surface " + screen + "...", p);
      ASSERT_NE(std::string::npos, next) << screen << " in turn\n" << debug;
      p = next + 1;
    }
    EXPECT_EQ(std::string::npos, debug.find("Loading Menu Surface ", p)) << "no screen after the last\n" << debug;
    EXPECT_EQ(!c.leaves, debug.find("quit (line") != std::string::npos) << "the script's quit\n" << debug;
    for (const char* line : {"Screenframe DLL Deinitialized...", "Interface Manager deinitialized..."})
      EXPECT_NE(std::string::npos, debug.find(line, p)) << line << "\n" << debug;
  }
  // The question as the player sees it: on its panel over the main menu, its three texts.
  std::string list = LastListWith({"SURFACE \"PopupPanel.bmp\" 170,165 "});
  for (const char* text : {"TEXT \"Leave the game?\"", "TEXT \"Yes\"", "TEXT \"No\"", "IMAGE \"MainBackground.bmp\""})
    EXPECT_NE(std::string::npos, list.find(text)) << text << "\n" << list;
  EXPECT_EQ("", UnreadableFrames());
}

// The screens no other road shows, as a player opens them from the main menu: the options' help
// and about pages and the system menu over them (Escape closes it), and the credits (a key goes
// back). Every frame reads.
TEST_F(MenuRoadTest, TheOptionsHelpAboutPagesTheSystemMenuAndTheCreditsRead) {
  Definitions d(m_Run + "/Menu/Screenframe.ini"), o(m_Run + "/Menu/OptionsScreen.ini");
  Script s(20);
  s.Click(button(d, "MainOptions"), 60)
      .Click(button(o, "OptionsHelpTab"), 40)
      .Click(button(o, "OptionsAboutTab"), 40)
      .Click(button(o, "OptionsSystem"), 40)
      .Line("tap KEY_ESCAPE", 40)
      .Click(button(o, "OptionsBack"), 60)
      .Click(button(d, "MainCredits"), 60)
      .Line("tap KEY_SPACE", 60)
      .Line("quit");
  ASSERT_EQ(0, Run(s.Text())) << m_Output;
  const std::string debug = readAll(m_Run + "/debug.txt");
  size_t p = 0;
  for (const char* screen : {"MainScreen", "OptionsScreen", "SystemMenu", "MainScreen", "CreditsScreen", "MainScreen"}) {
    size_t next = debug.find(std::string("Loading Menu Surface ") + screen + "...", p);
    ASSERT_NE(std::string::npos, next) << screen << " in turn\n" << debug;
    p = next + 1;
  }
  EXPECT_EQ("", UnreadableFrames());
}

// The main menu's Campaign button opens the campaign screen on the sample campaign; a new pilot
// made from its pilot list takes it; Start asks for the save's name and leads through the base
// screen to the hangar of the campaign's first day. The saved page has nothing to continue yet:
// the campaign is first saved when a flown mission is accepted.
TEST_F(MenuRoadTest, TheMainMenusCampaignButtonStartsTheSampleCampaign) {
  Definitions d(m_Run + "/Menu/Screenframe.ini");
  const Point page = origin(d, "CampNewPage"), popup = origin(d, "Recruitdialog");
  Script s(20);
  s.Click(button(d, "MainCampaign"), 60)
      .Click(field(d, "CampPilotList", page), 15)
      .Click(firstRow(d, "CampPilotList", page), 40)
      .Click(field(d, "RecruitLastName", popup), 10)
      .Type("aho")
      .Click(field(d, "RecruitFirstName", popup), 10)
      .Type("eino")
      .Click(field(d, "RecruitCallsign", popup), 10)
      .Type("haukka")
      .Click(button(d, "RecruitCreate", popup), 40)
      .Click(button(d, "CampSavedTab"), 30)
      .Click(button(d, "CampNewTab"), 30)
      .Click(button(d, "CampStart"), 40)
      .Click(button(d, "InputBoxOkay"), 60)
      .ClickNotBefore({320, 240}, 8000, 60);
  EXPECT_EQ(0, Run(s.Text() + "@" + std::to_string(s.At() + 60) + " @10000ms quit\n")) << m_Output;
  std::string debug = readAll(m_Run + "/debug.txt");
  size_t p = 0;
  for (const char* screen : {"MainScreen", "CampaignScreen", "Recruitdialog", "BaseScreen", "HangarScreen"}) {
    size_t next = debug.find(std::string("Loading Menu Surface ") + screen + "...", p);
    EXPECT_NE(std::string::npos, next) << screen << " in turn\n" << debug;
    if (next != std::string::npos) p = next + 1;
  }
  EXPECT_NE(std::string::npos, debug.find("...Opsdesk: mission mode Campaign loaded.")) << debug;
  // The new page: the sample campaign, its service and unit, the unit's aircraft and start date;
  // the saved page: no save to offer, Start and Delete greyed.
  EXPECT_FALSE(LastListWith({"PAINTED \"eino aho\" 2,12", "PAINTED \"Coast War\" 2,12", "PAINTED \"HavLLv 11\" 2,12", "\"Tiira light fighter\" 150,",
                             "\"April 12, 1975\" 150,"})
                   .empty());
  // Beside them the unit's description, from the campaign folder's file its DescFile names.
  EXPECT_FALSE(LastListWith({"PAINTED \"HavLLv 11\" 2,12", "PAINTED \"Fighter Squadron 11 flies the Tiira"}).empty())
      << "the unit's description on the new page";
  // The unit's aircraft and date rows stand on the scenery's dark ridge: each on a band of its
  // own, its letters light on the band's dark blue.
  {
    const std::string list = LastListPathWith({"\"Tiira light fighter\" 150,", "\"April 12, 1975\" 150,"});
    ASSERT_FALSE(list.empty());
    TestPicture frame;
    ASSERT_TRUE(testReadPicture(list.substr(0, list.size() - 4) + ".bmp", &frame)) << list;
    for (auto [x0, y0, x1, y1] : {std::array{24, 324, 66, 339}, std::array{150, 324, 250, 339}, std::array{150, 354, 236, 369}}) {
      int band = 0, letters = 0;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const uint8_t* q = frame.At(x, y);
          band += std::abs(q[0] - 20) < 8 && std::abs(q[1] - 24) < 8 && std::abs(q[2] - 40) < 8;
          letters += q[0] > 170 && q[1] > 170;
        }
      const int area = (x1 - x0 + 1) * (y1 - y0 + 1);
      EXPECT_GT(band, area / 2) << x0 << "," << y0 << " letters " << letters;
      EXPECT_GT(letters, 15) << x0 << "," << y0 << " band " << band;
    }
  }
  EXPECT_FALSE(LastListWith({"PAINTED \"No saved missions\" 2,12", "TEXT \"Start\" 560,452 540,442,41,21 colour 110,110,110",
                             "TEXT \"Delete\" 420,452 393,442,54,21 colour 110,110,110"})
                   .empty());
  EXPECT_FALSE(LastListWith({"TEXT \"Save the campaign as\""}).empty()) << "the save name was asked for";
  // The hangar of the campaign's first mission.
  EXPECT_FALSE(LastListWith({"TEXT \"Date: ", "TEXT \"Fly\" 570,452 "}).empty());
  std::string options = Read("Options.ini");
  for (const char* line : {"[Campaign]\r\n", "CampaignName=Coast War\r\n", "PlayerUnit=HavLLv 11\r\n", "LoadCampaign=FALSE\r\n"})
    EXPECT_NE(std::string::npos, options.find(line)) << line << "\n" << options;
  // Every menu screen it showed reads.
  EXPECT_EQ("", unreadableFrames(m_Run + "/dump"));
}

// The painted lines of a listing's surface at that place: the hangar's summary.
std::string surfaceText(const std::string& list, const std::string& place) {
  std::istringstream in(list);
  std::string line, out;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("SURFACE \"\" " + place + " ", 0) == 0) {
      inside = true;
      continue;
    }
    if (inside && line.rfind("  PAINTED ", 0) != 0) break;
    if (inside) out += line + "\n";
  }
  return out;
}

// The whole road of a campaign day: a new pilot starts the sample campaign, flies its first
// mission through the campaign's mode, reads the campaign's debrief and goes on to the next
// day, and quits; a second run continues the save from the campaign screen to the same mission.
TEST_F(MenuRoadTest, ACampaignDayIsFlownDebriefedAndTheNextDayContinuesFromTheSave) {
  LimitFlightSteps();
  Definitions d(m_Run + "/Menu/Screenframe.ini");
  const Point page = origin(d, "CampNewPage"), popup = origin(d, "Recruitdialog");
  Script s(20);
  s.Click(button(d, "MainCampaign"), 60)
      .Click(field(d, "CampPilotList", page), 15)
      .Click(firstRow(d, "CampPilotList", page), 40)
      .Click(field(d, "RecruitLastName", popup), 10)
      .Type("aho")
      .Click(field(d, "RecruitFirstName", popup), 10)
      .Type("eino")
      .Click(field(d, "RecruitCallsign", popup), 10)
      .Type("haukka")
      .Click(button(d, "RecruitCreate", popup), 40)
      .Click(button(d, "CampStart"), 40)
      .Click(button(d, "InputBoxOkay"), 60)
      .ClickNotBefore({320, 240}, 8000, 60)
      .ClickNotBefore(button(d, "HangarFly"), 8500, 10);
  m_Limit = 400;
  const std::string day = s.Text() + "after flush\n@100 @2000ms tap KEY_ESCAPE\n" + "after flush\n" +
                          Script(60).Click(button(d, "DebriefContinue"), 200).Line("quit").Text();
  ASSERT_EQ(0, Run(day, "KESH_RANDOM_SEED=3 ")) << m_Output;
  std::string debug = readAll(m_Run + "/debug.txt");
  size_t p = 0;
  for (const char* screen : {"CampaignScreen", "BaseScreen", "HangarScreen", "DebriefScreen", "HangarScreen"}) {
    size_t next = debug.find(std::string("Loading Menu Surface ") + screen + "...", p);
    ASSERT_NE(std::string::npos, next) << screen << " in turn\n" << debug;
    p = next + 1;
  }
  EXPECT_NE(std::string::npos, debug.find("End Flight Loop")) << "the first mission flew\n" << debug;
  EXPECT_NE(std::string::npos, debug.find("CampaignEngine::cmpGetCampaignResult")) << debug;
  // The debrief's rating page: its remarks tell what the day did at the front (seed 3: a capture).
  const std::string debrief = LastListWith({"TEXT \"Debriefing\"", "TEXT \"Continue\"", "PAINTED \"Remarks\" 0,"});
  bool told = false;
  for (const char* sentence : {"has taken ", "attacked ", " moves to ", " converts to "})
    told = told || debrief.find(sentence) != std::string::npos;
  EXPECT_TRUE(told) << debrief;
  // The save the accepted turn wrote, under the offered name.
  ASSERT_TRUE(fs::exists(m_Run + "/PilotData/eino's campaign 1.SAV")) << debug;
  std::string options = Read("Options.ini");
  EXPECT_NE(std::string::npos, options.find("CampaignSavename=eino's campaign 1.SAV")) << options;
  // The next day's hangar: its summary, to meet again after the load.
  const std::string firstHangar = surfaceText(readAll(Lists().back()), "24,70");
  ASSERT_FALSE(firstHangar.empty()) << readAll(Lists().back());

  // The second run: the saved page offers the save; Start loads it, and the hangar shows the
  // same mission.
  if (const char* keep = switchText(KeshSwitch::E2eKeepDir); keep && *keep)
    fs::copy(m_Run + "/dump", std::string(keep) + "/campaign-day", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove_all(m_Run + "/dump");
  fs::remove(m_Run + "/debug.txt");
  Script again(20);
  again.Click(button(d, "MainCampaign"), 60).Click(button(d, "CampSavedTab"), 30).Click(button(d, "CampStart"), 60)
      .ClickNotBefore({320, 240}, 8000, 60);
  // The same seed as the first run: the next day's tasking draws as it did after the update.
  ASSERT_EQ(0, Run(again.Text() + "@" + std::to_string(again.At() + 60) + " @10000ms quit\n", "KESH_RANDOM_SEED=3 "))
      << m_Output;
  debug = readAll(m_Run + "/debug.txt");
  EXPECT_FALSE(LastListWith({"PAINTED \"eino's campaign 1\" 2,12", "\"Coast War\" 150,", "\"HavLLv 11\" 150,"}).empty());
  p = 0;
  for (const char* screen : {"CampaignScreen", "BaseScreen", "HangarScreen"}) {
    size_t next = debug.find(std::string("Loading Menu Surface ") + screen + "...", p);
    ASSERT_NE(std::string::npos, next) << screen << " in turn\n" << debug;
    p = next + 1;
  }
  EXPECT_EQ(firstHangar, surfaceText(readAll(Lists().back()), "24,70")) << "the same next mission";
  // Every menu screen it showed reads.
  EXPECT_EQ("", unreadableFrames(m_Run + "/dump"));
}

// The debrief's Fly again: the first mission flown, the player flies it again from the same
// hangar; the turn is not taken, so no save is written.
TEST_F(MenuRoadTest, ACampaignMissionIsFlownAgainFromTheDebrief) {
  LimitFlightSteps();
  Definitions d(m_Run + "/Menu/Screenframe.ini");
  const Point page = origin(d, "CampNewPage"), popup = origin(d, "Recruitdialog");
  Script s(20);
  s.Click(button(d, "MainCampaign"), 60)
      .Click(field(d, "CampPilotList", page), 15)
      .Click(firstRow(d, "CampPilotList", page), 40)
      .Click(field(d, "RecruitLastName", popup), 10)
      .Type("aho")
      .Click(field(d, "RecruitFirstName", popup), 10)
      .Type("eino")
      .Click(field(d, "RecruitCallsign", popup), 10)
      .Type("haukka")
      .Click(button(d, "RecruitCreate", popup), 40)
      .Click(button(d, "CampStart"), 40)
      .Line("tap KEY_ENTER", 60)  // the offered save name
      .ClickNotBefore({320, 240}, 8000, 60)
      .ClickNotBefore(button(d, "HangarFly"), 8500, 10);
  m_Limit = 400;
  const std::string run = s.Text() + "after flush\n@100 @2000ms tap KEY_ESCAPE\n" + "after flush\n" +
                          Script(60).Click(button(d, "DebriefFlyAgain"), 120).Line("quit").Text();
  ASSERT_EQ(0, Run(run, "KESH_RANDOM_SEED=3 ")) << m_Output;
  const std::string debug = readAll(m_Run + "/debug.txt");
  size_t p = 0;
  for (const char* screen : {"CampaignScreen", "BaseScreen", "HangarScreen", "DebriefScreen", "HangarScreen"}) {
    size_t next = debug.find(std::string("Loading Menu Surface ") + screen + "...", p);
    ASSERT_NE(std::string::npos, next) << screen << " in turn\n" << debug;
    p = next + 1;
  }
  EXPECT_NE(std::string::npos, debug.find("End Flight Loop")) << "the mission flew\n" << debug;
  EXPECT_FALSE(LastListWith({"TEXT \"Fly again\" 440,30 ", "TEXT \"Continue\" 560,30 "}).empty()) << "the debrief's two ways";
  EXPECT_FALSE(fs::exists(m_Run + "/PilotData/eino's campaign 1.SAV")) << "the turn was not taken";
  // The hangar before the flight and after: the same mission.
  std::string before, after;
  bool debriefed = false;
  for (const std::string& l : Lists()) {
    const std::string list = readAll(l);
    debriefed = debriefed || list.find("TEXT \"Fly again\" 440,30 ") != std::string::npos;
    if (list.find("TEXT \"Fly\" 570,452 ") == std::string::npos) continue;
    const std::string summary = surfaceText(list, "24,70");
    if (summary.empty()) continue;
    (debriefed ? after : before) = summary;
  }
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before, after);
  // The hangar's title is the mission's name: the player's squadron.
  EXPECT_FALSE(LastListWith({"TEXT \"HavLLv 11\" 24,24 ", "TEXT \"Fly\" 570,452 "}).empty());
  // Every menu screen it showed reads.
  EXPECT_EQ("", unreadableFrames(m_Run + "/dump"));
}

// Staged (no shipped squadron is a mercenary one): the sample campaign's HavLLv 11 made a
// mercenary squadron with funds. From the main menu a new pilot starts the campaign, goes from
// the hangar to the loadout, buys a Kestrel for the first aircraft (the funds shown drop by its
// price), and back in the hangar looks at the planning map with the campaign's squadrons and
// ground units.
TEST_F(MenuRoadTest, StagedMercenaryBuysAKestrelAndTheMapShowsTheCampaignsUnits) {
  const std::string data = m_Run + "/Campaigns/CoastWar/CoastWarData.ini";
  std::string text = readAll(data);
  const size_t unit = text.find("[AirUnit001]\r\n") != std::string::npos ? text.find("[AirUnit001]\r\n") : text.find("[AirUnit001]\n");
  ASSERT_NE(std::string::npos, unit);
  const std::string eol = text.compare(unit + 12, 2, "\r\n") == 0 ? "\r\n" : "\n";
  text.insert(unit + 12 + eol.size(), "MercenaryUnit=TRUE" + eol + "StartingFunds=2000000" + eol);
  std::ofstream(data, std::ios::binary) << text;

  Definitions d(m_Run + "/Menu/Screenframe.ini");
  const Point page = origin(d, "CampNewPage"), popup = origin(d, "Recruitdialog");
  Script s(20);
  s.Click(button(d, "MainCampaign"), 60)
      .Click(field(d, "CampPilotList", page), 15)
      .Click(firstRow(d, "CampPilotList", page), 40)
      .Click(field(d, "RecruitLastName", popup), 10)
      .Type("aho")
      .Click(field(d, "RecruitFirstName", popup), 10)
      .Type("eino")
      .Click(field(d, "RecruitCallsign", popup), 10)
      .Type("haukka")
      .Click(button(d, "RecruitCreate", popup), 40)
      .Click(button(d, "CampStart"), 40)
      .Click(button(d, "InputBoxOkay"), 60)
      .ClickNotBefore({320, 240}, 8000, 60)
      .ClickNotBefore(button(d, "HangarLoadout"), 8500, 120);
  // The rest keeps its order on the clock after the hangar's click.
  s.ClickNotBefore(field(d, "LoadoutTypes"), 10000, 30)
      .ClickNotBefore(listRow(d, "LoadoutTypes", 1), 10500, 100)
      .ClickNotBefore(button(d, "LoadoutBack"), 11000, 120)
      .ClickNotBefore(button(d, "HangarMap"), 11500, 120)
      .ClickNotBefore(button(d, "PlanningZoomOut"), 12000, 60);
  ASSERT_EQ(0, Run(s.Text() + "@" + std::to_string(s.At() + 60) + " @13500ms quit\n", "KESH_RANDOM_SEED=3 ")) << m_Output;
  std::string debug = readAll(m_Run + "/debug.txt");
  size_t p = 0;
  for (const char* screen : {"CampaignScreen", "BaseScreen", "HangarScreen", "LoadoutScreen", "HangarScreen", "PlanningScreen"}) {
    size_t next = debug.find(std::string("Loading Menu Surface ") + screen + "...", p);
    ASSERT_NE(std::string::npos, next) << screen << " in turn\n" << debug;
    p = next + 1;
  }
  // The aircraft list: the squadron's ten Tiiras, and the Kestrel it can buy at its price.
  const std::string offered = LastListWith({"PAINTED \"Tiira light fighter [10]\"", "Kestrel light fighter-trainer ($ "});
  ASSERT_FALSE(offered.empty());
  const size_t at = offered.find("Kestrel light fighter-trainer ($ ") + 33;
  const std::string price = offered.substr(at, offered.find(')', at) - at);
  long value = 0;
  for (char c : price) value = std::isdigit(static_cast<unsigned char>(c)) ? value * 10 + (c - '0') : value;
  ASSERT_GT(value, 0) << price;
  auto grouped = [](long v) {
    char t[32];
    if (v >= 1000000)
      snprintf(t, sizeof t, "%ld,%03ld,%03ld", v / 1000000, v / 1000 % 1000, v % 1000);
    else
      snprintf(t, sizeof t, "%ld,%03ld", v / 1000, v % 1000);
    return std::string(t);
  };
  // The purchase list before and after: the funds shown drop by the price.
  EXPECT_FALSE(LastListWith({"PAINTED \"Total\" 0,", "PAINTED \"$ 0\"", "PAINTED \"$ 2,000,000\""}).empty());
  const std::string bought = LastListWith({"PAINTED \"Kestrel light fighter-trainer\" 0,", "PAINTED \"" + price + "\" 299,",
                                           "PAINTED \"$ " + grouped(2000000 - value) + "\" 299,"});
  EXPECT_FALSE(bought.empty()) << price;
  // The planning map zoomed out: the campaign's squadrons of both sides and their ground units,
  // the player's squadron in the panel with its assigned mission.
  const std::string map = LastListWith({"FRIENDLY AIR UNIT", "TEXT \"Zoom in\" 60,396 25,386,70,21 colour 200,200,210"});
  ASSERT_FALSE(map.empty());
  for (const char* text : {"SURFACE \"MapFriendlyAircraft.bmp\"", "SURFACE \"MapEnemyAircraft.bmp\"",
                           "SURFACE \"MapFriendlyGround.bmp\"", "SURFACE \"MapEnemyGround.bmp\"", "PAINTED \"HavLLv 11\" 0,",
                           "PAINTED \"Assigned mission:\" 0,"})
    EXPECT_NE(std::string::npos, map.find(text)) << text << "\n" << map;
  // Every menu screen it showed reads.
  EXPECT_EQ("", unreadableFrames(m_Run + "/dump"));
}

}  // namespace
