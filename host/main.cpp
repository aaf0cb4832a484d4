// Kesh: the host program. Its start-up, window and phases are not built yet;
// it starts and stops its core services so the module system can be checked.
#include <cstdio>

#include "core/CoreServices.h"

int main(int argc, char** argv) {
  static CoreServices core;
  if (!coreInit(core)) {
    fprintf(stderr, "Kesh: unable to start the core services\n");
    return 1;
  }
  coreShutdown(core);
  fprintf(stderr, "Kesh: the host program is not built yet (core services start and stop only)\n");
  return 1;
}
