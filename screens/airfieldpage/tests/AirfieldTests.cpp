// The base screen on a recording menu with a fixed clock: the three lines, the typing pace
// (TypeRate 0 types a character a frame), the sounds (eight keys load seven, a draw per
// letter or digit), input before the end moves on at once, and the campaign status.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AirfieldPage.h"
#include "IniFile.h"
#include "ManagerTestSupport.h"
#include "MissionControl.h"
#include "RecordingMnu.h"
#include "TestLists.h"
#include "interfaces/clk.h"
#include "interfaces/cpe.h"
#include "interfaces/menuitems.h"

using namespace missiontest;

namespace {

// A clock that does not run: each Update sees the same frame length, which a test sets through the
// frame field. The page reads clkGetFrameMs alone, so the other answers do not matter.
class FixedCLK : public CLKInterface {
 public:
  void clkReset() override {}
  void clkSetStep(int) override {}
  int clkGetElapsedMs() override { return 0; }
  float clkGetElapsedSeconds() override { return 0; }
  void clkTick() override {}
  int clkGetFrameMs() override { return frame; }
  float clkGetFrameSeconds() override { return frame / 1000.0f; }
  float clkGetFrameRate() override { return 0; }
  void clkWaitSinceTick(int) override {}
  void clkSetFixedStep(int, int) override {}
  int frame = 10;
};

// Stands in for the sound system and hands out handles 1, 2, 3 and so on in loading order, so a
// played handle tells which file was picked.
class SoundLog : public NullSND {
 public:
  int sndLoadSound(int* handle, const char* name, int) override {
    loaded.emplace_back(name);
    // Sets the handle and returns the same positive number; the page needs both to be non-negative
    // to count the sound as loaded.
    return *handle = int(loaded.size());
  }
  int sndPlaySound(int*, int sound, int) override {
    played.push_back(sound);
    return 1;
  }
  void sndUnloadSound(int* handle) override {
    ++unloaded;
    *handle = -1;
  }
  std::vector<std::string> loaded;
  std::vector<int> played;
  int unloaded = 0;
};

// Knows one area, number 7. The flag selects the parent's name (1) or the place itself (0), and
// any other area gives "?", so a wrong area number shows up in the line.
class PlaceMSN : public MissionControlClass {
 public:
  void msnGetTargetAreaDisplayName(int area, char* b, int n, int flag) override {
    strCopy(b, area == 7 ? (flag ? "Harjuranta" : "Harjuranta Field") : "?", n);
  }
  void msnGetTargetAreaLocationName(int, char* b, int n) override { strCopy(b, "Lakeside", n); }
  void msnGetTheaterName(char* b, int n) override { strCopy(b, "Northern Theatre", n); }
};

// Formats dates and times in one fixed layout and ignores the style argument, so the expected
// lines do not depend on the language or on text files.
class DateTXT : public NullTXT {
 public:
  void txtFormatDate(const DateClass* d, char* b, int n, int) override {
    snprintf(b, size_t(n), "%04d-%02d-%02d", d->m_Year, d->m_Month, d->m_Day);
  }
  void txtFormatTime(const TimeClass* t, char* b, int n, int) override {
    snprintf(b, size_t(n), "%02d%02d", t->m_Hour, t->m_Minute);
  }
  int txtCopyText(const char*, const char* define, char* b, int n) override {
    strCopy(b, std::string(define) == "TXT_MENU_HOURS" ? "hours" : "near", n);
    return 1;
  }
};

// A text area that records instead of drawing. Clear empties the list, so texts holds what the
// last rebuild wrote and not the whole history. Blank lines are not recorded, which lets a test
// compare the text lines alone.
class AreaLog : public TextAreaItemClass {
 public:
  int GetInterface(int, void**) override { return 0; }
  int IsActive() override { return 1; }
  int SetActive(int f) override { return f; }
  int GetVisibleLines() override { return 10; }
  int GetLineHeight() override { return 10; }
  void GetCursor(int* xy) override { xy[0] = xy[1] = 0; }
  void SetCursor(int, int) override {}
  void GetSize(int* w, int* h) override { *w = *h = 100; }
  void Clear() override { texts.clear(); }
  void SetClearBeforeDraw(int f) override { clears.push_back(f); }
  int AddColorText(const char* t, int f, uint32_t) override { return AddText(t, f); }
  int AddText(const char* t, int) override {
    texts.emplace_back(t);
    return 1;
  }
  int AddTextAt(const char* t, int, int, int f) override { return AddText(t, f); }
  int CountTextLines(const char*, int) override { return 1; }
  int NewLine() override { return 0; }
  void LoadTextFile(const char*) override {}
  void SetScrollPosition(int) override {}
  // The line being typed, since Rebuild adds it after the finished ones.
  std::string Last() const { return texts.empty() ? "" : texts.back(); }
  std::vector<std::string> texts;
  std::vector<int> clears;
};

// A campaign with nothing but a status. It hands out a pointer to its own public member, so a test
// can change the picture or text between two entries to the screen.
class FakeCPE : public CPEInterface {
 public:
  int cpeBuildCampaignList() override { return 0; }
  void cpeListCampaigns(StringBufferClass*) override {}
  int cpeHasCampaign(const char*) override { return 0; }
  int cpeSelectCampaign(const char*) override { return 0; }
  int cpeGetServiceCount() override { return 0; }
  int cpeListServices(StringBufferClass*) override { return 0; }
  int cpeGetUnitCount(int) override { return 0; }
  int cpeListUnits(int, StringBufferClass*) override { return 0; }
  int cpeGetUnitInfo(int, int, CampaignHeader*) override { return 0; }
  void cpeGetUnitDescriptionFile(int, int, char*, int) override {}
  void cmpStartNewCamapign(const CampaignHeader*) override {}
  const char* cpeSetSaveFileName(const char* n) override { return n; }
  int cpeLoadCampaign(const char*) override { return 0; }
  int cpeSaveCampaign(const char*) override { return 0; }
  int cpeReadSaveHeader(const char*, CampaignHeader*) override { return 0; }
  int cmpCreateNextMission() override { return 0; }
  int cmpGetCampaignResult(int32_t**) override { return 0; }
  int cmpUpdateCampaign() override { return 0; }
  CampaignStatus** cpeGetCampaignStatus(CampaignStatus** out) override {
    *out = &status;
    return out;
  }
  CampaignStatus status{};
};

// Records each background and reports success, so the page does not try the picture a second time
// from the current directory.
class BackgroundMnu : public BoxMnu {
 public:
  int mnuSetBackgroundImage(const char* f) override {
    backgrounds.emplace_back(f);
    return 1;
  }
  std::vector<std::string> backgrounds;
};

// Puts the recorders in place of the shared interfaces and prepares a mission with one flight from
// area 7 on 9 May 1972 at 06:30. Each test then writes its own screen definition before creating
// the page.
class AirfieldTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // These tags are freed before the recorders are registered under the same names.
    for (const char* tag : {"TXT", "SND"}) core.interfaces.ifmUnregisterInterface(tag);
    Register("TXT", static_cast<TXTInterface*>(&dates));
    Register("SND", static_cast<SNDInterface*>(&sounds));
    core.interfaces.ifmUnregisterInterface("CLK");
    Register("CLK", static_cast<CLKInterface*>(&clk));
    Register("MNU", static_cast<MNUInterface*>(&mnu));
    // The page looks its items up by number and kind: 1 is the typed text, 2 the campaign's
    // situation.
    mnu.items[{1, MENU_KIND_TEXT_AREA}] = &page;
    mnu.items[{2, MENU_KIND_TEXT_AREA}] = &situation;
    msn = std::make_unique<PlaceMSN>();
    msn->msnInit();
    Register("MSN", static_cast<MSNInterface*>(msn.get()));
    MissionDataClass& d = msn->Data();
    d.m_Header.m_StartDate.m_Year = 1972, d.m_Header.m_StartDate.m_Month = 5, d.m_Header.m_StartDate.m_Day = 9;
    d.m_Header.m_StartTime.m_Hour = 6, d.m_Header.m_StartTime.m_Minute = 30;
    auto* flight = new AircraftMissionClass();
    flight->m_HomeArea = 7;
    flight->m_TargetArea = -1;
    d.m_Flights.Append(flight);
    // Index 0 is the flight just appended; its home area is the one PlaceMSN has names for.
    d.m_PlayerFlight = 0;
  }
  void TearDown() override {
    // The interfaces are withdrawn before the mission object is destroyed, so that the MSN tag
    // does not outlive what it points to.
    for (const char* tag : {"MNU", "MSN", "CPE"}) core.interfaces.ifmUnregisterInterface(tag);
    msn->msnExit();
    msn.reset();
    ManagerTest::TearDown();
  }
  // Writes the text to a file and has the menu serve it as the screen's definition. Call it before
  // InitMenuCode, which reads the values there. The menu holds a plain pointer, so the fixture
  // keeps the object alive.
  void Definition(const std::string& text) {
    writeFile(dir.File("Base.ini"), text);
    ini = std::make_unique<IniFileClass>(dir.File("Base.ini").c_str(), 0, 0, 0);
    mnu.ini = ini.get();
  }
  // Updates until the page is done and returns the number of calls it took. The limit keeps a page
  // that never finishes from hanging the test.
  int Frames(AirfieldPageClass& s, int limit) {
    int n = 0;
    while (!s.Done() && n < limit) {
      s.Update();
      ++n;
    }
    return n;
  }
  FixedCLK clk;
  SoundLog sounds;
  DateTXT dates;
  BackgroundMnu mnu;
  AreaLog page, situation;
  std::unique_ptr<PlaceMSN> msn;
  std::unique_ptr<IniFileClass> ini;
};

TEST_F(AirfieldTest, TheThreeLinesTypeOutAtTheirRateAndTheScreenMovesOnOnce) {
  // Timer stands in [Navigation], which also exercises the fallback from [Typewriter]. Delay is
  // absent and counts as 0, so typing starts on the first frame.
  Definition("[Typewriter]\r\nTypeRate=0\r\n[Navigation]\r\nTimer=0\r\nNextScreen=Hangar\r\n");
  AirfieldPageClass s;
  ASSERT_EQ(1, s.InitMenuCode());
  EXPECT_EQ("1972-05-09: 0630 hours", s.Line(0));
  EXPECT_EQ("Harjuranta, near Harjuranta Field", s.Line(1));
  EXPECT_EQ("Lakeside, Northern Theatre", s.Line(2));
  // 22 + 33 + 26 = 81 characters, so the page is expected to finish on update 82.
  const int total = int(s.Line(0).size() + s.Line(1).size() + s.Line(2).size());
  s.Update();
  EXPECT_EQ("1", page.Last()) << "a character a frame at rate 0";
  int frames = 1 + Frames(s, 1000);
  EXPECT_EQ(total + 1, frames) << "a frame per character, then one to move on";
  // Each line appears once: a rebuild replaces the text instead of adding to it.
  EXPECT_EQ((std::vector<std::string>{s.Line(0), s.Line(1), s.Line(2)}), page.texts);
  EXPECT_TRUE(sounds.played.empty()) << "no sounds listed";
  EXPECT_EQ("Hangar", mnu.destination);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{3, -1}}), mnu.posts);
  // Input after the end must not post a second time.
  DeviceEventClass key{1, 0, 28, 1};
  s.InputEvent(&key);
  EXPECT_EQ(1u, mnu.posts.size()) << "moves on once";
  s.ExitMenuCode();
}

TEST_F(AirfieldTest, EightSoundKeysLoadSevenNegativeValuesAreZeroAndInputMovesOnAtOnce) {
  std::string keys;
  for (int i = 1; i <= 8; ++i) keys += "Sound00" + std::to_string(i) + "=type" + std::to_string(i) + ".wav\r\n";
  Definition("[Typewriter]\r\nTypeRate=25\r\nDelay=-40\r\n" + keys + "[Navigation]\r\nNextScreen=Hangar\r\n");
  // Scripts the shared random sequence only to prove that it stays unused; its draw count is
  // checked below.
  ScriptedRND rnd({0.99f, 0.0f, 0.5f});
  AirfieldPageClass s;
  ASSERT_EQ(1, s.InitMenuCode());
  EXPECT_EQ(7, s.SoundCount());
  EXPECT_EQ(7u, sounds.loaded.size());
  EXPECT_EQ(25, s.TypeRate());
  clk.frame = 10;
  // The characters appear on the third and sixth updates, when the accumulated time passes 25 ms.
  for (int i = 0; i < 6; ++i) s.Update();  // 60 ms: two characters past 25 ms each
  EXPECT_EQ(2, s.Shown());
  // "19" typed, the next is a digit: two clicks, each one of the seven, picked from the page's
  // own sequence: the typing's pace moves nothing a mission draws after it.
  ASSERT_EQ(2u, sounds.played.size());
  for (int played : sounds.played) EXPECT_TRUE(played >= 1 && played <= 7) << played;
  EXPECT_EQ(0, rnd.draws) << "the shared random numbers untouched";
  mnu.posts.clear();
  // Arrives with two characters of the first line shown, so the remaining text and the timer are
  // skipped.
  DeviceEventClass click{3, 1, 0, 0};
  s.InputEvent(&click);
  EXPECT_TRUE(s.Done());
  EXPECT_EQ((std::vector<std::pair<int, int>>{{3, -1}}), mnu.posts);
  s.ExitMenuCode();
  EXPECT_EQ(7, sounds.unloaded);
}

// Covers the campaign branch: picture, situation text and the longer delay, and then a second
// entry with a picture path that must be refused.
TEST_F(AirfieldTest, TheCampaignsSituationWaitsForItsDelayAndItsPictureComesFromItsFolder) {
  FakeCPE cpe;
  std::filesystem::create_directories(dir.File("Campaign"));
  // The content does not matter: the page checks that the file exists and the recording menu does
  // not decode it.
  writeFile(dir.File("Campaign/Dawn.bmp"), "BM");
  cpe.status.folder = nullptr;
  std::string folder = dir.File("Campaign");
  cpe.status.folder = folder.c_str();
  strCopy(cpe.status.screenPicture, "Dawn.bmp", sizeof cpe.status.screenPicture);
  strCopy(cpe.status.situationText, "The front holds.", sizeof cpe.status.situationText);
  Register("CPE", static_cast<CPEInterface*>(&cpe));
  // Both delays are given so that a mix-up shows: with Delay=5 the first character would already
  // appear on the first 10 ms frame.
  Definition("[Typewriter]\r\nTypeRate=0\r\nDelay=5\r\nScreenDelay=100\r\n[Navigation]\r\nTimer=50\r\n");
  AirfieldPageClass s;
  ASSERT_EQ(1, s.InitMenuCode());
  EXPECT_EQ((std::vector<std::string>{"Dawn.bmp"}), mnu.backgrounds);
  EXPECT_EQ((std::vector<std::string>{"The front holds."}), situation.texts);
  clk.frame = 10;
  for (int i = 0; i < 10; ++i) s.Update();  // 100 ms: not past the screen delay
  EXPECT_EQ(0, s.Shown());
  // The eleventh frame brings the total to 110 ms, past the 100 ms delay.
  s.Update();
  EXPECT_EQ(1, s.Shown());
  // Outside the campaign folder: not shown.
  strCopy(cpe.status.screenPicture, "../Dawn.bmp", sizeof cpe.status.screenPicture);
  // Leaves and enters the same object again. The new picture is picked up because the status is
  // read afresh on each entry.
  s.ExitMenuCode();
  mnu.backgrounds.clear();
  ASSERT_EQ(1, s.InitMenuCode());
  EXPECT_TRUE(mnu.backgrounds.empty());
  s.ExitMenuCode();
}

}  // namespace
