// AVN: the avionics suite of the player's aircraft (registered by whichever avionics module the
// aircraft loaded; absent otherwise). The aircraft drives it; the flight engine draws the radar
// and renders the TV display's picture through it.
#pragma once
#include <cstdint>
#include "forward.h"

class CameraClass;

// The control map's radar commands, as the aircraft hands them on to avnHandleCommand.
enum class AvnCommand : int {
  RadarPower = 25,
  NextMode = 26,
  PreviousMode = 27,
  RangeUp = 28,
  RangeDown = 29,
  NextContact = 30,
  PreviousContact = 31,
  Lock = 32,
  AutoAcquire = 33,
  BreakLock = 34,
};
static_assert(static_cast<int>(AvnCommand::RadarPower) == 25 && static_cast<int>(AvnCommand::BreakLock) == 34);

class AVNInterface {
 public:
  // The second name is not read.
  virtual void avnLoad(const char* dataFile, const char* secondFile) = 0;
  virtual void avnUnload() = 0;
  // Null detaches.
  virtual void avnAttach(BaseObjectClass* aircraft) = 0;
  virtual void avnUpdate(float seconds) = 0;
  virtual void avnHandleCommand(int command) = 0;
  virtual int avnIsRadarOn() = 0;
  // 3: single-target track.
  virtual int avnGetRadarMode() = 0;
  // -1 without a lock.
  virtual int avnGetLockedTargetID() = 0;
  // Null without a lock; the object stays the object manager's.
  virtual void avnGetLockedTarget(BaseObjectClass** out) = 0;
  // Metres; -1 without a lock.
  virtual float avnGetTargetRange() = 0;
  // m/s; 0 without a lock.
  virtual float avnGetClosureRate() = 0;
  virtual int avnIsBoresightMode() = 0;
  // Once per drawn frame, right after the TV display.
  virtual void avnDrawRadar() = 0;
  virtual void avnUpdateHud() = 0;
  virtual void avnUpdateWarningTone() = 0;
  // Texture ids, -1 when none.
  virtual int avnGetRadarScopeTexture() = 0;
  virtual int avnGetRWRTexture() = 0;
  virtual int avnGetTVScopeTexture() = 0;
  virtual int avnReserved18() = 0;
  virtual int avnReserved19() = 0;
  virtual int avnReserved20(int value) = 0;
  virtual int avnHasCcipSymbol() = 0;
  virtual int avnIsCcipValid() = 0;
  // 1 and the unit world direction to the impact point; 0 leaves out untouched.
  virtual int avnGetCcipImpactPoint(VectorClass* out) = 0;
  // Non-zero while the TV display is on and must be rendered.
  virtual int avnIsTvActive() = 0;
  // Writes the TV camera's viewport, field of view and flags word (bit 2: infrared picture).
  virtual void avnSetupTvCamera(CameraClass* camera) = 0;
  virtual void avnGetTvCameraPosition(PositionClass* out) = 0;
  virtual void avnGetTvCameraOrientation(MatrixClass* out) = 0;
  virtual int avnGetTvTrackState() = 0;
  virtual int avnReserved29() = 0;
  // -1: nothing designated.
  virtual int avnGetDesignatedTargetID(int value) = 0;
  virtual int avnReserved31() = 0;

 protected:
  ~AVNInterface() = default;
};
