// A recording stand-in for the peer transport: it answers what a test tells it to, completes
// only what a test lets it complete, and keeps every call and every packet sent.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NetPacket.h"
#include "NetRunCoder.h"
#include "NetTransport.h"
#include "NetworkLayer.h"
#include "Shell.h"
#include "Text.h"

namespace nettest {

struct FakeBehaviour {
  bool answerEnumerations = false;  // one answer, at once, naming `session`
  bool enumerationsEnd = true;      // an AsyncOperationComplete after a cancel
  bool connectsComplete = true;     // a ConnectComplete (Ok) at once
  std::string session = "Fake";
  uint32_t colour = 0xFF336699;  // of the other players' records
  std::vector<uint8_t> reserved;
  // The player data block of another player's record, by player id (none when absent).
  std::map<uint32_t, std::vector<uint8_t>> playerData;
};

struct FakeSent {
  uint32_t target;
  std::vector<uint8_t> bytes;
  uint32_t flags;
};

class FakeTransport final : public netlink::NetTransport {
 public:
  // The one a test's layer made last; the layer owns it.
  static FakeTransport* last;
  static FakeBehaviour behaviour;
  static std::unique_ptr<netlink::NetTransport> Make() {
    auto fake = std::make_unique<FakeTransport>();
    last = fake.get();
    return fake;
  }

  std::vector<std::string> calls;
  std::vector<FakeSent> sent;
  std::vector<uint32_t> cancels;  // the flags of each cancel
  uint32_t localId = 0, hostId = 0;

  int32_t Initialize(peer::PeerCallback callback, const peer::PeerSettings&) override {
    m_Callback = callback;
    calls.push_back("Initialize");
    return peer::PeerResult::Ok;
  }
  int32_t GetCaps(peer::PeerCaps* out) override {
    *out = {2, 50, 50, 200};
    return peer::PeerResult::Ok;
  }
  int32_t Host(const peer::PeerApplicationDesc&, const std::string&) override {
    calls.push_back("Host");
    localId = hostId = 1;
    peer::PeerPlayerNotice n{1};
    m_Callback(peer::PeerMessageId::CreatePlayer, &n);
    return peer::PeerResult::Ok;
  }
  int32_t EnumHosts(const peer::PeerGuid&, const std::string&, uint32_t, uint32_t, uint32_t, uint32_t* handle) override {
    calls.push_back("EnumHosts");
    *handle = ++m_Handles;
    if (behaviour.answerEnumerations) {
      peer::PeerApplicationDesc d;
      d.sessionName = behaviour.session;
      d.reserved = behaviour.reserved;
      peer::PeerEnumHostsResponse answer{*handle, "127.0.0.1:9", "127.0.0.1", &d, 1, "127.0.0.1"};
      m_Callback(peer::PeerMessageId::EnumHostsResponse, &answer);
    }
    return peer::PeerResult::Ok;
  }
  int32_t CancelAsyncOperation(uint32_t handle, uint32_t flags) override {
    calls.push_back("Cancel");
    cancels.push_back(flags);
    if (behaviour.enumerationsEnd && flags == peer::kCancelEnumerations) {
      peer::PeerAsyncOperationComplete done{m_Handles, peer::PeerResult::Cancelled};
      m_Callback(peer::PeerMessageId::AsyncOperationComplete, &done);
    }
    (void)handle;
    return peer::PeerResult::Ok;
  }
  int32_t Connect(const peer::PeerApplicationDesc&, const std::string&, const std::string&, uint32_t,
                  uint32_t* handle) override {
    calls.push_back("Connect");
    *handle = ++m_Handles;
    if (behaviour.connectsComplete) {
      // As the transport does: this player's and the host's notices before the completion.
      localId = 2;
      hostId = 1;
      for (uint32_t id : {2u, 1u}) {
        peer::PeerPlayerNotice n{id};
        m_Callback(peer::PeerMessageId::CreatePlayer, &n);
      }
      peer::PeerConnectComplete done{*handle, peer::PeerResult::Ok};
      m_Callback(peer::PeerMessageId::ConnectComplete, &done);
    }
    return peer::PeerResult::Ok;
  }
  int32_t SendTo(uint32_t target, const void* data, uint32_t size, uint32_t flags) override {
    auto* p = static_cast<const uint8_t*>(data);
    sent.push_back({target, std::vector<uint8_t>(p, p + size), flags});
    if (onSend) onSend(sent.back());
    return peer::PeerResult::Ok;
  }
  // Stands for the other end: may answer at once with Deliver.
  std::function<void(const FakeSent&)> onSend;
  int32_t SetPeerInfo(const std::string&, const void*, uint32_t) override { return peer::PeerResult::Ok; }
  int32_t GetPeerInfo(uint32_t playerId, peer::PeerPlayerInfo* out) override {
    out->name = "P" + std::to_string(playerId);
    PlayerInfoRecord record{};
    std::snprintf(record.name, sizeof record.name, "P%u", playerId);
    record.colour = behaviour.colour;
    record.side = -1;
    auto data = behaviour.playerData.find(playerId);
    out->data = netlink::packPlayerRecord(record, data != behaviour.playerData.end() ? data->second : std::vector<uint8_t>{});
    out->playerFlags = (playerId == localId ? peer::kPlayerLocal : 0) | (playerId == hostId ? peer::kPlayerHost : 0);
    return peer::PeerResult::Ok;
  }
  int32_t SetApplicationDesc(const peer::PeerApplicationDesc&) override { return peer::PeerResult::Ok; }
  int32_t GetLocalAddress(std::string* out) override {
    *out = "127.0.0.1:9";
    return peer::PeerResult::Ok;
  }
  int32_t Close() override {
    calls.push_back("Close");
    return peer::PeerResult::Ok;
  }

  // What the transport would hand the layer: a notice, or a packet a player sent.
  void Notify(peer::PeerMessageId id, const void* message) { m_Callback(id, message); }
  void Deliver(uint32_t sender, const std::vector<uint8_t>& bytes) {
    peer::PeerReceive r{sender, bytes.data(), uint32_t(bytes.size())};
    m_Callback(peer::PeerMessageId::Receive, &r);
  }

 private:
  peer::PeerCallback m_Callback;
  uint32_t m_Handles = 0;
};

inline std::vector<uint8_t> words(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> out;
  for (int32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  return out;
}
inline int32_t wordAt(const std::vector<uint8_t>& d, size_t at) { return netlink::getWord(d.data() + at); }

// A layer about to be initialised on a fresh fake, whose sessions are of this build, with
// short waits.
inline void useFake(netlink::NetworkLayerClass& layer) {
  using namespace netlink;
  FakeTransport::behaviour = {};
  SessionReservedData r;
  strCopy(r.version, storedVersion(shellGetBuildStamp()).c_str(), kVersionBytes);
  r.sessionState = 1;
  FakeTransport::behaviour.reserved = packReservedData(r);
  layer.SetTransportFactory(&FakeTransport::Make);
  NetWaits waits;
  waits.lobbySearchMs = waits.reportingLobbySearchMs = 100;
  waits.connectTimeoutMs = 150;
  waits.completionMarginMs = 100;
  waits.fileRetryMs = waits.fileRoundMs = 5;
  layer.SetWaits(waits);
}

// A packet as a player's layer sends it: the header, then the data coded.
inline std::vector<uint8_t> packet(netlink::NetMessageType type, const std::vector<uint8_t>& plain,
                                   int32_t claimedSender = 0, uint32_t messageId = netlink::kReceivedPacket) {
  using namespace netlink;
  std::vector<uint8_t> out(kHeaderBytes + codedBound(plain.size()) + 1);
  long coded = netEncodeRuns(out.data() + kHeaderBytes, out.size() - kHeaderBytes, plain.data(), plain.size());
  out.resize(size_t(kHeaderBytes + coded));
  putHeader(out.data(), {claimedSender, messageId, int32_t(type), kFlagsGuaranteedHighNoLoopback, int32_t(coded)});
  return out;
}

// What the layer sent: its type and its plain data.
struct SentPacket {
  uint32_t target;
  netlink::NetMessageType type;
  std::vector<uint8_t> data;
  uint32_t flags;
};
inline SentPacket decode(const FakeSent& s) {
  using namespace netlink;
  NetPacketHeader h = getHeader(s.bytes.data());
  std::vector<uint8_t> plain(kSlotDataBytes);
  long n = netDecodeRuns(plain.data(), plain.size(), s.bytes.data() + kHeaderBytes, size_t(h.dataLength));
  plain.resize(n < 0 ? 0 : size_t(n));
  return {s.target, NetMessageType(h.type), plain, s.flags};
}

inline FakeTransport* FakeTransport::last = nullptr;
inline FakeBehaviour FakeTransport::behaviour;

}  // namespace nettest
