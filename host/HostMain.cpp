#include "HostMain.h"

#include <memory>
#include <string>

#include "CommandLine.h"
#include "Host.h"
#include "HostWindow.h"
#include "Shell.h"
#include "StartupChecks.h"
#include "Window.h"
#include "core/CoreServices.h"

void (*g_hostCoreReadyHook)(CoreServices& core) = nullptr;

namespace {

// Message boxes of an unattended run go to the debug output as well as stderr.
void logMessageBox(const char* line) { shellPrintf("%s", line); }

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
  g_Host = HostState{};
  auto core = std::make_unique<CoreServices>();
  if (!coreInit(*core)) return 1;
  win::winSetMessageBoxLog(&logMessageBox);
  if (g_hostCoreReadyHook) g_hostCoreReadyHook(*core);

  int status = 1;
  if (hostCheckDirectX()) {
    hostReadStartupIni();
    if (hostCreateWindow(0, HOST_SW_SHOWNORMAL)) {
      // The lobby's options are written -name:value.
      CommandLineClass commandLine(joinArguments(argc, argv).c_str(), "-");
      hostRun(commandLine);
      hostDestroyWindow();
      win::winPostQuitMessage(0);
      shellPumpMessages();
      status = g_Host.startFailed ? 1 : 0;
    } else {
      shellPrintf("Unable to create the main window!");
    }
  }
  win::winSetMessageBoxLog(nullptr);
  coreShutdown(*core);
  return status;
}
