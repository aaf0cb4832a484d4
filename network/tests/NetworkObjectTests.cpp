// Replicated objects and the network clock, with the layer on a recording transport and a small
// object world: what a peer may create, steer and tell, how replicas follow their owners, and
// how the clock follows the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "FakeTransport.h"
#include "NetworkLayer.h"
#include "Os.h"
#include "FakeObjects.h"
#include "PositionClass.h"
#include "Quantize.h"
#include "Shell.h"
#include "Text.h"
#include "VectorClass.h"
#include "core/CoreServices.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"
#include "interfaces/weapons.h"

using namespace netlink;
using nettest::FakeTransport;
using nettest::packet;
using nettest::wordAt;
using nettest::words;

namespace {

using nettest::FakeObject;
using nettest::FakeWorld;
using nettest::kAircraftClass;
using nettest::kGroundClass;
using nettest::kWeaponClass;
using nettest::StepClock;

void append(std::vector<uint8_t>& out, const void* p, size_t n) {
  auto* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}

// The os clock the layer times the clock's exchange by: still unless a test moves it.
std::atomic<uint32_t> g_OsMs{1000};
uint32_t testOsMs() { return g_OsMs.load(); }

class NetworkObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_OsMs = 1000;
    os::osSetTimeSource(&testOsMs);
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
    nettest::useFake(layer);
    FakeTransport::behaviour.answerEnumerations = true;
    ASSERT_EQ(1, layer.Initialize(&world, nullptr, &clock, peer::PeerSettings()));
  }
  void TearDown() override {
    layer.Shutdown();
    coreShutdown(core);
    os::osSetTimeSource(nullptr);
  }

  void Host() {
    SessionInfo info{};
    info.sessionName = "Fake";
    ASSERT_EQ(1, layer.netHostGame(&info));
    ASSERT_EQ(1, layer.netGetLocalPlayerId());
  }
  void Join() {
    SessionInfo info{};
    info.sessionName = "Fake";
    ASSERT_EQ(1, layer.netJoinGame(&info, 1));
    ASSERT_EQ(2, layer.netGetLocalPlayerId());
  }
  void Player(uint32_t id) {
    peer::PeerPlayerNotice n{id};
    Fake().Notify(peer::PeerMessageId::CreatePlayer, &n);
    layer.PumpMessages();
  }
  void Leave(uint32_t id) {
    peer::PeerDestroyPlayer n{id, peer::PeerResult::Ok};
    Fake().Notify(peer::PeerMessageId::DestroyPlayer, &n);
    layer.PumpMessages();
  }
  void From(uint32_t sender, NetMessageType type, const std::vector<uint8_t>& body) {
    Fake().Deliver(sender, packet(type, body));
    layer.PumpMessages();
  }
  void StartFlight() {
    layer.netBeginFlight();
    layer.netEnableObjectSync();
  }
  // A replica of player 3's aircraft 40, created (its large block came).
  int ReplicaOf(uint32_t owner, int32_t id) {
    AircraftCreationRecord rec{};
    std::strcpy(rec.typeName, "F-4E");
    rec.creatorData = reinterpret_cast<ObjectCreatorDataClass*>(uintptr_t(0xDEADBEEF));
    std::vector<uint8_t> body = words({id, kAircraftClass, 0, int32_t(sizeof rec)});
    append(body, &rec, sizeof rec);
    From(owner, NetMessageType::ObjectCreate, body);
    std::vector<uint8_t> block = words({id, 44});
    block.resize(8 + 44, 0x22);
    From(owner, NetMessageType::ObjectLargeBlock, block);
    layer.netUpdate();
    NetObjectOwner key{int32_t(owner), id};
    return layer.netGetLocalObjectId(&key);
  }
  std::vector<nettest::SentPacket> Sent(NetMessageType type) {
    std::vector<nettest::SentPacket> out;
    for (const auto& s : Fake().sent)
      if (nettest::decode(s).type == type) out.push_back(nettest::decode(s));
    return out;
  }
  const ReplicatedObject* Record(int32_t owner, int32_t id) {
    for (const auto& r : layer.Objects())
      if (r->valid && r->ownerId == owner && r->ownerObjectId == id) return r.get();
    return nullptr;
  }
  FakeTransport& Fake() { return *FakeTransport::last; }

  CoreServices core;
  DebugCapture capture;
  FakeWorld world;
  StepClock clock;
  NetworkLayerClass layer;
};

// ---- the clock ------------------------------------------------------------------------------

TEST_F(NetworkObjectTest, TheClockFollowsTheHostsReplyToItsLatestRequest) {
  Join();
  Player(3);
  struct Case {
    const char* what;
    int32_t estimateOffset;  // the reply's estimate against the local value of 60
    uint32_t step, value;    // what the clock then holds
  } cases[] = {
      {"30 ms behind, step 20", -30, 5, 30},
      {"10 ms behind, step 20", -10, 10, 50},
      {"15 ms ahead, step 20", 15, 35, 75},
      {"level", 0, 20, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fake().sent.clear();
    layer.netResetClock();
    // The first update asks at once (value 20 then), two more frames make it 60; the os
    // clock runs with the frames.
    for (int i = 0; i < 3; ++i) {
      g_OsMs = 1000 + 20 * uint32_t(i);
      layer.netUpdateClock();
    }
    layer.PumpMessages();
    auto requests = Sent(NetMessageType::ClockRequest);
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(1u, requests[0].target);
    EXPECT_EQ(kFlagsHigh, requests[0].flags);
    int32_t number = wordAt(requests[0].data, 0);
    // The estimate is the host's value plus half the round trip (60 - 20).
    int32_t hostValue = 60 + c.estimateOffset - 20;
    // Not the host, an old request: nothing moves.
    From(3, NetMessageType::ClockReply, words({number, hostValue}));
    From(1, NetMessageType::ClockReply, words({number - 1, hostValue}));
    EXPECT_EQ(60u, layer.Clock().value);
    From(1, NetMessageType::ClockReply, words({number, hostValue}));
    EXPECT_EQ(c.step, layer.netGetClockValue());
    EXPECT_NEAR(c.step * 0.001f, layer.netGetClockTime(), 1e-6f);
    EXPECT_EQ(c.value, layer.Clock().value);
    // The same reply again is not taken twice.
    From(1, NetMessageType::ClockReply, words({number, hostValue + 1000}));
    EXPECT_EQ(c.value, layer.Clock().value);
  }
}

// The exchange is timed by when the transport took each packet, on the os clock, not by the
// pumps nor by the value (which moves by frame steps). The request goes at os 1000 (value 20).
TEST_F(NetworkObjectTest, TheClocksExchangeIsTimedByWhenPacketsCame) {
  struct Case {
    const char* what;
    uint32_t hostAhead;  // the host's value at os 1000, less the client's 20
    uint32_t answered, arrived, update;  // os ms: the host's answer, the reply taken, the next update
  } cases[] = {
      // A client 100 ms behind its host, 4 ms each way, a request held 4 ms at the host (the
      // answer stands for the middle of its wait), a reply 8 ms at the client.
      {"each packet waits for a pump", 100, 1006, 1012, 1020},
      // A load step that ticks no clock: the update adds one frame's step while two seconds
      // went by; the reply came 10 ms after the request, before that update.
      {"a reply across a long unticked step", 0, 1005, 1010, 3000},
  };
  Join();
  Player(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fake().sent.clear();
    g_OsMs = 1000;
    layer.netResetClock();
    layer.netUpdateClock();
    auto requests = Sent(NetMessageType::ClockRequest);
    ASSERT_EQ(1u, requests.size());
    auto hostClock = [&](uint32_t os) { return 20 + c.hostAhead + (os - 1000); };
    g_OsMs = c.arrived;
    Fake().Deliver(1, packet(NetMessageType::ClockReply, words({wordAt(requests[0].data, 0), int32_t(hostClock(c.answered))})));
    g_OsMs = c.update;
    layer.netUpdateClock();  // value 40
    layer.PumpMessages();
    EXPECT_EQ(hostClock(c.update), layer.Clock().value);
    EXPECT_EQ(hostClock(c.update) - 20, layer.netGetClockValue()) << "the step takes the whole correction";
  }
}

TEST_F(NetworkObjectTest, TheHostAnswersClockRequestsAndAsksNone) {
  Host();
  Player(3);
  for (int i = 0; i < 10; ++i) layer.netUpdateClock();
  From(3, NetMessageType::ClockRequest, words({7, 0}));
  EXPECT_TRUE(Sent(NetMessageType::ClockRequest).empty());
  auto replies = Sent(NetMessageType::ClockReply);
  ASSERT_EQ(1u, replies.size());
  EXPECT_EQ(3u, replies[0].target);
  EXPECT_EQ(words({7, int32_t(layer.Clock().value)}), replies[0].data);
  // A request that came 6 ms after the last update and waited 4 ms for the pump is answered
  // with the host's value halfway: 6 + 2 ms past the update's.
  Fake().sent.clear();
  g_OsMs = 1006;
  Fake().Deliver(3, packet(NetMessageType::ClockRequest, words({8, 0})));
  g_OsMs = 1010;
  layer.PumpMessages();
  replies = Sent(NetMessageType::ClockReply);
  ASSERT_EQ(1u, replies.size());
  EXPECT_EQ(words({8, int32_t(layer.Clock().value + 8)}), replies[0].data);
}

// ---- creation ---------------------------------------------------------------------------------

TEST_F(NetworkObjectTest, APeerCreatesOnlyAircraftAndMissilesWithTheirRecordLength) {
  Host();
  Player(3);
  StartFlight();
  struct Case {
    const char* what;
    int32_t classId, length, lengthField;
    bool taken;
  } cases[] = {
      {"an aircraft", kAircraftClass, int32_t(sizeof(AircraftCreationRecord)), int32_t(sizeof(AircraftCreationRecord)), true},
      {"a missile", kWeaponClass, int32_t(sizeof(MissileCreationRecord)), int32_t(sizeof(MissileCreationRecord)), true},
      {"an aircraft record a byte short", kAircraftClass, int32_t(sizeof(AircraftCreationRecord)) - 1,
       int32_t(sizeof(AircraftCreationRecord)) - 1, false},
      {"a ground unit of a player", kGroundClass, int32_t(sizeof(LandunitCreationRecord)),
       int32_t(sizeof(LandunitCreationRecord)), false},
      {"a class nobody has", 77, 64, 64, false},
      {"a length field past what came", kAircraftClass, int32_t(sizeof(AircraftCreationRecord)),
       int32_t(sizeof(AircraftCreationRecord)) + 100, false},
      {"a length field that is negative", kAircraftClass, int32_t(sizeof(AircraftCreationRecord)), -1, false},
  };
  int32_t id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> body = words({id, c.classId, 0, c.lengthField});
    body.resize(body.size() + size_t(c.length), 0x41);
    From(3, NetMessageType::ObjectCreate, body);
    EXPECT_EQ(c.taken, Record(3, id) != nullptr);
    ++id;
  }
}

TEST_F(NetworkObjectTest, OnlyTheHostCreatesGroundUnitsAndTheirRecordLosesItsPointer) {
  Join();
  Player(3);
  StartFlight();
  LandunitCreationRecord rec{};
  std::memset(rec.typeName, 'T', sizeof rec.typeName);  // no terminator
  rec.creatorData = reinterpret_cast<ObjectCreatorDataClass*>(uintptr_t(0xDEADBEEF));
  for (int32_t sender : {1, 3}) {
    std::vector<uint8_t> body = words({50 + sender, kGroundClass, 0, int32_t(sizeof rec)});
    append(body, &rec, sizeof rec);
    From(sender, NetMessageType::ObjectCreate, body);
  }
  ASSERT_NE(nullptr, Record(1, 51)) << "the host's ground unit";
  EXPECT_EQ(nullptr, Record(3, 53)) << "a player's ground unit";
  std::vector<uint8_t> shortBody = words({60, kGroundClass, 0, int32_t(sizeof rec) - 1});
  shortBody.resize(shortBody.size() + sizeof rec - 1, 0);
  From(1, NetMessageType::ObjectCreate, shortBody);
  EXPECT_EQ(nullptr, Record(1, 60)) << "a record a byte short";
  LandunitCreationRecord kept;
  std::memcpy(&kept, Record(1, 51)->creation.data(), sizeof kept);
  EXPECT_EQ(nullptr, kept.creatorData);
  EXPECT_EQ(0, kept.typeName[sizeof kept.typeName - 1]);
}

TEST_F(NetworkObjectTest, AReplicaAsksForItsLargeBlockOnceAndIsMadeWithoutTheSendersPointer) {
  Host();
  Player(3);
  StartFlight();
  AircraftCreationRecord rec{};
  std::memset(rec.typeName, 'A', sizeof rec.typeName);  // no terminator
  rec.creatorData = reinterpret_cast<ObjectCreatorDataClass*>(uintptr_t(0xDEADBEEF));
  std::vector<uint8_t> body = words({40, kAircraftClass, 0, int32_t(sizeof rec)});
  append(body, &rec, sizeof rec);
  From(3, NetMessageType::ObjectCreate, body);
  layer.netUpdate();
  layer.netUpdate();
  auto asks = Sent(NetMessageType::LargeBlockRequest);
  ASSERT_EQ(1u, asks.size());
  EXPECT_EQ(3u, asks[0].target);
  EXPECT_EQ(40, wordAt(asks[0].data, 0));
  EXPECT_TRUE(world.records.empty()) << "made before its block came";

  std::vector<uint8_t> block = words({40, 44});
  block.resize(8 + 44, 0x22);
  From(3, NetMessageType::ObjectLargeBlock, block);
  layer.netUpdate();
  ASSERT_EQ(1u, world.records.size());
  AircraftCreationRecord made;
  std::memcpy(&made, world.records[0].data(), sizeof made);
  EXPECT_EQ(nullptr, made.creatorData);
  EXPECT_EQ(0, made.typeName[sizeof made.typeName - 1]);
  NetObjectOwner key{3, 40};
  FakeObject* o = world.At(layer.netGetLocalObjectId(&key));
  ASSERT_NE(nullptr, o);
  EXPECT_TRUE(o->sync.remote);
  EXPECT_EQ(std::vector<uint8_t>(44, 0x22), o->sync.large) << "the owner's block applied";
  NetObjectOwner owner{};
  EXPECT_EQ(1, layer.netGetObjectOwner(layer.netGetLocalObjectId(&key), &owner));
  EXPECT_EQ(3, owner.ownerId);
  EXPECT_EQ(40, owner.ownerObjectId);
}

TEST_F(NetworkObjectTest, ALateJoinerGetsTheCreationRecordsWhenItReportsInFlight) {
  Host();
  Player(3);
  StartFlight();
  int own = world.Add();
  std::vector<uint8_t> rec(sizeof(AircraftCreationRecord), 0x33);
  ASSERT_EQ(1, layer.netCreateRemoteObject(kAircraftClass, 0, own, int(rec.size()), rec.data()));
  EXPECT_TRUE(world.At(own)->sync.net);
  EXPECT_TRUE(Sent(NetMessageType::ObjectCreate).empty()) << "nobody else is in flight";
  layer.netSetPlayerObject(own);

  From(3, NetMessageType::InFlight, {1});
  auto creations = Sent(NetMessageType::ObjectCreate);
  ASSERT_EQ(1u, creations.size());
  EXPECT_EQ(3u, creations[0].target);
  std::vector<uint8_t> expected = words({own, kAircraftClass, 0, int32_t(rec.size())});
  append(expected, rec.data(), rec.size());
  EXPECT_EQ(expected, creations[0].data);
  auto objects = Sent(NetMessageType::PlayerObject);
  ASSERT_FALSE(objects.empty());
  EXPECT_EQ(3u, objects.back().target);
  EXPECT_EQ(own, wordAt(objects.back().data, 0));
  // Once in flight it is not sent them again.
  From(3, NetMessageType::InFlight, {1});
  EXPECT_EQ(1u, Sent(NetMessageType::ObjectCreate).size());
  // An object whose interfaces cannot be had is not replicated.
  EXPECT_EQ(0, layer.netCreateRemoteObject(kAircraftClass, 0, 999, int(rec.size()), rec.data()));
}

// ---- states ---------------------------------------------------------------------------------

NetObjectState state(uint32_t stamp, float x, float vx) {
  NetObjectState s{};
  s.stamp = stamp;
  s.position[0] = x;
  s.position[1] = 2000.0f;
  s.position[2] = 1000.0f;
  s.velocity[0] = vx;
  s.angles[1] = packAngleToShort(1.0f);
  return s;
}
std::vector<uint8_t> stateBody(int32_t id, const NetObjectState& s) {
  std::vector<uint8_t> body = words({id, kStateBytesNoInput});
  append(body, &s, kStateBytesNoInput);
  return body;
}

TEST_F(NetworkObjectTest, AStateIsTakenFromItsOwnerOnlyNewerAndOfItsLength) {
  Host();
  Player(3);
  Player(4);
  StartFlight();
  ASSERT_NE(-1, ReplicaOf(3, 40));
  struct Case {
    const char* what;
    uint32_t sender;
    int32_t length;
    size_t came;  // record bytes that travel
    uint32_t stamp;
    uint32_t stored;  // the stamp the record then holds
  } cases[] = {
      {"the first", 3, kStateBytesNoInput, 36, 1000, 1000},
      {"an equal stamp", 3, kStateBytesNoInput, 36, 1000, 1000},
      {"an older stamp", 3, kStateBytesNoInput, 36, 900, 1000},
      {"another player naming the same id", 4, kStateBytesNoInput, 36, 2000, 1000},
      {"40 bytes", 3, 40, 40, 2000, 1000},
      {"48 said, 36 came", 3, kStateBytes, 36, 2000, 1000},
      {"the 48-byte form", 3, kStateBytes, 48, 1300, 1300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> body = words({40, c.length});
    NetObjectState s = state(c.stamp, 0.0f, 100.0f);
    append(body, &s, c.came);
    From(c.sender, NetMessageType::ObjectState, body);
    layer.netUpdate();
    ASSERT_NE(nullptr, Record(3, 40));
    EXPECT_EQ(c.stored, Record(3, 40)->state.stamp);
  }
  // Smoothing: 0.3 s apart gives the 1.0 s floor, 1.5 s apart gives 1.5 s.
  EXPECT_FLOAT_EQ(1.0f, Record(3, 40)->smoothing);
  From(3, NetMessageType::ObjectState, stateBody(40, state(2800, 0.0f, 100.0f)));
  EXPECT_FLOAT_EQ(1.5f, Record(3, 40)->smoothing);
}

TEST_F(NetworkObjectTest, AReplicaIsDeadReckonedThenSteeredTowardItsOwner) {
  Host();
  Player(3);
  StartFlight();
  FakeObject* o = world.At(ReplicaOf(3, 40));
  ASSERT_NE(nullptr, o);
  clock.frameMs = 20;
  for (int i = 0; i < 50; ++i) layer.netUpdateClock();  // clock at 1000 ms
  ASSERT_EQ(1000u, layer.Clock().value);

  // Taken 250 ms ago at x = 500, 100 m/s: placed at 525.
  From(3, NetMessageType::ObjectState, stateBody(40, state(750, 500.0f, 100.0f)));
  layer.netUpdate();
  EXPECT_NEAR(525.0, o->motion.position.x, 1e-3);
  EXPECT_FLOAT_EQ(100.0f, o->motion.velocity.x);
  EXPECT_NEAR(1.0f, o->motion.angles.y, 1e-3f);
  int sets = o->motion.positionSets;

  // A small error is flown out: the velocity steers (1 s smoothing), the position stays.
  o->motion.position.x = 600.0;
  From(3, NetMessageType::ObjectState, stateBody(40, state(1000, 610.0f, 100.0f)));
  layer.netUpdate();
  EXPECT_EQ(sets, o->motion.positionSets);
  EXPECT_NEAR(110.0f, o->motion.velocity.x, 1e-3f);
  // A large one jumps.
  From(3, NetMessageType::ObjectState, stateBody(40, state(1500, 5000.0f, 100.0f)));
  layer.netUpdate();
  EXPECT_EQ(sets + 1, o->motion.positionSets);
  EXPECT_NEAR(4950.0, o->motion.position.x, 1e-2);  // 500 ms ahead of this clock: back 50 m
  EXPECT_FLOAT_EQ(100.0f, o->motion.velocity.x);
}

TEST_F(NetworkObjectTest, AnOwnedObjectSendsStampedStatesAtItsIntervalAtMost64MessagesAPass) {
  Host();
  Player(3);
  StartFlight();
  std::vector<uint8_t> rec(sizeof(AircraftCreationRecord), 0);
  std::vector<int> ids;
  for (int i = 0; i < 70; ++i) {
    ids.push_back(world.Add());
    world.At(ids.back())->motion.position = PositionClass(i, 0, 0);
    ASSERT_EQ(1, layer.netCreateRemoteObject(kAircraftClass, 0, ids.back(), int(rec.size()), rec.data()));
  }
  Fake().sent.clear();
  clock.frameMs = 3000;  // every timer due at once
  layer.netUpdateClock();
  layer.netUpdate();
  auto states = Sent(NetMessageType::ObjectState);
  EXPECT_EQ(64u, states.size());
  for (const auto& s : states) {
    EXPECT_EQ(0u, s.target);
    EXPECT_EQ(kFlagsStates, s.flags);
    ASSERT_EQ(size_t(8 + kStateBytesNoInput), s.data.size());
    EXPECT_EQ(kStateBytesNoInput, wordAt(s.data, 4));
    EXPECT_EQ(int32_t(layer.Clock().value), wordAt(s.data, 8)) << "stamped with the clock";
  }
  // The ones left over go first in the next pass; the others have just restarted.
  Fake().sent.clear();
  clock.frameMs = 20;
  layer.netUpdateClock();
  layer.netUpdate();
  EXPECT_EQ(6u, Sent(NetMessageType::ObjectState).size());
}

// A destroyed aircraft is deleted by the object manager at the end of its pass, the layer not told:
// the next update sends no state of it (its interfaces are freed) and tells the others it is gone.
TEST_F(NetworkObjectTest, AnOwnedObjectDeletedBehindTheLayerIsRemovedAtTheOthers) {
  Host();
  Player(3);
  StartFlight();
  std::vector<uint8_t> rec(sizeof(AircraftCreationRecord), 0);
  const int kept = world.Add(), lost = world.Add();
  for (int id : {kept, lost}) ASSERT_EQ(1, layer.netCreateRemoteObject(kAircraftClass, 0, id, int(rec.size()), rec.data()));
  world.objRemoveObject(lost);
  Fake().sent.clear();
  clock.frameMs = 3000;
  layer.netUpdateClock();
  layer.netUpdate();
  auto states = Sent(NetMessageType::ObjectState);
  ASSERT_EQ(1u, states.size());
  EXPECT_EQ(kept, wordAt(states[0].data, 0));
  auto removed = Sent(NetMessageType::ObjectRemove);
  ASSERT_EQ(1u, removed.size());
  EXPECT_EQ(lost, wordAt(removed[0].data, 0));
}

// ---- messages, removal, players --------------------------------------------------------------

TEST_F(NetworkObjectTest, ObjectMessagesReachOwnObjectsFromOthersAndReplicasFromTheirOwnerAlone) {
  Host();
  Player(3);
  Player(4);
  StartFlight();
  int own = world.Add();
  std::vector<uint8_t> rec(sizeof(AircraftCreationRecord), 0);
  ASSERT_EQ(1, layer.netCreateRemoteObject(kAircraftClass, 0, own, int(rec.size()), rec.data()));
  FakeObject* replica = world.At(ReplicaOf(3, 40));
  ASSERT_NE(nullptr, replica);

  auto message = [&](uint32_t sender, int32_t owner, int32_t id, int32_t code) {
    std::vector<uint8_t> body = words({owner, id, code, 77, 78});
    From(sender, NetMessageType::ObjectMessage, body);
  };
  message(3, 1, own, 19);   // a hit on the host's aircraft, from player 3
  message(4, 3, 40, 20);    // player 4 speaking for player 3's aircraft
  message(3, 3, 40, 21);    // its owner
  message(3, 3, 41, 22);    // no such object
  ASSERT_EQ(1u, world.At(own)->sync.messages.size());
  EXPECT_EQ(19, world.At(own)->sync.messages[0].code);
  EXPECT_EQ(8, world.At(own)->sync.messages[0].length);
  EXPECT_EQ(3, world.At(own)->sync.messages[0].sender);
  ASSERT_EQ(1u, replica->sync.messages.size());
  EXPECT_EQ(21, replica->sync.messages[0].code);

  // Sent from here: to the owner of a replica, to all for an own object.
  Fake().sent.clear();
  NetObjectOwner key{3, 40};
  layer.netSendObjectMessage(layer.netGetLocalObjectId(&key), 5, 4, "abc");
  layer.netSendObjectMessage(own, 6, 0, nullptr);
  layer.PumpMessages();
  auto sent = Sent(NetMessageType::ObjectMessage);
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(3u, sent[0].target);
  std::vector<uint8_t> first = words({3, 40, 5});
  append(first, "abc", 4);
  EXPECT_EQ(first, sent[0].data);
  EXPECT_EQ(0u, sent[1].target);
  EXPECT_EQ(words({1, own, 6}), sent[1].data);
}

TEST_F(NetworkObjectTest, APlayerWhoLeavesTakesHisObjectsAndAnOwnerRemovesOnlyHis) {
  Host();
  Player(3);
  Player(4);
  StartFlight();
  int a = ReplicaOf(3, 40), b = ReplicaOf(3, 41), c = ReplicaOf(4, 40);
  ASSERT_TRUE(a != -1 && b != -1 && c != -1);
  From(3, NetMessageType::PlayerObject, words({40}));
  EXPECT_EQ(1, layer.netIsPlayerObject(a));
  EXPECT_EQ(3, layer.netGetObjectPlayerId(a));
  float colour[3];
  layer.netGetObjectPlayerColor(colour, a);
  EXPECT_EQ((std::vector<float>{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f}), std::vector<float>(colour, colour + 3));
  layer.netGetObjectPlayerColor(colour, b);
  EXPECT_EQ((std::vector<float>{1, 1, 1}), std::vector<float>(colour, colour + 3)) << "nobody flies it";

  // Player 4 cannot remove player 3's aircraft by naming its id.
  From(4, NetMessageType::ObjectRemove, words({41}));
  EXPECT_NE(nullptr, Record(3, 41));
  EXPECT_EQ(nullptr, Record(4, 41));
  From(3, NetMessageType::ObjectRemove, words({41}));
  EXPECT_EQ(nullptr, Record(3, 41));
  EXPECT_EQ(0, world.At(b)->IsActive()) << "set removed";

  Leave(3);
  EXPECT_EQ(nullptr, Record(3, 40));
  EXPECT_EQ(0, world.At(a)->IsActive());
  EXPECT_EQ(0, layer.netIsPlayerObject(a));
  EXPECT_NE(nullptr, Record(4, 40));
  EXPECT_EQ(1, world.At(c)->IsActive());
}

}  // namespace

// ---- players, ready flags and chat ---------------------------------------------------------
// (In the same session set-up: the ring, the flags and the records do not need objects.)

namespace {

std::vector<std::string> g_Lines;
int takeLine(const ChatLineRecord* line) {
  g_Lines.push_back(line->text);
  return 1;
}

TEST_F(NetworkObjectTest, TheChatRingKeepsThe32NewestAndGivesTheNewestCountOldestFirst) {
  Host();
  for (int i = 1; i <= 33; ++i) layer.netAddLocalChatLine(("line " + std::to_string(i)).c_str());
  g_Lines.clear();
  EXPECT_EQ(1, layer.netReadChatMessages(5, takeLine, 0));
  EXPECT_EQ((std::vector<std::string>{"line 29", "line 30", "line 31", "line 32", "line 33"}), g_Lines);
  g_Lines.clear();
  EXPECT_EQ(1, layer.netReadChatMessages(0, takeLine, 1));
  ASSERT_EQ(32u, g_Lines.size());
  EXPECT_EQ("line 2", g_Lines.front()) << "the 33rd replaced the oldest";
  EXPECT_EQ(0, layer.netReadChatMessages(0, takeLine, 0)) << "emptied";
  // Each went to the others as a system line.
  EXPECT_EQ(33u, Sent(NetMessageType::ChatSystem).size());
}

TEST_F(NetworkObjectTest, AllAreReadyOnlyOnceTheLocalPlayerIsToo) {
  Host();
  Player(3);
  EXPECT_EQ(0, layer.netAreAllReady());
  From(3, NetMessageType::Ready, {1});
  EXPECT_EQ(0, layer.netAreAllReady()) << "the local player has not set his";
  layer.netSetReady(1);
  EXPECT_EQ(1, layer.netAreAllReady());
  layer.PumpMessages();  // posted: it goes out with the next pump
  auto ready = Sent(NetMessageType::Ready);
  ASSERT_EQ(1u, ready.size());
  EXPECT_EQ(0u, ready[0].target);
  EXPECT_EQ(kFlagsGuaranteedHighNoLoopback, ready[0].flags);
  From(3, NetMessageType::Ready, {0});
  EXPECT_EQ(0, layer.netAreAllReady());
}

TEST_F(NetworkObjectTest, ANameInAnotherCaseOrAColourOfAnotherAlphaChangesNothing) {
  layer.netSetPlayerName("Pilot");
  layer.netSetPlayerColor(0xFF336699);
  Host();
  Player(3);
  Fake().sent.clear();
  layer.netSetPlayerName("PILOT");
  layer.netSetPlayerColor(0x80336699);
  EXPECT_TRUE(Sent(NetMessageType::ChatSystem).empty());
  char name[64];
  layer.netGetPlayerName(name, sizeof name);
  EXPECT_STREQ("Pilot", name);
  layer.netSetPlayerName("Ace");
  layer.netSetPlayerColor(0xFF336698);
  EXPECT_EQ(2u, Sent(NetMessageType::ChatSystem).size()) << "a new name, a new colour";
}

TEST(NetPlayerRecord, TheDataBlockIsWhatTheRecordSaysAndNeverMoreThanCame) {
  struct Case {
    const char* what;
    size_t bytes;
    int32_t claimed;
    bool read;
    size_t block;
  } cases[] = {
      {"as claimed", 88 + 16, 16, true, 16},
      {"claims more than came", 88 + 10, 100, true, 10},
      {"claims less than came", 88 + 10, 4, true, 4},
      {"a negative length", 88 + 10, -5, true, 0},
      {"shorter than the record", 87, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes(c.bytes, 0x5A);
    std::memset(bytes.data(), 0, std::min<size_t>(bytes.size(), 88));
    std::memcpy(bytes.data(), "Name", 5);
    if (bytes.size() >= 88) std::memcpy(bytes.data() + 84, &c.claimed, 4);
    PlayerInfoRecord record;
    std::vector<uint8_t> block;
    ASSERT_EQ(c.read, parsePlayerRecord(bytes.data(), bytes.size(), &record, &block));
    if (!c.read) continue;
    EXPECT_EQ(c.block, block.size());
    EXPECT_EQ(int32_t(c.block), record.dataLength);
    EXPECT_STREQ("Name", record.name);
  }
}

}  // namespace
