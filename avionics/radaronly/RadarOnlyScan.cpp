// The radar-only avionics' per-frame model: the antenna's scan, detection of the aircraft in the
// beam, the contact table, the acquisition cursor, acquisition, track and boresight, and the
// returns of the ground objects in the mapping beam.
#include <algorithm>
#include <cmath>

#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "RadarCommon.h"
#include "RadarOnly.h"
#include "SensorRoutines.h"
#include "interfaces/obj.h"
#include "interfaces/wld.h"

namespace radaronly {

namespace {

constexpr int kPaintedLevel = 1;  // NotifyRadarContact: the target was painted

// Accepts null, so the result of a reference or an id lookup can be passed in unchecked.
int isActive(BaseObjectClass* object) { return object && object->IsActive(); }

// Without a world service nothing blocks the view and the line counts as clear.
int lineOfSightClear(const PositionClass& a, const PositionClass& b) {
  return !g_Avn.wld || g_Avn.wld->wldIsLineOfSightClear(&a, &b, 0) != 0;
}

// The matrix rows are the aircraft's axes in world coordinates: x is to the right, y ahead and z
// up. A vector along row 1 comes out as (0, length, 0), which the callers' atan2(x, y) turns into
// bearing 0.
VectorClass toAircraftAxes(const MatrixClass& m, const VectorClass& v) {
  return {m.row[0].Dot(v), m.row[1].Dot(v), m.row[2].Dot(v)};
}

// Subtracts before narrowing to float, so a small separation keeps its precision far from the
// world's origin.
VectorClass offset(const PositionClass& to, const PositionClass& from) {
  return {float(to.x - from.x), float(to.y - from.y), float(to.z - from.z)};
}

}  // namespace

// ---- the update -------------------------------------------------------------------------------

void AvionicsClass::avnUpdate(float dt) {
  // Stands before the owner test, so a dead target is dropped even when no aircraft is attached.
  if (m_Target.IsSet() && !isActive(m_Target.Get())) {
    m_Target.Clear();
    PublishEmission();
  }
  if (!m_Owner.IsSet()) return;
  BaseObjectClass* owner = m_Owner.Get();
  // The target is cleared before PublishEmission and the owner after it, so the emission is
  // published with no target but with the owner still set.
  if (!isActive(owner)) {
    m_Mode = MODE_OFF;
    SwitchCameraOff();
    m_Target.Clear();
    PublishEmission();
    m_Owner.Clear();
    m_Info = nullptr;
    return;
  }
  m_Info = avnInterfaceOf<ObjectInfoClass>(owner, OBJECT_KIND_INFO);
  // The TV is updated in each radar mode, off included. Its state decides below whether the radar
  // picture is drawn.
  m_CameraView = m_Tv.Update(dt) != TV_OFF ? 1 : 0;
  if (m_Mode != MODE_OFF && TakeOwnGeometry()) {
    switch (m_Mode) {
      case MODE_SEARCH:
        // Ageing runs before detection, so an aircraft painted in this frame keeps its full time
        // and brightness until the next one.
        AgeContacts(dt);
        MoveCursor(dt);
        ScanAzimuth(dt, 1);
        // The smaller cosine is the wider angle, so the beam covers at least one scan step and a
        // long frame leaves no gap. With a beam of 3 degrees (0.9986) and a step of 0.1 rad
        // (0.9950) the limit is 0.9950. ScanAzimuth has to run first, as it sets the step.
        SearchDetection(std::fmin(m_BeamCosine, std::cos(m_AzimuthStep)));
        break;
      case MODE_ACQUISITION: AcquisitionStep(dt); break;
      case MODE_TRACK: TrackStep(dt); break;
      case MODE_BORESIGHT: BoresightStep(); break;
      case MODE_GROUND_MAP:
        ScanAzimuth(dt, 0);
        // Holds the chosen elevation against the world while the aircraft pitches: -0.2 rad at a
        // pitch of 0.1 puts the antenna at -0.3. The inner fmax keeps the upper bound from falling
        // below the lower, which std::clamp requires.
        m_AntennaElevation = std::clamp(mathWrapAnglePi(m_WorldElevation - m_OwnPitch), m_Data.minElevation,
                                        std::fmax(m_Data.minElevation, m_Data.maxElevation));
        break;
      case MODE_TERRAIN_AVOIDANCE: ScanAzimuth(dt, 0); break;
      default: break;
    }
    // The scan goes on during the camera view; only the radar picture waits.
    if (!m_CameraView && m_Info) DisplayUpdate(dt);
  }
  m_Rwr.Update(dt);
}

// Returns 0 when the owner has no motion interface; avnUpdate then skips both the radar mode and
// the picture for that frame.
int AvionicsClass::TakeOwnGeometry() {
  ObjectMotionClass* motion = avnInterfaceOf<ObjectMotionClass>(m_Owner.Get(), OBJECT_KIND_MOTION);
  if (!motion) return 0;
  motion->GetPosition(&m_OwnPosition);
  motion->GetOrientation(&m_OwnOrientation);
  VectorClass angles{};
  fvecSetAnglesFromMatrix(&angles, &m_OwnOrientation);
  m_OwnPitch = angles.x;
  m_OwnHeading = angles.y;
  m_OwnRoll = angles.z;
  const VectorClass& o = m_Data.radarPosition;
  const MatrixClass& m = m_OwnOrientation;
  // Turns the antenna's mounting offset from aircraft axes to world axes, the reverse of
  // toAircraftAxes, and adds it to the position.
  m_RadarPosition.x = m_OwnPosition.x + o.x * m.row[0].x + o.y * m.row[1].x + o.z * m.row[2].x;
  m_RadarPosition.y = m_OwnPosition.y + o.x * m.row[0].y + o.y * m.row[1].y + o.z * m.row[2].y;
  m_RadarPosition.z = m_OwnPosition.z + o.x * m.row[0].z + o.y * m.row[1].z + o.z * m.row[2].z;
  return 1;
}

// A unit vector in world axes, with y at heading 0 and z up: when both sums are 0 it is (0, 1, 0).
VectorClass AvionicsClass::BeamDirection() const {
  const float e = m_AntennaElevation + m_OwnPitch, a = m_AntennaAzimuth + m_OwnHeading;
  return {std::cos(e) * std::sin(a), std::cos(e) * std::cos(a), std::sin(e)};
}

// Swings the antenna between -arc and +arc, stopping at the edge rather than carrying the excess
// over. With an arc of 0.5, an azimuth of 0.48 and a step of 0.05, it halts at 0.5 and turns back.
// With moveBars 0 the elevation is left to the caller.
void AvionicsClass::ScanAzimuth(float dt, int moveBars) {
  const ScanPattern& p = Pattern();
  const float step = dt * p.rate;
  m_AzimuthStep = step;
  int reversed = 0;
  if (m_ScanDirection == 1) {
    m_AntennaAzimuth += step;
    if (m_AntennaAzimuth > p.arc) {
      m_AntennaAzimuth = p.arc;
      m_ScanDirection = 0;
      reversed = 1;
    }
  } else {
    m_AntennaAzimuth -= step;
    if (m_AntennaAzimuth < -p.arc) {
      m_AntennaAzimuth = -p.arc;
      m_ScanDirection = 1;
      reversed = 1;
    }
  }
  // The bar changes only at the end of a line, so one sweep stays at one elevation.
  if (!reversed || !moveBars || p.barCount <= 0) return;
  if (m_BarDirection == 1) {
    // The direction turns on reaching the last bar, so no bar is scanned twice in a row: three
    // bars run 0, 1, 2, 1, 0. A single bar stays at index 0.
    if (m_BarIndex < p.barCount - 1) ++m_BarIndex;
    if (m_BarIndex >= p.barCount - 1) m_BarDirection = 0;
  } else {
    if (m_BarIndex > 0) --m_BarIndex;
    if (m_BarIndex <= 0) m_BarDirection = 1;
  }
  m_AntennaElevation = p.bars[m_BarIndex];
}

// ---- search detection -------------------------------------------------------------------------

float AvionicsClass::Signal(BaseObjectClass* object, ObjectSignatureClass* sig, float squaredRange, float power,
                            float relZ, int tracking) const {
  // Below full realism the strength is fixed at 100, which AddContact scales to an intensity of 1.
  if (g_Realism != 2) return 100.0f;
  float s = radarReturnSignal(squaredRange, sig->GetRadarCrossSection(&m_RadarPosition), power);
  // Clutter counts only against a target lower than the radar.
  if (relZ < 0.0f && m_Data.minAltitude > 0.0f) s = radarApplyGroundClutter(s, m_Data.minAltitude, object);
  if (tracking) return radarApplyJamming(s, m_Owner.Get(), object);
  // Jamming can push the result below zero.
  if (s > 0.0f && sig->IsJamming()) s -= sig->GetJammingToward(&m_RadarPosition);
  return s;
}

// The limit goes through a member because the visitor captures only this; DetectAircraft reads it
// there.
void AvionicsClass::SearchDetection(float cosineLimit) {
  m_CosineLimit = cosineLimit;
  auto visit = [this](BaseObjectClass* object) {
    DetectAircraft(object);
    return 0;
  };
  avnWalkObjects(0, 0, 1, g_Avn.aircraftGroup, g_ObjWorld.flags.targetable, visit);
}

void AvionicsClass::DetectAircraft(BaseObjectClass* object) {
  if (!isActive(object) || object == m_Owner.Get()) return;
  ObjectSignatureClass* sig = avnInterfaceOf<ObjectSignatureClass>(object, OBJECT_KIND_SIGNATURE);
  if (!sig) return;
  PositionClass at{};
  sig->GetCenter(&at);
  const VectorClass rel = offset(at, m_RadarPosition);
  const float d2 = rel.Dot(rel);
  // Distance first: most aircraft are out of range.
  if (!(d2 < m_CurrentRange * m_CurrentRange)) return;
  const float signal = Signal(object, sig, d2, m_Data.searchPower, rel.z, 0);
  if (signal < m_Data.minReturn) return;
  const float d = std::sqrt(d2);
  // Within a metre the offset is left as it is, which avoids a division by zero.
  const VectorClass u = d > 1.0f ? rel * (1.0f / d) : rel;
  if (u.Dot(BeamDirection()) < m_CosineLimit) return;
  // The line of sight is asked last, only for aircraft that have passed range, signal and beam.
  if (!lineOfSightClear(at, m_RadarPosition)) return;
  AddContact(object, rel, d, signal);
  sig->NotifyRadarContact(m_Owner.GetId(), kPaintedLevel);
}

void AvionicsClass::AddContact(BaseObjectClass* object, const VectorClass& rel, float distance, float signal) {
  const int id = object->GetID();
  int slot = -1;
  // A valid record of the same object is reused, so one aircraft does not fill several slots.
  for (int k = 0; k < m_ContactCount && slot < 0; ++k) {
    const int i = (m_ContactStart + k) % kMaxContacts;
    if (m_Contacts[i].valid && m_Contacts[i].object == id) slot = i;
  }
  if (slot < 0) {
    // Full, the oldest record is the new one.
    slot = (m_ContactStart + m_ContactCount) % kMaxContacts;
    // In a full ring of N records, (start + N) % N is start again: the oldest record is
    // overwritten, and moving the start on makes that slot the newest.
    if (m_ContactCount == kMaxContacts)
      m_ContactStart = (m_ContactStart + 1) % kMaxContacts;
    else
      ++m_ContactCount;
  }
  Contact& c = m_Contacts[slot];
  // The selection is a slot number, not an object. A repainted contact may have moved, so the
  // cursor must chase it again; a slot taken over by another object loses the selection. This has
  // to run before c.object is overwritten.
  if (slot == m_SelectedContact) {
    m_CursorOnContact = 0;
    if (c.object != id) m_SelectedContact = -1;
  }
  const VectorClass body = toAircraftAxes(m_OwnOrientation, rel);
  c.valid = 1;
  c.remaining = m_Data.searchTargetTime;
  c.range = distance;
  c.bearing = std::atan2(body.x, body.y);
  c.intensity = signal * 0.01f;
  c.object = id;
  avnReportDetection(m_Owner.GetId(), object);
}

void AvionicsClass::AgeContacts(float dt) {
  // An intensity of 1 fades to 0 in targetFadeTime: with 2 s and frames of 0.1 s it loses 0.05 a
  // frame.
  const float decay = dt / m_Display.targetFadeTime;
  for (int k = 0; k < m_ContactCount; ++k) {
    const int i = (m_ContactStart + k) % kMaxContacts;
    Contact& c = m_Contacts[i];
    if (c.valid) {
      // With no time left, a vanished object's record expires in this same frame when dt is above
      // zero.
      if (!isActive(avnObjectById(c.object))) c.remaining = 0.0f;
      if (dt > c.remaining) {
        // The intensity is kept, so the record stays in the ring and its mark fades out after the
        // contact has ceased to count.
        c.valid = 0;
        c.object = -1;
        if (i == m_SelectedContact) {
          m_SelectedContact = -1;
          m_CursorOnContact = 0;
        }
      } else {
        c.remaining -= dt;
      }
    }
    c.intensity = std::fmax(0.0f, c.intensity - decay);
  }
  // A record gone and faded leaves the ring.
  Contact& first = m_Contacts[m_ContactStart];
  // At most one record leaves per call, and only from the front, because the ring is one unbroken
  // run from the start. A faded record in the middle waits for the older ones.
  if (m_ContactCount > 0 && !first.valid && first.intensity <= 0.0f) {
    m_ContactStart = (m_ContactStart + 1) % kMaxContacts;
    --m_ContactCount;
  }
}

// ---- the acquisition cursor -------------------------------------------------------------------

void AvionicsClass::ResetCursor() {
  m_CursorX = m_Data.resetX;
  m_CursorY = m_Data.resetY;
  m_CursorWait = 0.0f;
}

void AvionicsClass::MoveCursor(float dt) {
  // Once on its contact the cursor rests until AddContact repaints that slot or the contact
  // expires.
  if (m_CursorOnContact || !m_TrackCapableRange) return;
  float gx, gy;
  int toContact = 0;
  if (m_SelectedContact >= 0 && m_Contacts[m_SelectedContact].valid) {
    const Contact& c = m_Contacts[m_SelectedContact];
    const float a = m_HalfWidth;
    // Maps bearings from -a to a onto 0 to 1, left to right: with a = 0.5, a bearing of 0.25 gives
    // 0.75. Down the picture range shrinks, so 30 of 40 gives 0.25 from the top.
    gx = a > 0.0f ? std::clamp((c.bearing + a) / (2.0f * a), 0.0f, 1.0f) : 0.5f;
    gy = m_CurrentRange > 0.0f ? std::clamp(1.0f - c.range / m_CurrentRange, 0.0f, 1.0f) : 0.0f;
    m_CursorWait = 0.0f;
    toContact = 1;
  } else {
    m_CursorWait += dt;
    // Without a contact the cursor stays put for searchTargetTime before it drifts back to its
    // rest position.
    if (!(m_CursorWait > m_Data.searchTargetTime)) return;
    gx = m_Data.resetX;
    gy = m_Data.resetY;
    m_CursorOnContact = 0;
  }
  const float dx = gx - m_CursorX, dy = gy - m_CursorY;
  const float longer = std::fmax(std::fabs(dx), std::fabs(dy)), step = dt * m_Data.acquisitionSymbolSpeed;
  // The longer axis moves a full step and the other in proportion, giving a straight path: dx 0.4
  // and dy 0.1 with a step of 0.02 move by 0.02 and 0.005. The test for 0 guards the division
  // below.
  if (longer < step || longer == 0.0f) {
    m_CursorX = gx;
    m_CursorY = gy;
    if (toContact) m_CursorOnContact = 1;
    return;
  }
  const float f = step / longer;
  m_CursorX += dx * f;
  m_CursorY += dy * f;
}

// ---- acquisition, track and boresight ---------------------------------------------------------

float AvionicsClass::TargetTest() {
  // Returns the signal while the target can be held, otherwise 0.
  BaseObjectClass* target = m_Target.Get();
  ObjectSignatureClass* sig = avnInterfaceOf<ObjectSignatureClass>(target, OBJECT_KIND_SIGNATURE);
  if (!sig) return 0.0f;
  PositionClass at{};
  sig->GetCenter(&at);
  const VectorClass rel = offset(at, m_RadarPosition);
  const float signal = Signal(target, sig, rel.Dot(rel), m_Data.trackPower, rel.z, 1);
  if (signal < m_Data.minReturn) return 0.0f;
  // Every level: the gimbals and the line of sight.
  const VectorClass body = toAircraftAxes(m_OwnOrientation, rel);
  const float azimuth = std::atan2(body.x, body.y);
  if (std::fabs(azimuth) > m_Data.maxAzimuth) return 0.0f;
  const float elevation = std::atan2(body.z, std::sqrt(body.x * body.x + body.y * body.y));
  if (elevation > m_Data.maxElevation || elevation < m_Data.minElevation) return 0.0f;
  if (!lineOfSightClear(at, m_RadarPosition)) return 0.0f;
  // Written only once each test has passed, so after a loss the antenna and the range keep their
  // last good values.
  m_AntennaAzimuth = azimuth;
  m_AntennaElevation = elevation;
  m_TargetRange = rel.Length();
  return signal;
}

void AvionicsClass::AcquisitionStep(float dt) {
  const float s = TargetTest();
  // Below full realism one test settles the lock at once, with neither build-up nor grace time.
  if (g_Realism < 2) {
    if (s > 1.0f)
      EnterTrack();
    else
      ReturnFromLock(0);
    return;
  }
  if (s > 1.0f) {
    m_AcquisitionQuality = 1.0f;
    // A good frame restarts the grace time, so only an unbroken loss ends the acquisition.
    m_LostTimer = 0.0f;
    // A signal of 10 takes just acquisitionTime; stronger ones are quicker, up to a rate of 2 a
    // second, or half a second in all. With a time of 4 s and a signal of 20 the rate is 0.5, so 2
    // s.
    const float t = m_Data.acquisitionTime;
    // An acquisition that takes no time goes at the fastest rate.
    m_AcquisitionProgress += dt * (t > 0.0f ? std::fmin(s * (1.0f / t) * 0.1f, 2.0f) : 2.0f);
    if (m_AcquisitionProgress >= 1.0f) EnterTrack();
    return;
  }
  m_LostTimer += dt;
  const float grace = m_Data.lostAcquisitionTime;
  // Quality falls in a straight line over the grace time, 0.5 s lost out of 2 giving 0.75.
  // Progress is left alone, so a regained target carries on from where it was.
  if (m_LostTimer <= grace)
    m_AcquisitionQuality = grace > 0.0f ? 1.0f - m_LostTimer / grace : 0.0f;
  else
    ReturnFromLock(0);
}

void AvionicsClass::TrackStep(float dt) {
  if (TargetTest() > 0.0f) {
    m_LostTimer = 0.0f;
    // An object without a motion interface counts as standing still.
    VectorClass own{}, other{};
    if (ObjectMotionClass* m = avnInterfaceOf<ObjectMotionClass>(m_Owner.Get(), OBJECT_KIND_MOTION)) m->GetVelocity(&own);
    if (ObjectMotionClass* m = avnInterfaceOf<ObjectMotionClass>(m_Target.Get(), OBJECT_KIND_MOTION)) m->GetVelocity(&other);
    // Measured along the nose, positive when closing: 250 ahead against a target flying 200 the
    // same way gives 50.
    m_RangeRate = m_OwnOrientation.row[1].Dot(own - other);
    return;
  }
  // With target memory the mode stays in track through a short loss, on the last measured range
  // and angles. Without it the first failed test ends the track.
  if (m_Data.trackCapabilities & TRACK_TARGET_MEMORY) {
    m_LostTimer += dt;
    if (m_LostTimer < m_Data.trackMemoryTime) return;
  }
  ReturnFromLock(0);
}

// The antenna does not sweep here, so the beam is used at its own width. The oldest contact in the
// ring is taken, which need not be the nearest.
void AvionicsClass::BoresightStep() {
  SearchDetection(m_BeamCosine);
  const Contact& first = m_Contacts[m_ContactStart];
  BaseObjectClass* object = m_ContactCount > 0 && first.valid ? avnObjectById(first.object) : nullptr;
  if (object) {
    m_Target.Set(object);
    EnterAcquisition();
    return;
  }
  // Each frame starts empty.
  ClearContacts();
}

// ---- ground objects in the mapping beam -------------------------------------------------------

void AvionicsClass::PaintGroundReturns() {
  // The beam points midway between the last two antenna positions, as the step swept between them
  // is painted at once: azimuths of 0.10 and 0.14 give 0.12 plus the heading.
  const float beam = m_OwnHeading + (m_AntennaAzimuth + m_PreviousAzimuth) * 0.5f;
  m_GroundBeam[0] = std::sin(beam);
  m_GroundBeam[1] = std::cos(beam);
  // Widened to at least one scan step, as in search, so that fast sweeps leave no unpainted
  // strips.
  m_CosineLimit = std::fmin(m_BeamCosine, std::cos(m_AzimuthStep));
  auto visit = [this](BaseObjectClass* object) {
    PaintGroundObject(object);
    return 0;
  };
  avnWalkObjects(0, 0, 1, g_Avn.groundGroup, 0, visit);
  // The mission target of the owner's flight, without a line of sight.
  PositionClass at{};
  if (!avnOrderedTargetPosition(m_Owner.Get(), &at)) return;
  const float dx = float(at.x - m_RadarPosition.x), dy = float(at.y - m_RadarPosition.y);
  const float d2 = dx * dx + dy * dy;
  if (!(d2 < m_CurrentRange * m_CurrentRange)) return;
  const float d = std::sqrt(d2);
  const float ux = d > 1.0f ? dx / d : dx, uy = d > 1.0f ? dy / d : dy;
  // The beam test is horizontal only; height is checked apart from it.
  if (ux * m_GroundBeam[0] + uy * m_GroundBeam[1] < m_CosineLimit) return;
  const float e = std::atan2(float(at.z - m_RadarPosition.z), d) - m_OwnPitch;
  // Compared with the antenna's limits of travel, not with its present elevation.
  if (!(m_Data.minElevation < e && e < m_Data.maxElevation)) return;
  PaintReturn(dx, dy, d, 100.0f);
}

// Range and beam are measured over the ground, ignoring height. The signal takes the mapping
// power, with no clutter or jamming applied.
void AvionicsClass::PaintGroundObject(BaseObjectClass* object) {
  if (!isActive(object) || object == m_Owner.Get()) return;
  ObjectSignatureClass* sig = avnInterfaceOf<ObjectSignatureClass>(object, OBJECT_KIND_SIGNATURE);
  if (!sig) return;
  PositionClass at{};
  sig->GetCenter(&at);
  const float dx = float(at.x - m_RadarPosition.x), dy = float(at.y - m_RadarPosition.y);
  const float d2 = dx * dx + dy * dy;
  if (!(d2 < m_CurrentRange * m_CurrentRange)) return;
  const float signal =
      g_Realism == 2 ? radarReturnSignal(d2, sig->GetRadarCrossSection(&m_RadarPosition), m_Data.mapPower) : 100.0f;
  if (signal < m_Data.minReturn) return;
  const float d = std::sqrt(d2);
  const float ux = d > 1.0f ? dx / d : dx, uy = d > 1.0f ? dy / d : dy;
  if (ux * m_GroundBeam[0] + uy * m_GroundBeam[1] < m_CosineLimit) return;
  // The angle is relative to the nose, roll left out: an object 1000 below at 10000 away lies at
  // about -0.10 rad, and a pitch of 0.05 makes that -0.15.
  const float e = std::atan2(float(at.z - m_RadarPosition.z), d) - m_OwnPitch;
  if (!(m_Data.minElevation < e && e < m_Data.maxElevation)) return;
  if (!lineOfSightClear(at, m_RadarPosition)) return;
  PaintReturn(dx, dy, d, signal);
}

}  // namespace radaronly
