// Replicated objects and the network clock. Each player owns what its simulation creates and
// sends its states; the others create replicas, dead-reckon and smooth them. A peer names only
// its own objects: every record is found by (sender, sender's object id).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "NetworkLayer.h"
#include "PositionClass.h"
#include "Quantize.h"
#include "Shell.h"
#include "VectorClass.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"
#include "interfaces/clk.h"
#include "interfaces/obj.h"
#include "interfaces/weapons.h"

namespace netlink {

namespace {
// Seconds between a client's clock requests; netUpdateClock restarts the countdown whether or not
// a host was there to ask.
constexpr float kClockRequestSeconds = 5.0f;
// The smallest step a backward correction may leave: with a step of 20 ms, 12 ms too far ahead
// leaves 8, and 30 ms too far ahead leaves 5, so the step never falls to zero or below.
constexpr uint32_t kMinimumClockStepMs = 5;
constexpr float kSendTimerStagger = 0.22f;
constexpr float kSendTimerSpread = 2.0f;
// Seconds over which a replica closes its position error at the least. States 0.3 s apart are
// still smoothed over 1.0 s, which keeps the correcting velocity small.
constexpr float kMinimumSmoothing = 1.0f;


// Must follow every received change of r.state: UpdateReplica reads the unpacked r.angles and not
// the packed values in the state.
void decodeAngles(ReplicatedObject& r) {
  for (int i = 0; i < 3; ++i) r.angles[i] = packShortToAngle(r.state.angles[i]);
}

// What came from a peer is data: its pointer field would name memory of another process, and
// its type name must end inside its field.
void sanitiseCreation(std::vector<uint8_t>& record, int32_t classId, int32_t aircraftClass, int32_t weaponClass) {
  // The exact size is tested before each cast, so the writes below stay inside the vector. A
  // record of any other length is left as it came; MayCreate has refused those before this is
  // called.
  if (classId != aircraftClass && classId != weaponClass && record.size() == sizeof(LandunitCreationRecord)) {
    auto* r = reinterpret_cast<LandunitCreationRecord*>(record.data());
    r->creatorData = nullptr;
    r->typeName[sizeof r->typeName - 1] = 0;
  } else if (classId == aircraftClass && record.size() == sizeof(AircraftCreationRecord)) {
    auto* r = reinterpret_cast<AircraftCreationRecord*>(record.data());
    r->creatorData = nullptr;
    r->typeName[sizeof r->typeName - 1] = 0;
  } else if (classId == weaponClass && record.size() == sizeof(MissileCreationRecord)) {
    auto* r = reinterpret_cast<MissileCreationRecord*>(record.data());
    r->typeName[sizeof r->typeName - 1] = 0;
  }
}
}  // namespace

// ---- the clock -----------------------------------------------------------------------------

void NetworkLayerClass::netResetClock() {
  os::CriticalLock lock(m_Lock);
  m_Clock = NetworkClock{};
}

// Meant to run once a frame, as each call adds the whole frame time to the clock. The host's clock
// is the reference and only steps; a client in a session also asks the host for its value at
// intervals, and the ClockReply case applies the answer.
void NetworkLayerClass::netUpdateClock() {
  os::CriticalLock lock(m_Lock);
  NetworkClock& c = m_Clock;
  // A negative frame time counts as zero; cast to unsigned it would throw the clock far forward.
  uint32_t step = m_Clk ? uint32_t(std::max(0, m_Clk->clkGetFrameMs())) : 0;
  c.value += step;
  c.lastStep = step;
  c.tickMs = os::osTimeMs();
  c.seconds = float(c.value) * 0.001f;
  c.lastStepSeconds = float(c.lastStep) * 0.001f;
  if (!InSession() || IsHostNow()) return;
  c.untilRequest -= c.lastStepSeconds;
  if (c.untilRequest > 0.0f) return;
  // The number travels with the request and comes back in the reply, so an answer to an earlier
  // request can be told from the latest one and refused.
  ++c.request;
  // The start of the round trip is noted before the packet is posted; the reply's trip is measured
  // from osAtRequest.
  c.valueAtRequest = c.value;
  c.osAtRequest = c.tickMs;
  // Set and not added to: after a frame longer than the interval one request goes out, not a burst
  // to catch up.
  c.untilRequest = kClockRequestSeconds;
  c.answered = false;
  if (m_HostId != 0) {
    uint8_t body[8];
    putWord(body, uint32_t(c.request));
    // The second word carries nothing, but minimumLength wants 8 bytes for a ClockRequest and a
    // shorter one would be dropped.
    putWord(body + 4, 0);
    PostPacket(m_HostId, NetMessageType::ClockRequest, 8, body, kFlagsHigh);
    // Sent now: the round trip starts at the value above.
    if (m_Transport) m_Transport->FlushOutgoing();
  }
}

// Gives the milliseconds of the last step and not the running value. A clock correction that came
// since the last update is already part of it.
uint32_t NetworkLayerClass::netGetClockValue() {
  os::CriticalLock lock(m_Lock);
  return m_Clock.lastStep;
}

float NetworkLayerClass::netGetClockTime() {
  os::CriticalLock lock(m_Lock);
  return m_Clock.lastStepSeconds;
}

// ---- records ------------------------------------------------------------------------------

ReplicatedObject* NetworkLayerClass::FindRecord(int32_t owner, int32_t ownerObjectId) {
  // Dropped records stay in the list until the next sweep, so the valid test is what hides them
  // here.
  for (auto& r : m_Objects)
    if (r->valid && r->ownerId == owner && r->ownerObjectId == ownerObjectId) return r.get();
  return nullptr;
}

// Looks up by this machine's object id and finds own objects and replicas alike; callers that may
// touch only their own must test local themselves. The id -1 is refused first, because dropped
// records and replicas not yet made carry it.
ReplicatedObject* NetworkLayerClass::FindLocalRecord(int32_t objectId) {
  if (objectId == -1) return nullptr;
  for (auto& r : m_Objects)
    if (r->valid && r->localObjectId == objectId) return r.get();
  return nullptr;
}

// All three interfaces or none: if one is lacking, all pointers are cleared, so the other methods
// can take a null pointer as the sign of a record without an object.
bool NetworkLayerClass::TakeInterfaces(ReplicatedObject& r) {
  void* base = nullptr;
  void* motion = nullptr;
  void* sync = nullptr;
  if (m_Obj && r.localObjectId != -1) {
    m_Obj->objGetObjectInterface(r.localObjectId, OBJECT_KIND_BASE, &base);
    m_Obj->objGetObjectInterface(r.localObjectId, OBJECT_KIND_MOTION, &motion);
    m_Obj->objGetObjectInterface(r.localObjectId, OBJECT_KIND_NET_SYNC, &sync);
  }
  if (!base || !motion || !sync) {
    shellPrintf("objQueryObjectInterface failed to obtain object interfaces!");
    r.base = nullptr;
    r.motion = nullptr;
    r.sync = nullptr;
    return false;
  }
  r.base = static_cast<BaseObjectClass*>(base);
  r.motion = static_cast<ObjectMotionClass*>(motion);
  r.sync = static_cast<ObjectNetSyncClass*>(sync);
  // Sized by the object once; a replica's may have come with the first block already.
  if (r.large.empty()) r.large.assign(size_t(std::max(0, r.sync->GetSyncRecordLength())), 0);
  // A negative length from the object becomes an empty buffer; cast to size_t it would ask for an
  // enormous one. An empty buffer also switches off the sending of that block.
  if (r.small.empty()) r.small.assign(size_t(std::max(0, r.sync->GetNetState2())), 0);
  return true;
}

// Reads the object's present motion into r.state but leaves the stamp alone. UpdateLocalRecord
// sets the stamp itself just before sending.
void NetworkLayerClass::PackState(ReplicatedObject& r) {
  if (!r.motion) return;
  PositionClass p{};
  VectorClass v{}, a{};
  r.motion->GetPosition(&p);
  r.motion->GetVelocity(&v);
  r.motion->GetAngles(&a);
  r.state.position[0] = float(p.x);
  r.state.position[1] = float(p.y);
  r.state.position[2] = float(p.z);
  r.state.velocity[0] = v.x;
  r.state.velocity[1] = v.y;
  r.state.velocity[2] = v.z;
  r.state.angles[0] = packAngleToShort(a.x);
  r.state.angles[1] = packAngleToShort(a.y);
  r.state.angles[2] = packAngleToShort(a.z);
  r.state.padding = 0;
  // No object here has the input-state interface: its vector stays zero and states go short.
  std::memset(r.state.input, 0, sizeof r.state.input);
}

// Only marks the record, so loops over m_Objects and references into it hold until SweepRecords
// erases it. Pass setRemoved only while the object still exists, since the call goes through
// r.base. The ids a SendRemove needs must be read before this, because localObjectId is reset
// here.
void NetworkLayerClass::DropRecord(ReplicatedObject& r, bool setRemoved) {
  if (setRemoved && r.base) r.base->SetRemoved(1);
  r.base = nullptr;
  r.motion = nullptr;
  r.sync = nullptr;
  r.localObjectId = -1;
  r.valid = false;
}

// Takes only the replicas of that player; records of objects owned here stay even if the id
// matches. The records are marked and wait for the next sweep.
void NetworkLayerClass::DropRecordsOf(int32_t playerId) {
  for (auto& r : m_Objects)
    if (r->valid && !r->local && r->ownerId == playerId) DropRecord(*r, true);
}

// Unlike DropRecordsOf this sweeps at once, so no caller may keep a record pointer or be in a loop
// over m_Objects across it.
void NetworkLayerClass::DropAllRecords() {
  for (auto& r : m_Objects)
    if (r->valid) DropRecord(*r, true);
  SweepRecords();
}

void NetworkLayerClass::SweepRecords() {
  m_Objects.erase(std::remove_if(m_Objects.begin(), m_Objects.end(), [](const auto& r) { return !r->valid; }),
                  m_Objects.end());
  // Erasing shifts the later records down, so a position kept from before would point at a
  // different record or past the end.
  m_CreationScan = 0;
}

// Runs at the start of a flight, before others are told of it, since MayCreate judges their
// creations by these ids. Without an object manager all ids become -1.
void NetworkLayerClass::ResolveClassIds() {
  m_AircraftClass = m_Obj ? m_Obj->objGetClassID("Jetbody") : -1;
  m_WeaponClass = m_Obj ? m_Obj->objGetClassID("Rocketunit") : -1;
  const char* ground[3] = {"Landunit", "Vehicleunit", "Shipunit"};
  for (int i = 0; i < 3; ++i) m_GroundClasses[i] = m_Obj ? m_Obj->objGetClassID(ground[i]) : -1;
}

// A peer owns its aircraft and the weapons it fires, the host the mission's ground units too,
// and each class has one record length.
bool NetworkLayerClass::MayCreate(int32_t classId, int32_t length, int32_t sender) const {
  // Class ids that could not be resolved are -1 too, so a packet naming class -1 would otherwise
  // match one of them.
  if (classId == -1) return false;
  if (classId == m_AircraftClass) return length == int32_t(sizeof(AircraftCreationRecord));
  if (classId == m_WeaponClass) return length == int32_t(sizeof(MissileCreationRecord));
  // The test for a host id of 0 matters while no host is known: a sender of 0 would then compare
  // equal to it.
  for (int32_t ground : m_GroundClasses)
    if (classId == ground) return sender == m_HostId && m_HostId != 0 && length == int32_t(sizeof(LandunitCreationRecord));
  return false;
}

// The body is four words (the owner's object id, class, variant, record size) and then the record.
// The receiver refuses it unless the size word equals the packet length less 16, so a record of
// 100 bytes must travel as 116.
void NetworkLayerClass::SendCreation(const ReplicatedObject& r, int32_t target) {
  std::vector<uint8_t> body(16 + r.creation.size());
  putWord(&body[0], uint32_t(r.ownerObjectId));
  putWord(&body[4], uint32_t(r.classId));
  putWord(&body[8], uint32_t(r.variant));
  putWord(&body[12], uint32_t(r.creation.size()));
  if (!r.creation.empty()) std::memcpy(&body[16], r.creation.data(), r.creation.size());
  PostPacket(target, NetMessageType::ObjectCreate, int(body.size()), body.data(), kFlagsGuaranteedHighNoLoopback);
}

// Takes the id as the owner knows it. Receivers pair it with the sender's id, so the same number
// at another player's object is not touched.
void NetworkLayerClass::SendRemove(int32_t objectId) {
  uint8_t body[4];
  putWord(body, uint32_t(objectId));
  PostPacket(0, NetMessageType::ObjectRemove, 4, body, kFlagsGuaranteedHighNoLoopback);
}

// ---- NET operations -----------------------------------------------------------------------

int NetworkLayerClass::netCreateRemoteObject(int classId, int variant, int objectId, int length,
                                             const void* creationRecord) {
  // Registers an object that already exists here, so that the others make replicas of it. Returns
  // 1 when it is registered and 0 when the arguments or the object's interfaces do not fit; on 0
  // nothing is listed or sent.
  os::CriticalLock lock(m_Lock);
  // The 16 bytes are the header SendCreation puts in front, so header and record together still
  // fit one slot.
  if (length < 0 || length > kSlotDataBytes - 16 || (length > 0 && !creationRecord)) return 0;
  auto r = std::make_unique<ReplicatedObject>();
  r->classId = classId;
  r->variant = variant;
  const uint8_t* p = static_cast<const uint8_t*>(creationRecord);
  r->creation.assign(p, p + length);
  // For an own object the local id and the owner's id are the same number; for a replica they
  // differ.
  r->localObjectId = objectId;
  r->ownerId = m_LocalId;
  r->ownerObjectId = objectId;
  r->sendTimer = m_NextSendTimer;
  m_NextSendTimer += kSendTimerStagger;
  if (m_NextSendTimer > kSendTimerSpread) m_NextSendTimer -= kSendTimerSpread;
  if (!TakeInterfaces(*r)) return 0;
  r->sync->MakeNetObject();
  r->local = true;
  PackState(*r);
  // Fills the block now, so that a LargeBlockRequest arriving before the first update pass is
  // answered with real contents.
  if (!r->large.empty()) r->sync->BuildSyncRecord(r->large.data());
  r->valid = true;
  m_Objects.push_back(std::move(r));
  // Players not yet in flight ignore creations. They get this one later, when their InFlight
  // packet makes HandleObjectPacket send every local record.
  for (const NetPlayer& player : m_Players)
    if (player.id != m_LocalId && player.inFlight) SendCreation(*m_Objects.back(), player.id);
  // Handles received packets inside this call and with the lock held, so records may be added or
  // dropped before it returns.
  PumpMessages();
  return 1;
}

// Works on own objects only; an unknown id or a replica's id is ignored. The record is marked here
// and leaves the list at the next sweep.
void NetworkLayerClass::netRemoveObject(int objectId) {
  os::CriticalLock lock(m_Lock);
  ReplicatedObject* r = FindLocalRecord(objectId);
  if (!r || !r->local) return;
  SendRemove(objectId);
  DropRecord(*r, true);
}

// Call it after netBeginFlight, which clears the flag again, as netEndFlight does.
void NetworkLayerClass::netEnableObjectSync() { m_ObjectSync = true; }

// The order matters. Others answer the InFlight packet with their creations, and those are ignored
// unless m_FlightRunning is set and refused unless the class ids are resolved, so both come before
// the packet. The pump at the end may already handle such answers.
void NetworkLayerClass::netBeginFlight() {
  os::CriticalLock lock(m_Lock);
  m_CreationScan = 0;
  m_FlightRunning = true;
  m_ObjectSync = false;
  m_PlayerObjectId = -1;
  ResolveClassIds();
  uint8_t on = 1;
  PostPacket(0, NetMessageType::InFlight, 1, &on, kFlagsGuaranteedHighNoLoopback);
  PumpMessages();
}

void NetworkLayerClass::netEndFlight() {
  os::CriticalLock lock(m_Lock);
  // Cleared first, so that creations still queued are ignored by the pump at the end and cannot
  // refill the emptied list.
  m_FlightRunning = false;
  m_ObjectSync = false;
  uint8_t off = 0;
  PostPacket(0, NetMessageType::InFlight, 1, &off, kFlagsGuaranteedHighNoLoopback);
  if (m_PlayerObjectId != -1) {
    SendRemove(m_PlayerObjectId);
    if (ReplicatedObject* r = FindLocalRecord(m_PlayerObjectId)) DropRecord(*r, true);
  }
  DropAllRecords();
  m_PlayerObjectId = -1;
  // With both ids at -1, netGetObjectPlayer no longer ties an object id of this flight to the
  // local player.
  if (NetPlayer* own = FindPlayer(m_LocalId)) own->playerObjectId = own->localAircraftId = -1;
  PumpMessages();
}

// Object ids differ between machines, so the message names its object by owner and owner's id. If
// object 7 here is player 3's object 12, the body carries 3 and 12, and the receiver finds its own
// copy with FindRecord.
void NetworkLayerClass::netSendObjectMessage(int objectId, int messageId, int length, const void* data) {
  os::CriticalLock lock(m_Lock);
  if (length < 0 || length > kSlotDataBytes - 12 || (length > 0 && !data)) return;
  ReplicatedObject* r = FindLocalRecord(objectId);
  if (!r) return;
  std::vector<uint8_t> body(12 + size_t(length));
  putWord(&body[0], uint32_t(r->ownerId));
  putWord(&body[4], uint32_t(r->ownerObjectId));
  putWord(&body[8], uint32_t(messageId));
  if (length) std::memcpy(&body[12], data, size_t(length));
  // News of an own object goes to everyone, but a message about a replica goes to its owner alone.
  // The ObjectMessage case accepts just these two directions.
  int32_t target = r->ownerId == m_LocalId ? 0 : r->ownerId;
  PostPacket(target, NetMessageType::ObjectMessage, int(body.size()), body.data(), kFlagsGuaranteedHighNoLoopback);
}

// An unknown object gives 0 and, if out is set, the pair {0, -1}.
int NetworkLayerClass::netGetObjectOwner(int objectId, NetObjectOwner* out) {
  os::CriticalLock lock(m_Lock);
  ReplicatedObject* r = FindLocalRecord(objectId);
  if (out) *out = r ? NetObjectOwner{r->ownerId, r->ownerObjectId} : NetObjectOwner{0, -1};
  return r ? 1 : 0;
}

// The reverse of netGetObjectOwner. It also gives -1 for a record whose replica has not been made
// yet.
int NetworkLayerClass::netGetLocalObjectId(const NetObjectOwner* owner) {
  os::CriticalLock lock(m_Lock);
  if (!owner) return -1;
  ReplicatedObject* r = FindRecord(owner->ownerId, owner->ownerObjectId);
  return r ? r->localObjectId : -1;
}

// Tells the players which object is the local player's. One who enters flight later gets the id in
// the answer to its InFlight packet, which is why it is kept in m_PlayerObjectId.
void NetworkLayerClass::netSetPlayerObject(int objectId) {
  os::CriticalLock lock(m_Lock);
  if (NetPlayer* own = FindPlayer(m_LocalId)) own->playerObjectId = own->localAircraftId = objectId;
  m_PlayerObjectId = objectId;
  uint8_t body[4];
  putWord(body, uint32_t(objectId));
  PostPacket(0, NetMessageType::PlayerObject, 4, body, kFlagsGuaranteedHighNoLoopback);
}

int NetworkLayerClass::netIsPlayerObject(int objectId) { return netGetObjectPlayer(objectId) ? 1 : 0; }

int NetworkLayerClass::netGetObjectPlayerId(int objectId) {
  os::CriticalLock lock(m_Lock);
  // This takes m_Lock a second time on the same thread, so the lock must allow re-entry.
  const PlayerInfoRecord* p = netGetObjectPlayer(objectId);
  return p ? p->playerId : 0;
}

// The result points into m_Players and the lock is released on return, so use it before the player
// list can change, not across a pump.
const PlayerInfoRecord* NetworkLayerClass::netGetObjectPlayer(int objectId) {
  os::CriticalLock lock(m_Lock);
  // Players without an aircraft hold -1, and the first of them would match.
  if (objectId == -1) return nullptr;
  for (NetPlayer& p : m_Players)
    if (p.localAircraftId == objectId) return &p.info;
  return nullptr;
}

void NetworkLayerClass::netGetObjectPlayerColor(float out[3], int objectId) {
  os::CriticalLock lock(m_Lock);
  if (!out) return;
  const PlayerInfoRecord* p = netGetObjectPlayer(objectId);
  if (!p) {
    out[0] = out[1] = out[2] = 1.0f;
    return;
  }
  // The colour is read as red, green and blue from the third byte down, and the top byte is
  // ignored: 0xFF8000 gives 1.0, about 0.5 and 0.0. An object without a player is white.
  out[0] = float((p->colour >> 16) & 0xFF) / 255.0f;
  out[1] = float((p->colour >> 8) & 0xFF) / 255.0f;
  out[2] = float(p->colour & 0xFF) / 255.0f;
}

// ---- the update pass ----------------------------------------------------------------------

bool NetworkLayerClass::CreateReplica(ReplicatedObject& r) {
  // A replica is made in two stages. Until its first large block has come this asks the owner for
  // it, once, and returns false; after that it makes the object. A result of true means there is
  // nothing to wait for, not that the object was made.
  if (!(r.flags & kObjectNewLargeBlock)) {
    if (!(r.flags & kObjectLargeBlockAsked) && r.ownerId != m_LocalId) {
      uint8_t body[8];
      putWord(body, uint32_t(r.ownerObjectId));
      putWord(body + 4, 0);
      PostPacket(r.ownerId, NetMessageType::LargeBlockRequest, 8, body, kFlagsGuaranteedNoLoopback);
    }
    r.flags |= kObjectLargeBlockAsked;
    return false;
  }
  // The object manager gets a writable pointer, so it works on a copy and r.creation stays as
  // received.
  std::vector<uint8_t> record = r.creation;
  r.localObjectId = m_Obj ? m_Obj->objCreateObject(r.classId, r.variant, record.data()) : -1;
  if (!TakeInterfaces(r)) {
    if (r.localObjectId != -1) {
      // Made but not one the layer can steer: left, it would be made again every pass.
      shellPrintf("...Netlink: a replica of player %d's object %d has no network state; removed.", r.ownerId,
                  r.ownerObjectId);
      m_Obj->objRemoveObject(r.localObjectId);
      r.localObjectId = -1;
      r.valid = false;
    }
    return true;
  }
  r.sync->MakeRemoteObject();
  PackState(r);
  decodeAngles(r);
  shellPrintf("...Netlink: player %d's object %d is here as object %d.", r.ownerId, r.ownerObjectId, r.localObjectId);
  // kObjectNewLargeBlock is left set on purpose: UpdateReplica then hands the waiting block to the
  // new object.
  return true;
}

void NetworkLayerClass::UpdateObjects(float dt) {
  // The count of the pass before is kept, because UpdateLocalRecord stretches its send interval
  // after a full pass.
  m_MessagesLastPass = m_MessagesThisPass;
  m_MessagesThisPass = 0;
  // By index: a record's sends pump nothing, but removal only marks, so the list holds still.
  for (size_t i = 0; i < m_Objects.size(); ++i) {
    ReplicatedObject& r = *m_Objects[i];
    if (!r.valid) continue;
    // The object manager deletes a destroyed object at the end of its own pass, without a word to
    // the layer: the record's interfaces would then point at freed memory.
    void* base = nullptr;
    if (r.base && m_Obj) m_Obj->objGetObjectInterface(r.localObjectId, OBJECT_KIND_BASE, &base);
    if (r.base && base != r.base) {
      // Sent before the drop, which resets localObjectId. The drop itself gets false, as
      // SetRemoved would go through the stale pointer.
      if (r.local) SendRemove(r.localObjectId);
      DropRecord(r, false);
      continue;
    }
    if (r.local)
      UpdateLocalRecord(r, dt);
    else
      UpdateReplica(r);
  }
  SweepRecords();
}

void NetworkLayerClass::UpdateLocalRecord(ReplicatedObject& r, float dt) {
  // The timer also runs in passes that are already full, so a record held back only becomes more
  // overdue and sends as soon as there is room.
  r.sendTimer += dt;
  // The pass is full: what is due goes first in the next one.
  if (m_MessagesThisPass >= kObjectMessagesPerPass) return;
  if (r.motion && r.sync && r.localObjectId != -1) {
    // The large block goes out whole, by guaranteed delivery, and only when the object reports one
    // to send; the states below go by the timer and other flags.
    if (!r.large.empty() && r.sync->BuildSyncRecord(r.large.data())) {
      std::vector<uint8_t> body(8 + r.large.size());
      putWord(&body[0], uint32_t(r.localObjectId));
      putWord(&body[4], uint32_t(r.large.size()));
      std::memcpy(&body[8], r.large.data(), r.large.size());
      PostPacket(0, NetMessageType::ObjectLargeBlock, int(body.size()), body.data(), kFlagsGuaranteedNoLoopback);
      CountObjectMessage();
      if (m_MessagesThisPass >= kObjectMessagesPerPass) return;
    }
    // An interval of zero or less means the object sends no states, and no small blocks either,
    // since those only follow a state.
    float interval = r.sync->GetSendInterval();
    if (interval > 0.0f && r.sendTimer >= interval) {
      PackState(r);
      // The receiver uses the stamp to carry the position forward to its own time and to refuse
      // states older than the one it has.
      r.state.stamp = m_Clock.value;
      uint8_t body[8 + kStateBytesNoInput];
      putWord(body, uint32_t(r.localObjectId));
      putWord(body + 4, uint32_t(kStateBytesNoInput));
      std::memcpy(body + 8, &r.state, kStateBytesNoInput);
      PostPacket(0, NetMessageType::ObjectState, int(sizeof body), body, kFlagsStates);
      // The restart value adapts to load. With an interval of 2.0 s and nothing sent yet in this
      // pass, an idle last pass restarts the timer at 1.0, so the next state is due in 1.0 s; a
      // full last pass restarts it at -1.0, so it is due in 3.0 s.
      r.sendTimer = (0.5f - float(m_MessagesLastPass / kObjectMessagesPerPass)) * interval +
                    float(m_MessagesThisPass / kObjectMessagesPerPass) * interval * 0.5f;
      CountObjectMessage();
      if (m_MessagesThisPass >= kObjectMessagesPerPass) return;
      if (!r.small.empty() && r.sync->GetNetState3(r.small.data())) {
        std::vector<uint8_t> small(8 + r.small.size());
        putWord(&small[0], uint32_t(r.localObjectId));
        putWord(&small[4], uint32_t(r.small.size()));
        std::memcpy(&small[8], r.small.data(), r.small.size());
        PostPacket(0, NetMessageType::ObjectSmallBlock, int(small.size()), small.data(), kFlagsStates);
        CountObjectMessage();
      }
    }
  }
  // The early returns above skip this, so in a full pass the end of an object may be noticed one
  // or more passes later.
  CheckLiveness(r);
}

void NetworkLayerClass::UpdateReplica(ReplicatedObject& r) {
  bool pending = r.localObjectId == -1 && !r.creation.empty();
  if (r.motion && (r.flags & kObjectNewState)) {
    r.flags &= ~kObjectNewState;
    // Signed: a stamp a little ahead of this clock extrapolates back, never 49 days forward.
    float dt = float(int32_t(m_Clock.value - r.state.stamp)) * 0.001f;
    // Carries the position along its velocity to the present: a state 200 ms old with a velocity
    // of 10 is placed 2 units further on. Acceleration is not sent and so not counted.
    PositionClass at(r.state.position[0] + dt * r.state.velocity[0], r.state.position[1] + dt * r.state.velocity[1],
                     r.state.position[2] + dt * r.state.velocity[2]);
    VectorClass received(r.state.velocity[0], r.state.velocity[1], r.state.velocity[2]);
    bool placed = false;
    if (r.flags & kObjectStateApplied) {
      PositionClass now{};
      r.motion->GetPosition(&now);
      float s = r.smoothing > 0.0f ? r.smoothing : kMinimumSmoothing;
      // A velocity that would close the gap in s seconds. With a received velocity of 100, a
      // replica 20 units behind and s at 1.0, it steers at 120.
      VectorClass steer(received.x + float(at.x - now.x) / s, received.y + float(at.y - now.y) / s,
                        received.z + float(at.z - now.z) / s);
      float dx = received.x - steer.x, dy = received.y - steer.y, dz = received.z - steer.z;
      float off = std::sqrt(dx * dx + dy * dy + dz * dz);
      float speed = std::sqrt(received.x * received.x + received.y * received.y + received.z * received.z);
      // Steers only while the correction is under half the speed: at a speed of 100, a gap of 20
      // is steered away, one of 60 makes the replica jump. A standing object has speed 0, the test
      // fails, and it is always placed exactly.
      if (off < 0.5f * speed) {
        r.motion->SetVelocity(&steer);
        placed = true;
      }
    }
    if (!placed) {
      r.motion->SetPosition(&at);
      r.motion->SetVelocity(&received);
    }
    // Angles are taken as received, neither extrapolated nor smoothed.
    VectorClass angles(r.angles[0], r.angles[1], r.angles[2]);
    r.motion->SetAngles(&angles);
    r.flags |= kObjectStateApplied;
  }
  // Before the replica exists the flag must stay set, as CreateReplica takes it as the sign that
  // the block has come.
  if (r.sync && (r.flags & kObjectNewLargeBlock) && r.localObjectId != -1) {
    r.flags &= ~kObjectNewLargeBlock;
    r.sync->ApplySyncRecord(r.large.data(), int(r.large.size()), r.ownerId);
  }
  if (r.sync && (r.flags & kObjectNewSmallBlock)) {
    r.flags &= ~kObjectNewSmallBlock;
    r.sync->SetNetState4(r.small.data());
  }
  if (!pending) CheckLiveness(r);
}

// Called with null, BuildSyncRecord serves as a question whether the object still lives; zero ends
// the record. An own object is announced as removed only during flight, and before DropRecord
// clears its id.
void NetworkLayerClass::CheckLiveness(ReplicatedObject& r) {
  if (!r.base || !r.sync || r.sync->BuildSyncRecord(nullptr)) return;
  if (r.local && m_FlightRunning) SendRemove(r.localObjectId);
  std::memset(&r.state, 0, sizeof r.state);
  std::fill(std::begin(r.angles), std::end(r.angles), 0.0f);
  DropRecord(r, false);
}

// A PlayerObject packet can come before the replica it names has been made, which leaves
// localAircraftId at -1. This tries again for those players; the local player is skipped because
// netSetPlayerObject sets both of its ids.
void NetworkLayerClass::ResolvePlayerAircraft() {
  for (NetPlayer& p : m_Players)
    if (p.id != m_LocalId && p.localAircraftId == -1 && p.playerObjectId != -1)
      if (ReplicatedObject* r = FindRecord(p.id, p.playerObjectId)) p.localAircraftId = r->localObjectId;
}

// ---- received packets ---------------------------------------------------------------------

bool NetworkLayerClass::HandleObjectPacket(NetMessageType type, int32_t sender, const uint8_t* data, int32_t length,
                                           uint32_t arrivedMs) {
  // True means the type belongs here, even if the packet was ignored or dropped; false passes it
  // on to the file packets and the general switch. HandlePacket has already checked the minimum
  // length, so the fixed words can be read without a test. The arrival time reaches this method in
  // the header's sendFlags.
  const bool fromOther = sender != m_LocalId;
  switch (type) {
    case NetMessageType::ClockRequest:
      if (IsHostNow() && fromOther) {
        // The host's value halfway between the request's coming and the reply's going: the
        // asker halves the whole round trip, the time the request waited here for this pump
        // too, and this answer's half of that wait is on each side of it.
        uint32_t now = os::osTimeMs();
        // The signed difference turns an arrival later than now into no wait. For an arrival at
        // 1000 and a now of 1040 the wait is 40, and the reply carries the clock at the arrival
        // plus 20.
        uint32_t waited = int32_t(now - arrivedMs) > 0 ? now - arrivedMs : 0;
        uint8_t body[8];
        putWord(body, uint32_t(getWord(data)));
        putWord(body + 4, m_Clock.At(arrivedMs) + waited / 2);
        PostPacket(sender, NetMessageType::ClockReply, 8, body, kFlagsHigh);
        if (m_Transport) m_Transport->FlushOutgoing();
      }
      return true;
    case NetMessageType::ClockReply: {
      NetworkClock& c = m_Clock;
      // The host's answer to the latest request, once; anything else would pull the clock.
      if (sender != m_HostId || m_HostId == 0 || IsHostNow() || getWord(data) != c.request || c.answered) {
        ++m_DroppedPackets;
        return true;
      }
      c.answered = true;
      // Both ends of the round trip as the transport saw them: a reply that waited for this
      // pump would otherwise count its wait as half outward.
      uint32_t arrived = c.At(arrivedMs);
      // The round trip on the os clock: the value moves by frame steps, which a long frame or
      // a load with no ticks leaves behind the os clock, and a trip measured on it could come
      // out negative and halve to 24 days.
      const int32_t trip = int32_t(arrivedMs - c.osAtRequest);
      // The host's value plus half the trip: 10000 and a trip of 80 ms give 10040. If the own
      // clock stood at 10000 when the reply arrived, it is 40 behind.
      uint32_t estimate = uint32_t(getWord(data + 4)) + uint32_t(std::max(trip, 0)) / 2;
      int32_t ahead = int32_t(estimate - arrived);
      if (ahead > 0) {
        // The jump is added to the current step too, so what advances by the step keeps up with
        // the clock.
        c.lastStep += uint32_t(ahead);
      } else {
        // Widened before negating, because the most negative 32-bit value has no positive
        // counterpart.
        uint32_t d = uint32_t(-int64_t(ahead));
        c.lastStep = c.lastStep > d ? std::max(c.lastStep - d, kMinimumClockStepMs) : kMinimumClockStepMs;
      }
      // Unsigned addition wraps, so a negative difference moves the value back. The value takes
      // the whole correction, even where the step was held at its minimum.
      c.value += uint32_t(ahead);
      c.seconds = float(c.value) * 0.001f;
      c.lastStepSeconds = float(c.lastStep) * 0.001f;
      return true;
    }
    case NetMessageType::ObjectCreate: {
      // Nothing is lost by ignoring it: the sender repeats its creations when this player
      // announces its flight.
      if (!m_FlightRunning || !fromOther) return true;
      int32_t id = getWord(data), classId = getWord(data + 4), variant = getWord(data + 8), size = getWord(data + 12);
      if (size != length - 16 || !MayCreate(classId, size, sender)) {
        ++m_DroppedPackets;
        shellPrintf("...Netlink: player %d may not create class %d with %d bytes; refused.", sender, classId, size);
        return true;
      }
      // The same creation can come twice, and the first record is kept; a second would make a
      // second replica of one object.
      if (FindRecord(sender, id)) return true;
      auto r = std::make_unique<ReplicatedObject>();
      r->classId = classId;
      r->variant = variant;
      r->creation.assign(data + 16, data + 16 + size);
      sanitiseCreation(r->creation, classId, m_AircraftClass, m_WeaponClass);
      r->ownerId = sender;
      r->ownerObjectId = id;
      // This adds only the record. The object itself is made by CreateReplica once the large block
      // is here.
      m_Objects.push_back(std::move(r));
      return true;
    }
    case NetMessageType::ObjectRemove: {
      if (!fromOther) return true;
      int32_t id = getWord(data);
      if (ReplicatedObject* r = FindRecord(sender, id)) DropRecord(*r, true);
      // Done even if no record was found, since the player may have named an object whose creation
      // was refused or never came.
      if (NetPlayer* p = FindPlayer(sender))
        if (p->playerObjectId == id) p->playerObjectId = p->localAircraftId = -1;
      return true;
    }
    case NetMessageType::InFlight: {
      NetPlayer* p = fromOther ? FindPlayer(sender) : nullptr;
      if (!p) return true;
      // Answers only the change from off to on, so a repeated packet does not bring all creations
      // again. From then on netCreateRemoteObject sends new ones to this player directly.
      if (data[0] && !p->inFlight) {
        for (const auto& r : m_Objects)
          if (r->valid && r->local && !r->creation.empty()) SendCreation(*r, sender);
        uint8_t body[4];
        putWord(body, uint32_t(m_PlayerObjectId));
        PostPacket(sender, NetMessageType::PlayerObject, 4, body, kFlagsGuaranteedHighNoLoopback);
      }
      p->inFlight = data[0];
      return true;
    }
    case NetMessageType::PlayerObject: {
      NetPlayer* p = fromOther ? FindPlayer(sender) : nullptr;
      if (!p) return true;
      int32_t id = getWord(data);
      p->playerObjectId = id;
      ReplicatedObject* r = id == -1 ? nullptr : FindRecord(sender, id);
      // No replica yet gives -1, and ResolvePlayerAircraft fills it in later.
      p->localAircraftId = r ? r->localObjectId : -1;
      return true;
    }
    case NetMessageType::ObjectState: {
      int32_t id = getWord(data), size = getWord(data + 4);
      ReplicatedObject* r = fromOther ? FindRecord(sender, id) : nullptr;
      if (!r || r->local || (size != kStateBytes && size != kStateBytesNoInput) || size > length - 8) {
        ++m_DroppedPackets;
        return true;
      }
      // Zeroed first, so a short state, which comes without the input vector, leaves that vector
      // at zero.
      NetObjectState s{};
      std::memcpy(&s, data + 8, size_t(size));
      // States may arrive late or twice; only a stamp newer than the one held is taken, so a
      // replica is not pulled back to an old position.
      if (!(s.stamp > r->state.stamp)) {
        ++m_DroppedPackets;
        return true;
      }
      // The time between two states becomes the time over which the next error is closed: stamps
      // of 4000 and 6500 give 2.5 s. It needs an earlier state that was applied, so the first one
      // leaves the smoothing unset and UpdateReplica uses the minimum.
      if ((r->flags & kObjectStateApplied) && r->state.stamp > 0)
        r->smoothing = std::max(float(s.stamp - r->state.stamp) * 0.001f, kMinimumSmoothing);
      r->state = s;
      decodeAngles(*r);
      r->flags |= kObjectNewState;
      return true;
    }
    case NetMessageType::ObjectLargeBlock:
    case NetMessageType::ObjectSmallBlock: {
      int32_t id = getWord(data), size = getWord(data + 4);
      ReplicatedObject* r = fromOther ? FindRecord(sender, id) : nullptr;
      if (!r || r->local || size <= 0 || size != length - 8) {
        ++m_DroppedPackets;
        return true;
      }
      bool large = type == NetMessageType::ObjectLargeBlock;
      std::vector<uint8_t>& buffer = large ? r->large : r->small;
      if (buffer.empty()) buffer.assign(size_t(size), 0);
      if (size_t(size) == buffer.size()) std::memcpy(buffer.data(), data + 8, size_t(size));
      r->flags |= large ? kObjectNewLargeBlock : kObjectNewSmallBlock;
      return true;
    }
    case NetMessageType::LargeBlockRequest: {
      // The request names the object by its id here, so it is looked up under the local player and
      // can reach own objects only.
      ReplicatedObject* r = fromOther ? FindRecord(m_LocalId, getWord(data)) : nullptr;
      if (!r || !r->local || r->creation.empty()) return true;
      std::vector<uint8_t> body(8 + r->large.size());
      putWord(&body[0], uint32_t(r->ownerObjectId));
      putWord(&body[4], uint32_t(r->large.size()));
      if (!r->large.empty()) std::memcpy(&body[8], r->large.data(), r->large.size());
      PostPacket(sender, NetMessageType::ObjectLargeBlock, int(body.size()), body.data(), kFlagsGuaranteedNoLoopback);
      return true;
    }
    case NetMessageType::ObjectMessage: {
      int32_t owner = getWord(data), id = getWord(data + 4), code = getWord(data + 8);
      // The pair is in the owner's terms, as netSendObjectMessage wrote it, so it finds the
      // original on the owner's machine and the replica on the others.
      ReplicatedObject* r = FindRecord(owner, id);
      // Others may tell the owner's object (a hit, a shot at it); a replica hears its owner alone.
      bool allowed = r && r->sync && (r->local ? fromOther : sender == r->ownerId);
      if (!allowed) {
        ++m_DroppedPackets;
        return true;
      }
      r->sync->HandleNetMessage(code, data + 12, length - 12, sender);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace netlink
