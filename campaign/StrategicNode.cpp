/*
 * Runs a graph of campaign areas in which nodes point at neighbour nodes, and answers questions of
 * side, distance and attack position over it. A node starts from its definition, and Link must run
 * once the node list is filled, since the walks, side counts and attack points go through the
 * neighbours it stores. Sides and positions are read live from g_CampaignEngine, with neutral
 * answers when there is none. SpreadDistance and Search both recurse from node to node and leave
 * their state in the nodes: a distance per force, and a mark per search.
 */
#include "StrategicNode.h"

#include <cmath>

#include "CampaignEngine.h"
#include "CampaignGlobals.h"
#include "GroundUnit.h"

namespace {

const TargetAreaClass* areaOf(int area) {
  return g_CampaignEngine ? g_CampaignEngine->World().GetTargetArea(area) : nullptr;
}

// Without an engine the answer is 2, which counts neither as front line (0) nor as same side (1)
// in the callers below.
int compareSides(int a, int b) { return g_CampaignEngine ? g_CampaignEngine->msnCompareSides(a, b) : 2; }

int searchCounter = 0;  // one mark per HopsTo search

}  // namespace

// The definition is kept by pointer, so it must outlive the node.
StrategicNodeClass::StrategicNodeClass(const StrategicNodeDefinition* definition) : m_Definition(definition) {
  if (!definition) return;
  m_LocalObjective = definition->localObjective;
  if (definition->connectionCount > 0) m_Neighbours.Create(definition->connectionCount);
  // The flags are copied because ValidateBasePoints clears some of them for this node while the
  // definition stays as it was.
  for (int i = 0; i < CAMPAIGN_CONNECTIONS; ++i) m_HasBasePoint[i] = definition->hasBasePoint[i];
}

int StrategicNodeClass::GetArea() const { return m_Definition ? m_Definition->area : -1; }

int StrategicNodeClass::GetCurrentFlags() const {
  return g_CampaignEngine ? g_CampaignEngine->msnGetTargetAreaFlags(GetArea()) : 0;
}

int StrategicNodeClass::GetLoadFlags() const { return m_Definition ? m_Definition->areaFlags : 0; }

void StrategicNodeClass::Link(const PtrArrayClass& nodes) {
  if (!m_Definition) return;
  m_Neighbours.Clear();
  for (int c = 0; c < m_Definition->connectionCount && c < CAMPAIGN_CONNECTIONS; ++c) {
    const int area = m_Definition->connected[c];
    if (area < 0) continue;
    for (int n = 0; n < nodes.GetCount(); ++n) {
      auto* node = static_cast<StrategicNodeClass*>(nodes.GetAt(n));
      if (!node || node->GetArea() != area) continue;
      if (node != this) {
        // Skipped slots make neighbour indexes differ from definition slots, so the slot is
        // recorded before Add raises the count. With connected areas 5, -1, 9, neighbour 1 maps to
        // slot 2.
        m_Connection[m_Neighbours.GetCount()] = static_cast<int8_t>(c);
        m_Neighbours.Add(node);
      }
      break;
    }
  }
  ValidateBasePoints();
}

void StrategicNodeClass::ValidateBasePoints() {
  const TargetAreaClass* self = areaOf(GetArea());
  if (!m_Definition || !self) return;
  for (int c = 0; c < m_Definition->connectionCount && c < CAMPAIGN_CONNECTIONS; ++c) {
    if (!m_HasBasePoint[c]) continue;
    const TargetAreaClass* neighbour = areaOf(m_Definition->connected[c]);
    if (!neighbour) continue;
    const Position2Class& n = neighbour->m_Position;
    const double vx = m_Definition->basePoints[c].x - n.x, vy = m_Definition->basePoints[c].y - n.y;
    const double v = std::sqrt(vx * vx + vy * vy);
    // A base point inside the neighbour's own area ends the check for the later ones too.
    if (neighbour->m_Radius > v) return;
    const double ux = self->m_Position.x - n.x, uy = self->m_Position.y - n.y;
    const double u = std::sqrt(ux * ux + uy * uy);
    // Both vectors start at the neighbour's centre. A base point is dropped if it lies on the far
    // side from this area or farther out than this area's centre: with the neighbour at (0,0) and
    // this area at (10,0), (4,3) stays and (12,0) goes.
    if (ux * vx + uy * vy < 0 || u < v) m_HasBasePoint[c] = 0;
  }
}

StrategicNodeClass* StrategicNodeClass::GetNeighbour(int index) {
  if (index < 0 || index >= m_Neighbours.GetCount()) return nullptr;
  return static_cast<StrategicNodeClass*>(m_Neighbours.GetAt(index));
}

const StrategicNodeClass* StrategicNodeClass::GetNeighbour(int index) const {
  return const_cast<StrategicNodeClass*>(this)->GetNeighbour(index);
}

int StrategicNodeClass::GetNeighbourArea(int index) const {
  const StrategicNodeClass* n = GetNeighbour(index);
  return n ? n->GetArea() : -1;
}

int StrategicNodeClass::FindNeighbourIndex(int area) const {
  for (int i = 0; i < GetNeighbourCount(); ++i)
    if (GetNeighbourArea(i) == area) return i;
  return -1;
}

// An out-of-range force gives 0, the same value a walk's starting node holds.
int StrategicNodeClass::GetDistance(int force) const {
  return force >= 0 && force < CAMPAIGN_DISTANCE_FORCES ? m_Distances[force] : 0;
}

void StrategicNodeClass::SetDistance(int force, int distance) {
  if (force >= 0 && force < CAMPAIGN_DISTANCE_FORCES) m_Distances[force] = static_cast<int16_t>(distance);
}

int StrategicNodeClass::IsFrontLineNode() const {
  const int own = GetCurrentFlags();
  for (int i = 0; i < GetNeighbourCount(); ++i)
    if (compareSides(GetNeighbour(i)->GetCurrentFlags(), own) == 0) return 1;
  return 0;
}

int StrategicNodeClass::CountSameSideNeighbours() const {
  const int own = GetCurrentFlags();
  int count = 0;
  for (int i = 0; i < GetNeighbourCount(); ++i)
    if (compareSides(GetNeighbour(i)->GetCurrentFlags(), own) == 1) ++count;
  return count;
}

void StrategicNodeClass::ClearStaleOccupant() {
  if (m_Occupant && (!m_Occupant->m_Active || m_Occupant->m_Gone || m_Occupant->m_Location != GetArea()))
    m_Occupant = nullptr;
}

void StrategicNodeClass::RefreshSide() { m_Side = GetCurrentFlags(); }

// Earlier distances are not cleared here, and one that is already as small stops the walk. Runs
// from several nodes therefore leave the smaller value.
void StrategicNodeClass::ComputeDistances(int force) {
  if (force < 0 || force >= CAMPAIGN_DISTANCE_FORCES) return;
  SpreadDistance(force, 0);
}

void StrategicNodeClass::SpreadDistance(int force, int depth) {
  if (force < 0 || force >= CAMPAIGN_DISTANCE_FORCES) return;
  m_Distances[force] = static_cast<int16_t>(depth);
  // A base node reached on the way gets its distance but does not pass it on; only the starting
  // node spreads regardless.
  if (m_BaseNode && depth != 0) return;
  for (int i = 0; i < GetNeighbourCount(); ++i) {
    StrategicNodeClass* n = GetNeighbour(i);
    const int d = n->m_Distances[force];
    // -1 means not reached yet. A node first reached at 4 and later at 2 is rewritten, and its
    // neighbours are tried again.
    if (d == -1 || d > depth + 1) n->SpreadDistance(force, depth + 1);
  }
}

int StrategicNodeClass::HopsTo(const StrategicNodeClass* target, int sameSideOnly) {
  if (!target) return -1;
  // A fresh mark makes all earlier marks stale, so no node needs resetting between searches.
  return Search(target, sameSideOnly, ++searchCounter);
}

int StrategicNodeClass::Search(const StrategicNodeClass* target, int sameSideOnly, int mark) {
  m_SearchMark = mark;
  const int own = sameSideOnly ? GetCurrentFlags() : 0;
  int best = -1;
  for (int i = 0; i < GetNeighbourCount(); ++i) {
    StrategicNodeClass* n = GetNeighbour(i);
    if (n->m_SearchMark == mark) continue;
    // Tested before the side check, so the target itself may belong to another side even when
    // sameSideOnly is set.
    if (n == target) return 1;
    if (sameSideOnly && n->GetCurrentFlags() != own) continue;
    const int j = n->Search(target, sameSideOnly, mark);
    if (j != -1 && (best == -1 || j + 1 < best)) best = j + 1;
  }
  return best;
}

Position2Class StrategicNodeClass::GetAttackPoint(int index) const {
  const StrategicNodeClass* n = GetNeighbour(index);
  if (!n) return Position2Class{};
  const int c = m_Connection[index];
  if (m_HasBasePoint[c]) return m_Definition->basePoints[c];
  const TargetAreaClass* self = areaOf(GetArea());
  const TargetAreaClass* other = areaOf(n->GetArea());
  if (!self || !other) return Position2Class{};
  const Position2Class& p = self->m_Position;
  const Position2Class& q = other->m_Position;
  const double dx = p.x - q.x, dy = p.y - q.y;
  const double d = std::sqrt(dx * dx + dy * dy);
  // Without a base point, the point lies on the line from the neighbour's centre towards this
  // area, at the neighbour's radius. For centres 10 apart, radius 3 gives 3 units out; radius 6
  // gives the midpoint, 5. The midpoint case also keeps coinciding centres from dividing by zero.
  const double g = d > 2 * other->m_Radius ? other->m_Radius / d : 0.5;
  return Position2Class{q.x + g * dx, q.y + g * dy};
}
