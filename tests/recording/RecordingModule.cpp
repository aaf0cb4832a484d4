// The entry of every recording module. Compiled once per module with its name
// (REC_MODULE_NAME), module code (REC_MODULE_CODE) and space-separated tags (REC_MODULE_TAGS).
#include <cstring>

#include "Recording.h"
#include "Shell.h"

namespace {

constexpr int MaxTags = 8;

struct TagSlot {
  // Seven characters and a terminator; readTags drops the rest of a longer tag.
  char tag[8];
  int registered;
};
TagSlot g_Tags[MaxTags];
int g_TagCount = 0;

void readTags() {
  g_TagCount = 0;
  for (const char* p = REC_MODULE_TAGS; *p && g_TagCount < MaxTags;) {
    while (*p == ' ') ++p;
    // The slot is filled before it is counted, so trailing spaces leave a blank slot outside the
    // count.
    TagSlot& slot = g_Tags[g_TagCount];
    memset(&slot, 0, sizeof slot);
    int n = 0;
    for (; *p && *p != ' '; ++p)
      if (n < 7) slot.tag[n++] = *p;
    if (n) ++g_TagCount;
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit(REC_MODULE_CODE, ifm);
  // The load line goes out before the script is read, so that script errors follow it in the
  // trace.
  recTraceLine("load " REC_MODULE_NAME);
  recLoadScript(REC_MODULE_NAME, REC_MODULE_TAGS);
  readTags();
  for (int i = 0; i < g_TagCount; ++i) {
    void* iface = nullptr;
    // registered stays 0 for a tag the script left out or no recorder answers, and ExitDLL then
    // skips it.
    if (ifm && recShouldRegister(g_Tags[i].tag) && recFindTag(g_Tags[i].tag, &iface))
      g_Tags[i].registered = ifm->ifmRegisterInterface(g_Tags[i].tag, iface, self);
  }
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  for (int i = g_TagCount - 1; i >= 0; --i) {
    if (g_Tags[i].registered && g_Shell.ifm) g_Shell.ifm->ifmUnregisterInterface(g_Tags[i].tag);
    g_Tags[i].registered = 0;
  }
  recTraceLine("free " REC_MODULE_NAME);
  recClearScript();
  shellExit(REC_MODULE_CODE);
}
