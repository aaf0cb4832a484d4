// Avionics, the radar-only avionics: an airborne intercept and mapping radar without a HUD. Up
// to six modes (search, acquisition, track, boresight, ground map, terrain avoidance) with
// their scan patterns, a contact picture built behind the sweep, an acquisition cursor, and a
// phosphor-like B-scope or PPI picture; beside it the warning receiver and the TV display of the
// avionics kit, as they are.
#pragma once
#include <cstdint>

#include "AvionicsServices.h"
#include "MatrixClass.h"
#include "PositionClass.h"
#include "RwrDisplay.h"
#include "TvDisplay.h"
#include "VectorClass.h"
#include "interfaces/avn.h"

class IniFileClass;

namespace radaronly {

// The radar's text table: 1..6 the mode names, 7 the mode message (one text), 8 the radar-off
// message, 9 the range message (whole nautical miles).
constexpr const char* kTextFile = "avionics60.str";

enum RadarMode : int {
  MODE_OFF = 0,
  MODE_SEARCH = 1,
  MODE_ACQUISITION = 2,  // entered from search or boresight
  MODE_TRACK = 3,        // entered from acquisition
  MODE_BORESIGHT = 4,
  MODE_GROUND_MAP = 5,
  MODE_TERRAIN_AVOIDANCE = 6,
  MODE_UNUSED = 7,
  MODE_CAMERA = 8,  // the TV display's camera view
  MODE_COUNT = 9,
};
// The modes' names in the data, by index (7 and 8 have none).
extern const char* const kModeNames[MODE_COUNT];

enum TrackCapability : int {
  TRACK_HOJ = 1,            // accepted, no effect
  TRACK_TARGET_MEMORY = 2,  // a lost track is held a while
};

enum SymbolType : int {
  SYMBOL_NONE = -1,
  SYMBOL_HORIZON_LINE = 0,
  SYMBOL_ELEVATION_STROBE,
  SYMBOL_B_SWEEP,
  SYMBOL_PPI_SWEEP,
  SYMBOL_DITHERED_B_SWEEP,
  SYMBOL_PPI_SECTOR,
  SYMBOL_ACQUISITION_SYMBOL,
  SYMBOL_TARGET_SYMBOL,
  SYMBOL_RANGE_GATE_STROBE,
  SYMBOL_RANGE_STROBE,
  SYMBOL_RMIN_STROBE,
  SYMBOL_RA_STROBE,
  SYMBOL_AIM_DOT,
  SYMBOL_STEERING_CIRCLE,
  SYMBOL_ASE_CIRCLE,
  SYMBOL_BREAK_X,
  SYMBOL_RANGE_RATE_CIRCLE,
  SYMBOL_AZIMUTH_CURSOR,
  SYMBOL_TYPE_COUNT,
};
// -1 for a name no type has (case ignored).
int symbolTypeFromName(const char* name);

constexpr int kMaxRanges = 8;
constexpr int kMaxPatterns = 8;
constexpr int kMaxBars = 8;
constexpr int kMaxSymbols = 32;
constexpr int kMaxContacts = 64;
constexpr int kImageSize = 128;

struct ScanPattern {
  float arc;  // half-width of the azimuth scan, radians
  int barCount;
  float bars[kMaxBars];  // elevations, radians
  float rate;            // radians per second
  float beamCosine;      // of half the beam width
};

// Section "AvionicsData": angles in radians, ranges in metres.
struct RadarData {
  int availableModes;  // bit n: mode n
  float rangeUnit;
  int rangeCount;
  float ranges[kMaxRanges];
  float maxElevation, minElevation, maxAzimuth;
  float minAltitude, minReturn;
  VectorClass radarPosition;  // the antenna in body axes
  int patternCount;
  ScanPattern patterns[kMaxPatterns];
  int searchMask;
  float searchRange, searchPower, searchTargetTime;
  float acquisitionSymbolSpeed;
  float acquisitionTime, lostAcquisitionTime;
  int trackMask;
  float trackRange, trackPower;
  int trackCapabilities;
  float trackMemoryTime;
  int boresightMask;
  float boresightElevation, boresightAzimuth, boresightBeamCosine;
  int groundMapMask;
  float mapPower;
  int terrainMask;
  float clearanceDistance;
  float resetX, resetY;  // the cursor's rest, display fractions
  int startMode;         // -1 none
};

// Section "RadarDisplay" and the per-mode sections: sizes in whole pixels of the image.
struct DisplayData {
  float fadeImageIntensity, fadeRate, targetFadeTime;
  float sweepIntensity, strobeIntensity;
  float elevationScale;  // radians
  int elevationStrobeSize, targetStrobeHalf;
  float targetShadowIntensity;
  int acquisitionHeight, acquisitionSpacing;
  float noiseLevel;
  float ditheredIntensity;
  int ditheredHalf;
  int rangeStrobeHalfWidth, rangeStrobeHalfHeight;
  int rangeGateHalfWidth, rangeGateHalfHeight;
  float rangeGateIntensity;
  int missileStrobeWidth;
  int breakXHalf;
  float breakXIntensity;
  float ppiArc;  // radians
  float azimuthCursorIntensity;
  float groundClutter, mapBackground, mapHighlight;
  int limits[4];  // left, right, top, bottom pixels
  float rangeRateSize, rangeRateFactor;
  int rangeRateTexture;
  float horizonSize;
  int horizonTexture;
  float aseRadarMin, aseRadarMax, aseRadarMaxRange;
  int aseRadarTexture;
  float aseHeatSize;
  int aseHeatTexture;
  float aimDotSize;
  int aimDotTexture;
  float steeringSize;
  int steeringTexture;
  int breakXRemovesRangeRate, breakXRemovesAse, breakXRemovesSteering;
  float offsetScale;  // of the aim dot and the steering circle
  // Per mode, SEARCH .. TERRAIN_AVOIDANCE.
  int ppi[MODE_COUNT];
  int symbolCount[MODE_COUNT];
  int symbols[MODE_COUNT][kMaxSymbols];
};

struct Contact {
  int valid;
  float remaining;  // seconds without a new hit
  float intensity;
  float bearing;  // from the nose, radians
  float range;    // metres
  int object;     // -1 freed
};

// The weapon state the symbols read.
struct WeaponState {
  int kind;  // 2 heat-seeking, 3 radar-guided
  float minRange, maxRange;
};

class AvionicsClass final : public AVNInterface {
 public:
  AvionicsClass();
  ~AvionicsClass();
  AvionicsClass(const AvionicsClass&) = delete;
  AvionicsClass& operator=(const AvionicsClass&) = delete;

  void avnLoad(const char* dataFile, const char* secondFile) override;
  void avnUnload() override;
  void avnAttach(BaseObjectClass* aircraft) override;
  void avnUpdate(float seconds) override;
  void avnHandleCommand(int command) override;
  int avnIsRadarOn() override { return m_Mode != MODE_OFF ? 1 : 0; }
  int avnGetRadarMode() override { return m_Mode; }
  int avnGetLockedTargetID() override;
  void avnGetLockedTarget(BaseObjectClass** out) override;
  float avnGetTargetRange() override;
  float avnGetClosureRate() override { return 0.0f; }  // the range rate is the display's alone
  int avnIsBoresightMode() override;
  void avnDrawRadar() override;
  void avnUpdateHud() override {}
  void avnUpdateWarningTone() override { m_Rwr.UpdateTone(); }
  int avnGetRadarScopeTexture() override { return m_DisplayTexture; }
  int avnGetRWRTexture() override { return m_Rwr.GetTexture(); }
  int avnGetTVScopeTexture() override { return m_Tv.GetTexture(); }
  int avnReserved18() override { return -1; }
  int avnReserved19() override { return -1; }
  int avnReserved20(int) override { return -1; }
  int avnHasCcipSymbol() override { return 0; }
  int avnIsCcipValid() override { return 1; }
  int avnGetCcipImpactPoint(VectorClass*) override { return 0; }
  int avnIsTvActive() override { return m_CameraView ? 1 : 0; }
  void avnSetupTvCamera(CameraClass* camera) override { m_Tv.SetupCamera(camera); }
  void avnGetTvCameraPosition(PositionClass* out) override { m_Tv.GetCameraPosition(out); }
  void avnGetTvCameraOrientation(MatrixClass* out) override { m_Tv.GetCameraOrientation(out); }
  int avnGetTvTrackState() override { return m_Tv.m_Designating; }
  int avnReserved29() override { return 0; }
  int avnGetDesignatedTargetID(int) override { return -1; }
  int avnReserved31() override { return 0; }

  // ---- mappings of the image (also the ground pictures') ----------------------------------------
  int AzimuthToColumn(float azimuth) const;
  int RangeToRow(float range) const;
  float PpiAngle(float azimuth) const;
  float DisplayHalfWidth() const;
  const ScanPattern& Pattern() const;

  // ---- the enumeration steps --------------------------------------------------------------------
  void DetectAircraft(BaseObjectClass* object);
  void PaintGroundObject(BaseObjectClass* object);

  // ---- state (read by the probe) ----------------------------------------------------------------
  int16_t m_Mode = MODE_OFF;
  int16_t m_RangeIndex = -1;
  int m_PatternIndex = 0;
  int m_BarIndex = 0;
  int m_ScanDirection = 1;  // 1 increasing azimuth
  int m_BarDirection = 1;   // 1 up
  float m_AntennaAzimuth = 0.0f, m_AntennaElevation = 0.0f;
  float m_WorldElevation = 0.0f;  // ground mapping's, world-stabilised
  float m_BeamCosine = 1.0f;
  float m_CurrentRange = 0.0f;
  float m_HalfWidth = 0.0f;    // the display's azimuth half-width
  float m_AzimuthStep = 0.0f;  // of the last update
  AvionicsObjectRef m_Owner;
  ObjectInfoClass* m_Info = nullptr;
  AvionicsObjectRef m_Target;
  RadarData m_Data = {};
  DisplayData m_Display = {};
  Contact m_Contacts[kMaxContacts] = {};
  int m_ContactStart = 0, m_ContactCount = 0;
  PositionClass m_OwnPosition = {0.0, 0.0, 0.0};
  MatrixClass m_OwnOrientation = MatrixClass::Identity();
  PositionClass m_RadarPosition = {0.0, 0.0, 0.0};
  float m_OwnPitch = 0.0f, m_OwnHeading = 0.0f, m_OwnRoll = 0.0f;
  float m_CursorX = 0.0f, m_CursorY = 0.0f;
  float m_CursorWait = 0.0f;
  float m_AcquisitionProgress = 0.0f;
  float m_LostTimer = 0.0f;
  float m_TargetRange = 0.0f;
  float m_AcquisitionQuality = 0.0f;
  float m_RangeRate = 0.0f;
  int m_SelectedContact = -1;
  int m_CursorOnContact = 0;
  int m_TrackCapableRange = 0;
  int16_t m_PreviousMode = MODE_OFF;
  int m_Loaded = 0;
  int m_GunsightOnly = 0;
  int16_t m_CameraView = 0;
  float m_PreviousAzimuth = 0.0f;
  int m_LastSweepColumn = -1;
  int m_ElevationRow = -1;
  // The beam of the walk under way: its cosine limit and, over the ground, its horizontal
  // direction.
  float m_CosineLimit = 1.0f;
  float m_GroundBeam[2] = {0.0f, 1.0f};
  RwrDisplayClass m_Rwr;
  TvDisplayClass m_Tv;
  WeaponState m_Weapon = {};
  int m_DisplayTexture = -1, m_ImageTexture = -1, m_RadarTexture = -1, m_RadarAGTexture = -1;
  int m_DisplayIsRenderTarget = 0;
  int m_ClearCounter = 0;
  float* m_Image = nullptr;  // kImageSize x kImageSize, row 0 at the top
  float* m_Map = nullptr;    // the ground pictures'

 private:
  // Loading (RadarOnlyData.cpp).
  void LoadRadarData(IniFileClass& ini);
  void LoadRangingOnly(IniFileClass& ini);
  void LoadDisplay(IniFileClass& ini);
  void MakePictures(IniFileClass& ini);
  void ReleasePictures();

  // Modes, ranges and commands (RadarOnlyModes.cpp).
  int IsAvailable(int mode) const { return mode >= 0 && mode < MODE_COUNT && (m_Data.availableModes & (1 << mode)); }
  int NextMode(int step) const;
  int SelectMode(int mode) const;
  void EnterMode(int mode, int announce);
  void EnterSearch();
  void EnterBoresight();
  void EnterGroundMode(int terrainAvoidance);
  void EnterCamera();
  void EnterAcquisition();
  void EnterTrack();
  void ReturnFromLock(int announce);
  void SelectRange(int mask);
  int RangeMask(int mode) const;
  void StepRange(int step);
  void Power();
  void ModeCommand(int step);
  void StepContact(int step);
  void Lock();
  void SwitchCameraOff();
  void ResetRadar();
  void PublishEmission();
  void ClearContacts();
  void ClearImage();
  void ClearMap();

  // Scan and track (RadarOnlyScan.cpp).
  int TakeOwnGeometry();
  VectorClass BeamDirection() const;
  void ScanAzimuth(float dt, int moveBars);
  void SearchDetection(float cosineLimit);
  void AddContact(BaseObjectClass* object, const VectorClass& rel, float distance, float signal);
  void AgeContacts(float dt);
  void MoveCursor(float dt);
  void ResetCursor();
  float TargetTest();
  void AcquisitionStep(float dt);
  void TrackStep(float dt);
  void BoresightStep();
  float Signal(BaseObjectClass* object, ObjectSignatureClass* sig, float squaredRange, float power, float relZ,
               int tracking) const;
  void PaintGroundReturns();
  void PaintReturn(float dx, float dy, float distance, float signal);

  // The picture (RadarOnlyDisplay.cpp).
  void ReadWeaponState();
  void DisplayUpdate(float dt);
  void Fade(float decay);
  void DrawImageSymbol(int type, float decay);
  void ElevationStrobe();
  void BSweep(float decay);
  void FillSweptColumns(int column, float decay);
  void PpiSweep();
  void DitheredSweep();
  void AcquisitionSymbol();
  void TargetSymbols();
  void RangeGateStrobe();
  void RangeStrobe();
  void MissileStrobe(float range);
  void BreakX();
  void AzimuthCursor();
  void DrawTexturedSymbol(int type);
  int LeadPoint(VectorClass* out) const;
  int BreakXInside() const;
  float Noise() const;
  float* Pixel(int column, int row) const;
  int Inside(int column, int row) const;
  void Brighten(int column, int row, float level, float factor);
  void AddLine(int x0, int y0, int x1, int y1, float intensity);
  void WriteImage();

  // The ground pictures (RadarOnlyGround.cpp).
  void BuildMap();
  void GroundMapPicture(int ppi);
  void TerrainAvoidancePicture(int ppi);
  void SearchClutter(int column, int last);
  // The swept span of a row: columns from *from to *to, inclusive; 0 when none.
  int SweptSpan(int row, int ppi, int* from, int* to) const;
  void SetSwept(int row, int ppi, float value, int noisy);
  int PpiInsideCircle(int column, int row) const;
  float MapReturn(double x, double y, int ppi) const;
  void CopyMap();
};

extern AvionicsClass g_AvionicsObject;
// Options.ini's Avionics: 2 the full signal model.
extern int g_Realism;

}  // namespace radaronly
