// A squadron in the day's mission: its aircraft and aces on a flight, its pilots painted on
// their aircraft, its parked aircraft on an airfield and its weapon stocks restocked.
#include <algorithm>
#include <memory>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignGlobals.h"
#include "GenerationMath.h"
#include "LoadoutBuilder.h"
#include "MissionGlobals.h"
#include "Text.h"
#include "common/PercentChance.h"
#include "interfaces/aircraft.h"
#include "interfaces/weapons.h"

namespace {

int nationIdAtDate(int nation) { return g_CampaignEngine ? g_CampaignEngine->msnGetNationIdAtMissionDate(nation) : nation; }

// The stock of the weapon candidates the loadout builder finds for the type at the availability:
// a flight of size aircraft of the nation at the campaign date.
std::vector<LoadoutBuilderClass::StockEntry> weaponCandidates(int type, int nation, int size, int availability) {
  // The flight exists only to give the builder a type, nation and size; it must outlive the
  // builder's work and is freed on return. The stock is handed back by value, and it is empty when
  // the engine or the type's record is missing.
  AircraftTypeInfo* info = nullptr;
  if (!g_CampaignEngine || !g_Mission.aircraftTypes || !g_Mission.aircraftTypes->GetType(type, &info) || !info) return {};
  auto flight = std::make_unique<AircraftMissionClass>();
  g_CampaignEngine->InitAircraftMission(flight.get());
  flight->m_AircraftType = type;
  flight->m_Nation = static_cast<int16_t>(nation);
  // A squadron maximum of 0 still asks for one aircraft, and a large one stops at the entries a
  // flight has.
  flight->m_Size = static_cast<int16_t>(std::clamp(size, 1, MISSION_UNITS));
  LoadoutBuilderClass builder;
  builder.SetFlight(g_CampaignEngine, flight.get(), info);
  builder.BuildStationList();
  builder.BuildWeaponCandidates(1, availability);
  return builder.Stock();
}

}  // namespace

// Keeps the rule of one entry for each type with a quantity above 0. A quantity of 0 or less is
// ignored, so callers may pass a rounded-down 0, and stock cannot be reduced this way.
void CampaignAirUnitClass::AddStock(int type, int quantity) {
  if (type < 0 || quantity <= 0) return;
  for (WeaponStock& s : m_Stocks)
    if (s.type == type) {
      s.quantity += quantity;
      return;
    }
  m_Stocks.push_back(WeaponStock{type, quantity});
}

void CampaignAirUnitClass::SetStocks(const std::vector<WeaponStock>& stocks) {
  // The list is emptied before the argument is read, so the argument must not be the squadron's
  // own Stocks().
  m_Stocks.clear();
  for (const WeaponStock& s : stocks) AddStock(s.type, s.quantity);
}

void CampaignAirUnitClass::RestockWeapons(int t, int level) {
  if (!m_Active || !m_AirDefinition || !g_CampaignEngine) return;
  JetbodyTypeListClass* types = g_Mission.aircraftTypes;
  if (IsMercenary()) {
    if (!types) return;
    const DateClass& today = g_CampaignEngine->CampaignDate();
    for (int type = 0; type < types->GetCount(); ++type) {
      AircraftTypeInfo* info = nullptr;
      if (!types->HasCockpit(type) || !types->GetType(type, &info) || !info) continue;
      // Supply counts twice for a mercenary squadron: here as the percentage chance that a type is
      // served at all, and below as the availability of its weapons.
      if (today < info->mission.serviceStart || today > info->mission.serviceEnd || !rndPercentChance(m_Supply)) continue;
      for (const LoadoutBuilderClass::StockEntry& c : weaponCandidates(type, GetNationId(), 1, m_Supply)) {
        const int held = GetWeaponStock(c.type);
        const bool known = std::any_of(m_Stocks.begin(), m_Stocks.end(), [&](const WeaponStock& s) { return s.type == c.type; });
        // The candidates are those of a single aircraft, so the limit is scaled by the squadron's
        // maximum. With a maximum of 12 and a quantity of 4, another 4 are added while fewer than
        // 96 are held.
        if (!known || held < GetMaximum() * c.quantity * 2) AddStock(c.type, c.quantity);
      }
    }
    return;
  }
  if (t) {
    // The old type's drop tanks do not fit the new one.
    m_Stocks.erase(std::remove_if(m_Stocks.begin(), m_Stocks.end(),
                                  [](const WeaponStock& s) {
                                    const WeaponTypeRecord* w = LoadoutBuilderClass::WeaponType(s.type);
                                    return w && w->subKind == WEAPON_SUBKIND_FUEL_TANK;
                                  }),
                   m_Stocks.end());
  }
  // During a type change m_Type may still be the old type, so the weapons are chosen for the
  // pending one.
  const int type = t && m_PendingType >= 0 ? m_PendingType : m_Type;
  int p = m_Supply;
  if (level == CAMPAIGN_SUPPLY_FULL) p = 100;
  // Normal supply or a type change lifts the availability to at least 50: a supply of 30 becomes
  // 50, one of 70 stays. Full supply has already made it 100.
  if (t || level == CAMPAIGN_SUPPLY_NORMAL) p = std::max(p, 50);
  for (const LoadoutBuilderClass::StockEntry& c : weaponCandidates(type, GetNationId(), GetMaximum(), p)) {
    if (c.quantity <= 0) continue;
    const bool known = std::any_of(m_Stocks.begin(), m_Stocks.end(), [&](const WeaponStock& s) { return s.type == c.type; });
    const int held = GetWeaponStock(c.type);
    // With a candidate quantity of 20, a new weapon gets 20, or 40 at a type change. A stock of 15
    // rises to 35, one of 30 to 40, and one of 40 gets nothing. The half rounds down, so a
    // quantity of 1 adds none there.
    if (!known)
      AddStock(c.type, t ? 2 * c.quantity : c.quantity);
    else if (held < c.quantity)
      AddStock(c.type, c.quantity);
    else if (held < 2 * c.quantity)
      AddStock(c.type, c.quantity / 2);
  }
}

// The entry's typeIndex must be set before this call, because the texture is looked up for that
// type. When no texture is found the entry keeps the one it has, and a negative aircraft number
// leaves its number alone.
void CampaignAirUnitClass::PaintPilotsAircraft(const PilotClass& pilot, MissionAircraftEntry& e) const {
  if (const KnownAceRecord* known = KnownAce(pilot)) {
    const int set = known->texture[0] && g_CampaignEngine
                        ? g_CampaignEngine->FindAircraftTextureSet(e.typeIndex, known->texture, GetNationId(), 0)
                        : -1;
    if (set >= 0) e.textureSet = static_cast<int16_t>(set);
    // The key holds two digits: aircraft 107 shows 7.
    if (known->aircraftNumber >= 0) e.textureKey[2] = static_cast<int16_t>(known->aircraftNumber % 100);
  }
  e.textureKey[3] = pilot.m_Info.airKills;
}

void CampaignAirUnitClass::ApplyAircraftToMission(AircraftMissionClass* flight) {
  if (!flight || !m_AirDefinition) return;
  // Slots not in service still get a number, following on from the last one in service. With a
  // start number of 40 and only the second slot in service as 47, the entries read 40, 47, 48, 49
  // and so on.
  int next = m_AirDefinition->startNumber >= 0 ? m_AirDefinition->startNumber : 0;
  for (int k = 0; k < MISSION_UNITS; ++k) {
    MissionAircraftEntry& e = flight->m_Aircraft[k];
    const AircraftSlot& s = m_Slots[k];
    if (s.inService) {
      e.typeIndex = s.type;
      e.textureSet = static_cast<int16_t>(s.textureSet);
      e.textureKey[0] = static_cast<int16_t>(nationIdAtDate(s.nation));
      e.textureKey[1] = s.squadron;
      e.textureKey[2] = static_cast<int16_t>(s.number % 100);
      next = s.number + 1;
    } else {
      e.typeIndex = m_Type;
      e.textureSet = static_cast<int16_t>(m_TextureSet);
      e.textureKey[0] = static_cast<int16_t>(nationIdAtDate(GetNationId()));
      e.textureKey[1] = static_cast<int16_t>(m_AirDefinition->squadron);
      e.textureKey[2] = static_cast<int16_t>(next % 100);
      ++next;
    }
  }
  // The player's squadron gets its aircraft but not its aces from here; ApplyPilotsToFlight paints
  // pilots from the roster it is given.
  if (m_Player) return;
  for (int a = 0; a < m_Aces.GetCount(); ++a) {
    PilotClass* ace = GetAce(a);
    const int k = ace->m_FlightPosition;
    if (ace->m_Info.status != PILOT_FIT || k < 0 || k >= MISSION_UNITS) continue;
    MissionAircraftEntry& e = flight->m_Aircraft[k];
    PaintPilotsAircraft(*ace, e);
    // The ace flies the aircraft: the mission shows his name, and his roster keeps him.
    flight->m_Pilots[k] = ace;
  }
}

// Call this after the entries have their aircraft types and textures: it paints over them and
// seats nobody. Pilots without a position in the flight are passed over.
void CampaignAirUnitClass::ApplyPilotsToFlight(AircraftMissionClass* flight, const PilotRosterClass& roster) {
  if (!flight) return;
  for (int n = 0; n < roster.GetCount(); ++n) {
    PilotClass* pilot = nullptr;
    roster.GetAt(n, &pilot);
    const int k = pilot ? pilot->m_FlightPosition : -1;
    if (k < 0 || k >= MISSION_UNITS) continue;
    MissionAircraftEntry& e = flight->m_Aircraft[k];
    PaintPilotsAircraft(*pilot, e);
  }
}

int CampaignAirUnitClass::CountParkableAircraft(float minSpan, float maxSpan) const {
  const AircraftTypeInfo* t = TypeInfo();
  if (!m_Active || !t || m_ServiceFlights[0] >= 0) return 0;
  const float span = 2 * t->halfSpan;
  // Both bounds are excluded: a half span of 6.5 makes 13, which fits neither a range ending at 13
  // nor one starting there.
  if (!(span > minSpan && span < maxSpan)) return 0;
  const AircraftMissionClass* flight = g_CampaignEngine ? g_CampaignEngine->GetAircraftMission(m_Mission) : nullptr;
  // Aircraft out on the squadron's mission are not on the ground: a strength of 10 with a flight
  // of 4 leaves 6.
  return std::max(0, m_Strength - (m_Mission >= 0 && flight ? flight->m_Size : 0));
}

// The flight's common fields are written before it is known whether anything can park. On a return
// of 0 after that its size is 0 and the squadron's parked flight is unchanged.
int CampaignAirUnitClass::FillParkedFlight(AircraftMissionClass* flight, const AirfieldClass* field, int kind, int alert) {
  if (!m_Active || !flight || !field || !m_AirDefinition || !g_CampaignEngine) return 0;
  const TargetAreaClass* area = g_CampaignEngine->World().GetTargetArea(field->m_AreaIndex);
  if (!area) return 0;
  flight->m_AircraftType = m_Type;
  flight->m_Alignment = GetSide();
  flight->m_Nation = static_cast<int16_t>(GetNationId());
  flight->m_HomeArea = flight->m_LandingArea = m_Location;
  flight->m_Size = 0;
  flight->m_TextureSet = static_cast<int16_t>(m_TextureSet);
  flight->m_NationalMarking = static_cast<int16_t>(nationIdAtDate(GetNationId()));
  flight->m_Squadron = static_cast<int16_t>(m_AirDefinition->squadron);
  const AircraftMissionClass* flying = g_CampaignEngine->GetAircraftMission(m_Mission);
  const int flown = m_Mission >= 0 && flying ? flying->m_Size : 0;
  int f = m_Strength - flown;
  if (f <= 0) return 0;
  // Without an alert only half of those on the ground are shown, rounded down: a strength of 13
  // with 4 flying leaves 9 and parks at most 4. A single aircraft left over is not parked.
  if (!alert) f /= 2;
  f = std::min(f, MISSION_UNITS);
  const AirfieldClass::ParkingSpots parking = field->GetParking(kind);
  const int spots = std::min<int>(static_cast<int>(parking.spots.size()), MISSION_UNITS);
  const int chance = alert ? 100 : parking.chance;
  // The aircraft on the ground are the slots after those in the air.
  int slot = std::max(flown, 0), parked = 0;
  for (int n = 0; n < spots && parked < f && slot < CAMPAIGN_SLOTS; ++n) {
    // A spot that fails its chance stays empty and uses up no slot, so the next spot tries the
    // same aircraft. A slot not in service does use up its spot.
    if (!rndPercentChance(chance)) continue;
    const AircraftSlot& s = m_Slots[slot++];
    if (!s.inService) continue;
    const RunwayPointClass& spot = parking.spots[static_cast<size_t>(n)];
    // Entries are filled without gaps from 0, whichever spots were taken, so the count of parked
    // aircraft can serve as the flight's size.
    MissionAircraftEntry& e = flight->m_Aircraft[parked++];
    e.typeIndex = s.type;
    e.typeName[0] = 0;
    e.flags = GetSide() | g_Mission.flags.air;
    e.textureSet = static_cast<int16_t>(s.textureSet);
    e.textureKey[0] = static_cast<int16_t>(nationIdAtDate(s.nation));
    e.textureKey[1] = s.squadron;
    e.textureKey[2] = static_cast<int16_t>(s.number % 100);
    e.textureKey[3] = 0;
    // Parking spots are offsets from the centre of the airfield's target area.
    e.position[0] = area->m_Position.x + spot.x;
    e.position[1] = area->m_Position.y + spot.y;
    e.position[2] = 0;
    e.heading = spot.heading;
    e.forwardSpeed = 0;
    e.groundStart = e.parked = 1;
    // Fuel and ammunition come from the flight, so the caller has to set both percentages before
    // this call.
    e.fuelPercent = flight->m_FuelPercent;
    e.ammoPercent = flight->m_AmmoPercent;
  }
  if (parked == 0) return 0;
  // Recorded only when something stands there; from then on CountParkableAircraft gives 0, which
  // keeps the squadron from being offered for parking twice.
  m_ServiceFlights[0] = flight->m_StatusIndex;
  flight->m_Size = static_cast<int16_t>(parked);
  return 1;
}
