// AircraftRadarClass: the simple radar and eyes of every aircraft, which its AI pilot, the
// player's commands and its weapons use to find, track and lock enemies. It works on the type's
// detection data: an aircraft without an air-intercept radar searches by sight only. The
// player's aircraft takes its mode and target from the avionics instead.
#pragma once
#include <cstdint>

#include "PositionClass.h"

class BaseObjectClass;
struct ObjectStateBlock;
struct DetectSystemDataClass;

enum AircraftRadarMode : int {
  AIRCRAFT_RADAR_NONE = 0,
  AIRCRAFT_RADAR_OFF = 1,
  AIRCRAFT_RADAR_SEARCH = 2,
  AIRCRAFT_RADAR_TRACK_WHILE_SCAN = 3,
  AIRCRAFT_RADAR_SINGLE_TARGET = 4,
  AIRCRAFT_RADAR_GROUND = 5,
};

enum AircraftRadarState : int {
  AIRCRAFT_RADAR_IDLE = 0,
  AIRCRAFT_RADAR_SEARCHING = 1,
  AIRCRAFT_RADAR_TRACKING = 2,
  AIRCRAFT_RADAR_LOCKED = 3,
};

// Without an air-intercept radar the sight and search range.
constexpr float AIRCRAFT_RADAR_DEFAULT_RANGE = 10000.0f;

class AircraftRadarClass {
 public:
  AircraftRadarClass() = default;
  // The aircraft's shared state block and its type's detection data; either may be null (the
  // radar then finds nothing). The first sweep comes after a random part of the sweep period.
  void Start(ObjectStateBlock* owner, const DetectSystemDataClass* data);

  // The mode as it was applied: 2 to 4 without an air-intercept radar become 1.
  int SetMode(int mode);
  // 1 searching (mode 2), 2 tracking (mode 3), 3 or 4 locked (mode 4), else off (mode 1); any
  // state but 2 to 4 drops the target.
  void SetState(int state);
  float GetSearchRange() const;

  // Each frame with the aircraft, before its controller.
  void Update();
  // The AI's search by sight for a new target, nearest first.
  void SearchTarget();
  // 1 when the radar holds the target (unless forced) or the owner sees it.
  int CanDetect(BaseObjectClass* target, int force);
  // How strongly the radar paints a point: 0..100.
  float GetTargetQuality(const PositionClass* position, int lineOfSight);
  // The target's return on the tracking radar; 0 when it cannot be tracked.
  float GetTrackStrength(BaseObjectClass* target);

  int GetMode() const { return m_Mode; }
  int GetState() const { return m_State; }
  int GetSearchFlag() const { return m_SearchFlag; }
  float GetLockTimer() const { return m_LockTimer; }
  // The target, null once it is gone.
  BaseObjectClass* GetTarget() const;
  int GetTargetID() const { return m_TargetId; }
  // The target given (a network copy's, the AI's); -1 or an unknown id drops it.
  void SetTarget(int id);
  // An object the sight search passes over (-1 for none).
  void SetSkippedObject(int id) { m_SkippedId = id; }
  int GetSkippedObject() const { return m_SkippedId; }

 private:
  void ApplyMode(int mode);
  void DropTarget() { m_TargetId = -1; }
  int IsRemoteOwner() const;
  BaseObjectClass* Self() const;
  void SyncFromAvionics();
  void Track(BaseObjectClass* target);
  void Sweep();

  int m_Mode = AIRCRAFT_RADAR_NONE;
  int m_State = AIRCRAFT_RADAR_IDLE;
  int m_SearchFlag = 0;
  float m_SearchTimer = 0.0f;
  float m_LockTimer = 0.0f;
  int m_SkippedId = -1;
  // Kept by id: an object deleted between two frames is then simply not found.
  int m_TargetId = -1;
  const DetectSystemDataClass* m_Data = nullptr;
  ObjectStateBlock* m_Owner = nullptr;
};
