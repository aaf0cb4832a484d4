// The debrief: percents, the statistics and event blocks built from a flight's event log, the
// objective sentence, and the pages headless through Screenframe with a test-derived debrief
// that shows the statistics on page 7 and the events on page 8.
#include <gtest/gtest.h>

#include <map>

#include "Debrief.h"
#include "DebriefEvents.h"
#include "MissionGlobals.h"
#include "MissionWorld.h"
#include "Objectives.h"
#include "PilotRecord.h"
#include "ScreenRunSupport.h"
#include "interfaces/weapons.h"

using namespace screentest;

namespace {

// Python's "%.1f%%" % p below 10 and "%.0f%%" % p above, p = hits * 100 / fired.
TEST(DebriefPercent, OneDecimalBelowTenAndNoneAbove) {
  struct {
    int hits, fired;
    const char* shown;
  } cases[] = {{1, 12, "8.3%"}, {6, 12, "50%"}, {0, 5, "0.0%"}, {12, 12, "100%"}, {119, 1200, "9.9%"},
               {1, 10, "10%"},  {2, 3, "67%"},  {1, 8, "12%"}};
  for (const auto& c : cases) EXPECT_EQ(c.shown, debriefPercent(c.hits, c.fired)) << c.hits << "/" << c.fired;
}

// An objective evaluator of a fixed kind that decides nothing by itself.
class FixedObjective : public FlightObjectiveClass {
 public:
  explicit FixedObjective(int kind) : m_Kind(kind) {}
  void Evaluate() override {}
  void Finalize() override {}
  int GetKind() override { return m_Kind; }

 private:
  int m_Kind;
};

// What each page showed: the page number, its title and the lines written into the area.
struct Shown {
  std::map<int, std::vector<RecordingTextArea::Line>> pages;
  std::vector<int> order;
  std::string objective;
  int statsPilots = -1;
};

// The test's derived debrief: summary on 6, statistics on 7, events on 8, objective on 9.
class TestDebrief : public DebriefClass {
 public:
  TestDebrief(MissionControlClass* owner, Shown* shown) : DebriefClass(owner), m_Shown(shown) {}
  int InitMenuCode() override {
    int result = DebriefClass::InitMenuCode();
    CreateStatsPanel();
    CreateEventPanel();
    return result;
  }
  void Refresh() override {
    if (m_Text) {
      RecordingTextArea recorder(m_Text);
      TextAreaItemClass* real = m_Text;
      m_Text = &recorder;
      char text[2048] = "";
      switch (GetPage()) {
        case 6:
          BuildSummaryText(text, sizeof text, 1);
          m_Text->AddText(text, DSP_ALIGN_LEFT);
          break;
        case 7: ShowStatsPanel(); break;
        case 8: ShowEventPanel(); break;
        case 9:
          BuildObjectiveText(text, sizeof text);
          m_Shown->objective = text;
          m_Text->AddText(text, DSP_ALIGN_LEFT);
          break;
      }
      m_Text = real;
      m_Shown->pages[GetPage()] = recorder.lines;
      m_Shown->order.push_back(GetPage());
      m_Shown->statsPilots = GetStatsPanel() ? int(GetStatsPanel()->pilots.size()) : -1;
    }
    DebriefClass::Refresh();
  }

 private:
  Shown* m_Shown;
};

MissionEventRecord event(int kind, int actor, int object, int weapon, int count) {
  return debriefEvent(kind, actor, object, weapon, count);
}

class DebriefRunTest : public ScreenRunTest {
 protected:
  // The player's pair (ids 101, 102) fought the enemy four (201..204) of which 3 went down.
  void Prepare(TestManager& m) {
    m.SetScreenHandler(MissionControlClass::SCREEN_DEBRIEF, new TestDebrief(&m, &shown));
    m.ResetStatus();
    MissionStatusClass& s = m.Status();
    ASSERT_GE(s.m_EntryCount, 2);
    MissionStatusEntry& own = s.m_Entries[0];
    own.m_StartMembers = own.m_LiveMembers = 2;
    own.m_MemberIds[0] = 101, own.m_MemberIds[1] = 102;
    own.m_TargetIndex = 1;
    own.m_Decided = 1, own.m_Status = 1;
    own.m_Objective = new FixedObjective(2);
    MissionStatusEntry& enemy = s.m_Entries[1];
    enemy.m_StartMembers = 4, enemy.m_LiveMembers = 1;
    for (int i = 0; i < 4; ++i) enemy.m_MemberIds[i] = 201 + i;
    s.m_PlayerMembers[0].m_AirKills = 3;
    s.m_PlayerMembers[1].m_AirKills = 1;
    // Gun 0 and missile 0 share the type id; each has its own entry.
    auto* guns = static_cast<GunroundTypeListClass*>(g_Mission.bulletTypes);
    auto* missiles = static_cast<RocketunitTypeListClass*>(g_Mission.missileTypes);
    GunTypeRecord* gun = nullptr;
    ASSERT_TRUE(guns && guns->GetType(0, &gun) && gun);
    ASSERT_TRUE(missiles && missiles->GetFullName(0));
    gunName = gun->name;
    missileName = missiles->GetFullName(0);
    const MissionEventRecord log[] = {
        event(5, 101, -1, 0, 12),   // a burst of 12
        event(7, 101, 201, 0, 1),   // one round hit
        event(6, 101, 202, 0, 1),   // a missile at the second
        event(8, 101, 202, 0, 1),   // it hit
        event(1, 101, 202, 0, 1),   // and killed: counted by the plain id, the missile's entry
        event(3, 101, -1, 0, 1),    // kinds 3 and 4 never show
        event(4, 102, -1, 0, 1),
        event(5, 201, 102, 0, 30),  // fired upon
        event(1, 101, 301, -1, 1),  // the field's gun, a target area's object, by no weapon counted
    };
    // The gun at Harjuranta Field stands for its target; no flight or group holds its object.
    MissionWorldClass& w = m.World();
    TargetAreaClass* field = w.GetTargetArea(w.FindTargetAreaByName("Harjuranta Field"));
    ASSERT_TRUE(field);
    for (int n = 0; n < field->GetTargetCount(); ++n)
      if (field->GetTarget(n)->m_Type && strEqual(field->GetTarget(n)->m_Type->m_Name, "AAA", 0)) {
        field->GetTarget(n)->m_ObjectId = 301;
        break;
      }
    float t = 0;
    for (const MissionEventRecord& e : log) {
      m.msnSetMissionTime(t += 65);
      m.msnAddEventLogEntry(&e);
    }
  }
  std::string Page(int n) const {
    std::string all;
    auto it = shown.pages.find(n);
    if (it == shown.pages.end()) return "(page not shown)";
    for (const auto& l : it->second) all += "[" + std::to_string(l.x) + "," + std::to_string(l.y) + "] " + l.text + "\n";
    return all;
  }
  const RecordingTextArea::Line* Find(int page, const std::string& text) const {
    auto it = shown.pages.find(page);
    if (it == shown.pages.end()) return nullptr;
    for (const auto& l : it->second)
      if (l.text == text) return &l;
    return nullptr;
  }
  Shown shown;
  std::string gunName, missileName;
};

TEST_F(DebriefRunTest, PagesFollowTheTabsAndShowTheFlightsStatisticsEventsAndObjective) {
  Hooks hooks;
  hooks.prepare = [this](TestManager& m) { Prepare(m); };
  bool givenBack = false;
  hooks.after = [&](TestManager&) { givenBack = TablesGivenBack({"Outcomepage.str", "Stats.str", "Event.str"}); };
  std::string script =
      "@30 mouse 190 452\n@34 click 190 452\n@50 mouse 300 452\n@54 click 300 452\n"
      "@70 mouse 410 452\n@74 click 410 452\n@90 mouse 320 200\n@110 quit\n";
  EXPECT_EQ(1, Run("DebriefScreen", script, hooks)) << Log();
  ASSERT_GE(shown.order.size(), 4u) << Log();
  EXPECT_EQ((std::vector<int>{6, 7, 8, 9}), std::vector<int>(shown.order.begin(), shown.order.begin() + 4))
      << "the first update shows page 6; each tab its own; leaving the tabs keeps page 9";
  EXPECT_EQ(4u, shown.order.size()) << "the pointer off the tabs changed no page";
  EXPECT_EQ(2, shown.statsPilots);
  EXPECT_TRUE(givenBack) << "the three tables are unloaded as often as they were loaded";

  // Statistics: the gun line first, then the missile; numbers right-aligned at their columns.
  const RecordingTextArea::Line* gun = Find(7, gunName);
  const RecordingTextArea::Line* missile = Find(7, missileName);
  ASSERT_TRUE(gun && missile) << gunName << " / " << missileName << "\n" << Page(7);
  EXPECT_EQ(110, gun->x);
  EXPECT_LT(gun->y, missile->y);
  auto at = [&](const std::string& text, int x, int y) {
    auto it = shown.pages.find(7);
    for (const auto& l : it->second)
      if (l.text == text && l.x == x && l.y == y) return (l.flags & DSP_ALIGN_RIGHT) != 0;
    return false;
  };
  EXPECT_TRUE(at("12", 330, gun->y)) << Page(7);
  EXPECT_TRUE(at("1", 400, gun->y)) << Page(7);
  EXPECT_TRUE(at("8.3%", 480, gun->y)) << Page(7);
  EXPECT_TRUE(at("0", 560, gun->y)) << "a kill counts into the plain id's entry\n" << Page(7);
  EXPECT_TRUE(at("100%", 480, missile->y)) << Page(7);
  EXPECT_TRUE(at("1", 560, missile->y)) << Page(7);
  EXPECT_TRUE(Find(7, "No weapons used")) << "the wingman fired nothing\n" << Page(7);
  EXPECT_TRUE(Find(7, "HIT %")) << Page(7);

  // Events: the flight's own five and the burst fired at it; times from the 10:30 start.
  std::string events = Page(8);
  EXPECT_TRUE(Find(8, "10:31:05")) << events;
  EXPECT_TRUE(Find(8, "unknown fired 12 rounds of " + gunName)) << events;
  EXPECT_TRUE(Find(8, "unknown launched " + missileName + " at Tiira light fighter")) << events;
  EXPECT_TRUE(Find(8, "unknown destroyed Tiira light fighter") || Find(8, "unknown destroyed unknown")) << events;
  EXPECT_TRUE(Find(8, "10:38:40")) << "the burst at the wingman, the eighth event\n" << events;
  EXPECT_FALSE(Find(8, "10:36:30")) << "kind 3 shows no line\n" << events;
  EXPECT_FALSE(Find(8, "10:37:35")) << "kind 4 shows no line\n" << events;
  EXPECT_TRUE(Find(8, "unknown destroyed Anti-aircraft gun")) << "the target behind the object\n" << events;

  // A sweep that shot down 3 of the target flight, its members 4 air kills: one more kill.
  EXPECT_EQ("3 aircraft of the target flight were destroyed. The flight scored one air kill.", shown.objective);
  EXPECT_FALSE(Page(6).empty());
}

}  // namespace

namespace {

// A short silent PCM file, enough for the sound manager to stream.
void writeSilentWav(const std::string& path) {
  std::string w = "RIFF";
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w += char(v >> (8 * i));
  };
  auto u16 = [&](uint16_t v) { w += char(v), w += char(v >> 8); };
  const uint32_t frames = 2205;
  u32(36 + frames * 2);
  w += "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(22050), u32(44100), u16(2), u16(16);
  w += "data";
  u32(frames * 2);
  w.append(frames * 2, '\0');
  missiontest::writeFile(path, w);
}

// The debrief's music and the player's summary sentence by his fate, the rating, a promotion
// and a medal, with the sample nation given three tunes and a pilot record of a lieutenant.
TEST_F(DebriefRunTest, TheMusicAndThePilotsSentenceFollowHisFateTheRatingAndHisAwards) {
  InsertBefore(OwnControlFolder() + "/Nations.ini", "MedalTextFile=BlueMedals.STR",
               "DebriefSuccessMusic=" + m_Dir + "/Won.wav\r\nDebriefFailMusic=" + m_Dir +
                   "/Lost.wav\r\nDebriefKilledMusic=" + m_Dir + "/Killed.wav\r\n");
  for (const char* tune : {"Won", "Lost", "Killed"}) writeSilentWav(m_Dir + "/" + tune + ".wav");
  missiontest::writeFile(mmg.pilots + "/Pilots.ini", "[CurrentPilot]\nPilotID=7\n[Pilot001]\nPilotID=7\nFilename=aaro\n");
  mmg.pilotList = mmg.pilots + "/Pilots.ini";

  struct Case {
    int state, result, promoted, medals;
    const char* tune;
    std::string sentence;
  } cases[] = {
      {0, 2, 1, 1, "Won", "Aaro Virtanen is promoted to Captain and awarded the Air Cross."},
      {0, 2, 1, 0, "Won", "Aaro Virtanen is promoted to Captain."},
      {0, 1, 0, 1, "Lost", "Lt Virtanen is awarded the Air Cross."},
      {4, 0, 0, 1, "Killed", "Lt Virtanen was killed in action. Lt Virtanen is awarded the Air Cross posthumously."},
      {1, 3, 0, 0, "Won", "Lt Virtanen was wounded."},
      {2, 3, 0, 0, "Lost", "Lt Virtanen bailed out and was rescued."},
      {0, 0, 0, 0, "Lost", "No remarks."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    shown = Shown{};
    const std::string trace = m_Dir + "/sound.txt";
    setenv("KESH_SND_TRACE", trace.c_str(), 1);
    Hooks hooks;
    hooks.prepare = [&](TestManager& m) {
      PilotRecordClass record;
      strCopy(record.m_FirstName, "Aaro", sizeof record.m_FirstName);
      strCopy(record.m_LastName, "Virtanen", sizeof record.m_LastName);
      strCopy(record.m_Service, "BLUE", sizeof record.m_Service);
      record.m_Rank = 1;
      ASSERT_EQ(1, pltSaveRecord(&record));
      m.SetScreenHandler(MissionControlClass::SCREEN_DEBRIEF, new TestDebrief(&m, &shown));
      m.ResetStatus();
      MissionStatusClass& s = m.Status();
      s.m_Result = static_cast<int16_t>(c.result);
      s.m_Promoted = c.promoted;
      s.m_Medals = c.medals;
      s.m_PlayerMembers[m.Data().m_PlayerPosition].m_State = c.state;
      m.SetMedalText("Air Cross");
    };
    Run("DebriefScreen", "@30 quit\n", hooks);
    unsetenv("KESH_SND_TRACE");
    ASSERT_TRUE(shown.pages.count(6)) << Log();
    std::string said;
    for (const auto& l : shown.pages[6]) said += l.text;
    EXPECT_EQ(c.sentence, said);
    const std::string played = missiontest::readFile(trace);
    EXPECT_NE(std::string::npos, played.find("stream " + m_Dir + "/" + c.tune + ".wav 1")) << played;
    for (const char* other : {"Won", "Lost", "Killed"})
      if (std::string(other) != c.tune) {
        EXPECT_EQ(std::string::npos, played.find(std::string("/") + other + ".wav")) << played;
      }
  }
}

}  // namespace
