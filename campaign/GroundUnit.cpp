/*
 * Runs a ground unit on the graph of strategic nodes: where it stands, whom it attacks, what it
 * loses and where it moves. A unit and its node point at each other, and TakeNode and LeaveNode
 * keep the two ends in step, while m_Location keeps the area number when the node is released.
 * DailyUpdate seats the unit from that number, ChooseAttackTarget picks a neighbour, and the Fill
 * methods write the unit into a mission group and keep its index in m_Mission. GetUnitResult turns
 * that mission and the neighbours' strength into losses, a retreat or an advance, and EndTurn
 * frees the node again.
 */
#include "GroundUnit.h"

#include <algorithm>

#include "CampaignEngine.h"
#include "CampaignForce.h"
#include "CampaignGlobals.h"
#include "GenerationMath.h"
#include "MissionGlobals.h"
#include "Shell.h"
#include "StrategicNode.h"
#include "common/PercentChance.h"

namespace {

// As the callers read it, 1 is the same side and 0 an opponent. The 2 given without an engine
// matches neither, so TakeNode then refuses, while tests for "not an opponent" pass.
int compareSides(int a, int b) { return g_CampaignEngine ? g_CampaignEngine->msnCompareSides(a, b) : 2; }

int areaFlags(int area) { return g_CampaignEngine ? g_CampaignEngine->msnGetTargetAreaFlags(area) : 0; }

// Retreats push the unit ahead of them back in turn; a chain longer than the graph is a loop.
int retreatDepth = 0;
constexpr int kMaxRetreatChain = 64;

}  // namespace

// Without a definition the unit keeps its defaults, and DailyUpdate and FillMissionRecord stop at
// the null m_GroundDefinition. The type is set before the texture lookup because the lookup takes
// it.
CampaignGroundUnitClass::CampaignGroundUnitClass(const GroundUnitDefinition* d)
    : CampaignUnitClass(d), m_GroundDefinition(d) {
  if (!d) return;
  m_Type = d->type;
  if (g_CampaignEngine) m_TextureSet = g_CampaignEngine->FindGroundTextureSet(m_Type, m_Texture, d->nation);
}

// The node holds a plain pointer to its occupant, which would dangle if the unit went without
// clearing it.
CampaignGroundUnitClass::~CampaignGroundUnitClass() { LeaveNode(); }

CampaignForceClass* CampaignGroundUnitClass::Force() const {
  return g_CampaignEngine ? g_CampaignEngine->GetForce(GetForceIndex()) : nullptr;
}

// ---- nodes -----------------------------------------------------------------------------------

int CampaignGroundUnitClass::GetNodeDistance() const {
  // -1 stands for a unit on no node, so callers that compare distances check the node first.
  return m_pCurrentBaseNode ? m_pCurrentBaseNode->GetDistance(GetForceIndex()) : -1;
}

int CampaignGroundUnitClass::IsOnFrontLine() const { return m_pCurrentBaseNode && m_pCurrentBaseNode->IsFrontLineNode(); }

int CampaignGroundUnitClass::HopsTo(StrategicNodeClass* node) const {
  return m_pCurrentBaseNode ? m_pCurrentBaseNode->HopsTo(node, 1) : -1;
}

// Seats the unit on a node of its own side and returns 1, or returns 0 and changes nothing. It
// releases the old node itself, so a successful move needs no LeaveNode before it.
int CampaignGroundUnitClass::TakeNode(StrategicNodeClass* node) {
  if (!node || compareSides(node->GetCurrentFlags(), GetSide()) != 1) return 0;
  const CampaignGroundUnitClass* occupant = node->GetOccupant();
  // An occupant blocks the node unless it is an opponent or already has a move target. The test
  // does not exempt the unit itself: seated here with no move target, it would be refused, so a
  // unit taking its own node again has to leave it first, as DailyUpdate does.
  if (occupant && compareSides(occupant->GetSide(), GetSide()) != 0 && occupant->m_MoveTarget < 0) return 0;
  LeaveNode();
  node->SetOccupant(this);
  m_pCurrentBaseNode = node;
  m_Location = node->GetArea();
  return 1;
}

void CampaignGroundUnitClass::LeaveNode() {
  // A unit that was displaced by TakeNode still points at the node, whose occupant is by then
  // another unit. The check keeps it from evicting the newcomer.
  if (m_pCurrentBaseNode && m_pCurrentBaseNode->GetOccupant() == this) m_pCurrentBaseNode->SetOccupant(nullptr);
  m_pCurrentBaseNode = nullptr;
}

void CampaignGroundUnitClass::LeaveNodeAndRetire() {
  LeaveNode();
  Retire();
}

void CampaignGroundUnitClass::CheckRetirement(const DateClass& date) {
  if (m_Active && m_Definition && m_Definition->hasRetireDate && date >= m_Definition->retireDate) LeaveNodeAndRetire();
}

void CampaignGroundUnitClass::Reseat() {
  // Only a unit still in the war stands on a node: an empty one would hold it for nobody.
  if (!m_Active) return;
  // An area without a node gives null, which TakeNode refuses, so the unit falls through to the
  // end and is taken out of the war with no location.
  StrategicNodeClass* node = g_CampaignEngine ? g_CampaignEngine->_FindNodeByArea(m_Location) : nullptr;
  if (TakeNode(node)) {
    // Standing on a node that was loaded as the opponent's costs 5 supply, down to 0 at the least.
    if (compareSides(node->GetLoadFlags(), GetSide()) == 0) m_Supply = static_cast<int16_t>(std::max(m_Supply - 5, 0));
    return;
  }
  LeaveNode();
  m_Location = -1;
  m_Active = 0;
}

// ---- the day ---------------------------------------------------------------------------------

void CampaignGroundUnitClass::DailyUpdate(const DateClass& date) {
  CampaignUnitClass::DailyUpdate(date);
  // The node is released before the early returns, so a unit that is inactive or retires below
  // does not go on holding it.
  LeaveNode();
  if (!m_Active || !m_GroundDefinition) return;
  m_OffensivePeriod = date >= m_GroundDefinition->startOffensiveDate;
  if (m_Location < 0) {
    Retire();
    return;
  }
  StrategicNodeClass* node = g_CampaignEngine ? g_CampaignEngine->_FindNodeByArea(m_Location) : nullptr;
  // An area outside the graph is allowed: the unit stays active there without a node unless the
  // area belongs to the opponent, which retires it.
  if (!node) {
    LeaveNode();
    if (compareSides(areaFlags(m_Location), GetSide()) != 0) Retire();
    return;
  }
  if (TakeNode(node)) {
    if (node->IsFrontLineNode()) m_Intelligence = std::max<int16_t>(m_Intelligence, 15);
    return;
  }
  CampaignGroundUnitClass* occupant = node->GetOccupant();
  const int area = node->GetCurrentFlags();
  // The node was refused. If the area is friendly and its occupant is a strictly weaker friend,
  // that unit is disbanded and this one takes its place: 60 replaces 45, but 45 against 45 does
  // not. Otherwise this unit drops out as inactive.
  if (occupant && compareSides(area, GetSide()) == 1 && compareSides(occupant->GetSide(), area) == 1 &&
      occupant->GetEffectiveStrength() < GetEffectiveStrength()) {
    occupant->Disband();
    TakeNode(node);
    return;
  }
  m_Active = 0;
}

void CampaignGroundUnitClass::EndTurn(int* pool, int percentage, int forceSupply, int forceMorale, int allowRefill) {
  if (!m_Active) return;
  if (m_AttackTarget < 0) m_Mission = -1;
  CampaignUnitClass::EndTurn(pool, percentage, forceSupply, forceMorale, allowRefill);
  CommitIntelligence();
  // Released last, after the base class has finished the turn. m_Location is kept, and the next
  // DailyUpdate finds the node again from it.
  LeaveNode();
}

// ---- attacks and moves -----------------------------------------------------------------------

int CampaignGroundUnitClass::ChooseAttackTarget(int minimumDistance) {
  // The old choice is cleared before any early return, so a unit that may not attack keeps no
  // target from an earlier turn. The result is the drawn weight, negative for an empty node two or
  // more steps from the objective, and 0 for no attack.
  m_AttackTarget = m_AttackConnection = -1;
  m_Defending = 0;
  StrategicNodeClass* node = m_pCurrentBaseNode;
  if (!m_Active || !m_OffensivePeriod || !node || m_Supply <= 25 || PercentOfMaximum(m_Strength) <= 25) return 0;
  const int d = GetNodeDistance();
  if (d <= 2 && d <= minimumDistance) return 0;
  const int force = GetForceIndex();
  const int own = GetEffectiveStrength();
  WeightedChoiceClass choice;
  int smallest = -1;
  for (int i = 0; i < node->GetNeighbourCount(); ++i) {
    const StrategicNodeClass* n = node->GetNeighbour(i);
    if (compareSides(n->GetCurrentFlags(), GetSide()) != 0) continue;
    const int l = n->GetDistance(force);
    // Taken before the filters below, so it covers the opposing neighbours that the first pass
    // skips; the second pass needs it.
    if (smallest < 0 || l < smallest) smallest = l;
    // A node that was not loaded as the opponent's is worth taking back in any direction; other
    // nodes must lie nearer the objective than this one.
    const bool liberate = compareSides(n->GetLoadFlags(), GetSide()) != 0;
    if (!liberate && l >= d) continue;
    const CampaignGroundUnitClass* occupant = n->GetOccupant();
    // The + 50 keeps a somewhat stronger defender attackable. With 60 against an estimated 40 the
    // weight is 70, or 170 when the node is to be liberated; an empty node starts at 100.
    int w = occupant ? std::max(1, own - occupant->EstimatedStrength() + 50) : 100;
    if (liberate) w += 100;
    choice.Add(i, w);
  }
  // The weights above are at least 1, so a total of 0 means no neighbour qualified. The second
  // pass then accepts the opposing neighbours at the smallest distance, even if that is no
  // progress.
  if (choice.GetTotal() <= 0) {
    for (int i = 0; i < node->GetNeighbourCount(); ++i) {
      const StrategicNodeClass* n = node->GetNeighbour(i);
      if (compareSides(n->GetCurrentFlags(), GetSide()) != 0 || n->GetDistance(force) != smallest) continue;
      const CampaignGroundUnitClass* occupant = n->GetOccupant();
      if (!occupant) {
        choice.Add(i, 50);
        continue;
      }
      const int h = (own - occupant->EstimatedStrength()) / 2;
      // Half the difference plus 25, with a floor of 1: 40 against 80 gives -20 and weight 5, 30
      // against 80 gives -25 and weight 1.
      choice.Add(i, h > -24 ? h + 25 : 1);
    }
  }
  const int drawn = choice.PickRandom();
  if (drawn < 0) return 0;
  const StrategicNodeClass* n = node->GetNeighbour(drawn);
  m_AttackConnection = drawn;
  m_AttackTarget = n->GetArea();
  const int w = choice.GetWeight(drawn);
  return n->GetDistance(force) >= 2 && !n->GetOccupant() ? -w : w;
}

int CampaignGroundUnitClass::CanMoveUpTo(int area) const {
  const StrategicNodeClass* node = m_pCurrentBaseNode;
  if (!m_Active || !m_OffensivePeriod || !node) return 0;
  // One opposing unit on any neighbour pins this unit, whichever area was asked for.
  for (int i = 0; i < node->GetNeighbourCount(); ++i) {
    const CampaignGroundUnitClass* occupant = node->GetNeighbour(i)->GetOccupant();
    if (occupant && compareSides(occupant->GetSide(), GetSide()) == 0) return 0;
  }
  const int i = node->FindNeighbourIndex(area);
  return i >= 0 && node->GetNeighbour(i)->GetDistance(GetForceIndex()) < GetNodeDistance() ? 1 : 0;
}

int CampaignGroundUnitClass::MoveToNode(StrategicNodeClass* node, int pay) {
  // Kept because TakeNode replaces m_pCurrentBaseNode, and the hops are counted from the old node.
  StrategicNodeClass* from = m_pCurrentBaseNode;
  const int hops = from ? from->HopsTo(node, 1) : -1;
  if (!TakeNode(node)) return 0;
  if (!pay) return 1;
  // The loss is bounded by 10 per hop and by what lies above 40. With strength 55 and three hops
  // the bound is min(30, 15) = 15, so the march alone does not bring the unit under 40. No route
  // gives -1 hops, which counts as 0.
  if (m_Strength > 40)
    m_Strength = static_cast<int16_t>(m_Strength - mathRandomInt(std::min(10 * std::max(hops, 0), m_Strength - 40)));
  RaiseIntelligence(mathRandomInt(20) + 10, 1);
  m_Supply = static_cast<int16_t>(std::max(0, m_Supply - mathRandomInt(10)));
  return 1;
}

// Picks a friendly neighbour as move target and settles what happens to the unit standing there.
// The move is only recorded here; the unit stays on its node. An unforced retreat from a held area
// trades places with a stronger unit, any other one pushes the occupant on or fails.
void CampaignGroundUnitClass::Retreat(int forced) {
  StrategicNodeClass* node = m_pCurrentBaseNode;
  CampaignForceClass* force = Force();
  if (!node || !g_CampaignEngine) {
    m_Operational = 0;
    return;
  }
  const MissionWorldClass& world = g_CampaignEngine->World();
  const int base = force ? force->GetBaseArea() : -1;
  const int myDist = world.GetTargetAreaDistanceKm(base, m_Location);
  if (myDist <= 0) {
    if (forced) m_Operational = 0;
    return;
  }
  // The depth counts nested pushes across all units: the first retreat runs at 0, and one reached
  // at depth 64 ends with its unit out of operation.
  if (retreatDepth >= kMaxRetreatChain) {
    m_Operational = 0;
    return;
  }
  const bool held = compareSides(areaFlags(m_Location), GetSide()) == 1;
  const bool swap = held && !forced;
  const int own = GetEffectiveStrength();
  WeightedChoiceClass choice;
  for (int i = 0; i < node->GetNeighbourCount(); ++i) {
    const StrategicNodeClass* n = node->GetNeighbour(i);
    const int area = n->GetArea();
    // From a held area the way must lead closer to the base; a unit that lost its area may go to
    // any friendly neighbour.
    if (held && world.GetTargetAreaDistanceKm(base, area) >= myDist) continue;
    if (compareSides(n->GetCurrentFlags(), GetSide()) != 1) continue;
    if (force && !force->IsAreaFreeOfMoves(area)) continue;
    const CampaignGroundUnitClass* occupant = n->GetOccupant();
    int w = 100;
    if (occupant && swap) {
      // A swap must bring in a stronger unit that is not already moving. With 40 here and 65 there
      // the weight is 25; without a swap that occupant would give 100 - 65 = 35, and an empty node
      // 100.
      if (occupant->m_MoveTarget >= 0 || occupant->GetEffectiveStrength() <= own) continue;
      w = occupant->GetEffectiveStrength() - own;
    } else if (occupant) {
      w = 100 - occupant->GetEffectiveStrength();
    }
    if (w > 0) choice.Add(i, w);
  }
  const int drawn = choice.PickRandom();
  if (drawn >= 0) {
    StrategicNodeClass* n = node->GetNeighbour(drawn);
    m_MoveTarget = n->GetArea();
    if (CampaignGroundUnitClass* occupant = n->GetOccupant()) {
      if (swap) {
        occupant->SetMoveTarget(m_Location);
      } else if (own < occupant->GetEffectiveStrength()) {
        ++retreatDepth;
        occupant->Retreat(1);
        --retreatDepth;
      } else {
        m_Operational = 0;
        m_Destroyed = 1;
      }
    }
  } else if (!swap) {
    m_Operational = 0;
  }
  RaiseIntelligence(static_cast<int>(mathRandomFloat(25)) + (held ? 0 : 50), 1);
  m_Supply = static_cast<int16_t>(std::max(0, m_Supply - static_cast<int>(mathRandomFloat(held ? 10.0f : 20.0f))));
  m_Morale = static_cast<int16_t>(std::max(0, m_Morale - static_cast<int>(mathRandomFloat(held ? 5.0f : 10.0f))));
}

// ---- the turn's result -----------------------------------------------------------------------

void CampaignGroundUnitClass::GetUnitResult(const MissionStatusClass* result, int frontActive, int rating, int offensive) {
  // Cleared before ComputeMissionLosses, because the ground battle's losses are added to m_Losses
  // further down.
  m_Losses = 0;
  m_Operational = m_Active;
  BeginIntelligence();
  if (!m_Active) return;
  // The unit's group is counted among the ground groups, whose entries follow the flights'.
  if (result && m_Mission >= 0) m_Mission += result->m_FirstGroundEntry;
  CampaignUnitClass::ComputeMissionLosses(result, frontActive, rating);

  const float own = CombatValue();
  // Lost: its area taken in this turn's ground battle.
  const bool lost = compareSides(areaFlags(m_Location), GetSide()) != 1;
  StrategicNodeClass* node = m_pCurrentBaseNode;
  int friends = 0, enemies = 0;
  float loss = 0, ratio = 0;
  if (frontActive && node) {
    for (int i = 0; i < node->GetNeighbourCount(); ++i) {
      const StrategicNodeClass* n = node->GetNeighbour(i);
      if (compareSides(n->GetCurrentFlags(), GetSide()) != 0) {
        ++friends;
        continue;
      }
      const CampaignGroundUnitClass* occupant = n->GetOccupant();
      if (!occupant || compareSides(occupant->GetSide(), GetSide()) != 0) continue;
      ++enemies;
      const float e = occupant->CombatValue();
      // A stronger neighbour hits hard with a chance equal to its lead. With 40 against 70 that is
      // 30 percent for a loss of 15, otherwise a random loss up to 8.
      if (e > own)
        loss += rndPercentChance(static_cast<int>(e - own)) ? e * 0.2f + 1 : mathRandomFloat(e * 0.1f + 1);
      else
        loss += mathRandomFloat(e * 0.05f);
      if (own > 0) ratio = std::max(ratio, e / own);
    }
  }
  const int maximum = GetMaximum();
  if (loss > 0) {
    loss = cmpScaleByLength(loss);
    // Experience and a rating above 100 absorb part of the loss. With maximum 100, experience 60
    // and rating 120 this is 50 x 0.25 percent of 100, or 12.5.
    if (rating > 100) loss = std::max(0.0f, loss - (m_Experience * 0.5f + rating - 100) * 0.25f * maximum * 0.01f);
    // A unit without a mission loses at most its strength beyond the supplied share: strength 80,
    // maximum 100 and supply 60 cap the loss at 20.
    if (m_Mission < 0) loss = std::max(0.0f, std::min(loss, m_Strength - maximum * m_Supply * 0.01f));
  }
  // Moving and being out in the open: a unit that moves, or that has lost its area.
  const float moving = std::max(0.0f, (100 - (m_Experience * 0.3f + 70)) * m_Strength * 0.01f);
  if (!lost) {
    if (m_MoveTarget >= 0) loss += mathRandomFloat(moving);
  } else if (enemies) {
    // The percentage of the maximum that is spared. Supply 50 and experience 60 give 21, but two
    // friendly neighbours raise it to 40, leaving a random loss up to 60 percent. Five friends
    // bring the bound to 0.
    float t = m_Supply * m_Experience * 0.007f;
    if (friends && 20.0f * friends > t) t = 20.0f * friends;
    loss += mathRandomFloat(std::max(0.0f, (100 - t) * maximum * 0.01f));
  } else {
    loss += mathRandomFloat(moving);
  }
  m_Losses = static_cast<int16_t>(std::min(32767, m_Losses + cmpCeilToInt(loss)));
  if (enemies && m_Intelligence < 100)
    RaiseIntelligence(m_Mission < 0 ? mathRandomInt(10) + 5 * enemies : mathRandomInt(20) + 10 * enemies, 0);

  if (!CheckDestroyed() || m_MoveTarget >= 0) return;
  if (lost) {
    bool retreats = false;
    // The stronger the worst neighbour, the fewer rolls save the unit. At ratio 1.5 with morale 30
    // and supply 20 the chances are 80 and 70 percent, so both fail in 6 percent of cases. Above
    // 6, or without combat value, it is destroyed.
    if (own > 0) {
      if (ratio <= 2)
        retreats = rndPercentChance(m_Morale + 50) || rndPercentChance(m_Supply + 50);
      else if (ratio <= 3)
        retreats = rndPercentChance(m_Morale) || rndPercentChance(m_Supply);
      else if (ratio <= 6)
        retreats = rndPercentChance(m_Supply);
    }
    if (retreats) {
      Retreat(1);
    } else {
      m_Operational = 0;
      m_Destroyed = 1;
    }
    return;
  }

  // Held: an advance towards the objective, into a neighbour no unit of the force is going to.
  const bool supplied = rndPercentChance(m_Supply) != 0;
  const bool willing = rndPercentChance(m_Morale) != 0;
  // An offensive overrides both rolls; otherwise both must succeed, so supply 80 and morale 50 let
  // 40 percent through.
  if (!node || (!offensive && !(supplied && willing))) return;
  CampaignForceClass* force = Force();
  const int own2 = GetEffectiveStrength();
  const int d = GetNodeDistance();
  WeightedChoiceClass choice;
  int held = 0;
  for (int i = 0; i < node->GetNeighbourCount(); ++i) {
    const StrategicNodeClass* n = node->GetNeighbour(i);
    const CampaignGroundUnitClass* occupant = n->GetOccupant();
    if (compareSides(n->GetCurrentFlags(), GetSide()) == 0 && occupant && compareSides(occupant->GetSide(), GetSide()) == 0) {
      ++held;
      continue;
    }
    if (n->GetDistance(GetForceIndex()) >= d || (force && !force->IsAreaFreeOfMoves(n->GetArea()))) continue;
    if (!occupant) {
      choice.Add(i, own2);
    } else if (occupant->m_MoveTarget < 0 && occupant->GetEffectiveStrength() < own2) {
      choice.Add(i, std::max(1, (own2 - occupant->GetEffectiveStrength()) / 2));
    }
  }
  // Any opposing unit on an opposing neighbour keeps this one in place, whatever the loop has
  // collected.
  if (held) return;
  const int drawn = choice.PickRandom();
  if (drawn < 0) return;
  StrategicNodeClass* n = node->GetNeighbour(drawn);
  // The weight doubles as a percentage. With 60 against a friend of 30 it is 15, which supply 80
  // cuts to 12; an offensive keeps the 15, and into an empty node it is certain.
  int chance = choice.GetWeight(drawn);
  if (!offensive)
    chance = chance * m_Supply / 100;
  else if (!n->GetOccupant())
    chance = 100;
  if (!rndPercentChance(chance)) return;
  m_MoveTarget = n->GetArea();
  if (CampaignGroundUnitClass* occupant = n->GetOccupant()) occupant->SetMoveTarget(m_Location);
}

// ---- the day's ground groups -----------------------------------------------------------------

void CampaignGroundUnitClass::FillMissionRecord(GroundMissionClass* group, int percentage) {
  if (!group || !m_GroundDefinition || !g_CampaignEngine) return;
  group->m_GroundType = m_Type;
  group->m_Alignment = GetSide();
  group->m_Nation = static_cast<int16_t>(GetNationId());
  // A percentage below 1 means the whole strength.
  int count = percentage < 1 ? m_Strength : percentage * m_Strength / 100;
  const int formation = m_GroundDefinition->formation[0] ? g_CampaignEngine->msnFindFormation(m_GroundDefinition->formation) : -1;
  group->m_Formation = static_cast<int16_t>(formation);
  // Without a formation the group is the unit's share of its full strength (its own count when
  // the data gives it no maximum).
  if (formation < 0 && GetMaximum() > 0)
    count = PercentOfMaximum(count);
  else if (formation >= 0)
    count = std::clamp(count, 3, std::max(3, g_CampaignEngine->msnGetFormationSize(formation, 0)));
  // A negative limit means none. It is applied after the formation's minimum of 3, so a lower
  // limit wins.
  if (m_GroundDefinition->maxObjectsPerMission >= 0) count = std::min(count, m_GroundDefinition->maxObjectsPerMission);
  group->m_Size = static_cast<int16_t>(std::clamp(count, 0, MISSION_UNITS));
  group->m_GroupValue = group->m_ObjectNumber = group->m_Unused = -1;
  group->m_TextureSet = static_cast<int16_t>(m_TextureSet);
  // This index is relative to the ground groups; GetUnitResult adds the first ground entry to
  // reach the status record.
  m_Mission = group->m_StatusIndex;
}

void CampaignGroundUnitClass::FillAttackMission(GroundMissionClass* group, int useAttackPoint) {
  if (!m_Active || !group) return;
  int percentage = 100;
  // Without a chosen connection the group keeps the position it came with and is filled at full
  // percentage; at an attack point the supply sets its size.
  if (useAttackPoint && m_pCurrentBaseNode && m_AttackConnection >= 0) {
    const Position2Class p = m_pCurrentBaseNode->GetAttackPoint(m_AttackConnection);
    group->m_Position = PositionClass(p.x, p.y, 0);
    percentage = m_Supply;
  }
  FillMissionRecord(group, percentage);
  m_Defending = 1;
}

int CampaignGroundUnitClass::FillDefenceMission(GroundMissionClass* group) {
  StrategicNodeClass* node = m_pCurrentBaseNode;
  // A unit that already has a mission is refused, so it does not fill two groups.
  if (!m_Active || m_Mission >= 0 || !group || !node || !g_CampaignEngine) return 0;
  PositionClass at;
  g_CampaignEngine->msnGetTargetAreaPosition(m_Location, &at);
  group->m_Position = at;
  const int force = GetForceIndex();
  const int d = node->GetDistance(force);
  int value = 100;
  int percentage = 100;
  const StrategicNodeClass* facing = nullptr;
  // A unit that is not attacking faces its likeliest threat. An occupied neighbour weighs at least
  // 20 and an empty one 10, halved at equal distance and cut to a fifth farther from the
  // objective. With no opponent around, it faces a friendly neighbour nearer the objective.
  if (m_AttackConnection < 0) {
    WeightedChoiceClass choice;
    const StrategicNodeClass* fallback = nullptr;
    for (int i = 0; i < node->GetNeighbourCount(); ++i) {
      const StrategicNodeClass* n = node->GetNeighbour(i);
      if (compareSides(n->GetCurrentFlags(), GetSide()) != 0) {
        if (n->GetDistance(force) < d && (!fallback || rndPercentChance(50))) fallback = n;
        continue;
      }
      const CampaignGroundUnitClass* occupant = n->GetOccupant();
      int w = occupant ? std::max(20, occupant->EstimatedStrength()) : 10;
      if (n->GetDistance(force) == d) w /= 2;
      if (n->GetDistance(force) > d) w /= 5;
      choice.Add(i, w);
    }
    const int drawn = choice.PickRandom();
    facing = drawn >= 0 ? node->GetNeighbour(drawn) : fallback;
    value = m_Supply;
    percentage = m_Supply / 2;
  } else {
    facing = node->GetNeighbour(m_AttackConnection);
  }
  if (facing) {
    // The attack point belongs to the neighbour's connection back to this area. If there is none,
    // the area's own position set above stands.
    const int back = facing->FindNeighbourIndex(m_Location);
    if (back >= 0) {
      const Position2Class p = facing->GetAttackPoint(back);
      group->m_Position = PositionClass(p.x, p.y, 0);
    }
  }
  FillMissionRecord(group, percentage);
  // Must follow FillMissionRecord, which resets the group value to -1.
  group->m_GroupValue = static_cast<int16_t>(value);
  m_Defending = 0;
  return 1;
}
