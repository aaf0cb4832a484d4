// The engine's forces: made from the definition with their units, the base nodes and the
// distances towards each force's enemy, the services the units reach the forces by, and the
// choice of a squadron's base.
#include <algorithm>

#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignForce.h"
#include "FrontLine.h"
#include "GroundUnit.h"
#include "MissionGlobals.h"
#include "Roster.h"
#include "StrategicNode.h"

// The grid keeps a raw pointer to the force of its last run, so it and the two loose pointers go
// before the forces they may refer to.
void CampaignEngineClass::FreeForces() {
  m_PlayerUnit = nullptr;
  m_Attacker = nullptr;
  m_Grid.reset();
  m_Forces.clear();
}

// Starts from an empty list, so a second call rebuilds instead of appending. The order matters:
// units look up their force by number, so the forces come first, and distances start from base
// areas and base flags, so those follow. A force's place in m_Forces is its place in the
// definition.
void CampaignEngineClass::_CreateForces() {
  FreeForces();
  m_Data.m_Header.m_StartDate = m_CampaignDate;
  const int forces = m_Definition.forces.GetCount();
  for (int f = 0; f < forces; ++f) {
    m_Forces.push_back(std::make_unique<CampaignForceClass>(m_Definition.forces.GetAt(f)));
    m_Forces.back()->InitAircraftTypes(m_CampaignDate);
  }
  // Units whose force number names no force stay out of the campaign.
  for (int u = 0; u < m_Definition.airUnits.GetCount(); ++u)
    if (CampaignForceClass* force = GetForce(m_Definition.airUnits.GetAt(u)->forceIndex))
      force->AddAirUnit(m_Definition.airUnits.GetAt(u));
  for (int u = 0; u < m_Definition.groundUnits.GetCount(); ++u)
    if (CampaignForceClass* force = GetForce(m_Definition.groundUnits.GetAt(u)->forceIndex))
      force->AddGroundUnit(m_Definition.groundUnits.GetAt(u));
  for (int u = 0; u < m_Definition.carrierUnits.GetCount(); ++u)
    if (CampaignForceClass* force = GetForce(m_Definition.carrierUnits.GetAt(u)->forceIndex))
      force->AddCarrierUnit(m_Definition.carrierUnits.GetAt(u));

  for (const auto& force : m_Forces)
    if (StrategicNodeClass* base = _FindNodeByArea(force->GetBaseArea())) base->SetBaseNode(1);
  // Distances count hops towards the enemy's base.
  for (const auto& force : m_Forces) {
    // With two mutually hostile forces 0 and 1, the node at 1's base computes distances under
    // index 0 and the node at 0's base under index 1. The second pass repeats the same pair. A
    // force without a hostile one is skipped.
    const CampaignForceClass* hostile = _FindHostileForceOf(force.get());
    if (!hostile) continue;
    if (StrategicNodeClass* node = _FindNodeByArea(hostile->GetBaseArea())) node->ComputeDistances(force->GetIndex());
    if (StrategicNodeClass* node = _FindNodeByArea(force->GetBaseArea())) node->ComputeDistances(hostile->GetIndex());
  }
  // Nodes flagged as bases add their distances by the same convention: the index is that of the
  // force hostile to the node's current owner, the one that would advance on it.
  for (int n = 0; n < GetNodeCount(); ++n) {
    StrategicNodeClass* node = GetNode(n);
    if (!node || !node->IsBaseNode()) continue;
    if (const CampaignForceClass* hostile = _FindHostileForce(node->GetCurrentFlags()))
      node->ComputeDistances(hostile->GetIndex());
  }
}

// Range-checks the index, so a bad force number gives null. The unit loops above and the accessors
// below rely on this instead of checking for themselves.
CampaignForceClass* CampaignEngineClass::GetForce(int index) const {
  return index >= 0 && index < GetForceCount() ? m_Forces[static_cast<size_t>(index)].get() : nullptr;
}

// msnCompareSides answers 1 for friendly and 0 for hostile; other answers match neither search.
// The first match in list order wins.
CampaignForceClass* CampaignEngineClass::_FindFriendlyForce(int sideBits) const {
  for (const auto& f : m_Forces)
    if (const_cast<CampaignEngineClass*>(this)->msnCompareSides(f->GetSide(), sideBits) == 1) return f.get();
  return nullptr;
}

CampaignForceClass* CampaignEngineClass::_FindHostileForce(int sideBits) const {
  for (const auto& f : m_Forces)
    if (const_cast<CampaignEngineClass*>(this)->msnCompareSides(f->GetSide(), sideBits) == 0) return f.get();
  return nullptr;
}

CampaignForceClass* CampaignEngineClass::_FindHostileForceOf(const CampaignForceClass* force) const {
  return force ? _FindHostileForce(force->GetSide()) : nullptr;
}

int CampaignEngineClass::GetForceAirUnitCount(int force) const {
  const CampaignForceClass* f = GetForce(force);
  return f ? f->GetAirUnitCount() : 0;
}

int CampaignEngineClass::GetForceGroundUnitCount(int force) const {
  const CampaignForceClass* f = GetForce(force);
  return f ? f->GetGroundUnitCount() : 0;
}

CampaignAirUnitClass* CampaignEngineClass::GetForceAirUnit(int force, int unit) const {
  const CampaignForceClass* f = GetForce(force);
  return f ? f->GetAirUnit(unit) : nullptr;
}

CampaignGroundUnitClass* CampaignEngineClass::GetForceGroundUnit(int force, int unit) const {
  const CampaignForceClass* f = GetForce(force);
  return f ? f->GetGroundUnit(unit) : nullptr;
}

// The answer for an unknown force is -1, because 0 is a valid aircraft type index.
int CampaignEngineClass::GetForceAircraftType(int force, int role) const {
  const CampaignForceClass* f = GetForce(force);
  return f ? f->GetAircraftType(role) : -1;
}

// Negative distances are raised to 0, so 0 may mean the base itself, an unknown force or no usable
// distance.
int CampaignEngineClass::GetDistanceFromForceBase(int force, int area) const {
  const CampaignForceClass* f = GetForce(force);
  return f ? std::max(0, m_World.GetTargetAreaDistanceKm(f->GetBaseArea(), area)) : 0;
}

int CampaignEngineClass::IsAreaFreeOfMoves(int force, int area) const {
  const CampaignForceClass* f = GetForce(force);
  return f ? f->IsAreaFreeOfMoves(area) : 0;
}

CampaignAirUnitClass* CampaignEngineClass::_FindAirUnitForFlight(int flight) const {
  for (const auto& f : m_Forces)
    if (CampaignAirUnitClass* u = f->FindAirUnitByMission(flight)) return u;
  return nullptr;
}

// ---- bases -------------------------------------------------------------------------------------

int CampaignEngineClass::AreaSideAtStart(int area) const {
  // Once a snapshot exists it decides the side, so areas that changed hands since do not alter the
  // choice of bases.
  if (m_HasAlignmentSnapshot) return GetSnapshotSide(area);
  const TargetAreaClass* a = m_World.GetTargetArea(area);
  return a ? a->m_Alignment : 0;
}

// The forces share one array, so squadrons of different forces on the same field count together.
// Run this before picking a base, as the pickers read the counts.
void CampaignEngineClass::_CountAirfieldUsage() {
  m_AirfieldUsage.assign(static_cast<size_t>(m_World.GetAirfieldCount()), 0);
  for (const auto& f : m_Forces) f->CountAirUnitsPerAirfield(m_AirfieldUsage.data(), static_cast<int>(m_AirfieldUsage.size()));
}

// Passes on active airfields that were friendly at the start and carry a bit of the size class,
// along with their squadron count. Fields beyond the usage table count as unused.
template <class Consider>
void CampaignEngineClass::ForEachBaseAirfield(int sideBits, int sizeClass, Consider consider) {
  for (int n = 0; n < m_World.GetAirfieldCount(); ++n) {
    const AirfieldClass* field = m_World.GetAirfield(n);
    const TargetAreaClass* area = field ? m_World.GetTargetArea(field->m_AreaIndex) : nullptr;
    if (!area || !area->m_Active || msnCompareSides(AreaSideAtStart(field->m_AreaIndex), sideBits) != 1) continue;
    if (!area->GetTypeBits(sizeClass)) continue;
    consider(*field, n < static_cast<int>(m_AirfieldUsage.size()) ? m_AirfieldUsage[n] : 0);
  }
}

// Draws a base farther from the front than the reference area, or nearer to it, and returns its
// area index rather than its airfield number. Full fields and those at the same distance drop out.
int CampaignEngineClass::_PickBaseAirfield(int sideBits, int sizeClass, int referenceArea, int farther) {
  const int d = m_World.GetFrontLineDistance(referenceArea);
  WeightedChoiceClass choice;
  ForEachBaseAirfield(sideBits, sizeClass, [&](const AirfieldClass& field, int used) {
    if (used >= field.m_NumSquadrons) return;
    const int e = m_World.GetFrontLineDistance(field.m_AreaIndex);
    int weight = 0;
    if (farther && e > d)
      weight = e - d;
    else if (!farther && e < d)
      weight = d - e;
    else
      return;
    // The gain in distance is shared among the squadrons there. With the reference at 100, a field
    // at 160 and one squadron present, the weight is 60 / 2 = 30.
    choice.Add(field.m_AreaIndex, weight / (used + 1));
  });
  return choice.PickRandom();
}

// Ignores the front and admits full fields at weight 1, so they remain a last resort. A field for
// three squadrons with one present weighs 2 * 10 + 50 = 70.
int CampaignEngineClass::_PickAnyBaseAirfield(int sideBits, int sizeClass) {
  WeightedChoiceClass choice;
  ForEachBaseAirfield(sideBits, sizeClass, [&](const AirfieldClass& field, int used) {
    const int room = field.m_NumSquadrons - used;
    choice.Add(field.m_AreaIndex, room > 0 ? room * 10 + 50 : 1);
  });
  return choice.PickRandom();
}
