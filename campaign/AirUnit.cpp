/*
 * Keeps one squadron's aircraft, pilots, base and stocks through the campaign's days and turns. A
 * day starts with DailyUpdate, after which GetMissionWeight rates the squadron for a flight and
 * AssignToMission binds it to one through m_Mission. GetUnitResult then only gathers losses,
 * supply bonus, pending type and move target, and EndTurn applies what was gathered.
 * UpdateAircraftSlots must follow EndTurn, because it reads the m_Reequipped flag set there.
 * Strength is a plain count, while m_Slots holds the individual aircraft behind it, and
 * NumberAircraft brings the two together.
 */
#include "AirUnit.h"

#include <algorithm>
#include <cmath>

#include "CampaignEngine.h"
#include "CampaignForce.h"
#include "CampaignGlobals.h"
#include "CarrierUnit.h"
#include "GenerationMath.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Shell.h"
#include "Text.h"
#include "common/PercentChance.h"
#include "LoadoutBuilder.h"
#include "interfaces/aircraft.h"
#include "interfaces/weapons.h"

namespace {

// Gives null for a negative type, a missing type list or a lookup that fills nothing in, so
// callers have to test the result.
AircraftTypeInfo* typeInfo(int type) {
  AircraftTypeInfo* info = nullptr;
  if (type >= 0 && g_Mission.aircraftTypes) g_Mission.aircraftTypes->GetType(type, &info);
  return info;
}

// Runway types, for the damage of a squadron's base.
constexpr int kRunwayTypes = 15;

}  // namespace

// The order matters: TypeInfo needs m_Type, and NumberAircraft copies m_TextureSet into the slots,
// so RefreshTextureSets runs first. A squadron whose type is unknown keeps its pilots and aces but
// gets no aircraft here. With three known aces the next pilot id is 4.
CampaignAirUnitClass::CampaignAirUnitClass(const AirUnitDefinition* d) : CampaignUnitClass(d), m_AirDefinition(d) {
  if (!d) return;
  m_Type = d->type;
  m_Pilots = d->startPilots;
  m_Funds = d->startingFunds;
  m_CarrierBased = d->carrierBased;
  m_CarrierNumber = d->carrierNumber;
  m_NextPilotId = d->knownAceCount + 1;
  CreateKnownAces();
  if (!TypeInfo()) return;
  m_Strength = static_cast<int16_t>(std::min<int>(d->startStrength, CAMPAIGN_SLOTS));
  RefreshTextureSets();
  NumberAircraft(0);
}

const AircraftTypeInfo* CampaignAirUnitClass::TypeInfo() const { return typeInfo(m_Type); }

// A mercenary squadron answers with the type in its first slot, since its slots are filled from
// the flight actually flown and not from m_Type.
int CampaignAirUnitClass::GetType() const { return IsMercenary() ? m_Slots[0].type : m_Type; }

int CampaignAirUnitClass::GetNormalMissionRadius() const {
  const AircraftTypeInfo* t = TypeInfo();
  return t ? t->mission.normalMissionRadius : 0;
}

int CampaignAirUnitClass::GetMaxMissionRadius() const {
  const AircraftTypeInfo* t = TypeInfo();
  return t ? t->mission.maxMissionRadius : 0;
}

// Kind 0 is the flight whose lost members GetUnitResult adds to the losses; kinds 1 and 2 bring
// supply for each member still alive. Other kinds are ignored.
void CampaignAirUnitClass::SetServiceFlight(int kind, int flight) {
  if (kind >= 0 && kind < 3) m_ServiceFlights[kind] = flight;
}

// The value -1 means no flight. GetMissionWeight refuses a squadron whose m_Mission is still set,
// so this has to run before the squadron can be chosen again.
void CampaignAirUnitClass::ResetMission() {
  m_Mission = -1;
  for (int32_t& f : m_ServiceFlights) f = -1;
  for (AceResult& r : m_AceResults) r = AceResult{};
  for (int n = 0; n < m_Aces.GetCount(); ++n) {
    PilotClass* ace = nullptr;
    m_Aces.GetAt(n, &ace);
    if (ace) ace->m_FlightPosition = -1;
  }
}

// ---- numbers and paint -----------------------------------------------------------------------

int CampaignAirUnitClass::IsAceNumber(int number) const {
  // Only the last two digits count, as aircraft are numbered within a hundred: an ace's 107 blocks
  // number 7. A negative number blocks nothing.
  if (!m_AirDefinition) return 0;
  for (int a = 0; a < m_AirDefinition->knownAceCount; ++a)
    if (m_AirDefinition->knownAces[a].aircraftNumber >= 0 && m_AirDefinition->knownAces[a].aircraftNumber % 100 == number)
      return 1;
  return 0;
}

// Slots holding another type keep their own texture set.
void CampaignAirUnitClass::RefreshTextureSets() {
  if (!g_CampaignEngine || !m_AirDefinition) return;
  m_TextureSet = g_CampaignEngine->FindAircraftTextureSet(m_Type, m_Texture, m_AirDefinition->nation, 1);
  for (AircraftSlot& s : m_Slots)
    if (s.type == m_Type) s.textureSet = m_TextureSet;
}

// Fills the first m_Strength slots; with newOnly set, slots already in service are left as they
// are. The number still advances past those slots, so a new aircraft's number depends on its
// place. From start number 98 with an ace on 99, four aircraft get 98, 0, 1 and 2.
void CampaignAirUnitClass::NumberAircraft(int newOnly) {
  CampaignForceClass* force = g_CampaignEngine ? g_CampaignEngine->GetForce(GetForceIndex()) : nullptr;
  if (!force || !m_AirDefinition) return;
  // A negative start number means the squadron draws on its force's running number, which is
  // handed back at the end so that the next squadron continues from there.
  const bool running = m_AirDefinition->startNumber < 0;
  int number = running ? force->GetNumberingRemainder() : m_AirDefinition->startNumber;
  const int count = std::min<int>(m_Strength, CAMPAIGN_SLOTS);
  for (int i = 0; i < count; ++i) {
    number %= 100;
    // A known ace's number is his own: past every one of them, round the hundred if need be.
    for (int tries = 0; tries < 100 && IsAceNumber(number); ++tries) number = (number + 1) % 100;
    AircraftSlot& s = m_Slots[i];
    if (!newOnly || !s.inService) {
      s.inService = 1;
      s.type = m_Type;
      s.textureSet = m_TextureSet;
      s.nation = m_AirDefinition->nation;
      s.squadron = static_cast<int16_t>(m_AirDefinition->squadron);
      s.damage = 0;
      s.number = static_cast<int16_t>(number);
    }
    ++number;
  }
  if (running) force->SplitNumber(number);
}

// ---- weights of the squadron -----------------------------------------------------------------

int CampaignAirUnitClass::GetFighterWeight() const {
  // The weight is the highest chance among the fighter missions, not their sum, so a squadron good
  // at one of them counts as much as one good at all four.
  if (!m_AirDefinition) return 0;
  int w = 0;
  for (int t : {MISSION_SWEEP, MISSION_CAP, MISSION_INTERCEPT, MISSION_ESCORT}) w = std::max<int>(w, m_AirDefinition->missionChances[t]);
  return w;
}

int CampaignAirUnitClass::GetAttackWeight() const {
  if (!m_AirDefinition) return 0;
  int w = 0;
  for (int t : {MISSION_STRIKE, MISSION_CAS, MISSION_SEAD, MISSION_ARMED_RECON, MISSION_ANTI_SHIP})
    w = std::max<int>(w, m_AirDefinition->missionChances[t]);
  return w;
}

int CampaignAirUnitClass::PickMissionType() const {
  if (!m_AirDefinition) return -1;
  WeightedChoiceClass choice;
  for (int t = 0; t < CAMPAIGN_MISSION_TYPES; ++t) choice.Add(t, m_AirDefinition->missionChances[t]);
  return choice.PickRandom();
}

// With withChance set the answer is a fresh roll on each call, so two calls can disagree; without
// it, a chance above zero is enough.
int CampaignAirUnitClass::CanFlyMission(int type, int withChance) const {
  if (!m_Active || !m_AirDefinition || type < 0 || type >= CAMPAIGN_MISSION_TYPES) return 0;
  const int chance = m_AirDefinition->missionChances[type];
  return withChance ? rndPercentChance(chance) : chance > 0;
}

// Returns 0 when the squadron can't take the flight, otherwise a relative weight. The adjustments
// are integer steps whose order counts: reductions first, then the nation's factor, then the limit
// for the player's base, then the bonus for aces.
int CampaignAirUnitClass::GetMissionWeight(const AircraftMissionClass& q, const int* hour,
                                           const std::vector<const AircraftMissionClass*>& flights,
                                           int surprisedDefender) const {
  // 1. A squadron free for the day whose type can fly the mission at all.
  const AircraftTypeInfo* t = TypeInfo();
  JetbodyTypeListClass* types = g_Mission.aircraftTypes;
  if (!m_Active || !t || !types || m_Mission >= 0 || !g_CampaignEngine) return 0;
  const int bit = 1 << q.m_MissionType;
  if (!types->TestTypeFlag(m_Type, bit, 0)) return 0;
  // 2. Within reach: a surprised defender can only scramble.
  const int d = g_CampaignEngine->World().GetTargetAreaDistanceKm(m_Location, q.m_TargetArea);
  // A surprised defender's reach comes from cruise speed instead of mission radius, so a speed of
  // 850 gives 102.
  const int r = surprisedDefender ? cmpCeilToInt(0.12f * t->flightControl.cruiseSpeed) : t->mission.maxMissionRadius;
  if (d >= r) return 0;
  const int n = t->mission.normalMissionRadius;
  // 3. Its chance for the mission.
  int w = q.m_MissionType >= 0 && q.m_MissionType < CAMPAIGN_MISSION_TYPES ? m_AirDefinition->missionChances[q.m_MissionType] : 0;
  // Zero must stay zero and 1 is already the floor, so neither goes through the factors below; the
  // nation's tenfold would otherwise lift a 1 to 10.
  if (w <= 1) return w;
  const bool secondary = !types->TestTypeFlag(m_Type, bit, 1);
  // 4. The player's squadron takes its own nation's flights.
  if (m_Player) {
    // Strength, hour and the day's other flights play no part for the player's squadron. A flight
    // of another nation is still possible, but only with weight 1.
    if (secondary) w /= 2;
    if (d > n) w /= 2;
    return q.m_Nation >= 0 && q.m_Nation != GetNationId() ? 1 : w;
  }
  // 5. Others, by strength, time of day, reach, and who else flies today.
  bool fromHere = false, sameType = false;
  for (const AircraftMissionClass* f : flights) {
    if (!f) continue;
    fromHere = fromHere || f->m_HomeArea == m_Location;
    sameType = sameType || f->m_AircraftType == m_Type;
  }
  // Only aircraft that also have a pilot count. For a flight of 4 with 3 available, a weight of 60
  // becomes 45. A flight of open size is scaled by the share of the maximum strength instead.
  const int a = std::min(GetEffectiveStrength(), m_Pilots);
  if (q.m_Size <= 0) {
    if (GetMaximum() > 0) w = w * a / GetMaximum();
  } else if (a < q.m_Size) {
    w = w * a / q.m_Size;
  }
  if (!types->IsAvailableAt(m_Type, hour)) w /= 4;
  if (w > 1) {
    bool distanceRules = true;
    // A type for which this is a secondary role drops to 1 unless the same type already flies
    // today, and distance then no longer matters.
    if (secondary) {
      if (!sameType) {
        w = 1;
        distanceRules = false;
      } else {
        w /= 2;
      }
    }
    if (distanceRules && w > 1) {
      // The two distance tests add up. With a normal radius of 500, a reach of 800 and a target at
      // 600, a weight of 80 is halved to 40 and then quartered to 10.
      if (d > n) w /= 2;
      if (d > r / 2)
        w /= 4;
      else if (d > r / 4)
        w /= 2;
    }
  }
  if (!sameType && w > 1) w /= 2;
  if (fromHere && w > 1) w /= 2;
  if (q.m_Nation == GetNationId()) w *= 10;
  // Sharing the player's base overrides even the tenfold weight of the own nation; only the
  // doubling for aces can still raise it, to 2.
  if (const CampaignAirUnitClass* player = g_CampaignEngine->GetPlayerUnit(); player && player->m_Location == m_Location)
    w = 1;
  if ((q.m_MissionType == MISSION_SWEEP || q.m_MissionType == MISSION_CAP) && m_Aces.GetCount() > 0) w *= 2;
  // The divisions above may reach 0, but 0 would mean that the squadron can't fly, so a capable
  // one keeps at least 1.
  return std::max(w, 1);
}

void CampaignAirUnitClass::AssignToMission(AircraftMissionClass* p) {
  if (!m_Active || !p || !m_AirDefinition) return;
  // Strength is raised before the flight size is worked out, because the limit below depends on
  // it.
  m_Strength = std::max<int16_t>(m_Strength, 2);
  if (m_Player && !IsMercenary() && m_SupplyLevel == CAMPAIGN_SUPPLY_FULL) m_Strength = m_AirDefinition->maxStrength;
  strCopy(p->m_Name, GetName(), sizeof p->m_Name);
  p->m_AircraftType = m_Type;
  p->m_Alignment = GetSide();
  p->m_Nation = static_cast<int16_t>(GetNationId());
  p->m_HomeArea = p->m_LandingArea = m_Location;
  // The limit is the smallest of the supplied aircraft (at least 2), the strength and the pilots.
  // With a maximum of 24, supply 50, strength 16 and 10 pilots it is 10. A requested size below 1
  // or above the limit becomes the limit.
  const int b = std::min({std::max(GetMaximum() * m_Supply / 100, 2), static_cast<int>(m_Strength), m_Pilots});
  if (p->m_Size < 1 || p->m_Size > b) p->m_Size = static_cast<int16_t>(b);
  p->m_TextureSet = static_cast<int16_t>(m_TextureSet);
  p->m_Squadron = static_cast<int16_t>(m_AirDefinition->squadron);
  p->m_TrainingStandard = static_cast<int16_t>(m_Experience <= 20 ? SKILL_POOR : m_Experience <= 80 ? SKILL_NORMAL : SKILL_EXCELLENT);
  if (m_CarrierBased) p->m_Flags |= FLIGHT_CARRIER_BASED;
  else p->m_Flags &= ~FLIGHT_CARRIER_BASED;
  if (g_CampaignEngine) p->m_NationalMarking = static_cast<int16_t>(g_CampaignEngine->msnGetNationIdAtMissionDate(GetNationId()));
  // Another squadron's fit aces fly its first positions, in the list's order.
  if (!m_Player) {
    // The place moves on only for a fit ace, so the positions have no gaps when some aces are
    // unfit.
    int place = 0;
    for (int n = 0; n < m_Aces.GetCount() && place < MISSION_UNITS; ++n)
      if (PilotClass* ace = GetAce(n); ace->m_Info.status == PILOT_FIT) ace->m_FlightPosition = place++;
  }
  // GetUnitResult uses this index to find the flight's entry in the mission status.
  m_Mission = p->m_StatusIndex;
}

// ---- the day ---------------------------------------------------------------------------------

void CampaignAirUnitClass::BuildWeaponStocks() {
  // Stocks start afresh from the definition, so anything consumed before is forgotten.
  m_Stocks.clear();
  if (!m_AirDefinition) return;
  for (const WeaponStock& s : m_AirDefinition->stocks) {
    if (s.type < 0 || s.quantity <= 0) continue;
    // The weapon's supply variation is the random extra a draw of the stock brings.
    const WeaponTypeRecord* w = LoadoutBuilderClass::WeaponType(s.type);
    const int extra = w ? w->availability.supplyVariation : 0;
    m_Stocks.push_back(WeaponStock{s.type, s.quantity + extra * mathRandomInt(4)});
  }
}

int CampaignAirUnitClass::GetWeaponStock(int type) const {
  for (const WeaponStock& s : m_Stocks)
    if (s.type == type) return s.quantity;
  return 0;
}

// Lowers every entry of the type, and never below zero; asking for more than is left empties the
// stock without an error.
void CampaignAirUnitClass::ConsumeWeapon(int type, int quantity) {
  for (WeaponStock& s : m_Stocks)
    if (s.type == type) s.quantity = std::max(0, s.quantity - quantity);
}

void CampaignAirUnitClass::FindBase() {
  // A base already held is kept, and carrier-based squadrons get theirs from AttachToCarrier.
  if (m_Location >= 0 || m_CarrierBased || !g_CampaignEngine) return;
  const AircraftTypeInfo* t = TypeInfo();
  const int size = t ? t->mission.minBaseSize : 0;
  m_Location = g_CampaignEngine->_PickBaseAirfield(GetSide(), size, -1, 1);
  // Only the player's squadron falls back to the wider search; any other squadron without a base
  // becomes inactive.
  if (m_Location < 0 && m_Player) m_Location = g_CampaignEngine->_PickAnyBaseAirfield(GetSide(), size);
  if (m_Location < 0) m_Active = 0;
}

void CampaignAirUnitClass::DailyUpdate(const DateClass& date) {
  if (!TypeInfo() || !m_AirDefinition) {
    m_Active = 0;
    return;
  }
  // A squadron reserved for the player skips the shared daily step while someone else's, so that
  // step can't activate it.
  if (!m_AirDefinition->playerOnly || m_Player) {
    // The earlier state shows whether the squadron became active today. Building the stocks on
    // every active day would refill what the player has used.
    const int was = m_Active;
    CampaignUnitClass::DailyUpdate(date);
    if (m_Player && m_Active && !was) BuildWeaponStocks();
  }
  if (m_Active) FindBase();
  // The known aces arrive on their dates.
  for (int n = 0; n < m_Aces.GetCount(); ++n) {
    PilotClass* ace = nullptr;
    m_Aces.GetAt(n, &ace);
    const KnownAceRecord* known = ace ? KnownAce(*ace) : nullptr;
    // Only an ace still waiting to arrive is changed, so later days neither add him to the
    // player's roster twice nor heal a wounded one.
    if (!known || ace->m_Info.status != PILOT_NOT_ARRIVED || date < known->startDate) continue;
    ace->m_Info.status = PILOT_FIT;
    if (m_Player && g_CampaignEngine) g_CampaignEngine->_AddSquadronPilot(*ace);
  }
}

int CampaignAirUnitClass::Activate() {
  CampaignUnitClass::Activate();
  if (m_Player) BuildWeaponStocks();
  FindBase();
  return 1;
}

// ---- the turn's result -----------------------------------------------------------------------

void CampaignAirUnitClass::GetUnitResult(const MissionStatusClass* q, int o, int r, int* usage) {
  // The later steps add to these fields, so they must start clean each turn. They are cleared
  // before the test for an active squadron, which leaves an inactive one without old results.
  m_Losses = 0;
  m_SupplyBonus = 0;
  m_Operational = m_Active;
  m_NewAce = 0;
  BeginIntelligence();
  if (!m_Active || !m_AirDefinition || !g_CampaignEngine) return;
  const int maximum = GetMaximum();
  // Gives null for a missing status and for index -1, so flights that were never assigned are
  // simply skipped below.
  auto entry = [&](int n) -> const MissionStatusEntry* {
    return q && q->m_Entries && n >= 0 && n < q->m_EntryCount ? &q->m_Entries[n] : nullptr;
  };

  // 2. Attrition, or the mission's losses; the base's damage limits what it can hold.
  if (!m_Player) {
    if (m_Mission < 0) {
      // A higher r means fewer losses. At r = 100 the chance of any loss is 50 percent with o set
      // and 25 without.
      const int c = 200 - r;
      if (rndPercentChance(o ? c / 2 : c / 4)) {
        const float e = cmpScaleByLength(0.05f * c) * m_Strength / 100.0f;
        // An expected loss below one aircraft becomes the percentage chance of losing exactly one.
        int loss = e < 1 ? rndPercentChance(static_cast<int>(100 * e)) : mathRandomInt(cmpCeilToInt(e)) + 1;
        if (!o) {
          // Without o, attrition stops at the supplied share of the maximum: with a maximum of 24
          // and supply 50 it leaves 12, so a strength of 13 loses at most 1. A squadron already
          // below that gives a negative loss, which is cut to zero further down.
          int keep = mathFloorToInt(maximum * m_Supply / 100.0f);
          if (keep < 5) keep = 4;
          loss = std::min(loss, m_Strength - keep);
        }
        m_Losses = static_cast<int16_t>(std::max(loss, 0));
      }
    } else {
      CampaignUnitClass::ComputeMissionLosses(q, o, r);
    }
    const int damage = g_CampaignEngine->World().GetAverageTargetDamage(m_Location, kRunwayTypes);
    // Base damage counts by half: 40 percent damage leaves a maximum of 20 with room for 16.
    // Losses are raised until the remaining aircraft fit.
    const int room = (100 - damage / 2) * maximum / 100;
    if (m_Strength - m_Losses > room) m_Losses = static_cast<int16_t>(m_Strength - room);
  }

  // 3. The player's own flight, by the supply level he chose.
  if (m_Player && m_SupplyLevel < CAMPAIGN_SUPPLY_FULL && q) {
    if (const MissionStatusEntry* e = entry(m_Mission)) {
      // At normal supply only the first two members count, and only when damaged above 3; at lower
      // levels every member who did not survive counts.
      if (m_SupplyLevel == CAMPAIGN_SUPPLY_NORMAL) {
        for (int i = 0; i < 2 && i < MISSION_UNITS; ++i)
          if (i < e->m_StartMembers && q->m_PlayerMembers[i].m_DamageState > 3) ++m_Losses;
      } else {
        m_Losses = static_cast<int16_t>(m_Losses + std::max(0, e->m_StartMembers - e->m_LiveMembers));
      }
    }
  }

  // 4. The service flights: parked aircraft hit on the ground, supplies brought in.
  if (const MissionStatusEntry* e = entry(m_ServiceFlights[0]))
    m_Losses = static_cast<int16_t>(m_Losses + std::max(0, e->m_StartMembers - e->m_LiveMembers));
  // Four surviving members of one such flight add 20 to the supply bonus, which EndTurn applies
  // with a cap of 100.
  for (int k : {1, 2})
    if (const MissionStatusEntry* e = entry(m_ServiceFlights[k])) m_SupplyBonus += 5 * e->m_LiveMembers;

  // 5. Seen in the air.
  if (m_Intelligence < 100)
    if (const MissionStatusEntry* e = entry(m_Mission)) RaiseIntelligence(mathRandomInt(e->m_StartMembers) + 5, 0);

  // 6. A new type, by date or chance.
  if (CheckDestroyed() && m_PendingType < 0 && !m_Reequipped) ConsiderUpgrade(o, r);
  // 7. A new base.
  ConsiderRebase(usage);
  // 8. What the aces did.
  ProcessMissionEvents(q);
}

// Normally only chooses m_PendingType; the change itself waits for the turn's end. A fixed
// schedule takes the latest entry whose date has come, while the other choices depend on service
// dates, need and chance.
void CampaignAirUnitClass::ConsiderUpgrade(int frontActive, int rating) {
  const AirUnitDefinition* d = m_AirDefinition;
  DateClass today;
  if (g_CampaignEngine) g_CampaignEngine->GetCampaignDate(&today);
  if (d->upgradeChoice == CHOICE_FIXED) {
    int latest = -1;
    for (int u = m_LastUpgrade + 1; u < d->upgradeCount; ++u)
      if (d->upgrades[u].date <= today) latest = u;
    // m_LastUpgrade is not moved here, because UpdateAircraftSlots still needs the same entry for
    // its texture.
    if (latest >= 0 && d->upgrades[latest].type >= 0 && d->upgrades[latest].type != m_Type) m_PendingType = d->upgrades[latest].type;
    return;
  }
  if (d->upgradeChoice == CHOICE_NEVER || frontActive || !g_CampaignEngine) return;
  const AircraftTypeInfo* current = TypeInfo();
  if (!current) return;
  const NationClass* nation = g_CampaignEngine->Nations().GetNation(GetNationId());
  auto own = [&](const AircraftTypeInfo* t) { return nation && strEqual(t->mission.nationName, nation->m_Name.c_str(), 0); };
  const int h = GetMaximum() / 2;
  // The nation that owns the type flies it until its service end, others until its export end.
  const bool outOfService = own(current) ? today > current->mission.serviceEnd : today > current->mission.exportEnd;
  if (!outOfService) {
    // A squadron at or below half its maximum always wants a new type, others by a roll on half
    // their experience. Supply and rating must then pass rolls too; a rating of 75 gives 50
    // percent. A type out of service skips all of this.
    const bool wanted = rndPercentChance(m_Experience / 2) || m_Strength - h <= 0;
    if (!wanted || !rndPercentChance(m_Supply) || !rndPercentChance(rating - 25)) return;
  }
  int candidate = -1;
  if (d->upgradeChoice == CHOICE_PRIMARY) {
    candidate = g_CampaignEngine->Generator().SelectAircraftType(current->mission.aircraftRole, current->mission.combatRating + 1,
                                                     current->mission.serviceStart.m_Year, today.m_Year, 1, GetNationId());
  } else if (const CampaignForceClass* force = g_CampaignEngine->GetForce(GetForceIndex())) {
    candidate = force->GetAircraftType(current->mission.aircraftRole);
  }
  const AircraftTypeInfo* next = typeInfo(candidate);
  if (!next || candidate == m_Type || (m_CarrierBased && !next->mission.carrierBased)) return;
  // A type past its service dates is replaced at once, without a pending type or a score.
  if (outOfService) {
    m_Type = candidate;
    return;
  }
  const int a = own(next) ? next->mission.availability : next->mission.exportAvailability;
  const int years = next->mission.serviceStart.m_Year - current->mission.serviceStart.m_Year;
  const int value = next->mission.combatRating - current->mission.combatRating;
  // Above half strength the new type must be both newer and better. With availability 5, 4 years
  // newer, experience 50 and a rating 10 higher, the score is (20 + 4 - 18) * 5 + 50 + 10 = 90. At
  // half strength or less, age and rating only shift the score.
  int score = 0;
  if (m_Strength - h > 0) {
    if (years > 0 && value > 0) score = (4 * a + years - 18) * 5 + m_Experience + value;
  } else {
    score = (years > 0 ? years * 5 : 0) + m_Experience + next->mission.combatRating + 20 * a -
            current->mission.combatRating - 60;
  }
  if (rndPercentChance(score)) m_PendingType = candidate;
}

// Picks a new base but only records it in m_MoveTarget; m_Location stays unchanged here. A move
// already under way is not reconsidered.
void CampaignAirUnitClass::ConsiderRebase(int* usage) {
  if (m_MoveTarget >= 0 || m_CarrierBased || !g_CampaignEngine || !m_AirDefinition) return;
  CampaignEngineClass& engine = *g_CampaignEngine;
  const AirUnitDefinition* d = m_AirDefinition;
  const AircraftTypeInfo* t = TypeInfo();
  const int size = t ? t->mission.minBaseSize : 0;
  const int side = GetSide();
  const int maximum = GetMaximum();
  const int from = m_Location;
  int to = -1;
  if (engine.CompareSideAtStart(from, side) == 1) {
    DateClass today;
    engine.GetCampaignDate(&today);
    int latest = -1;
    for (int n = m_LastRebase + 1; n < d->rebaseCount; ++n)
      if (d->rebases[n].date <= today) latest = n;
    const int area = latest >= 0 ? d->rebases[latest].area : -1;
    if (area >= 0 && area != from && engine.CompareSideAtStart(area, side) == 1) {
      to = area;
      // The schedule advances only when its move is taken, so an entry whose area can't be used
      // now is tried again on later turns.
      m_LastRebase = latest;
    } else if (rndPercentChance(d->baseMoveChance)) {
      const bool willing = rndPercentChance(m_Morale) != 0;
      const bool supplied = rndPercentChance(m_Supply) != 0;
      const int left = m_Strength - m_Losses;
      if (willing && supplied && left > maximum / 2) {
        // Forward, when the front is farther than a quarter of the type's normal radius.
        const int front = engine.World().GetFrontLineDistance(from);
        const int quarter = GetNormalMissionRadius() / 4;
        // With a normal radius of 800 the quarter is 200: a front at 300 gives a 50 percent chance
        // to move, one at 400 or more makes it certain.
        if (quarter > 0 && front > quarter && rndPercentChance((front - quarter) * 100 / quarter)) {
          to = engine._PickBaseAirfield(side, size, from, 0);
          m_PendingType = -1;
        }
      } else if (!willing && (left < maximum / 4 || m_Pilots < maximum / 4)) {
        to = engine._PickBaseAirfield(side, size, from, 1);
      }
    }
  } else {
    // The base no longer counts as the squadron's own side, so it must leave whatever its morale
    // or supply, and without a new base it stops being operational.
    m_PendingType = -1;
    to = engine._PickBaseAirfield(side, size, from, 1);
    if (to < 0 && m_Player) to = engine._PickAnyBaseAirfield(side, size);
    if (to < 0) m_Operational = 0;
  }
  if (to < 0 || to == from) return;
  m_MoveTarget = to;
  const int count = engine.Targets().GetAirfieldCount();
  const int a = engine.Targets().FindAirfieldIndex(from), b = engine.Targets().FindAirfieldIndex(to);
  // The usage table is updated at once, so whoever reads it next already sees this move.
  if (usage && a >= 0 && a < count) --usage[a];
  if (usage && b >= 0 && b < count) ++usage[b];
}

// ---- the turn's end --------------------------------------------------------------------------

void CampaignAirUnitClass::EndTurn(int* pool, int percentage, int forceSupply, int forceMorale, int allowRefill) {
  // Cleared before the test for an active squadron, so an inactive one doesn't carry last turn's
  // flags into UpdateAircraftSlots.
  m_Reequipped = 0;
  m_NewAircraft = 0;
  if (!m_Active || !m_AirDefinition) return;
  const int before = m_Strength;
  // The player's new type is applied before the shared turn end, and the pending type is cleared
  // so that step doesn't find it again.
  if (m_Player && m_PendingType >= 0) {
    m_Type = m_PendingType;
    m_PendingType = -1;
    if (!IsMercenary()) {
      // Below full supply only the supplied share of the gap is filled: a maximum of 24, strength
      // 14 and supply 50 give 5 more, so 19. The old losses are dropped with the old aircraft, and
      // the pool pays for the whole new strength.
      int h = GetMaximum() - m_Strength;
      if (m_SupplyLevel != CAMPAIGN_SUPPLY_FULL) h = h * m_Supply / 100;
      m_Strength = static_cast<int16_t>(std::min(m_Strength + h, CAMPAIGN_SLOTS));
      m_Losses = 0;
      if (pool) *pool = std::max(0, *pool - m_Strength);
    }
    m_Reequipped = 1;
  }
  if (m_Player && IsMercenary()) allowRefill = 0;
  // Saved so that a change of type made above is still known after the shared step, whatever that
  // step does to the flag.
  const int reequipped = m_Reequipped;
  CampaignUnitClass::EndTurn(pool, percentage, forceSupply, forceMorale, allowRefill);
  m_Reequipped = static_cast<int16_t>(m_Reequipped || reequipped);
  m_Supply = static_cast<int16_t>(std::min(100, m_Supply + m_SupplyBonus));
  // A new type renumbers every slot, while mere growth fills only the empty ones and leaves
  // existing aircraft their numbers.
  if (m_Reequipped) {
    if (!(m_Player && IsMercenary())) {
      RefreshTextureSets();
      NumberAircraft(0);
    }
    m_NewAircraft = m_Strength;
  } else if (m_Strength > before) {
    NumberAircraft(1);
    m_NewAircraft = m_Strength - before;
  }
  CommitIntelligence();
  if (!m_Player && m_NewAce) {
    CreateRandomAce();
    if (m_Intelligence < 40)
      RaiseIntelligence(20, 1);
    else if (m_Intelligence < 80)
      RaiseIntelligence(10, 1);
    // The first commit has already run, so the rise brought by the new ace needs its own.
    CommitIntelligence();
  }
  m_NewAce = 0;
  ApplyAceResults();
}

void CampaignAirUnitClass::UpdateAircraftSlots(const AircraftMissionClass* flight, const int* damage, int positions) {
  // After a change of type EndTurn has already filled the slots with new aircraft, and the old
  // flight's damage must not be written onto them. A mercenary player's slots were not refilled,
  // so they are still handled.
  if (!m_AirDefinition || (m_Reequipped && !(m_Player && IsMercenary()))) return;
  std::vector<AircraftSlot> damaged;
  if (flight) {
    for (int i = 0; i < positions && i < CAMPAIGN_SLOTS && i < flight->m_Size; ++i) {
      const MissionAircraftEntry& a = flight->m_Aircraft[i];
      AircraftSlot& s = m_Slots[i];
      s.type = flight->m_AircraftType;
      s.textureSet = flight->m_TextureSet;
      s.nation = flight->m_Nation;
      s.squadron = flight->m_Squadron;
      s.number = a.textureKey[2];  // national marking, squadron, number, kills
      const int level = damage ? damage[i] : 0;
      const bool kept = m_SupplyLevel == CAMPAIGN_SUPPLY_FULL || (m_SupplyLevel == CAMPAIGN_SUPPLY_NORMAL && i < 2);
      // Damage above 3 removes the aircraft unless the supply level protects its position.
      if (level > 3 && !kept) s.inService = 0;
      if (level > 1 && s.inService) {
        s.damage = static_cast<int16_t>(level);
        // The copy is taken before the slot is cleared, so it still counts as in service when it
        // is put back behind the others.
        damaged.push_back(s);
        s.inService = 0;
      }
    }
  }
  // In service first, in order, the damaged ones after them.
  std::vector<AircraftSlot> packed;
  // With B damaged at level 2 and C lost at level 4, slots A, B, C, D become A, D, B, and the rest
  // are blanked.
  for (const AircraftSlot& s : m_Slots)
    if (s.inService) packed.push_back(s);
  packed.insert(packed.end(), damaged.begin(), damaged.end());
  for (int i = 0; i < CAMPAIGN_SLOTS; ++i) m_Slots[i] = i < static_cast<int>(packed.size()) ? packed[i] : AircraftSlot{};
  if (m_Player && IsMercenary()) {
    // A mercenary player's strength is whatever is left in the slots, so it must be counted after
    // packing and before numbering.
    int leading = 0;
    while (leading < CAMPAIGN_SLOTS && m_Slots[leading].inService) ++leading;
    m_Strength = static_cast<int16_t>(leading);
  }
  NumberAircraft(1);
  if (m_AirDefinition->upgradeChoice != CHOICE_FIXED) return;
  DateClass today;
  if (g_CampaignEngine) g_CampaignEngine->GetCampaignDate(&today);
  int latest = -1;
  for (int u = m_LastUpgrade + 1; u < m_AirDefinition->upgradeCount; ++u)
    if (m_AirDefinition->upgrades[u].date <= today) latest = u;
  if (latest < 0) return;
  const char* texture = m_AirDefinition->upgrades[latest].texture;
  // An entry without a texture, or with the one already in use, changes no paint but is still
  // marked as done below.
  if (texture[0] && !strEqual(texture, m_Texture, 0)) {
    strCopy(m_Texture, texture, sizeof m_Texture);
    if (!IsMercenary()) RefreshTextureSets();
  }
  m_LastUpgrade = latest;
}

// Adds to m_Losses, so it belongs after GetUnitResult, which clears them, and before EndTurn. The
// player's squadron is exempt.
void CampaignAirUnitClass::ApplyAirRaid(int chance) {
  if (m_Player) return;
  if (rndPercentChance(chance)) {
    // On a heavy hit, experience decides between a limited loss of at least 2 and the loss of the
    // whole squadron. At experience 50 the random part is drawn from 10.
    if (rndPercentChance(m_Experience))
      m_Losses = static_cast<int16_t>(m_Losses + mathRandomInt((100 - m_Experience) / 5) + 2);
    else
      m_Losses = m_Strength;
    if (m_Losses >= m_Strength) {
      m_Losses = m_Strength;
      m_Operational = 0;
      m_Destroyed = 1;
    }
    return;
  }
  // A lighter raid works on what is left after earlier losses, halved by a successful experience
  // roll. With 12 left the draw is from 8, and with fewer than 5 nothing more is lost.
  int n = m_Strength - m_Losses;
  if (rndPercentChance(m_Experience)) n /= 2;
  if (n >= 5) m_Losses = static_cast<int16_t>(m_Losses + mathRandomInt(n - 4));
}

// The location is copied at the time of the call and does not follow the carrier by itself. A null
// carrier only detaches, leaving number and location as they were.
void CampaignAirUnitClass::AttachToCarrier(CampaignCarrierUnitClass* carrier) {
  m_Carrier = carrier;
  if (!carrier) return;
  m_CarrierNumber = carrier->GetCarrierNumber();
  m_Location = carrier->m_Location;
}
