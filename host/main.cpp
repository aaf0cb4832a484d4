// Kesh: the host program.
#include "HostMain.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
  const int status = hostMain(argc, argv);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer build's leak check runs here, once the program's own threads have ended and
  // the graphics driver's wait idle, instead of among the exit handlers: there the driver's
  // threads end while the checker stops them, and on a loaded machine it can find one half
  // gone and crash. A check here also turns the one at exit off.
  __lsan_do_leak_check();
#endif
  return status;
}
