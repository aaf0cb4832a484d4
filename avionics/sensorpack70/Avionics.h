// The avionics object of Sensorpack70 behind AVN: the radar (data, scan, contacts, acquisition,
// track, lock, modes, ranges, commands, messages, display mapping and the ground-map image) and
// the radar-warning receiver, for the one aircraft last attached.
#pragma once
#include <cstdint>

#include "AvionicsServices.h"
#include "Hud.h"
#include "MatrixClass.h"
#include "PositionClass.h"
#include "RadarData.h"
#include "RwrDisplay.h"
#include "TvDisplay.h"
#include "VectorClass.h"
#include "interfaces/avn.h"

class IniFileClass;

constexpr int RADAR_MAX_CONTACTS = 64;

struct RadarContact {
  int32_t active;
  float strength;  // return signal x 0.01
  float azimuth;   // from the nose, in aircraft axes
  float range;     // metres
  int32_t objectId;
  int32_t lastFrame;  // scan frame when last seen
  int32_t hits;       // frames in which it was seen
  int32_t friendly;   // the mission calls it friendly to the owner
};

// The search context of one step.
struct RadarBeamClass {
  int32_t ownerId;
  float squaredRange;
  float threshold;  // cosine
  float power;
  PositionClass antenna;
  VectorClass direction;  // ground map: horizontal x, y, then the own pitch

  void Set(int owner, float displayRange, float power, const PositionClass& antenna, const VectorClass& direction,
           float threshold);
  void SetGround(int owner, float displayRange, float power, const PositionClass& antenna, float dx, float dy,
                 float ownPitch, float threshold);
};

// The unit direction of a heading and pitch: (sin h cos p, cos h cos p, sin p).
VectorClass radarDirection(float heading, float pitch);
// A world vector in aircraft axes (x right, y along the nose, z up).
VectorClass radarToAircraftAxes(const MatrixClass& orientation, const VectorClass& d);

class AvionicsClass;
// step(object) for every object of the group that carries the flag mask (0: every one).
void radarEnumerate(AvionicsClass* avionics, int group, int flagMask, void (AvionicsClass::*step)(BaseObjectClass*));

class AvionicsClass final : public AVNInterface {
 public:
  AvionicsClass();
  ~AvionicsClass();

  // ---- AVN --------------------------------------------------------------------------------------
  void avnLoad(const char* dataFile, const char* secondFile) override;
  void avnUnload() override;
  void avnAttach(BaseObjectClass* aircraft) override;
  void avnUpdate(float seconds) override;
  void avnHandleCommand(int command) override;
  int avnIsRadarOn() override;
  int avnGetRadarMode() override;
  int avnGetLockedTargetID() override;
  void avnGetLockedTarget(BaseObjectClass** out) override;
  float avnGetTargetRange() override;
  float avnGetClosureRate() override;
  int avnIsBoresightMode() override;
  void avnDrawRadar() override;
  void avnUpdateHud() override { m_Hud.Draw(); }
  void avnUpdateWarningTone() override;
  int avnGetRadarScopeTexture() override { return m_DisplayTexture; }
  int avnGetRWRTexture() override { return m_Rwr.GetTexture(); }
  int avnGetTVScopeTexture() override { return m_Tv.GetTexture(); }
  int avnReserved18() override { return -1; }
  int avnReserved19() override { return -1; }
  int avnReserved20(int) override { return -1; }
  int avnHasCcipSymbol() override { return m_Hud.HasCcipSymbol(); }
  int avnIsCcipValid() override { return m_Hud.IsCcipValid(); }
  int avnGetCcipImpactPoint(VectorClass* out) override { return m_Hud.GetCcipImpactPoint(out); }
  int avnIsTvActive() override { return m_TvActive ? 1 : 0; }
  void avnSetupTvCamera(CameraClass* camera) override { m_Tv.SetupCamera(camera); }
  void avnGetTvCameraPosition(PositionClass* out) override { m_Tv.GetCameraPosition(out); }
  void avnGetTvCameraOrientation(MatrixClass* out) override { m_Tv.GetCameraOrientation(out); }
  int avnGetTvTrackState() override { return m_Tv.m_Designating; }
  int avnReserved29() override { return 0; }
  int avnGetDesignatedTargetID(int) override { return -1; }
  int avnReserved31() override { return 0; }

  // ---- mapping and ground map (also the probe's) -----------------------------------------------
  void ApplyMode(const RadarModeClass* record);
  void RadarToPixelF(float azimuth, float range, float* px, float* py) const;
  void RadarToPixel(float azimuth, float range, int* px, int* py) const;
  void RadarToScreen(float azimuth, float range, float* x, float* y) const;
  float RadarXToScreen(float px) const;
  float RadarYToScreen(float py) const;
  // The B-scope mapping alone, without clamping.
  float AzimuthToPixelX(float azimuth) const;
  float RangeToPixelY(float range) const;
  float AzimuthToScreenX(float azimuth) const { return RadarXToScreen(AzimuthToPixelX(azimuth)); }
  float RangeToScreenY(float range) const { return RadarYToScreen(RangeToPixelY(range)); }
  int IsDesignatedContactActive() const { return IsContactValid(m_DesignatedContact); }

  // ---- radar display drawing and the ground-map painters ---------------------------------------
  void UpdateGroundMap(float dt);
  void PaintGroundMapBScope();
  void PaintGroundMapPpi();
  // The display limits in ground-image pixels while a painter runs; RestoreLimits puts the
  // texture's back.
  void SetImageLimits();
  void RestoreLimits();
  void FillGroundMapTexture();
  void PaintGroundMap();
  void ClearGroundImage();
  void PaintGroundReturn(float dx, float dy, float distance, float strength);

  // ---- enumeration callbacks --------------------------------------------------------------------
  void DetectAirTarget(BaseObjectClass* object);
  void PaintGroundUnit(BaseObjectClass* object);

  // ---- state (read by the probe) ----------------------------------------------------------------
  int16_t m_Mode = RADAR_OFF;
  int16_t m_RangeIndex = -1;
  int16_t m_BarIndex = 0;
  int16_t m_ScanDirection = 1;
  int16_t m_BarDirection = 1;
  int16_t m_RadarPresent = 0;
  int16_t m_StartMode = -1;
  int16_t m_ModeBeforeLock = RADAR_OFF;
  int16_t m_TvActive = 0;
  int16_t m_PreviousMode = RADAR_OFF;
  int16_t m_GunsightRangingOnly = 0;
  int32_t m_FrameCount = 0;
  float m_AzimuthStep = 0.0f;
  PositionClass m_RadarPosition = {0.0, 0.0, 0.0};
  int m_DisplayTexture = -1;
  int m_ImageTexture = -1;
  int m_RadarTexture = -1;
  int m_RadarAGTexture = -1;
  RadarModeClass* m_ModeRecords[RADAR_MODE_RECORDS] = {};
  int m_ModeRecordCount = 0;
  const RadarModeClass* m_CurrentMode = nullptr;
  float* m_GroundImage = nullptr;
  float m_ScanStartAzimuth = 0.0f;
  int32_t m_AcquisitionOnContact = 0;
  float m_LockProgress = 0.0f;
  float m_AcquisitionTimer = 0.0f;
  RwrDisplayClass m_Rwr;
  TvDisplayClass m_Tv;
  HudClass m_Hud;
  int32_t m_DisplayClearFrames = 0;
  int32_t m_HasDisplayTexture = 0;

  RadarDataClass m_Data = {};
  // The radar's working state for the attached aircraft.
  AvionicsObjectRef m_Owner;
  PositionClass m_OwnPosition = {0.0, 0.0, 0.0};
  MatrixClass m_OwnOrientation = MatrixClass::Identity();
  float m_OwnPitch = 0.0f, m_OwnHeading = 0.0f;
  const RadarModeClass* m_Applied = nullptr;  // whose scan and detection values apply
  int16_t m_Ppi = 0;
  float m_MapPpiArc = 0.0f;
  float m_BeamCosine = 1.0f;
  float m_ScanArc = 0.0f;
  int16_t m_Limits[4] = {1, 1, 1, 1};  // left, right, top, bottom
  float m_AntennaAzimuth = 0.0f;
  float m_AntennaElevation = 0.0f;
  float m_DisplayElevation = 0.0f;
  float m_DisplayRange = 0.0f;
  int16_t m_AcquisitionEnabled = 0;
  float m_AcquisitionX = 0.0f, m_AcquisitionY = 0.0f;
  AvionicsObjectRef m_LockedTarget;
  float m_TargetRange = 0.0f;
  float m_ClosureRate = 0.0f;
  float m_TrackElevation = 0.0f;  // the target's elevation at the last track
  RadarBeamClass m_Beam = {};
  BaseObjectClass* m_BeamOwner = nullptr;  // valid during one search step
  RadarContact m_Contacts[RADAR_MAX_CONTACTS] = {};
  int m_ContactCount = 0;
  int m_ContactFirst = 0;
  int m_DesignatedContact = -1;
  float m_PreviousAzimuth = 0.0f;  // the antenna azimuth at the end of the last update
  int16_t m_SavedLimits[4] = {1, 1, 1, 1};

 private:
  // Loading.
  int LoadRadar(IniFileClass& ini);
  int LoadGunsightRadar(IniFileClass& ini);
  void LoadModeRecords(IniFileClass& ini, int lastMode);
  void FreeModeRecords();
  const RadarModeClass* Record(int mode) const;

  // Scan and detection.
  void ResetRadar();
  int UpdateOwnState();
  void UpdateMode(float dt);
  void SweepAntenna(float dt, int steppingBars);
  void StepBar();
  void ScanSearch(float dt);
  void ScanGroundMap(float dt);
  // The beam at the antenna's azimuth and elevation e (world pitch) over the aircraft.
  void SearchAlong(float elevation);
  void SearchAircraft();
  // The signature and position of an enumerated object the beam may see: active, not the owner.
  ObjectSignatureClass* BeamCandidate(BaseObjectClass* object, PositionClass* position);
  int AddContact(BaseObjectClass* object, const VectorClass& d, float range, float signal);
  void AgeContacts();
  void ClearContacts();
  void UpdateAcquisitionSymbol(float dt);
  void ResetAcquisitionSymbol();
  void PublishRadarState();
  void ForgetTarget();
  float SignalOf(BaseObjectClass* object, ObjectSignatureClass* sig, const VectorClass& d, float r2, float power,
                 const PositionClass& antenna, BaseObjectClass* owner, int tracking);
  int IsContactValid(int index) const;
  int Relation(BaseObjectClass* object);

  // Track, lock and modes.
  void ScanTws(float dt);
  float TrackTarget();
  int TrackAndMeasure();
  void LockTarget();
  void UpdateLockOn(float dt);
  void CompleteLock();
  void UpdateTrack();
  void LostTrack();
  void ScanAcm(float dt);
  void SetMode(int mode);
  void StepMode(int step);
  void SelectMode(int mode);
  void EnterMode(int mode);
  void EnterSearch();
  void EnterTws();
  void EnterAcm();
  void EnterGroundMap();
  void ReturnFromLock();
  void BreakLock();
  void SelectRange(int mask);
  void StepRange(int step);
  float BarElevation() const;

  // Commands and messages.
  void TogglePower();
  void ModeCommand(int step);
  void LockCommand();
  void StepContact(int step);
  void ModeMessage();
  void RadarOffMessage();
  void RangeMessage();

  void PaintOrderedTarget(float dx, float dy, float threshold);
  void DrawRadarPicture(ObjectInfoClass* info);
  // The return of the ground at a map point, 0 over water.
  float TerrainReturn(double x, double y, int ppi) const;
  // The beam of one paint step: 1 and the ground point when it meets the ground.
  int PaintBeam(PositionClass* end, PositionClass* hit) const;
  void SwitchTvOff();
  void AddGroundValue(int px, int py, float value);
  int InsideGroundCircle(int px, int py) const;
};

// The module's one object, and the Avionics option (2: the full signal model).
extern AvionicsClass g_AvionicsObject;
extern AvionicsClass* g_Avionics;
extern int g_AvionicsOption;
