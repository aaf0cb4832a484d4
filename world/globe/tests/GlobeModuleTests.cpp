// The real Globe module, loaded through the real DLL manager, with recording stand-ins for
// the modules it calls.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "PositionClass.h"
#include "Position2Class.h"
#include "TestTemp.h"
#include "core/CoreServices.h"
#include "interfaces/wld.h"

namespace {

// Runs the Globe module against recording peers. SetUp writes a script of fixed answers, names the
// script and a trace file in the environment, starts the core and loads the peers, and only then
// does the test load Globe.dll. The test checks what WLD answers and, through Traced, a call that
// reached a peer.
class GlobeModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testTempPath("kesh-globe-XXXXXX");
    // mkdtemp replaces the X's in the string's own buffer, so m_Dir is copied from it only
    // afterwards.
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    m_Dir = pattern;
    m_Trace = m_Dir + "/trace.txt";
    const std::string script = m_Dir + "/script.txt";
    std::ofstream(script, std::ios::binary) << "TER terGetSizeX = 200000.0\n"
                                               "TER terGetSizeY = 200000.0\n"
                                               "TER terIntersectSegment = 1\n"
                                               "ENV envIsLineOfSightClear = 0\n"
                                               "MSN msnFindTargetHitOnSegment = -1\n";
    setenv("KESH_RECORD_TRACE", m_Trace.c_str(), 1);
    setenv("KESH_RECORD_SCRIPT", script.c_str(), 1);
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    core.dll.dllSetDirectory(KESH_RECORDING_DIR);
    for (const char* m : {"Skyworks.dll", "Landscape.dll", "Entityhub.dll", "Opsdesk.dll", "Audiodriver.dll",
                          "Sparkworks.dll"})
      ASSERT_EQ(1, core.dll.dllLoadLibrary(m)) << m;
    // The peers came from the recording directory; from here on Globe.dll is looked up in the
    // system one.
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  }
  void TearDown() override {
    // The core goes down before the directory that holds its trace is removed.
    coreShutdown(core);
    unsetenv("KESH_RECORD_TRACE");
    unsetenv("KESH_RECORD_SCRIPT");
    std::filesystem::remove_all(m_Dir);
  }
  // Reads the trace afresh at each call and matches whole lines, brackets included; a file that
  // can't be opened answers false.
  bool Traced(const std::string& line) const {
    std::ifstream in(m_Trace, std::ios::binary);
    for (std::string l; std::getline(in, l);)
      if (l == line) return true;
    return false;
  }

  CoreServices core;
  DebugCapture capture;
  std::string m_Dir, m_Trace;
};

TEST_F(GlobeModuleTest, RegistersWldAndAnswersThroughItsPeers) {
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Globe.dll"));
  EXPECT_TRUE(capture.Contains("Globe DLL Initialized...\n"));
  WLDInterface* wld = coreGet<WLDInterface>(core, "WLD");
  ASSERT_NE(nullptr, wld);

  wld->wldSetWorldBounds(10000.0f, 15000.0f, 20.0f);
  EXPECT_TRUE(Traced("TER terGetSizeX()"));
  Position2Class outside{5000.0, 100000.0};
  EXPECT_EQ(0, wld->wldIsInsideBounds2D(&outside));

  PositionClass a{1000.0, 1000.0, 3000.0}, b{5000.0, 1000.0, 9000.0};
  // The 7 is a marker: the line of sight query leaves kind alone, while the segment check sets it
  // to 0 even when it finds no hit.
  CollisionResult out{7, 8, {0.0, 0.0, 0.0}};
  EXPECT_EQ(0, wld->wldGetLineOfSight(&a, &b, 1, &out));
  EXPECT_EQ(7, out.kind);
  EXPECT_EQ(0, wld->wldCheckSegmentCollision(&a, &b, &out, -1));
  EXPECT_EQ(0, out.kind);

  // The interface is given back before its library is freed, after which WLD can no longer be
  // found.
  coreRelease(core, "WLD", &wld);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Globe.dll"));
  EXPECT_TRUE(capture.Contains("Globe DLL Deinitialized...\n"));
  EXPECT_EQ(nullptr, coreGet<WLDInterface>(core, "WLD"));
}

}  // namespace
