// libFuzzer entry for the mission event script: any text is parsed to its end, then the events
// are bound and stepped against a mission manager with no mission. The input buffer is handed
// over without a terminator, so a read past its end is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "MissionControl.h"
#include "MissionGlobals.h"
#include "core/CoreServices.h"

namespace {

struct FuzzSetup {
  CoreServices core;
  MissionControlClass* manager = nullptr;
  FuzzSetup() {
    coreInit(core);
    manager = new MissionControlClass;
    manager->msnInit();
  }
  ~FuzzSetup() {
    manager->msnExit();
    delete manager;
    coreShutdown(core);
  }
};

FuzzSetup& setup() {
  static FuzzSetup instance;
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup();
  // A copy of exactly the input's bytes: the sanitizer sees any read past them.
  std::vector<char> text(data, data + size);
  MissionScriptClass script;
  script.Parse(text.data(), text.size());
  for (int i = 0; i < script.GetEventCount(); ++i) {
    const MissionEventClass* e = script.GetEvent(i);
    if (!e || e->conditions.empty()) abort();  // every event holds the condition it opened with
  }
  script.Prepare();
  for (int frame = 0; frame < 3; ++frame) script.Update();
  script.Clear();
  return 0;
}
