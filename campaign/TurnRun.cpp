// The turn cycle before the flight: a new campaign set up and run on to its squadron's first
// day, each turn prepared (the forces' day, the initiative, the front line checked against the
// nodes), and the day's mission built around the player's squadron.
#include <algorithm>
#include <cmath>
#include <memory>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignForce.h"
#include "CampaignGlobals.h"
#include "FrontLine.h"
#include "GenerationMath.h"
#include "GroundUnit.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "PercentChance.h"
#include "PilotRecord.h"
#include "Shell.h"
#include "StrategicNode.h"
#include "Text.h"
#include "interfaces/aircraft.h"
#include "interfaces/mnu.h"
#include "LoadoutBuilder.h"
#include "MissionIni.h"
#include "interfaces/rnd.h"

namespace {

// A campaign whose squadron starts long after the campaign does, with a rate of a few
// missions a day, would otherwise run thousands of turns before the player's first.
constexpr int kMaxAdvanceTurnsPerDay = 4;
// The floor for short spans: three days would allow only 12 turns, so 16 applies.
constexpr int kMinAdvanceTurns = 16;

// Counts day by day and returns 0 when the second date is not later. The cap ends the loop for
// dates absurdly far apart.
int daysBetween(const DateClass& from, const DateClass& to) {
  int days = 0;
  for (DateClass d = from; d < to && days < 100000; d.NextDay()) ++days;
  return days;
}

}  // namespace

// ---- the start ---------------------------------------------------------------------------------

void CampaignEngineClass::cmpStartNewCamapign(const CampaignHeader* header) {
  // The reset comes before the null check, so calling without a header still clears the running
  // campaign and starts none.
  _ResetCampaign();
  if (!header) return;
  m_Header = *header;
  _LoadDefinition(m_Header.campaignName, 1);
  _SetupCampaign();
}

// Builds the world, nodes and forces first, then finds the player's squadron among the forces'
// units, and last lets the war run to that squadron's first day. Each stage reads what the earlier
// one created, so their order matters.
void CampaignEngineClass::_SetupCampaign() {
  const CampaignDataRecord& data = m_Definition.data;
  // Seeded before the pilots, the dates and the turns without the player make their draws from the
  // random numbers.
  if (g_Shell.rnd) g_Shell.rnd->rndSetSeed(PickRandomSeed());
  m_CampaignDate = data.startDate;
  m_PlayerMissionType = -1;
  SetInitiativeForce(-1);
  m_MissionCounter = 0;
  m_World.SetMissionDate(m_CampaignDate);
  // The enemy's airfields start unknown.
  for (int a = 0; a < m_World.GetTargetAreaCount(); ++a)
    if (m_Targets.FindAirfieldIndex(a) != -1) m_World.SetTargetAreaDetection(a, 0);
  _ApplyNeutralLocations();
  _CreateStrategicNodes();
  _CreateForces();
  if (data.frontLinePresent) {
    // The areas take their sides from force 0's base: what lies on its side of the line is its
    // own, the rest the opponent's. The two show values are set afterwards because _ApplyFrontLine
    // may itself change the end value.
    _ApplyFrontLine(GetForce(0));
    m_World.m_ShownStartShow = data.startShow;
    m_World.m_ShownEndShow = data.endShow;
  }
  if (CampaignForceClass* first = GetForce(data.forceWithInitiative)) first->m_HasInitiative = 1;
  for (const auto& f : m_Forces) m_World.SetAirDefenseActivity(f->GetAirDefenseLevel(), f->GetSide(), m_CampaignDate);
  for (const auto& f : m_Forces) {
    for (int u = 0; u < f->GetAirUnitCount(); ++u) {
      const CampaignAirUnitClass* unit = f->GetAirUnit(u);
      // Units known at 51 or more start seen at level 2, from 11 to 50 at level 1, and below 11
      // they stay as they are.
      if (unit->m_Intelligence >= 51)
        m_World.RaiseTargetAreaDetection(unit->m_Location, 2, 100);
      else if (unit->m_Intelligence >= 11)
        m_World.RaiseTargetAreaDetection(unit->m_Location, 1, 100);
    }
    for (int u = 0; u < f->GetGroundUnitCount(); ++u) m_World.RaiseTargetAreaDetection(f->GetGroundUnit(u)->m_Location, 1, 100);
  }
  // The state stored here is what cmpCreateNextMission puts back with RestoreSnapshot before it
  // builds a mission.
  _TakeTargetSnapshot();

  _FindPlayerUnit(msnFindNationId(m_Header.service), m_Header.unitName);
  CampaignAirUnitClass* unit = m_PlayerUnit;
  // Without a squadron the setup stops with m_PlayerUnit null, which cmpCreateNextMission answers
  // by refusing to make a mission.
  if (!unit) {
    shellPrintf("...campaign %s has no squadron to fly with; it cannot start.", m_Header.campaignName);
    return;
  }
  NationClass* nation = m_Nations.GetNation(unit->GetNationId());
  if (nation) m_PlayerNation = nation;
  const AirUnitDefinition* d = unit->GetAirDefinition();
  m_SquadronRoster.DeleteAll();
  // One pilot fewer than the definition asks for, leaving a place for the player; a definition of
  // 0 gives 0, not -1.
  m_SquadronRoster.CreateRandomPilots(nation, std::max(0, d->startPilots - 1), 0);
  m_SquadronRoster.GenerateCareers(unit->m_Morale, unit->m_Experience, 0);
  m_SquadronRoster.ScaleKills(unit->GetFighterWeight(), unit->GetAttackWeight());
  unit->SetSupplyLevel(m_Header.aircraftSupplyLevel);

  DateClass first = d->startDate;
  first.AddDays(d->startDateDeviation);
  // The war runs up to the squadron's first day before the unit is activated, so those turns shape
  // the front, the forces and the unit the player finds. The random deviation is added only
  // afterwards and runs no further turns.
  _AdvanceToDate(first);
  m_CampaignDate.AddDays(mathRandomInt(data.startDateDeviation));
  unit->Activate();
  if (data.hasStartTime) {
    m_CampaignTime = data.startTime;
    m_RandomTime = 0;
  } else {
    m_RandomTime = 1;
  }
  m_WeatherChoice = 0;
  if (m_Header.weaponSupplyLevel == CAMPAIGN_SUPPLY_FULL) unit->RestockWeapons(0, CAMPAIGN_SUPPLY_FULL);
  _CountCampaignInPilotRecord(0);
  _ReadUnitOverrides();

  // A text already set in m_ActiveTexts takes precedence over the one of the campaign's
  // definition.
  auto active = [&](int text) { return m_ActiveTexts[text][0] ? m_ActiveTexts[text] : data.texts[text]; };
  m_CampaignStatus.folder = m_CampaignFolder;
  _LoadSituationText(active(CTEXT_START_TEXT), m_CampaignDate);
  strCopy(m_CampaignStatus.movie, active(CTEXT_START_MOVIE), sizeof m_CampaignStatus.movie);
  strCopy(m_CampaignStatus.screenPicture, active(CTEXT_START_SCREEN), sizeof m_CampaignStatus.screenPicture);
  // Fills the later texts only where nothing was set. _ResolveMission reads m_ActiveTexts
  // directly, without falling back on the definition, so it relies on this loop.
  for (int t = CTEXT_AIRFIELD_PAGE; t < CTEXT_COUNT; ++t)
    if (!m_ActiveTexts[t][0]) SetActiveText(t, data.texts[t]);
}

void CampaignEngineClass::_CountCampaignInPilotRecord(int completed) {
  // The first statistics block's second pair counts the campaigns begun and those carried
  // through (won or held to the end).
  PilotRecordClass record;
  // Without a current pilot file nothing is counted, and the campaign goes on all the same.
  if (!pltHasCurrentPilotFile()) return;
  pltLoadRecord(&record);
  if (completed)
    ++record.m_SecondSuccesses;
  else
    ++record.m_SecondAttempts;
  if (!pltSaveRecord(&record)) shellPrintf("...campaign: the pilot record could not be saved.");
}

// Brings the calendar to the squadron's first day by running whole turns. A date already reached
// changes nothing.
void CampaignEngineClass::_AdvanceToDate(const DateClass& date) {
  if (!(m_CampaignDate < date)) return;
  DateClass quick = m_CampaignDate;
  quick.AddDays(cmpCeilToInt(m_Definition.data.normalMissionRate));
  // A date no more than one normal interval away is taken directly: with a rate of 2.5, rounded up
  // to 3, a start three days off is a jump and one four days off runs turns.
  if (!(quick < date)) {
    m_CampaignDate = date;
    return;
  }
  // Ten days allow 40 turns; reaching the limit is logged and the calendar moved by hand.
  const int limit = std::max(kMinAdvanceTurns, kMaxAdvanceTurnsPerDay * daysBetween(m_CampaignDate, date));
  int turns = 0;
  // The loop runs until the date is passed, not merely reached. The branch that gives up adds a
  // day for the same reason, so both exits leave the campaign after the given date.
  while (!(m_CampaignDate > date)) {
    if (++turns > limit) {
      shellPrintf("...campaign: %d turns without the player did not reach %d/%d/%d; the calendar moves there.", limit,
                  date.m_Month, date.m_Day, date.m_Year);
      m_CampaignDate = date;
      m_CampaignDate.NextDay();
      break;
    }
    _RunTurnWithoutPlayer();
  }
}

// Plays one turn with the same steps as a flown one: prepare, resolve the ground war against the
// snapshot, hand out the forces' results, then cmpUpdateCampaign. Drawn numbers stand in for the
// mission's results.
void CampaignEngineClass::_RunTurnWithoutPlayer() {
  // Nobody flies this turn's mission: its ground groups go with the turn.
  ResetMission();
  // With -1 here, cmpUpdateCampaign skips the squadron's pilots and weapons, and does not save.
  m_Data.m_PlayerFlight = -1;
  m_Result = CampaignResultRecord{};
  m_Result.unitMoveArea = m_Result.newAircraftType = m_Result.capturedArea = m_Result.attackedArea = -1;
  int gains = 0, losses = -20;
  _PrepForNewMission();
  // _PrepForNewMission takes and frees a snapshot and usage counts of its own, so both are made
  // again here for the captures and the forces' results.
  _TakeAlignmentSnapshot();
  _CountAirfieldUsage();
  CampaignForceClass* attacker = m_Attacker;
  if (attacker) {
    _PrepareFrontLineGrid();
    const bool hostile = msnCompareSides(attacker->GetSide(), m_PlayerSide) == 0;
    auto take = [&](CampaignGroundUnitClass* unit, int area) {
      _CaptureArea(area, unit->m_Location);
      unit->SetMoveTarget(area);
      attacker->MoveUpToArea(unit->m_Location);
    };
    if (attacker->CheckGroundOffensive()) {
      const int objective = attacker->ChooseOffensiveUnits();
      StrategicNodeClass* node = _FindNodeByArea(objective);
      CampaignGroundUnitClass* unit = attacker->GetPrimaryOffensiveUnit();
      // The distance must exceed 1, so the main attack of such a turn never takes an objective or
      // a node one hop short of it.
      if (objective >= 0 && node && node->GetDistance(attacker->GetIndex()) > 1 && unit) {
        // Stays at 100 when no battle is created, so the attack then meets no resistance.
        int chance = 100;
        if (_CreateGroundBattle(attacker)) chance = hostile ? losses : attacker->m_Morale - gains;
        if (rndPercentChance(chance)) {
          take(unit, objective);
          gains += hostile ? -20 : 20;
          losses += hostile ? -20 : 20;
        }
      }
    }
    _TakeCutOffNodes(attacker, [&](CampaignGroundUnitClass* unit, int area) { take(unit, area); });
    m_Grid.reset();
  }
  m_Status.m_Result = static_cast<int16_t>(mathRandomInt(4));
  for (const auto& f : m_Forces)
    f->GetForceResult(&m_Status, attacker != nullptr, mathRandomInt(50) + 75, m_AirfieldUsage.data());
  // The captures exist only in the snapshot so far; they are copied into the world here because
  // the next line frees it.
  for (int a = 0; a < m_World.GetTargetAreaCount(); ++a) m_World.SetTargetAreaAlignment(a, GetSnapshotSide(a));
  _FreeAlignmentSnapshot();
  m_AirfieldUsage.clear();
  cmpUpdateCampaign();
}

void CampaignEngineClass::_TakeCutOffNodes(CampaignForceClass* attacker,
                                           const std::function<void(CampaignGroundUnitClass*, int)>& take) {
  // A node of the defender cut off from its own side falls to the strongest unit attacking it.
  for (int n = 0; n < GetNodeCount(); ++n) {
    StrategicNodeClass* node = GetNode(n);
    if (!node || msnCompareSides(node->GetSide(), attacker->GetSide()) != 0) continue;
    // Nodes at distance 0 or unknown are left alone, as is any node with a neighbour of its own
    // side. Captures change the nodes' sides while the loop runs, so one node's fall can isolate
    // another later in the same pass; a node already passed waits for another turn.
    if (node->GetDistance(attacker->GetIndex()) <= 0 || node->CountSameSideNeighbours() > 0) continue;
    CampaignGroundUnitClass* unit = attacker->FindStrongestAttacker(node->GetArea());
    if (!unit) continue;
    take(unit, node->GetArea());
    ++m_CapturedCount;
  }
}

// ---- a turn prepared --------------------------------------------------------------------------

void CampaignEngineClass::SetInitiativeForce(int force) {
  m_InitiativeForce = force;
  m_Attacker = GetForce(force);
}

// Brings nodes and forces to the new day, then settles who attacks, then checks that the shown
// front line still agrees with the nodes. Both a flown turn and one without the player begin with
// it.
void CampaignEngineClass::_PrepForNewMission() {
  shellPrintf(".CampaignEngineClass::_PrepForNewMission...");
  if (m_PlayerUnit) {
    if (NationClass* nation = m_Nations.GetNation(m_PlayerUnit->GetNationId())) m_PlayerNation = nation;
    m_PlayerSide = m_PlayerUnit->GetSide();
  }
  m_Data.m_Header.m_StartDate = m_CampaignDate;
  // The nodes read their areas' sides as the turn begins (the last update moved the line).
  for (int n = 0; n < GetNodeCount(); ++n)
    if (StrategicNodeClass* node = GetNode(n)) node->RefreshSide();
  m_TaskingMask = 0;
  m_TaskingArea = m_PlayerObjectiveArea = -1;
  // Only the pointer is cleared. m_InitiativeForce keeps the last attacker's index, which the
  // choice below needs to let that force rest.
  m_Attacker = nullptr;
  m_ReactionMarks[0] = m_ReactionMarks[1] = m_ReactionMarks[2] = -1;
  // The usage counts and the snapshot stand ready while the forces run their daily update, and are
  // dropped again straight after.
  _CountAirfieldUsage();
  _TakeAlignmentSnapshot();
  for (const auto& f : m_Forces) f->DailyUpdate(m_CampaignDate);
  _FreeAlignmentSnapshot();
  m_AirfieldUsage.clear();
  for (const auto& f : m_Forces) {
    f->ResetForMission();
    f->ClearAttackTargets();
    // An attack counts as failed until a capture sets this to 0.
    f->m_AttackFailed = 1;
    f->AttachCarrierSquadrons();
  }
  // A force that still has the initiative keeps it without a check; should several have it, the
  // first in the list attacks.
  for (const auto& f : m_Forces)
    if (f->m_HasInitiative) {
      m_Attacker = f.get();
      m_InitiativeForce = f->GetIndex();
      break;
    }
  if (!m_Attacker) {
    // The last attacker rests; of the others the best supplied tries first.
    std::vector<CampaignForceClass*> order;
    for (const auto& f : m_Forces) {
      if (f->GetIndex() == m_InitiativeForce) continue;
      // Inserting before the first force with less supply sorts downwards and keeps equal ones in
      // list order: 40, 70 and 70 become the first 70, the second 70, then 40.
      auto at = std::find_if(order.begin(), order.end(), [&](const CampaignForceClass* o) { return o->m_Supply < f->m_Supply; });
      order.insert(at, f.get());
    }
    // The first to pass its check attacks and the rest are not asked. If none passes, m_Attacker
    // stays null and the day has no ground offensive.
    for (CampaignForceClass* f : order)
      if (f->CheckInitiative()) {
        f->m_HasInitiative = 1;
        m_Attacker = f;
        m_InitiativeForce = f->GetIndex();
        break;
      }
  }
  shellPrintf("...checking front line nodes...");
  CampaignForceClass* own = _FindFriendlyForce(m_PlayerSide);
  const TargetAreaClass* base = own ? m_World.GetTargetArea(own->GetBaseArea()) : nullptr;
  bool mismatch = false;
  for (int n = 0; n < GetNodeCount(); ++n) {
    StrategicNodeClass* node = GetNode(n);
    if (!node) continue;
    // Must come before the test for an empty node: an occupant that has left would otherwise hide
    // the gap.
    node->ClearStaleOccupant();
    // The counter is 0 during the run-up and 1 on the first mission, so gaps are looked for from
    // the second mission on. Only gaps on the attacker's own nodes are passed to
    // CheckUnitPosition.
    if (m_MissionCounter > 1 && node->IsFrontLineNode() && !node->GetOccupant()) {
      shellPrintf("...No ground unit on node %d!...", n);
      if (m_Attacker && _FindFriendlyForce(node->GetCurrentFlags()) == m_Attacker) m_Attacker->CheckUnitPosition(node, 1);
    }
    // One disagreement is enough to rebuild the line, but the loop goes on because the occupants
    // of the remaining nodes still have to be checked.
    if (mismatch || !base) continue;
    const TargetAreaClass* area = m_World.GetTargetArea(node->GetArea());
    if (!area) continue;
    const int same = IsSameSideOfLine(m_World.m_ShownFrontLine, area->m_Position, base->m_Position);
    const int hostile = msnCompareSides(node->GetCurrentFlags(), m_PlayerSide) == 0;
    // A hostile node on the base's side of the line, or one not hostile beyond it, is a mismatch.
    // Any other answer than 1 or 0 from IsSameSideOfLine counts as neither.
    mismatch = (same == 1 && hostile) || (same == 0 && !hostile);
  }
  if (mismatch && own) {
    _PrepareFrontLineGrid();
    // Rebuild fills the working line m_FrontLine from the nodes; _ApplyFrontLine then makes it the
    // shown one and empties it again.
    m_Grid->Rebuild(own, &m_FrontLine);
    _ApplyFrontLine(own);
    m_Grid.reset();
  }
  shellPrintf("...done!");
}

// ---- the front line ---------------------------------------------------------------------------

void CampaignEngineClass::_PrepareFrontLineGrid() {
  for (int n = 0; n < GetNodeCount(); ++n)
    if (StrategicNodeClass* node = GetNode(n)) node->RefreshSide();
  // The grid is built after the nodes have refreshed their sides and works on a copy of the shown
  // line, so captures leave the displayed line alone until _ApplyFrontLine.
  m_Grid = std::make_unique<FrontLineGridClass>(&m_Nodes, &m_World);
  FreeFrontLine();
  ListClass& shown = m_World.m_ShownFrontLine;
  for (int ok = shown.First(); ok; ok = shown.Next())
    listAppendVec2Copy(m_FrontLine, *static_cast<const Position2Class*>(shown.GetCurrent()));
  // The day's count starts over here, so the grid has to be prepared before the first capture is
  // counted.
  m_CapturedCount = 0;
}

// Makes the working line the shown one and derives the areas' sides from it, measured from the
// given force's base. With a null force, or one whose base has no area, the line still changes but
// the sides stay.
void CampaignEngineClass::_ApplyFrontLine(CampaignForceClass* force) {
  ListClass& shown = m_World.m_ShownFrontLine;
  // An empty working line means that nothing moved, and the shown line is kept.
  if (m_FrontLine.GetCount() > 0) {
    // Taken before the shown points are deleted: 12 old and 15 new points raise the end value by
    // 3, so the shown range grows with the line.
    const int change = m_FrontLine.GetCount() - shown.GetCount();
    shown.DeleteAll<Position2Class>();
    for (int ok = m_FrontLine.First(); ok; ok = m_FrontLine.Next())
      listAppendVec2Copy(shown, *static_cast<const Position2Class*>(m_FrontLine.GetCurrent()));
    m_World.m_ShownEndShow += change;
    FreeFrontLine();
  }
  const TargetAreaClass* base = force ? m_World.GetTargetArea(force->GetBaseArea()) : nullptr;
  if (base) {
    const int side = force->GetSide();
    const int other = msnGetOpposingSide(side);
    const Position2Class p0 = base->m_Position;
    for (int a = 0; a < m_World.GetTargetAreaCount(); ++a) {
      const TargetAreaClass* area = m_World.GetTargetArea(a);
      // Airfields wait for the next pass, and neutral areas stay neutral wherever the line runs.
      if (area->m_Airfield || (area->m_Alignment & g_Mission.sideMask) == g_Mission.neutral) continue;
      m_World.SetTargetAreaAlignment(a, IsSameSideOfLine(shown, area->m_Position, p0) == 1 ? side : other);
    }
    // A second pass, because an airfield takes the side of its parent area and the parents must
    // have theirs first.
    for (int a = 0; a < m_World.GetTargetAreaCount(); ++a) {
      const TargetAreaClass* area = m_World.GetTargetArea(a);
      const TargetAreaClass* parent = area->m_Airfield ? m_World.GetTargetArea(area->m_Airfield->m_ParentArea) : nullptr;
      if (parent && parent != area) m_World.SetTargetAreaAlignment(a, parent->m_Alignment & g_Mission.sideMask);
    }
  }
  // Runs last, after the passes above may have given sides to areas this call concerns.
  _ApplyNeutralLocations();
}

void CampaignEngineClass::_CaptureArea(int area, int fromArea) {
  shellPrintf("...moving front line CapturedAreaID=%d...", area);
  CampaignForceClass* attacker = m_Attacker;
  // If the grid cannot advance the line, the capture changes neither snapshot nor nodes.
  if (!m_Grid || !attacker || !m_Grid->Advance(attacker, &m_FrontLine, area, fromArea)) return;
  const TargetAreaClass* base = m_World.GetTargetArea(attacker->GetBaseArea());
  if (!base || !m_HasAlignmentSnapshot) return;
  for (int a = 0; a < m_World.GetTargetAreaCount(); ++a) {
    const TargetAreaClass* t = m_World.GetTargetArea(a);
    if (t->m_CarrierStation || t->m_Airfield) continue;
    // Only areas now on the attacker's side are rewritten; nothing is handed to the other side.
    // The mask replaces the side bits and keeps the area's remaining flags.
    if (IsSameSideOfLine(m_FrontLine, t->m_Position, base->m_Position) == 1)
      m_AlignmentSnapshot[a] = attacker->GetSide() | (m_AlignmentSnapshot[a] & ~g_Mission.sideMask);
  }
  // As in _ApplyFrontLine, airfields follow in a second pass, here reading their parent's side
  // from the snapshot just changed.
  for (int a = 0; a < m_World.GetTargetAreaCount(); ++a) {
    const TargetAreaClass* t = m_World.GetTargetArea(a);
    if (t->m_CarrierStation || !t->m_Airfield) continue;
    const int parent = t->m_Airfield->m_ParentArea;
    if (parent >= 0 && parent != a)
      m_AlignmentSnapshot[a] = (GetSnapshotSide(parent) & g_Mission.sideMask) | (m_AlignmentSnapshot[a] & ~g_Mission.sideMask);
  }
  // The nodes get the new sides at once, so a later capture or the search for cut-off nodes in the
  // same turn sees them.
  for (int n = 0; n < GetNodeCount(); ++n)
    if (StrategicNodeClass* node = GetNode(n)) node->SetSide(GetSnapshotSide(node->GetArea()));
}

// ---- the next mission ------------------------------------------------------------------------

int CampaignEngineClass::cmpCreateNextMission() {
  shellPrintf("CampaignEngine::cmpCreateNextMission");
  CampaignAirUnitClass* unit = m_PlayerUnit;
  if (!unit) {
    shellPrintf("...no campaign is running; no mission is made.");
    return 0;
  }
  // Raised before the preparation, which reads it: the first mission therefore runs with a counter
  // of 1.
  ++m_MissionCounter;
  msnPrepareMission(nullptr);
  const int type = unit->GetType();
  m_Data.m_AircraftType = m_PlayerAircraftType = type;
  m_Data.m_Header.m_Mode = MISSION_MODE_CAMPAIGN;
  m_Data.m_Header.m_MissionMap[0] = 0;
  if (m_CampaignFile)
    msnIniText(m_CampaignFile, "CampaignData", "CampaignMap", m_Data.m_Header.m_MissionMap, sizeof m_Data.m_Header.m_MissionMap);
  strUpper(m_Data.m_Header.m_MissionMap);
  // Both branches leave m_CampaignTime equal to the mission's start, the hour from which _TimeStep
  // later counts the time passed.
  if (!m_RandomTime) {
    _AdjustTimeOfDay();
    m_Data.m_Header.m_StartTime = m_CampaignTime;
  } else {
    m_Data.m_Header.m_StartTime = Generator().GenerateStartTime(type);
    m_CampaignTime = m_Data.m_Header.m_StartTime;
  }
  m_Data.m_Header.m_StartDate = m_CampaignDate;
  Generator().GenerateWeather(type, m_WeatherChoice);
  // Stored one higher than the type, so that 0 is free to mean that no earlier weather is carried
  // over. _TimeStep sets 0 for a new draw.
  m_WeatherChoice = m_Data.m_WeatherType + 1;
  m_World.ClearTargetMarks();
  m_World.ResetAirfieldStates();
  m_World.RestoreSnapshot(m_TargetSnapshot);

  shellPrintf("...calling _PrepForNewMission");
  _PrepForNewMission();
  // These day marks are reset before _TaskDay runs, since what the tasking sets must last until
  // the mission is finished and resolved.
  m_FriendlyAirActivity = m_EnemyAirActivity = 2;
  m_PhaseStrike = 0;
  m_SurpriseDay = 0;
  if (m_Attacker)
    _TaskDay();
  else
    shellPrintf("...m_pAttacker == NULL");
  // The attacker's tasking may already have given the squadron a mission; only a unit still
  // without one is tasked separately.
  if (unit->m_Mission < 0) _TaskPlayerDay();
  if (const AircraftMissionClass* own = GetAircraftMission(unit->m_Mission)) m_PlayerObjectiveArea = own->m_TargetArea;
  if (m_PlayerObjectiveArea >= 0) {
    _TaskAreaReaction();
    if (TargetAreaClass* area = m_World.GetTargetArea(m_PlayerObjectiveArea)) area->m_SupplyCounter = 0;
  }
  // Has to be set before _FinishDayMissions, which finds the player's flight through it for
  // balancing, arming and crewing.
  m_Data.m_PlayerFlight = unit->m_Mission;
  if (unit->m_Mission >= 0) {
    // The generator is given the squadron's own stocks, so the player's weapons are chosen from
    // what the unit holds.
    LoadoutBuilderClass stock;
    std::vector<LoadoutBuilderClass::StockEntry> list;
    for (const WeaponStock& s : unit->Stocks()) list.push_back({s.type, s.quantity});
    stock.SetAvailableWeapons(list);
    Generator().AddPlayerWeapons(stock);
  }
  m_Data.m_PlayerPosition = 0;
  _FinishDayMissions();

  // The mission is the squadron's day: the screens show and the debrief's sentences say its name.
  if (m_PlayerUnit) {
    strCopy(m_Data.m_Name, m_PlayerUnit->GetName(), sizeof m_Data.m_Name);
    strCopy(m_Data.m_UnitName, m_PlayerUnit->GetName(), sizeof m_Data.m_UnitName);
  }
  MNUInterface* mnu = nullptr;
  if (shellGetInterface("MNU", &mnu) && mnu) {
    mnu->mnuSetDefaultDestination("Airfieldpage");
    shellReleaseInterface("MNU", &mnu);
  }
  msnSetNextScreen("Airfieldpage");
  return 1;
}

// Turns the tasked flights into complete missions. Sizes are settled first, then routes,
// objectives, flights that depend on others, times, and last aircraft and weapons; each step uses
// results of the ones before it.
void CampaignEngineClass::_FinishDayMissions() {
  // Done before any route or loadout is built, because it may change the size of the player's
  // flight or of an enemy one.
  if (!m_SurpriseDay && rndPercentChance(60)) _BalanceEnemyFlight();
  Generator().PickRandomCallsignSet();
  // Counted before the airfield traffic is added at the end; flights from _CreateAirfieldTraffic
  // are not passed through these loops.
  const int flights = m_Data.m_Flights.GetCount();
  for (int n = 0; n < flights; ++n) {
    AircraftMissionClass* f = GetAircraftMission(n);
    // The flights bound for one area take their callsigns from one run of the sets; the next
    // area starts again at the first set.
    if (n > 0 && m_Settings.useCallsign && f->m_TargetArea != GetAircraftMission(n - 1)->m_TargetArea)
      m_Settings.callsignSet = 0;
    Generator().BuildFlightRoute(n);
    Generator().FindAircraftMissionBases(f);
    Generator().AssignAircraftMissionCallsign(f);
    InitAircraftMissionAircraft(f);
    Generator().SetDefaultRatingForSuccess(f);
  }
  if (m_Settings.useCallsign) m_Settings.callsignSet = 0;
  // Objectives: where each flight's business lies.
  for (int n = 0; n < flights; ++n) {
    AircraftMissionClass* f = GetAircraftMission(n);
    PositionClass at{};
    switch (f->m_MissionType) {
      case MISSION_STRIKE:
        if (m_World.GetTargetPosition(f->m_Objective, &at)) Generator().MoveAircraftMissionObjective(n, at.x, at.y);
        break;
      case MISSION_ANTI_SHIP:
      case MISSION_CAS:
      case MISSION_FAC:
        if (const GroundMissionClass* g = GetGroundMission(f->m_Objective))
          Generator().MoveAircraftMissionObjective(n, g->m_Position.x, g->m_Position.y);
        break;
      case MISSION_RECON:
      case MISSION_TRANSPORT:
      case MISSION_TRANSFER: Generator().SetAircraftMissionObjectiveWaypoint(n); break;
      default: break;
    }
  }
  // Escorts and interceptors follow another flight, so they wait until all routes have their
  // objectives; otherwise they would join a path that still moves. A flight whose objective is
  // itself is skipped.
  for (int n = 0; n < flights; ++n) {
    AircraftMissionClass* f = GetAircraftMission(n);
    AircraftMissionClass* other = f->m_Objective >= 0 && f->m_Objective != n ? GetAircraftMission(f->m_Objective) : nullptr;
    if (!other) continue;
    if (f->m_MissionType == MISSION_ESCORT) {
      Generator().JoinEscortAtIP(f, other);
      ComputeAircraftMissionWaypointTimes(f);
    } else if (f->m_MissionType == MISSION_INTERCEPT) {
      // The interceptor's objective is laid on the first objective waypoint of its prey, and its
      // times are then computed again to fit the moved route.
      for (int i = 0; i < other->m_WaypointCount && i < MISSION_WAYPOINTS; ++i)
        if (other->m_Waypoints[i].m_Flags & WAYPOINT_OBJECTIVE) {
          Generator().MoveAircraftMissionObjective(n, other->m_Waypoints[i].m_Position.x, other->m_Waypoints[i].m_Position.y);
          break;
        }
      ComputeAircraftMissionWaypointTimes(f);
    }
  }
  _ScheduleFlights();
  Generator().SetGroundMissionStartTimes();
  Generator().SeparateSharedBases();
  for (int n = 0; n < flights; ++n) {
    AircraftMissionClass* f = GetAircraftMission(n);
    CampaignAirUnitClass* unit = _FindAirUnitForFlight(n);
    // The unit's aircraft are assigned before the flight is armed.
    if (unit) unit->ApplyAircraftToMission(f);
    _ArmFlight(f, n == m_Data.m_PlayerFlight, unit);
  }
  if (AircraftMissionClass* player = GetAircraftMission(m_Data.m_PlayerFlight)) {
    m_Data.m_Header.m_MissionType = player->m_MissionType;
    if (player->m_MissionType == MISSION_STRIKE) m_World.MarkTarget(player->m_Objective);
  }
  const char* name = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetName(m_PlayerAircraftType) : nullptr;
  strCopy(m_Data.m_Header.m_AircraftType, name ? name : "", sizeof m_Data.m_Header.m_AircraftType);
  strUpper(m_Data.m_Header.m_AircraftType);
  // The range grows with the date: on 15 June it is 20 + 300 + 3600 = 3920.
  m_Data.m_MissionNumber = mathRandomInt(20 + m_CampaignDate.m_Day * 20 + m_CampaignDate.m_Month * 600);
  // The squadron's pilots fly the mission, the senior ones first.
  m_Roster.CopyFrom(m_SquadronRoster);
  m_Roster.SortByRank();
  if (m_PlayerUnit) {
    // Only the first mission trims the roster, leaving one place for the player: 14 pilots with a
    // maximum of 12 are 3 too many.
    if (m_MissionCounter == 1) {
      const int excess = m_Roster.GetCount() - (m_PlayerUnit->GetMaxPilots() - 1);
      if (excess > 0) m_Roster.RemoveByID(excess, -1);
      m_PlayerUnit->UpdateAceList(m_Roster);
    }
    m_PlayerUnit->AddPlayerAce();
  }
  if (GetAircraftMission(m_Data.m_PlayerFlight)) AssignPlayerFlightPositions();
  AssignSupportCallsigns();
  _CreateAirfieldTraffic();
  _CreateGroundMissions();
}

namespace {

// Gives 0 for a missing flight or an unknown type, and the balancing below leaves the flights
// alone on a 0.
int combatValueOf(const AircraftMissionClass* f) {
  AircraftTypeInfo* t = nullptr;
  if (!f || !g_Mission.aircraftTypes || !g_Mission.aircraftTypes->GetType(f->m_AircraftType, &t) || !t) return 0;
  return t->mission.combatRating;
}

}  // namespace

// Compares the enemy flight the player will meet with a range built from his own strength, rating
// times aircraft, and changes one of the two flights by whole elements when it falls outside. It
// returns without a change if either flight lacks a rating.
void CampaignEngineClass::_BalanceEnemyFlight() {
  const int playerIndex = m_Data.m_PlayerFlight;
  AircraftMissionClass* p = GetAircraftMission(playerIndex);
  if (!p) return;
  const float V = static_cast<float>(combatValueOf(p));
  const int S = p->m_Size;
  const int F1 = m_Formations.GetFormationSize(p->m_Formation, 1);
  const int F2 = m_Formations.GetFormationSize(p->m_Formation, 2);
  // A type without a rating, or a formation without elements, weighs nothing.
  if (!(V > 0.0f) || F1 < 1) return;
  const float d = F1 * V;
  const int floorSize = m_Header.difficulty == 2 ? F2 : F1;
  // With rating 10, four aircraft and elements of two, strength is 40 and one element weighs 20.
  // Difficulty 0 accepts enemies from 0 to 40, difficulty 1 from 20 to 60, and difficulty 2 from
  // 40 to 80.
  const float strength = V * S;
  float low = strength, high = strength;
  switch (m_Header.difficulty) {
    case 0: low = strength - 2 * d; break;
    case 1: low = strength - d; high = strength + d; break;
    default: high = strength + 2 * d; break;
  }
  const int flights = m_Data.m_Flights.GetCount();
  auto weight = [](const AircraftMissionClass* f) { return static_cast<float>(combatValueOf(f)) * f->m_Size; };
  AircraftMissionClass* e = nullptr;
  bool otherType = false;
  switch (p->m_MissionType) {
    case MISSION_SWEEP:
    case MISSION_CAP:
      e = p->m_Objective != playerIndex ? GetAircraftMission(p->m_Objective) : nullptr;
      break;
    case MISSION_INTERCEPT: {
      AircraftMissionClass* target = p->m_Objective != playerIndex ? GetAircraftMission(p->m_Objective) : nullptr;
      // The escort of the player's prey is the real opponent, so the first one found is taken.
      // Without an escort the prey itself is measured, with twice the upper bound.
      for (int n = 0; target && n < flights && !e; ++n) {
        AircraftMissionClass* f = GetAircraftMission(n);
        if (n != playerIndex && f->m_MissionType == MISSION_ESCORT && f->m_Objective == p->m_Objective) e = f;
      }
      if (e) {
        low -= d;
        high -= d;
      } else {
        e = target;
        high *= 2;
      }
      break;
    }
    case MISSION_ESCORT:
      low += d;
      high += d;
      for (int n = 0; n < flights; ++n) {
        AircraftMissionClass* f = GetAircraftMission(n);
        if (n == playerIndex || f->m_MissionType != MISSION_INTERCEPT || f->m_Objective != p->m_Objective) continue;
        if (!e)
          e = f;
        else
          low -= weight(f);
      }
      break;
    default: {
      otherType = true;
      const bool recon = p->m_MissionType == MISSION_RECON;
      if (!recon) {
        // For missions other than air combat and reconnaissance only half the player's strength
        // counts; friendly escorts then add their full weight.
        low /= 2;
        high /= 2;
      }
      for (int n = 0; n < flights; ++n) {
        AircraftMissionClass* f = GetAircraftMission(n);
        if (n == playerIndex || f->m_Objective != playerIndex) continue;
        const bool sameSide = f->m_Alignment == p->m_Alignment;
        if (f->m_MissionType == MISSION_ESCORT && sameSide) {
          if (!recon) {
            low += weight(f);
            high += weight(f);
          }
        } else if (!sameSide && (f->m_MissionType == MISSION_SWEEP || f->m_MissionType == MISSION_CAP ||
                                 f->m_MissionType == MISSION_INTERCEPT)) {
          // The first hostile fighter flight aimed at the player is the one to balance. Further
          // ones are not resized; their weight is taken off the range instead, leaving less room
          // for the first.
          if (!e) {
            e = f;
          } else {
            low -= weight(f);
            high -= weight(f);
          }
        }
      }
      break;
    }
  }
  if (!e) return;
  const float W = static_cast<float>(combatValueOf(e));
  if (!(W > 0.0f)) return;
  const int s = e->m_Size;
  const int G0 = m_Formations.GetFormationSize(e->m_Formation, 0);
  const int G1 = m_Formations.GetFormationSize(e->m_Formation, 1);
  const int G2 = m_Formations.GetFormationSize(e->m_Formation, 2);
  const float u = W * s;
  if (u < low) {
    // The shortfall expressed in aircraft of the player's type: 20 points at rating 10 are two
    // aircraft.
    const float v = (low - u) / V;
    int factor = 2;
    if (G0 >= (low - u) / W + s) {
      // The enemy could be that much stronger: the player's flight is made smaller instead.
      if (S - v < F1) return;
      const int activity = GetEnemyAirActivity();
      if (activity == 3) return;
      factor = activity == 1 ? 2 : 1;
    }
    // Factor 2 makes up the whole shortfall, factor 1 half of it, rounded up to whole elements.
    // Four aircraft missing in elements of two cost 2 elements with factor 2 and 1 with factor 1.
    const int elements = static_cast<int>(std::ceil(v * factor * 0.5f / F1));
    p->m_Size = static_cast<int16_t>(std::max(floorSize, S - elements * F1));
  } else if (u > high && G1 > 0) {
    const float x = (u - high) / W;
    const int elements = static_cast<int>(std::ceil(x / G1));
    // Eight enemies of rating 10 against an upper bound of 60 are two too many, so one element of
    // two goes and six remain. The floor is one element, or the formation's size at index 2 for
    // the other mission types.
    const int size = std::max(otherType ? G2 : G1, s - elements * G1);
    // The floor may lie above the present size, and this branch must never enlarge the flight.
    if (size < s) e->m_Size = static_cast<int16_t>(size);
  }
}

// Adds life to the airfields once the player's flight is complete, since positions and times are
// taken from it. Without a home and a target area for that flight no traffic is made.
void CampaignEngineClass::_CreateAirfieldTraffic() {
  const AircraftMissionClass* player = GetAircraftMission(m_Data.m_PlayerFlight);
  const TargetAreaClass* home = player ? m_World.GetTargetArea(player->m_HomeArea) : nullptr;
  const TargetAreaClass* target = player ? m_World.GetTargetArea(player->m_TargetArea) : nullptr;
  if (!home || !target) return;
  const Position2Class a = home->m_Position;
  const Position2Class r{target->m_Position.x - a.x, target->m_Position.y - a.y};
  const double reach = r.Length();
  const float t0 = Generator().GetAircraftMissionObjectiveTime(m_Data.m_PlayerFlight) - m_Settings.waypoint.takeoffTime;
  const double near = m_Settings.distance.nearPrimaryDist;
  auto fieldArea = [&](const AirfieldClass* f) { return f ? m_World.GetTargetArea(f->m_AreaIndex) : nullptr; };
  // 1. Supplies flown in to the airfields about the player's way.
  for (int n = 0; n < m_World.GetAirfieldCount(); ++n) {
    AirfieldClass* field = m_World.GetAirfield(n);
    const TargetAreaClass* area = fieldArea(field);
    if (!area || !field->m_Usable || !area->m_Active) continue;
    // On a surprise day supplies are flown only to the player's target field.
    if (m_SurpriseDay && field->m_AreaIndex != player->m_TargetArea) continue;
    const Position2Class d{area->m_Position.x - a.x, area->m_Position.y - a.y};
    if (r.LineDistance(d) > near) continue;
    CampaignForceClass* force = _FindFriendlyForce(area->m_Alignment & g_Mission.sideMask);
    AircraftMissionClass f = NewFlight(MISSION_TRANSFER, -1, 1, -1);
    f.m_TargetArea = field->m_AreaIndex;
    f.m_Flags |= FLIGHT_START_ON_GROUND;
    if (!force || !force->CreateSupplyFlight(&f, field, m_CampaignDate)) continue;
    FinishTaskedFlight(&f);
    const int k = AppendFlight(f, "_CreateAirfieldTraffic");
    AircraftMissionClass* made = GetAircraftMission(k);
    // A flight that could not be appended leaves its field usable and without a route.
    if (!made) continue;
    Generator().BuildFlightRoute(k);
    Generator().FindAircraftMissionBases(made);
    Generator().SetAircraftMissionObjectiveWaypoint(k);
    const double from = d.Length();
    // The start is scaled by how far along the player's way the field lies: with t0 of 1200 and a
    // field at half the distance it is 600, less a random lead. Fields beyond the target use t0
    // itself; the test on reach also avoids a division by zero.
    float start = reach > 1 && reach > from ? static_cast<float>(t0 * from / reach) : t0;
    start -= mathRandomFloat(m_Settings.waypoint.arrivalTimeDiff);
    made->m_StartTime = start;
    ComputeAircraftMissionWaypointTimes(made);
    // The field is spoken for once a supply flight uses it, and the test at the top of the loop
    // skips such fields.
    field->m_Usable = 0;
  }
  // 2. and 3. Aircraft parked on the airfields, and transports among them.
  for (int n = 0; n < m_World.GetAirfieldCount(); ++n) {
    AirfieldClass* field = m_World.GetAirfield(n);
    const TargetAreaClass* area = fieldArea(field);
    CampaignForceClass* force = area ? _FindFriendlyForce(area->m_Alignment & g_Mission.sideMask) : nullptr;
    if (!area || !area->m_Active || !force) continue;
    // Only forces other than the attacker are surprised; their parked aircraft are made with that
    // flag.
    const bool surprised = m_SurpriseDay && force != m_Attacker;
    const int atTarget = field->m_AreaIndex == m_PlayerObjectiveArea;
    // Each attempt has its own status entry on the field, holding the index of the parked flight
    // it made. A failed attempt leaves its entry alone.
    for (int attempt = 0; attempt < 2; ++attempt) {
      AircraftMissionClass f = NewFlight(MISSION_SCRIPTED, -1, 0, -1);
      f.m_TargetArea = field->m_AreaIndex;
      f.m_Flags |= FLIGHT_START_ON_GROUND;
      f.m_StartTime = -1;  // they stay where they stand
      if (!force->CreateParkedFlight(&f, field, attempt, surprised, atTarget)) continue;
      field->m_StatusEntries[attempt] = AppendFlight(f, "_CreateAirfieldTraffic");
    }
    // The transport shares the second entry, so it is tried only where the second parked flight
    // left that entry negative.
    if (field->m_StatusEntries[1] >= 0) continue;
    AircraftMissionClass f = NewFlight(MISSION_TRANSPORT, -1, 0, -1);
    f.m_TargetArea = field->m_AreaIndex;
    if (force->CreateTransportFlight(&f, field, m_CampaignDate, surprised && atTarget))
      field->m_StatusEntries[1] = AppendFlight(f, "_CreateAirfieldTraffic");
  }
}
