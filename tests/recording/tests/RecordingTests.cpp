// The recording modules, loaded through the real DLL manager against the real core services.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "Shell.h"
#include "TestTemp.h"
#include "core/CoreServices.h"
#include "interfaces/ctl.h"
#include "interfaces/fad.h"
#include "interfaces/flt.h"
#include "interfaces/mmg.h"
#include "interfaces/mnu.h"
#include "interfaces/msn.h"
#include "interfaces/net.h"
#include "interfaces/snd.h"
#include "interfaces/ter.h"
#include "interfaces/tx2.h"
#include "interfaces/dsp.h"

namespace {

using Lines = std::vector<std::string>;

// Gives each test a directory of its own with a trace and a script path, and the core services to
// load modules through. The modules take both paths from the environment, so a test writes its
// script first, then loads, calls, releases and frees, and at the end compares the trace.
class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable string, and
    // m_Dir is taken from it only afterwards.
    std::string pattern = testTempPath("kesh-recording-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    m_Dir = pattern;
    m_Trace = m_Dir + "/trace.txt";
    m_Script = m_Dir + "/script.txt";
    // Set before a module is loaded, because InitDLL writes its first trace line and reads the
    // script straight away.
    setenv("KESH_RECORD_TRACE", m_Trace.c_str(), 1);
    setenv("KESH_RECORD_SCRIPT", m_Script.c_str(), 1);
    ASSERT_EQ(1, coreInit(core));
    core.dll.dllSetDirectory(KESH_RECORDING_DIR);
  }
  void TearDown() override {
    coreShutdown(core);
    // The environment belongs to the process, so the variables are removed to keep them from
    // reaching the next test.
    unsetenv("KESH_RECORD_TRACE");
    unsetenv("KESH_RECORD_SCRIPT");
    std::filesystem::remove_all(m_Dir);
  }

  // Must be called before the module is loaded, since the script is read once, in InitDLL. The
  // temporary stream closes the file at the end of the statement, and binary mode keeps \r\n as
  // the test wrote it.
  void Script(const std::string& text) { std::ofstream(m_Script, std::ios::binary) << text; }
  // Can be called while modules are still loaded, because recTraceLine closes the file after each
  // line. A trace that does not exist gives an empty list.
  Lines Trace() const {
    Lines lines;
    std::ifstream in(m_Trace, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  template <class T>
  T* Get(const char* tag) {
    return coreGet<T>(core, tag);
  }
  template <class T>
  void Release(const char* tag, T** p) {
    coreRelease(core, tag, p);
  }
  // Registered tags have a count of 0 or more; -1 means none.
  bool Registered(const char* tag) { return core.interfaces.GetReferenceCount(tag) >= 0; }

  CoreServices core;
  std::string m_Dir, m_Trace, m_Script;
};

// Three modules, each with its own copy of the recording code, append to one file, and the
// expected lines show their calls interleaved as they were made. The MNU lines belong to
// Screenframe, so Displaydriver and Fader pass over them without a script error.
TEST_F(RecordingTest, CallsOfSeveralModulesAreRecordedInCallOrderWithScriptedAnswers) {
  Script(
      "MNU mnuVerifyHostStamp = 2 0\n"
      "MNU mnuRun = 0 1\n");
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Displaydriver.dll"));
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Fader.dll"));
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Screenframe.dll"));
  auto* mnu = Get<MNUInterface>("MNU");
  auto* fad = Get<FADInterface>("FAD");
  auto* dsp = Get<DSPInterface>("DSP");
  ASSERT_TRUE(mnu && fad && dsp);

  // The two answers are used up in order: the first call takes 2, the second 0.
  EXPECT_EQ(2, mnu->mnuVerifyHostStamp("KESH-TV-2026"));
  EXPECT_EQ(0, mnu->mnuVerifyHostStamp("KESH-TV-2026"));
  EXPECT_EQ(0, mnu->mnuRun("Menu", "Menu\\Screenframe.ini", "MainScreen"));
  EXPECT_EQ(1, mnu->mnuRun("Menu", "Menu\\Screenframe.ini", "MainScreen"));
  EXPECT_EQ(1, mnu->mnuRun("Menu", "Menu\\Screenframe.ini", "MainScreen")) << "the last answer repeats";
  dsp->dspSetActive(1);
  EXPECT_EQ(0, fad->fadFadeOut(0.25f)) << "unscripted ops answer 0";
  // The largest 32-bit unsigned value shows that the argument is traced unsigned and not as -1.
  EXPECT_EQ(0, fad->fadUpdateMs(4294967295u));
  mnu->mnuSetDefaultDestination(nullptr);
  // A value other than 0 shows that the recorder does not write through the pointer. The trace has
  // ptr for it and not the address, which could change from run to run.
  int width = 7;
  mnu->mnuGetScreenSize(&width, nullptr);
  EXPECT_EQ(7, width) << "out-parameters are left alone";
  EXPECT_EQ(nullptr, mnu->mnuGetScreenIniFile(1));
  EXPECT_EQ(0, mnu->mnuGetUserValue());

  Release("MNU", &mnu);
  Release("FAD", &fad);
  Release("DSP", &dsp);
  // Freed in the reverse of the load order, and the free lines at the end of the trace follow
  // these calls.
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Screenframe.dll"));
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Fader.dll"));
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Displaydriver.dll"));
  // The whole trace is compared, so an extra line, such as a script error, fails the test as
  // surely as a missing one.
  EXPECT_EQ(Lines({
                "load Displaydriver",
                "load Fader",
                "load Screenframe",
                "MNU mnuVerifyHostStamp(\"KESH-TV-2026\")",
                "MNU mnuVerifyHostStamp(\"KESH-TV-2026\")",
                "MNU mnuRun(\"Menu\", \"Menu\\Screenframe.ini\", \"MainScreen\")",
                "MNU mnuRun(\"Menu\", \"Menu\\Screenframe.ini\", \"MainScreen\")",
                "MNU mnuRun(\"Menu\", \"Menu\\Screenframe.ini\", \"MainScreen\")",
                "DSP dspSetActive(1)",
                "FAD fadFadeOut(0.25)",
                "FAD fadUpdateMs(4294967295)",
                "MNU mnuSetDefaultDestination(null)",
                "MNU mnuGetScreenSize(ptr, null)",
                "MNU mnuGetScreenIniFile(1)",
                "MNU mnuGetUserValue()",
                "free Screenframe",
                "free Fader",
                "free Displaydriver",
            }),
            Trace());
}

// Covers the ways an answer is converted: real, signed, hexadecimal and unsigned results, null for
// pointers, and the written form of floating-point arguments.
TEST_F(RecordingTest, AnswersAndArgumentsKeepTheirTypes) {
  // The result type of the operation decides how a word is read: 0.5 goes through parseReal, while
  // 0x10 goes through parseInteger and becomes 16. 0xFFFFFFFF fits the long long it is kept in and
  // is narrowed only when the call answers.
  Script(
      "FLT fltGetTimeCompression = 0.5 2\n"
      "FLT fltRunFlight = -1 0x10\n"
      "SND sndGetSoundValue = -3\n"
      "NET netGetClockValue = 0xFFFFFFFF\n"
      "TER terGetHeight = 120.75\n");
  // The names are given without .dll here, and the loader is expected to take them as well.
  for (const char* m : {"Aerocore", "Audiodriver", "Netlink", "Landscape"}) ASSERT_EQ(1, core.dll.dllLoadLibrary(m));
  auto* flt = Get<FLTInterface>("FLT");
  auto* snd = Get<SNDInterface>("SND");
  auto* net = Get<NETInterface>("NET");
  auto* ter = Get<TERInterface>("TER");
  ASSERT_TRUE(flt && snd && net && ter);

  EXPECT_FLOAT_EQ(0.5f, flt->fltGetTimeCompression());
  EXPECT_FLOAT_EQ(2.0f, flt->fltGetTimeCompression());
  EXPECT_FLOAT_EQ(2.0f, flt->fltGetTimeCompression());
  EXPECT_EQ(-1, flt->fltRunFlight("Flight", nullptr));
  EXPECT_EQ(16, flt->fltRunFlight("Flight", "Flight\\Aerocore.ini"));
  EXPECT_EQ(0, flt->fltCheckHostIdentity(""));
  // No text is scripted for this operation, so the buffer must keep its content. Being a writable
  // char pointer, it is traced as ptr, not as a quoted string.
  char buffer[8] = "keep";
  EXPECT_EQ(nullptr, flt->fltGetFlightDirectory(buffer, 8)) << "pointer results are null";
  EXPECT_STREQ("keep", buffer);
  EXPECT_EQ(-3, snd->sndGetSoundValue(4));
  EXPECT_EQ(4294967295u, net->netGetClockValue());
  // Arguments are traced in the shortest form that reads back exactly, so -2.0 appears as -2 and
  // 1e20 as 1e+20.
  EXPECT_FLOAT_EQ(120.75f, ter->terGetHeight(1.5, -2.0));
  EXPECT_FLOAT_EQ(0.0f, ter->terGetWaterHeight(0.1, 1e20));
  float clip[3] = {};
  ter->terGetClipDistances(clip);

  Release("FLT", &flt);
  Release("SND", &snd);
  Release("NET", &net);
  Release("TER", &ter);
  // One call frees the four modules, and the trace expects their free lines in load order.
  EXPECT_EQ(0, core.dll.dllFreeAllLibraries());
  EXPECT_EQ(Lines({
                "load Aerocore",
                "load Audiodriver",
                "load Netlink",
                "load Landscape",
                "FLT fltGetTimeCompression()",
                "FLT fltGetTimeCompression()",
                "FLT fltGetTimeCompression()",
                "FLT fltRunFlight(\"Flight\", null)",
                "FLT fltRunFlight(\"Flight\", \"Flight\\Aerocore.ini\")",
                "FLT fltCheckHostIdentity(\"\")",
                "FLT fltGetFlightDirectory(ptr, 8)",
                "SND sndGetSoundValue(4)",
                "NET netGetClockValue()",
                "TER terGetHeight(1.5, -2)",
                "TER terGetWaterHeight(0.1, 1e+20)",
                "TER terGetClipDistances(ptr)",
                "free Aerocore",
                "free Audiodriver",
                "free Netlink",
                "free Landscape",
            }),
            Trace());
}

// Checks the limits of recCopyScriptedText through a real operation, from a roomy buffer down to
// none at all.
TEST_F(RecordingTest, NextScreenTextIsCopiedWithinTheGivenSize) {
  // The spaces around the text are trimmed, but the one inside stays, because a text is not split
  // into words as answers are.
  Script("MSN msnGetNextScreen text =  Debrief Screen  \n");
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Opsdesk.dll"));
  auto* msn = Get<MSNInterface>("MSN");
  auto* mmg = Get<MMGInterface>("MMG");
  ASSERT_TRUE(msn && mmg);
  mmg->mmgSetMissionsDirectory("Missions");

  struct Case {
    int size;
    const char* expected;
  };
  // 260 holds the whole text, 8 leaves room for 7 characters and the terminator, and 1 for the
  // terminator alone. With 0 or -5 nothing is written, not even a terminator.
  for (Case c : {Case{260, "Debrief Screen"}, Case{8, "Debrief"}, Case{1, ""}, Case{0, "unchanged"},
                 Case{-5, "unchanged"}}) {
    // Filled afresh for each case, so text left by a larger size cannot make a smaller one pass.
    char buffer[260] = "unchanged";
    msn->msnGetNextScreen(buffer, c.size);
    EXPECT_STREQ(c.expected, buffer) << "size " << c.size;
  }
  // A null buffer skips the copy, but the call is still traced, with null as its argument.
  msn->msnGetNextScreen(nullptr, 10);
  char other[16] = "unchanged";
  msn->msnGetPilotShortName(0, 1, other, sizeof other);
  EXPECT_STREQ("unchanged", other) << "the text belongs to msnGetNextScreen only";

  Release("MSN", &msn);
  Release("MMG", &mmg);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Opsdesk.dll"));
  EXPECT_EQ(Lines({
                "load Opsdesk",
                "MMG mmgSetMissionsDirectory(\"Missions\")",
                "MSN msnGetNextScreen(ptr, 260)",
                "MSN msnGetNextScreen(ptr, 8)",
                "MSN msnGetNextScreen(ptr, 1)",
                "MSN msnGetNextScreen(ptr, 0)",
                "MSN msnGetNextScreen(ptr, -5)",
                "MSN msnGetNextScreen(null, 10)",
                "MSN msnGetPilotShortName(0, 1, ptr, 16)",
                "free Opsdesk",
            }),
            Trace());
}

// A register line works per tag: Opsdesk keeps MMG while it loses MSN, and Renderer keeps MLT
// while it loses GFX.
TEST_F(RecordingTest, ScriptCanLeaveATagUnregistered) {
  // MLT = 1 states the default, which shows that an explicit 1 is accepted and changes nothing.
  Script(
      "Opsdesk register MSN = 0\n"
      "Renderer register GFX = 0\n"
      "Renderer register MLT = 1\n");
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Opsdesk.dll"));
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Renderer.dll")) << "the module loads all the same";
  EXPECT_TRUE(Registered("MMG"));
  EXPECT_FALSE(Registered("MSN"));
  EXPECT_FALSE(Registered("GFX"));
  EXPECT_TRUE(Registered("MLT"));
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Renderer.dll"));
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Opsdesk.dll"));
  // ExitDLL unregisters just the tags that were registered at load, so MMG and MLT must be gone
  // after the free.
  EXPECT_FALSE(Registered("MMG"));
  EXPECT_FALSE(Registered("MLT"));
  EXPECT_EQ(Lines({"load Opsdesk", "load Renderer", "free Renderer", "free Opsdesk"}), Trace());
}

TEST_F(RecordingTest, WordbankRegistersOneObjectUnderBothTextTags) {
  // The answers are given under the alias TX2 and the text under TXT; both land on the same
  // recorder.
  Script(
      "TX2 txtGetTextIndex = 5 6\n"
      "TXT txtCopyText text = OK\n");
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Wordbank.dll"));
  auto* txt = Get<TXTInterface>("TXT");
  auto* tx2 = Get<TX2Interface>("TX2");
  ASSERT_NE(nullptr, txt);
  // Both tags must answer the same address. Two objects could not share one position in the answer
  // list, which the next two calls rely on: 5 goes to the first pointer used and 6 to the other.
  EXPECT_EQ(txt, tx2);
  EXPECT_EQ(5, tx2->txtGetTextIndex("MenuText", "IDS_OK"));
  EXPECT_EQ(6, txt->txtGetTextIndex("MenuText", "IDS_OK")) << "one object, one answer list";
  char buffer[32] = {};
  // A scripted text fills the buffer but sets no result, so the call still answers 0.
  EXPECT_EQ(0, tx2->txtCopyText("MenuText", "IDS_OK", buffer, sizeof buffer));
  EXPECT_STREQ("OK", buffer);
  Release("TXT", &txt);
  Release("TX2", &tx2);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Wordbank.dll"));
  EXPECT_FALSE(Registered("TXT"));
  EXPECT_FALSE(Registered("TX2"));
  // Calls made through tx2 are traced as TXT, the tag of the recorder, whichever tag the pointer
  // came from.
  EXPECT_EQ(Lines({
                "load Wordbank",
                "TXT txtGetTextIndex(\"MenuText\", \"IDS_OK\")",
                "TXT txtGetTextIndex(\"MenuText\", \"IDS_OK\")",
                "TXT txtCopyText(\"MenuText\", \"IDS_OK\", ptr, 32)",
                "free Wordbank",
            }),
            Trace());
}

// Each refused line brings out one error message, and the good line at the end must still take
// effect.
TEST_F(RecordingTest, BadScriptLinesAreReportedByTheirModuleAndIgnored) {
  Script(
      "# Screenframe's lines\n"
      "MNU mnuRun 1\n"
      "MNU mnuNoSuchOp = 1\n"
      "MNU mnuRun = zero\n"
      "MNU mnuRun = 1.5\n"
      "MNU mnuRun =\n"
      "MNU mnuShowCursor = 1\n"
      "MNU mnuGetScreenIniFile = 1\n"
      "MNU mnuPushHistory text = Main\n"
      "MNU mnuRun extra words = 1\n"
      "Screenframe register MNU = 2\n"
      "Screenframe register GFX = 0\n"
      "Screenframe unregister MNU = 0\n"
      "\r\n"
      "   \n"
      "FAD fadUpdate = 1\n"
      "XYZ xyzRun = 1\n"
      "MNU mnuGetUserValue = 7\r\n");
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Screenframe.dll"));
  auto* mnu = Get<MNUInterface>("MNU");
  ASSERT_NE(nullptr, mnu) << "a bad register line leaves the tag registered";
  // This line ends in \r\n. The reader drops the \r; left in, it would make the word "7\r" and
  // fail as an integer.
  EXPECT_EQ(7, mnu->mnuGetUserValue()) << "good lines after bad ones still count";
  // None of the mnuRun lines was accepted, so the operation has no answers and gives 0.
  EXPECT_EQ(0, mnu->mnuRun("Menu", "Screenframe.ini", "MainScreen"));
  Release("MNU", &mnu);
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Fader.dll"));
  EXPECT_EQ(0, core.dll.dllFreeAllLibraries());
  EXPECT_EQ(Lines({
                "load Screenframe",
                "script error line 2: expected '='",
                "script error line 3: MNU has no operation 'mnuNoSuchOp'",
                "script error line 4: bad integer 'zero'",
                "script error line 5: bad integer '1.5'",
                "script error line 6: no answers after '='",
                "script error line 7: mnuShowCursor returns nothing",
                "script error line 8: mnuGetScreenIniFile answers a pointer, always null",
                "script error line 9: mnuPushHistory has no char* buffer with a size",
                "script error line 10: expected 'TAG op = answers' or 'TAG op text = text'",
                "script error line 11: register takes 0 or 1, not '2'",
                "script error line 12: Screenframe does not register GFX",
                "script error line 13: expected 'Screenframe register TAG = 0|1'",
                "script error line 17: unknown tag or module 'XYZ'",
                "MNU mnuGetUserValue()",
                "MNU mnuRun(\"Menu\", \"Screenframe.ini\", \"MainScreen\")",
                "load Fader",
                "script error line 17: unknown tag or module 'XYZ'",
                "free Screenframe",
                "free Fader",
            }),
            Trace());
}

TEST_F(RecordingTest, MissingScriptFileIsReportedAndEverythingAnswersTheDefault) {
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Inputbinds.dll"));
  auto* ctl = Get<CTLInterface>("CTL");
  ASSERT_NE(nullptr, ctl);
  EXPECT_EQ(0, ctl->ctlGetControlId("Fire"));
  RangedControlSettings settings{};
  EXPECT_EQ(0, ctl->ctlGetRangedControl(3, &settings));
  Release("CTL", &ctl);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Inputbinds.dll"));
  EXPECT_EQ(Lines({
                "load Inputbinds",
                "script error line 0: cannot open " + m_Script,
                "CTL ctlGetControlId(\"Fire\")",
                "CTL ctlGetRangedControl(3, ptr)",
                "free Inputbinds",
            }),
            Trace());
}

// The count of used answers is lost when the module is freed, so a reloaded module must get it
// back from the trace.
TEST_F(RecordingTest, ReloadedModuleGoesOnWhereTheTraceLeftOff) {
  Script("MNU mnuRun = 0 1 2\n");
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Screenframe.dll"));
  auto* mnu = Get<MNUInterface>("MNU");
  EXPECT_EQ(0, mnu->mnuRun("Menu", "a", "b"));
  EXPECT_EQ(1, mnu->mnuRun("Menu", "a", "b"));
  Release("MNU", &mnu);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Screenframe.dll"));
  // Makes sure the first load is really over, so that the calls below go to a newly loaded module.
  ASSERT_FALSE(Registered("MNU"));

  // The menu framework is loaded afresh each menu phase; its answers go on.
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Screenframe.dll"));
  mnu = Get<MNUInterface>("MNU");
  // The trace holds two earlier mnuRun lines, so the count starts at 2 and picks the third answer.
  // Had it started at 0, the answer here would be 0.
  EXPECT_EQ(2, mnu->mnuRun("Menu", "a", "b"));
  EXPECT_EQ(2, mnu->mnuRun("Menu", "a", "b")) << "the last answer repeats";
  Release("MNU", &mnu);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Screenframe.dll"));
}

// SetUp has set both variables, so they are removed again before the load. The recorder must still
// answer its defaults, and the trace file must not even be created.
TEST_F(RecordingTest, NothingIsWrittenWithoutTheTraceVariable) {
  unsetenv("KESH_RECORD_TRACE");
  unsetenv("KESH_RECORD_SCRIPT");
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Fader.dll"));
  auto* fad = Get<FADInterface>("FAD");
  ASSERT_NE(nullptr, fad);
  EXPECT_EQ(0, fad->fadUpdate(0.1f));
  Release("FAD", &fad);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Fader.dll"));
  EXPECT_FALSE(std::filesystem::exists(m_Trace));
}

// Every module the host loads, with the tags it must register for the host's road.
struct ModuleCase {
  // With the .dll ending, whose four characters the tests cut off to get the module's name.
  const char* file;
  // The complete list: the test compares the number of registered entries, so a tag added to a
  // module must be added here too.
  std::vector<const char*> tags;
};

const ModuleCase g_Modules[] = {
    {"Stickreader.dll", {"INP", "FFB"}}, {"Audiodriver.dll", {"SND"}},   {"Wordbank.dll", {"TXT", "TX2"}},
    {"Inputbinds.dll", {"CTL"}},         {"Entityhub.dll", {"OBJ"}},     {"Landscape.dll", {"TER"}},
    {"Flightlog.dll", {"EXP"}},          {"Opsdesk.dll", {"MMG", "MSN"}}, {"Displaydriver.dll", {"DSP", "D3D"}},
    {"Fader.dll", {"FAD"}},              {"Screenframe.dll", {"MNU"}},   {"Renderer.dll", {"GFX", "MLT"}},
    {"Sparkworks.dll", {"PTS"}},         {"Skyworks.dll", {"ENV"}},      {"Globe.dll", {"WLD"}},
    {"Camerarig.dll", {"VMG"}},          {"Radiotext.dll", {"MSG"}},     {"Voicebox.dll", {"SPC"}},
    {"Aerocore.dll", {"FLT"}},           {"Netlink.dll", {"NET"}},       {"Avionicsrec.dll", {"AVN"}},
};

// GoogleTest finds this by its name and prints the file in a failure message instead of the bytes
// of the struct.
void PrintTo(const ModuleCase& m, std::ostream* os) { *os << m.file; }

class EveryModuleTest : public RecordingTest, public ::testing::WithParamInterface<ModuleCase> {};

// Runs once per row of g_Modules and covers a whole life: load, look up the tags, free, and check
// that neither entries nor the mapped library remain.
TEST_P(EveryModuleTest, RegistersItsTagsWhileLoaded) {
  const ModuleCase& m = GetParam();
  // An empty file, not a missing one, because a missing script would add an error line to the
  // trace.
  Script("");
  // Counts are compared with this start value, since the core may hold entries of its own. For
  // Opsdesk, with MMG and MSN, the count must rise by 2 and fall back after the free.
  int before = core.interfaces.GetEntryCount();
  ASSERT_EQ(1, core.dll.dllLoadLibrary(m.file));
  EXPECT_EQ(before + static_cast<int>(m.tags.size()), core.interfaces.GetEntryCount()) << "no other tags";
  for (const char* tag : m.tags) {
    void* p = Get<void>(tag);
    EXPECT_NE(nullptr, p) << tag;
    Release(tag, &p);
  }
  EXPECT_EQ(1, core.dll.dllFreeLibrary(m.file));
  EXPECT_EQ(before, core.interfaces.GetEntryCount());
  // The pointer and length constructor keeps the first characters: Fader.dll has 9, so 5 remain
  // and give Fader.
  std::string name(m.file, std::string(m.file).size() - 4);
  EXPECT_EQ(Lines({"load " + name, "free " + name}), Trace());
  // Unregistered tags alone would not show that the library has left the process, so its .so file
  // is looked up among the mapped modules.
  EXPECT_FALSE(os::osIsModuleMapped((name + ".so").c_str()));
}

INSTANTIATE_TEST_SUITE_P(Host, EveryModuleTest, ::testing::ValuesIn(g_Modules),
                         [](const ::testing::TestParamInfo<ModuleCase>& info) {
                           std::string file = info.param.file;
                           // GoogleTest allows only letters, digits and underscores in a parameter
                           // name, so the ending with its dot has to go.
                           return file.substr(0, file.size() - 4);
                         });

}  // namespace
