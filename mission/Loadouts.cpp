// Loadout sections: each section of an aircraft type's loadout file is one named loadout of up
// to 32 stations. A flight names a section or gets the default section for its mission type.
#include <algorithm>
#include <cstdio>
#include <string>

#include "IniFile.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionIni.h"
#include "MissionWords.h"
#include "Text.h"
#include "interfaces/aircraft.h"
#include "interfaces/weapons.h"

namespace {

// The list is held as an untyped pointer and is null until msnInit has fetched it, so callers test
// the result.
RocketunitTypeListClass* weaponTypes() { return static_cast<RocketunitTypeListClass*>(g_Mission.missileTypes); }

// The section number (0-based, in file order) of a section; -1 none.
int sectionNumber(IniFileClass* ini, const char* name) {
  char section[256];
  int n = 0;
  // FirstSection answers 0 when there is a section to start from. The walk moves the ini object's
  // current section, so a caller must not rely on that position afterwards.
  if (ini->FirstSection() != 0) return -1;
  do {
    ini->GetSectionName(section, sizeof section);
    if (strEqual(section, name, 0)) return n;
    ++n;
    ini->NextSection();
  } while (ini->GetSectionIndex() >= 0);
  return -1;
}

}  // namespace

// Answers 1 when the section's DefaultFor list contains the word of the mission type. The items
// are separated by commas, and blanks or tabs around them are ignored, so " A , B" matches both
// "A" and "B", in either case of letters.
int msnIsDefaultForMissionType(int type, const char* section, IniFileClass* ini) {
  const char* word = msnMissionTypeWord(type);
  if (!ini || !word) return 0;
  char list[1024];
  msnIniText(ini, section, "DefaultFor", list, sizeof list);
  std::string items = list;
  size_t at = 0;
  // The test includes the end position, so an empty list or a trailing comma gives one last empty
  // item. That item has no first character and is skipped, and at then passes the end and stops
  // the loop.
  while (at <= items.size()) {
    size_t comma = items.find(',', at);
    if (comma == std::string::npos) comma = items.size();
    std::string item = items.substr(at, comma - at);
    size_t first = item.find_first_not_of(" \t"), last = item.find_last_not_of(" \t");
    if (first != std::string::npos && strEqual(item.substr(first, last - first + 1).c_str(), word, 0)) return 1;
    at = comma + 1;
  }
  return 0;
}

// What the file says comes first: the first section that lists the mission type in DefaultFor
// wins. Only if there is none are the built-in section names tried, in order of preference.
const char* MissionControlClass::ChooseLoadoutSection(AircraftMissionClass* flight, IniFileClass* ini) {
  // The result must outlive this call, so it is kept in a buffer per thread. The next call on the
  // same thread overwrites it, and ApplyLoadout therefore copies it into a string at once.
  static thread_local char chosen[256];
  char section[256];
  if (ini->FirstSection() == 0) {
    do {
      ini->GetSectionName(section, sizeof section);
      if (msnIsDefaultForMissionType(flight->m_MissionType, section, ini)) {
        strCopy(chosen, section, sizeof chosen);
        return chosen;
      }
      ini->NextSection();
    } while (ini->GetSectionIndex() >= 0);
  }
  auto firstOf = [&](std::initializer_list<const char*> names) -> const char* {
    for (const char* n : names)
      if (ini->SectionExists(n)) return n;
    // "None" is a name like the others here: ApplyLoadout looks it up and changes nothing if the
    // file has no such section.
    return "None";
  };
  switch (flight->m_MissionType) {
    case MISSION_SWEEP:
    case MISSION_ESCORT:
    case MISSION_BALLOON_BUSTING: return firstOf({"AirToAirLongRange", "AirToAir"});
    case MISSION_CAP:
    case MISSION_INTERCEPT:
    case MISSION_BALLOON_DEFENSE: return firstOf({"AirToAir"});
    case MISSION_STRIKE: return firstOf({"Strike"});
    case MISSION_CAS:
    case MISSION_ARMED_RECON: return firstOf({"Attack"});
    case MISSION_SEAD:
      // A flight with the area air defence flag prefers "AntiRadar" before falling back to the
      // sections used for the other flights of this type.
      return flight->m_Flags & FLIGHT_AREA_AIR_DEFENSES ? firstOf({"AntiRadar", "SEAD", "Attack"})
                                                         : firstOf({"SEAD", "Attack"});
    case MISSION_ANTI_SHIP: return firstOf({"Anti-Ship", "Strike"});
    case MISSION_ANTI_SUB: return firstOf({"Anti-Sub", "Strike"});
    case MISSION_FAC: return firstOf({"FAC", "SEAD", "Attack"});
    case MISSION_RECON: return firstOf({"Recon", "AirToAirLongRange", "AirToAir"});
    default: return "None";
  }
}

void MissionControlClass::ReadLoadout(IniFileClass* ini, const char* section, LoadoutStationClass* stations) {
  char key[64], name[128];
  RocketunitTypeListClass* list = weaponTypes();
  for (int n = 1; n <= MISSION_STATIONS; ++n) {
    LoadoutStationClass& st = stations[n - 1];
    // The station is emptied first, so one that the section does not mention, or whose weapon is
    // unknown, does not keep the weapon of an earlier loadout.
    st = LoadoutStationClass{-1, -1, 0, 0};
    snprintf(key, sizeof key, "Loadout[%02d].WeaponType", n);
    if (!list || !ini->KeyExists(section, key)) continue;
    // The name buffer is used again for the rack below, which works because the weapon has been
    // turned into an index by then.
    int weapon = list->FindIndex(msnIniText(ini, section, key, name, sizeof name));
    if (weapon < 0) continue;
    snprintf(key, sizeof key, "Loadout[%02d].Quantity", n);
    // The clamp comes before the narrowing to 16 bits, so a huge number in the file cannot wrap
    // round to a negative one. A station with a weapon but no Quantity carries one.
    st.m_Quantity = static_cast<int16_t>(std::clamp(ini->GetInt(section, key, 1), 0, MISSION_STATIONS));
    st.m_WeaponType = weapon;
    snprintf(key, sizeof key, "Loadout[%02d].RackType", n);
    st.m_RackType = list->FindIndex(msnIniText(ini, section, key, name, sizeof name));
  }
}

// The named section, or the one the mission type chooses when name is null.
void MissionControlClass::ApplyLoadout(AircraftMissionClass* flight, const char* name) {
  if (!flight || !g_Mission.aircraftTypes || flight->m_AircraftType < 0) return;
  const char* path = g_Mission.aircraftTypes->GetLoadoutFilePath(flight->m_AircraftType);
  if (strIsEmpty(path)) return;
  IniFileClass ini(path, 0, 0, MISSION_INI_SPARE);
  // A null name asks for the mission type's default. The ini object is still needed after the
  // choice, as the section number and the stations are read from it too.
  std::string section = name ? name : ChooseLoadoutSection(flight, &ini);
  // A section that the file lacks leaves the flight's present loadout and section number as they
  // were.
  if (!ini.SectionExists(section.c_str())) return;
  // The flight remembers its section by position in the file, so the number has a meaning only
  // together with the loadout file of the same aircraft type.
  flight->m_LoadoutSection = static_cast<int16_t>(sectionNumber(&ini, section.c_str()));
  ReadLoadout(&ini, section.c_str(), flight->m_Stations);
}

void MissionControlClass::SetDefaultLoadout(AircraftMissionClass* flight) { ApplyLoadout(flight, nullptr); }

void MissionControlClass::SetNamedLoadout(const char* name, AircraftMissionClass* flight) {
  // An empty name does nothing, rather than reaching ApplyLoadout as null and choosing the
  // default.
  if (!strIsEmpty(name)) ApplyLoadout(flight, name);
}
