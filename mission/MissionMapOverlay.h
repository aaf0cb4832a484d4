// MissionMapOverlayClass: the mission's overlay on the map view (the airfields' runway icons, the
// map grid with its labels, the player's remaining route and the markers of the aircraft the
// player may know of). It reads the map settings and the world of the mission core it belongs to;
// what changes with the running mission comes in each frame's input.
#pragma once
#include "MissionControlData.h"
#include "MissionWorld.h"
#include "interfaces/msn.h"

class CameraClass;
struct CameraParams;
struct ObjectEnumerationRecord;
class BaseObjectClass;

// What one frame of the overlay reads of the running mission.
struct MapOverlayInput {
  int playerObjectId = -1;
  int playerSide = 0;
  const AircraftMissionClass* playerFlight = nullptr;
  const MissionStatusEntry* playerEntry = nullptr;  // the player flight's status entry
};

class MissionMapOverlayClass {
 public:
  // sides answers which side bits are friends (the core's msnCompareSides).
  MissionMapOverlayClass(MSNInterface& sides, const MissionMapSettings& map, MissionWorldClass& world)
      : m_Sides(sides), m_Map(map), m_World(world) {}
  MissionMapOverlayClass(const MissionMapOverlayClass&) = delete;
  MissionMapOverlayClass& operator=(const MissionMapOverlayClass&) = delete;

  // The four steps on the current camera of the graphics interface.
  void Draw(const MapOverlayInput& in);

  // An icon centred at a world point when it projects on screen within half its size.
  void DrawIcon(CameraClass* camera, const PositionClass& at, int icon, int size, float angle, bool rotated);
  void DrawRunwayIcons(CameraClass* camera, const MapOverlayInput& in);
  void DrawGrid(CameraClass* camera, const CameraParams& view);
  void DrawRoute(CameraClass* camera, const MapOverlayInput& in);

 private:
  static int DrawMarker(BaseObjectClass* object, ObjectEnumerationRecord* record);

  MSNInterface& m_Sides;
  const MissionMapSettings& m_Map;
  MissionWorldClass& m_World;
};
