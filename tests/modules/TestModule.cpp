// A real module built from the shell: registers two tags, counts its static
// construction, and shows which shell it carries.
#include "Shell.h"
#include "TestModuleInterface.h"

namespace {

int g_ConstructorRuns = 0;
int g_InitCalls = 0;
int g_Value = 0;
const char* g_Stamp = nullptr;
char* volatile g_Block = nullptr;

struct StaticProbe {
  StaticProbe() { ++g_ConstructorRuns; }
} g_Probe;

class TestModule final : public TestModuleInterface {
 public:
  int GetConstructorRuns() override { return g_ConstructorRuns; }
  int GetInitCalls() override { return g_InitCalls; }
  void SetValue(int value) override { g_Value = value; }
  int GetValue() override { return g_Value; }
  const char* GetModuleCode() override { return g_Shell.moduleCode; }
  void NewAndDelete(size_t size) override {
    // Through a volatile global, so the compiler cannot elide the pair.
    g_Block = new char[size];
    g_Block[0] = 1;
    delete[] g_Block;
    g_Block = nullptr;
  }
  const char* GetBuildStamp() override { return g_Stamp; }
} g_Module, g_Second;

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  ++g_InitCalls;
  g_Stamp = shellInit(TEST_MODULE_CODE, ifm);
  ifm->ifmRegisterInterface(TEST_TAG1, static_cast<TestModuleInterface*>(&g_Module), self);
  ifm->ifmRegisterInterface(TEST_TAG2, static_cast<TestModuleInterface*>(&g_Second), self);
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  g_Shell.ifm->ifmUnregisterInterface(TEST_TAG2);
  g_Shell.ifm->ifmUnregisterInterface(TEST_TAG1);
  shellExit(TEST_MODULE_CODE);
}
