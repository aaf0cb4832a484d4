/*
 * Answers the questions and commands put to a game object through its interface tables, working
 * directly on the owner's body, state block, components and controller. World points are turned
 * into body axes first, because sphere, box and components are tested there. Hits, blasts and kill
 * credit split on IsNetworkCopy: a copy packs body-axis values and a network identity into a
 * message, otherwise the effect is applied on the spot. HandleNetMessage takes such messages apart
 * again, checking the length and then the object's network role before it acts. A message layout
 * therefore lives in its sender, in objNetMessageSize and in the handler, and the three must
 * change together.
 */
#include <cmath>
#include <cstring>

#include "ComponentClass.h"
#include "GameObjectClass.h"
#include "ObjectAIClass.h"
#include "ObjectWorld.h"
#include "Shell.h"
#include "interfaces/msn.h"
#include "interfaces/net.h"

// Sends the query back to the owner's virtual GetInterface, so a caller holding one table can
// reach any other kind the object answers, including a table the concrete class has substituted.
#define OBJ_TABLE_GET_INTERFACE(Name) \
  int Name::GetInterface(int kind, void** out) { return m_Owner->GetInterface(kind, out); }

OBJ_TABLE_GET_INTERFACE(GameObjectInfoTable)
OBJ_TABLE_GET_INTERFACE(GameObjectMotionTable)
OBJ_TABLE_GET_INTERFACE(GameObjectCombatTable)
OBJ_TABLE_GET_INTERFACE(GameObjectDamageTable)
OBJ_TABLE_GET_INTERFACE(GameObjectOrdersTable)
OBJ_TABLE_GET_INTERFACE(GameObjectSignatureTable)
OBJ_TABLE_GET_INTERFACE(GameObjectNetSyncTable)

// ---- info -----------------------------------------------------------------------------------

const char* GameObjectInfoTable::GetTypeName() { return m_Owner->m_TypeName; }
// Speed and heading are copies kept in the state block, not worked out here, so they are as fresh
// as the last update of that block.
float GameObjectInfoTable::GetSpeed() { return m_Owner->m_State.forwardSpeed; }
float GameObjectInfoTable::GetHeading() { return m_Owner->m_State.heading; }

// ---- motion ---------------------------------------------------------------------------------

void GameObjectMotionTable::GetPosition(PositionClass* out) { *out = m_Owner->m_Body.position; }
void GameObjectMotionTable::GetVelocity(VectorClass* out) { *out = m_Owner->m_Body.velocity; }
void GameObjectMotionTable::GetOrientation(MatrixClass* out) { *out = m_Owner->m_Body.orientation; }
// Row 1 of the orientation is the body's forward axis expressed in world axes.
void GameObjectMotionTable::GetForward(VectorClass* out) { *out = m_Owner->m_Body.orientation.row[1]; }
void GameObjectMotionTable::GetAngles(VectorClass* out) { *out = m_Owner->m_Body.angles; }
// Writes the field alone; velocity, orientation and angles below go through the body's own setters
// instead. None of the four refreshes the state block, so heading and speed read back through the
// info table may still be the old ones.
void GameObjectMotionTable::SetPosition(const PositionClass* p) { m_Owner->m_Body.position = *p; }
void GameObjectMotionTable::SetVelocity(const VectorClass* v) { m_Owner->m_Body.SetVelocity(*v); }
void GameObjectMotionTable::SetOrientation(const MatrixClass* m) { m_Owner->m_Body.SetOrientation(*m); }
void GameObjectMotionTable::SetAngles(const VectorClass* a) { m_Owner->m_Body.SetAngles(*a); }

// ---- combat ---------------------------------------------------------------------------------

float GameObjectCombatTable::GetRadius() { return m_Owner->m_Sphere.radius; }

// The sphere is a cheap first test that spares the component loop for distant points. It must
// enclose the components: a point in a part that sticks out of the sphere is reported as outside.
// Inactive components do not count.
int GameObjectCombatTable::IsPointInside(const PositionClass* point) {
  GameObjectClass* o = m_Owner;
  VectorClass body;
  o->m_Body.WorldToBodyPoint(body, *point);
  if (!sphereContainsPoint(&o->m_Sphere, &body)) return 0;
  for (int i = 0; i < o->GetComponentCount(); ++i) {
    ComponentClass* c = o->GetComponent(i);
    if (c->IsActive() && c->IsPointInside(&body)) return 1;
  }
  return 0;
}

// Tests the segment in body axes, first against the extents box and then against each active
// component, and keeps the smallest parameter found. The box has the same duty as the sphere
// above: parts outside it cannot be hit.
int GameObjectCombatTable::IntersectSegment(const PositionClass* p0, const PositionClass* p1, PositionClass* hit) {
  GameObjectClass* o = m_Owner;
  VectorClass a, b;
  o->m_Body.WorldToBodyPoint(a, *p0);
  o->m_Body.WorldToBodyPoint(b, *p1);
  if (!boxIntersectsSegment(&o->m_Extents, &a, &b)) return 0;
  float best = 1.0f;
  int found = 0;
  for (int i = 0; i < o->GetComponentCount(); ++i) {
    ComponentClass* c = o->GetComponent(i);
    // Reset for each component, so a value left by an earlier one cannot leak into this
    // comparison.
    float t = 1.0f;
    // The comparison is <= so that a hit at exactly 1.0, the starting value of best, still counts.
    // It also lets the later of two equal hits win: with 0.6, 0.3 and 0.3 the third component sets
    // the result.
    if (c->IsActive() && c->IntersectSegment(&a, &b, &t) && t <= best) {
      best = t;
      found = 1;
    }
  }
  // The parameter runs from b back towards a: 0 gives p1 and 1 gives p0. With a at y = 0, b at y =
  // 100 and best = 0.25 the point is 100 + (0 - 100) * 0.25 = 75. A caller may pass null for hit,
  // and on a miss the output is left untouched.
  if (found && hit) o->m_Body.BodyToWorldPoint(*hit, b + (a - b) * best);
  return found;
}

// The yes-or-no form of IntersectSegment: any component will do, so it stops at the first one hit
// and the order of components does not affect the answer.
int GameObjectCombatTable::HitsSegment(const PositionClass* p0, const PositionClass* p1) {
  GameObjectClass* o = m_Owner;
  VectorClass a, b;
  o->m_Body.WorldToBodyPoint(a, *p0);
  o->m_Body.WorldToBodyPoint(b, *p1);
  if (!boxIntersectsSegment(&o->m_Extents, &a, &b)) return 0;
  for (int i = 0; i < o->GetComponentCount(); ++i) {
    ComponentClass* c = o->GetComponent(i);
    if (c->IsActive() && c->HitsSegment(&a, &b)) return 1;
  }
  return 0;
}

// Works out the line from the killer to this object and records it, or passes it on when this is a
// network copy. Without an object interface, or when the killer is unknown, inactive or has no
// motion table, nothing is recorded.
void GameObjectCombatTable::NotifyKilledBy(int killerId) {
  GameObjectClass* o = m_Owner;
  OBJInterface* obj = g_ObjWorld.obj;
  if (!obj) return;
  BaseObjectClass* killer = obj->objGetObject(killerId);
  if (!killer || !killer->IsActive()) return;
  // Starts as null so that a kind the killer does not answer can be told from a valid table.
  void* p = nullptr;
  killer->GetInterface(OBJECT_KIND_MOTION, &p);
  if (!p) return;
  PositionClass from;
  static_cast<ObjectMotionClass*>(p)->GetPosition(&from);
  const PositionClass& at = o->m_Body.position;
  // Subtracts before narrowing to float. Large world coordinates would lose their low digits if
  // they were narrowed first, while the difference is usually small enough to keep them.
  VectorClass v(static_cast<float>(at.x - from.x), static_cast<float>(at.y - from.y),
                static_cast<float>(at.z - from.z));
  if (o->IsNetworkCopy()) {
    uint8_t message[20];
    int32_t identity[2];
    // Sends the owner id and owner object id in place of killerId, because the receiver looks up
    // its own local id from that pair with netGetLocalObjectId.
    o->GetNetIdentity(killerId, identity);
    // Vector at bytes 0 to 11, identity at 12 to 19: the 20 bytes that NETMSG_KILLED_BY requires.
    std::memcpy(message, &v, 12);
    std::memcpy(message + 12, identity, 8);
    o->SendNetMessage(NETMSG_KILLED_BY, sizeof message, message);
  } else {
    o->SetKilledBy(&v, killerId);
  }
}

// ---- damage ---------------------------------------------------------------------------------

int GameObjectDamageTable::GetDamageState() { return m_Owner->m_State.damageState; }
// Stores the value as given, so a lower state replaces a higher one; nothing here reports, sounds
// or sends the change.
void GameObjectDamageTable::SetDamageState(int state) { m_Owner->m_State.damageState = state; }
void GameObjectDamageTable::MarkRemoved() { m_Owner->m_State.damageState = DAMAGE_REMOVED; }
int GameObjectDamageTable::IsInvulnerable() { return (m_Owner->m_State.status & STATUS_INVULNERABLE) != 0; }
int GameObjectDamageTable::GetKillerID() { return m_Owner->m_KillerID; }

// Touches the one status bit and leaves the others as they are.
void GameObjectDamageTable::SetInvulnerable(int on) {
  if (on)
    m_Owner->m_State.status |= STATUS_INVULNERABLE;
  else
    m_Owner->m_State.status &= ~STATUS_INVULNERABLE;
}

// Answers 1 when the hit was applied here and 0 when it was only sent on, so 0 does not mean a
// miss.
int GameObjectDamageTable::ApplyHitWorld(const PositionClass* impact, const PositionClass* from, float energy,
                                         int attackerId, int attackerWeapon) {
  GameObjectClass* o = m_Owner;
  VectorClass a, b;
  // Converted before the network branch, using this machine's pose of the object. The receiver
  // applies the body-axis points as they come, so the hit stays on the same part of the object
  // even if its own pose differs a little.
  o->m_Body.WorldToBodyPoint(a, *impact);
  o->m_Body.WorldToBodyPoint(b, *from);
  if (o->IsNetworkCopy()) {
    uint8_t message[40];
    int32_t identity[2];
    o->GetNetIdentity(attackerId, identity);
    // Energy at 0, impact at 4, origin at 16, weapon at 28, identity at 32: 4 + 12 + 12 + 4 + 8 =
    // 40 bytes.
    std::memcpy(message, &energy, 4);
    std::memcpy(message + 4, &a, 12);
    std::memcpy(message + 16, &b, 12);
    std::memcpy(message + 28, &attackerWeapon, 4);
    std::memcpy(message + 32, identity, 8);
    o->SendNetMessage(NETMSG_HIT, sizeof message, message);
    return 0;
  }
  o->ApplyHit(&a, &b, energy, attackerId, attackerWeapon);
  return 1;
}

// Follows the pattern of ApplyHitWorld, with the same meaning of 1 and 0. The radius comes in
// already squared and is handed on that way: a 20 metre blast is passed as 400.
int GameObjectDamageTable::ApplyBlastWorld(const PositionClass* centre, float energy, float radiusSquared,
                                           int attackerId, int attackerWeapon, int extra) {
  GameObjectClass* o = m_Owner;
  VectorClass c;
  o->m_Body.WorldToBodyPoint(c, *centre);
  if (o->IsNetworkCopy()) {
    uint8_t message[36];
    int32_t identity[2];
    o->GetNetIdentity(attackerId, identity);
    // Energy at 0, squared radius at 4, centre at 8, weapon at 20, extra at 24, identity at 28,
    // which makes 36 bytes.
    std::memcpy(message, &energy, 4);
    std::memcpy(message + 4, &radiusSquared, 4);
    std::memcpy(message + 8, &c, 12);
    std::memcpy(message + 20, &attackerWeapon, 4);
    std::memcpy(message + 24, &extra, 4);
    std::memcpy(message + 28, identity, 8);
    o->SendNetMessage(NETMSG_BLAST, sizeof message, message);
    return 0;
  }
  o->_ApplyBlastDamage(&c, energy, radiusSquared, attackerId, attackerWeapon);
  return 1;
}

// ---- orders: the controller answers ------------------------------------------------------------

#define AI (m_Owner->m_State.controller)
// Reads the controller afresh on each call, so a replaced controller answers at once. An object
// without one gives a neutral reply: -1 for ids, orders and messages, 0 for counts, scores and
// values, and setters do nothing. Output arguments are not written in that case, so callers must
// test the result before using them.
int GameObjectOrdersTable::GiveOrder(int type, int value) { return AI ? AI->GiveOrder(type, value) : -1; }
int GameObjectOrdersTable::GetOrder() { return AI ? AI->GetOrder() : 0; }
int GameObjectOrdersTable::SendMessage(int code, int a, int b) { return AI ? AI->SendMessage(code, a, b) : -1; }
int GameObjectOrdersTable::GetState() { return AI ? AI->GetState() : 0; }
void GameObjectOrdersTable::SetParameter(int value) { if (AI) AI->SetParameter(value); }
int GameObjectOrdersTable::GetParameter() { return AI ? AI->GetParameter() : 0; }
int GameObjectOrdersTable::AssignTarget(int id) { return AI ? AI->AssignTarget(id) : 0; }
int GameObjectOrdersTable::GetTargetID() { return AI ? AI->GetTargetID() : -1; }
int GameObjectOrdersTable::GetThreatID() { return AI ? AI->GetThreatID() : -1; }
int GameObjectOrdersTable::GetWaypointCount() { return AI ? AI->GetWaypointCount() : 0; }
void GameObjectOrdersTable::SetCurrentWaypoint(int index) { if (AI) AI->SetCurrentWaypoint(index); }
// Without a controller the answer is -1 rather than 0, since 0 could be taken for the first
// waypoint.
int GameObjectOrdersTable::GetCurrentWaypoint() { return AI ? AI->GetCurrentWaypoint() : -1; }
int GameObjectOrdersTable::IsAtWaypoint(int index, const PositionClass* p) { return AI ? AI->IsAtWaypoint(index, p) : 0; }
int GameObjectOrdersTable::GetWaypointPosition(int index, PositionClass* out) {
  return AI ? AI->GetWaypointPosition(index, out) : 0;
}
int GameObjectOrdersTable::GetWaypoint(int index, void** out) { return AI ? AI->GetWaypoint(index, out) : -1; }
float GameObjectOrdersTable::GetWaypointFloat(int index) { return AI ? AI->GetWaypointFloat(index) : 0.0f; }
float GameObjectOrdersTable::GetWaypointValue(int index) { return AI ? AI->GetWaypointValue(index) : 0.0f; }
int GameObjectOrdersTable::GetCurrentWaypointPosition(PositionClass* out) {
  return AI ? AI->GetCurrentWaypointPosition(out) : 0;
}
int GameObjectOrdersTable::GetCurrentWaypointRecord(void** out) { return AI ? AI->GetCurrentWaypointRecord(out) : 0; }
float GameObjectOrdersTable::GetRouteFloat() { return AI ? AI->GetRouteFloat() : 0.0f; }
float GameObjectOrdersTable::GetCurrentWaypointValue() { return AI ? AI->GetCurrentWaypointValue() : 0.0f; }
int GameObjectOrdersTable::GetLinkedObjectID() { return AI ? AI->GetLinkedObjectID() : -1; }
void GameObjectOrdersTable::SetLinkedObject(int id) { if (AI) AI->SetLinkedObject(id); }
void GameObjectOrdersTable::SetGoalPoint(const VectorClass* point) { if (AI) AI->SetGoalPoint(point); }
void GameObjectOrdersTable::SetGoalValue(float value) { if (AI) AI->SetGoalValue(value); }
float GameObjectOrdersTable::GetEngageRange() { return AI ? AI->GetEngageRange() : 0.0f; }
float GameObjectOrdersTable::GetSecondRange() { return AI ? AI->GetSecondRange() : 0.0f; }
int GameObjectOrdersTable::GetTargetScoreByID(int id) { return AI ? AI->GetTargetScoreByID(id) : 0; }
int GameObjectOrdersTable::GetThreatScoreByID(int id) { return AI ? AI->GetThreatScoreByID(id) : 0; }

// Relation 0 lets the request through to the controller; another relation ends it here. The result
// can therefore be a relation code or the controller's own answer. Without a mission interface the
// relation is not checked.
int GameObjectOrdersTable::ChangeThreat(int id, int force) {
  // Only a hostile object can become a threat; the relation answer goes back unchanged.
  if (g_ObjWorld.msn) {
    int relation = g_ObjWorld.msn->msnGetRelationById(id, m_Owner->GetID());
    if (relation) return relation;
  }
  return AI ? AI->ChangeThreat(id, force) : 0;
}
#undef AI

// ---- signature ------------------------------------------------------------------------------

void GameObjectSignatureTable::GetCenter(PositionClass* out) {
  m_Owner->m_Body.BodyToWorldPoint(*out, m_Owner->m_Sphere.centre);
}

// Takes the top of the extents box straight above the body origin, with x and y at 0. As it is a
// body-axis point it tilts with the object: for one rolled on its side it lies to the side, not
// overhead.
void GameObjectSignatureTable::GetTopPoint(PositionClass* out) {
  m_Owner->m_Body.BodyToWorldPoint(*out, {0.0f, 0.0f, m_Owner->m_Extents.maximum.z});
}

// Stores a snapshot, so the detected position stays behind while the object moves on, until the
// next call replaces it. The time is 0 when no mission interface is present.
void GameObjectSignatureTable::MarkDetected() {
  GameObjectClass* o = m_Owner;
  o->m_DetectedTime = g_ObjWorld.msn ? g_ObjWorld.msn->msnGetMissionTime() : 0.0f;
  o->m_DetectedPosition = o->m_Body.position;
  o->m_Flags |= g_ObjWorld.flags.detected;
}

int GameObjectSignatureTable::GetDetectedPosition(PositionClass* out) {
  GameObjectClass* o = m_Owner;
  // A zero mask means the flag has no bit assigned; detection is then reported as absent even if
  // MarkDetected has stored a position. The caller may pass null to ask only whether there is one.
  if (!g_ObjWorld.flags.detected || !(o->m_Flags & g_ObjWorld.flags.detected)) return 0;
  if (out) *out = o->m_DetectedPosition;
  return 1;
}

// ---- network --------------------------------------------------------------------------------

void GameObjectNetSyncTable::HandleNetMessage(int code, const void* data, int length, int senderPlayerId) {
  m_Owner->HandleNetMessage(code, data, length, senderPlayerId);
}

// Clears one role before setting the other, as MakeRemoteObject does in reverse, so neither call
// leaves both set. HandleNetMessage relies on these flags to decide which messages the object
// obeys.
void GameObjectNetSyncTable::MakeNetObject() {
  m_Owner->m_Flags = (m_Owner->m_Flags & ~g_ObjWorld.flags.remoteObject) | g_ObjWorld.flags.netObject;
}

void GameObjectNetSyncTable::MakeRemoteObject() {
  m_Owner->m_Flags = (m_Owner->m_Flags & ~g_ObjWorld.flags.netObject) | g_ObjWorld.flags.remoteObject;
}

// Smallest payload for each code, checked before a byte is read. 0 is a valid size for a message
// without data, which is why an unknown code answers -1.
int objNetMessageSize(int code) {
  switch (code) {
    case NETMSG_COMPONENT_DESTROYED: return 8;
    case NETMSG_SYSTEM_DISABLED: return 12;
    case NETMSG_HIT: return 40;
    case NETMSG_BLAST: return 36;
    case NETMSG_DAMAGE_STATE: return 4;
    case NETMSG_DESTROYED: return 0;
    case NETMSG_DAMAGE_NODES: return 4;
    case NETMSG_KILLED_BY: return 20;
    default: return -1;
  }
}

// Without a network layer the message is dropped silently.
void GameObjectClass::SendNetMessage(int code, int length, const void* data) {
  if (g_ObjWorld.net) g_ObjWorld.net->netSendObjectMessage(m_ID, code, length, data);
}

// The defaults go out unchanged when there is no network layer, so the array is filled in either
// case.
void GameObjectClass::GetNetIdentity(int objectId, int32_t identity[2]) {
  NetObjectOwner owner = {0, -1};
  if (g_ObjWorld.net) g_ObjWorld.net->netGetObjectOwner(objectId, &owner);
  identity[0] = owner.ownerId;
  identity[1] = owner.ownerObjectId;
}

// The lookup itself must succeed. Otherwise the default owner id 0 would match a sender with id 0
// for an object nobody is known to own.
int GameObjectClass::SenderOwnsObject(int objectId, int senderPlayerId) {
  NetObjectOwner owner = {0, -1};
  return g_ObjWorld.net && g_ObjWorld.net->netGetObjectOwner(objectId, &owner) && owner.ownerId == senderPlayerId;
}

namespace {

// Copies the bytes because a payload offset need not be aligned for a direct int read. Senders
// copy values in the same raw form, so both ends must share byte order.
int32_t wordAt(const uint8_t* data, int offset) {
  int32_t v;
  std::memcpy(&v, data + offset, 4);
  return v;
}

float floatAt(const uint8_t* data, int offset) {
  float v;
  std::memcpy(&v, data + offset, 4);
  return v;
}

// Reads three floats in a row, matching the 12 bytes the senders copy from a VectorClass.
VectorClass vectorAt(const uint8_t* data, int offset) {
  return {floatAt(data, offset), floatAt(data, offset + 4), floatAt(data, offset + 8)};
}

}  // namespace

// Component, damage state and destruction messages act only on a remote copy; hits, blasts and
// kill credit act only on an object carrying the netObject flag. A message that reaches the wrong
// role is ignored without a log line.
void GameObjectClass::HandleNetMessage(int code, const void* data, int length, int senderPlayerId) {
  NETInterface* net = g_ObjWorld.net;
  if (!net) return;
  int need = objNetMessageSize(code);
  if (need < 0) {
    shellPrintf("Object %d: unknown network message %d dropped", m_ID, code);
    return;
  }
  // Longer messages pass and their surplus bytes are ignored. Null data is accepted only for a
  // size of 0, so the NETMSG_DESTROYED branch must not read from d.
  if (length < need || (need > 0 && !data)) {
    shellPrintf("Object %d: network message %d of %d bytes dropped, %d needed", m_ID, code, length, need);
    return;
  }
  const uint8_t* d = static_cast<const uint8_t*>(data);
  int remote = IsRemote();
  int authoritative = (m_Flags & g_ObjWorld.flags.netObject) != 0;
  // Bounds the component indices below, which come from the payload and cannot be assumed to fit
  // this object.
  int count = m_Components.GetCount();
  switch (code) {
    case NETMSG_COMPONENT_DESTROYED: {
      int index = wordAt(d, 0);
      if (remote && index >= 0 && index < count) GetComponent(index)->Destroy(wordAt(d, 4), 0);
      break;
    }
    case NETMSG_SYSTEM_DISABLED: {
      int index = wordAt(d, 0), system = wordAt(d, 4);
      if (!remote || index < 0 || index >= count) break;
      ComponentClass* c = GetComponent(index);
      // The system index is compared with the count of this particular component, after the
      // component index has been accepted. The slot may still hold null, hence the further test.
      if (c->IsActive() && system >= 0 && system < c->GetSystemCount()) {
        SystemClass* s = c->GetSystem(system);
        if (s) s->Disable(wordAt(d, 8), 0);
      }
      break;
    }
    case NETMSG_HIT: {
      if (!authoritative) break;
      // Turns the sender's identity pair back into an object id valid on this machine. The points
      // are already in body axes, so ApplyHit is called directly and not ApplyHitWorld, which
      // would convert them a second time.
      NetObjectOwner attacker = {wordAt(d, 32), wordAt(d, 36)};
      VectorClass impact = vectorAt(d, 4), from = vectorAt(d, 16);
      ApplyHit(&impact, &from, floatAt(d, 0), net->netGetLocalObjectId(&attacker), wordAt(d, 28));
      break;
    }
    case NETMSG_BLAST: {
      if (!authoritative) break;
      NetObjectOwner attacker = {wordAt(d, 28), wordAt(d, 32)};
      VectorClass centre = vectorAt(d, 8);
      // Offset 20 is the weapon and 28 the start of the identity; the word between them, at 24, is
      // not read here.
      _ApplyBlastDamage(&centre, floatAt(d, 0), floatAt(d, 4), net->netGetLocalObjectId(&attacker), wordAt(d, 20));
      break;
    }
    case NETMSG_DAMAGE_STATE:
    case NETMSG_DESTROYED: {
      if (!remote) break;
      // Only the owner decides the fate of its object: a copy ignores anyone else.
      if (!SenderOwnsObject(m_ID, senderPlayerId)) {
        shellPrintf("Object %d: network message %d from player %d, not the owner, dropped", m_ID, code,
                    senderPlayerId);
        break;
      }
      if (code == NETMSG_DAMAGE_STATE) {
        int state = wordAt(d, 0);
        // Range check on both ends, so a value outside DAMAGE_NONE to DAMAGE_REMOVED leaves the
        // current state alone. Within the range the state may go down as well as up.
        if (state < DAMAGE_NONE || state > DAMAGE_REMOVED) {
          shellPrintf("Object %d: damage state %d in a network message dropped", m_ID, state);
          break;
        }
        m_State.damageState = state;
      } else {
        Destroy();
      }
      break;
    }
    case NETMSG_DAMAGE_NODES: {
      int index = wordAt(d, 0);
      if (remote && index >= 0 && index < count) GetComponent(index)->DamageNodes();
      break;
    }
    case NETMSG_KILLED_BY: {
      if (!authoritative) break;
      // The vector fills bytes 0 to 11, so the owner id is at 12 and the object id at 16. The
      // owner id is checked before the pair is turned into a local id.
      NetObjectOwner killer = {wordAt(d, 12), wordAt(d, 16)};
      // A peer may claim a kill only for an object it owns.
      if (killer.ownerId != senderPlayerId) {
        shellPrintf("Object %d: kill credit from player %d for an object of player %d dropped", m_ID,
                    senderPlayerId, killer.ownerId);
        break;
      }
      VectorClass v = vectorAt(d, 0);
      SetKilledBy(&v, net->netGetLocalObjectId(&killer));
      break;
    }
    default: break;
  }
}
