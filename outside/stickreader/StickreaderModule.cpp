// The Stickreader module: the input manager (INP) and force feedback (FFB),
// which lives here because the input manager owns the joysticks.
#include "ForceFeedback.h"
#include "InputManager.h"
#include "Shell.h"

namespace {

stickreader::InputManagerClass g_Input;
stickreader::ForceFeedbackClass g_ForceFeedback(&g_Input);

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("INP", ifm);
  g_Input.Initialize();
  g_ForceFeedback.Initialize();
  ifm->ifmRegisterInterface("INP", static_cast<INPInterface*>(&g_Input), self);
  ifm->ifmRegisterInterface("FFB", static_cast<FFBInterface*>(&g_ForceFeedback), self);
  shellPrintf("Stickreader DLL Initialized...");
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("Stickreader DLL Deinitialized...");
  g_Shell.ifm->ifmUnregisterInterface("FFB");
  g_Shell.ifm->ifmUnregisterInterface("INP");
  g_ForceFeedback.Shutdown();
  g_Input.Shutdown();
  shellExit("INP");
}
