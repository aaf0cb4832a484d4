// The module entries of Netlink: the NET service.
#include <cstdlib>
#include <string>

#include "NetworkLayer.h"
#include "Shell.h"
#include "interfaces/clk.h"
#include "interfaces/obj.h"
#include "interfaces/txt.h"
#include "shell/Switches.h"

namespace {

// Module-level glue that owns one network layer object, obtains the OBJ, TXT and CLK interfaces it
// works with from the shell, and registers it as NET once it has started. ExitDLL shuts the layer
// down first and only then gives the interfaces back, since the layer uses them to its end.
netlink::NetworkLayerClass g_Layer;
OBJInterface* g_Obj = nullptr;
TXTInterface* g_Txt = nullptr;
CLKInterface* g_Clk = nullptr;

// The transport's settings: the defaults, or KESH_NET_PEER's (the tests keep to 127.0.0.1 and a
// discovery port of their own with it).
peer::PeerSettings peerSettings() {
  peer::PeerSettings s;
  s.log = [](const char* line) { shellPrintf("%s", line); };
  if (const char* text = switchText(KeshSwitch::NetPeer)) {
    std::string error;
    // Parsing goes into a copy, so a text that fails part way leaves the defaults, log callback
    // included, untouched.
    peer::PeerSettings given = s;
    if (peer::peerParseSettings(text, &given, &error))
      s = given;
    else
      shellPrintf("...Netlink: KESH_NET_PEER ignored: %s", error.c_str());
  }
  return s;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("NET", ifm);
  shellGetInterface("OBJ", &g_Obj);
  shellGetInterface("TXT", &g_Txt);
  shellGetInterface("CLK", &g_Clk);
  if (!g_Layer.Initialize(g_Obj, g_Txt, g_Clk, peerSettings())) {
    shellPrintf("...Netlink: the network layer did not start.");
    return;
  }
  ifm->ifmRegisterInterface("NET", static_cast<NETInterface*>(&g_Layer), self);
  shellPrintf("NetworkLayer DLL (Netlink8) Initialized...");
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("NetworkLayer DLL (Netlink8) Deinitialized...");
  // Shutdown still unloads the layer's text file through TXT, so it has to come before TXT is
  // released.
  g_Layer.Shutdown();
  g_Shell.ifm->ifmUnregisterInterface("NET");
  if (g_Clk) shellReleaseInterface("CLK", &g_Clk);
  if (g_Txt) shellReleaseInterface("TXT", &g_Txt);
  if (g_Obj) shellReleaseInterface("OBJ", &g_Obj);
  shellExit("NET");
}
