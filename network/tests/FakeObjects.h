// A small object world for the network layer: objects with a motion and a network-state
// interface, made and found through a stand-in object manager, and a clock of fixed frames.
#pragma once
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NullFakes.h"
#include "PositionClass.h"
#include "VectorClass.h"
#include "interfaces/aircraft.h"
#include "interfaces/obj.h"
#include "interfaces/weapons.h"

namespace nettest {

// Lets network-layer code create objects, look them up by id and reach their motion and sync
// interfaces without real object modules. The world owns the objects in a map; an interface lookup
// finds the object by id and passes the request to it, and the object hands out pointers to its
// own members. A test can therefore set or read those members directly and see the same state the
// layer works on. The clock reports a settable frame time instead of measuring one.
constexpr int kAircraftClass = 5, kWeaponClass = 7, kGroundClass = 9;

struct Message {
  int code, length, sender;
};

// An object with a motion and a network-state interface, as the object modules give them.
class FakeObject : public BaseObjectClass {
 public:
  struct Motion final : ObjectMotionClass {
    PositionClass position{};
    VectorClass velocity{}, angles{};
    int positionSets = 0;
    int GetInterface(int, void** out) override { return *out = nullptr, 0; }
    void GetPosition(PositionClass* out) override { *out = position; }
    void GetVelocity(VectorClass* out) override { *out = velocity; }
    void GetOrientation(MatrixClass*) override {}
    void GetForward(VectorClass*) override {}
    void GetAngles(VectorClass* out) override { *out = angles; }
    // Counts the writes, so a test can tell a position set again to the same value from one left
    // alone.
    void SetPosition(const PositionClass* p) override { position = *p, ++positionSets; }
    void SetVelocity(const VectorClass* v) override { velocity = *v; }
    void SetOrientation(const MatrixClass*) override {}
    void SetAngles(const VectorClass* a) override { angles = *a; }
  } motion;
  struct Sync final : ObjectNetSyncClass {
    FakeObject* self = nullptr;
    std::vector<uint8_t> large = std::vector<uint8_t>(44, 0x11);
    bool largeChanged = false;
    float interval = 0.5f;
    bool remote = false, net = false;
    std::vector<Message> messages;
    int GetInterface(int, void** out) override { return *out = nullptr, 0; }
    void HandleNetMessage(int code, const void*, int length, int sender) override { messages.push_back({code, length, sender}); }
    int GetNetState2() override { return 0; }
    int GetNetState3(void*) override { return 0; }
    void SetNetState4(const void*) override {}
    int GetSyncRecordLength() override { return int(large.size()); }
    // A null buffer asks just whether the object is active and leaves the change flag alone. With
    // a buffer, which must hold GetSyncRecordLength() bytes, the flag is returned and cleared, so
    // a second build reports 0 until a test sets it again.
    int BuildSyncRecord(void* buffer) override {
      if (!buffer) return self->IsActive();
      std::memcpy(buffer, large.data(), large.size());
      bool changed = largeChanged;
      largeChanged = false;
      return changed;
    }
    // Takes on the length of the received data too, so GetSyncRecordLength() follows it from then
    // on.
    void ApplySyncRecord(const void* data, int length, int) override { large.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length); }
    void MakeNetObject() override { net = true; }
    void MakeRemoteObject() override { remote = true; }
    float GetSendInterval() override { return interval; }
  } sync;

  FakeObject() {
    sync.self = this;
    m_Active = 1;
  }
  // Casts to the exact interface before the pointer becomes void*, because a caller holding a
  // void* cannot adjust it afterwards.
  int GetInterface(int kind, void** out) override {
    *out = kind == OBJECT_KIND_BASE ? static_cast<BaseObjectClass*>(this)
         : kind == OBJECT_KIND_MOTION ? static_cast<void*>(static_cast<ObjectMotionClass*>(&motion))
         : kind == OBJECT_KIND_NET_SYNC ? static_cast<void*>(static_cast<ObjectNetSyncClass*>(&sync))
                                         : nullptr;
    return *out != nullptr;
  }
};

class FakeWorld : public NullOBJ {
 public:
  std::map<int, std::unique_ptr<FakeObject>> objects;
  std::vector<std::vector<uint8_t>> records;  // what objCreateObject was given
  std::map<int, std::vector<uint8_t>> recordOf;  // by the id it made
  int nextId = 100;

  int Add() {
    objects[nextId] = std::make_unique<FakeObject>();
    return nextId++;
  }
  // count() comes first because operator[] would insert an empty entry for an unknown id.
  FakeObject* At(int id) { return objects.count(id) ? objects[id].get() : nullptr; }
  int objGetClassID(const char* name) override {
    std::string n = name;
    return n == "Jetbody" ? kAircraftClass : n == "Rocketunit" ? kWeaponClass : n == "Landunit" ? kGroundClass : -1;
  }
  int objCreateObject(int classId, int, void* record) override {
    // A class other than aircraft is copied at the missile record's size, so the caller's record
    // must be at least that long.
    size_t n = classId == kAircraftClass ? sizeof(AircraftCreationRecord) : sizeof(MissileCreationRecord);
    records.emplace_back(static_cast<uint8_t*>(record), static_cast<uint8_t*>(record) + n);
    // Must come before Add(), which advances nextId; the record would otherwise be filed under the
    // next object's id.
    recordOf[nextId] = records.back();
    return Add();
  }
  void objRemoveObject(int id) override { objects.erase(id); }
  int objGetObjectInterface(int id, int kind, void** out) override {
    *out = nullptr;
    if (FakeObject* o = At(id)) o->GetInterface(kind, out);
    return *out != nullptr;
  }
};

class StepClock : public NullCLK {
 public:
  int frameMs = 20;
  int clkGetFrameMs() override { return frameMs; }
};

}  // namespace nettest
