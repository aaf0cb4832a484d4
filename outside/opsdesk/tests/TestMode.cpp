// A tiny mission-mode module for the Opsdesk tests: in InitDLL it reads the mission-control
// folder through MMG, as a mode's msnInit does, and registers TEST_MODE_TAG (MSN, or NET for
// the network-layer tests) unless TEST_MODE_NO_MSN.
#include "Shell.h"
#include "Text.h"
#include "TestModeInterface.h"
#include "interfaces/mmg.h"

#ifndef TEST_MODE_TAG
#define TEST_MODE_TAG "MSN"
#endif

namespace {

char g_Directory[KESH_MAX_PATH] = {};

class TestMode final : public TestModeInterface {
 public:
  const char* GetModeName() override { return TEST_MODE_NAME; }
  const char* GetMissionControlDirectory() override { return g_Directory; }
} g_Mode;

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("MSN", ifm);
  MMGInterface* mmg = nullptr;
  if (shellGetInterface("MMG", &mmg)) {
    mmg->mmgGetMissionControlDirectory(g_Directory, sizeof g_Directory);
    shellReleaseInterface("MMG", &mmg);
  }
#ifndef TEST_MODE_NO_MSN
  ifm->ifmRegisterInterface(TEST_MODE_TAG, static_cast<TestModeInterface*>(&g_Mode), self);
#endif
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
#ifndef TEST_MODE_NO_MSN
  g_Shell.ifm->ifmUnregisterInterface(TEST_MODE_TAG);
#endif
  shellExit("MSN");
}
