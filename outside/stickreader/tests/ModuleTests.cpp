// The real Stickreader module, loaded by name through the DLL manager with the
// core services in-process; and force feedback without a device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "EventRecorder.h"
#include "ForceFeedback.h"
#include "InputManager.h"
#include "Os.h"
#include "Shell.h"
#include "TestTemp.h"
#include "core/CoreServices.h"
#include "interfaces/ffb.h"
#include "interfaces/inp.h"

namespace {

// Answers the path even when the file could not be opened; the test then fails later, where the
// file is read. The caller removes the file.
std::string WriteTemp(const char* name, const char* text) {
  std::string path = testTempPath(name);
  FILE* f = fopen(path.c_str(), "w");
  if (f) {
    fputs(text, f);
    fclose(f);
  }
  return path;
}

// Runs the module as the host would: the core services start in-process, dllLoadLibrary brings in
// the module, whose InitDLL registers INP and FFB, and the tests fetch both interfaces by tag.
// References are released before the library is freed. The capture sees what the module prints, so
// it is attached before any load.
class StickreaderModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With this variable set, force feedback counts as available without a device, which would
    // break the checks for an absent one.
    unsetenv("KESH_FFB_VIRTUAL");
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    RecordedEvents().clear();
  }
  void TearDown() override {
    // Done here and not in the tests, so it also happens when a failed ASSERT leaves a test early;
    // the next module load would otherwise pick up the script.
    unsetenv("KESH_INPUT_SCRIPT");
    coreShutdown(core);
  }
  template <class T>
  T* Get(const char* tag) {
    return coreGet<T>(core, tag);
  }
  template <class T>
  void Release(const char* tag, T** p) {
    coreRelease(core, tag, p);
  }

  CoreServices core;
  DebugCapture capture;
};

// The script uses two commands in the first update. Escape (code 1) goes down and axis 1 of device
// 2 moves; the second update only brings the tap's release.
TEST_F(StickreaderModuleTest, LoadsByNameRegistersInpAndFfbAndPlaysTheScript) {
  std::string script = WriteTemp("stickreader_module_script.txt", "@1 tap KEY_ESCAPE\n@1 axis 2 1 -4000\n");
  // Must come before the load, because InitDLL initializes the input manager and the script is
  // read there.
  setenv("KESH_INPUT_SCRIPT", script.c_str(), 1);
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Stickreader.dll"));
  INPInterface* inp = Get<INPInterface>("INP");
  FFBInterface* ffb = Get<FFBInterface>("FFB");
  ASSERT_TRUE(inp && ffb);
  EXPECT_TRUE(capture.Contains("Stickreader DLL Initialized..."));

  inp->inpSetEventCallback(&RecordFirst);
  inp->inpUpdate();
  inp->inpUpdate();
  EXPECT_EQ("1:{1, 0, 1, 1} 1:{4, 2, 1, 0} 1:{1, 0, 1, 0} ", DescribeRecorded());
  EXPECT_EQ(-4000, inp->inpGetJoystickAxis(2, 1));
  DeviceEventClass e{};
  // Names count from 1 and records from 0, with joysticks starting at device 2: JOY1_AXIS2 is
  // device 2, code 1, the axis the script moved. It is valid without hardware because the script
  // provides that joystick.
  ASSERT_EQ(1, inp->inpParseInputName("JOY1_AXIS2", &e));
  EXPECT_EQ(1, inp->inpIsInputValid(&e));

  EXPECT_EQ(0, ffb->ffbIsAvailable()) << "no haptic device headless";
  // Without a device the calls may still be made: creating an effect answers -1, and starting id 0
  // leaves nothing playing.
  ffb->ffbSetDevice(&e);
  ffb->ffbInitialize("nonexistent.ini");
  EXPECT_EQ(-1, ffb->ffbCreateEffect("GunFire"));
  ffb->ffbStartEffect(0);
  EXPECT_EQ(0, ffb->ffbIsEffectPlaying(0));
  ffb->ffbShutdown();

  // The callback is taken away and both references are given back before the library is freed. A
  // reference count of -1 afterwards means the tag is no longer registered.
  inp->inpSetEventCallback(nullptr);
  Release("INP", &inp);
  Release("FFB", &ffb);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Stickreader.dll"));
  EXPECT_EQ(-1, core.interfaces.GetReferenceCount("INP")) << "ExitDLL unregistered its tags";
  EXPECT_EQ(-1, core.interfaces.GetReferenceCount("FFB"));
  // The library is asked for as .dll but mapped as .so.
  EXPECT_FALSE(os::osIsModuleMapped("Stickreader.so"));
  remove(script.c_str());
}

// Nobody is at the keyboard of a scripted run: a script that cannot play ends it.
TEST_F(StickreaderModuleTest, ABadScriptIsRefusedAndEndsTheRun) {
  // The first script line is good and the second names nothing. One bad line refuses the whole
  // script, so KEY_A must not arrive either; two updates cover both of the script's calls.
  std::string script = WriteTemp("stickreader_bad_script.txt", "@1 key KEY_A down\n@2 key JOY1_TRIGGER down\n");
  setenv("KESH_INPUT_SCRIPT", script.c_str(), 1);
  // Sets the baseline: the 0 answered after the load can then only come from the refused script.
  ASSERT_EQ(1, core.app.appPumpMessages()) << "nothing asked the run to end yet";
  testing::internal::CaptureStderr();
  // A refused script does not make the load fail. The module stays usable, and the end of the run
  // is requested through the application instead.
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Stickreader.dll"));
  std::string err = testing::internal::GetCapturedStderr();
  std::string message =
      "Input script " + script + " refused, line 2: unknown input name \"JOY1_TRIGGER\"; the run ends";
  EXPECT_TRUE(capture.Contains(message));
  EXPECT_NE(std::string::npos, err.find(message)) << err;
  EXPECT_EQ(0, core.app.appPumpMessages()) << "the application was asked to end";
  INPInterface* inp = Get<INPInterface>("INP");
  ASSERT_TRUE(inp);
  inp->inpSetEventCallback(&RecordFirst);
  inp->inpUpdate();
  inp->inpUpdate();
  EXPECT_EQ("", DescribeRecorded()) << "no input from a refused script";
  inp->inpSetEventCallback(nullptr);
  Release("INP", &inp);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Stickreader.dll"));
  remove(script.c_str());
}

// Force feedback in-process with KESH_FFB_VIRTUAL: the effect file, ids and
// their end at ffbShutdown.
uint32_t g_NowMs = 0;
// Replaces the system time source, so that effect durations run out exactly when a test moves
// g_NowMs.
uint32_t TestClock() { return g_NowMs; }

// The file holds sections 01, 02 and 04. Reading stops at the missing 03, so two definitions exist
// and NeverRead gets no id. Ids follow the order of creation, and names match in any case.
TEST_F(StickreaderModuleTest, VirtualForceFeedbackReadsTheEffectFile) {
  std::string file = WriteTemp("stickreader_effects.ini",
                               "[Effect01]\r\nName=GunFire\r\nType=SINE\r\nMagnitude=6000\r\nPeriod=50\r\n"
                               "Duration=200\r\n[Effect02]\r\nName=StallBuffet\r\nType=RUMBLE\r\n"
                               "[Effect04]\r\nName=NeverRead\r\n");
  stickreader::InputManagerClass input;
  stickreader::ForceFeedbackClass plain(&input);
  // Initialized while the variable is unset, so it stays unavailable and gives no ids although the
  // effect file exists.
  plain.Initialize();
  EXPECT_EQ(0, plain.ffbIsAvailable());
  plain.ffbInitialize(file.c_str());
  EXPECT_EQ(-1, plain.ffbCreateEffect("GunFire")) << "unavailable: no ids";
  plain.Shutdown();

  setenv("KESH_FFB_VIRTUAL", "1", 1);
  // The time source is global to the process, so it is handed back at the end of the test.
  os::osSetTimeSource(&TestClock);
  g_NowMs = 100;
  stickreader::ForceFeedbackClass ffb(&input);
  ffb.Initialize();
  EXPECT_EQ(1, ffb.ffbIsAvailable());
  ffb.ffbSetDevice(nullptr);
  ffb.ffbInitialize(file.c_str());
  EXPECT_EQ(2, ffb.GetDefinitionCount()) << "the sections end at the first missing number";
  int gun = ffb.ffbCreateEffect("gunfire");
  int buffet = ffb.ffbCreateEffect("StallBuffet");
  EXPECT_EQ(0, gun);
  EXPECT_EQ(1, buffet);
  EXPECT_EQ(-1, ffb.ffbCreateEffect("NeverRead"));
  ffb.ffbStartEffect(gun);
  ffb.ffbStartEffect(buffet);
  // The gain is limited to 100: the request for 150 on id 0 is logged as "gain 0 = 100".
  ffb.ffbSetEffectGain(gun, 150);
  EXPECT_TRUE(capture.Contains("FFB: gain 0 = 100"));
  EXPECT_EQ(1, ffb.ffbIsEffectPlaying(gun));
  // Started at 100 with a duration of 200, the effect is already over at 300, not one millisecond
  // later. StallBuffet gives no Duration and so has 0.
  g_NowMs = 300;
  EXPECT_EQ(0, ffb.ffbIsEffectPlaying(gun)) << "its 200 ms are over";
  EXPECT_EQ(1, ffb.ffbIsEffectPlaying(buffet)) << "duration 0 plays until stopped";
  ffb.ffbStopEffect(buffet);
  EXPECT_EQ(0, ffb.ffbIsEffectPlaying(buffet));
  ffb.ffbStartEffect(buffet);
  ffb.ffbShutdown();
  EXPECT_EQ(0, ffb.ffbIsEffectPlaying(buffet)) << "ids end at ffbShutdown";
  // Calls with an id from before ffbShutdown must be tolerated and do nothing.
  ffb.ffbStartEffect(buffet);
  ffb.ffbSetEffectGain(buffet, 50);
  ffb.ffbStopAllEffects();
  EXPECT_EQ(-1, ffb.ffbCreateEffect("GunFire")) << "the definitions went with it";
  ffb.Shutdown();
  os::osSetTimeSource(nullptr);
  unsetenv("KESH_FFB_VIRTUAL");
  remove(file.c_str());
}

}  // namespace
