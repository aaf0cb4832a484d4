// What the player is told of a run that cannot go on, or goes on without a
// value it was given.
#include <cstdio>

#include "Host.h"
#include "Shell.h"
#include "Window.h"

void hostReportFailure(const char* text) {
  shellPrintf("%s", text);
  fprintf(stderr, "Kesh: %s\n", text);
  // As the start-up check's box: on a desktop the player may never see stderr.
  win::winShowMessageBox(static_cast<win::Window*>(g_Shell.window), "Error!", text, win::WIN_MB_ERROR);
}

void hostReportNotice(const char* text) {
  shellPrintf("%s", text);
  fprintf(stderr, "Kesh: %s\n", text);
}

void hostTellPlayer(const char* text) {
  hostReportNotice(text);
  g_Host.playerNotices.emplace_back(text);
}
