/*
 * Builds the list of aircraft types from the list file and the sub-folders of the data directory,
 * and binds single types to a flight when they are needed. Build reads each folder into a type
 * that holds data only; BeginSession then clears the bindings, and MarkUsed with LoadMarked, or
 * LoadForObject, binds the types in use. The process's current directory is shared state
 * throughout: file names are opened relative to it, so the methods that change it save it first
 * and restore it at the end. An empty m_DataDirectory means that no aircraft folder could be used,
 * and binding is then skipped.
 */
#include "TypeList.h"

#include "weapons/Gunsight.h"
#include "weapons/IrGrowlTone.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "AvionicsBinding.h"
#include "CockpitData.h"
#include "CockpitSeats.h"
#include "DataReaders.h"
#include "Dir.h"
#include "FolderList.h"
#include "ForceFeedback.h"
#include "IniFile.h"
#include "ListSettings.h"
#include "ObjectWorld.h"
#include "Path.h"
#include "PathExtras.h"
#include "PlayerData.h"
#include "SafePaths.h"
#include "Shell.h"
#include "StringBuffer.h"
#include "Text.h"
#include "TextureSets.h"
#include "TypeBinding.h"
#include "interfaces/gfx.h"

JetbodyTypeList g_JetbodyTypeList;

// The assignment resets the whole info part; -1 then marks the type as neither listed nor bound to
// a model.
AircraftTypeClass::AircraftTypeClass() {
  static_cast<AircraftTypeInfo&>(*this) = AircraftTypeInfo{};
  index = -1;
  modelId = -1;
}

AircraftTypeClass::~AircraftTypeClass() { acftFreeTypeData(this); }

namespace {

constexpr int kListExtraBytes = 61440;
constexpr int kAircraftIniExtraBytes = 16384;

// The folder names of the data directory, sorted so that every machine numbers the types alike.
std::vector<std::string> sortedSubfolders() { return objListSubfoldersSorted(); }

// A name of the aircraft INI that must stay inside the folder: refused (empty) otherwise.
void readInsideName(const AcftReadContext& c, const char* key, const char* def, char* out, int size) {
  acftReadText(c, "AircraftData", key, def, out, size);
  // An empty name passes without a message, since it simply means that none was given.
  if (out[0] && !acftIsInsidePath(out)) {
    acftRefuse(c, "AircraftData", key, "leaves the aircraft folder; not used");
    out[0] = '\0';
  }
}

// A folder of the list file, joined with the list directory; its default when it would leave it.
void listFolder(const char* listDir, const char* key, const char* value, const char* def, char* out) {
  // An empty value selects the list directory itself, not the default. The default replaces only a
  // value that would leave the list folder.
  const char* use = value;
  if (value[0] && !acftIsInsidePath(value)) {
    shellPrintf("Jetbody: Jetbody.ini [AircraftData] %s: \"%s\" leaves the list folder; \"%s\" is used", key, value,
                def);
    use = def;
  }
  if (use[0])
    pathCombine(listDir, use, out, KESH_MAX_PATH);
  else
    strCopy(out, listDir, KESH_MAX_PATH);
}

}  // namespace

// ---- building -----------------------------------------------------------------------------------

int JetbodyTypeList::Build() {
  // A second Build starts from nothing, so type pointers obtained earlier are no longer valid
  // after it.
  if (m_Built) FreeAll();
  m_Built = 1;
  dirPush();
  // The list directory is whatever directory is current on entry, which is why Reload changes to
  // it before calling Build.
  dirGetCurrent(m_ListDirectory, sizeof m_ListDirectory);
  m_DataDirectory[0] = '\0';
  IniFileClass list(GetIniFileName(), 0, 0, kListExtraBytes);
  if (list.IsNew()) shellPrintf("Jetbody: no Jetbody.ini in %s; every setting takes its default", m_ListDirectory);
  plyLoadInputObjectData(list);
  AcftReadContext c;
  c.ini = &list;
  // Must precede the uses of g_ListSettings below, and ReadFolder as well, which takes the default
  // cockpit from it.
  g_ListSettings.Read(c);
  g_ForceFeedback.Read(*c.ini);
  g_GrowlTone.ReadSounds(*c.ini);
  const JetbodyListSettings& s = g_ListSettings;
  if (s.gunsightMaterial[0] && list.SectionExists(s.gunsightMaterial)) {
    MaterialClass sight{};
    if (iniReadMaterial(&sight, &list, s.gunsightMaterial, 0)) g_Gunsight.SetMaterial(sight);
  }
  listFolder(m_ListDirectory, "DecalDirectory", s.decalDirectoryKey, "Decals", m_DecalDirectory);
  listFolder(m_ListDirectory, "PilotDirectory", s.pilotDirectoryKey, "", m_PilotDirectory);
  char alias[KESH_MAX_PATH];
  strCopy(alias, acftIsInsidePath(s.decalAliasList) ? s.decalAliasList : "Alias.lst", sizeof alias);
  pathCombine(m_DecalDirectory, alias, m_DecalAliasPath, sizeof m_DecalAliasPath);

  const char* dataKey = s.dataDirectoryKey;
  // Three outcomes follow: a refused path, a folder that cannot be entered, or a usable directory.
  // An empty key passes both tests and makes the list directory itself the data directory.
  if (dataKey[0] && !acftIsInsidePath(dataKey)) {
    acftRefuse(c, "AircraftData", "DataDirectory", "must be a folder below the list's folder; no aircraft are listed");
  } else if (dataKey[0] && !dirChange(dataKey)) {
    acftRefuse(c, "AircraftData", "DataDirectory", "cannot be entered; no aircraft are listed");
  } else {
    // Stored only on success. The methods that bind or reload types test this string for being
    // empty.
    dirGetCurrent(m_DataDirectory, sizeof m_DataDirectory);
    std::vector<std::string> names = sortedSubfolders();
    // Each folder yields at most one type, so the folder count is enough room; the size is kept at
    // 1 or more even without folders.
    m_Types.SetFixedSize(std::max<int>(int(names.size()), 1));
    int running = 0;
    for (const std::string& name : names) {
      // The limit leaves room for the terminating zero in the name field.
      if (name.size() >= ACFT_NAME) {
        shellPrintf("Jetbody: the folder name %s is longer than %d characters; skipped", name.c_str(), ACFT_NAME - 1);
        continue;
      }
      if (!dirChange(name.c_str())) continue;
      ReadFolder(name.c_str(), &running);
      // Returns by absolute path, so it does not matter which directory ReadFolder left current.
      dirChange(m_DataDirectory);
    }
  }
  shellPrintf("Jetbody: %d aircraft types listed", GetCount());
  for (int i = 0; i < GetCount(); ++i) shellPrintf("Jetbody: type %d %s (%s)", i, Type(i)->name, Type(i)->fullName);
  dirPop();
  return 1;
}

// Reads the current folder into a new type and adds it to the list. Any failure returns without a
// type and without using up a number.
void JetbodyTypeList::ReadFolder(const char* name, int* running) {
  char folder[KESH_MAX_PATH], iniName[KESH_MAX_PATH];
  dirGetCurrent(folder, sizeof folder);
  // The INI must be named after its folder: a folder Falcon needs Falcon.INI.
  pathReplaceExtension(name, "INI", iniName, sizeof iniName);
  if (!fileExists(iniName, 1)) return;  // not an aircraft folder
  IniFileClass aircraftIni(iniName, 0, 0, kAircraftIniExtraBytes);
  AcftReadContext c;
  c.ini = &aircraftIni;
  char dataFile[ACFT_NAME];
  readInsideName(c, "AircraftDataFile", "", dataFile, sizeof dataFile);
  // Done before the data file is tested, so texture sets are kept in step even for a folder that
  // yields no type.
  acftSyncTextureSets(aircraftIni, folder);
  if (!dataFile[0]) {
    shellPrintf("Jetbody: %s names no aircraft data file; no type", aircraftIni.GetPath());
    return;
  }
  IniFileClass data(dataFile, 0, 0, 0);
  auto* t = new (std::nothrow) AircraftTypeClass;
  if (!t) return;
  if (data.IsNew() || !acftReadAircraftData(data, t)) {
    shellPrintf("Jetbody: %s\\%s names no component; no type", folder, dataFile);
    delete t;
    return;
  }
  strCopy(t->folderPath, folder, sizeof t->folderPath);
  strCopy(t->dataFileName, dataFile, sizeof t->dataFileName);
  // Has to come before ReadNames, which reads the avionics names only for a type with a cockpit.
  t->hasCockpit = static_cast<int16_t>(ReadCockpit(aircraftIni, t));
  ReadNames(aircraftIni, t, name);
  t->index = *running;
  t->modelId = -1;
  if (!m_Types.Add(t)) {
    delete t;
    return;
  }
  // Counted only after the type was added, so index equals the position in the list. If the second
  // of three folders fails, the other two get 0 and 1.
  ++*running;
}

// Reads the type's own cockpit, or else the default one from the list folder. The result tells
// only about the type's own cockpit, so a type using the default still reports 0.
int JetbodyTypeList::ReadCockpit(IniFileClass& aircraftIni, AircraftTypeClass* t) {
  AcftReadContext c;
  c.ini = &aircraftIni;
  char name[ACFT_NAME];
  readInsideName(c, "CockpitDataFile", "", name, sizeof name);
  int has = 0;
  if (name[0] && fileExists(name, 0)) {
    IniFileClass cockpit(name, 0, 0, 0);
    has = ckpReadCockpitData(cockpit, &t->cockpit);
    acftReadWeaponPanel(cockpit, &t->cockpit);
  }
  // The path is checked here because the default comes from the settings and was not read through
  // readInsideName.
  if (!has && g_ListSettings.defaultCockpit[0] && acftIsInsidePath(g_ListSettings.defaultCockpit)) {
    // The default cockpit lives beside the list file.
    char path[KESH_MAX_PATH];
    pathCombine(m_ListDirectory, g_ListSettings.defaultCockpit, path, sizeof path);
    // The first seat of a default cockpit is moved to the type's own cockpit position, since the
    // shared file cannot know where the pilot sits in this aircraft.
    IniFileClass cockpit(path, 0, 0, 0);
    if (!cockpit.IsNew() && ckpReadCockpitData(cockpit, &t->cockpit) && t->cockpit.seatCount > 0)
      t->cockpit.seats[0].position = t->cockpitPosition;
  }
  return has;
}

void JetbodyTypeList::ReadNames(IniFileClass& aircraftIni, AircraftTypeClass* t, const char* name) {
  AcftReadContext c;
  c.ini = &aircraftIni;
  const char* s = "AircraftData";
  strCopy(t->name, name, sizeof t->name);
  // The folder name stands in for a missing full or short name, so both always have a text to
  // show.
  acftReadText(c, s, "AircraftFullName", name, t->fullName, sizeof t->fullName);
  acftReadText(c, s, "AircraftShortName", name, t->shortName, sizeof t->shortName);
  readInsideName(c, "Baypage", "", t->hangarScreenName, sizeof t->hangarScreenName);
  readInsideName(c, "LoadoutFile", "", t->loadoutFileName, sizeof t->loadoutFileName);
  readInsideName(c, "LoadingScreen", "", t->loadingScreenName, sizeof t->loadingScreenName);
  if (t->hasCockpit) {
    acftReadText(c, s, "AvionicsDLL", "", t->avionicsModuleName, sizeof t->avionicsModuleName);
    // A module name, which the DLL manager looks for in the system folder; one with a folder
    // part is refused when the type is bound.
    readInsideName(c, "AvionicsDataFilename", "", t->avionicsDataFileName, sizeof t->avionicsDataFileName);
  }
}

void JetbodyTypeList::FreeAll() {
  // Comes first because it works on the type whose cockpit is loaded, which the loop below
  // deletes.
  ReleaseLoaded();
  for (int i = 0; i < m_Types.GetCount(); ++i) delete static_cast<AircraftTypeClass*>(m_Types.GetAt(i));
  m_Types.Free();
  g_ListSettings.Free();
  g_GrowlTone.FreeNames();
  g_ForceFeedback.Free();
  plyFreeInputObjectData();
  m_Built = 0;
}

// ---- the interface ------------------------------------------------------------------------------

AircraftTypeClass* JetbodyTypeList::Type(int i) { return static_cast<AircraftTypeClass*>(m_Types.GetAt(i)); }

int JetbodyTypeList::GetCount() { return m_Types.GetCount(); }

const char* JetbodyTypeList::GetFullName(int i) { return Type(i) ? Type(i)->fullName : nullptr; }
const char* JetbodyTypeList::GetShortName(int i) { return Type(i) ? Type(i)->shortName : nullptr; }
const char* JetbodyTypeList::GetName(int i) { return Type(i) ? Type(i)->name : nullptr; }

int JetbodyTypeList::FindIndex(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < GetCount(); ++i)
    if (strEqual(Type(i)->name, name, 0)) return i;
  return -1;
}

// Writes null through out when there is no such type, whereas FindType leaves out untouched when
// it fails.
int JetbodyTypeList::GetType(int i, AircraftTypeInfo** out) {
  AircraftTypeClass* t = Type(i);
  if (out) *out = t;
  return t != nullptr;
}

int JetbodyTypeList::FindType(const char* name, AircraftTypeInfo** out) {
  int i = FindIndex(name);
  if (i < 0) return 0;
  if (out) *out = Type(i);
  return 1;
}

// Index -1 rebuilds the whole list; any other index rereads one type from the given data file. The
// type object, its index and its names stay as they are.
void JetbodyTypeList::Reload(int index, const char* dataFileName) {
  dirPush();
  if (index == -1) {
    if (dirChange(m_ListDirectory)) Build();
  } else if (AircraftTypeClass* t = Type(index); t && m_DataDirectory[0] && dirChange(m_DataDirectory)) {
    if (!acftIsInsidePath(dataFileName)) {
      shellPrintf("Jetbody: the data file %s is not inside the folder of %s; not reloaded",
                  dataFileName ? dataFileName : "(none)", t->name);
    } else if (dirChange(t->folderPath) && fileExists(dataFileName, 1)) {
      char iniName[KESH_MAX_PATH];
      pathReplaceExtension(t->name, "INI", iniName, sizeof iniName);
      // Opened again because ReadCockpit takes the cockpit file name from it.
      IniFileClass aircraftIni(iniName, 0, 0, kAircraftIniExtraBytes);
      IniFileClass data(dataFileName, 0, 0, 0);
      // The old data is released before the new is read into the same object. If the new file
      // gives no aircraft data, the type stays listed without the old components.
      acftFreeTypeData(t);
      // Makes the type eligible for binding again, as the node ids went with the old records.
      t->bound = 0;
      t->modelId = -1;
      if (acftReadAircraftData(data, t)) t->hasCockpit = static_cast<int16_t>(ReadCockpit(aircraftIni, t));
    }
  }
  dirPop();
}

int JetbodyTypeList::HasCockpit(int i) { return Type(i) ? Type(i)->hasCockpit : 0; }

int JetbodyTypeList::TestTypeFlag(int i, int bit, int primaryOnly) {
  AircraftTypeClass* t = Type(i);
  // The limits keep the shift within the 32 bits of the role word.
  if (!t || bit < 0 || bit > 31) return 0;
  // With primary roles 4 and secondary roles 1, bit 0 gives 1 normally and 0 when primaryOnly is
  // set.
  uint32_t roles = t->mission.primaryRoles | (primaryOnly ? 0u : t->mission.secondaryRoles);
  return (roles >> bit) & 1u;
}

int JetbodyTypeList::IsAvailableAt(int i, const int* hour) {
  AircraftTypeClass* t = Type(i);
  if (!t || !hour) return 0;
  const int h = *hour;
  switch (t->mission.dayNight) {
    case AIRCRAFT_DAY_ONLY: return h > 5 && h <= 16;
    case AIRCRAFT_NIGHT_ONLY: return h < 5 || h > 16;
    default: return 1;
  }
}

// The result lives in one buffer of the list, shared by the three path getters below. The next
// call overwrites it, so a caller that needs two paths must copy the first.
const char* JetbodyTypeList::FolderPath(AircraftTypeClass* t, const char* name) {
  if (!t) return nullptr;
  pathCombine(t->folderPath, name, m_PathBuffer, sizeof m_PathBuffer);
  return m_PathBuffer;
}
const char* JetbodyTypeList::GetHangarPath(int i) { return FolderPath(Type(i), Type(i) ? Type(i)->hangarScreenName : ""); }
const char* JetbodyTypeList::GetLoadoutFilePath(int i) {
  return FolderPath(Type(i), Type(i) ? Type(i)->loadoutFileName : "");
}
const char* JetbodyTypeList::GetLoadingScreenPath(int i) {
  return FolderPath(Type(i), Type(i) ? Type(i)->loadingScreenName : "");
}

void JetbodyTypeList::MarkUsed(int i) {
  if (AircraftTypeClass* t = Type(i)) t->marked = 1;
}

// Marks the type as well, so that one bound through LoadForObject also counts as used. The data
// directory must be current.
void JetbodyTypeList::Bind(AircraftTypeClass* t) {
  t->marked = 1;
  acftLoadType(t);
}

// Types already bound are passed over, so repeated calls bind only what was marked since.
void JetbodyTypeList::LoadMarked() {
  if (!m_DataDirectory[0]) return;
  dirPush();
  if (dirChange(m_DataDirectory))
    for (int i = 0; i < GetCount(); ++i)
      if (Type(i)->marked && !Type(i)->bound) Bind(Type(i));
  dirPop();
}

int JetbodyTypeList::LoadForObject(AircraftCreationRecord* r) {
  // The name is searched only when no index was given, and only if a terminating zero lies within
  // the field; otherwise the search would read past its end.
  if (r && r->typeIndex == -1 && std::memchr(r->typeName, '\0', sizeof r->typeName))
    r->typeIndex = FindIndex(r->typeName);
  AircraftTypeClass* t = r ? Type(r->typeIndex) : nullptr;
  if (t && !t->bound && m_DataDirectory[0]) {
    dirPush();
    if (dirChange(m_DataDirectory)) Bind(t);
    dirPop();
  }
  // The type may already have been bound at this point; a return of 0 speaks only of the graphics
  // side. Otherwise the result is that of loading the decal name map, not of binding the type.
  GFXInterface* gfx = g_ObjWorld.gfx;
  if (!gfx) return 0;
  gfx->gfxAddModelFolder(m_DecalDirectory);
  if (m_DataDirectory[0]) gfx->gfxAddModelFolder(m_DataDirectory);
  return gfx->gfxLoadNameMap(m_DecalAliasPath);
}

// The cockpit graphics and the avionics belong to the player's type only.
void JetbodyTypeList::ReleaseLoaded() { acftReleaseTypeCockpit(this, m_LoadedCockpitType); }

// Resets each type to unbound, so that ids from an earlier session are not used again, and
// prepares the default pilot. It must run before any type is bound.
void JetbodyTypeList::BeginSession() {
  dirPush();
  if (m_DataDirectory[0]) dirChange(m_DataDirectory);
  plyBindInputObjectData();
  m_LoadedCockpitType = -1;
  for (int i = 0; i < GetCount(); ++i) {
    Type(i)->marked = 0;
    Type(i)->modelId = -1;
    Type(i)->bound = 0;
  }
  GFXInterface* gfx = g_ObjWorld.gfx;
  TypeBindingDefaults& d = g_TypeBindingDefaults;
  // bindSeat falls back on this figure, and both ids stay -1 without graphics or without a named
  // model.
  d.pilotModelId = gfx && g_ListSettings.defaultPilotModel[0]
                       ? gfx->gfxLoadModel(g_ListSettings.defaultPilotModel, nullptr, 1)
                       : -1;
  d.pilotHeadNodeId = gfx && d.pilotModelId != -1
                          ? gfx->gfxFindModelNode(d.pilotModelId, g_ListSettings.defaultPilotHeadNode)
                          : -1;
  dirPop();
}

void JetbodyTypeList::ReleaseAllCockpits() { acftReleaseAllCockpits(this); }
