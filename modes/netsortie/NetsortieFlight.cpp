// The cooperative mission in flight: which peer creates which object, the events and flight
// states that travel as game messages, the loss of the local player's aircraft and the end.
#include <cstdio>
#include <cstring>

#include "MissionGlobals.h"
#include "PilotRecord.h"
#include "MultiplayerStatus.h"
#include "NetsortieControl.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/flt.h"
#include "interfaces/groundunit.h"
#include "interfaces/multiplayer.h"
#include "interfaces/net.h"
#include "interfaces/obj.h"
#include "interfaces/weapons.h"

// Decides which objects this peer makes and replicates, turns local events into messages and
// received messages into local log entries, and handles the loss of the player's aircraft and the
// mission's end. Work enters through the overridden manager methods, which add the network part
// around the base class, and through OnGameMessage, which leads to HandleGameMessage. m_Forwarding
// and m_FlightStatus keep received news from being sent out again. msnStartMission has to come
// before msnUpdate, because it sets the two countdowns that the update runs down before it steps
// the mission core.
NetsortieControlClass* NetsortieControlClass::s_Self = nullptr;

namespace {

// Must match the word arrays that are sent: six words of 4 bytes for an event, five for a radio
// call.
constexpr int kEventBytes = 24, kRadioBytes = 20;

// Copies the n-th 32-bit word, so the message needs no alignment; n = 2 reads bytes 8 to 11.
int32_t wordAt(const void* data, int n) {
  int32_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(data) + 4 * n, 4);
  return v;
}

}  // namespace

// A message that arrives while no manager is set is dropped.
void NetsortieControlClass::OnGameMessage(int messageId, const void* data) {
  if (s_Self) s_Self->HandleGameMessage(messageId, data);
}

void NetsortieControlClass::Broadcast(int id, int length, const void* data) {
  if (m_Net) m_Net->netBroadcastMessage(id, length, data);
}

// Object ids differ between peers, so messages name an object by its owner's player id and the
// owner's own id for it. LocalIdOf turns the pair back; without a network layer it stays {0, -1}.
void NetsortieControlClass::Reference(int objectId, int32_t out[2]) {
  NetObjectOwner owner{0, -1};
  if (m_Net) m_Net->netGetObjectOwner(objectId, &owner);
  out[0] = owner.ownerId, out[1] = owner.ownerObjectId;
}

// Owner 0 is no player and gives -1, as does having no network layer.
int NetsortieControlClass::LocalIdOf(const int32_t ref[2]) {
  NetObjectOwner owner{ref[0], ref[1]};
  return m_Net && ref[0] != 0 ? m_Net->netGetLocalObjectId(&owner) : -1;
}

// Status, kills and losses of the local player, sent to everyone (-2: the flight's start
// clears the counters).
void NetsortieControlClass::SendStatus(int status, int addKills, int addLosses, const int* score) {
  // Starts from the current record, so whatever the arguments leave out is sent on unchanged: a
  // negative status keeps the old one, a null score the old score.
  MpPlayerStatus r;
  if (!mpGetLocalPlayerStatus(&r)) return;
  if (status == -2) r.kills = r.losses = 0;
  if (status >= 0) r.status = status;
  if (score) r.score = *score;
  r.kills = int16_t(r.kills + addKills);
  r.losses = int16_t(r.losses + addLosses);
  // CountInPilotRecord later takes the losses from this copy.
  m_Kills = r.kills, m_Losses = r.losses;
  mpSendLocalPlayerStatus(r);
}

// ---- objects ---------------------------------------------------------------------------------------

int NetsortieControlClass::msnCreateObject(int classId, int groupId, void* record) {
  // Returns the local object id, or -1 when nothing was made here, which is also the normal answer
  // for a seat or unit that belongs to another peer.
  if (!record) return -1;
  const ObjectClassIds& ids = g_Mission.ids;
  int32_t length = 0;
  int flight = -1, position = -1;
  if (classId == ids.jetbody) {
    // The seat is where the record lies: flight f's aircraft p.
    for (int f = 0; f < m_Data.m_Flights.GetCount() && flight < 0; ++f) {
      AircraftMissionClass* m = GetAircraftMission(f);
      auto* at = static_cast<MissionAircraftEntry*>(record);
      // Comparing addresses finds the seat without any id in the record: the distance from the
      // start of the flight's array is the position.
      if (at >= m->m_Aircraft && at < m->m_Aircraft + MISSION_UNITS) flight = f, position = int(at - m->m_Aircraft);
    }
    const int localId = m_Net ? m_Net->netGetLocalPlayerId() : 0;
    // Without a network layer this peer counts as the host with player id 0.
    if (!CreatesAircraft(m_Block.slots, localId, m_Net ? m_IsHost : 1, flight, position)) return -1;
    length = int32_t(sizeof(AircraftCreationRecord));
  } else if (classId == ids.landunit || classId == ids.vehicleunit || classId == ids.shipunit) {
    // Ground units and ships are made by the host alone; the clients get them as replicas through
    // netCreateRemoteObject.
    if (m_Net && !m_IsHost) return -1;
    auto* r = static_cast<ObjectCreationRecord*>(record);
    // Changes the caller's record, so the host's own object starts awake; the copy sent out below
    // is marked asleep.
    r->flags = (r->flags & ~g_Mission.flags.asleep) | g_Mission.flags.awake | g_Mission.flags.targetable;
    length = int32_t(sizeof(LandunitCreationRecord));
  } else if (classId == ids.rocketunit) {
    // The launcher made the missile already and names it in sourceId: it is only replicated.
    auto* r = static_cast<MissileCreationRecord*>(record);
    if (m_Net && r->sourceId != -1)
      m_Net->netCreateRemoteObject(classId, 0, r->sourceId, int(sizeof(MissileCreationRecord)), r);
    // -1 although the missile exists: it must not be made a second time here.
    return -1;
  } else if (classId == ids.echelon || classId == ids.marchline) {
    // The formations that make a flight's and a group's members: every peer has them, and
    // each member passes here.
    return MissionControlClass::msnCreateObject(classId, groupId, record);
  } else {
    return -1;
  }
  if (m_Net) m_Net->netUpdate();
  const int id = MissionControlClass::msnCreateObject(classId, groupId, record);
  if (m_Net) m_Net->netUpdate();
  if (id == -1 || !m_Net) return id;
  if (classId == ids.jetbody) {
    // Which peer made which seat: every aircraft of the mission is made at exactly one.
    shellPrintf("...co-op: player %d made flight %d position %d as object %d.", m_Net->netGetLocalPlayerId(), flight,
                position, id);
    // The peers get a changed copy, so the local record keeps its flags and pointers. creatorData
    // is cleared because a pointer means nothing in another process, and the replica starts asleep
    // until its owner's object state wakes it.
    AircraftCreationRecord copy;
    std::memcpy(&copy, record, sizeof copy);
    copy.flags |= g_Mission.flags.asleep | g_Mission.flags.targetable;
    copy.textureSet = 0;
    copy.creatorData = nullptr;
    m_Net->netCreateRemoteObject(classId, 0, id, length, &copy);
  } else {
    LandunitCreationRecord copy;
    std::memcpy(&copy, record, sizeof copy);
    copy.flags |= g_Mission.flags.asleep | g_Mission.flags.targetable;
    copy.creatorData = nullptr;
    m_Net->netCreateRemoteObject(classId, 0, id, length, &copy);
  }
  return id;
}

int NetsortieControlClass::msnCreateUngroupedObject(int classId, void* record) {
  return msnCreateObject(classId, 0, record);
}

void NetsortieControlClass::msnRemoveObject(int objectId) {
  // The network layer hears of the removal before the base class takes the object away.
  if (m_Net) m_Net->netRemoveObject(objectId);
  MissionControlClass::msnRemoveObject(objectId);
}

// ---- the flight ------------------------------------------------------------------------------------

int NetsortieControlClass::msnStartMission() {
  for (int i = 0; g_Mission.groundTypes && i < g_Mission.groundTypes->GetCount(); ++i)
    g_Mission.groundTypes->MarkUsed(i);
  // Set before the base class starts the mission, since objects made from then on pass
  // msnCreateObject, which asks m_IsHost.
  m_IsHost = m_Net ? m_Net->netIsHost() : 1;
  if (m_Net) m_Net->netBeginFlight();
  // Counted down once per msnUpdate: the second call reaches 1 and enables object sync, the third
  // reaches 0 and reports the player as flying.
  m_StatusCountdown = 3;
  // Before the core's start places the areas: a client's world makes no air defences of its own.
  m_World.SetNetworked(1);
  m_World.SetClient(m_IsHost ? 0 : 1);
  const int started = MissionControlClass::msnStartMission();
  // A failed start tells the layer that there is no player object.
  if (m_Net) m_Net->netSetPlayerObject(started ? msnGetPlayerObjectId() : -1);
  m_ResyncCountdown = 5;
  return started ? 1 : 0;
}

void NetsortieControlClass::msnBeginMission() {
  // Two sends: the first clears kills and losses, the second sets the score to zero and leaves the
  // status alone.
  SendStatus(-2, 0, 0, nullptr);
  const int zero = 0;
  SendStatus(-1, 0, 0, &zero);
  m_KillerId = -1;
  m_Ejected = 0;
  // Word 0 of each row is the flight's index, so msnUpdate can broadcast the row as it lies.
  for (int i = 0; i < COOP_FLIGHTS; ++i) m_FlightStatus[i][0] = i, m_FlightStatus[i][1] = m_FlightStatus[i][2] = 0;
  MissionControlClass::msnBeginMission();
}

void NetsortieControlClass::msnSetFlightStatus(int entry, int status, int value) {
  // Storing the values here makes the comparison in msnUpdate find no change, so a status received
  // from a peer is not broadcast back.
  if (entry >= 0 && entry < COOP_FLIGHTS) m_FlightStatus[entry][1] = status, m_FlightStatus[entry][2] = value;
  MissionControlClass::msnSetFlightStatus(entry, status, value);
}

void NetsortieControlClass::msnUpdate(float dt) {
  if (m_StatusCountdown > 0) {
    --m_StatusCountdown;
    if (m_StatusCountdown == 1 && m_Net) m_Net->netEnableObjectSync();
    if (m_StatusCountdown == 0) SendStatus(MP_STATUS_FLYING, 0, 0, nullptr);
  }
  if (m_Net) m_Net->netUpdate();
  // Only updates with time passing count. The fifth one refreshes the member ids of the entries
  // that have a group, and the same call already goes on to step the mission core.
  if (dt > 0 && m_ResyncCountdown > 0 && --m_ResyncCountdown == 0) {
    for (int i = 0; i < m_Status.m_EntryCount; ++i)
      if (MissionStatusEntry* e = GetEntry(i); e && e->m_GroupId != -1) CopyMemberIds(*e);
    if (m_IsHost && m_Net) {
      // From here on the host's block names no players, and that is how it goes out to the peers.
      std::memset(m_Block.slots, 0, sizeof m_Block.slots);
      m_Net->netSendSessionData(&m_Block);
    }
  }
  mpShowChatMessages();
  if (!IsRunning() || dt <= 0) return;
  // Until the countdown has run out the mission core stands still and no flight status is sent.
  if (m_ResyncCountdown == 0) {
    MissionControlClass::msnUpdate(dt);
    // A client reports only the flight it leads, from position 0; the host reports all four. With
    // lead at -1 a client sends none.
    const int lead = m_Data.m_PlayerPosition == 0 ? m_Data.m_PlayerFlight : -1;
    for (int i = 0; i < COOP_FLIGHTS; ++i) {
      if (!m_IsHost && i != lead) continue;
      const MissionStatusEntry* e = GetEntry(i);
      if (!e || (e->m_Status == m_FlightStatus[i][1] && e->m_Value == m_FlightStatus[i][2])) continue;
      // Remembered before sending, so each change goes out once.
      m_FlightStatus[i][1] = e->m_Status, m_FlightStatus[i][2] = e->m_Value;
      Broadcast(MP_MESSAGE_FLIGHT_STATUS, MP_MESSAGE_FLIGHT_STATUS_BYTES, m_FlightStatus[i]);
    }
  }
  // The player's aircraft gone, inactive or no longer the player's object.
  if (const int own = msnGetPlayerObjectId(); own != -1) {
    BaseObjectClass* p = g_Mission.obj ? g_Mission.obj->objGetObject(own) : nullptr;
    // LoseLocalAircraft sets the player's object id to -1, so this test cannot fire again for the
    // same aircraft.
    if (!p || !p->IsActive() || g_Mission.obj->objGetPlayerObjectID() != own) LoseLocalAircraft();
  }
  Radio().UpdateRadioChatter(dt);
}

void NetsortieControlClass::LoseLocalAircraft() {
  // An ejection changes the status but adds no loss.
  SendStatus(MP_STATUS_SHOT_DOWN, 0, m_Ejected ? 0 : 1, nullptr);
  // The aircraft knows who hit it last: a crash after a player's hits is his kill.
  if (auto* damage = msnObjectInterface<ObjectDamageClass>(msnGetPlayerObjectId(), OBJECT_KIND_DAMAGE)) {
    // Has to be asked before the player's object id is cleared below. A known last attacker
    // replaces the killer taken from the event; -1 leaves that one standing.
    const int last = damage->GetKillerID();
    if (last != -1) m_KillerId = last;
  }
  if (m_Net) m_Net->netSetPlayerObject(-1);
  SetPlayerObjectId(-1);
  char name[64] = {}, killer[64] = {}, line[200];
  if (m_Net) m_Net->netGetPlayerName(name, sizeof name);
  // Only a killer that belongs to a player is named; otherwise the line speaks of a crash.
  const PlayerInfoRecord* k = m_Net && m_KillerId != -1 ? m_Net->netGetObjectPlayer(m_KillerId) : nullptr;
  if (k) strCopy(killer, k->name, sizeof killer);
  if (m_Ejected)
    std::snprintf(line, sizeof line, "%s has ejected!", name);
  else if (!k)
    std::snprintf(line, sizeof line, "%s has crashed!", name);
  else
    std::snprintf(line, sizeof line, "%s was shot down by %s!", name, killer);
  if (m_Net) m_Net->netAddLocalChatLine(line);
  // Cleared so that the next aircraft does not inherit this one's killer or ejection.
  m_KillerId = -1;
  m_Ejected = 0;
}

namespace {
constexpr const char* kCoopDebriefScreen = "CoopDebriefScreen";
}

void NetsortieControlClass::msnEndMission() {
  // Only the host's end is passed on; a client that leaves does not end the mission for the
  // others.
  if (m_IsHost) Broadcast(MP_MESSAGE_END_MISSION, 0, nullptr);
  MissionControlClass::msnEndMission();
  // The session's debrief, with its players and chat, instead of the single mission's.
  msnSetNextScreen(kCoopDebriefScreen);
  const int score = m_Status.m_Score;
  // The final score is sent before the layer is told that the flight is over.
  SendStatus(-1, 0, 0, &score);
  if (m_Net) m_Net->netEndFlight();
  CountInPilotRecord();
}

// The career of the pilot who flew: once, here (the debrief finds it counted).
void NetsortieControlClass::CountInPilotRecord() {
  const int p = m_Data.m_PlayerPosition;
  // p indexes m_PlayerMembers below, so a position outside the flight must stop here.
  if (Results().IsPlayerFlightCounted() || p < 0 || p >= MISSION_UNITS || !pltHasCurrentPilotFile()) return;
  PilotRecordClass record;
  pltLoadRecord(&record);
  const MissionStatusClass& s = m_Status;
  const PlayerMemberRecord& m = s.m_PlayerMembers[p];
  ++record.m_Missions;
  if (s.m_Result >= 2) ++record.m_Successes;
  record.m_AirKills = int16_t(record.m_AirKills + m.m_AirKills);
  record.m_GroundKills = int16_t(record.m_GroundKills + m.m_GroundKills);
  record.m_TargetKills = int16_t(record.m_TargetKills + m.m_TargetKills);
  record.m_FriendlyKills = int16_t(record.m_FriendlyKills + m.m_FriendlyKills);
  // Taken from the network status, so an ejection does not count as not returned.
  record.m_NotReturned = int16_t(record.m_NotReturned + m_Losses);
  record.m_TotalScore += s.m_Score;
  record.m_CareerScore += s.m_Score;
  // Carries upwards: 58 min 50 s plus 135 s gives 185 s, so 5 s are stored and 3 minutes carried;
  // 61 minutes then store 1 and add an hour.
  const int seconds = record.m_Seconds + int(GetPlayerFlightTime());
  const int minutes = record.m_Minutes + seconds / 60;
  record.m_Seconds = int16_t(seconds % 60);
  record.m_Minutes = int16_t(minutes % 60);
  record.m_Hours = int16_t(record.m_Hours + minutes / 60);
  if (const char* name = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetName(m_PlayerAircraftType) : nullptr)
    strCopy(record.m_LastAircraft, name, sizeof record.m_LastAircraft);
  // Marked as counted only if the save succeeded.
  if (pltSaveRecord(&record)) Results().SetPlayerFlightCounted(1);
  pltFreeRecordLists(&record);
}

// ---- events and radio ------------------------------------------------------------------------------

int NetsortieControlClass::AddEventLocally(const MissionEventRecord* r) {
  // While this is set, msnAddEventLogEntry goes straight to the base class, so a received event is
  // neither broadcast nor counted again as a kill or loss.
  m_Forwarding = 1;
  const int n = MissionControlClass::msnAddEventLogEntry(r);
  m_Forwarding = 0;
  return n;
}

int NetsortieControlClass::msnAddEventLogEntry(const MissionEventRecord* r) {
  if (!r) return -1;
  if (m_Forwarding) return MissionControlClass::msnAddEventLogEntry(r);
  // Nonzero marks an event of local origin; the records built in HandleGameMessage leave it zero.
  const bool local = r->value16 != 0;
  const int own = msnGetPlayerObjectId();
  bool forward = IsRunning();
  switch (r->kind) {
    case MISSION_EVENT_DESTROYED:
      // Not broadcast. The player's own loss is tested first, so an aircraft that destroyed itself
      // is a loss and not also a kill.
      forward = false;
      if (r->objectId != -1 && r->objectId == own)
        m_KillerId = r->actorId, LoseLocalAircraft();
      else if (r->actorId != -1 && r->actorId == own)
        SendStatus(-1, 1, 0, nullptr);
      break;
    case MISSION_EVENT_TARGET_DESTROYED:
      if (local) {
        int32_t m[4] = {r->objectId, r->value, 0, -1};
        Reference(r->actorId, m + 2);
        Broadcast(MP_MESSAGE_TARGET_DESTROYED, MP_MESSAGE_TARGET_DESTROYED_BYTES, m);
        forward = false;  // the peers log it from message 14: once
      }
      break;
    case MISSION_EVENT_LEFT_AIRCRAFT:
      // m_Ejected must be set before the call, which reads it to choose the loss count and the
      // chat line.
      if (r->actorId == own && own != -1) m_Ejected = 1, LoseLocalAircraft();
      break;
    case MISSION_EVENT_AIRCRAFT_LOST:
      // For this kind value holds the id of the killer, -1 for a plain crash.
      if (r->actorId == own && own != -1) m_KillerId = r->value, LoseLocalAircraft();
      break;
    case MISSION_EVENT_GUN_BURST:
    case MISSION_EVENT_MISSILE_LAUNCH:
      if (local && m_Net && r->actorId != -1) {
        if (r->kind == MISSION_EVENT_GUN_BURST) {
          mpForwardGunBurst(r);
        } else {
          // The cast through int16_t keeps the sign, so -1 arrives as -1. The 12 bytes are this
          // word and the reference of the object.
          int32_t m[3] = {int32_t(int16_t(r->further[0])), 0, -1};
          Reference(r->objectId, m + 1);
          m_Net->netSendObjectMessage(r->actorId, MP_OBJECT_MESSAGE_MISSILE_LAUNCH, 12, m);
        }
      }
      break;
    case MISSION_EVENT_ROUND_HIT:
    case MISSION_EVENT_MISSILE_HIT:
      // Only remembered; it matters if the aircraft is lost later.
      if (r->objectId == own && own != -1) m_KillerId = r->actorId;
      break;
    case MISSION_EVENT_WAYPOINT_REACHED:
      forward = false;
      if (!IsRunning()) return -1;
      break;
    default: break;
  }
  if (forward) {
    // Word 0 is the kind, 1 and 2 the actor, 3 and 4 the object, 5 the value; HandleGameMessage
    // reads them in this order.
    int32_t m[6] = {r->kind, 0, -1, 0, -1, r->value};
    Reference(r->actorId, m + 1);
    Reference(r->objectId, m + 3);
    Broadcast(MP_MESSAGE_EVENT, kEventBytes, m);
  }
  return MissionControlClass::msnAddEventLogEntry(r);
}

void NetsortieControlClass::msnUpdateEventLogEntry(int index, const MissionEventRecord* r) {
  mpForwardGunBurst(r);
  MissionControlClass::msnUpdateEventLogEntry(index, r);
}

int NetsortieControlClass::msnPlayRadioMessage(int sender, int receiver, int message, const MissionEventRecord* extra) {
  // Played at this peer only, unlike the friendly message below, which is also broadcast.
  return IsRunning() ? MissionControlClass::msnPlayRadioMessage(sender, receiver, message, extra) : 0;
}

int NetsortieControlClass::msnPlayFriendlyRadioMessage(int sender, int receiver, int message) {
  if (!IsRunning()) return 0;
  int32_t m[5] = {0, -1, 0, -1, message};
  Reference(sender, m);
  Reference(receiver, m + 2);
  Broadcast(MP_MESSAGE_RADIO, kRadioBytes, m);
  return MissionControlClass::msnPlayFriendlyRadioMessage(sender, receiver, message);
}

// ---- what the peers send ---------------------------------------------------------------------------

void NetsortieControlClass::HandleGameMessage(int id, const void* data) {
  // The end of the mission is the one message that carries no data.
  if (!data && id != MP_MESSAGE_END_MISSION) return;
  // What happened in a flight counts only while this peer flies it.
  if (!IsRunning() && (id == MP_MESSAGE_TARGET_DESTROYED || id == MP_MESSAGE_EVENT)) return;
  switch (id) {
    case MP_MESSAGE_TARGET_DESTROYED: {
      const int target = wordAt(data, 0);
      const int32_t ref[2] = {wordAt(data, 2), wordAt(data, 3)};
      // A target already at 100 damage is not destroyed again, but the event is still logged
      // below.
      if (TargetClass* t = m_World.GetTarget(target); t && t->m_Damage < 100) {
        PositionClass at{};
        m_World.GetTargetPosition(target, &at);
        t->SetDestroyed(at);
      }
      MissionEventRecord e{};
      e.kind = MISSION_EVENT_TARGET_DESTROYED;
      e.count = 1;
      // Gives -1 when the actor has no replica here; the event is logged all the same.
      e.actorId = LocalIdOf(ref);
      e.objectId = target;
      e.value = wordAt(data, 1);
      e.further[0] = e.further[1] = -1;
      AddEventLocally(&e);
      break;
    }
    case MP_MESSAGE_FLIGHT_STATUS: {
      const int entry = wordAt(data, 0);
      if (entry >= 0 && entry < COOP_FLIGHTS) msnSetFlightStatus(entry, wordAt(data, 1), wordAt(data, 2));
      break;
    }
    case MP_MESSAGE_EVENT: {
      const int kind = wordAt(data, 0);
      // The kind must fit the record's 16 bits. The two kinds left out are the ones
      // msnAddEventLogEntry does not forward.
      if (kind <= 0 || kind > 0x7FFF || kind == MISSION_EVENT_DESTROYED || kind == MISSION_EVENT_WAYPOINT_REACHED) break;
      const int32_t a[2] = {wordAt(data, 1), wordAt(data, 2)}, b[2] = {wordAt(data, 3), wordAt(data, 4)};
      MissionEventRecord e{};
      e.kind = int16_t(kind);
      e.count = 1;
      e.actorId = LocalIdOf(a);
      e.objectId = LocalIdOf(b);
      e.value = wordAt(data, 5);
      e.further[0] = e.further[1] = -1;
      AddEventLocally(&e);
      break;
    }
    case MP_MESSAGE_RADIO: {
      const int32_t a[2] = {wordAt(data, 0), wordAt(data, 1)}, b[2] = {wordAt(data, 2), wordAt(data, 3)};
      // Calls the base class by name, because this class's own override would broadcast the
      // message again.
      if (IsRunning()) MissionControlClass::msnPlayFriendlyRadioMessage(LocalIdOf(a), LocalIdOf(b), wordAt(data, 4));
      break;
    }
    case MP_MESSAGE_END_MISSION: {
      FLTInterface* flt = nullptr;
      if (shellGetInterface("FLT", &flt) && flt) {
        // The mission is not ended here; the flight module is given an exit code.
        flt->fltSetExitCode(1);
        shellReleaseInterface("FLT", &flt);
      }
      break;
    }
  }
}
