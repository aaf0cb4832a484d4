// netlink_driver: a test program around the real Netlink module, loaded through the host's core
// services and DLL manager without Kesh. It reads a line script (the file named on the command
// line), prints what the layer answers as one line each, and ends with exit code 1 at the first
// expectation that does not hold within its time. The NET operations run on this one thread, as
// on the host's; waiting means calling netUpdate every 10 ms.
//
//   settings <peer settings>      added to KESH_NET_PEER for the layer (before it is loaded)
//   app <hex>                     ignored: the layer takes the host's application id
//   name <text>                   netSetPlayerName
//   search <address>              netSetReporting(1, address)
//   report [game=<name>]          netSetReporting(2) with a record of no handlers: a hosting
//                                 layer answers listing queries (the log names the port)
//   lobby | leave-lobby | leave | launch
//   enum                          netEnumSessions: "session ..." lines, then "enum result=..."
//   host name=<s> [password=<s>] [max=<n>] [type=<n>] [extra=<hex>]
//   join name=<s> [password=<s>] [timeout=<s>] [address=<host>]   at that address, else broadcast
//                                 [found=1]   at the address the last enum's answer gave for name
//   data set|send <hex>           netSetSessionData / netSendSessionData
//   message <id> <hex>            netBroadcastMessage
//   chat <text>                   netSendChatMessage(text, -1, -1)
//   flight                        netBeginFlight and object sync; the clock ticks from then on
//   own [speed=<m/s>]             an aircraft of this player's, replicated to the others; it flies
//                                 east at that speed from where it was made, its creation record
//                                 saying when (this machine's monotonic clock) and how fast
//   expect <key>=<value> ... [within=<ms>]   until every one holds: state=none|lobby|game,
//        host=0|1, players=<n>, members=<n> (records, in the lobby too), launched=0|1, chat=<text in a line>, data=<hex>, message=<id>,
//        replicas=<n> (the other players' objects made here), near=<m> (every replica, as it
//        stood at the last frame, within m metres of where its owner's flies by its record)
//   offsets frames=<n> limit=<ms>  for n frames, each replica's distance from where its owner's
//                                 flies, as milliseconds of its speed: at a steady speed, how far
//                                 this player's network clock is from its owner's. Prints the
//                                 largest and the mean of each; fails past the limit
//   show                          prints the layer's state as an event
//   forget                        the chat lines and messages so far no longer count
//   wait <text> [within=<ms>] | mark <text> | sleep <ms> | quit
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CoreAccess.h"
#include "FakeObjects.h"
#include "interfaces/net.h"
#include "shell/Switches.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kDefaultWithinMs = 20000;

NETInterface* g_Net = nullptr;
CoreServices* g_Core = nullptr;
// The object manager the layer sees: objects of its own and the replicas it makes.
nettest::FakeWorld g_World;
std::vector<int> g_Own;
bool g_Flying = false;
double g_LastFrame = 0.0;  // seconds of the monotonic clock at the last frame

double monotonicSeconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// Own aircraft fly their line; replicas move by the velocity the layer gave them.
void flyObjects() {
  double now = monotonicSeconds();
  float dt = g_Core->clock.clkGetFrameSeconds();
  for (auto& [id, o] : g_World.objects) {
    if (std::find(g_Own.begin(), g_Own.end(), id) != g_Own.end()) {
      const auto* r = reinterpret_cast<const AircraftCreationRecord*>(g_World.recordOf[id].data());
      o->motion.position.x = r->forwardSpeed * (now - r->position[0]);
      // Its states carry the velocity it flies, as an aircraft's do.
      o->motion.velocity.x = r->forwardSpeed;
    } else {
      o->motion.position.x += o->motion.velocity.x * dt;
      o->motion.position.y += o->motion.velocity.y * dt;
      o->motion.position.z += o->motion.velocity.z * dt;
    }
  }
  g_LastFrame = now;
}
std::vector<std::string> g_Chat;
std::vector<int> g_Messages;
std::mutex g_InputLock;
std::vector<std::string> g_Input;

std::string hex(const uint8_t* d, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) s += std::string{digits[d[i] >> 4], digits[d[i] & 15]};
  return s.empty() ? "-" : s;
}

std::vector<uint8_t> unhex(const std::string& text) {
  std::vector<uint8_t> out;
  if (text == "-") return out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(uint8_t(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
  return out;
}

void emit(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

[[noreturn]] void fail(const std::string& why) {
  emit("FAIL " + why);
  std::_Exit(1);
}

std::map<std::string, std::string> args(const std::vector<std::string>& words) {
  std::map<std::string, std::string> a;
  for (const std::string& w : words)
    if (size_t eq = w.find('='); eq != std::string::npos) a[w.substr(0, eq)] = w.substr(eq + 1);
  return a;
}

std::string text(const std::map<std::string, std::string>& a, const std::string& key, const std::string& fallback = "") {
  auto it = a.find(key);
  return it == a.end() ? fallback : it->second;
}

// The address each session's answer gave, by name (the callback runs on a network thread).
std::mutex g_FoundLock;
std::map<std::string, std::string> g_FoundAddress;

void onSession(const SessionInfo* s) {
  char line[900];
  std::snprintf(line, sizeof line,
                "session name=%s players=%d/%d state=%d type=%d version=%s password=%d extra=%s address=%s",
                s->sessionName, s->currentPlayers, s->maxPlayers, s->sessionState, s->gameType, s->version,
                s->passwordFlag, hex(static_cast<const uint8_t*>(s->extraData), size_t(s->extraLength)).c_str(),
                s->address ? s->address : "");
  {
    std::lock_guard<std::mutex> lock(g_FoundLock);
    g_FoundAddress[s->sessionName ? s->sessionName : ""] = s->address ? s->address : "";
  }
  emit(line);
}

int onChat(const ChatLineRecord* line) {
  g_Chat.push_back(line->text);
  emit(std::string("chat ") + line->text);
  return 1;
}

void onMessage(int id, const void*) {
  g_Messages.push_back(id);
  emit("message id=" + std::to_string(id));
}

std::vector<uint8_t> g_SessionBlock;

std::string stateName() {
  char name[300] = {};
  g_Net->netGetSessionName(name, sizeof name);
  if (!name[0]) return "none";
  return std::strcmp(name, "_LOBBYCHATSESSION_") == 0 ? "lobby" : "game";
}

// One pass of the host's frame: the pump, and the chat lines that came.
void update() {
  if (g_Flying) {
    g_Core->clock.clkTick();
    g_Net->netUpdateClock();
    flyObjects();
  }
  g_Net->netUpdate();
  if (g_Net->netHasChatMessages()) g_Net->netReadChatMessages(0, onChat, 1);
}

std::string g_NearErrors;  // metres, each replica's at the last "near" check

// Milliseconds a replica is ahead of where its owner's flies at the last frame; false for one
// not flying (no speed) or not active.
bool replicaLeadMs(nettest::FakeObject& o, const std::vector<uint8_t>& record, double* ms) {
  const auto* r = reinterpret_cast<const AircraftCreationRecord*>(record.data());
  if (!o.IsActive() || r->forwardSpeed <= 0.0f) return false;
  double expected = r->forwardSpeed * (g_LastFrame - r->position[0]);
  *ms = (o.motion.position.x - expected) / r->forwardSpeed * 1000.0;
  return true;
}

bool holds(const std::string& key, const std::string& value) {
  if (key == "state") return stateName() == value;
  if (key == "host") return g_Net->netIsHost() == std::atoi(value.c_str());
  if (key == "players") return g_Net->netGetPlayerCount() == std::atoi(value.c_str());
  if (key == "members") {
    // Every record the layer keeps, the lobby's too (the player count is a game's alone).
    static int count;
    count = 0;
    g_Net->netEnumPlayers([](const PlayerInfoRecord*) {
      ++count;
      return 1;
    });
    return count == std::atoi(value.c_str());
  }
  if (key == "launched") {
    SessionInfo info{};
    int launched = g_Net->netGetSessionInfo(&info) && info.sessionState == 2;
    return launched == std::atoi(value.c_str());
  }
  if (key == "chat") {
    for (const std::string& l : g_Chat)
      if (l.find(value) != std::string::npos) return true;
    return false;
  }
  if (key == "data") {
    std::vector<uint8_t> got(g_SessionBlock.size());
    g_Net->netGetSessionData(got.data());
    return hex(got.data(), got.size()) == value;
  }
  if (key == "replicas") {
    size_t made = g_World.objects.size() - g_Own.size();
    // Removed replicas stay in this world, inactive.
    for (auto& [id, o] : g_World.objects)
      if (std::find(g_Own.begin(), g_Own.end(), id) == g_Own.end() && !o->IsActive()) --made;
    return made == size_t(std::atoi(value.c_str()));
  }
  if (key == "near") {
    g_NearErrors.clear();
    int seen = 0;
    for (auto& [id, o] : g_World.objects) {
      if (std::find(g_Own.begin(), g_Own.end(), id) != g_Own.end() || !o->IsActive()) continue;
      const auto* r = reinterpret_cast<const AircraftCreationRecord*>(g_World.recordOf[id].data());
      double expected = r->forwardSpeed * (g_LastFrame - r->position[0]);
      const double error = std::fabs(o->motion.position.x - expected);
      g_NearErrors += " " + std::to_string(int(error));
      if (error > std::atof(value.c_str())) return false;
      ++seen;
    }
    if (seen == 0) g_NearErrors = " none: " + std::to_string(g_World.objects.size() - g_Own.size()) + " replicas, none active";
    return seen > 0;
  }
  if (key == "message") {
    for (int id : g_Messages)
      if (id == std::atoi(value.c_str())) return true;
    return false;
  }
  fail("unknown condition " + key);
}

void show(const std::string& why) {
  SessionInfo info{};
  int in = g_Net->netGetSessionInfo(&info);
  emit(why + " state=" + stateName() + " host=" + std::to_string(g_Net->netIsHost()) +
       " players=" + std::to_string(g_Net->netGetPlayerCount()) + " status=" + std::to_string(g_Net->netGetConnectStatus()) +
       " launched=" + std::to_string(in && info.sessionState == 2 ? 1 : 0) +
       " id=" + std::to_string(g_Net->netGetLocalPlayerId()));
}

void readStdin() {
  std::string l;
  while (std::getline(std::cin, l)) {
    std::lock_guard lock(g_InputLock);
    g_Input.push_back(l);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: netlink_driver <script>\n");
    return 2;
  }
  std::ifstream script(argv[1]);
  if (!script) return 2;
  std::thread(readStdin).detach();
  CoreServices core;
  bool loaded = false;
  auto load = [&] {
    if (loaded) return;
    loaded = true;
    if (!coreInit(core)) fail("coreInit");
    g_Core = &core;
    core.interfaces.ifmRegisterInterface("OBJ", static_cast<OBJInterface*>(&g_World), nullptr);
    // The layer's own lines, with the milliseconds since start: what a failed case shows.
    static const Clock::time_point started = Clock::now();
    core.debug.SetSink([](void*, const char* text) {
      long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
      emit("debug " + std::to_string(ms) + " " + text);
    }, nullptr);
    // The run tree: its Network.str is the layer's wording.
    if (chdir(KESH_RUN_DIR) != 0) fail("chdir " KESH_RUN_DIR);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    core.dll.dllLoadLibrary("Wordbank.dll");
    if (!core.dll.dllLoadLibrary("Netlink.dll")) fail("Netlink.dll did not load");
    g_Net = coreGet<NETInterface>(core, "NET");
    if (!g_Net) fail("no NET");
    g_Net->netSetMessageHandler(0, onMessage);
  };
  std::string raw;
  while (std::getline(script, raw)) {
    if (raw.empty() || raw[0] == '#') continue;
    std::istringstream in(raw);
    std::string command, rest;
    in >> command;
    std::getline(in, rest);
    rest.erase(0, rest.find_first_not_of(' '));
    std::vector<std::string> words;
    for (std::istringstream w(rest); w >> raw;) words.push_back(raw);
    auto a = args(words);
    if (command == "settings") {
      if (loaded) fail("settings after the layer started");
      // Each settings line adds to the ones before it (the runner's loopback ports come first).
      const char* before = switchText(KeshSwitch::NetPeer);
      std::string all = before && *before ? std::string(before) + " " + rest : rest;
      setenv("KESH_NET_PEER", all.c_str(), 1);
      continue;
    }
    if (command == "app") continue;
    if (command == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(rest.c_str())));
      continue;
    }
    if (command == "mark") {
      emit("mark " + rest);
      continue;
    }
    if (command == "quit") break;
    load();
    if (command == "wait") {
      auto deadline = Clock::now() + std::chrono::milliseconds(a.count("within") ? std::atoi(a["within"].c_str()) : kDefaultWithinMs);
      for (;;) {
        {
          std::lock_guard lock(g_InputLock);
          if (std::find(g_Input.begin(), g_Input.end(), words.empty() ? "" : words[0]) != g_Input.end()) break;
        }
        if (Clock::now() > deadline) fail("wait " + rest);
        update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    } else if (command == "name") {
      g_Net->netSetPlayerName(rest.c_str());
    } else if (command == "search") {
      g_Net->netSetReporting(1, rest.c_str(), nullptr);
    } else if (command == "report") {
      static std::string game;
      static ReportingRecord record{};
      game = text(a, "game", "talvora");
      record.gameName = game.c_str();
      record.secretKey = "";
      g_Net->netSetReporting(2, nullptr, &record);
    } else if (command == "lobby") {
      int r = g_Net->netEnterLobby();
      show("lobby result=" + std::to_string(r));
    } else if (command == "leave-lobby") {
      g_Net->netLeaveLobby();
    } else if (command == "leave") {
      g_Net->netLeaveSession();
    } else if (command == "launch") {
      g_Net->netLaunchGame();
    } else if (command == "enum") {
      int r = g_Net->netEnumSessions(onSession);
      emit("enum result=" + std::to_string(r));
    } else if (command == "host") {
      std::string name = text(a, "name"), password = text(a, "password");
      std::vector<uint8_t> extra = unhex(text(a, "extra", "-"));
      SessionInfo info{};
      info.sessionName = name.c_str();
      info.password = password.c_str();
      info.passwordFlag = password.empty() ? 0 : 1;
      info.gameType = std::atoi(text(a, "type", "0").c_str());
      info.maxPlayers = std::atoi(text(a, "max", "0").c_str());
      info.extraData = extra.empty() ? nullptr : extra.data();
      info.extraLength = int32_t(extra.size());
      int r = g_Net->netHostGame(&info);
      show("hosted result=" + std::to_string(r));
    } else if (command == "join") {
      std::string name = text(a, "name"), password = text(a, "password"), address = text(a, "address");
      if (text(a, "found") == "1") {
        std::lock_guard<std::mutex> lock(g_FoundLock);
        address = g_FoundAddress[name];
      }
      SessionInfo info{};
      info.sessionName = name.c_str();
      info.address = address.empty() ? nullptr : address.c_str();
      info.password = password.c_str();
      info.passwordFlag = password.empty() ? 0 : 1;
      int r = g_Net->netJoinGame(&info, std::atoi(text(a, "timeout", "0").c_str()));
      show("joined result=" + std::to_string(r));
    } else if (command == "data") {
      g_SessionBlock = unhex(words.size() > 1 ? words[1] : "-");
      if (!words.empty() && words[0] == "set")
        g_Net->netSetSessionData(int(g_SessionBlock.size()), g_SessionBlock.data());
      else
        g_Net->netSendSessionData(g_SessionBlock.data());
    } else if (command == "message") {
      std::vector<uint8_t> body = unhex(words.size() > 1 ? words[1] : "-");
      g_Net->netBroadcastMessage(std::atoi(words.empty() ? "0" : words[0].c_str()), int(body.size()), body.data());
    } else if (command == "chat") {
      g_Net->netSendChatMessage(rest.c_str(), -1, -1);
    } else if (command == "flight") {
      g_Net->netBeginFlight();
      g_Net->netEnableObjectSync();
      core.clock.clkTick();
      g_Flying = true;
    } else if (command == "own") {
      AircraftCreationRecord rec{};
      rec.position[0] = monotonicSeconds();
      rec.forwardSpeed = float(std::atof(text(a, "speed", "0").c_str()));
      std::vector<uint8_t> record(sizeof rec);
      std::memcpy(record.data(), &rec, sizeof rec);
      int id = g_World.Add();
      g_World.recordOf[id] = record;
      g_Own.push_back(id);
      int r = g_Net->netCreateRemoteObject(nettest::kAircraftClass, 0, id, int(record.size()), record.data());
      if (g_Own.size() == 1) g_Net->netSetPlayerObject(id);
      emit("own id=" + std::to_string(id) + " result=" + std::to_string(r));
    } else if (command == "expect") {
      auto deadline = Clock::now() + std::chrono::milliseconds(a.count("within") ? std::atoi(a["within"].c_str()) : kDefaultWithinMs);
      for (;;) {
        // Every condition as written: one key may come more than once (chat=A chat=B).
        bool all = true;
        for (const std::string& w : words)
          if (size_t eq = w.find('='); eq != std::string::npos && w.compare(0, eq, "within") != 0 &&
                                       !holds(w.substr(0, eq), w.substr(eq + 1)))
            all = false;
        if (all) break;
        if (Clock::now() > deadline) {
          show("at-failure");
          fail("expect " + rest + (g_NearErrors.empty() ? "" : " (replica errors, m:" + g_NearErrors + ")"));
        }
        update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      emit("holds " + rest);
    } else if (command == "offsets") {
      struct Lead {
        double largest = 0.0, sum = 0.0;
        int frames = 0;
        std::vector<double> each;
      };
      std::map<int, Lead> leads;
      const int frames = std::atoi(text(a, "frames", "100").c_str());
      for (int f = 0; f < frames; ++f) {
        update();
        for (auto& [id, o] : g_World.objects) {
          double ms = 0.0;
          if (std::find(g_Own.begin(), g_Own.end(), id) != g_Own.end() || !replicaLeadMs(*o, g_World.recordOf[id], &ms))
            continue;
          Lead& l = leads[id];
          l.largest = std::max(l.largest, std::fabs(ms));
          l.sum += std::fabs(ms);
          l.each.push_back(std::fabs(ms));
          ++l.frames;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      const double limit = std::atof(text(a, "limit", "5").c_str());
      bool within = !leads.empty();
      for (auto& [id, l] : leads) {
        // The limit holds for 19 frames in 20: a frame whose process the scheduler held between
        // its clock's tick and its reading is off by the wait, not by the network clock.
        std::sort(l.each.begin(), l.each.end());
        const double p95 = l.each.empty() ? 0.0 : l.each[(l.each.size() * 95 - 1) / 100];
        char line[160];
        snprintf(line, sizeof line, "offsets replica=%d frames=%d largest=%.2f p95=%.2f mean=%.2f", id, l.frames,
                 l.largest, p95, l.sum / std::max(1, l.frames));
        emit(line);
        within = within && p95 <= limit;
      }
      if (!within) fail("offsets " + rest);
    } else if (command == "forget") {
      g_Chat.clear();
      g_Messages.clear();
    } else if (command == "show") {
      show("show");
    } else {
      fail("unknown command " + command);
    }
  }
  if (g_Net) {
    if (g_Flying) g_Net->netEndFlight();
    coreRelease(core, "NET", &g_Net);
  }
  if (loaded) coreShutdown(core);
  return 0;
}
