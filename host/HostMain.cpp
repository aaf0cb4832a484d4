/*
 * Turns the command line into one complete run and an exit status. A help request is answered
 * before any service starts. Otherwise unknown switches are named on stderr, and the arguments are
 * joined into one text for hostRun, which works between window creation and destruction. g_Host
 * links the steps: it is reset first, filled from startup.ini, used to place the window, and read
 * at the end for the status.
 */
#include "HostMain.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "CommandLine.h"
#include "Host.h"
#include "HostWindow.h"
#include "Shell.h"
#include "StartupChecks.h"
#include "Window.h"
#include "core/CoreServices.h"
#include "shell/Switches.h"

void (*g_hostCoreReadyHook)(CoreServices& core) = nullptr;

namespace {

// Message boxes of an unattended run go to the debug output as well as stderr.
void logMessageBox(const char* line) { shellPrintf("%s", line); }

// The switches a lobby program starts a network game with; -name or -name:value.
const char* const kSwitches[] = {"host", "join", "n", "c", "g", "m", "s", "p", "gamespy"};

const char kUsage[] =
    "Usage: Kesh [switches]\n"
    "Starts Talvora in the current folder, the run tree: startup.ini, Options.ini, System/ and the data folders.\n"
    "\n"
    "Switches (a lobby program starts a network game with them):\n"
    "  -host            host a network game at once\n"
    "  -join:ADDRESS    join the network game at ADDRESS\n"
    "  -n:NAME          player name\n"
    "  -c:INDEX         player colour, 0 to 15\n"
    "  -g:TYPE          game type when hosting: 1 cooperative mission, else dogfight\n"
    "  -m:COUNT         most players when hosting (16)\n"
    "  -s:NAME          session name when hosting\n"
    "  -p:PASSWORD      session password\n"
    "  -gamespy         when joining: the game came from a game-listing service\n"
    "  --help, -h       this text\n"
    "  -c and -m outside their range take the nearest end. A join that fails (no address, an\n"
    "  address that does not resolve, nobody there) says why over the main menu.\n"
    "\n";

bool isHelp(const char* arg) {
  return strcmp(arg, "--help") == 0 || strcmp(arg, "-help") == 0 || strcmp(arg, "-h") == 0 ||
         strcmp(arg, "-?") == 0;
}

// Names each unknown switch once on stderr; the run goes on without it.
void reportUnknownSwitches(int argc, const char* const* argv) {
  std::set<std::string> named;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Words without a dash belong to the value before them.
    if (!arg || arg[0] != '-') continue;
    std::string name(arg + 1, strcspn(arg + 1, ":"));
    bool known = false;
    for (const char* s : kSwitches) known = known || strcasecmp(name.c_str(), s) == 0;
    // Known switches match in any case, but the set compares exactly, so -Foo and -foo are each
    // reported.
    if (known || !named.insert(name).second) continue;
    fprintf(stderr, "Kesh: unknown switch -%s ignored (Kesh --help lists the switches)\n", name.c_str());
  }
}

std::string joinArguments(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    text += argv[i];
    text += ' ';
  }
  return text;
}

}  // namespace

int hostMain(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] && isHelp(argv[i])) {
      fputs(kUsage, stdout);
      fputs(switchHelpText().c_str(), stdout);
      return 0;
    }
  reportUnknownSwitches(argc, argv);
  // hostDestroyWindow leaves shuttingDown at 1, which makes hostWindowProc pass everything to the
  // default handler, so a second call in one process needs a fresh state.
  g_Host = HostState{};
  auto core = std::make_unique<CoreServices>();
  if (!coreInit(*core)) return 1;
  win::winSetMessageBoxLog(&logMessageBox);
  if (g_hostCoreReadyHook) g_hostCoreReadyHook(*core);

  int status = 1;
  if (hostCheckDirectX()) {
    // Must come before hostCreateWindow, which takes its rectangle from the values read here.
    hostReadStartupIni();
    if (hostCreateWindow(0, HOST_SW_SHOWNORMAL)) {
      // The lobby's options are written -name:value.
      CommandLineClass commandLine(joinArguments(argc, argv).c_str(), "-");
      hostRun(commandLine);
      hostDestroyWindow();
      win::winPostQuitMessage(0);
      shellPumpMessages();
      // hostRun returns 0 even after a failure, so only startFailed tells the two endings apart.
      status = g_Host.startFailed ? 1 : 0;
    }
  }
  win::winSetMessageBoxLog(nullptr);
  coreShutdown(*core);
  return status;
}
