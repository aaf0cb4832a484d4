// The calls of other threads: each takes the object's lock, works the state or ENet directly
// and wakes the service thread when there is something for it to do.
#include <sys/eventfd.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstring>

#include "PeerImpl.h"

namespace peer {

// getrandom may hand over fewer bytes than asked, so the loop moves on by what came: if 10 of 16
// arrive, the next round asks for 6 at p + 10. A length of 0 returns at once.
void randomBytes(void* out, size_t length) {
  uint8_t* p = static_cast<uint8_t*>(out);
  while (length > 0) {
    ssize_t got = getrandom(p, length, 0);
    if (got <= 0) continue;  // interrupted; the pool never runs dry once the system is up
    p += got;
    length -= size_t(got);
  }
}

namespace {
// Shared by all objects of the process, so ENet's own start-up runs once, whichever object is
// initialized first.
std::once_flag g_EnetStarted;
}

PeerObject::PeerObject() : m_Impl(std::make_unique<Impl>()) {}
// Close joins the service thread, which uses Impl's members until it ends; a std::thread destroyed
// while still joinable would end the program. The object must therefore not be destroyed from
// inside its own callback, where Close declines to join.
PeerObject::~PeerObject() { m_Impl->Close(); }

int32_t PeerObject::Initialize(PeerCallback callback, const PeerSettings& settings) {
  return m_Impl->Initialize(std::move(callback), settings);
}
// These are the same defaults that EnumHosts and Connect use for an argument of 0. It reads no
// object state, so it needs neither the lock nor an Initialize.
int32_t PeerObject::GetCaps(PeerCaps* out) {
  if (!out) return PeerResult::InvalidParam;
  *out = {kDefaultEnumCount, kDefaultEnumRetryMs, kDefaultEnumTimeoutMs, kDefaultConnectTimeoutMs};
  return PeerResult::Ok;
}
int32_t PeerObject::Host(const PeerApplicationDesc& desc, const std::string& deviceAddress) {
  return m_Impl->Host(desc, deviceAddress);
}
int32_t PeerObject::EnumHosts(const PeerGuid& application, const std::string& hostAddress, uint32_t count,
                              uint32_t retryMs, uint32_t timeoutMs, uint32_t* handle) {
  return m_Impl->EnumHosts(application, hostAddress, count, retryMs, timeoutMs, handle);
}
int32_t PeerObject::CancelAsyncOperation(uint32_t handle, uint32_t flags) {
  return m_Impl->CancelAsyncOperation(handle, flags);
}
int32_t PeerObject::Connect(const PeerApplicationDesc& desc, const std::string& hostAddress,
                            const std::string& deviceAddress, uint32_t timeoutMs, uint32_t* handle) {
  return m_Impl->Connect(desc, hostAddress, deviceAddress, timeoutMs, handle);
}
int32_t PeerObject::SendTo(uint32_t target, const void* data, uint32_t size, uint32_t flags) {
  return m_Impl->SendTo(target, data, size, flags);
}
int32_t PeerObject::SetPeerInfo(const std::string& name, const void* data, uint32_t size) {
  return m_Impl->SetPeerInfo(name, data, size);
}
int32_t PeerObject::GetPeerInfo(uint32_t playerId, PeerPlayerInfo* out) {
  return m_Impl->GetPeerInfo(playerId, out);
}
int32_t PeerObject::SetApplicationDesc(const PeerApplicationDesc& desc) {
  return m_Impl->SetApplicationDesc(desc);
}
int32_t PeerObject::GetApplicationDesc(PeerApplicationDesc* out) { return m_Impl->GetApplicationDesc(out); }
int32_t PeerObject::GetLocalAddress(std::string* out) { return m_Impl->GetLocalAddress(out); }
int32_t PeerObject::Close() { return m_Impl->Close(); }
PeerStats PeerObject::GetStats() { return m_Impl->GetStats(); }

// ---- Impl ------------------------------------------------------------------------------------

PeerObject::Impl::Impl() = default;
PeerObject::Impl::~Impl() = default;

int32_t PeerObject::Impl::Initialize(PeerCallback callback, const PeerSettings& settings) {
  std::lock_guard lock(m_Lock);
  // An object is good for one successful Initialize: Close leaves m_Closed set, so a closed object
  // is not started again.
  if (m_Initialized || m_Closed) return PeerResult::AlreadyConnected;
  if (!callback) return PeerResult::InvalidParam;
  std::call_once(g_EnetStarted, [] { enet_initialize(); });
  // Non-blocking, because Run reads the counter until a read fails; a blocking descriptor would
  // hang the thread on the second read.
  m_WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // m_Initialized is still false here, so the caller may try again after this failure.
  if (m_WakeFd < 0) return PeerResult::NetworkFailure;
  m_Callback = std::move(callback);
  m_Settings = settings;
  m_FaultRandom.seed(settings.faults.seed);
  m_LastLog = Clock::now();
  m_Initialized = true;
  // Started last. Run takes m_Lock before it looks at the state, and the lock is held until this
  // method returns, so the thread sees every field set above.
  m_Thread = std::thread([this] { Run(); });
  return PeerResult::Ok;
}

// Opens the sockets, makes up a session instance and a first player id, then queues the host's own
// CreatePlayer notice and waits for the service thread to deliver it.
int32_t PeerObject::Impl::Host(const PeerApplicationDesc& desc, const std::string& deviceAddress) {
  std::unique_lock lock(m_Lock);
  if (!m_Initialized || m_Closed) return PeerResult::NotInitialized;
  if (m_Role != Role::Idle) return PeerResult::AlreadyConnected;
  // Checked before any socket is opened, so a bad description changes nothing.
  if (desc.sessionName.size() > kMaxNameBytes || desc.reserved.size() > kMaxReservedBytes ||
      desc.maxPlayers > kMaxPlayers ||
      ((desc.flags & kSessionRequirePassword) && desc.password.empty()))
    return PeerResult::InvalidParam;
  int32_t result = PeerResult::Ok;
  // A code left by EnsureHost is passed on; if result is still zero, as when only the query socket
  // failed, NetworkFailure stands in for it.
  if (!EnsureHost(deviceAddress, &result) || !EnsureQuerySocket()) return result ? result : PeerResult::NetworkFailure;

  m_Desc = desc;
  // m_Desc is handed out by GetApplicationDesc and sent to players, so the plain password is not
  // kept in it; what stays is m_Verifier.
  m_Desc.password.clear();
  randomBytes(m_Desc.instance.bytes, 16);
  std::memset(m_Verifier, 0, sizeof m_Verifier);
  // The verifier is computed from the instance as well as the password, so the instance must be
  // drawn first. Without a password it stays all zero.
  if (desc.flags & kSessionRequirePassword) wire::passwordVerifier(m_Desc.instance, desc.password, m_Verifier);
  // Only the low 24 bits of the draw are used, with the lowest bit set: 0xAB123456 becomes id
  // 0x123457.
  uint32_t first = 0;
  randomBytes(&first, sizeof first);
  // Room above the first id for a long session's joiners; never 0.
  m_LocalId = m_HostId = m_HighestId = (first & 0x00FFFFFF) | 1;
  // The ids and the description are already filled in by now, so a failure has to reset the
  // session rather than just return.
  if (!OpenListenSockets()) {
    ResetSession();
    return PeerResult::NetworkFailure;
  }
  m_Role = Role::InSession;
  QueuePlayerNotice(PeerMessageId::CreatePlayer, m_LocalId);
  // Read under the same hold of the lock as the queueing, so it is the running number of this very
  // notice: with 4 queued before, the target is 5. Notices queued later do not move it.
  uint64_t target = m_NoticesQueued;
  Wake();
  // The caller learns its own id from that notice, so it must have come before Host returns.
  if (std::this_thread::get_id() != m_Thread.get_id())
    m_DeliveredSignal.wait_for(lock, std::chrono::seconds(5), [&] { return m_NoticesDelivered >= target || m_Stop; });
  // The wait gives up the lock so that the service thread can work. It also ends after five
  // seconds or when Close begins, and Ok is returned then too. A call from a callback skips it,
  // since that thread would be waiting for itself.
  return PeerResult::Ok;
}

// Only records the search; the service thread does the sending in RunEnumerations. It needs no
// session and does not look at m_Role.
int32_t PeerObject::Impl::EnumHosts(const PeerGuid& application, const std::string& hostAddress, uint32_t count,
                                    uint32_t retryMs, uint32_t timeoutMs, uint32_t* handle) {
  std::lock_guard lock(m_Lock);
  if (!m_Initialized || m_Closed) return PeerResult::NotInitialized;
  if (!handle) return PeerResult::InvalidParam;
  Enumeration e;
  e.application = application;
  uint32_t ip = 0;
  uint16_t port = m_Settings.discoveryPort;
  std::string error;
  const std::string& where = hostAddress.empty() ? m_Settings.broadcastAddress : hostAddress;
  if (!wire::parseAddress(where, m_Settings.discoveryPort, &ip, &port, &error)) {
    if (m_Settings.log) m_Settings.log(("Peer: cannot enumerate at " + error).c_str());
    return PeerResult::InvalidParam;
  }
  if (!EnsureQuerySocket()) return PeerResult::NetworkFailure;
  e.target.sin_family = AF_INET;
  e.target.sin_addr.s_addr = ip;
  e.target.sin_port = htons(port);
  e.count = count ? count : kDefaultEnumCount;
  e.retryMs = retryMs ? retryMs : kDefaultEnumRetryMs;
  e.timeoutMs = timeoutMs ? timeoutMs : kDefaultEnumTimeoutMs;
  randomBytes(&e.nonce, sizeof e.nonce);
  // Connect draws from the same counter, so a handle names either one search or one join and
  // CancelAsyncOperation can look for it in both.
  e.handle = m_NextHandle++;
  // Due at once: PollTimeoutMs counts nextSend into its wait.
  e.nextSend = Clock::now();
  *handle = e.handle;
  m_Enums.push_back(e);
  // With no ENet host, search or held packet the thread sleeps without a time limit, so a new
  // search would not start without this.
  Wake();
  return PeerResult::Ok;
}

// With flags of 0 the handle picks one operation; with flags set the handle is ignored and all
// operations of the flagged kinds are cancelled.
int32_t PeerObject::Impl::CancelAsyncOperation(uint32_t handle, uint32_t flags) {
  std::lock_guard lock(m_Lock);
  if (!m_Initialized) return PeerResult::NotInitialized;
  bool any = false;
  for (Enumeration& e : m_Enums)
    if (!e.cancelled && ((flags & kCancelEnumerations) || (flags == 0 && e.handle == handle))) {
      // Only marked, since the entry stays in m_Enums for the service thread. Cancelling the same
      // handle again skips it and gives InvalidHandle.
      e.cancelled = true;
      any = true;
    }
  if (m_Join && ((flags & kCancelConnect) || (flags == 0 && m_Join->handle == handle))) {
    FinishJoin(PeerResult::Cancelled, "cancelled");
    any = true;
  }
  if (any) Wake();
  return any ? PeerResult::Ok : PeerResult::InvalidHandle;
}

// Starts a join and returns; the challenge, the welcome and the links to other players follow on
// the service thread. Ok therefore means only that the attempt has begun.
int32_t PeerObject::Impl::Connect(const PeerApplicationDesc& desc, const std::string& hostAddress,
                                  const std::string& deviceAddress, uint32_t timeoutMs, uint32_t* handle) {
  std::lock_guard lock(m_Lock);
  if (!m_Initialized || m_Closed) return PeerResult::NotInitialized;
  if (!handle) return PeerResult::InvalidParam;
  if (m_Role != Role::Idle) return PeerResult::AlreadyConnected;
  uint32_t ip = 0;
  uint16_t port = 0;
  std::string error;
  // Zero is passed where EnumHosts passes the discovery port, and a port that comes out as 0 is
  // refused: a host to join needs its port named.
  if (!wire::parseAddress(hostAddress, 0, &ip, &port, &error) || port == 0) {
    if (m_Settings.log) m_Settings.log(("Peer: cannot connect to " + (error.empty() ? hostAddress : error)).c_str());
    return PeerResult::InvalidParam;
  }
  int32_t result = PeerResult::Ok;
  if (!EnsureHost(deviceAddress, &result)) return result;
  Link* link = OpenLink(ip, port, 0, true);
  if (!link) return PeerResult::NetworkFailure;
  JoinState join;
  join.handle = m_NextHandle++;
  // RunTimers ends the join at this time, with HostNotFound if the link never connected and
  // TimedOut otherwise.
  join.deadline = Clock::now() + std::chrono::milliseconds(timeoutMs ? timeoutMs : kDefaultConnectTimeoutMs);
  join.hostLink = link;
  join.desc = desc;
  m_Join = join;
  // Set only after the link exists, so the failures above leave the role Idle and another Connect
  // possible.
  m_Role = Role::Joining;
  *handle = join.handle;
  Wake();
  return PeerResult::Ok;
}

int32_t PeerObject::Impl::SendTo(uint32_t target, const void* data, uint32_t size, uint32_t flags) {
  std::lock_guard lock(m_Lock);
  if (!m_Initialized || m_Closed) return PeerResult::NotInitialized;
  if (size > kMaxSendBytes || (size > 0 && !data)) return PeerResult::InvalidParam;
  if (m_Role != Role::InSession) return PeerResult::NotConnected;
  Player* player = nullptr;
  // player stays null both for everyone and for the local id; the code below tells the two apart
  // by target.
  if (target != kAllPlayers && target != m_LocalId) {
    player = FindPlayer(target);
    if (!player || player->state != Player::State::In) return PeerResult::InvalidPlayer;
  }
  // High wins if both priority flags are set; with neither, the packet takes channel 2.
  uint8_t channel = (flags & kSendPriorityHigh) ? 1 : (flags & kSendPriorityLow) ? 3 : 2;
  // Guaranteed wins over non-sequential. With neither flag ENet sends unreliably but in sequence,
  // dropping a packet that arrives after a newer one.
  uint32_t enetFlags = (flags & kSendGuaranteed)       ? ENET_PACKET_FLAG_RELIABLE
                       : (flags & kSendNonSequential) ? ENET_PACKET_FLAG_UNSEQUENCED
                                                       : 0;
  // One packet for every player it goes to.
  PacketRef packet(enet_packet_create(nullptr, wire::kPacketHeaderBytes + size, enetFlags));
  if (!packet.Get()) return PeerResult::NetworkFailure;
  // The packet was created with room but no contents, so header and payload are written straight
  // into it. The caller's buffer is copied and may be reused after the return.
  wire::Writer header(wire::Kind::Data);
  std::memcpy(packet.Get()->data, header.Out().data(), wire::kPacketHeaderBytes);
  if (size) std::memcpy(packet.Get()->data + wire::kPacketHeaderBytes, data, size);
  if (player) {
    SendData(*player, channel, packet.Get());
  } else if (target == kAllPlayers) {
    for (auto& [id, p] : m_Players)
      if (p.state == Player::State::In) SendData(p, channel, packet.Get());
  }
  // kSendNoLoopback matters only for a send to everyone; one addressed to the local id comes back
  // regardless. The copy is queued, so the callback gets it on the service thread and not inside
  // SendTo.
  if (target == m_LocalId || (target == kAllPlayers && !(flags & kSendNoLoopback))) {
    Notice n{PeerMessageId::Receive};
    n.value = m_LocalId;
    n.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    Queue(std::move(n));
    Wake();
  }
  // Puts the queued packets on the wire now instead of at the service thread's next pass.
  if (m_Host) enet_host_flush(m_Host);
  return PeerResult::Ok;
}

int32_t PeerObject::Impl::SetPeerInfo(const std::string& name, const void* data, uint32_t size) {
  std::lock_guard lock(m_Lock);
  if (!m_Initialized || m_Closed) return PeerResult::NotInitialized;
  if (name.size() > kMaxNameBytes || size > kMaxPeerDataBytes || (size > 0 && !data))
    return PeerResult::InvalidParam;
  m_LocalName = name;
  m_LocalData.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  if (m_Role == Role::Idle) return PeerResult::Ok;
  std::vector<uint8_t> packet = wire::encode(wire::Info{m_LocalName, m_LocalData});
  // Links not yet Up are passed over: the other side's HandleReceive takes Info only on an Up link
  // and would drop it.
  for (auto& link : m_Links)
    if (link->step == Link::Step::Up) SendControl(link.get(), packet);
  if (m_Host) enet_host_flush(m_Host);
  return PeerResult::Ok;
}

int32_t PeerObject::Impl::GetPeerInfo(uint32_t playerId, PeerPlayerInfo* out) {
  std::lock_guard lock(m_Lock);
  if (!m_Initialized) return PeerResult::NotInitialized;
  if (!out) return PeerResult::InvalidParam;
  if (m_Role == Role::Idle) return PeerResult::NotConnected;
  // The test for 0 keeps that id from ever matching the local player.
  if (playerId != 0 && playerId == m_LocalId) {
    if (m_Role != Role::InSession) return PeerResult::StillConnecting;
    out->name = m_LocalName;
    out->data = m_LocalData;
    out->playerFlags = kPlayerLocal | (IsHost() ? kPlayerHost : 0);
    return PeerResult::Ok;
  }
  Player* p = FindPlayer(playerId);
  if (!p) return PeerResult::InvalidPlayer;
  // A player can be listed before it has finished joining, which is told apart from an id nobody
  // has.
  if (p->state != Player::State::In) return PeerResult::StillConnecting;
  out->name = p->name;
  out->data = p->data;
  out->playerFlags = p->id == m_HostId ? kPlayerHost : 0;
  return PeerResult::Ok;
}

int32_t PeerObject::Impl::SetApplicationDesc(const PeerApplicationDesc& desc) {
  std::lock_guard lock(m_Lock);
  if (!m_Initialized) return PeerResult::NotInitialized;
  if (!IsHost()) return PeerResult::NotConnected;
  if (desc.sessionName.size() > kMaxNameBytes || desc.reserved.size() > kMaxReservedBytes ||
      desc.maxPlayers > kMaxPlayers)
    return PeerResult::InvalidParam;
  PeerApplicationDesc next = desc;
  next.password.clear();
  PeerGuid zero;
  // A default-made instance means keep the present one. The application id cannot be changed at
  // all.
  if (next.instance == zero) next.instance = m_Desc.instance;
  next.application = m_Desc.application;
  // Worked out in a copy, so the refusal below leaves m_Verifier as it was. No password flag
  // clears it, a given password replaces it, and the flag with an empty password keeps the old one
  // if a password was already required.
  uint8_t verifier[kHashBytes];
  std::memcpy(verifier, m_Verifier, sizeof verifier);
  if (!(desc.flags & kSessionRequirePassword))
    std::memset(verifier, 0, sizeof verifier);
  else if (!desc.password.empty())
    wire::passwordVerifier(next.instance, desc.password, verifier);
  else if (!(m_Desc.flags & kSessionRequirePassword))
    return PeerResult::InvalidParam;  // a password required, and none known
  // Must come before the update is built, which is filled from m_Desc and m_Verifier.
  ApplyDesc(next, verifier);
  wire::DescUpdate update;
  update.desc = m_Desc;
  std::memcpy(update.verifier, m_Verifier, sizeof update.verifier);
  std::vector<uint8_t> packet = wire::encode(update);
  for (auto& [id, p] : m_Players)
    if (p.link && p.link->step == Link::Step::Up) SendControl(p.link, packet);
  if (m_Host) enet_host_flush(m_Host);
  return PeerResult::Ok;
}

int32_t PeerObject::Impl::GetApplicationDesc(PeerApplicationDesc* out) {
  std::lock_guard lock(m_Lock);
  if (!out) return PeerResult::InvalidParam;
  if (m_Role != Role::InSession) return PeerResult::NotConnected;
  *out = m_Desc;
  // m_Players holds only the others, hence the 1: three others give 4. Players still joining are
  // counted too.
  out->currentPlayers = uint32_t(1 + m_Players.size());
  return PeerResult::Ok;
}

int32_t PeerObject::Impl::GetLocalAddress(std::string* out) {
  std::lock_guard lock(m_Lock);
  if (!out) return PeerResult::InvalidParam;
  if (!m_Host) return PeerResult::NotConnected;
  *out = wire::addressText(m_Host->address.host, m_Host->address.port);
  return PeerResult::Ok;
}

// Works in two holds of the lock, with the join between them.
int32_t PeerObject::Impl::Close() {
  {
    std::lock_guard lock(m_Lock);
    if (m_Closed) return PeerResult::Ok;
    // On the service thread, that is from a callback, joining would mean waiting for itself; it
    // returns before anything is changed.
    if (m_Thread.joinable() && std::this_thread::get_id() == m_Thread.get_id()) return PeerResult::InvalidParam;
    m_Closed = true;
    m_Stop = true;
    if (m_Initialized) Wake();
  }
  // Done without the lock, because Run needs the lock to see m_Stop; joining while holding it
  // would never end.
  if (m_Thread.joinable()) m_Thread.join();
  std::lock_guard lock(m_Lock);
  // Leave uses the ENet peers kept in m_Links, so it goes before the links are cleared. With the
  // thread gone, this thread may service ENet itself.
  if (m_Host) Leave();
  m_Links.clear();
  m_Players.clear();
  m_Join.reset();
  m_Role = Role::Idle;
  CloseSockets();
  // Only after the join, since the thread polls and reads this descriptor until it ends.
  if (m_WakeFd >= 0) close(m_WakeFd);
  m_WakeFd = -1;
  // Notices not yet delivered are dropped; with the thread joined, no callback follows Close.
  m_Notices.clear();
  m_Held.clear();
  // Releases a Host call still waiting for its notice; its condition also accepts m_Stop.
  m_DeliveredSignal.notify_all();
  return PeerResult::Ok;
}

void PeerObject::Impl::Leave() {
  // Every linked player sees this one leave now rather than time out, and what was sent last
  // still arrives: ENet closes a link only once its packets are acknowledged, and a receiver
  // would drop what it had not yet handed on when the close came first.
  for (auto& link : m_Links)
    if (link->enet) enet_peer_disconnect_later(link->enet, kLeaveData);
  // A peer that no longer answers can hold up Close for about kLeaveMs and no longer.
  auto deadline = Clock::now() + std::chrono::milliseconds(kLeaveMs);
  ENetEvent event;
  while (Clock::now() < deadline) {
    bool open = false;
    for (size_t i = 0; i < m_Host->peerCount; ++i) open |= m_Host->peers[i].state != ENET_PEER_STATE_DISCONNECTED;
    if (!open) break;
    // Waits up to 5 ms for each event. ENet hands over ownership of a received packet, so it is
    // freed here, undelivered.
    if (enet_host_service(m_Host, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
  }
  enet_host_destroy(m_Host);
  m_Host = nullptr;
}

PeerStats PeerObject::Impl::GetStats() {
  std::lock_guard lock(m_Lock);
  return m_Stats;
}

}  // namespace peer
