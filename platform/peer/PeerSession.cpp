// Links, players and the session: how a joiner gets in, how the players link to it, what
// happens when one leaves, and who takes over from a host that leaves.
//
// A join: the joiner connects to the host, which challenges it; the joiner proves it knows the
// password with a keyed hash of the challenge. The host gives it an id, the list of players and
// one fresh secret for each pair, and tells each player (Expect) that the joiner will link to it
// with that secret. The joiner links to every player in the same way (challenge, Hello, HelloAck,
// both sides proving they hold the pair's secret), and only when every link is up does it
// finish (its own CreatePlayer notices, then ConnectComplete) and tell everyone (In). A player
// sees a joiner only once its In (or its first data) has come, so nobody ever hears from a
// player it does not know. The sender of every packet is the player its link proved to be.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "PeerImpl.h"

namespace peer {

bool PeerObject::Impl::EnsureHost(const std::string& deviceAddress, int32_t* result) {
  if (m_Host) return true;
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = 0;
  const std::string& where = deviceAddress.empty() ? m_Settings.bindAddress : deviceAddress;
  if (!where.empty()) {
    uint32_t ip = 0;
    uint16_t port = 0;
    std::string error;
    if (!wire::parseAddress(where, 0, &ip, &port, &error)) {
      if (m_Settings.log) m_Settings.log(("Peer: bad device address: " + error).c_str());
      *result = PeerResult::InvalidParam;
      return false;
    }
    address.host = ip;
    address.port = port;
  }
  m_Host = enet_host_create(&address, kEnetPeers, kChannels, 0, 0);
  if (!m_Host) {
    if (m_Settings.log)
      m_Settings.log(("Peer: cannot open a session socket at " + wire::addressText(address.host, address.port)).c_str());
    *result = PeerResult::NetworkFailure;
    return false;
  }
  // The largest control packet: a welcome listing every player with its data.
  m_Host->maximumPacketSize = size_t(kMaxPlayers) * (kMaxPeerDataBytes + kMaxNameBytes + 64) + kMaxReservedBytes + 1024;
  return true;
}

PeerObject::Impl::Link* PeerObject::Impl::AddLink(ENetPeer* enet, Link::Step step) {
  auto link = std::make_unique<Link>();
  link->enet = enet;
  link->step = step;
  link->deadline = Clock::now() + std::chrono::milliseconds(kHandshakeMs);
  randomBytes(link->challenge, sizeof link->challenge);
  randomBytes(link->helloNonce, sizeof link->helloNonce);
  enet->data = link.get();
  enet_peer_timeout(enet, 0, m_Settings.linkTimeoutMinMs, m_Settings.linkTimeoutMaxMs);
  m_Links.push_back(std::move(link));
  return m_Links.back().get();
}

PeerObject::Impl::Link* PeerObject::Impl::OpenLink(uint32_t ip, uint16_t port, uint32_t playerId, bool toHost) {
  ENetAddress address;
  address.host = ip;
  address.port = port;
  ENetPeer* enet = enet_host_connect(m_Host, &address, kChannels, wire::kConnectMagic);
  if (!enet) return nullptr;
  Link* link = AddLink(enet, Link::Step::Connecting);
  link->outgoing = true;
  link->toHost = toHost;
  link->playerId = playerId;
  return link;
}

PeerObject::Impl::Link* PeerObject::Impl::AcceptLink(ENetPeer* enet) { return AddLink(enet, Link::Step::AwaitJoinOrHello); }

void PeerObject::Impl::SendControl(Link* link, const std::vector<uint8_t>& bytes) {
  if (!link || !link->enet) return;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (packet && enet_peer_send(link->enet, 0, packet) < 0) enet_packet_destroy(packet);
}

void PeerObject::Impl::Disconnect(Link* link, uint32_t data) {
  if (link->enet) {
    link->enet->data = nullptr;
    enet_peer_disconnect(link->enet, data);
    link->enet = nullptr;
  }
  ForgetLink(link);
}

void PeerObject::Impl::ForgetLink(Link* link) {
  for (auto& [id, p] : m_Players)
    if (p.link == link) p.link = nullptr;
  if (m_Join && m_Join->hostLink == link) m_Join->hostLink = nullptr;
  auto it = std::find_if(m_Links.begin(), m_Links.end(), [&](const auto& l) { return l.get() == link; });
  if (it != m_Links.end()) m_Links.erase(it);
}

PeerObject::Impl::Player* PeerObject::Impl::FindPlayer(uint32_t id) {
  auto it = m_Players.find(id);
  return it == m_Players.end() ? nullptr : &it->second;
}

uint32_t PeerObject::Impl::NextPlayerId() {
  // Ids stay positive as 32-bit signed numbers: the layer above keeps -1 for none.
  do {
    ++m_HighestId;
    if (m_HighestId == 0 || m_HighestId > 0x7FFFFFFF) m_HighestId = 1;
  } while (m_HighestId == m_LocalId || m_Players.count(m_HighestId));
  return m_HighestId;
}

void PeerObject::Impl::ApplyDesc(const PeerApplicationDesc& desc, const uint8_t verifier[kHashBytes]) {
  m_Desc = desc;
  m_Desc.password.clear();
  std::memcpy(m_Verifier, verifier, kHashBytes);
}

// ---- the join, on the joiner's side ------------------------------------------------------------

void PeerObject::Impl::HandleChallenge(Link* link, const uint8_t* body, size_t length) {
  wire::Challenge challenge;
  if (!wire::decode(body, length, &challenge)) {
    ++m_Stats.malformed;
    return;
  }
  if (link->toHost) {
    if (!m_Join) return;
    wire::Join join;
    join.application = m_Join->desc.application;
    uint8_t verifier[kHashBytes] = {};
    if (!m_Join->desc.password.empty()) wire::passwordVerifier(challenge.instance, m_Join->desc.password, verifier);
    wire::joinProof(verifier, challenge.nonce, join.proof);
    join.name = m_LocalName;
    join.data = m_LocalData;
    SendControl(link, wire::encode(join));
    link->step = Link::Step::AwaitWelcome;
    return;
  }
  Player* player = FindPlayer(link->playerId);
  if (!player) {
    Disconnect(link, 0);
    return;
  }
  wire::Hello hello;
  hello.id = m_LocalId;
  wire::helloProof(player->token, challenge.nonce, hello.proof);
  std::memcpy(hello.nonce, link->helloNonce, sizeof hello.nonce);
  SendControl(link, wire::encode(hello));
  link->step = Link::Step::AwaitHelloAck;
}

void PeerObject::Impl::HandleWelcome(Link* link, const uint8_t* body, size_t length) {
  wire::Welcome welcome;
  bool ok = wire::decode(body, length, &welcome) && welcome.yourId != 0 && welcome.hostId != 0 &&
            welcome.yourId != welcome.hostId && welcome.yourId <= 0x7FFFFFFF && welcome.hostId <= 0x7FFFFFFF;
  std::vector<uint32_t> ids{welcome.yourId, welcome.hostId};
  for (const wire::PlayerEntry& e : welcome.players) ids.push_back(e.id);
  std::sort(ids.begin(), ids.end());
  ok = ok && std::adjacent_find(ids.begin(), ids.end()) == ids.end() && ids.front() != 0 && ids.back() <= 0x7FFFFFFF;
  if (!ok) {
    ++m_Stats.malformed;
    FinishJoin(PeerResult::HostRejected, "the host's welcome does not add up");
    return;
  }
  m_LocalId = welcome.yourId;
  m_HostId = welcome.hostId;
  m_HighestId = std::max(welcome.highestId, ids.back());
  ApplyDesc(welcome.desc, welcome.verifier);
  link->playerId = welcome.hostId;
  link->step = Link::Step::Up;
  m_Join->welcomed = true;

  Player host;
  host.id = welcome.hostId;
  host.name = welcome.hostName;
  host.data = welcome.hostData;
  host.ip = link->enet->address.host;
  host.port = link->enet->address.port;
  host.state = Player::State::Linked;
  host.sentIn = true;
  host.fromWelcome = true;
  host.link = link;
  m_Players[host.id] = host;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kPendingPlayerMs);
  for (const wire::PlayerEntry& e : welcome.players) {
    Player p;
    p.id = e.id;
    p.name = e.name;
    p.data = e.data;
    p.ip = e.ip;
    p.port = e.port;
    std::memcpy(p.token, e.token, sizeof p.token);
    p.state = Player::State::Expected;
    p.fromWelcome = true;
    p.deadline = deadline;
    p.link = OpenLink(e.ip, e.port, e.id, false);
    if (!p.link) {
      FinishJoin(PeerResult::NetworkFailure, "no link could be opened to a player");
      return;
    }
    m_Players[p.id] = p;
  }
  CheckJoinComplete();
}

void PeerObject::Impl::HandleHelloAck(Link* link, const uint8_t* body, size_t length) {
  wire::HelloAck ack;
  Player* player = FindPlayer(link->playerId);
  bool ok = wire::decode(body, length, &ack) && player && ack.id == link->playerId;
  if (ok) {
    uint8_t expected[kHashBytes];
    wire::helloAckProof(player->token, link->helloNonce, expected);
    ok = sameBytes(expected, ack.proof, kHashBytes);
  }
  if (!ok) {
    // Someone else answers at that player's address: this join cannot be trusted.
    ++m_Stats.unknownPeer;
    FinishJoin(PeerResult::HostRejected, "a player's answer did not prove it");
    return;
  }
  link->step = Link::Step::Up;
  player->state = Player::State::Linked;
  player->sentIn = ack.in != 0;
  CheckJoinComplete();
}

void PeerObject::Impl::CheckJoinComplete() {
  if (!m_Join || !m_Join->welcomed) return;
  for (const auto& [id, p] : m_Players)
    if (p.fromWelcome && p.state != Player::State::Linked) return;
  CompleteJoin();
}

void PeerObject::Impl::CompleteJoin() {
  uint32_t handle = m_Join->handle;
  m_Join.reset();
  m_Role = Role::InSession;
  // Itself, the host, then everyone else who has finished joining; the rest as their In comes.
  QueuePlayerNotice(PeerMessageId::CreatePlayer, m_LocalId);
  if (Player* host = FindPlayer(m_HostId)) Admit(*host);
  for (auto& [id, p] : m_Players)
    if (p.state == Player::State::Linked && p.sentIn) Admit(p);
  Notice done{PeerMessageId::ConnectComplete};
  done.value = handle;
  done.result = PeerResult::Ok;
  Queue(std::move(done));
  std::vector<uint8_t> in = wire::encodeIn();
  for (auto& link : m_Links)
    if (link->step == Link::Step::Up) SendControl(link.get(), in);
}

void PeerObject::Impl::FinishJoin(int32_t result, const char* why) {
  if (!m_Join) return;
  if (result != PeerResult::Cancelled && m_Settings.log)
    m_Settings.log((std::string("Peer: the join failed: ") + why).c_str());
  Notice done{PeerMessageId::ConnectComplete};
  done.value = m_Join->handle;
  done.result = result;
  m_Join.reset();
  Queue(std::move(done));
  ResetSession();
}

// ---- the join, on the host's and the players' side ---------------------------------------------

void PeerObject::Impl::Refuse(Link* link, int32_t result) {
  ++m_Stats.joinsRefused;
  SendControl(link, wire::encodeRefuse(result));
  // Later, so the refusal goes out before the link closes.
  if (link->enet) enet_peer_disconnect_later(link->enet, 0);
  link->step = Link::Step::Closing;
}

void PeerObject::Impl::HandleJoin(Link* link, const uint8_t* body, size_t length) {
  wire::Join join;
  if (!wire::decode(body, length, &join)) {
    ++m_Stats.malformed;
    return Refuse(link, PeerResult::HostRejected);
  }
  if (!IsHost()) return Refuse(link, PeerResult::HostRejected);
  if (!(join.application == m_Desc.application)) {
    ++m_Stats.otherApplication;
    return Refuse(link, PeerResult::InvalidApplication);
  }
  if (m_Desc.flags & kSessionJoinsClosed) return Refuse(link, PeerResult::HostRejected);
  if (m_Desc.flags & kSessionRequirePassword) {
    uint8_t expected[kHashBytes];
    wire::joinProof(m_Verifier, link->challenge, expected);
    if (!sameBytes(expected, join.proof, kHashBytes)) return Refuse(link, PeerResult::InvalidPassword);
  }
  // Joiners not yet in count too, so that two at once cannot overfill the session.
  if (m_Desc.maxPlayers > 0 && 1 + m_Players.size() >= m_Desc.maxPlayers) return Refuse(link, PeerResult::SessionFull);
  if (m_Players.size() + 1 >= kMaxPlayers) return Refuse(link, PeerResult::SessionFull);

  Player joiner;
  joiner.id = NextPlayerId();
  joiner.name = join.name;
  joiner.data = join.data;
  joiner.ip = link->enet->address.host;
  joiner.port = link->enet->address.port;
  joiner.state = Player::State::Linked;
  joiner.link = link;
  joiner.deadline = Clock::now() + std::chrono::milliseconds(kPendingPlayerMs);

  wire::Welcome welcome;
  welcome.yourId = joiner.id;
  welcome.hostId = m_LocalId;
  welcome.highestId = m_HighestId;
  welcome.desc = m_Desc;
  welcome.desc.currentPlayers = uint32_t(2 + m_Players.size());
  std::memcpy(welcome.verifier, m_Verifier, sizeof welcome.verifier);
  welcome.hostName = m_LocalName;
  welcome.hostData = m_LocalData;
  wire::PlayerEntry expect{joiner.id, joiner.ip, joiner.port, {}, joiner.name, joiner.data};
  for (auto& [id, p] : m_Players) {
    if (!p.link || p.link->step != Link::Step::Up) continue;
    wire::PlayerEntry entry{p.id, p.ip, p.port, {}, p.name, p.data};
    randomBytes(entry.token, sizeof entry.token);
    std::memcpy(expect.token, entry.token, sizeof expect.token);
    welcome.players.push_back(entry);
    SendControl(p.link, wire::encodeExpect(expect));
  }
  m_Players[joiner.id] = joiner;
  link->playerId = joiner.id;
  link->step = Link::Step::Up;
  SendControl(link, wire::encode(welcome));
}

void PeerObject::Impl::HandleExpect(Link* link, const uint8_t* body, size_t length) {
  wire::PlayerEntry entry;
  if (link->playerId != m_HostId || !wire::decodeExpect(body, length, &entry) || entry.id == 0 ||
      entry.id > 0x7FFFFFFF || entry.id == m_LocalId || FindPlayer(entry.id)) {
    ++m_Stats.malformed;
    return;
  }
  Player p;
  p.id = entry.id;
  p.name = entry.name;
  p.data = entry.data;
  p.ip = entry.ip;
  p.port = entry.port;
  std::memcpy(p.token, entry.token, sizeof p.token);
  p.state = Player::State::Expected;
  p.deadline = Clock::now() + std::chrono::milliseconds(kPendingPlayerMs);
  m_Players[p.id] = p;
  m_HighestId = std::max(m_HighestId, p.id);
  // A Hello may have come first, by the shorter way.
  std::vector<Link*> waiting;
  for (auto& l : m_Links)
    if (!l->heldHello.empty() && l->step == Link::Step::AwaitJoinOrHello) waiting.push_back(l.get());
  for (Link* l : waiting) {
    std::vector<uint8_t> held = std::move(l->heldHello);
    l->heldHello.clear();
    HandleHello(l, held.data(), held.size());
  }
}

void PeerObject::Impl::HandleHello(Link* link, const uint8_t* body, size_t length) {
  wire::Hello hello;
  if (!wire::decode(body, length, &hello)) {
    ++m_Stats.malformed;
    return Disconnect(link, 0);
  }
  Player* player = FindPlayer(hello.id);
  if (!player) {
    if (link->heldHello.empty()) {
      link->heldHello.assign(body, body + length);
      return;
    }
    ++m_Stats.unknownPeer;
    return Disconnect(link, 0);
  }
  uint8_t expected[kHashBytes];
  wire::helloProof(player->token, link->challenge, expected);
  // Only a player the host announced, only once, and only with the pair's secret: no link can
  // take the id of a player who is in already.
  if (player->state != Player::State::Expected || !sameBytes(expected, hello.proof, kHashBytes)) {
    ++m_Stats.unknownPeer;
    return Disconnect(link, 0);
  }
  player->state = Player::State::Linked;
  player->link = link;
  player->deadline = Clock::now() + std::chrono::milliseconds(kPendingPlayerMs);
  link->playerId = player->id;
  link->step = Link::Step::Up;
  wire::HelloAck ack;
  ack.id = m_LocalId;
  wire::helloAckProof(player->token, hello.nonce, ack.proof);
  ack.in = m_Role == Role::InSession;
  SendControl(link, wire::encode(ack));
}

void PeerObject::Impl::HandleIn(Link* link) {
  Player* player = FindPlayer(link->playerId);
  if (!player) return;
  player->sentIn = true;
  if (m_Role == Role::InSession && player->state == Player::State::Linked) Admit(*player);
}

void PeerObject::Impl::Admit(Player& player) {
  player.state = Player::State::In;
  QueuePlayerNotice(PeerMessageId::CreatePlayer, player.id);
}

void PeerObject::Impl::HandleInfo(Link* link, const uint8_t* body, size_t length) {
  wire::Info info;
  Player* player = FindPlayer(link->playerId);
  if (!player || !wire::decode(body, length, &info)) {
    ++m_Stats.malformed;
    return;
  }
  player->name = info.name;
  player->data = info.data;
  if (player->state == Player::State::In) QueuePlayerNotice(PeerMessageId::PeerInfo, player->id);
}

void PeerObject::Impl::HandleDesc(Link* link, const uint8_t* body, size_t length) {
  wire::DescUpdate update;
  if (link->playerId != m_HostId || !wire::decode(body, length, &update)) {
    ++m_Stats.malformed;
    return;
  }
  ApplyDesc(update.desc, update.verifier);
}

void PeerObject::Impl::HandleDrop(Link* link, const uint8_t* body, size_t length) {
  uint32_t id = 0;
  if (link->playerId != m_HostId || !wire::decodeDrop(body, length, &id)) {
    ++m_Stats.malformed;
    return;
  }
  Player* player = FindPlayer(id);
  if (!player || player->state == Player::State::In) return;
  if (player->link) Disconnect(player->link, 0);
  m_Players.erase(id);
}

void PeerObject::Impl::HandleData(Link* link, const uint8_t* body, size_t length) {
  Player* player = FindPlayer(link->playerId);
  if (!player || m_Role != Role::InSession) {
    ++m_Stats.unknownPeer;
    return;
  }
  // Data overtook the sender's In on another channel: it has finished joining.
  if (player->state == Player::State::Linked) {
    player->sentIn = true;
    Admit(*player);
  }
  Notice n{PeerMessageId::Receive};
  n.value = player->id;
  if (m_Receiving) {
    // Handed on as it came, without a copy.
    n.packet.reset(m_Receiving);
    n.offset = size_t(body - m_Receiving->data);
    m_Receiving = nullptr;
  } else {
    n.data.assign(body, body + length);
  }
  Queue(std::move(n));
}

// ---- leaving ----------------------------------------------------------------------------------

void PeerObject::Impl::HandleLinkLost(uint32_t playerId, bool toHost, uint32_t data) {
  int32_t reason = data == kLeaveData ? PeerResult::Ok : data == kEndData ? PeerResult::NotConnected : PeerResult::ConnectionLost;
  if (toHost && m_Join) {
    int32_t result = m_Join->refusal        ? m_Join->refusal
                     : m_Join->connected ? PeerResult::HostRejected
                                         : PeerResult::HostNotFound;
    FinishJoin(result, "the link to the host closed");
    return;
  }
  Player* player = playerId ? FindPlayer(playerId) : nullptr;
  if (!player) return;
  if (m_Join) {
    // A player that left while we joined: the join goes on without it.
    m_Players.erase(playerId);
    CheckJoinComplete();
    return;
  }
  if (player->state == Player::State::In) {
    RemovePlayer(playerId, reason);
    if (playerId == m_HostId) HostLeft(playerId);
    return;
  }
  m_Players.erase(playerId);
  if (IsHost()) {
    std::vector<uint8_t> drop = wire::encodeDrop(playerId);
    for (auto& [id, p] : m_Players)
      if (p.link && p.link->step == Link::Step::Up) SendControl(p.link, drop);
  }
}

void PeerObject::Impl::RemovePlayer(uint32_t id, int32_t reason) {
  m_Players.erase(id);
  m_Held.erase(std::remove_if(m_Held.begin(), m_Held.end(), [&](const HeldPacket& h) { return h.target == id; }),
               m_Held.end());
  QueuePlayerNotice(PeerMessageId::DestroyPlayer, id, reason);
}

void PeerObject::Impl::HostLeft(uint32_t oldHost) {
  if (!(m_Desc.flags & kSessionMigrateHost)) {
    EndSession(PeerResult::ConnectionLost);
    return;
  }
  // Every player that saw the same players go picks the same one: the lowest id still in.
  uint32_t next = m_LocalId;
  for (const auto& [id, p] : m_Players)
    if (p.state == Player::State::In) next = std::min(next, id);
  // Joiners half way through the old host cannot finish; they will try again.
  std::vector<uint32_t> joining;
  for (const auto& [id, p] : m_Players)
    if (p.state != Player::State::In) joining.push_back(id);
  for (uint32_t id : joining) {
    if (Player* p = FindPlayer(id); p && p->link) Disconnect(p->link, 0);
    m_Players.erase(id);
  }
  m_HostId = next;
  QueuePlayerNotice(PeerMessageId::HostMigrate, next);
  if (next == m_LocalId) BecomeHost();
}

void PeerObject::Impl::BecomeHost() {
  if (!EnsureQuerySocket() || !OpenListenSockets()) {
    if (m_Settings.log) m_Settings.log("Peer: the new host cannot answer enumerations");
  }
}

void PeerObject::Impl::EndSession(int32_t reason) {
  for (const auto& [id, p] : m_Players)
    if (p.state == Player::State::In) QueuePlayerNotice(PeerMessageId::DestroyPlayer, id, PeerResult::NotConnected);
  QueuePlayerNotice(PeerMessageId::DestroyPlayer, m_LocalId, PeerResult::NotConnected);
  Notice end{PeerMessageId::TerminateSession};
  end.result = reason;
  Queue(std::move(end));
  // The others learn that this one did not leave of its own: their session is ending too.
  ResetSession(kEndData);
}

void PeerObject::Impl::ResetSession(uint32_t disconnectData) {
  std::vector<Link*> links;
  for (auto& link : m_Links) links.push_back(link.get());
  for (Link* link : links) Disconnect(link, disconnectData);
  m_Players.clear();
  m_Join.reset();
  m_Role = Role::Idle;
  m_LocalId = m_HostId = 0;
  m_Desc = PeerApplicationDesc();
  std::memset(m_Verifier, 0, sizeof m_Verifier);
  m_Held.clear();
  for (int& fd : m_ListenSockets)
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
}

// ---- sending ----------------------------------------------------------------------------------

void PeerObject::Impl::SendNow(Player& player, uint8_t channel, ENetPacket* packet) {
  if (!player.link || !player.link->enet) return;
  enet_peer_send(player.link->enet, channel, packet);  // ENet takes its own reference
}

void PeerObject::Impl::SendData(Player& player, uint8_t channel, ENetPacket* packet) {
  const PeerFaults& f = m_Settings.faults;
  Clock::time_point now = Clock::now();
  if (!(packet->flags & ENET_PACKET_FLAG_RELIABLE) && (f.dropPercent || f.delayPercent || f.reorderPercent)) {
    auto roll = [&] { return m_FaultRandom() % 100; };
    if (roll() < f.dropPercent) {
      ++m_Stats.faultsApplied;
      return;
    }
    bool reorder = roll() < f.reorderPercent;
    bool delay = !reorder && roll() < f.delayPercent;
    if (reorder || delay) {
      ++m_Stats.faultsApplied;
      // A sequenced packet that comes late is one its receiver drops; ENet numbers packets as
      // they go, so holding one back here would only make it look new.
      if (!(packet->flags & ENET_PACKET_FLAG_UNSEQUENCED)) return;
      HeldPacket held;
      held.target = player.id;
      held.channel = channel;
      held.packet = PacketRef(packet);
      held.due = now + std::chrono::milliseconds(delay ? f.delayMs : 0);
      held.untilNext = reorder;
      m_Held.push_back(std::move(held));
      return;
    }
  }
  SendNow(player, channel, packet);
  ReleaseHeld(player.id, now, true);
}

void PeerObject::Impl::ReleaseHeld(uint32_t target, Clock::time_point, bool afterSend) {
  if (!afterSend) return;
  // The packets held for reordering follow the one that went out just now.
  for (size_t i = 0; i < m_Held.size();) {
    if (m_Held[i].target != target || !m_Held[i].untilNext) {
      ++i;
      continue;
    }
    HeldPacket held = std::move(m_Held[i]);
    m_Held.erase(m_Held.begin() + long(i));
    if (Player* p = FindPlayer(target)) SendNow(*p, held.channel, held.packet.Get());
  }
}

}  // namespace peer
