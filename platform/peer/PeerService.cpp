// The service thread: waits on the ENet socket, the discovery sockets and the wake-up counter,
// works what came in and what is due under the lock, then delivers the notices without it.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "PeerImpl.h"

namespace peer {

namespace {
// ENet's intercept hook has no user pointer; only the service thread receives, so the object it
// serves is enough. Initial-exec: in a loaded module the default model puts it in a heap block
// whose bounds LeakSanitizer guesses, wrongly when the block starts 16 bytes into a page (as it
// does here), and a leak check while this thread runs would crash scanning the guess.
__attribute__((tls_model("initial-exec"))) thread_local PeerObject::Impl* t_Serving = nullptr;

// On a thread that serves no object, such as the one running Leave, t_Serving is null and 0 lets
// ENet handle the datagram as usual, uncounted.
int interceptHook(ENetHost* host, ENetEvent*) { return t_Serving ? t_Serving->Intercept(host) : 0; }
}  // namespace

// Adds one to the eventfd counter, which makes poll return. Several wakes before the next drain
// merge into one pass, and a wake sent before the thread reaches poll is not lost, as the counter
// stays readable.
void PeerObject::Impl::Wake() {
  if (m_WakeFd < 0) return;
  uint64_t one = 1;
  ssize_t ignored = write(m_WakeFd, &one, sizeof one);
  (void)ignored;
}

// Needs the lock held. m_NoticesQueued only rises, so Host can compare it with m_NoticesDelivered
// to learn when its own notice is through.
void PeerObject::Impl::Queue(Notice notice) {
  m_Notices.push_back(std::move(notice));
  ++m_NoticesQueued;
}

void PeerObject::Impl::QueuePlayerNotice(PeerMessageId id, uint32_t playerId, int32_t result) {
  Notice n{id};
  n.value = playerId;
  n.result = result;
  Queue(std::move(n));
}

// Each pass copies the descriptors under the lock, polls without it, services under it and
// delivers without it. Other threads can therefore call in while this one sleeps or runs a
// callback.
void PeerObject::Impl::Run() {
  t_Serving = this;
  std::vector<Notice> deliver;
  for (;;) {
    Readiness ready;
    int count = 0;
    int timeout = kServiceTickMs;
    {
      std::lock_guard lock(m_Lock);
      // Looked at both before and after the poll, so a Close made during either the delivery or
      // the sleep ends the loop without another service pass.
      if (m_Stop) break;
      ready.fds[count++] = {m_WakeFd, POLLIN, 0};
      if (m_Host) ready.fds[count++] = {m_Host->socket, POLLIN, 0};
      if (m_QuerySocket >= 0) ready.fds[count++] = {m_QuerySocket, POLLIN, 0};
      for (int fd : m_ListenSockets)
        if (fd >= 0) ready.fds[count++] = {fd, POLLIN, 0};
      // Worked out under the same hold as the descriptor list. A call that changes the state
      // afterwards writes to the wake descriptor, which cuts the poll short.
      timeout = PollTimeoutMs(Clock::now());
    }
    ready.count = count;
    poll(ready.fds, nfds_t(count), timeout);
    // Drained before the lock is taken and the state is read. A wake that comes later leaves the
    // counter set for the next poll; draining after the work could swallow one whose change had
    // not been seen.
    if (ready.Readable(m_WakeFd)) {
      uint64_t drained;
      while (read(m_WakeFd, &drained, sizeof drained) > 0) {
      }
    }
    {
      std::lock_guard lock(m_Lock);
      if (m_Stop) break;
      ServiceOnce(ready, &deliver);
    }
    // Callbacks run without the lock because they may call back into the object, whose methods
    // take it.
    Deliver(deliver);
  }
  t_Serving = nullptr;
}

// Counts any event, errors and hang-ups included, so that the following read meets the error.
// After a poll that timed out, the listed descriptors give false.
bool PeerObject::Impl::Readiness::Readable(int fd) const {
  for (int i = 0; i < count; ++i)
    if (fds[i].fd == fd) return fds[i].revents != 0;
  return true;  // made while we waited: look
}

// Gives the milliseconds until the next thing is due, at most one tick. A search due in 2.7 ms
// gives 2, since the cast cuts off the fraction, and one already overdue gives 0 through the
// clamp.
int PeerObject::Impl::PollTimeoutMs(Clock::time_point now) const {
  // Notices may have been queued by other threads, as SendTo's loopback does, and events ENet
  // already holds do not make its socket readable again; both need a pass at once.
  if (!m_Notices.empty() || m_MoreEvents) return 0;
  // Nothing open and nothing due: sleep until a call wakes the thread (a single-player run).
  if (!m_Host && m_Enums.empty() && m_Held.empty()) return -1;
  // Join and link deadlines are not looked at here: they need an ENet host, and with one open the
  // wait is never longer than a tick.
  auto soonest = now + std::chrono::milliseconds(kServiceTickMs);
  for (const HeldPacket& h : m_Held)
    if (!h.untilNext) soonest = std::min(soonest, h.due);
  for (const Enumeration& e : m_Enums) soonest = std::min(soonest, e.nextSend);
  auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - now).count();
  return int(std::clamp<long long>(wait, 0, kServiceTickMs));
}

// Runs with the lock held and must not block. Network input comes first, then timers, then the
// flush that sends what both have queued.
void PeerObject::Impl::ServiceOnce(const Readiness& ready, std::vector<Notice>* deliver) {
  Clock::time_point now = Clock::now();
  // ENet also wants its time: resends, pings and time-outs.
  if (m_Host && (m_MoreEvents || ready.Readable(m_Host->socket) ||
                 now - m_LastEnetService >= std::chrono::milliseconds(kServiceTickMs))) {
    m_LastEnetService = now;
    // Set on each pass because Host or Connect may have opened the ENet host since the last one.
    m_Host->intercept = interceptHook;
    ENetEvent event;
    m_MoreEvents = false;
    // Bounds the events of one pass, so steady traffic cannot keep the lock from other threads for
    // good.
    for (int guard = 0; guard < 4096; ++guard) {
      int got = enet_host_service(m_Host, &event, 0);
      if (got < 0) {
        CountReceiveError();
        break;
      }
      if (got == 0 || !m_Host) break;
      HandleEvent(event);
      // What came is delivered at once; ENet keeps the rest for the next pass.
      if (!m_Notices.empty()) {
        // Remembers that ENet holds events it has already read from the socket. It makes the next
        // poll return at once and the next pass enter this block even if the socket is quiet.
        m_MoreEvents = m_Host && !enet_list_empty(&m_Host->dispatchQueue);
        break;
      }
    }
  }
  if (m_QuerySocket >= 0 && ready.Readable(m_QuerySocket)) ReadQuerySocket();
  for (int fd : m_ListenSockets)
    if (fd >= 0 && ready.Readable(fd)) ReadListenSocket(fd);
  // After the sockets are read, so an answer that came in during this pass is handled before its
  // deadline is tested.
  RunTimers(now);
  LogStats(now);
  if (m_Host) enet_host_flush(m_Host);
  // deliver comes in empty, as Deliver clears it, so the two vectors trade storage and the notices
  // leave the shared state while the lock is held.
  deliver->swap(m_Notices);
  m_Notices.clear();
}

// Turns each notice into the message struct of its kind and calls back in queue order. The structs
// live on the stack and some point into the notice, so what the callback receives is good only
// until it returns.
void PeerObject::Impl::Deliver(std::vector<Notice>& notices) {
  for (Notice& n : notices) {
    switch (n.id) {
      case PeerMessageId::AsyncOperationComplete: {
        PeerAsyncOperationComplete m{n.value, n.result};
        m_Callback(n.id, &m);
        break;
      }
      case PeerMessageId::ConnectComplete: {
        PeerConnectComplete m{n.value, n.result};
        m_Callback(n.id, &m);
        break;
      }
      case PeerMessageId::CreatePlayer:
      case PeerMessageId::PeerInfo: {
        PeerPlayerNotice m{n.value};
        m_Callback(n.id, &m);
        break;
      }
      case PeerMessageId::DestroyPlayer: {
        PeerDestroyPlayer m{n.value, n.result};
        m_Callback(n.id, &m);
        break;
      }
      case PeerMessageId::EnumHostsResponse: {
        PeerEnumHostsResponse m{n.value,  n.hostAddress.c_str(), n.deviceAddress.c_str(), &n.desc, n.roundTripMs,
                                n.searchAddress.c_str()};
        m_Callback(n.id, &m);
        break;
      }
      case PeerMessageId::HostMigrate: {
        PeerHostMigrate m{n.value};
        m_Callback(n.id, &m);
        break;
      }
      case PeerMessageId::Receive: {
        PeerReceive m{n.value, n.data.data(), uint32_t(n.data.size())};
        // A notice from the network keeps the ENet packet itself, and offset skips the bytes
        // before the payload, so nothing is copied here. A loopback notice has no packet and uses
        // data.
        if (n.packet) m = {n.value, n.packet->data + n.offset, uint32_t(n.packet->dataLength - n.offset)};
        m_Callback(n.id, &m);
        break;
      }
      case PeerMessageId::TerminateSession: {
        PeerTerminateSession m{n.result};
        m_Callback(n.id, &m);
        break;
      }
    }
  }
  // Counted only after the callbacks have returned, so a waiting Host wakes once its own notice
  // has been handled. The batch is added in one step: 3 notices after 4 earlier ones make 7.
  size_t delivered = notices.size();
  notices.clear();
  if (delivered) {
    std::lock_guard lock(m_Lock);
    m_NoticesDelivered += delivered;
    m_DeliveredSignal.notify_all();
  }
}

void PeerObject::Impl::HandleEvent(const ENetEvent& event) {
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      HandleConnect(event.peer, event.data);
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      // Holds the packet while it is handled. A handler that wants to keep it clears m_Receiving;
      // otherwise it is freed below, which covers every early return in HandleReceive.
      m_Receiving = event.packet;
      HandleReceive(event.peer, event.packet->data, event.packet->dataLength);
      if (m_Receiving) enet_packet_destroy(m_Receiving);
      m_Receiving = nullptr;
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      if (Link* link = static_cast<Link*>(event.peer->data)) {
        // ENet reuses the peer slot for later connections, and HandleConnect takes a non-null data
        // for a link of our own, so the old pointer must go.
        event.peer->data = nullptr;
        link->enet = nullptr;
        // An incoming link that never came Up has not proved which player it is, so its loss is
        // reported with id 0. The values are read out here because the link is not to be used
        // after ForgetLink.
        uint32_t playerId = link->step == Link::Step::Up || link->outgoing ? link->playerId : 0;
        bool toHost = link->toHost;
        ForgetLink(link);
        HandleLinkLost(playerId, toHost, event.data);
      }
      break;
    case ENET_EVENT_TYPE_NONE:
      break;
  }
}

// Both sides of a new connection end here. One we opened already has its Link in data and waits
// for a challenge; one from outside has none, is given a Link and is sent the challenge.
void PeerObject::Impl::HandleConnect(ENetPeer* enet, uint32_t data) {
  if (Link* link = static_cast<Link*>(enet->data)) {
    // Our own connect went through; the other side speaks first.
    if (link->step == Link::Step::Connecting) link->step = Link::Step::AwaitChallenge;
    if (link->toHost && m_Join) m_Join->connected = true;
    return;
  }
  if (data != wire::kConnectMagic) {
    ++m_Stats.notOurs;
    // This form of disconnect raises no event on our side, so no link needs to exist for the peer.
    enet_peer_disconnect_now(enet, 0);
    return;
  }
  Link* link = AcceptLink(enet);
  wire::Challenge challenge;
  // The link keeps the same nonce that is sent.
  std::memcpy(challenge.nonce, link->challenge, sizeof challenge.nonce);
  challenge.instance = m_Desc.instance;
  SendControl(link, wire::encode(challenge));
}

// Sorts a packet by header, size and the step its link has reached. Each rejection raises one
// counter, and a break out of the switch ends in malformed, for instance a Join on a link we
// opened ourselves.
void PeerObject::Impl::HandleReceive(ENetPeer* enet, const uint8_t* data, size_t length) {
  Link* link = static_cast<Link*>(enet->data);
  if (!link) {
    ++m_Stats.unknownPeer;
    return;
  }
  wire::Kind kind;
  switch (wire::checkPacket(data, length, &kind)) {
    case wire::PacketCheck::NotOurs:
      ++m_Stats.notOurs;
      return;
    case wire::PacketCheck::Truncated:
      ++m_Stats.truncated;
      return;
    case wire::PacketCheck::Ok:
      break;
  }
  const uint8_t* body = data + wire::kPacketHeaderBytes;
  // Relies on checkPacket answering Ok only when a whole header is there; with fewer bytes the
  // subtraction would wrap to a huge length.
  size_t bodyLength = length - wire::kPacketHeaderBytes;
  // The same limit SendTo keeps on the sending side.
  if (kind == wire::Kind::Data && bodyLength > kMaxSendBytes) {
    ++m_Stats.oversize;
    return;
  }
  using Step = Link::Step;
  // Each kind is taken only at its step of the link, and what needs a proven player only on a
  // link that is Up.
  switch (kind) {
    case wire::Kind::Challenge:
      if (link->outgoing && link->step == Step::AwaitChallenge) return HandleChallenge(link, body, bodyLength);
      break;
    case wire::Kind::Join:
      if (!link->outgoing && link->step == Step::AwaitJoinOrHello) return HandleJoin(link, body, bodyLength);
      break;
    case wire::Kind::Welcome:
      if (link->toHost && link->step == Step::AwaitWelcome) return HandleWelcome(link, body, bodyLength);
      break;
    case wire::Kind::Refuse:
      if (link->toHost && link->step == Step::AwaitWelcome && m_Join) {
        int32_t result = PeerResult::HostRejected;
        // An unreadable code, or one that is not negative, becomes HostRejected, so a refusal
        // cannot pass for success: a decoded 0 still ends the join as rejected.
        if (!wire::decodeRefuse(body, bodyLength, &result) || result >= 0) result = PeerResult::HostRejected;
        m_Join->refusal = result;
        FinishJoin(result, "the host refused it");
        return;
      }
      break;
    case wire::Kind::Hello:
      if (!link->outgoing && link->step == Step::AwaitJoinOrHello) return HandleHello(link, body, bodyLength);
      break;
    case wire::Kind::HelloAck:
      if (link->outgoing && !link->toHost && link->step == Step::AwaitHelloAck)
        return HandleHelloAck(link, body, bodyLength);
      break;
    case wire::Kind::Expect:
    case wire::Kind::In:
    case wire::Kind::Info:
    case wire::Kind::Desc:
    case wire::Kind::Drop:
    case wire::Kind::Data:
      if (link->step != Step::Up) {
        ++m_Stats.unknownPeer;
        return;
      }
      if (kind == wire::Kind::Expect) return HandleExpect(link, body, bodyLength);
      if (kind == wire::Kind::In) {
        // This kind has no body; one that carries bytes is counted as malformed.
        if (bodyLength != 0) break;
        return HandleIn(link);
      }
      if (kind == wire::Kind::Info) return HandleInfo(link, body, bodyLength);
      if (kind == wire::Kind::Desc) return HandleDesc(link, body, bodyLength);
      if (kind == wire::Kind::Drop) return HandleDrop(link, body, bodyLength);
      return HandleData(link, body, bodyLength);
  }
  ++m_Stats.malformed;
}

// Works what is due in order: searches, the join, unproven links, players who never finished, held
// packets. Needs the lock held.
void PeerObject::Impl::RunTimers(Clock::time_point now) {
  RunEnumerations(now);
  if (m_Join && now >= m_Join->deadline) {
    // Where it stood: what a maintainer needs of a join that never finished.
    std::string why = !m_Join->connected ? "no host answered"
                      : !m_Join->welcomed ? "the host never welcomed it"
                                          : "links to players never proved:";
    // Lists the welcomed players whose links are missing or unproven, so the text ends for example
    // in "proved: 5(step 2) 9(no link)".
    if (m_Join->welcomed)
      for (const auto& [id, p] : m_Players)
        if (p.fromWelcome && p.state != Player::State::Linked)
          why += " " + std::to_string(id) + (p.link ? "(step " + std::to_string(int(p.link->step)) + ")" : "(no link)");
    FinishJoin(m_Join->connected ? PeerResult::TimedOut : PeerResult::HostNotFound, why.c_str());
  }
  // Links that never proved who they are, and players who never finished joining.
  std::vector<Link*> late;
  bool joinLinkLate = false;
  // Gathered first and dropped afterwards, since dropping a link can change m_Links during the
  // loop. The link to the host is left out: the join's own deadline covers it.
  for (auto& link : m_Links)
    if (link->step != Link::Step::Up && !link->toHost && now >= link->deadline) {
      late.push_back(link.get());
      joinLinkLate |= link->outgoing && m_Join;
    }
  // One or the other: once FinishJoin has dropped the links, the pointers in late must not be
  // used.
  if (joinLinkLate)
    FinishJoin(PeerResult::TimedOut, "a player's link did not prove itself in time");  // drops every link
  else
    for (Link* link : late) Disconnect(link, 0);
  std::vector<uint32_t> gone;
  // Players named in the welcome are spared while the join runs, as its deadline covers them. Ids
  // are gathered rather than pointers, and each is looked up again because an earlier removal may
  // have taken it.
  for (auto& [id, p] : m_Players)
    if (p.state != Player::State::In && now >= p.deadline && !(m_Join && p.fromWelcome)) gone.push_back(id);
  for (uint32_t id : gone) {
    Player* p = FindPlayer(id);
    if (!p) continue;
    if (p->link) Disconnect(p->link, 0);
    m_Players.erase(id);
    // Only the host tells the others to drop the player, over links that are Up, since Drop is not
    // taken on any other.
    if (IsHost()) {
      std::vector<uint8_t> drop = wire::encodeDrop(id);
      for (auto& [other, q] : m_Players)
        if (q.link && q.link->step == Link::Step::Up) SendControl(q.link, drop);
    }
  }
  // Delayed packets whose time has come.
  for (size_t i = 0; i < m_Held.size();) {
    HeldPacket& h = m_Held[i];
    // A packet marked untilNext gets 100 ms beyond its due time before it is sent from here: with
    // due at 1000 ms it goes at 1100, an ordinary one at 1000.
    bool due = h.untilNext ? now >= h.due + std::chrono::milliseconds(100) : now >= h.due;
    if (!due) {
      ++i;
      continue;
    }
    // Moved out before the erase, which shifts later entries down; i stays put so that the next
    // one is not skipped.
    HeldPacket packet = std::move(h);
    m_Held.erase(m_Held.begin() + long(i));
    // The target is looked up again by id, since the player may have left while the packet was
    // held; the packet is then dropped.
    if (Player* p = FindPlayer(packet.target); p && p->state == Player::State::In)
      SendNow(*p, packet.channel, packet.packet.Get());
  }
}

// Logs the rise since the last report, at most once a second: 12 malformed in all with 9 already
// reported gives 3.
void PeerObject::Impl::LogStats(Clock::time_point now) {
  if (now - m_LastLog < std::chrono::seconds(1)) return;
  const PeerStats& a = m_Stats;
  const PeerStats& b = m_LoggedStats;
  uint64_t notOurs = a.notOurs - b.notOurs, truncated = a.truncated - b.truncated;
  uint64_t oversize = a.oversize - b.oversize, unknown = a.unknownPeer - b.unknownPeer;
  uint64_t malformed = a.malformed - b.malformed, refused = a.joinsRefused - b.joinsRefused;
  // Returns without moving m_LastLog, so the first drop after a quiet spell is reported on that
  // pass.
  if (notOurs + truncated + oversize + unknown + malformed + refused == 0) return;
  m_LastLog = now;
  m_LoggedStats = m_Stats;
  if (!m_Settings.log) return;
  char line[256];
  std::snprintf(line, sizeof line,
                "Peer: dropped %llu datagrams not ours, %llu truncated, %llu oversize, %llu from unknown "
                "peers, %llu malformed; refused %llu joins",
                (unsigned long long)notOurs, (unsigned long long)truncated, (unsigned long long)oversize,
                (unsigned long long)unknown, (unsigned long long)malformed, (unsigned long long)refused);
  m_Settings.log(line);
}

void PeerObject::Impl::CountReceiveError() {
  // ENet gives up on a datagram larger than its buffer (and on socket errors) with -1.
  ++m_Stats.oversize;
}

// Returning 1 makes ENet skip the datagram, 0 lets it go on. Runs inside enet_host_service on the
// service thread, so the lock is already held and must not be taken again.
int PeerObject::Impl::Intercept(ENetHost* host) {
  // Counts the datagrams that ENet drops silently: too short for its header, or naming a
  // peer slot that has no connection from that address.
  size_t length = host->receivedDataLength;
  if (length < 2) {
    ++m_Stats.truncated;
    return 1;
  }
  const uint8_t* data = host->receivedData;
  // The first two bytes are in network order and carry flag and session bits above the peer id:
  // 0x80 0x03 reads as 0x8003 and, with those masked off, names peer 3.
  uint16_t header = uint16_t(data[0] << 8 | data[1]);
  uint16_t peerId = header & ~uint16_t(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
  if (peerId == ENET_PROTOCOL_MAXIMUM_PEER_ID) return 0;  // a connect: ENet checks it
  // Tested before the id is used as an index: with 8 slots only 0 to 7 exist.
  if (peerId >= host->peerCount) {
    ++m_Stats.unknownPeer;
    return 1;
  }
  const ENetPeer& peer = host->peers[peerId];
  if (peer.state == ENET_PEER_STATE_DISCONNECTED || peer.state == ENET_PEER_STATE_ZOMBIE ||
      peer.address.host != host->receivedAddress.host || peer.address.port != host->receivedAddress.port) {
    ++m_Stats.unknownPeer;
    return 1;
  }
  return 0;
}

}  // namespace peer
