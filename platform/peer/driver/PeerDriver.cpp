// peer_driver: a test program around one PeerObject. It reads a line script (the file named on
// the command line), prints every notice as one line on stdout, and ends with exit code 1 at the
// first expectation that does not hold within its time. Lines on stdin are messages from the
// program that started it (see wait).
//
//   settings <peer settings>           before the first use (Peer.h peerParseSettings)
//   app <32 hex digits>                the application id (default: the tests' own)
//   name <text> [data=<hex>]           the local player's name and data
//   host name=<s> [password=<s>] [max=<n>] [migrate=0|1] [reserved=<hex>]
//   find [at=<address>] [count=<n|inf>] [retry=<ms>] [timeout=<ms|inf>] [cancel=<ms>]
//   join name=<s> [password=<s>] [at=<address>] [timeout=<ms>] [find-app=<hex>]
//                                      find that session, then connect
//   connect address=<a> [password=<s>] [timeout=<ms>]
//   desc [reserved=<hex>] [max=<n>] [closed=0|1]
//                                      the host's new application description
//   send to=<all|self|@name|id> [count=<n>] [size=<n>] [reliable=0|1] [nonseq=0|1]
//        [loopback=0|1] [priority=high|normal|low] [stream=<tag>] [claim=@name|<id>]
//        [pace=<n>: a millisecond's rest after every n]
//   expect <event> [key=value|key>=n|key<=n ...] [within=<ms>]  waits for such an event, takes it
//   absent <event> [key=value ...]     no such event so far
//   stream from=@name tag=<tag> (count=<n> | unreliable=1) [within=<ms>]
//   stats                              prints the object's counters as an event
//   wait <text> [within=<ms>]          waits for that line on stdin
//   mark <text>                        prints "mark <text>"
//   sleep <ms>  |  close  |  quit
//
// Events: create, destroy, migrate, info, receive, connect, found, enum-done, terminate, stats,
// stream, hosted, cancel.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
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

#include "Peer.h"

using namespace peer;

namespace {

using Clock = std::chrono::steady_clock;
// Holds for expect, stream and wait when the line gives no within.
constexpr uint32_t kDefaultWithinMs = 15000;

// A printed line kept for the script. Field values stay text, just as they were printed; matches
// turns them into numbers where a condition needs it.
struct Event {
  std::string kind;
  std::map<std::string, std::string> fields;
  // Set by the expect that used the event, so two equal expects need two events. absent pays no
  // heed to it.
  bool taken = false;
};

struct Stream {
  std::vector<uint32_t> order;  // sequence numbers as they came
  uint32_t corrupt = 0;
  // -1 means no marker yet, as 0 is a valid count.
  int64_t endCount = -1;  // the sender's count, once its end marker came
};

// Guards the state that the notices, the stdin thread and the script share. It is not recursive,
// and emit and nameOf take it themselves, so neither may be called while it is held.
std::mutex g_Lock;
// One condition for events, stream packets and stdin lines alike, so a waiter must test its own
// condition again after each wake.
std::condition_variable g_Changed;
std::vector<Event> g_Events;
std::vector<std::string> g_Lines;  // from stdin
// Entries stay when a player leaves, so that a destroy line can still give the name.
std::map<uint32_t, std::string> g_Names;
std::map<std::pair<uint32_t, uint32_t>, Stream> g_Streams;  // (sender, tag)
// Counted over all senders and tags: once it is above zero, every later stream check fails.
uint32_t g_Corrupt = 0;
PeerObject* g_Peer = nullptr;
uint32_t g_LocalId = 0;
uint32_t g_Handle = 0;  // the running join's enumeration
std::string g_JoinName;
PeerApplicationDesc g_JoinDesc;
uint32_t g_JoinTimeout = 0;
// Set at the first session that fits. It keeps further answers from connecting again, and the end
// of the search from being reported as not found.
bool g_JoinFound = false;

// Empty data becomes "-", so that a field never prints without a value; unhex turns it back into
// no bytes.
std::string hex(const uint8_t* data, size_t length) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out.empty() ? "-" : out;
}

// False for an odd number of digits or a pair that does not parse to its end; *out may then
// already hold the pairs before it.
bool unhex(const std::string& text, std::vector<uint8_t>* out) {
  out->clear();
  if (text == "-") return true;
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    std::string two = text.substr(i, 2);
    unsigned long v = std::strtoul(two.c_str(), &end, 16);
    if (*end) return false;
    out->push_back(uint8_t(v));
  }
  return true;
}

std::string resultName(int32_t r) {
  switch (r) {
    case PeerResult::Ok: return "ok";
    case PeerResult::Cancelled: return "cancelled";
    case PeerResult::HostNotFound: return "not-found";
    case PeerResult::InvalidPassword: return "bad-password";
    case PeerResult::SessionFull: return "full";
    case PeerResult::HostRejected: return "refused";
    case PeerResult::InvalidApplication: return "other-application";
    case PeerResult::TimedOut: return "timed-out";
    case PeerResult::ConnectionLost: return "lost";
    case PeerResult::NotConnected: return "not-connected";
    case PeerResult::InvalidPlayer: return "invalid-player";
    case PeerResult::InvalidParam: return "invalid-param";
    case PeerResult::NetworkFailure: return "network-failure";
    case PeerResult::InvalidHandle: return "invalid-handle";
    default: {
      // A code without a name prints as eight hex digits, which fit the buffer with their
      // terminator.
      char text[16];
      std::snprintf(text, sizeof text, "%08x", uint32_t(r));
      return text;
    }
  }
}

// Prints the line and then stores it as an event, so a waiting expect goes on only after the line
// is out. For example, kind cancel with result ok prints "cancel result=ok".
void emit(const std::string& kind, std::vector<std::pair<std::string, std::string>> fields) {
  std::string line = kind;
  Event e{kind, {}, false};
  for (auto& [k, v] : fields) {
    // A mark reads as written: the runner acts on "mark <text>".
    line += kind == "mark" ? " " + v : " " + k + "=" + v;
    e.fields[k] = v;
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  std::lock_guard lock(g_Lock);
  g_Events.push_back(std::move(e));
  g_Changed.notify_all();
}

std::string nameOf(uint32_t id) {
  std::lock_guard lock(g_Lock);
  auto it = g_Names.find(id);
  return it == g_Names.end() ? "?" : it->second;
}

// ---- stream packets: claim, tag, sequence, kind, filler, then zlib's crc32 of all before ----

constexpr size_t kStreamHeader = 13;
// The three 32-bit fields and the kind byte make 13, the checksum brings it to 17.
constexpr size_t kStreamMin = kStreamHeader + 4;

// Gives every tag a fixed four bytes in the packet. Sender and checker get the same number from
// the same text, so the text itself is never sent.
uint32_t tagOf(const std::string& tag) { return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(tag.data()), uInt(tag.size()))); }

// Lowest byte first, as get32 reads it: 0x01020304 is stored as 04 03 02 01.
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Kind 0 is an ordinary packet, kind 1 the end marker, whose seq is the count sent. A size below
// 17 is raised to 17. With size 64 the filler runs from byte 13 to 59 and the checksum takes 60 to
// 63.
std::vector<uint8_t> streamPacket(uint32_t claim, uint32_t tag, uint32_t seq, uint8_t kind, size_t size) {
  std::vector<uint8_t> p(std::max(size, kStreamMin));
  put32(&p[0], claim);
  put32(&p[4], tag);
  put32(&p[8], seq);
  p[12] = kind;
  // The filler depends on the sequence number as well as the place, so packets of one stream
  // differ in their bodies too.
  for (size_t i = kStreamHeader; i + 4 < p.size(); ++i) p[i] = uint8_t(seq * 31 + i * 7);
  put32(&p[p.size() - 4], uint32_t(crc32(0, p.data(), uInt(p.size() - 4))));
  return p;
}

// Sorts a message by its own checksum: a stream packet goes into its stream's record, anything
// else is printed with its first bytes.
void onReceive(const PeerReceive& m) {
  std::string from = std::to_string(m.senderId);
  // The length test must come first: the sizes are unsigned, and a message shorter than four bytes
  // would wrap m.size - 4.
  if (m.size >= kStreamMin && get32(m.data + m.size - 4) == uint32_t(crc32(0, m.data, uInt(m.size - 4)))) {
    uint32_t claim = get32(m.data), tag = get32(m.data + 4), seq = get32(m.data + 8);
    bool end = m.data[12] == 1;
    {
      std::lock_guard lock(g_Lock);
      // Keyed by the sender the transport reports, not by the claim in the packet. The entry comes
      // into being with its first packet.
      Stream& s = g_Streams[{m.senderId, tag}];
      if (end)
        s.endCount = seq;
      else
        s.order.push_back(seq);
      g_Changed.notify_all();
      // Only packet 0 and the end marker go on to print a line; the others just wake whoever waits
      // in checkStream.
      if (!end && seq != 0) return;  // one line a stream, not one a packet
    }
    emit("receive", {{"from", from}, {"name", nameOf(m.senderId)}, {"claim", std::to_string(claim)},
                     {"claimname", nameOf(claim)}, {"size", std::to_string(m.size)}, {"end", end ? "1" : "0"}});
    return;
  }
  {
    std::lock_guard lock(g_Lock);
    // Long enough for a stream packet but with a wrong checksum counts as corrupt. Shorter
    // messages cannot be stream packets and are only printed.
    if (m.size >= kStreamMin) ++g_Corrupt;
  }
  emit("receive", {{"from", from}, {"name", nameOf(m.senderId)}, {"size", std::to_string(m.size)}, {"data", hex(m.data, std::min<uint32_t>(m.size, 64))}});
}

void startConnect(const std::string& address);

// Turns each notice into an event and moves a running join along: a matching answer starts the
// connect, and a search that ends without one reports the failure.
void onNotice(PeerMessageId id, const void* message) {
  switch (id) {
    case PeerMessageId::CreatePlayer:
    case PeerMessageId::PeerInfo: {
      uint32_t player = static_cast<const PeerPlayerNotice*>(message)->playerId;
      PeerPlayerInfo info;
      // The notice carries only the id, so name, data and flags are asked of the object. If that
      // fails, info keeps its defaults and the name prints as "?".
      int32_t r = g_Peer->GetPeerInfo(player, &info);
      {
        std::lock_guard lock(g_Lock);
        // Stored before the emit below, so a script that goes on after "expect create" can use
        // @name at once.
        if (r == PeerResult::Ok) g_Names[player] = info.name;
        if (info.playerFlags & kPlayerLocal) g_LocalId = player;
      }
      emit(id == PeerMessageId::CreatePlayer ? "create" : "info",
           {{"id", std::to_string(player)}, {"name", r == PeerResult::Ok ? info.name : "?"},
            {"local", (info.playerFlags & kPlayerLocal) ? "1" : "0"}, {"host", (info.playerFlags & kPlayerHost) ? "1" : "0"},
            {"data", hex(info.data.data(), info.data.size())}, {"result", resultName(r)}});
      break;
    }
    case PeerMessageId::DestroyPlayer: {
      auto* m = static_cast<const PeerDestroyPlayer*>(message);
      // The name comes from what was stored when the player was created.
      emit("destroy", {{"id", std::to_string(m->playerId)}, {"name", nameOf(m->playerId)}, {"reason", resultName(m->reason)}});
      break;
    }
    case PeerMessageId::HostMigrate: {
      auto* m = static_cast<const PeerHostMigrate*>(message);
      emit("migrate", {{"host", std::to_string(m->newHostId)}, {"name", nameOf(m->newHostId)}});
      break;
    }
    case PeerMessageId::Receive:
      onReceive(*static_cast<const PeerReceive*>(message));
      break;
    case PeerMessageId::ConnectComplete: {
      auto* m = static_cast<const PeerConnectComplete*>(message);
      emit("connect", {{"result", resultName(m->result)}});
      break;
    }
    case PeerMessageId::EnumHostsResponse: {
      auto* m = static_cast<const PeerEnumHostsResponse*>(message);
      const PeerApplicationDesc& d = *m->desc;
      char flags[16];
      std::snprintf(flags, sizeof flags, "%x", d.flags);
      emit("found", {{"name", d.sessionName}, {"address", m->hostAddress}, {"search", m->searchAddress},
                     {"players", std::to_string(d.currentPlayers) + "/" + std::to_string(d.maxPlayers)},
                     {"flags", flags}, {"reserved", hex(d.reserved.data(), d.reserved.size())},
                     {"password", d.password.empty() ? "-" : d.password}});
      bool connect = false;
      {
        std::lock_guard lock(g_Lock);
        // The handle must be the running join's, so answers to a find or to an earlier join do not
        // start a connect.
        if (!g_JoinName.empty() && !g_JoinFound && m->handle == g_Handle && d.sessionName == g_JoinName) {
          g_JoinFound = true;
          connect = true;
        }
      }
      if (connect) {
        // Runs after the lock is released, because startConnect may call emit, which takes it.
        g_Peer->CancelAsyncOperation(m->handle, 0);
        startConnect(m->hostAddress);
      }
      break;
    }
    case PeerMessageId::AsyncOperationComplete: {
      auto* m = static_cast<const PeerAsyncOperationComplete*>(message);
      emit("enum-done", {{"result", resultName(m->result)}});
      bool lost = false;
      {
        std::lock_guard lock(g_Lock);
        // Only for a join that found nothing. After a match g_JoinFound is set, so the cancelled
        // search stays quiet here and the connect reports for itself.
        lost = m->handle == g_Handle && !g_JoinName.empty() && !g_JoinFound;
      }
      // Gives a failed search the same event as a failed connect, so the script needs just one
      // expect for either.
      if (lost) emit("connect", {{"result", "not-found"}});
      break;
    }
    case PeerMessageId::TerminateSession: {
      auto* m = static_cast<const PeerTerminateSession*>(message);
      emit("terminate", {{"reason", resultName(m->reason)}});
      break;
    }
  }
}

// Uses the description and time-out that the script line stored. Only a call refused at once is
// reported here; otherwise the ConnectComplete notice brings the result.
void startConnect(const std::string& address) {
  uint32_t handle = 0;
  int32_t r = g_Peer->Connect(g_JoinDesc, address, "", g_JoinTimeout, &handle);
  if (r != PeerResult::Ok) emit("connect", {{"result", resultName(r)}});
}

// ---- the script -------------------------------------------------------------------------------

struct Line {
  std::string command;
  std::vector<std::string> words;
  // The words with an equals sign, split at the first one. When a key comes twice, the later value
  // holds.
  std::map<std::string, std::string> args;
  std::string rest;  // everything after the command
};

Line parse(const std::string& text) {
  Line line;
  std::istringstream in(text);
  in >> line.command;
  std::getline(in, line.rest);
  // For a command alone nothing but spaces is found, the search gives npos, and the whole rest is
  // erased.
  line.rest.erase(0, line.rest.find_first_not_of(' '));
  std::istringstream words(line.rest);
  std::string w;
  while (words >> w) {
    line.words.push_back(w);
    size_t eq = w.find('=');
    // Comparisons such as received>=5 are left out of args, since their equals sign follows a > or
    // <; expect reads them from words. within=500 does become an argument.
    if (eq != std::string::npos && eq > 0 && w[eq - 1] != '>' && w[eq - 1] != '<') line.args[w.substr(0, eq)] = w.substr(eq + 1);
  }
  return line;
}

// Ends the whole process from whichever thread calls it. _Exit runs no destructors and need not
// flush, so the output is flushed by hand and the object closed first.
[[noreturn]] void fail(const std::string& why) {
  std::printf("FAIL %s\n", why.c_str());
  std::fflush(stdout);
  if (g_Peer) g_Peer->Close();
  std::_Exit(1);
}

// A missing key gives the fallback, "inf" gives kInfinite, and text that is not wholly a number
// ends the run. Base 0 takes 0x10 as 16, but also reads a leading zero as octal: 010 is 8.
uint32_t number(const Line& line, const std::string& key, uint32_t fallback) {
  auto it = line.args.find(key);
  if (it == line.args.end()) return fallback;
  if (it->second == "inf") return kInfinite;
  char* end = nullptr;
  unsigned long v = std::strtoul(it->second.c_str(), &end, 0);
  if (*end) fail("not a number: " + key + "=" + it->second);
  return uint32_t(v);
}

std::string text(const Line& line, const std::string& key, const std::string& fallback = "") {
  auto it = line.args.find(key);
  return it == line.args.end() ? fallback : it->second;
}

// "@name" names a player the notices told of; otherwise a number.
uint32_t playerRef(const std::string& ref) {
  if (ref == "all") return kAllPlayers;
  if (ref == "self") {
    std::lock_guard lock(g_Lock);
    // Still 0 until a notice has told of the local player.
    return g_LocalId;
  }
  if (!ref.empty() && ref[0] == '@') {
    std::lock_guard lock(g_Lock);
    // The map is ordered by id, so of two players with the same name the one with the lower id is
    // meant.
    for (auto& [id, name] : g_Names)
      if (name == ref.substr(1)) return id;
    fail("no player named " + ref.substr(1));
  }
  return uint32_t(std::strtoul(ref.c_str(), nullptr, 0));
}

// Every condition must hold, and one on a field that the event does not have fails it. Equality
// compares text, >= and <= compare whole numbers.
bool matches(const Event& e, const std::string& kind, const std::vector<std::string>& conditions) {
  if (e.kind != kind) return false;
  for (const std::string& c : conditions) {
    size_t ge = c.find(">=");
    size_t le = c.find("<=");
    size_t eq = c.find('=');
    // This is the waiting time and not a field of the event.
    if (c.rfind("within=", 0) == 0) continue;
    if (ge != std::string::npos || le != std::string::npos) {
      size_t at = ge != std::string::npos ? ge : le;
      auto it = e.fields.find(c.substr(0, at));
      if (it == e.fields.end()) return false;
      // Reading stops at the first character that is no digit, so a players field of "2/4" counts
      // as 2 and players>=2 holds.
      long long have = std::strtoll(it->second.c_str(), nullptr, 10);
      long long bound = std::strtoll(c.c_str() + at + 2, nullptr, 10);
      if (ge != std::string::npos ? have < bound : have > bound) return false;
    } else if (eq != std::string::npos) {
      auto it = e.fields.find(c.substr(0, eq));
      if (it == e.fields.end() || it->second != c.substr(eq + 1)) return false;
    }
  }
  return true;
}

// Waits until an event fits, marks it as taken and returns; ends the run when the time is up.
void expectEvent(const Line& line) {
  if (line.words.empty()) fail("expect needs an event");
  std::string kind = line.words[0];
  std::vector<std::string> conditions(line.words.begin() + 1, line.words.end());
  auto deadline = Clock::now() + std::chrono::milliseconds(number(line, "within", kDefaultWithinMs));
  std::unique_lock lock(g_Lock);
  for (;;) {
    // Searches from the oldest, including events that came before this line was reached, so a
    // script need not be faster than the notices.
    for (Event& e : g_Events)
      if (!e.taken && matches(e, kind, conditions)) {
        e.taken = true;
        return;
      }
    if (g_Changed.wait_until(lock, deadline) == std::cv_status::timeout) {
      bool any = false;
      // An event may have been stored just as the time ran out. If one fits, the loop goes round
      // once more and takes it.
      for (Event& e : g_Events)
        any |= !e.taken && matches(e, kind, conditions);
      if (!any) {
        // Released first, so that a notice arriving while fail closes the object can still take
        // the lock.
        lock.unlock();
        fail("expect " + line.rest);
      }
    }
  }
}

// Looks once and does not wait. Events already taken by an expect count as well.
void absentEvent(const Line& line) {
  std::string kind = line.words.empty() ? "" : line.words[0];
  // Without any words the offset is 0, as begin() + 1 would pass the end.
  std::vector<std::string> conditions(line.words.begin() + (line.words.empty() ? 0 : 1), line.words.end());
  bool seen = false;
  {
    std::lock_guard lock(g_Lock);
    for (const Event& e : g_Events) seen |= matches(e, kind, conditions);
  }
  if (seen) fail("absent " + line.rest);
}

// Waits for a stream to be complete, then judges it. A reliable one must have brought count
// packets in order; an unreliable one is done at its end marker and may have gaps.
void checkStream(const Line& line) {
  uint32_t from = playerRef(text(line, "from"));
  uint32_t tag = tagOf(text(line, "tag"));
  bool unreliable = number(line, "unreliable", 0) != 0;
  uint32_t count = number(line, "count", 0);
  auto deadline = Clock::now() + std::chrono::milliseconds(number(line, "within", kDefaultWithinMs));
  std::unique_lock lock(g_Lock);
  auto done = [&] {
    // The brackets add an empty stream when nothing has come yet, so the wait may begin before the
    // first packet.
    const Stream& s = g_Streams[{from, tag}];
    return unreliable ? s.endCount >= 0 : s.order.size() >= count;
  };
  if (!g_Changed.wait_until(lock, deadline, done)) {
    size_t got = g_Streams[{from, tag}].order.size();
    lock.unlock();
    fail("stream " + line.rest + ": " + std::to_string(got) + " packets came");
  }
  if (unreliable) {
    // The end marker is reliable and may overtake the last delayed ones.
    lock.unlock();
    // The lock is let go for the pause, or onReceive could not add the late packets.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    lock.lock();
  }
  const Stream& s = g_Streams[{from, tag}];
  std::vector<uint32_t> sorted = s.order;
  std::sort(sorted.begin(), sorted.end());
  // unique moves the distinct values to the front, and what is left over are repeats: 0, 1, 1, 3
  // has three distinct values, so one duplicate.
  uint32_t duplicates = uint32_t(sorted.size() - (std::unique(sorted.begin(), sorted.end()) - sorted.begin()));
  uint32_t reordered = 0;
  // Counts each packet with a lower number than the one just before it: 0, 2, 1, 3 gives one.
  for (size_t i = 1; i < s.order.size(); ++i) reordered += s.order[i] < s.order[i - 1];
  uint32_t sent = unreliable ? uint32_t(s.endCount) : count;
  // Numbers run from 0 to sent - 1, so a packet numbered sent or higher cannot belong to this
  // stream.
  bool beyond = !s.order.empty() && *std::max_element(s.order.begin(), s.order.end()) >= sent;
  uint32_t received = uint32_t(s.order.size());
  // Copied while the lock is held; after the unlock, notices may change both the counter and the
  // stream that s refers to.
  uint32_t corrupt = g_Corrupt;
  lock.unlock();
  // Comes before the checks, so the figures are on stdout even when one of them fails.
  emit("stream", {{"received", std::to_string(received)}, {"sent", std::to_string(sent)},
                  {"duplicates", std::to_string(duplicates)}, {"reordered", std::to_string(reordered)},
                  {"corrupt", std::to_string(corrupt)}});
  if (duplicates || corrupt || beyond) fail("stream " + line.rest + ": duplicated, corrupted or unknown packets");
  // Duplicates and numbers past the end are ruled out above, so receiving exactly count packets
  // means that each number from 0 to count - 1 came.
  if (!unreliable && (received != count || reordered)) fail("stream " + line.rest + ": not complete and in order");
  if (unreliable && received == 0) fail("stream " + line.rest + ": nothing came");
}

// Ends with stdin. The lines stay in g_Lines, so one that comes before its wait is not lost.
void readStdin() {
  std::string l;
  while (std::getline(std::cin, l)) {
    std::lock_guard lock(g_Lock);
    g_Lines.push_back(l);
    g_Changed.notify_all();
  }
}

// A fixed id made from the character codes of the text, not from the hex digits it spells. Drivers
// without an app line all get the same one and so can find each other.
PeerGuid testApplication() {
  PeerGuid g;
  const char* id = "5a1e0c7e-7e57-4eed-b0a7-000000000001";
  for (int i = 0; i < 16; ++i) g.bytes[i] = uint8_t(id[i] * 7 + i);
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: peer_driver <script>\n");
    return 2;
  }
  std::ifstream script(argv[1]);
  if (!script) {
    std::fprintf(stderr, "peer_driver: cannot read %s\n", argv[1]);
    return 2;
  }
  // Detached because getline may block for as long as stdin stays open, and a join at the end
  // would hang on it.
  std::thread(readStdin).detach();
  PeerSettings settings;
  settings.log = [](const char* line) { std::fprintf(stderr, "%s\n", line); };
  PeerGuid application = testApplication();
  PeerObject peer;
  bool started = false;
  // The object is initialised by the first command that needs it, which leaves room for a settings
  // line before.
  auto start = [&] {
    if (started) return;
    started = true;
    // Set before Initialize, as onNotice reaches the object through this pointer.
    g_Peer = &peer;
    if (peer.Initialize(onNotice, settings) != PeerResult::Ok) fail("Initialize");
  };
  std::string raw;
  int lineNumber = 0;
  while (std::getline(script, raw)) {
    ++lineNumber;
    if (raw.empty() || raw[0] == '#') continue;
    Line line = parse(raw);
    const std::string& c = line.command;
    if (c == "settings") {
      std::string error;
      // Once start has passed the settings to Initialize, a change here would not reach it, so a
      // late line ends the run.
      if (started || !peerParseSettings(line.rest.c_str(), &settings, &error)) fail("settings: " + error);
      continue;
    }
    if (c == "app") {
      std::vector<uint8_t> bytes;
      // The size must be exactly 16 before the copy below. The id holds for the host, find, join
      // and connect lines that follow.
      if (!unhex(line.rest, &bytes) || bytes.size() != 16) fail("app needs 32 hex digits");
      std::memcpy(application.bytes, bytes.data(), 16);
      continue;
    }
    if (c == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::strtoul(line.rest.c_str(), nullptr, 10)));
      continue;
    }
    if (c == "mark") {
      emit("mark", {{"text", line.rest}});
      continue;
    }
    if (c == "quit") break;
    if (c == "expect") {
      expectEvent(line);
      continue;
    }
    if (c == "absent") {
      absentEvent(line);
      continue;
    }
    if (c == "wait") {
      // Only the first word is looked for, and a stdin line must equal it whole. The line is not
      // used up, so a second wait for the same word returns at once.
      std::string what = line.words.empty() ? "" : line.words[0];
      auto deadline = Clock::now() + std::chrono::milliseconds(number(line, "within", kDefaultWithinMs));
      std::unique_lock lock(g_Lock);
      auto seen = [&] { return std::find(g_Lines.begin(), g_Lines.end(), what) != g_Lines.end(); };
      if (!g_Changed.wait_until(lock, deadline, seen)) {
        lock.unlock();
        fail("wait " + what);
      }
      continue;
    }
    // The commands above work without the peer object; everything from here on may use it.
    start();
    if (c == "name") {
      std::vector<uint8_t> data;
      std::string name = line.words.empty() ? "" : line.words[0];
      if (!unhex(text(line, "data", "-"), &data)) fail("bad data");
      if (int32_t r = peer.SetPeerInfo(name, data.data(), uint32_t(data.size())); r) fail("SetPeerInfo " + resultName(r));
    } else if (c == "host") {
      PeerApplicationDesc d;
      d.application = application;
      d.sessionName = text(line, "name");
      d.password = text(line, "password");
      if (!d.password.empty()) d.flags |= kSessionRequirePassword;
      // Host migration is on unless the line says migrate=0.
      if (number(line, "migrate", 1)) d.flags |= kSessionMigrateHost;
      d.maxPlayers = number(line, "max", 0);
      if (!unhex(text(line, "reserved", "-"), &d.reserved)) fail("bad reserved");
      int32_t r = peer.Host(d, "");
      std::string address;
      peer.GetLocalAddress(&address);
      // Printed before the result is checked. The address is what another driver needs for its
      // connect or at=.
      emit("hosted", {{"result", resultName(r)}, {"address", address}});
      if (r) fail("Host " + resultName(r));
    } else if (c == "find") {
      uint32_t handle = 0;
      int32_t r = peer.EnumHosts(application, text(line, "at"), number(line, "count", 0), number(line, "retry", 0),
                                 number(line, "timeout", 0), &handle);
      if (r) fail("EnumHosts " + resultName(r));
      // The pause lets the search run for that long before it is cancelled; 0 or no cancel leaves
      // it running.
      if (uint32_t cancel = number(line, "cancel", 0)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(cancel));
        emit("cancel", {{"result", resultName(peer.CancelAsyncOperation(handle, 0))}});
      }
    } else if (c == "join" || c == "connect") {
      PeerApplicationDesc d;
      d.application = application;
      d.password = text(line, "password");
      {
        // All of this must be in place before a search or connect begins, because the notices read
        // it.
        std::lock_guard lock(g_Lock);
        g_JoinDesc = d;
        g_JoinTimeout = number(line, "timeout", 0);
        g_JoinFound = false;
        // An empty name marks a plain connect, and onNotice then leaves search answers alone.
        g_JoinName = c == "join" ? text(line, "name") : "";
      }
      if (c == "connect") {
        startConnect(text(line, "address"));
      } else {
        // find-app: look for a session of another application, then ask to join it as ours.
        PeerGuid findApp = application;
        if (line.args.count("find-app")) {
          std::vector<uint8_t> bytes;
          if (!unhex(text(line, "find-app"), &bytes) || bytes.size() != 16) fail("find-app needs 32 hex digits");
          std::memcpy(findApp.bytes, bytes.data(), 16);
        }
        uint32_t handle = 0;
        // Held until g_Handle is stored. An answer that comes during the call has to wait for the
        // lock in onNotice, and so is compared with the new handle and not the old one.
        std::lock_guard lock(g_Lock);
        int32_t r = peer.EnumHosts(findApp, text(line, "at"), kInfinite, 200, 0, &handle);
        if (r) fail("EnumHosts " + resultName(r));
        g_Handle = handle;
      }
    } else if (c == "desc") {
      PeerApplicationDesc d;
      // Starts from the current description, so what the line does not name keeps its value.
      if (int32_t r = peer.GetApplicationDesc(&d); r) fail("GetApplicationDesc " + resultName(r));
      if (line.args.count("reserved") && !unhex(text(line, "reserved"), &d.reserved)) fail("bad reserved");
      d.maxPlayers = number(line, "max", d.maxPlayers);
      if (line.args.count("closed"))
        d.flags = number(line, "closed", 0) ? d.flags | kSessionJoinsClosed : d.flags & ~kSessionJoinsClosed;
      d.instance = PeerGuid();
      if (int32_t r = peer.SetApplicationDesc(d); r) fail("SetApplicationDesc " + resultName(r));
    } else if (c == "send") {
      uint32_t target = playerRef(text(line, "to", "all"));
      uint32_t flags = 0;
      if (number(line, "reliable", 1)) flags |= kSendGuaranteed;
      if (number(line, "nonseq", 0)) flags |= kSendNonSequential;
      // The sender gets no copy of its own packets unless the line says loopback=1.
      if (!number(line, "loopback", 0)) flags |= kSendNoLoopback;
      std::string priority = text(line, "priority", "normal");
      if (priority == "high") flags |= kSendPriorityHigh;
      if (priority == "low") flags |= kSendPriorityLow;
      uint32_t count = number(line, "count", 1), size = number(line, "size", 64);
      uint32_t tag = tagOf(text(line, "stream", "default"));
      std::string claimRef = text(line, "claim");
      // The id written into the packet as its sender, by default the true one. The receiver prints
      // it beside the sender the transport reports, so a script can compare the two.
      uint32_t claim = playerRef(claimRef.empty() ? "self" : claimRef);
      uint32_t pace = number(line, "pace", 0);
      int32_t last = PeerResult::Ok;
      for (uint32_t i = 0; i < count; ++i) {
        std::vector<uint8_t> p = streamPacket(claim, tag, i, 0, size);
        last = peer.SendTo(target, p.data(), uint32_t(p.size()), flags);
        // The first refusal ends the burst. The sent line below still gives the count asked for,
        // together with this result.
        if (last) break;
        // A burst of unreliable packets is what ENet's throttle drops first.
        if (pace && (i + 1) % pace == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // A receiver cannot tell how many unreliable packets were sent, so a marker with the count
      // follows them. It goes reliably itself, since checkStream waits for it.
      if (!last && !(flags & kSendGuaranteed)) {
        std::vector<uint8_t> end = streamPacket(claim, tag, count, 1, kStreamMin);
        last = peer.SendTo(target, end.data(), uint32_t(end.size()), kSendGuaranteed | (flags & kSendNoLoopback));
      }
      emit("sent", {{"count", std::to_string(count)}, {"result", resultName(last)}});
    } else if (c == "stream") {
      checkStream(line);
    } else if (c == "stats") {
      PeerStats s = peer.GetStats();
      // Stored like any event, so a script can follow it with a line such as "expect stats
      // malformed>=1".
      emit("stats", {{"notOurs", std::to_string(s.notOurs)}, {"truncated", std::to_string(s.truncated)},
                     {"oversize", std::to_string(s.oversize)}, {"unknownPeer", std::to_string(s.unknownPeer)},
                     {"malformed", std::to_string(s.malformed)}, {"otherApplication", std::to_string(s.otherApplication)},
                     {"joinsRefused", std::to_string(s.joinsRefused)}, {"faults", std::to_string(s.faultsApplied)}});
    } else if (c == "close") {
      peer.Close();
    } else {
      // The number counts blank and comment lines too, so it is the line's place in the script
      // file.
      fail("line " + std::to_string(lineNumber) + ": unknown command " + c);
    }
  }
  peer.Close();
  return 0;
}
