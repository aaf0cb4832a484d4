// The interfaces a unit answers itself: info, damage, orders, signature and network sync. What
// they do not answer differently goes to the game object's own tables.
#include <cstring>

#include "ObjectAIClass.h"
#include "ObjectWorld.h"
#include "Quantize.h"
#include "RigidBodyClass.h"
#include "Shell.h"
#include "UnitObject.h"
#include "UnitSystems.h"
#include "interfaces/groundunit.h"
#include "interfaces/net.h"

// Answers the info, damage, orders, signature and network interfaces for a unit, and passes what
// needs no special answer to the game object's own tables. Each table holds only its owner, so all
// state lives in the unit. Signature calls about radar go to the unit's detection system when its
// type carries a radar. Network messages are checked for code, length and sender before any field
// is read, then drive the weapon, the damage code or the game object's handler. State records are
// built on the owning machine and applied on remote copies, and both sides must agree on the byte
// offsets. This macro sends interface queries to the owner, so one table can lead to another.
#define UNIT_TABLE_GET_INTERFACE(Name) \
  int Name::GetInterface(int kind, void** out) { return m_Owner->GetInterface(kind, out); }

UNIT_TABLE_GET_INTERFACE(UnitInfoTable)
UNIT_TABLE_GET_INTERFACE(UnitDamageTable)
UNIT_TABLE_GET_INTERFACE(UnitOrdersTable)
UNIT_TABLE_GET_INTERFACE(UnitSignatureTable)
UNIT_TABLE_GET_INTERFACE(UnitNetSyncTable)

// ---- info ---------------------------------------------------------------------------------------------------

const char* UnitInfoTable::GetTypeName() { return m_Owner->m_InfoTable.GetTypeName(); }
// Null for a unit without a type, so callers must check before printing it.
const char* UnitInfoTable::GetFullName() { return m_Owner->m_Type ? m_Owner->m_Type->fullName : nullptr; }
int UnitInfoTable::GetInfoCode() { return m_Owner->m_InfoTable.GetInfoCode(); }
void UnitInfoTable::GetTypeRecord(void** out) {
  if (out) *out = m_Owner->m_Type;
}
float UnitInfoTable::GetSpeed() { return m_Owner->m_InfoTable.GetSpeed(); }
float UnitInfoTable::GetHeading() { return m_Owner->m_InfoTable.GetHeading(); }
float UnitInfoTable::GetValue(int id) { return m_Owner->m_InfoTable.GetValue(id); }
// Answers only the role flag, from the type's mission data. Other flags, and a unit without a
// type, give 0.
int UnitInfoTable::GetState(int flag) {
  return flag != UNIT_STATE_ROLE || !m_Owner->m_Type ? 0 : m_Owner->m_Type->mission.role;
}
int UnitInfoTable::GetFlagValue(int id) { return m_Owner->m_InfoTable.GetFlagValue(id); }
int UnitInfoTable::GetObjectValue(int id, void** out) { return m_Owner->m_InfoTable.GetObjectValue(id, out); }

// ---- damage -----------------------------------------------------------------------------------------------

int UnitDamageTable::GetDamageState() { return m_Owner->m_DamageTable.GetDamageState(); }
void UnitDamageTable::SetDamageState(int state) { m_Owner->m_DamageTable.SetDamageState(state); }
// Sets only the killed bit in the status; the damage state is left as it was.
void UnitDamageTable::MarkRemoved() { m_Owner->m_State.status |= STATUS_KILLED; }
int UnitDamageTable::ApplyHitWorld(const PositionClass* impact, const PositionClass* from, float energy,
                                   int attackerId, int attackerWeapon) {
  return m_Owner->m_DamageTable.ApplyHitWorld(impact, from, energy, attackerId, attackerWeapon);
}
int UnitDamageTable::ApplyBlastWorld(const PositionClass* centre, float energy, float radiusSquared, int attackerId,
                                     int attackerWeapon, int extra) {
  return m_Owner->m_DamageTable.ApplyBlastWorld(centre, energy, radiusSquared, attackerId, attackerWeapon, extra);
}
int UnitDamageTable::IsInvulnerable() { return m_Owner->m_DamageTable.IsInvulnerable(); }
void UnitDamageTable::SetInvulnerable(int on) { m_Owner->m_DamageTable.SetInvulnerable(on); }
int UnitDamageTable::GetKillerID() { return m_Owner->m_DamageTable.GetKillerID(); }

// ---- orders -------------------------------------------------------------------------------------------------

ObjectOrdersClass& UnitOrdersTable::Base() { return m_Owner->m_OrdersTable; }
// Orders go straight to the unit's own command handler and not through the base orders table.
int UnitOrdersTable::GiveOrder(int code, int argument, intptr_t data) { return m_Owner->HandleCommand(code, argument, data); }

// ---- signature -------------------------------------------------------------------------------------------

ObjectSignatureClass& UnitSignatureTable::Base() { return m_Owner->m_SignatureTable; }

namespace {
// The gate for the radar calls below. A unit without a type counts as having no radar.
int hasRadar(UnitObjectClass* u) { return u->Type() && (u->Type()->systemFlags & LANDUNIT_HAS_RADAR) != 0; }
}  // namespace

void UnitSignatureTable::GetCenter(PositionClass* out) { Base().GetCenter(out); }
void UnitSignatureTable::GetTopPoint(PositionClass* out) { Base().GetTopPoint(out); }
void UnitSignatureTable::GetApparentPosition(PositionClass* out, const PositionClass* v) { Base().GetApparentPosition(out, v); }

// A unit with a radar reports where the radar itself is, and the viewer then plays no part. Others
// fall back to the game object's answer.
void UnitSignatureTable::GetRadarPosition(PositionClass* out, const PositionClass* viewer) {
  if (!hasRadar(m_Owner)) {
    Base().GetRadarPosition(out, viewer);
    return;
  }
  *out = m_Owner->m_Detect.GetRadarWorldPosition();
}

float UnitSignatureTable::GetVisibleDistance() { return m_Owner->VisibleDistance(); }

// Firing makes a unit four times as easy to spot: a type visible at 2000 metres is visible at 8000
// once the gun-has-fired flag is set. The flag sits in the link record, so a unit without one
// keeps the plain distance.
float UnitObjectClass::VisibleDistance() {
  float d = m_UnitSignature.GetMaxVisibleDistance();
  return m_Link && (m_Link->flags & UNIT_GUN_HAS_FIRED) ? 4.0f * d : d;
}

float UnitSignatureTable::GetMaxVisibleDistance() { return m_Owner->m_Type ? m_Owner->m_Type->detect.maxVisibleDistance : 0.0f; }
// Without a type the heat signature and radar cross section are 1, while the visible distance
// above is 0.
float UnitSignatureTable::GetHeatSignature(const PositionClass*) { return m_Owner->m_Type ? m_Owner->m_Type->detect.heatSignature : 1.0f; }
float UnitSignatureTable::GetRadarCrossSection(const PositionClass*) {
  return m_Owner->m_Type ? m_Owner->m_Type->detect.radarCrossSection : 1.0f;
}

float UnitSignatureTable::GetRadarStrengthAt(const PositionClass* at, int lineOfSight) {
  return hasRadar(m_Owner) ? m_Owner->m_Detect.GetRadarStrengthAt(at, lineOfSight) : 0.0f;
}

int UnitSignatureTable::GetRadarState() { return hasRadar(m_Owner) ? m_Owner->m_Detect.radarState : 0; }
// A target id of -1 means no target, whereas the state above reports 0 for a unit without a radar.
int UnitSignatureTable::GetRadarTargetID() { return hasRadar(m_Owner) ? m_Owner->m_Detect.GetRadarTargetID() : -1; }
float UnitSignatureTable::GetSignature12() { return Base().GetSignature12(); }
float UnitSignatureTable::GetSignature13() { return Base().GetSignature13(); }
float UnitSignatureTable::GetSignature14() { return Base().GetSignature14(); }

void UnitSignatureTable::SetRadarMode(int number) {
  if (hasRadar(m_Owner)) m_Owner->m_Detect.SetRadarMode(number);
}

// Without a radar there is nothing to point, so the call drops whatever target the detection
// system holds, whatever id was passed.
void UnitSignatureTable::SetRadarTarget(int id) {
  if (hasRadar(m_Owner))
    m_Owner->m_Detect.SetRadarTarget(id);
  else
    m_Owner->m_Detect.DropTarget();
}

void UnitSignatureTable::NotifyRadarContact(int observerId, int level) { Base().NotifyRadarContact(observerId, level); }
void UnitSignatureTable::MarkDetected() { Base().MarkDetected(); }
int UnitSignatureTable::GetDetectedPosition(PositionClass* out) { return Base().GetDetectedPosition(out); }
int UnitSignatureTable::IsJamming() { return Base().IsJamming(); }
float UnitSignatureTable::GetJammingToward(const PositionClass* at) { return Base().GetJammingToward(at); }
float UnitSignatureTable::GetJammingStrength(BaseObjectClass* observer) { return Base().GetJammingStrength(observer); }
void UnitSignatureTable::SetSignature23(intptr_t a, intptr_t b, intptr_t c) { Base().SetSignature23(a, b, c); }

void UnitSignatureTable::SetSignature24(intptr_t jammerId, intptr_t code, intptr_t) {
  // Only a unit with a radar hears about jamming. The third argument is not used.
  if (hasRadar(m_Owner)) m_Owner->m_Detect.OnJammed(static_cast<int>(jammerId), static_cast<int>(code));
}

// ---- network ----------------------------------------------------------------------------------------------

void UnitNetSyncTable::HandleNetMessage(int code, const void* data, int length, int sender) {
  m_Owner->HandleUnitNetMessage(code, data, length, sender);
}
int UnitNetSyncTable::GetSyncRecordLength() { return UNIT_SYNC_RECORD_SIZE; }
int UnitNetSyncTable::BuildSyncRecord(void* buffer) { return m_Owner->BuildSyncRecord(buffer); }
void UnitNetSyncTable::ApplySyncRecord(const void* data, int length, int sender) {
  m_Owner->ApplySyncRecord(data, length, sender);
}
float UnitNetSyncTable::GetSendInterval() { return m_Owner->SyncPriority(); }
void UnitNetSyncTable::MakeNetObject() { m_Owner->m_NetSyncTable.MakeNetObject(); }
void UnitNetSyncTable::MakeRemoteObject() { m_Owner->m_NetSyncTable.MakeRemoteObject(); }

namespace {

// Copies the bytes instead of casting the pointer, since a field in a message need not be aligned
// for a 32-bit read. The value is taken in the machine's own byte order.
int32_t wordAt(const uint8_t* d, int offset) {
  int32_t v;
  std::memcpy(&v, d + offset, 4);
  return v;
}

float floatAt(const uint8_t* d, int offset) {
  float v;
  std::memcpy(&v, d + offset, 4);
  return v;
}

void putWord(uint8_t* d, int offset, int32_t v) { std::memcpy(d + offset, &v, 4); }

// An object reference takes 8 bytes: the owner's id, then the object's id as the owner numbers it.
// The two are translated into a local id because each machine numbers objects itself. An object id
// of -1, or no network, gives -1.
int localIdOf(const uint8_t* reference) {
  NETInterface* net = g_ObjWorld.net;
  NetObjectOwner owner = {wordAt(reference, 0), wordAt(reference, 4)};
  if (!net || owner.ownerObjectId == -1) return -1;
  return net->netGetLocalObjectId(&owner);
}

// Returns null for an unknown object and also for one that is no longer alive, so callers may
// store the result as a target directly.
BaseObjectClass* objectOfReference(const uint8_t* reference) {
  int id = localIdOf(reference);
  BaseObjectClass* o = id != -1 && g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(id) : nullptr;
  return unitIsAlive(o) ? o : nullptr;
}

// The inverse of localIdOf. The owner is preset to 0 and -1, so without an object or a network the
// reference written reads back as no object.
void referenceOf(int objectId, uint8_t* out) {
  NetObjectOwner owner = {0, -1};
  if (objectId != -1 && g_ObjWorld.net) g_ObjWorld.net->netGetObjectOwner(objectId, &owner);
  putWord(out, 0, owner.ownerId);
  putWord(out, 4, owner.ownerObjectId);
}

// Bytes each unit message needs; -1 for a code units do not take.
int messageSize(int code) {
  // These sizes must cover the highest offset the matching handler reads. Fire, for example, reads
  // two 16-bit angles at offset 16, which makes 20 bytes.
  switch (code) {
    case UNIT_NETMSG_LAUNCH: return 12;
    case UNIT_NETMSG_FIRE: return 20;
    case UNIT_NETMSG_CEASE: return 16;
    default: return objNetMessageSize(code);
  }
}

// Messages that state what the unit did or became may come only from the machine that owns it.
// Hits and blasts are not listed, because the shooter's machine sends those.
int fromOwnerOnly(int code) {
  switch (code) {
    case UNIT_NETMSG_LAUNCH:
    case NETMSG_COMPONENT_DESTROYED:
    case NETMSG_SYSTEM_DISABLED:
    case NETMSG_DAMAGE_STATE:
    case NETMSG_DESTROYED:
    case NETMSG_DAMAGE_NODES:
    case UNIT_NETMSG_FIRE:
    case UNIT_NETMSG_CEASE: return 1;
    default: return 0;
  }
}

}  // namespace

int UnitObjectClass::SenderIsOwner(int senderPlayerId) { return SenderOwnsObject(m_ID, senderPlayerId); }

// Gives the local id of the object to credit, or -1 when the reference names another player as its
// owner. The damage call still goes ahead with -1, so the hit counts but nobody is credited.
int UnitObjectClass::AttackerOf(const uint8_t* reference, int senderPlayerId) {
  // A peer may credit only an object of its own.
  if (wordAt(reference, 0) != senderPlayerId) return -1;
  return localIdOf(reference);
}

void UnitObjectClass::HandleUnitNetMessage(int code, const void* data, int length, int sender) {
  if (!g_ObjWorld.net) return;
  int need = messageSize(code);
  // A negative size marks a code that units do not take. Codes 0 and 1 are refused as well,
  // whatever size the game object's table gives them.
  if (need < 0 || code == 0 || code == 1) {
    shellPrintf("Landunit: object %d: network message %d is not a unit's; dropped", m_ID, code);
    return;
  }
  // This must come before any field is read, as the handlers index the data without further
  // checks. A message that needs no bytes may come with a null pointer.
  if (length < need || (need > 0 && !data)) {
    shellPrintf("Landunit: object %d: network message %d of %d bytes dropped, %d needed", m_ID, code, length, need);
    return;
  }
  const auto* d = static_cast<const uint8_t*>(data);
  if (fromOwnerOnly(code)) {
    // Only a remote copy follows its owner's word. On the owning machine the message is ignored
    // without a line in the log.
    if (!IsRemote()) return;
    if (!SenderIsOwner(sender)) {
      shellPrintf("Landunit: object %d: network message %d from player %d, not the owner, dropped", m_ID, code, sender);
      return;
    }
  }
  switch (code) {
    case UNIT_NETMSG_LAUNCH: ApplyRemoteLaunch(d); return;
    case UNIT_NETMSG_FIRE: ApplyRemoteFire(d); return;
    case UNIT_NETMSG_CEASE: ApplyRemoteCease(d); return;
    case NETMSG_HIT: {
      // Damage from the network is applied only to a unit that IsNetUnit accepts.
      if (!IsNetUnit()) return;
      // Layout of a hit: energy at 0, impact at 4, origin at 16, the weapon at 28 and the
      // attacker's reference at 32.
      VectorClass impact{floatAt(d, 4), floatAt(d, 8), floatAt(d, 12)};
      VectorClass from{floatAt(d, 16), floatAt(d, 20), floatAt(d, 24)};
      ApplyHit(&impact, &from, floatAt(d, 0), AttackerOf(d + 32, sender), wordAt(d, 28));
      return;
    }
    case NETMSG_BLAST: {
      if (!IsNetUnit()) return;
      // Layout of a blast: two floats at 0 and 4, the centre at 8, the weapon at 20 and the
      // attacker's reference at 28.
      VectorClass centre{floatAt(d, 8), floatAt(d, 12), floatAt(d, 16)};
      _ApplyBlastDamage(&centre, floatAt(d, 0), floatAt(d, 4), AttackerOf(d + 28, sender), wordAt(d, 20));
      return;
    }
    default: GameObjectClass::HandleNetMessage(code, data, length, sender); return;
  }
}

// Replays the owner's launch by setting up the weapon state and raising the missile trigger, so
// the launch itself happens when the weapon acts on it. The target may end up null if the
// reference cannot be resolved here.
void UnitObjectClass::ApplyRemoteLaunch(const uint8_t* d) {
  int32_t salvo = wordAt(d, 0);
  m_Weapon.target.Set(objectOfReference(d + 4));
  // A salvo of -1 means the message carries no value, so the present one stays.
  if (salvo != -1) m_Weapon.salvoValue = salvo;
  m_Weapon.settleTimer = m_Type ? m_Type->weapon.missileLaunchTime : 0.0f;
  m_Weapon.missileTrigger = 1;
  m_Weapon.snap = 1;
}

void UnitObjectClass::ApplyRemoteFire(const uint8_t* d) {
  if (wordAt(d, 0) != -1 || wordAt(d, 4) != -1) return;  // a gunner station of a copy never fires
  m_Weapon.target.Set(objectOfReference(d + 8));
  int16_t packed[2];
  std::memcpy(packed, d + 16, 4);
  // The wanted angles are set equal to the actual ones, so the turret jumps to the owner's aim and
  // has no slewing left to do.
  m_Weapon.pitch = m_Weapon.wantedPitch = packShortToAngle(packed[0]);
  m_Weapon.yaw = m_Weapon.wantedYaw = packShortToAngle(packed[1]);
  // Built from the angles just set, so this has to follow them. The direction starts in body axes
  // and is turned to world axes with the copy's own attitude.
  VectorClass barrel = unitBarrelDirection(m_Weapon.yaw, m_Weapon.pitch);
  m_Body.BodyToWorldVector(m_Weapon.aim, barrel);
  m_Weapon.gunTrigger = 1;
  m_Weapon.SetNodes();
}

void UnitObjectClass::ApplyRemoteCease(const uint8_t* d) {
  // As with fire, only the main weapon is addressed: both leading words must be -1, or the message
  // is ignored.
  if (wordAt(d, 0) != -1 || wordAt(d, 4) != -1) return;
  m_Weapon.target.Set(objectOfReference(d + 8));
  m_Weapon.gunTrigger = 0;
}

// Writes the unit's state as words at fixed offsets and compares it with the record already in the
// buffer. It returns 1 and replaces the buffer only when something differs, so the caller must
// keep the same buffer between calls. A null buffer only asks whether the unit is active.
int UnitObjectClass::BuildSyncRecord(void* buffer) {
  if (!buffer) return m_Active;
  const ObjectFlagMasks& m = g_ObjWorld.flags;
  uint8_t r[UNIT_SYNC_RECORD_SIZE];
  // Whether an object is remote or networked differs from machine to machine, so those bits are
  // left out. The receiver sets its own.
  putWord(r, 0, m_Flags & ~(m.remoteObject | m.netObject));
  putWord(r, 4, m_State.damageState);
  // The player and reported bits are masked off, so a change in them alone does not cause a new
  // record.
  putWord(r, 8, static_cast<int32_t>(m_State.status & ~(STATUS_PLAYER | STATUS_REPORTED)));
  putWord(r, 12, m_Link ? m_Link->flags : 0);
  putWord(r, 16, m_Detect.radarState);
  BaseObjectClass* t = m_Detect.Target();
  // The target is named only when the radar is past searching and the target is alive; otherwise
  // the reference says no object.
  referenceOf(m_Detect.radarState > RADAR_SEARCHING && unitIsAlive(t) ? t->GetID() : -1, r + 20);
  referenceOf(m_KillerID, r + 28);
  putWord(r, 36, m_KillerWeapon);
  if (std::memcmp(buffer, r, sizeof r) == 0) return 0;
  std::memcpy(buffer, r, sizeof r);
  return 1;
}

// Checks the length, then the sender, then the ranges, and changes nothing until all three pass,
// so a dropped record leaves the copy as it was.
void UnitObjectClass::ApplySyncRecord(const void* data, int length, int sender) {
  if (!data || length < UNIT_SYNC_RECORD_SIZE) {
    shellPrintf("Landunit: object %d: a state record of %d bytes dropped, %d needed", m_ID, length,
                int(UNIT_SYNC_RECORD_SIZE));
    return;
  }
  if (!IsRemote() || !SenderIsOwner(sender)) {
    shellPrintf("Landunit: object %d: a state record from player %d, not the owner, dropped", m_ID, sender);
    return;
  }
  const auto* d = static_cast<const uint8_t*>(data);
  int damage = wordAt(d, 4), radar = wordAt(d, 16);
  // Both values steer later decisions as enumerations, so one outside its range rejects the whole
  // record and not just that field.
  if (damage < DAMAGE_NONE || damage > DAMAGE_REMOVED || radar < RADAR_OFF || radar > RADAR_GUIDING) {
    shellPrintf("Landunit: object %d: a state record with damage state %d and radar state %d dropped", m_ID, damage,
                radar);
    return;
  }
  const ObjectFlagMasks& m = g_ObjWorld.flags;
  // The flags come from the owner, but this object is a copy here, so the remote bit is forced on
  // and the network object bit off.
  m_Flags = (wordAt(d, 0) & ~m.netObject) | m.remoteObject;
  m_State.damageState = damage;
  // The reported bit is this machine's own bookkeeping. It is saved and put back, so a record can
  // neither set nor clear it.
  uint32_t keep = m_State.status & STATUS_REPORTED;
  m_State.status = (static_cast<uint32_t>(wordAt(d, 8)) & ~STATUS_REPORTED) | keep;
  if (m_Link) m_Link->flags = wordAt(d, 12);
  m_Detect.radarState = radar;
  // The detection mode is not sent but worked out from the radar state: searching gives search,
  // acquiring or above gives track, and the rest give off. Both must change together.
  m_Detect.mode = radar == RADAR_SEARCHING ? DETECT_SEARCH : (radar >= RADAR_ACQUIRING ? DETECT_TRACK : DETECT_OFF);
  // The word at 24 is the object half of the target reference, and -1 there clears the target.
  m_Detect.target.Set(wordAt(d, 24) == -1 ? nullptr : objectOfReference(d + 20));
  // A record without a killer leaves the known killer in place, while the weapon below is always
  // overwritten.
  if (wordAt(d, 32) != -1) m_KillerID = localIdOf(d + 28);
  m_KillerWeapon = wordAt(d, 36);
}
