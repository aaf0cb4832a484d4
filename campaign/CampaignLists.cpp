// The installed campaigns and the selected campaign's services and units, answered from the
// campaign files alone (the data file is read only when a campaign starts or loads).
#include <cstdio>

#include "CampaignEngine.h"
#include "Dir.h"
#include "IniFile.h"
#include "MissionGlobals.h"
#include "MissionIni.h"
#include "Path.h"
#include "Shell.h"
#include "StringBuffer.h"
#include "Text.h"
#include "common/IniValues.h"
#include "interfaces/aircraft.h"
#include "interfaces/ter.h"
#include "objects/base/FolderList.h"
#include "objects/base/SafePaths.h"

namespace {

// Handed to every IniFileClass opened here, while the list is built and when a campaign is
// selected, so both open a campaign file the same way.
constexpr int kCampaignFileSpare = 4096;

// The entry owns its three strings, which strDuplicate made, so they go before the entry itself.
// Null is accepted.
void freeEntry(CampaignListEntry* entry) {
  if (!entry) return;
  strFree(&entry->name);
  strFree(&entry->folder);
  strFree(&entry->file);
  delete entry;
}

}  // namespace

// A value that objIsInsidePath rejects is logged and then blanked, so a caller needs one test
// only: an empty buffer means missing or refused. The log line has to come before the blanking, as
// it prints the value. The pointer returned is the caller's own buffer.
char* cmpIniInsideName(IniFileClass* ini, const char* section, const char* key, char* buffer, int size) {
  msnIniText(ini, section, key, buffer, size);
  if (buffer && buffer[0] && !objIsInsidePath(buffer)) {
    shellPrintf("...campaign: [%s] %s=%s leaves the campaign folder; ignored!", section, key, buffer);
    buffer[0] = 0;
  }
  return buffer;
}

// The list holds bare pointers, so each entry is freed before the list is emptied; Free on its own
// would be given nothing that knows about the entries' strings.
void CampaignEngineClass::_FreeCampaignList() {
  for (int n = 0; n < m_CampaignList.GetCount(); ++n) freeEntry(static_cast<CampaignListEntry*>(m_CampaignList.GetAt(n)));
  m_CampaignList.Free();
}

// Every dirPush has its dirPop on all paths, also when a folder change fails, so the caller's
// current folder is restored. A folder counts as a campaign when it holds an INI named after
// itself, that file gives a campaign name, and its map is a known terrain.
int CampaignEngineClass::cpeBuildCampaignList() {
  _FreeCampaignList();
  dirPush();
  if (_ChangeToCampaignsFolder()) {
    // Folders in the order Windows lists them, names compared without case.
    for (const std::string& folder : objListSubfoldersSorted()) {
      dirPush();
      char file[KESH_MAX_PATH], name[KESH_MAX_PATH], map[KESH_MAX_PATH];
      pathReplaceExtension(folder.c_str(), "INI", file, sizeof file);
      if (dirChange(folder.c_str()) && fileExists(file, 0)) {
        IniFileClass ini(file, 0, 0, kCampaignFileSpare);
        msnIniText(&ini, "CampaignData", "CampaignName", name, sizeof name);
        msnIniText(&ini, "CampaignData", "CampaignMap", map, sizeof map);
        // Without the terrain interface no campaign qualifies and the list stays empty. The name
        // test also guarantees that no listed entry has an empty name.
        if (name[0] && g_Mission.ter && g_Mission.ter->terFindTerrain(map) != -1) {
          auto* entry = new CampaignListEntry{strDuplicate(name), strDuplicate(folder.c_str()), strDuplicate(file)};
          strUpper(entry->folder);
          // Ownership passes to the list only when Add succeeds; otherwise the entry is still ours
          // to free.
          if (!m_CampaignList.Add(entry)) freeEntry(entry);
        }
      }
      dirPop();
    }
  }
  dirPop();
  return m_CampaignList.GetCount();
}

void CampaignEngineClass::cpeListCampaigns(StringBufferClass* names) {
  if (!names) return;
  for (int n = 0; n < m_CampaignList.GetCount(); ++n) names->Add(GetCampaignListEntry(n)->name);
}

// A null name is compared as an empty one, and since listed names are never empty it finds
// nothing.
int CampaignEngineClass::cpeHasCampaign(const char* name) {
  for (int n = 0; n < m_CampaignList.GetCount(); ++n)
    if (strEqual(GetCampaignListEntry(n)->name, name ? name : "", 0)) return 1;
  return 0;
}

int CampaignEngineClass::cpeSelectCampaign(const char* name) { return _OpenCampaignFile(name); }

// Asking again for the name last selected answers from that attempt, whether it opened a file or
// not, and reads nothing. Any other name first drops the open file and folder, so a failed
// selection leaves no campaign behind.
int CampaignEngineClass::_OpenCampaignFile(const char* name) {
  if (!name) name = "";
  if (strEqual(name, m_SelectedName, 0)) return m_CampaignFile != nullptr;
  delete m_CampaignFile;
  m_CampaignFile = nullptr;
  m_CampaignFolder[0] = 0;
  dirPush();
  if (_ChangeToCampaignsFolder()) {
    // With several campaigns of one name, the last listed is kept.
    for (int n = 0; n < m_CampaignList.GetCount(); ++n) {
      const CampaignListEntry* entry = GetCampaignListEntry(n);
      if (!strEqual(entry->name, name, 0)) continue;
      dirPush();
      if (dirChange(entry->folder)) {
        // An earlier entry of the same name may already have opened its file in this loop; it is
        // released before the later one takes its place.
        delete m_CampaignFile;
        m_CampaignFile = new IniFileClass(entry->file, 0, 0, kCampaignFileSpare);
        strCopy(m_CampaignFolder, entry->folder, sizeof m_CampaignFolder);
      }
      dirPop();
    }
  }
  dirPop();
  strCopy(m_SelectedName, name, sizeof m_SelectedName);
  return m_CampaignFile != nullptr;
}

int CampaignEngineClass::cpeGetServiceCount() {
  return m_CampaignFile ? m_CampaignFile->CountKeys("CampaignData", "Service%03d") : 0;
}

// The result is the number of service keys, not of names added: keys with an empty value are
// skipped, and a null list adds nothing but still gets the count.
int CampaignEngineClass::cpeListServices(StringBufferClass* names) {
  const int count = cpeGetServiceCount();
  char key[32], value[KESH_MAX_PATH];
  for (int n = 1; n <= count && names; ++n) {
    snprintf(key, sizeof key, "Service%03d", n);
    if (!msnIniText(m_CampaignFile, "CampaignData", key, value, sizeof value)[0]) continue;
    // A service that names no nation shows the first nation.
    if (const NationClass* nation = m_Nations.GetNation(m_Nations.FindNation(value))) names->Add(nation->m_Name.c_str());
  }
  return count;
}

// Builds the pattern that CountSections matches. A nation called "A%B" gives "A%%BUnit%03d", so
// the only live conversion is the unit number.
int CampaignEngineClass::UnitSectionPattern(int nationId, char* pattern, int size) {
  const NationClass* nation = m_Nations.GetNation(nationId);
  if (!nation || !pattern || size <= 0) return 0;
  // The nation's name becomes part of a section-number pattern: its '%' must stay a letter.
  pattern[0] = 0;
  for (char c : nation->m_Name) strAppend(pattern, c == '%' ? "%%" : std::string(1, c).c_str(), size);
  strAppend(pattern, "Unit%03d", size);
  return 1;
}

// The name of one actual section: nation "Red" and unit 7 give "RedUnit007". The nation goes in as
// an argument, not as part of the format, so its '%' needs no doubling here. Units count from 1,
// as in cpeListUnits.
int CampaignEngineClass::UnitSection(int nationId, int unit, char* section, int size) {
  const NationClass* nation = m_Nations.GetNation(nationId);
  if (!nation) return 0;
  snprintf(section, static_cast<size_t>(size), "%sUnit%03d", nation->m_Name.c_str(), unit);
  return 1;
}

int CampaignEngineClass::cpeGetUnitCount(int nationId) {
  char pattern[KESH_MAX_PATH];
  if (!m_CampaignFile || !UnitSectionPattern(nationId, pattern, sizeof pattern)) return 0;
  return m_CampaignFile->CountSections(pattern);
}

int CampaignEngineClass::cpeListUnits(int nationId, StringBufferClass* names) {
  if (!m_Nations.GetNation(nationId)) return 0;
  const int units = cpeGetUnitCount(nationId);
  int fitted = 0;
  char section[KESH_MAX_PATH], name[KESH_MAX_PATH];
  for (int n = 1; n <= units; ++n) {
    UnitSection(nationId, n, section, sizeof section);
    if (!msnIniText(m_CampaignFile, section, "UnitName", name, sizeof name)[0]) continue;
    fitted = names ? names->Add(name) : 0;
  }
  return units > 0 && fitted ? 1 : 0;
}

int CampaignEngineClass::cpeGetUnitInfo(int nationId, int unit, CampaignHeader* header) {
  char section[KESH_MAX_PATH];
  if (!header || !UnitSection(nationId, unit, section, sizeof section)) return 0;
  char* type = header->aircraftType;
  const int size = sizeof header->aircraftType;
  JetbodyTypeListClass* types = g_Mission.aircraftTypes;
  msnIniText(m_CampaignFile, section, "AircraftType", type, size);
  // The alternate type overwrites the first when the installed types do not know it, or when there
  // is no type list to ask. Whichever is kept is then replaced by its full name if it can be
  // found.
  if (!types || types->FindIndex(type) < 0) msnIniText(m_CampaignFile, section, "AlternateType", type, size);
  if (types)
    if (const int index = types->FindIndex(type); index >= 0 && types->GetFullName(index))
      strCopy(type, types->GetFullName(index), size);
  const DateClass date = iniGetDate(m_CampaignFile, section, "StartDate");
  header->dateYear = date.m_Year;
  header->dateMonth = date.m_Month;
  header->dateDay = date.m_Day;
  return 1;
}

// The path comes out empty when the unit names no description file or names one that
// cmpIniInsideName refuses. It is left untouched when the nation is unknown.
void CampaignEngineClass::cpeGetUnitDescriptionFile(int nationId, int unit, char* path, int size) {
  char section[KESH_MAX_PATH], file[KESH_MAX_PATH];
  if (!path || size <= 0 || !UnitSection(nationId, unit, section, sizeof section)) return;
  cmpIniInsideName(m_CampaignFile, section, "DescFile", file, sizeof file);
  path[0] = 0;
  if (file[0]) pathCombine(m_CampaignFolder, file, path, size);
}
