// The DLL manager against real modules built from the shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "DebugCapture.h"
#include "TestModuleInterface.h"
#include "Shell.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace {

// Records the module code of every MEM allocation, in front of the host's heap.
class RecordingMemory final : public MEMInterface {
 public:
  // The inner heap is borrowed, not owned, and must outlive the recorder.
  explicit RecordingMemory(MEMInterface* inner) : m_Inner(inner) {}
  void* memAlloc(size_t size, int a, int b, const char* code) override {
    // A null code is kept as an empty string, because a std::string cannot be built from a null
    // pointer.
    codes.emplace_back(code ? code : "");
    return m_Inner->memAlloc(size, a, b, code);
  }
  // Blocks come from the inner heap, so they have to go back to it.
  void memFree(void* block) override { m_Inner->memFree(block); }
  // Only noted, not passed on: the inner heap does not hear of the release while the recorder
  // stands in for it.
  void memReleaseModule(const char* code) override { released.emplace_back(code ? code : ""); }
  void memCompact() override {}
  void memCheckpoint(const char*) override {}
  std::vector<std::string> codes, released;

 private:
  MEMInterface* m_Inner;
};

// Starts a full core for each test and points the DLL manager at the directory of the test
// modules. Tests fetch a module's interface with Get and give it back with Release. An interface
// still held keeps its module mapped, so the order of Release and dllFreeLibrary decides what a
// test sees.
class DllManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    core.dll.dllSetDirectory(KESH_TEST_MODULE_DIR);
    // Drops the messages of the core's start, so that Contains finds only what the test itself
    // caused.
    capture.Clear();
  }
  void TearDown() override { coreShutdown(core); }

  TestModuleInterface* Get(const char* tag) {
    void* p = nullptr;
    core.interfaces.ifmGetInterface(tag, &p);
    return static_cast<TestModuleInterface*>(p);
  }
  // Works on a void* copy, because the interface manager takes the address of a void*, and then
  // stores whatever the manager left there in the caller's pointer.
  void Release(const char* tag, TestModuleInterface** p) {
    void* v = *p;
    core.interfaces.ifmReleaseInterface(tag, &v);
    *p = static_cast<TestModuleInterface*>(v);
  }
  static bool Mapped(const char* file) { return os::osIsModuleMapped(file); }

  CoreServices core;
  DebugCapture capture;
};

TEST_F(DllManagerTest, ModulesKeepTheirOwnShellAndModuleCode) {
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestAlpha.dll"));
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestBeta.dll"));
  TestModuleInterface* alpha = Get("TMA");
  TestModuleInterface* beta = Get("TMB");
  ASSERT_TRUE(alpha && beta);
  EXPECT_STREQ("TMA", alpha->GetModuleCode());
  EXPECT_STREQ("TMB", beta->GetModuleCode());
  EXPECT_STREQ(shellGetBuildStamp(), alpha->GetBuildStamp()) << "host and modules build the same stamp";
  EXPECT_EQ(1, alpha->GetInitCalls());
  // Both interfaces go back before the modules are freed; with one still held, dllFreeLibrary
  // would return 0 and leave the module mapped.
  Release("TMA", &alpha);
  Release("TMB", &beta);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("TestAlpha.dll"));
  EXPECT_EQ(1, core.dll.dllFreeLibrary("TestBeta.dll"));
  EXPECT_FALSE(Mapped("TestAlpha.so"));
  EXPECT_FALSE(Mapped("TestBeta.so"));
}

TEST_F(DllManagerTest, ModuleAllocationsGoThroughMemWithTheModuleCode) {
  // Swap in a recording MEM before the module fetches it.
  RecordingMemory recorder(&core.memory);
  core.interfaces.ifmUnregisterInterface("MEM");
  core.interfaces.ifmRegisterInterface("MEM", static_cast<MEMInterface*>(&recorder), nullptr);
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestAlpha.dll"));
  TestModuleInterface* alpha = Get("TMA");
  // Loading the module may already have allocated. Clearing here makes sure that the last code
  // recorded belongs to NewAndDelete.
  recorder.codes.clear();
  alpha->NewAndDelete(100);
  ASSERT_FALSE(recorder.codes.empty());
  EXPECT_EQ("TMA", recorder.codes.back());
  Release("TMA", &alpha);
  core.dll.dllFreeLibrary("TestAlpha.dll");
  ASSERT_EQ(1u, recorder.released.size()) << "shellExit gives the module's memory back";
  EXPECT_EQ("TMA", recorder.released[0]);
  // The recorder is a local object and is gone before TearDown runs coreShutdown, so the host's
  // own heap must be registered again first.
  core.interfaces.ifmUnregisterInterface("MEM");
  core.interfaces.ifmRegisterInterface("MEM", static_cast<MEMInterface*>(&core.memory), nullptr);
}

TEST_F(DllManagerTest, LoadTwiceFreeOnceKeepsTheModule) {
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestAlpha.dll"));
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestAlpha.dll"));
  // The use count goes 1, 2 on loading and 1, 0 on freeing. Only the step to 0 unmaps the module;
  // the free before it still returns 1 and reports the users left.
  EXPECT_EQ(2, core.dll.GetUseCount("TestAlpha.dll"));
  TestModuleInterface* alpha = Get("TMA");
  EXPECT_EQ(1, alpha->GetInitCalls()) << "a second load only counts";
  Release("TMA", &alpha);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("TestAlpha.dll"));
  EXPECT_TRUE(capture.Contains("...DLL library TestAlpha.dll still in use (1)."));
  EXPECT_TRUE(Mapped("TestAlpha.so"));
  EXPECT_EQ(1, core.dll.dllFreeLibrary("TestAlpha.dll"));
  EXPECT_FALSE(Mapped("TestAlpha.so"));
  EXPECT_EQ(-1, core.interfaces.GetReferenceCount("TMA")) << "ExitDLL unregistered its tags";
}

TEST_F(DllManagerTest, NameWithoutExtensionGetsTheDefaultAndKeepsItsKey) {
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestBeta"));
  // The default extension goes into the path only. The library stays listed under the name as it
  // was passed, so the same spelling is needed to query or free it, and any other gives -1.
  EXPECT_EQ(std::string(KESH_TEST_MODULE_DIR) + "\\TestBeta.DLL", core.dll.GetLastPath());
  EXPECT_EQ(1, core.dll.GetUseCount("TestBeta"));
  EXPECT_EQ(-1, core.dll.GetUseCount("TestBeta.DLL"));
  EXPECT_EQ(-1, core.dll.GetUseCount("testbeta")) << "names compare exactly";
  EXPECT_EQ(1, core.dll.dllFreeLibrary("TestBeta"));
}

TEST_F(DllManagerTest, FreeWhileAnInterfaceIsHeldWaitsForItsRelease) {
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestAlpha.dll"));
  TestModuleInterface* alpha = Get("TMA");
  // 0 means not freed yet: TMA is still held, so the module is marked and stays mapped. The
  // Release below then finishes the job, with no second call to dllFreeLibrary.
  EXPECT_EQ(0, core.dll.dllFreeLibrary("TestAlpha.dll"));
  EXPECT_TRUE(capture.Contains("...unable to free DLL library TestAlpha.dll."));
  EXPECT_TRUE(Mapped("TestAlpha.so"));
  // The comma operator runs SetValue first and compares the result of GetValue. Both calls run
  // code inside the module, which would crash if it had been unmapped.
  EXPECT_EQ(7, (alpha->SetValue(7), alpha->GetValue())) << "the holder still calls into live code";
  Release("TMA", &alpha);
  EXPECT_TRUE(capture.Contains("Freeing Delayed DLL library TestAlpha.dll..."));
  EXPECT_FALSE(Mapped("TestAlpha.so"));
  EXPECT_EQ(0, core.dll.GetLibraryCount());
}

TEST_F(DllManagerTest, DelayedFreeWaitsForEveryInterfaceOfTheModule) {
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestAlpha.dll"));
  TestModuleInterface* first = Get("TMA");
  // TMA and TA2 are two tags of the same module, so each holds it in memory independently of the
  // other.
  TestModuleInterface* second = Get("TA2");
  EXPECT_EQ(0, core.dll.dllFreeLibrary("TestAlpha.dll"));
  Release("TMA", &first);  // the marked tag goes first; TA2 is still held
  EXPECT_TRUE(Mapped("TestAlpha.so"));
  EXPECT_EQ(3, (second->SetValue(3), second->GetValue()));
  Release("TA2", &second);
  EXPECT_TRUE(capture.Contains("Freeing Delayed DLL library TestAlpha.dll..."));
  EXPECT_FALSE(Mapped("TestAlpha.so"));
}

TEST_F(DllManagerTest, ReloadWhileWaitingKeepsTheModuleForItsNewUser) {
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestAlpha.dll"));
  TestModuleInterface* old = Get("TMA");
  EXPECT_EQ(0, core.dll.dllFreeLibrary("TestAlpha.dll"));
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestAlpha.dll"));
  // The count is 1, not 2: the earlier free has already given up the first use, and the new load
  // cancels the waiting free.
  EXPECT_EQ(1, core.dll.GetUseCount("TestAlpha.dll"));
  Release("TMA", &old);
  EXPECT_TRUE(Mapped("TestAlpha.so")) << "not freed under its new user";
  TestModuleInterface* fresh = Get("TMA");
  ASSERT_NE(nullptr, fresh) << "its interface can be fetched again";
  // The module was never unmapped, and the second load did not initialise it again, so the count
  // of init calls is still 1.
  EXPECT_EQ(1, fresh->GetInitCalls());
  Release("TMA", &fresh);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("TestAlpha.dll"));
  EXPECT_FALSE(Mapped("TestAlpha.so"));
}

TEST_F(DllManagerTest, LoadingAgainAfterUnloadingStartsFresh) {
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestAlpha.dll"));
  TestModuleInterface* alpha = Get("TMA");
  alpha->SetValue(42);
  EXPECT_EQ(1, alpha->GetConstructorRuns());
  Release("TMA", &alpha);
  ASSERT_EQ(1, core.dll.dllFreeLibrary("TestAlpha.dll"));
  // Needed for the checks below: if the file were still mapped, loading it again would give the
  // same copy, with 42 still in its globals.
  ASSERT_FALSE(Mapped("TestAlpha.so"));
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestAlpha.dll"));
  alpha = Get("TMA");
  EXPECT_EQ(0, alpha->GetValue()) << "module globals start over";
  EXPECT_EQ(1, alpha->GetConstructorRuns()) << "static constructors ran again";
  EXPECT_EQ(1, alpha->GetInitCalls());
  Release("TMA", &alpha);
  core.dll.dllFreeLibrary("TestAlpha.dll");
}

TEST_F(DllManagerTest, ModuleWithoutInitDllIsLoadedAndCounted) {
  // A module that lacks the init function is no failure: the load returns 1, and uses are counted
  // and the file unmapped as for other modules.
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestNoInit.dll"));
  EXPECT_TRUE(Mapped("TestNoInit.so"));
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestNoInit.dll"));
  EXPECT_EQ(2, core.dll.GetUseCount("TestNoInit.dll"));
  EXPECT_EQ(1, core.dll.dllFreeLibrary("TestNoInit.dll"));
  EXPECT_EQ(1, core.dll.dllFreeLibrary("TestNoInit.dll"));
  EXPECT_FALSE(Mapped("TestNoInit.so"));
}

TEST_F(DllManagerTest, FailuresLeaveNothingBehind) {
  EXPECT_EQ(0, core.dll.dllLoadLibrary("NoSuchModule.dll"));
  EXPECT_TRUE(capture.Contains("...unable to load DLL library NoSuchModule.dll!"));
  EXPECT_EQ(0, core.dll.GetLibraryCount());
  // The failed load left no entry, so freeing that name finds nothing and returns 0 as well.
  EXPECT_EQ(0, core.dll.dllFreeLibrary("NoSuchModule.dll"));
  EXPECT_TRUE(capture.Contains("...unable to free DLL library NoSuchModule.dll."));
}

// A cut copy of a real module (SIGBUS inside dlopen if it were mapped) and a
// text file named like a module: refused with the reason, in the debug output
// and on stderr, and nothing is kept.
TEST_F(DllManagerTest, AModuleFileThatIsCutOrNoModuleIsRefusedWithItsReason) {
  const std::string dir = testMakeTempDir("dll");
  ASSERT_FALSE(dir.empty());
  std::ifstream in(std::string(KESH_TEST_MODULE_DIR) + "/TestAlpha.so", std::ios::binary);
  std::string module((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Makes sure that the copy cut to 8192 bytes really is shorter than the module.
  ASSERT_GT(module.size(), 8192u);
  // Inside the code: every module of this build has more than 8 kB of loaded segments.
  std::ofstream(dir + "/Cut.so", std::ios::binary) << module.substr(0, 8192);
  // The stream is a temporary and closes at the end of the statement, so the file is complete on
  // disk before the manager opens it.
  std::ofstream(dir + "/Notes.so", std::ios::binary) << "[Section]\r\nKey=Value\r\n";
  core.dll.dllSetDirectory(dir.c_str());
  for (const char* name : {"Cut.dll", "Notes.dll"}) {
    SCOPED_TRACE(name);
    // Without this the messages about Cut.dll would still be there when Notes.dll is checked.
    capture.Clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, core.dll.dllLoadLibrary(name));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(capture.Contains(std::string("...unable to load DLL library ") + name + "!"));
    // The last four characters, the extension, are replaced: Cut.dll becomes Cut.so, the name of
    // the file on disk.
    std::string file = std::string(name).substr(0, std::string(name).size() - 4) + ".so";
    std::string reason = dir + "/" + file + " is not a module of this system: ";
    reason += file == "Cut.so" ? "truncated" : "no ELF signature";
    bool logged = false;
    // rfind with position 0 matches only at the start of the line, so the line must begin with the
    // reason but may go on with more detail.
    for (const std::string& line : capture.lines) logged = logged || line.rfind(reason, 0) == 0;
    EXPECT_TRUE(logged) << reason;
    EXPECT_NE(std::string::npos, err.find(std::string("DLL library ") + name + ": " + reason)) << err;
    EXPECT_EQ(0, core.dll.GetLibraryCount());
    EXPECT_FALSE(Mapped(file.c_str()));
  }
  std::filesystem::remove_all(dir);
}

TEST_F(DllManagerTest, FreeAllFreesModulesStillCounted) {
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestAlpha.dll"));
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestAlpha.dll"));
  ASSERT_EQ(1, core.dll.dllLoadLibrary("TestBeta.dll"));
  TestModuleInterface* beta = Get("TMB");
  // TestAlpha has two uses and no held interface, so it goes at once whatever its count. TestBeta
  // has one use, but TMB is held, so it stays mapped until the Release below.
  core.dll.dllFreeAllLibraries();
  EXPECT_TRUE(capture.Contains("Freeing DLL library TestAlpha.dll."));
  EXPECT_TRUE(capture.Contains("...unable to free DLL library TestBeta.dll."));
  EXPECT_FALSE(Mapped("TestAlpha.so"));
  EXPECT_TRUE(Mapped("TestBeta.so"));
  Release("TMB", &beta);
  EXPECT_FALSE(Mapped("TestBeta.so"));
}

}  // namespace
