// Enumeration: a query goes to the discovery port by broadcast or to one address; every host
// of the same application answers with its session. Hosts listen on the discovery port with
// SO_REUSEADDR, so several hosts on one machine all hear a broadcast.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "PeerImpl.h"

namespace peer {

namespace {
// Gives a bound UDP socket, or -1 with nothing left open. ip is in network byte order, port in
// host order. The readers below drain a socket until recvfrom fails, so a blocking one would hold
// the service thread, and the lock with it.
int openUdp(uint32_t ip, uint16_t port, bool shared, bool broadcast) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  if (shared) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (broadcast) setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = ip;
  a.sin_port = htons(port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}
}  // namespace

// Opens the query socket on first use and keeps it. Queries leave from it and so do a host's
// answers, so hosting needs it as well as searching.
bool PeerObject::Impl::EnsureQuerySocket() {
  if (m_QuerySocket >= 0) return true;
  uint32_t ip = htonl(INADDR_ANY);
  uint16_t port = 0;
  if (!m_Settings.bindAddress.empty() && !wire::parseAddress(m_Settings.bindAddress, 0, &ip, &port, nullptr))
    return false;
  m_QuerySocket = openUdp(ip, 0, false, true);
  if (m_QuerySocket < 0 && m_Settings.log) m_Settings.log("Peer: cannot open the enumeration socket");
  // The listen sockets are read into this same buffer, so it has to be sized before any socket is
  // read.
  if (m_Datagram.empty()) m_Datagram.resize(wire::kMaxAnswerBytes + 1);
  return m_QuerySocket >= 0;
}

bool PeerObject::Impl::OpenListenSockets() {
  for (int& fd : m_ListenSockets)
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
  uint16_t port = m_Settings.discoveryPort;
  if (m_Settings.bindAddress.empty()) {
    m_ListenSockets[0] = openUdp(htonl(INADDR_ANY), port, true, false);
  } else {
    // Bound to one address, a socket hears only datagrams to that address: one for the
    // address, one for the broadcasts.
    uint32_t ip = 0, broadcast = 0;
    uint16_t ignored = 0;
    if (wire::parseAddress(m_Settings.bindAddress, 0, &ip, &ignored, nullptr))
      m_ListenSockets[0] = openUdp(ip, port, true, false);
    if (wire::parseAddress(m_Settings.broadcastAddress, 0, &broadcast, &ignored, nullptr) && broadcast != ip)
      m_ListenSockets[1] = openUdp(broadcast, port, true, false);
  }
  bool any = m_ListenSockets[0] >= 0 || m_ListenSockets[1] >= 0;
  if (!any && m_Settings.log)
    m_Settings.log(("Peer: cannot listen for enumerations on port " + std::to_string(port)).c_str());
  return any;
}

// Resetting each descriptor to -1 lets this run twice; a stale number could by then belong to
// another file.
void PeerObject::Impl::CloseSockets() {
  for (int& fd : m_ListenSockets)
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
  if (m_QuerySocket >= 0) close(m_QuerySocket);
  m_QuerySocket = -1;
}

long PeerObject::Impl::ReceiveDatagram(int fd, sockaddr_in* from) {
  socklen_t length = sizeof *from;
  // MSG_TRUNC: the whole length even when the buffer cut it, so oversize ones are seen.
  ssize_t n = recvfrom(fd, m_Datagram.data(), m_Datagram.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(from), &length);
  return n < 0 ? -1 : long(n);
}

bool PeerObject::Impl::ReadDatagram(int fd, wire::DatagramKind wanted, sockaddr_in* from, wire::Query* query,
                                    wire::Answer* answer) {
  // Each unwanted datagram uses up one turn, so a long run of strays cannot keep the thread here.
  // After 256 the call returns false and the rest stay queued in the system.
  for (int guard = 0; guard < 256; ++guard) {
    long n = ReceiveDatagram(fd, from);
    if (n < 0) return false;
    // The length is checked before parsing: with MSG_TRUNC, n may exceed the bytes held in
    // m_Datagram, and readDatagram would be told to read past its end.
    wire::DatagramKind kind = n > long(wire::kMaxAnswerBytes) ? wire::DatagramKind::Oversize
                                                              : wire::readDatagram(m_Datagram.data(), size_t(n), query, answer);
    if (kind == wanted) return true;
    switch (kind) {
      case wire::DatagramKind::NotOurs:
        ++m_Stats.notOurs;
        break;
      case wire::DatagramKind::Truncated:
        ++m_Stats.truncated;
        break;
      case wire::DatagramKind::Oversize:
        ++m_Stats.oversize;
        break;
      default:  // ours, but the other kind, or fields that do not add up
        ++m_Stats.malformed;
        break;
    }
  }
  return false;
}

void PeerObject::Impl::ReadListenSocket(int fd) {
  sockaddr_in from{};
  wire::Query query;
  wire::Answer answer;
  while (ReadDatagram(fd, wire::DatagramKind::Query, &from, &query, &answer)) {
    // Passing over queries instead of returning empties the socket even when there is nothing to
    // offer; otherwise they would wait there and keep the descriptor readable.
    if (!IsHost() || !m_Host || m_QuerySocket < 0) continue;
    if (!(query.application == m_Desc.application)) {
      // Another game's enumeration: no answer, not even that a session is here.
      ++m_Stats.otherApplication;
      continue;
    }
    answer.nonce = query.nonce;
    answer.sessionPort = m_Host->address.port;
    answer.desc = m_Desc;
    answer.desc.password.clear();
    // m_Players leaves out the local player, hence the 1: with three others the answer says 4.
    // Entries still on their way in count too.
    answer.desc.currentPlayers = uint32_t(1 + m_Players.size());
    std::vector<uint8_t> bytes = wire::encodeAnswer(answer);
    sendto(m_QuerySocket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), sizeof from);
  }
}

void PeerObject::Impl::ReadQuerySocket() {
  sockaddr_in from{};
  wire::Query query;
  wire::Answer answer;
  while (ReadDatagram(m_QuerySocket, wire::DatagramKind::Answer, &from, &query, &answer)) {
    Enumeration* e = nullptr;
    // The nonce ties an answer to its enumeration. One that is cancelled but not yet erased no
    // longer matches, so its late answers are counted and dropped.
    for (Enumeration& candidate : m_Enums)
      if (candidate.nonce == answer.nonce && !candidate.cancelled) e = &candidate;
    if (!e) {
      ++m_Stats.unknownPeer;
      continue;
    }
    if (!(answer.desc.application == e->application)) {
      ++m_Stats.otherApplication;
      continue;
    }
    Notice found{PeerMessageId::EnumHostsResponse};
    found.value = e->handle;
    found.hostAddress = wire::addressText(from.sin_addr.s_addr, answer.sessionPort);
    // The game link answers no search; the host's listening port does, the one asked.
    const uint16_t asked = ntohs(e->target.sin_port);
    found.searchAddress = wire::addressText(from.sin_addr.s_addr, asked);
    // With discovery port 6073, a.b.c.d:6073 becomes a.b.c.d, while an answer to a search on port
    // 7000 keeps its :7000.
    if (asked == m_Settings.discoveryPort) found.searchAddress.resize(found.searchAddress.rfind(':'));
    sockaddr_in local{};
    socklen_t length = sizeof local;
    getsockname(m_QuerySocket, reinterpret_cast<sockaddr*>(&local), &length);
    found.deviceAddress = wire::addressText(local.sin_addr.s_addr, ntohs(local.sin_port));
    found.desc = std::move(answer.desc);
    found.roundTripMs = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - e->lastSend).count());
    Queue(std::move(found));
  }
}

void PeerObject::Impl::SendQuery(Enumeration& e, Clock::time_point now) {
  std::vector<uint8_t> bytes = wire::encodeQuery({e.nonce, e.application});
  sendto(m_QuerySocket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&e.target), sizeof e.target);
  ++e.sent;
  e.lastSend = now;
  bool last = e.count != kInfinite && e.sent >= e.count;
  // After the last query nextSend marks the end of the wait for answers, not another send. An
  // endless wait gets an hour here, which ends nothing: RunEnumerations checks timeoutMs itself.
  uint32_t wait = last ? (e.timeoutMs == kInfinite ? 3600000u : e.timeoutMs) : e.retryMs;
  e.nextSend = now + std::chrono::milliseconds(wait);
}

// With count 4, retryMs 500 and timeoutMs 1500, and the first query due at 0, queries leave at 0,
// 500, 1000 and 1500 ms and the end comes at 3000 ms. An infinite count or time-out leaves
// cancelling as the only way out.
void PeerObject::Impl::RunEnumerations(Clock::time_point now) {
  for (size_t i = 0; i < m_Enums.size();) {
    Enumeration& e = m_Enums[i];
    bool done = e.cancelled;
    if (!done && (e.count == kInfinite || e.sent < e.count) && now >= e.nextSend) SendQuery(e, now);
    if (!done && e.count != kInfinite && e.sent >= e.count && e.timeoutMs != kInfinite &&
        now >= e.lastSend + std::chrono::milliseconds(e.timeoutMs))
      done = true;
    if (!done) {
      ++i;
      continue;
    }
    Notice n{PeerMessageId::AsyncOperationComplete};
    n.value = e.handle;
    n.result = e.cancelled ? PeerResult::Cancelled : PeerResult::Ok;
    Queue(std::move(n));
    // The notice is built before the erase because e refers into m_Enums. i stays put, as the next
    // enumeration has moved into its slot.
    m_Enums.erase(m_Enums.begin() + long(i));
  }
}

}  // namespace peer
