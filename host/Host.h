// The host program's own work: where things are, which modules live when, and
// the order of the menu and flight phases. All game behaviour is in modules.
#pragma once
#include <string>
#include <vector>

#include "interfaces/types.h"

class CommandLineClass;
class IniFileClass;

// Everything the host keeps for the whole run, read from startup.ini.
struct HostState {
  // [Debug] and [Window], first read.
  int outputLevel = 0;
  int skipMenu = 0;
  int windowMode = 0;
  int windowPosX = 0, windowPosY = 0, windowWidth = 0, windowHeight = 0;
  // startup.ini was damaged and kept aside: the new one is written with a window.
  int startupDamaged = 0;
  // What the player is told on screen once the menus stand (hostTellPlayer).
  std::vector<std::string> playerNotices;

  // [Directory], each joined to the working directory.
  char systemDirectory[KESH_MAX_PATH] = {};
  char menuDirectory[KESH_MAX_PATH] = {};
  char missionControlDirectory[KESH_MAX_PATH] = {};
  char flightDirectory[KESH_MAX_PATH] = {};
  char objectDirectory[KESH_MAX_PATH] = {};
  char terrainDirectory[KESH_MAX_PATH] = {};
  char soundDirectory[KESH_MAX_PATH] = {};
  char speechDirectory[KESH_MAX_PATH] = {};
  char controlDirectory[KESH_MAX_PATH] = {};
  char screenShotsDirectory[KESH_MAX_PATH] = {};
  char missionsDirectory[KESH_MAX_PATH] = {};
  char campaignsDirectory[KESH_MAX_PATH] = {};
  char pilotDataDirectory[KESH_MAX_PATH] = {};
  char netCacheDirectory[KESH_MAX_PATH] = {};

  // [System]: module file names as written.
  char inputManagerDll[KESH_MAX_PATH] = {};
  char soundManagerDll[KESH_MAX_PATH] = {};
  char displayManagerDll[KESH_MAX_PATH] = {};
  char textManagerDll[KESH_MAX_PATH] = {};
  char screenframeDll[KESH_MAX_PATH] = {};
  char rendererDll[KESH_MAX_PATH] = {};
  char landscapeDll[KESH_MAX_PATH] = {};
  char aerocoreDll[KESH_MAX_PATH] = {};
  char entityhubDll[KESH_MAX_PATH] = {};
  char camerarigDll[KESH_MAX_PATH] = {};
  char inputbindsDll[KESH_MAX_PATH] = {};
  char sparkworksDll[KESH_MAX_PATH] = {};
  char skyworksDll[KESH_MAX_PATH] = {};
  char globeDll[KESH_MAX_PATH] = {};
  char opsdeskDll[KESH_MAX_PATH] = {};
  char radiotextDll[KESH_MAX_PATH] = {};
  char voiceboxDll[KESH_MAX_PATH] = {};
  char faderDll[KESH_MAX_PATH] = {};
  char networkLayerDll[KESH_MAX_PATH] = {};
  char exporterDll[KESH_MAX_PATH] = {};

  char optionsFile[KESH_MAX_PATH] = {};
  char introMovieList[KESH_MAX_PATH] = {};

  // Per-phase start-up files and catalogs, each joined to its directory.
  char screenframeInitFile[KESH_MAX_PATH] = {};
  char menuDataCatalog[KESH_MAX_PATH] = {};
  char menuTextCatalog[KESH_MAX_PATH] = {};
  char aerocoreInitFile[KESH_MAX_PATH] = {};
  char flightDataCatalog[KESH_MAX_PATH] = {};
  char flightTextCatalog[KESH_MAX_PATH] = {};
  char objectDataCatalog[KESH_MAX_PATH] = {};
  char objectListFile[KESH_MAX_PATH] = {};
  char opsdeskInitFile[KESH_MAX_PATH] = {};
  char missionDataCatalog[KESH_MAX_PATH] = {};
  char missionTextCatalog[KESH_MAX_PATH] = {};
  char pilotListFile[KESH_MAX_PATH] = {};
  char speechCatalog[KESH_MAX_PATH] = {};
  char speechTextCatalog[KESH_MAX_PATH] = {};

  // The screen the next menu phase opens.
  char startScreenName[KESH_MAX_PATH] = {};

  int menuTextAppended = 0;
  int shuttingDown = 0;
  // Set by any start-up failure, so the program can exit non-zero.
  int startFailed = 0;
};

// Number of numbered extra catalog sets (ObjectData01.CAT, ...).
constexpr int kExtraCatalogCount = 1;

extern HostState g_Host;

// A failure that ends the run: kept in the debug output, written to stderr,
// and on a desktop shown in a message box as well.
void hostReportFailure(const char* text);
// A value the run goes on without: the debug output and stderr.
void hostReportNotice(const char* text);
// As a notice, and shown to the player in a message box over the first menu screen.
void hostTellPlayer(const char* text);

// Before the window exists: [Debug] and [Window] of the working directory's
// startup.ini. Window numbers that are no number, out of range, or whose
// edges would leave the coordinate range take their defaults with a notice.
void hostReadStartupIni();
// Start-up modules, catalogs and the mission manager; 0 stops the run.
int hostInit(const CommandLineClass& commandLine);
// 1 when a flight comes next; 0 to quit or on failure.
int menuPhaseRun();
// 1 when the menus come next; 0 to quit or on failure.
int flightPhaseRun();
void hostAskNextScreen();
void hostUnload();
// The whole run between window creation and destruction; 0.
int hostRun(const CommandLineClass& commandLine);

// The companion of a catalog in the numbered set i: "%s%02d" plus ".CAT".
void hostExtraCatalogPath(const char* catalog, int i, char* out, int size);

// The multiplayer launch asked on the command line. 1: the run goes on (a launch that failed is
// told over the main menu, outside any game).
int hostMultiplayerLaunch(const CommandLineClass& commandLine, IniFileClass& startupIni);
