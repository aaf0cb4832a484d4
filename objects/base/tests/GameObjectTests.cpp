// Game and input objects on the in-process core services, with do-nothing fakes of the
// interfaces they call (generated from interfaces/) overridden where a test watches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "DebugCapture.h"
#include "GameObjectClass.h"
#include "IniFile.h"
#include "InputObjectClass.h"
#include "NullFakes.h"
#include "NullModel.h"
#include "ObjectWorld.h"
#include "PlayerControlList.h"
#include "Shell.h"
#include "TestParts.h"
#include "core/CoreServices.h"

namespace {

// Drives game objects and input objects through creation, stepping, hits, removal, network
// messages and player control, then checks their state and the counters kept by test doubles. The
// fixture starts the core services and points the global g_ObjWorld at its fakes; a test that
// needs the network or control fakes plugs them in itself before it creates its object. Make
// builds an object from a shared creation record, DoInitialize fits it with test parts and a
// controller, and the test ends by calling Release. Expectations read the object's own state, the
// fakes' recorded calls, or both.
NullModel g_Model;  // any model lets an object step

class FakeMSN final : public NullMSN {
 public:
  int msnAddEventLogEntry(const MissionEventRecord* r) override {
    // Copies the record, so a test can inspect the entry after the caller's own record is gone.
    entries.push_back(*r);
    return 1;
  }
  std::vector<MissionEventRecord> entries;
};

// Player 7 owns every object that has a network identity.
class FakeNET final : public NullNET {
 public:
  // The owner's object id equals the local id, so mapping there and back changes nothing. Messages
  // from player 7 therefore count as the owner's, and those from player 3 do not.
  int netGetObjectOwner(int objectId, NetObjectOwner* out) override {
    *out = {7, objectId};
    return 1;
  }
  int netGetLocalObjectId(const NetObjectOwner* owner) override { return owner->ownerObjectId; }
  void netSendObjectMessage(int objectId, int code, int length, const void*) override {
    // Keeps the id, code and length but drops the payload, so tests can check which message went
    // out and how long it was, not its contents.
    sent.push_back({objectId, code, length});
  }
  struct Sent {
    int id, code, length;
  };
  std::vector<Sent> sent;
};

// Makes either base class concrete with a chosen number of box components and a counting
// controller. Both stay reachable from the test, so it can damage a part directly and see which
// calls arrived.
template <class Base>
class TestObject final : public Base {
 public:
  explicit TestObject(int components) : m_ComponentCount(components) {}
  // The base takes the record first, then the model, parts and controller are attached. EnterWorld
  // comes last, so the object enters the world fully equipped.
  void DoInitialize(const void* record) override {
    Base::DoInitialize(record);
    this->m_State.model = &g_Model;
    for (int i = 0; i < m_ComponentCount; ++i) {
      // Boxes are 2 wide and touch along x: component 0 spans -1 to 1, component 1 spans 1 to 3,
      // component 2 spans 3 to 5. The extent and hit tests depend on this row. Component 0 is the
      // one flagged as main.
      float x = 2.0f * i;
      parts.push_back(new TestComponentClass(&this->m_State, i, {x - 1, -1, -1}, {x + 1, 1, 1}, i == 0));
      this->AddComponent(parts.back());
    }
    // The condition depends on Base, so the branch not taken is discarded for that instantiation.
    // A plain if would need both attach methods to exist in either base.
    if constexpr (std::is_base_of_v<InputObjectClass, Base>)
      this->AttachController(&controller, nullptr);
    else
      this->SetController(&controller, nullptr);
    this->EnterWorld();
  }
  // Plain pointers for looking at the parts. Do not delete them here, and do not read them once
  // the object has let its components go.
  std::vector<TestComponentClass*> parts;  // owned by the object
  TestControllerClass controller;

 private:
  int m_ComponentCount;
};
using Ground = TestObject<GameObjectClass>;
using Pilot = TestObject<InputObjectClass>;

class GameObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    g_ObjWorld = {};
    // Treats the flag masks as 17 consecutive ints starting at air and gives each its own bit,
    // from 1 << 0 to 1 << 16. Distinct bits keep a test of one flag from matching another. Adding
    // or reordering flags in that struct means checking this loop.
    int* masks = &g_ObjWorld.flags.air;
    for (int i = 0; i < 17; ++i) masks[i] = 1 << i;
    g_ObjWorld.msn = &msn;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.typeName, "Test type");
    record.position[1] = 100.0;
    record.heading = 0.5f;
    record.forwardSpeed = 12.0f;
  }
  void TearDown() override {
    // g_ObjWorld is global and points at members of this fixture, so it is cleared before they are
    // destroyed and before the core shuts down.
    g_ObjWorld = {};
    coreShutdown(core);
  }
  template <class T>
  T* Make(int components, int id = 5) {
    T* o = new T(components);
    // The id is set before Initialize, so it is already in place when the object enters the world.
    // The caller holds the returned object and must call Release.
    o->SetID(id);
    o->Initialize(&record);
    return o;
  }

  CoreServices core;
  DebugCapture capture;
  FakeMSN msn;
  FakeNET net;
  ObjectCreationRecord record;
};

// The tables are indexed by kind. A pilot answers everything a ground object does, plus kinds 6, 7
// and 11. The loop runs one past the tables, so kind 16 must be refused by both.
TEST_F(GameObjectTest, InterfaceKindsFollowTheClass) {
  Ground* ground = Make<Ground>(1);
  Pilot* pilot = Make<Pilot>(1);
  // Kinds 0 and 1 belong to the concrete class; the bases answer the rest.
  const bool groundKinds[16] = {0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0};
  const bool pilotKinds[16] = {0, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0};
  for (int kind = 0; kind < 17; ++kind) {
    // Starting from a non-null value proves that a refusal writes null: if GetInterface left the
    // pointer alone, the null check below would fail for refused kinds.
    void* g = reinterpret_cast<void*>(1);
    void* p = reinterpret_cast<void*>(1);
    bool wantGround = kind < 16 && groundKinds[kind], wantPilot = kind < 16 && pilotKinds[kind];
    EXPECT_EQ(wantGround, ground->GetInterface(kind, &g) == 1) << "ground kind " << kind;
    EXPECT_EQ(wantGround, g != nullptr) << "ground kind " << kind;
    EXPECT_EQ(wantPilot, pilot->GetInterface(kind, &p) == 1) << "pilot kind " << kind;
    EXPECT_EQ(wantPilot, p != nullptr) << "pilot kind " << kind;
  }
  // Every secondary interface leads back to the object.
  for (int kind : {3, 4, 6, 7, 8, 9, 10, 11, 12, 14}) {
    void* table = nullptr;
    ASSERT_EQ(1, pilot->GetInterface(kind, &table));
    void* self = nullptr;
    // A void pointer carries no type, so each kind must be cast back to the class it stands for
    // before a method is called on it. A new interface kind needs its own case, otherwise self
    // stays null and the comparison fails.
    switch (kind) {
      case 3: static_cast<ObjectInfoClass*>(table)->GetInterface(2, &self); break;
      case 4: static_cast<ObjectMotionClass*>(table)->GetInterface(2, &self); break;
      case 6: static_cast<ObjectDynamicsClass*>(table)->GetInterface(2, &self); break;
      case 7: static_cast<ObjectPlayerClass*>(table)->GetInterface(2, &self); break;
      case 8: static_cast<ObjectCombatClass*>(table)->GetInterface(2, &self); break;
      case 9: static_cast<ObjectDamageClass*>(table)->GetInterface(2, &self); break;
      case 10: static_cast<ObjectOrdersClass*>(table)->GetInterface(2, &self); break;
      case 11: static_cast<PlayerViewClass*>(table)->GetInterface(2, &self); break;
      case 12: static_cast<ObjectSignatureClass*>(table)->GetInterface(2, &self); break;
      case 14: static_cast<ObjectNetSyncClass*>(table)->GetInterface(2, &self); break;
    }
    // The cast to the base comes before the comparison because kind 2 yields a base pointer, whose
    // address need not equal that of the derived object.
    EXPECT_EQ(static_cast<BaseObjectClass*>(pilot), self) << kind;
  }
  ground->Release();
  pilot->Release();
}

TEST_F(GameObjectTest, InitializeTakesTheCreationRecord) {
  Ground* o = Make<Ground>(2);
  void* p = nullptr;
  o->GetInterface(OBJECT_KIND_INFO, &p);
  auto* info = static_cast<ObjectInfoClass*>(p);
  EXPECT_STREQ("Test type", info->GetTypeName());
  EXPECT_FLOAT_EQ(0.5f, info->GetHeading());
  EXPECT_FLOAT_EQ(12.0f, info->GetSpeed());
  // Speed and heading become a velocity whose x part is speed times the sine of the heading: 12 *
  // sin(0.5) is about 5.75.
  EXPECT_NEAR(12.0f * std::sin(0.5f), o->Body().velocity.x, 1e-5f);
  EXPECT_EQ(1, o->controller.inits);
  EXPECT_EQ(1, o->IsActive());
  // The extent box holds both boxes and the origin; the sphere is 6 % larger than the box's.
  EXPECT_FLOAT_EQ(3.0f, o->Extents().maximum.x);
  EXPECT_FLOAT_EQ(-1.0f, o->Extents().minimum.x);
  o->SetFlags(o->GetFlags() | g_ObjWorld.flags.asleep);
  EXPECT_EQ(0, o->IsActive()) << "a sleeping object is not active";
  o->Release();
}

TEST_F(GameObjectTest, NoStepAtZeroOrNegativeTime) {
  Pilot* o = Make<Pilot>(1);
  for (float dt : {0.0f, -0.02f}) {
    o->Update(dt);
    EXPECT_EQ(0, o->controller.updates);
    EXPECT_EQ(0, o->parts[0]->forceCalls);
    EXPECT_FLOAT_EQ(0.0f, o->State().frameTime) << "not even dt is kept";
  }
  o->Update(0.02f);
  EXPECT_EQ(1, o->controller.updates);
  EXPECT_FLOAT_EQ(0.02f, o->State().frameTime);
  o->Release();
}

TEST_F(GameObjectTest, KillRuleNeedsTwoComponentsAndReportsOnce) {
  Ground* pair = Make<Ground>(2, 11);
  // Destroys the component that is not the main one. One lost out of two is enough for the next
  // Update to kill the whole object, main component included.
  pair->parts[1]->Destroy(1, 0);
  pair->Update(0.02f);
  EXPECT_EQ(DAMAGE_REMOVED, pair->State().damageState) << "killed and destroyed in the same step";
  EXPECT_EQ(0, pair->parts[0]->IsActive()) << "destruction takes the main component too";
  ASSERT_EQ(1u, msn.entries.size());
  EXPECT_EQ(11, msn.entries[0].objectId);
  EXPECT_EQ(1, msn.entries[0].kind);
  EXPECT_EQ(-1, msn.entries[0].further[1]);
  // The finish pass reports again: nothing more is posted.
  EXPECT_EQ(1, pair->IsFinished());
  pair->ReportDestroyed();
  EXPECT_EQ(1u, msn.entries.size());
  pair->Release();

  Ground* single = Make<Ground>(1);
  for (int i = 0; i < 5; ++i) single->Update(0.02f);
  EXPECT_EQ(DAMAGE_NONE, single->State().damageState) << "one component is never killed by the rule";
  single->Release();
}

TEST_F(GameObjectTest, SetKilledByIgnoresTheObjectItself) {
  // The object's own id is 9, so the first call names itself as killer and must leave the killed
  // status unset; id 4 is another object and is credited.
  Ground* o = Make<Ground>(1, 9);
  VectorClass v(1, 0, 0);
  o->SetKilledBy(&v, 9);
  EXPECT_EQ(0u, o->State().status & STATUS_KILLED);
  o->SetKilledBy(&v, 4);
  EXPECT_NE(0u, o->State().status & STATUS_KILLED);
  EXPECT_EQ(4, o->GetKillerID());
  o->Release();
}

TEST_F(GameObjectTest, HitsStopTravellingAtZeroEnergy) {
  Ground* o = Make<Ground>(3);
  VectorClass impact(0, 0, 0), from(0, -10, 0);  // a line along y through every... only box 0
  // A line along x meets all three boxes; each takes 10.
  impact = {0, 0, 0};
  from = {-10, 0, 0};
  // Energy 20 falls to 10 after box 0 and to 0 after box 1, so box 2 is never hit. The impact
  // point at x = 0 lies inside box 0, yet box 1 is hit too: the line carries on beyond the impact
  // point.
  o->ApplyHit(&impact, &from, 20.0f, 3, 2);
  EXPECT_EQ(1, o->parts[0]->hits);
  EXPECT_EQ(1, o->parts[1]->hits);
  EXPECT_EQ(0, o->parts[2]->hits) << "no energy was left for the third";
  EXPECT_EQ(DAMAGE_LIGHT, o->State().damageState);
  EXPECT_EQ(3, o->GetKillerID());
  void* p = nullptr;
  o->GetInterface(OBJECT_KIND_DAMAGE, &p);
  static_cast<ObjectDamageClass*>(p)->SetInvulnerable(1);
  o->ApplyHit(&impact, &from, 100.0f, 8, 1);
  EXPECT_EQ(1, o->parts[0]->hits) << "an invulnerable object ignores hits";
  EXPECT_EQ(8, o->GetKillerID()) << "but records the attacker";
  o->Release();
}

TEST_F(GameObjectTest, ResourcesAreReleasedOnce) {
  Ground* o = Make<Ground>(2);
  EXPECT_EQ(0, o->controller.letGo);
  o->SetRemoved(1);
  // Part counters are read before IsFinished, which empties the component list; after that the
  // pointers in parts must not be followed.
  EXPECT_EQ(2, o->parts[0]->removes + o->parts[1]->removes);
  o->SetRemoved(1);
  EXPECT_EQ(2, o->parts[0]->removes + o->parts[1]->removes) << "a removed object does not ask its components again";
  EXPECT_EQ(1, o->IsFinished());
  EXPECT_EQ(1, o->controller.letGo);
  EXPECT_EQ(0, o->GetComponentCount());
  EXPECT_EQ(nullptr, o->GetTypeName());
  o->ReleaseResources();  // the second run finds everything cleared (ASan would see a double free)
  EXPECT_EQ(1, o->controller.letGo);
  EXPECT_EQ(1u, msn.entries.size()) << "a removed object reports once";
  o->Release();
}

TEST_F(GameObjectTest, NetworkMessagesAreCheckedForLengthAndSender) {
  g_ObjWorld.net = &net;
  Ground* o = Make<Ground>(2, 21);
  void* p = nullptr;
  o->GetInterface(OBJECT_KIND_NET_SYNC, &p);
  auto* sync = static_cast<ObjectNetSyncClass*>(p);
  // From here the object is a copy owned by player 7. Refused messages are judged by the state
  // still being DAMAGE_NONE, so they must all come before the accepted DAMAGE_HEAVY message.
  sync->MakeRemoteObject();
  int32_t state = DAMAGE_HEAVY;
  sync->HandleNetMessage(NETMSG_DAMAGE_STATE, &state, 2, 7);  // short
  EXPECT_EQ(DAMAGE_NONE, o->State().damageState);
  sync->HandleNetMessage(NETMSG_DAMAGE_STATE, nullptr, 4, 7);  // no data
  EXPECT_EQ(DAMAGE_NONE, o->State().damageState);
  sync->HandleNetMessage(NETMSG_DAMAGE_STATE, &state, 4, 3);  // not from the owner
  EXPECT_EQ(DAMAGE_NONE, o->State().damageState);
  sync->HandleNetMessage(NETMSG_DESTROYED, nullptr, 0, 3);
  EXPECT_EQ(1, o->parts[0]->IsActive()) << "only the owner destroys its object";
  // The length and sender are right this time, so it is the value 9 itself that must be refused as
  // a damage state.
  int32_t bad = 9;
  sync->HandleNetMessage(NETMSG_DAMAGE_STATE, &bad, 4, 7);
  EXPECT_EQ(DAMAGE_NONE, o->State().damageState);
  sync->HandleNetMessage(NETMSG_DAMAGE_STATE, &state, 4, 7);
  EXPECT_EQ(DAMAGE_HEAVY, o->State().damageState);
  // The object has two components, so index 5 is out of range and must not reach past the list.
  int32_t component[2] = {5, 1};  // outside the list: ignored
  sync->HandleNetMessage(NETMSG_COMPONENT_DESTROYED, component, 8, 7);
  sync->HandleNetMessage(NETMSG_DESTROYED, nullptr, 0, 7);
  EXPECT_EQ(0, o->parts[0]->IsActive());

  // A remote copy forwards a hit to the owner as a 40-byte message.
  PositionClass impact = {0, 100, 0}, from = {-10, 100, 0};
  void* d = nullptr;
  o->GetInterface(OBJECT_KIND_DAMAGE, &d);
  // The points are in world coordinates; their y of 100 matches the position in the creation
  // record.
  static_cast<ObjectDamageClass*>(d)->ApplyHitWorld(&impact, &from, 5.0f, 2, 1);
  ASSERT_FALSE(net.sent.empty());
  EXPECT_EQ(NETMSG_HIT, net.sent.back().code);
  EXPECT_EQ(40, net.sent.back().length);
  o->Release();
  EXPECT_GE(capture.lines.size(), 4u) << "each dropped message is reported";
}

TEST_F(GameObjectTest, KillCreditOnlyFromThePeerOwningTheKiller) {
  g_ObjWorld.net = &net;
  Ground* o = Make<Ground>(1, 30);
  void* p = nullptr;
  o->GetInterface(OBJECT_KIND_NET_SYNC, &p);
  auto* sync = static_cast<ObjectNetSyncClass*>(p);
  sync->MakeNetObject();
  uint8_t message[20] = {};
  int32_t killer[2] = {4, 12};  // object 12 of player 4
  // The killer's player and object id fill bytes 12 to 19, the end of the 20-byte message. memcpy
  // avoids reading or writing ints through a byte array that may not be aligned for them.
  std::memcpy(message + 12, killer, 8);
  // The sender is compared with the player named as the killer's owner, not with the victim's
  // owner. Player 5 claiming a kill for player 4 is refused, as is a 19-byte message from player 4
  // himself.
  sync->HandleNetMessage(NETMSG_KILLED_BY, message, 20, 5);
  EXPECT_EQ(0u, o->State().status & STATUS_KILLED);
  sync->HandleNetMessage(NETMSG_KILLED_BY, message, 19, 4);
  EXPECT_EQ(0u, o->State().status & STATUS_KILLED);
  sync->HandleNetMessage(NETMSG_KILLED_BY, message, 20, 4);
  EXPECT_NE(0u, o->State().status & STATUS_KILLED);
  EXPECT_EQ(12, o->GetKillerID());
  o->Release();
}

TEST_F(GameObjectTest, PlayerControlAndControlValues) {
  struct ControlsOBJ final : NullOBJ {
    // strcmp gives 0 on a match, so "Fire" is bound to event 40 and other names stay unbound at
    // -1.
    int objGetEventControlId(const char* name) override { return std::strcmp(name, "Fire") ? -1 : 40; }
    int objGetStateControlId(const char*) override { return -1; }
  } controls;
  g_ObjWorld.obj = &controls;
  IniFileClass ini("memory.ini", 0, 1, 4096);
  ini.SetString("Control001", "Name", "Pitch");
  ini.SetString("Control002", "Name", "Throttle");
  ini.SetString("Control002", "Type", "SINGLE_STATE");
  ini.SetString("Control003", "Name", "Fire");
  ini.SetString("Control003", "Type", "SINGLE_EVENT");
  // Read fills the list and Bind looks the names up through the fake, which is why g_ObjWorld.obj
  // is set first.
  g_PlayerControls.Read(ini);
  g_PlayerControls.Bind();
  Pilot* o = Make<Pilot>(1);
  TestCockpitClass cockpit;
  o->AttachCockpit(&cockpit, nullptr);
  void* p = nullptr;
  o->GetInterface(OBJECT_KIND_PLAYER, &p);
  auto* player = static_cast<ObjectPlayerClass*>(p);
  // Pitch, which has no Type, and Throttle carry values, while Fire is an event. Valid value
  // indices are therefore 0 and 1, and index 2 reads as 0.
  EXPECT_EQ(2, o->GetControlValueCount());
  player->SetControlValue(1, 0.75f);
  player->SetControlValue(2, 9.0f);  // outside: nothing
  EXPECT_FLOAT_EQ(0.75f, player->GetControlValue(1));
  EXPECT_FLOAT_EQ(0.0f, player->GetControlValue(2));
  EXPECT_EQ(-1, player->HandleControlEvent(41, 0));
  EXPECT_EQ(-1, player->HandleControlEvent(-1, 0)) << "unbound controls take no events";
  // The result is the zero-based place in the whole control list, where Fire comes third, not a
  // place among the events alone.
  EXPECT_EQ(2, player->HandleControlEvent(40, 0));
  player->SetPlayerControlled(1);
  EXPECT_EQ(0, cockpit.selectedSeat);
  EXPECT_NE(0, o->GetFlags() & g_ObjWorld.flags.playerObject);
  o->Update(0.02f);
  EXPECT_EQ(1, o->controller.playerUpdates);
  EXPECT_EQ(0, o->controller.updates) << "the player flies it, not the controller";
  EXPECT_EQ(1, cockpit.updates);
  player->SetPlayerControlled(0);
  EXPECT_EQ(0, o->GetFlags() & g_ObjWorld.flags.playerObject);
  o->Release();
  // The cockpit lives on the test's stack, so its counter can still be read after the object that
  // released it is gone.
  EXPECT_EQ(1, cockpit.releases);
  // The control list is global and would otherwise carry these three controls into later tests.
  g_PlayerControls.Free();
}

}  // namespace
