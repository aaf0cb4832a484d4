/*
 * Models the damageable parts of an object: components, each owning the systems that the factory
 * makes from its record. The frame passes walk per-purpose lists of systems and skip the inactive
 * ones. Hits and blasts lose energy to the component's armour, then wear down its structure and
 * its systems; a part whose structure is used up is disabled or destroyed, its model nodes are
 * hidden or thrown off as debris, and the authoritative copy tells the others. Parts share the
 * owner's ObjectStateBlock, where they raise the damage state, add mass and set status bits.
 */
#include "ComponentClass.h"

#include <cstring>
#include <new>
#include <vector>

#include "DamageData.h"
#include "DamageEffects.h"
#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "Shell.h"
#include "interfaces/gfx.h"
#include "interfaces/net.h"
#include "interfaces/obj.h"

// While this is null CreateByType returns null, and a component built then has no systems, so it
// has to be set before objects are made.
SystemClass::Factory SystemClass::s_Factory = nullptr;

namespace {

// Network message codes of the damage parts.
constexpr int kMsgComponentDestroyed = 3;
// Carries three words: component index, system index and detach. Component destruction carries the
// component index and detach, damaged nodes just the component index.
constexpr int kMsgSystemDisabled = 4;
constexpr int kMsgDamageNodes = 12;

// Raises the state and never lowers it, so a lightly damaged part cannot hide earlier heavy
// damage.
void raiseState(ObjectStateBlock* owner, int atLeast) {
  if (owner && owner->damageState < atLeast) owner->damageState = atLeast;
}

int ownerDrawn(const ObjectStateBlock* owner) { return (owner->status & STATUS_DRAWN) != 0; }

// The authoritative copy tells the others, until it is killed.
void sendFromOwner(ObjectStateBlock* owner, int code, const int32_t* words, int count) {
  if (!owner || !owner->object || !g_ObjWorld.net) return;
  // The mask selects the object flags that mark the sending copy; a zero mask sends nothing. The
  // count is in 32-bit words and goes out as bytes.
  int mask = g_ObjWorld.flags.netObject;
  if (!mask || !(owner->object->GetFlags() & mask) || (owner->status & STATUS_KILLED)) return;
  g_ObjWorld.net->netSendObjectMessage(owner->object->GetID(), code, count * 4, words);
}

void hideNode(ModelClass* model, int node) {
  if (node >= 0) model->SetNodeVisible(node, 0);
}

void damageNode(ModelClass* model, int node) {
  if (node >= 0) model->SetNodeDamagedState(node, 1);
}

ModelClass* cutNode(ModelClass* model, int node) {
  return node >= 0 ? model->DetachNode(node) : nullptr;
}

// The remove nodes are hidden; the detach nodes are thrown off as system debris when the
// owner was drawn this frame and detach is set, else hidden.
void removeNodeLists(ObjectStateBlock* owner, const DamageNodeListClass& removeNodes,
                     const DamageNodeListClass& detachNodes, int detach) {
  ModelClass* model = owner->model;
  if (!model) return;
  for (int i = 0; i < removeNodes.count; ++i) hideNode(model, removeNodes.entries[i].nodeId);
  // An owner that was not drawn gets no debris: its nodes are just hidden.
  int throwOff = detach && ownerDrawn(owner);
  for (int i = 0; i < detachNodes.count; ++i) {
    int node = detachNodes.entries[i].nodeId;
    if (node < 0) continue;
    if (!throwOff) {
      hideNode(model, node);
      continue;
    }
    ModelClass* part = cutNode(model, node);
    if (!part) continue;
    PositionClass at = owner->body->position;
    model->GetNodeWorldPosition(node, &at);
    const PositionClass& from = owner->body->position;
    // The part flies outward from the body's position through its node at the debris speed, on top
    // of the owner's own velocity.
    VectorClass out{static_cast<float>(at.x - from.x), static_cast<float>(at.y - from.y),
                    static_cast<float>(at.z - from.z)};
    out.Normalize();
    VectorClass launch = out * g_SystemDebris.velocity;
    VectorClass v = owner->body->velocity;
    // On the ground the owner's vertical speed is left out, so that it does not add to the throw.
    if (owner->status & STATUS_ON_GROUND) v.z = 0.0f;
    launch = launch + v;
    g_SystemDebris.SpawnFromModel(part, &launch);
  }
}

}  // namespace

// ---- systems ---------------------------------------------------------------------------------

SystemClass* SystemClass::CreateByType(const SystemDataClass* record, ObjectStateBlock* owner) {
  return s_Factory ? s_Factory(record, owner) : nullptr;
}

SystemClass::SystemClass(const SystemDataClass* data, ObjectStateBlock* owner) : m_Owner(owner), m_Data(data) {
  // InitialStructure reads m_Data, which the initializer list has set by now.
  m_Structure = InitialStructure();
  if (data) m_Position = data->centre;
}

float SystemClass::InitialStructure() const {
  float points = m_Data ? m_Data->structurePoints : 0.0f;
  // At least one point, NaN included. This keeps the damage fraction's division away from zero and
  // lets a record without points still make a working system.
  return points > 1.0f ? points : 1.0f;
}

float SystemClass::ArmorOfSide(int side) const {
  return m_Data && side >= 0 && side < 6 ? m_Data->armor[side] : 0.0f;
}

int SystemClass::GetSystemId() { return m_Data ? m_Data->id : -1; }
int SystemClass::IsActive() { return m_Active; }
// Called by the component after the factory returns, so a system's constructor cannot rely on its
// indices yet.
void SystemClass::SetIndices(int systemIndex, int componentIndex) {
  m_SystemIndex = systemIndex;
  m_ComponentIndex = componentIndex;
}
void SystemClass::UpdateForces() {}
void SystemClass::Update() {}
void SystemClass::UpdateModel() {}
void SystemClass::UpdateSystem() {}
// The base belongs to no list. The component asks these four while it is being built and keeps the
// answers, so a later change does not move a system between lists.
int SystemClass::InForceList() { return 0; }
int SystemClass::InUpdateList() { return 0; }
int SystemClass::InModelList() { return 0; }
int SystemClass::InSystemList() { return 0; }

// The base marks the system inactive, which takes it out of the frame passes and further damage.
// It touches no nodes and sends no message; MovingPartClass adds both.
void SystemClass::Disable(int, int) {
  raiseState(m_Owner, DAMAGE_HEAVY);
  m_Active = 0;
}

void SystemClass::Remove() {}

int SystemClass::HitTest(const VectorClass* impact, const VectorClass* from) {
  if (!m_Data) return 0;
  BoundingBoxClass box{m_Data->boxMax, m_Data->boxMin};
  return boxIntersectsLine(&box, impact, from);
}

// Returns the energy left for whatever lies behind. An inactive system lets everything through,
// while a system that survives absorbs the whole hit.
float SystemClass::TakeHit(int side, float energy) {
  if (!m_Active) return energy;
  if (m_Data && (m_Data->armored & 0x1)) {
    energy -= dmgEffectiveArmor(ArmorOfSide(side));
    if (!(energy > 0.0f)) return 0.0f;
  }
  float d = objRandomFloat(energy);
  if (rndPercentChance(25)) OnHit();
  // Kept from before the damage, as the structure used up is what the hit loses: energy 100
  // against 30 points, with a draw of 60, disables the system and passes on 70.
  float left = m_Structure;
  return ApplyDamage(d) ? energy - left : 0.0f;
}

void SystemClass::TakeBlast(const VectorClass* centre, float energy, float radiusSquared) {
  if (!m_Active) return;
  VectorClass v = *centre - m_Position;
  // Distance from the surface of the system's sphere, not from its centre. Within one unit there
  // is no falloff, which also avoids dividing by tiny distances.
  float d = v.Length() - (m_Data ? m_Data->radius : 0.0f);
  if (d > 1.0f && d * d >= radiusSquared) return;
  // Two measures of the blast: through is compared with the armour and falls with the fourth power
  // of distance, damage falls with the third. At distance 2 and energy 100 they are 2.5 and 0.25.
  float damage = 0.02f * energy, through = 0.4f * energy;
  if (d > 1.0f) through /= d * d * d * d;
  if (m_Data && (m_Data->armored & 0x1)) {
    // v points from the system to the blast, so this is the armour of the side facing it.
    float a = dmgEffectiveArmor(ArmorOfSide(dmgArmorSideOfDirection(&v)));
    if (through <= a) return;
    // The damage shrinks by the share the armour stops: 40 against armour 10 leaves three
    // quarters. Armour of one or less can stop a blast but does not weaken one that gets through.
    if (a > 1.0f) damage *= (through - a) / through;
  }
  if (d > 1.0f) damage /= d * d * d;
  OnBlast();
  ApplyDamage(objRandomFloat(damage));
}

void SystemClass::OnHit() {}
void SystemClass::OnBlast() {}
int SystemClass::IsDamageable() { return 1; }

int SystemClass::ApplyDamage(float damage) {
  // A fatal blow leaves m_Structure as it was and goes through the virtual Disable, with detach
  // and send set. Returns 1 when the system was disabled.
  if (damage >= m_Structure) {
    Disable(1, 1);
    return 1;
  }
  m_Structure -= damage;
  m_DamageFraction = 1.0f - m_Structure / InitialStructure();
  return 0;
}

// ---- moving parts ----------------------------------------------------------------------------

MovingPartClass::MovingPartClass(const SystemDataClass* data, ObjectStateBlock* owner, int modelNode)
    : SystemClass(data, owner), m_ModelNode(modelNode) {}

void MovingPartClass::Disable(int detach, int send) {
  // The node test makes this part run once: the node index is cleared below, so a second call
  // neither throws debris nor sends the message again.
  if (m_Active && m_ModelNode >= 0 && m_Owner && m_Owner->model) {
    // The damaged look must be set while the node is still on the model, so that a thrown off part
    // carries it.
    ShowDamagedNode();
    RemoveNodes(detach);
    ModelClass* part = detach && ownerDrawn(m_Owner) ? cutNode(m_Owner->model, m_ModelNode) : nullptr;
    if (part)
      g_SystemDebris.SpawnFromObject(part, m_Owner, &m_Position, DEBRIS_TRAIL_NONE);
    else
      hideNode(m_Owner->model, m_ModelNode);
    if (send) {
      const int32_t words[3] = {m_ComponentIndex, m_SystemIndex, detach};
      sendFromOwner(m_Owner, kMsgSystemDisabled, words, 3);
    }
    m_ModelNode = -1;
  }
  // Runs even without a node or model, so the part is marked inactive in each case.
  SystemClass::Disable(detach, send);
}

float MovingPartClass::TakeHit(int side, float energy) {
  float before = m_Structure;
  float left = SystemClass::TakeHit(side, energy);
  // Lower structure means damaged but still working. After a fatal hit the structure is unchanged,
  // and Disable has already dealt with the node.
  if (m_Structure < before) ShowDamagedNode();
  return left;
}

void MovingPartClass::TakeBlast(const VectorClass* centre, float energy, float radiusSquared) {
  float before = m_Structure;
  SystemClass::TakeBlast(centre, energy, radiusSquared);
  if (m_Structure < before) ShowDamagedNode();
}

void MovingPartClass::ShowDamagedNode() {
  if (m_Owner && m_Owner->model) damageNode(m_Owner->model, m_ModelNode);
}

void MovingPartClass::RemoveNodes(int detach) {
  if (m_Owner && m_Data) removeNodeLists(m_Owner, m_Data->removeNodes, m_Data->detachNodes, detach);
}

// ---- components ------------------------------------------------------------------------------

ComponentClass::ComponentClass(const ComponentDataClass* data, ObjectStateBlock* owner) : m_Data(data), m_Owner(owner) {
  // The record is read without a test here, so it must not be null, although several methods below
  // allow for that.
  m_Index = data->index;
  const int listed = data->systems.GetCount();
  std::vector<SystemClass*> made;
  made.reserve(listed);
  int total = 0;
  for (int i = 0; i < listed; ++i) {
    SystemClass* s = SystemClass::CreateByType(static_cast<const SystemDataClass*>(data->systems.GetAt(i)), owner);
    if (!s) continue;
    // The system index is the place in the record's list. When the factory refuses a record the
    // later systems keep their numbers, which then differ from the index GetSystem takes.
    s->SetIndices(i, m_Index);
    made.push_back(s);
    // One slot for the full list and one for each pass the system joins: two systems, one in a
    // single pass and the other in two, need five slots.
    total += 1 + (s->InForceList() != 0) + (s->InUpdateList() != 0) + (s->InModelList() != 0) + (s->InSystemList() != 0);
  }
  if (total > 0) m_SystemBlock = new (std::nothrow) SystemClass*[total];
  // Without the block the systems could not be reached or freed later, so they are deleted now and
  // the component goes on without any.
  if (!m_SystemBlock) {
    for (SystemClass* s : made) delete s;
    made.clear();
  }
  int n = 0;
  for (int l = 0; l < LIST_COUNT; ++l) {
    // The lists lie one after another in the block, each ending where the next starts. GetSystem
    // and the destructor index from the block's start, so LIST_ALL has to come first.
    m_ListStart[l] = n;
    for (SystemClass* s : made) {
      // These must give the same answers as in the counting loop above, or the block would be
      // written past its end.
      const int in = l == LIST_ALL      ? 1
                     : l == LIST_FORCE  ? s->InForceList()
                     : l == LIST_UPDATE ? s->InUpdateList()
                     : l == LIST_MODEL  ? s->InModelList()
                                        : s->InSystemList();
      if (in) m_SystemBlock[n++] = s;
    }
  }
  // The closing entry gives the last list its end.
  m_ListStart[LIST_COUNT] = n;
  m_Centre = data->centre;
  // Sets the world centre at once, so it holds a real point before the first Update.
  if (owner && owner->body) owner->body->BodyToWorldPoint(m_WorldCentre, m_Centre);
  m_Structure = InitialStructure();
  m_DamageFraction = 0.0f;
  m_DamageLevel = 0;
  // With no model or no node of its own the component counts as already shown, which makes
  // DamageNodes return at once and send nothing.
  m_NodesShown = !owner || !owner->model || data->nodeId < 0;
  m_Active = 1;
}

ComponentClass::~ComponentClass() {
  // Deletes through the full list alone; the other lists repeat the same pointers and would free
  // them twice.
  for (int i = 0; i < ListCount(LIST_ALL); ++i) delete m_SystemBlock[i];
  delete[] m_SystemBlock;
}

float ComponentClass::InitialStructure() const {
  float points = m_Data ? m_Data->structurePoints : 0.0f;
  return points > 1.0f ? points : 1.0f;
}

float ComponentClass::ArmorOfSide(int side) const {
  return m_Data && side >= 0 && side < 6 ? m_Data->armor[side] : 0.0f;
}

BoundingBoxClass ComponentClass::Box() const {
  BoundingBoxClass box{};
  if (m_Data) box = {m_Data->boxMax, m_Data->boxMin};
  return box;
}

// Such a component is just a holder: hits, blasts and fragments wear down its systems, not its own
// structure.
int ComponentClass::IsDummyWithSystems() const { return m_Data && m_Data->dummyComponent && ListCount(LIST_ALL) > 0; }

void ComponentClass::MarkLastDamaged() {
  // The owner gets the address of the level, not a copy, so it sees later changes, and the pointer
  // is good only while this component exists.
  if (m_Owner) m_Owner->lastDamaged = &m_DamageLevel;
}

int ComponentClass::IsActive() { return m_Active; }
int ComponentClass::GetIndex() { return m_Index; }
int ComponentClass::IsRoot() { return !m_Data || m_Data->parentIndex == -1; }

int ComponentClass::IsAttached() {
  if (IsRoot()) return 1;
  int parent = m_Data->parentIndex;
  // Looks at the direct parent's flag alone. A parent index outside the table counts as not
  // attached.
  return parent >= 0 && parent < OBJECT_MAX_COMPONENTS ? m_Owner->attached[parent] : 0;
}

template <typename Call>
void ComponentClass::ForActive(SystemList list, Call call) {
  // Activity is tested just before each call, so a system disabled by an earlier one in the same
  // pass is skipped.
  SystemClass* const* systems = List(list);
  for (int i = 0, n = ListCount(list); i < n; ++i)
    if (systems[i]->IsActive()) call(systems[i]);
}

void ComponentClass::UpdateForces() {
  ForActive(LIST_FORCE, [](SystemClass* s) { s->UpdateForces(); });
  // Adds to a running sum, so it must run once per force pass. The component's mass is added
  // whatever its systems' state.
  m_Owner->massSum += m_Data->mass;
}

void ComponentClass::Update() {
  // Moved first, so that the fire damage and the systems' updates find the centre at this frame's
  // place.
  m_Owner->body->BodyToWorldPoint(m_WorldCentre, m_Centre);
  int remote = objIsRemote(m_Owner->object);
  // Fire burns on the local copy alone and spares the root component.
  if ((m_Owner->status & STATUS_ON_FIRE) && !remote && !IsRoot() && rndPercentChance(m_Data->fireDamageChance)) {
    // The burn is a share of the full structure: a frame of 0.05 s with an inverse burn time of
    // 0.1 takes 0.5 percent. If that destroys the component its systems are already disabled, so
    // the rest of the update is skipped.
    if (ApplyDamage(m_Owner->frameTime * m_Data->inverseBurnTime * InitialStructure())) return;
  }
  ForActive(LIST_UPDATE, [](SystemClass* s) { s->Update(); });
  // A dummy holder goes with its first system.
  if (m_Data->dummyComponent && ListCount(LIST_UPDATE) > 0 && ListCount(LIST_ALL) > 0 && !GetSystem(0)->IsActive())
    Destroy(0, 1);
}

void ComponentClass::UpdateModel() {
  ForActive(LIST_MODEL, [](SystemClass* s) { s->UpdateModel(); });
}
void ComponentClass::UpdateSystems() {
  ForActive(LIST_STEP, [](SystemClass* s) { s->UpdateSystem(); });
}

void ComponentClass::Destroy(int detach, int send) {
  // Makes a second call harmless: no repeated debris, effects or messages.
  if (!m_Active) return;
  // Must come before the nodes are removed and before m_Active is cleared, as DamageNodes does
  // nothing on an inactive component.
  DamageNodes();
  MarkLastDamaged();
  raiseState(m_Owner, m_Data->damageRating);
  DisableSystems(detach);
  RemoveNodes(detach);
  // Without detach, or when the record does not ask for it, the component's own node stays on the
  // model; the listed nodes are handled either way.
  if (detach && m_Data->detachWhenDestroyed) OnDestroyed();
  if (send) {
    const int32_t words[2] = {m_Index, detach};
    sendFromOwner(m_Owner, kMsgComponentDestroyed, words, 2);
  }
  m_Active = 0;
}

void ComponentClass::Remove() {
  for (int i = 0; i < ListCount(LIST_ALL); ++i) GetSystem(i)->Remove();
}

float ComponentClass::GetEffectSize() { return m_Data ? m_Data->effectSize : 1.0f; }

void ComponentClass::ExtendBox(BoundingBoxClass* box) {
  BoundingBoxClass own = Box();
  boxAddBox(box, &own);
}

int ComponentClass::IsPointInside(const VectorClass* point) {
  BoundingBoxClass box = Box();
  return boxContainsPoint(&box, point);
}

int ComponentClass::IntersectSegment(const VectorClass* p0, const VectorClass* p1, float* t) {
  BoundingBoxClass box = Box();
  return boxSegmentHitFraction(&box, p0, p1, t);
}

int ComponentClass::HitsSegment(const VectorClass* p0, const VectorClass* p1) {
  BoundingBoxClass box = Box();
  return boxIntersectsSegment(&box, p0, p1);
}

int ComponentClass::IsHitBy(const VectorClass* impact, const VectorClass* from) {
  BoundingBoxClass box = Box();
  return boxIntersectsLine(&box, impact, from);
}

// Systems are hit first, in list order, each with the energy the one before let through. The
// structure then takes a random draw scaled by a tenth of the rest. Returns what is left for parts
// behind: 50 with a draw of 3 leaves 47 if the component holds.
float ComponentClass::TakeHit(const VectorClass* impact, const VectorClass* from, int side, float energy) {
  if (!m_Active) return energy;
  // Shown before the armour is counted, so a hit that the armour stops still leaves its mark.
  DamageNodes();
  energy -= dmgEffectiveArmor(ArmorOfSide(side));
  if (!(energy > 0.0f)) return 0.0f;
  MarkLastDamaged();
  for (int i = 0; i < ListCount(LIST_ALL) && energy > 0.0f; ++i) {
    SystemClass* s = GetSystem(i);
    if (s->IsActive() && s->IsDamageable() && s->HitTest(impact, from)) energy = s->TakeHit(side, energy);
  }
  if (IsDummyWithSystems() || !(energy > 0.0f)) return energy;
  float d = objRandomFloat(0.1f * energy);
  float left = m_Structure;
  return ApplyDamage(d) ? energy - left : energy - d;
}

int ComponentClass::TakeBlast(const VectorClass* centre, int side, float energy, float radiusSquared, int first) {
  if (!m_Active) return 0;
  float radius = m_Data->radius;
  float dist = (*centre - m_Centre).Length();
  // Distance from the surface of the component's sphere; it is negative when the blast lies
  // inside.
  float e = dist - radius;
  float through = 0.4f * energy;
  if (e > 1.0f) {
    if (e * e >= radiusSquared) return 0;
    through /= e * e * e * e;
  }
  float a = dmgEffectiveArmor(ArmorOfSide(side));
  if (through <= a) {
    // Armour that holds still shows damage when first is set, but nothing is worn down and 0 is
    // returned.
    if (first) DamageNodes();
    return 0;
  }
  DamageNodes();
  // The share of the energy that beats the armour: energy 100 gives 40 against armour 10, so 75
  // passes.
  float passed = a > 1.0f ? energy * (through - a) / through : energy;
  float damage = 0.02f * passed;
  float c = dist + radius;
  // The assured share of the damage, at most half. It shrinks when the far side of the sphere lies
  // outside the blast: with a squared radius of 100 and the far side at 20 it is 0.125. The rest
  // of the damage is random.
  float w = radiusSquared > c * c ? 0.5f : 0.5f * radiusSquared / (c * c);
  if (e > 1.0f)
    damage /= e * e * e;
  else
    w += 0.05f;
  float b = (w + objRandomFloat(1.0f - w)) * damage;
  MarkLastDamaged();
  int pieces = g_DamageEffects.GetShrapnelCount(b);
  if (pieces > 0) {
    // Prepared once with the blast's centre, then spawned piece by piece.
    g_ShrapnelDebris.PrepareFromObject(m_Owner, centre);
    for (int i = 0; i < pieces; ++i) g_ShrapnelDebris.Spawn();
  }
  // Destruction has already disabled the systems, so they need no blast of their own.
  if (!IsDummyWithSystems() && ApplyDamage(b)) return 1;
  for (int i = 0; i < ListCount(LIST_ALL); ++i) {
    SystemClass* s = GetSystem(i);
    // Each system gets the energy behind the armour rather than b, because it works out its own
    // distance and falloff.
    if (s->IsActive() && s->IsDamageable()) s->TakeBlast(centre, passed, radiusSquared);
  }
  return 1;
}

void ComponentClass::TakeFragmentHit(const VectorClass* point, float energy) {
  if (!m_Active) return;
  VectorClass v = *point - m_Centre;
  int side = dmgArmorSideOfDirection(&v);
  float b = energy - dmgEffectiveArmor(ArmorOfSide(side));
  if (!(b > 0.0f)) return;
  MarkLastDamaged();
  // No line is tested here: every active, damageable system takes a small random draw scaled by a
  // twentieth of what remains.
  for (int i = 0; i < ListCount(LIST_ALL); ++i) {
    SystemClass* s = GetSystem(i);
    if (!s->IsActive() || !s->IsDamageable()) continue;
    float d = objRandomFloat(0.05f * b);
    s->TakeHit(side, d);
    b -= d;
  }
  // What the systems did not take goes to the structure in full, without another random draw.
  if (!IsDummyWithSystems() && b > 0.0f) ApplyDamage(b);
}

void ComponentClass::DamageNodes() {
  // Runs once per component, so the damaged look is set and sent a single time however many hits
  // follow.
  if (m_NodesShown || !m_Active) return;
  ModelClass* model = m_Owner->model;
  if (model) {
    damageNode(model, m_Data->nodeId);
    for (int i = 0; i < m_Data->damageNodes.count; ++i) damageNode(model, m_Data->damageNodes.entries[i].nodeId);
  }
  const int32_t words[1] = {m_Index};
  sendFromOwner(m_Owner, kMsgDamageNodes, words, 1);
  m_NodesShown = 1;
}

int ComponentClass::GetSystemCount() { return ListCount(LIST_ALL); }
SystemClass* ComponentClass::GetSystem(int index) {
  return index >= 0 && index < ListCount(LIST_ALL) ? m_SystemBlock[index] : nullptr;
}
// Disables the systems without destroying the component, which stays active and keeps its node.
void ComponentClass::Detach() { DisableSystems(1); }

void ComponentClass::RemoveNodes(int detach) {
  if (m_Owner && m_Data) removeNodeLists(m_Owner, m_Data->removeNodes, m_Data->detachNodes, detach);
}

void ComponentClass::DisableSystems(int detach) {
  MarkLastDamaged();
  for (int i = 0; i < ListCount(LIST_ALL); ++i) {
    SystemClass* s = GetSystem(i);
    // Sends nothing per system; when Destroy is the caller, its own message covers the whole
    // component.
    if (s->IsActive()) s->Disable(detach, 0);
  }
}

void ComponentClass::OnDestroyed() {
  // A burning object gives an otherwise unmarked component level 1 before the level is handed to
  // the debris below.
  if ((m_Owner->status & STATUS_ON_FIRE) && m_DamageLevel == 0) m_DamageLevel = 1;
  int drawn = ownerDrawn(m_Owner);
  if (drawn) g_DamageEffects.StartDetachEffect(m_Owner, m_Data->effectSize);
  ModelClass* model = m_Owner->model;
  if (model && m_Data->nodeId >= 0) {
    // An undrawn component is hidden without debris, as nobody would see it fly off.
    ModelClass* part = drawn ? cutNode(model, m_Data->nodeId) : nullptr;
    if (part)
      g_ComponentDebris.SpawnFromObject(part, m_Owner, &m_Centre, m_DamageLevel);
    else
      hideNode(model, m_Data->nodeId);
  }
  if (drawn) {
    int pieces = g_DamageEffects.GetComponentShrapnelCount();
    if (pieces > 0) {
      g_ShrapnelDebris.PrepareFromObject(m_Owner, &m_Centre);
      for (int i = 0; i < pieces; ++i) g_ShrapnelDebris.Spawn();
    }
  }
  // The object has lost a part, so its extents are marked as out of date.
  m_Owner->status |= STATUS_EXTENTS_DIRTY;
}

void ComponentClass::RaiseDamageState() {
  // Sets the first state only. With 100 points to start with, 40 left gives heavy and 60 gives
  // light; a state already set is kept.
  if (m_Owner->damageState != DAMAGE_NONE) return;
  m_Owner->damageState = m_Structure < 0.5f * InitialStructure() ? DAMAGE_HEAVY : DAMAGE_LIGHT;
}

int ComponentClass::ApplyDamage(float damage) {
  if (damage >= m_Structure) {
    // As with a system, a fatal blow leaves the structure value alone. Destroy runs with detach
    // and send set, and 1 tells the caller to stop.
    Destroy(1, 1);
    return 1;
  }
  m_Structure -= damage;
  float f = 1.0f - m_Structure / InitialStructure();
  m_DamageFraction = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
  // Damage below one point wears the structure down without changing the owner's state, so small
  // burn shares do not mark it as damaged.
  if (damage >= 1.0f) RaiseDamageState();
  return 0;
}
