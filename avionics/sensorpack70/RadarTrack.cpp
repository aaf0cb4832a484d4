// The radar's track-while-scan, single-target track with its lock build-up, the air-combat
// mode, the mode changes and their entry resets, the range settings, the pilot's commands and
// the radar's messages.
#include <cmath>

#include "Avionics.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "RadarCommon.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/msg.h"
#include "interfaces/obj.h"
#include "interfaces/wld.h"

namespace {

// Each frame one of the scan or track methods runs for the current mode, and most of them meet in
// TrackTarget, which measures m_LockedTarget and writes range, angles and designated contact into
// shared state. A lock starts in LockTarget, which remembers the mode it came from, grows in
// UpdateLockOn until m_LockProgress reaches 1, and ends through ReturnFromLock, back in the
// remembered mode. Mode changes take two steps in a fixed order: SetMode does the common setup and
// records m_PreviousMode, then an Enter method does the mode's own reset and may read that record.
// Pilot commands come in through avnHandleCommand and drive these same paths.
const char* const kTextFile = "Sensorpack70.str";
constexpr int kModeFormatText = 7;  // one %s: the mode's name
constexpr int kRadarOffText = 8;
constexpr int kRangeFormatText = 9;  // one integer: nautical miles
constexpr float kLowestMapElevation = -0.5235988f;  // 30 degrees down

}  // namespace

// ---- track-while-scan and track ------------------------------------------------------------------

void AvionicsClass::ScanTws(float dt) {
  SweepAntenna(dt, 1);
  const float swept = m_AntennaAzimuth;
  BaseObjectClass* candidate = nullptr;
  // A contact needs at least three hits before it can be tracked, so one or two stray returns
  // never start a track.
  if (IsContactValid(m_DesignatedContact) && m_Contacts[m_DesignatedContact].hits > 2)
    candidate = avnObjectById(m_Contacts[m_DesignatedContact].objectId);
  if (candidate && !candidate->IsActive()) candidate = nullptr;
  int tracked = 0;
  if (candidate && candidate == m_LockedTarget.Get()) {
    tracked = TrackAndMeasure();
  } else if (candidate && m_AcquisitionOnContact == 1) {
    // The target has to be set before measuring, because TrackTarget works on m_LockedTarget and
    // takes no argument.
    m_LockedTarget.Set(candidate);
    tracked = TrackAndMeasure();
    // The new track is what others' warning receivers read.
    if (tracked) PublishRadarState();
  }
  // Tracking turned the antenna to the target; the scan goes on from where it swept.
  m_AntennaAzimuth = swept;
  // Without a track the search follows the bar alone. With one, the target's elevation is added:
  // pitch 0.10, antenna 0.05 and track 0.20 search along 0.35.
  float e = m_OwnPitch + m_AntennaElevation;
  if (tracked) {
    e += m_TrackElevation;
  } else {
    ForgetTarget();
    PublishRadarState();
  }
  SearchAlong(e);
}

// Returns the signal strength, or 0 when any test fails. The tracking state is written only after
// the last test, so a failed call leaves the previous range, angles and contact as they were.
float AvionicsClass::TrackTarget() {
  BaseObjectClass* target = m_LockedTarget.Get();
  ObjectSignatureClass* sig = avnInterfaceOf<ObjectSignatureClass>(target, OBJECT_KIND_SIGNATURE);
  if (!sig || !m_Applied) return 0.0f;
  PositionClass p{};
  sig->GetCenter(&p);
  const PositionClass& a = m_RadarPosition;
  VectorClass d{float(p.x - a.x), float(p.y - a.y), float(p.z - a.z)};
  float r2 = d.Dot(d);
  float s = SignalOf(target, sig, d, r2, m_Applied->m_TrackPower, a, m_Owner.Get(), 1);
  // The record's minimum return counts only under option 2. Otherwise a weak signal is passed on
  // and the callers apply their own limits.
  if (g_AvionicsOption == 2 && s < m_Applied->m_MinReturn) return 0.0f;
  VectorClass l = radarToAircraftAxes(m_OwnOrientation, d);
  // In aircraft axes y runs along the nose, so a target at x 100, y 100, z 0 has azimuth 0.785 and
  // elevation 0. Azimuth has one symmetric limit, elevation a separate one up and down.
  float azimuth = std::atan2(l.x, l.y);
  float elevation = std::atan2(l.z, std::sqrt(l.x * l.x + l.y * l.y));
  if (std::fabs(azimuth) > m_Data.maxAzimuth || elevation > m_Data.maxElevation || elevation < m_Data.minElevation)
    return 0.0f;
  if (g_Avn.wld && !g_Avn.wld->wldIsLineOfSightClear(&p, &a, 0)) return 0.0f;
  // No range gate: the track holds wherever the signal passes.
  m_TargetRange = std::sqrt(r2);
  m_AntennaAzimuth = azimuth;
  m_DisplayElevation = elevation;
  m_TrackElevation = elevation;
  m_DesignatedContact = AddContact(target, d, m_TargetRange, s);
  return s;
}

// Returns 1 when the target was tracked, even if there is no owner to measure a closure rate from;
// the old rate then stays. An object without a motion interface counts as standing still.
int AvionicsClass::TrackAndMeasure() {
  if (!(TrackTarget() > 0.0f)) return 0;
  BaseObjectClass* owner = m_Owner.Get();
  if (!owner) return 1;
  ObjectMotionClass* own = avnInterfaceOf<ObjectMotionClass>(owner, OBJECT_KIND_MOTION);
  ObjectMotionClass* its = avnInterfaceOf<ObjectMotionClass>(m_LockedTarget.Get(), OBJECT_KIND_MOTION);
  VectorClass ownVelocity{}, targetVelocity{};
  if (own) own->GetVelocity(&ownVelocity);
  if (its) its->GetVelocity(&targetVelocity);
  // Along the nose, not the line of sight.
  m_ClosureRate = m_OwnOrientation.row[1].Dot(ownVelocity - targetVelocity);
  return 1;
}

// The caller sets m_LockedTarget first and must not already be in STT, or the mode to return to
// would be overwritten with STT itself.
void AvionicsClass::LockTarget() {
  m_ModeBeforeLock = m_Mode;
  m_Mode = RADAR_STT;
  // The STT symbols are drawn; the scan and detection values stay the lock's mode's.
  m_CurrentMode = Record(RADAR_STT);
  SwitchTvOff();
  PublishRadarState();
  m_LockProgress = 0.0f;
  m_TargetRange = 0.0f;
  ClearContacts();
}

// Builds the lock in proportion to signal and time. A signal of 5 adds 0.5 per unit of dt, so the
// lock completes after 2 units; at 1 or below the lock is given up at once.
void AvionicsClass::UpdateLockOn(float dt) {
  float s = TrackTarget();
  if (s <= 1.0f) {
    LostTrack();
    return;
  }
  m_LockProgress += s * dt * 0.1f;
  if (m_LockProgress >= 1.0f) CompleteLock();
}

void AvionicsClass::CompleteLock() {
  m_Mode = RADAR_STT;
  m_CurrentMode = Record(RADAR_STT);
  SwitchTvOff();
  // The sum usually overshoots, so progress is set to exactly 1.
  m_LockProgress = 1.0f;
  BaseObjectClass* target = m_LockedTarget.Get();
  if (!m_Owner.Get() || !target) return;
  PublishRadarState();
  if (ObjectSignatureClass* sig = avnInterfaceOf<ObjectSignatureClass>(target, OBJECT_KIND_SIGNATURE))
    sig->NotifyRadarContact(m_Owner.GetId(), 3);
}

// One failed measurement drops the lock, with no grace period. Any positive signal holds it,
// though, so a return of 0.5 keeps a finished lock that it could not have built.
void AvionicsClass::UpdateTrack() {
  ++m_FrameCount;
  if (!TrackAndMeasure()) LostTrack();
}

// Back to the mode the lock came from, with its entry reset; no message.
void AvionicsClass::LostTrack() { ReturnFromLock(); }

// Sweeps elevation only, at a rate equal to the top angle: with boresight at 0 the climb takes one
// unit of dt, then restarts. The contact in slot 0 is locked without any action by the pilot.
void AvionicsClass::ScanAcm(float dt) {
  const float top = m_Applied->m_AcmMaxPitch;
  m_AntennaElevation += dt * top;
  if (m_AntennaElevation >= top) m_AntennaElevation = m_Data.boresightElevation;
  m_DisplayElevation = m_AntennaElevation;
  VectorClass direction = radarDirection(m_OwnHeading + m_AntennaAzimuth, m_OwnPitch + m_AntennaElevation);
  m_Beam.Set(m_Owner.GetId(), m_DisplayRange, m_Applied->m_SearchPower, m_RadarPosition, direction, m_BeamCosine);
  SearchAircraft();
  if (m_ContactCount > 0 && m_Contacts[0].active) {
    m_LockedTarget.Set(avnObjectById(m_Contacts[0].objectId));
    if (m_LockedTarget.Get()) {
      LockTarget();
      return;
    }
  }
  // Nothing was locked, so the list is emptied and slot 0 cannot carry an old contact into the
  // next pass.
  ClearContacts();
}

// ---- modes ---------------------------------------------------------------------------------------

void AvionicsClass::SetMode(int mode) {
  // EnterTws reads this to decide whether contacts and target survive, so it must be saved before
  // m_Mode changes.
  m_PreviousMode = m_Mode;
  m_Mode = static_cast<int16_t>(mode);
  // Modes outside SEARCH to GM have no scan to set up; only the two mode fields change for them.
  if (mode < RADAR_SEARCH || mode > RADAR_GM) return;
  const RadarModeClass* record = Record(mode);
  if (!record) return;
  m_CurrentMode = record;
  ApplyMode(record);
  SwitchTvOff();
  m_BarIndex = 0;
  m_ScanDirection = m_BarDirection = 1;
  m_AntennaAzimuth = -m_ScanArc;
  m_AntennaElevation = m_DisplayElevation = m_Data.boresightElevation;
  // The range index is kept if the new mode's mask allows it; otherwise the next allowed one above
  // is taken.
  SelectRange(record->m_RangeMask);
  m_ScanStartAzimuth = m_AntennaAzimuth;
}

// Never onto STT, never back to the mode a lock came from, never off: OFF has no bit.
void AvionicsClass::StepMode(int step) {
  int mode = m_Mode;
  for (int n = 0; n < 9; ++n) {
    mode += step;
    if (mode < RADAR_OFF) mode = RADAR_TV;
    if (mode > RADAR_TV) mode = RADAR_OFF;
    // Coming round to the current mode means no other is available. Nothing changes, and callers
    // notice this by comparing m_Mode before and after.
    if (mode == m_Mode) return;
    if (mode == RADAR_STT) continue;
    if (m_Mode == RADAR_STT && mode == m_ModeBeforeLock) continue;
    // Each mode owns the bit of its own number, so mode 3 needs 0x8.
    if (!(m_Data.availableModes & (1 << mode))) continue;
    SetMode(mode);
    return;
  }
}

// A request that cannot be met becomes a step forward from the current mode, not from the
// requested one.
void AvionicsClass::SelectMode(int mode) {
  if (mode != RADAR_STT && mode >= RADAR_OFF && mode <= RADAR_TV && (m_Data.availableModes & (1 << mode)))
    SetMode(mode);
  else
    StepMode(+1);
}

void AvionicsClass::EnterMode(int mode) {
  switch (mode) {
    case RADAR_SEARCH: EnterSearch(); break;
    case RADAR_TWS: EnterTws(); break;
    case RADAR_ACM: EnterAcm(); break;
    case RADAR_GM: EnterGroundMap(); break;
    default: break;
  }
}

void AvionicsClass::EnterSearch() {
  m_AntennaElevation = BarElevation();
  m_LockProgress = 0.0f;
  ForgetTarget();
  PublishRadarState();
  ClearContacts();
}

// Coming from SEARCH or from a lock, the contacts and the tracked target stay.
void AvionicsClass::EnterTws() {
  m_AntennaElevation = BarElevation();
  m_LockProgress = 0.0f;
  if (m_PreviousMode == RADAR_SEARCH || m_PreviousMode == RADAR_STT) return;
  ForgetTarget();
  PublishRadarState();
  ClearContacts();
}

void AvionicsClass::EnterAcm() {
  m_AntennaElevation = m_Data.boresightElevation;
  // SetMode left the antenna at the left edge of the scan arc. ScanAcm never moves azimuth, so it
  // has to be centred here.
  m_AntennaAzimuth = m_Data.boresightAzimuth;
  m_DisplayElevation = 0.0f;
  ResetAcquisitionSymbol();
  m_AcquisitionOnContact = 0;
  ForgetTarget();
  PublishRadarState();
  ClearContacts();
}

void AvionicsClass::EnterGroundMap() {
  // Takes the higher of the two limits: an antenna reaching down to -1.0 stops at -0.52, one
  // reaching only to -0.3 stays at -0.3.
  m_AntennaElevation = std::fmax(m_Data.minElevation, kLowestMapElevation);
  m_DisplayElevation = m_AntennaElevation;
  ForgetTarget();
  PublishRadarState();
  ClearContacts();
  ClearGroundImage();
}

// SetMode runs while m_Mode is still STT, which makes STT the previous mode; EnterTws therefore
// keeps the tracked target. Locks are taken from SEARCH, TWS or ACM, so the last branch serves
// SEARCH.
void AvionicsClass::ReturnFromLock() {
  int mode = m_ModeBeforeLock;
  SetMode(mode);
  if (mode == RADAR_TWS)
    EnterTws();
  else if (mode == RADAR_ACM)
    EnterAcm();
  else
    EnterSearch();
}

void AvionicsClass::BreakLock() {
  // The target must go before the return, since EnterTws would otherwise keep it and go on
  // tracking.
  ForgetTarget();
  PublishRadarState();
  if (m_Mode == RADAR_STT) ReturnFromLock();
}

// ---- ranges --------------------------------------------------------------------------------------

// The search always runs upwards from the index, whichever way it was stepped, once round.
void AvionicsClass::SelectRange(int mask) {
  if (!m_RadarPresent) return;
  const int count = m_Data.rangeCount;
  int found = -1;
  if (mask != 0 && count > 0) {
    int i = m_RangeIndex;
    // Stepping past either end wraps: from 0 down to -1 starts at the last range. With four ranges
    // and mask 0b1011, stepping up from 1 tries 2, finds it barred and takes 3.
    if (i < 0) i = count - 1;
    if (i >= count) i = 0;
    for (int n = 0; n < count; ++n, i = (i + 1) % count) {
      if (mask & (1 << i)) {
        found = i;
        break;
      }
    }
  }
  // Every range or mode change drops the cursor's hold on a contact, and LockCommand refuses in
  // SEARCH and GM until it is set again.
  m_AcquisitionOnContact = 0;
  if (found < 0) {
    m_RangeIndex = -1;
    m_DisplayRange = 0.0f;
    m_AcquisitionEnabled = 0;
    return;
  }
  m_RangeIndex = static_cast<int16_t>(found);
  m_DisplayRange = m_Data.rangeSettings[found];
  const RadarModeClass* stt = Record(RADAR_STT);
  // Acquisition is allowed only while the displayed range lies within the STT record's track
  // range.
  m_AcquisitionEnabled = stt && m_DisplayRange <= stt->m_TrackRange ? 1 : 0;
}

void AvionicsClass::StepRange(int step) {
  if (!m_RadarPresent || m_TvActive || m_Mode == RADAR_OFF || !m_Applied) return;
  const int before = m_RangeIndex;
  m_RangeIndex = static_cast<int16_t>(m_RangeIndex + step);
  // In STT the applied record is still the one the lock was taken in.
  SelectRange(m_Applied->m_RangeMask);
  // With a single allowed range the search ends where it began, and no message is given.
  if (m_RangeIndex == before) return;
  RangeMessage();
  if (m_Mode == RADAR_GM || m_Mode == RADAR_TV) ClearGroundImage();
}

// ---- commands ------------------------------------------------------------------------------------

void AvionicsClass::avnHandleCommand(int command) {
  if (!m_RadarPresent) return;
  const AvnCommand c = static_cast<AvnCommand>(command);
  if (m_GunsightRangingOnly) {
    // Power only; every contact or lock command puts the ranging back to scanning.
    if (c == AvnCommand::RadarPower)
      TogglePower();
    else if (command >= int(AvnCommand::NextContact) && command <= int(AvnCommand::BreakLock))
      BreakLock();
    return;
  }
  switch (c) {
    case AvnCommand::RadarPower: TogglePower(); break;
    case AvnCommand::NextMode: ModeCommand(+1); break;
    case AvnCommand::PreviousMode: ModeCommand(-1); break;
    case AvnCommand::RangeUp: StepRange(+1); break;
    case AvnCommand::RangeDown: StepRange(-1); break;
    case AvnCommand::NextContact: StepContact(+1); break;
    case AvnCommand::PreviousContact: StepContact(-1); break;
    case AvnCommand::Lock: LockCommand(); break;
    case AvnCommand::BreakLock: BreakLock(); break;
    default: break;
  }
}

void AvionicsClass::TogglePower() {
  if (m_Mode == RADAR_OFF) {
    // A start mode of -1 means none is set, and the first available mode is taken.
    if (m_StartMode != -1)
      SelectMode(m_StartMode);
    else
      StepMode(+1);
    if (m_Mode == RADAR_TV) {
      m_Tv.SetActive(1);
      m_TvActive = 1;
      return;
    }
    if (m_Mode == RADAR_OFF) return;
    EnterMode(m_Mode);
    ModeMessage();
    return;
  }
  m_Mode = RADAR_OFF;
  m_CurrentMode = nullptr;
  SwitchTvOff();
  ForgetTarget();
  PublishRadarState();
  RadarOffMessage();
}

void AvionicsClass::ModeCommand(int step) {
  if (m_Mode == RADAR_OFF) {
    TogglePower();
    return;
  }
  // Leaving a lock goes back to its own mode whichever way the pilot steps. With the TV on, only
  // the TV goes off and the lock stays. A lock from ACM steps on to another mode instead.
  if (m_Mode == RADAR_STT && m_ModeBeforeLock != RADAR_ACM) {
    if (!m_TvActive)
      ReturnFromLock();
    else
      SwitchTvOff();
    return;
  }
  const int before = m_Mode;
  StepMode(step);
  if (m_Mode == before) return;
  if (m_Mode == RADAR_TV) {
    m_Tv.SetActive(1);
    m_TvActive = 1;
    return;
  }
  SwitchTvOff();
  EnterMode(m_Mode);
  ModeMessage();
}

void AvionicsClass::LockCommand() {
  if (m_Mode == RADAR_SEARCH || m_Mode == RADAR_GM) {
    if (m_AcquisitionEnabled != 1 || m_AcquisitionOnContact != 1 || !IsContactValid(m_DesignatedContact)) return;
    BaseObjectClass* object = avnObjectById(m_Contacts[m_DesignatedContact].objectId);
    m_LockedTarget.Set(object);
    // In GM the designation is all.
    if (m_Mode == RADAR_SEARCH && object) LockTarget();
  } else if (m_Mode == RADAR_TWS) {
    // In TWS the target was already chosen by ScanTws, so no cursor test is needed here.
    if (m_LockedTarget.Get()) LockTarget();
  }
}

void AvionicsClass::StepContact(int step) {
  // Breaking the lock changes m_Mode, so the mode test comes after it; a lock taken in ACM ends
  // here with no contact chosen.
  if (m_Mode == RADAR_STT) BreakLock();
  if (m_Mode != RADAR_SEARCH && m_Mode != RADAR_TWS && m_Mode != RADAR_GM) return;
  if (!m_AcquisitionEnabled || m_ContactCount <= 0) return;
  int i = m_DesignatedContact;
  // Slots are tried once round, wrapping at both ends, and inactive or friendly ones are skipped.
  // With nothing designated, forward starts at slot 0 and backward at the last.
  for (int n = 0; n < RADAR_MAX_CONTACTS; ++n) {
    if (step > 0)
      i = i < 0 ? 0 : (i + 1) % RADAR_MAX_CONTACTS;
    else
      i = i <= 0 ? RADAR_MAX_CONTACTS - 1 : i - 1;
    if (m_Contacts[i].active && !m_Contacts[i].friendly) {
      m_DesignatedContact = i;
      m_AcquisitionOnContact = 0;
      return;
    }
  }
}

// ---- messages ------------------------------------------------------------------------------------

void AvionicsClass::ModeMessage() {
  if (m_Mode < RADAR_SEARCH || m_Mode > RADAR_GM) return;
  // The mode number doubles as the text number in the file, so the other texts must use numbers
  // above the modes; the built-in name stands in when the text is absent.
  const char* name = avnText(kTextFile, m_Mode);
  avnAnnounceName(kTextFile, kModeFormatText, name ? name : kRadarModeNames[m_Mode]);
}

void AvionicsClass::RadarOffMessage() { avnAnnounce(kTextFile, kRadarOffText); }

void AvionicsClass::RangeMessage() { avnAnnounceRange(kTextFile, kRangeFormatText, m_DisplayRange); }
