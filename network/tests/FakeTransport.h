// A recording stand-in for the peer transport: it answers what a test tells it to, completes
// only what a test lets it complete, and keeps every call and every packet sent.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "NetTransport.h"

namespace nettest {

struct FakeBehaviour {
  bool answerEnumerations = false;  // one answer, at once, naming `session`
  bool enumerationsEnd = true;      // an AsyncOperationComplete after a cancel
  bool connectsComplete = true;     // a ConnectComplete (Ok) at once
  std::string session = "Fake";
  std::vector<uint8_t> reserved;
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
      peer::PeerEnumHostsResponse answer{*handle, "127.0.0.1:9", "127.0.0.1", &d, 1};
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
      localId = 2;
      hostId = 1;
      peer::PeerConnectComplete done{*handle, peer::PeerResult::Ok};
      m_Callback(peer::PeerMessageId::ConnectComplete, &done);
    }
    return peer::PeerResult::Ok;
  }
  int32_t SendTo(uint32_t target, const void* data, uint32_t size, uint32_t flags) override {
    auto* p = static_cast<const uint8_t*>(data);
    sent.push_back({target, std::vector<uint8_t>(p, p + size), flags});
    return peer::PeerResult::Ok;
  }
  int32_t SetPeerInfo(const std::string&, const void*, uint32_t) override { return peer::PeerResult::Ok; }
  int32_t GetPeerInfo(uint32_t playerId, peer::PeerPlayerInfo* out) override {
    out->name = "P" + std::to_string(playerId);
    out->data.clear();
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

inline FakeTransport* FakeTransport::last = nullptr;
inline FakeBehaviour FakeTransport::behaviour;

}  // namespace nettest
