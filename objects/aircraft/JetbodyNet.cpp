// The aircraft's network state: the control-state record (stick and throttle), the object-state
// record (flags, damage, radar and target) with the period between them, the events a copy
// follows its owned aircraft by, and the order and cockpit-view tables that hand on to the base.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "AircraftModule.h"
#include "JetbodyClass.h"
#include "ObjectWorld.h"
#include "Quantize.h"
#include "Shell.h"
#include "interfaces/net.h"
#include "systems/EquipmentSystems.h"

namespace {

// The values travel between machines, so they must not be renumbered. Codes not listed here belong
// to the game object.
enum AircraftNetEvent : int {
  NETEVENT_TRIGGER_DOWN = 0,
  NETEVENT_TRIGGER_UP = 1,
  NETEVENT_STATION_RELEASE = 2,
  NETEVENT_GUNNER_FIRING = 19,
  NETEVENT_GUNNER_TARGET = 20,
  NETEVENT_REARM = 22,
};

// Four 16-bit controls make 8 bytes and eleven 32-bit words make 44; both must change together
// with the records they describe.
constexpr int kControlRecordBytes = 8;
constexpr int kStateRecordBytes = 44;
constexpr int kStateWords = 11;

// The bytes each of the aircraft's own events needs; -1 for the game object's codes.
int eventSize(int code) {
  switch (code) {
    case NETEVENT_TRIGGER_DOWN:
    case NETEVENT_TRIGGER_UP:
    case NETEVENT_STATION_RELEASE: return 2;
    case NETEVENT_GUNNER_FIRING: return 20;
    case NETEVENT_GUNNER_TARGET: return 16;
    case NETEVENT_REARM: return 0;
    default: return -1;
  }
}

// Object flags a copy keeps of its own: who plays it, which side it is on, whether it is drawn.
int ownFlagMask() {
  // BuildSyncRecord strips these bits and ApplySyncRecord keeps the local ones, so both sides must
  // use the same mask.
  const ObjectFlagMasks& m = g_ObjWorld.flags;
  return m.playerObject | m.netObject | m.remoteObject | m.notRendered | g_Jetbody.allSides;
}

}  // namespace

// ---- the control state ---------------------------------------------------------------------------------

int JetbodyNetSyncTable::GetNetState3(void* buffer) {
  JetbodyClass* a = m_Owner;
  if (!buffer || !a->m_ControlValues || a->m_ControlValueCount < 4) return 0;
  int16_t words[4];
  std::memcpy(words, buffer, sizeof words);
  int changed = 0;
  for (int i = 0; i < 4; ++i) {
    const int16_t v = packUnitToShort(a->m_ControlValues[i]);
    if (v != words[i]) {
      words[i] = v;
      changed = 1;
    }
  }
  std::memcpy(buffer, words, sizeof words);
  return changed;
}

// Expects the four words in the order GetNetState3 packs them.
void JetbodyNetSyncTable::SetNetState4(const void* data) {
  JetbodyClass* a = m_Owner;
  // The layer names no sender here: only a copy takes the stick of its owner.
  if (!data || !a->IsRemote() || !a->m_ControlValues || a->m_ControlValueCount < 4) return;
  int16_t words[4];
  std::memcpy(words, data, sizeof words);
  for (int i = 0; i < 4; ++i) a->m_ControlValues[i] = packShortToUnit(words[i]);
}

// ---- the object state ----------------------------------------------------------------------------------

int JetbodyNetSyncTable::BuildSyncRecord(void* buffer) {
  JetbodyClass* a = m_Owner;
  // Without a buffer: whether the aircraft still exists. An AI flight waits asleep for the
  // mission to wake it; asleep is not ended, or its record and every copy of it would go.
  if (!buffer) return a->m_Active;
  int32_t w[kStateWords];
  w[0] = a->m_Flags & ~ownFlagMask();
  w[1] = a->m_State.damageState;
  // The player and reported bits are local to each machine: a copy must not become the player's
  // aircraft, nor have its own report suppressed by the owner's.
  w[2] = static_cast<int32_t>(a->m_State.status & ~(STATUS_PLAYER | STATUS_REPORTED));
  w[3] = static_cast<int32_t>(a->m_Flight.flags & ~FLIGHT_RELEASE_HELD);
  w[4] = static_cast<int32_t>(a->m_Flight.stepFlags);
  w[5] = a->m_Radar.GetState();
  w[6] = 0;
  w[7] = -1;
  BaseObjectClass* radarTarget = a->m_Radar.GetTarget();
  // A radar target is sent only while the radar is tracking and the object is active; otherwise
  // the pair stays 0, -1, which the receiver reads as no target.
  if (w[5] >= AIRCRAFT_RADAR_TRACKING && radarTarget && radarTarget->IsActive()) {
    int32_t ref[2] = {0, -1};
    // Object ids differ between machines, so the target is sent as a network identity and
    // translated back on arrival.
    a->GetNetIdentity(radarTarget->GetID(), ref);
    w[6] = ref[0];
    w[7] = ref[1];
  }
  int32_t target[2] = {0, -1};
  if (a->m_TargetId != -1) a->GetNetIdentity(a->m_TargetId, target);
  w[8] = target[0];
  w[9] = target[1];
  // The float's bits are copied unchanged, so the memcmp below compares the whole record exactly
  // and the receiver gets the same value.
  std::memcpy(&w[10], &a->m_TargetValue, 4);
  if (std::memcmp(buffer, w, sizeof w) == 0) return 0;
  std::memcpy(buffer, w, sizeof w);
  return 1;
}

// Checks length, remote status, sender and damage range before it writes anything, so a rejected
// record leaves the copy untouched.
void JetbodyNetSyncTable::ApplySyncRecord(const void* data, int length, int senderPlayerId) {
  JetbodyClass* a = m_Owner;
  if (!data || length < kStateRecordBytes) {
    shellPrintf("Aircraft %d: object state of %d bytes dropped, %d needed", a->m_ID, length, kStateRecordBytes);
    return;
  }
  if (!a->IsRemote()) return;
  if (!a->SenderOwnsObject(a->m_ID, senderPlayerId)) {
    shellPrintf("Aircraft %d: object state from player %d, not the owner, dropped", a->m_ID, senderPlayerId);
    return;
  }
  int32_t w[kStateWords];
  std::memcpy(w, data, sizeof w);
  if (w[1] < DAMAGE_NONE || w[1] > DAMAGE_REMOVED) {
    shellPrintf("Aircraft %d: damage state %d in an object state dropped", a->m_ID, w[1]);
    return;
  }
  const int own = ownFlagMask();
  // Takes the owner's bits outside the mask and the copy's own inside it, then forces the copy to
  // be remote. If the mask were 0x0F with netObject 0x02 and remoteObject 0x04, a record of 0x30
  // on flags of 0x4B would give 0x30 | 0x09 | 0x04 = 0x3D.
  a->m_Flags = (w[0] & ~own) | (a->m_Flags & own & ~g_ObjWorld.flags.netObject) | g_ObjWorld.flags.remoteObject;
  a->m_State.damageState = w[1];
  const uint32_t keep = STATUS_PLAYER | STATUS_REPORTED;
  a->m_State.status = (static_cast<uint32_t>(w[2]) & ~keep) | (a->m_State.status & keep);
  a->m_Flight.flags = static_cast<uint32_t>(w[3]);
  a->m_Flight.stepFlags = static_cast<uint32_t>(w[4]);
  a->m_Radar.SetState(w[5]);
  // Stays -1 when the target is unknown or inactive on this machine, which clears the copy's radar
  // target.
  int radarTarget = -1;
  if (w[7] != -1 && w[5] >= AIRCRAFT_RADAR_TRACKING && g_ObjWorld.net) {
    const NetObjectOwner ref = {w[6], w[7]};
    BaseObjectClass* t = g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(g_ObjWorld.net->netGetLocalObjectId(&ref)) : nullptr;
    if (t && t->IsActive()) radarTarget = t->GetID();
  }
  a->m_Radar.SetTarget(radarTarget);
  if (w[9] != -1) {
    NETInterface* net = g_ObjWorld.net;
    const NetObjectOwner ref = {w[8], w[9]};
    a->m_TargetId = net ? net->netGetLocalObjectId(&ref) : -1;
  }
  std::memcpy(&a->m_TargetValue, &w[10], 4);
}

float JetbodyNetSyncTable::GetSendInterval() {
  JetbodyClass* a = m_Owner;
  const AircraftFlightState& f = a->m_Flight;
  // While the trigger input is held the interval is the shortest, for AI aircraft too.
  if (acftControl(&f, 12) != 0.0f) return 0.5f;
  const float v = a->m_State.forwardSpeed;
  // Falls in a straight line from 2.5 at speed 30 to 0.5 at 400, since 370 times the factor is 2.
  const float b = v > 400.0f ? 0.5f : v > 30.0f ? 2.5f - (v - 30.0f) * 0.0054054055f : 2.5f;
  // Deflecting either control shortens the interval, down to 0.5. At speed 215 b is 1.5; with one
  // control at half and the other centred the result is 0.75, which an AI aircraft doubles to 1.5.
  const float c = std::max(0.5f, (1.0f - std::fabs(acftControl(&f, 1))) * (1.0f - std::fabs(acftControl(&f, 0))) * b);
  return a->IsPlayersAircraft() ? c : 2.0f * c;
}

void JetbodyNetSyncTable::MakeNetObject() { m_Owner->m_NetSyncTable.MakeNetObject(); }
void JetbodyNetSyncTable::MakeRemoteObject() { m_Owner->m_NetSyncTable.MakeRemoteObject(); }

// ---- events --------------------------------------------------------------------------------------------

void JetbodyNetSyncTable::HandleNetMessage(int code, const void* data, int length, int senderPlayerId) {
  JetbodyClass* a = m_Owner;
  const int need = eventSize(code);
  if (need < 0) {
    a->GameObjectClass::HandleNetMessage(code, data, length, senderPlayerId);
    return;
  }
  if (length < need || (need > 0 && !data)) {
    shellPrintf("Aircraft %d: network message %d of %d bytes dropped, %d needed", a->m_ID, code, length, need);
    return;
  }
  if (!a->IsRemote()) return;
  if (!a->SenderOwnsObject(a->m_ID, senderPlayerId)) {
    shellPrintf("Aircraft %d: network message %d from player %d, not the owner, dropped", a->m_ID, code,
                senderPlayerId);
    return;
  }
  const uint8_t* d = static_cast<const uint8_t*>(data);
  int16_t n = 0;
  // Only the two-byte events carry this number; it is the trigger index or the station.
  if (need == 2) std::memcpy(&n, d, 2);
  switch (code) {
    case NETEVENT_TRIGGER_DOWN:
    case NETEVENT_TRIGGER_UP: {
      // The trigger events carry 0 for control 12 and any other number for control 13.
      const int input = n == 0 ? 12 : 13;
      if (a->m_ControlValues && input < a->m_ControlValueCount)
        a->m_ControlValues[input] = code == NETEVENT_TRIGGER_DOWN ? 1.0f : 0.0f;
      break;
    }
    case NETEVENT_STATION_RELEASE: {
      // Limited to the size of the station array as well as to the type; without a type it is -1
      // and every station is refused.
      const int last = a->m_Type ? std::min<int>(a->m_Type->highestStationId, ACFT_MAX_STATIONS - 1) : -1;
      if (n < 0 || n > last) {
        shellPrintf("Aircraft %d: release from station %d, which it does not have, dropped", a->m_ID, n);
        break;
      }
      AircraftCommandState& c = a->m_Commands;
      a->m_SelectedStation = n;
      c.selectedStore = c.stations[n].store;
      for (int i = 0; i <= last; ++i) {
        StationSelectionClass& s = c.stations[i];
        // Only stations in state 1 or 2 change: 2 for those holding the same store as the released
        // one, 1 for the rest. If stations 2 and 5 share a store, a release from 2 puts both in
        // state 2.
        if (s.state == 1 || s.state == 2) s.state = s.store && s.store == c.selectedStore ? 2 : 1;
      }
      c.netCommand |= 0x1;
      break;
    }
    case NETEVENT_GUNNER_FIRING:
    case NETEVENT_GUNNER_TARGET: {
      // Zeroed first because the target event fills only 16 bytes, four fewer than the firing
      // event.
      GunnerNetRecord r{};
      std::memcpy(&r, d, static_cast<size_t>(need));
      // The indices come from the network, so both are checked against this aircraft before use,
      // and the cast below turns away systems that are not gunner stations.
      if (r.componentIndex < 0 || r.componentIndex >= a->GetComponentCount()) break;
      ComponentClass* comp = a->GetComponent(r.componentIndex);
      if (!comp || !comp->IsActive() || r.systemIndex < 0 || r.systemIndex >= comp->GetSystemCount()) break;
      auto* gunner = dynamic_cast<GunnerStationClass*>(comp->GetSystem(r.systemIndex));
      if (!gunner) break;
      if (code == NETEVENT_GUNNER_FIRING)
        gunner->ApplyNetState(r);
      else
        gunner->SetTarget(r);
      break;
    }
    case NETEVENT_REARM: a->Rearm(); break;
    default: break;
  }
}

// ---- orders: the aircraft's own codes, the rest the base's ---------------------------------------------------

ObjectOrdersClass& JetbodyOrdersTable::Base() { return m_Owner->m_OrdersTable; }
int JetbodyOrdersTable::GiveOrder(int order, int value, intptr_t data) { return m_Owner->Order(order, value, data); }
// NotifyAttack passes what it does not handle to the base table, not back to this one, so the two
// do not call each other in a loop.
int JetbodyOrdersTable::ChangeThreat(int id, int force) { return m_Owner->NotifyAttack(id, force); }

// ---- the cockpit view: the shake, then the input object's ------------------------------------------------

#define BASE (m_Owner->m_ViewTable)
void JetbodyViewTable::GetViewOrientation(MatrixClass* out) { BASE.GetViewOrientation(out); }
void JetbodyViewTable::GetViewPosition(PositionClass* out) { BASE.GetViewPosition(out); }
void JetbodyViewTable::DrawCockpit(int value, int flag) {
  // Updated before the base draws, so the cockpit is drawn with the current shake.
  m_Owner->UpdateViewShake();
  BASE.DrawCockpit(value, flag);
}
void JetbodyViewTable::UpdateCockpitView() { BASE.UpdateCockpitView(); }
int JetbodyViewTable::GetClipDistances(float* sceneNear, float* cockpitFar, float* cockpitNear) {
  return BASE.GetClipDistances(sceneNear, cockpitFar, cockpitNear);
}
int JetbodyViewTable::GetHeadLimits(const VectorClass* viewAngles, float* maxYaw, float* minYaw, float* maxPitch,
                                    float* minPitch) {
  return BASE.GetHeadLimits(viewAngles, maxYaw, minYaw, maxPitch, minPitch);
}
int JetbodyViewTable::GetMovementLimits(VectorClass* min, VectorClass* max) { return BASE.GetMovementLimits(min, max); }
int JetbodyViewTable::IsOpenCockpit() { return BASE.IsOpenCockpit(); }
int JetbodyViewTable::IsExternalViewBlocked() { return BASE.IsExternalViewBlocked(); }
#undef BASE
