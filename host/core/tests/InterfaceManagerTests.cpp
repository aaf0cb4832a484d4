/*
 * Tests the registry that maps interface tags to pointers, with a real debug service and memory
 * heap behind it but without the rest of the core. A tag is registered with a pointer and an
 * owning module, each successful get raises its reference count, and a release lowers the count
 * and clears the caller's pointer. The tests judge by those counts, by the captured messages and
 * by a static list that the module-release callback fills. The services are started before the
 * registry and stopped after it.
 */
#include <gtest/gtest.h>

#include "DebugCapture.h"
#include "Shell.h"
#include "core/CoreServices.h"

namespace {

// A registry with the host's debug and memory services behind it, so every
// message is captured and every allocation goes through MEM.
class InterfaceManagerTest : public ::testing::Test {
 protected:
  // Debug comes first so that the steps after it can report, then the heap, then the registry that
  // allocates from it.
  void SetUp() override {
    debug.Initialize("debug.out");
    capture.Attach(debug);
    shellSetDebugInterface(&debug);
    memory.CreateHeap();
    ifm.Initialize();
    capture.Clear();
  }
  // Goes in reverse, so the registry can still free and log while it shuts down. The list is
  // static and outlives the fixture, so it is emptied for the next test.
  void TearDown() override {
    ifm.Shutdown();
    memory.DestroyHeap();
    shellClearDebugInterface();
    g_Released.clear();
  }

  static void Released(ModuleHandle owner) { g_Released.push_back(owner); }
  static inline std::vector<ModuleHandle> g_Released;

  DebugSystemClass debug;
  DebugCapture capture;
  MemoryManagerClass memory;
  InterfaceManagerClass ifm;
  int a = 1, b = 2, c = 3;
  // A made-up address that serves only as the owner's identity; the tests just pass it on and
  // compare it.
  ModuleHandle module = reinterpret_cast<ModuleHandle>(0x1000);
};

TEST_F(InterfaceManagerTest, SecondRegistrationOfATagFailsAndKeepsTheFirst) {
  EXPECT_EQ(1, ifm.ifmRegisterInterface("GFX", &a, nullptr));
  EXPECT_EQ(0, ifm.ifmRegisterInterface("GFX", &b, nullptr));
  EXPECT_TRUE(capture.Contains("Interface GFX already registered."));
  void* out = nullptr;
  ASSERT_EQ(1, ifm.ifmGetInterface("GFX", &out));
  EXPECT_EQ(&a, out);
}

TEST_F(InterfaceManagerTest, TagsCompareExactly) {
  ifm.ifmRegisterInterface("TX2", &a, nullptr);
  void* out = &c;
  EXPECT_EQ(0, ifm.ifmGetInterface("tx2", &out));
  EXPECT_EQ(0, ifm.ifmGetInterface("", &out));
  EXPECT_EQ(0, ifm.ifmGetInterface(nullptr, &out));
  EXPECT_EQ(&c, out) << "a failed get leaves the out pointer as it was";
  EXPECT_TRUE(capture.Contains("Unable to get Interface tx2!"));
  EXPECT_EQ(0, ifm.ifmRegisterInterface("", &b, nullptr));
}

TEST_F(InterfaceManagerTest, GetCountsAndReleaseUncountsAndClearsTheCallersPointer) {
  ifm.ifmRegisterInterface("SND", &a, nullptr);
  void* p1 = nullptr;
  void* p2 = nullptr;
  ifm.ifmGetInterface("SND", &p1);
  ifm.ifmGetInterface("SND", &p2);
  EXPECT_EQ(2, ifm.GetReferenceCount("SND"));
  EXPECT_EQ(1, ifm.ifmReleaseInterface("SND", &p1));
  EXPECT_EQ(nullptr, p1);
  EXPECT_EQ(1, ifm.GetReferenceCount("SND"));

  void* none = nullptr;
  EXPECT_EQ(0, ifm.ifmReleaseInterface("SND", &none)) << "a null pointer changes no count";
  EXPECT_EQ(1, ifm.GetReferenceCount("SND"));

  void* stray = &b;
  EXPECT_EQ(0, ifm.ifmReleaseInterface("XYZ", &stray));
  EXPECT_EQ(&b, stray);
  EXPECT_TRUE(capture.Contains("Unable to release Interface XYZ!"));
}

TEST_F(InterfaceManagerTest, UnregisterRemovesEvenAReferencedTag) {
  ifm.ifmRegisterInterface("NET", &a, nullptr);
  void* p = nullptr;
  // Each get overwrites p, yet each one counts, so three references stand behind a single pointer.
  for (int i = 0; i < 3; ++i) ifm.ifmGetInterface("NET", &p);
  EXPECT_EQ(1, ifm.ifmUnregisterInterface("NET"));
  EXPECT_TRUE(capture.Contains("Register count for Interface NET is non-zero (3)!"));
  EXPECT_TRUE(capture.Contains("Interface NET successfully unregistered."));
  EXPECT_EQ(-1, ifm.GetReferenceCount("NET"));
  EXPECT_EQ(0, ifm.ifmUnregisterInterface("NET"));
  EXPECT_TRUE(capture.Contains("Unable to unregister Interface NET."));
}

TEST_F(InterfaceManagerTest, RequestReleaseMarksOnlyTheFirstHeldInterfaceOfTheModule) {
  ifm.ifmRegisterInterface("HST", &c, nullptr);
  ifm.ifmRegisterInterface("AAA", &a, module);
  ifm.ifmRegisterInterface("BBB", &b, module);
  void *pa = nullptr, *pb = nullptr, *ph = nullptr;
  ifm.ifmGetInterface("AAA", &pa);
  ifm.ifmGetInterface("BBB", &pb);
  ifm.ifmGetInterface("HST", &ph);

  EXPECT_EQ(1, ifm.ifmRequestModuleRelease(nullptr, &Released)) << "owner 0 never matches";
  // Both tags of the module are held, but only AAA, registered first, is marked. The callback
  // waits for that tag: releasing BBB calls nothing, and giving back AAA's last reference calls it
  // once with the module.
  EXPECT_EQ(0, ifm.ifmRequestModuleRelease(module, &Released));
  EXPECT_EQ(1, ifm.IsReleasePending("AAA"));
  EXPECT_EQ(0, ifm.IsReleasePending("BBB"));

  void* again = nullptr;
  EXPECT_EQ(0, ifm.ifmGetInterface("AAA", &again)) << "a pending tag cannot be fetched";
  EXPECT_EQ(1, ifm.ifmGetInterface("BBB", &again));
  ifm.ifmReleaseInterface("BBB", &again);

  ifm.ifmReleaseInterface("BBB", &pb);
  EXPECT_TRUE(g_Released.empty()) << "releasing the unmarked tag calls nothing";
  ifm.ifmReleaseInterface("AAA", &pa);
  ASSERT_EQ(1u, g_Released.size());
  EXPECT_EQ(module, g_Released[0]);
}

TEST_F(InterfaceManagerTest, RequestReleaseOfAnUnusedModuleMarksNothing) {
  ifm.ifmRegisterInterface("AAA", &a, module);
  ifm.ifmRegisterInterface("BBB", &b, module);
  // With no tag of the module held there is nothing to wait for, so the request answers 1 at once.
  EXPECT_EQ(1, ifm.ifmRequestModuleRelease(module, &Released));
  EXPECT_EQ(0, ifm.IsReleasePending("AAA"));
  EXPECT_EQ(0, ifm.IsReleasePending("BBB"));
}

TEST_F(InterfaceManagerTest, ShutdownReportsEntriesStillReferenced) {
  ifm.ifmRegisterInterface("AAA", &a, module);
  void* p = nullptr;
  ifm.ifmGetInterface("AAA", &p);
  ifm.ifmGetInterface("AAA", &p);
  // TearDown calls Shutdown a second time, so the registry has to accept it when already empty.
  ifm.Shutdown();
  EXPECT_TRUE(capture.Contains("...Interface AAA has reference count of 2."));
  EXPECT_TRUE(capture.Contains("Interface Manager deinitialized..."));
  EXPECT_EQ(0, ifm.GetEntryCount());
}

}  // namespace
