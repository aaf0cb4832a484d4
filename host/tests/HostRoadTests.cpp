// The host's whole road through the real program code, with recording modules
// in place of every module it loads, checked against a trace written by hand.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HostMain.h"
#include "Shell.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace fs = std::filesystem;

namespace {

// SetUp gives this same path to the recording modules through KESH_RECORD_TRACE, so lines from
// appendTrace() and lines from the modules land in one file.
std::string g_TracePath;

// The stream is opened for appending and closed again for one line. The text is therefore in the
// file before the wrapped call goes on and a recording module adds a line of its own; a stream
// kept open could hold lines back and spoil the order.
void appendTrace(const std::string& line) {
  std::ofstream out(g_TracePath, std::ios::app);
  out << line << "\n";
}

// The host's own file manager with its catalog calls written into the trace,
// so they interleave with the modules' calls in true order.
class TracingFileManager final : public FMGInterface {
 public:
  // The wrapped manager is borrowed from CoreServices. Calls may come through here only while
  // those services are alive, which is to say during hostMain().
  explicit TracingFileManager(FMGInterface* inner) : m(inner) {}
  int fmgDirectoryExists(const char* d) override { return m->fmgDirectoryExists(d); }
  void fmgRemoveAllCatalogs() override { m->fmgRemoveAllCatalogs(); }
  // The line is written before the call is passed on, so it stands ahead of whatever the call
  // itself brings about. fmgRemoveCatalog() keeps the same order.
  int fmgAppendCatalog(const char* path) override {
    appendTrace(std::string("FMG fmgAppendCatalog(\"") + path + "\")");
    return m->fmgAppendCatalog(path);
  }
  void fmgRemoveCatalog(const char* path) override {
    appendTrace(std::string("FMG fmgRemoveCatalog(\"") + path + "\")");
    m->fmgRemoveCatalog(path);
  }
  int fmgOpenFile(const char* n, int f) override { return m->fmgOpenFile(n, f); }
  void fmgCloseFile(int id) override { m->fmgCloseFile(id); }
  int fmgReadFile(int id, void* b, int n) override { return m->fmgReadFile(id, b, n); }
  int fmgSeekFile(int id, int o, int w) override { return m->fmgSeekFile(id, o, w); }
  int fmgCreateFile(const char* n) override { return m->fmgCreateFile(n); }
  int fmgWriteFile(int id, const void* d, int n) override { return m->fmgWriteFile(id, d, n); }
  int fmgFileExists(const char* n, int d) override { return m->fmgFileExists(n, d); }
  int fmgGetFileSize(const char* n) override { return m->fmgGetFileSize(n); }
  void fmgSetBaseDirectory(const char* d) override { m->fmgSetBaseDirectory(d); }
  void fmgGetBaseDirectory(char* b, int s) override { m->fmgGetBaseDirectory(b, s); }
  int fmgPushDirectory() override { return m->fmgPushDirectory(); }
  void fmgPopDirectory() override { m->fmgPopDirectory(); }
  int fmgChangeDirectory(const char* d) override { return m->fmgChangeDirectory(d); }
  void fmgSetCacheDirectory(const char* d) override { m->fmgSetCacheDirectory(d); }
  void fmgGetCacheDirectory(char* b, int s) override { m->fmgGetCacheDirectory(b, s); }
  void fmgEnableCache(int f) override { m->fmgEnableCache(f); }
  int fmgWriteCacheFile(const char* n, const void* d, int b) override { return m->fmgWriteCacheFile(n, d, b); }
  void fmgClearCache() override { m->fmgClearCache(); }
  int fmgVerifyFile(const char* n, int s, uint32_t c) override { return m->fmgVerifyFile(n, s, c); }
  uint32_t fmgGetCheckSum(const char* n) override { return m->fmgGetCheckSum(n); }

 private:
  FMGInterface* m;
};

// Owned here because g_Shell.fmg holds a plain pointer to it for as long as hostMain() runs.
// TearDown lets it go after the run.
std::unique_ptr<TracingFileManager> g_Tracer;

// Reached through g_hostCoreReadyHook, which SetUp points here. From then on, code that takes the
// file manager from g_Shell goes through the tracer, while the real one in core.files still does
// the work.
void installTracer(CoreServices& core) {
  g_Tracer = std::make_unique<TracingFileManager>(&core.files);
  g_Shell.fmg = g_Tracer.get();
}

// A file that does not exist gives an empty list, so a test sees a missing trace as "no such line"
// and not as an error of its own. The '\r' is cut off because the settings files end their lines
// with "\r\n"; without that, comparing a whole line would fail.
std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// replaced again: "a-a" with "a" turned into "aa" becomes "aa-aa" and stops. The pattern must not
// be empty, since an empty one is found at each position and the loop would not end.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

// rfind(prefix, 0) can match at position 0 alone, so this is a test for how the line starts.
// Trace() drops these lines unless asked for them; the golden comparison then needs just one check
// that at least one activation arrived, whatever their number and place.
bool activationLine(const std::string& line) {
  return line.rfind("INP inpActivate", 0) == 0 || line.rfind("DSP dspSetActive", 0) == 0 ||
         line.rfind("GFX gfxSetActive", 0) == 0;
}

// A run folder with System/ holding the recording modules, and no startup.ini
// unless a test writes one.
class HostRoadTest : public ::testing::Test {
 protected:
  // The program finds System/ and startup.ini through the current folder, so the test process
  // itself moves into the run folder. The paths in the environment have to be set before Run(),
  // because the recording modules take them from there.
  void SetUp() override {
    // mkdtemp() writes the final name over the X characters in place, which is why the pattern is
    // a string that can be changed and is then kept as the folder's path.
    std::string pattern = testTempPath("kesh-road-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    m_Run = pattern;
    // A link is enough, as the modules are only read. When TearDown calls remove_all(), the link
    // is deleted and the folder it points to stays.
    fs::create_directory_symlink(KESH_RECORDING_DIR, m_Run + "/System");
    m_Saved = fs::current_path();
    fs::current_path(m_Run);
    g_TracePath = m_Run + "/trace.txt";
    setenv("KESH_RECORD_TRACE", g_TracePath.c_str(), 1);
    setenv("KESH_RECORD_SCRIPT", (m_Run + "/script.txt").c_str(), 1);
    setenv("KESH_DEBUG_LOG", (m_Run + "/debug.txt").c_str(), 1);
    g_hostCoreReadyHook = &installTracer;
  }
  // The hook is cleared first, so no later run in this process can install a tracer by accident,
  // and the tracer itself goes after it.
  void TearDown() override {
    g_hostCoreReadyHook = nullptr;
    g_Tracer.reset();
    // The process leaves the folder before it is deleted; otherwise the next test would start in a
    // current folder that no longer exists.
    fs::current_path(m_Saved);
    fs::remove_all(m_Run);
  }

  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is on disk before Run() starts, and a test can change the script or the settings between two
  // runs.
  void Write(const std::string& name, const std::string& text) { std::ofstream(m_Run + "/" + name) << text; }
  // Puts the program name in front, so the arguments a test gives start at argv[1]. The result is
  // the exit status: 0 for a normal end, 1 for a run that ended with a failure.
  int Run(std::vector<const char*> args = {}) {
    args.insert(args.begin(), "Kesh");
    return hostMain(static_cast<int>(args.size()), args.data());
  }
  // The trace file grows over all runs of one test. A test that wants to count the calls of its
  // second run alone removes g_TracePath in between.
  std::vector<std::string> Trace(bool withActivation = false) {
    std::vector<std::string> out;
    for (auto& l : readLines(g_TracePath))
      if (withActivation || !activationLine(l)) out.push_back(l);
    return out;
  }
  // Compares whole lines, so the text has to be the complete message and not a part of it.
  bool DebugHas(const std::string& text) {
    for (auto& l : readLines(m_Run + "/debug.txt"))
      if (l == text) return true;
    return false;
  }
  // Adds 1 for each line equal to the text. Activation lines are included here, unlike in a plain
  // Trace().
  int TraceCount(const std::string& text) {
    int n = 0;
    for (auto& l : Trace(true)) n += l == text;
    return n;
  }

  std::string m_Run;
  fs::path m_Saved;
};

TEST_F(HostRoadTest, MenuFlyOnceMenuQuitFollowsTheGoldenTrace) {
  // The numbers are the answers given call by call: the first mnuRun returns 0, which leads on to
  // the flight, the flight's 0 leads back to the menus, and the second mnuRun returns 1, which
  // ends the run.
  Write("script.txt",
        "MNU mnuRun = 0 1\n"
        "FLT fltRunFlight = 0\n"
        "MSN msnGetNextScreen text = DebriefScreen\n");
  EXPECT_EQ(0, Run());

  // The golden file holds $RUN and $STAMP where the text is known only at run time: the temporary
  // folder's name and the build stamp. Both are filled in before the comparison.
  char stamp[64];
  shellMakeBuildStamp(stamp, sizeof stamp);
  // The run folder is joined with the system's own separator.
  std::string run = fs::current_path().string();
  std::vector<std::string> expected;
  for (auto& l : readLines(KESH_GOLDEN_DIR "/fly-once.trace")) {
    // Blank lines and lines starting with '#' in the golden file are there for its reader and are
    // not expected in the trace.
    if (l.empty() || l[0] == '#') continue;
    expected.push_back(replaceAll(replaceAll(l, "$RUN", run), "$STAMP", stamp));
  }
  EXPECT_EQ(expected, Trace());
  EXPECT_GE(TraceCount("INP inpActivate(1)"), 1) << "the window's activation reaches the input manager";

  // Core shut-down in exact reverse of the start.
  std::vector<std::string> debug = readLines(m_Run + "/debug.txt");
  std::vector<std::string> order = {"File Manager deinitialized...", "DLL Library Manager deinitialized...",
                                    "Memory Manager interface unregistered...",
                                    "Debug System interface unregistered...", "Interface Manager deinitialized...",
                                    "Debug System deinitialized..."};
  // Each search starts from the previous hit, so other lines may stand between two steps, but a
  // step logged too early is not found. The position then stays at the end, and the steps after it
  // are reported as well.
  auto at = debug.begin();
  for (const auto& step : order) {
    at = std::find(at, debug.end(), step);
    EXPECT_NE(debug.end(), at) << "missing or out of order: " << step;
  }
}

TEST_F(HostRoadTest, MissingStartupIniIsCreatedWithEveryKeyOfTheSecondRead) {
  // The menus answer 1 at once, so this run has a start and an end but no flight; the files
  // checked below come from the start-up and the menu phase.
  Write("script.txt", "MNU mnuRun = 1\n");
  EXPECT_EQ(0, Run());
  // Read as plain text: the core services are gone once the run is over.
  std::map<std::string, std::set<std::string>> ini;
  std::string section;
  for (auto& l : readLines(m_Run + "/startup.ini")) {
    // For "[Startup]" the bracket closes at position 8, so substr(1, 7) gives "Startup". Lines
    // with an '=' then go under the latest section, with their key alone; values are not looked
    // at.
    if (!l.empty() && l[0] == '[')
      section = l.substr(1, l.find(']') - 1);
    else if (l.find('=') != std::string::npos)
      ini[section].insert(l.substr(0, l.find('=')));
  }
  // A choice of keys from the sections that must exist. The totals below cover the rest of
  // [Directory] and [System].
  const char* keys[][2] = {
      {"Startup", "IntroMovieList"}, {"Startup", "StartupScreen"}, {"Directory", "SystemDirectory"},
      {"Directory", "NetCacheDirectory"}, {"System", "InputManagerDLL"}, {"System", "ExporterDLL"},
      {"System", "NetworkLayerDLL"}, {"Options", "OptionsFile"}, {"Screenframe", "TextFile"},
      {"Aerocore", "InitFile"}, {"Objects", "DataFile"}, {"Opsdesk", "PilotListFile"}, {"Speech", "TextFile"}};
  for (auto& k : keys) EXPECT_EQ(1u, ini[k[0]].count(k[1])) << k[0] << " " << k[1];
  // A key added to or taken from what the host writes changes these totals, so they have to be
  // adjusted together with it.
  EXPECT_EQ(14u, ini["Directory"].size());
  EXPECT_EQ(20u, ini["System"].size());
  // ini[...] in the loop above creates a section that is missing, so this check works by count()
  // and only for sections that the key table does not name.
  EXPECT_EQ(0u, ini.count("Debug"));
  EXPECT_EQ(0u, ini.count("Window"));
  EXPECT_EQ(0u, ini.count("NetLaunch"));
  EXPECT_EQ(0, TraceCount("FLT fltRunFlight(\"" + fs::current_path().string() +
                          "\\Flight\", \"" + fs::current_path().string() + "\\Flight\\Aerocore.ini\")"))
      << "quitting from the menu skips the flight";
  EXPECT_TRUE(fs::is_directory(m_Run + "/ScreenShots"));
  EXPECT_TRUE(fs::is_directory(m_Run + "/PilotData"));
  EXPECT_TRUE(fs::exists(m_Run + "/Options.ini")) << "the options file is completed with its defaults";
}

// Two runs: in the first the named module has no file, in the second the file is there but is
// plain text. The message has to tell the two apart, and both runs end with status 1.
TEST_F(HostRoadTest, AModuleThatDoesNotLoadStopsTheRunWithItsMessage) {
  // The settings name the module with ".dll"; the message shows the file really looked for, with
  // ".so" and the system folder in front.
  Write("startup.ini", "[System]\r\nSoundManagerDLL=Nosuch.dll\r\n");
  Write("script.txt", "");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(1, Run());
  std::string err = ::testing::internal::GetCapturedStderr();
  // The player is told which file is missing, relative to the run folder.
  EXPECT_NE(std::string::npos, err.find("Kesh: Unable to load SoundManager DLL Nosuch.dll! (System/Nosuch.so not found)\n"))
      << err;
  EXPECT_TRUE(DebugHas("Unable to load SoundManager DLL Nosuch.dll! (System/Nosuch.so not found)"));
  // A file of that name that is no module is told apart from a missing one.
  fs::create_directory(m_Run + "/Damaged");
  // The input manager is the first module loaded, so the run with this folder stops before a
  // single recording module is in.
  std::ofstream(m_Run + "/Damaged/Stickreader.so") << "not a module\n";
  Write("startup.ini", "[Directory]\r\nSystemDirectory=Damaged\r\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(1, Run());
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos,
            err.find("Unable to load InputManager DLL Stickreader.dll! (Damaged/Stickreader.so is there but does not load)"))
      << err;
  // The trace holds both runs. The pair comes from the first one, where Stickreader was already
  // loaded when the sound manager failed; the second run could load nothing and adds no line.
  std::vector<std::string> modules;
  for (auto& l : Trace())
    if (l.rfind("load ", 0) == 0 || l.rfind("free ", 0) == 0) modules.push_back(l);
  EXPECT_EQ((std::vector<std::string>{"load Stickreader", "free Stickreader"}), modules)
      << "what was loaded is freed again";
}

TEST_F(HostRoadTest, AModuleThatLoadsWithoutItsInterfaceStopsTheRun) {
  // Makes the Landscape module load without registering its TER interface. Loading and fetching
  // the interface are separate steps, and this makes the second one fail.
  Write("script.txt", "Landscape register TER = 0\n");
  EXPECT_EQ(1, Run());
  EXPECT_TRUE(DebugHas("Unable to get Interface TER!"));
  // The interface is not started, yet the module did load and so has to be freed exactly once.
  EXPECT_EQ(0, TraceCount("TER terStart()"));
  EXPECT_EQ(1, TraceCount("free Landscape"));
}

TEST_F(HostRoadTest, AStampRefusedByTheMenuEndsThePhaseAndTheRun) {
  Write("script.txt", "MNU mnuVerifyHostStamp = 2\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(1, Run());
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("Kesh: Screenframe.dll is from another build of the program")) << err;
  // A search inside the line, since the traced call carries its arguments. Neither the menus nor,
  // as the next check shows, the flight's Renderer may start after the refusal.
  for (auto& l : Trace()) EXPECT_EQ(std::string::npos, l.find("mnuRun")) << l;
  EXPECT_EQ(0, TraceCount("load Renderer"));
  EXPECT_EQ(1, TraceCount("free Screenframe"));
}

TEST_F(HostRoadTest, ARefusedFlightEndsTheRunWithItsReasonAndAQuitDoesNot) {
  // The player quits from the flight: a normal end, nothing to report.
  Write("script.txt", "MNU mnuRun = 0\nFLT fltRunFlight = 1\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(0, Run());
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string::npos, err.find("could not start")) << err;

  // The same answer from a flight engine that could not load the flight.
  Write("script.txt", "MNU mnuRun = 0\nFLT fltRunFlight = 1\nFLT fltGetLoadFailure text = ...error while loading terrain!\n");
  // The first run's trace is removed so that the counts below belong to the refused flight alone.
  fs::remove(g_TracePath);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(1, Run());
  err = ::testing::internal::GetCapturedStderr();
  // fltRunFlight answers 1 in both runs. Just the text from fltGetLoadFailure tells a failed load
  // from a player's quit, and it is repeated word for word after the host's own opening.
  EXPECT_NE(std::string::npos, err.find("Kesh: The flight could not start: ...error while loading terrain!\n")) << err;
  EXPECT_EQ(1, TraceCount("free Renderer")) << "the phase's modules are freed as after any flight";
  EXPECT_EQ(1, TraceCount("load Screenframe")) << "no menu phase after the refused flight";
}

// The menu framework answers 1 for the player's quit and for menus that could not start; only
// the second leaves a reason, and only then does the run end as failed.
TEST_F(HostRoadTest, MenusThatCannotStartEndTheRunWithTheirReason) {
  // The second line is what sets this run apart from a plain quit: mnuRun answers 1 in both, and
  // the reason comes from mnuGetStartFailure.
  Write("script.txt", "MNU mnuRun = 1\nMNU mnuGetStartFailure text = ...unable to initialize the display for the menus!\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(1, Run());
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("Kesh: The menus could not start: ...unable to initialize the display")) << err;
  EXPECT_EQ(1, TraceCount("free Screenframe")) << "the phase's modules are freed as after any menu phase";
  EXPECT_EQ(0, TraceCount("load Renderer")) << "no flight after the refused menus";
}

// [Window] values at their extremes: the host's start-up stays free of signed
// overflow (the sanitizer build checks), takes defaults with a notice, and a
// window that cannot be made ends the run naming the size asked for.
// A startup.ini or Options.ini that is not text (a bad disk, a stray copy) is kept aside whole
// as ".bad", the player is told, and the new files hold a window and defaults that exist.
TEST_F(HostRoadTest, DamagedSettingsFilesAreKeptAsideAndTheNewOnesKeepAWindow) {
  // Bytes from a linear congruential generator with a fixed start, so a failure can be repeated
  // exactly. They are taken from bit 16 upwards because the lowest bits of such a generator repeat
  // after a few steps. The unsigned arithmetic wraps, which is well defined.
  std::string noise(3000, '\0');
  uint32_t seed = 99;
  for (char& c : noise) c = char((seed = seed * 1103515245u + 12345u) >> 16);
  // One file starts as readable text and turns to noise, the other starts with noise and ends in a
  // readable section, so damage is tried at either end.
  const std::string startup = "[Window]\r\nWindowMode=TRUE\r\n" + noise, options = noise + "\r\n[Quickfight]\r\n";
  Write("startup.ini", startup);
  Write("Options.ini", options);
  Write("script.txt", "MNU mnuRun = 1\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(0, Run());
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("startup.ini is damaged")) << err;
  EXPECT_NE(std::string::npos, err.find("Options.ini.bad")) << err;
  // Both told on screen too: handed to the menus before their run, each once.
  std::vector<std::string> notices;
  for (const std::string& l : Trace())
    if (l.rfind("MNU mnuAddNotice(", 0) == 0) notices.push_back(l);
  ASSERT_EQ(2u, notices.size()) << ::testing::PrintToString(Trace());
  EXPECT_NE(std::string::npos, notices[0].find("startup.ini is damaged")) << notices[0];
  EXPECT_NE(std::string::npos, notices[1].find("Options.ini.bad")) << notices[1];
  std::vector<std::string> trace = Trace();
  // Compares positions in the trace. notices[1] is the later of the two, so finding it before the
  // first mnuRun places both ahead of the menus.
  EXPECT_LT(std::find(trace.begin(), trace.end(), notices[1]) - trace.begin(),
            std::find_if(trace.begin(), trace.end(), [](const std::string& l) { return l.rfind("MNU mnuRun(", 0) == 0; }) -
                trace.begin());
  // Reads in binary and as one piece, because the copies are compared byte for byte: readLines()
  // would drop '\r' and the line structure of the noise.
  auto whole = [&](const std::string& name) {
    std::ifstream in(m_Run + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(startup, whole("startup.ini.bad"));
  EXPECT_EQ(options, whole("Options.ini.bad"));
  std::string made = whole("startup.ini");
  // The new file has to name a size as well as the mode, so that the next start has a window it
  // can make.
  EXPECT_NE(std::string::npos, made.find("[Window]\r\nWindowMode=TRUE\r\nWindowWidth=800\r\nWindowHeight=600")) << made;
  std::string chosen = whole("Options.ini");
  EXPECT_NE(std::string::npos, chosen.find("MissionMap=Harjuranta")) << "the sample terrain";
  // A control byte that belongs to the noise and not to settings text; finding it would mean the
  // damage was carried over into the new file.
  EXPECT_EQ(std::string::npos, chosen.find('\x01'));

  // The next run reads the new files as they are: nothing more is set aside or told.
  fs::remove(m_Run + "/startup.ini.bad");
  fs::remove(g_TracePath);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(0, Run());
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string::npos, err.find("damaged")) << err;
  EXPECT_FALSE(fs::exists(m_Run + "/startup.ini.bad"));
  for (const std::string& l : Trace()) EXPECT_NE(0u, l.rfind("MNU mnuAddNotice(", 0)) << "told again: " << l;
}

TEST_F(HostRoadTest, ExtremeWindowNumbersTakeDefaultsOrNameTheWindowThatFailed) {
  // The status is the exit status expected of the run, and the texts must all appear in its error
  // output. An empty list asks for more: no notice about [Window] at all.
  struct Case {
    const char* window;
    int status;
    std::vector<const char*> said;
  };
  // A position is refused when position plus size passes 2147483647. 2147483647 + 999999999 does,
  // so 0 is taken; -2147483648 + 640 and -2147483648 + 999999999 do not, so they bring no such
  // notice. The size of 999999999 fails the run when windowed, but not full-screen, where the
  // window takes the monitor's size. 99999999999 does not fit in 32 bits and counts as no number.
  const Case cases[] = {
      {"WindowMode=TRUE\r\nWindowPosX=-2147483648\r\nWindowPosY=-2147483648\r\nWindowWidth=640\r\nWindowHeight=480",
       0, {}},
      {"WindowMode=TRUE\r\nWindowWidth=-5\r\nWindowHeight=-5", 0,
       {"WindowWidth=-5 is not a size; 0 taken.", "WindowHeight=-5 is not a size; 0 taken."}},
      {"WindowMode=TRUE\r\nWindowPosX=2147483647\r\nWindowWidth=999999999\r\nWindowHeight=480", 1,
       {"WindowPosX=2147483647 with WindowWidth=999999999 ends past the last coordinate; WindowPosX=0 taken.",
        "Unable to create the main window of 999999999 x 480 (windowed"}},
      {"WindowMode=FALSE\r\nWindowPosX=-2147483648\r\nWindowPosY=2147483647\r\nWindowWidth=999999999\r\n"
       "WindowHeight=999999999",
       0, {"WindowPosY=2147483647 with WindowHeight=999999999 ends past"}},
      {"WindowMode=TRUE\r\nWindowPosX=nan\r\nWindowPosY=-inf\r\nWindowWidth=99999999999\r\nWindowHeight=64px", 0,
       {"WindowPosX=nan is not a usable number; 0 taken.", "WindowPosY=-inf is not a usable number",
        "WindowWidth=99999999999 is not a usable number"}},
  };
  Write("script.txt", "MNU mnuRun = 1\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    // Replaces the whole file, so nothing a previous case left there, or the host added to it,
    // carries over.
    Write("startup.ini", std::string("[Window]\r\n") + c.window + "\r\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(c.status, Run());
    std::string err = ::testing::internal::GetCapturedStderr();
    for (const char* text : c.said) EXPECT_NE(std::string::npos, err.find(text)) << err;
    if (c.said.empty()) {
      EXPECT_EQ(std::string::npos, err.find("startup.ini [Window]")) << err;
    }
  }
}

TEST_F(HostRoadTest, TheExporterIsLoadedOnlyWhenNamed) {
  Write("script.txt", "MNU mnuRun = 1\n");
  // This run starts without a startup.ini, so the host goes by its defaults, and these name no
  // exporter.
  EXPECT_EQ(0, Run());
  EXPECT_EQ(0, TraceCount("load Flightlog"));

  fs::remove(g_TracePath);
  Write("startup.ini", "[System]\r\nExporterDLL=Flightlog.dll\r\n");
  EXPECT_EQ(0, Run());
  std::vector<std::string> trace = Trace();
  // The exporter has a fixed place in the order: loaded directly after Landscape, and freed
  // directly before Opsdesk. Both iterators are checked before the neighbour is read.
  auto landscape = std::find(trace.begin(), trace.end(), "load Landscape");
  ASSERT_NE(trace.end(), landscape);
  EXPECT_EQ("load Flightlog", *(landscape + 1));
  auto unload = std::find(trace.begin(), trace.end(), "free Flightlog");
  ASSERT_NE(trace.end(), unload);
  EXPECT_EQ("free Opsdesk", *(unload + 1)) << "the exporter goes first at unload";
}

// The recording modules have no network layer: the player is told over the main menu, and the
// run goes on outside any game.
TEST_F(HostRoadTest, AMultiplayerRequestThatCannotBeMetStartsTheMenusWithItsReason) {
  Write("script.txt", "MNU mnuRun = 1\n");
  // The arguments reach the program as argv[1] and argv[2]. The status is 0, since a network game
  // that cannot be made is a notice and not a failed run.
  EXPECT_EQ(0, Run({"-host", "-n:Jean-Luc"}));
  const std::string told = "The network game could not be created: the network layer is not available.";
  EXPECT_TRUE(DebugHas(told));
  // The network layer is tried once and the mission mode is not switched to the network game, so
  // the menus start as they would without the request.
  EXPECT_EQ(1, TraceCount("MMG mmgLoadNetworkLayer()"));
  EXPECT_EQ(1, TraceCount("MNU mnuAddNotice(\"" + told + "\")"));
  EXPECT_EQ(0, TraceCount("MMG mmgSelectMissionMode(\"Netduel\")"));
  std::string options;
  for (auto& l : readLines(m_Run + "/Options.ini")) options += l + "\n";
  // The saved options must not claim a launch into a game after the request has failed.
  EXPECT_NE(std::string::npos, options.find("LobbyLaunched=FALSE")) << options;
}

}  // namespace
