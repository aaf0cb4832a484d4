// What the layer asks of the peer transport, as one interface: the peer object of platform/peer
// behind it in a run, a recording stand-in in the tests (a peer that never completes, say).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Peer.h"

namespace netlink {

class NetTransport {
 public:
  virtual ~NetTransport() = default;
  virtual int32_t Initialize(peer::PeerCallback callback, const peer::PeerSettings& settings) = 0;
  virtual int32_t GetCaps(peer::PeerCaps* out) = 0;
  virtual int32_t Host(const peer::PeerApplicationDesc& desc, const std::string& deviceAddress) = 0;
  virtual int32_t EnumHosts(const peer::PeerGuid& application, const std::string& hostAddress, uint32_t count,
                            uint32_t retryMs, uint32_t timeoutMs, uint32_t* handle) = 0;
  virtual int32_t CancelAsyncOperation(uint32_t handle, uint32_t flags) = 0;
  virtual int32_t Connect(const peer::PeerApplicationDesc& desc, const std::string& hostAddress,
                          const std::string& deviceAddress, uint32_t timeoutMs, uint32_t* handle) = 0;
  virtual int32_t SendTo(uint32_t target, const void* data, uint32_t size, uint32_t flags) = 0;
  virtual int32_t SetPeerInfo(const std::string& name, const void* data, uint32_t size) = 0;
  virtual int32_t GetPeerInfo(uint32_t playerId, peer::PeerPlayerInfo* out) = 0;
  virtual int32_t SetApplicationDesc(const peer::PeerApplicationDesc& desc) = 0;
  virtual int32_t GetLocalAddress(std::string* out) = 0;
  virtual int32_t Close() = 0;
};

using NetTransportFactory = std::unique_ptr<NetTransport> (*)();

// The peer object of platform/peer.
std::unique_ptr<NetTransport> makePeerTransport();

}  // namespace netlink
