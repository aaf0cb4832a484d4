// Texture sets of the aircraft and ground-object types (their type INI's TextureSet%03d
// sections), the aircraft numbers of a set (numbers.lst) and the squadrons of SquadronList.ini
// in the order the pick lists show them.
#include "TextureSets.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "IniFile.h"
#include "MissionControl.h"
#include "MissionFileIo.h"
#include "MissionGlobals.h"
#include "MissionIni.h"
#include "Dir.h"
#include "Path.h"
#include "PathExtras.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"
#include "interfaces/mmg.h"

namespace {

// Gives null when the type list is absent, the type is unknown or its info is null. Callers pass
// that null straight on to msnReadTextureSets, which treats it like a folder without an INI, so
// they need no check of their own. The text belongs to the type's info and must not be freed.
const char* aircraftFolder(int type) {
  AircraftTypeInfo* info = nullptr;
  if (!g_Mission.aircraftTypes || !g_Mission.aircraftTypes->GetType(type, &info) || !info) return nullptr;
  return info->folderPath;
}

const char* groundFolder(int type) {
  LandunitTypeClass* info = nullptr;
  if (!g_Mission.groundTypes || !g_Mission.groundTypes->GetType(type, &info) || !info) return nullptr;
  return info->folderPath;
}

// The first match wins. An empty directory is refused before the search; otherwise it could match
// a set whose own Directory is missing from the INI.
int findByDirectory(const std::vector<TextureSetInfo>& sets, const char* directory) {
  if (strIsEmpty(directory)) return -1;
  for (size_t i = 0; i < sets.size(); ++i)
    if (strEqual(sets[i].directory.c_str(), directory, 0)) return static_cast<int>(i);
  return -1;
}

int findByNation(const std::vector<TextureSetInfo>& sets, const std::string& nation) {
  if (nation.empty()) return -1;
  for (size_t i = 0; i < sets.size(); ++i)
    if (strEqual(sets[i].nation.c_str(), nation.c_str(), 0)) return static_cast<int>(i);
  return -1;
}

// The buffer starts empty, so a negative id or an absent nation list gives an empty string, which
// findByNation and msnSquadronsOfNation both take as no nation.
std::string nationName(int nationId) {
  char name[64] = "";
  if (g_Mission.nations && nationId >= 0) g_Mission.nations->GetNationName(nationId, name, sizeof name);
  return name;
}

// The number in a squadron name: the digits from the first digit on; none or 0 and below sort
// last.
long squadronNumber(const std::string& name) {
  size_t at = name.find_first_of("0123456789");
  // strtol stops at the first character that is no digit: "No. 12 Sqn 3" gives 12, and a name
  // without digits gives 0, which the next line turns into 99999.
  long n = at == std::string::npos ? 0 : std::strtol(name.c_str() + at, nullptr, 10);
  return n > 0 ? n : 99999;
}

}  // namespace

// The path is built even when the file turns out not to exist; the return value alone tells
// whether it does. For "Aircraft/F4/" the result is F4.INI inside Aircraft/F4. An empty folder
// leaves the path empty.
int msnGetTypeIniPath(const char* folder, char* path, int size) {
  if (size > 0) path[0] = 0;
  if (strIsEmpty(folder)) return 0;
  // Trailing separators go first, because the title is taken from the last part of the path and
  // there would be none after a slash. A lone "/" is kept.
  std::string dir = folder;
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  char title[KESH_MAX_PATH];
  pathGetFileTitle(dir.c_str(), title, sizeof title);
  pathCombine(dir.c_str(), (std::string(title) + ".INI").c_str(), path, size);
  return g_Shell.fmg && g_Shell.fmg->fmgFileExists(path, 0) ? 1 : 0;
}

// The list is cleared before anything can fail, so callers that ignore the return value work on an
// empty list and not on old entries.
int msnReadTextureSets(const char* folder, std::vector<TextureSetInfo>& out) {
  out.clear();
  char path[KESH_MAX_PATH];
  if (!msnGetTypeIniPath(folder, path, sizeof path)) return 0;
  IniFileClass ini(path, 0, 0, MISSION_INI_SPARE);
  char section[32], text[KESH_MAX_PATH];
  int count = ini.CountSections("TextureSet%03d");
  for (int n = 1; n <= count; ++n) {
    snprintf(section, sizeof section, "TextureSet%03d", n);
    TextureSetInfo set;
    set.name = msnIniText(&ini, section, "Name", text, sizeof text);
    set.directory = msnIniText(&ini, section, "Directory", text, sizeof text);
    set.nation = msnIniText(&ini, section, "Nation", text, sizeof text);
    set.squadron = msnIniText(&ini, section, "Squadron", text, sizeof text);
    // One entry is pushed for each number, even when its values are empty, so that position and
    // section stay in step: TextureSet001 is index 0, TextureSet002 index 1.
    out.push_back(std::move(set));
  }
  return 1;
}

int msnFindTextureSetByDirectory(int type, const char* directory) {
  std::vector<TextureSetInfo> sets;
  if (!msnReadTextureSets(aircraftFolder(type), sets)) return -1;
  return findByDirectory(sets, directory);
}

int msnFindGroundTextureSet(int type, const char* directory) {
  std::vector<TextureSetInfo> sets;
  if (!msnReadTextureSets(groundFolder(type), sets)) return -1;
  return findByDirectory(sets, directory);
}

int msnFindTextureSetForNation(int type, int nationId) {
  std::vector<TextureSetInfo> sets;
  // The result can be ignored here: without the INI the list is empty and the search gives -1.
  msnReadTextureSets(aircraftFolder(type), sets);
  return findByNation(sets, nationName(nationId));
}

int msnGetTextureSetNation(int type, int set, int* nationId, int* squadron) {
  std::vector<TextureSetInfo> sets;
  msnReadTextureSets(aircraftFolder(type), sets);
  // Both outputs are set before the range check, so the caller has -1 in them even when 0 is
  // returned. Either pointer may be null if that value is not wanted.
  if (nationId) *nationId = -1;
  if (squadron) *squadron = -1;
  if (set < 0 || set >= static_cast<int>(sets.size())) return 0;
  const TextureSetInfo& s = sets[static_cast<size_t>(set)];
  if (nationId && !s.nation.empty() && g_Mission.manager) {
    // The name in the INI gives a nation id, which is then mapped to the nation's id at the
    // mission date. An unknown name never reaches the second call.
    int id = g_Mission.manager->msnFindNationId(s.nation.c_str());
    *nationId = id >= 0 ? g_Mission.manager->msnGetNationIdAtMissionDate(id) : -1;
  }
  // This is the 1-based section number of SquadronList.ini, not an index into a sorted squadron
  // list. The lookup reads that file anew.
  if (squadron && !s.squadron.empty()) *squadron = msnFindSquadronSection(s.squadron.c_str());
  return 1;
}

int msnReadAircraftNumbers(int type, int set, std::vector<std::string>& out) {
  out.clear();
  std::vector<TextureSetInfo> sets;
  const char* folder = aircraftFolder(type);
  if (!msnReadTextureSets(folder, sets) || set < 0 || set >= static_cast<int>(sets.size())) return 0;
  // A reference into the local list: sets must not change while it is used.
  const std::string& directory = sets[static_cast<size_t>(set)].directory;
  // The name comes from the INI and is joined to the type folder, so it is held to a single plain
  // name; the numbers file is then looked for directly below the type folder. The message prints
  // set + 1 to match the section's number.
  if (!msnIsPlainFileName(directory.c_str())) {
    shellPrintf("...texture set %d: Directory=%s is not one sub-folder of the type folder; no numbers.", set + 1,
                directory.c_str());
    return 0;
  }
  char sub[KESH_MAX_PATH], path[KESH_MAX_PATH];
  pathCombine(folder, directory.c_str(), sub, sizeof sub);
  pathCombine(sub, "numbers.lst", path, sizeof path);
  std::vector<uint8_t> bytes;
  if (!msnReadWholeFile(path, bytes)) return 0;
  // Lines end with CR LF; text after the last line end and everything after an empty line are
  // not numbers.
  std::string text(bytes.begin(), bytes.end());
  size_t at = 0;
  // "101\r\n102\r\n\r\n9\r\n" gives 101 and 102: at offset 10 the line end is found at once, which
  // ends the list before the 9. A file without any CR LF gives an empty list but still returns 1.
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    if (end == at) break;
    out.push_back(text.substr(at, end - at));
  }
  return 1;
}

int MissionControlClass::FindAircraftTextureSet(int type, const char* directory, int nationId, int withNation) {
  // With withNation the caller gets an index in any case, 0 at worst; without it, -1 reports that
  // no set has this directory and the nation is not consulted.
  const int fallback = withNation ? 0 : -1;
  std::vector<TextureSetInfo> sets;
  if (!msnReadTextureSets(aircraftFolder(type), sets)) return fallback;
  std::string nation = withNation && nationId != -1 ? nationName(msnGetRootNation(nationId)) : std::string();
  // The directory has priority, being the more exact key; the nation is tried when it finds
  // nothing. An empty nation name matches no set.
  int found = findByDirectory(sets, directory);
  if (found < 0 && withNation) found = findByNation(sets, nation);
  return found >= 0 ? found : fallback;
}

int MissionControlClass::FindGroundTextureSet(int type, const char* directory, int nationId) {
  std::vector<TextureSetInfo> sets;
  if (!msnReadTextureSets(groundFolder(type), sets)) return 0;
  // Nations are compared by their root nation's name. The id -1 means no nation and leaves the
  // name empty, so that only the directory can match.
  std::string nation = nationId != -1 ? nationName(msnGetRootNation(nationId)) : std::string();
  int found = findByDirectory(sets, directory);
  if (found < 0) found = findByNation(sets, nation);
  // A result of 0 does not tell a match on the first set from the fallback.
  return found >= 0 ? found : 0;
}

int MissionControlClass::EnterDataFolder() {
  char folder[KESH_MAX_PATH] = "";
  if (g_Mission.mmg) g_Mission.mmg->mmgGetMissionControlDirectory(folder, sizeof folder);
  return dirChange(folder);
}

int msnFindSquadronSection(const char* name) {
  if (strIsEmpty(name)) return -1;
  // The temporary list lives until the loop ends. The stored section number is returned, since a
  // position in the list would be one lower.
  for (const SquadronEntry& s : msnReadSquadrons())
    if (strEqual(s.name.c_str(), name, 0)) return s.section;
  return -1;
}

std::vector<SquadronEntry> msnReadSquadrons() {
  std::vector<SquadronEntry> out;
  char folder[KESH_MAX_PATH] = "", path[KESH_MAX_PATH], section[32], text[256];
  if (g_Mission.mmg) g_Mission.mmg->mmgGetPilotDataDirectory(folder, sizeof folder);
  pathCombine(folder, "SquadronList.ini", path, sizeof path);
  IniFileClass ini(path, 0, 0, MISSION_INI_SPARE);
  int count = ini.CountSections("Squadron%03d");
  for (int n = 1; n <= count; ++n) {
    snprintf(section, sizeof section, "Squadron%03d", n);
    SquadronEntry s;
    // The section number travels with the entry because msnSquadronsOfNation filters and sorts the
    // list, after which the position no longer tells it.
    s.section = n;
    s.name = msnIniText(&ini, section, "Name", text, sizeof text);
    s.displayName = msnIniText(&ini, section, "DisplayName", text, sizeof text);
    s.nation = msnIniText(&ini, section, "Nation", text, sizeof text);
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<SquadronEntry> msnSquadronsOfNation(int nationId) {
  std::string nation = nationName(nationId);
  std::vector<SquadronEntry> out;
  // The list is a temporary of this loop, so its entries can be moved out instead of copied.
  for (SquadronEntry& s : msnReadSquadrons())
    if (!nation.empty() && strEqual(s.nation.c_str(), nation.c_str(), 0)) out.push_back(std::move(s));
  // "VF-84" comes before "VF-111" because 84 < 111, though plain text order would put it after.
  // Names without a number count as 99999. Squadrons equal in number and name keep their order in
  // the file.
  std::stable_sort(out.begin(), out.end(), [](const SquadronEntry& a, const SquadronEntry& b) {
    long na = squadronNumber(a.name), nb = squadronNumber(b.name);
    return na != nb ? na < nb : a.name < b.name;
  });
  return out;
}
