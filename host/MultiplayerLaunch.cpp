#include "CommandLine.h"
#include "Host.h"
#include "IniFile.h"
#include "Shell.h"

// Hosting or joining a network game straight from a lobby's command line
// needs the network layer; until it is built such a request fails the start-up
// with a message instead of starting the menus as if nothing was asked.
int hostMultiplayerLaunch(const CommandLineClass& commandLine, IniFileClass&) {
  int host = commandLine.FindToken("host") >= 0;
  char address[KESH_MAX_PATH] = {};
  int join = commandLine.GetOption("join", address, sizeof address);
  if (!host && !join) return 1;
  hostReportFailure("Multiplayer launch from the command line is not available in this build.");
  return 0;
}
