// The radar's scan and detection: the antenna's scan pattern, the aircraft in the beam, the
// 64-entry contact ring, the acquisition symbol and the publication of the radar state.
#include <cmath>

#include "Avionics.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "RadarCommon.h"
#include "SensorRoutines.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"
#include "interfaces/wld.h"

namespace {

// Without a world interface there is no terrain to ask, and the line counts as clear.
int lineOfSightClear(const PositionClass& a, const PositionClass& b) {
  return !g_Avn.wld || g_Avn.wld->wldIsLineOfSightClear(&a, &b, 0) != 0;
}

}  // namespace

// The rows of the matrix are the aircraft's axes in world coordinates, so each dot product is one
// body component: x to the side, y along the nose, z up.
VectorClass radarToAircraftAxes(const MatrixClass& m, const VectorClass& d) {
  return {m.row[0].Dot(d), m.row[1].Dot(d), m.row[2].Dot(d)};
}

// Lets one object walk serve both the air search and the ground map. The step returns nothing, so
// it takes its input from m_Beam and leaves its result in the radar's members.
void radarEnumerate(AvionicsClass* avionics, int group, int flagMask, void (AvionicsClass::*step)(BaseObjectClass*)) {
  auto visit = [&](BaseObjectClass* object) {
    (avionics->*step)(object);
    return 0;
  };
  avnWalkObjects(0, 0, 1, group, flagMask, visit);
}

// The range is stored squared so that candidates can be rejected without a square root. The
// threshold is a cosine: the larger it is, the narrower the beam.
void RadarBeamClass::Set(int owner, float displayRange, float beamPower, const PositionClass& antennaPosition,
                         const VectorClass& beamDirection, float cosineThreshold) {
  ownerId = owner;
  squaredRange = displayRange * displayRange;
  threshold = cosineThreshold;
  power = beamPower;
  antenna = antennaPosition;
  direction = beamDirection;
}

// The third component carries the own pitch, not a vertical direction, so this is no unit vector.
// PaintGroundUnit uses only x and y of it.
void RadarBeamClass::SetGround(int owner, float displayRange, float beamPower, const PositionClass& antennaPosition,
                               float dx, float dy, float ownPitch, float cosineThreshold) {
  Set(owner, displayRange, beamPower, antennaPosition, VectorClass{dx, dy, ownPitch}, cosineThreshold);
}

// The mode and the target are cleared before PublishRadarState, so that the state published is
// "off" with target -1.
void AvionicsClass::ResetRadar() {
  m_Mode = RADAR_OFF;
  m_CurrentMode = nullptr;
  m_RangeIndex = 0;
  m_BarIndex = 0;
  m_ScanDirection = m_BarDirection = 1;
  m_AntennaAzimuth = m_AntennaElevation = m_DisplayElevation = 0.0f;
  m_ModeBeforeLock = RADAR_OFF;
  ForgetTarget();
  PublishRadarState();
  ClearContacts();
  m_ScanStartAzimuth = 0.0f;
  ResetAcquisitionSymbol();
  m_AcquisitionEnabled = 0;
}

void AvionicsClass::ForgetTarget() {
  m_LockedTarget.Clear();
}

// Pushes a snapshot to the own signature object, so it has to be called again after the mode or
// the target changes. Without a target the id is -1, and a mode outside the table is published as
// 0.
void AvionicsClass::PublishRadarState() {
  ObjectSignatureClass* sig = avnInterfaceOf<ObjectSignatureClass>(m_Owner.Get(), OBJECT_KIND_SIGNATURE);
  if (!sig) return;
  BaseObjectClass* target = m_LockedTarget.Get();
  sig->SetRadarTarget(target ? target->GetID() : -1);
  // What other aircraft's warning receivers read: ACM counts as tracking, GM and TV as search.
  static const int kPublished[9] = {0, 1, 2, 3, 2, 1, 0, 0, 1};
  sig->SetRadarMode(m_Mode >= 0 && m_Mode <= 8 ? kPublished[m_Mode] : 0);
}

// The frame count restarts together with the ring, because the entries' lastFrame values are
// compared with it.
void AvionicsClass::ClearContacts() {
  m_ContactCount = 0;
  m_ContactFirst = 0;
  for (RadarContact& c : m_Contacts) c = RadarContact{};
  m_FrameCount = 0;
  m_DesignatedContact = -1;
  m_AcquisitionOnContact = 0;
}

void AvionicsClass::ResetAcquisitionSymbol() {
  m_AcquisitionX = m_Data.acquisitionResetX;
  m_AcquisitionY = m_Data.acquisitionResetY;
}

// The bounds are tested first, so the value -1 for "none designated" never indexes the array.
int AvionicsClass::IsContactValid(int index) const {
  return index >= 0 && index < RADAR_MAX_CONTACTS && m_Contacts[index].active;
}

// Without a mission interface the answer is 2. AddContact takes only 1 as friendly, so no contact
// is then marked as a friend.
int AvionicsClass::Relation(BaseObjectClass* object) {
  return g_Avn.msn ? g_Avn.msn->msnGetRelation(m_Owner.Get(), object) : 2;
}

// ---- antenna -----------------------------------------------------------------------------------

void AvionicsClass::SweepAntenna(float dt, int steppingBars) {
  // Reads m_Applied without a test, so a mode must have been applied. The step is kept in
  // m_AzimuthStep for the beam width of this update.
  const float arc = m_ScanArc, step = m_Applied->m_ScanRate * dt;
  m_AzimuthStep = step;
  int reversed = 0;
  // The overshoot at the edge is dropped: from 0.98 with a step of 0.05 and an arc of 1, the
  // antenna stops at 1 and turns round.
  if (m_ScanDirection == 1) {
    float a = m_AntennaAzimuth + step;
    if (a > arc) {
      a = arc;
      m_ScanDirection = 0;
      reversed = 1;
    }
    m_AntennaAzimuth = a;
  } else {
    float a = m_AntennaAzimuth - step;
    if (a < -arc) {
      a = -arc;
      m_ScanDirection = 1;
      reversed = 1;
    }
    m_AntennaAzimuth = a;
  }
  if (reversed && steppingBars) StepBar();
}

// One bar up or down at each reversal; a frame ends when the pattern is back at its first bar.
void AvionicsClass::StepBar() {
  // With three bars the index runs 0, 1, 2, 1, 0, and the return to 0 ends the frame. With a
  // single bar a frame takes two reversals.
  const int n = m_Applied->m_BarCount;
  if (m_BarDirection == 1) {
    if (m_BarIndex < n - 1) ++m_BarIndex;
    if (m_BarIndex >= n - 1) m_BarDirection = 0;
  } else {
    if (m_BarIndex > 0) --m_BarIndex;
    if (m_BarIndex < 1) {
      // This count is the clock of the contact ring: AddContact counts hits by it and AgeContacts
      // drops old entries by it.
      ++m_FrameCount;
      m_BarDirection = 1;
    }
  }
  m_AntennaElevation = BarElevation();
}

float AvionicsClass::BarElevation() const {
  const RadarModeClass* r = m_Applied;
  if (!r || r->m_BarCount <= 0 || m_BarIndex < 0 || m_BarIndex >= r->m_BarCount) return 0.0f;
  return r->m_BarElevations[m_BarIndex];
}

// ---- search ------------------------------------------------------------------------------------

void AvionicsClass::ScanSearch(float dt) {
  // The sweep goes first, since SearchAlong aims by the new azimuth and widens the beam by the new
  // step.
  SweepAntenna(dt, 1);
  SearchAlong(m_OwnPitch + m_AntennaElevation);
}

// The angle e is measured from the horizon; the own pitch is taken off again for the displayed
// elevation.
void AvionicsClass::SearchAlong(float e) {
  VectorClass direction = radarDirection(m_OwnHeading + m_AntennaAzimuth, e);
  m_DisplayElevation = mathWrapAnglePi(e - m_OwnPitch);
  // A long frame widens the beam to the azimuth it swept.
  float threshold = std::fmin(std::cos(m_AzimuthStep), m_BeamCosine);
  m_Beam.Set(m_Owner.GetId(), m_DisplayRange, m_Applied->m_SearchPower, m_RadarPosition, direction, threshold);
  SearchAircraft();
}

void AvionicsClass::SearchAircraft() {
  m_BeamOwner = m_Owner.Get();
  radarEnumerate(this, g_Avn.aircraftGroup, g_ObjWorld.flags.targetable, &AvionicsClass::DetectAirTarget);
  m_BeamOwner = nullptr;
}

// Only avionics option 2 models the signal; the others return a flat 100. A look-down target that
// fails the Doppler gate drops to 0, and one that passes may lose signal to ground clutter.
// Jamming comes last, by a separate rule for tracking and for search.
float AvionicsClass::SignalOf(BaseObjectClass* object, ObjectSignatureClass* sig, const VectorClass& d, float r2,
                              float power, const PositionClass& antenna, BaseObjectClass* owner, int tracking) {
  if (g_AvionicsOption != 2) return 100.0f;
  float s = radarReturnSignal(r2, sig->GetRadarCrossSection(&antenna), power);
  if (radarIsLookDown(object, &d, r2)) {
    float range = std::sqrt(r2);
    // At zero range the vector is passed on unscaled, which avoids dividing by zero.
    VectorClass unit = range > 0.0f ? d * (1.0f / range) : d;
    if (!radarPassesDopplerGate(object, &unit, m_Applied->m_MinimumSpeed))
      s = 0.0f;
    else if (m_Applied->m_MinAltitude > 0.0f)
      s = radarApplyGroundClutter(s, m_Applied->m_MinAltitude, object);
  }
  if (tracking) return radarApplyJamming(s, owner, object);
  if (s > 0.0f && sig->IsJamming()) s -= sig->GetJammingToward(&antenna);
  return s;
}

// The common entry test of the air and ground steps. The own aircraft is excluded both by id and
// by pointer, and position is written only when a signature is returned.
ObjectSignatureClass* AvionicsClass::BeamCandidate(BaseObjectClass* object, PositionClass* position) {
  if (!object || !object->IsActive() || object->GetID() == m_Beam.ownerId || object == m_BeamOwner) return nullptr;
  ObjectSignatureClass* sig = avnInterfaceOf<ObjectSignatureClass>(object, OBJECT_KIND_SIGNATURE);
  if (sig) sig->GetCenter(position);
  return sig;
}

void AvionicsClass::DetectAirTarget(BaseObjectClass* object) {
  const RadarBeamClass& b = m_Beam;
  PositionClass p{};
  ObjectSignatureClass* sig = BeamCandidate(object, &p);
  if (!sig) return;
  VectorClass d{float(p.x - b.antenna.x), float(p.y - b.antenna.y), float(p.z - b.antenna.z)};
  float r2 = d.Dot(d);
  // Distance first: most aircraft are out of range, and no angle or terrain work is spent on them.
  if (!(r2 < b.squaredRange)) return;
  float s = SignalOf(object, sig, d, r2, b.power, b.antenna, m_BeamOwner, 0);
  // A signal equal to the minimum still counts as a return.
  if (s < m_Applied->m_MinReturn) return;
  float range = std::sqrt(r2);
  VectorClass u = range > 1.0f ? d * (1.0f / range) : d;
  if (u.Dot(b.direction) < b.threshold) return;
  if (!lineOfSightClear(p, b.antenna)) return;
  AddContact(object, d, range, s);
  sig->NotifyRadarContact(b.ownerId, 1);
}

// Keeps one entry per object: a known id is refreshed in its slot, a new one takes the next slot
// of the ring. Returns the slot used.
int AvionicsClass::AddContact(BaseObjectClass* object, const VectorClass& d, float range, float signal) {
  const int id = object->GetID();
  int slot = -1;
  for (int k = 0; k < m_ContactCount; ++k) {
    int i = (m_ContactFirst + k) % RADAR_MAX_CONTACTS;
    if (m_Contacts[i].active && m_Contacts[i].objectId == id) {
      slot = i;
      break;
    }
  }
  if (slot >= 0) {
    RadarContact& c = m_Contacts[slot];
    // The beam can cross the same aircraft in several updates of one frame; only the first of them
    // counts as a hit.
    if (c.lastFrame != m_FrameCount) {
      ++c.hits;
      c.lastFrame = m_FrameCount;
      if (c.hits > 3 && Relation(object) == 1) c.friendly = 1;
    }
  } else {
    if (m_ContactCount < RADAR_MAX_CONTACTS) {
      // The slot wraps round: first 60 with 6 entries gives 66 % 64 = 2.
      slot = (m_ContactFirst + m_ContactCount) % RADAR_MAX_CONTACTS;
      ++m_ContactCount;
    } else {
      // Full: the oldest entry makes room.
      slot = m_ContactFirst;
      // Moving the start makes the overwritten slot the newest entry in ring order.
      m_ContactFirst = (m_ContactFirst + 1) % RADAR_MAX_CONTACTS;
    }
    RadarContact& c = m_Contacts[slot];
    c.hits = 1;
    c.friendly = 0;
    if (g_AvionicsOption < 2) {
      // The simple model identifies at once.
      c.hits = 4;
      c.friendly = Relation(object) == 1 ? 1 : 0;
    }
  }
  RadarContact& c = m_Contacts[slot];
  c.active = 1;
  c.lastFrame = m_FrameCount;
  VectorClass l = radarToAircraftAxes(m_OwnOrientation, d);
  c.azimuth = std::atan2(l.x, l.y);
  c.range = range;
  c.strength = signal * 0.01f;
  // The contact has just been given a new place, so the acquisition symbol must travel to it
  // again. If the slot now holds another object, the designation is dropped; this comparison must
  // therefore stand before objectId is overwritten.
  if (slot == m_DesignatedContact) {
    m_AcquisitionOnContact = 0;
    if (c.objectId != id) m_DesignatedContact = -1;
  }
  c.objectId = id;
  avnReportDetection(m_Owner.GetId(), object);
  return slot;
}

void AvionicsClass::AgeContacts() {
  // The start is copied because m_ContactFirst may move inside the loop.
  const int first = m_ContactFirst;
  for (int k = 0; k < m_ContactCount; ++k) {
    int i = (first + k) % RADAR_MAX_CONTACTS;
    RadarContact& c = m_Contacts[i];
    if (!c.active) continue;
    // In frame 7 a contact last seen in frame 6 stays and one last seen in frame 5 goes. A contact
    // whose object is gone or inactive goes at once.
    BaseObjectClass* o = c.lastFrame < m_FrameCount - 1 ? nullptr : avnObjectById(c.objectId);
    if (o && o->IsActive()) continue;
    // The entry is only marked, not removed from the ring, so code that walks the ring must test
    // active.
    c.active = 0;
    c.objectId = -1;
    if (i == m_DesignatedContact) {
      m_DesignatedContact = -1;
      m_AcquisitionOnContact = 0;
    }
    if (i == m_ContactFirst) m_ContactFirst = (m_ContactFirst + 1) % RADAR_MAX_CONTACTS;
  }
}

// Moves the symbol towards the designated contact or, after a delay without one, back to its rest
// position. Once on the contact it stays put until AddContact or AgeContacts clears the flag.
void AvionicsClass::UpdateAcquisitionSymbol(float dt) {
  if (m_AcquisitionOnContact != 0 || m_AcquisitionEnabled != 1) return;
  float gx, gy;
  int toContact = 0;
  if (!IsContactValid(m_DesignatedContact)) {
    m_AcquisitionTimer += dt;
    if (!(m_AcquisitionTimer > m_Data.acquisitionResetTime)) return;
    gx = m_Data.acquisitionResetX;
    gy = m_Data.acquisitionResetY;
  } else {
    const RadarContact& c = m_Contacts[m_DesignatedContact];
    RadarToScreen(c.azimuth, c.range, &gx, &gy);
    toContact = 1;
    m_AcquisitionTimer = 0.0f;
  }
  // The larger of the two gaps sets the pace, so both axes arrive together: with a gap of 0.5 and
  // a step of 0.1, each axis covers a fifth of its own gap.
  float distance = std::fmax(std::fabs(gx - m_AcquisitionX), std::fabs(gy - m_AcquisitionY));
  float step = m_Data.acquisitionSpeed * dt;
  // At the goal already counts as reached, whatever the speed.
  if (distance < step || distance == 0.0f) {
    m_AcquisitionX = gx;
    m_AcquisitionY = gy;
    if (toContact) m_AcquisitionOnContact = 1;
    return;
  }
  float f = step / distance;
  m_AcquisitionX += (gx - m_AcquisitionX) * f;
  m_AcquisitionY += (gy - m_AcquisitionY) * f;
}

// The ground map sweeps without stepping bars. The displayed elevation is the antenna's less the
// own pitch, held within the elevation limits.
void AvionicsClass::ScanGroundMap(float dt) {
  SweepAntenna(dt, 0);
  float e = mathWrapAnglePi(m_AntennaElevation - m_OwnPitch);
  if (e < m_Data.minElevation) e = m_Data.minElevation;
  if (e > m_Data.maxElevation) e = m_Data.maxElevation;
  m_DisplayElevation = e;
}
