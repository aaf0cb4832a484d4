// The mission event script: its reader on texts of every shape, and its run against a mission
// of test formations.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "RunTestSupport.h"

namespace {

using missiontest::kEnemy;
using missiontest::kFriendly;

// Fixture for the reader tests: one script object per test and no mission behind it. Every text
// goes in with an explicit length, so the reader is never told where to stop by a terminator. A
// test that parses several texts calls Clear on the script between them, so that counts and index
// 0 refer to the newest text.
class ScriptParseTest : public missiontest::MissionTest {
 protected:
  MissionScriptClass& Parse(const std::string& text) {
    script.Parse(text.data(), text.size());
    return script;
  }
  MissionScriptClass script;
};

// One row of the parse table. Kind 0 in either column stands for an entry the reader could not
// use: the event keeps its place in the list and the entry stays in it, so a bad word does not
// lower the event count.
struct ParseCase {
  const char* name;
  const char* text;
  int events;
  int firstTrigger;     // kind of the first event's first condition (-1: no event)
  int firstAction;      // kind of its first action
  // Null means the log is not checked at all, not that the log must be empty.
  const char* logged;   // a debug line that must appear, or null
};

class ScriptParseTable : public ScriptParseTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ScriptParseTable, ReadsEventsAndReportsWhatItSkips) {
  const ParseCase& c = GetParam();
  Parse(c.text);
  // Fatal on a mismatch, because the lines below fetch event 0 and need it to exist.
  ASSERT_EQ(c.events, script.GetEventCount());
  if (c.events > 0) {
    // at() throws on an empty list, so an event without any condition or action fails the test
    // instead of reading past the vector.
    EXPECT_EQ(c.firstTrigger, script.GetEvent(0)->conditions.at(0).kind);
    EXPECT_EQ(c.firstAction, script.GetEvent(0)->actions.at(0).kind);
  }
  if (c.logged) {
    EXPECT_TRUE(Logged(c.logged)) << c.logged;
  }
}

// The rows pin kinds by contrast. VarBeforeIf reads its condition as 1, a variable, while
// KeywordBeatsVariable still gets 2, the kind of MissionTime, although a variable of that name was
// declared. In IfInConditions and LastWithoutThen an IF that never reaches its THEN adds no event,
// so two IFs give a count of 1. The generator at the end turns each row's name into a test name,
// so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScriptParseTable,
    ::testing::Values(
        ParseCase{"OneEvent", "IF MissionTime GT 60 THEN SetMissionStatus 1", 1, 2, 7, nullptr},
        ParseCase{"VarBeforeIf", "VAR x IF x EQ 0 THEN Inc x", 1, 1, 4, nullptr},
        ParseCase{"Commas", "IF,AirMission,1,Damage,GE,50,THEN,SetMissionStatus,2", 1, 6, 7, nullptr},
        ParseCase{"GroundPositionZ", "IF GroundMission 2 PositionZ GT 5 THEN SetMissionStatus 1", 1, 0, 7,
                  "...unknown group trigger (PositionZ)."},
        ParseCase{"LastWithoutThen", "IF MissionTime GT 1 THEN SetMissionStatus 1 IF MissionTime GT 2", 1, 2, 7,
                  "Unmatched IF condition at the end of file!"},
        ParseCase{"IfInConditions", "IF MissionTime GT 1 IF MissionTime GT 2 THEN SetMissionStatus 2", 1, 2, 7,
                  "Unmatched IF condition!"},
        ParseCase{"UnknownBeforeEvents", "Hello IF MissionTime GT 1 THEN SetMissionStatus 1", 1, 2, 7,
                  "Unknown command (Hello)!"},
        ParseCase{"UnknownInEvent", "IF MissionTime GT 1 THEN SetMissionStatus 1 Wave", 1, 2, 7,
                  "Unknown event command (Wave)!"},
        ParseCase{"UnknownTrigger", "IF MissionTime GT 1 Wave THEN SetMissionStatus 1", 1, 2, 7,
                  "Unknown trigger command (Wave)!"},
        ParseCase{"UndeclaredVariable", "IF y GT 1 THEN Inc y", 1, 0, 0, "...undeclared variable (y)."},
        ParseCase{"KeywordBeatsVariable", "VAR MissionTime 5 IF MissionTime GT 1 THEN SetMissionStatus 1", 1, 2, 7,
                  nullptr},
        ParseCase{"Comment", "// IF MissionTime GT 1 THEN SetMissionStatus 1\nIF Random LT 5 THEN AddPlayerScore 10",
                  1, 3, 32, nullptr},
        ParseCase{"MissingOperand", "IF MissionTime GT THEN SetMissionStatus", 1, 0, 0, nullptr},
        ParseCase{"SoundLeavingFolder", "IF MissionTime GT 1 THEN PlayAudio ..\\evil", 1, 2, 0,
                  "...script sound ..\\evil is not a plain name in the missions folder; ignored."},
        ParseCase{"Empty", "", 0, -1, -1, nullptr}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Variables are numbered in order of declaration, so limit is 0 and n is 1; the valueVariable
// checks below rely on that. The AirMission and GroundMission prefixes select a target and are not
// actions themselves, which leaves six actions after THEN.
TEST_F(ScriptParseTest, ConditionsAndActionsKeepTheirOperands) {
  Parse("VAR limit 2.5 VAR n\n"
        "IF AirMission 2 DistanceToPosition 100 -200.5 LT limit OR GroundMission 1 Waypoint GE 3\n"
        "THEN Set n limit AND AirMission 1 SetWaypoint 4 AND PlaySpeech 3 AND PlaySpeech Hello\n"
        "AND GroundMission 2 SendAIMessage 42 AND DisplayMessage Ready");
  ASSERT_EQ(1, script.GetEventCount());
  ASSERT_EQ(2, script.GetVariableCount());
  EXPECT_FLOAT_EQ(2.5f, script.GetVariable(0)->value);
  // The keyword here is the IF on the next line. It must not be swallowed as the value of n, or
  // the event would be lost and the count above would not be 1.
  EXPECT_FLOAT_EQ(0.0f, script.GetVariable(1)->value) << "a VAR followed by a keyword reads 0";
  const MissionEventClass& e = *script.GetEvent(0);
  ASSERT_EQ(2u, e.conditions.size());
  EXPECT_EQ(8, e.conditions[0].kind);
  EXPECT_EQ(1, e.conditions[0].index) << "AirMission 2 is flight 1";
  EXPECT_FLOAT_EQ(100.0f, e.conditions[0].x);
  EXPECT_FLOAT_EQ(-200.5f, e.conditions[0].y);
  EXPECT_EQ(SCRIPT_LT, e.conditions[0].comparison);
  EXPECT_EQ(0, e.conditions[0].valueVariable);
  EXPECT_EQ(0, e.conditions[0].link) << "OR";
  EXPECT_EQ(18, e.conditions[1].kind);
  EXPECT_EQ(1, e.conditions[1].link) << "the last condition links AND";
  ASSERT_EQ(6u, e.actions.size());
  EXPECT_EQ(1, e.actions[0].kind);
  // The source of the assignment is recorded here: limit, variable 0, not the target n.
  EXPECT_EQ(0, e.actions[0].valueVariable);
  EXPECT_EQ(12, e.actions[1].kind);
  // Waypoint numbers are kept as written, unlike flight and radio message numbers, which are
  // stored one lower.
  EXPECT_EQ(4, e.actions[1].intValue);
  EXPECT_EQ(26, e.actions[2].kind);
  EXPECT_EQ(2, e.actions[2].intValue) << "radio message 3 is index 2";
  EXPECT_EQ(0, e.actions[2].namedSound);
  EXPECT_EQ(1, e.actions[3].namedSound);
  // A named sound stores an index into the script's words rather than the text, so it has to be
  // looked up through GetWord.
  EXPECT_STREQ("Hello", script.GetWord(e.actions[3].index));
  EXPECT_EQ(24, e.actions[4].kind);
  EXPECT_EQ(42, e.actions[4].intValue);
  EXPECT_EQ(28, e.actions[5].kind);
}

TEST_F(ScriptParseTest, VarInsideAnEventDeclaresWithoutClosingIt) {
  Parse("IF MissionTime GT 1 THEN SetMissionStatus 1 VAR later 3 AND Inc later");
  ASSERT_EQ(1, script.GetEventCount());
  EXPECT_EQ(2u, script.GetEvent(0)->actions.size());
  // Kind 4 is Inc, as in the VarBeforeIf row. It also shows that later was declared in time, since
  // an undeclared name would leave kind 0.
  EXPECT_EQ(4, script.GetEvent(0)->actions[1].kind);
}

TEST_F(ScriptParseTest, NumbersOutOfRangeOrNotFiniteReadZero) {
  struct Case {
    const char* token;
    float value;
  };
  // The "C" locale's decimal point whatever the process locale says.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because the string setlocale returns may be overwritten by the next call to
  // it.
  std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // 1e999 is too large even for a double, while 1e39 fits a double but not a float, whose limit is
  // about 3.4e38; both must read 0. 12abc keeps its leading digits and reads 12.
  for (Case c : {Case{"1.5", 1.5f}, Case{"-2e3", -2000.0f}, Case{"1e999", 0.0f}, Case{"1e39", 0.0f},
                 Case{"nan", 0.0f}, Case{"inf", 0.0f}, Case{"+7", 7.0f}, Case{"abc", 0.0f}, Case{"12abc", 12.0f}}) {
    script.Clear();
    Parse(std::string("VAR v ") + c.token);
    ASSERT_EQ(1, script.GetVariableCount()) << c.token;
    EXPECT_FLOAT_EQ(c.value, script.GetVariable(0)->value) << c.token;
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_TRUE(Logged("...script number 1e999 is out of range or not finite; it reads 0."));
  script.Clear();
  // The integer path has its own limit and its own message: 99999999999 is above 2147483647, the
  // largest 32-bit int.
  Parse("IF MissionTime GT 1 THEN SetMissionStatus 99999999999");
  EXPECT_EQ(0, script.GetEvent(0)->actions[0].intValue);
  EXPECT_TRUE(Logged("...script number 99999999999 is out of range; it reads 0."));
}

TEST_F(ScriptParseTest, TextEndingInsideATokenStopsAtTheBuffer) {
  // The last token runs to the very end of the buffer, with no terminator after it.
  std::string text = "IF MissionTime GT 1 THEN DisplayMessage Ready";
  // A vector of exactly the text's length, so a read one byte too far leaves the allocation, where
  // a memory checker can see it.
  std::vector<char> exact(text.begin(), text.end());
  script.Parse(exact.data(), exact.size());
  ASSERT_EQ(1, script.GetEventCount());
  // The comparison needs a terminated string, which the buffer does not offer after Ready, so the
  // word cannot simply point into the parsed text.
  EXPECT_STREQ("Ready", script.GetWord(script.GetEvent(0)->actions[0].index));
  script.Clear();
  // The comment marker is the last thing in the text, with no line end to close it. Skipping the
  // comment must stop at the length given, and the event before it must still count.
  std::string comment = "IF MissionTime GT 1 THEN Inc x //";
  script.Parse(comment.data(), comment.size());
  EXPECT_EQ(1, script.GetEventCount());
}

// ---- the run -------------------------------------------------------------------------------------

class ScriptRunTest : public missiontest::RunTest {
 protected:
  // Sets the numbering the scripts use: AirMission 1 is the friendly pair, entry 0; AirMission 2
  // is the three enemy aircraft, entry 1; GroundMission 1 is the group created without members.
  void SetUp() override {
    RunTest::SetUp();
    AddFlight(2, kFriendly);
    AddFlight(3, kEnemy, 1, PositionClass{30000, 20000, 3000});
    AddGroup(0, kEnemy);
  }
  // Reads a variable of the running script by name. The index found is used unchecked, so the name
  // must be one the script declares.
  float Variable(const char* name) {
    auto& s = const_cast<MissionScriptClass&>(manager->Script());
    return s.GetVariable(s.FindVariable(name))->value;
  }
};

// The expected results match A AND (B OR C). The first case, 0 0 1, tells this apart from the
// usual precedence, where (A AND B) OR C would fire.
TEST_F(ScriptRunTest, ChainsWaitOrFireOnceAsTheirLinksSay) {
  struct Case {
    float a, b, c;
    bool fires;
  };
  // A AND B OR C: with A false the event waits even when C holds. One event per case.
  const Case cases[] = {{0, 0, 1, false}, {1, 0, 1, true}, {1, 1, 0, true}, {1, 0, 0, false}};
  std::string text;
  for (int i = 0; i < 4; ++i) {
    std::string n = std::to_string(i);
    // Each case gets its own set of variables, such as a0, b0, c0 and fired0, so four events can
    // run in one mission without affecting each other.
    text += "VAR a" + n + " " + std::to_string(cases[i].a) + " VAR b" + n + " " + std::to_string(cases[i].b) +
            " VAR c" + n + " " + std::to_string(cases[i].c) + " VAR fired" + n + "\n";
    text += "IF a" + n + " EQ 1 AND b" + n + " EQ 1 OR c" + n + " EQ 1 THEN Inc fired" + n + "\n";
  }
  Script(text);
  Begin();
  // Three updates, yet the counters must read exactly 1: an event that fired on each update would
  // read 3.
  Run(3);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(cases[i].fires ? 1.0f : 0.0f, Variable(("fired" + std::to_string(i)).c_str())) << "case " << i;
}

TEST_F(ScriptRunTest, TimeOrRandomFiresAtTheFirstFrameEitherHolds) {
  // Random draws 50, 50, 5: the third frame fires, once.
  Script("VAR fired\nIF MissionTime GE 30 OR Random LT 10 THEN Inc fired");
  Begin();
  missiontest::ScriptedRND rnd({0.5f, 0.5f, 0.05f, 0.05f});
  // A frame is one second here, so the time condition cannot hold before the thirtieth and the
  // first firing must come from the random draw.
  Run(2);
  EXPECT_EQ(0.0f, Variable("fired"));
  Run(1);
  EXPECT_EQ(1.0f, Variable("fired"));
  Run(40);
  EXPECT_EQ(1.0f, Variable("fired")) << "never again, even at 30 s";
}

// Runs in three stages: nothing has fired after the first second, the loss of one aircraft then
// sets off the damage event, and the last run passes 5 s for the timed event.
TEST_F(ScriptRunTest, GroupTriggersAndActionsReachTheirFormations) {
  Script("VAR hit VAR late\n"
         "IF AirMission 2 Damage GE 30 THEN Inc hit AND AirMission 1 SetAirTarget 2\n"
         "IF GroundMission 1 Damage GE 0 THEN Inc hit\n"  // no members at the start: never holds
         "IF AirMission 5 MissionStatus EQ 0 THEN Inc late\n"  // no fifth flight: binds nothing
         "IF MissionTime GE 5 THEN AirMission 1 SetAirTarget -1 AND AirMission 2 SendAIMessage 77\n"
         "  AND AirMission 2 SetInvulnerable 1 AND AirMission 2 SetWaypoint 2 AND GroundMission 1 Activate\n"
         "  AND AirMission 2 SetMissionStatus 1");
  Begin();
  Run(1);
  // Also covers the empty group: if its Damage GE 0 held, hit would already be 1.
  EXPECT_EQ(0.0f, Variable("hit"));
  // One of three enemy aircraft lost: 33 percent.
  world.members[Entry(1).m_MemberIds[0]]->SetActive(0);
  Run(1);
  EXPECT_EQ(1.0f, Variable("hit"));
  // The player's two aircraft take the first two live enemies in order.
  EXPECT_EQ(Entry(1).m_MemberIds[1], Member(0, 0)->orders.lastTarget);
  EXPECT_EQ(Entry(1).m_MemberIds[2], Member(0, 1)->orders.lastTarget);
  // Brings the mission to 8 s, past the timed event's 5 s.
  Run(6);
  EXPECT_EQ(0.0f, Variable("late"));
  const auto& orders = Formation(0)->OrdersGiven();
  // Guards the back() call below, which is undefined on an empty list.
  ASSERT_FALSE(orders.empty());
  EXPECT_EQ(42, orders.back().code) << "SetAirTarget -1 clears the target";
  // Still the last order although more actions on this flight follow it in the script:
  // SetInvulnerable, SetWaypoint and SetMissionStatus add nothing after it to the list.
  EXPECT_EQ(77, Formation(1)->OrdersGiven().back().code);
  EXPECT_EQ(1, Member(1, 1)->invulnerable);
  EXPECT_EQ(0, Member(1, 0)->invulnerable) << "members that are not active are left alone";
  // With an AirMission prefix the status goes to that flight's entry.
  EXPECT_EQ(1, Entry(1).m_Status);
}

// At 2 s the first event asks for 1 s and the clock stays at 2. At 3 s the second asks for 100 and
// the clock jumps there within the same update.
TEST_F(ScriptRunTest, SkipToTimeMovesOnlyForward) {
  Script("IF MissionTime GE 2 THEN SkipToTime 1\nIF MissionTime GE 3 THEN SkipToTime 100");
  Begin();
  Run(2);
  EXPECT_FLOAT_EQ(2.0f, manager->msnGetMissionTime()) << "a time already passed does nothing";
  Run(1);
  EXPECT_FLOAT_EQ(100.0f, manager->msnGetMissionTime());
}

TEST_F(ScriptRunTest, InputReadsOneOnlyInTheUpdateAfterThePress) {
  // InputEvent works both ways here: before THEN it tests the control, after THEN it triggers it.
  // The message text is made of printf conversions on purpose; used as a format, %n would write to
  // memory.
  Script("VAR fires\nIF InputEvent Fire EQ 1 THEN Inc fires AND InputEvent Fire AND DisplayMessage %s%n");
  Begin();
  Run(1);
  EXPECT_EQ(0.0f, Variable("fires"));
  // Pressed between two updates, so the next Run is the first that can see it.
  ctl.Press(0);
  Run(1);
  EXPECT_EQ(1.0f, Variable("fires"));
  ASSERT_EQ(1u, ctl.dispatched.size()) << "the control's first binding is dispatched";
  EXPECT_EQ(57, ctl.dispatched[0].code);
  ASSERT_EQ(1u, msg.lines.size());
  EXPECT_EQ("%s", msg.formats[0]) << "a script word is never a format";
  EXPECT_EQ("%s%n", msg.lines[0]);
}

TEST_F(ScriptRunTest, ScoreAndRatingOfTheScriptSurviveTheResults) {
  Script("IF MissionTime GE 1 THEN AddPlayerScore 250 AND AddPlayerScore 5 AND SetPlayerRating 1");
  Begin();
  // Goes past 1 s so the event has fired before the mission ends and the results are worked out.
  Run(2);
  manager->msnEndMission();
  EXPECT_EQ(1, manager->Status().m_Result) << "the script's rating replaces the evaluator's";
  // Both AddPlayerScore actions count: 250 + 5 = 255.
  EXPECT_EQ(255, manager->Status().m_Score) << "partial: no bonus, the script's score added";
}

}  // namespace
