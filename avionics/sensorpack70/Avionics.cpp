// The avionics object: data loading, attachment, the per-frame step, the queries and drawing.
#include "Avionics.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "DisplayKit.h"
#include "IniFile.h"
#include "IniValues.h"
#include "ObjectVectorMath.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"

// Carries a multi-mode radar together with its RWR, TV and HUD through loading, attachment, frame
// updates and unloading. Loading turns the data file into m_Data and a row of mode records;
// attaching an aircraft takes its position and picks the first mode. The frame update then
// refreshes the radar's position and hands over to the scan or track step of the current mode.
// Target queries name a target only while it is active and the mode allows it. g_Avionics is
// non-null from the end of a load to the end of an unload.
AvionicsClass g_AvionicsObject;
AvionicsClass* g_Avionics = nullptr;
int g_AvionicsOption = 0;

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr int kIniSpare = 0xF000;
constexpr int kNameSize = 260;
// ObjectInfoClass::GetState id: a wheel on the ground.
constexpr int kWheelOnGround = 27;

float degrees(IniFileClass& ini, const char* section, const char* key, float defaultDegrees) {
  return ini.GetFloat(section, key, defaultDegrees) * kDegrees;
}

}  // namespace

// Heading counts from +y towards +x and pitch up towards +z: heading 0 gives (0, 1, 0), a quarter
// turn (1, 0, 0). The horizontal part shrinks with the cosine of the pitch, which keeps the vector
// at length 1.
VectorClass radarDirection(float heading, float pitch) {
  float cp = std::cos(pitch);
  return {std::sin(heading) * cp, std::cos(heading) * cp, std::sin(pitch)};
}

AvionicsClass::AvionicsClass() = default;

AvionicsClass::~AvionicsClass() {
  FreeModeRecords();
  delete[] m_GroundImage;
  m_GroundImage = nullptr;
}

// ---- loading ---------------------------------------------------------------------------------

const RadarModeClass* AvionicsClass::Record(int mode) const {
  return mode >= 0 && mode < m_ModeRecordCount ? m_ModeRecords[mode] : nullptr;
}

void AvionicsClass::FreeModeRecords() {
  for (RadarModeClass*& r : m_ModeRecords) {
    // The record's symbols are given up before the record itself. The loop covers the whole array,
    // so empty slots have to be null.
    if (r) r->FreeSymbols();
    delete r;
    r = nullptr;
  }
  m_ModeRecordCount = 0;
}

void AvionicsClass::avnLoad(const char* dataFile, const char* /*secondFile*/) {
  // A second load replaces the first.
  if (g_Avionics) avnUnload();
  m_Data = {};
  IniFileClass ini(dataFile, 0, 0, kIniSpare);
  if (ini.IsNew()) shellPrintf("Sensorpack70: avionics data file %s not found; no radar, no RWR.", dataFile ? dataFile : "");
  m_HasDisplayTexture = 0;
  m_DisplayTexture = m_ImageTexture = m_RadarTexture = m_RadarAGTexture = -1;
  m_Data.imageWidth = m_Data.imageHeight = RADAR_IMAGE_SIZE;
  delete[] m_GroundImage;
  m_GroundImage = nullptr;
  // -1 means no start mode; avnAttach then calls StepMode instead of SelectMode.
  m_StartMode = -1;
  m_RadarPresent = 0;
  m_GunsightRangingOnly = 0;
  m_DisplayClearFrames = 3;
  m_Mode = RADAR_OFF;
  m_CurrentMode = m_Applied = nullptr;
  // Without a radar the RWR, TV and HUD still load; m_RadarPresent then keeps avnAttach and
  // avnUpdate away from the radar steps.
  if (LoadRadar(ini)) m_RadarPresent = 1;
  m_Rwr.Load(&ini, dataFile);
  // Needs m_DisplayTexture, so it must follow LoadRadar; the value is -1 where that created none.
  m_Tv.Load(&ini, m_DisplayTexture, 0);
  m_Hud.Load(&ini);
  m_Hud.SetAvionics(this, g_AvionicsOption);
  CreateDisplayKit(&ini);
  g_Avionics = this;
}

int AvionicsClass::LoadRadar(IniFileClass& ini) {
  const char* s = "RadarData";
  // The ranging gunsight takes its own path, without textures or a ground image.
  if (ini.GetBool(s, "GunsightRangingOnly", 0)) return LoadGunsightRadar(ini);
  RadarDataClass& d = m_Data;
  d.availableModes = static_cast<int16_t>(radarModeMaskFromNames(&ini, s, "AvailableModes"));
  if (!d.availableModes) return 0;

  GFXInterface* gfx = g_Avn.gfx;
  d.textureSize = avnTextureSide(ini.GetInt("TextureData", "RadarTextureSize", 128));
  char name[kNameSize];
  if (gfx) {
    m_DisplayTexture = gfx->gfxCreateRenderTarget(d.textureSize, d.textureSize, 24);
    if (!strIsEmpty(ini.GetString("TextureData", "RadarTexture", "", name, sizeof name))) {
      m_RadarTexture = gfx->gfxLoadTexture(name, 0, 1, 0);
      if (m_RadarTexture == -1) shellPrintf("Sensorpack70: radar texture %s not found.", name);
    }
    if (!strIsEmpty(ini.GetString("TextureData", "RadarAGTexture", "", name, sizeof name))) {
      m_RadarAGTexture = gfx->gfxLoadTexture(name, 0, 1, 0);
      if (m_RadarAGTexture == -1) shellPrintf("Sensorpack70: radar texture %s not found.", name);
    }
    m_ImageTexture = gfx->gfxCreateTexture(RADAR_IMAGE_SIZE, 32, 1);
  }
  m_HasDisplayTexture = m_DisplayTexture != -1 ? 1 : 0;

  int count = ini.CountKeys(s, "RangeSetting[%d]");
  d.rangeCount = static_cast<int16_t>(count < 0 ? 0 : count > RADAR_MAX_RANGES ? RADAR_MAX_RANGES : count);
  ini.GetString(s, "RangeUnit", "", name, sizeof name);
  d.rangeUnit = unitGetFactor(name);
  for (int i = 0; i < d.rangeCount; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "RangeSetting[%d]", i + 1);
    d.rangeSettings[i] = ini.GetFloat(s, key, 0.0f) * d.rangeUnit;
  }
  d.maxElevation = degrees(ini, s, "MaxElevationAngle", 0.0f);
  d.minElevation = degrees(ini, s, "MinElevationAngle", 0.0f);
  d.maxAzimuth = degrees(ini, s, "MaxAzimuthAngle", 0.0f);
  d.boresightElevation = degrees(ini, s, "BoresightElevation", 0.0f);
  d.boresightAzimuth = degrees(ini, s, "BoresightAzimuth", 0.0f);
  d.radarOffset = iniGetVector3(&ini, s, "RadarPosition");
  d.minAltitude = ini.GetFloat(s, "MinAltitude", 50.0f);
  d.minReturn = ini.GetFloat(s, "MinReturn", 0.01f);
  d.minimumSpeed = ini.GetFloat(s, "MinimumSpeed", 33.44f);
  d.acmMaxPitch = degrees(ini, s, "ACMMaxPitchAngle", 0.0f);
  d.searchRange = ini.GetFloat(s, "SearchRange", 0.0f) * d.rangeUnit;
  d.trackRange = ini.GetFloat(s, "TrackRange", 0.0f) * d.rangeUnit;
  d.searchStrength = ini.GetFloat(s, "SearchStrength", 0.0f);
  d.trackStrength = ini.GetFloat(s, "TrackStrength", 0.0f);
  const int limits[4] = {ini.GetInt(s, "DisplayLimitLeft", 1), ini.GetInt(s, "DisplayLimitRight", d.textureSize - 2),
                         ini.GetInt(s, "DisplayLimitTop", 1), ini.GetInt(s, "DisplayLimitBottom", d.textureSize - 2)};
  for (int i = 0; i < 4; ++i) {
    // Limits are kept within 1 and side minus 2: for a side of 128, 200 becomes 126 and -5 becomes
    // 1. The lower bound is applied last and wins on a tiny texture.
    int v = limits[i] > d.textureSize - 2 ? d.textureSize - 2 : limits[i];
    d.displayLimits[i] = static_cast<int16_t>(v < 1 ? 1 : v);
  }

  // The records are loaded with m_Data in hand, so the angles and ranges have to be read by now.
  LoadModeRecords(ini, RADAR_GM);

  d.acquisitionSpeed = ini.GetFloat(s, "AcquisitionSymbolSpeed", 0.0f);
  d.acquisitionResetX = ini.GetFloat(s, "AcquisitionResetPosX", 0.0f);
  d.acquisitionResetY = ini.GetFloat(s, "AcquisitionResetPosY", 0.6f);
  d.acquisitionResetTime = ini.GetFloat(s, "AcquisitionResetTime", 0.0f);
  if (d.availableModes & (1 << RADAR_GM)) m_GroundImage = new float[RADAR_IMAGE_SIZE * RADAR_IMAGE_SIZE]();
  m_StartMode = static_cast<int16_t>(radarModeFromName(&ini, s, "StartMode"));
  return 1;
}

// The records OFF .. lastMode; SEARCH's scan arc is the default of those after it.
void AvionicsClass::LoadModeRecords(IniFileClass& ini, int lastMode) {
  float scanArc = 60.0f * kDegrees;
  for (int mode = 0; mode <= lastMode; ++mode) {
    char section[64];
    std::snprintf(section, sizeof section, "RadarDisplay%s", kRadarModeNames[mode]);
    RadarModeClass* record = new RadarModeClass;
    if (!record) break;
    record->Load(&ini, section, m_Data, scanArc);
    if (mode == RADAR_SEARCH) scanArc = record->m_ScanArc;
    // Records are appended, so an entry's index equals its mode only if the count is 0 on entry,
    // which FreeModeRecords sees to.
    m_ModeRecords[m_ModeRecordCount++] = record;
  }
}

int AvionicsClass::LoadGunsightRadar(IniFileClass& ini) {
  const char* s = "RadarData";
  RadarDataClass& d = m_Data;
  // ACM is the one mode set here and also the start mode; TrackRange below serves as search range
  // and as the single range setting.
  d.availableModes = 1 << RADAR_ACM;
  m_StartMode = RADAR_ACM;
  float a = degrees(ini, s, "ScanBeamAngle", 0.0f);
  d.maxElevation = a;
  d.minElevation = -a;
  d.maxAzimuth = a;
  d.boresightElevation = degrees(ini, s, "BoresightElevation", 0.0f);
  d.boresightAzimuth = degrees(ini, s, "BoresightAzimuth", 0.0f);
  d.minAltitude = ini.GetFloat(s, "MinAltitude", 1000.0f);
  d.minReturn = ini.GetFloat(s, "MinReturn", 0.1f);
  char unit[64];
  ini.GetString(s, "RangeUnit", "", unit, sizeof unit);
  d.rangeUnit = unitGetFactor(unit);
  float r = ini.GetFloat(s, "TrackRange", 2000.0f) * d.rangeUnit;
  d.rangeSettings[0] = d.searchRange = d.trackRange = r;
  d.rangeCount = 1;
  d.searchStrength = ini.GetFloat(s, "SearchStrength", 100.0f);
  d.trackStrength = ini.GetFloat(s, "TrackStrength", 100.0f);
  LoadModeRecords(ini, RADAR_ACM);
  if (RadarModeClass* acm = m_ModeRecordCount > RADAR_ACM ? m_ModeRecords[RADAR_ACM] : nullptr) {
    acm->m_RangeMask = 1;
    // The angle is treated as the full width of the beam: 10 degrees give the cosine of 5, about
    // 0.996. Set after the record's own Load, so this value stands.
    acm->m_BeamCosine = std::cos(a * 0.5f);
  }
  m_GunsightRangingOnly = 1;
  return 1;
}

void AvionicsClass::avnUnload() {
  // Nothing of the data may be used once it is gone: the radar is off and absent.
  m_Mode = RADAR_OFF;
  // With m_Applied null UpdateMode returns at once, so no scan step can touch the records freed
  // below.
  m_CurrentMode = m_Applied = nullptr;
  m_RadarPresent = 0;
  SwitchTvOff();
  FreeModeRecords();
  if (GFXInterface* gfx = g_Avn.gfx) {
    for (int* t : {&m_ImageTexture, &m_RadarTexture, &m_RadarAGTexture, &m_DisplayTexture})
      if (*t != -1) gfx->gfxReleaseTexture(*t);
  }
  m_ImageTexture = m_RadarTexture = m_RadarAGTexture = m_DisplayTexture = -1;
  m_HasDisplayTexture = 0;
  delete[] m_GroundImage;
  m_GroundImage = nullptr;
  m_Tv.ReleaseTextures();
  m_Hud.Unload();
  m_Hud.SetAvionics(nullptr, g_AvionicsOption);
  m_Rwr.ReleaseTextures();
  m_Rwr.ReleaseSounds();
  ReleaseDisplayKit();
  g_Avionics = nullptr;
}

// ---- attach and update -----------------------------------------------------------------------

void AvionicsClass::avnAttach(BaseObjectClass* aircraft) {
  m_Owner.Set(aircraft);
  m_Rwr.Attach(aircraft);
  m_Tv.Attach(aircraft);
  // A camera found by m_Tv.Attach makes the TV mode available even if the data file does not list
  // it, so this has to follow that call.
  if (m_Tv.HasCamera()) m_Data.availableModes = static_cast<int16_t>(m_Data.availableModes | (1 << RADAR_TV));
  m_Hud.Attach(aircraft);
  ResetRadar();
  if (!aircraft) return;
  m_Mode = RADAR_OFF;
  m_CurrentMode = nullptr;
  ObjectInfoClass* info = avnInterfaceOf<ObjectInfoClass>(aircraft, OBJECT_KIND_INFO);
  if (!info || !m_RadarPresent) return;
  // Position and heading are taken before a mode is entered, so the mode does not start from the
  // last aircraft's.
  UpdateOwnState();
  // On a wheel the radar stays off, a ranging gunsight excepted.
  if (!m_GunsightRangingOnly && info->GetState(kWheelOnGround) != 0) return;
  if (m_StartMode != -1)
    SelectMode(m_StartMode);
  else
    StepMode(+1);
  EnterMode(m_Mode);
}

void AvionicsClass::avnUpdate(float dt) {
  if (m_LockedTarget.IsSet()) {
    // A target that has gone or died is forgotten before the owner test, so it goes even with no
    // aircraft attached; publishing then passes the change on.
    BaseObjectClass* target = m_LockedTarget.Get();
    if (!target || !target->IsActive()) {
      ForgetTarget();
      PublishRadarState();
    }
  }
  if (!m_Owner.IsSet()) return;
  BaseObjectClass* owner = m_Owner.Get();
  if (!owner || !owner->IsActive()) {
    m_Owner.Clear();
    m_Mode = RADAR_OFF;
    m_CurrentMode = nullptr;
    SwitchTvOff();
    ForgetTarget();
    PublishRadarState();
    return;
  }
  m_Rwr.Update(dt);
  // The RWR above and the TV below run in any mode; the radar steps need a mode, a loaded radar
  // and a motion to read the position from.
  if (m_Mode != RADAR_OFF && m_RadarPresent && UpdateOwnState()) {
    UpdateMode(dt);
    UpdateGroundMap(dt);
  }
  m_TvActive = m_Tv.Update(dt);
}

void AvionicsClass::SwitchTvOff() {
  if (m_Tv.m_State != TV_OFF) m_Tv.SetActive(0);
  m_TvActive = 0;
}

int AvionicsClass::UpdateOwnState() {
  BaseObjectClass* owner = m_Owner.Get();
  ObjectMotionClass* motion = avnInterfaceOf<ObjectMotionClass>(owner, OBJECT_KIND_MOTION);
  // No motion, no radar frame: the 0 makes avnUpdate skip the scan, and the old state stays.
  if (!motion) return 0;
  motion->GetPosition(&m_OwnPosition);
  motion->GetOrientation(&m_OwnOrientation);
  VectorClass angles{};
  fvecSetAnglesFromMatrix(&angles, &m_OwnOrientation);
  m_OwnPitch = angles.x;
  m_OwnHeading = angles.y;
  const VectorClass& o = m_Data.radarOffset;
  const MatrixClass& m = m_OwnOrientation;
  // Turns the radar's offset from aircraft axes into world axes, the matrix rows being the
  // aircraft's axes: an offset of (0, 5, 0) puts the radar 5 along row 1 from the aircraft's
  // position.
  m_RadarPosition.x = m_OwnPosition.x + o.x * m.row[0].x + o.y * m.row[1].x + o.z * m.row[2].x;
  m_RadarPosition.y = m_OwnPosition.y + o.x * m.row[0].y + o.y * m.row[1].y + o.z * m.row[2].y;
  m_RadarPosition.z = m_OwnPosition.z + o.x * m.row[0].z + o.y * m.row[1].z + o.z * m.row[2].z;
  return 1;
}

void AvionicsClass::UpdateMode(float dt) {
  if (!m_Applied) return;
  switch (m_Mode) {
    case RADAR_SEARCH:
      // Runs before the scan, so what the scan finds in this frame is not aged until the next.
      AgeContacts();
      UpdateAcquisitionSymbol(dt);
      ScanSearch(dt);
      break;
    case RADAR_TWS:
      AgeContacts();
      UpdateAcquisitionSymbol(dt);
      ScanTws(dt);
      break;
    case RADAR_STT:
      // STT has two phases: the lock builds up until m_LockProgress reaches 1, then the target is
      // tracked.
      if (m_LockProgress < 1.0f)
        UpdateLockOn(dt);
      else
        UpdateTrack();
      break;
    case RADAR_ACM: ScanAcm(dt); break;
    case RADAR_GM: ScanGroundMap(dt); break;
    default: break;
  }
}

// ---- queries ---------------------------------------------------------------------------------

namespace {

// The locked target while a query may name it: TWS, STT or GM and the target active.
BaseObjectClass* queryTarget(const AvionicsClass& a) {
  if (!a.m_RadarPresent || !a.m_Owner.IsSet()) return nullptr;
  // SEARCH and ACM thus report no target, whatever m_LockedTarget holds.
  if (a.m_Mode != RADAR_TWS && a.m_Mode != RADAR_STT && a.m_Mode != RADAR_GM) return nullptr;
  BaseObjectClass* target = a.m_LockedTarget.Get();
  return target && target->IsActive() ? target : nullptr;
}

}  // namespace

int AvionicsClass::avnIsRadarOn() { return m_Mode != RADAR_OFF ? 1 : 0; }
int AvionicsClass::avnGetRadarMode() { return m_Mode; }

int AvionicsClass::avnGetLockedTargetID() {
  BaseObjectClass* target = queryTarget(*this);
  return target ? target->GetID() : -1;
}

void AvionicsClass::avnGetLockedTarget(BaseObjectClass** out) {
  if (out) *out = queryTarget(*this);
}

// Range answers -1 without a target, so callers can tell it from a real distance; closure answers
// 0, which a real target can have as well.
float AvionicsClass::avnGetTargetRange() { return queryTarget(*this) ? m_TargetRange : -1.0f; }
float AvionicsClass::avnGetClosureRate() { return queryTarget(*this) ? m_ClosureRate : 0.0f; }

// A lock taken in ACM stays boresight; the mode before an old lock does not.
int AvionicsClass::avnIsBoresightMode() {
  return m_Mode == RADAR_ACM || (m_Mode == RADAR_STT && m_ModeBeforeLock == RADAR_ACM) ? 1 : 0;
}

// ---- drawing and tone ------------------------------------------------------------------------

void AvionicsClass::avnUpdateWarningTone() { m_Rwr.UpdateTone(); }
