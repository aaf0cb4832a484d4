/*
 * Carries one side's campaign state from turn to turn: morale and supply as percentages, the
 * initiative, the ground offensive, and the units in its three lists. A mission's outcome enters
 * through GetForceResult, which stores the supply and morale changes and passes the result to the
 * units; EndTurn later applies those changes, settles the initiative and replacements, and ends
 * the units' turns. An offensive runs through CheckGroundOffensive, which clears the chosen units,
 * then ChooseOffensiveUnits, which fills them again; EndTurn drops a ground offensive whose first
 * slot is still -1. Many decisions are random draws, so asking twice can give two answers.
 */
#include "CampaignForce.h"

#include <algorithm>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignGlobals.h"
#include "CarrierUnit.h"
#include "GenerationMath.h"
#include "GroundUnit.h"
#include "MissionGlobals.h"
#include "Shell.h"
#include "StrategicNode.h"
#include "common/PercentChance.h"
#include "interfaces/aircraft.h"

namespace {

// Holds a percentage within 0 to 100: -5 becomes 0 and 130 becomes 100.
int clampPercent(int v) { return v < 1 ? 0 : v > 99 ? 100 : v; }

// A date plus a count of days; the count from the file may be anything.
DateClass plusDays(const DateClass& d, int days) {
  DateClass out;
  // A negative count becomes 0, which makes the replacement due at once; the upper bound keeps a
  // huge count from running the date far out of range.
  d.AddDaysTo(out, std::clamp(days, 0, 36500));
  return out;
}

}  // namespace

CampaignForceClass::CampaignForceClass(ForceDefinition* d) : m_Definition(d) {
  // Without a definition the force keeps the member defaults, so morale, supply and air defence
  // stay 0 and the getters return their fallbacks.
  if (!d) return;
  m_Morale = d->morale;
  m_Supply = d->supply;
  m_AirDefenseLevel = d->startAirDefenseLevel;
}

// Defined here because destroying the unique_ptr lists needs the complete unit types, which the
// header only declares.
CampaignForceClass::~CampaignForceClass() {
  // The ground units leave their nodes first; the carriers list squadrons they do not own.
  m_GroundUnits.clear();
  m_CarrierUnits.clear();
  // The squadrons go last, as the carriers hold plain pointers to them. The implicit member order
  // would destroy the carriers first and the squadrons after the ground units.
  m_AirUnits.clear();
}

void CampaignForceClass::InitAircraftTypes(const DateClass& date) {
  // All three replacement clocks start at the same date, so the first delivery of each kind comes
  // one full interval later.
  m_LastAircraftReplacement = m_LastGroundReplacement = m_LastWeaponResupply = date;
  for (int role = 0; role < CAMPAIGN_ROLES; ++role)
    m_RoleTypes[role] = g_CampaignEngine ? g_CampaignEngine->Generator().SelectAircraftType(role, 0, 0, date.m_Year, 0, GetNationId()) : -1;
}

// Shared body of the three Add methods. The definition is changed before the unit is built from
// it, so the unit's constructor already sees the force's side and nation. The returned pointer
// survives later additions, because the list may move its unique_ptrs but not the units they point
// to.
template <class Unit, class Definition>
Unit* CampaignForceClass::AddUnit(std::vector<std::unique_ptr<Unit>>& list, Definition* d) {
  if (!d || !m_Definition) return nullptr;
  d->side = GetSide();
  // Only a negative nation is replaced, so a unit of an allied nation keeps its own, while the
  // side is overwritten in any case.
  if (d->nation < 0) d->nation = static_cast<int16_t>(GetNationId());
  list.push_back(std::make_unique<Unit>(d));
  return list.back().get();
}

CampaignAirUnitClass* CampaignForceClass::AddAirUnit(AirUnitDefinition* d) { return AddUnit(m_AirUnits, d); }
CampaignGroundUnitClass* CampaignForceClass::AddGroundUnit(GroundUnitDefinition* d) { return AddUnit(m_GroundUnits, d); }
CampaignCarrierUnitClass* CampaignForceClass::AddCarrierUnit(CarrierUnitDefinition* d) { return AddUnit(m_CarrierUnits, d); }

// Any int is accepted, so a stored -1 for "no unit" can be passed straight in and gives null. The
// ground and carrier versions work alike.
CampaignAirUnitClass* CampaignForceClass::GetAirUnit(int i) const {
  return i >= 0 && i < GetAirUnitCount() ? m_AirUnits[static_cast<size_t>(i)].get() : nullptr;
}

CampaignGroundUnitClass* CampaignForceClass::GetGroundUnit(int i) const {
  return i >= 0 && i < GetGroundUnitCount() ? m_GroundUnits[static_cast<size_t>(i)].get() : nullptr;
}

CampaignCarrierUnitClass* CampaignForceClass::GetCarrierUnit(int i) const {
  return i >= 0 && i < GetCarrierUnitCount() ? m_CarrierUnits[static_cast<size_t>(i)].get() : nullptr;
}

CampaignGroundUnitClass* CampaignForceClass::FindGroundUnitAt(int area) const {
  for (const auto& u : m_GroundUnits)
    if (u->m_Active && !u->m_Gone && u->m_Location == area) return u.get();
  return nullptr;
}

// Returns the first match in list order and, unlike the ground lookups, does not look at m_Active
// or m_Gone.
CampaignAirUnitClass* CampaignForceClass::FindAirUnitByMission(int mission) const {
  for (const auto& u : m_AirUnits)
    if (u->m_Mission == mission) return u.get();
  return nullptr;
}

CampaignGroundUnitClass* CampaignForceClass::FindStrongestAttacker(int area) const {
  CampaignGroundUnitClass* best = nullptr;
  // Starting at 0 with a strict comparison means a unit without effective strength is not
  // returned, and of two equal units the earlier one wins.
  int strongest = 0;
  for (const auto& u : m_GroundUnits) {
    if (!u->m_Active || u->m_Gone || u->m_AttackTarget != area) continue;
    if (u->GetEffectiveStrength() > strongest) {
      strongest = u->GetEffectiveStrength();
      best = u.get();
    }
  }
  return best;
}

int CampaignForceClass::IsAreaFreeOfMoves(int area) const {
  for (const auto& u : m_GroundUnits)
    if (u->m_Active && !u->m_Gone && u->m_MoveTarget == area) return 0;
  return 1;
}

int CampaignForceClass::SplitNumber(int n) {
  // The double modulo keeps the remainder within 0 to 99 for negative input too: 250 stores 50 and
  // returns 2, while -30 stores 70 and returns 0.
  m_NumberingRemainder = ((n % 100) + 100) % 100;
  return n / 100;
}

// ---- initiative and offensive ----------------------------------------------------------------

const AirOffensivePhase* CampaignForceClass::Phase(int n) const {
  return m_Definition ? m_Definition->phases.GetAt(n) : nullptr;
}

int CampaignForceClass::CheckInitiative() const { return m_Definition && m_Supply >= m_Definition->supplyForOffensive; }

// Draws anew on each call, with morale as the percentage; keep the result in a variable when one
// decision needs it twice.
int CampaignForceClass::MoraleCheck() const { return rndPercentChance(m_Morale); }

int CampaignForceClass::SupplyCheck() const { return rndPercentChance(m_Supply); }

int CampaignForceClass::IsInterdictionPhase() const { return m_Definition && m_Phase >= m_Definition->startInterdiction; }

int CampaignForceClass::CheckGroundOffensive() {
  // The slots are cleared before any test, even when an offensive is already running, so
  // ChooseOffensiveUnits has to follow or EndTurn finds no leading unit and ends the offensive.
  for (int32_t& u : m_OffensiveUnits) u = -1;
  if (!m_Definition || !m_Definition->groundOffensiveAllowed) {
    m_GroundOffensive = OFFENSIVE_NONE;
    return 0;
  }
  // A running offensive goes on without a new look at the initiative or the phase; EndTurn is
  // where it stops.
  if (m_GroundOffensive != OFFENSIVE_NONE) return 1;
  if (m_HasInitiative && m_Phase >= m_Definition->startGroundOffensive) {
    m_GroundOffensive = OFFENSIVE_GROUND;
    return 1;
  }
  return 0;
}

int CampaignForceClass::TryCounterOffensive() {
  // Calls before the start phase return here and do not count as tries.
  if (!m_Definition || !m_Definition->groundOffensiveAllowed || m_Phase < m_Definition->startGroundOffensive) return 0;
  // The first try never succeeds; each one after it has a quarter more chance.
  ++m_CounterWait;
  // The wait gives 0, 25, 50, 75 and 100 percent on tries one to five, so from the fifth on only
  // morale decides. Morale is drawn only after the first draw succeeds, and a failure of either
  // keeps the count.
  if (!rndPercentChance(m_CounterWait * 25 - 25) || !MoraleCheck()) return 0;
  m_CounterWait = 0;
  m_HasInitiative = 1;
  m_GroundOffensive = OFFENSIVE_COUNTER;
  return 1;
}

int CampaignForceClass::AdvancePhase() {
  // The last phase is never left: with three phases m_Phase stops at 2 and the call returns 0.
  if (!m_Definition || m_Phase + 1 >= m_Definition->phases.GetCount()) return 0;
  ++m_Phase;
  return 1;
}

uint32_t CampaignForceClass::GetPhaseTargets(int which, int withNext) const {
  // A missing phase adds no bits, which lets the last phase be asked for together with its
  // successor.
  auto of = [&](const AirOffensivePhase* p) { return p ? (which == 0 ? p->primary : p->secondary) : 0u; };
  return of(Phase(m_Phase)) | (withNext ? of(Phase(m_Phase + 1)) : 0u);
}

uint32_t CampaignForceClass::GetAirOffensiveTargets(int currentOnly) const {
  uint32_t mask = 0;
  // Without currentOnly the masks of all phases so far are joined: in phase 2 those of phases 0, 1
  // and 2.
  for (int p = currentOnly ? m_Phase : 0; p <= m_Phase; ++p)
    if (const AirOffensivePhase* phase = Phase(p)) mask |= phase->primary | phase->secondary;
  return mask;
}

int CampaignForceClass::GetFocusArea() const {
  const AirOffensivePhase* p = Phase(m_Phase);
  return p ? p->focusArea : -1;
}

// Draws up to three attackers by weight. ChooseAttackTarget gives each active front-line unit a
// signed weight: positive ones are the first choice for the lead, negative ones stand in at their
// absolute value when there are no positive ones or in a counter-offensive. The result is read
// from the leader's m_AttackTarget, so the weights must be computed before the draw.
int CampaignForceClass::ChooseOffensiveUnits() {
  const int count = GetGroundUnitCount();
  int far = 0;
  // The greatest node distance along the front; less 3 it is passed to each unit as the measure
  // for its choice of target.
  for (const auto& u : m_GroundUnits)
    if (u->m_Active && u->IsOnFrontLine()) far = std::max(far, u->GetNodeDistance());
  std::vector<int> w(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    CampaignGroundUnitClass* u = GetGroundUnit(i);
    if (u->m_Active && u->IsOnFrontLine()) w[i] = u->ChooseAttackTarget(far - 3);
  }
  WeightedChoiceClass choice;
  for (int i = 0; i < count; ++i)
    if (w[i] > 0) choice.Add(i, w[i]);
  if (choice.GetTotal() <= 0 || m_GroundOffensive == OFFENSIVE_COUNTER)
    for (int i = 0; i < count; ++i)
      if (w[i] < 0) choice.Add(i, -w[i]);
  m_OffensiveUnits[0] = choice.PickRandom();
  CampaignGroundUnitClass* primary = GetGroundUnit(m_OffensiveUnits[0]);
  // A counter-offensive is led by one unit alone, so the targets the others picked up while being
  // weighed are taken back.
  if (m_GroundOffensive == OFFENSIVE_COUNTER) {
    for (int i = 0; i < count; ++i)
      if (i != m_OffensiveUnits[0]) GetGroundUnit(i)->m_AttackTarget = -1;
    return primary ? primary->m_AttackTarget : -1;
  }
  WeightedChoiceClass others;
  for (int i = 0; i < count; ++i) {
    if (i == m_OffensiveUnits[0]) continue;
    // Units with negative weight may join at any supply, those with positive weight only from 50
    // up.
    if (w[i] < 0) others.Add(i, -w[i]);
    if (w[i] > 0 && m_Supply >= 50) others.Add(i, w[i]);
  }
  if (others.GetTotal() > 0) {
    const int second = others.PickRandom();
    // Half the weight plus the supply above 50: weight 60 at supply 70 gives 30 + 20 = 50 percent.
    if (second >= 0 && rndPercentChance(others.GetWeight(second) / 2 + m_Supply - 50)) {
      m_OffensiveUnits[1] = second;
      others.Remove(second);
    }
    // The third draw does not depend on the second having succeeded. A unit that failed there is
    // still in the list, so slot 2 can be filled while slot 1 stays -1. Weight 60 at supply 80
    // gives 20 + 13 = 33 percent.
    if (m_Supply > 66 && others.GetTotal() > 0) {
      const int third = others.PickRandom();
      if (third >= 0 && rndPercentChance(others.GetWeight(third) / 3 + m_Supply - 67)) m_OffensiveUnits[2] = third;
    }
  }
  return primary ? primary->m_AttackTarget : -1;
}

void CampaignForceClass::CheckUnitPosition(StrategicNodeClass* node, int sameSideOnly) {
  if (!node) return;
  if (FindGroundUnitAt(node->GetArea())) {
    shellPrintf("...unit %d is already this area!", node->GetArea());
    return;
  }
  WeightedChoiceClass choice;
  for (int i = 0; i < GetGroundUnitCount(); ++i) {
    CampaignGroundUnitClass* u = GetGroundUnit(i);
    StrategicNodeClass* from = u->GetNode();
    // Units already on a front-line node are passed over, so filling one gap does not open another
    // in the front.
    if (!u->m_Active || u->m_Gone || !from || from->IsFrontLineNode()) continue;
    const int hops = from->HopsTo(node, sameSideOnly);
    // Negative means no usable path; beyond one hop the unit is too far away to step in.
    if (hops < 0 || hops > 1) continue;
    // Strength, experience and morale multiply, so a weakness in one lowers the whole weight: 80
    // strength, 50 experience and 50 morale give 200000 / 10000 = 20.
    choice.Add(i, u->GetEffectiveStrength() * u->m_Experience * u->m_Morale / 10000);
  }
  const int drawn = choice.PickRandom();
  if (drawn < 0) return;
  shellPrintf("...moving unit %d...", drawn);
  GetGroundUnit(drawn)->MoveToNode(node, sameSideOnly);
}

void CampaignForceClass::MoveUpToArea(int area) {
  // Each step gives one unit a move target, so the chain ends within the force's units.
  for (int step = 0; step < GetGroundUnitCount() && area >= 0; ++step) {
    CampaignGroundUnitClass* best = nullptr;
    for (const auto& u : m_GroundUnits) {
      // Units that already attack or move keep their orders; taking one of them would undo an
      // earlier decision of the turn.
      if (!u->m_Active || u->m_AttackTarget >= 0 || u->m_MoveTarget >= 0 || !u->CanMoveUpTo(area)) continue;
      if (!best || u->GetEffectiveStrength() > best->GetEffectiveStrength()) best = u.get();
    }
    if (!best) return;
    best->SetMoveTarget(area);
    // The place the unit leaves becomes the next gap: when a unit in area 8 moves up to area 5,
    // the next step looks for one to follow into area 8.
    area = best->m_Location;
  }
}

void CampaignForceClass::ClearAttackTargets() {
  for (const auto& u : m_GroundUnits) u->m_AttackTarget = u->m_AttackConnection = -1;
}

// ---- the turn's steps --------------------------------------------------------------------------

void CampaignForceClass::ResetForMission() {
  for (const auto& u : m_AirUnits) u->ResetMission();
  for (const auto& u : m_GroundUnits) u->m_Mission = -1;
  for (const auto& u : m_CarrierUnits) u->m_Mission = -1;
}

// Links both ways: the carrier lists the squadron and the squadron is attached to the carrier. The
// first active carrier with the squadron's number takes it, and a squadron without a match is left
// as it was.
void CampaignForceClass::AttachCarrierSquadrons() {
  for (const auto& squadron : m_AirUnits) {
    if (!squadron->m_Active || !squadron->m_CarrierBased) continue;
    for (const auto& carrier : m_CarrierUnits) {
      if (!carrier->m_Active || carrier->GetCarrierNumber() != squadron->m_CarrierNumber) continue;
      carrier->AddSquadron(squadron.get());
      squadron->AttachToCarrier(carrier.get());
      break;
    }
  }
}

void CampaignForceClass::DailyUpdate(const DateClass& date) {
  for (const auto& u : m_AirUnits) u->DailyUpdate(date);
  for (const auto& u : m_GroundUnits) {
    // Retirement is checked first, so the daily update works on the unit's state after that check.
    u->CheckRetirement(date);
    u->DailyUpdate(date);
  }
  for (const auto& u : m_CarrierUnits) u->DailyUpdate(date);
}

// Adds to the counts already there, so the caller must zero the array first. Squadrons whose
// location is no airfield, or whose index lies beyond size, are left out.
void CampaignForceClass::CountAirUnitsPerAirfield(int* counts, int size) const {
  if (!counts || !g_CampaignEngine) return;
  for (const auto& u : m_AirUnits) {
    if (!u->m_Active || u->m_Gone) continue;
    const int field = g_CampaignEngine->Targets().FindAirfieldIndex(u->m_Location);
    if (field >= 0 && field < size) ++counts[field];
  }
}

void CampaignForceClass::RaiseIntelligenceAt(int area, int amount) {
  if (!g_CampaignEngine) return;
  for (const auto& u : m_GroundUnits)
    if (u->m_Active && !u->m_Gone && (u->m_Location == area || u->m_MoveTarget == area)) u->RaiseIntelligence(amount, 1);
  // Maps an airfield's area to the area it belongs to, -1 for areas without an airfield, so that
  // intelligence on the parent area also covers squadrons based at or moving to its airfields.
  auto parent = [&](int a) {
    const AirfieldClass* field = g_CampaignEngine->World().GetTargetArea(a) ? g_CampaignEngine->World().GetTargetArea(a)->m_Airfield : nullptr;
    return field ? field->m_ParentArea : -1;
  };
  for (const auto& u : m_AirUnits) {
    if (!u->m_Active || u->m_Gone) continue;
    if (u->m_Location == area || u->m_MoveTarget == area || parent(u->m_Location) == area || parent(u->m_MoveTarget) == area)
      u->RaiseIntelligence(amount, 1);
  }
}

void CampaignForceClass::ApplyAirRaidLosses(int area, int amount) {
  if (amount < 1) return;
  WeightedChoiceClass choice;
  int n = 0;
  for (int i = 0; i < GetAirUnitCount(); ++i) {
    CampaignAirUnitClass* u = GetAirUnit(i);
    // The player's own squadron is exempt, and squadrons on their way to the area are hit as well
    // as those standing there.
    if (!u->m_Active || u->m_Gone || u->IsPlayer() || (u->m_Location != area && u->m_MoveTarget != area)) continue;
    choice.Add(i, u->m_Strength);
    // Counts just the squadrons that have weight in the draw, so k == n marks the last one that
    // can be drawn.
    if (u->m_Strength > 0) ++n;
  }
  // The first squadron drawn takes the heaviest blow, each after it 10 less, the last none.
  for (int k = 1; k <= n; ++k) {
    const int drawn = choice.PickRandom();
    if (drawn < 0) return;
    // Removed before the next draw so that no squadron is hit twice. With amount 30 and three
    // squadrons the blows are 20, 10 and 0; a lone squadron gets 0.
    choice.Remove(drawn);
    GetAirUnit(drawn)->ApplyAirRaid(k == n ? 0 : amount - 10 * k);
  }
}

void CampaignForceClass::GetForceResult(const MissionStatusClass* result, int frontActive, int rating, int* usage) {
  if (!m_Definition) return;
  shellPrintf("...GetForceResult (NationID %d)", GetNationId());
  const ForceDefinition& d = *m_Definition;
  const bool offensiveRate = frontActive && m_GroundOffensive != OFFENSIVE_NONE;
  // Away from an active front the normal rate applies; at the front it depends on whether the
  // force is on the offensive.
  const int rate = !frontActive ? d.normalSupplyRate : offensiveRate ? d.offensiveSupplyRate : d.defensiveSupplyRate;
  int used = rating;
  // A rate that costs supply costs more the worse the day went; an offensive's gains are capped.
  if (rate < 0) used = 200 - (offensiveRate ? std::min(rating, 100) : rating);
  m_SupplyChange = rate * used / 100;
  // A fifth of the distance from neutral: rating 150 gives +10, rating 50 gives -10.
  m_MoraleChange = mathRoundToInt((rating - 100) * 0.2f);
  // Quiet days restore a tenth of the missing morale: at morale 40 that is 6 more.
  if (!frontActive) m_MoraleChange += mathRoundToInt((100 - m_Morale) * 0.1f);
  shellPrintf("...GetForceResult, calling GetUnitResult on AirUnits...");
  for (const auto& u : m_AirUnits) u->GetUnitResult(result, frontActive, rating, usage);
  for (const auto& u : m_GroundUnits) u->GetUnitResult(result, frontActive, rating, m_GroundOffensive);
  for (const auto& u : m_CarrierUnits) u->ComputeMissionLosses(result, frontActive, rating);
  // Wipes any earlier air-defence change, so an event must call SetAirDefenseChange after this
  // method and before EndTurn.
  m_AirDefenseChange = 0;
  shellPrintf("...GetForceResult done!");
}

template <class Units>
int CampaignForceClass::RefillPercentage(const Units& units, int pool) {
  // Units above their maximum count as 0 and do not hide what others lack.
  int missing = 0;
  for (const auto& u : units)
    if (u->m_Active && !u->m_Gone) missing += std::max(0, u->GetMaximum() - u->m_Strength);
  // The added 1 keeps integer division from rounding a small pool down to nothing: 20 for 50
  // missing gives 41, and 1 for 200 missing gives 1.
  return missing > 0 ? pool * 100 / missing + 1 : 0;
}

// Closes the turn in a fixed order: supply and morale come first because the initiative, the units
// and the air defence all read the new values, and the pools must be set before the units draw on
// them. The result may be null; then the aircraft slots are not updated.
void CampaignForceClass::EndTurn(const MissionStatusClass* result) {
  if (!m_Definition || !g_CampaignEngine) return;
  const ForceDefinition& d = *m_Definition;
  // 1. The changes of the result.
  const int supplyChange = cmpScaleByLength(m_SupplyChange);
  const int moraleChange = cmpScaleByLength(m_MoraleChange);
  m_Supply = clampPercent(m_Supply + supplyChange);
  m_Morale = clampPercent(m_Morale + moraleChange);
  // 2. A counter-offensive lasts one turn; an offensive without a unit to lead it ends.
  if (m_GroundOffensive == OFFENSIVE_COUNTER || (m_GroundOffensive == OFFENSIVE_GROUND && m_OffensiveUnits[0] < 0))
    m_GroundOffensive = OFFENSIVE_NONE;
  // 3. The initiative.
  if (m_HasInitiative) {
    // Read after step 2, so a counter-offensive that has just ended no longer counts as running.
    const bool running = m_GroundOffensive != OFFENSIVE_NONE;
    bool lose = m_Supply < 1;
    // Below the supply threshold the initiative is held only by a running offensive whose attack
    // did not fail, with morale not falling and a lucky supply draw. With enough supply, a failed
    // attack or, without an offensive, falling morale costs it only if the morale draw fails too.
    if (!lose && m_Supply < d.supplyForOffensive)
      lose = !(running && !m_AttackFailed && moraleChange >= 0 && SupplyCheck());
    else if (!lose)
      lose = (running ? m_AttackFailed != 0 : moraleChange < 0) && !MoraleCheck();
    // Losing the initiative also ends the offensive, which can let ground replacements through
    // further down in this same turn.
    if (lose) m_HasInitiative = m_GroundOffensive = 0;
  }
  // 4 to 7. Replacements and resupply by date.
  m_AttackFailed = m_ResupplyDue = 0;
  DateClass today;
  g_CampaignEngine->GetCampaignDate(&today);
  int airPool = 0, airPercentage = 0, groundPool = 0, groundPercentage = 0;
  bool replacementTurn = false;
  if (plusDays(m_LastAircraftReplacement, d.aircraftReplacementTime) <= today) {
    // The clock restarts from today, not from the due date, so a long gap between turns brings one
    // delivery and not several.
    m_LastAircraftReplacement = today;
    airPool = d.aircraftReplacement;
    airPercentage = RefillPercentage(m_AirUnits, airPool);
    for (int role = 0; role < CAMPAIGN_ROLES; ++role) {
      AircraftTypeInfo* current = nullptr;
      // The type now in use sets the terms for its successor: its rating less 10 and its year of
      // service go into the selection. Without one the role is drawn as at the start of the
      // campaign.
      if (m_RoleTypes[role] >= 0 && g_Mission.aircraftTypes) g_Mission.aircraftTypes->GetType(m_RoleTypes[role], &current);
      const int type = current ? g_CampaignEngine->Generator().SelectAircraftType(role, current->mission.combatRating - 10,
                                                                      current->mission.serviceStart.m_Year, today.m_Year, 0,
                                                                      GetNationId())
                               : g_CampaignEngine->Generator().SelectAircraftType(role, 0, 0, today.m_Year, 0, GetNationId());
      AircraftTypeInfo* found = nullptr;
      // A new type is taken only when it differs and the type table really has it; otherwise the
      // role keeps its old type.
      if (type >= 0 && type != m_RoleTypes[role] && g_Mission.aircraftTypes && g_Mission.aircraftTypes->GetType(type, &found))
        m_RoleTypes[role] = type;
    }
  }
  // No ground replacements arrive during an offensive. The clock is left alone meanwhile, so an
  // overdue delivery comes in the first turn without one.
  if (m_GroundOffensive == OFFENSIVE_NONE && plusDays(m_LastGroundReplacement, d.groundUnitReplacementTime) <= today) {
    m_LastGroundReplacement = today;
    groundPool = d.groundUnitReplacement;
    groundPercentage = RefillPercentage(m_GroundUnits, groundPool);
    replacementTurn = true;
  }
  if (plusDays(m_LastWeaponResupply, d.weaponResupplyTime) <= today) {
    m_LastWeaponResupply = today;
    m_ResupplyDue = 1;
  }
  // 8. The units end their turn.
  for (const auto& u : m_AirUnits) {
    // Taken before the unit's EndTurn, so the slot update below uses the flight just flown
    // whatever EndTurn does to m_Mission.
    const int flight = u->m_Mission;
    u->EndTurn(&airPool, airPercentage, m_Supply, m_Morale, 1);
    if (flight < 0 || !result || !result->m_Entries || flight >= result->m_EntryCount) continue;
    int damage[MISSION_UNITS] = {};
    const MissionStatusEntry& e = result->m_Entries[flight];
    const bool player = flight == g_CampaignEngine->Data().m_PlayerFlight;
    // The player's flight has its damage in a separate member list; other flights use their entry,
    // and places beyond MISSION_ENTRY_MEMBERS count as undamaged.
    for (int i = 0; i < MISSION_UNITS; ++i)
      damage[i] = player ? result->m_PlayerMembers[i].m_DamageState : i < MISSION_ENTRY_MEMBERS ? e.m_MemberStates[i] : 0;
    u->UpdateAircraftSlots(g_CampaignEngine->GetAircraftMission(flight), damage, MISSION_UNITS);
  }
  for (const auto& u : m_GroundUnits) u->EndTurn(&groundPool, groundPercentage, m_Supply, m_Morale, 1);
  // A loop of its own, so that no unit is reseated before all ground units have ended their turn.
  for (const auto& u : m_GroundUnits) u->Reseat();
  // Carriers get an empty pool and 0 percent, so no replacements reach them from here.
  int none = 0;
  for (const auto& u : m_CarrierUnits) u->EndTurn(&none, 0, m_Supply, m_Morale, 1);
  // 9. Air defence, unless an event set this turn's change.
  const int level = m_AirDefenseLevel;
  if (m_AirDefenseChange == 0) {
    // A rise needs a turn with ground replacements, and each level asks more: level 0 rises at
    // once, level 1 needs supply of 60 or a start level above 1 with a morale draw, level 2 needs
    // 80, or 60 with a morale draw. Other turns can only lower it.
    if (replacementTurn) {
      if (level == 0)
        m_AirDefenseChange = 1;
      else if (level == 1 && (m_Supply > 59 || (d.startAirDefenseLevel > 1 && MoraleCheck())))
        m_AirDefenseChange = 1;
      else if (level == 2 && (m_Supply > 79 || (m_Supply > 59 && MoraleCheck())))
        m_AirDefenseChange = 1;
    } else if ((m_Supply < 21 || (supplyChange < 0 && moraleChange < 0)) && (m_Supply < 41 || d.startAirDefenseLevel < level) &&
               (level > 2 || (level == 2 && !MoraleCheck()))) {
      // Reached only from level 2 or 3, so shortage alone does not push the level below 1. Supply
      // 35 with supply and morale both falling takes level 3 to 2.
      m_AirDefenseChange = -1;
    }
  }
  // 10.
  m_AirDefenseLevel = std::clamp(level + m_AirDefenseChange, 0, 3);
  // Zero means "no event", so the next turn's rules apply again unless something sets a change.
  m_AirDefenseChange = 0;
}
