// Binding a type to the running flight: its model, every node, emitter, sound and gun name turned
// into an id, the wheel geometry measured on the model, the components ordered along each axis,
// the attitude standing on the wheels and the turret offsets of flexible guns. Also the freeing
// of a type's data.
#include "TypeBinding.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "AircraftType.h"
#include "CockpitSeats.h"
#include "ListSettings.h"
#include "ObjectWorld.h"
#include "Shell.h"
#include "VectorMath.h"
#include "interfaces/gfx.h"
#include "interfaces/pts.h"
#include "interfaces/snd.h"

namespace {

// The smallest normalised float, used as a tolerance. Next to 1.0 neighbouring floats lie far
// further apart than this, so a comparison with 1.0 passes only on exact equality.
constexpr float kSmallestNormal = 1.1754944e-38f;

// The working state of one acftLoadType call, handed to each bind function. It only borrows the
// type and the model; nothing here is freed.
struct Binding {
  AircraftTypeClass* type;
  int modelId;
  ModelClass* model;  // null without a loaded model
  // Node offsets are measured from the model's origin. Subtracting this turns them into body
  // positions relative to the centre of gravity, the form that the type's data uses.
  VectorClass cg;
  // Filled by bindSounds and copied to the type's sound data at the end of the load.
  float rangeSquared;
};

// Gives -1 for a null or empty name, and also when no particle interface is present, so callers
// need no test of their own.
int emitterId(const char* name) {
  return name && name[0] && g_ObjWorld.pts ? g_ObjWorld.pts->ptsGetEmitterId(name) : -1;
}

// A result other than -1 proves that the model exists. Many callers rely on this and use the model
// without a further null test once they hold a node id.
int findNode(ModelClass* model, const char* name) { return model && name && name[0] ? model->FindNode(name) : -1; }

// An animation the model lacks is none.
void checkAnimation(ModelClass* model, int32_t* index) {
  // Without a model each index is cleared to -1, so later code can take any other value as
  // playable on this model.
  if (*index != -1 && !(model && model->HasAnimation(*index))) *index = -1;
}

// Measures the system's extent on its node. When the model or the node is absent, the extent from
// the data file stays as it was read.
void extentsFromNode(Binding& b, SystemDataClass* s, int node) {
  if (b.model && node != -1) dmgSystemExtentFromModelNode(s, b.model, node, &b.cg);
}

void showDamageable(ModelClass* model, int node) {
  if (!model || node == -1) return;
  model->ApplyDamagedTexture(node);
  model->SetNodeDamagedState(node, 0);
}

// Node world orientation applied to a body position relative to the node: the position in the
// node's own axes.
VectorClass inNodeAxes(Binding& b, int node, const VectorClass& bodyPosition) {
  // Both the model and the node must be valid here, as neither is tested; callers check the node
  // id first.
  VectorClass offset{0, 0, 0};
  MatrixClass world = MatrixClass::Identity();
  b.model->GetNodeOffset(node, &offset);
  b.model->GetNodeWorldOrientation(node, &world);
  // The node is moved into body coordinates before the subtraction. With a node offset y of 3, a
  // centre of gravity at y 1 and a body position at y 2.5, the node sits at body y 2 and the
  // relative y is 0.5.
  VectorClass relative = bodyPosition - (offset - b.cg);
  VectorClass out{0, 0, 0};
  // Each output component is the dot product of one matrix row with the relative position, which
  // takes the vector from body axes into the node's axes.
  fmatRowsDotVector(&out, &relative, &world);
  return out;
}

// The part shared by prop, jet and rocket engines; bindProp and bindJet call it before their own
// work.
void bindEngine(Binding& b, EngineDataClass* e) {
  e->exhaustEmitterId = emitterId(e->exhaustEmitterName);
  checkAnimation(b.model, &e->animationIndex);
  checkAnimation(b.model, &e->vectorAnimationIndex);
  const VectorClass& d = e->thrustDirection;
  // The flag records that thrust is exactly (0, 1, 0). A vectoring engine never gets it here,
  // since its direction can change in flight whatever the data says.
  if (!(e->engineFlags & ENGINE_THRUST_VECTORING) && std::fabs(d.y - 1.0f) < kSmallestNormal &&
      std::fabs(d.x) < kSmallestNormal && std::fabs(d.z) < kSmallestNormal)
    e->engineFlags |= ENGINE_THRUST_ALONG_Y;
}

void bindProp(Binding& b, PropEngineDataClass* p) {
  bindEngine(b, p);
  p->spinnerNodeId = findNode(b.model, p->spinnerNodeName);
  p->staticPropNodeId = findNode(b.model, p->staticPropNodeName);
  p->slowPropNodeId = findNode(b.model, p->slowPropNodeName);
  p->fastPropNodeId = findNode(b.model, p->fastPropNodeName);
  p->damagedPropNodeId = findNode(b.model, p->damagedPropNodeName);
  // The hub is taken from the first propeller node that exists, tried in the order fast, slow,
  // static. If none exists, hubOffset and hubOffsetSet keep the values they had.
  for (int node : {p->fastPropNodeId, p->slowPropNodeId, p->staticPropNodeId})
    if (node != -1) {
      b.model->GetNodeOffset(node, &p->hubOffset);
      p->hubOffsetSet = 1;
      break;
    }
}

void bindJet(Binding& b, JetEngineDataClass* j) {
  bindEngine(b, j);
  checkAnimation(b.model, &j->nozzleAnimationIndex);
  // An engine without an afterburner keeps its afterburner ids as they were read; nothing below is
  // looked up for it.
  if (!(j->engineFlags & ENGINE_AFTERBURNER)) return;
  j->afterburnerEmitterId = emitterId(j->afterburnerEmitterName);
  j->afterburnerNodeId = findNode(b.model, j->afterburnerNodeName);
  // Asking the model is allowed only behind the node test, since findNode returns -1 when there is
  // no model.
  MaterialClass* m = j->afterburnerNodeId != -1 ? b.model->GetNodeMaterial(j->afterburnerNodeId) : nullptr;
  // The node's own material is overwritten only when the list settings supplied one; otherwise the
  // model keeps its look.
  if (m && g_ListSettings.afterburnerMaterialRead) {
    *m = g_ListSettings.afterburnerMaterial;
    // The engine loads the copy's textures afresh and registers it anew.
    for (MaterialStage& stage : m->m_Stages) stage.m_TextureId = -1;
    if (g_ObjWorld.gfx) g_ObjWorld.gfx->gfxPrepareMaterial(m);
  }
}

// Deployed: the gear animation at its end, or the node turned by its deflection.
void poseGear(Binding& b, LandingGearDataClass* g, const MatrixClass& saved, bool deployed) {
  // Fixed gear has a single pose, so both the deployed and the retracted measurement see the model
  // unchanged.
  if (!(g->flags & GEAR_RETRACTABLE)) return;
  if (g->animationIndex != -1) {
    b.model->SetAnimationPosition(g->animationIndex, deployed ? 1.0f : 0.0f);
  } else if (g->nodeId != -1) {
    // Each pose starts from the saved orientation, not from the current one, so alternating
    // between deployed and retracted for each wheel does not add up deflections.
    MatrixClass turned = saved;
    if (deployed) fmatRotateAboutX(&saved, &turned, g->maxDeflection);
    b.model->SetNodeOrientation(g->nodeId, &turned);
  }
  // The shock animation runs opposite to the gear: 0 when deployed and 1 when retracted.
  if ((g->flags & GEAR_COMPRESS_ON_RETRACT) && g->shockAnimationIndex != -1)
    b.model->SetAnimationPosition(g->shockAnimationIndex, deployed ? 0.0f : 1.0f);
  // Node offsets read after a pose depend on refreshed transforms.
  b.model->UpdateTransforms();
}

// Measures the wheels by moving the real model through its deployed and retracted poses, reading
// the node offsets in each, and putting the gear node back. The steps depend on each other:
// animations are checked before the first pose, and the centre from the data is used as a fallback
// before it is overwritten at the end.
void bindGear(Binding& b, LandingGearDataClass* g) {
  ModelClass* m = b.model;
  g->nodeId = findNode(m, g->nodeName);
  g->insideNodeId = findNode(m, g->insideNodeName);
  extentsFromNode(b, g, g->nodeId);
  checkAnimation(m, &g->animationIndex);
  checkAnimation(m, &g->shockAnimationIndex);
  // Kept for poseGear and for the restore at the end. Identity stands in when the gear has no
  // node, in which case it is never applied.
  MatrixClass saved = MatrixClass::Identity();
  if (g->nodeId != -1) m->GetNodeOrientation(g->nodeId, &saved);

  // A shock node matters only without a shock animation. Its rest position is read with the gear
  // deployed.
  if (g->shockAnimationIndex == -1) {
    g->shockNodeId = findNode(m, g->shockNodeName);
    if (g->shockNodeId != -1) {
      poseGear(b, g, saved, true);
      m->UpdateTransforms();
      m->GetNodePosition(g->shockNodeId, &g->shockDeployedPosition);
    }
  }
  if (g->flags & (GEAR_STEERABLE | GEAR_CASTORING)) g->castoringNodeId = findNode(m, g->castoringNodeName);

  g->wheelOrientation = MatrixClass::Identity();
  // A skid has no wheels to measure, so its deployed centre is the contact point given in the
  // data. Only a retractable skid gets a different retracted centre.
  if (g->flags & GEAR_SKID) {
    g->deployedCentre = g->contactPoint;
    g->retractedCentre = (g->flags & GEAR_RETRACTABLE) ? g->centre : g->contactPoint;
  } else {
    // Start values from the data, kept when no wheel node is found, for example without a model.
    g->deployedCentre = g->retractedCentre = g->centre;
    VectorClass deployedSum{0, 0, 0}, retractedSum{0, 0, 0};
    int found = 0;
    for (int i = 0; i < g->wheelCount; ++i) {
      int node = findNode(m, g->wheelNodeNames[i]);
      // The first missing node ends the search, so the ids stay without gaps. If the second of
      // four names is missing, only the first wheel counts, even if the model has the third.
      if (node == -1) break;
      g->wheelNodeIds[i] = node;
      VectorClass offset{0, 0, 0};
      poseGear(b, g, saved, true);
      m->UpdateTransforms();
      m->GetNodeOffset(node, &offset);
      deployedSum = deployedSum + offset;
      // Read from the first wheel only, and while the gear is still deployed; after the next pose
      // the orientation could be the retracted one.
      if (i == 0) m->GetNodeOrientation(node, &g->wheelOrientation);
      poseGear(b, g, saved, false);
      m->UpdateTransforms();
      m->GetNodeOffset(node, &offset);
      retractedSum = retractedSum + offset;
      ++found;
    }
    // From here on the count means wheels present on the model, not wheels named in the data, so
    // each index below it has a valid node id.
    g->wheelCount = found;
    if (found > 0) {
      // The mean of the wheel offsets, moved to body coordinates. Two wheels at y 2, z -1 with x
      // at -1 and 1 sum to (0, 4, -2); times 0.5 this is (0, 2, -1), from which the centre of
      // gravity is subtracted.
      g->deployedCentre = deployedSum * (1.0f / found) - b.cg;
      g->retractedCentre = retractedSum * (1.0f / found) - b.cg;
    }
  }
  // The last wheel pose left the node retracted, so the saved orientation is put back.
  if (m && g->nodeId != -1) {
    m->SetNodeOrientation(g->nodeId, &saved);
    m->UpdateTransforms();
  }
  // Must come last: the branches above still read centre as the value from the data file.
  g->centre = g->deployedCentre;
}

// Binds a seat to its own pilot figure, or to the flight's default one. The choice matters twice:
// the head node id belongs to the chosen figure, and the head animations are checked against that
// figure.
void bindSeat(Binding& b, CrewSeatDataClass* s) {
  GFXInterface* gfx = g_ObjWorld.gfx;
  ModelClass* pilot = nullptr;
  s->pilotModelId = -1;
  if (s->pilotModelName[0] && gfx) {
    s->pilotModelId = gfx->gfxLoadModel(s->pilotModelName, nullptr, 1);
    if (s->pilotModelId != -1) {
      s->headNodeId = gfx->gfxFindModelNode(s->pilotModelId, s->headNodeName);
      pilot = gfx->gfxGetModel(s->pilotModelId);
    }
  }
  // Reached for an empty name, a missing graphics interface and a failed load alike. The seat's
  // own model id stays -1, while the head node id is the default figure's.
  if (s->pilotModelId == -1) {
    s->headNodeId = g_TypeBindingDefaults.pilotHeadNodeId;
    if (gfx && g_TypeBindingDefaults.pilotModelId != -1) pilot = gfx->gfxGetModel(g_TypeBindingDefaults.pilotModelId);
  }
  s->seatModelId = s->seatModelName[0] && gfx ? gfx->gfxLoadModel(s->seatModelName, nullptr, 1) : -1;
  s->canopyNodeId = findNode(b.model, s->canopyNodeName);
  checkAnimation(b.model, &s->canopyAnimationIndex);
  // These three belong to the pilot figure, whereas the canopy belongs to the aircraft model.
  // Without a pilot model they become -1.
  checkAnimation(pilot, &s->pitchAnimationIndex);
  checkAnimation(pilot, &s->rollAnimationIndex);
  checkAnimation(pilot, &s->yawAnimationIndex);
}

// Resolves the damage nodes first and then does the work specific to the type. The casts trust the
// type stamped by acftReadSystemRecord.
void bindSystem(Binding& b, SystemDataClass* s) {
  ModelClass* m = b.model;
  dmgResolveSystemNodes(s, b.modelId);
  switch (s->type) {
    case SYS_CONTROL_SURFACE:
    // High-lift devices are handled through the control surface class, here and in bindComponent,
    // so both record classes must keep that common base.
    case SYS_HIGHLIFT_DEVICE: {
      auto* c = static_cast<ControlSurfaceDataClass*>(s);
      c->nodeId = findNode(m, c->nodeName);
      extentsFromNode(b, s, c->nodeId);
      showDamageable(m, c->nodeId);
      checkAnimation(m, &c->animationIndex);
      break;
    }
    case SYS_PROP_ENGINE: bindProp(b, static_cast<PropEngineDataClass*>(s)); break;
    case SYS_JET_ENGINE: bindJet(b, static_cast<JetEngineDataClass*>(s)); break;
    case SYS_ROCKET_ENGINE: bindEngine(b, static_cast<EngineDataClass*>(s)); break;
    case SYS_REACTION_CONTROL: {
      auto* r = static_cast<ReactionControlDataClass*>(s);
      r->exhaustEmitterId = emitterId(r->exhaustEmitterName);
      break;
    }
    case SYS_FIXED_GUN: {
      // The bullet module's type list is not read yet: no gun type, no fire sound.
      auto* g = static_cast<FixedGunDataClass*>(s);
      g->gunTypeIndex = -1;
      g->gunType = nullptr;
      checkAnimation(m, &g->portAnimationIndex);
      checkAnimation(m, &g->fireAnimationIndex);
      checkAnimation(m, &g->reloadAnimationIndex);
      break;
    }
    case SYS_WEAPON_STATION: {
      auto* w = static_cast<WeaponStationDataClass*>(s);
      w->nodeId = findNode(m, w->nodeName);
      w->railNodeId = findNode(m, w->railNodeName);
      // An offset reference station uses its node only as a reference: the node stays visible and
      // gives no extent. For other stations the extent is measured and the node is then hidden.
      if (w->nodeId != -1 && !(w->flags & STATION_OFFSET_REFERENCE)) {
        extentsFromNode(b, s, w->nodeId);
        m->SetNodeVisible(w->nodeId, 0);
      }
      // The rail node is hidden for both kinds of station.
      if (w->railNodeId != -1) m->SetNodeVisible(w->railNodeId, 0);
      checkAnimation(m, &w->bombBayAnimationIndex);
      break;
    }
    case SYS_AIRBRAKE: {
      auto* a = static_cast<AirbrakeDataClass*>(s);
      a->nodeId = findNode(m, a->nodeName);
      extentsFromNode(b, s, a->nodeId);
      showDamageable(m, a->nodeId);
      a->insideNodeId = findNode(m, a->insideNodeName);
      checkAnimation(m, &a->animationIndex);
      break;
    }
    case SYS_LANDING_GEAR: bindGear(b, static_cast<LandingGearDataClass*>(s)); break;
    case SYS_ARRESTER_HOOK: {
      auto* h = static_cast<ArresterHookDataClass*>(s);
      h->nodeId = findNode(m, h->nodeName);
      extentsFromNode(b, s, h->nodeId);
      checkAnimation(m, &h->animationIndex);
      break;
    }
    case SYS_LIGHT: {
      auto* l = static_cast<LightDataClass*>(s);
      l->nodeId = findNode(m, l->nodeName);
      // A light cannot move without a node. Clearing the flag first also protects the next line,
      // because inNodeAxes needs a valid node and model.
      if (l->nodeId == -1) l->flags &= ~LIGHT_MOVING;
      if (l->flags & LIGHT_MOVING) l->nodePosition = inNodeAxes(b, l->nodeId, l->centre);
      break;
    }
    case SYS_PILOT_COCKPIT: bindSeat(b, static_cast<CrewSeatDataClass*>(s)); break;
    case SYS_GUNNER_STATION: {
      auto* g = static_cast<GunnerStationDataClass*>(s);
      // A gunner station is bound as a crew seat too. The pitch and yaw nodes found below are read
      // later by linkGunners.
      bindSeat(b, g);
      g->bodyNodeId = findNode(m, g->bodyNodeName);
      g->pitchNodeId = findNode(m, g->pitchNodeName);
      g->yawNodeId = findNode(m, g->yawNodeName);
      break;
    }
    case SYS_FUEL_TANK: s->structurePoints *= 1000.0f; break;
    case SYS_ANIMATION: checkAnimation(m, &static_cast<AnimationDataClass*>(s)->animationIndex); break;
    default: break;
  }
}

// Binds the component's own nodes, then its systems, then settles the flags that depend on both.
// The moving surface test needs the systems list, and the vortex position needs nodeId.
void bindComponent(Binding& b, AircraftComponentDataClass* c) {
  GFXInterface* gfx = g_ObjWorld.gfx;
  ModelClass* m = b.model;
  dmgResolveComponentNodes(c, b.modelId);
  if (m && gfx) {
    // Components not marked for the cockpit view are set to shadow only, and the destroyed part
    // gets the same state as the intact one.
    const int state = (c->flags & COMP_SHOW_FROM_COCKPIT) ? MODEL_NODE_DRAWN : MODEL_NODE_SHADOW_ONLY;
    c->nodeId = c->nodeName[0] ? gfx->gfxFindModelNode(b.modelId, c->nodeName) : -1;
    if (c->nodeId != -1) {
      m->SetNodeTreeState(c->nodeId, state);
      showDamageable(m, c->nodeId);
    }
    // Uses the node ids in the damage list, so it has to follow dmgResolveComponentNodes.
    for (int i = 0; i < c->damageNodes.count; ++i) showDamageable(m, c->damageNodes.entries[i].nodeId);
    c->destroyedNodeId = c->destroyedNodeName[0] ? gfx->gfxFindModelNode(b.modelId, c->destroyedNodeName) : -1;
    if (c->destroyedNodeId != -1) {
      m->SetNodeTreeState(c->destroyedNodeId, state);
      // The destroyed part starts hidden, as the aircraft begins intact.
      m->SetNodeVisible(c->destroyedNodeId, 0);
      m->ApplyDestroyedTexture(c->destroyedNodeId);
      m->SetNodeDestroyedState(c->destroyedNodeId, 0);
    }
  }
  for (int i = 0; i < c->systems.GetCount(); ++i) bindSystem(b, static_cast<SystemDataClass*>(c->systems.GetAt(i)));

  // A moving surface keeps its control system only when that system moves it.
  if (c->flags & COMP_MOVING_SURFACE) {
    // A null result is allowed and counts as a failed check. The type is tested before the flags,
    // since only those two types can be read as a control surface.
    auto* s = static_cast<SystemDataClass*>(c->systems.GetAt(c->controlSystemIndex));
    bool ok = s && (s->type == SYS_CONTROL_SURFACE || s->type == SYS_HIGHLIFT_DEVICE) &&
              (static_cast<ControlSurfaceDataClass*>(s)->flags & SURFACE_MOVING);
    if (!ok) {
      // Flag and index are cleared together, so a component with the flag set can be relied on to
      // have a valid moving surface.
      c->flags &= ~COMP_MOVING_SURFACE;
      c->controlSystemIndex = -1;
    }
  }
  c->vortexNodePosition = {0, 0, 0};
  if (c->flags & COMP_VORTEX_EMITTER) {
    c->vortexEmitterId = emitterId(c->vortexEmitterName);
    // Without a usable emitter the flag goes, so a component that keeps it has an id other than
    // -1.
    if (c->vortexEmitterId == -1) c->flags &= ~COMP_VORTEX_EMITTER;
    else if ((c->flags & COMP_VORTEX_NODE_OFFSET) && m && c->nodeId != -1)
      c->vortexNodePosition = inNodeAxes(b, c->nodeId, c->vortexPosition);
  }
}

// Gives each sound kind an id and reports the largest squared range among the three engine sounds.
void bindSounds(AircraftTypeClass* t, float* rangeSquared) {
  SNDInterface* snd = g_ObjWorld.snd;
  AircraftSoundDataClass& s = t->sound;
  const AircraftSoundDataClass& base = g_ListSettings.baseSound;
  for (int k = 0; k < SOUND_KIND_COUNT; ++k) {
    // An unnamed kind takes over the base sound's id, which may itself be -1.
    if (!s.names[k][0]) {
      s.ids[k] = base.ids[k];
      continue;
    }
    s.ids[k] = snd ? snd->sndFindSound(s.names[k]) : -1;
    // A sound the manager does not know yet is made like the base sound of its kind.
    if (s.ids[k] == -1 && base.ids[k] != -1 && snd) {
      int handle = -1;
      s.ids[k] = snd->sndLoadSoundLike(&handle, s.names[k], base.ids[k]);
    }
  }
  *rangeSquared = 0.0f;
  // Runs after the fallbacks, so base sounds count too. With ranges of 1000, 2000 and none, the
  // result is 4000000; with no usable engine sound it stays 0.
  for (int k : {SOUND_ENGINE, SOUND_AFTERBURNER, SOUND_DAMAGED_ENGINE})
    if (s.ids[k] != -1 && snd) {
      float r = snd->sndGetSoundRange(s.ids[k]);
      *rangeSquared = std::max(*rangeSquared, r * r);
    }
}

// Gives each flexible gun the pivots of the gunner station with the same gunnerId. It needs the
// yaw and pitch node ids that bindSystem stored, so it runs after all components are bound.
void linkGunners(Binding& b) {
  AircraftTypeClass* t = b.type;
  if (t->gunnerCount <= 0) return;
  // Gunners are collected in a pass of their own because a gun may stand before its gunner in the
  // component list.
  std::vector<GunnerStationDataClass*> gunners;
  for (int ci = 0; ci < t->componentCount; ++ci)
    for (int si = 0; si < t->components[ci].systems.GetCount(); ++si) {
      auto* s = static_cast<SystemDataClass*>(t->components[ci].systems.GetAt(si));
      if (s->type == SYS_GUNNER_STATION) gunners.push_back(static_cast<GunnerStationDataClass*>(s));
    }
  for (int ci = 0; ci < t->componentCount; ++ci)
    for (int si = 0; si < t->components[ci].systems.GetCount(); ++si) {
      auto* s = static_cast<SystemDataClass*>(t->components[ci].systems.GetAt(si));
      if (s->type != SYS_FLEXIBLE_GUN) continue;
      auto* g = static_cast<FlexibleGunDataClass*>(s);
      g->gunTypeIndex = -1;
      g->gunType = nullptr;
      // Zero pivots remain when there is no model, no matching gunner or no node; the muzzle
      // offset then equals the muzzle position.
      g->pitchPivotOffset = g->yawPivotPosition = {0, 0, 0};
      if (b.model) {
        // If two stations share a gunnerId, the first in component order wins.
        auto it = std::find_if(gunners.begin(), gunners.end(),
                               [&](GunnerStationDataClass* q) { return q->gunnerId == g->gunnerId; });
        if (it != gunners.end()) {
          VectorClass offset{0, 0, 0};
          if ((*it)->yawNodeId != -1) {
            b.model->GetNodeOffset((*it)->yawNodeId, &offset);
            g->yawPivotPosition = offset - b.cg;
          }
          if ((*it)->pitchNodeId != -1) {
            b.model->GetNodeOffset((*it)->pitchNodeId, &offset);
            // The pitch pivot is stored relative to the yaw pivot. With the centre of gravity at y
            // 1, the yaw node at 3 and the pitch node at 3.5, the yaw pivot is 2 and the pitch
            // offset is 3.5 - (1 + 2) = 0.5.
            g->pitchPivotOffset = offset - (b.cg + g->yawPivotPosition);
          }
        }
      }
      // Completes the chain from yaw pivot to pitch pivot to muzzle, so the three add up to the
      // muzzle position again. Continuing the numbers above, a muzzle at y 4 gives 4 - (0.5 + 2) =
      // 1.5.
      g->muzzleOffset = g->muzzlePosition - (g->pitchPivotOffset + g->yawPivotPosition);
    }
}

}  // namespace

TypeBindingDefaults g_TypeBindingDefaults;

// Fills six tables of component positions in the list, sorted by centre along each axis in both
// directions. A component with a negative index is left out, and the unused tail of each table
// stays -1.
void acftBuildComponentOrder(AircraftTypeClass* t) {
  int order[ACFT_MAX_COMPONENTS];
  for (int table = 0; table < ORDER_TABLE_COUNT; ++table)
    for (int16_t& e : t->componentOrder[table]) e = -1;
  // Axis 0 is y, 1 is x and 2 is z; the two arrays of table numbers below must keep the same
  // order.
  auto key = [&](int i, int axis) {
    const VectorClass& c = t->components[i].centre;
    return axis == 0 ? c.y : axis == 1 ? c.x : c.z;
  };
  // Ascending tables and the descending ones that reverse them: y, x, z.
  const int ascending[3] = {ORDER_Y_ASCENDING, ORDER_X_ASCENDING, ORDER_Z_ASCENDING};
  const int descending[3] = {ORDER_Y_DESCENDING, ORDER_X_DESCENDING, ORDER_Z_DESCENDING};
  for (int axis = 0; axis < 3; ++axis) {
    int n = 0;
    for (int i = 0; i < t->componentCount && i < ACFT_MAX_COMPONENTS; ++i) {
      if (t->components[i].index < 0) continue;
      // Before the first one with a strictly larger key: equal keys keep their list order.
      int at = 0;
      while (at < n && !(key(order[at], axis) > key(i, axis))) ++at;
      // Opens a gap for the insertion. With y centres 2, 1 and 2 the order becomes 1, 0, 2.
      for (int j = n; j > at; --j) order[j] = order[j - 1];
      order[at] = i;
      ++n;
    }
    for (int j = 0; j < n; ++j) {
      t->componentOrder[ascending[axis]][j] = static_cast<int16_t>(order[j]);
      // A plain reversal, so components with equal keys appear here in reverse list order: the
      // example above gives 2, 0, 1.
      t->componentOrder[descending[axis]][j] = static_cast<int16_t>(order[n - 1 - j]);
    }
  }
}

// Fits a line through the contact points and reads pitch and height from it. No points give zeros.
GroundAttitude acftFitGroundAttitude(const float* y, const float* z, int n) {
  GroundAttitude out{0.0f, 0.0f};
  if (n <= 0) return out;
  // One point cannot give a slope, so the aircraft stands level with the contact at ground height.
  if (n == 1) {
    out.height = -z[0];
    return out;
  }
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int i = 0; i < n; ++i) {
    sx += y[i];
    sy += z[i];
    sxx += double(y[i]) * y[i];
    sxy += double(y[i]) * z[i];
  }
  // This is zero when all y values are equal, and the slope would then divide by zero. The test
  // below is relative to the size of the sums, so it works for small and large aircraft.
  const double den = n * sxx - sx * sx;
  // Gears at one forward position leave nothing to fit: level, at their mean height. Rounding
  // leaves the divisor tiny there, not zero.
  if (!(std::fabs(den) > 1e-9 * (n * sxx + 1e-12))) {
    out.height = float(-sy / n);
    return out;
  }
  // With contacts at y 4, z -2 and y -1, z -1.5, the divisor is 25, the slope -0.1 and the
  // intercept -1.6. The pitch is then about 0.0997 and the height about 1.592.
  const double slope = (n * sxy - sx * sy) / den;
  const double intercept = sy / n - slope * sx / n;
  const double angle = -std::atan2(slope, 1.0);
  out.pitch = float(angle);
  // The cosine turns the vertical intercept into the perpendicular distance from the centre of
  // gravity to the ground line.
  out.height = float(-(std::cos(angle) * intercept));
  return out;
}

// Collects the contact point of each gear that touches the ground and fits the attitude to them.
// It reads deployedCentre, so the gear must have been bound before.
void acftComputeGroundAttitude(AircraftTypeClass* t) {
  GroundAttitude a{0.0f, 0.0f};
  std::vector<float> ys, zs;
  bool allZero = true;
  if (t->gearContactCount >= 1) {
    for (int ci = 0; ci < t->componentCount; ++ci)
      for (int si = 0; si < t->components[ci].systems.GetCount(); ++si) {
        auto* s = static_cast<SystemDataClass*>(t->components[ci].systems.GetAt(si));
        if (s->type != SYS_LANDING_GEAR) continue;
        auto* g = static_cast<LandingGearDataClass*>(s);
        if (g->flags & GEAR_NO_CONTACT) continue;
        ys.push_back(g->deployedCentre.y);
        // The bottom of the wheel, raised by half the shock stroke. A centre at z -1.5 with radius
        // 0.4 and stroke 0.2 gives -1.8.
        zs.push_back(g->deployedCentre.z - g->rollingRadius + 0.5f * g->shockStroke);
        allZero = allZero && std::fabs(g->deployedCentre.z) <= kSmallestNormal;
      }
  }
  // Without any contact the aircraft rests level on its lowest component box. Since the search
  // starts at 0, the height is never negative: lowest points of -0.8 and -1.2 give 1.2.
  if (ys.empty()) {
    float lowest = 0.0f;
    for (int ci = 0; ci < t->componentCount; ++ci)
      if (t->components[ci].index >= 0) lowest = std::min(lowest, t->components[ci].boxMin.z);
    a.height = -lowest;
  } else if (!allZero) {
    a = acftFitGroundAttitude(ys.data(), zs.data(), int(ys.size()));
  }
  t->groundHeight = a.height;
  // A pitch given in the data wins over the fitted one, but the height is still the computed one.
  if (!(t->typeFlags & TYPE_GROUND_PITCH_GIVEN)) t->groundPitch = a.pitch;
}

// Runs the whole binding in a fixed order. Components come before the ground attitude and the
// gunner links, because those use the measured gear centres and the resolved node ids. A missing
// model does not stop the load; the type is then bound with the data from its file.
void acftLoadType(AircraftTypeClass* t) {
  GFXInterface* gfx = g_ObjWorld.gfx;
  Binding b{t, -1, nullptr, t->cgPosition, 0.0f};
  bindSounds(t, &b.rangeSquared);
  b.modelId = gfx ? gfx->gfxLoadModel(t->name, nullptr, 1) : -1;
  b.model = gfx && b.modelId != -1 ? gfx->gfxGetModel(b.modelId) : nullptr;
  // An id without a model is dropped, so a modelId other than -1 means that a model was obtained.
  if (!b.model) b.modelId = -1;
  t->modelId = b.modelId;
  for (int i = 0; i < t->componentCount; ++i)
    if (t->components[i].index >= 0) bindComponent(b, &t->components[i]);
  t->cockpit.loaded = 0;
  acftBuildComponentOrder(t);
  acftComputeGroundAttitude(t);
  linkGunners(b);
  t->sound.audibleRangeSquared = b.rangeSquared;
  // Set last; LoadMarked and LoadForObject skip a type that has this set.
  t->bound = 1;
}

// Frees the components and the cockpit seats, but not the type itself. The destructor and Reload
// both use it, so a type may pass through here twice; the cleared pointer and count make the
// second component pass do nothing.
void acftFreeTypeData(AircraftTypeClass* t) {
  for (int ci = 0; ci < t->componentCount; ++ci) {
    AircraftComponentDataClass& c = t->components[ci];
    if (ComponentAeroDataClass* a = c.aero) {
      if (StallDataClass* s = a->stall) {
        // The stall tables are deleted only when the flags say that the record owns them. A table
        // without its flag belongs elsewhere, and deleting it here would free it twice.
        if (s->flags & STALL_OWN_LIFT) delete s->liftTable;
        if (s->flags & STALL_OWN_DRAG) delete s->dragTable;
        if (s->flags & STALL_OWN_XAC_SHIFT) delete s->xacShiftTable;
        delete s;
      }
      delete a->downwash;
      delete a;
      c.aero = nullptr;
    }
    // The records are deleted before the list is freed, since the list is the way to reach them.
    for (int si = 0; si < c.systems.GetCount(); ++si) acftDeleteSystemRecord(static_cast<SystemDataClass*>(c.systems.GetAt(si)));
    c.systems.Free();
    dmgFreeComponentNodeLists(&c);
  }
  delete[] t->components;
  t->components = nullptr;
  t->componentCount = 0;
  acftFreeCockpitSeats(&t->cockpit);
}
