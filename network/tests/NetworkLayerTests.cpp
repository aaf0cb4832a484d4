// The network layer in this process with the host's core services, on 127.0.0.1, beside bare
// peer objects of the transport that stand for the other players: the checks of a join, the
// lobby, what a reset keeps, the reserved data, the queues, and what a player may send.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "DebugCapture.h"
#include "FakeTransport.h"
#include "NetPacket.h"
#include "NetRunCoder.h"
#include "NetworkLayer.h"
#include "Shell.h"
#include "Text.h"
#include "TestPeer.h"
#include "core/CoreServices.h"

using namespace netlink;
using nettest::packet;
using peertest::Got;
using peertest::TestPeer;

namespace {

constexpr auto kWait = std::chrono::seconds(15);

std::vector<int> g_Messages;
void recordMessage(int id, const void*) { g_Messages.push_back(id); }
int g_SessionChanges = 0;
void recordSessionChange() { ++g_SessionChanges; }

std::vector<uint8_t> word(int32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

class NetworkLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
    settings.discoveryPort = peertest::freeUdpPort();
    settings.bindAddress = "127.0.0.1";
    settings.broadcastAddress = "127.255.255.255";
    ASSERT_EQ(1, layer.Initialize(nullptr, nullptr, &core.clock, settings));
    g_Messages.clear();
    g_SessionChanges = 0;
  }
  void TearDown() override {
    layer.Shutdown();
    coreShutdown(core);
  }

  // The layer's frames until the condition holds (true) or the bound runs out (false).
  bool Pump(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      layer.netUpdate();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // A bare peer hosting a game of this build (or of the version given), as a layer would.
  void HostRaw(TestPeer& host, const std::string& name, const std::string& version, int32_t state = 1,
               uint32_t maxPlayers = 0) {
    SessionReservedData r;
    strCopy(r.version, version.c_str(), kVersionBytes);
    r.sessionState = state;
    r.gameType = 1;
    peer::PeerApplicationDesc d;
    d.sessionName = name;
    d.flags = peer::kSessionMigrateHost;
    d.maxPlayers = maxPlayers;
    d.reserved = packReservedData(r);
    ASSERT_EQ(peer::PeerResult::Ok, host.peer.Host(d, ""));
  }
  std::string Stamp() const { return storedVersion(shellGetBuildStamp()); }

  int JoinLayer(const std::string& name, int timeoutSeconds = 5) {
    SessionInfo info{};
    info.sessionName = name.c_str();
    return layer.netJoinGame(&info, timeoutSeconds);
  }

  int Members() {
    static int count;
    count = 0;
    layer.netEnumPlayers([](const PlayerInfoRecord*) {
      ++count;
      return 1;
    });
    return count;
  }

  CoreServices core;
  DebugCapture capture;
  NetworkLayerClass layer;
  peer::PeerSettings settings;
  peer::PeerGuid application;  // the host's: no window here, so zeros
};

TEST_F(NetworkLayerTest, AJoinTellsWhyItDidNotConnect) {
  // Not found: within its time-out, and the state stays 0.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, JoinLayer("Nowhere", 1));
  EXPECT_EQ(int(NetConnectStatus::NotFound), layer.netGetConnectStatus());
  EXPECT_EQ(kSessionNone, layer.SessionState());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));

  struct Case {
    const char* what;
    std::string version;
    int32_t state;
    uint32_t max;
    int joiners;
    NetConnectStatus status;
  } cases[] = {
      {"another version", "OTHER-1", 1, 0, 0, NetConnectStatus::OtherVersion},
      {"launched", Stamp(), 2, 0, 0, NetConnectStatus::Launched},
      {"full at 4 of 4", Stamp(), 1, 4, 3, NetConnectStatus::Full},
      // The stamp is longer than the reserved data keeps: the nine characters compare.
      {"this build", Stamp(), 1, 4, 2, NetConnectStatus::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPeer host(settings);
    HostRaw(host, "Game", c.version, c.state, c.max);
    std::vector<std::unique_ptr<TestPeer>> others;
    for (int i = 0; i < c.joiners; ++i) {
      others.push_back(std::make_unique<TestPeer>(settings));
      ASSERT_EQ(peer::PeerResult::Ok, peertest::joinByBroadcast(*others.back(), application, "Game"));
    }
    int joined = JoinLayer("Game");
    EXPECT_EQ(int(c.status), layer.netGetConnectStatus());
    EXPECT_EQ(c.status == NetConnectStatus::None ? 1 : 0, joined);
    // Refused before connecting: the host never saw this player.
    size_t expected = 1 + size_t(c.joiners) + (c.status == NetConnectStatus::None ? 1 : 0);
    EXPECT_TRUE(host.WaitFor([&](const std::vector<Got>& g) { return TestPeer::Count(g, peer::PeerMessageId::CreatePlayer) >= expected; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(expected, TestPeer::Count(host.Snapshot(), peer::PeerMessageId::CreatePlayer));
    layer.netLeaveSession();
  }
}

TEST_F(NetworkLayerTest, AnotherVersionIsListedForTheCallerToCompare) {
  TestPeer host(settings);
  HostRaw(host, "Old", "OTHER-1");
  static std::vector<std::string> listed;
  listed.clear();
  ASSERT_EQ(1, layer.netEnumSessions([](const SessionInfo* s) { listed.push_back(std::string(s->sessionName) + "/" + s->version); }));
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ("Old/OTHER-1", listed.front());
  EXPECT_EQ(0, JoinLayer("Old"));
  EXPECT_EQ(int(NetConnectStatus::OtherVersion), layer.netGetConnectStatus());
  // In a game, no enumeration and no call.
  SessionInfo info{};
  info.sessionName = "Mine";
  ASSERT_EQ(1, layer.netHostGame(&info));
  listed.clear();
  EXPECT_EQ(0, layer.netEnumSessions([](const SessionInfo*) { listed.push_back("called"); }));
  EXPECT_TRUE(listed.empty());
}

TEST_F(NetworkLayerTest, TheLobbyIsHostedByTheFirstAndLeftWhenTheFirstHostsAGame) {
  ASSERT_EQ(1, layer.netEnterLobby());
  EXPECT_EQ(kSessionLobby, layer.SessionState());
  EXPECT_EQ(1, layer.netIsHost());
  int32_t lobbyId = layer.netGetLocalPlayerId();
  TestPeer other(settings);
  ASSERT_EQ(peer::PeerResult::Ok, peertest::joinByBroadcast(other, application, kLobbySessionName));
  ASSERT_TRUE(Pump([&] { return Members() == 2; }));
  SessionInfo info{};
  info.sessionName = "Raid";
  ASSERT_EQ(1, layer.netHostGame(&info));
  EXPECT_EQ(kSessionGame, layer.SessionState());
  EXPECT_EQ(1, layer.netGetPlayerCount()) << "the lobby's players are not the game's";
  // The lobby goes on without the layer.
  ASSERT_TRUE(other.WaitFor([&](const std::vector<Got>& g) {
    return std::any_of(g.begin(), g.end(), [&](const Got& x) {
      return x.id == peer::PeerMessageId::DestroyPlayer && x.value == uint32_t(lobbyId);
    });
  }));
}

TEST_F(NetworkLayerTest, WithAReportingTypeNoLobbyFoundHostsNone) {
  layer.netSetReporting(1, "127.0.0.2", nullptr);  // where no host answers
  EXPECT_EQ(0, layer.netEnterLobby());
  EXPECT_EQ(kSessionNone, layer.SessionState());
  EXPECT_EQ(0, layer.netIsHost());
  // Nobody else finds a lobby this layer would have hosted.
  TestPeer looker(settings);
  uint32_t handle = 0;
  ASSERT_EQ(peer::PeerResult::Ok, looker.peer.EnumHosts(application, "", 2, 100, 300, &handle));
  ASSERT_TRUE(looker.WaitForId(peer::PeerMessageId::AsyncOperationComplete));
  EXPECT_EQ(0u, TestPeer::Count(looker.Snapshot(), peer::PeerMessageId::EnumHostsResponse));
}

TEST_F(NetworkLayerTest, TheReservedDataOfAHostedGameIsTheTable) {
  std::vector<uint8_t> extra = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  SessionInfo info{};
  info.sessionName = "Table";
  info.password = "secret";
  info.passwordFlag = 1;
  info.gameType = 1;
  info.maxPlayers = 8;
  info.extraData = extra.data();
  info.extraLength = int32_t(extra.size());
  ASSERT_EQ(1, layer.netHostGame(&info));
  std::vector<uint8_t> expected(32, 0);
  std::memcpy(expected.data(), Stamp().c_str(), Stamp().size());  // 9 characters, then zero
  expected[12] = 1;                                                // password flag
  expected[16] = 1;                                                // game type
  expected[20] = 1;                                                // open
  expected[28] = 12;                                               // extra length
  expected.insert(expected.end(), extra.begin(), extra.end());
  EXPECT_EQ(expected, layer.GameReservedData());
  // This program's version text is the session's, as a found session's row compares it.
  char version[64];
  layer.netGetVersionText(version, sizeof version);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected.data())), version);
  // What an enumerating peer gets: the same bytes, and no password.
  TestPeer looker(settings);
  uint32_t handle = 0;
  ASSERT_EQ(peer::PeerResult::Ok, looker.peer.EnumHosts(application, "", 2, 100, 300, &handle));
  ASSERT_TRUE(looker.WaitForId(peer::PeerMessageId::AsyncOperationComplete));
  bool seen = false;
  for (const Got& g : looker.Snapshot())
    if (g.id == peer::PeerMessageId::EnumHostsResponse && g.name == "Table") {
      seen = true;
      EXPECT_EQ(expected, g.data);
    }
  EXPECT_TRUE(seen);
}

TEST_F(NetworkLayerTest, ALaunchedGameRefusesAJoinerThatConnectsAnyway) {
  SessionInfo info{};
  info.sessionName = "Started";
  info.maxPlayers = 8;
  ASSERT_EQ(1, layer.netHostGame(&info));
  TestPeer early(settings);
  ASSERT_EQ(peer::PeerResult::Ok, peertest::joinByBroadcast(early, application, "Started"));
  ASSERT_TRUE(Pump([&] { return Members() == 2; }));
  layer.netLaunchGame();
  // A joiner that skips the reserved data's launched state is refused by the host itself.
  TestPeer late(settings);
  EXPECT_EQ(peer::PeerResult::HostRejected, peertest::joinByBroadcast(late, application, "Started"));
  for (int i = 0; i < 20; ++i) layer.netUpdate();
  EXPECT_EQ(2, Members());
  EXPECT_EQ(2, layer.netGetPlayerCount());
}

TEST_F(NetworkLayerTest, AResetKeepsExactlyWhatItShould) {
  std::vector<uint8_t> block = {9, 8, 7, 6}, mine = {5, 5};
  layer.netSetPlayerName("Keeper");
  layer.netSetPlayerColor(0xFF112233);
  layer.netSetLocalPlayerData(int(mine.size()), mine.data());
  layer.netSetSessionData(int(block.size()), block.data());
  layer.netSetMessageHandler(0, recordMessage);
  layer.netSetSessionHandler(recordSessionChange);
  layer.netSetReporting(1, "127.0.0.2", nullptr);  // where no host answers
  SessionInfo info{};
  info.sessionName = "Kept";
  ASSERT_EQ(1, layer.netHostGame(&info));
  layer.netSetStartFlag();
  layer.netSetHostReady(1);
  layer.netAddLocalChatLine("a line");
  ASSERT_EQ(1, layer.netGetStartFlag());

  layer.netDisconnect();
  // Gone: the session, its players, the chat, the flags.
  SessionInfo out{};
  EXPECT_EQ(0, layer.netGetSessionInfo(&out));
  EXPECT_EQ(kSessionNone, layer.SessionState());
  EXPECT_EQ(0, layer.netGetLocalPlayerId());
  EXPECT_EQ(0, layer.netGetPlayerCount());
  EXPECT_EQ(0, Members());
  EXPECT_EQ(0, layer.netHasChatMessages());
  EXPECT_EQ(0, layer.netGetStartFlag());
  EXPECT_EQ(0, layer.netIsHostReady());
  // Kept: the player, its data, the session block, the handlers and the search address.
  char name[64];
  layer.netGetPlayerName(name, sizeof name);
  EXPECT_STREQ("Keeper", name);
  std::vector<uint8_t> got(2);
  EXPECT_EQ(1, layer.netGetLocalPlayerData(got.data(), int(got.size())));
  EXPECT_EQ(mine, got);
  std::vector<uint8_t> data(4);
  layer.netGetSessionData(data.data());
  EXPECT_EQ(block, data);
  TestPeer host(settings);
  HostRaw(host, "There", Stamp());
  static int listed;
  listed = 0;
  layer.netEnumSessions([](const SessionInfo*) { ++listed; });
  EXPECT_EQ(0, listed) << "the search still goes to 127.0.0.2 alone";
  ASSERT_EQ(1, JoinLayer("There"));
  uint32_t layerId = uint32_t(layer.netGetLocalPlayerId());
  ASSERT_TRUE(host.WaitFor([&](const std::vector<Got>& g) {
    return std::any_of(g.begin(), g.end(), [&](const Got& x) { return x.id == peer::PeerMessageId::CreatePlayer && x.value == layerId; });
  }));
  std::vector<uint8_t> message = packet(NetMessageType::GameMessage, word(77));
  ASSERT_EQ(peer::PeerResult::Ok, host.peer.SendTo(layerId, message.data(), uint32_t(message.size()), peer::kSendGuaranteed));
  EXPECT_TRUE(Pump([] { return !g_Messages.empty(); }));
  EXPECT_EQ(std::vector<int>{77}, g_Messages);
}

// ---- what a player may send: the host's messages from the host alone, by the proven sender ----

// The block may be longer than what a caller reads of it: the copy stops at the buffer's end,
// and a longer buffer gets the block's bytes only.
TEST_F(NetworkLayerTest, TheLocalPlayerDataIsCopiedNoFurtherThanTheBuffer) {
  std::vector<uint8_t> block(20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(0x40 + i);
  layer.netSetLocalPlayerData(int(block.size()), block.data());
  constexpr size_t kGuard = 32;
  for (int length : {8, 20, 64}) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> room(size_t(length) + kGuard, 0xCD);  // the buffer, then guard bytes
    EXPECT_EQ(1, layer.netGetLocalPlayerData(room.data(), length));
    const size_t copied = std::min(block.size(), size_t(length));
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + long(copied), room.begin()));
    EXPECT_EQ(std::vector<uint8_t>(room.size() - copied, 0xCD), std::vector<uint8_t>(room.begin() + long(copied), room.end()))
        << "bytes past the block or the buffer were written";
  }
  uint8_t one = 0xCD;
  EXPECT_EQ(0, layer.netGetLocalPlayerData(&one, 0));
  EXPECT_EQ(0xCD, one);
}

class NetworkLayerPacketTest : public NetworkLayerTest {
 protected:
  void SetUp() override {
    NetworkLayerTest::SetUp();
    host = std::make_unique<TestPeer>(settings);
    member = std::make_unique<TestPeer>(settings);
    host->peer.SetPeerInfo("Host", nullptr, 0);
    member->peer.SetPeerInfo("Member", nullptr, 0);
    HostRaw(*host, "Game", Stamp());
    ASSERT_EQ(peer::PeerResult::Ok, peertest::joinByBroadcast(*member, application, "Game"));
    layer.netSetMessageHandler(0, recordMessage);
    layer.netSetSessionHandler(recordSessionChange);
    ASSERT_EQ(1, JoinLayer("Game"));
    hostId = peertest::localIdOf(*host);
    memberId = peertest::localIdOf(*member);
    layerId = uint32_t(layer.netGetLocalPlayerId());
    // Both bare players know the layer before anything is sent to it.
    for (TestPeer* p : {host.get(), member.get()})
      ASSERT_TRUE(p->WaitFor([&](const std::vector<Got>& g) {
        return std::any_of(g.begin(), g.end(), [&](const Got& x) { return x.id == peer::PeerMessageId::CreatePlayer && x.value == layerId; });
      }));
    ASSERT_TRUE(Pump([&] { return layer.netGetPlayerCount() == 3; }));
  }
  void TearDown() override {
    layer.netLeaveSession();
    member.reset();
    host.reset();
    NetworkLayerTest::TearDown();
  }
  void Send(TestPeer& from, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(peer::PeerResult::Ok, from.peer.SendTo(layerId, bytes.data(), uint32_t(bytes.size()), peer::kSendGuaranteed));
  }
  // Sends a game message after what came before from the same player: once it is handled, so
  // is everything before it (one ordered channel).
  void Flush(TestPeer& from, int id) {
    Send(from, packet(NetMessageType::GameMessage, word(id)));
    ASSERT_TRUE(Pump([&] { return std::find(g_Messages.begin(), g_Messages.end(), id) != g_Messages.end(); }));
  }
  int32_t State() {
    SessionInfo info{};
    layer.netGetSessionInfo(&info);
    return info.sessionState;
  }
  std::vector<std::string> Chat() {
    static std::vector<std::string> lines;
    lines.clear();
    layer.netReadChatMessages(0, [](const ChatLineRecord* l) {
      lines.push_back(l->text);
      return 1;
    }, 1);
    return lines;
  }

  std::unique_ptr<TestPeer> host, member;
  uint32_t hostId = 0, memberId = 0, layerId = 0;
};

TEST_F(NetworkLayerPacketTest, TheHostsMessagesComeFromTheHostAloneWhateverTheHeaderSays) {
  Chat();
  // The member claims to be the host in the header: still the member's, and refused.
  Send(*member, packet(NetMessageType::SessionState, word(2), int32_t(hostId)));
  Send(*member, packet(NetMessageType::ChatSystem, {'f', 'a', 'k', 'e', 0}, int32_t(hostId)));
  Send(*member, packet(NetMessageType::StartFlag, {1}, int32_t(hostId)));
  Send(*member, packet(NetMessageType::HostReady, {1}, int32_t(hostId)));
  Send(*member, packet(NetMessageType::ChatPlayer, {'h', 'i', 0}, int32_t(hostId)));
  Flush(*member, 1);
  EXPECT_EQ(1, State());
  EXPECT_EQ(0, layer.netGetStartFlag());
  EXPECT_EQ(0, layer.netIsHostReady());
  EXPECT_EQ(std::vector<std::string>{"Member: hi"}, Chat()) << "a player's line under its real name";
  // The same from the host is taken.
  Send(*host, packet(NetMessageType::SessionState, word(2)));
  Send(*host, packet(NetMessageType::ChatSystem, {'s', 'y', 's', 0}));
  Send(*host, packet(NetMessageType::StartFlag, {1}));
  Send(*host, packet(NetMessageType::HostReady, {1}));
  Flush(*host, 2);
  EXPECT_EQ(2, State());
  EXPECT_EQ(1, layer.netGetStartFlag());
  EXPECT_EQ(1, layer.netIsHostReady());
  EXPECT_EQ(std::vector<std::string>{"sys"}, Chat());
}

// The record and the data block go to the others as one piece of peer data of at most 8192
// bytes: the longest block that fits is published whole, a longer one is refused and the stored
// one kept, and an update copies no more than its caller's buffer holds.
TEST_F(NetworkLayerPacketTest, ThePlayerDataBlockIsBoundedByWhatAPlayerCanPublish) {
  auto heldAtHost = [&](const std::string& name) {
    std::vector<uint8_t> data;
    EXPECT_TRUE(host->WaitFor([&](const std::vector<Got>& g) {
      for (const Got& x : g)
        if (x.id == peer::PeerMessageId::PeerInfo && x.value == layerId && x.name == name) data = x.data;
      return !data.empty();
    })) << name << " never reached the host";
    return data.size() < size_t(kPlayerRecordBytes) ? std::vector<uint8_t>()
                                                     : std::vector<uint8_t>(data.begin() + kPlayerRecordBytes, data.end());
  };
  std::vector<uint8_t> longest(8104);
  for (size_t i = 0; i < longest.size(); ++i) longest[i] = uint8_t(i * 7);
  layer.netSetLocalPlayerData(int(longest.size()), longest.data());
  layer.netSetPlayerName("Aino");
  EXPECT_EQ(longest, heldAtHost("Aino"));

  const std::vector<uint8_t> tooLong(8105, 0x55);
  layer.netSetLocalPlayerData(int(tooLong.size()), tooLong.data());
  std::vector<uint8_t> room(8192, 0);
  ASSERT_EQ(1, layer.netGetLocalPlayerData(room.data(), int(room.size())));
  EXPECT_TRUE(std::equal(longest.begin(), longest.end(), room.begin())) << "the stored block is kept";
  layer.netSetPlayerName("Aino Aalto");
  EXPECT_EQ(longest, heldAtHost("Aino Aalto")) << "still published whole";

  // Eight bytes from a buffer of eight: the rest of the block stays as it was.
  auto* eight = new uint8_t[8];
  std::fill(eight, eight + 8, uint8_t(0xEE));
  layer.netUpdateLocalPlayerData(eight, 8);
  delete[] eight;
  layer.netUpdateLocalPlayerData(nullptr, 8);
  layer.netUpdateLocalPlayerData(room.data(), 0);
  std::vector<uint8_t> expected = longest;
  std::fill(expected.begin(), expected.begin() + 8, uint8_t(0xEE));
  ASSERT_EQ(1, layer.netGetLocalPlayerData(room.data(), int(room.size())));
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), room.begin()));
}

TEST_F(NetworkLayerPacketTest, AShortGameMessageReadsZerosPastWhatCame) {
  static std::vector<std::pair<int, std::vector<uint8_t>>> seen;
  seen.clear();
  layer.netSetMessageHandler(0, [](int id, const void* data) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    seen.push_back({id, std::vector<uint8_t>(p, p + 8)});
  });
  std::vector<uint8_t> full = word(41);
  full.insert(full.end(), {1, 2, 3, 4, 5, 6, 7, 8});
  Send(*member, packet(NetMessageType::GameMessage, full));
  Send(*host, packet(NetMessageType::GameMessage, word(42)));
  // Both wait in the queue, so that one pump hands on both.
  auto deadline = std::chrono::steady_clock::now() + kWait;
  while (layer.Transport()->main.Count() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  layer.netUpdate();
  ASSERT_EQ(2u, seen.size());
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}), seen[0].second);
  EXPECT_EQ(42, seen[1].first);
  EXPECT_EQ(std::vector<uint8_t>(8, 0), seen[1].second) << "not the member's bytes of before";
  layer.netSetMessageHandler(0, recordMessage);
}

TEST_F(NetworkLayerPacketTest, APacketCarryingANoticesIdIsAnOrdinaryPacket) {
  int before = layer.DroppedPackets();
  // "Destroy player" for the member, and "host migrate" to the member, written into packets.
  Send(*host, packet(NetMessageType(0), {}, int32_t(memberId), uint32_t(peer::PeerMessageId::DestroyPlayer)));
  Send(*host, packet(NetMessageType(0), {1}, int32_t(memberId), uint32_t(peer::PeerMessageId::HostMigrate)));
  Flush(*host, 3);
  EXPECT_EQ(3, layer.netGetPlayerCount());
  EXPECT_EQ(0, layer.netIsHost());
  // And the host is still the host: its messages are taken.
  Send(*host, packet(NetMessageType::SessionState, word(2)));
  Flush(*host, 4);
  EXPECT_EQ(2, State());
  EXPECT_EQ(before + 2, layer.DroppedPackets());
}

TEST_F(NetworkLayerPacketTest, ShortBodiesUnknownTypesAndRunawayRunsAreDropped) {
  int before = layer.DroppedPackets();
  NetDropCounts drops = layer.Transport()->drops;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a session state of 2 bytes", packet(NetMessageType::SessionState, {2, 0})},
      {"a game message of 3 bytes", packet(NetMessageType::GameMessage, {1, 2, 3})},
      {"a start flag without its byte", packet(NetMessageType::StartFlag, {})},
      {"type 0", packet(NetMessageType(0), {1, 2, 3, 4})},
      {"type 99", packet(NetMessageType(99), {1, 2, 3, 4})},
      {"an object removal of 3 bytes", packet(NetMessageType::ObjectRemove, {5, 0, 0})},
      {"an object state without its length", packet(NetMessageType::ObjectState, word(5))},
      {"a final run byte without its count", [] {
         std::vector<uint8_t> p = packet(NetMessageType::GameMessage, word(9));
         p.push_back(0);  // the coded length still matches
         putHeader(p.data(), {0, kReceivedPacket, int32_t(NetMessageType::GameMessage), 0, int32_t(p.size() - kHeaderBytes)});
         return p;
       }()},
      {"runs that expand past the slot", [] {
         std::vector<uint8_t> p(kHeaderBytes);
         while (p.size() < size_t(kHeaderBytes + kSlotDataBytes)) p.insert(p.end(), {0x00, 0x7F});
         putHeader(p.data(), {0, kReceivedPacket, int32_t(NetMessageType::GameMessage), 0, int32_t(p.size() - kHeaderBytes)});
         return p;
       }()},
  };
  for (const Case& c : cases) Send(*host, c.bytes);
  Flush(*host, 5);
  EXPECT_EQ(before + int(std::size(cases)), layer.DroppedPackets());
  EXPECT_EQ(std::vector<int>{5}, g_Messages) << "no game message but the marker";
  EXPECT_EQ(1, State());
  // A coded length that is not what came never reaches a queue.
  std::vector<uint8_t> lying = packet(NetMessageType::GameMessage, word(6));
  putHeader(lying.data(), {0, kReceivedPacket, int32_t(NetMessageType::GameMessage), 0, 100});
  Send(*host, lying);
  Flush(*host, 7);
  EXPECT_EQ(drops.shortPackets + 1, layer.Transport()->drops.shortPackets);
  EXPECT_EQ((std::vector<int>{5, 7}), g_Messages);
}

TEST_F(NetworkLayerPacketTest, SessionDataOfAnotherLengthThanTheModeSetIsRefused) {
  std::vector<uint8_t> block(8, 0);
  // The host sends its block at the join, before the joiner's mode has set one: it is kept, and
  // the mode's block of its length takes it.
  Send(*host, packet(NetMessageType::SessionData, std::vector<uint8_t>(8, 1)));
  Flush(*host, 10);
  layer.netSetSessionData(int(block.size()), block.data());
  std::vector<uint8_t> got(8);
  layer.netGetSessionData(got.data());
  EXPECT_EQ(std::vector<uint8_t>(8, 1), got);
  layer.netUpdate();
  EXPECT_EQ(1, g_SessionChanges);
  // Only once: a later block set by the mode stays its own.
  layer.netSetSessionData(int(block.size()), block.data());
  Send(*host, packet(NetMessageType::SessionData, std::vector<uint8_t>(12, 2)));
  Send(*member, packet(NetMessageType::SessionData, std::vector<uint8_t>(8, 3)));
  Flush(*host, 11);
  Flush(*member, 12);
  layer.netGetSessionData(got.data());
  EXPECT_EQ(block, got);
  layer.netUpdate();
  EXPECT_EQ(1, g_SessionChanges);
  EXPECT_TRUE(capture.Contains("...Netlink: session data of 12 bytes refused: the block is 8 bytes."));
  Send(*host, packet(NetMessageType::SessionData, std::vector<uint8_t>(8, 4)));
  Flush(*host, 13);
  layer.netUpdate();
  layer.netGetSessionData(got.data());
  EXPECT_EQ(std::vector<uint8_t>(8, 4), got);
  EXPECT_EQ(2, g_SessionChanges);
}

TEST_F(NetworkLayerPacketTest, AnEarlyBlockOfAnotherLengthIsNotTaken) {
  Send(*host, packet(NetMessageType::SessionData, std::vector<uint8_t>(12, 1)));
  Flush(*host, 10);
  std::vector<uint8_t> block(8, 5), got(8);
  layer.netSetSessionData(int(block.size()), block.data());
  layer.netGetSessionData(got.data());
  EXPECT_EQ(block, got);
  layer.netUpdate();
  EXPECT_EQ(0, g_SessionChanges);
}

TEST_F(NetworkLayerPacketTest, APlayerWhoIsNotTheHostSendsNoSessionData) {
  std::vector<uint8_t> block(8, 6);
  layer.netSetSessionData(int(block.size()), block.data());
  layer.netSendSessionData(block.data());
  layer.netBroadcastMessage(42, 0, nullptr);
  layer.netUpdate();
  // The marker came after anything sent before it on the same channel.
  ASSERT_TRUE(host->WaitFor([&](const std::vector<Got>& g) {
    return std::any_of(g.begin(), g.end(), [](const Got& x) {
      return x.id == peer::PeerMessageId::Receive && x.data.size() >= size_t(kHeaderBytes) &&
             getHeader(x.data.data()).type == int32_t(NetMessageType::GameMessage);
    });
  }));
  for (const Got& g : host->Snapshot())
    if (g.id == peer::PeerMessageId::Receive && g.data.size() >= size_t(kHeaderBytes)) {
      EXPECT_NE(int32_t(NetMessageType::SessionData), getHeader(g.data.data()).type);
    }
}

// ---- the queues ----

TEST_F(NetworkLayerTest, TwoHundredFiftySevenPostsGoOutInOrderWithOneEarlyFlush) {
  SessionInfo info{};
  info.sessionName = "Burst";
  ASSERT_EQ(1, layer.netHostGame(&info));
  TestPeer joiner(settings);
  ASSERT_EQ(peer::PeerResult::Ok, peertest::joinByBroadcast(joiner, application, "Burst"));
  ASSERT_TRUE(Pump([&] { return layer.netGetPlayerCount() == 2; }));
  layer.netUpdate();
  int flushes = layer.Transport()->earlyFlushes;
  for (int i = 0; i < 257; ++i) layer.netBroadcastMessage(i, 4, word(i).data());
  EXPECT_EQ(flushes + 1, layer.Transport()->earlyFlushes);
  layer.netUpdate();
  std::vector<int> order;
  ASSERT_TRUE(joiner.WaitFor([&](const std::vector<Got>& g) {
    order.clear();
    for (const Got& x : g)
      if (x.id == peer::PeerMessageId::Receive && getHeader(x.data.data()).type == int32_t(NetMessageType::GameMessage)) {
        uint8_t plain[16];
        long n = netDecodeRuns(plain, sizeof plain, x.data.data() + kHeaderBytes, x.data.size() - kHeaderBytes);
        if (n >= 4) order.push_back(plain[0] | plain[1] << 8);
      }
    return order.size() >= 257;
  }));
  std::vector<int> expected(257);
  for (int i = 0; i < 257; ++i) expected[size_t(i)] = i;
  EXPECT_EQ(expected, order);
}

TEST_F(NetworkLayerTest, TheSpareQueueTakesThe257thIncomingEntry) {
  layer.netSetMessageHandler(0, recordMessage);
  NetPeerClass* t = layer.Transport();
  // What the transport's thread would deliver, 257 packets before a pump.
  for (int i = 0; i < 257; ++i) {
    std::vector<uint8_t> p = packet(NetMessageType::GameMessage, word(i));
    peer::PeerReceive r{12345, p.data(), uint32_t(p.size())};
    NetPeerClass::MessageCallback(peer::PeerMessageId::Receive, &r);
  }
  EXPECT_EQ(256, t->main.Count());
  EXPECT_EQ(1, t->spare.Count());
  layer.PumpMessages();
  ASSERT_EQ(257u, g_Messages.size());
  for (int i = 0; i < 257; ++i) EXPECT_EQ(i, g_Messages[size_t(i)]);
}

// ---- game-status reporting ----

// A listing client on 127.0.0.1: one query, its answer within a bounded wait (empty: none).
std::string Query(int port, const std::string& text, int waitMs = 3000) {
  int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(s, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  pollfd p{s, POLLIN, 0};
  std::string answer;
  if (::poll(&p, 1, waitMs) == 1) {
    char buffer[2048];
    ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
    if (n > 0) answer.assign(buffer, size_t(n));
  }
  ::close(s);
  return answer;
}

const ReportingRecord kPlainRecord{"talvora", "not-a-real-key", nullptr, nullptr, nullptr, nullptr};

TEST_F(NetworkLayerTest, AHostingLayerAnswersListingQueriesAndItsStatusFollowsTheSession) {
  const int base = peertest::freeUdpPort();
  layer.SetReportBasePort(base);
  layer.netSetPlayerName("Eino");
  layer.netSetReporting(2, nullptr, &kPlainRecord);
  GameStatusReporterClass& reporter = layer.Reporter();
  EXPECT_STREQ("initializing", reporter.GetStatusText());
  EXPECT_EQ(0, reporter.Port()) << "nothing answers before the layer hosts";
  SessionInfo info{};
  info.sessionName = "Alpha";
  ASSERT_EQ(1, layer.netHostGame(&info));
  EXPECT_EQ(ReportStatus::OpenPlaying, reporter.Status());
  EXPECT_EQ(0, reporter.StateChanges()) << "the notice comes only once reporting is on";
  layer.netUpdate();  // a host's update switches reporting on
  const int port = reporter.Port();
  ASSERT_GE(port, base);
  ASSERT_LT(port, base + 16);
  // The reporting thread answers on its own: no update of the layer meanwhile.
  EXPECT_EQ("\\gamename\\talvora\\gamever\\" + std::string(shellGetBuildStamp()) + "\\location\\1\\final\\",
            Query(port, "\\basic\\"));
  EXPECT_EQ("\\player_0\\Eino\\frags_0\\0\\deaths_0\\0\\skill_0\\0\\ping_0\\0\\team_0\\-1\\final\\", Query(port, "\\players\\"));
  EXPECT_EQ("\\final\\", Query(port, "\\info\\rules\\")) << "only a record's handlers answer these";
  // A second player, as the list shows it at the next update.
  TestPeer other(settings);
  ASSERT_EQ(peer::PeerResult::Ok, peertest::joinByBroadcast(other, application, "Alpha"));
  ASSERT_TRUE(Pump([&] { return Members() == 2; }));
  EXPECT_NE(std::string::npos, Query(port, "\\players\\").find("\\player_1\\"));

  layer.netLaunchGame();
  EXPECT_STREQ("closedplaying", reporter.GetStatusText());
  EXPECT_EQ(1, reporter.StateChanges());
  layer.netLaunchGame();
  EXPECT_EQ(1, reporter.StateChanges()) << "the same status twice is one notice";

  // Off: the reporter has stopped its thread before the call returns, and nothing answers.
  layer.netAddLocalChatLine("kept until the type changes");
  layer.netSetReporting(0, nullptr, nullptr);
  EXPECT_EQ(ReportStatus::Exiting, reporter.Status());
  EXPECT_FALSE(reporter.ThreadRunning());
  EXPECT_EQ(0, layer.netHasChatMessages()) << "a new type clears the chat ring";
  EXPECT_EQ("", Query(port, "\\basic\\", 300));
  const std::string said = "queries are answered on port " + std::to_string(port) + ".";
  EXPECT_TRUE(std::any_of(capture.lines.begin(), capture.lines.end(), [&](const std::string& l) {
    return l.size() >= said.size() && l.compare(l.size() - said.size(), said.size(), said) == 0;
  })) << "the log names the port";
}

TEST_F(NetworkLayerTest, TheSameReportingTypeAgainChangesNothingAndARecordsHandlersAnswer) {
  layer.SetReportBasePort(peertest::freeUdpPort());
  static const ReportingRecord record{"talvora", "", [](char* b, int n, void*) { std::snprintf(b, size_t(n), "\\mine\\1"); },
                                      nullptr, [](char* b, int n, void*) { std::snprintf(b, size_t(n), "\\rule\\2"); }, nullptr};
  layer.netSetReporting(2, nullptr, &record);
  SessionInfo info{};
  info.sessionName = "Bravo";
  ASSERT_EQ(1, layer.netHostGame(&info));
  layer.netAddLocalChatLine("stays");
  layer.netSetReporting(2, nullptr, &kPlainRecord);
  EXPECT_EQ(1, layer.netHasChatMessages());
  layer.netUpdate();
  ASSERT_GT(layer.Reporter().Port(), 0);
  EXPECT_EQ("\\mine\\1\\rule\\2\\final\\", Query(layer.Reporter().Port(), "\\basic\\rules\\")) << "still the first record's";
  // Type 2 without a record reports nothing.
  layer.netSetReporting(0, nullptr, nullptr);
  layer.netSetReporting(2, nullptr, nullptr);
  layer.netUpdate();
  EXPECT_EQ(0, layer.Reporter().Port());
}

TEST(GameStatusReporterAnswers, PlayersAreNumberedInListOrderWholeAndWithoutKeysOfTheirOwn) {
  GameStatusReporterClass reporter;
  reporter.SetPlayers({{"Eino", 1}, {"a\\b\\c", 2}, {"Aino", -1}});
  char buffer[1024] = {};
  reporter.AnswerPlayers(buffer, sizeof buffer);
  const std::string all = buffer;
  for (int i = 0; i < 3; ++i) EXPECT_NE(std::string::npos, all.find("\\player_" + std::to_string(i) + "\\")) << all;
  EXPECT_NE(std::string::npos, all.find("\\player_1\\a/b/c\\frags_1\\0\\")) << all;
  EXPECT_NE(std::string::npos, all.find("\\team_1\\2\\player_2\\Aino\\")) << all;
  EXPECT_EQ(3 * 12, std::count(all.begin(), all.end(), '\\')) << "six keys and their values a player";
  // A buffer with room for one entry gets that one whole, and never more than its length.
  for (int length : {1, 40, 90, 150}) {
    std::vector<char> small(size_t(length) + 8, '#');
    small[0] = 0;
    reporter.AnswerPlayers(small.data(), length);
    const std::string got(small.data());
    EXPECT_LT(got.size(), size_t(length)) << length;
    EXPECT_EQ('#', small[size_t(length)]) << "nothing written past the length " << length;
    if (length < 150) {
      EXPECT_EQ(std::string::npos, got.find("player_1")) << length;
    }
  }
}

// Queries pour in from another thread while the layer hosts, launches and switches reporting off
// and on: every switch returns (the reporting thread never waits on the layer's lock while the
// layer waits for it to end).
TEST_F(NetworkLayerTest, QueriesWhileHostingAndLaunchingInALoopNeverDeadlock) {
  const int base = peertest::freeUdpPort();
  layer.SetReportBasePort(base);
  std::atomic<bool> done{false};
  std::thread client([&] {
    while (!done) {
      for (int port = base; port < base + 16 && !done; ++port) Query(port, "\\status\\", 1);
    }
  });
  for (int round = 0; round < 12; ++round) {
    layer.netSetReporting(2, nullptr, &kPlainRecord);
    SessionInfo info{};
    std::string name = "Round" + std::to_string(round);
    info.sessionName = name.c_str();
    ASSERT_EQ(1, layer.netHostGame(&info)) << round;
    for (int i = 0; i < 3; ++i) layer.netUpdate();
    layer.netLaunchGame();
    layer.netSetReporting(0, nullptr, nullptr);
    EXPECT_FALSE(layer.Reporter().ThreadRunning()) << round;
    layer.netLeaveSession();
  }
  done = true;
  client.join();
}

}  // namespace
