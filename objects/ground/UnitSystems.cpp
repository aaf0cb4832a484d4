// A unit's systems besides its weapons: engines with their exhaust and sound, radar antennas
// that turn on the model, and a carrier's flight deck, catapults and arresting cables; and the
// factory that makes every run-time system from its record.
#include "UnitSystems.h"

#include <cmath>

#include "CollisionMeshClass.h"
#include "DetectSystem.h"
#include "ObjectStateBlock.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "UnitObject.h"
#include "interfaces/gfx.h"
#include "interfaces/pts.h"

// Builds a unit's run-time systems from their records and runs the engines, antennas, flight decks
// and catapults. The factory picks the class by the record's type; a null record or an unlisted
// type gives null, so a caller has to allow for no system. The running systems read fixed data
// from their record and frame time, body and model from the owner's state block. Engines and
// catapults hand effects to the shared particle interface, and antennas turn model nodes. A
// catapult moves its shuttle in the force step, while its effects and animation only read the
// state and timers kept there.
SystemClass* unitCreateSystem(const SystemDataClass* r, ObjectStateBlock* owner) {
  if (!r) return nullptr;
  switch (r->type) {
    case UNIT_SYSTEM_ENGINE: return new EngineSystemClass(static_cast<const EngineSystemRecord*>(r), owner);
    case UNIT_SYSTEM_GUN: return new GunSystemClass(static_cast<const GunSystemRecord*>(r), owner);
    case UNIT_SYSTEM_MISSILE: return new MissileSystemClass(static_cast<const MissileSystemRecord*>(r), owner);
    case UNIT_SYSTEM_RADAR: return new RadarSystemClass(static_cast<const RadarSystemRecord*>(r), owner);
    case UNIT_SYSTEM_GUNNER: return new GunnerSystemClass(static_cast<const GunnerSystemRecord*>(r), owner);
    case UNIT_SYSTEM_FLIGHT_DECK:
      return new FlightDeckSystemClass(static_cast<const FlightDeckSystemRecord*>(r), owner);
    case UNIT_SYSTEM_CATAPULT: return new CatapultSystemClass(static_cast<const CatapultSystemRecord*>(r), owner);
    case UNIT_SYSTEM_ARRESTER_CABLE:
      return new ArresterCableSystemClass(static_cast<const CableSystemRecord*>(r), owner);
    default: return nullptr;
  }
}

namespace {

// Starts from the world's shared particle settings, so fields not set here keep those values. Size
// is 1 until the caller changes it, as the engine does for its exhaust.
ParticleEffectParams effectAt(const PositionClass& p) {
  ParticleEffectParams e = g_ObjWorld.particle;
  e.position[0] = p.x;
  e.position[1] = p.y;
  e.position[2] = p.z;
  e.size = 1.0f;
  return e;
}

// Takes a point in body metres and returns it in world space at the body's present position and
// attitude, so an effect stays with a moving unit.
PositionClass worldPoint(const ObjectStateBlock* owner, const float body[3]) {
  PositionClass p{0.0, 0.0, 0.0};
  owner->body->BodyToWorldPoint(p, {body[0], body[1], body[2]});
  return p;
}

}  // namespace

// ---- engines ------------------------------------------------------------------------------------------------

EngineSystemClass::EngineSystemClass(const EngineSystemRecord* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Engine(record) {
  m_Fire.Init(owner, &g_GameObjectData.fire, 0);
}

// Fire takes precedence over exhaust: while the engine burns only the fire is updated. Setting the
// handle to -1 forgets the exhaust emitter, so a later exhaust starts with a fresh handle.
void EngineSystemClass::Update() {
  const UnitEngineData& e = m_Engine->own;
  int destroyed = m_Owner->damageState >= DAMAGE_DESTROYED;
  if (m_Fire.burning) {
    m_ExhaustHandle = -1;
    m_Fire.Update(m_Owner->frameTime);
    return;
  }
  if (destroyed || e.exhaustEmitterId == -1 || !g_ObjWorld.pts) {
    m_ExhaustHandle = -1;
    return;
  }
  // The handle belongs to the emitter type it was made for. If the record's id changes, the old
  // handle must be dropped before the update below, or it would be passed along with the wrong id.
  if (e.exhaustEmitterId != m_LastEmitter) m_ExhaustHandle = -1;
  m_LastEmitter = e.exhaustEmitterId;
  ParticleEffectParams p = effectAt(worldPoint(m_Owner, e.exhaustPosition));
  p.size = e.exhaustEmitterSize;
  g_ObjWorld.pts->ptsUpdateEmitter(&m_ExhaustHandle, e.exhaustEmitterId, &p, 0.0f);
}

void EngineSystemClass::UpdateModel() {
  SoundSlotClass& engine = m_Owner->sounds[0];
  if (engine.soundId != -1) engine.state = SOUND_SLOT_PLAY;
}

// ---- radar antennas -------------------------------------------------------------------------------------

RadarSystemClass::RadarSystemClass(const RadarSystemRecord* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Radar(record) {
  // The antenna starts at its rest angles, so the first slew begins from the pose the record gives
  // and not from zero.
  m_Pitch = record->own.antenna.defaultPitch;
  m_Yaw = record->own.antenna.defaultYaw;
}

// Turns the antenna by scanRate turns per second and wraps the yaw to within pi. At a scanRate of
// 0.25 and a dt of 0.1 the step is 0.025 turns, about 0.157 radians. Pitch meanwhile goes back to
// its default, which matters after AimAt has raised the antenna.
void RadarSystemClass::Sweep(float dt) {
  const UnitTurretData& a = m_Radar->own.antenna;
  m_Yaw = mathWrapAnglePi(m_Yaw + m_Radar->own.scanRate * dt * OBJ_TWO_PI);
  if (a.pitchRate != 0.0f) unitSlewLimited(&m_Pitch, a.defaultPitch, a.pitchRate * dt, a.minPitch, a.maxPitch, 0.5f * (a.minPitch + a.maxPitch));
}

void RadarSystemClass::SlewToDefault(float dt) {
  const UnitTurretData& a = m_Radar->own.antenna;
  // A rate of zero marks an axis that does not move, so its angle is left alone. The last argument
  // is the middle of the pitch range: limits of -0.2 and 1.0 give 0.4.
  if (a.pitchRate != 0.0f)
    unitSlewLimited(&m_Pitch, a.defaultPitch, a.pitchRate * dt, a.minPitch, a.maxPitch, 0.5f * (a.minPitch + a.maxPitch));
  if (a.yawRate != 0.0f) unitSlewFree(&m_Yaw, a.defaultYaw, a.yawRate * dt);
}

void RadarSystemClass::AimAt(BaseObjectClass* target, float dt) {
  const UnitTurretData& a = m_Radar->own.antenna;
  VectorClass to = unitOffset(unitPositionOf(target), m_Owner->body->position), body{};
  // Antenna angles are relative to the hull, so the world offset to the target is turned into body
  // axes before pitch and yaw are taken from it.
  m_Owner->body->WorldToBodyVector(body, to);
  float pitch = 0.0f, yaw = 0.0f;
  unitAnglesOfDirection(body, &pitch, &yaw);
  if (a.pitchRate != 0.0f)
    unitSlewLimited(&m_Pitch, pitch, a.pitchRate * dt, a.minPitch, a.maxPitch, 0.5f * (a.minPitch + a.maxPitch));
  if (a.yawRate != 0.0f) {
    // An antenna with yaw stops must stay between minYaw and maxYaw, while a free one may turn
    // through the full circle.
    if (a.yawLimited)
      unitSlewLimited(&m_Yaw, yaw, a.yawRate * dt, a.minYaw, a.maxYaw, a.defaultYaw);
    else
      unitSlewFree(&m_Yaw, yaw, a.yawRate * dt);
  }
}

void RadarSystemClass::UpdateModel() {
  UnitObjectClass* unit = unitOf(m_Owner);
  const float dt = m_Owner->frameTime;
  BaseObjectClass* target = unit->Detect().Target();
  // The radar type decides who steers. Search sweeps regardless of a target, search-and-track
  // sweeps only without one, and a tracking radar returns to rest when it has none.
  switch (m_Radar->own.radarType) {
    case UNIT_RADAR_SEARCH: Sweep(dt); break;
    case UNIT_RADAR_SEARCH_AND_TRACK:
      if (target)
        AimAt(target, dt);
      else
        Sweep(dt);
      break;
    case UNIT_RADAR_TRACK:
      if (target)
        AimAt(target, dt);
      else
        SlewToDefault(dt);
      break;
    case UNIT_RADAR_FIRE_CONTROL:
      // A fire control antenna has no motion of its own here: it copies the main weapon's angles
      // and so points where the turret points.
      m_Pitch = unit->Weapon().pitch;
      m_Yaw = unit->Weapon().yaw;
      break;
    default: break;  // a height finder stands still
  }
  ModelClass* model = m_Owner->model;
  const UnitTurretData& a = m_Radar->own.antenna;
  // This test comes after the steering, so the angles keep advancing for a unit that has no model
  // at the moment.
  if (!model) return;
  // When one node carries both axes it needs a single combined rotation. Two separate calls would
  // each set the same node, and the pitch would replace the yaw.
  if (a.pitchNode >= 0 && a.pitchNode == a.yawNode) {
    MatrixClass m = unitTurretFrame(m_Yaw, m_Pitch);
    model->SetNodeRotation(a.pitchNode, &m);
    return;
  }
  if (a.yawNode >= 0) {
    MatrixClass m = unitTurretFrame(m_Yaw, 0.0f);
    model->SetNodeRotation(a.yawNode, &m);
  }
  if (a.pitchNode >= 0) {
    MatrixClass m = unitTurretFrame(0.0f, m_Pitch);
    model->SetNodeRotation(a.pitchNode, &m);
  }
}

// ---- flight deck ----------------------------------------------------------------------------------------

FlightDeckSystemClass::FlightDeckSystemClass(const FlightDeckSystemRecord* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Deck(record) {
  GFXInterface* gfx = g_ObjWorld.gfx;
  // A deck without a mesh name, or a world without graphics, keeps m_Nodes null, as does a model
  // that fails to load. Users of CollisionNodes must allow for that.
  if (!record->own.collisionMesh[0] || !gfx) return;
  int id = gfx->gfxLoadModel(record->own.collisionMesh, nullptr, 1);
  ModelClass* model = id != -1 ? gfx->gfxGetModel(id) : nullptr;
  if (model) m_Nodes = model->CreateNodeList();
}

FlightDeckSystemClass::~FlightDeckSystemClass() { delete m_Nodes; }

// ---- catapults -----------------------------------------------------------------------------------------

CatapultSystemClass::CatapultSystemClass(const CatapultSystemRecord* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Catapult(record) {
  ResetCatapult(1);
}

void CatapultSystemClass::ResetCatapult(int force) {
  const UnitCatapultData& c = m_Catapult->own;
  int animated = c.readyAnimation >= 0 && c.readyAnimationTime > 0.0f;
  // The old state is tested before it is overwritten below. Without force, only a ready or
  // returning catapult rewinds its animation; the constructor forces it, as the state is idle by
  // then.
  if ((force || state == CATAPULT_READY || state == CATAPULT_RETURNING) && animated && m_Owner && m_Owner->model)
    m_Owner->model->SetAnimationPosition(c.readyAnimation, 0.0f);
  launchTime = readyTimer = waitTimer = 0.0f;
  state = CATAPULT_IDLE;
  request = CATAPULT_REQUEST_NONE;
  shuttle = {c.startPosition[0], c.startPosition[1], c.startPosition[2]};
  m_LaunchEffect = m_CatapultEffect = -1;
}

// Steps the launch cycle: ready, launching, returning, then idle through ResetCatapult. Idle has
// no case, so leaving it takes a change of the public state from outside this step.
void CatapultSystemClass::UpdateForces() {
  const UnitCatapultData& c = m_Catapult->own;
  const float dt = m_Owner->frameTime;
  if (!(dt > 0.0f)) return;
  switch (state) {
    case CATAPULT_READY:
      // An immediate request skips the rest of the ready animation. The launching case goes on
      // counting readyTimer, so the animation time still fills up during the stroke.
      if (request == CATAPULT_REQUEST_NOW) {
        state = CATAPULT_LAUNCHING;
        break;
      }
      if (readyTimer < c.readyAnimationTime) {
        readyTimer += dt;
        if (readyTimer > c.readyAnimationTime) readyTimer = c.readyAnimationTime;
      } else if (request == CATAPULT_REQUEST_WAIT) {
        // The wait starts only once the ready animation is complete. With a 4 second animation,
        // the launch comes a little over 10 seconds after the catapult became ready.
        waitTimer += dt;
        if (waitTimer > 6.0f) state = CATAPULT_LAUNCHING;
      }
      break;
    case CATAPULT_LAUNCHING: {
      if (readyTimer < c.readyAnimationTime) readyTimer = std::fmin(readyTimer + dt, c.readyAnimationTime);
      launchTime += dt;
      // Fraction of the stroke done. With a launchTime of 2 in the record, 0.5 seconds gives 0.25,
      // and a track from 0 to 80 metres puts the shuttle at 20. Capping at 1 stops it exactly at
      // the end position.
      float f = launchTime / c.launchTime;
      if (f >= 1.0f) {
        f = 1.0f;
        state = CATAPULT_RETURNING;
      }
      for (int i = 0; i < 3; ++i) (&shuttle.x)[i] = c.startPosition[i] + (c.endPosition[i] - c.startPosition[i]) * f;
      break;
    }
    case CATAPULT_RETURNING:
      // The ready timer runs backwards, which plays the animation in reverse. The shuttle stays at
      // the end until the timer reaches zero and the reset moves it back.
      readyTimer -= dt;
      if (readyTimer <= 0.0f) ResetCatapult(0);
      break;
    default: break;
  }
}

void CatapultSystemClass::Update() {
  const UnitCatapultData& c = m_Catapult->own;
  PTSInterface* pts = g_ObjWorld.pts;
  if (state == CATAPULT_IDLE || !pts) {
    m_CatapultEffect = m_LaunchEffect = -1;
    return;
  }
  // This effect sits at the end of the track in each state but idle, while the launch effect below
  // follows the shuttle and stops being requested once the catapult returns.
  if (c.catapultEffectId != -1) {
    ParticleEffectParams e = effectAt(worldPoint(m_Owner, c.endPosition));
    pts->ptsCreateEffect(&m_CatapultEffect, c.catapultEffectId, &e, 0.0f);
  }
  if ((state == CATAPULT_READY || state == CATAPULT_LAUNCHING) && c.launchEffectId != -1) {
    float at[3] = {shuttle.x, shuttle.y, shuttle.z};
    ParticleEffectParams e = effectAt(worldPoint(m_Owner, at));
    pts->ptsCreateEffect(&m_LaunchEffect, c.launchEffectId, &e, 0.0f);
  }
}

void CatapultSystemClass::UpdateModel() {
  const UnitCatapultData& c = m_Catapult->own;
  if ((state != CATAPULT_READY && state != CATAPULT_RETURNING) || c.readyAnimation < 0 ||
      c.readyAnimation >= OBJECT_MAX_ANIMATIONS || !(c.readyAnimationTime > 0.0f))
    return;
  // The test above has ruled out a zero animation time, so the division holds. A timer of 1.5 in a
  // 3 second animation gives position 0.5.
  float f = readyTimer / c.readyAnimationTime;
  m_Owner->animationFlags[c.readyAnimation] = 1;
  m_Owner->animationPositions[c.readyAnimation] = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}
