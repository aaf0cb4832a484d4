// StrategicNodeClass: one node of the graph the ground war moves on. It stands for a target
// area, links to up to eight neighbouring nodes, is held by at most one ground unit, and keeps
// each force's hop distance towards that force's objectives.
#pragma once
#include <cstdint>

#include "CampaignDefinition.h"
#include "PtrArray.h"
#include "common/Position2Class.h"

class CampaignGroundUnitClass;

class StrategicNodeClass {
 public:
  explicit StrategicNodeClass(const StrategicNodeDefinition* definition);
  StrategicNodeClass(const StrategicNodeClass&) = delete;
  StrategicNodeClass& operator=(const StrategicNodeClass&) = delete;

  // The node of each connected area from the array (missing areas and the node itself left
  // out), then the base points checked. Once, after every node exists.
  void Link(const PtrArrayClass& nodes);
  void ValidateBasePoints();

  const StrategicNodeDefinition* GetDefinition() const { return m_Definition; }
  int GetArea() const;
  // The area's alignment and flag bits now, and as they were when the campaign was read.
  int GetCurrentFlags() const;
  int GetLoadFlags() const;
  int GetNeighbourCount() const { return m_Neighbours.GetCount(); }
  // Null outside the neighbours.
  StrategicNodeClass* GetNeighbour(int index);
  const StrategicNodeClass* GetNeighbour(int index) const;
  // -1 outside the neighbours.
  int GetNeighbourArea(int index) const;
  // The hop distance for a force 0 to 3 (-1 unknown); 0 for any other force.
  int GetDistance(int force) const;
  void SetDistance(int force, int distance);

  // 1 when a neighbour's area is hostile to this node's area.
  int IsFrontLineNode() const;
  int CountSameSideNeighbours() const;

  // Distance 0 here for the force, spread over the graph; forces 0 to 3 only.
  void ComputeDistances(int force);
  // This node's distance becomes depth; a base node reached at a depth above 0 passes
  // nothing on; otherwise every neighbour still unknown or farther than depth + 1, depth first.
  void SpreadDistance(int force, int depth);

  // The hop count of a path found to the target (through neighbours of exactly this node's
  // area flags when sameSideOnly), -1 when none. Each node is entered once per search, so the
  // count is that of the first path found along each branch, not always the shortest.
  int HopsTo(const StrategicNodeClass* target, int sameSideOnly);

  // Where a ground group of this node attacks or faces the neighbour of the connection: the
  // connection's base point, else a point between the two areas; (0, 0) outside.
  Position2Class GetAttackPoint(int index) const;
  // The connection (index among the neighbours) that leads to the area; -1 none.
  int FindNeighbourIndex(int area) const;

  CampaignGroundUnitClass* GetOccupant() const { return m_Occupant; }
  // Drops an occupant that left the war or stands in another area.
  void ClearStaleOccupant();
  void SetOccupant(CampaignGroundUnitClass* unit) { m_Occupant = unit; }
  int IsBaseNode() const { return m_BaseNode; }
  void SetBaseNode(int flag) { m_BaseNode = flag; }
  int IsLocalObjective() const { return m_LocalObjective; }
  int GetSide() const { return m_Side; }
  // The side bits of the area, copied by the turn cycle.
  void RefreshSide();
  void SetSide(int side) { m_Side = side; }

 private:
  int Search(const StrategicNodeClass* target, int sameSideOnly, int mark);

  const StrategicNodeDefinition* m_Definition;
  CampaignGroundUnitClass* m_Occupant = nullptr;
  int32_t m_SearchMark = -1;
  int16_t m_Distances[CAMPAIGN_DISTANCE_FORCES] = {-1, -1, -1, -1};
  int32_t m_BaseNode = 0;
  int32_t m_LocalObjective = 0;
  int32_t m_Side = 0;
  PtrArrayClass m_Neighbours;
  // The definition's connection of each neighbour: a connection to an area without a node
  // leaves a gap, and a base point must stay with its own link.
  int8_t m_Connection[CAMPAIGN_CONNECTIONS] = {};
  // The base points that passed ValidateBasePoints, by connection.
  int16_t m_HasBasePoint[CAMPAIGN_CONNECTIONS] = {};
};
