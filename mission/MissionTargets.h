// MissionTargetsClass: the mission world's targets, target areas and airfields as the MSN
// entries and the mission's parts ask for them: names into callers' buffers, positions and
// finds that answer -1 without a position, damage and the target editor's steps. A target
// reference is 0x40000000 | target << 16 | area.
#pragma once
#include "MissionSides.h"
#include "MissionWorld.h"

class MissionTargetsClass {
 public:
  MissionTargetsClass(MissionWorldClass& world, const MissionSidesClass& sides) : m_World(world), m_Sides(sides) {}
  MissionTargetsClass(const MissionTargetsClass&) = delete;
  MissionTargetsClass& operator=(const MissionTargetsClass&) = delete;

  // Names: an empty text for none; GetTargetName answers 1 when there was a name.
  int GetTargetName(int target, char* buffer, int size);
  void GetTargetAreaDisplayName(int area, char* buffer, int size, int flag);
  void GetTargetAreaLocationName(int area, char* buffer, int size);
  // The nearest area of any side; flag is the name's variant.
  void GetNearestTargetAreaName(const Position2Class* mapPosition, char* buffer, int size, int flag);

  int GetTargetPosition(int target, PositionClass* out);
  float GetTargetVisibleDistance(int target);
  int FindNearestTargetArea(const Position2Class* mapPosition, int sideMask);
  // The area's alignment, 0 for none.
  int GetTargetAreaFlags(int area);
  int GetTargetAreaPosition(int area, PositionClass* out);
  int FindAirfieldAreaAt(const Position2Class* mapPosition);
  int FindAirfieldAreaAtForSide(const Position2Class* mapPosition, int sideMask);
  float GetRunwayHeadingAt(const Position2Class* mapPosition);
  int FindTargetNear(const Position2Class* mapPosition, int areaOnly);
  int FindTargetAt(const PositionClass* position, int areaOnly);
  int FindTargetHitOnSegment(const PositionClass* end, const PositionClass* start, PositionClass* hit);
  int FindTargetOnSegment(const PositionClass* end, const PositionClass* start);
  void DamageTarget(int target, float amount, int attackerId, int attackerWeapon);
  void ApplyBlastDamage(int target, const PositionClass* centre, float damage, float radiusSquared, int attackerId,
                        int attackerWeapon, int damageClass);
  int GetTargetDamageState(int target);
  float GetTargetRadius(int target);
  int FindNearestTarget(int typeMask, const PositionClass* position, PositionClass* targetPosition);
  int CountTargetsOfType(int area, int typeMask);
  int GetNthTargetObjectId(int area, int typeMask, int n);
  int GetTargetTypeCount();
  TargetTypeClass* GetTargetType(int n);
  int GetTargetTypeIndex(int target);
  int GetTargetAreaCount();

  // The target editor: a target placed, found, turned, moved or retyped at the view point.
  void AddTargetAtViewPoint(int type, float heading);
  int FindTargetInView();
  void SetTargetHeading(int target, float heading);
  float GetTargetHeading(int target);
  void MoveTargetToViewPoint(int target);
  void SetTargetTypeOf(int target, int type);

  TargetClass* GetTargetObject(int target);
  // The reference of the area's target that is the object; -1 none.
  int FindTargetId(int area, int objectId);
  // 1 when the target's type carries a bit of the mask.
  int TestTargetFlags(int target, int mask);
  int FindTargetAreaByName(const char* name);
  int GetAirfieldCount();
  // The airfield's target area; -1 none.
  int GetAirfieldID(int n);
  // The airfield whose target area this is; -1 none.
  int FindAirfieldIndex(int area);
  // 0 for an inactive area.
  float GetTargetAreaRadius(int area);
  // 1 when the target's (or area's) side is hostile to the side bits.
  int IsTargetAreaHostile(int targetOrArea, int sideBits);

 private:
  MissionWorldClass& m_World;
  const MissionSidesClass& m_Sides;
};
