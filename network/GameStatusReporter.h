// The game-status reporter of the network layer: a thread that answers listing queries about
// the hosted session every 100 ms, and a status text that follows the session's state.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Os.h"
#include "interfaces/net.h"

namespace gamestatus {
class Reporting;
}

namespace netlink {

// The status texts by index.
enum class ReportStatus : int { Initializing = 0, OpenPlaying = 1, ClosedPlaying = 2, Closed = 3, Exiting = 4 };
const char* reportStatusText(ReportStatus status);

constexpr int kReportBasePort = 26900;
constexpr int kReportPollMs = 100;
constexpr int kStatusTextBytes = 260;

class GameStatusReporterBase {
 public:
  virtual void SetStatus(ReportStatus status) {}
  virtual const char* GetStatusText() { return ""; }
  virtual const char* GetGameName() { return m_GameName; }
  virtual const char* GetGameVersion() { return m_GameVersion; }
  virtual int GetLocation() { return m_Location; }
  virtual ~GameStatusReporterBase() = default;
  virtual int Start(const ReportingRecord* record) { return 0; }
  virtual void Stop() {}
  // Answers the queries waiting; returns the exit flag.
  virtual int Poll() { return 0; }
  virtual void SetEnabled(int value) { m_Enabled = value; }

 protected:
  int m_Enabled = 0;
  const char* m_GameName = "";
  const char* m_GameVersion = "";
  int m_Location = 1;
};

// What the players answer tells of a player.
struct ReportedPlayer {
  std::string name;
  int32_t side = -1;
};

class GameStatusReporterClass : public GameStatusReporterBase {
 public:
  ~GameStatusReporterClass() override;
  void SetStatus(ReportStatus status) override;
  const char* GetStatusText() override;
  int Start(const ReportingRecord* record) override;
  void Stop() override;
  int Poll() override;
  void SetEnabled(int value) override;

  // Where the responder binds (empty: every interface) and its first port; before SetEnabled.
  void SetAddress(const std::string& ip, int basePort);
  // The layer's player list as the players answer gives it, refreshed by the layer. A copy, so
  // that the reporting thread never waits on the layer's lock while the layer waits on it.
  void SetPlayers(std::vector<ReportedPlayer> players);

  // The default answers.
  void AnswerBasic(char* buffer, int length);
  void AnswerPlayers(char* buffer, int length);

  // For the tests and the log: the responder's port (0 before it runs) and its notices.
  int Port();
  int StateChanges();
  ReportStatus Status();
  bool ThreadRunning() const { return m_ThreadRunning.load(); }

 private:
  void Run();

  const ReportingRecord* m_Record = nullptr;
  os::CriticalSection m_Lock;
  std::thread m_Thread;
  std::atomic<int> m_Exit{0};
  int m_SdkStarted = 0;
  char m_StatusText[kStatusTextBytes] = {};
  ReportStatus m_Status = ReportStatus::Initializing;
  std::atomic<bool> m_ThreadRunning{false};
  gamestatus::Reporting* m_Responder = nullptr;
  int m_StateChanges = 0;
  std::string m_Ip;
  int m_BasePort = kReportBasePort;
  std::mutex m_PlayersLock;
  std::vector<ReportedPlayer> m_Players;
};

}  // namespace netlink
