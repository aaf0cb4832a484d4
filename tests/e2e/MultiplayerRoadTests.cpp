// Two players on one machine: two Kesh programs on 127.0.0.1, each driven by its own script.
// A script waits where it needs the other program to have got somewhere ("after file"): the
// test makes that file when it sees the other's debug output or screen, so neither the order
// nor the pace of the two programs is left to the clock.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "MenuScript.h"
#include "ProbeRecord.h"

namespace {

int freeUdpPort() {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

// Letters, digits and spaces as taps, then Enter.
std::string typed(int at, const std::string& text, bool enter = true) {
  std::ostringstream s;
  for (char c : text) {
    std::string key = c == ' ' ? "KEY_SPACE" : std::string("KEY_") + char(std::toupper(static_cast<unsigned char>(c)));
    s << "@" << at << " tap " << key << "\n";
    at += 3;
  }
  if (enter) s << "@" << at << " tap KEY_ENTER\n";
  return s.str();
}

std::string clickAt(int at, Point p) {
  std::ostringstream s;
  s << "@" << at << " mouse " << p.x << " " << p.y << "\n@" << at + 4 << " click " << p.x << " " << p.y << "\n";
  return s.str();
}

// The run tree's startup.ini with one join attempt for a command-line join (its [NetLaunch]
// replaced).
void oneJoinAttempt(const std::string& dir) {
  std::string startup = readAll(dir + "/startup.ini");
  if (size_t at = startup.find("[NetLaunch]"); at != std::string::npos) {
    size_t next = startup.find("\n[", at + 1);
    startup.erase(at, next == std::string::npos ? std::string::npos : next + 1 - at);
  }
  std::ofstream(dir + "/startup.ini") << startup << "\n[NetLaunch]\nConnectionTimeout=10\n";
}

// The players' table of the newest screen list that shows every one of them with that status
// (the debrief's by default): each row "name (status)" with "kills/losses (score)" painted on
// its line, sorted; empty when no list shows them all.
std::string debriefTable(const std::string& dir, const std::vector<std::string>& names,
                         const std::string& status = "Debriefing") {
  const std::string shown = " (" + status + ")";
  std::vector<std::string> lists;
  for (const auto& entry : fs::directory_iterator(dir + "/dump"))
    if (entry.path().extension() == ".txt") lists.push_back(entry.path().string());
  std::sort(lists.rbegin(), lists.rend());
  const std::regex painted("PAINTED \"([^\"]*)\" (-?[0-9]+),(-?[0-9]+)");
  for (const std::string& n : lists) {
    std::string list = readAll(n);
    bool everyone = true;
    for (const std::string& name : names) everyone = everyone && list.find(name + shown) != std::string::npos;
    if (!everyone) continue;
    std::map<std::string, std::string> player, score;  // by the row's height
    std::istringstream in(list);
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
      if (!std::regex_search(line, m, painted)) continue;
      const std::string text = m[1];
      if (text.find(shown) != std::string::npos) player[m[3]] = text;
      if (std::regex_match(text, std::regex("-?[0-9]+/-?[0-9]+ \\(-?[0-9]+\\)"))) score[m[3]] = text;
    }
    std::vector<std::string> rows;
    for (const auto& [y, name] : player) rows.push_back(name + " " + score[y]);
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (const std::string& r : rows) text += r + "\n";
    return text;
  }
  return std::string();
}

// One of the two programs: its own copy of the run tree, its script, its output.
struct Player {
  explicit Player(std::string d) : dir(std::move(d)) {}
  std::string dir;
  std::string output;  // read once the program has ended
  std::atomic<int> exitCode{-1};
  std::set<std::string> seenLists;
  std::string Debug() const { return readAll(dir + "/debug.txt"); }
  // The newest screen lists that hold the text; scans only the lists not looked at before.
  bool ScreenShows(const std::string& text) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir + "/dump", ec))
      if (e.path().extension() == ".txt" && !seenLists.count(e.path().string())) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    for (size_t i = 0; i < names.size(); ++i) {
      // The newest list may still be written: it is read again next time.
      if (i + 1 < names.size()) seenLists.insert(names[i]);
      if (readAll(names[i]).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

// The flight probe's records in a player's log: his flight began (the loading screen's picture),
// his first screenshot key was taken.
bool probeLogged(const Player& p, const char* kind) { return !probeRecords(p.Debug(), kind).empty(); }
bool tookFirstShot(const Player& p) { return !probeRecords(p.Debug(), "shot-key", "n", 1).empty(); }

class MultiplayerRoadTest : public MenuRoadTest {
 protected:
  void SetUp() override {
    MenuRoadTest::SetUp();
    std::string pattern = testTempPath("kesh-e2e-b-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    m_Second = pattern;
    fs::copy(m_Run, m_Second, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    m_Sync = m_Run + "/sync";
    fs::create_directories(m_Sync);
  }
  void TearDown() override {
    if (const char* keep = switchText(KeshSwitch::E2eKeepDir); keep && *keep && fs::is_directory(m_Second + "/dump"))
      fs::copy(m_Second + "/dump", std::string(keep) + "/second", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove_all(m_Second);
    MenuRoadTest::TearDown();
  }

  void Start(Player& p, const std::string& script, const std::string& peer, const std::string& args = "") {
    std::ofstream(p.dir + "/input.txt") << script;
    // Each program its own seed by the order they start (a test's own seed comes later and wins).
    const std::string seed = "KESH_RANDOM_SEED=" + std::to_string(1 + m_Threads.size()) + " ";
    std::string command = "cd '" + p.dir + "' && " + seed + m_ExtraEnv[&p] + "KESH_INPUT_SCRIPT='" + p.dir + "/input.txt' KESH_DSP_DUMP='" + p.dir +
                          "/dump' KESH_NET_PEER='" + peer +
                          "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy KESH_NO_MESSAGEBOX=1 KESH_DEBUG_LOG='" +
                          p.dir + "/debug.txt' timeout " + std::to_string(m_Limit) + " ./Kesh " + args + " 2>&1";
    m_Threads.emplace_back([&p, command] {
      FILE* pipe = popen(command.c_str(), "r");
      char buffer[4096];
      while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) p.output.append(buffer, n);
      int status = pclose(pipe);
      p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    });
  }
  // Alpha is in the lobby before Bravo looks for it: two at once would each host one.
  void StartInTurn(Player& a, const std::string& alpha, Player& b, const std::string& bravo, const std::string& peer) {
    Start(a, alpha, peer);
    bool ok = WaitFor([&] { return a.Debug().find("Joinpage: 0 session(s) found") != std::string::npos || a.exitCode >= 0; });
    EXPECT_TRUE(ok && a.exitCode < 0) << "Alpha in the lobby\n" << a.Debug();
    Start(b, bravo, peer);
  }
  void JoinAll() {
    for (std::thread& t : m_Threads) t.join();
    m_Threads.clear();
  }
  // Waits (in bounded steps) until the condition holds; false when the programs' time ran out.
  bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < m_Limit * 10; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  void Signal(const std::string& name) { std::ofstream(m_Sync + "/" + name) << ""; }
  // Waits until both programs got where `done` says, then lets their scripts on with `signal`;
  // false (and a failure naming the step) when one ended or the time ran out.
  bool Step(Player& a, Player& b, const char* what, const std::function<bool()>& done, const char* signal) {
    bool reached = WaitFor([&] { return done() || a.exitCode >= 0 || b.exitCode >= 0; }) && a.exitCode < 0 && b.exitCode < 0;
    EXPECT_TRUE(reached) << what << "\nAlpha:\n" << a.Debug() << "\nBravo:\n" << b.Debug();
    if (signal) Signal(signal);
    return reached;
  }
  std::string Sync(const std::string& name) const { return "after file " + m_Sync + "/" + name + "\n"; }

  std::string m_Second, m_Sync;
  std::vector<std::thread> m_Threads;
  std::map<const Player*, std::string> m_ExtraEnv;  // more switches for a program
};

// Alpha hosts a private dogfight; Bravo finds it, is refused with a wrong password and joins
// with the right one. Both chat in the lobby and then in the dogfight lobby, and each line shows
// at both.
TEST_F(MultiplayerRoadTest, APrivateDogfightIsFoundRefusedAWrongPasswordJoinedAndBothChat) {
  Definitions main(m_Run + "/Menu/Screenframe.ini");
  Definitions d(m_Run + "/Menu/ConnectScreen.ini");
  Definitions frame(m_Run + "/Menu/Screenframe.ini");
  const Point popup = origin(d, "HostGamePopup");
  const std::string peer = "port=" + std::to_string(freeUdpPort()) + " bind=127.0.0.1 broadcast=127.255.255.255";
  // The session list's first row.
  auto [lx, ly] = d.Pair("ConnectSessions", "Position");
  const Point row0{lx + 40, ly + 9};

  std::string alpha = clickAt(20, button(main, "MainMultiplayer")) + Sync("chat1") + typed(5, "hello bravo") +
                      Sync("host") + clickAt(5, button(d, "ConnectHost")) +
                      clickAt(60, field(d, "HostSessionType", popup)) + clickAt(80, listRow(d, "HostSessionType", 1, popup)) +
                      clickAt(110, field(d, "HostPassword", popup)) + typed(120, "secret") +
                      clickAt(170, button(d, "HostCreate", popup)) + Sync("chat3") + typed(5, "wingman welcome") +
                      Sync("quit") + "@5 quit\n";
  std::string bravo = clickAt(20, button(main, "MainMultiplayer")) + Sync("chat2") + typed(5, "hello alpha") +
                      Sync("join1") + clickAt(5, button(d, "ConnectRefresh")) + Sync("pick1") + clickAt(5, row0) +
                      clickAt(40, button(d, "ConnectJoin")) + clickAt(80, field(frame, "InputBoxField")) +
                      typed(90, "wrong", false) + clickAt(120, button(frame, "InputBoxOkay")) + Sync("refused") +
                      // Any click closes the message; this one falls on the title.
                      clickAt(10, {24, 20}) + clickAt(40, button(d, "ConnectRefresh")) + Sync("pick2") +
                      clickAt(5, row0) + clickAt(40, button(d, "ConnectJoin")) +
                      clickAt(80, field(frame, "InputBoxField")) + typed(90, "secret", false) +
                      clickAt(130, button(frame, "InputBoxOkay")) + Sync("chat4") + typed(5, "thanks lead") +
                      Sync("quit") + "@5 quit\n";

  // Each player's first pilot is made from his options: the callsigns name them in the game.
  std::ofstream(m_Run + "/Options.ini") << "[Pilot]\nLastName=Aalto\nFirstName=Aino\nCallsign=Alpha\n";
  std::ofstream(m_Second + "/Options.ini") << "[Pilot]\nLastName=Berg\nFirstName=Bo\nCallsign=Bravo\n";
  Player a(m_Run), b(m_Second);
  StartInTurn(a, alpha, b, bravo, peer);
  auto step = [&](const char* what, const std::function<bool()>& done, const char* signal) {
    return Step(a, b, what, done, signal);
  };
  bool ok = step("Bravo in the lobby", [&] { return b.Debug().find("Joinpage: 0 session(s) found") != std::string::npos; }, "chat1") &&
       step("Alpha's line at Bravo", [&] { return b.ScreenShows("hello bravo"); }, "chat2") &&
       step("Bravo's line at Alpha", [&] { return a.ScreenShows("hello alpha"); }, "host") &&
       step("Alpha hosts", [&] { return a.Debug().find("Lobbydialog: hosting") != std::string::npos; }, "join1") &&
       step("Bravo finds the game", [&] { return b.Debug().find("Joinpage: 1 session(s) found") != std::string::npos; }, "pick1") &&
       step("a wrong password is refused",
            [&] { return b.Debug().find("Joinpage: the join failed, connect status 7") != std::string::npos; },
            nullptr) &&
       step("the refusal is shown", [&] { return b.ScreenShows("refused the password"); }, "refused") &&
       step("Bravo finds the game again",
            [&] {
              std::string log = b.Debug();
              size_t failed = log.find("Joinpage: the join failed");
              return failed != std::string::npos && log.find("Joinpage: 1 session(s) found", failed) != std::string::npos;
            },
            "pick2") &&
       step("Bravo joins", [&] { return b.Debug().find("Joinpage: joined") != std::string::npos; }, nullptr) &&
       step("both in the dogfight lobby", [&] { return a.ScreenShows("Bravo") && b.ScreenShows("Alpha"); }, "chat3") &&
       step("Alpha's lobby line at Bravo", [&] { return b.ScreenShows("wingman welcome"); }, "chat4") &&
       step("Bravo's lobby line at both", [&] { return a.ScreenShows("thanks lead") && b.ScreenShows("thanks lead"); },
            "quit");
  // A run that stopped half-way is let through its remaining parts to its quit.
  if (!ok)
    for (const char* name : {"chat1", "chat2", "host", "join1", "pick1", "refused", "pick2", "chat3", "chat4", "quit"})
      Signal(name);
  JoinAll();
  for (Player* p : {&a, &b}) EXPECT_EQ("", unreadableFrames(p->dir + "/dump")) << p->dir;
  EXPECT_EQ(0, a.exitCode.load()) << a.output;
  EXPECT_EQ(0, b.exitCode.load()) << b.output;
  // The password went to neither player's options nor log, and neither screen showed it: the
  // host's popup and the join's box show one '*' for each character.
  for (const Player* p : {&a, &b}) {
    EXPECT_EQ(std::string::npos, readAll(p->dir + "/Options.ini").find("secret"));
    EXPECT_EQ(std::string::npos, p->Debug().find("secret")) << p->dir;
    bool shown = false, masked = false;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(p->dir + "/dump", ec)) {
      if (e.path().extension() != ".txt") continue;
      const std::string list = readAll(e.path().string());
      shown = shown || list.find("PAINTED \"secret\"") != std::string::npos;
      masked = masked || list.find("PAINTED \"******\"") != std::string::npos;
    }
    EXPECT_FALSE(shown) << p->dir;
    EXPECT_TRUE(masked) << p->dir;
  }
}

// Alpha hosts a public dogfight and Bravo joins it; in the lobby each picks his aircraft (Alpha
// the first of the list, Bravo the second), Alpha flies first and Bravo's fly button comes on
// with the host's start. Both fly, each the type he picked, and each program's world holds the
// other's aircraft.
TEST_F(MultiplayerRoadTest, TwoPlayersPickTheirAircraftInTheDogfightLobbyAndFlyTogether) {
  ListProbe();
  for (const char* file : {"System/Flightprobe.so", "Objects/ObjectList.ini"})
    fs::copy_file(m_Run + "/" + file, m_Second + "/" + file, fs::copy_options::overwrite_existing);
  Definitions main(m_Run + "/Menu/Screenframe.ini");
  Definitions d(m_Run + "/Menu/ConnectScreen.ini");
  Definitions lobby(m_Run + "/Menu/DogfightScreen.ini");
  const Point popup = origin(d, "HostGamePopup");
  const std::string peer = "port=" + std::to_string(freeUdpPort()) + " bind=127.0.0.1 broadcast=127.255.255.255";
  auto [lx, ly] = d.Pair("ConnectSessions", "Position");
  const Point row0{lx + 40, ly + 9};
  auto pick = [&](int row) {
    return clickAt(10, field(lobby, "DuelAircraft")) + clickAt(40, listRow(lobby, "DuelAircraft", row));
  };
  // In flight: the screenshot key once both fly, then the quit.
  const std::string flight = "after flush\n" + Sync("flying") + "@40 tap KEY_S\n" + Sync("quit") + "@5 quit\n";
  std::string alpha = clickAt(20, button(main, "MainMultiplayer")) + Sync("host") + clickAt(5, button(d, "ConnectHost")) +
                      clickAt(60, button(d, "HostCreate", popup)) + Sync("pick") + pick(0) +
                      clickAt(80, button(lobby, "DuelFly")) + flight;
  std::string bravo = clickAt(20, button(main, "MainMultiplayer")) + Sync("join") +
                      clickAt(5, button(d, "ConnectRefresh")) + Sync("row") + clickAt(5, row0) +
                      clickAt(40, button(d, "ConnectJoin")) + Sync("bpick") + pick(1) + Sync("bfly") +
                      clickAt(5, button(lobby, "DuelFly")) + flight;
  const std::string host =
      "[DogfightHost]\nMissionMap=Harjuranta\nStartTime=12:00:00\nMissionYear=1975\nWeatherType=1\nLoadout=0\n"
      "RespawnTime=20\nRespawnDistance=1500\nMinHeight=1500\nMaxHeight=2500\nHeightDeviation=0\n";
  std::ofstream(m_Run + "/Options.ini") << "[Pilot]\nLastName=Aalto\nFirstName=Aino\nCallsign=Alpha\n" << host;
  std::ofstream(m_Second + "/Options.ini") << "[Pilot]\nLastName=Berg\nFirstName=Bo\nCallsign=Bravo\n";
  Player a(m_Run), b(m_Second);
  StartInTurn(a, alpha, b, bravo, peer);
  auto step = [&](const char* what, const std::function<bool()>& done, const char* signal) {
    return Step(a, b, what, done, signal);
  };
  auto logged = [](Player& p, const char* text) { return p.Debug().find(text) != std::string::npos; };
  bool ok = step("Bravo in the lobby", [&] { return logged(b, "Joinpage: 0 session(s) found"); }, "host") &&
       step("Alpha in the dogfight lobby", [&] { return logged(a, "Netduelpage: hosting"); }, "join") &&
       step("Bravo finds the game", [&] { return logged(b, "Joinpage: 1 session(s) found"); }, "row") &&
       step("Bravo in the dogfight lobby", [&] { return logged(b, "Netduelpage: joined"); }, nullptr) &&
       step("both listed at both", [&] { return a.ScreenShows("Bravo") && b.ScreenShows("Alpha"); }, "pick") &&
       step("Alpha flies", [&] { return logged(a, "Netduelpage: flying"); }, "bpick") &&
       step("Bravo's fly button is on", [&] { return logged(b, "Netduelpage: the fly button is on"); }, "bfly") &&
       step("Bravo flies", [&] { return logged(b, "Netduelpage: flying"); }, nullptr) &&
       step("both in flight",
            [&] { return probeLogged(a, "loading-screenshot") && probeLogged(b, "loading-screenshot"); },
            "flying") &&
       step("both took the screenshot", [&] { return tookFirstShot(a) && tookFirstShot(b); },
            nullptr) &&
       step("each holds the other's aircraft", [&] { return logged(a, "'s object ") && logged(b, "'s object "); }, "quit");
  if (!ok)
    for (const char* name : {"host", "join", "row", "pick", "bpick", "bfly", "flying", "quit"}) Signal(name);
  JoinAll();
  for (Player* p : {&a, &b}) EXPECT_EQ("", unreadableFrames(p->dir + "/dump")) << p->dir;
  EXPECT_EQ(0, a.exitCode.load()) << a.output;
  EXPECT_EQ(0, b.exitCode.load()) << b.output;
  // Each flew the type he picked: the mission's player flight is of that type.
  std::string flown[2];
  int index = 0;
  for (Player* p : {&a, &b}) {
    const std::string log = p->Debug();
    size_t at = log.find("Netduelpage: flying the ");
    ASSERT_NE(std::string::npos, at) << log;
    flown[index++] = log.substr(at + 24, log.find('\n', at) - at - 24);
    std::smatch type;
    ASSERT_TRUE(std::regex_search(log, type, std::regex("Jetbody: type ([0-9]+) " + flown[index - 1] + " \\("))) << log;
    const auto flight = probeRecords(log, "mission-flight", "flight", 1);
    ASSERT_FALSE(flight.empty()) << log;
    EXPECT_TRUE(flight[0].is("mission_type", 1) && flight[0].is("type", type[1].str()) && flight[0].is("name", ""))
        << flown[index - 1] << "\n" << flight[0].line;
    // The other player's aircraft is in this program's world: the layer made its replica.
    const std::string other = index == 1 ? "Bravo" : "Alpha";
    EXPECT_TRUE(std::regex_search(log, std::regex("Netlink: player [0-9]+'s object [0-9]+ is here as object [0-9]+\\.")))
        << other << "'s aircraft at " << (index == 1 ? "Alpha" : "Bravo") << "\n" << log;
  }
  EXPECT_NE(flown[0], flown[1]) << "each picked his own type";
  // Bravo's fly button waited for the host's start without a warning: his data is the host's.
  EXPECT_EQ(std::string::npos, b.Debug().find("Netduelpage: warning")) << b.Debug();
}

// Alpha hosts a cooperative mission and Bravo joins it; in the mission lobby each asks for a
// seat (Alpha in flight 1, Bravo in flight 2), the host's start comes on once both are seated
// and takes both to the multiplayer hangar, and the host's launch takes both into the air, each
// in his own seat, with the other's aircraft in his world.
TEST_F(MultiplayerRoadTest, TwoPlayersTakeSeatsInTheCooperativeLobbyAndFlyTogether) {
  ListProbe();
  for (const char* file : {"System/Flightprobe.so", "Objects/ObjectList.ini"})
    fs::copy_file(m_Run + "/" + file, m_Second + "/" + file, fs::copy_options::overwrite_existing);
  Definitions main(m_Run + "/Menu/Screenframe.ini");
  Definitions d(m_Run + "/Menu/ConnectScreen.ini");
  Definitions lobby(m_Run + "/Menu/CoopScreen.ini");
  Definitions hangar(m_Run + "/Menu/NetHangarScreen.ini");
  const Point popup = origin(d, "HostGamePopup");
  const std::string peer = "port=" + std::to_string(freeUdpPort()) + " bind=127.0.0.1 broadcast=127.255.255.255";
  auto [lx, ly] = d.Pair("ConnectSessions", "Position");
  const Point row0{lx + 40, ly + 9};
  auto seat = [&](int flight) {
    auto [x, y] = lobby.Pair("CoopSeats" + std::to_string(flight), "Position");
    return clickAt(5, {x + 40, y + 9});
  };
  const std::string flight = "after flush\n" + Sync("flying") + "@40 tap KEY_S\n" + Sync("quit") + "@5 quit\n";
  std::string alpha = clickAt(20, button(main, "MainMultiplayer")) + Sync("host") + clickAt(5, button(d, "ConnectHost")) +
                      clickAt(60, field(d, "HostGameType", popup)) + clickAt(80, listRow(d, "HostGameType", 1, popup)) +
                      clickAt(110, button(d, "HostCreate", popup)) + Sync("seat") + seat(1) + Sync("start") +
                      clickAt(5, button(lobby, "CoopStart")) + Sync("launch") + clickAt(5, button(hangar, "NetHangarLaunch")) +
                      flight;
  std::string bravo = clickAt(20, button(main, "MainMultiplayer")) + Sync("join") +
                      clickAt(5, button(d, "ConnectRefresh")) + Sync("row") + clickAt(5, row0) +
                      clickAt(40, button(d, "ConnectJoin")) + Sync("bseat") + seat(2) + flight;
  // The host's mission as the shipped options give it.
  const std::string host =
      "[CoopMission]\nMissionMap=Harjuranta\nMissionYear=1975\nService1=BLUE\nService2=RED\nAircraftType1=Tiira\n"
      "AircraftType2=Tiira\nAircraftType3=Kestrel\nAircraftType4=Kestrel\nMission1=SWEEP\n";
  std::ofstream(m_Run + "/Options.ini") << "[Pilot]\nLastName=Aalto\nFirstName=Aino\nCallsign=Alpha\n" << host;
  std::ofstream(m_Second + "/Options.ini") << "[Pilot]\nLastName=Berg\nFirstName=Bo\nCallsign=Bravo\n";
  Player a(m_Run), b(m_Second);
  StartInTurn(a, alpha, b, bravo, peer);
  auto step = [&](const char* what, const std::function<bool()>& done, const char* signal) {
    return Step(a, b, what, done, signal);
  };
  auto logged = [](Player& p, const char* text) { return p.Debug().find(text) != std::string::npos; };
  bool ok = step("Bravo in the lobby", [&] { return logged(b, "Joinpage: 0 session(s) found"); }, "host") &&
       step("Alpha in the mission lobby", [&] { return logged(a, "Netsortiepage: hosting"); }, "join") &&
       step("Bravo finds the game", [&] { return logged(b, "Joinpage: 1 session(s) found"); }, "row") &&
       step("Bravo in the mission lobby", [&] { return logged(b, "Netsortiepage: joined"); }, nullptr) &&
       step("both listed at both", [&] { return a.ScreenShows("Bravo (") && b.ScreenShows("Alpha ("); }, "seat") &&
       step("Alpha asks for flight 1", [&] { return logged(a, "Netsortiepage: asking for flight 1"); }, "bseat") &&
       step("the host's start comes on with both seated", [&] { return logged(a, "Netsortiepage: the start button is on"); },
            "start") &&
       step("both in the hangar",
            [&] { return logged(a, "Loading Menu Surface NetHangarScreen") && logged(b, "Loading Menu Surface NetHangarScreen"); },
            nullptr) &&
       step("the host's launch comes on", [&] { return logged(a, "Netbaypage: the launch button is on"); }, "launch") &&
       step("both in flight",
            [&] { return probeLogged(a, "loading-screenshot") && probeLogged(b, "loading-screenshot"); },
            "flying") &&
       step("both took the screenshot", [&] { return tookFirstShot(a) && tookFirstShot(b); },
            nullptr) &&
       step("each holds the other's aircraft", [&] { return logged(a, "'s object ") && logged(b, "'s object "); }, "quit");
  if (!ok)
    for (const char* name : {"host", "join", "row", "seat", "bseat", "start", "launch", "flying", "quit"}) Signal(name);
  JoinAll();
  for (Player* p : {&a, &b}) EXPECT_EQ("", unreadableFrames(p->dir + "/dump")) << p->dir;
  EXPECT_EQ(0, a.exitCode.load()) << a.output;
  EXPECT_EQ(0, b.exitCode.load()) << b.output;
  // The host seated Alpha first in flight 1 and Bravo first in flight 2; each flies his seat.
  const std::string alphaLog = a.Debug(), bravoLog = b.Debug();
  std::smatch seats;
  ASSERT_TRUE(std::regex_search(alphaLog, seats, std::regex("Netsortiepage: seats ([0-9]+) 0 0 0 ([0-9]+) 0 0 0 0 0 0 0 0 0 0 0")))
      << alphaLog;
  EXPECT_NE(seats[1].str(), seats[2].str());
  for (const std::string* log : {&alphaLog, &bravoLog}) {
    EXPECT_EQ(std::string::npos, log->find("co-op mission not started")) << *log;
    EXPECT_TRUE(std::regex_search(*log, std::regex("Netlink: player [0-9]+'s object [0-9]+ is here as object [0-9]+\\.")))
        << *log;
  }
  EXPECT_EQ(std::string::npos, bravoLog.find("Netsortiepage: warning")) << bravoLog;
}

// Four players fly a cooperative mission to the debrief: Alpha hosts, Bravo, Charlie and Delta
// join in turn and take seats (Alpha and Charlie in flight 1, Bravo and Delta in flight 2); all
// four fly from the hangar's launch. Every aircraft of the mission is made at exactly one
// program (the AI flights and the host's wingmen at the host, a flight's wingmen at its leader);
// each holds a replica of every aircraft the other three made, the AI flights too; the host
// ends the mission and all four debriefs list the same four players with the same scores.
TEST_F(MultiplayerRoadTest, FourPlayersFlyACooperativeMissionAndAllDebriefsShowOneTable) {
  ListProbe();
  std::vector<std::string> dirs = {m_Run, m_Second};
  for (const char* name : {"c", "d"}) {
    std::string pattern = testTempPath(std::string("kesh-e2e-") + name + "-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    fs::copy(m_Run, pattern, fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                                 fs::copy_options::overwrite_existing);
    dirs.push_back(pattern);
  }
  struct Cleanup {
    std::vector<std::string> dirs;
    ~Cleanup() {
      for (const std::string& d : dirs) fs::remove_all(d);
    }
  } cleanup{{dirs[2], dirs[3]}};
  for (const char* file : {"System/Flightprobe.so", "Objects/ObjectList.ini"})
    fs::copy_file(m_Run + "/" + file, m_Second + "/" + file, fs::copy_options::overwrite_existing);
  Definitions main(m_Run + "/Menu/Screenframe.ini");
  Definitions d(m_Run + "/Menu/ConnectScreen.ini");
  Definitions lobby(m_Run + "/Menu/CoopScreen.ini");
  Definitions hangar(m_Run + "/Menu/NetHangarScreen.ini");
  const Point popup = origin(d, "HostGamePopup");
  const std::string peer = "port=" + std::to_string(freeUdpPort()) + " bind=127.0.0.1 broadcast=127.255.255.255";
  auto [lx, ly] = d.Pair("ConnectSessions", "Position");
  const Point row0{lx + 40, ly + 9};
  auto seat = [&](int flight) {
    auto [x, y] = lobby.Pair("CoopSeats" + std::to_string(flight), "Position");
    return clickAt(5, {x + 40, y + 9});
  };
  const std::array<const char*, 4> names = {"Alpha", "Bravo", "Charlie", "Delta"};
  const std::array<int, 4> flights = {1, 2, 1, 2};
  // The host ends the mission once every program holds the others' aircraft; the others'
  // flights end with his.
  const std::string after = Sync("debrief") + "@5 quit\n";
  std::array<std::string, 4> scripts;
  scripts[0] = clickAt(20, button(main, "MainMultiplayer")) + Sync("host") + clickAt(5, button(d, "ConnectHost")) +
               clickAt(60, field(d, "HostGameType", popup)) + clickAt(80, listRow(d, "HostGameType", 1, popup)) +
               clickAt(110, button(d, "HostCreate", popup)) + Sync("seat0") + seat(1) + Sync("start") +
               clickAt(5, button(lobby, "CoopStart")) + Sync("launch") + clickAt(5, button(hangar, "NetHangarLaunch")) +
               "after flush\n" + Sync("end") + "@5 tap KEY_ESCAPE\n" + after;
  for (int i = 1; i < 4; ++i) {
    const std::string n = std::to_string(i);
    scripts[i] = clickAt(20, button(main, "MainMultiplayer")) + Sync("join" + n) + clickAt(5, button(d, "ConnectRefresh")) +
                 Sync("row" + n) + clickAt(5, row0) + clickAt(40, button(d, "ConnectJoin")) + Sync("seat" + n) +
                 seat(flights[i]) + after;
  }
  std::ofstream(m_Run + "/Options.ini")
      << "[Pilot]\nLastName=Aalto\nFirstName=Aino\nCallsign=Alpha\n"
      << "[CoopMission]\nMissionMap=Harjuranta\nMissionYear=1975\nService1=BLUE\nService2=RED\nAircraftType1=Tiira\n"
         "AircraftType2=Tiira\nAircraftType3=Kestrel\nAircraftType4=Kestrel\nMission1=SWEEP\n";
  for (int i = 1; i < 4; ++i)
    std::ofstream(dirs[i] + "/Options.ini") << "[Pilot]\nLastName=" << names[i] << "son\nFirstName=" << names[i]
                                            << "\nCallsign=" << names[i] << "\n";
  Player a(dirs[0]), b(dirs[1]), c(dirs[2]), e(dirs[3]);
  std::array<Player*, 4> players = {&a, &b, &c, &e};
  auto logged = [](Player& p, const std::string& text) { return p.Debug().find(text) != std::string::npos; };
  auto all = [&](const std::function<bool(Player&)>& f) {
    for (Player* p : players)
      if (!f(*p)) return false;
    return true;
  };
  // The aircraft each program made and the replicas it holds, each as (owner's player id, the
  // owner's object id).
  using Key = std::pair<int, int>;
  const std::regex made("co-op: player ([0-9]+) made flight ([0-9]) position ([0-9]) as object ([0-9]+)");
  const std::regex replica("Netlink: player ([0-9]+)'s object ([0-9]+) is here as object");
  auto keys = [](const std::string& log, const std::regex& line, int id, int object) {
    std::set<Key> out;
    for (std::sregex_iterator m(log.begin(), log.end(), line), end; m != end; ++m)
      out.insert({std::stoi((*m)[id]), std::stoi((*m)[object])});
    return out;
  };
  // What is still missing: every aircraft made at one program and not yet held at another, by
  // where it is missing ("Bravo lacks 12 of player 1's").
  auto missingReplicas = [&] {
    std::array<std::string, 4> logs;
    std::array<std::set<Key>, 4> ownAircraft;
    for (int i = 0; i < 4; ++i) logs[i] = players[i]->Debug(), ownAircraft[i] = keys(logs[i], made, 1, 4);
    std::string missing;
    for (int i = 0; i < 4; ++i) {
      const std::set<Key> held = keys(logs[i], replica, 1, 2);
      for (int j = 0; j < 4; ++j) {
        int lacks = 0;
        for (const Key& k : ownAircraft[j]) lacks += j != i && !held.count(k);
        if (lacks > 0 || (j != i && ownAircraft[j].empty()))
          missing += std::string(names[i]) + " lacks " + std::to_string(lacks) + " of " + names[j] + "'s; ";
      }
    }
    return missing;
  };
  auto everyoneHoldsTheOthers = [&] { return missingReplicas().empty(); };
  std::vector<Player*> started;
  // Waits until `done`, with every started program still running; then signals.
  auto step = [&](const std::string& what, const std::function<bool()>& done, const std::string& signal) {
    auto ended = [&] {
      for (Player* p : started)
        if (p->exitCode >= 0) return true;
      return false;
    };
    bool reached = WaitFor([&] { return done() || ended(); }) && !ended();
    std::string logs;
    if (!reached)
      for (size_t i = 0; i < started.size(); ++i) logs += std::string("\n") + names[i] + ":\n" + started[i]->Debug();
    EXPECT_TRUE(reached) << what << logs;
    if (!signal.empty()) Signal(signal);
    return reached;
  };
  Start(a, scripts[0], peer);
  started.push_back(&a);
  bool ok = step("Alpha on the connect screen", [&] { return logged(a, "Joinpage: 0 session(s) found"); }, "host") &&
            step("Alpha in the mission lobby", [&] { return logged(a, "Netsortiepage: hosting"); }, "seat0") &&
            step("Alpha asks for flight 1", [&] { return logged(a, "Netsortiepage: asking for flight 1"); }, "");
  for (int i = 1; i < 4 && ok; ++i) {
    Player& p = *players[i];
    const std::string n = std::to_string(i);
    Start(p, scripts[i], peer);
    started.push_back(&p);
    ok = step(std::string(names[i]) + " on the connect screen", [&] { return logged(p, "session(s) found"); }, "join" + n) &&
         step(std::string(names[i]) + " finds the game", [&] { return logged(p, "Joinpage: 1 session(s) found"); }, "row" + n) &&
         step(std::string(names[i]) + " in the mission lobby", [&] { return logged(p, "Netsortiepage: joined"); }, "") &&
         step(std::string(names[i]) + " listed at the host", [&] { return a.ScreenShows(std::string(names[i]) + " ("); },
              "seat" + n) &&
         step(std::string(names[i]) + " asks for his flight",
              [&] { return logged(p, "Netsortiepage: asking for flight " + std::to_string(flights[i])); }, "");
  }
  ok = ok &&
       step("the host's start comes on with all four seated",
            [&] {
              return a.Debug().rfind("Netsortiepage: the start button is on") > a.Debug().rfind("Netsortiepage: seats ") &&
                     std::regex_search(a.Debug(), std::regex("Netsortiepage: seats [1-9][0-9]* [1-9][0-9]* 0 0 "
                                                             "[1-9][0-9]* [1-9][0-9]* 0 0 0 0 0 0 0 0 0 0"));
            },
            "start") &&
       step("all four in the hangar", [&] { return all([&](Player& p) { return logged(p, "Loading Menu Surface NetHangarScreen"); }); },
            "") &&
       step("the host's launch comes on", [&] { return logged(a, "Netbaypage: the launch button is on"); }, "launch") &&
       step("all four in flight", [&] { return all([&](Player& p) { return logged(p, "Start Flight Loop"); }); }, "") &&
       step("each program holds every aircraft the others made", everyoneHoldsTheOthers, "end") &&
       step("all four debriefs list all four on the debrief",
            [&] {
              return all([&](Player& p) {
                for (const char* n : names)
                  if (!p.ScreenShows(std::string(n) + " (Debriefing)")) return false;
                return true;
              });
            },
            "debrief");
  if (!ok) {
    ADD_FAILURE() << "replicas missing: " << missingReplicas();
    for (const char* name : {"host", "seat0", "join1", "row1", "seat1", "join2", "row2", "seat2", "join3", "row3", "seat3",
                             "start", "launch", "end", "debrief"})
      Signal(name);
  }
  JoinAll();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ("", unreadableFrames(players[i]->dir + "/dump")) << names[i];
    EXPECT_EQ(0, players[i]->exitCode.load()) << names[i] << "\n" << players[i]->output;
  }
  if (!ok) return;

  // Who made which aircraft: each of the sixteen at one program; the AI flights at the host.
  std::array<std::string, 4> logs;
  std::map<std::pair<int, int>, int> maker;  // (flight, position) -> program
  for (int i = 0; i < 4; ++i) {
    logs[i] = players[i]->Debug();
    EXPECT_EQ(std::string::npos, logs[i].find("co-op mission not started")) << names[i] << "\n" << logs[i];
    for (std::sregex_iterator m(logs[i].begin(), logs[i].end(), made), end; m != end; ++m) {
      const std::pair<int, int> at{std::stoi((*m)[2]), std::stoi((*m)[3])};
      EXPECT_EQ(0u, maker.count(at)) << names[i] << " made flight " << at.first << " position " << at.second << " again";
      maker[at] = i;
    }
  }
  EXPECT_EQ(16u, maker.size());
  for (int f = 2; f < 4; ++f) {
    for (int p = 0; p < 4; ++p) EXPECT_EQ(0, maker[std::make_pair(f, p)]) << "the AI flight " << f << " is the host's";
  }
  EXPECT_EQ(2, maker[std::make_pair(0, 1)]) << "Charlie flies Alpha's wingman's seat";
  EXPECT_EQ(1, maker[std::make_pair(1, 2)]) << "Bravo leads flight 2 and makes its second element";
  // The same players' table at all four.
  const std::vector<std::string> everyone(names.begin(), names.end());
  const std::string first = debriefTable(dirs[0], everyone);
  EXPECT_NE("", first);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(first, debriefTable(dirs[i], everyone)) << names[i];
}

// A lobby program's command lines: Alpha hosts a dogfight and Bravo joins it at 127.0.0.1,
// neither through a menu. Both land in the game's lobby with the other listed; a quit ends both.
TEST_F(MultiplayerRoadTest, ACommandLineHostAndJoinLandBothInTheGamesLobby) {
  const std::string peer = "port=" + std::to_string(freeUdpPort()) + " bind=127.0.0.1 broadcast=127.255.255.255";
  Player a(m_Run), b(m_Second);
  const std::string script = Sync("quit") + "@5 quit\n";
  Start(a, script, peer, "-host -n:Alpha -g:0 -s:Test");
  auto step = [&](const char* what, const std::function<bool()>& done) {
    bool reached = WaitFor([&] { return done() || a.exitCode >= 0 || b.exitCode >= 0; }) && a.exitCode < 0 && b.exitCode < 0;
    EXPECT_TRUE(reached) << what << "\nAlpha:\n" << a.Debug() << "\nBravo:\n" << b.Debug();
    return reached;
  };
  bool ok = step("Alpha hosts", [&] { return a.Debug().find("Lobby launch: hosting \"Test\"") != std::string::npos; });
  if (ok) Start(b, script, peer, "-join:127.0.0.1 -n:Bravo");
  ok = ok && step("Bravo joins", [&] { return b.Debug().find("Lobby launch: joined \"Test\"") != std::string::npos; }) &&
       // A player row is "name (status)": a chat line naming the other is not a listing.
       step("both in the lobby, each listing the other", [&] { return a.ScreenShows("Bravo (") && b.ScreenShows("Alpha ("); });
  Signal("quit");
  JoinAll();
  EXPECT_EQ(0, a.exitCode.load()) << a.output;
  EXPECT_EQ(0, b.exitCode.load()) << b.output;
  for (const Player* p : {&a, &b}) {
    EXPECT_NE(std::string::npos, p->Debug().find("Loading Menu Surface DogfightScreen")) << p->Debug();
    EXPECT_EQ(std::string::npos, p->Debug().find("Loading Menu Surface MainScreen")) << "no menu on the way";
  }
}

// What a lobby program or a player can get wrong on the command line: each start says what
// went wrong over the main menu, with no session left open, and the game goes on.
TEST_F(MultiplayerRoadTest, ACommandLineJoinThatFailsSaysWhyOverTheMainMenu) {
  // One join attempt: nobody is there to answer.
  oneJoinAttempt(m_Run);
  const std::string peer = "port=" + std::to_string(freeUdpPort()) + " bind=127.0.0.1 broadcast=127.255.255.255";
  struct Case {
    const char* args;
    const char* told;
  } cases[] = {
      {"-join -n:Bravo", "-join needs the host's address"},
      {"-join:nosuch.invalid -n:Bravo", "the address does not resolve"},
      {"-join:127.0.0.1 -n:Bravo", "its host is gone"},
  };
  for (const Case& c : cases) {
    fs::remove_all(m_Run + "/dump");
    fs::remove(m_Run + "/debug.txt");
    Player p(m_Run);
    Start(p, "@30 quit\n", peer, c.args);
    JoinAll();
    EXPECT_EQ(0, p.exitCode.load()) << c.args << "\n" << p.output;
    EXPECT_NE(std::string::npos, p.output.find(c.told)) << c.args << "\n" << p.output;
    EXPECT_TRUE(p.ScreenShows(c.told)) << c.args << ": the player sees it";
    std::string log = p.Debug();
    EXPECT_NE(std::string::npos, log.find("Loading Menu Surface MainScreen")) << c.args << "\n" << log;
    EXPECT_EQ(std::string::npos, log.find("Lobby launch: joined")) << c.args;
  }
}

// A private game from the command line: a wrong -p is refused and named, the right one joins.
TEST_F(MultiplayerRoadTest, ACommandLineJoinOfAPrivateGameNeedsItsPassword) {
  const std::string peer = "port=" + std::to_string(freeUdpPort()) + " bind=127.0.0.1 broadcast=127.255.255.255";
  // One join attempt each.
  oneJoinAttempt(m_Second);
  Player a(m_Run);
  Start(a, Sync("quit") + "@5 quit\n", peer, "-host -n:Alpha -s:Closed -p:secret");
  bool hosted = WaitFor([&] { return a.Debug().find("Lobby launch: hosting") != std::string::npos || a.exitCode >= 0; });
  EXPECT_TRUE(hosted && a.exitCode < 0) << a.Debug();
  struct Case {
    const char* password;
    const char* seen;
  } cases[] = {{"wrong", "The game could not be joined: the host refused the password."},
               {"secret", "Lobby launch: joined \"Closed\""}};
  for (const Case& c : cases) {
    if (!hosted) break;
    fs::remove(m_Second + "/debug.txt");
    Player b(m_Second);
    Start(b, "@30 quit\n", peer, std::string("-join:127.0.0.1 -n:Bravo -p:") + c.password);
    // Joins only the last thread: Alpha's goes on.
    m_Threads.back().join();
    m_Threads.pop_back();
    EXPECT_EQ(0, b.exitCode.load()) << b.output;
    EXPECT_NE(std::string::npos, (b.output + b.Debug()).find(c.seen)) << c.password << "\n" << b.Debug();
  }
  Signal("quit");
  JoinAll();
  EXPECT_EQ(0, a.exitCode.load()) << a.output;
}

// Out-of-range numbers take the nearest end of their range, and the host is told.
TEST_F(MultiplayerRoadTest, ACommandLineHostClampsItsColourAndPlayerCount) {
  const std::string peer = "port=" + std::to_string(freeUdpPort()) + " bind=127.0.0.1 broadcast=127.255.255.255";
  Player p(m_Run);
  Start(p, "@30 quit\n", peer, "-host -n:Alpha -s:Clamped -c:99 -m:0");
  JoinAll();
  EXPECT_EQ(0, p.exitCode.load()) << p.output;
  EXPECT_NE(std::string::npos, p.output.find("-c:99 is outside 0 to 15 (the player colours): 15 is used.")) << p.output;
  EXPECT_NE(std::string::npos, p.output.find("-m:0 is outside 2 to 16 (the players of a game): 2 is used.")) << p.output;
  EXPECT_NE(std::string::npos, p.Debug().find("Lobby launch: hosting \"Clamped\", game type 0, at most 2 players"))
      << p.Debug();
}

}  // namespace

namespace {

// The host's dogfight: both spawn 1000 m from the centre at 1200 m (a height, not one over the ground), flying at it; a loss comes
// back after 4 s. Low, so that an aircraft the guns crippled, which spins down, soon meets the
// ground. Collisions off, so that a head-on pass ends only by the guns.
const char kDogfightOptions[] =
    "[DogfightHost]\nMissionMap=Harjuranta\nRespawnTime=4\nRespawnDistance=1000\nMinHeight=1200\nMaxHeight=1200\n"
    "HeightDeviation=0\nLoadout=0\nWeatherType=1\n[GameplayOptions]\nCollision=0\n";

}  // namespace

// Alpha hosts a public dogfight and Bravo joins it; from the dogfight lobby the host flies and
// Bravo follows. Staged: the host's spawn options are written into his options file (the lobby
// sets the year, map and weapons, not these), and Alpha's flight probe holds him 100 m behind
// Bravo's aircraft, in its path, while his burst runs. Bravo's program, which flies Bravo, takes
// the hits and loses him ("shot down by Alpha"); Alpha's counts the kill; Bravo comes back after
// the respawn time and Alpha's program gets his new aircraft; both debriefs show one table.
// From the debrief both fly again (its Continue) into the dogfight lobby, which lists both
// players with the session's scores, the debrief's at both.
TEST_F(MultiplayerRoadTest, StagedTwoPlayersDogfightAGunKillTheRespawnOneTableAndBackInTheLobby) {
  Definitions main(m_Run + "/Menu/Screenframe.ini");
  Definitions d(m_Run + "/Menu/ConnectScreen.ini");
  Definitions lobby(m_Run + "/Menu/DogfightScreen.ini");
  Definitions debrief(m_Run + "/Menu/DogfightDebriefScreen.ini");
  const Point popup = origin(d, "HostGamePopup");
  const std::string peer = "port=" + std::to_string(freeUdpPort()) + " bind=127.0.0.1 broadcast=127.255.255.255";
  auto [lx, ly] = d.Pair("ConnectSessions", "Position");
  const Point row0{lx + 40, ly + 9};

  const std::string landing = Sync("land") + "@5 tap KEY_ESCAPE\n" + Sync("again") +
                              clickAt(5, button(debrief, "NetDebriefFlyAgain")) + Sync("quit") + "@5 quit\n";
  // Behind Bravo the host fires six bursts of 25 frames (1.25 s: a gun jams more often past 2 s
  // of firing), each followed by the unjam key, as a pilot does: a jam stops the rest of a burst.
  std::string bursts;
  for (int n = 0, at = 5; n < 6; ++n, at += 33)
    bursts += "@" + std::to_string(at) + " key KEY_SPACE down\n@" + std::to_string(at + 25) + " key KEY_SPACE up\n@" +
              std::to_string(at + 27) + " key KEY_LSHIFT down\n@" + std::to_string(at + 28) + " tap KEY_R\n@" +
              std::to_string(at + 30) + " key KEY_LSHIFT up\n";
  std::string alpha = clickAt(20, button(main, "MainMultiplayer")) + Sync("host") + clickAt(5, button(d, "ConnectHost")) +
                      clickAt(60, button(d, "HostCreate", popup)) + Sync("launch") +
                      clickAt(5, button(lobby, "DuelFly")) + Sync("fire") + bursts + landing;
  std::string bravo = clickAt(20, button(main, "MainMultiplayer")) + Sync("find") +
                      clickAt(5, button(d, "ConnectRefresh")) + Sync("pick") + clickAt(5, row0) +
                      clickAt(40, button(d, "ConnectJoin")) + Sync("bfly") + clickAt(5, button(lobby, "DuelFly")) + landing;
  std::ofstream(m_Run + "/Options.ini") << "[Pilot]\nLastName=Aalto\nFirstName=Aino\nCallsign=Alpha\n" << kDogfightOptions;
  std::ofstream(m_Second + "/Options.ini") << "[Pilot]\nLastName=Berg\nFirstName=Bo\nCallsign=Bravo\n" << kDogfightOptions;
  LimitFlightSteps();
  ListProbe();
  for (const char* f : {"/Flight/Aerocore.ini", "/Objects/ObjectList.ini", "/System/Flightprobe.so"})
    fs::copy_file(m_Run + f, m_Second + f, fs::copy_options::overwrite_existing);
  Player a(m_Run), b(m_Second);
  // Fixed seeds: the same spawns every run.
  m_ExtraEnv[&a] = "KESH_E2E_PACE=1 KESH_E2E_WINGMEN=1 KESH_E2E_FIGHT=duel KESH_RANDOM_SEED=1 ";
  m_ExtraEnv[&b] = "KESH_E2E_PACE=1 KESH_E2E_WINGMEN=1 KESH_RANDOM_SEED=85293 ";
  Start(a, alpha, peer);
  bool ok = WaitFor([&] { return a.Debug().find("Joinpage: 0 session(s) found") != std::string::npos || a.exitCode >= 0; });
  EXPECT_TRUE(ok && a.exitCode < 0) << "Alpha in the lobby\n" << a.Debug();
  auto step = [&](const char* what, const std::function<bool()>& done, const char* signal) {
    return Step(a, b, what, done, signal);
  };
  auto has = [](Player& p, const char* text) { return p.Debug().find(text) != std::string::npos; };
  auto count = [](Player& p, const char* text) {
    const std::string log = p.Debug();
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  Signal("host");
  ok = ok && step("Alpha hosts", [&] { return has(a, "Netduelpage: hosting"); }, nullptr);
  if (ok) Start(b, bravo, peer);
  ok = ok && step("Bravo in the lobby", [&] { return has(b, "session(s) found"); }, "find") &&
       step("Bravo finds the game", [&] { return has(b, "Joinpage: 1 session(s) found"); }, "pick") &&
       step("Bravo in the dogfight lobby", [&] { return has(b, "Netduelpage: joined"); }, nullptr) &&
       step("both listed at both", [&] { return a.ScreenShows("Bravo") && b.ScreenShows("Alpha"); }, "launch") &&
       step("Alpha flies", [&] { return has(a, "Netduelpage: flying"); }, nullptr) &&
       step("Bravo's fly button is on", [&] { return has(b, "Netduelpage: the fly button is on"); }, "bfly") &&
       // Bravo's program must know the shooter's aircraft to name him as the killer.
       step("each program holds the other's aircraft", [&] { return has(a, "is here as object") && has(b, "is here as object"); },
            "fire") &&
       step("Alpha behind Bravo, his burst on", [&] { return !probeRecords(a.Debug(), "duel").empty(); }, nullptr);
  // By frames: a crippled aircraft may fly on for some 300 frames before it meets the ground.
  auto killed = [&] { return has(b, "...dogfight: Bravo was shot down by Alpha!") && has(a, "...dogfight: a kill, 1 in the session"); };
  int burst = -1, frame = -1;
  const std::string held = ok ? a.Debug() : std::string();
  if (const auto duel = probeRecords(held, "duel"); !duel.empty()) burst = duel.front().integer("frame");
  auto alphaFrame = [&] {
    for (const ProbeRecord& r : probeRecords(a.Debug(), "wingmen")) frame = r.integer("frame");
    return frame;
  };
  ok = ok && step("the kill, at both, within 500 frames of the burst", [&] { return killed() || alphaFrame() >= burst + 500; },
                  nullptr);
  EXPECT_TRUE(!ok || killed()) << "no kill by Alpha's frame " << frame << " (the burst at " << burst << ")\nAlpha:\n"
                               << a.Debug() << "\nBravo:\n" << b.Debug();
  ok = ok && killed() &&
       // Bravo's new aircraft: his own program flies it, Alpha's has its copy (the second one).
       step("Bravo's respawn, at both",
            [&] { return has(b, "...dogfight: back in the air as object") && count(a, "is here as object") >= 2; }, "land") &&
       step("both debriefs list both players on the debrief",
            [&] {
              return a.ScreenShows("Bravo (Debriefing)") && b.ScreenShows("Alpha (Debriefing)") &&
                     a.ScreenShows("Alpha (Debriefing)") && b.ScreenShows("Bravo (Debriefing)");
            },
            "again") &&
       step("both back in the dogfight lobby, each listing both there",
            [&] {
              return count(a, "Loading Menu Surface DogfightScreen") >= 2 && count(b, "Loading Menu Surface DogfightScreen") >= 2 &&
                     a.ScreenShows("Bravo (In lobby)") && b.ScreenShows("Alpha (In lobby)") &&
                     a.ScreenShows("Alpha (In lobby)") && b.ScreenShows("Bravo (In lobby)");
            },
            nullptr);
  if (!ok)
    for (const char* name : {"host", "find", "pick", "launch", "bfly", "fire", "land", "again"}) Signal(name);
  Signal("quit");
  JoinAll();
  for (Player* p : {&a, &b}) EXPECT_EQ("", unreadableFrames(p->dir + "/dump")) << p->dir;
  EXPECT_EQ(0, a.exitCode.load()) << a.output;
  EXPECT_EQ(0, b.exitCode.load()) << b.output;
  if (!ok) return;

  // Bravo comes back after his loss, with a new aircraft, which Alpha's program has as a new copy.
  const std::string logA = a.Debug(), logB = b.Debug();
  const size_t lost = logB.find("...dogfight: Bravo was shot down by Alpha!"), back = logB.find("...dogfight: back in the air");
  EXPECT_LT(lost, back) << logB;
  EXPECT_NE(std::string::npos, logA.find("...dogfight: a kill, 1 in the session, score ")) << logA;
  // The same table at both: each player's row, "name (status)" and beside it (on its line of the
  // list) "kills/losses (score)", in whatever order each program lists them.
  const std::string tableA = debriefTable(m_Run, {"Alpha", "Bravo"}), tableB = debriefTable(m_Second, {"Alpha", "Bravo"});
  EXPECT_NE("", tableA);
  EXPECT_EQ(tableA, tableB);
  EXPECT_TRUE(std::regex_match(tableA, std::regex("Alpha \\(Debriefing\\) 1/0 \\([1-9][0-9]*\\)\nBravo \\(Debriefing\\) 0/1 \\(0\\)\n")))
      << tableA;
  // The lobby's list: the session's scores, the same at both and as the debrief gave them.
  const std::string lobbyA = debriefTable(m_Run, {"Alpha", "Bravo"}, "In lobby");
  EXPECT_EQ(lobbyA, debriefTable(m_Second, {"Alpha", "Bravo"}, "In lobby"));
  EXPECT_EQ(std::regex_replace(tableA, std::regex("Debriefing"), "In lobby"), lobbyA);
  // The host's debrief counts the rounds he fired; Bravo fired none.
  auto page = [](const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir + "/dump"))
      if (e.path().extension() == ".txt") names.push_back(e.path().string());
    std::sort(names.rbegin(), names.rend());
    for (const std::string& n : names)
      if (std::string list = readAll(n); list.find("PAINTED \"Times shot down\"") != std::string::npos) return list;
    return std::string();
  };
  const std::string pageA = page(m_Run), pageB = page(m_Second);
  EXPECT_EQ(std::string::npos, pageA.find("No weapons used")) << pageA;
  EXPECT_TRUE(std::regex_search(pageA, std::regex("PAINTED \"[1-9][0-9]*\" [0-9]+,"))) << pageA;
  EXPECT_NE(std::string::npos, pageB.find("No weapons used")) << pageB;
}
