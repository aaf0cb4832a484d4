/*
 * Checks the core services one by one: random numbers, clock, memory, debug output, and the start
 * and stop of the whole core. The random number tests compare draws with a fixed table and with
 * the recurrence worked out separately. The clock tests replace the time source with functions
 * that read the global g_FakeNow, so a test sets that variable before the clock call that is to
 * see it. Debug text is read back through a DebugCapture, attached before Initialize or coreInit
 * so that the start messages are caught too.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "DebugCapture.h"
#include "TestTemp.h"
#include "Shell.h"
#include "core/CoreServices.h"

namespace {

// ---- RND ---------------------------------------------------------------------

// The first values of the Microsoft C run-time's rand() after srand(1), as
// published for that library; the table must follow that generator.
constexpr int kMsRandSeed1[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};

TEST(RandomNumber, SeedOneFollowsTheMicrosoftGenerator) {
  RandomNumberClass rnd;
  rnd.rndSetSeed(1);
  EXPECT_EQ(40, rnd.rndGetRand()) << "(int)(41 / 32768 * 32767)";
  // rndGetRand has used up the first draw; seeding again brings the sequence back to 41 before the
  // table is compared.
  rnd.rndSetSeed(1);
  for (int expected : kMsRandSeed1) {
    float want = static_cast<float>(expected) / 32768.0f;
    EXPECT_FLOAT_EQ(want, rnd.rndGetFloat(1.0f));
  }
}

TEST(RandomNumber, TableRepeatsAfter4096DrawsAndMatchesAnIndependentLcg) {
  RandomNumberClass rnd;
  rnd.rndSetSeed(12345);
  EXPECT_EQ(12345u, rnd.rndGetSeed());
  // Independent reference: the same recurrence in 64-bit arithmetic, reduced by hand.
  uint64_t state = 12345;
  std::vector<int> draws;
  for (int i = 0; i < 4096; ++i) {
    // The product stays below 2^50, so 64 bits cannot overflow before the reduction modulo 2^32.
    // From seed 1 the state would be 214013 + 2531011 = 2745024, and 2745024 / 65536 gives 41, the
    // first value of the table above.
    state = (state * 214013ull + 2531011ull) % 4294967296ull;
    int r = static_cast<int>((state / 65536) % 32768);
    // A bound of 32768 cancels the division by 32768, so the scaled result is the raw 15-bit draw.
    int got = rnd.rndGetInt(32768);
    ASSERT_EQ(r, got) << "draw " << i;
    draws.push_back(got);
  }
  for (int i = 0; i < 10; ++i) EXPECT_EQ(draws[i], rnd.rndGetInt(32768));
}

TEST(RandomNumber, ScaledDraws) {
  RandomNumberClass rnd;
  rnd.rndSetSeed(1);
  // 10 * 41 / 32768 is about 0.0125 and is cut to 0. This call uses the first draw, so the float
  // below comes from the second one, 18467, and is about 1.127.
  EXPECT_EQ(static_cast<int>(10 * (41 / 32768.0f)), rnd.rndGetInt(10));
  EXPECT_FLOAT_EQ(2.0f * 18467 / 32768.0f, rnd.rndGetFloat(2.0f));
}

// ---- CLK -----------------------------------------------------------------------

uint32_t g_FakeNow = 0;
uint32_t fakeNow() { return g_FakeNow; }

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { os::osSetTimeSource(&fakeNow); }
  // Null puts the real clock back. The Clock test further down runs outside this fixture and
  // measures real time, so it depends on this.
  void TearDown() override { os::osSetTimeSource(nullptr); }
  ClockClass clock;
};

TEST_F(ClockTest, FrameTimesFromTicks) {
  g_FakeNow = 1000;
  clock.Initialize();
  g_FakeNow = 1040;
  clock.clkTick();
  EXPECT_EQ(40, clock.clkGetElapsedMs());
  EXPECT_EQ(40, clock.clkGetFrameMs());
  EXPECT_FLOAT_EQ(0.04f, clock.clkGetFrameSeconds());
  EXPECT_NEAR(25.0f, clock.clkGetFrameRate(), 1e-3);
  // g_FakeNow has not moved since the last tick, so this frame lasts 0 ms and the rate is reported
  // as -1, where 1000 / 0 would have no value.
  clock.clkTick();
  EXPECT_EQ(0, clock.clkGetFrameMs());
  EXPECT_EQ(-1.0f, clock.clkGetFrameRate()) << "a frame of 0 ms";
}

TEST_F(ClockTest, ElapsedTimeIsExactAcrossTheWrap) {
  g_FakeNow = 0xFFFFFFF0u;
  clock.Initialize();
  g_FakeNow = 0x10;  // 0x20 ms later
  clock.clkTick();
  // The difference is taken modulo 2^32: 0x10 - 0xFFFFFFF0 = 0x20, although the later reading is
  // the smaller number.
  EXPECT_EQ(0x20, clock.clkGetElapsedMs());
  EXPECT_EQ(0x20, clock.clkGetFrameMs());
}

TEST_F(ClockTest, FixedStepCoversTheTimeSinceTheLastTick) {
  g_FakeNow = 500;
  clock.Initialize();
  clock.clkSetFixedStep(1, 10);
  g_FakeNow = 525;
  clock.clkTick();
  // 25 ms since Initialize, rounded up to whole steps of 10 ms.
  EXPECT_EQ(30, clock.GetStep());
  g_FakeNow = 530;
  clock.clkTick();
  // Only 5 ms since the tick at 525, again rounded up to one step. The 5 ms by which the previous
  // step of 30 ran ahead are not taken off.
  EXPECT_EQ(10, clock.GetStep());
  clock.clkSetFixedStep(0, 10);
  clock.clkSetStep(7);
  clock.clkTick();
  EXPECT_EQ(7, clock.GetStep()) << "fixed step off leaves the step alone";
}

// A clock that moves one millisecond at every read, so a wait ends at a
// known reading: the first one that is ms past the last tick.
uint32_t g_Reads = 0;
uint32_t steppingNow() {
  ++g_Reads;
  return g_FakeNow++;
}

TEST_F(ClockTest, WaitSinceTickEndsAtTheFirstReadingThatManyMillisecondsAfterTheTick) {
  struct Case {
    uint32_t tickAt;
    uint32_t callAt;  // the wait starts this late: time since the tick counts
    int ms;
    uint32_t lastReading;
  };
  const Case cases[] = {
      {100, 100, 5, 105},
      {100, 103, 5, 105},
      {0xFFFFFFFEu, 0xFFFFFFFEu, 4, 2},  // across the wrap
      {200, 260, 50, 260},                // already past: one reading
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tickAt);
    // Initialize sets the tick from a clock that stands still, so its own readings cannot shift
    // tickAt. Only the wait itself sees the moving clock.
    os::osSetTimeSource(&fakeNow);
    g_FakeNow = c.tickAt;
    clock.Initialize();
    os::osSetTimeSource(&steppingNow);
    g_FakeNow = c.callAt;
    clock.clkWaitSinceTick(c.ms);
    // steppingNow adds one after each reading, so the last value handed out is one less than
    // g_FakeNow. For the second case the readings are 103, 104 and 105, and 105 - 100 reaches the
    // 5 ms.
    EXPECT_EQ(c.lastReading, g_FakeNow - 1);
  }
  g_Reads = 0;
  clock.clkWaitSinceTick(0);
  clock.clkWaitSinceTick(-3);
  EXPECT_EQ(0u, g_Reads) << "no wait at all";
}

// The same wait on the real clock, measured by the C++ library's steady clock.
TEST(Clock, WaitSinceTickTakesTheTimeAskedFor) {
  ClockClass clock;
  clock.Initialize();
  for (int ms : {15, 40}) {
    // Taken before clkTick, so the measured span includes the whole wait and cannot come out
    // shorter because of the order of the two calls.
    auto start = std::chrono::steady_clock::now();
    clock.clkTick();
    clock.clkWaitSinceTick(ms);
    double waited = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Whole milliseconds at both ends of the clock's difference: at most one short.
    EXPECT_GE(waited, ms - 1.0);
    EXPECT_LT(waited, ms + 1000.0) << "a busy machine may take the processor away, not seconds";
  }
}

// ---- MEM and DBG -----------------------------------------------------------------

TEST(MemoryManager, SizesAndNull) {
  MemoryManagerClass mem;
  EXPECT_EQ(nullptr, mem.memAlloc(0, 0, 0, "TST"));
  void* p = mem.memAlloc(3, 0, 0, "TST");
  ASSERT_NE(nullptr, p);
  // A request for 3 bytes is rounded up to 4. malloc_usable_size needs a pointer that came from
  // malloc itself, so memAlloc may not hand out an address behind a header of its own.
  EXPECT_GE(malloc_usable_size(p), 4u);
  memset(p, 0xAB, 4);  // the rounded size is ours to use
  mem.memFree(p);
  mem.memFree(nullptr);
  mem.memCompact();
}

TEST(DebugSystem, FormatsEveryMessageAndKeepsTheLevel) {
  DebugSystemClass debug;
  DebugCapture capture;
  capture.Attach(debug);
  debug.Initialize("debug.out");
  EXPECT_EQ(4, debug.GetOutputLevel());
  debug.dbgSetOutputLevel(0);
  EXPECT_EQ(0, debug.GetOutputLevel());
  debug.dbgPrint("File %s not found!", "x.ini");
  debug.Shutdown();
  EXPECT_TRUE(capture.Contains("Debug System initialized..."));
  EXPECT_TRUE(capture.Contains("File x.ini not found!"));
  EXPECT_TRUE(capture.Contains("Debug System deinitialized..."));
}

// The run's debug file; with KESH_DEBUG_TIMES=1 each line is headed by the milliseconds since
// the start (the sink, which shows failures, keeps the bare text).
TEST(DebugSystem, TheDebugFileHeadsItsLinesWithTheTimeOnlyWhenAsked) {
  TestTempDir dir("debug-times");
  ASSERT_FALSE(dir.Path().empty());
  for (const char* times : {"1", "0", ""}) {
    SCOPED_TRACE(std::string("KESH_DEBUG_TIMES=") + times);
    const std::string file = dir.Path() + "/debug" + times + ".txt";
    // Both variables are set before Initialize, and each value of times gets a file of its own, so
    // no round reads the lines of another.
    setenv("KESH_DEBUG_LOG", file.c_str(), 1);
    setenv("KESH_DEBUG_TIMES", times, 1);
    DebugSystemClass debug;
    DebugCapture capture;
    capture.Attach(debug);
    debug.Initialize("debug.out");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    debug.dbgPrint("File %s not found!", "x.ini");
    debug.Shutdown();
    // Removed before the first ASSERT that reads the file, since a failing ASSERT leaves the test
    // at once and would pass the variables on to later tests.
    unsetenv("KESH_DEBUG_LOG");
    unsetenv("KESH_DEBUG_TIMES");
    EXPECT_TRUE(capture.Contains("File x.ini not found!"));
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(3u, lines.size());
    if (std::string(times) == "1") {
      long long first = -1, second = -1;
      char rest[64] = "";
      EXPECT_EQ(1, std::sscanf(lines[0].c_str(), "%7lld Debug System initialized...", &first)) << lines[0];
      // The number takes at most 7 characters, and %63[^\n] takes the rest of the line with its
      // spaces, leaving room in rest for the final zero.
      ASSERT_EQ(2, std::sscanf(lines[1].c_str(), "%7lld %63[^\n]", &second, rest)) << lines[1];
      EXPECT_STREQ("File x.ini not found!", rest);
      // The time fills columns 0 to 6, so the blank is at index 7 however many digits the number
      // has.
      EXPECT_EQ(' ', lines[1][7]) << "a fixed column: " << lines[1];
      EXPECT_GE(first, 0);
      EXPECT_GE(second - first, 30) << "the time since the start, in milliseconds";
      EXPECT_LT(second, 60000);
    } else {
      EXPECT_EQ("Debug System initialized...", lines[0]);
      EXPECT_EQ("File x.ini not found!", lines[1]);
    }
  }
}

// ---- core start and stop -------------------------------------------------------------

TEST(CoreServices, StartRegistersTheCoreTagsAndStopRemovesThemAll) {
  CoreServices core;
  DebugCapture capture;
  capture.Attach(core.debug);
  ASSERT_EQ(1, coreInit(core));
  // The count is -1 for a tag that is not registered, so 0 or more means that the tag is there,
  // held or not.
  for (const char* tag : {"DBG", "MEM", "DLL", "RND", "CLK"})
    EXPECT_GE(core.interfaces.GetReferenceCount(tag), 0) << tag;
  EXPECT_EQ(1, core.interfaces.GetReferenceCount("DLL")) << "the host's shell holds DLL";
  EXPECT_EQ(1, core.interfaces.GetReferenceCount("RND"));
  EXPECT_NE(nullptr, shellGetBuildStamp());
  coreShutdown(core);
  EXPECT_TRUE(capture.Contains("Interface Manager deinitialized..."));
  EXPECT_FALSE(capture.Contains("...Interface DLL has reference count of 1."));
  EXPECT_EQ(nullptr, g_Shell.mem);
  EXPECT_EQ(nullptr, g_Shell.dbg);
}

}  // namespace
