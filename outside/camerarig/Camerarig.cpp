/*
 * Keeps the flight's camera: it takes one view from a list, follows one object and works out eye
 * position, orientation, velocity and field of view. vmgInitialize obtains the services, loads the
 * views and then binds their controls; after that, callbacks and select calls only choose the view
 * and object, and vmgUpdate computes the new eye that the getters return until the next update. A
 * switch reaches that update through m_Snap and m_FlybyValid, which make it place the eye at once
 * instead of easing. Interfaces of the followed object are asked for again at each use, so an
 * object may vanish between updates.
 */
#include "Camerarig.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "IniFile.h"
#include "VectorMath.h"
#include "Shell.h"
#include "interfaces/aircraft.h"
#include "interfaces/ctl.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"
#include "interfaces/wld.h"

CamerarigClass g_Camerarig;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kLookRate = kPi;      // radians per second at full axis
constexpr float kZoomRate = 1.0f;     // doublings per second at full axis
// Three doublings are a factor of 8 in either direction.
constexpr float kMaxZoom = 3.0f;      // doublings either way
constexpr float kAxisFull = 1000.0f;  // a ranged control's default maximum
constexpr float kGroundClearance = 1.0f;
constexpr float kOverlaySeconds = 2.0f;

// The position is kept in double and only the small offset is float, so detail is not lost far
// from the origin.
PositionClass Offset(const PositionClass& p, const VectorClass& v, float s) {
  return {p.x + v.x * s, p.y + v.y * s, p.z + v.z * s};
}

// Rows right, forward, up looking from eye at target; the fallback serves a target straight
// above or below.
MatrixClass LookAt(const PositionClass& eye, const PositionClass& target, const MatrixClass& fallback) {
  // The difference is taken in double and narrowed afterwards, so large coordinates cancel before
  // precision is cut.
  VectorClass f{static_cast<float>(target.x - eye.x), static_cast<float>(target.y - eye.y),
                static_cast<float>(target.z - eye.z)};
  if (f.Length() < 1e-4f) return fallback;
  f.Normalize();
  VectorClass r = fvecCrossByValue(f, VectorClass{0.0f, 0.0f, 1.0f});
  // When f is vertical, its cross product with the up axis has no length, so right is borrowed
  // from the fallback.
  if (r.Length() < 1e-4f) r = fallback.Right();
  r.Normalize();
  // The order of the factors matters: forward (0, 1, 0) gives right (1, 0, 0), and right cross
  // forward gives up (0, 0, 1). Swapped, the picture would be upside down.
  VectorClass u = fvecCrossByValue(r, f);
  return MatrixClass{{r, f, u}};
}

// Yaw positive to the right, pitch positive up, about the matrix's own axes.
MatrixClass Turn(const MatrixClass& m, float yaw, float pitch) {
  // Yaw turns forward and right about up, then pitch tilts the new forward about the new right. A
  // yaw of a quarter turn makes the old right the new forward. For a matrix with unit rows at
  // right angles, the result is one too.
  float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  VectorClass f = m.Forward() * cy + m.Right() * sy;
  VectorClass r = m.Right() * cy - m.Forward() * sy;
  VectorClass f2 = f * cp + m.Up() * sp;
  VectorClass u = m.Up() * cp - f * sp;
  return MatrixClass{{r, f2, u}};
}

// The level heading direction of an orientation; its forward when it points straight up or down.
VectorClass LevelForward(const MatrixClass& m) {
  VectorClass f{m.Forward().x, m.Forward().y, 0.0f};
  // With the nose straight up from a northward heading, the up row is (0, -1, 0), and its negative
  // gives north again. The next line catches a matrix where this too is vertical, so that
  // Normalize does not get a zero vector.
  if (f.Length() < 1e-4f) f = VectorClass{m.Up().x * -1.0f, m.Up().y * -1.0f, 0.0f};
  if (f.Length() < 1e-4f) f = VectorClass{0.0f, 1.0f, 0.0f};
  f.Normalize();
  return f;
}

// Case is ignored, and text that matches none of the names gives the chase view.
CameraViewType ParseType(const char* text) {
  if (!strcasecmp(text, "COCKPIT")) return VIEW_COCKPIT;
  if (!strcasecmp(text, "EXTERNAL")) return VIEW_EXTERNAL;
  if (!strcasecmp(text, "FLYBY")) return VIEW_FLYBY;
  if (!strcasecmp(text, "TARGET")) return VIEW_TARGET;
  return VIEW_CHASE;
}

}  // namespace

// Services passed in here stay the caller's: with m_Fetched false, vmgShutdown does not release
// them.
void CamerarigClass::SetServices(OBJInterface* obj, CTLInterface* ctl, WLDInterface* wld, GFXInterface* gfx) {
  m_Gfx = gfx;
  m_Obj = obj;
  m_Ctl = ctl;
  m_Wld = wld;
  m_Fetched = false;
}

void CamerarigClass::vmgInitialize(const char* viewListFile) {
  // A repeated call first gives back the callbacks and the services of the previous one.
  if (m_Initialized) vmgShutdown();
  // The shell is asked only when none of the four was supplied. If just some were, the others stay
  // null, and the code that uses them does without.
  if (!m_Obj && !m_Ctl && !m_Wld && !m_Gfx) {
    shellGetInterface("OBJ", &m_Obj);
    shellGetInterface("CTL", &m_Ctl);
    shellGetInterface("WLD", &m_Wld);
    shellGetInterface("GFX", &m_Gfx);
    m_Fetched = true;
  }
  LoadViews(viewListFile);
  // The views must be loaded by now, since their command names are resolved here.
  BindControls();
  m_Initialized = true;
  m_Current = m_Views.empty() ? -1 : 0;
  // There is no object until vmgSelectObjectView names one; until then vmgUpdate leaves the eye
  // where it is.
  m_ObjectId = -1;
  m_Enabled = 1;
  m_LookYaw = m_LookPitch = m_Zoom = 0.0f;
  ResetEye();
}

void CamerarigClass::LoadViews(const char* file) {
  m_Views.clear();
  // These names stay in force when no file is given. The look and zoom axes have no default and
  // are unused until the list names them.
  m_NextName = "NextView";
  m_PrevName = "PreviousView";
  m_YawName = m_PitchName = m_ZoomName = "";
  if (file && *file) {
    IniFileClass ini(file, 0, 0, 0);
    if (ini.IsNew()) shellPrintf("Camerarig: view list %s not found\n", file);
    char buf[128];
    for (int i = 1;; ++i) {
      char section[32];
      std::snprintf(section, sizeof section, "View%03d", i);
      // The sections count from View001 and reading stops at the first gap: with View001, View002
      // and View004, two views are loaded.
      if (!ini.SectionExists(section)) break;
      CameraView v;
      v.name = ini.GetString(section, "Name", section, buf, sizeof buf);
      v.type = ParseType(ini.GetString(section, "Type", "CHASE", buf, sizeof buf));
      v.command = ini.GetString(section, "Command", "", buf, sizeof buf);
      v.fieldOfView = ini.GetFloat(section, "FieldOfView", 60.0f);
      // The test is written as a negation so that a NaN fails it too and gets the default.
      if (!(v.fieldOfView > 1.0f && v.fieldOfView < 179.0f)) v.fieldOfView = 60.0f;
      // A negative distance becomes 0, and fmax also turns a NaN into 0. The same holds for the
      // lag below.
      v.distance = std::fmax(0.0f, ini.GetFloat(section, "Distance", v.type == VIEW_COCKPIT ? 0.0f : 30.0f));
      v.height = ini.GetFloat(section, "Height", v.type == VIEW_COCKPIT ? 0.0f : 8.0f);
      v.lag = std::fmax(0.0f, ini.GetFloat(section, "Lag", 0.0f));
      m_Views.push_back(v);
    }
    m_NextName = ini.GetString("Controls", "NextView", "NextView", buf, sizeof buf);
    m_PrevName = ini.GetString("Controls", "PreviousView", "PreviousView", buf, sizeof buf);
    m_YawName = ini.GetString("Controls", "LookYaw", "", buf, sizeof buf);
    m_PitchName = ini.GetString("Controls", "LookPitch", "", buf, sizeof buf);
    m_ZoomName = ini.GetString("Controls", "Zoom", "", buf, sizeof buf);
  }
  if (m_Views.empty()) {
    // Without a list a flight still has the views its callers ask for.
    auto add = [this](const char* name, CameraViewType type, float fov, float dist, float height, float lag) {
      CameraView v;
      v.name = name;
      v.type = type;
      v.fieldOfView = fov;
      v.distance = dist;
      v.height = height;
      v.lag = lag;
      m_Views.push_back(v);
    };
    add("Cockpit", VIEW_COCKPIT, 75.0f, 0.0f, 0.0f, 0.0f);
    add("Chase", VIEW_CHASE, 60.0f, 30.0f, 8.0f, 0.3f);
    add("External", VIEW_EXTERNAL, 60.0f, 40.0f, 0.0f, 0.0f);
    add("FlyBy", VIEW_FLYBY, 45.0f, 300.0f, 20.0f, 0.0f);
    add("Target", VIEW_TARGET, 60.0f, 40.0f, 10.0f, 0.3f);
    add("Death", VIEW_EXTERNAL, 60.0f, 60.0f, 0.0f, 0.0f);
  }
}

// The last callback argument tells Perform what to do: a view's index selects it, -1 means next
// and -2 previous. The look and zoom axes get no callback, because vmgUpdate polls them by id.
void CamerarigClass::BindControls() {
  auto resolve = [this](const std::string& name) {
    return m_Ctl && !name.empty() ? m_Ctl->ctlGetControlId(name.c_str()) : -1;
  };
  for (size_t i = 0; i < m_Views.size(); ++i) {
    m_Views[i].commandId = resolve(m_Views[i].command);
    if (m_Views[i].commandId >= 0)
      m_Ctl->ctlSetCallbackById(m_Views[i].commandId, controlCallback, static_cast<int>(i));
  }
  m_NextId = resolve(m_NextName);
  if (m_NextId >= 0) m_Ctl->ctlSetCallbackById(m_NextId, controlCallback, -1);
  m_PrevId = resolve(m_PrevName);
  if (m_PrevId >= 0) m_Ctl->ctlSetCallbackById(m_PrevId, controlCallback, -2);
  m_YawId = resolve(m_YawName);
  m_PitchId = resolve(m_PitchName);
  m_ZoomId = resolve(m_ZoomName);
}

void CamerarigClass::vmgShutdown() {
  if (m_Initialized && m_Ctl) {
    // The flight clears its control map before the views shut down: only a control that is
    // still the one bound gives its callback back.
    auto release = [this](int id, const std::string& name) {
      // The id may now lie beyond the end of a rebuilt map or belong to another control, so both
      // the range and the name are checked before the callback is cleared.
      const char* now = id >= 0 && id < m_Ctl->ctlGetControlCount() ? m_Ctl->ctlGetControlName(id) : nullptr;
      if (now && strcasecmp(now, name.c_str()) == 0) m_Ctl->ctlSetCallbackById(id, nullptr, 0);
    };
    for (const CameraView& v : m_Views) release(v.commandId, v.command);
    release(m_NextId, m_NextName);
    release(m_PrevId, m_PrevName);
  }
  // The views go after the release above, which still needs their command names and ids.
  m_Views.clear();
  m_NextId = m_PrevId = m_YawId = m_PitchId = m_ZoomId = -1;
  m_Current = -1;
  m_ObjectId = -1;
  m_Initialized = false;
  m_OverlayTime = 0.0f;
  // Only services fetched by vmgInitialize are released. Setting all four to null lets the next
  // vmgInitialize fetch them again.
  if (m_Fetched) {
    if (m_Obj) shellReleaseInterface("OBJ", &m_Obj);
    if (m_Ctl) shellReleaseInterface("CTL", &m_Ctl);
    if (m_Wld) shellReleaseInterface("WLD", &m_Wld);
    if (m_Gfx) shellReleaseInterface("GFX", &m_Gfx);
    m_Obj = nullptr;
    m_Ctl = nullptr;
    m_Wld = nullptr;
    m_Gfx = nullptr;
    m_Fetched = false;
  }
}

void CamerarigClass::Release() { vmgShutdown(); }

const CameraView* CamerarigClass::GetView(int view) const {
  return view >= 0 && view < GetViewCount() ? &m_Views[view] : nullptr;
}

// The text belongs to the view's own string, so the pointer must not be kept once the views are
// reloaded or cleared.
const char* CamerarigClass::GetOverlayText() const {
  return m_OverlayTime > 0.0f && m_Current >= 0 ? m_Views[m_Current].name.c_str() : nullptr;
}

int CamerarigClass::vmgFindView(const char* name) {
  if (!name) return -1;
  for (size_t i = 0; i < m_Views.size(); ++i)
    if (!strcasecmp(m_Views[i].name.c_str(), name)) return static_cast<int>(i);
  return -1;
}

// An index out of range changes nothing. Choosing the current view again makes the eye jump to its
// place but does not show the name again. A non-zero flag also resets the look angles and the
// zoom.
void CamerarigClass::Switch(int view, int flag) {
  if (view < 0 || view >= GetViewCount()) return;
  if (view != m_Current) {
    m_FlybyValid = false;
    m_OverlayTime = kOverlaySeconds;
  }
  m_Current = view;
  if (flag) m_LookYaw = m_LookPitch = m_Zoom = 0.0f;
  m_Snap = true;
}

void CamerarigClass::vmgSelectView(int view, int flag) { Switch(view, flag); }

void CamerarigClass::vmgSelectObjectView(int view, int objectId, int flag) {
  // The index is checked before the object is stored, so a bad view leaves the old object in
  // place. The fly-by point is dropped here because Switch does that only when the view changes,
  // and a new object needs a new point either way.
  if (view < 0 || view >= GetViewCount()) return;
  m_ObjectId = objectId;
  m_FlybyValid = false;
  Switch(view, flag);
}

void CamerarigClass::ResetEye() {
  m_Eye = {0.0, 0.0, 0.0};
  m_Velocity = {0.0f, 0.0f, 0.0f};
  m_Orientation = MatrixClass::Identity();
  m_Snap = true;
  m_FlybyValid = false;
}

// Returns 0 and leaves both outputs untouched when there is no service, no id, no such object or
// no motion interface.
int CamerarigClass::ReadObject(PositionClass* pos, MatrixClass* orient) {
  if (!m_Obj || m_ObjectId < 0 || !m_Obj->objGetObject(m_ObjectId)) return 0;
  void* p = nullptr;
  if (!m_Obj->objGetObjectInterface(m_ObjectId, OBJECT_KIND_MOTION, &p) || !p) return 0;
  auto* motion = static_cast<ObjectMotionClass*>(p);
  motion->GetPosition(pos);
  motion->GetOrientation(orient);
  return 1;
}

// Relies on ReadObject having succeeded just before, since it uses m_Obj without a check. On 0 the
// output is untouched, so the caller's aim stays on the object itself. An object that targets
// itself counts as having no target, as there is no direction to line up.
int CamerarigClass::ReadTarget(PositionClass* out) {
  void* p = nullptr;
  if (!m_Obj->objGetObjectInterface(m_ObjectId, OBJECT_KIND_ORDERS, &p) || !p) return 0;
  int target = static_cast<ObjectOrdersClass*>(p)->GetTargetID();
  if (target < 0 || target == m_ObjectId) return 0;
  void* m = nullptr;
  if (!m_Obj->objGetObjectInterface(target, OBJECT_KIND_MOTION, &m) || !m) return 0;
  static_cast<ObjectMotionClass*>(m)->GetPosition(out);
  return 1;
}

void CamerarigClass::ClampLook(void* pv) {
  if (!pv) return;
  float maxYaw, minYaw, maxPitch, minPitch;
  // Pitch goes in the x part and yaw in the y part. When the seat reports no limits, the general
  // clamps made in vmgUpdate stand.
  VectorClass angles{m_LookPitch, m_LookYaw, 0.0f};
  if (!static_cast<PlayerViewClass*>(pv)->GetHeadLimits(&angles, &maxYaw, &minYaw, &maxPitch, &minPitch)) return;
  m_LookYaw = std::fmin(std::fmax(m_LookYaw, minYaw), maxYaw);
  m_LookPitch = std::fmin(std::fmax(m_LookPitch, minPitch), maxPitch);
}

// Looking round, the head leans into the look: sideways with the yaw, up or down with the pitch,
// fully at a quarter turn, and never past the seat's movement limits (right and up axes of the
// seat, metres). A seat without limits keeps the eye where the seat puts it.
PositionClass CamerarigClass::MoveHead(void* pv, const PositionClass& eye, const MatrixClass& seat) const {
  VectorClass low{0.0f, 0.0f, 0.0f}, high{0.0f, 0.0f, 0.0f};
  if (!static_cast<PlayerViewClass*>(pv)->GetMovementLimits(&low, &high)) return eye;
  auto lean = [](float angle, float lowest, float highest) {
    if (!(lowest <= highest)) return 0.0f;  // limits that hold no position
    float share = std::fmin(std::fmax(angle / (0.5f * kPi), -1.0f), 1.0f);
    // With limits of -0.2 and 0.3, half a quarter turn to the left gives a share of -0.5 and a
    // lean of -0.1; the same turn to the right gives 0.15.
    float at = share >= 0.0f ? share * highest : -share * lowest;
    // This matters when the limits leave out zero: between 0.05 and 0.2, looking straight ahead
    // gives 0, which is raised to 0.05.
    return std::fmin(std::fmax(at, lowest), highest);
  };
  float side = lean(m_LookYaw, low.x, high.x);
  float up = lean(m_LookPitch, low.z, high.z);
  return Offset(Offset(eye, seat.Right(), side), seat.Up(), up);
}

// Only ever raises the eye, to kGroundClearance above the ground below it. Without the world
// service it does nothing.
void CamerarigClass::KeepAboveGround(PositionClass* eye) {
  if (!m_Wld) return;
  double ground = m_Wld->wldGetGroundHeight(eye->x, eye->y) + kGroundClearance;
  if (eye->z < ground) eye->z = ground;
}

void CamerarigClass::vmgUpdate(float seconds) {
  if (!m_Initialized || m_Current < 0) return;
  // A negative, NaN or infinite time counts as 0, so the look does not move and nothing below
  // divides by it.
  float dt = seconds > 0.0f && std::isfinite(seconds) ? seconds : 0.0f;
  if (m_OverlayTime > 0.0f) m_OverlayTime -= dt;
  const CameraView& view = m_Views[m_Current];

  if (m_Ctl && dt > 0.0f) {
    // The axis value is a rate, not an angle: 1000 held for half a second turns the view by about
    // 1.57 radians, a quarter turn.
    if (m_YawId >= 0) m_LookYaw += m_Ctl->ctlGetAxisValue(m_YawId) / kAxisFull * kLookRate * dt;
    if (m_PitchId >= 0) m_LookPitch += m_Ctl->ctlGetAxisValue(m_PitchId) / kAxisFull * kLookRate * dt;
    if (m_ZoomId >= 0) m_Zoom += m_Ctl->ctlGetAxisValue(m_ZoomId) / kAxisFull * kZoomRate * dt;
  }
  m_Zoom = std::fmin(std::fmax(m_Zoom, -kMaxZoom), kMaxZoom);
  // Inside, the seat's head limits bound the yaw (a seatless cockpit turns half round at most).
  if (view.type == VIEW_COCKPIT)
    m_LookYaw = std::fmin(std::fmax(m_LookYaw, -kPi), kPi);
  else
    m_LookYaw = std::remainder(m_LookYaw, 2.0f * kPi);
  // The limit is 88.2 degrees. Stopping short of the vertical keeps the cosine above zero, so an
  // orbiting eye keeps a heading.
  m_LookPitch = std::fmin(std::fmax(m_LookPitch, -0.49f * kPi), 0.49f * kPi);

  PositionClass pos;
  MatrixClass orient;
  // A vanished object leaves the eye where it was; the view keeps its id.
  if (!ReadObject(&pos, &orient)) {
    // m_Snap is not cleared on this path, so a switch made while the object is missing still jumps
    // into place once it can be read.
    m_Velocity = {0.0f, 0.0f, 0.0f};
    return;
  }

  PositionClass eye = m_Eye;
  MatrixClass look = m_Orientation;
  switch (view.type) {
    case VIEW_COCKPIT: {
      void* pv = nullptr;
      if (m_Obj->objGetObjectInterface(m_ObjectId, OBJECT_KIND_PLAYER_VIEW, &pv) && pv) {
        auto* player = static_cast<PlayerViewClass*>(pv);
        // The seat is updated before its position and orientation are read. ClampLook must run
        // before MoveHead, whose lean follows the limited angles. An object without a player view
        // keeps its own position and orientation as the eye.
        player->UpdateCockpitView();
        player->GetViewPosition(&pos);
        player->GetViewOrientation(&orient);
        ClampLook(pv);
        pos = MoveHead(pv, pos, orient);
      }
      eye = pos;
      look = Turn(orient, m_LookYaw, m_LookPitch);
      break;
    }
    case VIEW_CHASE:
    case VIEW_TARGET: {
      VectorClass f = LevelForward(orient);
      // The target view lines the object up with its target; without one it chases.
      PositionClass aim = pos;
      bool hasTarget = view.type == VIEW_TARGET && ReadTarget(&aim);
      if (hasTarget) {
        VectorClass d{static_cast<float>(aim.x - pos.x), static_cast<float>(aim.y - pos.y), 0.0f};
        // A target straight above or below gives no level direction, so the object's own heading
        // stays in use.
        if (d.Length() > 1e-3f) {
          d.Normalize();
          f = d;
        }
      }
      // The place is behind along the level direction and up along the world's axis, whatever the
      // bank: heading north with distance 30 and height 8, the eye is 30 south and 8 above.
      PositionClass target = Offset(Offset(pos, f, -view.distance), VectorClass{0.0f, 0.0f, 1.0f}, view.height);
      if (m_Snap || view.lag <= 0.0f) {
        eye = target;
      } else if (dt > 0.0f) {
        // The exponential makes the easing independent of the frame rate. With a lag of 0.3, one
        // step of 0.1 s covers 28 percent of the way, and two steps of 0.05 s together cover the
        // same.
        double k = 1.0 - std::exp(-dt / view.lag);
        eye = {eye.x + (target.x - eye.x) * k, eye.y + (target.y - eye.y) * k, eye.z + (target.z - eye.z) * k};
      }
      // The ground check comes after the easing, so the eased position cannot sink into a hill.
      // Looking from the raised eye then still centres the aim.
      KeepAboveGround(&eye);
      look = LookAt(eye, hasTarget ? aim : pos, orient);
      break;
    }
    case VIEW_EXTERNAL: {
      // Behind the object by default; the look axes orbit, zoom brings it nearer.
      VectorClass f = LevelForward(orient);
      // The heading counts from north towards east, hence atan2(x, y), and adding pi puts the eye
      // behind. For a northward object with no look, the direction is (0, -1, 0).
      float heading = std::atan2(f.x, f.y) + kPi + m_LookYaw;
      // A zoom of 1 halves the distance, 40 to 20, and -1 doubles it to 80.
      float dist = view.distance / std::exp2(m_Zoom);
      float cp = std::cos(m_LookPitch);
      VectorClass dir{std::sin(heading) * cp, std::cos(heading) * cp, std::sin(m_LookPitch)};
      eye = Offset(Offset(pos, dir, dist), VectorClass{0.0f, 0.0f, 1.0f}, view.height);
      KeepAboveGround(&eye);
      look = LookAt(eye, pos, orient);
      break;
    }
    case VIEW_FLYBY: {
      VectorClass f = orient.Forward();
      VectorClass along{static_cast<float>(pos.x - m_FlybyPoint.x), static_cast<float>(pos.y - m_FlybyPoint.y),
                        static_cast<float>(pos.z - m_FlybyPoint.z)};
      // Renewed once the object is as far past the point as the point was ahead of it.
      if (!m_FlybyValid || along.Dot(f) > view.distance) {
        // With a distance of 300 and a height of 20, the point lies 300 ahead, 30 to the right and
        // 20 above the object. The side offset keeps the object from flying straight through the
        // eye.
        m_FlybyPoint = Offset(Offset(Offset(pos, f, view.distance), orient.Right(), view.distance * 0.1f),
                              VectorClass{0.0f, 0.0f, 1.0f}, view.height);
        KeepAboveGround(&m_FlybyPoint);
        m_FlybyValid = true;
        // The eye jumps to the new point, and the flag keeps that jump out of the velocity below.
        m_Snap = true;
      }
      eye = m_FlybyPoint;
      look = LookAt(eye, pos, orient);
      break;
    }
  }

  if (m_Snap || dt <= 0.0f) {
    m_Velocity = {0.0f, 0.0f, 0.0f};
  } else {
    // m_Eye still holds the previous position here, so this has to come before the assignment that
    // follows.
    m_Velocity = {static_cast<float>((eye.x - m_Eye.x) / dt), static_cast<float>((eye.y - m_Eye.y) / dt),
                  static_cast<float>((eye.z - m_Eye.z) / dt)};
  }
  m_Eye = eye;
  m_Orientation = look;
  m_Snap = false;
}

void CamerarigClass::vmgGetViewPosition(PositionClass* out) {
  if (out) *out = m_Eye;
}
void CamerarigClass::vmgGetViewVelocity(VectorClass* out) {
  if (out) *out = m_Velocity;
}
void CamerarigClass::vmgGetViewOrientation(MatrixClass* out) {
  if (out) *out = m_Orientation;
}

float CamerarigClass::vmgGetFieldOfView() {
  if (m_Current < 0) return 60.0f;
  const CameraView& view = m_Views[m_Current];
  // Zoom narrows the field of view in cockpit and fly-by views; outside orbits move instead.
  if (view.type == VIEW_EXTERNAL) return view.fieldOfView;
  // Views other than VIEW_EXTERNAL come here, chase and target included. A zoom of 1 turns 60
  // degrees into 30; a zoom of -1 would turn 75 into 150, which is cut to 120.
  return std::fmin(std::fmax(view.fieldOfView / std::exp2(m_Zoom), 5.0f), 120.0f);
}

int CamerarigClass::vmgIsCockpitView() { return m_Current >= 0 && m_Views[m_Current].type == VIEW_COCKPIT; }

int CamerarigClass::vmgGetViewObjectId() { return m_Current >= 0 ? m_ObjectId : -1; }

// The flag holds back only controlCallback; vmgHandleCommand and the select calls work regardless.
void CamerarigClass::vmgSetEnabled(int flag) { m_Enabled = flag; }

int CamerarigClass::vmgIsViewCommand(int controlId) {
  // A negative id must be turned away first: views without a bound command hold -1 and would
  // otherwise match it.
  if (controlId < 0 || !m_Initialized) return 0;
  if (controlId == m_NextId || controlId == m_PrevId) return 1;
  for (const CameraView& v : m_Views)
    if (v.commandId == controlId) return 1;
  return 0;
}

int CamerarigClass::vmgHandleCommand(int controlId) {
  if (!vmgIsViewCommand(controlId)) return 0;
  // Uses the same user values as the bound callbacks, so a command has the same effect by either
  // route.
  if (controlId == m_NextId) {
    Perform(-1);
  } else if (controlId == m_PrevId) {
    Perform(-2);
  } else {
    for (size_t i = 0; i < m_Views.size(); ++i)
      if (m_Views[i].commandId == controlId) Perform(static_cast<int>(i));
  }
  return 1;
}

void CamerarigClass::controlCallback(int /*controlId*/, int state, int userValue) {
  // Only state 1 acts; other states of the control are ignored. The function is static, so it
  // reaches the camera through the global instance.
  if (state != 1 || !g_Camerarig.m_Enabled) return;
  g_Camerarig.Perform(userValue);
}

void CamerarigClass::Perform(int userValue) {
  int count = GetViewCount();
  if (!count) return;
  // A seat that blocks outside views keeps the player inside.
  bool blocked = false;
  void* pv = nullptr;
  if (m_Obj && m_ObjectId >= 0 && m_Obj->objGetObjectInterface(m_ObjectId, OBJECT_KIND_PLAYER_VIEW, &pv) && pv)
    blocked = static_cast<PlayerViewClass*>(pv)->IsExternalViewBlocked() != 0;
  int view = userValue;
  if (userValue < 0) {
    // Going back is done as count - 1 steps forward, which keeps the remainder from turning
    // negative: with 6 views, from 0 it gives (0 + 5) % 6 = 5.
    int step = userValue == -1 ? 1 : count - 1;
    view = m_Current;
    // At most one full round is made, so the search ends even when the seat blocks outside views
    // and the list has no cockpit.
    for (int tries = 0; tries < count; ++tries) {
      view = (view < 0 ? 0 : view + step) % count;
      if (!blocked || m_Views[view].type == VIEW_COCKPIT) break;
    }
  }
  // This catches a view chosen directly as well as a round that found no cockpit. The switch that
  // follows keeps the look angles and the zoom.
  if (blocked && m_Views[view].type != VIEW_COCKPIT) return;
  Switch(view, 0);
}

// The pilot's blackout and redout over the cockpit view: the viewed aircraft's level (its
// value 33, -2 .. 2, which it keeps only while the Blackout option is on) darkens the view to
// black, or reddens it, in full at 2.
void CamerarigClass::DrawBlackout() {
  void* p = nullptr;
  if (!m_Gfx || !m_Obj || m_ObjectId < 0 || !m_Obj->objGetObjectInterface(m_ObjectId, OBJECT_KIND_INFO, &p) || !p)
    return;
  const float level = static_cast<ObjectInfoClass*>(p)->GetValue(ACFT_VALUE_BLACKOUT);
  if (!std::isfinite(level) || level == 0.0f) return;
  // A level of 1 in either direction covers the picture by half. Levels beyond 2 are held at full
  // cover.
  const float share = std::min(1.0f, std::fabs(level) * 0.5f);
  const ColorRGBA veil = level > 0.0f ? ColorRGBA{0.0f, 0.0f, 0.0f, share} : ColorRGBA{0.55f, 0.0f, 0.0f, share};
  const float from[2] = {0.0f, 0.0f}, to[2] = {1.0f, 1.0f};
  m_Gfx->gfxFillRect(from, to, &veil);
}

void CamerarigClass::vmgRenderOverlay() {
  // The veil is drawn first, so the view's name stays readable on top of a black screen.
  DrawBlackout();
  const char* name = GetOverlayText();
  if (!m_Gfx || !name) return;
  m_Gfx->gfxBeginText();
  m_Gfx->gfxDrawText(name, 0.02f, 0.02f, 0, 0);
  m_Gfx->gfxEndText();
}
