// The HUD's weapon aiming: the lead-computing gun line, the impact point with its fall line for
// guns, bombs and rockets (also the aircraft's bombing cue), the target boxes and the steering
// circles with their aspect caret.
#include <cmath>

#include "Ballistics.h"
#include "HudSymbols.h"
#include "IniFile.h"
#include "ObjectWorld.h"
#include "interfaces/aircraft.h"
#include "interfaces/avn.h"
#include "interfaces/env.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"
#include "interfaces/weapons.h"

namespace {

// Finds where the current weapon would strike and draws the cues that lead the pilot's aim there.
// Both sights share g_Hud.impactDirection: Compute stores the world direction, and drawFallLine
// projects it, so the direction must be set before the line is drawn. Target boxes and steering
// circles choose what to show by the guidance kind of the selected store. Everything relies on the
// frame state that HudClass::Draw fills before it walks the symbols, including the non-null
// motion, info and orders interfaces.
constexpr float kToDegrees = 57.29578f;
constexpr int kRadarTrack = 3;  // single-target track
// A sight whose gunsight names an absurd range still ends its round's flight.
constexpr int kMaxBulletSteps = 1000;
constexpr int kOrdersHasMissionTarget = 63, kOrdersMissionTarget = 62;


VectorClass ownVelocity() {
  VectorClass v{0.0f, 0.0f, 0.0f};
  g_Hud.motion->GetVelocity(&v);
  return v;
}

// The pipper above the impact point: the fall line from the pipper down to the point, and on
// beyond it for half a screen.
void drawFallLine(int texture, const float* p, float width) {
  float q[2];
  hudProjectBody(hudToBody(g_Hud.impactDirection), q);
  // Screen y grows downwards, so a smaller value means the pipper is above the point. Otherwise no
  // line is drawn at all.
  if (!(p[1] < q[1])) return;
  // The texture is split at the impact point: its rows 0 to 0.5 run from the pipper to the point
  // and 0.5 to 1 along the extension, so the two bands join without a break.
  hudDrawBand(texture, q, p, width, 0.5f, 0.0f);
  HudPoint2 u{p[0] - q[0], p[1] - q[1]};
  u.Normalize();
  float half = g_Hud.screenHeight * 0.5f;
  float e[2] = {q[0] - u.x * half, q[1] - u.y * half};
  hudDrawBand(texture, e, q, width, 1.0f, 0.5f);
}

// Returns 0 and leaves out untouched for an id of -1 or an object without a signature interface.
int signaturePosition(int id, PositionClass* out) {
  void* sig = nullptr;
  if (id == -1 || !g_Avn.obj || !g_Avn.obj->objGetObjectInterface(id, OBJECT_KIND_SIGNATURE, &sig) || !sig) return 0;
  static_cast<ObjectSignatureClass*>(sig)->GetCenter(out);
  return 1;
}

}  // namespace

// Steps one round through gravity and drag until it falls to height zt or its flight time ends.
// The result holds the horizontal travel and, in z, the height still left: 0 after a hit, above 0
// when time ran out. Starting at or below zt, it returns the unmoved start.
VectorClass hudGunImpactOffset(float z0, float zt, VectorClass v, const GunTypeRecord* gun, float maxRange) {
  VectorClass p{0.0f, 0.0f, z0 - zt};
  if (!(z0 - zt > 0.0f) || !gun || !(gun->muzzleSpeed > 0.0f)) return p;
  float flightTime = maxRange / gun->muzzleSpeed;
  // A twentieth of the flight time, kept within 0.02 to 0.1 s: 1500 m at 1000 m/s takes 1.5 s,
  // giving steps of 0.075 s and 20 of them.
  float dt = flightTime * 0.05f;
  dt = dt <= 0.02f ? 0.02f : dt >= 0.1f ? 0.1f : dt;
  ENVInterface* env = g_Avn.env;
  float rho = env ? env->envGetCurrentAirDensity() : 0.0f;
  float a = env ? env->envGetCurrentSpeedOfSound() : 0.0f;
  float c = balRoundDragFactor(rho, a, gun) * dt;
  float gdt = g_Avn.gravity * dt;
  double steps = std::ceil(double(flightTime) / dt);
  int n = steps < kMaxBulletSteps ? int(steps) : kMaxBulletSteps;
  GunroundTypeListClass* table = g_Hud.bulletTypes;
  for (int i = 0; i < n; ++i) {
    float m2 = a > 0.0f ? v.Dot(v) / (a * a) : 0.0f;
    float k = table ? table->GetDragValue(m2) * c : 0.0f;
    // The drag term is added, so the sign that slows the round has to come from the table value
    // and the drag factor. Velocity is updated before position; the correction after the loop
    // relies on v being the velocity of the last step.
    v = v + v * k;
    v.z -= gdt;
    p = p + v * dt;
    if (p.z <= 0.0f) break;
  }
  if (p.z <= 0.0f) {
    // Back along the last step to the target's height.
    float s = p.z / (v.z * dt);
    // s is the overshot part of the last step: 5 m too low after a drop of 20 m gives 0.25, so a
    // quarter of the step is taken back. The round was above the height before that step, so v.z
    // is not zero here.
    p.x -= v.x * dt * s;
    p.y -= v.y * dt * s;
    p.z = 0.0f;
  }
  return p;
}

// ---- the lead-computing gun line ---------------------------------------------------------------

HudLcosClass::HudLcosClass(IniFileClass* ini, const char* section) : HudImageSymbolClass(ini, section) {
  m_ShowAnyWeapon = ini->GetBool(section, "ShowAnyWeapon", 0);
  m_FallLine = hudLoadTexture(ini, section, "FallLineImage");
}

HudLcosClass::~HudLcosClass() { hudReleaseTexture(&m_FallLine); }

void HudLcosClass::Compute(int draw) {
  HudStateClass& h = g_Hud;
  if (!m_ShowAnyWeapon && h.weaponClass != HUD_WEAPON_GUN) return;
  // Set even when nothing is drawn, while the direction is computed just for drawing. impactValid
  // is not touched here.
  h.solutionActive = 1;
  const GunsightDataClass* sight = h.gunsight;
  if (!draw || m_FallLine == -1 || !sight) return;
  const VectorClass& forward = h.orientation.row[1];
  float range = sight->defaultLeadRange;
  VectorClass relative{0.0f, 0.0f, 0.0f};
  float closure = 0.0f;
  // Only a single-target track supplies a measured range, held within the gunsight's limits;
  // otherwise the default lead range stays and the target's motion counts as zero. The lock test
  // guarantees targetMotion.
  if (h.avionics && h.avionics->avnGetRadarMode() == kRadarTrack && h.lockedTargetId != -1) {
    range = h.avionics->avnGetTargetRange();
    if (range <= sight->minLeadRange) range = sight->minLeadRange;
    if (range >= sight->maxLeadRange) range = sight->maxLeadRange;
    VectorClass target{0.0f, 0.0f, 0.0f};
    h.targetMotion->GetVelocity(&target);
    relative = target - ownVelocity();
    closure = h.avionics->avnGetClosureRate();
  }
  // The sight assumes rounds of 1000 m/s.
  float t = range * 0.001f;
  VectorClass p = forward * range;
  // Gravity drop over the assumed flight time: at 600 m t is 0.6 s, about 1.8 m with a gravity of
  // 9.81.
  p.z -= 0.5f * g_Avn.gravity * t * t;
  // The line lags the turn of the flight path: the body acceleration across the nose.
  auto* dynamics = avnInterfaceOf<ObjectDynamicsClass>(h.aircraft, OBJECT_KIND_DYNAMICS);
  if (dynamics) {
    VectorClass acceleration{0.0f, 0.0f, 0.0f};
    dynamics->GetBodyAcceleration(&acceleration);
    VectorClass turn = h.orientation.row[0] * acceleration.x + h.orientation.row[2] * acceleration.z;
    float speed = h.info->GetSpeed();
    // Acceleration across the path divided by speed is a turn rate: 30 m/s² at 150 m/s gives 0.2
    // rad/s. Over 0.6 s at 600 m the line then lags about 71 m. The test avoids dividing by a
    // speed near zero.
    if (speed > 1.0f) turn = turn * (1.0f / speed);
    p = p - turn * (t * 0.99f * range);
  }
  // The easy setting also leads the target's own motion.
  if (h.avionicsOption == 0) {
    float tc = t < 0.5f ? t : 0.5f;
    float c = -tc * closure;
    // Shortens the lead time until c equals half the range: at 300 m with tc 0.3 and a closure of
    // -600, c is 180, so tc drops to 0.25.
    if (c > range * 0.5f) tc = tc * (range * 0.5f) / c;
    p = p - relative * tc;
  }
  p.Normalize();
  h.impactDirection = p;
  float pipper[2];
  PixelPosition(pipper);
  drawFallLine(m_FallLine, pipper, m_Width);
}

// ---- the impact point ---------------------------------------------------------------------------

HudCcipClass::HudCcipClass(IniFileClass* ini, const char* section) : HudImageSymbolClass(ini, section) {
  m_LaserRanging = ini->GetBool(section, "LaserRanging", 0);
  m_FallLine = hudLoadTexture(ini, section, "FallLineImage");
  m_FallFromFlightPath = ini->GetBool(section, "FallFromFlightPath", 0);
  m_ShowAnyWeapon = ini->GetBool(section, "ShowAnyWeapon", 0);
  // Tells HudClass::HasCcipSymbol that the loaded data has this symbol.
  g_Hud.ccipPresent = 1;
}

HudCcipClass::~HudCcipClass() { hudReleaseTexture(&m_FallLine); }

// Takes the height of the ordered target with laser ranging, then that of a locked one, each only
// if flagged as ground. Failing both, it is the ground below the aircraft: altitude 1500 less
// height 400 gives 1100.
float HudCcipClass::ImpactElevation() const {
  const HudStateClass& h = g_Hud;
  const int ground = g_ObjWorld.flags.ground;
  if (m_LaserRanging) {
    int id = h.orders->GetTargetID();
    BaseObjectClass* target = id != -1 ? avnObjectById(id) : nullptr;
    auto* sig = avnInterfaceOf<ObjectSignatureClass>(target, OBJECT_KIND_SIGNATURE);
    if (target && (target->GetFlags() & ground) && sig) {
      PositionClass p{};
      sig->GetCenter(&p);
      return float(p.z);
    }
  }
  if (h.lockedTargetId != -1 && (h.lockedTarget->GetFlags() & ground)) return float(h.targetPosition.z);
  return float(h.position.z) - h.info->GetValue(HUD_VALUE_HEIGHT);
}

// At or below the target's height there is no way down to it: no impact point.
void HudCcipClass::SetImpact(const VectorClass& offset) {
  HudStateClass& h = g_Hud;
  if (!(offset.Length() > 1.1920929e-7f)) {
    // Needed although Draw clears the flag each frame, because Compute may already have set it for
    // ShowAnyWeapon.
    h.impactValid = 0;
    return;
  }
  VectorClass d = offset;
  d.Normalize();
  h.impactDirection = d;
  h.impactValid = 1;
}

void HudCcipClass::Compute(int draw) {
  HudStateClass& h = g_Hud;
  // A starting answer along the gun line, which the computations below replace when they reach
  // SetImpact. It remains for stores with another guidance kind.
  if (m_ShowAnyWeapon) {
    h.solutionActive = 1;
    h.impactValid = 1;
    h.impactDirection = hudBoresightLine(h.gunBoresight);
  }
  if (h.weaponClass == HUD_WEAPON_GUN)
    ComputeGun();
  else if (h.guidanceKind == -1 || h.guidanceKind == 0)
    ComputeStore(draw);
}

void HudCcipClass::ComputeGun() {
  HudStateClass& h = g_Hud;
  // A gun whose rounds leave at no speed has no cue.
  if (!h.gunsight || !h.gun || !(h.gun->muzzleSpeed > 0.0f)) return;
  float z0 = float(h.position.z);
  h.solutionActive = 1;
  float zt = ImpactElevation();
  float maxRange = h.gunsight->maxLeadRange > 500.0f ? h.gunsight->maxLeadRange : 500.0f;
  // The round leaves with the aircraft's velocity plus the muzzle speed along the gun line.
  VectorClass v = ownVelocity() + hudBoresightLine(h.gunBoresight) * h.gun->muzzleSpeed;
  VectorClass o = hudGunImpactOffset(z0, zt, v, h.gun, maxRange);
  // Turns the remaining height into an offset from the aircraft: from 1500 to 1100 a hit gives z
  // -400, and a round stopped 100 m short gives -300. Starting below the target the terms cancel,
  // and SetImpact rejects the zero offset.
  SetImpact({o.x, o.y, o.z + zt - z0});
}

void HudCcipClass::ComputeStore(int draw) {
  HudStateClass& h = g_Hud;
  void* item = nullptr;
  auto* store = h.info->GetObjectValue(ACFT_ITEM_SELECTED_STORE, &item) ? static_cast<BaseObjectClass*>(item) : nullptr;
  auto* storeInfo = avnInterfaceOf<ObjectInfoClass>(store, OBJECT_KIND_INFO);
  void* record = nullptr;
  if (storeInfo) storeInfo->GetTypeRecord(&record);
  auto* type = static_cast<const WeaponTypeRecord*>(record);
  // Without a selected store or its type record the method ends before claiming a solution.
  if (!type) return;
  float z0 = float(h.position.z);
  h.solutionActive = 1;
  float zt = ImpactElevation();
  VectorClass v = ownVelocity();
  float o[2] = {0.0f, 0.0f};
  // Missiles are computed as powered flight along the rocket line, other stores as bombs falling
  // with the aircraft's own velocity.
  if (type->storeKind == STORE_MISSILE) {
    VectorClass line = hudBoresightLine(h.rocketBoresight);
    balPoweredImpactOffset(o, z0, zt, &v, type, &line);
  } else {
    balBombImpactOffset(o, z0, zt, &v, type);
  }
  SetImpact({o[0], o[1], zt - z0});
  if (!draw || m_FallLine == -1 || !h.impactValid) return;
  float pipper[2];
  if (m_FallFromFlightPath) {
    hudProjectBody(hudFlightPathDirection(), pipper);
  } else {
    PixelPosition(pipper);
  }
  drawFallLine(m_FallLine, pipper, m_Width);
}

// ---- target boxes ----------------------------------------------------------------------------------

int HudDesignatorClass::MissionTarget(PositionClass* out) const {
  ObjectOrdersClass* orders = g_Hud.orders;
  MSNInterface* msn = g_Avn.msn;
  // The first message asks whether a mission target exists, the second fetches the reference by
  // which the mission interface finds its position.
  if (!msn || !orders->SendMessage(kOrdersHasMissionTarget, -1, 0)) return 0;
  int reference = orders->SendMessage(kOrdersMissionTarget, -1, 0);
  return msn->msnGetTargetPosition(reference, out);
}

void HudDesignatorClass::Draw() {
  const HudStateClass& h = g_Hud;
  PositionClass p{};
  switch (m_Type) {
    case HUD_TD_RADAR:
      if (h.lockedTargetId != -1) DrawAtWorldPosition(h.targetPosition);
      break;
    case HUD_TD_HEAT:
      // When the seeker has no target with a position, the box rests at its own place on the HUD.
      if (h.guidanceKind != 10) break;
      if (signaturePosition(h.info->GetState(HUD_STATE_HEAT_TARGET), &p))
        DrawAtWorldPosition(p);
      else
        HudImageSymbolClass::Draw();
      break;
    case HUD_TD_LASER: {
      if (h.guidanceKind != 4) break;
      int id = h.orders->GetTargetID();
      // With the designator on and a target ordered, the box marks that target or nothing; the
      // mission target serves in the other cases.
      if (h.info->GetState(HUD_STATE_LASER_DESIGNATOR) != 0 && id != -1) {
        if (signaturePosition(id, &p)) DrawAtWorldPosition(p);
      } else if (MissionTarget(&p)) {
        DrawAtWorldPosition(p);
      }
      break;
    }
    case HUD_TD_EO: {
      if (h.guidanceKind != 5 && h.guidanceKind != 6) break;
      int id = h.orders->GetTargetID();
      // Without an ordered target the mission target is tried; if no position is found, the box
      // falls back to its place on the HUD.
      if (id == -1 ? MissionTarget(&p) : signaturePosition(id, &p))
        DrawAtWorldPosition(p);
      else
        HudImageSymbolClass::Draw();
      break;
    }
    default: break;
  }
}

// ---- steering circles --------------------------------------------------------------------------------

HudAseClass::HudAseClass(IniFileClass* ini, const char* section, int type)
    : HudImageSymbolClass(ini, section), m_Type(type) {
  m_Caret = hudLoadTexture(ini, section, "AspectCaretImage");
}

HudAseClass::~HudAseClass() { hudReleaseTexture(&m_Caret); }

void HudAseClass::Draw() {
  const HudStateClass& h = g_Hud;
  int g = h.guidanceKind;
  // The radar circle shows for guidance kinds 11 to 13, the heat circle for 10.
  if (m_Type == HUD_ASE_RADAR ? !(g >= 11 && g <= 13) : g != 10) return;
  HudImageSymbolClass::Draw();
  // The caret needs a lock because hudOwnFromTarget reads the target's position and axes.
  if (m_Caret == -1 || h.lockedTargetId == -1) return;
  // Where the own aircraft is seen from the target: unturned straight behind it.
  VectorClass r = hudOwnFromTarget();
  float bearing = hudWrapDegrees(std::atan2(r.x, r.y) * kToDegrees);
  float c[2];
  PixelPosition(c);
  // Straight behind the target the bearing is 180 and the caret is unturned. From the target's
  // right side the bearing is 90, which turns the caret a quarter clockwise.
  hudDrawRotatedQuad(m_Caret, c, m_Width, m_Height, (bearing - 180.0f) * -0.017453292f, 0.0f, 1.0f);
}
