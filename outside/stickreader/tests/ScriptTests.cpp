// The scripted input file: the parser's errors, and scripts driving the input
// manager's callbacks and queries as a real device would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "DebugCapture.h"
#include "EventRecorder.h"
#include "InputManager.h"
#include "InputScript.h"
#include "Os.h"
#include "Shell.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

using namespace stickreader;

namespace {

// One refused script and the exact error text the parser must give for it.
struct ErrorCase {
  const char* script;
  const char* error;
};

// Line numbers count blank and comment lines, as the first two rows show. A line may carry one
// call time and one millisecond time in either order; "@3 @5ms" gets past the times and fails only
// for its missing command. Keys with a modifier prefix are refused because a script presses the
// modifier as a key of its own. Ranges use the record's numbers, not those of the names: joysticks
// are devices 2..17, axes 0..5 and mouse buttons 0..4.
const ErrorCase kErrors[] = {
    {"@1 key KEY_A down\n\n@2 key KEY_NOPE down\n", "line 3: unknown input name \"KEY_NOPE\""},
    {"# comment\nkey KEY_A down\n", "line 2: expected @<frame> or @<ms>ms before the command, found \"key\""},
    {"@x key KEY_A down\n", "line 1: bad time \"@x\""},
    {"@-1 key KEY_A down\n", "line 1: bad time \"@-1\""},
    {"@5\n", "line 1: no command after the time"},
    {"@1 press KEY_A\n", "line 1: unknown command \"press\""},
    {"@1 key KEY_A\n", "line 1: expected \"key <name> down|up\""},
    {"@1 key KEY_A sideways\n", "line 1: expected down or up, found \"sideways\""},
    {"@1 key SHIFT+KEY_A down\n", "line 1: \"SHIFT+KEY_A\" is not a plain key or button (modifiers are keys of their own)"},
    {"@1 tap JOY1_AXIS1\n", "line 1: \"JOY1_AXIS1\" is not a plain key or button (modifiers are keys of their own)"},
    {"@1 axis 2 0 12000\n", "line 1: axis value \"12000\" outside -10000..10000"},
    {"@1 axis 1 0 100\n", "line 1: joystick device \"1\" outside 2..17"},
    {"@1 axis 2 6 100\n", "line 1: axis \"6\" outside 0..5"},
    {"@1 hat 2 0 NORTH\n", "line 1: unknown hat direction \"NORTH\""},
    {"@1 mouse 10\n", "line 1: expected \"mouse <x> <y>\""},
    {"@1 mouse 10 y\n", "line 1: bad mouse position \"10 y\""},
    {"@1 wheel 0\n", "line 1: wheel notches \"0\" not in -1000..1000 or 0"},
    {"@1 button 5 down\n", "line 1: mouse button \"5\" outside 0..4"},
    {"@1 quit now\r\n", "line 1: expected \"quit\""},
    {"@1 @2 quit\n", "line 1: a second call time \"@2\""},
    {"@1ms @4 @2ms quit\n", "line 1: a second millisecond time \"@2ms\""},
    {"@3 @5ms\n", "line 1: no command after the time"},
    {"@1 quit\nafter flush now\n", "line 2: expected \"after flush\" or \"after file <path>\""},
    {"after\n", "line 1: expected \"after flush\" or \"after file <path>\""},
    {"after file\n", "line 1: expected \"after flush\" or \"after file <path>\""},
};

// The first row has a good line before the bad one, so the empty action list shows that lines
// already read are thrown away again.
TEST(StickreaderScriptParse, ABadLineNamesItsNumberAndReason) {
  for (const ErrorCase& c : kErrors) {
    InputScriptClass script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.script, strlen(c.script), &error)) << c.script;
    EXPECT_EQ(c.error, error);
    EXPECT_TRUE(script.GetActions().empty()) << "a refused script keeps nothing";
  }
}

TEST(StickreaderScriptParse, CommentsBlankLinesAndCrLfAreFine) {
  const char* text = "# start\r\n\r\n   \r\n@1 key KEY_A down\r\n@2ms tap MOUSE_BUTTON2\r\n@3 quit";
  InputScriptClass script;
  std::string error;
  ASSERT_TRUE(script.Parse(text, strlen(text), &error)) << error;
  ASSERT_EQ(4u, script.GetActions().size());  // a tap is two
  EXPECT_EQ(4, script.GetActions()[0].line);
  EXPECT_TRUE(script.GetActions()[1].byMs);
  EXPECT_FALSE(script.GetActions()[1].byFrame);
  EXPECT_EQ(2u, script.GetActions()[1].ms);
  EXPECT_EQ(1, script.GetActions()[2].follows);
}

// The input manager with the core services in-process, so its reports reach a
// capture; the clock is ours.
uint32_t g_NowMs = 0;
// The script's milliseconds come from here, so time moves only when a test changes g_NowMs.
uint32_t TestClock() { return g_NowMs; }

// Loads a script into the input manager as text and plays it by calling inpUpdate. Each update is
// one call, the unit of "@n", while "@n ms" times are measured on the test clock. Update answers
// just the records of its own call, written "callback:{type, device, code, flags}", so a test
// reads as a list of calls and what each one delivered.
class StickreaderScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("KESH_INPUT_SCRIPT");
    // The core comes first, since the manager's reports go to its debug service. The clock is
    // replaced before Initialize, so the manager never works with the real time.
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
    g_NowMs = 1000;
    os::osSetTimeSource(&TestClock);
    RecordedEvents().clear();
    input.Initialize();
    input.inpSetEventCallback(&RecordFirst);
  }
  void TearDown() override {
    // The manager shuts down while the core services it reports to are still running.
    input.Shutdown();
    os::osSetTimeSource(nullptr);
    coreShutdown(core);
  }
  // "test.txt" is only the label used in reports; no such file is opened.
  void Load(const char* text) { ASSERT_EQ(1, input.LoadScriptText(text, "test.txt")); }
  // Runs one update and answers the events it delivered.
  std::string Update() {
    // Cleared before the update, so events from earlier calls do not show up in the answer.
    RecordedEvents().clear();
    input.inpUpdate();
    return DescribeRecorded();
  }

  CoreServices core;
  DebugCapture capture;
  InputManagerClass input;
};

// The third call holds both the release of Space and the press of keypad Enter, delivered in the
// order of the lines. The tap's release then falls in call 4 without a line of its own.
TEST_F(StickreaderScriptTest, AScriptedKeyPressReachesTheCallbackAsItsScanCode) {
  Load("@2 key KEY_SPACE down\n@3 key KEY_SPACE up\n@3 tap KEY_PAD_ENTER\n");
  EXPECT_EQ("", Update());
  EXPECT_EQ("1:{1, 0, 57, 1} ", Update());
  DeviceEventClass space{1, 0, 57, 1};
  EXPECT_TRUE(input.inpIsInputDown(&space));
  EXPECT_EQ("1:{1, 0, 57, 0} 1:{1, 0, 156, 1} ", Update());
  EXPECT_EQ("1:{1, 0, 156, 0} ", Update()) << "a tap lets go in the next update";
  EXPECT_EQ("", Update());
}

// Moving from 8000 to 8400 is too small a step to be reported, yet the query must answer the new
// position. Callers that need exact values have to ask and not wait for events. Device 3 already
// exists before its first line acts, while device 4, which the script does not mention, is not
// valid.
TEST_F(StickreaderScriptTest, AScriptedAxisMoveReadsBackThroughTheJoystickQuery) {
  Load("@1 axis 2 0 8000\n@2 axis 2 0 8400\n@3 axis 3 5 -10000\n");
  DeviceEventClass x{4, 2, 0, 0}, rz{4, 3, 5, 0}, fourth{4, 4, 0, 0};
  EXPECT_TRUE(input.inpIsInputValid(&x)) << "the scripted joysticks exist from the start";
  EXPECT_TRUE(input.inpIsInputValid(&rz));
  EXPECT_FALSE(input.inpIsInputValid(&fourth)) << "only the devices the script uses";
  EXPECT_EQ("1:{4, 2, 0, 0} ", Update());
  EXPECT_EQ(8000, input.inpGetJoystickAxis(2, 0));
  EXPECT_EQ(8000, input.inpIsInputDown(&x)) << "an axis answers its position";
  EXPECT_EQ("", Update()) << "a move of 400 is no event";
  EXPECT_EQ(8400, input.inpGetJoystickAxis(2, 0));
  EXPECT_EQ("1:{4, 3, 5, 0} ", Update());
  EXPECT_EQ(-10000, input.inpGetJoystickAxis(3, 5));
  char name[64];
  ASSERT_EQ(1, input.inpGetDeviceName(&rz, name, sizeof name));
  EXPECT_STREQ("Scripted joystick 2", name);
}

// JOY1_BUTTON3 is device 2, code 2. The hat is pushed to direction 2, up and right, which also
// answers the queries for 1 (up) and 3 (right), but not for 5 (down). A plain 0 in the script
// centers the hat.
TEST_F(StickreaderScriptTest, JoystickButtonsAndHatsFromAScript) {
  Load("@1 key JOY1_BUTTON3 down\n@1 hat 2 1 UPRIGHT\n@2 hat 2 1 0\n");
  EXPECT_EQ("1:{5, 2, 2, 1} 1:{6, 2, 1, 2} ", Update());
  DeviceEventClass up{6, 2, 1, 1}, right{6, 2, 1, 3}, down{6, 2, 1, 5}, upright{6, 2, 1, 2};
  EXPECT_TRUE(input.inpIsInputDown(&up)) << "a cardinal direction holds on its diagonals";
  EXPECT_TRUE(input.inpIsInputDown(&right));
  EXPECT_TRUE(input.inpIsInputDown(&upright));
  EXPECT_FALSE(input.inpIsInputDown(&down));
  EXPECT_EQ("1:{6, 2, 1, 0} ", Update());
  EXPECT_FALSE(input.inpIsInputDown(&up));
}

// The range is set before the script plays, because its mouse positions are in the current range:
// (900, -4) ends up as (799, 0). Motion is reported last in an update, so the wheel records come
// first although the mouse line stands above the wheel line. Two notches back make two records and
// an axis total of -20.
TEST_F(StickreaderScriptTest, MouseClicksAndTheWheelInTheCurrentRange) {
  KeshRect pixels{0, 0, 799, 599};
  input.inpSetMouseRange(&pixels);
  Load("@1 click 120 80\n@3 mouse 900 -4\n@3 wheel -2\n");
  EXPECT_EQ("1:{3, 1, 0, 1} 1:{2, 1, 0, 0} 1:{2, 1, 1, 0} ", Update());
  int x = 0, y = 0;
  input.inpGetMousePosition(&x, &y);
  EXPECT_EQ(120, x);
  EXPECT_EQ(80, y);
  EXPECT_TRUE(input.inpIsMouseButtonDown(0));
  EXPECT_EQ("1:{3, 1, 0, 0} ", Update());
  EXPECT_EQ("1:{2, 1, 2, 1} 1:{2, 1, 2, 1} 1:{2, 1, 0, 0} 1:{2, 1, 1, 0} ", Update());
  EXPECT_EQ(799, input.inpGetMouseAxis(0)) << "clamped to the range";
  EXPECT_EQ(0, input.inpGetMouseAxis(1));
  EXPECT_EQ(-20, input.inpGetMouseAxis(2));
}

// Time counts from the first update at 5000, not from the load at 1000; otherwise 100 ms would
// have passed at once. At 5099 only 99 ms are over, so KEY_B acts on the second call although its
// line stands below the one still waiting: a waiting line does not hold up the others in its part.
TEST_F(StickreaderScriptTest, MillisecondLinesWaitForTheClockFromTheFirstUpdate) {
  Load("@100ms key KEY_A down\n@2 key KEY_B down\n");
  g_NowMs = 5000;  // the first update starts the script's clock
  EXPECT_EQ("", Update());
  g_NowMs = 5099;
  EXPECT_EQ("1:{1, 0, 48, 1} ", Update());
  g_NowMs = 5100;
  EXPECT_EQ("1:{1, 0, 30, 1} ", Update());
}

// A phase of the program whose length the script cannot know (a flight loading) ends with a flush
// of pending input: the lines after "after flush" count from the call after it.
TEST_F(StickreaderScriptTest, LinesAfterAFlushCountFromTheFirstCallAfterIt) {
  // A part begins at the first call after a flush, provided that every line of the part before has
  // acted. Both counts start again there: the second part's first call is call 5 overall, so "@1"
  // acts in it, and "@100ms" is measured from that moment.
  Load("@2 tap KEY_A\n"
       "after flush\n"
       "@1 key KEY_B down\n"
       "@100ms key KEY_C down\n"
       "@3 @50ms key KEY_D down\n"
       "after flush\n"
       "@1 key KEY_E down\n");
  input.inpFlush();  // before the first call: the script's start anyway
  EXPECT_EQ("", Update());
  input.inpFlush();  // KEY_A has not acted yet: still the first phase
  EXPECT_EQ("1:{1, 0, 30, 1} ", Update());
  // Only flushes separate parts. The jump of 5000 ms does not, but it does show in the report
  // below, which gives the time since the first update.
  g_NowMs += 5000;
  EXPECT_EQ("1:{1, 0, 30, 0} ", Update()) << "a long wait is no phase; the tap lets go";
  EXPECT_EQ("", Update());
  input.inpFlush();
  input.inpFlush();  // two flushes before one call are one mark
  EXPECT_EQ("1:{1, 0, 48, 1} ", Update()) << "@1 of the second phase";
  EXPECT_TRUE(capture.Contains("Input script test.txt: after flush 1, from call 5 at 5000 ms"));
  // 60 ms into the part. KEY_D needs both of its times, the third call and 50 ms, so it waits one
  // call more; KEY_C needs 100 ms and comes after another 40.
  g_NowMs += 60;
  EXPECT_EQ("", Update()) << "50 ms have passed, but this is only the second call";
  input.inpFlush();  // KEY_C and KEY_D still wait: no third phase yet
  EXPECT_EQ("1:{1, 0, 32, 1} ", Update());
  g_NowMs += 40;
  EXPECT_EQ("1:{1, 0, 46, 1} ", Update()) << "100 ms since the phase began";
  // KEY_C and KEY_D have acted by now, but the flush made while they were waiting was not
  // remembered, so KEY_E still needs a new one.
  EXPECT_EQ("", Update()) << "the flush while lines waited marks nothing";
  input.inpFlush();
  EXPECT_EQ("1:{1, 0, 18, 1} ", Update());
  EXPECT_TRUE(input.IsScripted());
}

// Another program's progress: a part after "after file" begins at the first call that sees the
// file, once the lines above have acted; a flush does not begin it.
TEST_F(StickreaderScriptTest, LinesAfterAFileCountFromTheFirstCallThatSeesIt) {
  // The process id keeps runs at the same time from sharing the file. It is removed first, because
  // one left over would start the part too early.
  std::string file = testing::TempDir() + "stickreader-after-file-" + std::to_string(getpid());
  std::remove(file.c_str());
  Load(("@2 key KEY_A down\nafter file " + file + "\n@2 key KEY_B down\n").c_str());
  EXPECT_EQ("", Update());
  // The temporary stream creates the file and closes it at the end of the statement. The file
  // stays empty: being there is enough.
  std::ofstream(file) << "";
  EXPECT_EQ("1:{1, 0, 30, 1} ", Update()) << "KEY_A acts first: the file's part waits for it";
  // The file was already seen during call 2, but KEY_A acted only in that call, so the new part
  // starts at call 3 and its "@2" is call 4.
  EXPECT_EQ("", Update()) << "@1 of the file's part";
  EXPECT_EQ("1:{1, 0, 48, 1} ", Update());
  std::remove(file.c_str());
}

// KEY_A has acted, so this flush would have begun an "after flush" part. Here the part waits
// through any number of calls until the file appears, and the next call is then its first.
TEST_F(StickreaderScriptTest, AFlushDoesNotBeginAPartThatWaitsForAFile) {
  std::string file = testing::TempDir() + "stickreader-after-file-flush-" + std::to_string(getpid());
  std::remove(file.c_str());
  Load(("@1 key KEY_A down\nafter file " + file + "\n@1 key KEY_B down\n").c_str());
  EXPECT_EQ("1:{1, 0, 30, 1} ", Update());
  input.inpFlush();
  for (int i = 0; i < 5; ++i) EXPECT_EQ("", Update()) << "no file, no part: a flush begins nothing";
  std::ofstream(file) << "";
  EXPECT_EQ("1:{1, 0, 48, 1} ", Update());
  std::remove(file.c_str());
}

// The axis line is wrong, so KEY_A of the good first line must not play in either update. The
// reason goes to the debug output and to stderr with "; the run ends" added, while
// inpGetStartFailure answers it without that ending.
TEST_F(StickreaderScriptTest, ARefusedScriptIsReportedAndGivesNoInput) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, input.LoadScriptText("@1 key KEY_A down\n@2 axis 2 0 99999\n", "bad.txt"));
  std::string err = testing::internal::GetCapturedStderr();
  const char* message =
      "Input script bad.txt refused, line 2: axis value \"99999\" outside -10000..10000; the run ends";
  EXPECT_TRUE(capture.Contains(message));
  EXPECT_NE(std::string::npos, err.find(message)) << err;
  EXPECT_FALSE(input.IsScripted());
  EXPECT_EQ("", Update());
  EXPECT_EQ("", Update());
  char reason[256];
  EXPECT_STREQ("Input script bad.txt refused, line 2: axis value \"99999\" outside -10000..10000",
               input.inpGetStartFailure(reason, sizeof reason))
      << "the host reads why, and ends the run non-zero";
}

TEST_F(StickreaderScriptTest, TheEnvironmentNamesTheScript) {
  std::string path = testTempPath("stickreader_env_script.txt");
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_TRUE(f);
  fputs("@1 key KEY_Q down\n", f);
  fclose(f);
  // The fixture has already initialized the manager without a script, and the variable is read
  // only in Initialize, so the manager has to be shut down and started again. Unsetting the
  // variable right afterwards does not affect the loaded script.
  input.Shutdown();
  setenv("KESH_INPUT_SCRIPT", path.c_str(), 1);
  input.Initialize();
  unsetenv("KESH_INPUT_SCRIPT");
  input.inpSetEventCallback(&RecordFirst);
  EXPECT_TRUE(input.IsScripted());
  EXPECT_EQ("1:{1, 0, 16, 1} ", Update());
  remove(path.c_str());

  input.Shutdown();
  setenv("KESH_INPUT_SCRIPT", "/nonexistent/script.txt", 1);
  testing::internal::CaptureStderr();
  input.Initialize();
  // The text is not needed, but the call ends the capture; gtest allows only one stderr capture at
  // a time.
  testing::internal::GetCapturedStderr();
  unsetenv("KESH_INPUT_SCRIPT");
  EXPECT_FALSE(input.IsScripted());
  EXPECT_TRUE(capture.Contains("Input script /nonexistent/script.txt refused: the file cannot be read; the run ends"));
  char reason[256];
  EXPECT_STREQ("Input script /nonexistent/script.txt refused: the file cannot be read",
               input.inpGetStartFailure(reason, sizeof reason));
  // Shutdown clears the stored reason. TearDown calls Shutdown once more, so a second call in a
  // row has to be harmless.
  input.Shutdown();
  EXPECT_STREQ("", input.inpGetStartFailure(reason, sizeof reason)) << "a module loaded again starts as new";
}

}  // namespace
