// The mission world at mission start and end: which areas are in play, the models of the target
// types they use, each target's height, object or model instance, the airfields' models and
// light meshes; and all of it given back when the mission ends.
#include <algorithm>
#include <cmath>
#include <vector>

#include "BoundingBoxClass.h"
#include "CollisionMeshClass.h"
#include "Dir.h"
#include "MatrixClass.h"
#include "MeshData.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "MissionWorld.h"
#include "PercentChance.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/gfx.h"
#include "interfaces/groundunit.h"
#include "interfaces/obj.h"
#include "interfaces/pts.h"
#include "interfaces/rnd.h"
#include "interfaces/ter.h"
#include "interfaces/wld.h"

namespace {

uint32_t typeBits(const TargetTypeClass* t) { return t ? static_cast<uint32_t>(t->m_TypeBit) : 0; }

bool isAirDefenseOrBalloon(const TargetTypeClass* t) {
  return typeBits(t) & (TARGET_AIR_DEFENSES | TARGET_BALLOON);
}

// The kind of ground object that stands for an air defence or balloon (LandunitRole).
int groundKindFor(uint32_t bits) {
  // The tests run in order, so a type with several of these bits takes the first kind: one that is
  // both SAM radar and launcher becomes a SAM radar.
  if (bits & TARGET_EW_RADAR) return LANDUNIT_EW_RADAR;
  if (bits & TARGET_SAM_RADAR) return LANDUNIT_SAM_RADAR;
  if (bits & TARGET_SAM_LAUNCHER) return LANDUNIT_STATIC_SAM;
  if (bits & TARGET_AAA) return LANDUNIT_STATIC_AAA;
  if (bits & TARGET_BALLOON) return LANDUNIT_BALLOON;
  return -1;
}

// The collision models loaded for the types' node lists, unloaded with the targets' objects.
std::vector<int> g_CollisionModels;

int loadModel(const char* name, const char* targetFolder) {
  GFXInterface* gfx = g_Mission.gfx;
  if (!gfx || strIsEmpty(name)) return -1;
  // Target models lie in the terrain's target folder (a model's own folder below it).
  if (strIsEmpty(targetFolder) || !dirPush()) return gfx->gfxLoadModel(name, nullptr, 0);
  // The folder was saved by dirPush, and dirPop must follow even when the change fails, or later
  // loads would start from a different folder.
  int id = dirChange(targetFolder) ? gfx->gfxLoadModel(name, nullptr, 0) : -1;
  dirPop();
  return id;
}

int effectId(const char* name) { return g_Mission.pts && !strIsEmpty(name) ? g_Mission.pts->ptsGetEffectId(name) : -1; }

// Rows are right, forward and up, the last being the cross product of the first two. A positive
// pitch raises the forward axis; with pitch 0 this is a plain turn about the vertical.
void headingPitch(float h, float p, MatrixClass* m) {
  m->row[0] = {std::cos(h), -std::sin(h), 0.0f};
  m->row[1] = {std::cos(p) * std::sin(h), std::cos(p) * std::cos(h), std::sin(p)};
  const VectorClass& r = m->row[0];
  const VectorClass& f = m->row[1];
  m->row[2] = {r.y * f.z - r.z * f.y, r.z * f.x - r.x * f.z, r.x * f.y - r.y * f.x};
}

// The models, effects and collision nodes of a type whose targets are to stand; ground-object
// types have none of their own.
void loadTypeModels(TargetTypeClass* type, const char* folder) {
  GFXInterface* gfx = g_Mission.gfx;
  if ((type->m_Flags & TARGET_TYPE_GROUND_OBJECT) || !gfx) return;
  type->m_ModelId = loadModel(type->m_ModelName, folder);
  // Without the intact model the type gets nothing else: its damaged models, effects and collision
  // nodes stay unloaded.
  if (type->m_ModelId < 0) {
    if (!strIsEmpty(type->m_ModelName))
      shellPrintf("...target type %s: model %s did not load.", type->m_Name, type->m_ModelName);
    return;
  }
  type->m_DamagedModelId = loadModel(type->m_DamagedModel, folder);
  type->m_DestroyedModelId = loadModel(type->m_DestroyedModel, folder);
  type->m_DestroyedEffectId = effectId(type->m_DestroyedEffect);
  if (type->m_SecondaryChance > 0) type->m_SecondaryEffectId = effectId(type->m_SecondaryEffect);
  type->m_EffectId = effectId(type->m_Effect);
  ModelClass* model = gfx->gfxGetModel(type->m_ModelId);
  // Draw plays an animation for any index from 0 on, so one that the model lacks is switched off
  // here for the whole type.
  if (type->m_Animation >= 0 && (!model || !model->HasAnimation(type->m_Animation))) type->m_Animation = -1;
  if (!type->m_CollisionNodes && !strIsEmpty(type->m_CollisionMesh)) {
    int mesh = loadModel(type->m_CollisionMesh, folder);
    ModelClass* meshModel = mesh >= 0 ? gfx->gfxGetModel(mesh) : nullptr;
    type->m_CollisionNodes = meshModel ? meshModel->CreateNodeList() : nullptr;
    // The id is recorded even when no node list came of it, so that UnloadTargetObjects gives the
    // model back in either case.
    if (mesh >= 0) g_CollisionModels.push_back(mesh);
  }
}

}  // namespace

// ---- target types and density ------------------------------------------------------------------

int MissionWorldClass::DensityAdmits(const TargetTypeClass* type) {
  if (!type) return 0;
  // The DETAIL_2 value serves as the mask for the detail bits. Density 0 admits types without the
  // DETAIL_1 bit, density 1 all but those with the full DETAIL_2 pattern, and 2 or more
  // everything. Negative settings count as 0.
  int detail = type->m_Flags & TARGET_TYPE_DETAIL_2;
  switch (std::max(g_Mission.groundDensity, 0)) {
    case 0: return !(detail & TARGET_TYPE_DETAIL_1);
    case 1: return detail != TARGET_TYPE_DETAIL_2;
    default: return 1;
  }
}

// ---- one target ------------------------------------------------------------------------------

void TargetClass::GetGroundOrientation(double x, double y, MatrixClass* out) const {
  // Types set to the ground follow the terrain at their point; all others, and any type when there
  // is no wld interface, stand level at their heading.
  if (m_Type && (m_Type->m_Flags & TARGET_TYPE_SET_TO_GROUND) && g_Mission.wld) {
    Position2Class p{x, y};
    g_Mission.wld->wldGetGroundOrientation(&p, m_Heading, out);
    return;
  }
  headingPitch(m_Heading, 0.0f, out);
}

void TargetClass::AttachModelInstance(ModelClass* instance, const MatrixClass& orientation) {
  // A null instance changes nothing, so m_Instance keeps its value. UpdateDamageModel therefore
  // clears it before calling, and a destroyed target without a destroyed model ends up with none.
  if (!instance) return;
  instance->SetOrientation(&orientation);
  instance->SetCastShadow(g_Mission.shadows && !(m_Type->m_Flags & TARGET_TYPE_FLAT));
  m_Instance = instance;
}

void TargetClass::UpdateBounds() {
  if (!m_Type) return;
  if (!(m_Type->m_Flags & TARGET_TYPE_COLLIDABLE) || !m_Instance) {
    // Runways without a model box get a fixed radius; it is stored in the type and so holds for
    // all targets of that type.
    if (typeBits(m_Type) & TARGET_RUNWAYS) m_Type->m_Radius = 50.0f;
    return;
  }
  // The transforms are brought up to date first, because the box depends on the orientation the
  // instance was just given.
  m_Instance->UpdateTransforms();
  BoundingBoxClass box{};
  m_Instance->GetBoundingBox(&box);
  if (m_Type->m_Flags & TARGET_TYPE_BILLBOARD) {
    // A billboard turns to the camera: its box must hold it at any heading.
    float hi = std::max(box.maximum.x, box.maximum.y), lo = std::min(box.minimum.x, box.minimum.y);
    box.maximum.x = box.maximum.y = hi;
    box.minimum.x = box.minimum.y = lo;
  }
  // Half the box's diagonal: a flat box of 6 by 8 gives 5. The radius belongs to the type, so the
  // first target measured sets it and later ones leave it alone.
  if (m_Type->m_Radius == 0.0f) m_Type->m_Radius = 0.5f * (box.maximum - box.minimum).Length();
  // In x and y the box is relative to the area's centre, while in z it is a world height. Code
  // that uses it must add the area's position to the first two alone.
  m_BoxMax[0] = box.maximum.x + m_OffsetX;
  m_BoxMax[1] = box.maximum.y + m_OffsetY;
  m_BoxMax[2] = box.maximum.z + m_Height;
  m_BoxMin[0] = box.minimum.x + m_OffsetX;
  m_BoxMin[1] = box.minimum.y + m_OffsetY;
  m_BoxMin[2] = box.minimum.z + m_Height;
}

void TargetClass::UpdateDamageModel() {
  if (!m_Type || m_Damage == 0 || (typeBits(m_Type) & TARGET_RUNWAYS)) return;
  const int state = m_Damage < 100 ? 1 : 2;
  if (m_ModelState == state) return;
  // The state is noted before anything can fail, so a type without the model is tried once per
  // state and not on each call.
  m_ModelState = static_cast<int16_t>(state);
  GFXInterface* gfx = g_Mission.gfx;
  const int model = state == 1 ? m_Type->m_DamagedModelId : m_Type->m_DestroyedModelId;
  if (!gfx) return;
  ModelClass* next = model >= 0 ? gfx->gfxCreateModelInstance(model) : nullptr;
  // A damaged target without a damaged model keeps its intact one.
  if (state == 1 && !next) return;
  // The new model takes over the old one's turn, which may follow the terrain; a target without an
  // instance falls back to its plain heading.
  MatrixClass turn = MatrixClass::Identity();
  if (m_Instance)
    m_Instance->GetOrientation(&turn);
  else
    headingPitch(m_Heading, 0.0f, &turn);
  gfx->gfxReleaseModelInstance(&m_Instance);
  m_Instance = nullptr;
  AttachModelInstance(next, turn);
  // The box is measured again for a damaged model; a destroyed target keeps the box it had.
  if (state == 1) UpdateBounds();
}

void TargetClass::Place(const TargetAreaClass& area, int areaIndex, char* systemName) {
  // These are overwritten without being released. A target that already has an instance or object
  // must go through Unload first, as SetTargetTypeOf does.
  m_ModelState = 0;
  m_Instance = nullptr;
  m_ObjectId = -1;
  m_Object = nullptr;
  m_GroundFullName = nullptr;
  m_LastDamage = 0;
  // A random start keeps targets with the same animation from moving in step.
  m_AnimationPhase = g_Shell.rnd ? g_Shell.rnd->rndGetFloat(1.0f) : 0.0f;
  const double x = area.m_Position.x + m_OffsetX, y = area.m_Position.y + m_OffsetY;
  // Floating targets keep the height PlaceTargets worked out for their whole run; the terrain
  // alone would put them on the sea bed.
  if (g_Mission.ter && !(typeBits(m_Type) & TARGET_FLOATING)) m_Height = g_Mission.ter->terGetHeight(x, y);
  // A marked target skips the random draw but still has to pass the density setting. One that
  // fails here stays listed as present, with neither model nor object.
  if (!m_Type || (!m_Marked && !rndPercentChance(m_RandomChance)) || !MissionWorldClass::DensityAdmits(m_Type)) return;

  const uint32_t bits = typeBits(m_Type);
  const bool ownType = m_Type->m_Flags & TARGET_TYPE_GROUND_OBJECT;
  // From here a target takes one of two ways: as a ground object created through the manager, or
  // as a bare model instance. The first way returns before any model is attached.
  if (ownType || isAirDefenseOrBalloon(m_Type)) {
    MissionControlClass* manager = g_Mission.manager;
    int groundType = -1;
    if (ownType) {
      groundType = m_Type->m_GroundType;
    } else if (manager) {
      int kind = groundKindFor(bits);
      bool sam = kind == LANDUNIT_SAM_RADAR || kind == LANDUNIT_STATIC_SAM;
      if (kind == LANDUNIT_STATIC_AAA) {
        // Some guns are mobile ones dug in; kind 6 also stands in where no static gun exists.
        int mobile = rndPercentChance(25);
        groundType = manager->Generator().SelectLandunitTypeForSide(mobile ? LANDUNIT_MOBILE_AAA : kind, area.m_Alignment, 1, nullptr);
        if (groundType < 0 && !mobile)
          groundType = manager->Generator().SelectLandunitTypeForSide(LANDUNIT_MOBILE_AAA, area.m_Alignment, 1, nullptr);
      } else {
        // Radar and launchers of one site are chosen with the same systemName buffer, which is how
        // the choice for one can bear on the next; other kinds pass null.
        groundType = manager->Generator().SelectLandunitTypeForSide(kind, area.m_Alignment, 1, sam ? systemName : nullptr);
      }
    }
    LandunitTypeClass* info = nullptr;
    if (groundType < 0 || !g_Mission.groundTypes || !g_Mission.groundTypes->GetType(groundType, &info) || !info ||
        !manager) {
      shellPrintf("...target area %s: no ground object for a %s target; it stands without one.", area.m_Name,
                  m_Type->m_Name);
      return;
    }
    LandunitCreationRecord r{};
    strCopy(r.typeName, info->name, sizeof r.typeName);
    r.position[0] = x;
    r.position[1] = y;
    r.position[2] = m_Height;
    r.heading = m_Heading;
    const ObjectFlagMasks& f = g_Mission.flags;
    r.flags = area.m_Alignment | f.ground;
    // Marked targets and air defences can be targeted. Unmarked ones start asleep, matching the
    // area's m_Awake of 0, until Wake clears the flag; a marked one starts awake.
    if (m_Marked || isAirDefenseOrBalloon(m_Type)) r.flags |= f.targetable;
    if (!m_Marked) r.flags |= f.asleep;
    r.typeIndex = groundType;
    r.textureSet = -1;
    r.textureKey = r.groupValue = -1;
    r.objectNumber = -1;
    m_ObjectId = manager->msnCreateObject(g_Mission.ids.landunit, g_Mission.ids.landunitGroup, &r);
    m_Object = m_ObjectId >= 0 && g_Mission.obj ? g_Mission.obj->objGetObject(m_ObjectId) : nullptr;
    m_GroundFullName = g_Mission.groundTypes->GetFullName(groundType);
    (void)areaIndex;
    return;
  }

  GFXInterface* gfx = g_Mission.gfx;
  if (!gfx) return;
  MatrixClass turn = MatrixClass::Identity();
  GetGroundOrientation(x, y, &turn);
  // The box is cleared because UpdateBounds leaves it untouched for types that do not collide, and
  // for them an old box would then count in GrowBox.
  std::fill(m_BoxMax, m_BoxMax + 3, 0.0f);
  std::fill(m_BoxMin, m_BoxMin + 3, 0.0f);
  int model = m_Type->m_ModelId;
  if (m_Damage >= 100) {
    // A target already destroyed at the start shows its destroyed model or nothing, and keeps the
    // empty box. Setting the model state here stops UpdateDamageModel from making the same swap
    // again.
    m_ModelState = 2;
    if (m_Type->m_DestroyedModelId >= 0)
      AttachModelInstance(gfx->gfxCreateModelInstance(m_Type->m_DestroyedModelId), turn);
    return;
  }
  if (m_Damage > 0) {
    m_ModelState = 1;
    // Without a damaged model the intact one stands in, just as when the damage comes during the
    // mission.
    if (m_Type->m_DamagedModelId >= 0) model = m_Type->m_DamagedModelId;
  }
  if (model >= 0) AttachModelInstance(gfx->gfxCreateModelInstance(model), turn);
  UpdateBounds();
}

void TargetClass::Unload(bool keepObjectId) {
  if (g_Mission.gfx && m_Instance) g_Mission.gfx->gfxReleaseModelInstance(&m_Instance);
  m_Instance = nullptr;
  // The object is removed only while it still lives; one that ended in flight leaves nothing to
  // remove. The id goes afterwards, as this call needs it.
  if (m_ObjectId != -1 && LiveObject() && g_Mission.manager) g_Mission.manager->msnRemoveObject(m_ObjectId);
  if (!keepObjectId) m_ObjectId = -1;
  m_Object = nullptr;
  m_GroundFullName = nullptr;
}

void TargetClass::MoveTo(const TargetAreaClass& area, double offsetX, double offsetY) {
  m_OffsetX = static_cast<float>(offsetX);
  m_OffsetY = static_cast<float>(offsetY);
  const double x = area.m_Position.x + offsetX, y = area.m_Position.y + offsetY;
  if (g_Mission.ter) m_Height = g_Mission.ter->terGetHeight(x, y);
  if (m_Instance) {
    MatrixClass turn = MatrixClass::Identity();
    GetGroundOrientation(x, y, &turn);
    m_Instance->SetOrientation(&turn);
  }
  // This follows the new offsets, height and turn, all of which enter the box.
  UpdateBounds();
  void* motion = nullptr;
  // A target with an object has no model instance to shift, so the object itself is moved, through
  // its motion interface.
  if (BaseObjectClass* object = LiveObject(); object && object->GetInterface(OBJECT_KIND_MOTION, &motion) && motion) {
    const PositionClass at(x, y, m_Height);
    static_cast<ObjectMotionClass*>(motion)->SetPosition(&at);
  }
}

// ---- one area --------------------------------------------------------------------------------

void TargetAreaClass::PlaceTargets(int areaIndex, const char* modelFolder) {
  // The box starts at zero and GrowBox only widens it, so in x and y it includes the area's centre
  // even when all targets lie to one side.
  std::fill(m_BoxMax, m_BoxMax + 3, 0.0f);
  std::fill(m_BoxMin, m_BoxMin + 3, 0.0f);
  m_Overlay = 0;
  TERInterface* ter = g_Mission.ter;
  // A run of floating targets shares the highest water level under them.
  int runStart = -1;
  float runHeight = 0;
  for (int i = 0; i < GetTargetCount(); ++i) {
    TargetClass* t = GetTarget(i);
    // Any target that does not float ends the run, so two piers with a building between them in
    // the list get separate heights.
    if (!(typeBits(t->m_Type) & TARGET_FLOATING)) {
      runStart = -1;
      continue;
    }
    const double x = m_Position.x + t->m_OffsetX, y = m_Position.y + t->m_OffsetY;
    float h = 0;
    // Over water our terrain's height is the sea bed's: a floating target rides the surface.
    if (ter)
      h = ter->terIsWater(x, y) ? std::max(ter->terGetHeight(x, y), ter->terGetWaterHeight(x, y))
                                : 0.5f * (ter->terGetHeight(x, y) + ter->terGetAltHeight(x, y));
    if (runStart < 0 || h > runHeight) runHeight = runStart < 0 ? h : std::max(h, runHeight);
    if (runStart < 0) runStart = i;
    // A higher level raises the earlier members as well: levels of 2, 5 and 3 end with all three
    // at 5. All this comes before Place, which leaves the height of floating targets alone and
    // builds on it.
    for (int k = runStart; k <= i; ++k) GetTarget(k)->m_Height = runHeight;
  }

  char systemName[64] = {};
  BaseObjectClass* radar = nullptr;
  for (int i = 0; i < GetTargetCount(); ++i) {
    TargetClass* t = GetTarget(i);
    if (t->m_Present) t->Place(*this, areaIndex, systemName);
    const uint32_t bits = typeBits(t->m_Type);
    if (t->m_Type && (t->m_Type->m_Flags & TARGET_TYPE_FLAT)) m_Overlay = 1;
    // Place has just measured the target's box, so the area's box can take it in only now.
    if (t->m_Present) GrowBox(t);
    // A launcher after a SAM radar takes the radar's orders; anything else ends the site.
    if (bits & TARGET_SAM_RADAR) {
      // This is null when the radar got no object, and its launchers then receive no order.
      radar = t->m_Object;
    } else if (bits & TARGET_SAM_LAUNCHER) {
      void* orders = nullptr;
      // The order carries the radar's address as its value, so the radar's object must exist
      // first: the list has to name a site's radar before its launchers.
      if (radar && t->m_Object && t->m_Object->GetInterface(OBJECT_KIND_ORDERS, &orders) && orders)
        static_cast<ObjectOrdersClass*>(orders)->GiveOrder(UNIT_CMD_DATA_LINK, -1, reinterpret_cast<intptr_t>(radar));
    } else {
      radar = nullptr;
      // Clearing the name ends the site, so the next one chooses its system afresh.
      systemName[0] = 0;
    }
  }
  if (m_Airfield) m_Airfield->Place(m_Position, modelFolder);
  // Areas begin asleep; the first activation step within reach wakes them.
  m_Awake = 0;
  m_AsleepTimer = 0;
}

void TargetAreaClass::GrowBox(const TargetClass* t) {
  // Targets with an object have no instance, and so no measured box to take in.
  if (!t->m_Instance) return;
  for (int k = 0; k < 3; ++k) {
    m_BoxMax[k] = std::max(m_BoxMax[k], t->m_BoxMax[k]);
    m_BoxMin[k] = std::min(m_BoxMin[k], t->m_BoxMin[k]);
  }
}

// ---- the target editor -----------------------------------------------------------------------

void MissionWorldClass::TakeInEdit(TargetAreaClass* area, const TargetClass* t) {
  // The box and reach only grow. After a move they still cover the target's old place as well as
  // the new one.
  area->GrowBox(t);
  area->TakeInReach(t);
  if (t->m_Type && (t->m_Type->m_Flags & TARGET_TYPE_FLAT)) area->m_Overlay = 1;
  area->UpdateTypeBits();
  area->CountAirDefenses();
  MarkChanged();
}

void MissionWorldClass::AddTargetAtViewPoint(int type, float heading) {
  TargetTypeClass* kind = GetTargetType(type);
  PositionClass at;
  if (!kind || !GetViewPoint(&at)) return;
  // The nearest area of any side, or of none.
  int n = -1;
  double best = 0;
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    const Position2Class& c = GetTargetArea(i)->m_Position;
    const double d = std::hypot(at.x - c.x, at.y - c.y);
    if (n < 0 || d < best) {
      n = i;
      best = d;
    }
  }
  // Without any area the index is still -1 and there is nothing to add the target to.
  TargetAreaClass* area = GetTargetArea(n);
  if (!area) return;
  if (area->m_Targets.IsFixedSize()) {
    // The reader sized the list to the file's targets: it is made growable, entries kept.
    std::vector<void*> kept;
    // The entries are copied out first because Free drops the list's contents. The targets
    // themselves are not copied, so pointers to them held elsewhere stay good.
    for (int i = 0; i < area->GetTargetCount(); ++i) kept.push_back(area->m_Targets.GetAt(i));
    area->m_Targets.Free();
    for (void* p : kept) area->m_Targets.Add(p);
  }
  // m_AddedTargets owns the new target, while the area's list holds a bare pointer. If the list
  // refuses it, pop_back destroys it and t must not be used again.
  m_AddedTargets.push_back(std::make_unique<TargetClass>());
  TargetClass* t = m_AddedTargets.back().get();
  t->m_Present = 1;
  t->m_RepairProgress = -1;
  t->m_RandomChance = 100;
  t->m_Type = kind;
  t->m_Heading = heading;
  // Taken before the Add, the count is the very slot the target will get.
  t->m_Index = area->GetTargetCount();
  t->m_ObjectId = -1;
  t->m_EffectHandle = -1;
  if (!area->m_Targets.Add(t)) {
    m_AddedTargets.pop_back();
    shellPrintf("...target area %s: no room for another target.", area->m_Name);
    return;
  }
  // Types that no target in play used were not loaded at mission start, so the model may have to
  // be fetched now.
  if (kind->m_ModelId < 0) loadTypeModels(kind, m_TargetFolder);
  t->m_OffsetX = static_cast<float>(at.x - area->m_Position.x);
  t->m_OffsetY = static_cast<float>(at.y - area->m_Position.y);
  t->m_Height = static_cast<float>(at.z);
  // The name starts empty, so a SAM added here is chosen on its own and not to fit a site already
  // standing nearby.
  char systemName[64] = {};
  t->Place(*area, n, systemName);
  TakeInEdit(area, t);
}

void MissionWorldClass::MoveTargetToViewPoint(int id) {
  TargetClass* t = GetTarget(id);
  PositionClass at;
  if (!t || !GetViewPoint(&at)) return;
  // The low 16 bits of a target id are the area's index: 0x00020005 lies in area 5. GetTarget has
  // accepted the id by now, so the area is used without a check.
  TargetAreaClass* area = GetTargetArea(id & 0xFFFF);
  t->MoveTo(*area, at.x - area->m_Position.x, at.y - area->m_Position.y);
  TakeInEdit(area, t);
}

void MissionWorldClass::SetTargetHeading(int id, float heading) {
  TargetClass* t = GetTarget(id);
  if (!t) return;
  t->m_Heading = heading;
  const TargetAreaClass* area = GetTargetArea(id & 0xFFFF);
  if (t->m_Instance) {
    MatrixClass turn = MatrixClass::Identity();
    t->GetGroundOrientation(area->m_Position.x + t->m_OffsetX, area->m_Position.y + t->m_OffsetY, &turn);
    t->m_Instance->SetOrientation(&turn);
    t->UpdateBounds();
  }
  void* motion = nullptr;
  if (BaseObjectClass* object = t->LiveObject(); object && object->GetInterface(OBJECT_KIND_MOTION, &motion) && motion) {
    auto* m = static_cast<ObjectMotionClass*>(motion);
    VectorClass angles{};
    // The angles are read first so that only the heading changes and the object keeps its other
    // two.
    m->GetAngles(&angles);
    angles.y = heading;
    m->SetAngles(&angles);
  }
  MarkChanged();
}

void MissionWorldClass::SetTargetTypeOf(int id, int type) {
  TargetClass* t = GetTarget(id);
  TargetTypeClass* kind = GetTargetType(type);
  if (!t || !kind) return;
  const int n = id & 0xFFFF;
  TargetAreaClass* area = GetTargetArea(n);
  // This must come before the new type is set and placed: Place clears instance and object without
  // releasing them.
  t->Unload();
  t->m_Type = kind;
  if (kind->m_ModelId < 0) loadTypeModels(kind, m_TargetFolder);
  char systemName[64] = {};
  if (t->m_Present) t->Place(*area, n, systemName);
  TakeInEdit(area, t);
}

// ---- airfields -------------------------------------------------------------------------------

void AirfieldClass::Place(const Position2Class& centre, const char* modelFolder) {
  m_GroundHeight = g_Mission.ter ? g_Mission.ter->terGetHeight(centre.x, centre.y) : 0.0f;
  GFXInterface* gfx = g_Mission.gfx;
  if (!gfx) return;
  // An instance already there is kept, so placing the airfield again does not leak the first one.
  if (!strIsEmpty(m_RunwayModel) && !m_RunwayInstance) {
    int model = loadModel(m_RunwayModel, modelFolder);
    m_RunwayInstance = model >= 0 ? gfx->gfxCreateModelInstance(model) : nullptr;
    if (m_RunwayInstance) {
      MatrixClass turn{};
      headingPitch(m_ReferenceHeading, 0.0f, &turn);
      m_RunwayInstance->SetOrientation(&turn);
      m_RunwayInstance->SetCastShadow(g_Mission.shadows);
    }
  }
  for (int i = 0; i < m_LightSets.GetCount(); ++i) {
    auto* set = static_cast<LightSetClass*>(m_LightSets.GetAt(i));
    set->m_GroundHeight = m_GroundHeight;
    const int n = set->m_Count;
    // Each light takes four vertices addressed by 16-bit indexes, and the limit of 0x7FFF allows
    // 8191 lights in a set. Larger or empty sets get no mesh, and drawAirfield passes them over.
    if (set->m_Mesh || n <= 0 || n * 4 > 0x7FFF) continue;
    set->m_Mesh = gfx->gfxCreateMesh(4 * n, 6 * n, 4);
    MeshData* data = nullptr;
    if (!set->m_Mesh || !set->m_Mesh->GetData(&data) || !data || !data->vertices || !data->indices) continue;
    gfx->gfxPrepareMaterial(&set->m_Material);
    // The mesh points at the material inside the light set, so the set must outlive its mesh.
    data->material = &set->m_Material;
    auto* v = static_cast<ColorVertex*>(data->vertices);
    static const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4 * n; ++k) {
      // Positions stay zero here, because drawAirfield writes them each frame to face the camera.
      // Colour, texture corners and indexes do not change and are filled once.
      v[k] = ColorVertex{};
      std::copy(set->m_Color, set->m_Color + 3, v[k].colour);
      v[k].colour[3] = 1.0f;
      v[k].uv[0] = corners[k % 4][0];
      v[k].uv[1] = corners[k % 4][1];
    }
    for (int k = 0; k < n; ++k) {
      const uint16_t b = static_cast<uint16_t>(4 * k);
      // Two triangles per light sharing the diagonal from corner 0 to corner 2: the second light
      // (k = 1) uses 4, 5, 6 and 4, 6, 7.
      const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
      std::copy(quad, quad + 6, data->indices + 6 * k);
    }
  }
}

void AirfieldClass::Unload() {
  if (!g_Mission.gfx) return;
  if (m_RunwayInstance) g_Mission.gfx->gfxReleaseModelInstance(&m_RunwayInstance);
  m_RunwayInstance = nullptr;
  for (int i = 0; i < m_LightSets.GetCount(); ++i) {
    auto* set = static_cast<LightSetClass*>(m_LightSets.GetAt(i));
    if (set->m_Mesh) g_Mission.gfx->gfxReleaseMesh(&set->m_Mesh);
    set->m_Mesh = nullptr;
  }
}

// ---- the world -------------------------------------------------------------------------------

void MissionWorldClass::LoadTargetAreaObjects() {
  // The mission's start has read LandunitDensity and Shadow.
  const int density = std::max(g_Mission.groundDensity, 0);
  MissionControlClass* manager = g_Mission.manager;
  const MissionDistanceSettings distances = manager ? manager->Settings().distance : MissionDistanceSettings{};

  // 1. The areas in play: bases of the flights, near the player's route or start, radar sites.
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    TargetAreaClass* a = GetTargetArea(i);
    a->m_InPlay = 0;
    if (!a->m_Active) continue;
    // An area that a flight targets, starts from or lands at is in play whatever its distance.
    if (manager && manager->IsAreaUsedByAircraftMission(i)) {
      a->m_InPlay = 1;
      continue;
    }
    const double d = manager ? manager->Generator().GetDistanceToPlayerRoute(a->m_Position) : 0.0;
    const double t = distances.activationDist + a->m_Radius;
    const double near = distances.nearPrimaryDist + t;
    const int level = a->m_Airfield ? 3 : density;
    // With an activation distance of 20000, a radius of 3000 and nearPrimaryDist 10000, t is 23000
    // and near 33000. Density 0 then reaches 23000 from the route, density 1 33000, density 2
    // 66000 and higher ones 132000. Airfields use the widest reach at every density.
    const double u = level <= 0 ? t : level == 1 ? near : level == 2 ? 2 * near : 4 * near;
    // Three ways into play: close enough to the route, a radar site within 300000 of it, or the
    // player's start within t. Without a manager the distances are 0.
    a->m_InPlay = static_cast<int16_t>(d < u || (a->m_Radars > 0 && d < 300000.0) ||
                                       (manager ? manager->GetDistanceFromPlayerStart(a->m_Position) : 0.0) < t);
  }

  // 2. The types that a present target of an area in play uses.
  std::vector<char> used(static_cast<size_t>(GetTargetTypeCount()), 0);
  TargetTypeClass* first = GetTargetType(0);
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    const TargetAreaClass* a = GetTargetArea(i);
    if (!a->m_InPlay) continue;
    for (int n = 0; n < a->GetTargetCount(); ++n) {
      const TargetClass* t = a->GetTarget(n);
      // The type's index is its distance from the first one, which needs the types to lie in one
      // unbroken array.
      if (t->m_Present && t->m_Type && DensityAdmits(t->m_Type)) used[static_cast<size_t>(t->m_Type - first)] = 1;
    }
  }

  // 3. Their models and effects.
  for (int n = 0; n < GetTargetTypeCount(); ++n) {
    TargetTypeClass* type = GetTargetType(n);
    // All types are reset, used or not, so that -1 means not loaded; AddTargetAtViewPoint and
    // SetTargetTypeOf test for it. This comes before step 4, where Place makes instances from
    // these ids.
    type->m_ModelId = type->m_DamagedModelId = type->m_DestroyedModelId = -1;
    type->m_DestroyedEffectId = type->m_SecondaryEffectId = type->m_EffectId = -1;
    if (used[static_cast<size_t>(n)]) loadTypeModels(type, m_TargetFolder);
  }

  // 4. The targets of the areas in play.
  for (int i = 0; i < GetTargetAreaCount(); ++i)
    if (GetTargetArea(i)->m_InPlay) GetTargetArea(i)->PlaceTargets(i, m_TargetFolder);
}

void MissionWorldClass::UnloadTargetObjects() {
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    TargetAreaClass* a = GetTargetArea(i);
    // Instances and objects are released here, ahead of the models in the next loop, so that no
    // model is unloaded while a target still shows it.
    if (a->m_Airfield) a->m_Airfield->Unload();
    // The ids stay until the next mission's date: the debrief and the results name a kill on
    // a target's object after the flight.
    for (int n = 0; n < a->GetTargetCount(); ++n) a->GetTarget(n)->Unload(true);
    a->m_Awake = 0;
  }
  for (int n = 0; n < GetTargetTypeCount(); ++n) {
    TargetTypeClass* type = GetTargetType(n);
    for (int32_t* id : {&type->m_ModelId, &type->m_DamagedModelId, &type->m_DestroyedModelId}) {
      if (*id >= 0 && g_Mission.gfx) g_Mission.gfx->gfxUnloadModel(*id);
      *id = -1;
    }
    // The node list was made from a collision model, so it is deleted before the loop below
    // unloads that model.
    delete type->m_CollisionNodes;
    type->m_CollisionNodes = nullptr;
  }
  // A model already unloaded above answers nothing here.
  for (int id : g_CollisionModels)
    if (g_Mission.gfx) g_Mission.gfx->gfxUnloadModel(id);
  g_CollisionModels.clear();
}

// ---- what the placement asks the mission manager ------------------------------------------------

int MissionControlClass::IsAreaUsedByAircraftMission(int area) {
  // Refusing negative areas keeps one from matching a flight whose own area fields are negative.
  if (area < 0) return 0;
  // The flights are numbered without gaps as far as this loop goes: it ends at the first number
  // that gives null.
  for (int n = 0; AircraftMissionClass* flight = GetAircraftMission(n); ++n)
    if (flight->m_TargetArea == area || flight->m_HomeArea == area || flight->m_LandingArea == area) return 1;
  return 0;
}

