// Mender2: keeps data catalogs up to date from one release to the next
// (`Mender2 --help`).
#include "MenderCommand.h"
#include "MenderCore.h"
#include "os/Os.h"

int main(int argc, char** argv) {
  if (mender::menderWantsHelp(argc, argv)) {
    mender::menderPrintHelp();
    return 0;
  }
  MenderCore core;
  if (!coreInit(core)) {
    os::osPrintError("Mender2: the core services could not start");
    return 1;
  }
  int status = mender::menderRun(argc, argv);
  coreShutdown(core);
  return status;
}
