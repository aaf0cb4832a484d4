// The radar-only avionics' modes and their entries, the range table, the pilot's commands, the
// attachment to an aircraft, the queries and the emission others' warning receivers read.
#include <cmath>
#include <cstring>

#include "RadarCommon.h"
#include "RadarOnly.h"
#include "interfaces/aircraft.h"
#include "interfaces/obj.h"

namespace radaronly {

// Runs the radar as a state machine around m_Mode. Attaching an aircraft resets the radar and may
// start a mode; after that, commands lead through Power, ModeCommand, StepRange, StepContact or
// Lock to one of the Enter methods. Each of these sets up the antenna, range and picture for its
// mode, and PublishEmission then passes the mode and target to the aircraft's signature.
// Acquisition and track are never reached by stepping: Lock starts an acquisition from a selected
// contact, and m_PreviousMode remembers where to return.
AvionicsClass g_AvionicsObject;
int g_Realism = 0;

namespace {

constexpr int kModeFormatText = 7;
constexpr int kRadarOffText = 8;
constexpr int kRangeFormatText = 9;
constexpr float kLowestMapElevation = -0.5235988f;  // 30 degrees down
constexpr int kLockedLevel = 3;                     // NotifyRadarContact: the target is tracked

// The modes that hold a target; stepping and the start mode avoid them.
int isLockMode(int mode) { return mode == MODE_ACQUISITION || mode == MODE_TRACK; }

}  // namespace

AvionicsClass::AvionicsClass() = default;

// The object owns both buffers; deleting a null pointer does nothing, so a display that was never
// set up is fine.
AvionicsClass::~AvionicsClass() {
  delete[] m_Image;
  delete[] m_Map;
}

// ---- modes ------------------------------------------------------------------------------------

int AvionicsClass::NextMode(int step) const {
  // Steps around the circle of modes, wrapping at both ends, and gives back the current mode when
  // no other qualifies. Callers compare the result with m_Mode to see whether anything is to be
  // done.
  int m = m_Mode;
  for (int n = 0; n < MODE_COUNT; ++n) {
    m += step;
    if (m < 0) m = MODE_COUNT - 1;
    if (m >= MODE_COUNT) m = 0;
    if (m == m_Mode) break;
    // During a lock the mode it came from is skipped as well, so the command leads on to a
    // different mode.
    if (isLockMode(m) || (isLockMode(m_Mode) && m == m_PreviousMode) || !IsAvailable(m)) continue;
    return m;
  }
  return m_Mode;
}

// Falls back to the next available mode, counted from the current one, when the wanted mode is
// unavailable or needs a target.
int AvionicsClass::SelectMode(int mode) const { return IsAvailable(mode) && !isLockMode(mode) ? mode : NextMode(+1); }

// Drops the camera, target and contacts first, then sets up the mode. The entries assign m_Mode
// themselves, so the emission may be published only after them. Lock modes do not belong here, as
// the target is cleared: they have their own entries.
void AvionicsClass::EnterMode(int mode, int announce) {
  if (mode != MODE_CAMERA) SwitchCameraOff();
  m_Target.Clear();
  ClearContacts();
  switch (mode) {
    case MODE_SEARCH: EnterSearch(); break;
    case MODE_BORESIGHT: EnterBoresight(); break;
    case MODE_GROUND_MAP: EnterGroundMode(0); break;
    case MODE_TERRAIN_AVOIDANCE: EnterGroundMode(1); break;
    case MODE_CAMERA:
      EnterCamera();
      PublishEmission();
      return;  // the TV's own picture: no announcement
    default: return;
  }
  PublishEmission();
  if (!announce) return;
  const char* name = avnText(kTextFile, mode);
  // The built-in name stands in when the text file has none.
  avnAnnounceName(kTextFile, kModeFormatText, name ? name : kModeNames[mode]);
}

const ScanPattern& AvionicsClass::Pattern() const {
  // An empty pattern with no arc and no bars, so callers can use the reference without a check;
  // with an arc of zero the display puts every azimuth in the middle.
  static const ScanPattern kNone = {0.0f, 0, {}, 0.0f, 1.0f};
  return m_Data.patternCount > 0 && m_PatternIndex < m_Data.patternCount ? m_Data.patterns[m_PatternIndex] : kNone;
}

// The scan starts at the left edge on the first bar and moves right.
void AvionicsClass::EnterSearch() {
  m_Mode = MODE_SEARCH;
  m_PatternIndex = m_BarIndex = 0;
  m_ScanDirection = m_BarDirection = 1;
  const ScanPattern& p = Pattern();
  m_AntennaElevation = p.barCount > 0 ? p.bars[0] : 0.0f;
  m_AntennaAzimuth = -p.arc;
  m_BeamCosine = p.beamCosine;
  m_HalfWidth = p.arc;
  SelectRange(m_Data.searchMask);
  // Set to the new azimuth, so the first update does not see a sweep from wherever the antenna was
  // before.
  m_PreviousAzimuth = m_AntennaAzimuth;
  // Marks that no column has been swept, which keeps the picture from filling a span left over
  // from an earlier mode.
  m_LastSweepColumn = -1;
}

// The antenna stays at a fixed direction, so the picture's width comes from the azimuth limit and
// not from a scan pattern.
void AvionicsClass::EnterBoresight() {
  m_Mode = MODE_BORESIGHT;
  m_AntennaAzimuth = m_Data.boresightAzimuth;
  m_AntennaElevation = m_Data.boresightElevation;
  m_WorldElevation = 0.0f;
  m_BeamCosine = m_Data.boresightBeamCosine;
  m_HalfWidth = m_Data.maxAzimuth;
  SelectRange(m_Data.boresightMask);
  ResetCursor();
  m_PreviousAzimuth = m_AntennaAzimuth;
}

void AvionicsClass::EnterGroundMode(int terrainAvoidance) {
  m_Mode = terrainAvoidance ? MODE_TERRAIN_AVOIDANCE : MODE_GROUND_MAP;
  m_PatternIndex = 0;
  m_ScanDirection = m_BarDirection = 1;
  const ScanPattern& p = Pattern();
  m_AntennaAzimuth = -p.arc;
  m_HalfWidth = p.arc;
  m_BeamCosine = p.beamCosine;
  if (terrainAvoidance) {
    m_AntennaElevation = m_Data.boresightElevation;
  } else {
    // Takes the higher of the antenna's lower stop and the map's limit: a stop at -0.7 gives
    // -0.524, one at -0.35 stays -0.35.
    m_WorldElevation = std::fmax(m_Data.minElevation, kLowestMapElevation);
    m_AntennaElevation = m_WorldElevation;
  }
  // Reads m_Mode, which must therefore be set already.
  SelectRange(RangeMask(m_Mode));
  m_PreviousAzimuth = m_AntennaAzimuth;
  // The old map was painted for another mode and possibly another range.
  ClearMap();
}

void AvionicsClass::EnterCamera() {
  m_Mode = MODE_CAMERA;
  ClearImage();
  m_Tv.SetActive(1);
  m_CameraView = 1;
}

// The target must be set before this call, since the emission published here names it. The current
// mode is saved before it is overwritten, because ReturnFromLock depends on it. The contacts go
// last, as they belong to the scan that has ended.
void AvionicsClass::EnterAcquisition() {
  m_PreviousMode = m_Mode;
  m_Mode = MODE_ACQUISITION;
  SwitchCameraOff();
  m_LostTimer = m_AcquisitionProgress = m_TargetRange = 0.0f;
  m_LastSweepColumn = -1;
  PublishEmission();
  ClearContacts();
}

// Full progress and quality put the range strobe on the target and the gate at full strength.
// Without an owner or a target the mode still changes, but nothing is published.
void AvionicsClass::EnterTrack() {
  m_Mode = MODE_TRACK;
  SwitchCameraOff();
  m_LostTimer = 0.0f;
  m_AcquisitionProgress = 1.0f;
  m_AcquisitionQuality = 1.0f;
  BaseObjectClass* target = m_Target.Get();
  if (!m_Owner.Get() || !target) return;
  PublishEmission();
  // Besides the owner's own emission, the target's signature is told directly who tracks it.
  if (ObjectSignatureClass* sig = avnInterfaceOf<ObjectSignatureClass>(target, OBJECT_KIND_SIGNATURE))
    sig->NotifyRadarContact(m_Owner.GetId(), kLockedLevel);
}

// A lock goes back to boresight if it began there; any other origin leads to search.
void AvionicsClass::ReturnFromLock(int announce) {
  EnterMode(m_PreviousMode == MODE_BORESIGHT ? MODE_BORESIGHT : MODE_SEARCH, announce);
}

void AvionicsClass::SwitchCameraOff() {
  if (m_Tv.m_State != TV_OFF) m_Tv.SetActive(0);
  m_CameraView = 0;
}

// ---- ranges -----------------------------------------------------------------------------------

int AvionicsClass::RangeMask(int mode) const {
  // Bit i of a mask allows entry i of the range table. A mode without ranges gets 0, which
  // SelectRange treats as no range.
  switch (mode) {
    case MODE_SEARCH: return m_Data.searchMask;
    case MODE_ACQUISITION:
    case MODE_TRACK: return m_Data.trackMask;
    case MODE_BORESIGHT: return m_Data.boresightMask;
    case MODE_GROUND_MAP: return m_Data.groundMapMask;
    case MODE_TERRAIN_AVOIDANCE: return m_Data.terrainMask;
    default: return 0;
  }
}

// Wraps the index and takes the first allowed range from there on. With five ranges and entries 1,
// 2 and 4 allowed, index 3 gives 4, while index 5 wraps to 0 and gives 1.
void AvionicsClass::SelectRange(int mask) {
  const int n = m_Data.rangeCount;
  int i = m_RangeIndex;
  if (i < 0) i = n - 1;
  if (i >= n) i = 0;
  // Always upwards, also after a step down.
  for (int k = 0; n > 0 && k < n; ++k) {
    const int j = (i + k) % n;
    if (!(mask & (1 << j))) continue;
    m_RangeIndex = static_cast<int16_t>(j);
    m_CurrentRange = m_Data.ranges[j];
    // A contact's row changes with the range, so the cursor has to reach it again before Lock will
    // accept it.
    m_CursorOnContact = 0;
    m_TrackCapableRange = (m_Data.trackMask & (1 << j)) ? 1 : 0;
    return;
  }
  // No range fits: with a range of zero the display puts everything at the bottom, and nothing can
  // be locked.
  m_RangeIndex = -1;
  m_CurrentRange = 0.0f;
  m_TrackCapableRange = 0;
}

void AvionicsClass::StepRange(int step) {
  // Off or looking through the TV there is no range to step.
  if (!m_Loaded || m_CameraView || m_Mode < MODE_SEARCH || m_Mode > MODE_TERRAIN_AVOIDANCE) return;
  const int before = m_RangeIndex;
  m_RangeIndex = static_cast<int16_t>(m_RangeIndex + step);
  SelectRange(RangeMask(m_Mode));
  // The search came back to the same entry, so there is nothing to announce and the map remains
  // valid.
  if (m_RangeIndex == before) return;
  avnAnnounceRange(kTextFile, kRangeFormatText, m_CurrentRange);
  // What was painted is to the old scale.
  if (m_Mode == MODE_GROUND_MAP || m_Mode == MODE_TERRAIN_AVOIDANCE) ClearMap();
}

// ---- commands ---------------------------------------------------------------------------------

void AvionicsClass::Power() {
  // Switches off from any mode. The target is cleared before publishing, so that the signature
  // reports neither a radar nor a target.
  if (m_Mode != MODE_OFF) {
    m_Mode = MODE_OFF;
    SwitchCameraOff();
    m_Target.Clear();
    PublishEmission();
    ClearImage();
    avnAnnounce(kTextFile, kRadarOffText);
    return;
  }
  // A start mode of -1 means that none is prescribed, and the first available one is taken.
  const int m = m_Data.startMode != -1 ? SelectMode(m_Data.startMode) : NextMode(+1);
  if (m != MODE_OFF) EnterMode(m, 1);
}

// With the radar off, either mode key only switches it on.
void AvionicsClass::ModeCommand(int step) {
  if (m_Mode == MODE_OFF) {
    Power();
    return;
  }
  // In a lock that did not come from boresight, a press leaves the camera view if it is on, and
  // otherwise breaks the lock into search.
  if (isLockMode(m_Mode) && m_PreviousMode != MODE_BORESIGHT) {
    if (m_CameraView)
      SwitchCameraOff();
    else
      EnterMode(MODE_SEARCH, 1);
    return;
  }
  const int m = NextMode(step);
  if (m != m_Mode) EnterMode(m, 1);
}

void AvionicsClass::StepContact(int step) {
  // Breaking the lock also clears the contacts, so this press ends at the next test and a further
  // one, after new contacts appear, selects.
  if (isLockMode(m_Mode)) ReturnFromLock(1);
  if (m_Mode != MODE_SEARCH || !m_TrackCapableRange || m_ContactCount <= 0) return;
  // With nothing selected, a forward step starts at -1 so that slot 0 is tried first, and a
  // backward step starts at 0 so that the last slot is.
  int i = m_SelectedContact < 0 ? (step > 0 ? -1 : 0) : m_SelectedContact;
  for (int n = 0; n < kMaxContacts; ++n) {
    // Adding the size keeps the remainder from going negative: from 0 a step of -1 gives the last
    // slot.
    i = (i + step + kMaxContacts) % kMaxContacts;
    if (!m_Contacts[i].valid) continue;
    m_SelectedContact = i;
    m_CursorOnContact = 0;
    return;
  }
}

// Needs a selected contact that the cursor has already reached. The object is looked up by its id,
// as it may have gone since it was seen, and becomes the target before the acquisition publishes
// it.
void AvionicsClass::Lock() {
  if (m_Mode != MODE_SEARCH || !m_TrackCapableRange || !m_CursorOnContact) return;
  if (m_SelectedContact < 0 || !m_Contacts[m_SelectedContact].valid) return;
  BaseObjectClass* object = avnObjectById(m_Contacts[m_SelectedContact].object);
  if (!object) return;
  m_Target.Set(object);
  EnterAcquisition();
}

void AvionicsClass::avnHandleCommand(int command) {
  if (!m_Loaded) return;
  const AvnCommand c = static_cast<AvnCommand>(command);
  // A ranging gunsight knows only power and break lock. The range test relies on the contact and
  // lock commands being consecutive in AvnCommand, from NextContact to BreakLock.
  if (m_GunsightOnly) {
    if (c == AvnCommand::RadarPower)
      Power();
    else if (command >= int(AvnCommand::NextContact) && command <= int(AvnCommand::BreakLock) && isLockMode(m_Mode))
      ReturnFromLock(1);
    return;
  }
  switch (c) {
    case AvnCommand::RadarPower: Power(); break;
    case AvnCommand::NextMode: ModeCommand(+1); break;
    case AvnCommand::PreviousMode: ModeCommand(-1); break;
    case AvnCommand::RangeUp: StepRange(+1); break;
    case AvnCommand::RangeDown: StepRange(-1); break;
    case AvnCommand::NextContact: StepContact(+1); break;
    case AvnCommand::PreviousContact: StepContact(-1); break;
    case AvnCommand::Lock: Lock(); break;
    case AvnCommand::BreakLock:
      if (isLockMode(m_Mode)) ReturnFromLock(1);
      break;
    default: break;
  }
}

// ---- attachment -------------------------------------------------------------------------------

void AvionicsClass::ResetRadar() {
  // The emission is published at the end, once mode and target are cleared, so the signature sees
  // a silent radar.
  SwitchCameraOff();
  m_Mode = MODE_OFF;
  m_RangeIndex = 0;
  m_PatternIndex = m_BarIndex = 0;
  m_ScanDirection = m_BarDirection = 1;
  m_AntennaAzimuth = m_AntennaElevation = m_WorldElevation = 0.0f;
  m_PreviousMode = MODE_OFF;
  m_Target.Clear();
  ClearContacts();
  ResetCursor();
  PublishEmission();
}

void AvionicsClass::avnAttach(BaseObjectClass* aircraft) {
  // The owner is set before ResetRadar, which publishes to the owner's signature.
  m_Owner.Set(aircraft);
  m_Info = nullptr;
  m_Rwr.Attach(aircraft);
  m_Tv.Attach(aircraft);
  // Camera mode depends on the aircraft, so its bit is rebuilt at each attachment and does not
  // carry over from the last one.
  m_Data.availableModes &= ~(1 << MODE_CAMERA);
  if (m_Tv.HasCamera()) m_Data.availableModes |= 1 << MODE_CAMERA;
  ResetRadar();
  // A null aircraft detaches: everything has been reset by now and no mode is started.
  if (!aircraft) return;
  m_Info = avnInterfaceOf<ObjectInfoClass>(aircraft, OBJECT_KIND_INFO);
  if (!m_Info || !m_Loaded) return;
  TakeOwnGeometry();
  // On its wheels the aircraft keeps its radar off; a ranging gunsight is always on.
  if (!m_GunsightOnly && m_Info->GetState(ACFT_STATE_WHEEL_ON_GROUND) != 0) return;
  const int m = m_Data.startMode != -1 ? SelectMode(m_Data.startMode) : NextMode(+1);
  if (m != MODE_OFF) EnterMode(m, 0);
}

// Reports what m_Mode and m_Target hold now, so callers change those first. The states are 0 for
// off, 2 for acquisition and boresight, 3 for track and 1 for the rest; a target of -1 means none.
void AvionicsClass::PublishEmission() {
  ObjectSignatureClass* sig = avnInterfaceOf<ObjectSignatureClass>(m_Owner.Get(), OBJECT_KIND_SIGNATURE);
  if (!sig) return;
  BaseObjectClass* target = m_Target.Get();
  sig->SetRadarTarget(target ? target->GetID() : -1);
  const int state = m_Mode == MODE_OFF                                           ? 0
                    : m_Mode == MODE_ACQUISITION || m_Mode == MODE_BORESIGHT ? 2
                    : m_Mode == MODE_TRACK                                       ? 3
                                                                                 : 1;
  sig->SetRadarMode(state);
}

void AvionicsClass::ClearContacts() {
  for (Contact& c : m_Contacts) c = Contact{0, 0.0f, 0.0f, 0.0f, 0.0f, -1};
  m_ContactStart = m_ContactCount = 0;
  // The selection is an index into the ring and would point at an empty slot.
  m_SelectedContact = -1;
  m_CursorOnContact = 0;
}

void AvionicsClass::ClearImage() {
  if (m_Image) std::memset(m_Image, 0, sizeof(float) * kImageSize * kImageSize);
}

void AvionicsClass::ClearMap() {
  if (m_Map) std::memset(m_Map, 0, sizeof(float) * kImageSize * kImageSize);
}

// ---- queries ----------------------------------------------------------------------------------

namespace {

// The single test behind the lock queries, so they agree: a target counts only in a lock mode and
// while it is active.
BaseObjectClass* lockedTarget(const AvionicsClass& a) {
  if (!isLockMode(a.m_Mode)) return nullptr;
  BaseObjectClass* t = a.m_Target.Get();
  return t && t->IsActive() ? t : nullptr;
}

}  // namespace

int AvionicsClass::avnGetLockedTargetID() {
  BaseObjectClass* t = lockedTarget(*this);
  return t ? t->GetID() : -1;
}

void AvionicsClass::avnGetLockedTarget(BaseObjectClass** out) {
  if (out) *out = lockedTarget(*this);
}

// A negative range means no lock; zero does not, as an acquisition starts with a target range of
// zero.
float AvionicsClass::avnGetTargetRange() { return lockedTarget(*this) ? m_TargetRange : -1.0f; }

// A lock taken from boresight stays boresight; the mode before an old lock does not.
int AvionicsClass::avnIsBoresightMode() {
  return m_Mode == MODE_BORESIGHT || (isLockMode(m_Mode) && m_PreviousMode == MODE_BORESIGHT) ? 1 : 0;
}

}  // namespace radaronly
