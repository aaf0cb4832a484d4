/*
 * Answers game-status queries about a hosted session from a background thread and announces
 * changes of the session's state. Start resets the state and launches the thread, which sleeps,
 * polls and repeats until the exit flag is set. The responder is opened later, by the first
 * SetEnabled with a nonzero value, so the address has to be set before that. Its callbacks get the
 * reporter back through the user pointer and choose between the record's handlers and the default
 * answers. Stop closes the responder and joins the thread.
 */
#include "GameStatusReporter.h"

#include <cstdio>
#include <cstring>

#include "GameStatus.h"
#include "shell/Shell.h"
#include "shell/Text.h"

namespace netlink {

namespace {

// Indexed by the numeric value of ReportStatus, so the order here must match the enum.
constexpr const char* kStatusTexts[] = {"initializing", "openplaying", "closedplaying", "closed", "exiting"};

// Appends text when it fits whole in the buffer's length (terminator included): a part cut
// short would be a broken key list.
void appendWhole(char* buffer, int length, const char* text) {
  // The search for the terminator is bounded: a buffer without one counts as full and nothing is
  // added.
  const size_t used = strnlen(buffer, size_t(length));
  const size_t add = std::strlen(text);
  // The 1 is the terminator: with length 10 and 4 characters used, 5 more fit exactly (4+5+1),
  // while 6 more are dropped whole.
  if (used + add + 1 > size_t(length)) return;
  std::memcpy(buffer + used, text, add + 1);
}

GameStatusReporterClass* reporterOf(void* user) { return static_cast<GameStatusReporterClass*>(user); }

// The responder's callbacks: a record's handler where it has one, else the default answer.
template <NetQueryHandler ReportingRecord::*Handler>
void answer(char* buffer, int length, void* user, void (GameStatusReporterClass::*fallback)(char*, int),
            const ReportingRecord* record) {
  // With neither a handler nor a fallback, as info and rules can have it, the buffer is left
  // untouched.
  if (record && record->*Handler) (record->*Handler)(buffer, length, user);
  else if (fallback) (reporterOf(user)->*fallback)(buffer, length);
}

}  // namespace

const char* reportStatusText(ReportStatus status) {
  // Values outside the table, such as -1 or 5, give an empty string instead of reading past it.
  int i = int(status);
  return i >= 0 && i < int(std::size(kStatusTexts)) ? kStatusTexts[i] : "";
}

// The thread calls into this object, and destroying a std::thread that is still joinable ends the
// program, so it is joined before the members go.
GameStatusReporterClass::~GameStatusReporterClass() { Stop(); }

void GameStatusReporterClass::SetAddress(const std::string& ip, int basePort) {
  os::CriticalLock lock(m_Lock);
  m_Ip = ip;
  m_BasePort = basePort;
}

void GameStatusReporterClass::SetPlayers(std::vector<ReportedPlayer> players) {
  std::lock_guard lock(m_PlayersLock);
  m_Players = std::move(players);
}

int GameStatusReporterClass::Start(const ReportingRecord* record) {
  os::CriticalLock lock(m_Lock);
  // Only the pointer is kept, and the game name below points into the record's data too, so the
  // record must outlive its use here.
  m_Record = record;
  m_GameName = record && record->gameName ? record->gameName : "";
  m_GameVersion = shellGetBuildStamp() ? shellGetBuildStamp() : "";
  m_Location = 1;
  m_Enabled = 0;
  m_Exit = 0;
  m_SdkStarted = 0;
  m_ThreadRunning = false;
  m_StateChanges = 0;
  m_Status = ReportStatus::Initializing;
  strCopy(m_StatusText, reportStatusText(m_Status), sizeof m_StatusText);
  // Assigning over a joinable std::thread would terminate the program, so a repeated Start keeps
  // the thread it has.
  if (!m_Thread.joinable()) {
    try {
      m_Thread = std::thread([this] { Run(); });
    } catch (const std::exception&) {
      shellPrintf("Unable to get create reporting thread!");
    }
  }
  return 1;
}

void GameStatusReporterClass::Run() {
  m_ThreadRunning = true;
  do {
    // Sleeping comes before the first poll, and an exit request is seen only after the current
    // sleep, so Stop can block for about one poll period.
    os::osSleepMs(kReportPollMs);
  } while (Poll() == 0);
  m_ThreadRunning = false;
}

void GameStatusReporterClass::SetEnabled(int value) {
  os::CriticalLock lock(m_Lock);
  // The responder is opened once: a later 0 merely pauses polling and notices, and enabling again
  // reuses it.
  if (value != 0 && !m_SdkStarted) {
    gamestatus::StartRequest request;
    request.ip = m_Ip.c_str();
    request.basePort = m_BasePort;
    request.gameName = m_GameName;
    // The secret key is for a listing server, which there is none of here: it is not kept.
    request.handlers.basic = [](char* b, int n, void* u) {
      answer<&ReportingRecord::basic>(b, n, u, &GameStatusReporterClass::AnswerBasic, reporterOf(u)->m_Record);
    };
    request.handlers.info = [](char* b, int n, void* u) { answer<&ReportingRecord::info>(b, n, u, nullptr, reporterOf(u)->m_Record); };
    request.handlers.rules = [](char* b, int n, void* u) { answer<&ReportingRecord::rules>(b, n, u, nullptr, reporterOf(u)->m_Record); };
    request.handlers.players = [](char* b, int n, void* u) {
      answer<&ReportingRecord::players>(b, n, u, &GameStatusReporterClass::AnswerPlayers, reporterOf(u)->m_Record);
    };
    request.userData = this;
    request.log = [](const char* line) { shellPrintf("%s", line); };
    if (gamestatus::gsStart(request, &m_Responder) != gamestatus::kOk) {
      std::fputs("Error starting query sockets\n", stdout);
      shellPrintf("...Netlink: the game-status queries could not be opened.");
    }
    m_SdkStarted = 1;
  }
  m_Enabled = value;
}

void GameStatusReporterClass::SetStatus(ReportStatus status) {
  os::CriticalLock lock(m_Lock);
  // Repeating the current status sends no notice and leaves the count alone.
  if (status == m_Status) return;
  m_Status = status;
  strCopy(m_StatusText, reportStatusText(status), sizeof m_StatusText);
  // While disabled, the status and its text still change, but no notice goes out.
  if (m_Enabled) {
    gamestatus::gsStateChanged(m_Responder);
    ++m_StateChanges;
  }
}

const char* GameStatusReporterClass::GetStatusText() {
  os::CriticalLock lock(m_Lock);
  return m_StatusText;
}

int GameStatusReporterClass::Poll() {
  os::CriticalLock lock(m_Lock);
  if (m_Enabled) gamestatus::gsProcessQueries(m_Responder);
  return m_Exit;
}

// The lock is released before the join because Poll takes it: joining while holding it would
// deadlock. A second call finds the responder closed and the thread joined, and just sets the
// fields again.
void GameStatusReporterClass::Stop() {
  {
    os::CriticalLock lock(m_Lock);
    m_Status = ReportStatus::Exiting;
    strCopy(m_StatusText, reportStatusText(m_Status), sizeof m_StatusText);
    if (m_SdkStarted) {
      // The exiting notice needs the responder still open, so it precedes the shutdown.
      gamestatus::gsSendExiting(m_Responder);
      gamestatus::gsShutdown(m_Responder);
      m_Responder = nullptr;
      m_SdkStarted = 0;
    }
    m_Enabled = 0;
    m_Exit = 1;
  }
  // Joined, not only waited for: the thread may not have begun its loop yet, and it must not
  // outlive the reporter it polls.
  if (m_Thread.joinable()) m_Thread.join();
}

void GameStatusReporterClass::AnswerBasic(char* buffer, int length) {
  std::snprintf(buffer, size_t(length), "\\gamename\\%s\\gamever\\%s\\location\\%d", m_GameName, m_GameVersion, m_Location);
}

void GameStatusReporterClass::AnswerPlayers(char* buffer, int length) {
  // The list has its own lock, so SetPlayers need not wait for m_Lock, which Poll holds while
  // queries are processed.
  std::lock_guard lock(m_PlayersLock);
  int number = 0;
  for (const ReportedPlayer& p : m_Players) {
    // A backslash would start a key of the player's own making.
    std::string name = p.name;
    // This works on the copy, so the stored name stays as it was: "A\B" is sent as "A/B".
    for (char& c : name)
      if (c == '\\') c = '/';
    char entry[256];
    const int n = number++;
    std::snprintf(entry, sizeof entry, "\\player_%d\\%s\\frags_%d\\%d\\deaths_%d\\%d\\skill_%d\\%d\\ping_%d\\%d\\team_%d\\%d", n,
                  name.c_str(), n, 0, n, 0, n, 0, n, 0, n, p.side);
    appendWhole(buffer, length, entry);
  }
}

int GameStatusReporterClass::Port() {
  os::CriticalLock lock(m_Lock);
  return gamestatus::gsPort(m_Responder);
}

int GameStatusReporterClass::StateChanges() {
  os::CriticalLock lock(m_Lock);
  return m_StateChanges;
}

ReportStatus GameStatusReporterClass::Status() {
  os::CriticalLock lock(m_Lock);
  return m_Status;
}

}  // namespace netlink
