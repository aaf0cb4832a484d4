// Bytes as what peers send the network layer: a run of packets and notices, each led by two
// bytes (what it is and who sends it) and a 16-bit length, delivered through the transport's
// callback into a layer that hosts a game on 127.0.0.1, then pumped. The same bytes also go
// through the transport's own readers (link packets, discovery datagrams) and the layer's
// record readers. Every one must be taken or dropped, never read past its end. The layer is in
// flight, so object creations, states, blocks, messages and file requests reach their handlers.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "FakeObjects.h"
#include "NetPacket.h"
#include "NetSession.h"
#include "NetworkLayer.h"
#include "PeerWire.h"
#include "core/CoreServices.h"

namespace {

void onMessage(int, const void*) {}
void onSession() {}

struct FuzzSetup {
  CoreServices core;
  nettest::FakeWorld world;
  netlink::NetworkLayerClass layer;
  int32_t hostId = 0;

  FuzzSetup() {
    coreInit(core);
    peer::PeerSettings settings;
    settings.bindAddress = "127.0.0.1";
    settings.broadcastAddress = "127.255.255.255";
    // A port of its own: fuzzing runs beside the tests.
    settings.discoveryPort = uint16_t(40000 + (getpid() % 20000));
    layer.Initialize(&world, nullptr, &core.clock, settings);
    SessionInfo info{};
    info.sessionName = "Fuzz";
    layer.netHostGame(&info);
    hostId = layer.netGetLocalPlayerId();
    std::vector<uint8_t> block(16, 0);
    layer.netSetSessionData(int(block.size()), block.data());
    layer.netSetMessageHandler(0, onMessage);
    layer.netSetSessionHandler(onSession);
    // In flight, with an aircraft of its own: the object messages have records to reach.
    layer.netBeginFlight();
    layer.netEnableObjectSync();
    std::vector<uint8_t> record(sizeof(AircraftCreationRecord), 0);
    int own = world.Add();
    layer.netCreateRemoteObject(nettest::kAircraftClass, 0, own, int(record.size()), record.data());
    layer.netSetPlayerObject(own);
  }
  ~FuzzSetup() {
    layer.Shutdown();
    coreShutdown(core);
  }
};

FuzzSetup& setup() {
  static FuzzSetup instance;
  return instance;
}

void readers(const uint8_t* data, size_t size) {
  peer::wire::Kind kind;
  if (peer::wire::checkPacket(data, size, &kind) == peer::wire::PacketCheck::Ok) {
    const uint8_t* body = data + peer::wire::kPacketHeaderBytes;
    size_t n = size - peer::wire::kPacketHeaderBytes;
    peer::wire::Welcome w;
    peer::wire::Join j;
    peer::wire::Hello h;
    peer::wire::HelloAck a;
    peer::wire::Challenge c;
    peer::wire::Info i;
    peer::wire::DescUpdate d;
    peer::wire::PlayerEntry e;
    int32_t r;
    uint32_t id;
    peer::wire::decode(body, n, &w);
    peer::wire::decode(body, n, &j);
    peer::wire::decode(body, n, &h);
    peer::wire::decode(body, n, &a);
    peer::wire::decode(body, n, &c);
    peer::wire::decode(body, n, &i);
    peer::wire::decode(body, n, &d);
    peer::wire::decodeExpect(body, n, &e);
    peer::wire::decodeRefuse(body, n, &r);
    peer::wire::decodeDrop(body, n, &id);
  }
  peer::wire::Query q;
  peer::wire::Answer an;
  peer::wire::readDatagram(data, size, &q, &an);
  PlayerInfoRecord record;
  std::vector<uint8_t> block;
  netlink::parsePlayerRecord(data, size, &record, &block);
  netlink::SessionReservedData reserved;
  netlink::parseReservedData(std::vector<uint8_t>(data, data + size), &reserved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetup& s = setup();
  readers(data, size);
  size_t at = 0;
  while (at + 4 <= size) {
    uint8_t what = data[at], who = data[at + 1];
    size_t length = size_t(data[at + 2]) | size_t(data[at + 3]) << 8;
    at += 4;
    if (length > size - at) length = size - at;
    // The copy ends where the packet does, so the sanitizers see a read past it.
    std::vector<uint8_t> bytes(data + at, data + at + length);
    at += length;
    // Mostly from the host (self) or one other player; a few notices of the transport.
    uint32_t sender = who < 128 ? uint32_t(s.hostId) : uint32_t(who);
    switch (what % 8) {
      case 6: {
        peer::PeerPlayerNotice n{sender};
        netlink::NetPeerClass::MessageCallback(peer::PeerMessageId::CreatePlayer, &n);
        break;
      }
      case 7: {
        if (sender == uint32_t(s.hostId)) break;  // the layer's own player stays
        peer::PeerDestroyPlayer n{sender, peer::PeerResult::Ok};
        netlink::NetPeerClass::MessageCallback(peer::PeerMessageId::DestroyPlayer, &n);
        break;
      }
      default: {
        peer::PeerReceive r{sender, bytes.data(), uint32_t(bytes.size())};
        netlink::NetPeerClass::MessageCallback(peer::PeerMessageId::Receive, &r);
      }
    }
  }
  s.layer.netUpdateClock();
  s.layer.netUpdate();
  return 0;
}
