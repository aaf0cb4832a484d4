// Sessions: the lobby, hosting, finding and joining a game, enumerating, launching, leaving, and
// the reset that ends them all. Every wait on a completion is bounded; one that never comes ends
// the operation as a failure, with a line in the debug output.
#include <algorithm>
#include <cstring>

#include "NetworkLayer.h"
#include "Shell.h"
#include "Text.h"

namespace netlink {

namespace {
// Drives the transport through entering a lobby and hosting, finding, joining, launching and
// leaving a game. The callers run in a fixed order: leave the lobby if in it, publish the local
// player, describe or find the session, then host or connect, and set m_State only on success. The
// transport's completions reach the waiting code through events and through fields guarded by the
// transport's own lock. Reset closes and reopens the transport, so whatever was published before
// it must be published again. netUpdate is the regular step that pumps messages, advances the
// objects or the clock, and carries out a lobby re-entry that has come due.
constexpr uint32_t kReenterStepMs = 1000;

// Both sides have to be cut to the same length, or a longer local stamp would never match its own
// stored form.
bool sameVersion(const char* stored, const char* local) {
  // The reserved data keeps 9 characters of the stamp: compare as much of the local one.
  return strEqual(stored, storedVersion(local).c_str(), 0) != 0;
}
}  // namespace

// Without an application, or when it has no GUID, the result stays as PeerGuid constructs it.
peer::PeerGuid NetworkLayerClass::ApplicationGuid() const {
  peer::PeerGuid g;
  if (g_Shell.app)
    if (const KeshGuid* guid = g_Shell.app->appGetApplicationGuid()) std::memcpy(g.bytes, guid->bytes, 16);
  return g;
}

// Gives the lobby its fixed name and lets both sessions pass to another host when theirs leaves.
// The game gets its name later, from Describe.
void NetworkLayerClass::ResetDescriptions() {
  peer::PeerGuid application = ApplicationGuid();
  m_Lobby.Reset(application, false);
  m_Lobby.name = kLobbySessionName;
  m_Lobby.desc.sessionName = kLobbySessionName;
  m_Lobby.desc.flags = peer::kSessionMigrateHost;
  m_Game.Reset(application, false);
  m_Game.desc.flags = peer::kSessionMigrateHost;
}

bool NetworkLayerClass::OpenPeer() { return m_Transport && m_Transport->Open(m_Settings); }

void NetworkLayerClass::ClosePeer() {
  if (m_Transport) m_Transport->Close();
}

// Rebuilds m_Game from nothing, so no field of an earlier session survives. Negative player
// numbers become 0, and only as much of the version is stored as storedVersion keeps.
void NetworkLayerClass::Describe(const SessionInfo& info) {
  SessionDescription& d = m_Game;
  d.Reset(ApplicationGuid(), false);
  if (info.sessionName) d.name = info.sessionName;
  d.desc.sessionName = d.name;
  d.desc.maxPlayers = info.maxPlayers > 0 ? uint32_t(info.maxPlayers) : 0;
  d.desc.currentPlayers = info.currentPlayers > 0 ? uint32_t(info.currentPlayers) : 0;
  d.desc.flags = 0;
  // A password is required only when the flag is 1 and the text is not empty; a flag of 1 with no
  // text leaves the session open. This assigns the flags, so the host migration flag has to be
  // added after it.
  if (info.passwordFlag == 1 && !strIsEmpty(info.password)) {
    d.desc.flags = peer::kSessionRequirePassword;
    d.password = info.password;
    d.desc.password = info.password;
  }
  if (info.address) d.address = info.address;
  d.desc.flags |= peer::kSessionMigrateHost;
  SessionReservedData reserved;
  strCopy(reserved.version, storedVersion(info.version).c_str(), kVersionBytes);
  reserved.passwordFlag = info.passwordFlag;
  reserved.gameType = info.gameType;
  reserved.sessionState = info.sessionState;
  if (info.extraData && info.extraLength > 0) {
    const uint8_t* extra = static_cast<const uint8_t*>(info.extraData);
    reserved.extra.assign(extra, extra + info.extraLength);
  }
  d.desc.reserved = packReservedData(reserved);
}

// Sends the stored local player and its data block as this peer's information. The data pointer is
// set again first, because m_LocalData may have been reassigned since. A refusal is logged and
// returned as false.
bool NetworkLayerClass::PublishLocalPlayer() {
  if (!m_Transport || !m_Transport->object) return false;
  m_LocalPlayer.data = m_LocalData.empty() ? nullptr : m_LocalData.data();
  m_LocalPlayer.dataLength = int32_t(m_LocalData.size());
  std::vector<uint8_t> info = packPlayerRecord(m_LocalPlayer, m_LocalData);
  int32_t r = m_Transport->object->SetPeerInfo(m_LocalPlayer.name, info.data(), uint32_t(info.size()));
  if (r != peer::PeerResult::Ok) {
    shellPrintf("...Netlink: unable to publish the player information <HRESULT: %d>", r);
    return false;
  }
  return true;
}

// Waits for the cancelled enumeration to end, so the caller can then let go of what it was filling
// in. If the cancel is not accepted there is nothing to wait for. The wait is bounded and only
// logs when it runs out.
void NetworkLayerClass::CancelEnumerations() {
  NetPeerClass& t = *m_Transport;
  if (!t.object) return;
  if (t.object->CancelAsyncOperation(0, peer::kCancelEnumerations) != peer::PeerResult::Ok) return;
  if (!t.enumerationFinished.Wait(m_Waits.completionMarginMs))
    shellPrintf("...Netlink: an enumeration did not end within %u ms of its cancel.", m_Waits.completionMarginMs);
}

// Starts an endless enumeration and blocks until a host answers or the time is up; 0 means the
// transport's default time. While it runs, pendingFind points at d, so d must stay alive until the
// pointer is cleared at the end.
bool NetworkLayerClass::FindHost(SessionDescription& d, uint32_t timeoutMs) {
  NetPeerClass& t = *m_Transport;
  if (!t.initialised || !t.object) return false;
  if (timeoutMs == 0) timeoutMs = t.defaultTimeoutMs;
  {
    // The target and the events are prepared before EnumHosts, because an answer may come at once:
    // resetting hostFound afterwards could wipe out that answer. The lock is released before the
    // wait.
    os::CriticalLock transport(t.lock);
    t.pendingFind = &d;
    t.enumCallback = nullptr;
    // The Reset below clears the description, so the name is saved first and put back as the one
    // to search for.
    std::string name = d.name, address = d.address;
    d.Reset(ApplicationGuid(), true);
    d.desc.sessionName = name;
    t.hostFound.Reset();
    t.enumerationFinished.Reset();
    uint32_t handle = 0;
    int32_t r = t.object->EnumHosts(ApplicationGuid(), d.address, peer::kInfinite, 0, 0, &handle);
    if (r != peer::PeerResult::Ok) {
      shellPrintf("Error calling EnumHost! <HRESULT: %d>", r);
      t.pendingFind = nullptr;
      return false;
    }
    t.enumHandle = handle;
  }
  bool found = t.hostFound.Wait(timeoutMs);
  // Found or not, the enumeration ends here: left running it would query the network for good.
  CancelEnumerations();
  // Cleared under the lock once the enumeration is over, so no late answer is written into d.
  os::CriticalLock transport(t.lock);
  t.pendingFind = nullptr;
  return found;
}

bool NetworkLayerClass::HostSession(SessionDescription& d) {
  NetPeerClass& t = *m_Transport;
  if (!t.initialised || !t.object) return false;
  d.desc.application = ApplicationGuid();
  d.desc.sessionName = d.name;
  int32_t r = t.object->Host(d.desc, "");
  if (r == peer::PeerResult::Ok) return true;
  shellPrintf("Error calling Host! <HRESULT: %d>", r);
  // The second try asks the transport to do without its directory service, and this flag stays in
  // d for later use of the description.
  d.desc.flags |= peer::kSessionNoDirectory;
  r = t.object->Host(d.desc, "");
  if (r != peer::PeerResult::Ok) shellPrintf("Error calling Host! <HRESULT: %d>", r);
  return r == peer::PeerResult::Ok;
}

// Turns the asynchronous connect into a blocking call. It can set PasswordRefused in
// m_ConnectStatus itself; other failures only return false and leave the status to the caller.
bool NetworkLayerClass::Connect(SessionDescription& d) {
  NetPeerClass& t = *m_Transport;
  if (!t.initialised || !t.object) return false;
  // The event and the result are reset before the call, so a completion left from an earlier
  // attempt cannot be taken for this one.
  t.connectFinished.Reset();
  {
    os::CriticalLock transport(t.lock);
    t.connectResult = peer::PeerResult::Unfinished;
  }
  peer::PeerApplicationDesc desc = d.desc;
  desc.application = ApplicationGuid();
  desc.password = d.password;
  uint32_t handle = 0;
  int32_t r = t.object->Connect(desc, d.hostAddress, "", m_Waits.connectTimeoutMs, &handle);
  if (r != peer::PeerResult::Ok) {
    shellPrintf("Error calling Connect! <HRESULT: %d>", r);
    return false;
  }
  t.connectHandle = handle;
  // The wait is longer than the time given to the transport, so its own timeout can arrive as a
  // proper result: with 5000 ms and a margin of 1000 ms this waits 6000 ms before cancelling.
  if (!t.connectFinished.Wait(m_Waits.connectTimeoutMs + m_Waits.completionMarginMs)) {
    shellPrintf("...Netlink: no connect completion came within %u ms; the join failed.",
                m_Waits.connectTimeoutMs + m_Waits.completionMarginMs);
    t.object->CancelAsyncOperation(handle, 0);
    return false;
  }
  int32_t result;
  {
    os::CriticalLock transport(t.lock);
    result = t.connectResult;
  }
  if (result < 0) {
    shellPrintf("Error Join failed! <HRESULT: %d>", result);
    if (result == peer::PeerResult::InvalidPassword) m_ConnectStatus = int32_t(NetConnectStatus::PasswordRefused);
    return false;
  }
  return true;
}

// Looks for a running lobby and joins it, or hosts one when none answers. Returns 1 at once if
// already in the lobby; a running game is ended first. It blocks for the length of the search.
int NetworkLayerClass::netEnterLobby() {
  os::CriticalLock lock(m_Lock);
  if (m_State == kSessionLobby) return 1;
  if (m_State == kSessionGame) Reset();
  // Entering now replaces any re-entry that was still scheduled.
  m_ReenterLobby = false;
  PublishLocalPlayer();
  m_Lobby.address = m_SearchAddress;
  // A reporting type above 0 uses its own search time. Only type 0 goes on to host when nothing is
  // found; the others then come back without a lobby.
  bool found = FindHost(m_Lobby, m_ReportingType <= 0 ? m_Waits.lobbySearchMs : m_Waits.reportingLobbySearchMs);
  // FindHost resets the description, so the lobby's name is set again before it is used to connect
  // or host.
  m_Lobby.name = kLobbySessionName;
  if (found) {
    if (Connect(m_Lobby)) m_State = kSessionLobby;
  } else if (m_ReportingType == 0) {
    m_Lobby.desc.flags = peer::kSessionMigrateHost;
    if (HostSession(m_Lobby)) m_State = kSessionLobby;
  }
  // Those already in the lobby show up as new players in this pump; the quiet flag keeps
  // AddOrUpdatePlayer from announcing each of them. netUpdate clears it after its own first pump.
  m_Quiet = true;
  PumpMessages();
  m_Quiet = true;
  return m_State == kSessionLobby ? 1 : 0;
}

void NetworkLayerClass::netLeaveLobby() {
  os::CriticalLock lock(m_Lock);
  if (m_State == kSessionLobby) Reset();
}

// Blocks while the transport looks for sessions, with the callback registered for that time.
// Returns 0 only during a game; a failed start is logged and still returns 1.
int NetworkLayerClass::netEnumSessions(NetSessionFoundCallback callback) {
  os::CriticalLock lock(m_Lock);
  if (m_State == kSessionGame) return 0;
  PumpMessages();
  NetPeerClass& t = *m_Transport;
  if (!t.initialised || !t.object) return 1;
  peer::PeerCaps caps{};
  t.object->GetCaps(&caps);
  {
    os::CriticalLock transport(t.lock);
    t.pendingFind = nullptr;
    t.enumCallback = callback;
    t.enumerationFinished.Reset();
    uint32_t handle = 0;
    int32_t r = t.object->EnumHosts(ApplicationGuid(), m_SearchAddress, 0, 0, 0, &handle);
    if (r != peer::PeerResult::Ok) {
      shellPrintf("Error calling EnumHost! <HRESULT: %d>", r);
      t.enumCallback = nullptr;
      return 1;
    }
    t.enumHandle = handle;
  }
  // Estimates how long the transport's default enumeration lasts: 5 tries 1500 ms apart and a
  // final 1500 ms give 9000 ms, to which the margin is added. Past that, the enumeration is
  // cancelled.
  uint32_t runs = caps.defaultEnumCount * caps.defaultEnumRetryMs + caps.defaultEnumTimeoutMs;
  if (!t.enumerationFinished.Wait(runs + m_Waits.completionMarginMs)) {
    shellPrintf("...Netlink: the session enumeration did not end within %u ms; stopped.", runs + m_Waits.completionMarginMs);
    CancelEnumerations();
  }
  {
    os::CriticalLock transport(t.lock);
    // Taken away under the lock, so the caller's function is not used after this call returns.
    t.enumCallback = nullptr;
  }
  PumpMessages();
  return 1;
}

void NetworkLayerClass::netGetAddressUrl(char* buffer, int length) {
  os::CriticalLock lock(m_Lock);
  if (!buffer || length <= 0) return;
  // Emptied first, so the early return and a failed address query both leave an empty string.
  buffer[0] = 0;
  if (!InSession() || !m_Transport->object) return;
  PumpMessages();
  std::string address;
  if (m_Transport->object->GetLocalAddress(&address) == peer::PeerResult::Ok)
    strCopy(buffer, address.substr(0, kMaxTextChars).c_str(), length);
}

// Hosts a game from the caller's description and returns 1 if it is running. The info is stored
// before it is described, so the session advertises the corrected values below and not the
// caller's.
int NetworkLayerClass::netHostGame(const SessionInfo* info) {
  os::CriticalLock lock(m_Lock);
  if (!info) return 0;
  if (m_State == kSessionLobby) Reset();
  m_ConnectStatus = 0;
  PublishLocalPlayer();
  m_Info.Store(*info);
  // The caller's version is replaced by this program's build stamp, which is what joiners compare
  // with their own.
  m_Info.SetVersion(shellGetBuildStamp() ? shellGetBuildStamp() : "");
  m_Info.Info().sessionState = 1;
  // Starts at 0 because AddOrUpdatePlayer adds one for each new player, the local one included.
  m_Info.Info().currentPlayers = 0;
  Describe(m_Info.Info());
  if (HostSession(m_Game)) {
    m_State = kSessionGame;
    netResetClock();
    if (m_ActiveReporter) m_ActiveReporter->SetStatus(ReportStatus::OpenPlaying);
  }
  PumpMessages();
  return m_State == kSessionGame ? 1 : 0;
}

// Finds the session, checks its advertised data and connects only if nothing speaks against it;
// m_ConnectStatus holds the reason for a refusal. Once a session is found, *info is filled with
// its data even when the join is refused; when none is found, *info stays as it was.
int NetworkLayerClass::netJoinGame(SessionInfo* info, int timeoutSeconds) {
  os::CriticalLock lock(m_Lock);
  m_ConnectStatus = 0;
  if (!info) return 0;
  // Copied first, because *info is overwritten with the found session's fields before the password
  // is needed.
  const std::string callerPassword = info->password ? info->password : "";
  if (m_State == kSessionLobby) Reset();
  PublishLocalPlayer();
  Describe(*info);
  // A timeout of 0 or less becomes 0, which FindHost replaces with its default; 3 seconds become
  // 3000 ms.
  uint32_t timeoutMs = timeoutSeconds > 0 ? uint32_t(timeoutSeconds) * 1000u : 0;
  if (!FindHost(m_Game, timeoutMs)) {
    m_ConnectStatus = int32_t(NetConnectStatus::NotFound);
    return 0;
  }
  SessionReservedData reserved;
  bool readable = parseReservedData(m_Game.desc.reserved, &reserved);
  SessionInfo found{};
  found.version = reserved.version;
  found.sessionName = m_Game.name.c_str();
  found.address = m_Game.address.c_str();
  found.password = m_Game.password.c_str();
  found.passwordFlag = reserved.passwordFlag;
  found.gameType = reserved.gameType;
  found.sessionState = reserved.sessionState;
  found.extraData = reserved.extra.empty() ? nullptr : reserved.extra.data();
  found.extraLength = int32_t(reserved.extra.size());
  found.maxPlayers = int32_t(m_Game.desc.maxPlayers);
  found.currentPlayers = int32_t(m_Game.desc.currentPlayers);
  m_Info.Store(found);
  *info = m_Info.Info();
  // The version is checked first, and unreadable reserved data count as another version. After it
  // come a launched game and then a full one, so a full game that has been launched reports
  // Launched.
  if (!readable || !sameVersion(reserved.version, shellGetBuildStamp())) {
    if (!readable) shellPrintf("...Netlink: session %s carries reserved data that do not read.", m_Game.name.c_str());
    m_ConnectStatus = int32_t(NetConnectStatus::OtherVersion);
  } else if (reserved.sessionState == 2) {
    m_ConnectStatus = int32_t(NetConnectStatus::Launched);
  } else if (found.maxPlayers > 0 && found.currentPlayers >= found.maxPlayers) {
    m_ConnectStatus = int32_t(NetConnectStatus::Full);
  } else {
    if (reserved.passwordFlag == 1 && !callerPassword.empty()) m_Game.password = callerPassword;
    // Set before Connect, so that a PasswordRefused found afterwards can only come from this
    // attempt and is not replaced by Failed.
    m_ConnectStatus = int32_t(NetConnectStatus::None);
    if (Connect(m_Game)) {
      m_State = kSessionGame;
      // The advertised count is dropped because the players are counted again as their records
      // arrive. Joining 3 others then ends at 4; starting from the advertised 3 would give 7.
      m_Info.Info().currentPlayers = 0;
      netResetClock();
      if (m_ActiveReporter) m_ActiveReporter->SetStatus(ReportStatus::OpenPlaying);
    } else if (m_ConnectStatus.load() != int32_t(NetConnectStatus::PasswordRefused)) {
      m_ConnectStatus = int32_t(NetConnectStatus::Failed);
    }
    m_Quiet = true;
    PumpMessages();
    m_Quiet = true;
  }
  *info = m_Info.Info();
  return m_State == kSessionGame ? 1 : 0;
}

void NetworkLayerClass::netLeaveSession() {
  os::CriticalLock lock(m_Lock);
  Reset();
}

int NetworkLayerClass::netGetSessionInfo(SessionInfo* out) {
  os::CriticalLock lock(m_Lock);
  if (!InSession() || !out) return 0;
  PumpMessages();
  *out = m_Info.Info();
  return 1;
}

// Host only. Tells the players that the state is now 2, then changes the advertised description so
// that the game takes no more joins.
void NetworkLayerClass::netLaunchGame() {
  os::CriticalLock lock(m_Lock);
  if (!IsHostNow()) return;
  int32_t state = 2;
  m_Info.Info().sessionState = state;
  uint8_t body[4];
  for (int i = 0; i < 4; ++i) body[i] = uint8_t(uint32_t(state) >> (8 * i));
  PostPacket(0, NetMessageType::SessionState, 4, body, kFlagsGuaranteedHighNoLoopback);
  if (m_ActiveReporter) m_ActiveReporter->SetStatus(ReportStatus::ClosedPlaying);
  SessionReservedData reserved;
  // If the reserved data do not read they stay as they are, and the closed-joins flag below still
  // takes effect.
  if (parseReservedData(m_Game.desc.reserved, &reserved)) {
    // Later enumerations and joins see the game as launched.
    reserved.sessionState = state;
    m_Game.desc.reserved = packReservedData(reserved);
  }
  // The host refuses joins itself too: a joiner need not have read the reserved data.
  m_Game.desc.flags |= peer::kSessionJoinsClosed;
  m_Game.desc.instance = peer::PeerGuid();
  // The password is put into a copy just for this call, as Connect does too.
  peer::PeerApplicationDesc desc = m_Game.desc;
  desc.password = m_Game.password;
  if (int32_t r = m_Transport->object ? m_Transport->object->SetApplicationDesc(desc) : 0; r != peer::PeerResult::Ok)
    shellPrintf("...Netlink: the launched game's description was not taken <HRESULT: %d>", r);
  PumpMessages();
}

// Ends whatever is running and leaves a fresh, open transport with no session. Without a transport
// it does nothing at all.
void NetworkLayerClass::Reset() {
  if (!m_Transport) return;
  // The flight is ended and the messages are pumped while the connection is still open; after
  // ClosePeer nothing more could be sent or received.
  if (m_FlightRunning) netEndFlight();
  PumpMessages();
  m_Info.Clear();
  m_Lobby.Reset(ApplicationGuid(), false);
  m_Game.Reset(ApplicationGuid(), false);
  ClosePeer();
  m_State = kSessionNone;
  m_HostId = m_LocalId = 0;
  m_HostReady = m_Quiet = m_StartFlag = false;
  m_EarlySessionData.clear();
  // The players go only after the transport is closed, so no message from the old session can add
  // one again.
  ClearPlayers();
  m_LobbyRoster.clear();
  m_LobbyLocalId = 0;
  netClearChatMessages();
  ResetDescriptions();
  OpenPeer();
}

// The regular step, to be called again and again: the waiting re-entry, the session handler and
// the replicas move on only here. Outside a flight it just advances the clock in place of the
// objects.
void NetworkLayerClass::netUpdate() {
  os::CriticalLock lock(m_Lock);
  PumpMessages();
  m_Quiet = false;
  if (m_SessionDataChanged) {
    // Cleared before the handler runs, so a change made during the handler is reported on the next
    // update.
    m_SessionDataChanged = false;
    if (m_SessionHandler) m_SessionHandler();
  }
  if (m_FlightRunning) {
    if (m_ObjectSync) {
      // One replica per walk with a pump between, so a burst of creations costs a frame one
      // creation each; each walk goes on from where the last stopped.
      bool created = true;
      while (created && m_CreationScan < m_Objects.size()) {
        created = false;
        // Passes over objects that are invalid, local, already created or still without creation
        // data. The size is read again each time, since a pump between walks may add objects.
        while (m_CreationScan < m_Objects.size() && !created) {
          ReplicatedObject& r = *m_Objects[m_CreationScan++];
          if (r.valid && !r.local && r.localObjectId == -1 && !r.creation.empty()) created = CreateReplica(r);
        }
        if (created) PumpMessages();
      }
      UpdateObjects(m_Clock.lastStepSeconds);
      PumpMessages();
    }
    ResolvePlayerAircraft();
  } else {
    netUpdateClock();
  }
  UpdateReporting();
  // Comes last because it may reset the whole session, which the steps above still use.
  ReenterLobbyWhenDue();
}

// Only schedules the re-entry; ReenterLobbyWhenDue carries it out from netUpdate. In a game the
// file transfer is reset and nothing more happens.
void NetworkLayerClass::HandleTerminate() {
  m_Transport->ResetFileTransfer();
  if (m_State != kSessionLobby) return;
  // The lobby ended under us: every player enters it again, one second apart by their ids, so
  // that the first hosts it and the others find it there.
  std::vector<int32_t> ids = m_LobbyRoster;
  std::sort(ids.begin(), ids.end());
  // Uses m_LobbyLocalId because RemovePlayer may already have cleared m_LocalId. With a roster of
  // 7, 3 and 5 and local id 5, the sorted order 3, 5, 7 gives rank 1 and a wait of 1000 ms, while
  // id 3 starts at once. An id not in the roster also gets rank 0.
  auto at = std::find(ids.begin(), ids.end(), m_LobbyLocalId);
  uint32_t rank = at == ids.end() ? 0 : uint32_t(at - ids.begin());
  m_ReenterLobby = true;
  m_ReenterAtMs = os::osTimeMs() + rank * kReenterStepMs;
  shellPrintf("...Netlink: the lobby ended; entering it again in %u ms.", rank * kReenterStepMs);
}

void NetworkLayerClass::ReenterLobbyWhenDue() {
  // The difference is read as signed, so a moment before the due time comes out negative and
  // waits.
  if (!m_ReenterLobby || int32_t(os::osTimeDiff(os::osTimeMs(), m_ReenterAtMs)) < 0) return;
  m_ReenterLobby = false;
  // Reset has to come first: with the state still at the ended lobby, netEnterLobby would return
  // at once as already inside.
  Reset();
  netEnterLobby();
}

}  // namespace netlink
