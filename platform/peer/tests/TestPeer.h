// A peer object for tests and every notice it was given, in order; a free UDP port of this
// machine. Shared by the transport's tests and the network layer's.
#pragma once
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Peer.h"

namespace peertest {

using namespace peer;

// An upper limit and not a pause: a wait ends as soon as its condition holds, so only a failing
// one takes this long.
constexpr auto kWait = std::chrono::seconds(15);

// Binds to port 0, which lets the system choose, and reads the choice back with getsockname. The
// socket is closed before the return so that the caller can bind the port itself.
uint16_t freeUdpPort() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// One notice flattened into values that outlive the callback. The meaning of a field depends on
// id: value is a player, a new host, a sender or an operation's handle, and result is a result
// code or a reason.
struct Got {
  explicit Got(PeerMessageId kind) : id(kind) {}
  PeerMessageId id;
  uint32_t value = 0;
  int32_t result = 0;
  std::vector<uint8_t> data;
  // For CreatePlayer and PeerInfo this holds the player flags as a decimal number, which localIdOf
  // parses back.
  std::string text;  // an answer's address, or its session name
  std::string name;
  std::string search;  // an answer's address that answers a search
};

// One peer object and every notice it was given, in order.
class TestPeer {
 public:
  explicit TestPeer(const PeerSettings& settings) {
    // Called in the body, when the list, the lock and the condition already exist for the first
    // notice to use. The callback keeps this pointer, so the object must stay where it is.
    EXPECT_EQ(PeerResult::Ok, peer.Initialize([this](PeerMessageId id, const void* m) { Record(id, m); }, settings));
  }
  // The service thread stops before what its callback writes into goes.
  ~TestPeer() { peer.Close(); }

  // Tests pred at once and again after each notice, so one that came before the call counts too;
  // false once kWait has passed. pred runs with m_Lock held and must not call Snapshot or WaitFor,
  // which take the same lock.
  template <typename Pred>
  bool WaitFor(Pred pred) {
    std::unique_lock lock(m_Lock);
    return m_Changed.wait_for(lock, kWait, [&] { return pred(got); });
  }
  // count is the total since the object was made. To wait for one more, pass the earlier count
  // plus one, as joinByBroadcast does.
  bool WaitForId(PeerMessageId id, size_t count = 1) {
    return WaitFor([&](const std::vector<Got>& g) { return Count(g, id) >= count; });
  }
  static size_t Count(const std::vector<Got>& g, PeerMessageId id) {
    return size_t(std::count_if(g.begin(), g.end(), [&](const Got& x) { return x.id == id; }));
  }
  // A copy, so the caller can walk it while Record goes on adding.
  std::vector<Got> Snapshot() {
    std::lock_guard lock(m_Lock);
    return got;
  }
  // Record reads this without the lock, so set it before the notices it should see can arrive.
  std::function<void(PeerMessageId)> onNotice;

  PeerObject peer;
  std::vector<Got> got;

 private:
  void Record(PeerMessageId id, const void* m) {
    Got g{id};
    switch (id) {
      case PeerMessageId::CreatePlayer:
      case PeerMessageId::PeerInfo: {
        g.value = static_cast<const PeerPlayerNotice*>(m)->playerId;
        PeerPlayerInfo info;
        // Asks the peer from inside the notice, so the entry shows what the peer knew of the
        // player at that moment.
        g.result = peer.GetPeerInfo(g.value, &info);
        g.name = info.name;
        g.data = info.data;
        g.text = std::to_string(info.playerFlags);
        break;
      }
      case PeerMessageId::DestroyPlayer:
        g.value = static_cast<const PeerDestroyPlayer*>(m)->playerId;
        g.result = static_cast<const PeerDestroyPlayer*>(m)->reason;
        break;
      case PeerMessageId::HostMigrate:
        g.value = static_cast<const PeerHostMigrate*>(m)->newHostId;
        break;
      case PeerMessageId::ConnectComplete:
        g.result = static_cast<const PeerConnectComplete*>(m)->result;
        break;
      case PeerMessageId::AsyncOperationComplete:
        g.value = static_cast<const PeerAsyncOperationComplete*>(m)->handle;
        g.result = static_cast<const PeerAsyncOperationComplete*>(m)->result;
        break;
      case PeerMessageId::EnumHostsResponse: {
        auto* r = static_cast<const PeerEnumHostsResponse*>(m);
        g.value = r->handle;
        g.text = r->hostAddress;
        g.search = r->searchAddress;
        g.name = r->desc->sessionName;
        g.data = r->desc->reserved;
        break;
      }
      case PeerMessageId::Receive: {
        auto* r = static_cast<const PeerReceive*>(m);
        g.value = r->senderId;
        g.data.assign(r->data, r->data + r->size);
        break;
      }
      case PeerMessageId::TerminateSession:
        g.result = static_cast<const PeerTerminateSession*>(m)->reason;
        break;
    }
    // Called before the lock is taken, so the hook may use Snapshot. The notice is not in the list
    // yet at that point, and a waiter that finds it there knows the hook has returned.
    if (onNotice) onNotice(id);
    std::lock_guard lock(m_Lock);
    got.push_back(std::move(g));
    m_Changed.notify_all();
  }

  std::mutex m_Lock;
  std::condition_variable m_Changed;
};

// Finds the session by broadcast and joins it; the joiner's ConnectComplete result.
inline int32_t joinByBroadcast(TestPeer& joiner, const PeerGuid& application, const std::string& name,
                               const std::string& password = "") {
  uint32_t handle = 0;
  // Answers from earlier searches stay in the list. With two of them already there, only the third
  // and later ones are considered below.
  size_t before = TestPeer::Count(joiner.Snapshot(), PeerMessageId::EnumHostsResponse);
  EXPECT_EQ(PeerResult::Ok, joiner.peer.EnumHosts(application, "", kInfinite, 100, 0, &handle));
  std::string address;
  // Each run counts again from the start of the list, and every answer counts, whatever its name.
  // If several new ones match, the last gives the address.
  EXPECT_TRUE(joiner.WaitFor([&](const std::vector<Got>& g) {
    size_t seen = 0;
    for (const Got& x : g)
      if (x.id == PeerMessageId::EnumHostsResponse && ++seen > before && x.name == name) address = x.text;
    return !address.empty();
  }));
  joiner.peer.CancelAsyncOperation(handle, 0);
  PeerApplicationDesc d;
  d.application = application;
  d.sessionName = name;
  d.password = password;
  uint32_t connect = 0;
  // Counted before Connect, so a quick completion is not missed and an earlier join's is not taken
  // for this one.
  size_t done = TestPeer::Count(joiner.Snapshot(), PeerMessageId::ConnectComplete);
  EXPECT_EQ(PeerResult::Ok, joiner.peer.Connect(d, address, "", 5000, &connect));
  EXPECT_TRUE(joiner.WaitForId(PeerMessageId::ConnectComplete, done + 1));
  std::vector<Got> g = joiner.Snapshot();
  // Searched from the end, since the newest completion belongs to this Connect.
  for (auto it = g.rbegin(); it != g.rend(); ++it)
    if (it->id == PeerMessageId::ConnectComplete) return it->result;
  return PeerResult::Unfinished;
}

// The id its own CreatePlayer gave it; 0 before.
inline uint32_t localIdOf(TestPeer& p) {
  // The id is tested first because text is a number only for some kinds; std::stoul throws on the
  // empty text of others.
  for (const Got& g : p.Snapshot())
    if (g.id == PeerMessageId::CreatePlayer && (std::stoul(g.text) & kPlayerLocal)) return g.value;
  return 0;
}

}  // namespace peertest
