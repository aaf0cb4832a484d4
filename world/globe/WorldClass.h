// WorldClass: the world manager behind WLD. Bounds, the object grid, world events, point and
// segment collisions, lines of sight and ground heights with height providers.
#pragma once
#include <utility>
#include <vector>

#include "ObjectAccess.h"
#include "WorldGrid.h"
#include "interfaces/wld.h"

class ENVInterface;
class TERInterface;
class MSNInterface;
class SNDInterface;
class PTSInterface;
class ObjectHeightProviderClass;

namespace globe {

// What the world manager calls; fetched once by the module entry, fakes in tests. A host may
// run a world without the mission manager, sound or particles (tools, test benches): then there
// are no mission targets, no mission blast damage and no event effects.
struct WorldServices {
  ENVInterface* env = nullptr;
  TERInterface* ter = nullptr;
  MSNInterface* msn = nullptr;
  SNDInterface* snd = nullptr;
  PTSInterface* pts = nullptr;
};

class WorldClass final : public WLDInterface {
 public:
  static constexpr int kStepEvents = 64;
  static constexpr int kTimedEvents = 2048;

  WorldClass();
  // Back to the module's start: no bounds, no grid, no events, no providers.
  void Reset(const WorldServices& services);

  void wldSetWorldBounds(float border, float ceiling, float clearance) override;
  void wldCreateGrid(int nx, int ny, int cellCapacity) override;
  void wldDestroyGrid() override;
  int wldUpdateObjectCell(BaseObjectClass* object, const PositionClass* position, int* handle) override;
  int wldRemoveObject(BaseObjectClass* object, int* handle) override;
  void wldUpdate(float seconds) override;
  int wldIsInsideBounds2D(const Position2Class* position) override;
  int wldClampToBounds2D(Position2Class* position) override;
  int wldIsInsideBounds3D(const PositionClass* position) override;
  int wldClampToBounds3D(PositionClass* position) override;
  void wldGetWorldCenter(PositionClass* out) override;
  void wldGetGroundOrientation(const Position2Class* position, float heading, MatrixClass* out) override;
  int wldCheckPointCollision(const PositionClass* position, CollisionResult* out, int ignoreId) override;
  int wldCheckSegmentCollision(const PositionClass* a, const PositionClass* b, CollisionResult* out,
                               int ignoreId) override;
  int wldGetLineOfSight(const PositionClass* a, const PositionClass* b, int throughClouds,
                        CollisionResult* out) override;
  int wldIsLineOfSightClear(const PositionClass* a, const PositionClass* b, int throughClouds) override;
  void wldAddEvent(WorldEvent* event) override;
  float wldGetGroundHeight(double x, double y) override;
  float wldGetGroundHeightEx(double x, double y, VectorClass* normal) override;
  void wldAddHeightProvider(BaseObjectClass* object) override;
  void wldRemoveHeightProvider(BaseObjectClass* object) override;
  int wldIsOverHeightProvider(double x, double y) override;
  int wldGetProviderObject(void** out) override;
  float wldGetMaxProviderHeight() override;
  int wldGetObjectsNear(const PositionClass* centre, float radius, BaseObjectClass** out, int capacity) override;

  // For tests.
  const WorldGridClass& Grid() const { return m_Grid; }
  int StepEventCount() const { return m_StepCount; }
  int TimedEventCount() const { return m_TimedCount; }

 private:
  void AddEventNow(const WorldEvent& event);
  void SpreadEvent(WorldEvent* event);
  void ClearTargets();
  void ProcessCell(int cell);
  // False for an empty slot or an inactive object, asked each time; the interfaces come
  // from the slot's view, fetched once a step.
  bool SlotActive(int cell, size_t slot, ObjectView* out);
  void CollidePair(const ObjectView& a, const ObjectView& b);
  void ApplyEvent(WorldEvent* event, int cell);
  void FinishEvent(const WorldEvent& event);
  ObjectHeightProviderClass* FindProvider(double x, double y);

  WorldServices m_Services;

  int m_BoundsOn = 0;
  double m_MinX = 0.0, m_MaxX = 0.0, m_MinY = 0.0, m_MaxY = 0.0;
  float m_Ceiling = 0.0f;    // metres
  float m_Clearance = 0.0f;  // metres above ground

  WorldGridClass m_Grid;
  uint32_t m_Step = 0;  // of wldUpdate, never 0: the slot views' stamp

  // Fixed storage: cell lists point into it between steps, so it never moves.
  std::vector<WorldEvent> m_StepEvents;
  std::vector<WorldEvent> m_TimedEvents;
  int m_StepCount = 0;
  int m_TimedCount = 0;
  // Events added while a step runs wait here until it ends, so the step neither sees them
  // half-spread nor overwrites them when it empties its arrays.
  bool m_InUpdate = false;
  std::vector<WorldEvent> m_Deferred;

  std::vector<ObjectHeightProviderClass*> m_Providers;
  float m_MaxProviderHeight = 0.0f;
  ObjectHeightProviderClass* m_LastProvider = nullptr;

  std::vector<std::pair<int, BaseObjectClass*>> m_Near;  // the near query's, kept to reuse its storage
};

}  // namespace globe
