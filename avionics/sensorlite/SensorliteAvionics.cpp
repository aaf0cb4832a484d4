// The avionics object behind AVN: data loading, attachment, the radar's per-frame step, its
// targets, ranges, modes and commands, the queries and the drawing.
#include <cmath>
#include <cstdio>

#include "DisplayKit.h"
#include "IniFile.h"
#include "IniValues.h"
#include "ObjectWorld.h"
#include "RadarCommon.h"
#include "Sensorlite.h"
#include "Shell.h"
#include "interfaces/msg.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"

namespace sensorlite {

// Runs a two-mode radar for the aircraft it is attached to. The radar's state sits in g_Radar,
// which the scope display reads when it draws; the owner, its position and the auto-acquire switch
// stay in the avionics object. Loading fills the range table and sweep rate, attaching switches
// the radar on, and the frame update drops dead targets, acquires, measures range and turns the
// sweep. Commands change mode, range and target between updates. Target queries go through one
// lock test, so a target that is merely selected is not reported.
SimpleRadarState g_Radar = {};
AvionicsClass g_AvionicsObject;

namespace {

constexpr int kIniSpare = 61440;
constexpr float kTwoPi = 6.2831855f;
constexpr int kModeFormatText = 7;
constexpr int kRadarOffText = 8;
constexpr int kRangeFormatText = 9;
// Counted from 0, so attaching picks RangeSetting[3]; SetRange falls back to the last entry of a
// shorter table.
constexpr int kAttachRangeIndex = 2;

// Height is left out, so radar range is distance over the ground. It stays squared because
// TryTarget compares it with the squared range.
float horizontalSquared(const PositionClass& a, const PositionClass& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return float(dx * dx + dy * dy);
}

// Where an object is for the radar: its signature's centre.
int signaturePosition(BaseObjectClass* object, PositionClass* out) {
  ObjectSignatureClass* sig = avnInterfaceOf<ObjectSignatureClass>(object, OBJECT_KIND_SIGNATURE);
  if (!sig) return 0;
  sig->GetCenter(out);
  return 1;
}

int isActive(BaseObjectClass* object) { return object && object->IsActive(); }

}  // namespace

// ---- loading -----------------------------------------------------------------------------------

void AvionicsClass::avnLoad(const char* dataFile, const char* hudFile) {
  // A second load replaces the first.
  if (g_Radar.avionics) avnUnload();
  g_Radar = SimpleRadarState{};
  IniFileClass ini(dataFile, 0, 0, kIniSpare);
  if (ini.IsNew()) shellPrintf("Sensorlite: avionics data file %s not found; no radar picture.", dataFile ? dataFile : "");
  m_ScopeTexture = -1;
  m_Display.Load(&ini);

  const char* s = "RadarDisplay";
  int count = ini.CountKeys(s, "RangeSetting[%d]");
  g_Radar.rangeCount = count < 0 ? 0 : count > kMaxRanges ? kMaxRanges : count;
  char unit[64];
  ini.GetString(s, "RangeUnit", "", unit, sizeof unit);
  const float factor = unitGetFactor(unit);
  // Keys count from 1 and the arrays from 0. The bare setting is kept for the scope's text, the
  // value times the unit factor for comparing distances: a setting of 20 with a factor of 1000
  // stores 20 and 20000.
  for (int n = 1; n <= g_Radar.rangeCount; ++n) {
    char key[32];
    std::snprintf(key, sizeof key, "RangeSetting[%d]", n);
    const int setting = ini.GetInt(s, key, 0);
    g_Radar.rangeSettings[n - 1] = setting;
    g_Radar.rangeValues[n - 1] = float(setting) * factor;
  }
  if (g_Radar.rangeCount == 0) shellPrintf("Sensorlite: %s gives no RangeSetting; the radar sees nothing.", dataFile ? dataFile : "");
  float seconds = ini.GetFloat(s, "SweepRate", 1.0f);
  // Written as a negated comparison so that a NaN is caught along with zero and negative times.
  if (!(seconds > 0.0f)) {
    // A sweep that takes no time would divide by zero: one revolution a second instead.
    shellPrintf("Sensorlite: SweepRate %g is no time a sweep can take; 1 second is used.", double(seconds));
    seconds = 1.0f;
  }
  // The key gives seconds per revolution, the state holds radians per second: 4 seconds become
  // about 1.57.
  g_Radar.sweepRate = kTwoPi / seconds;
  m_ScopeTexture = m_Display.GetTexture();

  m_Tv.Load(&ini, m_ScopeTexture, 1);
  m_Rwr.Load(&ini, dataFile);

  m_HudPresent = 0;
  if (hudFile && hudFile[0]) {
    IniFileClass hud(hudFile, 0, 0, kIniSpare);
    m_Hud.Load(&hud);
    m_HudPresent = hud.SectionExists("HUD") ? 1 : 0;
  }
  m_Hud.SetAvionics(this, avnReadAvionicsOption());

  m_AutoAcquire = 1;
  CreateDisplayKit(&ini);
  // Set last: a non-null pointer is what tells a later avnLoad and ExitDLL that there is something
  // to unload.
  g_Radar.avionics = this;
}

void AvionicsClass::avnUnload() {
  m_Display.Unload();
  m_Hud.Unload();
  m_Hud.SetAvionics(nullptr, 0);
  m_HudPresent = 0;
  if (m_Tv.m_State != TV_OFF) m_Tv.SetActive(0);
  m_Tv.ReleaseTextures();
  m_Rwr.ReleaseTextures();
  m_Rwr.ReleaseSounds();
  ReleaseDisplayKit();
  m_ScopeTexture = -1;
  m_CameraView = 0;
  g_Radar.mode = SIMPLE_RADAR_OFF;
  g_Radar.target.Clear();
  g_Radar.avionics = nullptr;
}

// ---- attach and update -------------------------------------------------------------------------

void AvionicsClass::avnAttach(BaseObjectClass* aircraft) {
  // A null aircraft runs through the same reset and leaves the radar off, so null serves to
  // detach.
  m_Owner.Set(aircraft);
  g_Radar.mode = SIMPLE_RADAR_OFF;
  SetRange(kAttachRangeIndex);
  g_Radar.sweepAngle = 0.0f;
  g_Radar.target.Clear();
  g_Radar.locked = 0;
  m_TargetRange = 0.0;
  // Attaching an aircraft switches the radar on.
  if (aircraft) g_Radar.mode = SIMPLE_RADAR_AA;
  m_Display.Attach(aircraft);
  m_Hud.Attach(aircraft);
  m_Tv.Attach(aircraft);
  m_Rwr.Attach(aircraft);
}

void AvionicsClass::SetRange(int index) {
  // A table shorter than the index has no setting there: its last one serves (none: no range).
  const int n = g_Radar.rangeCount;
  // Clamps at both ends where StepRange wraps: with two settings index 2 becomes 1. An empty table
  // gives range 0, inside which TryTarget finds nothing.
  g_Radar.rangeIndex = n <= 0 ? 0 : index < 0 ? 0 : index >= n ? n - 1 : index;
  g_Radar.currentRange = n > 0 ? g_Radar.rangeValues[g_Radar.rangeIndex] : 0.0f;
}

void AvionicsClass::DropTarget() {
  g_Radar.target.Clear();
  g_Radar.locked = 0;
}

void AvionicsClass::avnUpdate(float dt) {
  // Runs before the owner test, so a vanished target is dropped even when no aircraft is attached.
  if (g_Radar.target.IsSet() && !isActive(g_Radar.target.Get())) DropTarget();
  if (!m_Owner.IsSet()) return;
  BaseObjectClass* owner = m_Owner.Get();
  if (!isActive(owner)) {
    m_Owner.Clear();
    g_Radar.mode = SIMPLE_RADAR_OFF;
    if (m_Tv.m_State != TV_OFF) m_Tv.SetActive(0);
    m_CameraView = 0;
    return;
  }
  m_TargetRange = -1.0;
  // An active camera view suspends the radar: acquisition, ranging and the sweep all stand still
  // below.
  m_CameraView = m_Tv.Update(dt) != TV_OFF ? 1 : 0;
  if (g_Radar.mode != SIMPLE_RADAR_OFF && !m_CameraView) {
    if (ObjectMotionClass* motion = avnInterfaceOf<ObjectMotionClass>(owner, OBJECT_KIND_MOTION))
      motion->GetPosition(&m_OwnPosition);
    // While m_AutoAcquire is set, the target in the owner's orders is tried again each frame.
    // After StepTarget clears it, a target picked by hand is left alone until it is lost.
    if (m_AutoAcquire || !g_Radar.target.IsSet()) AutoAcquire();
    PositionClass at{};
    BaseObjectClass* target = g_Radar.target.Get();
    if (target && signaturePosition(target, &at)) {
      m_TargetRange = std::sqrt(double(horizontalSquared(at, m_OwnPosition)));
      // A target beyond the range moves the scope out one setting a frame: with ranges 10, 20 and
      // 40, the first in use and a target at 25, this frame goes to 20 and the next to 40. Beyond
      // the last setting the target is dropped; the index test keeps StepRange from wrapping.
      if (m_TargetRange > g_Radar.currentRange) {
        if (g_Radar.rangeIndex < g_Radar.rangeCount - 1) {
          StepRange(+1);
        } else {
          DropTarget();
          if (g_Avn.msg) g_Avn.msg->msgAddMessage("Radar Lock lost...");
        }
      }
    }
    g_Radar.sweepAngle += dt * g_Radar.sweepRate;
    // Whole turns go at once: a long frame cannot leave the angle outside the circle.
    if (g_Radar.sweepAngle > kTwoPi) g_Radar.sweepAngle = std::fmod(g_Radar.sweepAngle, kTwoPi);
    if (!(g_Radar.sweepAngle >= 0.0f)) g_Radar.sweepAngle = 0.0f;
  }
  if (m_HudPresent) m_Hud.Update();
  m_Rwr.Update(dt);
  m_Display.Update(dt);
}

// ---- targets -----------------------------------------------------------------------------------

int AvionicsClass::TryTarget(BaseObjectClass* candidate) {
  // A refusal leaves the present target as it was. Relation 0 is what the scope draws with enemy
  // icons, so friendly objects are turned down. The result is also the visitor's answer to the
  // walk in StepTarget.
  BaseObjectClass* owner = m_Owner.Get();
  if (!candidate || candidate == owner || !candidate->IsActive()) return 0;
  if (!g_Avn.msn || g_Avn.msn->msnGetRelation(candidate, owner) != 0) return 0;
  PositionClass at{};
  if (!signaturePosition(candidate, &at)) return 0;
  const float r = g_Radar.currentRange;
  if (!(horizontalSquared(at, m_OwnPosition) < r * r)) return 0;
  g_Radar.target.Set(candidate);
  return 1;
}

int AvionicsClass::AcquireOwnerTarget() {
  ObjectOrdersClass* orders = avnInterfaceOf<ObjectOrdersClass>(m_Owner.Get(), OBJECT_KIND_ORDERS);
  const int id = orders ? orders->GetTargetID() : -1;
  if (id < 0 || !g_Avn.obj) return 0;
  void* p = nullptr;
  g_Avn.obj->objGetObjectInterface(id, OBJECT_KIND_BASE, &p);
  BaseObjectClass* object = static_cast<BaseObjectClass*>(p);
  if (!object) return 0;
  const int flag = g_Radar.mode == SIMPLE_RADAR_AA   ? g_ObjWorld.flags.air
                   : g_Radar.mode == SIMPLE_RADAR_AG ? g_ObjWorld.flags.ground
                                                     : 0;
  // AA accepts air objects and AG ground objects; with the radar off the flag is 0 and nothing is
  // acquired.
  if (!flag || !(object->GetFlags() & flag)) return 0;
  return TryTarget(object);
}

// Success locks at once, whereas StepTarget only selects. Failure changes nothing, so a target
// already held survives an unsuccessful try.
void AvionicsClass::AutoAcquire() {
  if (!AcquireOwnerTarget()) return;
  g_Radar.locked = 1;
  m_AutoAcquire = 1;
}

void AvionicsClass::StepTarget(int direction) {
  if (g_Radar.mode == SIMPLE_RADAR_OFF) return;
  // A new choice needs a new lock. Auto-acquire must go off as well, or the next avnUpdate would
  // put the ordered target back in place of the pick.
  g_Radar.locked = 0;
  m_AutoAcquire = 0;
  if (!g_Radar.target.IsSet() && AcquireOwnerTarget()) return;
  const int group = g_Radar.mode == SIMPLE_RADAR_AA ? g_Avn.aircraftGroup : g_Avn.groundGroup;
  auto visit = [this](BaseObjectClass* object) { return TryTarget(object); };
  avnWalkObjects(1, g_Radar.target.GetId(), direction, group, g_ObjWorld.flags.targetable, visit);
}

BaseObjectClass* AvionicsClass::LockedTarget() const {
  // TogglePower leaves target and lock flag standing when it switches off, so the mode has to be
  // tested here.
  if (g_Radar.mode == SIMPLE_RADAR_OFF || !g_Radar.locked) return nullptr;
  return g_Radar.target.Get();
}

// ---- ranges and modes --------------------------------------------------------------------------

void AvionicsClass::StepRange(int step) {
  const int n = g_Radar.rangeCount;
  if (n <= 0) return;  // no table to step through
  int i = g_Radar.rangeIndex + step;
  // Wraps both ways: with four settings, +1 from 3 gives 0 and -1 from 0 gives 3.
  if (i >= n) i = 0;
  if (i < 0) i = n - 1;
  g_Radar.rangeIndex = i;
  g_Radar.currentRange = g_Radar.rangeValues[i];
  avnAnnounceRange(kTextFile, kRangeFormatText, g_Radar.currentRange);
}

void AvionicsClass::ToggleMode() {
  // Anything but AA becomes AA, so from off the radar comes up in AA; TogglePower relies on that.
  g_Radar.mode = g_Radar.mode == SIMPLE_RADAR_AA ? SIMPLE_RADAR_AG : SIMPLE_RADAR_AA;
  g_Radar.sweepAngle = 0.0f;
  DropTarget();
  m_AutoAcquire = 1;
  // The mode value doubles as the text number of its name, so the enum and the text file must stay
  // aligned.
  avnAnnounceName(kTextFile, kModeFormatText, avnText(kTextFile, g_Radar.mode));
}

void AvionicsClass::TogglePower() {
  if (g_Radar.mode == SIMPLE_RADAR_OFF) {
    ToggleMode();
    return;
  }
  g_Radar.mode = SIMPLE_RADAR_OFF;
  g_Radar.sweepAngle = 0.0f;
  avnAnnounce(kTextFile, kRadarOffText);
}

void AvionicsClass::avnHandleCommand(int command) {
  switch (static_cast<AvnCommand>(command)) {
    case AvnCommand::RadarPower: TogglePower(); break;
    // Either way the two modes swap.
    case AvnCommand::NextMode:
    case AvnCommand::PreviousMode: ToggleMode(); break;
    case AvnCommand::RangeUp: StepRange(+1); break;
    case AvnCommand::RangeDown: StepRange(-1); break;
    case AvnCommand::NextContact: StepTarget(+1); break;
    case AvnCommand::PreviousContact: StepTarget(-1); break;
    case AvnCommand::Lock:
      if (g_Radar.mode != SIMPLE_RADAR_OFF && g_Radar.target.Get()) g_Radar.locked = 1;
      break;
    case AvnCommand::AutoAcquire: AutoAcquire(); break;
    case AvnCommand::BreakLock:
      DropTarget();
      m_AutoAcquire = 1;
      break;
    default: break;
  }
}

// ---- queries -----------------------------------------------------------------------------------

int AvionicsClass::avnGetRadarMode() { return LockedTarget() ? kLockedRadarMode : g_Radar.mode; }

int AvionicsClass::avnGetLockedTargetID() {
  BaseObjectClass* t = LockedTarget();
  return t ? t->GetID() : -1;
}

void AvionicsClass::avnGetLockedTarget(BaseObjectClass** out) {
  if (out) *out = LockedTarget();
}

float AvionicsClass::avnGetTargetRange() { return LockedTarget() ? float(m_TargetRange) : -1.0f; }

float AvionicsClass::avnGetClosureRate() {
  BaseObjectClass* target = LockedTarget();
  BaseObjectClass* owner = m_Owner.Get();
  ObjectMotionClass* own = avnInterfaceOf<ObjectMotionClass>(owner, OBJECT_KIND_MOTION);
  ObjectMotionClass* other = avnInterfaceOf<ObjectMotionClass>(target, OBJECT_KIND_MOTION);
  if (!target || !own || !other) return 0.0f;
  VectorClass v{}, w{};
  MatrixClass m = MatrixClass::Identity();
  own->GetVelocity(&v);
  other->GetVelocity(&w);
  own->GetOrientation(&m);
  // Takes the velocity difference along row 1 of the own orientation, not along the line to the
  // target. Own speed 250 against 200 along that axis gives +50.
  return (v - w).Dot(m.row[1]);
}

// ---- drawing -----------------------------------------------------------------------------------

void AvionicsClass::avnDrawRadar() {
  if (!m_Owner.Get()) return;
  BeginDisplayDraw();
  // The TV shares this texture, so the scope is left undrawn while the camera view holds it.
  if (!m_CameraView) m_Display.Draw();
  // The camera view draws into the shared texture; off, the TV clears it once when it asks to.
  if (m_Tv.BeginRender()) {
    m_Tv.DrawOverlay();
    m_Tv.EndRender();
  }
  m_Rwr.Draw();
  EndDisplayDraw();
  // The drawing only gathers the tone's threats: the aircraft's view pass plays it, once a frame.
}

}  // namespace sensorlite
