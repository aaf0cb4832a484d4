// Sensorlite, the simplified avionics: a two-mode search radar (air-to-air and air-to-ground)
// with a range table, a turning sweep, the aircraft's own target taken automatically or the
// pilot's pick by hand, and a lock, shown as a round plan-position picture; beside it the
// warning receiver, the TV display and the HUD of the avionics kit, as they are.
#pragma once
#include <cstdint>

#include "AvionicsServices.h"
#include "Hud.h"
#include "PositionClass.h"
#include "RwrDisplay.h"
#include "TvDisplay.h"
#include "VectorClass.h"
#include "interfaces/avn.h"

class IniFileClass;

namespace sensorlite {

constexpr int kMaxRanges = 8;
// The radar's text table: 1 and 5 the mode names, 7 the mode message (one text), 8 the
// radar-off message, 9 the range message (whole nautical miles).
constexpr const char* kTextFile = "avionics60.str";

enum SimpleRadarMode : int {
  SIMPLE_RADAR_OFF = 0,
  SIMPLE_RADAR_AA = 1,
  SIMPLE_RADAR_AG = 5,
};
// What avnGetRadarMode answers while a target is locked.
constexpr int kLockedRadarMode = 3;

class AvionicsClass;

// The radar of the one aircraft attached; module-wide, zero at load.
struct SimpleRadarState {
  int rangeCount;
  float rangeValues[kMaxRanges];  // metres
  int mode;
  float currentRange;  // metres
  float sweepAngle;    // radians, 0..2 pi
  int rangeIndex;
  int rangeSettings[kMaxRanges];  // as written in the data, shown on the display
  AvionicsObjectRef target;
  int locked;
  AvionicsClass* avionics;
  float sweepRate;  // radians per second
};
extern SimpleRadarState g_Radar;

// The plan-position picture: background, contacts fading behind the sweep and with distance,
// the sweep, the lock beam and the target's brackets, the range setting and the mode letters,
// drawn each frame into its render target. Straight ahead is up; the own aircraft is the
// centre.
class SimpleRadarDisplayClass {
 public:
  void Load(IniFileClass* ini);
  void Attach(BaseObjectClass* aircraft);
  void Update(float dt);
  // Inside the display camera's bracket, while the TV camera view is off.
  void Draw();
  void Unload();
  int GetTexture() const { return m_TextureID; }

  // One enumerated contact of the air (1) or ground (0) picture.
  void DrawContact(BaseObjectClass* object, int air);

  // The textures of m_aSRTextureID, in their keys' order.
  enum {
    FRIENDLY_ICON,
    ENEMY_ICON,
    FRIENDLY_GROUND_ICON,
    ENEMY_GROUND_ICON,
    LOCKED_TARGET,
    TARGET_BRACKET,
    GROUND_LOCKED_TARGET,
    GROUND_TARGET_BRACKET,
    ICON_COUNT
  };

  AvionicsObjectRef m_Owner;
  PositionClass m_OwnPosition = {0.0, 0.0, 0.0};
  VectorClass m_OwnAngles = {0.0f, 0.0f, 0.0f};  // pitch, heading, roll
  float m_TextPosition[2] = {0.0f, 0.0f};
  int m_TextFlags = 0;
  int m_TextureID = -1;
  int m_BackgroundTextureID = -1;
  int m_Valid = 0;
  int m_TextureWidth = 0, m_TextureHeight = 0;
  int m_ClearCounter = 0;
  float m_DisplayRange = 0.0f, m_InverseRange = 1.0f, m_InverseLargestRange = 0.0f;
  int m_SweepTexture = -1, m_LockBeamTexture = -1;
  int m_aSRTextureID[ICON_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1};
  float m_TargetIconSize = 0.0f;

 private:
  void TakeOwnState(BaseObjectClass* owner);
  void DrawTarget(float u, float v);
  void DrawTexts();
};

class AvionicsClass final : public AVNInterface {
 public:
  void avnLoad(const char* dataFile, const char* hudFile) override;
  void avnUnload() override;
  void avnAttach(BaseObjectClass* aircraft) override;
  void avnUpdate(float seconds) override;
  void avnHandleCommand(int command) override;
  int avnIsRadarOn() override { return g_Radar.mode != SIMPLE_RADAR_OFF ? 1 : 0; }
  int avnGetRadarMode() override;
  int avnGetLockedTargetID() override;
  void avnGetLockedTarget(BaseObjectClass** out) override;
  float avnGetTargetRange() override;
  float avnGetClosureRate() override;
  int avnIsBoresightMode() override { return 1; }
  void avnDrawRadar() override;
  void avnUpdateHud() override {
    if (m_HudPresent) m_Hud.Draw();
  }
  void avnUpdateWarningTone() override { m_Rwr.UpdateTone(); }
  int avnGetRadarScopeTexture() override { return m_ScopeTexture; }
  int avnGetRWRTexture() override { return m_Rwr.GetTexture(); }
  // The TV picture shares the radar's texture.
  int avnGetTVScopeTexture() override { return m_ScopeTexture; }
  int avnReserved18() override { return -1; }
  int avnReserved19() override { return -1; }
  int avnReserved20(int) override { return -1; }
  int avnHasCcipSymbol() override { return m_HudPresent ? m_Hud.HasCcipSymbol() : 0; }
  int avnIsCcipValid() override { return m_HudPresent ? m_Hud.IsCcipValid() : 1; }
  int avnGetCcipImpactPoint(VectorClass* out) override { return m_HudPresent ? m_Hud.GetCcipImpactPoint(out) : 0; }
  int avnIsTvActive() override { return m_CameraView ? 1 : 0; }
  void avnSetupTvCamera(CameraClass* camera) override { m_Tv.SetupCamera(camera); }
  void avnGetTvCameraPosition(PositionClass* out) override { m_Tv.GetCameraPosition(out); }
  void avnGetTvCameraOrientation(MatrixClass* out) override { m_Tv.GetCameraOrientation(out); }
  int avnGetTvTrackState() override { return 1; }
  int avnReserved29() override { return 0; }
  int avnGetDesignatedTargetID(int) override { return -1; }
  int avnReserved31() override { return 0; }

  // The target a query may name: the radar on, a target, locked; null otherwise.
  BaseObjectClass* LockedTarget() const;
  // 1 when the candidate became the target: another object, active, hostile, nearer than the
  // current range (horizontally).
  int TryTarget(BaseObjectClass* candidate);

  int16_t m_CameraView = 0;
  AvionicsObjectRef m_Owner;
  double m_TargetRange = -1.0;  // horizontal metres; -1 while not ranged
  PositionClass m_OwnPosition = {0.0, 0.0, 0.0};
  int m_ScopeTexture = -1;
  int m_HudPresent = 0;
  int m_AutoAcquire = 0;
  SimpleRadarDisplayClass m_Display;
  RwrDisplayClass m_Rwr;
  TvDisplayClass m_Tv;
  HudClass m_Hud;

 private:
  int AcquireOwnerTarget();
  void AutoAcquire();
  void StepRange(int step);
  void SetRange(int index);
  void ToggleMode();
  void TogglePower();
  void StepTarget(int direction);
  void DropTarget();
};

extern AvionicsClass g_AvionicsObject;

}  // namespace sensorlite
