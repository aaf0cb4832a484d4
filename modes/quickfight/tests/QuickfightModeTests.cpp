// The instant-action manager on the sample data: the real Landscape (a copy of the run tree's
// terrain), Entityhub with Jetbody, Landunit and Rocketunit, and the run tree's Quickfight.ini.
// The sortie the options describe, the refusals of bad options, and the radio's 4-7-4 cycle on
// a fixed clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "DebriefQuickfight.h"
#include "IniFile.h"
#include "Os.h"
#include "QuickfightControl.h"
#include "RecordingMnu.h"
#include "interfaces/menuitems.h"
#include "SampleWorldTest.h"

namespace {

// The manager with its radio calls recorded at the mission time they were made.
class RecordingQuickfight : public QuickfightControlClass {
 public:
  int msnPlayRadioMessage(int sender, int receiver, int message, const MissionEventRecord* extra) override {
    calls.push_back({message, msnGetMissionTime()});
    arguments.push_back(extra ? extra->objectId : -2);
    return 1;
  }
  void StartRadioOnly() {
    msnBeginMission();
    ResetStatus();
    ResetRadioCycle();
  }
  using QuickfightControlClass::ResetStatus;
  std::vector<std::pair<int, float>> calls;
  std::vector<int> arguments;
};

const char kSampleOptions[] =
    "[Quickfight]\r\nAircraftType=Tiira\r\nMissionMap=Harjuranta\r\nStartTime=10:30:00\r\nStartDate=6/15/1972\r\n"
    "TextureSet=0\r\nSquadronMarking=3\r\nAircraftNumber=42\r\nKillMarking=2\r\n";

class QuickfightTest : public SampleWorldTest<RecordingQuickfight> {
 protected:
  void Prepare(const std::string& options) {
    LoadOptions(options);
    capture.lines.clear();
    manager->msnPrepareMission(nullptr);
  }
};

TEST_F(QuickfightTest, TheOptionsAndTheModeFileMakeTheSortie) {
  Prepare(kSampleOptions);
  ASSERT_TRUE(manager->IsPrepared()) << Log();
  MissionDataClass& d = manager->Data();
  EXPECT_EQ(MISSION_MODE_INSTANT_ACTION, d.m_Header.m_Mode);
  EXPECT_STREQ("TIIRA", d.m_Header.m_AircraftType);
  EXPECT_STREQ("HARJURANTA", d.m_Header.m_MissionMap);
  EXPECT_EQ(10, d.m_Header.m_StartTime.m_Hour);
  EXPECT_EQ(30, d.m_Header.m_StartTime.m_Minute);
  EXPECT_EQ(1972, d.m_Header.m_StartDate.m_Year);
  EXPECT_EQ(2, d.m_Flights.GetCount()) << "the player's pair and the enemy pair";
  EXPECT_EQ(1, d.m_GroundGroups.GetCount()) << "the depot's guns";
  EXPECT_EQ(0, d.m_PlayerFlight);
  EXPECT_EQ(0, d.m_PlayerPosition);
  EXPECT_FLOAT_EQ(20.0f, manager->GetStartRadioDelay());
  EXPECT_EQ(1, manager->HasValidMission());

  AircraftMissionClass* player = manager->GetAircraftMission(0);
  ASSERT_TRUE(player);
  EXPECT_EQ(d.m_AircraftType, player->m_AircraftType);
  EXPECT_EQ(manager->msnFindNationId("BLUE"), manager->msnGetRootNation(player->m_Nation));
  EXPECT_EQ(manager->msnGetOpposingSide(player->m_Alignment) & player->m_Alignment, 0);
  const MissionAircraftEntry& mine = player->m_Aircraft[0];
  EXPECT_EQ(d.m_AircraftType, mine.typeIndex);
  EXPECT_EQ(3, mine.textureKey[1]) << "squadron marking from the options";
  EXPECT_EQ(42, mine.textureKey[2]) << "aircraft number";
  EXPECT_EQ(2, mine.textureKey[3]) << "kill marking";
  EXPECT_EQ(manager->msnGetNationIdAtMissionDate(player->m_Nation), mine.textureKey[0]);
  AircraftMissionClass* enemy = manager->GetAircraftMission(1);
  ASSERT_TRUE(enemy);
  EXPECT_EQ(0, manager->msnCompareSides(player->m_Alignment, enemy->m_Alignment)) << "hostile to each other";
  EXPECT_EQ(1, player->m_Objective) << "the player's pair is sent against the enemy pair";
  for (int n = 0; n < d.m_Flights.GetCount(); ++n) EXPECT_GT(manager->GetAircraftMission(n)->m_WaypointCount, 0);
}

TEST_F(QuickfightTest, BadOptionsOrNoPlayerFlightGiveNoSortieAndTheStartAnswersZero) {
  struct {
    const char* what;
    std::string options;
    const char* message;
  } cases[] = {
      {"unknown type", "[Quickfight]\r\nAircraftType=Nosuchjet\r\nMissionMap=Harjuranta\r\n", "\"NOSUCHJET\""},
      {"no type", "[Quickfight]\r\nMissionMap=Harjuranta\r\n", "aircraft type \"\""},
      {"no section", "", "aircraft type \"\""},
  };
  for (const auto& c : cases) {
    Prepare(c.options);
    EXPECT_FALSE(manager->IsPrepared()) << c.what;
    EXPECT_TRUE(missiontest::loggedPart(capture, c.message)) << c.what << "\n" << Log();
    EXPECT_EQ(0, manager->Data().m_Flights.GetCount()) << c.what;
    EXPECT_EQ(0, manager->msnStartMission()) << c.what;
  }
  // A map not installed, or none named, flies over the first installed terrain.
  for (const char* options : {"[Quickfight]\r\nAircraftType=Tiira\r\nMissionMap=Atlantis\r\n",
                              "[Quickfight]\r\nAircraftType=Tiira\r\n"}) {
    Prepare(options);
    EXPECT_TRUE(manager->IsPrepared()) << options << Log();
    EXPECT_STREQ("HARJURANTA", manager->Data().m_Header.m_MissionMap) << options;
    EXPECT_TRUE(missiontest::loggedPart(capture, "is not installed; flying over Harjuranta.")) << Log();
  }
  // A player's flight that cannot be read: its size of 0.
  manager->msnGetModeIni()->SetString("AircraftMission001", "Size", "0");
  Prepare(kSampleOptions);
  EXPECT_FALSE(manager->IsPrepared());
  EXPECT_TRUE(missiontest::loggedPart(capture, "[AircraftMission001]")) << Log();
  EXPECT_EQ(0, manager->msnStartMission());
}

// The sortie's flights start where the mode file puts them, facing its headings: the player's
// pair at 26000,21000 heading 90, the enemy pair at 40000,26000 heading 270. The start moves
// no flight along its route (that is a generated mission's), nor keeps the enemy off.
TEST_F(QuickfightTest, TheFlightsStartAtTheModeFilesPositionsAndHeadings) {
  missiontest::writeFile(dir.File("FormationList.ini"),
                         "[ObjectList]\r\nModule000=Echelon.dll\r\nModule001=Marchline.dll\r\n"
                         "Group000=EchelonGroup\r\nGroup001=MarchlineGroup\r\n");
  obj->objLoadObjectList(dir.File("FormationList.ini").c_str());
  // A manager of its own: its init looks the formation classes up.
  manager->msnExit();
  manager = std::make_unique<RecordingQuickfight>();
  manager->msnInit();
  Prepare(kSampleOptions);
  ASSERT_TRUE(manager->IsPrepared()) << Log();
  core.interfaces.ifmRegisterInterface("MSN", static_cast<MSNInterface*>(manager.get()), nullptr);
  obj->objBeginFlight();
  const int started = manager->msnStartMission();
  EXPECT_EQ(1, started) << Log();
  const struct {
    double x, y, z, headingDegrees;
  } expected[] = {{26000, 21000, 3000, 90}, {40000, 26000, 3500, 270}};
  for (int n = 0; n < 2; ++n) {
    AircraftMissionClass* f = manager->GetAircraftMission(n);
    ASSERT_TRUE(f) << n;
    EXPECT_NEAR(expected[n].x, f->m_Position.x, 1e-6) << n;
    EXPECT_NEAR(expected[n].y, f->m_Position.y, 1e-6) << n;
    EXPECT_NEAR(expected[n].z, f->m_Position.z, 1e-6) << n;
    EXPECT_NEAR(expected[n].headingDegrees * M_PI / 180, f->m_Heading, 1e-5) << n;
    EXPECT_NEAR(expected[n].headingDegrees * M_PI / 180, f->m_Aircraft[0].heading, 1e-5) << n;
    EXPECT_EQ(0, f->m_StartWaypoint) << n;
  }
  if (started) manager->msnEndMission();
  manager->msnCleanupMission();
  obj->objEndFlight();
  core.interfaces.ifmUnregisterInterface("MSN");
}

// StartRadioDelay 20 s: the contact call (4) at 20 s; the flight's success (status 1) at 33 s
// brings the success call (7) at once and the contact call again 20 s later (the frame of the
// restart already counts down: 52.75 s at quarter-second frames); then the cycle waits for the
// status to change again. With the radio chatter on, its timers take the
// countdown down a second time each frame: the first call comes after 10 s.
TEST_F(QuickfightTest, TheRadioCallsContactSuccessAndContactAgainOnAFixedClock) {
  Prepare(kSampleOptions);
  ASSERT_TRUE(manager->IsPrepared()) << Log();
  for (int chatter : {0, 1}) {
    manager->calls.clear();
    manager->StartRadioOnly();
    manager->Radio().SetRadioChatter(chatter);
    MissionStatusClass& s = manager->Status();
    ASSERT_GE(s.m_EntryCount, 2);
    s.m_Entries[1].m_GroupId = 777;
    const float dt = 0.25f;  // exact in binary: the times add up without drift
    for (int frame = 1; frame <= 400; ++frame) {
      if (frame == 132) s.m_Entries[0].m_Status = 1;  // at 33 s
      manager->msnUpdate(dt);
    }
    std::vector<std::pair<int, float>> expected =
        chatter ? std::vector<std::pair<int, float>>{{4, 10.0f}, {7, 33.0f}, {4, 43.0f}}
                : std::vector<std::pair<int, float>>{{4, 20.0f}, {7, 33.0f}, {4, 52.75f}};
    const float start = manager->GetStartOffset();
    std::vector<std::pair<int, float>> got;
    for (auto c : manager->calls) got.push_back({c.first, c.second - start});
    EXPECT_EQ(expected, got) << "chatter " << chatter;
    ASSERT_GE(manager->arguments.size(), 1u);
    EXPECT_EQ(777, manager->arguments[0]) << "the contact call is about the player's target flight";
    manager->msnEndMission();
    manager->arguments.clear();
  }
}

}  // namespace

namespace {

// A text area that keeps what the result page writes where.
class KeptTextArea : public TextAreaItemClass {
 public:
  struct Line {
    std::string text;
    int x, y, flags;
  };
  int GetInterface(int, void** out) override { return *out = nullptr, 0; }
  int IsActive() override { return 1; }
  int SetActive(int) override { return 1; }
  int GetVisibleLines() override { return 20; }
  int GetLineHeight() override { return 10; }
  void GetCursor(int* xy) override { xy[0] = xy[1] = 0; }
  void SetCursor(int, int) override {}
  void GetSize(int* w, int* h) override { *w = 600, *h = 400; }
  void Clear() override { lines.clear(); }
  void SetClearBeforeDraw(int) override {}
  int AddColorText(const char* t, int f, uint32_t) override { return AddText(t, f); }
  int AddText(const char* t, int f) override { return AddTextAt(t, 0, 0, f); }
  int AddTextAt(const char* t, int x, int y, int f) override {
    lines.push_back({t ? t : "", x, y, f});
    return 1;
  }
  int CountTextLines(const char*, int) override { return 1; }
  int NewLine() override { return 0; }
  void LoadTextFile(const char*) override {}
  void SetScrollPosition(int) override {}
  const Line* At(int x, int y) const {
    for (const Line& l : lines)
      if (l.x == x && l.y == y) return &l;
    return nullptr;
  }
  std::vector<Line> lines;
};

// The debrief after a sortie scored 500 against a file of 12 scores: the score enters at place
// 13 (index 12) once, however often the debrief opens; the right column shows places 11 to 15;
// the table is written back when the screen closes.
TEST_F(QuickfightTest, TheDebriefEntersTheScoreOnceAndShowsThePageOfItsPlace) {
  std::string file;
  for (int i = 0; i < 12; ++i) file += "Pilot" + std::to_string(i) + "|" + std::to_string(2000 - 100 * i) + "\n";
  missiontest::writeFile(mmg.pilots + "/HighScores.txt", file);
  IniFileClass screen("", 0, 1, 4096);
  screen.SetString("Debrief", "MaxHighScores", "20");
  screen.SetString("Debrief", "HighScoresFile", "HighScores.txt");
  screen.SetString("Debrief", "ShowListSize", "5");
  screen.SetString("Debrief", "ScoresLeftPosition", "30,150");
  screen.SetString("Debrief", "ScoresRightPosition", "330,150");
  screen.SetString("Debrief", "ScorePositionOffset", "80");
  screen.SetString("Debrief", "NamePositionOffset", "100");
  screentest::RecordingMnu mnu;
  KeptTextArea area;
  mnu.ini = &screen;
  mnu.items[{2, MENU_KIND_TEXT_AREA}] = static_cast<TextAreaItemClass*>(&area);
  core.interfaces.ifmRegisterInterface("MNU", static_cast<MNUInterface*>(&mnu), nullptr);
  Prepare(kSampleOptions);
  ASSERT_TRUE(manager->IsPrepared()) << Log();
  manager->StartRadioOnly();
  manager->TakeScoreEntry();
  manager->Status().m_Score = 500;
  // As the start would: one score entry is owed to this mission.
  manager->OweScoreEntry();
  auto* debrief = static_cast<DebriefQuickfightClass*>(manager->GetScreenHandler(MissionControlClass::SCREEN_DEBRIEF));
  ASSERT_TRUE(debrief);
  for (int visit = 0; visit < 2; ++visit) {
    area.lines.clear();
    ASSERT_EQ(1, debrief->InitMenuCode());
    debrief->Update();  // the first frame shows page 6
    EXPECT_EQ(13, debrief->Table().GetCount()) << "visit " << visit;
    EXPECT_EQ(visit ? 0 : 12, debrief->GetNewRank()) << "visit " << visit;
    if (visit == 0) {
      // Left column: places 1 to 5; right column: 11 to 15, the new entry at 13.
      ASSERT_TRUE(area.At(30, 150)) << "place 1";
      EXPECT_EQ("1", area.At(30, 150)->text);
      EXPECT_EQ("11", area.At(330, 150)->text);
      EXPECT_EQ("13", area.At(330, 170)->text);
      EXPECT_EQ("500", area.At(410, 170)->text);
      EXPECT_EQ("15", area.At(330, 190)->text);
    }
    debrief->ExitMenuCode();
    const std::string saved = missiontest::readFile(mmg.pilots + "/HighScores.txt");
    EXPECT_EQ(13, int(std::count(saved.begin(), saved.end(), '\n'))) << "visit " << visit;
    EXPECT_NE(std::string::npos, saved.find("|500\n")) << saved;
  }
  core.interfaces.ifmUnregisterInterface("MNU");
}

// A table that cannot be saved when the player leaves is said once, while the debrief stands;
// the next leave goes, and the old file is whole.
TEST_F(QuickfightTest, AHighScoreSaveThatFailsIsToldOnceBeforeTheDebriefIsLeft) {
  missiontest::writeFile(mmg.pilots + "/HighScores.txt", "Kari|900\n");
  IniFileClass screen("", 0, 1, 4096);
  screen.SetString("Debrief", "MaxHighScores", "20");
  screen.SetString("Debrief", "HighScoresFile", "HighScores.txt");
  screentest::RecordingMnu mnu;
  mnu.ini = &screen;
  mnu.AddControl(5);
  core.interfaces.ifmRegisterInterface("MNU", static_cast<MNUInterface*>(&mnu), nullptr);
  Prepare(kSampleOptions);
  ASSERT_TRUE(manager->IsPrepared()) << Log();
  manager->Status().m_Score = 500;
  manager->OweScoreEntry();
  auto* debrief = static_cast<DebriefQuickfightClass*>(manager->GetScreenHandler(MissionControlClass::SCREEN_DEBRIEF));
  ASSERT_TRUE(debrief);
  ASSERT_EQ(1, debrief->InitMenuCode());
  ASSERT_EQ(2, debrief->Table().GetCount());
  const DeviceEventClass release{3, 1, 0, 0};
  mnu.activated = 5;
  mnu.posts.clear();
  os::osSetWriteFaults(0, ENOSPC);
  EXPECT_EQ(1, debrief->InputEvent(&release));
  EXPECT_TRUE(mnu.posts.empty()) << "the player stays to read why";
  EXPECT_EQ((std::vector<std::string>{"The high scores could not be saved."}), mnu.boxes);
  EXPECT_EQ(1, debrief->InputEvent(&release));
  os::osSetWriteFaults(0, 0);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{3, 5}}), mnu.posts) << "told once, then let go";
  EXPECT_EQ(1u, mnu.boxes.size());
  EXPECT_EQ("Kari|900\n", missiontest::readFile(mmg.pilots + "/HighScores.txt"));
  debrief->ExitMenuCode();
  EXPECT_NE(std::string::npos, missiontest::readFile(mmg.pilots + "/HighScores.txt").find("|500\n"))
      << "the exit tries again";
  core.interfaces.ifmUnregisterInterface("MNU");
}

}  // namespace
