// DetectSystemClass: how a unit finds its targets. A radar sweep every RadarSearchTime, a track
// radar that acquires, tracks and guides, a periodic search by eye that the AI drives, a target
// taken over a data link from another unit, the first detections reported to the mission, and
// the unit's radar as others' warning receivers and jammers meet it.
#pragma once
#include "PositionClass.h"
#include "UnitCommon.h"
#include "interfaces/groundunit.h"

// Modes.
enum DetectMode : int { DETECT_OFF = 0, DETECT_VISUAL = 1, DETECT_SEARCH = 2, DETECT_TRACK = 3 };
// Radar states.
enum RadarState : int {
  RADAR_OFF = 0,
  RADAR_SEARCHING = 1,
  RADAR_ACQUIRING = 2,
  RADAR_TRACKING = 3,
  RADAR_GUIDING = 4,
};

class DetectSystemClass {
 public:
  void Start(const UnitDetectDataClass* data, ObjectStateBlock* owner);
  // Falls back to the best mode the type has; a change resets the radar and drops the target.
  void SetMode(int mode);
  // Every step with the unit.
  void Update();
  // From the AI once per think period, with the period.
  void VisualSearch(float dt);
  int CanSee(BaseObjectClass* object);

  // The signature answers.
  PositionClass GetRadarWorldPosition() const;
  float GetRadarStrengthAt(const PositionClass* point, int lineOfSight);
  int GetRadarTargetID();
  // The radar mode numbers of others: 1 search, 2 to 4 track.
  void SetRadarMode(int number);
  void SetRadarTarget(int id);
  void OnJammed(int jammerId, int code);

  int HasRadar() const { return data && (data->flags & UNIT_DETECT_HAS_RADAR); }
  BaseObjectClass* Target() const { return target.Get(); }
  void DropTarget() { target.Clear(); }

  int mode = DETECT_OFF;
  int radarState = RADAR_OFF;
  float searchTimer = 0.0f;
  float stateTimer = 0.0f;
  ObjectRefClass target;
  float visualTimer = 0.0f;
  float signal = 0.0f;            // 0..120
  const UnitDetectDataClass* data = nullptr;
  ObjectStateBlock* owner = nullptr;
  ObjectRefClass dataLinkSource;
  int radarModeNumber = 0;        // as another object set it
  float clutterLoss = 0.0f;       // percent of the last signal lost to ground clutter

 private:
  BaseObjectClass* Self() const;
  int IsRemote() const;
  int EnemyMask() const;
  // The target's return on the track radar; 0 when it is not tracked.
  float TrackSignal(BaseObjectClass* candidate);
  // The sweep over the air and ground groups; the nearest that passes or -1.
  int Sweep();
  int SweepTest(BaseObjectClass* candidate, float* d2Out);
  void LoseLock();
  int LockHolds(BaseObjectClass* current, float s);
  void TrackingBranch(BaseObjectClass* current);
  void SearchBranch();
  void FollowDataLink();
  friend struct DetectSweepWalk;
};

// The visual candidate test, also used to check one object: 1 when it passes, with the squared
// distance it counts (four times the real one for a disabled object).
int detectVisualCandidate(BaseObjectClass* self, BaseObjectClass* candidate, const PositionClass& eye,
                          float range, float visualMinimumAltitude, float* d2Out);

// Walks the air group and then the ground group for a target type (UnitTargetType bits).
void detectWalkTargetGroups(int targetType, ObjectEnumerationRecord* record);
