// The campaign definition reader: the campaign file's CampaignData and the data file it names,
// key by key. A missing key takes its default, an unknown name becomes -1, and every count and
// number the files give is held to what the records have room for.
#include <algorithm>
#include <cstdio>

#include "CampaignEngine.h"
#include "Dir.h"
#include "GenerationMath.h"
#include "IniFile.h"
#include "MissionGlobals.h"
#include "MissionIni.h"
#include "MissionWords.h"
#include "Shell.h"
#include "Text.h"
#include "common/IniValues.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"
#include "interfaces/weapons.h"

namespace {

constexpr int kDataFileSpare = 4096;

// Indexed by the CTEXT_ constants, so the order must match theirs. The Win, Lose, Stall and KIA
// groups must also each keep the order movie, screen, text, because ReadCampaignData finds a
// default by its offset within the group.
const char* const kTextKeys[CTEXT_COUNT] = {
    "StartMovie",           "StartScreen",          "StartText",           "CampaignAirfieldpage",
    "CampaignEndWinMovie",  "CampaignEndWinScreen", "CampaignEndWinText",  "CampaignEndLoseMovie",
    "CampaignEndLoseScreen", "CampaignEndLoseText", "CampaignEndStallMovie", "CampaignEndStallScreen",
    "CampaignEndStallText", "CampaignEndKIAMovie",  "CampaignEndKIAScreen", "CampaignEndKIAText"};

// Tells ReadUnit and typeOf which type list a name belongs to. TYPES_NONE is for carriers, whose
// upgrade types are not looked up.
enum TypeKind { TYPES_AIRCRAFT, TYPES_GROUND, TYPES_NONE };

// Holds the value at the limits instead of letting it wrap: 40000 becomes 32767, where a plain
// cast would turn it negative.
int16_t to16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

int aircraftTypeIndex(const char* name) {
  return !strIsEmpty(name) && g_Mission.aircraftTypes ? g_Mission.aircraftTypes->FindIndex(name) : -1;
}

int groundTypeIndex(const char* name) {
  return !strIsEmpty(name) && g_Mission.groundTypes ? g_Mission.groundTypes->FindIndex(name) : -1;
}

int weaponTypeIndex(const char* name) {
  auto* list = static_cast<RocketunitTypeListClass*>(g_Mission.missileTypes);
  return !strIsEmpty(name) && list ? list->FindIndex(name) : -1;
}

// The type a unit names, else its alternate.
int typeOf(IniFileClass* ini, const char* section, const char* key, int kind) {
  char name[KESH_MAX_PATH];
  char alternate[KESH_MAX_PATH];
  msnIniText(ini, section, key, name, sizeof name);
  msnIniText(ini, section, "AlternateType", alternate, sizeof alternate);
  // Any kind other than aircraft searches the ground list.
  auto find = kind == TYPES_AIRCRAFT ? aircraftTypeIndex : groundTypeIndex;
  int type = find(name);
  // The alternate counts only when the first name is unknown or empty. If neither is found the
  // result is -1.
  return type >= 0 ? type : find(alternate);
}

// A numbered key: the pattern's number, then the suffix ("Upgrade[%02d]." + "Type").
const char* numberedKey(char* out, int size, const char* pattern, int n, const char* suffix) {
  // The pattern must hold exactly one integer conversion. "Upgrade[%02d]." with 3 and "Date" gives
  // "Upgrade[03].Date". The result is the caller's own buffer, so two keys needed in the same call
  // must use two buffers.
  snprintf(out, static_cast<size_t>(size), pattern, n);
  strAppend(out, suffix, size);
  return out;
}

}  // namespace

// An index outside the table gives an empty string, not null, so the result can be used as text
// without a check.
const char* cmpTextKey(int text) { return text >= 0 && text < CTEXT_COUNT ? kTextKeys[text] : ""; }

namespace {

// One row of a word table: the spelling in the file and the value it stands for.
struct Word {
  const char* text;
  int value;
};

// The value of the key's word (trimmed, without case) in the table; the fallback for any other.
template <size_t N>
int readWord(IniFileClass* ini, const char* section, const char* key, const Word (&words)[N], int fallback) {
  char word[64];
  msnIniText(ini, section, key, word, sizeof word);
  strTrim(word);
  for (const Word& w : words)
    if (strEqual(word, w.text, 0)) return w.value;
  return fallback;
}

}  // namespace

// NEVER and NONE mean the same. A missing or misspelt word reads as CHOICE_ANY, so a unit without
// the key is not restricted.
int cmpReadChoiceWord(IniFileClass* ini, const char* section, const char* key) {
  static const Word words[] = {
      {"ANY", CHOICE_ANY}, {"PRIMARY", CHOICE_PRIMARY}, {"FIXED", CHOICE_FIXED}, {"NEVER", CHOICE_NEVER}, {"NONE", CHOICE_NEVER}};
  return readWord(ini, section, key, words, CHOICE_ANY);
}

// A missing or unknown word reads as SIZE_SMALL.
int cmpReadEnumWord(IniFileClass* ini, const char* section, const char* key) {
  static const Word words[] = {{"SMALL", SIZE_SMALL}, {"MEDIUM", SIZE_MEDIUM}, {"LARGE", SIZE_LARGE}};
  return readWord(ini, section, key, words, SIZE_SMALL);
}

// Joins the bits of a comma-separated list of target types. A missing key gives an empty mask,
// which is not the same as ANY.
uint32_t cmpReadTargetTypeMask(IniFileClass* ini, const char* section, const char* key) {
  char text[KESH_MAX_PATH];
  msnIniText(ini, section, key, text, sizeof text);
  uint32_t mask = 0;
  for (char* word = text; word && *word;) {
    char* comma = strchr(word, ',');
    // The text is cut in place at the comma, so each word can be trimmed and compared as a string
    // of its own.
    if (comma) *comma = 0;
    strTrim(word);
    // ANY at whatever position it is reached replaces the bits gathered so far with the full mask.
    if (strEqual(word, "ANY", 0)) return CAMPAIGN_ANY_TARGET_TYPES;
    mask |= msnTargetTypeBit(word);
    word = comma ? comma + 1 : nullptr;
  }
  return mask;
}

// ---- the reader ------------------------------------------------------------------------------

void CampaignEngineClass::_LoadDefinition(const char* name, int newCampaign) {
  // The old records go first, since the readers below allocate afresh and append to the neutral
  // list.
  _FreeDefinition();
  _OpenCampaignFile(name);
  m_Definition.data = CampaignDataRecord{};

  char dataFile[KESH_MAX_PATH] = {};
  char campaignName[KESH_MAX_PATH] = {};
  char map[KESH_MAX_PATH] = {};
  if (m_CampaignFile) {
    cmpIniInsideName(m_CampaignFile, "CampaignData", "DataFile", dataFile, sizeof dataFile);
    msnIniText(m_CampaignFile, "CampaignData", "CampaignName", campaignName, sizeof campaignName);
    msnIniText(m_CampaignFile, "CampaignData", "CampaignMap", map, sizeof map);
  }
  // Area and nation names of the data file resolve on the campaign's terrain.
  if (map[0]) {
    m_World.LoadTerrainTargets(map);
    m_Nations.LoadTheater(&m_Formations);
  }

  // Opening the data file changes the current folder; the matching dirPop at the end restores it,
  // so no return may be added between the two.
  dirPush();
  IniFileClass* data = nullptr;
  // The tests run in order and stop at the first failure, leaving data null. ReadCampaignData,
  // ReadFrontLine and ReadNeutralLocations accept null and fall back to defaults.
  if (dataFile[0] && _ChangeToCampaignsFolder() && dirChange(m_CampaignFolder))
    data = new IniFileClass(dataFile, 0, 0, kDataFileSpare);
  if (data && data->IsNew()) shellPrintf("...campaign %s: no data file %s; its defaults apply.", campaignName, dataFile);
  ReadCampaignData(data);

  // Each kind's sections, numbered from 1 up to the first gap, one record each.
  auto readAll = [&](auto& records, const char* pattern, auto read) {
    // Without a data file 0 records are asked for. That matters because the section readers use
    // the file pointer without checking it.
    if (!records.Allocate(data ? data->CountSections(pattern) : 0)) return;
    char section[32];
    for (int i = 0; i < records.GetCount(); ++i) {
      // Sections count from 1 and records from 0, so Force001 fills record 0. The ForceID values
      // in the units are lowered by 1 to match.
      snprintf(section, sizeof section, pattern, i + 1);
      read(section, i, records.GetAt(i));
    }
  };
  readAll(m_Definition.forces, "Force%03d", [&](const char* s, int i, ForceDefinition* r) { ReadForce(data, s, i, r); });
  readAll(m_Definition.airUnits, "AirUnit%03d", [&](const char* s, int, AirUnitDefinition* r) { ReadAirUnit(data, s, r); });
  readAll(m_Definition.groundUnits, "GroundUnit%03d",
          [&](const char* s, int, GroundUnitDefinition* r) { ReadGroundUnit(data, s, r); });
  readAll(m_Definition.carrierUnits, "CarrierUnit%03d",
          [&](const char* s, int, CarrierUnitDefinition* r) { ReadCarrierUnit(data, s, r); });
  readAll(m_Definition.nodes, "StrategicNode%03d",
          [&](const char* s, int, StrategicNodeDefinition* r) { ReadNode(data, s, r); });
  // The front line is read only for a new campaign, hence the flag passed on; the definition
  // itself is read either way.
  ReadFrontLine(data, newCampaign);
  ReadNeutralLocations(data);
  delete data;
  dirPop();
}

// Fills the campaign-wide record, which _LoadDefinition has just reset. With no file only the
// fields whose default differs from the reset record are set.
void CampaignEngineClass::ReadCampaignData(IniFileClass* data) {
  CampaignDataRecord& d = m_Definition.data;
  const char* s = "CampaignData";
  if (!data) {
    d.endDate = iniGetEndDate(nullptr, s, "EndDate");
    d.normalMissionRate = d.offensiveMissionRate = CAMPAIGN_MIN_MISSION_RATE;
    // The same value a missing ForceWithInitiative key gives: no force holds it.
    d.forceWithInitiative = -1;
    d.hideOverWater = 1;
    return;
  }
  d.startDate = iniGetDate(data, s, "StartDate");
  d.startDateDeviation = std::max(0, data->GetInt(s, "StartDateDeviation", 0));
  // The file numbers forces from 1 and the record from 0: 2 becomes 1, and a missing key becomes
  // -1 for none.
  d.forceWithInitiative = data->GetInt(s, "ForceWithInitiative", 0) - 1;
  d.surpriseAttack = data->GetBool(s, "SurpriseAttack", 0);
  // Kept apart from the time itself, so that a start time left out can be told from one that was
  // given.
  d.hasStartTime = data->KeyExists(s, "StartTime");
  d.startTime = iniGetTime(data, s, "StartTime");
  d.endDate = iniGetEndDate(data, s, "EndDate");
  d.maxMissions = data->GetInt(s, "MaxMissions", 0);
  // Rates become reciprocals and day counts: none may be 0.
  d.normalMissionRate = std::max(CAMPAIGN_MIN_MISSION_RATE, data->GetFloat(s, "NormalMissionRate", 0));
  d.normalMissionRateDeviation = data->GetFloat(s, "NormalMissionRateDeviation", 0);
  d.offensiveMissionRate = std::max(CAMPAIGN_MIN_MISSION_RATE, data->GetFloat(s, "OffensiveMissionRate", 0));
  d.offensiveMissionRateDeviation = data->GetFloat(s, "OffensiveMissionRateDeviation", 0);
  for (int t = 0; t < CTEXT_COUNT; ++t) {
    // The Stall texts default to the Win ones read just before, the KIA texts to the Lose ones.
    const char* fallback = "";
    // Works because the loop goes upward and the Win and Lose texts are already filled. In the key
    // table's order, CampaignEndStallScreen at 11 takes 11 - 10 + 4 = 5, the text of
    // CampaignEndWinScreen.
    if (t >= CTEXT_STALL_MOVIE && t <= CTEXT_STALL_TEXT) fallback = d.texts[t - CTEXT_STALL_MOVIE + CTEXT_WIN_MOVIE];
    if (t >= CTEXT_KIA_MOVIE) fallback = d.texts[t - CTEXT_KIA_MOVIE + CTEXT_LOSE_MOVIE];
    data->GetString(s, kTextKeys[t], fallback, d.texts[t], KESH_MAX_PATH);
  }
}

// Needs an open data file and the terrain's target areas loaded, since BaseArea and FocusArea are
// looked up by name.
void CampaignEngineClass::ReadForce(IniFileClass* data, const char* s, int index, ForceDefinition* f) {
  char text[KESH_MAX_PATH], key[64];
  f->index = index;
  f->side = msnSideValue(msnIniText(data, s, "Alignment", text, sizeof text));
  f->nation = msnFindNationId(msnIniText(data, s, "Nation", text, sizeof text));
  f->baseArea = m_World.FindTargetAreaByName(msnIniText(data, s, "BaseArea", text, sizeof text));
  // Phases are numbered by their Primary key, so a phase without one isn't counted. The cap holds
  // the count to 65535.
  const int phases = std::min(data->CountKeys(s, "AirOffensive[%03d].Primary"), 0xFFFF);
  if (f->phases.Allocate(phases))
    for (int p = 0; p < phases; ++p) {
      AirOffensivePhase* phase = f->phases.GetAt(p);
      // The key buffer is shared by all three lookups of a phase; each call finishes with it
      // before the next overwrites it.
      phase->primary = cmpReadTargetTypeMask(data, s, numberedKey(key, sizeof key, "AirOffensive[%03d].", p + 1, "Primary"));
      phase->secondary =
          cmpReadTargetTypeMask(data, s, numberedKey(key, sizeof key, "AirOffensive[%03d].", p + 1, "Secondary"));
      numberedKey(key, sizeof key, "AirOffensive[%03d].", p + 1, "FocusArea");
      phase->focusArea = m_World.FindTargetAreaByName(msnIniText(data, s, key, text, sizeof text));
    }
  // Both start values are written from 1 in the file and kept from 0, so a missing key gives -1
  // here and on the next line.
  f->startGroundOffensive = data->GetInt(s, "StartGroundOffensive", 0) - 1;
  f->startInterdiction = data->GetInt(s, "StartInterdiction", 0) - 1;
  // Morale and supply are held to 0 to 100; the supply rates below are taken as written.
  f->morale = std::clamp(data->GetInt(s, "Morale", 0), 0, 100);
  f->supply = std::clamp(data->GetInt(s, "Supply", 0), 0, 100);
  f->normalSupplyRate = data->GetInt(s, "NormalSupplyRate", 0);
  f->offensiveSupplyRate = data->GetInt(s, "OffensiveSupplyRate", 0);
  f->defensiveSupplyRate = data->GetInt(s, "DefensiveSupplyRate", 0);
  f->supplyForOffensive = data->GetInt(s, "SupplyForOffensive", 0);
  f->groundOffensiveAllowed = data->GetBool(s, "GroundOffensiveAllowed", 1);
  f->aircraftReplacementTime = data->GetInt(s, "AircraftReplacementTime", 0);
  f->aircraftReplacement = data->GetInt(s, "AircraftReplacement", 0);
  f->groundUnitReplacementTime = data->GetInt(s, "GroundUnitReplacementTime", 0);
  f->groundUnitReplacement = data->GetInt(s, "GroundUnitReplacement", 0);
  f->weaponResupplyTime = data->GetInt(s, "WeaponResupplyTime", 0);
  f->randomTransportType = cmpReadChoiceWord(data, s, "RandomTransportType");
  f->randomFacType = cmpReadChoiceWord(data, s, "RandomFACType");
  // A missing key means level 2, and anything outside 0 to 3 is moved to the nearer end: 7 becomes
  // 3.
  f->startAirDefenseLevel = std::clamp(data->GetInt(s, "StartAirDefenseLevel", 2), 0, 3);
  f->useFac = to16(data->GetBool(s, "UseFAC", 0));
  // The campaign file may override the player's setting; without the key the setting stands.
  f->rulesOfEngagement = to16(data->GetBool(s, "RulesOfEngagement", m_Settings.rulesOfEngagement));
  f->allowRandomAces = to16(data->GetBool(s, "AllowRandomAceCreation", 0));
}

// Reads the part that air, ground and carrier units share. Each of their readers calls it first
// and then adds its own keys.
void CampaignEngineClass::ReadUnit(IniFileClass* data, const char* s, UnitDefinition* u, int typeKind) {
  char text[KESH_MAX_PATH], key[64], dateKey[64], yearKey[64];
  // Every slot is emptied, not just those about to be filled, so a slot past the count reads as
  // type or area -1 with no date.
  for (UnitUpgrade& up : u->upgrades) up = UnitUpgrade{DateClass{}, -1, {}};
  for (UnitRebase& r : u->rebases) r = UnitRebase{DateClass{}, -1};
  u->upgradeCount = u->rebaseCount = 0;

  msnIniText(data, s, "UnitName", u->name, sizeof u->name);
  u->forceIndex = to16(data->GetInt(s, "ForceID", 0) - 1);
  u->nation = to16(msnFindNationId(msnIniText(data, s, "Nation", text, sizeof text)));
  msnIniText(data, s, "BaseArea", text, sizeof text);
  u->baseArea = m_World.FindTargetAreaByName(text);
  // An unknown base is only reported. The unit stays in the list with baseArea -1, so its record
  // number doesn't shift.
  if (u->baseArea < 0) shellPrintf("** Unit %s, BaseArea %s not found!", u->name, text);
  u->randomChance = to16(data->GetInt(s, "RandomChance", 100));
  u->startDate = iniGetDate(data, s, "StartDate");
  u->startDateDeviation = std::max(0, data->GetInt(s, "StartDateDeviation", 0));
  u->retireDate = iniGetEndDate(data, s, "RetireDate");
  // iniGetEndDate gives a date even when the key is missing, so the key itself must be checked. A
  // retirement on or before the start date is ignored too, which is why the start date is read
  // first.
  u->hasRetireDate = to16(data->KeyExists(s, "RetireDate") && u->retireDate > u->startDate);
  msnIniText(data, s, "DefaultTexture", u->defaultTexture, sizeof u->defaultTexture);
  u->experience = to16(data->GetInt(s, "Experience", 0));
  u->morale = to16(data->GetInt(s, "Morale", 0));
  u->supply = to16(data->GetInt(s, "Supply", 0));
  u->intelligence = to16(data->GetInt(s, "Intelligence", 0));

  u->upgradeChoice = cmpReadChoiceWord(data, s, "UpgradeType");
  // Listed upgrades count only under FIXED. For any other choice they are skipped and upgradeCount
  // stays 0.
  if (u->upgradeChoice == CHOICE_FIXED) {
    // Never more than the record's array can hold; further upgrades in the file are left unread.
    const int upgrades = std::min(data->CountKeys(s, "Upgrade[%02d].Type"), CAMPAIGN_UPGRADES);
    for (int n = 0; n < upgrades; ++n) {
      UnitUpgrade& up = u->upgrades[n];
      msnIniText(data, s, numberedKey(key, sizeof key, "Upgrade[%02d].", n + 1, "Type"), text, sizeof text);
      // An unknown type keeps its slot with -1, so upgrade n of the file is always slot n - 1.
      up.type = typeKind == TYPES_AIRCRAFT ? aircraftTypeIndex(text) : typeKind == TYPES_GROUND ? groundTypeIndex(text) : -1;
      // Both keys are passed in one call, hence the separate date and year buffers.
      up.date = msnIniDateOrYear(data, s, numberedKey(dateKey, sizeof dateKey, "Upgrade[%02d].", n + 1, "Date"),
                                 numberedKey(yearKey, sizeof yearKey, "Upgrade[%02d].", n + 1, "Year"));
      msnIniText(data, s, numberedKey(key, sizeof key, "Upgrade[%02d].", n + 1, "Texture"), up.texture, sizeof up.texture);
    }
    u->upgradeCount = to16(upgrades);
  }
  const int rebases = std::min(data->CountKeys(s, "Rebase[%02d].BaseArea"), CAMPAIGN_REBASES);
  for (int n = 0; n < rebases; ++n) {
    msnIniText(data, s, numberedKey(key, sizeof key, "Rebase[%02d].", n + 1, "BaseArea"), text, sizeof text);
    const int area = m_World.FindTargetAreaByName(text);
    if (area < 0) continue;
    // Unlike upgrades, rebases are packed. If the second of three names an unknown area, the first
    // and third land in slots 0 and 1 and the count is 2.
    UnitRebase& r = u->rebases[u->rebaseCount++];
    r.area = area;
    r.date = msnIniDateOrYear(data, s, numberedKey(dateKey, sizeof dateKey, "Rebase[%02d].", n + 1, "Date"),
                              numberedKey(yearKey, sizeof yearKey, "Rebase[%02d].", n + 1, "Year"));
  }
}

void CampaignEngineClass::ReadAirUnit(IniFileClass* data, const char* s, AirUnitDefinition* u) {
  char text[KESH_MAX_PATH], key[64];
  // Must come first: it fills the unit name that the squadron lookup below may replace.
  ReadUnit(data, s, u, TYPES_AIRCRAFT);
  u->type = typeOf(data, s, "AircraftType", TYPES_AIRCRAFT);
  u->squadron = msnFindSquadron(m_SquadronNames, msnIniText(data, s, "Squadron", text, sizeof text));
  // A unit without a name of its own takes its squadron's. If the squadron is unknown too, the
  // name stays empty.
  if (!u->name[0])
    if (const SquadronNameClass* squadron = msnGetSquadron(m_SquadronNames, u->squadron))
      strCopy(u->name, squadron->name ? squadron->name : "", sizeof u->name);
  u->maxStrength = to16(std::max(0, data->GetInt(s, "MaxAircraft", 0)));
  // Without StartAircraft the unit starts at full strength: MaxAircraft 16 alone gives 16. A
  // negative number becomes 0.
  u->startStrength = to16(std::max(0, data->GetInt(s, "StartAircraft", u->maxStrength)));
  // At least one pilot, even when the file says 0; the starting number may still be 0.
  u->maxPilots = std::max(1, data->GetInt(s, "MaxPilots", 1));
  u->startPilots = std::max(0, data->GetInt(s, "StartPilots", u->maxPilots));
  for (int t = 0; t < CAMPAIGN_MISSION_TYPES; ++t) {
    // One key for each mission type, with the type's word in the brackets; a type without a key
    // gets a chance of 0.
    snprintf(key, sizeof key, "%s[%s]", "MissionChance", msnMissionTypeWord(t));
    u->missionChances[t] = to16(data->GetInt(s, key, 0));
  }
  for (WeaponStock& stock : u->stocks) stock = WeaponStock{-1, 0};
  const int supplies = data->CountKeys(s, "Supply[%03d].WeaponType");
  // Two counters: n follows the file's numbering and next the slots filled. An entry with an
  // unknown weapon or no quantity uses no slot, so the array limit applies to stocks kept, not to
  // entries read.
  for (int n = 0, next = 0; n < supplies && next < CAMPAIGN_WEAPON_STOCKS; ++n) {
    msnIniText(data, s, numberedKey(key, sizeof key, "Supply[%03d].", n + 1, "WeaponType"), text, sizeof text);
    const int type = weaponTypeIndex(text);
    const int quantity = data->GetInt(s, numberedKey(key, sizeof key, "Supply[%03d].", n + 1, "Quantity"), 0);
    if (type < 0 || quantity <= 0) continue;
    u->stocks[next++] = WeaponStock{type, quantity};
  }
  u->mercenary = to16(data->GetBool(s, "MercenaryUnit", 0));
  u->playerOnly = to16(data->GetBool(s, "PlayerOnly", 0));
  u->baseMoveChance = to16(data->GetInt(s, "BaseMoveChance", 100));
  u->carrierBased = to16(data->GetBool(s, "CarrierBased", 0));
  // A number given for a land-based unit is ignored and -1 stored, so it can't be matched to a
  // carrier by chance.
  u->carrierNumber = u->carrierBased ? data->GetInt(s, "CarrierNumber", 0) : -1;
  // Funds are read for mercenaries only; any other unit gets 0 whatever the file says.
  u->startingFunds = u->mercenary ? data->GetFloat(s, "StartingFunds", 0) : 0.0f;
  u->startNumber = data->GetInt(s, "StartNumber", -1);
  // Stored as a reciprocal: MissionRate 2 gives 0.5. The lower bound keeps a rate of 0 from
  // dividing by zero.
  u->missionRateFactor = 1.0f / std::max(CAMPAIGN_MIN_MISSION_RATE, data->GetFloat(s, "MissionRate", 1.0f));

  // Aces are counted by LastName, so an ace needs that key to be read at all.
  u->knownAceCount = std::min(data->CountKeys(s, "KnownAce[%02d].LastName"), CAMPAIGN_KNOWN_ACES);
  for (int n = 0; n < u->knownAceCount; ++n) {
    KnownAceRecord& a = u->knownAces[n];
    // Each call overwrites the same key buffer, so a result is good only until the next call.
    // Don't use two in one statement.
    auto k = [&](const char* suffix) { return numberedKey(key, sizeof key, "KnownAce[%02d].", n + 1, suffix); };
    msnIniText(data, s, k("LastName"), a.lastName, sizeof a.lastName);
    msnIniText(data, s, k("FirstName"), a.firstName, sizeof a.firstName);
    a.rank = to16(data->GetInt(s, k("RankID"), 0));
    a.missions = to16(data->GetInt(s, k("NumMissions"), 0));
    a.airKills = to16(data->GetInt(s, k("AirKills"), 0));
    a.groundKills = to16(data->GetInt(s, k("GroundKills"), 0));
    a.experience = to16(data->GetInt(s, k("Experience"), 100));
    a.skillLevel = to16(data->GetInt(s, k("SkillLevel"), 100));
    a.morale = to16(data->GetInt(s, k("Morale"), 100));
    a.fatigue = to16(data->GetInt(s, k("Fatigue"), 0));
    msnIniText(data, s, k("Texture"), a.texture, sizeof a.texture);
    a.aircraftNumber = data->GetInt(s, k("AircraftNumber"), -1);
    a.startDate = iniGetDate(data, s, k("StartDate"));
  }
}

void CampaignEngineClass::ReadGroundUnit(IniFileClass* data, const char* s, GroundUnitDefinition* u) {
  ReadUnit(data, s, u, TYPES_GROUND);
  u->type = typeOf(data, s, "LandunitType", TYPES_GROUND);
  u->maxStrength = to16(std::max(0, data->GetInt(s, "MaxObjects", 0)));
  // A missing StartObjects means full strength, as with aircraft.
  u->startStrength = to16(std::max(0, data->GetInt(s, "StartObjects", u->maxStrength)));
  msnIniText(data, s, "Formation", u->formation, sizeof u->formation);
  // -1 marks a limit that was not given, which a real count can't be confused with.
  u->maxObjectsPerMission = data->GetInt(s, "MaxObjectPerMission", -1);
  u->startOffensiveDate = iniGetDate(data, s, "StartOffensiveDate");
}

void CampaignEngineClass::ReadCarrierUnit(IniFileClass* data, const char* s, CarrierUnitDefinition* u) {
  char text[KESH_MAX_PATH], key[64];
  ReadUnit(data, s, u, TYPES_NONE);
  // Carriers are looked up in the ground type list, and without the AlternateType fallback the
  // other units have.
  u->type = groundTypeIndex(msnIniText(data, s, "CarrierType", text, sizeof text));
  u->carrierNumber = data->GetInt(s, "CarrierNumber", 0);
  u->squadronCount = to16(data->GetInt(s, "NumSquadron", 0));
  u->baseSize = to16(cmpReadEnumWord(data, s, "BaseSize"));
  // Tours are counted by their start dates, and no more are read than the arrays hold.
  u->tourCount = std::min(data->CountKeys(s, "Tour[%02d].StartDate"), CAMPAIGN_TOURS);
  for (int n = 0; n < u->tourCount; ++n) {
    u->tourStart[n] = iniGetDate(data, s, numberedKey(key, sizeof key, "Tour[%02d].", n + 1, "StartDate"));
    // The end of a tour is stored under RetireDate, and iniGetEndDate supplies its own default
    // when the key is missing.
    u->tourEnd[n] = iniGetEndDate(data, s, numberedKey(key, sizeof key, "Tour[%02d].", n + 1, "RetireDate"));
  }
}

void CampaignEngineClass::ReadNode(IniFileClass* data, const char* s, StrategicNodeDefinition* node) {
  char text[KESH_MAX_PATH], key[64];
  node->area = m_World.FindTargetAreaByName(msnIniText(data, s, "Area", text, sizeof text));
  // Who held the area when the war began: the terrain's own alignment.
  const TargetAreaClass* area = m_World.GetTargetArea(node->area);
  // An unknown area leaves the flags at 0.
  node->areaFlags = area ? area->m_AlignmentRead : 0;
  node->connectionCount = std::min(data->CountKeys(s, "ConnectTo[%03d].Target"), CAMPAIGN_CONNECTIONS);
  // All slots start at -1, so those past the count never look like target area 0.
  for (int c = 0; c < CAMPAIGN_CONNECTIONS; ++c) node->connected[c] = -1;
  for (int c = 0; c < node->connectionCount; ++c) {
    msnIniText(data, s, numberedKey(key, sizeof key, "ConnectTo[%03d].", c + 1, "Target"), text, sizeof text);
    // An unknown name leaves -1 in its place and still counts, which keeps each connection beside
    // its base point. Code that walks the connections must expect -1.
    node->connected[c] = m_World.FindTargetAreaByName(text);
    numberedKey(key, sizeof key, "ConnectTo[%03d].", c + 1, "BasePoint");
    // Recorded separately because a base point at the origin can't be told from one left out. The
    // point itself is written only when the key exists.
    node->hasBasePoint[c] = to16(data->KeyExists(s, key));
    if (node->hasBasePoint[c]) {
      const auto p = iniGetVector2d(data, s, key);
      node->basePoints[c] = Position2Class{p[0], p[1]};
    }
  }
  node->localObjective = to16(data->GetBool(s, "LocalObjective", 0));
}

void CampaignEngineClass::ReadFrontLine(IniFileClass* data, int newCampaign) {
  CampaignDataRecord& d = m_Definition.data;
  d.frontLinePresent = 0;
  // Read for a resumed campaign as well, unlike the points, so it stands before the early return.
  d.hideOverWater = data ? data->GetBool("FrontLine", "HideOverWater", 1) : 1;
  if (!newCampaign || !data || !data->SectionExists("FrontLine")) return;
  // The points are appended one by one, so an earlier line must be cleared or the two would run
  // together.
  FreeFrontLine();
  const int points = data->CountKeys("FrontLine", "Position[%03d]");
  char key[32];
  for (int n = 1; n <= points; ++n) {
    snprintf(key, sizeof key, "Position[%03d]", n);
    const auto p = iniGetVector2d(data, "FrontLine", key);
    listAppendVec2Copy(m_FrontLine, Position2Class{p[0], p[1]});
  }
  // The shown stretch stays within the points read.
  const int last = std::max(points - 1, 0);
  // From the file's count of 1 to an index from 0. With 10 points and no keys the stretch is 0 to
  // 9; an EndShow of 20 is held to 9. With no points both ends are 0 and frontLinePresent is 0.
  d.startShow = std::clamp(data->GetInt("FrontLine", "StartShow", 1) - 1, 0, last);
  d.endShow = std::clamp(data->GetInt("FrontLine", "EndShow", points) - 1, 0, last);
  d.frontLinePresent = points > 0;
}

// Appends to a list that _FreeDefinition has emptied. A missing file adds nothing.
void CampaignEngineClass::ReadNeutralLocations(IniFileClass* data) {
  const int count = data ? data->CountKeys("NeutralLocation", "Neutral%03d") : 0;
  m_Definition.neutralLocations.reserve(static_cast<size_t>(count));
  char key[32];
  for (int n = 1; n <= count; ++n) {
    snprintf(key, sizeof key, "Neutral%03d", n);
    m_Definition.neutralLocations.push_back(data->GetInt("NeutralLocation", key, -1));
  }
}

// Also run at the start of every load, so it must work on a definition that is already empty.
void CampaignEngineClass::_FreeDefinition() {
  m_Definition.airUnits.Free();
  m_Definition.groundUnits.Free();
  m_Definition.carrierUnits.Free();
  m_Definition.nodes.Free();
  // Each force owns its phase list, so the lists are freed while the force records that hold them
  // still exist.
  for (int f = 0; f < m_Definition.forces.GetCount(); ++f) m_Definition.forces.GetAt(f)->phases.Free();
  m_Definition.forces.Free();
  m_Definition.neutralLocations.clear();
}

// ---- the player's unit section ---------------------------------------------------------------

int CampaignEngineClass::_FindUnitIds(int nationId, const char* unitName, int* force, int* unit) {
  // Set before any check, so a failed search leaves -1 in both outputs.
  if (force) *force = -1;
  if (unit) *unit = -1;
  char pattern[KESH_MAX_PATH], section[KESH_MAX_PATH], name[KESH_MAX_PATH];
  if (!m_CampaignFile || !UnitSectionPattern(nationId, pattern, sizeof pattern)) return 0;
  const int units = m_CampaignFile->CountSections(pattern);
  for (int n = 1; n <= units; ++n) {
    UnitSection(nationId, n, section, sizeof section);
    msnIniText(m_CampaignFile, section, "UnitName", name, sizeof name);
    if (!strEqual(name, unitName ? unitName : "", 0)) continue;
    // Both ids count from 1 in the file. A section without the key gives -1 even though the search
    // returns 1, so callers should check the ids as well.
    if (force) *force = m_CampaignFile->GetInt(section, "ForceID", 0) - 1;
    if (unit) *unit = m_CampaignFile->GetInt(section, "UnitID", 0) - 1;
    return 1;
  }
  return 0;
}

// Looks for the player's own unit section by the service and unit name in the header, so the
// header must be filled first.
void CampaignEngineClass::_ReadUnitOverrides() {
  char pattern[KESH_MAX_PATH], section[KESH_MAX_PATH], name[KESH_MAX_PATH];
  const int nation = msnFindNationId(m_Header.service);
  if (!m_CampaignFile || !UnitSectionPattern(nation, pattern, sizeof pattern)) return;
  const int units = m_CampaignFile->CountSections(pattern);
  for (int n = 1; n <= units; ++n) {
    UnitSection(nation, n, section, sizeof section);
    msnIniText(m_CampaignFile, section, "UnitName", name, sizeof name);
    if (!strEqual(name, m_Header.unitName, 0)) continue;
    // The same keys as in CampaignData, here read from the unit's section into the active texts.
    // Only the first matching section is used.
    for (int t = 0; t < CTEXT_COUNT; ++t) msnIniText(m_CampaignFile, section, kTextKeys[t], m_ActiveTexts[t], KESH_MAX_PATH);
    return;
  }
}
