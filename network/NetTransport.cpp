/*
 * Implements the NetTransport interface by passing each call to a peer object it owns, and
 * supplies the factory for it. NetPeerClass holds makePeerTransport as its default factory, calls
 * it in Open and from then on sees only the interface, so another transport can take its place.
 * Results come back unchanged, which lets callers compare them with the peer's own codes.
 */
#include "NetTransport.h"

namespace netlink {

namespace {
class PeerTransport final : public NetTransport {
 public:
  int32_t Initialize(peer::PeerCallback callback, const peer::PeerSettings& settings) override {
    return m_Peer.Initialize(callback, settings);
  }
  int32_t GetCaps(peer::PeerCaps* out) override { return m_Peer.GetCaps(out); }
  int32_t Host(const peer::PeerApplicationDesc& desc, const std::string& deviceAddress) override {
    return m_Peer.Host(desc, deviceAddress);
  }
  int32_t EnumHosts(const peer::PeerGuid& application, const std::string& hostAddress, uint32_t count,
                    uint32_t retryMs, uint32_t timeoutMs, uint32_t* handle) override {
    return m_Peer.EnumHosts(application, hostAddress, count, retryMs, timeoutMs, handle);
  }
  int32_t CancelAsyncOperation(uint32_t handle, uint32_t flags) override {
    return m_Peer.CancelAsyncOperation(handle, flags);
  }
  int32_t Connect(const peer::PeerApplicationDesc& desc, const std::string& hostAddress,
                  const std::string& deviceAddress, uint32_t timeoutMs, uint32_t* handle) override {
    return m_Peer.Connect(desc, hostAddress, deviceAddress, timeoutMs, handle);
  }
  int32_t SendTo(uint32_t target, const void* data, uint32_t size, uint32_t flags) override {
    return m_Peer.SendTo(target, data, size, flags);
  }
  int32_t SetPeerInfo(const std::string& name, const void* data, uint32_t size) override {
    return m_Peer.SetPeerInfo(name, data, size);
  }
  int32_t GetPeerInfo(uint32_t playerId, peer::PeerPlayerInfo* out) override {
    return m_Peer.GetPeerInfo(playerId, out);
  }
  int32_t SetApplicationDesc(const peer::PeerApplicationDesc& desc) override {
    return m_Peer.SetApplicationDesc(desc);
  }
  int32_t GetLocalAddress(std::string* out) override { return m_Peer.GetLocalAddress(out); }
  int32_t Close() override { return m_Peer.Close(); }

 private:
  // Held by value, so the peer object lives exactly as long as the transport around it.
  peer::PeerObject m_Peer;
};
}  // namespace

// Each call makes a fresh transport owned by the caller, who must still call Initialize on it;
// Open does so before it asks for the caps.
std::unique_ptr<NetTransport> makePeerTransport() { return std::make_unique<PeerTransport>(); }

}  // namespace netlink
