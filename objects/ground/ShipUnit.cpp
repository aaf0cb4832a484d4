// The ship: water movement, sinking, and the carrier services of a flight deck.
#include <cmath>
#include <new>

#include "CollisionMeshClass.h"
#include "ComponentClass.h"
#include "DamageData.h"
#include "DamageEffects.h"
#include "IniFile.h"
#include "LandunitTypeList.h"
#include "MobileUnit.h"
#include "ObjectStateBlock.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "Position2Class.h"
#include "Shell.h"
#include "UnitModule.h"
#include "UnitProfile.h"
#include "interfaces/gfx.h"
#include "interfaces/pts.h"
#include "interfaces/ter.h"
#include "interfaces/wld.h"

namespace {
// GetMaxHeight reports this one value for any ship that has a deck, whatever the deck's own height
// or the ship's z.
constexpr float kDeckProviderHeight = 20.84f;
// Tolerance for the heading and speed comparisons of SinkStep, and the smallest length product the
// hook test will divide by.
constexpr float kEpsilon = 1.1920929e-7f;
}  // namespace

ShipunitClass::ShipunitClass() { m_AIPointer = &m_AI; }

// A height query is answered by the embedded m_Height, not by the ship itself. ShipHeightTable
// passes its own queries back here, so asking either object gives the same answers.
int ShipunitClass::GetInterface(int kind, void** out) {
  if (out && kind == OBJECT_KIND_HEIGHT) {
    *out = static_cast<ObjectHeightProviderClass*>(&m_Height);
    return 1;
  }
  return MobileUnitClass::GetInterface(kind, out);
}

// Seats a new ship on the water at its x and y, turned to the record's heading. Without a terrain
// interface z stays as it was, and without a world interface the orientation does.
void ShipunitClass::PlaceUnit(const LandunitCreationRecord* r) {
  PositionClass& p = m_Body.position;
  if (TERInterface* ter = g_ObjWorld.ter) p.z = ter->terGetWaterHeight(p.x, p.y);
  if (WLDInterface* wld = g_ObjWorld.wld) {
    MatrixClass surface = MatrixClass::Identity();
    Position2Class at{p.x, p.y};
    wld->wldGetGroundOrientation(&at, r->heading, &surface);
    m_Body.SetOrientation(surface);
  }
}

// Visits every system of every component in index order and cannot stop early. Callers that want
// the first match therefore test their own result before taking another.
template <class T>
void ShipunitClass::ForEachSystem(T each) {
  for (int i = 0; i < GetComponentCount(); ++i) {
    ComponentClass* c = GetComponent(i);
    for (int k = 0; k < c->GetSystemCount(); ++k) each(c->GetSystem(k));
  }
}

// The ship's own fields are cleared before the base class runs, so an early return for a missing
// type still leaves m_Deck null and the sinking state reset.
void ShipunitClass::DoInitialize(const void* record) {
  m_Sinking = 0;
  m_DestroyedEffect = -1;
  m_SinkTimeLeft = 0.0f;
  m_Deck = nullptr;
  MobileUnitClass::DoInitialize(record);
  if (!m_Type) return;
  m_UnitLink.flags |= UNIT_HALTED_OTHER;
  // Ships without this flag keep m_Deck null, which makes the height table report no deck and
  // HandleShipCommand refuse the deck orders.
  if (!(m_Type->systemFlags & LANDUNIT_HAS_FLIGHT_DECK)) return;
  ForEachSystem([this](SystemClass* s) {
    if (!m_Deck) m_Deck = dynamic_cast<FlightDeckSystemClass*>(s);
  });
  if (m_Deck && g_ObjWorld.wld) g_ObjWorld.wld->wldAddHeightProvider(this);
}

// m_Deck also records that the height provider was registered, so it is tested before it is
// cleared. A second call then finds it null and removes nothing.
void ShipunitClass::ReleaseResources() {
  if (m_Deck && g_ObjWorld.wld) g_ObjWorld.wld->wldRemoveHeightProvider(this);
  m_Deck = nullptr;
  MobileUnitClass::ReleaseResources();
}

// Starts the sinking once; SinkStep then carries it out from Update. Ships with a flight deck are
// left untouched here, and on a ship already sinking only the two state lines at the end run
// again.
void ShipunitClass::Destroy() {
  if (!m_Type || (m_Type->systemFlags & LANDUNIT_HAS_FLIGHT_DECK)) return;
  if (!m_Sinking) {
    // The fire status holds only while the components and the explosion are dealt with; the end of
    // the method clears it again.
    m_State.status |= STATUS_ON_FIRE;
    // The main component goes last, after its effect size has been read for the explosion. Without
    // a main component the size stays 1.
    for (int i = 0; i < GetComponentCount(); ++i) {
      ComponentClass* c = GetComponent(i);
      if (c != m_MainComponent && c->IsActive()) c->Destroy(1, 0);
    }
    float size = 1.0f;
    if (m_MainComponent) {
      size = m_MainComponent->GetEffectSize();
      if (m_MainComponent->IsActive()) m_MainComponent->Destroy(1, 0);
    }
    g_DamageEffects.StartExplosion(&m_State, size);
    // The created effect's handle is kept in m_DestroyedEffect, through which FeedDestroyedEffect
    // moves it each frame.
    if (m_Type->destroyedEffectId != -1 && g_ObjWorld.pts) {
      ParticleEffectParams e = g_ObjWorld.particle;
      e.position[0] = m_Body.position.x;
      e.position[1] = m_Body.position.y;
      e.position[2] = m_Body.position.z;
      e.size = 1.0f;
      g_ObjWorld.pts->ptsCreateEffect(&m_DestroyedEffect, m_Type->destroyedEffectId, &e, 0.0f);
    }
    m_Sinking = 1;
    // SinkTime and its variation of 0 or less: the ship is gone at once, with no rate of 1/0.
    float t = objRandomFloat(m_Type->sinkTimeVariation > 0.0f ? m_Type->sinkTimeVariation : 0.0f) + m_Type->sinkTime;
    m_SinkTimeLeft = t;
    // The rate is chosen so that the hull sinks by its full height as the timer runs out: 20 high
    // with t = 40 gives 0.5 per second.
    float height = m_Extents.maximum.z - m_Extents.minimum.z;
    m_Movement.sinkRate = t > 0.0f ? height / t : 0.0f;
    // Subtracting half of pi lets the ship heel to either side: a draw of 0 gives about -0.079
    // radians per second, a draw of pi about +0.079.
    m_Movement.rollRate = (objRandomFloat(3.1415927f) - 1.5707964f) * 0.05f;
    m_Movement.sinkDepth = m_Movement.rollAngle = 0.0f;
    if (m_Type->destroyedModelId != -1 && g_ObjWorld.gfx) {
      if (m_State.model) g_ObjWorld.gfx->gfxReleaseModelInstance(&m_State.model);
      m_State.model = g_ObjWorld.gfx->gfxCreateModelInstance(m_Type->destroyedModelId);
    }
  }
  m_State.status &= ~(STATUS_ON_FIRE | STATUS_KILLED);
  m_State.damageState = DAMAGE_DESTROYED;
}

// Moves a sinking ship for one frame: it coasts and turns on the surface, then is lowered by the
// depth reached so far and rolled by the angle reached so far.
void ShipunitClass::SinkStep(float dt) {
  const UnitMovementDataClass& d = m_Type->movement;
  UnitMovementState& mv = m_Movement;
  float heading = Heading();
  float h = heading;
  float step = d.turnRate * dt;
  float diff = mathWrapAnglePi(mv.desiredHeading - h);
  // The turn is limited to one step but never overshoots. With a step of 0.05, a difference of 0.2
  // turns the ship by 0.05, while a difference of 0.03 is taken whole.
  if (std::fabs(diff) > kEpsilon) h += std::fabs(diff) <= step ? diff : (diff > 0.0f ? step : -step);
  float speed = Speed();
  // Capping the wanted speed at the present one means a sinking ship can slow down but never speed
  // up.
  float desired = mv.desiredSpeed < speed ? mv.desiredSpeed : speed;
  if (desired < speed - kEpsilon) {
    speed -= d.maxDeceleration * dt;
    if (speed < desired) speed = desired;
  }
  PositionClass& p = m_Body.position;
  // Heading 0 points along +y, hence the sine for x and the cosine for y.
  p.x += std::sin(h) * speed * dt;
  p.y += std::cos(h) * speed * dt;
  Position2Class flat{p.x, p.y};
  if (WLDInterface* wld = g_ObjWorld.wld) wld->wldClampToBounds2D(&flat);
  p.x = flat.x;
  p.y = flat.y;
  // Depth is a running total and z is rebuilt from the surface each frame, so changes in the water
  // height under the ship still show while it goes down.
  mv.sinkDepth += mv.sinkRate * dt;
  p.z = SurfaceHeight(p.x, p.y, 1) - mv.sinkDepth;
  Orient(h, speed, g_MobileSettings.roughness, 1);
  mv.rollAngle += mv.rollRate * dt;
  // Heeling over about the forward axis as it goes under.
  MatrixClass m = m_Body.orientation;
  // Rotates the right and up rows about the forward row, which is left alone. Both new rows are
  // worked out from the old ones before either is stored; at 90 degrees right becomes the old -up
  // and up the old right.
  float c = std::cos(mv.rollAngle), s = std::sin(mv.rollAngle);
  VectorClass right = m.row[0] * c - m.row[2] * s;
  VectorClass up = m.row[0] * s + m.row[2] * c;
  m.row[0] = right;
  m.row[2] = up;
  m_Body.SetOrientation(m);
  UpdateDerivedState();
  if (WLDInterface* wld = g_ObjWorld.wld) wld->wldUpdateObjectCell(this, &m_Body.position, &m_WorldCell);
}

// Adds the sink depth back to z, so the effect stays at the water surface while the hull drops
// away beneath it.
void ShipunitClass::FeedDestroyedEffect() {
  if (m_DestroyedEffect == -1 || !g_ObjWorld.pts || m_Type->destroyedEffectId == -1) return;
  ParticleEffectParams e = g_ObjWorld.particle;
  e.position[0] = m_Body.position.x;
  e.position[1] = m_Body.position.y;
  e.position[2] = m_Body.position.z + m_Movement.sinkDepth;
  e.velocity[0] = m_Body.velocity.x;
  e.velocity[1] = m_Body.velocity.y;
  e.velocity[2] = m_Body.velocity.z;
  e.size = 1.0f;
  g_ObjWorld.pts->ptsUpdateEmitter(&m_DestroyedEffect, m_Type->destroyedEffectId, &e, 0.0f);
}

// Runs detection, control, weapon and components before any movement. The negated dt test turns
// away a NaN as well as zero and negative steps.
void ShipunitClass::Update(float dt) {
  if (!m_State.model || !(dt > 0.0f) || !m_Type) return;
  m_State.frameTime = dt;
  if (g_UnitProfile.on) ++g_UnitProfile.steps;
  m_Detect.Update();
  UpdateController();
  m_Weapon.Update();
  UpdateComponents();
  // Sinking is tested before the remote case, so a remote copy also works out its own sinking
  // motion here.
  if (m_Sinking) {
    SinkStep(dt);
    FeedDestroyedEffect();
    m_State.damageState = DAMAGE_DESTROYED;
    m_SinkTimeLeft -= dt;
    // While a network is present a remote copy does not remove itself; it stays destroyed even
    // after its timer has run out.
    if (m_SinkTimeLeft <= 0.0f && (!IsRemoteUnit() || !g_ObjWorld.net)) m_State.damageState = DAMAGE_REMOVED;
  } else if (IsRemoteUnit()) {
    if (WLDInterface* wld = g_ObjWorld.wld) wld->wldUpdateObjectCell(this, &m_Body.position, &m_WorldCell);
  } else if (MoveStep(dt, 1)) {
    if (WLDInterface* wld = g_ObjWorld.wld) wld->wldUpdateObjectCell(this, &m_Body.position, &m_WorldCell);
  }
  m_AI.ResetWeaponFlags();
  UpdateDamageState();
}

// The wreck is left just once, because clearing m_Active closes this branch to later calls.
int ShipunitClass::IsFinished() {
  if (m_Active && m_State.damageState > DAMAGE_DESTROYED) {
    if (m_Type) LeaveWreck();
    m_Active = 0;
  }
  return GameObjectClass::IsFinished();
}

// ---- height provider ------------------------------------------------------------------------------

int ShipHeightTable::GetInterface(int kind, void** out) { return m_Owner->GetInterface(kind, out); }

// Tests the point in the ship's own axes, first against the deck rectangle, whose edges count as
// outside, then against the collision mesh. Without a mesh the rectangle alone decides.
int ShipHeightTable::IsPointWithin(double x, double y) {
  FlightDeckSystemClass* deck = m_Owner->m_Deck;
  if (!deck) return 0;
  VectorClass local{};
  m_Owner->m_Body.WorldToBodyPoint(local, {x, y, m_Owner->m_Body.position.z});
  const UnitFlightDeckData& d = deck->Data();
  if (!(std::fabs(local.x) < d.halfWidth && std::fabs(local.y) < d.halfLength)) return 0;
  CollisionMeshClass* mesh = deck->CollisionNodes();
  if (!mesh) return 1;
  // A vertical line in ship axes, from twice the deck height down to 0, so it crosses the deck
  // level at its middle. A gap in the mesh there means the point is not over the deck.
  VectorClass top{local.x, local.y, 2.0f * d.height}, bottom{local.x, local.y, 0.0f};
  return mesh->HitsSegment(&top, &bottom) ? 1 : 0;
}

// Ignores the point and the hull's tilt: each answer is the ship's z plus the deck height. Whether
// a point is over the deck at all is for IsPointWithin to tell.
float ShipHeightTable::GetHeightAt(double, double) {
  FlightDeckSystemClass* deck = m_Owner->m_Deck;
  return deck ? static_cast<float>(m_Owner->m_Body.position.z) + deck->Data().height : 0.0f;
}

// Without a deck the caller's vector is left unchanged.
void ShipHeightTable::GetNormal(VectorClass* out) {
  if (out && m_Owner->m_Deck) *out = m_Owner->m_Body.orientation.row[2];
}

float ShipHeightTable::GetMaxHeight() { return m_Owner->m_Deck ? kDeckProviderHeight : 0.0f; }

// ---- carrier orders -------------------------------------------------------------------------------

CatapultSystemClass* ShipunitClass::CatapultById(int id) {
  CatapultSystemClass* found = nullptr;
  ForEachSystem([&](SystemClass* s) {
    auto* c = dynamic_cast<CatapultSystemClass*>(s);
    if (c && !found && c->Data().catapultId == id) found = c;
  });
  return found;
}

void ShipunitClass::NavalReset(CatapultSystemClass* c) {
  c->ResetCatapult(1);
  c->reserved = 0;
}

// The data argument is an address whose type depends on the code: an int, a float, a record or
// three doubles. A result of 0 means the order was not met, except for the state query, which
// returns the catapult's state itself.
int ShipunitClass::HandleShipCommand(int code, int argument, intptr_t data) {
  // Answered before the deck check, so it works on a ship with no deck. The count is written even
  // when it is 0.
  if (code == SHIP_CMD_FREE_CATAPULTS) {
    if (!data) return 0;
    int n = 0;
    ForEachSystem([&](SystemClass* s) {
      auto* c = dynamic_cast<CatapultSystemClass*>(s);
      if (c && c->state == CATAPULT_IDLE && !c->reserved) ++n;
    });
    *reinterpret_cast<int*>(data) = n;
    return n > 0;
  }
  if (code < SHIP_CMD_RESERVE_CATAPULT || code > SHIP_CMD_LANDING_AIM_POINT)
    return UnitObjectClass::HandleCommand(code, argument, data);
  if (!m_Deck || !data) return 0;
  const UnitFlightDeckData& deck = m_Deck->Data();
  switch (code) {
    case SHIP_CMD_RESERVE_CATAPULT: {
      CatapultSystemClass* free = nullptr;
      ForEachSystem([&](SystemClass* s) {
        auto* c = dynamic_cast<CatapultSystemClass*>(s);
        if (c && !free && c->state == CATAPULT_IDLE && !c->reserved) free = c;
      });
      if (!free) return 0;
      // The catapult stays idle but is now passed over by both the free count and the next
      // reservation, until it is released or the deck-busy order resets it.
      free->reserved = 1;
      *reinterpret_cast<int*>(data) = free->Data().catapultId;
      return 1;
    }
    case SHIP_CMD_RELEASE_CATAPULT: {
      CatapultSystemClass* c = CatapultById(*reinterpret_cast<int*>(data));
      if (!c) return 0;
      c->reserved = 0;
      return 1;
    }
    case SHIP_CMD_READY_CATAPULT: {
      auto* r = reinterpret_cast<ShipCatapultRecord*>(data);
      CatapultSystemClass* c = CatapultById(r->catapultId);
      if (!c) return 0;
      // Only the first ready order puts the shuttle back at its start and clears the timers;
      // repeating the order does not disturb a catapult that is already ready.
      if (c->state != CATAPULT_READY) {
        c->state = CATAPULT_READY;
        c->launchTime = c->waitTimer = 0.0f;
        const float* s = c->Data().startPosition;
        c->shuttle = {s[0], s[1], s[2]};
      }
      // A request can only be raised: 1 after 2 leaves it at 2.
      if (r->request > c->request) c->request = r->request;
      return 1;
    }
    case SHIP_CMD_CATAPULT_SHUTTLE:
    case SHIP_CMD_CATAPULT_PUSH: {
      auto* r = reinterpret_cast<ShipCatapultRecord*>(data);
      CatapultSystemClass* c = CatapultById(r->catapultId);
      if (!c) return 0;
      r->launchHeading = c->Data().launchHeading + Heading();
      if (code == SHIP_CMD_CATAPULT_SHUTTLE) {
        PositionClass at{};
        m_Body.BodyToWorldPoint(at, c->shuttle);
        r->shuttle[0] = at.x, r->shuttle[1] = at.y, r->shuttle[2] = at.z;
      } else {
        // Outside the launching state the push is zero. The acceleration is rotated into world
        // axes as a vector, so the ship's position is not added as it is for the shuttle point.
        VectorClass a{0.0f, 0.0f, 0.0f};
        if (c->state == CATAPULT_LAUNCHING) {
          const float* l = c->Data().launchAcceleration;
          m_Body.BodyToWorldVector(a, {l[0], l[1], l[2]});
        }
        r->acceleration[0] = a.x, r->acceleration[1] = a.y, r->acceleration[2] = a.z;
      }
      return 1;
    }
    case SHIP_CMD_CATAPULT_STATE: {
      CatapultSystemClass* c = CatapultById(*reinterpret_cast<int*>(data));
      return c ? c->state : 0;
    }
    case SHIP_CMD_CATCH_HOOK: {
      auto* r = reinterpret_cast<ShipCableRecord*>(data);
      // The hook must be lower than 0.2 above the deck level, measured in world z from the ship's
      // position.
      if (!(r->hook[2] < m_Body.position.z + deck.height + 0.2)) return 0;
      VectorClass hook{};
      m_Body.WorldToBodyPoint(hook, {r->hook[0], r->hook[1], r->hook[2]});
      int caught = 0;
      ForEachSystem([&](SystemClass* s) {
        auto* cable = dynamic_cast<ArresterCableSystemClass*>(s);
        if (!cable || caught) return;
        const float* a = cable->Data().startPosition;
        const float* b = cable->Data().endPosition;
        VectorClass pa{a[0] - hook.x, a[1] - hook.y, a[2] - hook.z};
        VectorClass pb{b[0] - hook.x, b[1] - hook.y, b[2] - hook.z};
        // Divided by the lengths, the dot product is the cosine of the angle at which the hook
        // sees the two cable ends; below -0.2 is wider than about 101 degrees. With ends at x =
        // -10 and 10, a hook 5 away gives -75/125 = -0.6 and is caught, one 9 away gives -19/181 =
        // -0.10 and is not.
        float dot = pa.Dot(pb), la = pa.Length(), lb = pb.Length();
        if (dot < 0.0f && la * lb > kEpsilon && dot / (la * lb) < -0.2f) {
          r->cableId = cable->Data().cableId;
          caught = 1;
        }
      });
      // A low hook that no cable holds is no catch: the cable id stays as it was.
      return caught;
    }
    // Once the busy count is 0 or less, every catapult is reset, and any reservation still held
    // goes with it.
    case SHIP_CMD_DECK_BUSY:
      m_AI.ChangeDeckBusy(*reinterpret_cast<int*>(data));
      if (m_AI.DeckBusy() <= 0)
        ForEachSystem([this](SystemClass* s) {
          if (auto* c = dynamic_cast<CatapultSystemClass*>(s)) NavalReset(c);
        });
      return 1;
    case SHIP_CMD_LAND_HEADING:
      *reinterpret_cast<float*>(data) = deck.landDeckAngle + m_AI.IntoWindHeading();
      return 1;
    case SHIP_CMD_LAUNCH_HEADING:
      *reinterpret_cast<float*>(data) = deck.launchDeckAngle + m_AI.IntoWindHeading();
      return 1;
    // Writes three doubles, so data must point to room for all of them. The aim point is put at
    // deck height in ship axes before it is turned into a world position.
    case SHIP_CMD_LANDING_AIM_POINT: {
      PositionClass at{};
      m_Body.BodyToWorldPoint(at, {deck.landingAimPoint[0], deck.landingAimPoint[1], deck.height});
      auto* out = reinterpret_cast<double*>(data);
      out[0] = at.x, out[1] = at.y, out[2] = at.z;
      return 1;
    }
    default:
      return 0;
  }
}
