// The people aboard: the pilot's seat with the pilot's death, and the gunner's seat with a
// turret that searches for enemy aircraft, slews toward its target and tells its gun when to
// fire; both add the crew member's mass.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "AircraftModule.h"
#include "EquipmentSystems.h"
#include "FlightModel.h"
#include "ListSettings.h"
#include "TypeBinding.h"
#include "InputObjectClass.h"
#include "ObjectAIClass.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "Shell.h"
#include "interfaces/gfx.h"
#include "interfaces/rnd.h"
#include "interfaces/msn.h"
#include "interfaces/net.h"
#include "interfaces/vmg.h"
#include "interfaces/wld.h"

namespace {

// Rows right, forward, up of a head or a turret turned by yaw (to the right) and pitch (up).
MatrixClass crewTurn(const CrewAnglesClass& a) {
  // With yaw 90 degrees right and pitch 0 the forward row becomes (1, 0, 0), the body's right
  // axis, and the right row becomes (0, -1, 0), straight back.
  const float cy = std::cos(a.yaw), sy = std::sin(a.yaw), cp = std::cos(a.pitch), sp = std::sin(a.pitch);
  return {{{cy, -sy, 0.0f}, {cp * sy, cp * cy, sp}, {-sp * sy, -sp * cy, cp}}};
}

// The canopy of a dead crew member's seat stands open.
void openCanopy(ObjectStateBlock* owner, int canopy) {
  // A seat without a usable animation index has no canopy to open, and the check also keeps the
  // write inside the owner's arrays.
  if (canopy < 0 || canopy >= OBJECT_MAX_ANIMATIONS) return;
  owner->animationFlags[canopy] = 1;
  owner->animationPositions[canopy] = 1.0f;
}

constexpr float kPi = 3.14159265f;
// Lets a slew count as finished when the step is zero, as in a frame without elapsed time.
constexpr float kReached = 1.1920929e-7f;

float wrapAround(float a, float centre) {
  while (a > centre + kPi) a -= 2.0f * kPi;
  while (a < centre - kPi) a += 2.0f * kPi;
  return a;
}

int stepToward(float& value, float target, float step) {
  const float d = target - value;
  if (std::fabs(d) <= step || std::fabs(d) <= kReached) {
    value = target;
    return 1;
  }
  value += d > 0.0f ? step : -step;
  return 0;
}

int ownerId(ObjectStateBlock* owner) { return owner && owner->object ? owner->object->GetID() : -1; }

// Without a mission interface the event is dropped. An owner without an object is logged as actor
// -1, and one without a body leaves the position at zero.
void postEvent(ObjectStateBlock* owner, int kind, int objectId, int value) {
  MSNInterface* msn = g_ObjWorld.msn;
  if (!msn) return;
  MissionEventRecord e{};
  e.kind = static_cast<int16_t>(kind);
  e.count = 1;
  e.actorId = ownerId(owner);
  e.objectId = objectId;
  e.value = value;
  e.further[0] = e.further[1] = -1;
  if (owner && owner->body) {
    e.x = owner->body->position.x;
    e.y = owner->body->position.y;
  }
  msn->msnAddEventLogEntry(&e);
}

bool isRemote(ObjectStateBlock* owner) {
  return owner && owner->object && (owner->object->GetFlags() & g_ObjWorld.flags.remoteObject);
}

// Body-axis pitch and yaw of a world direction.
void bodyAngles(RigidBodyClass* body, const VectorClass& world, float* pitch, float* yaw) {
  // Body axes are x right, y forward, z up, so yaw is 0 straight ahead and positive to the right,
  // and pitch is positive upward. The vector need not be normalised, since only ratios matter.
  VectorClass b;
  body->WorldToBodyVector(b, world);
  *yaw = std::atan2(b.x, b.y);
  *pitch = std::atan2(b.z, std::sqrt(b.x * b.x + b.y * b.y));
}

// Where the aircraft's controller's target is; false without one.
bool controllerTarget(ObjectStateBlock* owner, PositionClass* at) {
  // The position is written only when the target still exists, is active and has a motion
  // interface; otherwise the caller's variable stays untouched.
  ObjectAIClass* ai = owner->controller;
  const int id = ai ? ai->GetTargetID() : -1;
  BaseObjectClass* target = id != -1 && g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(id) : nullptr;
  void* motion = nullptr;
  if (!target || !target->IsActive() || !target->GetInterface(OBJECT_KIND_MOTION, &motion) || !motion) return false;
  static_cast<ObjectMotionClass*>(motion)->GetPosition(at);
  return true;
}

constexpr float kStillDistance = 100.0f;  // m: farther from the viewer the head stays as it is

}  // namespace

// ---- turret angles ----------------------------------------------------------------------------------

int CrewAnglesClass::SlewPitch(float target, float step, float min, float max) {
  // Wrapping both angles around the middle of the range makes the clamp pick the nearer limit.
  // With limits -0.5 and 1.5 the middle is 0.5; a target of 4.0 wraps to -2.283 and clamps to
  // -0.5, where the raw value would have gone to 1.5.
  const float middle = 0.5f * (min + max);
  target = std::clamp(wrapAround(target, middle), min, max);
  pitch = wrapAround(pitch, middle);
  return stepToward(pitch, target, step);
}

// The wrap seam lies opposite the reference, and the yaw never steps across it: the turret goes
// back through its allowed arc, even when the other way round is shorter. The limits themselves
// are not wrapped, so they must lie within half a turn of the reference.
int CrewAnglesClass::SlewYawLimited(float target, float step, float min, float max, float reference) {
  target = std::clamp(wrapAround(target, reference), min, max);
  yaw = wrapAround(yaw, reference);
  return stepToward(yaw, target, step);
}

int CrewAnglesClass::SlewYawCentered(float target, float step, float min, float max) {
  return SlewYawLimited(target, step, min, max, 0.5f * (min + max));
}

// Wrapping the target around the current yaw picks the shorter way. From 3.0 to -3.0 the target
// becomes 3.283, a turn of 0.283 to the right instead of 6.0 to the left. The result is then
// stored within half a turn of zero, so it cannot grow with repeated turns.
int CrewAnglesClass::SlewYawFree(float target, float step) {
  target = wrapAround(target, yaw);
  const int reached = stepToward(yaw, target, step);
  yaw = wrapAround(yaw, 0.0f);
  return reached;
}

// ---- crew mass ----------------------------------------------------------------------------------------

CrewStationClass::CrewStationClass(const CrewSeatDataClass* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Seat(record) {}

// The mass is added whatever the crew flags say, so a death does not shift the aircraft's balance
// here.
void CrewStationClass::UpdateForces() { acftAddPointMass(StepContext(), m_Owner, m_Position, m_Seat->crewMass); }

// ---- the pilot -----------------------------------------------------------------------------------------

PilotCockpitClass::PilotCockpitClass(const CrewSeatDataClass* record, ObjectStateBlock* owner)
    : CrewStationClass(record, owner), m_CheckTimer(objRandomFloat(g_ListSettings.pilotCheckRate)) {
  GFXInterface* gfx = g_ObjWorld.gfx;
  // The check timer has already been given a random start, so pilots created together do not move
  // their heads in step. Without figures to show, no models are created.
  if (!record->showPilot || !gfx) return;
  // The seat's own pilot model takes precedence over the shared default; -1 in both means no
  // figure.
  const int pilot = record->pilotModelId != -1 ? record->pilotModelId : g_TypeBindingDefaults.pilotModelId;
  if (pilot != -1) m_Pilot = gfx->gfxCreateModelInstance(pilot);
  if (record->seatModelId != -1) m_SeatFigure = gfx->gfxCreateModelInstance(record->seatModelId);
  for (ModelClass* m : {m_Pilot, m_SeatFigure})
    if (m) m->SetCastShadow(g_Jetbody.options.shadow > 1);
}

// The constructor created these instances for this seat alone, so they are given back here.
PilotCockpitClass::~PilotCockpitClass() {
  if (GFXInterface* gfx = g_ObjWorld.gfx) {
    if (m_Pilot) gfx->gfxReleaseModelInstance(&m_Pilot);
    if (m_SeatFigure) gfx->gfxReleaseModelInstance(&m_SeatFigure);
  }
}

void PilotCockpitClass::Update() {
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!m_Active || !f) return;
  if (m_Flags & CREW_DEAD) return;
  // The flag lives in the flight state the whole aircraft shares, so a death recorded by one seat
  // also kills the pilot in each other pilot seat at its next update.
  if (f->flags & FLIGHT_PILOT_KILLED) {
    KillPilot();
    return;
  }
  const bool player = (m_Owner->status & STATUS_PLAYER) != 0;
  // Damage kills only a local AI pilot here. A destroyed aircraft is enough; a disabled one must
  // also burn or have departed from controlled flight.
  if (!player && !isRemote(m_Owner)) {
    const int level = m_Owner->damageState;
    if (level >= DAMAGE_DESTROYED ||
        (level == DAMAGE_DISABLED && ((m_Owner->status & STATUS_ON_FIRE) || f->departureAmount > 0.0f))) {
      KillPilot();
      return;
    }
  }
  // While the head is still the look timer stands too, so no look is chosen for a distant pilot.
  if ((m_Flags & CREW_STILL) || !m_Seat->showPilot || !m_Pilot) return;
  const JetbodyListSettings& s = g_ListSettings;
  const float dt = m_Owner->frameTime;
  m_CheckTimer += dt;
  if (m_CheckTimer > s.pilotCheckRate) {
    // Subtracting the period keeps the time left over, so the checks hold their average rate at
    // any frame rate.
    m_CheckTimer -= s.pilotCheckRate;
    // Checks alternate: one ends the current look and remembers it, the next chooses a new one
    // from the ahead position.
    if (m_LookMode != LOOK_AHEAD) {
      m_PreviousLook = m_LookMode;
      m_LookMode = LOOK_AHEAD;
    } else {
      ChooseLook();
    }
  }
  // The turning allowance gathers here and is spent in TurnHead, which runs only when the figure
  // is drawn.
  m_PanPitch += s.pilotPanPitchRate * dt;
  m_PanYaw += s.pilotPanYawRate * dt;
}

void PilotCockpitClass::ChooseLook() {
  const JetbodyListSettings& s = g_ListSettings;
  const AircraftFlightState* f = acftFlightState(m_Owner);
  ObjectAIClass* ai = m_Owner->controller;
  const int aiState = ai ? ai->GetState() : 0;
  PositionClass at;
  const bool known = controllerTarget(m_Owner, &at);
  // The previous look steers the choice below. A right scan is followed by a left one and a left
  // by a right one, while after another look the side is an even chance. The later look-down and
  // viewer branches do not repeat themselves.
  const int prev = m_PreviousLook;
  // The branches are tried in order and the first that passes wins, so a later chance applies only
  // to what the earlier ones left over. With a target id and a controller state of 7 to 14 no dice
  // are rolled. If the target cannot be located the pilot looks down instead.
  if ((ai && ai->GetTargetID() != -1 && aiState >= 7 && aiState <= 14) || rndPercentChance(s.pilotLookTargetChance))
    m_LookMode = known ? LOOK_TARGET : LOOK_DOWN;
  else if (f && f->heightAboveGround < s.pilotLookGroundMinAlt && rndPercentChance(s.pilotLookGroundChance))
    m_LookMode = LOOK_GROUND;
  else if (f && f->loadFactor > s.pilotLookTurnMinG && rndPercentChance(s.pilotLookTurnChance))
    m_LookMode = LOOK_INTO_TURN;
  else if (rndPercentChance(s.pilotLookScanChance))
    m_LookMode = prev == LOOK_SCAN_RIGHT || (prev != LOOK_SCAN_LEFT && rndPercentChance(50)) ? LOOK_SCAN_LEFT
                                                                                            : LOOK_SCAN_RIGHT;
  else if (prev != LOOK_DOWN && rndPercentChance(s.pilotLookDownChance))
    m_LookMode = LOOK_DOWN;
  else if (prev != LOOK_VIEWER && rndPercentChance(s.pilotLookCameraChance))
    m_LookMode = LOOK_VIEWER;
  else
    m_LookMode = LOOK_AHEAD;
}

void PilotCockpitClass::UpdateModel() {
  RigidBodyClass* body = m_Owner->body;
  if (!m_Active || !m_Seat->showPilot || !m_Pilot || !body) return;
  const float distanceSquared = m_Owner->cameraDistanceSquared;
  // Draws a model at a body-axis point: the point is turned into world axes and added to the
  // aircraft's position relative to the camera.
  auto drawAt = [&](ModelClass* m, const VectorClass& bodyPoint) {
    VectorClass offset;
    body->BodyToWorldVector(offset, bodyPoint);
    const VectorClass at = m_Owner->cameraRelative + offset;
    m->AddToSceneWithTransform(&at, &body->orientation, 0);
  };
  // A dead pilot is not drawn. The seat figure appears only with CREW_FAR, which MarkKilled sets
  // and KillPilot does not.
  if (m_Flags & CREW_DEAD) {
    if ((m_Flags & CREW_FAR) && m_SeatFigure && m_SeatFigure->IsVisibleAtDistance(distanceSquared))
      drawAt(m_SeatFigure, m_Seat->seatPosition);
    openCanopy(m_Owner, m_Seat->canopyAnimationIndex);
    return;
  }
  if (m_Away) return;
  if (distanceSquared >= kStillDistance * kStillDistance)
    m_Flags |= CREW_STILL;
  else
    m_Flags &= ~CREW_STILL;
  // The player in this seat's cockpit view sees no figure of himself.
  if (m_Owner->status & STATUS_PLAYER) {
    VMGInterface* vmg = g_ObjWorld.vmg;
    auto* seated = dynamic_cast<InputObjectClass*>(m_Owner->object);
    // Only the seat the player occupies is hidden; figures in other seats are still drawn.
    if (vmg && vmg->vmgIsCockpitView() && seated && seated->GetSeat() == m_Seat->seatIndex) return;
  }
  if (!m_Pilot->IsVisibleAtDistance(distanceSquared)) return;
  // The distance test above has just refreshed CREW_STILL, so a pilot coming back within range
  // turns his head in this same frame.
  if (!(m_Flags & CREW_STILL) && m_Owner->frameTime > 0.0f) TurnHead(m_Owner->frameTime);
  drawAt(m_Pilot, m_Seat->eyePosition);
  if (m_SeatFigure) drawAt(m_SeatFigure, m_Seat->seatPosition);
}

// The frame time passed in is not used: the turn is limited by the allowance Update has gathered,
// which may cover several frames.
void PilotCockpitClass::TurnHead(float) {
  const JetbodyListSettings& s = g_ListSettings;
  RigidBodyClass* body = m_Owner->body;
  const AircraftFlightState* f = acftFlightState(m_Owner);
  // The base pitch scales with load factor: a setting of 0.1 rad gives 0.4 rad at 4 g, before the
  // limits. Looks that set no pitch of their own, such as ahead, the scans and into the turn, use
  // it.
  const float defaultPitch = s.pilotLookTurnAngle * (f ? f->loadFactor : 1.0f);
  float pitch = defaultPitch, yaw = 0.0f;
  bool ends = false;
  switch (m_LookMode) {
    case LOOK_DOWN: pitch = s.pilotPitchDownLimit; break;
    // World down seen in body axes: in a bank it lies toward the low wing, so the head turns to
    // that side.
    case LOOK_GROUND: bodyAngles(body, {0.0f, 0.0f, -1.0f}, &pitch, &yaw); break;
    case LOOK_TARGET: {
      PositionClass at;
      if (controllerTarget(m_Owner, &at)) {
        const PositionClass& me = body->position;
        bodyAngles(body, {float(at.x - me.x), float(at.y - me.y), float(at.z - me.z)}, &pitch, &yaw);
      } else {
        // A lost target leaves the default direction, and the look ends once the head has come
        // back to it.
        ends = true;
      }
      break;
    }
    // The camera-relative position points from the viewer to the aircraft; reversed, it points
    // from the pilot to the viewer.
    case LOOK_VIEWER: bodyAngles(body, m_Owner->cameraRelative * -1.0f, &pitch, &yaw); break;
    case LOOK_SCAN_LEFT: yaw = -s.pilotYawLimit; ends = true; break;
    case LOOK_SCAN_RIGHT: yaw = s.pilotYawLimit; ends = true; break;
    default: break;
  }
  const int pitched = m_Head.SlewPitch(pitch, m_PanPitch, s.pilotPitchDownLimit, s.pilotPitchUpLimit);
  const int turned = m_Head.SlewYawCentered(yaw, m_PanYaw, -s.pilotYawLimit, s.pilotYawLimit);
  // The allowance is cleared even if the head needed less, or the rest would add up and make the
  // next look jump.
  m_PanPitch = m_PanYaw = 0.0f;
  if (ends && pitched && turned) {
    m_PreviousLook = m_LookMode;
    m_LookMode = LOOK_AHEAD;
    // Restarting the timer gives the pilot a full check period looking ahead after a finished
    // scan.
    m_CheckTimer = 0.0f;
  }
  if (m_Seat->headNodeId != -1) {
    const MatrixClass turn = crewTurn(m_Head);
    m_Pilot->SetNodeOrientation(m_Seat->headNodeId, &turn);
  }
}

void PilotCockpitClass::KillPilot() {
  if (m_Flags & CREW_DEAD) return;
  if (AircraftFlightState* f = acftFlightState(m_Owner)) f->flags |= FLIGHT_PILOT_KILLED;
  postEvent(m_Owner, 3, ownerId(m_Owner), -1);
  // Disable must run before CREW_DEAD is set: it reads that flag to decide whether to log event 4,
  // and with the order reversed the event would be lost.
  Disable(1, 0);
  m_Flags |= CREW_DEAD | CREW_STILL;
}

// Records the death without events and without Disable, so neither the player's view nor the
// system's active state changes here.
void PilotCockpitClass::MarkKilled() {
  if (AircraftFlightState* f = acftFlightState(m_Owner)) f->flags |= FLIGHT_PILOT_KILLED;
  m_Flags |= CREW_DEAD | CREW_STILL | CREW_FAR;
}

void PilotCockpitClass::Disable(int detach, int send) {
  if (!m_Active) return;
  if (AircraftFlightState* f = acftFlightState(m_Owner)) f->flags |= FLIGHT_PILOT_KILLED;
  // Taken on entry so that only the loss of a living pilot is logged, and only when the seat is
  // detached. The event's value is the damage state, or -1 when the object has no damage
  // interface.
  const bool wasAlive = !(m_Flags & CREW_DEAD);
  SystemClass::Disable(detach, send);
  m_Flags |= CREW_STILL;
  if (detach && wasAlive) {
    int damage = -1;
    void* p = nullptr;
    if (m_Owner->object && m_Owner->object->GetInterface(OBJECT_KIND_DAMAGE, &p) && p)
      damage = static_cast<ObjectDamageClass*>(p)->GetDamageState();
    postEvent(m_Owner, 4, ownerId(m_Owner), damage);
  }
  // The player who loses the pilot leaves the aircraft for the death view.
  if (m_Owner->status & STATUS_PLAYER) {
    if (g_ObjWorld.obj) g_ObjWorld.obj->objSetPlayerObjectID(-1);
    if (g_ObjWorld.vmg) g_ObjWorld.vmg->vmgSelectView(InputObjectClass::s_DeathViewId, 0);
  }
}

// ---- the gunner -----------------------------------------------------------------------------------------

GunnerStationClass::GunnerStationClass(const GunnerStationDataClass* record, ObjectStateBlock* owner)
    : CrewStationClass(record, owner), m_Record(record) {
  // Aim and turret start at the same rest angles, so there is nothing to slew until a target turns
  // up.
  m_Aim.pitch = m_Turret.pitch = record->defaultPitch;
  m_Aim.yaw = m_Turret.yaw = record->defaultYaw;
}

int GunnerStationClass::SlewTurret(float dt) {
  const GunnerStationDataClass* r = m_Record;
  // Both axes are slewed before the results are combined, so a pitch that is still moving does not
  // hold back the yaw.
  const int p = m_Turret.SlewPitch(m_Aim.pitch, r->pitchRate * dt, r->minPitch, r->maxPitch);
  const int y = r->yawLimited ? m_Turret.SlewYawLimited(m_Aim.yaw, r->yawRate * dt, r->minYaw, r->maxYaw, r->defaultYaw)
                              : m_Turret.SlewYawFree(m_Aim.yaw, r->yawRate * dt);
  return p && y;
}

namespace {

// The enumeration record must stay the first member: the callback gets a pointer to it and casts
// that back to the whole search.
struct GunnerSearch {
  ObjectEnumerationRecord record;
  GunnerStationClass* station;
  ObjectStateBlock* owner;
  const GunnerStationDataClass* data;
  int opposing;
  BaseObjectClass* best;
  float bestDistance;
};

// Keeps the best candidate in the search structure and answers 0 in every case, so the result is
// read from there and not from the return value.
int gunnerCheckTarget(BaseObjectClass* object, ObjectEnumerationRecord* r) {
  auto* s = reinterpret_cast<GunnerSearch*>(r);
  if (!object || object == s->owner->object || !object->IsActive()) return 0;
  const int flags = object->GetFlags();
  // An object must be both on an opposing side and targetable. With no mission interface the
  // opposing mask is 0 and nothing passes.
  if (!(flags & s->opposing) || !(flags & g_ObjWorld.flags.targetable)) return 0;
  void *motion = nullptr, *sig = nullptr, *damage = nullptr;
  object->GetInterface(OBJECT_KIND_MOTION, &motion);
  object->GetInterface(OBJECT_KIND_SIGNATURE, &sig);
  object->GetInterface(OBJECT_KIND_DAMAGE, &damage);
  if (!motion) return 0;
  PositionClass at;
  static_cast<ObjectMotionClass*>(motion)->GetPosition(&at);
  const PositionClass& me = s->owner->body->position;
  const VectorClass d(float(at.x - me.x), float(at.y - me.y), float(at.z - me.z));
  // Distances are compared squared throughout, which is why range and visible distance are squared
  // as well.
  float dist = d.Dot(d);
  const float range = s->data->gunRange;
  if (dist >= range * range) return 0;
  if (sig) {
    const float visible = static_cast<ObjectSignatureClass*>(sig)->GetVisibleDistance();
    if (dist >= visible * visible) return 0;
  }
  const int state = damage ? static_cast<ObjectDamageClass*>(damage)->GetDamageState() : 0;
  if (state > DAMAGE_DISABLED) return 0;
  // Four times the squared distance is twice the distance: a disabled aircraft 300 m away ranks
  // like an intact one at 600 m. It comes after the range tests, so it changes the preference and
  // not the reach.
  if (state == DAMAGE_DISABLED) dist *= 4.0f;
  if (s->best && dist >= s->bestDistance) return 0;
  float pitch, yaw;
  bodyAngles(s->owner->body, d, &pitch, &yaw);
  if (pitch < s->data->minPitch || pitch > s->data->maxPitch) return 0;
  if (s->data->yawLimited) {
    // The same wrap as in SlewYawLimited, so a target is accepted only where the turret can really
    // point.
    const float y = wrapAround(yaw, s->data->defaultYaw);
    if (y < s->data->minYaw || y > s->data->maxYaw) return 0;
  }
  // The terrain test comes last, so it runs only for a candidate that would otherwise become the
  // best. Without a world interface it is skipped.
  if (g_ObjWorld.wld && !g_ObjWorld.wld->wldIsLineOfSightClear(&me, &at, 1)) return 0;
  s->best = object;
  s->bestDistance = dist;
  return 0;
}

}  // namespace

void GunnerStationClass::Search() {
  OBJInterface* obj = g_ObjWorld.obj;
  MSNInterface* msn = g_ObjWorld.msn;
  if (!obj || !m_Owner->body) return;
  GunnerSearch s{};
  s.station = this;
  s.owner = m_Owner;
  s.data = m_Record;
  s.opposing = msn && m_Owner->object ? msn->msnGetObjectOpposingSide(m_Owner->object) : 0;
  s.record.mode = 0;
  s.record.groupId = g_ObjWorld.aircraftGroup;
  s.record.callback = gunnerCheckTarget;
  obj->objEnumerateObjects(0, 1, &s.record);
  BaseObjectClass* target = s.best;
  if (target && target == m_Target) {
    // The same target as in the last search: a successful roll owes one more shot, up to 10 in
    // all, and a failed one holds fire for this frame.
    if (rndPercentChance(m_Record->fireChance))
      m_ShotsOwed = static_cast<int16_t>(std::min(10, m_ShotsOwed + 1));
    else
      m_Flags |= CREW_HOLD_FIRE;
  } else if (target) {
    // A new target replaces the shots still owed to the old one, and since no hold is set the
    // gunner may fire as soon as the turret bears.
    m_ShotsOwed = static_cast<int16_t>((g_Shell.rnd ? g_Shell.rnd->rndGetInt(3) : 0) + m_BurstBonus);
    const int identified = g_ObjWorld.flags.identified;
    // The event is logged only for a target not yet identified; setting the flag keeps later
    // searches from logging it again.
    if (!(target->GetFlags() & identified)) {
      postEvent(m_Owner, 16, target->GetID(), -1);
      target->SetFlags(target->GetFlags() | g_ObjWorld.flags.detected | identified);
    }
  }
  // Stored even when null, so a target that no longer passes the tests is given up at the next
  // search.
  m_Target = target;
  if (!target) m_LookMode = 0;
}

void GunnerStationClass::Update() {
  const float dt = m_Owner->frameTime;
  const bool remote = isRemote(m_Owner);
  const bool player = (m_Owner->status & STATUS_PLAYER) != 0;
  if (m_Active && !player && !remote &&
      (m_Owner->damageState > DAMAGE_DISABLED || (m_Owner->status & STATUS_ON_FIRE))) {
    Disable(1, 0);
  }
  // The old firing bit and target are kept from before any change, so SendState can tell at the
  // end whether there is news.
  const int wasFiring = m_Flags & CREW_FIRING;
  BaseObjectClass* oldTarget = m_Target;
  // On the deciding machine the firing flag lasts one frame and must be earned again. A remote
  // copy keeps it until the next message.
  if (!remote) m_Flags &= ~CREW_FIRING;
  // An inactive target is dropped before anything below asks it for its position.
  if (m_Target && !m_Target->IsActive()) {
    m_Target = nullptr;
    m_LookMode = 0;
  }
  bool searched = false;
  m_Flags &= ~CREW_HOLD_FIRE;
  if (m_Active && !(m_Flags & CREW_DEAD) && !remote) {
    // A negative period means not yet set up. A fire time of 0.5 s gives a search every 2 s, the
    // first after a random part of that.
    if (m_FirePeriod < 0.0f) {
      m_FirePeriod = 4.0f * m_Record->fireTime;
      m_BurstBonus = 1;
      m_FireTimer = objRandomFloat(m_FirePeriod);
    }
    m_FireTimer += dt;
    if (m_FirePeriod > 0.0f && m_FireTimer >= m_FirePeriod) {
      m_FireTimer -= m_FirePeriod;
      AircraftFlightState* f = acftFlightState(m_Owner);
      // At 2.5 g or more the search is skipped and its turn is used up; the present target is kept
      // and still followed.
      if (!f || f->loadFactor < 2.5f) {
        Search();
        searched = true;
      } else {
        m_LookMode = 0;
      }
    }
  }
  RigidBodyClass* body = m_Owner->body;
  if (m_Target && body) {
    void* motion = nullptr;
    m_Target->GetInterface(OBJECT_KIND_MOTION, &motion);
    if (motion) {
      PositionClass at;
      static_cast<ObjectMotionClass*>(motion)->GetPosition(&at);
      const VectorClass d(float(at.x - body->position.x), float(at.y - body->position.y), float(at.z - body->position.z));
      // The aim is renewed each frame, not just on searches, so the turret follows the target and
      // the aircraft's own turns.
      bodyAngles(body, d, &m_Aim.pitch, &m_Aim.yaw);
    }
    // SlewTurret must stay first in this condition: it moves the turret, and placed after the
    // other tests it would not run for remote copies or between searches. Firing needs the turret
    // on target in the very frame of a search.
    if (SlewTurret(dt) && !remote && searched && !(m_Flags & CREW_HOLD_FIRE)) m_Flags |= CREW_FIRING;
    m_Flags &= ~CREW_SETTLED;
  } else if (searched || !(m_Flags & CREW_SETTLED)) {
    // With no target the turret goes back to rest. Once there, CREW_SETTLED stops the slewing
    // until a search runs or a target clears the flag.
    m_Aim.pitch = m_Record->defaultPitch;
    m_Aim.yaw = m_Record->defaultYaw;
    if (SlewTurret(dt)) m_Flags |= CREW_SETTLED;
  }
  if (body) {
    // Pitch and yaw of 0 give (0, 1, 0), straight ahead; the vector has unit length before it is
    // turned into world axes.
    const float cp = std::cos(m_Turret.pitch);
    const VectorClass local(cp * std::sin(m_Turret.yaw), cp * std::cos(m_Turret.yaw), std::sin(m_Turret.pitch));
    body->BodyToWorldVector(m_AimDirection, local);
  }
  if (!remote) SendState(wasFiring, oldTarget);
}

void GunnerStationClass::SendState(int wasFiring, BaseObjectClass* oldTarget) {
  NETInterface* net = g_ObjWorld.net;
  BaseObjectClass* o = m_Owner->object;
  if (!net || !o || !(o->GetFlags() & g_ObjWorld.flags.netObject)) return;
  const int firing = m_Flags & CREW_FIRING;
  // Only a change of firing or target is sent, so a one-frame shot makes one message when it
  // starts and another when it ends.
  if (firing == wasFiring && m_Target == oldTarget) return;
  GunnerNetRecord r{};
  r.componentIndex = m_ComponentIndex;
  r.systemIndex = m_SystemIndex;
  // Object ids differ between machines, so the target goes out as its owner and the owner's id for
  // it; -1 stands for no target.
  NetObjectOwner ref = {0, -1};
  if (m_Target) net->netGetObjectOwner(m_Target->GetID(), &ref);
  r.targetOwner = ref.ownerId;
  r.targetId = ref.ownerObjectId;
  if (firing) {
    // Half a turn maps to 32767, so a pitch of a quarter turn is sent as 16384.
    r.pitch = static_cast<int16_t>(std::lround(std::clamp(m_Turret.pitch / kPi, -1.0f, 1.0f) * 32767.0f));
    // A limited turret's yaw is kept around its rest angle and may exceed half a turn; without the
    // wrap the clamp would send a wrong direction.
    r.yaw = static_cast<int16_t>(std::lround(std::clamp(wrapAround(m_Turret.yaw, 0.0f) / kPi, -1.0f, 1.0f) * 32767.0f));
    net->netSendObjectMessage(o->GetID(), 19, 20, &r);
  } else {
    net->netSendObjectMessage(o->GetID(), 20, 16, &r);
  }
}

void GunnerStationClass::SetTarget(const GunnerNetRecord& record) {
  NETInterface* net = g_ObjWorld.net;
  // Target and firing are cleared first, so a record with no target or an unknown one leaves the
  // gunner idle.
  m_Target = nullptr;
  m_Flags &= ~CREW_FIRING;
  if (!net || record.targetId == -1) return;
  const NetObjectOwner ref = {record.targetOwner, record.targetId};
  const int id = net->netGetLocalObjectId(&ref);
  BaseObjectClass* t = g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(id) : nullptr;
  if (t && t->IsActive()) m_Target = t;
}

void GunnerStationClass::ApplyNetState(const GunnerNetRecord& record) {
  // SetTarget clears the firing flag, so it has to come before the flag is set. Firing is set even
  // when the target is not found here.
  SetTarget(record);
  m_Flags |= CREW_FIRING;
  // Turret and aim take the sent angles at once, without slewing, so the shots leave in the
  // sender's direction.
  m_Turret.pitch = m_Aim.pitch = record.pitch * (kPi / 32767.0f);
  m_Turret.yaw = m_Aim.yaw = record.yaw * (kPi / 32767.0f);
}

void GunnerStationClass::Disable(int detach, int send) {
  // Done before the active check, so a gunner already disabled also loses his target and stops
  // firing.
  m_Flags &= ~CREW_FIRING;
  m_Target = nullptr;
  if (!m_Active) return;
  SystemClass::Disable(detach, send);
}

void GunnerStationClass::Kill() {
  if (m_Flags & CREW_DEAD) return;
  // The dead flag also guards against a second call; unlike the pilot's death, no event is posted
  // here.
  m_Flags |= CREW_DEAD | CREW_STILL;
  Disable(1, 0);
}

void GunnerStationClass::UpdateModel() {
  if (m_Flags & CREW_DEAD) return openCanopy(m_Owner, m_Seat->canopyAnimationIndex);
  ModelClass* model = m_Owner->model;
  if (!model || (m_Flags & CREW_SETTLED)) return;
  const int pitchNode = m_Record->pitchNodeId, yawNode = m_Record->yawNodeId;
  // One node for both axes needs a single combined orientation; separate nodes each take their own
  // angle.
  if (pitchNode != -1 && pitchNode == yawNode) {
    const MatrixClass turn = crewTurn(m_Turret);
    model->SetNodeOrientation(pitchNode, &turn);
    return;
  }
  if (yawNode != -1) model->SetNodeHeading(yawNode, m_Turret.yaw);
  if (pitchNode != -1) model->SetNodePitch(pitchNode, m_Turret.pitch);
}

void GunnerStationClass::SetCrewAway(int away) {
  CrewStationClass::SetCrewAway(away);
  // A dead gunner's figure keeps the visibility it had, whether the crew is away or not.
  if (m_Owner->model && m_Record->bodyNodeId != -1 && !(m_Flags & CREW_DEAD))
    m_Owner->model->SetNodeVisible(m_Record->bodyNodeId, away ? 0 : 1);
}

// Only the flags change: the system is not disabled, and target and firing state stay as they are.
void GunnerStationClass::MarkKilled() { m_Flags |= CREW_DEAD | CREW_STILL | CREW_FAR; }
