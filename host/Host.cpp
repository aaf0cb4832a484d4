/*
 * Runs the program from start-up to exit: it reads startup.ini, loads the modules and catalogs
 * that stay for the whole run, then alternates a menu phase and a flight phase until one of them
 * ends the run or the message pump stops. The shared g_Host carries paths, window settings and
 * results between these steps. hostReadStartupIni comes before hostInit, which uses the output
 * level, window size and damage flag it stored. Each phase appends its catalogs, loads its
 * modules, fetches interfaces by tag and undoes all this before it returns. hostRun returns 0 in
 * every case; a failed start is told by g_Host.startFailed.
 */
#include "Host.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "CommandLine.h"
#include "Dir.h"
#include "IniFile.h"
#include "Os.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/ctl.h"
#include "interfaces/flt.h"
#include "interfaces/inp.h"
#include "interfaces/mmg.h"
#include "interfaces/mnu.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"
#include "interfaces/opt.h"
#include "interfaces/snd.h"
#include "interfaces/spc.h"
#include "interfaces/ter.h"
#include "HostWindow.h"
#include "StartupChecks.h"
#include "core/OptionManager.h"
#include "shell/Switches.h"

// The DLL names and catalog paths held here serve both to load and to free or remove, so a name
// that changed in between would leave the old module or catalog behind.
HostState g_Host;

namespace {

constexpr int kIniExtraBytes = 61440;

// Null when the shell gives no interface for the tag. A result that is not null needs a matching
// release().
template <class T>
T* fetch(const char* tag) {
  T* p = nullptr;
  shellGetInterface(tag, &p);
  return p;
}

template <class T>
void release(const char* tag, T*& p) {
  // Null is skipped, so code that stopped half way can release all its pointers without checking
  // them.
  if (p) shellReleaseInterface(tag, &p);
}

// KESH_RANDOM_SEED fixes the random numbers for a test or a bug report; 0 when it is not set.
int fixedRandomSeed(uint32_t* seed) {
  const char* fixed = switchText(KeshSwitch::RandomSeed);
  // The seed stays untouched when none is set, which lets hostRun keep its clock value. Base 0 in
  // the conversion accepts decimal, hexadecimal and octal: "0x10" is 16 and "010" is 8.
  if (!fixed || !*fixed) return 0;
  *seed = static_cast<uint32_t>(std::strtoul(fixed, nullptr, 0));
  return 1;
}

const char* workingDirectory() {
  const char* dir = shellGetWorkingDirectory();
  if (dir && *dir) return dir;
  // The fallback lives in one static buffer that the next call fills again; callers must not free
  // the result.
  static char current[KESH_MAX_PATH];
  strCopy(current, os::osGetCurrentDirectory().c_str(), sizeof current);
  return current;
}

// A value of startup.ini joined to a base directory.
void readPath(IniFileClass& ini, const char* section, const char* key, const char* defaultValue,
              const char* base, char* out) {
  char value[KESH_MAX_PATH];
  ini.GetString(section, key, defaultValue, value, sizeof value);
  // out must hold KESH_MAX_PATH characters, as its size is not passed in. The same goes for
  // readText.
  pathCombine(base, value, out, KESH_MAX_PATH);
}

void readText(IniFileClass& ini, const char* section, const char* key, const char* defaultValue, char* out) {
  ini.GetString(section, key, defaultValue, out, KESH_MAX_PATH);
}

// Every key of the second read, in the order the file keeps them.
void readStartupValues(IniFileClass& ini) {
  HostState& h = g_Host;
  const char* wd = workingDirectory();
  readText(ini, "Startup", "IntroMovieList", "", h.introMovieList);

  readPath(ini, "Directory", "SystemDirectory", "System", wd, h.systemDirectory);
  readPath(ini, "Directory", "MenuDirectory", "Menu", wd, h.menuDirectory);
  // MissionControlDirectory and FlightDirectory share the default "Flight", so without settings
  // Opsdesk.ini and Aerocore.ini are looked for in the same folder.
  readPath(ini, "Directory", "MissionControlDirectory", "Flight", wd, h.missionControlDirectory);
  readPath(ini, "Directory", "FlightDirectory", "Flight", wd, h.flightDirectory);
  readPath(ini, "Directory", "ObjectDirectory", "Objects", wd, h.objectDirectory);
  readPath(ini, "Directory", "TerrainDirectory", "Terrain", wd, h.terrainDirectory);
  readPath(ini, "Directory", "SoundDirectory", "Sounds", wd, h.soundDirectory);
  readPath(ini, "Directory", "SpeechDirectory", "Speech", wd, h.speechDirectory);
  readPath(ini, "Directory", "ControlDirectory", "Controls", wd, h.controlDirectory);
  readPath(ini, "Directory", "ScreenShotsDirectory", "ScreenShots", wd, h.screenShotsDirectory);
  readPath(ini, "Directory", "MissionsDirectory", "Missions", wd, h.missionsDirectory);
  readPath(ini, "Directory", "CampaignsDirectory", "Campaigns", wd, h.campaignsDirectory);
  readPath(ini, "Directory", "PilotDataDirectory", "PilotData", wd, h.pilotDataDirectory);
  readPath(ini, "Directory", "NetCacheDirectory", "NetCache", wd, h.netCacheDirectory);

  readText(ini, "System", "InputManagerDLL", "Stickreader.dll", h.inputManagerDll);
  readText(ini, "System", "SoundManagerDLL", "Audiodriver.dll", h.soundManagerDll);
  readText(ini, "System", "DisplayManagerDLL", "Displaydriver.dll", h.displayManagerDll);
  readText(ini, "System", "TextManagerDLL", "Wordbank.dll", h.textManagerDll);
  readText(ini, "System", "ScreenframeDLL", "Screenframe.dll", h.screenframeDll);
  readText(ini, "System", "RendererDLL", "Renderer.dll", h.rendererDll);
  readText(ini, "System", "LandscapeDLL", "Landscape.dll", h.landscapeDll);
  readText(ini, "System", "AerocoreDLL", "Aerocore.dll", h.aerocoreDll);
  readText(ini, "System", "EntityhubDLL", "Entityhub.dll", h.entityhubDll);
  readText(ini, "System", "CamerarigDLL", "Camerarig.dll", h.camerarigDll);
  readText(ini, "System", "InputbindsDLL", "Inputbinds.dll", h.inputbindsDll);
  readText(ini, "System", "SparkworksDLL", "Sparkworks.dll", h.sparkworksDll);
  readText(ini, "System", "SkyworksDLL", "Skyworks.dll", h.skyworksDll);
  readText(ini, "System", "GlobeDLL", "Globe.dll", h.globeDll);
  readText(ini, "System", "OpsdeskDLL", "Opsdesk.dll", h.opsdeskDll);
  readText(ini, "System", "RadiotextDLL", "Radiotext.dll", h.radiotextDll);
  readText(ini, "System", "VoiceboxDLL", "Voicebox.dll", h.voiceboxDll);
  readText(ini, "System", "FaderDLL", "Fader.dll", h.faderDll);
  readText(ini, "System", "NetworkLayerDLL", "Netlink.dll", h.networkLayerDll);
  readText(ini, "System", "ExporterDLL", "", h.exporterDll);

  readPath(ini, "Options", "OptionsFile", "Options.ini", wd, h.optionsFile);

  // These files hang off the directories read above, so the [Directory] keys must be read first.
  // With defaults the first one becomes Screenframe.ini in the Menu folder of the working
  // directory.
  readPath(ini, "Screenframe", "InitFile", "Screenframe.ini", h.menuDirectory, h.screenframeInitFile);
  readPath(ini, "Screenframe", "DataFile", "MenuData.cat", h.menuDirectory, h.menuDataCatalog);
  readPath(ini, "Screenframe", "TextFile", "MenuText.cat", h.menuDirectory, h.menuTextCatalog);
  readPath(ini, "Aerocore", "InitFile", "Aerocore.ini", h.flightDirectory, h.aerocoreInitFile);
  readPath(ini, "Aerocore", "DataFile", "FlightData.cat", h.flightDirectory, h.flightDataCatalog);
  readPath(ini, "Aerocore", "TextFile", "FlightText.cat", h.flightDirectory, h.flightTextCatalog);
  readPath(ini, "Objects", "DataFile", "ObjectData.cat", h.objectDirectory, h.objectDataCatalog);
  readPath(ini, "Objects", "InitFile", "ObjectList.ini", h.objectDirectory, h.objectListFile);
  readPath(ini, "Opsdesk", "InitFile", "Opsdesk.ini", h.missionControlDirectory, h.opsdeskInitFile);
  readPath(ini, "Opsdesk", "DataFile", "MissionData.cat", h.missionControlDirectory, h.missionDataCatalog);
  readPath(ini, "Opsdesk", "TextFile", "MissionText.cat", h.missionControlDirectory, h.missionTextCatalog);
  readPath(ini, "Opsdesk", "PilotListFile", "PilotList.ini", h.pilotDataDirectory, h.pilotListFile);
  readPath(ini, "Speech", "DataFile", "Speech.cat", h.speechDirectory, h.speechCatalog);
  readPath(ini, "Speech", "TextFile", "SpeechText.cat", h.speechDirectory, h.speechTextCatalog);

  readText(ini, "Startup", "StartupScreen", "MainScreen", h.startScreenName);
}

void createDirectoryIfMissing(const char* path) {
  if (!dirExists(path)) dirCreate(path);
}

// The object data, mission data and mission text catalogs, then their
// numbered companions, in that order.
template <class Op>
void forEachStartCatalog(Op op) {
  // Start-up appends and hostUnload removes through this one list, so a catalog added here is
  // covered in both. The companions go by number first: all three 01 files, then all three 02
  // files.
  const char* base[] = {g_Host.objectDataCatalog, g_Host.missionDataCatalog, g_Host.missionTextCatalog};
  for (const char* c : base) op(c);
  for (int i = 1; i <= kExtraCatalogCount; ++i) {
    for (const char* c : base) {
      char extra[KESH_MAX_PATH];
      hostExtraCatalogPath(c, i, extra, sizeof extra);
      op(extra);
    }
  }
}

// The file the DLL manager looks for, as the player finds it on disk: relative
// to the run folder when it lies inside it, with '/' between folders.
std::string moduleFileForPlayer(const char* file, int* exists) {
  char path[KESH_MAX_PATH];
  pathCombineWithExt(g_Host.systemDirectory, file, "DLL", path, sizeof path);
  std::string found = os::osModuleFileName(path);
  *exists = fileExists(found.c_str(), 1);
  std::string shown = found;
  const char* wd = workingDirectory();
  size_t n = strlen(wd);
  // The separator test stops a cut inside a longer folder name: with the run folder C:\Game,
  // C:\Game\System\A.dll is shown as System/A.dll, but C:\Game2\A.dll stays whole. The size test
  // comes first so that shown[n] exists.
  if (n && shown.size() > n && strEqualN(shown.c_str(), wd, static_cast<int>(n), 0) && pathIsSeparator(shown[n]))
    shown.erase(0, n + 1);
  for (char& c : shown)
    if (c == '\\') c = '/';
  return shown;
}

int loadModule(const char* file, const char* what) {
  // A missing DLL manager counts as a failed load. Only after a failure is the file looked up, so
  // that the message can tell a file that is absent from one that is there but does not load.
  if (g_Shell.dll && g_Shell.dll->dllLoadLibrary(file)) return 1;
  int exists = 0;
  std::string shown = moduleFileForPlayer(file, &exists);
  std::string text = std::string("Unable to load ") + what + " DLL " + file + "! (" + shown +
                     (exists ? " is there but does not load)" : " not found)");
  hostReportFailure(text.c_str());
  return 0;
}

// A module of another build answers the stamp with anything but 0.
void reportStampRefused(const char* file) {
  std::string text = std::string(file) + " is from another build of the program (its build stamp differs).";
  hostReportFailure(text.c_str());
}

// fltRunFlight and mnuRun answer 1 both when the player quits and when their
// phase cannot start; only the second leaves a reason. 1 when it has been reported.
int reportRefusedPhase(const char* phase, const char* reason) {
  // No reason means that the player quit, which is not a failure and is not reported.
  if (strIsEmpty(reason)) return 0;
  std::string text = std::string(phase) + " could not start: " + reason;
  hostReportFailure(text.c_str());
  return 1;
}

int reportRefusedFlight(FLTInterface* flt) {
  // Starts out empty, so a module that writes nothing counts as having given no reason.
  char reason[KESH_MAX_PATH + 64] = {};
  flt->fltGetLoadFailure(reason, sizeof reason);
  return reportRefusedPhase("The flight", reason);
}

int reportRefusedMenu(MNUInterface* mnu) {
  char reason[KESH_MAX_PATH + 64] = {};
  mnu->mnuGetStartFailure(reason, sizeof reason);
  return reportRefusedPhase("The menus", reason);
}

// The host relies on each module it loads registering its tag.
template <class T>
T* fetchRequired(const char* tag) {
  // Reports the missing tag but still returns null, so each caller has to check and stop by
  // itself.
  T* p = fetch<T>(tag);
  if (!p) {
    char text[64];
    snprintf(text, sizeof text, "Unable to get Interface %s!", tag);
    hostReportFailure(text);
  }
  return p;
}

void freeModule(const char* file) {
  if (g_Shell.dll) g_Shell.dll->dllFreeLibrary(file);
}

// The two volume keys each phase hands to the sound manager.
void setPhaseVolumes(SNDInterface* snd, const char* streamKey) {
  OPTInterface* opt = fetch<OPTInterface>("OPT");
  // Without the options module or its file the volumes stay as they are; a missing key counts as
  // 0.
  if (!opt) return;
  IniFileClass* options = nullptr;
  if (opt->optGetOptionIniFile(&options)) {
    // Both values are copied out before the options file is released, since the pointer must not
    // be used afterwards.
    int sound = options->GetInt("SoundOptions", "SoundVolume", 0);
    int stream = options->GetInt("SoundOptions", streamKey, 0);
    opt->optReleaseOptionIniFile(&options);
    snd->sndSetSoundVolume(sound);
    snd->sndSetStreamVolume(stream);
  }
  release("OPT", opt);
}

// The host relies on each start-up module registering its tag. One that does
// not stops the run here instead of a call through null later.
int hostStartModules() {
  HostState& h = g_Host;
  // The directory must be set before the first load, because the modules are named by file name
  // alone.
  g_Shell.dll->dllSetDirectory(h.systemDirectory);
  if (!loadModule(h.inputManagerDll, "InputManager")) return 0;
  // A refused input script has said why; without its player nobody would end the run.
  if (INPInterface* inp = fetch<INPInterface>("INP")) {
    char reason[KESH_MAX_PATH + 64] = "";
    inp->inpGetStartFailure(reason, sizeof reason);
    release("INP", inp);
    if (reason[0]) return 0;
  }
  if (!loadModule(h.soundManagerDll, "SoundManager")) return 0;
  if (!loadModule(h.textManagerDll, "TextManager")) return 0;
  if (!loadModule(h.inputbindsDll, "Inputbinds")) return 0;
  if (!loadModule(h.entityhubDll, "Entityhub")) return 0;
  if (!loadModule(h.landscapeDll, "Landscape")) return 0;
  // The exporter is optional: an empty name skips it, and unlike with the modules above a failed
  // load neither reports nor stops the start.
  if (!strIsEmpty(h.exporterDll)) g_Shell.dll->dllLoadLibrary(h.exporterDll);

  // All four are fetched before the test, so each missing tag gets its own report in one run. The
  // releases below skip those that are null.
  SNDInterface* snd = fetchRequired<SNDInterface>("SND");
  OBJInterface* obj = fetchRequired<OBJInterface>("OBJ");
  TERInterface* ter = fetchRequired<TERInterface>("TER");
  CTLInterface* ctl = fetchRequired<CTLInterface>("CTL");
  int ok = snd && obj && ter && ctl;
  if (ok) {
    // Directories and catalogs go in first, so that the object list and the terrain start with
    // them in place.
    snd->sndSetDirectory(h.soundDirectory);
    obj->objSetDirectory(h.objectDirectory);
    ter->terSetDirectory(h.terrainDirectory);
    ctl->ctlSetDirectory(h.controlDirectory);
    forEachStartCatalog([](const char* c) { g_Shell.fmg->fmgAppendCatalog(c); });
    obj->objLoadObjectList(h.objectListFile);
    ter->terStart();
  }
  release("SND", snd);
  release("OBJ", obj);
  release("TER", ter);
  release("CTL", ctl);
  return ok;
}

int hostStartMissionManager() {
  HostState& h = g_Host;
  if (!loadModule(h.opsdeskDll, "Opsdesk")) return 0;
  MMGInterface* mmg = fetchRequired<MMGInterface>("MMG");
  if (!mmg) return 0;
  // The folders and the network layer's name are handed over before mmgLoad, the pilot list after
  // it. Only the interface is released at the end; the module stays loaded until hostUnload.
  mmg->mmgSetMissionControlDirectory(h.missionControlDirectory);
  mmg->mmgSetMissionsDirectory(h.missionsDirectory);
  mmg->mmgSetCampaignsDirectory(h.campaignsDirectory);
  mmg->mmgSetPilotDataDirectory(h.pilotDataDirectory);
  mmg->mmgSetNetworkLayerName(h.networkLayerDll);
  mmg->mmgLoad(h.opsdeskInitFile);
  mmg->mmgSetPilotListFile(h.pilotListFile);
  release("MMG", mmg);
  return 1;
}

// [Window] numbers default to 0. A value read as the INI class reads an int
// (leading digits count) but without its quiet 0 for text that is no number
// at all, "nan" and "inf" included, nor its saturation of huge numbers.
int readWindowNumber(IniFileClass& ini, const char* key) {
  char text[64];
  ini.GetString("Window", key, "", text, sizeof text);
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  // An absent or blank value is an ordinary 0 and brings no notice.
  if (!*p) return 0;
  // strtoll sets errno only on failure, so an old ERANGE would otherwise make a good number look
  // too large.
  errno = 0;
  char* end = nullptr;
  long long value = strtoll(p, &end, 10);
  // "800x" gives 800, because digits were read before the stop. "nan" leaves end at p and is
  // refused. 3000000000 fits a long long but not an int, so the range test refuses it; still
  // longer numbers fail with ERANGE.
  if (end != p && errno != ERANGE && value >= INT_MIN && value <= INT_MAX) return static_cast<int>(value);
  std::string notice = std::string("startup.ini [Window] ") + key + "=" + text + " is not a usable number; 0 taken.";
  hostReportNotice(notice.c_str());
  return 0;
}

int readWindowSize(IniFileClass& ini, const char* key) {
  int size = readWindowNumber(ini, key);
  // An unusable text has already become 0 with its own notice, so only a real negative number such
  // as -5 gets the notice below.
  if (size >= 0) return size;
  std::string notice = std::string("startup.ini [Window] ") + key + "=" + std::to_string(size) + " is not a size; 0 taken.";
  hostReportNotice(notice.c_str());
  return 0;
}

// The far edge, position plus size, must be a coordinate too.
void keepEdgeInRange(const char* positionKey, int* position, const char* sizeKey, int size) {
  // The sum is made in 64 bits because it could overflow an int: position 2147483000 with size 800
  // ends at 2147483800, past 2147483647, and the position falls back to 0.
  int64_t edge = int64_t(*position) + size;
  if (edge >= INT_MIN && edge <= INT_MAX) return;
  std::string notice = std::string("startup.ini [Window] ") + positionKey + "=" + std::to_string(*position) + " with " +
                       sizeKey + "=" + std::to_string(size) + " ends past the last coordinate; " + positionKey +
                       "=0 taken.";
  hostReportNotice(notice.c_str());
  *position = 0;
}

}  // namespace

// Puts a number of at least two digits between stem and extension: ObjectData.cat with i = 1 gives
// ObjectData01.CAT.
void hostExtraCatalogPath(const char* catalog, int i, char* out, int size) {
  char stem[KESH_MAX_PATH];
  pathStripExtension(catalog, stem, sizeof stem);
  char number[16];
  snprintf(number, sizeof number, "%02d", i);
  strCopy(out, stem, size);
  strAppend(out, number, size);
  pathAppendExtension(size, out, "CAT");
}

// The window a new startup.ini opens when the old one was damaged (the sample's size).
constexpr int kDamagedWindowWidth = 800, kDamagedWindowHeight = 600;

void hostReadStartupIni() {
  char path[KESH_MAX_PATH];
  pathCombine(workingDirectory(), "startup.ini", path, sizeof path);
  char reason[128];
  // Must come before the file is opened below, or the damaged content would be read. The flag also
  // makes hostInit write the window settings into the new file.
  g_Host.startupDamaged = iniSetAsideIfDamaged(path, reason, sizeof reason);
  if (g_Host.startupDamaged)
    hostTellPlayer((std::string("startup.ini is damaged (") + reason +
                      "): it was kept as startup.ini.bad and a new one is made, with a window.").c_str());
  IniFileClass ini(path, 0, 0, kIniExtraBytes);
  g_Host.outputLevel = ini.GetInt("Debug", "OutputLevel", 0);
  g_Host.skipMenu = ini.GetInt("Debug", "SkipMenu", 0);
  // A player whose file was lost keeps a window, not a full screen he never chose.
  g_Host.windowMode = ini.GetBool("Window", "WindowMode", g_Host.startupDamaged);
  g_Host.windowPosX = readWindowNumber(ini, "WindowPosX");
  g_Host.windowPosY = readWindowNumber(ini, "WindowPosY");
  g_Host.windowWidth = readWindowSize(ini, "WindowWidth");
  g_Host.windowHeight = readWindowSize(ini, "WindowHeight");
  // The new file has no sizes yet and the reads above gave 0, so the fixed size replaces them.
  if (g_Host.startupDamaged) {
    g_Host.windowWidth = kDamagedWindowWidth;
    g_Host.windowHeight = kDamagedWindowHeight;
  }
  // Checked last, when the sizes are final; the damaged case has just changed them.
  keepEdgeInRange("WindowPosX", &g_Host.windowPosX, "WindowWidth", g_Host.windowWidth);
  keepEdgeInRange("WindowPosY", &g_Host.windowPosY, "WindowHeight", g_Host.windowHeight);
  shellSetWindowed(g_Host.windowMode);
}

int hostInit(const CommandLineClass& commandLine) {
  HostState& h = g_Host;
  IniFileClass ini("startup.ini", 1, 0, kIniExtraBytes);

  if (DBGInterface* dbg = fetch<DBGInterface>("DBG")) {
    dbg->dbgSetOutputLevel(h.outputLevel);
    release("DBG", dbg);
  }

  char movies[KESH_MAX_PATH];
  // Read into a local buffer because readStartupValues, which fills h.introMovieList, runs only
  // after the movies.
  ini.GetString("Startup", "IntroMovieList", "", movies, sizeof movies);
  if (!strIsEmpty(movies) && fileExists(movies, 0)) playIntroMovies(movies, hostMovieWindow());

  readStartupValues(ini);
  // The next start finds an undamaged file and then defaults to no window mode, so the window has
  // to be written down now to last.
  if (h.startupDamaged) {
    ini.SetBool("Window", "WindowMode", 1);
    ini.SetInt("Window", "WindowWidth", h.windowWidth);
    ini.SetInt("Window", "WindowHeight", h.windowHeight);
  }
  ini.Save(nullptr);

  OPTInterface* opt = fetchRequired<OPTInterface>("OPT");
  if (!opt) return 0;
  char reason[128];
  // Set aside before the load, so that the options module starts from an absent file and not from
  // a damaged one.
  if (iniSetAsideIfDamaged(h.optionsFile, reason, sizeof reason))
    hostTellPlayer((std::string("The options file is damaged (") + reason + "): it was kept as " + h.optionsFile +
                      ".bad and the default options are used.").c_str());
  opt->optLoadOptionIniFile(h.optionsFile);
  IniFileClass* options = nullptr;
  opt->optGetOptionIniFile(&options);
  // The options file may be missing here; the start then goes on without writing the defaults.
  if (options) optWriteDefaults(options);

  createDirectoryIfMissing(h.screenShotsDirectory);
  createDirectoryIfMissing(h.missionsDirectory);
  createDirectoryIfMissing(h.pilotDataDirectory);

  int ok = hostStartModules();
  if (ok) {
    g_Shell.fmg->fmgSetCacheDirectory(h.netCacheDirectory);
    g_Shell.fmg->fmgEnableCache(0);
    ok = hostStartMissionManager();
  }
  // Reached after a failed module start as well, so the options file and OPT are released before
  // the early return.
  if (options) opt->optReleaseOptionIniFile(&options);
  release("OPT", opt);
  if (!ok) return 0;

  g_Shell.fmg->fmgAppendCatalog(h.menuTextCatalog);
  // The menu text is already in for the multiplayer launch. The flag keeps the first menu phase
  // from appending it a second time.
  h.menuTextAppended = 1;
  shellActivate(1);
  // A result of 0 becomes hostInit's own, and hostRun then treats the whole start as failed and
  // opens no menu.
  int result = hostMultiplayerLaunch(commandLine, ini);
  // Stays appended for the whole run, flights included.
  g_Shell.fmg->fmgAppendCatalog(h.menuDataCatalog);
  return result;
}

// Returns 1 when a flight should follow and 0 when the run ends. A 0 alone may be a plain quit;
// startFailed tells the two apart.
int menuPhaseRun() {
  HostState& h = g_Host;
  g_Shell.fmg->fmgAppendCatalog(h.menuDataCatalog);
  if (!h.menuTextAppended) g_Shell.fmg->fmgAppendCatalog(h.menuTextCatalog);

  int result = 0;
  MNUInterface* mnu = nullptr;
  // The && chain stops at the first module that fails, so only that one is reported.
  if (loadModule(h.displayManagerDll, "DisplayManager") && loadModule(h.faderDll, "Fader") &&
      loadModule(h.screenframeDll, "Screenframe")) {
    if (SNDInterface* snd = fetch<SNDInterface>("SND")) {
      // The menus set the stream volume from MusicVolume and the flight from SpeechVolume, so each
      // phase has to set it anew.
      setPhaseVolumes(snd, "MusicVolume");
      release("SND", snd);
    }
    mnu = fetchRequired<MNUInterface>("MNU");
    // A menu framework of another build refuses the stamp: the run ends, and
    // not as a normal one.
    if (mnu && mnu->mnuVerifyHostStamp(shellGetBuildStamp()) == 0) {
      // The notices collected during start-up are shown once; clearing them keeps later menu
      // phases from repeating them.
      for (const std::string& notice : h.playerNotices) mnu->mnuAddNotice(notice.c_str());
      h.playerNotices.clear();
      // mnuRun's 0 means go on and is turned into 1 here. Any other answer ends the run, and it
      // counts as a failed start only if the menus left a reason.
      result = mnu->mnuRun(h.menuDirectory, h.screenframeInitFile, h.startScreenName) == 0 ? 1 : 0;
      if (!result && reportRefusedMenu(mnu)) h.startFailed = 1;
    } else {
      if (mnu) reportStampRefused(h.screenframeDll);
      h.startFailed = 1;
    }
  } else {
    h.startFailed = 1;
  }

  // The interface goes before its module is freed, because its code lies in that DLL.
  release("MNU", mnu);
  freeModule(h.screenframeDll);
  freeModule(h.faderDll);
  freeModule(h.displayManagerDll);
  g_Shell.fmg->fmgRemoveCatalog(h.menuDataCatalog);
  g_Shell.fmg->fmgRemoveCatalog(h.menuTextCatalog);
  // The text catalog has just been removed, so the next menu phase must append it again.
  h.menuTextAppended = 0;
  return result;
}

int flightPhaseRun() {
  HostState& h = g_Host;
  g_Shell.fmg->fmgAppendCatalog(h.flightDataCatalog);
  g_Shell.fmg->fmgAppendCatalog(h.flightTextCatalog);
  g_Shell.fmg->fmgAppendCatalog(h.speechCatalog);
  g_Shell.fmg->fmgAppendCatalog(h.speechTextCatalog);

  struct Step {
    const char* file;
    const char* what;
  };
  // Loaded from top to bottom. The frees at the end of the phase run in exactly the opposite
  // order, so a module added here needs its place there too.
  const Step steps[] = {{h.rendererDll, "Renderer"},   {h.sparkworksDll, "Sparkworks"}, {h.skyworksDll, "Skyworks"},
                        {h.globeDll, "Globe"},         {h.camerarigDll, "Camerarig"},   {h.radiotextDll, "Radiotext"},
                        {h.voiceboxDll, "Voicebox"},   {h.faderDll, "Fader"},           {h.aerocoreDll, "Aerocore"}};
  int loaded = 1;
  for (const Step& s : steps) {
    // The first failure ends the loop. The flight is then skipped, but the frees and catalog
    // removals below still run.
    if (!loadModule(s.file, s.what)) {
      loaded = 0;
      h.startFailed = 1;
      break;
    }
  }

  int result = 0;
  FLTInterface* flt = nullptr;
  if (loaded) {
    // Fetched together before the test, so that each missing tag is reported.
    SPCInterface* spc = fetchRequired<SPCInterface>("SPC");
    SNDInterface* snd = fetchRequired<SNDInterface>("SND");
    flt = fetchRequired<FLTInterface>("FLT");
    if (spc && snd && flt) {
      spc->spcSetSpeechDirectory(h.speechDirectory);
      setPhaseVolumes(snd, "SpeechVolume");
      flt->fltSetScreenShotDirectory(h.screenShotsDirectory);
      if (flt->fltCheckHostIdentity(shellGetBuildStamp()) == 0) {
        // The menus draw as often as the machine shows them: a fixed seed starts each flight
        // afresh, so that one seed flies one flight.
        uint32_t seed = 0;
        // The variable is read again for each flight, and without it the generator simply runs on
        // from the menus.
        if (g_Shell.rnd && fixedRandomSeed(&seed)) {
          g_Shell.rnd->rndSetSeed(seed);
          shellPrintf("The flight's random numbers start from seed %u (KESH_RANDOM_SEED).", seed);
        }
        // As with the menus, 0 from the flight becomes 1 and leads back to the menu phase; any
        // other answer ends the run, as a failed start only when a reason was left.
        result = flt->fltRunFlight(h.flightDirectory, h.aerocoreInitFile) == 0 ? 1 : 0;
        if (!result && reportRefusedFlight(flt)) h.startFailed = 1;
      } else {
        reportStampRefused(h.aerocoreDll);
        h.startFailed = 1;
      }
    } else {
      h.startFailed = 1;
    }
    release("SPC", spc);
    release("SND", snd);
  }

  // Null when the modules did not load, which release skips. Otherwise it has to go before
  // Aerocore, the module behind it, is freed.
  release("FLT", flt);
  freeModule(h.aerocoreDll);
  freeModule(h.faderDll);
  freeModule(h.voiceboxDll);
  freeModule(h.radiotextDll);
  freeModule(h.camerarigDll);
  freeModule(h.globeDll);
  freeModule(h.skyworksDll);
  freeModule(h.sparkworksDll);
  freeModule(h.rendererDll);
  g_Shell.fmg->fmgRemoveCatalog(h.speechCatalog);
  g_Shell.fmg->fmgRemoveCatalog(h.speechTextCatalog);
  g_Shell.fmg->fmgRemoveCatalog(h.flightTextCatalog);
  g_Shell.fmg->fmgRemoveCatalog(h.flightDataCatalog);
  return result;
}

// Overwrites startScreenName, which the next menuPhaseRun hands to mnuRun, so the menus can open
// on the screen the mode module names.
void hostAskNextScreen() {
  // The mode module that registers MSN may be gone; then the same screen opens again.
  MSNInterface* msn = nullptr;
  if (!g_Shell.ifm) return;
  void* p = nullptr;
  if (g_Shell.ifm->ifmGetInterface("MSN", &p)) {
    msn = static_cast<MSNInterface*>(p);
    msn->msnGetNextScreen(g_Host.startScreenName, sizeof g_Host.startScreenName);
    release("MSN", msn);
  }
}

// Also runs after a start that stopped half way, so the interfaces are fetched without a report
// and used only if present.
void hostUnload() {
  HostState& h = g_Host;
  if (MMGInterface* mmg = fetch<MMGInterface>("MMG")) {
    mmg->mmgUnload();
    release("MMG", mmg);
  }
  OBJInterface* obj = fetch<OBJInterface>("OBJ");
  TERInterface* ter = fetch<TERInterface>("TER");
  if (ter) ter->terUnload();
  if (obj) obj->objUnload();
  // The catalogs go only after missions, terrain and objects are unloaded, and the interfaces are
  // released before the DLLs that hold their code are freed.
  forEachStartCatalog([](const char* c) { g_Shell.fmg->fmgRemoveCatalog(c); });
  release("OBJ", obj);
  release("TER", ter);

  // From here the modules go in the opposite order of their start, except that the exporter leaves
  // before Opsdesk.
  if (!strIsEmpty(h.exporterDll)) freeModule(h.exporterDll);
  freeModule(h.opsdeskDll);
  freeModule(h.landscapeDll);
  freeModule(h.entityhubDll);
  freeModule(h.inputbindsDll);
  freeModule(h.textManagerDll);
  freeModule(h.soundManagerDll);
  freeModule(h.inputManagerDll);
}

int hostRun(const CommandLineClass& commandLine) {
  // The clock gives a different run each time unless fixedRandomSeed replaces the value.
  uint32_t seed = static_cast<uint32_t>(time(nullptr));
  fixedRandomSeed(&seed);
  if (g_Shell.rnd) g_Shell.rnd->rndSetSeed(seed);
  shellShowCursor(0);
  if (hostInit(commandLine)) {
    hostWaitForWindow();
    shellShowCursor(0);
    // Messages are pumped before the menus and again before the flight, so a quit that arrives
    // during the menus starts no flight. The next screen is asked for only after a flight that
    // leads back to the menus.
    while (shellPumpMessages() && menuPhaseRun() && shellPumpMessages()) {
      shellCompactMemory();
      if (!flightPhaseRun()) break;
      hostAskNextScreen();
    }
  } else {
    g_Host.startFailed = 1;
  }
  // Shared by both branches, so a failed start gives back whatever it had already loaded.
  hostUnload();
  shellShowCursor(1);
  return 0;
}
