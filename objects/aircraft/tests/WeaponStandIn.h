// What the weapon tests share: a stand-in aircraft (state block, rigid body, flight state and
// the pilot's selections), a gun list and a weapon list with the records the tests fill, a
// recording object manager that keeps every creation record by class, a scripted RND and the
// recording mission manager and message window.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "AircraftModule.h"
#include "AircraftRecorders.h"
#include "AircraftTestSupport.h"
#include "Commands.h"
#include "FlightControl.h"
#include "FlightModel.h"
#include "NullFakes.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "Shell.h"
#include "interfaces/weapons.h"

namespace weapontest {

// Frame time that StandInAircraft gives the guns. With the fake gun's shot interval of 0.05 a
// round falls due about every fifth frame.
constexpr float kDt = 0.01f;
constexpr int kBulletClass = 7, kBulletGroup = 8, kShellClass = 9, kShellGroup = 10;

// rndGetInt answers the scripted draws in turn, then `draw`; rndGetFloat(x) = x * fraction.
class ScriptedRND final : public RNDInterface {
 public:
  void rndSetSeed(uint32_t) override {}
  uint32_t rndGetSeed() override { return 0; }
  float rndGetFloat(float x) override { return x * fraction; }
  // The bound is ignored, so a scripted draw comes back as it stands even when it lies outside the
  // range the caller asked for.
  int rndGetInt(int) override {
    ++calls;
    if (draws.empty()) return draw;
    const int d = draws.front();
    draws.pop_front();
    return d;
  }
  int rndGetRand() override { return 0; }
  std::deque<int> draws;
  int draw = 99;  // every chance below 100 fails
  float fraction = 0.5f;
  // Counts integer draws only; rndGetFloat leaves it alone, so a test can tell how many chances
  // were rolled.
  int calls = 0;
};

// Holds one gun, at index 3. Another name gives -1 and another index gives a null record, which is
// how a test reaches the idle-gun path.
class FakeGunList final : public GunroundTypeListClass {
 public:
  FakeGunList() {
    std::snprintf(gun.name, sizeof gun.name, "Kanuuna30");
    gun.reliability = 96;
    gun.muzzleSpeed = 800;
    gun.roundMass = 0.36f;
    gun.shotInterval = 0.05f;
    gun.classId = kBulletClass;
    gun.groupId = kBulletGroup;
    // Below zero, so flashAt returns before it touches the particle interface.
    gun.firingEffectId = -1;
    gun.firingSoundId = 5;
    // A looped sound makes the gun claim one of the owner's sound slots and makes playOnce return
    // at once.
    gun.loopedSound = 1;
    gun.flashTime = 0.05f;
    gun.caseCalibre = 0.03f;
  }
  int FindIndex(const char* name) override { return name && std::strcmp(name, gun.name) == 0 ? 3 : -1; }
  int GetType(int index, GunTypeRecord** out) override {
    *out = index == 3 ? &gun : nullptr;
    return *out != nullptr;
  }
  int FindType(const char* name, GunTypeRecord** out) override { return GetType(FindIndex(name), out); }
  const char* GetListPath() override { return ""; }
  void Reload() override {}
  float GetDragValue(float) override { return 0; }
  GunTypeRecord gun{};
};

// Every creation, by class, with the record's bytes; answers ids from 100.
struct CreatedObject {
  int classId, groupId, id;
  BulletCreationRecord bullet;
  ShellCaseCreationRecord shell;
  // The copies in objCreateObject below do not touch this, so it stays zeroed there.
  MissileCreationRecord store;
};

class RecordingOBJ : public NullOBJ {
 public:
  // The bytes are copied because a gun fills one local record and changes its tracer mark between
  // rounds; a kept pointer would dangle once Update returns.
  int objCreateObject(int classId, int groupId, void* record) override {
    CreatedObject c{classId, groupId, next++, {}, {}, {}};
    if (classId == kBulletClass) std::memcpy(&c.bullet, record, sizeof c.bullet);
    if (classId == kShellClass) std::memcpy(&c.shell, record, sizeof c.shell);
    created.push_back(c);
    return c.id;
  }
  int Count(int classId) const {
    int n = 0;
    for (const CreatedObject& c : created) n += c.classId == classId;
    return n;
  }
  // The pointers lead into `created`, so they are good only until the next creation, which may
  // move the vector's storage.
  std::vector<const BulletCreationRecord*> Bullets() const {
    std::vector<const BulletCreationRecord*> out;
    for (const CreatedObject& c : created)
      if (c.classId == kBulletClass) out.push_back(&c.bullet);
    return out;
  }
  std::vector<CreatedObject> created;
  int next = 100;
};

struct RecordingLogMSN : RecordingMSN {
  std::vector<std::pair<int, MissionEventRecord>> updates;
  // The index returned is what a gun keeps as its event entry and hands back at the end of the
  // burst. Updates are kept apart, so the entry in `events` still shows the burst as it was logged
  // at its start.
  int msnAddEventLogEntry(const MissionEventRecord* r) override {
    events.push_back(*r);
    return int(events.size()) - 1;
  }
  void msnUpdateEventLogEntry(int index, const MissionEventRecord* r) override { updates.emplace_back(index, *r); }
};

// A stand-in aircraft flying north at 200 m/s, level, at 1000 m.
struct StandInAircraft {
  // The state block and flight state point at members of this same object, so a copy would still
  // refer to the original's body, controls and commands.
  StandInAircraft() {
    state.body = &body;
    state.flightState = &flight;
    state.frameTime = kDt;
    // -1 marks a slot as free; a slot left at 0 would look taken by sound 0 when a gun claims one.
    for (SoundSlotClass& s : state.sounds) s.soundId = s.handle = -1;
    flight.controls = controls;
    flight.controlCount = 16;
    flight.flightControl = &control;
    flight.commands = &commands;
    flight.selectedStation = &selected;
    // Between -1 and 3 the load factor adds nothing to the jam chance.
    flight.loadFactor = 1.0f;
    control.Init(&state, &flightData);
    body.SetMass(5000.0f);
    body.position = {1000, 2000, 1000};
    body.SetBodyVelocity({0, 200, 0});
  }
  void SetPlayer(bool player) {
    if (player) state.status |= STATUS_PLAYER;
    else state.status &= ~STATUS_PLAYER;
  }
  // At level 1 a player's fixed gun applies recoil, while the ammunition's point mass, which needs
  // level 2, is left out.
  AircraftStepContext step;  // an unlinked system reads the defaults: level 1
  ObjectStateBlock state{};
  RigidBodyClass body;
  AircraftFlightState flight{};
  FlightControlDataClass flightData{50, 150, 200, 175, 340, 6, 1, 0.2f, 0.2f, 0, 0, 0.3f, 1, 0.25f, 0, 0, 2, 1, 2, 0,
                                    1.0f / 5000, 1};
  FlightControlClass control;
  AircraftCommandState commands;
  int16_t selected = -1;
  float controls[16] = {};
};

class WeaponTest : public AircraftDataTest {
 protected:
  void SetUp() override {
    AircraftDataTest::SetUp();
    g_ObjWorld = {};
    g_Jetbody = {};
    g_ObjWorld.obj = &obj;
    g_ObjWorld.msn = &msn;
    g_ObjWorld.msg = &msg;
    // Stored through the interface type because acftFindGunType casts the field back to exactly
    // that type.
    g_ObjWorld.bulletTypes = static_cast<GunroundTypeListClass*>(&guns);
    g_ObjWorld.shellClass = kShellClass;
    g_ObjWorld.shellGroup = kShellGroup;
    g_Jetbody.txt = &txt;
    std::snprintf(g_ListSettings.textFile, sizeof g_ListSettings.textFile, "AircraftText.txt");
    savedRnd = g_Shell.rnd;
    g_Shell.rnd = &rnd;
  }
  void TearDown() override {
    // The globals point at members of this fixture, so they are cleared before it is destroyed,
    // and the shell gets back the generator it had.
    g_Shell.rnd = savedRnd;
    g_ObjWorld = {};
    g_Jetbody = {};
    AircraftDataTest::TearDown();
  }
  RNDInterface* savedRnd = nullptr;
  ScriptedRND rnd;
  FakeGunList guns;
  RecordingOBJ obj;
  RecordingLogMSN msn;
  RecordingMSG msg;
  RecordingTXT txt;
  StandInAircraft a;
};

}  // namespace weapontest
