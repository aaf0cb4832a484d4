// Peer objects in one process on 127.0.0.1: the order of the notices a join gives, the sends'
// limits, the mesh and a host's successor, and datagrams that are not ours. Every wait is
// bounded; each test has a discovery port and an application id of its own.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "Peer.h"
#include "PeerWire.h"
#include "TestPeer.h"

using namespace peer;
using peertest::freeUdpPort;
using peertest::Got;
using peertest::TestPeer;

namespace {

// Runs several peers against each other over loopback and judges them by the notices they deliver,
// which TestPeer records in order as Got entries. A typical test hosts a session, joins it by
// broadcast, waits until a notice has been seen a given number of times, then checks a snapshot.
// The waits count from the peer's start, so a host's own CreatePlayer is the first and its
// joiner's the second. Two helpers below bypass the peer class and speak plain UDP or plain ENet,
// for the tests on foreign traffic.
constexpr auto kWait = peertest::kWait;

// Holds the settings and application id that the peers of one test share. GoogleTest builds a new
// fixture for each test and calls SetUp before its body, so peers made in the body see the
// filled-in values.
class PeerObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.discoveryPort = freeUdpPort();
    settings.bindAddress = "127.0.0.1";
    settings.broadcastAddress = "127.255.255.255";
    std::random_device seed;
    // Each draw is cut to its low byte.
    for (uint8_t& b : application.bytes) b = uint8_t(seed());
  }

  // Host migration is on unless a test passes other flags; the mesh test depends on that default
  // when its host closes.
  PeerApplicationDesc Desc(const std::string& name, uint32_t flags = kSessionMigrateHost) {
    PeerApplicationDesc d;
    d.application = application;
    d.sessionName = name;
    d.flags = flags;
    return d;
  }

  int32_t Join(TestPeer& joiner, const std::string& name, const std::string& password = "") {
    return peertest::joinByBroadcast(joiner, application, name, password);
  }
  uint32_t LocalId(TestPeer& p) { return peertest::localIdOf(p); }

  PeerSettings settings;
  PeerGuid application;
};

TEST_F(PeerObjectTest, AJoinGivesItselfTheHostAndThenTheCompletion) {
  TestPeer host(settings), joiner(settings);
  // The length is given apart from the bytes. The joiner must later see exactly these two bytes as
  // the host's player data.
  host.peer.SetPeerInfo("Host", "\x01\x02", 2);
  joiner.peer.SetPeerInfo("Joiner", nullptr, 0);
  PeerApplicationDesc d = Desc("Order");
  d.reserved = {1, 2, 3};
  ASSERT_EQ(PeerResult::Ok, host.peer.Host(d, ""));
  // Host returns once the host's own CreatePlayer has been delivered.
  std::vector<Got> h = host.Snapshot();
  // An exact count: a second notice at this point, or none yet, is a failure. Entry 0 then gives
  // the host's id.
  ASSERT_EQ(1u, h.size());
  EXPECT_EQ(PeerMessageId::CreatePlayer, h[0].id);
  // For a CreatePlayer notice the text holds the player flags in decimal and the value holds the
  // player id.
  EXPECT_EQ(std::to_string(kPlayerLocal | kPlayerHost), h[0].text);
  uint32_t hostId = h[0].value;

  ASSERT_EQ(PeerResult::Ok, Join(joiner, "Order"));
  std::vector<Got> j;
  // The search that precedes the join leaves its own answers and completion in the record. They
  // are filtered out so that the positions below speak of the join alone.
  for (const Got& g : joiner.Snapshot())
    if (g.id != PeerMessageId::EnumHostsResponse && g.id != PeerMessageId::AsyncOperationComplete) j.push_back(g);
  // Exactly three, in a fixed order: the joiner itself, the host, then the completion. An
  // application can therefore rely on knowing both players by the time ConnectComplete arrives.
  ASSERT_EQ(3u, j.size());
  EXPECT_EQ(PeerMessageId::CreatePlayer, j[0].id);
  EXPECT_EQ(std::to_string(kPlayerLocal), j[0].text);
  EXPECT_EQ("Joiner", j[0].name);
  EXPECT_EQ(PeerMessageId::CreatePlayer, j[1].id);
  EXPECT_EQ(hostId, j[1].value);
  EXPECT_EQ(std::to_string(kPlayerHost), j[1].text);
  EXPECT_EQ("Host", j[1].name);
  EXPECT_EQ((std::vector<uint8_t>{1, 2}), j[1].data);
  EXPECT_EQ(PeerMessageId::ConnectComplete, j[2].id);
  uint32_t joinerId = j[0].value;
  EXPECT_NE(0u, joinerId);
  EXPECT_NE(hostId, joinerId);
  // The host's notices are recorded apart from the joiner's, so the joiner's completion is no
  // proof that this one is there yet. Waiting for the second CreatePlayer makes index 1 valid
  // below.
  ASSERT_TRUE(host.WaitForId(PeerMessageId::CreatePlayer, 2));
  EXPECT_EQ(joinerId, host.Snapshot()[1].value);
  EXPECT_EQ("Joiner", host.Snapshot()[1].name);

  PeerApplicationDesc seen;
  ASSERT_EQ(PeerResult::Ok, joiner.peer.GetApplicationDesc(&seen));
  // The reserved bytes were set only in the host's description, so finding them here shows that
  // the join carried them over.
  EXPECT_EQ(d.reserved, seen.reserved);
  EXPECT_EQ(2u, seen.currentPlayers);
}

TEST_F(PeerObjectTest, SendsKeepTheirLimitsAndReachOnlyPlayers) {
  TestPeer host(settings), joiner(settings);
  std::vector<uint8_t> full(kMaxSendBytes);
  // Since 13 is odd, 256 neighbouring bytes are all different: 0, 13, 26 and so on, with index 20
  // giving 260 - 256 = 4. A shifted or partly lost payload would not compare equal.
  for (size_t i = 0; i < full.size(); ++i) full[i] = uint8_t(i * 13);
  // Target and size are acceptable, so the refusal comes from the missing session alone.
  EXPECT_EQ(PeerResult::NotConnected, joiner.peer.SendTo(kAllPlayers, full.data(), 10, kSendGuaranteed));
  ASSERT_EQ(PeerResult::Ok, host.peer.Host(Desc("Limits"), ""));
  ASSERT_EQ(PeerResult::Ok, Join(joiner, "Limits"));
  ASSERT_TRUE(host.WaitForId(PeerMessageId::CreatePlayer, 2));
  uint32_t hostId = host.Snapshot()[0].value;
  struct Case {
    uint32_t target;
    uint32_t size;
    int32_t result;
  } cases[] = {
      {kAllPlayers, kMaxSendBytes + 1, PeerResult::InvalidParam},
      {hostId + 1000, 10, PeerResult::InvalidPlayer},
      {hostId, kMaxSendBytes, PeerResult::Ok},
      {kAllPlayers, 0, PeerResult::Ok},
  };
  for (const Case& c : cases) {
    // One byte more than is sent, so the pointer refers to real storage even when the size is 0.
    std::vector<uint8_t> data(c.size + 1, 7);
    // The largest permitted send uses the pattern in place of the filler, so the host's copy can
    // be compared byte for byte.
    if (c.size == kMaxSendBytes) data = full;
    EXPECT_EQ(c.result, joiner.peer.SendTo(c.target, data.data(), c.size, kSendGuaranteed | kSendNoLoopback))
        << c.target << " " << c.size;
  }
  // Of the four sends two are refused, so two Receive notices are due: the full one and the empty
  // one, in sending order.
  ASSERT_TRUE(host.WaitForId(PeerMessageId::Receive, 2));
  std::vector<Got> got = host.Snapshot();
  std::vector<Got> receives;
  for (const Got& g : got)
    if (g.id == PeerMessageId::Receive) receives.push_back(g);
  ASSERT_EQ(2u, receives.size());
  EXPECT_EQ(full, receives[0].data);
  // An empty send is still a message and gives a notice without data.
  EXPECT_TRUE(receives[1].data.empty());
  // In a Receive notice the value is the sender's id.
  EXPECT_EQ(LocalId(joiner), receives[0].value);
  // No loop-back: the joiner heard nothing of its own.
  EXPECT_EQ(0u, TestPeer::Count(joiner.Snapshot(), PeerMessageId::Receive));
}

TEST_F(PeerObjectTest, PlayersLinkToEachOtherAndTheLowestIdSucceedsTheHost) {
  TestPeer a(settings), b(settings), c(settings);
  a.peer.SetPeerInfo("A", nullptr, 0);
  b.peer.SetPeerInfo("B", nullptr, 0);
  c.peer.SetPeerInfo("C", nullptr, 0);
  ASSERT_EQ(PeerResult::Ok, a.peer.Host(Desc("Mesh"), ""));
  ASSERT_EQ(PeerResult::Ok, Join(b, "Mesh"));
  ASSERT_EQ(PeerResult::Ok, Join(c, "Mesh"));
  // Three for B: itself, A and C. Without this wait B might not know C yet when the ids are read
  // and C sends.
  ASSERT_TRUE(b.WaitForId(PeerMessageId::CreatePlayer, 3));
  uint32_t bId = LocalId(b), cId = LocalId(c), aId = LocalId(a);
  // The expectations below name B as successor because it has the lower id of the two that stay.
  // Were the ids the other way round, they would test the wrong player.
  ASSERT_LT(bId, cId);
  // C reaches B on their own link.
  ASSERT_EQ(PeerResult::Ok, c.peer.SendTo(bId, "hi", 2, kSendGuaranteed));
  ASSERT_TRUE(b.WaitForId(PeerMessageId::Receive));
  for (const Got& g : b.Snapshot()) {
    if (g.id == PeerMessageId::Receive) {
      EXPECT_EQ(cId, g.value);
    }
  }

  ASSERT_EQ(PeerResult::Ok, a.peer.Close());
  // Both remaining players must come to the same result separately, the successor itself as well
  // as the one that only learns of it.
  for (TestPeer* p : {&b, &c}) {
    ASSERT_TRUE(p->WaitForId(PeerMessageId::HostMigrate));
    std::vector<Got> g = p->Snapshot();
    // Both searches run over one snapshot, so the iterators can be compared to tell which notice
    // came first.
    auto destroy = std::find_if(g.begin(), g.end(), [](const Got& x) { return x.id == PeerMessageId::DestroyPlayer; });
    auto migrate = std::find_if(g.begin(), g.end(), [](const Got& x) { return x.id == PeerMessageId::HostMigrate; });
    // Must come before the dereference below. The migrate iterator needs no such check, since the
    // wait above has already seen a HostMigrate.
    ASSERT_NE(g.end(), destroy);
    EXPECT_EQ(aId, destroy->value);
    EXPECT_EQ(PeerResult::Ok, destroy->result);  // it left, it did not time out
    // The old host's departure is announced before its successor, so no notice order shows two
    // hosts at once.
    EXPECT_LT(destroy, migrate);
    EXPECT_EQ(bId, migrate->value);
  }
  PeerPlayerInfo info;
  ASSERT_EQ(PeerResult::Ok, c.peer.GetPeerInfo(bId, &info));
  // Exactly the host flag: C asks about another player, so kPlayerLocal must not be set.
  EXPECT_EQ(kPlayerHost, info.playerFlags);
  // The new host answers enumerations and takes a joiner.
  TestPeer d(settings);
  d.peer.SetPeerInfo("D", nullptr, 0);
  ASSERT_EQ(PeerResult::Ok, Join(d, "Mesh"));
  // C already holds CreatePlayer notices for itself, A and B, so the new one is picked out by its
  // name. Seeing it shows that the new host passes joins on to the other members.
  ASSERT_TRUE(c.WaitFor([&](const std::vector<Got>& g) {
    return std::any_of(g.begin(), g.end(), [](const Got& x) { return x.id == PeerMessageId::CreatePlayer && x.name == "D"; });
  }));
}

TEST_F(PeerObjectTest, ACancelledEnumerationStillCompletesAndUnknownHandlesAreRefused) {
  TestPeer p(settings);
  uint32_t handle = 0;
  // With no limit on the count or the time this search would not end by itself, so the completion
  // awaited below comes from the cancel.
  ASSERT_EQ(PeerResult::Ok, p.peer.EnumHosts(application, "", kInfinite, 50, kInfinite, &handle));
  // A handle that was not given out. The refusal must leave the running search alone, as the next
  // cancel shows by succeeding.
  EXPECT_EQ(PeerResult::InvalidHandle, p.peer.CancelAsyncOperation(handle + 1, 0));
  EXPECT_EQ(PeerResult::Ok, p.peer.CancelAsyncOperation(handle, 0));
  ASSERT_TRUE(p.WaitForId(PeerMessageId::AsyncOperationComplete));
  Got done = p.Snapshot().back();
  EXPECT_EQ(handle, done.value);
  EXPECT_EQ(PeerResult::Cancelled, done.result);
  // Once the completion is delivered the handle is spent, and a second cancel is refused like an
  // unknown one.
  EXPECT_EQ(PeerResult::InvalidHandle, p.peer.CancelAsyncOperation(handle, 0));
  // A counted one ends by itself.
  ASSERT_EQ(PeerResult::Ok, p.peer.EnumHosts(application, "", 2, 50, 100, &handle));
  // The cancelled search's completion is still in the record, hence the count of 2.
  ASSERT_TRUE(p.WaitForId(PeerMessageId::AsyncOperationComplete, 2));
  EXPECT_EQ(PeerResult::Ok, p.Snapshot().back().result);
}

// An answer names where the host answers a search, so that asking there again finds it: the
// bare address at the searcher's own discovery port, with the port when it asked another.
TEST_F(PeerObjectTest, AnAnswersSearchAddressFindsTheHostAgain) {
  TestPeer host(settings);
  ASSERT_EQ(PeerResult::Ok, host.peer.Host(Desc("Again"), ""));
  PeerSettings elsewhere = settings;
  // A searcher with another discovery port cannot find the host by bare address, so its answer has
  // to carry the port. The first two cases share the host's port and get the address alone.
  elsewhere.discoveryPort = freeUdpPort();
  const std::string hostPort = "127.0.0.1:" + std::to_string(settings.discoveryPort);
  struct Case {
    const PeerSettings* searcher;
    std::string at, search;
  } cases[] = {{&settings, "", "127.0.0.1"}, {&settings, "127.0.0.1", "127.0.0.1"}, {&elsewhere, hostPort, hostPort}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    TestPeer p(*c.searcher);
    // The first answer when asked at that address; empty when none came.
    auto firstAnswer = [&](const std::string& at) {
      uint32_t handle = 0;
      // EXPECT and not ASSERT, because a failing ASSERT does a plain return, which a lambda that
      // returns a value cannot hold.
      EXPECT_EQ(PeerResult::Ok, p.peer.EnumHosts(application, at, 2, 50, 200, &handle));
      // The lambda runs twice on one peer. Matching the handle keeps the first search's completion
      // from ending the second wait early.
      EXPECT_TRUE(p.WaitFor([&](const std::vector<Got>& g) {
        return std::any_of(g.begin(), g.end(), [&](const Got& x) {
          return x.id == PeerMessageId::AsyncOperationComplete && x.value == handle;
        });
      }));
      for (const Got& g : p.Snapshot())
        if (g.id == PeerMessageId::EnumHostsResponse && g.value == handle) return g;
      // With no answer the search field does not match the expected address, so the caller's
      // checks fail with a clear message.
      return Got(PeerMessageId::EnumHostsResponse);
    };
    Got first = firstAnswer(c.at);
    EXPECT_EQ(c.search, first.search);
    // The text is the address of the game link, a different socket address from the one that takes
    // searches.
    EXPECT_NE(first.text, first.search) << "the game link answers no search";
    Got again = firstAnswer(first.search);
    EXPECT_EQ("Again", again.name) << "no answer at " << first.search;
  }
}

TEST_F(PeerObjectTest, CloseFromTheCallbackIsRefused) {
  TestPeer p(settings);
  std::atomic<int32_t> fromCallback{1};
  // Set before the search starts, so that its completion cannot arrive without the handler.
  p.onNotice = [&](PeerMessageId id) {
    if (id == PeerMessageId::AsyncOperationComplete) fromCallback = p.peer.Close();
  };
  uint32_t handle = 0;
  ASSERT_EQ(PeerResult::Ok, p.peer.EnumHosts(application, "", 1, 10, 10, &handle));
  ASSERT_TRUE(p.WaitForId(PeerMessageId::AsyncOperationComplete));
  EXPECT_EQ(PeerResult::InvalidParam, fromCallback.load());
  // The same call succeeds outside the callback, so the refusal left the peer able to close.
  EXPECT_EQ(PeerResult::Ok, p.peer.Close());
}

// ---- datagrams and packets that are not ours ----

void sendRaw(const std::string& address, const void* data, size_t length) {
  uint32_t ip = 0;
  uint16_t port = 0;
  // A failing ASSERT leaves only this helper. The calling test is marked as failed but runs on.
  ASSERT_TRUE(wire::parseAddress(address, 0, &ip, &port, nullptr));
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  // The parsed address is already in network byte order and is stored as it is, while the port is
  // in host order and needs htons.
  to.sin_addr.s_addr = ip;
  to.sin_port = htons(port);
  sendto(fd, data, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  close(fd);
}

// A plain ENet client: connects with the given data and sends the given packets.
void plainEnet(const std::string& address, uint32_t connectData, const std::vector<std::vector<uint8_t>>& packets) {
  // No address, so this host only connects out: one peer, four channels, no bandwidth limits.
  ENetHost* client = enet_host_create(nullptr, 1, 4, 0, 0);
  ASSERT_NE(nullptr, client);
  uint32_t ip = 0;
  uint16_t port = 0;
  ASSERT_TRUE(wire::parseAddress(address, 0, &ip, &port, nullptr));
  ENetAddress a;
  a.host = ip;
  // ENet wants the port in host order and converts it itself, unlike the sockaddr above.
  a.port = port;
  ENetPeer* peer = enet_host_connect(client, &a, 4, connectData);
  ENetEvent e;
  bool connected = false;
  // At most 200 rounds of 25 ms, about 5 s. Another event than a connect, such as a refusal,
  // leaves the flag false and no packets are sent.
  for (int i = 0; i < 200 && !connected; ++i)
    if (enet_host_service(client, &e, 25) > 0) connected = e.type == ENET_EVENT_TYPE_CONNECT;
  if (connected)
    for (const auto& p : packets) enet_peer_send(peer, 1, enet_packet_create(p.data(), p.size(), ENET_PACKET_FLAG_RELIABLE));
  // Sending only queues a packet; servicing the host puts it on the wire. Up to 20 rounds of 10 ms
  // also leave time for the other side's replies.
  for (int i = 0; i < 20; ++i) enet_host_service(client, &e, 10);
  // Tells the other side at once and without waiting for an acknowledgement, which could not be
  // received after the host is destroyed.
  enet_peer_disconnect_now(peer, 0);
  enet_host_destroy(client);
}

TEST_F(PeerObjectTest, AConnectToAHostThatNeverAnswersTimesOut) {
  // A plain ENet host takes the connection and then says nothing.
  ENetAddress at{};
  enet_address_set_host(&at, "127.0.0.1");
  // Port 0 lets the system choose a free one; the real number is read from the created host
  // further down.
  at.port = 0;
  ENetHost* mute = enet_host_create(&at, 4, 4, 0, 0);
  ASSERT_NE(nullptr, mute);
  std::atomic<bool> stop{false};
  std::atomic<int> accepted{0};
  // ENet answers a connection request only while its host is being serviced. Without this thread
  // the attempt would fail at the link already, and the case of a connected but silent host would
  // not be reached.
  std::thread service([&] {
    ENetEvent e;
    // Idle rounds take 5 ms each, so the thread ends after about 10 s even if stop is not set.
    for (int i = 0; i < 2000 && !stop; ++i)
      while (enet_host_service(mute, &e, 5) > 0)
        if (e.type == ENET_EVENT_TYPE_CONNECT) ++accepted;
        else if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
  });
  TestPeer p(settings);
  PeerApplicationDesc d = Desc("Mute");
  uint32_t handle = 0;
  std::string address = "127.0.0.1:" + std::to_string(mute->address.port);
  ASSERT_EQ(PeerResult::Ok, p.peer.Connect(d, address, "", 500, &handle));
  EXPECT_TRUE(p.WaitForId(PeerMessageId::ConnectComplete));
  stop = true;
  // The thread uses the ENet host until it returns, so it is joined before the host is destroyed.
  service.join();
  enet_host_destroy(mute);
  std::vector<Got> g = p.Snapshot();
  ASSERT_FALSE(g.empty());
  EXPECT_EQ(PeerMessageId::ConnectComplete, g.back().id);
  EXPECT_EQ(PeerResult::TimedOut, g.back().result);
  // One accepted connection shows that the link itself came up, so the timeout is due to the
  // missing reply.
  EXPECT_EQ(1, accepted.load());
  // A failed join announces no players, not even the local one.
  EXPECT_EQ(0u, TestPeer::Count(g, PeerMessageId::CreatePlayer));
}

TEST_F(PeerObjectTest, WhatIsNotOursIsDroppedCountedAndLoggedAtMostOnceASecond) {
  // The lock and the lines are declared before the host, so they outlive it and its log callback,
  // which refers to both.
  std::mutex logLock;
  std::vector<std::string> lines;
  PeerSettings logged = settings;
  logged.log = [&](const char* line) {
    std::lock_guard lock(logLock);
    lines.push_back(line);
  };
  // Only the host gets the log callback, so the lines counted at the end are its own.
  TestPeer host(logged), member(settings);
  host.peer.SetPeerInfo("Host", nullptr, 0);
  ASSERT_EQ(PeerResult::Ok, host.peer.Host(Desc("Guarded"), ""));
  ASSERT_EQ(PeerResult::Ok, Join(member, "Guarded"));
  ASSERT_TRUE(host.WaitForId(PeerMessageId::CreatePlayer, 2));
  uint32_t memberId = LocalId(member);
  std::string session;
  ASSERT_EQ(PeerResult::Ok, host.peer.GetLocalAddress(&session));
  std::string discovery = "127.0.0.1:" + std::to_string(settings.discoveryPort);
  // Taken after the member's join, so the differences below cover only what is sent from here on.
  PeerStats before = host.peer.GetStats();

  // On the discovery port: another protocol, a cut query, a query with bytes to spare.
  for (int i = 0; i < 20; ++i) sendRaw(discovery, "GET / HTTP/1.0\r\n", 16);
  sendRaw(discovery, "KPEQ", 4);
  std::vector<uint8_t> longQuery = wire::encodeQuery({1, application});
  // The query itself is well formed; the 100 zero bytes added at its end make it too long.
  longQuery.resize(longQuery.size() + 100);
  sendRaw(discovery, longQuery.data(), longQuery.size());
  // On the session port: a byte alone, and a header that names a peer slot with no connection.
  sendRaw(session, "\x01", 1);
  // The length is passed explicitly because the literal starts with a zero byte.
  sendRaw(session, "\x00\x07\x00\x00", 4);
  // Plain ENet: another program's connect, then ours that talks before it has proven anything
  // and then claims to be the member already in.
  plainEnet(session, 0x12345678, {});
  // Uses the id of a real, connected member, so the id alone must not be enough to be taken for
  // that player.
  wire::Hello forged{memberId, {}, {}};
  std::vector<uint8_t> data = {'K', 'P', wire::kVersion, uint8_t(wire::Kind::Data), 1, 2, 3};
  // With the expected connect value this client gets past the check that stops the one above, so
  // its packets are judged by their content.
  plainEnet(session, wire::kConnectMagic, {data, wire::encode(forged)});

  // The floors add up to what was sent: 20 HTTP lines and one foreign connect make 21 not ours,
  // the cut query and the lone byte 2 truncated, the padded query 1 oversize, and the empty slot,
  // the early data and the forged hello 3 unknown peers.
  auto counted = [&] {
    PeerStats s = host.peer.GetStats();
    return s.notOurs - before.notOurs >= 21 && s.truncated - before.truncated >= 2 &&
           s.oversize - before.oversize >= 1 && s.unknownPeer - before.unknownPeer >= 3;
  };
  // Polls for up to 300 times 10 ms, about 3 s, and goes on as soon as the counters are there.
  for (int i = 0; i < 300 && !counted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Each counter is then checked by itself, so a failure shows which one fell short.
  PeerStats s = host.peer.GetStats();
  EXPECT_GE(s.notOurs - before.notOurs, 21u);
  EXPECT_GE(s.truncated - before.truncated, 2u);
  EXPECT_GE(s.oversize - before.oversize, 1u);
  EXPECT_GE(s.unknownPeer - before.unknownPeer, 3u);
  // Nobody new, and the member still reaches the host.
  EXPECT_EQ(2u, TestPeer::Count(host.Snapshot(), PeerMessageId::CreatePlayer));
  // Has to stand before the member's send below, which adds a Receive of its own. Zero here means
  // the unproven client's data did not reach the application.
  EXPECT_EQ(0u, TestPeer::Count(host.Snapshot(), PeerMessageId::Receive));
  ASSERT_EQ(PeerResult::Ok, member.peer.SendTo(kAllPlayers, "ok", 2, kSendGuaranteed | kSendNoLoopback));
  ASSERT_TRUE(host.WaitForId(PeerMessageId::Receive));
  EXPECT_EQ(memberId, host.Snapshot().back().value);
  // All of it within about a second: at most two report lines.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  std::lock_guard lock(logLock);
  EXPECT_GE(lines.size(), 1u);
  // Far fewer than the 27 dropped items, so a flood of foreign packets does not flood the log.
  EXPECT_LE(lines.size(), 3u);
}

}  // namespace
