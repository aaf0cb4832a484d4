// The layer's start and end, and the NET operations that are one step each.
#include "NetworkLayer.h"
#include "NetSession.h"

#include <cstring>

#include "Shell.h"
#include "Text.h"
#include "interfaces/txt.h"

namespace netlink {

namespace {
// Brings the layer up and down and holds the NET calls that come to little more than a flag, a
// copy or a single packet. Initialize creates the transport object and opens the peer; Shutdown
// leaves the session, closes the peer and empties what remains. The host's setters change its own
// copy and then post the value without loopback, while the getters read the local copy, some of
// them after a pump. Calls that touch the session state hold m_Lock.
constexpr const char* kTextFile = "Network.str";
}

NetworkLayerClass::NetworkLayerClass() = default;
NetworkLayerClass::~NetworkLayerClass() = default;

int NetworkLayerClass::Initialize(OBJInterface* obj, TXTInterface* txt, CLKInterface* clk,
                                  const peer::PeerSettings& settings) {
  os::CriticalLock lock(m_Lock);
  m_Obj = obj;
  m_Txt = txt;
  m_Clk = clk;
  m_Settings = settings;
  ResetDescriptions();
  m_Info.Clear();
  if (m_Txt) m_TextsLoaded = m_Txt->txtLoadTextFile(kTextFile) != 0;
  m_State = kSessionNone;
  m_HostReady = m_Quiet = m_StartFlag = false;
  m_PlayerObjectId = -1;
  m_ReportingType = 0;
  std::memset(&m_LocalPlayer, 0, sizeof m_LocalPlayer);
  m_LocalPlayer.colour = 0xFFFFFFFFu;  // white
  m_LocalPlayer.side = -1;
  m_LocalPlayer.playerId = -1;
  m_Transport = std::make_unique<NetPeerClass>();
  // The factory is copied here, so a later SetTransportFactory does not reach this transport
  // object.
  m_Transport->makeTransport = m_TransportFactory;
  m_PlayersChanged = false;
  m_RequestCounter = 1;
  {
    // m_SharedLock is taken inside m_Lock, here and in Shutdown. Taking them the other way round
    // elsewhere could deadlock.
    os::CriticalLock shared(m_SharedLock);
    m_NextSharedId = 1;
    m_Shared.clear();
  }
  netClearChatMessages();
  OpenPeer();
  return 1;
}

void NetworkLayerClass::Shutdown() {
  os::CriticalLock lock(m_Lock);
  StopReporting();
  m_ReportingType = 0;
  Reset();
  netClearChatMessages();
  m_MessageHandler = nullptr;
  m_SessionHandler = nullptr;
  if (m_Transport) {
    // The peer's callback runs on its own thread and fills the transport object's queues, so the
    // peer is closed before that object is destroyed.
    ClosePeer();
    m_Transport.reset();
  }
  DropAllRecords();
  {
    os::CriticalLock shared(m_SharedLock);
    m_Shared.clear();
  }
  m_SessionData.clear();
  m_EarlySessionData.clear();
  m_SessionDataSet = false;
  m_LocalData.clear();
  m_LocalPlayer.data = nullptr;
  m_LocalPlayer.dataLength = 0;
  if (m_Txt && m_TextsLoaded) m_Txt->txtUnloadTextFile(kTextFile);
  m_TextsLoaded = false;
  m_Obj = nullptr;
  m_Txt = nullptr;
  m_Clk = nullptr;
}

int NetworkLayerClass::netIsAvailable() { return 1; }

void NetworkLayerClass::netDisconnect() {
  os::CriticalLock lock(m_Lock);
  Reset();
}

void NetworkLayerClass::netReserved2(intptr_t) { os::CriticalLock lock(m_Lock); }

void NetworkLayerClass::netSetReporting(int type, const char* text, const ReportingRecord* record) {
  os::CriticalLock lock(m_Lock);
  // A repeated type changes nothing, not even with a new address or record. To search another
  // address the caller must first switch to a different type.
  if (type == m_ReportingType) return;
  StopReporting();
  netClearChatMessages();
  m_ReportingType = type;
  if (type == 0) {
    m_SearchAddress[0] = 0;
  } else if (type == 1) {
    // 23 characters just fit the 24-byte array with the terminator.
    if (text && std::strlen(text) > size_t(kMaxSearchAddress)) {
      // Cut short it would name another host; the search stays a broadcast.
      shellPrintf("...Netlink: the search address %s is longer than %d characters; ignored.", text, kMaxSearchAddress);
      m_SearchAddress[0] = 0;
    } else {
      strCopy(m_SearchAddress, text ? text : "", sizeof m_SearchAddress);
    }
  } else if (type == 2 && record) {
    // Type 2 without a record skips this branch: the type is stored, but no reporter runs.
    m_Reporter.SetAddress(m_Settings.bindAddress, m_ReportBasePort);
    m_ActiveReporter = &m_Reporter;
    m_ActiveReporter->Start(record);
    // Hands over the present players at once, without waiting for the next change.
    UpdateReporting();
  }
}

void NetworkLayerClass::StopReporting() {
  if (!m_ActiveReporter) return;
  m_ActiveReporter->Stop();
  m_ActiveReporter = nullptr;
}

// Called with the object lock held: the reporter answers from its own copy of the players.
void NetworkLayerClass::UpdateReporting() {
  if (!m_ActiveReporter) return;
  std::vector<ReportedPlayer> players;
  players.reserve(m_Players.size());
  for (const NetPlayer& p : m_Players) players.push_back({p.info.name, p.info.side});
  m_Reporter.SetPlayers(std::move(players));
  // In a lobby, or as a client, only the player list is refreshed.
  if (IsHostNow() && m_State == kSessionGame) m_ActiveReporter->SetEnabled(1);
}

int NetworkLayerClass::netGetLocalPlayerId() {
  os::CriticalLock lock(m_Lock);
  return InSession() ? m_LocalId : 0;
}

void NetworkLayerClass::netGetVersionText(char* buffer, int length) {
  if (!buffer || length <= 0) return;
  // In the form hosted sessions carry it, so that a found session's version compares equal.
  strCopy(buffer, storedVersion(shellGetBuildStamp()).c_str(), length);
}

// Reads an atomic without m_Lock, so another thread can poll it while a long operation holds that
// lock.
int NetworkLayerClass::netGetConnectStatus() { return m_ConnectStatus.load(); }

void NetworkLayerClass::netSetSessionData(int length, const void* data) {
  os::CriticalLock lock(m_Lock);
  if (length < 0 || (length > 0 && !data)) return;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Length 0 with null data is allowed and gives an empty block that still counts as set.
  m_SessionData.assign(p, p + length);
  m_SessionDataSet = true;
  m_SessionDataChanged = false;
  // A client's mode sets its block after the host's has come: the host's holds.
  if (!m_EarlySessionData.empty() && m_EarlySessionData.size() == size_t(length) && InSession() && !IsHostNow()) {
    m_SessionData = m_EarlySessionData;
    m_SessionDataChanged = true;
  }
  // The early block gets one chance: if it has 64 bytes and the caller sets 60, it is dropped
  // here.
  m_EarlySessionData.clear();
}

int NetworkLayerClass::netSendSessionData(const void* data) {
  os::CriticalLock lock(m_Lock);
  if (!IsHostNow() || !m_SessionDataSet || !data) return 0;
  // Copies as many bytes as netSetSessionData fixed, so data must hold at least that many. The
  // same goes for the buffer of netGetSessionData.
  std::memcpy(m_SessionData.data(), data, m_SessionData.size());
  PostPacket(0, NetMessageType::SessionData, int(m_SessionData.size()), m_SessionData.data(),
             kFlagsGuaranteedHighNoLoopback);
  PumpMessages();
  return 0;
}

int NetworkLayerClass::netGetSessionData(void* buffer) {
  os::CriticalLock lock(m_Lock);
  if (!m_SessionDataSet || !buffer) return 0;
  // Pumps first, so that a block still waiting in the queue is handled before the copy.
  PumpMessages();
  std::memcpy(buffer, m_SessionData.data(), m_SessionData.size());
  return 0;
}

void NetworkLayerClass::netSetSessionHandler(NetSessionHandler handler) {
  os::CriticalLock lock(m_Lock);
  m_SessionHandler = handler;
}

int NetworkLayerClass::netIsHost() {
  os::CriticalLock lock(m_Lock);
  PumpMessages();
  return IsHostNow() ? 1 : 0;
}

void NetworkLayerClass::netGetSessionName(char* buffer, int length) {
  os::CriticalLock lock(m_Lock);
  if (!buffer || length <= 0) return;
  const char* name = m_State == kSessionLobby ? m_Lobby.name.c_str() : m_State == kSessionGame ? m_Info.Name().c_str() : "";
  strCopy(buffer, name, length);
}

void NetworkLayerClass::netSetStartFlag() {
  os::CriticalLock lock(m_Lock);
  if (!IsHostNow()) return;
  // Set directly, because the packet below does not come back to its sender.
  m_StartFlag = true;
  uint8_t flag = 1;
  PostPacket(0, NetMessageType::StartFlag, 1, &flag, kFlagsGuaranteedHighNoLoopback);
  PumpMessages();
}

void NetworkLayerClass::netClearStartFlag() {
  os::CriticalLock lock(m_Lock);
  if (!IsHostNow()) return;
  m_StartFlag = false;
  uint8_t flag = 0;
  PostPacket(0, NetMessageType::StartFlag, 1, &flag, kFlagsGuaranteedHighNoLoopback);
  PumpMessages();
}

int NetworkLayerClass::netGetStartFlag() {
  os::CriticalLock lock(m_Lock);
  // Does not pump, unlike netIsHostReady, so it shows what earlier pumps have brought in.
  return InSession() && m_StartFlag ? 1 : 0;
}

void NetworkLayerClass::netSetMessageHandler(intptr_t, NetMessageHandler handler) {
  os::CriticalLock lock(m_Lock);
  m_MessageHandler = handler;
}

void NetworkLayerClass::netBroadcastMessage(int messageId, int length, const void* data) {
  os::CriticalLock lock(m_Lock);
  // Four bytes of the slot go to the message id, which leaves kSlotDataBytes - 4 for the data.
  if (length < 0 || length > kSlotDataBytes - 4 || (length > 0 && !data)) {
    shellPrintf("...Netlink: game message %d of %d bytes not sent.", messageId, length);
    return;
  }
  uint8_t body[kSlotDataBytes];
  // The id goes lowest byte first, whatever the machine's own order: 0x01020304 is sent as 04 03
  // 02 01.
  for (int i = 0; i < 4; ++i) body[i] = uint8_t(uint32_t(messageId) >> (8 * i));
  if (length) std::memcpy(body + 4, data, size_t(length));
  PostPacket(0, NetMessageType::GameMessage, length + 4, body, kFlagsGuaranteedHighNoLoopback);
}

void NetworkLayerClass::netSetHostReady(int value) {
  os::CriticalLock lock(m_Lock);
  if (!IsHostNow()) return;
  // Only the low byte counts, here as in the packet, so both sides agree: 256 means not ready.
  m_HostReady = uint8_t(value) != 0;
  uint8_t flag = uint8_t(value);
  PostPacket(0, NetMessageType::HostReady, 1, &flag, kFlagsGuaranteedHighNoLoopback);
  PumpMessages();
}

int NetworkLayerClass::netIsHostReady() {
  os::CriticalLock lock(m_Lock);
  if (!InSession()) return 0;
  PumpMessages();
  return m_HostReady ? 1 : 0;
}

int32_t NetworkLayerClass::netGetMessageSender() {
  os::CriticalLock lock(m_Lock);
  return m_MessageSender;
}

void NetworkLayerClass::PostPacket(int32_t target, NetMessageType type, int length, const void* data, uint32_t flags) {
  // Before Initialize and after Shutdown there is no transport, and the packet is silently
  // dropped.
  if (m_Transport) m_Transport->PostPacket(target, type, length, data, flags);
}

}  // namespace netlink
