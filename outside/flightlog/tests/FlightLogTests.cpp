// The flight log against a small object manager of the test's own, and the real Flightlog
// module loaded by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "FlightLog.h"
#include "NullFakes.h"
#include "Os.h"
#include "PositionClass.h"
#include "Shell.h"
#include "TestTemp.h"
#include "VectorClass.h"
#include "core/CoreServices.h"
#include "interfaces/obj.h"

namespace {

// The log reads position, velocity and angles only, so the other methods do nothing. Most values
// differ from each other, so swapped columns would show in the expected line.
class FakeMotion final : public ObjectMotionClass {
 public:
  int GetInterface(int kind, void** out) override { return 0; }
  void GetPosition(PositionClass* out) override { *out = position; }
  void GetVelocity(VectorClass* out) override { *out = velocity; }
  void GetOrientation(MatrixClass*) override {}
  void GetForward(VectorClass*) override {}
  void GetAngles(VectorClass* out) override { *out = angles; }
  void SetPosition(const PositionClass*) override {}
  void SetVelocity(const VectorClass*) override {}
  void SetOrientation(const MatrixClass*) override {}
  void SetAngles(const VectorClass*) override {}
  PositionClass position{1000, 2000, 300};
  VectorClass velocity{100, 0, -2};
  VectorClass angles{0.05f, 1.5f, -0.25f};
};

// Only the player's id and its motion interface matter to the log.
class FakeObjectManager final : public NullOBJ {
 public:
  const char* objGetDataDirectory() override { return ""; }
  int objGetGroupID(const char*) override { return -1; }
  int objGetClassID(const char*) override { return -1; }
  void** objGetTypeList(int, void** out) override { return out; }
  int objCreateObject(int, int, void*) override { return -1; }
  int objCreateObjectUngrouped(int, void*) override { return -1; }
  // Answers for the current player id and the motion kind alone; any other request gets null and
  // 0.
  int objGetObjectInterface(int id, int kind, void** out) override {
    *out = id == player && kind == OBJECT_KIND_MOTION ? static_cast<ObjectMotionClass*>(&motion) : nullptr;
    return *out != nullptr;
  }
  int objEnumerateObjects(int, int, ObjectEnumerationRecord*) override { return -1; }
  int objGetPlayerObjectID() override { return player; }
  void objSetPlayerObjectID(int id) override { player = id; }
  int objGetEventControlId(const char*) override { return -1; }
  int objGetStateControlId(const char*) override { return -1; }
  int player = 7;
  FakeMotion motion;
};

// getline drops the newline, and a file that does not open gives an empty list. The header counts
// as a line in the sizes the tests expect.
std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class FlightLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument, 0, keeps a video driver that the environment already names.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string pattern = testTempPath("kesh-exp-XXXXXX");
    // mkdtemp replaces the X letters in place, so it needs the string's own writable buffer.
    dir = mkdtemp(pattern.data());
    file = dir + "/log.csv";
    setenv("KESH_EXP_FILE", file.c_str(), 1);
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    ASSERT_EQ(1, core.interfaces.ifmRegisterInterface("OBJ", static_cast<OBJInterface*>(&obj), nullptr));
  }
  // The log goes first, because its Shutdown closes the file and releases OBJ through the shell,
  // which must still be up. The directory is removed once nothing holds the file open.
  void TearDown() override {
    log.Shutdown();
    core.interfaces.ifmUnregisterInterface("OBJ");
    coreShutdown(core);
    unsetenv("KESH_EXP_FILE");
    std::filesystem::remove_all(dir);
  }
  CoreServices core;
  DebugCapture capture;
  FakeObjectManager obj;
  FlightLogClass log;
  std::string dir, file;
};

// The first line comes at 0.04 s because the first mark is 0. The next mark is then 0.1, reached
// at 0.12; floor(1.2) + 1 = 2 puts the following one at 0.2. Five frames of 0.04f add up to
// slightly less than 0.2, so that line depends on the allowance in expUpdate.
TEST_F(FlightLogTest, WritesALineEveryTenthOfASecondWhileActive) {
  log.expUpdate(0.04f);  // not active yet
  log.expSetReportingActive(1);
  for (int frame = 0; frame < 10; ++frame) {
    log.expUpdate(0.04f);
    // Moved after the update, so update n sees x = 1000 + 4 * (n - 1): the third, at 0.12 s, logs
    // 1008.
    obj.motion.position.x += 4;
  }
  log.expSetReportingActive(0);
  log.expUpdate(0.5f);  // after the end: nothing
  auto lines = readLines(file);
  // The header, the line at 0.04 s and one for each of the four marks.
  ASSERT_EQ(6u, lines.size());
  EXPECT_EQ("time,object,x,y,z,vx,vy,vz,pitch,heading,roll", lines[0]);
  EXPECT_EQ("0.040,7,1000.000,2000.000,300.000,100.000,0.000,-2.000,0.05000,1.50000,-0.25000", lines[1]);
  // Frames of 40 ms reach the marks 0.1, 0.2, 0.3 and 0.4 at 0.12, 0.20, 0.32 and 0.40 s.
  const char* times[] = {"0.120,7,1008.000", "0.200,7,1016.000", "0.320,7,1028.000", "0.400,7,1036.000"};
  // rfind from position 0 can match only at the start, so this compares the prefix and leaves the
  // other columns alone.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(0u, lines[size_t(k) + 2].rfind(times[k], 0)) << lines[size_t(k) + 2];
  EXPECT_EQ(0, core.interfaces.GetReferenceCount("OBJ")) << "OBJ is let go at the end";
}

// The first flight's line at 0.05 s must be gone, since Start creates the file again. What remains
// is the header and the lines at 0.01, 0.76 and 0.80 s.
TEST_F(FlightLogTest, EachFlightStartsANewFileAndLongFramesGiveOneLine) {
  log.expSetReportingActive(1);
  log.expUpdate(0.05f);
  log.expSetReportingActive(0);
  log.expSetReportingActive(1);
  log.expSetReportingActive(1);  // a second start changes nothing
  log.expUpdate(0.01f);
  log.expUpdate(0.75f);  // one line, not seven
  log.expUpdate(0.04f);  // 0.80: the next mark
  log.expUpdate(-1.0f);  // a bad frame time counts as none
  // The log tests the id before it asks for the motion interface, so time runs on to 1.0 s but no
  // line is added.
  obj.player = -1;
  log.expUpdate(0.2f);  // no player object: no line
  log.expSetReportingActive(0);
  auto lines = readLines(file);
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ(0u, lines[1].rfind("0.010,7,", 0));
  EXPECT_EQ(0u, lines[2].rfind("0.760,7,", 0));
  EXPECT_EQ(0u, lines[3].rfind("0.800,7,", 0));
}

// The parent directory does not exist, so creating the file fails. The update and the stop that
// follow must cope with a handle of -1.
TEST_F(FlightLogTest, AFileThatCannotBeMadeIsNamed) {
  std::string bad = dir + "/missing/log.csv";
  setenv("KESH_EXP_FILE", bad.c_str(), 1);
  log.expSetReportingActive(1);
  log.expUpdate(0.1f);
  log.expSetReportingActive(0);
  EXPECT_TRUE(capture.Contains("...Flightlog: unable to create flight log " + bad + "!"));
}

TEST_F(FlightLogTest, TheDefaultFileIsInTheWorkingDirectory) {
  // SetUp has set the switch; LogPath looks it up on each call, so removing it now is enough to
  // get the default name.
  unsetenv("KESH_EXP_FILE");
  std::string path = FlightLogClass::LogPath();
  EXPECT_EQ(std::string(shellGetWorkingDirectory()) + "\\flightlog.csv", path);
}

TEST(FlightlogModuleTest, LoadsByNameRegistersExpAndRunsHeadless) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string pattern = testTempPath("kesh-exp-XXXXXX");
  std::string dir = mkdtemp(pattern.data());
  setenv("KESH_EXP_FILE", (dir + "/log.csv").c_str(), 1);
  CoreServices core;
  DebugCapture capture;
  capture.Attach(core.debug);
  ASSERT_EQ(1, coreInit(core));
  core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Flightlog.dll"));
  auto* exp = coreGet<EXPInterface>(core, "EXP");
  ASSERT_NE(nullptr, exp);
  // No object manager in this run: the log has its header and nothing else.
  exp->expSetReportingActive(1);
  exp->expUpdate(0.2f);
  exp->expSetReportingActive(0);
  EXPECT_TRUE(capture.Contains("...Flightlog: no object manager; the log stays empty."));
  // Start creates the file and writes the header even without OBJ; WriteLine then returns early on
  // the null m_Obj.
  EXPECT_EQ(1u, readLines(dir + "/log.csv").size());
  // The reference is given back before the library is freed, as the object behind it lives in that
  // library.
  coreRelease(core, "EXP", &exp);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Flightlog.dll"));
  // Freeing must really unmap the library, which is looked for here under its .so name.
  EXPECT_FALSE(os::osIsModuleMapped("Flightlog.so"));
  coreShutdown(core);
  unsetenv("KESH_EXP_FILE");
  std::filesystem::remove_all(dir);
}

}  // namespace
