/*
 * Holds the game's option file and lends it out by counted reference, and fills an option file
 * from a table of defaults. Loading a new file while the old one is lent moves the old object and
 * its count to m_Replaced, where it lives until its last holder gives it back. Release and save
 * therefore look in m_Replaced first and then at the current file. Saving also gives back the
 * caller's reference, and the last such save reloads the file. Nothing here takes a lock.
 */
#include "OptionManager.h"

#include <bit>
#include <cstdint>
#include <new>

#include "Shell.h"
#include "Text.h"

namespace {

// Selects the getter called in optWriteDefaults. That switch has no default case, so a new type
// needs its own case there or its keys are silently skipped.
enum OptionType { OPT_INT, OPT_FLOAT, OPT_TEXT, OPT_BOOL };

// Only the field that matches type is read. DisplayWidth, for example, is OPT_INT with intValue
// 640, floatValue 0 and a null text.
struct OptionDefault {
  const char* section;
  const char* key;
  OptionType type;
  int intValue;       // int and bool defaults
  float floatValue;
  const char* text;
};

// The names of the sample data's sides and aircraft types (Flight/Nations.ini, the aircraft
// list): a default naming a type or a side the data lacks gives a flight nobody can fly.
constexpr const char* kPlayerNation = "BLUE";
// In the table the opposing side appears only under CoopMission, as Service2 and, through the
// aircraft below, as AircraftType3 and AircraftType4.
constexpr const char* kOpposingNation = "RED";
constexpr const char* kPlayerAircraft = "Tiira";
constexpr const char* kOpposingAircraft = "Kestrel";
// The terrain the sample data ships: a default must name one a player has.
constexpr const char* kSampleTerrain = "Harjuranta";

// 1.333333 exactly as the options file has always held it.
const float kAspectRatio = std::bit_cast<float>(uint32_t{0x3FAAAAA8});

// These four builders keep the table rows short and set the fields a type does not use to zero or
// null.
constexpr OptionDefault intKey(const char* section, const char* key, int value) {
  return {section, key, OPT_INT, value, 0.0f, nullptr};
}
constexpr OptionDefault floatKey(const char* section, const char* key, float value) {
  return {section, key, OPT_FLOAT, 0, value, nullptr};
}
// Keeps the pointer and not a copy, so value must live as long as the table; string literals and
// the constants above do.
constexpr OptionDefault textKey(const char* section, const char* key, const char* value) {
  return {section, key, OPT_TEXT, 0, 0.0f, value};
}
// A bool default travels in intValue as 0 or 1.
constexpr OptionDefault boolKey(const char* section, const char* key, int value) {
  return {section, key, OPT_BOOL, value, 0.0f, nullptr};
}

// Every option key with its default, in the order they are written.
const OptionDefault kOptionDefaults[] = {
    textKey("Pilot", "LastName", "Pilot"),
    textKey("Pilot", "FirstName", "Ace"),
    textKey("Pilot", "Callsign", "Eagle"),
    textKey("Pilot", "Service", kPlayerNation),
    intKey("Options", "Section", 0),
    intKey("GameplayOptions", "MissionStart", 1),
    intKey("GameplayOptions", "CockpitView", 1),
    intKey("GameplayOptions", "DisplayUnit", 0),
    intKey("GameplayOptions", "EnemySkill", 1),
    intKey("GameplayOptions", "Simulation", 1),
    intKey("GameplayOptions", "FlightModel", 1),
    intKey("GameplayOptions", "WeaponEffectiveness", 1),
    intKey("GameplayOptions", "Avionics", 1),
    intKey("GameplayOptions", "Targeting", 1),
    intKey("GameplayOptions", "HUDDisplay", 1),
    intKey("GameplayOptions", "Landing", 1),
    intKey("GameplayOptions", "Collision", 1),
    intKey("GameplayOptions", "Blackout", 1),
    intKey("GameplayOptions", "AmmoUsage", 1),
    intKey("GameplayOptions", "FuelUsage", 1),
    intKey("GraphicsOptions", "DisplayDeviceID", 0),
    intKey("GraphicsOptions", "DisplayWidth", 640),
    intKey("GraphicsOptions", "DisplayHeight", 480),
    intKey("GraphicsOptions", "DisplayDepth", 16),
    floatKey("GraphicsOptions", "AspectRatio", kAspectRatio),
    intKey("GraphicsOptions", "AntiAliasing", 0),
    intKey("GraphicsOptions", "LensFlare", 0),
    intKey("GraphicsOptions", "DetailLevel", 0),
    intKey("GraphicsOptions", "ObjectDetail", 0),
    intKey("GraphicsOptions", "ObjectTexture", 0),
    intKey("GraphicsOptions", "CockpitTexture", 0),
    intKey("GraphicsOptions", "CockpitMirrors", 0),
    intKey("GraphicsOptions", "CockpitReflection", 0),
    intKey("GraphicsOptions", "EffectsDetail", 0),
    intKey("GraphicsOptions", "TerrainDetail", 0),
    intKey("GraphicsOptions", "TerrainTexture", 0),
    intKey("GraphicsOptions", "HorizonDistance", 0),
    intKey("GraphicsOptions", "LandunitDensity", 0),
    intKey("GraphicsOptions", "WaterDetail", 0),
    intKey("GraphicsOptions", "CloudsDetail", 0),
    intKey("GraphicsOptions", "Shadow", 0),
    intKey("SoundOptions", "SoundVolume", 100),
    intKey("SoundOptions", "SpeechVolume", 100),
    intKey("SoundOptions", "MusicVolume", 75),
    intKey("SoundOptions", "NumChannels", 16),
    intKey("SoundOptions", "ReverseStereo", 0),
    intKey("SoundOptions", "SpeechSubtitles", 1),
    textKey("ControlOptions", "Inputbinds", "Default.ini"),
    intKey("ControlOptions", "Sensitivity", 90),
    intKey("ControlOptions", "DeadZone", 10),
    intKey("ControlOptions", "ForceFeedback", 1),
    intKey("ControlOptions", "TrackIR", 1),
    boolKey("MultiplayerOptions", "LobbyLaunched", 0),
    intKey("MiscOptions", "HUDDisplay", 1),
    boolKey("MiscOptions", "ForceAIPilot", 0),
    textKey("Quickfight", "AircraftType", kPlayerAircraft),
    textKey("Quickfight", "MissionMap", kSampleTerrain),
    textKey("Quickfight", "StartTime", "16:30:00"),
    textKey("Quickfight", "StartDate", "05/10/1979"),
    intKey("Quickfight", "StartTimeDeviation", 120),
    intKey("Quickfight", "TextureSet", 0),
    intKey("Quickfight", "NationalMarking", 0),
    intKey("Quickfight", "SquadronMarking", 0),
    intKey("Quickfight", "AircraftNumber", 0),
    intKey("Quickfight", "KillMarking", 0),
    textKey("Solosortie", "AircraftType", kPlayerAircraft),
    textKey("Solosortie", "Service", kPlayerNation),
    textKey("Solosortie", "MissionMap", kSampleTerrain),
    textKey("Solosortie", "MissionType", "SWEEP"),
    textKey("Solosortie", "MissionTime", "RANDOM"),
    textKey("Solosortie", "MissionWeather", "RANDOM"),
    textKey("Solosortie", "AirActivity", "RANDOM"),
    textKey("Solosortie", "AirDefenseActivity", "RANDOM"),
    boolKey("Solosortie", "LoadMission", 0),
    textKey("Solosortie", "LoadMissionFilename", "Training Take-Off"),
    intKey("Solosortie", "MissionYear", 1972),
    intKey("Solosortie", "StartYear", 0),
    intKey("Solosortie", "EndYear", 0),
    textKey("Campaign", "CampaignName", ""),
    textKey("Campaign", "PlayerService", kPlayerNation),
    textKey("Campaign", "PlayerUnit", ""),
    textKey("Campaign", "Difficulty", "NORMAL"),
    textKey("Campaign", "Length", "NORMAL"),
    textKey("Campaign", "AircraftSupply", "NORMAL"),
    textKey("Campaign", "WeaponSupply", "NORMAL"),
    boolKey("Campaign", "LoadCampaign", 0),
    textKey("Campaign", "CampaignSavename", "DefaultCampaignSave"),
    intKey("Multiplayer", "Connection", 0),
    intKey("Multiplayer", "PlayerColor", 0),
    intKey("Multiplayer", "SessionType", 0),
    intKey("Multiplayer", "GameType", 0),
    textKey("Multiplayer", "Password", "LetMeJoin1"),
    intKey("Multiplayer", "MaxPlayers", 8),
    textKey("Multiplayer", "IPAddress", "127.0.0.1"),
    textKey("DogfightHost", "MissionMap", kSampleTerrain),
    intKey("DogfightHost", "MissionYear", 1972),
    intKey("DogfightHost", "Loadout", 0),
    textKey("DogfightHost", "StartTime", "10:30:00"),
    intKey("DogfightHost", "StartTimeDeviation", 240),
    intKey("DogfightHost", "RespawnTime", 60),
    floatKey("DogfightHost", "RespawnDistance", 4000.0f),
    floatKey("DogfightHost", "MinHeight", 5000.0f),
    floatKey("DogfightHost", "MaxHeight", 15000.0f),
    floatKey("DogfightHost", "HeightDeviation", 5000.0f),
    floatKey("DogfightHost", "ContrailAlt", 7000.0f),
    intKey("DogfightHost", "ScreenshotsDelay", 60),
    intKey("DogfightHost", "StartYear", 0),
    intKey("DogfightHost", "EndYear", 0),
    textKey("DogfightHost", "WeatherType", "SCATTERED"),
    textKey("DogfightPlayer", "AircraftType", kPlayerAircraft),
    textKey("DogfightPlayer", "TextureSet", "DefaultTextureSet"),
    textKey("DogfightPlayer", "PlayerService", kPlayerNation),
    textKey("DogfightPlayer", "Squadron", "DefaultTextureSet"),
    textKey("CoopMission", "MissionMap", kSampleTerrain),
    intKey("CoopMission", "MissionYear", 1972),
    floatKey("CoopMission", "ContrailAlt", 7000.0f),
    textKey("CoopMission", "Service1", kPlayerNation),
    textKey("CoopMission", "Service2", kOpposingNation),
    textKey("CoopMission", "Mission1", "SWEEP"),
    textKey("CoopMission", "AircraftType1", kPlayerAircraft),
    textKey("CoopMission", "AircraftType2", kPlayerAircraft),
    textKey("CoopMission", "AircraftType3", kOpposingAircraft),
    textKey("CoopMission", "AircraftType4", kOpposingAircraft),
    intKey("CoopMission", "ScreenshotsDelay", 60),
    intKey("CoopMission", "StartYear", 0),
    intKey("CoopMission", "EndYear", 0),
    textKey("CoopMission", "WeatherType", "SCATTERED"),
};

}  // namespace

// Resets the fields without deleting anything, so it belongs before the first load or after
// Shutdown; a file held at this point would be lost.
void OptionManagerClass::Initialize() {
  m_OptionIniFile = nullptr;
  m_ReferenceCount = 0;
  m_ReadOnly = 0;
}

void OptionManagerClass::Shutdown() {
  // Adds up the loans of the current file and of the replaced ones: 2 on the current file and 1 on
  // an older one are reported as 3.
  int lent = m_ReferenceCount;
  for (const Replaced& replaced : m_Replaced) lent += replaced.count;
  if (lent > 0) shellPrintf("Reference count for OptionIniFile is %d!", lent);
  // Replaced files are deleted even when still lent, so no holder may use its pointer after
  // Shutdown.
  for (const Replaced& replaced : m_Replaced) delete replaced.ini;
  m_Replaced.clear();
  delete m_OptionIniFile;
  m_OptionIniFile = nullptr;
  m_ReferenceCount = 0;
}

// Makes a new object for path and returns it, or null when the allocation fails. The path must not
// point into the current file object, which may be deleted before path is read.
IniFileClass* OptionManagerClass::optLoadOptionIniFile(const char* path) {
  // Deleting a lent object would leave its holders with a freed pointer.
  if (m_OptionIniFile && m_ReferenceCount > 0)
    m_Replaced.push_back({m_OptionIniFile, m_ReferenceCount});
  else
    delete m_OptionIniFile;
  // The count belongs to the new object, which nobody holds yet. An old file lent twice keeps its
  // 2 in m_Replaced, and those holders give back against that entry.
  m_ReferenceCount = 0;
  m_OptionIniFile = new (std::nothrow) IniFileClass(path, !m_ReadOnly, 0, kExtraBytes);
  return m_OptionIniFile;
}

// Gives end() when ini is null or is not a replaced file, so callers can pass on an unchecked
// pointer and then treat it as a loan of the current file.
std::vector<OptionManagerClass::Replaced>::iterator OptionManagerClass::FindReplaced(const IniFileClass* ini) {
  auto it = m_Replaced.begin();
  while (it != m_Replaced.end() && (!ini || it->ini != ini)) ++it;
  return it;
}

// Drops one reference and returns how many are left. At 0 the object is deleted and its entry
// erased, so the caller must use neither the iterator nor the object afterwards.
int OptionManagerClass::GiveBackReplaced(std::vector<Replaced>::iterator replaced) {
  int left = --replaced->count;
  if (left == 0) {
    delete replaced->ini;
    m_Replaced.erase(replaced);
  }
  return left;
}

// Reads the file again into the same object, so pointers already lent stay valid and the count is
// unchanged. optLoadOptionIniFile, by contrast, makes a new object.
void OptionManagerClass::optReloadOptionIniFile() {
  if (!m_OptionIniFile) return;
  m_OptionIniFile->Clear();
  m_OptionIniFile->Load(m_OptionIniFile->GetPath());
}

// Each success adds one reference, to be given back through optReleaseOptionIniFile or
// optSaveOptionIniFile. On failure *out is left as it was.
int OptionManagerClass::optGetOptionIniFile(IniFileClass** out) {
  if (!m_OptionIniFile || !out) return 0;
  *out = m_OptionIniFile;
  ++m_ReferenceCount;
  return 1;
}

// Gives back one reference to the current file and returns 1, or logs and returns 0 when the
// pointer is refused. The caller's pointer is cleared in both cases, so it cannot be given back
// twice through the same variable.
int OptionManagerClass::GiveBack(IniFileClass** ini) {
  IniFileClass* given = ini ? *ini : nullptr;
  if (ini) *ini = nullptr;
  // A pointer that is not ours (stale, from before a reload, or never lent)
  // must not give back a reference that someone else still holds.
  if (!given || given != m_OptionIniFile) {
    shellPrintf("Invalid pOptionsIniFile!!");
    return 0;
  }
  // The pointer is the current file but no loan is outstanding, for example one taken from
  // optLoadOptionIniFile's return value, which is not counted. Refusing it keeps the count from
  // going below 0.
  if (m_ReferenceCount <= 0) {
    shellPrintf("Unable to release OptionIniFile, reference count already at 0!");
    return 0;
  }
  --m_ReferenceCount;
  return 1;
}

// Returns the references left on the object the pointer belonged to. For a refused pointer the
// result is the current file's unchanged count.
int OptionManagerClass::optReleaseOptionIniFile(IniFileClass** ini) {
  auto replaced = FindReplaced(ini ? *ini : nullptr);
  // A match means ini and *ini were both non-null, so the pointer can be cleared without another
  // check.
  if (replaced != m_Replaced.end()) {
    *ini = nullptr;
    return GiveBackReplaced(replaced);
  }
  GiveBack(ini);
  return m_ReferenceCount;
}

// Saves and gives back the reference in one call, so the caller must get the file again before
// using it further. Returns the result of the save, or 0 without saving when the pointer is
// refused.
int OptionManagerClass::optSaveOptionIniFile(IniFileClass** ini) {
  auto replaced = FindReplaced(ini ? *ini : nullptr);
  if (replaced != m_Replaced.end()) {
    // Its holder's changes are written; the object held now is not reloaded.
    *ini = nullptr;
    // The save has to come first, since giving back the last reference deletes the object.
    int saved = replaced->ini->Save(nullptr);
    GiveBackReplaced(replaced);
    return saved;
  }
  // Success also proves that m_OptionIniFile is not null, because it equalled a non-null pointer.
  if (!GiveBack(ini)) return 0;
  int saved = m_OptionIniFile->Save(nullptr);
  // The reload waits for the last holder: with two loans, the first save leaves a count of 1 and
  // only the second one reloads. After a failed save there is no reload, as the unsaved values
  // exist only in memory.
  if (saved && m_ReferenceCount == 0) {
    // A fresh load gives back the text room that changed values used up.
    char path[IniFileClass::kPathSize];
    // Copied because optLoadOptionIniFile deletes the current object, which supplied the path,
    // before it uses its argument.
    strCopy(path, m_OptionIniFile->GetPath(), sizeof path);
    optLoadOptionIniFile(path);
  }
  return saved;
}

// Returns the previous flag so that a caller can restore it later. The flag is also kept for files
// loaded afterwards, and it can be set before there is any file.
int OptionManagerClass::optSetReadOnly(int flag) {
  int old = m_ReadOnly;
  // Read-only is the inverse of auto-create, the same inversion optLoadOptionIniFile passes to the
  // constructor.
  if (flag != old && m_OptionIniFile) m_OptionIniFile->SetAutoCreate(!flag);
  m_ReadOnly = flag;
  return old;
}

// Asks for each key in table order, handing over its default, and then saves. The values returned
// are dropped; the calls are made for what the getters do with a default when the key is absent.
// Returns 0 for null options or a failed save.
int optWriteDefaults(IniFileClass* options) {
  if (!options) return 0;
  // Only a place for GetString to put its result; nothing reads it.
  char text[IniFileClass::kPathSize];
  for (const OptionDefault& option : kOptionDefaults) {
    switch (option.type) {
      case OPT_INT:
        options->GetInt(option.section, option.key, option.intValue);
        break;
      case OPT_FLOAT:
        options->GetFloat(option.section, option.key, option.floatValue);
        break;
      case OPT_TEXT:
        options->GetString(option.section, option.key, option.text, text, sizeof text);
        break;
      case OPT_BOOL:
        options->GetBool(option.section, option.key, option.intValue);
        break;
    }
  }
  int saved = options->Save(nullptr);
  if (!saved) shellPrintf("...unable to save default option .ini file!");
  return saved;
}
