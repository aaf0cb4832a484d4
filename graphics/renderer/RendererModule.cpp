// The module entries of Renderer: the graphics engine's one object under GFX and MLT.
#include "RendererClass.h"
#include "Shell.h"

namespace {

RendererClass g_Object;

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("GFX", ifm);
  rendererSaveFpuControl();
  g_Object.ResetFrameState();
  ifm->ifmRegisterInterface("GFX", static_cast<GFXInterface*>(&g_Object), self);
  ifm->ifmRegisterInterface("MLT", static_cast<MLTInterface*>(&g_Object), nullptr);
  shellPrintf("Renderer DLL (DirectX 9.0) Initialized...");
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("Renderer DLL Deinitialized...");
  g_Shell.ifm->ifmUnregisterInterface("MLT");
  g_Shell.ifm->ifmUnregisterInterface("GFX");
  shellExit("GFX");
}
