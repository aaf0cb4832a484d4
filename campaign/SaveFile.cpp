// The campaign save, <name>.SAV in the pilot folder: the head, the clock, the player's
// squadron, every force with its units, the target snapshot, the shown front line and the
// active texts. The definition is not kept: it is read again from the campaign's own files.
// A save is read whole and checked to its last byte before it takes the place of the running
// campaign; one that is cut short or does not fit the campaign's definition changes nothing.
#include <algorithm>
#include <memory>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignForce.h"
#include "CampaignGlobals.h"
#include "CarrierUnit.h"
#include "GenerationMath.h"
#include "GroundUnit.h"
#include "MissionFileIo.h"
#include "MissionGlobals.h"
#include "Path.h"
#include "PilotRecord.h"
#include "SaveStream.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/aircraft.h"
#include "interfaces/fmg.h"
#include "interfaces/groundunit.h"
#include "interfaces/mmg.h"
#include "interfaces/weapons.h"
#include "objects/base/SafePaths.h"

namespace {

// cpeReadSaveHeader reads this many bytes and decodes them with readHeader, so the structure's
// size must equal what writeHeader puts out: the five text fields and ten 32-bit values, with no
// padding between them.
constexpr int kHeaderBytes = static_cast<int>(sizeof(CampaignHeader));
constexpr int kTypeNameField = 128;
// A save holds a few hundred kilobytes; anything far larger is not one.
constexpr size_t kMaxSaveBytes = 64u << 20;
// The quantity field of a weapon entry.
constexpr int kMaxEntryQuantity = 32767;
// The number of entries is written as a 16-bit value, and this is the largest it can hold.
constexpr int kMaxWeaponEntries = 32767;

// Areas, aircraft, ground types and weapons go into the save by name, because their indices depend
// on the order of the loaded lists. An empty name reads back as index -1.
const char* areaName(int area) {
  const TargetAreaClass* a = g_CampaignEngine ? g_CampaignEngine->World().GetTargetArea(area) : nullptr;
  return a ? a->m_Name : "";
}

int areaIndex(const char* name) { return name[0] && g_CampaignEngine ? g_CampaignEngine->Targets().FindTargetAreaByName(name) : -1; }

const char* aircraftTypeName(int type) {
  const char* name = type >= 0 && g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetName(type) : nullptr;
  return name ? name : "";
}

int aircraftTypeIndex(const char* name) {
  return name[0] && g_Mission.aircraftTypes ? g_Mission.aircraftTypes->FindIndex(name) : -1;
}

const char* groundTypeName(int type) {
  LandunitTypeClass* t = nullptr;
  if (type < 0 || !g_Mission.groundTypes || !g_Mission.groundTypes->GetType(type, &t) || !t) return "";
  return t->name;
}

int groundTypeIndex(const char* name) { return name[0] && g_Mission.groundTypes ? g_Mission.groundTypes->FindIndex(name) : -1; }

// The mission keeps this list under another pointer type. The cast is unchecked, so missileTypes
// must really hold a RocketunitTypeListClass or null.
RocketunitTypeListClass* weaponList() { return static_cast<RocketunitTypeListClass*>(g_Mission.missileTypes); }

// Writes the five names at their full field size, then the ten numbers. The save has no field
// tags: readHeader must take the same fields in the same order, and a new one has to go into both.
void writeHeader(SaveWriter& out, const CampaignHeader& h) {
  out.Text(h.pilotName, sizeof h.pilotName);
  out.Text(h.campaignName, sizeof h.campaignName);
  out.Text(h.service, sizeof h.service);
  out.Text(h.unitName, sizeof h.unitName);
  out.Text(h.aircraftType, sizeof h.aircraftType);
  for (int32_t v : {h.version, h.pilotId, h.difficulty, h.length, h.aircraftSupplyLevel, h.weaponSupplyLevel, h.dateYear,
                    h.dateMonth, h.dateDay, h.missionNumber})
    out.I32(v);
}

CampaignHeader readHeader(SaveReader& in) {
  CampaignHeader h{};
  in.Text(h.pilotName, sizeof h.pilotName, sizeof h.pilotName);
  in.Text(h.campaignName, sizeof h.campaignName, sizeof h.campaignName);
  in.Text(h.service, sizeof h.service, sizeof h.service);
  in.Text(h.unitName, sizeof h.unitName, sizeof h.unitName);
  in.Text(h.aircraftType, sizeof h.aircraftType, sizeof h.aircraftType);
  for (int32_t* v : {&h.version, &h.pilotId, &h.difficulty, &h.length, &h.aircraftSupplyLevel, &h.weaponSupplyLevel,
                     &h.dateYear, &h.dateMonth, &h.dateDay, &h.missionNumber})
    *v = in.I32();
  return h;
}

// Bytes of a pilot roster at the reader; 0 when they are not a whole roster.
int readRoster(SaveReader& in, PilotRosterClass& roster) {
  // Decode looks at the bytes from the reader's place without moving it and reports how many it
  // used; the second Take then moves past them. A failed decode marks the reader as failed, which
  // ApplySave and ApplyTurnState test after their last read.
  size_t used = 0;
  if (!in.Ok() || !roster.Decode(in.Take(0), in.Remaining(), &used)) {
    in.Fail();
    return 0;
  }
  in.Take(used);
  return 1;
}

}  // namespace

// ---- unit records -----------------------------------------------------------------------------

void CampaignUnitClass::SaveHead(SaveWriter& out) const {
  for (int v : {m_Active, m_Operational, m_Gone, m_Destroyed, m_Strength, m_Supply, m_Morale, m_Experience, m_Intelligence})
    out.I16(v);
  out.I32(m_Mission);
  out.I16(m_Reequipped);
  out.Text(areaName(m_Location), SAVE_NAME_FIELD);
}

// Reads what SaveHead wrote and brings it into range, since the bytes may come from a damaged
// file. A location name that matches no area gives -1.
void CampaignUnitClass::LoadHead(SaveReader& in) {
  for (int16_t* v : {&m_Active, &m_Operational, &m_Gone, &m_Destroyed, &m_Strength, &m_Supply, &m_Morale, &m_Experience,
                     &m_Intelligence})
    *v = in.I16();
  m_Mission = in.I32();
  m_Reequipped = in.I16();
  char location[SAVE_NAME_FIELD];
  in.Text(location, SAVE_NAME_FIELD, sizeof location);
  m_Location = areaIndex(location);
  // Strength may go up to 1000, the four percentages up to 100.
  m_Strength = std::clamp<int16_t>(m_Strength, 0, 1000);
  for (int16_t* v : {&m_Supply, &m_Morale, &m_Experience, &m_Intelligence}) *v = std::clamp<int16_t>(*v, 0, 100);
  // These three are not in the save: this turn's intelligence starts from the saved value, and no
  // move and no losses are pending.
  m_IntelligenceThisTurn = m_Intelligence;
  m_MoveTarget = -1;
  m_Losses = 0;
}

void CampaignGroundUnitClass::Save(SaveWriter& out) const {
  SaveHead(out);
  out.Text(groundTypeName(m_Type), SAVE_NAME_FIELD);
  out.I32(m_AttackTarget);
  out.I32(m_AttackConnection);
  out.Text(m_Texture, SAVE_TEXT_FIELD);
}

// Restores a unit that already exists; its definition and nation come from the campaign files. The
// texture set is looked up last because it depends on the type and texture just read.
void CampaignGroundUnitClass::Load(SaveReader& in, int version) {
  LoadHead(in);
  char type[SAVE_NAME_FIELD];
  in.Text(type, SAVE_NAME_FIELD, sizeof type);
  m_Type = groundTypeIndex(type);
  m_AttackTarget = in.I32();
  m_AttackConnection = in.I32();
  // Saves before version 2 keep the definition's texture.
  if (version >= 2) in.Text(m_Texture, SAVE_TEXT_FIELD, sizeof m_Texture);
  if (g_CampaignEngine) m_TextureSet = g_CampaignEngine->FindGroundTextureSet(m_Type, m_Texture, GetNationId());
}

void CampaignCarrierUnitClass::Save(SaveWriter& out) const {
  SaveHead(out);
  out.Text(groundTypeName(m_Type), SAVE_NAME_FIELD);
  out.I32(m_TourState);
  out.I32(m_CurrentTour);
  out.Text(m_Texture, SAVE_TEXT_FIELD);
}

void CampaignCarrierUnitClass::Load(SaveReader& in, int version) {
  LoadHead(in);
  char type[SAVE_NAME_FIELD];
  in.Text(type, SAVE_NAME_FIELD, sizeof type);
  m_Type = groundTypeIndex(type);
  // Held to the range from undecided to never, so a strange number cannot stand for a state that
  // does not exist.
  m_TourState = std::clamp(in.I32(), static_cast<int32_t>(TOURS_UNDECIDED), static_cast<int32_t>(TOURS_NEVER));
  m_CurrentTour = std::max(0, in.I32());
  if (version >= 2) in.Text(m_Texture, SAVE_TEXT_FIELD, sizeof m_Texture);
  if (g_CampaignEngine) m_TextureSet = g_CampaignEngine->FindGroundTextureSet(m_Type, m_Texture, GetNationId());
}

// The record varies in length: the player's squadron adds its weapon stocks, and a mercenary one
// also its funds and the type of each aircraft. Load decides from the flags it has read which
// blocks follow, so each flag must be written ahead of its block.
void CampaignAirUnitClass::Save(SaveWriter& out) const {
  SaveHead(out);
  out.Text(aircraftTypeName(m_Type), SAVE_NAME_FIELD);
  out.I32(m_Player);
  out.I32(m_Pilots);
  if (m_Player) {
    out.I16(m_SupplyLevel);
    out.I16(IsMercenary());
    // A stock larger than the entry's field holds goes in as several entries of its type.
    SaveWriter entries;
    // The entries are gathered in a writer of their own because their count goes first and is
    // known after the loop. A stock whose type has no name is left out.
    int count = 0;
    for (const WeaponStock& s : m_Stocks) {
      const char* name = s.type >= 0 && weaponList() ? weaponList()->GetName(s.type) : nullptr;
      for (int left = s.quantity; name && left > 0 && count < kMaxWeaponEntries; ++count) {
        // With 40000 of a weapon the first entry holds 32767 and the second 7233.
        const int part = std::min(left, kMaxEntryQuantity);
        entries.Text(name, SAVE_NAME_FIELD);
        entries.I16(part);
        left -= part;
      }
    }
    out.I16(count);
    out.Put(entries.Bytes().data(), entries.Bytes().size());
  }
  for (const AircraftSlot& s : m_Slots) {
    out.I32(s.inService);
    out.I32(s.textureSet);
    // An empty slot is the squadron's: a load gives it the squadron's type.
    out.I32(s.inService ? s.type : m_Type);
    out.I16(s.number);
    out.I16(s.nation);
    out.I16(s.squadron);
    out.I16(s.damage);
  }
  // The type names come after all slots, one for each slot in service. The reader uses the
  // inService values it has just read to know how many names to expect.
  if (m_Player && IsMercenary()) {
    out.F32(m_Funds);
    for (const AircraftSlot& s : m_Slots)
      if (s.inService) out.Text(aircraftTypeName(s.type), SAVE_NAME_FIELD);
  }
  out.Text(m_Texture, SAVE_TEXT_FIELD);
  for (int32_t v : {m_CarrierBased, m_CarrierNumber, m_AirKills, m_GroundKills, m_LastRebase, m_LastUpgrade, m_NextPilotId})
    out.I32(v);
  const std::vector<uint8_t> aces = m_Aces.Encode();
  out.Put(aces.data(), aces.size());
}

// Reads the record in the order of Save. An unknown aircraft name becomes type 0, so m_Type can
// always serve as an index of at least 0.
void CampaignAirUnitClass::Load(SaveReader& in, int) {
  LoadHead(in);
  char type[SAVE_NAME_FIELD];
  in.Text(type, SAVE_NAME_FIELD, sizeof type);
  m_Type = std::max(0, aircraftTypeIndex(type));
  m_Player = in.I32() ? 1 : 0;
  m_Pilots = std::max(0, in.I32());
  int mercenary = 0;
  if (m_Player) {
    m_SupplyLevel = std::clamp<int>(in.I16(), CAMPAIGN_SUPPLY_LOW, CAMPAIGN_SUPPLY_FULL);
    mercenary = in.I16() ? 1 : 0;
    const int count = in.I16();
    // A negative count can come from damaged bytes alone, as Save counts up from 0, so the whole
    // load is refused.
    if (count < 0) in.Fail();
    std::vector<WeaponStock> stocks;
    for (int n = 0; n < count && in.Ok(); ++n) {
      char name[SAVE_NAME_FIELD];
      in.Text(name, SAVE_NAME_FIELD, sizeof name);
      const int quantity = in.I16();
      const int weapon = name[0] && weaponList() ? weaponList()->FindIndex(name) : -1;
      // A weapon this installation does not know is dropped after its bytes have been read, so the
      // next entry still begins in the right place. A stock split by Save reaches SetStocks as
      // several entries of one type.
      if (weapon >= 0 && quantity > 0) stocks.push_back(WeaponStock{weapon, quantity});
    }
    SetStocks(stocks);
  }
  for (AircraftSlot& s : m_Slots) {
    s.inService = in.I32() ? 1 : 0;
    s.textureSet = in.I32();
    // The stored index is provisional. Slots of a mercenary squadron that are in service get their
    // type from the names below; in other squadrons all slots take the squadron's type.
    s.type = in.I32();
    s.number = in.I16();
    s.nation = in.I16();
    s.squadron = in.I16();
    s.damage = in.I16();
  }
  if (m_Player && mercenary) {
    m_Funds = in.F32();
    for (AircraftSlot& s : m_Slots) {
      if (!s.inService) continue;
      char slotType[SAVE_NAME_FIELD];
      in.Text(slotType, SAVE_NAME_FIELD, sizeof slotType);
      s.type = std::max(0, aircraftTypeIndex(slotType));
    }
  } else {
    for (AircraftSlot& s : m_Slots) s.type = m_Type;
  }
  in.Text(m_Texture, SAVE_TEXT_FIELD, sizeof m_Texture);
  for (int32_t* v : {&m_CarrierBased, &m_CarrierNumber, &m_AirKills, &m_GroundKills, &m_LastRebase, &m_LastUpgrade, &m_NextPilotId})
    *v = in.I32();
  readRoster(in, m_Aces);
  // What the record does not hold follows from what it does.
  if (g_CampaignEngine && m_AirDefinition)
    m_TextureSet = g_CampaignEngine->FindAircraftTextureSet(m_Type, m_Texture, m_AirDefinition->nation, 1);
  // The link to the carrier is not part of the record. ApplyTurnState notes the carriers before
  // the load and attaches the squadrons again after it.
  m_Carrier = nullptr;
  m_PendingType = -1;
}

// ---- force records ----------------------------------------------------------------------------

void CampaignForceClass::Save(SaveWriter& out) const {
  for (int32_t v : {m_HasInitiative, m_GroundOffensive, m_Phase, m_OffensiveUnits[0], m_Morale, m_Supply, m_MoraleChange,
                    m_SupplyChange, m_Reserved[0], m_Reserved[1], m_NumberingRemainder, m_CounterWait, m_AirDefenseLevel})
    out.I32(v);
  out.Date(m_LastAircraftReplacement);
  out.Date(m_LastGroundReplacement);
  out.Date(m_LastWeaponResupply);
  for (int32_t type : m_RoleTypes) out.Text(aircraftTypeName(type), SAVE_NAME_FIELD);
  // No unit counts are written. The loading side must have created the same units in the same
  // order from the campaign's definition, or the following bytes are read as something else.
  for (const auto& u : m_AirUnits) u->Save(out);
  for (const auto& u : m_GroundUnits) u->Save(out);
  for (const auto& u : m_CarrierUnits) u->Save(out);
}

// Reads into the units the force already has, creating none. Values come first, then air, ground
// and carrier units in the order of Save.
void CampaignForceClass::Load(SaveReader& in, int version) {
  for (int32_t* v : {&m_HasInitiative, &m_GroundOffensive, &m_Phase, &m_OffensiveUnits[0], &m_Morale, &m_Supply,
                     &m_MoraleChange, &m_SupplyChange, &m_Reserved[0], &m_Reserved[1], &m_NumberingRemainder, &m_CounterWait,
                     &m_AirDefenseLevel})
    *v = in.I32();
  m_LastAircraftReplacement = in.Date();
  m_LastGroundReplacement = in.Date();
  m_LastWeaponResupply = in.Date();
  for (int32_t& type : m_RoleTypes) {
    char name[SAVE_NAME_FIELD];
    in.Text(name, SAVE_NAME_FIELD, sizeof name);
    type = aircraftTypeIndex(name);
  }
  // Values the force's rules never leave are held to them.
  m_HasInitiative = m_HasInitiative ? 1 : 0;
  m_GroundOffensive = std::clamp<int32_t>(m_GroundOffensive, OFFENSIVE_NONE, OFFENSIVE_COUNTER);
  const int phases = m_Definition ? m_Definition->phases.GetCount() : 0;
  // The phase must be an index into the definition's phases; with no phases it is 0.
  m_Phase = std::clamp<int32_t>(m_Phase, 0, std::max(phases - 1, 0));
  // An index beyond the force's ground units becomes -1, which stands for no unit. The other two
  // places are not in the save and start empty.
  if (m_OffensiveUnits[0] < -1 || m_OffensiveUnits[0] >= GetGroundUnitCount()) m_OffensiveUnits[0] = -1;
  m_OffensiveUnits[1] = m_OffensiveUnits[2] = -1;
  m_Morale = std::clamp<int32_t>(m_Morale, 0, 100);
  m_Supply = std::clamp<int32_t>(m_Supply, 0, 100);
  m_AirDefenseLevel = std::clamp<int32_t>(m_AirDefenseLevel, 0, 3);
  // Brings the remainder into 0 to 99 for negative values too: -30 gives -30 + 100 = 70, and 250
  // gives 50.
  m_NumberingRemainder = ((m_NumberingRemainder % 100) + 100) % 100;
  for (const auto& u : m_AirUnits) u->Load(in, version);
  for (const auto& u : m_GroundUnits) u->Load(in, version);
  for (const auto& u : m_CarrierUnits) u->Load(in, version);
}

// ---- the engine's blocks ------------------------------------------------------------------------

std::string CampaignEngineClass::SaveFilePath(const char* name) {
  // The name must pass objIsPlainName before it becomes part of a path. The result is empty
  // otherwise, and the callers test for that.
  if (!name || !objIsPlainName(name)) return {};
  // Whatever the name ends in, the file is a save: "PilotList.ini" becomes "PilotList.ini.SAV".
  std::string file = name;
  const size_t n = file.size();
  // The length test comes first because the comparison looks at the last four characters.
  if (n < 4 || !strEqual(file.c_str() + n - 4, ".SAV", 0)) file += ".SAV";
  char folder[KESH_MAX_PATH] = "", path[KESH_MAX_PATH] = "";
  if (g_Mission.mmg) g_Mission.mmg->mmgGetPilotDataDirectory(folder, sizeof folder);
  pathCombine(folder, file.c_str(), path, sizeof path);
  return path;
}

// Writes the running campaign as the bytes of a save. DecodeSave uses the same bytes to bring the
// campaign back after a refused load, so whatever must survive that has to be written here and
// read in ApplySave.
std::vector<uint8_t> CampaignEngineClass::EncodeSave() {
  SaveWriter out;
  // The date, version, pilot and aircraft are filled into a copy; the engine's own header stays as
  // it was.
  CampaignHeader head = m_Header;
  strCopy(head.aircraftType, m_PlayerUnit ? aircraftTypeName(m_PlayerUnit->GetType()) : "", kTypeNameField);
  head.dateYear = m_CampaignDate.m_Year;
  head.dateMonth = m_CampaignDate.m_Month;
  head.dateDay = m_CampaignDate.m_Day;
  head.missionNumber = m_MissionCounter;
  head.version = SAVE_VERSION;
  head.pilotId = pltGetCurrentPilotID();
  writeHeader(out, head);
  for (int32_t v : {m_CampaignTime.m_Hour, m_CampaignTime.m_Minute, m_CampaignTime.m_Second, m_CampaignTime.m_Days})
    out.I32(v);
  out.I32(m_RandomTime);
  out.I32(m_WeatherChoice);
  const std::vector<uint8_t> roster = m_SquadronRoster.Encode();
  out.Put(roster.data(), roster.size());
  for (const auto& force : m_Forces) force->Save(out);
  if (m_TargetSnapshot) {
    const std::vector<uint8_t> snapshot = m_TargetSnapshot->Encode();
    out.Put(snapshot.data(), snapshot.size());
  } else {
    // ApplySave decodes a snapshot at this place in any case, so an empty one is written when
    // there is none.
    TargetSnapshotClass none;
    const std::vector<uint8_t> snapshot = none.Encode();
    out.Put(snapshot.data(), snapshot.size());
  }
  ListClass& line = m_World.m_ShownFrontLine;
  out.I32(line.GetCount());
  for (int ok = line.First(); ok; ok = line.Next()) {
    const auto* p = static_cast<const Position2Class*>(line.GetCurrent());
    out.F64(p->x);
    out.F64(p->y);
  }
  out.I32(m_World.m_ShownStartShow);
  out.I32(m_World.m_ShownEndShow);
  out.I32(m_PlayerMissionType);
  out.I32(m_InitiativeForce);
  // Texts with a lower index than the airfield page are not stored.
  for (int t = CTEXT_AIRFIELD_PAGE; t < CTEXT_COUNT; ++t) out.Text(m_ActiveTexts[t], SAVE_TEXT_FIELD);
  return std::move(out.Bytes());
}

// Rebuilds the campaign from a save, discarding the running one first. The order is fixed: the
// header names the definition, the definition provides world, nodes and forces, and the force
// records are read into those. On 0 the campaign is left half built, and DecodeSave has to put the
// old one back.
int CampaignEngineClass::ApplySave(const std::vector<uint8_t>& bytes, const char* name) {
  SaveReader in(bytes.data(), bytes.size());
  _ResetCampaign();
  const CampaignHeader head = readHeader(in);
  m_Header = head;
  const int version = head.version;
  m_CampaignDate.Set(head.dateYear, head.dateMonth, head.dateDay);
  m_MissionCounter = std::max(0, head.missionNumber);
  _LoadDefinition(head.campaignName, 0);
  if (!m_CampaignFile || m_Definition.forces.GetCount() <= 0) {
    shellPrintf("...campaign save %s: the campaign %s cannot be read!", name, head.campaignName);
    return 0;
  }
  m_World.SetMissionDate(m_CampaignDate);
  for (int32_t* v : {&m_CampaignTime.m_Hour, &m_CampaignTime.m_Minute, &m_CampaignTime.m_Second, &m_CampaignTime.m_Days})
    *v = in.I32();
  // The clock is held to real hours, minutes and seconds; the count of days is taken as it is.
  m_CampaignTime.m_Hour = std::clamp(m_CampaignTime.m_Hour, 0, 23);
  m_CampaignTime.m_Minute = std::clamp(m_CampaignTime.m_Minute, 0, 59);
  m_CampaignTime.m_Second = std::clamp(m_CampaignTime.m_Second, 0, 59);
  m_RandomTime = in.I32() ? 1 : 0;
  m_WeatherChoice = std::clamp(in.I32(), 0, 5);
  _CreateStrategicNodes();
  // The forces and their units must exist before their records can be read, since the save holds
  // no counts to create them from.
  _CreateForces();
  readRoster(in, m_SquadronRoster);
  for (const auto& force : m_Forces) force->Load(in, version);
  auto* snapshot = new TargetSnapshotClass;
  size_t used = 0;
  // The snapshot must cover exactly as many areas and targets as the loaded world, or its entries
  // would belong to different ones. Reading nothing with Take(0) gives the current place.
  if (in.Ok() && snapshot->Decode(in.Take(0), in.Remaining(), &used) &&
      snapshot->m_Areas.GetCount() == m_World.GetTargetAreaCount() && snapshot->m_Targets.GetCount() == m_World.GetTargetCount())
    in.Take(used);
  else
    in.Fail();
  // Stored even when decoding failed, so the new object is not lost on the way to the refusal.
  m_TargetSnapshot = snapshot;
  // The count is checked against the bytes that follow before any point is read.
  const int32_t points = in.I32();
  const size_t pointBytes = 16;
  // A point is two 8-byte numbers, 16 bytes. With 160 bytes left, a count of 11 or more is
  // refused, so a damaged count cannot start a huge loop.
  if (points < 0 || static_cast<size_t>(points) > in.Remaining() / pointBytes) in.Fail();
  ListClass& line = m_World.m_ShownFrontLine;
  line.DeleteAll<Position2Class>();
  for (int32_t n = 0; n < points && in.Ok(); ++n) {
    const double x = in.F64(), y = in.F64();
    listAppendVec2Copy(line, Position2Class{x, y});
  }
  m_World.m_ShownStartShow = std::clamp(in.I32(), 0, std::max(points - 1, 0));
  m_World.m_ShownEndShow = std::clamp(in.I32(), -1, points - 1);
  m_PlayerMissionType = in.I32();
  // -1 stands for no mission type, and any value outside the known types is turned into it.
  if (m_PlayerMissionType < -1 || m_PlayerMissionType >= CAMPAIGN_MISSION_TYPES) m_PlayerMissionType = -1;
  m_InitiativeForce = in.I32();
  if (m_InitiativeForce < -1 || m_InitiativeForce >= GetForceCount()) m_InitiativeForce = -1;
  for (int t = CTEXT_AIRFIELD_PAGE; t < CTEXT_COUNT; ++t) in.Text(m_ActiveTexts[t], SAVE_TEXT_FIELD, KESH_MAX_PATH);
  // One test here covers all the reads above, because a failure stays with the reader. The
  // campaign still needs _FinishLoad, which a refused save does not reach.
  if (!in.Ok()) {
    shellPrintf("...campaign save %s is cut short, or its forces and units are not those of %s!", name, head.campaignName);
    return 0;
  }
  // Bytes left over mean that the records did not line up with the units of the definition, even
  // though each read succeeded.
  if (in.Remaining() != 0) {
    shellPrintf("...campaign save %s holds %d bytes more than %s's forces and units!", name,
                static_cast<int>(in.Remaining()), head.campaignName);
    return 0;
  }
  // Version 0 saves find their pilot by name, later ones by id.
  if (version > 0)
    pltSetCurrentPilotID(head.pilotId);
  else
    pltSelectPilotByName(head.pilotName);
  _FinishLoad();
  return 1;
}

// Refuses what it can before touching the running campaign: a file shorter than a header, or a
// campaign that is not installed. After that ApplySave works on the live engine, so the running
// state is encoded first and applied again if the save is refused.
int CampaignEngineClass::DecodeSave(const std::vector<uint8_t>& bytes, const char* name) {
  if (bytes.size() < static_cast<size_t>(kHeaderBytes)) {
    shellPrintf("...campaign save %s is cut short (%d bytes); not loaded!", name, static_cast<int>(bytes.size()));
    return 0;
  }
  // A reader of its own for the first look; ApplySave starts again from the first byte.
  SaveReader peek(bytes.data(), bytes.size());
  const CampaignHeader head = readHeader(peek);
  if (!cpeHasCampaign(head.campaignName)) {
    shellPrintf("...campaign save %s is a save of %s, which is not installed; not loaded!", name, head.campaignName);
    return 0;
  }
  // The running campaign comes back from its own save when the file is refused.
  const std::vector<uint8_t> running = m_Forces.empty() ? std::vector<uint8_t>() : EncodeSave();
  // Kept as a copy, since the name is put back after the resets below.
  const std::string runningName = m_SaveFileName;
  if (ApplySave(bytes, name)) {
    // The file name changes once the load has succeeded, so a refused save does not become the
    // current one.
    cpeSetSaveFileName(name);
    return 1;
  }
  shellPrintf("...campaign save %s refused; the campaign stays as it was.", name);
  // Clears what the refused save left behind. With no campaign running before, the engine stays in
  // this empty state.
  _ResetCampaign();
  if (!running.empty()) ApplySave(running, runningName.c_str());
  strCopy(m_SaveFileName, runningName.c_str(), sizeof m_SaveFileName);
  return 0;
}

// ---- the turn's state in memory -----------------------------------------------------------------

std::vector<uint8_t> CampaignEngineClass::EncodeTurnState() {
  SaveWriter out;
  out.Date(m_CampaignDate);
  for (int32_t v : {m_CampaignTime.m_Hour, m_CampaignTime.m_Minute, m_CampaignTime.m_Second, m_CampaignTime.m_Days,
                    m_MissionCounter, m_RandomTime, m_WeatherChoice, m_PlayerMissionType, m_InitiativeForce, m_CapturedCount})
    out.I32(v);
  const std::vector<uint8_t> roster = m_SquadronRoster.Encode();
  out.Put(roster.data(), roster.size());
  for (const auto& force : m_Forces) force->Save(out);
  for (ListClass* line : {&m_FrontLine, &m_World.m_ShownFrontLine}) {
    out.I32(line->GetCount());
    for (int ok = line->First(); ok; ok = line->Next()) {
      const auto* p = static_cast<const Position2Class*>(line->GetCurrent());
      out.F64(p->x);
      out.F64(p->y);
    }
  }
  out.I32(m_World.m_ShownStartShow);
  out.I32(m_World.m_ShownEndShow);
  return std::move(out.Bytes());
}

// Puts the campaign back to an encoded turn and clears the result of the turn since. Returns 0
// without bytes or without forces.
int CampaignEngineClass::RestoreTurnState(const std::vector<uint8_t>& bytes) {
  if (bytes.empty() || m_Forces.empty()) return 0;
  // Bytes that do not fit leave the campaign as it is, put back from its own state.
  const std::vector<uint8_t> current = EncodeTurnState();
  if (ApplyTurnState(bytes)) {
    m_Result = {};
    return 1;
  }
  shellPrintf("...campaign: a turn's state of %d bytes does not fit the campaign; kept as it is.", static_cast<int>(bytes.size()));
  ApplyTurnState(current);
  return 0;
}

// Loads into the existing forces and units; nothing is created again, so the state must come from
// the same campaign. It writes as it reads and reports at the end whether the bytes fitted, which
// is why RestoreTurnState encodes the current state first.
int CampaignEngineClass::ApplyTurnState(const std::vector<uint8_t>& bytes) {
  SaveReader in(bytes.data(), bytes.size());
  m_CampaignDate = in.Date();
  for (int32_t* v : {&m_CampaignTime.m_Hour, &m_CampaignTime.m_Minute, &m_CampaignTime.m_Second, &m_CampaignTime.m_Days,
                     &m_MissionCounter, &m_RandomTime, &m_WeatherChoice, &m_PlayerMissionType, &m_InitiativeForce,
                     &m_CapturedCount})
    *v = in.I32();
  readRoster(in, m_SquadronRoster);
  // Loading a unit forgets its carrier; the carriers are the same objects, so each squadron
  // goes back to the one it had.
  std::vector<std::pair<CampaignAirUnitClass*, CampaignCarrierUnitClass*>> carriers;
  for (const auto& force : m_Forces)
    for (int u = 0; u < force->GetAirUnitCount(); ++u)
      if (CampaignAirUnitClass* unit = force->GetAirUnit(u); unit && unit->GetCarrier())
        carriers.emplace_back(unit, unit->GetCarrier());
  // The state was written by the present Save methods, so their version applies and no older
  // layout can occur.
  for (const auto& force : m_Forces) force->Load(in, SAVE_VERSION);
  // This must follow the load of all forces, because each squadron's Load clears its carrier.
  for (const auto& [unit, carrier] : carriers) unit->AttachToCarrier(carrier);
  for (ListClass* line : {&m_FrontLine, &m_World.m_ShownFrontLine}) {
    const int32_t points = in.I32();
    // The same test as in ApplySave: 16 bytes for each point, checked before the loop.
    if (points < 0 || static_cast<size_t>(points) > in.Remaining() / 16) in.Fail();
    line->DeleteAll<Position2Class>();
    for (int32_t n = 0; n < points && in.Ok(); ++n) {
      const double x = in.F64(), y = in.F64();
      listAppendVec2Copy(*line, Position2Class{x, y});
    }
  }
  m_World.m_ShownStartShow = in.I32();
  m_World.m_ShownEndShow = in.I32();
  // Bytes left over count as a misfit just as missing ones do.
  return in.Ok() && in.Remaining() == 0;
}

// ---- CPE ----------------------------------------------------------------------------------------

int CampaignEngineClass::cpeSaveCampaign(const char* name) {
  const std::string path = SaveFilePath(name);
  if (path.empty()) {
    shellPrintf("...campaign save %s is not a plain file name; not saved!", name ? name : "");
    return 0;
  }
  const std::vector<uint8_t> bytes = EncodeSave();
  if (!cmpWriteSaveFile(path.c_str(), bytes)) {
    shellPrintf("...unable to write the campaign save %s!", path.c_str());
    return 0;
  }
  return 1;
}

// Reads the whole file before anything is decoded, so a file that cannot be opened leaves the
// running campaign alone.
int CampaignEngineClass::cpeLoadCampaign(const char* name) {
  const std::string path = SaveFilePath(name);
  std::vector<uint8_t> bytes;
  if (path.empty() || !cmpReadSaveFile(path.c_str(), bytes)) {
    shellPrintf("...campaign save %s cannot be opened; nothing loaded.", name ? name : "");
    return 0;
  }
  return DecodeSave(bytes, name);
}

// Reads the head alone, without loading the campaign or changing the engine. header is written on
// success; the return is 0 when the file is missing or too short.
int CampaignEngineClass::cpeReadSaveHeader(const char* name, CampaignHeader* header) {
  const std::string path = SaveFilePath(name);
  if (!header || path.empty() || !g_Shell.fmg) return 0;
  const int file = g_Shell.fmg->fmgOpenFile(path.c_str(), 0);
  if (file < 0) return 0;
  uint8_t bytes[kHeaderBytes];
  const int got = g_Shell.fmg->fmgReadFile(file, bytes, kHeaderBytes);
  // Closed before the length is judged, so the early return below leaves no file open.
  g_Shell.fmg->fmgCloseFile(file);
  // A head cut short is no head: the caller's stays as it was.
  if (got != kHeaderBytes) return 0;
  SaveReader in(bytes, sizeof bytes);
  *header = readHeader(in);
  return 1;
}

// ---- the file -------------------------------------------------------------------------------------

int cmpWriteSaveFile(const char* path, const std::vector<uint8_t>& bytes) {
  // The save replaces the old one only once every byte is on the disk.
  return msnReplaceFile(path, bytes.data(), static_cast<int>(bytes.size()));
}

// Reads a file of unknown length in pieces of 64 KB. out is emptied first and again when the file
// is refused for its size.
int cmpReadSaveFile(const char* path, std::vector<uint8_t>& out) {
  out.clear();
  if (!g_Shell.fmg) return 0;
  const int file = g_Shell.fmg->fmgOpenFile(path, 0);
  if (file < 0) return 0;
  uint8_t chunk[65536];
  int n = 0;
  // The size is tested before a piece is added, so the buffer passes the limit by at most one
  // piece. A read error ends the loop like the end of the file; the bytes so far are returned, and
  // the length checks of the decoding have to catch the cut.
  while ((n = g_Shell.fmg->fmgReadFile(file, chunk, sizeof chunk)) > 0 && out.size() <= kMaxSaveBytes)
    out.insert(out.end(), chunk, chunk + n);
  g_Shell.fmg->fmgCloseFile(file);
  if (out.size() > kMaxSaveBytes) {
    shellPrintf("...%s is larger than any campaign save; not read!", path);
    out.clear();
    return 0;
  }
  return 1;
}
