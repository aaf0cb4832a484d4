// A test-only flight engine that accepts the host's stamp and then refuses
// every flight the way a flight engine does that cannot load one: its reason
// in the APP text, and 1 ("the game ends") from fltRunFlight.
#include "Shell.h"
#include "interfaces/flt.h"

namespace {

class RefusingFlightClass final : public FLTInterface {
 public:
  int fltRunFlight(const char*, const char*) override {
    shellPrintf("...error while loading terrain!");
    shellSetAppText("...error while loading terrain!");
    return 1;
  }
  void fltSetExitCode(int) override {}
  float fltGetTimeCompression() override { return 1.0f; }
  int fltIsPaused() override { return 0; }
  int fltPause(int) override { return 0; }
  void fltSetScreenShotDirectory(const char*) override {}
  void fltTakeScreenShot() override {}
  char* fltGetFlightDirectory(char* buffer, int size) override {
    if (buffer && size > 0) buffer[0] = 0;
    return buffer;
  }
  float fltGetStepRate() override { return 0.0f; }
  float fltReserved9() override { return 0.0f; }
  int fltIsNetworkReady() override { return 0; }
  int fltCheckHostIdentity(const char*) override { return 0; }
  int fltLoadFlight(const char*) override { return 0; }
  void fltUnloadFlight() override {}
  void fltFrameStep() override {}
};

RefusingFlightClass g_Flight;

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("FLT", ifm);
  ifm->ifmRegisterInterface("FLT", static_cast<FLTInterface*>(&g_Flight), self);
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_Shell.ifm->ifmUnregisterInterface("FLT");
  shellExit("FLT");
}
