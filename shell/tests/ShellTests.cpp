// The shell's start and stop against a recording interface manager.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "NullFakes.h"
#include "RecordingDebug.h"
#include "Shell.h"

namespace {

// A MEM that keeps the code of the latest allocation, a count and the released modules. The code
// sits in a fixed array and the count in an int, so memAlloc can note them without calling new,
// which would lead back into memAlloc.
class MallocMemory final : public MEMInterface {
 public:
  // No allocation in here: this is where the test's own new ends up.
  void* memAlloc(size_t size, int, int, const char* code) override {
    snprintf(lastCode, sizeof lastCode, "%s", code ? code : "");
    ++allocations;
    // A request for zero bytes is counted but gets null, which is what shellAlloc(0) is expected
    // to hand on.
    return size ? malloc(size) : nullptr;
  }
  void memFree(void* block) override { free(block); }
  void memReleaseModule(const char* code) override { released.emplace_back(code); }
  void memCompact() override {}
  void memCheckpoint(const char*) override {}
  char lastCode[16] = {};
  int allocations = 0;
  std::vector<std::string> released;
};

class FakeApp final : public NullAPP {
 public:
  int appPumpMessages() override { return 1; }
  int appIsActive() override { return 1; }
  const char* appGetWorkingDirectory() override { return "/tmp"; }
  int appIsWindowed() override { return 1; }
  void appSetForeground(int) override { ++foreground; }
  WindowHandle appGetWindowHandle() override { return reinterpret_cast<WindowHandle>(0x77); }
  uintptr_t appGetInstanceHandle() override { return 0x55; }
  const KeshGuid* appGetApplicationGuid() override { return &guid; }
  KeshGuid guid = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
  int foreground = 0;
};

// Answers every tag it was given and records each get and release in order.
class RecordingIfm final : public IFMInterface {
 public:
  int ifmRegisterInterface(const char*, void*, ModuleHandle) override { return 1; }
  int ifmUnregisterInterface(const char*) override { return 1; }
  // The call is recorded before the lookup, so a tag that is not served still shows in the order.
  // Its out pointer is left as it was.
  int ifmGetInterface(const char* tag, void** out) override {
    calls.push_back(std::string("get ") + tag);
    auto it = served.find(tag);
    if (it == served.end()) return 0;
    *out = it->second;
    return 1;
  }
  // A release of a null pointer is recorded too but answers 0, which is how a second exit can be
  // told from the first.
  int ifmReleaseInterface(const char* tag, void** ptr) override {
    calls.push_back(std::string("release ") + tag);
    if (!*ptr) return 0;
    *ptr = nullptr;
    return 1;
  }
  int ifmRequestModuleRelease(ModuleHandle, ModuleReleaseCallback) override { return 1; }
  std::map<std::string, void*> served;
  std::vector<std::string> calls;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = g_Shell;
    // Clearing the globals makes a test start with no interface held; TearDown puts the saved
    // state back before mem, app and debugImpl are destroyed with the fixture.
    g_Shell = ShellGlobals{};
    // The map stores void*, so an object is converted to its interface type first; the pointer
    // read back is then the interface's own address. The int behind DLL, FMG and RND merely
    // supplies a non-null address.
    ifm.served = {{"DBG", debug}, {"MEM", static_cast<MEMInterface*>(&mem)}, {"APP", static_cast<APPInterface*>(&app)},
                  {"DLL", &dummy}, {"FMG", &dummy}, {"RND", &dummy}};
  }
  void TearDown() override { g_Shell = saved; }

  ShellGlobals saved;
  RecordingIfm ifm;
  MallocMemory mem;
  RecordingDebug debugImpl;
  DBGInterface* debug = &debugImpl;
  FakeApp app;
  int dummy = 0;
};

TEST_F(ShellTest, InitFetchesAndExitReleasesInTheFixedOrder) {
  const char* stamp = shellInit("CPE", &ifm);
  ASSERT_NE(nullptr, stamp);
  EXPECT_STREQ(stamp, shellGetBuildStamp());
  EXPECT_NE(nullptr, shellGetIdentText());
  EXPECT_EQ(0x55u, g_Shell.instance);
  EXPECT_EQ(reinterpret_cast<WindowHandle>(0x77), g_Shell.window);
  EXPECT_EQ(0, memcmp(app.guid.bytes, g_Shell.guid.bytes, 16));
  EXPECT_EQ((std::vector<std::string>{"get DBG", "get MEM", "get APP", "get DLL", "get FMG", "get RND"}),
            ifm.calls);
  EXPECT_STREQ("CPE", mem.lastCode) << "the text copies come from MEM with the module code";

  ifm.calls.clear();
  EXPECT_EQ(1, shellExit("CPE")) << "the result is DBG's release";
  EXPECT_EQ((std::vector<std::string>{"release RND", "release FMG", "release DLL", "release APP", "release MEM",
                                      "release DBG"}),
            ifm.calls);
  EXPECT_EQ(std::vector<std::string>{"CPE"}, mem.released);
  EXPECT_EQ(nullptr, shellGetBuildStamp());
  EXPECT_EQ(0u, g_Shell.instance);
}

TEST_F(ShellTest, ModuleCodeIsCutToSevenAndExitNeedsTheCutCode) {
  shellInit("LONGCODE9", &ifm);
  EXPECT_STREQ("LONGCOD", g_Shell.moduleCode);
  ifm.calls.clear();
  // Exit compares the code as given with the stored one: nine characters against the seven of
  // LONGCOD, so it refuses and MEM stays held.
  EXPECT_EQ(0, shellExit("LONGCODE9"));
  EXPECT_TRUE(ifm.calls.empty()) << "a wrong code releases nothing";
  EXPECT_EQ("Unable to exit application shell LONGCODE9 from DLL LONGCOD!", debugImpl.lines.back());
  EXPECT_NE(nullptr, g_Shell.mem);
  EXPECT_EQ(1, shellExit("LONGCOD"));
  // A second exit finds the code still stored and releases null pointers.
  ifm.calls.clear();
  // The code matches, so six releases are asked for; with null pointers they answer 0, and DBG's 0
  // becomes the result.
  EXPECT_EQ(0, shellExit("LONGCOD"));
  EXPECT_EQ(6u, ifm.calls.size());
}

TEST_F(ShellTest, AllocationFallsBackOnlyForNew) {
  EXPECT_EQ(nullptr, shellAlloc(16)) << "no MEM held: shellAlloc has no fallback";
  int* early = new int(5);  // static objects are built before shellInit
  EXPECT_EQ(5, *early);
  // Freed before shellInit, so the block goes back while there is still no MEM, as when it was
  // allocated.
  delete early;
  shellInit("ALOC", &ifm);
  void* block = shellAlloc(8);
  EXPECT_NE(nullptr, block);
  EXPECT_STREQ("ALOC", mem.lastCode);
  shellFree(block);
  EXPECT_EQ(nullptr, shellAlloc(0));
  int* late = new int(6);
  EXPECT_STREQ("ALOC", mem.lastCode);
  delete late;
  int* none = nullptr;
  delete none;
  shellExit("ALOC");
}

TEST_F(ShellTest, TestedWrappersDoNothingWithoutApp) {
  EXPECT_EQ(0, shellSetForeground(1));
  EXPECT_EQ(0, shellShowCursor(1));
  EXPECT_EQ(0, shellHasAppText());
  shellInit("WRAP", &ifm);
  EXPECT_EQ(1, shellSetForeground(1));
  // A count of one shows that the call before shellInit did not reach APP.
  EXPECT_EQ(1, app.foreground);
  shellExit("WRAP");
}

}  // namespace
