// The mission world while a mission runs: the areas' objects woken as the player nears and put
// to sleep when he leaves, the campaign's air-defence levels, the runway in use for the wind,
// and every frame's drawing of the static targets and the airfields with their lights.
#include <algorithm>
#include <cmath>

#include "BoundingBoxClass.h"
#include "MatrixClass.h"
#include "MeshData.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "MissionWorld.h"
#include "PercentChance.h"
#include "common/PositionClass.h"
#include "interfaces/env.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"
#include "interfaces/pts.h"
#include "interfaces/ter.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;

// The frame values of the last drawing pass.
struct FrameValues {
  PositionClass camera{};
  MatrixClass view = MatrixClass::Identity();
  float lodSquared = 1.0f;
  float lod = 1.0f;
  MatrixClass facing = MatrixClass::Identity();
  MatrixClass wind = MatrixClass::Identity();
  float lightLevel = 1.0f;
  float lightScale = 0.5f;
};
// DrawTargetAreas fills this at the start of each pass. Besides the drawing helpers, viewEnd reads
// it, so a view query between two frames uses the camera of the last one drawn.
FrameValues g_Frame;

// Squared ActivationDist and DeactivationDist of the last step.
double g_ActivationSquared = 0, g_DeactivationSquared = 0;

// Null targets and targets without a type give 0, so every bit test on the result fails and
// callers need no null check.
uint32_t typeBits(const TargetClass* t) { return t && t->m_Type ? static_cast<uint32_t>(t->m_Type->m_TypeBit) : 0; }

// Rows are the right, forward and up axes, with heading measured from +y towards +x. Heading 0
// gives the identity; a quarter turn gives forward (1, 0, 0) and right (0, -1, 0).
void headingOnly(float h, MatrixClass* m) {
  m->row[0] = {std::cos(h), -std::sin(h), 0.0f};
  m->row[1] = {std::sin(h), std::cos(h), 0.0f};
  m->row[2] = {0.0f, 0.0f, 1.0f};
}

// Takes off or adds one full turn at a time: 4.0 becomes about -2.28. It suits sums and
// differences of a few headings, not angles that have grown over many turns.
float wrapPi(float a) {
  while (a > kPi) a -= kTwoPi;
  while (a < -kPi) a += kTwoPi;
  return a;
}

// The parked flights of an airfield follow its area's sleep.
void activateParkedFlights(const AirfieldClass* field, int wake) {
  MissionControlClass* manager = g_Mission.manager;
  if (!field || !manager || !g_Mission.obj) return;
  const MissionStatusClass& status = manager->Status();
  for (int entry : field->m_StatusEntries) {
    // Entries are indexes into the mission status, not object ids. Negative ones and those beyond
    // the entry count are skipped, as is everything when the status has no table.
    if (entry < 0 || entry >= status.m_EntryCount || !status.m_Entries) continue;
    void* group = nullptr;
    int id = status.m_Entries[entry].m_GroupId;
    if (id >= 0 && g_Mission.obj->objGetObjectInterface(id, OBJECT_KIND_FORMATION, &group) && group)
      static_cast<FormationGroupClass*>(group)->Activate(wake);
  }
}

}  // namespace

// ---- activation ----------------------------------------------------------------------------------

void TargetClass::SetObjectAsleep(int wake) {
  // Targets drawn as plain model instances have no object and so no sleep flag; for them this does
  // nothing.
  BaseObjectClass* object = IsObjectBacked() ? LiveObject() : nullptr;
  if (!object) return;
  const int asleep = g_Mission.flags.asleep;
  const int flags = object->GetFlags();
  // Not active and not asleep: the object has ended.
  if (!object->IsActive() && !(flags & asleep)) return;
  if (wake) {
    object->SetFlags(flags & ~asleep);
    return;
  }
  // Air defences and marked targets stay awake while they are hostile to the player.
  const bool keepAwake = (typeBits(this) & TARGET_AIR_DEFENSES) || m_Marked;
  // An air defence or marked target may sleep only when the manager reports relation 1 to the
  // player. With no manager to ask, it stays awake.
  if (!keepAwake || (g_Mission.manager && g_Mission.manager->msnGetRelationToPlayer(object) == 1))
    object->SetFlags(flags | asleep);
}

void TargetAreaClass::UpdateActivation(float dt, int enabled) {
  const double dx = g_Mission.playerPosition[0] - m_Position.x, dy = g_Mission.playerPosition[1] - m_Position.y;
  // Squared ground distance to the centre less the squared radius, compared with a squared
  // setting; height plays no part. With a radius of 3000 and an activation distance of 20000 the
  // area wakes below sqrt(20000² + 3000²), about 20224 from the centre, not at 23000.
  const double q = dx * dx + dy * dy - double(m_Radius) * m_Radius;
  if (m_Awake) {
    // The counts are rebuilt on every step of an awake area, ahead of the enabled check, so they
    // stay current in a network game too. While the area sleeps they keep their last values.
    m_IntactAirDefenses = m_Radars = 0;
    for (int i = 0; i < GetTargetCount(); ++i) {
      TargetClass* t = GetTarget(i);
      if (!t->m_Present || !t->m_Type || t->m_Damage >= 100) continue;
      BaseObjectClass* object = t->IsObjectBacked() ? t->LiveObject() : nullptr;
      // A target counts as ended only if it once had an object. One that never got an object has a
      // null m_Object and goes on to be counted.
      if (t->IsObjectBacked() && t->m_Object &&
          (!object || (!object->IsActive() && !(object->GetFlags() & g_Mission.flags.asleep)))) {
        // Its object has ended (or been freed): the target with it.
        t->m_Damage = 100;
        // The pointer is dropped along with the target, so later steps do not touch an object that
        // may already be freed.
        t->m_Object = nullptr;
        continue;
      }
      const uint32_t bits = typeBits(t);
      if (bits & TARGET_AIR_DEFENSES) ++m_IntactAirDefenses;
      if (bits & (TARGET_SAM_RADAR | TARGET_EW_RADAR)) ++m_Radars;
    }
    if (!enabled) return;
    if (q <= g_DeactivationSquared) {
      // Coming back within the deactivation distance restarts the delay, so the time outside has
      // to be unbroken.
      m_AsleepTimer = 0;
      return;
    }
    m_AsleepTimer += dt;
    // The area sleeps once more than 2.0 of step time has gathered outside. With steps of 0.5 the
    // fourth reaches exactly 2.0 and still returns; the fifth puts the area to sleep.
    if (m_AsleepTimer <= 2.0f) return;
    // The argument of SetObjectAsleep means wake, so 0 is what asks for sleep.
    for (int i = 0; i < GetTargetCount(); ++i)
      if (GetTarget(i)->m_Present) GetTarget(i)->SetObjectAsleep(0);
    m_Awake = 0;
    activateParkedFlights(m_Airfield, 0);
  } else if (enabled && q < g_ActivationSquared) {
    // Waking uses the activation distance and sleeping the deactivation distance. With the second
    // set larger, a player flying along the border does not switch the area on and off.
    Wake();
  }
}

// Undoes the sleep branch of UpdateActivation for the same members: the present targets' objects,
// the area's flag and the airfield's parked flights. It checks no distance, so that network games
// can call it for any area.
void TargetAreaClass::Wake() {
  for (int i = 0; i < GetTargetCount(); ++i)
    if (GetTarget(i)->m_Present) GetTarget(i)->SetObjectAsleep(1);
  m_Awake = 1;
  m_AsleepTimer = 0;
  activateParkedFlights(m_Airfield, 1);
}

void MissionWorldClass::UpdateTargetAreaActivation(float dt) {
  const MissionDistanceSettings d = g_Mission.manager ? g_Mission.manager->Settings().distance : MissionDistanceSettings{};
  // The squares must be set before the loop, since each area's UpdateActivation compares against
  // them. Reading the settings on every step lets a changed distance take effect at once.
  g_ActivationSquared = double(d.activationDist) * d.activationDist;
  g_DeactivationSquared = double(d.deactivationDist) * d.deactivationDist;
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    TargetAreaClass* area = GetTargetArea(i);
    if (!area->m_Active) continue;
    // In a network game every area stays awake: the other players fly where this one's
    // position says nothing of.
    if (m_Networked && !area->m_Awake) area->Wake();
    // A 0 here still refreshes the area's counts but stops it from falling asleep or waking by
    // distance.
    area->UpdateActivation(dt, m_Networked ? 0 : m_Activation);
  }
  // DrawTargetAreas takes this as its time step for the target animations.
  m_LastTimeStep = dt;
}

// ---- air-defence levels ----------------------------------------------------------------------------

void TargetAreaClass::SetAirDefenseActivity(int level, const DateClass& date) {
  // Early-warning radars are not among the sites: a target with that bit alone is neither rolled
  // nor thinned at level 1 and above.
  const uint32_t sites = TARGET_SAM_RADAR | TARGET_SAM_LAUNCHER | TARGET_AAA;
  // Every way out that has changed presence runs this, because the counts and the area's combined
  // type bits depend on which targets are present.
  auto recount = [this]() {
    CountAirDefenses();
    UpdateTypeBits();
  };
  if (level < 1) {
    for (int i = 0; i < GetTargetCount(); ++i)
      if (typeBits(GetTarget(i)) & TARGET_AIR_DEFENSES) GetTarget(i)->m_Present = 0;
    recount();
    return;
  }
  // The first pass counts what there is to thin: j the SAM sites, k the guns. Launchers listed
  // straight after a radar belong to its site and are not counted; a launcher with no radar before
  // it counts as a site of its own.
  int j = 0, k = 0;
  bool run = false;
  for (int i = 0; i < GetTargetCount(); ++i) {
    TargetClass* t = GetTarget(i);
    const uint32_t bits = typeBits(t);
    if (!(bits & sites)) {
      run = false;
      continue;
    }
    t->m_Detection = 0;
    // Presence is rolled before it is counted, because the percentages below depend on how many
    // sites and guns this roll has left.
    t->RollPresence(date);
    if (bits & TARGET_SAM_RADAR) {
      j += t->m_Present;
      run = true;
    } else if (bits & TARGET_SAM_LAUNCHER) {
      if (!run) j += t->m_Present;
    } else {
      k += t->m_Present;
      run = false;
    }
  }
  if (j < 1 && k < 1) {
    recount();
    return;
  }
  // Each level aims at a number of sites and guns for the whole area, and the chance per item
  // follows from it. At level 2 with 10 guns the aim of 4 gives 4 * 100 / 10 = 40 percent. At
  // level 3 with 5 sites it gives 90 * 2 / 5 = 36 percent; with one or two sites 90. Level 1 has a
  // site aim of 0, so its present SAM sites go.
  const int siteAim = level >= 3 ? 2 : level == 2 ? 1 : 0;
  const int percent = level >= 3 ? 90 : level == 2 ? 60 : 0;
  const int aaaAim = level >= 3 ? 16 : level == 2 ? 4 : 2;
  const int e = aaaAim >= k ? 100 : aaaAim * 100 / k;
  const int f = siteAim == 0 ? 0 : siteAim >= j ? percent : percent * siteAim / j;
  run = false;
  bool radarKept = false;
  for (int i = 0; i < GetTargetCount(); ++i) {
    TargetClass* t = GetTarget(i);
    // Absent targets stay absent and destroyed ones keep their presence; thinning applies to
    // intact and damaged ones.
    if (!t->m_Present || !t->m_Type || t->m_Damage >= 100) continue;
    const uint32_t bits = typeBits(t);
    if (bits & TARGET_SAM_RADAR) {
      // One draw decides for the whole site. Its launchers copy radarKept below, so that a site
      // does not end up as launchers whose radar was drawn away. This relies on a site's targets
      // standing together in the list, radar first.
      radarKept = rndPercentChance(f);
      t->m_Present = radarKept;
      run = true;
    } else if (bits & TARGET_SAM_LAUNCHER) {
      t->m_Present = run ? radarKept : rndPercentChance(f);
    } else if (bits & TARGET_AAA) {
      t->m_Present = rndPercentChance(e);
      run = false;
    } else {
      run = false;
    }
  }
  recount();
}

void MissionWorldClass::SetAirDefenseActivity(int level, int alignmentMask, const DateClass& date) {
  for (int i = 0; i < GetTargetAreaCount(); ++i)
    if (GetTargetArea(i)->m_Alignment & alignmentMask) GetTargetArea(i)->SetAirDefenseActivity(level, date);
}

void MissionWorldClass::SetAreaAirDefenseActivity(int level, int area, const DateClass& date) {
  TargetAreaClass* a = GetTargetArea(area);
  if (!a) return;
  a->SetAirDefenseActivity(level, date);
  // The airfield may belong to another area, which then gets the same level. An airfield naming
  // this very area is left out, because a second call would roll and thin it again.
  if (a->m_Airfield && a->m_Airfield->m_ParentArea != area)
    if (TargetAreaClass* parent = GetTargetArea(a->m_Airfield->m_ParentArea)) parent->SetAirDefenseActivity(level, date);
}

// ---- runways and the wind --------------------------------------------------------------------------

void AirfieldClass::SelectRunwayForWind(float w) {
  m_RunwayInUse = 0;
  m_Reversed = 0;
  // The runway sought is the one whose heading lies nearest to w + pi. Each is measured in its own
  // direction and in the reverse one. With w = 0 and a runway heading of 0.1, its own direction is
  // about 3.04 off and the reverse 0.1, so it is used reversed.
  const float b = w + kPi;
  float best = 0;
  for (int i = 0; i < m_RunwayCount; ++i) {
    const RunwayClass& r = m_Runways[i];
    const float e = std::fabs(wrapPi(r.m_Heading - b)), f = std::fabs(wrapPi(r.m_Heading + kPi - b));
    // A runway with m_LaunchAll is used in its own direction alone, and competes with that
    // difference even when the reverse would be nearer.
    const bool own = r.m_LaunchAll || e < f;
    const float difference = own ? e : f;
    // The first runway sets the mark and later ones must beat it strictly, so a tie keeps the
    // lower index. Without runways index 0 remains, for which GetRunwayHeading returns 0.
    if (i == 0 || difference < best) {
      best = difference;
      m_RunwayInUse = static_cast<int16_t>(i);
      m_Reversed = static_cast<int16_t>(!own);
    }
  }
}

float AirfieldClass::GetRunwayHeading() const {
  if (m_RunwayInUse < 0 || m_RunwayInUse >= m_RunwayCount) return 0.0f;
  float h = m_Runways[m_RunwayInUse].m_Heading;
  if (m_Reversed) {
    // Reversing adds half a turn and brings the sum back below a full one: 4.0 + pi is about 7.14,
    // which becomes 0.86.
    h += kPi;
    if (h >= kTwoPi) h -= kTwoPi;
    if (h < 0) h += kTwoPi;
  }
  return h;
}

AirfieldClass::ParkingSpots AirfieldClass::GetParking(int kind) const {
  ParkingSpots out;
  for (int k = 0; k < m_RunwayCount && k < AIRFIELD_RUNWAYS; ++k) {
    const RunwayClass& r = m_Runways[k];
    // The count is held to the array's length, because it sizes the copy just below; a negative
    // count copies nothing.
    const int count = std::clamp<int>(kind ? r.m_LargeParkingCount : r.m_ParkingCount, 0, RUNWAY_POINTS);
    const RunwayPointClass* spots = kind ? r.m_LargeParking : r.m_Parking;
    out.spots.insert(out.spots.end(), spots, spots + count);
    // The spots of all runways are joined, but chance and span size come as a pair from one
    // runway: the first that has spots and a chance other than 0. Until then a later runway with
    // spots overwrites them.
    if (count && !out.chance) {
      out.chance = kind ? r.m_LargeParkingChance : r.m_ParkingChance;
      out.maxSpan = kind ? r.m_LargeParkingMaxSpan : r.m_ParkingMaxSpan;
    }
  }
  return out;
}

void MissionWorldClass::SelectRunwaysForWind(float windDirection) {
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    TargetAreaClass* a = GetTargetArea(i);
    if (a->m_Active && a->m_Airfield) a->m_Airfield->SelectRunwayForWind(windDirection);
  }
}

// ---- drawing -------------------------------------------------------------------------------------

void TargetClass::Draw(double dx, double dy, float dt) {
  if (!m_Type || !m_Instance || IsObjectBacked()) return;
  // The type's visible distance is stretched by the camera's LOD factor and compared as a square,
  // which saves the root. The test below starts with x alone, so far targets drop out early.
  const float limit = m_Type->m_MaxVisibleDist * g_Frame.lod, limit2 = limit * limit;
  const double x = dx + m_OffsetX, y = dy + m_OffsetY, z = m_Height - g_Frame.camera.z;
  if (x * x >= limit2 || x * x + y * y >= limit2 || x * x + y * y + z * z >= limit2) return;
  // A type with both marks turns to the camera, not with the wind. Types with neither keep the
  // orientation they got when placed.
  if (m_Type->m_Flags & TARGET_TYPE_BILLBOARD)
    m_Instance->SetOrientation(&g_Frame.facing);
  else if (static_cast<uint32_t>(m_Type->m_TypeBit) & TARGET_WIND_TURNED)
    m_Instance->SetOrientation(&g_Frame.wind);
  // Positions reach the scene relative to the camera. The large world coordinates are subtracted
  // as doubles first and only the small difference becomes float, which keeps distant areas from
  // jittering.
  VectorClass at{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  m_Instance->AddToSceneAt(&at);
  // Any damage stops both the animation and the type's running effect.
  if (m_Damage != 0) return;
  if (m_Type->m_Animation >= 0) {
    // The phase runs from 0 to 1 and wraps: 0.9 plus a step of 0.2 becomes 0.1.
    m_AnimationPhase += dt * m_Type->m_AnimationRate;
    while (m_AnimationPhase > 1.0f) m_AnimationPhase -= 1.0f;
    m_Instance->SetAnimationPosition(m_Type->m_Animation, m_AnimationPhase);
  }
  if (m_Type->m_EffectId >= 0 && g_Mission.pts) {
    MatrixClass turn = MatrixClass::Identity();
    m_Instance->GetOrientation(&turn);
    const float* o = m_Type->m_EffectOffset;
    // The effect's offset is given in the model's own axes. Weighting the instance's rows by it
    // turns it into the world, so the effect stays at its spot on a turned model.
    VectorClass v = turn.row[0] * o[0] + turn.row[1] * o[1] + turn.row[2] * o[2];
    ParticleEffectParams p{};
    // Effects take world positions, so the camera that was subtracted for drawing is added back
    // here; m_Height is a world height already.
    p.position[0] = g_Frame.camera.x + x + v.x;
    p.position[1] = g_Frame.camera.y + y + v.y;
    p.position[2] = m_Height + v.z;
    p.size = 1.0f;
    g_Mission.pts->ptsCreateEffect(&m_EffectHandle, m_Type->m_EffectId, &p, 0.0f);
  }
}

namespace {

void drawAirfield(AirfieldClass* field, double dx, double dy) {
  const float ground = field->m_GroundHeight - static_cast<float>(g_Frame.camera.z);
  if (field->m_RunwayInstance) {
    VectorClass at{static_cast<float>(dx), static_cast<float>(dy), ground};
    field->m_RunwayInstance->AddToSceneAt(&at);
  }
  const VectorClass& right = g_Frame.view.row[0];
  const VectorClass& up = g_Frame.view.row[2];
  for (int i = 0; i < field->m_LightSets.GetCount(); ++i) {
    auto* set = static_cast<LightSetClass*>(field->m_LightSets.GetAt(i));
    // A light set is drawn while the light level is below its m_LightOn. Sets without a mesh, such
    // as those AirfieldClass::Place passed over, are skipped.
    if (!set->m_Mesh || !(g_Frame.lightLevel < set->m_LightOn)) continue;
    if (set->m_Directional) {
      const VectorClass d{set->m_Direction[0], set->m_Direction[1], set->m_Direction[2]};
      // A directional set shows when the view's forward axis runs against its direction, that is,
      // when the camera looks towards the lamps from the side they shine to.
      if (!(g_Frame.view.row[1].Dot(d) < 0)) continue;
    }
    MeshData* data = nullptr;
    if (!set->m_Mesh->GetData(&data) || !data || !data->vertices) continue;
    auto* v = static_cast<ColorVertex*>(data->vertices);
    for (int k = 0; k < set->m_Count; ++k) {
      const VectorClass p{static_cast<float>(dx + set->m_Positions[k].x), static_cast<float>(dy + set->m_Positions[k].y),
                          ground + set->m_Height};
      // The half size grows with distance so that far lights stay visible: up to 450 units the
      // clamp gives 10, at 2000 units 41, from 5950 on 120. lightScale then runs from 0.5 in full
      // light to 1 in the dark.
      const float s = std::clamp(0.02f * p.ApproxLength() + 1.0f, 10.0f, 120.0f) * g_Frame.lightScale * set->m_Size;
      const VectorClass r = right * s, u = up * s;
      // The corners go around the quad, which the index pattern and texture coordinates written by
      // AirfieldClass::Place rely on. Built from the view's right and up axes, the quad faces the
      // camera.
      const VectorClass corners[4] = {p - r - u, p - r + u, p + r + u, p + r - u};
      for (int c = 0; c < 4; ++c) {
        ColorVertex& out = v[4 * k + c];
        out.position[0] = corners[c].x;
        out.position[1] = corners[c].y;
        out.position[2] = corners[c].z;
      }
    }
    // The vertices were rewritten for this frame, so the mesh is invalidated and its bounds
    // renewed before it enters the scene; the old bounds would belong to the last camera position.
    set->m_Mesh->Invalidate();
    set->m_Mesh->UpdateBounds();
    set->m_Mesh->AddToScene();
  }
}

bool withinView(const TargetAreaClass* a, double dx, double dy) {
  const double limit = double(g_Frame.lodSquared) * a->m_ViewDistanceSquared;
  return dx * dx < limit && dx * dx + dy * dy < limit;
}

}  // namespace

void MissionWorldClass::DrawTargetAreas() {
  GFXInterface* gfx = g_Mission.gfx;
  CameraClass* camera = gfx ? gfx->gfxGetCurrentCamera() : nullptr;
  // Without a camera nothing is drawn and g_Frame keeps the values of the last pass.
  if (!camera) return;
  camera->GetPosition(&g_Frame.camera);
  camera->GetOrientation(&g_Frame.view);
  g_Frame.lod = camera->GetLodFactor();
  g_Frame.lodSquared = g_Frame.lod * g_Frame.lod;
  const float windDirection = g_Mission.env ? g_Mission.env->envGetWindDirection() : 0.0f;
  g_Frame.lightLevel = g_Mission.env ? g_Mission.env->envGetLightLevel() : 1.0f;
  g_Frame.lightScale = 1.0f - g_Frame.lightLevel * 0.5f;
  const VectorClass& f = g_Frame.view.row[1];
  // The view's heading plus half a turn makes billboards look back at the camera. Pitch is left
  // out, so they stay upright when it looks up or down.
  headingOnly(std::atan2(f.x, f.y) + kPi, &g_Frame.facing);
  headingOnly(windDirection + kPi, &g_Frame.wind);
  const float dt = m_LastTimeStep;

  // Flat targets of all areas go into the scene in pass 0, ahead of every standing target and
  // airfield in pass 1. One pass per area would mix one area's ground pieces with another's
  // buildings.
  for (int pass = 0; pass < 2; ++pass) {
    const bool overlay = pass == 0;
    for (int i = 0; i < GetTargetAreaCount(); ++i) {
      TargetAreaClass* a = GetTargetArea(i);
      // m_Overlay is set by PlaceTargets when an area has a flat target type, and spares pass 0 a
      // walk through the others.
      if (!a->m_Active || (overlay && !a->m_Overlay)) continue;
      const double dx = a->m_Position.x - g_Frame.camera.x, dy = a->m_Position.y - g_Frame.camera.y;
      if (!withinView(a, dx, dy)) continue;
      for (int n = 0; n < a->GetTargetCount(); ++n) {
        TargetClass* t = a->GetTarget(n);
        if (!t->m_Present || !t->m_Type) continue;
        if (((t->m_Type->m_Flags & TARGET_TYPE_FLAT) != 0) == overlay) t->Draw(dx, dy, dt);
      }
      if (!overlay && a->m_Airfield) drawAirfield(a->m_Airfield, dx, dy);
    }
  }
}

namespace {

PositionClass viewEnd() {
  const VectorClass& f = g_Frame.view.row[1];
  return PositionClass(g_Frame.camera.x + f.x * 8000.0, g_Frame.camera.y + f.y * 8000.0, g_Frame.camera.z + f.z * 8000.0);
}

}  // namespace

int MissionWorldClass::FindTargetInView() const { return FindTargetOnSegment(viewEnd(), g_Frame.camera); }

int MissionWorldClass::GetViewPoint(PositionClass* out) const {
  TERInterface* ter = g_Mission.ter;
  const PositionClass end = viewEnd();
  TerrainHit hit{};
  // A return of 0 from the terrain means a hit. In all other cases the function returns 0 and
  // leaves the output as it was.
  if (!ter || !out || ter->terIntersectSegment(&g_Frame.camera, &end, &hit) != 0) return 0;
  *out = PositionClass(hit.point[0], hit.point[1], hit.point[2]);
  return 1;
}
