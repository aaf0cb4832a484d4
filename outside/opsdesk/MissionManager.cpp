#include "MissionManager.h"

#include "IniFile.h"
#include "Shell.h"
#include "Text.h"

namespace {

// The mode names the host, the lobby and the screens use; Opsdesk.ini maps each to a file.
const char* const kAllowedModes[] = {"Solosortie", "Netsortie", "Netduel", "Quickfight", "Campaign"};

// Room for the pilots and keys the roster code adds to a lent list in place.
constexpr int kPilotListSpareBytes = 65536;

int isAllowedMode(const char* name) {
  for (const char* allowed : kAllowedModes)
    if (strEqual(allowed, name, 0)) return 1;
  return 0;
}

// Fetch and release at once: only whether the tag is registered now.
int isRegistered(const char* tag) {
  void* p = nullptr;
  if (!shellGetInterface(tag, &p) || !p) return 0;
  shellReleaseInterface(tag, &p);
  return 1;
}

void copyOut(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  strCopy(buffer, text.c_str(), size);
}

std::string textOf(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

// ---- folders ------------------------------------------------------------------------

void MissionManagerClass::mmgSetMissionControlDirectory(const char* path) { m_MissionControlDirectory = textOf(path); }
void MissionManagerClass::mmgSetMissionsDirectory(const char* path) { m_MissionsDirectory = textOf(path); }
void MissionManagerClass::mmgSetCampaignsDirectory(const char* path) { m_CampaignsDirectory = textOf(path); }
void MissionManagerClass::mmgSetPilotDataDirectory(const char* path) { m_PilotDataDirectory = textOf(path); }

void MissionManagerClass::mmgGetMissionControlDirectory(char* buffer, int size) {
  copyOut(m_MissionControlDirectory, buffer, size);
}
void MissionManagerClass::mmgGetMissionsDirectory(char* buffer, int size) { copyOut(m_MissionsDirectory, buffer, size); }
void MissionManagerClass::mmgGetCampaignsDirectory(char* buffer, int size) { copyOut(m_CampaignsDirectory, buffer, size); }
void MissionManagerClass::mmgGetPilotDataDirectory(char* buffer, int size) { copyOut(m_PilotDataDirectory, buffer, size); }

void MissionManagerClass::mmgSetNetworkLayerName(const char* moduleFile) { m_NetworkLayerName = textOf(moduleFile); }

// ---- start-up and the modes -----------------------------------------------------------

void MissionManagerClass::mmgLoad(const char* startupFile) {
  m_StartupFile = textOf(startupFile);
  ReadModeTable(startupFile);
  m_Loaded = 1;
  m_DefaultTried = 0;
  // The mode's msnInit reads the pilot data; without the pilot list path it waits for it.
  if (!m_PilotListFile.empty()) LoadDefaultMode();
}

void MissionManagerClass::ReadModeTable(const char* startupFile) {
  m_Modes.clear();
  m_DefaultMode.clear();
  if (strIsEmpty(startupFile)) {
    shellPrintf("...Opsdesk: no start-up file given; no mission modes.");
    return;
  }
  IniFileClass ini(startupFile, 0, 0, 0);
  if (ini.IsNew()) {
    shellPrintf("...Opsdesk: unable to read %s; no mission modes!", ini.GetPath());
    return;
  }
  char name[KESH_MAX_PATH], value[KESH_MAX_PATH];
  int count = ini.GetKeyCount("Modes");
  if (count > 0) ini.FirstKey("Modes");
  for (int i = 0; i < count; ++i) {
    ini.GetKeyName("Modes", name, sizeof name);
    // The read finds the cursor's own key, so the walk stays in place.
    ini.GetString("Modes", name, "", value, sizeof value);
    if (strEqual(name, "Default", 0)) {
      m_DefaultMode = value;
    } else if (!isAllowedMode(name)) {
      shellPrintf("...Opsdesk: %s names an unknown mission mode %s; ignored.", ini.GetPath(), name);
    } else if (!value[0]) {
      shellPrintf("...Opsdesk: mission mode %s has no module file in %s; ignored.", name, ini.GetPath());
    } else if (FindMode(name)) {
      shellPrintf("...Opsdesk: mission mode %s given twice in %s; the first is kept.", name, ini.GetPath());
    } else {
      m_Modes.push_back(ModeEntry{name, value});
    }
    ini.NextKey("Modes");
  }
  if (m_DefaultMode.empty()) shellPrintf("...Opsdesk: %s names no default mission mode.", ini.GetPath());
}

const MissionManagerClass::ModeEntry* MissionManagerClass::FindMode(const char* name) const {
  if (strIsEmpty(name)) return nullptr;
  for (const ModeEntry& mode : m_Modes)
    if (strEqual(mode.name.c_str(), name, 0)) return &mode;
  return nullptr;
}

void MissionManagerClass::LoadDefaultMode() {
  if (m_DefaultTried) return;
  m_DefaultTried = 1;
  // The network layer lives for the whole run, as the modes do, so that the screens, the host
  // and the flight find NET whenever it is named; a single-player run only starts it.
  if (!m_NetworkLayerName.empty()) mmgLoadNetworkLayer();
  if (m_DefaultMode.empty() || !m_CurrentMode.empty()) return;
  LoadMode(m_DefaultMode.c_str());
}

void MissionManagerClass::mmgSelectMissionMode(const char* modeName) {
  if (!m_Loaded) {
    shellPrintf("...Opsdesk: mission mode %s selected before the start-up file; ignored.", modeName ? modeName : "");
    return;
  }
  LoadMode(modeName);
}

void MissionManagerClass::mmgGetMissionMode(char* buffer, int size) { copyOut(m_CurrentMode, buffer, size); }

int MissionManagerClass::LoadMode(const char* name) {
  const ModeEntry* mode = FindMode(name);
  if (!mode) {
    shellPrintf("...Opsdesk: unknown mission mode %s!", name ? name : "");
    return 0;
  }
  if (strEqual(m_CurrentMode.c_str(), mode->name.c_str(), 0)) return 1;
  ModeEntry previous{m_CurrentMode, m_CurrentModeFile};
  if (!m_CurrentMode.empty() && !FreeCurrentMode()) return 0;

  if (!g_Shell.dll || !g_Shell.dll->dllLoadLibrary(mode->file.c_str())) {
    shellPrintf("...Opsdesk: unable to load mission mode %s (%s)!", mode->name.c_str(), mode->file.c_str());
  } else if (!isRegistered("MSN")) {
    shellPrintf("...Opsdesk: mission mode %s (%s) did not register MSN!", mode->name.c_str(), mode->file.c_str());
    g_Shell.dll->dllFreeLibrary(mode->file.c_str());
  } else {
    m_CurrentMode = mode->name;
    m_CurrentModeFile = mode->file;
    shellPrintf("...Opsdesk: mission mode %s loaded.", m_CurrentMode.c_str());
    return 1;
  }
  // Screens and the host expect an MSN: bring the mode back that was there before.
  if (!previous.name.empty() && g_Shell.dll->dllLoadLibrary(previous.file.c_str())) {
    if (isRegistered("MSN")) {
      m_CurrentMode = previous.name;
      m_CurrentModeFile = previous.file;
      shellPrintf("...Opsdesk: mission mode %s loaded again.", m_CurrentMode.c_str());
    } else {
      g_Shell.dll->dllFreeLibrary(previous.file.c_str());
    }
  }
  return 0;
}

int MissionManagerClass::FreeCurrentMode() {
  const char* file = m_CurrentModeFile.c_str();
  if (!g_Shell.dll->dllFreeLibrary(file)) {
    // The DLL manager delays the free while a module holds MSN, and a new mode could not
    // register MSN meanwhile. Taking the module back cancels the delayed free.
    g_Shell.dll->dllLoadLibrary(file);
    shellPrintf("...Opsdesk: MSN of mission mode %s is still held; the mode stays.", m_CurrentMode.c_str());
    return 0;
  }
  if (isRegistered("MSN")) {
    // Someone else loaded the same module too: its MSN stays, so no new mode can register.
    g_Shell.dll->dllLoadLibrary(file);
    shellPrintf("...Opsdesk: mission mode %s is still in use elsewhere; the mode stays.", m_CurrentMode.c_str());
    return 0;
  }
  m_CurrentMode.clear();
  m_CurrentModeFile.clear();
  return 1;
}

// ---- network layer --------------------------------------------------------------------

void MissionManagerClass::mmgLoadNetworkLayer() {
  if (!m_LoadedNetworkLayer.empty()) return;
  const char* file = m_NetworkLayerName.c_str();
  if (m_NetworkLayerName.empty()) {
    shellPrintf("...Opsdesk: no network layer named!");
    return;
  }
  if (!g_Shell.dll || !g_Shell.dll->dllLoadLibrary(file)) {
    shellPrintf("...Opsdesk: unable to load network layer %s!", file);
    return;
  }
  if (!isRegistered("NET")) {
    shellPrintf("...Opsdesk: network layer %s did not register NET!", file);
    g_Shell.dll->dllFreeLibrary(file);
    return;
  }
  m_LoadedNetworkLayer = m_NetworkLayerName;
}

void MissionManagerClass::FreeNetworkLayer() {
  if (m_LoadedNetworkLayer.empty()) return;
  if (g_Shell.dll) g_Shell.dll->dllFreeLibrary(m_LoadedNetworkLayer.c_str());
  m_LoadedNetworkLayer.clear();
}

// ---- pilot list -----------------------------------------------------------------------

void MissionManagerClass::mmgSetPilotListFile(const char* path) {
  std::string file = textOf(path);
  if (m_PilotList && !strEqual(file.c_str(), m_PilotListFile.c_str(), 0)) DropPilotList(0);
  m_PilotListFile = file;
  if (m_Loaded) LoadDefaultMode();
}

void MissionManagerClass::mmgGetPilotList(IniFileClass** out) {
  if (!out) return;
  *out = nullptr;
  if (!m_PilotList) {
    if (m_PilotListFile.empty()) {
      shellPrintf("...Opsdesk: the pilot list was asked for before its file was named!");
      return;
    }
    m_PilotList = new IniFileClass(m_PilotListFile.c_str(), 0, 0, kPilotListSpareBytes);
    if (m_PilotList->IsNew() && !m_PilotList->Save(nullptr))
      shellPrintf("...Opsdesk: unable to create pilot list %s!", m_PilotList->GetPath());
  }
  ++m_PilotListLends;
  *out = m_PilotList;
}

void MissionManagerClass::mmgReleasePilotList(IniFileClass** list) {
  if (!list || !*list) return;
  if (*list != m_PilotList || m_PilotListLends <= 0) {
    shellPrintf("...Opsdesk: a pilot list was given back that was not lent; ignored.");
    return;
  }
  if (!m_PilotList->Save(nullptr)) shellPrintf("...Opsdesk: unable to save pilot list %s!", m_PilotList->GetPath());
  --m_PilotListLends;
  *list = nullptr;
}

void MissionManagerClass::DropPilotList(int evenWhileLent) {
  if (!m_PilotList) return;
  if (m_PilotListLends > 0) {
    shellPrintf("...Opsdesk: pilot list %s is still lent (%d)!", m_PilotList->GetPath(), m_PilotListLends);
    // A holder would write through a freed object; keep it until the module goes.
    if (!evenWhileLent) return;
  }
  delete m_PilotList;
  m_PilotList = nullptr;
  m_PilotListLends = 0;
}

// ---- end --------------------------------------------------------------------------------

void MissionManagerClass::mmgUnload() {
  if (!m_CurrentModeFile.empty() && g_Shell.dll) {
    // A held MSN delays the free; the DLL manager finishes it when the holder lets go.
    g_Shell.dll->dllFreeLibrary(m_CurrentModeFile.c_str());
  }
  m_CurrentMode.clear();
  m_CurrentModeFile.clear();
  FreeNetworkLayer();
  DropPilotList(0);
  m_Modes.clear();
  m_DefaultMode.clear();
  m_Loaded = 0;
  m_DefaultTried = 0;
}

void MissionManagerClass::Shutdown() {
  mmgUnload();
  DropPilotList(1);
}
